// The sampling screen over real project files and the real engine: the frame
// (an unreadable file, a failed save, the decimal comma in English), the size
// and margin requests and replies, strata from typing and from the census, the
// logged draw, quotas with their progress rows, the weighting with its
// warnings, and the recruitment chain.
#include "features/echantillon/echantillon_page.h"
#include "features/echantillon/ligne_quota.h"

#include "design/alerte.h"
#include "design/composants_ia.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_donnees.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/texte_lecture.h"
#include "echantillon/recensement.h"
#include "features/ia/bouton_redaction.h"
#include "projet/fichier_projet.h"
#include "serveur/ia.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace tessamuro {
namespace {

using namespace essais;
using echantillon_page::ecrire;

// Builds one answer option from UTF-8 literals. `nonReponse` marks options such as "Refus" or "Ne
// sait pas", which get no quota field; a variable made only of them counts as no usable question
// at all.
Modalite mod(const char* code, const char* libelle, bool nonReponse = false) {
  return {QString::fromUtf8(code), QString::fromUtf8(libelle), nonReponse};
}

// Gives each test its own project file in a temporary folder. The tests prepare that file first,
// through `variable`, `entretiens` and `planStocke`, then build the page with `ouvrir()`, and use
// `avec` again to check what the page wrote. The page and the helpers share nothing but the path,
// so a value read back through `avec` has really reached the file.
class Echantillon_ : public ::testing::Test {
 protected:
  // The new project is closed at once, so the page and `avec` can each open the path for
  // themselves. A derived fixture must call this before it adds variables or interviews.
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("essai.tessamuro"));
    FichierProjet::creer(chemin_, QStringLiteral("Essai")).fermer();
  }

  // Runs an action on the project file, closed afterwards.
  void avec(const std::function<void(FichierProjet&)>& action) { FichierProjet::avec(chemin_, action); }

  // Adds a single-choice variable and hands back the id the project file gave it. The id leaves
  // through a captured variable because the action passed to `avec` returns nothing.
  QString variable(const char* nom, const QList<Modalite>& modalites) {
    QString id;
    avec([&](FichierProjet& f) {
      id = f.ajouterVariable(QString::fromUtf8(nom), QStringLiteral("choix_unique"), {}, modalites).id;
    });
    return id;
  }
  // Finished interviews answering `valeur` (none: no answer) to the variable.
  QStringList entretiens(int n, const QString& var = {}, const Json& valeur = nullptr) {
    // The ids come back in creation order, which the recruitment tests rely on to match "Entretien
    // n° 1" with the first id. All the interviews go into one transaction, so a run of 400 is one
    // unit of writing rather than 400. With an empty `var` or a null `valeur` the interviews are
    // finished but hold no answer.
    QStringList ids;
    avec([&](FichierProjet& f) {
      f.transaction([&] {
        for (int i = 0; i < n; ++i) {
          const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
          if (!var.isEmpty() && !valeur.is_null()) f.definirReponses(r.id, var, {valeur});
          f.terminerEntretien(r.id);
          ids << r.id;
        }
      });
    });
    return ids;
  }
  // The plan passes through `PlanEchantillon::lire`, so a test names only the keys it cares about
  // and the others take their defaults: `{"proportion", 0.1}` still gives a level of 0.95 and a
  // margin of 0.05.
  void planStocke(const Json& element) {
    avec([&](FichierProjet& f) { plan::enregistrerPlan(f, PlanEchantillon::lire(element)); });
  }

  // An empty `moteur` leaves the page with its usual engine, while a function that returns null
  // stands for an engine that is missing. Census loading is off, so a test that needs the census
  // hands it over with `setRecensement`.
  std::unique_ptr<EchantillonPage> ouvrir(std::function<const MoteurNatif*()> moteur = {}) {
    EchantillonPage::Entrees e;
    e.chemin = chemin_;
    e.projetNom = QStringLiteral("Essai");
    e.chargerRecensement = false;
    e.moteur = std::move(moteur);
    auto p = std::make_unique<EchantillonPage>(std::move(e));
    p->resize(1280, 720);
    return p;
  }

  // A missing widget gives "<absent>" and not an empty string, so a text that is there but empty
  // can't be mistaken for one that isn't shown, and a failed comparison says which it was.
  static QString texte(const QWidget& page, const char* nom) {
    auto* t = trouver<TmTexte>(page, QString::fromUtf8(nom));
    return t ? t->texte() : QStringLiteral("<absent>");
  }
  static TmChamp* champ(const QWidget& page, const QString& nom) { return trouver<TmChamp>(page, nom); }
  static bool present(const QWidget& page, const char* nom) {
    return trouver<QWidget>(page, QString::fromUtf8(nom)) != nullptr;
  }
  // Joins the visible texts of the alert with a bar, so a test can compare the whole wording or
  // just check that the alert is there by comparing with "<absent>".
  static QString alerte(const QWidget& page, const char* nom) {
    auto* a = trouver<TmAlerte>(page, QString::fromUtf8(nom));
    if (!a) return QStringLiteral("<absent>");
    return textesVisibles(*a).join(QLatin1Char('|'));
  }

  // Holds French for the whole test, since the expected labels are written in French. A test that
  // needs English declares another `Langue` on top of it, and French is back when that one goes
  // out of scope.
  Langue francais_{QLocale::French};
  QTemporaryDir dossier_;
  QString chemin_;
};

// ---- pure pieces ----

TEST(EchantillonTextes, Champs) {
  Langue fr(QLocale::French);
  EXPECT_EQ(ecrire(std::nullopt), QString());
  EXPECT_EQ(ecrire(1200.0), QStringLiteral("1200"));
  EXPECT_EQ(ecrire(5.0, 1), QStringLiteral("5,0"));
  EXPECT_EQ(ecrire(0.05, 2), QStringLiteral("0,05"));
  // A tiny negative rounds to zero at one decimal, and the sign has to go with it, or the field
  // would show "-0,0".
  EXPECT_EQ(ecrire(-0.0001, 1), QStringLiteral("0,0"));
  // The plan stores fractions and the fields show percentages: 0.05 becomes "5,0" and 0.5 becomes
  // "50". `rho` is the exception and stays a fraction, "0,05". Values that are not set give empty
  // fields, not "0".
  const echantillon_page::ChampsTaille c = echantillon_page::champsTaille(PlanEchantillon{});
  EXPECT_EQ(QStringList({c.marge, c.population, c.proportion, c.nonReponse, c.tailleGrappe, c.rho}),
            QStringList({"5,0", "", "50", "0", "", "0,05"}));
}

