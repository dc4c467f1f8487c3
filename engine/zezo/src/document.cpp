#include "document.h"

#include "decimal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "parallele.h"

namespace zezo {

namespace {

using Noeud = Document::Noeud;

constexpr int profondeur_max = 1024;

using detail::sauter_blancs;

int hexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hexadecimal digits of a \u escape at p, or −1.
long quatre_hexa(const char* p, const char* fin) {
  if (fin - p < 4) return -1;
  long v = 0;
  for (int i = 0; i < 4; ++i) {
    const int h = hexa(p[i]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

bool haut_de_paire(long u) { return u >= 0xD800 && u <= 0xDBFF; }
bool bas_de_paire(long u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The UTF-8 sequence that starts at p (a byte of at least 0x80): whether it
// is well formed and how many bytes it spans; an ill-formed one spans its
// maximal subpart, at least one byte. The second byte's range excludes
// overlong forms, surrogates and code points above U+10FFFF.
struct Sequence {
  std::size_t longueur;
  bool valide;
};

Sequence sequence_utf8(const char* p, const char* fin) {
  const auto octet = [](char c) { return static_cast<unsigned char>(c); };
  const unsigned char b = octet(*p);
  std::size_t attendu = 0;
  unsigned char bas = 0x80, haut = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) attendu = 2;
  else if (b == 0xE0) attendu = 3, bas = 0xA0;
  else if (b == 0xED) attendu = 3, haut = 0x9F;
  else if (b >= 0xE1 && b <= 0xEF) attendu = 3;
  else if (b == 0xF0) attendu = 4, bas = 0x90;
  else if (b >= 0xF1 && b <= 0xF3) attendu = 4;
  else if (b == 0xF4) attendu = 4, haut = 0x8F;
  std::size_t lus = 1;
  while (lus < attendu && p + lus != fin) {
    const unsigned char c = octet(p[lus]);
    if (lus == 1 ? (c < bas || c > haut) : (c < 0x80 || c > 0xBF)) break;
    ++lus;
  }
  return {lus, attendu != 0 && lus == attendu};
}

void ajouter_utf8(std::string& sortie, unsigned long u) {
  if (u < 0x80) {
    sortie += static_cast<char>(u);
  } else if (u < 0x800) {
    sortie += static_cast<char>(0xC0 | (u >> 6));
    sortie += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    sortie += static_cast<char>(0xE0 | (u >> 12));
    sortie += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    sortie += static_cast<char>(0xF0 | (u >> 18));
    sortie += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    sortie += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// The end (past the closing quote) of a text already checked, starting at
// its opening quote; whether it holds an escape.
const char* fin_texte(const char* p, bool& echappe) {
  echappe = false;
  for (++p; *p != '"'; ++p)
    if (*p == '\\') {
      echappe = true;
      ++p;
    }
  return p + 1;
}

// The end of a value already checked that is no list or object.
const char* fin_scalaire(const char* p, const char* fin) {
  switch (*p) {
    case '"': {
      bool echappe = false;
      return fin_texte(p, echappe);
    }
    case 't': return p + 4;
    case 'n': return p + 4;
    case 'f': return p + 5;
    default: return decimal::fin_nombre(p, fin);
  }
}

// The first of [ ] { } " from p, or fin: where a list of scalars may end.
const char* premier_structurel(const char* p, const char* fin) {
#if defined(__SSE2__)
  const __m128i crochets = _mm_set1_epi8('['), fermants = _mm_set1_epi8(']'), accolades = _mm_set1_epi8('{'),
                fermantes = _mm_set1_epi8('}'), guillemets = _mm_set1_epi8('"');
  for (; fin - p >= 16; p += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i t = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, crochets), _mm_cmpeq_epi8(b, fermants)),
                                   _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, accolades), _mm_cmpeq_epi8(b, fermantes)),
                                                _mm_cmpeq_epi8(b, guillemets)));
    if (const int masque = _mm_movemask_epi8(t); masque != 0) return p + __builtin_ctz(static_cast<unsigned>(masque));
  }
#endif
  for (; p != fin; ++p)
    if (*p == '[' || *p == ']' || *p == '{' || *p == '}' || *p == '"') return p;
  return fin;
}

// The same, searched side by side in windows that grow: for the end of a
// long data column, the part that is not checked side by side otherwise.
const char* premier_structurel_cote_a_cote(const char* p, const char* fin) {
  const char* seul = p + std::min<std::size_t>(static_cast<std::size_t>(fin - p), parallele::travail_par_fil);
  if (const char* r = premier_structurel(p, seul); r != seul || seul == fin) return r;
  p = seul;
  std::size_t fenetre = parallele::travail_par_fil * parallele::fils_max * 4;
  while (p != fin) {
    const char* bout = p + std::min<std::size_t>(static_cast<std::size_t>(fin - p), fenetre);
    const auto octets = static_cast<std::size_t>(bout - p);
    const std::size_t morceaux = parallele::fils_pour(octets, octets);
    std::vector<const char*> trouves(morceaux);
    parallele::pour_chaque(morceaux, octets, [&](std::size_t m) {
      const char* a = p + octets * m / morceaux;
      const char* b = p + octets * (m + 1) / morceaux;
      const char* r = premier_structurel(a, b);
      trouves[m] = r != b ? r : nullptr;
    });
    for (const char* r : trouves)
      if (r != nullptr) return r;
    p = bout;
    fenetre *= 2;
  }
  return fin;
}

// The places of [ ] { } " in [debut, fin), in order, searched side by side.
std::vector<const char*> structurels_cote_a_cote(const char* debut, const char* fin) {
  const auto octets = static_cast<std::size_t>(fin - debut);
  const std::size_t morceaux = std::max<std::size_t>(1, std::min(octets / 4096, parallele::fils_pour(octets, octets) * 4));
  std::vector<std::vector<const char*>> trouves(morceaux);
  parallele::pour_chaque(morceaux, octets, [&](std::size_t m) {
    const char* a = debut + octets * m / morceaux;
    const char* const b = debut + octets * (m + 1) / morceaux;
    for (a = premier_structurel(a, b); a != b; a = premier_structurel(a + 1, b)) trouves[m].push_back(a);
  });
  std::vector<const char*> tous;
  for (const auto& t : trouves) tous.insert(tous.end(), t.begin(), t.end());
  return tous;
}

// Whether [p, fin) holds only white space, around one comma when `virgule`.
bool separation(const char* p, const char* fin, bool virgule) {
  p = sauter_blancs(p, fin);
  if (virgule) {
    if (p == fin || *p != ',') return false;
    p = sauter_blancs(p + 1, fin);
  }
  return p == fin;
}

// The elements of a run of a list of scalars, from the first character of
// one to `fin` (a separating comma, or the closing bracket): the same
// grammar as the element by element walk of the checking pass. Gives the
// count of elements, or nothing.
std::optional<std::uint32_t> scalaires(const char* p, const char* fin) {
  std::uint32_t nombre = 0;
  for (;;) {
    p = sauter_blancs(p, fin);
    if (p == fin) return std::nullopt;
    const auto mot = [&](std::string_view m) {
      if (static_cast<std::size_t>(fin - p) < m.size() || std::string_view(p, m.size()) != m) return false;
      p += m.size();
      return true;
    };
    switch (*p) {
      case 't':
        if (!mot("true")) return std::nullopt;
        break;
      case 'f':
        if (!mot("false")) return std::nullopt;
        break;
      case 'n':
        if (!mot("null")) return std::nullopt;
        break;
      default:
        p = decimal::fin_nombre(p, fin);
        if (p == nullptr) return std::nullopt;
    }
    ++nombre;
    p = sauter_blancs(p, fin);
    if (p == fin) return nombre;
    if (*p != ',') return std::nullopt;
    ++p;
  }
}

// The checking pass: the grammar of RFC 8259, the numbers' range, UTF-8 and
// escapes inside texts, and the nodes of lists, objects and members.
class Analyseur {
 public:
  enum class Issue { lisible, illisible, utf8_invalide };

