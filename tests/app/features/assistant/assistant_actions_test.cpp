// What the buttons under an assistant's answer do, on the screen over real
// project files: the answer copied (read back from the clipboard), saved as
// PDF and Word (read back with pdftotext and unzip), added to the report as
// its last part, and its proposed questions shown and merged into the chosen
// questionnaire or into one created for them; the notices in both languages.
#include "features/assistant/assistant_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/indicateurs.h"
#include "design/selecteur.h"
#include "design/theme.h"
#include "features/assistant/questions_proposees.h"
#include "projet/depot_projets.h"
#include "projet/fichier_projet.h"
#include "qt/fuseau_horaire.h"
#include "qt/outils_documents.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"
#include "questionnaire/modele.h"
#include "resultats/rapport.h"
#include "systeme/markdown.h"
#include "systeme/temps.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

// Last: its stand-in device shadows the device's name in this file.
#include "banc_assistant.h"

namespace tessamuro {
namespace {

// Builds an answer as the page would receive it. The optional document title becomes a DocumentIa,
// which outranks the other sources of a title; `personne` stays at its default, and a test that
// needs the user's own message sets it by hand.
MessageAssistant reponse(const QString& texte, std::optional<Json> questionnaire = std::nullopt,
                         std::optional<QString> document = std::nullopt) {
  MessageAssistant m;
  m.texte = texte;
  m.questionnaire = std::move(questionnaire);
  if (document) m.document = DocumentIa{*document};
  return m;
}

Json proposition(const char* texte) { return Json::parse(texte); }

// Three questions in two sections; the second asks only if the first is yes.
const char* const troisQuestions = R"({"titre": {"fr": "Enquête prix", "en": "Price survey"}, "sections": [
  {"titre": {"fr": "Achats", "en": "Shopping"}, "questions": [
    {"id": "p1", "type": "choix_unique", "texte": {"fr": "Achetez-vous du riz ?", "en": "Do you buy rice?"},
     "reponses": [{"code": "1", "libelle": {"fr": "Oui", "en": "Yes"}}, {"code": "2", "libelle": {"fr": "Non"}}],
     "consigne": {"fr": "Lire les réponses"}},
    {"id": "p2", "type": "nombre", "texte": {"fr": "Prix du kilo"}, "minimum": 0, "maximum": "2000",
     "condition": {"question": "p1", "operateur": "egal", "code": "1"}, "note": {"fr": "En francs CFA"}}]},
  {"titre": {"fr": "Avis"}, "questions": [
    {"id": "p3", "type": "echelle", "texte": {"fr": "Satisfaction"}, "minimum": 1, "maximum": 5.0},
    {"id": "p4", "type": "tableau", "texte": {"fr": "Qualité par marché"},
     "reponses": [{"code": "1", "libelle": {"fr": "Bonne"}}],
     "lignes": [{"code": "a", "libelle": {"fr": "Adjamé"}}, {"code": "b", "libelle": {"fr": "Treichville"}}]}]}]})";

// Shared ground for the tests below. pageAvec opens a page on a conversation, avecProjet and
// sansProjet prepare its entries, and the static helpers read or write project files directly, so
// that results are checked on disk and not through the page. The lists the tests consult, such as
// `dialogues` and `ouverts`, live as long as the fixture, so a test that loops over cases must
// clear them itself.
class ActionsAssistant : public PageAssistant {
 protected:
  // The page showing these messages in an open conversation.
  std::unique_ptr<AssistantPage> pageAvec(QList<MessageAssistant> messages, EntreesAssistantPage e, int largeur = 1280,
                                          const QString& titre = QStringLiteral("Prix du riz")) {
    auto page = ouvrir(std::move(e), largeur);
    // The conversation title matters beyond display: with the default "Prix du riz", an answer
    // without a document or heading is saved as "Prix du riz.pdf" and gives its report part that
    // same title.
    page->montrerConversation(
        ConversationIa{.discussion = Discussion{.id = QStringLiteral("c-1"), .titre = titre}, .messages = messages});
    // Lets pending events run, so that the widgets of the messages exist before a test looks them
    // up.
    essais::attendre();
    return page;
  }
  // Leaves the `ouvrir` call-back as entrees() gives it, unlike sansProjet. With this setup a
  // merge still records the path to open, but no button is offered for it.
  EntreesAssistantPage avecProjet(const ResumeProjet& p) {
    EntreesAssistantPage e = entrees();
    e.chemin = p.chemin;
    return e;
  }
  EntreesAssistantPage sansProjet() {
    EntreesAssistantPage e = entrees();
    // Captures the fixture, so the page must not outlive it; the tests keep their page in a local
    // variable, which is destroyed first.
    e.ouvrir = [this](const QString& chemin, bool seul) { ouverts.append({chemin, seul}); };
    return e;
  }
  // Turns an absent notice into a null string for easy comparison. Since a null and an empty
  // QString compare equal, a test that must prove nothing was said calls page->avis() itself.
  static QString avis(const AssistantPage& page) { return page.avis().value_or(QString()); }

  static std::optional<Questionnaire> questionnaireDe(const QString& chemin) {
    // Opens the file anew on each call and closes it before returning, so the result is what is
    // stored at that moment and no handle stays open while the page works on the same file.
    FichierProjet f = FichierProjet::ouvrir(chemin);
    std::optional<Questionnaire> q = f.questionnaire();
    f.fermer();
    return q;
  }
  static void ecrireQuestionnaire(const QString& chemin, const Questionnaire& q) {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    f.enregistrerQuestionnaire(q);
    f.fermer();
  }

