// The transcription and translation screen's frame: loading, the header, the
// order of the content, the spoken language, the whole-recording
// transcription, the model download, the AI block and the pouring. The
// passages, versions and voice notes are in traduction_page_passages.cpp.
#include "features/audio/traduction_page.h"

#include "audio/onde.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_ia.h"
#include "design/dialogue.h"
#include "design/disposition.h"
#include "design/flux.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/reconstruction.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/audio_projet.h"
#include "projet/erreur_projet.h"
#include "projet/fichier_projet.h"
#include "questionnaire/modele.h"
#include "systeme/temps.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

namespace tessamuro {

namespace {

constexpr int largeurColonne = 720;
// The drop-down's value of "Other language": no language code looks like it.
const QString autreLangue = QStringLiteral("*");

QString texteErreurLecture() {
  return texteIu("L'enregistrement n'a pas pu être lu dans le projet.",
                 "The recording could not be read from the project.");
}

QString texteRienTranscrit() {
  return texteIu("La transcription automatique n'a rien donné. Écrivez le texte, ou essayez l'IA.",
                 "Automatic transcription gave nothing. Type the text, or try AI.");
}

// Tells a language picked from the drop-down from one typed by hand; the latter is shown under
// "Other language" with its name in a field.
bool dansLaListe(const QString& code) {
  for (const LangueAudio& l : languesAudio())
    if (l.code == code) return true;
  return false;
}

TmBouton* bouton(const QString& cle, const QString& libelle, TmGenreBouton genre, const QString& icone,
                 std::function<void()> action) {
  auto* b = new TmBouton(libelle, genre);
  b->setObjectName(cle);
  if (!icone.isEmpty()) b->setIcone(icone);
  if (action) b->setAction(std::move(action));
  return b;
}

// A row that wraps on a narrow screen rather than cutting its buttons.
QWidget* rangee(const QList<QWidget*>& elements) {
  auto* w = new QWidget;
  auto* l = new TmFlux(w, TmEcart::petit, TmEcart::petit);
  for (QWidget* e : elements) l->addWidget(e);
  return w;
}

QWidget* attente(const QString& texte) {
  auto* roue = new TmRoue;
  auto* t = new TmTexte(texte, TmTypo::corps, TmCouleur::onSurfaceVariant);
  t->setObjectName(QStringLiteral("texte-attente"));
  auto* r = rangee({roue, t});
  r->setObjectName(QStringLiteral("attente"));
  return r;
}

}  // namespace

namespace traduction_page {

namespace {

// Only these two kinds of exception become false; the others go through to the caller. What the
// operation changed before it failed is not undone, so a caller must not rely on variables filled
// halfway.
bool sansErreurDeFichier(const std::function<void()>& acces) {
  try {
    acces();
    return true;
  } catch (const ErreurProjet&) {
  } catch (const std::filesystem::filesystem_error&) {
  }
  return false;
}

}  // namespace

bool avecFichier(const QString& chemin, const std::function<void(FichierProjet&)>& operation) {
  return sansErreurDeFichier([&] { FichierProjet::avec(chemin, operation); });
}

bool avecEcriture(const QString& chemin, const std::function<void(FichierProjet&)>& operation) {
  return sansErreurDeFichier([&] { FichierProjet::avecEcriture(chemin, operation); });
}

QString auteurIa() { return texteIu("Assistant Tessamuro", "Tessamuro assistant"); }

QCoro::Task<bool> demander(QWidget* contexte, QString titre, QString message, QString oui) {
  // The dialog may be destroyed while its answer is awaited; the guarded pointer is then null and
  // the deleteLater below is skipped. The texts are taken by value because the coroutine outlives
  // the call that started it.
  QPointer<TmDialogue> d = new TmDialogue(titre, new TmTexte(message, TmTypo::corps, TmCouleur::onSurface), contexte);
  d->setObjectName(QStringLiteral("confirmation"));
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([d] { d->reject(); });
  auto* accepter = new TmBouton(oui, TmGenreBouton::principal);
  accepter->setObjectName(QStringLiteral("accepter"));
  accepter->setAction([d] { d->accept(); });
  d->setActions({annuler, accepter});
  const bool accepte = co_await TmDialogue::attendre(d.data());
  if (d) d->deleteLater();
  co_return accepte;
}

}  // namespace traduction_page

// --- Life of the screen ------------------------------------------------------------------------

TraductionPage::TraductionPage(Entrees entrees, QWidget* parent)
    : QWidget(parent), e_(std::move(entrees)), appareil_(*e_.appareil) {
  // These three controllers belong to the screen and not to the fields that show them, so what was
  // typed survives each rebuild of the body.
  auteur_ = new TmControleurTexte({}, this);
  autreLangue_ = new TmControleurTexte({}, this);
  consigne_ = new TmControleurTexte({}, this);
  confirmerRemplacement = [this]() -> QCoro::Task<bool> {
    return traduction_page::demander(
        this, texteIu("Remplacer le texte ?", "Replace the text?"),
        texteIu("Le texte de la transcription automatique sera remplacé par celui de l'IA.",
                "The text of the automatic transcription will be replaced by the AI's."),
        texteIu("Remplacer", "Replace"));
  };
  copier = [](const QString& texte) { QApplication::clipboard()->setText(texte); };

  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);
  entete_ = new TmBarreHaute(texteIu("Traduire et transcrire", "Translate and transcribe"));
  entete_->setObjectName(QStringLiteral("entete"));
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back_rounded"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("retour"));
  retour->setAction([this] { emit fermee(true); });
  entete_->setDebut(retour);
  racine->addWidget(entete_);
  // The header stays outside the rebuilt part: it is made once, and corps only updates it.
  reconstruction_ = new TmReconstruction(this, racine, [this] { return corps(); }, 1);
  // No record has been read yet, so this first build shows the loading wheel.
  reconstruire();
  // Loading waits for the first frame, so the screen shows at once.
  QPointer<TraductionPage> moi(this);
  QTimer::singleShot(0, this, [moi] {
    if (moi) moi->charger();
  });
}

