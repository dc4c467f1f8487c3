// The SAS transport file reader: IBM numbers, hand-built files of versions 5
// and 8 (headers, descriptors, the label section, the end of the data), and
// their texts and dates.
#include "aides_lecture.h"
#include "donnees/lecture_sas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessamuro {
namespace {

using essais::colonne;
using essais::rien;
using essais::t;

// One variable as FabriqueXpt writes it into a descriptor. Nothing is checked, so a test can give
// a negative length, a text longer than its field or bytes that are not UTF-8. Tests fill it by
// position, so a new field belongs at the end.
struct VariableXpt {
  bool numerique = true;
  // Bytes the variable takes in each observation. A number may have fewer than 8: it then keeps
  // only the first bytes of its IBM form.
  int longueur = 8;
  QByteArray nom;
  QByteArray libelle;
  // Only the first 8 bytes reach the file: "DATETIME20." is written "DATETIME", while "DATE9"
  // keeps its width.
  QByteArray format;
  // Written only in version 8 files, in 32 bytes after the descriptor's position field.
  QByteArray nomLong;
};

// High byte first. A negative value comes out in two's complement: -8 gives FF F8, which the
// negative length case in Erreurs relies on.
QByteArray be16(int x) {
  QByteArray b;
  b += char((x >> 8) & 0xFF);
  b += char(x & 0xFF);
  return b;
}
QByteArray be32(qint32 x) { return be16(x >> 16) + be16(x & 0xFFFF); }
// Pads on the right and also cuts: the last argument truncates a longer text, so the result is n
// bytes whatever the input and the fields after it keep their offsets.
QByteArray espaces(QByteArray t, int n) { return t.leftJustified(n, ' ', true); }
// 20 + 8 + 20 + 32 bytes make one 80-byte record, with `fin` starting at byte 48. A shorter `fin`
// is completed with spaces.
QByteArray enregistrement(const QByteArray& mot, const QByteArray& fin = QByteArray(32, '0')) {
  return espaces("HEADER RECORD*******" + espaces(mot, 8) + "HEADER RECORD!!!!!!!" + fin, 80);
}

// IBM double of `x` (0 and finite numbers only), for building data.
QByteArray ibm(double x) {
  // Zero has no leading digit to scale: the second loop below would never end on it.
  if (x == 0) return QByteArray(8, '\0');
  const bool negatif = x < 0;
  x = std::fabs(x);
  // Scales x to a fraction in [1/16, 1) times 16^e. 100 becomes 6.25, then 0.390625 with e = 2.
  int e = 0;
  while (x >= 1) x /= 16, ++e;
  while (x < 1.0 / 16) x *= 16, --e;
  // The fraction as a 56-bit integer. Nothing is lost: a double has 53 significant bits and a
  // fraction of at least 1/16 has at most 3 leading zero bits here.
  const auto mantisse = static_cast<std::uint64_t>(std::llround(std::ldexp(x, 56)));
  // The sign is the top bit and the exponent is stored plus 64, so e must stay within -64 and 63.
  // 100 gives 42 64 00 and so on, -1 gives C1 10 00.
  QByteArray b(1, char((negatif ? 0x80 : 0) | (e + 64)));
  for (int k = 6; k >= 0; --k) b += char((mantisse >> (8 * k)) & 0xFF);
  return b;
}

// Builds the bytes of a transport file from its fields. They are not checked against each other:
// an observation has to be the values of `vars`, in order, each at its exact length, or the rows
// shift.
struct FabriqueXpt {
  bool v8 = false;
  QList<VariableXpt> vars;
  QList<QByteArray> observations;  // each the concatenated values
  QList<std::tuple<int, QByteArray, QByteArray>> libellesLongs;  // variable number, name, label
  // Chooses the layout of the long label section alone; the other headers follow `v8`.
  bool v9 = false;
  // Both announced in the member header and applied to each descriptor, which is padded with NULs
  // or cut to it.
  int tailleDescripteur = 140;
  std::optional<QByteArray> compte;  // the variable count field as written
  QByteArray suite;                   // bytes after the data (another data set)

