// Data files read, cleaned and proposed as variables: the size limit and the
// choice of reader, the text reader's encodings, separators and quoting, the
// cleaning, the detection of kinds and names, and files written by Python's
// csv module and LibreOffice read as those programs read them.
#include "donnees/lecture_csv.h"
#include "donnees/lecture_fichier.h"
#include "donnees/lecture_nombre.h"

#include "aides_lecture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <random>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::raisonDe;
using essais::rien;
using essais::t;
using namespace importation;

QString u(const char* texte) { return QString::fromUtf8(texte); }

QByteArray lireOctets(const QString& chemin) {
  QFile f(chemin);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << chemin.toStdString();
  return f.readAll();
}

QByteArray reference(const char* nom) {
  return lireOctets(QStringLiteral(TM_SOURCES "/tests/app/donnees/references/") + QLatin1String(nom));
}

FichierLu csv(const char* texte) { return lireCsv(QByteArray(texte)); }

TEST(LectureFichier, TailleAvantExtension) {
  // A Stata reader fails at once on zeros: past the limit, only the size speaks.
  const struct { qint64 taille; const char* nom; RaisonImport attendue; } cas[] = {
      {tailleFichierMax, "a.dta", RaisonImport::illisible},
      {tailleFichierMax + 1, "a.dta", RaisonImport::tropGros},
      {tailleFichierMax + 1, "a.doc", RaisonImport::tropGros},
      {tailleFichierMax + 1, "a.csv", RaisonImport::tropGros},
  };
  ASSERT_EQ(tailleFichierMax, 104857600);
  for (const auto& c : cas) {
    const QByteArray octets(c.taille, '\0');
    EXPECT_EQ(raisonDe([&] { lireFichier(QString::fromLatin1(c.nom), octets); }), c.attendue) << c.taille << c.nom;
  }
}

TEST(LectureFichier, Extensions) {
  const QByteArray texte = "a;b\n1;2\n";
  for (const char* nom : {"Enquete.CSV", "x.txt", "x.TSV", "archive.2024.csv"})
    EXPECT_EQ(lireFichier(QString::fromLatin1(nom), texte).entetes, QStringList({"a", "b"})) << nom;
  for (const char* nom : {"donnees", "donnees.xls", "csv.", "x.por", "x.csv.gz"})
    EXPECT_EQ(raisonDe([&] { lireFichier(QString::fromLatin1(nom), texte); }), RaisonImport::formatInconnu) << nom;
  // A name without "." is its own extension.
  EXPECT_EQ(lireFichier(QStringLiteral("csv"), texte).nombreLignes, 1);
}

TEST(LectureFichier, LecteursStatistiques) {
  const struct { const char* fichier; const char* nom; qsizetype colonnes; } cas[] = {
      {"sample.sav", "sample.sav", 7},   {"sample.zsav", "SAMPLE.ZSAV", 7}, {"stata14_118.dta", "x.dta", 0},
      {"sample.xpt", "sample.xpt", 0},   {"sas_xpt5.xpt", "sas.xport", 0},
  };
  for (const auto& c : cas) {
    const QByteArray octets = lireOctets(QStringLiteral(TM_CORPUS "/stat-files/") + QLatin1String(c.fichier));
    const FichierLu lu = lireFichier(QString::fromLatin1(c.nom), octets);
    EXPECT_GT(lu.nombreLignes, 0) << c.fichier;
    if (c.colonnes) {
      EXPECT_EQ(lu.entetes.size(), c.colonnes) << c.fichier;
    }
    EXPECT_EQ(lu.colonnes.size(), lu.entetes.size()) << c.fichier;
    for (const ColonneValeurs& col : lu.colonnes) EXPECT_LE(col.fin(), lu.nombreLignes) << c.fichier;
  }
  // An SPSS portable file is not a format we read, whatever it holds.
  EXPECT_EQ(raisonDe([] { lireFichier(QStringLiteral("sample.por"), lireOctets(TM_CORPUS "/stat-files/sample.por")); }),
            RaisonImport::formatInconnu);
  // A text file named .xpt is no transport file.
  EXPECT_EQ(raisonDe([] { lireFichier(QStringLiteral("a.xpt"), "a;b\n1;2\n"); }), RaisonImport::formatInconnu);
}

