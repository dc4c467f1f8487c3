// The entry screen's state and flow: opening, the before-screen, moving
// between the asked questions, recording answers with the quota
// confirmation, finishing, leaving and the next interview.
#include "features/collecte/saisie_page.h"

#include "audio/traduction.h"
#include "design/reconstruction.h"
#include "design/theme.h"
#include "donnees/lecture_nombre.h"
#include "echantillon/plan.h"
#include "features/collecte/saisie_dialogues.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/audio_projet.h"
#include "projet/base_sqlite.h"
#include "projet/erreur_projet.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QLocale>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

namespace tessamuro {

namespace saisie {

// Whole values below 1e15 go through qint64, so 2.0 gives "2"; the limit keeps that conversion
// within range. Others keep the shortest form that reads back as the same value: 2.5 gives "2.5",
// or "2,5" in French.
QString nombre(double valeur) {
  QString t = valeur == std::round(valeur) && std::abs(valeur) < 1e15
                  ? QString::number(static_cast<qint64>(std::round(valeur)))
                  : QString::number(valeur, 'g', QLocale::FloatingPointShortest);
  if (AppLocalizations::of().localeName().startsWith(QLatin1String("fr"))) t.replace(QLatin1Char('.'), QLatin1Char(','));
  return t;
}

// Negative durations count as 0. Hours are not split off: 3725 s gives 3725 / 60 = 62 and 3725 %
// 60 = 5, hence "62:05".
QString duree(std::chrono::seconds d) {
  const qint64 s = std::max<qint64>(0, d.count());
  return QString::number(s / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
}

// "48.8566" gives "48.85660". The conversion expects a decimal point, so text with a comma falls
// back to 0, as do infinity and NaN, which convert without an error but are not finite.
QString coordonnee(const QString& texte) {
  bool ok = false;
  const double v = texte.trimmed().toDouble(&ok);
  return QString::number(ok && std::isfinite(v) ? v : 0.0, 'f', 5);
}

// The comma is a decimal mark here, not a thousands separator: "1,234" reads as 1.234. The form is
// checked before the value is read, and integers stay integers in the Json rather than becoming
// reals.
std::optional<Json> lireNombre(const QString& texte) {
  QString t = texte.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  std::size_t exposant = 0;
  if (!importation::formeNombre(json_souple::utf8(t), exposant)) return std::nullopt;
  const std::optional<importation::NombreLu> n = importation::lireNombreExact(t);
  if (!n) return std::nullopt;
  if (const auto* entier = std::get_if<qint64>(&*n)) return Json(*entier);
  const double v = std::get<double>(*n);
  if (!std::isfinite(v)) return std::nullopt;
  return Json(v);
}

}  // namespace saisie

namespace {

// French first, then English: ecrire() passes the two by index in that order.
const char* const messageEcriture[] = {
    "La réponse n'a pas pu être enregistrée. Vérifiez la place libre sur l'appareil.",
    "The answer could not be saved. Check the free space on the device."};

}  // namespace

SaisiePage::SaisiePage(const QString& chemin, Appareil& appareil, const QString& identifiantAppareil,
                       const std::optional<QString>& repondantId, QWidget* parent)
    : QWidget(parent),
      chemin_(chemin),
      appareil_(appareil),
      identifiantAppareil_(identifiantAppareil),
      repondantId_(repondantId) {
  setFocusPolicy(Qt::StrongFocus);
  racine_ = new QVBoxLayout(this);
  racine_->setContentsMargins(0, 0, 0, 0);
  racine_->setSpacing(0);
  // The rebuilder gets construire() as a callback. ouvrir() runs before the first rebuild, so the
  // first view built already matches the phase it has set.
  reconstruction_ = new TmReconstruction(this, racine_, [this] { return construire(); }, 1);
  ouvrir();
  reconstruction_->reconstruire();
}

// The pending write needs the notebook and an open project, so it runs before the file is closed.
// Errors are swallowed at both steps, since an exception leaving a destructor would end the
// program.
SaisiePage::~SaisiePage() {
  try {
    differee_.fermer();
  } catch (...) {
    // A failed write already said so; the screen is going.
  }
  if (horloge_) horloge_->arreter();
  if (mode_) {
    mode_.reset();
    // Discarded: nobody is left to keep it.
    appareil_.annulerAudio();
  }
  if (projet_) {
    try {
      projet_->fermer();
    } catch (...) {
    }
  }
}

// --- Opening -------------------------------------------------------------------

void SaisiePage::ouvrir() {
  // Ends in one of three states: the before-screen, the questions, or the error view when the file
  // cannot be read or holds no questionnaire. Exceptions of other types than those caught below
  // pass through.
  try {
    projet_.emplace(FichierProjet::ouvrir(chemin_));
    genreEtude_ = projet_->info(QStringLiteral("genre_etude")).value_or(QString());
    langueAudio_ = projet_->info(QStringLiteral("langue_audio")).value_or(QStringLiteral("fr"));
    carnet_.emplace(*projet_, identifiantAppareil_);
    if (!carnet_->questionnaire()) {
      phase_ = Phase::erreur;
      return;
    }
    // A new interview starts at once if there is nothing to show first. Otherwise ouvert_ stays
    // empty until appuiCommencer().
    if (!repondantId_) {
      if (!aAvant()) commencer();
      return;
    }
    ouvert_ = carnet_->reprendre(*repondantId_);
    // A resumed interview skips the before-screen, unless there is a consent text and no consent
    // has been recorded for this respondent.
    if (!aConsentement() || ouvert_->repondant.consentement.has_value()) entrerDansLesQuestions(true);
  } catch (const ErreurProjet&) {
    phase_ = Phase::erreur;
  } catch (const sqlite::ErreurSqlite&) {
    phase_ = Phase::erreur;
  } catch (const std::filesystem::filesystem_error&) {
    phase_ = Phase::erreur;
  }
}

// --- Reading the state ---------------------------------------------------------

bool SaisiePage::aAvant() const {
  // A before-screen is worth showing if it has a consent to ask, a choice between two or more
  // languages, or an introduction to read.
  if (!carnet_ || !carnet_->questionnaire()) return false;
  const Questionnaire& q = *carnet_->questionnaire();
  return aConsentement() || q.langues.size() >= 2 ||
         !modele::lireTexte(q.introduction, langueActive()).isEmpty();
}

bool SaisiePage::aConsentement() const {
  if (!carnet_ || !carnet_->questionnaire()) return false;
  return !modele::lireTexte(carnet_->questionnaire()->consentement, langueActive()).isEmpty();
}

// The open interview decides first, then the choice made on the before-screen, then the
// questionnaire's first language, and "fr" as a last resort. The consent and introduction texts
// are looked up with this result.
QString SaisiePage::langueActive() const {
  if (ouvert_) return ouvert_->entretien.langue();
  if (langueChoisie_) return *langueChoisie_;
  if (carnet_ && carnet_->questionnaire() && !carnet_->questionnaire()->langues.isEmpty())
    return carnet_->questionnaire()->langues.first();
  return QStringLiteral("fr");
}

std::vector<QuestionPlacee> SaisiePage::posees() const {
  return ouvert_ ? ouvert_->entretien.questionsPosees() : std::vector<QuestionPlacee>{};
}

// Searches all placed questions, not just the asked ones, so a question that a condition has since
// hidden is still found. The pointer belongs to the open interview and must not be kept once
// ouvert_ is reset.
const Question* SaisiePage::questionParId(const QString& id) const {
  if (!ouvert_) return nullptr;
  for (const QuestionPlacee& p : ouvert_->entretien.questionnaire().questionsPlacees())
    if (p.question->id == id) return p.question;
  return nullptr;
}

const Question* SaisiePage::questionCourante() const {
  return courante_ ? questionParId(*courante_) : nullptr;
}

int SaisiePage::rang(const std::vector<QuestionPlacee>& liste) const {
  if (!courante_) return 0;
  for (std::size_t i = 0; i < liste.size(); ++i)
    if (liste[i].question->id == *courante_) return static_cast<int>(i);
  return 0;
}

std::optional<QString> SaisiePage::messageControle() const {
  const Question* q = questionCourante();
  if (!q || !ouvert_) return std::nullopt;
  // An unreadable entry takes priority over the check, which looks at the value held by the
  // interview.
  if (nombreIllisible_) return texteIu("Écrivez un nombre.", "Enter a number.");
  const std::optional<ErreurSaisie> e = ouvert_->entretien.controler(*q);
  if (!e) return std::nullopt;
  // With a minimum of 18 the English message is "The number must be at least 18." A missing
  // required answer breaks out to the general text below.
  switch (*e) {
    case ErreurSaisie::tropPetit:
      return texteIu("Le nombre doit être au moins ", "The number must be at least ") +
             saisie::nombre(q->minimum.value_or(0)) + QLatin1Char('.');
    case ErreurSaisie::tropGrand:
      return texteIu("Le nombre doit être au plus ", "The number must be at most ") +
             saisie::nombre(q->maximum.value_or(0)) + QLatin1Char('.');
    case ErreurSaisie::obligatoire:
      break;
  }
  return texteIu("Cette question attend une réponse", "This question needs an answer");
}

// Answers from oraux_ when it can, without touching the file; otherwise it looks for an audio
// attachment. A failed read counts as no oral answer.
bool SaisiePage::reponduALOral(const Question& question) {
  if (oraux_.contains(question.id)) return true;
  if (!ouvert_ || !carnet_) return false;
  const std::optional<bool> audio = sansErreur<bool>([&] {
    for (const PieceJointe& p : carnet_->piecesDe(*ouvert_, question))
      if (p.genre == QLatin1String("audio")) return true;
    return false;
  });
  return audio.value_or(false);
}

// --- Guarded writes and reads --------------------------------------------------

bool SaisiePage::ecrire(const std::function<void()>& bloc) {
  // Turns project and SQLite errors into false plus a message; other exceptions pass through. It
  // neither undoes changes in memory nor refreshes the view, so both are left to the caller.
  try {
    bloc();
    return true;
  } catch (const ErreurProjet&) {
  } catch (const sqlite::ErreurSqlite&) {
  }
  message_ = texteIu(messageEcriture[0], messageEcriture[1]);
  return false;
}


// --- The before-screen ---------------------------------------------------------

void SaisiePage::choisirLangue(const QString& langue) {
  // Before an interview is open there is nothing to write to, so the choice waits in
  // langueChoisie_ until commencer() applies it.
  if (!ouvert_) {
    langueChoisie_ = langue;
  } else {
    ecrire([&] { carnet_->choisirLangue(*ouvert_, langue); });
  }
  actualiser();
}

void SaisiePage::choisirConsentement(bool oui) {
  consentement_ = oui;
  rappelConsentement_ = false;
  actualiser();
}

void SaisiePage::appuiCommencer() {
  // This tests whether a choice was made, not which one: a "no" goes on to commencer(), which
  // records the refusal.
  if (aConsentement() && !consentement_) {
    rappelConsentement_ = true;
    actualiser();
    return;
  }
  if (!ecrire([this] { commencer(); })) phase_ = Phase::erreur;
  actualiser();
}

void SaisiePage::commencer() {
  // A resumed interview without a recorded consent arrives here already open, and must not be
  // started a second time.
  if (!ouvert_) {
    ouvert_ = carnet_->commencer();
    if (langueChoisie_) carnet_->choisirLangue(*ouvert_, *langueChoisie_);
  }
  if (aConsentement()) carnet_->noterConsentement(*ouvert_, consentement_.value_or(true));
  // An empty optional does not equal false, so just an explicit "no" takes this branch. The
  // refused interview is finished straight away and shows no question.
  if (consentement_ == false) {
    carnet_->terminer(*ouvert_);
    phase_ = Phase::refus;
    return;
  }
  entrerDansLesQuestions();
}

void SaisiePage::entrerDansLesQuestions(bool reprise) {
  const std::vector<QuestionPlacee> liste = posees();
  if (liste.empty()) {
    phase_ = Phase::erreur;
    return;
  }
  phase_ = Phase::questions;
  // The resume rank is brought into the list: with 8 questions, a rank of 8 becomes 7, the last
  // one. The empty list was ruled out above, as clamp needs an upper bound that is not below 0.
  const int i = reprise ? std::clamp(ouvert_->entretien.rangDeReprise(), 0, static_cast<int>(liste.size()) - 1) : 0;
  montrer(liste[i]);
}

// --- Moving --------------------------------------------------------------------

void SaisiePage::montrer(const QuestionPlacee& question, bool erreur) {
  // Sets state without touching the view, so callers follow it with actualiser(). The flags and
  // message of the question being left are cleared here, so they do not show up on the next one.
  courante_ = question.question->id;
  montrerControle_ = erreur;
  nombreIllisible_ = false;
  positionEchouee_ = false;
  message_.reset();
}

QCoro::Task<> SaisiePage::aller(int pas) {
  QPointer<SaisiePage> moi(this);
  // Pending text is written before the move, while its question is still the current one.
  differee_.maintenant();
  co_await quitterQuestion();
  // The wait may have let the page go or the phase change, so both are checked before the state is
  // used.
  if (!moi || phase_ != Phase::questions) co_return;
  const Question* q = questionCourante();
  // Going back is not held up by a bad answer. Going forward needs a readable number and a passed
  // check, though an oral answer makes up for a failed check.
  const bool peut =
      pas < 0 || !q || (!nombreIllisible_ && (!ouvert_->entretien.controler(*q) || reponduALOral(*q)));
  if (!peut) {
    montrerControle_ = true;
    actualiser();
    co_return;
  }
  const std::vector<QuestionPlacee> liste = posees();
  // With 5 questions, rank 4 plus 1 gives 5, which is past the end and finishes the interview;
  // rank 0 minus 1 gives -1, which is clamped to 0.
  const int cible = rang(liste) + pas;
  if (cible < static_cast<int>(liste.size()))
    montrer(liste[std::clamp(cible, 0, static_cast<int>(liste.size()) - 1)]);
  else
    terminer();
  actualiser();
}

void SaisiePage::terminer() {
  differee_.maintenant();
  // Checks every asked question, since the list lets the interviewer jump over some. The first one
  // that fails without an oral answer is shown with its error, and the interview stays open.
  for (const QuestionPlacee& p : posees()) {
    if (ouvert_->entretien.controler(*p.question) && !reponduALOral(*p.question)) {
      montrer(p, true);
      return;
    }
  }
  // If the write fails the phase stays as it is, so the questions remain on screen with the
  // message from ecrire().
  if (ecrire([this] { carnet_->terminer(*ouvert_); })) phase_ = Phase::fin;
}

QCoro::Task<> SaisiePage::toutesLesQuestions() {
  QPointer<SaisiePage> moi(this);
  co_await quitterQuestion();
  // Tested after the wait, because a second tap during it could have opened the list already.
  if (!moi || !ouvert_ || liste_) co_return;
  liste_ = new ListeQuestions(ouvert_->entretien, ouvert_->repondant.numero, courante_, this);
  connect(liste_, &ListeQuestions::fermee, this, [this](const std::optional<QString>& choisie) {
    // The list is still emitting this signal, so it is deleted later rather than here. Resetting
    // liste_ allows it to be opened again.
    liste_->deleteLater();
    liste_ = nullptr;
    if (choisie && ouvert_) {
      // The choice is looked up among the questions asked now; with no match, or after the back
      // button, the current question stays.
      for (const QuestionPlacee& p : posees())
        if (p.question->id == *choisie) montrer(p);
    }
    actualiser();
  });
  actualiser();
}

QCoro::Task<> SaisiePage::quitterQuestion() {
  QPointer<SaisiePage> moi(this);
  if (mode_) {
    co_await arreterAudio();
    if (!moi) co_return;
  }
  if (traits_ && !traits_->isEmpty() && courante_) {
    // The id is copied because courante_ may change while the image is made; the question is then
    // looked up again by that id.
    const QString id = *courante_;
    const QByteArray png = co_await composants_collecte::imageDeSignature(*traits_, taillePad_);
    if (!moi) co_return;
    if (const Question* q = questionParId(id))
      garderPiece(*q, FichierRecu{.nom = QStringLiteral("signature.png"), .octets = png, .type = QStringLiteral("image/png")});
  }
  // The strokes are dropped after the image is kept, so the next question starts without them.
  traits_.reset();
  resigner_ = false;
}

QCoro::Task<> SaisiePage::quitter() {
  QPointer<SaisiePage> moi(this);
  if (phase_ == Phase::questions) {
    co_await quitterQuestion();
    if (!moi) co_return;
  }
  // Text still waiting is written before the signal, after which the holder may close this page.
  differee_.maintenant();
  emit fermee();
}

void SaisiePage::nouvelEntretien() {
  // Must come before ouvert_ is reset: the deferred write reads the open interview and would do
  // nothing without it. langueChoisie_ is not cleared, so the next interview starts in the
  // language chosen on the before-screen.
  differee_.maintenant();
  ouvert_.reset();
  courante_.reset();
  consentement_.reset();
  rappelConsentement_ = false;
  message_.reset();
  apercus_.clear();
  oraux_.clear();
  phase_ = Phase::avant;
  if (!aAvant() && !ecrire([this] { commencer(); })) phase_ = Phase::erreur;
  actualiser();
}

// --- Answers -------------------------------------------------------------------

QCoro::Task<> SaisiePage::repondre(const Question& question, Json valeur) {
  QPointer<SaisiePage> moi(this);
  // The reference may not outlive the quota dialog, so the id is kept and the question is looked
  // up again below.
  const QString id = question.id;
  if (projet_) {
    // The outer optional is empty when the read fails, the inner one when no quota is reached. In
    // both cases the answer goes on without a dialog.
    const std::optional<std::optional<SuiviQuota>> quota =
        sansErreur<std::optional<SuiviQuota>>([&] { return plan::quotaAtteint(*projet_, id, valeur); });
    if (quota && *quota) {
      const SuiviQuota groupe = **quota;
      const bool continuer = co_await confirmerQuota(groupe);
      // Changing the answer leaves the interview as it was, since nothing has been recorded yet.
      if (!moi || !continuer || !ouvert_) co_return;
      // Going past a quota leaves a trace in the project, with the respondent, the group's code
      // and its target.
      ecrire([&] {
        Json detail = Json::object();
        detail["repondant"] = json_souple::utf8(ouvert_->repondant.id);
        detail["code"] = json_souple::utf8(groupe.code);
        detail["cible"] = groupe.cible;
        projet_->inscrireAction(QStringLiteral("quota_depasse"), detail);
      });
    }
  }
  const Question* q = questionParId(id);
  if (!q) co_return;
  message_.reset();
  montrerControle_ = false;
  // Memory changes before the file, so a failed write still leaves the new answer in the
  // interview.
  ouvert_->entretien.repondre(*q, valeur);
  ecrire([&] { carnet_->ecrire(*ouvert_, *q); });
  actualiser();
}

QCoro::Task<bool> SaisiePage::confirmerQuota(const SuiviQuota& quota) {
  return dialogues_saisie::confirmerQuota(this, quota);
}

void SaisiePage::differer(const Question& question) {
  const QString id = question.id;
  // The action holds the id, not the question, and looks it up when it runs. A successful write
  // needs no refresh; a failed one does, to show the message.
  differee_.differer(id, [this, id] {
    const Question* q = questionParId(id);
    if (!q || !ouvert_) return;
    if (!ecrire([&] { carnet_->ecrire(*ouvert_, *q); })) actualiser();
  });
}

void SaisiePage::taper(const Question& question, const QString& texte) {
  if (!ouvert_) return;
  // Text made only of spaces becomes a null value; other text is stored as typed, outer spaces
  // included.
  ouvert_->entretien.repondre(question, texte.trimmed().isEmpty() ? Json() : Json(json_souple::utf8(texte)));
  differer(question);
  if (montrerControle_) {
    montrerControle_ = false;
    // The line is hidden directly, without a rebuild of the view while the user types.
    if (ligneControle_) ligneControle_->hide();
  }
}

void SaisiePage::preciser(const Question& question, const QString& texte) {
  if (!ouvert_) return;
  ouvert_->entretien.preciser(question, texte);
  differer(question);
}

// --- Files as answers ----------------------------------------------------------

void SaisiePage::garderPiece(const Question& question, const FichierRecu& fichier) {
  if (!ouvert_ || !projet_) return;
  // The old value serves twice: it names the attachment to delete and it is put back if the
  // transaction fails.
  const Json ancien = ouvert_->entretien.valeur(question);
  QString nouveau;
  const bool fait = ecrire([&] {
    projet_->transaction([&] {
      const bool audio = fichier.type.startsWith(QLatin1String("audio"));
      nouveau = carnet_->joindre(*ouvert_, question, fichier.octets,
                                 audio ? QStringLiteral("audio") : QStringLiteral("image"), fichier.type, fichier.nom);
      if (audio) {
        noterLangue(nouveau);
        onde::garderOnde(*projet_, nouveau, fichier.onde);
      }
      // The answer is the attachment's id. It is set inside the transaction because
      // carnet_->ecrire() takes the question's answer from the interview, and the old attachment
      // is removed after that write.
      ouvert_->entretien.repondre(question, Json(json_souple::utf8(nouveau)));
      carnet_->ecrire(*ouvert_, question);
      if (ancien.is_string()) carnet_->retirerPiece(QString::fromStdString(ancien.get<std::string>()));
    });
  });
  // A rollback restores the file but not the interview in memory, so the old value is put back by
  // hand. The preview is stored on success alone, since the new id does not exist otherwise.
  if (fait)
    apercus_.insert(nouveau, fichier.octets);
  else
    ouvert_->entretien.repondre(question, ancien);
  montrerControle_ = false;
}

void SaisiePage::retirerReponseFichier(const Question& question) {
  if (!ouvert_ || !projet_) return;
  const Json ancien = ouvert_->entretien.valeur(question);
  // The interview is cleared first so that the write below records the empty answer; a failure
  // puts the old value back.
  ouvert_->entretien.repondre(question, Json());
  const bool fait = ecrire([&] {
    projet_->transaction([&] {
      carnet_->ecrire(*ouvert_, question);
      if (ancien.is_string()) carnet_->retirerPiece(QString::fromStdString(ancien.get<std::string>()));
    });
  });
  if (!fait) ouvert_->entretien.repondre(question, ancien);
  actualiser();
}

// Runs inside the transaction of garderPiece(), so the language is undone together with the
// attachment. It is also saved as the project's own, which ouvrir() reads next time, and written
// just when it differs.
void SaisiePage::noterLangue(const QString& pieceId) {
  const TraductionAudio t =
      traduction::lireTraduction(*projet_, pieceId).copier({.langue = langueAudio_});
  traduction::enregistrerTraduction(*projet_, t);
  if (projet_->info(QStringLiteral("langue_audio")) != langueAudio_)
    projet_->definirInfo(QStringLiteral("langue_audio"), langueAudio_);
}

// --- Events --------------------------------------------------------------------

void SaisiePage::keyPressEvent(QKeyEvent* e) {
  // The system back request leaves through the same path as the back button.
  if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) {
    // The task is not awaited: a QCoro task starts at once and carries on after this call returns.
    quitter();
    return;
  }
  QWidget::keyPressEvent(e);
}

void SaisiePage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool large = width() >= TmGabarit::largeurCompacte;
  // The view is rebuilt when the width crosses the threshold, not on each resize step.
  if (large != large_) {
    large_ = large;
    actualiser();
  }
}

void SaisiePage::paintEvent(QPaintEvent*) {
  // Paints the theme background under the views that racine_ holds.
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

}  // namespace tessamuro
