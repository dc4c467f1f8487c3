// The AI documents screen against the stand-in backend: files turned into
// text or handed to the AI, what an addition stores, the list and removal of
// one's own documents, the refusals shown, and its renderings.
#include "features/ia/documents_ia_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/banc_tables.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTest>
#include <QUrlQuery>

namespace tessamuro {
namespace {

using namespace std::chrono_literals;

// The interceptor and requetes() both match on this path, so only traffic about the AI documents
// is scripted and counted; the sign-in in SetUp goes past it.
const QString table = QStringLiteral("/rest/v1/documents_ia");

// Gives the files a test sets, once.
class Appareil : public essais::AppareilMuet {
 public:
  // Copied at each call and not emptied: a second choice gets the same files until a test assigns
  // others. An empty list stands for a user who chose nothing.
  QList<FichierRecu> choix;
  QCoro::Task<QList<FichierRecu>> choisirPiecesIa() override {
    QList<FichierRecu> c = choix;
    co_return c;
  }
};

// Answers a reading with its text, or refuses; keeps what it was asked.
class IaFactice : public ServiceIa {
 public:
  // When set, demander() throws this refusal instead of answering; when empty, the answer carries
  // lu.
  std::optional<RefusIa> refus;
  QString lu = QStringLiteral("Texte lu par l'IA");
  QList<QList<MessageIa>> demandes;
  QList<TacheIa> taches;
  QCoro::Task<ReponseIa> demander(QList<MessageIa> messages, TacheIa tache, std::optional<QString>,
                                  std::optional<QString>) override {
    // Recorded before the refusal is thrown, so a refused request can be counted like an answered
    // one.
    demandes.append(messages);
    taches.append(tache);
    if (refus) throw ErreurIa(*refus);
    ReponseIa r;
    r.texte = lu;
    co_return r;
  }
};

class PageDocuments : public ::testing::Test {
 protected:
  // Runs once for the whole suite. The outcome and its reason stay in statics, and SetUp fails
  // each test with that reason if the preparation did not succeed.
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }
  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    backend_ = std::make_unique<banc::BackendFactice>();
    backend_->ajouterUtilisateur(QStringLiteral("awa@exemple.org"), QStringLiteral("secret-123"),
                                 QStringLiteral("u-awa"));
    // Captures the fixture, not copies: a test can change lignesDocs or refusTable between two
    // requests and the next answer follows. The refusal is checked before the method, so it covers
    // reading, adding and removing alike. A POST or DELETE leaves lignesDocs as it is; tests check
    // the requests sent, not a changed list. Other paths get nullopt, which leaves them to the
    // backend.
    backend_->intercepter = [this](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
      if (r.chemin != table) return std::nullopt;
      if (refusTable) return banc::json(403, Json{{"erreur", "ia_fermee"}});
      if (r.methode == "GET") return banc::json(200, lignesDocs);
      if (r.methode == "POST") return banc::json(201, Json::object());
      return banc::json(204, Json::object());
    };
    compte_ = std::make_unique<banc::CompteFactice>(*backend_);
    // Needs the user added above with the same address and password. Its id, u-awa, is what the
    // rows compare with in "proprietaire".
    ASSERT_TRUE(compte_->connecter(QStringLiteral("awa@exemple.org"), QStringLiteral("secret-123")));
    client_ = std::make_unique<AssistantSupabase>(compte_->compte(), 5s);
    // Drops what the sign-in sent, so a test starts from an empty record.
    backend_->serveur().recues.clear();
  }

