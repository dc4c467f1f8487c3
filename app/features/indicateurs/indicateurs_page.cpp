/*
 * Shows the indicators screen: a bar, a row of tabs and, under them, a column whose content is
 * rebuilt for the chosen tab. A choice in a selector, a new tab or a change of the analysis state
 * goes through reconstruire, which replaces the whole content. Typing in a number field goes
 * through remplirResultat, which replaces only the result area, so the field keeps its focus. The
 * choices are stored as ids and matched against the current table at each build. The flag
 * remplissage_ keeps a text set by the code from starting a second fill, and zoneResultat_ is null
 * whenever the tab has no result area.
 */
#include "features/indicateurs/indicateurs_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/disposition.h"
#include "design/champ.h"
#include "design/entete.h"
#include "design/flux.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/lecture_nombre.h"
#include "features/analyse/analyse_vue.h"
#include "features/indicateurs/indicateurs_commun.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "moteur/analyse_textes.h"
#include "projet/noms_variables.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

namespace tessamuro {

using namespace indicateurs_commun;

namespace {

constexpr int largeurContenu = 720;
constexpr int largeurChampSeuil = 240;

// What the indicator tab works on, resolved against the current table.
struct Choix {
  // Variables the tab's indicator can be computed on, in table order; they fill the first
  // selector.
  QList<Variable> convenables;
  QList<Variable> candidats;  // breakdown candidates
  // Empty when nothing has been chosen or when the chosen variable is no longer suitable.
  std::optional<Variable> etudiee;
  std::optional<Variable> detail;
  // Filled only on the prevalence tab once a variable is found; cas is then one of these codes or
  // empty.
  QList<Categorie> categories;
  std::optional<QString> cas;
};

// Turns stored ids into variables of the current table. An id that no longer matches gives an
// empty field instead of an error, so a choice made before the data changed does no harm. The
// stored choices are not modified, and the result holds its own copies.
Choix resoudre(const Atelier& atelier, OngletIndicateurs onglet, const std::optional<QString>& etudiee,
               const std::optional<QString>& detail, const std::optional<QString>& cas) {
  Choix c;
  const Tableau& t = atelier.tableau();
  const Indicateur indicateur = indicateurs_page::indicateurDe(onglet);
  for (const Variable& v : t.variables()) {
    if (atelier::convientIndicateur(t, v, indicateur)) c.convenables.append(v);
    if (atelier::_qualitative(t.mesure(v))) c.candidats.append(v);
  }
  for (const Variable& v : c.convenables)
    if (etudiee && v.id == *etudiee) c.etudiee = v;
  // A variable cannot be broken down by itself. If the user picks the breakdown variable as the
  // studied one, the breakdown drops out here, but its id stays stored and applies again when
  // another variable is studied.
  for (const Variable& v : c.candidats)
    if (detail && v.id == *detail && (!c.etudiee || c.etudiee->id != v.id)) {
      c.detail = v;
      break;
    }
  if (onglet == OngletIndicateurs::prevalence && c.etudiee) {
    c.categories = atelier.modalites(*c.etudiee);
    // The code must exist among the answers of the variable now studied, otherwise no case is
    // selected.
    for (const Categorie& k : c.categories)
      if (cas && k.code == *cas) c.cas = k.code;
  }
  return c;
}

}  // namespace

namespace indicateurs_page {

// Reads a number typed with a decimal comma or point, with ordinary spaces allowed between digits:
// "1 234,5" becomes "1234.5" and gives 1234.5. Text that is not a plain decimal gives no value,
// never a partial one.
std::optional<double> lireNombre(const QString& texte) {
  QString t = texte.trimmed();
  t.remove(QLatin1Char(' '));
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  std::string s;
  for (QChar c : t) {
    // The characters are narrowed to char on the next line, so anything outside ASCII is refused
    // first. This includes a no-break space between digits.
    if (c.unicode() > 0x7F) return std::nullopt;
    s.push_back(static_cast<char>(c.unicode()));
  }
  // The one grammar of a plain decimal: "inf", "nan" and "0x1p3" are no numbers.
  std::size_t exposant = 0;
  if (!importation::formeNombre(s, exposant)) return std::nullopt;
  double x = 0;
  // std::from_chars does not accept a leading plus sign, though a user may type one, so parsing
  // starts after it.
  const char* debut = s.data() + (s.front() == '+' ? 1 : 0);
  const auto r = std::from_chars(debut, s.data() + s.size(), x);
  // The end pointer must reach the end of the text, so digits followed by something else are
  // refused. A number too large for a double is refused through the error code.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(x)) return std::nullopt;
  return x;
}

// Adds the plus sign that a positive score needs. The test uses the rounded value to match what is
// displayed: 0.4 rounds to 0 and gets no sign, while 0.6 rounds to 1 and gets one.
QString ecrireScore(const AppLocalizations& m, double score) {
  const QString t = analyse_textes::nb(m, score, 0);
  return std::round(score) >= 1 ? QStringLiteral("+") + t : t;
}

// The constructor calls this for each value from 0 up to cadre, and a tab's position is its enum
// value. The values must therefore stay consecutive, with cadre last.
QString nomOnglet(OngletIndicateurs onglet) {
  switch (onglet) {
    case OngletIndicateurs::nps: return QStringLiteral("NPS");
    case OngletIndicateurs::satisfaction: return QStringLiteral("Satisfaction");
    case OngletIndicateurs::effort: return texteIu("Effort client", "Customer effort");
    case OngletIndicateurs::prevalence: return texteIu("Prévalence", "Prevalence");
    case OngletIndicateurs::matrice: return texteIu("Importance et satisfaction", "Importance and satisfaction");
    case OngletIndicateurs::cadre: return texteIu("Cadre logique", "Logical framework");
  }
  return {};
}

Indicateur indicateurDe(OngletIndicateurs onglet) {
  switch (onglet) {
    case OngletIndicateurs::satisfaction: return Indicateur::satisfaction;
    case OngletIndicateurs::effort: return Indicateur::effort;
    case OngletIndicateurs::prevalence: return Indicateur::prevalence;
    // Covers the NPS tab. The matrix and logical framework tabs would land here too, but they have
    // their own builders and do not go through resoudre.
    default: return Indicateur::nps;
  }
}

QString aide(OngletIndicateurs onglet) {
  switch (onglet) {
    case OngletIndicateurs::nps:
      return texteIu("Note de 0 à 10. NPS = % de promoteurs, notes 9-10, moins % de détracteurs, notes 0-6.",
                     "Score from 0 to 10. NPS = % promoters, scores 9-10, minus % detractors, scores 0-6.");
    case OngletIndicateurs::satisfaction:
      return texteIu("Part des personnes qui donnent une note haute (par défaut, les deux plus hautes).",
                     "Share of people giving a high score (by default, the two highest).");
    case OngletIndicateurs::effort:
      return texteIu("Effort demandé au client : la part des personnes qui donnent une note basse, c'est-à-dire peu "
                     "d'effort, et la note moyenne.",
                     "Effort asked of the customer: the share of people who give a low rating, meaning little effort, "
                     "and the mean rating.");
    case OngletIndicateurs::prevalence:
      return texteIu("Prévalence : le nombre de cas divisé par le nombre de personnes étudiées, avec son intervalle de "
                     "confiance.",
                     "Prevalence: the number of cases divided by the number of people studied, with its confidence "
                     "interval.");
    case OngletIndicateurs::matrice:
      return texteIu("Importants et peu satisfaisants : à améliorer en priorité.",
                     "Important and unsatisfying: improve first.");
    // With a baseline of 20, a target of 60 and 50 achieved, this gives (50 - 20) / (60 - 20), or
    // 75 %.
    case OngletIndicateurs::cadre:
      return texteIu("(Atteint moins référence) divisé par (cible moins référence).",
                     "(Achieved minus baseline) divided by (target minus baseline).");
  }
  return {};
}

}  // namespace indicateurs_page

// The order matters: controllers, bar, tabs and column must all exist before reconstruire, called
// last, uses them. The analysis state is kept by pointer and not owned.
IndicateursPage::IndicateursPage(AnalyseEtat& etat, std::function<void()> retour, QWidget* parent)
    : QWidget(parent), etat_(&etat), retour_(std::move(retour)) {
  setObjectName(QStringLiteral("indicateurs"));
  // Left empty on purpose: resultatSimple fills it from the highest rating of the chosen variable.
  // The effort threshold starts at a fixed 2 instead.
  seuilSatisfaction_ = new TmControleurTexte({}, this);
  seuilEffort_ = new TmControleurTexte(QStringLiteral("2"), this);
  reference_ = new TmControleurTexte({}, this);
  cible_ = new TmControleurTexte({}, this);
  atteinte_ = new TmControleurTexte({}, this);
  // Typing refreshes only the result. A full rebuild here would destroy the field under the user's
  // cursor.
  for (TmControleurTexte* c : {seuilSatisfaction_, seuilEffort_, reference_, cible_, atteinte_})
    connect(c, &TmControleurTexte::texteChange, this, &IndicateursPage::remplirResultat);

  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);
  barre_ = new TmBarreHaute(texteIu("Indicateurs", "Indicators"));
  auto* retourBouton = new TmBoutonIcone(QStringLiteral("arrow_back"), texteIu("Retour", "Back"));
  retourBouton->setObjectName(QStringLiteral("retour"));
  retourBouton->setAction([this] {
    if (retour_) retour_();
  });
  barre_->setDebut(retourBouton);
  racine->addWidget(barre_);

