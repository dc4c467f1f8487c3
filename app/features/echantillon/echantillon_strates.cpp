// The strata and draw tab: the plan's strata, typed or taken from the census,
// the engine's allocation of the target between them, and a logged draw of
// numbers from 1 to the population size.
#include "features/echantillon/echantillon_page.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_donnees.h"
#include "design/disposition.h"
#include "design/texte_lecture.h"
#include "design/texte.h"
#include "echantillon/recensement.h"
#include "features/echantillon/echantillon_commun.h"
#include "features/indicateurs/indicateurs_page.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "moteur/analyse_textes.h"
#include "moteur/moteur_natif.h"
#include "moteur/requete.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessamuro {

using namespace echantillon_commun;

namespace {

const AppLocalizations& m() { return AppLocalizations::of(); }

}  // namespace

namespace echantillon_page {

// Only the sizes are sent, in plan order and without the names, so a reply can be matched to its
// strata by position alone. The 0 that stands for a missing target is not reached from
// repartition(), which returns before building the request when no target is kept.
std::string requeteRepartition(const PlanEchantillon& plan) {
  std::vector<double> tailles;
  for (const Strate& s : plan.strates) tailles.push_back(s.taille);
  Requete r("repartition");
  r.reels("tailles", tailles).entier("echantillon", plan.taille.value_or(0));
  return r.finir();
}

// A whole size is written without decimals and any other with one: 1200 gets 0 decimals, while
// 1200.5 gets 1. A size typed with a fraction therefore stays visible as such in the list.
QString tailleStrate(double taille) { return analyse_textes::nb(m(), taille, taille == std::floor(taille) ? 0 : 1); }

}  // namespace echantillon_page

