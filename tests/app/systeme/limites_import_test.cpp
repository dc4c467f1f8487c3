// The bounded readers refuse files and contents that are too large, ZIP bombs
// of one or many entries, and entry names that would leave the target folder.
#include "systeme/limites_import.h"

#include "qt/zip_fabrique.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace tessamuro {
namespace {

using essais::EntreeFabriquee;
using essais::fabriquerZip;
using namespace limites_import;

constexpr std::int64_t Mio = 1024 * 1024;

// Runs `f` and returns the ErreurTailleImport it threw, failing when it threw none.
template <typename F>
std::optional<bool> tailleRefusee(F&& f) {
  try {
    f();
  } catch (const ErreurTailleImport& e) {
    // True means the decompressed size was refused, false the size of the file itself.
    return e.decompresse();
  }
  // An empty optional equals neither true nor false, so the caller's EXPECT_EQ is what fails when
  // nothing was thrown.
  return std::nullopt;
}

// The counterpart of tailleRefusee for archives refused for another reason than size; it gives the
// reason, or an empty optional when `f` returns normally.
template <typename F>
std::optional<RaisonErreurArchive> archiveRefusee(F&& f) {
  try {
    f();
  } catch (const ErreurArchive& e) {
    return e.raison();
  }
  return std::nullopt;
}

TEST(LireZipBorne, LitLesEntreesEtLeursContenus) {
  ArchiveZip archive = lireZipBorne(fabriquerZip({
      {.nom = "xl/workbook.xml", .donnees = "<workbook/>"},
      {.nom = "brut.txt", .donnees = "abc", .deflee = false},
      {.nom = "dossier/", .deflee = false},
      {.nom = "été.txt", .donnees = ""},
  }));
  ASSERT_EQ(archive.entrees().size(), 4u);
  EXPECT_EQ(archive.entrees()[0].nom, "xl/workbook.xml");
  EXPECT_EQ(archive.entrees()[0].tailleDeclaree, 11u);
  EXPECT_TRUE(archive.entrees()[2].dossier);
  // trouver gives a null pointer for an unknown name, so this is asserted before the results are
  // dereferenced below.
  ASSERT_NE(archive.trouver("brut.txt"), nullptr);
  EXPECT_EQ(archive.trouver("absent"), nullptr);
  EXPECT_EQ(contenuBorne(archive, *archive.trouver("xl/workbook.xml")), "<workbook/>");
  EXPECT_EQ(contenuBorne(archive, *archive.trouver("brut.txt")), "abc");
  EXPECT_EQ(contenuBorne(archive, *archive.trouver(QString::fromUtf8("été.txt"))), "");
  // The budget goes down by the bytes read: 11 for the workbook, 3 for brut.txt and 0 for the
  // empty entry.
  EXPECT_EQ(archive.budgetRestant(), budgetArchive - 14);
}

TEST(LireZipBorne, LitLesClasseursDuCorpus) {
  if (!QDir(TM_CORPUS "/xlsform").exists()) GTEST_SKIP() << "corpus absent";
  const QStringList classeurs = QDir(TM_CORPUS "/xlsform").entryList({"*.xlsx"}, QDir::Files);
  // A missing corpus skips the test, but a corpus folder without any workbook fails it, so that
  // the loop cannot pass by running zero times.
  ASSERT_FALSE(classeurs.isEmpty());
  for (const QString& nom : classeurs) {
    QFile fichier(QStringLiteral(TM_CORPUS "/xlsform/") + nom);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly)) << nom.toStdString();
    ArchiveZip archive = lireZipBorne(fichier.readAll());
    ASSERT_NE(archive.trouver("[Content_Types].xml"), nullptr) << nom.toStdString();
    // All entries are read from the same archive, so each workbook must also fit within the
    // archive's shared budget.
    for (const EntreeZip& entree : archive.entrees())
      EXPECT_EQ(contenuBorne(archive, entree).size(), static_cast<qsizetype>(entree.tailleDeclaree))
          << nom.toStdString() << " " << entree.nom.toStdString();
  }
}

