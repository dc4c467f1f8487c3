#include "systeme/textes.h"

namespace tessamuro::textes {

QString debut(const QString& texte, qsizetype limite) {
  if (texte.size() <= limite) return texte;
  QString t = texte.left(limite);
  if (!t.isEmpty() && t.back().isHighSurrogate()) t.chop(1);
  return t;
}

QString resserrer(QStringView t) {
  QString sortie;
  sortie.reserve(t.size());
  qsizetype blancs = 0;  // blanks and tabs not yet written
  int sauts = 0;         // line feeds just written
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c == u' ' || c == u'\t') {
      ++blancs;
    } else if (c == u'\n') {
      blancs = 0;
      if (++sauts <= 2) sortie += c;
    } else {
      sortie.append(t.mid(i - blancs, blancs));
      blancs = 0;
      sauts = 0;
      sortie += c;
    }
  }
  sortie.append(t.last(blancs));
  return sortie;
}

namespace {

// Units below U+0300 (Basic Latin to the spacing modifiers) never join the
// unit beside them, CR LF apart: no combining mark, joiner, surrogate or
// variation selector among them.
bool simple(char16_t c) { return c < 0x0300; }

}  // namespace

QTextBoundaryFinder& Graphemes::chercheur() {
  if (!chercheur_) chercheur_.emplace(QTextBoundaryFinder::Grapheme, texte_);
  return *chercheur_;
}

bool Graphemes::estLimite(qsizetype p) {
  const qsizetype n = texte_.size();
  if (p < 0 || p > n) return false;
  if (p == 0 || p == n) return true;
  const char16_t a = texte_[p - 1].unicode(), b = texte_[p].unicode();
  if (simple(a) && simple(b)) return !(a == u'\r' && b == u'\n');
  QTextBoundaryFinder& f = chercheur();
  f.setPosition(p);
  return f.isAtBoundary();
}

qsizetype Graphemes::avant(qsizetype p) {
  if (estLimite(p)) return p;
  QTextBoundaryFinder& f = chercheur();
  f.setPosition(p);
  const qsizetype limite = f.toPreviousBoundary();
  return limite < 0 ? 0 : limite;
}

qsizetype Graphemes::apres(qsizetype p) {
  if (estLimite(p)) return p;
  QTextBoundaryFinder& f = chercheur();
  f.setPosition(p);
  const qsizetype limite = f.toNextBoundary();
  return limite < 0 ? texte_.size() : limite;
}

}  // namespace tessamuro::textes
