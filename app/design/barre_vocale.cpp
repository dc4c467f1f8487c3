/*
 * Draws a band with a message, a download offer or its progress, and four large buttons, all
 * driven from one set of values. actualiser() is the single way in: it stores the values, then
 * derives from them what is visible, what is enabled and which callback each button carries. The
 * widgets decide nothing themselves; a click runs the stored callback, and the bar changes when
 * its owner passes new values. A button handed no callback is disabled, which is how the bar
 * blocks what cannot be done at the moment.
 */
#include "design/barre_vocale.h"

#include "design/bouton.h"
#include "design/icones.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "l10n/texte_iu.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

constexpr int hauteurMin = 56;
constexpr int tailleIcone = 28;
constexpr int marge = 8;
constexpr int alphaInactif = 97;  // 38 % of the content colour
constexpr int rayon = 14;

}  // namespace

// The result is a plain set of strings: a bar keeps those it was given until actualiser() brings
// others.
TextesBarreVocale TextesBarreVocale::courants() {
  return {
      .nomBarre = texteIu("Commandes vocales", "Voice commands"),
      .parler = texteIu("Parler", "Speak"),
      .parlerAide = texteIu("Donner une commande à la voix", "Give a voice command"),
      .finir = texteIu("Finir", "Done"),
      .finirAide = texteIu("J'ai fini de parler", "I have finished speaking"),
      .dicter = texteIu("Dicter", "Dictate"),
      .dicterAide = texteIu("Dicter un texte dans le champ choisi", "Dictate text into the selected field"),
      .lire = texteIu("Lire", "Read"),
      .lireAide = texteIu("Lire l'écran à voix haute", "Read the screen aloud"),
      .silence = texteIu("Silence", "Quiet"),
      .silenceAide = texteIu("Arrêter la lecture", "Stop reading"),
      .telecharger = texteIu("Télécharger la reconnaissance de la voix", "Download voice recognition"),
  };
}

// --- TmBoutonVoix -------------------------------------------------------------------------

TmBoutonVoix::TmBoutonVoix(QWidget* parent) : TmSuivi<QAbstractButton>(parent) {
  // Reached by the keyboard, never by a click: the field being written keeps the focus.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Nothing to run yet; definir() enables the button once it has an action.
  setEnabled(false);
  // Calls a copy, because the action may lead back to definir(), which replaces `action_` while it
  // would still be running.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (const std::function<void()> action = action_) action();
  });
}

void TmBoutonVoix::definir(const QString& icone, const QString& libelle, const QString& nom,
                           std::function<void()> action, bool actif) {
  icone_ = icone;
  setText(libelle);
  nom_ = nom;
  setToolTip(nom);
  action_ = std::move(action);
  actif_ = actif;
  // Independent of `actif`: an active button without an action stays filled but cannot be pressed,
  // with its content faded.
  setEnabled(static_cast<bool>(action_));
  updateGeometry();
  update();
}

QSize TmBoutonVoix::sizeHint() const {
  // Margin, icon, a gap of 4, one line of text, margin: with a line of 20 that is 8 + 28 + 4 + 20
  // + 8 = 68.
  const int h = marge + tailleIcone + 4 + TmTypo::corpsFort.interligne() + marge;
  return {qMax(96, QFontMetrics(TmTypo::corpsFort.police()).horizontalAdvance(text()) + 2 * marge),
          qMax(hauteurMin, h)};
}

// Narrower than the hint, so four buttons fit on a small screen; paintEvent() then shrinks the
// label. The height does not give way.
QSize TmBoutonVoix::minimumSizeHint() const { return {48, sizeHint().height()}; }

void TmBoutonVoix::paintEvent(QPaintEvent*) {
  const TmTheme& t = theme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset of 2 leaves room for the focus ring, which is drawn 1 px outside this frame.
  const QRectF cadre = QRectF(rect()).adjusted(2, 2, -2, -2);
  const QPainterPath forme = formeArrondie(cadre, rayon);
  const QColor fond = actif_ ? t.couleur(TmCouleur::primary) : t.couleur(TmCouleur::surfaceContainerHigh);
  QColor contenu = actif_ ? t.couleur(TmCouleur::onPrimary) : t.couleur(TmCouleur::onSurface);
  if (!isEnabled()) contenu = avecAlpha(t.couleur(TmCouleur::onSurface), alphaInactif);
  p.fillPath(forme, isEnabled() || actif_ ? fond : avecAlpha(t.couleur(TmCouleur::onSurface), 20));
  if (!actif_) {
    p.setPen(QPen(t.couleur(TmCouleur::outline), 1));
    p.drawPath(forme);
  }
  if (isEnabled()) peindreInteraction(p, forme, contenu, underMouse(), isDown());
  const int ligne = TmTypo::corpsFort.interligne();
  const qreal hauteur = tailleIcone + 4 + ligne;
  // Icon, gap and label are centred as one block.
  const qreal haut = cadre.top() + (cadre.height() - hauteur) / 2;
  icones::peindre(p, QRectF(cadre.left(), haut, cadre.width(), tailleIcone), icone_, tailleIcone, contenu);
  // One line, the font shrunk (never below 9 px) until the label fits.
  QFont police = TmTypo::corpsFort.police();
  const qreal largeur = cadre.width() - 2 * marge;
  const qreal naturelle = QFontMetricsF(police).horizontalAdvance(text());
  // Scales by the missing width: a label 120 wide at 16 px in a space of 90 gets 16 * 90 / 120 =
  // 12 px. The result is cut to a whole number, so it does not round up past the space.
  if (naturelle > largeur && naturelle > 0)
    police.setPixelSize(qMax(9, int(police.pixelSize() * largeur / naturelle)));
  p.setFont(police);
  p.setPen(contenu);
  const QRectF zone(cadre.left() + marge, haut + tailleIcone + 4, largeur, ligne);
  // Cuts the label with an ellipsis when even 9 px is too wide.
  p.drawText(zone, Qt::AlignHCenter | Qt::AlignVCenter,
             QFontMetricsF(police).elidedText(text(), Qt::ElideRight, largeur));
  if (focusClavier()) peindreAnneauFocus(p, cadre.adjusted(-1, -1, 1, 1), rayon + 1, t);
}

