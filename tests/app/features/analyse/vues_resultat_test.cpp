// The result views of the five basic analyses over replies written by hand:
// the frequency, multiple-choice and summary tables, the cross table with its
// views, marks, conditions and reading, the means with their post-hoc
// comparisons, the correlations and the reliability of a scale, with and
// without a weighting, in French and English.
#include "features/analyse/analyse_vue.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/composants_collecte.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QVBoxLayout>

#include <memory>

namespace tessamuro {
namespace {

// The blocks of a view, owned by one widget for the length of a test.
struct Blocs {
  // The loop walks liste, not the parameter, which has been moved from. Adding a block to the
  // layout of racine makes racine its parent, so the blocks die with the Blocs object and no test
  // deletes one by hand. racine is declared before liste and gets its widget from its default
  // initialiser, so it exists by the time this body runs.
  explicit Blocs(QList<QWidget*> blocs) : liste(std::move(blocs)) {
    auto* v = new QVBoxLayout(racine.get());
    for (QWidget* b : liste) v->addWidget(b);
  }
  // The index must be within the list, since at() asserts on a bad one in debug builds. The
  // pointer stays valid as long as this Blocs lives.
  QWidget* operator[](qsizetype i) const { return liste.at(i); }
  // What each block is: "tableau", "phrase", "note", "carteTest", an alert's name…
  QStringList genres() const {
    // The kinds come out in the order of the blocks, so one comparison checks both which blocks a
    // view made and where each stands. A block without an object name gives an empty text, which
    // is how the expected lists below show the holder of a button.
    QStringList g;
    for (QWidget* b : liste) {
      const QString nom = b->objectName();
      // An alert is told by its type, before the object names are looked at. The table names are
      // compared whole: "tableauPondere" and "tableauPaires" therefore keep their own names
      // instead of being folded into "tableau".
      if (qobject_cast<TmAlerte*>(b)) g << QStringLiteral("alerte");
      else if (nom == QLatin1String("tableau") || nom == QLatin1String("tableauLarge")) g << QStringLiteral("tableau");
      else if (nom.startsWith(QLatin1String("note")) || nom == QLatin1String("groupesNonCompares"))
        g << QStringLiteral("note");
      else g << nom;
    }
    return g;
  }
  std::unique_ptr<QWidget> racine = std::make_unique<QWidget>();
  QList<QWidget*> liste;
};

// A table may be the block itself or sit inside a wrapper, so both are tried. The result is null
// when there is none, and cases() and titres() use it unchecked: give them a block that holds a
// table.
TmTableau* tableau(QWidget* bloc) {
  if (auto* t = qobject_cast<TmTableau*>(bloc)) return t;
  return bloc->findChild<TmTableau*>();
}

// Asks the table's own row function for each index from 0 to nombreLignes - 1, so the content is
// read without showing or painting the widget. Total rows count as rows: two categories and a
// total give three entries, the total last.
std::vector<std::vector<TmCase>> cases(QWidget* bloc) {
  const TmParametresTableau& p = tableau(bloc)->parametres();
  std::vector<std::vector<TmCase>> r;
  for (int i = 0; i < p.nombreLignes; ++i) r.push_back(p.cellules(i));
  return r;
}

// Keeps the wording and drops the marks. Bold, accent and faint are checked on the TmCase itself.
QStringList textes(const std::vector<TmCase>& ligne) {
  QStringList t;
  for (const TmCase& c : ligne) t << c.texte;
  return t;
}

QStringList titres(QWidget* bloc) {
  QStringList t;
  for (const TmColonne& c : tableau(bloc)->parametres().colonnes) t << c.titre;
  return t;
}

// Every text of a block: its own, an alert's, a sentence's, and those inside.
QString texte(QWidget* bloc) {
  // The three text types answer for themselves; other blocks are searched at every depth. The
  // texts come before the labels, whatever their place on screen, and are joined with "|". A block
  // holding one text gives exactly that text and can be compared whole, while a card with several
  // is checked with contains().
  if (auto* a = qobject_cast<TmAlerte*>(bloc)) return a->texte();
  if (auto* p = qobject_cast<Phrase*>(bloc)) return p->texte();
  if (auto* t = qobject_cast<TmTexte*>(bloc)) return t->texte();
  QStringList r;
  for (auto* t : bloc->findChildren<TmTexte*>()) r << t->texte();
  for (auto* e : bloc->findChildren<TmEtiquette*>()) r << e->texte();
  return r.join(QLatin1Char('|'));
}

// The first list names the categories, groups, variables or items; for a cross table it names the
// rows and the second list names the columns. Their order must match the arrays of the JSON, since
// the views pair them by index.
Resultat resultat(GenreResultat genre, const char* json, QStringList libelles = {}, QStringList libelles2 = {}) {
  return Resultat{genre, Json::parse(json), std::move(libelles), std::move(libelles2)};
}

// ---- Frequencies ----------------------------------------------------------

TEST(VueTri, PhraseDuModeEtDesNonReponses) {
  // Modes are indexes into the categories: [2] is "Est" with its 50 %. In a tie the share shown is
  // that of the first mode, 30 % for [1, 2]. An empty list also reads as a tie and falls back on
  // the first category, 20 %. A fractional count of missing answers is cut, not rounded: 12.7
  // gives 12.
  const struct {
    const char* modes;
    const char* manquants;
    QLocale::Language langue;
    const char* attendu;
  } cas[] = {
      {"[2]", "0", QLocale::French, "La réponse la plus fréquente est « Est » (50,0 %). Aucune non-réponse."},
      {"[1, 2]", "1", QLocale::French,
       "Plusieurs réponses arrivent en tête à égalité (30,0 % chacune). 1 non-réponse, comptée à part."},
      {"[]", "12.7", QLocale::French,
       "Plusieurs réponses arrivent en tête à égalité (20,0 % chacune). 12 non-réponses, comptées à part."},
      // An index beyond the categories reads as empty texts, never out of range.
      {"[7]", "0", QLocale::French, "La réponse la plus fréquente est «  » (). Aucune non-réponse."},
      {"[2]", "2", QLocale::English, "The most frequent answer is “Est” (50.0%). 2 missing answers, counted separately."},
      {"[0, 1]", "0", QLocale::English, "Several answers tie for first place (20.0% each). No missing answers."},
  };
  for (const auto& c : cas) {
    // The language must be set before the view is built, because its sentences and number formats
    // are produced at that moment.
    essais::Langue l(c.langue);
    // The modes and the missing count are spliced in as raw JSON text, so each case must spell
    // valid JSON, brackets included. The counts and shares stay fixed at 2, 3, 5 and 20, 30, 50.
    const std::string json = std::string(R"({"effectifs": [2, 3, 5], "pourcentages": [20, 30, 50], "total": 10, "modes": )") +
                             c.modes + R"(, "manquants": )" + c.manquants + "}";
    Blocs b(AnalyseVue::_tri({}, resultat(GenreResultat::tri, json.c_str(), {"Nord", "Sud", "Est"})));
    EXPECT_EQ(b.genres(), (QStringList{"tableau", "phrase"})) << c.modes;
    EXPECT_EQ(texte(b[1]), QString::fromUtf8(c.attendu)) << c.modes;
  }
}

TEST(VueTri, ColonnesEtTotalSelonLaDisposition) {
  essais::Langue fr(QLocale::French);
  const Resultat r = resultat(GenreResultat::tri,
                              R"({"effectifs": [12, 18], "pourcentages": [40, 60], "cumules": [40, 100], "total": 30,
                                  "modes": [1], "manquants": 0})",
                              {"Oui", "Non"});
  // The compact layout drops the cumulated column and nothing else. In the wide one, the total row
  // leaves that column empty rather than repeating 100 %. The cumulated cell at index 3 exists in
  // the wide layout alone, so its faint mark is checked in that branch.
  for (const bool compact : {false, true}) {
    ContexteVue c;
    c.compact = compact;
    Blocs b(AnalyseVue::_tri(c, r));
    const auto l = cases(b[0]);
    ASSERT_EQ(l.size(), 3u);
    if (compact) {
      EXPECT_EQ(titres(b[0]), (QStringList{"Réponse", "Effectif", "%"}));
      EXPECT_EQ(textes(l[0]), (QStringList{"Oui", "12", "40,0 %"}));
      EXPECT_EQ(textes(l[2]), (QStringList{"Total", "30", "100,0 %"}));
    } else {
      EXPECT_EQ(titres(b[0]), (QStringList{"Réponse", "Effectif", "%", "% cumulé"}));
      EXPECT_EQ(textes(l[1]), (QStringList{"Non", "18", "60,0 %", "100,0 %"}));
      EXPECT_TRUE(l[1][3].discret);
      EXPECT_EQ(textes(l[2]), (QStringList{"Total", "30", "100,0 %", ""}));
    }
    // Every cell of the total row is bold, the empty one included.
    for (const TmCase& t : l.back()) EXPECT_TRUE(t.gras);
  }
  essais::Langue en(QLocale::English);
  // The same Resultat is drawn again in English: it holds plain numbers, and the decimal point and
  // the missing space before the percent sign come from the view.
  Blocs b(AnalyseVue::_tri({}, r));
  EXPECT_EQ(textes(cases(b[0])[2]), (QStringList{"Total", "30", "100.0%", ""}));
}

