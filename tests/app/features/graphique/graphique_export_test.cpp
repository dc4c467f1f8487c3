// Exporting the chart: the dialog, the three files checked with the tools
// users' peers run (PNG size and background, xmllint, qpdf and pdfinfo), the
// suggested names, a cancelled choice or save saying nothing, and a failed
// write telling its sentence with the screen and settings as they were.
#include "features/graphique/graphique_page.h"

#include "../../moteur/tableau_essai.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/outils_documents.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>

#include <cmath>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::modalites;
using essais::variable;

// Keeps what the save dialog was given; answers as told, or fails as a full disk.
class FauxAppareil : public essais::AppareilMuet {
 public:
  // What the next save returns. The bytes are recorded in both cases, so a save answered with
  // false still adds one entry to enregistres.
  bool reponse = true;
  // When true, the save throws before it records anything, and enregistres stays as it was.
  bool panne = false;
  QList<std::pair<QString, QByteArray>> enregistres;

  QCoro::Task<bool> enregistrer(QByteArray octets, QString nom) override {
    // The body is a coroutine, so the exception is held by the task and comes out where the caller
    // awaits it, not at the call.
    if (panne) throw ErreurAppareil(RaisonErreurAppareil::ecriture, "/media/cle/" + nom);
    enregistres.push_back({nom, octets});
    co_return bool(reponse);
  }
};

class ExportGraphique : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Moteur::natif(), nullptr) << "the engine is built beside the tests";
    // One answer Nord and two Sud: these three rows give the "n = 3" that the SVG test looks for.
    recette_ = Recette{Analyse::tri, {{"variable", "zone"}}, {}, std::nullopt};
    resultat_ = recette::calculer(atelier_, recette_);
    ecran_.resize(900, 640);
    ecran_.show();
  }

  // Opens the export, taps the card (none: cancels) and waits for the end.
  void exporter(std::optional<FormatGraphique> format) {
    // The task is kept but not awaited yet: it runs as far as the dialog, which is answered only
    // further down. Awaiting it here would block the test.
    auto tache = graphique_page::exporterGraphique(&ecran_, etat_, appareil_, QStringLiteral("Enquête 2024"));
    essais::attendre();
    ExportGraphiqueDialogue* d = nullptr;
    // A test may export twice, and the dialog of the first round may still be among the children.
    // Only a visible one can be answered.
    for (auto* x : ecran_.findChildren<ExportGraphiqueDialogue*>())
      if (x->isVisible()) d = x;
    ASSERT_NE(d, nullptr);
    if (format) {
      // A failed ASSERT leaves this helper only; the test that called it goes on.
      ASSERT_NE(d->carte(*format), nullptr);
      d->carte(*format)->activer();
    } else {
      d->findChild<TmBouton*>(QStringLiteral("annuler"))->click();
    }
    attendre(std::move(tache));
  }

  // The height of the drawing exported.
  double hauteur() const {
    // Built with the same state, source name and width of 640 as the export, so that the expected
    // sizes follow the drawing instead of being written by hand. It needs a result that can be
    // drawn, since the drawing is dereferenced at once.
    return graphique_page::dessinEnCours(AppLocalizations::of(), etat_, QStringLiteral("Enquête 2024"), 640)->hauteur;
  }

  // First member, so French is in force while the others are built and until they are gone.
  essais::Langue francais_{QLocale::French};
  // This label becomes the chart's title, then the file name. Each of ":", "/" and "?" turns into
  // a space, so " : " gives three spaces, and the one left at the end is dropped before the
  // extension.
  const Variable zone_ = variable("zone", "choix_unique", modalites({{"1", "Nord"}, {"2", "Sud"}}), "Zone : nord / sud?");
  const Tableau tableau_ = essais::tableauDe({zone_}, {{{"zone", ValeurDonnee(QStringLiteral("1"))}},
                                                       {{"zone", ValeurDonnee(QStringLiteral("2"))}},
                                                       {{"zone", ValeurDonnee(QStringLiteral("2"))}}});
  const Atelier atelier_{*Moteur::natif(), tableau_};
  Recette recette_;
  std::optional<Resultat> resultat_;
  // The state reads everything through these callbacks, so a test can replace recette_ or
  // resultat_ without rebuilding it. A null result means there is nothing to draw. They capture
  // this, which ties them to the fixture's address.
  GraphiqueEtat etat_{GraphiqueEtat::Suivi{
      [this]() -> const Tableau* { return &tableau_; },
      [this]() -> const Resultat* { return resultat_ ? &*resultat_ : nullptr; },
      [this] { return recette_; },
      [this]() -> std::optional<Atelier> { return atelier_; },
  }};
  QWidget ecran_;
  FauxAppareil appareil_;
};

