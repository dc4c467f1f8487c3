// The collection dashboard over collection states made for each case, and
// over states read from real project files under a fixed clock and time
// zone: the state it chooses, the key figures and their detail lines, the
// seven days, the drafts, the quota and tools cards by role and form, the
// alerts of every layout, and every action called back with its respondent;
// in French and English.
#include "features/collecte/collecte_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/composants_collecte.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/echantillon/echantillon_page.h"
#include "features/echantillon/ligne_quota.h"
#include "projet/fichier_projet.h"
#include "qt/fuseau_horaire.h"
#include "qt/vues_essais.h"
#include "questionnaire/modele.h"
#include "systeme/temps.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QTemporaryDir>

namespace tessamuro {
namespace {

using namespace essais;
using namespace std::chrono_literals;
namespace cp = collecte_page;

// Today is Sunday 8 March 2026: the seven days run from Monday 2 March.
const QDate aujourdhui(2026, 3, 8);

// Builds the plainest readable state: a saved questionnaire whose published version is the same,
// with no interviews. The seven days are filled oldest first, from i = 6 (2 March) down to i = 0
// (8 March), each with a count of 0. Tests that write a day's count do it by index, so they rely
// on exactly seven entries in this order.
EtatCollecte etat(int versionQuestionnaire = 1, int versionPubliee = 1) {
  EtatCollecte e;
  e.versionQuestionnaire = versionQuestionnaire;
  e.versionPubliee = versionPubliee;
  for (int i = 6; i >= 0; --i) e.suivi.septJours.append({aujourdhui.addDays(-i), 0});
  return e;
}

// Sets the received total alone. The seven days, today's count, the durations and the target stay
// as etat() left them, so a test can have 40 responses received and seven empty days.
EtatCollecte avecReponses(qint64 recues) {
  EtatCollecte e = etat();
  e.suivi.recues = recues;
  return e;
}

// The number gives the id, and the dashboard names a draft's row after that id, so brouillon(7) is
// looked up as "brouillon-7". Without the second argument the start is an invalid QDateTime, which
// stands for a draft with no known start time.
Repondant brouillon(qint64 numero, QDateTime debut = {}) {
  Repondant r;
  r.id = QStringLiteral("brouillon-%1").arg(numero);
  r.numero = numero;
  r.statut = QStringLiteral("brouillon");
  r.debut = debut;
  return r;
}

// GoogleTest builds a new fixture for each test, so each begins in French, in Paris time and with
// an empty call log. Within one test the log keeps growing: a loop that compares it whole must
// clear it first. The callbacks capture the fixture, which outlives the views because those are
// locals of the test body.
class Collecte : public ::testing::Test {
 protected:
  // Every action given, each one recording its name (and respondent).
  CollecteVue::Parametres parametres(std::optional<EtatCollecte> e, bool telephone = false) {
    CollecteVue::Parametres p;
    p.etat = std::move(e);
    p.telephone = telephone;
    // Captures the pointer, not a copy of the characters. That holds because the names passed
    // below are string literals, which live as long as the program.
    auto note = [this](const char* nom) { return [this, nom] { appels_ << QString::fromLatin1(nom); }; };
    p.onCommencer = note("commencer");
    // Resuming and discarding receive a respondent, so its id is logged too. A row wired to the
    // wrong draft then shows up as a different entry.
    p.onReprendre = [this](const Repondant& r) { appels_ << QStringLiteral("reprendre ") + r.id; };
    p.onAbandonner = [this](const Repondant& r) { appels_ << QStringLiteral("abandonner ") + r.id; };
    p.onEnvoyer = note("envoyer");
    p.onPublier = note("publier");
    p.onQuestionnaire = note("questionnaire");
    p.onFermerMessage = note("fermer");
    p.onEchantillon = note("echantillon");
    p.onQualite = note("qualite");
    p.onPapier = note("papier");
    p.onAudios = note("audios");
    p.onPiecesJointes = note("pieces");
    p.onFiches = note("fiches");
    p.onCarte = note("carte");
    p.onSuiviEnqueteurs = note("suivi");
    return p;
  }
  // The workspace's simple layout: the core actions, no tools.
  CollecteVue::Parametres simple(std::optional<EtatCollecte> e, bool telephone = false) {
    // Starts from the full set and removes the eight tool actions, so starting, resuming,
    // discarding, sending, publishing, opening the questionnaire and closing the message remain
    // callable in the simple form as well.
    CollecteVue::Parametres p = parametres(std::move(e), telephone);
    p.simple = true;
    p.onEchantillon = p.onQualite = p.onPapier = p.onAudios = p.onPiecesJointes = p.onFiches = p.onCarte =
        p.onSuiviEnqueteurs = {};
    return p;
  }
  std::unique_ptr<CollecteVue> vue(CollecteVue::Parametres p) {
    // Copied out first, because p is moved into the view on the next line while the theme and the
    // width are still to be chosen from it.
    const bool telephone = p.telephone;
    auto v = std::make_unique<CollecteVue>(std::move(p));
    TmTheme::appliquer(v.get(), telephone ? TmTheme::mobile(TmTheme::clair()) : TmTheme::clair());
    v->resize(telephone ? 420 : 1000, 900);
    v->show();
    attendre();
    return v;
  }
  // Gives an empty string when no such widget is found, so an absent text and an empty one look
  // the same here. Tests for which the difference matters call trouver and compare with nullptr.
  static QString texte(const QWidget& racine, const char* nom) {
    auto* t = trouver<TmTexte>(racine, QString::fromLatin1(nom));
    return t ? t->texte() : QString();
  }
  // The texts of a key-figure tile: label, value, the text beside it, detail.
  static QStringList tuile(const QWidget& v, const char* nom) {
    // The word "absente" keeps a missing tile apart from a tile that shows no text. The compact
    // layout check relies on it, since there the received count has no tile.
    auto* t = trouver<TmChiffre>(v, QString::fromLatin1(nom));
    return t ? textesVisibles(*t) : QStringList{QStringLiteral("absente")};
  }
  // Names the text buttons not hidden below the given root, in the order findChildren meets them,
  // so comparing the list also checks the order. Icon buttons are another type and are not listed:
  // a draft row gives just "reprendre", although it also has a discard icon.
  static QStringList boutons(const QWidget& racine) {
    QStringList r;
    for (auto* b : racine.findChildren<TmBouton*>())
      if (b->isVisibleTo(&racine)) r << b->objectName();
    return r;
  }

