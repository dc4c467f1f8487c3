#include "design/champ.h"

#include "design/bouton.h"
#include "design/texte.h"
#include "design/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>

namespace tessamuro {

namespace {

constexpr int retraitX = 12;
constexpr int retraitY = 14;
constexpr int lignesEnPlus = 6;  // a multi-line field grows this much before it scrolls

}  // namespace

// ---------------------------------------------------------------------------
// TmControleurTexte

TmControleurTexte::TmControleurTexte(const QString& texte, QObject* parent) : QObject(parent), texte_(texte) {}

void TmControleurTexte::setTexte(const QString& texte) {
  if (texte_ == texte) return;
  texte_ = texte;
  emit texteChange(texte_);
}

// ---------------------------------------------------------------------------
// The frame around the editor: background and the border of the field's state.

class TmChamp::Cadre : public TmSuivi<QWidget> {
 public:
  explicit Cadre(TmChamp* champ) : TmSuivi<QWidget>(champ), champ_(champ) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::IBeamCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto [epaisseur, role] = champ_->bordure();
    const qreal demi = epaisseur / 2.0;
    const QPainterPath forme = formeArrondie(QRectF(rect()).adjusted(demi, demi, -demi, -demi), champ_->rayon());
    p.setPen(QPen(couleur(role), epaisseur));
    p.setBrush(couleur(TmCouleur::surface));
    p.drawPath(forme);
  }

  void mousePressEvent(QMouseEvent*) override {
    if (QWidget* e = champ_->editeur()) e->setFocus(Qt::MouseFocusReason);
  }

 private:
  TmChamp* champ_;
};

// ---------------------------------------------------------------------------
// TmChamp

TmChamp::TmChamp(const QString& libelle, TmControleurTexte* controleur, QWidget* parent)
    : TmSuivi<QWidget>(parent), controleur_(controleur), libelle_(libelle) {
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::serre);
  // Above the field, the label wraps in a narrow column rather than being cut.
  etiquette_ = new TmTexte(libelle, TmTypo::corpsFort, TmCouleur::onSurface, this);
  etiquette_->setVisible(false);
  cadre_ = new Cadre(this);
  rangee_ = new QHBoxLayout(cadre_);
  rangee_->setSpacing(retraitX);
  texteErreur_ = new TmTexte({}, TmTypo::legende, TmCouleur::error, this);
  texteErreur_->setLignesMax(3);
  texteErreur_->setVisible(false);
  colonne->addWidget(etiquette_);
  colonne->addWidget(cadre_);
  colonne->addWidget(texteErreur_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusProxy(cadre_);

  construireEditeur();
  connect(controleur_, &TmControleurTexte::texteChange, this, &TmChamp::appliquerTexte);
}

QWidget* TmChamp::editeur() const {
  if (ligne_) return ligne_;
  return zone_;
}

void TmChamp::construireEditeur() {
  delete ligne_;
  delete zone_;
  ligne_ = nullptr;
  zone_ = nullptr;
  if (lignes_ == 1) {
    ligne_ = new QLineEdit(cadre_);
    ligne_->setFrame(false);
    ligne_->setText(controleur_->texte());
    connect(ligne_, &QLineEdit::textEdited, this, &TmChamp::texteEdite);
    connect(ligne_, &QLineEdit::returnPressed, this, [this] {
      if (surValidation_) surValidation_(ligne_->text());
      emit valide(ligne_->text());
    });
  } else {
    zone_ = new QPlainTextEdit(cadre_);
    zone_->setFrameShape(QFrame::NoFrame);
    zone_->viewport()->setAutoFillBackground(false);
    zone_->document()->setDocumentMargin(0);
    zone_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    zone_->setPlainText(controleur_->texte());
    connect(zone_, &QPlainTextEdit::textChanged, this, [this] {
      ajusterHauteur();
      if (zone_->toPlainText() != controleur_->texte()) texteEdite(zone_->toPlainText());
    });
  }
  QWidget* e = editeur();
  e->installEventFilter(this);
  setFocusProxy(e);
  cadre_->setFocusProxy(e);
  rangee_->insertWidget(glyphe_ ? 1 : 0, e, 1);
  appliquerIndices();
  actualiserTheme();
}

void TmChamp::texteEdite(const QString& texte) {
  controleur_->setTexte(texte);
  if (surChangement_) surChangement_(texte);
  emit change(texte);
}

