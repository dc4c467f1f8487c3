/*
 * Runs the voice mode as a small state machine: from rest to listening, then transcribing, then
 * back to rest, with a separate state for downloading the model. What was heard is either typed
 * into the remembered field or turned into a command that acts on the screen, and most paths end
 * in dire, which shows a sentence and speaks it. State changes emit `changed`, on which the
 * display depends. The steps are coroutines, and this object may be destroyed while one waits, so
 * members are read after a wait only once a QPointer to it has been checked.
 */
#include "features/voix/voix_controleur.h"

#include "accessibilite/actions_vocales.h"
#include "accessibilite/lecteur_ecran.h"
#include "appareil.h"
#include "l10n/app_localizations.h"
#include "systeme/achevement.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace tessamuro {

namespace voix_controleur {

// Waits without blocking the event loop. The timer is a local of the coroutine and so lives until
// the wait is over; the callback holds its own share of `fin`.
QCoro::Task<> pause(int millisecondes) {
  std::unique_ptr<Minuterie> minuterie = nouvelleMinuterie();
  const std::shared_ptr<Achevement> fin = Achevement::nouveau();
  minuterie->demarrer(millisecondes, [fin] { fin->completer(true); });
  co_await fin->attendre();
}

QString langueCourante() {
  return AppLocalizations::of().francais() ? QStringLiteral("fr") : QStringLiteral("en");
}

}  // namespace voix_controleur

namespace {

using voix_controleur::pause;

// Any language other than "en" gets the French text.
QString selon(const QString& langue, const char* francais, const char* anglais) {
  return QString::fromUtf8(langue == QLatin1String("en") ? anglais : francais);
}

// The phrase is set between two halves because the quotation marks differ between the languages.
QString texteRienCompris(const QString& langue, const QString& phrase) {
  return selon(langue, "Je n'ai pas compris « ", "I did not understand “") + phrase +
         selon(langue, " ». Dites « aide » pour la liste des commandes.", "”. Say “help” for the list of commands.");
}

QString texteIntrouvable(const QString& langue, const QString& nom) {
  return selon(langue, "Je ne trouve pas « ", "I cannot find “") + nom +
         selon(langue, " » sur cet écran. Dites « lis l'écran » pour entendre ce qu'il contient.",
               "” on this screen. Say “read the screen” to hear what it contains.");
}

QString texteChampAbsent(const QString& langue) {
  return selon(langue, "Touchez d'abord le champ où écrire, puis Dicter.",
               "First tap the field to write in, then Dictate.");
}

QString texteAide(const QString& langue) {
  return selon(
      langue,
      "Vous pouvez dire : « lis l'écran » ; « mes projets » ; « ouvre » suivi du nom d'un projet ; « nouveau "
      "projet » ; « va au guide », « aux modèles », « aux paramètres » ou « à l'assistance » ; « choisis » suivi du "
      "nom d'un bouton, ou seulement ce nom ; « retour » ; « écris » suivi d'un texte, qui va dans le champ choisi ; "
      "« stop » pour me faire taire. Le bouton Dicter écrit dans le champ choisi tout ce que vous dites.",
      "You can say: “read the screen”; “my projects”; “open” followed by a project name; “new project”; “go to the "
      "guide”, “templates”, “settings” or “assistance”; “select” followed by a button name, or just that name; "
      "“back”; “write” followed by text, which goes into the selected field; “stop” to make me quiet. The Dictate "
      "button writes everything you say into the selected field.");
}

// The editable text field that `widget` is or lies inside, if any.
QWidget* champDe(QWidget* widget) {
  // Climbs from the widget to its parents, since the focus may be on a part inside a field. The
  // first text field met decides: if it is read-only the answer is null, with no search further
  // up. The climb ends at the window, so a dialog never yields a field of the window that owns it.
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* ligne = qobject_cast<QLineEdit*>(w)) return ligne->isReadOnly() ? nullptr : ligne;
    if (auto* texte = qobject_cast<QTextEdit*>(w)) return texte->isReadOnly() ? nullptr : texte;
    if (auto* simple = qobject_cast<QPlainTextEdit*>(w)) return simple->isReadOnly() ? nullptr : simple;
    if (w->isWindow()) break;
  }
  return nullptr;
}

// The text before the insertion point, and the selection [debut, fin).
struct Insertion {
  QString avant;
  int debut = 0;
  int fin = 0;
};