TEST(EchantillonTextes, ChampsDeTaille) {
  Langue fr(QLocale::French);
  using echantillon_page::lireChampsTaille;
  // The base plan holds a population and a cluster size on purpose. With 800 and 12 already there,
  // a bad entry that clears the value can be told apart from one that keeps the old value; with an
  // empty base both would look the same.
  const PlanEchantillon base = PlanEchantillon{}.copier({.population = 800.0, .tailleGrappe = 12.0});
  const auto lu = [&](echantillon_page::ChampsTaille c) { return lireChampsTaille(base, c); };
  const echantillon_page::ChampsTaille defaut = echantillon_page::champsTaille(base);
  auto c = defaut;
  c.marge = QStringLiteral("2,5");
  EXPECT_DOUBLE_EQ(lu(c).marge, 0.025);
  // Out of range, or infinite: the margin stays.
  for (const char* t : {"0", "60", "inf", "1e999", "nan", "5 %"}) {
    // Each of these leaves the base margin of 0.05: 0 and 60 are out of range, "inf" and "nan" are
    // not finite, 1e999 is too large for a double, and "5 %" is not a bare number.
    c.marge = QString::fromUtf8(t);
    EXPECT_DOUBLE_EQ(lu(c).marge, 0.05) << t;
  }
  c = defaut;
  // An ordinary space is accepted as a thousands separator, so "1 500" reads as 1500.
  c.population = QStringLiteral("1 500");
  EXPECT_EQ(lu(c).population, 1500.0);
  c.population = QStringLiteral("1\u00A0500");  // a no-break space is no number: cleared
  EXPECT_EQ(lu(c).population, std::nullopt);
  c.population = QString();
  EXPECT_EQ(lu(c).population, std::nullopt);
  c = defaut;
  // An optional value that is refused is cleared, so the 12 of the base plan does not survive 0.5.
  // A value the plan must have, such as the margin or `rho`, keeps its previous value instead. The
  // point here is also read as a decimal mark.
  c.tailleGrappe = QStringLiteral("0.5");
  EXPECT_EQ(lu(c).tailleGrappe, std::nullopt);
  c.rho = QStringLiteral("1,2");
  EXPECT_DOUBLE_EQ(lu(c).rho, 0.05);
  // The upper bound of `rho` is included: 1 is taken, while 1,2 above was refused and left 0.05 in
  // place.
  c.rho = QStringLiteral("1");
  EXPECT_DOUBLE_EQ(lu(c).rho, 1.0);
  c = defaut;
  // The entry "0,5" must not turn into 0.005: the proportion ends at 0.5, which is also the plan's
  // own value. The non-response field is a percentage, so 90 gives 0.9.
  c.proportion = QStringLiteral("0,5");
  c.nonReponse = QStringLiteral("90");
  EXPECT_DOUBLE_EQ(lu(c).proportion, 0.5);
  EXPECT_DOUBLE_EQ(lu(c).nonReponse, 0.9);
}

TEST(EchantillonTextes, Requetes) {
  Langue fr(QLocale::French);
  using echantillon_page::requeteMarge;
  using echantillon_page::requeteTaille;
  // Requests are compared as whole strings, so the order of the keys and the way numbers are
  // written are part of what is checked. A population that is not set must leave no key behind,
  // not a null.
  EXPECT_EQ(requeteTaille(PlanEchantillon{}),
            R"({"analyse":"taille_echantillon","objectif":"proportion","niveau":0.95,"marge":0.05,"proportion":0.5,)"
            R"("non_reponse":0})");
  // A cluster plan without people per cluster sends rho alone, in both requests.
  const PlanEchantillon grappe = PlanEchantillon{}.copier({.technique = Technique::grappes});
  EXPECT_EQ(requeteTaille(grappe),
            R"({"analyse":"taille_echantillon","objectif":"proportion","niveau":0.95,"marge":0.05,"proportion":0.5,)"
            R"("non_reponse":0,"rho":0.05})");
  EXPECT_EQ(requeteMarge(grappe, 10),
            R"({"analyse":"marge_erreur","niveau":0.95,"proportion":0.5,"effectif":10,"rho":0.05})");
  // Population 800 with 1 000 answers: in the size request only.
  const PlanEchantillon p800 = PlanEchantillon{}.copier({.population = 800.0});
  EXPECT_NE(requeteTaille(p800).find(R"("population":800)"), std::string::npos);
  // With more answers than people in the population, a finite population correction has no
  // meaning, so the margin request goes out without the 800.
  EXPECT_EQ(requeteMarge(p800, 1000), R"({"analyse":"marge_erreur","niveau":0.95,"proportion":0.5,"effectif":1000})");
  // Without any answer there is no margin to compute, so no request is built rather than one with
  // a sample of zero.
  EXPECT_EQ(requeteMarge(p800, 0), std::nullopt);
}

TEST(EchantillonTextes, CiblesPartsPlafond) {
  Langue fr(QLocale::French);
  using echantillon_page::ciblesTapees;
  // An entry counts when it is above zero before rounding. 12,6 gives 13, 2,5 rounds up to 3, and
  // 0,4 stays as a target of 0. A typed 0, a negative, a word, an empty field and an overflowing
  // number are dropped, so those options have no target at all.
  const QList<QPair<QString, qint64>> cibles = ciblesTapees(
      {{"1", "12,6"}, {"2", "0,4"}, {"3", "0"}, {"4", "-5"}, {"5", "abc"}, {"6", ""}, {"7", "2,5"}, {"8", "1e999"}});
  EXPECT_EQ(cibles, (QList<QPair<QString, qint64>>{{"1", 13}, {"2", 0}, {"7", 3}}));
  // Shares are kept as typed, without rounding; spaces around the number are ignored and a zero
  // share is dropped. They need not add up to 100, because the weighting uses their proportions.
  EXPECT_EQ(echantillon_page::partsTapees({{"1", "60"}, {"2", " 12,5 "}, {"3", "0"}}),
            (QList<QPair<QString, double>>{{"1", 60.0}, {"2", 12.5}}));
  // A cap under 1 counts as no cap, and 1 itself is the lowest one accepted. The weights average
  // 1, as in 2,40 for one person and 0,53 for three others, so a lower cap would sit below the
  // mean.
  EXPECT_EQ(echantillon_page::plafondTape(QStringLiteral("0,5")), std::nullopt);
  EXPECT_EQ(echantillon_page::plafondTape(QStringLiteral("1")), 1.0);
  EXPECT_EQ(echantillon_page::plafondTape(QStringLiteral("2,5")), 2.5);
}

TEST(EchantillonTextes, Saturation) {
  Langue fr(QLocale::French);
  const auto reperes = echantillon_page::reperesSaturation();
  // The count stops the test when it is wrong, because the lines after it index up to 5.
  ASSERT_EQ(reperes.size(), 6);
  EXPECT_EQ(reperes[0].entretiens, QStringLiteral("12"));
  EXPECT_EQ(reperes[5].entretiens, QStringLiteral("3 – 6"));
  EXPECT_EQ(echantillon_page::lignesReferences(),
            QStringLiteral("Guest, Bunce et Johnson (2006) ; Hennink et Kaiser (2022) ; Hennink, Kaiser et Marconi "
                           "(2017) ; Creswell (2013) ; Morse (1994) ; Guest, Namey et McKenna (2017)"));
}

