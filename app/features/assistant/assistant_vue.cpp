// The assistant screen's views: the header, the history (a 320-wide panel in
// the wide layout, a bottom sheet otherwise), the selectors, the messages
// (an answer with its proposed questions and its buttons) with the job card,
// the notice and the composer.
// Rules kept: a part is rebuilt only when its state changed, so a poll never
// takes the focus from the request field nor moves the list; a part that a
// tap on one of its own controls replaces is removed later, never inside
// that tap.
#include "features/assistant/assistant_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_donnees.h"
#include "design/composants_ia.h"
#include "design/couche.h"
#include "design/dialogue.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/flux.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/assistant/questions_proposees.h"
#include "l10n/texte_iu.h"
#include "questionnaire/questions_ia.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tessamuro {

namespace {

using disposition::colonne;
using disposition::couche;
using disposition::retirer;

// Empties a layout: its widgets leave at once and are destroyed later.
void vider(QLayout* l) {
  // takeAt() hands the item over, and deleting an item does not delete its widget, hence the
  // separate retirer(). Only widgets placed directly in the layout are reached, so a row must go
  // in as a widget with its own layout, not as a nested layout. Stretches have no widget and are
  // simply deleted.
  while (QLayoutItem* item = l->takeAt(0)) {
    if (QWidget* w = item->widget()) retirer(w);
    delete item;
  }
}

// The button is made without a parent; the bar or layout that receives it becomes its owner, so a
// caller must place what it gets back.
TmBoutonIcone* boutonIcone(const QString& nom, const QString& icone, const QString& texte,
                           std::function<void()> action) {
  auto* b = new TmBoutonIcone(icone, texte);
  b->setObjectName(nom);
  b->setAction(std::move(action));
  return b;
}

// The history laid over the window from its bottom, 75 % of its height.
class FeuilleHistorique : public TmCoucheModale {
 public:
  // Builds the sheet in the order placer() needs: panneau_ has no initial value, so it must exist
  // before the sheet is sized. The content given here can be a blank widget, replaced afterwards
  // through setContenu().
  FeuilleHistorique(QWidget* fenetre, QWidget* contenu) : TmCoucheModale(fenetre) {
    setObjectName(QStringLiteral("feuille-historique"));
    panneau_ = new QWidget(this);
    auto* l = new QVBoxLayout(panneau_);
    l->setContentsMargins(0, TmEcart::large, 0, 0);
    auto* defilement = new QScrollArea(panneau_);
    defilementTransparent(defilement);
    defilement->setFrameShape(QFrame::NoFrame);
    defilement->setWidgetResizable(true);
    defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    defilement->setWidget(contenu);
    l->addWidget(defilement);
    defilement_ = defilement;
    // Called from the constructor, this resolves to the override of this class, and it runs before
    // show() so the sheet first appears at its final size.
    placer();
    show();
    raise();
    setFocus();
  }
  QWidget* zone() const override { return panneau_; }
  // Its history again, after a change; the old one goes once the tap is over.
  void setContenu(QWidget* contenu) {
    // takeWidget() comes first because QScrollArea::setWidget() deletes the widget it replaces at
    // once, and that widget may hold the very button whose tap led here.
    if (QWidget* ancien = defilement_->takeWidget()) retirer(ancien);
    defilement_->setWidget(contenu);
  }
  // The flag makes a second call do nothing, so terminer() runs once even when a choice in the
  // sheet and another way of closing it both ask for it.
  void fermer() override {
    if (ferme_) return;
    ferme_ = true;
    terminer();
  }
  QString nomSemantique() const override { return texteIu("Historique", "History"); }

 protected:
  // Takes the size from the parent window and keeps the panel on its lower edge. For a window 805
  // high, 603.75 is floored to 603 and the panel starts at 202, so top and height always add up to
  // the window's height.
  void placer() override {
    QWidget* fenetre = parentWidget();
    setGeometry(fenetre->rect());
    const int hauteur = int(std::floor(fenetre->height() * 0.75));
    panneau_->setGeometry(0, fenetre->height() - hauteur, fenetre->width(), hauteur);
  }
  void paintEvent(QPaintEvent*) override {
    const TmTheme& t = theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The veil goes first and the surface over it. panneau_ is a plain widget holding a
    // transparent scroll area, so the background seen behind the history is the one drawn here.
    p.fillRect(rect(), avecAlpha(t.couleur(TmCouleur::shadow), 82));
    // Rounded at the top only: the lower corners fall below the window.
    const qreal rayon = t.controles().rayonFeuille;
    const QRectF r = QRectF(panneau_->geometry()).adjusted(0, 0, 0, rayon);
    p.setPen(Qt::NoPen);
    p.setBrush(t.couleur(TmCouleur::surface));
    p.drawPath(formeArrondie(r, rayon));
  }

 private:
  QWidget* panneau_;
  QScrollArea* defilement_;
  bool ferme_ = false;
};

}  // namespace

// --- The whole screen -------------------------------------------------------------------------

