/*
 * Asks for a project's password, changes or removes it, and opens project files away from the
 * window's thread. DemandeDialogue holds one try function that returns a coroutine, and a try that
 * answers at once is wrapped into that form, so a single validation path serves both.
 * ProtectionDialogue rebuilds its content after each attempted change and keeps what must survive
 * in members and text controllers. Work sent to the pool runs over a copy of the project memory;
 * the calling thread takes back what that copy learnt before it reports the answer.
 */
#include "features/projet/protection_dialogues.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/fichier_projet.h"
#include "projet/memoire_projets.h"
#include "projet/base_sqlite.h"
#include "systeme/travailleurs.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <filesystem>

namespace tessamuro {

namespace {

// One wording for two places: the prompt shows it when a try fails, and the protection dialog when
// the current password typed differs from the remembered one.
QString motDePasseFaux() {
  return texteIu("Ce mot de passe n'ouvre pas ce projet.", "This password does not open this project.");
}

// The controller comes from the caller and not from the field, so the typed text outlives the
// field when a rebuild replaces it.
TmChamp* champSecret(const QString& libelle, TmControleurTexte* controleur) {
  auto* c = new TmChamp(libelle, controleur);
  c->setLibelleAuDessus(true);
  c->setSecret(true);
  c->setLignes(1);
  return c;
}

// A try that answers at once, as one that answers later. Its arguments are
// the coroutine's own: nothing it uses belongs to the dialog.
QCoro::Task<bool> essaiImmediat(EssaiMotDePasse essai, QString motDePasse) { co_return essai(motDePasse); }

}  // namespace

// --- The prompt ------------------------------------------------------------------

DemandeDialogue::DemandeDialogue(const QString& nom, EssaiMotDePasse essai, QWidget* parent)
    : DemandeDialogue(
          nom, [essai = std::move(essai)](QString m) { return essaiImmediat(essai, std::move(m)); }, parent) {}

// The other constructor delegates here, so essai_ holds a function that returns a task in both
// cases.
DemandeDialogue::DemandeDialogue(const QString& nom, EssaiMotDePasseAilleurs essai, QWidget* parent)
    : TmDialogue(texteIu("Projet protégé", "Protected project"), nullptr, parent),
      essai_(std::move(essai)),
      texte_(new TmControleurTexte({}, this)) {
  setObjectName(QStringLiteral("demande-mot-de-passe"));
  auto* contenu = new QWidget;
  auto* l = new QVBoxLayout(contenu);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::normal);
  l->addWidget(new TmTexte(nom, TmTypo::corpsFort, TmCouleur::onSurface));
  champ_ = champSecret(texteIu("Mot de passe du projet", "Project password"), texte_);
  champ_->setAutofocus(true);
  // Enter in the field and the unlock button both lead to valider(), which guards itself against a
  // second start. The returned task is dropped: a QCoro task starts at once and goes on without
  // being held.
  champ_->setSurValidation([this](const QString&) { valider(); });
  // An error speaks of the text that was tried, so it goes as soon as that text changes.
  champ_->setSurChangement([this](const QString&) { champ_->setErreur({}); });
  l->addWidget(champ_);
  setContenu(contenu);
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([this] { reject(); });
  deverrouiller_ = new TmBouton(texteIu("Déverrouiller", "Unlock"), TmGenreBouton::principal);
  deverrouiller_->setObjectName(QStringLiteral("deverrouiller"));
  deverrouiller_->setAction([this] { valider(); });
  setActions({annuler, deverrouiller_});
}

