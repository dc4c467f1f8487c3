/*
 * Moves interviews between the project file and memory. Starting or reopening one yields an
 * EntretienOuvert that the other methods take back; answers change in its Entretien first, and
 * ecrire then copies one question into the file. Answer keys become variable identifiers through
 * the dictionary loaded at construction, and both directions share that mapping, so what
 * ecrireQuestion stores is what relireReponses finds. Language and seed lie apart from the
 * answers, in the interview's element, which is read leniently. Changes to consent or completion
 * go to the file first, and the respondent is then read again.
 */
#include "collecte/carnet.h"

#include <QRandomGenerator>

namespace tessamuro {

namespace {

const QString origineSaisie = QStringLiteral("saisie");
const QString typeTableau = QStringLiteral("tableau");

// Seeds of interviews stay below 2^30 - 1, so that the shuffle's folding of
// the seed with a question identifier starts in its 30-bit range.
constexpr qint64 limiteGraine = 1073741823;

// Being noreturn, it lets callers dereference their optional straight after the check.
[[noreturn]] void introuvable() {
  throw ErreurProjet(RaisonErreurProjet::introuvable, QStringLiteral("Cet entretien n'existe plus."));
}

// Only texts can be blank: 0 and false are not, so they are stored as answers.
bool blanc(const Json& v) { return v.is_string() && entretien::enTexte(v).trimmed().isEmpty(); }

Json enTexteJson(const Json& v) { return json_souple::utf8(entretien::enTexte(v)); }

// The rows one answer becomes under its variable: one per item of a list
// (ranked), the number itself (a whole real as an integer), or the text form.
QList<Json> lignesDe(const Json& v) {
  QList<Json> lignes;
  // No rows means no answer: null, a text of spaces, [] and {} all end here, and writing the empty
  // list clears what the variable held.
  if (v.is_null() || blanc(v) || ((v.is_array() || v.is_object()) && v.empty())) return lignes;
  if (v.is_array()) {
    // Item order is row order: ["b", "a"] gives the rows "b" then "a", which relireReponses puts
    // back in the same list order.
    for (const Json& element : v) lignes.append(enTexteJson(element));
  } else if (v.is_number_float()) {
    lignes.append(json_souple::nombre(v.get<double>()));
  } else if (v.is_number()) {
    lignes.append(v);
  } else {
    lignes.append(enTexteJson(v));
  }
  return lignes;
}

}  // namespace

QString carnet::cleElement(const QString& repondantId) { return QStringLiteral("entretien:") + repondantId; }

QString carnet::genreElement() { return QStringLiteral("entretien"); }

// An unpublished questionnaire does not fail here: the optional stays empty and
// questionnairePublie throws when an operation needs it. The project is held by reference, so it
// must outlive this object.
Carnet::Carnet(FichierProjet& projet, const QString& appareil)
    : projet_(projet),
      appareil_(appareil),
      questionnaire_(projet.questionnairePublie()),
      version_(projet.versionPubliee()),
      variables_(projet.variablesParQuestion()) {}

const Questionnaire& Carnet::questionnairePublie() const {
  if (!questionnaire_)
    throw ErreurProjet(RaisonErreurProjet::valeurInvalide, QStringLiteral("Le questionnaire n'est pas publié."));
  return *questionnaire_;
}

// Strict on purpose for writing: an answer with no variable would have nowhere to go, so the
// exception stops the write. Reading, in relireReponses, skips such keys instead.
QString Carnet::variable(const QString& cle) const {
  const auto it = variables_.constFind(cle);
  if (it == variables_.cend()) {
    throw ErreurProjet(RaisonErreurProjet::abime,
                       QStringLiteral("Le dictionnaire n'a pas de variable pour %1.").arg(cle));
  }
  return *it;
}

// A grid's answers are stored under one variable per row, so its files are bound to the first
// row's. joindre and piecesDe both come through here and must keep agreeing, or attached files
// would no longer be listed.
QString Carnet::variableDesPieces(const Question& question) const {
  if (question.type == typeTableau && !question.lignes.empty())
    return variable(modele::cleLigne(question, question.lignes.front().code));
  return variable(question.id);
}

Json carnet::element(FichierProjet& projet, const QString& repondantId) {
  // Stored elements are read leniently: a damaged one counts as absent.
  try {
    return projet.element(carnet::cleElement(repondantId)).value_or(Json::object());
  } catch (const ErreurProjet& e) {
    // Only damage is forgiven; any other failure of the project still reaches the caller.
    if (e.raison() != RaisonErreurProjet::abime) throw;
    return Json::object();
  }
}

EntretienOuvert Carnet::commencer() {
  // Checked before the transaction, so nothing is written when no questionnaire is published.
  const Questionnaire& q = questionnairePublie();
  // The upper bound is excluded: seeds run from 0 to 1073741822. The seed is stored in the element
  // so that reprendre gives the interview the same one.
  const qint64 graine = QRandomGenerator::global()->bounded(limiteGraine);
  std::optional<Repondant> repondant;
  // One transaction: a start that fails leaves no respondent without its element.
  projet_.transaction([&] {
    repondant = projet_.ajouterRepondant(appareil_, origineSaisie);
    projet_.enregistrerElement(
        Json{{"version", version_}, {"langue", json_souple::utf8(q.langueReference())}, {"graine", graine}},
        carnet::genreElement(), carnet::cleElement(repondant->id));
  });
  return {*repondant, Entretien(q, std::nullopt, std::nullopt, graine), {}};
}

EntretienOuvert Carnet::reprendre(const QString& repondantId) {
  const Questionnaire& q = questionnairePublie();
  const std::optional<Repondant> repondant = projet_.repondant(repondantId);
  if (!repondant) introuvable();
  const Json element = carnet::element(projet_, repondantId);
  QString langue = q.langueReference();
  if (const Json* l = json_souple::valeur(element, "langue"); l && l->is_string()) {
    const QString lue = json_souple::depuisUtf8(l->get<std::string>());
    // A stored language the published questionnaire does not offer falls back to the reference
    // language.
    if (q.langues.contains(lue)) langue = lue;
  }
  // An absent or non-integer seed reads as 0, so a damaged element does not prevent reopening.
  qint64 graine = 0;
  if (const Json* g = json_souple::valeur(element, "graine"); g && g->is_number_integer())
    graine = json_souple::entier(element, "graine", 0);
  return {*repondant, Entretien(q, langue, relireReponses(q, repondantId), graine),
          projet_.notesDe(repondantId)};
}

// Rebuilds answers from rows, by question type, the reverse of ecrireQuestion. Rows whose variable
// matches no key of the published questionnaire are left out of memory and stay untouched in the
// file.
Entretien::Reponses Carnet::relireReponses(const Questionnaire& q, const QString& repondantId) {
  const QMap<QString, QList<Json>> lues = projet_.reponsesDe(repondantId);
  // The stored values of one answer key; none without a variable or a row.
  const auto valeursDe = [&](const QString& cle) -> const QList<Json>* {
    const auto variable = variables_.constFind(cle);
    if (variable == variables_.cend()) return nullptr;
    const auto valeurs = lues.constFind(*variable);
    // The pointer aims into lues, which stays unchanged until the function returns.
    return valeurs == lues.cend() || valeurs->isEmpty() ? nullptr : &*valeurs;
  };
  const auto premiere = [&](const QString& cle) -> std::optional<Json> {
    const QList<Json>* valeurs = valeursDe(cle);
    if (!valeurs || valeurs->front().is_null() || blanc(valeurs->front())) return std::nullopt;
    return enTexteJson(valeurs->front());
  };

  Entretien::Reponses reponses;
  for (const QuestionPlacee& placee : q.questionsPlacees()) {
    const Question& question = *placee.question;
    const QString& type = question.type;
    if (type == typeTableau) {
      // Gathers the one-variable-per-row answers into one object: with rows a and b, "2" stored
      // for a and nothing for b, the result is {"a": "2"}. A grid with no answered row gets no
      // entry at all.
      Json carte = Json::object();
      for (const ReponseProposee& ligne : question.lignes)
        if (auto v = premiere(modele::cleLigne(question, ligne.code))) carte[json_souple::utf8(ligne.code)] = *v;
      if (!carte.empty()) reponses.insert(question.id, carte);
    } else if (type == QLatin1String("choix_multiple") || type == QLatin1String("classement")) {
      if (const QList<Json>* valeurs = valeursDe(question.id)) {
        Json liste = Json::array();
        for (const Json& v : *valeurs) liste.push_back(enTexteJson(v));
        reponses.insert(question.id, liste);
      }
    } else if (type == QLatin1String("echelle") || type == QLatin1String("nombre")) {
      // Only numbers come back for numbers and scales: a text there is dropped.
      if (const QList<Json>* valeurs = valeursDe(question.id); valeurs && valeurs->front().is_number())
        reponses.insert(question.id, valeurs->front());
    } else if (auto v = premiere(question.id)) {
      reponses.insert(question.id, *v);
    }
    // Outside the type cases, because the other-answer text has its own key and can exist beside
    // any kind of main answer.
    if (auto autre = premiere(modele::cleAutre(question))) reponses.insert(modele::cleAutre(question), *autre);
  }
  return reponses;
}

// Replaces everything stored for the question with what memory holds, so a question without an
// answer is cleared. It opens no transaction itself; ecrire wraps its calls in one.
void Carnet::ecrireQuestion(const EntretienOuvert& ouvert, const Question& question) {
  const Entretien& e = ouvert.entretien;
  const QString& id = ouvert.repondant.id;
  const Json valeur = e.valeur(question);
  if (question.type == typeTableau) {
    // Goes through the questionnaire's rows, not the answer's entries, so a row the respondent
    // emptied is written as an empty list and its old value goes.
    for (const ReponseProposee& ligne : question.lignes) {
      const std::string code = json_souple::utf8(ligne.code);
      const Json entree = valeur.is_object() && valeur.contains(code) ? valeur[code] : Json();
      QList<Json> lignes;
      if (!entree.is_null() && !blanc(entree)) lignes.append(enTexteJson(entree));
      projet_.definirReponses(id, variable(modele::cleLigne(question, ligne.code)), lignes, appareil_);
    }
  } else {
    // The last argument tells a list from a single value, which the rows alone cannot: ["a"] and
    // "a" both give one row "a".
    projet_.definirReponses(id, variable(question.id), lignesDe(valeur), appareil_, valeur.is_array());
  }
  if (question.reponseAutre()) {
    const QString precision = e.precision(question);
    projet_.definirReponses(id, variable(modele::cleAutre(question)),
                            precision.isEmpty() ? QList<Json>() : QList<Json>{json_souple::utf8(precision)}, appareil_);
  }
}

void Carnet::ecrire(EntretienOuvert& ouvert, const Question& question) {
  // On failure the hidden answers come back in memory too, so that the next
  // write of the question deletes them again.
  const Entretien::Reponses avant = ouvert.entretien.reponses();
  try {
    projet_.transaction([&] {
      ecrireQuestion(ouvert, question);
      // Runs after the question's own write. The call has already removed the hidden answers from
      // memory, so ecrireQuestion finds no value for them and clears their rows.
      for (const Question* cachee : ouvert.entretien.retirerReponsesHorsFiltre()) ecrireQuestion(ouvert, *cachee);
    });
  } catch (...) {
    ouvert.entretien.reponses() = avant;
    throw;
  }
}

QString Carnet::joindre(EntretienOuvert& ouvert, const Question& question, const QByteArray& contenu,
                        const QString& genre, const QString& typeMime, const QString& nomFichier) {
  return projet_.ajouterPieceJointe(contenu, genre, nomFichier, ouvert.repondant.id, typeMime,
                                    variableDesPieces(question));
}

QList<PieceJointe> Carnet::piecesDe(const EntretienOuvert& ouvert, const Question& question) {
  const QString variable = variableDesPieces(question);
  const Json reponse = ouvert.entretien.valeur(question);
  // For a question answered by a file, the answer is that file's identifier; it is left out below
  // so that only the additional files are listed. Without an answer the text is empty.
  const QString pieceReponse = reponse.is_null() ? QString() : entretien::enTexte(reponse);
  QList<PieceJointe> pieces;
  for (const PieceJointe& p : projet_.piecesJointesDe(ouvert.repondant.id))
    if (p.variableId == variable && p.id != pieceReponse) pieces.append(p);
  return pieces;
}

void Carnet::retirerPiece(const QString& pieceId) { projet_.supprimerPieceJointe(pieceId); }

void Carnet::noter(EntretienOuvert& ouvert, const Question& question, const QString& texte) {
  projet_.definirNote(ouvert.repondant.id, question.id, texte);
  // Memory follows the rule of EntretienOuvert::notes: "  ok " is kept as "ok", and a text of
  // spaces removes the entry.
  const QString note = texte.trimmed();
  if (note.isEmpty())
    ouvert.notes.remove(question.id);
  else
    ouvert.notes.insert(question.id, note);
}

// Refreshes the respondent alone; answers and notes in memory are kept. Throws if the respondent
// has disappeared meanwhile.
void Carnet::relire(EntretienOuvert& ouvert) {
  std::optional<Repondant> repondant = projet_.repondant(ouvert.repondant.id);
  if (!repondant) introuvable();
  ouvert.repondant = std::move(*repondant);
}

void Carnet::noterConsentement(EntretienOuvert& ouvert, bool consentement) {
  projet_.definirConsentement(ouvert.repondant.id, consentement);
  relire(ouvert);
}

void Carnet::choisirLangue(EntretienOuvert& ouvert, const QString& langue) {
  ouvert.entretien.definirLangue(langue);
  // The element is written back whole, so it is read first: writing the language alone would lose
  // the version, the seed and the answers set aside by an import.
  Json element = carnet::element(projet_, ouvert.repondant.id);
  element["langue"] = json_souple::utf8(langue);
  projet_.enregistrerElement(element, carnet::genreElement(), carnet::cleElement(ouvert.repondant.id));
}

void Carnet::terminer(EntretienOuvert& ouvert) {
  projet_.terminerEntretien(ouvert.repondant.id);
  relire(ouvert);
}

}  // namespace tessamuro
