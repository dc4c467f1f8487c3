// Renders the collection, compact-layout and survey summary components in the
// five themes (and the compact layout) to PNG files under the build folder.
#include "design/composants.h"
#include "design/composants_collecte.h"
#include "design/composants_mobile.h"
#include "design/composants_projet.h"
#include "design/composants_simples.h"
#include "design/flux.h"
#include "qt/variantes_rendu.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

namespace tessamuro {
namespace {

// One shared callback that does nothing, passed where a component takes an action. Some components
// below are left without it on purpose, such as the inert answer and the "Indisponible" button, so
// the pictures hold both kinds.
const auto rien = [] {};

// The children keep the order of the list, and the one gap value serves both directions of the
// flow layout. The row has no parent until the caller adds it to a page.
QWidget* rangee(std::initializer_list<QWidget*> enfants, int ecart = 12) {
  auto* w = new QWidget;
  auto* l = new TmFlux(w, ecart, ecart);
  for (QWidget* e : enfants) l->addWidget(e);
  return w;
}

// Fills row by row: with two columns, item 5 goes to row 2, column 1, and a seventh item sits
// alone in row 3. The column count has to be at least 1, since it is used as a divisor.
QWidget* grille(const QList<QWidget*>& enfants, int colonnes, int ecart = 12) {
  auto* w = new QWidget;
  auto* l = new QGridLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(ecart);
  for (int i = 0; i < enfants.size(); ++i) l->addWidget(enfants[i], i / colonnes, i % colonnes);
  // Equal stretch factors share the width evenly between columns, so a long text doesn't widen its
  // own column at the expense of the others, as far as minimum widths allow.
  for (int c = 0; c < colonnes; ++c) l->setColumnStretch(c, 1);
  return w;
}

// A short-lived builder for one page. It has no destructor and doesn't own the widget: each page
// function returns the pointer, and the caller has to delete it or give it a parent. Added widgets
// belong to the page through its layout.
struct Page {
  QWidget* page;
  QVBoxLayout* colonne;

