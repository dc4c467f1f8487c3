// GCC 12 may destroy twice a class temporary built inside a co_await
// expression: each awaited task is made in a named variable first.
#include "features/partage/messages_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/partage/inviter_partage.h"
#include "features/partage/partage_page.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "serveur/compte.h"
#include "serveur/partage_supabase.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tessamuro {

namespace messages_page {

// The author is taken out of the team before comparing. With 4 members there are 3 others: 3
// readers give "read by everyone", 2 give "read by 2 of 3". A team of 1 leaves 0 others, and the
// first test then requires at least one, so nobody is reported as everyone.
QString recu(qint64 lecteurs, qint64 membres) {
  const qint64 autres = std::clamp<qint64>(membres - 1, 0, 100000);
  if (autres >= 1 && lecteurs >= autres) return QStringLiteral("✓✓ ") + texteIu("lu par tous", "read by everyone");
  return QStringLiteral("✓ ") + texteIu("lu par %1 sur %2", "read by %1 of %2").arg(lecteurs).arg(autres);
}

QString texteErreur(const ErreurServeur& erreur) {
  return serveur::texteErreurEquipe(AppLocalizations::of(), erreur.genre());
}

}  // namespace messages_page

namespace {

using disposition::colonne;
using disposition::couche;

// Decides the brand colours of both the bubble and the role label, so the two always agree within
// a message.
bool enAvant(Role role) {
  return role == Role::proprietaire || role == Role::analyste || role == Role::gestionnaire;
}

// A message's bubble: rounded, filled and bordered in the brand colours for
// the roles that lead the project, plain otherwise.
class Bulle : public TmSuivi<QWidget> {
 public:
  Bulle(bool marque, bool moi) : marque_(marque), moi_(moi) {
    setMaximumWidth(560);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const TmTheme& t = TmTheme::de(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel border on whole pixels. Without it, half of the
    // stroke would fall outside the widget and be clipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath chemin;
    chemin.addRoundedRect(r, 12, 12);
    // The role wins over authorship: a user's own message gets the primaryContainer fill when
    // marque is set, and the surfaceContainerHigh fill otherwise.
    const QColor fond = marque_ ? t.couleur(TmCouleur::primaryContainer)
                        : moi_  ? t.couleur(TmCouleur::surfaceContainerHigh)
                                : t.couleur(TmCouleur::surface);
    p.fillPath(chemin, fond);
    p.setPen(QPen(t.couleur(marque_ ? TmCouleur::primary : TmCouleur::outlineVariant), 1));
    p.drawPath(chemin);
  }

 private:
  bool marque_;
  bool moi_;
};

}  // namespace

// The order matters: the top bar, the composer and bouton_ must exist before actualiser runs,
// because it sets the button's action and inserts the thread at a fixed position between the two
// bars.
MessagesPage::MessagesPage(PartageSupabase& partage, QString projetId, QString projetNom,
                           std::chrono::milliseconds periode, QWidget* parent)
    : QWidget(parent),
      partage_(partage),
      projetId_(std::move(projetId)),
      projetNom_(std::move(projetNom)),
      periode_(periode),
      texte_(new TmControleurTexte({}, this)) {
  setObjectName(QStringLiteral("messages-page"));
  couche_ = new QVBoxLayout(this);
  couche_->setContentsMargins(0, 0, 0, 0);
  couche_->setSpacing(0);

  auto* barre = new TmBarreHaute(texteIu("Messages de l'équipe", "Team messages"));
  barre->setObjectName(QStringLiteral("messages-barre"));
  barre->setSousTitre(projetNom_);
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("messages-retour"));
  retour->setToolTip(texteIu("Retour", "Back"));
  retour->setAction([this] { emit fermee(); });
  barre->setDebut(retour);
  couche_->addWidget(barre);

  // The composer stays in place while the thread above it is rebuilt.
  auto* saisie = new QWidget;
  auto* h = new QHBoxLayout(saisie);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::moyen);
  auto* champ = new TmChamp(texteIu("Votre message", "Your message"), texte_);
  champ->setObjectName(QStringLiteral("nouveau-message"));
  champ->setLignes(3);
  h->addWidget(champ, 1);
  bouton_ = new TmBouton(texteIu("Envoyer", "Send"), TmGenreBouton::principal);
  bouton_->setObjectName(QStringLiteral("messages-envoyer"));
  bouton_->setIcone(QStringLiteral("send"));
  h->addWidget(bouton_, 0, Qt::AlignBottom);
  couche_->addWidget(inviter_partage::barreBasse(saisie));

  minuterie_ = new QTimer(this);
  minuterie_->setInterval(periode_);
  // Periodic readings are quiet, so a passing server failure does not put an alert over a thread
  // that is already shown. The timer is a child of the page and stops with it.
  connect(minuterie_, &QTimer::timeout, this, [this] { lire(true); });
  minuterie_->start();
  actualiser();
  // The first reading once the first frame is drawn.
  QTimer::singleShot(0, this, [this] { lire(false); });
}

