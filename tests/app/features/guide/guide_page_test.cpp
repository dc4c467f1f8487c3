// The guide: its method sheets, the documentation file, the search across
// chapters and sheets, the documentation PDF opened or saved through the
// device services, and PNG renderings of the page.
#include "features/guide/guide_page.h"

#include "appareil_reel.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/menu_application.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "systeme/services_bureau.h"
#include "qt/vues_essais.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::Langue;

// Takes the language by name, so one test can compare French and English without changing the
// application's language.
const AppLocalizations& messages(const char* langue) {
  return app_localizations::lookupAppLocalizations(QLocale(QString::fromLatin1(langue)));
}

// Several passes, because handling one event may post another. Objects given to deleteLater() need
// the last line: processEvents() alone does not delete them here, and findChildren() would still
// return the widgets of the page before its rebuilding.
void attendre() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---------------------------------------------------------------------------
// Method sheets

TEST(FichesGuide, PremiereFicheEnEntierDansLesDeuxLangues) {
  const auto fr = guide_page::fichesGuide(messages("fr"));
  const auto en = guide_page::fichesGuide(messages("en"));
  // Stops the test here if the size is wrong, before the lists are indexed.
  ASSERT_EQ(fr.size(), 22);
  ASSERT_EQ(en.size(), 22);
  EXPECT_EQ(fr[0].titre, "Tri à plat");
  EXPECT_EQ(fr[0].sert, "Compter combien de personnes ont donné chaque réponse à une question, en nombre et en pourcentage.");
  EXPECT_EQ(fr[0].quand, "Toujours en premier, pour chaque question : il montre la répartition des réponses et les non-réponses.");
  EXPECT_EQ(fr[0].lecture,
            "Le pourcentage se lit sur les personnes qui ont répondu. Pour une question oui ou non, l'intervalle de "
            "confiance donne la fourchette probable dans la population.");
  EXPECT_EQ(en[0].titre, "Frequency table");
  EXPECT_EQ(en[0].sert, "Count how many people gave each answer to a question, as numbers and percentages.");
  EXPECT_EQ(en[0].quand, "Always first, for each question: it shows how answers are spread and how many did not answer.");
  EXPECT_EQ(en[0].lecture,
            "Percentages are read on the people who answered. For a yes or no question, the confidence interval gives "
            "the likely range in the population.");
}

TEST(FichesGuide, TitresDansLOrdreEtChiffresALaFaconDeChaqueLangue) {
  // The order matters beyond this test: the card of the title at index i is named "fiche-"
  // followed by i + 1. The searches below expect 16 and 17 for the two regressions, which stand at
  // indexes 15 and 16.
  const char* titresFr[] = {"Tri à plat", "Tableau croisé", "Comparaison de moyennes", "Corrélations",
                            "Fiabilité d'une échelle", "NPS : recommandation nette", "Satisfaction et effort client",
                            "Prévalence", "Importance et satisfaction", "Cadre logique",
                            "Taille d'échantillon et marge d'erreur", "Pondération", "Codage qualitatif",
                            "Combien d'entretiens en qualitatif", "Mesures appariées (avant, après)",
                            "Régression linéaire", "Régression logistique", "Analyse en composantes principales (ACP)",
                            "Analyse des correspondances (AFC, ACM)", "Classification (CAH, k-moyennes)",
                            "Qualité de la collecte", "Assistance avec IA"};
  const char* titresEn[] = {"Frequency table", "Cross-tabulation", "Comparing means", "Correlations",
                            "Scale reliability", "NPS: Net Promoter Score", "Satisfaction and customer effort",
                            "Prevalence", "Importance and satisfaction", "Logical framework",
                            "Sample size and margin of error", "Weighting", "Qualitative coding",
                            "How many qualitative interviews", "Paired measures (before, after)", "Linear regression",
                            "Logistic regression", "Principal component analysis (PCA)",
                            "Correspondence analysis (CA, MCA)", "Clustering (HAC, k-means)", "Collection quality",
                            "AI assistance"};
  const auto fr = guide_page::fichesGuide(messages("fr"));
  const auto en = guide_page::fichesGuide(messages("en"));
  // A digit is required on both sides, so "0.05" matches but a number that ends a sentence does
  // not.
  const QRegularExpression pointDecimal(QStringLiteral("\\d\\.\\d")), virguleDecimale(QStringLiteral("\\d,\\d"));
  for (int i = 0; i < 22; ++i) {
    EXPECT_EQ(fr[i].titre, QString::fromUtf8(titresFr[i])) << i + 1;
    EXPECT_EQ(en[i].titre, QString::fromUtf8(titresEn[i])) << i + 1;
    // Both languages go through the same checks here; the decimal signs, which differ, are checked
    // apart below.
    for (const auto* f : {&fr[i], &en[i]})
      for (const QString& texte : {f->sert, f->quand, f->lecture}) {
        EXPECT_FALSE(texte.isEmpty()) << i + 1;
        EXPECT_TRUE(texte.endsWith('.') || texte.endsWith('?') || texte.endsWith(QStringLiteral("».")))
            << texte.toStdString();
      }
    for (const QString& texte : {fr[i].sert, fr[i].quand, fr[i].lecture})
      EXPECT_FALSE(texte.contains(pointDecimal)) << texte.toStdString();
    for (const QString& texte : {en[i].sert, en[i].quand, en[i].lecture})
      EXPECT_FALSE(texte.contains(virguleDecimale)) << texte.toStdString();
  }
  // Shows that decimal numbers do occur in the texts, without which the checks on their signs
  // would prove nothing.
  EXPECT_TRUE(fr[1].lecture.contains("0,05"));
  EXPECT_TRUE(en[1].lecture.contains("0.05"));
}