// Builds the tab afresh from the page's members, so what must survive a rebuild is held there: the
// texts being typed, the numbers drawn and the draw's error. The actions set here change those
// members, then call reconstruire() to show the result. The tab reads two values kept in the Size
// tab: the target for the allocation and the population for the draw. Each has its own notice when
// it is missing.
QList<QWidget*> EchantillonPage::_tirage(bool large) {
  QList<QWidget*> blocs;
  blocs << _aide(texteIu("Répartir l'échantillon entre des strates, et tirer au hasard les unités à interroger dans "
                         "une liste numérotée.",
                         "Split the sample between strata, and draw at random the units to interview from a numbered "
                         "list."),
                 QStringLiteral("tirage-aide"));

  // The strata card.
  QList<QWidget*> strates{_titre(texteIu("Strates", "Strata")),
                          _aide(texteIu("Une strate : une zone, un type d'établissement. Répartition selon leur taille.",
                                        "A stratum: an area, a type of facility. Allocation by size."))};
  if (recensement_) {
    // The genre serves twice: it ends the button's object name, and it is the key that strates()
    // compares with its own literals. The two sets of strings must stay the same, since strates()
    // does nothing for a key it does not know.
    const auto bouton = [this](const char* fr, const char* en, const QString& genre) {
      auto* b = new TmBouton(texteIu(fr, en), TmGenreBouton::secondaire);
      b->setIcone(QStringLiteral("public"));
      b->setObjectName(QStringLiteral("strates-") + genre);
      // The explicit this-> is needed: in this method the plain name strates is the local list of
      // widgets, which hides the member function.
      b->setAction([this, genre] { this->strates(genre); });
      return b;
    };
    strates << rangee({bouton("Par région (recensement)", "By region (census)", QStringLiteral("regions")),
                       bouton("Par sexe (recensement)", "By sex (census)", QStringLiteral("sexe")),
                       bouton("Urbain ou rural (recensement)", "Urban or rural (census)", QStringLiteral("milieu"))},
                      QStringLiteral("strates-recensement"))
            << _aide(texteIu("Source : ", "Source: ") + recensement_->source + QStringLiteral(" (") +
                         QString::number(recensement_->annee) +
                         texteIu("). Côte d'Ivoire entière.", "). Whole of Côte d'Ivoire."),
                     QStringLiteral("strates-source"));
  }
  // Rows are named and removed by position, not by name, so two strata with the same name remain
  // distinct. A position holds only until the list changes, which is why the methods that change
  // the strata end with a rebuild that numbers the rows again.
  for (qsizetype i = 0; i < plan_.strates.size(); ++i) {
    const Strate& s = plan_.strates[i];
    auto* ligne = new QWidget;
    ligne->setObjectName(QStringLiteral("strate-%1").arg(i));
    auto* h = new QHBoxLayout(ligne);
    h->setContentsMargins(0, 0, 0, 0);
    auto* texte = new TmTexte(s.nom + texteIu(" : ", ": ") + echantillon_page::tailleStrate(s.taille), TmTypo::corps,
                              TmCouleur::onSurface);
    texte->setObjectName(QStringLiteral("strate-texte"));
    h->addWidget(texte, 1, Qt::AlignVCenter);
    auto* retirer = new TmBoutonIcone(QStringLiteral("close"), texteIu("Retirer la strate ", "Remove stratum ") + s.nom);
    retirer->setObjectName(QStringLiteral("strate-retirer-%1").arg(i));
    retirer->setAction([this, i] { retirerStrate(i); });
    h->addWidget(retirer, 0, Qt::AlignVCenter);
    strates << ligne;
  }
  auto* nom = new TmChamp(texteIu("Nom de la strate", "Stratum name"), nomStrate_);
  nom->setObjectName(QStringLiteral("strate-nom"));
  nom->setLibelleAuDessus(true);
  nom->setFixedWidth(largeurChamp);
  auto* taille = _champ(texteIu("Taille dans la population", "Size in the population"), tailleStrate_,
                        QStringLiteral("strate-taille"));
  auto* ajouter = new TmBouton(texteIu("Ajouter la strate", "Add the stratum"), TmGenreBouton::secondaire);
  ajouter->setIcone(QStringLiteral("add"));
  ajouter->setObjectName(QStringLiteral("strate-ajouter"));
  ajouter->setAction([this] { ajouterStrate(); });
  strates << rangee({nom, taille, ajouter}, QStringLiteral("strate-saisie"));
  // The notice waits for a first stratum: with an empty list there is nothing to split, whether or
  // not a target is kept.
  if (!plan_.strates.isEmpty() && !plan_.taille)
    strates << alerte(texteIu("Retenez d'abord un objectif dans l'onglet Taille : il sera réparti entre les strates.",
                              "First keep a target in the Size tab: it will be split between the strata."),
                      TmGenreAlerte::information, QStringLiteral("strates-sans-objectif"));
  // An empty list comes back when the allocation cannot be made, and appending it adds nothing:
  // the card then ends with the entry row or the notice above.
  strates << repartition(large);
  blocs << carte(strates, QStringLiteral("strates"));

  // The draw card.
  QList<QWidget*> tirage{_titre(texteIu("Tirer au hasard", "Draw at random"))};
  if (!plan_.population) {
    tirage << alerte(texteIu("Indiquez la taille de la population dans l'onglet Taille : le tirage se fait parmi ses "
                             "numéros.",
                             "Give the population size in the Size tab: the draw is made among its numbers."),
                     TmGenreAlerte::information, QStringLiteral("tirage-sans-population"));
  } else {
    // The population is held as a real but the draw needs a whole last number: 1200.4 gives 1200.
    // The same rounded value goes into the instruction and into the draw, so the list the user
    // numbers and the range drawn from end at the same number.
    const auto grandN = qint64(std::round(*plan_.population));
    const QString n = QString::number(grandN);
    tirage << _aide(plan_.technique == Technique::systematique
                        ? texteIu("Numérotez votre liste de 1 à ", "Number your list from 1 to ") + n +
                              texteIu(". Le logiciel tire un départ au hasard, puis prend un numéro à intervalle "
                                      "régulier.",
                                      ". The software draws a random start, then takes a number at a regular "
                                      "interval.")
                        : texteIu("Numérotez votre liste de 1 à ", "Number your list from 1 to ") + n +
                              texteIu(". Le logiciel tire les numéros à interroger, sans remise.",
                                      ". The software draws the numbers to interview, without replacement."),
                    QStringLiteral("tirage-consigne"));
    // The error left by the last call to tirer() is shown on the field itself; an empty text
    // stands for no error.
    auto* nombre = _champ(texteIu("Nombre à tirer", "Number to draw"), aTirer_, QStringLiteral("tirage-nombre"), {},
                          erreurTirage_.value_or(QString()));
    auto* tirer = new TmBouton(texteIu("Tirer au hasard", "Draw at random"), TmGenreBouton::principal);
    tirer->setIcone(QStringLiteral("casino"));
    tirer->setObjectName(QStringLiteral("tirage-tirer"));
    // As with strates above, this-> is required because the local button is also called tirer. The
    // population is captured by value, as the action runs long after this method has returned.
    tirer->setAction([this, grandN] { this->tirer(grandN); });
    tirage << rangee({nombre, tirer}, QStringLiteral("tirage-saisie"));
    // The numbers come from the last successful draw. tirer() empties the list before each
    // attempt, so a refused number never leaves an earlier draw on screen under the new error.
    if (!tires_.isEmpty()) {
      tirage << new TmTexte(texteCompteIu(tires_.size(), "1 numéro tiré", " numéros tirés", "1 number drawn",
                                          " numbers drawn") +
                                texteIu(" :", ":"),
                            TmTypo::corpsFort, TmCouleur::onSurface);
      QStringList numeros;
      for (qint64 x : tires_) numeros << QString::number(x);
      auto* liste = new TmTexteLecture;
      liste->setObjectName(QStringLiteral("tirage-numeros"));
      liste->setFont(TmTypo::corps.police());
      liste->setPlainText(numeros.join(QStringLiteral(", ")));
      tirage << liste
             << _aide(texteIu("Ce tirage est inscrit au journal de méthode avec sa graine : il peut être refait à "
                              "l'identique.",
                              "This draw is written to the method log with its seed: it can be redone exactly."));
    }
  }
  blocs << carte(tirage, QStringLiteral("tirage"));
  return blocs;
}