TEST(LectureFichier, Decodage) {
  const auto octets = [](std::initializer_list<int> o) {
    QByteArray b;
    for (int x : o) b.append(static_cast<char>(x));
    return b;
  };
  const struct { QByteArray octets; QString attendu; } cas[] = {
      {octets({0xFF, 0xFE, 'a', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}), u("aé\U0001F600")},
      {octets({0xFE, 0xFF, 0, 'a', 0, 0xE9, 0xD8, 0x3D, 0xDE, 0x00}), u("aé\U0001F600")},
      {octets({0xFF, 0xFE, 'a', 0, 'b'}), u("a")},  // an odd last byte is no code unit
      {octets({0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9}), u("aé")},
      {octets({0xEF, 0xBB, 0xBF, 'a', 0xE9, 'b'}), u("a\uFFFDb")},
      {octets({'a', 0xC3, 0xA9}), u("aé")},
      {octets({'a', 0xE9, 'b'}), u("aéb")},
      {octets({'l', 0x92, 0xE9, 't', 0xE9}), u("l’été")},
      {octets({0x80, 0x81, 0x9D}), u("€\u0081\u009D")},
      {octets({0xFF}), u("ÿ")},  // one byte: no room for a mark
      {octets({0xEF, 0xBB, 0xBF}), u("")},
      {octets({0xEF, 0xBB}), u("ï»")},  // too short for the mark: Windows-1252
  };
  for (const auto& c : cas) EXPECT_EQ(decoder(c.octets), c.attendu) << c.octets.toHex().toStdString();
}

TEST(LectureFichier, TexteBinaireRefuse) {
  // Random bytes named .csv, as a renamed archive or picture would be: refused
  // as unreadable, not offered as rows of garbage.
  std::mt19937 alea(103);
  QByteArray binaire(4096, Qt::Uninitialized);
  for (char& o : binaire) o = static_cast<char>(alea() & 0xFF);
  ASSERT_TRUE(binaire.contains('\0'));
  const QByteArray utf16Le = QByteArray("\xFF\xFE", 2) + QByteArray("a\0;\0b\0\n\0\x31\0;\0\x32\0", 14);
  const QByteArray utf16SansMarque = utf16Le.sliced(2);
  const struct { QByteArray octets; const char* nom; std::optional<RaisonImport> raison; } cas[] = {
      {binaire, "photo.csv", RaisonImport::illisible},
      {binaire, "photo.txt", RaisonImport::illisible},
      {QByteArray("a;b\n1;\0\n", 9), "nul.tsv", RaisonImport::illisible},
      {utf16SansMarque, "sans_marque.csv", RaisonImport::illisible},
      {QByteArray("\xEF\xBB\xBF" "a;b\n1;\0", 11), "nul_utf8.csv", RaisonImport::illisible},
      {utf16Le, "utf16.csv", std::nullopt},  // its zero bytes are halves of characters
  };
  for (const auto& c : cas) {
    if (c.raison) {
      EXPECT_EQ(raisonDe([&] { lireFichier(QString::fromLatin1(c.nom), c.octets); }), *c.raison) << c.nom;
    } else {
      const FichierLu lu = lireFichier(QString::fromLatin1(c.nom), c.octets);
      EXPECT_EQ(lu.entetes, QStringList({"a", "b"})) << c.nom;
      EXPECT_EQ(essais::lignes(lu), (QList<LigneLue>{{t("1"), t("2")}})) << c.nom;
    }
  }
}