// ---------------------------------------------------------------------------
// Documentation file

TEST(DocumentationGuide, Decodage) {
  // Plain values are turned into text instead of being refused: the title 3 becomes "3" and the
  // paragraph true becomes "true". A language with an empty list is valid too.
  const auto doc = guide_page::decoderDocumentation(
      R"({"fr":[{"titre":"Premiers pas","paragraphes":["Un.","Deux."]},{"titre":3,"paragraphes":[true,"x"]}],"en":[]})");
  // "en" counts although it has no chapter: the key is kept.
  ASSERT_EQ(doc.size(), 2);
  EXPECT_EQ(doc["fr"], (QList<ChapitreGuide>{{"Premiers pas", {"Un.", "Deux."}}, {"3", {"true", "x"}}}));
  EXPECT_TRUE(doc["en"].isEmpty());

  // Any value of the wrong kind leaves the whole documentation empty.
  const char* refus[] = {
      "",
      "pas du json",
      "[1, 2]",
      R"({"fr": {"titre": "x"}})",
      R"({"fr": ["chapitre"]})",
      R"({"fr": [{"titre": "x", "paragraphes": "un seul"}]})",
      R"({"fr": [{"titre": "x"}]})",
      R"({"fr": [{"titre":"a","paragraphes":[]}], "en": 3})",
  };
  // The last case has a well-formed French part and is refused all the same because of "en":
  // nothing is decoded in part. A chapter without paragraphs is refused, whereas an empty list of
  // them is accepted.
  for (const char* json : refus) EXPECT_TRUE(guide_page::decoderDocumentation(json).isEmpty()) << json;
}

TEST(DocumentationGuide, ChapitresDeLaLangueSinonFrancais) {
  // The fallback goes one way: English without chapters takes the French ones, but French never
  // takes the English ones, as the last check shows.
  const DocumentationGuide doc{{"fr", {{"Premiers pas", {}}}}, {"en", {{"Getting started", {}}}}};
  EXPECT_EQ(guide_page::chapitresPour(doc, "en").front().titre, "Getting started");
  EXPECT_EQ(guide_page::chapitresPour(doc, "fr").front().titre, "Premiers pas");
  const DocumentationGuide seulementFr{{"fr", {{"Premiers pas", {}}}}};
  EXPECT_EQ(guide_page::chapitresPour(seulementFr, "en").front().titre, "Premiers pas");
  EXPECT_TRUE(guide_page::chapitresPour(DocumentationGuide{{"en", {{"Getting started", {}}}}}, "fr").isEmpty());
}

