// What the paper screen's tests share: a device that hands over the pictures
// queued for it and the files chosen for attaching (PDF pages rendered by the
// real device services), projects with a published questionnaire (or as the
// committed photos were printed for), templates made from printed blank
// pages, printed pages filled with ticks, and the screen opened on a project.
#pragma once

#include "appareil_reel.h"
#include "features/papier/papier_page.h"
#include "papier/cases.h"
#include "papier/images.h"
#include "papier/vision.h"
#include "qt/appareil_muet.h"
#include "qt/exemple_papier.h"
#include "qt/exemple_questionnaire.h"
#include "qt/outils_documents.h"
#include "qt/vues_essais.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <ostream>

// Texts shown as text in the failures of these tests.
inline void PrintTo(const QString& t, std::ostream* os) { *os << '"' << t.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{';
  for (const QString& t : l) *os << " \"" << t.toStdString() << '"';
  *os << " }";
}

namespace tessamuro::essais {

// Hands out the queued pictures, one per photograph asked; nothing once empty.
class Photographe : public AppareilMuet {
 public:
  std::deque<FichierRecu> photos;
  int demandes = 0;
  QCoro::Task<std::optional<FichierRecu>> photographierDocument() override {
    ++demandes;
    if (photos.empty()) co_return std::nullopt;
    FichierRecu f = photos.front();
    photos.pop_front();
    co_return f;
  }
  void ajouter(const QByteArray& octets, const QString& nom = QStringLiteral("page.png")) {
    photos.push_back({nom, octets, QStringLiteral("image/png"), std::nullopt});
  }
};

// Besides the photographs, the files chosen for attaching; PDF files are
// rendered by the device services of this computer.
class Deposant : public Photographe {
 public:
  QList<FichierRecu> choisis;
  int choix = 0;
  Deposant() : reel_(dossier_.filePath(QStringLiteral("tessamuro")), QStringLiteral("poste-1")) {}
  QCoro::Task<QList<FichierRecu>> choisirDocumentsRemplis() override {
    ++choix;
    QList<FichierRecu> c = choisis;
    co_return c;
  }
  QCoro::Task<QList<QByteArray>> pagesDuPdf(QByteArray pdf) override { return reel_.pagesDuPdf(std::move(pdf)); }
  void joindre(const QByteArray& octets, const QString& nom, const QString& type = QStringLiteral("image/png")) {
    choisis.append({nom, octets, type, std::nullopt});
  }

 private:
  QTemporaryDir dossier_;
  AppareilReel reel_;
};

// The pages of a questionnaire as printed, rendered at 2 pixels per point.
inline std::vector<QByteArray> pagesImprimees(const Questionnaire& q) {
  const InfosSortie infos{.idProjet = projetExemple, .version = 1, .langue = "fr", .exemplaire = std::nullopt};
  const AppLocalizations& fr = app_localizations::lookupAppLocalizations(QLocale(QLocale::French));
  const sortie_pdf::QuestionnaireImprime doc(q, infos, types::libellesSortie(fr), std::nullopt, policeGrasse(),
                                             policeNormale(), 1);
  std::vector<QByteArray> pages;
  for (int i = 0; i < doc.nombrePages(); ++i) pages.push_back(encoder(doc.image(i, 144)));
  return pages;
}

// Eighteen questions of three answers and no written one: their 54 boxes
// take two printed pages.
inline Questionnaire questionnaireDeuxPages() {
  Section s{.id = "s1", .titre = exemple::fe("Marché", "Market")};
  for (int i = 1; i <= 18; ++i)
    s.questions.push_back(Question{.id = QStringLiteral("q%1").arg(i),
                                   .type = "choix_unique",
                                   .texte = exemple::fe(QStringLiteral("Achetez-vous le produit %1 ?").arg(i),
                                                        QStringLiteral("Do you buy product %1?").arg(i)),
                                   .reponses = {exemple::rep("1", "Oui", "Yes"), exemple::rep("2", "Non", "No"),
                                                exemple::rep("3", "Parfois", "Sometimes")}});
  return Questionnaire{.sections = {s}, .titre = exemple::fe("Marché", "Market"), .langues = {"fr", "en"}};
}

class ProjetPapier {
 public:
  // A project; with a questionnaire, saved and published.
  explicit ProjetPapier(const std::optional<Questionnaire>& q = exemple::complet()) {
    chemin_ = dossier_.filePath(QStringLiteral("papier.tessamuro"));
    FichierProjet::creer(chemin_, QStringLiteral("Papier")).fermer();
    if (q)
      FichierProjet::avec(chemin_, [&](FichierProjet& f) {
        f.enregistrerQuestionnaire(*q);
        f.publierQuestionnaire();
      });
  }
  // A copy of another project's file.
  struct Copie {
    const ProjetPapier& modele;
  };
  explicit ProjetPapier(Copie c) {
    chemin_ = dossier_.filePath(QStringLiteral("papier.tessamuro"));
    QFile::copy(c.modele.chemin(), chemin_);
  }
  const QString& chemin() const { return chemin_; }
  template <class F>
  void avec(F&& f) const {
    FichierProjet::avec(chemin_, f);
  }
  Masque masqueStocke() const {
    Masque m;
    FichierProjet::avec(chemin_, [&](FichierProjet& f) { m = masque::lireMasque(f); });
    return m;
  }

 private:
  QTemporaryDir dossier_;
  QString chemin_;
};

// The project the committed photos and the printed fixtures were made for:
// the example questionnaire published as version 4 under the printed
// project id.
inline std::unique_ptr<ProjetPapier> projetImprime() {
  auto projet = std::make_unique<ProjetPapier>(std::nullopt);
  projet->avec([](FichierProjet& f) {
    f.definirInfo(QStringLiteral("id"), QString::fromLatin1(projetExemple));
    f.recevoirVersionPubliee(4, exemple::complet());
  });
  return projet;
}

// A blank page photographed into the project's template, as the template
// tab adds it.
inline void ajouterPageVierge(const ProjetPapier& projet, const QByteArray& photo) {
  const std::optional<PageTraitee> page = images::traiterDroite(*images::decoderPhoto(photo));
  ASSERT_TRUE(page);
  std::vector<ZoneCase> cases;
  for (const Cadre& c : vision::detecterCases(page->image))
    cases.push_back(ZoneCase{c, vision::encreCase(page->image, c), {}, {}});
  projet.avec([&](FichierProjet& f) {
    const std::vector<CaseAttendue> attendues = masque::casesAttendues(*f.questionnairePublie(), "Oui", "Non");
    papier::ajouterPageVierge(f, attendues, cases, images::encoderPng(page->image), page->avecReperes,
                              f.versionPubliee());
  });
}

// The example questionnaire as printed for `projet` at `version`, in
// `exemplaires` numbered copies (unnumbered for 0).
inline sortie_pdf::QuestionnaireImprime impression(int exemplaires, int version = 4,
                                                   const QString& projet = QString::fromLatin1(projetExemple)) {
  const InfosSortie infos{.idProjet = projet, .version = version, .langue = "fr", .exemplaire = std::nullopt};
  const AppLocalizations& fr = app_localizations::lookupAppLocalizations(QLocale(QLocale::French));
  return sortie_pdf::QuestionnaireImprime(exemple::complet(), infos, types::libellesSortie(fr), std::nullopt,
                                          policeGrasse(), policeNormale(), exemplaires);
}

// Page `index` of a print as a scan at 2 pixels per point, with a cross in
// each box of `cochees` (indexes into the page's boxes in drawing order) and,
// with `sansCode`, its page code covered by a white label.
inline QImage pageRemplie(const sortie_pdf::QuestionnaireImprime& doc, int index, const std::vector<int>& cochees = {},
                          bool sansCode = false) {
  QImage image = doc.image(index, 144).convertToFormat(QImage::Format_RGB32);
  const std::vector<QRectF> cases = casesDessinees(doc, index);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(2, 2);
  p.setPen(QPen(Qt::black, 1.6));
  for (int k : cochees) {
    const QRectF c = cases.at(std::size_t(k)).adjusted(1.5, 1.5, -1.5, -1.5);
    p.drawLine(c.topLeft(), c.bottomRight());
    p.drawLine(c.topRight(), c.bottomLeft());
  }
  p.resetTransform();
  if (sansCode) {
    const auto code = code_page::lireCodePlace(gris(image));
    EXPECT_TRUE(code);
    if (code) p.fillRect(QRectF(code->centre - QPointF(60, 60), QSizeF(120, 120)), Qt::white);
  }
  return image;
}

// Page 2 of the example questionnaire as printed, its corner marks covered,
// on a dark table: straightened from its edges.
inline QByteArray pageSansReperes() {
  QImage page = QImage::fromData(pagesImprimees(exemple::complet())[1]).convertToFormat(QImage::Format_RGB32);
  QImage image(page.width() + 200, page.height() + 200, QImage::Format_RGB32);
  image.fill(QColor(58, 58, 58));
  QPainter p(&image);
  p.drawImage(100, 100, page);
  const int m = grille::reperePixels, l = page.width(), h = page.height();
  for (const QPoint c : {QPoint(m, m), QPoint(l - m, m), QPoint(l - m, h - m), QPoint(m, h - m)})
    p.fillRect(QRect(QPoint(100, 100) + c - QPoint(14, 14), QSize(28, 28)), Qt::white);
  p.end();
  return encoder(image);
}

// A page with its four corner marks and nothing else: straightened from its
// marks, it carries no page code.
inline QImage pageSansCode() {
  QImage image(grille::largeur, grille::hauteur, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  const int m = grille::reperePixels;
  for (const QPoint centre : {QPoint(m, m), QPoint(grille::largeur - m, m), QPoint(grille::largeur - m, grille::hauteur - m),
                              QPoint(m, grille::hauteur - m)})
    p.fillRect(QRect(centre - QPoint(10, 10), QSize(20, 20)), QColor(26, 23, 36));
  return image;
}

}  // namespace tessamuro::essais
