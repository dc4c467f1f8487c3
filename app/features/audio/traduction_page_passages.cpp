// What the user works on in the transcription and translation screen: the
// card of a passage with its own player, the block of a version with its text
// fields, recognised sentences and reviewed mark, the edits (each stored at
// once), and the voice notes spoken as French translations.
#include "features/audio/traduction_page.h"

#include "audio/onde.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/flux.h"
#include "design/indicateurs.h"
#include "design/onde_sonore.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/audio_projet.h"
#include "projet/fichier_projet.h"
#include "systeme/temps.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

// The given key becomes the object name, by which the widget can be looked up. An empty icon name
// leaves the button without one, as the cancel and reviewed buttons use it.
TmBouton* bouton(const QString& cle, const QString& libelle, TmGenreBouton genre, const QString& icone) {
  auto* b = new TmBouton(libelle, genre);
  b->setObjectName(cle);
  if (!icone.isEmpty()) b->setIcone(icone);
  return b;
}

// A row that wraps on a narrow screen rather than cutting its buttons.
QWidget* rangee(const QList<QWidget*>& elements) {
  // The row and its layout have no parent yet. The elements become children of the row once it is
  // laid out, and the row belongs to whichever layout receives it.
  auto* w = new QWidget;
  auto* l = new TmFlux(w, TmEcart::petit, TmEcart::petit);
  for (QWidget* e : elements) l->addWidget(e);
  return w;
}

// The short date of the interface language, in local time.
QString dateCourte(qint64 microsecondes) {
  // The locale follows the application's own language setting rather than the system's, so a date
  // matches the words around it.
  const QLocale locale(AppLocalizations::of().francais() ? QLocale::French : QLocale::English);
  // Qt counts milliseconds since the epoch while the stored date is in microseconds, hence the
  // division: 1,700,000,000,000,000 becomes 1,700,000,000,000, a moment in November 2023. The
  // conversion to local time comes before the date is taken, because the day can differ from the
  // UTC one near midnight.
  return locale.toString(QDateTime::fromMSecsSinceEpoch(microsecondes / 1000).toLocalTime().date(),
                         QLocale::ShortFormat);
}

// Shared by carteDePassage, when the label is built, and actualiser, when typing changes the
// state, so both show the same wording. The icon is cleared explicitly because the same label can
// go back to untranslated.
void appliquerEtiquette(TmEtiquette* e, bool traduit) {
  e->setTexte(traduit ? texteIu("Traduit", "Translated") : texteIu("À traduire", "To translate"));
  e->setIcone(traduit ? QStringLiteral("check") : QString());
  e->setGenre(traduit ? TmGenreEtiquette::succes : TmGenreEtiquette::neutre);
}

// Sets the whole state of the reviewed button from the version, so it can be called again on an
// existing button. The caller supplies the action, since only it knows the passage and version
// indices.
void appliquerRelue(TmBouton* b, const Traduction& t, std::function<void()> action) {
  b->setLibelle(t.relue ? texteIu("Relu", "Checked") : texteIu("Marquer comme relu", "Mark as checked"));
  b->setIcone(t.relue ? QStringLiteral("check") : QString());
  // A version whose text is empty or only spaces gets an empty function, so it cannot be marked as
  // checked. The action has to be set again whenever the text changes between blank and filled.
  b->setAction(t.texte.trimmed().isEmpty() ? std::function<void()>() : std::move(action));
}

}  // namespace

// The fallback wording is what gets stored in a new version, in the interface language of that
// moment; it is not translated again on display.
QString TraductionPage::nomAuteur() const {
  const QString nom = auteur_->texte().trimmed();
  return nom.isEmpty() ? texteIu("Non précisé", "Not specified") : nom;
}

void TraductionPage::libererChamps() {
  // Deletion is deferred to the event loop, so a field still handling an event does not lose its
  // controller in the middle of it. The map is emptied at once, and champ then creates new
  // controllers from the stored text.
  for (TmControleurTexte* c : std::as_const(champs_)) c->deleteLater();
  champs_.clear();
}

