#include "projet/corpus.h"

#include "projet/fichier_projet.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace tessamuro {

namespace {

using sqlite::ouNul;

const QStringList& genresDocument() {
  static const QStringList g = {QStringLiteral("texte"), QStringLiteral("transcription"),
                                QStringLiteral("traduction"), QStringLiteral("image"), QStringLiteral("audio")};
  return g;
}

bool statutConnu(const QString& statut) {
  return statut == QLatin1String("brut") || statut == QLatin1String("relu");
}

QString lignesUnix(QString texte) {
  texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return texte;
}

const QString colonnesDocument =
    QStringLiteral("id, titre, genre, texte, statut, langue, auteur, repondant_id FROM document");

DocumentCorpus lireDocument(const sqlite::Requete& r) {
  DocumentCorpus d{r.texte(0), r.texte(1), r.texte(2), r.texte(3), r.texte(4), r.texte(5), r.texte(6), std::nullopt};
  if (!r.estNul(7)) d.repondantId = r.texte(7);
  return d;
}

const QString colonnesCode = QStringLiteral("id, parent_id, nom, description, couleur, position FROM code");

CodeTheme lireCode(const sqlite::Requete& r) {
  CodeTheme c{r.texte(0), std::nullopt, r.texte(2), r.texte(3), int(r.entier(4)), r.entier(5)};
  if (!r.estNul(1)) c.parentId = r.texte(1);
  return c;
}

const QString colonnesPassage =
    QStringLiteral("c.id, c.code_id, c.document_id, c.debut, c.fin, c.cree_le FROM codage c");

Passage lirePassage(const sqlite::Requete& r) {
  return Passage{r.texte(0), r.texte(1), r.texte(2), std::llround(r.reel(3)), std::llround(r.reel(4)),
                 fichier_projet::lireTemps(r.texte(5))};
}

// Deletes the memos of coded passages chosen by `colonne` (document_id or code_id).
void supprimerMemosDePassages(sqlite::Connexion& base, const QString& colonne, const QString& id) {
  base.executer(QStringLiteral("DELETE FROM memo WHERE cible = 'codage' AND cible_id IN "
                               "(SELECT id FROM codage WHERE %1 = ?)").arg(colonne),
                {id});
}

}  // namespace

// --- Documents ----------------------------------------------------------------

QList<DocumentCorpus> Corpus::documents() {
  QList<DocumentCorpus> liste;
  auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesDocument + QStringLiteral(" ORDER BY cree_le, id"));
  while (r.suivante()) liste << lireDocument(r);
  return liste;
}

std::optional<DocumentCorpus> Corpus::document(const QString& id) {
  auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesDocument + QStringLiteral(" WHERE id = ?"));
  r.lier(1, id);
  if (!r.suivante()) return std::nullopt;
  return lireDocument(r);
}

DocumentCorpus Corpus::ajouterDocument(const QString& texte, const QString& titre,
                                              const OptionsDocument& o) {
  const QString t = titre.trimmed();
  if (t.isEmpty()) refuser(QStringLiteral("Le titre du document est vide."));
  if (!genresDocument().contains(o.genre) || !statutConnu(o.statut))
    refuser(QStringLiteral("Genre ou statut de document inconnu : %1, %2.").arg(o.genre, o.statut));
  const QString contenu = lignesUnix(texte);
  const QString id = fichier_projet::nouvelIdentifiant();
  const QString maintenant = fichier_projet::maintenant();
  base_.executer(QStringLiteral("INSERT INTO document (id, titre, genre, texte, statut, langue, auteur, piece_jointe_id, "
                                "repondant_id, origine_id, cree_le, modifie_le) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)"),
                 {id, t, o.genre, contenu, o.statut, o.langue, o.auteur, ouNul(o.pieceJointeId), ouNul(o.repondantId),
                  maintenant, maintenant});
  inscrireAuJournal(QStringLiteral("document_ajoute"),
                    Json{{"document", json_souple::utf8(id)},
                         {"titre", json_souple::utf8(t)},
                         {"genre", json_souple::utf8(o.genre)},
                         {"caracteres", contenu.size()}});
  marquerModifie();
  return *document(id);
}

void Corpus::corrigerDocument(const QString& id, const QString& statut) {
  if (!document(id)) return;
  if (!statutConnu(statut)) refuser(QStringLiteral("Titre vide ou statut inconnu."));
  base_.executer(QStringLiteral("UPDATE document SET statut = ?, modifie_le = ? WHERE id = ?"),
                 {statut, fichier_projet::maintenant(), id});
  marquerModifie();
}

