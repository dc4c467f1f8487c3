// The map of interviews: each interview with a position as a numbered pin
// over map tiles (online) or over the region outlines and place names of the
// gazetteer (offline); a pin's short card opens the interview's record; a
// place or typed coordinates are found and described by the nearest place.
// In pick mode the same screen lets the user choose a point and closes with
// it (the centre of an online collection area).
//
// Rules kept here:
// - without a tile server in the build the map starts offline and offers no
//   other background: nothing is sent anywhere;
// - the gazetteer and the census load after the screen shows; a load that
//   fails leaves the screen working without them (no labels, no place search,
//   positions far from any known place, no outlines);
// - panning the online map does not rebuild the screen unless the zoom moves
//   by more than 0.2; offline, labels follow every camera change, at most 250;
// - in pick mode a point is returned only after a tap or a search placed it.
#pragma once

#include "appareil_reel.h"
#include "carte/localites.h"
#include "carte/tuiles.h"
#include "echantillon/recensement.h"
#include "projet/repondant.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QGridLayout;
class QVBoxLayout;

namespace tessamuro {

class TmBarreHaute;
class TmBouton;
class TmChamp;
class TmControleurTexte;
class TmSelecteur;
class TmTexte;
class VueCarte;

// One interview shown on the map.
struct PointCarte {
  QString repondantId;
  qint64 numero = 0;
  double latitude = 0;
  double longitude = 0;
  QString enqueteur;  // empty for an answer received through the online link
  QDateTime date;     // the start, else the creation; invalid for none
};

// A point chosen in pick mode: (latitude, longitude).
using PointChoisi = std::optional<std::pair<double, double>>;

namespace carte_page {

// The country frame the map starts on without points.
inline constexpr CadreGeo cadreCoteDIvoire{4.25, -8.7, 10.85, -2.4};
inline constexpr int etiquettesMaximum = 250;

// One point per respondent with both a latitude and a longitude, in order.
std::vector<PointCarte> pointsDe(const QList<Repondant>& repondants);

// The smallest kind labelled at a zoom; none below 7.
std::optional<GenreLocalite> genreEtiquete(double zoom);
// The first 250 places to label in the frame at that zoom, in file order.
std::vector<const Localite*> aEtiqueter(const Localites& localites, double zoom, const CadreGeo& cadre);
// The zoom a found place is shown at: 12 a town, 14 a small town or a
// neighbourhood, 15 anything else.
double zoomDe(GenreLocalite genre);
// Where a point lies: "À X", "À 2,5 km de X (situation)", or far from any
// known place when there is no gazetteer or no place near.
QString situation(const Localites* localites, double latitude, double longitude);
// "5.36000, -4.01000": five decimals and a point, whatever the language.
QString coordonnees(double latitude, double longitude);
// The attribution under the map: the tiles' online, the shipped data's offline.
QString attribution(bool enLigne);

// What `charger` gives, or none when it fails: the failure is logged and goes
// no further (an exception escaping a screen's load would end the program).
template <class T>
QCoro::Task<std::shared_ptr<const T>> chargerOuRien(std::function<QCoro::Task<std::shared_ptr<const T>>()> charger) {
  if (charger) {
    try {
      co_return co_await charger();
    } catch (const std::exception& e) {
      qWarning() << "Données de référence non chargées :" << e.what();
    }
  }
  co_return std::shared_ptr<const T>();
}

}  // namespace carte_page

// What the opener gives the map.
struct EntreesCartePage {
  QString sousTitre;
  std::vector<PointCarte> points;
  qint64 sansPosition = 0;
  // Opens an interview's record; none in pick mode.
  std::function<void(const QString& repondantId)> ouvrirFiche;
  // A gazetteer already loaded; none: the screen loads it.
  std::shared_ptr<const Localites> localites;
  // Opens a web page (the device services'); none in pick mode.
  std::function<void(const QString& adresse)> ouvrirPage;
  bool choix = false;
  // Where tiles come from and the attribution page: the build's settings.
  ReglagesTuiles tuiles = tuiles::reglagesDeConstruction();
  QString adresseAttribution = appareil_reel::adresseAttributionParDefaut();
  // The loaders of the reference data; the program's own by default.
  std::function<QCoro::Task<std::shared_ptr<const Localites>>()> chargerLocalites = &localites::chargerLocalites;
  std::function<QCoro::Task<std::shared_ptr<const Recensement>>()> chargerRecensement =
      &recensement::chargerRecensement;
};

class CartePage : public QWidget {
  Q_OBJECT

 public:
  explicit CartePage(EntreesCartePage entrees, QWidget* parent = nullptr);
  ~CartePage() override;

  // --- Operations of the screen ---
  // Searches the field's text: coordinates, else places of the gazetteer.
  void chercher();
  void allerALocalite(const Localite& lieu);
  // Places the searched point there, with that card text (or its coordinates
  // and situation), and moves the camera at once.
  void allerA(double latitude, double longitude, double zoom, const std::optional<QString>& texte = std::nullopt);
  QString situationDe(double latitude, double longitude) const;
  void zoomer(double pas);
  // Fits the camera to every pin (the country without pins).
  void montrerTout();
  void setEnLigne(bool enLigne);
  // A tap at a world point, outside pins.
  void toucher(QPointF monde);
  void choisirPastille(int index);
  // Pick mode: closes with the searched point.
  void prendre();
  void retour();

  // --- The state, as shown ---
  bool enLigne() const { return enLigne_; }
  const std::shared_ptr<const Localites>& localites() const { return localites_; }
  const std::shared_ptr<const Recensement>& recensement() const { return recensement_; }
  std::optional<int> choisie() const { return choisie_; }
  const PointChoisi& cherche() const { return cherche_; }
  const std::optional<QString>& texteCherche() const { return texteCherche_; }
  const std::vector<Localite>& resultats() const { return resultats_; }
  const std::optional<QString>& message() const { return message_; }
  double zoom() const { return zoom_; }
  // How many times the screen's state was drawn again.
  int reconstructions() const { return reconstructions_; }
  VueCarte* vue() const { return vue_; }
  TmChamp* champ() const { return champ_; }
  TmControleurTexte* texte() const { return texte_; }

 signals:
  // The user leaves: with the chosen point in pick mode, else none.
  void fermee(PointChoisi point);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QCoro::Task<> charger();
  void relierVue();
  void cameraChangee();
  // Draws the state again: labels, cards, summary.
  void actualiser();
  QWidget* barreRecherche();
  QWidget* boutonsZoom();
  QWidget* carteResultats();
  QWidget* ficheCourte(const PointCarte& point);
  QWidget* carteCherchee();
  void remplacer(QPointer<QWidget>& ancien, QWidget* nouveau, Qt::Alignment alignement);

  EntreesCartePage entrees_;
  SourceTuiles* source_;
  bool enLigne_;
  std::shared_ptr<const Localites> localites_;
  std::shared_ptr<const Recensement> recensement_;
  std::optional<int> choisie_;
  PointChoisi cherche_;
  std::optional<QString> texteCherche_;
  std::vector<Localite> resultats_;
  std::optional<QString> message_;
  double zoom_ = 6.0;
  std::optional<CadreGeo> cadre_;
  int reconstructions_ = 0;

  TmBarreHaute* entete_;
  TmControleurTexte* texte_;
  TmChamp* champ_;
  TmTexte* resume_;
  VueCarte* vue_;
  QGridLayout* zone_;
  QPointer<QWidget> resultatsVue_;
  QPointer<QWidget> basVue_;
  QPointer<QWidget> attributionVue_;
};

}  // namespace tessamuro
