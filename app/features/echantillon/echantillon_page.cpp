// The frame of the sampling screen: opening, saving, the header, the tabs and
// the body; the tabs' contents are in the files beside it.
#include "features/echantillon/echantillon_page.h"

#include "design/alerte.h"
#include "design/composant.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/theme.h"
#include "donnees/tableau.h"
#include "echantillon/recensement.h"
#include "features/echantillon/echantillon_commun.h"
#include "features/indicateurs/indicateurs_page.h"
#include "l10n/texte_iu.h"
#include "moteur/moteur_natif.h"
#include "projet/erreur_projet.h"
#include "projet/fichier_projet.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <filesystem>

namespace tessamuro {

namespace {

constexpr int largeurContenu = 880;

// The page is held by a QPointer taken by value, so it lives in the coroutine and turns null if
// the page is destroyed during the wait. Both it and the result are tested after the wait: a
// census that could not be had leaves the page as it was built.
QCoro::Task<> demanderRecensement(QPointer<EchantillonPage> page) {
  std::shared_ptr<const Recensement> r = co_await recensement::chargerRecensement();
  if (page && r) page->setRecensement(std::move(r));
}

}  // namespace

namespace echantillon_page {

// Techniques with the same consequence for the results share one text. The switch has no default
// label, so a compiler that checks enumerations can point out a technique added without its text.
QString effetTechnique(Technique technique) {
  switch (technique) {
    case Technique::aleatoireSimple:
    case Technique::systematique:
      return texteIu("Même chance pour chacun : marge d'erreur calculée, résultats généralisables.",
                     "Equal chance for everyone: margin of error computed, results generalisable.");
    case Technique::stratifie:
      return texteIu("La population est partagée en strates et l'on tire dans chacune. Les résultats se "
                     "généralisent, avec un poids par strate.",
                     "The population is split into strata and a draw is made in each. Results generalise, with a "
                     "weight per stratum.");
    case Technique::grappes:
    case Technique::plusieursDegres:
      return texteIu("Tirage de grappes (villages, écoles), puis de personnes : marge élargie par l'effet de plan.",
                     "Clusters drawn (villages, schools), then people: margin widened by the design effect.");
    case Technique::quotas:
      return texteIu("L'échantillon reproduit la répartition de la population sur quelques variables. Il n'y a pas "
                     "de marge d'erreur au sens strict.",
                     "The sample reproduces the population's distribution on a few variables. There is no margin "
                     "of error in the strict sense.");
    case Technique::bouleDeNeige:
      return texteIu("Chaque personne interrogée en indique d'autres. Aucune généralisation statistique n'est "
                     "possible.",
                     "Each person interviewed points to others. No statistical generalisation is possible.");
    case Technique::convenance:
    case Technique::volontaires:
      return texteIu("Les personnes interrogées sont celles que l'on atteint ou qui se présentent. Les résultats "
                     "décrivent ces personnes seulement.",
                     "The people interviewed are those reached or who come forward. Results describe these people "
                     "only.");
    case Technique::choixRaisonne:
      return texteIu("Les personnes sont choisies selon des critères. La technique convient à une étude "
                     "qualitative, pas à une inférence statistique.",
                     "People are chosen by criteria. The method suits a qualitative study, not statistical "
                     "inference.");
    case Technique::itineraires:
      return texteIu("Parcours fixé depuis un point de départ : proche d'un tirage au hasard si la règle est suivie.",
                     "Fixed route from a starting point: close to random if the rule is followed.");
  }
  return {};
}

// Writes a number for a text field, with a decimal comma. None, infinity and NaN give an empty
// text, so an unset value shows as an empty field.
QString ecrire(std::optional<double> valeur, int decimales) {
  if (!valeur || !std::isfinite(*valeur)) return {};
  QString t = QString::number(*valeur, 'f', decimales);
  // Rounding can leave a minus sign before zeros only: -0.04 with one decimal gives "-0.0". Once
  // the sign, the zeros and the point are taken away nothing is left, so the sign is dropped and
  // the result is "0,0". The test looks for the point, so it has to come before the comma is put
  // in.
  if (t.startsWith(QLatin1Char('-')) && t.mid(1).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty())
    t.remove(0, 1);  // never a signed zero
  if (decimales > 0) t.replace(QLatin1Char('.'), QLatin1Char(','));
  return t;
}

// Reads a percentage and returns it as a share. The bounds are inclusive and expressed in percent,
// since they are compared before the division: with 50 and 0.1 as bounds, 5 gives 0.05, while 60
// gives none.
std::optional<double> pourcent(const QString& texte, double maximum, double minimum) {
  const std::optional<double> x = indicateurs_page::lireNombre(texte);
  if (!x || *x < minimum || *x > maximum) return std::nullopt;
  return *x / 100;
}

ChampsTaille champsTaille(const PlanEchantillon& plan) {
  return {.marge = ecrire(plan.marge * 100, 1),
          .population = ecrire(plan.population),
          .proportion = ecrire(plan.proportion * 100),
          .nonReponse = ecrire(plan.nonReponse * 100),
          .tailleGrappe = ecrire(plan.tailleGrappe),
          .rho = ecrire(plan.rho, 2)};
}

// Collects the entries that pass their bounds into a change and applies it to a copy; the plan
// received is not modified. An unreadable or out-of-range entry leaves its member of the change
// empty instead of passing a doubtful number on.
PlanEchantillon lireChampsTaille(const PlanEchantillon& plan, const ChampsTaille& champs) {
  using indicateurs_page::lireNombre;
  ChangementPlan c;
  const std::optional<double> population = lireNombre(champs.population);
  // Zero is refused as well as negative numbers: a population of 0 is treated like an empty field.
  c.population = population && *population > 0 ? population : std::nullopt;
  const std::optional<double> grappe = lireNombre(champs.tailleGrappe);
  c.tailleGrappe = grappe && *grappe >= 1 ? grappe : std::nullopt;
  c.marge = pourcent(champs.marge, 50, 0.1);
  c.proportion = pourcent(champs.proportion, 99, 1);
  c.nonReponse = pourcent(champs.nonReponse, 90);
  const std::optional<double> rho = lireNombre(champs.rho);
  if (rho && *rho >= 0 && *rho <= 1) c.rho = rho;
  return plan.copier(c);
}

// Counts the rows that are neither drafts nor marked with a refused consent. Without a table the
// count is 0.
qint64 reponsesRecues(const Tableau* tableau) {
  if (!tableau) return 0;
  qint64 n = 0;
  for (const Ligne& l : tableau->lignes())
    if (!l.repondant().brouillon() && l.repondant().consentement != false) ++n;
  return n;
}

}  // namespace echantillon_page

// --- Opening -------------------------------------------------------------------------------------

EchantillonPage::EchantillonPage(Entrees entrees, QWidget* parent) : QWidget(parent), entrees_(std::move(entrees)) {
  setObjectName(QStringLiteral("echantillon"));
  // The controllers belong to the page, not to the fields showing them, so what was typed outlives
  // the widgets that reconstruire() throws away at each change of tab or width.
  const auto champ = [this] { return new TmControleurTexte({}, this); };
  population_ = champ();
  marge_ = champ();
  proportion_ = champ();
  nonReponse_ = champ();
  tailleGrappe_ = champ();
  rho_ = champ();
  justification_ = champ();
  source_ = champ();
  plafond_ = champ();
  nomStrate_ = champ();
  tailleStrate_ = champ();
  aTirer_ = champ();

  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);
  barre_ = new TmBarreHaute(texteIu("Échantillon", "Sample"));
  barre_->setObjectName(QStringLiteral("echantillon-barre"));
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("retour"));
  retour->setAction([this] { fermer(); });
  barre_->setDebut(retour);
  racine->addWidget(barre_);

  // The tab index is cast straight to OngletEchantillon further down, and back in reconstruire().
  // Labels and icons must therefore stay in the order of the enumerators' values.
  onglets_ = new TmOnglets({texteIu("Technique", "Method"), texteIu("Taille", "Size"),
                            texteIu("Strates et tirage", "Strata and draw"), QStringLiteral("Quotas"),
                            texteIu("Pondération", "Weighting")});
  onglets_->setObjectName(QStringLiteral("echantillon-onglets"));
  onglets_->setIcones({QStringLiteral("rule"), QStringLiteral("calculate"), QStringLiteral("casino"),
                       QStringLiteral("pie_chart"), QStringLiteral("balance")});
  onglets_->setSurChoix([this](int i) { choisirOnglet(OngletEchantillon(i)); });
  racine->addWidget(onglets_);

  auto* page = new QWidget;
  colonne_ = colonneDeLecture(page, QMargins(), TmEcart::normal, largeurContenu);
  QScrollArea* zone = disposition::defilementVertical(page);
  racine->addWidget(zone, 1);

  // The plan is read before the first build, because the header and the tabs are drawn from it.
  // The census is requested last: its arrival rebuilds the content, which needs the bar, the tabs
  // and the column to exist.
  _lire();
  reconstruire();
  if (entrees_.chargerRecensement) demanderRecensement(this);
}

