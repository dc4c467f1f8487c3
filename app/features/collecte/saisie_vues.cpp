// The entry screen's views: the before-screen, the question view, the end
// view and the error view, each rebuilt from the state at the next turn of
// the event loop after a change. Text fields and players are kept across
// rebuilds under their key, and the focus, the caret and the scroll stay
// where they were (TmReconstruction), so that typing and listening go on.
#include "design/accessibilite.h"
#include "design/alerte.h"
#include "design/barres.h"
#include "design/bouton.h"
#include "design/disposition.h"
#include "design/composants_collecte.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/reconstruction.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/collecte/saisie_dialogues.h"
#include "features/collecte/saisie_page.h"
#include "l10n/texte_iu.h"
#include "questionnaire/types.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>

namespace tessamuro {

namespace {

// An error line that screen readers hear as an alert. The row as a whole carries the role and the
// message as its name, and the announcement is made when it appears.
class TexteErreur : public QWidget, public TmSemantique {
 public:
  explicit TexteErreur(const QString& texte) : texte_(texte) {
    auto* rangee = new QHBoxLayout(this);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->setSpacing(TmEcart::petit);
    rangee->addWidget(new TmIcone(QStringLiteral("error_outline"), 18, TmCouleur::error), 0, Qt::AlignTop);
    auto* t = new TmTexte(texte, TmTypo::corps, TmCouleur::error);
    t->setObjectName(QStringLiteral("texte-erreur"));
    rangee->addWidget(t, 1);
  }
  QAccessible::Role roleSemantique() const override { return QAccessible::AlertMessage; }
  QString nomSemantique() const override { return texte_; }

 protected:
  // Announced on each showing and not in the constructor, where the widget is not yet on screen.
  // The base class handles the event first.
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    accessibilite::annoncer(this);
  }

 private:
  QString texte_;
};

}  // namespace

// The class stays private to this file; callers get a plain QWidget, to which they may give
// another object name, as the consent reminder and the check line do.
QWidget* saisie::texteErreur(const QString& texte) { return new TexteErreur(texte); }


// --- Rebuilding ------------------------------------------------------------------

void SaisiePage::actualiser() { reconstruction_->prevoir(); }

// Gives back the widget kept under this key by an earlier build, or null if there is none. The
// caller then makes one and hands it to garder; lecteur shows the pattern.
QWidget* SaisiePage::repris(const QString& cle) { return reconstruction_->reprendre(cle); }

// Returns the widget it registers, so a caller can create, keep and return it in one statement.
// Keys must differ between widgets, hence the piece id in the key of a player.
QWidget* SaisiePage::garder(const QString& cle, QWidget* widget) { return reconstruction_->garder(cle, widget); }

// Builds the whole content of the page from its state. It keeps nothing itself: what must survive
// a rebuild goes through repris and garder, or is named for TmReconstruction as the scroll area
// is.
QWidget* SaisiePage::construire() {
  // The line of the previous build must not be used once the tree is replaced. vueQuestions sets
  // the pointer again only when it shows a check message, so it stays null in the other views and
  // while the list is open.
  ligneControle_ = nullptr;
  // The list of all questions stands in the place of the view while it is open.
  if (liste_) return liste_;
  QWidget* vue = nullptr;
  // There is no default: a phase added without a case here would leave vue null and crash at
  // setObjectName. The end and the refusal share a view, which reads phase_ again to choose its
  // words.
  switch (phase_) {
    case Phase::avant: vue = vueAvant(); break;
    case Phase::questions: vue = vueQuestions(); break;
    case Phase::fin:
    case Phase::refus: vue = vueFin(); break;
    case Phase::erreur: vue = vueErreur(); break;
  }
  vue->setObjectName(QStringLiteral("vue"));
  return vue;
}

// --- Common pieces ---------------------------------------------------------------

QString SaisiePage::titreEntretien() const {
  // With no open interview the number falls back to 0. vueAvant avoids showing that by testing
  // ouvert_ before it uses this title.
  return texteIu("Entretien ", "Interview ") + QString::number(ouvert_ ? ouvert_->repondant.numero : 0);
}

// Every view takes its header from here, so the back button leaves through quitter() in all
// phases. An empty subtitle is not set at all.
QWidget* SaisiePage::entete(const QString& titre, const QString& sousTitre, const QList<QWidget*>& actions) {
  auto* barre = new TmBarreHaute(titre);
  barre->setObjectName(QStringLiteral("entete"));
  // The bar is compact on a narrow page, the reverse of the consent choices, which are compact on
  // a large one.
  barre->setCompact(!large_);
  if (!sousTitre.isEmpty()) barre->setSousTitre(sousTitre);
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back_rounded"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("retour"));
  retour->setAction([this] { quitter(); });
  barre->setDebut(retour);
  barre->setActions(actions);
  return barre;
}