// Runs one try and accepts the dialog only if it answers true. After the wait it touches no member
// until it has checked that the dialog still exists.
QCoro::Task<> DemandeDialogue::valider() {
  // Disabling the button is not enough, because Enter in the field comes here too. A second call
  // during a try ends without starting another.
  if (enCours_) co_return;
  // Taken as typed: spaces may belong to the password.
  const QString motDePasse = texte_->texte();
  // An empty text is refused here and costs no try. The test is on the untrimmed text, so a
  // password made of spaces alone does go to the try.
  if (motDePasse.isEmpty()) {
    champ_->setErreur(texteIu("Saisissez le mot de passe.", "Enter the password."));
    co_return;
  }
  // Taken before the wait: the dialog can be destroyed while the coroutine is suspended, and only
  // this pointer can tell so afterwards.
  QPointer<DemandeDialogue> moi(this);
  enCours_ = true;
  deverrouiller_->setEnabled(false);
  bool ouvre = false;
  std::optional<RaisonErreurProjet> refus;
  try {
    ouvre = co_await essai_(motDePasse);
  } catch (const ErreurProjet& e) {
    // A refusal is kept with its reason for the message below. A file-system error leaves ouvre
    // false and refus empty, so it reads as a wrong password.
    refus = e.raison();
  } catch (const std::filesystem::filesystem_error&) {
  }
  // Cancelled meanwhile: the answer has no one to go to.
  if (!moi) co_return;
  // Put back before the answer is looked at, so that a failed try leaves the prompt ready for the
  // next one.
  enCours_ = false;
  deverrouiller_->setEnabled(true);
  if (!ouvre) {
    champ_->setErreur(refus ? texteErreurProjet(AppLocalizations::of(), *refus, motDePasseFaux()) : motDePasseFaux());
    co_return;
  }
  // Stored before accept(), because the caller reads motDePasse() as soon as exec() returns.
  accepte_ = motDePasse;
  accept();
}

// --- The protection dialog -----------------------------------------------------

ProtectionDialogue::ProtectionDialogue(const QString& chemin, QWidget* parent)
    : TmDialogue(texteIu("Protéger par mot de passe", "Protect with a password"), nullptr, parent),
      chemin_(chemin),
      protege_(ClesProjets::de(chemin).has_value()),
      texteActuel_(new TmControleurTexte({}, this)),
      texteNouveau_(new TmControleurTexte({}, this)),
      texteConfirmation_(new TmControleurTexte({}, this)) {
  // protege_ starts from whether ClesProjets has a password for this path. From then on agir()
  // sets it from the file itself.
  setObjectName(QStringLiteral("protection"));
  construire();
}

// Builds everything anew from the members, first from the constructor and then after each attempt
// made by agir(). The labels, the current password field and the remove button all follow
// protege_, so none of them needs updating in place.
void ProtectionDialogue::construire() {
  auto* contenu = new QWidget;
  auto* l = new QVBoxLayout(contenu);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::normal);
  ajouterMessages(l);
  ajouterChamps(l);
  l->addWidget(new TmAlerte(texteIu("Mot de passe oublié = projet perdu : Tessamuro ne le garde pas. Notez-le en "
                                    "lieu sûr.",
                                    "Forgotten password = lost project: Tessamuro does not keep it. Write it down "
                                    "somewhere safe."),
                            TmGenreAlerte::avertissement));
  setContenu(contenu);
  setActions(boutonsActions());
}

void ProtectionDialogue::ajouterMessages(QVBoxLayout* l) {
  if (!succes_.isEmpty()) {
    auto* a = new TmAlerte(succes_, TmGenreAlerte::information);
    a->setObjectName(QStringLiteral("succes"));
    l->addWidget(a);
  }
  if (!echec_.isEmpty()) {
    auto* a = new TmAlerte(echec_, TmGenreAlerte::erreur);
    // effacerErreurs() finds this alert by its name to take it away without a rebuild; the two
    // names must stay equal.
    a->setObjectName(QStringLiteral("echec"));
    l->addWidget(a);
  }
  auto* explication = new TmTexte(
      protege_ ? texteIu("Ce projet est protégé : son fichier est chiffré. Le mot de passe est demandé une fois "
                         "à chaque ouverture de Tessamuro.",
                         "This project is protected: its file is encrypted. The password is asked once each time "
                         "Tessamuro is opened.")
               : texteIu("Non protégé : qui a le fichier peut lire les réponses. Avec un mot de passe, le "
                         "fichier est chiffré.",
                         "Not protected: anyone with the file can read the answers. With a password, the file is "
                         "encrypted."),
      TmTypo::corps, TmCouleur::onSurfaceVariant);
  l->addWidget(explication);
}