// --- Edits --------------------------------------------------------------------------------------

void TraductionPage::remplacer(int passage, int version, const Traduction& t, bool refaire) {
  // Every edit in this file ends here, so the indices are checked against the current translation:
  // a delayed call may arrive after it has changed.
  if (!traduction_ || passage < 0 || passage >= traduction_->passages.size()) return;
  // These lists are working copies. Qt's implicit sharing makes them cheap and detaches them on
  // the first write, so traduction_ keeps its old content until garder receives the complete
  // replacement.
  QList<PassageAudio> passages = traduction_->passages;
  QList<Traduction> versions = passages[passage].traductions;
  // An index outside the list means "append". With one version present, index 1 adds the second;
  // index 5 would also add it at position 1, not at 5.
  if (version >= 0 && version < versions.size()) versions[version] = t;
  else versions << t;
  passages[passage] = passages[passage].avec(versions);
  // With refaire false, garder receives the passage index, which tells it that a single passage
  // was edited in place. With refaire true it receives no index. Typing uses the first form,
  // because rebuilding the fields at each keystroke would disturb the one being typed in.
  garder(traduction_->copier({.passages = passages}), refaire ? std::nullopt : std::optional<int>(passage));
}

// The first argument of copier is the reviewed mark: changing the text clears it, since the check
// applied to the previous wording. The French translation is passed as nullopt because this edit
// does not carry one.
void TraductionPage::texteChange(int passage, int version, const QString& texte) {
  if (!traduction_ || passage >= traduction_->passages.size()) return;
  const QList<Traduction>& versions = traduction_->passages[passage].traductions;
  if (version >= versions.size()) return;
  remplacer(passage, version, versions[version].copier(false, std::nullopt, texte), false);
}

// Same path as texteChange, but for the separate French field shown under a transcription. Editing
// it also clears the reviewed mark.
void TraductionPage::francaisChange(int passage, int version, const QString& texte) {
  if (!traduction_ || passage >= traduction_->passages.size()) return;
  const QList<Traduction>& versions = traduction_->passages[passage].traductions;
  if (version >= versions.size()) return;
  remplacer(passage, version, versions[version].copier(false, texte), false);
}

void TraductionPage::relue(int passage, int version) {
  if (!traduction_ || passage >= traduction_->passages.size()) return;
  const QList<Traduction>& versions = traduction_->passages[passage].traductions;
  if (version >= versions.size()) return;
  const Traduction& v = versions[version];
  // The mark is a toggle: a second press on a checked version removes it.
  remplacer(passage, version, v.copier(!v.relue));
}

// Position must be the number of versions the passage has now, so that remplacer appends. An
// existing position would have its content replaced by this blank version.
void TraductionPage::ecrire(int passage, int position) {
  remplacer(passage, position, Traduction{.auteur = nomAuteur(), .date = temps::instant()});
}

// --- Voice notes --------------------------------------------------------------------------------

QCoro::Task<> TraductionPage::enregistrerNote(int passage) {
  // One recording at a time for the whole page, and none while a transcription is running.
  if (passageEnregistre_ || occupe_) co_return;
  // The page can be destroyed while the coroutine is suspended. The guarded pointer becomes null
  // in that case, so it is tested after each wait before any member is touched.
  QPointer<TraductionPage> moi(this);
  // Playback stops first, so that the microphone does not pick up the recording being listened to.
  co_await appareil_.arreterEcoute();
  if (!moi) co_return;
  const bool demarre = co_await appareil_.demarrerAudio(true);
  if (!moi) co_return;
  // The state is left as it was when the microphone does not start. After "Record again", the note
  // already waiting therefore remains available.
  if (!demarre) {
    dire(texteIu("Le micro n'est pas disponible. Autorisez-le dans les réglages de l'appareil.",
                 "The microphone is not available. Allow it in the device settings."),
         TmGenreAlerte::erreur);
    co_return;
  }
  // The state changes only once recording has really started; the rebuild then makes zoneNote show
  // the level and the stop button on this passage. The previous waiting note is dropped here, not
  // earlier.
  passageEnregistre_ = passage;
  attente_.reset();
  reconstruire();
}