QWidget* SaisiePage::bandeau() {
  auto* b = new TmBandeau({.icone = QStringLiteral("computer"),
                           .texte = texteIu("Enregistré sur cet appareil", "Saved on this device")});
  b->setObjectName(QStringLiteral("bandeau"));
  return b;
}

// The body scrolls in a centred column at most 640 wide; the bar of actions
// stays under it, as wide.
QWidget* SaisiePage::corps(QWidget* contenu, QWidget* barre) {
  // With a bar, the result is a column holding the scroll area and the bar; without one, it is the
  // scroll area alone. The caller adds it with a stretch of 1 so that it fills the height left
  // under the header.
  auto* zone = new QWidget;
  auto* centre = new QHBoxLayout(zone);
  const int marge = large_ ? TmEcart::large : TmEcart::normal;
  centre->setContentsMargins(marge, marge, marge, marge);
  // The column takes the width up to 640; the stretches on each side share the rest.
  contenu->setMaximumWidth(640);
  centre->addStretch(1);
  // The factor 1000 against 1 on each side lets the column reach its maximum before the sides
  // grow. With 1000 pixels inside the margins, it stops at 640 and about 180 are left on each
  // side.
  centre->addWidget(contenu, 1000, Qt::AlignTop);
  centre->addStretch(1);
  QScrollArea* defilement = disposition::defilement(zone);
  defilement->setObjectName(QStringLiteral("defilement"));
  // Its offset is kept while the same view of the same question is rebuilt.
  TmReconstruction::nommer(defilement, QStringLiteral("defilement:%1:%2").arg(int(phase_)).arg(courante_.value_or(QString())));
  // Without a bar there is nothing to hold in place, so no outer column is needed.
  if (!barre) return defilement;
  auto* tout = disposition::colonne(0);
  auto* c = disposition::couche(tout);
  // The stretch gives the scroll area all the spare height, and the bar keeps its own height at
  // the bottom, in view however long the content is.
  c->addWidget(defilement, 1);
  auto* pied = new QWidget;
  auto* ligne = new QHBoxLayout(pied);
  // The same side margins, maximum width and stretches as the body, so that the edges of the bar
  // line up with those of the column above.
  ligne->setContentsMargins(marge, TmEcart::moyen, marge, TmEcart::moyen);
  barre->setMaximumWidth(640);
  ligne->addStretch(1);
  ligne->addWidget(barre, 1000);
  ligne->addStretch(1);
  // The background spans the whole width; only the bar inside it is limited and centred.
  auto* fond = new TmFondBarre;
  auto* cf = new QVBoxLayout(fond);
  cf->setContentsMargins(0, 0, 0, 0);
  cf->addWidget(pied);
  c->addWidget(fond);
  return tout;
}

// --- Before-screen ---------------------------------------------------------------