  // With one variable, 140-byte descriptors and no long labels, the member header is at 240, the
  // variable count header at 560 (its count at 608), the descriptors at 640, the observation
  // header at 800 and the data at 880. FinDesDonnees and Erreurs cut and replace at these offsets,
  // so a record added here moves them.
  QByteArray octets() const {
    QByteArray f = enregistrement(v8 ? "LIBV8" : "LIBRARY") +
                   espaces("SAS     SAS     SASLIB  9.4     X64_10PR", 80) + espaces("01JAN24:10:00:00", 80);
    f += enregistrement(v8 ? "MEMBV8" : "MEMBER", "00000000000000000160000000" + QByteArray::number(tailleDescripteur).rightJustified(4, '0'));
    f += enregistrement(v8 ? "DSCPTV8" : "DSCRPTR") + espaces("SAS     DONNEES", 80) + espaces("01JAN24:10:00:00", 80);
    f += enregistrement(v8 ? "NAMSTV8" : "NAMESTR",
                        compte.value_or(QByteArray::number(vars.size()).rightJustified(10, '0')) + QByteArray(20, '0'));
    QByteArray d;
    int position = 0;
    for (int i = 0; i < vars.size(); ++i) {
      const auto& v = vars[i];
      // Type, a zero, length and number take 8 bytes, then name, label and format 56, then 20
      // NULs: the position stands at bytes 84 to 87. A descriptor size of 80 therefore cuts it
      // off.
      QByteArray n = be16(v.numerique ? 1 : 2) + be16(0) + be16(v.longueur) + be16(i + 1) + espaces(v.nom, 8) +
                     espaces(v.libelle, 40) + espaces(v.format, 8) + QByteArray(20, '\0') + be32(position);
      // Offset of the next variable in an observation: lengths 8, 7, 8 and 3 give positions 0, 8,
      // 15 and 23.
      position += v.longueur;
      if (v8) n += espaces(v.nomLong, 32);
      d += n.leftJustified(tailleDescripteur, '\0', true);
    }
    // Descriptors follow one another without padding; only the whole block is filled to 80 bytes.
    // 140 gets 20 spaces, and the outer modulo keeps a block of exactly 80 from getting 80 more.
    f += d + QByteArray((80 - d.size() % 80) % 80, ' ');
    if (!libellesLongs.isEmpty()) {
      f += enregistrement(v9 ? "LABELV9" : "LABELV8", QByteArray::number(libellesLongs.size()).leftJustified(32));
      QByteArray l;
      for (const auto& [numero, nom, libelle] : libellesLongs) {
        // Each entry starts with the variable's number, counted from 1, and the byte lengths of
        // the two texts, which follow without separator or padding.
        l += be16(numero) + be16(static_cast<int>(nom.size())) + be16(static_cast<int>(libelle.size()));
        // The version 9 layout has two more lengths: 4 for the "BEST" written after the label, and
        // 0.
        if (v9) l += be16(4) + be16(0);
        l += nom + libelle + (v9 ? "BEST" : "");
      }
      f += l + QByteArray((80 - l.size() % 80) % 80, ' ');
    }
    f += enregistrement(v8 ? "OBSV8" : "OBS");
    QByteArray obs;
    for (const auto& o : observations) obs += o;
    f += obs + QByteArray((80 - obs.size() % 80) % 80, ' ');
    return f + suite;
  }
};

RaisonImport raison(const QByteArray& octets) {
  return essais::raisonDe([&] { sas_xpt::lireXpt(octets); });
}

TEST(LectureSas, NombresIbm) {
  // A missing value is a zero fraction behind the byte of ".", "_" or a letter from A to Z: 41
  // then zeros is missing, 41 10 is 1, and 40 then zeros is plain 0. Short values count as
  // completed with zeros, and bytes past the eighth change nothing.
  const struct { QByteArray octets; std::optional<double> attendu; } cas[] = {
      {QByteArray::fromHex("4110000000000000"), 1},
      {QByteArray::fromHex("C110000000000000"), -1},
      {QByteArray::fromHex("4264000000000000"), 100},
      {QByteArray::fromHex("0000000000000000"), 0},
      {QByteArray::fromHex("4000000000000000"), 0},
      {QByteArray::fromHex("2E00000000000000"), std::nullopt},
      {QByteArray::fromHex("5F00000000000000"), std::nullopt},
      {QByteArray::fromHex("4100000000000000"), std::nullopt},
      {QByteArray::fromHex("5A00000000000000"), std::nullopt},
      {QByteArray::fromHex("5010000000000000"), std::ldexp(1.0, 60)},
      {QByteArray::fromHex("411000"), 1},
      {QByteArray::fromHex("2E"), std::nullopt},
      {QByteArray::fromHex("41100000000000000099"), 1},
      {QByteArray::fromHex("4128000000000000"), 2.5},
      {QByteArray::fromHex("4055555555555555"), 0x55555555555555 / std::ldexp(1.0, 56) },
      {QByteArray::fromHex("7FFFFFFFFFFFFFFF"), std::ldexp(static_cast<double>(0xFFFFFFFFFFFFFFull), 4 * 63 - 56)},
      {QByteArray::fromHex("0010000000000000"), std::ldexp(1.0, -260)},
      {QByteArray(), std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(sas_xpt::nombreIbm(c.octets), c.attendu) << c.octets.toHex().toStdString();
  // `ibm` is exact, so the round trip has to give back the very same double.
  EXPECT_EQ(sas_xpt::nombreIbm(ibm(1.0 / 3)), 1.0 / 3);
}

TEST(LectureSas, FichierSimple) {
  for (const bool v8 : {false, true}) {
    FabriqueXpt f;
    f.v8 = v8;
    f.vars = {{true, 8, "AGE", "Âge en années", "BEST"},
              {false, 7, "VILLE", "Ville", "$"},
              {true, 8, "JOUR", "Jour", "MMDDYY"},
              {true, 3, "COURT", "", ""}};
    // Rows of 26 bytes. "Bouaké" is 7 bytes in UTF-8 and fills its field exactly; `left(3)`
    // shortens the number of the last column. Three rows take 78 bytes, and the 2 bytes of padding
    // are too few for a fourth.
    f.observations = {ibm(34) + "Bouaké" + ibm(0) + ibm(1).left(3),
                      ibm(-2.5) + espaces("Man", 7) + ibm(21915) + QByteArray::fromHex("2E0000"),
                      QByteArray::fromHex("2E00000000000000") + espaces("", 7) + ibm(-1) + ibm(100).left(3)};
    const FichierLu lu = sas_xpt::lireXpt(f.octets());
    EXPECT_EQ(lu.entetes, (QStringList{"AGE", "VILLE", "JOUR", "COURT"}));
    EXPECT_EQ(lu.libelles, (QStringList{"Âge en années", "Ville", "Jour", ""}));
    // No value labels, no special missing value met: no category anywhere.
    EXPECT_EQ(lu.modalites, (QList<std::optional<QList<Modalite>>>(4)));
    ASSERT_EQ(lu.nombreLignes, 3) << v8;
    EXPECT_EQ(lu.ligne(0), (LigneLue{t("34"), t("Bouaké"), t("1960-01-01"), t("1")}));
    EXPECT_EQ(lu.ligne(1), (LigneLue{t("-2.5"), t("Man"), t("2020-01-01"), rien}));
    EXPECT_EQ(lu.ligne(2), (LigneLue{rien, rien, t("1959-12-31"), t("100")}));
  }
}

TEST(LectureSas, NombresEcrits) {
  // Numbers are written as doubles are, not rounded to fewer digits.
  const struct { double x; Cellule attendu; } cas[] = {
      {1.0 / 3, t("0.3333333333333333")}, {2.5, t("2.5")}, {123456789012345, t("123456789012345")},
      {9007199254740992.0, t("9007199254740992.0")}, {-0.1, t("-0.1")}, {1e-7, t("1e-7")},
  };
  for (const auto& c : cas) {
    FabriqueXpt f;
    f.vars = {{true, 8, "X"}};
    f.observations = {ibm(c.x)};
    EXPECT_EQ(colonne(sas_xpt::lireXpt(f.octets()), 0), QList<Cellule>{c.attendu}) << c.x;
  }
}

TEST(LectureSas, Dates) {
  // Days or seconds count from 1960-01-01, negative ones before it. A date is rounded to the
  // nearest day (0.6 is January 2), and a time may pass 24 hours: 90000 s is 25:00:00.
  const struct { const char* format; double x; Cellule attendu; } cas[] = {
      {"MMDDYY", 0, t("1960-01-01")}, {"E8601DA", 21915, t("2020-01-01")}, {"BEST", 21915, t("21915")},
      {"DATE9", 1, t("1960-01-02")}, {"YYMMDD10", -1, t("1959-12-31")}, {"date", 0.6, t("1960-01-02")},
      {"DDMMYY.", 0, t("1960-01-01")},
      // Date-times and times to the second.
      {"DATETIME", 86400, t("1960-01-02 00:00:00")}, {"DATETIME20.", 86400 + 61.5, t("1960-01-02 00:01:01.500")},
      {"E8601DT", -1, t("1959-12-31 23:59:59")}, {"TIME", 60, t("00:01:00")}, {"TOD8.", 45296, t("12:34:56")},
      {"TIME", 90000, t("25:00:00")},
      {"WEEKDATE", 1e9, t("1000000000")},
  };
  for (const auto& c : cas) {
    FabriqueXpt f;
    f.vars = {{true, 8, "D", "", c.format}};
    f.observations = {ibm(c.x)};
    EXPECT_EQ(colonne(sas_xpt::lireXpt(f.octets()), 0), QList<Cellule>{c.attendu}) << c.format;
  }
}

TEST(LectureSas, ManquantesSpeciales) {
  // ._ and .A to .Z are non-responses of their number, labelled with their
  // code; "." is empty; a date's special missing value is empty too.
  FabriqueXpt f;
  f.vars = {{true, 8, "X"}, {true, 8, "J", "", "DATE9"}};
  f.observations = {ibm(3) + QByteArray::fromHex("4100000000000000"),
                    QByteArray::fromHex("5A00000000000000") + ibm(0),
                    QByteArray::fromHex("5F00000000000000") + QByteArray::fromHex("2E00000000000000"),
                    QByteArray::fromHex("4100000000000000") + ibm(1)};
  const FichierLu lu = sas_xpt::lireXpt(f.octets());
  EXPECT_EQ(colonne(lu, 0), (QList<Cellule>{t("3"), t(".Z"), t("._"), t(".A")}));
  // The categories come in the order .A, .Z, ._ whereas the rows hold .Z, ._, .A: the order met
  // does not matter.
  EXPECT_EQ(lu.modalites->at(0), (QList<Modalite>{{".A", ".A", true}, {".Z", ".Z", true}, {"._", "._", true}}));
  EXPECT_EQ(lu.types->at(0), "nombre");
  EXPECT_EQ(colonne(lu, 1), (QList<Cellule>{rien, t("1960-01-01"), rien, t("1960-01-02")}));
  EXPECT_FALSE(lu.modalites->at(1));
}

TEST(LectureSas, Textes) {
  FabriqueXpt f;
  f.vars = {{false, 8, "T", "Libell\xe9"}};
  // Bytes that are not valid UTF-8 are read as Windows-1252, here é and the curly quotes. The
  // explicit size of 8 keeps the NULs of the third text, which vanish at its end like spaces.
  f.observations = {"Caf\xe9    ", "        ", QByteArray("a\0\0  \0  ", 8), "\x93ok\x94    "};
  const FichierLu lu = sas_xpt::lireXpt(f.octets());
  EXPECT_EQ(lu.libelles, QStringList{"Libellé"});
  EXPECT_EQ(colonne(lu, 0), (QList<Cellule>{t("Café"), rien, t("a"), t("“ok”")}));
}

TEST(LectureSas, FinDesDonnees) {
  // Observations of 16 bytes: the last record's padding makes no row, a
  // row of spaces in the middle stays, and a second data set is not read.
  FabriqueXpt f;
  f.vars = {{false, 16, "T"}};
  // 48 bytes of rows and 32 of padding, which is exactly two more rows of spaces: the reader has
  // to tell them from the blank row in the middle.
  f.observations = {espaces("un", 16), QByteArray(16, ' '), espaces("trois", 16)};
  EXPECT_EQ(colonne(sas_xpt::lireXpt(f.octets()), 0), (QList<Cellule>{t("un"), rien, t("trois")}));
  FabriqueXpt deux = f;
  // Skips the three 80-byte library records, so that the second data set starts at its member
  // header.
  deux.suite = f.octets().mid(240);
  deux.suite.replace(deux.suite.indexOf("trois"), 5, "autre");
  EXPECT_EQ(sas_xpt::lireXpt(deux.octets()).nombreLignes, 3);
  // A version 8 file stops only at a version 8 member header: a version 5
  // one is data (5 observations of its 80 bytes, after the 2 of padding).
  FabriqueXpt v8 = f;
  v8.v8 = true;
  v8.suite = enregistrement("MEMBER") + espaces("quatre", 16).repeated(5);
  // 3 rows, the 2 of padding that now stand before other data, 5 from the member record and 5 of
  // "quatre".
  EXPECT_EQ(sas_xpt::lireXpt(v8.octets()).nombreLignes, 5 + 5 + 5);
}

TEST(LectureSas, LibellesLongsVersion8) {
  for (const bool v9 : {false, true}) {
    FabriqueXpt f;
    f.v8 = true;
    f.v9 = v9;
    f.vars = {{true, 8, "A", "court", "", "a_long"}, {true, 8, "B", "b", "", ""}, {true, 8, "C", "c", "", ""}};
    f.observations = {ibm(1) + ibm(2) + ibm(3)};
    // An empty name leaves the variable its own (C), and the numbers 0 and 9, outside the three
    // variables, are ignored.
    f.libellesLongs = {{2, "b_tres_long_nom", QByteArray(60, 'x')}, {3, "", "remplacé"}, {0, "zero", "z"}, {9, "neuf", "n"}};
    const FichierLu lu = sas_xpt::lireXpt(f.octets());
    EXPECT_EQ(lu.entetes, (QStringList{"a_long", "b_tres_long_nom", "C"})) << v9;
    EXPECT_EQ(lu.libelles, (QStringList{"court", QString(60, 'x'), "remplacé"})) << v9;
    EXPECT_EQ(lu.enLignes(), (QList<LigneLue>{{t("1"), t("2"), t("3")}}));
  }
}

TEST(LectureSas, Erreurs) {
  FabriqueXpt ok;
  ok.vars = {{true, 8, "X"}};
  ok.observations = {ibm(1)};
  const QByteArray bon = ok.octets();
  QByteArray v5v8 = bon;
  // Replaces 80 bytes by 80, so that the later records stay in place.
  v5v8.replace(240, 80, enregistrement("MEMBV8"));
  FabriqueXpt aucune;
  aucune.observations = {ibm(1)};
  FabriqueXpt petitDescripteur = ok;
  petitDescripteur.tailleDescripteur = 80;
  FabriqueXpt grandCompte = ok;
  grandCompte.compte = "0999999999";
  FabriqueXpt compteBlanc = ok;
  compteBlanc.compte = QByteArray(10, ' ');
  FabriqueXpt compteTexte = ok;
  compteTexte.compte = "00000000x1";
  QByteArray sansObs = bon;
  sansObs.replace(800, 80, enregistrement("DATA"));
  FabriqueXpt negatif = ok;
  negatif.vars[0].longueur = -8;
  FabriqueXpt v8 = ok;
  v8.v8 = true;
  v8.libellesLongs = {{1, QByteArray(), QByteArray(2000, 'x')}};
  QByteArray libelleTronque = v8.octets();
  // Keeps 100 of the 2000 bytes that the entry announces for the label.
  libelleTronque.truncate(libelleTronque.indexOf(QByteArray(80, 'x')) + 100);
  const struct { QByteArray octets; RaisonImport attendu; const char* cas; } cas[] = {
      {QByteArray(47, ' '), RaisonImport::formatInconnu, "47 octets"},
      {enregistrement("LIBRARX") + bon.mid(80), RaisonImport::formatInconnu, "autre entête"},
      {bon.left(287), RaisonImport::illisible, "287 octets"},
      {bon.left(607), RaisonImport::illisible, "607 octets"},
      {bon.left(612), RaisonImport::illisible, "compte coupé"},
      {v5v8, RaisonImport::illisible, "membre v8 dans un v5"},
      {aucune.octets(), RaisonImport::vide, "aucune variable"},
      {petitDescripteur.octets(), RaisonImport::illisible, "descripteurs de 80 octets"},
      {grandCompte.octets(), RaisonImport::illisible, "compte sans descripteurs"},
      {compteBlanc.octets(), RaisonImport::illisible, "compte blanc"},
      {compteTexte.octets(), RaisonImport::illisible, "compte illisible"},
      {sansObs, RaisonImport::illisible, "pas d'entête d'observations"},
      {negatif.octets(), RaisonImport::illisible, "longueur négative"},
      {libelleTronque, RaisonImport::illisible, "libellé long coupé"},
  };
  for (const auto& c : cas) EXPECT_EQ(raison(c.octets), c.attendu) << c.cas;
  // The variable count is the whole field, not its last four characters.
  FabriqueXpt cinqChiffres = ok;
  // The last four characters of "0000010001" alone would give 1 variable.
  cinqChiffres.vars = QList<VariableXpt>(10001, VariableXpt{true, 8, "X"});
  cinqChiffres.observations = {QByteArray(8 * 10001, '\0')};
  EXPECT_EQ(sas_xpt::lireXpt(cinqChiffres.octets()).entetes.size(), 10001);
}

}  // namespace
}  // namespace tessamuro
