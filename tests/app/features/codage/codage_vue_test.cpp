// The coding screen over a real project file: its texts and rules, its
// layouts, what a tap shows, the memo written after a pause, the AI memo's
// context, the dialogs' sentences, and a corpus carried out to a .qdpx that
// the REFI-QDA schema accepts and that comes back whole in a new project.
#include "features/codage/codage_vue.h"

#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/dialogue.h"
#include "design/reconstruction.h"
#include "design/selecteur.h"
#include "design/composants_qualitatif.h"
#include "features/codage/codage_etat.h"
#include "features/codage/codage_page.h"
#include "features/codage/memos_non_ecrits.h"
#include "features/ia/bouton_redaction.h"
#include "features/ia/redaction_ia.h"
#include "design/theme.h"
#include "design/zones.h"
#include "qualitatif/corpus.h"
#include "qt/fausse_horloge.h"
#include "qt/verrou_externe.h"
#include "qt/outils_documents.h"
#include "qt/pdf_fabrique.h"
#include "qt/texte_code.h"
#include "projet/fichier_projet.h"
#include "projet/projet_qda.h"
#include "qualitatif/refi_qda.h"
#include "serveur/ia.h"
#include "systeme/travailleurs.h"
#include "qt/vues_essais.h"
#include "qt/zip_fabrique.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QThreadPool>
#include <QTextCursor>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <functional>
#include <string_view>

namespace tessamuro {
namespace {

// For expected texts with accents, which the source holds as UTF-8.
QString u(const char* s) { return QString::fromUtf8(s); }

// Stands in for the AI service: it answers the same sentence to every request and keeps the last
// one received, so that a test can compare what the screen sent.
class IaEnregistree : public ServiceIa {
 public:
  QCoro::Task<ReponseIa> demander(QList<MessageIa> messages, TacheIa, std::optional<QString> projetId,
                                  std::optional<QString> contexte) override {
    ++appels;
    // value(0) gives an empty element on an empty list, so a request without a message is recorded
    // as an empty text instead of stopping the test.
    demande = messages.value(0).pieces.value(0).texte;
    // An absent context and an empty one are recorded alike; projetRecu keeps the difference for
    // the project.
    contexteRecu = contexte.value_or(QString());
    projetRecu = projetId;
    co_return ReponseIa{QStringLiteral("Un mémo.")};
  }
  int appels = 0;
  QString demande, contexteRecu;
  std::optional<QString> projetRecu;
};

// A device without dialogs or disk: what the screen saves goes to a list, and the two file pickers
// answer with the file the test has put in qda or texte. Left unset, they answer with no file.
class Enregistreur : public essais::AppareilMuet {
 public:
  QCoro::Task<bool> enregistrer(QByteArray octets, QString nom) override {
    // Recorded before the answer, so the bytes are kept even when accepter makes the saving report
    // a failure.
    enregistres.append({octets, nom});
    co_return accepter;
  }
  QCoro::Task<std::optional<FichierChoisi>> choisirFichierQda() override {
    std::optional<FichierChoisi> f = qda;
    co_return f;
  }
  QCoro::Task<std::optional<FichierChoisi>> choisirFichierTexte() override {
    std::optional<FichierChoisi> f = texte;
    co_return f;
  }
  QList<std::pair<QByteArray, QString>> enregistres;
  std::optional<FichierChoisi> qda;
  std::optional<FichierChoisi> texte;
  bool accepter = true;
};

// One empty project per test, in a folder of its own. The tests usually add documents to the file
// first, then build a state that reads them, then a view over that state. The state and the device
// are handed over as plain pointers, so they have to outlive the view.
class EcranCodage : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("c.tessamuro"));
    FichierProjet::creer(chemin_, QStringLiteral("Étude")).fermer();
  }
  // Writes through a connection of its own, which ends with the call. The tests call it before
  // they build the CodageEtat that must see the document. Returns the new document's id.
  QString ajouter(const QString& texte, const QString& titre, const OptionsDocument& options = {}) {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    return f.ajouterDocument(texte, titre, options).id;
  }
  // Given back as a unique_ptr so that a test can destroy the view before its state. Without a
  // ServiceIa the screen has no AI button. The project id "p1" is the one MemoAvecIaEtSonContexte
  // finds again in the request. The view is not shown: tests that need real geometry, focus or
  // mouse events call show() themselves.
  std::unique_ptr<CodageVue> vue(CodageEtat& etat, bool compact = false, ServiceIa* ia = nullptr) {
    auto v = std::make_unique<CodageVue>(CodageVue::Parametres{.etat = &etat,
                                                               .compact = compact,
                                                               .appareil = &appareil_,
                                                               .ia = ia,
                                                               .projetIa = QStringLiteral("p1"),
                                                               .nomProjet = QStringLiteral("Étude")});
    v->resize(1280, 720);
    return v;
  }
  // Codes [a, b) of the chosen document with the code named `nom`.
  static void coder(CodageEtat& etat, qint64 a, qint64 b, const QString& nom) {
    // Takes the first code of that name and fails the test when there is none. The new passage
    // becomes the one shown, which is why several tests read passageMontre() right after this
    // call, and others clear it to start with nothing shown.
    for (const CodeTheme& c : etat.codes())
      if (c.nom == nom) {
        etat.selectionner(a, b);
        ASSERT_TRUE(etat.coderAvec(c.id));
        return;
      }
    FAIL() << nom.toStdString();
  }
  // In force for the whole test: the sentences expected by the tests of this fixture are the
  // French ones.
  essais::Langue francais_{QLocale::French};
  QString chemin_;
  QTemporaryDir dossier_;
  Enregistreur appareil_;
};

TEST(ReglesCodage, TextesEtTitres) {
  essais::Langue fr(QLocale::French);
  // The genre decides first: a plain text reads "Texte" though it is marked "relu", and a
  // translation is worded like a transcription.
  const struct { const char* genre; const char* statut; const char* fr; const char* en; } statuts[] = {
      {"texte", "relu", "Texte", "Text"},
      {"transcription", "brut", "Transcription brute", "Raw transcript"},
      {"traduction", "relu", "Transcription relue", "Reviewed transcript"},
  };
  for (const auto& c : statuts) {
    const DocumentCorpus d{.genre = u(c.genre), .statut = u(c.statut)};
    EXPECT_EQ(codage_page::statut(d), u(c.fr));
    // Lasts until the end of the iteration, after which French is back for the next row.
    essais::Langue en(QLocale::English);
    EXPECT_EQ(codage_page::statut(d), u(c.en));
  }
  const struct { int n; const char* fr; const char* en; } annonces[] = {
      {0, "Peur, aucun passage", "Peur, no passage"}, {1, "Peur, 1 passage", "Peur, 1 passage"},
      {7, "Peur, 7 passages", "Peur, 7 passages"}};
  for (const auto& c : annonces) {
    EXPECT_EQ(codage_page::annonceCode(QStringLiteral("Peur"), c.n), u(c.fr));
    essais::Langue en(QLocale::English);
    EXPECT_EQ(codage_page::annonceCode(QStringLiteral("Peur"), c.n), u(c.en));
  }
  // Only the last extension is dropped, so "a.b.txt" gives "a.b". A dot in first place does not
  // start an extension: ".env" stays whole.
  const struct { const char* nom; const char* titre; } titres[] = {
      {"a.b.txt", "a.b"}, {".env", ".env"}, {"notes", "notes"}, {"Entretien 3.docx", "Entretien 3"}};
  for (const auto& c : titres) EXPECT_EQ(codage_page::titreDeFichier(u(c.nom)), u(c.titre)) << c.nom;
  EXPECT_EQ(codage_page::nomExport(QStringLiteral("Étude")), QStringLiteral("Étude.qdpx"));
  EXPECT_EQ(codage_page::enteteCroisement(QStringLiteral("Femme"), 4), QStringLiteral("Femme (n = 4)"));
  EXPECT_EQ(codage_page::celluleCroisement(3, 5), QStringLiteral("3 (5)"));
}

TEST(ReglesCodage, PhrasesAuPluriel) {
  essais::Langue fr(QLocale::French);
  // The three sentences at zero, one and several. The row for zero has no third sentence, and the
  // loop then leaves alerteHorsProfil() out.
  const struct { int n; const char* reponses; const char* trouves; const char* horsProfil; } cas[] = {
      {0, "Aucune réponse nouvelle à importer.", "Aucun passage trouvé", nullptr},
      {1, "1 réponse importée dans le corpus.", "1 passage trouvé",
       "1 document n'est rattaché à aucune personne du questionnaire : il n'est pas compté."},
      {3, "3 réponses importées dans le corpus.", "3 passages trouvés",
       "3 documents ne sont rattachés à aucune personne du questionnaire : ils ne sont pas comptés."},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(codage_page::reponsesImportees(c.n), u(c.reponses));
    EXPECT_EQ(codage_page::passagesTrouves(c.n), u(c.trouves));
    if (c.horsProfil) EXPECT_EQ(codage_page::alerteHorsProfil(c.n), u(c.horsProfil));
  }
  // Declared in the scope of the test, so English stays in force down to its end.
  essais::Langue en(QLocale::English);
  EXPECT_EQ(codage_page::reponsesImportees(1), u("1 answer imported into the corpus."));
  EXPECT_EQ(codage_page::passagesTrouves(41), u("41 passages found"));
  EXPECT_EQ(codage_page::alerteHorsProfil(2), u("2 documents are not linked to any respondent: they are not counted."));
}

TEST(ReglesCodage, RapportImportQda) {
  essais::Langue fr(QLocale::French);
  // The kinds that are not handled, with counts of one and more so that singular and plural
  // wordings both appear. The sentence lists them in the order given here, not sorted by name or
  // count.
  const QList<std::pair<QString, qint64>> tout{
      {QStringLiteral("image"), 1},    {QStringLiteral("pdf"), 2},      {QStringLiteral("audio"), 1},
      {QStringLiteral("video"), 3},    {QStringLiteral("externe"), 2},  {QStringLiteral("variable"), 1},
      {QStringLiteral("cas"), 2},      {QStringLiteral("ensemble"), 1}, {QStringLiteral("lien"), 4},
      {QStringLiteral("description"), 2}, {QStringLiteral("note"), 1}};
  // "image" is slipped in among the broken kinds on purpose: it must leave them for the "Non
  // repris" sentence, while the others keep their order in the "Écartés" one.
  const QList<std::pair<QString, qint64>> casses{
      {QStringLiteral("code_sans_nom"), 1},        {QStringLiteral("sous_code"), 2},
      {QStringLiteral("image"), 1},                {QStringLiteral("code_sans_identifiant"), 2},
      {QStringLiteral("codage_code_ecarte"), 3},   {QStringLiteral("codage_sans_code"), 1},
      {QStringLiteral("selection_hors_texte"), 1}, {QStringLiteral("selection_vide"), 2},
      {QStringLiteral("selection_inversee"), 1}};
  // Each row gives an import's counts, what was left aside, and the whole report in both
  // languages. The last row takes kinds whose number differs from the row before it, so that their
  // other form is checked, and has no "Non repris" sentence since nothing in it is merely
  // unhandled.
  const struct { ResultatImportQda r; QList<std::pair<QString, qint64>> laisses; const char* fr; const char* en; } cas[] = {
      {{.codes = 0, .documents = 0, .passages = 0}, {},
       "Importé : aucun document, aucun code nouveau, aucun passage codé.",
       "Imported: no document, no new code, no coded passage."},
      {{.codes = 1, .documents = 1, .passages = 1}, {},
       "Importé : 1 document, 1 code nouveau, 1 passage codé.", "Imported: 1 document, 1 new code, 1 coded passage."},
      {{.codes = 4, .documents = 2, .passages = 9}, tout,
       "Importé : 2 documents, 4 codes nouveaux, 9 passages codés. Non repris, car Tessamuro ne les gère pas encore : "
       "1 image, 2 documents PDF, 1 enregistrement audio, 3 vidéos, 2 textes absents du fichier, 1 variable, 2 cas, "
       "1 ensemble, 4 liens, 2 descriptions, 1 note.",
       "Imported: 2 documents, 4 new codes, 9 coded passages. Not imported, because Tessamuro does not handle them "
       "yet: 1 picture, 2 PDF documents, 1 audio recording, 3 videos, 2 texts missing from the file, 1 variable, "
       "2 cases, 1 set, 4 links, 2 descriptions, 1 note."},
      // What the file holds broken has a sentence of its own, after what is not handled.
      {{.codes = 1, .documents = 1, .passages = 2}, casses,
       "Importé : 1 document, 1 code nouveau, 2 passages codés. Non repris, car Tessamuro ne les gère pas encore : "
       "1 image. Écartés, car incomplets ou incohérents dans le fichier : 1 code sans nom, 2 sous-codes de codes "
       "écartés, 2 codes sans identifiant, 3 codages de codes écartés, 1 codage d'un code absent du fichier, "
       "1 sélection hors de son texte, 2 sélections vides, 1 sélection inversée.",
       "Imported: 1 document, 1 new code, 2 coded passages. Not imported, because Tessamuro does not handle them "
       "yet: 1 picture. Left out, because the file holds them incomplete or inconsistent: 1 code without a name, "
       "2 sub-codes of codes left out, 2 codes without an identifier, 3 codings with codes left out, 1 coding with "
       "a code missing from the file, 1 selection outside its text, 2 empty selections, 1 reversed selection."},
      {{.codes = 0, .documents = 1, .passages = 0}, {{QStringLiteral("sous_code"), 1}, {QStringLiteral("codage_sans_code"), 4}, {QStringLiteral("selection_hors_texte"), 3}, {QStringLiteral("selection_inversee"), 2}},
       "Importé : 1 document, aucun code nouveau, aucun passage codé. Écartés, car incomplets ou incohérents dans le "
       "fichier : 1 sous-code d'un code écarté, 4 codages de codes absents du fichier, 3 sélections hors de leur "
       "texte, 2 sélections inversées.",
       "Imported: 1 document, no new code, no coded passage. Left out, because the file holds them incomplete or "
       "inconsistent: 1 sub-code of a code left out, 4 codings with codes missing from the file, 3 selections "
       "outside their text, 2 reversed selections."},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(codage_page::rapportImportQda(c.r, c.laisses), u(c.fr));
    essais::Langue en(QLocale::English);
    EXPECT_EQ(codage_page::rapportImportQda(c.r, c.laisses), u(c.en));
  }
}