TEST(VueTri, IntervalleSeulementPourUneVariableBinaire) {
  essais::Langue fr(QLocale::French);
  const struct {
    const char* mesure;
    const char* intervalles;
    bool note;
  } cas[] = {{"binaire", "[[40.04, 59.96], [40.04, 59.96]]", true},
             {"nominale", "[[40.04, 59.96], [40.04, 59.96]]", false},
             {"binaire", "[]", false}};
  // The note needs two things at once: a variable measured as "binaire" and a list of intervals
  // that is not empty. Each of the last two cases removes one of them.
  for (const auto& x : cas) {
    ContexteVue c;
    c.mesureVariable = QString::fromLatin1(x.mesure);
    const std::string json = std::string(R"({"effectifs": [5, 5], "pourcentages": [50, 50], "total": 10, "modes": [0, 1],
                                             "niveau": 0.9, "intervalles": )") + x.intervalles + "}";
    Blocs b(AnalyseVue::_tri(c, resultat(GenreResultat::tri, json.c_str(), {"Oui", "Non"})));
    // Searched by name from the root, since the note may be absent and an index would then point
    // at another block.
    auto* n = b.racine->findChild<QWidget*>(QStringLiteral("noteIntervalle"));
    EXPECT_EQ(n != nullptr, x.note) << x.mesure << x.intervalles;
    if (n) {
      // The level is a fraction in the reply, 0.9, and is written as 90 %. The bounds are already
      // percentages and are rounded to one decimal: 40.04 gives 40,0 and 59.96 gives 60,0. The
      // interval quoted is that of the first category.
      EXPECT_EQ(texte(n), QStringLiteral("Intervalle de confiance à 90 % de « Oui » : de 40,0 % à 60,0 %."));
    }
  }
}

TEST(VueTri, BoutonCroiserEtTableauPondere) {
  essais::Langue fr(QLocale::French);
  // This reply has neither "cumules" nor "manquants"; the view must do without them.
  const Resultat r = resultat(GenreResultat::tri, R"({"effectifs": [4, 6], "pourcentages": [40, 60], "total": 10,
                                                      "modes": [1]})",
                              {"Nord", "Sud"});
  int croisements = 0;
  ContexteVue c;
  c.croisable = true;
  // The counter is captured by reference and is declared before the blocks, so it outlives the
  // button that calls back into it.
  c.croiser = [&] { ++croisements; };
  c.redressement = QStringLiteral("Zone");
  c.triPondere = resultat(GenreResultat::tri, R"({"effectifs": [4, 6], "ponderes": [5.25, 4.75], "pourcentages": [52.5, 47.5]})",
                          {"Nord", "Sud"});
  Blocs b(AnalyseVue::_tri(c, r));
  // The weighted part, its note and then its table, goes between the raw table and the sentence.
  // The last entry is empty because the block holding the button has no object name.
  EXPECT_EQ(b.genres(), (QStringList{"tableau", "note", "tableauPondere", "phrase", ""}));
  EXPECT_EQ(texte(b[1]), QStringLiteral("Résultats pondérés (redressement sur : Zone)"));
  EXPECT_EQ(titres(b[2]), (QStringList{"Réponse", "Effectif brut", "Effectif pondéré", "% pondéré"}));
  const auto l = cases(b[2]);
  ASSERT_EQ(l.size(), 2u);  // no total row
  // The raw count stays whole and the weighted one is rounded to one decimal, with a half going
  // up: 5.25 gives 5,3.
  EXPECT_EQ(textes(l[0]), (QStringList{"Nord", "4", "5,3", "52,5 %"}));
  EXPECT_TRUE(l[0][3].gras);
  auto* bouton = b.racine->findChild<TmBouton*>(QStringLiteral("croiser"));
  ASSERT_NE(bouton, nullptr);
  // The count is read right after the click, so the callback has to run before click() returns.
  bouton->click();
  EXPECT_EQ(croisements, 1);

  // Without a weighting and with one candidate only: neither.
  Blocs sans(AnalyseVue::_tri({}, r));
  EXPECT_EQ(sans.genres(), (QStringList{"tableau", "phrase"}));
}

