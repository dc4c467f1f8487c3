// The interviewers' follow-up screen: minutes and places as written, the day
// chips (14 at most, the newest shown), the summary and the cards, a project
// without interviews, the map opened on a row; and its renderings in the six
// looks, French and English.
#include "features/collecte/suivi_enqueteurs_page.h"

#include "design/bouton.h"
#include "design/texte.h"
#include "features/carte/carte_page.h"
#include "features/carte/vue_carte.h"
#include "qt/fuseau_horaire.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QDir>

namespace tessamuro {
namespace {

using namespace essais;
namespace sep = suivi_enqueteurs_page;

// A gazetteer of a single place, so every distance on the screen is measured from Tiassalé.
QCoro::Task<std::shared_ptr<const Localites>> gazetteer() {
  Localite l;
  l.nom = QStringLiteral("Tiassalé");
  l.latitude = 5.9;
  l.longitude = -4.8;
  l.genre = GenreLocalite::bourg;
  co_return std::make_shared<const Localites>(std::vector<Localite>{l});
}

// Yields a null pointer, as when no gazetteer can be had.
QCoro::Task<std::shared_ptr<const Localites>> aucunGazetteer() { co_return {}; }

// Latitude of a point the given number of km due north of Tiassalé. Dividing by the radius gives
// an angle in radians, then turned into degrees: 2.46 km adds about 0.0221, giving 5.9221. The
// longitude must stay at -4.8 for the distance to hold.
double auNord(double km) { return 5.9 + km / 6371.0088 * 180.0 / M_PI; }

TEST(SuiviEnqueteursTextes, MinutesArrondies) {
  // 929 s is 15.48 min, rounded down to 15.
  EXPECT_EQ(sep::minutes(929), 15);
  EXPECT_EQ(sep::minutes(20), 0);
  EXPECT_EQ(sep::minutes(30), 1);  // half away from zero
  EXPECT_EQ(sep::minutes(89), 1);
  EXPECT_EQ(sep::minutes(90), 2);
}

TEST(SuiviEnqueteursTextes, LieuDUnRepere) {
  Localite l;
  l.nom = QStringLiteral("Tiassalé");
  l.latitude = 5.9;
  l.longitude = -4.8;
  l.genre = GenreLocalite::village;
  const Localites g({l});
  Repere r{QDateTime(), auNord(0.3), -4.8};
  {
    // The language holds for this block only; English is set after it closes.
    Langue fr(QLocale::French);
    EXPECT_EQ(sep::lieu(r, &g), QStringLiteral("Tiassalé"));
    // 2.46 km is shown with one decimal, as 2,5 in French and 2.5 in English. At 0.3 km the name
    // stood alone.
    r.latitude = auNord(2.46);
    EXPECT_EQ(sep::lieu(r, &g), QStringLiteral("à 2,5 km de Tiassalé"));
    // The same place under a name starting with a vowel, to check that "de" becomes "d'".
    Localite issia = l;
    issia.nom = QStringLiteral("Issia");
    const Localites gi({issia});
    EXPECT_EQ(sep::lieu(r, &gi), QStringLiteral("à 2,5 km d'Issia"));
    EXPECT_EQ(sep::lieu(r, nullptr), QStringLiteral("Loin de toute localité connue de Côte d'Ivoire"));
    // Half a position counts as none: here the longitude is missing, at the end of the test the
    // latitude.
    r.longitude.reset();
    EXPECT_EQ(sep::lieu(r, &g), QStringLiteral("sans position"));
  }
  Langue en(QLocale::English);
  // The point is rebuilt because its longitude was cleared above.
  r = {QDateTime(), auNord(2.46), -4.8};
  EXPECT_EQ(sep::lieu(r, &g), QStringLiteral("2.5 km from Tiassalé"));
  r.latitude.reset();
  EXPECT_EQ(sep::lieu(r, &g), QStringLiteral("no position"));
}

// The end is set from the start and a length in seconds, which gives the durations on the cards.
// Without a latitude the interview has no position at all.
Repondant entretien(int numero, const char* enqueteur, QDateTime debut, qint64 secondes,
                    std::optional<double> latitude = std::nullopt) {
  Repondant r;
  r.id = QStringLiteral("r%1").arg(numero);
  r.numero = numero;
  r.statut = QStringLiteral("complet");
  r.enqueteur = QString::fromUtf8(enqueteur);
  r.debut = debut;
  r.fin = debut.addSecs(secondes);
  r.creeLe = debut;
  r.latitude = latitude;
  // The longitude of Tiassalé, so that auNord() alone decides the distance.
  if (latitude) r.longitude = -4.8;
  return r;
}

// Times are in UTC, as is the time zone set by the tests, so 8:15 here reads 08:15 on the screen.
QDateTime le(int jour, int heure, int minute = 0) { return QDateTime(QDate(2026, 3, jour), QTime(heure, minute), Qt::UTC); }

// Three interviews on 2 March, one of them without interviewer or position, and one on 1 March.
QList<Repondant> projet() {
  return {
      entretien(1, "Awa Koné", le(2, 8, 15), 659, auNord(0.3)),
      entretien(2, "Awa Koné", le(2, 10, 40), 1200, auNord(2.46)),
      entretien(3, "", le(2, 11, 5), 20),
      entretien(4, "Yao", le(1, 9, 0), 900, auNord(1)),
  };
}

// Opens the page in French and UTC on given interviews, and keeps in fiches_ the ids of the
// records it asks to open.
class Suivi : public ::testing::Test {
 protected:
  void ouvrir(QList<Repondant> repondants) {
    page_ = std::make_unique<SuiviEnqueteursPage>(QStringLiteral("Eau et santé"), std::move(repondants),
                                                   [this](const QString& id) { fiches_ << id; },
                                                   [](const QString&) {});
    page_->chargerLocalites = &gazetteer;
    page_->resize(1280, 720);
    page_->show();
    // Waits for a gazetteer to arrive, so this helper cannot serve a test where there is none.
    attendreQue([&] { return page_->localites() != nullptr; });
    attendre();
  }
  QString texte(const char* nom) const {
    // A missing text reads as an empty string, so the comparison fails without a crash.
    auto* t = trouver<TmTexte>(*page_, QString::fromLatin1(nom));
    return t ? t->texte() : QString();
  }