TEST(DocumentationGuide, FichiersLivresAvecLeProgramme) {
  EXPECT_EQ(guide_page::pdfDocumentation("en"), "assets/documentation/tessamuro-documentation-en.pdf");
  EXPECT_EQ(guide_page::pdfDocumentation("fr"), "assets/documentation/tessamuro-documentation-fr.pdf");
  // A language without a PDF of its own gets the French file.
  EXPECT_EQ(guide_page::pdfDocumentation("de"), "assets/documentation/tessamuro-documentation-fr.pdf");
  // Reads the files delivered with the program, where the page tests use documentationEssai. It
  // therefore fails if the resources are left out of the build or no longer decode.
  const auto json = guide_page::lireRessource(guide_page::fichierDocumentation);
  ASSERT_TRUE(json.has_value());
  const auto doc = guide_page::decoderDocumentation(*json);
  EXPECT_FALSE(doc.value("fr").isEmpty());
  // Both languages must have as many chapters as each other, so a chapter added to one has to be
  // added to the other.
  EXPECT_EQ(doc.value("fr").size(), doc.value("en").size());
  for (const char* langue : {"fr", "en"}) {
    const auto pdf = guide_page::lireRessource(guide_page::pdfDocumentation(langue));
    ASSERT_TRUE(pdf.has_value()) << langue;
    EXPECT_TRUE(pdf->startsWith("%PDF-")) << langue;
  }
  // An absent file gives no value, which callers can tell from an empty file.
  EXPECT_FALSE(guide_page::lireRessource("assets/documentation/absent.pdf").has_value());
}

// ---------------------------------------------------------------------------
// The page

const QByteArray documentationEssai = R"({
  "fr": [
    {"titre": "Premiers pas", "paragraphes": ["Créer un projet.", "Ouvrir un modèle."]},
    {"titre": "Les analyses", "paragraphes": ["Du tri à plat à la RÉGRESSION logistique."]},
    {"titre": "Le rapport", "paragraphes": ["Exporter en PDF."]}
  ]
})";

// Answers the dialogs and the opening of files with prepared outcomes.
class BureauFactice : public ServicesBureau {
 public:
  QCoro::Task<QStringList> choisirFichiers(FiltreFichiers, bool) override { co_return QStringList{}; }
  QCoro::Task<QString> choisirEmplacement(FiltreFichiers, QString nomPropose) override {
    // Noted before any wait, so the list shows that the question was asked, whatever the answer.
    nomsProposes << nomPropose;
    // Slow: answers on a later turn of the event loop, after the click has returned.
    if (lent) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Read after the wait, and returned as it stands: an empty path means that the user cancelled.
    co_return emplacement;
  }
  QCoro::Task<bool> imprimerPdf(QByteArray, QString, QString) override { co_return false; }
  QCoro::Task<bool> ouvrirFichier(QString chemin) override {
    // Noted even when the opening is going to fail, so a test can tell a refused opening from one
    // never asked for.
    fichiersOuverts << chemin;
    co_return ouvertureReussie;
  }
  QCoro::Task<bool> ouvrirUrl(QUrl) override { co_return false; }

  QString emplacement;
  // When true, the caller is left suspended on the dialog, which lets a test destroy the view in
  // the meantime.
  bool lent = false;
  bool ouvertureReussie = true;
  QStringList nomsProposes;
  QStringList fichiersOuverts;
};

// All that a page needs: a temporary folder, a device with prepared answers and a reader of
// resources. Its members are set by each test, before vue() for what the page reads as it opens,
// before the click for the rest.
struct Guide {
  // Declared first, so the folder is removed only after the device that uses it has gone.
  QTemporaryDir dossier;
  // The device below takes ownership. This pointer is kept to set the answers and read the notes,
  // and is valid as long as appareil lives.
  BureauFactice* bureau = new BureauFactice;
  AppareilReel appareil{dossier.filePath("temporaire"), "id", std::unique_ptr<ServicesBureau>(bureau)};
  QByteArray json = documentationEssai;
  bool pdfPresent = true;
  // The paths asked of the reader, in order.
  QStringList lus;

  // The reader captures this, so the Guide must outlive the view and must not move. The view is
  // laid out but never shown, which is why textes() does not rely on isVisible().
  std::unique_ptr<GuideVue> vue(bool compact = false) {
    auto v = std::make_unique<GuideVue>(&appareil, compact, nullptr, [this](const QString& chemin) -> std::optional<QByteArray> {
      lus << chemin;
      // An empty content is still a file that was read, not an absent one.
      if (chemin.endsWith(".json")) return json;
      if (!pdfPresent) return std::nullopt;
      // The path is written into the content, so a test can tell from the bytes which language's
      // PDF was delivered.
      return QByteArray("%PDF-1.4 ") + chemin.toUtf8();
    });
    TmTheme::appliquer(v.get(), compact ? TmTheme::mobile(TmTheme::clair()) : TmTheme::clair());
    v->resize(compact ? 400 : 1000, 900);
    attendre();
    return v;
  }
};