TEST_F(ExportGraphique, PngDe1920PixelsSurFondBlanc) {
  exporter(FormatGraphique::png);
  ASSERT_EQ(appareil_.enregistres.size(), 1);
  // The title's forbidden characters become spaces, runs kept.
  EXPECT_EQ(appareil_.enregistres[0].first, QStringLiteral("Zone   nord   sud.png"));
  const QImage image = QImage::fromData(appareil_.enregistres[0].second, "PNG");
  EXPECT_EQ(image.width(), 1920);
  // Rounded up, so that a fraction of a pixel does not cut the bottom edge: a height of 400.4
  // gives 1201.2, hence 1202 rows.
  EXPECT_EQ(image.height(), int(std::ceil(3 * hauteur())));
  // A transparent corner would fail too, since the comparison includes the alpha channel.
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(etat_.message(), (MessageGraphique{"Le graphique a été enregistré.", TmGenreAlerte::information}));
  essais::ecrireSortie(QStringLiteral("graphique"), QStringLiteral("export.png"), appareil_.enregistres[0].second);
}

TEST_F(ExportGraphique, SvgBienForme) {
  exporter(FormatGraphique::svg);
  ASSERT_EQ(appareil_.enregistres.size(), 1);
  EXPECT_EQ(appareil_.enregistres[0].first, QStringLiteral("Zone   nord   sud.svg"));
  const QByteArray svg = appareil_.enregistres[0].second;
  const QString chemin = essais::ecrireSortie(QStringLiteral("graphique"), QStringLiteral("export.svg"), svg);
  // Starts at -1, so a run that leaves it unset is not taken for a success.
  int code = -1;
  essais::executer(QStringLiteral("xmllint"), {QStringLiteral("--noout"), chemin}, &code);
  EXPECT_EQ(code, 0);
  // The paper palette, never the screen's: ink #1A1724 on white.
  EXPECT_TRUE(svg.contains("#1a1724") || svg.contains("#1A1724")) << svg.left(400).toStdString();
  // Decoded from UTF-8 before the search because of the accent. Finding the sentence also shows
  // that the text is written as text, not as outlines.
  EXPECT_TRUE(QString::fromUtf8(svg).contains(QStringLiteral("Source : Enquête 2024, n = 3.")));
}

TEST_F(ExportGraphique, PdfDUnePageVectorielle) {
  exporter(FormatGraphique::pdf);
  ASSERT_EQ(appareil_.enregistres.size(), 1);
  EXPECT_EQ(appareil_.enregistres[0].first, QStringLiteral("Zone   nord   sud.pdf"));
  const QString chemin =
      essais::ecrireSortie(QStringLiteral("graphique"), QStringLiteral("export.pdf"), appareil_.enregistres[0].second);
  int code = -1;
  essais::executer(QStringLiteral("qpdf"), {QStringLiteral("--check"), chemin}, &code);
  EXPECT_EQ(code, 0);
  const QString info = essais::executer(QStringLiteral("pdfinfo"), {chemin});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
  // 688 × (h + 48) points; Qt writes whole points.
  const QString taille = QStringLiteral("Page size:\\s+688 x %1 pts").arg(qRound(hauteur() + 48));
  // The page is the drawing plus 48 each way: 640 + 48 = 688 wide, and the height follows the same
  // rule.
  EXPECT_TRUE(info.contains(QRegularExpression(taille))) << info.toStdString();
  const QStringList images =
      essais::executer(QStringLiteral("pdfimages"), {QStringLiteral("-list"), chemin}).split('\n', Qt::SkipEmptyParts);
  // The listing begins with two header lines, then has one line per picture. A chart embedded as a
  // bitmap would make it three.
  EXPECT_EQ(images.size(), 2) << "only the header lines: no picture";
}

