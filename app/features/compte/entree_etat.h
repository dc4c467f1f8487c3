// The state behind the sign-in screen: the step the user is at (sign-in,
// sign-up, the sign-up code, the forgotten password, its code, the new
// password), the five fields, the seven message slots and the busy flag, and
// the actions that check what was typed and then call the account object.
// Rules kept: a failed check sends nothing; no action starts while a request
// runs (a second Enter sends nothing); after every wait the state checks that
// the screen is still open and otherwise changes nothing; it never keeps a
// password beyond its field, and the account object holds the session.
#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tessamuro {

class CompteSupabase;
class ErreurServeur;
class TmControleurTexte;

class EntreeEtat : public QObject {
  Q_OBJECT

 public:
  enum class Mode { connexion, creation, code, oubli, nouveau, choisir };

  // The general error, the information and one error per field; none: nothing shown.
  struct Messages {
    std::optional<QString> erreur, information;
    std::optional<QString> nom, adresse, motDePasse, code, confirmation;
  };

  EntreeEtat(CompteSupabase& compte, bool creation, QObject* parent = nullptr);
  ~EntreeEtat() override;

  Mode mode() const { return mode_; }
  bool occupe() const { return occupe_; }
  bool ouvertSurCreation() const { return creation_; }
  // True once the screen has closed: nothing happens on it any more.
  bool ferme() const { return ferme_; }
  const Messages& messages() const { return messages_; }

  TmControleurTexte& nom() const { return *nom_; }
  TmControleurTexte& adresse() const { return *adresse_; }
  TmControleurTexte& motDePasse() const { return *motDePasse_; }
  TmControleurTexte& code() const { return *code_; }
  TmControleurTexte& confirmation() const { return *confirmation_; }

  // The address form: something, an at sign, something, a dot, something, no blank.
  static const QRegularExpression& formeAdresse();

  // Goes to `mode` with only this information shown; empties the code and the
  // confirmation, and the password unless the mode is the sign-up code.
  void aller(Mode mode, std::optional<QString> information = std::nullopt);
  // The back arrow: closes with false from the first step, else goes back to
  // sign-in (signing out first from the new password, whose session the code opened).
  void retour();
  // "Continue without an account".
  void quitter();

  QCoro::Task<> connecter();
  QCoro::Task<> creer();
  QCoro::Task<> validerCode();
  QCoro::Task<> renvoyerCode();
  QCoro::Task<> demanderCode();
  QCoro::Task<> validerCodeOubli();
  QCoro::Task<> enregistrerMotDePasse();

 signals:
  void changed();
  // Once: true when the user is signed in, false when he leaves without.
  void fermer(bool connecte);

 private:
  // The one step of every request: busy, the request, its failure shown in its
  // slot (the offline sentence being the action's own), not busy. Callers pass
  // named values, moved: GCC 12 destroys the temporaries of a co_await
  // expression twice, and a lambda holding a QPointer would lose its guard.
  QCoro::Task<> demander(std::function<QCoro::Task<>()> action, QString horsLigne);
  void signaler(const ErreurServeur& erreur, const QString& horsLigne);
  void effacerMessages();
  void terminer(bool connecte);
  bool verifierAdresse();
  bool verifierMotDePasse();

  CompteSupabase& compte_;
  const bool creation_;
  Mode mode_;
  bool occupe_ = false;
  bool ferme_ = false;
  Messages messages_;
  TmControleurTexte* nom_;
  TmControleurTexte* adresse_;
  TmControleurTexte* motDePasse_;
  TmControleurTexte* code_;
  TmControleurTexte* confirmation_;
};

}  // namespace tessamuro