TEST(LectureFichier, Separateur) {
  const struct { const char* texte; bool tsv; char16_t attendu; } cas[] = {
      {"a;b;c,d", false, u';'},     {"a;b,c", false, u';'},         {"\"x;y\",z", false, u','},
      {"a\tb\tc;d", false, u'\t'},  {"abc", false, u';'},           {"a,b\nc;d;e;f", false, u','},
      {"\"a\nb;c;d\",e", false, u','},  // the first line ends outside quotes
      {"a;b\tc", true, u'\t'},      {"a;b;c\td", true, u';'},      {"abc", true, u'\t'},
      {"a,b,c;d;e;f\tg", true, u';'},
  };
  for (const auto& c : cas) EXPECT_EQ(separateur(u(c.texte), c.tsv), QChar(c.attendu)) << c.texte;
  // The tie on a tab file splits on the tab.
  const FichierLu lu = lireFichier(QStringLiteral("x.tsv"), "nom;prénom\tville\nDupont;Jean\tAbidjan\n");
  EXPECT_EQ(lu.entetes, QStringList({u("nom;prénom"), u("ville")}));
}

TEST(LectureFichier, Guillemets) {
  const struct { const char* texte; QList<QList<Cellule>> attendu; } cas[] = {
      {"h\n\"a\"\"b\"", {{t("h")}, {t("a\"b")}}},
      {"h;i\n  \"a\"  ;b", {{t("h"), t("i")}, {t("a  "), t("b")}}},
      {"h;i\n\"\";x", {{t("h"), t("i")}, {rien, t("x")}}},
      {"h\n\"a;b\nc\r\nd\"", {{t("h")}, {t("a;b\nc\r\nd")}}},
      {"h\nab\"c\"", {{t("h")}, {t("ab\"c\"")}}},
      {"h\n\"ouvert;jusqu'au\nbout", {{t("h")}, {t("ouvert;jusqu'au\nbout")}}},
      {"h;i\r\n 1 ; 2 \r\n", {{t("h"), t("i")}, {t("1"), t("2")}}},
      {"h;i\r1;2", {{t("h"), t("i1"), t("2")}}},  // a lone carriage return is dropped
      {"h\n\"a\"b\"c", {{t("h")}, {t("ab\"c")}}},
      {"\nh;i\n1;2\n", {{}, {t("h"), t("i")}, {t("1"), t("2")}}},  // an empty first line is the header line
      // Rows without a value are not kept (the cleaning would drop them);
      // each row is as wide as the table.
      {"h\n\n1;2;3\n", {{t("h")}, {t("1"), t("2"), t("3")}}},
      {"h;i;j\n;;\n ; x ;;\n", {{t("h"), t("i"), t("j")}, {rien, t("x"), rien}}},
      // Empty headers that end the header row are the cleaning's padding.
      {";;\n1", {{}, {t("1")}}},
      {";a;\n1", {{rien, t("a")}, {t("1"), rien}}},
  };
  for (const auto& c : cas) {
    const FichierLu lu = csv(c.texte);
    QList<QList<Cellule>> lu2;
    QList<Cellule> entetes;
    for (const QString& e : lu.entetes) entetes.append(e.isEmpty() ? rien : Cellule(e));
    lu2.append(entetes);
    for (const LigneLue& l : essais::lignes(lu)) lu2.append(l);
    EXPECT_EQ(lu2, c.attendu) << c.texte;
    EXPECT_FALSE(lu.libelles);
    EXPECT_FALSE(lu.modalites);
  }
  EXPECT_EQ(raisonDe([] { csv(""); }), RaisonImport::vide);
}

TEST(LectureFichier, Nettoyage) {
  // Blank rows go; a column with a header and no value stays; one with neither goes.
  const FichierLu lu = lireFichier(QStringLiteral("a.csv"), " a ;b;;d\n;;;\n1;;;;\n\n2;;;;5\n");
  EXPECT_EQ(lu.entetes, QStringList({"a", "b", "d", ""}));
  ASSERT_EQ(lu.nombreLignes, 2);
  EXPECT_EQ(lu.ligne(0), (LigneLue{t("1"), rien, rien, rien}));
  EXPECT_EQ(lu.ligne(1), (LigneLue{t("2"), rien, rien, t("5")}));
  // Labels and categories follow the columns kept.
  FichierLu brut = FichierLu::depuisLignes({"x", "", "z"}, {{t("1"), rien, t("3")}});
  brut.libelles = QStringList{"X"};
  brut.modalites = QList<std::optional<QList<Modalite>>>{std::nullopt, std::nullopt, QList<Modalite>{{"3", "trois", false}}};
  const FichierLu net = nettoyer(brut);
  EXPECT_EQ(net.entetes, QStringList({"x", "z"}));
  EXPECT_EQ(net.libelles, (QStringList{"X", ""}));
  ASSERT_TRUE(net.modalites);
  EXPECT_FALSE(net.modalites->at(0));
  EXPECT_TRUE(net.modalites->at(1));
  for (const char* vide : {"a;b\n", "a;b\n;\n ; \n", ";\n;\n"})
    EXPECT_EQ(raisonDe([&] { lireFichier(QStringLiteral("v.csv"), vide); }), RaisonImport::vide) << vide;
}