void ProtectionDialogue::ajouterChamps(QVBoxLayout* l) {
  // A rebuild keeps the fields' texts (in their controllers) and their errors.
  const QString erreurActuel = actuel_ ? actuel_->erreur() : QString();
  // The pointers still name the previous fields here, since setContenu() is called only after this
  // method has run. On the first build they are null and the errors start empty.
  const QString erreurNouveau = nouveau_ ? nouveau_->erreur() : QString();
  const QString erreurConfirmation = confirmation_ ? confirmation_->erreur() : QString();
  // Stays null when the project is not protected, for instance just after the protection was
  // removed. The methods that handle all three fields test for it.
  actuel_ = nullptr;
  if (protege_) {
    actuel_ = champSecret(texteIu("Mot de passe actuel", "Current password"), texteActuel_);
    actuel_->setObjectName(QStringLiteral("actuel"));
    actuel_->setErreur(erreurActuel);
    l->addWidget(actuel_);
  }
  nouveau_ = champSecret(protege_ ? texteIu("Nouveau mot de passe", "New password")
                                  : texteIu("Mot de passe du projet", "Project password"),
                         texteNouveau_);
  nouveau_->setObjectName(QStringLiteral("nouveau"));
  nouveau_->setAide(
      texteIu("Au moins 8 caractères. Une phrase de plusieurs mots est plus sûre et plus facile à "
              "retenir.",
              "At least 8 characters. A phrase of several words is safer and easier to remember."));
  nouveau_->setErreur(erreurNouveau);
  l->addWidget(nouveau_);
  confirmation_ = champSecret(texteIu("Confirmer le mot de passe", "Confirm the password"), texteConfirmation_);
  confirmation_->setObjectName(QStringLiteral("confirmation"));
  confirmation_->setErreur(erreurConfirmation);
  // Only the last field starts the change on Enter; the two above it have no validation handler.
  confirmation_->setSurValidation([this](const QString&) { proteger(); });
  l->addWidget(confirmation_);
  // Typing in one field clears the errors of all of them, since a mismatch concerns two fields at
  // once. The current password field may be absent.
  for (TmChamp* c : {actuel_, nouveau_, confirmation_})
    if (c) c->setSurChangement([this](const QString&) { effacerErreurs(); });
}

QList<QWidget*> ProtectionDialogue::boutonsActions() {
  QList<QWidget*> actions;
  auto* fermer = new TmBouton(texteIu("Fermer", "Close"), TmGenreBouton::discret);
  fermer->setObjectName(QStringLiteral("fermer"));
  // Closing counts as accepted once a change has succeeded, even if a later one failed, because
  // change_ is not set back.
  fermer->setAction([this] { change_ ? accept() : reject(); });
  actions << fermer;
  if (protege_) {
    auto* retirer = new TmBouton(texteIu("Retirer la protection", "Remove protection"), TmGenreBouton::secondaire);
    retirer->setObjectName(QStringLiteral("retirer"));
    // The explicit this is needed: the local button has the same name and hides the method.
    retirer->setAction([this] { this->retirer(); });
    actions << retirer;
  }
  auto* principal = new TmBouton(protege_ ? texteIu("Changer le mot de passe", "Change the password")
                                          : texteIu("Protéger le projet", "Protect the project"),
                                 TmGenreBouton::principal);
  principal->setObjectName(QStringLiteral("proteger"));
  principal->setAction([this] { proteger(); });
  actions << principal;
  return actions;
}

// Runs at each edit of a field. It works on the widgets in place, because a rebuild would replace
// the field being typed in.
void ProtectionDialogue::effacerErreurs() {
  const bool erreurs = (actuel_ && !actuel_->erreur().isEmpty()) || !nouveau_->erreur().isEmpty() ||
                       !confirmation_->erreur().isEmpty() || !echec_.isEmpty();
  // Leaves at once when nothing is shown, which is the usual case while typing.
  if (!erreurs) return;
  if (actuel_) actuel_->setErreur({});
  nouveau_->setErreur({});
  confirmation_->setErreur({});
  if (!echec_.isEmpty()) {
    echec_.clear();
    // The alert can be missing although echec_ is set: agir() fills echec_ at once, but the alert
    // appears with the rebuild that follows. Clearing echec_ first keeps it out of that rebuild.
    if (auto* a = findChild<TmAlerte*>(QStringLiteral("echec"))) {
      a->hide();
      // Hidden now and deleted when control is back in the event loop.
      a->deleteLater();
    }
  }
}

