/*
 * Shows a project's recordings as a list of cards that can be searched and filtered, and runs two
 * batch transcriptions, one on the device and one by the AI. lire() copies what the list needs
 * from the project file into members, and reconstruire() builds the page body from those members,
 * so a change in the file shows only after both have run in that order. The batch coroutines read
 * the file again for each recording and test a QPointer before they touch the page, which may go
 * while they wait. Opening a card stacks a translation page over the list, and closing it reads
 * the file again.
 */
#include "features/audio/audios_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/audio/traduction_page.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/audio_projet.h"
#include "projet/corpus.h"
#include "projet/fichier_projet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tessamuro {

namespace {

constexpr int largeurColonne = 720;
constexpr int largeurFiltre = 240;
// The value of "All" in the language filter: no language code looks like it.
const QString toutes = QStringLiteral("*");

// Indexed by the integer value of EtatAudio, so the rows must follow the order of its enumerators.
// The status filter in reconstruire() also counts on there being four.
const char* const nomsEtats[][2] = {{"Langue à préciser", "Language to give"},
                                    {"À traiter", "To process"},
                                    {"En cours", "In progress"},
                                    {"Versé dans le corpus", "Added to the corpus"}};

// The voice notes named by the versions of the stored records.
QSet<QString> notesVocales(FichierProjet& f) {
  QSet<QString> notes;
  for (const auto& [id, json] : f.elements(QString::fromLatin1(traduction::genreElement))) {
    const Json* passages = json_souple::valeur(json, "passages");
    // The type is checked at each level before going down, so a malformed record adds nothing and
    // does not stop the reading of the others.
    if (!passages || !passages->is_array()) continue;
    for (const Json& p : *passages) {
      const Json* versions = p.is_object() ? json_souple::valeur(p, "traductions") : nullptr;
      if (!versions || !versions->is_array()) continue;
      for (const Json& v : *versions) {
        const Json* note = v.is_object() ? json_souple::valeur(v, "note") : nullptr;
        if (note && note->is_string()) notes.insert(json_souple::depuisUtf8(note->get<std::string>()));
      }
    }
  }
  return notes;
}

// garderTexteIa() ends the title of its documents with this, and sansTexte() looks for the same
// ending. It stays the same in both interface languages, so a document is still recognised after a
// change of language.
QString suffixeIa() { return QStringLiteral(" (IA)"); }

bool garderTranscription(const QString& chemin, const QString& audioId, const Transcription& resultat,
                         const QString& auteur) {
  // The result of the write is returned, and transcrireTout() counts the recording as done only
  // when it is true.
  return traduction_page::avecEcriture(chemin, [&](FichierProjet& f) {
    // Read afresh: the record may have changed since the list was read.
    const TraductionAudio t = traduction::lireTraduction(f, audioId);
    traduction::enregistrerTraduction(f, traduction::avecTranscription(t, resultat.texte, auteur, resultat.phrases));
  });
}

}  // namespace

QString AudiosPage::nomEtat(EtatAudio etat) {
  const auto& n = nomsEtats[int(etat)];
  return texteIu(n[0], n[1]);
}

bool AudiosPage::garderTexteIa(const QString& chemin, const Travail& w, const QString& texte, const QString& auteur) {
  // Works from its arguments alone and uses no member, because transcrireToutIa() calls it before
  // checking whether the page still exists.
  return traduction_page::avecEcriture(chemin, [&](FichierProjet& f) {
    // Read from the file and not from the page's copy: the record may have changed during the wait
    // for the AI.
    const TraductionAudio t = traduction::lireTraduction(f, w.piece.id);
    const traduction::PlaceIa place = traduction::placeIa(t);
    // Nobody is there to confirm a replacement: a text that would replace or
    // hide a version goes to the corpus on its own.
    if (place == traduction::PlaceIa::libre || place == traduction::PlaceIa::remplace) {
      traduction::enregistrerTraduction(f, *traduction::avecTexteIa(t, texte, auteur));
      return;
    }
    // The title is the one fixed when the batch began, in the interface language of that moment.
    // The ids of the attachment and of the respondent tie the document to its recording.
    f.ajouterDocument(texte, w.titre + suffixeIa(),
                      {.auteur = auteur,
                       .genre = QStringLiteral("transcription"),
                       .langue = t.langue,
                       .pieceJointeId = w.piece.id,
                       .repondantId = w.repondant});
  });
}