TEST(VueChoixMultiple, TableauEtAlerte) {
  essais::Langue fr(QLocale::French);
  const Resultat r = resultat(GenreResultat::choixMultiple,
                              R"({"effectifs": [30, 20], "sur_repondants": [75, 50], "sur_reponses": [60, 40],
                                  "repondants": 40})",
                              {"Radio", "Télé"});
  // 30 and 20 answers come from 40 people, so the shares of people are 75 % and 50 %. They add up
  // to 125 %, which is what the alert explains. Over the 50 answers the shares would be 60 % and
  // 40 %.
  for (const bool compact : {false, true}) {
    ContexteVue c;
    c.compact = compact;
    Blocs b(AnalyseVue::_choixMultiple(c, r));
    EXPECT_EQ(b.genres(), (QStringList{"tableau", "alerte"}));
    const auto l = cases(b[0]);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(titres(b[0]).size(), compact ? 3 : 4);
    // The first three columns are common to both layouts, so the comparison stops there; the
    // fourth exists in the wide layout alone.
    EXPECT_EQ(textes(l[0]).mid(0, 3), (QStringList{"Radio", "30", "75,0 %"}));
    // The last row shows the number of respondents, 40, not the 50 answers counted above it, and
    // leaves the share empty because no single percentage fits.
    EXPECT_EQ(textes(l[2]).mid(0, 3), (QStringList{"Réponses", "40", ""}));
    EXPECT_TRUE(l[2][0].gras && l[2][1].gras);
    EXPECT_EQ(texte(b[1]), QStringLiteral("Le total des personnes dépasse 100 % : chacune peut donner plusieurs réponses."));
  }
}

// ---- Summary --------------------------------------------------------------

TEST(VueResume, LignesPhraseEtNormalite) {
  // Eight rows come from the fixed fields. The interval, the skewness and the kurtosis add one row
  // each when present, hence 11 for the second case and 9 for the third. The extremes and the
  // normality test add no row: the first lengthens the sentence, unless their number is 0, and the
  // second makes a note. A p of exactly 0.05 still counts as close to normal.
  const struct {
    const char* extra;
    int lignes;
    const char* finPhrase;
    const char* normalite;  // "" when no note
  } cas[] = {
      {"", 8, "Aucune non-réponse.", ""},
      {R"(, "intervalle": [40.1, 43.9], "asymetrie": 0.2, "aplatissement": -0.4, "manquants": 3,
          "extremes": {"nombre": 2, "borne_basse": 10, "borne_haute": 80}, "normalite": {"w": 0.9871, "p": 0.05})",
       11, "3 non-réponses, comptées à part. 2 valeurs extrêmes, hors de l'intervalle de 10,00 à 80,00.",
       "Distribution proche de la normale (Shapiro-Wilk : W = 0,987 ; p = 0,050)."},
      {R"(, "intervalle": [40.1, 43.9], "extremes": {"nombre": 0}, "normalite": {"w": 0.9, "p": 0.0004})", 9,
       "Aucune non-réponse.",
       "Distribution éloignée de la normale (Shapiro-Wilk : W = 0,900 ; p < 0,001) : préférez la médiane et les tests "
       "sur les rangs."},
  };
  essais::Langue fr(QLocale::French);
  for (const auto& x : cas) {
    const std::string json = std::string(R"({"effectif": 120, "moyenne": 42, "ecart_type": 11.25, "minimum": 18,
        "premier_quartile": 33.5, "mediane": 41, "troisieme_quartile": 50.25, "maximum": 79)") + x.extra + "}";
    Blocs b(AnalyseVue::_resume({}, resultat(GenreResultat::resume, json.c_str())));
    const auto l = cases(b[0]);
    EXPECT_EQ(int(l.size()), x.lignes) << x.extra;
    EXPECT_EQ(textes(l[0]), (QStringList{"Réponses", "120"}));
    // The confidence interval is inserted at index 2, and with eight rows that index holds another
    // figure. The reply gives no level here, and the label then says 95 %.
    if (x.lignes >= 9) {
      EXPECT_EQ(textes(l[2]), (QStringList{"Intervalle de confiance de la moyenne (95 %)", "de 40,10 à 43,90"}));
    }
    EXPECT_EQ(texte(b[1]), QStringLiteral("En moyenne : 42,00. La moitié des réponses se situe entre 33,50 et 50,25. ") +
                               QString::fromUtf8(x.finPhrase));
    auto* n = b.racine->findChild<QWidget*>(QStringLiteral("noteNormalite"));
    // A missing note is turned into an empty text, so one comparison covers both its absence and
    // its wording.
    EXPECT_EQ(n ? texte(n) : QString(), QString::fromUtf8(x.normalite));
  }
}

// ---- Cross table ----------------------------------------------------------

const char* croiseDeBase = R"({
  "effectifs": [[12, 18], [12, 38]], "en_ligne": [[40, 60], [24, 76]], "en_colonne": [[50, 32.1], [50, 67.9]],
  "sur_total": [[15, 22.5], [15, 47.5]], "totaux_lignes": [30, 50], "totaux_colonnes": [24, 56], "total": 80,
  "test": {"methode": "khi2", "ddl": 1, "statistique": 2.54, "p": 0.111, "v_cramer": 0.178,
           "residus_ajustes": [[1.96, -1.96], [-1.96, 1.96]], "minimum_theorique": 9, "part_sous_cinq": 0,
           "conditions_remplies": true}})";

// The views go into a set, which forgets the order they were given in. Whatever order the parts of
// a cell take must therefore come from the view itself. The two names are those quoted by the
// header of the table and by the reading.
ContexteVue vues(std::initializer_list<VueCroise> v) {
  ContexteVue c;
  c.vues = QSet<VueCroise>(v);
  c.ligne = QStringLiteral("Sexe");
  c.colonne = QStringLiteral("Avis");
  return c;
}

