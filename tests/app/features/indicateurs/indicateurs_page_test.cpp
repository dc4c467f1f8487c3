// The indicators screen over real project files and the real engine: the
// number reader and the score writer, each indicator tab with its defaults,
// its refusals and its breakdown, the importance-satisfaction matrix, the
// logical framework, and the page drawn in the six looks.
#include "features/indicateurs/indicateurs_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/carte.h"
#include "design/composants_donnees.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "features/donnees/donnees_etat.h"
#include "projet/fichier_projet.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace tessamuro {
namespace {

using essais::trouver;

// ---- reading and writing numbers ----

TEST(LireNombre, CeQueTapeUnePersonne) {
  const struct {
    const char* texte;
    // An empty value means that the text is refused. That differs from "0", which is a valid
    // number.
    std::optional<double> attendu;
  } cas[] = {
      {"12,5", 12.5},    {"12.5", 12.5},     {" 1 000,5 ", 1000.5}, {"-3", -3.0},     {"+4", 4.0},
      {"1e3", 1000.0},   {".5", 0.5},        {"0", 0.0},            {"", std::nullopt}, {"  ", std::nullopt},
      {"abc", std::nullopt}, {"1.2.3", std::nullopt}, {"1,2,3", std::nullopt}, {"12 %", std::nullopt},
      // Nothing infinite or undefined reaches a request.
      {"inf", std::nullopt}, {"-inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt},
      {"-1e999", std::nullopt}, {"1e", std::nullopt}, {"0x10", std::nullopt},
  };
  // The doubles can be compared exactly, because each expected value, such as 12.5 or 1000.5, has
  // an exact binary form.
  for (const auto& c : cas) EXPECT_EQ(indicateurs_page::lireNombre(QString::fromUtf8(c.texte)), c.attendu) << c.texte;
}

TEST(EcrireScore, SigneDesUnPlein) {
  const struct {
    // The sign follows the rounded value, not the raw one: 0.6 becomes "+1", but 0.4 and -0.4 both
    // become a bare "0", never "+0" or "-0".
    double score;
    const char* fr;
    const char* en;
  } cas[] = {
      {35.4, "+35", "+35"}, {0.4, "0", "0"},     {0.6, "+1", "+1"},   {-12.6, "-13", "-13"},
      {-5.2, "-5", "-5"},   {23.9, "+24", "+24"}, {-0.4, "0", "0"},   {100, "+100", "+100"},
      {-100, "-100", "-100"}, {0, "0", "0"},
  };
  for (const auto& c : cas) {
    // Both languages are checked on each row, since the writer takes the localizations as an
    // argument. For these scores they must give the same text.
    EXPECT_EQ(indicateurs_page::ecrireScore(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)), c.score),
              QString::fromUtf8(c.fr))
        << c.score;
    EXPECT_EQ(indicateurs_page::ecrireScore(app_localizations::lookupAppLocalizations(QLocale(QLocale::English)), c.score),
              QString::fromUtf8(c.en))
        << c.score;
  }
}

// ---- the screen ----

// Twenty interviews: a 0-10 recommendation held as text codes, a 1-5
// satisfaction, a 1-4 effort, sex, a region whose third category nobody
// chose, age, and a free text.
constexpr const char* recommandations[] = {"0", "3", "5", "6", "6", "7", "7", "8", "8", "8",
                                           "7", "9", "9", "10", "10", "9", "10", "9", "10", "9"};