// The argument is moved into e_, so appareil_ is taken from e_ and not from the argument. Members
// are initialised in the order of their declaration, hence e_ must stay declared before appareil_.
AudiosPage::AudiosPage(Entrees entrees, QWidget* parent)
    : QWidget(parent), e_(std::move(entrees)), appareil_(*e_.appareil) {
  // transcrireToutIa() awaits this and goes on only if it yields true. The lambda lives in a
  // member, so its captured this lasts no longer than the page.
  confirmerIa = [this](int n) -> QCoro::Task<bool> {
    const QString message =
        (n == 1 ? texteIu("1 audio sans texte sera transcrit par l'IA, avec sa traduction en français si la langue est "
                          "autre.",
                          "1 recording without text will be transcribed by the AI, with a French translation if the "
                          "language differs.")
                : texteIu("%1 audios sans texte seront transcrits par l'IA, avec leur traduction en français si la "
                          "langue est autre.",
                          "%1 recordings without text will be transcribed by the AI, with a French translation if the "
                          "language differs.")
                      .arg(n)) +
        texteIu(" Les textes resteront à relire.", " The texts will remain to be reviewed.");
    const QString titre = texteIu("Transcrire tous les audios avec l'IA", "Transcribe all recordings with AI");
    return traduction_page::demander(this, titre, message, titre);
  };
  // Belongs to the page and not to the search field, since reconstruire() makes a new field each
  // time and the typed text has to outlive the old one.
  champRecherche_ = new TmControleurTexte({}, this);
  pile_ = new QStackedLayout(this);
  // Only the current widget is visible: the list, or the translation page opened over it.
  pile_->setStackingMode(QStackedLayout::StackOne);
  liste_ = new QWidget;
  racine_ = new QVBoxLayout(liste_);
  racine_->setContentsMargins(0, 0, 0, 0);
  racine_->setSpacing(0);
  entete_ = new TmBarreHaute(texteIu("Audios", "Recordings"));
  entete_->setObjectName(QStringLiteral("entete"));
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back_rounded"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("retour"));
  retour->setAction([this] { emit fermee(); });
  entete_->setDebut(retour);
  racine_->addWidget(entete_);
  pile_->addWidget(liste_);
  // The body is built from the members that lire() fills, so the reading comes first.
  lire();
  reconstruire();
  QPointer<AudiosPage> moi(this);
  // Put off to the next turn of the event loop, once the constructor has ended. The first body is
  // shown without waiting for the answer, and verifierModele() rebuilds it only if the answer
  // changes something.
  QTimer::singleShot(0, this, [moi] {
    if (moi) moi->verifierModele();
  });
}

AudiosPage::~AudiosPage() = default;

// --- Reading -----------------------------------------------------------------------------------

void AudiosPage::lire() {
  // All the copies are filled within one opening of the file, so they describe the same state of
  // the project. Each one is cleared first, because this runs again after a batch and after a
  // translation page closes.
  const bool lu = traduction_page::avecFichier(e_.chemin, [this](FichierProjet& f) {
    const QSet<QString> notes = notesVocales(f);
    enregistrements_.clear();
    // A voice note named by a version is not a recording to transcribe, so its id is kept out of
    // the list, the counts and the batches.
    for (const Enregistrement& e : f.audios())
      if (!notes.contains(e.first.id)) enregistrements_ << e;
    traductions_.clear();
    for (const Enregistrement& e : std::as_const(enregistrements_))
      traductions_.insert(e.first.id, traduction::lireTraduction(f, e.first.id));
    numeros_.clear();
    for (const Repondant& r : f.repondants()) numeros_.insert(r.id, r.numero);
    libelles_.clear();
    // A variable without a label is shown by its name.
    for (const Variable& v : f.variables()) libelles_.insert(v.id, v.libelle.isEmpty() ? v.nom : v.libelle);
    titresDocuments_.clear();
    // Only the titles are kept; sansTexte() needs them to recognise AI texts that were stored as
    // documents.
    for (const DocumentCorpus& d : f.documents()) titresDocuments_.insert(d.titre);
  });
  // Makes reconstruire() show the error alert in place of the list.
  if (!lu) erreur_ = true;
}