  // Returns once the first reading of the list has been answered, because documents() has no value
  // until then. The page receives raw pointers to the client and the fixture's fakes, so it must
  // be destroyed before the fixture; a local in the test body is. With avecIa false it gets a null
  // AI service.
  std::unique_ptr<DocumentsIaPage> ouvrir(bool avecIa = true) {
    auto page = std::make_unique<DocumentsIaPage>(client_.get(), &appareil, avecIa ? &ia : nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->documents().has_value(); }));
    essais::attendre();
    return page;
  }
  // Requests on the documents table with this method, in the order recorded; an empty list if
  // there were none.
  QList<banc::RequeteRecue> requetes(const QByteArray& methode) const {
    QList<banc::RequeteRecue> r;
    for (const banc::RequeteRecue& q : backend_->serveur().sur(table))
      if (q.methode == methode) r.append(q);
    return r;
  }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
  // The expected texts are in French, so the language is fixed for the life of each test.
  essais::Langue francais_{QLocale::French};
  Json lignesDocs = Json::array();
  // Makes each request on the table fail with 403 and "ia_fermee", which the page shows as
  // RefusIa::fermee.
  bool refusTable = false;
  Appareil appareil;
  IaFactice ia;
  // Each of these three is built from the one before. Members are destroyed in reverse order, so
  // the client goes first and the backend last; keep this order.
  std::unique_ptr<banc::BackendFactice> backend_;
  std::unique_ptr<banc::CompteFactice> compte_;
  std::unique_ptr<AssistantSupabase> client_;
};

FichierRecu fichier(const QString& nom, const QString& type, const QByteArray& octets) {
  return FichierRecu{.nom = nom, .octets = octets, .type = type};
}