  // Members are initialised in the order of their declaration, so the page has to stay declared
  // before the column that is installed on it.
  explicit Page(const QString& titre) : page(new QWidget), colonne(new QVBoxLayout(page)) {
    colonne->setContentsMargins(32, 28, 32, 32);
    colonne->setSpacing(16);
    colonne->addWidget(new TmTexte(titre, TmTypo{28, 700}, TmCouleur::onSurface));
  }
  // The extra 4 pixels above the label set it off from the previous block, so that it reads as the
  // heading of what follows.
  void section(const QString& t) {
    colonne->addSpacing(4);
    colonne->addWidget(new TmTexte(t, TmTypo{12, 600}, TmCouleur::onSurfaceVariant));
  }
  void ajouter(QWidget* w) { colonne->addWidget(w); }
};

// Draws a signature into the pad as a finger would.
void signer(TmSignature* s) {
  // The points are in the coordinates of this inner widget, which receives the mouse events. It
  // should be laid out before anyone signs, so that it has its real size.
  QWidget* pad = s->pad();
  // Plays one stroke as press, moves and release. The list can't be empty because first() and
  // last() are read. A single point skips the loop and leaves a press and a release on the same
  // spot, which is how the dot is made.
  const auto trait = [pad](const QList<QPointF>& points) {
    QTest::mousePress(pad, Qt::LeftButton, {}, points.first().toPoint());
    for (qsizetype i = 1; i < points.size(); ++i) {
      // The move is built by hand to say that no button changed while the left one is held, as in
      // a real drag. It also keeps the fractional coordinates, whereas the press and the release
      // are rounded to whole pixels. sendEvent delivers at once, so an event on the stack is
      // enough.
      QMouseEvent mouvement(QEvent::MouseMove, points[i], pad->mapToGlobal(points[i]), Qt::NoButton, Qt::LeftButton,
                            {});
      QApplication::sendEvent(pad, &mouvement);
    }
    QTest::mouseRelease(pad, Qt::LeftButton, {}, points.last().toPoint());
  };
  QList<QPointF> boucle;
  // The inclusive bound gives 61 points with t from 0 to 1. x runs from 40 to 260, and y swings
  // around 110 with an amplitude that shrinks from 50 to 20, like a hand tiring at the end of a
  // name. Dividing by 60.0 avoids integer division, which would keep t at 0 until the last point.
  for (int i = 0; i <= 60; ++i) {
    const double t = i / 60.0;
    boucle.append(QPointF(40 + 220 * t, 110 - 50 * std::sin(t * 9) * (1 - t * 0.6)));
  }
  trait(boucle);
  // With the wave before them, this angular stroke and the dot below make three strokes, the
  // number that CollecteEnPng expects.
  trait({QPointF(250, 120), QPointF(300, 60), QPointF(330, 125)});
  trait({QPointF(350, 100)});
}

// Besides the page, hands back through the vector the pads that are to be signed. These pointers
// own nothing and are valid only while the page lives. The caller signs after layout, not here,
// where the pads have no final size yet.
QWidget* pageCollecte(bool compact, std::vector<TmSignature*>& signatures) {
  Page p(QStringLiteral("Collecte"));
  // Designated initialisers have to follow the order in which the fields are declared, and a field
  // left out takes its default. The second notice uses this to leave out the place and set the
  // attention flag.
  p.ajouter(new TmBandeau({.icone = "computer_rounded",
                           .texte = "Enregistré sur cet appareil",
                           .iconeLieu = "my_location_rounded",
                           .lieu = QStringLiteral("Lyon 3e")}));
  p.ajouter(new TmBandeau({.icone = "computer_rounded",
                           .texte = "Enregistré sur cet appareil · position GPS indisponible",
                           .attention = true}));

  p.section("RÉPONSES PROPOSÉES");
  // Covers chosen and unchosen answers, single and multiple, with and without a rank, plus a text
  // long enough to test wrapping. The last answer has no action and stays compact in both layouts.
  // Seven items leave the final row of the wide grid half empty.
  QList<QWidget*> choix{
      new TmChoix({.texte = "Tout à fait d'accord", .choisi = true, .action = rien, .compact = compact}),
      new TmChoix({.texte = "Plutôt d'accord", .action = rien, .compact = compact}),
      new TmChoix({.texte = "Le vélo", .choisi = true, .action = rien, .multiple = true, .compact = compact}),
      new TmChoix({.texte = "Les transports en commun, quand ils passent à l'heure et qu'il reste de la place",
                   .action = rien,
                   .multiple = true,
                   .compact = compact}),
      new TmChoix({.texte = "Le prix", .choisi = true, .action = rien, .rang = 2, .compact = compact}),
      new TmChoix({.texte = "La qualité", .action = rien, .rang = 0, .compact = compact}),
      new TmChoix({.texte = "Réponse inerte (sans action)", .compact = true}),
  };
  p.ajouter(grille(choix, compact ? 1 : 2));

  p.section("ÉCHELLE");
  // The bounds are inclusive in the usual 0 to 10 scale, with 7 as the current answer. The
  // callback takes an optional, so its signature also allows for no answer at all; here it ignores
  // both.
  p.ajouter(new TmEchelle({.minimum = 0,
                           .maximum = 10,
                           .valeur = 7,
                           .surChoix = [](std::optional<int>) {},
                           .etiquetteMin = "Pas du tout probable",
                           .etiquetteMax = "Extrêmement probable"}));

  p.section("SIGNATURE");
  auto* vide = new TmSignature({.consigne = "Signez dans le cadre", .libelleEffacer = "Effacer la signature"});
  auto* signee = new TmSignature({.consigne = "Signez dans le cadre", .libelleEffacer = "Effacer la signature"});
  // Only the second pad is recorded, so the first stays blank and the picture shows both states
  // next to each other.
  signatures.push_back(signee);
  p.ajouter(grille({vide, signee}, compact ? 1 : 2, 16));

  p.section("CHIFFRES");
  QList<QWidget*> chiffres{
      new TmChiffre({.libelle = "Réponses reçues",
                     .valeur = "128",
                     .icone = "inbox_rounded",
                     .unite = QStringLiteral("sur 400"),
                     .detail = QStringLiteral("32 % de l'objectif"),
                     .compact = compact}),
      new TmChiffre({.libelle = "Aujourd'hui", .valeur = "14", .icone = "today_rounded", .compact = compact}),
      new TmChiffre({.libelle = "Durée médiane",
                     .valeur = "6 min 40",
                     .icone = "timer_outlined",
                     .detail = QStringLiteral("sur les entretiens finis"),
                     .compact = compact}),
      new TmChiffre({.libelle = "À vérifier", .valeur = "3", .icone = "flag_outlined", .compact = compact}),
  };
  // Four figures make two rows of two when compact and a single row when wide.
  p.ajouter(grille(chiffres, compact ? 2 : 4));
  p.section("LES SEPT DERNIERS JOURS");
  // The 0 for Thursday puts an empty day among the bars, and 22 on Friday is the highest value
  // they have to fit.
  p.ajouter(new TmBarres({.barres = {{"lun.", 12}, {"mar.", 18}, {"mer.", 9}, {"jeu.", 0}, {"ven.", 22},
                                     {"sam.", 5}, {"dim.", 14}},
                          .nom = "Entretiens des sept derniers jours",
                          .hauteur = 120}));
  p.colonne->addStretch();
  return p.page;
}

// The components shown are the mobile ones in both cases. The flag only changes the number of
// columns for the survey cards and the second argument of the loading placeholder.
QWidget* pageMobile(bool compact) {
  Page p(QStringLiteral("Disposition compacte"));
  auto* retour = new TmBoutonIcone("arrow_back_rounded", "Retour");
  retour->setAction(rien);
  auto* plus = new TmBoutonIcone("more_vert_rounded", "Plus");
  plus->setAction(rien);
  // Three headers go from full to bare: a large one with an action, one with a back button and a
  // sync line, and one with a title alone. The last shows how the title sits when no back button
  // precedes it.
  p.ajouter(new TmEnteteMobile({.titre = "Mes projets",
                                .sousTitre = QStringLiteral("4 enquêtes sur cet appareil"),
                                .actions = {new TmBoutonOptions("Options", "tune_rounded", rien)},
                                .grand = true}));
  p.ajouter(new TmEnteteMobile({.titre = "Baromètre de la mobilité 2026",
                                .sousTitre = QStringLiteral("Questionnaire · 24 questions"),
                                .retour = retour,
                                .actions = {plus},
                                .synchro = new TmLigneSynchro("Modifications à envoyer", TmGenreSynchro::attente)}));
  p.ajouter(new TmEnteteMobile({.titre = "Sans bouton retour"}));

  p.section("BASCULE");
  p.ajouter(new TmBascule({.libelleSemantique = "Vue",
                           .libelles = {"Tableaux", "Graphiques", "Carte"},
                           .icones = {"table_chart_outlined", "bar_chart_rounded", "map_outlined"},
                           .indexChoisi = 1,
                           .surChoix = [](int) {}}));

  p.section("CARTES D'ENQUÊTE");
  // A function rather than one shared menu, because a widget can have only one parent: each card
  // needs its own instance.
  const auto menu = [] { return new TmMenu("Options de l'enquête", {{"edit_rounded", "Renommer", [] {}}}); };
  // The cards pass a progress of 0.32, none, and 1.7, so the picture also shows how a value past 1
  // is drawn. The second card is locked and has a very long name, which tests how the text fits a
  // narrow column.
  QList<QWidget*> cartes{
      new TmCarteEnquete({.nom = "Baromètre de la mobilité 2026",
                          .detail = "128 réponses · 24 questions",
                          .texteSynchro = "À jour",
                          .genreSynchro = TmGenreSynchro::aJour,
                          .date = "12 mars",
                          .progression = 0.32,
                          .menu = menu(),
                          .action = rien}),
      new TmCarteEnquete({.nom = "Enquête confidentielle auprès des agents hospitaliers de la région, volet deux "
                                 "avec un nom vraiment très long",
                          .detail = "Protégée par un mot de passe",
                          .texteSynchro = "Sur cet appareil",
                          .genreSynchro = TmGenreSynchro::local,
                          .date = "hier",
                          .menu = menu(),
                          .verrouille = true,
                          .action = rien}),
      new TmCarteEnquete({.nom = "Satisfaction des usagers",
                          .detail = "Collecte en cours",
                          .texteSynchro = "3 réponses à envoyer",
                          .genreSynchro = TmGenreSynchro::attente,
                          .date = "il y a 2 h",
                          .progression = 1.7,
                          .menu = menu(),
                          .action = rien}),
  };
  p.ajouter(grille(cartes, compact ? 1 : 3, 16));

  p.section("CHARGEMENT");
  auto* squelette = new TmSquelette("Lecture de vos projets", compact ? 2 : 1);
  p.ajouter(squelette);

  p.section("BOUTONS");
  p.ajouter(rangee({new TmBoutonFlottant("Nouvelle enquête", "add_rounded", rien),
                    new TmBoutonFlottant("Indisponible", "add_rounded"),
                    new TmBoutonOptions("Options", "tune_rounded", rien)},
                   16));

  p.section("NAVIGATION");
  const QList<TmDestination> destinations{{"home_rounded", "Accueil"},
                                          {"folder_open_rounded", "Projets"},
                                          {"library_books_outlined", "Bibliothèque"},
                                          {"more_horiz_rounded", "Plus"}};
  p.ajouter(new TmNavigationMobile({.destinations = destinations, .indexChoisi = 1, .surChoix = [](int) {}}));
  p.colonne->addStretch();
  return p.page;
}

QWidget* pageResume(bool compact) {
  Page p(QStringLiteral("Résumé de l'enquête"));
  auto* partager = new TmBoutonIcone("ios_share_rounded", "Partager");
  partager->setAction(rien);
  p.ajouter(new TmEnteteEnquete({.titre = "Baromètre de la mobilité 2026",
                                 .texteSynchro = "À jour avec l'équipe",
                                 .genreSynchro = TmGenreSynchro::aJour,
                                 .libelleRetour = "Retour aux projets",
                                 .surRetour = rien,
                                 .actions = {partager}}));
  p.ajouter(new TmOngletsEnquete({{"Vue d'ensemble"}, {"Questionnaire", true}, {"Collecte", true}, {"Données"},
                                  {"Analyses"}, {"Rapport"}},
                                 1, [](int) {}));
  p.ajouter(new TmCarteProchaineEtape({.surtitre = "Prochaine étape",
                                       .titre = "Lancer la collecte",
                                       .detail = QStringLiteral("Le questionnaire est prêt : partagez le lien ou "
                                                                "saisissez un premier entretien."),
                                       .libelleBouton = QStringLiteral("Commencer"),
                                       .action = rien}));
  QList<QWidget*> chiffres{new TmChiffreSimple("Réponses", "128", QStringLiteral("/ 400")),
                           new TmChiffreSimple("Aujourd'hui", "14"), new TmChiffreSimple("À vérifier", "3", {}, true),
                           new TmChiffreSimple("Questions", "24")};
  p.ajouter(grille(chiffres, compact ? 2 : 4));
  // One step for each of the states done, in progress and to come. The last has neither detail nor
  // mention, so the picture shows how a step looks without its optional texts.
  auto* parcours = new TmParcours(
      "Les étapes de l'enquête",
      {{.titre = "Questionnaire", .icone = "edit_note_rounded", .etat = TmEtatEtape::faite,
        .detail = QStringLiteral("24 questions"), .mention = QStringLiteral("Fait"), .action = rien},
       {.titre = "Collecte", .icone = "assignment_rounded", .etat = TmEtatEtape::enCours,
        .detail = QStringLiteral("128 réponses"), .mention = QStringLiteral("En cours"), .action = rien},
       {.titre = "Analyses", .icone = "insights_rounded", .etat = TmEtatEtape::aVenir, .action = rien}});
  auto* aFaire = new TmListeAFaire(
      "À faire",
      {{.titre = "Publier la version 3 du questionnaire", .genre = TmGenreTache::attention, .action = rien},
       {.titre = "Vérifier 3 entretiens", .detail = QStringLiteral("Durées inhabituelles"),
        .genre = TmGenreTache::attention, .action = rien},
       {.titre = "Définir le plan d'échantillonnage", .genre = TmGenreTache::conseil, .action = rien},
       {.titre = "Protéger le fichier par un mot de passe", .genre = TmGenreTache::plusTard, .action = rien}});
  // An empty task list, given with the sentence to display in its place. It is added below the
  // filled list so that both cases show on the page.
  auto* rienAFaire = new TmListeAFaire("À faire", {}, QStringLiteral("Rien d'urgent : tout est en ordre."));
  p.ajouter(grille({parcours, aFaire}, compact ? 1 : 2, 16));
  p.ajouter(rienAFaire);
  p.ajouter(new TmTitreSection("Raccourcis"));
  p.ajouter(new TmRangeeRaccourcis({new TmRaccourci("qr_code_rounded", "Lien et QR code", rien),
                                    new TmRaccourci("download_rounded", "Exporter les données", rien),
                                    new TmRaccourci("print_rounded", "Questionnaire papier", rien),
                                    new TmRaccourci("group_rounded", "Équipe", rien)}));
  p.section("VOYANTS ET GRAND BOUTON");
  p.ajouter(rangee({new TmVoyant(TmEtatVoyant::enCours, "En cours : 2 étapes à finir"),
                    new TmVoyant(TmEtatVoyant::fini, "Toutes les étapes sont finies"),
                    new TmVoyant(TmEtatVoyant::termine, "Projet terminé")},
                   16));
  p.ajouter(new TmGrandBouton("edit_note_rounded", "Créer un questionnaire", rien));

  p.section("RÉGLAGES");
  // The switch has no label of its own because the settings row carries the visible title. The
  // accessible name is therefore set by hand; ControlesNommesAvecAnneau fails on a focusable
  // control whose name is empty.
  auto* malvoyant = new TmInterrupteur({}, true);
  malvoyant->setAccessibleName("Mode malvoyant");
  malvoyant->setSurChangement([](bool) {});
  // The fixed horizontal policy keeps the switch at its preferred width, so the row can't stretch
  // it and the texts get the remaining space.
  malvoyant->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* groupe = new TmGroupeReglages(
      "Réglages",
      {new TmLigneReglage({.titre = "Apparence",
                           .detail = QStringLiteral("Clair, sombre ou comme l'appareil"),
                           .icone = "palette_outlined",
                           .accessoire = new TmSegments("Apparence", {"Clair", "Sombre", "Comme l'appareil"}, 0,
                                                        [](int) {}),
                           .accessoireDessous = true}),
       new TmLigneReglage({.titre = "Mode malvoyant",
                           .detail = QStringLiteral("Textes plus grands et contrastes renforcés"),
                           .icone = "visibility_outlined",
                           .accessoire = malvoyant}),
       new TmLigneReglage({.titre = "À propos", .icone = "info_outlined", .action = rien})});
  p.ajouter(groupe);
  p.colonne->addStretch();
  return p.page;
}

using essais::Variante;

class RenduCollecte : public ::testing::TestWithParam<Variante> {};

using essais::rendreVariante;

// ASSERT_TRUE returns from the function it stands in, which is why this one returns void. A failed
// save marks the test as failed, but the caller carries on with its own checks. The two-argument
// form of arg fills both places in one pass.
void enregistrer(const QImage& image, const QString& nom, const Variante& v) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/design");
  QDir().mkpath(dossier);
  const QString chemin = dossier + QStringLiteral("/%1-%2.png").arg(nom, QString::fromLatin1(v.nom));
  ASSERT_TRUE(image.save(chemin)) << chemin.toStdString();
}

TEST_P(RenduCollecte, CollecteEnPng) {
  const Variante v = GetParam();
  std::vector<TmSignature*> signatures;
  // The page has no parent, so the pointer owns it. The recorded pads are its children and are
  // used only while it is alive.
  std::unique_ptr<QWidget> page(pageCollecte(v.compact, signatures));
  // The returned image is dropped on purpose: this call readies the page so that the pads have
  // their size. The strokes come next, and a new grab then captures them. The two tests below have
  // nothing to draw and use the returned image directly.
  rendreVariante(page.get(), v);
  for (TmSignature* s : signatures) signer(s);
  const QImage image = page->grab().toImage();
  enregistrer(image, "collecte", v);
  // The pixel at (2, 2) lies inside the page margins of 32 and 28, where no component is drawn. It
  // has to show the background of the theme, which proves that the theme reached the page itself.
  EXPECT_EQ(image.pixelColor(2, 2), TmTheme::de(page.get()).fond());
  // Fatal, because the first element is read straight after. An empty vector would make that
  // access undefined.
  ASSERT_EQ(signatures.size(), 1u);
  // Two drawn strokes and one dot: a press and release without movement has to count as a stroke
  // too.
  EXPECT_EQ(signatures[0]->traits().size(), 3);
  // The picture kept with the interview, beside the renderings.
  const QByteArray png = composants_collecte::signatureEnPng(signatures[0]->traits(), signatures[0]->tailleZone());
  // Opening a file for writing doesn't create missing folders, so this depends on the earlier call
  // to enregistrer, which makes the design folder. The file is flushed and closed when f goes out
  // of scope.
  QFile f(QStringLiteral(TM_SORTIES_TESTS "/design/signature-%1.png").arg(QString::fromLatin1(v.nom)));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(png);
}

TEST_P(RenduCollecte, CompactEnPng) {
  const Variante v = GetParam();
  std::unique_ptr<QWidget> page(pageMobile(v.compact));
  // The image is ready as returned, with no interaction needed in between. The page outlives it
  // here because its theme is read again for the background check.
  const QImage image = rendreVariante(page.get(), v);
  enregistrer(image, "mobile", v);
  EXPECT_EQ(image.pixelColor(2, 2), TmTheme::de(page.get()).fond());
}

TEST_P(RenduCollecte, ResumeEnPng) {
  const Variante v = GetParam();
  std::unique_ptr<QWidget> page(pageResume(v.compact));
  const QImage image = rendreVariante(page.get(), v);
  enregistrer(image, "resume", v);
  EXPECT_EQ(image.pixelColor(2, 2), TmTheme::de(page.get()).fond());
}

// Every control the keyboard reaches is named for screen readers and shows
// its focus ring, in both layouts.
TEST(RenduCollecteFocus, ControlesNommesAvecAnneau) {
  for (const bool compact : {false, true}) {
    QWidget fenetre;
    auto* l = new QVBoxLayout(&fenetre);
    std::vector<TmSignature*> signatures;
    // The three pages share one window, so a single walk over its children meets each control. The
    // layout takes ownership of the pages, and the window deletes them after each pass.
    l->addWidget(pageCollecte(compact, signatures));
    l->addWidget(pageMobile(compact));
    l->addWidget(pageResume(compact));
    // The theme follows the layout, and so does the width below: 420 when compact, 1080 otherwise.
    // The height of 4200 gives the three stacked pages room.
    TmTheme::appliquer(&fenetre, compact ? essais::compactClair() : TmTheme::clair());
    fenetre.resize(compact ? 420 : 1080, 4200);
    fenetre.show();
    fenetre.activateWindow();
    QApplication::processEvents();
    // Has to come after the window is shown, when the pad has its size, and before the walk, which
    // skips disabled controls. Otherwise the clear button of the signed pad would go unchecked.
    signer(signatures[0]);  // enables its clear button
    int controles = 0;
    for (QWidget* w : fenetre.findChildren<QWidget*>()) {
      // Adds an enabled test to the usual conditions, because a disabled widget can't take the
      // focus and its two pictures would be identical. The blank pad and the button without action
      // are examples of content that may hold such controls.
      if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
      if (qobject_cast<QAbstractScrollArea*>(w)) continue;
      ++controles;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      ASSERT_TRUE(a) << w->metaObject()->className();
      EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->metaObject()->className();
      EXPECT_NE(a->role(), QAccessible::NoRole) << w->metaObject()->className();
      // Text editors get no exemption here: each control that passes the filters has to look
      // different once Tab focus reaches it. Clearing the focus first gives a reference picture
      // without a ring.
      w->clearFocus();
      QApplication::processEvents();
      const QImage sans = w->grab().toImage();
      w->setFocus(Qt::TabFocusReason);
      QApplication::processEvents();
      EXPECT_NE(w->grab().toImage(), sans) << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
    // Checked inside the outer loop with a counter that restarts, so each layout has to supply at
    // least 61 controls. A layout that lost its controls can't hide behind the other.
    EXPECT_GT(controles, 60);
  }
}

// Runs each of the three parameterised tests once per variant. The variants and their test names
// come from the shared helpers, so the list isn't repeated here.
INSTANTIATE_TEST_SUITE_P(Themes, RenduCollecte, essais::variantesRendu(), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