EchantillonPage::~EchantillonPage() = default;

// Reads the plan, the table and the recruitment in a single opening of the project. A project or
// file system error is kept as a flag that alertes() turns into a message, so the page still
// opens. The reads are stored one by one: if the table fails, the plan already read stays.
void EchantillonPage::_lire() {
  try {
    FichierProjet::avec(entrees_.chemin, [this](FichierProjet& f) {
      plan_ = plan::lirePlan(f);
      tableau_ = std::make_unique<Tableau>(Tableau::lire(f));
      chaine_ = boule::lireRecrutement(f);
    });
  } catch (const ErreurProjet&) {
    erreur_ = true;
  } catch (const std::filesystem::filesystem_error&) {
    erreur_ = true;
  }
  // Done after a failure too, so that the fields match whatever plan_ holds.
  remplirChamps();
}

void EchantillonPage::remplirChamps() {
  // Stays raised while the texts are set from the plan, which marks these changes as coming from
  // the code and not from typing.
  remplissage_ = true;
  const echantillon_page::ChampsTaille c = echantillon_page::champsTaille(plan_);
  population_->setTexte(c.population);
  marge_->setTexte(c.marge);
  proportion_->setTexte(c.proportion);
  nonReponse_->setTexte(c.nonReponse);
  tailleGrappe_->setTexte(c.tailleGrappe);
  rho_->setTexte(c.rho);
  justification_->setTexte(plan_.justification);
  source_->setTexte(plan_.ponderation ? plan_.ponderation->source : QString());
  plafond_->setTexte(echantillon_page::ecrire(plan_.ponderation ? plan_.ponderation->plafond : std::nullopt, 1));
  QList<QPair<QString, QString>> cibles;
  if (plan_.quotas)
    for (const auto& [code, cible] : plan_.quotas->cibles) cibles.append({code, QString::number(cible)});
  _remplir(champsQuotas_, cibles);
  QList<QPair<QString, QString>> parts;
  // A whole part is written without decimals and another with one: 12 gives "12", 12.5 gives
  // "12,5".
  if (plan_.ponderation)
    for (const auto& [code, part] : plan_.ponderation->parts)
      parts.append({code, echantillon_page::ecrire(part, part == std::floor(part) ? 0 : 1)});
  _remplir(champsParts_, parts);
  remplissage_ = false;
}

