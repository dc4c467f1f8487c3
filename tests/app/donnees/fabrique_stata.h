// Hand-built Stata data files for the reader's tests: the binary releases 113
// to 115 and the tagged releases 117 to 119, in either byte order. Cells are
// given as their stored bytes, made with the helpers of the builder.
#pragma once

#include "octets_ordonnes.h"

#include <QByteArray>
#include <QList>

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tessamuro::essais {

// One column of the file. octets() writes each field into its own run, all columns' types first,
// then all names and so on, so the order of `vars` ties them together. Nothing checks `type`
// against the width of the cells in `lignes`.
struct VariableDta {
  int type = 65526;  // storage type in the tagged numbering (1 to 2045 a text width)
  QByteArray nom;
  QByteArray format = "%9.0g";
  QByteArray table;
  QByteArray libelle;
};

// A value-label table; a variable uses it by giving the same name in its `table` field. Entries
// are written in the order given, unsorted.
struct TableDta {
  QByteArray nom;
  QList<std::pair<std::int32_t, QByteArray>> entrees;
  std::optional<QByteArray> brut;  // the table's bytes as given, for damaged ones
};

// A long text stored apart from the rows. A cell points to it by holding reference(v, o) with the
// same pair.
struct TexteLongDta {
  std::uint32_t v = 0;
  std::uint64_t o = 0;
  int genre = 130;
  QByteArray contenu;  // with its NUL for the text kind
};

class FabriqueDta {
 public:
  int release = 118;
  // Read at each call of the number helpers, so set it and `release` before making cells: bytes
  // already stored in `lignes` keep the order they were made with.
  bool grosBoutiste = false;
  QList<VariableDta> vars;
  // Cells are joined with no padding or check, so each must already have the exact width of its
  // column's type.
  QList<QList<QByteArray>> lignes;
  QList<TableDta> tables;
  QList<TexteLongDta> textesLongs;
  std::optional<std::uint64_t> nombreLignes;  // the declared count, when not the rows given
  QByteArray apres;                           // bytes after the last table
  bool libellesSansCarte = false;             // the map's entry of the variable labels left at 0

  QByteArray i8(int x) const { return QByteArray(1, static_cast<char>(x)); }
  QByteArray i16(std::int16_t x) const { return ordonne(x); }
  QByteArray u16(std::uint16_t x) const { return ordonne(x); }
  QByteArray i32(std::int32_t x) const { return ordonne(x); }
  QByteArray u32(std::uint32_t x) const { return ordonne(x); }
  QByteArray u64(std::uint64_t x) const { return ordonne(x); }
  QByteArray f32(float x) const { return ordonne(std::bit_cast<std::uint32_t>(x)); }
  QByteArray f64(double x) const { return ordonne(std::bit_cast<std::uint64_t>(x)); }
  // Cuts or pads with NULs to exactly `largeur` bytes, since one longer text would shift every
  // field after it. A text that fills the width is left without a NUL.
  static QByteArray champ(QByteArray texte, int largeur) {
    texte.truncate(largeur);
    return texte + QByteArray(largeur - texte.size(), '\0');
  }
  // A long-text reference in the layout of this release.
  QByteArray reference(std::uint32_t v, std::uint64_t o) const {
    if (release == 117) return u32(v) + u32(static_cast<std::uint32_t>(o));
    // v takes the low 24 bits and o the 40 above, so v must stay below 2^24: v = 2 and o = 3 give
    // 50331650.
    if (release == 119) return u64(v | (o << 24));
    QByteArray b = u16(static_cast<std::uint16_t>(v));
    // o is cut to six bytes, which no integer type has, so they are picked one by one: o = 3 gives
    // 03 00 00 00 00 00, or 00 00 00 00 00 03 when big-endian.
    for (int k = 0; k < 6; ++k) b += char((o >> (8 * (grosBoutiste ? 5 - k : k))) & 0xFF);
    return b;
  }

  QByteArray octets() const { return release >= 117 ? balise() : binaire(); }

 private:
  template <typename T>
  QByteArray ordonne(T x) const {
    return octetsOrdonnes(x, grosBoutiste);
  }
  // Only the header uses this count; donnees() still writes all of `lignes`, so a test can make
  // the two disagree.
  std::uint64_t n() const { return nombreLignes.value_or(static_cast<std::uint64_t>(lignes.size())); }
  QByteArray donnees() const {
    QByteArray d;
    for (const auto& l : lignes)
      for (const auto& c : l) d += c;
    return d;
  }
  QByteArray table(const TableDta& t) const {
    if (t.brut) return *t.brut;
    QByteArray decalages, valeurs, texte;
    for (const auto& [valeur, libelle] : t.entrees) {
      // The offset is taken before the label is added, so it points at the label's first byte:
      // "Eau" and "Gaz" get 0 and 4, for 8 bytes of text with their NULs.
      decalages += i32(static_cast<std::int32_t>(texte.size()));
      valeurs += i32(valeur);
      texte += libelle + '\0';
    }
    return i32(static_cast<std::int32_t>(t.entrees.size())) + i32(static_cast<std::int32_t>(texte.size())) +
           decalages + valeurs + texte;
  }

  QByteArray binaire() const {
    QByteArray f = i8(release) + i8(grosBoutiste ? 1 : 2) + i8(1) + i8(0) +
                   u16(static_cast<std::uint16_t>(vars.size())) + u32(static_cast<std::uint32_t>(n())) +
                   champ("jeu de test", 81) + champ("01 Jan 2024 10:00", 18);
    // Text widths up to 244 stay as they are; numeric types are mirrored into one byte, 65530
    // giving 251 and 65526 giving 255. Wider texts have no code here.
    for (const auto& v : vars) f += i8(v.type <= 244 ? v.type : 251 + (65530 - v.type));
    for (const auto& v : vars) f += champ(v.nom, 33);
    f += QByteArray(2 * vars.size() + 2, '\0');
    for (const auto& v : vars) f += champ(v.format, release == 113 ? 12 : 49);
    for (const auto& v : vars) f += champ(v.table, 33);
    for (const auto& v : vars) f += champ(v.libelle, 81);
    f += i8(1) + i32(3) + "abc";  // an expansion field, skipped
    // A zero type and length end the expansion fields; the data begin right after.
    f += i8(0) + i32(0);
    f += donnees();
    for (const auto& t : tables) {
      const QByteArray corps = table(t);
      // The length counts the table body alone, not the name or the three padding bytes.
      f += i32(static_cast<std::int32_t>(corps.size())) + champ(t.nom, 33) + QByteArray(3, '\0') + corps;
    }
    return f + apres;
  }

  QByteArray balise() const {
    const bool v117 = release == 117;
    const int nom = v117 ? 33 : 129;
    QByteArray f = "<stata_dta><header><release>" + QByteArray::number(release) + "</release><byteorder>" +
                   (grosBoutiste ? "MSF" : "LSF") + "</byteorder><K>" +
                   (release == 119 ? u32(static_cast<std::uint32_t>(vars.size()))
                                   : u16(static_cast<std::uint16_t>(vars.size()))) +
                   "</K><N>" + (v117 ? u32(static_cast<std::uint32_t>(n())) : u64(n())) + "</N><label>" +
                   (v117 ? i8(4) : u16(4)) + "test" + "</label><timestamp>" + i8(17) + "01 Jan 2024 10:00" +
                   "</timestamp></header>";
    std::uint64_t carte[14] = {};
    const qsizetype debutCarte = f.size();
    carte[1] = static_cast<std::uint64_t>(debutCarte);
    // The map comes before the sections it locates, so its 112 bytes are reserved now and filled
    // in at the end.
    f += "<map>" + QByteArray(14 * 8, '\0') + "</map>";
    // Notes where the opening tag starts, not the body, then appends the section. A negative
    // `entree` leaves the map untouched.
    const auto section = [&](int entree, const QByteArray& ouvrante, const QByteArray& corps, const QByteArray& fermante) {
      if (entree >= 0) carte[entree] = static_cast<std::uint64_t>(f.size());
      f += ouvrante + corps + fermante;
    };
    QByteArray types, noms, formats, tablesVars, libelles, tri, gso, lbl;
    for (const auto& v : vars) {
      types += u16(static_cast<std::uint16_t>(v.type));
      noms += champ(v.nom, nom);
      formats += champ(v.format, v117 ? 49 : 57);
      tablesVars += champ(v.table, nom);
      libelles += champ(v.libelle, v117 ? 81 : 321);
    }
    tri = QByteArray((vars.size() + 1) * (release == 119 ? 4 : 2), '\0');
    // Here v and o are written as separate full integers, unlike the packed pair that reference()
    // puts in a cell for releases 118 and 119.
    for (const auto& t : textesLongs)
      gso += "GSO" + u32(t.v) + (v117 ? u32(static_cast<std::uint32_t>(t.o)) : u64(t.o)) + i8(t.genre) +
             u32(static_cast<std::uint32_t>(t.contenu.size())) + t.contenu;
    for (const auto& t : tables) {
      const QByteArray corps = table(t);
      lbl += "<lbl>" + i32(static_cast<std::int32_t>(corps.size())) + champ(t.nom, nom) + QByteArray(3, '\0') + corps +
             "</lbl>";
    }
    section(2, "<variable_types>", types, "</variable_types>");
    section(3, "<varnames>", noms, "</varnames>");
    section(4, "<sortlist>", tri, "</sortlist>");
    section(5, "<formats>", formats, "</formats>");
    section(6, "<value_label_names>", tablesVars, "</value_label_names>");
    section(libellesSansCarte ? -1 : 7, "<variable_labels>", libelles, "</variable_labels>");
    section(8, "<characteristics>", "", "</characteristics>");
    section(9, "<data>", donnees(), "</data>");
    section(10, "<strls>", gso, "</strls>");
    section(11, "<value_labels>", lbl, "</value_labels>");
    carte[12] = static_cast<std::uint64_t>(f.size());
    f += "</stata_dta>";
    carte[13] = static_cast<std::uint64_t>(f.size());
    QByteArray octetsCarte;
    for (const auto c : carte) octetsCarte += u64(c);
    // Skips the 5 bytes of "<map>" and replaces as many bytes as were reserved, so the offsets
    // already noted stay true. `apres` is added later and lies beyond the end the map gives.
    f.replace(debutCarte + 5, 14 * 8, octetsCarte);
    return f + apres;
  }
};

}  // namespace tessamuro::essais