// A code is named with its themes only where another code bears its name.
TEST(ReglesCodage, NomsDesCodes) {
  // Names are compared without regard to case: "AUTRE" and "autre" are homonyms of "Autre". A
  // homonym with no theme ("a"), or whose parent is not in the list ("o"), has nothing to add and
  // keeps its bare name. For a deeper code the whole path is given, as in "AUTRE (Lieux › Ville)".
  const QList<CodeTheme> codes{{.id = "e", .nom = "Émotions"},
                               {.id = "ea", .parentId = "e", .nom = "Autre"},
                               {.id = "l", .nom = "Lieux"},
                               {.id = "la", .parentId = "l", .nom = "Autre"},
                               {.id = "lv", .parentId = "l", .nom = "Ville"},
                               {.id = "lva", .parentId = "lv", .nom = "AUTRE"},
                               {.id = "a", .nom = "Autre"},
                               {.id = "j", .parentId = "e", .nom = "Joie"},
                               {.id = "o", .parentId = "absent", .nom = "autre"}};
  const QHash<QString, QString> noms = codage_page::nomsDesCodes(codes);
  const std::pair<const char*, const char*> attendus[] = {
      {"e", "Émotions"}, {"ea", "Autre (Émotions)"}, {"l", "Lieux"},  {"la", "Autre (Lieux)"},
      {"lv", "Ville"},   {"lva", "AUTRE (Lieux › Ville)"},             {"a", "Autre"},
      {"j", "Joie"},     {"o", "autre"}};
  for (const auto& [id, nom] : attendus) EXPECT_EQ(noms.value(QString::fromLatin1(id)), u(nom)) << id;
  // There is an entry for each code, the unambiguous ones included, so callers need no fallback.
  EXPECT_EQ(noms.size(), codes.size());
}

TEST(ReglesCodage, CodesProposesEtPassageTouche) {
  // A theme with five codes counted 5, 3, 3, 0, 9 and a code of its own; a
  // theme is never proposed, ties keep the codes' order.
  QList<CodeTheme> codes{{.id = "t", .nom = "Thème"}};
  // By falling count the codes are c4 (9), c0 (5), c1 and c2 (3 each), c5 (1) and c3 (0). Four are
  // proposed, so c5 and c3 drop out, and c1 stays before c2 as in the code list.
  const int effectifs[] = {5, 3, 3, 0, 9, 1};
  QList<Passage> passages;
  for (int i = 0; i < 6; ++i) {
    const QString id = QStringLiteral("c%1").arg(i);
    // The sixth code, c5, stands outside the theme.
    codes.append({.id = id, .parentId = i < 5 ? std::optional<QString>("t") : std::nullopt, .nom = id});
    for (int k = 0; k < effectifs[i]; ++k)
      passages.append({.id = id + QString::number(k), .codeId = id, .documentId = "d", .debut = k, .fin = k + 1});
  }
  QStringList proposes;
  for (const CodeTheme& c : codage_page::codesProposes(codes, passages)) proposes << c.id;
  EXPECT_EQ(proposes, (QStringList{"c4", "c0", "c1", "c2"}));

  const QList<Passage> chevauches{{.id = "long", .debut = 0, .fin = 30}, {.id = "court", .debut = 10, .fin = 15},
                                  {.id = "apres", .debut = 40, .fin = 50}};
  // A passage covers [debut, fin). At 12 both passages match and the shorter one wins; 15 is
  // already past "court", so "long" is taken; 30 is past "long" too. A position before the text
  // touches nothing.
  const struct { qint64 p; std::optional<QString> attendu; } taps[] = {
      {5, "long"}, {12, "court"}, {15, "long"}, {30, std::nullopt}, {45, "apres"}, {-1, std::nullopt}};
  for (const auto& c : taps) EXPECT_EQ(codage_page::passageTouche(chevauches, c.p), c.attendu) << c.p;
}

// Follows the screen from an empty corpus to a failed reading and back. In the failed state the
// retry button takes the place of the two buttons that would add to the corpus, since the file
// can't be used.
TEST_F(EcranCodage, CorpusVideEtEchec) {
  CodageEtat etat(chemin_);
  auto v = vue(etat);
  EXPECT_NE(essais::trouver<TmEtatVide>(*v, QStringLiteral("vide")), nullptr);
  EXPECT_NE(essais::trouver<TmBouton>(*v, QStringLiteral("ajouter-texte")), nullptr);
  EXPECT_NE(essais::trouver<TmBouton>(*v, QStringLiteral("importer")), nullptr);
  EXPECT_TRUE(essais::textesVisibles(*v).contains(u("Votre corpus est vide")));

  const QString ailleurs = dossier_.filePath(QStringLiteral("ailleurs"));
  // Moving the file away makes the next reading fail; relire() is what makes the state notice.
  ASSERT_TRUE(QFile::rename(chemin_, ailleurs));
  etat.relire();
  essais::attendre();
  EXPECT_TRUE(essais::textesVisibles(*v).contains(u("Le corpus n'a pas pu être lu ou enregistré.")));
  EXPECT_NE(essais::trouver<TmBouton>(*v, QStringLiteral("reessayer")), nullptr);
  EXPECT_EQ(essais::trouver<TmBouton>(*v, QStringLiteral("ajouter-texte")), nullptr);
  EXPECT_EQ(essais::trouver<TmBouton>(*v, QStringLiteral("importer")), nullptr);
  // The file is put back before the click, so that the retry has something to read.
  ASSERT_TRUE(QFile::rename(ailleurs, chemin_));
  essais::trouver<TmBouton>(*v, QStringLiteral("reessayer"))->click();
  essais::attendre();
  EXPECT_NE(essais::trouver<TmBouton>(*v, QStringLiteral("ajouter-texte")), nullptr);
}

TEST_F(EcranCodage, LargeEtCompact) {
  ajouter(QStringLiteral("Premier texte."), QStringLiteral("Un"));
  ajouter(QStringLiteral("Second texte."), QStringLiteral("Deux"), {.genre = QStringLiteral("transcription"),
                                                                     .statut = QStringLiteral("relu")});
  CodageEtat etat(chemin_);
  auto v = vue(etat);
  // The widths compared below exist only once the layout has run on a shown view.
  v->show();
  essais::attendre();
  auto* lecture = essais::trouver<QWidget>(*v, QStringLiteral("lecture"));
  ASSERT_NE(lecture, nullptr);
  EXPECT_LE(lecture->width(), CodageVue::largeurLecture);
  // The codes panel sits in the view's own window here, not in a window of its own.
  EXPECT_EQ(essais::trouver<QWidget>(*v, QStringLiteral("codes"))->window(), v.get());
  int corpus = 0, codes = 0;
  // The two side panels carry no name to search for, so they are recognised by their exact width.
  // One box of each width is expected: a second would mean a panel built twice, none a panel
  // squeezed.
  for (auto* w : v->findChildren<TmBoite*>()) {
    if (w->width() == CodageVue::largeurCorpus) ++corpus;
    if (w->width() == CodageVue::largeurCodes) ++codes;
  }
  EXPECT_EQ(corpus, 1);
  EXPECT_EQ(codes, 1);
  EXPECT_EQ(essais::trouver<TmSelecteur>(*v, QStringLiteral("document")), nullptr);

  // Switching the layout on a live view must build the screen again by itself, with the drop-down
  // in place of the list. Choosing in it goes through to the state.
  v->setCompact(true);
  essais::attendre();
  auto* choix = essais::trouver<TmSelecteur>(*v, QStringLiteral("document"));
  ASSERT_NE(choix, nullptr);
  EXPECT_EQ(essais::valeurs(choix), (QStringList{"Un", "Deux"}));
  essais::choisir(choix, QStringLiteral("Deux"));
  essais::attendre();
  EXPECT_EQ(etat.document()->titre, "Deux");
}

TEST_F(EcranCodage, BoutonDeRelectureSelonLeGenre) {
  // A null button means that there must be none: a plain text is not something to mark as
  // reviewed. The author is named in the label of the reviewed transcript alone, though all three
  // documents have one.
  const struct { const char* genre; const char* statut; const char* bouton; const char* libelle; } cas[] = {
      {"texte", "brut", nullptr, "Texte"},
      {"transcription", "brut", "Marquer comme relue", "Transcription brute"},
      {"traduction", "relu", "Remettre en brut", "Transcription relue par Awa"},
  };
  for (const auto& c : cas) {
    const QString id = ajouter(QStringLiteral("Bonjour."), u(c.genre),
                               {.auteur = QStringLiteral("Awa"), .genre = u(c.genre), .statut = u(c.statut)});
    // A new state for each case, since the document was just added to the file. The documents of
    // earlier cases are still there, so this one is chosen by its id.
    CodageEtat etat(chemin_);
    etat.choisir(id);
    auto v = vue(etat);
    auto* b = essais::trouver<TmBouton>(*v, QStringLiteral("relire"));
    if (c.bouton) {
      ASSERT_NE(b, nullptr) << c.genre;
      EXPECT_EQ(b->libelle(), u(c.bouton));
    } else {
      EXPECT_EQ(b, nullptr) << c.genre;
    }
    EXPECT_EQ(essais::trouver<TmTexte>(*v, QStringLiteral("statut"))->texte(), u(c.libelle));
  }
}

TEST_F(EcranCodage, ToucherMontreLePlusCourtEtSonMemo) {
  ajouter(QStringLiteral("Je crains l'avenir mais j'espère."), QStringLiteral("E1"));
  CodageEtat etat(chemin_);
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Peur"), std::nullopt, false));
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Avenir"), std::nullopt, false));
  // "Peur" covers the whole sentence of 33 units, and "Avenir" the [10, 18) of "l'avenir" inside
  // it.
  coder(etat, 0, 33, QStringLiteral("Peur"));
  coder(etat, 10, 18, QStringLiteral("Avenir"));
  // Coding leaves the new passage shown; the hint checked below is there only when none is.
  etat.montrerPassage(std::nullopt);
  auto v = vue(etat);
  EXPECT_NE(essais::trouver<TmTexte>(*v, QStringLiteral("aide")), nullptr);
  // Position 12 is in both passages and the shorter one is shown. Position 3 is in "Peur" alone.
  // Position 40 is past the end of the text and clears what was shown.
  v->toucher(12);
  essais::attendre();
  EXPECT_EQ(essais::trouver<TmTexte>(*v, QStringLiteral("code-montre"))->texte(), "Avenir");
  EXPECT_NE(essais::trouver<TmChamp>(*v, QStringLiteral("champ-memo")), nullptr);
  EXPECT_EQ(essais::trouver<BoutonRedaction>(*v, QStringLiteral("memo-ecrire-ia")), nullptr);  // no AI
  v->toucher(3);
  essais::attendre();
  EXPECT_EQ(essais::trouver<TmTexte>(*v, QStringLiteral("code-montre"))->texte(), "Peur");
  v->toucher(40);
  essais::attendre();
  EXPECT_EQ(etat.passageMontre(), std::nullopt);

  // Counts and spoken names of the code rows.
  for (const CodeTheme& c : etat.codes()) {
    // Rows are named "code-" followed by the code's id, the way several tests of this file find
    // them.
    auto* ligne = essais::trouver<TmLigneChoix>(*v, QStringLiteral("code-") + c.id);
    ASSERT_NE(ligne, nullptr);
    EXPECT_EQ(ligne->parametres().nombre, 1);
    EXPECT_EQ(ligne->parametres().nom, c.nom + QStringLiteral(", 1 passage"));
  }
}

