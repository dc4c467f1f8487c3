// The analysis screen over the survey made by R, on the real engine: the
// frequency table, the cross table, the comparison of means, a correlation
// and a scale's reliability, each test line equal to R's figures written the
// same way; and every view and the pickers drawn in the six looks, in French
// and English, with and without a weighting.
#include "features/analyse/analyse_vue.h"

#include "../../moteur/enquete_r_projet.h"
#include "../../moteur/references/enquete_r.h"
#include "design/carte.h"
#include "design/composants_donnees.h"
#include "design/texte.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

// The lookup uses at, so a name missing from R's figures throws and fails the test instead of
// yielding an empty list. The result is a reference into the shared table, not a copy.
const std::vector<double>& r(const char* nom) { return references_r::enquete.at(nom); }

// R's figure as the French screen writes it: fixed decimals, decimal comma.
QString fr(double x, int decimales) {
  // QString::number ignores the locale and writes a point, hence the replacement: 3.14159 with 2
  // decimals gives "3,14". With 0 decimals there is no point to replace.
  return QString::number(x, 'f', decimales).replace(QLatin1Char('.'), QLatin1Char(','));
}

// One survey project, built once per suite and shared by its tests, which reach it through
// chemin(). What a test writes into the file is therefore still there for the next test of the
// suite, unless the test undoes it.
class AnalyseR : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dossier_ = new QTemporaryDir;
    essais::creerProjetEnquete(chemin());
  }
  static void TearDownTestSuite() { delete dossier_; }
  static QString chemin() { return dossier_->filePath(QStringLiteral("enquete.tessamuro")); }

  // Finds a variable's id from its name, since the analysis roles are filled by id. An unknown
  // name gives an empty id.
  static QString id(const DonneesEtat& d, const char* nom) {
    for (const Variable& v : d.tableau()->variables())
      if (v.nom == QLatin1String(nom)) return v.id;
    return {};
  }
  static void finir(AnalyseEtat& e) {
    // A change signal does not prove that the work is over, so the state is asked again after each
    // one. The 60 seconds apply to each wait, not to the whole loop. On a timeout the assertion
    // leaves this function only; the calling test goes on.
    while (e.occupe()) {
      QSignalSpy fin(&e, &AnalyseEtat::changed);
      ASSERT_TRUE(fin.wait(60000)) << "the computation never ended";
    }
    essais::attendre();
  }
  // The test line of the card shown: its first text in the line's font.
  static QString ligneDeTest(const AnalyseVue& v) {
    auto* carte = essais::trouver<TmCarte>(v, "carteTest");
    if (!carte) return {};
    const auto textes = carte->findChildren<TmTexte*>();
    // The line is the second text found in the card. A missing card or a single text gives an
    // empty string, which cannot equal an expected line.
    return textes.size() > 1 ? textes.at(1)->texte() : QString();
  }
  static QString phrase(const AnalyseVue& v) {
    auto* p = v.findChild<Phrase*>();
    return p ? p->texte() : QString();
  }

  static inline QTemporaryDir* dossier_ = nullptr;
};

