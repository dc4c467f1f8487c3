// A read-only text document that the user can select and copy from, without
// frame or scroll bars, as high as its text at the width it is given: the
// ground of the rich text and of the coded text.
// Its height for a width is measured once per text and width: a long list
// of such texts asks it at every layout pass.
#pragma once

#include "design/composant.h"

#include <QHash>
#include <QTextEdit>

namespace tessamuro {

class TmTexteLecture : public TmSuivi<QTextEdit> {
 public:
  explicit TmTexteLecture(QWidget* parent = nullptr);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;

 protected:
  void resizeEvent(QResizeEvent*) override;
  // Takes the theme's text and selection colours over a transparent ground;
  // subclasses then rebuild their document in the new colours.
  void actualiserTheme() override;

 private:
  mutable QHash<int, int> hauteurs_;
};

}  // namespace tessamuro
