/*
 * Shows the recorded changes of a project file and lets the user take the project back to before
 * one of them. lire loads the actions from the file and ends in reconstruire, which builds the
 * whole body again from the members: the actions, the optional message and the read-failure flag.
 * A button on a row leads to revenir, which asks for confirmation, changes the file and then reads
 * it again or shows the failure. The list is taken to be newest first, which the button labels and
 * the counts of undone actions depend on.
 */
#include "features/projet/historique_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/dialogue.h"
#include "design/entete.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/erreur_projet.h"
#include "projet/fichier_projet.h"

#include <QLocale>

#include <algorithm>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

qint64 nombre(const ActionHistorique& a, const QString& table, const QString& operation) {
  // A table or operation missing from the summary counts as zero, so callers need not test for its
  // presence.
  return a.resume.value(table).value(operation, 0);
}


}  // namespace

namespace historique_page {

QString nomAction(const ActionHistorique& a) {
  // Tests only that the table is named in the summary, whatever the operations or counts under it.
  const auto nomme = [&](const char* table) { return a.resume.contains(QString::fromLatin1(table)); };
  // One action can touch several tables, and the first match names it, so the order of the tests
  // is a ranking. An action that inserts 1 "repondant" row and 40 "reponse" rows reads as one
  // interview added, not as 40 responses changed.
  if (nomme("questionnaire_version")) return texteIu("Questionnaire modifié", "Questionnaire changed");
  const QString repondant = QStringLiteral("repondant");
  if (const qint64 n = nombre(a, repondant, QStringLiteral("insert")); n > 0)
    return texteCompteIu(n, "1 entretien ajouté", " entretiens ajoutés", "1 interview added", " interviews added");
  if (const qint64 n = nombre(a, repondant, QStringLiteral("delete")); n > 0)
    return texteCompteIu(n, "1 entretien supprimé", " entretiens supprimés", "1 interview deleted", " interviews deleted");
  if (const qint64 n = nombre(a, repondant, QStringLiteral("update")); n > 0)
    return texteCompteIu(n, "1 entretien modifié", " entretiens modifiés", "1 interview changed", " interviews changed");
  if (nomme("reponse")) {
    // The counts of the operations are added up whatever their kind: 2 inserted and 3 updated give
    // "5 réponses modifiées" in French.
    qint64 n = 0;
    for (qint64 c : a.resume.value(QStringLiteral("reponse"))) n += c;
    return texteCompteIu(n, "1 réponse modifiée", " réponses modifiées", "1 response changed", " responses changed");
  }
  if (nomme("variable") || nomme("modalite")) return texteIu("Variables modifiées", "Variables changed");
  if (nomme("piece_jointe")) return texteIu("Pièces jointes modifiées", "Attachments changed");
  if (nomme("document") || nomme("code") || nomme("codage") || nomme("memo"))
    return texteIu("Corpus qualitatif modifié", "Qualitative corpus changed");
  if (nomme("element"))
    return texteIu("Plan d'échantillon, analyses ou rapport modifiés", "Sampling plan, analyses or report changed");
  // Reached when the summary names none of the tables tested above, an empty summary included.
  return texteIu("Informations du projet modifiées", "Project details changed");
}

QString compte(qsizetype n) {
  if (n == 0) return texteIu("Aucune modification", "No changes");
  if (n == 1) return QStringLiteral("1 action");
  return QString::number(n) + QStringLiteral(" actions");
}

}  // namespace historique_page

HistoriquePage::HistoriquePage(const QString& chemin, const QString& nom, QWidget* parent)
    : QWidget(parent), chemin_(chemin), nom_(nom) {
  // The question is asked through a callable member, so it can be replaced without touching
  // revenir; the dialog is the default.
  confirmer = [this](int n) { return confirmerParDialogue(n); };
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(0);
  entete_ = new TmBarreHaute(texteIu("Historique des modifications", "Change history"));
  auto* retour_ = new TmBoutonIcone(QStringLiteral("arrow_back_rounded"), texteIu("Retour", "Back"));
  retour_->setObjectName(QStringLiteral("retour"));
  retour_->setAction([this] { emit retour(); });
  entete_->setDebut(retour_);
  colonne->addWidget(entete_);
  defilement_ = new QScrollArea;
  // Lets the scroll area resize the body to its viewport, which the centring of the column relies
  // on.
  defilement_->setWidgetResizable(true);
  defilement_->setFrameShape(QFrame::NoFrame);
  defilement_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  colonne->addWidget(defilement_, 1);
  // Has to come last: lire ends in reconstruire, which uses the header and the scroll area created
  // above.
  lire();
}

