/*
 * Lets a survey be limited to GPS areas: a card lists them and a dialog makes a new one. An
 * addition runs from the card's button to DialogueZone::demander, which waits until valider() has
 * turned the typed text into a ZoneGps, then back to the card, which hands the whole new list to
 * its `changer` callback. Removal and the location switch use the same callback. The card does not
 * edit the entries it was built with, and its actions do nothing while it is read-only or busy.
 */
#include "features/collecte/zones_gps_carte.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/disposition.h"
#include "design/formulaire.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace tessamuro {

using disposition::colonne;
using disposition::couche;

namespace zones_gps_carte {

QString texteRayon(qint64 metres) {
  const double km = double(metres) / 1000.0;
  // Just enough decimals for the size: 3000 m reads 3, 2500 reads 2.5, 50 reads 0.05. Above a
  // kilometre at most one is kept, so 1340 reads 1.3 and the exact radius cannot be read back from
  // the text.
  const int decimales = metres % 1000 == 0 ? 0 : (metres >= 1000 ? 1 : 2);
  // A decimal point whatever the language, as the zone's radius is typed.
  return QString::number(km, 'f', decimales);
}

QString detailZone(const ZoneGps& zone) {
  const QString quota =
      zone.quota ? texteIu("quota : ", "quota: ") + QString::number(*zone.quota) + texteIu(" réponse(s)", " answer(s)")
                 : texteIu("sans quota", "no quota");
  return texteIu("rayon ", "radius ") + texteRayon(zone.rayonM) + QStringLiteral(" km · ") + quota;
}

std::optional<qint64> lireRayon(const QString& texte) {
  QString t = texte.trimmed();
  // A comma is a decimal sign here, not a thousands separator: 1,500 is one and a half kilometres.
  t.replace(u',', u'.');
  bool ok = false;
  const double km = QLocale::c().toDouble(t, &ok);
  // Qt reads "nan" and "inf" as numbers, and NaN would pass the range test below, since both
  // comparisons with it are false.
  if (!ok || !std::isfinite(km)) return std::nullopt;
  const double metres = km * 1000.0;
  // Tested before rounding: with a minimum of 50 m, 0.0499 km is 49.9 m and is refused although it
  // would round to 50.
  if (metres < double(rayonMinimum) || metres > double(rayonMaximum)) return std::nullopt;
  // std::round takes halves away from zero: 0.0505 km is 51 m.
  return qint64(std::round(metres));
}

// The outer optional says whether the text is acceptable, the inner one whether there is a quota.
// Blank text gives an empty inner value, "40" gives 40, and "0", "-3" or "2.5" leave the outer one
// empty.
std::optional<std::optional<qint64>> lireQuota(const QString& texte) {
  const QString t = texte.trimmed();
  // Must not be std::nullopt, which would empty the outer optional and turn a quota left blank
  // into an error.
  if (t.isEmpty()) return std::optional<qint64>();
  bool ok = false;
  const qint64 n = QLocale::c().toLongLong(t, &ok);
  if (!ok || n < 1) return std::nullopt;
  return std::optional<qint64>(n);
}

// Latitude first, four decimals and a decimal point in both languages: 5.34567 and -4.0283 give
// "5.3457, -4.0283". Only the name is rounded; lieu() keeps the coordinates as read.
QString nomDesCoordonnees(double latitude, double longitude) {
  return QString::number(latitude, 'f', 4) + QStringLiteral(", ") + QString::number(longitude, 'f', 4);
}

}  // namespace zones_gps_carte

// --- The dialog --------------------------------------------------------------------------------

