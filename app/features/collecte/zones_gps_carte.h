// The GPS zones of a project's online link: the card that lists them and lets
// a member who may change the link add one, remove one and require answers
// to come from inside a zone, and the dialog in which a zone is defined by a
// place (a locality of the gazetteer, typed coordinates or a point chosen on
// the map), a radius in kilometres and an optional quota.
//
// Rules kept here:
// - the card keeps nothing of its own: every change goes to the screen's
//   change action, which saves it on the server and gives the card anew;
// - while the screen is busy the card takes no input, so two zone changes
//   never leave it at once;
// - a typed place name is taken only when it is exactly the first place the
//   search gives (folded); a place chosen from the suggestions or on the map
//   is forgotten as soon as the text is edited;
// - bad input is told under its own field, place first, then radius, then
//   quota, and the dialog stays open.
#pragma once

#include "carte/localites.h"
#include "design/carte.h"
#include "design/dialogue.h"
#include "features/carte/carte_page.h"
#include "serveur/zones_gps.h"

#include <QList>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessamuro {

class TmChamp;
class TmControleurTexte;

namespace zones_gps_carte {

inline constexpr qint64 rayonMinimum = 50;       // metres
inline constexpr qint64 rayonMaximum = 500'000;  // metres
inline constexpr int suggestionsMaximum = 6;

// The radius in kilometres with a decimal point: no decimal for whole
// kilometres, one from 1 km, two below (3000 m "3", 2500 m "2.5", 250 m "0.25").
QString texteRayon(qint64 metres);
// The line under a zone's name: its radius and its quota.
QString detailZone(const ZoneGps& zone);
// The metres of a radius typed in kilometres ("," read as "."), rounded half
// away from zero; none when the text is no finite number or the radius lies
// outside 50 m to 500 km.
std::optional<qint64> lireRayon(const QString& texte);
// An empty text gives no quota; a whole number of at least 1 gives it; none
// (the outer optional) for anything else.
std::optional<std::optional<qint64>> lireQuota(const QString& texte);
// The name of a zone centred on typed coordinates: both with 4 decimals.
QString nomDesCoordonnees(double latitude, double longitude);

}  // namespace zones_gps_carte

// Loads the gazetteer; opens the map in pick mode over it and gives the
// point chosen, or none.
using ChargeurLocalites = std::function<QCoro::Task<std::shared_ptr<const Localites>>()>;
using OuvreurCarte = std::function<QCoro::Task<PointChoisi>(std::shared_ptr<const Localites> localites)>;

// The dialog "Add an area": it closes with a new zone, or with nothing.
class DialogueZone : public TmDialogue {
  Q_OBJECT

 public:
  // A place of the dialog: its name and position.
  struct Lieu {
    QString nom;
    double latitude = 0;
    double longitude = 0;
  };

  DialogueZone(ChargeurLocalites chargeur, OuvreurCarte ouvrirCarte, QWidget* parent);
  ~DialogueZone() override;

  // Opens the dialog over `parent`'s window and gives its zone once it closes.
  static QCoro::Task<std::optional<ZoneGps>> demander(QWidget* parent, ChargeurLocalites chargeur,
                                                      OuvreurCarte ouvrirCarte);

  // The place text changed: the choice is forgotten and the suggestions follow the text.
  void taper(const QString& texte);
  // A suggestion chosen: its name in the field, the place chosen.
  void choisir(const Localite& lieu);
  // Hides the dialog while the map is shown; a point placed there becomes the place.
  QCoro::Task<> surLaCarte();
  // Checks the three fields in order and, when they hold, closes with the zone.
  void valider();

  const std::shared_ptr<const Localites>& localites() const { return localites_; }
  const std::vector<Localite>& suggestions() const { return suggestions_; }
  const std::optional<Lieu>& lieuChoisi() const { return choisi_; }
  const std::optional<ZoneGps>& zone() const { return zone_; }
  TmChamp* champLieu() const { return champLieu_; }
  TmChamp* champRayon() const { return champRayon_; }
  TmChamp* champQuota() const { return champQuota_; }

 private:
  QCoro::Task<> charger();
  void montrerSuggestions();
  std::optional<Lieu> lieu() const;

  ChargeurLocalites chargerLocalites_;
  OuvreurCarte ouvrirCarte_;
  std::shared_ptr<const Localites> localites_;
  std::vector<Localite> suggestions_;
  std::optional<Lieu> choisi_;
  std::optional<ZoneGps> zone_;
  TmControleurTexte* texteLieu_;
  TmControleurTexte* texteRayon_;
  TmControleurTexte* texteQuota_;
  TmChamp* champLieu_;
  TmChamp* champRayon_;
  TmChamp* champQuota_;
  QWidget* zoneSuggestions_;
  QPointer<QWidget> suggestionsVue_;
};

// The card of the link's zones on the online collection screen.
class CarteZonesGps : public TmCarte {
  Q_OBJECT

 public:
  // Saves a change: the new list of zones and the new requirement.
  using Changement = std::function<QCoro::Task<>(QList<ZoneGps> zones, bool exigee)>;

  struct Entrees {
    QList<ZoneGps> zones;
    // An answer must come from inside a zone.
    bool exigee = false;
    // The user's role may change the link's zones.
    bool modifiable = false;
    // A request of the screen is running.
    bool occupe = false;
    Changement changer;
    ChargeurLocalites chargerLocalites = &localites::chargerLocalites;
    OuvreurCarte ouvrirCarte;
  };

  explicit CarteZonesGps(Entrees entrees, QWidget* parent = nullptr);

  // Opens the dialog and, with a zone, saves the zones followed by it, required.
  QCoro::Task<> ajouter();
  // Saves the zones without that one; none left, the requirement falls.
  void retirer(const QString& id);
  // Saves the requirement; ignored while busy.
  void exiger(bool exigee);

  const Entrees& entrees() const { return e_; }

 private:
  Entrees e_;
};

}  // namespace tessamuro
