/*
 * Drives the sign-in, sign-up and password recovery steps as a small state machine over
 * coroutines. An action first clears the messages and runs its checks, emits changed() so the
 * errors show, then wraps its call to the account object in a lambda and passes it to demander(),
 * which holds the busy flag and turns an ErreurServeur into a message. On success the lambda
 * itself moves on, through aller() to another step or terminer() to close. Since the user can go
 * back or close during a wait, code that resumes checks a QPointer, ferme_ and the starting mode
 * before it changes the step.
 */
#include "features/compte/entree_etat.h"

#include "design/champ.h"
#include "features/compte/textes_compte.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "serveur/compte_supabase.h"

#include <QPointer>

#include <utility>

namespace tessamuro {

namespace {

// Six digits and nothing else: 123456 matches, 12345 and 12a456 do not. The static is compiled
// once and shared by later calls.
const QRegularExpression& formeCode() {
  static const QRegularExpression forme(QStringLiteral("^\\d{6}$"));
  return forme;
}

QString horsLigne() { return AppLocalizations::of().serveurHorsLigne(); }

// The request's outcome applies only while the screen is open and still at
// the step that sent it: after the back arrow, a late answer must not move
// the screen on (nor close it as signed in after the sign-out it started).
bool toujoursLa(const QPointer<EntreeEtat>& moi, EntreeEtat::Mode depart) {
  // The pointer is tested first, since the other two tests read the object.
  return moi && !moi->ferme() && moi->mode() == depart;
}

}  // namespace

EntreeEtat::EntreeEtat(CompteSupabase& compte, bool creation, QObject* parent)
    : QObject(parent),
      compte_(compte),
      creation_(creation),
      mode_(creation ? Mode::creation : Mode::connexion),
      nom_(new TmControleurTexte({}, this)),
      adresse_(new TmControleurTexte({}, this)),
      motDePasse_(new TmControleurTexte({}, this)),
      code_(new TmControleurTexte({}, this)),
      confirmation_(new TmControleurTexte({}, this)) {}

EntreeEtat::~EntreeEtat() = default;

const QRegularExpression& EntreeEtat::formeAdresse() {
  static const QRegularExpression forme(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
  return forme;
}

// --- Steps ------------------------------------------------------------------------------------

void EntreeEtat::aller(Mode mode, std::optional<QString> information) {
  // The mode is set before changed() goes out, because a listener compares it to decide whether to
  // rebuild. The name and the address are left alone, so the code steps still know where to send.
  mode_ = mode;
  messages_ = Messages{};
  messages_.information = std::move(information);
  code_->setTexte({});
  confirmation_->setTexte({});
  if (mode != Mode::code) motDePasse_->setTexte({});
  emit changed();
}

// Sign-in is a first step whichever way the screen was opened; sign-up is one only if the screen
// opened on it. Opened on sign-in, the arrow on sign-up leads back to sign-in instead of closing.
void EntreeEtat::retour() {
  if (ferme_) return;
  if (mode_ == Mode::connexion || (mode_ == Mode::creation && creation_)) {
    terminer(false);
    return;
  }
  // The recovery code signed the user in: leaving before the new password signs him out.
  if (mode_ == Mode::choisir) compte_.deconnecter();
  aller(Mode::connexion);
}

void EntreeEtat::quitter() { terminer(false); }

// The flag is raised before the signal, so a listener that calls back in finds the state closed
// and fermer() goes out once.
void EntreeEtat::terminer(bool connecte) {
  if (ferme_) return;
  ferme_ = true;
  emit fermer(connecte);
}

// --- Checks -----------------------------------------------------------------------------------

void EntreeEtat::effacerMessages() { messages_ = Messages{}; }

bool EntreeEtat::verifierAdresse() {
  if (formeAdresse().match(adresse_->texte().trimmed()).hasMatch()) return true;
  messages_.adresse = texteIu("Cette adresse e-mail n'est pas valide.", "This email address is not valid.");
  return false;
}

bool EntreeEtat::verifierMotDePasse() {
  // Counted as typed: spaces are characters of a password.
  if (motDePasse_->texte().size() >= textes_compte::minimumMotDePasse) return true;
  messages_.motDePasse = textes_compte::longueurMotDePasse();
  return false;
}

// --- Requests ---------------------------------------------------------------------------------

QCoro::Task<> EntreeEtat::demander(std::function<QCoro::Task<>()> action, QString horsLigneAction) {
  // Taken before the first wait: afterwards `this` may be gone, and mode_ may have moved to
  // another step.
  QPointer<EntreeEtat> moi(this);
  const Mode depart = mode_;
  occupe_ = true;
  messages_.erreur.reset();
  messages_.information.reset();
  emit changed();
  // The failure is kept and handled after the try, so success and failure pass through the same
  // check that the state still exists.
  std::optional<ErreurServeur> echec;
  try {
    co_await action();
  } catch (const ErreurServeur& e) {
    echec = e;
  } catch (...) {
    // An unexpected exception still frees the buttons before it travels on to the caller.
    if (moi && !moi->ferme_) {
      moi->occupe_ = false;
      emit moi->changed();
    }
    throw;
  }
  if (!moi || moi->ferme_) co_return;
  // A failure that arrives after the user went back is dropped, as its message would belong to
  // another step.
  if (echec && mode_ == depart) signaler(*echec, horsLigneAction);
  // Cleared whatever the mode: the flag is shared by the steps, and the one reached meanwhile
  // stays blocked until here. When the action called aller(), its changed() went out still busy,
  // and the signal below gives the buttons back.
  occupe_ = false;
  emit changed();
}

// Field errors go to the slot of their field, the others to the general one. Refused credentials
// also empty the password, so that it is typed again.
void EntreeEtat::signaler(const ErreurServeur& erreur, const QString& horsLigneAction) {
  const AppLocalizations& m = AppLocalizations::of();
  switch (erreur.genre()) {
    case GenreErreur::horsLigne: messages_.erreur = horsLigneAction; break;
    case GenreErreur::identifiants:
      messages_.erreur = m.serveurIdentifiants();
      motDePasse_->setTexte({});
      break;
    case GenreErreur::tropEssais: messages_.erreur = m.serveurTropEssais(); break;
    case GenreErreur::dejaUtilisee: messages_.adresse = m.serveurDejaUtilisee(); break;
    case GenreErreur::codeFaux: messages_.code = m.serveurCodeFaux(); break;
    case GenreErreur::motDePasseFaible: messages_.motDePasse = m.serveurMotDePasseFaible(); break;
    case GenreErreur::nonConfigure: messages_.erreur = m.serveurNonConfigure(); break;
    default: messages_.erreur = m.serveurAutre(); break;
  }
}

QCoro::Task<> EntreeEtat::connecter() {
  if (occupe_ || ferme_) co_return;
  effacerMessages();
  // Both checks run before leaving, so a bad address and an empty password show together. The
  // empty password gets the sentence of refused credentials, without a request.
  const bool adresseValide = verifierAdresse();
  const bool motDePasseDonne = !motDePasse_->texte().isEmpty();
  if (!motDePasseDonne) messages_.erreur = AppLocalizations::of().serveurIdentifiants();
  emit changed();
  if (!adresseValide || !motDePasseDonne) co_return;

  QPointer<EntreeEtat> moi(this);
  CompteSupabase* compte = &compte_;
  // Copies, so that the request uses what was checked even if the fields change during the wait.
  const QString adresse = adresse_->texte(), motDePasse = motDePasse_->texte();
  // The captures live in the lambda object, not in the coroutine it starts. demander() keeps that
  // object as its parameter until the wait ends, which keeps them valid.
  std::function<QCoro::Task<>()> requete =
      [moi, compte, adresse, motDePasse, depart = mode_]() -> QCoro::Task<> {
        // C++ forbids co_await inside a catch block, so the case is noted here and the new code
        // requested after it.
        bool nonConfirme = false;
        try {
          co_await compte->connecter(adresse, motDePasse);
        } catch (const ErreurServeur& e) {
          if (e.genre() != GenreErreur::nonConfirme) throw;
          nonConfirme = true;
        }
        if (!toujoursLa(moi, depart)) co_return;
        if (!nonConfirme) {
          moi->terminer(true);
          co_return;
        }
        // Never confirmed: a new sign-up code, and the step that takes it.
        co_await compte->renvoyerCode(adresse);
        if (toujoursLa(moi, depart)) moi->aller(Mode::code);
      };
  QString texte = texteIu("Pas de connexion à internet. Vous pouvez continuer sans compte et vous connecter plus tard.",
                          "No internet connection. You can continue without an account and sign in later.");
  co_await demander(std::move(requete), std::move(texte));
}

QCoro::Task<> EntreeEtat::creer() {
  if (occupe_ || ferme_) co_return;
  effacerMessages();
  const bool nomDonne = !nom_->texte().trimmed().isEmpty();
  if (!nomDonne) messages_.nom = textes_compte::nomVide();
  const bool adresseValide = verifierAdresse();
  const bool motDePasseValide = verifierMotDePasse();
  emit changed();
  if (!nomDonne || !adresseValide || !motDePasseValide) co_return;

  QPointer<EntreeEtat> moi(this);
  CompteSupabase* compte = &compte_;
  const QString adresse = adresse_->texte(), motDePasse = motDePasse_->texte(), nom = nom_->texte();
  std::function<QCoro::Task<>()> requete =
      [moi, compte, adresse, motDePasse, nom, depart = mode_]() -> QCoro::Task<> {
        co_await compte->creer(adresse, motDePasse, nom);
        if (toujoursLa(moi, depart)) moi->aller(Mode::code);
      };
  QString texte = texteIu("Pas de connexion à internet. La création d'un compte demande le réseau.",
                          "No internet connection. Creating an account needs the network.");
  co_await demander(std::move(requete), std::move(texte));
}

QCoro::Task<> EntreeEtat::validerCode() {
  if (occupe_ || ferme_) co_return;
  effacerMessages();
  emit changed();
  QPointer<EntreeEtat> moi(this);
  CompteSupabase* compte = &compte_;
  const QString code = code_->texte(), adresse = adresse_->texte();
  std::function<QCoro::Task<>()> requete =
      [moi, compte, code, adresse, depart = mode_]() -> QCoro::Task<> {
        co_await compte->confirmer(code, adresse);
        if (toujoursLa(moi, depart)) moi->terminer(true);
      };
  QString texte = horsLigne();
  co_await demander(std::move(requete), std::move(texte));
}

QCoro::Task<> EntreeEtat::renvoyerCode() {
  if (occupe_ || ferme_) co_return;
  effacerMessages();
  emit changed();
  QPointer<EntreeEtat> moi(this);
  CompteSupabase* compte = &compte_;
  const QString adresse = adresse_->texte();
  std::function<QCoro::Task<>()> requete =
      [moi, compte, adresse, depart = mode_]() -> QCoro::Task<> {
        // The sign-up code again, or a new recovery code.
        if (depart == Mode::code)
          co_await compte->renvoyerCode(adresse);
        else
          co_await compte->demanderCode(adresse);
        if (!toujoursLa(moi, depart)) co_return;
        // Set here, after demander() emptied the slot on starting. The step stays the same, so the
        // page refreshes without a rebuild.
        moi->messages_.information = texteIu("Un nouveau code vient de partir.", "A new code has just been sent.");
        emit moi->changed();
      };
  QString texte = horsLigne();
  co_await demander(std::move(requete), std::move(texte));
}

QCoro::Task<> EntreeEtat::demanderCode() {
  if (occupe_ || ferme_) co_return;
  effacerMessages();
  const bool adresseValide = verifierAdresse();
  emit changed();
  if (!adresseValide) co_return;
  QPointer<EntreeEtat> moi(this);
  CompteSupabase* compte = &compte_;
  const QString adresse = adresse_->texte();
  std::function<QCoro::Task<>()> requete =
      [moi, compte, adresse, depart = mode_]() -> QCoro::Task<> {
        co_await compte->demanderCode(adresse);
        // The step advances with a sentence that holds whether or not the address has an account.
        if (toujoursLa(moi, depart))
          moi->aller(Mode::nouveau, texteIu("Si un compte existe avec cette adresse, un code vient de partir.",
                                            "If an account exists with this address, a code has just been sent."));
      };
  QString texte = horsLigne();
  co_await demander(std::move(requete), std::move(texte));
}

QCoro::Task<> EntreeEtat::validerCodeOubli() {
  if (occupe_ || ferme_) co_return;
  effacerMessages();
  // A code of the wrong form is refused here with the same sentence as a codeFaux answer, and
  // nothing is sent.
  const bool codeValide = formeCode().match(code_->texte().trimmed()).hasMatch();
  if (!codeValide) messages_.code = AppLocalizations::of().serveurCodeFaux();
  emit changed();
  if (!codeValide) co_return;
  QPointer<EntreeEtat> moi(this);
  CompteSupabase* compte = &compte_;
  const QString code = code_->texte(), adresse = adresse_->texte();
  std::function<QCoro::Task<>()> requete =
      [moi, compte, code, adresse, depart = mode_]() -> QCoro::Task<> {
        co_await compte->verifierCode(code, adresse);
        if (toujoursLa(moi, depart)) moi->aller(Mode::choisir);
      };
  QString texte = horsLigne();
  co_await demander(std::move(requete), std::move(texte));
}

QCoro::Task<> EntreeEtat::enregistrerMotDePasse() {
  if (occupe_ || ferme_) co_return;
  effacerMessages();
  const bool longueurValide = verifierMotDePasse();
  // The confirmation is compared only with a password long enough.
  const bool identiques = !longueurValide || confirmation_->texte() == motDePasse_->texte();
  // A password that is too short shows the length error alone; a long enough one typed differently
  // shows this one.
  if (!identiques)
    messages_.confirmation =
        texteIu("Les deux mots de passe ne sont pas identiques.", "The two passwords do not match.");
  emit changed();
  if (!longueurValide || !identiques) co_return;
  QPointer<EntreeEtat> moi(this);
  CompteSupabase* compte = &compte_;
  const QString motDePasse = motDePasse_->texte();
  std::function<QCoro::Task<>()> requete =
      [moi, compte, motDePasse, depart = mode_]() -> QCoro::Task<> {
        co_await compte->changerMotDePasse(motDePasse);
        // The recovery code already opened the session, so the saved password closes the screen as
        // signed in.
        if (toujoursLa(moi, depart)) moi->terminer(true);
      };
  QString texte = horsLigne();
  co_await demander(std::move(requete), std::move(texte));
}

}  // namespace tessamuro