  // Writes the bytes over the file and gives what it held.
  static QByteArray ecrireFichier(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    // ReadWrite keeps the old bytes long enough to be returned; WriteOnly alone would empty the
    // file on opening. The expectation does not stop the helper if opening fails.
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray avant = f.readAll();
    // readAll leaves the position at the end. The file is emptied and the position put back to 0,
    // otherwise the new bytes would be written at the old offset, after a gap.
    f.resize(0);
    f.seek(0);
    f.write(octets);
    return avant;
  }

  // Path and "seul" flag of each call to the opening call-back installed by sansProjet, in call
  // order.
  QList<std::pair<QString, bool>> ouverts;
};

// --- Copying and saving ----------------------------------------------------------------------

TEST_F(ActionsAssistant, CopierMetLesTableauxEnLignesTabulees) {
  auto page = ouvrir(entrees());
  // The message is passed straight in and belongs to no conversation: copier works from its
  // argument. The header and rows must come out as consecutive lines with tabs between cells,
  // which requires the |---|---| line to vanish as well.
  page->copier(reponse(QStringLiteral("## Prix\n\n| Marché | Prix |\n|---|---|\n| Adjamé | 450 |\n| Cocody | 520 |")));
  const QString copie = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copie.contains(QStringLiteral("Marché\tPrix\nAdjamé\t450\nCocody\t520"))) << copie.toStdString();
  EXPECT_FALSE(copie.contains(QLatin1Char('|')));
  EXPECT_FALSE(copie.contains(QStringLiteral("##")));
  EXPECT_EQ(avis(*page), QStringLiteral("Réponse copiée : collez-la où vous voulez."));
}

// The expected names follow one pattern: forbidden characters and line breaks count as spaces,
// runs of spaces shrink to one and the ends are trimmed. "Plan: Q1/Q2?" thus gives "Plan Q1 Q2". A
// title with nothing left, whether blank, empty or made of forbidden characters only, falls back
// to "Tessamuro". Accents, apostrophes and "°" are kept.
TEST_F(ActionsAssistant, NomsDeFichier) {
  const struct {
    const char* titre;
    const char* extension;
    const char* nom;
  } cas[] = {
      {"Plan: Q1/Q2?", "pdf", "Plan Q1 Q2.pdf"},
      {R"(\/:*?"<>|)", "pdf", "Tessamuro.pdf"},
      {"   ", "docx", "Tessamuro.docx"},
      {"", "docx", "Tessamuro.docx"},
      {"Rapport d'étape <n° 2>", "docx", "Rapport d'étape n° 2.docx"},
      {"Deux\nlignes", "pdf", "Deux lignes.pdf"},
  };
  // The trace prints the raw title, since a failed comparison alone would show only the two
  // resulting names.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.titre);
    EXPECT_EQ(AssistantPage::nomDeFichier(QString::fromUtf8(c.titre), QString::fromLatin1(c.extension)),
              QString::fromUtf8(c.nom));
  }
}

TEST_F(ActionsAssistant, LeTitreVientDuDocumentDuPremierTitreDeLaDiscussionOuParDefaut) {
  auto page = ouvrir(entrees());
  // The level 2 heading stands before the level 1 heading on purpose: the first heading in reading
  // order wins, not the highest one, and its ** marks must not reach the title.
  const QString texte = QStringLiteral("Introduction.\n\n## Plan **de** sondage\n\n# Autre titre");
  // No conversation open yet.
  EXPECT_EQ(page->titreDe(reponse(QStringLiteral("Sans titre."))), QStringLiteral("Assistance avec IA"));
  {
    // The same page object answered in French just above, so the default title has to be looked up
    // at each call and not kept from when the page was built.
    essais::Langue anglais(QLocale::English);
    EXPECT_EQ(page->titreDe(reponse(QStringLiteral("Sans titre."))), QStringLiteral("AI assistance"));
  }
  page->montrerConversation(ConversationIa{.discussion = Discussion{.id = "c-1", .titre = "Prix du riz"}});
  const struct {
    MessageAssistant m;
    const char* titre;
  } cas[] = {
      {reponse(texte, std::nullopt, QStringLiteral("Note: plan")), "Note: plan"},
      {reponse(texte), "Plan de sondage"},
      {reponse(QStringLiteral("Sans titre.")), "Prix du riz"},
  };
  // The conversation is now open, so the cases go down the order of precedence: document title,
  // then first heading, then conversation title. The first case has both a document and headings,
  // which shows that the document wins.
  for (const auto& c : cas) EXPECT_EQ(page->titreDe(c.m), QString::fromUtf8(c.titre));
  // An open conversation's title counts even when empty.
  page->montrerConversation(ConversationIa{.discussion = Discussion{.id = "c-2", .titre = ""}});
  // Only the fallback to the default title is excluded here; a null or an empty string would both
  // satisfy the comparison.
  EXPECT_EQ(page->titreDe(reponse(QStringLiteral("Sans titre."))), QString());
}