QWidget* SaisiePage::vueAvant() {
  // The questionnaire is dereferenced without a test, so it must be loaded before this phase. An
  // open interview is not required: the title has a wording for its absence.
  const Questionnaire& q = *carnet_->questionnaire();
  // All the questionnaire's texts on this screen are read in this language, while the labels of
  // the page itself come from texteIu.
  const QString langue = langueActive();
  auto* vue = disposition::colonne(0);
  auto* c = disposition::couche(vue);
  c->addWidget(entete(ouvert_ ? titreEntretien() : texteIu("Nouvel entretien", "New interview"),
                      texteIu("Avant de commencer", "Before starting"), {}));
  c->addWidget(bandeau());

  auto* contenu = disposition::colonne(TmEcart::normal);
  auto* col = disposition::couche(contenu);
  auto* titre = new TmTexte(modele::lireTexte(q.titre, langue), TmTypo::titrePage, TmCouleur::onSurface);
  titre->setObjectName(QStringLiteral("titre"));
  titre->setEntete(true);
  col->addWidget(titre);
  // With a single language there is nothing to choose, so the selector is left out.
  if (q.langues.size() >= 2) {
    auto* selecteur = new TmSelecteur(texteIu("Langue de l'entretien", "Interview language"));
    selecteur->setObjectName(QStringLiteral("langue"));
    selecteur->setLibelleAuDessus(true);
    QList<TmOption> options;
    for (const QString& code : q.langues) options << TmOption::de(code, types::nomLangue(code), QStringLiteral("translate"));
    selecteur->setOptions(options);
    selecteur->setValeur(langue);
    selecteur->setSurChangement([this](const QVariant& v) { choisirLangue(v.toString()); });
    col->addWidget(selecteur);
  }
  if (const QString intro = modele::lireTexte(q.introduction, langue); !intro.isEmpty()) {
    auto* t = new TmTexte(intro, TmTypo::corpsLarge, TmCouleur::onSurface);
    t->setObjectName(QStringLiteral("introduction"));
    col->addWidget(t);
  }
  // A questionnaire without a consent text shows neither the two choices nor the reminder, which
  // is nested here for that reason.
  if (const QString consentement = modele::lireTexte(q.consentement, langue); !consentement.isEmpty()) {
    auto* t = new TmTexte(consentement, TmTypo::corpsLarge, TmCouleur::onSurface);
    t->setObjectName(QStringLiteral("consentement"));
    col->addWidget(t);
    auto* choix = disposition::colonne(TmEcart::petit);
    auto* cc = disposition::couche(choix);
    // One row for each answer, selected when consentement_ equals its own value. The action takes
    // oui by value because it runs after the loop has ended.
    for (const bool oui : {true, false}) {
      auto* ligne = new TmChoix({.texte = oui ? texteIu("Oui", "Yes") : texteIu("Non", "No"),
                                 .choisi = consentement_ == oui,
                                 .action = [this, oui] { choisirConsentement(oui); },
                                 .compact = large_});
      ligne->setObjectName(oui ? QStringLiteral("oui") : QStringLiteral("non"));
      cc->addWidget(ligne);
    }
    col->addWidget(choix);
    // The start button keeps its action even when no answer is recorded, so the omission is
    // pointed out by this line instead of by a disabled button.
    if (rappelConsentement_) {
      auto* rappel = saisie::texteErreur(texteIu("Notez la réponse de la personne avant de commencer.",
                                                 "Record the person's answer before starting."));
      rappel->setObjectName(QStringLiteral("rappel"));
      col->addWidget(rappel);
    }
  }
  col->addStretch(1);

  auto* commencer = new TmBouton(texteIu("Commencer", "Start"), TmGenreBouton::principal);
  commencer->setObjectName(QStringLiteral("commencer"));
  commencer->setIcone(QStringLiteral("arrow_forward_rounded"));
  commencer->setIconeApres(true);
  commencer->setPleineLargeur(true);
  commencer->setAction([this] { appuiCommencer(); });
  // The start button is passed as the bar, which keeps it in view under a long introduction or
  // consent text.
  c->addWidget(corps(contenu, commencer), 1);
  return vue;
}

// --- Question view ---------------------------------------------------------------