void Corpus::supprimerDocument(const QString& id) {
  const std::optional<DocumentCorpus> d = document(id);
  if (!d) return;
  {
    // Inside the caller's transaction when one is open: a document replaced
    // by another goes only if its successor is stored.
    std::optional<sqlite::GardeTransaction> transaction;
    if (!base_.dansTransaction()) transaction.emplace(base_);
    base_.executer(QStringLiteral("DELETE FROM memo WHERE cible = 'document' AND cible_id = ?"), {id});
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
  const QString libelle = v->libelle.trimmed().isEmpty() ? v->nom : v->libelle.trimmed();
  const auto reponses = fichier_.toutesLesReponses();
  QSet<QPair<QString, QString>> deja;
  {
    auto r = base_.preparer(QStringLiteral("SELECT repondant_id, titre FROM document WHERE repondant_id IS NOT NULL"));
    while (r.suivante()) deja.insert({r.texte(0), r.texte(1)});
  }
  const auto t0 = fichier_projet::microsecondes(fichier_projet::maintenant()).value_or(0);
  int ajoutes = 0;
  {
    sqlite::GardeTransaction transaction(base_);
    auto inserer = base_.preparer(QStringLiteral(
        "INSERT INTO document (id, titre, genre, texte, statut, repondant_id, cree_le, modifie_le) "
        "VALUES (?, ?, 'texte', ?, 'brut', ?, ?, ?)"));
    for (const Repondant& p : fichier_.repondants()) {
      const QList<Json> valeurs = reponses.value(p.id).value(variableId);
      const QString texte = valeurs.isEmpty() ? QString() : lignesUnix(json_souple::enTexte(valeurs.first())).trimmed();
      if (texte.isEmpty()) continue;
      const QString titre = libelle + QStringLiteral(" · n° ") + QString::number(p.numero);
      if (deja.contains({p.id, titre})) continue;
      // One millisecond apart, so that the documents list in respondent order.
      const QString quand = fichier_projet::texteTemps(t0 + qint64(ajoutes) * 1000);
      inserer.reinitialiser();
      inserer.lierTout({fichier_projet::nouvelIdentifiant(), titre, texte, p.id, quand, quand});
      inserer.executer();
      ++ajoutes;
    }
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
  QList<CodeTheme> tous;
  {
    auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesCode + QStringLiteral(" ORDER BY position, id"));
    while (r.suivante()) tous << lireCode(r);
  }
  QSet<QString> ids;
  for (const CodeTheme& c : tous) ids.insert(c.id);
  QHash<QString, QList<int>> enfants;
  QList<int> racines;
  for (int i = 0; i < tous.size(); ++i) {
    if (tous[i].parentId && ids.contains(*tous[i].parentId))
      enfants[*tous[i].parentId].append(i);
    else
      racines.append(i);
  }
  QList<CodeTheme> ordre;
  QSet<int> vus;
  std::function<void(int)> parcourir = [&](int i) {
    if (vus.contains(i)) return;
    vus.insert(i);
    ordre << tous[i];
    for (int e : enfants.value(tous[i].id)) parcourir(e);
  };
  for (int i : racines) parcourir(i);
  // Codes caught in a loop of parents are reached from no top-level code;
  // they are listed all the same, each once.
  for (int i = 0; i < tous.size(); ++i) parcourir(i);
  return ordre;
}

CodeTheme Corpus::ajouterCode(const QString& nom, const std::optional<QString>& parentId,
                                     const QString& description) {
  const QString n = nom.trimmed();
  bool pris = n.isEmpty();
  {
    auto r = base_.preparer(QStringLiteral("SELECT nom FROM code"));
    while (r.suivante() && !pris) pris = r.texte(0).toLower() == n.toLower();
  }
  if (pris) refuser(QStringLiteral("Nom de code vide ou déjà pris : %1.").arg(n));
  return insererCode(n, parentId, description);
}

CodeTheme Corpus::insererCode(const QString& nom, const std::optional<QString>& parentId,
                              const QString& description) {
  const QString n = nom.trimmed();
  if (n.isEmpty()) refuser(QStringLiteral("Nom de code vide ou déjà pris : %1.").arg(n));
  if (parentId && base_.valeur(QStringLiteral("SELECT 1 FROM code WHERE id = ?"), {*parentId}).estNul())
    refuser(QStringLiteral("Le thème de ce code n'existe pas."));
  const qint64 nombre = base_.valeur(QStringLiteral("SELECT count(*) FROM code")).entier();
  const QString id = fichier_projet::nouvelIdentifiant();
  base_.executer(QStringLiteral("INSERT INTO code (id, parent_id, nom, description, couleur, position) "
                                "VALUES (?, ?, ?, ?, ?, (SELECT coalesce(max(position) + 1, 0) FROM code))"),
                 {id, ouNul(parentId), n, description.trimmed(), nombre % 6 + 1});
  marquerModifie();
  auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesCode + QStringLiteral(" WHERE id = ?"));
  r.lier(1, id);
  r.suivante();
  return lireCode(r);
}