MessagesPage::~MessagesPage() = default;

// The page may be destroyed during either await, so members are reached through the guarded
// pointer after each one. The service reference and the project id are copied into the coroutine's
// frame beforehand for the same reason.
QCoro::Task<> MessagesPage::lire(bool discret) {
  QPointer<MessagesPage> moi(this);
  const quint64 numero = ++lecturesLancees_;
  PartageSupabase& partage = partage_;
  const QString projet = projetId_;
  std::optional<ErreurServeur> echec;
  FilMessages fil;
  try {
    // Marking comes first, so the thread fetched next can already count this reading. If marking
    // fails, the exception skips the fetch and the whole reading counts as failed.
    QCoro::Task<void> marque = partage.marquerMessagesLus(projet);
    co_await std::move(marque);
    // A screen closed meanwhile asks for nothing more.
    if (!moi) co_return;
    QCoro::Task<FilMessages> lecture = partage.filMessages(projet);
    fil = co_await std::move(lecture);
  } catch (const ErreurServeur& e) {
    echec = e;
  }
  if (!moi) co_return;
  // An answer to an earlier reading, arriving after a later one's, is stale.
  if (numero < moi->lectureAppliquee_) co_return;
  if (echec) {
    // Leaves before lectureAppliquee_ is touched, so an earlier reading still on its way can be
    // applied when it arrives.
    if (discret) co_return;
    moi->lectureAppliquee_ = numero;
    moi->charge_ = true;
    moi->erreur_ = messages_page::texteErreur(*echec);
  } else {
    // Suppose reading 4 is under way when reading 5 starts and answers first: lectureAppliquee_
    // becomes 5, and the late answer to 4 is dropped by the test above. A successful reading also
    // clears the error on display.
    moi->lectureAppliquee_ = numero;
    moi->fil_ = std::move(fil);
    moi->charge_ = true;
    moi->erreur_.reset();
  }
  moi->actualiser();
}

// Blank text and a second call during a sending both end here, before anything is changed. The
// test and the raising of envoi_ have no await between them, so two calls cannot both pass.
QCoro::Task<> MessagesPage::envoyer() {
  const QString texte = texte_->texte().trimmed();
  if (texte.isEmpty() || envoi_) co_return;
  QPointer<MessagesPage> moi(this);
  envoi_ = true;
  // Takes the action off the button before the request leaves.
  actualiser();
  PartageSupabase& partage = partage_;
  const QString projet = projetId_;
  std::optional<ErreurServeur> echec;
  try {
    QCoro::Task<void> ecriture = partage.ecrireMessage(projet, texte);
    co_await std::move(ecriture);
  } catch (const ErreurServeur& e) {
    echec = e;
  }
  if (!moi) co_return;
  if (echec) {
    // The field is left alone on this path, so the user can try again with the same text.
    moi->erreur_ = messages_page::texteErreur(*echec);
  } else {
    moi->texte_->setTexte(QString());
    // Not awaited: the button comes back while the thread is read.
    moi->lire(false);
  }
  moi->envoi_ = false;
  moi->actualiser();
}

// Rebuilds what depends on the state, namely the button's action, the alert and the thread. It
// must be called after a change to envoi_, erreur_, charge_ or fil_, since nothing else brings
// them to the screen.
void MessagesPage::actualiser() {
  bouton_->setAction(envoi_ ? std::function<void()>() : std::function<void()>([this] { envoyer(); }));
  if (alerte_) disposition::retirer(alerte_);
  if (corps_) disposition::retirer(corps_);
  if (erreur_) {
    auto* a = new TmAlerte(*erreur_, TmGenreAlerte::erreur);
    a->setObjectName(QStringLiteral("messages-erreur"));
    auto* marge = colonne(0, QMargins(TmEcart::normal, TmEcart::moyen, TmEcart::normal, 0));
    couche(marge)->addWidget(a);
    alerte_ = marge;
    // Position 0 is the top bar. The alert goes to 1 and the thread to 2, or to 1 when there is no
    // error; the composer is pushed after them.
    couche_->insertWidget(1, marge);
  }
  corps_ = corps();
  couche_->insertWidget(erreur_ ? 2 : 1, corps_, 1);
}