TEST_F(PageDocuments, ChoisirUnFichier) {
  const QString formatNonLu = QStringLiteral("Format non lu : PDF, image, Word, Excel ou texte.");
  // The name's ending can decide when the type says nothing: plan.final.TXT arrives as
  // octet-stream, is accepted despite the capitals, and loses only its last suffix to give the
  // title "plan.final". A title already typed wins over the file's name. The same PDF is refused
  // without an AI service and accepted with one. A docx that is not a zip is refused as soon as it
  // is chosen, and a BMP is refused even with the AI there.
  const struct Cas {
    const char* nom;
    FichierRecu fichier;
    QString titreAvant;
    bool avecIa;
    std::optional<QString> message;  // the warning, with the form unchanged
    QString titreApres;
  } cas[] = {
      {"docx illisible", fichier("Rapport.docx", "application/octet-stream", "pas un zip"), {}, true, formatNonLu, {}},
      {"deux points", fichier("plan.final.TXT", "application/octet-stream", "Bonjour"), {}, true, {}, "plan.final"},
      {"titre gardé", fichier("plan.md", "text/markdown", "Bonjour"), "Mon guide", true, {}, "Mon guide"},
      {"pdf sans ia", fichier("cours.pdf", "application/pdf", "%PDF-1.4"), {}, false, formatNonLu, {}},
      {"pdf avec ia", fichier("cours.pdf", "application/pdf", "%PDF-1.4"), {}, true, {}, "cours"},
      {"type inconnu", fichier("carte.bmp", "image/bmp", "BM"), {}, true, formatNonLu, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // A new page for each case, so no title, file or warning carries over from the one before.
    auto page = ouvrir(c.avecIa);
    page->titre().setTexte(c.titreAvant);
    appareil.choix = {c.fichier};
    essais::attendre(page->choisirFichier());
    if (c.message) {
      ASSERT_TRUE(page->message());
      EXPECT_EQ(page->message()->texte, *c.message);
      EXPECT_EQ(page->message()->genre, TmGenreAlerte::avertissement);
      EXPECT_FALSE(page->fichier());
      // A refused file must not give its name to the title; titreApres is not used in this branch.
      EXPECT_EQ(page->titre().texte(), c.titreAvant);
    } else {
      EXPECT_FALSE(page->message());
      EXPECT_EQ(page->fichier(), c.fichier.nom);
      EXPECT_EQ(page->titre().texte(), c.titreApres);
      auto* nom = essais::trouver<TmTexte>(*page, QStringLiteral("document-fichier-nom"));
      ASSERT_TRUE(nom);
      EXPECT_EQ(nom->texte(), c.fichier.nom);
    }
  }
  // Nothing chosen: nothing changes.
  auto page = ouvrir();
  appareil.choix = {};
  essais::attendre(page->choisirFichier());
  EXPECT_FALSE(page->message());
  EXPECT_FALSE(page->fichier());
}

TEST_F(PageDocuments, AjouterEnvoieLeTexteCollePuisCeluiDuFichier) {
  auto page = ouvrir();
  // The bytes are UTF-8 for "été" followed by 0xFF, which is not valid UTF-8. The file is still
  // accepted, and that byte becomes U+FFFD (EF BF BD) in the stored text.
  appareil.choix = {fichier("notes.txt", "text/plain", QByteArray("Ligne du fichier \xc3\xa9t\xc3\xa9 \xff"))};
  essais::attendre(page->choisirFichier());
  // The outer spaces are trimmed before joining: the pasted text comes first, then a blank line,
  // then the file's text.
  page->texte().setTexte(QStringLiteral("  Texte collé  "));
  page->consigne().setTexte(QStringLiteral("Cite-le"));
  essais::attendre(page->ajouter());
  const auto posts = requetes("POST");
  ASSERT_EQ(posts.size(), 1);
  const Json corps = posts[0].json();
  EXPECT_EQ(QString::fromStdString(corps["texte"].get<std::string>()),
            QString::fromUtf8("Texte collé\n\nLigne du fichier été \xef\xbf\xbd"));
  // No title was typed, so this one came from notes.txt when the file was chosen.
  EXPECT_EQ(corps["titre"], "notes");
  EXPECT_EQ(corps["consigne"], "Cite-le");
  // A plain text file is decoded by the page itself, even though an AI service is available.
  EXPECT_TRUE(ia.demandes.isEmpty());
  ASSERT_TRUE(page->message());
  EXPECT_EQ(page->message()->texte, QStringLiteral("Document ajouté."));
  // After a successful addition the whole form is emptied, ready for another document.
  EXPECT_EQ(page->titre().texte(), QString());
  EXPECT_EQ(page->texte().texte(), QString());
  EXPECT_EQ(page->consigne().texte(), QString());
  EXPECT_FALSE(page->fichier());
  EXPECT_FALSE(page->lecture());
  // The list is read at the opening and again after the addition.
  EXPECT_EQ(requetes("GET").size(), 2);
}

TEST_F(PageDocuments, AjouterSansTitreOuSansTexteNEnvoieRien) {
  auto page = ouvrir();
  // Text without a title: the error goes to the title field, not to the page's message.
  page->texte().setTexte(QStringLiteral("Un texte"));
  essais::attendre(page->ajouter());
  EXPECT_EQ(page->erreurTitre(), QStringLiteral("Donnez un titre au document."));
  auto* champ = essais::trouver<TmChamp>(*page, QStringLiteral("document-titre"));
  ASSERT_TRUE(champ);
  EXPECT_EQ(champ->erreur(), QStringLiteral("Donnez un titre au document."));

  page->titre().setTexte(QStringLiteral("Guide"));
  // Spaces alone count as no text. With a title now present, the earlier field error must be gone
  // and the warning shown as the page's message.
  page->texte().setTexte(QStringLiteral("   "));
  essais::attendre(page->ajouter());
  EXPECT_FALSE(page->erreurTitre());
  ASSERT_TRUE(page->message());
  EXPECT_EQ(page->message()->texte, QStringLiteral("Choisissez un fichier ou collez un texte."));
  EXPECT_EQ(page->message()->genre, TmGenreAlerte::avertissement);
  EXPECT_FALSE(page->lecture());
  // Covers both attempts above.
  EXPECT_TRUE(requetes("POST").isEmpty());
}

TEST_F(PageDocuments, UnPdfEstLuParLIaEtSonRefusNeStockeRien) {
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse);
    // Both rounds share one fixture, so the requests kept from the first must go before the second
    // is counted.
    backend_->serveur().recues.clear();
    ia.demandes.clear();
    ia.refus = refuse ? std::optional(RefusIa::tropLourd) : std::nullopt;
    auto page = ouvrir();
    appareil.choix = {fichier("cours.pdf", "application/pdf", "%PDF-1.4 corps")};
    essais::attendre(page->choisirFichier());
    essais::attendre(page->ajouter());
    ASSERT_EQ(ia.demandes.size(), 1);
    EXPECT_EQ(ia.taches[0], TacheIa::lecture);
    ASSERT_EQ(ia.demandes[0].size(), 1);
    // One message with two pieces, in this order: the PDF's bytes untouched with their type and
    // name, then the instruction to extract the text.
    const QList<PieceIa>& pieces = ia.demandes[0][0].pieces;
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].media, "application/pdf");
    EXPECT_EQ(pieces[0].contenu, QByteArray("%PDF-1.4 corps"));
    EXPECT_EQ(pieces[0].nom, "cours.pdf");
    EXPECT_EQ(pieces[1].texte, QStringLiteral("Extrais le texte complet de ce document."));
    ASSERT_TRUE(page->message());
    if (refuse) {
      // The reading by the AI comes before the storing, so a refusal there leaves nothing sent to
      // the table.
      EXPECT_TRUE(requetes("POST").isEmpty());
      EXPECT_EQ(page->message()->genre, TmGenreAlerte::erreur);
      EXPECT_EQ(page->message()->texte, ia_commun::texteRefusIa(AppLocalizations::of(), RefusIa::tropLourd));
      // Kept for another try.
      EXPECT_EQ(page->fichier(), QStringLiteral("cours.pdf"));
      EXPECT_EQ(page->titre().texte(), QStringLiteral("cours"));
    } else {
      const auto posts = requetes("POST");
      ASSERT_EQ(posts.size(), 1);
      // Nothing was pasted, so the AI's answer is stored alone, with no blank line before it.
      EXPECT_EQ(posts[0].json()["texte"], "Texte lu par l'IA");
    }
    EXPECT_FALSE(page->lecture());
  }
}