TEST(VueCroise, CasesEtMargesSelonLesVues) {
  essais::Langue fr(QLocale::French);
  const Resultat r = resultat(GenreResultat::croise, croiseDeBase, {"Homme", "Femme"}, {"Oui", "Non"});
  using V = VueCroise;
  const struct {
    // The arrays behind these lists live as long as cas, because each list is initialised in place
    // inside a local aggregate. A list copied out of this function would point at an array that is
    // gone.
    std::initializer_list<VueCroise> vues;
    const char* cellule;
    const char* margeLigne;
    const char* margeColonne;
    const char* total;
    int largeur;
  } cas[] = {
      {{V::effectifs, V::enLigne}, "12 · 40,0 %", "30 · 100,0 %", "24 · 30,0 %", "80 · 100,0 %", 160},
      {{V::effectifs}, "12", "30", "24", "80", 160},
      {{}, "", "", "", "100,0 %", 160},
      // The count comes first whatever the order of switching.
      {{V::surTotal, V::effectifs}, "12 · 15,0 %", "30 · 37,5 %", "24 · 30,0 %", "80 · 100,0 %", 160},
      {{V::enColonne}, "50,0 %", "37,5 %", "100,0 %", "100,0 %", 160},
      {{V::effectifs, V::enLigne, V::enColonne}, "12 · 40,0 % · 50,0 %", "30 · 100,0 % · 37,5 %",
       "24 · 30,0 % · 100,0 %", "80 · 100,0 %", 240},
  };
  for (const auto& x : cas) {
    // Block 0 holds the switches and block 1 the table. With two categories each way, column 0 is
    // the row label and column 3 the row margin; row 2 is the column margin and [2][3] the grand
    // total.
    Blocs b(AnalyseVue::_croise(vues(x.vues), r));
    const auto l = cases(b[1]);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0][1].texte, QString::fromUtf8(x.cellule));
    // The first row counts 30 people out of 80. Its margin reads 100 % in row percentages and 37,5
    // % in column or total percentages. Likewise the first column, 24 out of 80, reads 30 % in row
    // or total percentages and 100 % in column ones.
    EXPECT_EQ(l[0][3].texte, QString::fromUtf8(x.margeLigne));
    EXPECT_EQ(l[2][1].texte, QString::fromUtf8(x.margeColonne));
    // The corner shows 100 % once, even when two percentages are on, and still shows it when every
    // view is off.
    EXPECT_EQ(l[2][3].texte, QString::fromUtf8(x.total));
    const auto& colonnes = tableau(b[1])->parametres().colonnes;
    EXPECT_EQ(colonnes[0].titre, QStringLiteral("Sexe"));
    EXPECT_EQ(colonnes[0].largeur, 160);
    // Columns hold up to two parts in 160; the case with three parts needs 240. The label column
    // keeps 160 in each case.
    EXPECT_EQ(colonnes[1].largeur, x.largeur);
    EXPECT_EQ(colonnes[3].largeur, x.largeur);
    // _case() counts categories from 0 without the label column, so its column 1 is the table's
    // column 2.
    EXPECT_EQ(AnalyseVue::_case(vues(x.vues), r, 0, 1), QString(l[0][2].texte));
  }
}

TEST(VueCroise, InterrupteursBasculentLesVues) {
  essais::Langue en(QLocale::English);
  QList<VueCroise> basculees;
  ContexteVue c = vues({VueCroise::effectifs, VueCroise::enLigne});
  // The switches report the view they stand for and leave the set of views to the caller; the test
  // records what they report.
  c.basculerVue = [&](VueCroise v) { basculees << v; };
  Blocs b(AnalyseVue::_croise(c, resultat(GenreResultat::croise, croiseDeBase, {"H", "F"}, {"O", "N"})));
  const auto choix = b[0]->findChildren<TmChoix*>();
  ASSERT_EQ(choix.size(), 4);
  QStringList noms;
  // A star marks a switch that is on, so names, order and state are checked in one comparison.
  for (auto* x : choix) noms << x->nom() + (x->parametres().choisi ? "*" : "");
  EXPECT_EQ(noms, (QStringList{"Counts*", "Row %*", "Column %", "Total %"}));
  EXPECT_EQ(choix[3]->width(), 160);
  // The stored action is called directly, so the widget need not be shown or receive a mouse
  // event.
  choix[3]->parametres().action();
  EXPECT_EQ(basculees, (QList<VueCroise>{VueCroise::surTotal}));
}

TEST(VueCroise, CasesMarqueesAuDelaDe196) {
  essais::Langue fr(QLocale::French);
  const struct {
    const char* residus;
    bool marque;
  } cas[] = {{"[[1.96, -1.96], [-1.96, 1.96]]", false}, {"[[1.97, -1.97], [-1.97, 1.97]]", true}, {"null", false}};
  // A cell is marked when its adjusted residual is beyond 1.96 in absolute value, the limit itself
  // excluded: 1.96 leaves it plain, while 1.97 and -1.97 both mark it. Null residuals mark
  // nothing, and the note explaining the marks appears and disappears with them.
  for (const auto& x : cas) {
    // The reply is parsed afresh for each case, so a change made to one does not reach the next.
    Json j = Json::parse(croiseDeBase);
    j["test"]["residus_ajustes"] = Json::parse(x.residus);
    Blocs b(AnalyseVue::_croise(vues({VueCroise::effectifs}),
                                Resultat{GenreResultat::croise, j, {"Homme", "Femme"}, {"Oui", "Non"}}));
    const auto l = cases(b[1]);
    EXPECT_EQ(l[0][1].accent, x.marque) << x.residus;
    EXPECT_EQ(l[0][2].accent, x.marque) << x.residus;
    // Margins have no residual and stay plain, even in the case where the cells beside them are
    // marked.
    EXPECT_FALSE(l[0][3].accent);
    EXPECT_EQ(b.racine->findChild<QWidget*>(QStringLiteral("noteResidus")) != nullptr, x.marque) << x.residus;
  }
}

TEST(VueCroise, TotalNulEtSansTest) {
  essais::Langue fr(QLocale::French);
  const Resultat r = resultat(GenreResultat::croise,
                              R"({"effectifs": [[0, 0]], "en_ligne": [[0, 0]], "totaux_lignes": [0],
                                  "totaux_colonnes": [0, 0], "total": 0, "manquants": 3})",
                              {"Homme"}, {"Oui", "Non"});
  // With a single row category the total row is at index 1. A share out of a total of zero must
  // read 0,0 % rather than the result of a division by zero, while the corner keeps its 100 %.
  Blocs b(AnalyseVue::_croise(vues({VueCroise::effectifs, VueCroise::enLigne}), r));
  const auto l = cases(b[1]);
  EXPECT_EQ(l[1][1].texte, QStringLiteral("0 · 0,0 %"));
  EXPECT_EQ(l[1][3].texte, QStringLiteral("0 · 100,0 %"));
  // The left-out line, then the alert alone: no card, no sentence.
  EXPECT_EQ(b.genres(), (QStringList{"vuesCroise", "tableau", "note", "alerte"}));
  EXPECT_EQ(texte(b[2]), QStringLiteral("3 personnes écartées : il leur manque une réponse."));
  EXPECT_EQ(texte(b[3]), QStringLiteral("Il faut au moins deux réponses différentes en ligne et en colonne pour lancer "
                                        "un test."));
}