TEST(EchantillonTextes, NomsDesTechniques) {
  Langue fr(QLocale::French);
  EXPECT_EQ(echantillon_page::nomTechnique(Technique::bouleDeNeige), QStringLiteral("Boule de neige"));
  // The second language is set while the first is still alive, so the name has to be looked up at
  // the time of the call. A name cached on the first call would stay in French.
  Langue en(QLocale::English);
  EXPECT_EQ(echantillon_page::nomTechnique(Technique::itineraires), QStringLiteral("Random route"));
  EXPECT_EQ(echantillon_page::effetTechnique(Technique::systematique),
            echantillon_page::effetTechnique(Technique::aleatoireSimple));
}

TEST(LigneQuota, AtteintSeulementAvecUneCible) {
  Langue fr(QLocale::French);
  // The edge cases of a quota row. A target of 0 is not reached even with 3 people counted, and
  // its fraction is 0 rather than a division by zero. With 3 people for a target of 2 the bar
  // stops at 1.0, but the text still gives the true count.
  const struct {
    qint64 cible, compte;
    bool atteint;
    double fraction;
    const char* texte;
  } cas[] = {{0, 3, false, 0.0, "3 sur 0"}, {2, 2, true, 1.0, "2 sur 2"}, {20, 5, false, 0.25, "5 sur 20"},
             {2, 3, true, 1.0, "3 sur 2"}};
  for (const auto& c : cas) {
    LigneQuota l(SuiviQuota{"1", "Homme", c.cible, c.compte});
    EXPECT_EQ(l.findChild<TmEtiquette*>(QStringLiteral("quota-atteint")) != nullptr, c.atteint) << c.texte;
    EXPECT_DOUBLE_EQ(l.findChild<TmProgression*>()->valeur(), c.fraction) << c.texte;
    EXPECT_EQ(LigneQuota::texteCompte(l.suivi()), QString::fromUtf8(c.texte));
  }
  Langue en(QLocale::English);
  EXPECT_EQ(LigneQuota::texteCompte({"1", "Men", 20, 5}), QStringLiteral("5 of 20"));
}

// ---- frame ----

TEST_F(Echantillon_, FichierIlliblePlanParDefaut) {
  // Overwrites the good project from `SetUp` before the page opens, so the very first read fails.
  // The page must still come up, with the default plan in its fields and the error on show.
  QFile f(chemin_);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("pas un projet");
  f.close();
  auto page = ouvrir();
  EXPECT_EQ(page->onglet(), OngletEchantillon::technique);
  EXPECT_TRUE(page->erreur());
  EXPECT_NE(alerte(*page, "echantillon-erreur"), QStringLiteral("<absent>"));
  page->choisirOnglet(OngletEchantillon::taille);
  QStringList textes;
  for (const char* n : {"taille-marge", "taille-population", "taille-proportion", "taille-non-reponse"})
    textes << texteDe(champ(*page, QString::fromUtf8(n)));
  EXPECT_EQ(textes, QStringList({"5,0", "", "50", "0"}));
  // The error stays after a tab change.
  EXPECT_NE(alerte(*page, "echantillon-erreur"), QStringLiteral("<absent>"));
}

TEST_F(Echantillon_, EnregistrementRateGardeLePlanPrecedent) {
  auto page = ouvrir();
  // This first choice is saved while the file is still good, which gives the later failure a known
  // plan to fall back to.
  choisir(trouver<TmSelecteur>(*page, "ech-technique"), QStringLiteral("Stratifié (probabiliste)"));
  attendre();
  EXPECT_TRUE(textesVisibles(*page->barre()).contains(QStringLiteral("Stratifié")));
  // The file is replaced by something that is no project.
  QFile::remove(chemin_);
  QFile f(chemin_);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("abime");
  f.close();
  choisir(trouver<TmSelecteur>(*page, "ech-technique"), QStringLiteral("Par quotas (non probabiliste)"));
  attendre();
  // After a failed save the bar and the plan in memory both stay on the last plan that was
  // written. If either took the new choice, the screen would show something the file does not
  // hold.
  EXPECT_TRUE(textesVisibles(*page->barre()).contains(QStringLiteral("Stratifié")));
  EXPECT_EQ(page->plan().technique, Technique::stratifie);
  EXPECT_TRUE(page->erreur());
  EXPECT_NE(alerte(*page, "echantillon-erreur"), QStringLiteral("<absent>"));
}

TEST_F(Echantillon_, VirguleDecimaleEnAnglais) {
  Langue en(QLocale::English);
  auto page = ouvrir();
  EXPECT_TRUE(textesVisibles(*page->barre()).contains(QStringLiteral("Method to choose")));
  page->choisirOnglet(OngletEchantillon::taille);
  TmChamp* marge = champ(*page, QStringLiteral("taille-marge"));
  // The interface is in English here, yet the field still writes its number with a comma. Typed
  // numbers are accepted with either mark.
  EXPECT_EQ(texteDe(marge), QStringLiteral("5,0"));
  EXPECT_EQ(champ(*page, QStringLiteral("taille-rho")), nullptr);  // no cluster design
  for (const char* t : {"4.0", "4,0"}) {
    // Typing 3 in between moves the margin away from 0.04. Without it the second round would pass
    // even if "4,0" were ignored, because the first round had already left 0.04 in the plan.
    taper(marge, QStringLiteral("3"));
    taper(marge, QString::fromUtf8(t));
    EXPECT_DOUBLE_EQ(page->plan().marge, 0.04) << t;
  }
}

TEST_F(Echantillon_, RetourEtEchapFerment) {
  auto page = ouvrir();
  int fermetures = 0;
  // The page only announces that it wants to close and leaves the closing to its owner. That is
  // why the same page can receive the button and then the Escape key, and the count reaches 2.
  QObject::connect(page.get(), &EchantillonPage::fermee, [&] { ++fermetures; });
  trouver<TmBoutonIcone>(*page, QStringLiteral("retour"))->click();
  QTest::keyClick(page.get(), Qt::Key_Escape);
  EXPECT_EQ(fermetures, 2);
}

// ---- technique ----

