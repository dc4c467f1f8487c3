// The online collection screen: its reading of the server and its actions.
// The layout is in en_ligne_vues.cpp.
#include "features/collecte/en_ligne_page.h"

#include "appareil.h"
#include "collecte/synchro.h"
#include "design/composants_en_ligne.h"
#include "design/disposition.h"
#include "design/theme.h"
#include "features/compte/entree_page.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/erreur_projet.h"
#include "serveur/collecte_en_ligne_supabase.h"
#include "serveur/compte.h"
#include "serveur/compte_supabase.h"
#include "serveur/partage_supabase.h"
#include "systeme/achevement.h"
#include "systeme/choix_fichier.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace tessamuro {

namespace en_ligne_page {

namespace {

bool choixConnu(const QString& c) {
  return c == QLatin1String("tessamuro") || c == QLatin1String("perso") || c == QLatin1String("aucun");
}

}  // namespace

// Starts from the defaults and replaces only what is usable: an absent or non-object element, or
// an unknown choice, keeps the default choice.
ReglageQr lireReglage(const std::optional<Json>& element) {
  ReglageQr r;
  if (!element || !element->is_object()) return r;
  r.image = json_souple::texte(*element, "image");
  const QString choix = json_souple::texte(*element, "choix");
  if (choixConnu(choix)) r.choix = choix;
  // A custom logo needs its image: {"choix": "perso"} alone falls back to "tessamuro".
  if (r.choix == QLatin1String("perso") && r.image.isEmpty()) r.choix = QStringLiteral("tessamuro");
  return r;
}

// The image is written whatever the choice, so a custom logo can be selected again later without
// picking the file once more.
Json versJson(const ReglageQr& reglage) {
  Json j = Json::object();
  j["choix"] = json_souple::utf8(reglage.choix);
  if (!reglage.image.isEmpty()) j["image"] = json_souple::utf8(reglage.image);
  return j;
}

QString nomImage(const LienEnLigne& lien) {
  return QStringLiteral("tessamuro-code-qr-") + lien.code + QStringLiteral(".png");
}

// Being offline is answered first, so the message is searched for the zone refusal only when the
// error is of another kind.
QString texteErreur(const ErreurServeur& e) {
  const AppLocalizations& m = AppLocalizations::of();
  if (e.genre() == GenreErreur::horsLigne) return serveur::texteErreurEquipe(m, e.genre());
  // The server's own check of zones, whatever kind of refusal carries it.
  if (e.message().contains(QLatin1String("zone_invalide")))
    return texteIu("Cette zone n'est pas valable : vérifiez le lieu, le rayon (50 m à 500 km) et le quota.",
                   "This area is not valid: check the place, the radius (50 m to 500 km) and the quota.");
  return serveur::texteErreurEquipe(m, e.genre());
}

}  // namespace en_ligne_page

namespace {

using en_ligne_page::texteErreur;

QString fichierIllisible() {
  return texteIu("Le fichier du projet n'a pas pu être lu ou écrit.", "The project file could not be read or written.");
}

QString imageNonEnregistree() {
  return texteIu("L'image n'a pas pu être enregistrée. Choisissez un autre emplacement.",
                 "The image could not be saved. Choose another location.");
}

QByteArray enPng(const QImage& image) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  return octets;
}

}  // namespace

// The stack and the page's layout must exist before the first reconstruire. The logo is loaded
// before it too, so the first drawing already has it. charger is started without being awaited and
// rebuilds the page itself as its state changes.
EnLignePage::EnLignePage(EntreesEnLigne entrees, QWidget* parent) : QWidget(parent), e_(std::move(entrees)) {
  setObjectName(QStringLiteral("en-ligne-page"));
  pile_ = new QStackedLayout(this);
  page_ = disposition::colonne(0);
  couche_ = disposition::couche(page_);
  pile_->addWidget(page_);
  large_ = width() >= largeurLarge;
  if (e_.lireQr) {
    try {
      reglage_ = en_ligne_page::lireReglage(e_.lireQr());
    } catch (const ErreurProjet&) {
      // Settings that cannot be read leave the defaults: the code still shows.
    }
  }
  chargerLogo();
  reconstruire();
  charger();
}

