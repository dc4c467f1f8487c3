/*
 * Keeps a project's documents, codes, coded passages and memos in the tables document, code,
 * codage and memo. The inserer methods write one row with statements cached in an Ecritures and
 * leave the transaction and the modified mark to their caller, so that single additions and the
 * QDA import share them. Passages are ranges of the stored text, counted in UTF-16 units, so line
 * ends are unified before a document is stored. A memo names its target by kind and id, and memos
 * are deleted before the rows that lead to them. The FichierProjet methods at the end forward to a
 * Corpus built for the call.
 */
#include "projet/corpus.h"

#include "projet/historique_ajouts.h"

#include "projet/fichier_projet.h"
#include "systeme/textes.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace tessamuro {

namespace {

using sqlite::ouNul;

// Built at the first call, then shared by reference. importerReponsesOuvertes writes 'texte' and
// 'brut' straight into its SQL, so those two words must stay accepted here and in statutConnu.
const QStringList& genresDocument() {
  static const QStringList g = {QStringLiteral("texte"), QStringLiteral("transcription"),
                                QStringLiteral("traduction"), QStringLiteral("image"), QStringLiteral("audio")};
  return g;
}

// The comparison is exact: "Relu" with a capital is refused.
bool statutConnu(const QString& statut) {
  return statut == QLatin1String("brut") || statut == QLatin1String("relu");
}

// The pair must be replaced before the lone carriage return: in the other order "a\r\nb" would
// become "a\n\nb", with an empty line too many and every later offset shifted by one.
QString lignesUnix(QString texte) {
  texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return texte;
}

// lireDocument reads these columns by their index, so the two change together. FROM is included:
// callers add only a WHERE or an ORDER BY.
const QString colonnesDocument =
    QStringLiteral("id, titre, genre, texte, statut, langue, auteur, repondant_id FROM document");

// Expects a statement over colonnesDocument already stepped onto a row. Only repondant_id keeps
// its NULL apart, as an absent optional.
DocumentCorpus lireDocument(const sqlite::Requete& r) {
  DocumentCorpus d{r.texte(0), r.texte(1), r.texte(2), r.texte(3), r.texte(4), r.texte(5), r.texte(6), std::nullopt};
  if (!r.estNul(7)) d.repondantId = r.texte(7);
  return d;
}

// Same contract as for documents: the order here is the order of the indexes in lireCode.
const QString colonnesCode = QStringLiteral("id, parent_id, nom, description, couleur, position FROM code");

// A NULL parent_id stays an absent optional, which codes() takes for a top-level code.
CodeTheme lireCode(const sqlite::Requete& r) {
  CodeTheme c{r.texte(0), std::nullopt, r.texte(2), r.texte(3), int(r.entier(4)), r.entier(5)};
  if (!r.estNul(1)) c.parentId = r.texte(1);
  return c;
}

// The alias c is part of the contract: the conditions added by passages() and coder() name their
// columns with it.
const QString colonnesPassage =
    QStringLiteral("c.id, c.code_id, c.document_id, c.debut, c.fin, c.cree_le FROM codage c");

// Both ends are stored as reals (insererPassage binds doubles), hence the rounding back to whole
// offsets.
Passage lirePassage(const sqlite::Requete& r) {
  return Passage{r.texte(0), r.texte(1), r.texte(2), std::llround(r.reel(3)), std::llround(r.reel(4)),
                 fichier_projet::lireTemps(r.texte(5))};
}

// A passage's range as stored: refused outside 0 <= debut < fin <= the
// text's length, then widened to whole characters, so that no passage cuts
// a letter from its accent or an emoji from its skin tone.
std::pair<qint64, qint64> etendueCodee(textes::Graphemes& caracteres, qint64 longueur, qint64 debut, qint64 fin) {
  // The end is exclusive, so it may equal the length: in a text of 10 units, 0 to 10 is accepted,
  // while 4 to 4 and 8 to 11 are refused.
  if (debut < 0 || fin > longueur || debut >= fin)
    SectionProjet::refuser(QStringLiteral("Passage hors du document : %1 à %2.").arg(debut).arg(fin));
  // Widening can make two different selections equal, so callers must look for duplicates with the
  // returned range, not with the one they asked for.
  return caracteres.etendre(debut, fin);
}

// The statement kept in `instruction`, prepared at its first use, ready to bind.
sqlite::Requete& preparee(std::optional<sqlite::Requete>& instruction, sqlite::Connexion& base, const QString& sql) {
  // `sql` counts only at the first call; afterwards the kept statement runs whatever is passed.
  // Each optional must therefore serve a single SQL text.
  if (!instruction) instruction.emplace(base, sql);
  // SQLite refuses to bind a statement that has been stepped and not reset. Old bindings survive
  // the reset, so callers bind every parameter again.
  instruction->reinitialiser();
  return *instruction;
}

// Deletes the memos of coded passages chosen by `colonne` (document_id or code_id).
void supprimerMemosDePassages(sqlite::Connexion& base, const QString& colonne, const QString& id) {
  // A column name cannot be a bound parameter, so it is put into the text: pass only literals as
  // `colonne`. The subquery reads codage, so this must run while the passages are still there.
  base.executer(QStringLiteral("DELETE FROM memo WHERE cible = 'codage' AND cible_id IN "
                               "(SELECT id FROM codage WHERE %1 = ?)").arg(colonne),
                {id});
}

}  // namespace