  // Members are destroyed in reverse order: page_, declared last, goes first, while the time zone,
  // the language and the list its callback fills still exist.
  FuseauHoraire fuseau_{"UTC"};
  Langue langue_{QLocale::French};
  QStringList fiches_;
  std::unique_ptr<SuiviEnqueteursPage> page_;
};

TEST_F(Suivi, LeJourLePlusRecentEtSesCartes) {
  ouvrir(projet());
  // With no day chosen, the page opens on the latest one.
  EXPECT_EQ(page_->jour(), QDate(2026, 3, 2));
  const auto puces = page_->findChildren<QAbstractButton*>(QStringLiteral("jour"));
  ASSERT_EQ(puces.size(), 2);
  EXPECT_EQ(puces[0]->text(), QStringLiteral("2 mars · 3"));
  EXPECT_EQ(puces[1]->text(), QStringLiteral("1 mars · 1"));
  // Awa Koné and the answers without an interviewer make two sources.
  EXPECT_EQ(texte("bilan-suivi"), QStringLiteral("3 entretien(s), 2 enquêteur(s) ou source(s)"));

  const auto cartes = page_->findChildren<QWidget*>(QStringLiteral("ligne-suivi"));
  ASSERT_EQ(cartes.size(), 2);
  const QStringList awa = textesVisibles(*cartes[0]);
  EXPECT_EQ(awa.value(0), QStringLiteral("Awa Koné"));
  EXPECT_TRUE(awa.contains(QStringLiteral("Premier : 08:15, Tiassalé")));
  EXPECT_TRUE(awa.contains(QStringLiteral("Dernier : 10:40, à 2,5 km de Tiassalé")));
  // The mean is taken in seconds and rounded last: (659 + 1200) / 2 = 929.5 s, or 15 min.
  // Averaging the rounded 11 and 20 would give 15.5, shown as 16.
  EXPECT_TRUE(awa.contains(QStringLiteral("Durée moyenne 15 min · plus courte 11 min · plus longue 20 min")));
  const QStringList enLigne = textesVisibles(*cartes[1]);
  // An empty interviewer name is shown as online answers.
  EXPECT_EQ(enLigne.value(0), QStringLiteral("Réponses en ligne"));
  EXPECT_TRUE(enLigne.contains(QStringLiteral("Premier : 11:05, sans position")));
  EXPECT_TRUE(enLigne.contains(QStringLiteral("Durée moyenne 0 min · plus courte 0 min · plus longue 0 min")));

  // Another day.
  puces[1]->click();
  attendre();
  EXPECT_EQ(page_->jour(), QDate(2026, 3, 1));
  EXPECT_EQ(texte("bilan-suivi"), QStringLiteral("1 entretien(s), 1 enquêteur(s) ou source(s)"));
}

TEST_F(Suivi, SansEntretienAujourdhuiEtAucunePuce) {
  ouvrir({});
  // With no interview to give a day, the page falls back to today.
  EXPECT_EQ(page_->jour(), QDate::currentDate());
  EXPECT_TRUE(page_->findChildren<QAbstractButton*>(QStringLiteral("jour")).isEmpty());
  EXPECT_EQ(texte("bilan-suivi"), QStringLiteral("0 entretien(s), 0 enquêteur(s) ou source(s)"));
  EXPECT_EQ(texte("aucun"), QStringLiteral("Aucun entretien ce jour-là."));
}

TEST_F(Suivi, QuatorzePucesPourVingtJours) {
  QList<Repondant> r;
  // One interview a day from 1 to 20 March. Fourteen chips starting from the 20th leave six days
  // without one.
  for (int i = 0; i < 20; ++i) r << entretien(i + 1, "Awa", le(1, 9).addDays(i), 600);
  ouvrir(r);
  const auto puces = page_->findChildren<QAbstractButton*>(QStringLiteral("jour"));
  ASSERT_EQ(puces.size(), 14);
  EXPECT_EQ(puces[0]->text(), QStringLiteral("20 mars · 1"));
  EXPECT_EQ(page_->jour(), QDate(2026, 3, 20));
}

TEST_F(Suivi, LaCarteDUneLigne) {
  ouvrir(projet());
  // Takes the first button found, that of Awa Koné's card.
  trouver<TmBouton>(*page_, QStringLiteral("voir-carte"))->click();
  attendre();
  CartePage* carte = page_->carte();
  ASSERT_NE(carte, nullptr);
  EXPECT_TRUE(carte->isVisible());
  // The same object, not an equal copy: the map reuses the gazetteer the page has already loaded.
  EXPECT_EQ(carte->localites(), page_->localites());
  // Only the row's interviews count, so the one without a position that day is not reported here.
  EXPECT_EQ(trouver<TmTexte>(*carte, QStringLiteral("resume"))->texte(),
            QStringLiteral("2 entretien(s) sur la carte · 0 sans position GPS"));
  // The map's card opens the record through the action given to the follow-up.
  carte->choisirPastille(0);
  attendre();
  trouver<TmBouton>(*carte, QStringLiteral("ouvrir-fiche"))->click();
  EXPECT_EQ(fiches_, QStringList{QStringLiteral("r1")});
  carte->retour();
  attendre();
  // Going back may either hide the map or drop it; both are accepted.
  EXPECT_FALSE(page_->carte() && page_->carte()->isVisible());

  // Online answers without a position: no point, all counted as without one.
  const auto boutons = page_->findChildren<TmBouton*>(QStringLiteral("voir-carte"));
  ASSERT_EQ(boutons.size(), 2);
  boutons[1]->click();
  attendre();
  // The map is asked for again instead of using the earlier pointer, which may not have outlived
  // the return.
  EXPECT_EQ(trouver<TmTexte>(*page_->carte(), QStringLiteral("resume"))->texte(),
            QStringLiteral("0 entretien(s) sur la carte · 1 sans position GPS"));
}

TEST_F(Suivi, UnGazetteerAbsentLaisseLesLieuxLoin) {
  // Built by hand because ouvrir() would wait for a gazetteer that never comes.
  page_ = std::make_unique<SuiviEnqueteursPage>(QString(), projet(), [](const QString&) {}, [](const QString&) {});
  page_->chargerLocalites = &aucunGazetteer;
  page_->show();
  attendre();
  attendre();
  const QStringList awa = textesVisibles(*page_->findChildren<QWidget*>(QStringLiteral("ligne-suivi"))[0]);
  // This interview is 0.3 km from Tiassalé, yet without a gazetteer no place can be named.
  EXPECT_TRUE(awa.contains(QStringLiteral("Premier : 08:15, Loin de toute localité connue de Côte d'Ivoire")));
}

// --- Renderings --------------------------------------------------------------------------------

class RenduSuivi : public ::testing::TestWithParam<Variante> {
 protected:
  // Saves an image of the page for one look and one language. The image is not compared with a
  // reference; the test fails only if the gazetteer does not arrive or the file cannot be written.
  void rendre(QLocale::Language langue, const char* code) {
    Langue l(langue);
    FuseauHoraire fuseau("UTC");
    QList<Repondant> r = projet();
    // Six more interviews on 2 March, from 12:00 to 17:00, lasting 25 to 30 minutes and 0 to 5 km
    // north of Tiassalé.
    for (int i = 0; i < 6; ++i) r << entretien(10 + i, "Mariam Traoré-Ouattara", le(2, 12 + i), 1500 + 60 * i, auNord(i));
    SuiviEnqueteursPage page(QStringLiteral("Eau et santé"), r, [](const QString&) {}, [](const QString&) {});
    page.chargerLocalites = &gazetteer;
    TmTheme::appliquer(&page, GetParam().theme());
    page.resize(GetParam().compact ? 420 : 1280, GetParam().compact ? 860 : 720);
    page.show();
    attendreQue([&] { return page.localites() != nullptr; });
    attendre();
    // The macro must be a string literal, since it is joined to the folder name at compile time.
    const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/suivi-enqueteurs");
    QDir().mkpath(dossier);
    // The look and the language are both in the file name, so no rendering overwrites another.
    ASSERT_TRUE(page.grab().toImage().save(
        dossier + QStringLiteral("/suivi-%1-%2.png").arg(QString::fromLatin1(GetParam().nom), QString::fromLatin1(code))));
  }
};

TEST_P(RenduSuivi, Francais) { rendre(QLocale::French, "fr"); }
TEST_P(RenduSuivi, Anglais) { rendre(QLocale::English, "en"); }

// Runs both languages for each look, with nomVariante naming the cases.
INSTANTIATE_TEST_SUITE_P(Variantes, RenduSuivi, variantesRendu(1280), nomVariante);

}  // namespace
}  // namespace tessamuro
