/*
 * Stores each saved questionnaire as a numbered row and brings the project's questionnaire
 * variables into line with it. A save reduces the questionnaire to its expected variables, reads
 * the rows in place, retires those no longer expected, then updates or inserts the rest and writes
 * the text, all in one transaction. Variables are matched by answer key, never by name, since
 * names change with the numbering. Whether any version was ever published decides how names are
 * given and how variables are removed. Publishing only flags the newest version, while receiving
 * one saves it first and then gives it its number and the flag.
 */
#include "projet/versions_questionnaire.h"

#include "projet/fichier_projet.h"
#include "projet/informations_projet.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tessamuro {

namespace {

// The number of a name made of "q" and digits (and anything after); nothing otherwise.
std::optional<int> numeroDuNom(const QString& nom) {
  // The pattern is anchored at the start only: "q12_autre" gives 12, while "_provisoire_" and
  // "_supprimee_" names give nothing and so hold no number.
  static const QRegularExpression forme(QStringLiteral("^q([0-9]+)"));
  const auto m = forme.match(nom);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const int n = m.captured(1).toInt(&ok);
  // Digits too long for an int make the conversion fail, and the name then counts as having no
  // number.
  if (!ok) return std::nullopt;
  return n;
}

// The question of an answer key: the key up to its first "#" or "@".
QString questionDeLaCle(const QString& cle) {
  // Several variables of one question differ only after the separator: "abc#1" and "abc@2" both
  // belong to "abc". A key without a separator is the question itself.
  const qsizetype i = cle.indexOf(QRegularExpression(QStringLiteral("[#@]")));
  return i < 0 ? cle : cle.left(i);
}

struct VersionLue {
  QString id;
  QString contenu;
  bool publiee = false;
};

std::optional<VersionLue> derniereVersion(sqlite::Connexion& base) {
  auto r = base.preparer(QStringLiteral(
      "SELECT id, contenu, publiee FROM questionnaire_version ORDER BY numero DESC LIMIT 1"));
  if (!r.suivante()) return std::nullopt;
  return VersionLue{r.texte(0), r.texte(1), r.entier(2) != 0};
}

std::optional<Questionnaire> lireVersion(sqlite::Connexion& base, const QString& sql) {
  auto r = base.preparer(sql);
  // An empty table and a NULL text both read as no questionnaire, not as an error.
  if (!r.suivante() || r.estNul(0)) return std::nullopt;
  try {
    return Questionnaire::depuisUtf8(r.utf8(0));
  } catch (const ErreurQuestionnaire& e) {
    // Only malformed JSON is reported as a damaged project; any other reason leaves as the
    // original ErreurQuestionnaire.
    if (e.raison() == RaisonErreurQuestionnaire::jsonMalForme)
      throw ErreurProjet(RaisonErreurProjet::abime, e.message());
    throw;
  }
}

// The expected variables to store: the first of each default name wins.
std::vector<VariableAttendue> variablesGardees(const Questionnaire& q) {
  std::vector<VariableAttendue> gardees;
  QSet<QString> noms;
  for (VariableAttendue& v : q.variablesAttendues()) {
    const QString nomParDefaut = v.nom();
    // A dropped duplicate does not add its key to the expected ones, so a living variable under a
    // key that no kept entry has will be retired by the save.
    if (noms.contains(nomParDefaut)) continue;
    noms.insert(nomParDefaut);
    // The name was copied into the set beforehand, as `v` is emptied by the move.
    gardees.push_back(std::move(v));
  }
  return gardees;
}

// The questionnaire variables the file holds.
struct VariablesEnPlace {
  QSet<int> utilises;                       // every number a name has used, deleted variables included
  QList<QPair<QString, QString>> vivantes;  // answer key, variable id
  // Living variables only; with two rows for one key, the later rowid wins.
  QHash<QString, QString> idParCle;
  // Question identifier, without the "#" or "@" part, to the number in its living variables'
  // names.
  QHash<QString, int> numeroParQuestion;
};

VariablesEnPlace lireVariablesEnPlace(sqlite::Connexion& base) {
  VariablesEnPlace e;
  auto r = base.preparer(QStringLiteral(
      "SELECT id, nom, question, supprime_le IS NOT NULL FROM variable WHERE question <> '' ORDER BY rowid"));
  while (r.suivante()) {
    // Taken before the deletion test, so that a number still carried by a deleted variable's name
    // stays reserved.
    const auto numero = numeroDuNom(r.texte(1));
    if (numero) e.utilises.insert(*numero);
    // A deleted row is never matched again: if its key comes back, a new row is inserted for it.
    if (r.entier(3) != 0) continue;
    const QString cle = r.texte(2);
    e.vivantes.append({cle, r.texte(0)});
    e.idParCle.insert(cle, r.texte(0));
    if (numero) e.numeroParQuestion.insert(questionDeLaCle(cle), *numero);
  }
  return e;
}

// Marks deleted the living variables no question expects any more. Before the
// first publication their names are freed, and the kept ones take provisional
// names so that the renumbering below never meets a name still in use.
void retirerVariablesPerimees(sqlite::Connexion& base, VariablesEnPlace& enPlace, const QSet<QString>& clesAttendues,
                              bool publie, const QString& t) {
  for (const auto& [cle, id] : enPlace.vivantes) {
    if (clesAttendues.contains(cle)) {
      // Names are unique in the table. If two questions swap q1 and q2, writing q2 on the first
      // would collide with the second; names built from the row's id cannot.
      if (!publie) base.executer(QStringLiteral("UPDATE variable SET nom = '_provisoire_' || id WHERE id = ?"), {id});
      continue;
    }
    // After publication the row keeps its name, so its number goes on counting as used at later
    // saves.
    if (publie) {
      base.executer(QStringLiteral("UPDATE variable SET supprime_le = ?, modifie_le = ? WHERE id = ?"), {t, t, id});
    } else {
      base.executer(QStringLiteral("UPDATE variable SET supprime_le = ?, modifie_le = ?, "
                                   "nom = '_supprimee_' || id WHERE id = ?"),
                    {t, t, id});
    }
    // Only the key is forgotten. numeroParQuestion keeps its entry, so a published question whose
    // keys change from "x" to "x#1" still finds its number.
    enPlace.idParCle.remove(cle);
  }
}

// Whether the caller's numbering of the questions can name the variables: not
// once published, and only when it numbers every question, each number once.
bool carteValable(const std::vector<VariableAttendue>& gardees, const QHash<QString, int>& numeros, bool publie) {
  // On false before publication, the caller falls back on the number each expected variable brings
  // itself.
  if (publie || numeros.isEmpty()) return false;
  QHash<int, QString> questionParNumero;
  for (const VariableAttendue& v : gardees) {
    if (!numeros.contains(v.questionId)) return false;
    const int n = numeros.value(v.questionId);
    const auto autre = questionParNumero.constFind(n);
    // Variables of one question share its number, so a repeat is a conflict only between
    // questions: A=1, A=1 passes, A=1, B=1 does not.
    if (autre != questionParNumero.constEnd() && *autre != v.questionId) return false;
    questionParNumero.insert(n, v.questionId);
  }
  return true;
}

// The variables' rows and their categories, written with statements prepared once.
class EcritureVariables {
 public:
  EcritureVariables(sqlite::Connexion& base, QString t)
      : t_(std::move(t)),
        modifier_(base.preparer(QStringLiteral(
            "UPDATE variable SET nom = ?, libelle = ?, type = ?, position = ?, modifie_le = ? WHERE id = ?"))),
        inserer_(base.preparer(
            QStringLiteral("INSERT INTO variable (id, nom, libelle, type, unite, question, position, modifie_le) "
                           "VALUES (?, ?, ?, ?, '', ?, ?, ?)"))),
        effacerModalites_(base.preparer(QStringLiteral("DELETE FROM modalite WHERE variable_id = ?"))),
        insererModalite_(base.preparer(QStringLiteral(
            "INSERT INTO modalite (variable_id, code, libelle, position, non_reponse) VALUES (?, ?, ?, ?, ?)"))) {}