QCoro::Task<> TraductionPage::arreterNote() {
  if (!passageEnregistre_ || !traduction_) co_return;
  QPointer<TraductionPage> moi(this);
  // Passage and position are read before the wait, while they still describe the recording being
  // stopped. The position is the current number of versions, so the note will be appended: 0 for a
  // first translation, 1 for a second. An out-of-range passage gives an empty default and thus 0.
  const int passage = *passageEnregistre_;
  const int position = int(traduction_->passages.value(passage).traductions.size());
  const std::optional<FichierRecu> fichier = co_await appareil_.arreterAudio();
  if (!moi) co_return;
  // Recording is over whether or not a file came back, so the mark is cleared in both cases.
  // Leaving it set would block enregistrerNote from then on.
  passageEnregistre_.reset();
  if (fichier) {
    attente_ = NoteEnAttente{passage, position, *fichier};
    // The counter is part of the waiting player's key in zoneNote, so a new recording does not
    // share the key of the previous one.
    ++numeroNote_;
  } else {
    attente_.reset();
  }
  reconstruire();
}

void TraductionPage::oublierNote() {
  attente_.reset();
  reconstruire();
}

QCoro::Task<> TraductionPage::garderNote() {
  if (!attente_) co_return;
  QPointer<TraductionPage> moi(this);
  // The copy is taken before attente_ is cleared. It lives in the coroutine's frame and stays
  // valid through the wait for the transcription.
  const NoteEnAttente note = *attente_;
  attente_.reset();
  // While this is set, enregistrerNote refuses to start and zoneNote gives its record button no
  // action. Both outcomes must clear it: the failure branch below, or placerNote at the end.
  occupe_ = texteIu("Transcription en cours", "Transcribing");
  reconstruire();
  QString id;
  // The audio is written to the project before it is transcribed, so a transcription that gives
  // nothing does not cost the recording. The lambda also fills id, which the version needs to
  // refer to its note.
  const bool garde = avecEcriture([&](FichierProjet& f) {
    id = traduction::garderNote(f, note.fichier.octets, note.fichier.nom, e_.repondantId, note.fichier.type);
  });
  if (!garde) {
    occupe_.reset();
    reconstruire();
    co_return;
  }
  // blocVersion looks for the bytes here under the note's id, and shows a player only when it
  // finds them.
  notes_.insert(id, note.fichier.octets);
  // The note speaks the French translation, whatever the recording's language.
  const QString francais = QStringLiteral("fr");
  const std::optional<Transcription> transcrite =
      co_await appareil_.transcrireAudio(note.fichier.octets, note.fichier.nom, francais);
  if (!moi) co_return;
  placerNote(note.passage, note.position, id, transcrite);
}

// Last step of garderNote. The version is added even without a transcription: it then has the
// voice note and an empty text for the user to fill in.
void TraductionPage::placerNote(int passage, int position, const QString& id,
                                const std::optional<Transcription>& transcrite) {
  // Cleared before remplacer, so that a card rebuilt by that call gets working record buttons
  // again.
  occupe_.reset();
  // A controller left at this position would be reused by champ with its old text, hiding the new
  // transcription. When there is none, take returns null and nothing is deleted.
  if (TmControleurTexte* c = champs_.take({passage, position})) c->deleteLater();
  const QString texte = transcrite ? transcrite->texte.trimmed() : QString();
  // The version counts as automatic only if some text was recognised. That makes blocVersion show
  // the "to check" label until it is marked as reviewed; an empty text has nothing to check.
  Traduction version{.auteur = nomAuteur(), .date = temps::instant(), .note = id, .texte = texte,
                     .automatique = !texte.isEmpty()};
  if (transcrite) version.phrases = transcrite->phrases;
  remplacer(passage, position, version);
  if (!transcrite)
    dire(texteIu("La transcription automatique n'a rien donné. Écrivez le texte, ou essayez l'IA.",
                 "Automatic transcription gave nothing. Type the text, or try AI."));
}