TEST_F(ActionsAssistant, PdfEtWordPortentLeTitreEtLaMention) {
  // The title holds ":", "/" and "?" so that its two uses can be told apart: cleaned in the file
  // name, untouched inside the document.
  const MessageAssistant m = reponse(QStringLiteral("Le riz se vend **450 F** le kilo à Adjamé.\n\n- Hausse de 5 %"),
                                     std::nullopt, QStringLiteral("Plan: Q1/Q2?"));
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const bool fr = langue == QLocale::French;
    const QString mention = fr ? QStringLiteral("Rédigé avec l'assistant IA de Tessamuro, à relire avant usage.")
                               : QStringLiteral("Written with the Tessamuro AI assistant, to be reviewed before use.");
    EXPECT_EQ(AssistantPage::mentionIa(), mention);
    // The recording device is shared by both languages. Without this the English pass would start
    // with two files, and the sizes and the indexes 0 and 1 below would be wrong.
    appareil.enregistres.clear();
    auto page = pageAvec({m}, entrees());

    // Waits for the save to finish; the recorded file and the notice are read only after that.
    essais::attendre(page->pdf(m));
    ASSERT_EQ(appareil.enregistres.size(), 1);
    EXPECT_EQ(appareil.enregistres[0].nom, QStringLiteral("Plan Q1 Q2.pdf"));
    EXPECT_EQ(avis(*page), fr ? QStringLiteral("Réponse enregistrée en PDF.") : QStringLiteral("Answer saved as PDF."));
    const QString pdf = essais::ecrireSortie(QStringLiteral("assistant"), fr ? "reponse-fr.pdf" : "reponse-en.pdf",
                                             appareil.enregistres[0].octets);
    // Extracted text is broken where the page breaks its lines. simplified() reduces each run of
    // white space to one space, so a sentence wrapped in the PDF can still be found whole.
    const QString texte = essais::executer(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    EXPECT_TRUE(texte.startsWith(QStringLiteral("Plan: Q1/Q2?"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("450 F le kilo")));
    EXPECT_TRUE(texte.contains(mention)) << texte.toStdString();

    essais::attendre(page->word(m));
    ASSERT_EQ(appareil.enregistres.size(), 2);
    EXPECT_EQ(appareil.enregistres[1].nom, QStringLiteral("Plan Q1 Q2.docx"));
    EXPECT_EQ(avis(*page), fr ? QStringLiteral("Document Word enregistré.") : QStringLiteral("Word document saved."));
    const QString docx = essais::ecrireSortie(QStringLiteral("assistant"), fr ? "reponse-fr.docx" : "reponse-en.docx",
                                              appareil.enregistres[1].octets);
    // A .docx is a zip archive, and -p sends the one part holding the body text to standard
    // output. The French mention contains an apostrophe, which XML may write as &apos;, so it is
    // turned back before searching.
    const QString xml =
        essais::executer(QStringLiteral("unzip"), {QStringLiteral("-p"), docx, QStringLiteral("word/document.xml")})
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ">" and "</w:t>" around the title require it to be the complete text of one run, not a
    // piece of a longer one.
    EXPECT_TRUE(xml.contains(QStringLiteral(">Plan: Q1/Q2?</w:t>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral(">") + mention + QStringLiteral("</w:t>"))) << xml.toStdString();
  }
}

TEST_F(ActionsAssistant, UnEnregistrementAnnuleNeDitRienUnDisquePleinLeDit) {
  const MessageAssistant m = reponse(QStringLiteral("Texte."));
  auto page = pageAvec({m}, entrees());
  // With saving cancelled, the device still records the proposed names. The message has no heading
  // and no document, so both names come from the conversation title.
  appareil.annulerEnregistrement = true;
  essais::attendre(page->pdf(m));
  essais::attendre(page->word(m));
  EXPECT_EQ(appareil.nomsProposes, QStringList({"Prix du riz.pdf", "Prix du riz.docx"}));
  // Asks the page directly, because the avis() helper would also accept a notice that exists but
  // is empty.
  EXPECT_FALSE(page->avis());
  appareil.disquePlein = true;
  essais::attendre(page->word(m));
  ASSERT_TRUE(page->avis());
  // The wording of the failure is left free: it must not be the success notice, and it must name
  // the file that was not saved.
  EXPECT_NE(avis(*page), QStringLiteral("Document Word enregistré."));
  EXPECT_TRUE(avis(*page).contains(QStringLiteral("Prix du riz.docx"))) << avis(*page).toStdString();
}

// --- The report -------------------------------------------------------------------------------

TEST_F(ActionsAssistant, LaPartieDuRapportVientEnDernierMarqueeIa) {
  const ResumeProjet p = creerProjet(QStringLiteral("Marché"));
  // The report already ends with a journal part and uses the model "etude". This shows that the
  // new part goes after even the journal, and that an existing report keeps its model instead of
  // becoming "libre".
  const Rapport avant{.modele = QStringLiteral("etude"),
                      .sections = {SectionRapport{.id = "intro", .titre = "Introduction", .texte = "Texte."},
                                   SectionRapport{.id = "journal", .titre = "Journal", .journal = true}}};
  {
    FichierProjet f = FichierProjet::ouvrir(p.chemin);
    rapport::enregistrerRapport(f, avant);
    f.fermer();
  }
  const QString texte =
      QStringLiteral("## Synthèse\n\nLes prix montent — nettement.\n\n| A | B |\n|---|---|\n| 1 | 2 |");
  auto page = pageAvec({reponse(texte)}, avecProjet(p));
  // The new part's id is "ia-" followed by an instant. Reading the clock before and after the call
  // brackets that number, so the test can check it without fixing the clock.
  const qint64 debut = temps::instant();
  page->ajouterRapport(reponse(texte));
  const qint64 fin = temps::instant();
  EXPECT_EQ(avis(*page), QStringLiteral("Ajouté au rapport du projet, marqué IA, sans rien effacer."));
  FichierProjet f = FichierProjet::ouvrir(p.chemin);
  const std::optional<Rapport> apres = rapport::lireRapport(f);
  // The file is closed before the first ASSERT, since a failing ASSERT leaves the test at once and
  // would skip the call.
  f.fermer();
  ASSERT_TRUE(apres);
  EXPECT_EQ(apres->modele, avant.modele);
  ASSERT_EQ(apres->sections.size(), 3);
  EXPECT_EQ(apres->sections[0], avant.sections[0]);
  EXPECT_EQ(apres->sections[1], avant.sections[1]);
  const SectionRapport& ia = apres->sections[2];
  // The anchors demand that the id be the prefix and digits, nothing more; the captured digits are
  // then compared with the two instants.
  const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("^ia-(\\d+)$")).match(ia.id);
  ASSERT_TRUE(id.hasMatch()) << ia.id.toStdString();
  EXPECT_GE(id.captured(1).toLongLong(), debut);
  EXPECT_LE(id.captured(1).toLongLong(), fin);
  EXPECT_EQ(ia.titre, QStringLiteral("Synthèse"));
  EXPECT_EQ(ia.niveau, 0);
  // The stored text is compared with the converter's own result, not with a literal: this test is
  // about the raw markdown passing through texteRedige, not about the details of that conversion.
  EXPECT_EQ(ia.texte, markdown::texteRedige(texte));
  EXPECT_TRUE(ia.resultats.isEmpty());
  EXPECT_FALSE(ia.journal);
  EXPECT_TRUE(ia.ia);
}

TEST_F(ActionsAssistant, UnProjetSansRapportRecoitUnRapportLibre) {
  const ResumeProjet p = creerProjet(QStringLiteral("Marché"));
  // The conversation has no messages but is open, so its title is available: the answer below has
  // no heading and its report part is named "Prix du riz".
  auto page = pageAvec({}, avecProjet(p));
  page->ajouterRapport(reponse(QStringLiteral("Texte sans titre.")));
  FichierProjet f = FichierProjet::ouvrir(p.chemin);
  const std::optional<Rapport> r = rapport::lireRapport(f);
  f.fermer();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->modele, QStringLiteral("libre"));
  ASSERT_EQ(r->sections.size(), 1);
  EXPECT_EQ(r->sections[0].titre, QStringLiteral("Prix du riz"));
  EXPECT_EQ(r->sections[0].texte, QStringLiteral("Texte sans titre."));
  EXPECT_TRUE(r->sections[0].ia);
}

TEST_F(ActionsAssistant, LeRapportSansProjetCodeRefuseOuProjetIllisible) {
  // The second argument protects the project with a code, so the page must ask for it before
  // touching the report.
  const ResumeProjet verrouille = creerProjet(QStringLiteral("Verrouillé"), QStringLiteral("123456"));
  const ResumeProjet abime = creerProjet(QStringLiteral("Abîmé"));
  const MessageAssistant m = reponse(QStringLiteral("Texte."));
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const bool fr = langue == QLocale::French;
    // Cleared for each language, as the list is later compared whole with a single "code" entry.
    dialogues.clear();
    auto page = pageAvec({m}, entrees());
    page->ajouterRapport(m);
    EXPECT_EQ(avis(*page), fr ? QStringLiteral("Choisissez d'abord le projet en haut de l'écran.")
                              : QStringLiteral("First choose the project at the top of the screen."));
    EXPECT_TRUE(dialogues.isEmpty());
    // The code dialog dismissed: nothing written, nothing said.
    page->setAvis(std::nullopt);
    page->choisirProjet(verrouille.chemin);
    page->ajouterRapport(m);
    // Exactly one request for the code. The list was still empty after the attempt without a
    // project, so this entry comes from the locked one.
    EXPECT_EQ(dialogues, QStringList{"code"});
    EXPECT_FALSE(page->avis());
    page->choisirProjet(abime.chemin);
    // The damage is done after the project is chosen, so that choosing it meets a sound file and
    // the failure arises in ajouterRapport itself. The former bytes are kept for the end of the
    // pass.
    const QByteArray sain = ecrireFichier(abime.chemin, QByteArray(4096, 'x'));
    page->ajouterRapport(m);
    EXPECT_EQ(avis(*page),
              fr ? QStringLiteral("Ce projet n'a pas pu être lu.") : QStringLiteral("This project could not be read."));
    // Puts the sound file back, because the next language chooses the same project again.
    ecrireFichier(abime.chemin, sain);
  }
  // FichierProjet opens the file here without a code, which makes it possible to confirm that
  // neither pass wrote a report.
  FichierProjet f = FichierProjet::ouvrir(verrouille.chemin);
  EXPECT_FALSE(rapport::lireRapport(f));
  f.fermer();
}

// --- Proposed questions -------------------------------------------------------------------------

TEST_F(ActionsAssistant, LesQuestionsProposeesSeMontrent) {
  QuestionsProposees vue(proposition(troisQuestions));
  // The visible texts come in display order, which the checks on the first entry and on the
  // relative order of rows and answers rely on. The bounds were given as 0, "2000", 1 and 5.0:
  // numeric text is accepted and a whole decimal is shown without its fraction.
  const QStringList textes = essais::textesVisibles(vue);
  EXPECT_EQ(textes.value(0), QStringLiteral("4 questions proposées."));
  for (const char* attendu :
       {"Achats", "Avis", "Achetez-vous du riz ?", "○ Oui", "○ Non", "Consigne : Lire les réponses", "Prix du kilo",
        "Entre 0 et 2000", "Note : En francs CFA", "Échelle de 1 à 5", "· Adjamé", "· Treichville", "○ Bonne"})
    EXPECT_TRUE(textes.contains(QString::fromUtf8(attendu))) << attendu << "\n" << textes.join(" | ").toStdString();
  // The rows before the answers.
  EXPECT_LT(textes.indexOf(QStringLiteral("· Treichville")), textes.indexOf(QStringLiteral("○ Bonne")));
  // Cards numbered across both sections, with their labels.
  auto etiquettesDe = [&](int n) {
    QStringList r;
    // A missing card gives an empty list, so the comparison fails with a readable message instead
    // of the test crashing on a null pointer.
    auto* carte = vue.findChild<TmCarte*>(QStringLiteral("proposee-") + QString::number(n));
    if (carte)
      for (auto* e : carte->findChildren<TmEtiquette*>()) r << e->texte();
    return r;
  };
  EXPECT_EQ(etiquettesDe(1), QStringList({"Q1", "Choix unique"}));
  // The third label comes from the condition on "p1"; question 1, which has none, shows only its
  // number and type.
  EXPECT_EQ(etiquettesDe(2), QStringList({"Q2", "Nombre", "Posée selon une réponse précédente"}));
  EXPECT_EQ(etiquettesDe(4).value(0), QStringLiteral("Q4"));
  EXPECT_FALSE(vue.findChild<TmCarte*>(QStringLiteral("proposee-5")));

  // One section: no heading; one question: the singular; bounds that are no
  // numbers: no scale line.
  QuestionsProposees une(proposition(R"({"sections": [{"titre": {"fr": "Seule"}, "questions": [
      {"type": "echelle", "texte": {"fr": "Confiance"}, "minimum": "beaucoup", "maximum": 5}, 3]}, "x"]})"));
  // The 3 among the questions and the "x" among the sections are not objects. They are skipped and
  // not counted, hence one question. The whole list is compared, so a heading "Seule" or a scale
  // line would make it fail.
  const QStringList seuls = essais::textesVisibles(une);
  EXPECT_EQ(seuls, QStringList({"1 question proposée.", "Confiance"}));

  // Texts without an "en" entry fall back to French one by one: "Avis" and "○ Non" stay French
  // beside "Shopping" and "○ Yes", while the words supplied by the view itself are English.
  essais::Langue anglais(QLocale::English);
  QuestionsProposees en(proposition(troisQuestions));
  const QStringList anglaises = essais::textesVisibles(en);
  for (const char* attendu :
       {"4 questions proposed.", "Shopping", "Avis", "Do you buy rice?", "○ Yes", "○ Non",
        "Instruction: Lire les réponses", "Between 0 and 2000", "Note: En francs CFA", "Scale from 1 to 5"})
    EXPECT_TRUE(anglaises.contains(QString::fromUtf8(attendu))) << attendu;
  // Here the text is a plain string instead of an object by language, and the question has no
  // type; it must count all the same.
  QuestionsProposees enUne(proposition(R"({"sections": [{"questions": [{"texte": "Age"}]}]})"));
  EXPECT_EQ(essais::textesVisibles(enUne).value(0), QStringLiteral("1 question proposed."));
}

