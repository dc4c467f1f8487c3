/*
 * Scans PDF text by position: a scanner takes the text and an index and hands back the index just
 * past what it read, so larger patterns are built by chaining smaller ones. Looking up a
 * dictionary key walks its entries, and each value is measured by its first character, with nested
 * dictionaries and arrays skipped whole. The results are views into the caller's text, which must
 * outlive them. Nothing is kept between calls. Digits that overflow raise ErreurPdf, while text
 * that merely fails to match gives rien or an empty optional.
 */
#include "qualitatif/pdf_syntaxe.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tessamuro::pdf_texte {

namespace {

constexpr std::int64_t entierMax = std::numeric_limits<std::int64_t>::max();

// Expects `i` on the opening parenthesis. The depth counts only inner pairs: in "(a(b)c)" the
// first ")" brings it from 1 to 0, and the second finds 0 and ends the string at 7. An escaped
// character is stepped over, so "\)" closes nothing. An unclosed string runs to the end of the
// text instead of giving rien.
std::size_t passerLitterale(std::string_view t, std::size_t i) {
  int profondeur = 0;
  for (++i; i < t.size(); ++i) {
    if (t[i] == '\\') ++i;
    else if (t[i] == '(') ++profondeur;
    else if (t[i] == ')' && profondeur-- == 0) return i + 1;
  }
  return t.size();
}

}  // namespace

int valeurHexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::int64_t entier(std::string_view chiffres) {
  std::int64_t v = 0;
  for (const char c : chiffres) {
    const int d = c - '0';
    // Tested before multiplying, because signed overflow is undefined. The caller must pass digits
    // only; an empty view gives 0.
    if (v > (entierMax - d) / 10) throw ErreurPdf();
    v = v * 10 + d;
  }
  return v;
}

std::int64_t entierHexa(std::string_view chiffres) {
  std::int64_t v = 0;
  for (const char c : chiffres) {
    const int d = valeurHexa(c);
    if (v > (entierMax - d) / 16) throw ErreurPdf();
    v = v * 16 + d;
  }
  return v;
}

bool contient(std::string_view texte, std::string_view motif) { return texte.find(motif) != rien; }

bool delimiteur(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
         c == '/' || c == '%';
}

std::size_t passerBlancs(std::string_view t, std::size_t i) {
  while (i < t.size() && blanc(t[i])) ++i;
  return i;
}

std::size_t passerChiffres(std::string_view t, std::size_t i) {
  while (i < t.size() && chiffre(t[i])) ++i;
  return i;
}

// ---- Small patterns of the dictionaries' text ------------------------------

std::size_t referenceEn(std::string_view t, std::size_t i, std::string_view& numero) {
  const std::size_t a = passerChiffres(t, i);
  if (a == i) return rien;
  const std::size_t b = passerBlancs(t, a);
  if (b == a) return rien;
  const std::size_t c = passerChiffres(t, b);
  if (c == b) return rien;
  const std::size_t d = passerBlancs(t, c);
  if (d == c || d >= t.size() || t[d] != 'R') return rien;
  numero = t.substr(i, a - i);
  return d + 1;
}


std::int64_t valeurEntiere(std::string_view t, std::string_view cle) {
  for (std::size_t p = 0; (p = t.find(cle, p)) != rien; ++p) {
    const std::size_t a = p + cle.size();
    const std::size_t b = passerBlancs(t, a);
    const std::size_t c = passerChiffres(t, b);
    // Requiring white space after the key keeps "/N" from matching inside "/Names 3"; the search
    // then goes on to the next occurrence.
    if (b > a && c > b) return entier(t.substr(b, c - b));
  }
  return 0;
}

bool estDeType(std::string_view t, std::string_view type) {
  for (std::size_t p = 0; (p = t.find("/Type", p)) != rien; ++p) {
    const std::size_t q = passerBlancs(t, p + 5);
    if (q < t.size() && t[q] == '/' && t.substr(q + 1, type.size()) == type) {
      const std::size_t fin = q + 1 + type.size();
      // The word must end here, so type "Page" does not match "/Type /Pages".
      if (fin >= t.size() || !caractereDeMot(t[fin])) return true;
    }
  }
  return false;
}

std::optional<std::int64_t> entierMot(std::string_view mot) {
  const bool negatif = !mot.empty() && mot.front() == '-';
  if (!mot.empty() && (mot.front() == '+' || mot.front() == '-')) mot.remove_prefix(1);
  if (mot.empty() || passerChiffres(mot, 0) != mot.size()) return std::nullopt;
  try {
    const std::int64_t v = entier(mot);
    // Negating cannot overflow, since `entier` never returns more than the largest positive value.
    return negatif ? -v : v;
  } catch (const ErreurPdf&) {
    return std::nullopt;
  }
}

