/*
 * Builds the page that presents the program: its symbol and name, a few paragraphs, the
 * publisher's site, and the version with its date. The constructor stacks a top bar over a scroll
 * area whose centred column is filled once, from the localised texts. Margins and the compact
 * state are kept apart in placer, which runs at the end of construction and again when a resize
 * crosses the compact width. The page paints the theme's background itself, and the scrolled
 * content is left transparent so that it shows through.
 */
#include "features/apropos/apropos_page.h"

#include "design/composant.h"
#include "design/bouton.h"
#include "design/entete.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "systeme/construction.h"

#include <QDate>
#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace apropos_page {

// QStringLiteral builds its data at compile time, so each of these macros has to expand to a plain
// string literal.
QString editeur() { return QStringLiteral(TESSAMURO_EDITEUR); }
QString lieuEditeur() { return QStringLiteral(TESSAMURO_EDITEUR_LIEU); }
QString siteEditeur() { return QStringLiteral(TESSAMURO_SITE); }

// A text that is not a valid ISO date is returned unchanged rather than shown as an empty date.
// Any language other than "en" gets the French form.
QString dateVersionLisible(const QString& langue, const QString& date) {
  const QDate jour = QDate::fromString(date, Qt::ISODate);
  if (!jour.isValid()) return date;
  // Day, full month name and year in the order of each language.
  if (langue == QLatin1String("en")) return QLocale(QLocale::English).toString(jour, QStringLiteral("MMMM d, yyyy"));
  return QLocale(QLocale::French).toString(jour, QStringLiteral("d MMMM yyyy"));
}

}  // namespace apropos_page

namespace {

// The brand symbol, drawn smoothly at its size and hidden from screen readers.
class Symbole : public QWidget {
 public:
  // The image is loaded once here, and each paint scales it to the fixed square.
  explicit Symbole(int taille) : image_(QStringLiteral(":/brand/symbole.png")) { setFixedSize(taille, taille); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), image_);
  }

 private:
  QImage image_;
};

// A one-pixel divider in the theme's outline colour.
class Trait : public TmSuivi<QWidget> {
 public:
  // Only the height is fixed; the layout stretches the line to the width of the column.
  Trait() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The colour is looked up at each paint, not stored, so a repaint picks up the current theme.
    p.fillRect(rect(), couleur(TmCouleur::outlineVariant));
  }
};

// The symbol beside the program's name.
QWidget* ligneNom() {
  auto* ligne = new QWidget;
  auto* rangee = new QHBoxLayout(ligne);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(TmEcart::normal);
  rangee->addWidget(new Symbole(48));
  auto* nom = new TmTexte(QStringLiteral("Tessamuro"), TmTypo::affichage, TmCouleur::onSurface);
  nom->setEntete(true);
  rangee->addWidget(nom, 1, Qt::AlignVCenter);
  return ligne;
}

// The version and the date of its last update.
QVBoxLayout* piedVersion(const AppLocalizations& m) {
  auto* version = new TmTexte(QStringLiteral("Version ") + QLatin1String(apropos_page::version), TmTypo::legendeForte,
                              TmCouleur::onSurfaceVariant);
  version->setObjectName(QStringLiteral("apropos-version"));
  // The layout has no parent yet: the caller must add it to another layout, which then takes it
  // over and gives its texts a parent widget.
  auto* pied = new QVBoxLayout;
  pied->setSpacing(TmEcart::serre);
  pied->addWidget(version);
  auto* date = new TmTexte(m.aproposMiseAJour(apropos_page::dateVersionLisible(m.localeName())), TmTypo::legende,
                           TmCouleur::onSurfaceVariant);
  date->setObjectName(QStringLiteral("apropos-date"));
  pied->addWidget(date);
  return pied;
}

}  // namespace

AProposPage::AProposPage(QWidget* parent) : QWidget(parent) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  barre_ = barreHaute();
  page->addWidget(barre_);
  page->addWidget(defilement(), 1);
  // Must come last: placer uses barre_ and colonne_, which are created by the calls above, and
  // sets the first value of compact_.
  placer();
}

TmBarreHaute* AProposPage::barreHaute() {
  const AppLocalizations& m = AppLocalizations::of();
  auto* barre = new TmBarreHaute(m.aproposTitre());
  auto* retourBouton = new TmBoutonIcone(QStringLiteral("arrow_back"), m.aproposRetour());
  retourBouton->setObjectName(QStringLiteral("apropos-retour"));
  // The callback is read at the moment of the click, so it can be assigned after the page is
  // built; while it is empty, the button does nothing.
  retourBouton->setAction([this] {
    if (retour) retour();
  });
  barre->setDebut(retourBouton);
  return barre;
}

QScrollArea* AProposPage::defilement() {
  auto* defilement = new QScrollArea;
  defilementTransparent(defilement);
  auto* contenu = new QWidget;
  auto* centrage = new QHBoxLayout(contenu);
  centrage->setContentsMargins(0, 0, 0, 0);
  colonne_ = new QWidget;
  colonne_->setMaximumWidth(720);
  // Created with colonne_ as its parent, this layout becomes the column's own, which placer later
  // reaches through colonne_->layout() to set the margins.
  remplirColonne(new QVBoxLayout(colonne_));
  // Centred and at most 720 wide; an aligned item would lose the height its
  // wrapped texts ask for.
  centrage->addStretch(1);
  // The large factor gives the column almost all the width until it reaches its maximum, and the
  // side stretches share the rest. In a width of 1200 it takes 720 and leaves 240 on each side.
  centrage->addWidget(colonne_, 1000);
  centrage->addStretch(1);
  defilement->setWidget(contenu);
  // setWidget fills the page with the palette; the theme's background shows through.
  contenu->setAutoFillBackground(false);
  return defilement;
}

void AProposPage::remplirColonne(QVBoxLayout* col) {
  const AppLocalizations& m = AppLocalizations::of();
  col->setSpacing(TmEcart::normal);
  col->addWidget(ligneNom());
  col->addSpacing(TmEcart::serre);
  for (const QString& paragraphe :
       {m.aproposPresentation(), m.aproposPublic(),
        m.aproposEditeur(apropos_page::editeur() + QStringLiteral(", ") + apropos_page::lieuEditeur())})
    col->addWidget(new TmTexte(paragraphe, TmTypo::corpsLarge, TmCouleur::onSurface));
  auto* site = new TmTexte(apropos_page::siteEditeur(), TmTypo::corpsLargeMoyen, TmCouleur::primary);
  site->setObjectName(QStringLiteral("apropos-site"));
  col->addWidget(site);
  col->addSpacing(TmEcart::petit);
  col->addWidget(new Trait);
  col->addLayout(piedVersion(m));
  // Takes up the spare height, so the content stays at the top of a tall window.
  col->addStretch(1);
}

void AProposPage::placer() {
  // The state is stored so that resizeEvent can tell whether the limit has been crossed since the
  // last placement.
  compact_ = width() < largeurCompacte;
  barre_->setCompact(compact_);
  const int marge = compact_ ? TmEcart::normal : TmEcart::tresLarge;
  colonne_->layout()->setContentsMargins(marge, compact_ ? TmEcart::normal : TmEcart::tresLarge, marge,
                                         TmEcart::tresLarge);
}

void AProposPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Margins are set again only when the width passes from one side of the limit to the other; the
  // layouts handle every other resize on their own.
  if ((width() < largeurCompacte) != compact_) placer();
}

void AProposPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

}  // namespace tessamuro