QStringList textes(const QWidget& w) {
  QStringList r;
  for (auto* t : w.findChildren<TmTexte*>())
    if (!t->isHidden() && t->parentWidget() && !t->parentWidget()->isHidden()) r << t->texte();
  return r;
}

// Gives null when no widget has this object name, which the tests use to check that a part of the
// page has gone.
template <typename T>
T* trouver(const QWidget& w, const char* nom) {
  return w.findChild<T*>(QLatin1String(nom));
}

// The page is rebuilt by the time this returns, so cards and chapters must be looked up again
// afterwards.
void chercher(GuideVue& vue, const QString& texte) {
  vue.recherche()->setTexte(texte);
  attendre();
}

TEST(GuideVue, PageEntiereSansRecherche) {
  Langue francais(QLocale::French);
  Guide g;
  auto vue = g.vue();
  // The documentation is read before anything else.
  EXPECT_EQ(g.lus.value(0), "assets/documentation/documentation.json");
  const QStringList t = textes(*vue);
  // At index 0: the introduction comes before every other text of the page.
  EXPECT_EQ(t.indexOf("Une fiche par méthode : à quoi elle sert, quand l'utiliser, comment lire le résultat."), 0);
  EXPECT_EQ(vue->champ()->findChild<TmTexte*>()->texte(), "Chercher une méthode");
  EXPECT_TRUE(t.contains("Tout Tessamuro expliqué, chapitre par chapitre. Elle se lit aussi sans connexion."));
  EXPECT_LT(t.indexOf("Documentation"), t.indexOf("Premiers pas"));
  // "Les analyses" occurs twice, as a chapter's title and as the heading of the sheets. The last
  // one is the heading, which comes after all the chapters.
  EXPECT_LT(t.indexOf("Le rapport"), t.lastIndexOf("Les analyses"));
  EXPECT_EQ(trouver<TmBouton>(*vue, "guide-ouvrir-pdf")->libelle(), "Ouvrir en PDF");
  EXPECT_EQ(trouver<TmBouton>(*vue, "guide-ouvrir-pdf")->genre(), TmGenreBouton::principal);
  EXPECT_EQ(trouver<TmBouton>(*vue, "guide-enregistrer-pdf")->libelle(), "Enregistrer le PDF");
  EXPECT_EQ(trouver<TmBouton>(*vue, "guide-enregistrer-pdf")->genre(), TmGenreBouton::secondaire);
  EXPECT_EQ(vue->findChildren<TmCarte*>(QRegularExpression("^fiche-")).size(), 22);
  auto chapitres = vue->findChildren<TmChapitre*>();
  ASSERT_EQ(chapitres.size(), 3);
  for (auto* c : chapitres) EXPECT_FALSE(c->ouvert());
  // In a card the headings stand at places 1, 3 and 5, each followed by its own text.
  EXPECT_EQ(trouver<TmCarte>(*vue, "fiche-1")->findChildren<TmTexte*>().at(1)->texte(), "À quoi elle sert");
  EXPECT_EQ(trouver<TmCarte>(*vue, "fiche-1")->findChildren<TmTexte*>().at(3)->texte(), "Quand l'utiliser");
  EXPECT_EQ(trouver<TmCarte>(*vue, "fiche-1")->findChildren<TmTexte*>().at(5)->texte(), "Comment lire le résultat");
}