// Compares the typed text with the password remembered for this path and does not open the file.
// On a mismatch it sets the error itself, so callers only have to stop.
bool ProtectionDialogue::actuelJuste() {
  if (!protege_) return true;
  const auto retenu = ClesProjets::de(chemin_);
  // With no remembered password the answer is no, whatever was typed.
  if (retenu && texteActuel_->texte() == *retenu) return true;
  actuel_->setErreur(motDePasseFaux());
  return false;
}

// Checks the current password, then the length, then the confirmation, and stops at the first that
// fails, so one error is set per attempt.
void ProtectionDialogue::proteger() {
  if (!actuelJuste()) return;
  const QString motDePasse = texteNouveau_->texte();
  // size() counts UTF-16 units: 7 letters are refused and 8 accepted, while a character outside
  // the basic plane counts for two. Nothing is trimmed, so spaces count.
  if (motDePasse.size() < 8) {
    nouveau_->setErreur(texteIu("Le mot de passe doit compter au moins 8 caractères.",
                                "The password must be at least 8 characters long."));
    return;
  }
  if (texteConfirmation_->texte() != motDePasse) {
    confirmation_->setErreur(
        texteIu("Les deux mots de passe ne sont pas identiques.", "The two passwords are not the same."));
    return;
  }
  // The message is chosen here, before agir() updates protege_: a project protected until now gets
  // "changed", the other "protected". The lambda holds its own copy of the password, as the
  // controllers are emptied on success.
  agir(protege_ ? texteIu("Le mot de passe est changé.", "The password has been changed.")
                : texteIu("Le projet est protégé. Son fichier est chiffré.",
                          "The project is protected. Its file is encrypted."),
       [motDePasse](FichierProjet& f) { f.proteger(motDePasse); });
}

// Needs only the current password; the new one and its confirmation are not looked at.
void ProtectionDialogue::retirer() {
  if (!actuelJuste()) return;
  agir(texteIu("La protection est retirée. Le fichier n'est plus chiffré.",
               "Protection has been removed. The file is no longer encrypted."),
       [](FichierProjet& f) { f.retirerProtection(); });
}

// Opens the file, applies one change and closes it, all on the calling thread. Success and failure
// both end in a rebuild, which shows the outcome from succes_ and echec_.
void ProtectionDialogue::agir(const QString& message, const std::function<void(FichierProjet&)>& changement) {
  try {
    FichierProjet fichier = FichierProjet::ouvrir(chemin_);
    try {
      changement(fichier);
    } catch (...) {
      // The file is closed on this path too, then the exception goes on to the outer handlers,
      // which choose the message.
      fichier.fermer();
      throw;
    }
    // Read from the file while it is still open, so the dialog shows what the change really gave.
    protege_ = fichier.chiffre();
    fichier.fermer();
    succes_ = message;
    echec_.clear();
    change_ = true;
    // ajouterChamps() carries the old fields' errors over to the new ones, so they must be emptied
    // before the rebuild.
    for (TmChamp* c : {actuel_, nouveau_, confirmation_})
      if (c) c->setErreur({});
    // Emptied before the rebuild so that no field reports a change afterwards.
    texteActuel_->setTexte({});
    texteNouveau_->setTexte({});
    texteConfirmation_->setTexte({});
  } catch (const ErreurProjet& e) {
    // The controllers are left as they are after a failure: the rebuilt fields still hold what was
    // typed, and the user can try again at once.
    echec_ = texteErreurProjet(
        AppLocalizations::of(), e.raison(),
        texteIu("Le projet n'a pas pu être modifié. Fermez les autres fenêtres qui l'utilisent, puis "
                "réessayez.",
                "The project could not be changed. Close the other windows that use it, then try again."));
  } catch (const std::filesystem::filesystem_error&) {
    echec_ = texteIu(
        "Le projet n'a pas pu être modifié. Fermez les autres fenêtres qui l'utilisent, puis "
        "réessayez.",
        "The project could not be changed. Close the other windows that use it, then try again.");
  }
  // Later: the button or field that started the change is replaced by the rebuild.
  QTimer::singleShot(0, this, [this] { construire(); });
}