// What a text file builds follows its bytes: it holds as many rows and
// columns as they do, and a file that would make far more than they hold is
// refused as too large. The table's bound is exact (rows times columns kept
// against 16 cells per byte read and a million): the largest accepted and
// the smallest refused are both here; the bound on what a reading builds
// (1 KiB a column, 48 bytes a row and 8 bytes a value, against 16 bytes per
// byte read and 1 MiB) a little on each side.
TEST(LectureFichier, CeQueLeTexteConstruitSuitSesOctets) {
  const auto repete = [](const QByteArray& debut, const QByteArray& motif, qint64 n, const QByteArray& fin = {}) {
    return debut + motif.repeated(static_cast<qsizetype>(n)) + fin;
  };
  // k one-letter columns over n rows of one value: 2k + 2n bytes, k times n cells.
  const auto entete = [&](qint64 k) { return repete("c", ";c", k - 1, "\n"); };
  const auto ligneDe = [&](qint64 k) { return repete("1", ";1", k - 1, "\n"); };
  const struct {
    const char* cas;
    QByteArray octets;
    qsizetype colonnes;  // columns read, or -1 for the reason below
    qsizetype lignes = 0;
    RaisonImport raison = RaisonImport::tropGros;
  } cas[] = {
      {"deux lignes de 10 000 colonnes (40 Ko)", entete(10'000) + ligneDe(10'000), -1},
      {"900 colonnes sur une ligne", entete(900) + ligneDe(900), 900, 1},
      {"1 100 colonnes sur une ligne", entete(1100) + ligneDe(1100), -1},
      {"6 000 colonnes sur 100 lignes", entete(6000) + repete("", ligneDe(6000), 100), 6000, 100},
      {"16 384 colonnes sur 100 lignes", entete(16'384) + repete("", ligneDe(16'384), 100), 16'384, 100},
      // 500 columns: 500 n cells for 1,000 + 2n bytes.
      {"la plus grande table d'une ligne courte", entete(500) + repete("", "1\n", 2274), 500, 2274},
      {"la plus petite refusée", entete(500) + repete("", "1\n", 2275), -1},
      {"en-tête de 2 000 colonnes sur un million de lignes d'une valeur", entete(2000) + repete("", "1\n", 999'999), -1},
      {"en-têtes vides au-delà", repete("a;b", ";", 5000, "\n1;2\n"), 2, 1},
      {"une valeur loin au-delà des en-têtes", repete("a;b\n1", ";", 20'000, "x\n"), 3, 1},
      {"séparateurs vides au bout des lignes", repete("a;b\n", repete("1;2", ";", 5000, "\n"), 1000), 2, 1000},
      {"20 Mo de lignes vides", repete("a\n", "\n", 20'000'000), -1, 0, RaisonImport::vide},
      {"20 Mo de lignes vides puis une valeur", repete("a\n", "\r\n ; \n", 4'000'000, "1\n"), 1, 1},
      // A row costs the import its respondent (48 bytes), the first
      // 1,398,101 rows aside: a million respondents of one one-letter answer
      // are read, five million are too many for their 10 MB.
      {"un million de lignes d'un caractère", repete("a\n", "x\n", 1'000'000), 1, 1'000'000},
      {"un million de lignes d'un chiffre", repete("a\n", "1\n", 1'000'000), 1, 1'000'000},
      {"5 000 000 de lignes d'un caractère", repete("a\n", "x\n", 5'000'000), -1},
      {"un million de lignes de dix caractères", repete("a\n", "123456789\n", 1'000'000), 1, 1'000'000},
      {"100 000 lignes de 20 colonnes", repete(entete(20), repete("1", ";22", 19, "\n"), 100'000), 20, 100'000},
      {"guillemet ouvert sur 10 Mo", repete("a\n\"", "b;\n", 3'500'000), 1, 1},
      {"textes distincts", repete("a\n", "0123456789abcdef0123456789abcdef-\n", 300'000), 1, 300'000},
  };
  for (const auto& c : cas) {
    if (c.colonnes < 0) {
      EXPECT_EQ(raisonDe([&] { lireFichier(QStringLiteral("x.csv"), c.octets); }), c.raison) << c.cas;
      continue;
    }
    const FichierLu lu = lireFichier(QStringLiteral("x.csv"), c.octets);
    EXPECT_EQ(lu.entetes.size(), c.colonnes) << c.cas;
    EXPECT_EQ(lu.nombreLignes, c.lignes) << c.cas;
  }
  // Whatever the reader: the table the cleaning makes is weighed against
  // the bytes read (2,000 columns: 524 rows within a million cells).
  const auto large = [](qsizetype lignes, qint64 octets) {
    FichierLu lu = FichierLu::depuisLignes(QStringList(2000, QStringLiteral("c")), QList<LigneLue>(lignes, {t("1")}));
    lu.octetsLus = octets;
    return lu;
  };
  EXPECT_EQ(nettoyer(large(524, 0)).nombreLignes, 524);
  EXPECT_EQ(raisonDe([&] { nettoyer(large(525, 0)); }), RaisonImport::tropGros);
  EXPECT_EQ(nettoyer(large(525, 1000)).nombreLignes, 525);
}

// The text is decoded a piece at a time: characters of several bytes, and
// malformed ones, across the ends of pieces read as the whole text would.
TEST(LectureFichier, DecodageParMorceaux) {
  std::mt19937 alea(11);
  const QByteArray motifs[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "a", ";", "\n", "\"", "\xE2\x82", "\xFF"};
  for (const bool marque : {false, true}) {
    QByteArray octets = marque ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    octets += "a;b\n";
    while (octets.size() < 300'000) {
      // Without the mark the file must stay UTF-8: no malformed sequence.
      const auto k = alea() % (marque ? std::size(motifs) : std::size(motifs) - 2);
      octets += motifs[k];
    }
    const QString attendu = marque ? QString::fromUtf8(octets.sliced(3)) : QString::fromUtf8(octets);
    EXPECT_EQ(decoder(octets), attendu) << marque;
    const FichierLu lu = lireCsv(octets);
    const FichierLu entier = lireCsv(QByteArray("\xFF\xFE") +
                                     QByteArray(reinterpret_cast<const char*>(attendu.utf16()), attendu.size() * 2));
    EXPECT_EQ(essais::lignes(lu), essais::lignes(entier)) << marque;
  }
}

QString typeDe(QList<const char*> valeurs) {
  QList<LigneLue> lignes;
  for (const char* v : valeurs) lignes.append({v ? Cellule(u(v)) : rien});
  return detecterColonnes(FichierLu::depuisLignes({"x"}, lignes), {}, {}).at(0).type;
}

TEST(LectureFichier, Detection) {
  const struct { QList<const char*> valeurs; const char* type; } cas[] = {
      {{"1", "2", "3"}, "nombre"},
      {{"a", "b", "a", "b"}, "choix_unique"},
      {{"a", "b", "c"}, "texte"},
      {{"a", "b", "c", "a", "b", "c"}, "choix_unique"},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "x"}, "nombre"},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "x", "y"}, "texte"},
      {{"2024-01-31", "31/01/2024"}, "date"},
      {{"2024-01-31", "31/01/2024", "hier"}, "texte"},
      {{"2024-01-31", "2024-01-31", "hier", "hier"}, "choix_unique"},
      {{nullptr, nullptr}, "texte"},
      {{"1,5", "2 000", nullptr, "12 %"}, "nombre"},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "a", "b", "c", "d", "e", "f", "g", "h", "i",
        "j", "k", "l", "m"},
       "texte"},  // thirteen distinct values
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j",
        "k", "l"},
       "choix_unique"},  // twelve, each twice
      {{"Oui", "oui"}, "choix_unique"},
  };
  for (qsizetype i = 0; i < std::ssize(cas); ++i)
    EXPECT_EQ(typeDe(cas[i].valeurs), QString::fromLatin1(cas[i].type)) << "cas " << i;
  // Value labels make a categorical column, whatever its cells.
  FichierLu lu = FichierLu::depuisLignes({"x"}, {{t("1")}, {t("2")}, {t("3")}});
  lu.modalites = QList<std::optional<QList<Modalite>>>{QList<Modalite>{}};
  EXPECT_EQ(detecterColonnes(lu, {}, {}).at(0).type, u("choix_unique"));
}