// ---- Values of a dictionary, for the page tree and resources ---------------


std::size_t passerEspaces(std::string_view t, std::size_t i) {
  for (;;) {
    i = passerBlancs(t, i);
    if (i >= t.size() || t[i] != '%') return i;
    while (i < t.size() && t[i] != '\n' && t[i] != '\r') ++i;
  }
}

// Dictionaries and arrays share one depth, without checking that the closing kind matches the
// opening one. Strings and comments are skipped whole so that brackets inside them do not count.
std::size_t passerCompose(std::string_view t, std::size_t i) {
  int profondeur = 0;
  while (i < t.size()) {
    const char c = t[i];
    if (c == '(') {
      i = passerLitterale(t, i);
      continue;
    }
    if (c == '%') {
      i = passerEspaces(t, i);
      continue;
    }
    const bool double_ = i + 1 < t.size() && t[i + 1] == c;
    if ((c == '<' && double_) || c == '[') {
      ++profondeur;
      i += c == '[' ? 1 : 2;
    } else if ((c == '>' && double_) || c == ']') {
      i += c == ']' ? 1 : 2;
      if (--profondeur <= 0) return i;
    } else if (c == '<') {
      // A hexadecimal string is consumed with its own ">". Otherwise, in "<</A <41>>>", the first
      // two of the three closing signs would pass for the end of the dictionary.
      const std::size_t fin = t.find('>', i + 1);
      if (fin == rien) return rien;
      i = fin + 1;
    } else {
      ++i;
    }
  }
  return rien;
}

std::size_t finValeur(std::string_view t, std::size_t i) {
  if (i >= t.size()) return rien;
  const char c = t[i];
  if (c == '(') return passerLitterale(t, i);
  if (c == '[' || (c == '<' && i + 1 < t.size() && t[i + 1] == '<')) return passerCompose(t, i);
  if (c == '<') {
    const std::size_t fin = t.find('>', i + 1);
    return fin == rien ? rien : fin + 1;
  }
  std::string_view numero;
  // A reference is tried before a plain word, so "12 0 R" is one value; a lone "12" falls through
  // to the scan below.
  if (chiffre(c)) {
    const std::size_t ref = referenceEn(t, i, numero);
    if (ref != rien) return ref;
  }
  // Starts one past `i` so that the "/" of a name does not stop the scan at once.
  std::size_t j = i + 1;
  while (j < t.size() && !blanc(t[j]) && !delimiteur(t[j])) ++j;
  return j;
}


std::optional<std::string_view> valeur(std::string_view dictionnaire, std::string_view cle) {
  std::optional<std::string_view> trouvee;
  // Keys arrive with their "/", so `cle` must include it. Returning true stops the walk, so the
  // first of duplicate keys wins.
  entrees(dictionnaire, [&](std::string_view c, std::string_view v) {
    if (c != cle) return false;
    trouvee = v;
    return true;
  });
  return trouvee;
}

std::optional<std::int64_t> reference(std::string_view v) {
  std::string_view numero;
  if (referenceEn(v, 0, numero) == rien) return std::nullopt;
  return entier(numero);
}

// Brackets count as mere separators, so nested arrays are flattened and "[]" gives none.
std::optional<std::vector<double>> nombres(std::string_view v) {
  std::vector<double> n;
  for (std::size_t i = 0; i < v.size();) {
    if (blanc(v[i]) || v[i] == '[' || v[i] == ']') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < v.size() && !blanc(v[j]) && v[j] != '[' && v[j] != ']') ++j;
    const std::string_view mot = v.substr(i, j - i);
    double x = 0;
    // std::from_chars does not accept a leading "+".
    const char* debut = mot.data() + (mot.front() == '+' ? 1 : 0);
    const auto [fin, erreur] = std::from_chars(debut, mot.data() + mot.size(), x);
    // The whole word must be consumed, which rejects "12x"; the finite test is needed because
    // from_chars also reads "inf" and "nan".
    if (erreur != std::errc() || fin != mot.data() + mot.size() || !std::isfinite(x) || std::abs(x) > 1e9)
      return std::nullopt;
    n.push_back(x);
    i = j;
  }
  if (n.empty()) return std::nullopt;
  return n;
}
}  // namespace tessamuro::pdf_texte