// The coded text is kept through a tap and a coding (the reader keeps his
// place); the selection the coding used no longer shows, the new passage does.
// A passage dragged with the mouse, as a person selects it: while the button
// is down nothing reaches the state and nothing moves under the pointer (no
// card above the text yet); at the release the selection is the state's and
// its card shows.
TEST_F(EcranCodage, LaSelectionAtteintLEtatAuRelachement) {
  QString texte;
  // Each line is 40 units with its break. Trimming takes off the last break and nothing at the
  // start, so positions found in texte are also those of the stored document.
  for (int i = 1; i <= 12; ++i) texte += QStringLiteral("Ligne %1 de l'entretien, dite lentement.\n").arg(i);
  ajouter(texte.trimmed(), QStringLiteral("E1"));
  CodageEtat etat(chemin_);
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Peur"), std::nullopt, false));
  auto v = vue(etat);
  v->show();
  v->activateWindow();
  // Keys and focus go to the active window, so the test can't go on before this one is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  essais::attendre();
  auto* t = essais::trouver<TmTexteCode>(*v, QStringLiteral("texte"));
  ASSERT_NE(t, nullptr);
  const auto point = [t](int position) {
    // A cursor of its own: measuring a position leaves the caret and the selection of the text as
    // they are. The point is in the viewport's coordinates, where the mouse events are sent.
    QTextCursor c(t->document());
    c.setPosition(position);
    return t->cursorRect(c).center();
  };
  // Where the text stands before the drag. A card appearing above it would push it down and change
  // this point.
  const QPoint place = t->mapTo(v.get(), QPoint(0, 0));
  const int debut = int(texte.indexOf(QStringLiteral("Ligne 2")));
  const int fin = int(texte.indexOf(QStringLiteral("Ligne 4")));
  QTest::mousePress(t->viewport(), Qt::LeftButton, {}, point(debut));
  essais::attendre();
  // "Ligne 4" starts 80 units after "Ligne 2", so this makes eight moves, from debut + 5 to debut
  // + 75. The end itself is reached by the move before the release.
  for (int p = debut + 5; p <= fin; p += 10) {
    QTest::mouseMove(t->viewport(), point(p));
    QTest::qWait(20);
    EXPECT_EQ(etat.selection(), std::nullopt) << p;
    EXPECT_EQ(essais::trouver<TmCarte>(*v, QStringLiteral("selection")), nullptr) << p;
    EXPECT_EQ(t->mapTo(v.get(), QPoint(0, 0)), place) << p;
  }
  QTest::mouseMove(t->viewport(), point(fin));
  QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, point(fin));
  essais::attendre();
  ASSERT_TRUE(etat.selection());
  EXPECT_EQ(etat.selection()->debut, debut);
  // The state and the widget differ by one unit here: the state leaves out the trailing break,
  // while the text still highlights up to fin.
  EXPECT_EQ(etat.selection()->fin, fin - 1);  // the line break before "Ligne 4" is left out
  EXPECT_NE(essais::trouver<TmCarte>(*v, QStringLiteral("selection")), nullptr);
  EXPECT_EQ(essais::trouver<TmTexteCode>(*v, QStringLiteral("texte")), t);
  EXPECT_EQ(t->textCursor().selectionStart(), debut);
  EXPECT_EQ(t->textCursor().selectionEnd(), fin);

  // By the keyboard: Shift held while the arrows extend it, reported once
  // Shift is let go.
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, point(debut));
  essais::attendre();
  EXPECT_EQ(etat.selection(), std::nullopt);
  // Shift is pressed and left down. The five arrows extend the selection in the widget only, and
  // the release of the key is to the keyboard what the release of the button is to the mouse.
  QTest::keyPress(t, Qt::Key_Shift);
  for (int i = 0; i < 5; ++i) QTest::keyPress(t, Qt::Key_Right, Qt::ShiftModifier);
  essais::attendre();
  EXPECT_EQ(etat.selection(), std::nullopt);
  QTest::keyRelease(t, Qt::Key_Shift);
  essais::attendre();
  ASSERT_TRUE(etat.selection());
  EXPECT_EQ(*etat.selection(), (SelectionTexte{debut, debut + 5}));
}

// A tap on a coded passage hides the hint above the text, a tap elsewhere
// shows it again: the lines stay where they are under the pointer.
TEST_F(EcranCodage, LAideGardeSaPlaceAuToucher) {
  ajouter(QStringLiteral("Je crains l'avenir mais j'espère."), QStringLiteral("E1"));
  CodageEtat etat(chemin_);
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Peur"), std::nullopt, false));
  // Codes "Je crains", so position 4 is on the passage and 25, in "j'espère", is outside it.
  coder(etat, 0, 9, QStringLiteral("Peur"));
  etat.montrerPassage(std::nullopt);
  auto v = vue(etat);
  v->show();
  essais::attendre();
  auto* t = essais::trouver<TmTexteCode>(*v, QStringLiteral("texte"));
  ASSERT_NE(t, nullptr);
  const auto point = [t](int position) {
    QTextCursor c(t->document());
    c.setPosition(position);
    return t->cursorRect(c).center();
  };
  // Compared after both clicks. If the hint gave up its space when hidden, the text would jump and
  // the next click would land on another line.
  const QPoint place = t->mapTo(v.get(), QPoint(0, 0));
  EXPECT_NE(essais::trouver<TmTexte>(*v, QStringLiteral("aide")), nullptr);
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, point(4));
  essais::attendre();
  ASSERT_TRUE(etat.passageMontre());
  EXPECT_EQ(essais::trouver<TmTexte>(*v, QStringLiteral("aide")), nullptr);
  EXPECT_EQ(t->mapTo(v.get(), QPoint(0, 0)), place);
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, point(25));
  essais::attendre();
  EXPECT_EQ(etat.passageMontre(), std::nullopt);
  EXPECT_NE(essais::trouver<TmTexte>(*v, QStringLiteral("aide")), nullptr);
  EXPECT_EQ(t->mapTo(v.get(), QPoint(0, 0)), place);
}

// The memo typed key by key past the pause that writes it: the write's
// rebuild leaves the focus in the field with its caret and the codes panel
// where it was scrolled; the keys that follow go on into the memo, and a
// space typed then is a space, never a press of another control.
TEST_F(EcranCodage, LeMemoGardeLeFocusApresSonEcriture) {
  // Declared before the state and the view so that the pause before a memo is written follows this
  // clock: time passes when avancer() is called.
  essais::FausseHorloge horloge;
  ajouter(QStringLiteral("Un passage. Un autre."), QStringLiteral("E1"));
  CodageEtat etat(chemin_);
  // Enough codes to make the panel taller than the window. The memo field is then reached by
  // scrolling, and a position lost in a rebuild can be seen.
  for (int i = 0; i < 14; ++i) ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Code %1").arg(i), std::nullopt, false));
  coder(etat, 0, 11, QStringLiteral("Code 0"));
  auto v = vue(etat);
  v->show();
  essais::attendre();
  auto* champ = essais::trouver<TmChamp>(*v, QStringLiteral("champ-memo"));
  ASSERT_NE(champ, nullptr);
  // The codes panel is built anew at each change: found again each time.
  const auto panneauCodes = [&v]() -> QScrollArea* {
    // The scroll areas are told apart by their "defilement" property. Hidden ones are passed over,
    // as a former build may still be waiting for its deletion.
    for (auto* z : v->findChildren<QScrollArea*>())
      if (z->isVisible() && z->property("defilement") == QStringLiteral("codes")) return z;
    return nullptr;
  };
  ASSERT_NE(panneauCodes(), nullptr);
  panneauCodes()->ensureWidgetVisible(champ);
  essais::attendre();
  const int defile = panneauCodes()->verticalScrollBar()->value();
  // At zero the comparison at the end would hold even if the rebuild sent the panel back to its
  // top.
  ASSERT_GT(defile, 0);
  QWidget* editeur = champ->editeur();
  QTest::mouseClick(editeur, Qt::LeftButton);
  ASSERT_TRUE(editeur->hasFocus());
  // Keys go to whichever widget has the focus, not to the known editor: if a rebuild moved the
  // focus, the letters would be missing from the memo. At 150 ms a key, the typing stays under the
  // 400 ms pause and nothing is written between two letters.
  const auto taper = [&](const QString& texte) {
    for (const QChar c : texte) {
      QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
      horloge.avancer(150);
      essais::attendre();
    }
  };
  taper(QStringLiteral("Peur"));
  horloge.avancer(600);  // the pause: the memo is written and the screen rebuilt
  essais::attendre();
  EXPECT_EQ(etat.memos().value(*etat.passageMontre()), QStringLiteral("Peur"));
  taper(QStringLiteral(" du futur"));
  horloge.avancer(600);
  essais::attendre();
  EXPECT_EQ(etat.memos().value(*etat.passageMontre()), QStringLiteral("Peur du futur"));
  // The field is the same object after both writes, which is how the caret and the input under way
  // survive the rebuild.
  EXPECT_EQ(essais::trouver<TmChamp>(*v, QStringLiteral("champ-memo")), champ);
  EXPECT_EQ(QApplication::focusWidget(), editeur);
  auto* zone = qobject_cast<QPlainTextEdit*>(editeur);
  ASSERT_NE(zone, nullptr);
  // The caret is after the 13 characters of "Peur du futur", at the end of the text and not back
  // at its start.
  EXPECT_EQ(zone->textCursor().position(), 13);
  EXPECT_FALSE(zone->textCursor().hasSelection());
  ASSERT_NE(panneauCodes(), nullptr);
  EXPECT_EQ(panneauCodes()->verticalScrollBar()->value(), defile);
}

// Document titles that wrap in a narrow corpus panel: each row is as tall as
// its text asks and the list holds every row whole, whichever is chosen.
TEST_F(EcranCodage, LesLignesDuCorpusSontEntieres) {
  // Titles long enough to wrap, and a transcription whose row has its status to show as well.
  ajouter(QStringLiteral("Un."), QStringLiteral("Notes de terrain : Bouaké, premier jour"));
  ajouter(QStringLiteral("Deux."), QStringLiteral("Compte rendu de la réunion avec les agents de santé"));
  const QString trois = ajouter(QStringLiteral("Trois."), QStringLiteral("Entretien enregistré n° 3"),
                                {.genre = QStringLiteral("transcription"), .statut = QStringLiteral("relu")});
  // Each width is tried with the document chosen at opening and with the third one chosen, since
  // the row that is chosen changes how the list is laid out.
  for (const int largeur : {1024, 1290, 1920}) {
    for (const bool troisieme : {false, true}) {
      SCOPED_TRACE(testing::Message() << largeur << " " << troisieme);
      CodageEtat etat(chemin_);
      if (troisieme) etat.choisir(trois);
      auto v = vue(etat);
      v->resize(largeur, 720);
      v->show();
      essais::attendre();
      auto* liste = v->findChild<QWidget*>(QStringLiteral("liste-documents"));
      ASSERT_NE(liste, nullptr);
      const QList<TmLigneChoix*> lignes = liste->findChildren<TmLigneChoix*>();
      ASSERT_EQ(lignes.size(), 3);
      for (TmLigneChoix* l : lignes) {
        // heightForWidth() is what the wrapped title needs at the width it was given; a lower row
        // would cut its last line. The next check catches a list too short for its last row.
        EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->parametres().titre.toStdString();
        EXPECT_LE(l->geometry().bottom(), liste->rect().bottom()) << l->parametres().titre.toStdString();
      }
    }
  }
}

// The memo typed while an import holds the file: its pause comes and goes
// during the import, nothing is lost, and once the import ends the memo is
// stored as typed and the focus is still in it.
TEST_F(EcranCodage, LeMemoTapePendantUnImportEstGarde) {
  essais::FausseHorloge horloge;
  ajouter(QStringLiteral("Un passage. Un autre."), QStringLiteral("E1"));
  CodageEtat etat(chemin_);
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Peur"), std::nullopt, false));
  coder(etat, 0, 11, QStringLiteral("Peur"));
  // Kept now: after the import the memo is looked up by this id, whatever passage is shown then.
  const QString passage = *etat.passageMontre();
  auto v = vue(etat);
  v->show();
  v->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  essais::attendre();
  auto* champ = essais::trouver<TmChamp>(*v, QStringLiteral("champ-memo"));
  ASSERT_NE(champ, nullptr);
  QWidget* editeur = champ->editeur();
  QTest::mouseClick(editeur, Qt::LeftButton);
  ASSERT_TRUE(editeur->hasFocus());

  // A code "Espoir", and a source whose selection [2, 8) is the "espère" of "J'espère".
  ProjetQda qda;
  qda.codes = {{"g", "Espoir", "", std::nullopt}};
  qda.sources = {{"Entretien", "J'espère", {{2, 8, {"g"}, ""}}}};
  // Another program holds the file: the import waits on its worker.
  FichierProjet autre = FichierProjet::ouvrir(chemin_);
  // BEGIN IMMEDIATE takes the write lock, so the import can't write until the rollback below.
  autre.base().executer(QStringLiteral("BEGIN IMMEDIATE"));
  // The outer optional says whether the import has ended, the inner one whether it succeeded.
  std::optional<std::optional<ResultatImportQda>> fini;
  // The captures live in the lambda and not in the coroutine, so importer has to stay in scope
  // until the task is done.
  auto importer = [&]() -> QCoro::Task<> { fini = co_await etat.importerQda(qda); };
  QCoro::Task<> tache = importer();
  ASSERT_TRUE(etat.importEnCours());
  for (const char c : std::string_view("Vu")) {
    QTest::keyClick(QApplication::focusWidget(), c);
    horloge.avancer(150);
    // A short bounded wait lets the window handle the key while the import is still held up.
    QTest::qWait(20);
  }
  horloge.avancer(600);  // the pause, during the import
  QTest::qWait(50);
  // Without this the test could pass with an import that was already over when the pause came.
  ASSERT_FALSE(fini);
  EXPECT_FALSE(etat.message());  // no word asking to type it again

  autre.base().executer(QStringLiteral("ROLLBACK"));
  essais::attendre(std::move(tache));
  essais::attendre();
  // The import has ended, and with a result.
  ASSERT_TRUE(fini && *fini);
  EXPECT_EQ(etat.codes().size(), 2);
  EXPECT_EQ(etat.memos().value(passage), QStringLiteral("Vu"));
  // Read through a second opening of the file: the memo is on disk and not just in the state.
  EXPECT_EQ(FichierProjet::ouvrir(chemin_).memos(QStringLiteral("codage")).value(passage), QStringLiteral("Vu"));
  EXPECT_EQ(QApplication::focusWidget(), editeur);
  // Typing goes on in the same memo.
  QTest::keyClick(QApplication::focusWidget(), '!');
  horloge.avancer(600);
  essais::attendre();
  EXPECT_EQ(etat.memos().value(passage), QStringLiteral("Vu!"));
  auto* zone = qobject_cast<QPlainTextEdit*>(editeur);
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->textCursor().position(), 3);
}