EnLignePage::~EnLignePage() = default;

EntreePage* EnLignePage::entree() const { return entree_; }
CartePage* EnLignePage::carte() const { return carte_; }

bool EnLignePage::peutCreer() const { return role_ == Role::proprietaire || role_ == Role::analyste; }

QString EnLignePage::sousTitre() const {
  if (etat_ == Etat::pret && lien_) return QStringLiteral("Questionnaire version ") + QString::number(lien_->version);
  return e_.projetNom;
}

// Rebuilds only when the width crosses largeurLarge, not at each step of a resize.
void EnLignePage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool large = width() >= largeurLarge;
  if (large == large_) return;
  large_ = large;
  reconstruire();
}

void EnLignePage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

// --- Reading -----------------------------------------------------------------------------------

QCoro::Task<> EnLignePage::charger() {
  // The page can be closed while the server answers; after each wait this pointer is tested before
  // any member is touched.
  QPointer<EnLignePage> moi(this);
  message_.reset();
  if (!e_.compte || !e_.compte->session()) {
    etat_ = Etat::sansCompte;
    reconstruire();
    co_return;
  }
  etat_ = Etat::chargement;
  reconstruire();
  try {
    co_await lire();
  } catch (const ErreurServeur& e) {
    if (!moi) co_return;
    etat_ = Etat::erreur;
    message_ = Message{texteErreur(e), TmGenreAlerte::erreur};
  }
  if (moi) reconstruire();
}

// Reads the project's role, link and statistics, then picks the state to show. Server failures are
// thrown to the caller, charger or demander, which turns them into a message.
QCoro::Task<> EnLignePage::lire() {
  if (!e_.partage || !e_.collecteEnLigne) throw ErreurServeur(GenreErreur::nonConfigure, {});
  QPointer<EnLignePage> moi(this);
  const QList<ProjetEnLigne> projets = co_await e_.partage->projets();
  if (!moi) co_return;
  bool inscrit = false;
  // A project missing from the server's list has no role there yet, so its user counts as owner
  // and may create the link.
  Role role = Role::proprietaire;
  for (const ProjetEnLigne& p : projets)
    if (p.id == e_.projetId) {
      inscrit = true;
      role = p.role;
      break;
    }
  std::optional<LienEnLigne> lien;
  Statistiques statistiques;
  if (inscrit) {
    EtatEnLigne etat = co_await e_.collecteEnLigne->etat(e_.projetId);
    if (!moi) co_return;
    lien = std::move(etat.lien);
    statistiques = std::move(etat.statistiques);
  }
  // Members are assigned together, after the last wait: a failed or interrupted reading leaves the
  // previous figures and link whole.
  inscrit_ = inscrit;
  role_ = role;
  lien_ = std::move(lien);
  statistiques_ = std::move(statistiques);
  // A link wins over everything else. Without one, a user who may create it sees avantLien, or
  // sansQuestionnaire while the published version is 0; other roles see pasDeLien.
  if (lien_)
    etat_ = Etat::pret;
  else if (peutCreer())
    etat_ = e_.versionPubliee != 0 ? Etat::avantLien : Etat::sansQuestionnaire;
  else
    etat_ = Etat::pasDeLien;
}

// --- Actions on the server ---------------------------------------------------------------------

