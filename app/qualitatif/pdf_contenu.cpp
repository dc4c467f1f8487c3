#include "qualitatif/pdf_contenu.h"

#include "qualitatif/pdf_syntaxe.h"
#include "systeme/limites_import.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

namespace tessamuro::pdf_texte {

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
      // Ordinary characters up to the next escape or parenthesis, at once.
      const std::size_t special = std::min(t_.find_first_of("\\()", j), n);
      b.append(t_.substr(j, special - j));
      j = special;
      if (j >= n) break;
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