// The coding screen closed while an import holds the file, with a memo
// typed during it: the part written at its pause and the part typed since
// (still waiting for its pause) are both stored once the import ends,
// though no state is left to take them.
TEST_F(EcranCodage, LeMemoTapePendantUnImportSurvitALaFermeture) {
  essais::FausseHorloge horloge;
  ajouter(QStringLiteral("Un passage. Un autre."), QStringLiteral("E1"));
  // In a unique_ptr because the test destroys the state itself while the import is running.
  auto etat = std::make_unique<CodageEtat>(chemin_);
  ASSERT_TRUE(etat->nouveauCode(QStringLiteral("Peur"), std::nullopt, false));
  coder(*etat, 0, 11, QStringLiteral("Peur"));
  const QString passage = *etat->passageMontre();
  auto v = vue(*etat);
  v->show();
  v->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  essais::attendre();
  auto* champ = essais::trouver<TmChamp>(*v, QStringLiteral("champ-memo"));
  ASSERT_NE(champ, nullptr);
  QTest::mouseClick(champ->editeur(), Qt::LeftButton);
  ASSERT_TRUE(champ->editeur()->hasFocus());

  ProjetQda qda;
  qda.codes = {{"g", "Espoir", "", std::nullopt}};
  qda.sources = {{"Entretien", "J'espère", {{2, 8, {"g"}, ""}}}};
  FichierProjet autre = FichierProjet::ouvrir(chemin_);
  autre.base().executer(QStringLiteral("BEGIN IMMEDIATE"));
  std::optional<std::optional<ResultatImportQda>> fini;
  // The project is passed by value and lives in the coroutine. The state is used through its
  // reference to start the import and not after it, so the coroutine can resume once the state is
  // gone. The captured fini belongs to the test, which outlives them both.
  auto importer = [&fini](CodageEtat& e, ProjetQda p) -> QCoro::Task<> { fini = co_await e.importerQda(std::move(p)); };
  QCoro::Task<> tache = importer(*etat, qda);
  ASSERT_TRUE(etat->importEnCours());
  const auto taper = [&](std::string_view texte) {
    for (const char c : texte) {
      QTest::keyClick(QApplication::focusWidget(), c);
      horloge.avancer(150);
      QTest::qWait(20);
    }
  };
  // The memo is made of two parts on purpose. "Vu" has had its pause and waits behind the import;
  // " loin" is still waiting for its pause when the screen closes. Both must end up in one memo.
  taper("Vu");
  horloge.avancer(600);  // the pause, during the import
  QTest::qWait(50);
  taper(" loin");  // no pause yet
  ASSERT_FALSE(fini);

  // Closed as the project page closes it: the view, then its state.
  v.reset();
  // The view goes first, as it holds a pointer to the state.
  etat.reset();
  QTest::qWait(20);
  // The lock is released after both are gone, so the import and the memo are written with no
  // screen left.
  autre.base().executer(QStringLiteral("ROLLBACK"));
  essais::attendre(std::move(tache));
  essais::attendre();
  // The import is awaited to its end although the state that began it no longer exists.
  ASSERT_TRUE(fini);
  FichierProjet f = FichierProjet::ouvrir(chemin_);
  EXPECT_EQ(f.codes().size(), 2);  // the import went through
  EXPECT_EQ(f.memos(QStringLiteral("codage")).value(passage), QStringLiteral("Vu loin"));
}

// The same, but the file stays held by another program until the import and
// then the writing of the memo have given up: the memo typed is not lost
// without a word. A notice over the window in use says it and holds its text,
// which its button copies to the clipboard.
TEST_F(EcranCodage, LeMemoQueLeFichierRefuseApresLaFermetureEstDitEtGarde) {
  essais::FausseHorloge horloge;
  // Brings the wait for a held file down to 150 ms for this test, so that the import and the memo
  // give up quickly.
  const essais::AttenteVerrou attente(std::chrono::milliseconds(150));
  ajouter(QStringLiteral("Un passage. Un autre."), QStringLiteral("E1"));
  auto etat = std::make_unique<CodageEtat>(chemin_);
  ASSERT_TRUE(etat->nouveauCode(QStringLiteral("Peur"), std::nullopt, false));
  coder(*etat, 0, 11, QStringLiteral("Peur"));
  const QString passage = *etat->passageMontre();
  QWidget fenetre;  // the project page, which stays when the coding screen closes
  fenetre.resize(1024, 700);
  fenetre.show();
  // The view has no parent, so closing it leaves fenetre as the window in which the notice can
  // open.
  auto v = vue(*etat);
  v->show();
  v->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  essais::attendre();
  auto* champ = essais::trouver<TmChamp>(*v, QStringLiteral("champ-memo"));
  ASSERT_NE(champ, nullptr);
  QTest::mouseClick(champ->editeur(), Qt::LeftButton);

  ProjetQda qda;
  qda.codes = {{"g", "Espoir", "", std::nullopt}};
  qda.sources = {{"Entretien", "J'espère", {{2, 8, {"g"}, ""}}}};
  FichierProjet autre = FichierProjet::ouvrir(chemin_);
  // Held until the notice has been read and closed: here every attempt to write must fail.
  autre.base().executer(QStringLiteral("BEGIN IMMEDIATE"));
  std::optional<std::optional<ResultatImportQda>> fini;
  auto importer = [&fini](CodageEtat& e, ProjetQda p) -> QCoro::Task<> { fini = co_await e.importerQda(std::move(p)); };
  QCoro::Task<> tache = importer(*etat, qda);
  ASSERT_TRUE(etat->importEnCours());
  for (const char c : std::string_view("Vu loin")) {
    QTest::keyClick(QApplication::focusWidget(), c);
    horloge.avancer(150);
    QTest::qWait(10);
  }
  horloge.avancer(600);
  QTest::qWait(20);
  v.reset();
  etat.reset();
  // The import ends by giving up. The memo is tried after it, so the notice may come later still
  // and is waited for below.
  essais::attendre(std::move(tache));
  ASSERT_TRUE(fini);
  QPointer<TmDialogue> avis;
  // The condition assigns as well as tests: avis holds the dialog as soon as it exists.
  essais::attendreQue([&] { return (avis = fenetre.findChild<TmDialogue*>(QStringLiteral("dialogue-memos-non-ecrits"))); });
  ASSERT_TRUE(avis);
  essais::attendre();
  EXPECT_TRUE(avis->isVisible());
  // One memo lost, so the title is in the singular.
  EXPECT_EQ(avis->titre()->texte(), QStringLiteral("Mémo non enregistré"));
  auto* texte = essais::trouver<TmChamp>(*avis, QStringLiteral("memos-non-ecrits"));
  ASSERT_NE(texte, nullptr);
  auto* zone = qobject_cast<QPlainTextEdit*>(texte->editeur());
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->toPlainText(), QStringLiteral("Vu loin"));
  // Emptied first, so that the text read back can only come from the button.
  QApplication::clipboard()->clear();
  auto* copier = essais::trouver<TmBouton>(*avis, QStringLiteral("copier-memos"));
  ASSERT_NE(copier, nullptr);
  QTest::mouseClick(copier, Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Vu loin"));
  EXPECT_TRUE(avis->isVisible());  // still there to copy again
  // The closing button is found by its label, hence by the French text in force in this fixture.
  TmBouton* fermer = nullptr;
  for (auto* b : avis->findChildren<TmBouton*>())
    if (b->text() == QStringLiteral("Fermer")) fermer = b;
  ASSERT_NE(fermer, nullptr);
  QTest::mouseClick(fermer, Qt::LeftButton);
  essais::attendre();
  // The QPointer is empty: closing deletes the dialog and does not merely hide it.
  EXPECT_FALSE(avis);

  autre.base().executer(QStringLiteral("ROLLBACK"));
  // Opened after the rollback to see what the file holds: neither the imported code nor the memo
  // got in.
  FichierProjet f = FichierProjet::ouvrir(chemin_);
  EXPECT_EQ(f.codes().size(), 1);  // the import could not write either
  EXPECT_FALSE(f.memos(QStringLiteral("codage")).contains(passage));
}

// The notice of memos not saved, in every look, one memo and several.
TEST_F(EcranCodage, RenduDesMemosNonEnregistres) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/codage");
  QDir().mkpath(dossier);
  // Eight pictures: two themes, two languages and two widths.
  for (const bool sombre : {false, true})
    for (const auto langue : {QLocale::French, QLocale::English})
      for (const int largeur : {1024, 1920}) {
        const essais::Langue l(langue);
        QWidget fenetre;
        TmTheme::appliquer(&fenetre, sombre ? TmTheme::sombre() : TmTheme::clair());
        fenetre.resize(largeur, 700);
        fenetre.show();
        // The width also picks the content: one memo in the narrow window, and in the wide one two
        // memos, the second on two lines.
        const QStringList textes = largeur == 1024 ? QStringList{QStringLiteral("Vu au marché de Bouaké")}
                                                   : QStringList{QStringLiteral("Vu au marché"),
                                                                 QStringLiteral("Deuxième mémo\nsur deux lignes")};
        QPointer<TmDialogue> d = memos_non_ecrits::ouvrirDialogue(&fenetre, textes);
        essais::attendre();
        ASSERT_TRUE(d && d->isVisible());
        // The first arg() fills %1 and %2 in one go and the second fills %3, as in
        // memos-non-ecrits-clair-fr-1024.png.
        d->grab().save(dossier + QStringLiteral("/memos-non-ecrits-%1-%2-%3.png")
                                     .arg(sombre ? "sombre" : "clair", langue == QLocale::French ? "fr" : "en")
                                     .arg(largeur));
        d->close();
        essais::attendre();
        // Closed and deleted before fenetre, its parent, leaves the scope.
        EXPECT_FALSE(d);
      }
}

// A code book of thousands of codes: the panel makes only the rows near what
// it shows. The wheel brings a far code into view, a click on it opens its
// passages, a click on its passage shows the passage with its memo; the memo
// typed key by key is written at the pause, and the rebuild keeps the focus,
// the caret and the panel where the wheel left it.
TEST_F(EcranCodage, UnCodeLointainAtteintALaMolette) {
  essais::FausseHorloge horloge;
  constexpr int nombre = 3'000;
  constexpr int lointain = 2'990;
  ProjetQda qda;
  // Numbers are padded to four digits, so row 42 is "Code 0042". The far code, 2990, already has
  // four, which lets the search below build its name without padding.
  for (int k = 0; k < nombre; ++k)
    qda.codes.append({.guid = QStringLiteral("c%1").arg(k), .nom = QStringLiteral("Code %1").arg(k, 4, 10, QChar(u'0'))});
  // One passage, the 19 units of "Un passage lointain", coded with the far code.
  qda.sources.append({.nom = QStringLiteral("E1"),
                      .texte = QStringLiteral("Un passage lointain. La suite."),
                      .selections = {{.debut = 0, .fin = 19, .codes = {QStringLiteral("c%1").arg(lointain)}}}});
  // Imported straight into the file, before the state exists; the state then reads the whole code
  // book as it opens.
  FichierProjet::ouvrir(chemin_).importerQda(qda);
  CodageEtat etat(chemin_);
  etat.montrerPassage(std::nullopt);
  // The ids of the project are not the guids of the import, so the code is found again by its
  // name.
  QString id;
  for (const CodeTheme& c : etat.codes())
    if (c.nom == QStringLiteral("Code %1").arg(lointain)) id = c.id;
  ASSERT_FALSE(id.isEmpty());
  auto v = vue(etat);
  v->show();
  v->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  essais::attendre();
  const auto panneauCodes = [&v]() -> QScrollArea* {
    for (auto* z : v->findChildren<QScrollArea*>())
      if (z->isVisible() && z->property("defilement") == QStringLiteral("codes")) return z;
    return nullptr;
  };
  const auto enVue = [&](QWidget* w) {
    // True when the widget is wholly inside the panel's visible part. A row that has not been made
    // is a null pointer and counts as out of view, which lets the wheel go on looking for it.
    QScrollArea* z = panneauCodes();
    if (!w || !z || !w->isVisible()) return false;
    const QRect r(w->mapTo(z->viewport(), QPoint(0, 0)), w->size());
    return z->viewport()->rect().contains(r);
  };
  const auto molette = [&](const std::function<bool()>& jusque) {
    // One notch down (-120) at a time until the condition holds, then the events are run so that
    // the panel can make its next rows. The panel is looked up at each turn since it may be
    // rebuilt. The bound of 6,000 notches ends the loop when the row never comes.
    for (int k = 0; k < 2 * nombre && !jusque(); ++k) {
      QWidget* vue = panneauCodes()->viewport();
      const QPoint centre = vue->rect().center();
      QWheelEvent e(centre, vue->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
      QApplication::sendEvent(vue, &e);
      essais::tourner();
    }
    return jusque();
  };
  ASSERT_NE(panneauCodes(), nullptr);
  const QString nomLigne = QStringLiteral("code-") + id;
  EXPECT_EQ(essais::trouver<QWidget>(*v, nomLigne), nullptr);  // far below, not made
  ASSERT_TRUE(molette([&] { return enVue(essais::trouver<QWidget>(*v, nomLigne)); }));
  // The place reached by the wheel; opening the dialog and showing the passage must not change it.
  const int defile = panneauCodes()->verticalScrollBar()->value();
  QTest::mouseClick(essais::trouver<QWidget>(*v, nomLigne), Qt::LeftButton);
  essais::attendre();
  auto* dialogue = v->findChild<TmDialogue*>(QStringLiteral("dialogue-extraits"));
  ASSERT_NE(dialogue, nullptr);
  // The project has a single passage, so the dialog has one card, named after the passage's id.
  ASSERT_EQ(etat.passages().size(), 1);
  const QString passage = etat.passages()[0].id;
  auto* extrait = essais::trouver<TmCarte>(*dialogue, QStringLiteral("extrait-") + passage);
  ASSERT_NE(extrait, nullptr);
  QTest::mouseClick(extrait, Qt::LeftButton);
  essais::attendre();
  v->activateWindow();  // the dialog closed, the window manager gives the window back
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  ASSERT_EQ(etat.passageMontre(), passage);
  EXPECT_EQ(panneauCodes()->verticalScrollBar()->value(), defile);
  // The panel is where it was and the row is made again in it, now marked as chosen.
  EXPECT_TRUE(enVue(essais::trouver<QWidget>(*v, nomLigne)));
  EXPECT_TRUE(essais::trouver<TmLigneChoix>(*v, nomLigne)->parametres().choisie);

  // The memo, a few rows below the code.
  ASSERT_TRUE(molette([&] {
    // The field may not exist before the wheel comes near it, so it is searched anew at each notch
    // and a null is taken as not there yet.
    auto* c = essais::trouver<TmChamp>(*v, QStringLiteral("champ-memo"));
    return c && enVue(c->editeur());
  }));
  auto* champ = essais::trouver<TmChamp>(*v, QStringLiteral("champ-memo"));
  QWidget* editeur = champ->editeur();
  // A new reference: reaching the memo has moved the panel past the first one.
  const int defileMemo = panneauCodes()->verticalScrollBar()->value();
  QTest::mouseClick(editeur, Qt::LeftButton);
  ASSERT_TRUE(editeur->hasFocus());
  for (const char c : std::string_view("Loin")) {
    QTest::keyClick(QApplication::focusWidget(), c);
    horloge.avancer(150);
    essais::attendre();
  }
  horloge.avancer(600);  // the pause: written, and the screen rebuilt
  essais::attendre();
  EXPECT_EQ(etat.memos().value(passage), QStringLiteral("Loin"));
  // The state and the file agree, so the memo was written at the pause and not just kept on the
  // screen.
  EXPECT_EQ(FichierProjet::ouvrir(chemin_).memos(QStringLiteral("codage")).value(passage), QStringLiteral("Loin"));
  EXPECT_EQ(QApplication::focusWidget(), editeur);
  auto* zone = qobject_cast<QPlainTextEdit*>(editeur);
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->textCursor().position(), 4);
  EXPECT_EQ(panneauCodes()->verticalScrollBar()->value(), defileMemo);
  EXPECT_TRUE(enVue(editeur));
  // The keys after the rebuild go on into the memo.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  // The space and the letter go to the focused widget. Had the focus slipped to a button, the
  // space would have pressed it and the memo would lack both.
  QTest::keyClick(QApplication::focusWidget(), 'x');
  horloge.avancer(600);
  essais::attendre();
  EXPECT_EQ(etat.memos().value(passage), QStringLiteral("Loin x"));
  // Rows far above are let go.
  EXPECT_EQ(essais::trouver<QWidget>(*v, QStringLiteral("code-") + etat.codes()[nombre / 2].id), nullptr);
}