void AssistantPage::resizeEvent(QResizeEvent* e) {
  // Resizing within one layout keeps the views and leaves the work to Qt's layouts. disposition_
  // is stored before reconstruire() because the builders read it for their margins, their buttons
  // and the side panel.
  QWidget::resizeEvent(e);
  const Disposition d = dispositionPour(width());
  if (d == disposition_) return;
  disposition_ = d;
  reconstruire();
}

void AssistantPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

// Throws the views away and builds them again from the state members. The text being typed
// survives because it lives in demande_, which the new field is given; the message list starts
// again at its end.
void AssistantPage::reconstruire() {
  if (QLayout* ancien = principal_->layout()) {
    // Both steps are needed: a widget that still has a layout refuses a second one, so the new
    // QVBoxLayout below would not be installed.
    vider(ancien);
    delete ancien;
  }
  // The old panel has just been retired and only the wide layout makes a new one. Left as it was,
  // the pointer would send majHistorique() to a widget on its way out.
  panneauHistorique_ = nullptr;
  auto* l = new QVBoxLayout(principal_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  barre_ = new TmBarreHaute(texteIu("Assistance avec IA", "AI assistance"));
  barre_->setObjectName(QStringLiteral("assistant-barre"));
  auto* retour = boutonIcone(QStringLiteral("assistant-retour"), QStringLiteral("arrow_back"),
                             texteIu("Retour", "Back"), [this] { emit fermee(); });
  barre_->setDebut(retour);
  barre_->setCompact(disposition_ == Disposition::compacte);
  QList<QWidget*> actions;
  // Each layout offers the same actions in different places. Compact has the documents button in
  // the composer row instead of here; wide has the history and the new conversation in its side
  // panel, so the bar leaves them out.
  if (disposition_ != Disposition::compacte)
    actions << boutonIcone(QStringLiteral("assistant-documents"), QStringLiteral("local_library"),
                           texteIu("Documents pour l'IA", "Documents for the AI"), [this] { ouvrirDocuments(); });
  if (disposition_ != Disposition::large) {
    actions << boutonIcone(QStringLiteral("assistant-historique"), QStringLiteral("history"),
                           texteIu("Historique", "History"), [this] { montrerHistorique(); });
    actions << boutonIcone(QStringLiteral("assistant-nouvelle"), QStringLiteral("add_comment"),
                           texteIu("Nouvelle discussion", "New conversation"), [this] { nouvelle(); });
  }
  barre_->setActions(actions);
  l->addWidget(barre_);
  corps_ = new QWidget;
  auto* h = new QHBoxLayout(corps_);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  if (disposition_ == Disposition::large) {
    panneauHistorique_ = colonne(0);
    panneauHistorique_->setObjectName(QStringLiteral("assistant-historique-panneau"));
    auto* volet = new TmVolet(panneauHistorique_, largeurHistorique, true);
    volet->setObjectName(QStringLiteral("assistant-volet"));
    h->addWidget(volet);
  }
  h->addWidget(discussionVue(), 1);
  l->addWidget(corps_, 1);
  // These fill the containers made just above, so they must come after discussionVue() and the
  // side panel. Called earlier, they would work on the retired widgets of the previous layout.
  majEntete();
  majChoix();
  majMessages();
  majAvis();
  majComposeur();
  majHistorique();
}

void AssistantPage::majEntete() {
  // barre_ is null until the first build. Without an open conversation the empty string clears the
  // subtitle left by the previous one.
  if (barre_) barre_->setSousTitre(ouverte_ ? ouverte_->titre : QString());
}

// Lays out empty containers that the maj... methods refill one by one, so a new notice or message
// leaves its neighbours alone. The composer is the exception: it is built whole here, and its
// field stays until the next reconstruire(). The messages alone stretch and take the height left
// over.
QWidget* AssistantPage::discussionVue() {
  auto* vue = new QWidget;
  vue->setObjectName(QStringLiteral("assistant-discussion"));
  coucheVue_ = new QVBoxLayout(vue);
  coucheVue_->setContentsMargins(0, 0, 0, 0);
  coucheVue_->setSpacing(0);
  choix_ = colonne(0);
  coucheVue_->addWidget(choix_);
  zoneMessages_ = colonne(0);
  coucheVue_->addWidget(zoneMessages_, 1);
  zoneAvis_ = colonne(0);
  coucheVue_->addWidget(zoneAvis_);
  coucheVue_->addWidget(composeur());
  return vue;
}

// --- Selectors ----------------------------------------------------------------------------------

void AssistantPage::majChoix() {
  // Rebuilds both selectors from chemin_, partie_ and resumes_; before the first build there is no
  // container and nothing to do.
  if (!choix_) return;
  vider(choix_->layout());
  const bool compacte = disposition_ == Disposition::compacte;
  const int m = compacte ? TmEcart::moyen : TmEcart::normal;
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(m, m, m, TmEcart::petit);
  h->setSpacing(TmEcart::moyen);

  auto* projetChoix = new TmSelecteur(texteIu("Projet", "Project"));
  projetChoix->setObjectName(QStringLiteral("assistant-projet"));
  // The empty string stands for no project, matching chemin_.value_or(QString()) below, so an
  // unset path selects this first entry.
  QList<TmOption> options{TmOption::de(QString(), texteIu("Sans projet", "No project"))};
  for (const ResumeProjet& r : resumes_) {
    const QString nom = cheminsQuestionnaires_.contains(r.chemin)
                            ? texteIu("Questionnaire : ", "Questionnaire: ") + r.nom
                            : r.nom;
    options << TmOption::de(r.chemin, nom);
  }
  // These two entries are actions, yet their values reach choisirProjet() by the same route as a
  // path; the leading "+" and the exact words are what it receives, so they must stay in step with
  // it.
  options << TmOption::de(QStringLiteral("+projet"), texteIu("+ Nouveau projet", "+ New project"))
          << TmOption::de(QStringLiteral("+seul"),
                          texteIu("+ Nouveau questionnaire seul", "+ New standalone questionnaire"));
  projetChoix->setOptions(options);
  // The value shown comes from chemin_, not from the entry last picked, so a rebuild returns to
  // the project really chosen after one of the "+" entries was picked without a project being
  // created.
  projetChoix->setValeur(QVariant::fromValue(chemin_.value_or(QString())));
  projetChoix->setLibelleAuDessus(!compacte);
  QPointer<AssistantPage> moi(this);
  projetChoix->setSurChangement([moi](const QVariant& v) {
    const QString valeur = v.toString();
    // The selector that reported the choice is rebuilt: after its signal.
    QTimer::singleShot(0, moi, [moi, valeur] {
      if (moi) moi->choisirProjet(valeur);
    });
  });
  h->addWidget(projetChoix, 1);

  auto* partieChoix = new TmSelecteur(texteIu("Partie du projet", "Part of the project"));
  partieChoix->setObjectName(QStringLiteral("assistant-partie"));
  QList<TmOption> parties;
  // The topics offered are this explicit list, in this order. A value added to PartieIa does not
  // appear in the selector until it is added here.
  for (PartieIa p : {PartieIa::general, PartieIa::questionnaire, PartieIa::donnees, PartieIa::qualite,
                     PartieIa::redaction, PartieIa::transcriptions})
    parties << TmOption::de(nomPartie(p), libellePartie(p));
  partieChoix->setOptions(parties);
  partieChoix->setValeur(QVariant::fromValue(nomPartie(partie_)));
  partieChoix->setLibelleAuDessus(!compacte);
  // Unlike a change of project, this only stores the topic and rebuilds nothing, so it can run
  // inside the selector's own signal. partieDe() reads back the name that nomPartie() gave the
  // option.
  partieChoix->setSurChangement([moi](const QVariant& v) {
    if (moi) moi->partie_ = partieDe(v.toString());
  });
  h->addWidget(partieChoix, 1);
  couche(choix_)->addWidget(rangee);
}

// --- Messages -----------------------------------------------------------------------------------

void AssistantPage::majMessages() {
  // Rebuilds the message area whole, either as the empty state or as a list. It drops the scroll
  // position and any earlier messages already built, so adding one message goes through
  // ajouterVueMessage() instead.
  if (!zoneMessages_) return;
  vider(zoneMessages_->layout());
  // The three pointers are cleared together, before either path. A null coucheListe_ is how the
  // other methods know that the empty state is shown, and a stale one would make them insert into
  // a retired list.
  liste_ = nullptr;
  coucheListe_ = nullptr;
  carteTravail_ = nullptr;
  if (messages_.isEmpty() && !travail_) {
    auto* vide = new TmEtatVide(QStringLiteral("auto_awesome"),
                                texteIu("Que voulez-vous faire ?", "What would you like to do?"));
    vide->setObjectName(QStringLiteral("assistant-vide"));
    vide->setTexte(texteIu("Choisissez un projet, puis écrivez votre demande.",
                           "Choose a project, then write your request."));
    couche(zoneMessages_)->addWidget(vide, 1);
    return;
  }
  auto* contenu = new QWidget;
  contenu->setObjectName(QStringLiteral("assistant-messages"));
  const int m = disposition_ == Disposition::compacte ? TmEcart::moyen : TmEcart::large;
  // A column at most 880 wide, centred in wide windows.
  auto* centrage = new QHBoxLayout(contenu);
  centrage->setContentsMargins(m, m, m, m);
  QWidget* col = colonne(TmEcart::normal);
  col->setMaximumWidth(880);
  coucheListe_ = couche(col);
  centrage->addStretch(1);
  // The weight of 1000 against 1 and 1 gives the column nearly the whole width until its maximum
  // is reached; the two stretches then share the rest. With 1280 available, the column takes 880
  // and each side 200.
  centrage->addWidget(col, 1000);
  centrage->addStretch(1);
  // The last messages at once, the earlier ones after the end is shown.
  const int generation = ++generationListe_;
  // With 60 messages this gives 36, so messages 36 to 59 are built now; with 24 or fewer it gives
  // 0 and nothing is left for later. Each view gets its index in messages_, not its place in the
  // list.
  premierConstruit_ = std::max<qsizetype>(0, messages_.size() - messagesDOuverture);
  for (qsizetype i = premierConstruit_; i < messages_.size(); ++i) coucheListe_->addWidget(message(messages_[i], i));
  // This stretch holds a short conversation at the top. It must remain the last item: the
  // insertions elsewhere count back from it with count() - 1.
  coucheListe_->addStretch(1);
  liste_ = disposition::defilementVertical(contenu);
  liste_->setObjectName(QStringLiteral("assistant-liste"));
  couche(zoneMessages_)->addWidget(liste_, 1);
  // The list keeps its distance to the end when its height changes: earlier
  // messages built above, a text wrapped again, the window resized.
  depuisLaFin_ = 0;
  QScrollBar* barre = liste_->verticalScrollBar();
  // Two halves of one rule: a scroll records the distance to the end, a change of range restores
  // it. At 900 of 1000 the distance is 100; when messages built above raise the maximum to 1600,
  // the value becomes 1500 and the same lines stay in view. Both connections end with the list,
  // their context object.
  connect(barre, &QScrollBar::valueChanged, liste_, [this, barre] { depuisLaFin_ = barre->maximum() - barre->value(); });
  connect(barre, &QScrollBar::rangeChanged, liste_, [this, barre](int, int maximum) {
    barre->setValue(maximum - depuisLaFin_);
  });
  // Adds the job card if there is a job. majTravail() can itself call majMessages(), but only
  // without a list or with nothing to show, and neither holds here, so the two do not loop.
  majTravail();
  if (premierConstruit_ > 0) {
    // Once the end has been drawn.
    QPointer<AssistantPage> moi(this);
    // The generation travels with the timer, so if the list is rebuilt during the wait, this call
    // finds another number and stops.
    QTimer::singleShot(100, this, [moi, generation] {
      if (moi) moi->construireAnterieurs(generation);
    });
  }
}

void AssistantPage::construireAnterieurs(int generation) {
  // A rebuild starts a chain of its own; the number check ends the chain begun for the earlier
  // list, which would otherwise go on adding to the new one. The layout check covers a return to
  // the empty state, which does not change the number.
  if (generation != generationListe_ || !coucheListe_ || premierConstruit_ <= 0) return;
  // Added above what is shown: the list keeps its distance to the end.
  const qsizetype debut = std::max<qsizetype>(0, premierConstruit_ - messagesParEtape);
  // Going downwards while inserting at 0 keeps the order. From 36, message 35 goes in first, then
  // 34 above it, down to 20 on top; the next steps start at 20 and 4 and end at 0.
  for (qsizetype i = premierConstruit_ - 1; i >= debut; --i) coucheListe_->insertWidget(0, message(messages_[i], i));
  premierConstruit_ = debut;
  if (premierConstruit_ == 0) return;
  QPointer<AssistantPage> moi(this);
  // A zero timer rather than a loop lets the window handle input and painting between two steps.
  QTimer::singleShot(0, this, [moi, generation] {
    if (moi) moi->construireAnterieurs(generation);
  });
}

// The caller must have appended m to messages_ already: its index is taken as the last one. For
// the same reason the rebuild made when there is no list shows m by itself, and inserting it as
// well would show it twice.
void AssistantPage::ajouterVueMessage(const MessageAssistant& m) {
  if (!coucheListe_) return majMessages();
  // Before the stretch and the job card, which stay last.
  int position = coucheListe_->count() - 1;
  // With 24 messages and a card, the items are 0 to 23, the card at 24 and the stretch at 25.
  // Counting back from the end would give 25, below the card; its own index puts the message above
  // it.
  if (carteTravail_) position = coucheListe_->indexOf(carteTravail_);
  coucheListe_->insertWidget(position, message(m, messages_.size() - 1));
}

// Gives one of two views: a request as a card of limited width pushed to the right, or an answer
// across the column with its proposal and buttons. The index serves only answers, for the object
// name and the buttons.
QWidget* AssistantPage::message(const MessageAssistant& m, qsizetype index) {
  if (m.personne) {
    auto* bulle = colonne(TmEcart::petit, QMargins(TmEcart::normal, TmEcart::moyen, TmEcart::normal, TmEcart::moyen));
    bulle->setObjectName(QStringLiteral("message-personne"));
    // Text and attachments are each optional, so a request made of attachments alone shows no
    // blank line above its labels.
    if (!m.texte.isEmpty()) {
      auto* texte = new TmTexteRiche(m.texte);
      couche(bulle)->addWidget(texte);
    }
    if (!m.pieces.isEmpty()) {
      auto* etiquettes = new QWidget;
      auto* flux = new TmFlux(etiquettes, TmEcart::petit, TmEcart::petit);
      for (const QString& nom : m.pieces) {
        auto* etiquette = new TmEtiquette(nom, TmGenreEtiquette::neutre);
        etiquette->setIcone(QStringLiteral("attach_file"));
        flux->addWidget(etiquette);
      }
      couche(bulle)->addWidget(etiquettes);
    }
    auto* carte = new TmCarte(bulle);
    carte->setObjectName(QStringLiteral("bulle-personne"));
    carte->setMaximumWidth(640);
    auto* rangee = new QWidget;
    auto* h = new QHBoxLayout(rangee);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    h->addWidget(carte, 0, Qt::AlignRight);
    return rangee;
  }
  auto* col = colonne(TmEcart::petit);
  col->setObjectName(QStringLiteral("reponse-") + QString::number(index));
  auto* entete = new QWidget;
  auto* h = new QHBoxLayout(entete);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::petit);
  h->addWidget(new TmIcone(QStringLiteral("auto_awesome"), 20, TmCouleur::primary));
  h->addWidget(new TmTexte(texteIu("Assistant Tessamuro", "Tessamuro assistant"), TmTypo::corpsFort,
                           TmCouleur::onSurface),
               1);
  couche(col)->addWidget(entete);
  couche(col)->addWidget(new TmTexteRiche(m.texte));
  // A proposal can be present and hold no question. It is then treated as none, so neither an
  // empty block nor the hint on changing a question appears.
  if (m.questionnaire && questions_ia::nombreQuestions(*m.questionnaire) > 0) {
    couche(col)->addWidget(new QuestionsProposees(*m.questionnaire));
    couche(col)->addWidget(new TmTexte(texteIu("Pour changer une question, demandez-le ci-dessous.",
                                               "To change a question, ask below."),
                                       TmTypo::legende, TmCouleur::onSurfaceVariant));
  }
  couche(col)->addWidget(boutonsReponse(m, index));
  return col;
}

