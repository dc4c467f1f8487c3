#include "collecte/entretien.h"

#include "collecte/generateur.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessamuro {

namespace {

const QString typeNombre = QStringLiteral("nombre");
const QString typeTableau = QStringLiteral("tableau");

// None, a blank text, an empty list or an empty map: no answer.
bool estVide(const Json& v) {
  if (v.is_null()) return true;
  if (v.is_string()) return entretien::enTexte(v).trimmed().isEmpty();
  if (v.is_array() || v.is_object()) return v.empty();
  return false;
}

// Whether an answer "is" a code: a list holds it, any other value has it as
// its text form; no answer is never a code.
bool porteLeCode(const Json* v, const QString& code) {
  if (!v || v->is_null()) return false;
  if (v->is_array())
    return std::any_of(v->begin(), v->end(), [&](const Json& e) { return entretien::enTexte(e) == code; });
  return entretien::enTexte(*v) == code;
}

// The seed of one question's shuffle: the interview's seed folded with each
// UTF-16 unit of the identifier, kept to its low 30 bits. Unsigned
// arithmetic: wrapping does not change the low bits, whatever the seed.
qint64 graineDuMelange(qint64 graine, const QString& id) {
  auto h = static_cast<std::uint64_t>(graine);
  for (const QChar c : id) h = (h * 31 + c.unicode()) & 0x3FFFFFFFu;
  return static_cast<qint64>(h);
}

}  // namespace

// The walk's state: the placed questions, whether each walked one is asked,
// and where each identifier was met (a valid questionnaire has each once).
struct Entretien::Parcours {
  std::vector<QuestionPlacee> placees;
  std::vector<char> pose;
  QHash<QString, std::vector<int>> occurrences;
};

Entretien::Entretien(Questionnaire questionnaire, const std::optional<QString>& langue,
                     std::optional<Reponses> reponses, qint64 graine)
    : questionnaire_(std::move(questionnaire)),
      langue_(langue.value_or(questionnaire_.langueReference())),
      reponses_(reponses ? std::move(*reponses) : Reponses()),
      graine_(graine) {}

Json Entretien::valeur(const Question& question) const { return reponses_.value(question.id); }

QString Entretien::precision(const Question& question) const {
  const auto it = reponses_.constFind(modele::cleAutre(question));
  return it == reponses_.cend() || it->is_null() ? QString() : entretien::enTexte(*it);
}

// The rule is recursive (a condition counts only when its source is itself
// asked); walking in order and keeping each verdict makes it one pass instead
// of a walk per question per level of the chain.
Entretien::Parcours Entretien::parcourir(const QString* arret) const {
  Parcours p;
  p.placees = questionnaire_.questionsPlacees();
  p.pose.reserve(p.placees.size());
  for (std::size_t i = 0; i < p.placees.size(); ++i) {
    const Question& q = *p.placees[i].question;
    if (arret && q.id == *arret) break;
    std::vector<int>& vus = p.occurrences[q.id];
    vus.push_back(static_cast<int>(i));
    // A question is judged where its identifier is first met.
    p.pose.push_back(conditionTenue(q, vus.front(), p));
  }
  return p;
}

bool Entretien::conditionTenue(const Question& question, int arret, const Parcours& p) const {
  if (!question.condition) return true;
  const Condition& c = *question.condition;
  // The source is the last question of that identifier before the stop; a
  // condition on itself, on a later or on an unknown question does not hide.
  const auto vus = p.occurrences.constFind(c.question);
  if (vus == p.occurrences.cend()) return true;
  const auto apres = std::lower_bound(vus->begin(), vus->end(), arret);
  if (apres == vus->begin()) return true;
  const int source = *(apres - 1);
  bool test = false;
  if (p.pose[static_cast<std::size_t>(source)]) {
    const auto v = reponses_.constFind(c.question);
    test = porteLeCode(v == reponses_.cend() ? nullptr : &*v, c.code);
  }
  return c.egal ? test : !test;
}

bool Entretien::estPosee(const Question& question) const {
  const Parcours p = parcourir(&question.id);
  return conditionTenue(question, static_cast<int>(p.pose.size()), p);
}

std::vector<QuestionPlacee> Entretien::questionsPosees() const {
  const Parcours p = parcourir(nullptr);
  std::vector<QuestionPlacee> posees;
  posees.reserve(p.placees.size());
  for (std::size_t i = 0; i < p.placees.size(); ++i)
    if (p.pose[i]) posees.push_back(p.placees[i]);
  return posees;
}