TEST(LireZipBorne, CentMioExactementSontLusUnOctetDePlusEstRefuseSansLire) {
  // 100 bytes of headers for a one-letter name and one stored entry.
  QByteArray exacte = fabriquerZip({{.nom = "a", .zeros = limiteFichierZip - 100, .deflee = false}});
  ASSERT_EQ(exacte.size(), limiteFichierZip);
  EXPECT_EQ(lireZipBorne(std::move(exacte)).entrees().size(), 1u);

  // The content is no archive at all, so getting the file size refusal rather than `illisible`
  // shows that the size is checked before anything is parsed.
  EXPECT_EQ(tailleRefusee([] { lireZipBorne(QByteArray(limiteFichierZip + 1, 'x')); }), false);
}

TEST(LireZipBorne, UneArchiveMalFormeeEstIllisible) {
  EXPECT_EQ(archiveRefusee([] { lireZipBorne("ceci n'est pas une archive"); }),
            RaisonErreurArchive::illisible);
  QByteArray tronquee = fabriquerZip({{.nom = "a", .donnees = "abc"}});
  // This cuts into the 22-byte end record, which a ZIP reader needs to find the entries.
  tronquee.chop(10);
  EXPECT_EQ(archiveRefusee([&] { lireZipBorne(tronquee); }), RaisonErreurArchive::illisible);
}

TEST(ContenuBorne, UneTailleDeclareeAuDelaDuPlafondEstRefuseeAvantDeDecompresser) {
  // Decompressing would give 3 bytes and a wrong size: the refusal comes first.
  ArchiveZip archive = lireZipBorne(fabriquerZip(
      {{.nom = "a", .donnees = "abc", .deflee = false, .tailleDeclaree = limiteDecompresse + 1}}));
  EXPECT_EQ(tailleRefusee([&] { contenuBorne(archive, archive.entrees()[0]); }), true);
  // An unchanged budget shows that a refusal on the declared size charges nothing.
  EXPECT_EQ(archive.budgetRestant(), budgetArchive);
}

TEST(ContenuBorne, DeuxCentsMioExactementSontAcceptes) {
  // The ceiling is inclusive: an entry of exactly limiteDecompresse bytes is given in full.
  ArchiveZip archive = lireZipBorne(fabriquerZip({{.nom = "a", .zeros = limiteDecompresse}}));
  EXPECT_EQ(contenuBorne(archive, archive.entrees()[0]).size(), limiteDecompresse);
}

TEST(ContenuBorne, UneBombeQuiDeclareCentOctetsEstArreteeEnDecompressant) {
  ArchiveZip archive =
      lireZipBorne(fabriquerZip({{.nom = "bombe.xml", .zeros = 300 * Mio, .tailleDeclaree = 100}}));
  // The declared 100 bytes pass the check made beforehand, so the refusal has to come from
  // counting what is really inflated.
  EXPECT_EQ(tailleRefusee([&] { contenuBorne(archive, archive.entrees()[0]); }), true);
}

TEST(ContenuBorne, BeaucoupDEntreesSousLePlafondEpuisentLeBudgetDeLArchive) {
  // Each entry is under the per-entry ceiling; together they pass the budget.
  std::vector<EntreeFabriquee> entrees;
  for (int i = 0; i < 3; ++i) entrees.push_back({.nom = QByteArray::number(i), .zeros = 150 * Mio});
  ArchiveZip archive = lireZipBorne(fabriquerZip(entrees));
  // The two reads use 300 MiB of the budget, and the third would bring the total to 450 MiB.
  // Reading an entry does not give its share back once the content is returned.
  EXPECT_EQ(contenuBorne(archive, archive.entrees()[0]).size(), 150 * Mio);
  EXPECT_EQ(contenuBorne(archive, archive.entrees()[1]).size(), 150 * Mio);
  EXPECT_EQ(tailleRefusee([&] { contenuBorne(archive, archive.entrees()[2]); }), true);
}