  // Fixes the zone in which times are shown, so a start stored as 13:05 UTC reads 14:05 on any
  // machine in early March.
  FuseauHoraire fuseau_{"Europe/Paris"};
  Langue langue_{QLocale::French};
  QStringList appels_;
};

// The state shown, first match first.
TEST_F(Collecte, EtatChoisi) {
  using A = CollecteVue::Affichage;
  EtatCollecte refus = etat();
  refus.suivi.nombreRefus = 2;
  // Five responses but no published version: the case shows that a missing publication outweighs
  // responses already received.
  EtatCollecte nonPublie = avecReponses(5);
  nonPublie.versionPubliee = 0;
  EtatCollecte brouillons = etat();
  brouillons.suivi.brouillons = {brouillon(1)};
  // One row per way into a state. etat(0, 0) is both never saved and never published, and must
  // still ask for the questionnaire to be written first. The last two rows have 0 received, yet a
  // refusal or a draft is enough to bring up the dashboard.
  const struct {
    const char* cas;
    std::optional<EtatCollecte> etat;
    A affichage;
    const char* titre;     // of the empty state, when there is one
    const char* bouton;    // its only button
    const char* appel;     // what the button calls
  } cas[] = {
      {"illisible", std::nullopt, A::illisible, "La collecte n'a pas pu être lue. Réessayez.", nullptr, nullptr},
      {"jamais enregistré", etat(0, 0), A::sansQuestionnaire, "Rédigez d'abord le questionnaire",
       "aller-questionnaire", "questionnaire"},
      {"pas publié, des réponses", nonPublie, A::nonPublie, "Publiez le questionnaire pour commencer", "publier",
       "publier"},
      {"rien", etat(), A::sansReponse, "Aucune réponse pour l'instant", nullptr, nullptr},
      {"que des refus", refus, A::tableauDeBord, nullptr, nullptr, nullptr},
      {"un brouillon", brouillons, A::tableauDeBord, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    appels_.clear();
    auto v = vue(parametres(c.etat));
    EXPECT_EQ(v->affichage(), c.affichage);
    const QStringList textes = textesVisibles(*v);
    // A row has a title exactly when the empty state is expected, so the null title doubles as the
    // check that "collecte-vide" is absent.
    EXPECT_EQ(trouver<QWidget>(*v, QStringLiteral("collecte-vide")) != nullptr, c.titre != nullptr);
    if (c.titre) {
      EXPECT_TRUE(textes.contains(QString::fromUtf8(c.titre))) << textes.join('|').toStdString();
    }
    // No figures outside the dashboard.
    EXPECT_EQ(trouver<TmChiffre>(*v, QStringLiteral("chiffre-recues")) != nullptr, c.affichage == A::tableauDeBord);
    // These two states can also carry the tools card, so the exact button list below does not
    // apply to them. The remaining states have one button or none.
    if (c.affichage == A::sansReponse || c.affichage == A::tableauDeBord) continue;
    EXPECT_EQ(boutons(*v), c.bouton ? QStringList{QString::fromLatin1(c.bouton)} : QStringList{});
    if (!c.bouton) continue;
    v->findChild<TmBouton*>(QString::fromLatin1(c.bouton))->click();
    EXPECT_EQ(appels_, QStringList{QString::fromLatin1(c.appel)});
  }
  // Only refusals: 0 received, the refusals counted under it.
  auto v = vue(parametres(refus));
  EXPECT_EQ(tuile(*v, "chiffre-recues"), (QStringList{"Réponses reçues", "0", "2 refus"}));
}

TEST_F(Collecte, ReponsesRecues) {
  const struct {
    qint64 recues, attendues, refus;
    QLocale::Language langue;
    QStringList tuile;
  } cas[] = {
      {1, 8, 0, QLocale::French, {"Réponses reçues", "1", "sur 8", "13 % de l'objectif"}},
      {50, 200, 4, QLocale::French, {"Réponses reçues", "50", "sur 200", "25 % de l'objectif"}},
      {50, 200, 4, QLocale::English, {"Responses received", "50", "of 200", "25% of target"}},
      {3, 2, 0, QLocale::French, {"Réponses reçues", "3", "sur 2", "150 % de l'objectif"}},
      {7, 0, 0, QLocale::French, {"Réponses reçues", "7", "Aucun refus"}},
      {7, 0, 1, QLocale::French, {"Réponses reçues", "7", "1 refus"}},
      {7, 0, 3, QLocale::English, {"Responses received", "7", "3 refusals"}},
      {7, 0, 1, QLocale::English, {"Responses received", "7", "1 refusal"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.tuile.join('|').toStdString());
    // Must exist before the views are built, since their texts are compared in the row's language.
    // It lasts for this turn of the loop.
    Langue l(c.langue);
    EtatCollecte e = avecReponses(c.recues);
    e.suivi.attendues = c.attendues;
    e.suivi.nombreRefus = c.refus;
    // The unnamed view lives until the end of this statement, long enough for tuile to copy its
    // texts into the list that is compared.
    EXPECT_EQ(tuile(*vue(parametres(e)), "chiffre-recues"), c.tuile);
    // The compact card: the count, the target beside it and its bar.
    auto t = vue(parametres(e, true));
    EXPECT_EQ(tuile(*t, "chiffre-recues"), QStringList{"absente"});
    QWidget* carte = trouver<QWidget>(*t, QStringLiteral("carte-recues"));
    ASSERT_NE(carte, nullptr);
    // The compact card ends with the same line as the desktop tile's detail, so the last expected
    // text serves both layouts.
    EXPECT_EQ(texte(*carte, "fin"), c.tuile.last());
    EXPECT_EQ(texte(*carte, "recues"), QString::number(c.recues));
    // The third expected text is the target only when there is one. With a target of 0 that place
    // holds the refusals, so an empty string is expected instead.
    EXPECT_EQ(texte(*carte, "cible"), c.attendues ? c.tuile[2] : QString());
    auto* barre = carte->findChild<TmProgression*>();
    EXPECT_EQ(barre != nullptr, c.attendues > 0);
    if (barre) {
      // Unlike the percentage, the bar stops at full: 3 of 2 gives 1.0, while 1 of 8 gives 0.125.
      // The bar exists only for a target above 0, which also keeps this division away from zero.
      EXPECT_DOUBLE_EQ(barre->valeur(), std::min(1.0, double(c.recues) / double(c.attendues)));
    }
  }
}

// Durations are shown in whole minutes, rounded to the nearest with halves going up, and never
// below 1 for a duration that exists. So 89 s gives 1, 90 s gives 2, 149 s gives 2, 150 s gives 3,
// and 20 s gives 1 rather than 0.
TEST_F(Collecte, Durees) {
  // In the 89.9 s row the fraction is dropped before the minutes are worked out. Rounding it to 90
  // s first would show 2 min. The last row has no durations at all although four responses were
  // received: the value becomes a dash, with no range under it.
  const struct {
    std::optional<Duree> mediane, min, max;
    QStringList tuile;
  } cas[] = {
      {20s, 20s, 20s, {"Durée médiane", "1 min", "Entre 1 et 1 min"}},
      {89s, 20s, 150s, {"Durée médiane", "1 min", "Entre 1 et 3 min"}},
      {90s, 30s, 149s, {"Durée médiane", "2 min", "Entre 1 et 2 min"}},
      // Whole seconds only: 89.9 s is 89 s.
      {89'900ms, 89'900ms, 89'900ms, {"Durée médiane", "1 min", "Entre 1 et 1 min"}},
      {std::nullopt, std::nullopt, std::nullopt, {"Durée médiane", "–", "Pas encore de réponse"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.tuile.join('|').toStdString());
    EtatCollecte e = avecReponses(4);
    e.suivi.dureeMediane = c.mediane;
    e.suivi.dureeMin = c.min;
    e.suivi.dureeMax = c.max;
    EXPECT_EQ(tuile(*vue(parametres(e)), "chiffre-duree"), c.tuile);
  }
  Langue en(QLocale::English);
  EtatCollecte e = avecReponses(4);
  // The shortest duration is rounded like the median, so 90 s opens the range at 2.
  e.suivi.dureeMediane = e.suivi.dureeMin = 90s;
  e.suivi.dureeMax = 10min;
  EXPECT_EQ(tuile(*vue(parametres(e)), "chiffre-duree"), (QStringList{"Median duration", "2 min", "Between 2 and 10 min"}));
}

// Today's total counts every origin, named or not, while the detail names the known ones. The
// figure to check is the sum of unusual durations and mobile interviews without a position, and a
// part that is 0 drops out of its detail.
TEST_F(Collecte, AujourdhuiEtAVerifier) {
  using Origines = QList<std::pair<QString, qint64>>;
  // In the first row 2 + 4 + 3 makes 9 today, but the detail accounts for 5, because "autre" has
  // no label. Its figure to check is 4 + 1 = 5. In the last row both figures are 0 and each tile
  // explains this in its own words.
  const struct {
    QLocale::Language langue;
    Origines origines;
    qint64 atypiques, sansPosition;
    QStringList jour, verifier;
  } cas[] = {
      // Origins in their fixed order, whatever order they came in; others unshown.
      {QLocale::French, {{"papier", 2}, {"autre", 4}, {"mobile", 3}}, 4, 1,
       {"Aujourd'hui", "9", "Mobile 3 · papier 2"}, {"À vérifier", "5", "4 durées · 1 sans position GPS"}},
      {QLocale::English, {{"papier", 2}, {"mobile", 3}}, 4, 1, {"Today", "5", "Mobile 3 · paper 2"},
       {"To check", "5", "4 durations · 1 without GPS position"}},
      {QLocale::French, {{"en_ligne", 1}, {"saisie", 2}, {"import", 1}}, 1, 0,
       {"Aujourd'hui", "4", "saisie 2 · en ligne 1 · import 1"}, {"À vérifier", "1", "1 durée"}},
      {QLocale::English, {{"en_ligne", 1}, {"saisie", 2}}, 0, 3, {"Today", "3", "keyed in 2 · online 1"},
       {"To check", "3", "3 without GPS position"}},
      {QLocale::French, {}, 0, 0, {"Aujourd'hui", "0", "Pas encore de réponse"}, {"À vérifier", "0", "Rien à signaler"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.jour.join('|').toStdString());
    Langue l(c.langue);
    // A received total above 0 is needed for the last row: it is what makes an empty check read
    // "Rien à signaler" instead of "Pas encore de réponse", as the refusal case at the end shows.
    EtatCollecte e = avecReponses(12);
    e.suivi.aujourdhuiParOrigine = c.origines;
    for (const auto& [origine, n] : c.origines) e.suivi.aujourdhui += n;
    e.suivi.dureesAtypiques = c.atypiques;
    e.suivi.mobilesSansPosition = c.sansPosition;
    auto v = vue(parametres(e));
    EXPECT_EQ(tuile(*v, "chiffre-aujourdhui"), c.jour);
    EXPECT_EQ(tuile(*v, "chiffre-verifier"), c.verifier);
  }
  // Only refusals: nothing received, so nothing to check yet.
  EtatCollecte refus = etat();
  refus.suivi.nombreRefus = 1;
  EXPECT_EQ(tuile(*vue(parametres(refus)), "chiffre-verifier"),
            (QStringList{"À vérifier", "0", "Pas encore de réponse"}));
}

// The chart depends on the seven days, not on the total: 40 responses received earlier still give
// the sentence and no bars.
TEST_F(Collecte, SeptJours) {
  EtatCollecte e = avecReponses(40);
  {
    auto v = vue(parametres(e));
    EXPECT_EQ(texte(*v, "aucun-jour"), "Aucune réponse ces 7 derniers jours.");
    EXPECT_EQ(v->findChild<TmBarres*>(), nullptr);
  }
  const qint64 comptes[] = {3, 0, 1, 0, 0, 2, 5};
  // Index 0 is Monday 2 March and index 6 is today, Sunday 8 March. Days at 0 are kept between the
  // others to show that they stay in the chart once some day has a count.
  for (int i = 0; i < 7; ++i) e.suivi.septJours[i].second = comptes[i];
  for (const auto& [langue, nom] :
       {std::pair{QLocale::French, "Réponses par jour, Lun 3, Mar 0, Mer 1, Jeu 0, Ven 0, Sam 2, Dim 5"},
        std::pair{QLocale::English, "Responses per day, Mon 3, Tue 0, Wed 1, Thu 0, Fri 0, Sat 2, Sun 5"}}) {
    Langue l(langue);
    for (const bool telephone : {false, true}) {
      auto v = vue(parametres(e, telephone));
      auto* barres = v->findChild<TmBarres*>(QStringLiteral("barres-jours"));
      ASSERT_NE(barres, nullptr);
      // The chart's name spells out each day with its count, so this one comparison covers order,
      // values and day names in both layouts.
      EXPECT_EQ(barres->nom(), QString::fromUtf8(nom));
      EXPECT_EQ(trouver<TmTexte>(*v, QStringLiteral("aucun-jour")), nullptr);
    }
  }
  // Every short name of the week, dot removed and capitalised.
  QStringList noms;
  // i - 6 runs from -6 to 0, so the dates go from Monday to today. The loop's own languages have
  // ended by now and the fixture's French applies again.
  for (int i = 0; i < 7; ++i) noms << cp::nomJour(aujourdhui.addDays(i - 6));
  EXPECT_EQ(noms, (QStringList{"Lun", "Mar", "Mer", "Jeu", "Ven", "Sam", "Dim"}));
}

// Drafts, with or without a start time, resumed or discarded with their own respondent.
TEST_F(Collecte, EntretiensAReprendre) {
  EtatCollecte e = avecReponses(2);
  // One draft of each kind: 7 has no start time and shows a single line, 9 has one and gains a
  // second line. The start is given in UTC so that the conversion to local time is tested too.
  e.suivi.brouillons = {brouillon(7), brouillon(9, QDateTime(QDate(2026, 3, 3), QTime(13, 5), Qt::UTC))};
  for (const bool telephone : {false, true}) {
    SCOPED_TRACE(telephone);
    appels_.clear();
    auto v = vue(parametres(e, telephone));
    QWidget* sept = trouver<QWidget>(*v, QStringLiteral("brouillon-7"));
    QWidget* neuf = trouver<QWidget>(*v, QStringLiteral("brouillon-9"));
    ASSERT_NE(sept, nullptr);
    ASSERT_NE(neuf, nullptr);
    EXPECT_EQ(textesVisibles(*sept), QStringList{"Entretien 7, interrompu"});
    EXPECT_EQ(boutons(*sept), QStringList{"reprendre"});
    auto* jeter = sept->findChild<TmBoutonIcone*>(QStringLiteral("abandonner"));
    ASSERT_NE(jeter, nullptr);
    EXPECT_EQ(jeter->nom(), "Abandonner : Entretien 7");
    // 13:05 UTC is 14:05 in Paris.
    EXPECT_EQ(textesVisibles(*neuf), (QStringList{"Entretien 9, interrompu", "Commencé le 3 mars 14:05"}));
    EXPECT_EQ(v->findChild<TmBouton*>(QStringLiteral("reprendre"))->pleineLargeur(), telephone);
    // The clicks alternate between the two rows and the two actions. If the rows shared one
    // respondent, or resume and discard were swapped, the log would differ from the expected
    // order.
    neuf->findChild<TmBouton*>(QStringLiteral("reprendre"))->click();
    jeter->click();
    sept->findChild<TmBouton*>(QStringLiteral("reprendre"))->click();
    neuf->findChild<TmBoutonIcone*>(QStringLiteral("abandonner"))->click();
    EXPECT_EQ(appels_, (QStringList{"reprendre brouillon-9", "abandonner brouillon-7", "reprendre brouillon-7",
                                    "abandonner brouillon-9"}));
  }
  Langue en(QLocale::English);
  auto v = vue(parametres(e));
  EXPECT_EQ(textesVisibles(*trouver<QWidget>(*v, QStringLiteral("brouillon-9"))),
            (QStringList{"Interview 9, interrupted", "Started on Mar 3 14:05"}));
  EXPECT_EQ(trouver<QWidget>(*v, QStringLiteral("brouillon-9"))->findChild<TmBoutonIcone*>()->nom(),
            "Discard : Interview 9");
}

// A sheet read from paper waits to be checked: it says so and opens the
// check of what was read, never the empty form of an interrupted interview.
TEST_F(Collecte, FeuillePapierAVerifier) {
  // The sheet is an ordinary draft whose origin is "papier", and that origin alone changes the
  // row: its wording, its button, and the start time being presented as the time of reading. Draft
  // 7 beside it shows that other drafts keep their resume button.
  EtatCollecte e = avecReponses(2);
  Repondant papier = brouillon(4, QDateTime(QDate(2026, 3, 3), QTime(13, 5), Qt::UTC));
  papier.origine = QStringLiteral("papier");
  e.suivi.brouillons = {papier, brouillon(7)};
  CollecteVue::Parametres p = parametres(e);
  // parametres does not set this action, so the test adds it. The English view further down goes
  // without it, as only its texts are read.
  p.onVerifier = [this](const Repondant& r) { appels_ << QStringLiteral("verifier ") + r.id; };
  auto v = vue(std::move(p));
  QWidget* quatre = trouver<QWidget>(*v, QStringLiteral("brouillon-4"));
  ASSERT_NE(quatre, nullptr);
  EXPECT_EQ(textesVisibles(*quatre), (QStringList{"Entretien 4, à vérifier", "Lu le 3 mars 14:05"}));
  EXPECT_EQ(boutons(*quatre), QStringList{"verifier"});
  auto* verifier = quatre->findChild<TmBouton*>(QStringLiteral("verifier"));
  ASSERT_NE(verifier, nullptr);
  EXPECT_EQ(verifier->text(), "Vérifier");
  // Sends real press and release events to the button, where click() would trigger it without any
  // mouse handling.
  QTest::mouseClick(verifier, Qt::LeftButton, {}, verifier->rect().center());
  QTest::mouseClick(trouver<QWidget>(*v, QStringLiteral("brouillon-7"))->findChild<TmBouton*>(QStringLiteral("reprendre")),
                    Qt::LeftButton);
  EXPECT_EQ(appels_, (QStringList{"verifier brouillon-4", "reprendre brouillon-7"}));
  Langue en(QLocale::English);
  auto anglais = vue(parametres(e));
  EXPECT_EQ(textesVisibles(*trouver<QWidget>(*anglais, QStringLiteral("brouillon-4"))),
            (QStringList{"Interview 4, to check", "Read on Mar 3 14:05"}));
}

// The tools card: every action in its fixed order for the owner; for an
// interviewer only those the workspace gives, the quota rows, no title.
TEST_F(Collecte, CarteDesOutils) {
  EtatCollecte e = avecReponses(3);
  // The plan is left without a technique while two quota rows are present, so the card must show
  // both the sentence saying nothing is fixed yet and the rows.
  e.lignesQuota = {SuiviQuota{"1", "Femmes", 10, 4}, SuiviQuota{"2", "Hommes", 0, 3}};
  const QStringList tous = {"collecte-echantillon", "collecte-qualite", "collecte-papier", "collecte-suivi",
                            "collecte-carte",       "collecte-fiches",  "collecte-audios", "collecte-pieces"};
  // Runs parallel to the button names above, entry by entry. Clicking the buttons in that order
  // must give this log, so a new tool has to be added at the same place in both lists.
  const QStringList appels = {"echantillon", "qualite", "papier", "suivi", "carte", "fiches", "audios", "pieces"};
  for (const bool telephone : {false, true}) {
    SCOPED_TRACE(telephone);
    appels_.clear();
    auto v = vue(parametres(e, telephone));
    QWidget* outils = trouver<QWidget>(*v, QStringLiteral("carte-outils"));
    ASSERT_NE(outils, nullptr);
    EXPECT_EQ(boutons(*outils), tous);
    EXPECT_EQ(texte(*outils, "titre"), "Outils de la collecte");
    EXPECT_EQ(texte(*outils, "technique"), "Technique, taille, quotas et pondération ne sont pas encore fixés.");
    EXPECT_EQ(outils->findChildren<LigneQuota*>().size(), 2);
    for (const QString& cle : tous) outils->findChild<TmBouton*>(cle)->click();
    EXPECT_EQ(appels_, appels);
  }
  CollecteVue::Parametres p = parametres(e);
  p.enqueteur = true;
  // An empty action removes its button and the five others keep their order. The card itself stays
  // without the sampling action because the role is interviewer.
  p.onEchantillon = p.onQualite = p.onSuiviEnqueteurs = {};
  auto v = vue(std::move(p));
  QWidget* outils = trouver<QWidget>(*v, QStringLiteral("carte-outils"));
  ASSERT_NE(outils, nullptr);
  EXPECT_EQ(boutons(*outils),
            (QStringList{"collecte-papier", "collecte-carte", "collecte-fiches", "collecte-audios", "collecte-pieces"}));
  EXPECT_EQ(trouver<TmTexte>(*outils, QStringLiteral("titre")), nullptr);
  EXPECT_EQ(trouver<TmTexte>(*outils, QStringLiteral("technique")), nullptr);
  EXPECT_EQ(outils->findChildren<LigneQuota*>().size(), 2);
  // Neither the sampling plan nor an interviewer: no tools card at all.
  CollecteVue::Parametres analyste = parametres(e);
  // The other seven tool actions are still given, yet the card disappears: they do not bring it up
  // by themselves when the role is not interviewer.
  analyste.onEchantillon = {};
  EXPECT_EQ(trouver<QWidget>(*vue(std::move(analyste)), QStringLiteral("carte-outils")), nullptr);
}

// The simple form: the quota card instead of the tools, when there is
// something to show; a target of 0 is never reached.
TEST_F(Collecte, CarteDesQuotasDuMenuSimple) {
  EtatCollecte e = avecReponses(3);
  EXPECT_EQ(trouver<QWidget>(*vue(simple(e)), QStringLiteral("carte-quotas")), nullptr);
  EXPECT_EQ(trouver<QWidget>(*vue(simple(e)), QStringLiteral("carte-outils")), nullptr);
  e.planEchantillon.technique = Technique::quotas;
  // The two edges of a reached quota. Femmes has 3 for a target of 0, which is not reached
  // although 3 exceeds 0, and its bar stays at 0.0. Hommes has 5 for 5, which counts as reached.
  e.lignesQuota = {SuiviQuota{"1", "Femmes", 0, 3}, SuiviQuota{"2", "Hommes", 5, 5}};
  for (const bool telephone : {false, true}) {
    SCOPED_TRACE(telephone);
    auto v = vue(simple(e, telephone));
    QWidget* quotas = trouver<QWidget>(*v, QStringLiteral("carte-quotas"));
    ASSERT_NE(quotas, nullptr);
    EXPECT_EQ(texte(*quotas, "technique"), echantillon_page::nomTechnique(Technique::quotas));
    EXPECT_TRUE(boutons(*quotas).isEmpty());
    const QList<LigneQuota*> lignes = quotas->findChildren<LigneQuota*>();
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes[0]->findChild<QWidget*>(QStringLiteral("quota-atteint")), nullptr);
    EXPECT_EQ(lignes[0]->findChild<QWidget*>(QStringLiteral("quota-compte"))->accessibleName(), "3 sur 0");
    EXPECT_EQ(lignes[0]->findChild<TmProgression*>()->valeur(), 0.0);
    EXPECT_NE(lignes[1]->findChild<QWidget*>(QStringLiteral("quota-atteint")), nullptr);
    // No fixed start button, no sending, no tools in the simple form.
    EXPECT_EQ(v->findChild<TmBouton*>(QStringLiteral("commencer-fixe")), nullptr);
    EXPECT_EQ(v->findChild<TmBouton*>(QStringLiteral("envoyer-fichier")), nullptr);
  }
  // A plan with a technique and no quota rows still names its technique.
  e.lignesQuota.clear();
  EXPECT_NE(trouver<QWidget>(*vue(simple(e)), QStringLiteral("carte-quotas")), nullptr);
}

// Version 3 published under version 5: the alert naming 3 wherever alerts
// stand; the message first, closed by its action.
TEST_F(Collecte, Alertes) {
  const QString attendue =
      "Le questionnaire a changé depuis sa publication. La collecte continue avec la version 3. Publiez-le pour "
      "utiliser vos modifications.";
  EtatCollecte vide = etat(5, 3);
  EtatCollecte reponses = avecReponses(4);
  reponses.versionQuestionnaire = 5;
  reponses.versionPubliee = 3;
  // Crosses the dashboard and the empty state with both layouts. The empty cases have a published
  // version, so they show the state without responses rather than the one asking for publication.
  for (const auto& [cas, e, telephone] : {std::tuple{"bureau", reponses, false}, std::tuple{"compact", reponses, true},
                                          std::tuple{"vide", vide, false}, std::tuple{"vide compact", vide, true}}) {
    SCOPED_TRACE(cas);
    appels_.clear();
    CollecteVue::Parametres p = parametres(e, telephone);
    p.messageCollecte = std::pair{QStringLiteral("La version 3 est publiée."), TmGenreAlerte::information};
    auto v = vue(std::move(p));
    auto* version = trouver<TmAlerte>(*v, QStringLiteral("alerte-version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->texte(), attendue);
    EXPECT_EQ(version->genre(), TmGenreAlerte::information);
    auto* message = trouver<TmAlerte>(*v, QStringLiteral("collecte-message"));
    ASSERT_NE(message, nullptr);
    // Both positions are brought into the view's coordinates, because the alerts may have
    // different parents. A smaller y is higher on the page.
    EXPECT_LT(message->mapTo(v.get(), QPoint()).y(), version->mapTo(v.get(), QPoint()).y());
    ASSERT_NE(message->boutonFermer(), nullptr);
    message->boutonFermer()->click();
    EXPECT_EQ(appels_, QStringList{"fermer"});
  }
  Langue en(QLocale::English);
  EXPECT_EQ(cp::alerteVersion(3),
            "The questionnaire has changed since it was published. Collection continues with version 3. Publish it "
            "to use your changes.");
  // The empty states show the message without a close action.
  CollecteVue::Parametres p = parametres(etat(0, 0));
  p.messageCollecte = std::pair{QStringLiteral("Collection could not be read. Try again."), TmGenreAlerte::erreur};
  auto v = vue(std::move(p));
  auto* message = trouver<TmAlerte>(*v, QStringLiteral("collecte-message"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->boutonFermer()->isVisibleTo(message), false);
  EXPECT_EQ(trouver<TmAlerte>(*v, QStringLiteral("alerte-version")), nullptr);
}

// The compact layout: the fixed start button, the send button, three
// compact tiles; the empty page carries both buttons only there.
TEST_F(Collecte, DispositionCompacte) {
  auto t = vue(parametres(avecReponses(6), true));
  auto* commencer = t->findChild<TmBouton*>(QStringLiteral("commencer-fixe"));
  ASSERT_NE(commencer, nullptr);
  EXPECT_EQ(commencer->libelle(), "Commencer un entretien");
  EXPECT_EQ(commencer->genre(), TmGenreBouton::principal);
  EXPECT_TRUE(commencer->pleineLargeur());
  // Outside the scrolling column: it stays at the bottom.
  auto* defilement = t->findChild<QWidget*>(QStringLiteral("defilement"));
  ASSERT_NE(defilement, nullptr);
  EXPECT_FALSE(defilement->isAncestorOf(commencer));
  // The top of the button is at or below the bottom edge of the scrolling area, so the two do not
  // overlap and scrolling cannot move the button.
  EXPECT_GE(commencer->mapTo(t.get(), QPoint()).y(), defilement->mapTo(t.get(), QPoint()).y() + defilement->height());
  commencer->click();
  t->findChild<TmBouton*>(QStringLiteral("envoyer-fichier"))->click();
  EXPECT_EQ(appels_, (QStringList{"commencer", "envoyer"}));
  QStringList tuiles;
  for (auto* c : t->findChildren<TmChiffre*>()) {
    tuiles << c->objectName();
    EXPECT_EQ(c->icone(), nullptr);
    EXPECT_EQ(c->detail(), nullptr);
  }
  // The received count is missing from this list because the compact layout shows it in its own
  // card. The desktop keeps it as a fourth tile.
  EXPECT_EQ(tuiles, (QStringList{"chiffre-aujourdhui", "chiffre-duree", "chiffre-verifier"}));
  // The desktop leaves both to the workspace's header.
  auto b = vue(parametres(avecReponses(6)));
  EXPECT_EQ(b->findChild<TmBouton*>(QStringLiteral("commencer-fixe")), nullptr);
  EXPECT_EQ(b->findChild<TmBouton*>(QStringLiteral("envoyer-fichier")), nullptr);
  EXPECT_EQ(b->findChildren<TmChiffre*>().size(), 4);

  appels_.clear();
  auto videCompact = vue(parametres(etat(), true));
  EXPECT_EQ(boutons(*trouver<QWidget>(*videCompact, QStringLiteral("collecte-vide"))),
            (QStringList{"commencer", "envoyer-fichier"}));
  videCompact->findChild<TmBouton*>(QStringLiteral("commencer"))->click();
  EXPECT_EQ(appels_, QStringList{"commencer"});
  // The tools card stands above the empty state; the desktop and the simple
  // form carry no start button there.
  EXPECT_TRUE(boutons(*videCompact).contains("collecte-qualite"));
  EXPECT_FALSE(boutons(*vue(parametres(etat()))).contains("commencer"));
  // With neither tools nor a start button, the simple form's empty page has no text button at all,
  // even in the compact layout.
  EXPECT_TRUE(boutons(*vue(simple(etat(), true))).isEmpty());
}

// From real project files under a fixed clock: refusals alone make the
// dashboard; interviews older than the seven days leave them empty.
TEST_F(Collecte, DepuisUnFichierProjet) {
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("collecte.tessamuro"));
  // The clock counts microseconds, hence the factor 1000 on Qt's milliseconds. Noon UTC is 13:00
  // in Paris, so both zones agree that today is 8 March.
  const qint64 maintenant = QDateTime(aujourdhui, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch() * 1000;
  // Keeps the previous clock to put it back later. The fixed one must cover the reading as well as
  // the writing, because the seven days and today's count depend on the current time when the file
  // is read.
  const temps::Horloge avant = temps::reglerHorloge([maintenant] { return maintenant; });
  std::optional<EtatCollecte> lu;
  {
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Collecte"));
    f.enregistrerQuestionnaire(Questionnaire::vide(QStringLiteral("Collecte")));
    f.publierQuestionnaire();
    for (int i = 0; i < 2; ++i) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
      // Consent refused and the interview then ended is what makes a refusal: it counts among the
      // refusals and not among the received.
      f.definirConsentement(r.id, false);
      f.terminerEntretien(r.id);
    }
    // The project is closed before its state is read back through the path, so the reading starts
    // from what is in the file.
    f.fermer();
    lu = EtatCollecte::lire(chemin);
  }
  auto refus = vue(parametres(lu));
  EXPECT_EQ(refus->affichage(), CollecteVue::Affichage::tableauDeBord);
  EXPECT_EQ(tuile(*refus, "chiffre-recues"), (QStringList{"Réponses reçues", "0", "2 refus"}));

  // Ten kept interviews ended two weeks ago.
  FichierProjet::avec(chemin, [&](FichierProjet& f) {
    for (int i = 0; i < 10; ++i) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("mobile"));
      f.terminerEntretien(r.id);
      // The interviews were created and ended under the fixed clock, so their times are moved back
      // afterwards in the database. 86,400,000,000 microseconds make a day, and 14 of them before
      // 8 March lead to 22 February, well before the first day shown, 2 March.
      f.base().executer(QStringLiteral("UPDATE repondant SET cree_le = ?, fin = ? WHERE id = ?"),
                        {temps::texteTemps(maintenant - 14 * 86400'000'000LL),
                         temps::texteTemps(maintenant - 14 * 86400'000'000LL), r.id});
    }
  });
  lu = EtatCollecte::lire(chemin);
  // Restored once the last reading is done. The view built next takes its days from the state
  // already read.
  temps::reglerHorloge(avant);
  auto anciens = vue(parametres(lu));
  EXPECT_EQ(tuile(*anciens, "chiffre-recues"), (QStringList{"Réponses reçues", "10", "2 refus"}));
  EXPECT_EQ(texte(*anciens, "aucun-jour"), "Aucune réponse ces 7 derniers jours.");
  // Each of the ten mobile interviews lacks a position, so all ten are to be checked, however old
  // they are. The two refusals add nothing to this figure.
  EXPECT_EQ(tuile(*anciens, "chiffre-verifier"), (QStringList{"À vérifier", "10", "10 sans position GPS"}));
}

}  // namespace
}  // namespace tessamuro