// Expects a widget returned by champDe, thus one of the three field types: whatever is neither a
// QLineEdit nor a QTextEdit is used as a QPlainTextEdit without a test. With no selection both
// ends are the cursor: "bonjour" with the cursor at 3 gives "bon", 3, 3.
Insertion insertionDe(QWidget* champ) {
  if (auto* ligne = qobject_cast<QLineEdit*>(champ)) {
    const QString texte = ligne->text();
    int debut = ligne->hasSelectedText() ? ligne->selectionStart() : ligne->cursorPosition();
    int fin = ligne->hasSelectedText() ? ligne->selectionEnd() : debut;
    // A position outside the text becomes an insertion at its end.
    if (debut < 0 || debut > texte.size()) debut = fin = int(texte.size());
    return {texte.left(debut), debut, fin};
  }
  QTextCursor curseur = qobject_cast<QTextEdit*>(champ) ? qobject_cast<QTextEdit*>(champ)->textCursor()
                                                         : qobject_cast<QPlainTextEdit*>(champ)->textCursor();
  const QString texte = curseur.document()->toPlainText();
  const int debut = curseur.selectionStart();
  const int fin = curseur.selectionEnd();
  return {texte.left(debut), debut, fin};
}

void selectionner(QWidget* champ, int debut, int fin) {
  if (auto* ligne = qobject_cast<QLineEdit*>(champ)) {
    // setSelection takes a start and a length, not two ends: [2, 5) becomes (2, 3).
    if (fin > debut) ligne->setSelection(debut, fin - debut);
    else ligne->setCursorPosition(debut);
    return;
  }
  // A generic lambda, because the two editors have the same cursor methods but no common base
  // class that declares them.
  auto regler = [&](auto* editeur) {
    QTextCursor curseur = editeur->textCursor();
    curseur.setPosition(debut);
    // KeepAnchor leaves the anchor at `debut`, so the move selects the text up to `fin`. When both
    // are equal it only places the cursor.
    curseur.setPosition(fin, QTextCursor::KeepAnchor);
    editeur->setTextCursor(curseur);
  };
  if (auto* texte = qobject_cast<QTextEdit*>(champ)) regler(texte);
  else if (auto* simple = qobject_cast<QPlainTextEdit*>(champ)) regler(simple);
}

}  // namespace

VoixControleur::VoixControleur(Appareil* appareil, CleNavigation cleNavigation, QObject* parent)
    : QObject(parent), appareil_(appareil), cleNavigation_(std::move(cleNavigation)) {
  focus_ = connect(qApp, &QApplication::focusChanged, this,
                   [this](QWidget*, QWidget* maintenant) { _suivreChamp(maintenant); });
  // The signal reports only later changes, so a field that already has the focus is picked up
  // here.
  _suivreChamp(QApplication::focusWidget());
}

VoixControleur::~VoixControleur() {
  // Done by hand because QObject would cut the connection only after the members are gone, and the
  // handler uses them.
  disconnect(focus_);
  if (minuterie_) minuterie_->arreter();
}

// A remembered field that is no longer visible, for instance on a screen that was left, does not
// count as chosen.
bool VoixControleur::champChoisi() const { return champRetenu_ && champRetenu_->isVisible(); }

void VoixControleur::_suivreChamp(QWidget* nouveau) {
  // Leaving the field does not forget it: a tap on Dictate keeps it.
  QWidget* champ = champDe(nouveau);
  if (!champ || champ == champRetenu_) return;
  champRetenu_ = champ;
  emit changed();
}

// Without a message the previous one stays on display; an empty string, as the stop command
// passes, clears it.
void VoixControleur::_changer(EtatVoix etat, std::optional<QString> message) {
  etat_ = etat;
  if (message) message_ = *message;
  emit changed();
}

QCoro::Task<> VoixControleur::dire(QString texte, QString langue) {
  QPointer<VoixControleur> moi(this);
  // The text is shown before it is spoken, so it can still be read when there is no device or
  // speech fails.
  message_ = texte;
  emit changed();
  if (!appareil_) co_return;
  const bool dit = co_await appareil_->parler(texte, langue);
  if (moi && !dit) emit moi->changed();
}

QCoro::Task<> VoixControleur::taire() {
  if (appareil_) co_await appareil_->arreterParole();
}