// --- Documents ----------------------------------------------------------------

QList<DocumentCorpus> Corpus::documents() {
  QList<DocumentCorpus> liste;
  // The id settles equal creation times, so that the order is the same at each reading.
  // ordreDesDocuments and passages() sort by the same pair and must follow any change made here.
  auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesDocument + QStringLiteral(" ORDER BY cree_le, id"));
  while (r.suivante()) liste << lireDocument(r);
  return liste;
}

// The order of documents() without reading any text, for callers that need only the ids.
QStringList Corpus::ordreDesDocuments() {
  QStringList ids;
  auto r = base_.preparer(QStringLiteral("SELECT id FROM document ORDER BY cree_le, id"));
  while (r.suivante()) ids << r.texte(0);
  return ids;
}

// An unknown id gives nullopt, which the methods below also use as their test of existence. The
// whole text is loaded each time.
std::optional<DocumentCorpus> Corpus::document(const QString& id) {
  auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesDocument + QStringLiteral(" WHERE id = ?"));
  r.lier(1, id);
  if (!r.suivante()) return std::nullopt;
  return lireDocument(r);
}

DocumentCorpus Corpus::ajouterDocument(const QString& texte, const QString& titre,
                                              const OptionsDocument& o) {
  Ecritures ecritures;
  const QString id = insererDocument(ecritures, texte, titre, o).first;
  marquerModifie();
  // Read back rather than assembled from the arguments, so that the caller gets what is stored:
  // title trimmed, line ends unified.
  return *document(id);
}

// Returns the new id with the text as stored. The text may be shorter than the one given, since
// "\r\n" becomes one character, and passages must be measured against the stored one. Opens no
// transaction and does not mark the project modified: both are the caller's part.
std::pair<QString, QString> Corpus::insererDocument(Ecritures& ecritures, const QString& texte, const QString& titre,
                                                    const OptionsDocument& o) {
  const QString t = titre.trimmed();
  if (t.isEmpty()) refuser(QStringLiteral("Le titre du document est vide."));
  if (!genresDocument().contains(o.genre) || !statutConnu(o.statut))
    refuser(QStringLiteral("Genre ou statut de document inconnu : %1, %2.").arg(o.genre, o.statut));
  QString contenu = lignesUnix(texte);
  QString id = fichier_projet::nouvelIdentifiant();
  // Taken once, so that cree_le and modifie_le are equal in a new document.
  const QString maintenant = fichier_projet::maintenant();
  // Twelve columns but eleven values: origine_id is a literal NULL, so the two times are bound at
  // positions 10 and 11.
  preparee(ecritures.document, base_,
           QStringLiteral("INSERT INTO document (id, titre, genre, texte, statut, langue, auteur, piece_jointe_id, "
                          "repondant_id, origine_id, cree_le, modifie_le) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)"))
      .lierTout({id, t, o.genre, contenu, o.statut, o.langue, o.auteur, ouNul(o.pieceJointeId), ouNul(o.repondantId),
                 maintenant, maintenant})
      .executer();
  // Built key by key: a braced list copies each of its values (some
  // microseconds a document, a third of a second at 100,000).
  Json detail = Json::object();
  detail["document"] = json_souple::utf8(id);
  detail["titre"] = json_souple::utf8(t);
  detail["genre"] = json_souple::utf8(o.genre);
  // Counts UTF-16 units, as passage offsets do: an emoji outside the basic plane counts for two.
  detail["caracteres"] = contenu.size();
  inscrireAuJournal(ecritures.journal, QStringLiteral("document_ajoute"), detail);
  return {std::move(id), std::move(contenu)};
}

// An unknown id is ignored before the status is looked at, so a bad status raises an error only
// for a document that exists.
void Corpus::corrigerDocument(const QString& id, const QString& statut) {
  if (!document(id)) return;
  if (!statutConnu(statut)) refuser(QStringLiteral("Titre vide ou statut inconnu."));
  base_.executer(QStringLiteral("UPDATE document SET statut = ?, modifie_le = ? WHERE id = ?"),
                 {statut, fichier_projet::maintenant(), id});
  marquerModifie();
}