QCoro::Task<> EnLignePage::demander(std::function<QCoro::Task<>()> action) {
  // Common path of the server actions: mark the page busy, run the action, read the server again,
  // then show the outcome. The action is held by value because a lambda coroutine reads its
  // captures from the closure, which has to stay alive until it ends.
  QPointer<EnLignePage> moi(this);
  occupe_ = true;
  message_.reset();
  reconstruire();
  // Kept apart from message_, which is replaced only on failure: a message set by the action
  // itself, such as publier's version conflict, survives to the final rebuild.
  std::optional<Message> echec;
  try {
    co_await action();
    if (moi) co_await lire();
  } catch (const ErreurServeur& e) {
    echec = Message{texteErreur(e), TmGenreAlerte::erreur};
  } catch (const ErreurProjet& e) {
    echec = Message{texteErreurProjet(AppLocalizations::of(), e.raison(), fichierIllisible()), TmGenreAlerte::erreur};
  } catch (...) {
    // Any other exception goes on to the caller, but the page must not stay busy, as every later
    // action would then be refused.
    if (moi) {
      occupe_ = false;
      reconstruire();
    }
    throw;
  }
  if (!moi) co_return;
  if (echec) message_ = echec;
  occupe_ = false;
  reconstruire();
}

// Returns false when the server holds another questionnaire under this version number, and the
// callers then leave the link alone. With no published questionnaire it throws, and demander shows
// the error.
QCoro::Task<bool> EnLignePage::publier() {
  const std::optional<Json> questionnaire = e_.questionnairePublie ? e_.questionnairePublie() : std::nullopt;
  if (!questionnaire) throw ErreurServeur(GenreErreur::introuvable, {});
  std::optional<QHash<QString, int>> numeros;
  if (e_.numeros) numeros = e_.numeros();
  QPointer<EnLignePage> moi(this);
  // Copied before the wait, so the conflict message names the version that was sent.
  const int version = e_.versionPubliee;
  const bool conflit = co_await e_.collecteEnLigne->publier(e_.projetId, version, *questionnaire, std::move(numeros));
  // The link must not show another device's questionnaire under this number.
  if (conflit && moi) message_ = Message{synchro::texteVersionEnConflit(version), TmGenreAlerte::avertissement};
  co_return !conflit;
}

// Three steps in order: put the project online if it is not there yet, publish the questionnaire,
// create the link. A conflict in the second step stops before the third.
QCoro::Task<> EnLignePage::creer() {
  if (occupe_ || !peutCreer() || !e_.collecteEnLigne || !e_.partage) co_return;
  QPointer<EnLignePage> moi(this);
  // Copies the entries and the inscrit_ flag, so the action does not read them through a page that
  // may be gone; moi is tested before each use of the page.
  std::function<QCoro::Task<>()> action = [moi, e = e_, inscrit = inscrit_]() -> QCoro::Task<> {
    if (!inscrit) co_await e.partage->mettreEnLigne(e.projetId, e.projetNom);
    if (!moi) co_return;
    const bool publie = co_await moi->publier();
    if (!publie || !moi) co_return;
    co_await e.collecteEnLigne->creerLien(e.projetId, e.versionPubliee);
  };
  co_await demander(std::move(action));
}

// Publishes the current version before pointing the existing link to it. On a conflict the link
// keeps the version it had.
QCoro::Task<> EnLignePage::changerVersion() {
  if (occupe_ || !peutCreer() || !e_.collecteEnLigne || !lien_) co_return;
  QPointer<EnLignePage> moi(this);
  std::function<QCoro::Task<>()> action = [moi, collecte = e_.collecteEnLigne, projet = e_.projetId,
                                           version = e_.versionPubliee]() -> QCoro::Task<> {
    if (!moi) co_return;
    const bool publie = co_await moi->publier();
    if (!publie) co_return;
    ReglageLien r;
    r.version = version;
    co_await collecte->regler(projet, r);
  };
  co_await demander(std::move(action));
}

// Not awaited: demander handles server and project errors itself and rebuilds the page when done.
// The right to set the link comes from role::regleLien, a different test from the peutCreer used
// for creating it.
void EnLignePage::ouvrir(bool ouvert) {
  if (occupe_ || !role::regleLien(role_) || !e_.collecteEnLigne || !lien_) return;
  std::function<QCoro::Task<>()> action = [collecte = e_.collecteEnLigne, projet = e_.projetId,
                                           ouvert]() -> QCoro::Task<> {
    ReglageLien r;
    r.ouvert = ouvert;
    co_await collecte->regler(projet, r);
  };
  demander(std::move(action));
}