QCoro::Task<> VoixControleur::lireEcran(QString langue) {
  const bool en = langue == QLatin1String("en");
  const MotsEcran mots = en ? MotsEcran{QStringLiteral("button"), QStringLiteral("text field"),
                                        QStringLiteral("checked"), QStringLiteral("not checked")}
                            : MotsEcran{QStringLiteral("bouton"), QStringLiteral("champ de texte"),
                                        QString::fromUtf8("coché"), QString::fromUtf8("non coché")};
  QString texte = lecteur_ecran::texteEcran(mots);
  if (texte.isEmpty()) texte = selon(langue, "L'écran est vide.", "The screen is empty.");
  co_await dire(texte, langue);
}

// Rule kept in every step below: a co_await expression holds no temporary
// (arguments are named variables, never `co_return co_await`), as GCC 12 may
// destroy such a temporary twice.

QCoro::Task<> VoixControleur::basculerEcoute(QString langue, bool dictee) {
  // The same button starts and ends: a call while listening finishes the recording, whatever
  // `dictee` says.
  if (etat_ == EtatVoix::ecouteCommande || etat_ == EtatVoix::ecouteDictee) {
    co_await _finir(langue);
    co_return;
  }
  // `etat_` is still at rest while the checks below wait for the device, so `enPreparation_` is
  // what stops a second tap from starting the recording twice.
  if (etat_ != EtatVoix::repos || enPreparation_ || !appareil_) co_return;
  QPointer<VoixControleur> moi(this);
  // Holds the reason why listening cannot start. The checks fill it and one place speaks it; empty
  // means that all went well.
  QString echec;
  if (!appareil_->transcriptionPossible()) {
    echec = selon(langue,
                  "Cet appareil ne sait pas reconnaître la voix sans connexion. La lecture de l'écran reste possible.",
                  "This device cannot recognise speech offline. Reading the screen aloud still works.");
  } else {
    enPreparation_ = true;
    const bool present = co_await appareil_->modeleTranscriptionPresent();
    if (!moi) co_return;
    enPreparation_ = false;
    if (!present) {
      // Makes the bar offer the download from now on.
      modeleAProposer_ = true;
      echec = selon(langue,
                    "Pour la voix sans connexion, téléchargez une fois la reconnaissance (75 Mo sur téléphone, 150 "
                    "sur PC).",
                    "For offline voice, download recognition once (75 MB on phone, 150 on PC).");
    } else if (dictee && !champChoisi()) {
      echec = texteChampAbsent(langue);
    }
  }
  if (!echec.isEmpty()) {
    co_await dire(echec, langue);
    co_return;
  }
  enPreparation_ = true;
  // Speech is stopped before recording starts, so that the application does not record its own
  // voice.
  co_await appareil_->arreterParole();
  if (!moi) co_return;
  const bool demarre = co_await appareil_->demarrerAudio(false);
  if (!moi) co_return;
  enPreparation_ = false;
  if (!demarre) {
    const QString micro = selon(langue, "Le micro est absent ou refusé. Autorisez-le dans les réglages du système.",
                                "The microphone is missing or refused. Allow it in the system settings.");
    co_await dire(micro, langue);
    co_return;
  }
  // No haptic pulse on the desktop.
  if (dictee)
    _changer(EtatVoix::ecouteDictee, selon(langue, "J'écoute. Dictez votre texte, puis touchez Finir.",
                                           "Listening. Dictate your text, then tap Done."));
  else
    _changer(EtatVoix::ecouteCommande, selon(langue, "J'écoute. Dites votre commande, puis touchez Finir.",
                                             "Listening. Say your command, then tap Done."));
  // Limits how long it listens. When the time is up the recording ends as if the user had tapped
  // the button, and what was heard is still used.
  minuterie_ = nouvelleMinuterie();
  minuterie_->demarrer(dureeEcoute, [moi, langue] {
    if (moi) moi->_finir(langue);
  });
}

QCoro::Task<> VoixControleur::_finir(QString langue) {
  // A tap and the timer can both call this. The first one leaves the listening state, so the
  // second ends here.
  if (etat_ != EtatVoix::ecouteCommande && etat_ != EtatVoix::ecouteDictee) co_return;
  QPointer<VoixControleur> moi(this);
  if (minuterie_) minuterie_->arreter();
  // Read before the next line, which overwrites `etat_`.
  const bool dictee = etat_ == EtatVoix::ecouteDictee;
  _changer(EtatVoix::comprend, selon(langue, "Je transcris, un instant…", "Transcribing, one moment…"));
  QString texte;
  // No file, no transcription and a blank text all leave `texte` empty and get the same answer:
  // nothing was heard.
  std::optional<FichierRecu> fichier = co_await appareil_->arreterAudio();
  if (!moi) co_return;
  if (fichier) {
    QByteArray octets = std::move(fichier->octets);
    QString nom = std::move(fichier->nom);
    const std::optional<Transcription> transcrite =
        co_await appareil_->transcrireAudio(std::move(octets), std::move(nom), langue);
    if (!moi) co_return;
    if (transcrite) texte = transcrite->texte.trimmed();
  }
  // Back to rest before the answer is given, so the bar can be used again while the command runs
  // or the reply is spoken.
  _changer(EtatVoix::repos);
  if (texte.isEmpty()) {
    const QString rien = selon(langue, "Je n'ai rien entendu. Touchez Parler et parlez plus près du micro.",
                               "I heard nothing. Tap Speak and talk closer to the microphone.");
    co_await dire(rien, langue);
  } else if (dictee) {
    co_await _ecrire(texte, langue);
  } else {
    const CommandeVocale commande = commandes_vocales::comprendre(texte);
    co_await executer(commande, texte, langue);
  }
}