DialogueZone::DialogueZone(ChargeurLocalites chargeur, OuvreurCarte ouvrirCarte, QWidget* parent)
    : TmDialogue(texteIu("Ajouter une zone", "Add an area"), nullptr, parent),
      chargerLocalites_(std::move(chargeur)),
      ouvrirCarte_(std::move(ouvrirCarte)),
      texteLieu_(new TmControleurTexte({}, this)),
      texteRayon_(new TmControleurTexte(QStringLiteral("3"), this)),
      texteQuota_(new TmControleurTexte({}, this)) {
  setObjectName(QStringLiteral("dialogue-zone"));
  QWidget* col = colonne(TmEcart::moyen);
  champLieu_ = new TmChamp(
      texteIu("Ville, quartier, village ou coordonnées GPS", "Town, neighbourhood, village or GPS coordinates"),
      texteLieu_);
  champLieu_->setObjectName(QStringLiteral("zone-lieu"));
  champLieu_->setLibelleAuDessus(true);
  champLieu_->setAutofocus(true);
  champLieu_->setSurChangement([this](const QString& t) { taper(t); });
  couche(col)->addWidget(champLieu_);
  // Stays in place, empty or not, so that the suggestions can come and go between the field and
  // the map button.
  zoneSuggestions_ = colonne(TmEcart::serre);
  couche(col)->addWidget(zoneSuggestions_);

  auto* carte = new TmBouton(texteIu("Placer sur la carte", "Place on the map"), TmGenreBouton::discret);
  carte->setObjectName(QStringLiteral("zone-carte"));
  carte->setIcone(QStringLiteral("map"));
  carte->setAction([this] { surLaCarte(); });
  couche(col)->addWidget(disposition::aGauche(carte));

  champRayon_ = new TmChamp(texteIu("Rayon, en kilomètres", "Radius, in kilometres"), texteRayon_);
  champRayon_->setObjectName(QStringLiteral("zone-rayon"));
  champRayon_->setLibelleAuDessus(true);
  champRayon_->setNombre(true);
  couche(col)->addWidget(champRayon_);
  champQuota_ = new TmChamp(texteIu("Quota de réponses (facultatif)", "Answer quota (optional)"), texteQuota_);
  champQuota_->setObjectName(QStringLiteral("zone-quota"));
  champQuota_->setLibelleAuDessus(true);
  champQuota_->setNombre(true);
  couche(col)->addWidget(champQuota_);
  setContenu(col);

  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("zone-annuler"));
  annuler->setAction([this] { reject(); });
  auto* ajouter = new TmBouton(texteIu("Ajouter une zone", "Add an area"), TmGenreBouton::principal);
  ajouter->setObjectName(QStringLiteral("zone-ajouter"));
  ajouter->setAction([this] { valider(); });
  setActions({annuler, ajouter});
  charger();
}

DialogueZone::~DialogueZone() = default;

QCoro::Task<std::optional<ZoneGps>> DialogueZone::demander(QWidget* parent, ChargeurLocalites chargeur,
                                                           OuvreurCarte ouvrirCarte) {
  // Parented to the window rather than to the caller, which may be replaced while the dialog is
  // open. `parent` must not be null.
  QPointer<DialogueZone> dialogue(new DialogueZone(std::move(chargeur), std::move(ouvrirCarte), parent->window()));
  const bool accepte = co_await TmDialogue::attendre(dialogue);
  // The dialog is gone if its window was destroyed during the wait. Otherwise the area is copied
  // out before deletion, and only after acceptance; a cancelled dialog gives nothing.
  if (!dialogue) co_return std::nullopt;
  std::optional<ZoneGps> zone = accepte ? dialogue->zone() : std::nullopt;
  dialogue->deleteLater();
  co_return zone;
}

QCoro::Task<> DialogueZone::charger() {
  if (!chargerLocalites_) co_return;
  QPointer<DialogueZone> moi(this);
  // Held by the coroutine: the member disappears with the dialog if that is destroyed while the
  // loader still runs.
  const ChargeurLocalites charge = chargerLocalites_;
  // A gazetteer that fails leaves coordinates and the map.
  std::shared_ptr<const Localites> lu = co_await carte_page::chargerOuRien(charge);
  if (!moi || !lu) co_return;
  localites_ = std::move(lu);
  // Text typed before the gazetteer came gets its suggestions now.
  if (!choisi_ && !texteLieu_->texte().trimmed().isEmpty()) taper(texteLieu_->texte());
}

void DialogueZone::taper(const QString& texte) {
  // Any edit undoes the choice, or the new text would keep the coordinates of the old place.
  choisi_.reset();
  suggestions_ =
      localites_ ? localites_->chercher(texte, zones_gps_carte::suggestionsMaximum) : std::vector<Localite>();
  montrerSuggestions();
}

void DialogueZone::choisir(const Localite& lieu) {
  texteLieu_->setTexte(lieu.nom);
  // Set after the text, because taper() would clear it if the field reported that change.
  choisi_ = Lieu{lieu.nom, lieu.latitude, lieu.longitude};
  suggestions_.clear();
  montrerSuggestions();
}

void DialogueZone::montrerSuggestions() {
  // Called from a tap on a suggestion: the old list goes once the tap is over.
  if (suggestionsVue_) disposition::retirer(suggestionsVue_);
  // Reset before the early return, so that the next call does not remove the same list twice.
  suggestionsVue_ = nullptr;
  if (suggestions_.empty()) return;
  QWidget* liste = colonne(TmEcart::serre);
  liste->setObjectName(QStringLiteral("zone-suggestions"));
  for (const Localite& l : suggestions_) {
    QWidget* textes = colonne(TmEcart::minime);
    couche(textes)->addWidget(new TmTexte(l.nom, TmTypo::corpsFort, TmCouleur::onSurface));
    const QString situation = l.situation();
    if (!situation.isEmpty())
      couche(textes)->addWidget(new TmTexte(situation, TmTypo::legende, TmCouleur::onSurfaceVariant));
    auto* carte = new TmCarte(textes);
    carte->setObjectName(QStringLiteral("zone-suggestion"));
    carte->setNom(l.nom);
    // Copies the place: choisir() itself clears suggestions_, and taper() replaces it.
    carte->setAction([this, l] { choisir(l); });
    couche(liste)->addWidget(carte);
  }
  suggestionsVue_ = liste;
  couche(zoneSuggestions_)->addWidget(liste);
}