TEST_F(Echantillon_, TechniqueNonProbabiliste) {
  auto page = ouvrir();
  // The justification field goes with a technique that is not probabilistic, so it is absent while
  // no technique has been chosen.
  EXPECT_FALSE(present(*page, "justification"));
  choisir(trouver<TmSelecteur>(*page, "ech-technique"), QStringLiteral("De convenance (non probabiliste)"));
  attendre();
  EXPECT_EQ(texte(*page, "technique-effet"),
            QStringLiteral("Les personnes interrogées sont celles que l'on atteint ou qui se présentent. Les résultats "
                           "décrivent ces personnes seulement."));
  EXPECT_NE(alerte(*page, "technique-non-probabiliste"), QStringLiteral("<absent>"));
  // Without an AI service the writing button is absent.
  EXPECT_FALSE(present(*page, "justification-ecrire-ia"));
  // The spaces around the text are dropped before the plan is updated, and the file below must
  // hold the same trimmed text as the memory.
  taper(champ(*page, QStringLiteral("justification")), QStringLiteral("  Personnes à la sortie du marché  "));
  EXPECT_EQ(page->plan().justification, QStringLiteral("Personnes à la sortie du marché"));
  avec([](FichierProjet& f) {
    EXPECT_EQ(plan::lirePlan(f).justification, QStringLiteral("Personnes à la sortie du marché"));
    const QList<ActionJournal> h = f.historique();
    int n = 0;
    for (const ActionJournal& a : h) n += a.action == QLatin1String("technique_echantillonnage");
    // One change of technique makes one entry in the history. Typing the justification also saves
    // the plan, but it must not log the technique a second time.
    EXPECT_EQ(n, 1);
  });
  page->choisirOnglet(OngletEchantillon::taille);
  // The size screen still computes a size for a sample that is not random, but it has to say that
  // the figure is only an order of magnitude.
  EXPECT_NE(alerte(*page, "taille-ordre-de-grandeur"), QStringLiteral("<absent>"));
  // No technique again: the justification field goes.
  page->choisirOnglet(OngletEchantillon::technique);
  choisir(trouver<TmSelecteur>(*page, "ech-technique"), QStringLiteral("Aucune technique"));
  attendre();
  EXPECT_EQ(page->plan().technique, std::nullopt);
  EXPECT_FALSE(present(*page, "justification"));
}

class IaEnregistree : public ServiceIa {
 public:
  QCoro::Task<ReponseIa> demander(QList<MessageIa> messages, TacheIa, std::optional<QString> projetId,
                                  std::optional<QString> contexte) override {
    // Counted so the test can tell that one click sends one request.
    ++appels;
    for (const MessageIa& m : messages)
      for (const PieceIa& p : m.pieces) demande += p.texte;
    contexteRecu = contexte.value_or(QString());
    projetRecu = projetId;
    co_return ReponseIa{QStringLiteral("  Une justification.  ")};
  }
  int appels = 0;
  QString demande, contexteRecu;
  std::optional<QString> projetRecu;
};

TEST_F(Echantillon_, JustificationEcriteParLIa) {
  // The technique is stored beforehand because the writing button belongs to the justification,
  // which a plan without a technique does not show.
  planStocke(Json{{"technique", "convenance"}});
  // Declared before the page, which receives a plain pointer to it: locals are destroyed in
  // reverse order, so the service outlives the page that may still use it.
  IaEnregistree ia;
  EchantillonPage page({.chemin = chemin_, .ia = &ia, .projetId = QStringLiteral("p1"),
                        .projetNom = QStringLiteral("Marchés"), .chargerRecensement = false});
  auto* bouton = trouver<BoutonRedaction>(page, QStringLiteral("justification-ecrire-ia"));
  ASSERT_NE(bouton, nullptr);
  bouton->findChild<TmBoutonIa*>()->click();
  // The reply comes through a coroutine, so the text can't be expected right after the click. The
  // test waits until the plan holds it.
  attendreQue([&] { return !page.plan().justification.isEmpty(); });
  EXPECT_EQ(page.plan().justification, QStringLiteral("Une justification."));
  EXPECT_EQ(ia.appels, 1);
  EXPECT_EQ(ia.projetRecu, QStringLiteral("p1"));
  // Instructions and context are searched together, so the test requires each phrase to be sent
  // without fixing which of the two carries it.
  const QString tout = ia.demande + ia.contexteRecu;
  EXPECT_TRUE(tout.contains(QStringLiteral("Projet : Marchés"))) << tout.toStdString();
  EXPECT_TRUE(tout.contains(QStringLiteral("Technique choisie : convenance"))) << tout.toStdString();
  EXPECT_TRUE(tout.contains(QStringLiteral("80 à 150 mots, un paragraphe."))) << tout.toStdString();
  avec([](FichierProjet& f) { EXPECT_EQ(plan::lirePlan(f).justification, QStringLiteral("Une justification.")); });
}

// ---- size and margin, real engine ----

TEST_F(Echantillon_, TailleParDefautEtRequeteExacte) {
  auto page = ouvrir();
  page->choisirOnglet(OngletEchantillon::taille);
  // The default plan gives 1.96² × 0.25 / 0.05² = 384.16, and a sample size is rounded up, hence
  // 385.
  EXPECT_EQ(texte(*page, "taille-a-interroger-valeur"), QStringLiteral("385"));
  ASSERT_EQ(page->requetes().size(), 1);  // no answer received: no margin request
  EXPECT_EQ(page->requetes()[0],
            R"({"analyse":"taille_echantillon","objectif":"proportion","niveau":0.95,"marge":0.05,"proportion":0.5,)"
            R"("non_reponse":0})");
  EXPECT_FALSE(present(*page, "marge-resultat"));
  taper(champ(*page, QStringLiteral("taille-population")), QStringLiteral("1 000"));
  EXPECT_EQ(page->plan().population, 1000.0);
  // The finite population correction brings 384.16 down to about 278 for 1 000 people.
  EXPECT_EQ(texte(*page, "taille-a-interroger-valeur"), QStringLiteral("278"));
  EXPECT_TRUE(texte(*page, "taille-phrase").contains(QStringLiteral("Après correction pour population finie : ")));
  // The no-break space makes the entry unreadable as a number, so the population is cleared and
  // the size goes back to the uncorrected 385.
  taper(champ(*page, QStringLiteral("taille-population")), QStringLiteral("1\u00A0000"));
  EXPECT_EQ(page->plan().population, std::nullopt);
  EXPECT_EQ(texte(*page, "taille-a-interroger-valeur"), QStringLiteral("385"));
  taper(champ(*page, QStringLiteral("taille-marge")), QStringLiteral("2,5"));
  EXPECT_DOUBLE_EQ(page->plan().marge, 0.025);
  // A refused margin changes neither the plan nor the field. The plan keeps 0.025, and the user
  // still sees the "60" that has to be corrected.
  taper(champ(*page, QStringLiteral("taille-marge")), QStringLiteral("60"));
  EXPECT_DOUBLE_EQ(page->plan().marge, 0.025);
  EXPECT_EQ(texteDe(champ(*page, QStringLiteral("taille-marge"))), QStringLiteral("60"));  // the text stays
  taper(champ(*page, QStringLiteral("taille-non-reponse")), QStringLiteral("10"));
  EXPECT_TRUE(texte(*page, "taille-phrase").endsWith(QStringLiteral("Relevée pour 10,0 % de non-réponse.")))
      << texte(*page, "taille-phrase").toStdString();
}