TEST_F(ActionsAssistant, LesBoutonsDUneReponse) {
  // The length at which the report button appears lies just above this: 300 characters do not earn
  // it, 301 do.
  const QString trois = QString(300, QLatin1Char('a'));
  const struct {
    MessageAssistant m;
    bool questions, rapport;
  } cas[] = {
      {reponse(trois), false, false},
      {reponse(trois + QLatin1Char('a')), false, true},
      {reponse(QStringLiteral("Voici."), proposition(troisQuestions)), true, false},
      {reponse(QStringLiteral("Voici."), proposition(R"({"sections": [{"titre": "Vide", "questions": []}]})")), false,
       false},
  };
  QList<MessageAssistant> messages;
  for (const auto& c : cas) messages.append(c.m);
  auto page = pageAvec(messages, entrees());
  // The widget names carry the position of the message in the conversation, so the index of a case
  // is also the suffix of its buttons.
  for (int i = 0; i < int(std::size(cas)); ++i) {
    SCOPED_TRACE(i);
    auto* vue = page->findChild<QWidget*>(QStringLiteral("reponse-") + QString::number(i));
    ASSERT_TRUE(vue);
    for (const char* nom : {"copier", "word", "pdf"})
      EXPECT_TRUE(vue->findChild<TmBouton*>(QStringLiteral("reponse-%1-%2").arg(nom).arg(i))) << nom;
    // The button, the view of the questions and the hint go together. A proposal whose only
    // section is empty shows none of them, as the last case requires.
    EXPECT_EQ(vue->findChild<TmBouton*>(QStringLiteral("reponse-questionnaire-%1").arg(i)) != nullptr,
              cas[i].questions);
    EXPECT_EQ(vue->findChild<TmBouton*>(QStringLiteral("reponse-rapport-%1").arg(i)) != nullptr, cas[i].rapport);
    EXPECT_EQ(vue->findChild<QuestionsProposees*>() != nullptr, cas[i].questions);
    EXPECT_EQ(
        essais::textesVisibles(*vue).contains(QStringLiteral("Pour changer une question, demandez-le ci-dessous.")),
        cas[i].questions);
  }
  // A press copies, after the tap.
  auto* copier = page->findChild<TmBouton*>(QStringLiteral("reponse-copier-1"));
  ASSERT_TRUE(copier);
  copier->click();
  // The copy happens after the click returns, so the clipboard is read only once events have run.
  essais::attendre();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), trois + QLatin1Char('a'));
}