// The data are regular so that the expected figures can be worked out by hand. The recommendation
// has 5 ratings from 0 to 6, 6 of 7 or 8 and 9 of 9 or 10, with a sum of 150 and so a mean of
// 7.50.
class PageIndicateurs : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("indicateurs.tessamuro"));
    FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Indicateurs"));
    const auto m = [](const QString& code, const QString& libelle) { return Modalite{code, libelle, false}; };
    QList<Modalite> onze;
    for (int i = 0; i <= 10; ++i) onze << m(QString::number(i), QString::number(i));
    // The free text gets no answers and its id is not kept. It is there to check that the
    // selectors leave it out.
    f.ajouterVariable(QStringLiteral("avis"), QStringLiteral("texte"), {}, {});
    reco_ = f.ajouterVariable(QStringLiteral("reco"), QStringLiteral("echelle"), QStringLiteral("Recommandation"), onze).id;
    note_ = f.ajouterVariable(QStringLiteral("note"), QStringLiteral("echelle"), QStringLiteral("Satisfaction"), {}).id;
    effort_ = f.ajouterVariable(QStringLiteral("effort"), QStringLiteral("echelle"), QStringLiteral("Effort"), {}).id;
    sexe_ = f.ajouterVariable(QStringLiteral("sexe"), QStringLiteral("choix_unique"), QStringLiteral("Sexe"),
                              {m("1", "Homme"), m("2", "Femme")})
                .id;
    region_ = f.ajouterVariable(QStringLiteral("region"), QStringLiteral("choix_unique"), QStringLiteral("Région"),
                                {m("1", "Nord"), m("2", "Sud"), m("3", "Est")})
                  .id;
    age_ = f.ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), QStringLiteral("Âge"), {}).id;
    for (int i = 0; i < 20; ++i) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
      // The recommendation is stored as text codes, while the satisfaction and the effort are
      // stored as JSON numbers. Both forms must be read as ratings.
      f.definirReponses(r.id, reco_, {Json(recommandations[i])});
      // The remainder spreads the ratings evenly: each value from 1 to 5 comes four times, with a
      // mean of 3. The effort below takes each value from 1 to 4 five times, with a mean of 2.5.
      f.definirReponses(r.id, note_, {Json(1 + i % 5)});
      f.definirReponses(r.id, effort_, {Json(1 + i % 4)});
      // Even positions are men and odd ones women, ten of each. The region splits 12 to 8, and the
      // ages run from 20 to 39, with a mean of 29.5.
      f.definirReponses(r.id, sexe_, {Json(i % 2 == 0 ? "1" : "2")});
      f.definirReponses(r.id, region_, {Json(i < 12 ? "1" : "2")});
      f.definirReponses(r.id, age_, {Json(20 + i)});
      f.terminerEntretien(r.id);
    }
    // The project is closed before a screen opens the same file by its path.
    f.fermer();
  }

  // The order of the members matters. The page refers to the analysis, which refers to the data,
  // and members are destroyed in reverse order, so the page goes first.
  struct Ecran {
    std::unique_ptr<DonneesEtat> donnees;
    std::unique_ptr<AnalyseEtat> analyse;
    std::unique_ptr<IndicateursPage> page;
    int retours = 0;
  };

  // Opens the page on a project file, at a chosen width and with or without the engine. The result
  // lives on the heap because the return callback keeps its address, which must stay valid after
  // this function ends.
  static std::unique_ptr<Ecran> ouvrir(const QString& chemin, int largeur = 1280, bool moteur = true) {
    auto e = std::make_unique<Ecran>();
    e->donnees = std::make_unique<DonneesEtat>(chemin);
    // Passing std::nullopt explicitly makes a state without an engine, while leaving the argument
    // out uses the default one.
    e->analyse = moteur ? std::make_unique<AnalyseEtat>(*e->donnees)
                        : std::make_unique<AnalyseEtat>(*e->donnees, std::nullopt);
    e->page = std::make_unique<IndicateursPage>(*e->analyse, [p = e.get()] { ++p->retours; });
    e->page->resize(largeur, 900);
    e->page->show();
    essais::attendre();
    return e;
  }

  // A missing widget gives an empty string, so a comparison with an expected text fails cleanly
  // instead of dereferencing null.
  static QString texte(const QWidget& w, const char* nom) {
    auto* t = trouver<TmTexte>(w, QString::fromLatin1(nom));
    return t ? t->texte() : QString();
  }

  // Null when the box or the table inside it is absent, so tests use it both to read the breakdown
  // and to prove that there is none.
  static TmTableau* tableauDetail(const QWidget& w) {
    auto* boite = trouver<QWidget>(w, QStringLiteral("tableauDetail"));
    return boite ? boite->findChild<TmTableau*>() : nullptr;
  }

  QTemporaryDir dossier_;
  QString chemin_;
  QString reco_, note_, effort_, sexe_, region_, age_;
};

TEST_F(PageIndicateurs, CadreEnteteEtOnglets) {
  // The language is set before the page is built, because the checks compare full translated
  // sentences.
  essais::Langue fr(QLocale::French);
  auto e = ouvrir(chemin_);
  IndicateursPage& p = *e->page;
  auto* barre = p.findChild<TmBarreHaute*>();
  ASSERT_NE(barre, nullptr);
  EXPECT_TRUE(essais::textesVisibles(*barre).contains(QStringLiteral("20 personnes analysées")));
  auto* onglets = p.findChild<TmOnglets*>();
  // An assertion, because index 5 is used further down to click the last tab.
  ASSERT_EQ(onglets->onglets().size(), 6);
  QStringList noms;
  for (auto* o : onglets->onglets()) noms << o->text();
  EXPECT_EQ(noms, (QStringList{"NPS", "Satisfaction", "Effort client", "Prévalence", "Importance et satisfaction",
                               "Cadre logique"}));
  // No tab has been chosen yet, so this help text also shows that the page opens on the NPS.
  EXPECT_EQ(texte(p, "aide"),
            QStringLiteral("Note de 0 à 10. NPS = % de promoteurs, notes 9-10, moins % de détracteurs, notes 0-6."));
  onglets->onglets()[5]->click();
  essais::attendre();
  EXPECT_EQ(p.onglet(), OngletIndicateurs::cadre);
  EXPECT_EQ(texte(p, "aide"), QStringLiteral("(Atteint moins référence) divisé par (cible moins référence)."));
  trouver<TmBoutonIcone>(p, QStringLiteral("retour"))->click();
  EXPECT_EQ(e->retours, 1);
}