TEST(LectureFichier, NomsDeVariables) {
  const struct { const char* entete; int numero; const char* nom; } cas[] = {
      {"Âge (années)", 1, "age_annees"},
      {"2e vague", 1, "v_2e_vague"},
      {"   ", 3, "colonne_3"},
      {"__--__", 7, "colonne_7"},
      {"Prénom de l'enquêté", 1, "prenom_de_l_enquete"},
      {"Ville 🌍 natale", 1, "ville_natale"},
      {"🌍", 2, "colonne_2"},
      {"ÇA VA ? OUI", 1, "ca_va_oui"},
      {"abcdefghijklmnopqrstuvwxyzabcde fghij", 1, "abcdefghijklmnopqrstuvwxyzabcde"},  // cut to 32, final "_" removed
      {"Straße", 1, "stra_e"},
      {"\uFEFFnom ", 1, "nom"},
  };
  for (const auto& c : cas) EXPECT_EQ(nomDeVariable(u(c.entete), c.numero), u(c.nom)) << c.entete;
}

TEST(LectureFichier, PropositionsEtVariablesDuProjet) {
  FichierLu lu = FichierLu::depuisLignes({"Sexe", "Sexe", "Q12", "q3_autre", "", "sexe ", "Âge déclaré", "Région", "v_1"},
                                         {{t("H"), t("F"), t("1"), t("x"), t("y"), t("a"), t("2"), t("Nord"), t("z")}});
  lu.libelles = QStringList{"", "  Sexe du parent ", "", "", "", "", "", "", ""};
  const Variable sexe{u("v-sexe"), u("Sexe"), u("Sexe"), u("choix_unique"), {}, {}, {}};
  const Variable age{u("v-age"), u("age"), u(" Âge déclaré "), u("nombre"), {}, {}, {}};
  const QStringList pris = {u("Sexe"), u("age"), u("region"), u("region_2")};
  const auto colonnes =
      detecterColonnes(lu, {sexe, age}, [&](const QString& n) { return pris.contains(n); });
  QStringList noms, types;
  for (const auto& c : colonnes) noms << c.nom, types << c.type;
  // "Sexe" matches the project's variable, twice (a match is no conflict); a
  // header matching a label takes the variable's name; "Région" is taken
  // twice in the project; "Q12" and "q3_autre" are reserved forms.
  EXPECT_EQ(noms, QStringList({"Sexe", "Sexe", "col_q12", "col_q3_autre", "colonne_5", "Sexe", "age", "region_3", "v_1"}));
  EXPECT_EQ(colonnes[0].existante, sexe);
  EXPECT_EQ(colonnes[6].existante, age);
  EXPECT_EQ(types[6], u("nombre"));
  EXPECT_FALSE(colonnes[2].existante);
  EXPECT_EQ(colonnes[1].libelle, u("Sexe du parent"));
  EXPECT_EQ(colonnes[0].libelle, u("Sexe"));
  EXPECT_EQ(colonnes[4].libelle, u(""));
  // Two new columns with the same header.
  const FichierLu deux = FichierLu::depuisLignes({"Ville", "ville", "Ville"}, {{t("a"), t("b"), t("c")}});
  QStringList n2;
  for (const auto& c : detecterColonnes(deux, {}, {})) n2 << c.nom;
  EXPECT_EQ(n2, QStringList({"ville", "ville_2", "ville_3"}));
}