  QStringList noms;
  // Tab positions are cast straight to the enum, here and in the choice handler below, so the
  // names must be added in enum order.
  for (int i = 0; i <= static_cast<int>(OngletIndicateurs::cadre); ++i)
    noms << indicateurs_page::nomOnglet(OngletIndicateurs(i));
  onglets_ = new TmOnglets(noms);
  onglets_->setObjectName(QStringLiteral("onglets"));
  onglets_->setSurChoix([this](int i) { choisirOnglet(OngletIndicateurs(i)); });
  racine->addWidget(onglets_);

  auto* page = new QWidget;
  auto* h = new QHBoxLayout(page);
  h->setContentsMargins(0, 0, 0, 0);
  auto* colonne = new QWidget;
  colonne->setMaximumWidth(largeurContenu);
  colonne_ = new QVBoxLayout(colonne);
  // The column takes the width up to its maximum; the rest is shared on both sides.
  h->addStretch(1);
  h->addWidget(colonne, 1000);
  h->addStretch(1);
  QScrollArea* zone = disposition::defilement(page);
  zone->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  racine->addWidget(zone, 1);

  // The data can change while the screen is open, so the tab is rebuilt and its stored choices are
  // matched against the new table.
  connect(&etat, &AnalyseEtat::changed, this, &IndicateursPage::reconstruire);
  reconstruire();
}