// An entry inflates no further than its header declares: a 64 MiB bomb that
// says 4 MiB is stopped at 4 MiB, whichever reader takes it; an entry that
// says less than it holds is refused even far under the ceilings.
TEST(ContenuBorne, UneEntreeSArreteALaTailleQuElleDeclare) {
  ArchiveZip archive =
      lireZipBorne(fabriquerZip({{.nom = "bombe", .zeros = 64 * Mio, .tailleDeclaree = 4 * Mio},
                                 {.nom = "menteuse", .donnees = "abcdef", .tailleDeclaree = 5},
                                 {.nom = "juste", .zeros = 4 * Mio}}));
  // Counted outside the lambda, so the total is still there after the exception ends the loop.
  std::int64_t lus = 0;
  EXPECT_EQ(tailleRefusee([&] {
              FluxEntree flux(archive, archive.entrees()[0]);
              // An empty piece marks the end of the entry. The pieces handed out before the
              // refusal are real output, which is why their sum is checked against the declared 4
              // MiB.
              for (QByteArrayView m = flux.suivant(); !m.isEmpty(); m = flux.suivant()) lus += m.size();
            }),
            true);
  EXPECT_LE(lus, 4 * Mio);
  EXPECT_EQ(tailleRefusee([&] { contenuBorne(archive, archive.entrees()[0]); }), true);
  // Six bytes held against five declared: one byte too many is enough.
  EXPECT_EQ(tailleRefusee([&] { contenuBorne(archive, archive.entrees()[1]); }), true);
  // An honest entry with the same declared size as the first is still read, and the refusals
  // before it leave the archive usable.
  EXPECT_EQ(contenuBorne(archive, archive.entrees()[2]).size(), 4 * Mio);
}

// What the caller keeps bounds the entry too: an entry declaring more is
// refused before anything is decompressed, exactly that much is read.
TEST(ContenuBorne, CeQueGardeLAppelantBorneLEntree) {
  ArchiveZip archive = lireZipBorne(fabriquerZip({{.nom = "a", .donnees = "0123456789"}}));
  EXPECT_EQ(contenuBorne(archive, archive.entrees()[0], 10), "0123456789");
  const std::int64_t budget = archive.budgetRestant();
  EXPECT_EQ(tailleRefusee([&] { contenuBorne(archive, archive.entrees()[0], 9); }), true);
  // No piece is asked for here: the constructor itself refuses, before any call to suivant.
  EXPECT_EQ(tailleRefusee([&] { FluxEntree(archive, archive.entrees()[0], 9); }), true);
  EXPECT_EQ(archive.budgetRestant(), budget);
}

TEST(ContenuBorne, DonneesChiffreesOuAbimeesSontRefusees) {
  {
    // The archive opens normally; encryption is reported only when the entry's content is asked
    // for.
    ArchiveZip archive = lireZipBorne(fabriquerZip({{.nom = "a", .donnees = "abc", .chiffree = true}}));
    EXPECT_EQ(archiveRefusee([&] { contenuBorne(archive, archive.entrees()[0]); }),
              RaisonErreurArchive::chiffree);
  }
  {
    QByteArray octets = fabriquerZip({{.nom = "a", .donnees = "abc", .deflee = false}});
    // The entry is stored, so its bytes appear as they are, and a replacement of the same length
    // leaves every offset in the archive valid.
    octets.replace("abc", "abd");  // the stored data no longer matches its checksum
    ArchiveZip archive = lireZipBorne(octets);
    EXPECT_EQ(archiveRefusee([&] { contenuBorne(archive, archive.entrees()[0]); }),
              RaisonErreurArchive::abimee);
  }
  {
    QByteArray octets = fabriquerZip({{.nom = "a", .donnees = QByteArray(1000, 'x')}});
    // Offset 31 is the 30-byte local header plus the one-letter name.
    octets[31] = '\xff';  // the first byte of the deflate data: an invalid block type
    octets[32] = '\xff';
    ArchiveZip archive = lireZipBorne(octets);
    EXPECT_EQ(archiveRefusee([&] { contenuBorne(archive, archive.entrees()[0]); }),
              RaisonErreurArchive::abimee);
  }
}

