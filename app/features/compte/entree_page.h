// The sign-in screen: signing in, creating an account and confirming it with
// the e-mailed code, and choosing a new password after a recovery code. It is
// a full page over the screen that opened it and closes once, telling that
// screen whether the user is now signed in.
// Rules kept: the page rebuilds its body only when the step or its width
// class changes, so that typing and focus survive a message or the busy
// state; a body that a tap on one of its own buttons replaces is deleted
// later, never inside that tap.
#pragma once

#include "design/genres.h"
#include "features/compte/entree_etat.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace tessamuro {

class CompteSupabase;
class TmAlerte;
class TmBouton;
class TmChamp;
class TmChampSecret;

namespace entree_page {

// The reason shown on top of sign-in by the screens that need an account.
QString raisonCompteDemande();

}  // namespace entree_page

class EntreePage : public QWidget {
  Q_OBJECT

 public:
  // From this width on the page shows the product mark instead of a header.
  static constexpr int largeurLarge = 1024;

  // `raison`, when given, is shown on top of the sign-in step.
  EntreePage(CompteSupabase& compte, bool creation = false, QString raison = {}, QWidget* parent = nullptr);
  ~EntreePage() override;

  EntreeEtat& etat() const { return *etat_; }
  bool large() const { return large_; }

 signals:
  // Once: true when the user is signed in, false when he leaves without.
  void fermee(bool connecte);

 protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  // A button of the step: enabled unless busy (or always), with its label while busy.
  struct BoutonLie {
    QPointer<TmBouton> bouton;
    std::function<void()> action;
    QString libelle, libelleOccupe;
    bool toujours = false;
  };

  void reconstruire();
  // Shows the messages, the field errors and the busy state without rebuilding.
  void actualiser();
  QWidget* haut();
  QWidget* corps();
  void remplir(QVBoxLayout* l);

  // --- Blocks ---
  QWidget* titre(const QString& titre, const QString& sousTitre);
  QWidget* messages();
  QWidget* groupe(const QList<QWidget*>& membres);
  QWidget* legende(const QString& icone, const QString& texte);
  TmBouton* bouton(const QString& cle, const QString& libelle, TmGenreBouton genre, std::function<void()> action,
                   QString libelleOccupe = {}, bool toujours = false);
  TmBouton* boutonTexte(const QString& cle, const QString& libelle, std::function<void()> action,
                        bool toujours = false);
  TmChamp* champNom();
  TmChamp* champAdresse(bool validerParEntree);
  TmChampSecret* champMotDePasse(const QString& libelle, bool aide, std::function<void()> valider);
  TmChamp* champCode(const QString& libelle, std::function<void()> valider);
  // The end of both code steps: confirm the code or send it again, and how long it lasts.
  void finEtapeCode(QVBoxLayout* l, std::function<void()> valider);

  // --- Steps ---
  void connexion(QVBoxLayout* l);
  void creation(QVBoxLayout* l);
  void code(QVBoxLayout* l);
  void oubli(QVBoxLayout* l);
  void nouveau(QVBoxLayout* l);
  void choisir(QVBoxLayout* l);

  EntreeEtat* etat_;
  QString raison_;
  bool large_ = false;
  EntreeEtat::Mode modeConstruit_;
  QWidget* cadre_ = nullptr;

  // What the current body shows, refreshed by `actualiser`.
  QPointer<TmChamp> nom_, adresse_, code_;
  QPointer<TmChampSecret> motDePasse_, confirmation_;
  QPointer<QWidget> messages_;
  QPointer<TmAlerte> erreur_, information_;
  // The note on working without an account: a phone in the compact layout, else a computer.
  QPointer<TmAlerte> alerteSansCompte_;
  QList<BoutonLie> boutons_;
};

}  // namespace tessamuro