TEST_F(ActionsAssistant, LesQuestionsRejoignentLeQuestionnaireDuProjet) {
  const ResumeProjet p = creerProjet(QStringLiteral("Marché"));
  // The existing question takes the id "p1" on purpose, the one the proposal also uses, and the
  // second section is empty to show what happens to it.
  Questionnaire existant = Questionnaire::depuisJson(Json::parse(R"({"langues": ["fr"], "sections": [
      {"id": "s1", "titre": {"fr": "Profil"}, "questions": [{"id": "p1", "type": "nombre", "texte": {"fr": "Âge"}}]},
      {"id": "s2", "titre": {"fr": "Vide"}, "questions": []}]})"));
  ecrireQuestionnaire(p.chemin, existant);
  // Late on 4 March in UTC, already 5 March in Auckland.
  essais::FuseauHoraire fuseau("Pacific/Auckland");
  // The clock counts in microseconds, while Qt gives milliseconds, hence the factor of 1000.
  const qint64 moment = QDateTime(QDate(2026, 3, 4), QTime(20, 0), Qt::UTC).toMSecsSinceEpoch() * 1000;
  // Setting the clock returns the previous one. It is kept because the clock is shared, and it is
  // put back right after the call, before any check can leave the test early.
  const temps::Horloge avant = temps::reglerHorloge([moment] { return moment; });
  auto page = pageAvec({}, avecProjet(p));
  page->ajouterQuestionnaire(reponse(QStringLiteral("Voici."), proposition(troisQuestions)));
  temps::reglerHorloge(avant);
  EXPECT_TRUE(dialogues.isEmpty());
  EXPECT_EQ(avis(*page), QStringLiteral("4 questions ajoutées au questionnaire, dans la partie « Proposé par l'IA »."));
  EXPECT_EQ(page->cheminAOuvrir(), p.chemin);
  // Opened with a project: the home screen gave no opening call-back.
  essais::attendre();
  EXPECT_TRUE(essais::trouver<TmAlerte>(*page, QStringLiteral("assistant-avis")));
  EXPECT_FALSE(essais::trouver<TmBouton>(*page, QStringLiteral("assistant-ouvrir")));
  const std::optional<Questionnaire> q = questionnaireDe(p.chemin);
  ASSERT_TRUE(q);
  // The questionnaire had questions: its empty section stays.
  ASSERT_EQ(q->sections.size(), 3);
  EXPECT_EQ(q->sections[0], existant.sections[0]);
  // Only the place and the id of the empty section are checked; the section that held a question
  // is compared whole.
  EXPECT_EQ(q->sections[1].id, QStringLiteral("s2"));
  const Section& ia = q->sections[2];
  EXPECT_EQ(ia.id, QStringLiteral("ia"));
  EXPECT_EQ(ia.titre.texte(QStringLiteral("fr")), QStringLiteral("Proposé par l'IA (05/03/2026)"));
  ASSERT_EQ(ia.questions.size(), 4);
  // "p1" was taken: the condition follows the proposed question.
  EXPECT_EQ(ia.questions[0].id, QStringLiteral("p1_ia1"));
  ASSERT_TRUE(ia.questions[1].condition);
  // Had the condition kept "p1", the rice price would depend on the project's own question about
  // age.
  EXPECT_EQ(ia.questions[1].condition->question, QStringLiteral("p1_ia1"));
  // The proposal gave the maximum as the text "2000"; it must be stored as a number.
  EXPECT_EQ(ia.questions[1].maximum, 2000);
}