// --- Views --------------------------------------------------------------------------------------

TmControleurTexte* TraductionPage::champ(int passage, int version, bool francais) {
  QHash<QPair<int, int>, TmControleurTexte*>& champs = francais ? champsFrancais_ : champs_;
  // Indexing the hash inserts a null pointer for a missing key. Holding a reference lets the new
  // controller be stored in that same slot.
  TmControleurTexte*& c = champs[{passage, version}];
  if (!c) {
    const Traduction& v = traduction_->passages[passage].traductions[version];
    c = new TmControleurTexte(francais ? v.francais : v.texte, this);
  }
  return c;
}

QWidget* TraductionPage::carteDePassage(int index) {
  const PassageAudio& p = traduction_->passages[index];
  auto* bloc = disposition::colonne(TmEcart::moyen);
  QVBoxLayout* b = disposition::couche(bloc);
  // An end of 0 means the recording was not cut into passages, so there are no times to show.
  // Otherwise the title counts from 1: index 2 reads "Passage 3".
  const QString titre =
      p.fin != 0 ? texteIu("Passage %1 · %2 à %3", "Passage %1 · %2 to %3")
                       .arg(index + 1)
                       .arg(traduction_page::ecrireDuree(p.debut), traduction_page::ecrireDuree(p.fin))
                 : texteIu("Tout l'enregistrement", "Whole recording");
  auto* entete = new TmTexte(titre, TmTypo::titreCarte, TmCouleur::onSurface);
  entete->setObjectName(QStringLiteral("titre-passage"));
  entete->setEntete(true);
  auto* etiquette = new TmEtiquette(QString(), TmGenreEtiquette::neutre);
  etiquette->setObjectName(QStringLiteral("etat-passage"));
  appliquerEtiquette(etiquette, p.traduit());
  b->addWidget(rangee({entete, etiquette}));
  if (octets_) {
    // The key is made of the passage's bounds, not its index, so it names the stretch of audio to
    // play.
    const QString cle = QStringLiteral("passage:%1:%2").arg(p.debut).arg(p.fin);
    const qint64 duree = traduction_->duree;
    // The player's function captures plain values rather than p, which refers into traduction_ and
    // would dangle once an edit replaces it.
    const qint64 debut = p.debut;
    const qint64 fin = p.fin;
    b->addWidget(lecteur(cle, [this, duree, debut, fin] {
      LecteurAudio::Parametres parametres{.octets = *octets_, .nomFichier = nomFichier_, .onde = onde_};
      // An unknown duration is left unset rather than passed as zero.
      if (duree > 0) parametres.duree = std::chrono::milliseconds(duree);
      // Bounds are given only for a real passage; without them the player covers the whole
      // recording.
      if (fin != 0) {
        parametres.debut = std::chrono::milliseconds(debut);
        parametres.fin = std::chrono::milliseconds(fin);
      }
      return new LecteurAudio(appareil_, std::move(parametres));
    }));
  }
  for (int v = 0; v < p.traductions.size(); ++v) b->addWidget(blocVersion(index, v, p.traductions[v]));
  // The warning is always created and merely hidden when the versions agree, so actualiser can
  // show or hide it during typing without rebuilding the card.
  auto* ecart = new TmAlerte(texteIu("Les deux traductions de ce passage diffèrent nettement. Écoutez-le de nouveau et "
                                     "gardez la plus juste en premier.",
                                     "The two translations of this passage differ clearly. Listen to it again and keep "
                                     "the more accurate one first."),
                             TmGenreAlerte::avertissement);
  ecart->setObjectName(QStringLiteral("ecart"));
  ecart->setVisible(p.ecart());
  b->addWidget(ecart);
  if (QWidget* note = zoneNote(index)) b->addWidget(note);
  // These are the two widgets actualiser updates when this passage changes.
  vuesPassages_.insert(index, VuePassage{etiquette, ecart});
  auto* carte = new TmCarte(bloc);
  carte->setObjectName(QStringLiteral("passage-%1").arg(index));
  return carte;
}

