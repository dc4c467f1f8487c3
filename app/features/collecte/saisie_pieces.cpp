// What an interviewer adds to a question besides its answer: recordings
// (the answer of an audio question, a spoken answer, an attachment), photos
// and a note, with the language spoken in the recordings. At most one
// recording runs at a time; its mode is cleared before the device is asked
// to stop, so a second stop or a new start never acts on the same recording.
#include "audio/traduction.h"
#include "design/bouton.h"
#include "design/disposition.h"
#include "design/carte.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/audio/lecteur_audio.h"
#include "features/collecte/saisie_dialogues.h"
#include "features/collecte/saisie_page.h"
#include "l10n/texte_iu.h"
#include "projet/audio_projet.h"
#include "questionnaire/genres.h"
#include "systeme/choix_fichier.h"

#include <QHBoxLayout>
#include <QTimer>

namespace tessamuro {

namespace {

// Sentinel value of the selector entry that opens the language dialog. choixLangue compares
// against it first, so it is never stored as a spoken language.
const QString autreLangue = QStringLiteral("_autre");

}  // namespace

// --- Attachment bytes and players ------------------------------------------------

std::optional<QByteArray> SaisiePage::apercu(const QString& pieceId) {
  // An entry holding an empty optional counts as a hit too: a piece that could not be read is not
  // read again at each rebuild. It stays so until the entry is replaced or removed.
  if (const auto it = apercus_.constFind(pieceId); it != apercus_.constEnd()) return *it;
  std::optional<QByteArray> octets;
  if (projet_) {
    // Two levels of optional: the outer one is empty when the read failed, the inner one is what
    // the project returned. Both cases end as an empty result, and callers do not tell them apart.
    const std::optional<std::optional<QByteArray>> lu =
        sansErreur<std::optional<QByteArray>>([&] { return projet_->pieceJointe(pieceId); });
    if (lu) octets = *lu;
  }
  apercus_.insert(pieceId, octets);
  return octets;
}

// The player of an earlier build is taken back first, so the bytes and the waveform are read only
// when there is none under the key. Returns null when the bytes are not available; callers must
// check.
QWidget* SaisiePage::lecteur(const QString& pieceId, const QString& nomFichier) {
  const QString cle = QStringLiteral("lecteur:") + pieceId;
  if (QWidget* w = repris(cle)) return w;
  const std::optional<QByteArray> octets = apercu(pieceId);
  if (!octets) return nullptr;
  std::optional<QList<double>> onde;
  if (projet_) {
    // The waveform is optional: if reading it fails, the player is still built, with onde left
    // empty.
    if (auto lu = sansErreur<std::optional<QList<double>>>([&] { return onde::ondeGardee(*projet_, pieceId); })) onde = *lu;
  }
  auto* l = new LecteurAudio(appareil_, {.octets = *octets, .nomFichier = nomFichier, .onde = onde});
  l->setObjectName(QStringLiteral("lecteur-") + pieceId);
  return garder(cle, l);
}

// Needs an open interview, since ouvert_ is dereferenced. A failed read of the list gives no
// players, and an audio piece whose bytes are missing is skipped.
QList<QWidget*> SaisiePage::lecteurs(const Question& question) {
  QList<QWidget*> r;
  const auto liste = sansErreur<QList<PieceJointe>>([&] { return carnet_->piecesDe(*ouvert_, question); });
  for (const PieceJointe& p : liste.value_or(QList<PieceJointe>{}))
    if (p.genre == QLatin1String("audio"))
      if (QWidget* l = lecteur(p.id, p.nomFichier)) r << l;
  return r;
}

// --- Recording ---------------------------------------------------------------------

QWidget* SaisiePage::ligneEnregistrement(const QString& texte) {
  auto* t = new TmTexte(texte, TmTypo::corpsFort, TmCouleur::error);
  t->setObjectName(QStringLiteral("en-cours"));
  return t;
}

// battre asks for a rebuild every second while recording, so the live waveform is kept under a key
// instead of starting afresh at each beat. The language selector holds no state of its own and is
// made anew.
QList<QWidget*> SaisiePage::pendantEnregistrement() {
  QWidget* onde = repris(QStringLiteral("onde-directe"));
  if (!onde) onde = garder(QStringLiteral("onde-directe"), new OndeDirecte(appareil_));
  return {onde, choixLangue()};
}

QWidget* SaisiePage::choixLangue() {
  auto* s = new TmSelecteur(texteIu("Langue parlée dans l'enregistrement", "Language spoken in the recording"));
  s->setObjectName(QStringLiteral("langue-audio"));
  s->setLibelleAuDessus(true);
  QList<TmOption> options;
  bool connue = false;
  for (const LangueAudio& l : languesAudio()) {
    options << TmOption::de(l.code, l.nom);
    connue = connue || l.code == langueAudio_;
  }
  // A language typed in the dialog matches no code of the list. It gets an entry of its own,
  // placed before "Other language…", because the selector could not otherwise show the value set
  // below.
  if (!connue) options << TmOption::de(langueAudio_, traduction::nomLangue(langueAudio_));
  options << TmOption::de(autreLangue, texteIu("Autre langue…", "Other language…"), QStringLiteral("edit"));
  s->setOptions(options);
  s->setValeur(langueAudio_);
  s->setSurChangement([this](const QVariant& v) {
    if (v.toString() == autreLangue)
      autreLangueAudio();
    else
      choisirLangueAudio(v.toString());
  });
  return s;
}

// The selector is also on screen during a recording, so the language can still change before the
// file is stored.
void SaisiePage::choisirLangueAudio(const QString& code) {
  langueAudio_ = code;
  actualiser();
}

// The page can be destroyed while the dialog is open. The QPointer lives in the coroutine and
// turns null in that case, so no member may be touched before it is tested.
QCoro::Task<> SaisiePage::autreLangueAudio() {
  QPointer<SaisiePage> moi(this);
  const std::optional<QString> nom = co_await dialogues_saisie::demanderLangue(this);
  if (!moi) co_return;
  if (nom) langueAudio_ = *nom;
  // Also after a cancel: the selector shows the language in force again.
  actualiser();
}

QCoro::Task<> SaisiePage::demarrerAudio(ModeAudio mode) {
  QPointer<SaisiePage> moi(this);
  // A start is ignored while a recording runs, whichever of the modes it has.
  if (mode_) co_return;
  const bool demarre = co_await appareil_.demarrerAudio(true);
  if (!moi) co_return;
  // The mode is set only once the device has accepted, so a refused start leaves no recording
  // state to undo. A successful one also clears the message left by an earlier refusal.
  if (demarre) {
    message_.reset();
    mode_ = mode;
    temps_ = std::chrono::seconds(0);
    // The timer is made for the first recording and reused by the later ones. This arms one beat;
    // battre arms the next.
    if (!horloge_) horloge_ = nouvelleMinuterie();
    horloge_->demarrer(1000, [this] { battre(); });
  } else {
    message_ = texteIu("Le micro n'est pas disponible. Autorisez-le dans les réglages de l'appareil.",
                       "The microphone is not available. Allow it in the device settings.");
  }
  actualiser();
}

QCoro::Task<> SaisiePage::arreterAudio() {
  QPointer<SaisiePage> moi(this);
  // The mode and the question are copied before the wait: mode_ is cleared just below, and
  // courante_ may name another question by the time the file arrives.
  const std::optional<ModeAudio> mode = mode_;
  const std::optional<QString> questionId = courante_;
  if (horloge_) horloge_->arreter();
  mode_.reset();
  const std::optional<FichierRecu> fichier = co_await appareil_.arreterAudio();
  if (!moi) co_return;
  // The question is found again by its id instead of keeping a pointer across the wait. With no
  // file, question, mode or open interview, nothing is stored and the page is just rebuilt; a
  // second stop ends here, its mode being empty.
  const Question* q = questionId ? questionParId(*questionId) : nullptr;
  if (fichier && q && mode && ouvert_) {
    // A recording that is itself the answer goes through garderPiece; the other modes attach the
    // file to the question.
    if (*mode == ModeAudio::reponse) {
      garderPiece(*q, *fichier);
    } else {
      // Declared outside both lambdas: the inner one fills it, and the cache needs it after the
      // write.
      QString id;
      const bool fait = ecrire([&] {
        // The attachment, its language and its waveform go into one transaction, so that they are
        // stored together. joindre comes first because the two other calls need the id it returns.
        projet_->transaction([&] {
          id = carnet_->joindre(*ouvert_, *q, fichier->octets, QStringLiteral("audio"), fichier->type, fichier->nom);
          noterLangue(id);
          onde::garderOnde(*projet_, id, fichier->onde);
        });
      });
      // The cache and the oral mark follow only a successful write. Caching the bytes spares
      // lecteur a read; the mark in oraux_ makes pieces leave the recordings of a text question
      // out of its list.
      if (fait) {
        apercus_.insert(id, fichier->octets);
        if (*mode == ModeAudio::oral) oraux_.insert(q->id);
      }
    }
  }
  actualiser();
}

// The duration is a count of beats: after 65 of them temps_ is 65 s. Each beat arms the next, so
// the chain ends by itself once mode_ is empty, and the rebuild refreshes the duration on the stop
// button.
void SaisiePage::battre() {
  if (!mode_) return;
  temps_ += std::chrono::seconds(1);
  horloge_->demarrer(1000, [this] { battre(); });
  actualiser();
}

void SaisiePage::ouvrirCarteEnregistrement(const std::optional<QString>& question) {
  // The card is tied to a question id, so it shows only under that question; an empty value closes
  // it.
  carteEnregistrement_ = question;
  actualiser();
}

// --- Photos, notes, removals -------------------------------------------------------

QCoro::Task<> SaisiePage::photo(const Question& question, bool commeReponse) {
  // Copied before the wait, as the reference may no longer hold afterwards. The question is looked
  // up again by this id, and the photo is dropped if it is gone.
  const QString id = question.id;
  // An empty result ends the coroutine before any member is touched.
  const auto choix = co_await choix_fichier::attendre(this, [this] { return appareil_.prendrePhoto(); });
  if (!choix) co_return;
  if (choix->refus) {
    message_ = *choix->refus;
    actualiser();
    co_return;
  }
  const std::optional<FichierRecu>& fichier = choix->choisi;
  // Leaving without choosing a file changes nothing, so an earlier message stays and no rebuild is
  // asked for.
  if (!fichier || !ouvert_) co_return;
  const Question* q = questionParId(id);
  if (!q) co_return;
  message_.reset();
  if (commeReponse) {
    garderPiece(*q, *fichier);
  } else {
    QString pieceId;
    // On success the bytes enter the cache under the new id; on failure pieceId is not used and
    // the message tells the interviewer to try again.
    if (ecrire([&] {
          pieceId = carnet_->joindre(*ouvert_, *q, fichier->octets, QStringLiteral("image"), fichier->type, fichier->nom);
        }))
      apercus_.insert(pieceId, fichier->octets);
    else
      message_ = texteIu("La photo n'a pas pu être gardée. Réessayez.", "The photo could not be saved. Try again.");
  }
  actualiser();
}

QCoro::Task<> SaisiePage::note(const Question& question) {
  QPointer<SaisiePage> moi(this);
  const QString id = question.id;
  // A named copy: GCC 12 loses the count of a conditional temporary handed to a coroutine.
  const QString actuelle = ouvert_ ? ouvert_->notes.value(id) : QString();
  const std::optional<QString> texte = co_await dialogues_saisie::demanderNote(this, actuelle);
  // A cancelled dialog gives no value and writes nothing. An empty text is a value and does go to
  // noter.
  if (!moi || !texte || !ouvert_) co_return;
  if (const Question* q = questionParId(id)) ecrire([&] { carnet_->noter(*ouvert_, *q, *texte); });
  actualiser();
}

void SaisiePage::retirerPiece(const QString& pieceId) {
  // The cached bytes go only if the removal was written; otherwise the piece is still listed and
  // keeps them. The rebuild happens in both cases.
  if (ecrire([&] { carnet_->retirerPiece(pieceId); })) apercus_.remove(pieceId);
  actualiser();
}

// --- The attachments area ----------------------------------------------------------

QWidget* SaisiePage::pieces(const Question& q) {
  auto* w = disposition::colonne(TmEcart::moyen);
  w->setObjectName(QStringLiteral("pieces"));
  auto* c = disposition::couche(w);
  // True for a text question, in a study that allows spoken answers, once one has been recorded or
  // the oral choice is on. Its recordings are then left out of the list below.
  const bool ongletOral = (q.type == QLatin1String("texte_court") || q.type == QLatin1String("texte_long")) &&
                          genres::reponseOralePossible(genreEtude_) &&
                          (oraux_.contains(q.id) || choixOral_.value(q.id, false));
  const auto liste = sansErreur<QList<PieceJointe>>([&] { return carnet_->piecesDe(*ouvert_, q); });
  int audios = 0, photos = 0;
  for (const PieceJointe& p : liste.value_or(QList<PieceJointe>{})) {
    const bool audio = p.genre == QLatin1String("audio");
    // Recordings and photos are numbered apart, in list order: audio, photo, audio gives "Audio
    // 1", "Photo 1", "Audio 2". The number is not stored, so removing the first recording renames
    // the second to "Audio 1".
    const QString nom = audio ? QStringLiteral("Audio %1").arg(++audios) : QStringLiteral("Photo %1").arg(++photos);
    if (audio && ongletOral) continue;
    auto* bloc = disposition::colonne(TmEcart::petit);
    bloc->setObjectName(QStringLiteral("piece-") + p.id);
    auto* b = disposition::couche(bloc);
    auto* rangee = new QHBoxLayout;
    rangee->setSpacing(TmEcart::moyen);
    // A photo without a usable image falls back to an icon, so the row keeps its name and its
    // remove button.
    QWidget* vignette = audio ? nullptr : image(p.id, nom, true);
    if (!vignette)
      vignette = new TmIcone(audio ? QStringLiteral("mic") : QStringLiteral("photo_camera"), 24, TmCouleur::onSurfaceVariant);
    rangee->addWidget(vignette);
    auto* t = new TmTexte(nom, TmTypo::corpsFort, TmCouleur::onSurface);
    t->setObjectName(QStringLiteral("nom-piece"));
    rangee->addWidget(t, 1, Qt::AlignVCenter);
    auto* retirer = new TmBoutonIcone(QStringLiteral("delete_outline"), texteIu("Retirer ", "Remove ") + nom);
    retirer->setObjectName(QStringLiteral("retirer"));
    // The id is captured by value because p ends with the loop, long before a press.
    retirer->setAction([this, id = p.id] { retirerPiece(id); });
    rangee->addWidget(retirer);
    b->addLayout(rangee);
    if (audio)
      if (QWidget* l = lecteur(p.id, p.nomFichier)) b->addWidget(l);
    c->addWidget(bloc);
  }

  if (const QString n = ouvert_->notes.value(q.id); !n.isEmpty()) {
    auto* rangee = new QWidget;
    rangee->setObjectName(QStringLiteral("note"));
    auto* r = new QHBoxLayout(rangee);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(TmEcart::petit);
    r->addWidget(new TmIcone(QStringLiteral("sticky_note_2"), 20, TmCouleur::onSurfaceVariant), 0, Qt::AlignTop);
    r->addWidget(new TmTexte(n, TmTypo::corps, TmCouleur::onSurface), 1);
    c->addWidget(rangee);
  }

  // Comparing an empty optional with a value is false, so with no recording and no open card
  // neither branch runs. A running attachment recording takes the place of the card.
  if (mode_ == ModeAudio::piece) {
    for (QWidget* x : pendantEnregistrement()) c->addWidget(x);
  } else if (carteEnregistrement_ == q.id) {
    auto* contenu = disposition::colonne(TmEcart::moyen);
    auto* cc = disposition::couche(contenu);
    cc->addWidget(choixLangue());
    auto* boutons = new QHBoxLayout;
    boutons->setSpacing(TmEcart::petit);
    auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
    annuler->setObjectName(QStringLiteral("annuler-enregistrement"));
    annuler->setAction([this] { ouvrirCarteEnregistrement(std::nullopt); });
    auto* commencer = new TmBouton(texteIu("Commencer l'enregistrement", "Start recording"), TmGenreBouton::principal);
    commencer->setObjectName(QStringLiteral("commencer-enregistrement"));
    commencer->setIcone(QStringLiteral("fiber_manual_record"));
    // While another recording runs, the button is shown without an action.
    if (!mode_)
      commencer->setAction([this] {
        // The card closes before the start is attempted. If the microphone is refused, the message
        // appears and the card has to be opened again.
        carteEnregistrement_.reset();
        demarrerAudio(ModeAudio::piece);
      });
    boutons->addStretch(1);
    boutons->addWidget(annuler);
    boutons->addWidget(commencer);
    cc->addLayout(boutons);
    auto* carte = new TmCarte(contenu);
    carte->setObjectName(QStringLiteral("carte-enregistrement"));
    c->addWidget(carte);
  }

  auto* rangee = new QWidget;
  auto* r = new QHBoxLayout(rangee);
  r->setContentsMargins(0, 0, 0, 0);
  r->setSpacing(TmEcart::petit);
  auto* audio = new TmBouton(QStringLiteral("Audio"), TmGenreBouton::secondaire);
  audio->setObjectName(QStringLiteral("audio"));
  // The same button starts and stops. During the recording its label is only the duration, so the
  // accessible name adds the word for stopping. In the other modes it stays visible without an
  // action.
  if (mode_ == ModeAudio::piece) {
    audio->setLibelle(saisie::duree(temps_));
    audio->setIcone(QStringLiteral("stop"));
    audio->setAccessibleName(texteIu("Arrêter ", "Stop ") + saisie::duree(temps_));
    audio->setAction([this] { arreterAudio(); });
  } else {
    audio->setIcone(QStringLiteral("mic"));
    if (!mode_) audio->setAction([this, id = q.id] { ouvrirCarteEnregistrement(id); });
  }
  auto* photo = new TmBouton(QStringLiteral("Photo"), TmGenreBouton::secondaire);
  photo->setObjectName(QStringLiteral("photo-piece"));
  photo->setIcone(QStringLiteral("photo_camera"));
  // The lambda refers to the question itself, which must therefore live as long as this button.
  // "this->" is needed because the local variable hides the method of the same name.
  photo->setAction([this, &q] { this->photo(q, false); });
  auto* note = new TmBouton(QStringLiteral("Note"), TmGenreBouton::secondaire);
  note->setObjectName(QStringLiteral("note-bouton"));
  note->setIcone(QStringLiteral("sticky_note_2"));
  note->setAction([this, &q] { this->note(q); });
  // Equal stretch gives the three buttons the same share of the row.
  for (TmBouton* bouton : {audio, photo, note}) {
    bouton->setPleineLargeur(true);
    r->addWidget(bouton, 1);
  }
  c->addWidget(rangee);
  return w;
}

}  // namespace tessamuro
