// The chart screen over results of the real engine: the empty state of a
// result without chart, the type chooser (selection, greyed types, tiles per
// row), the preview's warning, the settings panel (order offered or not,
// swatches, a typed subtitle kept across types, a field keeping its focus),
// and the screen rendered in the six looks, French and English.
#include "features/graphique/graphique_vue.h"

#include "../../moteur/tableau_essai.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/composants_graphiques.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "l10n/texte_iu.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPointer>

namespace tessamuro {
namespace {

using enum TypeGraphique;
using essais::modalites;
using essais::trouver;
using essais::variable;

// Twelve interviews: zone, sex, age, a 1-5 satisfaction, and a score whose
// means by sex are −1.5 and 3.
struct Scene {
  Scene() {
    // Each zone has four interviews, two of each sex. The men's scores add up to -9 over 6 people
    // and the women's to 18 over 6. MoyenneNegativeAvertitEnBarres relies on that negative mean,
    // so change these rows with care.
    const struct { const char *zone, *sexe; int age, note, score; } lignes[] = {
        {"1", "1", 23, 2, -2}, {"2", "2", 35, 4, 2},  {"3", "1", 41, 5, -1}, {"1", "2", 52, 3, 4},
        {"2", "1", 19, 1, -2}, {"3", "2", 64, 4, 3},  {"1", "1", 30, 2, -1}, {"2", "2", 47, 5, 3},
        {"3", "1", 28, 3, -1}, {"1", "2", 58, 4, 3},  {"2", "1", 33, 2, -2}, {"3", "2", 45, 5, 3},
    };
    QList<essais::Rangee> rangees;
    // Answers to choice questions are stored as text and must match the codes of the categories
    // declared below; the numeric ones go in as integers.
    for (const auto& l : lignes)
      rangees.append({{"zone", ValeurDonnee(QString::fromLatin1(l.zone))},
                      {"sexe", ValeurDonnee(QString::fromLatin1(l.sexe))},
                      {"age", qint64(l.age)},
                      {"note", qint64(l.note)},
                      {"score", qint64(l.score)}});
    tableau = essais::tableauDe(
        {variable("zone", "choix_unique", modalites({{"1", "Nord"}, {"2", "Sud"}, {"3", "Est"}}), "Zone"),
         variable("sexe", "choix_unique", modalites({{"1", "Homme"}, {"2", "Femme"}}), "Sexe"),
         variable("age", "nombre", {}, "Âge"), variable("note", "echelle", {}, "Satisfaction"),
         variable("score", "nombre", {}, "Score")},
        rangees);
  }

  // Puts the scene in the state that follows a new calculation. The recipe and the result are
  // replaced first and suivre() comes last, because the state then reads both through its
  // callbacks. Without that call, an open view would have no signal that the answers have changed.
  void montrer(Analyse a, QMap<QString, QString> roles, QStringList variables = {}) {
    recette = Recette{a, std::move(roles), std::move(variables), std::nullopt};
    resultat = recette::calculer(Atelier(*Moteur::natif(), tableau), recette);
    etat.suivre();
  }
  void tri() { montrer(Analyse::tri, {{"variable", "zone"}}); }
  void croise() { montrer(Analyse::croise, {{"ligne", "zone"}, {"colonne", "sexe"}}); }
  // Ages give positive means, which bars can show; "score" gives a negative one, which they
  // cannot.
  void moyennes(const char* mesure = "age") { montrer(Analyse::moyennes, {{"mesure", mesure}, {"groupe", "sexe"}}); }
  // The one result here that has no chart, used to reach the empty state.
  void fiabilite() { montrer(Analyse::fiabilite, {}, {"age", "note", "score"}); }

  // Empty at first; the constructor's body assigns the real rows. The callbacks return this
  // member's address, so they see the new content.
  Tableau tableau = essais::tableauDe({}, {});
  Recette recette;
  std::optional<Resultat> resultat;
  // These callbacks capture this, so a Scene must stay where it was built: a copy or a move would
  // leave them reading the old object.
  GraphiqueEtat etat{GraphiqueEtat::Suivi{
      [this]() -> const Tableau* { return &tableau; },
      [this]() -> const Resultat* { return resultat ? &*resultat : nullptr; },
      [this] { return recette; },
      [this]() -> std::optional<Atelier> { return Atelier(*Moteur::natif(), tableau); },
  }};
};

class VueGraphique : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(Moteur::natif(), nullptr) << "the engine is built beside the tests"; }