// Shows one of three states, tested in this order: this passage is being recorded, a note waits to
// be kept, or a new translation can be started. Returns null when the passage already has two
// versions and neither of the first two states applies.
QWidget* TraductionPage::zoneNote(int index) {
  const PassageAudio& p = traduction_->passages[index];
  auto* zone = disposition::colonne(TmEcart::petit);
  zone->setObjectName(QStringLiteral("note"));
  QVBoxLayout* z = disposition::couche(zone);
  // An empty optional never equals an index, so this is false when nothing is being recorded.
  if (passageEnregistre_ == index) {
    z->addWidget(new TmTexte(texteIu("Enregistrement de la traduction : l'onde suit la voix.",
                                     "Recording the translation: the wave follows the voice."),
                             TmTypo::corps, TmCouleur::onSurfaceVariant));
    auto* niveau = new OndeDirecte(appareil_);
    niveau->setObjectName(QStringLiteral("niveau"));
    z->addWidget(niveau);
    auto* arreter = bouton(QStringLiteral("arreter-note"), texteIu("Arrêter la note", "Stop the note"),
                           TmGenreBouton::principal, QStringLiteral("stop"));
    arreter->setAction([this] { arreterNote(); });
    z->addWidget(disposition::aGauche(arreter));
    return zone;
  }
  if (attente_ && attente_->passage == index) {
    z->addWidget(new TmTexte(texteIu("Réécoutez la traduction avant de la garder.",
                                     "Listen to the translation again before keeping it."),
                             TmTypo::corps, TmCouleur::onSurfaceVariant));
    // The player's function holds its own copy, because attente_ is cleared as soon as the note is
    // kept, cancelled or replaced.
    const FichierRecu fichier = attente_->fichier;
    z->addWidget(lecteur(QStringLiteral("attente:%1").arg(numeroNote_), [this, fichier] {
      return new LecteurAudio(appareil_, {.octets = fichier.octets, .nomFichier = fichier.nom, .onde = fichier.onde});
    }));
    auto* garder = bouton(QStringLiteral("garder-note"), texteIu("Garder cette traduction", "Keep this translation"),
                          TmGenreBouton::principal, QStringLiteral("check"));
    garder->setAction([this] { garderNote(); });
    auto* refaire = bouton(QStringLiteral("recommencer-note"), texteIu("Recommencer", "Record again"),
                           TmGenreBouton::secondaire, QStringLiteral("mic"));
    refaire->setAction([this, index] { enregistrerNote(index); });
    auto* annuler = bouton(QStringLiteral("annuler-note"), texteIu("Annuler", "Cancel"), TmGenreBouton::discret, {});
    annuler->setAction([this] { oublierNote(); });
    z->addWidget(rangee({garder, refaire, annuler}));
    return zone;
  }
  const qsizetype n = p.traductions.size();
  if (n >= 2) {
    // The column has not been given a parent yet, so nothing else would delete it.
    delete zone;
    return nullptr;
  }
  auto* voix = bouton(QStringLiteral("enregistrer-note"),
                      n == 0 ? texteIu("Enregistrer la traduction", "Record the translation")
                             : texteIu("Seconde traduction par note", "Second translation by voice"),
                      n == 0 ? TmGenreBouton::principal : TmGenreBouton::secondaire, QStringLiteral("mic"));
  // The button stays visible on the other passages during a recording or a transcription, but has
  // no action until the page is idle again.
  if (!passageEnregistre_ && !occupe_) voix->setAction([this, index] { enregistrerNote(index); });
  auto* ecrit = bouton(QStringLiteral("ecrire-note"),
                       n == 0 ? texteIu("Écrire le texte", "Write the text")
                              : texteIu("Seconde traduction écrite", "Second written translation"),
                       TmGenreBouton::secondaire, QStringLiteral("edit"));
  const int position = int(n);
  // The text is added on the next turn of the event loop, because the change can replace the card
  // that contains this very button while its click is still being handled. Using the page as
  // context cancels the call if the page is destroyed first.
  ecrit->setAction([this, index, position] {
    QTimer::singleShot(0, this, [this, index, position] { ecrire(index, position); });
  });
  z->addWidget(rangee({voix, ecrit}));
  return zone;
}