void Corpus::supprimerDocument(const QString& id) {
  // Read before the deletion because the journal entry needs the title once the row is gone.
  const std::optional<DocumentCorpus> d = document(id);
  if (!d) return;
  {
    // Inside the caller's transaction when one is open: a document replaced
    // by another goes only if its successor is stored.
    std::optional<sqlite::GardeTransaction> transaction;
    // SQLite does not nest BEGIN. When the caller already has a transaction, the optional stays
    // empty and the commit or rollback remains the caller's.
    if (!base_.dansTransaction()) transaction.emplace(base_);
    base_.executer(QStringLiteral("DELETE FROM memo WHERE cible = 'document' AND cible_id = ?"), {id});
    // Passage memos are found through codage rows by document_id, so they go before the document
    // itself.
    supprimerMemosDePassages(base_, QStringLiteral("document_id"), id);
    base_.executer(QStringLiteral("DELETE FROM document WHERE id = ?"), {id});
    inscrireAuJournal(QStringLiteral("document_retire"),
                      Json{{"document", json_souple::utf8(id)}, {"titre", json_souple::utf8(d->titre)}});
    if (transaction) transaction->valider();
  }
  marquerModifie();
}

int Corpus::importerReponsesOuvertes(const QString& variableId) {
  const std::optional<Variable> v = fichier_.variable(variableId);
  if (!v || v->type != QLatin1String("texte")) refuser(QStringLiteral("Cette variable n'est pas une question ouverte."));
  // The label, or the name when the label is blank, starts each document's title. The title is
  // half of the key that recognises an answer already imported.
  const QString libelle = v->libelle.trimmed().isEmpty() ? v->nom : v->libelle.trimmed();
  const auto reponses = fichier_.toutesLesReponses();
  // Pairs of respondent and title already in the corpus. They let the import run again after new
  // answers arrive and add only what is missing.
  QSet<QPair<QString, QString>> deja;
  {
    auto r = base_.preparer(QStringLiteral("SELECT repondant_id, titre FROM document WHERE repondant_id IS NOT NULL"));
    while (r.suivante()) deja.insert({r.texte(0), r.texte(1)});
  }
  // In microseconds. A time that cannot be read back counts as 0, which still leaves the new
  // documents in order among themselves.
  const auto t0 = fichier_projet::microsecondes(fichier_projet::maintenant()).value_or(0);
  int ajoutes = 0;
  {
    sqlite::GardeTransaction transaction(base_);
    auto inserer = base_.preparer(QStringLiteral(
        "INSERT INTO document (id, titre, genre, texte, statut, repondant_id, cree_le, modifie_le) "
        "VALUES (?, ?, 'texte', ?, 'brut', ?, ?, ?)"));
    for (const Repondant& p : fichier_.repondants()) {
      const QList<Json> valeurs = reponses.value(p.id).value(variableId);
      // Only the first value of the answer is kept. A respondent without one gives an empty text
      // and is skipped below, like an answer made of blanks.
      const QString texte = valeurs.isEmpty() ? QString() : lignesUnix(json_souple::enTexte(valeurs.first())).trimmed();
      if (texte.isEmpty()) continue;
      const QString titre = libelle + QStringLiteral(" · n° ") + QString::number(p.numero);
      if (deja.contains({p.id, titre})) continue;
      // One millisecond apart, so that the documents list in respondent order.
      const QString quand = fichier_projet::texteTemps(t0 + qint64(ajoutes) * 1000);
      inserer.reinitialiser();
      inserer.lierTout({fichier_projet::nouvelIdentifiant(), titre, texte, p.id, quand, quand});
      inserer.executer();
      // Also the step in time of the next document: the fourth one added gets t0 + 3000
      // microseconds. Skipped respondents leave no gap.
      ++ajoutes;
    }
    // An import that finds nothing new leaves no journal entry and does not mark the project
    // modified.
    if (ajoutes > 0) {
      inscrireAuJournal(QStringLiteral("reponses_importees"),
                        Json{{"variable", json_souple::utf8(variableId)},
                             {"nom", json_souple::utf8(v->nom)},
                             {"documents", ajoutes}});
    }
    transaction.valider();
  }
  if (ajoutes > 0) marquerModifie();
  return ajoutes;
}

// --- Codes ----------------------------------------------------------------------

