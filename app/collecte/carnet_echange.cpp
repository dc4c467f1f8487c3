// The exchange map of an interview: written from what the project file holds,
// read strictly from what another device or the backend sent. The reader
// keeps only what the questionnaire published here can store, and keeps the
// rest aside ("non_repris") rather than losing it.
#include "collecte/carnet.h"

#include "systeme/temps.h"
#include "systeme/textes.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tessamuro {

namespace {

constexpr qsizetype limiteListe = 500;
constexpr qsizetype limiteTexte = 20000;

const QString typeTableau = QStringLiteral("tableau");
const std::string cleNonRepris = "non_repris";
const std::string cleSynchronise = "synchronise";

bool nombreFini(const Json& v) {
  return v.is_number() && (!v.is_number_float() || std::isfinite(v.get<double>()));
}

// A text or a finite number as a text (a whole number without a decimal
// part), cut to the limit; none for anything else.
std::optional<Json> texteDe(const Json& v) {
  if (!v.is_string() && !nombreFini(v)) return std::nullopt;
  return json_souple::utf8(textes::debut(entretien::enTexte(v), limiteTexte));
}

std::optional<Json> tableauPropre(const Question& question, const Json& v) {
  if (!v.is_object()) return std::nullopt;
  Json carte = Json::object();
  // Codes that are not rows of the question are dropped without being counted.
  for (const ReponseProposee& ligne : question.lignes) {
    const std::string code = json_souple::utf8(ligne.code);
    const auto entree = v.find(code);
    if (entree == v.end()) continue;
    if (auto texte = texteDe(*entree)) carte[code] = std::move(*texte);
  }
  if (carte.empty()) return std::nullopt;
  return carte;
}

std::optional<Json> listePropre(const Json& v) {
  if (!v.is_array() || qsizetype(v.size()) > limiteListe) return std::nullopt;
  Json liste = Json::array();
  for (const Json& element : v) {
    auto texte = texteDe(element);
    if (!texte) return std::nullopt;  // one bad item rejects the whole list
    liste.push_back(std::move(*texte));
  }
  return liste;
}

// The received answer of a question cleaned by its kind; none when refused.
std::optional<Json> reponsePropre(const Question& question, const Json& v) {
  const QString& type = question.type;
  if (type == typeTableau) return tableauPropre(question, v);
  if (type == QLatin1String("choix_multiple") || type == QLatin1String("classement")) return listePropre(v);
  if (type == QLatin1String("echelle") || type == QLatin1String("nombre")) {
    // A numeric text is refused too: the sender stored a text there.
    if (!nombreFini(v)) return std::nullopt;
    return v;
  }
  return texteDe(v);
}

// The answer keys a questionnaire holds: each placed question's identifier
// and its other-answer key.
std::unordered_set<std::string> clesConnues(const Questionnaire& q) {
  std::unordered_set<std::string> cles;
  for (const QuestionPlacee& placee : q.questionsPlacees()) {
    cles.insert(json_souple::utf8(placee.question->id));
    cles.insert(json_souple::utf8(modele::cleAutre(*placee.question)));
  }
  return cles;
}

QString texteTemps(const QDateTime& d) { return temps::texteTemps(d.toMSecsSinceEpoch() * 1000); }

}  // namespace

std::optional<QString> carnet::marqueSynchronise(const Json& element) {
  const Json* v = json_souple::valeur(element, cleSynchronise);
  if (!v || !v->is_string()) return std::nullopt;
  return json_souple::depuisUtf8(v->get<std::string>());
}

ReponsesPropres carnet::reponsesPropres(const Questionnaire& questionnaire, const Json& reponses) {
  ReponsesPropres propres;
  if (!reponses.is_object()) return propres;
  // Each answer key the questionnaire holds, with its question and whether it
  // is the other-answer key; placed questions asked or not alike.
  std::unordered_map<std::string, std::pair<const Question*, bool>> cles;
  const std::vector<QuestionPlacee> placees = questionnaire.questionsPlacees();
  for (const QuestionPlacee& placee : placees) {
    cles.try_emplace(json_souple::utf8(placee.question->id), placee.question, false);
    cles.try_emplace(json_souple::utf8(modele::cleAutre(*placee.question)), placee.question, true);
  }
  for (auto it = reponses.begin(); it != reponses.end(); ++it) {
    const auto cle = cles.find(it.key());
    std::optional<Json> propre;
    if (cle != cles.end()) {
      if (it->is_null()) continue;
      const auto& [question, autre] = cle->second;
      if (!autre)
        propre = reponsePropre(*question, *it);
      else if (it->is_string() && question->reponseAutre())
        propre = texteDe(*it);
    }
    if (propre) {
      propres.reponses.insert(json_souple::depuisUtf8(it.key()), std::move(*propre));
    } else {
      ++propres.rejets;
      // Received keys are distinct: appended, not searched for among thousands.
      json_souple::ajouterCleNouvelle(propres.nonRepris, it.key(), *it);
    }
  }
  return propres;
}

