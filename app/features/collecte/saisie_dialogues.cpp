/*
 * Builds the dialogs of interview entry and the card list of asked questions. A dialog function
 * makes its field, wraps it in a dialog whose buttons accept or reject, and suspends as a
 * coroutine until the dialog ends. The answer is then read from the field, before the dialog is
 * scheduled for deletion. The list is filled once, from the interview handed to its constructor,
 * and reports its outcome through a single signal; it does not remove itself.
 */
#include "features/collecte/saisie_dialogues.h"

#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/dialogue.h"
#include "design/disposition.h"
#include "design/formulaire.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "echantillon/plan.h"
#include "l10n/texte_iu.h"

#include <QCalendarWidget>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

// A dialog with "Annuler" and a main button; both close it.
TmDialogue* dialogue(QWidget* parent, const QString& titre, QWidget* contenu, const QString& principal,
                     const QString& nomPrincipal) {
  auto* d = new TmDialogue(titre, contenu, parent);
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([d] { d->reject(); });
  auto* ok = new TmBouton(principal, TmGenreBouton::principal);
  ok->setObjectName(nomPrincipal);
  ok->setAction([d] { d->accept(); });
  d->setActions({annuler, ok});
  return d;
}

// Opens the dialog, then reads its answer while it still exists.
template <class T, class Lire>
QCoro::Task<std::optional<T>> attendre(QPointer<TmDialogue> d, Lire lire) {
  // The dialog can be destroyed during this wait, for instance along with its parent, so the
  // guarded pointer is tested again below.
  const bool accepte = co_await TmDialogue::attendre(d.data());
  std::optional<T> r;
  // The reader looks into a widget placed in the dialog, so it needs both an acceptance and a
  // dialog that is still there. Otherwise r stays empty, and the caller sees a cancel and a
  // destroyed dialog as the same result.
  if (accepte && d) r = lire();
  // Deletion waits for the event loop, because this coroutine may be resumed from inside one of
  // the dialog's own button actions.
  if (d) d->deleteLater();
  co_return r;
}

}  // namespace