  Analyseur(std::string_view texte, std::vector<Noeud>& noeuds)
      : debut_(texte.data()), p_(texte.data()), fin_(texte.data() + texte.size()), noeuds_(noeuds) {}

  Issue executer() {
    p_ = sauter_blancs(p_, fin_);
    if (!valeur(0)) return issue_ == Issue::utf8_invalide ? issue_ : Issue::illisible;
    p_ = sauter_blancs(p_, fin_);
    return p_ == fin_ ? Issue::lisible : Issue::illisible;
  }

 private:
  // '\0' past the end: it never continues a value.
  char car() const { return p_ != fin_ ? *p_ : '\0'; }
  std::uint32_t position() const { return static_cast<std::uint32_t>(p_ - debut_); }

  bool valeur(int profondeur) {
    switch (car()) {
      case '{': return objet(profondeur + 1);
      case '[': return liste(profondeur + 1);
      case '"': return texte();
      case 't': return mot("true");
      case 'f': return mot("false");
      case 'n': return mot("null");
      default: {
        const char* f = decimal::fin_nombre(p_, fin_);
        if (f == nullptr) return false;
        p_ = f;
        return true;
      }
    }
  }

  bool mot(std::string_view m) {
    if (static_cast<std::size_t>(fin_ - p_) < m.size() || std::string_view(p_, m.size()) != m) return false;
    p_ += m.size();
    return true;
  }

