#include "qualitatif/pdf_contenu.h"

#include "systeme/limites_import.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

namespace tessamuro::pdf_texte {

namespace {

constexpr std::int64_t entierMax = std::numeric_limits<std::int64_t>::max();
constexpr std::size_t rien = std::string_view::npos;

// At `i`, a "<" opening hexadecimal digits closed by ">": the position after
// the ">", with the digits in `hexa`; rien when the text there is no such
// string.
std::size_t chaineHexa(std::string_view t, std::size_t i, std::string_view& hexa) {
  std::size_t h = i + 1;
  while (h < t.size() && valeurHexa(t[h]) >= 0) ++h;
  if (h == i + 1 || h >= t.size() || t[h] != '>') return rien;
  hexa = t.substr(i + 1, h - i - 1);
  return h + 1;
}

std::size_t passerBlancs(std::string_view t, std::size_t i) {
  while (i < t.size() && blanc(t[i])) ++i;
  return i;
}

// Calls `f` with the text of each block between `debut` and the next `fin`.
template <typename F>
void blocs(std::string_view t, std::string_view debut, std::string_view fin, F&& f) {
  std::size_t p = 0;
  while ((p = t.find(debut, p)) != rien) {
    const std::size_t e = t.find(fin, p + debut.size());
    if (e == rien) return;
    f(t.substr(p + debut.size(), e - p - debut.size()));
    p = e + fin.size();
  }
}

void ajouterCaractere(QString& sortie, char32_t c) {
  if (c <= 0xFFFF) {
    sortie += QChar(static_cast<char16_t>(c));
  } else {
    sortie += QChar(QChar::highSurrogate(c));
    sortie += QChar(QChar::lowSurrogate(c));
  }
}

void verifierTaille(const QString& sortie, qsizetype sortieMax) {
  if (sortie.size() > sortieMax) throw ErreurTailleImport(true);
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

// ---- ToUnicode maps -------------------------------------------------------

Correspondance::Cible Correspondance::texteCible(std::string_view hexa) {
  Cible cible{.debut = static_cast<std::uint32_t>(textes_.size()), .taille = 0, .caractere = sansCaractere};
  // Four digits to a UTF-16 code unit; one to three digits left over are dropped.
  for (std::size_t k = 0; k + 4 <= hexa.size(); k += 4) {
    char16_t u = 0;
    for (std::size_t m = k; m < k + 4; ++m) u = static_cast<char16_t>(u * 16 + valeurHexa(hexa[m]));
    textes_ += u;
  }
  cible.taille = static_cast<std::uint32_t>(textes_.size() - cible.debut);
  return cible;
}

void Correspondance::entrer(std::int64_t code, Cible cible, QuotaCodes& quota) {
  if (static_cast<std::int64_t>(codes_.size()) >= codesMax || quota.fichier <= 0) return;
  codes_.emplace_back(code, cible);
  --quota.fichier;
}

Correspondance Correspondance::lire(std::string_view t, QuotaCodes& quota) {
  Correspondance c;
  for (std::size_t p = 0; (p = t.find("begincodespacerange", p)) != rien; ++p) {
    const std::size_t q = passerBlancs(t, p + 19);
    std::string_view hexa;
    if (q < t.size() && t[q] == '<' && chaineHexa(t, q, hexa) != rien) {
      c.octetsParCode_ = static_cast<int>((hexa.size() + 1) / 2);
      break;
    }
  }
  // A later mapping of a code replaces an earlier one: single codes are
  // entered first, then ranges, and the last entry of each code is kept.
  blocs(t, "beginbfchar", "endbfchar", [&](std::string_view bloc) {
    for (std::size_t i = 0; (i = bloc.find('<', i)) != rien;) {
      std::string_view source, cible;
      const std::size_t j = chaineHexa(bloc, i, source);
      const std::size_t k = j == rien ? rien : passerBlancs(bloc, j);
      const std::size_t e = k < bloc.size() && bloc[k] == '<' ? chaineHexa(bloc, k, cible) : rien;
      if (e == rien) {
        ++i;
        continue;
      }
      c.entrer(entierHexa(source), c.texteCible(cible), quota);
      i = e;
    }
  });
  blocs(t, "beginbfrange", "endbfrange", [&](std::string_view bloc) {
    RechercheAvant crochet(bloc, "]");
    for (std::size_t i = 0; (i = bloc.find('<', i)) != rien;) {
      std::string_view premier, dernier, cible;
      std::size_t j = chaineHexa(bloc, i, premier);
      const std::size_t k = j == rien ? rien : passerBlancs(bloc, j);
      j = k < bloc.size() && bloc[k] == '<' ? chaineHexa(bloc, k, dernier) : rien;
      const std::size_t m = j == rien ? rien : passerBlancs(bloc, j);
      std::size_t fin = rien;
      if (m < bloc.size() && bloc[m] == '<') {
        fin = chaineHexa(bloc, m, cible);
        if (fin != rien) c.lirePlage(entierHexa(premier), entierHexa(dernier), cible, quota);
      } else if (m < bloc.size() && bloc[m] == '[') {
        const std::size_t ferme = crochet.depuis(m + 1);
        if (ferme != rien) {
          c.lireListe(entierHexa(premier), entierHexa(dernier), bloc.substr(m + 1, ferme - m - 1), quota);
          fin = ferme + 1;
        }
      }
      if (fin == rien) {
        ++i;
        continue;
      }
      i = fin;
    }
  });
  std::stable_sort(c.codes_.begin(), c.codes_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::size_t garde = 0;
  for (std::size_t i = 0; i < c.codes_.size(); ++i) {
    if (i + 1 < c.codes_.size() && c.codes_[i + 1].first == c.codes_[i].first) continue;
    c.codes_[garde++] = c.codes_[i];
  }
  c.codes_.resize(garde);
  return c;
}

// "<first> <last> <target>": the codes from first on (at most 65536, and no
// more than the quotas leave) map to the target's fixed text followed by one
// character counted up from its last four digits. A target of fewer than
// four digits has no such character and maps nothing.
void Correspondance::lirePlage(std::int64_t premier, std::int64_t dernier, std::string_view cible,
                               QuotaCodes& quota) {
  if (cible.size() < 4 || dernier < premier) return;
  const std::int64_t reste = std::min(codesMax - static_cast<std::int64_t>(codes_.size()), quota.fichier);
  const std::int64_t n = std::min({dernier - premier + 1, codesParPlage, reste});
  if (n <= 0) return;
  Cible modele = texteCible(cible.substr(0, cible.size() - 4));
  const auto base = static_cast<char32_t>(entierHexa(cible.substr(cible.size() - 4)));
  for (std::int64_t k = 0; k < n; ++k) {
    modele.caractere = base + static_cast<char32_t>(k);
    entrer(premier + k, modele, quota);
  }
}

// "<first> <last> [<t0> <t1> ...]": first + i maps to the i-th string while
// the code does not pass the last.
void Correspondance::lireListe(std::int64_t premier, std::int64_t dernier, std::string_view liste,
                               QuotaCodes& quota) {
  std::int64_t k = 0;
  for (std::size_t i = 0; (i = liste.find('<', i)) != rien && k <= dernier - premier;) {
    std::string_view cible;
    const std::size_t fin = chaineHexa(liste, i, cible);
    if (fin == rien) {
      ++i;
      continue;
    }
    entrer(premier + k, texteCible(cible), quota);
    ++k;
    i = fin;
  }
}

void Correspondance::decoder(std::string_view octets, QString& sortie, qsizetype sortieMax) const {
  const auto n = static_cast<std::size_t>(octetsParCode_);
  for (std::size_t i = 0; i + n <= octets.size(); i += n) {
    std::int64_t code = 0;
    for (std::size_t j = i; j < i + n; ++j) {
      const int o = static_cast<unsigned char>(octets[j]);
      if (code > (entierMax - o) / 256) throw ErreurPdf();
      code = code * 256 + o;
    }
    const auto it = std::lower_bound(codes_.begin(), codes_.end(), code,
                                     [](const auto& e, std::int64_t c) { return e.first < c; });
    if (it == codes_.end() || it->first != code) continue;
    const Cible& cible = it->second;
    sortie.append(QStringView(textes_.data() + cible.debut, cible.taille));
    if (cible.caractere != sansCaractere) ajouterCaractere(sortie, cible.caractere);
    verifierTaille(sortie, sortieMax);
  }
}

// ---- Widths -----------------------------------------------------------------

void Largeurs::ajouter(std::int64_t premier, std::int64_t dernier, double largeur) {
  if (premier <= dernier && std::isfinite(largeur)) plages_.push_back({premier, dernier, largeur});
}

void Largeurs::finir() {
  std::stable_sort(plages_.begin(), plages_.end(), [](const Plage& a, const Plage& b) { return a.premier < b.premier; });
}

double Largeurs::largeur(std::int64_t code) const {
  // The last range that begins at or before the code; ranges rarely overlap.
  auto p = std::upper_bound(plages_.begin(), plages_.end(), code,
                            [](std::int64_t c, const Plage& e) { return c < e.premier; });
  while (p != plages_.begin()) {
    --p;
    if (code <= p->dernier) return p->largeur;
    if (p->premier < code - 65536) break;  // not worth looking further back
  }
  return defaut_;
}

// ---- Content streams --------------------------------------------------------

namespace {

struct Valeur {
  enum class Genre : std::uint8_t { nombre, nom, chaine, tableau, marque };
  Genre genre = Genre::nombre;
  double nombre = 0;
  std::string octets;             // a name (with its "/") or a string's bytes
  std::vector<Valeur> elements;   // an array's
};

// Operands pushed between two operators, and arrays open at once: a stream
// without operators could otherwise fill memory, and arrays nested without
// end would be freed by a recursion without end.
constexpr std::size_t operandesMax = std::size_t{1} << 20;
constexpr std::size_t tableauxOuvertsMax = 32;
constexpr std::size_t sauvegardesMax = std::size_t{1} << 16;

bool finDeNom(char c) {
  return blanc(c) || c == '/' || c == '[' || c == ']' || c == '(' || c == ')' || c == '<' || c == '>';
}

bool debutOperateur(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'' || c == '"' || c == '*';
}

class Interprete {
 public:
  Interprete(std::string_view t, const ChoixPolice& choix, QString& sortie, qsizetype sortieMax)
      : t_(t), choix_(choix), sortie_(sortie), sortieMax_(sortieMax) {}

  void lire() {
    const std::size_t n = t_.size();
    while (i_ < n) {
      const char c = t_[i_];
      if (c == '(') {
        litterale();
      } else if (c == '<') {
        if (i_ + 1 < n && t_[i_ + 1] == '<') {
          i_ += 2;  // a dictionary: its contents are read as operands
        } else if (i_ + 1 >= n) {
          ++i_;
        } else if (!hexa()) {
          return;  // no ">" closes it: the rest of the stream is not read
        }
      } else if (c == '[') {
        if (ouverts_.size() < tableauxOuvertsMax && pousser({.genre = Valeur::Genre::marque}))
          ouverts_.push_back(pile_.size() - 1);
        ++i_;
      } else if (c == ']') {
        fermerTableau();
        ++i_;
      } else if (c == '/') {
        std::size_t j = i_ + 1;
        while (j < n && !finDeNom(t_[j])) ++j;
        pousser({.genre = Valeur::Genre::nom, .octets = std::string(t_.substr(i_, j - i_))});
        i_ = j;
      } else if (chiffre(c) || c == '.' || c == '+' || c == '-') {
        nombre();
      } else if (debutOperateur(c)) {
        std::size_t j = i_;
        while (j < n && debutOperateur(t_[j])) ++j;
        operateur(t_.substr(i_, j - i_));
        pile_.clear();
        ouverts_.clear();
        poussees_ = 0;
        i_ = j;
      } else {
        ++i_;
      }
    }
  }

 private:
  bool pousser(Valeur v) {
    if (poussees_ >= operandesMax) return false;
    ++poussees_;
    pile_.push_back(std::move(v));
    return true;
  }

  void fermerTableau() {
    Valeur tableau{.genre = Valeur::Genre::tableau};
    if (!ouverts_.empty()) {
      const std::size_t marque = ouverts_.back();
      ouverts_.pop_back();
      tableau.elements.assign(std::make_move_iterator(pile_.begin() + static_cast<std::ptrdiff_t>(marque) + 1),
                              std::make_move_iterator(pile_.end()));
      pile_.resize(marque);
    }
    pousser(std::move(tableau));
  }

  // The longest [+-]?\d*\.?\d+ here, as a double; the character alone is
  // passed over when there is none.
  void nombre() {
    const std::size_t n = t_.size();
    std::size_t j = i_;
    if (t_[j] == '+' || t_[j] == '-') ++j;
    const std::size_t entiers = j;
    while (j < n && chiffre(t_[j])) ++j;
    const std::size_t finEntiers = j;
    if (j + 1 < n && t_[j] == '.' && chiffre(t_[j + 1])) {
      j += 2;
      while (j < n && chiffre(t_[j])) ++j;
    } else if (j == entiers) {
      ++i_;
      return;
    }
    const std::string_view texte = t_.substr(i_, j - i_);
    const std::string_view lu = texte.front() == '+' ? texte.substr(1) : texte;
    double v = 0;
    const auto [fin, erreur] = std::from_chars(lu.data(), lu.data() + lu.size(), v);
    if (erreur == std::errc::result_out_of_range) {
      // Too large when a digit before the point is not zero; else too small.
      const std::string_view avant = t_.substr(entiers, finEntiers - entiers);
      const bool grand = avant.find_first_not_of('0') != rien;
      v = grand ? std::numeric_limits<double>::infinity() : 0.0;
      if (texte.front() == '-') v = -v;
    } else if (erreur != std::errc() || fin != lu.data() + lu.size()) {
      throw ErreurPdf();
    }
    pousser({.genre = Valeur::Genre::nombre, .nombre = v});
    i_ = j;
  }

  // A literal string from the "(" at i_: escapes, balanced parentheses; one
  // without its ")" runs to the end of the stream.
  void litterale() {
    const std::size_t n = t_.size();
    std::string b;
    int profondeur = 0;
    std::size_t j = i_ + 1;
    while (j < n) {
      const char c = t_[j];
      if (c == '\\' && j + 1 < n) {
        const char d = t_[j + 1];
        j += 2;
        switch (d) {
          case 'n': b += '\n'; break;
          case 'r': b += '\r'; break;
          case 't': b += '\t'; break;
          case 'b': b += '\b'; break;
          case 'f': b += '\f'; break;
          case '\r':
          case '\n': break;  // a line continuation
          default:
            if (d >= '0' && d <= '7') {
              int v = d - '0';
              for (int k = 0; k < 2 && j < n && t_[j] >= '0' && t_[j] <= '7'; ++k, ++j) v = v * 8 + (t_[j] - '0');
              b += static_cast<char>(v & 0xFF);
            } else {
              b += d;
            }
        }
        continue;
      }
      ++j;
      if (c == '(') {
        ++profondeur;
      } else if (c == ')') {
        if (profondeur == 0) break;
        --profondeur;
      }
      b += c;
    }
    pousser({.genre = Valeur::Genre::chaine, .octets = std::move(b)});
    i_ = j;
  }

  // A hexadecimal string from the "<" at i_ to the next ">"; false when there
  // is none.
  bool hexa() {
    const std::size_t fin = t_.find('>', i_ + 1);
    if (fin == rien) return false;
    std::string chiffres;
    for (std::size_t k = i_ + 1; k < fin; ++k) {
      if (blanc(t_[k])) continue;
      if (valeurHexa(t_[k]) < 0) throw ErreurPdf();
      chiffres += t_[k];
    }
    if (chiffres.size() % 2 == 1) chiffres += '0';
    std::string b(chiffres.size() / 2, '\0');
    for (std::size_t k = 0; k < b.size(); ++k)
      b[k] = static_cast<char>(valeurHexa(chiffres[2 * k]) * 16 + valeurHexa(chiffres[2 * k + 1]));
    pousser({.genre = Valeur::Genre::chaine, .octets = std::move(b)});
    i_ = fin + 1;
    return true;
  }

  // The numbers on the stack: how many, the first two and the last six
  // (derniers[0] is the last).
  struct Nombres {
    std::size_t combien = 0;
    std::array<double, 2> premiers{};
    std::array<double, 6> derniers{};
    std::size_t size() const { return combien; }
  };
  Nombres nombres() const {
    Nombres n;
    for (const Valeur& v : pile_) {
      if (v.genre != Valeur::Genre::nombre) continue;
      if (n.combien < 2) n.premiers[n.combien] = v.nombre;
      std::copy_backward(n.derniers.begin(), n.derniers.end() - 1, n.derniers.end());
      n.derniers[0] = v.nombre;
      ++n.combien;
    }
    return n;
  }

  void operateur(std::string_view op) {
    const Nombres n = nombres();
    const auto dernier = [&n](std::size_t depuisLaFin) { return n.derniers[depuisLaFin - 1]; };
    if (op == "q") {
      if (sauves_.size() < sauvegardesMax) sauves_.push_back({decalage_, decalageX_});
    } else if (op == "Q") {
      if (!sauves_.empty()) std::tie(decalage_, decalageX_) = sauves_.back(), sauves_.pop_back();
    } else if (op == "cm") {
      if (n.size() >= 6) decalage_ += dernier(1), decalageX_ += dernier(2);
    } else if (op == "BT") {
      ligne_ = 0;
      debutLigne_ = x_ = 0;
      xConnu_ = true;
      echelle_ = 1;
    } else if (op == "Tf") {
      for (auto v = pile_.rbegin(); v != pile_.rend(); ++v)
        if (v->genre == Valeur::Genre::nom) {
          police_ = choix_(std::string_view(v->octets).substr(1));
          carte_ = police_ ? police_->carte : nullptr;
          break;
        }
      if (n.size() > 0) taille_ = dernier(1);
    } else if (op == "Td" || op == "TD") {
      if (n.size() >= 2) ligne_ += dernier(1), allerA(debutLigne_ + dernier(2) * echelle_);
    } else if (op == "Tm") {
      if (n.size() >= 6) ligne_ = dernier(1), echelle_ = dernier(6), allerA(dernier(2));
    } else if (op == "T*") {
      ligne_ -= 12;
      allerA(debutLigne_);
    } else if (op == "Tc" || op == "Tw" || op == "Tz") {
      if (n.size() > 0) (op == "Tc" ? espacement_ : op == "Tw" ? espacementMots_ : etirement_) = dernier(1);
    } else if (op == "Tj") {
      if (pile_.empty()) return;
      separer(decalage_ + ligne_);
      if (pile_.back().genre == Valeur::Genre::chaine) montrer(pile_.back().octets);
      finPiece();
    } else if (op == "'" || op == "\"") {
      if (op == "\"" && n.size() >= 2) espacementMots_ = n.premiers[0], espacement_ = n.premiers[1];
      allerA(debutLigne_);
      if (!pile_.empty()) {
        separer(decalage_ + ligne_ - 12);
        if (pile_.back().genre == Valeur::Genre::chaine) montrer(pile_.back().octets);
        finPiece();
      }
      ligne_ -= 12;
    } else if (op == "TJ") {
      if (!pile_.empty() && pile_.back().genre != Valeur::Genre::tableau) return;
      separer(decalage_ + ligne_);
      if (!pile_.empty())
        for (const Valeur& e : pile_.back().elements) {
          if (e.genre == Valeur::Genre::nombre) {
            if (e.nombre < -200) {
              sortie_ += QLatin1Char(' ');
              verifierTaille(sortie_, sortieMax_);
            }
            x_ -= e.nombre / 1000 * taille_ * echelle_ * etirement_ / 100;
          } else if (e.genre == Valeur::Genre::chaine) {
            montrer(e.octets);
          }
        }
      finPiece();
    }
  }

  // Moves the text to the start of a line.
  void allerA(double x) {
    debutLigne_ = x_ = x;
    xConnu_ = true;
  }

  // Before a piece at height y: a line break when the text moved by more
  // than 2 units, nothing when the piece begins where the last one ended,
  // else a space; none before the first piece of the stream.
  void separer(double y) {
    if (dernier_) {
      const double ecart = decalageX_ + x_ - finX_.value_or(0);
      const double espace = 0.15 * std::abs(taille_ * echelle_ * etirement_ / 100);
      if (std::abs(y - *dernier_) > 2) sortie_ += QLatin1Char('\n');
      else if (!finX_ || !xConnu_ || !(std::abs(ecart) <= espace)) sortie_ += QLatin1Char(' ');
      verifierTaille(sortie_, sortieMax_);
    }
    dernier_ = y;
  }

  // Writes the string and moves past it when its font's widths are known.
  void montrer(std::string_view octets) {
    if (carte_) {
      carte_->decoder(octets, sortie_, sortieMax_);
    } else {
      sortie_.append(QLatin1StringView(octets.data(), static_cast<qsizetype>(octets.size())));
      verifierTaille(sortie_, sortieMax_);
    }
    const Largeurs* largeurs = police_ ? police_->largeurs : nullptr;
    if (!largeurs) {
      xConnu_ = false;
      return;
    }
    const auto k = static_cast<std::size_t>(largeurs->octetsParCode());
    double avance = 0;
    for (std::size_t i = 0; i + k <= octets.size(); i += k) {
      std::int64_t code = 0;
      for (std::size_t j = i; j < i + k; ++j) code = code * 256 + static_cast<unsigned char>(octets[j]);
      avance += largeurs->largeur(code) / 1000 * taille_ + espacement_ + (k == 1 && code == 32 ? espacementMots_ : 0);
    }
    x_ += avance * echelle_ * etirement_ / 100;
  }

  void finPiece() {
    if (xConnu_) finX_ = decalageX_ + x_;
    else finX_.reset();
  }

  std::string_view t_;
  const ChoixPolice& choix_;
  QString& sortie_;
  qsizetype sortieMax_;
  std::size_t i_ = 0;
  std::vector<Valeur> pile_;
  std::vector<std::size_t> ouverts_;  // where the open arrays' marks are on the stack
  std::size_t poussees_ = 0;
  std::vector<std::pair<double, double>> sauves_;
  // Heights: the offset of cm, the line's position, the last piece's.
  double decalage_ = 0;
  double ligne_ = 0;
  std::optional<double> dernier_;
  // Widths: the offset of cm, the start of the line and the place reached
  // on it (unknown after a piece without widths), the end of the last piece.
  double decalageX_ = 0;
  double debutLigne_ = 0;
  double x_ = 0;
  bool xConnu_ = true;
  std::optional<double> finX_;
  // The text state that widths need: font and size, spacing, scaling.
  const Police* police_ = nullptr;
  const Correspondance* carte_ = nullptr;
  double taille_ = 0;
  double espacement_ = 0;
  double espacementMots_ = 0;
  double etirement_ = 100;
  double echelle_ = 1;
};

}  // namespace

void lireContenu(std::string_view contenu, const ChoixPolice& police, QString& sortie, qsizetype sortieMax) {
  Interprete(contenu, police, sortie, sortieMax).lire();
}

}  // namespace tessamuro::pdf_texte