TEST(VueCroise, CarteDeTestEtLecture) {
  const struct {
    double p;
    bool lignePresente;
    QLocale::Language langue;
    const char* lecture;  // "" when none
  } cas[] = {
      {0.05, true, QLocale::French,
       "Aucun lien net entre « Sexe » et « Avis » : les écarts observés peuvent venir du hasard."},
      {0.049, true, QLocale::French, "« Sexe » et « Avis » sont liés. Le lien est faible."},
      {0.01, true, QLocale::English, "“Sexe” and “Avis” are related. The link is weak."},
      {0.01, false, QLocale::French, ""},
  };
  for (const auto& x : cas) {
    essais::Langue l(x.langue);
    Json j = Json::parse(croiseDeBase);
    // Only p changes; the statistic and Cramér's V stay those of the base reply. The reading
    // follows p as given: at exactly 0.05 there is no clear link, at 0.049 there is one. Its
    // strength comes from V, and 0.178 reads as weak.
    j["test"]["p"] = x.p;
    ContexteVue c = vues({VueCroise::effectifs});
    // The sentence quotes both variables, so it is left out when one has no name. The card itself
    // remains.
    if (!x.lignePresente) c.ligne.reset();
    Blocs b(AnalyseVue::_croise(c, Resultat{GenreResultat::croise, j, {"Homme", "Femme"}, {"Oui", "Non"}}));
    EXPECT_EQ(b.genres().last(), QStringLiteral("carteTest"));
    auto* carte = b.liste.last();
    auto* phrase = carte->findChild<Phrase*>();
    EXPECT_EQ(phrase ? phrase->texte() : QString(), QString::fromUtf8(x.lecture)) << x.p;
    // The label of the suggested test is expected with or without a reading, which is why it is
    // checked outside the comparison of the sentence.
    const QString tout = texte(carte);
    EXPECT_TRUE(tout.contains(x.langue == QLocale::French ? QStringLiteral("Test proposé par Tessamuro")
                                                          : QStringLiteral("Test suggested by Tessamuro")));
  }
}

TEST(VueCroise, ConditionsDuKhiDeux) {
  essais::Langue fr(QLocale::French);
  // The verdict follows the conditions_remplies flag, and the wording then depends on the other
  // fields. When met, a share of 0 gives the "all reach 5" text and any other here the
  // "acceptable" one. When not met, the method decides between announcing Fisher's test and
  // advising to group answers. This share is a fraction, unlike the percentages of the tables:
  // 0.125 is written 12,5 %.
  const struct {
    const char* test;
    bool remplie;
    const char* texte;
  } cas[] = {
      {R"({"conditions_remplies": true, "part_sous_cinq": 0, "minimum_theorique": 9.04})", true,
       "Conditions remplies. Tous les effectifs théoriques atteignent 5 (le plus petit vaut 9,0)."},
      {R"({"conditions_remplies": true, "part_sous_cinq": 0.125, "minimum_theorique": 4.2})", true,
       "Conditions remplies. 12,5 % des cases ont un effectif théorique inférieur à 5 (le plus petit vaut 4,2), ce qui "
       "reste acceptable."},
      {R"({"conditions_remplies": false, "methode": "fisher", "part_sous_cinq": 0.5, "minimum_theorique": 1.5})", false,
       "Effectifs trop petits pour le khi-deux : 50,0 % des cases ont un effectif théorique inférieur à 5 (le plus petit "
       "vaut 1,5). Tessamuro utilise le test exact de Fisher."},
      {R"({"conditions_remplies": false, "methode": "khi2", "part_sous_cinq": 0.25, "minimum_theorique": 2})", false,
       "Conditions non remplies : 25,0 % des cases ont un effectif théorique inférieur à 5 (le plus petit vaut 2,0). "
       "Regroupez des réponses dans l'écran Données, puis recommencez."},
  };
  for (const auto& x : cas) {
    // Inside this loop the name texte is the bound sentence and hides the helper function of the
    // same name.
    const auto [remplie, texte] = AnalyseVue::_conditionKhi2(Json::parse(x.test));
    EXPECT_EQ(remplie, x.remplie) << x.test;
    EXPECT_EQ(texte, QString::fromUtf8(x.texte));
  }
  essais::Langue en(QLocale::English);
  EXPECT_EQ(AnalyseVue::_conditionKhi2(Json::parse(cas[3].test)).second,
            QStringLiteral("Conditions not met: 25.0% of cells have an expected count below 5 (the smallest is 2.0). "
                           "Group answers in the Data screen, then try again."));
}

TEST(VueCroise, PourcentagesPonderesApresLaCarte) {
  const Resultat r = resultat(GenreResultat::croise, croiseDeBase, {"Homme", "Femme"}, {"Oui", "Non"});
  // Without a weighting the list is empty, so no widget is made and nothing has to be owned.
  EXPECT_TRUE(AnalyseVue::_croisePondere(vues({}), r).isEmpty());
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l10n(langue);
    ContexteVue c = vues({VueCroise::effectifs});
    c.redressement = QStringLiteral("Zone");
    // The second row is cut short on purpose: one null and one value that is not there. Both must
    // give an empty cell. The table shows row percentages although counts are the only view
    // switched on.
    c.croisePondere = Json::parse(R"({"en_ligne": [[41.25, 58.75], [null]]})");
    Blocs b(AnalyseVue::_croisePondere(c, r));
    EXPECT_EQ(b.genres(), (QStringList{"note", "tableauPondere"}));
    const bool fr = langue == QLocale::French;
    EXPECT_EQ(texte(b[0]), fr ? QStringLiteral("Pourcentages en ligne pondérés (redressement sur : Zone). Le test "
                                               "ci-dessus reste calculé sur les effectifs bruts.")
                              : QStringLiteral("Weighted row percentages (weighting on: Zone). The test above is still "
                                               "computed on raw counts."));
    const auto l = cases(b[1]);
    ASSERT_EQ(l.size(), 2u);
    // Both halves round up, 41.25 to 41,3 and 58.75 to 58,8, so the row as displayed adds up to
    // 100,1.
    EXPECT_EQ(textes(l[0]), fr ? (QStringList{"Homme", "41,3 %", "58,8 %"}) : (QStringList{"Homme", "41.3%", "58.8%"}));
    EXPECT_EQ(textes(l[1]), (QStringList{"Femme", "", ""}));
  }
}