TEST_F(ActionsAssistant, SansProjetUnQuestionnaireEstCreePourLesQuestions) {
  const struct {
    const char* nom;
    bool seul;
  } cas[] = {{"Enquête prix", true}, {"Enquête prix", false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.seul);
    dialogues.clear();
    ouverts.clear();
    // The name given back by the dialog differs from the proposed one, so the later checks prove
    // that the typed name is used. The flag decides whether a questionnaire on its own or a full
    // project is created.
    nomDonne =
        std::pair<QString, std::optional<bool>>(QString::fromUtf8(c.nom) + (c.seul ? " seul" : " projet"), c.seul);
    auto page = pageAvec({}, sansProjet());
    page->ajouterQuestionnaire(reponse(QStringLiteral("Voici."), proposition(troisQuestions)));
    // The recorded entry joins the kind of dialog and the name it was offered: "questionnaire"
    // followed by the proposal's title.
    EXPECT_EQ(dialogues, QStringList{"questionnaireEnquête prix"});
    ASSERT_TRUE(page->cheminChoisi());
    const QString chemin = *page->cheminChoisi();
    // Both kinds are reached by a path; only the one created alone is listed among the page's
    // questionnaires.
    EXPECT_EQ(page->cheminsQuestionnaires().contains(chemin), c.seul);
    ASSERT_TRUE(page->projet());
    EXPECT_EQ(page->projet()->nom, QString::fromUtf8(c.nom) + (c.seul ? " seul" : " projet"));
    // Only the new section: the empty one of the new questionnaire is gone.
    const std::optional<Questionnaire> q = questionnaireDe(chemin);
    ASSERT_TRUE(q);
    ASSERT_EQ(q->sections.size(), 1);
    EXPECT_EQ(q->sections[0].id, QStringLiteral("ia"));
    EXPECT_EQ(q->nombreQuestions(), 4);
    EXPECT_EQ(page->cheminAOuvrir(), chemin);
    essais::attendre();
    // The new entry is the one chosen in the project selector.
    auto* selecteur = essais::trouver<TmSelecteur>(*page, QStringLiteral("assistant-projet"));
    ASSERT_TRUE(selecteur);
    EXPECT_EQ(selecteur->texteAffiche(),
              (c.seul ? QStringLiteral("Questionnaire : ") : QString()) + page->projet()->nom);
    auto* ouvrir = essais::trouver<TmBouton>(*page, QStringLiteral("assistant-ouvrir"));
    ASSERT_TRUE(ouvrir);
    EXPECT_EQ(ouvrir->libelle(), QStringLiteral("Ouvrir le questionnaire"));
    ouvrir->click();
    // The call-back must receive the flag as well as the path, so that the caller can tell the two
    // kinds apart.
    EXPECT_EQ(ouverts, (QList<std::pair<QString, bool>>{{chemin, c.seul}}));
  }
}