TEST_F(Echantillon_, RetenirFixeLObjectif) {
  auto page = ouvrir();
  page->choisirOnglet(OngletEchantillon::taille);
  auto* retenir = trouver<TmBouton>(*page, QStringLiteral("taille-retenir"));
  ASSERT_NE(retenir, nullptr);
  retenir->click();
  attendre();
  // Keeping the size does three things at once: it sets the plan's target, writes the expected
  // number of answers into the project information, and replaces the button with a label, since
  // there is nothing left to keep.
  EXPECT_EQ(page->plan().taille, 385);
  EXPECT_EQ(page->message(),
            QStringLiteral("L'objectif du projet est de 385 réponses. Le suivi de la collecte l'affiche."));
  EXPECT_NE(trouver<TmEtiquette>(*page, QStringLiteral("taille-objectif")), nullptr);
  EXPECT_EQ(trouver<TmBouton>(*page, QStringLiteral("taille-retenir")), nullptr);
  avec([](FichierProjet& f) { EXPECT_EQ(f.info(QStringLiteral("reponses_attendues")), QStringLiteral("385")); });
  // A keystroke saves without a message: the message goes.
  taper(champ(*page, QStringLiteral("taille-marge")), QStringLiteral("4"));
  EXPECT_EQ(page->message(), std::nullopt);
  EXPECT_FALSE(present(*page, "echantillon-message"));
}

TEST_F(Echantillon_, MargeAvec400Reponses) {
  // With 400 answers the margin is 1.96 × 0.5 / √400 = 0.049, shown as 4,9 points.
  entretiens(400);
  avec([](FichierProjet& f) {
    // A draft and a refused consent are no answers received.
    const Repondant brouillon = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
    // Counting the draft and the refusal would give 402 answers and still round to 4,9 points, so
    // it is the "400" in the sentence that shows they were left out.
    const Repondant refus = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
    f.definirConsentement(refus.id, false);
    f.terminerEntretien(refus.id);
    (void)brouillon;
  });
  auto page = ouvrir();
  page->choisirOnglet(OngletEchantillon::taille);
  EXPECT_EQ(texte(*page, "marge-phrase"),
            QStringLiteral("Avec 400 réponses reçues, la marge d'erreur est de plus ou moins 4,9 points, au niveau de "
                           "confiance de 95 %."));
}

TEST_F(Echantillon_, ProportionDansLaRequeteDeMarge) {
  entretiens(139);
  // The planned proportion has to reach the margin request too. With 0.1 and 139 answers the
  // margin is 1.96 × √(0.09 / 139), about 5,0 points; with the default 0.5 it would be about 8,3.
  // The size request comes first in the list and the margin request second.
  planStocke(Json{{"proportion", 0.1}});
  auto page = ouvrir();
  page->choisirOnglet(OngletEchantillon::taille);
  EXPECT_EQ(texte(*page, "taille-a-interroger-valeur"), QStringLiteral("139"));
  ASSERT_EQ(page->requetes().size(), 2);
  EXPECT_EQ(page->requetes()[1], R"({"analyse":"marge_erreur","niveau":0.95,"proportion":0.1,"effectif":139})");
  EXPECT_TRUE(texte(*page, "marge-phrase").contains(QStringLiteral("plus ou moins 5,0 points"))) << texte(*page, "marge-phrase").toStdString();
}

TEST_F(Echantillon_, SansMoteur) {
  // The function exists but returns null, unlike the empty function of the other tests, which
  // leaves the page its usual engine.
  auto page = ouvrir([] { return nullptr; });
  page->choisirOnglet(OngletEchantillon::taille);
  EXPECT_NE(alerte(*page, "taille-sans-moteur"), QStringLiteral("<absent>"));
  EXPECT_FALSE(present(*page, "taille-resultat"));
  EXPECT_TRUE(page->requetes().isEmpty());
  // The inputs stay usable.
  taper(champ(*page, QStringLiteral("taille-marge")), QStringLiteral("3"));
  EXPECT_DOUBLE_EQ(page->plan().marge, 0.03);
}

TEST_F(Echantillon_, SaturationLargeEtEtroite) {
  auto page = ouvrir();
  page->choisirOnglet(OngletEchantillon::taille);
  page->show();
  attendre();
  EXPECT_EQ(trouver<TmTableau>(*page, QStringLiteral("saturation-tableau"))->parametres().colonnes.size(), 3u);
  EXPECT_FALSE(present(*page, "saturation-references"));
  // Below a certain width the page leaves its wide layout: the table loses its third column and
  // the references move to a line of their own, so they are still readable.
  page->resize(700, 720);
  attendre();
  EXPECT_FALSE(page->large());
  EXPECT_EQ(trouver<TmTableau>(*page, QStringLiteral("saturation-tableau"))->parametres().colonnes.size(), 2u);
  EXPECT_EQ(texte(*page, "saturation-references"), echantillon_page::lignesReferences());
}

// ---- strata and draw ----

TEST_F(Echantillon_, StrateTapee) {
  auto page = ouvrir();
  page->choisirOnglet(OngletEchantillon::tirage);
  taper(champ(*page, QStringLiteral("strate-nom")), QStringLiteral("Abidjan"));
  taper(champ(*page, QStringLiteral("strate-taille")), QStringLiteral("0"));
  trouver<TmBouton>(*page, QStringLiteral("strate-ajouter"))->click();
  attendre();
  // A size of 0 is refused and nothing is added, but the name stays in its field, so only the size
  // has to be typed again.
  EXPECT_TRUE(page->plan().strates.isEmpty());
  EXPECT_EQ(texteDe(champ(*page, QStringLiteral("strate-nom"))), QStringLiteral("Abidjan"));
  taper(champ(*page, QStringLiteral("strate-taille")), QStringLiteral("1 200,5"));
  trouver<TmBouton>(*page, QStringLiteral("strate-ajouter"))->click();
  attendre();
  ASSERT_EQ(page->plan().strates.size(), 1);
  EXPECT_EQ(page->plan().strates[0], (Strate{"Abidjan", 1200.5}));
  // The size was typed with an ordinary space and is shown with a narrow no-break space, so the
  // number can't be split at the end of a line.
  EXPECT_EQ(texte(*page, "strate-texte"), QStringLiteral("Abidjan : 1\u202F200,5"));
  // The form empties only once the stratum has been accepted, ready for the next one.
  EXPECT_EQ(texteDe(champ(*page, QStringLiteral("strate-nom"))), QString());
  // Strata without a target: the alert, and no allocation request.
  EXPECT_NE(alerte(*page, "strates-sans-objectif"), QStringLiteral("<absent>"));
  EXPECT_TRUE(page->requetes().isEmpty());
  trouver<TmBoutonIcone>(*page, QStringLiteral("strate-retirer-0"))->click();
  attendre();
  EXPECT_TRUE(page->plan().strates.isEmpty());
}