QCoro::Task<> VoixControleur::_ecrire(QString texte, QString langue) {
  QString reponse;
  // Tested again although basculerEcoute did so, because the field may have disappeared during the
  // recording or the transcription.
  if (!champChoisi()) {
    reponse = texteChampAbsent(langue);
  } else {
    QWidget* champ = champRetenu_;
    const Insertion i = insertionDe(champ);
    // Adds a space only when the text before the insertion point ends in something else: "bonjour"
    // then "monde" gives "bonjour monde", while an empty field or one ending in a line break gets
    // "monde" alone.
    const bool blanc = !i.avant.isEmpty() && !i.avant.back().isSpace();
    const QString insere = blanc ? QStringLiteral(" ") + texte : texte;
    // An input-method commit: the field handles it as typed text, replacing
    // the selection and running its own change handlers.
    selectionner(champ, i.debut, i.fin);
    QInputMethodEvent evenement;
    evenement.setCommitString(insere);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QCoreApplication::sendEvent(champ, &evenement);
    reponse = selon(langue, "J'ai écrit : ", "I wrote: ") + texte;
  }
  co_await dire(reponse, langue);
}

std::optional<QString> VoixControleur::_projetNomme(const QString& argument) const {
  // Both sides are compared in their simple form. An empty search is refused because every name
  // contains the empty string, and the first project would always match.
  const QString cherche = commandes_vocales::formeSimple(argument);
  if (cherche.isEmpty() || !ActionsVocales::nomsDesProjets) return std::nullopt;
  for (const QString& nom : ActionsVocales::nomsDesProjets()) {
    const QString forme = commandes_vocales::formeSimple(nom);
    // The match may be partial, and the first one in list order is returned, in its original
    // spelling.
    if (forme == cherche || forme.contains(cherche)) return nom;
  }
  return std::nullopt;
}

void VoixControleur::_accueil() {
  if (cleNavigation_.revenirAuDebut) cleNavigation_.revenirAuDebut();
}

// Says what a command led to: the name of what was tapped, if given, then the title of the screen.
// "Save" tapped on a screen that leads to "Projects" is spoken as "Save. Projects".
QCoro::Task<> VoixControleur::_apres(QString langue, QString touche) {
  QPointer<VoixControleur> moi(this);
  // Gives the new screen time to appear; read at once, the title could still be that of the screen
  // being left.
  co_await pause(600);
  if (!moi) co_return;
  QString titre;
  for (const ElementEcran& e : lecteur_ecran::elementsEcran())
    if (e.titre) {
      titre = e.texte;
      break;
    }
  QStringList parties;
  if (!touche.isEmpty()) parties << touche + QLatin1Char('.');
  if (!titre.isEmpty()) parties << titre;
  const QString texte = parties.isEmpty() ? selon(langue, "C'est fait.", "Done.") : parties.join(QLatin1Char(' '));
  co_await dire(texte, langue);
}