TEST_F(ActionsAssistant, LeNomProposeEstLeTitreOuParDefaut) {
  const struct {
    const char* proposition;
    QLocale::Language langue;
    const char* nom;
  } cas[] = {
      {R"({"titre": {"fr": " Enquête prix ", "en": "Price survey"}, "sections": []})", QLocale::French, "Enquête prix"},
      {R"({"titre": {"fr": "Enquête prix", "en": "Price survey"}, "sections": []})", QLocale::English, "Price survey"},
      {R"({"titre": "Marchés", "sections": []})", QLocale::English, "Marchés"},
      {R"({"titre": "  ", "sections": []})", QLocale::French, "Questionnaire proposé par l'IA"},
      {R"({"sections": []})", QLocale::English, "Questionnaire proposed by AI"},
  };
  // The title follows the screen's language and loses its outer spaces; a plain string serves any
  // language. A blank or absent title gives the default name, itself in the screen's language.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.proposition);
    essais::Langue l(c.langue);
    EXPECT_EQ(AssistantPage::titrePropose(reponse(QString(), proposition(c.proposition))), QString::fromUtf8(c.nom));
  }
  // The dialog dismissed: nothing created, nothing said.
  nomDonne.reset();
  auto page = pageAvec({}, sansProjet());
  page->ajouterQuestionnaire(reponse(QString(), proposition(R"({"sections": [{"questions": [{"texte": "Âge"}]}]})")));
  EXPECT_EQ(dialogues, QStringList{"questionnaireQuestionnaire proposé par l'IA"});
  EXPECT_FALSE(page->cheminChoisi());
  EXPECT_FALSE(page->avis());
  // The repository is asked too: an empty page alone would not show that no file was left behind.
  EXPECT_TRUE(projets_->lister().isEmpty());
}

TEST_F(ActionsAssistant, DesQuestionsDejaPoseesNeStockentRien) {
  const ResumeProjet p = creerProjet(QStringLiteral("Marché"));
  ecrireQuestionnaire(p.chemin, Questionnaire::depuisJson(Json::parse(R"({"langues": ["fr"], "sections": [
      {"id": "s1", "questions": [{"id": "p1", "type": "nombre", "texte": {"fr": "Prix du kilo"}}]}]})")));
  QDateTime modifie;
  {
    FichierProjet f = FichierProjet::ouvrir(p.chemin);
    // The modification time is noted because equal contents are not enough: saving the same
    // questionnaire again would leave them equal but move this time.
    modifie = f.questionnaireModifieLe();
    f.fermer();
  }
  const std::optional<Questionnaire> avant = questionnaireDe(p.chemin);
  auto page = pageAvec({}, avecProjet(p));
  // The proposed question differs from the stored one by its id, its capitals, a leading space and
  // the absence of a type. It still counts as the same question, so the comparison rests on the
  // text alone, without regard to case or outer spaces.
  page->ajouterQuestionnaire(reponse(
      QString(), proposition(R"({"sections": [{"questions": [{"id": "x", "texte": {"fr": " PRIX du kilo"}}]}]})")));
  EXPECT_EQ(avis(*page), QStringLiteral("Aucune question nouvelle : elles sont déjà dans le questionnaire."));
  EXPECT_FALSE(page->cheminAOuvrir());
  EXPECT_EQ(questionnaireDe(p.chemin), avant);
  FichierProjet f = FichierProjet::ouvrir(p.chemin);
  EXPECT_EQ(f.questionnaireModifieLe(), modifie);
  f.fermer();
}

