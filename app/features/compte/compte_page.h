// The account and settings screen: who is signed in, the name, the password,
// deleting the account and signing out, and the display settings (language,
// appearance, low vision, design) that apply to the whole application. Without
// an account it keeps the display settings, says that projects stay on the
// device and leads to the sign-in screen, or says that this version is not
// connected when the build has no backend.
// Rules kept: every rebuild reads the account object's session (the page
// keeps no copy of it); no action that talks to the server starts while one
// runs; after every wait the page checks that it still exists; the page is
// made again through one TmReconstruction, which keeps the focus, the caret
// and the scroll offset, and deletes the body a tap replaces later, never
// inside that tap.
#pragma once

#include "design/genres.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tessamuro {

class CompteSupabase;
class EntreePage;
class ReglageApparence;
class ReglageDesign;
class ReglageLangue;
class ReglageMalvoyant;
class TmBarreHaute;
class TmBouton;
class TmChamp;
class TmChoixLangue;
class TmControleurTexte;
class TmReconstruction;
class TmSegments;

namespace compte_page {

// The appearance choice, bound to the setting: light, dark, like the device.
TmSegments* choixApparence(ReglageApparence* apparence);

// The FR / EN chooser; choosing runs `avant`, then sets the language, which
// makes the whole application rebuild in it. Any language but English shows FR.
TmChoixLangue* choixLangue(ReglageLangue* langue, std::function<void()> avant = {});

}  // namespace compte_page

class ComptePage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int largeurLarge = 1024;

  struct Entrees {
    CompteSupabase* compte = nullptr;
    ReglageLangue* langue = nullptr;
    ReglageMalvoyant* malvoyant = nullptr;
    ReglageDesign* design = nullptr;
    ReglageApparence* apparence = nullptr;
  };

  // The message on top of the page: what the last action did.
  struct Message {
    QString texte;
    TmGenreAlerte genre = TmGenreAlerte::information;
  };

  // What the user has on the page and would lose if it were made again: the
  // name being typed, the message and how far the page is scrolled.
  struct Place {
    QString nom;
    std::optional<Message> message;
    int defilement = 0;
  };

  explicit ComptePage(Entrees entrees, QWidget* parent = nullptr);
  ~ComptePage() override;

  bool occupe() const { return occupe_; }
  bool large() const { return large_; }
  const std::optional<Message>& message() const { return message_; }
  TmControleurTexte& nom() const { return *nom_; }
  // The sign-in screen opened over the page, if any.
  EntreePage* entree() const;

  Place place() const;
  void reprendrePlace(const Place& place);

  // --- Actions ---
  QCoro::Task<> enregistrer();
  QCoro::Task<> changerMotDePasse();
  QCoro::Task<> supprimer();
  QCoro::Task<> deconnecter();
  // Opens the sign-in screen over the page, on account creation when asked.
  void entrer(bool creation);

 signals:
  // The back arrow.
  void fermee();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  // A server action: busy, the request, then its sentence on top. Callers
  // pass named values, moved (GCC 12 destroys co_await temporaries twice).
  QCoro::Task<bool> demander(std::function<QCoro::Task<>()> action, QString succes);
  // After a change of the state: a rebuild when what the page shows changed
  // in kind (who is signed in, the width class), else the busy state and the
  // messages in place.
  void changer();
  // Builds the page again now, keeping the user's place.
  void reconstruire();
  QWidget* page();
  QScrollArea* defilement() const;
  void actualiser();
  QString signature() const;

  TmBarreHaute* barre();
  QWidget* contenu();
  void avecCompte(QVBoxLayout* l);
  void sansCompte(QVBoxLayout* l);
  QWidget* carteAffichage();
  TmBouton* boutonServeur(const QString& cle, const QString& libelle, const QString& icone,
                          std::function<void()> action);
  TmBouton* boutonDeconnexion(bool pleineLargeur);

  Entrees e_;
  TmControleurTexte* nom_;
  bool occupe_ = false;
  bool large_ = false;
  std::optional<Message> message_;
  std::optional<QString> erreurNom_;
  QString construite_;

  QStackedLayout* pile_;
  TmReconstruction* reconstruction_;
  // The offset of the page this one replaced, until the body reaches it.
  std::optional<int> defilementVoulu_;
  QPointer<EntreePage> entree_;

  // What the current body shows, refreshed by `actualiser`.
  QPointer<QWidget> alerte_;
  QPointer<TmChamp> champNom_;
  QList<std::pair<QPointer<TmBouton>, std::function<void()>>> boutons_;
};

}  // namespace tessamuro