namespace protection_dialogues {

// The dialog lives on the stack, so the password is returned as a copy before it is destroyed.
std::optional<QString> demanderMotDePasse(QWidget* parent, EssaiMotDePasse essai, const QString& nom) {
  DemandeDialogue dialogue(nom, std::move(essai), parent);
  if (dialogue.exec() != QDialog::Accepted) return std::nullopt;
  return dialogue.motDePasse();
}

// exec() runs its own event loop, which is what lets the waiting coroutine resume while the prompt
// is up.
std::optional<QString> demanderMotDePasse(QWidget* parent, EssaiMotDePasseAilleurs essai, const QString& nom) {
  DemandeDialogue dialogue(nom, std::move(essai), parent);
  if (dialogue.exec() != QDialog::Accepted) return std::nullopt;
  return dialogue.motDePasse();
}

bool ouvrirProtection(QWidget* parent, const QString& chemin) {
  ProtectionDialogue dialogue(chemin, parent);
  dialogue.exec();
  // Does not rely on the result of exec(): a change already written to the file is reported
  // however the dialog was closed.
  return dialogue.change();
}

namespace {

// What a try on a worker found, and what its copy of the memory learnt.
struct Essaye {
  // At most one of refus and echec is set; when neither is, the password was taken.
  std::optional<RaisonErreurProjet> refus;
  bool echec = false;
  MemoireProjets memoire;
};

// Runs on a pool thread. The expected exceptions become fields of the result, so that the memory
// travels back with a refusal as well as with a success.
Essaye essayerSur(const std::function<void(const QString&)>& essai, const QString& motDePasse,
                  MemoireProjets memoire) {
  Essaye e;
  {
    // The inner block ends this scope before memoire is moved into the result below.
    const MemoireProjets::Portee portee(memoire);
    try {
      essai(motDePasse);
    } catch (const ErreurProjet& erreur) {
      e.refus = erreur.raison();
    } catch (const sqlite::ErreurSqlite&) {
      e.echec = true;
    } catch (const std::filesystem::filesystem_error&) {
      e.echec = true;
    }
  }
  e.memoire = std::move(memoire);
  return e;
}

// The coroutine's arguments are its own: nothing it uses belongs to the caller.
QCoro::Task<bool> essayerAilleurs(std::function<void(const QString&)> essai, QString motDePasse) {
  // copie() is an argument, so it is evaluated on the calling thread before the worker starts. The
  // coroutine resumes on the calling thread once the worker has ended.
  const Essaye e = co_await QtConcurrent::run(travailleurs::pool(), &essayerSur, std::move(essai),
                                              std::move(motDePasse), MemoireProjets::copie());
  // Done before the refusal is thrown again, otherwise what a failed try learnt would be lost.
  MemoireProjets::courante().reprendre(e.memoire);
  // Only the reason is carried over; DemandeDialogue::valider() catches it and builds the message
  // from it.
  if (e.refus) throw ErreurProjet(*e.refus, QString());
  co_return !e.echec;
}

}  // namespace

EssaiMotDePasseAilleurs essaiAilleurs(std::function<void(const QString& motDePasse)> essai) {
  // essai is copied at each call and not moved, since the prompt may call this function again
  // after a wrong password.
  return [essai = std::move(essai)](QString m) { return essayerAilleurs(essai, std::move(m)); };
}

EssaiMotDePasseAilleurs essaiOuverture(const QString& chemin) {
  // The path is captured by value, as the lambda runs later on a worker. The answer lies in
  // whether ouvrir() throws; the opened file is closed straight away.
  return essaiAilleurs([chemin](const QString& m) { FichierProjet::ouvrir(chemin, m).fermer(); });
}

namespace {

struct Ouvert {
  // The outcome for the caller, kept apart from the memory, which ouvrirPuisFermer() takes back
  // itself.
  OuvertureAilleurs fin;
  MemoireProjets memoire;
};

// The counterpart of essayerSur() for a real opening: lire runs between opening and closing, on
// the pool thread, so it must not touch widgets.
Ouvert ouvrirSur(const QString& chemin, const std::optional<QString>& motDePasse,
                 const std::function<void(FichierProjet&)>& lire, MemoireProjets memoire) {
  Ouvert o;
  {
    const MemoireProjets::Portee portee(memoire);
    try {
      FichierProjet f = FichierProjet::ouvrir(chemin, motDePasse);
      // An empty std::function throws when called, so it is tested first. An ErreurProjet thrown
      // by lire is recorded like one thrown by the opening.
      if (lire) lire(f);
      f.fermer();
    } catch (const ErreurProjet& e) {
      o.fin.refus = e.raison();
    } catch (const sqlite::ErreurSqlite&) {
      o.fin.erreurSysteme = true;
    } catch (const std::filesystem::filesystem_error&) {
      o.fin.erreurSysteme = true;
    }
  }
  o.memoire = std::move(memoire);
  return o;
}

// Closes the waiting dialog once the worker ends, if it is still up. The
// coroutine's arguments are its own.
QCoro::Task<> ouvrirPuisFermer(QString chemin, std::optional<QString> motDePasse,
                               std::function<void(FichierProjet&)> lire, QPointer<QDialog> attente,
                               std::shared_ptr<std::optional<OuvertureAilleurs>> fin) {
  Ouvert o = co_await QtConcurrent::run(travailleurs::pool(), &ouvrirSur, std::move(chemin), std::move(motDePasse),
                                        std::move(lire), MemoireProjets::copie());
  // Comes before the test on the dialog, so that a cancelled opening still leaves what it learnt,
  // such as a finished check of the file.
  MemoireProjets::courante().reprendre(o.memoire);
  *fin = o.fin;
  // Null once the dialog is destroyed after a cancel. The result is stored before this call,
  // because ouvrirEnAttendant() reads it when exec() returns.
  if (attente) attente->accept();
}

}  // namespace

// Starts the worker, then blocks in a modal dialog until it ends or the user cancels. A cancel
// stops the wait, not the worker.
std::optional<OuvertureAilleurs> ouvrirEnAttendant(QWidget* parent, const QString& chemin, const QString& nom,
                                                   const std::optional<QString>& motDePasse,
                                                   std::function<void(FichierProjet&)> lire) {
  auto* contenu = new QWidget;
  auto* l = new QVBoxLayout(contenu);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::normal);
  auto* roue = new TmRoue;
  roue->setObjectName(QStringLiteral("attente-roue"));
  l->addWidget(roue, 0, Qt::AlignHCenter);
  l->addWidget(new TmTexte(nom, TmTypo::corpsFort, TmCouleur::onSurface));
  l->addWidget(new TmTexte(texteIu("Tessamuro vérifie le fichier avant de l'ouvrir. Pour un grand projet, cela peut "
                                   "prendre quelques minutes.",
                                   "Tessamuro checks the file before opening it. For a large project, this can take "
                                   "a few minutes."),
                           TmTypo::corps, TmCouleur::onSurfaceVariant));
  TmDialogue attente(texteIu("Ouverture du projet", "Opening the project"), contenu, parent);
  attente.setObjectName(QStringLiteral("attente-controle"));
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  // Capturing the local dialog by reference holds because the button belongs to it and goes with
  // it.
  annuler->setAction([&attente] { attente.reject(); });
  attente.setActions({annuler});
  // Shared with the coroutine, which may write its result after this function has returned on a
  // cancel.
  auto fin = std::make_shared<std::optional<OuvertureAilleurs>>();
  ouvrirPuisFermer(chemin, motDePasse, std::move(lire), &attente, fin);
  // If the worker ends before the coroutine waits for it, fin is already filled and accept() has
  // already been called; exec() would then wait for a call that does not come again. So a filled
  // result skips the dialog. Otherwise an accepted dialog means that fin was filled just before.
  if (!*fin && attente.exec() != QDialog::Accepted) return std::nullopt;
  return *fin;
}

}  // namespace protection_dialogues

}  // namespace tessamuro
