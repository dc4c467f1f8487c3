/*
 * Builds the interview map screen and keeps its visible parts in step with its state. The
 * constructor lays out the header, search bar, summary and map, frames the pins, then starts
 * loading the reference data. Typed searches, result rows and pick-mode taps all end in allerA(),
 * which sets the searched point, while pin taps go through choisirPastille(). These operations
 * change the state fields and then call actualiser(), which rebuilds the labels, cards and
 * attribution from those fields. Camera moves return from the view through cameraChangee(), which
 * decides whether a rebuild is needed. The screen does not close itself: it emits fermee(), with a
 * point or without one.
 */
#include "features/carte/carte_page.h"

#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_graphiques.h"
#include "design/entete.h"
#include "design/flux.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/carte/vue_carte.h"
#include "l10n/app_localizations.h"
#include "l10n/elision.h"
#include "l10n/texte_iu.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace tessamuro {

namespace {

constexpr int margeSansPoints = 24;
constexpr int margePoints = 48;
// Zoom limit for framing the pins. A single pin gives a frame of zero width and height, which sets
// no limit of its own.
constexpr double zoomPointsMaximum = 14;
constexpr double zoomCoordonnees = 16;
// Online, camera changes within this zoom step leave the screen as it is.
constexpr double pasDeReconstruction = 0.2;

// A place of the results: its name in bold over its situation.
class LigneLieu : public TmAppuyable {
 public:
  // The name and situation are copied, so the row can outlive the place it was built from.
  LigneLieu(const Localite& lieu, std::function<void()> action)
      : TmAppuyable(std::move(action), false), nom_(lieu.nom), situation_(lieu.situation()) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QString nomSemantique() const override {
    return situation_.isEmpty() ? nom_ : nom_ + QStringLiteral(", ") + situation_;
  }
  // One line of text takes 40 pixels and two take 52. carteResultats() adds these heights up to
  // size its card, so they must stay enough for what paintEvent() draws.
  QSize sizeHint() const override { return {240, situation_.isEmpty() ? 40 : 52}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath forme;
    forme.addRoundedRect(QRectF(rect()), 8, 8);
    peindreInteraction(p, forme, couleur(TmCouleur::onSurface), underMouse(), appui());
    const QRectF zone = QRectF(rect()).adjusted(TmEcart::moyen, TmEcart::petit, -TmEcart::moyen, -TmEcart::petit);
    const QFont fort = TmTypo::corpsFort.police();
    p.setFont(fort);
    p.setPen(couleur(TmCouleur::onSurface));
    // The measured height of the bold line also places the second line, 2 pixels below it, so both
    // follow the font.
    const double h = QFontMetricsF(fort).height();
    p.drawText(QRectF(zone.topLeft(), QSizeF(zone.width(), h)), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(fort).elidedText(nom_, Qt::ElideRight, zone.width()));
    if (!situation_.isEmpty()) {
      const QFont legende = TmTypo::legende.police();
      p.setFont(legende);
      p.setPen(couleur(TmCouleur::onSurfaceVariant));
      p.drawText(QRectF(zone.left(), zone.top() + h + 2, zone.width(), QFontMetricsF(legende).height()),
                 Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetricsF(legende).elidedText(situation_, Qt::ElideRight, zone.width()));
    }
    if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()).adjusted(1, 1, -1, -1), 8, theme());
  }

 private:
  QString nom_, situation_;
};