  // Updates the variable `id`, or inserts it when `id` is empty; then its
  // categories, the first of each code only.
  void ecrire(const VariableAttendue& v, const QString& nom, qint64 position, QString id) {
    // `id` is taken by value because an insertion fills it in, and the categories below need the
    // new identifier.
    if (!id.isEmpty()) {
      modifier_.reinitialiser();
      // Values are bound in the order of the question marks, hence `id` last. The row's question
      // key and unit are left as they are.
      modifier_.lierTout({nom, v.libelle, v.type, position, t_, id});
      modifier_.executer();
    } else {
      id = fichier_projet::nouvelIdentifiant();
      inserer_.reinitialiser();
      inserer_.lierTout({id, nom, v.libelle, v.type, v.cle, position, t_});
      inserer_.executer();
    }
    // Clearing first removes the categories the question no longer has and lets the positions
    // start again at 1.
    effacerModalites_.reinitialiser();
    effacerModalites_.lier(1, id);
    effacerModalites_.executer();
    QSet<QString> codes;
    qint64 rang = 0;
    for (const Modalite& m : v.modalites) {
      if (codes.contains(m.code)) continue;
      codes.insert(m.code);
      insererModalite_.reinitialiser();
      // The rank advances only for rows written, so codes 1, 2, 2, 3 get positions 1, 2, 3 without
      // a gap.
      insererModalite_.lierTout({id, m.code, m.libelle, ++rang, m.nonReponse ? 1 : 0});
      insererModalite_.executer();
    }
  }

