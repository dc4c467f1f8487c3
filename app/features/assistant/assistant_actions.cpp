// What the buttons under an assistant's answer do: copy it, save it as a PDF
// or Word document with the note line, add it to the chosen project's report
// as a part marked AI, and merge the questions it proposes into the chosen
// questionnaire, creating one first when none is chosen.
// Rules kept: each project action opens the project once and writes once,
// at its end; a dismissed dialog ends it without a word; after every wait
// the screen changes only while it still exists.
#include "features/assistant/assistant_page.h"

#include "appareil.h"
#include "design/bouton.h"
#include "design/disposition.h"
#include "design/flux.h"
#include "features/graphique/graphique_page.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/erreur_projet.h"
#include "projet/fichier_projet.h"
#include "questionnaire/questions_ia.h"
#include "resultats/markdown_pdf.h"
#include "resultats/markdown_word.h"
#include "resultats/rapport.h"
#include "systeme/copies_ouvertes.h"
#include "systeme/erreur_appareil.h"
#include "systeme/markdown.h"
#include "systeme/temps.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <filesystem>

namespace tessamuro {

// enregistrerReponse hands this one line to both the Word and the PDF export, so the two formats
// carry the same note.
QString AssistantPage::mentionIa() {
  return texteIu("Rédigé avec l'assistant IA de Tessamuro, à relire avant usage.",
                 "Written with the Tessamuro AI assistant, to be reviewed before use.");
}

// Tries four sources in order: the document's title, the first heading of the text, the open
// conversation's title, then a fixed label. An answer without a document whose first heading is
// "Résultats" is titled "Résultats". The result also names the saved file and titles the report
// section, so a change here reaches all three.
QString AssistantPage::titreDe(const MessageAssistant& reponse) const {
  if (reponse.document) return reponse.document->titre;
  for (const BlocMd& bloc : markdown::lireMarkdown(reponse.texte))
    if (const auto* titre = std::get_if<TitreMd>(&bloc)) return markdown::texteDe(titre->morceaux);
  if (ouverte_) return ouverte_->titre;
  return texteIu("Assistance avec IA", "AI assistance");
}

// Only the name offered in the creation dialog. The title is read for the interface language; a
// missing one, or one that is blank once trimmed, gives the fixed wording.
QString AssistantPage::titrePropose(const MessageAssistant& reponse) {
  QString t;
  if (reponse.questionnaire)
    if (const Json* v = json_souple::valeur(*reponse.questionnaire, "titre"))
      t = questions_ia::texteIa(*v, AppLocalizations::of().localeName()).trimmed();
  return t.isEmpty() ? texteIu("Questionnaire proposé par l'IA", "Questionnaire proposed by AI") : t;
}

QString AssistantPage::aujourdhui() {
  // The clock counts microseconds, hence the division by 1000. The instant is read as UTC and
  // turned into local time before the day is taken: 23:30 UTC on 4 March is written 05/03 at
  // UTC+1.
  const QDateTime maintenant = QDateTime::fromMSecsSinceEpoch(temps::instant() / 1000, Qt::UTC);
  return maintenant.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString AssistantPage::nomDeFichier(const QString& titre, const QString& extension) {
  // The blanks a forbidden character leaves fold with those about it:
  // "Plan: Q1/Q2?" gives "Plan Q1 Q2".
  const QString nom = copies_ouvertes::espacerInterdits(titre).simplified();
  return (nom.isEmpty() ? QStringLiteral("Tessamuro") : nom) + QLatin1Char('.') + extension;
}

void AssistantPage::copier(const MessageAssistant& reponse) {
  QGuiApplication::clipboard()->setText(markdown::texteRedige(reponse.texte, false));
  setAvis(texteIu("Réponse copiée : collez-la où vous voulez.", "Answer copied: paste it wherever you like."));
}

// The answer is taken by value and moved into the coroutine, whose frame must own it: messages_
// can be cleared or grown while the save dialog is open, and a reference would then dangle.
QCoro::Task<> AssistantPage::pdf(MessageAssistant reponse) { return enregistrerReponse(std::move(reponse), false); }

QCoro::Task<> AssistantPage::word(MessageAssistant reponse) { return enregistrerReponse(std::move(reponse), true); }

// Builds the whole file in memory, then waits once, for the device to save it. It ends in one of
// three ways: the device's error message, silence when nothing was saved, or a confirmation.
QCoro::Task<> AssistantPage::enregistrerReponse(MessageAssistant reponse, bool enWord) {
  if (!entrees_.appareil) co_return;
  QPointer<AssistantPage> moi(this);
  // Read before the wait because titreDe looks at ouverte_, which may change or vanish with the
  // page while the dialog is open. The same title serves the document and its file name.
  const QString titre = titreDe(reponse);
  const QString texte = markdown::sansTicsIa(reponse.texte);
  const QByteArray octets =
      enWord ? markdown_word::markdownEnWord(texte, mentionIa(), titre)
             : markdown_pdf::markdownEnPdf(
                   texte, mentionIa(), graphique_page::police(QStringLiteral(":/polices/Inter-Bold.otf")),
                   graphique_page::police(QStringLiteral(":/polices/Inter-Regular.otf")), titre);
  bool enregistre = false;
  try {
    enregistre = co_await entrees_.appareil->enregistrer(
        octets, nomDeFichier(titre, enWord ? QStringLiteral("docx") : QStringLiteral("pdf")));
  } catch (const ErreurAppareil& e) {
    // A file that could not be written is said so, never left as saved.
    if (moi) moi->setAvis(e.message());
    co_return;
  }
  if (!moi || !enregistre) co_return;
  moi->setAvis(enWord ? texteIu("Document Word enregistré.", "Word document saved.")
                      : texteIu("Réponse enregistrée en PDF.", "Answer saved as PDF."));
}

// Not a coroutine, yet avecProjet may show the code and password dialogs before it returns, and
// the page can be destroyed meanwhile. That is why the page is tested again before the last
// notice.
void AssistantPage::ajouterRapport(MessageAssistant reponse) {
  if (!projet()) {
    setAvis(texteIu("Choisissez d'abord le projet en haut de l'écran.",
                    "First choose the project at the top of the screen."));
    return;
  }
  QPointer<AssistantPage> moi(this);
  auto illisible = [moi] {
    if (moi) moi->setAvis(texteIu("Ce projet n'a pas pu être lu.", "This project could not be read."));
  };
  bool fait = false;
  try {
    // Stays false when a dialog was dismissed: the action did not run, nothing was written and no
    // notice is shown.
    fait = avecProjet([&](FichierProjet& f, const ResumeProjet&) {
      // A project without a report starts one on the "libre" model. The new section's id holds the
      // current instant in microseconds, so adding the same answer twice gives two sections
      // instead of replacing the first.
      Rapport rapport = rapport::lireRapport(f).value_or(Rapport{.modele = QStringLiteral("libre")});
      // Last, after the method log too: nothing of the report moves.
      rapport.sections.append(SectionRapport{.id = QStringLiteral("ia-") + QString::number(temps::instant()),
                                             .titre = titreDe(reponse),
                                             .niveau = 0,
                                             .texte = markdown::texteRedige(reponse.texte),
                                             .ia = true});
      rapport::enregistrerRapport(f, rapport);
    });
  } catch (const ErreurProjet&) {
    // By now avecProjet has closed the file if it had opened it, so only the notice is left to
    // show.
    return illisible();
  } catch (const std::filesystem::filesystem_error&) {
    return illisible();
  }
  if (!fait || !moi) return;
  setAvis(texteIu("Ajouté au rapport du projet, marqué IA, sans rien effacer.",
                  "Added to the project report, marked AI, without deleting anything."));
}

void AssistantPage::ajouterQuestionnaire(MessageAssistant reponse) {
  if (!reponse.questionnaire) return;
  QPointer<AssistantPage> moi(this);
  // Without a project, creer asks for a name with the proposed title filled in and sets chemin_,
  // which avecProjet then reads. A dismissed dialog ends here silently; a failed creation has
  // already shown its own notice.
  if (!projet() && !creer(true, titrePropose(reponse))) return;
  if (!moi) return;
  const QString titre = texteIu("Proposé par l'IA (", "Proposed by AI (") + aujourdhui() + QLatin1Char(')');
  // Empty means the action never ran, as when the password dialog is dismissed; 0 means it ran and
  // found nothing new. The two must stay apart: the first ends in silence, the second in a notice.
  std::optional<int> ajoutees;
  try {
    avecProjet([&](FichierProjet& f, const ResumeProjet& r) {
      // A project without a questionnaire is merged into an empty one that bears the project's
      // name.
      const Questionnaire questionnaire = f.questionnaire().value_or(Questionnaire::vide(r.nom));
      auto [fusionne, n] = questions_ia::fusionnerQuestionsIa(questionnaire, *reponse.questionnaire, titre);
      // A questionnaire without questions keeps only the new section.
      if (questionnaire.nombreQuestions() == 0)
        std::erase_if(fusionne.sections, [](const Section& s) { return s.questions.empty(); });
      // With nothing new the file is not written at all, so proposing the same questions again
      // leaves the project as it was.
      if (n > 0) f.enregistrerQuestionnaire(fusionne);
      ajoutees = n;
    });
  } catch (const std::exception&) {
    // The net is wider than in ajouterRapport: a standard exception thrown by the merge on the
    // proposed JSON ends here as well as one from the project file.
    if (moi)
      moi->setAvis(texteIu("Ce questionnaire n'a pas pu être lu. Demandez à l'IA de le reproposer.",
                           "This questionnaire could not be read. Ask the AI to propose it again."));
    return;
  }
  if (!ajoutees || !moi) return;
  const int n = *ajoutees;
  if (n == 0) {
    setAvis(texteIu("Aucune question nouvelle : elles sont déjà dans le questionnaire.",
                    "No new question: they are already in the questionnaire."));
    return;
  }
  // The path goes with the notice as its second argument, which setAvis keeps in aOuvrir_ as the
  // project to open.
  setAvis(texteCompteIu(n, "1 question ajoutée au questionnaire, dans la partie « Proposé par l'IA ».",
                        " questions ajoutées au questionnaire, dans la partie « Proposé par l'IA ».",
                        "1 question added to the questionnaire, in the “Proposed by AI” part.",
                        " questions added to the questionnaire, in the “Proposed by AI” part."),
          chemin_);
}

// --- The buttons under an answer ------------------------------------------------------------

QWidget* AssistantPage::boutonsReponse(const MessageAssistant& m, qsizetype index) {
  // The row is returned without a parent, so the caller must place it in a layout or delete it.
  // The index only serves object names: the Word button of answer 3 is "reponse-word-3".
  auto* rangee = new QWidget;
  rangee->setObjectName(QStringLiteral("reponse-actions-") + QString::number(index));
  auto* flux = new TmFlux(rangee, TmEcart::petit, TmEcart::petit);
  QPointer<AssistantPage> moi(this);
  const QString n = QString::number(index);
  // The action is a plain function pointer, so the lambdas passed below cannot capture anything.
  // The page reaches them as an argument, after the guard has been tested.
  auto bouton = [&](const QString& nom, const QString& libelle, const QString& icone, TmGenreBouton genre,
                    void (*action)(AssistantPage*, const MessageAssistant&)) {
    auto* b = new TmBouton(libelle, genre);
    b->setObjectName(QStringLiteral("reponse-") + nom + QLatin1Char('-') + n);
    b->setIcone(icone);
    // After the tap: an action may show a dialog or rebuild the notice.
    b->setAction([moi, m, action] {
      // The page is the timer's context, so destroying it cancels a call still queued. The answer
      // is captured by copy because messages_ may have changed by the time the call runs.
      QTimer::singleShot(0, moi, [moi, m, action] {
        if (moi) action(moi.data(), m);
      });
    });
    flux->addWidget(b);
  };
  bouton(QStringLiteral("copier"), texteIu("Copier", "Copy"), QStringLiteral("content_copy"), TmGenreBouton::discret,
         [](AssistantPage* p, const MessageAssistant& r) { p->copier(r); });
  // The returned task is dropped on purpose: a QCoro task starts at once and carries on without
  // its handle.
  bouton(QStringLiteral("word"), QStringLiteral("Word"), QStringLiteral("description"), TmGenreBouton::discret,
         [](AssistantPage* p, const MessageAssistant& r) { p->word(r); });
  bouton(QStringLiteral("pdf"), QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"), TmGenreBouton::discret,
         [](AssistantPage* p, const MessageAssistant& r) { p->pdf(r); });
  // A proposal with no question in it gets no button, since merging it could add nothing.
  if (m.questionnaire && questions_ia::nombreQuestions(*m.questionnaire) > 0)
    bouton(QStringLiteral("questionnaire"), texteIu("Ajouter au questionnaire", "Add to the questionnaire"),
           QStringLiteral("playlist_add"), TmGenreBouton::secondaire,
           [](AssistantPage* p, const MessageAssistant& r) { p->ajouterQuestionnaire(r); });
  // The length is that of the raw Markdown, and the bound is strict: 300 characters give no report
  // button, 301 do.
  if (m.texte.size() > 300)
    bouton(QStringLiteral("rapport"), texteIu("Ajouter au rapport du projet", "Add to the project report"),
           QStringLiteral("post_add"), TmGenreBouton::secondaire,
           [](AssistantPage* p, const MessageAssistant& r) { p->ajouterRapport(r); });
  return rangee;
}

}  // namespace tessamuro
