#include "qualitatif/pdf_polices.h"

#include "qualitatif/pdf_syntaxe.h"
#include "systeme/limites_import.h"
#include "systeme/recherche_texte.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessamuro::pdf_texte {

namespace {

constexpr std::int64_t entierMax = std::numeric_limits<std::int64_t>::max();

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

}  // namespace

void verifierTaille(const QString& sortie, qsizetype sortieMax) {
  if (sortie.size() > sortieMax) throw ErreurTailleImport(true);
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

}  // namespace tessamuro::pdf_texte