 private:
  QString t_;
  // Each statement must be reset before it is bound and run again, as it serves for all the
  // variables of a save.
  sqlite::Requete modifier_, inserer_, effacerModalites_, insererModalite_;
};

// Once published, a question keeps the number its variables carry; a new
// question takes the caller's number, or the next one after every number
// ever used when that one is taken.
int numeroPublie(VariablesEnPlace& enPlace, const VariableAttendue& v, const QHash<QString, int>& numeros) {
  const auto connu = enPlace.numeroParQuestion.constFind(v.questionId);
  if (connu != enPlace.numeroParQuestion.constEnd()) return *connu;
  int numero = numeros.value(v.questionId, v.numero);
  // With 1, 2 and 5 used and 2 wanted, the question gets 6, not the free 3. The set cannot be
  // empty here, since it contains `numero`.
  if (enPlace.utilises.contains(numero))
    numero = *std::max_element(enPlace.utilises.cbegin(), enPlace.utilises.cend()) + 1;
  // Recorded at once: the question's next variable then finds this number as known instead of
  // seeing it as taken, and the next new question cannot get it.
  enPlace.numeroParQuestion.insert(v.questionId, numero);
  enPlace.utilises.insert(numero);
  return numero;
}

// The newest version takes the text while it is unpublished; a published one
// is followed by a new version.
void enregistrerVersion(sqlite::Connexion& base, const std::optional<VersionLue>& derniere, const QString& texte,
                        const QString& t) {
  // The draft is overwritten in place, keeping its number and creation time, so repeated saves
  // between two publications make a single version.
  if (derniere && !derniere->publiee) {
    base.executer(QStringLiteral("UPDATE questionnaire_version SET contenu = ? WHERE id = ?"), {texte, derniere->id});
  } else {
    // The first version gets 1, as max() over an empty table is NULL.
    base.executer(QStringLiteral("INSERT INTO questionnaire_version (id, numero, contenu, publiee, cree_le) "
                                 "VALUES (?, (SELECT coalesce(max(numero), 0) + 1 FROM questionnaire_version), "
                                 "?, 0, ?)"),
                  {fichier_projet::nouvelIdentifiant(), texte, t});
  }
}

}  // namespace

int VersionsQuestionnaire::versionDuQuestionnaire() {
  return int(base_.valeur(QStringLiteral("SELECT coalesce(max(numero), 0) FROM questionnaire_version")).entier());
}

int VersionsQuestionnaire::versionPubliee() {
  // 0 stands for never published, which the save relies on to choose its numbering.
  return int(base_.valeur(QStringLiteral(
                              "SELECT coalesce(max(numero), 0) FROM questionnaire_version WHERE publiee = 1"))
                 .entier());
}