IndicateursPage::~IndicateursPage() = default;

void IndicateursPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

void IndicateursPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The layout depends only on which side of the compact width the window is. Rebuilding on that
  // crossing alone avoids replacing all the controls at each step of a resize.
  const bool large = width() >= TmGabarit::largeurCompacte;
  if (large != large_) {
    large_ = large;
    reconstruire();
  }
}

void IndicateursPage::choisirOnglet(OngletIndicateurs onglet) {
  onglet_ = onglet;
  reconstruire();
}

void IndicateursPage::choisirEtudiee(const QString& id) {
  // Kept per tab, so going back to a tab finds its variable again. The breakdown, by contrast, is
  // shared by the tabs that offer one.
  etudiees_[onglet_] = id;
  // The code belonged to the previous variable; the same code in the new one could mean a
  // different answer.
  if (onglet_ == OngletIndicateurs::prevalence) cas_.reset();
  if (onglet_ == OngletIndicateurs::satisfaction) {
    // Emptied so that the build fills it for the new variable.
    remplissage_ = true;
    // Setting the text signals a change, which would call remplirResultat. The flag makes that
    // call return at once, and the rebuild below does the work a single time.
    seuilSatisfaction_->setTexte({});
    remplissage_ = false;
  }
  reconstruire();
}