QWidget* TraductionPage::blocVersion(int passage, int version, const Traduction& t) {
  auto* bloc = disposition::colonne(TmEcart::petit);
  bloc->setObjectName(QStringLiteral("version-%1-%2").arg(passage).arg(version));
  QVBoxLayout* b = disposition::couche(bloc);
  // A voice note is spoken in French whatever the recording's language, so its text is already the
  // translation. Only a version without a note, in a language that can be transcribed, holds text
  // in the recording's language and needs a separate French field.
  const bool transcrite = traduction::langueTranscriptible(traduction_->langue) && !t.note;
  const QString date = dateCourte(t.date);
  const QString ligne = version == 0 ? texteIu("Par %1, le %2", "By %1, on %2").arg(t.auteur, date)
                                     : texteIu("Seconde traduction, par %1, le %2", "Second translation, by %1, on %2")
                                           .arg(t.auteur, date);
  auto* auteur = new TmTexte(ligne, TmTypo::legende, TmCouleur::onSurfaceVariant);
  auteur->setObjectName(QStringLiteral("auteur-version"));
  b->addWidget(auteur);

  // The player that the recognised sentences will drive: the note's own, the main one for the
  // first passage, or none.
  ControleurLecteur* controleur = nullptr;
  if (t.note && notes_.contains(*t.note)) {
    const QString id = *t.note;
    const QByteArray octets = notes_.value(id);
    // One controller per note id, kept by the page. It sits on the heap, so the raw pointer
    // captured below stays valid when the container grows, and a rebuilt block finds the same
    // controller.
    std::unique_ptr<ControleurLecteur>& c = lecteursNotes_[id];
    if (!c) c = std::make_unique<ControleurLecteur>();
    controleur = c.get();
    b->addWidget(new TmTexte(texteIu("Écouter la note vocale", "Play the voice note"), TmTypo::legendeForte,
                             TmCouleur::onSurfaceVariant));
    b->addWidget(lecteur(QStringLiteral("note:") + id, [this, octets, controleur] {
      // The stored bytes carry no file name, so one is chosen from their content: WAV data gets a
      // .wav name and the rest .m4a.
      return new LecteurAudio(appareil_, {.octets = octets,
                                          .nomFichier = onde::estWav(octets) ? QStringLiteral("note.wav")
                                                                             : QStringLiteral("note.m4a"),
                                          .controleur = controleur});
    }));
  } else if (passage == 0) {
    controleur = &lecteurPrincipal_;
  }

  auto* aRelire = new TmEtiquette(texteIu("Transcription automatique, à relire", "Automatic transcription, to check"),
                                  TmGenreEtiquette::avertissement);
  aRelire->setObjectName(QStringLiteral("a-relire"));
  aRelire->setVisible(t.automatique && !t.relue);
  b->addWidget(disposition::aGauche(aRelire));

  // Without a controller a tapped sentence could play nothing, so the list is left out.
  if (!t.phrases.isEmpty() && controleur) {
    b->addWidget(new TmTexte(texteIu("Phrases reconnues : touchez-en une pour l'écouter et vérifier le texte.",
                                     "Recognised sentences: tap one to listen to it and check the text."),
                             TmTypo::legende, TmCouleur::onSurfaceVariant));
    for (const PhraseTranscrite& ph : t.phrases) {
      const QString temps = traduction_page::ecrireDuree(ph.debut);
      // Sentence times are in milliseconds. A sentence starting at 4500 makes the controller play
      // from 4.5 seconds. The value is copied because ph refers into the version's list, which an
      // edit can replace.
      const qint64 debut = ph.debut;
      auto* phrase = new TmPhraseHorodatee(
          {.horodatage = temps,
           .texte = ph.texte,
           .libelle = texteIu("Écouter à partir de %1 : %2", "Listen from %1: %2").arg(temps, ph.texte),
           .action = [controleur, debut] { controleur->ecouterDepuis(std::chrono::milliseconds(debut)); }});
      phrase->setObjectName(QStringLiteral("phrase"));
      b->addWidget(phrase);
    }
  }

  // The same stored text is labelled as a transcription or as French, depending on what it holds.
  auto* texte = new TmChamp(transcrite ? texteIu("Texte transcrit (%1)", "Transcribed text (%1)")
                                             .arg(traduction::nomLangue(traduction_->langue))
                                       : texteIu("Texte en français", "Text in French"),
                            champ(passage, version, false));
  texte->setObjectName(QStringLiteral("texte"));
  texte->setLibelleAuDessus(true);
  texte->setLignes(3);
  texte->setSurChangement([this, passage, version](const QString& s) { texteChange(passage, version, s); });
  b->addWidget(texte);
  if (transcrite && peutTraduire()) {
    auto* francais =
        new TmChamp(texteIu("Traduction en français", "French translation"), champ(passage, version, true));
    francais->setObjectName(QStringLiteral("francais"));
    francais->setLibelleAuDessus(true);
    francais->setLignes(3);
    francais->setAide(texteIu("Écrite par une personne en écoutant chaque phrase. C'est elle qui est versée dans le "
                              "corpus.",
                              "Written by a person while listening to each sentence. This is what goes into the "
                              "corpus."));
    francais->setSurChangement([this, passage, version](const QString& s) { francaisChange(passage, version, s); });
    b->addWidget(francais);
  }
  auto* marque = bouton(QStringLiteral("relue"), QString(), TmGenreBouton::discret, {});
  // The label and icon left empty at creation are filled here. The toggle is delayed for the same
  // reason as the written version in zoneNote.
  appliquerRelue(marque, t, [this, passage, version] {
    QTimer::singleShot(0, this, [this, passage, version] { relue(passage, version); });
  });
  b->addWidget(disposition::aGauche(marque));
  // Registered by passage and version, so actualiser can reach these widgets during typing.
  vuesVersions_.insert({passage, version}, VueVersion{marque, aRelire});
  return bloc;
}