// ---- Means ----------------------------------------------------------------

const char* moyennesDeBase = R"({
  "groupes": [{"effectif": 10, "moyenne": 3.5, "ecart_type": 1.1, "mediane": 3},
              {"effectif": 12, "moyenne": 4.2, "ecart_type": 0.9, "mediane": 4},
              {"effectif": 1, "moyenne": 2, "ecart_type": null, "mediane": 2}],
  "retenus": [0, 1],
  "test": {"methode": "student", "statistique": -1.64, "ddl": 20, "p": 0.01, "difference": -0.7,
           "intervalle": [-1.59, 0.19]},
  "conditions": {"normalite": true, "variances_egales": true, "levene": {"p": 0.41}},
  "paires": {"methode": "tukey", "comparaisons": [{"groupes": [0, 1], "difference": -0.7, "p": 0.05},
                                                  {"groupes": [0, 2], "difference": 1.5, "p": 0.049}]},
  "manquants": 1})";

// The measure and the grouping variable quoted by the readings below.
ContexteVue moyennesContexte() {
  ContexteVue c;
  c.mesure = QStringLiteral("Note");
  c.groupe = QStringLiteral("Zone");
  return c;
}

TEST(VueMoyennes, TableauCarteEtComparaisons) {
  essais::Langue fr(QLocale::French);
  Blocs b(AnalyseVue::_moyennes(moyennesContexte(), resultat(GenreResultat::moyennes, moyennesDeBase,
                                                              {"Nord", "Sud", "Est"})));
  // The group of one is listed, not compared.
  EXPECT_EQ(b.genres(), (QStringList{"tableau", "note", "note", "carteTest", "", "tableauPaires"}));
  // A group of one has no standard deviation: the null gives an empty cell, while the mean and the
  // median are still shown.
  EXPECT_EQ(textes(cases(b[0])[2]), (QStringList{"Est", "1", "2,00", "", "2,00"}));
  EXPECT_EQ(texte(b[1]), QStringLiteral("1 personne écartée : il lui manque une réponse."));
  EXPECT_EQ(texte(b[2]), QStringLiteral("Les groupes de moins de deux personnes ne sont pas comparés."));
  const QString carte = texte(b[3]);
  EXPECT_TRUE(carte.contains(QStringLiteral("Différence des moyennes : -0,70 (intervalle de confiance à 95 % : de -1,59 "
                                            "à 0,19).")))
      << carte.toStdString();
  EXPECT_TRUE(carte.contains(QStringLiteral("Variances comparables entre les groupes (test de Levene : p = 0,410).")));
  // The reading takes its lowest and highest means among the retained groups. "Est" has the lowest
  // of all, 2,00, but is not retained, so the range runs from 3,50 to 4,20.
  EXPECT_EQ(b[3]->findChild<Phrase*>()->texte(),
            QStringLiteral("« Note » diffère selon « Zone » : la moyenne va de 3,50 (Nord) à 4,20 (Sud)."));
  const auto paires = cases(b[5]);
  EXPECT_EQ(textes(paires[0]), (QStringList{"Nord et Sud", "-0,70", "p = 0,050"}));
  // A pair is highlighted for a p under 0.05, the limit excluded: 0.05 stays plain and 0.049 is
  // marked.
  EXPECT_FALSE(paires[0][2].accent);
  EXPECT_TRUE(paires[1][2].accent);

  ContexteVue compact = moyennesContexte();
  compact.compact = true;
  Blocs c(AnalyseVue::_moyennes(compact, resultat(GenreResultat::moyennes, moyennesDeBase, {"Nord", "Sud", "Est"})));
  // The compact table gives up the median and keeps the other four columns.
  EXPECT_EQ(titres(c[0]), (QStringList{"Groupe", "Effectif", "Moyenne", "Écart-type"}));

  essais::Langue en(QLocale::English);
  Blocs e(AnalyseVue::_moyennes(moyennesContexte(), resultat(GenreResultat::moyennes, moyennesDeBase,
                                                              {"Nord", "Sud", "Est"})));
  EXPECT_EQ(textes(cases(e[5])[0]).first(), QStringLiteral("Nord vs Sud"));
}

TEST(VueMoyennes, LectureConditionsEtSansTest) {
  essais::Langue fr(QLocale::French);
  {
    // Equal means: both ends name the first retained group.
    Json j = Json::parse(moyennesDeBase);
    // The p of the base reply, 0.01, still announces a difference, so the sentence has to name two
    // ends even though no group stands above the other.
    j["groupes"][1]["moyenne"] = 3.5;
    Blocs b(AnalyseVue::_moyennes(moyennesContexte(), Resultat{GenreResultat::moyennes, j, {"Nord", "Sud", "Est"}}));
    EXPECT_EQ(b[3]->findChild<Phrase*>()->texte(),
              QStringLiteral("« Note » diffère selon « Zone » : la moyenne va de 3,50 (Nord) à 3,50 (Nord)."));
  }
  {
    // Normality not met: the rank-test condition alone, even with Levene's.
    Json j = Json::parse(moyennesDeBase);
    // The base reply also says that the variances are equal. Expecting no met condition at all
    // checks that this line disappears once normality fails.
    j["conditions"]["normalite"] = false;
    j["test"]["p"] = 0.05;
    Blocs b(AnalyseVue::_moyennes(moyennesContexte(), Resultat{GenreResultat::moyennes, j, {"Nord", "Sud", "Est"}}));
    EXPECT_EQ(b[3]->findChildren<QWidget*>(QStringLiteral("conditionNonRemplie")).size(), 1);
    EXPECT_EQ(b[3]->findChildren<QWidget*>(QStringLiteral("conditionRemplie")).size(), 0);
    EXPECT_EQ(b[3]->findChild<Phrase*>()->texte(),
              QStringLiteral("Pas de différence nette de « Note » selon « Zone » : les écarts observés peuvent venir "
                             "du hasard."));
  }
  {
    // No test: the alert stands for the card, the comparisons still show.
    Json j = Json::parse(moyennesDeBase);
    // The pairs are a separate part of the reply, so they survive the removal of the test. The
    // reading goes with the card, hence no sentence anywhere under the root.
    j.erase("test");
    Blocs b(AnalyseVue::_moyennes(moyennesContexte(), Resultat{GenreResultat::moyennes, j, {"Nord", "Sud", "Est"}}));
    EXPECT_EQ(b.genres(), (QStringList{"tableau", "note", "note", "alerte", "", "tableauPaires"}));
    EXPECT_EQ(b.racine->findChild<Phrase*>(), nullptr);
  }
}