  std::size_t ouvrir(int profondeur) {
    if (profondeur > profondeur_max) return noeuds_max;
    noeuds_.push_back(Noeud{position(), 0, 0, 0});
    ++p_;
    p_ = sauter_blancs(p_, fin_);
    return noeuds_.size() - 1;
  }

  void fermer(std::size_t noeud, std::uint32_t nombre) {
    ++p_;
    noeuds_[noeud].fin = position();
    noeuds_[noeud].valeur = nombre;
    noeuds_[noeud].apres = static_cast<std::uint32_t>(noeuds_.size());
  }

  // After an element: true to read another, false at the closing character
  // (or on an error, which `fin` tells).
  bool encore(char fermante, bool& erreur) {
    p_ = sauter_blancs(p_, fin_);
    if (car() == ',') {
      ++p_;
      p_ = sauter_blancs(p_, fin_);
      return true;
    }
    erreur = car() != fermante;
    return false;
  }

  // The elements of a list or the members of an object, each read by
  // `element`, separated by commas up to the closing character.
  template <typename Element>
  bool contenu(int profondeur, char fermante, Element element) {
    const std::size_t noeud = ouvrir(profondeur);
    if (noeud == noeuds_max) return false;
    std::uint32_t nombre = 0;
    if (car() != fermante) {
      bool erreur = false;
      do {
        if (!element()) return false;
        ++nombre;
      } while (encore(fermante, erreur));
      if (erreur) return false;
    }
    fermer(noeud, nombre);
    return true;
  }

  // A list without texts, lists or objects inside (a data column) is checked
  // in runs side by side, each run from an element to a separating comma;
  // its end is the first bracket, brace or quote after it.
  bool liste(int profondeur) {
    if (listes_de_scalaires(profondeur)) return true;
    const char* debut = sauter_blancs(p_ + 1, fin_);
    const char* fin = premier_structurel_cote_a_cote(debut, fin_);
    if (fin != fin_ && *fin == ']' && fin != debut && profondeur <= profondeur_max &&
        static_cast<std::size_t>(fin - debut) >= parallele::travail_par_fil) {
      const auto nombre = scalaires_cote_a_cote(debut, fin);
      if (!nombre) return false;
      const std::size_t noeud = ouvrir(profondeur);
      p_ = fin;
      fermer(noeud, *nombre);
      return true;
    }
    return contenu(profondeur, ']', [&] {
      // Data columns: numbers checked here without the general dispatch.
      if (const char c = car(); c == '-' || (c >= '0' && c <= '9')) {
        p_ = decimal::fin_nombre(p_, fin_);
        return p_ != nullptr;
      }
      return valeur(profondeur);
    });
  }