TEST_F(Echantillon_, StratesDuRecensement) {
  // The stored target lets the engine split the sample, and the stratum typed by hand is there to
  // be replaced: the plan must end with the 33 census strata, not 34.
  planStocke(Json{{"taille", 400}, {"strates", Json::array({Json{{"nom", "Ma strate"}, {"taille", 10.0}}})}});
  QFile f(QString::fromLatin1(recensement::ressource));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  auto r = std::make_shared<const Recensement>(Recensement::lire(f.readAll()));
  auto page = ouvrir();
  // `ouvrir()` turns census loading off, so the test passes in the one it read from the resource.
  // It can then compare the strata with the same figures.
  page->setRecensement(r);
  page->choisirOnglet(OngletEchantillon::tirage);
  EXPECT_TRUE(texte(*page, "strates-source").startsWith(QStringLiteral("Source : ANStat")));
  trouver<TmBouton>(*page, QStringLiteral("strates-regions"))->click();
  attendre();
  EXPECT_EQ(page->plan().strates.size(), 33);
  EXPECT_EQ(page->message(),
            QStringLiteral("Strates reprises du recensement de 2021. Retirez celles qui ne font pas partie de l'étude."));
  // With a target the engine splits it.
  ASSERT_EQ(page->requetes().size(), 1);
  // Only the two ends of the request are compared, because the list between them holds 33 sizes.
  // The 400 at the end is the stored target.
  EXPECT_TRUE(page->requetes()[0].starts_with(R"({"analyse":"repartition","tailles":[)"));
  EXPECT_TRUE(page->requetes()[0].ends_with(R"(],"echantillon":400})"));
  auto* tableau = trouver<TmTableau>(*page, QStringLiteral("repartition"));
  ASSERT_NE(tableau, nullptr);
  EXPECT_EQ(tableau->parametres().nombreLignes, 33);
  EXPECT_EQ(tableau->parametres().colonnes.size(), 4u);
  trouver<TmBouton>(*page, QStringLiteral("strates-sexe"))->click();
  attendre();
  // Each census button replaces the whole list, so the regions must be gone and only the two sexes
  // left, in this order.
  EXPECT_EQ(page->plan().strates, (QList<Strate>{{"Femmes", double(r->femmes)}, {"Hommes", double(r->hommes)}}));
  trouver<TmBouton>(*page, QStringLiteral("strates-milieu"))->click();
  attendre();
  ASSERT_EQ(page->plan().strates.size(), 2);
  EXPECT_EQ(page->plan().strates[0], (Strate{"Milieu urbain", 15428957.0}));
  EXPECT_EQ(page->plan().strates[1].nom, QStringLiteral("Milieu rural"));
  // A tab change clears the message.
  page->choisirOnglet(OngletEchantillon::quotas);
  EXPECT_EQ(page->message(), std::nullopt);
}

TEST_F(Echantillon_, TirageJournaliseEtRefaisable) {
  // A population that is not whole becomes 1201 for numbering the list, and this same bound then
  // appears in the instruction, the log and the error message.
  planStocke(Json{{"population", 1200.5}});
  auto page = ouvrir();
  page->choisirOnglet(OngletEchantillon::tirage);
  EXPECT_TRUE(texte(*page, "tirage-consigne").startsWith(QStringLiteral("Numérotez votre liste de 1 à 1201.")));
  TmChamp* nombre = champ(*page, QStringLiteral("tirage-nombre"));
  taper(nombre, QStringLiteral("2,5"));
  trouver<TmBouton>(*page, QStringLiteral("tirage-tirer"))->click();
  attendre();
  // The number to draw is rounded as well: 2,5 gives 3.
  ASSERT_EQ(page->tires().size(), 3);
  EXPECT_EQ(page->erreurTirage(), std::nullopt);
  Json detail;
  avec([&](FichierProjet& f) {
    for (const ActionJournal& a : f.historique())
      if (a.action == QLatin1String("tirage")) detail = a.detail;
  });
  ASSERT_TRUE(detail.is_object());
  EXPECT_EQ(detail["population"], 1201);
  EXPECT_EQ(detail["taille"], 3);
  EXPECT_EQ(detail["systematique"], false);
  // The log has to be enough to repeat the draw. Running it again with the logged seed and the
  // same population, method and size must give the same numbers in the same order.
  EXPECT_EQ(plan::tirer(detail["graine"].get<qint64>(), 1201, false, 3), page->tires());
  auto* numeros = trouver<TmTexteLecture>(*page, QStringLiteral("tirage-numeros"));
  ASSERT_NE(numeros, nullptr);
  EXPECT_EQ(numeros->toPlainText(), QStringLiteral("%1, %2, %3").arg(page->tires()[0]).arg(page->tires()[1]).arg(page->tires()[2]));
  // Out of range: the numbers go, the field tells the range.
  for (const char* t : {"0", "abc", "1202", "1e999"}) {
    // 1202 is one above the bound. After each refusal the earlier numbers must be gone, or they
    // could be taken for the result of the new entry.
    taper(champ(*page, QStringLiteral("tirage-nombre")), QString::fromUtf8(t));
    trouver<TmBouton>(*page, QStringLiteral("tirage-tirer"))->click();
    attendre();
    EXPECT_TRUE(page->tires().isEmpty()) << t;
    EXPECT_EQ(champ(*page, QStringLiteral("tirage-nombre"))->erreur(), QStringLiteral("Saisissez un nombre entre 1 et 1201."))
        << t;
  }
}

// A number to draw beyond what can be read is refused before anything is drawn.
TEST_F(Echantillon_, TirageBorne) {
  // Four billion people do not fit in a signed 32-bit integer, so this also checks that the
  // numbers drawn are handled as 64-bit values.
  planStocke(Json{{"population", 4e9}});
  auto page = ouvrir();
  page->choisirOnglet(OngletEchantillon::tirage);
  taper(champ(*page, QStringLiteral("tirage-nombre")), QStringLiteral("1000000000"));
  trouver<TmBouton>(*page, QStringLiteral("tirage-tirer"))->click();
  attendre();
  EXPECT_TRUE(page->tires().isEmpty());
  // One billion is within the population, so it is the fixed limit of 100 000 that refuses it, and
  // the message gives that limit rather than the population.
  EXPECT_EQ(page->erreurTirage(), QStringLiteral("Saisissez un nombre entre 1 et 100000."));
  taper(champ(*page, QStringLiteral("tirage-nombre")), QStringLiteral("5"));
  trouver<TmBouton>(*page, QStringLiteral("tirage-tirer"))->click();
  attendre();
  EXPECT_EQ(page->tires().size(), 5);
  for (qint64 x : page->tires()) EXPECT_TRUE(x >= 1 && x <= 4000000000LL) << x;
}

TEST_F(Echantillon_, TirageSansPopulation) {
  auto page = ouvrir();
  page->choisirOnglet(OngletEchantillon::tirage);
  // Without a population there is no range to number the list, so an alert takes the place of the
  // draw button.
  EXPECT_NE(alerte(*page, "tirage-sans-population"), QStringLiteral("<absent>"));
  EXPECT_FALSE(present(*page, "tirage-tirer"));
}

// ---- quotas ----