TEST(LectureFichier, Nombres) {
  using N = std::optional<NombreLu>;
  const struct { const char* texte; N attendu; } cas[] = {
      {"1 234,5", 1234.5},   {"1.234,5", 1234.5},   {"1,234.5", 1234.5},  {"12 %", qint64{12}},
      {"3,0", qint64{3}},    {"-.5", -0.5},         {"1,234,567", {}},   {"abc", {}},
      {"", {}},              {"1e400", {}},         {"9007199254740993", qint64{9007199254740993}},
      {"-9223372036854775808", std::numeric_limits<qint64>::min()},
      {"9223372036854775808", 9223372036854775808.0},  // past 64 bits: a real
      {"1e15", 1e15},        {"999999999999999.0", qint64{999999999999999}}, {"2.5e3", qint64{2500}},
      {"+7", qint64{7}},     {"\u00a012\u202f000\u00a0", qint64{12000}}, {"١٢", {}}, {"12%%", {}},
  };
  for (const auto& c : cas) EXPECT_EQ(lireNombreExact(u(c.texte)), c.attendu) << c.texte;
  // Short decimals are read by a fast path: the same value as the full
  // reading of the same digits with a spare space (which takes the long way).
  std::mt19937_64 hasard(7);
  for (int i = 0; i < 200000; ++i) {
    const int avant = static_cast<int>(hasard() % 9), apres = static_cast<int>(hasard() % 8);
    QString t = hasard() % 2 ? u("-") : QString();
    for (int k = 0; k < avant; ++k) t += QChar(u'0' + static_cast<char16_t>(hasard() % 10));
    t += hasard() % 2 ? u(",") : u(".");
    for (int k = 0; k < apres; ++k) t += QChar(u'0' + static_cast<char16_t>(hasard() % 10));
    ASSERT_EQ(lireNombreExact(t), lireNombreExact(t + u(" "))) << t.toStdString();
  }
}