namespace dialogues_saisie {

// Takes the quota by value, so the coroutine owns it while suspended. With libelle "A", compte 50
// and cible 50 the English text reads: The quota "A" is already reached: 50 interviews out of 50.
QCoro::Task<bool> confirmerQuota(QWidget* parent, SuiviQuota quota) {
  const QString texte =
      texteIu("Le quota « ", "The quota \"") + quota.libelle +
      texteIu(" » est déjà atteint : ", "\" is already reached: ") + QString::number(quota.compte) +
      texteIu(" entretiens sur ", " interviews out of ") + QString::number(quota.cible) +
      texteIu(". Un entretien de plus dans ce groupe ne compte plus pour l'échantillon.",
              ". One more interview in this group no longer counts for the sample.");
  QPointer<TmDialogue> d = new TmDialogue(texteIu("Quota atteint", "Quota reached"),
                                          new TmTexte(texte, TmTypo::corps, TmCouleur::onSurface), parent);
  // The roles are the reverse of those in dialogue(): here the discreet button accepts and the
  // main button rejects, so the dialog is built by hand.
  auto* continuer = new TmBouton(texteIu("Continuer quand même", "Continue anyway"), TmGenreBouton::discret);
  continuer->setObjectName(QStringLiteral("continuer"));
  continuer->setAction([d] { d->accept(); });
  auto* changer = new TmBouton(texteIu("Changer la réponse", "Change the answer"), TmGenreBouton::principal);
  changer->setObjectName(QStringLiteral("changer"));
  changer->setAction([d] { d->reject(); });
  d->setActions({continuer, changer});
  // There is no field to read: the acceptance itself is the answer. Closing the dialog another way
  // leaves r empty, which value_or turns into a refusal.
  const std::optional<bool> r = co_await attendre<bool>(d, [] { return true; });
  co_return r.value_or(false);
}

QCoro::Task<std::optional<QString>> demanderLangue(QWidget* parent) {
  auto* champ = new TmChampLibre(texteIu("Nom de la langue", "Name of the language"), QString());
  champ->setObjectName(QStringLiteral("langue"));
  champ->setLibelleAuDessus(true);
  champ->setAutofocus(true);
  QPointer<TmDialogue> d = dialogue(parent, texteIu("Autre langue…", "Other language…"), champ,
                                    texteIu("Choisir cette langue", "Use this language"), QStringLiteral("choisir"));
  // Validating the field accepts the dialog just as the main button does.
  champ->setSurValidation([d](const QString&) {
    if (d) d->accept();
  });
  const std::optional<QString> nom = co_await attendre<QString>(d, [champ] { return champ->texte().trimmed(); });
  // A name made of spaces is trimmed to nothing and becomes none, so a caller that gets a value
  // has a name that is not empty.
  if (!nom || nom->isEmpty()) co_return std::nullopt;
  co_return nom;
}

// The text comes back untrimmed. An emptied field gives an empty string and a cancel gives none,
// so the caller can tell a cleared note from an abandoned edit.
QCoro::Task<std::optional<QString>> demanderNote(QWidget* parent, QString note) {
  const QString titre = texteIu("Note sur cette question", "Note on this question");
  auto* champ = new TmChampLibre(titre, note);
  champ->setObjectName(QStringLiteral("note"));
  champ->setLibelleAuDessus(true);
  champ->setAide(texteIu("Ce que vous voulez signaler", "What you want to report"));
  champ->setLignes(3);
  champ->setAutofocus(true);
  QPointer<TmDialogue> d =
      dialogue(parent, titre, champ, texteIu("Enregistrer la note", "Save the note"), QStringLiteral("enregistrer"));
  // GCC 12 mishandles the parameters of `co_return co_await`: the answer goes through a local.
  const std::optional<QString> texte = co_await attendre<QString>(d, [champ] { return champ->texte(); });
  co_return texte;
}

QCoro::Task<std::optional<QDate>> demanderDate(QWidget* parent, QDate initiale) {
  auto* calendrier = new QCalendarWidget;
  calendrier->setObjectName(QStringLiteral("calendrier"));
  // The range is set before the selected date, so that the initial date is held within these
  // bounds, both of which can be chosen.
  calendrier->setDateRange(QDate(1900, 1, 1), QDate(2100, 1, 1));
  calendrier->setSelectedDate(initiale);
  calendrier->setGridVisible(false);
  QPointer<TmDialogue> d = dialogue(parent, texteIu("Choisir une date", "Choose a date"), calendrier,
                                    texteIu("Choisir", "Choose"), QStringLiteral("choisir"));
  // The calendar emits activated on a double click or the Enter key; a single click merely moves
  // the selection. With d as context, the connection ends with the dialog.
  QObject::connect(calendrier, &QCalendarWidget::activated, d, [d] { d->accept(); });
  const std::optional<QDate> date = co_await attendre<QDate>(d, [calendrier] { return calendrier->selectedDate(); });
  co_return date;
}

QCoro::Task<std::optional<QTime>> demanderHeure(QWidget* parent, QTime initiale) {
  auto* heure = new QTimeEdit(initiale);
  heure->setObjectName(QStringLiteral("heure"));
  // Hours run from 00 to 23 whatever the locale, and seconds are not offered for editing.
  heure->setDisplayFormat(QStringLiteral("HH:mm"));
  heure->setMinimumHeight(48);
  QPointer<TmDialogue> d = dialogue(parent, texteIu("Choisir une heure", "Choose a time"), heure,
                                    texteIu("Choisir", "Choose"), QStringLiteral("choisir"));
  const std::optional<QTime> temps = co_await attendre<QTime>(d, [heure] { return heure->time(); });
  co_return temps;
}

}  // namespace dialogues_saisie

// --- The question list -----------------------------------------------------------