// The attribution: a plain text offline, a link to the map data's page online.
class Attribution : public TmAppuyable {
 public:
  Attribution(const QString& texte, std::function<void()> action)
      : TmAppuyable(std::move(action), false), texte_(texte) {
    setObjectName(QStringLiteral("attribution"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Text that cannot be pressed is kept out of keyboard navigation. The same actif() test drops
    // the underline and the link colour.
    if (!actif()) setFocusPolicy(Qt::NoFocus);
  }
  QString texte() const { return texte_; }
  QString nomSemantique() const override { return texte_; }
  QSize sizeHint() const override {
    // Rounded up because paintEvent() elides to this width less the same margins: an advance of
    // 100.3 cut down to 100 would end the text in an ellipsis. Both sides measure with police(),
    // so the font is the same.
    return {int(std::ceil(QFontMetricsF(police()).horizontalAdvance(texte_))) + 2 * TmEcart::petit, 22};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QColor fond = couleur(TmCouleur::surface);
    // Slightly translucent, so the map stays visible behind the text.
    fond.setAlphaF(0.85f);
    p.fillRect(rect(), fond);
    p.setFont(police());
    p.setPen(couleur(actif() ? TmCouleur::primary : TmCouleur::onSurfaceVariant));
    p.drawText(QRectF(rect()).adjusted(TmEcart::petit, 0, -TmEcart::petit, 0), Qt::AlignCenter,
               QFontMetricsF(police()).elidedText(texte_, Qt::ElideRight, width() - 2 * TmEcart::petit));
    if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()).adjusted(1, 1, -1, -1), 4, theme());
  }

 private:
  QFont police() const {
    QFont f = TmTypo::legende.police();
    f.setUnderline(actif());
    return f;
  }
  QString texte_;
};

}  // namespace

// --- Texts and choices ---------------------------------------------------------------------------

namespace carte_page {

std::vector<PointCarte> pointsDe(const QList<Repondant>& repondants) {
  std::vector<PointCarte> points;
  for (const Repondant& r : repondants) {
    // This tests for presence, not value: a coordinate of 0 is kept, while a respondent with only
    // one of the two is left out.
    if (!r.latitude || !r.longitude) continue;
    points.push_back({r.id, r.numero, *r.latitude, *r.longitude, r.enqueteur, r.debut.isValid() ? r.debut : r.creeLe});
  }
  return points;
}

// Each bound belongs to the next step: 7 gives ville, 8.5 gives quartier, 10 gives village, and 12
// or more gives hameau.
std::optional<GenreLocalite> genreEtiquete(double zoom) {
  if (zoom < 7) return std::nullopt;
  if (zoom < 8.5) return GenreLocalite::ville;
  if (zoom < 10) return GenreLocalite::quartier;
  if (zoom < 12) return GenreLocalite::village;
  return GenreLocalite::hameau;
}

// The pointers are borrowed from the gazetteer, so the caller must keep it alive while using them.
// The frame's sides are passed east, north, west, south, which is not the order in which CadreGeo
// lists them.
std::vector<const Localite*> aEtiqueter(const Localites& localites, double zoom, const CadreGeo& cadre) {
  std::vector<const Localite*> lieux;
  const std::optional<GenreLocalite> genre = genreEtiquete(zoom);
  if (!genre) return lieux;
  // Taken lazily: the filter stops at the 250th place of the frame.
  for (const Localite& l : localites.dansLeCadre(*genre, cadre.est, cadre.nord, cadre.ouest, cadre.sud) |
                               std::views::take(etiquettesMaximum))
    lieux.push_back(&l);
  return lieux;
}

double zoomDe(GenreLocalite genre) {
  switch (genre) {
    case GenreLocalite::ville: return 12;
    case GenreLocalite::bourg:
    case GenreLocalite::quartier: return 14;
    default: return 15;
  }
}

QString situation(const Localites* localites, double latitude, double longitude) {
  const auto proche = localites ? localites->plusProche(latitude, longitude) : std::nullopt;
  // A missing gazetteer and a search that finds nothing near both end here, so callers may pass
  // null.
  if (!proche)
    return texteIu("Loin de toute localité connue de Côte d'Ivoire", "Far from any known place in Côte d'Ivoire");
  const auto& [lieu, distance] = *proche;
  const QString autour = lieu.situation();
  const QString texte = autour.isEmpty() ? lieu.nom : lieu.nom + QStringLiteral(" (") + autour + QLatin1Char(')');
  // Under half a kilometre the distance is dropped: 0.3 gives "À Bouaké", whereas 2.46 is rounded
  // to one decimal and shown as 2,5 km in French.
  if (distance < 0.5) return texteIu("À ", "At ") + texte;
  const QString km = localeIu().toString(distance, 'f', 1);
  // French needs its own branch because "de" changes before a vowel; the English wording simply
  // joins the parts.
  if (AppLocalizations::of().francais()) return QStringLiteral("À ") + km + QStringLiteral(" km ") + elision::de(texte);
  return km + QStringLiteral(" km from ") + texte;
}

QString coordonnees(double latitude, double longitude) {
  // QString::number() ignores the locale, unlike the distance in situation(). A decimal comma
  // would be confused with the comma between the two values. Five decimals are a step of about one
  // metre in latitude.
  return QString::number(latitude, 'f', 5) + QStringLiteral(", ") + QString::number(longitude, 'f', 5);
}

QString attribution(bool enLigne) {
  if (enLigne) return texteIu("© contributeurs d'OpenStreetMap", "© OpenStreetMap contributors");
  // The sources shipped with the program: the census file's outlines and the gazetteer.
  return texteIu("Régions : Who's On First (CC0) · Localités : GeoNames (CC BY 4.0)",
                 "Regions: Who's On First (CC0) · Places: GeoNames (CC BY 4.0)");
}

}  // namespace carte_page