// Needs at least one stratum, a kept target and a loaded engine. If one is missing, or if the
// engine reports an error, the result is an empty list and the rest of the card is shown without
// the table.
QList<QWidget*> EchantillonPage::repartition(bool large) {
  if (plan_.strates.isEmpty() || !plan_.taille || !moteur()) return {};
  Json reponse;
  try {
    reponse = demander(echantillon_page::requeteRepartition(plan_));
  } catch (const ErreurMoteur&) {
    return {};
  }
  TmParametresTableau p;
  // Fitted to the card's width, its rows as tall as their wrapped texts.
  p.integre = true;
  // Narrow, the numbers keep their width and the names wrap.
  p.colonnes = {{texteIu("Strate", "Stratum"), false, large ? 200.0 : 110.0},
                {QStringLiteral("Population"), true, 140},
                {texteIu("À interroger", "To interview"), true, large ? 140.0 : 120.0}};
  // This condition and the one in the cell function must stay the same: a narrow table has three
  // columns and three cells per row, a wide one has four of each.
  if (large) p.colonnes.push_back({texteIu("Poids", "Weight"), true, 120});
  p.nombreLignes = int(plan_.strates.size());
  // The table asks for its rows through this function, which may be called after this method has
  // returned, so the strata and the reply are captured as copies. Row i pairs stratum i with entry
  // i of the reply's arrays, which relies on the order of the sizes in requeteRepartition().
  p.cellules = [strates = plan_.strates, reponse, large](int i) {
    std::vector<TmCase> cases{{.texte = strates[i].nom},
                              {.texte = analyse_textes::entier(m(), strates[i].taille)},
                              {.texte = analyse_textes::entier(m(), nombreA(reponse, "strates", std::size_t(i))),
                               .gras = true}};
    // The weight is read from the reply, not worked out here. By the definition given under the
    // table, a stratum of 12000 people with 40 to interview weighs 300.
    if (large)
      cases.push_back({.texte = analyse_textes::nb(m(), nombreA(reponse, "poids", std::size_t(i)), 1), .discret = true});
    return cases;
  };
  auto* tableau = new TmTableau(std::move(p));
  tableau->setObjectName(QStringLiteral("repartition"));
  return {tableau, _aide(texteIu("Le poids d'une strate est sa population divisée par le nombre de personnes à y "
                                 "interroger.",
                                 "A stratum's weight is its population divided by the number of people to interview "
                                 "in it."))};
}