void AssistantPage::majTravail() {
  // Without a list, a rebuild is due only if there is now something to show. With no message and
  // no job both sides are true and the empty state stays; once a job arrives they differ and
  // majMessages() builds the list, adding the card itself, hence the return.
  if (!coucheListe_) {
    // From the empty state to the list, or back.
    if ((messages_.isEmpty() && !travail_) != (liste_ == nullptr)) majMessages();
    return;
  }
  // The other direction: a list exists but its last content is gone, so the area goes back to the
  // empty state.
  if (messages_.isEmpty() && !travail_) return majMessages();
  // The card is replaced, not updated. The pointer is cleared even when no new card follows,
  // because ajouterVueMessage() uses it to find its insertion point.
  if (carteTravail_) {
    retirer(carteTravail_);
    carteTravail_ = nullptr;
  }
  if (!travail_) return;
  carteTravail_ = etatTravail();
  // Just before the stretch, hence below the last message.
  coucheListe_->insertWidget(coucheListe_->count() - 1, carteTravail_);
}

// Reads travail_ without testing it, so it may be called only while a job is set; majTravail()
// checks that first. A failed job gives an alert, and every other state gives the card with the
// spinner.
QWidget* AssistantPage::etatTravail() {
  if (travail_->etat == EtatTravail::echec) {
    auto* alerte = new TmAlerte(texteIu("La demande n'a pas pu aboutir. Réessayez dans quelques minutes.",
                                        "The request could not be completed. Try again in a few minutes."),
                                TmGenreAlerte::erreur);
    alerte->setObjectName(QStringLiteral("travail-echec"));
    return alerte;
  }
  auto* contenu = new QWidget;
  auto* h = new QHBoxLayout(contenu);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::moyen);
  h->addWidget(new TmRoue, 0, Qt::AlignTop);
  QWidget* textes = colonne(TmEcart::serre);
  // The progress text of the job is shown as it came; a general sentence stands in while it is
  // empty.
  auto* progression = new TmTexte(travail_->progression.isEmpty()
                                      ? texteIu("L'IA travaille sur votre demande", "The AI is working on your request")
                                      : travail_->progression,
                                  TmTypo::corpsFort, TmCouleur::onSurface);
  progression->setObjectName(QStringLiteral("travail-progression"));
  couche(textes)->addWidget(progression);
  couche(textes)->addWidget(new TmTexte(texteIu("Vous pouvez quitter : la réponse attendra dans l'historique.",
                                                "You can leave: the answer will wait in the history."),
                                        TmTypo::legende, TmCouleur::onSurfaceVariant));
  h->addWidget(textes, 1);
  auto* carte = new TmCarte(contenu);
  carte->setObjectName(QStringLiteral("travail-carte"));
  carte->setStatut(TmStatut::enCours);
  return carte;
}