// --- The screen ----------------------------------------------------------------------------------

CartePage::CartePage(EntreesCartePage entrees, QWidget* parent)
    : QWidget(parent),
      entrees_(std::move(entrees)),
      source_(new SourceTuiles(entrees_.tuiles, this)),
      enLigne_(source_->active()),
      localites_(entrees_.localites) {
  // Members are initialised in the order the class declares them: entrees_ comes first because the
  // tile source and the gazetteer are taken from it, and source_ precedes enLigne_, which asks it
  // whether tiles are available.
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);

  entete_ = new TmBarreHaute(texteIu("Carte des entretiens", "Interview map"));
  entete_->setObjectName(QStringLiteral("entete"));
  entete_->setSousTitre(entrees_.sousTitre);
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("retour"));
  // The local button hides the method of the same name, so the call needs this->. The same holds
  // for the chercher and prendre buttons below.
  retour->setAction([this] { this->retour(); });
  entete_->setDebut(retour);
  racine->addWidget(entete_);

  racine->addWidget(barreRecherche());

  resume_ = new TmTexte(QString(), TmTypo::legendeLarge, TmCouleur::onSurfaceVariant);
  resume_->setObjectName(QStringLiteral("resume"));
  auto* ligneResume = new QWidget;
  auto* lr = new QVBoxLayout(ligneResume);
  lr->setContentsMargins(TmEcart::large, 0, TmEcart::large, TmEcart::petit);
  lr->addWidget(resume_);
  racine->addWidget(ligneResume);

  auto* zone = new QWidget;
  zone_ = new QGridLayout(zone);
  zone_->setContentsMargins(0, 0, 0, 0);
  vue_ = new VueCarte(source_);
  vue_->setObjectName(QStringLiteral("vue-carte"));
  vue_->setEnLigne(enLigne_);
  vue_->setLibellePastille(texteIu("Entretien n° ", "Interview no. "));
  // The map, zoom buttons, cards and attribution all share cell 0,0 of this grid. The map fills
  // it, and the others are laid over it at the side or corner their alignment names.
  zone_->addWidget(vue_, 0, 0);
  auto* zoom = boutonsZoom();
  zone_->addWidget(zoom, 0, 0, Qt::AlignTop | Qt::AlignRight);
  racine->addWidget(zone, 1);

  // Pins are built in the order of entrees_.points, so a pin's index in the view is also its index
  // in that vector. choisirPastille() and actualiser() depend on this.
  std::vector<QPointF> positions;
  QStringList numeros;
  for (const PointCarte& p : entrees_.points) {
    positions.push_back(mercator::versMonde(p.latitude, p.longitude));
    numeros << QString::number(p.numero);
  }
  vue_->setPastilles(std::move(positions), std::move(numeros));
  // The signals are connected before the first framing, so that a camera change it causes reaches
  // cameraChangee(), which is where cadre_ gets its value. Since that leads to actualiser(), the
  // search field, summary, view and grid must already exist here.
  relierVue();
  montrerTout();
  actualiser();
  // Started last, once the screen can be redrawn. The returned task is not kept: the coroutine
  // runs up to its first suspension and resumes later by itself.
  charger();
}

CartePage::~CartePage() = default;

void CartePage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