TraductionPage::~TraductionPage() {
  // The players go while the controllers they hold still exist: each stops
  // its own playback and lets go of its controller.
  delete reconstruction_;
  // The device services outlive the screen, so a playback or a recording that is not ended here
  // would go on without it.
  appareil_.arreterEcoute();
  if (passageEnregistre_) appareil_.annulerAudio();
}

// Notes the failure in erreur_ but does not rebuild: the caller has to, or the old content stays
// on view.
bool TraductionPage::avecFichier(const std::function<void(FichierProjet&)>& operation) {
  if (traduction_page::avecFichier(e_.chemin, operation)) return true;
  erreur_ = true;
  return false;
}

// As with avecFichier, a failure only sets erreur_; showing it is left to the caller.
bool TraductionPage::avecEcriture(const std::function<void(FichierProjet&)>& operation) {
  if (traduction_page::avecEcriture(e_.chemin, operation)) return true;
  erreur_ = true;
  return false;
}

QCoro::Task<> TraductionPage::charger() {
  // The screen can be closed during any of the waits below. After each one this pointer is tested
  // before a member is touched, and the awaited value is held in a local until then.
  QPointer<TraductionPage> moi(this);
  std::optional<TraductionAudio> lue;
  const bool lu = avecFichier([&](FichierProjet& f) {
    // When no recording has this id, the default file name stays and there is no question.
    for (const auto& [piece, repondant] : f.audios()) {
      if (piece.id != e_.audioId) continue;
      nomFichier_ = piece.nomFichier;
      questionId_ = piece.variableId;
    }
    octets_ = f.pieceJointe(e_.audioId);
    // The first language of the questionnaire is taken as the project's; without one, French
    // stays.
    if (const std::optional<Questionnaire> q = f.questionnaire(); q && !q->langues.isEmpty())
      langueProjet_ = q->langues.first();
    onde_ = onde::ondeGardee(f, e_.audioId);
    lue = traduction::lireTraduction(f, e_.audioId);
    // Voice notes are loaded in the same opening of the file, each id once. A note whose bytes are
    // missing is left out and does not fail the loading.
    for (const PassageAudio& p : std::as_const(lue->passages))
      for (const Traduction& v : p.traductions)
        if (v.note && !notes_.contains(*v.note))
          if (const std::optional<QByteArray> note = f.pieceJointe(*v.note)) notes_.insert(*v.note, *note);
  });
  // A recording whose bytes are missing is treated like a file that could not be read.
  if (!lu || !octets_) {
    erreur_ = true;
    reconstruire();
    co_return;
  }
  if (appareil_.transcriptionPossible()) {
    const bool present = co_await appareil_.modeleTranscriptionPresent();
    if (!moi) co_return;
    modelePresent_ = present;
  }
  // The record is completed in a local copy, and traduction_ is set only at the end. Until then
  // the actions that test traduction_ do nothing. The order matters: the cutting into passages
  // uses both the duration and the language found before it.
  TraductionAudio t = *lue;
  // A duration of 0 means that it is not known. If the device cannot tell it either, it stays 0
  // and no duration is shown.
  if (t.duree == 0) {
    const std::optional<std::chrono::milliseconds> d = co_await appareil_.dureeAudio(*octets_, nomFichier_);
    if (!moi) co_return;
    if (d && d->count() > 0) t = t.copier({.duree = d->count()});
  }
  // The project's language is assumed only for a record that is still blank; one that already has
  // passages keeps its missing language.
  if (t.langue.isEmpty() && t.passages.isEmpty()) t = t.copier({.langue = langueProjet_});
  if (t.passages.isEmpty() && !t.langue.isEmpty()) t = t.copier({.passages = decoupage(t)});
  // A language outside the list is stored under its own name, which goes back into the name field.
  if (!t.langue.isEmpty() && !dansLaListe(t.langue)) autreLangue_->setTexte(t.langue);
  if (const QStringList auteurs = t.auteurs(); !auteurs.isEmpty()) auteur_->setTexte(auteurs.last());
  // Nothing is stored yet: what was computed here goes with the first change.
  traduction_ = t;
  reconstruire();
}