// One state and one view go through five analyses in turn. Each step shows the analysis, fills its
// roles, then waits with finir before reading the view, because the card and the sentence belong
// to the last result.
TEST_F(AnalyseR, LignesDeTestEgalesAuxValeursDeR) {
  essais::Langue l(QLocale::French);
  DonneesEtat d(chemin());
  AnalyseEtat e(d);
  AnalyseVue v(e, false, false, {});

  // Frequencies of the zone: "9" and no answer are the 27 missing.
  e.choisir(QStringLiteral("variable"), id(d, "zone"));
  finir(e);
  auto* t = essais::trouver<TmTableau>(v, "tableau");
  ASSERT_NE(t, nullptr);
  // Row 1 is "Sud", the same position as index 1 in R's counts and percentages.
  const std::vector<TmCase> sud = t->parametres().cellules(1);
  EXPECT_EQ(sud[1].texte, fr(r("tri.effectifs")[1], 0));
  EXPECT_EQ(sud[2].texte, fr(r("tri.pourcentages")[1], 1) + QStringLiteral(" %"));
  EXPECT_EQ(phrase(v), QStringLiteral("La réponse la plus fréquente est « Sud » (%1 %). %2 non-réponses, comptées à "
                                      "part.")
                           .arg(fr(r("tri.pourcentages")[1], 1), fr(r("tri.manquants")[0], 0)));

  // Cross table of zone by sex.
  e.montrer(Analyse::croise);
  e.choisir(QStringLiteral("ligne"), id(d, "zone"));
  e.choisir(QStringLiteral("colonne"), id(d, "sexe"));
  finir(e);
  // The n of the line is the sum of R's cell counts, so it covers only the answers that entered
  // the table.
  double n = 0;
  for (double x : r("croise.effectifs")) n += x;
  EXPECT_EQ(ligneDeTest(v), QStringLiteral("χ² (%1, n = %2) = %3 ; p = %4 ; V de Cramér = %5")
                                .arg(fr(r("croise.ddl")[0], 0), fr(n, 0), fr(r("croise.khi2")[0], 2),
                                     fr(r("croise.p")[0], 3), fr(r("croise.v")[0], 2)));

  // Age by sex: Student's or Welch's test, as the engine chose by Levene's.
  e.montrer(Analyse::moyennes);
  e.choisir(QStringLiteral("mesure"), id(d, "age"));
  e.choisir(QStringLiteral("groupe"), id(d, "sexe"));
  finir(e);
  // R's lists hold the statistic, the degrees of freedom and p, in that order. Student's degrees
  // are written whole and Welch's with one decimal. Only the start is compared, as the line goes
  // on after p.
  const QString ligne = ligneDeTest(v);
  const std::vector<double>& student = r("moyennes.student");
  const std::vector<double>& welch = r("moyennes.welch");
  const QString attenduStudent =
      QStringLiteral("t (%1) = %2 ; p = %3 ; ").arg(fr(student[1], 0), fr(student[0], 2), fr(student[2], 3));
  const QString attenduWelch =
      QStringLiteral("t (%1) = %2 ; p = %3 ; ").arg(fr(welch[1], 1), fr(welch[0], 2), fr(welch[2], 3));
  EXPECT_TRUE(ligne.startsWith(attenduStudent) || ligne.startsWith(attenduWelch)) << ligne.toStdString();
  EXPECT_EQ(phrase(v), QStringLiteral("Pas de différence nette de « age » selon « sexe » : les écarts observés peuvent "
                                      "venir du hasard."));

  // Pearson's correlation of age and income.
  e.montrer(Analyse::correlations);
  e.basculer(QStringLiteral("variables"), id(d, "age"));
  e.basculer(QStringLiteral("variables"), id(d, "revenu"));
  e.choisirMethode(QStringLiteral("pearson"));
  finir(e);
  EXPECT_EQ(ligneDeTest(v), QStringLiteral("r de Pearson = %1 ; p < 0,001 ; n = %2")
                                .arg(fr(r("pearson")[0], 2), fr(r("pearson")[2], 0)));
  // The expected line has "p < 0,001" in plain text, since three decimals would turn 0.0004 into
  // "0,000". This check ties that text to R's own p.
  EXPECT_LT(r("pearson")[1], 0.001);

  // Cronbach's alpha of the four items.
  e.montrer(Analyse::fiabilite);
  for (const char* item : {"item1", "item2", "item3", "item4"}) e.basculer(QStringLiteral("items"), id(d, item));
  finir(e);
  EXPECT_EQ(ligneDeTest(v), QStringLiteral("Alpha de Cronbach = %1 (4 items, n = %2)")
                                .arg(fr(r("alpha")[0], 2), fr(r("alpha")[1], 0)));
}

// ---- Rendering ------------------------------------------------------------

void enregistrer(const QImage& image, const QString& nom) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/analyse-vues");
  QDir().mkpath(dossier);
  const QString chemin = dossier + QLatin1Char('/') + nom + QStringLiteral(".png");
  ASSERT_TRUE(image.save(chemin)) << chemin.toStdString();
}

class RenduAnalyseR : public AnalyseR, public ::testing::WithParamInterface<essais::Variante> {};