void IndicateursPage::choisirDetail(const std::optional<QString>& id) {
  // The "no breakdown" option carries an empty id, which is stored as no choice.
  detail_ = id && !id->isEmpty() ? id : std::nullopt;
  reconstruire();
}

void IndicateursPage::choisirCas(const QString& code) {
  cas_ = code;
  reconstruire();
}

// Replaces the whole content and refreshes the count, tab and margins around it. Selections and
// typed texts live in the page, so they carry over to the new controls.
void IndicateursPage::reconstruire() {
  if (!etat_) return;
  const int n = static_cast<int>(etat_->lignes().size());
  barre_->setSousTitre(n == 0 ? texteIu("Aucune personne analysée", "No one analysed")
                              : texteCompteIu(n, "1 personne analysée", " personnes analysées", "1 person analysed",
                                              " people analysed"));
  onglets_->setIndex(static_cast<int>(onglet_));
  const int p = large_ ? 24 : 16;
  colonne_->setContentsMargins(p, p, p, p);
  // The old content is remembered because contenu_ is overwritten on the next line. It is hidden
  // right away so that both are not seen together before the deferred deletion.
  QWidget* ancien = contenu_;
  contenu_ = contenu();
  colonne_->addWidget(contenu_);
  if (ancien != nullptr) {
    // The control that asked for the rebuild may be in it.
    ancien->hide();
    ancien->deleteLater();
  }
}

QWidget* IndicateursPage::contenu() {
  auto* w = disposition::colonne(16);
  auto* v = static_cast<QVBoxLayout*>(w->layout());
  auto* aide = new TmTexte(indicateurs_page::aide(onglet_), TmTypo::corps, TmCouleur::onSurfaceVariant);
  aide->setObjectName(QStringLiteral("aide"));
  v->addWidget(aide);
  // The former area belongs to content about to be deleted. Tabs without a result area leave this
  // null, which makes remplirResultat do nothing there.
  zoneResultat_ = nullptr;
  // This copy lasts only for the build. Button and selector handlers must not keep a reference to
  // it; they capture the page and read the state again.
  const std::optional<Atelier> atelier = etat_->atelier();
  // Comes before the test on data because the logical framework works from typed values and is
  // usable in an empty project.
  if (onglet_ == OngletIndicateurs::cadre) {
    v->addWidget(_cadre());
  } else if (!atelier || atelier->tableau().lignes().empty()) {
    auto* vide = new TmEtatVide(QStringLiteral("query_stats"),
                                texteIu("Pas encore de données à analyser", "No data to analyse yet"));
    vide->setTexte(texteIu("Les analyses s'ouvrent dès que le projet contient des réponses.",
                           "Analyses open as soon as the project holds responses."));
    vide->setObjectName(QStringLiteral("etatVide"));
    v->addWidget(vide);
  } else if (onglet_ == OngletIndicateurs::matrice) {
    v->addWidget(_matrice(*atelier));
  } else {
    v->addWidget(_simple(*atelier));
  }
  v->addStretch(1);
  return w;
}