TEST_F(PageDocuments, ListeEtRetraitDeSesPropresDocuments) {
  // The signed-in user is u-awa: d-1 is theirs, d-2 belongs to someone else and is open to all.
  // The counts shown are the lengths of "texte", 4 for "abcd" and 2 for "ab".
  lignesDocs = Json::array({
      Json{{"id", "d-1"}, {"titre", "Guide"}, {"consigne", "Cite-le"}, {"texte", "abcd"}, {"proprietaire", "u-awa"}},
      Json{{"id", "d-2"}, {"titre", "Échantillonnage"}, {"texte", "ab"}, {"pour_tous", true},
           {"proprietaire", "u-autre"}},
  });
  auto page = ouvrir();
  ASSERT_EQ(page->documents()->size(), 2);
  ASSERT_TRUE(essais::trouver<QWidget>(*page, QStringLiteral("document-d-1")));
  EXPECT_EQ(essais::trouver<TmTexte>(*page, QStringLiteral("document-ligne-d-1"))->texte(),
            QStringLiteral("Mon document · 4 caractères"));
  EXPECT_EQ(essais::trouver<TmTexte>(*page, QStringLiteral("document-ligne-d-2"))->texte(),
            QStringLiteral("Cours de Tessamuro · 2 caractères"));
  auto* retirer = essais::trouver<TmBoutonIcone>(*page, QStringLiteral("document-retirer-d-1"));
  ASSERT_TRUE(retirer);
  EXPECT_EQ(retirer->toolTip(), QStringLiteral("Retirer Guide"));
  // No removal button on a document owned by another user.
  EXPECT_FALSE(essais::trouver<TmBoutonIcone>(*page, QStringLiteral("document-retirer-d-2")));

  backend_->serveur().recues.clear();
  essais::attendre(page->retirerDocument(QStringLiteral("d-1")));
  const auto suppressions = requetes("DELETE");
  ASSERT_EQ(suppressions.size(), 1);
  // The PostgREST filter id=eq.d-1 limits the deletion to that one row.
  EXPECT_EQ(QUrlQuery(QString::fromUtf8(suppressions[0].requete)).queryItemValue("id"), "eq.d-1");
  // The list is read again after a removal.
  EXPECT_EQ(requetes("GET").size(), 1);
  EXPECT_FALSE(page->message());

  // Refused: the list is left empty with the refusal, a removal shows it too.
  refusTable = true;
  essais::attendre(page->charger());
  ASSERT_TRUE(page->documents());
  // The two documents shown earlier are replaced by an empty list, not kept beside the refusal.
  EXPECT_TRUE(page->documents()->isEmpty());
  const QString ferme = ia_commun::texteRefusIa(AppLocalizations::of(), RefusIa::fermee);
  ASSERT_TRUE(page->message());
  EXPECT_EQ(page->message()->texte, ferme);
  EXPECT_EQ(page->message()->genre, TmGenreAlerte::erreur);
  EXPECT_TRUE(essais::trouver<QWidget>(*page, QStringLiteral("documents-vide")));
  essais::attendre(page->retirerDocument(QStringLiteral("d-1")));
  EXPECT_EQ(page->message()->texte, ferme);
}