// Also creates texte_ and champ_, which chercher() and actualiser() use, so it must run before
// either of them.
QWidget* CartePage::barreRecherche() {
  auto* barre = new QWidget;
  auto* flux = new TmFlux(barre, TmEcart::moyen, TmEcart::petit);
  flux->setContentsMargins(TmEcart::large, TmEcart::moyen, TmEcart::large, TmEcart::petit);
  texte_ = new TmControleurTexte(QString(), this);
  champ_ = new TmChamp(texteIu("Lieu ou coordonnées GPS", "Place or GPS coordinates"), texte_);
  champ_->setObjectName(QStringLiteral("recherche"));
  champ_->setIcone(QStringLiteral("search"));
  auto* aide = new TmTexte(texteIu("Un lieu (Bouaké, Adjamé…) ou des coordonnées : 5.3600, -4.0083 ou 5°21'36\" N 4°0'30\" O.",
                          "A place (Bouaké, Adjamé…) or coordinates: 5.3600, -4.0083 or 5°21'36\" N 4°0'30\" W."),
                           TmTypo::legende, TmCouleur::onSurfaceVariant);
  aide->setObjectName(QStringLiteral("aide-recherche"));
  champ_->setSurValidation([this](const QString&) { chercher(); });
  champ_->setMaximumWidth(384);
  champ_->setMinimumWidth(320);
  champ_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  flux->addWidget(champ_);
  // The help stands under the row: inside the field it would be cut.
  auto* chercher = new TmBouton(texteIu("Chercher", "Search"), TmGenreBouton::secondaire);
  chercher->setObjectName(QStringLiteral("chercher"));
  chercher->setIcone(QStringLiteral("search"));
  chercher->setAction([this] { this->chercher(); });
  flux->addWidget(chercher);
  // Without a tile server there is no other background to choose.
  if (source_->active()) {
    auto* fond = new TmSelecteur(texteIu("Fond de carte", "Map background"));
    fond->setObjectName(QStringLiteral("fond"));
    fond->setOptions({TmOption::de(true, texteIu("En ligne (OpenStreetMap)", "Online (OpenStreetMap)")),
                      TmOption::de(false, texteIu("Sans connexion", "Offline"))});
    fond->setValeur(QVariant::fromValue(enLigne_));
    fond->setSurChangement([this, fond](const QVariant& v) {
      setEnLigne(v.toBool());
      // setEnLigne() can turn the request down, so the selector is set back to the mode really in
      // force.
      fond->setValeur(QVariant::fromValue(enLigne_));
    });
    fond->setLargeurVoulue(240);
    flux->addWidget(fond);
  }
  auto* bloc = new QWidget;
  auto* l = new QVBoxLayout(bloc);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(barre);
  auto* ligneAide = new QWidget;
  auto* la = new QVBoxLayout(ligneAide);
  la->setContentsMargins(TmEcart::large, 0, TmEcart::large, TmEcart::serre);
  la->addWidget(aide);
  l->addWidget(ligneAide);
  return bloc;
}

QWidget* CartePage::boutonsZoom() {
  auto* colonne = new QWidget;
  auto* lc = new QVBoxLayout(colonne);
  lc->setContentsMargins(TmEcart::serre, TmEcart::serre, TmEcart::serre, TmEcart::serre);
  lc->setSpacing(0);
  // Captures the layout by reference, so this helper is only usable inside this function.
  auto bouton = [&](const char* icone, const QString& nom, const char* cle, std::function<void()> action) {
    auto* b = new TmBoutonIcone(QString::fromLatin1(icone), nom);
    b->setObjectName(QString::fromLatin1(cle));
    b->setAction(std::move(action));
    lc->addWidget(b);
  };
  bouton("add", texteIu("Rapprocher", "Zoom in"), "rapprocher", [this] { zoomer(1); });
  bouton("remove", texteIu("Éloigner", "Zoom out"), "eloigner", [this] { zoomer(-1); });
  bouton("zoom_out_map", texteIu("Voir tous les entretiens", "Show all interviews"), "tout-voir",
         [this] { montrerTout(); });
  auto* boite = new QWidget;
  boite->setObjectName(QStringLiteral("boutons-zoom"));
  auto* l = new QVBoxLayout(boite);
  l->setContentsMargins(TmEcart::moyen, TmEcart::moyen, TmEcart::moyen, TmEcart::moyen);
  l->addWidget(new TmCarte(colonne));
  return boite;
}