QCoro::Task<> AudiosPage::verifierModele() {
  QPointer<AudiosPage> moi(this);
  bool present = false;
  if (appareil_.transcriptionPossible()) present = co_await appareil_.modeleTranscriptionPresent();
  // The pointer must be tested first: the page may have gone during the wait, and modelePresent_
  // is one of its members. An unchanged answer skips the rebuild, which would recreate the whole
  // body for nothing.
  if (!moi || present == modelePresent_) co_return;
  modelePresent_ = present;
  reconstruire();
}

TraductionAudio AudiosPage::traductionDe(const QString& audioId) const {
  // An id that was not read gives a blank record carrying that id, so callers need no test of
  // their own.
  return traductions_.value(audioId, TraductionAudio{.audio = audioId});
}

// --- What a recording shows ----------------------------------------------------------------------

QString AudiosPage::titre(const Enregistrement& e) const { return titreEn(e, AppLocalizations::of().francais()); }

// The language is a parameter because sansTexte() needs the title in both. Respondent number 12
// and a variable labelled "Age" give "Interview no. 12 · Age"; without a known respondent, the
// file name takes the place of the interview number.
QString AudiosPage::titreEn(const Enregistrement& e, bool francais) const {
  QString t = e.second && numeros_.contains(*e.second)
                  ? (francais ? QStringLiteral("Entretien n° %1") : QStringLiteral("Interview no. %1"))
                        .arg(numeros_.value(*e.second))
                  : e.first.nomFichier;
  if (e.first.variableId && libelles_.contains(*e.first.variableId))
    t += QStringLiteral(" · ") + libelles_.value(*e.first.variableId);
  return t;
}

QString AudiosPage::etat(const TraductionAudio& t) const {
  // The order of the tests decides the wording: a recording without a language asks for one before
  // anything else, and one already in the corpus says so whatever its number of passages.
  if (t.langue.isEmpty()) return nomEtat(EtatAudio::langueAPreciser);
  if (t.versee) return nomEtat(EtatAudio::verse);
  const int traduits = t.traduits();
  // For a recording that can be transcribed, one filled passage is enough to read as transcribed;
  // the count of passages below is kept for translations.
  if (t.transcriptible())
    return traduits == 0 ? texteIu("À transcrire : automatiquement, ou par une personne",
                                   "To transcribe: automatically, or by a person")
                         : texteIu("Transcrit", "Transcribed");
  if (traduits == 0)
    return texteIu("À traduire : par une personne (plus tard par l'IA)", "To translate: by a person (later by AI)");
  // With 3 passages done out of 8 this reads "3 of 8 passages translated".
  return texteIu("%1 passages traduits sur %2", "%1 of %2 passages translated").arg(traduits).arg(t.passages.size());
}

bool AudiosPage::garde(const Enregistrement& e) const {
  const TraductionAudio t = traductionDe(e.first.id);
  // The two filters and the search must all accept the recording. A filter that is not set accepts
  // everything, and so does a blank search.
  if (langue_ && *langue_ != t.langue) return false;
  if (etat_ && *etat_ != traduction::etatAudio(t)) return false;
  if (recherche_.trimmed().isEmpty()) return true;
  QStringList textes{titre(e)};
  // The bare number is given as an entry of its own besides the title, which holds it inside a
  // longer phrase.
  if (e.second && numeros_.contains(*e.second)) textes << QString::number(numeros_.value(*e.second));
  if (!t.langue.isEmpty()) textes << traduction::nomLangue(t.langue);
  textes << t.texte();
  return traduction::audioCorrespond(recherche_, textes);
}

QList<AudiosPage::Enregistrement> AudiosPage::visibles() const {
  QList<Enregistrement> r;
  for (const Enregistrement& e : enregistrements_)
    if (garde(e)) r << e;
  return r;
}

QList<AudiosPage::Enregistrement> AudiosPage::sansTexte() const {
  QList<Enregistrement> r;
  // Goes through all the recordings and not visibles(), so the search and filters on screen do not
  // narrow the AI batch.
  for (const Enregistrement& e : enregistrements_) {
    if (!traductionDe(e.first.id).texte().trimmed().isEmpty()) continue;
    // Its AI text already went to the corpus: sending it again would add a second document.
    // The title depends on the language the interface had when it was made.
    if (titresDocuments_.contains(titreEn(e, true) + suffixeIa()) ||
        titresDocuments_.contains(titreEn(e, false) + suffixeIa()))
      continue;
    r << e;
  }
  return r;
}