// The NPS of a 0-10 scale held as text codes is the share of 9-10 minus the
// share of 0-6, as scripts/references/indicateurs.R computes it: 20.
TEST_F(PageIndicateurs, NpsCommeLaReference) {
  essais::Langue fr(QLocale::French);
  auto e = ouvrir(chemin_);
  IndicateursPage& p = *e->page;
  // Rated questions only: the scales and the number.
  EXPECT_EQ(essais::valeurs(trouver<TmSelecteur>(p, QStringLiteral("etudiee"))),
            (QStringList{"Recommandation", "Satisfaction", "Effort", "Âge"}));
  // Nothing is computed until a question is chosen: the selector is filled, but there is no result
  // card.
  EXPECT_EQ(trouver<TmCarte>(p, QStringLiteral("resultatIndicateur")), nullptr);
  essais::choisir(trouver<TmSelecteur>(p, QStringLiteral("etudiee")), QStringLiteral("Recommandation"));
  essais::attendre();
  // 9 of 20 is 45 % and 5 of 20 is 25 %, which gives 45 - 25 = +20. The 6 passives count only in
  // the total.
  EXPECT_EQ(texte(p, "valeur"), QStringLiteral("+20"));
  EXPECT_EQ(texte(p, "legendeValeur"), QStringLiteral("NPS"));
  EXPECT_EQ(texte(p, "phraseIndicateur"),
            QStringLiteral("9 promoteurs (45,0 %), 6 passifs (30,0 %) et 5 détracteurs (25,0 %), sur 20 réponses."));
  // Only the sign of the lower bound is checked: with 20 answers the interval goes below zero
  // although the score is +20.
  EXPECT_TRUE(texte(p, "noteIntervalle").startsWith(QStringLiteral("Intervalle de confiance à 95 % : de -")))
      << texte(p, "noteIntervalle").toStdString();
  EXPECT_TRUE(texte(p, "noteIntervalle").endsWith(QStringLiteral(". Aucune non-réponse.")));

  // Ages are no 0-10 ratings.
  p.choisirEtudiee(age_);
  essais::attendre();
  auto* erreur = trouver<TmAlerte>(p, QStringLiteral("erreur"));
  ASSERT_NE(erreur, nullptr);
  // The ages run from 20 to 39, so not one of them fits the scale. The refusal must also remove
  // the result card of the previous question, as checked next.
  EXPECT_EQ(erreur->texte(),
            QStringLiteral("Le NPS demande des notes entières de 0 à 10. Cette variable contient d'autres valeurs."));
  EXPECT_EQ(trouver<TmCarte>(p, QStringLiteral("resultatIndicateur")), nullptr);
  // The controls stay usable.
  p.choisirEtudiee(reco_);
  essais::attendre();
  EXPECT_EQ(trouver<TmAlerte>(p, QStringLiteral("erreur")), nullptr);
}

TEST_F(PageIndicateurs, SeuilDeSatisfactionParDefautEtRempli) {
  essais::Langue fr(QLocale::French);
  auto e = ouvrir(chemin_);
  IndicateursPage& p = *e->page;
  p.choisirOnglet(OngletIndicateurs::satisfaction);
  // The default depends on the ratings found, so the threshold stays empty as long as no question
  // is chosen.
  EXPECT_EQ(p.seuilSatisfaction().texte(), QString());
  p.choisirEtudiee(note_);
  essais::attendre();
  // The default is one below the largest rating: 5 gives 4 here, and the effort further down,
  // whose largest is 4, gives 3.
  EXPECT_EQ(p.seuilSatisfaction().texte(), QStringLiteral("4"));
  // The ratings 4 and 5 come four times each, so 8 of 20, or 40 %. The mean does not depend on the
  // threshold and stays at 3,00 when it changes.
  EXPECT_EQ(texte(p, "phraseIndicateur"),
            QStringLiteral("8 personnes sur 20 donnent la note 4 ou plus. Note moyenne : 3,00."));
  EXPECT_EQ(texte(p, "valeur"), QStringLiteral("40,0 %"));
  // The pointer is kept to check later that typing does not replace the field, which would make
  // the user lose the focus.
  auto* champ = trouver<TmChamp>(p, QStringLiteral("seuil"));
  // Emptied, the field is filled again at once.
  essais::taper(champ, QString());
  // There is no wait before this check: the default must be back as soon as the field is emptied,
  // not after the next computation.
  EXPECT_EQ(essais::texteDe(champ), QStringLiteral("4"));
  essais::taper(champ, QStringLiteral("3"));
  essais::attendre();
  EXPECT_EQ(p.seuilSatisfaction().texte(), QStringLiteral("3"));
  EXPECT_EQ(texte(p, "phraseIndicateur"),
            QStringLiteral("12 personnes sur 20 donnent la note 3 ou plus. Note moyenne : 3,00."));
  // Typing keeps the field.
  EXPECT_EQ(trouver<TmChamp>(p, QStringLiteral("seuil")), champ);
  // A text that is no number asks nothing and shows no result.
  essais::taper(champ, QStringLiteral("3,"));
  essais::taper(champ, QStringLiteral("trois"));
  essais::attendre();
  // An unfinished entry is treated as a pause, not as a mistake: the old result goes away, but no
  // error is shown.
  EXPECT_EQ(trouver<TmCarte>(p, QStringLiteral("resultatIndicateur")), nullptr);
  EXPECT_EQ(trouver<TmAlerte>(p, QStringLiteral("erreur")), nullptr);
  // Another variable: its own default (largest effort 4 → 3).
  p.choisirEtudiee(effort_);
  essais::attendre();
  EXPECT_EQ(p.seuilSatisfaction().texte(), QStringLiteral("3"));
  p.choisirEtudiee(note_);
  essais::attendre();
  // What was typed for this question earlier is not remembered. Coming back to it gives the
  // default of 4 again.
  EXPECT_EQ(p.seuilSatisfaction().texte(), QStringLiteral("4"));
}