// The memo typed, then a passage dragged in the text before the pause is
// over: the memo is written while the button is down, yet nothing is built
// again under the drag (the text neither leaves its place nor its parent);
// at the release the drag's selection is the state's and its card shows.
TEST_F(EcranCodage, LEcritureDuMemoAttendLaFinDuGlisser) {
  essais::FausseHorloge horloge;
  QString texte;
  for (int i = 1; i <= 12; ++i) texte += QStringLiteral("Ligne %1 de l'entretien, dite lentement.\n").arg(i);
  ajouter(texte.trimmed(), QStringLiteral("E1"));
  CodageEtat etat(chemin_);
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Peur"), std::nullopt, false));
  // Codes "Ligne 1" and leaves its passage shown, which brings up the memo field.
  coder(etat, 0, 7, QStringLiteral("Peur"));
  const QString passage = *etat.passageMontre();
  auto v = vue(etat);
  v->show();
  v->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  essais::attendre();
  auto* t = essais::trouver<TmTexteCode>(*v, QStringLiteral("texte"));
  auto* champ = essais::trouver<TmChamp>(*v, QStringLiteral("champ-memo"));
  ASSERT_NE(t, nullptr);
  ASSERT_NE(champ, nullptr);
  QTest::mouseClick(champ->editeur(), Qt::LeftButton);
  for (const char c : std::string_view("Peur")) {
    QTest::keyClick(QApplication::focusWidget(), c);
    horloge.avancer(150);
    essais::attendre();
  }
  // 150 ms have passed since the last key, under the pause of 400: the memo is still unwritten
  // when the drag begins.
  ASSERT_TRUE(etat.memos().value(passage).isEmpty());
  const auto point = [t](int position) {
    QTextCursor c(t->document());
    c.setPosition(position);
    return t->cursorRect(c).center();
  };
  // A rebuild would take the text out of its parent and put it in a new one. That would break the
  // drag under way even if the text came back to the same place.
  QWidget* parent = t->parentWidget();
  const QPoint place = t->mapTo(v.get(), QPoint(0, 0));
  const int debut = int(texte.indexOf(QStringLiteral("Ligne 2")));
  const int fin = int(texte.indexOf(QStringLiteral("Ligne 4")));
  QTest::mousePress(t->viewport(), Qt::LeftButton, {}, point(debut));
  essais::attendre();
  for (int p = debut + 5; p <= fin; p += 10) {
    QTest::mouseMove(t->viewport(), point(p));
    // With the 150 ms already spent, the second move brings the total to 450 and the write falls
    // in the middle of the drag.
    horloge.avancer(150);  // the pause ends during the drag
    essais::attendre();
    EXPECT_EQ(t->parentWidget(), parent) << p;
    EXPECT_EQ(t->mapTo(v.get(), QPoint(0, 0)), place) << p;
    EXPECT_TRUE(t->isVisible()) << p;
  }
  // The write has not been put off, only the rebuild that follows it.
  EXPECT_EQ(etat.memos().value(passage), QStringLiteral("Peur"));
  EXPECT_EQ(essais::trouver<TmChamp>(*v, QStringLiteral("champ-memo")), champ);  // not rebuilt yet
  QTest::mouseMove(t->viewport(), point(fin));
  QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, point(fin));
  essais::attendre();
  ASSERT_TRUE(etat.selection());
  // As in a plain drag, the state leaves out the line break before "Ligne 4".
  EXPECT_EQ(*etat.selection(), (SelectionTexte{debut, fin - 1}));
  EXPECT_EQ(essais::trouver<TmTexteCode>(*v, QStringLiteral("texte")), t);
  EXPECT_EQ(t->textCursor().selectionStart(), debut);
  EXPECT_EQ(t->textCursor().selectionEnd(), fin);
  EXPECT_NE(essais::trouver<TmCarte>(*v, QStringLiteral("selection")), nullptr);
  // The press gave the focus to the text, and the delayed rebuild must not hand it back to the
  // memo.
  EXPECT_EQ(QApplication::focusWidget(), t);
}

// A row or a button of the screen used from the keyboard: the screen is
// built again by what it does, and the focus stays on the same row or
// button of the new build, so that the next key goes on from there.
TEST_F(EcranCodage, LeClavierGardeSaPlaceDansLesLignesEtLesBoutons) {
  // "Un" and "Deux" are both raw transcriptions, so the button "relire" exists whichever of them
  // is chosen.
  ajouter(QStringLiteral("Premier texte."), QStringLiteral("Un"),
          {.genre = QStringLiteral("transcription"), .statut = QStringLiteral("brut")});
  const QString deux = ajouter(QStringLiteral("Second texte."), QStringLiteral("Deux"),
                               {.genre = QStringLiteral("transcription"), .statut = QStringLiteral("brut")});
  ajouter(QStringLiteral("Troisième texte."), QStringLiteral("Trois"));
  // A row gives the widget's name, whether it is a toggle, and how to see in the state that the
  // key had its effect.
  const struct {
    QString nom;
    bool bascule;  // a second press undoes the first
    std::function<bool(const CodageEtat&)> fait;
  } cas[] = {
      {QStringLiteral("document-") + deux, false, [&](const CodageEtat& e) { return e.choisi() == deux; }},
      {QStringLiteral("relire"), true,
       [](const CodageEtat& e) { return e.document()->statut == QStringLiteral("relu"); }},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom.toStdString());
    CodageEtat etat(chemin_);
    auto v = vue(etat);
    v->show();
    v->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
    essais::attendre();
    const QString& nom = c.nom;
    // The focus reaches it by Tab from the field before it.
    QWidget* cible = essais::trouver<QWidget>(*v, nom);
    // Found by name, and found by name again after the key: the rebuild may have replaced the
    // widget, so the old pointer is not used then.
    ASSERT_NE(cible, nullptr);
    QWidget* avant = cible->previousInFocusChain();
    while (!(avant->focusPolicy() & Qt::TabFocus) || !avant->isVisible()) avant = avant->previousInFocusChain();
    // The focus is placed on the nearest visible widget before the target that Tab can reach, and
    // a real Tab then makes the last step. This also proves that the keyboard can get to the
    // target.
    avant->setFocus(Qt::TabFocusReason);
    QTest::keyClick(avant, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), cible);
    QTest::keyClick(cible, Qt::Key_Space);
    essais::attendre();
    EXPECT_TRUE(c.fait(etat));
    QWidget* nouveau = essais::trouver<QWidget>(*v, nom);
    ASSERT_NE(nouveau, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), nouveau);
    EXPECT_TRUE(nouveau->hasFocus());
    // The next key acts on it again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    essais::attendre();
    // The second Space puts the transcript back to raw, so the condition is false for "relire".
    // Choosing a document again changes nothing, so it stays true for the row.
    EXPECT_EQ(c.fait(etat), !c.bascule);
    // The key by which a rebuild finds the focused widget again is, for these two, the object
    // name.
    EXPECT_EQ(TmReconstruction::cleDe(QApplication::focusWidget()), nom);
  }
}

// In the narrow layout the document is chosen in a drop-down: the arrow keys
// go from one document to the next, each choice builds the screen again and
// the focus stays in the drop-down of the new build.
TEST_F(EcranCodage, LeChoixDuDocumentAuClavierGardeLeFocus) {
  const QStringList titres{"Un", "Deux", "Trois"};
  for (const QString& t : titres) ajouter(QStringLiteral("Texte ") + t + u'.', t);
  CodageEtat etat(chemin_);
  // Compact from the start, in a window 420 wide, so the drop-down is there at once.
  auto v = vue(etat, true);
  v->resize(420, 720);
  v->show();
  v->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  essais::attendre();
  ASSERT_EQ(etat.document()->titre, "Un");
  // The focus is held by the QComboBox inside the TmSelecteur, and the check below compares with
  // that inner widget too.
  QComboBox* liste = essais::trouver<TmSelecteur>(*v, QStringLiteral("document"))->liste();
  liste->setFocus(Qt::TabFocusReason);
  for (const char* attendu : {"Deux", "Trois"}) {
    // Sent to whatever has the focus: the second arrow works only if the first rebuild left the
    // focus in the drop-down.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    essais::attendre();
    EXPECT_EQ(etat.document()->titre, QString::fromLatin1(attendu));
    auto* nouveau = essais::trouver<TmSelecteur>(*v, QStringLiteral("document"));
    ASSERT_NE(nouveau, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), nouveau->liste()) << attendu;
    EXPECT_EQ(nouveau->liste()->currentText(), QString::fromLatin1(attendu));
  }
}

TEST_F(EcranCodage, LeTexteResteAuToucherEtAuCodage) {
  ajouter(QStringLiteral("Je crains l'avenir mais j'espère."), QStringLiteral("E1"));
  CodageEtat etat(chemin_);
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Peur"), std::nullopt, false));
  coder(etat, 0, 9, QStringLiteral("Peur"));
  auto v = vue(etat);
  v->show();
  essais::attendre();
  auto* texte = essais::trouver<TmTexteCode>(*v, QStringLiteral("texte"));
  ASSERT_NE(texte, nullptr);
  // Turns null if the text is deleted, which a plain pointer could not tell: a new widget might be
  // given the same address.
  const QPointer<TmTexteCode> garde(texte);
  v->toucher(3);
  essais::attendre();
  EXPECT_EQ(essais::trouver<TmTexteCode>(*v, QStringLiteral("texte")), texte);
  // The passage touched is drawn forward by changing its segment, in the same widget.
  ASSERT_EQ(texte->segments().front().enAvant, true);

  QTextCursor c(texte->document());
  // Selects the "j'espère" of [24, 32) through the widget's cursor. No button or key is held, so
  // the state receives the selection without waiting for a release.
  c.setPosition(24);
  c.setPosition(32, QTextCursor::KeepAnchor);
  texte->setTextCursor(c);
  essais::attendre();
  ASSERT_TRUE(etat.selection());
  ASSERT_TRUE(etat.coderAvec(etat.codes().front().id));
  essais::attendre();
  ASSERT_TRUE(garde);
  EXPECT_EQ(essais::trouver<TmTexteCode>(*v, QStringLiteral("texte")), texte);
  // The selection has served for the coding; left highlighted, it would cover the colour of the
  // new passage.
  EXPECT_FALSE(texte->textCursor().hasSelection());
  const TmTheme& theme = TmTheme::de(texte);
  // The colour of the code laid over the surface at 97, the strength of a passage that is shown;
  // position 28 is inside [24, 32).
  EXPECT_EQ(essais::fondAffiche(*texte, 28).rgba(),
            superposer(couleurDeCode(theme, etat.codes().front().couleur), 97, theme.couleur(TmCouleur::surface)).rgba());
}