QCoro::Task<> DialogueZone::surLaCarte() {
  if (!ouvrirCarte_) co_return;
  QPointer<DialogueZone> moi(this);
  // Out of the way of the map, which takes the whole window; the dialog's
  // wait goes on.
  hide();
  const PointChoisi point = co_await ouvrirCarte_(localites_);
  // The dialog may have been destroyed while the map was open. If not, it is shown before the
  // point is examined, so leaving the map without a point brings it back with its text and choice
  // unchanged.
  if (!moi) co_return;
  show();
  if (!point) co_return;
  const QString nom = carte_page::coordonnees(point->first, point->second);
  texteLieu_->setTexte(nom);
  choisi_ = Lieu{nom, point->first, point->second};
  suggestions_.clear();
  montrerSuggestions();
}

// Tries the chosen place, then typed coordinates, then the gazetteer. The choice comes first
// because names can be shared: searching again for the second of two homonyms could give the
// first. Coordinates need no gazetteer, so they work before it loads or when it fails.
std::optional<DialogueZone::Lieu> DialogueZone::lieu() const {
  if (choisi_) return choisi_;
  const QString texte = texteLieu_->texte();
  if (const auto c = localites::lireCoordonnees(texte))
    return Lieu{zones_gps_carte::nomDesCoordonnees(c->first, c->second), c->first, c->second};
  if (!localites_) return std::nullopt;
  // One result is enough, since only a full name counts, compared after plierTexte on both sides.
  // A mere beginning such as "Boua" is refused rather than taken for the first town found.
  const std::vector<Localite> premier = localites_->chercher(texte, 1);
  if (premier.empty() || localites::plierTexte(premier[0].nom) != localites::plierTexte(texte.trimmed()))
    return std::nullopt;
  return Lieu{premier[0].nom, premier[0].latitude, premier[0].longitude};
}

void DialogueZone::valider() {
  // Old messages go first. The checks then stop at the first failure, so one field at a time shows
  // an error, in the order place, radius, quota.
  champLieu_->setErreur({});
  champRayon_->setErreur({});
  champQuota_->setErreur({});
  const std::optional<Lieu> l = lieu();
  if (!l) {
    champLieu_->setErreur(
        texteIu("Lieu introuvable. Choisissez un lieu proposé, tapez des coordonnées ou placez le point sur la carte.",
                "Place not found. Choose a suggested place, type coordinates or place the point on the map."));
    return;
  }
  const std::optional<qint64> rayon = zones_gps_carte::lireRayon(texteRayon_->texte());
  if (!rayon) {
    champRayon_->setErreur(texteIu("Le rayon va de 0,05 à 500 km.", "The radius goes from 0.05 to 500 km."));
    return;
  }
  const std::optional<std::optional<qint64>> quota = zones_gps_carte::lireQuota(texteQuota_->texte());
  if (!quota) {
    champQuota_->setErreur(
        texteIu("Le quota est un nombre entier, 1 au moins.", "The quota is a whole number, at least 1."));
    return;
  }
  // Stored before accept(), which ends the wait in demander(), where zone() is read. `*quota` is
  // the inner optional and may be empty, for an area without a quota.
  zone_ = ZoneGps{ZoneGps::nouvelId(), l->nom, l->latitude, l->longitude, *rayon, *quota};
  accept();
}

// --- The card ----------------------------------------------------------------------------------