TEST(GuideVue, UnChapitreToucheResteOuvert) {
  Langue francais(QLocale::French);
  Guide g;
  auto vue = g.vue();
  // Chapters are numbered from 0, unlike the sheets, which start at 1: this is the third chapter.
  auto* rapport = trouver<TmChapitre>(*vue, "chapitre-2");
  rapport->ligneTitre()->click();
  attendre();
  // Looked up by name again instead of through rapport, which a rebuilding of the page would have
  // destroyed.
  EXPECT_TRUE(trouver<TmChapitre>(*vue, "chapitre-2")->ouvert());
  EXPECT_FALSE(trouver<TmChapitre>(*vue, "chapitre-0")->ouvert());
  // A search and its clearing rebuild the page; the touched chapter stays open.
  chercher(*vue, "zzz");
  chercher(*vue, "");
  EXPECT_TRUE(trouver<TmChapitre>(*vue, "chapitre-2")->ouvert());
  EXPECT_FALSE(trouver<TmChapitre>(*vue, "chapitre-1")->ouvert());
  trouver<TmChapitre>(*vue, "chapitre-2")->ligneTitre()->click();
  attendre();
  EXPECT_FALSE(trouver<TmChapitre>(*vue, "chapitre-2")->ouvert());
  // The set kept by the view is empty again: closing a chapter removes it, so a later rebuilding
  // does not reopen it.
  EXPECT_TRUE(vue->chapitresOuverts().isEmpty());
}

TEST(GuideVue, Recherches) {
  Langue francais(QLocale::French);
  Guide g;
  auto vue = g.vue();
  // Gives the numbers of the sheets shown; 6 is the length of "fiche-".
  const auto fiches = [&] {
    QStringList r;
    for (auto* c : vue->findChildren<TmCarte*>(QRegularExpression("^fiche-"))) r << c->objectName().mid(6);
    return r;
  };
  // Gives each chapter's number, 9 being the length of "chapitre-", then "+" if it is open or "-"
  // if it is closed: "1+" is the second chapter, open.
  const auto chapitres = [&] {
    QStringList r;
    for (auto* c : vue->findChildren<TmChapitre*>()) r << c->objectName().mid(9) + (c->ouvert() ? "+" : "-");
    return r;
  };

  // "khi" stands only in the cross-tabulation's "when to use it".
  EXPECT_TRUE(guide_page::fichesGuide(messages("fr"))[1].quand.contains("khi"));
  chercher(*vue, "khi");
  // The sheet holds the word, but in a part that the search does not read.
  EXPECT_FALSE(fiches().contains("2"));

  // Case is ignored and matching chapters are shown open; no PDF buttons.
  chercher(*vue, "  RÉGRESSION ");
  // The query is trimmed first; with its spaces it would not match these titles.
  EXPECT_EQ(fiches(), (QStringList{"16", "17"}));
  EXPECT_EQ(chapitres(), (QStringList{"1+"}));
  QStringList t = textes(*vue);
  EXPECT_TRUE(t.contains("Les analyses"));
  EXPECT_TRUE(t.contains("Documentation"));
  EXPECT_FALSE(t.contains("Tout Tessamuro expliqué, chapitre par chapitre. Elle se lit aussi sans connexion."));
  EXPECT_EQ(trouver<TmBouton>(*vue, "guide-ouvrir-pdf"), nullptr);
  EXPECT_EQ(trouver<TmBouton>(*vue, "guide-enregistrer-pdf"), nullptr);

  // Accents are ignored both ways.
  chercher(*vue, "regression");
  EXPECT_EQ(fiches(), (QStringList{"16", "17"}));
  chercher(*vue, "REGRESSION");
  // The chapter writes "RÉGRESSION" with its accent and the query has none.
  EXPECT_EQ(chapitres(), (QStringList{"1+"}));

  // A chapter only: its heading without the sheets' heading.
  chercher(*vue, "exporter");
  EXPECT_TRUE(fiches().isEmpty());
  EXPECT_EQ(chapitres(), (QStringList{"2+"}));
  t = textes(*vue);
  EXPECT_TRUE(t.contains("Documentation"));
  // The words are both the second chapter's title and the sheets' heading, so their absence shows
  // that neither is on the page.
  EXPECT_FALSE(t.contains("Les analyses"));

  // Sheets only: the documentation heading goes.
  chercher(*vue, "pondération");
  EXPECT_EQ(fiches(), (QStringList{"12"}));
  EXPECT_TRUE(chapitres().isEmpty());
  t = textes(*vue);
  EXPECT_FALSE(t.contains("Documentation"));
  // No chapter is left, so this can only be the heading of the sheets.
  EXPECT_TRUE(t.contains("Les analyses"));

  // Nothing: the sentence with the query as typed, and no heading.
  chercher(*vue, "  Sondage ");
  t = textes(*vue);
  EXPECT_TRUE(fiches().isEmpty());
  EXPECT_TRUE(chapitres().isEmpty());
  EXPECT_TRUE(t.contains("Aucune fiche ne correspond à « Sondage »."));
  EXPECT_TRUE(t.contains("Une fiche par méthode : à quoi elle sert, quand l'utiliser, comment lire le résultat."));
  EXPECT_FALSE(t.contains("Documentation"));
  EXPECT_FALSE(t.contains("Les analyses"));
  // The field has to stay when nothing matches, or the query could not be corrected.
  EXPECT_NE(vue->champ(), nullptr);

  chercher(*vue, "");
  EXPECT_EQ(fiches().size(), 22);
  // Chapters opened by a search are not remembered as touched: once the query is cleared they are
  // closed again.
  EXPECT_EQ(chapitres(), (QStringList{"0-", "1-", "2-"}));
}