// The zones and the flag that makes them compulsory are sent in one call, so the caller gives both
// even when only one has changed.
QCoro::Task<> EnLignePage::changerZones(QList<ZoneGps> zones, bool exigee) {
  if (occupe_ || !role::regleLien(role_) || !e_.collecteEnLigne || !lien_) co_return;
  std::function<QCoro::Task<>()> action = [collecte = e_.collecteEnLigne, projet = e_.projetId,
                                           zones = std::move(zones), exigee]() -> QCoro::Task<> {
    ReglageLien r;
    r.zones = zones;
    r.zoneObligatoire = exigee;
    co_await collecte->regler(projet, r);
  };
  co_await demander(std::move(action));
}

// --- Copy, image and logo ----------------------------------------------------------------------

void EnLignePage::copier() {
  if (!lien_) return;
  QGuiApplication::clipboard()->setText(lien_->adresse());
  message_ = Message{texteIu("Lien copié.", "Link copied."), TmGenreAlerte::information};
  reconstruire();
}

// The link's address and image name are read before the wait. When enregistrer answers false
// nothing is shown; only an exception gives the error message.
QCoro::Task<> EnLignePage::enregistrerImage() {
  if (!lien_ || !e_.appareil) co_return;
  QPointer<EnLignePage> moi(this);
  const QString nom = en_ligne_page::nomImage(*lien_);
  QByteArray png;
  bool enregistre = false;
  try {
    png = TmCodeQr::image(lien_->adresse(), logo_);
    enregistre = co_await e_.appareil->enregistrer(png, nom);
  } catch (const std::exception&) {
    // A drawing that failed or a file that could not be written: the same
    // way out for the user, another place.
    if (!moi) co_return;
    message_ = Message{imageNonEnregistree(), TmGenreAlerte::erreur};
    reconstruire();
    co_return;
  }
  if (!moi || !enregistre) co_return;
  message_ = Message{texteIu("Image du code QR enregistrée.", "QR code image saved."), TmGenreAlerte::information};
  reconstruire();
}

// Choosing "perso" without a stored image opens the file choice instead, and the current setting
// stays until an image has been read. With a stored image, that one is reused.
QCoro::Task<> EnLignePage::choisirLogo(QString choix) {
  if (choix == QLatin1String("perso") && reglage_.image.isEmpty()) {
    co_await prendreLogo();
    co_return;
  }
  reglage_.choix = std::move(choix);
  // Saved first, then decoded, then drawn: the rebuild shows both the new logo and any message
  // left by a failed save.
  garderLogo();
  chargerLogo();
  reconstruire();
}

// The setting changes only after the image has been decoded, so a cancelled choice, a refused file
// or an unreadable image leaves the previous logo in place.
QCoro::Task<> EnLignePage::prendreLogo() {
  if (!e_.appareil) co_return;
  const auto choix = co_await choix_fichier::attendre(this, [this] { return e_.appareil->choisirImage(); });
  if (!choix) co_return;
  if (choix->refus) {
    message_ = Message{*choix->refus, TmGenreAlerte::erreur};
    reconstruire();
    co_return;
  }
  const std::optional<FichierChoisi>& fichier = choix->choisi;
  if (!fichier) co_return;
  QImage image;
  try {
    image = TmCodeQr::lireLogo(fichier->octets);
  } catch (const std::exception&) {
    message_ = Message{texteIu("Cette image n'a pas pu être lue. Choisissez un fichier PNG ou JPEG.",
                               "This image could not be read. Choose a PNG or JPEG file."),
                       TmGenreAlerte::erreur};
    reconstruire();
    co_return;
  }
  // What is kept is the decoded image encoded again as PNG, not the chosen file's bytes, in base64
  // because it is stored as JSON text.
  reglage_.image = QString::fromLatin1(enPng(image).toBase64());
  reglage_.choix = QStringLiteral("perso");
  garderLogo();
  chargerLogo();
  reconstruire();
}