TEST_F(ActionsAssistant, LesAvisParNombreDansLesDeuxLangues) {
  const struct {
    QLocale::Language langue;
    const char* questions;
    int ajoutees;
    const char* avis;
  } cas[] = {
      {QLocale::French, R"([{"texte": "Âge"}])", 0,
       "Aucune question nouvelle : elles sont déjà dans le questionnaire."},
      {QLocale::French, R"([{"texte": "Revenu"}])", 1,
       "1 question ajoutée au questionnaire, dans la partie « Proposé par l'IA »."},
      {QLocale::French, R"([{"texte": "Revenu"}, {"texte": "Dépenses"}, {"texte": "Âge"}])", 2,
       "2 questions ajoutées au questionnaire, dans la partie « Proposé par l'IA »."},
      {QLocale::English, R"([{"texte": "Âge"}])", 0, "No new question: they are already in the questionnaire."},
      {QLocale::English, R"([{"texte": "Revenu"}])", 1,
       "1 question added to the questionnaire, in the “Proposed by AI” part."},
      {QLocale::English, R"([{"texte": "Revenu"}, {"texte": "Dépenses"}, {"texte": "Âge"}])", 2,
       "2 questions added to the questionnaire, in the “Proposed by AI” part."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.avis);
    essais::Langue l(c.langue);
    // Each case gets its own project holding the single question "Âge", so the additions of one
    // case cannot turn into duplicates in the next.
    const ResumeProjet p = creerProjet(QStringLiteral("Marché"));
    ecrireQuestionnaire(p.chemin,
                        Questionnaire::depuisJson(Json::parse(
                            R"({"sections": [{"id": "s1", "questions": [{"id": "a", "texte": {"fr": "Âge"}}]}]})")));
    auto page = pageAvec({}, avecProjet(p));
    // The case lists only the questions; the section around them is built here. With "Revenu",
    // "Dépenses" and "Âge", the last is already there, so 2 are added and the total becomes 1 + 2
    // = 3.
    page->ajouterQuestionnaire(
        reponse(QString(), Json{{"sections", Json::array({Json{{"questions", Json::parse(c.questions)}}})}}));
    EXPECT_EQ(avis(*page), QString::fromUtf8(c.avis));
    const Questionnaire q = *questionnaireDe(p.chemin);
    EXPECT_EQ(q.nombreQuestions(), 1 + c.ajoutees);
    // A path to open is offered only when something was added; a merge that changes nothing has
    // nothing to show.
    EXPECT_EQ(page->cheminAOuvrir().has_value(), c.ajoutees > 0);
    if (c.ajoutees > 0) {
      // The title is read under "fr" in both languages, yet the English cases expect English
      // words: the language of the screen at the moment of adding decides the wording.
      const QString titre = q.sections.back().titre.texte(QStringLiteral("fr"));
      EXPECT_EQ(titre, (c.langue == QLocale::French ? QStringLiteral("Proposé par l'IA (%1)")
                                                    : QStringLiteral("Proposed by AI (%1)"))
                           .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    }
  }
}

TEST_F(ActionsAssistant, UnQuestionnaireIllisibleLeDit) {
  const ResumeProjet p = creerProjet(QStringLiteral("Marché"));
  auto page = pageAvec({}, avecProjet(p));
  // Overwritten after the page has opened, so the page starts from a sound project and the failure
  // comes from the merge.
  ecrireFichier(p.chemin, QByteArray(4096, 'x'));
  page->ajouterQuestionnaire(reponse(QString(), proposition(troisQuestions)));
  EXPECT_EQ(avis(*page), QStringLiteral("Ce questionnaire n'a pas pu être lu. Demandez à l'IA de le reproposer."));
  EXPECT_FALSE(page->cheminAOuvrir());
}

// --- Renderings -------------------------------------------------------------------------------

class RendusActions : public ActionsAssistant, public ::testing::WithParamInterface<essais::Variante> {};

TEST_P(RendusActions, ReponseAvecQuestions) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/assistant");
  // Saving an image does not create its directory, so without this the first save would fail on a
  // fresh output tree.
  QDir().mkpath(dossier);
  const essais::Variante& v = GetParam();
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    MessageAssistant demande;
    // Marks the message as the user's request, so that the picture shows both sides of the
    // conversation.
    demande.personne = true;
    demande.texte = QStringLiteral("Propose des questions sur le prix du riz.");
    const QString texte = QStringLiteral(
        "Voici quatre questions pour suivre le **prix du riz** sur les marchés d'Abidjan. Elles tiennent en deux "
        "parties : les achats du ménage, puis son avis sur la qualité. La deuxième question ne se pose qu'aux "
        "ménages qui achètent du riz ; l'échelle de satisfaction va de 1 à 5 pour rester simple à lire au téléphone.");
    auto page = pageAvec({demande, reponse(texte, proposition(troisQuestions))}, sansProjet(), v.largeur);
    // Nothing is merged here, so the notice is set by hand, with a path as it would have after a
    // merge. sansProjet supplies the opening call-back that goes with it.
    page->setAvis(langue == QLocale::French
                      ? QStringLiteral("4 questions ajoutées au questionnaire, dans la partie « Proposé par l'IA ».")
                      : QStringLiteral("4 questions added to the questionnaire, in the “Proposed by AI” part."),
                  QStringLiteral("/chemin"));
    TmTheme::appliquer(page.get(), v.theme());
    // The size is set after the theme, and events run before the scroll bar is read, because its
    // maximum depends on the final layout.
    page->resize(v.compact ? 420 : 1280, 720);
    essais::attendre();
    auto* liste = page->findChild<QScrollArea*>(QStringLiteral("assistant-liste"));
    ASSERT_TRUE(liste);
    // The answer's start with its first cards, then its end with its buttons.
    for (const char* partie : {"debut", "fin"}) {
      QScrollBar* barre = liste->verticalScrollBar();
      // The comparison goes through std::string since comparing two char pointers would compare
      // addresses. With a maximum of 900, "debut" scrolls to 300, past the request, and "fin" to
      // 900.
      barre->setValue(partie == std::string("fin") ? barre->maximum() : barre->maximum() / 3);
      essais::attendre();
      // Language, variant and part all enter the name, so the four pictures of one variant, two
      // languages by two parts, do not overwrite each other or those of another variant.
      const QString nom = QStringLiteral("%1/assistant-questions-%2-%3-%4.png")
                              .arg(dossier, langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en"),
                                   QString::fromLatin1(v.nom), QString::fromLatin1(partie));
      EXPECT_TRUE(page->grab().toImage().save(nom));
    }
  }
}

// Runs the rendering once for each variant, with 1280 passed as the width; nomVariante supplies
// the readable suffix of each test name.
INSTANTIATE_TEST_SUITE_P(Variantes, RendusActions, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