class Quotas_ : public Echantillon_ {
 protected:
  // Three men and one woman, so the two rows show different counts and a mix-up between them would
  // be seen. Option 9 is a non-response and must get no quota field.
  void SetUp() override {
    Echantillon_::SetUp();
    sexe_ = variable("sexe", {mod("1", "Homme"), mod("2", "Femme"), mod("9", "Ne sait pas", true)});
    entretiens(3, sexe_, "1");
    entretiens(1, sexe_, "2");
  }
  QString sexe_;
};

TEST_F(Quotas_, CiblesTapeesEtAvancement) {
  auto page = ouvrir();
  // The page has to be on screen because the test later checks the keyboard focus, which a hidden
  // widget can't hold.
  page->show();
  page->choisirOnglet(OngletEchantillon::quotas);
  attendre();
  EXPECT_EQ(trouver<TmSelecteur>(*page, "quotas-variable")->texteAffiche(), QStringLiteral("Pas de quotas"));
  EXPECT_FALSE(present(*page, "quota-1"));
  choisir(trouver<TmSelecteur>(*page, "quotas-variable"), QStringLiteral("sexe"));
  attendre();
  ASSERT_TRUE(page->plan().quotas);
  // Choosing the variable already creates the quotas, with an empty list of targets. Having quotas
  // without targets is therefore a state of its own, distinct from having no quotas.
  EXPECT_TRUE(page->plan().quotas->cibles.isEmpty());
  EXPECT_FALSE(present(*page, "quota-9"));  // a non-response has no field
  taper(champ(*page, QStringLiteral("quota-1")), QStringLiteral("12,6"));
  taper(champ(*page, QStringLiteral("quota-2")), QStringLiteral("0,4"));
  EXPECT_EQ(page->plan().quotas->cibles, (QList<QPair<QString, qint64>>{{"1", 13}, {"2", 0}}));
  // The field typed in keeps its focus through the save.
  attendre();
  EXPECT_TRUE(champ(*page, QStringLiteral("quota-2"))->editeur()->hasFocus());
  const QList<LigneQuota*> lignes = page->findChildren<LigneQuota*>();
  ASSERT_EQ(lignes.size(), 2);
  EXPECT_EQ(lignes[0]->suivi(), (SuiviQuota{"1", "Homme", 13, 3}));
  EXPECT_EQ(lignes[1]->suivi(), (SuiviQuota{"2", "Femme", 0, 1}));
  EXPECT_EQ(lignes[1]->findChild<TmEtiquette*>(QStringLiteral("quota-atteint")), nullptr);
  // The total adds the rounded targets, 13 + 0.
  EXPECT_EQ(texte(*page, "quotas-total"), QStringLiteral("13 personnes visées au total."));
  // Clearing one field removes that target alone.
  taper(champ(*page, QStringLiteral("quota-1")), QString());
  attendre();
  EXPECT_EQ(page->plan().quotas->cibles, (QList<QPair<QString, qint64>>{{"2", 0}}));
  EXPECT_EQ(texte(*page, "quotas-total"), QStringLiteral("Aucune personne visée."));
  avec([&](FichierProjet& f) { EXPECT_EQ(plan::lirePlan(f).quotas->cibles, page->plan().quotas->cibles); });
  // Reopened, the fields come from the stored targets.
  page.reset();
  page = ouvrir();
  page->choisirOnglet(OngletEchantillon::quotas);
  EXPECT_EQ(texteDe(champ(*page, QStringLiteral("quota-2"))), QStringLiteral("0"));
  EXPECT_EQ(texteDe(champ(*page, QStringLiteral("quota-1"))), QString());
}

TEST_F(Echantillon_, SansQuestionAChoix) {
  // A choice question whose options are all non-responses is no better than none: quotas and
  // weighting both have nothing to work on, and each tab says so.
  variable("tout_nr", {mod("8", "Refus", true), mod("9", "Ne sait pas", true)});
  auto page = ouvrir();
  page->choisirOnglet(OngletEchantillon::quotas);
  EXPECT_NE(alerte(*page, "quotas-sans-variable"), QStringLiteral("<absent>"));
  EXPECT_FALSE(present(*page, "quotas-variable"));
  page->choisirOnglet(OngletEchantillon::ponderation);
  EXPECT_NE(alerte(*page, "ponderation-sans-variable"), QStringLiteral("<absent>"));
}

// ---- weighting ----

class Ponderation_ : public Echantillon_ {
 protected:
  // One "A" and three "B": the weight of A is 4 × its share.
  void SetUp() override {
    Echantillon_::SetUp();
    groupe_ = variable("groupe", {mod("a", "A"), mod("b", "B")});
    entretiens(1, groupe_, "a");
    entretiens(3, groupe_, "b");
  }
  // Fills in the weighting tab the way a user would. The variable comes first because the share
  // fields are named after its options. An empty cap is not typed at all, so the plan keeps having
  // none.
  std::unique_ptr<EchantillonPage> avecParts(const char* a, const char* b, const char* plafond = "") {
    auto page = ouvrir();
    page->choisirOnglet(OngletEchantillon::ponderation);
    choisir(trouver<TmSelecteur>(*page, "ponderation-variable"), QStringLiteral("groupe"));
    attendre();
    taper(champ(*page, QStringLiteral("part-a")), QString::fromUtf8(a));
    taper(champ(*page, QStringLiteral("part-b")), QString::fromUtf8(b));
    if (*plafond) taper(champ(*page, QStringLiteral("ponderation-plafond")), QString::fromUtf8(plafond));
    return page;
  }
  // The weight is the fourth column of the table. The whole cell is returned because the tests
  // check its highlighting as well as its text.
  static TmCase poidsDe(const EchantillonPage& page, int ligne) {
    auto* t = trouver<TmTableau>(page, QStringLiteral("ponderation-tableau"));
    return t ? t->parametres().cellules(ligne)[3] : TmCase{.texte = QStringLiteral("<absent>")};
  }
  QString groupe_;
};

TEST_F(Ponderation_, PoidsMisEnAvantAuDelaDeTrois) {
  const struct {
    const char* a;
    const char* b;
    const char* poidsA;
    bool accent;
  } cas[] = {{"75", "25", "3,00", false}, {"87,5", "12,5", "3,50", true}};
  // A weight is the share wanted divided by the share observed. With A at one person in four, 75 %
  // gives 0.75 / 0.25 = 3,00 and 87,5 % gives 3,50. Exactly 3 is still ordinary: the highlight and
  // the warning start above it.
  for (const auto& c : cas) {
    auto page = avecParts(c.a, c.b);
    const TmCase poids = poidsDe(*page, 0);
    EXPECT_EQ(poids.texte, QString::fromUtf8(c.poidsA)) << c.a;
    EXPECT_EQ(poids.accent, c.accent) << c.a;
    EXPECT_EQ(present(*page, "ponderation-extremes"), c.accent) << c.a;
  }
}