// Waits for the event loop because a message just inserted has not been laid out and the maximum
// is still the old one. A hidden list is left where it is.
void AssistantPage::versLeBas() {
  QPointer<AssistantPage> moi(this);
  QTimer::singleShot(0, this, [moi] {
    if (!moi || !moi->liste_ || !moi->liste_->isVisible()) return;
    // Kept there through the layout passes still to come.
    moi->depuisLaFin_ = 0;
    // Setting the value is still needed after clearing the distance: when the range does not
    // change again, no rangeChanged signal comes to move the bar.
    QScrollBar* barre = moi->liste_->verticalScrollBar();
    barre->setValue(barre->maximum());
  });
}

// --- Notice -------------------------------------------------------------------------------------

void AssistantPage::majAvis() {
  // Draws the notice from avis_ and aOuvrir_, and leaves the area empty without a notice. Closing
  // it goes through setAvis() so that the state is cleared too; removing only the widget would
  // bring the notice back at the next rebuild.
  if (!zoneAvis_) return;
  vider(zoneAvis_->layout());
  if (!avis_) return;
  auto* alerte = new TmAlerte(*avis_, TmGenreAlerte::information);
  alerte->setObjectName(QStringLiteral("assistant-avis"));
  alerte->setLibelleFermer(texteIu("Fermer", "Close"));
  QPointer<AssistantPage> moi(this);
  alerte->setSurFermeture([moi] {
    if (moi) moi->setAvis(std::nullopt);
  });
  // Both are needed: a path to open, and a callback to open it with. The callback is optional in
  // the entries, and calling an empty std::function throws.
  if (aOuvrir_ && entrees_.ouvrir) {
    auto* ouvrir = new TmBouton(texteIu("Ouvrir le questionnaire", "Open the questionnaire"),
                                TmGenreBouton::secondaire);
    ouvrir->setObjectName(QStringLiteral("assistant-ouvrir"));
    ouvrir->setAction([moi] {
      if (!moi || !moi->aOuvrir_) return;
      // Copied before the call, because opening may lead to a new notice that resets aOuvrir_
      // while the path is still in use. The second argument tells a standalone questionnaire from
      // a project.
      const QString chemin = *moi->aOuvrir_;
      moi->entrees_.ouvrir(chemin, moi->cheminsQuestionnaires_.contains(chemin));
    });
    alerte->setActions({ouvrir});
  }
  const int m = disposition_ == Disposition::compacte ? TmEcart::moyen : TmEcart::normal;
  auto* cadre = colonne(0, QMargins(m, TmEcart::petit, m, TmEcart::petit));
  couche(cadre)->addWidget(alerte);
  couche(zoneAvis_)->addWidget(cadre);
}