bool Entretien::aReponse(const Question& question) const {
  const auto it = reponses_.constFind(question.id);
  return it != reponses_.cend() && !estVide(*it);
}

int Entretien::rangDeReprise() const {
  const std::vector<QuestionPlacee> posees = questionsPosees();
  int rang = 0;
  for (std::size_t i = 0; i < posees.size(); ++i)
    if (aReponse(*posees[i].question)) rang = static_cast<int>(i) + 1;
  // An interview whose last question is answered resumes on it, not past the end.
  return std::min(rang, std::max(0, static_cast<int>(posees.size()) - 1));
}

void Entretien::repondre(const Question& question, const Json& valeur) {
  if (estVide(valeur))
    reponses_.remove(question.id);
  else
    reponses_.insert(question.id, valeur);
  if (!autreChoisi(question)) reponses_.remove(modele::cleAutre(question));
}

bool Entretien::autreChoisi(const Question& question) const {
  const auto autre = question.reponseAutre();
  if (!autre) return false;
  const auto v = reponses_.constFind(question.id);
  return porteLeCode(v == reponses_.cend() ? nullptr : &*v, autre->code);
}

void Entretien::preciser(const Question& question, const QString& texte) {
  if (texte.trimmed().isEmpty())
    reponses_.remove(modele::cleAutre(question));
  else
    reponses_.insert(modele::cleAutre(question), json_souple::utf8(texte));
}

std::vector<ReponseProposee> Entretien::reponsesProposees(const Question& question) const {
  if (!question.ordreAleatoire) return question.reponses;
  std::vector<ReponseProposee> melangees, gardees;
  for (const ReponseProposee& r : question.reponses) (r.autre || r.nonReponse ? gardees : melangees).push_back(r);
  GenerateurGraine generateur(graineDuMelange(graine_, question.id));
  // Fisher-Yates from the end; the order of draws is part of the stored
  // behaviour (a reopened interview shows the same order).
  for (std::size_t n = melangees.size(); n > 1;) {
    const std::size_t p = generateur.entier(n);
    --n;
    std::swap(melangees[n], melangees[p]);
  }
  melangees.insert(melangees.end(), gardees.begin(), gardees.end());
  return melangees;
}

std::optional<ErreurSaisie> Entretien::controler(const Question& question) const {
  const auto it = reponses_.constFind(question.id);
  const Json* v = it == reponses_.cend() ? nullptr : &*it;
  if (question.type == typeNombre && v && v->is_number()) {
    // Bounds are inclusive.
    const double x = v->get<double>();
    if (question.minimum && x < *question.minimum) return ErreurSaisie::tropPetit;
    if (question.maximum && x > *question.maximum) return ErreurSaisie::tropGrand;
  }
  if (question.obligatoire) {
    if (!aReponse(question)) return ErreurSaisie::obligatoire;
    if (question.type == typeTableau) {
      // Every row needs its answer, whatever else the map holds.
      for (const ReponseProposee& ligne : question.lignes) {
        const std::string code = json_souple::utf8(ligne.code);
        if (!v->is_object() || !v->contains(code) || estVide((*v)[code])) return ErreurSaisie::obligatoire;
      }
    }
  }
  return std::nullopt;
}

std::optional<QuestionPlacee> Entretien::premiereErreur() const {
  for (const QuestionPlacee& placee : questionsPosees())
    if (controler(*placee.question)) return placee;
  return std::nullopt;
}

std::vector<const Question*> Entretien::retirerReponsesHorsFiltre() {
  // The verdicts are taken before any removal: a question that is not asked
  // already counts as unanswered, so removing its answer changes no verdict.
  const Parcours p = parcourir(nullptr);
  std::vector<const Question*> retirees;
  for (std::size_t i = 0; i < p.placees.size(); ++i) {
    if (p.pose[i]) continue;
    const Question* q = p.placees[i].question;
    const bool reponse = reponses_.remove(q->id) > 0;
    const bool autre = reponses_.remove(modele::cleAutre(*q)) > 0;
    if (reponse || autre) retirees.push_back(q);
  }
  return retirees;
}

namespace entretien {

QString enTexte(const Json& valeur) {
  if (valeur.is_number_float() && std::isfinite(valeur.get<double>()))
    return json_souple::enTexte(json_souple::nombre(valeur.get<double>()));
  return json_souple::enTexte(valeur);
}

}  // namespace entretien

}  // namespace tessamuro