// A long interview read in a narrow window, scrolled to its middle: a click
// on a coded passage shows its code and paints it as the passage shown, a
// passage dragged then coded with a proposed code is painted in its code's
// colour; neither moves the reading column nor any character of the text,
// the caret stays where the click put it and the text keeps the focus.
TEST_F(EcranCodage, ToucherEtCoderLaissentLaLectureEnPlace) {
  QString texte;
  for (int i = 1; i <= 40; ++i)
    texte += QStringLiteral("Awa : au marché %1, les prix du cacao ont baissé et nous attendons la pluie.\n").arg(i);
  ajouter(texte.trimmed(), QStringLiteral("E1"));
  CodageEtat etat(chemin_);
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Peur"), std::nullopt, false));
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Prix"), std::nullopt, false));
  for (int i = 1; i <= 40; ++i) {
    const QString ligne = QStringLiteral("marché %1,").arg(i);
    // The comma is part of the search: "marché 1," does not match "marché 10,". Odd lines get
    // "Peur" and even ones "Prix", so a line's number tells its code.
    const qint64 a = texte.indexOf(ligne);
    coder(etat, a, a + ligne.size(), i % 2 ? QStringLiteral("Peur") : QStringLiteral("Prix"));
  }
  etat.montrerPassage(std::nullopt);
  auto v = vue(etat);
  // A low window, so that the forty lines do not fit and the column has to scroll.
  v->resize(1024, 600);
  v->show();
  v->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  essais::attendre();
  const auto lecture = [&v]() -> QScrollArea* {
    for (auto* z : v->findChildren<QScrollArea*>())
      if (z->isVisible() && z->property("defilement") == QStringLiteral("lecture")) return z;
    return nullptr;
  };
  ASSERT_NE(lecture(), nullptr);
  auto* t = essais::trouver<TmTexteCode>(*v, QStringLiteral("texte"));
  ASSERT_NE(t, nullptr);
  // Six notches of the wheel, to leave the top of the text. The column is scrolled as a reader
  // would do it, not by setting the bar's value.
  for (int k = 0; k < 6; ++k) {
    QWidget* vue = lecture()->viewport();
    const QPoint centre = vue->rect().center();
    QWheelEvent e(centre, vue->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(vue, &e);
    essais::tourner();
  }
  const int defile = lecture()->verticalScrollBar()->value();
  ASSERT_GT(defile, 0);
  const auto point = [t](int position) {
    QTextCursor c(t->document());
    c.setPosition(position);
    return t->cursorRect(c).center();
  };
  // A line in sight in the middle of the column.
  const auto enVue = [&](int position) {
    // The point is taken from the text to the column's visible part, and a margin of 40 pixels is
    // kept at the top and at the bottom so that the click does not fall on a half-hidden line.
    const QPoint p = t->viewport()->mapTo(lecture()->viewport(), point(position));
    return lecture()->viewport()->rect().adjusted(0, 40, 0, -40).contains(p);
  };
  int ligne = 1;
  while (ligne < 40 && !enVue(int(texte.indexOf(QStringLiteral("marché %1,").arg(ligne))))) ++ligne;
  // Reaching 40 means that no line was found in sight.
  ASSERT_LT(ligne, 40);
  const qint64 debut = texte.indexOf(QStringLiteral("marché %1,").arg(ligne));
  // The place of each character, compared at the end: one comparison that catches a shift or a new
  // wrapping of the text.
  const std::vector<QRect> places = essais::placesDesCaracteres(*t);
  // Painting a passage must not go through an edit of the document. This counts the edits, and
  // none is expected at the end.
  QSignalSpy editions(t->document(), &QTextDocument::contentsChange);
  const TmTheme& theme = TmTheme::de(t);
  const auto fond = [&](const QString& nom, bool montre) {
    // The colour expected behind a passage: strength 97 for the one shown, 41 for the others. An
    // unknown name gives 0, which matches no opaque colour.
    for (const CodeTheme& c : etat.codes())
      if (c.nom == nom)
        return superposer(couleurDeCode(theme, c.couleur), montre ? 97 : 41, theme.couleur(TmCouleur::surface)).rgba();
    return QRgb(0);
  };
  const QString nomCode = ligne % 2 ? QStringLiteral("Peur") : QStringLiteral("Prix");
  // Checked before the click, so that the change to the stronger colour is the click's doing.
  ASSERT_EQ(essais::fondAffiche(*t, int(debut) + 2).rgba(), fond(nomCode, false));

  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, point(int(debut) + 2));
  essais::attendre();
  ASSERT_TRUE(etat.passageMontre());
  EXPECT_EQ(essais::trouver<TmTexte>(*v, QStringLiteral("code-montre"))->texte(), nomCode);
  EXPECT_EQ(essais::trouver<TmTexteCode>(*v, QStringLiteral("texte")), t);
  EXPECT_EQ(essais::fondAffiche(*t, int(debut) + 2).rgba(), fond(nomCode, true));
  EXPECT_EQ(lecture()->verticalScrollBar()->value(), defile);
  // Two units into "marché", where the click fell; the repainting has not moved the caret.
  EXPECT_EQ(t->textCursor().position(), int(debut) + 2);
  EXPECT_EQ(QApplication::focusWidget(), t);

  // "les prix" of the same line, dragged, then coded with the other code.
  const qint64 a = texte.indexOf(QStringLiteral("les prix"), debut);
  // "les prix" is 8 units long and comes after the passage already coded on that line.
  const qint64 b = a + 8;
  QTest::mousePress(t->viewport(), Qt::LeftButton, {}, point(int(a)));
  // Two moves, so that the selection grows as in a real drag instead of jumping to its end.
  QTest::mouseMove(t->viewport(), point(int(a) + 4));
  QTest::mouseMove(t->viewport(), point(int(b)));
  QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, point(int(b)));
  essais::attendre();
  ASSERT_EQ(etat.selection(), (SelectionTexte{a, b}));
  const QString autre = ligne % 2 ? QStringLiteral("Prix") : QStringLiteral("Peur");
  QString idAutre;
  for (const CodeTheme& c : etat.codes())
    if (c.nom == autre) idAutre = c.id;
  auto* propose = essais::trouver<TmBouton>(*v, QStringLiteral("propose-") + idAutre);
  ASSERT_NE(propose, nullptr);
  // Read again here because the selection's card has appeared in the column since the first value.
  // What is checked is that the coding itself does not scroll.
  const int defileSelection = lecture()->verticalScrollBar()->value();
  QTest::mouseClick(propose, Qt::LeftButton);
  essais::attendre();
  // The 40 passages made at the start and this one.
  EXPECT_EQ(etat.passages().size(), 41);
  EXPECT_EQ(essais::trouver<TmTexte>(*v, QStringLiteral("code-montre"))->texte(), autre);
  EXPECT_EQ(essais::trouver<TmTexteCode>(*v, QStringLiteral("texte")), t);
  EXPECT_FALSE(t->textCursor().hasSelection());
  EXPECT_EQ(essais::fondAffiche(*t, int(a) + 5).rgba(), fond(autre, true));
  // The passage shown earlier goes back to the weaker colour once the new one is shown.
  EXPECT_EQ(essais::fondAffiche(*t, int(debut) + 2).rgba(), fond(nomCode, false));
  EXPECT_EQ(lecture()->verticalScrollBar()->value(), defileSelection);
  EXPECT_EQ(editions.count(), 0);
  EXPECT_TRUE(essais::placesDesCaracteres(*t) == places);
}

// "Add a text" from a file: the device's picker answers, the text and the
// title come from the file, and the document joins the corpus; a file
// without readable text says so and adds nothing.
TEST_F(EcranCodage, TexteAjouteDepuisUnFichierDeLAppareil) {
  // What the picker gives, and the number of documents expected once the dialog's add button has
  // been pressed.
  struct Cas {
    const char* nom;
    QByteArray octets;
    qsizetype documents;
  };
  // The second file opens like a PDF but has no text to extract.
  const Cas cas[] = {{"entretien.txt", QByteArray("Awa : nous attendons la pluie."), 1},
                     {"scan.pdf", QByteArray("%PDF-1.4 pas de texte"), 0}};
  for (const Cas& c : cas) {
    CodageEtat etat(chemin_);
    for (const DocumentCorpus& d : etat.documents()) ASSERT_TRUE(etat.supprimerDocument(d.id));
    appareil_.texte = FichierChoisi{QString::fromUtf8(c.nom), c.octets};
    auto v = vue(etat);
    essais::trouver<TmBouton>(*v, QStringLiteral("ajouter-texte"))->click();
    essais::attendre();
    // A QPointer, because the dialog deletes itself when the document is accepted and stays open
    // when it is refused.
    QPointer<TmDialogue> d = v->findChild<TmDialogue*>(QStringLiteral("dialogue-document"));
    ASSERT_NE(d, nullptr) << c.nom;
    essais::trouver<TmBouton>(*d, QStringLiteral("fichier"))->click();
    essais::attendre();
    auto* texte = essais::trouver<TmChamp>(*d, QStringLiteral("texte"));
    if (c.documents == 0) {
      // The error is set on the text field, which stays empty.
      EXPECT_TRUE(texte->erreur().startsWith(u("Ce fichier n'a pas de texte lisible"))) << c.nom;
      EXPECT_TRUE(essais::texteDe(texte).isEmpty());
    } else {
      EXPECT_EQ(essais::texteDe(essais::trouver<TmChamp>(*d, QStringLiteral("titre"))), QStringLiteral("entretien"));
      EXPECT_EQ(essais::texteDe(texte), u("Awa : nous attendons la pluie."));
    }
    // Pressed in both cases: without a text the dialog must refuse to add.
    essais::trouver<TmBouton>(*d, QStringLiteral("ajouter"))->click();
    essais::attendre();
    EXPECT_EQ(etat.documents().size(), c.documents) << c.nom;
    if (d) d->reject();
    essais::attendre();
  }
}