void TraductionPage::garder(const TraductionAudio& t, std::optional<int> enPlace) {
  // The file is written first. If that fails, traduction_ keeps the last stored record and the
  // rebuild shows the error, so the screen never presents a change that was not saved.
  if (!avecEcriture([&](FichierProjet& f) { traduction::enregistrerTraduction(f, t); })) {
    reconstruire();
    return;
  }
  traduction_ = t;
  // A keystroke takes the first path, since a rebuild would replace the field being typed in.
  if (enPlace) actualiser(*enPlace);
  else reconstruire();
}

void TraductionPage::dire(const QString& texte, TmGenreAlerte genre) {
  // There is one message at a time: a new one replaces the one on view.
  message_ = std::make_pair(texte, genre);
  reconstruire();
}

void TraductionPage::fermerMessage() {
  message_.reset();
  reconstruire();
}

QList<PassageAudio> TraductionPage::decoupage(const TraductionAudio& t) const {
  // A language that can be transcribed gets a single passage over the whole recording: 95,000 ms
  // gives one passage from 0 to 95,000. Any other language is cut into passages by decouper.
  if (traduction::langueTranscriptible(t.langue)) return QList<PassageAudio>{PassageAudio{0, t.duree, {}}};
  return traduction::decouper(t.duree);
}

bool TraductionPage::modeTranscription() const {
  if (!traduction_) return false;
  if (traduction_->transcriptible()) return true;
  // A whole text stays one text when its language changes. If a recording is transcribed and then
  // given a language that cannot be transcribed, choisirLangue keeps its single passage because it
  // has a version, and this test keeps the whole-text view.
  return traduction_->passages.size() == 1 && !traduction_->passages.first().traductions.isEmpty();
}

bool TraductionPage::peutTraduire() const {
  // Translation is offered only towards another language: a recording with no language, or already
  // in the project's, gives false.
  return traduction_ && !traduction_->langue.isEmpty() && traduction_->langue != langueProjet_;
}

QString TraductionPage::sousTitre() const {
  if (!traduction_) return e_.titre;
  QStringList parts{e_.titre};
  const TraductionAudio& t = *traduction_;
  if (!t.langue.isEmpty()) parts << traduction::nomLangue(t.langue);
  // The count is for languages worked passage by passage, giving for instance "Title · Language ·
  // 2 of 5 passages translated".
  if (!t.langue.isEmpty() && !t.transcriptible() && !t.passages.isEmpty())
    parts << texteIu("%1 passages traduits sur %2", "%1 of %2 passages translated")
                 .arg(t.traduits())
                 .arg(t.passages.size());
  return parts.join(QStringLiteral(" · "));
}

// --- Language ----------------------------------------------------------------------------------

void TraductionPage::choisirLangue(const QString& code) {
  // Choosing the current language again would write the file for nothing.
  if (!traduction_ || code == traduction_->langue) return;
  // The text controllers are tied to passage and version numbers and were filled from the old
  // record, so they go before the passages can change.
  libererChamps();
  TraductionAudio t = traduction_->copier({.langue = code});
  // Also true when there are no passages at all, so a record without any gets its first cutting
  // here.
  const bool aucuneVersion = std::all_of(t.passages.begin(), t.passages.end(),
                                         [](const PassageAudio& p) { return p.traductions.isEmpty(); });
  // Passages are cut again only while nothing has been written in them: a new cutting starts with
  // empty passages and would drop the versions.
  if (aucuneVersion) t = t.copier({.passages = decoupage(t)});
  garder(t);
}

// --- Whole-recording transcription and the model --------------------------------------------------

QCoro::Task<> TraductionPage::transcrire() {
  // occupe_ is both the text shown while waiting and the lock against a second transcription.
  if (!traduction_ || !octets_ || occupe_) co_return;
  QPointer<TraductionPage> moi(this);
  occupe_ = texteIu("Transcription en cours", "Transcribing");
  reconstruire();
  const std::optional<Transcription> resultat =
      co_await appareil_.transcrireAudio(*octets_, nomFichier_, traduction_->langue);
  if (!moi) co_return;
  occupe_.reset();
  // No result and a blank result are handled alike: the user is told to type the text or to try
  // the AI, and the record is not touched.
  const QString texte = resultat ? resultat->texte.trimmed() : QString();
  if (texte.isEmpty() || !traduction_) {
    dire(texteRienTranscrit(), TmGenreAlerte::avertissement);
    co_return;
  }
  placerTranscription(texte, resultat->phrases);
}

void TraductionPage::placerTranscription(const QString& texte, const QList<PhraseTranscrite>& phrases) {
  // The controller still holds the old text. Once it is out of the table, the next build makes one
  // from the new record. deleteLater is used because the field on view still works with it until
  // that build.
  if (TmControleurTexte* c = champs_.take({0, 0})) c->deleteLater();
  // Passage 0, version 0 is where transcription mode shows its single text. It is marked automatic
  // and not yet checked, and keeps the sentences given with it.
  remplacer(0, 0,
            Traduction{.auteur = nomAuteur(), .date = temps::instant(), .texte = texte, .automatique = true,
                       .relue = false, .phrases = phrases});
}