// With no version at all both numbers are 0, so there is nothing to publish.
bool VersionsQuestionnaire::aPublier() { return versionPubliee() < versionDuQuestionnaire(); }

std::optional<Questionnaire> VersionsQuestionnaire::questionnaire() {
  // The newest text, draft or not; while a draft is pending, questionnairePublie() still gives the
  // earlier published one.
  return lireVersion(base_, QStringLiteral("SELECT contenu FROM questionnaire_version ORDER BY numero DESC LIMIT 1"));
}

std::optional<Questionnaire> VersionsQuestionnaire::questionnairePublie() {
  return lireVersion(base_, QStringLiteral("SELECT contenu FROM questionnaire_version WHERE publiee = 1 "
                                           "ORDER BY numero DESC LIMIT 1"));
}

QDateTime VersionsQuestionnaire::questionnaireModifieLe() {
  const auto t = fichier_.info(QStringLiteral("questionnaire_modifie_le"));
  // A project with no recorded save time gives a null QDateTime.
  return t ? fichier_projet::lireTemps(*t) : QDateTime();
}

void VersionsQuestionnaire::enregistrerQuestionnaire(const Questionnaire& q, const QHash<QString, int>& numeros) {
  const QString t = fichier_projet::maintenant();
  const std::vector<VariableAttendue> gardees = variablesGardees(q);
  QSet<QString> clesAttendues;
  for (const VariableAttendue& v : gardees) clesAttendues.insert(v.cle);

  // True as soon as any version is published, even when the newest is a draft: the numbers are
  // fixed from the first publication on.
  const bool publie = versionPubliee() > 0;
  const QString texte = q.versTexte();
  const std::optional<VersionLue> derniere = derniereVersion(base_);
  // Saving the published text again must not open a new version, which would make aPublier() true
  // with nothing changed. The modification time stays as it was too.
  if (derniere && derniere->publiee && derniere->contenu == texte) return;

  transaction([&] {
    VariablesEnPlace enPlace = lireVariablesEnPlace(base_);
    // Has to come before the writing loop, which needs the old names out of the way before the
    // first publication.
    retirerVariablesPerimees(base_, enPlace, clesAttendues, publie, t);
    const bool carte = carteValable(gardees, numeros, publie);
    EcritureVariables ecriture(base_, t);
    qint64 position = 0;
    for (const VariableAttendue& v : gardees) {
      // The caller's map is used whole or not at all before publication, since mixing it with
      // default numbers could give two questions the same one.
      const int numero = publie ? numeroPublie(enPlace, v, numeros) : carte ? numeros.value(v.questionId) : v.numero;
      // Number 4 with suffix "_2" gives "q4_2". A key without a living row yields an empty id,
      // which makes ecrire() insert.
      ecriture.ecrire(v, QStringLiteral("q%1").arg(numero) + v.suffixe, ++position, enPlace.idParCle.value(v.cle));
    }
    enregistrerVersion(base_, derniere, texte, t);
    InformationsProjet informations(fichier_);
    informations.ecrire(QStringLiteral("nombre_questions"), QString::number(q.nombreQuestions()));
    informations.ecrire(QStringLiteral("questionnaire_modifie_le"), t);
  });
}

int VersionsQuestionnaire::publierQuestionnaire(const Questionnaire* attendu) {
  const int n = versionDuQuestionnaire();
  if (n == 0) refuser(QStringLiteral("Il n'y a pas de questionnaire à publier."));
  if (attendu) {
    const auto derniere = derniereVersion(base_);
    // Compared as serialised text, the same form the save stores.
    if (!derniere || derniere->contenu != attendu->versTexte())
      refuser(QStringLiteral("Les dernières modifications du questionnaire ne sont pas enregistrées : "
                             "il n'a pas été publié."));
  }
  // Publishing again when the newest version is already out returns its number without a second
  // log entry.
  if (n != versionPubliee()) {
    transaction([&] {
      base_.executer(QStringLiteral("UPDATE questionnaire_version SET publiee = 1 WHERE numero = ?"), {n});
      inscrireAuJournal(QStringLiteral("questionnaire_publie"), Json{{"version", n}});
    });
  }
  return n;
}