  // A list of data columns (the variables of an analysis: lists of
  // scalars only), checked at once: the places of its brackets searched side
  // by side, then every column's elements in runs side by side, the runs of
  // all the columns in one piece of work, then the separators. The nodes are
  // those the element by element walk makes. False, with nothing changed,
  // when the list is short or of another form, or when anything in it is
  // wrong: the walk then checks it and tells.
  bool listes_de_scalaires(int profondeur) {
    const char* const ouvrante = p_;
    const char* premier = sauter_blancs(p_ + 1, fin_);
    if (premier == fin_ || *premier != '[' || profondeur + 1 > profondeur_max) return false;
    // The columns: pairs of brackets with nothing structural inside, up to
    // the closing bracket of the whole list. The first part is searched here,
    // stopping at that bracket, so that a short list costs its own length;
    // then windows that grow are searched side by side, so that no more is
    // searched past the list than it holds.
    std::vector<std::pair<const char*, const char*>> colonnes;
    const char* fermante = nullptr;
    const char* ouverte = nullptr;  // the opening bracket of the column being read
    bool forme = true;
    const auto suivre = [&](const char* c) {
      if (ouverte != nullptr) {
        forme = *c == ']';
        colonnes.emplace_back(ouverte, c);
        ouverte = nullptr;
      } else if (*c == '[') {
        ouverte = c;
      } else if (*c == ']') {
        fermante = c;
      } else {
        forme = false;
      }
      return forme && fermante == nullptr;
    };
    const char* p = premier;
    const char* bout = p + std::min<std::size_t>(static_cast<std::size_t>(fin_ - p), parallele::travail_par_fil);
    for (const char* c = premier_structurel(p, bout); c != bout && suivre(c);) c = premier_structurel(c + 1, bout);
    p = bout;
    std::size_t fenetre = parallele::travail_par_fil * 4;
    while (forme && fermante == nullptr && p != fin_) {
      bout = p + std::min<std::size_t>(static_cast<std::size_t>(fin_ - p), fenetre);
      for (const char* c : structurels_cote_a_cote(p, bout))
        if (!suivre(c)) break;
      p = bout;
      fenetre *= 4;
    }
    if (!forme || fermante == nullptr || static_cast<std::size_t>(fermante - premier) < parallele::travail_par_fil)
      return false;
    if (!separation(ouvrante + 1, colonnes.front().first, false) ||
        !separation(colonnes.back().second + 1, fermante, false))
      return false;
    for (std::size_t c = 1; c < colonnes.size(); ++c)
      if (!separation(colonnes[c - 1].second + 1, colonnes[c].first, true)) return false;

    // Each column cut into runs at commas, all the runs checked side by side.
    std::size_t octets = 0;
    for (const auto& [a, b] : colonnes) octets += static_cast<std::size_t>(b - a);
    const std::size_t fils = parallele::fils_pour(octets, octets);
    const std::size_t longueur_run = std::max<std::size_t>(octets / (fils * 8), 4096);
    struct Run {
      std::size_t colonne;
      const char* debut;
      const char* fin;
    };
    std::vector<Run> runs;
    for (std::size_t c = 0; c < colonnes.size(); ++c) {
      const char* a = sauter_blancs(colonnes[c].first + 1, colonnes[c].second);
      const char* const b = colonnes[c].second;
      if (a == b) continue;  // an empty column
      while (static_cast<std::size_t>(b - a) > longueur_run) {
        const auto* virgule = static_cast<const char*>(std::memchr(a + longueur_run, ',', static_cast<std::size_t>(b - a - longueur_run)));
        if (virgule == nullptr) break;
        runs.push_back({c, a, virgule});
        a = virgule + 1;
      }
      runs.push_back({c, a, b});
    }
    std::vector<std::optional<std::uint32_t>> comptes(runs.size());
    parallele::pour_chaque(runs.size(), octets, [&](std::size_t r) { comptes[r] = scalaires(runs[r].debut, runs[r].fin); });
    std::vector<std::uint64_t> elements(colonnes.size(), 0);
    for (std::size_t r = 0; r < runs.size(); ++r) {
      if (!comptes[r]) return false;
      elements[runs[r].colonne] += *comptes[r];
    }
    for (const auto e : elements)
      if (e > std::numeric_limits<std::uint32_t>::max()) return false;

    const std::size_t noeud = ouvrir(profondeur);
    for (std::size_t c = 0; c < colonnes.size(); ++c) {
      const auto debut = static_cast<std::uint32_t>(colonnes[c].first - debut_);
      const auto fin = static_cast<std::uint32_t>(colonnes[c].second + 1 - debut_);
      noeuds_.push_back(Noeud{debut, fin, static_cast<std::uint32_t>(elements[c]),
                              static_cast<std::uint32_t>(noeuds_.size() + 1)});
    }
    p_ = fermante;
    fermer(noeud, static_cast<std::uint32_t>(colonnes.size()));
    return true;
  }