std::function<void(double)> TraductionPage::suiviTelechargement() {
  // The download may still report progress after the screen has gone; such a report is dropped.
  QPointer<TraductionPage> moi(this);
  return [moi](double fraction) {
    if (!moi) return;
    moi->progression_ = fraction;
    moi->reconstruire();
  };
}

QCoro::Task<> TraductionPage::telecharger() {
  // progression_ is at once the share done, from 0 to 1, and the sign that a download is running,
  // so a second call returns here.
  if (progression_) co_return;
  QPointer<TraductionPage> moi(this);
  progression_ = 0.0;
  reconstruire();
  // A named callback: a temporary one in the awaited call was destroyed twice
  // under GCC 12.
  const std::function<void(double)> suivi = suiviTelechargement();
  const bool present = co_await appareil_.telechargerModeleTranscription(suivi);
  if (!moi) co_return;
  // Cleared before dire, whose rebuild would otherwise still draw the progress bar. After a
  // failure modelePresent_ is false, so the same rebuild offers the download button again.
  progression_.reset();
  modelePresent_ = present;
  if (present)
    dire(texteIu("Le modèle de transcription est sur l'appareil. Il fonctionne désormais sans connexion.",
                 "The transcription model is on the device. It now works offline."));
  else
    dire(texteIu("Le téléchargement a échoué. Vérifiez la connexion, puis réessayez.",
                 "The download failed. Check the connection, then try again."),
         TmGenreAlerte::erreur);
}

// --- AI ---------------------------------------------------------------------------------------

QString TraductionPage::contexteIa(const QString& code) {
  // Left unset, it means that the file could not be opened; an empty text is a valid context with
  // nothing to say.
  std::optional<QString> contexte;
  avecFichier([&](FichierProjet& f) { contexte = traduction_page::contexteAudioIa(f, code, questionId_); });
  if (contexte) return *contexte;
  // The project file failed (the screen shows it): the language alone.
  return code.isEmpty() ? QString() : QStringLiteral("Langue parlée indiquée : %1").arg(code);
}

QString TraductionPage::consigneIa(const QString& consigne, TacheIa tache) {
  // An instruction typed by the user replaces the standard one entirely; it is not added to it.
  return consigne.isEmpty() ? traduction_page::consigneStandard(tache) : consigne;
}

QCoro::Task<> TraductionPage::demanderIa(TacheIa tache) {
  if (!e_.ia || !octets_ || iaOccupee_) co_return;
  QPointer<TraductionPage> moi(this);
  // The instruction and the language are read before the first wait, so what the user changes
  // during the request does not affect it.
  const QString consigne = consigne_->texte().trimmed();
  const QString code = traduction_ ? traduction_->langue : QString();
  iaOccupee_ = true;
  erreurIa_.reset();
  // A text that found no place earlier is dropped here; it can no longer be copied once a new
  // request starts.
  texteNonPlace_.reset();
  reconstruire();
  // Preparing the pieces and sending them go on even if the screen is closed meanwhile, so the
  // device and AI services must outlive the request and not only the screen.
  const QList<PieceIa> pieces = co_await traduction_page::piecesAudioIa(appareil_, *octets_, nomFichier_);
  if (!moi) co_return;
  const QString contexte = contexteIa(code);
  const QString instruction = consigneIa(consigne, tache);
  std::optional<traduction_page::ResultatAudioIa> resultat;
  // An unexpected exception is held back until the busy state has been cleared. Thrown straight
  // on, it would leave iaOccupee_ set, the wheel turning and the AI buttons without action.
  std::exception_ptr autre;
  try {
    resultat = co_await traduction_page::demanderAudioIa(*e_.ia, instruction, contexte, pieces, e_.projetId, tache);
  } catch (...) {
    autre = std::current_exception();
  }
  if (!moi) co_return;
  // Empty only when an exception was caught above; a refusal comes back inside the result with the
  // text obtained so far.
  if (resultat) {
    // What was answered before a refusal is placed all the same.
    co_await placerIa(resultat->texte);
    // placerIa may have waited for the user's answer in a dialog, so the screen is tested once
    // more.
    if (!moi) co_return;
    if (resultat->erreur) erreurIa_ = ia_commun::texteRefusIa(AppLocalizations::of(), resultat->erreur->refus());
  }
  iaOccupee_ = false;
  reconstruire();
  // Comes last, when the screen is usable again, so that the caller still learns of the failure.
  if (autre) std::rethrow_exception(autre);
}

QCoro::Task<> TraductionPage::placerIa(QString texte) {
  // A blank answer changes nothing and shows nothing; a refusal, if there was one, is shown by
  // demanderIa.
  if (texte.trimmed().isEmpty() || !traduction_) co_return;
  QPointer<TraductionPage> moi(this);
  const traduction::PlaceIa place = traduction::placeIa(*traduction_);
  // Three cases follow: no place leaves the text aside, a place to confirm asks the user first,
  // and any other takes the text at once.
  bool placer = place != traduction::PlaceIa::aucune;
  if (place == traduction::PlaceIa::aConfirmer) {
    placer = co_await confirmerRemplacement();
    if (!moi) co_return;
  }
  // Built from the record as it is after the dialog, not from the one seen before it, so a change
  // made in between is not overwritten.
  const std::optional<TraductionAudio> t =
      placer && traduction_ ? traduction::avecTexteIa(*traduction_, texte, traduction_page::auteurIa()) : std::nullopt;
  if (!t) {
    // Reached when there is no place and also when the user declines: the text is kept on screen
    // with a copy button, so the answer is not lost.
    texteNonPlace_ = texte;
    reconstruire();
    co_return;
  }
  // Released before garder rebuilds, so that the fields are filled from the new record and not
  // from what they held.
  libererChamps();
  garder(*t);
  // garder reports a failed write through erreur_ alone; without this test a success would be
  // announced for a text that was not stored.
  if (!erreur_) dire(texteIu("Texte de l'IA placé ci-dessous : relisez-le.", "AI text placed below: review it."));
}