void EchantillonPage::_remplir(QHash<QString, TmControleurTexte*>& champs,
                               const QList<QPair<QString, QString>>& textes) {
  // Deleted later, not at once: fields still on screen may be using these controllers until the
  // content is rebuilt.
  for (TmControleurTexte* c : std::as_const(champs)) c->deleteLater();
  champs.clear();
  for (const auto& [code, texte] : textes) champs.insert(code, new TmControleurTexte(texte, this));
}

// Finds the category's controller or creates an empty one, which then keeps its text from one
// build to the next. The pointer must not be kept across _remplir(), which replaces the whole set.
TmControleurTexte* EchantillonPage::champCategorie(QHash<QString, TmControleurTexte*>& champs, const QString& code) {
  auto i = champs.constFind(code);
  if (i != champs.cend()) return *i;
  return *champs.insert(code, new TmControleurTexte({}, this));
}

void EchantillonPage::setRecensement(std::shared_ptr<const Recensement> recensement) {
  recensement_ = std::move(recensement);
  reconstruire();
}

// --- Saving --------------------------------------------------------------------------------------

bool EchantillonPage::avecFichier(const std::function<void(FichierProjet&)>& operation) {
  // The two expected kinds of failure end in the flag and false; other exceptions go through to
  // the caller. The alert does not appear by itself: actualiserEntete() has to follow, as
  // _garder() does.
  try {
    FichierProjet::avec(entrees_.chemin, operation);
    return true;
  } catch (const ErreurProjet&) {
  } catch (const std::filesystem::filesystem_error&) {
  }
  erreur_ = true;
  return false;
}

// Writes first and adopts the plan only once the file has accepted it, so plan_ does not run ahead
// of what is saved. After a failure the former plan and message remain. Only the header and the
// alerts are refreshed, not the content, so a field being typed in is not rebuilt under the user.
bool EchantillonPage::_garder(const PlanEchantillon& plan, std::optional<QString> message) {
  const bool garde = avecFichier([&](FichierProjet& f) { plan::enregistrerPlan(f, plan); });
  if (garde) {
    plan_ = plan;
    message_ = std::move(message);
  }
  actualiserEntete();
  return garde;
}

const MoteurNatif* EchantillonPage::moteur() {
  // Chosen at the first request and kept: the engine supplied with the entries if there is one,
  // otherwise the native one.
  if (!moteur_) moteur_ = entrees_.moteur ? entrees_.moteur() : Moteur::natif();
  return *moteur_;
}

