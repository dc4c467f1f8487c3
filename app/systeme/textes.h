// Texts cut to a length counted in UTF-16 units, as the limits of stored and
// exchanged texts are counted, without ever leaving half of a surrogate pair;
// ranges of a text widened to whole characters as a reader sees them.
#pragma once

#include <QString>
#include <QTextBoundaryFinder>

#include <optional>
#include <utility>

namespace tessamuro::textes {

// The first `limite` UTF-16 units of the text, one fewer when the cut would
// split a surrogate pair; the text itself when it is not longer.
QString debut(const QString& texte, qsizetype limite);

// Blanks and tabs before a line feed removed, three line feeds or more made
// two: the layout of text taken out of a document, without its stray spacing.
QString resserrer(QStringView texte);

// The boundaries between the characters a reader sees in one text (grapheme
// clusters: a letter and its combining accents, an emoji with its skin tone
// or the parts a joiner binds), in UTF-16 positions. A range that starts or
// ends inside one cuts it in two: the accent or the tone lands on its own.
// The finder over the whole text is built only when a position is not
// plainly a boundary (between two units below U+0300, other than CR LF), so
// that ranges of Latin text cost nothing.
class Graphemes {
 public:
  explicit Graphemes(QString texte) : texte_(std::move(texte)) {}

  // 0 and the text's length are boundaries; a position outside is none.
  bool estLimite(qsizetype p);
  // The nearest boundary at or before p, at or after p (p within the text).
  qsizetype avant(qsizetype p);
  qsizetype apres(qsizetype p);
  // [debut, fin) widened to whole characters (debut <= fin, both within the text).
  std::pair<qsizetype, qsizetype> etendre(qsizetype debut, qsizetype fin) { return {avant(debut), apres(fin)}; }

 private:
  QTextBoundaryFinder& chercheur();

  QString texte_;
  std::optional<QTextBoundaryFinder> chercheur_;
};

}  // namespace tessamuro::textes