TEST_F(ExportGraphique, TitreVideGraphique) {
  // An empty title is a setting of its own. Left unset, the title would be the variable's label,
  // as in the tests above.
  etat_.regler(Reglages{.titre = QString()});
  exporter(FormatGraphique::svg);
  ASSERT_EQ(appareil_.enregistres.size(), 1);
  EXPECT_EQ(appareil_.enregistres[0].first, QStringLiteral("graphique.svg"));
}

TEST_F(ExportGraphique, AnnulerNeDitRien) {
  exporter(std::nullopt);
  EXPECT_TRUE(appareil_.enregistres.isEmpty());
  EXPECT_FALSE(etat_.message());
  appareil_.reponse = false;  // the save dialog cancelled
  exporter(FormatGraphique::png);
  // The file is made and handed to the device before the answer comes back, hence one entry
  // although nothing was saved.
  EXPECT_EQ(appareil_.enregistres.size(), 1);
  EXPECT_FALSE(etat_.message());
}

TEST_F(ExportGraphique, EchecDEcritureDitSaPhrase) {
  // Values away from the defaults, so that settings reset by the failure would show.
  const Reglages avant = Reglages{.type = TypeGraphique::anneau, .couleur = 4};
  etat_.regler(avant);
  appareil_.panne = true;
  // The export has to catch the device's exception itself and turn it into a message.
  exporter(FormatGraphique::pdf);
  EXPECT_EQ(etat_.message(),
            (MessageGraphique{"L'export n'a pas pu être écrit dans ce dossier. Choisissez un autre emplacement.",
                              TmGenreAlerte::erreur}));
  EXPECT_EQ(etat_.reglages(), avant);
  // Changed only now, so that the message above was made in French. These two functions pick their
  // sentence when they are called.
  essais::Langue anglais(QLocale::English);
  EXPECT_EQ(graphique_page::texteEchecExport(),
            QStringLiteral("The export could not be written to this folder. Choose another location."));
  EXPECT_EQ(graphique_page::texteEnregistre(), QStringLiteral("The chart has been saved."));
}

TEST_F(ExportGraphique, SansDessinRienNeSOuvre) {
  resultat_.reset();
  // The helper exporter() cannot serve here: it asserts that a dialog appears.
  auto tache = graphique_page::exporterGraphique(&ecran_, etat_, appareil_, QStringLiteral("P"));
  attendre(std::move(tache));
  EXPECT_TRUE(ecran_.findChildren<ExportGraphiqueDialogue*>().isEmpty());
  EXPECT_TRUE(appareil_.enregistres.isEmpty());
}

TEST(DialogueExportGraphique, TroisCartesEtAnnuler) {
  for (const auto langue : {QLocale::French, QLocale::English}) {
    // Set before the dialog is built, so that its texts come out in this language.
    essais::Langue l(langue);
    QWidget ecran;
    ExportGraphiqueDialogue d(&ecran);
    const QStringList textes = essais::textesVisibles(d);
    const QStringList attendus =
        langue == QLocale::French
            ? QStringList{"Exporter le graphique", "Image PNG", "Haute définition, pour Word et PowerPoint",
                          "Image vectorielle SVG", "Reste nette à toutes les tailles", "PDF", "Vectoriel, prêt à imprimer"}
            : QStringList{"Export the chart", "PNG image", "High definition, for Word and PowerPoint", "SVG vector image",
                          "Stays sharp at any size", "PDF", "Vector, ready to print"};
    for (const QString& t : attendus) EXPECT_TRUE(textes.contains(t)) << t.toStdString();
    EXPECT_NE(d.findChild<TmBouton*>(QStringLiteral("annuler")), nullptr);
  }
}

}  // namespace
}  // namespace tessamuro