  // The runs of a list of scalars from debut (its first element) to fin
  // (its closing bracket), checked side by side: the count of its elements.
  static std::optional<std::uint32_t> scalaires_cote_a_cote(const char* debut, const char* fin) {
    const auto octets = static_cast<std::size_t>(fin - debut);
    const std::size_t fils = parallele::fils_pour(octets, octets);
    std::vector<std::pair<const char*, const char*>> runs;
    const char* a = debut;
    for (std::size_t r = 1; r < fils; ++r) {
      const char* cible = std::max(a, debut + octets * r / fils);
      const auto* virgule = static_cast<const char*>(std::memchr(cible, ',', static_cast<std::size_t>(fin - cible)));
      if (virgule == nullptr) break;
      runs.emplace_back(a, virgule);
      a = virgule + 1;
    }
    runs.emplace_back(a, fin);
    std::vector<std::optional<std::uint32_t>> comptes(runs.size());
    parallele::pour_chaque(runs.size(), octets, [&](std::size_t r) { comptes[r] = scalaires(runs[r].first, runs[r].second); });
    std::uint64_t total = 0;
    for (const auto& c : comptes) {
      if (!c) return std::nullopt;
      total += *c;
    }
    if (total > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(total);
  }

  bool objet(int profondeur) {
    return contenu(profondeur, '}', [&] {
      if (car() != '"') return false;
      const std::size_t membre = noeuds_.size();
      noeuds_.push_back(Noeud{position(), 0, 0, 0});
      if (!texte()) return false;
      p_ = sauter_blancs(p_, fin_);
      if (car() != ':') return false;
      ++p_;
      p_ = sauter_blancs(p_, fin_);
      noeuds_[membre].valeur = position();
      if (!valeur(profondeur)) return false;
      noeuds_[membre].fin = position();
      noeuds_[membre].apres = static_cast<std::uint32_t>(noeuds_.size());
      return true;
    });
  }

  bool texte() {
    for (++p_; p_ != fin_;) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!echappement()) return false;
      } else if (c < 0x80) {
        ++p_;
      } else {
        const Sequence s = sequence_utf8(p_, fin_);
        if (!s.valide) {
          issue_ = Issue::utf8_invalide;
          return false;
        }
        p_ += s.longueur;
      }
    }
    return false;
  }

  // A high surrogate must be followed by an escaped low one; a low one alone
  // is refused.
  bool echappement() {
    if (fin_ - p_ < 2) return false;
    switch (p_[1]) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't': p_ += 2; return true;
      case 'u': break;
      default: return false;
    }
    const long u = quatre_hexa(p_ + 2, fin_);
    if (u < 0 || bas_de_paire(u)) return false;
    if (!haut_de_paire(u)) {
      p_ += 6;
      return true;
    }
    if (fin_ - p_ < 12 || p_[6] != '\\' || p_[7] != 'u' || !bas_de_paire(quatre_hexa(p_ + 8, fin_))) return false;
    p_ += 12;
    return true;
  }

  static constexpr std::size_t noeuds_max = std::numeric_limits<std::size_t>::max();
  const char* debut_;
  const char* p_;
  const char* fin_;
  std::vector<Noeud>& noeuds_;
  Issue issue_ = Issue::lisible;
};