  // Builds the view on scene.etat, which must outlive it. Tests keep the view in a local variable,
  // so it goes before the fixture's members. It is shown and the events are run, because geometry
  // and focus are checked later.
  std::unique_ptr<GraphiqueVue> vue(bool compact = false) {
    auto v = std::make_unique<GraphiqueVue>(scene.etat, compact, QStringLiteral("Enquête 2024"), [this] { ++retours; });
    v->resize(compact ? 420 : 1280, 720);
    v->show();
    essais::attendre();
    return v;
  }

  // Looked up again at each call, since a change of state may rebuild part of the view and leave
  // an older pointer dangling.
  TmTuile* tuile(const GraphiqueVue& v, TypeGraphique t) { return trouver<TmTuile>(v, "type-" + graphique::nom(t)); }

  essais::Langue francais_{QLocale::French};
  Scene scene;
  int retours = 0;
};

TEST_F(VueGraphique, FiabiliteEtatVideEtRetour) {
  scene.fiabilite();
  // The calculation did succeed: the empty state comes from the kind of analysis, not from a
  // failure.
  ASSERT_TRUE(scene.resultat);
  auto v = vue();
  ASSERT_NE(trouver<TmEtatVide>(*v, "etatVide"), nullptr);
  EXPECT_TRUE(essais::textesVisibles(*v).contains(QStringLiteral("Pas de graphique pour ce résultat")));
  EXPECT_EQ(trouver<TmTuile>(*v, "type-barres"), nullptr);
  trouver<TmBouton>(*v, "retour")->click();
  EXPECT_EQ(retours, 1);
  // A result with a chart replaces the empty state.
  scene.tri();
  // The same view object follows the state by itself; nothing is reopened.
  essais::attendre();
  EXPECT_EQ(trouver<TmEtatVide>(*v, "etatVide"), nullptr);
  EXPECT_NE(trouver<TmCarte>(*v, "carteApercu"), nullptr);
}

TEST_F(VueGraphique, ChoixDuTypeEtTypesGrises) {
  scene.tri();
  auto v = vue();
  EXPECT_TRUE(tuile(*v, barres)->choisie());
  EXPECT_FALSE(tuile(*v, anneau)->choisie());
  EXPECT_TRUE(tuile(*v, anneau)->activable());
  // Greyed: the types a frequency table does not allow.
  for (const TypeGraphique t : {barresEmpilees, boites, histogramme, nuage, chaleur})
    EXPECT_FALSE(tuile(*v, t)->activable()) << graphique::nom(t).toStdString();
  EXPECT_TRUE(essais::textesVisibles(*v).contains(
      QStringLiteral("Barres : le type proposé pour ce résultat. Les types grisés ne lui conviennent pas.")));
  tuile(*v, anneau)->activer();
  essais::attendre();
  EXPECT_EQ(scene.etat.reglages().type, anneau);
  EXPECT_TRUE(tuile(*v, anneau)->choisie());
  EXPECT_FALSE(tuile(*v, barres)->choisie());
  EXPECT_EQ(trouver<TmGraphique>(*v, "apercu")->dessin().titre, QStringLiteral("Zone"));

  // A summary falls back to the histogram; back to frequencies, the donut again.
  scene.montrer(Analyse::tri, {{"variable", "age"}});
  essais::attendre();
  // The donut remains the user's setting, but it does not suit a numeric summary, so the type
  // displayed differs from the type set. The setting is not overwritten, which is why the donut
  // returns below.
  EXPECT_TRUE(tuile(*v, histogramme)->choisie());
  scene.tri();
  essais::attendre();
  EXPECT_TRUE(tuile(*v, anneau)->choisie());
}