Json EchantillonPage::demander(const std::string& requete) {
  // Recorded before the call, so the list also holds a request whose analysis throws. contenu()
  // empties it at each build.
  requetes_.append(requete);
  return moteur()->analyser(requete);
}

// --- Actions -------------------------------------------------------------------------------------

void EchantillonPage::choisirOnglet(OngletEchantillon onglet) {
  onglet_ = onglet;
  // A message concerns the action just done in the former tab, so it is dropped before the
  // rebuild; the error flag is left alone.
  message_.reset();
  reconstruire();
}

// Only announces the closing; hiding or deleting the page is up to whoever listens.
void EchantillonPage::fermer() { emit fermee(); }

void EchantillonPage::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) {
    fermer();
    // Returning here leaves the event accepted, so the key does not also reach the parent widget.
    return;
  }
  QWidget::keyPressEvent(e);
}

// --- Building ------------------------------------------------------------------------------------

void EchantillonPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool large = width() >= TmGabarit::largeurCompacte;
  // Rebuilds only when the width crosses the compact limit. Without this test, dragging the
  // window's edge would recreate the whole tab at each step.
  if (large == large_) return;
  large_ = large;
  reconstruire();
}

void EchantillonPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

// Refreshes what depends on the saved plan and on the last outcome without touching the tab's
// blocks.
void EchantillonPage::actualiserEntete() {
  barre_->setSousTitre(plan_.technique ? echantillon_page::nomTechnique(*plan_.technique)
                                       : texteIu("Technique à choisir", "Method to choose"));
  remplirZone(zoneAlertes_, [this] { return alertes(); });
}

QList<QWidget*> EchantillonPage::alertes() {
  using echantillon_commun::alerte;
  QList<QWidget*> a;
  if (erreur_)
    a << alerte(texteIu("Le plan d'échantillonnage n'a pas pu être lu ou enregistré.",
                        "The sampling plan could not be read or saved."),
                TmGenreAlerte::erreur, QStringLiteral("echantillon-erreur"));
  if (message_) a << alerte(*message_, TmGenreAlerte::information, QStringLiteral("echantillon-message"));
  return a;
}

// Replaces the whole content for the current tab and width. The order counts: contenu() creates a
// new alert zone, so actualiserEntete() has to come after it to fill that one rather than the zone
// of the discarded content.
void EchantillonPage::reconstruire() {
  barre_->setCompact(!large_);
  onglets_->setIndex(int(onglet_));
  const int marge = large_ ? TmEcart::large : TmEcart::normal;
  colonne_->setContentsMargins(marge, marge, marge, marge);
  if (contenu_) disposition::retirer(contenu_);
  contenu_ = contenu();
  colonne_->addWidget(contenu_);
  actualiserEntete();
}

QWidget* EchantillonPage::contenu() {
  // Emptied before the tabs' builders run, since they may add their requests through demander().
  requetes_.clear();
  auto* w = disposition::colonne(TmEcart::normal);
  w->setObjectName(QStringLiteral("echantillon-contenu"));
  auto* v = disposition::couche(w);
  // Placed first so that alerts stand above the tab's blocks; it is left empty here.
  zoneAlertes_ = disposition::colonne(TmEcart::moyen);
  v->addWidget(zoneAlertes_);
  QList<QWidget*> blocs;
  switch (onglet_) {
    case OngletEchantillon::technique: blocs = _technique(); break;
    case OngletEchantillon::taille:
      blocs = _taille();
      blocs.append(_saturation(large_));
      break;
    case OngletEchantillon::tirage: blocs = _tirage(large_); break;
    case OngletEchantillon::quotas: blocs = _quotas(); break;
    case OngletEchantillon::ponderation: blocs = _ponderation(); break;
  }
  for (QWidget* b : blocs) v->addWidget(b);
  // Takes the height left over, which keeps the blocks at the top.
  v->addStretch(1);
  return w;
}

void EchantillonPage::remplirZone(QPointer<QWidget>& zone, const std::function<QList<QWidget*>()>& blocs) {
  // The zone is null before the first build or once its content has been destroyed; there is then
  // nothing to fill.
  if (!zone) return;
  auto* v = disposition::couche(zone);
  // takeAt() hands over the layout item but not its widget, so the two are disposed of separately.
  // Index 0 is always the right one, as the following items move up after each removal.
  while (QLayoutItem* item = v->takeAt(0)) {
    if (QWidget* w = item->widget()) disposition::retirer(w);
    delete item;
  }
  const QList<QWidget*> nouveaux = blocs();
  for (QWidget* b : nouveaux) v->addWidget(b);
  // An empty zone takes no gap in its column.
  zone->setVisible(!nouveaux.isEmpty());
}

}  // namespace tessamuro