TEST_F(PageIndicateurs, SeuilDEffortGardeEntreVariables) {
  essais::Langue en(QLocale::English);
  auto e = ouvrir(chemin_);
  IndicateursPage& p = *e->page;
  p.choisirOnglet(OngletIndicateurs::effort);
  // Unlike the satisfaction threshold, this one starts at 2 before any question is chosen and does
  // not depend on the ratings.
  EXPECT_EQ(p.seuilEffort().texte(), QStringLiteral("2"));
  p.choisirEtudiee(effort_);
  essais::attendre();
  // Low ratings are the good ones here, so the count goes downwards: 1 and 2 come five times each,
  // which makes 10 of 20.
  EXPECT_EQ(texte(p, "phraseIndicateur"), QStringLiteral("10 people out of 20 give a rating of 2 or less. Mean rating: 2.50."));
  essais::taper(trouver<TmChamp>(p, QStringLiteral("seuil")), QStringLiteral("1"));
  p.choisirEtudiee(note_);
  essais::attendre();
  // The typed threshold belongs to the tab, so it survives the change of question. The new
  // question has four ratings of 1, hence 4 of 20 and 20.0%.
  EXPECT_EQ(p.seuilEffort().texte(), QStringLiteral("1"));
  EXPECT_EQ(texte(p, "phraseIndicateur"), QStringLiteral("4 people out of 20 give a rating of 1 or less. Mean rating: 3.00."));
  EXPECT_EQ(texte(p, "valeur"), QStringLiteral("20.0%"));
}

TEST_F(PageIndicateurs, PrevalenceAttendSonCas) {
  essais::Langue fr(QLocale::French);
  auto e = ouvrir(chemin_);
  IndicateursPage& p = *e->page;
  p.choisirOnglet(OngletIndicateurs::prevalence);
  essais::attendre();
  // This tab offers scales and choice questions. The age, a plain number, is left out, whereas the
  // NPS tab offers it and leaves out sex and region.
  EXPECT_EQ(essais::valeurs(trouver<TmSelecteur>(p, QStringLiteral("etudiee"))),
            (QStringList{"Recommandation", "Satisfaction", "Effort", "Sexe", "Région"}));
  EXPECT_EQ(trouver<TmSelecteur>(p, QStringLiteral("cas")), nullptr);
  p.choisirEtudiee(sexe_);
  essais::attendre();
  EXPECT_EQ(essais::valeurs(trouver<TmSelecteur>(p, QStringLiteral("cas"))), (QStringList{"Homme", "Femme"}));
  // A question alone is not enough: without a case to count there is no result, and no case is
  // chosen on the user's behalf.
  EXPECT_EQ(trouver<TmCarte>(p, QStringLiteral("resultatIndicateur")), nullptr);
  essais::choisir(trouver<TmSelecteur>(p, QStringLiteral("cas")), QStringLiteral("Femme"));
  essais::attendre();
  // The state keeps the code of the category, not the label shown in the selector.
  EXPECT_EQ(p.cas(), QStringLiteral("2"));
  EXPECT_EQ(texte(p, "phraseIndicateur"), QStringLiteral("10 cas sur 20 personnes."));
  EXPECT_EQ(texte(p, "valeur"), QStringLiteral("50,0 %"));
  // Another variable forgets the case.
  p.choisirEtudiee(region_);
  essais::attendre();
  // Codes are reused between questions: "2" means Femme for sex but Sud for the region, so keeping
  // it would count something else.
  EXPECT_EQ(p.cas(), std::nullopt);
  EXPECT_EQ(trouver<TmCarte>(p, QStringLiteral("resultatIndicateur")), nullptr);
}