QList<CodeTheme> Corpus::codes() {
  // Rows are read by position, then rearranged as a tree: with A at 0, B at 1 and C, a child of A,
  // at 2, the result is A, C, B.
  QList<CodeTheme> tous;
  {
    auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesCode + QStringLiteral(" ORDER BY position, id"));
    while (r.suivante()) tous << lireCode(r);
  }
  const qsizetype n = tous.size();
  // From id to index in `tous`. The tree is built on indexes, so no id is looked up during the
  // walk.
  QHash<QString, qsizetype> rangs;
  rangs.reserve(n);
  for (qsizetype i = 0; i < n; ++i) rangs.insert(tous[i].id, i);
  std::vector<std::vector<qsizetype>> enfants(static_cast<size_t>(n));
  std::vector<qsizetype> racines;
  for (qsizetype i = 0; i < n; ++i) {
    // A parent id that matches no row counts as no parent, so that such a code is still listed, at
    // the top level.
    const auto parent = tous[i].parentId ? rangs.constFind(*tous[i].parentId) : rangs.cend();
    if (parent != rangs.cend()) enfants[size_t(*parent)].push_back(i);
    else racines.push_back(i);
  }
  // Depth first without recursion, so that a deep tree cannot exhaust the
  // stack: each code, then its children in position order.
  QList<CodeTheme> ordre;
  ordre.reserve(n);
  std::vector<char> vus(size_t(n), 0);
  std::vector<qsizetype> pile;
  const auto parcourir = [&](qsizetype depart) {
    pile.push_back(depart);
    while (!pile.empty()) {
      const qsizetype i = pile.back();
      pile.pop_back();
      // Stops the walk inside a loop of parents, and makes the final sweep do nothing for codes
      // already listed.
      if (vus[size_t(i)]) continue;
      vus[size_t(i)] = 1;
      // Leaves an emptied entry in `tous`; `vus` guarantees that it is not taken a second time.
      ordre.append(std::move(tous[i]));
      const std::vector<qsizetype>& e = enfants[size_t(i)];
      // Pushed in reverse because the stack gives back the last one first: children 1, 2, 3 go in
      // as 3, 2, 1 and come out in position order.
      for (auto it = e.crbegin(); it != e.crend(); ++it)
        if (!vus[size_t(*it)]) pile.push_back(*it);
    }
  };
  for (const qsizetype i : racines) parcourir(i);
  // Codes caught in a loop of parents are reached from no top-level code;
  // they are listed all the same, each once.
  for (qsizetype i = 0; i < n; ++i) parcourir(i);
  return ordre;
}

CodeTheme Corpus::ajouterCode(const QString& nom, const std::optional<QString>& parentId,
                                     const QString& description) {
  const QString n = nom.trimmed();
  // An empty name counts as taken from the start, so one refusal covers both cases.
  bool pris = n.isEmpty();
  {
    // Compared here rather than in SQL because SQLite's own lower() changes only ASCII letters,
    // and "École" must meet "école". The name must be new in the whole table, not just under its
    // parent.
    auto r = base_.preparer(QStringLiteral("SELECT nom FROM code"));
    while (r.suivante() && !pris) pris = r.texte(0).toLower() == n.toLower();
  }
  if (pris) refuser(QStringLiteral("Nom de code vide ou déjà pris : %1.").arg(n));
  // SELECT 1 gives a value for any row found, so NULL can only mean that no code has this id.
  if (parentId && base_.valeur(QStringLiteral("SELECT 1 FROM code WHERE id = ?"), {*parentId}).estNul())
    refuser(QStringLiteral("Le thème de ce code n'existe pas."));
  SuiteCodes suite = suiteCodes();
  Ecritures ecritures;
  const QString id = insererCode(ecritures, n, parentId, description, suite);
  marquerModifie();
  auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesCode + QStringLiteral(" WHERE id = ?"));
  r.lier(1, id);
  r.suivante();
  return lireCode(r);
}

// The position is one past the highest, not the count, which falls behind after deletions:
// positions 0, 1 and 4 give a count of 3 and a next position of 5. In an empty table max() is NULL
// and coalesce gives 0.
Corpus::SuiteCodes Corpus::suiteCodes() {
  auto r = base_.preparer(QStringLiteral("SELECT count(*), coalesce(max(position) + 1, 0) FROM code"));
  r.suivante();
  return {r.entier(0), r.entier(1)};
}