// A failed write leaves only a message: the choice still applies on this page. The caller has to
// rebuild for the message to appear.
void EnLignePage::garderLogo() {
  if (!e_.ecrireQr) return;
  try {
    e_.ecrireQr(en_ligne_page::versJson(reglage_));
  } catch (const ErreurProjet& e) {
    message_ =
        Message{texteErreurProjet(AppLocalizations::of(), e.raison(), fichierIllisible()), TmGenreAlerte::erreur};
  }
}

// Always replaces logo_. With "aucun", or when the bytes are missing or unreadable, it becomes a
// null image.
void EnLignePage::chargerLogo() {
  QByteArray octets;
  if (reglage_.choix == QLatin1String("tessamuro")) {
    QFile symbole(QStringLiteral(":/brand/symbole.png"));
    if (symbole.open(QIODevice::ReadOnly)) octets = symbole.readAll();
  } else if (reglage_.choix == QLatin1String("perso")) {
    octets = QByteArray::fromBase64(reglage_.image.toLatin1());
  }
  QImage image;
  if (!octets.isEmpty()) {
    try {
      image = TmCodeQr::lireLogo(octets);
    } catch (const std::exception&) {
      // A stored logo that no longer reads: the code goes without one.
    }
  }
  logo_ = std::move(image);
}

// --- Pages over the screen ---------------------------------------------------------------------

void EnLignePage::montrerPar(QWidget* page) {
  pile_->addWidget(page);
  pile_->setCurrentWidget(page);
}

// deleteLater rather than delete, because the page being removed may still be emitting the signal
// that led here.
void EnLignePage::retirerDessus(QWidget* page) {
  pile_->removeWidget(page);
  page->hide();
  page->deleteLater();
  pile_->setCurrentWidget(page_);
}

// One sign-in page at a time. However it closes, the collection is read again, since charger
// checks the session itself.
void EnLignePage::seConnecter() {
  if (entree_ || !e_.compte) return;
  auto* entree = new EntreePage(*e_.compte, false, entree_page::raisonCompteDemande());
  entree_ = entree;
  connect(entree, &EntreePage::fermee, this, [this, entree](bool) {
    retirerDessus(entree);
    charger();
  });
  montrerPar(entree);
}

// Shows the map in choice mode and waits for it to close. The result is empty when a map is
// already open, when no point was chosen, or when the map is destroyed first.
QCoro::Task<PointChoisi> EnLignePage::placerSurLaCarte(std::shared_ptr<const Localites> localites) {
  if (carte_) co_return std::nullopt;
  EntreesCartePage e;
  e.sousTitre = texteIu("Ajouter une zone", "Add an area");
  e.ouvrirFiche = [](const QString&) {};
  e.localites = std::move(localites);
  e.choix = true;
  e.chargerLocalites = e_.chargerLocalites;
  auto* carte = new CartePage(std::move(e));
  carte_ = carte;
  // Shared with the slot, which writes the point before completing the wait.
  auto point = std::make_shared<PointChoisi>();
  auto fin = Achevement::nouveau();
  connect(carte, &CartePage::fermee, fin.get(), [f = fin.get(), point](PointChoisi p) {
    *point = p;
    f->completer(true);
  });
  // Ends the wait when the map goes away without emitting fermee, for instance with this page. fin
  // is the context of both connections, so neither can call it once it is destroyed.
  connect(carte, &QObject::destroyed, fin.get(), [f = fin.get()] { f->completer(false); });
  QPointer<EnLignePage> moi(this);
  montrerPar(carte);
  co_await fin->attendre();
  // moi is tested first because carte_ belongs to the page, which may have gone during the wait;
  // the result is read from point, not from the page.
  if (moi && carte_) retirerDessus(carte_);
  co_return *point;
}

}  // namespace tessamuro