void TmChamp::appliquerTexte(const QString& texte) {
  // Set by the caller through the controller: the editor follows, and no
  // change is reported back as a user edit.
  if (ligne_ && ligne_->text() != texte) {
    const QSignalBlocker bloque(ligne_);
    ligne_->setText(texte);
  }
  if (zone_ && zone_->toPlainText() != texte) {
    const QSignalBlocker bloque(zone_);
    zone_->setPlainText(texte);
    ajusterHauteur();
  }
}

void TmChamp::setLibelle(const QString& libelle) {
  libelle_ = libelle;
  etiquette_->setTexte(libelle);
  appliquerIndices();
}

void TmChamp::setAide(const QString& aide) {
  aide_ = aide;
  appliquerIndices();
}

void TmChamp::setErreur(const QString& erreur) {
  erreur_ = erreur;
  texteErreur_->setTexte(erreur);
  texteErreur_->setVisible(!erreur.isEmpty());
  cadre_->update();
}

void TmChamp::setIcone(const QString& icone) {
  icone_ = icone;
  if (icone.isEmpty()) {
    delete glyphe_;
    glyphe_ = nullptr;
  } else if (!glyphe_) {
    glyphe_ = new TmIcone(icone, 20, TmCouleur::onSurfaceVariant, cadre_);
    rangee_->insertWidget(0, glyphe_, 0, Qt::AlignVCenter);
  } else {
    glyphe_->setIcone(icone);
  }
}

void TmChamp::setAutofocus(bool autofocus) { autofocus_ = autofocus; }

void TmChamp::setSurValidation(std::function<void(const QString&)> surValidation) {
  surValidation_ = std::move(surValidation);
}

void TmChamp::setSurChangement(std::function<void(const QString&)> surChangement) {
  surChangement_ = std::move(surChangement);
}

void TmChamp::setLibelleAuDessus(bool dessus) {
  libelleAuDessus_ = dessus;
  etiquette_->setVisible(dessus);
  appliquerIndices();
}

void TmChamp::setLignes(int lignes) {
  lignes = qMax(1, lignes);
  if (lignes == lignes_) return;
  const bool changeDeGenre = (lignes == 1) != (lignes_ == 1);
  lignes_ = lignes;
  if (changeDeGenre) construireEditeur();
  else ajusterHauteur();
}

void TmChamp::setNombre(bool nombre) {
  nombre_ = nombre;
  appliquerIndices();
}

void TmChamp::setCourriel(bool courriel) {
  courriel_ = courriel;
  appliquerIndices();
}

void TmChamp::setSecret(bool secret) {
  secret_ = secret;
  appliquerIndices();
}

void TmChamp::setSuffixe(TmBoutonIcone* suffixe) {
  delete suffixe_;
  suffixe_ = suffixe;
  if (suffixe_) {
    suffixe_->setParent(cadre_);
    rangee_->addWidget(suffixe_, 0, Qt::AlignVCenter);
    suffixe_->show();
  }
  actualiserTheme();
}

TmClavier TmChamp::clavier() const {
  if (courriel_) return TmClavier::courriel;
  if (nombre_) return TmClavier::nombre;
  if (lignes_ == 1) return TmClavier::ligne;
  return TmClavier::multiligne;
}

QString TmChamp::texteFantome() const { return libelleAuDessus_ ? aide_ : libelle_; }

std::pair<int, TmCouleur> TmChamp::bordure() const {
  const QWidget* e = editeur();
  const bool focus = e && e->hasFocus();
  if (!erreur_.isEmpty()) return {focus ? 2 : 1, TmCouleur::error};
  if (focus) return {2, TmCouleur::primary};
  return {1, TmCouleur::outline};
}

qreal TmChamp::rayon() const { return compact() ? 14 : 10; }

void TmChamp::appliquerIndices() {
  Qt::InputMethodHints indices;
  switch (clavier()) {
    case TmClavier::courriel: indices = Qt::ImhEmailCharactersOnly; break;
    case TmClavier::nombre: indices = Qt::ImhFormattedNumbersOnly; break;
    case TmClavier::ligne:
    case TmClavier::multiligne: break;
  }
  // No autocorrection nor suggestions for secrets and addresses.
  if (secret_ || courriel_) indices |= Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
  if (secret_) indices |= Qt::ImhSensitiveData | Qt::ImhHiddenText;
  if (QWidget* e = editeur()) e->setInputMethodHints(indices);
  if (ligne_) {
    ligne_->setEchoMode(secret_ ? QLineEdit::Password : QLineEdit::Normal);
    ligne_->setPlaceholderText(texteFantome());
    ligne_->setAccessibleName(libelle_);
  }
  if (zone_) {
    zone_->setPlaceholderText(texteFantome());
    zone_->setAccessibleName(libelle_);
  }
}