// The table Python's csv module read back from a file, empty cells as none.
QList<QList<Cellule>> tableJson(const char* nom) {
  QList<QList<Cellule>> table;
  for (const auto& ligne : QJsonDocument::fromJson(reference(nom)).array()) {
    QList<Cellule> l;
    for (const auto& c : ligne.toArray()) l.append(c.toString().isEmpty() ? rien : Cellule(c.toString()));
    table.append(l);
  }
  return table;
}

QList<QList<Cellule>> tableLue(const FichierLu& lu) {
  QList<QList<Cellule>> table;
  QList<Cellule> entetes;
  for (const QString& e : lu.entetes) entetes.append(e.isEmpty() ? rien : Cellule(e));
  table.append(entetes);
  for (const LigneLue& l : essais::lignes(lu)) table.append(l);
  return table;
}

TEST(LectureFichier, FichiersDesAutresProgrammes) {
  for (const char* nom : {"import_python.csv", "import_python.tsv", "import_python_cp1252.csv"}) {
    const FichierLu lu = lireFichier(QString::fromLatin1(nom), reference(nom));
    EXPECT_EQ(tableLue(lu), tableJson((std::string(nom) + ".json").c_str())) << nom;
  }
  // The workbook LibreOffice made of the CSV holds the same table.
  const FichierLu classeur = lireFichier(QStringLiteral("import.xlsx"), reference("import_libreoffice.xlsx"));
  EXPECT_EQ(tableLue(classeur), tableJson("import_python.csv.json"));
  const auto colonnes = detecterColonnes(classeur, {}, {});
  QStringList noms, types;
  for (const auto& c : colonnes) noms << c.nom, types << c.type;
  EXPECT_EQ(noms, QStringList({"id", "age_annees", "sexe", "commentaire", "date_d_entretien", "revenu"}));
  // "Femme", "Homme", "femme": three distinct texts among five cells.
  EXPECT_EQ(types, QStringList({"nombre", "nombre", "texte", "texte", "date", "texte"}));
}

}  // namespace
}  // namespace tessamuro