TEST_F(VueGraphique, TuilesParRangee) {
  // The cases agree with one tile per 104 of width, held between 2 and 6: 311 / 104 gives 2, 312 /
  // 104 gives 3, 200 is raised to 2 and 2000 is cut to 6.
  const struct { int largeur, n; } cas[] = {{0, 2}, {200, 2}, {311, 2}, {312, 3}, {420, 4}, {624, 6}, {2000, 6}};
  for (const auto& c : cas) EXPECT_EQ(GraphiqueVue::_tuilesParRangee(c.largeur), c.n) << c.largeur;
  // In the 232-wide panel: two tiles a row, side by side, 8 apart.
  scene.tri();
  auto v = vue();
  const QRect a = tuile(*v, barresGroupees)->geometry(), b = tuile(*v, barresEmpilees)->geometry(),
              c = tuile(*v, barres)->geometry();
  EXPECT_EQ(a.top(), b.top());
  // QRect::right() is left + width - 1, hence the extra 1: a tile covering 0 to 99 and the next
  // starting at 108 are 108 - 99 - 1 = 8 apart. The same holds for bottom() below.
  EXPECT_EQ(b.left() - a.right() - 1, 8);
  EXPECT_EQ(a.width(), b.width());
  EXPECT_EQ(c.left(), a.left());
  EXPECT_EQ(c.top() - a.bottom() - 1, 8);
}

TEST_F(VueGraphique, MoyenneNegativeAvertitEnBarres) {
  scene.moyennes("score");
  auto v = vue();
  EXPECT_TRUE(tuile(*v, boites)->choisie());
  EXPECT_NE(trouver<TmGraphique>(*v, "apercu"), nullptr);
  EXPECT_EQ(trouver<TmAlerte>(*v, "nonTrace"), nullptr);
  // Bars are allowed for a comparison of means, so the tile can be tapped. It is the values that
  // prevent the drawing, and the warning then takes the preview's place.
  tuile(*v, barres)->activer();
  essais::attendre();
  ASSERT_NE(trouver<TmAlerte>(*v, "nonTrace"), nullptr);
  EXPECT_EQ(trouver<TmAlerte>(*v, "nonTrace")->texte(),
            QStringLiteral("Ce graphique ne peut pas être tracé avec ces données. Essayez un autre type."));
  EXPECT_EQ(trouver<TmGraphique>(*v, "apercu"), nullptr);
}

TEST_F(VueGraphique, OrdreProposeSelonLesDonnees) {
  auto v = vue();
  // Runs the events before looking, since the selector comes and goes only once the view has
  // caught up with the state.
  const auto ordreVisible = [&] {
    essais::attendre();
    return trouver<TmSelecteur>(*v, "ordre") != nullptr;
  };
  // A cross table keeps its order choice even as a heat map: its columns
  // are reordered there too; a correlation matrix never is.
  scene.croise();
  EXPECT_TRUE(ordreVisible());
  scene.etat.regler(Reglages{.type = chaleur});
  EXPECT_TRUE(ordreVisible());
  scene.montrer(Analyse::correlations, {}, {"age", "note", "score"});
  // The type is the same as in the previous step and yet the answer changes: the choice depends on
  // the data as well as on the type.
  EXPECT_EQ(scene.etat.type(), chaleur);
  EXPECT_FALSE(ordreVisible());
  scene.moyennes();
  EXPECT_FALSE(ordreVisible());  // box plots
  scene.montrer(Analyse::tri, {{"variable", "age"}});
  EXPECT_FALSE(ordreVisible());  // histogram
  scene.tri();
  EXPECT_TRUE(ordreVisible());
  essais::choisir(trouver<TmSelecteur>(*v, "ordre"), QStringLiteral("Du plus grand au plus petit"));
  EXPECT_EQ(scene.etat.reglages().ordre, Ordre::decroissant);
}