// A reader that builds as it inflates holds one piece at a time; the
// checksum, known only at the end, fails the read after the last piece.
TEST(FluxEntree, DonneLeContenuEnMorceauxEtVerifieLaSommeALaFin) {
  // The pattern "0;1;2;..." keeps changing, so a piece lost, doubled or out of order would show in
  // the comparison.
  QByteArray motif;
  for (int i = 0; motif.size() < 5 * Mio; ++i) motif += QByteArray::number(i) + ';';
  // Deflated and stored entries must obey the same piece size and charge the budget alike.
  for (const bool deflee : {true, false}) {
    ArchiveZip archive = lireZipBorne(fabriquerZip({{.nom = "a", .donnees = motif, .deflee = deflee}}));
    FluxEntree flux(archive, archive.entrees()[0]);
    QByteArray lu;
    qsizetype plusGrand = 0;
    for (QByteArrayView m = flux.suivant(); !m.isEmpty(); m = flux.suivant()) {
      // Each piece is copied before the next is asked for.
      lu += m;
      plusGrand = std::max(plusGrand, m.size());
    }
    EXPECT_EQ(lu, motif) << deflee;
    EXPECT_LE(plusGrand, 64 * 1024) << deflee;
    EXPECT_EQ(archive.budgetRestant(), budgetArchive - motif.size()) << deflee;
  }
  QByteArray octets = fabriquerZip({{.nom = "a", .donnees = "abc", .deflee = false}});
  octets.replace("abc", "abd");
  ArchiveZip archive = lireZipBorne(octets);
  FluxEntree flux(archive, archive.entrees()[0]);
  // The altered data is handed out first, and only the following call throws. A caller must
  // therefore not treat what it has built as good until the empty piece has come.
  EXPECT_EQ(flux.suivant(), "abd");
  EXPECT_EQ(archiveRefusee([&] { flux.suivant(); }), RaisonErreurArchive::abimee);
}

TEST(LireZipBorne, UnNomRepeteDesigneSaPremiereEntree) {
  ArchiveZip archive = lireZipBorne(fabriquerZip({{.nom = "a", .donnees = "1"}, {.nom = "a", .donnees = "2"}}));
  EXPECT_EQ(contenuBorne(archive, *archive.trouver("a")), "1");
}

TEST(InflerBorne, LaLimiteExacteEstAccepteeUnOctetDePlusEstRefuse) {
  EXPECT_EQ(inflerBorne(essais::compresserZlib("0123456789"), 10), "0123456789");
  EXPECT_EQ(tailleRefusee([] { inflerBorne(essais::compresserZlib("0123456789a"), 10); }), true);
  // Zero is a real limit and not "no limit": one byte passes it, while the empty content below
  // fits.
  EXPECT_EQ(tailleRefusee([] { inflerBorne(essais::compresserZlib("a"), 0); }), true);
  EXPECT_EQ(inflerBorne(essais::compresserZlib(""), 0), "");
}

TEST(InflerBorne, UneBombeEstArreteeAuPlafond) {
  const QByteArray bombe = essais::zlibDeZeros(300 * Mio);
  EXPECT_LT(bombe.size(), 2 * Mio);  // a small file
  EXPECT_EQ(tailleRefusee([&] { inflerBorne(bombe, limiteDecompresse); }), true);
  // The same bytes inflate fully under a higher limit, so the stream is sound and the refusal
  // above came from the ceiling alone.
  EXPECT_EQ(inflerBorne(bombe, 300 * Mio).size(), 300 * Mio);
}

