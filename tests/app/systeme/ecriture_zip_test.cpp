// The archive whose contents are made while it is written: the entries come
// out in order and whole, each content is made when its turn comes and let go
// before the next, a failure while making one reaches the caller, and a
// content whose length is not the one announced fails the archive.
#include "systeme/ecriture_zip.h"

#include "qt/outils_documents.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <stdexcept>

namespace tessamuro {
namespace {

using ecriture_zip::EntreeDifferee;

TEST(EcritureZipDifferee, EntreesDansLOrdreEtUneALaFois) {
  QByteArray grand(5 * 1024 * 1024, Qt::Uninitialized);
  QRandomGenerator graine(7);
  graine.fillRange(reinterpret_cast<quint32*>(grand.data()), grand.size() / 4);
  const QList<QPair<QString, QByteArray>> contenus{
      {"racine/LISEZ-MOI.txt", "Bonjour\n"},
      {"racine/réponses/001 Awa Koné/photo.jpg", grand},
      {"racine/vide.txt", ""},
      {"racine/texte.txt", QByteArray(300000, 'a')},
  };
  QStringList appels;
  // What the previous call handed out: only this copy may remain once the
  // writer asks for the next content.
  QByteArray precedent;
  std::vector<EntreeDifferee> entrees;
  for (qsizetype i = 0; i < contenus.size(); ++i) {
    const auto& [nom, contenu] = contenus[i];
    entrees.push_back({nom,
                       [&, nom, contenu] {
                         EXPECT_TRUE(precedent.isEmpty() || precedent.isDetached()) << nom.toStdString();
                         appels << nom;
                         precedent = QByteArray(contenu.constData(), contenu.size());
                         return precedent;
                       },
                       // The last one's length is not announced.
                       i + 1 < contenus.size() ? std::optional<qint64>(contenu.size()) : std::nullopt,
                       i == 1 ? 1 : 0});
  }
  const QByteArray zip = ecriture_zip::ecrireZipDiffere(entrees);
  QStringList noms;
  for (const auto& [nom, contenu] : contenus) noms << nom;
  EXPECT_EQ(appels, noms);
  const essais::Paquet paquet = essais::ouvrirPaquet(zip);
  EXPECT_EQ(paquet.noms, noms);
  for (const auto& [nom, contenu] : contenus) EXPECT_EQ(paquet.parties.at(nom), contenu) << nom.toStdString();

  const QString chemin = essais::ecrireSortie("ecriture_zip", "differee.zip", zip);
  essais::executer("unzip", {"-tqq", chemin});
  // Deflated, a name beyond ASCII flagged UTF-8, and no ZIP64 record where
  // the length was announced.
  const QString script =
      "import sys, zipfile\n"
      "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
      "    print(i.compress_type, i.flag_bits & 0x800, i.extract_version)\n";
  const QStringList lignes = essais::executer("python3", {"-c", script, chemin}).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lignes.size(), 4);
  EXPECT_EQ(lignes, (QStringList{"8 0 20", "8 2048 20", "8 0 20", "8 0 45"}));
}

TEST(EcritureZipDifferee, EchecDUnContenu) {
  struct Illisible : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  int appels = 0;
  const std::vector<EntreeDifferee> entrees{
      {"a.txt", [&] { return ++appels, QByteArray("a"); }, 1, 0},
      {"b.txt", [&]() -> QByteArray { ++appels; throw Illisible("b"); }, 1, 0},
      {"c.txt", [&] { return ++appels, QByteArray("c"); }, 1, 0},
  };
  EXPECT_THROW(ecriture_zip::ecrireZipDiffere(entrees), Illisible);
  EXPECT_EQ(appels, 2);
  // A content longer than announced is refused, not written short.
  const std::vector<EntreeDifferee> menteuse{{"a.txt", [] { return QByteArray("abc"); }, 2, 0}};
  EXPECT_THROW(ecriture_zip::ecrireZipDiffere(menteuse), std::logic_error);
}

// The deferred writer and the one over contents held in memory write the
// same entries.
TEST(EcritureZipDifferee, CommeLArchiveEnMemoire) {
  const std::vector<ecriture_zip::EntreeAEcrire> enMemoire{{"x/1.txt", "un", 0}, {"x/2.txt", QByteArray(9000, 'z'), 9}};
  std::vector<EntreeDifferee> differees;
  for (const auto& e : enMemoire) differees.push_back({e.nom, [c = e.contenu] { return c; }, e.contenu.size(), e.niveau});
  const QDateTime quand = QDateTime::fromSecsSinceEpoch(1709645407);
  EXPECT_EQ(essais::ouvrirPaquet(ecriture_zip::ecrireZipDiffere(differees, quand)).parties,
            essais::ouvrirPaquet(ecriture_zip::ecrireZip(enMemoire, quand)).parties);
}

}  // namespace
}  // namespace tessamuro