TEST(GuideVue, EnAnglaisSansChapitresAnglais) {
  Langue anglais(QLocale::English);
  // The prepared documentation has French chapters only, so the page mixes them with English
  // sheets, headings and buttons.
  Guide g;
  auto vue = g.vue();
  QStringList t = textes(*vue);
  EXPECT_TRUE(t.contains("One sheet per method: what it is for, when to use it, how to read the result."));
  EXPECT_TRUE(t.contains("Premiers pas"));
  EXPECT_TRUE(t.contains("The analyses"));
  EXPECT_TRUE(t.contains("Frequency table"));
  EXPECT_TRUE(t.contains("What it is for"));
  EXPECT_EQ(trouver<TmBouton>(*vue, "guide-ouvrir-pdf")->libelle(), "Open as PDF");
  EXPECT_EQ(trouver<TmBouton>(*vue, "guide-enregistrer-pdf")->libelle(), "Save the PDF");
  chercher(*vue, "Survey");
  EXPECT_TRUE(textes(*vue).contains("No sheet matches \"Survey\"."));
  chercher(*vue, "REGRESSION");
  EXPECT_EQ(vue->findChildren<TmCarte*>(QRegularExpression("^fiche-")).size(), 2);
}

TEST(GuideVue, DocumentationAbsenteOuIllisible) {
  Langue francais(QLocale::French);
  // Content that is empty and content of the wrong kind both end as a documentation without
  // chapters. Sheets and PDF buttons do not depend on it and must remain.
  for (const QByteArray& json : {QByteArray(), QByteArray("{\"fr\": 12}")}) {
    Guide g;
    g.json = json;
    auto vue = g.vue();
    EXPECT_TRUE(vue->findChildren<TmChapitre*>().isEmpty());
    EXPECT_EQ(vue->findChildren<TmCarte*>(QRegularExpression("^fiche-")).size(), 22);
    EXPECT_NE(trouver<TmBouton>(*vue, "guide-ouvrir-pdf"), nullptr);
    // A search must also work when there is no chapter to go through.
    chercher(*vue, "tri");
    EXPECT_TRUE(textes(*vue).contains("Tri à plat"));
  }
}

// Reads the message from the page itself, where vue.message() gives what the view holds. An empty
// string means that no alert is displayed.
QString alerte(const GuideVue& vue) {
  auto* a = vue.findChild<TmAlerte*>(QStringLiteral("guide-message"));
  return a ? a->texte() : QString();
}