// --- Actions -----------------------------------------------------------------------------------

void AudiosPage::rechercher(const QString& texte) {
  recherche_ = texte;
  // Only the cards are rebuilt. A full reconstruire() would replace the search field while the
  // user is typing in it.
  reconstruireListe();
}

void AudiosPage::filtrerLangue(const std::optional<QString>& code) {
  langue_ = code;
  // A full rebuild also replaces the selector that asked for it, which is why the selectors call
  // this through a timer.
  reconstruire();
}

void AudiosPage::filtrerEtat(const std::optional<EtatAudio>& etat) {
  etat_ = etat;
  reconstruire();
}

void AudiosPage::ouvrir(const Enregistrement& e) {
  // One translation page at a time. Card clicks are queued through a timer, so a second one can
  // arrive when a page is already open.
  if (ouverte_) return;
  // The page gets a pointer to the device object, not a copy, and the title as it reads now.
  auto* page = new TraductionPage({.chemin = e_.chemin,
                                   .audioId = e.first.id,
                                   .titre = titre(e),
                                   .repondantId = e.second,
                                   .appareil = &appareil_,
                                   .ia = e_.ia,
                                   .projetId = e_.projetId});
  page->setObjectName(QStringLiteral("traduction"));
  // The flag sent with the signal is ignored: the file is read again in either case.
  connect(page, &TraductionPage::fermee, this, [this](bool) { fermerTraduction(); });
  ouverte_ = page;
  pile_->addWidget(page);
  pile_->setCurrentWidget(page);
}

void AudiosPage::fermerTraduction() {
  if (!ouverte_) return;
  pile_->setCurrentWidget(liste_);
  // This takes the page out of the layout but does not destroy it; it stays a child widget until
  // deleteLater() takes effect, hence the hide().
  pile_->removeWidget(ouverte_);
  ouverte_->hide();
  // Not deleted at once, because this runs from a signal of that very page.
  ouverte_->deleteLater();
  ouverte_ = nullptr;
  // The translation page may have written to the project, so the copies are renewed before the
  // list is rebuilt from them.
  lire();
  reconstruire();
}

// The work lists are made outside the coroutines: GCC 12 may destroy the
// temporaries of an initialisation twice inside one.
QList<AudiosPage::Travail> AudiosPage::travailAppareil() const {
  QList<Travail> travail;
  // Covers all the recordings, whatever the filters show. Title and language are fixed here, so
  // the batch no longer depends on the page's lists.
  for (const Enregistrement& e : enregistrements_) {
    const TraductionAudio t = traductionDe(e.first.id);
    if (traduction::attendTranscription(t)) travail.append(Travail{e.first, e.second, titre(e), t.langue});
  }
  return travail;
}

QList<AudiosPage::Travail> AudiosPage::travailIa() const {
  QList<Travail> travail;
  for (const Enregistrement& e : sansTexte())
    travail.append(Travail{e.first, e.second, titre(e), traductionDe(e.first.id).langue});
  return travail;
}

QCoro::Task<> AudiosPage::transcrireTout() {
  QPointer<AudiosPage> moi(this);
  // Everything the loop needs is copied: it finishes its recording even when
  // the screen goes meanwhile.
  const QString chemin = e_.chemin;
  // A reference and not a copy: the device object must outlast the coroutine, even when the page
  // does not.
  Appareil& appareil = appareil_;
  const QList<Travail> travail = travailAppareil();
  const int n = int(travail.size());
  const QString auteur = texteIu("Transcription automatique", "Automatic transcription");
  int faits = 0;
  for (int k = 0; k < n; ++k) {
    // The page may have gone while the previous recording was being transcribed. That one has been
    // stored by then, and no new one is started.
    if (!moi) co_return;
    moi->progression_ = texteIu("Transcription de l'audio %1 sur %2…", "Transcribing recording %1 of %2…")
                            .arg(k + 1)
                            .arg(n);
    moi->reconstruire();
    const PieceJointe piece = travail[k].piece;
    const QString langue = travail[k].langue;
    std::optional<QByteArray> octets;
    // A file that cannot be read or a missing attachment skips this recording only. It still
    // counts in the total: four stored out of five are announced as 4 and 5.
    if (!traduction_page::avecFichier(chemin, [&](FichierProjet& f) { octets = f.pieceJointe(piece.id); }) || !octets)
      continue;
    const std::optional<Transcription> resultat = co_await appareil.transcrireAudio(*octets, piece.nomFichier, langue);
    // A blank result is not written, so the record is left as it was.
    if (!resultat || resultat->texte.trimmed().isEmpty()) continue;
    // Stored before the page is tested again, so that a transcription already made is not lost
    // when the screen closes.
    if (garderTranscription(chemin, piece.id, *resultat, auteur)) ++faits;
  }
  // From here on members are used directly, which is valid only while the page exists.
  if (!moi) co_return;
  // Cleared before the rebuild, or the body would show the progress line again in place of the
  // buttons.
  progression_.reset();
  lire();
  reconstruire();
  montrerAvis(this, AppLocalizations::of().tradTranscriptionsFaites(faits, n));
}