// --- Pouring ------------------------------------------------------------------------------------

QCoro::Task<> TraductionPage::verser() {
  if (!traduction_ || traduction_->texte().isEmpty()) co_return;
  // Read before the pouring, as it decides which of the two messages is shown afterwards.
  const bool relue = traduction_->relue();
  std::optional<TraductionAudio> versee;
  const TraductionAudio t = *traduction_;
  avecEcriture([&](FichierProjet& f) { versee = traduction::verserDansLeCorpus(f, t, e_.repondantId, e_.titre); });
  // Still unset when the project file failed before the text was poured; the rebuild then shows
  // the error.
  if (!versee) {
    reconstruire();
    co_return;
  }
  // The record given back by the pouring replaces the one on view, so the rebuild in dire shows
  // its new state.
  traduction_ = versee;
  dire(relue ? texteIu("Le texte est versé dans le corpus, marqué relu, lié à l'audio et à la personne interrogée.",
                       "The text is added to the corpus, marked as checked, linked to the recording and to the person "
                       "interviewed.")
             : texteIu("Le texte est versé dans le corpus comme brouillon : des passages restent à relire.",
                       "The text is added to the corpus as a draft: some passages remain to check."));
}

// --- Layout -------------------------------------------------------------------------------------

void TraductionPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool large = width() >= TmGabarit::largeurCompacte;
  // Only crossing the compact width rebuilds the body; other changes of size are left to the
  // layouts.
  if (large == large_) return;
  large_ = large;
  reconstruire();
}

void TraductionPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

TmBouton* TraductionPage::boutonVerser() {
  // Each build places this button once, in the header on a wide screen or at the foot on a narrow
  // one, and verser_ follows the latest. It starts without an action: actualiserVerser gives it
  // one if there is text.
  verser_ = bouton(QStringLiteral("verser"), texteIu("Verser le texte dans le corpus", "Add the text to the corpus"),
                   TmGenreBouton::principal, QStringLiteral("local_library"), {});
  actualiserVerser();
  return verser_;
}

void TraductionPage::actualiserVerser() {
  // Null before the first button is made and after the one last made has been destroyed with its
  // place.
  if (!verser_) return;
  if (traduction_ && !traduction_->texte().isEmpty()) verser_->setAction([this] { verser(); });
  else verser_->setAction({});
}

void TraductionPage::actualiserEntete() {
  entete_->setCompact(!large_);
  entete_->setSousTitre(sousTitre());
  // On a narrow screen the header loses its button, and corps puts it at the foot. After a read
  // error there is none at all.
  if (large_ && !erreur_) {
    entete_->setActions({boutonVerser()});
  } else {
    entete_->setActions({});
  }
}

void TraductionPage::reconstruire() { reconstruction_->reconstruire(); }

QWidget* TraductionPage::corps() {
  actualiserEntete();
  // These tables point to widgets of the previous build, which this one replaces.
  vuesVersions_.clear();
  vuesPassages_.clear();
  auto* corps = disposition::colonne(0);
  corps->setObjectName(QStringLiteral("corps"));
  QVBoxLayout* c = disposition::couche(corps);
  // The error is tested first, so it hides even a record that was loaded before the file failed.
  if (erreur_) {
    auto* alerte = new TmAlerte(texteErreurLecture(), TmGenreAlerte::erreur);
    alerte->setObjectName(QStringLiteral("erreur"));
    auto* colonne = disposition::colonne(0, {TmEcart::large, TmEcart::large, TmEcart::large, TmEcart::large});
    disposition::couche(colonne)->addWidget(alerte);
    disposition::couche(colonne)->addStretch(1);
    c->addWidget(colonne, 1);
  } else if (!traduction_) {
    auto* roue = new TmRoue;
    roue->setObjectName(QStringLiteral("chargement"));
    c->addStretch(1);
    c->addWidget(roue, 0, Qt::AlignCenter);
    c->addStretch(1);
  } else {
    const int marge = large_ ? TmEcart::large : TmEcart::normal;
    auto* zone = new QWidget;
    auto* centre = new QHBoxLayout(zone);
    centre->setContentsMargins(marge, marge, marge, marge);
    // The factors 1, 1000 and 1 give the content almost the whole width. Once it reaches its
    // maximum of 720, the two sides share what is left and keep it centred.
    centre->addStretch(1);
    centre->addWidget(contenu(), 1000);
    centre->addStretch(1);
    auto* defilement = disposition::defilement(zone);
    defilement->setObjectName(QStringLiteral("defilement"));
    c->addWidget(defilement, 1);
    // The foot is added beside the scroll area and not inside it, so the button stays in sight
    // whatever the scroll position.
    if (!large_) {
      auto* pied = new QWidget;
      auto* l = new QHBoxLayout(pied);
      l->setContentsMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal);
      TmBouton* verser = boutonVerser();
      verser->setPleineLargeur(true);
      l->addWidget(verser);
      c->addWidget(pied);
    }
  }
  return corps;
}