void CartePage::relierVue() {
  connect(vue_, &VueCarte::cameraChangee, this, &CartePage::cameraChangee);
  connect(vue_, &VueCarte::touchee, this, &CartePage::toucher);
  connect(vue_, &VueCarte::pastilleTouchee, this, &CartePage::choisirPastille);
}

// Loads the gazetteer, then the census, one after the other. A gazetteer that fails to load does
// not stop the census from being tried.
QCoro::Task<> CartePage::charger() {
  // Becomes null when the screen is destroyed. After each co_await it must be tested before any
  // member is touched, because the coroutine can resume after the widget has gone.
  QPointer<CartePage> moi(this);
  // Copies kept in this frame: the screen may close while a load is awaited.
  const auto chargerLocalites = entrees_.chargerLocalites;
  const auto chargerRecensement = entrees_.chargerRecensement;
  // A gazetteer handed over by the opener is used as it is, without loading another.
  if (!localites_) {
    auto localites = co_await carte_page::chargerOuRien(chargerLocalites);
    if (!moi) co_return;
    if (localites) {
      localites_ = std::move(localites);
      actualiser();
    }
  }
  auto recensement = co_await carte_page::chargerOuRien(chargerRecensement);
  if (!moi || !recensement) co_return;
  recensement_ = std::move(recensement);
  std::vector<QPolygonF> anneaux;
  for (const RegionRecensement& r : recensement_->regions)
    for (const auto& anneau : r.contours) {
      QPolygonF a;
      a.reserve(qsizetype(anneau.size()));
      // Outline points hold the longitude in x and the latitude in y, while versMonde() takes the
      // latitude first, hence the swap.
      for (const QPointF& point : anneau) a << mercator::versMonde(point.y(), point.x());
      anneaux.push_back(std::move(a));
    }
  vue_->setContours(anneaux);
  actualiser();
}

// --- Operations -----------------------------------------------------------------------------------

void CartePage::chercher() {
  // Tries coordinates first, then place names. The old message and results are dropped before
  // anything else, so they cannot remain beside a new outcome. An empty field only clears those
  // two: an earlier searched point and its card stay.
  const QString texte = texte_->texte().trimmed();
  message_.reset();
  resultats_.clear();
  if (texte.isEmpty()) return actualiser();
  if (const auto c = localites::lireCoordonnees(texte)) return allerA(c->first, c->second, zoomCoordonnees);
  // Until the gazetteer is loaded the list is empty, and the user gets the same message as for an
  // unknown place. Coordinates work without it.
  std::vector<Localite> lieux = localites_ ? localites_->chercher(texte, 12) : std::vector<Localite>();
  if (lieux.empty()) {
    message_ = texteIu("Aucun lieu ni coordonnées reconnus.", "No place or coordinates recognised.");
    return actualiser();
  }
  // A single match needs no list and is shown at once; two or more become rows to choose from.
  if (lieux.size() == 1) return allerALocalite(lieux.front());
  resultats_ = std::move(lieux);
  actualiser();
}

void CartePage::allerALocalite(const Localite& lieu) {
  const QString autour = lieu.situation();
  allerA(lieu.latitude, lieu.longitude, carte_page::zoomDe(lieu.genre),
         autour.isEmpty() ? lieu.nom : lieu.nom + QStringLiteral(" · ") + autour);
}

// Common end of every search and pick-mode tap. It is the one place that sets cherche_ and
// texteCherche_, always together, so the card and the point returned by prendre() agree.
void CartePage::allerA(double latitude, double longitude, double zoom, const std::optional<QString>& texte) {
  resultats_.clear();
  cherche_ = std::pair{latitude, longitude};
  // Without a given text, the card shows the coordinates followed by the nearest place, for
  // example "5.36000, -4.00830 · À …".
  texteCherche_ = texte ? *texte
                        : carte_page::coordonnees(latitude, longitude) + QStringLiteral(" · ") +
                              situationDe(latitude, longitude);
  // A selected pin takes precedence in actualiser(), so it must be released for the searched
  // point's card to appear.
  choisie_.reset();
  vue_->setChoisie(std::nullopt);
  vue_->setRepere(mercator::versMonde(latitude, longitude));
  vue_->allerA(mercator::versMonde(latitude, longitude), zoom);
  // Needed even after the camera has moved: online, cameraChangee() returns early when the zoom
  // has hardly changed, and the new card would not be drawn.
  actualiser();
}