void Corpus::supprimerCode(const QString& id) {
  {
    sqlite::GardeTransaction transaction(base_);
    base_.executer(QStringLiteral("DELETE FROM memo WHERE cible = 'code' AND cible_id = ?"), {id});
    supprimerMemosDePassages(base_, QStringLiteral("code_id"), id);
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
  QHash<QString, int> rangs;
  {
    auto d = base_.preparer(QStringLiteral("SELECT id FROM document ORDER BY cree_le, id"));
    while (d.suivante()) rangs.insert(d.texte(0), static_cast<int>(rangs.size()));
  }
  struct Lu {
    int rang;
    double debut, fin;
    Passage passage;
  };
  std::vector<Lu> lus;
  auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesPassage + QStringLiteral(
      " WHERE c.unite = 'caractere' AND (?1 IS NULL OR c.document_id = ?1) AND (?2 IS NULL OR c.code_id = ?2)"));
  r.lierTout({ouNul(documentId), ouNul(codeId)});
  while (r.suivante()) {
    const auto rang = rangs.constFind(r.texte(2));
    if (rang != rangs.cend()) lus.push_back({*rang, r.reel(3), r.reel(4), lirePassage(r)});
  }
  std::sort(lus.begin(), lus.end(), [](const Lu& a, const Lu& b) {
    return std::tie(a.rang, a.debut, a.fin, a.passage.id) < std::tie(b.rang, b.debut, b.fin, b.passage.id);
  });
  QList<Passage> liste;
  liste.reserve(static_cast<qsizetype>(lus.size()));
  for (Lu& l : lus) liste.append(std::move(l.passage));
  return liste;
}

Passage Corpus::coder(const QString& codeId, qint64 debut, const QString& documentId, qint64 fin) {
  const std::optional<DocumentCorpus> d = document(documentId);
  if (!d || debut < 0 || fin > d->texte.size() || debut >= fin)
    refuser(QStringLiteral("Passage hors du document : %1 à %2.").arg(debut).arg(fin));
  auto lire = [&](const QString& condition, std::initializer_list<sqlite::Valeur> valeurs) -> std::optional<Passage> {
    auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesPassage + QStringLiteral(" WHERE ") + condition);
    r.lierTout(valeurs);
    if (!r.suivante()) return std::nullopt;
    return lirePassage(r);
  };
  if (auto existant = lire(QStringLiteral("c.unite = 'caractere' AND c.document_id = ? AND c.code_id = ? "
                                          "AND c.debut = ? AND c.fin = ?"),
                           {documentId, codeId, double(debut), double(fin)}))
    return *existant;
  const QString id = fichier_projet::nouvelIdentifiant();
  try {
    base_.executer(QStringLiteral("INSERT INTO codage (id, code_id, document_id, unite, debut, fin, auteur, cree_le) "
                                  "VALUES (?, ?, ?, 'caractere', ?, ?, '', ?)"),
                   {id, codeId, documentId, double(debut), double(fin), fichier_projet::maintenant()});
  } catch (const sqlite::ErreurSqlite& e) {
    throw ErreurProjet(RaisonErreurProjet::valeurInvalide, e.message(), e.plein());
  }
  marquerModifie();
  return *lire(QStringLiteral("c.id = ?"), {id});
}

void Corpus::decoder(const QString& passageId) {
  base_.executer(QStringLiteral("DELETE FROM memo WHERE cible = 'codage' AND cible_id = ?"), {passageId});
  base_.executer(QStringLiteral("DELETE FROM codage WHERE id = ?"), {passageId});
  marquerModifie();
}