TEST_F(Ponderation_, PartsEnPourcentOuEnPersonnes) {
  auto pourcents = avecParts("60", "40");
  auto personnes = avecParts("600", "400");
  // The plan keeps the head counts as they were typed. They become proportions only when the
  // weights are computed, 600 / 1000 giving the same 0.6 as 60 %, so both pages show 2,40 for A.
  EXPECT_EQ(personnes->plan().ponderation->parts, (QList<QPair<QString, double>>{{"a", 600.0}, {"b", 400.0}}));
  EXPECT_EQ(poidsDe(*pourcents, 0).texte, QStringLiteral("2,40"));
  EXPECT_EQ(poidsDe(*personnes, 0).texte, poidsDe(*pourcents, 0).texte);
  EXPECT_EQ(poidsDe(*personnes, 1).texte, poidsDe(*pourcents, 1).texte);
}

TEST_F(Ponderation_, EffectifEfficaceDeKish) {
  auto page = avecParts("60", "40");
  // Kish's effective size from the weights per person, computed here.
  const double wa = 0.6 / (1.0 / 4), wb = 0.4 / (3.0 / 4);
  // The weights are 2.4 for one person and about 0.533 for the three others. Their sum is 4 and
  // the sum of their squares about 6.61, so the effective size is 16 / 6.61, shown as 2,4.
  const double somme = wa + 3 * wb, carres = wa * wa + 3 * wb * wb;
  const QString attendu = QString::number(somme * somme / carres, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
  EXPECT_EQ(texte(*page, "ponderation-efficace"),
            QStringLiteral("Effectif efficace : ") + attendu +
                QStringLiteral(" pour 4 personnes. Plus les poids sont inégaux, plus il baisse."));
}

TEST_F(Ponderation_, PlafondEtPartsIncompletes) {
  auto page = avecParts("87,5", "");
  // A share missing: no table, no error.
  EXPECT_FALSE(present(*page, "ponderation-tableau"));
  EXPECT_FALSE(present(*page, "ponderation-erreur"));
  taper(champ(*page, QStringLiteral("part-b")), QStringLiteral("12,5"));
  taper(champ(*page, QStringLiteral("ponderation-plafond")), QStringLiteral("0,5"));
  // The refused cap leaves the weight of A at 3,50, so the warning about extreme weights is still
  // there.
  EXPECT_EQ(page->plan().ponderation->plafond, std::nullopt);
  EXPECT_TRUE(present(*page, "ponderation-extremes"));
  taper(champ(*page, QStringLiteral("ponderation-plafond")), QStringLiteral("2"));
  EXPECT_EQ(page->plan().ponderation->plafond, 2.0);
  // A cap of 2 brings the weight of A down from 3,50 to 2,00, and the warning goes because nothing
  // is above 3 any more.
  EXPECT_FALSE(present(*page, "ponderation-extremes"));
  EXPECT_EQ(poidsDe(*page, 0).texte, QStringLiteral("2,00"));
  taper(champ(*page, QStringLiteral("ponderation-source")), QStringLiteral(" RGPH 2021 "));
  EXPECT_EQ(page->plan().ponderation->source, QStringLiteral("RGPH 2021"));
}

TEST_F(Ponderation_, ReponseHorsModalites) {
  // "z" is not among the options of the variable, so no target share can apply to it. The page
  // must refuse to compute weights rather than leave that person out silently, and the interviews
  // without an answer must not hide the error.
  entretiens(1, groupe_, "z");
  entretiens(2);  // no answer
  auto page = avecParts("60", "40");
  EXPECT_EQ(alerte(*page, "ponderation-erreur"),
            QStringLiteral("Cette variable contient des réponses qui ne sont pas dans sa liste de modalités. "
                           "Corrigez-les dans les données avant de pondérer."));
  EXPECT_FALSE(present(*page, "ponderation-tableau"));
}

TEST_F(Ponderation_, SansReponseGardeUnPoidsDeUn) {
  // Interviews without an answer are no error, unlike an answer outside the list: the weighting
  // goes on, and the page tells how many people it leaves at 1.
  entretiens(3);
  auto page = avecParts("60", "40");
  EXPECT_EQ(texte(*page, "ponderation-manquants"),
            QStringLiteral("3 personnes sans réponse à cette variable gardent un poids de 1."));
}

// ---- recruitment chain ----

class Boule_ : public Echantillon_ {
 protected:
  // The three interviews exist before the page opens, and the stored technique is the one that
  // brings up the recruitment chain.
  void SetUp() override {
    Echantillon_::SetUp();
    ids_ = entretiens(3);
    planStocke(Json{{"technique", "bouleDeNeige"}});
  }
  QStringList ids_;
};

TEST_F(Boule_, BoucleRefuseeEtResumes) {
  auto page = ouvrir();
  // Until a recruiter is chosen everybody counts as a seed, so three people make three seeds and
  // no wave.
  EXPECT_EQ(texte(*page, "recrutement-resume"), QStringLiteral("3 germes, 0 vague au plus."));
  const QString a = ids_[0], b = ids_[1], c = ids_[2];
  choisir(trouver<TmSelecteur>(*page, QStringLiteral("recruteur-") + b), QStringLiteral("Entretien n° 1"));
  attendre();
  choisir(trouver<TmSelecteur>(*page, QStringLiteral("recruteur-") + c), QStringLiteral("Entretien n° 2"));
  attendre();
  // The chain goes from the person recruited to the recruiter. A recruited B and B recruited C, so
  // A is the only seed, B is in the first wave and C in the second.
  EXPECT_EQ(page->chaine(), (boule::Chaine{{b, a}, {c, b}}));
  EXPECT_EQ(texte(*page, "recrutement-resume"), QStringLiteral("1 germe, 2 vagues au plus."));
  // A recruited by C would close the loop.
  choisir(trouver<TmSelecteur>(*page, QStringLiteral("recruteur-") + a), QStringLiteral("Entretien n° 3"));
  attendre();
  EXPECT_EQ(page->message(),
            QStringLiteral("Ce recrutement fermerait une boucle : une personne ne peut pas être recrutée par quelqu'un "
                           "qu'elle a elle-même recruté."));
  EXPECT_EQ(page->chaine(), (boule::Chaine{{b, a}, {c, b}}));
  // The selector must return to its first entry, since it would otherwise show a recruiter that
  // the chain does not hold.
  EXPECT_EQ(trouver<TmSelecteur>(*page, QStringLiteral("recruteur-") + a)->indexAffiche(), 0);
  page->choisirOnglet(OngletEchantillon::taille);
  EXPECT_EQ(page->message(), std::nullopt);
  {
    Langue en(QLocale::English);
    // Changing tab rebuilds the texts, so the summary is now read in English. The block ends the
    // English setting before the last check.
    page->choisirOnglet(OngletEchantillon::technique);
    EXPECT_EQ(texte(*page, "recrutement-resume"), QStringLiteral("1 seed, up to 2 waves."));
  }
  // The file must hold the two accepted links and no trace of the refused one.
  avec([&](FichierProjet& f) { EXPECT_EQ(boule::lireRecrutement(f), page->chaine()); });
}

// ---- the project page opens it ----

}  // namespace
}  // namespace tessamuro