QCoro::Task<> AudiosPage::transcrireToutIa() {
  // The AI service is optional; without one there is nothing to run.
  if (!e_.ia) co_return;
  QPointer<AudiosPage> moi(this);
  // The list is made before the question is asked and is not made again afterwards, so the number
  // the user confirms is the number of recordings the loop goes through.
  const QList<Travail> travail = travailIa();
  const int n = int(travail.size());
  if (n == 0) co_return;
  const bool accepte = co_await confirmerIa(n);
  // The page may have been closed while the question was open.
  if (!moi || !accepte) co_return;
  const QString chemin = e_.chemin;
  Appareil& appareil = appareil_;
  // Used by reference like the device, so the service too has to outlast the coroutine.
  ServiceIa& ia = *e_.ia;
  const std::optional<QString> projetId = e_.projetId;
  const QString auteur = traduction_page::auteurIa();
  const QString consigne = traduction_page::consigneStandard(TacheIa::transcription);
  std::optional<RefusIa> refus;
  int faits = 0;
  // The first refusal ends the batch; the texts stored until then stay.
  for (int k = 0; k < n && !refus; ++k) {
    if (!moi) co_return;
    moi->progression_ = texteIu("Transcription par l'IA : audio %1 sur %2", "AI transcription: recording %1 of %2")
                            .arg(k + 1)
                            .arg(n);
    moi->reconstruire();
    const Travail w = travail[k];
    std::optional<QByteArray> octets;
    QString contexte;
    // The audio and its context are taken in the same opening of the file, afresh for each
    // recording, so a change made during the batch is taken into account.
    const bool lu = traduction_page::avecFichier(chemin, [&](FichierProjet& f) {
      octets = f.pieceJointe(w.piece.id);
      contexte = traduction_page::contexteAudioIa(f, w.langue, w.piece.variableId);
    });
    if (!lu || !octets) continue;
    const QList<PieceIa> pieces = co_await traduction_page::piecesAudioIa(appareil, *octets, w.piece.nomFichier);
    const traduction_page::ResultatAudioIa resultat = co_await traduction_page::demanderAudioIa(
        ia, consigne, contexte, pieces, projetId, TacheIa::transcription);
    const QString texte = resultat.texte.trimmed();
    // Noted before the text is tested: a text that comes along with an error is still stored
    // below, and the loop stops at its next turn if a refusal was set.
    if (resultat.erreur) refus = resultat.erreur->refus();
    if (texte.isEmpty()) continue;
    if (garderTexteIa(chemin, w, texte, auteur)) ++faits;
  }
  if (!moi) co_return;
  progression_.reset();
  lire();
  reconstruire();
  // After a refusal the notice gives its reason instead of the count, even if some recordings were
  // stored.
  montrerAvis(this, refus ? ia_commun::texteRefusIa(AppLocalizations::of(), *refus)
                          : AppLocalizations::of().tradTranscriptionsFaites(faits, n));
}

// --- Layout -------------------------------------------------------------------------------------

void AudiosPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool large = width() >= TmGabarit::largeurCompacte;
  // The body is rebuilt only when the width crosses the threshold. Doing it at each resize step
  // would recreate all its widgets over and over.
  if (large == large_) return;
  large_ = large;
  reconstruire();
}

void AudiosPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