TEST(GuideVue, EnregistrerLePdf) {
  Langue francais(QLocale::French);
  Guide g;
  auto vue = g.vue();
  // Given without an extension: the file is expected as "doc.pdf", so the saving adds it.
  g.bureau->emplacement = g.dossier.filePath("doc");
  trouver<TmBouton>(*vue, "guide-enregistrer-pdf")->click();
  // Written on a worker: until its message says so.
  essais::attendreQue([&] { return !vue->message().isEmpty(); });
  EXPECT_EQ(g.bureau->nomsProposes, (QStringList{"tessamuro-documentation-fr.pdf"}));
  QFile f(g.dossier.filePath("doc.pdf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The content names the French file, so the right language was read and its bytes were written
  // unchanged.
  EXPECT_EQ(f.readAll(), "%PDF-1.4 assets/documentation/tessamuro-documentation-fr.pdf");
  EXPECT_EQ(vue->message(), "Documentation enregistrée.");
  EXPECT_EQ(alerte(*vue), "Documentation enregistrée.");
  EXPECT_EQ(vue->findChild<TmAlerte*>("guide-message")->genre(), TmGenreAlerte::information);

  // Cancelled: the message goes and nothing more is written.
  g.bureau->emplacement.clear();
  trouver<TmBouton>(*vue, "guide-enregistrer-pdf")->click();
  // A short wait is enough here: the dialog answers at once and no file is written.
  attendre();
  EXPECT_EQ(vue->message(), "");
  EXPECT_EQ(alerte(*vue), "");

  // A file that cannot be written.
  g.bureau->emplacement = g.dossier.filePath("nulle/part/doc.pdf");
  trouver<TmBouton>(*vue, "guide-enregistrer-pdf")->click();
  // The cancelled save emptied the alert, so any text that appears now comes from this attempt.
  // The folders of that path do not exist, which makes the writing fail.
  essais::attendreQue([&] { return !alerte(*vue).isEmpty(); });
  EXPECT_EQ(alerte(*vue), "La documentation ne peut pas être ouverte sur cet appareil.");
}

TEST(GuideVue, OuvrirLePdf) {
  Langue anglais(QLocale::English);
  Guide g;
  auto vue = g.vue();
  trouver<TmBouton>(*vue, "guide-ouvrir-pdf")->click();
  attendre();
  ASSERT_EQ(g.bureau->fichiersOuverts.size(), 1);
  // What is opened is a file on the disk under the document's own name, with the bytes given by
  // the reader, since another program cannot read the application's resources.
  EXPECT_EQ(QFileInfo(g.bureau->fichiersOuverts[0]).fileName(), "tessamuro-documentation-en.pdf");
  QFile f(g.bureau->fichiersOuverts[0]);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "%PDF-1.4 assets/documentation/tessamuro-documentation-en.pdf");
  // A successful opening says nothing; only the failure below does.
  EXPECT_EQ(vue->message(), "");

  g.bureau->ouvertureReussie = false;
  trouver<TmBouton>(*vue, "guide-ouvrir-pdf")->click();
  attendre();
  EXPECT_EQ(alerte(*vue), "The documentation cannot be opened on this device.");
}

// On a computer with no program for PDF files, the system's opener starts
// and says it opened nothing: the guide says the documentation cannot be
// opened here, beside the button that saves it instead.
TEST(GuideVue, AucunProgrammePourLePdf) {
  Langue francais(QLocale::French);
  QTemporaryDir dossier;
  const QString ouvreur = dossier.filePath("ouvreur");
  {
    // The inner block closes the file before it is run: its content must have reached the disk,
    // and Linux refuses to execute a file still open for writing.
    QFile f(ouvreur);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Starts normally and then reports a failure, which differs from an opener that cannot be
    // started.
    f.write("#!/bin/sh\nexit 3\n");
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // The real desktop services are used here, not BureauFactice, so that a process is launched and
  // its exit code read. The delay of 60 seconds is far longer than the script needs, so the answer
  // comes from the code and not from the time running out.
  AppareilReel appareil(dossier.filePath("temporaire"), "id",
                        std::make_unique<ServicesBureauQt>(Ouvreur{ouvreur, std::chrono::seconds(60)}, dossier.path()));
  GuideVue vue(&appareil, false, nullptr, [](const QString& chemin) -> std::optional<QByteArray> {
    if (chemin.endsWith(".json")) return documentationEssai;
    return QByteArray("%PDF-1.4 ") + chemin.toUtf8();
  });
  TmTheme::appliquer(&vue, TmTheme::clair());
  vue.resize(1000, 900);
  // Shown, unlike the pages made by Guide: the visibility checks below need it, and the click is a
  // real mouse event.
  vue.show();
  attendre();
  auto* ouvrir = trouver<TmBouton>(vue, "guide-ouvrir-pdf");
  ASSERT_NE(ouvrir, nullptr);
  QTest::mouseClick(ouvrir, Qt::LeftButton, {}, ouvrir->rect().center());
  // The script ends in its own time, so the alert cannot be expected right after the click.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !alerte(vue).isEmpty(); }));
  EXPECT_EQ(alerte(vue), "La documentation ne peut pas être ouverte sur cet appareil.");
  // Lets the page settle around the new alert before its widgets are looked up.
  attendre();
  auto* message = vue.findChild<TmAlerte*>("guide-message");
  auto* enregistrer = trouver<TmBouton>(vue, "guide-enregistrer-pdf");
  ASSERT_NE(enregistrer, nullptr);
  EXPECT_TRUE(message->isVisible());
  EXPECT_TRUE(enregistrer->isVisible());
}

TEST(GuideVue, PdfAbsent) {
  Langue francais(QLocale::French);
  // Each button gets a fresh Guide, so the notes of one do not count for the other.
  for (const char* bouton : {"guide-ouvrir-pdf", "guide-enregistrer-pdf"}) {
    Guide g;
    g.pdfPresent = false;
    g.bureau->emplacement = g.dossier.filePath("doc.pdf");
    auto vue = g.vue();
    trouver<TmBouton>(*vue, bouton)->click();
    attendre();
    EXPECT_EQ(alerte(*vue), "La documentation ne peut pas être ouverte sur cet appareil.") << bouton;
    // The PDF is read before the user is asked anything: no place is asked for and no opening is
    // tried when there is nothing to write.
    EXPECT_TRUE(g.bureau->nomsProposes.isEmpty());
    EXPECT_TRUE(g.bureau->fichiersOuverts.isEmpty());
  }
}

TEST(GuideVue, FermeeAvantLaFinDuPdf) {
  Langue francais(QLocale::French);
  Guide g;
  auto vue = g.vue();
  // Keeps the save suspended on the dialog's answer until after the view has been destroyed.
  g.bureau->lent = true;
  g.bureau->emplacement = g.dossier.filePath("doc.pdf");
  trouver<TmBouton>(*vue, "guide-enregistrer-pdf")->click();
  // From here on, the pending work may use the device, which g still holds, but must not touch the
  // view.
  vue.reset();
  // The dialog answers after the screen has gone: the file is written and
  // nothing else happens.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(g.dossier.filePath("doc.pdf")); }, 5000));
  // Runs the events once more, so that anything still aimed at the destroyed view would happen
  // within this test.
  attendre();
}

// The page as a user sees it: light and dark, desktop and compact, with the
// delivered documentation; and a search.
TEST(GuideVue, RendusEnPng) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/guide");
  QDir().mkpath(dossier);
  // Four looks with two pictures each, the page and a search. English is tried in one of them, the
  // compact dark look.
  struct Variante {
    const char* nom;
    bool sombre, compact, anglais;
    int largeur;
  } variantes[] = {{"clair", false, false, false, 1000},
                   {"sombre", true, false, false, 1000},
                   {"compact-clair", false, true, false, 400},
                   {"compact-sombre", true, true, true, 400}};
  for (const auto& v : variantes) {
    Langue langue(v.anglais ? QLocale::English : QLocale::French);
    const TmTheme base = v.sombre ? TmTheme::sombre() : TmTheme::clair();
    // The mobile theme is derived from the light or dark one, so both choices combine.
    const TmTheme theme = v.compact ? TmTheme::mobile(base) : base;
    QTemporaryDir temporaire;
    AppareilReel appareil(temporaire.filePath("t"), "id", std::make_unique<BureauFactice>());
    // No reader is given, so the page uses its default one, which takes the delivered files.
    GuideVue vue(&appareil, v.compact);
    TmTheme::appliquer(&vue, theme);
    vue.resize(v.largeur, 1400);
    vue.show();
    attendre();
    // Opened so that the picture shows a chapter's paragraphs, not titles alone.
    trouver<TmChapitre>(vue, "chapitre-0")->ligneTitre()->click();
    attendre();
    const QImage image = vue.grab().toImage();
    ASSERT_TRUE(image.save(dossier + QStringLiteral("/guide-%1.png").arg(v.nom)));
    // A point close to the corner, where only the background is painted: it proves that the theme
    // asked for is the one drawn.
    EXPECT_EQ(image.pixelColor(2, 2), theme.fond()) << v.nom;
    chercher(vue, v.anglais ? "regression" : "régression");
    ASSERT_TRUE(vue.grab().toImage().save(dossier + QStringLiteral("/guide-recherche-%1.png").arg(v.nom)));
  }
}

}  // namespace
}  // namespace tessamuro