// The same player from build to build, so that a rebuild never stops a playback.
LecteurAudio* TraductionPage::lecteur(const QString& cle, const std::function<LecteurAudio*()>& creer) {
  // The prefix sets the players apart from other widgets kept by key; the cast relies on nothing
  // but players being stored under it.
  return static_cast<LecteurAudio*>(reconstruction_->garder(QStringLiteral("lecteur:") + cle, [&creer] {
    LecteurAudio* l = creer();
    l->setObjectName(QStringLiteral("lecteur"));
    return l;
  }));
}

// Called by corps only once the record is loaded: this method and the blocks it builds read
// traduction_ without testing it.
QWidget* TraductionPage::contenu() {
  auto* colonne = disposition::colonne(TmEcart::moyen);
  colonne->setObjectName(QStringLiteral("contenu"));
  colonne->setMaximumWidth(largeurColonne);
  QVBoxLayout* c = disposition::couche(colonne);
  if (message_) {
    auto* alerte = new TmAlerte(message_->first, message_->second);
    alerte->setObjectName(QStringLiteral("message"));
    alerte->setLibelleFermer(texteIu("Fermer", "Close"));
    alerte->setSurFermeture([this] {
      // Closing rebuilds the body and with it this alert, so the call waits for the event loop,
      // when the alert's own handler has returned.
      QTimer::singleShot(0, this, [this] { fermerMessage(); });
    });
    c->addWidget(alerte);
  }
  if (occupe_) c->addWidget(attente(*occupe_));
  c->addWidget(carteEnregistrement());
  if (QWidget* a = alerteModele()) c->addWidget(a);
  if (progression_) {
    auto* barre = new TmProgression(*progression_);
    barre->setObjectName(QStringLiteral("progression"));
    c->addWidget(barre);
  }
  // While no language is chosen and there is no whole text, neither block is shown: the user has
  // to choose a language first.
  if (modeTranscription()) c->addWidget(blocTranscription());
  else if (!traduction_->langue.isEmpty()) c->addWidget(blocPassages());
  if (e_.ia && octets_) c->addWidget(blocIa());
  if (traduction_->versee) {
    auto* a = new TmAlerte(texteIu("Ce texte est déjà dans le corpus. Le verser de nouveau remplace le document.",
                                   "This text is already in the corpus. Adding it again replaces the document."),
                           TmGenreAlerte::information);
    a->setObjectName(QStringLiteral("deja-verse"));
    c->addWidget(a);
  }
  auto* auteur = new TmChamp(texteIu("Votre nom", "Your name"), auteur_);
  auteur->setObjectName(QStringLiteral("auteur"));
  auteur->setLibelleAuDessus(true);
  c->addWidget(auteur);
  c->addStretch(1);
  return colonne;
}