// Checks only that the name is not blank; duplicates and the parent's existence are for the caller
// to check. `suite` must come from suiteCodes() and serve the whole run of insertions.
QString Corpus::insererCode(Ecritures& ecritures, const QString& nom, const std::optional<QString>& parentId,
                            const QString& description, SuiteCodes& suite) {
  const QString n = nom.trimmed();
  if (n.isEmpty()) refuser(QStringLiteral("Nom de code vide ou déjà pris : %1.").arg(n));
  QString id = fichier_projet::nouvelIdentifiant();
  // Colours go round from 1 to 6 by the number of codes: with 5 codes the new one gets 6, with 6
  // codes it gets 1.
  preparee(ecritures.code, base_,
           QStringLiteral("INSERT INTO code (id, parent_id, nom, description, couleur, position) VALUES (?, ?, ?, ?, ?, ?)"))
      .lierTout({id, ouNul(parentId), n, description.trimmed(), suite.nombre % 6 + 1, suite.position})
      .executer();
  // Advanced only once the row is written, so that the next code of the run needs no new reading
  // of the table.
  ++suite.nombre;
  ++suite.position;
  return id;
}

// Children move up one level: in A > B > C, deleting B puts C under A, and deleting a top-level
// code puts its children at the top.
void Corpus::supprimerCode(const QString& id) {
  {
    // Opened without testing for an outer transaction, unlike supprimerDocument, so the caller
    // must not have one open.
    sqlite::GardeTransaction transaction(base_);
    base_.executer(QStringLiteral("DELETE FROM memo WHERE cible = 'code' AND cible_id = ?"), {id});
    supprimerMemosDePassages(base_, QStringLiteral("code_id"), id);
    // Must come before the DELETE: the subquery reads the parent from the row about to go.
    base_.executer(QStringLiteral("UPDATE code SET parent_id = (SELECT parent_id FROM code WHERE id = ?) "
                                  "WHERE parent_id = ?"),
                   {id, id});
    base_.executer(QStringLiteral("DELETE FROM code WHERE id = ?"), {id});
    transaction.valider();
  }
  marquerModifie();
}

// --- Coded passages and memos ---------------------------------------------------

QList<Passage> Corpus::passages(const std::optional<QString>& documentId,
                                       const std::optional<QString>& codeId) {
  // The order of documents is read once, then the passages are sorted here:
  // joining each passage to its document would make SQLite walk the pages
  // of the document's text (stored before cree_le) once per passage.
  // The passages of one document need only know that it exists.
  QHash<QString, int> rangs;
  // For an unknown document the table of ranks stays empty, so each row is dropped below and the
  // result is an empty list.
  if (documentId) {
    if (!base_.valeur(QStringLiteral("SELECT 1 FROM document WHERE id = ?"), {*documentId}).estNul())
      rangs.insert(*documentId, 0);
  } else {
    auto d = base_.preparer(QStringLiteral("SELECT id FROM document ORDER BY cree_le, id"));
    while (d.suivante()) rangs.insert(d.texte(0), static_cast<int>(rangs.size()));
  }
  // The ends are kept as the stored reals for sorting, beside the passage that carries them
  // rounded.
  struct Lu {
    int rang;
    double debut, fin;
    Passage passage;
  };
  std::vector<Lu> lus;
  // One statement per filter given: "?1 IS NULL OR c.document_id = ?1"
  // would keep SQLite from the index by document and read every passage.
  const QString parDocument = documentId ? QStringLiteral("c.document_id = ?1") : QStringLiteral("?1 IS NULL");
  const QString parCode = codeId ? QStringLiteral("c.code_id = ?2") : QStringLiteral("?2 IS NULL");
  auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesPassage + QStringLiteral(" WHERE c.unite = 'caractere' AND ") +
                          parDocument + QStringLiteral(" AND ") + parCode);
  r.lierTout({ouNul(documentId), ouNul(codeId)});
  while (r.suivante()) {
    const auto rang = rangs.constFind(r.texte(2));
    // A passage whose document has no rank is left out.
    if (rang != rangs.cend()) lus.push_back({*rang, r.reel(3), r.reel(4), lirePassage(r)});
  }
  // By document, then start, then end. The id comes last so that two codes on one range keep the
  // same order each time, std::sort not being stable.
  std::sort(lus.begin(), lus.end(), [](const Lu& a, const Lu& b) {
    return std::tie(a.rang, a.debut, a.fin, a.passage.id) < std::tie(b.rang, b.debut, b.fin, b.passage.id);
  });
  QList<Passage> liste;
  liste.reserve(static_cast<qsizetype>(lus.size()));
  for (Lu& l : lus) liste.append(std::move(l.passage));
  return liste;
}

