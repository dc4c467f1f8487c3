#include "donnees/colonne_valeurs.h"

#include "donnees/plan_export.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tessamuro {

namespace {

// A text's entry in the store: its length in one unit below 2^15, else in
// two (up to 2^31), then its units.
constexpr char16_t longueLongueur = 0x8000;

void ecrireLongueur(std::vector<char16_t>& textes, std::size_t n) {
  if (n >= (std::size_t{1} << 31)) throw std::length_error("texte trop long");
  if (n < longueLongueur) {
    textes.push_back(static_cast<char16_t>(n));
  } else {
    textes.push_back(static_cast<char16_t>(longueLongueur | (n >> 16)));
    textes.push_back(static_cast<char16_t>(n & 0xFFFF));
  }
}

std::size_t lireLongueur(const char16_t*& p) {
  const char16_t a = *p++;
  if (!(a & longueLongueur)) return a;
  return (static_cast<std::size_t>(a & 0x7FFF) << 16) | *p++;
}

// 10^k, exact in a double for k up to 22.
constexpr double puissances[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool entierExact(double x) { return x == std::trunc(x) && std::fabs(x) < 1e15; }

template <typename T>
void ajuster(std::vector<T>& v) {
  // Spare room past an eighth is given back (a copy of the column, once).
  if (v.capacity() - v.size() > v.size() / 8) v.shrink_to_fit();
}

}  // namespace

const ColonneValeurs::Stockage& ColonneValeurs::stock() const {
  static const Stockage vide;
  return s_ ? *s_ : vide;
}

std::optional<double> ColonneValeurs::formeSimple(QStringView t, bool& virgule) {
  const qsizetype n = t.size();
  if (n == 0 || n > 24) return std::nullopt;
  const char16_t* c = t.utf16();
  qsizetype i = c[0] == u'-' ? 1 : 0;
  const bool moins = i == 1;
  const qsizetype debutEntier = i;
  std::uint64_t m = 0;
  while (i < n && c[i] >= u'0' && c[i] <= u'9') {
    if (i - debutEntier >= 15) return std::nullopt;
    m = m * 10 + (c[i] - u'0');
    ++i;
  }
  const qsizetype chiffresEntier = i - debutEntier;
  if (chiffresEntier == 0) return std::nullopt;
  if (chiffresEntier > 1 && c[debutEntier] == u'0') return std::nullopt;  // "007"
  if (i == n) {
    if (moins && m == 0) return std::nullopt;  // "-0" is written "0"
    virgule = false;
    return moins ? -static_cast<double>(m) : static_cast<double>(m);
  }
  if (c[i] != u'.' && c[i] != u',') return std::nullopt;
  virgule = c[i] == u',';
  ++i;
  const qsizetype debutFraction = i;
  qsizetype zeros = 0;  // before the first significant digit, after "0."
  bool significatif = m != 0;
  while (i < n && c[i] >= u'0' && c[i] <= u'9') {
    if (!significatif && c[i] == u'0') ++zeros;
    else significatif = true;
    m = m * 10 + (c[i] - u'0');
    ++i;
    if (i - debutFraction > 20) return std::nullopt;
  }
  const qsizetype fraction = i - debutFraction;
  if (i != n || fraction == 0 || c[n - 1] == u'0') return std::nullopt;
  // Below 1e-6 a number is written with an exponent.
  const bool zeroEntier = chiffresEntier == 1 && c[debutEntier] == u'0';
  if (zeroEntier && zeros > 5) return std::nullopt;
  const qsizetype significatifs = zeroEntier ? fraction - zeros : chiffresEntier + fraction;
  if (significatifs > 15) return std::nullopt;
  // At most 15 digits make an integer below 2^53 and 10^k is exact: the
  // quotient is the correctly rounded value (Clinger's fast path), whose
  // shortest digits are these (distinct decimals of 15 digits or fewer are
  // distinct doubles).
  const double x = static_cast<double>(m) / puissances[fraction];
  return moins ? -x : x;
}

qint64 ColonneValeurs::placer(qsizetype ligne) {
  if (!s_) s_ = std::make_shared<Stockage>();
  else if (s_.use_count() > 1) s_ = std::make_shared<Stockage>(*s_);
  Stockage& s = *s_;
  if (s.valeurs.empty()) {
    s.debut = ligne;
    s.fin = ligne + 1;
    return 0;
  }
  if (ligne < s.fin) throw std::logic_error("cellules hors de l'ordre des lignes");
  if (ligne == s.fin && s.bits.empty()) {
    ++s.fin;
    return 0;
  }
  qint64 pris = 0;
  if (s.bits.empty()) {
    // The first gap: every row so far holds a value.
    const auto n = static_cast<std::size_t>(s.fin - s.debut);
    s.bits.assign((n + 63) / 64, ~std::uint64_t{0});
    if (n % 64) s.bits.back() = (std::uint64_t{1} << (n % 64)) - 1;
    s.rangs.resize(s.bits.size());
    for (std::size_t w = 0; w < s.rangs.size(); ++w) s.rangs[w] = static_cast<std::uint32_t>(64 * w);
    pris += static_cast<qint64>(s.bits.size() * 12);
  }
  const auto r = static_cast<std::size_t>(ligne - s.debut);
  while (s.bits.size() <= r / 64) {
    s.rangs.push_back(static_cast<std::uint32_t>(s.valeurs.size()));
    s.bits.push_back(0);
    pris += 12;
  }
  s.bits[r / 64] |= std::uint64_t{1} << (r % 64);
  s.fin = ligne + 1;
  return pris;
}

qint64 ColonneValeurs::pousser(std::uint64_t bits) {
  s_->valeurs.push_back(bits);
  return 8;
}

qint64 ColonneValeurs::ajouterNombre(qsizetype ligne, double x) {
  if (!std::isfinite(x)) return ajouterTexte(ligne, exportation::ecrireNombre(x));
  if (x == 0) x = 0.0;  // -0 is written "0"
  if (!entierExact(x)) {
    // A column written with decimal commas writes its numbers so; a number
    // from elsewhere keeps its own text there.
    if (stock().virgule == 1) return ajouterTexte(ligne, exportation::ecrireNombre(x));
    const qint64 pris = placer(ligne);
    s_->virgule = 0;
    return pris + pousser(std::bit_cast<std::uint64_t>(x));
  }
  const qint64 pris = placer(ligne);
  return pris + pousser(std::bit_cast<std::uint64_t>(x));
}

qint64 ColonneValeurs::ajouterCellule(qsizetype ligne, QStringView texte) {
  bool virgule = false;
  if (const auto x = formeSimple(texte, virgule)) {
    if (entierExact(*x)) return ajouterNombre(ligne, *x);
    const std::int8_t voulue = virgule ? 1 : 0;
    if (stock().virgule < 0 || stock().virgule == voulue) {
      const qint64 pris = placer(ligne);
      s_->virgule = voulue;
      return pris + pousser(std::bit_cast<std::uint64_t>(*x));
    }
  }
  return ajouterTexte(ligne, texte);
}

qint64 ColonneValeurs::ajouterTexte(qsizetype ligne, QStringView texte) {
  qint64 pris = placer(ligne);
  const std::uint64_t position = trouverOuAjouter(texte, pris);
  return pris + pousser(marque | (etiquetteTexte << decalageGenre) | position);
}

qint64 ColonneValeurs::ajouterEntier(qsizetype ligne, qint64 n) {
  if (n > -1'000'000'000'000'000 && n < 1'000'000'000'000'000) return ajouterNombre(ligne, static_cast<double>(n));
  qint64 pris = placer(ligne);
  s_->entiers.push_back(n);
  pris += 8;
  return pris + pousser(marque | (etiquetteEntier << decalageGenre) | (s_->entiers.size() - 1));
}

qint64 ColonneValeurs::ajouterListe(qsizetype ligne, const QList<QString>& elements) {
  qint64 pris = placer(ligne);
  std::vector<char16_t>& textes = s_->textes;
  const std::size_t position = textes.size();
  ecrireLongueur(textes, static_cast<std::size_t>(elements.size()));
  for (const QString& e : elements) {
    ecrireLongueur(textes, static_cast<std::size_t>(e.size()));
    textes.insert(textes.end(), e.utf16(), e.utf16() + e.size());
  }
  pris += static_cast<qint64>(2 * (textes.size() - position));
  return pris + pousser(marque | (etiquetteListe << decalageGenre) | position);
}

qint64 ColonneValeurs::ajouterValeur(qsizetype ligne, const Valeur& v, std::int8_t virgule) {
  switch (v.genre) {
    case Genre::vide: return 0;
    case Genre::nombre: {
      const qint64 pris = placer(ligne);
      if (!entierExact(v.nombre)) s_->virgule = virgule;
      return pris + pousser(std::bit_cast<std::uint64_t>(v.nombre));
    }
    case Genre::texte: return ajouterTexte(ligne, v.texte);
    case Genre::entier: return ajouterEntier(ligne, v.entier);
    case Genre::liste: break;
  }
  return 0;
}

std::uint64_t ColonneValeurs::ecrireTexte(QStringView texte, qint64& pris) {
  std::vector<char16_t>& textes = s_->textes;
  const std::size_t position = textes.size();
  ecrireLongueur(textes, static_cast<std::size_t>(texte.size()));
  textes.insert(textes.end(), texte.utf16(), texte.utf16() + texte.size());
  pris += static_cast<qint64>(2 * (textes.size() - position));
  return position;
}

void ColonneValeurs::agrandirTable() {
  Stockage& s = *s_;
  std::vector<std::uint64_t> ancienne = std::move(s.table);
  s.table.assign(std::max<std::size_t>(16, 2 * ancienne.size()), 0);
  const std::size_t masque = s.table.size() - 1;
  for (const std::uint64_t e : ancienne) {
    if (!e) continue;
    std::size_t k = qHash(texteA(e - 1)) & masque;
    while (s.table[k]) k = (k + 1) & masque;
    s.table[k] = e;
  }
}

std::uint64_t ColonneValeurs::trouverOuAjouter(QStringView texte, qint64& pris) {
  Stockage& s = *s_;
  if (!s.partager) return ecrireTexte(texte, pris);
  if (2 * (s.occupees + 1) > s.table.size()) agrandirTable();
  const std::size_t masque = s.table.size() - 1;
  ++s.cherchees;
  std::size_t k = qHash(texte) & masque;
  for (; s.table[k]; k = (k + 1) & masque) {
    if (texteA(s.table[k] - 1) == texte) {
      ++s.trouvees;
      return s.table[k] - 1;
    }
  }
  const std::uint64_t position = ecrireTexte(texte, pris);
  s.table[k] = position + 1;
  ++s.occupees;
  // A column whose texts seldom repeat (identifiers, comments) only pays for
  // the table: once it has met many texts and found few again, it stops.
  if (s.occupees >= (std::size_t{1} << 16) && 4 * s.trouvees < s.cherchees) {
    s.partager = false;
    s.table = {};
  }
  return position;
}

void ColonneValeurs::finir() {
  if (!s_ || s_.use_count() > 1) return;  // shared: already finished by its first holder
  Stockage& s = *s_;
  s.table = {};
  ajuster(s.valeurs);
  ajuster(s.bits);
  ajuster(s.rangs);
  ajuster(s.textes);
  ajuster(s.entiers);
}

QStringView ColonneValeurs::texteA(std::uint64_t position) const {
  const char16_t* p = stock().textes.data() + position;
  const std::size_t n = lireLongueur(p);
  return QStringView(p, static_cast<qsizetype>(n));
}

ColonneValeurs::Valeur ColonneValeurs::decoder(std::uint64_t bits) const {
  Valeur v;
  if (estReel(bits)) {
    v.genre = Genre::nombre;
    v.nombre = std::bit_cast<double>(bits);
    return v;
  }
  const std::uint64_t ref = bits & masqueRef;
  switch ((bits >> decalageGenre) & 0x7) {
    case etiquetteTexte:
      v.genre = Genre::texte;
      v.texte = texteA(ref);
      break;
    case etiquetteEntier:
      v.genre = Genre::entier;
      v.entier = stock().entiers[ref];
      break;
    case etiquetteListe:
      v.genre = Genre::liste;
      v.ref = ref;
      break;
    default: break;
  }
  return v;
}

ColonneValeurs::Valeur ColonneValeurs::valeur(qsizetype ligne) const {
  const Stockage& s = stock();
  if (ligne < s.debut || ligne >= s.fin) return {};
  const auto r = static_cast<std::size_t>(ligne - s.debut);
  if (s.bits.empty()) return decoder(s.valeurs[r]);
  const std::uint64_t mot = s.bits[r / 64];
  const std::uint64_t bit = std::uint64_t{1} << (r % 64);
  if (!(mot & bit)) return {};
  return decoder(s.valeurs[s.rangs[r / 64] + static_cast<std::size_t>(std::popcount(mot & (bit - 1)))]);
}

QString ColonneValeurs::texteDe(const Valeur& v) const {
  switch (v.genre) {
    case Genre::vide: return {};
    case Genre::nombre: {
      QString t = exportation::ecrireNombre(v.nombre);
      if (stock().virgule == 1) t.replace(u'.', u',');
      return t;
    }
    case Genre::texte: return v.texte.toString();
    case Genre::entier: return QString::number(v.entier);
    case Genre::liste: {
      QString t;
      for (const QStringView e : elements(v)) {
        if (!t.isEmpty()) t += u';';
        t += e;
      }
      return t;
    }
  }
  return {};
}

std::optional<QString> ColonneValeurs::cellule(qsizetype ligne) const {
  const Valeur v = valeur(ligne);
  if (v.genre == Genre::vide) return std::nullopt;
  return texteDe(v);
}

QList<QStringView> ColonneValeurs::elements(const Valeur& v) const {
  QList<QStringView> r;
  if (v.genre != Genre::liste) return r;
  const char16_t* p = stock().textes.data() + v.ref;
  const std::size_t n = lireLongueur(p);
  r.reserve(static_cast<qsizetype>(n));
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t l = lireLongueur(p);
    r.append(QStringView(p, static_cast<qsizetype>(l)));
    p += l;
  }
  return r;
}

qint64 ColonneValeurs::octets() const {
  if (!s_) return 0;
  const Stockage& s = *s_;
  return static_cast<qint64>(sizeof(Stockage) + 8 * s.valeurs.capacity() + 8 * s.bits.capacity() +
                             4 * s.rangs.capacity() + 2 * s.textes.capacity() + 8 * s.entiers.capacity() +
                             8 * s.table.capacity());
}

}  // namespace tessamuro