// Picks one of three views: a spinner before the first applied answer, a sentence for an empty
// thread, else the list. A failure that is shown also sets charge_, so the spinner does not turn
// on behind an alert.
QWidget* MessagesPage::corps() {
  if (!charge_) {
    auto* c = colonne(0);
    c->setObjectName(QStringLiteral("messages-chargement"));
    couche(c)->addStretch(1);
    couche(c)->addWidget(new TmRoue, 0, Qt::AlignHCenter);
    couche(c)->addStretch(1);
    return c;
  }
  if (fil_.messages.isEmpty()) {
    auto* c = colonne(0);
    c->setObjectName(QStringLiteral("messages-vide"));
    auto* t = new TmTexte(texteIu("Aucun message pour le moment.", "No message yet."), TmTypo::corps,
                          TmCouleur::onSurfaceVariant);
    t->setAlignement(Qt::AlignCenter);
    couche(c)->addStretch(1);
    couche(c)->addWidget(t);
    couche(c)->addStretch(1);
    return c;
  }
  // Counted once for the whole list; bulle adds the 1 back, because recu expects the size of the
  // team with its author.
  const qint64 autres = std::clamp<qint64>(fil_.membres - 1, 0, 100000);
  auto* liste = colonne(TmEcart::moyen, QMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal));
  liste->setObjectName(QStringLiteral("messages-liste"));
  auto* l = couche(liste);
  // The stretch above the rows pushes a short thread down against the composer.
  l->addStretch(1);
  // The first message received stands at the bottom.
  for (auto it = fil_.messages.crbegin(); it != fil_.messages.crend(); ++it) {
    auto* rangee = new QWidget;
    auto* h = new QHBoxLayout(rangee);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // The spacer goes before the user's own bubbles and after the others', which sets them right
    // and left. At 1 against 3, a row 400 wide gives the bubble about 300; in wide rows the bubble
    // stops at its maximum of 560.
    if (it->moi) h->addStretch(1);
    h->addWidget(bulle(*it, autres), 3);
    if (!it->moi) h->addStretch(1);
    l->addWidget(rangee);
  }
  QScrollArea* defile = disposition::defilement(liste);
  defile->setObjectName(QStringLiteral("messages-defilement"));
  // The list opens at the bottom.
  QPointer<QScrollArea> d(defile);
  // Deferred to the next turn of the event loop, because the scroll bar has no useful maximum
  // until the new list has been laid out.
  QTimer::singleShot(0, defile, [d] {
    if (d) d->verticalScrollBar()->setValue(d->verticalScrollBar()->maximum());
  });
  return defile;
}

// Builds one message from the top down: author, role and time on one line, then the text, then the
// receipt. autres is the number of members besides the author.
QWidget* MessagesPage::bulle(const MessageProjet& message, qint64 autres) {
  const bool marque = enAvant(message.role);
  auto* b = new Bulle(marque, message.moi);
  b->setObjectName(QStringLiteral("message-bulle"));
  auto* l = new QVBoxLayout(b);
  l->setContentsMargins(TmEcart::moyen, TmEcart::petit, TmEcart::moyen, TmEcart::petit);
  l->setSpacing(TmEcart::serre);
  auto* entete = new QWidget;
  auto* h = new QHBoxLayout(entete);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::petit);
  auto* auteur = new TmTexte(message.moi ? texteIu("Vous", "You") : message.auteur, TmTypo::corpsFort,
                             TmCouleur::onSurface);
  auteur->setObjectName(QStringLiteral("message-auteur"));
  h->addWidget(auteur);
  auto* role = new TmEtiquette(partage_page::nomRole(message.role),
                               marque ? TmGenreEtiquette::marque : TmGenreEtiquette::neutre);
  role->setIcone(partage_page::iconeRole(message.role));
  h->addWidget(role);
  auto* quand = new TmTexte(jourHeureIu(message.creeLe), TmTypo::legende, TmCouleur::onSurfaceVariant);
  h->addWidget(quand);
  h->addStretch(1);
  l->addWidget(entete);
  auto* texte = new TmTexte(message.texte, TmTypo::corps, TmCouleur::onSurface);
  texte->setObjectName(QStringLiteral("message-texte"));
  l->addWidget(texte);
  auto* lu = new TmTexte(messages_page::recu(message.luPar.size(), autres + 1), TmTypo::legende,
                         TmCouleur::onSurfaceVariant);
  lu->setObjectName(QStringLiteral("message-recu"));
  // The receipt shows a count; the entries of luPar behind it are listed in the tooltip.
  lu->setToolTip(message.luPar.join(QStringLiteral(", ")));
  l->addWidget(lu);
  return b;
}

// Paints the page's own background from the current theme; the bubbles draw theirs over it.
void MessagesPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

}  // namespace tessamuro