TEST_F(PageIndicateurs, DetailPartageEtGroupeSansReponse) {
  essais::Langue fr(QLocale::French);
  auto e = ouvrir(chemin_);
  IndicateursPage& p = *e->page;
  // The entry for no breakdown comes first, which is why index 0 stands for it further down.
  EXPECT_EQ(essais::valeurs(trouver<TmSelecteur>(p, QStringLiteral("detail"))),
            (QStringList{"Aucun détail", "Recommandation", "Satisfaction", "Effort", "Sexe", "Région"}));
  p.choisirEtudiee(reco_);
  essais::attendre();
  essais::choisir(trouver<TmSelecteur>(p, QStringLiteral("detail")), QStringLiteral("Région"));
  essais::attendre();
  EXPECT_EQ(p.detail(), region_);
  EXPECT_EQ(texte(p, "titreDetail"), QStringLiteral("Détail par : Région"));
  TmTableau* t = tableauDetail(p);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->parametres().colonnes.size(), 4u);
  // Region 3 was never chosen but keeps its row, so an empty group shows up instead of
  // disappearing.
  ASSERT_EQ(t->parametres().nombreLignes, 3);
  // Rows follow the order of the categories, so index 2 is Est and index 0 is Nord.
  const std::vector<TmCase> est = t->parametres().cellules(2);
  EXPECT_EQ(est[0].texte, QStringLiteral("Est"));
  EXPECT_EQ(est[1].texte, QStringLiteral("0"));
  // An empty group shows a muted text in place of a score, since a share of zero answers has no
  // value. Its last cell stays blank.
  EXPECT_EQ(est[2].texte, QStringLiteral("Aucune réponse"));
  EXPECT_TRUE(est[2].discret);
  EXPECT_EQ(est[3].texte, QString());
  const std::vector<TmCase> nord = t->parametres().cellules(0);
  // The first twelve interviews are in the north, so the group holds 12 answers, and its score is
  // written in bold.
  EXPECT_EQ(nord[1].texte, QStringLiteral("12"));
  EXPECT_TRUE(nord[2].gras);

  // The same breakdown on the satisfaction tab.
  p.choisirOnglet(OngletIndicateurs::satisfaction);
  p.choisirEtudiee(note_);
  essais::attendre();
  // The breakdown was chosen on the NPS tab and not again here, so it is shared between the tabs.
  EXPECT_EQ(texte(p, "titreDetail"), QStringLiteral("Détail par : Région"));
  // Studied and breakdown at once: no breakdown, and not offered.
  p.choisirOnglet(OngletIndicateurs::prevalence);
  p.choisirEtudiee(region_);
  p.choisirCas(QStringLiteral("1"));
  essais::attendre();
  // A question cannot break itself down. The table goes away and the selector shows its first
  // entry, while the stored choice stays as it was.
  EXPECT_EQ(tableauDetail(p), nullptr);
  EXPECT_FALSE(essais::valeurs(trouver<TmSelecteur>(p, QStringLiteral("detail"))).contains(QStringLiteral("Région")));
  EXPECT_EQ(trouver<TmSelecteur>(p, QStringLiteral("detail"))->indexAffiche(), 0);
  EXPECT_EQ(texte(p, "phraseIndicateur"), QStringLiteral("12 cas sur 20 personnes."));
  EXPECT_EQ(p.detail(), region_);  // kept for the other tabs
}

TEST_F(PageIndicateurs, EtroitTroisColonnesEtSelecteursEmpiles) {
  essais::Langue fr(QLocale::French);
  auto e = ouvrir(chemin_, 800);
  IndicateursPage& p = *e->page;
  // A width of 800 is under the limit of the wide layout, and the default of 1280 is above it.
  EXPECT_FALSE(p.large());
  p.choisirEtudiee(reco_);
  p.choisirDetail(sexe_);
  essais::attendre();
  ASSERT_NE(tableauDetail(p), nullptr);
  // The narrow layout drops one of the four columns of the breakdown.
  EXPECT_EQ(tableauDetail(p)->parametres().colonnes.size(), 3u);
  auto* a = trouver<TmSelecteur>(p, QStringLiteral("etudiee"));
  auto* b = trouver<TmSelecteur>(p, QStringLiteral("detail"));
  // Both positions are converted to the coordinates of the page, because y() alone is relative to
  // the parent of each selector.
  EXPECT_GT(b->mapTo(&p, QPoint()).y(), a->mapTo(&p, QPoint()).y());
  p.resize(1280, 900);
  essais::attendre();
  EXPECT_TRUE(p.large());
  // The selectors are looked up again after the resize, so the check does not rely on the old
  // widgets surviving the change of layout.
  a = trouver<TmSelecteur>(p, QStringLiteral("etudiee"));
  b = trouver<TmSelecteur>(p, QStringLiteral("detail"));
  EXPECT_EQ(b->mapTo(&p, QPoint()).y(), a->mapTo(&p, QPoint()).y());
  EXPECT_EQ(tableauDetail(p)->parametres().colonnes.size(), 4u);
}

// A project of its own, with the given variables (name, type) and one
// interview answering "1" or 1 to each.
QString projet(const QTemporaryDir& dossier, const QString& nom, const QList<std::pair<QString, QString>>& variables,
               int entretiens = 1) {
  const QString chemin = dossier.filePath(nom + QStringLiteral(".tessamuro"));
  FichierProjet f = FichierProjet::creer(chemin, nom);
  QStringList ids;
  // The name also serves as the label. The ids are collected because answers are stored by id, not
  // by name.
  for (const auto& [n, type] : variables) ids << f.ajouterVariable(n, type, n, {}).id;
  for (int i = 0; i < entretiens; ++i) {
    const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
    // The answers cycle through 1, 2 and 3 whatever the type. With no interviews the loop does not
    // run, and the project has questions but no responses.
    for (const QString& id : ids) f.definirReponses(r.id, id, {Json(1 + i % 3)});
    f.terminerEntretien(r.id);
  }
  // Closed before the path is returned, since the caller opens the file again at once.
  f.fermer();
  return chemin;
}

