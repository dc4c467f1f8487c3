#include "features/questionnaire/editeur_etat.h"

#include "projet/enregistrements.h"
#include "questionnaire/illustration.h"
#include "systeme/identifiants.h"

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace tessamuro {

EditeurEtat::EditeurEtat(Parametres p)
    : questionnaire(std::move(p.questionnaire)),
      version(p.version),
      banque(std::move(p.banque)),
      genre(std::move(p.genre)),
      ia(p.ia),
      projetId(std::move(p.projetId)),
      enregistrer_(std::move(p.enregistrer)),
      enregistrerGenre_(std::move(p.enregistrerGenre)),
      enregistrerVerrous_(std::move(p.enregistrerVerrous)),
      choisirImage_(std::move(p.choisirImage)),
      minuterie_(nouvelleMinuterie()) {
  langue = questionnaire.langues.isEmpty() ? QString() : questionnaire.langues.first();
  for (Section& s : questionnaire.sections) s.verrouillee = p.sectionsVerrouillees.contains(s.id);
  // A failed save leaves aEnregistrer true: the registry's flush reports it.
  Enregistrements::inscrire(this, [this] { return aEnregistrer; }, [this] { enregistrerMaintenant(); });
  calculerPoints();
  const auto placees = questionnaire.questionsPlacees();
  if (!placees.empty()) questionOuverte = placees.front().question->id;
  else sectionCourante = 0;
}

EditeurEtat::~EditeurEtat() {
  if (!ferme) dispose();
}

QString EditeurEtat::clePoint(const PointQualite& point) { return controles::cleIgnoree(point); }

int EditeurEtat::ecouter(std::function<void()> ecouteur) {
  ecouteurs_.emplace_back(++prochainJeton_, std::move(ecouteur));
  return prochainJeton_;
}

void EditeurEtat::nePlusEcouter(int jeton) {
  std::erase_if(ecouteurs_, [&](const auto& e) { return e.first == jeton; });
}

void EditeurEtat::notifier() {
  if (ferme) return;
  // A listener may add or remove listeners.
  const auto copie = ecouteurs_;
  for (const auto& [jeton, ecouteur] : copie) ecouteur();
}

void EditeurEtat::calculerPoints() {
  const QSet<QString> ignores(questionnaire.pointsIgnores.cbegin(), questionnaire.pointsIgnores.cend());
  points.clear();
  for (PointQualite& p : controles::controler(questionnaire))
    if (!ignores.contains(clePoint(p))) points.push_back(std::move(p));
}

int EditeurEtat::indexSection(const Section* section) const {
  for (size_t i = 0; i < questionnaire.sections.size(); ++i)
    if (&questionnaire.sections[i] == section) return int(i);
  return -1;
}

// --- What the editor shows ------------------------------------------------------

void EditeurEtat::ouvrir(const Question& question) {
  for (const QuestionPlacee& p : questionnaire.questionsPlacees()) {
    if (p.question->id == question.id) {
      sectionCourante = p.indexSection;
      break;
    }
  }
  questionOuverte = question.id;
  notifier();
}

void EditeurEtat::montrerSection(int index) {
  sectionCourante = index;
  if (index >= 0 && index < int(questionnaire.sections.size())) {
    const Section& s = questionnaire.sections[index];
    const bool ouverteIci = std::any_of(s.questions.cbegin(), s.questions.cend(),
                                        [&](const Question& q) { return questionOuverte == q.id; });
    if (!ouverteIci) {
      if (s.questions.empty()) questionOuverte.reset();
      else questionOuverte = s.questions.front().id;
    }
  }
  notifier();
}

void EditeurEtat::choisirLangue(const QString& code) {
  langue = code;
  notifier();
}

void EditeurEtat::montrerTousLesTypes() {
  tousLesTypes = true;
  notifier();
}

void EditeurEtat::changerGenre(const QString& valeur) {
  genre = valeur;
  tousLesTypes = false;
  if (enregistrerGenre_) enregistrerGenre_(valeur);
  notifier();
}

bool EditeurEtat::estDepliee(const Section& section) const { return depliees.contains(section.id); }

void EditeurEtat::basculerDepliee(const Section& section) {
  if (!depliees.remove(section.id)) depliees.insert(section.id);
  notifier();
}

bool EditeurEtat::toutDeplie() const {
  return std::all_of(questionnaire.sections.cbegin(), questionnaire.sections.cend(),
                     [&](const Section& s) { return depliees.contains(s.id); });
}

void EditeurEtat::basculerTout() {
  if (toutDeplie()) depliees.clear();
  else
    for (const Section& s : questionnaire.sections) depliees.insert(s.id);
  notifier();
}

// --- Questions -----------------------------------------------------------------

Section& EditeurEtat::sectionQuiRecoit(Section* dans) {
  if (questionnaire.sections.empty()) {
    questionnaire.sections.push_back(Section{});
    dans = nullptr;
  }
  const int n = int(questionnaire.sections.size());
  if (dans && indexSection(dans) >= 0) {
    sectionCourante = indexSection(dans);
  } else if (sectionCourante == toutesLesSections) {
    sectionCourante = n - 1;
  } else if (sectionCourante < 0 || sectionCourante >= n) {
    sectionCourante = 0;
  }
  return questionnaire.sections[sectionCourante];
}

Question* EditeurEtat::ajouterQuestion(Section* dans, const QString& type) {
  Section& section = sectionQuiRecoit(dans);
  Question nouvelle{.type = type};
  nouvelle.preparerPourType();
  section.questions.push_back(std::move(nouvelle));
  depliees.insert(section.id);
  questionOuverte = section.questions.back().id;
  const int index = sectionCourante;
  modifie();
  return &questionnaire.sections[index].questions.back();
}

Question* EditeurEtat::insererDepuisBanque(const Question& question) {
  Question copie = banque::copier(question);
  Section& section = sectionQuiRecoit(nullptr);
  section.questions.push_back(std::move(copie));
  questionOuverte = section.questions.back().id;
  const int index = sectionCourante;
  modifie();
  return &questionnaire.sections[index].questions.back();
}

void EditeurEtat::supprimer(const Question* question) {
  for (Section& s : questionnaire.sections) {
    const auto it = std::find_if(s.questions.begin(), s.questions.end(), [&](const Question& q) { return &q == question; });
    if (it == s.questions.end()) continue;
    if (questionOuverte == it->id) questionOuverte.reset();
    s.questions.erase(it);
    break;
  }
  modifie();
}

Question* EditeurEtat::dupliquer(const Question* question) {
  Json objet = question->versJson();
  objet["id"] = json_souple::utf8(identifiants::nouvelIdentifiant());
  const Question copie = Question::depuisJson(objet);
  Question* resultat = nullptr;
  for (Section& s : questionnaire.sections) {
    const auto it = std::find_if(s.questions.begin(), s.questions.end(), [&](const Question& q) { return &q == question; });
    if (it == s.questions.end()) continue;
    resultat = &*s.questions.insert(it + 1, copie);
    break;
  }
  questionOuverte = copie.id;
  modifie();
  return resultat;
}

void EditeurEtat::deplacer(const Question* question, bool versLeHaut) {
  auto& sections = questionnaire.sections;
  const int n = int(sections.size());
  for (int i = 0; i < n; ++i) {
    auto& qs = sections[i].questions;
    const auto it = std::find_if(qs.begin(), qs.end(), [&](const Question& q) { return &q == question; });
    if (it == qs.end()) continue;
    const int a = int(it - qs.begin());
    const int l = int(qs.size());
    if (versLeHaut && a > 0) {
      std::swap(qs[a], qs[a - 1]);
    } else if (!versLeHaut && a < l - 1) {
      std::swap(qs[a], qs[a + 1]);
    } else if (versLeHaut && i > 0) {
      Question q = std::move(qs[a]);
      qs.erase(qs.begin() + a);
      sections[i - 1].questions.push_back(std::move(q));
      sectionCourante = i - 1;
    } else if (!versLeHaut && i < n - 1) {
      Question q = std::move(qs[a]);
      qs.erase(qs.begin() + a);
      sections[i + 1].questions.insert(sections[i + 1].questions.begin(), std::move(q));
      sectionCourante = i + 1;
    } else {
      return;
    }
    modifie();
    return;
  }
}

void EditeurEtat::changerType(Question* question, const QString& type) {
  question->type = type;
  if (type != QLatin1String("echelle") && type != QLatin1String("nombre")) {
    question->minimum.reset();
    question->maximum.reset();
  }
  question->preparerPourType();
  modifie();
}

Section* EditeurEtat::sectionDe(const Question* question) {
  for (Section& s : questionnaire.sections)
    for (const Question& q : s.questions)
      if (&q == question) return &s;
  return nullptr;
}

bool EditeurEtat::estVerrouillee(const Question* question) {
  const Section* s = sectionDe(question);
  return s && s->verrouillee;
}

// --- Sections ----------------------------------------------------------------------

void EditeurEtat::ajouterSection() {
  questionnaire.sections.push_back(Section{});
  sectionCourante = int(questionnaire.sections.size()) - 1;
  questionOuverte.reset();
  modifie();
}

void EditeurEtat::supprimerSection(int index) {
  const int n = int(questionnaire.sections.size());
  if (n <= 1 || index < 0 || index >= n) return;
  questionnaire.sections.erase(questionnaire.sections.begin() + index);
  sectionCourante = std::clamp(sectionCourante, 0, n - 2);
  questionOuverte.reset();
  modifie();
}

void EditeurEtat::deplacerSection(const Section* section, int cible) {
  auto& sections = questionnaire.sections;
  const int b = indexSection(section);
  if (b < 0) return;
  cible = std::clamp(cible, 0, int(sections.size()) - 1);
  if (b == cible) return;
  std::optional<QString> montree;
  if (sectionCourante >= 0 && sectionCourante < int(sections.size())) montree = sections[sectionCourante].id;
  Section s = std::move(sections[b]);
  sections.erase(sections.begin() + b);
  sections.insert(sections.begin() + cible, std::move(s));
  if (montree) {
    for (int i = 0; i < int(sections.size()); ++i)
      if (sections[i].id == *montree) sectionCourante = i;
  }
  modifie();
}

void EditeurEtat::basculerVerrou(Section* section) {
  section->verrouillee = !section->verrouillee;
  if (section->verrouillee &&
      std::any_of(section->questions.cbegin(), section->questions.cend(),
                  [&](const Question& q) { return questionOuverte == q.id; }))
    questionOuverte.reset();
  QStringList verrouillees;
  for (const Section& s : questionnaire.sections)
    if (s.verrouillee) verrouillees << s.id;
  if (enregistrerVerrous_) enregistrerVerrous_(verrouillees);
  notifier();
}

// --- Languages and illustration ---------------------------------------------------------

void EditeurEtat::ajouterLangue(const QString& code) {
  if (!questionnaire.langues.contains(code)) questionnaire.langues.append(code);
  langue = code;
  modifie();
}

void EditeurEtat::retirerLangue(const QString& code) {
  if (questionnaire.langues.isEmpty() || questionnaire.langues.first() == code) return;
  questionnaire.langues.removeAll(code);
  if (langue == code) langue = questionnaire.langues.first();
  modifie();
}

QCoro::Task<bool> EditeurEtat::choisirIllustration() {
  if (!choisirImage_) co_return true;
  const std::optional<FichierChoisi> fichier = co_await choisirImage_();
  if (!fichier) co_return true;
  illustrationEnCours = true;
  notifier();
  std::optional<QString> url;
  try {
    url = co_await illustration::preparerIllustration(fichier->octets);
  } catch (...) {
    illustrationEnCours = false;
    notifier();
    throw;
  }
  if (!url) {
    illustrationEnCours = false;
    notifier();
    co_return false;
  }
  questionnaire.illustration = *url;
  modifie();
  illustrationEnCours = false;
  notifier();
  co_return true;
}

void EditeurEtat::retirerIllustration() {
  questionnaire.illustration.clear();
  modifie();
}

// --- Findings ---------------------------------------------------------------------

std::vector<PointQualite> EditeurEtat::pointsDe(const Question* question) const {
  std::vector<PointQualite> liste;
  for (const PointQualite& p : points)
    if (p.question && p.question->id == question->id) liste.push_back(p);
  return liste;
}

void EditeurEtat::ignorer(const PointQualite& point) {
  const QString cle = clePoint(point);
  if (!questionnaire.pointsIgnores.contains(cle)) questionnaire.pointsIgnores.append(cle);
  modifie();
}

bool EditeurEtat::peutCorriger(const PointQualite& point) {
  return (point.genre == GenrePoint::codeEnDouble || point.genre == GenrePoint::filtreIncoherent) &&
         !estVerrouillee(point.question);
}

void EditeurEtat::corrigerPoint(const PointQualite& point) {
  if (peutCorriger(point) && controles::corriger(point)) modifie();
}

int EditeurEtat::corrigerTout() {
  const std::vector<PointQualite> copie = points;
  int corriges = 0;
  for (const PointQualite& p : copie)
    if (peutCorriger(p) && controles::corriger(p)) ++corriges;
  if (corriges > 0) modifie();
  return corriges;
}

// --- Save cycle ---------------------------------------------------------------------

void EditeurEtat::modifie() {
  calculerPoints();
  aEnregistrer = true;
  minuterie_->demarrer(delai, [this] { enregistrerMaintenant(); });
  notifier();
}

bool EditeurEtat::enregistrerMaintenant() {
  minuterie_->arreter();
  if (!aEnregistrer) return true;
  try {
    if (enregistrer_) enregistrer_(questionnaire);
    aEnregistrer = false;
    erreurEnregistrement = false;
    enregistreLe = QDateTime::currentDateTime();
  } catch (...) {
    if (!Enregistrements::estErreurRapportee(std::current_exception())) throw;
    erreurEnregistrement = true;
  }
  notifier();
  return !aEnregistrer;
}

void EditeurEtat::dispose() {
  if (ferme) return;
  ferme = true;
  try {
    enregistrerMaintenant();
  } catch (...) {
    // A programming error in the last save is not thrown out of a closing page.
  }
  Enregistrements::retirer(this);
  ecouteurs_.clear();
}

}  // namespace tessamuro