// A PDF whose page draws one stream 10,000 times, picked to add a text: it is
// read on a worker, so the window's events go on while it is read and the
// dialog may be closed meanwhile; read through, the dialog says it is too
// large and keeps nothing of it.
TEST_F(EcranCodage, UnPdfRefuseEstLuHorsDuFilDeLaFenetre) {
  // The one stream writes 16,000 letters and the page calls it 10,000 times, hence 160 million
  // characters from a small file. The size of the file alone would not warn of it.
  const QByteArray pdf = essais::fabriquerPdf({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
          "/Contents [" + QByteArray("4 0 R ").repeated(10'000) + "] >>"},
      {4, "<< >>", "BT /F1 12 Tf 72 720 Td (" + QByteArray(16'000, 'a') + ") Tj ET", true},
      {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
  });
  for (const bool fermer : {false, true}) {
    SCOPED_TRACE(fermer);
    CodageEtat etat(chemin_);
    appareil_.texte = FichierChoisi{QStringLiteral("hostile.pdf"), pdf};
    auto v = vue(etat);
    essais::trouver<TmBouton>(*v, QStringLiteral("ajouter-texte"))->click();
    essais::attendre();
    QPointer<TmDialogue> d = v->findChild<TmDialogue*>(QStringLiteral("dialogue-document"));
    ASSERT_NE(d, nullptr);
    // Watched through a QPointer because one of the two cases deletes the dialog, and this field
    // with it, during the reading.
    QPointer<TmChamp> texte = essais::trouver<TmChamp>(*d, QStringLiteral("texte"));
    essais::trouver<TmBouton>(*d, QStringLiteral("fichier"))->click();
    bool ailleurs = false;
    QElapsedTimer montre;
    montre.start();
    // The window's events are run until a thread of the pool is seen at work. The error staying
    // empty then shows that the answer had not come yet. The limit of 60 seconds is there against
    // a hang.
    while (!ailleurs && texte->erreur().isEmpty() && montre.elapsed() < 60'000) {
      QApplication::processEvents();
      ailleurs = travailleurs::pool()->activeThreadCount() > 0;
    }
    EXPECT_TRUE(ailleurs);
    EXPECT_TRUE(texte->erreur().isEmpty());
    // Closed while the worker is still reading: its result comes back to a dialog that no longer
    // exists and must simply be dropped.
    if (fermer) d->reject();
    // Until the worker is done (a bound against a hang, not a timing).
    while (travailleurs::pool()->activeThreadCount() > 0 && montre.elapsed() < 60'000)
      travailleurs::pool()->waitForDone(10);
    // The worker has finished, and its answer still has to be delivered to the window by the event
    // loop.
    essais::attendre();
    if (fermer) {
      EXPECT_EQ(d, nullptr);
      continue;
    }
    ASSERT_NE(texte, nullptr);
    // Refused for its size, which is another message than the one for a file without readable
    // text.
    EXPECT_EQ(texte->erreur(), codage_page::texteTropVolumineux());
    EXPECT_TRUE(essais::texteDe(texte).isEmpty());
    d->reject();
    essais::attendre();
    EXPECT_TRUE(etat.documents().isEmpty());
  }
}

TEST_F(EcranCodage, MemoEcritApresUnePauseEtAuChangementDePassage) {
  essais::FausseHorloge horloge;
  ajouter(QStringLiteral("Un passage. Un autre."), QStringLiteral("E1"));
  CodageEtat etat(chemin_);
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("C"), std::nullopt, false));
  coder(etat, 0, 11, QStringLiteral("C"));
  // Each coding shows its new passage, so the two ids are read one after the other, and the first
  // passage is then shown again.
  const QString premier = *etat.passageMontre();
  coder(etat, 12, 21, QStringLiteral("C"));
  const QString second = *etat.passageMontre();
  etat.montrerPassage(premier);
  auto v = vue(etat);
  auto* champ = essais::trouver<TmChamp>(*v, QStringLiteral("champ-memo"));
  essais::taper(champ, QStringLiteral("Premier mémo"));
  // Gives the pause to the millisecond: at 399 nothing is written and the modification is still
  // pending, at 400 it is stored.
  horloge.avancer(399);
  EXPECT_TRUE(etat.memos().value(premier).isEmpty());
  EXPECT_TRUE(Enregistrements::modificationsEnAttente());
  horloge.avancer(1);
  EXPECT_EQ(etat.memos().value(premier), u("Premier mémo"));
  essais::attendre();
  // The same field stays after the write's rebuild: the typing goes on.
  EXPECT_EQ(essais::trouver<TmChamp>(*v, QStringLiteral("champ-memo")), champ);

  // The clock does not move after this: the write that follows comes from the change of passage
  // alone. Without it the text would be lost or go to the wrong passage.
  essais::taper(champ, QStringLiteral("Premier mémo, suite"));
  etat.montrerPassage(second);  // written at once, before the other passage shows
  EXPECT_EQ(etat.memos().value(premier), u("Premier mémo, suite"));
  EXPECT_FALSE(Enregistrements::modificationsEnAttente());
  essais::attendre();
  // The field of the other passage, searched again after the change.
  auto* autre = essais::trouver<TmChamp>(*v, QStringLiteral("champ-memo"));
  essais::taper(autre, QStringLiteral("Second"));
  // Writes what is pending without waiting for the pause, as is needed before the project closes.
  EXPECT_TRUE(Enregistrements::toutEnregistrer());  // the close guard
  EXPECT_EQ(etat.memos().value(second), "Second");
  EXPECT_EQ(FichierProjet::ouvrir(chemin_).memos(QStringLiteral("codage")).value(second), "Second");
}

TEST_F(EcranCodage, MemoAvecIaEtSonContexte) {
  QString texte;
  // "Passage 00. " is 12 units, so passage i starts at i * 12, and its first 11 units leave out
  // the space.
  for (int i = 0; i < 22; ++i) texte += QStringLiteral("Passage %1. ").arg(i, 2, 10, QLatin1Char('0'));
  ajouter(texte, QStringLiteral("Entretien 1"));
  CodageEtat etat(chemin_);
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Vécu"), std::nullopt, false));
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Peur"), etat.codes().first().id, false));
  // 21 passages of "Peur" (" Passage nn." is 12 units), one of them blank.
  for (int i = 0; i < 21; ++i) coder(etat, i * 12, i * 12 + 11, QStringLiteral("Peur"));
  // A copy, so that it stays valid when the state changes its list.
  const Passage montre = etat.passages().first();
  IaEnregistree ia;
  auto v = vue(etat, false, &ia);
  etat.montrerPassage(montre.id);
  essais::attendre();
  EXPECT_NE(essais::trouver<BoutonRedaction>(*v, QStringLiteral("memo-ecrire-ia")), nullptr);
  const std::optional<CodeTheme> peur = etat.code(montre.codeId);
  // Built directly first and compared with the expected text, then compared with what the service
  // received: a difference tells whether the building or the sending is at fault.
  const QString contexte = codage_page::contexteDuMemo(etat, montre, *peur, QStringLiteral("Étude"));
  QString attendu = u("Projet : Étude\n\nCode : Peur (thème : Vécu)\n\nDocument : Entretien 1\n\n"
                      "Passage codé : « Passage 00. »\n\nAutres passages du même code :");
  // Twenty other passages bear the code, and the context stops at twelve, from 01 to 12. The
  // passage being described is not repeated among them.
  for (int i = 1; i <= 12; ++i) attendu += QStringLiteral("\n« Passage %1. »").arg(i, 2, 10, QLatin1Char('0'));
  EXPECT_EQ(contexte, attendu);

  // The writing is given as a function to call later, since the button decides when to start it.
  // The optional is empty when there is nothing to write from.
  auto rediger = v->redigerMemo(montre, *peur);
  ASSERT_TRUE(rediger.has_value());
  EXPECT_EQ(essais::attendre((*rediger)(QString())), u("Un mémo."));
  EXPECT_EQ(ia.contexteRecu, attendu);
  EXPECT_EQ(ia.demande, codage_page::consigneMemo());
  // The id given by vue().
  EXPECT_EQ(ia.projetRecu, "p1");
}

TEST(ContexteMemo, DefinitionEtTheme) {
  // Spaces and breaks around the definition and the passage are trimmed. With no theme and no
  // other passage, those parts are left out whole, headings included.
  EXPECT_EQ(redaction_ia::contexteMemo({}, QStringLiteral("Peur"), QStringLiteral("  Ce qui inquiète. "),
                                       QStringLiteral("E1"), QStringLiteral("  J'ai peur.\n"), QStringLiteral("P"),
                                       QString()),
            u("Projet : P\n\nCode : Peur\n\nDéfinition du code : Ce qui inquiète.\n\nDocument : E1\n\n"
              "Passage codé : « J'ai peur. »"));
}

TEST_F(EcranCodage, DialoguesSansEcran) {
  // The corpus has a document, but an empty one, and that counts as nothing to export.
  ajouter(QString(), QStringLiteral("Vide"));
  CodageEtat etat(chemin_);
  // A plain widget serves as the parent of the dialogs: these functions do not need the coding
  // screen.
  QWidget ecran;
  // Coding without a selection says how to select.
  essais::attendre(codage_page::coderLePassage(&ecran, etat));
  ASSERT_TRUE(etat.message());
  EXPECT_EQ(etat.message()->texte, codage_page::texteAide());
  // Nothing to export.
  essais::attendre(codage_page::exporterEnQda(&ecran, etat, appareil_, QStringLiteral("Étude")));
  EXPECT_EQ(etat.message()->texte, u("Le corpus n'a aucun texte à exporter."));
  // The refusal comes before the device is asked for anything.
  EXPECT_TRUE(appareil_.enregistres.isEmpty());
  // Not a REFI-QDA file, then an import that reports what was left aside.
  essais::attendre(codage_page::importerQda(etat, QByteArray("pas une archive")));
  // Bytes that are not an archive end in a message of the error kind, not in an exception that
  // reaches the caller.
  EXPECT_EQ(etat.message()->texte, u("Ce fichier n'est pas un projet REFI-QDA (.qdpx) lisible."));
  EXPECT_EQ(etat.message()->genre, TmGenreAlerte::erreur);
}

TEST_F(EcranCodage, ExportQuandLeFichierEchoue) {
  ajouter(QStringLiteral("Un texte."), QStringLiteral("T"));
  CodageEtat etat(chemin_);
  QWidget ecran;
  const QString ailleurs = dossier_.filePath(QStringLiteral("ailleurs"));
  // The state was read before the file went away, so the failure comes from the export itself.
  ASSERT_TRUE(QFile::rename(chemin_, ailleurs));
  essais::attendre(codage_page::exporterEnQda(&ecran, etat, appareil_, QStringLiteral("Étude")));
  EXPECT_TRUE(etat.echec());
  // The failure already has an alert of its own; a message besides it would say the same thing
  // twice.
  EXPECT_EQ(etat.message(), std::nullopt);  // the failure alert, no message of its own
  EXPECT_TRUE(appareil_.enregistres.isEmpty());
}

TEST_F(EcranCodage, EntretienWordCodeExporteEtRelu) {
  const QByteArray docx = essais::lireFichier(QStringLiteral(TM_SOURCES "/tests/app/qualitatif/references/entretien_libreoffice.docx"));
  const std::optional<QString> texte = corpus::lireDocument(QStringLiteral("entretien.docx"), docx);
  // Longer than 40 units, because the passages below go up to position 30.
  ASSERT_TRUE(texte && texte->size() > 40);
  CodageEtat etat(chemin_);
  ASSERT_TRUE(etat.ajouterDocument(*texte, codage_page::titreDeFichier(QStringLiteral("entretien.docx"))));
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("École"), std::nullopt, false));
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Métier"), etat.codes().first().id, false));
  // The three ranges [0, 9), [10, 20) and [5, 30) overlap: the third cuts into both others, so the
  // export can't count on passages that follow each other.
  coder(etat, 0, 9, QStringLiteral("Métier"));
  coder(etat, 10, 20, QStringLiteral("École"));
  coder(etat, 5, 30, QStringLiteral("Métier"));
  auto v = vue(etat);
  etat.montrerPassage(etat.passages().first().id);
  essais::attendre();
  essais::taper(essais::trouver<TmChamp>(*v, QStringLiteral("champ-memo")), QStringLiteral("Un mémo « daté »"));
  // Written at once, with no clock to move forward; the export that follows must find the memo in
  // the file.
  v->enregistrerMemo();

  QWidget ecran;
  // The name has a slash, which can't stay in a file name. The expected name comes from
  // nomExport(), so what is checked is that the export uses it.
  essais::attendre(codage_page::exporterEnQda(&ecran, etat, appareil_, QStringLiteral("Étude / 2024")));
  ASSERT_EQ(appareil_.enregistres.size(), 1);
  EXPECT_EQ(appareil_.enregistres[0].second, codage_page::nomExport(QStringLiteral("Étude / 2024")));
  EXPECT_EQ(etat.message()->texte, u("Corpus exporté au format REFI-QDA."));
  const QByteArray octets = appareil_.enregistres[0].first;
  const essais::Paquet paquet = essais::ouvrirPaquet(octets);
  // The project part is written out to a file because the validator reads from a path.
  const QString qde = essais::ecrireSortie(QStringLiteral("codage"), QStringLiteral("entretien.qde"),
                                           paquet.parties.at(QStringLiteral("project.qde")));
  int code = 0;
  essais::executer(QStringLiteral("xmllint"),
                   {QStringLiteral("--noout"), QStringLiteral("--schema"),
                    QStringLiteral(TM_CORPUS "/refi-qda/Project-mrt2019.xsd"), qde},
                   &code);
  // xmllint returns 0 when the file is well formed and valid for the schema.
  EXPECT_EQ(code, 0);

  // Into a new project, through the screen's import.
  const QString autre = dossier_.filePath(QStringLiteral("autre.tessamuro"));
  FichierProjet::creer(autre, QStringLiteral("Autre")).fermer();
  // A project with nothing in it, so that what is compared below can only come from the archive.
  CodageEtat nouvel(autre);
  appareil_.qda = FichierChoisi{QStringLiteral("e.qdpx"), octets};
  essais::attendre(codage_page::importerDepuisQda(&ecran, nouvel, appareil_));
  EXPECT_EQ(nouvel.message()->texte, u("Importé : 1 document, 2 codes nouveaux, 3 passages codés."));
  EXPECT_EQ(nouvel.message()->genre, TmGenreAlerte::information);
  ASSERT_EQ(nouvel.documents().size(), 1);
  EXPECT_EQ(nouvel.documents()[0].texte, etat.documents()[0].texte);
  // The ids are new in the second project, so codes are compared by name and by whether they have
  // a parent: "École/0", "Métier/1". Their order is compared too.
  QStringList codes, codesAvant;
  for (const CodeTheme& c : nouvel.codes()) codes << c.nom + QLatin1Char('/') + QString::number(c.parentId.has_value());
  for (const CodeTheme& c : etat.codes()) codesAvant << c.nom + QLatin1Char('/') + QString::number(c.parentId.has_value());
  EXPECT_EQ(codes, codesAvant);
  QList<std::pair<qint64, qint64>> etendues, etenduesAvant;
  for (const Passage& p : nouvel.passages()) etendues.append({p.debut, p.fin});
  for (const Passage& p : etat.passages()) etenduesAvant.append({p.debut, p.fin});
  // Sorted on both sides, as the order of the passages is not something the exchange has to keep.
  std::sort(etendues.begin(), etendues.end());
  std::sort(etenduesAvant.begin(), etenduesAvant.end());
  EXPECT_EQ(etendues, etenduesAvant);
  // Searched by its text, since the passage that bears it has another id here. The quotation marks
  // and accents must come back unharmed.
  EXPECT_TRUE(nouvel.memos().values().contains(u("Un mémo « daté »")));
}

// Reads an exchange file from the references folder; the name is given without its extension.
QByteArray fixtureQdpx(const char* nom) {
  return essais::lireFichier(QStringLiteral(TM_SOURCES "/tests/app/qualitatif/references/") + QString::fromLatin1(nom) +
                             QStringLiteral(".qdpx"));
}

// Codes of one name imported under different themes are two codes on the
// screen: each row, proposal and shown passage names its theme, and a
// passage coded with the one under "Lieux" shows under it.
TEST_F(EcranCodage, CodesHomonymesImportesRestentDistincts) {
  CodageEtat etat(chemin_);
  auto v = vue(etat);
  v->show();
  // The answer of the picker is put in place before the click that opens it.
  appareil_.qda = FichierChoisi{QStringLiteral("homonymes.qdpx"), fixtureQdpx("homonymes")};
  essais::trouver<TmBouton>(*v, QStringLiteral("importer"))->click();
  essais::attendre();
  ASSERT_TRUE(etat.message());
  EXPECT_EQ(etat.message()->texte, u("Importé : 1 document, 8 codes nouveaux, 6 passages codés."));
  QStringList titres, annonces;
  // Read in the order of the code list, which is the order in which both lists are compared below.
  for (const CodeTheme& c : etat.codes()) {
    auto* ligne = essais::trouver<TmLigneChoix>(*v, QStringLiteral("code-") + c.id);
    ASSERT_NE(ligne, nullptr);
    titres << ligne->parametres().titre;
    annonces << ligne->parametres().nom;
  }
  EXPECT_EQ(titres, (QStringList{u("Émotions"), "Joie", u("Autre (Émotions)"), "Lieux", u("Marché"), "Autre (Lieux)",
                                 u("Détail"), "Autre"}));
  EXPECT_EQ(annonces[5], "Autre (Lieux), 3 passages");  // with its sub-code's

  // A tap on "marché", coded with Lieux/Autre, shows that code.
  const qsizetype marche = etat.document()->texte.indexOf(u("marché"));
  // One unit into the word, so that the position is inside the passage and not on its edge.
  v->toucher(int(marche) + 1);
  essais::attendre();
  EXPECT_EQ(essais::trouver<TmTexte>(*v, QStringLiteral("code-montre"))->texte(), "Autre (Lieux)");
  // The proposals of a selection name their themes too.
  etat.selectionner(0, 2);
  essais::attendre();
  // The proposals carry the same names as the rows. Two buttons that both said "Autre" could not
  // be told apart.
  QStringList proposes;
  for (auto* b : essais::trouver<QWidget>(*v, QStringLiteral("selection"))->findChildren<TmBouton*>())
    if (b->objectName().startsWith(QStringLiteral("propose-"))) proposes << b->libelle();
  EXPECT_TRUE(proposes.contains(u("Autre (Émotions)"))) << proposes.join(u'|').toStdString();
  EXPECT_TRUE(proposes.contains("Autre")) << proposes.join(u'|').toStdString();
}

// The notes of a file go to the memos of their codes, documents and passages;
// what still has no place is told.
TEST_F(EcranCodage, NotesImporteesEtCeQuiResteDit) {
  CodageEtat etat(chemin_);
  QWidget ecran;
  appareil_.qda = FichierChoisi{QStringLiteral("notes_sources.qdpx"), fixtureQdpx("notes_sources")};
  essais::attendre(codage_page::importerDepuisQda(&ecran, etat, appareil_));
  ASSERT_TRUE(etat.message());
  EXPECT_EQ(etat.message()->texte, u("Importé : 3 documents, 1 code nouveau, 2 passages codés. Non repris, car Tessamuro "
                                     "ne les gère pas encore : 2 descriptions, 2 notes."));
  // What is left aside turns the message into a warning; the second import, with nothing left,
  // stays a plain information.
  EXPECT_EQ(etat.message()->genre, TmGenreAlerte::avertissement);
  FichierProjet f = FichierProjet::ouvrir(chemin_);
  QStringList memos = f.memos(QStringLiteral("document")).values();
  // Sorted first: the values of the map come in no useful order.
  std::sort(memos.begin(), memos.end());
  EXPECT_EQ(memos, (QStringList{u("Observé depuis le quai n° 2."), u("Écrit chaque soir.\nTenu par Aya 🙂.")}));
  // Closed before the second import writes to the same file.
  f.fermer();

  appareil_.qda = FichierChoisi{QStringLiteral("notes_codes.qdpx"), fixtureQdpx("notes_codes")};
  essais::attendre(codage_page::importerDepuisQda(&ecran, etat, appareil_));
  EXPECT_EQ(etat.message()->texte, u("Importé : 1 document, 3 codes nouveaux, 2 passages codés."));
  EXPECT_EQ(etat.message()->genre, TmGenreAlerte::information);
}

// A hit far into a long line: typed in the search field, it shows whole, in
// bold on the brand colour, inside its card, the context before it cut.
TEST_F(EcranCodage, RechercheMontreLeMotTrouve) {
  ajouter(u("Le trajet est long : on attend le car, il ne passe pas pour venir, et parfois le prix double quand "
            "il pleut. La sécurité des enfants sur la route, voilà ce qui compte le plus pour nous."),
          QStringLiteral("Entretien Koffi"));
  CodageEtat etat(chemin_);
  // The same search in both layouts, the narrow one being where the context has to be cut the
  // most.
  for (const int largeur : {1280, 420}) {
    SCOPED_TRACE(largeur);
    auto v = vue(etat, largeur < 600);
    v->resize(largeur, 720);
    v->show();
    essais::attendre();
    v->rechercherDansLeCorpus();
    essais::attendre();
    QPointer<TmDialogue> d = v->findChild<TmDialogue*>(QStringLiteral("dialogue-recherche"));
    ASSERT_NE(d, nullptr);
    auto* champ = essais::trouver<TmChamp>(*d, QStringLiteral("requete"));
    // Typed without accents, and it must find "sécurité" with them.
    QTest::keyClicks(champ->editeur(), QStringLiteral("securite"));
    essais::attendre();
    auto* ligne = essais::trouver<TmOccurrence>(*d, QStringLiteral("ligne"));
    ASSERT_NE(ligne, nullptr);
    const TmOccurrence::Morceaux m = ligne->morceaux();
    EXPECT_EQ(m.extrait, u("sécurité"));
    // The ellipsis shows that the start of the line was cut so that the word could fit.
    EXPECT_TRUE(m.avant.startsWith(u'…')) << m.avant.toStdString();
    EXPECT_GT(ligne->width(), 0);
    EXPECT_LE(ligne->zoneExtrait().right(), ligne->width());
    const QImage image = ligne->grab().toImage();
    // One pixel to the right of the word's left edge, at half height: inside the coloured ground
    // and before the strokes of the first letter.
    EXPECT_EQ(image.pixelColor(QPoint(int(ligne->zoneExtrait().left()) + 1, image.height() / 2)).rgb(),
              TmTheme::de(ligne).couleur(TmCouleur::primaryContainer).rgb());
    d->reject();
    essais::attendre();
  }
}

// Typed in the search field, « zoe » and « Zoë » find the « Zoë » of a text
// written with a combining diaeresis, and « 👍 » the thumb with its skin
// tone: a tap on the hit selects the whole character, and the code it gets
// covers it whole.
TEST_F(EcranCodage, RechercheEtCodageSurDesCaracteresEntiers) {
  // "Zoe" with its combining mark is 4 units, [0, 4). The thumb and its skin tone are two
  // surrogate pairs, 4 units as well. Cutting either of them short would leave a broken character.
  const QString texte = QStringLiteral("Zoe\u0308 a levé le \U0001F44D\U0001F3FD.");
  ajouter(texte, QStringLiteral("Entretien Zoé"));
  CodageEtat etat(chemin_);
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Accord"), std::nullopt, false));
  const QString accord = etat.codes().first().id;
  auto v = vue(etat);
  essais::montrerActive(*v);
  essais::attendre();
  const qsizetype pouce = texte.indexOf(QStringLiteral("\U0001F44D"));
  // What is typed, and the range expected in the text. The range can be longer than the typing:
  // "zoe" is 3 units and selects 4, the thumb typed alone is 2 and selects 4.
  const struct {
    const char* cas;
    QString frappe;
    std::pair<qint64, qint64> attendu;
  } cas[] = {
      {"sans accent", QStringLiteral("zoe"), {0, 4}},
      {"accent composé", QStringLiteral("Zo\u00EB"), {0, 4}},
      {"pouce", QStringLiteral("\U0001F44D"), {pouce, pouce + 4}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    v->rechercherDansLeCorpus();
    essais::attendre();
    QPointer<TmDialogue> d = v->findChild<TmDialogue*>(QStringLiteral("dialogue-recherche"));
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d->window()));
    auto* champ = essais::trouver<TmChamp>(*d, QStringLiteral("requete"));
    // The dialog puts the focus in its field by itself, so a person can type at once.
    ASSERT_EQ(QApplication::focusWidget(), champ->editeur());
    // A key whose text is the whole character, as the keyboard or its input
    // method gives it.
    for (qsizetype i = 0; i < c.frappe.size();) {
      // A character outside the basic plane is two units, which must come in one key event. Sent
      // one by one, the halves would not be characters.
      const qsizetype n = c.frappe[i].isHighSurrogate() ? 2 : 1;
      const QString t = c.frappe.mid(i, n);
      QTest::sendKeyEvent(QTest::Press, champ->editeur(), Qt::Key_unknown, t, Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, champ->editeur(), Qt::Key_unknown, t, Qt::NoModifier);
      essais::attendre();
      i += n;
    }
    EXPECT_EQ(essais::texteDe(champ), c.frappe);
    auto* ligne = essais::trouver<TmOccurrence>(*d, QStringLiteral("ligne"));
    ASSERT_NE(ligne, nullptr);
    // The card shows the text as it is written in the document, not as it was typed.
    EXPECT_EQ(ligne->morceaux().extrait, texte.mid(c.attendu.first, c.attendu.second - c.attendu.first));
    essais::cliquerSouris(essais::trouver<TmCarte>(*d, QStringLiteral("occurrence")));
    essais::attendre();
    // Either deleted or just hidden by the tap; both are fine for the person at the screen.
    EXPECT_TRUE(!d || !d->isVisible());
    ASSERT_TRUE(etat.selection());
    EXPECT_EQ((std::pair{etat.selection()->debut, etat.selection()->fin}), c.attendu);
    auto* extrait = essais::trouver<TmTexte>(*v, QStringLiteral("extrait"));
    ASSERT_NE(extrait, nullptr);
    // The card above the text quotes the whole range between quotation marks.
    EXPECT_EQ(extrait->texte(), QStringLiteral("« ") + texte.mid(c.attendu.first, c.attendu.second - c.attendu.first) +
                                    QStringLiteral(" »"));
    essais::cliquerSouris(essais::trouver<TmBouton>(*v, QStringLiteral("propose-") + accord));
    essais::attendre();
    ASSERT_TRUE(etat.passageMontre());
    // The passage shown must be one of the list, hence the direct dereference.
    const Passage p = *std::find_if(etat.passages().cbegin(), etat.passages().cend(),
                                    [&](const Passage& x) { return x.id == *etat.passageMontre(); });
    EXPECT_EQ((std::pair{p.debut, p.fin}), c.attendu);
  }
  // The first two cases code the same range with the same code, and the second coding does not add
  // a passage.
  EXPECT_EQ(etat.passages().size(), 2);  // Zoë once, however it was found, and the thumb
}