// --- Composer -----------------------------------------------------------------------------------

QWidget* AssistantPage::composeur() {
  // Builds the field and its three buttons but gives the buttons no action; majComposeur() does
  // that, so it must follow. Later state changes go through that method alone, which leaves the
  // field, its cursor and its focus in place.
  const bool compacte = disposition_ == Disposition::compacte;
  const int m = compacte ? TmEcart::moyen : TmEcart::normal;
  composeur_ = new QWidget;
  composeur_->setObjectName(QStringLiteral("assistant-composeur"));
  auto* l = new QVBoxLayout(composeur_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  // The thin top border.
  auto* bord = new QFrame;
  bord->setFrameShape(QFrame::HLine);
  bord->setFixedHeight(1);
  bord->setObjectName(QStringLiteral("assistant-bord"));
  QPalette palette = bord->palette();
  // A plain QFrame line is drawn with the WindowText colour of its palette, so that role carries
  // the border colour.
  palette.setColor(QPalette::WindowText, TmTheme::de(this).couleur(TmCouleur::outlineVariant));
  bord->setPalette(palette);
  l->addWidget(bord);
  auto* interieur = colonne(TmEcart::petit, QMargins(m, TmEcart::petit, m, m));
  l->addWidget(interieur);
  vuePieces_ = colonne(0);
  couche(interieur)->addWidget(vuePieces_);
  QPointer<AssistantPage> moi(this);
  // The field works on demande_, owned by the screen, so the text passes from one composer to the
  // next when the layout changes.
  auto* champ = new TmChamp(texteIu("Écrivez votre demande", "Write your request"), demande_);
  champ->setObjectName(QStringLiteral("demande-ia"));
  champ->setLignes(compacte ? 2 : 3);
  joindre_ = new TmBoutonIcone(QStringLiteral("attach_file"),
                               texteIu("Joindre une photo ou un PDF", "Attach a photo or a PDF"));
  joindre_->setObjectName(QStringLiteral("assistant-joindre"));
  vocal_ = new TmBoutonIcone(QStringLiteral("mic"), texteIu("Note vocale", "Voice note"));
  vocal_->setObjectName(QStringLiteral("assistant-vocal"));
  envoyer_ = new TmBouton(texteIu("Envoyer", "Send"), TmGenreBouton::principal);
  envoyer_->setObjectName(QStringLiteral("assistant-envoyer"));
  envoyer_->setIcone(QStringLiteral("send"));
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::petit);
  // Compact puts the field on a line of its own above the buttons and adds the documents button
  // missing from the bar. Elsewhere one row holds everything, aligned at the bottom so the buttons
  // stay level with the foot of a taller field.
  if (compacte) {
    couche(interieur)->addWidget(champ);
    h->addWidget(joindre_);
    h->addWidget(vocal_);
    h->addWidget(boutonIcone(QStringLiteral("assistant-documents"), QStringLiteral("local_library"),
                             texteIu("Documents pour l'IA", "Documents for the AI"), [moi] {
                               if (moi) moi->ouvrirDocuments();
                             }));
    h->addStretch(1);
    h->addWidget(envoyer_);
  } else {
    h->addWidget(joindre_, 0, Qt::AlignBottom);
    h->addWidget(vocal_, 0, Qt::AlignBottom);
    h->addWidget(champ, 1, Qt::AlignBottom);
    h->addWidget(envoyer_, 0, Qt::AlignBottom);
  }
  couche(interieur)->addWidget(rangee);
  return composeur_;
}

