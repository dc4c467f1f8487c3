// The GPS zone editor: the radius and quota as typed, the place from typed
// coordinates, a suggestion, the map or an exact name, and the changes the
// card hands to the screen (adding requires the location, removing the last
// zone drops it), with what a member who may not change the link sees.
#include "features/collecte/zones_gps_carte.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/formulaire.h"
#include "qt/attendre.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace tessamuro {
namespace {

using essais::trouver;
using zones_gps_carte::lireQuota;
using zones_gps_carte::lireRayon;

// Places in file order: the search gives the first whose folded name starts
// with the text, else the first that contains it.
std::shared_ptr<const Localites> gazetteer() {
  // The order of the entries is what the name tests rest on: "Yopougon Attié" stands before
  // "Yopougon", so the shorter name, typed in full, still gives the longer one first. Sorting the
  // list or moving the city up would turn refused names into accepted ones.
  return std::make_shared<Localites>(std::vector<Localite>{
      {QStringLiteral("Yopougon Attié"), 5.35, -4.09, GenreLocalite::quartier, QStringLiteral("Abidjan")},
      {QStringLiteral("Yopougon"), 5.34, -4.07, GenreLocalite::ville, QStringLiteral("Abidjan")},
      {QStringLiteral("Bouaké"), 7.69, -5.03, GenreLocalite::ville, QStringLiteral("Gbêkê")},
      {QStringLiteral("Grand-Bassam"), 5.21, -3.74, GenreLocalite::ville, QStringLiteral("Sud-Comoé")},
  });
}

// Wraps a ready list as the loader the dialog and the card expect. The task has nothing to wait
// for, so it completes as soon as it is called.
ChargeurLocalites charge(std::shared_ptr<const Localites> l) {
  return [l]() -> QCoro::Task<std::shared_ptr<const Localites>> {
    // A lambda's captures live in the closure and not in the coroutine frame; the local copy gives
    // the frame its own share of the list, whatever happens to the closure.
    auto copie = l;
    co_return copie;
  };
}

// The text is in kilometres, with a comma or a point, and the result in whole metres. Both bounds
// are accepted: 0,05 gives 50 and 500 gives 500000, while 0.049 and 500.01 fall just outside. The
// result is rounded, not cut: 0.0505 km is 50.5 m and gives 51.
TEST(ZonesGps, RayonCommeIlEstTape) {
  const std::pair<const char*, std::optional<qint64>> cas[] = {
      {"0,05", 50},          {"500", 500000},         {"2,5", 2500},
      {"0.0505", 51},        {"0.049", std::nullopt}, {"500.01", std::nullopt},
      {"abc", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [texte, metres] : cas) EXPECT_EQ(lireRayon(QString::fromUtf8(texte)), metres) << texte;
  // Spaces around the number, an exponent, and what is no finite number.
  EXPECT_EQ(lireRayon(QStringLiteral(" 3 ")), 3000);
  EXPECT_EQ(lireRayon(QStringLiteral("1e2")), 100000);
  // Both words can be read as a double, so they need a refusal of their own. NaN compares false
  // with either bound, and a plain "too small or too large" test would let it through.
  EXPECT_EQ(lireRayon(QStringLiteral("inf")), std::nullopt);
  EXPECT_EQ(lireRayon(QStringLiteral("nan")), std::nullopt);
}

// Two levels of optional tell three answers apart. An empty outer value means the text is refused;
// a set outer value with an empty inner one means the zone has no quota; both set give the number.
// An empty field is therefore valid, while "0" is not a way to say "no quota".
TEST(ZonesGps, QuotaCommeIlEstTape) {
  using Q = std::optional<std::optional<qint64>>;
  const std::pair<const char*, Q> cas[] = {
      {"", Q(std::optional<qint64>())},
      {" 12 ", Q(12)},
      {"0", std::nullopt},
      {"-2", std::nullopt},
      {"3.5", std::nullopt},
      {"x", std::nullopt},
  };
  for (const auto& [texte, quota] : cas) EXPECT_EQ(lireQuota(QString::fromUtf8(texte)), quota) << texte;
}

// The radius is stored in metres and shown in kilometres without trailing zeros: 3000 gives "3"
// and 250 gives "0.25". The decimal sign stays a point in French too, although the field accepts a
// comma.
TEST(ZonesGps, LigneDUneZone) {
  essais::Langue francais(QLocale::French);
  const std::pair<qint64, const char*> rayons[] = {{3000, "3"}, {2500, "2.5"}, {250, "0.25"}, {500000, "500"}};
  for (const auto& [m, t] : rayons) EXPECT_EQ(zones_gps_carte::texteRayon(m), QString::fromLatin1(t)) << m;
  ZoneGps z{QStringLiteral("z1"), QStringLiteral("Bouaké"), 7.69, -5.03, 2500, 40};
  EXPECT_EQ(zones_gps_carte::detailZone(z), QStringLiteral("rayon 2.5 km · quota : 40 réponse(s)"));
  z.quota.reset();
  EXPECT_EQ(zones_gps_carte::detailZone(z), QStringLiteral("rayon 2.5 km · sans quota"));
  // Installed while the French object is still alive, it takes over from here on. The same zone
  // then reads in English, so the line is made from the current language at each call and not kept
  // in the zone.
  essais::Langue anglais(QLocale::English);
  EXPECT_EQ(zones_gps_carte::detailZone(z), QStringLiteral("radius 2.5 km · no quota"));
  z.quota = 1;
  EXPECT_EQ(zones_gps_carte::detailZone(z), QStringLiteral("radius 2.5 km · quota: 1 answer(s)"));
}

// Opens the dialog alone, without the card. The language is set before any widget is built, and
// the parent window outlives the dialogs, which the tests hold in local variables.
class DialogueZoneEssai : public ::testing::Test {
 protected:
  essais::Langue francais_{QLocale::French};

  std::unique_ptr<DialogueZone> ouvrir(OuvreurCarte carte = {}) {
    auto d = std::make_unique<DialogueZone>(charge(gazetteer()), std::move(carte), &fenetre_);
    d->show();
    // The list arrives through a task. Suggestions and exact names depend on it, so a test that
    // typed before this point could see a known place refused.
    essais::attendreQue([&] { return d->localites() != nullptr; });
    return d;
  }
  // Types into a field as the user does and asks for the zone.
  static void taper(TmChamp* champ, const QString& texte) { essais::taper(champ, texte); }

  QWidget fenetre_;
};

// Coordinates need no match in the list: the pair becomes both the position and the name, written
// with four decimals, so 5.36 reads "5.3600". The untouched fields give their defaults, 3 km and
// no quota.
TEST_F(DialogueZoneEssai, LeRayonCommenceA3EtLeLieuVientDesCoordonnees) {
  auto d = ouvrir();
  EXPECT_EQ(essais::texteDe(d->champRayon()), QStringLiteral("3"));
  taper(d->champLieu(), QStringLiteral("5.36, -4.01"));
  d->valider();
  ASSERT_TRUE(d->zone());
  EXPECT_EQ(d->zone()->nom, QStringLiteral("5.3600, -4.0100"));
  EXPECT_DOUBLE_EQ(d->zone()->lat, 5.36);
  EXPECT_DOUBLE_EQ(d->zone()->lon, -4.01);
  EXPECT_EQ(d->zone()->rayonM, 3000);
  EXPECT_EQ(d->zone()->quota, std::nullopt);
  EXPECT_TRUE(d->zone()->id.startsWith(u'z'));
  EXPECT_EQ(d->result(), QDialog::Accepted);
}

// A name typed without choosing a suggestion is taken if, once trimmed and compared without case
// or accents, it equals the first search result. An exact name further down the results is
// refused, since the text alone does not settle which place is meant.
TEST_F(DialogueZoneEssai, UnNomTapeNEstPrisQueSIlEstLePremierResultat) {
  struct Cas {
    const char* texte;
    const char* lieu;  // null: refused
  };
  const Cas cas[] = {
      {"bouake", "Bouaké"},     // any case, without accents
      {"  BOUAKÉ ", "Bouaké"},  // trimmed
      {"Yopougon Attié", "Yopougon Attié"},
      {"Yopougon", nullptr},  // a place of that name exists, but the search gives "Yopougon Attié" first
      {"Bassam", nullptr},    // only contained in a name
      {"Grand-Bassam", "Grand-Bassam"},
      {"Korhogo", nullptr},
  };
  // A new dialog for each text keeps the choice or the error of one case out of the next.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    auto d = ouvrir();
    taper(d->champLieu(), QString::fromUtf8(c.texte));
    d->valider();
    if (!c.lieu) {
      EXPECT_FALSE(d->zone());
      EXPECT_EQ(d->champLieu()->erreur(),
                QStringLiteral("Lieu introuvable. Choisissez un lieu proposé, tapez des coordonnées ou placez le point "
                               "sur la carte."));
      // A refusal leaves the dialog open, with the text there to be corrected.
      EXPECT_TRUE(d->isVisible());
      continue;
    }
    ASSERT_TRUE(d->zone());
    EXPECT_EQ(d->zone()->nom, QString::fromUtf8(c.lieu));
  }
}

TEST_F(DialogueZoneEssai, UneSuggestionChoisiePuisEditeeEstOubliee) {
  auto d = ouvrir();
  taper(d->champLieu(), QStringLiteral("yop"));
  // Both Yopougon entries start with "yop" and come in file order, so index 1 below is the city
  // and not the district.
  ASSERT_EQ(d->suggestions().size(), 2u);
  essais::attendre();
  QList<TmCarte*> cartes = d->findChildren<TmCarte*>(QStringLiteral("zone-suggestion"));
  ASSERT_EQ(cartes.size(), 2);
  cartes[1]->activer();
  essais::attendre();
  EXPECT_EQ(essais::texteDe(d->champLieu()), QStringLiteral("Yopougon"));
  ASSERT_TRUE(d->lieuChoisi());
  EXPECT_EQ(d->lieuChoisi()->nom, QStringLiteral("Yopougon"));
  EXPECT_TRUE(d->suggestions().empty());
  EXPECT_TRUE(d->findChildren<TmCarte*>(QStringLiteral("zone-suggestion")).isEmpty());

  // Chosen, "Yopougon" is taken though typed it is not the first result;
  // edited, the choice is forgotten and the text is searched again.
  taper(d->champLieu(), QStringLiteral("Yopougon"));
  // Typing the very same text counts as an edit: the choice goes, and "Yopougon" is again a name
  // whose first result is another place.
  EXPECT_FALSE(d->lieuChoisi());
  d->valider();
  EXPECT_FALSE(d->zone());
  d->choisir(d->suggestions()[1]);
  d->valider();
  ASSERT_TRUE(d->zone());
  EXPECT_EQ(d->zone()->nom, QStringLiteral("Yopougon"));
  // The latitude confirms which entry was taken: 5.34 is the city, 5.35 the district.
  EXPECT_DOUBLE_EQ(d->zone()->lat, 5.34);
}

// Covers the return from the map: the point fills the place field, and the user still has to
// confirm the zone.
TEST_F(DialogueZoneEssai, UnPointPlaceSurLaCarteANomA5Decimales) {
  std::shared_ptr<const Localites> donne;
  // Answers at once with a fixed point and notes the list it was given, which must be the one the
  // dialog already loaded.
  auto d = ouvrir([&](std::shared_ptr<const Localites> l) -> QCoro::Task<PointChoisi> {
    donne = l;
    co_return PointChoisi(std::pair{5.3612345, -4.0087654});
  });
  essais::attendre(d->surLaCarte());
  EXPECT_EQ(donne, d->localites());
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(essais::texteDe(d->champLieu()), QStringLiteral("5.36123, -4.00877"));
  d->valider();
  ASSERT_TRUE(d->zone());
  EXPECT_EQ(d->zone()->nom, QStringLiteral("5.36123, -4.00877"));
  // Rounding touches the name alone: 5.3612345 is written 5.36123, but the zone keeps the full
  // value. Reading the coordinates back from the field would lose the last two digits.
  EXPECT_DOUBLE_EQ(d->zone()->lat, 5.3612345);
}

// All three fields start out wrong, and each attempt marks one of them: the place, then the
// radius, then the quota. Correcting a field clears its error and lets the next one show at the
// following attempt. No zone exists until all three pass.
TEST_F(DialogueZoneEssai, ChaqueErreurSousSonChampDansLOrdre) {
  auto d = ouvrir();
  taper(d->champLieu(), QStringLiteral("nulle part"));
  taper(d->champRayon(), QStringLiteral("900"));
  taper(d->champQuota(), QStringLiteral("0"));
  d->valider();
  EXPECT_FALSE(d->champLieu()->erreur().isEmpty());
  EXPECT_TRUE(d->champRayon()->erreur().isEmpty());
  taper(d->champLieu(), QStringLiteral("Bouaké"));
  d->valider();
  EXPECT_TRUE(d->champLieu()->erreur().isEmpty());
  EXPECT_EQ(d->champRayon()->erreur(), QStringLiteral("Le rayon va de 0,05 à 500 km."));
  EXPECT_TRUE(d->champQuota()->erreur().isEmpty());
  taper(d->champRayon(), QStringLiteral("0,5"));
  d->valider();
  EXPECT_TRUE(d->champRayon()->erreur().isEmpty());
  EXPECT_EQ(d->champQuota()->erreur(), QStringLiteral("Le quota est un nombre entier, 1 au moins."));
  EXPECT_FALSE(d->zone());
  taper(d->champQuota(), QStringLiteral(" 25 "));
  d->valider();
  ASSERT_TRUE(d->zone());
  // "0,5" km typed above gives 500 m.
  EXPECT_EQ(d->zone()->rayonM, 500);
  EXPECT_EQ(d->zone()->quota, 25);
}

// With no list to search, a known name finds nothing and is refused, but coordinates still make a
// zone. The dialog must survive the failed load and stay usable.
TEST(DialogueZoneSansGazetteer, LesCoordonneesRestent) {
  essais::Langue francais(QLocale::French);
  QWidget fenetre;
  ChargeurLocalites echoue = []() -> QCoro::Task<std::shared_ptr<const Localites>> {
    throw std::runtime_error("fichier absent");
    // Control does not get here, yet the co_return is what makes the lambda a coroutine. Without
    // it the exception would leave the call itself instead of being held in the task until it is
    // awaited.
    co_return std::shared_ptr<const Localites>();
  };
  DialogueZone d(echoue, {}, &fenetre);
  d.show();
  // There is no list to wait for here, so the test lets pending events run instead of waiting for
  // localites() as the fixture does.
  essais::attendre();
  essais::taper(d.champLieu(), QStringLiteral("Bouaké"));
  EXPECT_TRUE(d.suggestions().empty());
  d.valider();
  EXPECT_FALSE(d.zone());
  // A comma serves as the decimal sign in both numbers and a space parts them: the pair reads 7.69
  // and -5.03.
  essais::taper(d.champLieu(), QStringLiteral("7,69 -5,03"));
  d.valider();
  ASSERT_TRUE(d.zone());
  EXPECT_DOUBLE_EQ(d.zone()->lat, 7.69);
  EXPECT_DOUBLE_EQ(d.zone()->lon, -5.03);
}

// --- The card ----------------------------------------------------------------------------------

class CarteZones : public ::testing::Test {
 protected:
  // One request to save, as the card made it: the whole new list of zones and whether the location
  // is required, not a difference from the earlier state.
  struct Envoi {
    QList<ZoneGps> zones;
    bool exigee;
  };