namespace {

// Builds one card: number, text on at most two lines, and state label. It has to keep returning a
// TmCarte, because the list constructor casts the result back to that type.
QWidget* carteQuestion(const Entretien& entretien, const QuestionPlacee& p, int position, bool courante) {
  const Question& q = *p.question;
  auto* contenu = new QWidget;
  auto* rangee = new QHBoxLayout(contenu);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(TmEcart::moyen);
  auto* numero = new TmTexte(QString::number(position), TmTypo::corpsGras, TmCouleur::primary);
  numero->setMinimumWidth(24);
  rangee->addWidget(numero, 0, Qt::AlignTop);
  const QString texte = modele::lireTexte(q.texte, entretien.langue());
  auto* mots = new TmTexte(texte, TmTypo::corps, TmCouleur::onSurface);
  mots->setLignesMax(2);
  rangee->addWidget(mots, 1);
  TmEtiquette* etiquette;
  // The check comes before the test for an answer, so an answered question whose value fails it
  // still gets the warning: 150 under a maximum of 120 is not shown as answered. The last branch
  // is left with questions that have no answer and pass the check.
  if (entretien.controler(q)) {
    etiquette = new TmEtiquette(texteIu("Cette question attend une réponse", "This question needs an answer"),
                                TmGenreEtiquette::avertissement);
    etiquette->setIcone(QStringLiteral("warning_amber"));
  } else if (entretien.aReponse(q)) {
    etiquette = new TmEtiquette(texteIu("Répondue", "Answered"), TmGenreEtiquette::succes);
    etiquette->setIcone(QStringLiteral("check"));
  } else {
    etiquette = new TmEtiquette(texteIu("Sans réponse", "No answer"), TmGenreEtiquette::neutre);
  }
  etiquette->setObjectName(QStringLiteral("etat"));
  rangee->addWidget(etiquette, 0, Qt::AlignVCenter);
  auto* carte = new TmCarte(contenu);
  carte->setObjectName(QStringLiteral("question-") + q.id);
  carte->setNom(texte);
  carte->setSelectionnee(courante);
  return carte;
}

}  // namespace

// The interview is read while the cards are built and not kept, so later changes to it do not
// reach this list.
ListeQuestions::ListeQuestions(const Entretien& entretien, qint64 numero, const std::optional<QString>& courante,
                               QWidget* parent)
    : QWidget(parent) {
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(0);
  entete_ = new TmBarreHaute(texteIu("Toutes les questions", "All questions"));
  entete_->setSousTitre(texteIu("Entretien ", "Interview ") + QString::number(numero));
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back_rounded"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("retour"));
  retour->setAction([this] { emit fermee(std::nullopt); });
  entete_->setDebut(retour);
  colonne->addWidget(entete_);

  auto* zone = new QWidget;
  auto* liste = new QVBoxLayout(zone);
  liste->setContentsMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal);
  liste->setSpacing(TmEcart::petit);
  int position = 0;
  for (const QuestionPlacee& p : entretien.questionsPosees()) {
    // Positions shown start at 1. An empty courante equals no id, so then no card is marked as
    // selected.
    auto* carte = static_cast<TmCarte*>(carteQuestion(entretien, p, ++position, p.question->id == courante));
    // The id is copied into the action, since p refers to a vector that is gone once the loop
    // ends.
    carte->setAction([this, id = p.question->id] { emit fermee(id); });
    liste->addWidget(carte, 0, Qt::AlignHCenter);
    cartes_ << carte;
  }
  // The stretch takes the spare height, which keeps a short list at the top.
  liste->addStretch(1);
  colonne->addWidget(disposition::defilement(zone), 1);
}

void ListeQuestions::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  entete_->setCompact(width() < TmGabarit::largeurCompacte);
  // Each card as wide as the column, up to 640.
  const int largeur = std::max(0, std::min(640, width() - 2 * TmEcart::normal - 16));
  for (QWidget* carte : std::as_const(cartes_)) carte->setFixedWidth(largeur);
}

// Fills the whole area, because the parent's painting would otherwise show through between the
// cards.
void ListeQuestions::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

}  // namespace tessamuro
