// PDF pages rendered by the helper program in a process of its own: what it
// tells back is read within its bounds, a document of too many pages is
// refused before any page is rendered, a page that needs more memory or time
// than a page is given stops the helper and is refused while this program
// runs on, and a helper that cannot start is an unreadable document.
#include "systeme/pages_pdf.h"

#include "systeme/erreur_appareil.h"
#include "l10n/app_localizations.h"

#include <QLocale>

#include "qt/attendre.h"
#include "qt/pdf_fabrique.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

namespace tessamuro {
namespace {

using pages_pdf::FluxPages;

QByteArray nombre(std::uint32_t n) {
  QByteArray o(4, '\0');
  qToLittleEndian<quint32>(n, o.data());
  return o;
}

QByteArray page(const QByteArray& png) { return nombre(static_cast<std::uint32_t>(png.size())) + png; }

TEST(FluxPages, LesPagesAnnonceesArriventParMorceaux) {
  const QByteArray tout = nombre(2) + page("un") + page("deux");
  // Cut anywhere, the same pages come.
  for (qsizetype coupe = 0; coupe <= tout.size(); ++coupe) {
    FluxPages flux;
    ASSERT_TRUE(flux.recevoir(QByteArrayView(tout).first(coupe)));
    EXPECT_EQ(flux.complet(), coupe == tout.size());
    ASSERT_TRUE(flux.recevoir(QByteArrayView(tout).sliced(coupe)));
    EXPECT_TRUE(flux.complet()) << coupe;
    EXPECT_EQ(flux.pages(), (QList<QByteArray>{"un", "deux"}));
  }
}

TEST(FluxPages, CeQuiPasseLesBornesOuLeCompteRompt) {
  const struct {
    const char* nom;
    QByteArray octets;
    bool recu;
    bool complet;
  } cas[] = {
      {"nothing", {}, true, false},
      {"a page more than told", nombre(1) + page("a") + page("b"), false, false},
      {"a page announced beyond its bound", nombre(1) + nombre(static_cast<std::uint32_t>(pages_pdf::octetsPageMax + 1)),
       false, false},
      {"more pages told than read", nombre(pages_pdf::pagesMax + 1) + page("a"), false, false},
      {"a page cut short", nombre(1) + nombre(10) + "abc", true, false},
      {"no page", nombre(0), true, true},
  };
  for (const auto& c : cas) {
    FluxPages flux;
    EXPECT_EQ(flux.recevoir(c.octets), c.recu) << c.nom;
    EXPECT_EQ(flux.complet(), c.complet) << c.nom;
  }
  // Pages that together pass what is kept of a document.
  FluxPages flux;
  ASSERT_TRUE(flux.recevoir(nombre(pages_pdf::pagesMax)));
  const QByteArray grande(static_cast<qsizetype>(pages_pdf::octetsPageMax), 'x');
  bool recu = true;
  for (int i = 0; i < pages_pdf::pagesMax && recu; ++i) recu = flux.recevoir(page(grande));
  EXPECT_FALSE(recu);
  EXPECT_LE(flux.pages().size() * pages_pdf::octetsPageMax, pages_pdf::octetsMax);
}

// A document of `n` pages of `cote` points sharing one content stream.
QByteArray pages(int n, int cote = 20) {
  QByteArray enfants;
  std::vector<essais::ObjetPdf> objets;
  for (int i = 0; i < n; ++i) {
    enfants += QByteArray::number(10 + i) + " 0 R ";
    objets.push_back({10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(cote) + " " +
                                  QByteArray::number(cote) + "] /Contents 4 0 R >>"});
  }
  objets.push_back({1, "<< /Type /Catalog /Pages 2 0 R >>"});
  objets.push_back({2, "<< /Type /Pages /Kids [" + enfants + "] /Count " + QByteArray::number(n) + " >>"});
  objets.push_back({4, "<< >>", QByteArray("0 0 1 rg 0 0 10 10 re f"), true});
  return essais::fabriquerPdf(objets);
}

// One page that draws one stream of 16,000 letters 10,000 times: Qt PDF
// takes gigabytes for it, and ends on a std::bad_alloc it throws itself.
QByteArray pageQuiTraceDixMilleFois() {
  return essais::fabriquerPdf({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
          "/Contents [" + QByteArray("4 0 R ").repeated(10'000) + "] >>"},
      {4, "<< >>", "BT /F1 12 Tf 72 720 Td (" + QByteArray(16'000, 'a') + ") Tj ET", true},
      {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
  });
}

class PagesHorsProcessus : public ::testing::Test {
 protected:
  QString programme() const { return QDir(QCoreApplication::applicationDirPath()).filePath(pages_pdf::nomProgramme()); }
  QList<QByteArray> rendre(const QByteArray& pdf, const QString& autre = {}) {
    return essais::attendre(
        pages_pdf::pagesHorsProcessus(autre.isEmpty() ? programme() : autre, pdf, dossier_.filePath(QStringLiteral("tmp"))));
  }
  // The refusal's reason and sentence; fails the test when pages came.
  std::pair<RaisonErreurAppareil, QString> refus(const QByteArray& pdf, const QString& autre = {}) {
    try {
      const auto lues = rendre(pdf, autre);
      ADD_FAILURE() << lues.size() << " pages read";
    } catch (const ErreurAppareil& e) {
      return {e.raison(), e.message()};
    }
    return {RaisonErreurAppareil::lecture, {}};
  }
  bool copieLaissee() const { return !QDir(dossier_.filePath(QStringLiteral("tmp"))).isEmpty(); }

  QTemporaryDir dossier_;
};

// Pages as large as a sheet: Qt's thread pool, which Qt hands large images
// to, once kept the helper waiting forever at the third page.
TEST_F(PagesHorsProcessus, LesPagesDuDocumentEnOrdre) {
  const QList<QByteArray> lues = rendre(pages(3, 595));
  ASSERT_EQ(lues.size(), 3);
  for (const QByteArray& png : lues) {
    const QImage image = QImage::fromData(png, "PNG");
    EXPECT_EQ(image.size(), QSize(1240, 1240));
    // White paper, the blue square drawn in its corner.
    EXPECT_EQ(image.pixel(600, 600), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(5, 1235), qRgb(0, 0, 255));
  }
  EXPECT_FALSE(copieLaissee());
}

TEST_F(PagesHorsProcessus, TropDePagesSontRefuseesAvantToutRendu) {
  EXPECT_EQ(rendre(pages(pages_pdf::pagesMax, 2)).size(), pages_pdf::pagesMax);
  const auto [raison, message] = refus(pages(pages_pdf::pagesMax + 1, 2));
  EXPECT_EQ(raison, RaisonErreurAppareil::pdfTropDePages);
  // The sentence gives the document's count and the bound, in both languages.
  EXPECT_EQ(message, AppLocalizations::of().pdfTropDePages(pages_pdf::pagesMax + 1, pages_pdf::pagesMax));
  for (const char* langue : {"fr", "en"}) {
    const QString phrase =
        app_localizations::lookupAppLocalizations(QLocale(QString::fromLatin1(langue))).pdfTropDePages(201, 200);
    EXPECT_TRUE(phrase.contains(QStringLiteral("201")) && phrase.contains(QStringLiteral("200"))) << langue;
  }
  // 10,000 pages from 1 MB: refused as soon as counted.
  EXPECT_EQ(refus(pages(10'000)).first, RaisonErreurAppareil::pdfTropDePages);
  EXPECT_FALSE(copieLaissee());
}

TEST_F(PagesHorsProcessus, UnePageTropLourdeArreteLAideEtLeProgrammeContinue) {
  const auto [raison, message] = refus(pageQuiTraceDixMilleFois());
  EXPECT_EQ(raison, RaisonErreurAppareil::pdfTropLourd);
  EXPECT_EQ(message,
            AppLocalizations::of().pdfTropLourd(1, pages_pdf::memoireMax >> 20, pages_pdf::delaiParPage.count()));
  EXPECT_FALSE(copieLaissee());
  // The next document is read as if nothing had happened.
  EXPECT_EQ(rendre(pages(1)).size(), 1);
}

// A helper slow to start (Qt loaded on a busy machine) is not a page too
// heavy: the time of a page counts from the document's opening.
TEST_F(PagesHorsProcessus, UneAideLenteADemarrerRendSesPages) {
  const QString lente = dossier_.filePath(QStringLiteral("lente.sh"));
  QFile script(lente);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  const std::int64_t attente = pages_pdf::delaiParPage.count() + 2;
  script.write("#!/bin/sh\nsleep " + QByteArray::number(attente) + "\nexec '" + programme().toUtf8() + "' \"$@\"\n");
  script.close();
  ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  ASSERT_LT(attente, pages_pdf::delaiOuverture.count());
  EXPECT_EQ(rendre(pages(2), lente).size(), 2);
  EXPECT_FALSE(copieLaissee());
}

TEST_F(PagesHorsProcessus, SansAideOuSansDocumentRienNEstLu) {
  EXPECT_EQ(refus(pages(1), dossier_.filePath(QStringLiteral("absent"))).first, RaisonErreurAppareil::pdfIllisible);
  EXPECT_EQ(refus("ceci n'est pas un PDF").first, RaisonErreurAppareil::pdfIllisible);
  EXPECT_EQ(refus(QByteArray()).first, RaisonErreurAppareil::pdfIllisible);
  EXPECT_FALSE(copieLaissee());
}

}  // namespace
}  // namespace tessamuro
