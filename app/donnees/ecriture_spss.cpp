/*
 * Turns a data model or an export plan into the bytes of an uncompressed SPSS system file. Two
 * entry points share one writer: ecrireSav takes its cells from the model's rows, while
 * exporterSav builds a dictionary without rows and takes its cells straight from the plan. The
 * writer lays out the variables, writes the header, the variable records, the short labels and the
 * extension records in that order, then fills the cases in place on several threads. Short names,
 * dictionary indexes and byte offsets come from one layout and must agree between the records and
 * the cases.
 */
#include "donnees/ecriture_spss.h"

#include "donnees/ecrivain_octets.h"
#include "donnees/export_csv.h"
#include "systeme/parallele.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tessamuro {

namespace spss {

namespace {

constexpr int kLargeurMax = 32767;
constexpr double kSecondesAvant1970 = 12219379200.0;  // 14 October 1582 to 1 January 1970
// Below 256, so that a label's length fits the single byte written before it in
// ecrireLibellesCourts.
constexpr qsizetype kLibelleValeurMax = 120;
constexpr qsizetype kLibelleVariableMax = 255;
constexpr qsizetype kValeurManquanteMax = 8;  // SPSS keeps a text missing value in 8 bytes

// Written in the cells of numbers that have no value and declared in extension 4; both places must
// use the same constant.
const double kSysmis = -std::numeric_limits<double>::max();
// The lowest value SPSS counts as a number: the one above system-missing.
const double kAvantPlusPetit = std::nextafter(-std::numeric_limits<double>::max(), 0.0);

// The 8-byte units a string takes, rounded up: 8 bytes take 1, 9 take 2 and 255 take 32. A
// number's width 0 gives 0, so ecrireVariable adds no continuation record for it.
int elements(int largeur) { return (largeur + 7) / 8; }

// Where each variable lies in a case and in the dictionary.
struct Disposition {
  QList<int> segments;  // empty for a number
  QByteArray court;     // short name of the first segment, "V1"
  // Grows by the 8-byte units of the variables before it: a number, a string of 10 bytes and
  // another number get 1, 2 and 4.
  int index = 0;        // dictionary index (1-based, counting continuation records)
  // Whole 8-byte units, padding included: a string of 300 bytes is split in 255 and 48 and takes
  // 256 + 48 = 304.
  int octets = 0;       // bytes in a case
  QByteArray nomUtf8;
};

// Walks the variables in file order with two counters: `segment` numbers the short names, `index`
// counts 8-byte units. After a first string of 300 bytes the next variable is therefore V3 with
// index 39.
std::vector<Disposition> disposer(const QList<VariableSpss>& variables) {
  std::vector<Disposition> r;
  r.reserve(variables.size());
  int segment = 1, index = 1;
  for (const VariableSpss& v : variables) {
    Disposition d;
    d.index = index;
    d.court = "V" + QByteArray::number(segment);
    d.nomUtf8 = v.nom.toUtf8();
    if (v.largeur == 0) {
      d.octets = 8;
      ++segment;
    } else {
      d.segments = morceaux(v.largeur);
      for (int s : d.segments) d.octets += elements(s) * 8;
      segment += int(d.segments.size());
    }
    index += d.octets / 8;
    r.push_back(std::move(d));
  }
  return r;
}

const QString* texteDe(const ValeurSpss& v) { return std::get_if<QString>(&v); }
const double* nombreDe(const ValeurSpss& v) { return std::get_if<double>(&v); }

// The text missing values SPSS can hold: at most 8 bytes and no wider than
// the variable (a longer one could never match a cell), the first three.
QList<QByteArray> manquantesTexte(const VariableSpss& v) {
  QList<QByteArray> r;
  for (const ValeurSpss& m : v.manquantes)
    if (const QString* t = texteDe(m)) {
      const QByteArray u = t->toUtf8();
      // A text over either limit is passed over without using up one of the three places.
      if (u.size() <= kValeurManquanteMax && u.size() <= v.largeur && r.size() < 3) r << u;
    }
  return r;
}

QList<double> manquantesNombre(const VariableSpss& v) {
  QList<double> r;
  for (const ValeurSpss& m : v.manquantes)
    if (const double* x = nombreDe(m); x && r.size() < 3) r << *x;
  return r;
}

// The labels the variable's type takes: numbers for a number, texts that fit
// the width for a string.
QList<std::pair<ValeurSpss, QByteArray>> libellesGardes(const VariableSpss& v) {
  QList<std::pair<ValeurSpss, QByteArray>> r;
  for (const LibelleSpss& l : v.libelles) {
    // A label of the other type is dropped: on a number, a code such as ".a" is still a text when
    // it gets here.
    if (v.largeur == 0 ? !nombreDe(l.valeur) : !texteDe(l.valeur)) continue;
    // Measured in UTF-8 bytes, as the width is, so "é" counts for 2. The padding counts in
    // ecrireExtensions rely on this test to stay at zero or above.
    if (const QString* t = texteDe(l.valeur); t && t->toUtf8().size() > v.largeur) continue;
    r.push_back({l.valeur, couperUtf8(l.libelle.toUtf8(), kLibelleValeurMax)});
  }
  return r;
}

void ecrireEntete(EcrivainOctets& e, int tailleCas, qint64 cas, const QString& titre, const QDateTime& quand) {
  e.octets("$FL2");
  e.cadre("@(#) SPSS DATA FILE - Tessamuro", 60, ' ');
  e.entier(2);
  e.entier(tailleCas);
  e.entier(0);
  e.entier(0);
  // The field is a signed 32-bit count: a larger number of cases is written as 2147483647 instead
  // of wrapping round.
  e.entier(std::int32_t(std::min<qint64>(cas, std::numeric_limits<std::int32_t>::max())));
  e.reel(100.0);
  const QDateTime local = quand.toLocalTime();
  // The C locale gives English month names whatever the user's language, so the date fills its 9
  // characters exactly, as in "05 Mar 24".
  const QLocale c = QLocale::c();
  e.cadre(c.toString(local.date(), QStringLiteral("dd MMM yy")).toLatin1(), 9, ' ');
  e.cadre(local.time().toString(QStringLiteral("HH:mm:ss")).toLatin1(), 8, ' ');
  e.cadre(couperUtf8(titre.toUtf8(), 64), 64, ' ');
  e.cadre("", 3, '\0');
}

// Packs the format, the width and the decimals in one integer. A date (format 20) without decimals
// gives 20 × 65536 + 11 × 256 = 1313536; an ordinary number with 2 decimals gets a width of 10.
int formatNumerique(const VariableSpss& v) {
  int largeur = 8;
  if (v.format == 20) largeur = 11;
  else if (v.format == 22) largeur = 20;
  else if (v.decimales > 0) largeur = v.decimales + 8;
  return v.format * 65536 + largeur * 256 + v.decimales;
}

// Writes one named record per segment; the first alone carries the label and the missing values.
// `numero` runs on from one variable to the next and must count as disposer does, because the
// extension records refer to these names.
void ecrireVariable(EcrivainOctets& e, const VariableSpss& v, const Disposition& d, int& numero) {
  const QByteArray libelle = couperUtf8(v.libelle.toUtf8(), kLibelleVariableMax);
  const int parties = v.largeur == 0 ? 1 : int(d.segments.size());
  for (int k = 0; k < parties; ++k) {
    const int largeur = v.largeur == 0 ? 0 : d.segments[k];
    QList<double> nombres = k == 0 && v.largeur == 0 ? manquantesNombre(v) : QList<double>{};
    const QList<QByteArray> textes = k == 0 && v.largeur > 0 ? manquantesTexte(v) : QList<QByteArray>{};
    // Record 2 holds text missing values of short strings only; longer ones go
    // to their own extension record.
    const bool textesIci = v.largeur > 0 && v.largeur <= 8;
    // A range comes first, its two bounds counted as -2, with one more value -3.
    int compte = int(nombres.size() + (textesIci ? textes.size() : 0));
    if (k == 0 && v.largeur == 0 && v.plage) {
      compte = nombres.isEmpty() ? -2 : -3;
      // Beside a range there is room for one discrete value, and manquantesSpss gives no more than
      // that. For 97 to 99 and -1, the record holds the count -3, then 97, 99 and -1.
      nombres = QList<double>{v.plage->bas, v.plage->haut} + nombres.first(std::min<qsizetype>(nombres.size(), 1));
    }
    e.entier(2);
    e.entier(largeur);
    e.entier(k == 0 && !libelle.isEmpty() ? 1 : 0);
    e.entier(compte);
    const int format = v.largeur == 0 ? formatNumerique(v) : 65536 + largeur * 256;
    e.entier(format);
    e.entier(format);
    e.cadre("V" + QByteArray::number(numero++), 8, ' ');
    if (k == 0 && !libelle.isEmpty()) {
      e.entier(int(libelle.size()));
      // The length above is the true one, while the text is padded to a multiple of 4: a label of
      // 10 bytes gets 2 blanks.
      e.cadre(libelle, (libelle.size() + 3) / 4 * 4, ' ');
    }
    for (double x : nombres) e.reel(x);
    if (textesIci)
      for (const QByteArray& t : textes) e.cadre(t, 8, ' ');
    // A record stands for 8 bytes of the case, so a segment of 20 bytes needs 2 more, of width -1.
    // The indexes of disposer count them.
    for (int c = 1; c < elements(largeur); ++c) {
      for (int x : {2, -1, 0, 0, 0, 0}) e.entier(x);
      e.cadre("", 8, ' ');
    }
  }
}

// Writes each variable's own set of labels (record 3) and, directly after it, the variable it
// applies to (record 4). Equal sets are not shared.
void ecrireLibellesCourts(EcrivainOctets& e, const QList<VariableSpss>& variables,
                          const std::vector<Disposition>& dispositions) {
  for (qsizetype i = 0; i < variables.size(); ++i) {
    const VariableSpss& v = variables[i];
    if (v.largeur > 8) continue;  // longer strings: the extension record
    const auto gardes = libellesGardes(v);
    if (gardes.isEmpty()) continue;
    e.entier(3);
    e.entier(int(gardes.size()));
    for (const auto& [valeur, libelle] : gardes) {
      if (const double* x = nombreDe(valeur)) e.reel(*x);
      else e.cadre(texteDe(valeur)->toUtf8(), 8, ' ');
      e.u8(std::uint8_t(libelle.size()));
      // The length byte and the text together fill a multiple of 8: a label of 10 bytes is padded
      // to 15, which makes 16.
      e.cadre(libelle, (libelle.size() + 8) / 8 * 8 - 1, ' ');
    }
    e.entier(4);
    e.entier(1);
    // The position in the list would name the wrong variable after a string wider than 8 bytes,
    // whose continuation records count too.
    e.entier(dispositions[i].index);
  }
}

// `taille` is the size of one element; `contenu` must hold a whole number of them, since the count
// is a plain division.
void extension(EcrivainOctets& e, int sousType, int taille, const QByteArray& contenu) {
  e.entier(7);
  e.entier(sousType);
  e.entier(taille);
  e.entier(int(contenu.size() / taille));
  e.octets(contenu);
}

QByteArray enPetitBoutiste32(std::int32_t x) {
  EcrivainOctets e;
  e.entier(x);
  return e.fin();
}

// Builds each content in full before writing it, because extension puts the number of elements
// ahead of the bytes.
void ecrireExtensions(EcrivainOctets& e, const QList<VariableSpss>& variables,
                      const std::vector<Disposition>& dispositions) {
  {
    EcrivainOctets c;
    // 65001 is the code page number of UTF-8 and must agree with the name given in extension 20.
    for (int x : {1, 0, 0, -1, 1, 1, 2, 65001}) c.entier(x);
    extension(e, 3, 4, c.fin());
  }
  {
    EcrivainOctets c;
    for (double x : {kSysmis, std::numeric_limits<double>::max(), kAvantPlusPetit}) c.reel(x);
    extension(e, 4, 8, c.fin());
  }
  {
    EcrivainOctets c;
    for (const VariableSpss& v : variables) {
      // When no level is set (0), a number counts as 3 and a string as 1, the same values
      // dictionnaireSpss gives to dates and texts.
      const int mesure = v.mesure != 0 ? v.mesure : (v.largeur == 0 ? 3 : 1);
      if (v.largeur == 0) {
        for (int x : {mesure, 10, 1}) c.entier(x);
        continue;
      }
      // Three integers for each segment, not for each variable, to stay in step with the named
      // records of ecrireVariable; continuation records get none.
      for (int s : morceaux(v.largeur))
        for (int x : {mesure, std::min(s, 30), 0}) c.entier(x);
    }
    extension(e, 11, 4, c.fin());
  }
  QByteArray noms, tresLongs, libellesLongs, manquantesLongues;
  for (qsizetype i = 0; i < variables.size(); ++i) {
    const VariableSpss& v = variables[i];
    const Disposition& d = dispositions[i];
    // The tab separates the pairs and does not end the list: "V1=age", a tab, "V2=ville".
    if (i > 0) noms += '\t';
    noms += d.court + '=' + d.nomUtf8;
    // Gives the true width under the first segment's name, so that a reader can join the segments
    // again: "V1=00300" for 300 bytes.
    if (d.segments.size() > 1)
      tresLongs += d.court + '=' + QByteArray::number(v.largeur).rightJustified(5, '0') + '\0' + '\t';
    if (v.largeur > 8) {
      if (const auto gardes = libellesGardes(v); !gardes.isEmpty()) {
        libellesLongs += enPetitBoutiste32(int(d.nomUtf8.size())) + d.nomUtf8;
        libellesLongs += enPetitBoutiste32(v.largeur) + enPetitBoutiste32(int(gardes.size()));
        for (const auto& [valeur, libelle] : gardes) {
          QByteArray u = texteDe(valeur)->toUtf8();
          // The value is padded to the variable's full width, and the width written before it says
          // so.
          u.append(v.largeur - u.size(), ' ');
          libellesLongs += enPetitBoutiste32(v.largeur) + u;
          libellesLongs += enPetitBoutiste32(int(libelle.size())) + libelle;
        }
      }
      if (const auto textes = manquantesTexte(v); !textes.isEmpty()) {
        manquantesLongues += enPetitBoutiste32(int(d.nomUtf8.size())) + d.nomUtf8;
        manquantesLongues += char(textes.size());
        manquantesLongues += enPetitBoutiste32(8);
        // manquantesTexte lets through 8 bytes at most, so the padding count cannot be negative.
        for (QByteArray t : textes) manquantesLongues += t.append(8 - t.size(), ' ');
      }
    }
  }
  extension(e, 13, 1, noms);
  if (!tresLongs.isEmpty()) extension(e, 14, 1, tresLongs);
  extension(e, 20, 1, "UTF-8");
  if (!libellesLongs.isEmpty()) extension(e, 21, 1, libellesLongs);
  if (!manquantesLongues.isEmpty()) extension(e, 22, 1, manquantesLongues);
}

// One case written in place: `cellule(v)` gives the cell of variable v.
template <typename Cellule>
void ecrireCas(char* p, const QList<VariableSpss>& variables, const std::vector<Disposition>& dispositions,
               Cellule&& cellule) {
  for (qsizetype i = 0; i < variables.size(); ++i) {
    const VariableSpss& v = variables[i];
    const CelluleSpss c = cellule(i);
    if (v.largeur == 0) {
      const double* x = std::get_if<double>(&c);
      // A missing cell, a text in a number's column and a NaN all become system-missing.
      const double valeur = x && !std::isnan(*x) ? *x : kSysmis;
      std::uint64_t bits = std::bit_cast<std::uint64_t>(valeur);
      if constexpr (std::endian::native == std::endian::big) bits = std::byteswap(bits);
      std::memcpy(p, &bits, 8);
      p += 8;
      continue;
    }
    const Disposition& d = dispositions[i];
    // Blanks come first, so an empty cell, the end of a short text and the padding of a segment
    // are already right.
    std::memset(p, ' ', d.octets);
    if (const QString* t = std::get_if<QString>(&c)) {
      const QByteArray u = couperUtf8(t->toUtf8(), v.largeur);
      qsizetype lu = 0;
      char* q = p;
      for (int s : d.segments) {
        // A text of 300 bytes puts 255 at offset 0 and the other 45 at offset 256, where the
        // second segment starts. Once the text is used up, n is 0.
        const qsizetype n = std::min<qsizetype>(s, u.size() - lu);
        if (n > 0) std::memcpy(q, u.constData() + lu, n);
        lu += std::max<qsizetype>(n, 0);
        q += elements(s) * 8;
      }
    }
    p += d.octets;
  }
}

// The whole file: the dictionary, then the cases written in blocks on a few
// threads straight into their place (every case has the same size).
template <typename Cellule>
QByteArray ecrire(const FichierSpss& fichier, qint64 nombreCas, const QDateTime& quand, Cellule&& cellule) {
  for (const VariableSpss& v : fichier.variables)
    if (v.largeur > kLargeurMax || v.largeur < 0)
      throw ErreurSpss(QStringLiteral("largeur de chaîne refusée : ") + QString::number(v.largeur));
  const std::vector<Disposition> dispositions = disposer(fichier.variables);
  qsizetype octetsCas = 0;
  for (const Disposition& d : dispositions) octetsCas += d.octets;
  EcrivainOctets e;
  ecrireEntete(e, int(octetsCas / 8), nombreCas, fichier.titre, quand);
  int numero = 1;
  for (qsizetype i = 0; i < fichier.variables.size(); ++i)
    ecrireVariable(e, fichier.variables[i], dispositions[i], numero);
  ecrireLibellesCourts(e, fichier.variables, dispositions);
  ecrireExtensions(e, fichier.variables, dispositions);
  // Closes the dictionary; the cases start right after the integer that follows.
  e.entier(999);
  e.entier(0);
  QByteArray octets = e.fin();
  const qsizetype debut = octets.size();
  // Must come before data() is taken, as growing the array may move it.
  octets.resize(debut + octetsCas * nombreCas);
  constexpr qint64 kBloc = 4096;
  // Rounded up, so the last block may be short: 10000 cases make blocks of 4096, 4096 and 1808,
  // and zero cases make no block.
  const auto blocs = static_cast<std::size_t>((nombreCas + kBloc - 1) / kBloc);
  char* donnees = octets.data() + debut;
  // The blocks cover separate rows, so no two threads write the same byte. `cellule` runs on
  // several of them at once and must not change shared state.
  parallele::enParallele(blocs, [&](std::size_t b) {
    const qint64 fin = std::min(nombreCas, qint64(b + 1) * kBloc);
    for (qint64 r = qint64(b) * kBloc; r < fin; ++r)
      ecrireCas(donnees + r * octetsCas, fichier.variables, dispositions,
                [&](qsizetype v) { return cellule(r, v); });
  });
  return octets;
}

}  // namespace

// A full segment declares 255 bytes but counts for 252 of the width, so the declared widths add up
// to more than `largeur`: 504 gives 255 and 252, 505 gives 255, 255 and 1.
QList<int> morceaux(int largeur) {
  if (largeur <= 255) return {largeur};
  const int n = (largeur + 251) / 252;
  QList<int> r(n - 1, 255);
  r << largeur - 252 * (n - 1);
  return r;
}

// Days before 1970 count as negative and the sum still holds. An invalid date would pass for 1
// January 1970, as daysTo gives 0 for it, so the callers here test isValid first.
double secondesSpss(const QDate& jour) {
  return double(QDate(1970, 1, 1).daysTo(jour)) * 86400.0 + kSecondesAvant1970;
}

QByteArray ecrireSav(const FichierSpss& fichier, const QDateTime& quand) {
  return ecrire(fichier, fichier.lignes.size(), quand, [&](qint64 r, qsizetype v) -> CelluleSpss {
    const auto& ligne = fichier.lignes[r];
    // A row may be shorter than the list of variables; the cells it lacks count as empty.
    return v < ligne.size() ? ligne[v] : CelluleSpss{};
  });
}

}  // namespace spss