void AudiosPage::reconstruire() {
  const qsizetype n = enregistrements_.size();
  entete_->setCompact(!large_);
  entete_->setSousTitre(n == 0 ? texteIu("Aucun enregistrement", "No recording")
                               : texteCompteIu(n, "1 enregistrement", " enregistrements", "1 recording", " recordings"));
  // Only the body is replaced; the header stays in place. The search text and the chosen filters
  // survive because they are held by the page and not by these widgets.
  if (corps_) disposition::retirer(corps_);
  const int marge = large_ ? TmEcart::large : TmEcart::normal;
  auto* colonne = disposition::colonne(TmEcart::moyen);
  colonne->setObjectName(QStringLiteral("contenu"));
  colonne->setMaximumWidth(largeurColonne);
  QVBoxLayout* c = disposition::couche(colonne);
  // Tested before the empty case: after a failed reading the list may be empty too, and saying
  // that there are no recordings would be untrue.
  if (erreur_) {
    auto* alerte = new TmAlerte(texteIu("L'enregistrement n'a pas pu être lu dans le projet.",
                                        "The recording could not be read from the project."),
                                TmGenreAlerte::erreur);
    alerte->setObjectName(QStringLiteral("erreur"));
    c->addWidget(alerte);
  } else if (n == 0) {
    auto* vide = new TmEtatVide(QStringLiteral("mic"), texteIu("Aucun enregistrement audio", "No audio recording"));
    vide->setObjectName(QStringLiteral("vide"));
    vide->setTexte(texteIu("Les enregistrements faits pendant les entretiens apparaîtront ici.",
                           "Recordings made during interviews will appear here."));
    c->addWidget(vide);
  } else {
    // While a batch runs, the progress line takes the place of both batch buttons, so neither
    // batch can be started again from here.
    if (progression_) {
      auto* roue = new TmRoue;
      auto* texte = new TmTexte(*progression_, TmTypo::corps, TmCouleur::onSurfaceVariant);
      texte->setObjectName(QStringLiteral("progression"));
      auto* ligne = new QWidget;
      auto* l = new QHBoxLayout(ligne);
      l->setContentsMargins(0, 0, 0, 0);
      l->addWidget(roue);
      l->addWidget(texte, 1);
      c->addWidget(ligne);
    } else {
      // Looks at all the recordings, as the batch does, and not only at those the filters leave.
      const bool attente = std::any_of(enregistrements_.begin(), enregistrements_.end(), [this](const Enregistrement& e) {
        return traduction::attendTranscription(traductionDe(e.first.id));
      });
      // Waiting recordings give the button if the model is present, or else a hint on how to get
      // it. With nothing waiting, neither appears.
      if (attente && modelePresent_) {
        auto* b = new TmBouton(texteIu("Transcrire automatiquement les audios en français et en anglais",
                                       "Transcribe the French and English recordings automatically"),
                               TmGenreBouton::principal);
        b->setObjectName(QStringLiteral("transcrire-tout"));
        b->setIcone(QStringLiteral("auto_awesome"));
        // The returned task is not awaited: a QCoro task starts at once and keeps running when its
        // object is dropped.
        b->setAction([this] { transcrireTout(); });
        c->addWidget(disposition::aGauche(b));
      } else if (attente) {
        auto* a = new TmAlerte(texteIu("Pour transcrire sur l'appareil, ouvrez un audio et téléchargez une fois le "
                                       "modèle.",
                                       "To transcribe on the device, open an audio and download the model once."),
                               TmGenreAlerte::information);
        a->setObjectName(QStringLiteral("alerte-modele"));
        c->addWidget(a);
      }
      // Does not depend on the model or on attente, since this batch also takes languages that are
      // not transcribed on the device.
      if (e_.ia && !sansTexte().isEmpty()) {
        auto* b = new TmBouton(texteIu("Transcrire tous les audios avec l'IA", "Transcribe all recordings with AI"),
                               TmGenreBouton::secondaire);
        b->setObjectName(QStringLiteral("transcrire-tout-ia"));
        b->setIcone(QStringLiteral("auto_awesome"));
        b->setAction([this] { transcrireToutIa(); });
        c->addWidget(disposition::aGauche(b));
      }
    }
    auto* recherche = new TmChamp(texteIu("Rechercher un audio", "Search for a recording"), champRecherche_);
    recherche->setObjectName(QStringLiteral("recherche"));
    recherche->setIcone(QStringLiteral("search"));
    recherche->setAide(texteIu("Numéro d'entretien, question, langue ou mot du texte",
                               "Interview number, question, language or word of the text"));
    recherche->setSurChangement([this](const QString& t) { rechercher(t); });
    c->addWidget(recherche);

    auto* langue = new TmSelecteur(texteIu("Langue", "Language"));
    langue->setObjectName(QStringLiteral("filtre-langue"));
    langue->setLibelleAuDessus(true);
    langue->setLargeurVoulue(largeurFiltre);
    QList<TmOption> langues{TmOption::de(toutes, texteIu("Toutes", "All"))};
    QStringList codes;
    // Offers only the languages found in the recordings, in order of first appearance. Codes fr,
    // en, fr and an empty one give All, fr, en; recordings without a language are found through
    // the status filter.
    for (const Enregistrement& e : std::as_const(enregistrements_)) {
      const QString code = traductionDe(e.first.id).langue;
      if (code.isEmpty() || codes.contains(code)) continue;
      codes << code;
      langues << TmOption::de(code, traduction::nomLangue(code));
    }
    langue->setOptions(langues);
    langue->setValeur(langue_.value_or(toutes));
    langue->setSurChangement([this](const QVariant& v) {
      const QString code = v.toString();
      // Deferred because filtrerLangue() rebuilds the body and so removes the selector whose
      // callback is still running. With the page as context, the call is dropped if the page goes
      // first.
      QTimer::singleShot(0, this, [this, code] {
        filtrerLangue(code == toutes ? std::nullopt : std::optional<QString>(code));
      });
    });
    auto* etat = new TmSelecteur(texteIu("État", "Status"));
    etat->setObjectName(QStringLiteral("filtre-etat"));
    etat->setLibelleAuDessus(true);
    etat->setLargeurVoulue(largeurFiltre);
    // The states use 0 to 3, so -1 is free to mean that no status filter is set; the callback
    // below turns any negative value back into an empty filter.
    QList<TmOption> etats{TmOption::de(-1, texteIu("Tous", "All"))};
    for (int i = 0; i < 4; ++i) etats << TmOption::de(i, nomEtat(EtatAudio(i)));
    etat->setOptions(etats);
    etat->setValeur(etat_ ? int(*etat_) : -1);
    etat->setSurChangement([this](const QVariant& v) {
      const int i = v.toInt();
      // Deferred for the same reason as the language: the rebuild removes this selector.
      QTimer::singleShot(0, this, [this, i] {
        filtrerEtat(i < 0 ? std::nullopt : std::optional<EtatAudio>(EtatAudio(i)));
      });
    });
    auto* filtres = new QWidget;
    auto* f = new QHBoxLayout(filtres);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(TmEcart::moyen);
    f->addWidget(langue);
    f->addWidget(etat);
    f->addStretch(1);
    c->addWidget(filtres);
    auto* cartes = disposition::colonne(TmEcart::moyen);
    cartes->setObjectName(QStringLiteral("cartes"));
    // Must be set before reconstruireListe() is called, which fills this column and is later used
    // alone when the search changes.
    cartes_ = cartes;
    c->addWidget(cartes);
    reconstruireListe();
  }
  c->addStretch(1);

  auto* defilement = disposition::colonneCentree(colonne, QMargins(marge, marge, marge, marge));
  racine_->addWidget(defilement, 1);
  // Kept so that the next rebuild can remove it.
  corps_ = defilement;
}