void HistoriquePage::lire() {
  // Reset at each reading, so a reading that succeeds after a failure shows the list again. The
  // message is left alone here, which lets the one set by revenir survive the reload.
  lectureEchouee_ = false;
  try {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    try {
      actions_ = f.modifications();
    } catch (...) {
      // Closes the file on the failing path too, then passes the exception on to the outer
      // handler, which turns a project error into a message.
      f.fermer();
      throw;
    }
    f.fermer();
  } catch (const ErreurProjet& e) {
    // Drops the actions of an earlier reading, so that rows which may no longer match the file are
    // not offered for undoing.
    actions_.clear();
    lectureEchouee_ = true;
    genreMessage_ = TmGenreAlerte::erreur;
    message_ = texteErreurProjet(
        AppLocalizations::of(), e.raison(),
        texteIu("L'historique de ce projet n'a pas pu être lu.", "The history of this project could not be read."));
  }
  reconstruire();
}

// `n` is the number of actions that would be undone, the chosen one included; it only selects the
// wording.
bool HistoriquePage::confirmerParDialogue(int n) {
  const QString texte =
      n == 1 ? texteIu("Cette action sera annulée. Le projet reviendra à son état d'avant.",
                       "This action will be undone. The project will return to its previous state.")
             : QString::number(n) +
                   texteIu(" actions seront annulées. Le projet reviendra à son état d'avant la plus ancienne.",
                           " actions will be undone. The project will return to its state before the oldest one.");
  TmDialogue dialogue(texteIu("Revenir en arrière ?", "Go back?"),
                      new TmTexte(texte, TmTypo::corps, TmCouleur::onSurface), this);
  auto* non = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  // The buttons capture the local dialog by reference, which holds because exec() returns before
  // the dialog goes out of scope.
  non->setAction([&dialogue] { dialogue.reject(); });
  auto* oui = new TmBouton(texteIu("Revenir ici", "Go back here"), TmGenreBouton::principal);
  oui->setObjectName(QStringLiteral("confirmer"));
  oui->setIcone(QStringLiteral("undo"));
  oui->setAction([&dialogue] { dialogue.accept(); });
  dialogue.setActions({non, oui});
  // Blocks until the dialog is closed; any way out other than the confirming button counts as a
  // refusal.
  return dialogue.exec() == QDialog::Accepted;
}

void HistoriquePage::revenir(const ActionHistorique& action, int n) {
  // The confirmation runs its own event loop, during which the page may be deleted. The guarded
  // pointer then becomes null, and the method must return before it touches a member.
  QPointer<HistoriquePage> moi(this);
  if (!confirmer(n) || !moi) return;
  bool fait = false;
  // Stays empty when the failure is not a project error; the general sentence is then shown
  // without a reason.
  std::optional<RaisonErreurProjet> refus;
  try {
    // The id alone decides how far back the file goes; `n` served for the question.
    FichierProjet::avec(chemin_, [&](FichierProjet& f) { f.revenirAvant(action.id); });
    fait = true;
  } catch (const ErreurProjet& e) {
    refus = e.raison();
  } catch (...) {
  }
  if (fait) {
    // Set before lire, because lire rebuilds the page with it. If the reading then fails, lire
    // replaces it with its own error, so success is not announced over a list that could not be
    // loaded.
    message_ = texteIu("Le projet est revenu en arrière.", "The project has gone back.");
    genreMessage_ = TmGenreAlerte::information;
    lire();
  } else {
    const QString echec = texteIu("Le retour en arrière n'a pas pu se faire. Le projet n'a pas changé.",
                                  "Going back failed. The project has not changed.");
    message_ = refus ? texteErreurProjet(AppLocalizations::of(), *refus, echec) : echec;
    genreMessage_ = TmGenreAlerte::erreur;
    // The actions in memory are kept after a failure, so a rebuild is enough to show the message
    // above them.
    reconstruire();
  }
}

void HistoriquePage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Must be set before the rebuild, which takes the header form and the margins from it.
  large_ = width() >= TmGabarit::largeurCompacte;
  // The column follows the width, up to 640.
  reconstruire();
}

void HistoriquePage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