QMap<QString, QString> Corpus::memos(const QString& cible) {
  QMap<QString, QString> m;
  auto r = base_.preparer(QStringLiteral("SELECT cible_id, texte FROM memo WHERE cible = ?"));
  r.lier(1, cible);
  while (r.suivante()) m.insert(r.texte(0), r.texte(1));
  return m;
}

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
    sqlite::GardeTransaction transaction(base_);
    // A code is known by its parent and its lower-cased name: the same name
    // under another theme is another code, whose codings stay its own.
    using CleCode = std::pair<QString, QString>;  // parent id (empty at the top), lower-cased name
    const auto cleDe = [](const std::optional<QString>& parent, const QString& nom) {
      return CleCode{parent.value_or(QString()), nom.trimmed().toLower()};
    };
    QHash<CleCode, QString> parCle;
    for (const CodeTheme& c : codes()) parCle.insert(cleDe(c.parentId, c.nom), c.id);
    // The notes of a file add to the memo of their target rather than replace
    // it; a note the memo already holds (the same file imported again) is
    // not written twice.
    QMap<QString, QString> memosCodes = memos(QStringLiteral("code"));
    QHash<QString, QString> memosPassages;
    const auto ajouterAuMemo = [this](const QString& cible, const QString& id, QString& memo, const QString& note) {
      const QString n = note.trimmed();
      if (n.isEmpty() || (u'\n' + memo + u'\n').contains(u'\n' + n + u'\n')) return;
      memo = memo.isEmpty() ? n : memo + u'\n' + n;
      definirMemo(cible, id, memo);
    };
    QHash<QString, QString> parGuid;
    for (const CodeQda& c : projet.codes) {
      std::optional<QString> parent;
      if (c.parentGuid && parGuid.contains(*c.parentGuid)) parent = parGuid.value(*c.parentGuid);
      const CleCode cle = cleDe(parent, c.nom);
      QString id;
      if (const auto existant = parCle.constFind(cle); existant != parCle.cend()) {
        id = *existant;
      } else {
        id = insererCode(c.nom, parent, c.description).id;
        parCle.insert(cle, id);
        ++compte.codes;
      }
      parGuid.insert(c.guid, id);
      ajouterAuMemo(QStringLiteral("code"), id, memosCodes[id], c.memo);
    }
    // Every document is new, so a passage coder() answers was either made
    // now or earlier in this import: a code listed twice for one range, or
    // two selections of one range, count once, and their memos add up
    // rather than overwrite one another. The selection's notes go to its
    // first passage, each coding's notes to the passage of its code.
    QSet<QString> crees;
    for (const SourceQda& s : projet.sources) {
      const DocumentCorpus d = ajouterDocument(s.texte, s.nom);
      ++compte.documents;
      if (!s.memo.trimmed().isEmpty()) definirMemo(QStringLiteral("document"), d.id, s.memo);
      for (const SelectionQda& sel : s.selections) {
        bool premier = true;
        for (qsizetype k = 0; k < sel.codes.size(); ++k) {
          const QString& guid = sel.codes[k];
          if (!parGuid.contains(guid) || sel.fin > d.texte.size()) continue;
          const Passage p = coder(parGuid.value(guid), sel.debut, d.id, sel.fin);
          QString& memo = memosPassages[p.id];
          if (premier) ajouterAuMemo(QStringLiteral("codage"), p.id, memo, sel.memo);
          ajouterAuMemo(QStringLiteral("codage"), p.id, memo, sel.notesCodages.value(k));
          premier = false;
          if (crees.contains(p.id)) continue;
          crees.insert(p.id);
          ++compte.passages;
        }
      }
    }
    Json nonRepris = Json::object();
    for (const auto& [mot, nombre] : projet.nonRepris) nonRepris[json_souple::utf8(mot)] = nombre;
    inscrireAuJournal(QStringLiteral("qda_importe"),
                      Json{{"origine", json_souple::utf8(projet.origine)},
                           {"documents", compte.documents},
                           {"codes", compte.codes},
                           {"passages", compte.passages},
                           {"non_repris", nonRepris}});
    transaction.valider();
  }
  marquerModifie();
  return compte;
}

// --- FichierProjet's names for this section ------------------------------------

QList<DocumentCorpus> FichierProjet::documents() { return Corpus(*this).documents(); }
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
Passage FichierProjet::coder(const QString& codeId, qint64 debut, const QString& documentId, qint64 fin) {
  return Corpus(*this).coder(codeId, debut, documentId, fin);
}
void FichierProjet::decoder(const QString& passageId) { Corpus(*this).decoder(passageId); }
QMap<QString, QString> FichierProjet::memos(const QString& cible) { return Corpus(*this).memos(cible); }
void FichierProjet::definirMemo(const QString& cible, const QString& cibleId, const QString& texte) {
  Corpus(*this).definirMemo(cible, cibleId, texte);
}
ResultatImportQda FichierProjet::importerQda(const ProjetQda& projet) { return Corpus(*this).importerQda(projet); }

}  // namespace tessamuro