Json Carnet::exporter(const Repondant& repondant) {
  const EntretienOuvert ouvert = reprendre(repondant.id);
  const Entretien& e = ouvert.entretien;
  Json carte = Json::object();
  carte["format"] = 1;
  if (repondant.consentement) carte["consentement"] = *repondant.consentement;
  carte["langue"] = json_souple::utf8(e.langue());
  if (!repondant.enqueteur.isEmpty()) carte["enqueteur"] = json_souple::utf8(repondant.enqueteur);
  if (repondant.debut.isValid()) carte["debut"] = json_souple::utf8(texteTemps(repondant.debut));
  if (repondant.fin.isValid()) carte["fin"] = json_souple::utf8(texteTemps(repondant.fin));
  if (repondant.latitude) carte["latitude"] = *repondant.latitude;
  if (repondant.longitude) carte["longitude"] = *repondant.longitude;

  // Answers in questionnaire order, so that one interview always gives one text.
  Json reponses = Json::object();
  for (const QuestionPlacee& placee : e.questionnaire().questionsPlacees()) {
    for (const QString& cle : {placee.question->id, modele::cleAutre(*placee.question)}) {
      const auto it = e.reponses().constFind(cle);
      if (it != e.reponses().cend()) reponses[json_souple::utf8(cle)] = *it;
    }
  }
  // What this device could not take travels on, unless its questionnaire now
  // holds the key: then the answer given here stands.
  const std::unordered_set<std::string> connues = clesConnues(e.questionnaire());
  const Json element = carnet::element(projet_, repondant.id);
  const Json& nonRepris = json_souple::objet(element, cleNonRepris);
  // The answers above hold known keys only: the others are appended unsearched.
  for (auto it = nonRepris.begin(); it != nonRepris.end(); ++it)
    if (!connues.contains(it.key())) json_souple::ajouterCleNouvelle(reponses, it.key(), it.value());
  carte["reponses"] = std::move(reponses);

  if (!ouvert.notes.isEmpty()) {
    Json notes = Json::object();
    for (auto it = ouvert.notes.cbegin(); it != ouvert.notes.cend(); ++it)
      notes[json_souple::utf8(it.key())] = json_souple::utf8(it.value());
    carte["notes"] = std::move(notes);
  }
  return carte;
}

int Carnet::importer(const QString& repondantId, const Json& echange, qint64 version) {
  const Questionnaire& q = questionnairePublie();
  ReponsesPropres propres = carnet::reponsesPropres(q, json_souple::objet(echange, "reponses"));

  Repondant repondant;
  repondant.id = repondantId;
  EntretienOuvert ouvert{repondant, Entretien(q, std::nullopt, std::move(propres.reponses), 0), {}};
  // Every question with a variable is written, answered or not: the received
  // map replaces what was stored, hidden questions included.
  for (const QuestionPlacee& placee : q.questionsPlacees()) {
    const Question& question = *placee.question;
    const QString cle = question.type == typeTableau && !question.lignes.empty()
                            ? modele::cleLigne(question, question.lignes.front().code)
                            : question.id;
    if (variables_.contains(cle)) ecrireQuestion(ouvert, question);
  }

  const QMap<QString, QString> anciennes = projet_.notesDe(repondantId);
  for (auto it = anciennes.cbegin(); it != anciennes.cend(); ++it) projet_.definirNote(repondantId, it.key(), {});
  const Json& notes = json_souple::objet(echange, "notes");
  std::unordered_set<std::string> questions;
  for (const QuestionPlacee& placee : q.questionsPlacees()) questions.insert(json_souple::utf8(placee.question->id));
  for (auto it = notes.begin(); it != notes.end(); ++it) {
    if (!it.value().is_string() || !questions.contains(it.key())) continue;
    const QString texte = json_souple::depuisUtf8(it.value().get<std::string>());
    projet_.definirNote(repondantId, json_souple::depuisUtf8(it.key()), textes::debut(texte, limiteTexte));
  }

  QString langue = q.langueReference();
  if (const QString recue = json_souple::texte(echange, "langue"); q.langues.contains(recue)) langue = recue;
  Json element{{"version", version}, {"langue", json_souple::utf8(langue)}, {"graine", 0}};
  if (!propres.nonRepris.empty()) element[cleNonRepris] = std::move(propres.nonRepris);
  projet_.enregistrerElement(element, carnet::genreElement(), carnet::cleElement(repondantId));
  return propres.rejets;
}

void carnet::marquerSynchronise(FichierProjet& projet, const QString& repondantId, const QString& modifieLe) {
  Json element = carnet::element(projet, repondantId);
  element[cleSynchronise] = json_souple::utf8(modifieLe);
  projet.enregistrerElement(element, carnet::genreElement(), carnet::cleElement(repondantId));
}

}  // namespace tessamuro