// Coding the same range twice with one code returns the passage already there, without writing or
// marking the project modified.
Passage Corpus::coder(const QString& codeId, qint64 debut, const QString& documentId, qint64 fin) {
  const std::optional<DocumentCorpus> d = document(documentId);
  if (!d) refuser(QStringLiteral("Passage hors du document : %1 à %2.").arg(debut).arg(fin));
  textes::Graphemes caracteres(d->texte);
  // Done before the search, because stored ranges are already widened: half a letter selected
  // again must find the passage of the whole letter.
  std::tie(debut, fin) = etendueCodee(caracteres, d->texte.size(), debut, fin);
  auto lire = [&](const QString& condition, std::initializer_list<sqlite::Valeur> valeurs) -> std::optional<Passage> {
    auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesPassage + QStringLiteral(" WHERE ") + condition);
    r.lierTout(valeurs);
    if (!r.suivante()) return std::nullopt;
    return lirePassage(r);
  };
  // Equality on reals is exact here, since both sides are whole numbers stored as doubles.
  if (auto existant = lire(QStringLiteral("c.unite = 'caractere' AND c.document_id = ? AND c.code_id = ? "
                                          "AND c.debut = ? AND c.fin = ?"),
                           {documentId, codeId, double(debut), double(fin)}))
    return *existant;
  Ecritures ecritures;
  const QString id = insererPassage(ecritures, codeId, documentId, debut, fin);
  marquerModifie();
  return *lire(QStringLiteral("c.id = ?"), {id});
}

// Expects a range already checked and widened by etendueCodee, and does not look for an equal
// passage: coder() and importerQda each do so their own way first.
QString Corpus::insererPassage(Ecritures& ecritures, const QString& codeId, const QString& documentId, qint64 debut,
                               qint64 fin) {
  QString id = fichier_projet::nouvelIdentifiant();
  try {
    preparee(ecritures.passage, base_,
             QStringLiteral("INSERT INTO codage (id, code_id, document_id, unite, debut, fin, auteur, cree_le) "
                            "VALUES (?, ?, ?, 'caractere', ?, ?, '', ?)"))
        .lierTout({id, codeId, documentId, double(debut), double(fin), fichier_projet::maintenant()})
        .executer();
  } catch (const sqlite::ErreurSqlite& e) {
    // Callers get the project's own kind of error with SQLite's message, and the full-disk case
    // stays recognisable. A file kept locked by another program already arrives as ErreurProjet
    // and is not caught here.
    throw ErreurProjet(RaisonErreurProjet::valeurInvalide, e.message(), e.plein());
  }
  return id;
}

// The memo is deleted by the passage's id, since it names its target only by kind and id.
void Corpus::decoder(const QString& passageId) {
  base_.executer(QStringLiteral("DELETE FROM memo WHERE cible = 'codage' AND cible_id = ?"), {passageId});
  base_.executer(QStringLiteral("DELETE FROM codage WHERE id = ?"), {passageId});
  marquerModifie();
}

// Keyed by target id; a target without a memo is absent from the map.
QMap<QString, QString> Corpus::memos(const QString& cible) {
  QMap<QString, QString> m;
  auto r = base_.preparer(QStringLiteral("SELECT cible_id, texte FROM memo WHERE cible = ?"));
  r.lier(1, cible);
  while (r.suivante()) m.insert(r.texte(0), r.texte(1));
  return m;
}

// nullopt means no memo. definirMemo stores no blank text, so a memo written by it is never empty.
std::optional<QString> Corpus::memo(const QString& cible, const QString& cibleId) {
  const sqlite::Valeur v =
      base_.valeur(QStringLiteral("SELECT texte FROM memo WHERE cible = ? AND cible_id = ?"), {cible, cibleId});
  if (v.estNul()) return std::nullopt;
  return v.texte();
}

// Replaces by deleting then inserting, which keeps one memo at most per target. A blank text
// therefore just removes the memo.
void Corpus::definirMemo(const QString& cible, const QString& cibleId, const QString& texte) {
  if (cible != QLatin1String("document") && cible != QLatin1String("code") && cible != QLatin1String("codage"))
    refuser(QStringLiteral("Cible de mémo inconnue : %1.").arg(cible));
  base_.executer(QStringLiteral("DELETE FROM memo WHERE cible = ? AND cible_id = ?"), {cible, cibleId});
  const QString t = texte.trimmed();
  if (!t.isEmpty()) {
    base_.executer(QStringLiteral("INSERT INTO memo (id, cible, cible_id, texte, modifie_le) VALUES (?, ?, ?, ?, ?)"),
                   {fichier_projet::nouvelIdentifiant(), cible, cibleId, t, fichier_projet::maintenant()});
  }
  marquerModifie();
}

// --- REFI-QDA ---------------------------------------------------------------------