// Recomputes the result area in place. It runs during the build, through zoneResultat, and again
// at each change of a number field.
void IndicateursPage::remplirResultat() {
  if (remplissage_ || !zoneResultat_ || !etat_) return;
  // resultatSimple may write the default threshold into its controller, which signals a change and
  // calls this method again. The flag stops that inner call, and must be lowered at the end or
  // later typing would have no effect.
  remplissage_ = true;
  QList<QWidget*> blocs;
  if (onglet_ == OngletIndicateurs::cadre) {
    blocs = resultatCadre();
  } else if (const std::optional<Atelier> atelier = etat_->atelier()) {
    blocs = resultatSimple(*atelier);
  }
  auto* v = static_cast<QVBoxLayout*>(zoneResultat_->layout());
  // takeAt hands the layout item over, so it is deleted here. Its widget is a separate object,
  // hidden now and deleted once control is back in the event loop.
  while (QLayoutItem* item = v->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  for (QWidget* b : blocs) v->addWidget(b);
  remplissage_ = false;
}

// Builds the controls for NPS, satisfaction, effort and prevalence, then the result area. The tabs
// differ in their labels and in one extra control: the case for prevalence, the threshold for
// satisfaction and effort.
QWidget* IndicateursPage::_simple(const Atelier& atelier) {
  const Choix c = resoudre(atelier, onglet_, etudiees_.value(onglet_), detail_, cas_);
  const bool prevalence = onglet_ == OngletIndicateurs::prevalence;
  if (c.convenables.isEmpty()) {
    auto* a = new TmAlerte(prevalence ? texteIu("Ce projet n'a pas de question à choix.",
                                                "This project has no choice question.")
                                      : texteIu("Ce projet n'a pas de question notée (nombre ou échelle).",
                                                "This project has no rated question (number or scale)."),
                           TmGenreAlerte::information);
    a->setObjectName(QStringLiteral("sansVariable"));
    // Returns before any result area is made, so later changes of text have nothing to fill.
    return a;
  }
  auto* tab = disposition::colonne(16);
  auto* v = static_cast<QVBoxLayout*>(tab->layout());

  // The card of controls.
  auto* controles = disposition::colonne(12);
  auto* cv = static_cast<QVBoxLayout*>(controles->layout());
  QList<TmOption> options;
  const NomsDeVariables nomsEtudiees(c.convenables);
  for (const Variable& x : c.convenables) options << TmOption::de(x.id, nomsEtudiees.de(x));
  auto* etudiee = selecteur(prevalence ? texteIu("Variable étudiée", "Variable studied")
                                       : texteIu("Question notée", "Rated question"),
                            options, c.etudiee ? QVariant(c.etudiee->id) : QVariant(), QStringLiteral("etudiee"),
                            [this](const QVariant& x) { choisirEtudiee(x.toString()); });
  QList<TmOption> details{TmOption::de(QString(), texteIu("Aucun détail", "No breakdown"))};
  // Holds pointers into the candidates of c, which stays unchanged until the method ends. The
  // studied variable is left out, in line with resoudre, which would not accept it as a breakdown.
  QList<const Variable*> parDetail;
  for (const Variable& x : c.candidats)
    if (!c.etudiee || x.id != c.etudiee->id) parDetail << &x;
  const NomsDeVariables nomsDetails(parDetail);
  for (const Variable* x : parDetail) details << TmOption::de(x->id, nomsDetails.de(*x));
  auto* detail = selecteur(texteIu("Détailler par", "Break down by"), details,
                           QVariant(c.detail ? c.detail->id : QString()), QStringLiteral("detail"),
                           [this](const QVariant& x) { choisirDetail(x.toString()); });
  // This selector has an option for "no breakdown" and so is never without a choice; the hint
  // inviting one is removed.
  detail->setAide({});
  cv->addWidget(cote(etudiee, detail, large_));
  // The answers depend on the variable, so this selector appears only once one has been chosen.
  if (prevalence && c.etudiee) {
    QList<TmOption> cats;
    for (const Categorie& k : c.categories) cats << TmOption::de(k.code, k.libelle);
    cv->addWidget(selecteur(texteIu("Réponse comptée comme un cas", "Answer counted as a case"), cats,
                            c.cas ? QVariant(*c.cas) : QVariant(), QStringLiteral("cas"),
                            [this](const QVariant& x) { choisirCas(x.toString()); }));
  }
  if (onglet_ == OngletIndicateurs::satisfaction || onglet_ == OngletIndicateurs::effort) {
    const bool satisfaction = onglet_ == OngletIndicateurs::satisfaction;
    // Satisfaction counts ratings from the threshold upwards, effort from the threshold downwards.
    // Each has its own controller, so changing tab does not mix up the two values.
    auto* champ = new TmChamp(satisfaction ? texteIu("Favorable à partir de la note", "Favourable from rating")
                                           : texteIu("Favorable jusqu'à la note", "Favourable up to rating"),
                              satisfaction ? seuilSatisfaction_ : seuilEffort_);
    champ->setObjectName(QStringLiteral("seuil"));
    champ->setNombre(true);
    champ->setLibelleAuDessus(true);
    champ->setMaximumWidth(largeurChampSeuil);
    cv->addWidget(champ);
  }
  auto* carte = new TmCarte(controles);
  carte->setObjectName(QStringLiteral("controles"));
  v->addWidget(carte);

  v->addWidget(zoneResultat());
  return tab;
}

QWidget* IndicateursPage::zoneResultat() {
  auto* zone = disposition::colonne(16);
  // Must be set before remplirResultat, which writes into this area and returns without doing
  // anything when it is null.
  zoneResultat_ = zone;
  remplirResultat();
  return zone;
}

// Computes the result for the current choices and gives it as widgets: a card, an alert when the
// engine fails, or nothing while a choice is missing.
QList<QWidget*> IndicateursPage::resultatSimple(const Atelier& atelier) {
  // Resolved again instead of reusing the build's result, because typing a threshold leads here
  // without a rebuild.
  const Choix c = resoudre(atelier, onglet_, etudiees_.value(onglet_), detail_, cas_);
  if (!c.etudiee) return {};
  const bool satisfaction = onglet_ == OngletIndicateurs::satisfaction;
  if (satisfaction && seuilSatisfaction_->texte().isEmpty()) {
    // By default the two highest ratings are favourable.
    if (const std::optional<double> haut = atelier.noteMaximale(*c.etudiee))
      seuilSatisfaction_->setTexte(analyse_textes::nb(m(), *haut - 1, 0));
  }
  std::optional<double> seuil;
  // Read back from the text even when the default has just been written, so the computation uses
  // the very value on screen. For a highest rating of 5 the default is 4, and ratings 4 and 5
  // count as favourable.
  if (satisfaction) seuil = indicateurs_page::lireNombre(seuilSatisfaction_->texte());
  if (onglet_ == OngletIndicateurs::effort) seuil = indicateurs_page::lireNombre(seuilEffort_->texte());
  // What each tab needs besides its variable: nothing for NPS, a case for prevalence, a readable
  // threshold for satisfaction and effort. A half-typed threshold therefore clears the result
  // without an error.
  const bool demande = onglet_ == OngletIndicateurs::nps || (onglet_ == OngletIndicateurs::prevalence && c.cas) ||
                       ((satisfaction || onglet_ == OngletIndicateurs::effort) && seuil);
  if (!demande) return {};
  const Indicateur indicateur = indicateurs_page::indicateurDe(onglet_);
  try {
    // The breakdown is passed as a pointer into c, valid for the length of this call, and null
    // means none. The threshold stays empty for NPS and prevalence.
    const ResultatIndicateur r = atelier.indicateur(indicateur, *c.etudiee, c.cas, c.detail ? &*c.detail : nullptr, seuil);
    return {carteResultat(r, indicateur, seuil, c.detail ? atelier::nomVariable(*c.detail) : QString(), large_)};
  } catch (const ErreurMoteur& e) {
    // For NPS this code is explained by ratings outside the whole numbers 0 to 10, which tells the
    // user more than the general message. The other indicators keep the general message for the
    // same code.
    const QString texte =
        indicateur == Indicateur::nps && e.code() == QLatin1String("calcul_impossible")
            ? texteIu("Le NPS demande des notes entières de 0 à 10. Cette variable contient d'autres valeurs.",
                      "The NPS needs whole ratings from 0 to 10. This variable holds other values.")
            : analyse_textes::messageMoteur(m(), e.code());
    auto* a = new TmAlerte(texte, TmGenreAlerte::erreur);
    a->setObjectName(QStringLiteral("erreur"));
    return {a};
  }
}

}  // namespace tessamuro
