// One column of cell values held compactly, for a data file read and for the
// import made of it. A present cell takes 8 bytes: a number (a finite double)
// or a reference into the column's store, which keeps each text once (a text
// met again is shared), the lists of codes of a multiple choice, and the
// integers too large for a double's exact range. Empty cells cost nothing
// before the first value and after the last, and one bit each between them
// when the column has gaps. A cell read as text that is the plain form of a
// number ("12", "-3.5", "0,25") is kept as that number, and its text made
// again exactly when asked, so that a column of numbers costs 8 bytes a cell
// whether its file wrote digits or doubles.
// Rules kept: cells are added in row order, then only read; a copy shares
// the store, and adding to a shared column copies it first.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace tessamuro {

class ColonneValeurs {
 public:
  enum class Genre : std::uint8_t { vide, nombre, texte, entier, liste };

  // A cell as the column holds it; the text and the items of a list are
  // views into the column, valid as long as it lives.
  struct Valeur {
    Genre genre = Genre::vide;
    double nombre = 0;     // Genre::nombre
    qint64 entier = 0;     // Genre::entier
    QStringView texte;     // Genre::texte
    std::uint64_t ref = 0; // Genre::liste: where its items are (see elements)
  };


  // --- Building: rows in increasing order, each at most once. Each call
  // gives the bytes the column took for the cell (its share of a reading's
  // bound).
  // A number; a number that is not finite is kept as its text.
  qint64 ajouterNombre(qsizetype ligne, double x);
  // A cell's text as read: the plain form of a number is kept as the number.
  qint64 ajouterCellule(qsizetype ligne, QStringView texte);
  // A text kept as a text, whatever it holds (the codes of an import).
  qint64 ajouterTexte(qsizetype ligne, QStringView texte);
  // An integer, which reads back as Genre::entier when no double holds it.
  qint64 ajouterEntier(qsizetype ligne, qint64 n);
  // A list of texts (codes, in their order).
  qint64 ajouterListe(qsizetype ligne, const QList<QString>& elements);
  // The building is over: the store loses its spare room and the table
  // that shares texts.
  void finir();
  // The same cells in other rows: `place` gives each present cell's new row
  // (increasing), or -1 to leave it out.
  template <typename Place>
  ColonneValeurs recopier(Place&& place) const;

  // --- Reading.
  // The rows up to the last present cell (the column is empty after it).
  qsizetype fin() const { return stock().fin; }
  qsizetype presentes() const { return static_cast<qsizetype>(stock().valeurs.size()); }
  bool vide() const { return stock().valeurs.empty(); }
  Valeur valeur(qsizetype ligne) const;
  // The text of a cell: a number written as ecrireNombre writes it (with a
  // decimal comma in a column read so), a list's items joined by ";", none
  // for an empty cell.
  std::optional<QString> cellule(qsizetype ligne) const;
  QString texteDe(const Valeur& v) const;
  QList<QStringView> elements(const Valeur& v) const;
  // Calls f(ligne, valeur) for each present cell, in row order; an f that
  // answers false stops there.
  template <typename F>
  void parcourir(F&& f) const;
  // The bytes the column holds.
  qint64 octets() const;
  // Whether the two columns share one store.
  bool partage(const ColonneValeurs& autre) const { return s_ && s_ == autre.s_; }

  // The number of which `texte` is the plain form, as ecrireNombre writes it
  // back: an integer of at most 15 digits, or a decimal of at most 15
  // significant digits not below 1e-6, without a leading zero before its
  // mark nor a trailing zero after it. `virgule` tells which mark it has.
  static std::optional<double> formeSimple(QStringView texte, bool& virgule);

 private:
  struct Stockage {
    qsizetype debut = 0, fin = 0;  // the present cells lie in rows [debut, fin)
    std::vector<std::uint64_t> valeurs;
    std::vector<std::uint64_t> bits;   // presence over [debut, fin) once a gap appears; none before
    std::vector<std::uint32_t> rangs;  // present cells before each word of bits
    std::vector<char16_t> textes;
    std::vector<qint64> entiers;
    std::int8_t virgule = -1;  // -1 not known yet, 0 point, 1 comma
    // The sharing of texts while building: entry offsets + 1, open addressing.
    std::vector<std::uint64_t> table;
    std::size_t occupees = 0, cherchees = 0, trouvees = 0;
    bool partager = true;
  };

  static constexpr std::uint64_t marque = 0xFFF8'0000'0000'0000ull;
  static constexpr int decalageGenre = 48;
  static constexpr std::uint64_t masqueRef = (std::uint64_t{1} << decalageGenre) - 1;
  enum Etiquette : std::uint64_t { etiquetteTexte = 1, etiquetteEntier = 2, etiquetteListe = 3 };

  // The store, or an empty one for a column that never had a cell.
  const Stockage& stock() const;
  static bool estReel(std::uint64_t bits) { return ((bits >> 52) & 0x7FF) != 0x7FF; }
  Valeur decoder(std::uint64_t bits) const;
  QStringView texteA(std::uint64_t position) const;
  // Makes the store this column's own, and the row the next present one.
  qint64 placer(qsizetype ligne);
  qint64 pousser(std::uint64_t bits);
  std::uint64_t ecrireTexte(QStringView texte, qint64& pris);
  std::uint64_t trouverOuAjouter(QStringView texte, qint64& pris);
  void agrandirTable();

  // A cell of another column, its number kept in that column's notation (not a list).
  qint64 ajouterValeur(qsizetype ligne, const Valeur& v, std::int8_t virgule);

  std::shared_ptr<Stockage> s_;  // none until the first cell: a column of nothing costs its pointer
};

template <typename Place>
ColonneValeurs ColonneValeurs::recopier(Place&& place) const {
  ColonneValeurs r;
  const std::int8_t virgule = stock().virgule;
  parcourir([&](qsizetype ligne, const Valeur& v) {
    const qsizetype nouvelle = place(ligne);
    if (nouvelle < 0) return;
    if (v.genre != Genre::liste) {
      r.ajouterValeur(nouvelle, v, virgule);
      return;
    }
    QList<QString> items;
    for (const QStringView e : elements(v)) items.append(e.toString());
    r.ajouterListe(nouvelle, items);
  });
  r.finir();
  return r;
}

template <typename F>
void ColonneValeurs::parcourir(F&& f) const {
  const Stockage& s = stock();
  const auto appeler = [&f](qsizetype ligne, const Valeur& v) {
    if constexpr (std::is_same_v<std::invoke_result_t<F&, qsizetype, const Valeur&>, bool>) return f(ligne, v);
    else return f(ligne, v), true;
  };
  const std::size_t n = s.valeurs.size();
  if (s.bits.empty()) {
    for (std::size_t k = 0; k < n; ++k)
      if (!appeler(s.debut + static_cast<qsizetype>(k), decoder(s.valeurs[k]))) return;
    return;
  }
  std::size_t k = 0;
  for (std::size_t w = 0; w < s.bits.size(); ++w) {
    for (std::uint64_t mot = s.bits[w]; mot != 0; mot &= mot - 1) {
      const auto b = static_cast<qsizetype>(std::countr_zero(mot));
      if (!appeler(s.debut + static_cast<qsizetype>(w) * 64 + b, decoder(s.valeurs[k++]))) return;
    }
  }
}

}  // namespace tessamuro