QWidget* TraductionPage::carteEnregistrement() {
  const TraductionAudio& t = *traduction_;
  auto* bloc = disposition::colonne(TmEcart::moyen);
  QVBoxLayout* b = disposition::couche(bloc);
  auto* titre = new TmTexte(e_.titre, TmTypo::titreCarte, TmCouleur::onSurface);
  titre->setObjectName(QStringLiteral("titre"));
  QList<QWidget*> ligne{titre};
  if (t.duree > 0) {
    auto* duree = new TmTexte(traduction_page::ecrireDuree(t.duree), TmTypo::legende, TmCouleur::onSurfaceVariant);
    duree->setObjectName(QStringLiteral("duree"));
    ligne << duree;
  }
  b->addWidget(rangee(ligne));
  if (octets_) {
    const qint64 duree = t.duree;
    b->addWidget(lecteur(QStringLiteral("principal"), [this, duree] {
      // The player is handed the address of a member of the screen, so it must be gone before the
      // members are; the destructor sees to it by deleting the rebuilder first.
      LecteurAudio::Parametres p{.octets = *octets_, .nomFichier = nomFichier_, .onde = onde_,
                                 .controleur = &lecteurPrincipal_};
      // An unknown duration is left unset and not passed as zero.
      if (duree > 0) p.duree = std::chrono::milliseconds(duree);
      return new LecteurAudio(appareil_, std::move(p));
    }));
  }
  auto* langue = new TmSelecteur(texteIu("Langue de l'audio", "Language of the recording"));
  langue->setObjectName(QStringLiteral("langue"));
  langue->setLibelleAuDessus(true);
  langue->setAide(texteIu("Choisir la langue", "Choose the language"));
  QList<TmOption> options;
  for (const LangueAudio& l : languesAudio()) options << TmOption::de(l.code, l.nom);
  options << TmOption::de(autreLangue, texteIu("Autre langue", "Other language"));
  langue->setOptions(options);
  const bool autre = !t.langue.isEmpty() && !dansLaListe(t.langue);
  // With no language stored, nothing is selected.
  if (!t.langue.isEmpty()) langue->setValeur(autre ? autreLangue : t.langue);
  langue->setSurChangement([this](const QVariant& v) {
    const QString code = v.toString();
    // The choice rebuilds the card that holds this selector, so it is applied after the selector's
    // own handler has returned.
    QTimer::singleShot(0, this, [this, code] {
      if (code != autreLangue) {
        // A listed language makes the typed name obsolete; clearing it keeps it from coming back
        // with a later "Other language".
        autreLangue_->setTexte({});
        choisirLangue(code);
      } else {
        const QString nom = autreLangue_->texte().trimmed();
        // "?" stands in until a name is typed. An empty code would mean that no language is
        // chosen, and the name field appears only for a non-empty language outside the list.
        choisirLangue(nom.isEmpty() ? QStringLiteral("?") : nom);
      }
    });
  });
  b->addWidget(langue);
  if (autre) {
    auto* nom = new TmChamp(texteIu("Nom de la langue", "Name of the language"), autreLangue_);
    nom->setObjectName(QStringLiteral("autre-langue"));
    nom->setLibelleAuDessus(true);
    nom->setSurValidation([this](const QString& texte) {
      const QString code = texte.trimmed();
      // The typed name is itself stored as the language. A blank one is ignored, so the field
      // cannot erase the language.
      if (!code.isEmpty()) QTimer::singleShot(0, this, [this, code] { choisirLangue(code); });
    });
    b->addWidget(nom);
  }
  auto* carte = new TmCarte(bloc);
  carte->setObjectName(QStringLiteral("carte-audio"));
  return carte;
}

QWidget* TraductionPage::alerteModele() {
  // Returns null when there is nothing to say, which contenu tests before adding it.
  // modelePresent_ also stays false on a device that cannot transcribe, hence the separate
  // question to the device.
  if (traduction_->langue.isEmpty() || !appareil_.transcriptionPossible() || modelePresent_) return nullptr;
  if (progression_) {
    // A fraction of 0.426 is shown as 43 %.
    const int p = int(std::lround(*progression_ * 100));
    auto* a = new TmAlerte(texteIu("Téléchargement du modèle : %1 %", "Downloading the model: %1%").arg(p),
                           TmGenreAlerte::information);
    a->setObjectName(QStringLiteral("modele"));
    a->setIcone(QStringLiteral("download"));
    return a;
  }
  auto* a = new TmAlerte(texteIu("Pour transcrire sans connexion, téléchargez une fois le modèle (75 Mo sur téléphone, "
                                 "150 Mo sur PC).",
                                 "To transcribe offline, download the model once (75 MB on phone, 150 MB on PC)."),
                         TmGenreAlerte::information);
  a->setObjectName(QStringLiteral("modele"));
  a->setIcone(QStringLiteral("download"));
  a->setActions({bouton(QStringLiteral("telecharger"), texteIu("Télécharger le modèle", "Download the model"),
                        TmGenreBouton::secondaire, {}, [this] { telecharger(); })});
  return a;
}

QWidget* TraductionPage::blocTranscription() {
  const TraductionAudio& t = *traduction_;
  auto* bloc = disposition::colonne(TmEcart::moyen);
  bloc->setObjectName(QStringLiteral("transcription"));
  QVBoxLayout* b = disposition::couche(bloc);
  if (t.essai()) {
    auto* a = new TmAlerte(texteIu("La transcription automatique du %1 est encore imprécise : elle fait beaucoup "
                                   "d'erreurs. Relisez-la de près en écoutant chaque phrase.",
                                   "Automatic transcription of %1 is still imprecise: it makes many mistakes. Check it "
                                   "closely while listening to each sentence.")
                               .arg(traduction::nomLangue(t.langue)),
                           TmGenreAlerte::avertissement);
    a->setObjectName(QStringLiteral("essai"));
    b->addWidget(a);
  }
  // Whether the whole text exists yet: if so it is shown for editing, otherwise the ways to create
  // it are offered.
  const bool premiere = !t.passages.isEmpty() && !t.passages.first().traductions.isEmpty();
  if (!premiere) {
    QList<QWidget*> boutons;
    if (t.transcriptible()) {
      auto* auto_ = bouton(QStringLiteral("transcrire"), texteIu("Transcrire automatiquement", "Transcribe automatically"),
                           TmGenreBouton::principal, QStringLiteral("auto_awesome"), {});
      // During a transcription the button is shown without an action, in line with the test at the
      // start of transcrire.
      if (!occupe_) auto_->setAction([this] { transcrire(); });
      boutons << auto_;
    }
    boutons << bouton(QStringLiteral("ecrire"), texteIu("Écrire le texte", "Write the text"), TmGenreBouton::secondaire,
                      QStringLiteral("edit"), [this] { QTimer::singleShot(0, this, [this] { ecrire(0, 0); }); });
    b->addWidget(rangee(boutons));
  } else {
    b->addWidget(blocVersion(0, 0, t.passages.first().traductions.first()));
  }
  auto* carte = new TmCarte(bloc);
  return carte;
}