bool VersionsQuestionnaire::recevoirVersionPubliee(int version, const Questionnaire& q, const QHash<QString, int>& numeros) {
  // With version 4 published, receiving 4 or an older one changes nothing.
  if (versionPubliee() >= version) return false;
  if (aPublier()) {
    const auto derniere = derniereVersion(base_);
    // A local draft with other content is kept and the received version declined; a draft with the
    // same text may go on and be published under the received number.
    if (derniere && derniere->contenu != q.versTexte()) return false;
  }
  enregistrerQuestionnaire(q, numeros);
  // The save writes nothing when the newest version is already published with this very text, so
  // there is no draft to number.
  if (!aPublier()) return false;
  transaction([&] {
    // The draft sits one above the newest version: with 3 published it is 4, and receiving 7 turns
    // it into 7. The next local draft will then be 8.
    base_.executer(QStringLiteral("UPDATE questionnaire_version SET numero = ?, publiee = 1 WHERE numero = ?"),
                   {version, versionDuQuestionnaire()});
    inscrireAuJournal(QStringLiteral("questionnaire_recu"), Json{{"version", version}});
  });
  return true;
}

QHash<QString, int> VersionsQuestionnaire::numerosDesQuestions() {
  QHash<QString, int> numeros;
  auto r = base_.preparer(QStringLiteral("SELECT nom, question FROM variable WHERE question <> '' ORDER BY rowid"));
  while (r.suivante()) {
    // Deleted variables count here as well, and among the rows of one question the last with a
    // numbered name wins.
    if (const auto n = numeroDuNom(r.texte(0))) numeros.insert(questionDeLaCle(r.texte(1)), *n);
  }
  return numeros;
}

QHash<QString, QString> VersionsQuestionnaire::variablesParQuestion() {
  QHash<QString, QString> carte;
  // The condition is 0 for deleted rows and 1 for living ones, so living rows come last and
  // overwrite deleted ones in the map. A key with only deleted rows keeps the latest. The map's
  // keys are full answer keys, "#" or "@" part included.
  auto r = base_.preparer(QStringLiteral(
      "SELECT question, id FROM variable WHERE question <> '' ORDER BY supprime_le IS NULL, rowid"));
  while (r.suivante()) carte.insert(r.texte(0), r.texte(1));
  return carte;
}

// --- FichierProjet's names for this section ------------------------------------

void FichierProjet::enregistrerQuestionnaire(const Questionnaire& questionnaire, const QHash<QString, int>& numeros) {
  // Each of these builds a short-lived section on this project and forwards the call, so no state
  // is kept between calls outside the project itself.
  VersionsQuestionnaire(*this).enregistrerQuestionnaire(questionnaire, numeros);
}
int FichierProjet::versionDuQuestionnaire() { return VersionsQuestionnaire(*this).versionDuQuestionnaire(); }
int FichierProjet::versionPubliee() { return VersionsQuestionnaire(*this).versionPubliee(); }
bool FichierProjet::aPublier() { return VersionsQuestionnaire(*this).aPublier(); }
std::optional<Questionnaire> FichierProjet::questionnaire() { return VersionsQuestionnaire(*this).questionnaire(); }
std::optional<Questionnaire> FichierProjet::questionnairePublie() {
  return VersionsQuestionnaire(*this).questionnairePublie();
}
int FichierProjet::publierQuestionnaire(const Questionnaire* attendu) {
  return VersionsQuestionnaire(*this).publierQuestionnaire(attendu);
}
bool FichierProjet::recevoirVersionPubliee(int version, const Questionnaire& questionnaire,
                                           const QHash<QString, int>& numeros) {
  return VersionsQuestionnaire(*this).recevoirVersionPubliee(version, questionnaire, numeros);
}
QHash<QString, int> FichierProjet::numerosDesQuestions() { return VersionsQuestionnaire(*this).numerosDesQuestions(); }
QHash<QString, QString> FichierProjet::variablesParQuestion() {
  return VersionsQuestionnaire(*this).variablesParQuestion();
}
QDateTime FichierProjet::questionnaireModifieLe() { return VersionsQuestionnaire(*this).questionnaireModifieLe(); }

}  // namespace tessamuro