void HistoriquePage::reconstruire() {
  entete_->setCompact(!large_);
  // The count is left out after a failed reading: the list is empty then, and "no changes" would
  // be a false statement.
  entete_->setSousTitre(lectureEchouee_ ? nom_ : nom_ + QStringLiteral(" · ") + historique_page::compte(actions_.size()));

  auto* zone = new QWidget;
  auto* centre = new QHBoxLayout(zone);
  const int marge = large_ ? TmEcart::large : TmEcart::normal;
  centre->setContentsMargins(marge, marge, marge, marge);
  auto* corps = new QWidget;
  corps->setObjectName(QStringLiteral("corps"));
  // The column takes the page width less both margins and 16 more, at most 640. With a margin of
  // 20, a page 500 wide gives 444 and one 900 wide gives 844, cut to 640. The lower bound of 0
  // covers a page narrower than its margins, since a widget cannot have a negative width.
  corps->setFixedWidth(std::max(0, std::min(640, width() - 2 * marge - 16)));
  centre->addWidget(corps, 0, Qt::AlignTop | Qt::AlignHCenter);
  auto* colonne = new QVBoxLayout(corps);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::moyen);

  // alerteMessage dereferences the optional message, so this test is its precondition.
  if (message_) colonne->addWidget(alerteMessage());
  if (lectureEchouee_) {
    // Nothing more to say: an empty-state panel would claim there is no change.
  } else if (actions_.isEmpty()) {
    auto* vide = new TmEtatVide(QStringLiteral("history"), texteIu("Historique des modifications", "Change history"));
    vide->setObjectName(QStringLiteral("vide"));
    vide->setTexte(
        texteIu("Aucune modification pour l'instant. Chaque fois que vous travaillez dans le projet, ce que "
                "vous faites est noté ici.",
                "No changes yet. Each time you work in the project, what you do is recorded here."));
    colonne->addWidget(vide);
  } else {
    colonne->addWidget(new TmTexte(texteIu("Revenir à une action annule aussi toutes les plus récentes.",
                                           "Going back to an action also undoes all later ones."),
                                   TmTypo::corps, TmCouleur::onSurfaceVariant));
    // Rows follow the order of the list, and the index passed on is also what tells how many
    // actions each button undoes.
    for (int i = 0; i < actions_.size(); ++i) colonne->addWidget(ligneAction(i));
  }
  colonne->addStretch(1);
  defilement_->setWidget(zone);  // deletes the previous body
  // Must follow setWidget, because QScrollArea turns this property on for the widget it receives;
  // the page background would otherwise be covered.
  zone->setAutoFillBackground(false);
  // The previous body is gone at this point, so the pointer is moved to the new one.
  corps_ = corps;
}

QWidget* HistoriquePage::alerteMessage() {
  auto* alerte = new TmAlerte(*message_, genreMessage_);
  alerte->setObjectName(QStringLiteral("message"));
  alerte->setLibelleFermer(texteIu("Fermer", "Close"));
  alerte->setSurFermeture([this] {
    // The message lives in the member, not in the widget, so clearing it is what keeps it from
    // coming back at the next rebuild, for instance on a resize.
    message_.reset();
    reconstruire();
  });
  return alerte;
}

QWidget* HistoriquePage::ligneAction(int i) {
  // A copy, not a reference: the button's callback keeps it, while lire can replace the list it
  // came from.
  const ActionHistorique action = actions_.at(i);
  auto* contenu = new QWidget;
  auto* rangee = new QHBoxLayout(contenu);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(TmEcart::moyen);
  auto* textes = new QVBoxLayout;
  textes->setSpacing(TmEcart::serre);
  auto* mots = new TmTexte(historique_page::nomAction(action), TmTypo::corpsFort, TmCouleur::onSurface);
  mots->setObjectName(QStringLiteral("action"));
  textes->addWidget(mots);
  textes->addWidget(new TmTexte(momentIu(action.date), TmTypo::legende, TmCouleur::onSurfaceVariant));
  rangee->addLayout(textes, 1);
  // The latest action is undone; an older one is gone back to, with all later ones.
  auto* bouton = new TmBouton(i == 0 ? texteIu("Annuler", "Undo") : texteIu("Revenir ici", "Go back here"),
                              TmGenreBouton::secondaire);
  // Object names count from 1, so the latest action has "revenir-1".
  bouton->setObjectName(QStringLiteral("revenir-%1").arg(i + 1));
  bouton->setIcone(QStringLiteral("undo"));
  // Going back to row i also undoes the newer rows above it, hence i + 1 actions: 1 for the first
  // row, 4 for the row at index 3.
  bouton->setAction([this, action, i] { revenir(action, i + 1); });
  rangee->addWidget(bouton, 0, Qt::AlignVCenter);
  auto* carte = new TmCarte(contenu);
  carte->setObjectName(QStringLiteral("ligne"));
  return carte;
}

}  // namespace tessamuro