TEST(VueMoyennes, MoyennesPonderees) {
  const Resultat r = resultat(GenreResultat::moyennes, moyennesDeBase, {"Nord", "Sud", "Est"});
  EXPECT_TRUE(AnalyseVue::_moyennesPonderees(moyennesContexte(), r).isEmpty());
  essais::Langue fr(QLocale::French);
  ContexteVue c = moyennesContexte();
  c.redressement = QStringLiteral("Sexe");
  // Two means for three groups: one present, one empty and one beyond the end of the list. The
  // last two must read the same, as a faint "Aucune personne".
  c.moyennesPonderees = Nombres{3.456, std::nullopt};
  Blocs b(AnalyseVue::_moyennesPonderees(c, r));
  EXPECT_EQ(texte(b[0]), QStringLiteral("Moyennes pondérées (redressement sur : Sexe). Le test ci-dessus reste calculé "
                                        "sur les effectifs bruts."));
  const auto l = cases(b[1]);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(textes(l[0]), (QStringList{"Nord", "3,46"}));
  EXPECT_TRUE(l[0][1].gras);
  EXPECT_EQ(textes(l[1]), (QStringList{"Sud", "Aucune personne"}));
  EXPECT_TRUE(l[1][1].discret);
  EXPECT_EQ(textes(l[2]), (QStringList{"Est", "Aucune personne"}));
}

// ---- Correlations ---------------------------------------------------------

TEST(VueCorrelations, DeuxVariables) {
  // The sign of r chooses the direction and its size the strength: -0.35 reads as moderate and
  // 0.62 as strong. A p of 0.05 or more replaces both with "no clear link", which is the last
  // case. A p under 0.001 is written as a bound instead of a rounded zero.
  const struct {
    double r, p;
    bool choisie;
    QLocale::Language langue;
    const char* ligne;
    const char* lecture;
  } cas[] = {
      {-0.35, 0.002, false, QLocale::French, "r de Pearson = -0,35 ; p = 0,002 ; n = 120",
       "Lien négatif moyen entre « Âge » et « Revenu » : quand l'une augmente, l'autre diminue."},
      {-0.35, 0.002, true, QLocale::English, "Pearson's r = -0.35; p = 0.002; n = 120",
       "Moderate negative link between “Âge” and “Revenu”: when one increases, the other decreases."},
      {0.62, 0.0001, false, QLocale::English, "Pearson's r = 0.62; p < 0.001; n = 120",
       "Strong positive link between “Âge” and “Revenu”: when one increases, so does the other."},
      {0.12, 0.05, false, QLocale::French, "r de Pearson = 0,12 ; p = 0,050 ; n = 120",
       "Aucun lien net entre « Âge » et « Revenu » : les écarts observés peuvent venir du hasard."},
  };
  for (const auto& x : cas) {
    essais::Langue l(x.langue);
    // Only the pair (0, 1) has an interval, so the card must read that half of the matrix. The
    // interval is the same for all cases and is printed as given, whatever r is.
    Json j = Json::parse(R"({"methode": "pearson", "effectif": 120, "manquants": 0, "niveau": 0.95,
                             "intervalles": [[null, [-0.5, -0.18]], [null, null]]})");
    // Both matrices are symmetric, as in a real reply: 1 on the diagonal of the coefficients, and
    // null on that of p, where a variable meets itself.
    j["coefficients"] = Json::array({Json::array({1, x.r}), Json::array({x.r, 1})});
    j["p"] = Json::array({Json::array({nullptr, x.p}), Json::array({x.p, nullptr})});
    ContexteVue c;
    c.methodeChoisie = x.choisie;
    Blocs b(AnalyseVue::_correlations(c, Resultat{GenreResultat::correlations, j, {"Âge", "Revenu"}}));
    // Two variables give a single card and no matrix. This check stops the test on failure because
    // the lines below use the first block.
    ASSERT_EQ(b.genres(), (QStringList{"carteTest"}));
    const QString tout = texte(b[0]);
    EXPECT_TRUE(tout.contains(QString::fromUtf8(x.ligne))) << tout.toStdString();
    EXPECT_EQ(b[0]->findChild<Phrase*>()->texte(), QString::fromUtf8(x.lecture));
    // The label belongs to a suggested method and goes away when the user has picked the method.
    EXPECT_EQ(b[0]->findChild<TmEtiquette*>() != nullptr, !x.choisie);
    EXPECT_TRUE(tout.contains(x.langue == QLocale::French ? QStringLiteral("Intervalle de confiance à 95 % : de -0,50 à -0,18.")
                                                          : QStringLiteral("95% confidence interval: -0.50 to -0.18.")));
  }
}

TEST(VueCorrelations, MatriceDeTroisVariables) {
  essais::Langue fr(QLocale::French);
  const Resultat r = resultat(GenreResultat::correlations,
                              R"({"methode": "spearman", "effectif": 50, "manquants": 2,
                                  "coefficients": [[1, 0.5, -0.1], [0.5, 1, 0.2], [-0.1, 0.2, 1]],
                                  "p": [[null, 0.0002, 0.05], [0.0002, null, 0.04], [0.05, 0.04, null]]})",
                              {"A", "B", "C"});
  // From three variables on, a matrix replaces the card, and there is no sentence, since no single
  // pair sums it up.
  Blocs b(AnalyseVue::_correlations({}, r));
  EXPECT_EQ(b.genres(), (QStringList{"tableau", "note"}));
  const auto l = cases(b[0]);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(textes(l[0]), (QStringList{"A", "1,00", "0,50 (p < 0,001)", "-0,10 (p = 0,050)"}));
  // Column 0 holds the variable's name, so the diagonal of row 0 is at index 1. It is faint and
  // carries no p.
  EXPECT_TRUE(l[0][1].discret);
  EXPECT_FALSE(l[0][1].accent);
  EXPECT_TRUE(l[0][2].accent);
  // As elsewhere, 0.05 is not enough for a highlight; the 0.04 between B and C, at [1][3], is.
  EXPECT_FALSE(l[0][3].accent);
  EXPECT_TRUE(l[1][3].accent);
  EXPECT_EQ(b.racine->findChild<Phrase*>(), nullptr);
  EXPECT_EQ(texte(b[1]), QStringLiteral("2 personnes écartées : il leur manque une réponse."));
}