CarteZonesGps::CarteZonesGps(Entrees entrees, QWidget* parent) : TmCarte(nullptr, parent), e_(std::move(entrees)) {
  setObjectName(QStringLiteral("zones-gps"));
  QWidget* col = colonne(TmEcart::moyen);
  auto* titre = new TmTexte(texteIu("Zones GPS et quotas par zone", "GPS areas and quotas per area"),
                            TmTypo::titreCarte, TmCouleur::onSurface);
  titre->setEntete(true);
  couche(col)->addWidget(titre);
  auto* texte = new TmTexte(texteIu("Réservez l'enquête à une zone : hors zone ou quota atteint, la personne ne peut "
                                    "pas répondre.",
                                    "Restrict the survey to an area: outside it, or once the quota is reached, the "
                                    "person cannot answer."),
                            TmTypo::legendeLarge, TmCouleur::onSurfaceVariant);
  texte->setLignesMax(0);
  couche(col)->addWidget(texte);

  if (e_.zones.isEmpty()) {
    auto* vide = new TmTexte(texteIu("Aucune zone : tout le monde peut répondre, où qu'il soit.",
                                     "No area: anyone can answer, wherever they are."),
                             TmTypo::corps, TmCouleur::onSurfaceVariant);
    vide->setObjectName(QStringLiteral("zones-aucune"));
    vide->setLignesMax(0);
    couche(col)->addWidget(vide);
  }
  for (const ZoneGps& z : std::as_const(e_.zones)) {
    auto* rangee = new QWidget;
    rangee->setObjectName(QStringLiteral("zone-") + z.id);
    auto* h = new QHBoxLayout(rangee);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(TmEcart::moyen);
    h->addWidget(new TmIcone(QStringLiteral("gps_fixed"), 20, TmCouleur::primary), 0, Qt::AlignTop);
    QWidget* textes = colonne(TmEcart::minime);
    auto* nom = new TmTexte(z.nom, TmTypo::corpsFort, TmCouleur::onSurface);
    nom->setLignesMax(2);
    couche(textes)->addWidget(nom);
    couche(textes)->addWidget(
        new TmTexte(zones_gps_carte::detailZone(z), TmTypo::legende, TmCouleur::onSurfaceVariant));
    h->addWidget(textes, 1);
    if (e_.modifiable) {
      auto* retirer =
          new TmBoutonIcone(QStringLiteral("delete_outline"), texteIu("Retirer la zone", "Remove the area"));
      retirer->setObjectName(QStringLiteral("zone-retirer-") + z.id);
      // A busy card shows the button without an action. The identifier is captured by value
      // because the lambda outlives the loop, and `this->` tells the method from the button of the
      // same name.
      if (!e_.occupe) retirer->setAction([this, id = z.id] { this->retirer(id); });
      h->addWidget(retirer, 0, Qt::AlignVCenter);
    }
    couche(col)->addWidget(rangee);
  }

  if (e_.modifiable) {
    // With no area there is nothing to be outside of, so the switch needs at least one; retirer()
    // turns the requirement off to match.
    if (!e_.zones.isEmpty()) {
      auto* exiger = new TmInterrupteur(texteIu("Exiger la position : hors zone, la personne ne peut pas répondre",
                                                "Require the location: outside the area, the person cannot answer"),
                                        e_.exigee);
      exiger->setObjectName(QStringLiteral("zones-exiger"));
      exiger->setSurChangement([this](bool v) { this->exiger(v); });
      couche(col)->addWidget(exiger);
    }
    auto* ajouter = new TmBouton(texteIu("Ajouter une zone", "Add an area"), TmGenreBouton::secondaire);
    ajouter->setObjectName(QStringLiteral("zones-ajouter"));
    ajouter->setIcone(QStringLiteral("add_location_alt"));
    if (!e_.occupe) ajouter->setAction([this] { this->ajouter(); });
    couche(col)->addWidget(disposition::aGauche(ajouter));
  }
  setEnfant(col);
}

QCoro::Task<> CarteZonesGps::ajouter() {
  if (!e_.modifiable || e_.occupe || !e_.changer) co_return;
  // Copied before the wait: the screen may give a new card meanwhile.
  const Changement changer = e_.changer;
  QList<ZoneGps> zones = e_.zones;
  const std::optional<ZoneGps> zone = co_await DialogueZone::demander(this, e_.chargerLocalites, e_.ouvrirCarte);
  if (!zone) co_return;
  zones << *zone;
  // Passes true whatever e_.exigee says: adding an area turns the requirement on, even if it had
  // been switched off. After the dialog's wait only locals are used, as the card may be gone.
  co_await changer(std::move(zones), true);
}

void CarteZonesGps::retirer(const QString& id) {
  if (!e_.modifiable || e_.occupe || !e_.changer) return;
  QList<ZoneGps> zones;
  for (const ZoneGps& z : std::as_const(e_.zones))
    if (z.id != id) zones << z;
  // Removing the last area also drops the requirement: one area with the switch on becomes an
  // empty list and false.
  const bool exigee = zones.isEmpty() ? false : e_.exigee;
  e_.changer(std::move(zones), exigee);
}

// The list goes along unchanged, because the callback takes the full state, areas and flag, at
// each call.
void CarteZonesGps::exiger(bool exigee) {
  if (!e_.modifiable || e_.occupe || !e_.changer) return;
  e_.changer(e_.zones, exigee);
}

}  // namespace tessamuro
