/*
 * Writes an export plan as the bytes of a Stata 118 data file. Each column is first described by
 * its storage type, display format, value labels and, for a text, its converted cells; the
 * description then drives both the dictionary and the data. Observations are filled in place on
 * several threads, while long texts leave a reference there and follow in a section of their own.
 * Section offsets are noted along the way and put in the map at the end, so the marks must keep
 * the order of the sections.
 */
#include "donnees/ecriture_stata.h"

#include "donnees/ecrivain_octets.h"
#include "donnees/export_csv.h"
#include "donnees/scripts.h"
#include "systeme/parallele.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace tessamuro::stata {

namespace {

constexpr std::uint16_t kDouble = 65526;
constexpr std::uint16_t kLong = 65528;
constexpr std::uint16_t kStrL = 32768;
// Up to this width, the type number of a text is its width in bytes; one longer cell makes the
// whole column kStrL.
constexpr qsizetype kStrMax = 2045;
constexpr double kDoubleManquant = 8.98846567431158e307;  // 2^1023, "." (its bits: kBitsDoubleManquant)
constexpr std::int32_t kLongManquant = 2147483621;
// Value labels apply to the integers Stata does not keep for its missing codes.
constexpr qint64 kCodeMin = -2147483647;
// One below kLongManquant, so ordinary codes cannot meet the keys of cleEtendue.
constexpr qint64 kCodeMax = 2147483620;

// Stata's extended missing values: ".a" is 1, ".z" 26. A double ".a" is
// "." plus 2^40; its value label is keyed one above the long ".".
constexpr int kEtendues = 26;
constexpr std::uint64_t kBitsDoubleManquant = 0x7fe0000000000000ull;
// The addition is made on the bits, not on the number: 1 gives 0x7fe0010000000000.
std::uint64_t bitsEtendue(int k) { return kBitsDoubleManquant + (std::uint64_t(k) << 40); }
// The last key, for 26, is 2147483621 + 26 = 2147483647, the largest signed 32-bit integer.
qint64 cleEtendue(int k) { return qint64(kLongManquant) + k; }

struct VariableStata {
  std::uint16_t type = kDouble;
  QString format;
  qsizetype octets = 8;             // bytes in an observation
  std::map<qint64, QString> codes;  // value labels, in code order (".a" to ".z" after every code)
  QList<QByteArray> textes;         // a text column's cells, labels in place of codes
  // A number's or a date's non-response codes and the extended missing value
  // each is written as (1 for ".a" … 26; 0 for "." past the 26th).
  QList<ValeurExport> nonReponses;
  // Runs parallel to nonReponses: the same position in both lists is the same code.
  QList<int> etendues;
};

// The extended missing value of a non-response cell (0 for "."), or -1 for
// any other cell.
int etendueDe(const VariableStata& v, const ValeurExport& x) {
  for (qsizetype k = 0; k < v.nonReponses.size(); ++k)
    if (memeValeur(v.nonReponses[k], x)) return v.etendues[k];
  return -1;
}

// Non-responses are missing values in Stata too, that keep their label and,
// in it, their code: "Ne sait pas (99)".
void decrireNonReponses(const ColonneExport& c, VariableStata& v) {
  v.nonReponses = c.manquantes;
  v.etendues = scripts::lettresManquantes(c, kEtendues);
  for (qsizetype k = 0; k < c.manquantes.size(); ++k) {
    const ValeurExport& m = c.manquantes[k];
    // The cells will no longer hold this code, so its plain label goes: 99 leaves the map, and
    // ".a" takes its label under the key 2147483622.
    if (auto* n = std::get_if<qint64>(&m)) v.codes.erase(*n);
    else if (auto* x = std::get_if<double>(&m); x && *x == std::trunc(*x) && std::abs(*x) < 1e15)
      v.codes.erase(qint64(*x));
    if (v.etendues[k] > 0) v.codes[cleEtendue(v.etendues[k])] = scripts::libelleManquante(c, m);
  }
}

// The first label whose code matches wins; a value without a label is written as its own text.
QByteArray texteCellule(const ColonneExport& c, const ValeurExport& v) {
  if (std::holds_alternative<std::monostate>(v)) return {};
  for (const LibelleCode& l : c.libelles)
    if (memeValeur(l.code, v)) return l.libelle.toUtf8();
  return exportation::enTexte(v).toUtf8();
}

VariableStata decrire(const ColonneExport& c, qsizetype lignes) {
  VariableStata v;
  switch (c.genre) {
    case GenreColonne::nombre:
      v.format = QStringLiteral("%10.0g");
      for (const LibelleCode& l : c.libelles) {
        std::optional<qint64> code;
        if (auto* n = std::get_if<qint64>(&l.code)) code = *n;
        else if (auto* x = std::get_if<double>(&l.code); x && std::isfinite(*x) && *x == std::trunc(*x) &&
                                                         std::abs(*x) < 1e15)
          code = qint64(*x);
        // A code outside these bounds loses its label, since a key above them would name a missing
        // value.
        if (code && *code >= kCodeMin && *code <= kCodeMax) v.codes[*code] = l.libelle;
      }
      // Must follow the loop above, because it removes plain labels that the loop has just set.
      decrireNonReponses(c, v);
      break;
    case GenreColonne::date:
      v.type = kLong;
      v.octets = 4;
      v.format = QStringLiteral("%td");
      decrireNonReponses(c, v);
      break;
    case GenreColonne::texte: {
      qsizetype largeur = 1;
      v.textes.reserve(lignes);
      for (qsizetype r = 0; r < lignes; ++r) {
        // One entry per row, empty past the end of a short column, so that ecrireObservation can
        // index by row without a test.
        v.textes.push_back(r < c.valeurs.size() ? texteCellule(c, c.valeurs[r]) : QByteArray());
        largeur = std::max(largeur, v.textes.back().size());
      }
      if (largeur <= kStrMax) {
        v.type = std::uint16_t(largeur);
        v.octets = largeur;
        // The cap of 244 concerns the display; the stored width stays `largeur`.
        v.format = QStringLiteral("%-") + QString::number(std::min<qsizetype>(largeur, 244)) + u's';
      } else {
        // `octets` keeps its default of 8, the size of the reference written in place of the text.
        v.type = kStrL;
        v.format = QStringLiteral("%9s");
      }
      break;
    }
  }
  return v;
}

// "05 Mar 2024 14:07"
QByteArray horodatage(const QDateTime& quand) {
  const QDateTime local = quand.toLocalTime();
  return QLocale::c().toString(local, QStringLiteral("dd MMM yyyy HH:mm")).toLatin1();
}

// Cutting to one byte less than the field leaves room for a closing zero: at most 128 bytes in a
// field of 129.
void champ(EcrivainOctets& e, const QString& texte, qsizetype taille) {
  e.cadre(couperUtf8(texte.toUtf8(), taille - 1), taille, '\0');
}

// `p` is taken by reference and moves past the value, so successive calls lay the fields end to
// end.
template <typename T>
void ecrireBrut(char*& p, T v) {
  if constexpr (std::endian::native == std::endian::big) v = std::byteswap(v);
  std::memcpy(p, &v, sizeof v);
  p += sizeof v;
}

// Each branch must move `p` by exactly the `octets` of its variable, or the rest of the row
// shifts.
void ecrireObservation(char* p, const PlanExport& plan, const std::vector<VariableStata>& variables, qint64 r) {
  for (std::size_t i = 0; i < variables.size(); ++i) {
    const VariableStata& v = variables[i];
    const ColonneExport& c = plan.colonnes[qsizetype(i)];
    const ValeurExport* x = r < c.valeurs.size() ? &c.valeurs[r] : nullptr;
    // A non-response is never written as a value: its extended missing
    // value, or "." when it has none.
    const int etendue = x && !v.nonReponses.isEmpty() ? etendueDe(v, *x) : -1;
    if (v.type == kDouble) {
      double d = kDoubleManquant;
      if (etendue > 0) {
        ecrireBrut(p, bitsEtendue(etendue));
        continue;
      }
      // Null for a non-response past the 26th, which then keeps the "." set above, as do NaN,
      // infinities and numbers too large.
      const ValeurExport* valeur = etendue < 0 ? x : nullptr;
      if (auto* n = valeur ? std::get_if<qint64>(valeur) : nullptr) d = double(*n);
      else if (auto* y = valeur ? std::get_if<double>(valeur) : nullptr;
               y && std::isfinite(*y) && std::abs(*y) < kDoubleManquant)
        d = *y;
      ecrireBrut(p, std::bit_cast<std::uint64_t>(d));
    } else if (v.type == kLong) {
      std::int32_t jour = kLongManquant;
      if (etendue > 0) {
        jour = std::int32_t(cleEtendue(etendue));
      } else if (auto* d = x && etendue < 0 ? std::get_if<QDate>(x) : nullptr; d && d->isValid()) {
        const qint64 j = jourStata(*d);
        // Day numbers from kLongManquant up stand for missing values, so a date that far away
        // stays ".".
        if (j >= -2147483647 && j < kLongManquant) jour = std::int32_t(j);
      }
      ecrireBrut(p, jour);
    } else if (v.type == kStrL) {
      // An empty text is the reference 0 and gets no entry in the long texts. For variable 3 in
      // row 5, the word below is 3 + 5 × 65536 = 327683.
      if (v.textes[r].isEmpty()) {
        ecrireBrut(p, std::uint64_t(0));
      } else {
        // v on two bytes, then o on six: one little-endian 64-bit word.
        ecrireBrut(p, std::uint64_t(i + 1) | (std::uint64_t(r + 1) << 16));
      }
    } else {
      const QByteArray& t = v.textes[r];
      std::memcpy(p, t.constData(), t.size());
      // Zeros fill the rest of the width; a text as wide as the column has no closing zero.
      std::memset(p + t.size(), 0, v.octets - t.size());
      p += v.octets;
    }
  }
}

}  // namespace