TEST_F(PageDocuments, MargesSelonLaLargeur) {
  const struct {
    int largeur;
    int marge;
  } cas[] = {{600, 16}, {1023, 16}, {1024, 24}, {1600, 24}};
  // One page is resized through all the widths, so the margin has to follow each change. 1023 and
  // 1024 sit on either side of the switch from 16 to 24.
  auto page = ouvrir();
  for (const auto& c : cas) {
    page->resize(c.largeur, 720);
    page->show();
    essais::attendre();
    EXPECT_EQ(page->marge(), c.marge) << c.largeur;
    auto* colonne = essais::trouver<QWidget>(*page, QStringLiteral("documents-colonne"));
    ASSERT_TRUE(colonne);
    EXPECT_EQ(colonne->parentWidget()->layout()->contentsMargins().left(), c.marge) << c.largeur;
    // The column stops at 720 however wide the page is, even at 1600.
    EXPECT_LE(colonne->width(), 720);
  }
}

// The page made again under the user's hands keeps their place: the title
// being typed when the list arrives keeps the keyboard and its caret; the
// button that chose a file keeps the focus, with the page scrolled where it was.
TEST_F(PageDocuments, LaPlaceDeLUtilisateurTientAuxReconstructions) {
  // Eight rows make the content taller than the 500-pixel window, so there is something to scroll.
  for (int i = 0; i < 8; ++i)
    lignesDocs.push_back(Json{{"id", "d-" + std::to_string(i)}, {"titre", "Cours " + std::to_string(i)},
                              {"texte", "abcd"}, {"proprietaire", "u-awa"}});
  // Replaces the interceptor from SetUp. The 300 ms delay leaves time to click and type in the
  // title before the list arrives and the page is made again.
  backend_->intercepter = [this](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
    if (r.chemin != table) return std::nullopt;
    banc::ReponseScriptee reponse = banc::json(200, lignesDocs);
    reponse.delaiMs = 300;
    return reponse;
  };
  // Built directly, since ouvrir() would wait for the list and the typing has to start before it.
  DocumentsIaPage page(client_.get(), &appareil, &ia);
  page.resize(900, 500);
  essais::montrerActive(page);
  ASSERT_FALSE(page.documents());

  auto* titre = essais::trouver<TmChamp>(page, QStringLiteral("document-titre"));
  ASSERT_NE(titre, nullptr);
  essais::cliquerSouris(titre->editeur());
  essais::frapper(QStringLiteral("Mon guide"));
  // Two steps left from the end of "Mon guide" (9 characters) put the caret at 7, between "gui"
  // and "de". An X typed after the rebuild must land there, giving "Mon guiXde".
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_TRUE(QTest::qWaitFor([&] { return page.documents().has_value(); }));
  essais::attendre();
  ASSERT_EQ(page.documents()->size(), 8);
  // Looked up again: the rebuild may have replaced the field, and the earlier pointer could be
  // dangling.
  titre = essais::trouver<TmChamp>(page, QStringLiteral("document-titre"));
  EXPECT_EQ(QApplication::focusWidget(), titre->editeur());
  EXPECT_EQ(essais::caret(), 7);
  essais::frapper(QStringLiteral("X"));
  EXPECT_EQ(page.titre().texte(), QStringLiteral("Mon guiXde"));

  auto* defilement = essais::trouver<QScrollArea>(page, QStringLiteral("documents-defilement"));
  ASSERT_NE(defilement, nullptr);
  auto* choisir = essais::trouver<TmBouton>(page, QStringLiteral("document-fichier"));
  defilement->ensureWidgetVisible(choisir, 0, 150);
  essais::attendre();
  const int haut = essais::decalage(defilement);
  // With an offset of 0 the comparisons below would pass even if the page jumped back to its top.
  ASSERT_GT(haut, 0);
  appareil.choix = {fichier("plan.md", "text/markdown", "Bonjour")};
  // Goes through a real click rather than choisirFichier(), because the focus the click gives the
  // button is what must survive.
  essais::cliquerSouris(choisir);
  essais::attendre();
  ASSERT_EQ(page.fichier(), QStringLiteral("plan.md"));
  auto* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  // Compared by object name, since the button may be a new widget after the rebuild.
  EXPECT_EQ(focus->objectName(), QStringLiteral("document-fichier"));
  EXPECT_EQ(essais::decalage(essais::trouver<QScrollArea>(page, QStringLiteral("documents-defilement"))), haut);
  // Chosen again from the keyboard.
  appareil.choix = {fichier("notes.txt", "text/plain", "Bonjour")};
  // Space presses the focused button, so this also shows that the button holding the focus still
  // works.
  QTest::keyClick(focus, Qt::Key_Space);
  essais::attendre();
  EXPECT_EQ(page.fichier(), QStringLiteral("notes.txt"));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("document-fichier"));
  EXPECT_EQ(essais::decalage(essais::trouver<QScrollArea>(page, QStringLiteral("documents-defilement"))), haut);
}