ResultatImportQda Corpus::importerQda(const ProjetQda& projet) {
  ResultatImportQda compte;
  {
    // One transaction for the whole file: an error on the last selection also takes back the codes
    // and documents already inserted.
    sqlite::GardeTransaction transaction(base_);
    // The undo statements of the codes, documents and passages it adds are
    // written together at the end; its memo changes go through the triggers.
    historique::AjoutsGroupes ajouts(base_,
                                     {QStringLiteral("code"), QStringLiteral("document"), QStringLiteral("codage")});
    // Every lookup below is in memory and every row is written once, so
    // that the import grows with the file, not with its square: the codes
    // take their colours and positions from one reading of the code table.
    // A code is known by its parent and its lower-cased name: the same name
    // under another theme is another code, whose codings stay its own.
    using CleCode = std::pair<QString, QString>;  // parent id (empty at the top), lower-cased name
    // Trims and lowers the name, so " Travail " and "travail" under one parent give the same key.
    const auto cleDe = [](const std::optional<QString>& parent, const QString& nom) {
      return CleCode{parent.value_or(QString()), nom.trimmed().toLower()};
    };
    QHash<CleCode, QString> parCle;
    for (const CodeTheme& c : codes()) parCle.insert(cleDe(c.parentId, c.nom), c.id);
    SuiteCodes suite = suiteCodes();
    Ecritures ecritures;
    // The notes of a file add to the memo of their target rather than replace
    // it; a note the memo already holds (the same file imported again) is
    // not written twice.
    QMap<QString, QString> memosCodes = memos(QStringLiteral("code"));
    // Starts empty, unlike the memos of codes, because each passage met below is created by this
    // import.
    QHash<QString, QString> memosPassages;
    // `memo` is a reference into the caller's map, so the text in memory follows each write and
    // the next note is added to it without reading the table.
    const auto ajouterAuMemo = [this, &ajouts](const QString& cible, const QString& id, QString& memo,
                                               const QString& note) {
      const QString n = note.trimmed();
      // The line breaks put around both sides make the note match whole lines only: "ab" is not
      // found in a memo "abc", but is found in "ab\ncd".
      if (n.isEmpty() || (u'\n' + memo + u'\n').contains(u'\n' + n + u'\n')) return;
      memo = memo.isEmpty() ? n : memo + u'\n' + n;
      ajouts.avecDeclencheurs([&] { definirMemo(cible, id, memo); });
    };
    QHash<QString, QString> parGuid;
    for (const CodeQda& c : projet.codes) {
      std::optional<QString> parent;
      // A parent is found only if it came earlier in the list; otherwise the code is treated as
      // top-level.
      if (c.parentGuid && parGuid.contains(*c.parentGuid)) parent = parGuid.value(*c.parentGuid);
      const CleCode cle = cleDe(parent, c.nom);
      QString id;
      // An existing code is reused as it is: its description and colour are not touched and it is
      // not counted.
      if (const auto existant = parCle.constFind(cle); existant != parCle.cend()) {
        id = *existant;
      } else {
        id = insererCode(ecritures, c.nom, parent, c.description, suite);
        parCle.insert(cle, id);
        ++compte.codes;
      }
      // Recorded for reused codes too, so that two entries of the file merged into one code both
      // lead their selections to it.
      parGuid.insert(c.guid, id);
      if (!c.memo.isEmpty()) ajouterAuMemo(QStringLiteral("code"), id, memosCodes[id], c.memo);
    }
    // Every document is new, so the only passages a coding may meet again
    // are those of this import: a code listed twice for one range, or two
    // selections of one range, count once, and their memos add up rather
    // than overwrite one another. The selection's notes go to its first
    // passage, each coding's notes to the passage of its code.
    for (const SourceQda& s : projet.sources) {
      // `texte` is the stored text returned by the insertion, and the selections are measured
      // against that one.
      const auto [documentId, texte] = insererDocument(ecritures, s.texte, s.nom, {});
      ++compte.documents;
      if (!s.memo.trimmed().isEmpty())
        ajouts.avecDeclencheurs([&] { definirMemo(QStringLiteral("document"), documentId, s.memo); });
      // Built once per document and shared by all its selections.
      textes::Graphemes caracteres(texte);
      QHash<QString, QString> crees;  // code and range to the passage, in this document
      for (const SelectionQda& sel : s.selections) {
        // Stays true until a code of the selection is really used: the `continue` below leaves it
        // alone, so the selection's notes go to the first passage kept.
        bool premier = true;
        for (qsizetype k = 0; k < sel.codes.size(); ++k) {
          const QString& guid = sel.codes[k];
          // A code the file does not define, or an end past the text, skips this coding alone. A
          // negative start or an empty range goes on to etendueCodee, which refuses it.
          if (!parGuid.contains(guid) || sel.fin > texte.size()) continue;
          const QString codeId = parGuid.value(guid);
          const auto [debut, fin] = etendueCodee(caracteres, texte.size(), sel.debut, sel.fin);
          // The spaces keep the numbers apart: without them, 1 to 23 and 12 to 3 would give the
          // same key.
          const QString cle = codeId + u' ' + QString::number(debut) + u' ' + QString::number(fin);
          // Looking up a new key creates an empty id, which marks the passage as new; the
          // reference then lets the insertion fill the entry in place.
          QString& passage = crees[cle];
          const bool nouveau = passage.isEmpty();
          if (nouveau) passage = insererPassage(ecritures, codeId, documentId, debut, fin);
          // Notes go by the index of the code in the selection; value() gives an empty note when
          // there is none at k.
          const QString note = sel.notesCodages.value(k);
          if ((premier && !sel.memo.isEmpty()) || !note.isEmpty()) {
            QString& memo = memosPassages[passage];
            // The selection's notes are written before the coding's own; ajouterAuMemo drops
            // whichever is blank.
            if (premier) ajouterAuMemo(QStringLiteral("codage"), passage, memo, sel.memo);
            ajouterAuMemo(QStringLiteral("codage"), passage, memo, note);
          }
          premier = false;
          if (nouveau) ++compte.passages;
        }
      }
    }
    Json nonRepris = Json::object();
    for (const auto& [mot, nombre] : projet.nonRepris) nonRepris[json_souple::utf8(mot)] = nombre;
    // Written inside the transaction, so the entry exists only if the import does. The counts
    // cover what was added, not the codes reused.
    inscrireAuJournal(QStringLiteral("qda_importe"),
                      Json{{"origine", json_souple::utf8(projet.origine)},
                           {"documents", compte.documents},
                           {"codes", compte.codes},
                           {"passages", compte.passages},
                           {"non_repris", nonRepris}});
    // Must precede the commit, so that the undo statements are stored together with the rows they
    // undo.
    ajouts.terminer();
    transaction.valider();
  }
  marquerModifie();
  return compte;
}

