#include "donnees/lecture_nombre.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tessamuro::importation {

namespace {

bool blanc(QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; }

bool chiffre(char c) { return c >= '0' && c <= '9'; }


constexpr double puissancesDeDix[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The common forms at once: "-123", "1234,56", "0.5" (one decimal mark, at
// most 15 digits, nothing else). The digits make an integer m below 2^53 and
// 10^k is exact, so m / 10^k is the correctly rounded value, the one the full
// reading gives (Clinger's fast path).
std::optional<NombreLu> nombreSimple(QStringView texte) {
  const qsizetype n = texte.size();
  if (n == 0 || n > 17) return std::nullopt;
  const QChar* c = texte.data();
  qsizetype i = c[0] == u'-' ? 1 : 0;
  const bool moins = i == 1;
  qint64 m = 0;
  int chiffres = 0, decimales = 0;
  bool marque = false;
  for (; i < n; ++i) {
    const char16_t u = c[i].unicode();
    if (u >= u'0' && u <= u'9') {
      m = m * 10 + (u - u'0');
      ++chiffres;
      if (marque) ++decimales;
    } else if ((u == u',' || u == u'.') && !marque) {
      marque = true;
    } else {
      return std::nullopt;
    }
  }
  if (chiffres == 0 || chiffres > 15) return std::nullopt;
  if (decimales == 0) return moins ? -m : m;
  const double x = static_cast<double>(m) / puissancesDeDix[decimales];
  if (x == std::trunc(x)) return static_cast<qint64>(moins ? -x : x);
  return moins ? -x : x;
}

}  // namespace

bool formeNombre(std::string_view t, std::size_t& exposant) {
  std::size_t i = 0;
  const std::size_t n = t.size();
  if (i < n && (t[i] == '-' || t[i] == '+')) ++i;
  std::size_t avant = 0, apres = 0;
  while (i < n && chiffre(t[i])) ++i, ++avant;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && chiffre(t[i])) ++i, ++apres;
  }
  if (avant == 0 && apres == 0) return false;
  exposant = i;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '-' || t[i] == '+')) ++i;
    std::size_t e = 0;
    while (i < n && chiffre(t[i])) ++i, ++e;
    if (e == 0) return false;
  }
  return i == n;
}

std::optional<NombreLu> lireNombreExact(QStringView texte) {
  // Hand-written rather than a regular expression: detection reads every cell
  // of a file of up to 100 MB with it.
  if (const auto n = nombreSimple(texte)) return *n;
  qsizetype debut = 0, fin = texte.size();
  while (debut < fin && blanc(texte[debut])) ++debut;
  while (fin > debut && blanc(texte[fin - 1])) --fin;
  std::string t;
  t.reserve(static_cast<std::size_t>(fin - debut));
  for (qsizetype i = debut; i < fin; ++i) {
    const char16_t c = texte[i].unicode();
    if (c == u' ' || c == 0x00A0 || c == 0x202F) continue;
    // Only digits, signs, marks, an exponent and "%" can make a number: a
    // long text of anything else is answered at its first character.
    if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u',' || c == u'e' ||
          c == u'E' || c == u'%'))
      return std::nullopt;
    t.push_back(static_cast<char>(c));
  }
  if (!t.empty() && t.back() == '%') t.pop_back();
  if (t.empty()) return std::nullopt;
  const auto virgule = t.rfind(',');
  const auto point = t.rfind('.');
  if (virgule != std::string::npos && point != std::string::npos) {
    if (virgule > point) {
      std::erase(t, '.');
      for (char& c : t)
        if (c == ',') c = '.';
    } else {
      std::erase(t, ',');
    }
  } else if (virgule != std::string::npos) {
    for (char& c : t)
      if (c == ',') c = '.';
  }
  std::size_t exposant = 0;
  if (!formeNombre(t, exposant)) return std::nullopt;
  // from_chars takes no "+".
  const char* p = t.data() + (t[0] == '+' ? 1 : 0);
  const char* e = t.data() + t.size();
  if (exposant == t.size() && t.find('.') == std::string::npos) {
    qint64 n = 0;
    const auto r = std::from_chars(p, e, n);
    if (r.ec == std::errc() && r.ptr == e) return n;
  }
  double x = 0;
  const auto r = std::from_chars(p, e, x);
  if (r.ec != std::errc() || r.ptr != e || !std::isfinite(x)) return std::nullopt;
  if (x == std::trunc(x) && std::fabs(x) < 1e15) return static_cast<qint64>(x);
  return x;
}

std::optional<double> lireNombre(QStringView texte) {
  const auto n = lireNombreExact(texte);
  if (!n) return std::nullopt;
  return enReel(*n);
}

}  // namespace tessamuro::importation