TEST_F(PageIndicateurs, SansQuestionNoteeNiAChoix) {
  essais::Langue fr(QLocale::French);
  auto e = ouvrir(projet(dossier_, QStringLiteral("textes"),
                         {{QStringLiteral("avis"), QStringLiteral("texte")}, {QStringLiteral("jour"), QStringLiteral("date")}}));
  IndicateursPage& p = *e->page;
  // Neither a free text nor a date can be rated or counted, so each of these four tabs must
  // replace its controls with an explanation.
  for (auto o : {OngletIndicateurs::nps, OngletIndicateurs::satisfaction, OngletIndicateurs::effort,
                 OngletIndicateurs::prevalence}) {
    p.choisirOnglet(o);
    essais::attendre();
    auto* a = trouver<TmAlerte>(p, QStringLiteral("sansVariable"));
    ASSERT_NE(a, nullptr);
    // The message depends on what the tab needs: a choice question for the prevalence, a number or
    // a scale for the other three.
    EXPECT_EQ(a->texte(), o == OngletIndicateurs::prevalence
                              ? QStringLiteral("Ce projet n'a pas de question à choix.")
                              : QStringLiteral("Ce projet n'a pas de question notée (nombre ou échelle)."));
    EXPECT_EQ(trouver<TmSelecteur>(p, QStringLiteral("etudiee")), nullptr);
  }
  // Without responses the four tabs show the empty state, the framework its fields.
  auto vide = ouvrir(projet(dossier_, QStringLiteral("vide"), {{QStringLiteral("note"), QStringLiteral("nombre")}}, 0));
  EXPECT_NE(trouver<QWidget>(*vide->page, QStringLiteral("etatVide")), nullptr);
  EXPECT_TRUE(essais::textesVisibles(*vide->page).contains(QStringLiteral("Aucune personne analysée")));
  vide->page->choisirOnglet(OngletIndicateurs::cadre);
  vide->page->reference().setTexte(QStringLiteral("10"));
  vide->page->cible().setTexte(QStringLiteral("20"));
  vide->page->atteinte().setTexte(QStringLiteral("15"));
  essais::attendre();
  // (15 - 10) / (20 - 10) = 50 %. The logical framework works on typed values alone, so it needs
  // no interviews.
  EXPECT_EQ(texte(*vide->page, "valeur"), QStringLiteral("50,0 %"));
}

TEST_F(PageIndicateurs, MatriceTroisVariablesAlerteSeule) {
  essais::Langue fr(QLocale::French);
  auto e = ouvrir(projet(dossier_, QStringLiteral("trois"),
                         {{QStringLiteral("a"), QStringLiteral("nombre")},
                          {QStringLiteral("b"), QStringLiteral("nombre")},
                          {QStringLiteral("c"), QStringLiteral("echelle")},
                          {QStringLiteral("d"), QStringLiteral("texte")}},
                         3));
  e->page->choisirOnglet(OngletIndicateurs::matrice);
  essais::attendre();
  // The free text does not count, which leaves three rated questions, too few for the matrix. The
  // shared project has four (recommendation, satisfaction, effort and age) and does show the
  // criteria.
  EXPECT_NE(trouver<TmAlerte>(*e->page, QStringLiteral("peuDeVariables")), nullptr);
  EXPECT_EQ(trouver<TmCarte>(*e->page, QStringLiteral("critere")), nullptr);
  EXPECT_EQ(trouver<TmBouton>(*e->page, QStringLiteral("ajouterCritere")), nullptr);
}