void AssistantPage::majComposeur() {
  // Must run again whenever occupe(), the recording state or the pieces change: what it sets is a
  // snapshot of those, not a link to them.
  if (!composeur_) return;
  QPointer<AssistantPage> moi(this);
  // Busy: attach, voice and send take no press; the field stays editable.
  const bool libre = !occupe();
  // Returns an empty function while busy, which leaves the button without an action. The parameter
  // is a plain function pointer, so the lambdas passed below can capture nothing and receive the
  // page as argument, already checked for existence.
  auto action = [moi, libre](void (*f)(AssistantPage*)) -> std::function<void()> {
    if (!libre) return {};
    return [moi, f] {
      if (moi) f(moi.data());
    };
  };
  // The task returned is dropped on purpose: a QCoro task starts at once and carries on without
  // its handle. The same holds for the voice note and the sending.
  joindre_->setAction(action([](AssistantPage* p) { p->joindre(); }));
  vocal_->setIcone(enregistrement_ ? QStringLiteral("stop") : QStringLiteral("mic"));
  vocal_->setNom(enregistrement_ ? texteIu("Arrêter la note vocale", "Stop the voice note")
                                 : texteIu("Note vocale", "Voice note"));
  // Recording does not count as busy, so this same button stays active to stop the note it
  // started.
  vocal_->setAction(action([](AssistantPage* p) { p->vocal(); }));
  envoyer_->setAction(action([](AssistantPage* p) { p->envoyer(); }));
  vider(vuePieces_->layout());
  if (pieces_.isEmpty()) return;
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::petit);
  // Each chip keeps the index of its piece, which is right only until pieces_ changes. After piece
  // 1 of 0, 1 and 2 is removed, the former 2 must become 1, so the chips have to be rebuilt with
  // each change.
  for (int i = 0; i < pieces_.size(); ++i) {
    const QString nom = pieces_[i].nom;
    auto* puce = new TmFiltre(nom, texteIu("Retirer ", "Remove ") + nom, [moi, i] {
      // The chip is replaced: after its tap.
      QTimer::singleShot(0, moi, [moi, i] {
        if (moi) moi->retirerPiece(i);
      });
    });
    puce->setObjectName(QStringLiteral("piece-") + QString::number(i));
    h->addWidget(puce);
  }
  h->addStretch(1);
  auto* defilement = new QScrollArea;
  defilementTransparent(defilement);
  defilement->setObjectName(QStringLiteral("assistant-pieces"));
  defilement->setFrameShape(QFrame::NoFrame);
  defilement->setWidgetResizable(true);
  defilement->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilement->setWidget(rangee);
  // Measured once the chips are in, so the strip is one chip high and many pieces scroll sideways
  // instead of pushing the field down.
  defilement->setFixedHeight(rangee->sizeHint().height());
  couche(vuePieces_)->addWidget(defilement);
}