void AudiosPage::reconstruireListe() {
  // No column of cards has been made, so there is nothing to fill.
  if (!cartes_) return;
  QVBoxLayout* c = disposition::couche(cartes_);
  // takeAt() hands over the layout item but not its widget, so the two are disposed of separately.
  while (QLayoutItem* item = c->takeAt(0)) {
    if (QWidget* w = item->widget()) disposition::retirer(w);
    delete item;
  }
  const QList<Enregistrement> montres = visibles();
  // The total is that of all the recordings, so a search leaving 2 out of 7 reads "2 of 7".
  auto* compte = new TmTexte(texteIu("%1 sur %2", "%1 of %2").arg(montres.size()).arg(enregistrements_.size()),
                             TmTypo::legende, TmCouleur::onSurfaceVariant);
  compte->setObjectName(QStringLiteral("compte"));
  c->addWidget(compte);
  if (montres.isEmpty()) {
    auto* a = new TmAlerte(texteIu("Aucun audio ne correspond à la recherche et aux filtres.",
                                   "No recording matches the search and filters."),
                           TmGenreAlerte::information);
    a->setObjectName(QStringLiteral("aucun"));
    c->addWidget(a);
  }
  for (const Enregistrement& e : montres) c->addWidget(carte(e));
  auto* note = new TmTexte(texteIu("Le français et l'anglais se transcrivent sur l'appareil ; les autres langues, par une "
                                   "personne ou avec l'IA. En vert : versé dans le corpus.",
                                   "French and English are transcribed on the device; other languages by a person or "
                                   "with AI. Green: added to the corpus."),
                           TmTypo::legende, TmCouleur::onSurfaceVariant);
  note->setObjectName(QStringLiteral("note"));
  c->addWidget(note);
}