TEST_F(PageIndicateurs, MatriceCriteresEtZones) {
  essais::Langue fr(QLocale::French);
  auto e = ouvrir(chemin_);
  IndicateursPage& p = *e->page;
  p.choisirOnglet(OngletIndicateurs::matrice);
  essais::attendre();
  // The cards are searched again at each call because criteria are added and removed during the
  // test. Only those visible in the page count.
  const auto cartes = [&] {
    QList<TmCarte*> r;
    for (auto* c : p.findChildren<TmCarte*>(QStringLiteral("critere")))
      if (c->isVisibleTo(&p)) r << c;
    return r;
  };
  const auto retirer = [&] {
    QList<TmBoutonIcone*> r;
    for (auto* b : p.findChildren<TmBoutonIcone*>(QStringLiteral("retirer")))
      if (b->isVisibleTo(&p)) r << b;
    return r;
  };
  EXPECT_EQ(cartes().size(), 2);
  // Two criteria are the minimum, so the remove buttons appear only from the third one on.
  EXPECT_TRUE(retirer().isEmpty());
  EXPECT_EQ(trouver<QWidget>(p, QStringLiteral("tableauMatrice")), nullptr);
  p.choisirCritere(0, true, reco_);
  p.choisirCritere(0, false, note_);
  essais::attendre();
  // One complete criterion gives no table: the second still has neither importance nor
  // satisfaction.
  EXPECT_EQ(trouver<QWidget>(p, QStringLiteral("tableauMatrice")), nullptr);
  p.choisirCritere(1, true, age_);
  p.choisirCritere(1, false, note_);  // the same variable may serve twice
  essais::attendre();
  auto* boite = trouver<QWidget>(p, QStringLiteral("tableauMatrice"));
  ASSERT_NE(boite, nullptr);
  const TmParametresTableau& t = boite->findChild<TmTableau*>()->parametres();
  ASSERT_EQ(t.nombreLignes, 2);
  // The row takes its name from the satisfaction variable, not from the importance one.
  EXPECT_EQ(t.cellules(0)[0].texte, QStringLiteral("Satisfaction"));
  EXPECT_EQ(t.cellules(0)[1].texte, QStringLiteral("7,50"));  // mean recommendation
  // The mean age: the values 20 to 39 add up to 590, and 590 / 20 = 29,50.
  EXPECT_EQ(t.cellules(1)[1].texte, QStringLiteral("29,50"));
  EXPECT_EQ(t.cellules(1)[2].texte, QStringLiteral("3,00"));
  for (int i = 0; i < 2; ++i) {
    const TmCase zone = t.cellules(i)[3];
    // Only the zone to improve first is in bold. The zones themselves are not fixed here, because
    // both criteria have the same satisfaction and so lie exactly on that boundary.
    EXPECT_EQ(zone.gras, zone.texte == QStringLiteral("À améliorer en priorité")) << zone.texte.toStdString();
  }
  // The boundaries are the means of the criteria: (7,50 + 29,50) / 2 = 18,50 for the importance
  // and (3,00 + 3,00) / 2 = 3,00 for the satisfaction.
  EXPECT_EQ(texte(p, "noteMatrice"),
            QStringLiteral("Frontières entre les zones : importance moyenne de 18,50, satisfaction moyenne de 3,00."));

  // Three criteria: each has a remove button; removing the second renumbers the third.
  trouver<TmBouton>(p, QStringLiteral("ajouterCritere"))->click();
  essais::attendre();
  // Only the importance is filled in, which leaves a mark to recognise this criterion by once it
  // has moved up.
  p.choisirCritere(2, true, effort_);
  essais::attendre();
  ASSERT_EQ(cartes().size(), 3);
  ASSERT_EQ(retirer().size(), 3);
  EXPECT_EQ(retirer()[2]->nom(), QStringLiteral("Retirer le critère 3"));
  retirer()[1]->click();
  essais::attendre();
  ASSERT_EQ(p.criteres().size(), 2);
  // The former third criterion is now second, with its importance kept and its satisfaction still
  // empty. An update by position alone would have left the age here.
  EXPECT_EQ(p.criteres()[1].importance, effort_);
  EXPECT_EQ(p.criteres()[1].satisfaction, std::nullopt);
  EXPECT_EQ(cartes().size(), 2);
  EXPECT_TRUE(retirer().isEmpty());
  EXPECT_TRUE(essais::textesVisibles(p).contains(QStringLiteral("Critère 2")));
  EXPECT_FALSE(essais::textesVisibles(p).contains(QStringLiteral("Critère 3")));
  // The second criterion is now incomplete, so the table shown earlier must go away.
  EXPECT_EQ(trouver<QWidget>(p, QStringLiteral("tableauMatrice")), nullptr);
}

TEST_F(PageIndicateurs, CadreLogique) {
  essais::Langue fr(QLocale::French);
  auto e = ouvrir(chemin_);
  IndicateursPage& p = *e->page;
  p.choisirOnglet(OngletIndicateurs::cadre);
  essais::attendre();
  // The rate is (reached - reference) / (target - reference): with 10, 20 and 12,5 it is 2,5 / 10
  // = 25 %. An equal target and reference would divide by zero, so that row expects a message.
  const struct {
    const char* reference;
    const char* cible;
    const char* atteinte;
    const char* valeur;  // nullptr: no result
    // The bar is held between 0 and 1 while the text keeps the true rate: 150 % fills it
    // completely and -50 % leaves it empty.
    double barre;
    const char* phrase;
    // A row with neither value nor error is a silent wait: an empty, infinite or overflowing entry
    // shows no result and no message.
    const char* erreur;
  } cas[] = {
      {"10", "20", "15", "50,0 %", 0.5, "Il reste 50,0 % du chemin vers la cible.", nullptr},
      {"10", "20", "25", "150,0 %", 1, "La cible est atteinte.", nullptr},
      {"10", "20", "5", "-50,0 %", 0, "La valeur atteinte est en recul par rapport à la valeur de référence.", nullptr},
      {"10", "20", "12,5", "25,0 %", 0.25, "Il reste 75,0 % du chemin vers la cible.", nullptr},
      {"10", "20", "12.5", "25,0 %", 0.25, "Il reste 75,0 % du chemin vers la cible.", nullptr},
      {"10", "10", "12", nullptr, 0, nullptr, "La cible doit être différente de la valeur de référence."},
      {"10", "20", "inf", nullptr, 0, nullptr, nullptr},
      {"10", "", "15", nullptr, 0, nullptr, nullptr},
      {"1e999", "20", "15", nullptr, 0, nullptr, nullptr},
  };
  // The fields are looked up once and reused for every row, which works only because typing does
  // not rebuild them.
  auto* reference = trouver<TmChamp>(p, QStringLiteral("reference"));
  auto* cible = trouver<TmChamp>(p, QStringLiteral("cible"));
  auto* atteinte = trouver<TmChamp>(p, QStringLiteral("atteinte"));
  for (const auto& c : cas) {
    // While the three fields are typed in turn, the page goes through mixes of the old row and the
    // new one. The checks therefore come after the wait.
    essais::taper(reference, QString::fromUtf8(c.reference));
    essais::taper(cible, QString::fromUtf8(c.cible));
    essais::taper(atteinte, QString::fromUtf8(c.atteinte));
    essais::attendre();
    const std::string nom = std::string(c.reference) + "/" + c.cible + "/" + c.atteinte;
    // Typing keeps the fields.
    EXPECT_EQ(trouver<TmChamp>(p, QStringLiteral("reference")), reference);
    auto* erreur = trouver<TmAlerte>(p, QStringLiteral("erreur"));
    if (c.valeur) {
      EXPECT_EQ(texte(p, "valeur"), QString::fromUtf8(c.valeur)) << nom;
      EXPECT_EQ(texte(p, "legendeValeur"), QStringLiteral("Taux de réalisation"));
      auto* barre = trouver<TmProgression>(p, QStringLiteral("progression"));
      ASSERT_NE(barre, nullptr);
      EXPECT_DOUBLE_EQ(barre->valeur(), c.barre) << nom;
      // The colour changes only when the bar is full, that is, from the moment the target is
      // reached.
      EXPECT_EQ(barre->couleurRemplie(), c.barre >= 1 ? TmCouleur::succes : TmCouleur::primary);
      EXPECT_EQ(texte(p, "phraseCadre"), QString::fromUtf8(c.phrase));
      EXPECT_EQ(erreur, nullptr);
    } else {
      EXPECT_EQ(trouver<TmCarte>(p, QStringLiteral("resultatCadre")), nullptr) << nom;
      // Presence is compared both ways, so an unexpected message fails as much as a missing one.
      // The text is then read only if both exist, which avoids a null pointer.
      EXPECT_EQ(erreur != nullptr, c.erreur != nullptr) << nom;
      if (erreur && c.erreur) {
        EXPECT_EQ(erreur->texte(), QString::fromUtf8(c.erreur));
      }
    }
  }
}