TEST(InflerBorne, DesDonneesAbimeesOuTronqueesSontRefusees) {
  const QByteArray bon = essais::compresserZlib(QByteArray(100000, 'z') + "fin");
  // Half a stream inflates to valid bytes but never reaches its end, and is refused rather than
  // returned as a shorter content.
  EXPECT_EQ(archiveRefusee([&] { inflerBorne(bon.first(bon.size() / 2), limiteDecompresse); }),
            RaisonErreurArchive::abimee);
  EXPECT_EQ(archiveRefusee([] { inflerBorne("pas du zlib", limiteDecompresse); }),
            RaisonErreurArchive::abimee);
  // No input at all is damaged data, unlike the compressed form of an empty content, which is
  // accepted.
  EXPECT_EQ(archiveRefusee([] { inflerBorne("", limiteDecompresse); }), RaisonErreurArchive::abimee);
  // What follows the end of the stream is not part of it.
  EXPECT_EQ(inflerBorne(essais::compresserZlib("abc") + "reste", 3), "abc");
}

TEST(CheminDansDossier, UnNomNeSortJamaisDuDossier) {
  EXPECT_EQ(cheminDansDossier("/tmp/cible", "sources/doc.txt"), "/tmp/cible/sources/doc.txt");
  // A final slash on the folder is not doubled, and a backslash in a name separates folders like a
  // slash. Below, "." and empty segments are dropped.
  EXPECT_EQ(cheminDansDossier("/tmp/cible/", "a\\b.txt"), "/tmp/cible/a/b.txt");
  EXPECT_EQ(cheminDansDossier("/tmp/cible", "./a//b"), "/tmp/cible/a/b");
  // A ".." is refused even where the path would come back inside, as in "a/..". Names that leave
  // nothing after cleaning, such as "./", are refused too, since they would designate the folder
  // itself.
  for (const char* nom : {"../x", "a/../../x", "a/..", "..\\x", "/etc/passwd", "\\x", "C:\\x",
                          "c:x", "", "/", "./", "a\0b"}) {
    // Both the pointer and the string_view stop at the null character, so the comparison is with
    // "a", which only the last name equals. It gets the explicit length 3 to keep the null inside
    // the QString; -1 measures the others up to their end.
    const QString texte = QString::fromUtf8(nom, nom == std::string_view("a\0b") ? 3 : -1);
    EXPECT_EQ(archiveRefusee([&] { cheminDansDossier("/tmp/cible", texte); }),
              RaisonErreurArchive::nomHorsDossier)
        << nom;
  }
}

TEST(CheminDansDossier, LesEntreesHostilesDUneArchiveSontRefusees) {
  ArchiveZip archive = lireZipBorne(fabriquerZip({
      {.nom = "ok/doc.txt", .donnees = "a"},
      {.nom = "../../.bashrc", .donnees = "b"},
      {.nom = "/etc/cron.d/x", .donnees = "c"},
      {.nom = "a\\..\\..\\x", .donnees = "d"},
  }));
  // Opening the archive keeps such names as they are, so a caller must pass each one through
  // cheminDansDossier before writing to it.
  ASSERT_EQ(archive.entrees().size(), 4u);
  EXPECT_EQ(cheminDansDossier("/tmp/cible", archive.entrees()[0].nom), "/tmp/cible/ok/doc.txt");
  for (std::size_t i = 1; i < archive.entrees().size(); ++i)
    EXPECT_EQ(archiveRefusee([&] { cheminDansDossier("/tmp/cible", archive.entrees()[i].nom); }),
              RaisonErreurArchive::nomHorsDossier)
        << archive.entrees()[i].nom.toStdString();
}

TEST(ErreurTailleImport, SaFormeTexteEstPourLesJournaux) {
  EXPECT_STREQ(ErreurTailleImport(true).what(), "ErreurTailleImport(décompressé)");
  EXPECT_STREQ(ErreurTailleImport(false).what(), "ErreurTailleImport(fichier)");
}

}  // namespace
}  // namespace tessamuro
