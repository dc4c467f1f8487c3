// Hostile and unusual workbooks and XLSForms against the workbook reader (as
// the data import reads them: first sheet) and the XLSForm reader. Each file
// is read in a child process of its own, and the table gives what came out
// (read, or the reason of the refusal), the time (elapsed, and the processor
// time of the child, which a loaded machine does not stretch), and the peak
// of resident memory above what the child held before reading. The aim: every
// file under 1 MB read or refused within 2 s and 300 MB; a line that misses it
// ends with "!" (larger files, real ones, are there for comparison). A child
// is stopped after 120 s or 6 GB of address space.
// Other readers add their rows from bench/app/hostiles/ (see cas_hostiles.h).
//   bench_app_lecteurs_hostiles [filter]   runs the cases whose name holds filter
#include "donnees/import_classeur.h"
#include "donnees/xlsform.h"

#include "hostiles/cas_hostiles.h"
#include "processus_enfant.h"
#include "qt/zip_fabrique.h"
#include "statut_noyau.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace tessamuro;
using essais::EntreeFabriquee;
using essais::fabriquerZip;

namespace tessamuro::hostiles {

// The list is a static local to the function, so it is built at the first call, whichever source
// file calls first, even before main. The reference lets callers add rows that stay; main reads
// them after its own cases.
std::vector<CasHostile>& casInscrits() {
  static std::vector<CasHostile> cas;
  return cas;
}

}  // namespace tessamuro::hostiles