  // Builds a shown card from the given state. By default the user may change the link and no save
  // is running.
  std::unique_ptr<CarteZonesGps> carte(QList<ZoneGps> zones, bool exigee, bool modifiable = true, bool occupe = false) {
    CarteZonesGps::Entrees e;
    e.zones = std::move(zones);
    e.exigee = exigee;
    e.modifiable = modifiable;
    e.occupe = occupe;
    // Records the request and finishes at once. Nothing is fed back to the card, so each test
    // checks what is sent from the state it set up.
    e.changer = [this](QList<ZoneGps> z, bool x) -> QCoro::Task<> {
      envois_.append({std::move(z), x});
      co_return;
    };
    e.chargerLocalites = charge(gazetteer());
    auto c = std::make_unique<CarteZonesGps>(std::move(e));
    c->resize(600, 400);
    c->show();
    essais::attendre();
    return c;
  }

  // The name follows from the id and the position is shared, so two calls with the same arguments
  // compare equal and can serve as the expected value.
  static ZoneGps zone(const char* id, qint64 rayon = 3000) {
    return ZoneGps{
        QString::fromLatin1(id), QStringLiteral("Lieu ") + QString::fromLatin1(id), 5.3, -4.0, rayon, std::nullopt};
  }

  essais::Langue francais_{QLocale::French};
  QList<Envoi> envois_;
};

// The requirement survives as long as a zone remains. Once the list is empty there is no place
// left to check against, so the same request carries an empty list and false.
TEST_F(CarteZones, RetirerLaDerniereZoneLeveLExigence) {
  auto c = carte({zone("a"), zone("b")}, true);
  c->retirer(QStringLiteral("a"));
  ASSERT_EQ(envois_.size(), 1);
  EXPECT_EQ(envois_[0].zones, QList<ZoneGps>{zone("b")});
  EXPECT_TRUE(envois_[0].exigee);

  // Both cards write to the same envois_, so this one's request is the second entry.
  auto seule = carte({zone("b")}, true);
  trouver<TmBoutonIcone>(*seule, "zone-retirer-b")->click();
  ASSERT_EQ(envois_.size(), 2);
  EXPECT_TRUE(envois_[1].zones.isEmpty());
  EXPECT_FALSE(envois_[1].exigee);
}

// Without zones there is nothing to require, hence no switch, just the empty notice. Adding the
// first zone turns the requirement on in the same request, although the card started with it off.
TEST_F(CarteZones, UnePremiereZoneExigeLaPosition) {
  auto c = carte({}, false);
  EXPECT_EQ(trouver<TmInterrupteur>(*c, "zones-exiger"), nullptr);
  EXPECT_NE(trouver<QWidget>(*c, "zones-aucune"), nullptr);
  trouver<TmBouton>(*c, "zones-ajouter")->click();
  essais::attendre();
  // The dialog may hang under the card or stand as a window of its own, so both places are
  // searched.
  auto* d = c->findChild<DialogueZone*>();
  if (!d)
    for (QWidget* w : QApplication::topLevelWidgets())
      if ((d = qobject_cast<DialogueZone*>(w))) break;
  ASSERT_NE(d, nullptr);
  essais::taper(d->champLieu(), QStringLiteral("5.36, -4.01"));
  essais::taper(d->champRayon(), QStringLiteral("2,5"));
  trouver<TmBouton>(*d, "zone-ajouter")->click();
  // The request leaves after the dialog has closed and the waiting task has resumed, not during
  // the click.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !envois_.isEmpty(); }, 2000));
  ASSERT_EQ(envois_[0].zones.size(), 1);
  EXPECT_EQ(envois_[0].zones[0].nom, QStringLiteral("5.3600, -4.0100"));
  EXPECT_EQ(envois_[0].zones[0].rayonM, 2500);
  EXPECT_TRUE(envois_[0].exigee);
}

TEST_F(CarteZones, AnnulerNEnvoieRien) {
  auto c = carte({zone("a")}, false);
  // The task is not awaited: it lasts as long as the dialog is open, and the test itself has to
  // close it.
  c->ajouter();
  essais::attendre();
  DialogueZone* d = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if ((d = qobject_cast<DialogueZone*>(w)) && d->isVisible()) break;
  ASSERT_NE(d, nullptr);
  trouver<TmBouton>(*d, "zone-annuler")->click();
  essais::attendre();
  EXPECT_TRUE(envois_.isEmpty());
}

TEST_F(CarteZones, LInterrupteurEnvoieLesMemesZones) {
  auto c = carte({zone("a"), zone("b")}, false);
  auto* exiger = trouver<TmInterrupteur>(*c, "zones-exiger");
  ASSERT_NE(exiger, nullptr);
  EXPECT_FALSE(exiger->valeur());
  exiger->activer();
  ASSERT_EQ(envois_.size(), 1);
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(envois_[0].zones, (QList<ZoneGps>{zone("a"), zone("b")}));
  EXPECT_TRUE(envois_[0].exigee);
}

// While a save is running, the switch, the removal and the addition are all refused, even when
// called directly rather than through their disabled buttons.
TEST_F(CarteZones, OccupeeRienNePart) {
  auto c = carte({zone("a")}, true, true, true);
  trouver<TmInterrupteur>(*c, "zones-exiger")->activer();
  c->retirer(QStringLiteral("a"));
  // Awaiting is possible here because a busy card opens no dialog; otherwise the task would wait
  // for a user.
  essais::attendre(c->ajouter());
  EXPECT_TRUE(envois_.isEmpty());
  EXPECT_FALSE(trouver<TmBouton>(*c, "zones-ajouter")->isEnabled());
  EXPECT_FALSE(trouver<TmBoutonIcone>(*c, "zone-retirer-a")->isEnabled());
}

// Reading rights leave the rows and their details but remove every control, the switch included
// although the requirement is on. The direct call to retirer at the end shows that the right is
// checked in the action too, not just by hiding buttons.
TEST_F(CarteZones, SansLeDroitLesZonesSontSeulementListees) {
  auto c = carte({zone("a", 250), zone("b")}, true, false);
  EXPECT_NE(trouver<QWidget>(*c, "zone-a"), nullptr);
  EXPECT_NE(trouver<QWidget>(*c, "zone-b"), nullptr);
  EXPECT_TRUE(essais::textesVisibles(*c).contains(QStringLiteral("rayon 0.25 km · sans quota")));
  EXPECT_EQ(trouver<TmBoutonIcone>(*c, "zone-retirer-a"), nullptr);
  EXPECT_EQ(trouver<TmInterrupteur>(*c, "zones-exiger"), nullptr);
  EXPECT_EQ(trouver<TmBouton>(*c, "zones-ajouter"), nullptr);
  c->retirer(QStringLiteral("a"));
  EXPECT_TRUE(envois_.isEmpty());
}

}  // namespace
}  // namespace tessamuro
