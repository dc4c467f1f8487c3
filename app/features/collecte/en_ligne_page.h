// The online collection screen of a project: the team creates the public
// answer link of the questionnaire published on this device, shows its
// address and QR code, copies the link, saves the code as a PNG image with a
// logo in its middle, opens or closes the link to answers, moves it to the
// device's version, edits its GPS zones and its personal links, and follows
// how many responses the server holds.
//
// Rules kept here:
// - everything shown comes from the server: after every action the link and
//   its figures are read again; the only thing kept on the device is the QR
//   settings (logo choice and picked logo) in the project file;
// - a version number the server holds with another questionnaire is never
//   put behind the link: creating or moving the link stops at the conflict;
// - the link is created and moved by the owner and analysts, opened, closed
//   and given zones and personal links also by managers; interviewers and
//   viewers see it all without the controls; a project not yet on the server
//   counts the user as its owner;
// - one action at a time: while one runs the buttons that change the server
//   are disabled and the switches ignore input;
// - results that arrive after the screen closed are dropped, and a logo
//   decoded after it closed is released.
#pragma once

#include "features/carte/carte_page.h"
#include "features/collecte/entrees_en_ligne.h"
#include "features/collecte/liens_personnels.h"
#include "features/collecte/zones_gps_carte.h"
#include "serveur/collecte_en_ligne.h"
#include "serveur/partage.h"
#include "systeme/json_souple.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace tessamuro {

class Appareil;
class CollecteEnLigneSupabase;
class CompteSupabase;
class EntreePage;
class ErreurServeur;
class PartageSupabase;

namespace en_ligne_page {

// The QR settings: the logo choice ("tessamuro", "perso", "aucun") and the
// picked logo as Base64 PNG, empty when none.
struct ReglageQr {
  QString choix = QStringLiteral("tessamuro");
  QString image;
};

// The settings read from the project element; lenient: a "choix" outside the
// three is ignored, "perso" without an image reads as "tessamuro".
ReglageQr lireReglage(const std::optional<Json>& element);
// {"choix"} and, with a picked logo, "image".
Json versJson(const ReglageQr& reglage);
// The name the saved image is offered under.
QString nomImage(const LienEnLigne& lien);
// The sentence of a failed server action.
QString texteErreur(const ErreurServeur& e);

}  // namespace en_ligne_page

class EnLignePage : public QWidget {
  Q_OBJECT

 public:
  enum class Etat { chargement, sansCompte, sansQuestionnaire, avantLien, pasDeLien, pret, erreur };
  using Message = MessageEnLigne;

  static constexpr int largeurLarge = 1024;
  static constexpr int largeurVolet = 320;

  explicit EnLignePage(EntreesEnLigne entrees, QWidget* parent = nullptr);
  ~EnLignePage() override;

  // --- The state, as shown ---
  Etat etat() const { return etat_; }
  Role role() const { return role_; }
  bool inscrit() const { return inscrit_; }
  const std::optional<LienEnLigne>& lien() const { return lien_; }
  const Statistiques& statistiques() const { return statistiques_; }
  const std::optional<Message>& message() const { return message_; }
  bool occupe() const { return occupe_; }
  const QString& choixLogo() const { return reglage_.choix; }
  // The logo drawn in the code; null for none.
  const QImage& logo() const { return logo_; }
  bool large() const { return large_; }
  QString sousTitre() const;
  // The owner and analysts create the link and move it to a new version.
  bool peutCreer() const;
  // What is stacked over the screen: the sign-in screen, the map.
  EntreePage* entree() const;
  CartePage* carte() const;
  CarteLiensPersonnels* liensPersonnels() const { return liens_; }

  // --- Actions ---
  QCoro::Task<> charger();
  QCoro::Task<> creer();
  QCoro::Task<> changerVersion();
  // The switch "Accept responses"; ignored while busy.
  void ouvrir(bool ouvert);
  QCoro::Task<> changerZones(QList<ZoneGps> zones, bool exigee);
  void copier();
  QCoro::Task<> enregistrerImage();
  // A logo choice; "perso" without a picked logo asks for one first.
  QCoro::Task<> choisirLogo(QString choix);
  QCoro::Task<> prendreLogo();
  void seConnecter();
  // Opens the map in pick mode over the screen and gives the point chosen.
  QCoro::Task<PointChoisi> placerSurLaCarte(std::shared_ptr<const Localites> localites);

 signals:
  // The back arrow.
  void fermee();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  QCoro::Task<> lire();
  // Runs an action, then reads the server again; a server failure becomes
  // the error message and the state stays.
  QCoro::Task<> demander(std::function<QCoro::Task<>()> action);
  // Publishes the device's version; false when the server holds another
  // questionnaire under its number (the conflict is then the message).
  QCoro::Task<bool> publier();
  void garderLogo();
  void chargerLogo();
  void montrerPar(QWidget* page);
  void retirerDessus(QWidget* page);

  void reconstruire();
  QWidget* barre();
  QWidget* corps();
  QWidget* corpsVide();
  QWidget* corpsPret();
  QWidget* chiffres();
  QWidget* carteLien();
  QWidget* codeQr();
  QWidget* reglagesLogo();
  QWidget* boutonImage();

  EntreesEnLigne e_;
  Etat etat_ = Etat::chargement;
  Role role_ = Role::proprietaire;
  bool inscrit_ = false;
  std::optional<LienEnLigne> lien_;
  Statistiques statistiques_;
  std::optional<Message> message_;
  bool occupe_ = false;
  en_ligne_page::ReglageQr reglage_;
  QImage logo_;
  bool large_ = false;

  QStackedLayout* pile_;
  QWidget* page_;
  QVBoxLayout* couche_;
  QPointer<QWidget> barre_;
  QPointer<QWidget> corps_;
  QPointer<CarteLiensPersonnels> liens_;
  QPointer<EntreePage> entree_;
  QPointer<CartePage> carte_;
};

}  // namespace tessamuro