// Adds one stratum at the end of the list. Incomplete input is ignored without a message, and the
// fields keep their text so that it can be corrected.
void EchantillonPage::ajouterStrate() {
  const QString nom = nomStrate_->texte().trimmed();
  const std::optional<double> taille = indicateurs_page::lireNombre(tailleStrate_->texte());
  // Written as a negated comparison so that a value that is not a number is refused along with
  // zero and negative sizes.
  if (nom.isEmpty() || !taille || !(*taille > 0)) return;
  // Emptied only once both texts have been read and accepted, ready for the next stratum.
  nomStrate_->setTexte({});
  tailleStrate_->setTexte({});
  // The current plan is not edited in place: the new list is made on a copy, put in a change that
  // sets nothing else, and the resulting plan is handed to _garder().
  QList<Strate> strates = plan_.strates;
  strates.append({nom, *taille});
  ChangementPlan c;
  c.strates = strates;
  _garder(plan_.copier(c));
  reconstruire();
}

void EchantillonPage::retirerStrate(qsizetype index) {
  // Guards against an index that no longer matches the list, since the caller's number was fixed
  // when its row was built.
  if (index < 0 || index >= plan_.strates.size()) return;
  QList<Strate> strates = plan_.strates;
  strates.removeAt(index);
  ChangementPlan c;
  c.strates = strates;
  _garder(plan_.copier(c));
  reconstruire();
}

// Replaces the whole list with census strata, so strata typed earlier are dropped rather than
// completed. An unknown genre, or no census, leaves the plan as it was.
void EchantillonPage::strates(const QString& genre) {
  if (!recensement_) return;
  const Recensement& r = *recensement_;
  QList<Strate> strates;
  if (genre == QLatin1String("regions")) {
    for (const RegionRecensement& region : r.regions) strates.append({region.nom, double(region.population)});
  } else if (genre == QLatin1String("sexe")) {
    // These names are stored in the plan as plain text, in the interface language at the time of
    // the click. They are not translated again later.
    strates = {{texteIu("Femmes", "Women"), double(r.femmes)}, {texteIu("Hommes", "Men"), double(r.hommes)}};
  } else if (genre == QLatin1String("milieu")) {
    const auto [urbain, rural] = r.milieux();
    strates = {{texteIu("Milieu urbain", "Urban"), double(urbain)}, {texteIu("Milieu rural", "Rural"), double(rural)}};
  } else {
    return;
  }
  ChangementPlan c;
  c.strates = strates;
  _garder(plan_.copier(c), texteIu("Strates reprises du recensement de ", "Strata taken from the ") +
                               QString::number(r.annee) +
                               texteIu(". Retirez celles qui ne font pas partie de l'étude.",
                                       " census. Remove those that are not part of the study."));
  reconstruire();
}

// Draws as many numbers as typed, from 1 to the population. The typed value is rounded first, so
// 49.6 asks for 50 and 0.4 becomes 0, which is refused. Whatever the outcome, it is left in tires_
// or erreurTirage_ for _tirage() to show.
void EchantillonPage::tirer(qint64 population) {
  const std::optional<double> x = indicateurs_page::lireNombre(aTirer_->texte());
  // Compared as reals first: a huge typed number must not overflow the count.
  const std::optional<double> n = x ? std::optional<double>(std::round(*x)) : std::nullopt;
  // More numbers than a person can use would hold the screen (and memory)
  // for nothing: the draw stops at a list that can still be read.
  const qint64 maximum = std::min(population, echantillon_page::tirageMax);
  // Both are cleared before any test, so after the call at most one of them is filled: the numbers
  // or the reason there are none.
  tires_.clear();
  erreurTirage_.reset();
  // Converting to a whole number below is only defined because this test has already bounded the
  // value. Text that cannot be read as a number takes the same path as one out of range.
  if (n && *n >= 1 && *n <= double(maximum)) {
    try {
      tires_ = plan::lancerTirage(entrees_.chemin, plan_.technique, population, qint64(*n)).numeros;
    } catch (const ErreurTirage& e) {
      erreurTirage_ = e.message();
    }
  } else {
    // The upper bound quoted is the one tested, so it is the population for a small list and
    // tirageMax for a larger one.
    erreurTirage_ = texteIu("Saisissez un nombre entre 1 et ", "Enter a number between 1 and ") +
                    QString::number(maximum) + QStringLiteral(".");
  }
  reconstruire();
}

}  // namespace tessamuro