QWidget* TraductionPage::blocPassages() {
  const TraductionAudio& t = *traduction_;
  const bool uneVersion = std::any_of(t.passages.begin(), t.passages.end(),
                                      [](const PassageAudio& p) { return !p.traductions.isEmpty(); });
  auto* bloc = disposition::colonne(TmEcart::moyen);
  bloc->setObjectName(QStringLiteral("passages"));
  QVBoxLayout* b = disposition::couche(bloc);
  // The passages are folded behind a button only when the AI can be used, none of them has a
  // version and the user has not opened them. Without the AI they are shown at once, and work
  // already done is never hidden.
  if (passagesOuverts_ || !e_.ia || uneVersion) {
    for (int i = 0; i < t.passages.size(); ++i) b->addWidget(carteDePassage(i));
  } else {
    b->addWidget(disposition::aGauche(bouton(
        QStringLiteral("ouvrir-passages"),
        texteIu("Traduire passage par passage, à la voix", "Translate passage by passage, by voice"),
        TmGenreBouton::secondaire, QStringLiteral("mic"),
        [this] { QTimer::singleShot(0, this, [this] { ouvrirPassages(); }); })));
  }
  return bloc;
}

void TraductionPage::ouvrirPassages() {
  // Kept in the screen and not in the record, so an untouched recording is folded again the next
  // time it is opened.
  passagesOuverts_ = true;
  reconstruire();
}

QWidget* TraductionPage::blocIa() {
  auto* bloc = disposition::colonne(TmEcart::moyen);
  bloc->setObjectName(QStringLiteral("bloc-ia"));
  QVBoxLayout* b = disposition::couche(bloc);
  QList<QWidget*> boutons;
  auto* transcrire = new TmBoutonIa(texteIu("Transcrire avec l'IA", "Transcribe with AI"),
                                    texteIu("Transcrire avec l'IA", "Transcribe with AI"), iaOccupee_,
                                    iaOccupee_ ? std::function<void()>() : [this] { demanderIa(TacheIa::transcription); });
  transcrire->setObjectName(QStringLiteral("ia-transcrire"));
  boutons << transcrire;
  // iaOccupee_ covers both requests: while one runs, neither button has an action.
  if (peutTraduire()) {
    auto* traduire = bouton(QStringLiteral("ia-traduire"), texteIu("Traduire avec l'IA", "Translate with AI"),
                            TmGenreBouton::secondaire, QStringLiteral("translate"), {});
    if (!iaOccupee_) traduire->setAction([this] { demanderIa(TacheIa::traduction); });
    boutons << traduire;
  }
  if (!consigneVisible_)
    boutons << bouton(QStringLiteral("ia-consigne"),
                      texteIu("Consigne pour l'IA (facultatif)", "Instruction for the AI (optional)"),
                      TmGenreBouton::discret, {}, [this] {
                        // Showing the field rebuilds the block that holds this button, so it is
                        // put off until the click has been handled.
                        QTimer::singleShot(0, this, [this] {
                          consigneVisible_ = true;
                          reconstruire();
                        });
                      });
  auto* ligne = rangee(boutons);
  b->addWidget(ligne);
  if (consigneVisible_) {
    auto* champ = new TmChamp(texteIu("Consigne pour l'IA (facultatif)", "Instruction for the AI (optional)"), consigne_);
    champ->setObjectName(QStringLiteral("consigne"));
    champ->setLibelleAuDessus(true);
    champ->setLignes(2);
    champ->setAide(texteIu("Ajoutez une consigne si besoin : langue, noms propres.",
                           "Add an instruction if needed: language, proper names."));
    b->addWidget(champ);
  }
  if (iaOccupee_) b->addWidget(attente(texteIu("L'IA écoute l'enregistrement…", "The AI is listening to the recording…")));
  if (erreurIa_) {
    auto* a = new TmAlerte(*erreurIa_, TmGenreAlerte::erreur);
    a->setObjectName(QStringLiteral("erreur-ia"));
    b->addWidget(a);
  }
  if (texteNonPlace_) {
    auto* texte = new TmTexteRiche(*texteNonPlace_);
    texte->setObjectName(QStringLiteral("texte-ia"));
    b->addWidget(texte);
    // The button copies the text shown in this build, even if texteNonPlace_ is cleared or
    // replaced before the click.
    const QString copie = *texteNonPlace_;
    QPointer<TraductionPage> moi(this);
    b->addWidget(disposition::aGauche(bouton(QStringLiteral("copier"), texteIu("Copier le texte", "Copy the text"),
                                             TmGenreBouton::secondaire, QStringLiteral("content_copy"),
                                             [moi, copie] {
                                               if (!moi) return;
                                               moi->copier(copie);
                                               // copier can be replaced and may run any code, so
                                               // the screen is tested again before its message is
                                               // changed.
                                               if (moi) moi->dire(texteIu("Texte copié.", "Text copied."));
                                             })));
  }
  auto* carte = new TmCarte(bloc);
  return carte;
}

}  // namespace tessamuro