TEST_F(VueGraphique, PastillesDesSeries) {
  // Swatch i is chosen when its distance from the first colour, counted forward around the six, is
  // less than n. From colour 4 with three series, swatch 0 is at distance 2 and is chosen, while
  // swatch 1 is at 3 and is not. Colours outside 0 to 5 wrap round: -1 counts as 5, and 13 as 1.
  const struct { int i, couleur, n; bool choisie; } cas[] = {
      {4, 4, 3, true}, {5, 4, 3, true}, {0, 4, 3, true}, {1, 4, 3, false}, {3, 4, 3, false},
      {0, 0, 1, true}, {1, 0, 1, false}, {5, 0, 6, true}, {2, -1, 2, false}, {5, -1, 2, true}, {1, 13, 1, true},
  };
  for (const auto& c : cas) EXPECT_EQ(GraphiqueVue::_pastilleChoisie(c.i, c.couleur, c.n), c.choisie) << c.i << " " << c.couleur;
  // Two categories against three series, so that the counts below tell a colour per category from
  // a colour per series.
  const Series trois{{"a", "b"}, {Serie{"x", {1, 2}}, Serie{"y", {1, 2}}, Serie{"z", {1, 2}}}};
  Series matrice = trois;
  matrice.matrice = true;
  Series neuf = trois;
  neuf.series.resize(9);
  // Bars take one colour per series (3), pies and donuts one per category (2). Nine series stop at
  // 6, the number of swatches. Points, classes, boxes and no data at all count for 1.
  const struct { std::optional<DonneesGraphique> d; std::optional<TypeGraphique> t; int n; } couleurs[] = {
      {trois, barres, 3},   {trois, secteurs, 2}, {trois, anneau, 2},    {matrice, chaleur, 2},
      {neuf, courbes, 6},   {Points{}, nuage, 1}, {Classes{}, histogramme, 1}, {Boites{}, boites, 1},
      {std::nullopt, std::nullopt, 1},
  };
  for (const auto& c : couleurs) EXPECT_EQ(GraphiqueVue::_couleurs(c.d, c.t), c.n);

  // Three series from colour 4: swatches 4, 5 and 0.
  scene.croise();
  scene.etat.regler(Reglages{.couleur = 4});
  auto v = vue();
  // Filled in swatch order, so the run 4, 5, 0 reads as 0, 4, 5.
  QList<int> choisies;
  for (int i = 0; i < 6; ++i) {
    auto* p = trouver<TmPastille>(*v, QStringLiteral("pastille-%1").arg(i));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nom(), QStringLiteral("Couleur %1").arg(i + 1));
    if (p->choisie()) choisies.append(i);
  }
  EXPECT_EQ(choisies, (QList<int>{0, 4, 5}));
  // A tap sets the first colour and the three series follow from there: swatches 1, 2 and 3, so 4
  // is released.
  trouver<TmPastille>(*v, "pastille-1")->activer();
  essais::attendre();
  EXPECT_EQ(scene.etat.reglages().couleur, 1);
  EXPECT_TRUE(trouver<TmPastille>(*v, "pastille-3")->choisie());
  EXPECT_FALSE(trouver<TmPastille>(*v, "pastille-4")->choisie());
}

TEST_F(VueGraphique, SousTitreTapeGardeEntreLesTypes) {
  scene.tri();
  auto v = vue();
  // Finds the field again each time, because a new recipe replaces it.
  const auto texte = [&](const char* nom) {
    essais::attendre();
    return trouver<TmChampLibre>(*v, nom)->texte();
  };
  EXPECT_EQ(texte("titre"), QStringLiteral("Zone"));
  EXPECT_EQ(texte("sousTitre"), QStringLiteral("En pourcentage des réponses"));
  // Without a typed subtitle the field follows the type.
  scene.moyennes();
  EXPECT_EQ(texte("sousTitre"), QStringLiteral("Médiane, quartiles, minimum et maximum"));
  tuile(*v, barres)->activer();
  EXPECT_EQ(texte("sousTitre"), QStringLiteral("Moyenne par groupe"));

  // Typed, it stays across types; the field keeps the focus while typing.
  TmChampLibre* champ = trouver<TmChampLibre>(*v, "sousTitre");
  essais::taper(champ, QStringLiteral("Mon sous-titre"));
  essais::attendre();
  // Compares addresses: the widget must be the very same one. A field rebuilt at each keystroke
  // would lose the focus and the cursor.
  EXPECT_EQ(trouver<TmChampLibre>(*v, "sousTitre"), champ);
  EXPECT_TRUE(champ->editeur()->hasFocus());
  EXPECT_EQ(scene.etat.reglages().sousTitre, QStringLiteral("Mon sous-titre"));
  tuile(*v, boites)->activer();
  EXPECT_EQ(texte("sousTitre"), QStringLiteral("Mon sous-titre"));

  // The title field is kept while typing, and starts again with another recipe.
  QPointer<TmChampLibre> titre = trouver<TmChampLibre>(*v, "titre");
  essais::taper(titre, QStringLiteral("Âge des gens"));
  essais::attendre();
  EXPECT_EQ(trouver<TmChampLibre>(*v, "titre"), titre.data());
  EXPECT_EQ(trouver<TmGraphique>(*v, "apercu")->dessin().titre, QStringLiteral("Âge des gens"));
  scene.tri();
  EXPECT_EQ(texte("titre"), QStringLiteral("Âge des gens"));  // the settings' title, typed once
  // A QPointer becomes null when its widget is destroyed, which proves the field was replaced
  // although its text is the same.
  EXPECT_TRUE(titre.isNull());
}