// Each variant draws seven screens unweighted and four weighted, in two languages: 14 + 8 = 22
// pictures.
TEST_P(RenduAnalyseR, VuesEtChoixEnPng) {
  const essais::Variante variante = GetParam();
  struct Choix {
    const char* nom;
    Analyse analyse;
    std::vector<std::pair<const char*, const char*>> roles;  // role, variable
  };
  const std::vector<Choix> choix{
      {"tri", Analyse::tri, {{"variable", "zone"}}},
      {"resume", Analyse::tri, {{"variable", "revenu"}}},
      {"croise", Analyse::croise, {{"ligne", "zone"}, {"colonne", "satisfait"}}},
      {"moyennes", Analyse::moyennes, {{"mesure", "revenu"}, {"groupe", "zone"}}},
      {"correlation", Analyse::correlations, {{"variables", "age"}, {"variables", "revenu"}}},
      {"matrice", Analyse::correlations, {{"variables", "age"}, {"variables", "revenu"}, {"variables", "item1"}}},
      {"fiabilite", Analyse::fiabilite,
       {{"items", "item1"}, {"items", "item2"}, {"items", "item3"}, {"items", "item4"}}},
  };
  // The unweighted pass comes first because the weighting is written into the project file itself.
  for (const bool pondere : {false, true}) {
    if (pondere)
      FichierProjet::avec(chemin(), [](FichierProjet& f) {
        const Tableau t = Tableau::lire(f);
        for (const Variable& v : t.variables())
          if (v.nom == QLatin1String("sexe"))
            f.enregistrerElement(
                Json{{"ponderation", {{"variable", json_souple::utf8(v.id)}, {"parts", {{"1", 0.52}, {"2", 0.48}}}}}},
                QStringLiteral("plan_echantillon"), QStringLiteral("plan_echantillon"));
      });
    for (const auto langue : {QLocale::French, QLocale::English}) {
      essais::Langue l10n(langue);
      // Opened after the weighting is written, so that the state reads the file as this pass needs
      // it.
      DonneesEtat d(chemin());
      AnalyseEtat e(d);
      for (const Choix& c : choix) {
        if (pondere && c.analyse != Analyse::tri && c.analyse != Analyse::croise && c.analyse != Analyse::moyennes)
          continue;
        e.montrer(c.analyse);
        for (const auto& [role, nom] : c.roles) {
          const QString r = QString::fromLatin1(role);
          if (r == QLatin1String("variables") || r == QLatin1String("items")) {
            // basculer is a toggle: called on a variable already in use, it would take it out.
            if (!e.utilisee(*d.tableau()->variable(id(d, nom)))) e.basculer(r, id(d, nom));
          } else {
            e.choisir(r, id(d, nom));
          }
        }
        finir(e);
        ASSERT_TRUE(e.resultat()) << c.nom;
        // "tri" and "resume" share the same analysis, so the name tells them apart; only the
        // frequency table is checked for weighting.
        if (pondere && c.analyse == Analyse::tri && QLatin1String(c.nom) == QLatin1String("tri")) {
          EXPECT_TRUE(e.triPondere()) << c.nom;
        }
        // The two correlation screens are drawn in the simple layout, the others in the standard
        // one.
        AnalyseVue vue(e, c.analyse == Analyse::correlations, variante.compact, {});
        vue.resize(variante.largeur, 1500);
        TmTheme::appliquer(&vue, variante.theme());
        vue.show();
        essais::attendre();
        enregistrer(vue.grab().toImage(),
                    QStringLiteral("%1%2-%3-%4")
                        .arg(QString::fromLatin1(c.nom), pondere ? "-pondere" : "", QString::fromLatin1(variante.nom),
                             langue == QLocale::French ? "fr" : "en"));
        // Remove the list choices again for the next one.
        for (const auto& [role, nom] : c.roles) {
          const QString r = QString::fromLatin1(role);
          // A second toggle empties the lists, so that one screen's variables do not join the next
          // one's. Roles holding a single variable are simply overwritten.
          if (r == QLatin1String("variables") || r == QLatin1String("items")) e.basculer(r, id(d, nom));
        }
      }
    }
    if (pondere)
      FichierProjet::avec(chemin(), [](FichierProjet& f) {
        // An empty plan replaces the weighting. Without this, the next variant, which shares the
        // project, would draw its unweighted pass with weights.
        f.enregistrerElement(Json::object(), QStringLiteral("plan_echantillon"), QStringLiteral("plan_echantillon"));
      });
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduAnalyseR, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