// A keystroke changes one passage: only what shows it, the header's second
// line and the pour button follow. Every passage's discrepancy is a word
// comparison, too slow to redo for all at each keystroke.
void TraductionPage::actualiser(int passage) {
  if (!traduction_) return;
  entete_->setSousTitre(sousTitre());
  // The header and the pour button depend on the whole translation, so they are refreshed even
  // when the index matches no passage.
  actualiserVerser();
  if (passage < 0 || passage >= traduction_->passages.size()) return;
  const PassageAudio& p = traduction_->passages[passage];
  if (const auto vue = vuesPassages_.constFind(passage); vue != vuesPassages_.cend()) {
    if (vue->etiquette) appliquerEtiquette(vue->etiquette, p.traduit());
    if (vue->ecart) vue->ecart->setVisible(p.ecart());
  }
  for (int version = 0; version < p.traductions.size(); ++version) {
    const auto vue = vuesVersions_.constFind({passage, version});
    // A version without a registered view is skipped; it will get its state when its block is
    // built.
    if (vue == vuesVersions_.cend()) continue;
    const Traduction& t = p.traductions[version];
    if (vue->relue)
      appliquerRelue(vue->relue, t, [this, passage, version] {
        QTimer::singleShot(0, this, [this, passage, version] { relue(passage, version); });
      });
    if (vue->aRelire) vue->aRelire->setVisible(t.automatique && !t.relue);
  }
}

}  // namespace tessamuro