// --- FichierProjet's names for this section ------------------------------------

QList<DocumentCorpus> FichierProjet::documents() { return Corpus(*this).documents(); }
// Each call builds its own Corpus, so nothing kept in one carries over to the next call.
std::optional<DocumentCorpus> FichierProjet::document(const QString& id) { return Corpus(*this).document(id); }
DocumentCorpus FichierProjet::ajouterDocument(const QString& texte, const QString& titre,
                                              const OptionsDocument& options) {
  return Corpus(*this).ajouterDocument(texte, titre, options);
}
void FichierProjet::corrigerDocument(const QString& id, const QString& statut) {
  Corpus(*this).corrigerDocument(id, statut);
}
void FichierProjet::supprimerDocument(const QString& id) { Corpus(*this).supprimerDocument(id); }
int FichierProjet::importerReponsesOuvertes(const QString& variableId) {
  return Corpus(*this).importerReponsesOuvertes(variableId);
}
QList<CodeTheme> FichierProjet::codes() { return Corpus(*this).codes(); }
CodeTheme FichierProjet::ajouterCode(const QString& nom, const std::optional<QString>& parentId,
                                     const QString& description) {
  return Corpus(*this).ajouterCode(nom, parentId, description);
}
void FichierProjet::supprimerCode(const QString& id) { Corpus(*this).supprimerCode(id); }
QList<Passage> FichierProjet::passages(const std::optional<QString>& documentId, const std::optional<QString>& codeId) {
  return Corpus(*this).passages(documentId, codeId);
}
// Both ids are of type QString, so swapping them would still compile: the code comes first, the
// document after the start.
Passage FichierProjet::coder(const QString& codeId, qint64 debut, const QString& documentId, qint64 fin) {
  return Corpus(*this).coder(codeId, debut, documentId, fin);
}
void FichierProjet::decoder(const QString& passageId) { Corpus(*this).decoder(passageId); }
QMap<QString, QString> FichierProjet::memos(const QString& cible) { return Corpus(*this).memos(cible); }
std::optional<QString> FichierProjet::memo(const QString& cible, const QString& cibleId) {
  return Corpus(*this).memo(cible, cibleId);
}
QStringList FichierProjet::ordreDesDocuments() { return Corpus(*this).ordreDesDocuments(); }
void FichierProjet::definirMemo(const QString& cible, const QString& cibleId, const QString& texte) {
  Corpus(*this).definirMemo(cible, cibleId, texte);
}
ResultatImportQda FichierProjet::importerQda(const ProjetQda& projet) { return Corpus(*this).importerQda(projet); }

}  // namespace tessamuro