namespace exportation {

namespace {

const QStringList& motsReserves() {
  static const QStringList mots = {"ALL", "AND", "BY", "EQ", "GE", "GT", "LE", "LT", "NE", "NOT", "OR", "TO", "WITH"};
  return mots;
}

// Gives back an acceptable name unchanged, which is how nomsSpss tells the names to keep from
// those to change.
QString nomAccepte(QString nom) {
  nom.replace(QChar(0xD7), u'_').replace(QChar(0xF7), u'_');
  if (nom.endsWith(u'.')) nom.back() = u'_';
  // Comes after the replacements because they can put "_" in front: "×a" becomes "_a", then
  // "v__a".
  if (motsReserves().contains(nom, Qt::CaseInsensitive) || nom.startsWith(u'_')) nom.prepend(QStringLiteral("v_"));
  return nom;
}

CelluleSpss celluleNombre(const ValeurExport& v) {
  if (auto* n = std::get_if<qint64>(&v)) return double(*n);
  if (auto* x = std::get_if<double>(&v)) return *x;
  return {};
}

// Puts a code in the form the column's cells take, so that labels and missing values match them.
// Outside a text column, a code that is neither a number nor a valid date stays a text, and
// libellesGardes and manquantesSpss leave it out.
ValeurSpss valeurSpss(const ValeurExport& v, GenreColonne genre) {
  if (genre == GenreColonne::texte) return enTexte(v);
  if (auto* d = std::get_if<QDate>(&v); d && d->isValid()) return spss::secondesSpss(*d);
  const CelluleSpss c = celluleNombre(v);
  if (auto* x = std::get_if<double>(&c)) return *x;
  return enTexte(v);
}

}  // namespace

QStringList nomsSpss(const PlanExport& plan) {
  QStringList r;
  QSet<QString> pris;
  // Names that need no change are reserved first, so a changed name gives way even when its column
  // comes earlier: "and" placed before "v_and" becomes "v_and_2".
  for (const ColonneExport& c : plan.colonnes)
    if (nomAccepte(c.nom) == c.nom) pris.insert(c.nom.toLower());
  for (const ColonneExport& c : plan.colonnes) {
    const QString accepte = nomAccepte(c.nom);
    if (accepte == c.nom) {
      r << c.nom;
      continue;
    }
    QString nom = accepte;
    for (int n = 2; pris.contains(nom.toLower()); ++n) nom = accepte + QLatin1Char('_') + QString::number(n);
    pris.insert(nom.toLower());
    r << nom;
  }
  return r;
}

// Splits the codes into those the dictionary can declare and those it cannot. dictionnaireSpss
// uses the first part and exporterSav the second, so both must pass the same column.
ManquantesSpss manquantesSpss(const ColonneExport& c) {
  ManquantesSpss r;
  if (c.genre == GenreColonne::texte) {
    for (const ValeurExport& m : c.manquantes) {
      const QString t = enTexte(m);
      if (r.discretes.contains(ValeurSpss(t))) continue;
      // SPSS keeps a text missing value in 8 bytes.
      if (t.toUtf8().size() <= 8 && r.discretes.size() < 3) r.discretes << t;
      else r.sansCode << m;
    }
    return r;
  }
  // A number's codes, each once in their order (a text code such as ".a" is
  // system-missing in any case).
  const auto nombre = [&](const ValeurExport& v) -> std::optional<double> {
    const ValeurSpss s = valeurSpss(v, c.genre);
    if (const double* x = std::get_if<double>(&s)) return *x;
    return std::nullopt;
  };
  // Kept in declared order, since that order decides which three survive when no range fits.
  QList<double> codes;
  for (const ValeurExport& m : c.manquantes)
    if (const auto x = nombre(m); x && !codes.contains(*x)) codes << *x;
  const auto discretes = [&](qsizetype n) {
    for (qsizetype k = 0; k < std::min(n, codes.size()); ++k) r.discretes << codes[k];
  };
  if (codes.size() <= 3) {
    discretes(3);
    return r;
  }
  // The valid values: the numbers of the cells and of the labels that are no codes.
  std::vector<double> valides;
  // Labelled codes count even when no cell holds them; otherwise a range could turn a category
  // nobody chose into a missing value.
  const auto noter = [&](const ValeurExport& v) {
    if (const auto x = nombre(v); x && !codes.contains(*x)) valides.push_back(*x);
  };
  for (const ValeurExport& v : c.valeurs) noter(v);
  for (const LibelleCode& l : c.libelles) noter(l.code);
  std::sort(valides.begin(), valides.end());
  QList<double> tries = codes;
  std::sort(tries.begin(), tries.end());
  // Finds the first valid value at or above `bas`: the span is free if there is none or if it lies
  // beyond `haut`. Both bounds belong to the span.
  const auto libre = [&](double bas, double haut) {
    const auto it = std::lower_bound(valides.begin(), valides.end(), bas);
    return it == valides.end() || *it > haut;
  };
  // The whole span of the codes, or all but the lowest or the highest, that
  // one given apart.
  if (libre(tries.front(), tries.back())) {
    r.plage = PlageSpss{tries.front(), tries.back()};
  } else if (libre(tries[1], tries.back())) {
    // With codes -1, 97, 98, 99 and valid values 1 to 5, the span -1 to 99 would swallow the
    // answers; 97 to 99 does not, and -1 stays apart. There are at least four codes here, so
    // tries[1] exists.
    r.plage = PlageSpss{tries[1], tries.back()};
    r.discretes << tries.front();
  } else if (libre(tries.front(), tries[tries.size() - 2])) {
    r.plage = PlageSpss{tries.front(), tries[tries.size() - 2]};
    r.discretes << tries.back();
  } else {
    // No range is free: codes 1, 3, 5, 7 among valid values 2, 4, 6 keep 1, 3, 5 and leave 7 in
    // sansCode.
    discretes(3);
    for (const ValeurExport& m : c.manquantes)
      if (const auto x = nombre(m); x && !r.discretes.contains(ValeurSpss(*x))) r.sansCode << m;
  }
  return r;
}

namespace {

void manquer(VariableSpss& v, const ColonneExport& c) {
  ManquantesSpss m = manquantesSpss(c);
  v.manquantes = std::move(m.discretes);
  v.plage = m.plage;
}

}  // namespace

// Describes the columns one for one in plan order; exporterSav relies on this to read variable i
// from column i.
FichierSpss dictionnaireSpss(const PlanExport& plan, const QString& titre) {
  FichierSpss f;
  f.titre = titre;
  const QStringList noms = nomsSpss(plan);
  for (qsizetype i = 0; i < plan.colonnes.size(); ++i) {
    const ColonneExport& c = plan.colonnes[i];
    VariableSpss v;
    v.nom = noms[i];
    v.libelle = c.libelle;
    switch (c.genre) {
      case GenreColonne::date:
        v.format = 20;
        v.mesure = 3;
        // A date's non-responses coded by dates (as SPSS codes them) stay
        // its missing values; a code ".a" has no place in a number.
        for (const LibelleCode& l : c.libelles) v.libelles.push_back({valeurSpss(l.code, c.genre), l.libelle});
        manquer(v, c);
        break;
      case GenreColonne::texte: {
        // Wide enough for every value and every labelled or missing code, so
        // that a category nobody chose keeps its label.
        qsizetype largeur = 1;
        // Starts from 1, because a width of 0 marks a number in the writer.
        for (const ValeurExport& x : c.valeurs)
          if (!std::holds_alternative<std::monostate>(x)) largeur = std::max(largeur, enTexte(x).toUtf8().size());
        for (const LibelleCode& l : c.libelles) largeur = std::max(largeur, enTexte(l.code).toUtf8().size());
        for (const ValeurExport& m : c.manquantes)
          if (const qsizetype n = enTexte(m).toUtf8().size(); n <= 8) largeur = std::max(largeur, n);
        // The same limit as kLargeurMax, so that the writer does not refuse the width; ecrireCas
        // then cuts longer texts.
        v.largeur = int(std::min<qsizetype>(largeur, 32767));
        v.mesure = 1;
        for (const LibelleCode& l : c.libelles) v.libelles.push_back({valeurSpss(l.code, c.genre), l.libelle});
        v.manquantes = manquantesSpss(c).discretes;
        break;
      }
      case GenreColonne::nombre:
        // One finite value with a fraction is enough, and the inner break leaves this loop, not
        // the switch. The decimals set the display format; the cells keep the full double.
        for (const ValeurExport& x : c.valeurs)
          if (auto* d = std::get_if<double>(&x); d && std::isfinite(*d) && *d != std::trunc(*d)) {
            v.decimales = 2;
            break;
          }
        v.mesure = c.mesure;
        for (const LibelleCode& l : c.libelles) v.libelles.push_back({valeurSpss(l.code, c.genre), l.libelle});
        manquer(v, c);
        break;
    }
    f.variables.push_back(std::move(v));
  }
  return f;
}

QByteArray exporterSav(const PlanExport& plan, const QString& titre, const QDateTime& quand) {
  const FichierSpss dictionnaire = dictionnaireSpss(plan, titre);
  // Worked out once per column before the threads start; they then just read it.
  std::vector<QList<ValeurExport>> sansCode(std::size_t(plan.colonnes.size()));
  for (qsizetype i = 0; i < plan.colonnes.size(); ++i)
    sansCode[std::size_t(i)] = manquantesSpss(plan.colonnes[i]).sansCode;
  return spss::ecrire(dictionnaire, plan.nombreLignes, quand, [&](qint64 r, qsizetype i) -> CelluleSpss {
    const ColonneExport& c = plan.colonnes[i];
    if (r >= c.valeurs.size()) return {};
    const ValeurExport& v = c.valeurs[r];
    // Comes before the switch, so that a code the dictionary could not declare is written as empty
    // instead of passing for an answer.
    for (const ValeurExport& m : sansCode[std::size_t(i)])
      if (memeValeur(m, v)) return {};
    switch (c.genre) {
      case GenreColonne::nombre: return celluleNombre(v);
      case GenreColonne::date:
        if (auto* d = std::get_if<QDate>(&v); d && d->isValid()) return spss::secondesSpss(*d);
        return {};
      case GenreColonne::texte:
        if (auto* t = std::get_if<QString>(&v)) return *t;
        if (std::holds_alternative<std::monostate>(v)) return {};
        return enTexte(v);
    }
    return {};
  });
}

}  // namespace exportation

}  // namespace tessamuro