void TmChamp::appliquerPalette() {
  QWidget* e = editeur();
  if (!e) return;
  // The editor's colours as a style sheet generated from the theme: a rule
  // of the window's style sheet would otherwise replace a palette set here.
  const QString regle = QStringLiteral(
                            "%1 { background: transparent; border: none; padding: 0; color: %2;"
                            " selection-background-color: %3; selection-color: %4;"
                            " lineedit-password-character: 8226; }")
                            .arg(QString::fromLatin1(e->metaObject()->className()),
                                 couleur(TmCouleur::onSurface).name(), couleur(TmCouleur::primary).name(),
                                 couleur(TmCouleur::onPrimary).name());
  if (e->styleSheet() != regle) e->setStyleSheet(regle);
  QPalette palette = e->palette();
  palette.setColor(QPalette::PlaceholderText, couleur(TmCouleur::onSurfaceVariant));
  e->setPalette(palette);
}

void TmChamp::actualiserTheme() {
  const TmTypo typo = compact() ? TmTypo::corpsLarge : TmTypo::corps;
  if (ligne_) {
    ligne_->setFont(typo.police());
    cadre_->setMinimumHeight(typo.interligne() + 2 * retraitY);
    rangee_->setContentsMargins(retraitX, 0, suffixe_ ? 0 : retraitX, 0);
  }
  if (zone_) {
    zone_->setFont(typo.police());
    rangee_->setContentsMargins(retraitX, retraitY, suffixe_ ? 0 : retraitX, retraitY);
    ajusterHauteur();
  }
  appliquerPalette();
  TmSuivi::actualiserTheme();
}

int TmChamp::lignesVisibles() const {
  if (ligne_) return 1;
  // Lines of the text as wrapped at the editor's width.
  const QFont police = zone_->font();
  const qreal largeur = qMax(1, zone_->viewport()->width());
  int total = 0;
  for (QTextBlock bloc = zone_->document()->begin(); bloc.isValid(); bloc = bloc.next()) {
    QTextLayout mise(bloc.text(), police);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mise.setTextOption(option);
    mise.beginLayout();
    int n = 0;
    for (QTextLine l = mise.createLine(); l.isValid(); l = mise.createLine()) {
      l.setLineWidth(largeur);
      ++n;
    }
    mise.endLayout();
    total += qMax(1, n);
  }
  return std::clamp(total, lignes_, lignes_ + lignesEnPlus);
}

void TmChamp::ajusterHauteur() {
  if (!zone_) return;
  const int visibles = lignesVisibles();
  const int hauteur = visibles * QFontMetrics(zone_->font()).lineSpacing() + 4;
  // The scroll bar appears only once the field has stopped growing.
  zone_->setVerticalScrollBarPolicy(visibles < lignes_ + lignesEnPlus ? Qt::ScrollBarAlwaysOff
                                                                      : Qt::ScrollBarAsNeeded);
  if (zone_->height() != hauteur || zone_->minimumHeight() != hauteur) zone_->setFixedHeight(hauteur);
}

bool TmChamp::eventFilter(QObject* objet, QEvent* e) {
  if (objet == editeur()) {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) cadre_->update();
    if (e->type() == QEvent::Resize) ajusterHauteur();

  }
  return TmSuivi::eventFilter(objet, e);
}

QSize TmChamp::sizeHint() const {
  QSize taille = TmSuivi::sizeHint();
  // Of fixed height, the field asks for the lines its label takes at its width.
  if (width() > 0 && etiquette_->isVisibleTo(this)) taille.setHeight(layout()->totalHeightForWidth(width()));
  return taille;
}

void TmChamp::resizeEvent(QResizeEvent* e) {
  TmSuivi::resizeEvent(e);
  const int hauteur = etiquette_->heightForWidth(width());
  if (hauteur != hauteurEtiquette_) {
    hauteurEtiquette_ = hauteur;
    updateGeometry();
  }
}

void TmChamp::showEvent(QShowEvent* e) {
  TmSuivi::showEvent(e);
  if (!dejaMontre_) {
    dejaMontre_ = true;
    if (autofocus_)
      if (QWidget* ed = editeur()) ed->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace tessamuro
