// Hand-built SPSS system files for the reader's tests: a header, dictionary
// records in the order given, and data bytes, in either byte order, with the
// zlib layout built around bytecode data when asked.
#pragma once

#include "octets_ordonnes.h"

#include <QByteArray>
#include <QList>

#include <zlib.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tessamuro::essais {

class FabriqueSav {
 public:
  bool grosBoutiste = false;
  int compression = 0;  // 0 none, 1 bytecode, 2 zlib blocks of bytecode
  QByteArray magie = "$FL2";
  std::int32_t disposition = 2;
  std::int32_t nombreCas = -1;
  double biais = 100;
  QByteArray titre;
  QByteArray donnees;  // after the dictionary; bytecode when compressed
  int tailleBloc = 1 << 20;  // uncompressed size of each zlib block
  // The uncompressed size written for every block, instead of its own.
  std::optional<std::int32_t> tailleDeclareeBloc;

  QByteArray i32(std::int32_t x) const { return ordonne(x); }
  QByteArray i64(std::int64_t x) const { return ordonne(x); }
  QByteArray f64(double x) const { return ordonne(std::bit_cast<std::uint64_t>(x)); }
  static QByteArray s8(QByteArray texte) { return texte.leftJustified(8, ' ', true); }

  // A variable record; `manquantes` are 8-byte values, their count written
  // as `compteManquantes` (default: their number).
  FabriqueSav& variable(std::int32_t type, const QByteArray& nom, std::optional<QByteArray> libelle = {},
                        std::uint32_t format = 0x050800, QList<QByteArray> manquantes = {},
                        std::optional<std::int32_t> compteManquantes = {}) {
    QByteArray r = i32(2) + i32(type) + i32(libelle ? 1 : 0) +
                   i32(compteManquantes.value_or(static_cast<std::int32_t>(manquantes.size()))) + i32(format) +
                   i32(format) + s8(nom);
    if (libelle) {
      r += i32(static_cast<std::int32_t>(libelle->size())) + *libelle;
      r += QByteArray((4 - libelle->size() % 4) % 4, ' ');
    }
    for (const auto& m : manquantes) r += m;
    dictionnaire_ += r;
    return *this;
  }
  // A text variable of width `largeur` with its continuation slots.
  FabriqueSav& texte(int largeur, const QByteArray& nom, std::optional<QByteArray> libelle = {}) {
    variable(largeur, nom, libelle, 0x010000 | (largeur << 8));
    for (int k = 1; k < (largeur + 7) / 8; ++k) variable(-1, "", {}, 0);
    return *this;
  }
  // A value-label record and its index record.
  FabriqueSav& libelles(const QList<std::pair<QByteArray, QByteArray>>& paires, const QList<std::int32_t>& index) {
    QByteArray r = i32(3) + i32(static_cast<std::int32_t>(paires.size()));
    for (const auto& [valeur, libelle] : paires) {
      r += valeur + char(libelle.size()) + libelle;
      r += QByteArray((7 - libelle.size() % 8 + 8) % 8, ' ');
    }
    r += i32(4) + i32(static_cast<std::int32_t>(index.size()));
    for (const auto i : index) r += i32(i);
    dictionnaire_ += r;
    return *this;
  }
  FabriqueSav& extension(std::int32_t sousType, std::int32_t taille, const QByteArray& contenu) {
    dictionnaire_ += i32(7) + i32(sousType) + i32(taille) +
                     i32(static_cast<std::int32_t>(contenu.size() / std::max(taille, 1))) + contenu;
    return *this;
  }
  FabriqueSav& brut(const QByteArray& octets) {
    dictionnaire_ += octets;
    return *this;
  }

  // A bytecode command block of up to eight codes (padded with zeros).
  QByteArray codes(std::initializer_list<int> liste) const {
    QByteArray b;
    for (const int c : liste) b += char(c);
    return b.leftJustified(8, '\0');
  }

  QByteArray octets() const {
    QByteArray entete = magie + QByteArray("@(#) SPSS DATA FILE test").leftJustified(60, ' ') + i32(disposition) +
                        i32(0) + i32(compression) + i32(0) + i32(nombreCas) + f64(biais) +
                        QByteArray("01 Jan 24").leftJustified(9) + QByteArray("10:00:00").leftJustified(8) +
                        titre.leftJustified(64, ' ', true) + QByteArray(3, '\0');
    QByteArray f = entete + dictionnaire_ + i32(999) + i32(0);
    if (compression != 2) return f + donnees;
    // The zlib layout: header, blocks, trailer with one descriptor per block.
    const std::int64_t debut = f.size();
    QByteArray blocs, descripteurs;
    std::int32_t nombreBlocs = 0;
    for (qsizetype p = 0; p < donnees.size(); p += tailleBloc) {
      const QByteArray brut = donnees.mid(p, tailleBloc);
      uLongf taille = compressBound(static_cast<uLong>(brut.size()));
      QByteArray comprime(static_cast<qsizetype>(taille), '\0');
      compress2(reinterpret_cast<Bytef*>(comprime.data()), &taille,
                reinterpret_cast<const Bytef*>(brut.constData()), static_cast<uLong>(brut.size()), 6);
      comprime.truncate(static_cast<qsizetype>(taille));
      descripteurs += i64(debut + p) + i64(debut + 24 + blocs.size()) +
                      i32(tailleDeclareeBloc.value_or(static_cast<std::int32_t>(brut.size()))) +
                      i32(static_cast<std::int32_t>(comprime.size()));
      blocs += comprime;
      ++nombreBlocs;
    }
    const std::int64_t queue = debut + 24 + blocs.size();
    f += i64(debut) + i64(queue) + i64(24 + 24 * nombreBlocs) + blocs;
    f += f64(-biais) + i64(0) + i32(tailleBloc) + i32(nombreBlocs) + descripteurs;
    return f;
  }

 private:
  template <typename T>
  QByteArray ordonne(T x) const {
    return octetsOrdonnes(x, grosBoutiste);
  }

  QByteArray dictionnaire_;
};

}  // namespace tessamuro::essais