// Takes the signed-in fixture and adds a rendering variant as parameter.
class RendusDocuments : public PageDocuments, public ::testing::WithParamInterface<essais::Variante> {};

TEST_P(RendusDocuments, Ecran) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/documents_ia");
  // QImage::save does not create missing folders.
  QDir().mkpath(dossier);
  const essais::Variante& v = GetParam();
  lignesDocs = Json::array({
      Json{{"id", "d-1"}, {"titre", "Guide de l'enquêteur"}, {"consigne", "Cite les articles"},
           {"texte", std::string(1240, 'a')}, {"proprietaire", "u-awa"}},
      Json{{"id", "d-2"}, {"titre", "Échantillonnage"}, {"texte", std::string(56000, 'a')}, {"pour_tous", true}},
  });
  for (const auto langue : {QLocale::French, QLocale::English}) {
    // Declared before the page, so the page is built in this language and destroyed before the
    // language is given back.
    essais::Langue l(langue);
    auto page = ouvrir();
    // Not a real zip, so the choice is refused and the image includes the warning about unread
    // formats.
    appareil.choix = {fichier("questionnaire ménages.docx", "application/octet-stream", "pas un zip")};
    essais::attendre(page->choisirFichier());
    TmTheme::appliquer(page.get(), v.theme());
    page->resize(v.largeur, 900);
    page->show();
    essais::attendre();
    // Language and variant are both in the name, so the images do not overwrite one another.
    const QString nom = QStringLiteral("%1/documents-%2-%3.png")
                            .arg(dossier, langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en"),
                                 QString::fromLatin1(v.nom));
    // Fails only if the image cannot be written; the pixels are not compared with a reference.
    EXPECT_TRUE(page->grab().toImage().save(nom));
  }
}

// Runs Ecran once per variant, with nomVariante supplying the ending of each test's name.
INSTANTIATE_TEST_SUITE_P(Variantes, RendusDocuments, essais::variantesRendu(), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