QString CartePage::situationDe(double latitude, double longitude) const {
  return carte_page::situation(localites_.get(), latitude, longitude);
}

void CartePage::zoomer(double pas) { vue_->zoomer(pas); }

void CartePage::montrerTout() {
  const auto& points = entrees_.points;
  // Without pins the country frame is used with the highest zoom as limit, so the frame alone
  // decides the scale.
  if (points.empty()) return vue_->ajuster(carte_page::cadreCoteDIvoire, margeSansPoints, mercator::zoomMax);
  // Starts from the first pin rather than from zeros, which would stretch the frame to latitude
  // and longitude 0. Pins at (5.36, -4.01) and (7.69, -5.03) give south 5.36, west -5.03, north
  // 7.69, east -4.01.
  CadreGeo cadre{points.front().latitude, points.front().longitude, points.front().latitude,
                 points.front().longitude};
  for (const PointCarte& p : points) {
    cadre.sud = std::min(cadre.sud, p.latitude);
    cadre.nord = std::max(cadre.nord, p.latitude);
    cadre.ouest = std::min(cadre.ouest, p.longitude);
    cadre.est = std::max(cadre.est, p.longitude);
  }
  vue_->ajuster(cadre, margePoints, zoomPointsMaximum);
}

void CartePage::setEnLigne(bool enLigne) {
  // Online mode is refused when there is no active tile source, whatever the caller asks.
  enLigne_ = enLigne && source_->active();
  vue_->setEnLigne(enLigne_);
  vue_->setLibellePastille(texteIu("Entretien n° ", "Interview no. "));
  actualiser();
}

void CartePage::toucher(QPointF monde) {
  // In pick mode a tap places the point at the current zoom, so choosing does not change the
  // scale. Otherwise a tap closes the pin's card and the results; the searched point is kept, and
  // its card shows again.
  if (entrees_.choix) {
    const auto [latitude, longitude] = mercator::depuisMonde(monde);
    return allerA(latitude, longitude, vue_->camera().zoom);
  }
  choisie_.reset();
  vue_->setChoisie(std::nullopt);
  resultats_.clear();
  actualiser();
}

void CartePage::choisirPastille(int index) {
  // actualiser() indexes entrees_.points with choisie_ without checking it, so an index out of
  // range must be stopped here. The sign is tested before the cast, which would turn -1 into a
  // huge value.
  if (index < 0 || std::size_t(index) >= entrees_.points.size()) return;
  choisie_ = index;
  vue_->setChoisie(index);
  resultats_.clear();
  actualiser();
}

void CartePage::prendre() {
  // Without a placed point nothing is emitted, because an empty point means leaving without a
  // choice, as in retour().
  if (!entrees_.choix || !cherche_) return;
  emit fermee(cherche_);
}

void CartePage::retour() { emit fermee(std::nullopt); }

void CartePage::cameraChangee() {
  const double zoom = vue_->camera().zoom;
  // Panning the online map redraws the tiles only: nothing on the screen
  // depends on the frame there.
  if (enLigne_ && cadre_ && std::abs(zoom - zoom_) <= pasDeReconstruction) return;
  zoom_ = zoom;
  cadre_ = vue_->cadreVisible();
  actualiser();
}

// --- Drawing the state -----------------------------------------------------------------------------

