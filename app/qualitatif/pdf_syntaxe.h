// The syntax of PDF files as the text reader scans it: white space, digits,
// integers read with a check on their size, references ("12 0 R"), and the
// values of a dictionary's text, found without building any object tree.
// Every scan runs in time linear in the text it is given.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

namespace tessamuro::pdf_texte {

inline constexpr std::size_t rien = std::string_view::npos;

// A number or a hexadecimal digit that cannot be read: the whole file then
// gives no text.
class ErreurPdf : public std::exception {
 public:
  const char* what() const noexcept override { return "PDF illisible"; }
};

// White space as the reader's patterns take it.
inline bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
inline bool chiffre(char c) { return c >= '0' && c <= '9'; }
inline bool caractereDeMot(char c) {
  return chiffre(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
int valeurHexa(char c);  // -1 for a character that is no hexadecimal digit

// The decimal (or hexadecimal) digits as an integer; throws ErreurPdf when
// the value does not fit in 63 bits.
std::int64_t entier(std::string_view chiffres);
std::int64_t entierHexa(std::string_view chiffres);

bool delimiteur(char c);
bool contient(std::string_view texte, std::string_view motif);
std::size_t passerBlancs(std::string_view t, std::size_t i);
std::size_t passerChiffres(std::string_view t, std::size_t i);

// At `i`: "<digits> <digits> R"; the position after the R (rien when the text
// there is no reference), the first digits in `numero`.
std::size_t referenceEn(std::string_view t, std::size_t i, std::string_view& numero);

// Each "<digits> <digits> R" of the text, in order: the object it names.
template <typename F>
void chaqueReference(std::string_view t, F&& f) {
  for (std::size_t i = 0; i < t.size();) {
    if (!chiffre(t[i])) {
      ++i;
      continue;
    }
    std::string_view numero;
    const std::size_t fin = referenceEn(t, i, numero);
    if (fin == rien) {
      i = passerChiffres(t, i);  // the next try begins at the next run of digits
      continue;
    }
    f(entier(numero));
    i = fin;
  }
}

// The digits of the first `cle` followed by white space and digits
// ("/N 12"); 0 when there is none.
std::int64_t valeurEntiere(std::string_view t, std::string_view cle);

// Whether the text holds "/Type", white space, "/" and `type` ending a word.
bool estDeType(std::string_view t, std::string_view type);

// An integer word of an object stream's header ("12", "-3"), or none.
std::optional<std::int64_t> entierMot(std::string_view mot);

// White space and comments skipped from `i`.
std::size_t passerEspaces(std::string_view t, std::size_t i);
// The end of the dictionary or array that opens at `i` (rien when it does
// not close), and of the value that begins at `i`.
std::size_t passerCompose(std::string_view t, std::size_t i);
std::size_t finValeur(std::string_view t, std::size_t i);

// Calls f(key, value) for each entry of the dictionary that opens at the
// first "<<" of the text, until f returns true.
template <typename F>
void entrees(std::string_view t, F&& f) {
  std::size_t i = t.find("<<");
  if (i == rien) return;
  i += 2;
  for (;;) {
    i = passerEspaces(t, i);
    if (i >= t.size() || t[i] != '/') return;
    std::size_t j = i + 1;
    while (j < t.size() && !blanc(t[j]) && !delimiteur(t[j])) ++j;
    const std::size_t v = passerEspaces(t, j);
    const std::size_t e = finValeur(t, v);
    if (e == rien) return;
    if (f(t.substr(i, j - i), t.substr(v, e - v))) return;
    i = e;
  }
}

// The value of a key of the dictionary, as written ("12 0 R", "<< ... >>").
std::optional<std::string_view> valeur(std::string_view dictionnaire, std::string_view cle);
// The object a value refers to ("12 0 R"), or none.
std::optional<std::int64_t> reference(std::string_view v);

// The numbers of a value: one number, or those of an array ("[500 250.5]");
// none when anything else stands in it. Numbers too large to be widths give
// none rather than an infinity.
std::optional<std::vector<double>> nombres(std::string_view v);

}  // namespace tessamuro::pdf_texte