// 1 January 1960 is 0 and the day before is -1. An invalid date would also give 0, hence the
// isValid test in ecrireObservation.
qint64 jourStata(const QDate& jour) { return QDate(1960, 1, 1).daysTo(jour); }

TropDeVariables::TropDeVariables(qsizetype variables)
    : std::runtime_error("trop de variables pour Stata 118"), variables_(variables) {}

QByteArray exporterDta(const PlanExport& plan, const QString& titre, const QDateTime& quand) {
  // The header counts variables on 16 bits: past that the file would be
  // corrupt, not short of a few columns.
  if (plan.colonnes.size() > kVariablesMax) throw TropDeVariables(plan.colonnes.size());
  const QStringList noms = scripts::nomsStata(plan);
  const qint64 n = plan.nombreLignes;
  std::vector<VariableStata> variables(plan.colonnes.size());
  // Each task fills its own element of a vector already at full size, so the tasks need no lock.
  parallele::enParallele(variables.size(), [&](std::size_t i) {
    variables[i] = decrire(plan.colonnes[qsizetype(i)], n);
  });
  qsizetype octetsObservation = 0;
  for (const VariableStata& v : variables) octetsObservation += v.octets;

  EcrivainOctets e;
  std::uint64_t positions[14] = {};
  // Notes the current offset from the start of the file. Entry 0 keeps its zero, and entry 13 ends
  // up as the file's size.
  auto marquer = [&](int k) { positions[k] = std::uint64_t(e.taille()); };
  e.octets("<stata_dta><header><release>118</release><byteorder>LSF</byteorder><K>");
  e.u16(std::uint16_t(variables.size()));
  e.octets("</K><N>");
  e.u64(std::uint64_t(n));
  e.octets("</N><label>");
  const QByteArray libelle = couperUtf8(titre.toUtf8(), 80);
  e.u16(std::uint16_t(libelle.size()));
  e.octets(libelle);
  e.octets("</label><timestamp>");
  const QByteArray heure = horodatage(quand);
  e.u8(std::uint8_t(heure.size()));
  e.octets(heure);
  e.octets("</timestamp></header>");
  marquer(1);
  e.octets("<map>");
  const qsizetype placeCarte = e.taille();
  // Zeros hold the place of the offsets until the last loop overwrites them.
  for (int k = 0; k < 14; ++k) e.u64(0);
  e.octets("</map>");
  marquer(2);
  e.octets("<variable_types>");
  for (const VariableStata& v : variables) e.u16(v.type);
  e.octets("</variable_types>");
  marquer(3);
  e.octets("<varnames>");
  for (const QString& nom : noms) champ(e, nom, 129);
  e.octets("</varnames>");
  marquer(4);
  e.octets("<sortlist>");
  // One entry more than there are variables; zeros throughout declare no sort order.
  for (std::size_t k = 0; k <= variables.size(); ++k) e.u16(0);
  e.octets("</sortlist>");
  marquer(5);
  e.octets("<formats>");
  for (const VariableStata& v : variables) champ(e, v.format, 57);
  e.octets("</formats>");
  marquer(6);
  e.octets("<value_label_names>");
  // A column without labels names no table. The others use the variable's own name, which must
  // match the one written with the table further down.
  for (std::size_t i = 0; i < variables.size(); ++i)
    champ(e, variables[i].codes.empty() ? QString() : noms[qsizetype(i)], 129);
  e.octets("</value_label_names>");
  marquer(7);
  e.octets("<variable_labels>");
  for (const ColonneExport& c : plan.colonnes) champ(e, c.libelle, 321);
  e.octets("</variable_labels>");
  marquer(8);
  e.octets("<characteristics></characteristics>");
  marquer(9);
  e.octets("<data>");
  QByteArray octets = e.fin();
  // Every observation has the same size: blocks are written in place on a few threads.
  const qsizetype debut = octets.size();
  // Must come before data() is taken, as growing the array may move it.
  octets.resize(debut + octetsObservation * n);
  constexpr qint64 kBloc = 4096;
  char* donnees = octets.data() + debut;
  parallele::enParallele(std::size_t((n + kBloc - 1) / kBloc), [&](std::size_t b) {
    const qint64 fin = std::min(n, qint64(b + 1) * kBloc);
    for (qint64 r = qint64(b) * kBloc; r < fin; ++r)
      ecrireObservation(donnees + r * octetsObservation, plan, variables, r);
  });
  // The writer takes the bytes back so that the marks that follow still count from the start of
  // the file.
  e = EcrivainOctets(std::move(octets));
  e.octets("</data>");
  marquer(10);
  e.octets("<strls>");
  bool strL = false;
  for (const VariableStata& v : variables) strL = strL || v.type == kStrL;
  // Goes row by row, then by variable, and skips the same empty texts to which ecrireObservation
  // gave the reference 0.
  for (qint64 r = 0; strL && r < n; ++r)
    for (std::size_t i = 0; i < variables.size(); ++i) {
      const VariableStata& v = variables[i];
      if (v.type != kStrL || v.textes[r].isEmpty()) continue;
      e.octets("GSO");
      e.u32(std::uint32_t(i + 1));
      e.u64(std::uint64_t(r + 1));
      e.u8(130);
      // The length counts the closing zero written after the text.
      e.u32(std::uint32_t(v.textes[r].size() + 1));
      e.octets(v.textes[r]);
      e.u8(0);
    }
  e.octets("</strls>");
  marquer(11);
  e.octets("<value_labels>");
  for (std::size_t i = 0; i < variables.size(); ++i) {
    const auto& codes = variables[i].codes;
    if (codes.empty()) continue;
    QByteArray zone;
    EcrivainOctets decalages, valeurs;
    // The map gives the codes in ascending order. Each offset is where a text starts in `zone`:
    // "Oui" and "Non" start at 0 and 4.
    for (const auto& [code, texte] : codes) {
      decalages.entier(std::int32_t(zone.size()));
      valeurs.entier(std::int32_t(code));
      zone += texte.toUtf8();
      zone += '\0';
    }
    e.octets("<lbl>");
    // Counts what follows the name and its padding: two 4-byte counters, two integers per label,
    // then the texts. Two labels of 3 letters give 8 + 16 + 8 = 32.
    e.entier(std::int32_t(8 + 8 * codes.size() + zone.size()));
    champ(e, noms[qsizetype(i)], 129);
    e.cadre("", 3, '\0');
    e.entier(std::int32_t(codes.size()));
    e.entier(std::int32_t(zone.size()));
    e.octets(decalages.fin());
    e.octets(valeurs.fin());
    e.octets(zone);
    e.octets("</lbl>");
  }
  e.octets("</value_labels>");
  marquer(12);
  e.octets("</stata_dta>");
  marquer(13);
  for (int k = 0; k < 14; ++k) e.remplacerU64(placeCarte + 8 * k, positions[k]);
  return e.fin();
}

}  // namespace tessamuro::stata