// ---- Reliability ----------------------------------------------------------

TEST(VueFiabilite, SeuilsDAlphaEtItems) {
  // The limits 0.90 and 0.70 belong to the better class. 0.6999 would be displayed as 0,70 but
  // fails, so the class must be chosen on the exact value and not on the rounded one.
  const struct {
    double alpha;
    bool remplie;
    const char* texte;
  } cas[] = {
      {0.90, true, "Cohérence excellente : les items mesurent bien la même chose."},
      {0.85, true, "Bonne cohérence : l'échelle est fiable."},
      {0.70, true, "Cohérence acceptable (alpha d'au moins 0,70)."},
      {0.6999, false, "Cohérence insuffisante (alpha inférieur à 0,70) : l'échelle n'est pas fiable telle quelle. "
                      "Regardez la colonne « Alpha sans l'item »."},
  };
  essais::Langue fr(QLocale::French);
  for (const auto& x : cas) {
    Json j = Json::parse(R"({"items": 3, "effectif": 200, "moyennes": [3.1, 2.9, 3.4], "ecarts_types": [1, 1.1, 0.9],
                             "correlation_item_total": [0.6, 0.55, 0.2], "manquants": 0})");
    j["alpha"] = x.alpha;
    // Removing the items lowers the alpha, leaves it equal and raises it, in that order. The
    // middle one checks that an equal alpha is not highlighted.
    j["alpha_sans_item"] = Json::array({x.alpha - 0.05, x.alpha, x.alpha + 0.01});
    for (const bool compact : {false, true}) {
      ContexteVue c;
      c.compact = compact;
      Blocs b(AnalyseVue::_fiabilite(c, Resultat{GenreResultat::fiabilite, j, {"i1", "i2", "i3"}}));
      // The compact layout goes from five columns to three and adds a note after the table.
      EXPECT_EQ(b.genres(), compact ? (QStringList{"carteTest", "tableau", "note"}) : (QStringList{"carteTest", "tableau"}));
      auto* carte = b[0];
      EXPECT_EQ(carte->findChild<TmEtiquette*>(), nullptr);
      EXPECT_EQ(carte->findChild<Phrase*>(), nullptr);
      EXPECT_EQ(carte->findChildren<QWidget*>(x.remplie ? QStringLiteral("conditionRemplie")
                                                         : QStringLiteral("conditionNonRemplie"))
                    .size(),
                1);
      EXPECT_TRUE(texte(carte).contains(QString::fromUtf8(x.texte))) << x.alpha;
      const auto l = cases(b[1]);
      EXPECT_EQ(titres(b[1]).size(), compact ? 3 : 5);
      // Only the item whose removal raises the alpha is highlighted.
      EXPECT_FALSE(l[0].back().accent);
      EXPECT_FALSE(l[1].back().accent);
      EXPECT_TRUE(l[2].back().accent);
    }
  }
  // A reply without any figure per item and without labels must still give its card.
  Json j = Json::parse(R"({"alpha": 0.81, "items": 4, "effectif": 220})");
  Blocs b(AnalyseVue::_fiabilite({}, Resultat{GenreResultat::fiabilite, j, {}}));
  EXPECT_TRUE(texte(b[0]).contains(QStringLiteral("Alpha de Cronbach = 0,81 (4 items, n = 220)")));
}

// ---- Rendering ------------------------------------------------------------

class RenduVues : public ::testing::TestWithParam<essais::Variante> {};

// The views the survey made by R cannot show: a multiple choice, and a
// binary variable with its interval, weighted.
TEST_P(RenduVues, ChoixMultipleEtBinaireEnPng) {
  const essais::Variante v = GetParam();
  // TM_SORTIES_TESTS is a macro that must expand to a string literal, since it is joined to the
  // rest of the path at compile time. mkpath() creates the missing parents and accepts a folder
  // that already exists.
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/analyse-vues");
  QDir().mkpath(dossier);
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l10n(langue);
    // One context serves both views: the measure brings out the interval note, and the weighting
    // its own table.
    ContexteVue c;
    c.compact = v.compact;
    c.mesureVariable = QStringLiteral("binaire");
    c.redressement = QStringLiteral("Région");
    c.triPondere = resultat(GenreResultat::tri, R"({"effectifs": [112, 88], "ponderes": [104.5, 95.5],
                                                    "pourcentages": [52.25, 47.75]})",
                            {"Oui", "Non"});
    // Until they are added to the layout of the page, these blocks have no owner in this test.
    QList<QWidget*> blocs = AnalyseVue::_choixMultiple(
        c, resultat(GenreResultat::choixMultiple,
                    R"({"effectifs": [130, 96, 41], "sur_repondants": [65, 48, 20.5],
                        "sur_reponses": [48.7, 36, 15.4], "repondants": 200})",
                    {"Radio", "Télévision", "Internet"}));
    blocs << AnalyseVue::_tri(c, resultat(GenreResultat::tri,
                                          R"({"effectifs": [112, 88], "pourcentages": [56, 44], "cumules": [56, 100],
                                              "total": 200, "modes": [0], "manquants": 4,
                                              "intervalles": [[49.1, 62.7], [37.3, 50.9]]})",
                                          {"Oui", "Non"}));
    // The page is a local of the loop: it takes the blocks over through its layout and deletes
    // them at the end of each language, after the image has been made.
    QWidget page;
    auto* l = new QVBoxLayout(&page);
    l->setContentsMargins(24, 24, 24, 24);
    l->setSpacing(16);
    // The blocks are laid out in the order ordonner() returns, which depends on whether the
    // variant is compact.
    for (QWidget* b : AnalyseVue::ordonner(blocs, v.compact)) l->addWidget(b);
    const QImage image = essais::rendreVariante(&page, v);
    // Variant and language are both in the name, so the images of one run do not overwrite those
    // of another.
    const QString nom = QStringLiteral("/choix-multiple-binaire-%1-%2.png")
                            .arg(QString::fromLatin1(v.nom), langue == QLocale::French ? "fr" : "en");
    // The check is that the image could be written. Its look is compared with nothing here and is
    // left to whoever opens the file.
    EXPECT_TRUE(image.save(dossier + nom));
  }
}

// Runs the test once for each variant, and each run writes two images, one in French and one in
// English. GoogleTest requires the names given by nomVariante to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Themes, RenduVues, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