QWidget* AudiosPage::carte(const Enregistrement& e) {
  const TraductionAudio t = traductionDe(e.first.id);
  const EtatAudio etatAudio = traduction::etatAudio(t);
  auto* bloc = new QWidget;
  auto* rangee = new QHBoxLayout(bloc);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(TmEcart::moyen);
  rangee->addWidget(new TmIcone(QStringLiteral("graphic_eq"), 28, TmCouleur::primary), 0, Qt::AlignVCenter);
  auto* textes = disposition::colonne(TmEcart::serre);
  QVBoxLayout* l = disposition::couche(textes);
  const QString nom = titre(e);
  auto* titre = new TmTexte(nom, TmTypo::corpsFort, TmCouleur::onSurface);
  titre->setObjectName(QStringLiteral("titre"));
  l->addWidget(titre);
  QStringList details;
  if (!t.langue.isEmpty()) details << traduction::nomLangue(t.langue);
  // This line is finer than the label under it: etat() tells transcription from translation and
  // counts passages, while the label only gives one of the four states.
  details << etat(t);
  auto* ligne = new TmTexte(details.join(QStringLiteral(" · ")), TmTypo::legende, TmCouleur::onSurfaceVariant);
  ligne->setObjectName(QStringLiteral("etat"));
  l->addWidget(ligne);
  auto* etiquettes = new QWidget;
  auto* et = new QHBoxLayout(etiquettes);
  et->setContentsMargins(0, 0, 0, 0);
  et->setSpacing(TmEcart::petit);
  // The label's colour, its icon and the card's status below all follow the same two states, added
  // to the corpus and in progress, and have to be changed together.
  auto* etiquette = new TmEtiquette(nomEtat(etatAudio), etatAudio == EtatAudio::verse     ? TmGenreEtiquette::succes
                                                        : etatAudio == EtatAudio::enCours ? TmGenreEtiquette::avertissement
                                                                                          : TmGenreEtiquette::neutre);
  etiquette->setObjectName(QStringLiteral("etiquette"));
  if (etatAudio == EtatAudio::verse) etiquette->setIcone(QStringLiteral("check"));
  if (etatAudio == EtatAudio::enCours) etiquette->setIcone(QStringLiteral("pending"));
  et->addWidget(etiquette);
  if (const int ecarts = t.ecarts(); ecarts > 0) {
    auto* ecart = new TmEtiquette(texteCompteIu(ecarts, "1 écart", " écarts", "1 discrepancy", " discrepancies"),
                                  TmGenreEtiquette::avertissement);
    ecart->setObjectName(QStringLiteral("ecarts"));
    et->addWidget(ecart);
  }
  et->addStretch(1);
  l->addWidget(etiquettes);
  rangee->addWidget(textes, 1);
  rangee->addWidget(new TmIcone(QStringLiteral("chevron_right"), 24, TmCouleur::onSurfaceVariant), 0, Qt::AlignVCenter);
  auto* carte = new TmCarte(bloc);
  carte->setObjectName(QStringLiteral("audio-") + e.first.id);
  carte->setNom(nom);
  carte->setStatut(etatAudio == EtatAudio::verse     ? TmStatut::fini
                   : etatAudio == EtatAudio::enCours ? TmStatut::enCours
                                                     : TmStatut::aucun);
  // The recording is captured by value, since the list it comes from is gone by the time of a
  // click. The timer lets the card finish handling the click before the view changes.
  carte->setAction([this, e] { QTimer::singleShot(0, this, [this, e] { ouvrir(e); }); });
  return carte;
}

}  // namespace tessamuro