// The text of a checked string starting at its opening quote, escapes resolved.
std::string decoder(const char* p) {
  std::string sortie;
  for (++p; *p != '"';) {
    if (*p != '\\') {
      sortie += *p++;
      continue;
    }
    const char c = p[1];
    p += 2;
    switch (c) {
      case 'b': sortie += '\b'; break;
      case 'f': sortie += '\f'; break;
      case 'n': sortie += '\n'; break;
      case 'r': sortie += '\r'; break;
      case 't': sortie += '\t'; break;
      case 'u': {
        unsigned long u = static_cast<unsigned long>(quatre_hexa(p, p + 4));
        p += 4;
        if (haut_de_paire(static_cast<long>(u))) {
          const auto bas = static_cast<unsigned long>(quatre_hexa(p + 2, p + 6));
          u = 0x10000 + ((u - 0xD800) << 10) + (bas - 0xDC00);
          p += 6;
        }
        ajouter_utf8(sortie, u);
        break;
      }
      default: sortie += c;  // '"', '\\' and '/'
    }
  }
  return sortie;
}

}  // namespace

bool Document::lire(std::string_view texte) {
  noeuds_.clear();
  decodes_.clear();
  repare_.clear();
  racine_ = Requete();
  if (texte.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  if (texte.data() == nullptr) texte = "";
  auto issue = Analyseur(texte, noeuds_).executer();
  if (issue == Analyseur::Issue::utf8_invalide) {
    // Bytes that are not UTF-8 are replaced, never refused.
    repare_ = reparer_utf8(texte).value_or(std::string(texte));
    if (repare_.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    texte = repare_;
    noeuds_.clear();
    issue = Analyseur(texte, noeuds_).executer();
  }
  if (issue != Analyseur::Issue::lisible) {
    noeuds_.clear();
    return false;
  }
  texte_ = texte;
  const char* debut = sauter_blancs(texte_.data(), texte_.data() + texte_.size());
  racine_ = valeur_a(static_cast<std::uint32_t>(debut - texte_.data()), 0);
  return true;
}

Requete Document::valeur_a(std::uint32_t position, std::uint32_t noeud) const {
  Requete r;
  r.document_ = this;
  r.position_ = position;
  r.noeud_ = noeud;
  r.sorte_ = Parcours::sorte_de(texte_[position]);
  return r;
}

std::string_view Document::texte_a(std::uint32_t position) const {
  const char* debut = texte_.data() + position;
  bool echappe = false;
  const char* fin = fin_texte(debut, echappe);
  if (!echappe) return std::string_view(debut + 1, static_cast<std::size_t>(fin - debut - 2));
  return decodes_.emplace_back(decoder(debut));
}

Requete Requete::membre(std::string_view cle) const {
  if (sorte_ != Sorte::objet) return {};
  const auto& noeuds = document_->noeuds_;
  std::uint32_t m = noeud_ + 1;
  for (std::uint32_t k = 0; k < noeuds[noeud_].valeur; ++k) {
    const Noeud& membre = noeuds[m];
    if (document_->texte_a(membre.debut) == cle) return document_->valeur_a(membre.valeur, m + 1);
    m = membre.apres;
  }
  return {};
}

std::optional<std::string_view> Requete::texte() const {
  if (sorte_ != Sorte::texte) return std::nullopt;
  return document_->texte_a(position_);
}

std::optional<double> Requete::reel() const {
  if (sorte_ != Sorte::nombre) return std::nullopt;
  double x = 0.0;
  const auto& t = document_->texte_;
  decimal::lire_reel(t.data() + position_, t.data() + t.size(), x);
  return x;
}

std::optional<std::uint64_t> Requete::naturel() const {
  if (sorte_ != Sorte::nombre) return std::nullopt;
  std::uint64_t n = 0;
  bool naturel = false;
  const auto& t = document_->texte_;
  decimal::lire_naturel(t.data() + position_, t.data() + t.size(), n, naturel);
  if (!naturel) return std::nullopt;
  return n;
}

std::optional<Elements> Requete::elements() const {
  if (sorte_ != Sorte::liste) return std::nullopt;
  return Elements(document_, noeud_);
}

std::size_t Elements::size() const { return document_->noeuds_[noeud_].valeur; }

std::size_t Elements::octets() const {
  const auto& noeud = document_->noeuds_[noeud_];
  return noeud.fin - noeud.debut;
}

Parcours::Parcours(const Elements& elements)
    : document_(elements.document_),
      fin_(document_->texte_.data() + document_->texte_.size()),
      restants_(document_->noeuds_[elements.noeud_].valeur),
      enfant_(elements.noeud_ + 1) {
  const char* debut = document_->texte_.data() + document_->noeuds_[elements.noeud_].debut;
  p_ = sauter_blancs(debut + 1, fin_);
}

Parcours::Parcours(const Tranche& tranche)
    : document_(tranche.document),
      p_(tranche.debut),
      fin_(tranche.document->texte_.data() + tranche.document->texte_.size()),
      restants_(tranche.debut != tranche.fin),
      enfant_(0) {
  // Outside texts every comma separates two elements.
  for (const char* c = tranche.debut; c != tranche.fin; ++c) restants_ += *c == ',';
}

std::vector<Parcours::Tranche> Parcours::tranches(const Elements& elements, std::size_t voulues) {
  const Document* document = elements.document_;
  const auto& noeud = document->noeuds_[elements.noeud_];
  // Lists and objects inside have nodes of their own after this one.
  if (voulues < 2 || noeud.valeur < voulues || noeud.apres != elements.noeud_ + 1) return {};
  const char* fin = document->texte_.data() + noeud.fin - 1;  // the closing bracket
  const char* debut = sauter_blancs(document->texte_.data() + noeud.debut + 1, fin);
  if (std::memchr(debut, '"', static_cast<std::size_t>(fin - debut)) != nullptr) return {};
  std::vector<Tranche> runs;
  runs.reserve(voulues);
  const auto longueur = static_cast<std::size_t>(fin - debut);
  const char* a = debut;
  for (std::size_t r = 1; r < voulues; ++r) {
    const char* cible = std::max(a, debut + longueur * r / voulues);
    const auto* virgule = static_cast<const char*>(std::memchr(cible, ',', static_cast<std::size_t>(fin - cible)));
    if (virgule == nullptr) break;
    runs.push_back(Tranche{document, a, virgule});
    a = sauter_blancs(virgule + 1, fin);
  }
  // The last run ends at the closing bracket, white space before it aside.
  const char* b = fin;
  while (b != a && (b[-1] == ' ' || b[-1] == '\n' || b[-1] == '\r' || b[-1] == '\t')) --b;
  runs.push_back(Tranche{document, a, b});
  return runs;
}

Requete Parcours::valeur() {
  const auto position = static_cast<std::uint32_t>(p_ - document_->texte_.data());
  const Requete r = document_->valeur_a(position, enfant_);
  passer();
  return r;
}

void Parcours::passer() {
  const auto sorte = sorte_de(*p_);
  if (sorte == Requete::Sorte::liste || sorte == Requete::Sorte::objet) {
    const Noeud& noeud = document_->noeuds_[enfant_];
    enfant_ = noeud.apres;
    avancer(document_->texte_.data() + noeud.fin);
  } else {
    avancer(fin_scalaire(p_, fin_));
  }
}

std::optional<std::string> reparer_utf8(std::string_view texte) {
  static constexpr std::string_view remplacement = "\xEF\xBF\xBD";
  std::string sortie;
  bool change = false;
  std::size_t copie = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < texte.size();) {
    if (static_cast<unsigned char>(texte[i]) < 0x80) {
      ++i;
      continue;
    }
    const Sequence s = sequence_utf8(texte.data() + i, texte.data() + texte.size());
    if (!s.valide) {
      if (!change) sortie.reserve(texte.size() + 16);
      change = true;
      sortie.append(texte, copie, i - copie);
      sortie += remplacement;
      copie = i + s.longueur;
    }
    i += s.longueur;
  }
  if (!change) return std::nullopt;
  sortie.append(texte, copie);
  return sortie;
}

}  // namespace zezo