// --- History ------------------------------------------------------------------------------------

void AssistantPage::majHistorique() {
  // The side panel and the sheet are refreshed separately and each gets its own widgets. The panel
  // passes no closing function, since it stays open after a choice.
  if (panneauHistorique_) {
    vider(panneauHistorique_->layout());
    couche(panneauHistorique_)->addWidget(historique({}));
  }
  // feuille_ is declared with the base type because the sheet's class is local to this file. The
  // cast holds only as long as feuille_ is given nothing but a FeuilleHistorique.
  if (feuille_) static_cast<FeuilleHistorique*>(feuille_.data())->setContenu(historique(fermerFeuille()));
}

std::function<void()> AssistantPage::fermerFeuille() {
  // Captures the guarded pointer as it is now, so feuille_ must already hold the sheet when this
  // is called. If the sheet is gone by the time of the tap, nothing happens.
  return [feuille = feuille_] {
    if (feuille) feuille->fermer();
  };
}

// Builds the content shared by the panel and the sheet. `apres` runs before the chosen action and
// may be empty; the action itself waits for the next turn of the event loop, as it can rebuild the
// list that holds the pressed button.
QWidget* AssistantPage::historique(std::function<void()> apres) {
  QWidget* col = colonne(TmEcart::moyen, QMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal));
  col->setObjectName(QStringLiteral("assistant-historique-contenu"));
  QVBoxLayout* l = couche(col);
  QPointer<AssistantPage> moi(this);
  auto* nouvelleBouton = new TmBouton(texteIu("Nouvelle discussion", "New conversation"), TmGenreBouton::principal);
  nouvelleBouton->setObjectName(QStringLiteral("historique-nouvelle"));
  nouvelleBouton->setIcone(QStringLiteral("add"));
  nouvelleBouton->setPleineLargeur(true);
  nouvelleBouton->setAction([moi, apres] {
    if (apres) apres();
    QTimer::singleShot(0, moi, [moi] {
      if (moi) moi->nouvelle();
    });
  });
  l->addWidget(nouvelleBouton);
  auto* titre = new TmTexte(texteIu("Historique", "History"), TmTypo::sousTitre, TmCouleur::onSurface);
  titre->setEntete(true);
  l->addWidget(titre);
  if (discussions_.isEmpty()) {
    l->addWidget(new TmTexte(texteIu("Vos discussions apparaîtront ici. Reprenez-en une pour garder le contexte.",
                                     "Your conversations will appear here. Resume one to keep the context."),
                             TmTypo::corps, TmCouleur::onSurfaceVariant));
  }
  for (const Discussion& d : discussions_) {
    auto* rangee = new QWidget;
    auto* h = new QHBoxLayout(rangee);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(TmEcart::petit);
    QWidget* textes = colonne(TmEcart::minime);
    auto* nom = new TmTexte(d.titre, TmTypo::corpsFort, TmCouleur::onSurface);
    nom->setLignesMax(2);
    couche(textes)->addWidget(nom);
    // Joining a list avoids a stray separator: a conversation without a project shows its topic
    // alone, one with a project shows both with a dot between.
    QStringList ligne;
    if (!d.projetNom.isEmpty()) ligne << d.projetNom;
    ligne << libellePartie(d.partie);
    auto* detail = new TmTexte(ligne.join(QStringLiteral(" · ")), TmTypo::legende, TmCouleur::onSurfaceVariant);
    detail->setObjectName(QStringLiteral("discussion-detail-") + d.id);
    couche(textes)->addWidget(detail);
    h->addWidget(textes, 1);
    // The actions keep their own copy, because discussions_ can be replaced while these buttons
    // exist and a captured reference would then point to nothing.
    const Discussion copie = d;
    // Deleting does not call `apres`, so the sheet stays open, and a later majHistorique() gives
    // it the shortened list.
    h->addWidget(boutonIcone(QStringLiteral("discussion-supprimer-") + d.id, QStringLiteral("delete"),
                             texteIu("Supprimer la discussion", "Delete the conversation"),
                             [moi, copie] {
                               if (moi) moi->supprimerDiscussion(copie);
                             }),
                 0, Qt::AlignTop);
    auto* carte = new TmCarte(rangee);
    carte->setObjectName(QStringLiteral("discussion-") + d.id);
    carte->setNom(d.titre);
    // Compared by id, as the open conversation is a separate copy. The mark is set at build time,
    // so opening another conversation shows here only after majHistorique().
    carte->setSelectionnee(ouverte_ && ouverte_->id == d.id);
    carte->setAction([moi, copie, apres] {
      if (apres) apres();
      QTimer::singleShot(0, moi, [moi, copie] {
        if (moi) moi->ouvrirDiscussion(copie);
      });
    });
    l->addWidget(carte);
  }
  l->addStretch(1);
  return col;
}