TEST_F(PageIndicateurs, CadreSansMoteur) {
  essais::Langue en(QLocale::English);
  auto e = ouvrir(chemin_, 1280, false);
  e->page->choisirOnglet(OngletIndicateurs::cadre);
  essais::attendre();
  auto* a = trouver<TmAlerte>(*e->page, QStringLiteral("sansMoteur"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->texte(), QStringLiteral("Reinstall Tessamuro to restore the analyses. Your data is untouched."));
  // The fields stay in place without the engine, so the tab keeps its form and only adds the
  // message.
  EXPECT_NE(trouver<TmChamp>(*e->page, QStringLiteral("cible")), nullptr);
  // The other tabs: the empty state.
  e->page->choisirOnglet(OngletIndicateurs::nps);
  essais::attendre();
  EXPECT_NE(trouver<QWidget>(*e->page, QStringLiteral("etatVide")), nullptr);
}

// ---- rendering ----

class RenduIndicateurs : public PageIndicateurs, public ::testing::WithParamInterface<essais::Variante> {};

// Draws four tabs in both languages for each variant and writes them as images for a person to
// look at. No reference image is compared: the test fails only if an image cannot be saved.
TEST_P(RenduIndicateurs, OngletsEnPng) {
  const essais::Variante v = GetParam();
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/indicateurs");
  QDir().mkpath(dossier);
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l10n(langue);
    auto e = ouvrir(chemin_, v.largeur);
    IndicateursPage& p = *e->page;
    TmTheme::appliquer(&p, v.theme());
    p.choisirEtudiee(reco_);
    p.choisirDetail(region_);
    // The first wait lets the last changes settle, and the second lets the layout follow the new
    // height. A failed assertion leaves only this lambda, so the next screens are still drawn.
    const auto grab = [&](const char* nom) {
      essais::attendre();
      p.resize(v.largeur, 1100);
      essais::attendre();
      // The screen, the variant and the language are all in the name, so that no image overwrites
      // another.
      const QString chemin = QStringLiteral("%1/%2-%3-%4.png")
                                 .arg(dossier, nom, v.nom, langue == QLocale::French ? "fr" : "en");
      ASSERT_TRUE(p.grab().toImage().save(chemin)) << chemin.toStdString();
    };
    grab("nps");
    p.choisirOnglet(OngletIndicateurs::satisfaction);
    p.choisirEtudiee(note_);
    grab("satisfaction");
    p.choisirOnglet(OngletIndicateurs::matrice);
    p.choisirCritere(0, true, reco_);
    p.choisirCritere(0, false, note_);
    p.choisirCritere(1, true, age_);
    p.choisirCritere(1, false, effort_);
    // The third criterion stays empty on purpose: the image then shows a blank card together with
    // the remove buttons.
    p.ajouterCritere();
    grab("matrice");
    p.choisirOnglet(OngletIndicateurs::cadre);
    p.reference().setTexte(QStringLiteral("10"));
    p.cible().setTexte(QStringLiteral("20"));
    p.atteinte().setTexte(QStringLiteral("15"));
    grab("cadre");
  }
}

// 1280 is the width handed to the variants, and each test takes its own width back from its
// variant.
INSTANTIATE_TEST_SUITE_P(Themes, RenduIndicateurs, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