QWidget* SaisiePage::vueQuestions() {
  // The list and the position in it are computed anew at each build, so the header, the progress
  // and the buttons below agree with one another.
  const std::vector<QuestionPlacee> liste = posees();
  // A position counted from 0, shown plus one: with i = 2 and n = 8 the header reads "Question 3
  // of 8" and the progress is 3/8, or 0.375.
  const int i = rang(liste);
  const int n = static_cast<int>(liste.size());
  const QString langue = langueActive();
  auto* vue = disposition::colonne(0);
  auto* c = disposition::couche(vue);

  auto* tout = new TmBoutonIcone(QStringLiteral("list"), texteIu("Toutes les questions", "All questions"));
  tout->setObjectName(QStringLiteral("toutes"));
  tout->setAction([this] { toutesLesQuestions(); });
  auto* pause = new TmBoutonIcone(QStringLiteral("pause"), texteIu("Mettre en pause", "Pause"));
  pause->setObjectName(QStringLiteral("pause"));
  // Pausing and going back are the same act: both call quitter().
  pause->setAction([this] { quitter(); });
  c->addWidget(entete(titreEntretien(),
                      texteIu("Question ", "Question ") + QString::number(i + 1) + texteIu(" sur ", " of ") +
                          QString::number(n),
                      {tout, pause}));
  c->addWidget(bandeau());

  auto* contenu = disposition::colonne(TmEcart::normal);
  auto* col = disposition::couche(contenu);
  // The test avoids dividing by zero when the list is empty.
  auto* progression = new TmProgression(n > 0 ? double(i + 1) / n : 0.0);
  progression->setObjectName(QStringLiteral("progression"));
  col->addWidget(progression);

  // Without a current question, the header and the bar are still built and the body holds only the
  // progress.
  const Question* q = questionCourante();
  if (q) {
    // The question does not carry its section here, so it is sought among the placed questions.
    // The comparison is by address, which requires q to come from this same questionnaire.
    for (const QuestionPlacee& p : ouvert_->entretien.questionnaire().questionsPlacees()) {
      if (p.question != q) continue;
      QString ligne = Questionnaire::lettreSection(p.indexSection);
      // A section without a title shows its letter alone, with no full stop after it.
      if (const QString t = modele::lireTexte(p.section->titre, langue); !t.isEmpty()) ligne += QStringLiteral(". ") + t;
      auto* section = new TmTexte(ligne, TmTypo::legendeForte, TmCouleur::onSurfaceVariant);
      section->setObjectName(QStringLiteral("section"));
      col->addWidget(section);
    }
    auto* texte = new TmTexte(modele::lireTexte(q->texte, langue), TmTypo::titreSection, TmCouleur::onSurface);
    texte->setObjectName(QStringLiteral("question"));
    texte->setEntete(true);
    col->addWidget(texte);
    // This note belongs to the questionnaire. The one the interviewer writes is a different text,
    // shown by pieces further down.
    if (const QString note = modele::lireTexte(q->note, langue); !note.isEmpty()) {
      auto* t = new TmTexte(note, TmTypo::corps, TmCouleur::onSurfaceVariant);
      t->setObjectName(QStringLiteral("note-question"));
      col->addWidget(t);
    }
    if (const QString consigne = modele::lireTexte(q->consigne, langue); !consigne.isEmpty()) {
      auto* rangee = new QWidget;
      rangee->setObjectName(QStringLiteral("consigne"));
      auto* r = new QHBoxLayout(rangee);
      r->setContentsMargins(0, 0, 0, 0);
      r->setSpacing(TmEcart::petit);
      r->addWidget(new TmIcone(QStringLiteral("info_outline"), 18, TmCouleur::primary), 0, Qt::AlignTop);
      r->addWidget(new TmTexte(consigne, TmTypo::corps, TmCouleur::onSurfaceVariant), 1);
      col->addWidget(rangee);
    }
    // The check is computed at each build but shown only when montrerControle_ is set and there is
    // something to say. The pointer is kept so that the page can reach the line after the build.
    if (const std::optional<QString> controle = messageControle(); montrerControle_ && controle) {
      ligneControle_ = saisie::texteErreur(*controle);
      ligneControle_->setObjectName(QStringLiteral("controle"));
      col->addWidget(ligneControle_);
    }
    auto* champ = disposition::colonne(TmEcart::normal);
    champ->setObjectName(QStringLiteral("champ"));
    // "this->" reaches the method, hidden here by the local variable of the same name.
    disposition::couche(champ)->addWidget(this->champ(*q));
    col->addWidget(champ);
    // Set, for instance, by a refused microphone or a photo that could not be saved. It stays
    // across rebuilds until an action clears it, such as a recording that starts or a new photo
    // that arrives.
    if (message_) {
      auto* alerte = new TmAlerte(*message_, TmGenreAlerte::erreur);
      alerte->setObjectName(QStringLiteral("message"));
      col->addWidget(alerte);
    }
    // Comes last, after the answer field, as it holds what is added besides the answer. It needs
    // an open interview, like the section lookup above.
    col->addWidget(pieces(*q));
  }
  col->addStretch(1);

  auto* barre = new QWidget;
  auto* r = new QHBoxLayout(barre);
  r->setContentsMargins(0, 0, 0, 0);
  r->setSpacing(TmEcart::moyen);
  auto* precedent = new TmBouton(texteIu("Précédent", "Previous"), TmGenreBouton::secondaire);
  precedent->setObjectName(QStringLiteral("precedent"));
  precedent->setIcone(QStringLiteral("arrow_back_rounded"));
  // On the first question the button keeps its place but has no action, so the bar does not shift
  // between questions.
  if (i > 0) precedent->setAction([this] { aller(-1); });
  r->addWidget(precedent);
  // With n = 8, the position i = 7 gives 8 >= 8 and the button reads "Finish". Using >= also
  // covers an empty list, where no next question exists.
  const bool derniere = i + 1 >= n;
  auto* suivant = new TmBouton(derniere ? texteIu("Terminer", "Finish") : texteIu("Suivant", "Next"),
                               TmGenreBouton::principal);
  suivant->setObjectName(QStringLiteral("suivant"));
  suivant->setIcone(derniere ? QStringLiteral("check_rounded") : QStringLiteral("arrow_forward_rounded"));
  // The arrow follows its word, in the direction of travel; the check mark stands before it.
  suivant->setIconeApres(!derniere);
  suivant->setPleineLargeur(true);
  // Finishing goes through the same call as moving on. Only the label and the icon differ here, so
  // aller has to handle the step past the last question.
  suivant->setAction([this] { aller(+1); });
  r->addWidget(suivant, 1);
  c->addWidget(corps(contenu, barre), 1);
  return vue;
}

