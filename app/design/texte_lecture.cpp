#include "design/texte_lecture.h"

#include <QTextDocument>

#include <cmath>
#include <memory>

namespace tessamuro {

TmTexteLecture::TmTexteLecture(QWidget* parent) : TmSuivi<QTextEdit>(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  document()->setDocumentMargin(0);
  QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
  connect(document(), &QTextDocument::contentsChanged, this, [this] { hauteurs_.clear(); });
}

// At the width the document is shown at, its own layout answers (laid out
// again only where it changed); at another width it is measured on a copy,
// so that asking does not lay out the shown document again. Layouts ask the
// same widths many times: the copy's answers are kept until the document
// changes (a theme that changes fonts builds the document again).
int TmTexteLecture::heightForWidth(int largeur) const {
  if (document()->isEmpty()) return 0;
  if (largeur == viewport()->width() && qFuzzyCompare(document()->textWidth(), qreal(largeur)))
    return int(std::ceil(document()->size().height()));
  if (const auto it = hauteurs_.constFind(largeur); it != hauteurs_.cend()) return *it;
  std::unique_ptr<QTextDocument> copie(document()->clone());
  copie->setTextWidth(largeur);
  const int hauteur = int(std::ceil(copie->size().height()));
  // A few widths are enough: a layout pass asks one or two.
  if (hauteurs_.size() >= 16) hauteurs_.clear();
  hauteurs_.insert(largeur, hauteur);
  return hauteur;
}

void TmTexteLecture::resizeEvent(QResizeEvent* e) {
  TmSuivi<QTextEdit>::resizeEvent(e);
  updateGeometry();
}

void TmTexteLecture::actualiserTheme() {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, couleur(TmCouleur::onSurface));
  palette.setColor(QPalette::Highlight, couleur(TmCouleur::primaryContainer));
  palette.setColor(QPalette::HighlightedText, couleur(TmCouleur::onPrimaryContainer));
  setPalette(palette);
  TmSuivi<QTextEdit>::actualiserTheme();
}

}  // namespace tessamuro