namespace {

// main compares strictly: exactly 2.0 s or 300 Mo still meets the aim, and a file of exactly
// 1,000,000 bytes is no longer held to it.
constexpr double aimSecondes = 2.0;
constexpr long aimMo = 300;
constexpr qsizetype petitFichier = 1000 * 1000;

enum class Lecteur { donnees, xlsform };

// `fichier` is a function, not the bytes: a workbook is made only when main reaches its row, so
// the rows the filter drops cost nothing. `nom` is a bare pointer and must outlive the table, as
// string literals do.
struct Cas {
  const char* nom;
  Lecteur lecteur;
  std::function<QByteArray()> fichier;
};

// Carries no leading space: callers write "<worksheet " or "<workbook " before it. The r prefix
// must be declared here because the sheet list uses r:id.
const QByteArray ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// A workbook whose sheets are the given parts (named "xl/worksheets/sheetN.xml"
// in order) with the sheet names given, plus any other parts.
QByteArray classeur(std::vector<std::pair<QByteArray, EntreeFabriquee>> feuilles,
                    std::vector<EntreeFabriquee> autres = {}) {
  QByteArray liste, rels;
  std::vector<EntreeFabriquee> parties;
  for (std::size_t i = 0; i < feuilles.size(); ++i) {
    // One number ties the three places together: the second sheet gets sheetId 2, the relation
    // rId2 and the part sheet2.xml. A name the caller set on the part is overwritten.
    const QByteArray n = QByteArray::number(static_cast<qlonglong>(i + 1));
    liste += "<sheet name=\"" + feuilles[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    feuilles[i].second.nom = "xl/worksheets/sheet" + n + ".xml";
    parties.push_back(std::move(feuilles[i].second));
  }
  parties.push_back({.nom = "xl/workbook.xml", .donnees = "<workbook " + ns + "><sheets>" + liste + "</sheets></workbook>"});
  parties.push_back({.nom = "xl/_rels/workbook.xml.rels", .donnees = "<Relationships>" + rels + "</Relationships>"});
  for (auto& a : autres) parties.push_back(std::move(a));
  // Level 9 for each part, whatever the caller set. The size of the packed file decides whether
  // main holds the case to the aim, so the repeated motifs must pack tightly.
  for (auto& p : parties) p.niveau = 9;
  return fabriquerZip(parties);
}

// A sheet part: its head, `motif` repeated `n` times, its tail.
EntreeFabriquee feuille(const QByteArray& motif, std::int64_t n, const QByteArray& debut = {},
                        const QByteArray& fin = {}) {
  // The motif and its count are passed on unexpanded, so describing a sheet of 209,000,000
  // characters takes a few bytes here. `debut` and `fin` go inside sheetData, and may open and
  // close a row or cell around the motif. The part has no name yet: classeur gives it one.
  return {.donnees = "<worksheet " + ns + "><sheetData>" + debut, .motif = motif, .repetitions = n,
          .suite = fin + "</sheetData></worksheet>"};
}

QByteArray unClasseur(const EntreeFabriquee& f, std::vector<EntreeFabriquee> autres = {}) {
  return classeur({{"Feuille1", f}}, std::move(autres));
}

// The text goes in unescaped, so it must hold no "<" or "&". A condition such as ${q} = '1' passes
// as it stands.
QByteArray texte(const QByteArray& t) { return "<c t=\"inlineStr\"><is><t>" + t + "</t></is></c>"; }

// The cells carry no reference, so their order alone gives the column: texts must follow the order
// of the header row. An empty text still writes a cell and so keeps its place, as the appearance
// does in xlsformGroupes.
QByteArray ligne(std::initializer_list<QByteArray> textes) {
  QByteArray r = "<row>";
  for (const auto& t : textes) r += texte(t);
  return r + "</row>";
}

// An XLSForm of `questions` select_one rows of one list of `choix` answers.
QByteArray xlsformChoix(std::int64_t questions, std::int64_t choix) {
  // Every question names the same list "l", so the two counts multiply for a reader that gives
  // each question its own answers: 4,000 questions by 4,000 choices make 16,000,000 answers out of
  // 8,000 short rows.
  return classeur({{"survey", feuille(ligne({"select_one l", "q", "Question"}), questions,
                                      ligne({"type", "name", "label"}))},
                   {"choices", feuille(ligne({"l", "c", "Choix"}), choix,
                                       ligne({"list_name", "name", "label"}))}});
}

// An XLSForm of `groupes` group openings, then `questions` text questions.
QByteArray xlsformGroupes(std::int64_t groupes, std::int64_t questions, const QByteArray& apparence = {}) {
  // No group is ever closed, so each one opens inside the one before, with a condition of its own.
  // With 8,000 groups and 8,000 questions, every question lies 8,000 levels deep, or 64,000,000
  // pairs of question and enclosing group. A part has a single motif, taken by the groups, so the
  // questions are written out in the tail.
  QByteArray debut = ligne({"type", "name", "label", "relevant", "appearance"});
  EntreeFabriquee f = feuille(ligne({"begin group", "g", "G", "${q} = '1'", apparence}), groupes, debut,
                              ligne({"text", "q", "Q"}).repeated(static_cast<qsizetype>(questions)));
  return classeur({{"survey", f}});
}

// A real workbook as a data table: `lignes` rows of `colonnes` cells, numbers
// and shared strings mixed, all different.
QByteArray tableReelle(int lignes, int colonnes) {
  // The strings are written in row order, because the first cell of row i refers to string i by
  // its position in this table.
  QByteArray sst = "<sst " + ns + ">";
  for (int i = 0; i < lignes; ++i) sst += "<si><t>Commune " + QByteArray::number(i) + "</t></si>";
  sst += "</sst>";
  QByteArray d = "<worksheet " + ns + "><sheetData>";
  for (int i = 0; i < lignes; ++i) {
    d += "<row r=\"" + QByteArray::number(i + 1) + "\">";
    for (int k = 0; k < colonnes; ++k) {
      // Column 0 points into the shared strings; the others hold a scattered number with one
      // decimal. Row 1, column 2 gives (7919 + 209458) % 100003 = 17371, written 17371.2. The
      // product is an int: at 10,000 rows it stays near 79 million, but some 271,000 rows would
      // overflow it.
      if (k == 0) d += "<c t=\"s\"><v>" + QByteArray::number(i) + "</v></c>";
      else d += "<c><v>" + QByteArray::number((i * 7919 + k * 104729) % 100003) + "." + QByteArray::number(k % 10) + "</v></c>";
    }
    d += "</row>";
  }
  d += "</sheetData></worksheet>";
  return classeur({{"donnees", {.donnees = d}}}, {{.nom = "xl/sharedStrings.xml", .donnees = sst}});
}

QByteArray corpus(const char* nom) {
  // TM_CORPUS must be a string literal set by the build, since it is joined to the rest of the
  // path at compile time. A file that does not open gives empty bytes, and main then leaves the
  // row out.
  QFile f(QStringLiteral(TM_CORPUS "/xlsform/") + QLatin1String(nom));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Many counts bring the unpacked part just under 200 × 1,048,576 bytes: 52,000,000 cells of 4
// bytes make 208 MB, 34,000,000 empty rows of 6 bytes make 204 MB. When a motif changes length,
// its count must change with it.
std::vector<Cas> lesCas() {
  const auto donnees = Lecteur::donnees;
  const auto xlsform = Lecteur::xlsform;
  return {
      {"52 000 000 cellules vides", donnees,
       [] { return unClasseur(feuille("<row>" + QByteArray("<c/>").repeated(1000) + "</row>", 52000)); }},
      {"13 000 000 nombres égaux", donnees,
       [] { return unClasseur(feuille("<row>" + QByteArray("<c><v>7</v></c>").repeated(1000) + "</row>", 13000)); }},
      {"34 000 000 lignes vides", donnees, [] { return unClasseur(feuille("<row/>", 34000000)); }},
      {"références à XFD, ligne après ligne", donnees,
       [] { return unClasseur(feuille("<row><c r=\"XFD1\"><v>1</v></c></row>", 5000000)); }},
      {"20 000 000 références au-delà de XFD", donnees,
       [] { return unClasseur(feuille("<c r=\"ZZZZ1\"/>", 20000000, "<row>", "</row>")); }},
      {"12 000 000 chaînes partagées", donnees,
       [] {
         // The sheet is one cell that refers to string 0, which puts the shared strings to use.
         // The weight is all in that table: 12,000,000 items of 17 bytes, 204 MB.
         return unClasseur(feuille("<row><c t=\"s\"><v>0</v></c></row>", 1),
                           {{.nom = "xl/sharedStrings.xml", .donnees = "<sst>", .motif = "<si><t>a</t></si>",
                             .repetitions = 12000000, .suite = "</sst>"}});
       }},
      {"une chaîne partagée de 200 Mo", donnees,
       [] {
         return unClasseur(feuille("<row><c t=\"s\"><v>0</v></c></row>", 1),
                           {{.nom = "xl/sharedStrings.xml", .donnees = "<sst><si><t>", .motif = "a",
                             .repetitions = 209000000, .suite = "</t></si></sst>"}});
       }},
      {"un texte en ligne de 200 Mo", donnees,
       [] { return unClasseur(feuille("a", 209000000, "<row><c t=\"inlineStr\"><is><t>", "</t></is></c></row>")); }},
      {"un nombre de 200 Mo", donnees,
       [] { return unClasseur(feuille("1", 209000000, "<row><c><v>", "</v></c></row>")); }},
      {"1 000 000 de textes en ligne de 100 caractères", donnees,
       [] { return unClasseur(feuille("<row>" + texte(QByteArray(100, 'b')) + "</row>", 1000000)); }},
      {"10 000 000 styles", donnees,
       [] {
         // Styles count from 0, so s="1" picks the second xf. Number format 14 is a date in the
         // OOXML standard: only the styles tell whether this cell is a date or a plain number.
         return unClasseur(feuille("<row><c s=\"1\"><v>45292</v></c></row>", 1),
                           {{.nom = "xl/styles.xml", .donnees = "<styleSheet><cellXfs>", .motif = "<xf numFmtId=\"14\"/>",
                             .repetitions = 10000000, .suite = "</cellXfs></styleSheet>"}});
       }},
      {"52 000 000 éléments inconnus", donnees,
       [] { return unClasseur(feuille("<x/>", 52000000)); }},
      {"un commentaire de 200 Mo", donnees,
       [] { return unClasseur(feuille("-", 209000000, "<!--", "-->")); }},
      {"70 000 000 éléments imbriqués", donnees, [] { return unClasseur(feuille("<a>", 69000000)); }},
      {"100 000 attributs dans une cellule", donnees,
       [] {
         // The names differ (a0, a1, ...) because XML forbids the same attribute twice in a tag. A
         // parser that checks this by comparing each name with all earlier ones makes some 5
         // billion comparisons here.
         QByteArray c = "<row><c";
         for (int i = 0; i < 100000; ++i) c += " a" + QByteArray::number(i) + "=\"\"";
         return unClasseur({.donnees = "<worksheet><sheetData>" + c + "/></row></sheetData></worksheet>"});
       }},
      {"200 Mo d'éléments de 256 attributs", donnees,
       [] {
         // The tag is 1,940 bytes long and the closing "/>" adds 2, so 209,000,000 / 1,942 gives
         // 107,621 elements.
         QByteArray balise = "<x";
         for (int i = 0; i < 256; ++i) balise += " a" + QByteArray::number(i) + "=\"\"";
         return unClasseur(feuille(balise + "/>", 209000000 / (balise.size() + 2)));
       }},
      {"200 Mo d'éléments de 9 attributs", donnees,
       [] { return unClasseur(feuille("<x a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\" i=\"\"/>", 209000000 / 49)); }},
      {"entités en cascade", donnees,
       [] {
         // Each entity is ten times the one before: &c; unfolds to 10 × 10 × 10 = 1,000
         // characters. That is small, so the row shows how entities are treated, not how much they
         // can cost.
         return unClasseur({.donnees = "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&c;</t></is></c></row></sheetData></worksheet>"});
       }},
      {"1 000 000 de feuilles d'une même partie", xlsform,
       [] {
         // Built without classeur, which would give each sheet its own part and relation. Here a
         // million sheet entries share rId1, so a reader that parses per entry reads the same
         // small part a million times.
         return fabriquerZip({{.nom = "xl/workbook.xml", .donnees = "<workbook " + ns + "><sheets>",
                               .motif = "<sheet name=\"f\" r:id=\"rId1\"/>", .repetitions = 1000000,
                               .suite = "</sheets></workbook>", .niveau = 9},
                              {.nom = "xl/_rels/workbook.xml.rels",
                               .donnees = "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                              {.nom = "xl/worksheets/sheet1.xml",
                               .donnees = "<worksheet><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>"}});
       }},
      {"5 000 feuilles de parties différentes", xlsform,
       [] {
         std::vector<std::pair<QByteArray, EntreeFabriquee>> feuilles;
         for (int i = 0; i < 5000; ++i)
           feuilles.push_back({"f", {.donnees = "<worksheet><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>"}});
         return classeur(std::move(feuilles));
       }},
      {"deux feuilles de 200 Mo d'espaces", xlsform,
       [] {
         // Each sheet holds only spaces, no row. The two together unpack to 418 MB, so a limit on
         // one sheet alone does not bound the whole.
         return classeur({{"survey", feuille(" ", 209000000)}, {"choices", feuille(" ", 209000000)}});
       }},
      {"XLSForm 4 000 choix × 4 000 select_one", xlsform, [] { return xlsformChoix(4000, 4000); }},
      {"XLSForm 6 000 choix × 6 000 select_one", xlsform, [] { return xlsformChoix(6000, 6000); }},
      {"XLSForm 100 choix × 2 000 select_one", xlsform, [] { return xlsformChoix(2000, 100); }},
      {"XLSForm 16 000 begin group non fermés", xlsform, [] { return xlsformGroupes(16000, 1); }},
      {"XLSForm d'un en-tête de 1 000 000 de colonnes", xlsform,
       [] {
         // One header row spans the whole repetition: it opens in the head, the motif adds label
         // cells, and the tail closes it before the single question.
         return classeur({{"survey", feuille(texte("label"), 1000000, "<row>" + texte("type") + texte("name"),
                                             "</row>" + ligne({"text", "q", "Q"}))}});
       }},
      {"XLSForm 8 000 begin group puis 8 000 questions", xlsform, [] { return xlsformGroupes(8000, 8000); }},
      {"XLSForm 16 000 groupes field-list non fermés", xlsform,
       [] { return xlsformGroupes(16000, 1, "field-list"); }},
      {"réel : 10 000 lignes × 100 colonnes", donnees, [] { return tableReelle(10000, 100); }},
      {"réel : XLSForm de tous les types (corpus)", xlsform,
       [] { return corpus("all-question-types-v2024091201-3.xlsx"); }},
      {"réel : XLSForm socio-économique (corpus)", xlsform,
       [] { return corpus("socio-economic-survey-v20240515.xlsx"); }},
  };
}

// Processor time of this process so far, in seconds.
double processeur() {
  // User and system time of all threads together, so it can exceed the elapsed time when a reader
  // works in parallel.
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long statutKo(const char* champ) { return statut_noyau::ko(champ); }

// Runs the reader on `octets` and says what came out.
std::string lire(Lecteur lecteur, const QByteArray& octets) {
  // The two refusals are expected outcomes and are caught before std::exception, which would
  // otherwise take them if they derive from it. Anything else, such as std::bad_alloc under the
  // address space limit, is reported with "EXCEPTION", whose first letters main counts as a miss.
  try {
    if (lecteur == Lecteur::donnees) {
      const FichierLu lu = importation::lireXlsx(octets);
      qint64 cellules = 0;
      for (const ColonneValeurs& c : lu.colonnes) cellules += c.presentes();
      return "lu : " + std::to_string(lu.nombreLignes) + " lignes, " + std::to_string(cellules) + " cellules";
    }
    const XlsformLu lu = xlsform::lireXlsform(octets, QStringLiteral("Titre"));
    qint64 questions = 0, reponses = 0;
    for (const auto& s : lu.questionnaire.sections)
      for (const auto& q : s.questions) {
        ++questions;
        // A list shared by several questions counts once for each of them.
        reponses += static_cast<qint64>(q.reponses.size());
      }
    return "lu : " + std::to_string(questions) + " questions, " + std::to_string(reponses) + " réponses";
  } catch (const ErreurImport& e) {
    return "refus " + e.texte().toStdString();
  } catch (const ErreurXlsform& e) {
    return "refus " + e.texte().toStdString();
  } catch (const std::exception& e) {
    return std::string("EXCEPTION ") + e.what();
  }
}

struct Mesure {
  std::string issue;
  double secondes = 0;
  double processeur = 0;
  long picMo = 0;
};

// The threads of this process.
int fils_du_processus() {
  // Threads: is a plain count, not a size in ko, though it is read through the same function.
  const long n = statutKo("Threads:");
  return static_cast<int>(n);
}

// `octets` is made before the child starts, so neither the time nor the memory of making it is
// charged to the reader. The child sends its figures back as one line of text with tabs between
// them. The address limit is cast to rlim_t before the shift, since 6 << 30 does not fit in an
// int.
Mesure mesurer(const std::function<std::string(const QByteArray&)>& lecture, const QByteArray& octets) {
  const auto execution = processus_enfant::executer(
      [&] {
        // The peak is measured from here: writing 5 resets it to the present size.
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
          std::fputs("5", f);
          std::fclose(f);
        }
        // Taken after the reset and before the reading. The file's bytes are already resident, so
        // they belong to the base and not to the peak.
        const long base = statutKo("VmRSS:");
        QElapsedTimer t;
        t.start();
        const double avant = processeur();
        const std::string issue = lecture(octets);
        const double s = t.nsecsElapsed() / 1e9;
        const double cpu = processeur() - avant;
        // The division drops the remainder: 308,223 ko added gives 300, which still meets the aim.
        const long pic = (statutKo("VmHWM:") - base) / 1024;
        return issue + "\t" + std::to_string(s) + "\t" + std::to_string(cpu) + "\t" + std::to_string(pic) + "\n";
      },
      120, rlim_t{6} << 30);
  Mesure m;
  // A stopped child has no line to parse, so this returns first. The times stay at 0, and the peak
  // is the child's whole figure, with no base taken off.
  if (execution.signal != 0) {
    m.issue = std::string("ARRÊTÉ (") + strsignal(execution.signal) + ")";
    m.picMo = execution.pic_ko / 1024;
    return m;
  }
  const std::string& recu = execution.texte;
  // For "lu : 1 lignes, 1 cellules\t0.012000\t0.011000\t3\n" the three tabs cut out the outcome,
  // the elapsed time, the processor time and the peak; std::stol stops at the line end. The
  // outcome must hold no tab itself, or the numbers would be sought in the wrong fields.
  const auto tab1 = recu.find('\t'), tab2 = recu.find('\t', tab1 + 1), tab3 = recu.find('\t', tab2 + 1);
  m.issue = recu.substr(0, tab1);
  m.secondes = std::stod(recu.substr(tab1 + 1, tab2 - tab1 - 1));
  m.processeur = std::stod(recu.substr(tab2 + 1, tab3 - tab2 - 1));
  m.picMo = std::stol(recu.substr(tab3 + 1));
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  // The filter is matched byte for byte anywhere in the name, so case and accents count. Without
  // an argument it is empty and every case runs.
  const std::string filtre = argc > 1 ? argv[1] : "";
  std::printf("| cas | lecteur | fichier | issue | temps | processeur | pic de mémoire |\n|---|---|---|---|---|---|---|\n");
  int manques = 0;
  std::vector<hostiles::CasHostile> tous;
  for (const Cas& c : lesCas()) {
    // Copied so that the lambda holds a value: `c` refers into the table returned by lesCas(),
    // which is gone once this loop ends, while the lambda runs in the next one.
    const Lecteur lecteur = c.lecteur;
    tous.push_back({c.nom, lecteur == Lecteur::donnees ? "classeur" : "XLSForm", c.fichier,
                    [lecteur](const QByteArray& octets) { return lire(lecteur, octets); }});
  }
  for (const hostiles::CasHostile& c : hostiles::casInscrits()) tous.push_back(c);
  for (const hostiles::CasHostile& c : tous) {
    if (!filtre.empty() && std::string(c.nom).find(filtre) == std::string::npos) continue;
    const QByteArray octets = c.fichier();
    if (octets.isEmpty()) continue;  // corpus absent
    // A child forked beside other threads may wait forever for a lock one of
    // them held: the table's own process stays single-threaded.
    if (const int fils = fils_du_processus(); fils > 1)
      std::fprintf(stderr, "« %s » : %d fils dans le processus du tableau avant le fork\n", c.nom, fils);
    const Mesure m = mesurer(c.lire, octets);
    const bool petit = octets.size() < petitFichier;
    // A refusal is no miss, however it is worded, as long as it comes in time and within the
    // memory. The test stops at "ARR" and "EXC", the plain letters that open the two failure
    // texts.
    const bool manque = petit && (m.secondes > aimSecondes || m.picMo > aimMo || m.issue.starts_with("ARR") ||
                                  m.issue.starts_with("EXC"));
    manques += manque;
    std::printf("| %s | %s | %.1f Ko | %s | %.2f s | %.2f s | %ld Mo |%s\n", c.nom, c.lecteur,
                octets.size() / 1000.0,
                m.issue.c_str(), m.secondes, m.processeur, m.picMo, manque ? " !" : "");
    // Shows each row as soon as it is measured, and leaves no pending rows in the buffer that a
    // later forked child would inherit and could print again.
    std::fflush(stdout);
  }
  // Only small files count towards the exit code: a large one over the aim, or a row left out,
  // still ends with 0.
  return manques == 0 ? 0 : 1;
}
