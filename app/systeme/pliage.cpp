#include "systeme/pliage.h"

#include <array>

namespace tessamuro::pliage {

namespace {

constexpr char16_t kAccents[] = u"àâäáãåçéèêëíìîïñóòôöõúùûüýÿœæ";
constexpr char16_t kLettres[] = u"aaaaaaceeeeiiiinooooouuuuyyoa";

constexpr char16_t sansAccent(char16_t c) {
  for (std::size_t i = 0; kAccents[i]; ++i)
    if (kAccents[i] == c) return kLettres[i];
  return c;
}

// Latin-1, lowered then folded in one step: its capitals lower by adding
// 0x20 (the sign × excepted), with no special casing.
constexpr std::array<char16_t, 256> kLatin1Plie = [] {
  std::array<char16_t, 256> t{};
  for (char16_t c = 0; c < 256; ++c) {
    char16_t l = c;
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) l = char16_t(c + 0x20);
    t[c] = sansAccent(l);
  }
  return t;
}();

// Beyond Latin-1: the folded unit, or 0 when only the whole text's
// lower-casing can tell (a capital, a surrogate).
[[gnu::noinline]] char16_t horsLatin1(char16_t c) {
  if (c == 0x0152 || c == 0x0153) return u'o';  // Œ œ
  if (c == 0x0178) return u'y';                  // Ÿ
  if (c == 0x0130 || QChar::isSurrogate(c) || QChar::toLower(char32_t(c)) != c) return 0;
  return c;
}

inline char16_t unitePliee(char16_t c) { return c < 256 ? kLatin1Plie[c] : horsLatin1(c); }

QString plierComplet(const QString& texte) {
  QString r = texte.toLower();
  // The one unconditional lower case of more than one unit, which Qt leaves.
  r.replace(QChar(0x0130), QStringLiteral("i\u0307"));
  for (QChar& c : r)
    if (c.unicode() >= 0xE0) c = QChar(sansAccent(c.unicode()));
  return r;
}

// Each unit of `texte` folded into `sortie`; false when a unit needs the
// whole text's lower-casing.
bool plierUnites(const char16_t* texte, qsizetype n, char16_t* sortie) {
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t p = unitePliee(texte[i]);
    if (p == 0) return false;
    sortie[i] = p;
  }
  return true;
}

}  // namespace

QString plier(const QString& texte) {
  // Copied only from the first unit that changes.
  const char16_t* d = reinterpret_cast<const char16_t*>(texte.constData());
  const qsizetype n = texte.size();
  qsizetype i = 0;
  while (i < n && unitePliee(d[i]) == d[i]) ++i;
  if (i == n) return texte;
  QString r(n, Qt::Uninitialized);
  char16_t* e = reinterpret_cast<char16_t*>(r.data());
  std::copy(d, d + i, e);
  if (!plierUnites(d + i, n - i, e + i)) return plierComplet(texte);
  return r;
}

bool contientPlie(const QString& texte, const QString& plie) {
  constexpr qsizetype kCourt = 256;
  char16_t tampon[kCourt];
  if (texte.size() <= kCourt && plierUnites(reinterpret_cast<const char16_t*>(texte.constData()), texte.size(), tampon))
    return QStringView(tampon, texte.size()).contains(plie);
  return plier(texte).contains(plie);
}

}  // namespace tessamuro::pliage
