// The paper screen: a photographed blank page added to the template
// (decoded, straightened and its boxes searched on workers, encoded as PNG
// and stored), with the longest wait of the interface's event loop meanwhile
// (aims: under 1 s, the loop answering within 50 ms); a tap on an annotated
// page of 100 zones that changes one zone and repaints it (aim: under 16 ms,
// the scaled page picture being kept between paints); and a scanned PDF of
// 12 filled pages attached: rendered by the device services, sorted by page
// code and every copy read and stored (aim: under 0.5 s a page, the loop
// answering meanwhile).
#include "appareil_reel.h"
#include "design/page_annotee.h"
#include "design/theme.h"
#include "features/papier/papier_page.h"
#include "l10n/app_localizations.h"
#include "papier/cases.h"
#include "papier/images.h"
#include "papier/papier.h"
#include "papier/vision.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/exemple_questionnaire.h"
#include "questionnaire/sortie_pdf.h"
#include "questionnaire/types.h"

#include "boucle_mesuree.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>

using namespace tessamuro;

namespace {

QByteArray lire(const char* nom) {
  QFile f(QStringLiteral(TM_SOURCES "/tests/app/papier/references/") + QString::fromLatin1(nom));
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

class Photographe : public essais::AppareilMuet {
 public:
  QByteArray photo;
  QCoro::Task<std::optional<FichierRecu>> photographierDocument() override {
    co_return FichierRecu{QStringLiteral("page.jpg"), photo, QStringLiteral("image/jpeg"), std::nullopt};
  }
};

Questionnaire questionnaire() {
  Section s{.id = "s1"};
  for (int i = 1; i <= 8; ++i) {
    Question q{.id = QStringLiteral("q%1").arg(i), .type = "choix_unique"};
    q.texte.definir("fr", QStringLiteral("Question %1").arg(i));
    for (int k = 1; k <= 3; ++k) {
      ReponseProposee r{.code = QString::number(k)};
      r.libelle.definir("fr", QStringLiteral("Réponse %1").arg(k));
      q.reponses.push_back(r);
    }
    s.questions.push_back(q);
  }
  Questionnaire q = Questionnaire::vide("Banc");
  q.sections = {s};
  return q;
}

// A photo of a printed page (2400 pixels on its longer side once decoded).
void BM_PageViergeAjoutee(benchmark::State& etat) {
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("b.tessamuro"));
  FichierProjet::creer(chemin, QStringLiteral("B")).fermer();
  FichierProjet::avec(chemin, [](FichierProjet& f) {
    f.enregistrerQuestionnaire(questionnaire());
    f.publierQuestionnaire();
  });
  Photographe appareil;
  appareil.photo = lire("photo_ex1_p1_coche_rot-8.jpg");
  PapierPage page(chemin, appareil, QStringLiteral("banc"));
  page.resize(1280, 720);
  page.show();
  double pire = 0;
  for (auto _ : etat) {
    pire = std::max(pire, banc::attenteMaximale([&]() -> QCoro::Task<> { co_await page.numeriserVierge(); }));
    etat.PauseTiming();
    page.retirerPage(0);
    etat.ResumeTiming();
  }
  etat.counters["attente_max_ms"] = pire;
}
BENCHMARK(BM_PageViergeAjoutee)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// 100 boxes in 10 rows over a straightened page shown 460 wide; each tap
// turns the tapped box to the other kind, as linking it does, and the page
// is repainted at once.
void BM_ToucheSurCentZones(benchmark::State& etat) {
  const QByteArray png =
      images::encoderPng(images::traiterDroite(*images::decoderPhoto(lire("photo_ex1_p1_coche_rot-8.jpg")))->image);
  std::vector<TmZonePage> zones;
  for (int i = 0; i < 100; ++i)
    zones.push_back({60.0 + 45 * (i % 10), 120.0 + 60 * (i / 10), 9, 9, TmGenreZone::libre});
  TmPageAnnotee* vue = nullptr;
  TmPageAnnotee page({.image = png, .zones = zones, .libelle = QStringLiteral("Page 1"), .surZone = [&](int i) {
                        zones[size_t(i)].genre = zones[size_t(i)].genre == TmGenreZone::libre ? TmGenreZone::reliee
                                                                                              : TmGenreZone::libre;
                        vue->setZones(zones);
                      }});
  vue = &page;
  TmTheme::appliquer(&page, TmTheme::clair());
  page.resize(460, page.heightForWidth(460));
  page.show();
  // Painted into a picture of the screen's size: every paint runs in full.
  QImage ecran(page.size(), QImage::Format_ARGB32_Premultiplied);
  QElapsedTimer premiere;
  premiere.start();
  page.render(&ecran);
  etat.counters["premiere_peinture_ms"] = double(premiere.nsecsElapsed()) / 1e6;
  int n = 0;
  for (auto _ : etat) {
    const TmZonePage& z = zones[size_t(n++ % 100)];
    const QPointF ici = QPointF(z.x + 4, z.y + 4) * page.echelle();
    QMouseEvent appui(QEvent::MouseButtonPress, ici, page.mapToGlobal(ici), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent relache(QEvent::MouseButtonRelease, ici, page.mapToGlobal(ici), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&page, &appui);
    QApplication::sendEvent(&page, &relache);
    page.render(&ecran);
  }
}
BENCHMARK(BM_ToucheSurCentZones)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- A scanned batch attached ------------------------------------------------------------------

const QString idProjet = QStringLiteral("5b1d7c2e-0a4f-4c3b-9e61-2f8a7d3c4b10");

QByteArray ressource(const char* nom) {
  QFile f(QString::fromLatin1(nom));
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// The example questionnaire printed for the benchmark's project, in
// `exemplaires` numbered copies (none: the blank form).
sortie_pdf::QuestionnaireImprime impression(int exemplaires) {
  const InfosSortie infos{.idProjet = idProjet, .version = 1, .langue = "fr", .exemplaire = std::nullopt};
  const AppLocalizations& fr = app_localizations::lookupAppLocalizations(QLocale(QLocale::French));
  return sortie_pdf::QuestionnaireImprime(exemple::complet(), infos, types::libellesSortie(fr), std::nullopt,
                                          ressource(":/polices/Inter-Bold.otf"),
                                          ressource(":/polices/Inter-Regular.otf"), exemplaires);
}

// A project whose template was made from the blank printed pages.
void preparerProjet(const QString& chemin) {
  FichierProjet::creer(chemin, QStringLiteral("Lot")).fermer();
  FichierProjet::avec(chemin, [](FichierProjet& f) {
    f.definirInfo(QStringLiteral("id"), idProjet);
    f.enregistrerQuestionnaire(exemple::complet());
    f.publierQuestionnaire();
  });
  const sortie_pdf::QuestionnaireImprime vierge = impression(0);
  for (int i = 0; i < vierge.nombrePages(); ++i) {
    const QImage rendue = vierge.image(i, 144).convertToFormat(QImage::Format_RGBA8888);
    const ImageGris image = ImageGris::depuisRgba(
        QByteArray(reinterpret_cast<const char*>(rendue.constBits()), rendue.sizeInBytes()), rendue.width(),
        rendue.height());
    const PageTraitee page = *images::traiterDroite(image);
    std::vector<ZoneCase> cases;
    for (const Cadre& c : vision::detecterCases(page.image))
      cases.push_back(ZoneCase{c, vision::encreCase(page.image, c), {}, {}});
    FichierProjet::avec(chemin, [&](FichierProjet& f) {
      papier::ajouterPageVierge(f, masque::casesAttendues(*f.questionnairePublie(), "Oui", "Non"), cases,
                                images::encoderPng(page.image), page.avecReperes, f.versionPubliee());
    });
  }
}

// Six numbered copies of two pages, scanned at 200 dots per inch as JPEG
// and put into one PDF by img2pdf. Ticks would change nothing of the work:
// every box of the template is measured on every page.
QByteArray pdfDeDouzePages(const QTemporaryDir& dossier) {
  const sortie_pdf::QuestionnaireImprime doc = impression(6);
  QStringList fichiers;
  for (int i = 0; i < doc.nombrePages(); ++i) {
    const QImage page = doc.image(i, 200).convertToFormat(QImage::Format_Grayscale8);
    const QString nom = dossier.filePath(QStringLiteral("page%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0')));
    page.save(nom, "JPEG", 85);
    fichiers << nom;
  }
  const QString pdf = dossier.filePath(QStringLiteral("lot.pdf"));
  QProcess::execute(QStringLiteral("img2pdf"), QStringList(fichiers) << QStringLiteral("--imgsize")
                                                                     << QStringLiteral("200dpi") << QStringLiteral("-o")
                                                                     << pdf);
  QFile f(pdf);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Hands over the PDF when files are asked for; its pages are rendered by the
// device services of this computer.
class Scanner : public essais::AppareilMuet {
 public:
  explicit Scanner(const QString& dossier) : reel_(dossier, QStringLiteral("banc")) {}
  QByteArray pdf;
  QCoro::Task<QList<FichierRecu>> choisirDocumentsRemplis() override {
    QList<FichierRecu> fichiers{FichierRecu{QStringLiteral("lot.pdf"), pdf, QStringLiteral("application/pdf"), std::nullopt}};
    co_return fichiers;
  }
  QCoro::Task<QList<QByteArray>> pagesDuPdf(QByteArray octets) override { return reel_.pagesDuPdf(std::move(octets)); }

 private:
  AppareilReel reel_;
};

void BM_LotPdfDeDouzePages(benchmark::State& etat) {
  QTemporaryDir dossier;
  const QString modele = dossier.filePath(QStringLiteral("modele.tessamuro"));
  preparerProjet(modele);
  Scanner appareil(dossier.filePath(QStringLiteral("tmp")));
  appareil.pdf = pdfDeDouzePages(dossier);
  if (appareil.pdf.isEmpty()) {
    etat.SkipWithError("img2pdf did not make the PDF");
    return;
  }
  double pire = 0;
  double total = 0;
  int lus = 0;
  int n = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    const QString chemin = dossier.filePath(QStringLiteral("lot-%1.tessamuro").arg(n++));
    QFile::copy(modele, chemin);
    auto page = std::make_unique<PapierPage>(chemin, appareil, QStringLiteral("banc"));
    page->resize(1280, 720);
    page->show();
    page->choisirOnglet(PapierPage::Onglet::numeriser);
    QApplication::processEvents();
    etat.ResumeTiming();
    QElapsedTimer montre;
    montre.start();
    pire = std::max(pire, banc::attenteMaximale([&]() -> QCoro::Task<> { co_await page->joindreRemplis(); }));
    total += double(montre.nsecsElapsed()) / 1e6;
    etat.PauseTiming();
    lus = int(page->lectures().size());
    page.reset();
    etat.ResumeTiming();
  }
  etat.counters["attente_max_ms"] = pire;
  etat.counters["copies_lues"] = lus;
  etat.counters["ms_par_page"] = total / (double(etat.iterations()) * 12);
}
BENCHMARK(BM_LotPdfDeDouzePages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