// A file whose codes and selections are partly broken: what cannot be taken
// is told kind by kind after the counts, as a warning, and kept in the
// method log. While the file is held by another program the import waits on
// its worker, the screen saying so, and goes on once the file is free.
TEST_F(EcranCodage, LesCodagesEcartesSontDits) {
  // The text is 14 units long. The code "x" has a blank name, so it goes with its sub-code "x1"
  // and the coding that used it; "disparu" is no code of the file; then come a selection of 5 to
  // 5, one of 9 to 5, and one that ends at 40. What is left is one code, one document and the
  // passage [0, 3).
  const QByteArray qde = R"(<?xml version="1.0" encoding="utf-8"?><Project xmlns="urn:QDA-XML:project:1.0" name="P">
    <CodeBook><Codes><Code guid="a" name="Accord"/><Code guid="x" name=" "><Code guid="x1" name="Sous"/></Code>
    </Codes></CodeBook><Sources><TextSource guid="s" name="Entretien"><PlainTextContent>Oui, bien sûr.</PlainTextContent>
    <PlainTextSelection startPosition="0" endPosition="3"><Coding><CodeRef targetGUID="a"/></Coding>
     <Coding><CodeRef targetGUID="x1"/></Coding></PlainTextSelection>
    <PlainTextSelection startPosition="5" endPosition="9"><Coding><CodeRef targetGUID="disparu"/></Coding></PlainTextSelection>
    <PlainTextSelection startPosition="5" endPosition="5"><Coding><CodeRef targetGUID="a"/></Coding></PlainTextSelection>
    <PlainTextSelection startPosition="9" endPosition="5"><Coding><CodeRef targetGUID="a"/></Coding></PlainTextSelection>
    <PlainTextSelection startPosition="10" endPosition="40"><Coding><CodeRef targetGUID="a"/></Coding></PlainTextSelection>
    </TextSource></Sources></Project>)";
  // A .qdpx is a zip archive whose project is the part named project.qde.
  appareil_.qda = FichierChoisi{QStringLiteral("casse.qdpx"), essais::fabriquerZip({{.nom = "project.qde", .donnees = qde}})};
  CodageEtat etat(chemin_);
  auto v = vue(etat);
  essais::montrerActive(*v);
  essais::attendre();
  FichierProjet autre = FichierProjet::ouvrir(chemin_);
  // Holds the write lock so that the import can be seen waiting; without it the work could be over
  // before the first check.
  autre.base().executer(QStringLiteral("BEGIN IMMEDIATE"));
  essais::cliquerSouris(essais::trouver<TmBouton>(*v, QStringLiteral("importer")));
  // Real time, not a fake clock: long enough for the click to start the import and post its
  // message.
  QTest::qWait(200);
  ASSERT_TRUE(etat.message());
  EXPECT_EQ(etat.message()->texte, u("Import du fichier en cours…"));
  EXPECT_TRUE(etat.importEnCours());
  autre.base().executer(QStringLiteral("ROLLBACK"));
  autre.fermer();
  // The import ends on its worker a little after the lock is released, so it is waited for in
  // turns, with a bound in case it never does.
  for (int i = 0; i < 100 && etat.importEnCours(); ++i) essais::attendre();
  ASSERT_FALSE(etat.importEnCours());
  ASSERT_TRUE(etat.message());
  EXPECT_EQ(etat.message()->texte,
            u("Importé : 1 document, 1 code nouveau, 1 passage codé. Écartés, car incomplets ou incohérents dans le "
              "fichier : 1 code sans nom, 1 sous-code d'un code écarté, 1 codage d'un code écarté, 1 codage d'un code "
              "absent du fichier, 1 sélection vide, 1 sélection inversée, 1 sélection hors de son texte."));
  EXPECT_EQ(etat.message()->genre, TmGenreAlerte::avertissement);
  auto* alerte = essais::trouver<TmAlerte>(*v, QStringLiteral("message"));
  ASSERT_NE(alerte, nullptr);
  EXPECT_TRUE(alerte->isVisible());
  FichierProjet f = FichierProjet::ouvrir(chemin_);
  // The journal keeps the kinds under the keys of the import and not as sentences, so the record
  // does not depend on the language of the screen. The counts are the ones told above.
  const Json detail = Json::parse(json_souple::utf8(
      f.base().valeur(QStringLiteral("SELECT detail FROM journal WHERE action = 'qda_importe'")).texte()));
  EXPECT_EQ(detail["non_repris"], (Json{{"code_sans_nom", 1}, {"sous_code", 1}, {"codage_code_ecarte", 1},
                                        {"codage_sans_code", 1}, {"selection_vide", 1}, {"selection_inversee", 1},
                                        {"selection_hors_texte", 1}}));
}

}  // namespace
}  // namespace tessamuro