void CartePage::actualiser() {
  // Everything below is derived from the fields, and the overlay widgets are replaced on each
  // call, so nothing worth keeping may live in them. This must not move the camera, since
  // cameraChangee() calls it in turn.
  ++reconstructions_;
  if (entrees_.choix)
    resume_->setTexte(texteIu("Touchez la carte pour placer le centre de la zone.",
                              "Tap the map to place the centre of the area."));
  else
    resume_->setTexte(QString::number(entrees_.points.size()) +
                      texteIu(" entretien(s) sur la carte · ", " interview(s) on the map · ") +
                      QString::number(entrees_.sansPosition) +
                      texteIu(" sans position GPS", " without GPS position"));
  // The summary turns to the error colour as soon as one interview lacks a position, except in
  // pick mode, where it holds the instruction instead.
  resume_->setCouleur(!entrees_.choix && entrees_.sansPosition >= 1 ? TmCouleur::error
                                                                    : TmCouleur::onSurfaceVariant);
  champ_->setErreur(message_.value_or(QString()));

  // The list is handed over even when empty: that is how old labels disappear on going online. The
  // last value of each label marks a ville.
  std::vector<EtiquetteCarte> etiquettes;
  if (!enLigne_ && localites_ && cadre_)
    for (const Localite* l : carte_page::aEtiqueter(*localites_, zoom_, *cadre_))
      etiquettes.push_back({mercator::versMonde(l->latitude, l->longitude), l->nom, l->genre == GenreLocalite::ville});
  vue_->setEtiquettes(std::move(etiquettes));

  remplacer(resultatsVue_, resultats_.empty() ? nullptr : carteResultats(), Qt::AlignTop | Qt::AlignLeft);

  QWidget* carte = nullptr;
  // One card at most is shown at the bottom, and a selected pin wins over the searched point.
  if (choisie_) carte = ficheCourte(entrees_.points[std::size_t(*choisie_)]);
  else if (texteCherche_) carte = carteCherchee();
  QWidget* bas = nullptr;
  if (carte) {
    carte->setMaximumWidth(520);
    bas = new QWidget;
    bas->setObjectName(QStringLiteral("bas-carte"));
    auto* lb = new QVBoxLayout(bas);
    // Above the attribution line, clear of the map's edges.
    lb->setContentsMargins(TmEcart::moyen, 0, TmEcart::moyen, TmEcart::tresLarge);
    lb->addWidget(carte);
  }
  remplacer(basVue_, bas, Qt::AlignBottom | Qt::AlignHCenter);

  // Left empty unless the map is online and both the opener and the address are there; the
  // attribution is then plain text.
  std::function<void()> ouvrirAttribution;
  if (enLigne_ && entrees_.ouvrirPage && !entrees_.adresseAttribution.isEmpty())
    ouvrirAttribution = [this] { entrees_.ouvrirPage(entrees_.adresseAttribution); };
  remplacer(attributionVue_, new Attribution(carte_page::attribution(enLigne_), std::move(ouvrirAttribution)),
            Qt::AlignBottom | Qt::AlignRight);
}

void CartePage::remplacer(QPointer<QWidget>& ancien, QWidget* nouveau, Qt::Alignment alignement) {
  // The old widget may hold the very button or row whose click led here, so it is not deleted on
  // the spot. Hiding it avoids showing both until the event loop deletes it.
  if (ancien) {
    ancien->hide();
    ancien->deleteLater();
  }
  ancien = nouveau;
  // Adding to the grid also gives the new widget its parent, and so its owner. Null leaves the
  // place empty.
  if (nouveau) zone_->addWidget(nouveau, 0, 0, alignement);
}

QWidget* CartePage::carteResultats() {
  auto* liste = new QWidget;
  auto* l = new QVBoxLayout(liste);
  l->setContentsMargins(TmEcart::petit, TmEcart::petit, TmEcart::petit, TmEcart::petit);
  l->setSpacing(0);
  for (const Localite& lieu : resultats_) {
    // The row keeps its own copy of the place: allerA() empties resultats_ while the clicked row
    // still exists.
    auto* ligne = new LigneLieu(lieu, [this, lieu] { allerALocalite(lieu); });
    ligne->setObjectName(QStringLiteral("resultat"));
    l->addWidget(ligne);
  }
  auto* defile = new QScrollArea;
  defile->setFrameShape(QFrame::NoFrame);
  defile->setWidgetResizable(true);
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defile->setWidget(liste);
  defile->viewport()->setAutoFillBackground(false);
  // QScrollArea::setWidget() switches this property on for its widget, so it has to be turned off
  // afterwards for the card's background to show through.
  liste->setAutoFillBackground(false);
  auto* carte = new TmCarte(defile);
  carte->setObjectName(QStringLiteral("resultats"));
  // Beside the zoom buttons on a narrow screen.
  carte->setFixedWidth(std::clamp(vue_->width() - 96, 200, 360));
  // Sums the rows' own height hints, found by their object name: three rows with a situation count
  // for 156. The card stops at 320 pixels, beyond which the list scrolls.
  int hauteur = 2 * TmEcart::petit + 2;
  for (QWidget* ligne : liste->findChildren<QWidget*>(QStringLiteral("resultat"))) hauteur += ligne->sizeHint().height();
  // The card's own padding around the list.
  carte->setFixedHeight(std::min(320, hauteur + 2 * TmEcart::normal + 8));
  auto* marge = new QWidget;
  auto* lm = new QVBoxLayout(marge);
  lm->setContentsMargins(TmEcart::moyen, TmEcart::moyen, 0, 0);
  lm->addWidget(carte);
  return marge;
}