TEST_F(VueGraphique, InterrupteursEtMessage) {
  scene.tri();
  auto v = vue();
  // The switch starts on, so activating it turns the values off.
  trouver<TmInterrupteur>(*v, "valeurs")->activer();
  essais::attendre();
  EXPECT_FALSE(scene.etat.reglages().valeurs);
  EXPECT_FALSE(trouver<TmInterrupteur>(*v, "valeurs")->valeur());
  trouver<TmInterrupteur>(*v, "source")->activer();
  essais::attendre();
  EXPECT_FALSE(scene.etat.reglages().source);
  scene.etat.dire(QStringLiteral("Le graphique a été enregistré."));
  essais::attendre();
  ASSERT_NE(trouver<TmAlerte>(*v, "message"), nullptr);
  EXPECT_EQ(trouver<TmAlerte>(*v, "message")->texte(), QStringLiteral("Le graphique a été enregistré."));
  // Closing has to clear the message in the state too, not only hide the alert.
  trouver<TmAlerte>(*v, "message")->boutonFermer()->click();
  essais::attendre();
  EXPECT_FALSE(scene.etat.message());
  EXPECT_EQ(trouver<TmAlerte>(*v, "message"), nullptr);
}

// ASSERT_ macros can only be used in a function returning void. The folder's macro is a string
// literal, joined to the rest by the compiler.
void enregistrer(const QImage& image, const QString& nom) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/graphique");
  QDir().mkpath(dossier);
  const QString chemin = dossier + QLatin1Char('/') + nom + QStringLiteral(".png");
  ASSERT_TRUE(image.save(chemin)) << chemin.toStdString();
}

// Takes the engine check from VueGraphique, but each picture below uses a Scene of its own instead
// of the fixture's.
class RenduGraphique : public VueGraphique, public ::testing::WithParamInterface<essais::Variante> {};

TEST_P(RenduGraphique, EcranEnPng) {
  const essais::Variante v = GetParam();
  const struct {
    const char* nom;
    std::function<void(Scene&)> montrer;
  } resultats[] = {
      {"tri", [](Scene& s) { s.tri(); }},
      {"croise", [](Scene& s) { s.croise(); }},
      {"boites", [](Scene& s) { s.moyennes(); }},
      {"fiabilite", [](Scene& s) { s.fiabilite(); }},
  };
  // Four results in two languages give eight pictures per look. Their names hold the result, the
  // look and the language, so none overwrites another.
  for (const auto langue : {QLocale::French, QLocale::English})
    for (const auto& r : resultats) {
      // Must come before the scene and the view, whose texts are made in the language in force. It
      // ends with the round.
      essais::Langue l10n(langue);
      Scene s;
      r.montrer(s);
      // One result carries a message, so that the alert appears in a picture too.
      if (std::string_view(r.nom) == "tri") s.etat.dire(texteIu("Le graphique a été enregistré.", "The chart has been saved."));
      GraphiqueVue vue(s.etat, v.compact, QStringLiteral("Enquête 2024"), [] {});
      vue.resize(v.largeur, v.compact ? 1600 : 720);
      TmTheme::appliquer(&vue, v.theme());
      vue.show();
      essais::attendre();
      // The side panel of types needs both the wide layout and a result with a chart.
      EXPECT_EQ(trouver<TmVolet>(vue, "voletTypes") != nullptr, !v.compact && std::string_view(r.nom) != "fiabilite");
      enregistrer(vue.grab().toImage(), QStringLiteral("%1-%2-%3")
                                            .arg(QString::fromLatin1(r.nom), QString::fromLatin1(v.nom),
                                                 langue == QLocale::French ? "fr" : "en"));
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduGraphique, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