// --- End and error views ---------------------------------------------------------

QWidget* SaisiePage::vueFin() {
  auto* vue = disposition::colonne(0);
  auto* c = disposition::couche(vue);
  c->addWidget(entete(titreEntretien(), {}, {}));
  c->addWidget(bandeau());
  // Serves two phases: a finished interview and a refusal. Whatever is not Phase::fin gets the
  // refusal wording, so a third phase sent here would be shown as a refusal.
  const bool fini = phase_ == Phase::fin;
  auto* contenu = disposition::colonne(TmEcart::normal);
  auto* col = disposition::couche(contenu);
  auto* etat = new TmEtatVide(fini ? QStringLiteral("check_circle_outline") : QStringLiteral("do_not_disturb_on"),
                              fini ? titreEntretien() + texteIu(" terminé", " finished")
                                   : texteIu("Refus noté", "Refusal recorded"));
  etat->setObjectName(QStringLiteral("etat"));
  etat->setTexte(fini ? texteIu("Les réponses sont enregistrées sur cet appareil.", "The answers are saved on this device.")
                      : texteIu("La personne n'a pas souhaité répondre. Aucune question ne lui a été posée.",
                                "The person did not wish to answer. No question was asked."));
  // The state widget is given one widget as its action, so the two buttons are grouped in a row
  // first, centred by the stretches at both ends.
  auto* boutons = new QWidget;
  auto* b = new QHBoxLayout(boutons);
  b->setContentsMargins(0, 0, 0, 0);
  b->setSpacing(TmEcart::moyen);
  auto* nouveau = new TmBouton(texteIu("Nouvel entretien", "New interview"), TmGenreBouton::principal);
  nouveau->setObjectName(QStringLiteral("nouveau"));
  nouveau->setIcone(QStringLiteral("add"));
  nouveau->setAction([this] { nouvelEntretien(); });
  auto* retour = new TmBouton(texteIu("Retour à la collecte", "Back to collection"), TmGenreBouton::secondaire);
  retour->setObjectName(QStringLiteral("retour-collecte"));
  retour->setAction([this] { quitter(); });
  b->addStretch(1);
  b->addWidget(retour);
  b->addWidget(nouveau);
  b->addStretch(1);
  etat->setAction(boutons);
  col->addWidget(etat);
  col->addStretch(1);
  // No bar here: the buttons are part of the content and scroll with it.
  c->addWidget(corps(contenu, nullptr), 1);
  return vue;
}

QWidget* SaisiePage::vueErreur() {
  auto* vue = disposition::colonne(0);
  auto* c = disposition::couche(vue);
  // A fixed title instead of titreEntretien(), which would show number 0 if no interview is open.
  // This view reads neither ouvert_ nor carnet_, so it can be built when opening has failed.
  c->addWidget(entete(texteIu("Collecte", "Collection"), {}, {}));
  auto* contenu = disposition::colonne(TmEcart::normal);
  auto* col = disposition::couche(contenu);
  auto* etat = new TmEtatVide(QStringLiteral("error_outline"),
                              texteIu("Cet entretien n'a pas pu être ouvert.", "This interview could not be opened."));
  etat->setObjectName(QStringLiteral("etat"));
  etat->setTexte(texteIu("La collecte utilise la version publiée du questionnaire. Vous pourrez encore le modifier "
                         "ensuite.",
                         "Collection uses the published version of the questionnaire. You can still edit it "
                         "afterwards."));
  auto* retour = new TmBouton(texteIu("Retour à la collecte", "Back to collection"), TmGenreBouton::secondaire);
  retour->setObjectName(QStringLiteral("retour-collecte"));
  retour->setIcone(QStringLiteral("arrow_back_rounded"));
  retour->setAction([this] { quitter(); });
  // A single button needs no row around it, unlike in vueFin.
  etat->setAction(retour);
  col->addWidget(etat);
  col->addStretch(1);
  c->addWidget(corps(contenu, nullptr), 1);
  return vue;
}

}  // namespace tessamuro