QWidget* CartePage::ficheCourte(const PointCarte& point) {
  auto* contenu = new QWidget;
  auto* l = new QVBoxLayout(contenu);
  l->setContentsMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal);
  l->setSpacing(TmEcart::serre);
  auto* titre = new TmTexte(texteIu("Entretien n° ", "Interview no. ") + QString::number(point.numero),
                            TmTypo::titreCarte, TmCouleur::onSurface);
  titre->setEntete(true);
  l->addWidget(titre);
  QString qui = point.enqueteur.isEmpty() ? texteIu("Réponse en ligne", "Online answer")
                                          : texteIu("Enquêteur : ", "Interviewer: ") + point.enqueteur;
  // Converted to local time before the day is taken: 23:30 UTC already belongs to the next day in
  // a zone one hour ahead.
  if (point.date.isValid()) qui += QStringLiteral(" · ") + dateIu(point.date.toLocalTime().date());
  l->addWidget(new TmTexte(qui, TmTypo::legendeLarge, TmCouleur::onSurfaceVariant));
  l->addWidget(new TmTexte(carte_page::coordonnees(point.latitude, point.longitude) + QStringLiteral(" · ") +
                               situationDe(point.latitude, point.longitude),
                           TmTypo::legendeLarge, TmCouleur::onSurfaceVariant));
  auto* ouvrir = new TmBouton(texteIu("Ouvrir la fiche", "Open the record"), TmGenreBouton::principal);
  ouvrir->setObjectName(QStringLiteral("ouvrir-fiche"));
  // The identifier is copied into the action, so the button does not depend on the reference
  // passed in.
  if (entrees_.ouvrirFiche) ouvrir->setAction([this, id = point.repondantId] { entrees_.ouvrirFiche(id); });
  else ouvrir->setAction([] {});
  l->addSpacing(TmEcart::serre);
  l->addWidget(ouvrir, 0, Qt::AlignLeft);
  auto* carte = new TmCarte(contenu);
  carte->setObjectName(QStringLiteral("fiche-courte"));
  return carte;
}

// texteCherche_ must be set, as it is read without a test here; actualiser() checks it before
// calling.
QWidget* CartePage::carteCherchee() {
  auto* contenu = new QWidget;
  auto* l = new QVBoxLayout(contenu);
  l->setContentsMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal);
  l->setSpacing(TmEcart::petit);
  auto* texte = new TmTexte(*texteCherche_, TmTypo::corps, TmCouleur::onSurface);
  texte->setObjectName(QStringLiteral("texte-cherche"));
  l->addWidget(texte);
  // Only pick mode offers to take the point; elsewhere the card is informative.
  if (entrees_.choix && cherche_) {
    auto* prendre = new TmBouton(texteIu("Prendre ce point", "Use this point"), TmGenreBouton::principal);
    prendre->setObjectName(QStringLiteral("prendre"));
    prendre->setIcone(QStringLiteral("check"));
    prendre->setAction([this] { this->prendre(); });
    l->addWidget(prendre, 0, Qt::AlignLeft);
  }
  auto* carte = new TmCarte(contenu);
  carte->setObjectName(QStringLiteral("carte-cherchee"));
  carte->setNom(texteIu("Lieu cherché", "Searched place"));
  return carte;
}

}  // namespace tessamuro