void AssistantPage::montrerHistorique() {
  // The guarded pointer becomes null by itself when the sheet is destroyed, so a second press is
  // ignored while one exists and the history can be opened again afterwards.
  if (feuille_) return;
  // Two steps, with a blank widget first: the content needs fermerFeuille(), which copies
  // feuille_, and that is set only once the sheet has been constructed.
  feuille_ = new FeuilleHistorique(window(), new QWidget);
  static_cast<FeuilleHistorique*>(feuille_.data())->setContenu(historique(fermerFeuille()));
}

// --- Delete dialog ------------------------------------------------------------------------------

QCoro::Task<bool> AssistantPage::dialogueSuppression(QWidget* contexte, QString titre) {
  auto* texte = new TmTexte(texteIu("Supprimer « %1 » de l'historique ?", "Delete “%1” from the history?").arg(titre),
                            TmTypo::corps, TmCouleur::onSurface);
  auto* d = new TmDialogue(texteIu("Supprimer la discussion", "Delete the conversation"), texte, contexte);
  d->setObjectName(QStringLiteral("dialogue-supprimer-discussion"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([d] { d->reject(); });
  auto* oui = new TmBouton(texteIu("Supprimer la discussion", "Delete the conversation"), TmGenreBouton::principal);
  oui->setObjectName(QStringLiteral("supprimer"));
  oui->setAction([d] { d->accept(); });
  d->setActions({annuler, oui});
  // The dialog deletes itself on closing, so nothing may use `d` after this wait; only the result
  // is passed on.
  co_return co_await TmDialogue::attendre(d);
}

}  // namespace tessamuro
