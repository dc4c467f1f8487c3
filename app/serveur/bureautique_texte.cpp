#include "serveur/bureautique_texte.h"

#include "serveur/bureautique.h"

#include "systeme/decodage.h"
#include "systeme/limites_import.h"
#include "systeme/recherche_texte.h"
#include "systeme/textes.h"

#include <limits>

namespace tessamuro::bureautique {

namespace {

constexpr std::size_t rien = std::string_view::npos;

bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool chiffre(char c) { return c >= '0' && c <= '9'; }
bool hexa(char c) { return chiffre(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool minuscule(char c) { return c >= 'a' && c <= 'z'; }

// The character of a numeric reference's digits; past U+10FFFF the value
// stops growing (it is replaced anyway).
char32_t caractere(std::string_view chiffres, int base) {
  std::uint32_t v = 0;
  for (const char c : chiffres) {
    const std::uint32_t d = chiffre(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    v = v * base + d;
    if (v > 0x10FFFF) return 0xFFFD;
  }
  if (v >= 0xD800 && v <= 0xDFFF) return 0xFFFD;
  return v;
}

}  // namespace

std::string utf8Valide(std::string&& octets) {
  const QByteArrayView vue(octets.data(), static_cast<qsizetype>(octets.size()));
  std::string sortie =
      decodage::estUtf8(vue) ? std::move(octets) : QString::fromUtf8(vue).toStdString();
  if (std::string_view(sortie).starts_with("\xEF\xBB\xBF")) sortie.erase(0, 3);
  return sortie;
}

std::string sansRetours(std::string_view t) {
  std::string s;
  s.reserve(t.size());
  for (const char c : t)
    if (c != '\r' && c != '\n') s += c;
  return s;
}

std::string remplacer(std::string_view t, std::string_view motif, std::string_view par) {
  std::string s;
  s.reserve(t.size());
  std::size_t copie = 0;
  for (std::size_t p = 0; (p = t.find(motif, p)) != rien; p += motif.size()) {
    s.append(t.substr(copie, p - copie));
    s.append(par);
    copie = p + motif.size();
  }
  s.append(t.substr(copie));
  return s;
}

std::string sansFinAvant(std::string_view t, std::string_view fin, std::string_view suivante) {
  std::string s;
  s.reserve(t.size());
  std::size_t copie = 0;
  // The run of tags last walked, and whether it led to `suivante`: every
  // later `fin` found inside it ends on that same run (a tag ends at its
  // first ">", and `fin` ends with one), so the run is walked once.
  std::size_t debutRun = rien, finRun = 0;
  bool mene = false;
  for (std::size_t p = 0; (p = t.find(fin, p)) != rien;) {
    const std::size_t q = p + fin.size();
    if (debutRun == rien || q < debutRun || q > finRun) {
      std::size_t r = q;
      for (;;) {
        if (t.substr(r).starts_with(suivante)) {
          mene = true;
          break;
        }
        const std::size_t g = r < t.size() && t[r] == '<' ? t.find('>', r + 1) : rien;
        if (g == rien || g == r + 1) {
          mene = false;
          break;
        }
        r = g + 1;
      }
      debutRun = q;
      finRun = r;
    }
    if (mene) {
      s.append(t.substr(copie, p - copie));
      copie = q;
    }
    p = q;
  }
  s.append(t.substr(copie));
  return s;
}

std::string sansElement(std::string_view t, std::string_view nom) {
  const std::string ouvrante = "<" + std::string(nom);
  const std::string fermante = "</" + std::string(nom) + ">";
  // Every search below goes on from the last place reached.
  RechercheAvant ouvertures(t, ouvrante), fermetures(t, fermante), chevrons(t, ">");
  // "<nom" begins this element's tag when the name ends there; the end of
  // that tag, and whether the element is empty ("/>").
  const auto ouvre = [&](std::size_t k) {
    const std::size_t f = k + ouvrante.size();
    return f < t.size() && (t[f] == '>' || t[f] == '/' || blanc(t[f]));
  };
  const auto finBalise = [&](std::size_t k, bool& vide) {
    const std::size_t g = chevrons.depuis(k + ouvrante.size());
    vide = g != rien && t[g - 1] == '/';
    return g == rien ? t.size() : g + 1;
  };
  std::string s;
  s.reserve(t.size());
  std::size_t copie = 0;
  for (std::size_t p = 0; (p = ouvertures.depuis(p)) != rien;) {
    if (!ouvre(p)) {
      p += ouvrante.size();
      continue;
    }
    s.append(t.substr(copie, p - copie));
    bool vide = false;
    std::size_t q = finBalise(p, vide);
    int profondeur = vide || q == t.size() ? 0 : 1;
    while (profondeur > 0) {
      const std::size_t k = ouvertures.depuis(q);
      const std::size_t f = fermetures.depuis(q);
      if (f == rien) {
        q = t.size();
        break;
      }
      if (k != rien && k < f) {
        q = finBalise(k, vide);
        if (ouvre(k) && !vide && q < t.size()) ++profondeur;
      } else {
        q = f + fermante.size();
        --profondeur;
      }
    }
    copie = p = q;
  }
  s.append(t.substr(copie));
  return s;
}

std::string sansChamps(std::string_view t) {
  constexpr std::string_view debut = "<w:instrText", fin = "</w:instrText>";
  std::string s;
  s.reserve(t.size());
  std::size_t copie = 0;
  for (std::size_t p = 0; (p = t.find(debut, p)) != rien;) {
    const std::size_t g = t.find('>', p + debut.size());
    const std::size_t f = g == rien ? rien : t.find(fin, g + 1);
    if (f == rien) break;  // no later field has an end either
    s.append(t.substr(copie, p - copie));
    copie = p = f + fin.size();
  }
  s.append(t.substr(copie));
  return s;
}

std::string sansBalises(std::string_view t) {
  std::string s;
  s.reserve(t.size());
  std::size_t copie = 0;
  for (std::size_t p = 0; (p = t.find('<', p)) != rien;) {
    const std::size_t g = t.find('>', p + 1);
    if (g == rien) break;  // no later tag has an end either
    if (g == p + 1) {
      ++p;  // "<>" is no tag
      continue;
    }
    s.append(t.substr(copie, p - copie));
    copie = p = g + 1;
  }
  s.append(t.substr(copie));
  return s;
}

std::string decoder(std::string_view t) {
  std::string s;
  s.reserve(t.size());
  std::size_t copie = 0;
  for (std::size_t p = 0; (p = t.find('&', p)) != rien;) {
    std::size_t j = p + 1;
    char32_t c = 0;
    bool nomme = false;
    if (j < t.size() && t[j] == '#') {
      const bool x = j + 1 < t.size() && t[j + 1] == 'x';
      const std::size_t d = j + (x ? 2 : 1);
      for (j = d; j < t.size() && (x ? hexa(t[j]) : chiffre(t[j]));) ++j;
      if (j == d || j >= t.size() || t[j] != ';') {
        ++p;
        continue;
      }
      c = caractere(t.substr(d, j - d), x ? 16 : 10);
    } else {
      while (j < t.size() && minuscule(t[j])) ++j;
      if (j == p + 1 || j >= t.size() || t[j] != ';') {
        ++p;
        continue;
      }
      const std::string_view nom = t.substr(p + 1, j - p - 1);
      nomme = true;
      if (nom == "amp") c = '&';
      else if (nom == "lt") c = '<';
      else if (nom == "gt") c = '>';
      else if (nom == "quot") c = '"';
      else if (nom == "apos") c = '\'';
      else nomme = false;
      if (!nomme) {
        p = j + 1;  // left as written
        continue;
      }
    }
    s.append(t.substr(copie, p - copie));
    decodage::ajouterUtf8(s, c);
    copie = p = j + 1;
  }
  s.append(t.substr(copie));
  return s;
}

namespace {

// A run of blanks asked for by a space element, written as its count between
// two bytes that valid UTF-8 never holds, so that the rules applied after it
// see one character that is neither a tag, nor a reference, nor a line break.
constexpr char debutRepetition = '\xFF';
constexpr char finRepetition = '\xFE';
// Counts up to this are written as blanks at once.
constexpr std::int64_t blancsEcrits = 16;

bool dansUneSuite(char c) { return c == ' ' || c == '\t' || c == debutRepetition; }

// The code point of the UTF-8 sequence at p, and its length.
std::pair<char32_t, std::size_t> pointDeCode(std::string_view t, std::size_t p) {
  const auto o = static_cast<unsigned char>(t[p]);
  const std::size_t n = o < 0x80 ? 1 : o < 0xE0 ? 2 : o < 0xF0 ? 3 : 4;
  char32_t c = n == 1 ? o : o & (0x7F >> n);
  for (std::size_t i = 1; i < n && p + i < t.size(); ++i) c = (c << 6) | (static_cast<unsigned char>(t[p + i]) & 0x3F);
  return {c, std::min(n, t.size() - p)};
}

// The runs of blanks, tabs and repeated blanks written out, but no more of
// them than the cleaned text can show before the cut. Cleaning removes a run
// before a line break and trims both ends, so such runs are left out; a run
// cleaning keeps is written up to one character past the cut, which it
// reaches then from wherever it starts; once the text certainly reaches the
// cut, the runs after it are written one blank per repetition. The cleaned
// text, cut, is the same as with every blank written.
std::string etendreRepetitions(std::string_view t) {
  constexpr std::int64_t parSuite = texteMax + 1;
  std::string s;
  bool vu = false;            // a character that is not white space was met
  std::int64_t certains = 0;  // characters the cleaned text certainly holds so far
  for (std::size_t p = 0; p < t.size();) {
    if (!dansUneSuite(t[p])) {
      const auto [c, n] = pointDeCode(t, p);
      if (!QChar::isSpace(c)) {
        vu = true;
        ++certains;
      }
      s.append(t.substr(p, n));
      p += n;
      continue;
    }
    std::size_t q = p;
    while (q < t.size() && dansUneSuite(t[q]))
      q = t[q] == debutRepetition ? t.find(finRepetition, q) + 1 : q + 1;
    const bool gardee = vu && q < t.size() && t[q] != '\n';
    if (gardee) {
      std::int64_t ecrits = 0;
      for (std::size_t i = p; i < q;) {
        std::int64_t n = 1;
        char c = t[i];
        if (c == debutRepetition) {
          const std::size_t fin = t.find(finRepetition, i);
          n = 0;
          for (std::size_t k = i + 1; k < fin; ++k) n = n * 10 + (t[k] - '0');
          if (certains > texteMax) n = 1;
          c = ' ';
          i = fin + 1;
        } else {
          ++i;
        }
        n = std::min(n, parSuite - ecrits);
        if (n <= 0) break;
        s.append(static_cast<std::size_t>(n), c);
        ecrits += n;
      }
      certains += ecrits;
    }
    p = q;
  }
  return s;
}

}  // namespace

QString nettoyer(std::string_view t) {
  std::string etendu;
  if (t.find(debutRepetition) != rien) t = etendu = etendreRepetitions(t);
  return textes::resserrer(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()))).trimmed();
}

std::string espaces(std::string_view t) {
  constexpr std::string_view debut = "<text:s", compte = " text:c=\"";
  std::string s;
  s.reserve(t.size());
  std::size_t copie = 0;
  for (std::size_t p = 0; (p = t.find(debut, p)) != rien;) {
    std::size_t j = p + debut.size();
    std::int64_t n = 1;
    if (t.substr(j).starts_with(compte)) {
      const std::size_t d = j + compte.size();
      std::size_t k = d;
      n = 0;
      while (k < t.size() && chiffre(t[k])) {
        n = std::min<std::int64_t>(n * 10 + (t[k] - '0'), std::numeric_limits<std::int64_t>::max() / 20);
        ++k;
      }
      if (k == d || t.substr(k, 1) != "\"") {
        p = j;
        continue;
      }
      j = k + 1;
    }
    if (!t.substr(j).starts_with("/>")) {
      p = j;
      continue;
    }
    s.append(t.substr(copie, p - copie));
    if (n <= blancsEcrits) {
      s.append(static_cast<std::size_t>(n), ' ');
    } else {
      s += debutRepetition;
      s += std::to_string(n);
      s += finRepetition;
    }
    copie = p = j + 2;
  }
  s.append(t.substr(copie));
  return s;
}

std::int64_t unitesUtf16(std::string_view t) {
  std::int64_t n = 0;
  for (const char c : t) {
    const auto o = static_cast<unsigned char>(c);
    if ((o & 0xC0) != 0x80) ++n;
    if (o >= 0xF0) ++n;
  }
  return n;
}

}  // namespace tessamuro::bureautique