// --- TmBarreVocale -------------------------------------------------------------------------

TmBarreVocale::TmBarreVocale(QWidget* parent) : TmSuivi<QWidget>(parent) {
  setObjectName(QStringLiteral("barre-vocale"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(12, 10, 12, 10);
  l->setSpacing(8);
  message_ = new TmTexte({}, TmTypo::corpsLargeMoyen, TmCouleur::onSurface);
  message_->setObjectName(QStringLiteral("voix-message"));
  message_->setLignesMax(3);
  message_->hide();
  l->addWidget(message_);
  progression_ = new TmProgression(0);
  progression_->hide();
  l->addWidget(progression_);
  telecharger_ = new TmBouton({}, TmGenreBouton::principal);
  telecharger_->setObjectName(QStringLiteral("voix-telecharger"));
  telecharger_->setIcone(QStringLiteral("download"));
  telecharger_->setPleineLargeur(true);
  // Takes the focus from the Tab key only, as the voice buttons do, so a click leaves it in the
  // text field.
  telecharger_->setFocusPolicy(Qt::TabFocus);
  telecharger_->hide();
  l->addWidget(telecharger_);
  auto* rangee = new QHBoxLayout;
  rangee->setSpacing(8);
  auto bouton = [&](const char* nom) {
    auto* b = new TmBoutonVoix;
    b->setObjectName(QString::fromLatin1(nom));
    // Equal stretch shares the width evenly between the buttons.
    rangee->addWidget(b, 1);
    return b;
  };
  parler_ = bouton("voix-parler");
  dicter_ = bouton("voix-dicter");
  lire_ = bouton("voix-lire");
  silence_ = bouton("voix-taire");
  l->addLayout(rangee);
  // Must come last, as it touches all the children made above. With no callbacks the four buttons
  // get their labels but stay disabled.
  actualiser({.textes = TextesBarreVocale::courants()});
}

void TmBarreVocale::actualiser(Valeurs valeurs) {
  // Compared before `v_` is overwritten. Other values may change often, such as the progress, and
  // the same message must not be announced each time.
  const bool nouveauMessage = valeurs.message != v_.message;
  v_ = std::move(valeurs);
  const TextesBarreVocale& t = v_.textes;
  setAccessibleName(t.nomBarre);
  message_->setTexte(v_.message);
  message_->setVisible(!v_.message.isEmpty());
  if (nouveauMessage && !v_.message.isEmpty()) accessibilite::annoncer(message_);
  progression_->setVisible(v_.progression.has_value());
  if (v_.progression) progression_->setValeur(*v_.progression);
  telecharger_->setLibelle(t.telecharger);
  // The offer gives way to the progress bar while a download runs, even if the callback is still
  // set.
  const bool offrir = static_cast<bool>(v_.surTelecharger) && !v_.progression;
  telecharger_->setAction(offrir ? v_.surTelecharger : nullptr);
  telecharger_->setVisible(offrir);

  // Being busy, or listening for the other button, blocks a new start. The button that is
  // listening keeps its callback whatever `occupe` says, so the user can always finish: during a
  // dictation Dictate turns into Done and Speak is disabled.
  const bool libre = !v_.occupe;
  if (v_.ecouteCommande)
    parler_->definir(QStringLiteral("stop"), t.finir, t.finirAide, v_.surParler, true);
  else
    parler_->definir(QStringLiteral("mic"), t.parler, t.parlerAide,
                     libre && !v_.ecouteDictee ? v_.surParler : nullptr, false);
  if (v_.ecouteDictee)
    dicter_->definir(QStringLiteral("stop"), t.finir, t.finirAide, v_.surDicter, true);
  else
    dicter_->definir(QStringLiteral("record_voice_over"), t.dicter, t.dicterAide,
                     libre && !v_.ecouteCommande ? v_.surDicter : nullptr, false);
  // Reading and silencing do not depend on listening or on `occupe`, only on having a callback.
  lire_->definir(QStringLiteral("volume_up"), t.lire, t.lireAide, v_.surLire, false);
  silence_->definir(QStringLiteral("volume_off"), t.silence, t.silenceAide, v_.surSilence, false);
}

void TmBarreVocale::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), couleur(TmCouleur::surface));
  p.fillRect(QRect(0, 0, width(), 1), couleur(TmCouleur::outline));
}

}  // namespace tessamuro