// A case ends in one of two ways. With `break` it has filled `reponse`, which the last line
// speaks; with `co_return` it has already answered or must stay silent. A new case that acts on
// the screen should return, or an empty sentence would be spoken after it.
QCoro::Task<> VoixControleur::executer(CommandeVocale commande, QString phrase, QString langue) {
  QPointer<VoixControleur> moi(this);
  // What is said when the command ends in a sentence rather than a new screen.
  QString reponse;
  switch (commande.genre) {
    case GenreCommande::aide:
      reponse = texteAide(langue);
      break;
    case GenreCommande::arreter:
      co_await taire();
      if (moi) moi->_changer(EtatVoix::repos, QString());
      co_return;
    case GenreCommande::lireEcran:
      co_await lireEcran(langue);
      co_return;
    case GenreCommande::retour:
      // Both callbacks are optional. Without a way to ask, or with nothing to go back to, the
      // answer is that this is the main screen.
      if (cleNavigation_.peutRevenir && cleNavigation_.peutRevenir()) {
        if (cleNavigation_.revenir) cleNavigation_.revenir();
        co_await _apres(langue);
        co_return;
      }
      reponse = selon(langue, "Vous êtes déjà sur l'écran principal.", "You are already on the main screen.");
      break;
    case GenreCommande::projets: {
      _accueil();
      const QStringList noms = ActionsVocales::nomsDesProjets ? ActionsVocales::nomsDesProjets() : QStringList();
      if (noms.isEmpty())
        reponse = selon(langue,
                        "Il n'y a encore aucun projet sur cet appareil. Dites « nouveau projet » pour en créer un.",
                        "There is no project on this device yet. Say “new project” to create one.");
      else
        reponse = selon(langue, "Vos projets : ", "Your projects: ") + noms.join(QStringLiteral(" ; ")) +
                  selon(langue, ". Dites « ouvre » suivi du nom.", ". Say “open” followed by the name.");
      break;
    }
    case GenreCommande::aller: {
      _accueil();
      // Lets the return to the start take effect before the destination is opened on top of it.
      co_await pause(50);
      if (!moi) co_return;
      // An unknown destination gives an empty function, which leads to the "cannot find" answer.
      const std::function<void()> action = ActionsVocales::aller.value(commande.argument);
      if (action) {
        action();
        co_await _apres(langue);
        co_return;
      }
      reponse = texteIntrouvable(langue, phrase);
      break;
    }
    case GenreCommande::ecrire:
      co_await _ecrire(commande.argument, langue);
      co_return;
    case GenreCommande::ouvrir:
    case GenreCommande::choisir: {
      // The current screen is searched first, for both verbs. Only "open" goes on to the projects:
      // it returns to the start, waits for the list to show, then searches again with the full
      // name of the project, as the user may have said just a part of it.
      std::optional<ElementEcran> element = lecteur_ecran::trouverElement(commande.argument);
      if (!element && commande.genre == GenreCommande::ouvrir) {
        if (const std::optional<QString> projet = _projetNomme(commande.argument)) {
          _accueil();
          co_await pause(300);
          if (!moi) co_return;
          element = lecteur_ecran::trouverElement(*projet);
        }
      }
      if (element) {
        const QString touche = element->texte;
        lecteur_ecran::toucher(*element);
        // The tap may have turned the voice mode off.
        if (!moi) co_return;
        co_await _apres(langue, touche);
        co_return;
      }
      // No verb was recognised: the phrase itself was not understood.
      if (commande.genre == GenreCommande::choisir && commande.argument == commandes_vocales::formeSimple(phrase))
        reponse = texteRienCompris(langue, phrase);
      else
        reponse = texteIntrouvable(langue, commande.argument);
      break;
    }
    case GenreCommande::inconnue:
      reponse = texteRienCompris(langue, phrase);
      break;
  }
  co_await dire(reponse, langue);
}

QCoro::Task<> VoixControleur::telechargerModele(QString langue) {
  if (etat_ != EtatVoix::repos || !appareil_) co_return;
  QPointer<VoixControleur> moi(this);
  progression_ = 0.0;
  _changer(EtatVoix::telecharge, selon(langue, "Téléchargement du modèle de reconnaissance de la voix…",
                                       "Downloading the voice recognition model…"));
  std::function<void(double)> suivre = [moi](double fraction) {
    // Progress may still be reported after the controller is gone, hence a QPointer in the
    // callback and not `this`.
    if (!moi) return;
    moi->progression_ = fraction;
    emit moi->changed();
  };
  const bool reussi = co_await appareil_->telechargerModeleTranscription(std::move(suivre));
  if (!moi) co_return;
  progression_.reset();
  // A failed download stays on offer, so the user can try again from the bar.
  modeleAProposer_ = !reussi;
  _changer(EtatVoix::repos);
  const QString fin = reussi ? selon(langue, "La reconnaissance de la voix est prête, sans connexion.",
                                     "Voice recognition is ready, offline.")
                             : selon(langue, "Le téléchargement a échoué. Vérifiez la connexion, puis réessayez.",
                                     "The download failed. Check the connection, then try again.");
  co_await dire(fin, langue);
}

}  // namespace tessamuro
