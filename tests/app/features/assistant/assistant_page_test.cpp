// The assistant screen against a stand-in backend whose function "assistant"
// keeps conversations and runs jobs from attente to en_cours to fait or echec
// across polls: the layouts by width, sending (what is sent, when nothing is,
// the busy rules), the opening code and password asked once, the job followed
// on the tests' clock, the conversations opened and deleted, attachments and
// voice notes, creation from the project selector, and renderings.
#include "features/assistant/assistant_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_donnees.h"
#include "design/couche.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/theme.h"
#include "features/accueil/code_ouverture.h"
#include "features/ia/documents_ia_page.h"
#include "features/projet/protection_dialogues.h"
#include "l10n/app_localizations.h"
#include "projet/depot_projets.h"
#include "projet/fichier_projet.h"
#include "projet/memoire_projets.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/banc_tables.h"
#include "qt/fausse_horloge.h"
#include "qt/variantes_rendu.h"
#include "qt/verrou_externe.h"
#include "qt/vues_essais.h"
#include "systeme/limites_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Last: its stand-in device shadows the device's name in this file.
#include "banc_assistant.h"

namespace tessamuro {
namespace {

FichierRecu fichier(const QString& nom, const QString& type, const QByteArray& octets) {
  return FichierRecu{.nom = nom, .octets = octets, .type = type};
}

// --- Layouts ----------------------------------------------------------------------------------

TEST_F(PageAssistant, DispositionsSelonLaLargeur) {
  serveur.conversations = {Json{{"id", "c-1"}, {"titre", "Plan de sondage"}, {"partie", "donnees"}}};
  // The widths sit on both sides of the two thresholds: 599 is still compact and 600 medium, 1023
  // still medium and 1024 large. The last column is the number of lines expected of the request
  // field, 2 in the compact layout and 3 in the others.
  const struct Cas {
    int largeur;
    AssistantPage::Disposition disposition;
    bool documents, historique, volet;
    int lignes;
  } cas[] = {
      {599, AssistantPage::Disposition::compacte, false, true, false, 2},
      {600, AssistantPage::Disposition::moyenne, true, true, false, 3},
      {1023, AssistantPage::Disposition::moyenne, true, true, false, 3},
      {1024, AssistantPage::Disposition::large, true, false, true, 3},
  };
  // Every width gets a newly opened page, so this checks the layout chosen at opening and not a
  // change by resizing. The trace names the width when an expectation fails inside the loop.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.largeur);
    auto page = ouvrir(entrees(), c.largeur);
    EXPECT_EQ(page->disposition(), c.disposition);
    auto* barre = essais::trouver<TmBarreHaute>(*page, QStringLiteral("assistant-barre"));
    ASSERT_TRUE(barre);
    EXPECT_EQ(barre->findChild<TmBoutonIcone*>(QStringLiteral("assistant-documents")) != nullptr, c.documents);
    EXPECT_EQ(barre->findChild<TmBoutonIcone*>(QStringLiteral("assistant-historique")) != nullptr, c.historique);
    // The button for a new conversation shares the history column because the two come and go
    // together: the bar carries them as long as there is no side pane, and in each row exactly one
    // of historique and volet is true.
    EXPECT_EQ(barre->findChild<TmBoutonIcone*>(QStringLiteral("assistant-nouvelle")) != nullptr, c.historique);
    auto* volet = essais::trouver<TmVolet>(*page, QStringLiteral("assistant-volet"));
    EXPECT_EQ(volet != nullptr, c.volet);
    if (volet) {
      EXPECT_EQ(volet->width(), 320);
      // Finding the conversation's card in the pane also shows that the list has been read by the
      // time ouvrir() returns.
      EXPECT_TRUE(essais::trouver<TmCarte>(*volet, QStringLiteral("discussion-c-1")));
    }
    auto* champ = essais::trouver<TmChamp>(*page, QStringLiteral("demande-ia"));
    ASSERT_TRUE(champ);
    EXPECT_EQ(champ->lignes(), c.lignes);
    auto* envoyerBouton = essais::trouver<TmBouton>(*page, QStringLiteral("assistant-envoyer"));
    ASSERT_TRUE(envoyerBouton);
    // Compact: the field alone on its line, the buttons under it; else one row.
    const QPoint champ0 = champ->mapTo(page.get(), QPoint(0, 0));
    // Both corners are mapped to the page, since positions in different parent widgets could not
    // be compared.
    const QPoint envoyer0 = envoyerBouton->mapTo(page.get(), QPoint(0, 0));
    if (c.disposition == AssistantPage::Disposition::compacte) {
      EXPECT_GE(envoyer0.y(), champ0.y() + champ->height());
      // The documents button was expected to be missing from the top bar at this width; the search
      // now covers the whole page, so it has moved and not vanished.
      EXPECT_TRUE(essais::trouver<TmBoutonIcone>(*page, QStringLiteral("assistant-documents")));
    } else {
      EXPECT_GT(envoyer0.x(), champ0.x());
      // On a shared row the button lines up with the bottom edge of the field, which is the taller
      // of the two when it shows three lines.
      EXPECT_EQ(envoyer0.y() + envoyerBouton->height(), champ0.y() + champ->height());
    }
    // Nothing runs past the window's right edge.
    EXPECT_LE(envoyer0.x() + envoyerBouton->width(), c.largeur);
  }
}

// At 800 the layout is medium, where the history has no pane and opens as a sheet over the page.
// Choosing a line must both open the conversation and close the sheet.
TEST_F(PageAssistant, LaFeuilleDHistoriqueSeFermeAuChoix) {
  serveur.conversations = {Json{{"id", "c-1"}, {"titre", "Plan de sondage"}, {"partie", "donnees"}}};
  auto page = ouvrir(entrees(), 800);
  page->montrerHistorique();
  essais::attendre();
  TmCoucheModale* feuille = page->feuilleHistorique();
  ASSERT_TRUE(feuille);
  // Three quarters of a height of 720, so 540.
  EXPECT_EQ(feuille->zone()->height(), int(720 * 0.75));
  auto* ligne = feuille->findChild<TmCarte*>(QStringLiteral("discussion-c-1"));
  ASSERT_TRUE(ligne);
  QTest::mouseClick(ligne, Qt::LeftButton, {}, QPoint(20, 10));
  // The click only starts the reading. The test waits for the request to reach the backend, then
  // lets pending events run, so that the sheet and the open conversation are looked at once both
  // have settled.
  attendreQue([&] { return appels("messages").size() == 1; });
  essais::attendre();
  EXPECT_FALSE(page->feuilleHistorique());
  ASSERT_TRUE(page->discussionOuverte());
  EXPECT_EQ(page->discussionOuverte()->id, "c-1");
}

// --- Sending --------------------------------------------------------------------------------

TEST_F(PageAssistant, EnvoyerSansRienNeFaitRienEtUnePieceSeuleEnvoieUnTexteVide) {
  auto page = ouvrir(entrees());
  // Spaces alone count as an empty request once trimmed: no request leaves, and the page does not
  // stay marked as sending.
  ecrire(*page, QStringLiteral("   "));
  envoyer(*page);
  EXPECT_TRUE(appels("envoyer").isEmpty());
  EXPECT_FALSE(page->envoiEnCours());

  appareil.choix = {fichier("photo.png", "image/png", "PNG")};
  essais::attendre(page->joindre());
  ASSERT_EQ(page->pieces().size(), 1);
  envoyer(*page);
  const auto envois = appels("envoyer");
  ASSERT_EQ(envois.size(), 1);
  EXPECT_EQ(envois[0]["texte"], "");
  EXPECT_EQ(envois[0]["partie"], "general");
  // Without a project or an open conversation the two keys are left out of the body altogether,
  // not sent empty; contains() would be true for a null value.
  EXPECT_FALSE(envois[0].contains("projet"));
  EXPECT_FALSE(envois[0].contains("conversation"));
  ASSERT_EQ(envois[0]["pieces"].size(), 1u);
  EXPECT_EQ(envois[0]["pieces"][0]["nom"], "photo.png");
  EXPECT_EQ(envois[0]["pieces"][0]["media"], "image/png");
  // The user's message is shown, the composer emptied, the job waiting.
  ASSERT_EQ(page->messages().size(), 1);
  EXPECT_TRUE(page->messages()[0].personne);
  EXPECT_EQ(page->messages()[0].pieces, QStringList{"photo.png"});
  EXPECT_TRUE(page->pieces().isEmpty());
  ASSERT_TRUE(page->travail());
  // The clock has not moved since the send, so no poll has been made and the job keeps its first
  // state.
  EXPECT_EQ(page->travail()->etat, EtatTravail::attente);
  EXPECT_EQ(page->discussionOuverte()->id, "c-1");
  EXPECT_TRUE(page->suiviActif());
  // The history is read again after the send.
  attendreQue([&] { return appels("conversations").size() == 2; });
}

TEST_F(PageAssistant, LeCorpsEnvoyeNommeLeProjetLaPartieLeTexteEtLesPieces) {
  const ResumeProjet p = creerProjet(QStringLiteral("Marché d'Adjamé"));
  auto e = entrees();
  e.chemin = p.chemin;
  // The part comes from the entries here; the test above, which sets none, sends "general".
  e.partie = PartieIa::questionnaire;
  auto page = ouvrir(std::move(e));
  appareil.choix = {fichier("notes.md", "text/markdown", "Deux lignes")};
  essais::attendre(page->joindre());
  ecrire(*page, QStringLiteral("  Propose un questionnaire  "));
  envoyer(*page);
  const auto dossiers = appels("dossier");
  // Both calls are made before "envoyer": the first offers the project's key, and the second is
  // needed only because the backend does not know the content yet.
  ASSERT_EQ(dossiers.size(), 2);  // fingerprint unknown: the bundle follows
  EXPECT_EQ(dossiers[0]["cle"], ("app-" + p.id).toStdString());
  const auto envois = appels("envoyer");
  ASSERT_EQ(envois.size(), 1);
  const Json& j = envois[0];
  std::vector<std::string> cles;
  for (auto it = j.begin(); it != j.end(); ++it) cles.push_back(it.key());
  // The whole key list is compared, in order, so an added field fails the test as much as a
  // missing one. This also relies on Json keeping insertion order; a sorted object would give
  // action, partie, pieces, projet, texte. No "conversation" appears, as this is a first message.
  EXPECT_EQ(cles, (std::vector<std::string>{"action", "projet", "partie", "texte", "pieces"}));
  EXPECT_EQ(j["projet"]["cle"], ("app-" + p.id).toStdString());
  EXPECT_EQ(j["projet"]["nom"], "Marché d'Adjamé");
  EXPECT_EQ(j["partie"], "questionnaire");
  EXPECT_EQ(j["texte"], "Propose un questionnaire");
  EXPECT_EQ(j["pieces"][0]["type"], "texte");
  // A text file travels as text inside the request, under a heading line that names it, whereas
  // the image of the test above goes with its name and media type.
  EXPECT_EQ(j["pieces"][0]["texte"], "Fichier « notes.md » :\nDeux lignes");
  // The chip and the message show the file's name.
  EXPECT_EQ(page->messages()[0].pieces, QStringList{"notes.md"});

  // A second send continues the conversation.
  tic(*page);
  tic(*page);
  // Two polls have taken the job from waiting to running to done. The job must be over here,
  // because a send made while one is active is ignored and the second request would never leave.
  ASSERT_FALSE(page->travail());
  ecrire(*page, QStringLiteral("Et la suite ?"));
  envoyer(*page);
  ASSERT_EQ(appels("envoyer").size(), 2);
  EXPECT_EQ(appels("envoyer")[1]["conversation"], "c-1");
}

TEST_F(PageAssistant, OccupeDesactiveJoindreVocalEtEnvoyerPasLeChamp) {
  // The script of job t-1, one state per poll: the first poll finds it running with a progress
  // text, the second finds it failed.
  serveur.travaux[QStringLiteral("t-1")] = {Json{{"etat", "en_cours"}, {"progression", "Lecture des données"}},
                                            Json{{"etat", "echec"}, {"erreur", "delai"}}};
  auto page = ouvrir(entrees());
  ecrire(*page, QStringLiteral("Bonjour"));
  envoyer(*page);
  // The states come in the order attach, voice, send. The buttons are looked up at each call, so
  // the helper does not depend on the same widgets living through the whole test.
  auto actifs = [&] {
    QList<bool> r;
    r << essais::trouver<QAbstractButton>(*page, QStringLiteral("assistant-joindre"))->isEnabled()
      << essais::trouver<QAbstractButton>(*page, QStringLiteral("assistant-vocal"))->isEnabled()
      << essais::trouver<QAbstractButton>(*page, QStringLiteral("assistant-envoyer"))->isEnabled();
    return r;
  };
  EXPECT_EQ(actifs(), (QList<bool>{false, false, false}));
  auto* champ = essais::trouver<TmChamp>(*page, QStringLiteral("demande-ia"));
  EXPECT_TRUE(champ->editeur()->isEnabled());
  // Typing must not bring the send button back: the running job outweighs a field that has text.
  // The text typed here is also what makes the send below a real attempt.
  essais::taper(champ, QStringLiteral("Encore"));
  EXPECT_EQ(actifs(), (QList<bool>{false, false, false}));
  // Sending while busy does nothing.
  envoyer(*page);
  EXPECT_EQ(appels("envoyer").size(), 1);

  tic(*page);
  ASSERT_TRUE(page->travail());
  EXPECT_EQ(page->travail()->etat, EtatTravail::enCours);
  auto* progression = essais::trouver<TmTexte>(*page, QStringLiteral("travail-progression"));
  ASSERT_TRUE(progression);
  EXPECT_EQ(progression->texte(), QStringLiteral("Lecture des données"));
  EXPECT_EQ(actifs(), (QList<bool>{false, false, false}));

  tic(*page);
  ASSERT_TRUE(page->travail());
  EXPECT_EQ(page->travail()->etat, EtatTravail::echec);
  // A failed job ends the polling but stays in travail(), which is what keeps its card on screen.
  // A job that is done is removed from travail() instead, as the tests of the reply show.
  EXPECT_FALSE(page->suiviActif());
  EXPECT_EQ(actifs(), (QList<bool>{true, true, true}));
  auto* echec = essais::trouver<TmAlerte>(*page, QStringLiteral("travail-echec"));
  ASSERT_TRUE(echec);
  EXPECT_EQ(echec->genre(), TmGenreAlerte::erreur);
  // No more polls.
  const auto polls = appels("travail").size();
  // Ten seconds on the fake clock go well past the 3 s before a first poll, so a timer left
  // running would fire. The 100 ms of real time then give its request the chance to reach the
  // backend before the count is compared.
  horloge.avancer(10000);
  banc::patienter(100);
  EXPECT_EQ(appels("travail").size(), polls);
  // The failure card stays until the next send, whose job replaces it.
  ecrire(*page, QStringLiteral("Réessaie"));
  envoyer(*page);
  EXPECT_FALSE(essais::trouver<TmAlerte>(*page, QStringLiteral("travail-echec")));
  // The backend gives the new send a job of its own, so the id tells the new job from the failed
  // t-1, which travail() was still holding.
  EXPECT_EQ(page->travail()->id, "t-2");
}

TEST_F(PageAssistant, UnEnvoiRefuseGardeLeTexteEtLesPieces) {
  // Refusals are set per action, so the conversations can still be listed while the opening of the
  // page goes on as usual.
  serveur.refus[QStringLiteral("envoyer")] = QStringLiteral("travail_en_cours");
  auto page = ouvrir(entrees());
  appareil.choix = {fichier("photo.png", "image/png", "PNG")};
  essais::attendre(page->joindre());
  ecrire(*page, QStringLiteral("Bonjour"));
  envoyer(*page);
  EXPECT_EQ(page->demande().texte(), QStringLiteral("Bonjour"));
  EXPECT_EQ(page->pieces().size(), 1);
  // The user's message joins the thread only once the send is accepted. After a refusal it is in
  // the field alone, so sending again does not show it twice.
  EXPECT_TRUE(page->messages().isEmpty());
  EXPECT_FALSE(page->travail());
  EXPECT_FALSE(page->envoiEnCours());
  EXPECT_EQ(page->avis(), ia_commun::texteRefusIa(AppLocalizations::of(), RefusIa::occupee));
  EXPECT_TRUE(essais::trouver<TmAlerte>(*page, QStringLiteral("assistant-avis")));
}

TEST_F(PageAssistant, LaPremiereDemandeEstEnvoyeeUneFois) {
  auto e = entrees();
  // The trailing space is there to be trimmed: the backend must receive the text without it.
  e.demande = QStringLiteral("Résume mon projet ");
  auto page = ouvrir(std::move(e));
  attendreQue([&] { return appels("envoyer").size() == 1; });
  essais::attendre();
  // The first request has already been seen; this extra time is for a second one, which would
  // otherwise arrive after the count was checked.
  banc::patienter(100);
  ASSERT_EQ(appels("envoyer").size(), 1);
  EXPECT_EQ(appels("envoyer")[0]["texte"], "Résume mon projet");
  // Shown again: not sent again.
  page->hide();
  page->show();
  banc::patienter(100);
  EXPECT_EQ(appels("envoyer").size(), 1);
}

// --- Opening code and password ----------------------------------------------------------------

TEST_F(PageAssistant, LeCodePuisLeMotDePasseSontDemandesUneFoisParEcran) {
  // This project has both protections: the opening code 123456 and a password that encrypts it.
  // They are separate states of the page's project, verrouille and chiffre, and each has its own
  // prompt.
  const ResumeProjet p = creerProjet(QStringLiteral("Protégé"), QStringLiteral("123456"), QStringLiteral("mot-secret"));
  auto e = entrees();
  e.chemin = p.chemin;
  {
    // The inner block ends this screen's life, so the page opened after it starts with nothing
    // unlocked. The entries are copied here, not moved, because that second page uses them again.
    auto page = ouvrir(e);
    ASSERT_TRUE(page->projet());
    ASSERT_TRUE(page->projet()->verrouille);
    ASSERT_TRUE(page->projet()->chiffre);
    // Dismissed code: nothing sent, the text kept.
    ecrire(*page, QStringLiteral("Bonjour"));
    envoyer(*page);
    // No code has been given to the fixture yet, so its prompt acts as dismissed. The password is
    // not reached: it is asked only after the code is accepted.
    EXPECT_EQ(dialogues, QStringList{"code"});
    EXPECT_TRUE(appels("envoyer").isEmpty());
    EXPECT_EQ(page->demande().texte(), QStringLiteral("Bonjour"));
    EXPECT_FALSE(page->avis());
    EXPECT_FALSE(page->envoiEnCours());
    // The code accepted, the password dismissed: nothing sent.
    dialogues.clear();
    codeDonne = QStringLiteral("123456");
    envoyer(*page);
    EXPECT_EQ(dialogues, (QStringList{"code", "mot de passe"}));
    EXPECT_TRUE(appels("envoyer").isEmpty());
    // The code is not asked again; the password now given.
    dialogues.clear();
    motDePasseDonne = QStringLiteral("mot-secret");
    envoyer(*page);
    // Giving up on the password did not undo the code accepted just before; the screen remembers
    // each answer on its own.
    EXPECT_EQ(dialogues, QStringList{"mot de passe"});
    ASSERT_EQ(appels("envoyer").size(), 1);
    tic(*page);
    // The second poll ends the job, so that the send below is not ignored as busy and its missing
    // prompts really mean that both answers were remembered.
    tic(*page);
    // Later sends ask nothing.
    dialogues.clear();
    ecrire(*page, QStringLiteral("Encore"));
    envoyer(*page);
    EXPECT_TRUE(dialogues.isEmpty());
    EXPECT_EQ(appels("envoyer").size(), 2);
  }
  // A new screen asks both again, the code first.
  dialogues.clear();
  e.demande = QStringLiteral("Et maintenant ?");
  auto page = ouvrir(e);
  // The third request overall: two came from the closed screen, and the backend keeps its log from
  // one page to the next.
  attendreQue([&] { return appels("envoyer").size() == 3; });
  EXPECT_EQ(dialogues, (QStringList{"code", "mot de passe"}));
}

// The screen's own password prompt tries each password on a worker, as the
// home's does: the window goes on while a wrong password's key is derived
// (the unlock button inactive meanwhile), the wrong password is said so under
// the field, which keeps the keyboard and what was typed, and the right one
// sends the request with the project's content.
TEST_F(PageAssistant, LeMotDePasseEstEssayeHorsDeLaFenetre) {
  // The empty code leaves the project encrypted but not locked, so the password prompt is the only
  // one to appear.
  const ResumeProjet p = creerProjet(QStringLiteral("Protégé"), {}, QStringLiteral("mot-secret"));
  auto e = entrees();
  e.chemin = p.chemin;
  auto page = ouvrir(e);
  // Puts the real dialog in the place of the fixture's ready answer. It receives the try as a
  // function, which the dialog itself starts on a worker.
  page->demanderMotDePasse = [&page](EssaiMotDePasseAilleurs essai, const QString& nom) {
    return protection_dialogues::demanderMotDePasse(page.get(), std::move(essai), nom);
  };
  // What is seen while the dialog is up is stored here and checked once envoyer() has returned, as
  // an ASSERT in the callback would leave only the callback. The starting values fail the checks,
  // so a dialog that never appears cannot pass.
  struct Vu {
    bool dialogue = false;
    bool attenteTenue = false;  // still trying once the key is handled
    bool boutonInactif = false;
    bool essaye = false;
    QString erreur;
    bool focus = false;
    QString texte;
    int curseur = -1;
  } vu;
  // Driven from the prompt's own event loop, once it is up.
  QTimer guet;
  // envoyer() does not come back while the dialog is open, so the dialog has to be driven from a
  // timer that its own event loop runs. The timer is stopped before anything is typed: the wait
  // further down runs events too, and another timeout would type the password a second time.
  QObject::connect(&guet, &QTimer::timeout, [&vu, &guet] {
    auto* d = qobject_cast<DemandeDialogue*>(QApplication::activeModalWidget());
    if (!d) return;
    guet.stop();
    vu.dialogue = true;
    auto* champ = qobject_cast<QLineEdit*>(d->champ()->editeur());
    auto* deverrouiller = d->findChild<TmBouton*>(QStringLiteral("deverrouiller"));
    if (!champ || !deverrouiller) return;
    QTest::keyClicks(champ, QStringLiteral("faux-mot"));
    QTest::keyClick(champ, Qt::Key_Return);
    // Before the event loop runs again: a try made on the window's thread
    // would be over already.
    vu.attenteTenue = d->essaiEnCours();
    vu.boutonInactif = !deverrouiller->isEnabled();
    // Deriving a key takes noticeable time, more on a slow machine, hence the wide limit of 20 s.
    // The wait ends as soon as the try does, and a timeout is recorded as false.
    vu.essaye = QTest::qWaitFor([d] { return !d->essaiEnCours(); }, 20000);
    vu.erreur = d->champ()->erreur();
    vu.focus = champ->hasFocus();
    vu.texte = champ->text();
    vu.curseur = champ->cursorPosition();
    // Typed over the wrong one, as a person corrects it.
    QTest::keyClick(champ, Qt::Key_A, Qt::ControlModifier);
    // With everything selected, the first key replaces the old text; otherwise the field would
    // hold "faux-motmot-secret" and the second try would fail as well.
    QTest::keyClicks(champ, QStringLiteral("mot-secret"));
    QTest::keyClick(champ, Qt::Key_Return);
  });
  guet.start(10);
  ASSERT_TRUE(page->projet());
  ASSERT_TRUE(page->projet()->chiffre);
  ecrire(*page, QStringLiteral("Résume le projet"));
  envoyer(*page);
  EXPECT_TRUE(vu.dialogue);
  EXPECT_TRUE(vu.attenteTenue);
  EXPECT_TRUE(vu.boutonInactif);
  EXPECT_TRUE(vu.essaye);
  EXPECT_EQ(vu.erreur, QStringLiteral("Ce mot de passe n'ouvre pas ce projet."));
  EXPECT_TRUE(vu.focus);
  EXPECT_EQ(vu.texte, QStringLiteral("faux-mot"));
  // The cursor is still after the eighth and last character of "faux-mot", so the refusal neither
  // emptied the field nor set its text again with another cursor place.
  EXPECT_EQ(vu.curseur, 8);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_EQ(appels("envoyer").size(), 1);
  EXPECT_NE(appels("envoyer").first().dump().find("Protégé"), std::string::npos);
}

// A locked project whose file changed since it was last checked: before its
// code is asked, the file is checked and its owner read on a worker while a
// dialog says that the project is being opened, the window going on (another
// program holds the file meanwhile). Cancelled, nothing is asked nor sent and
// the text stays (what the worker learns still holds); waited for, the code
// is asked once with the owner read there, and the request is sent.
TEST_F(PageAssistant, LeProprietaireDUnProjetVerrouilleChangeEstLuHorsDeLaFenetre) {
  // The file is held by a separate sqlite3 process, so the test cannot run where that command is
  // missing and is skipped there.
  if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  const essais::AttenteVerrou longue(std::chrono::seconds(20));
  const ResumeProjet p = creerProjet(QStringLiteral("Verrouillé"));
  // The lock is written directly into the file in order to name its owner, compte-1, which the
  // prompt must later receive.
  FichierProjet::avec(p.chemin, [](FichierProjet& f) { code_ouverture::poserVerrou(f, "123456", QStringLiteral("compte-1")); });
  auto e = entrees();
  e.chemin = p.chemin;
  auto page = ouvrir(e);
  ASSERT_TRUE(page->projet());
  ASSERT_TRUE(page->projet()->verrouille);
  // Two levels of optional keep two cases apart: the outer one is empty when the code was never
  // asked, the inner one is empty when it was asked without a known owner.
  std::optional<std::optional<QString>> proprietaireVu;
  // Notes the owner it is given and answers at once with the right code through the page's own
  // check, so no dialog is shown for the code itself.
  page->demanderCode = [&](const QString&, const QString&, std::function<bool(const QString&)> verifier,
                           std::optional<QString> proprietaire) {
    dialogues << QStringLiteral("code");
    proprietaireVu = proprietaire;
    return verifier(QStringLiteral("123456"));
  };
  // The order matters. The cancelled pass expects that nothing was ever sent, which would be false
  // after the other one, and it must leave the screen without an accepted code so that the second
  // pass is still asked for it.
  for (const bool annule : {true, false}) {
    SCOPED_TRACE(annule ? "cancelled" : "waited for");
    dialogues.clear();
    proprietaireVu.reset();
    {
      // Setting the modification time back by 60 s makes the file look changed while its content
      // stays the same. The block closes the file before the other process takes its lock.
      QFile f(p.chemin);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(-60),
                                QFileDevice::FileModificationTime));
    }
    // Without a check to be made there would be no wait and no dialog, and the rest of the pass
    // would prove nothing.
    ASSERT_TRUE(fichier_projet::controleAFaire(p.chemin));
    const quint64 avant = fichier_projet::controlesEffectues();
    // An exclusive transaction in another process keeps the check from reading the database, so
    // the opening lasts until the test releases it.
    essais::VerrouExterne verrou(p.chemin, QStringLiteral("BEGIN EXCLUSIVE;"));
    ASSERT_TRUE(verrou.tenu());
    struct Vu {
      bool dialogue = false;
      QStringList textes;
      int tics = 0;
      quint64 controles = 0;
    } vu;
    QTimer guet;
    QObject::connect(&guet, &QTimer::timeout, [&] {
      QWidget* d = QApplication::activeModalWidget();
      if (!d || d->objectName() != QLatin1String("attente-controle")) return;
      guet.stop();
      vu.dialogue = true;
      vu.textes = essais::textesVisibles(*d);
      // A second timer measures whether the window lives: over 300 ms at one tick per 10 ms it can
      // reach about 30, and at least 15 are asked for below, which leaves room for a loaded
      // machine. A blocked window would give next to none.
      QTimer t;
      QObject::connect(&t, &QTimer::timeout, [&] { ++vu.tics; });
      t.start(10);
      QTest::qWait(300);
      t.stop();
      vu.controles = fichier_projet::controlesEffectues();
      // The cancelled pass presses the button while the file is still held, so the worker is left
      // waiting behind it. The other pass frees the file and lets the dialog end by itself.
      if (annule) essais::cliquerSouris(d->findChild<TmBouton*>(QStringLiteral("annuler")));
      else verrou.lacher();
    });
    guet.start(10);
    ecrire(*page, QStringLiteral("Résume le projet"));
    envoyer(*page);
    // Stops the watch in case the dialog never came, so that it cannot act on a later one.
    guet.stop();
    EXPECT_TRUE(vu.dialogue);
    EXPECT_TRUE(vu.textes.contains(QStringLiteral("Ouverture du projet"))) << vu.textes.join(" | ").toStdString();
    EXPECT_TRUE(vu.textes.contains(QStringLiteral("Verrouillé"))) << vu.textes.join(" | ").toStdString();
    EXPECT_GE(vu.tics, 15);
    // The counter was read with the file still held: unchanged, it shows that the check had not
    // finished while the window was ticking.
    EXPECT_EQ(vu.controles, avant);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    if (annule) {
      EXPECT_TRUE(dialogues.isEmpty());
      EXPECT_TRUE(appels("envoyer").isEmpty());
      EXPECT_EQ(page->demande().texte(), QStringLiteral("Résume le projet"));
      EXPECT_FALSE(page->envoiEnCours());
      verrou.lacher();
      // The worker outlives the cancelled dialog. Once the file is free, its check completes and
      // the project no longer needs one; waiting for that keeps a late check from being counted in
      // the next pass.
      EXPECT_TRUE(QTest::qWaitFor([&] { return !fichier_projet::controleAFaire(p.chemin); }, 20000));
    } else {
      EXPECT_EQ(dialogues, QStringList{"code"});
      EXPECT_EQ(proprietaireVu, std::optional<std::optional<QString>>(QStringLiteral("compte-1")));
      ASSERT_EQ(appels("envoyer").size(), 1);
      EXPECT_NE(appels("envoyer").first().dump().find("Verrouillé"), std::string::npos);
    }
    // One check per pass, cancelled or not: giving up does not throw the worker's result away, and
    // asking for the code does not check the file a second time.
    EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 1);
  }
}

TEST_F(PageAssistant, UnCodeRefuseAuDepartNEnvoiePasLaPremiereDemande) {
  const ResumeProjet p = creerProjet(QStringLiteral("Verrouillé"), QStringLiteral("123456"));
  auto e = entrees();
  e.chemin = p.chemin;
  e.demande = QStringLiteral("Propose des questions");
  codeDonne = QStringLiteral("000000");  // wrong: the dialog does not accept it
  auto page = ouvrir(std::move(e));
  // Nobody presses send here: the first request starts by itself, and the code prompt is the sign
  // that it has started.
  attendreQue([&] { return !dialogues.isEmpty(); });
  essais::attendre();
  EXPECT_EQ(dialogues, QStringList{"code"});
  EXPECT_TRUE(appels("envoyer").isEmpty());
  // The request that could not leave is put in the field, where it can be sent by hand later.
  EXPECT_EQ(page->demande().texte(), QStringLiteral("Propose des questions"));
}

TEST_F(PageAssistant, UnProjetIlliblePreventEtNEnvoieRien) {
  const ResumeProjet p = creerProjet(QStringLiteral("Disparu"));
  auto e = entrees();
  e.chemin = p.chemin;
  auto page = ouvrir(std::move(e));
  // The file goes after the page has opened with it, so the path is still chosen and the reading
  // fails only at the moment of sending.
  QFile::remove(p.chemin);
  ecrire(*page, QStringLiteral("Bonjour"));
  envoyer(*page);
  EXPECT_TRUE(appels("envoyer").isEmpty());
  EXPECT_EQ(page->avis(), QStringLiteral("Ce projet n'a pas pu être lu."));
  EXPECT_EQ(page->demande().texte(), QStringLiteral("Bonjour"));
  EXPECT_FALSE(page->envoiEnCours());
}

// --- Following the job ------------------------------------------------------------------------

TEST_F(PageAssistant, LaReponseArriveUneFoisMemeQuandDeuxRelecturesSeCroisent) {
  serveur.travaux[QStringLiteral("t-1")] = {AssistantFactice::reponse("La réponse")};
  // Each reply takes 300 ms of real time while the fake clock advances at once, which is what
  // allows a second poll to leave before the first is answered.
  serveur.delaiTravailMs = 300;
  auto page = ouvrir(entrees());
  ecrire(*page, QStringLiteral("Bonjour"));
  envoyer(*page);
  // Nothing is asked before 3 s.
  horloge.avancer(2999);
  banc::patienter(50);
  EXPECT_TRUE(appels("travail").isEmpty());
  // Two polls before the first reply: both answer "fait".
  horloge.avancer(1);
  horloge.avancer(AssistantPage::intervalleSuivi);
  // Waits for both replies, not just the first, since it is the second that could add the answer
  // again.
  attendreQue([&] { return page->relecturesRecues() == 2; });
  essais::attendre();
  EXPECT_EQ(appels("travail").size(), 2);
  // The question and one answer; handling both replies would make three. The widget count below
  // checks the same on screen, where an answer is named after its place in the thread.
  ASSERT_EQ(page->messages().size(), 2);
  EXPECT_EQ(page->messages()[1].texte, QStringLiteral("La réponse"));
  EXPECT_FALSE(page->travail());
  EXPECT_FALSE(page->suiviActif());
  EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("reponse-1")).size(), 1);
  EXPECT_FALSE(essais::trouver<TmCarte>(*page, QStringLiteral("travail-carte")));
}

TEST_F(PageAssistant, UneRelectureRefuseeEstIgnoree) {
  auto page = ouvrir(entrees());
  ecrire(*page, QStringLiteral("Bonjour"));
  envoyer(*page);
  // The refusal starts only after the send has gone through, so it touches the polls alone.
  serveur.refus[QStringLiteral("travail")] = QStringLiteral("ia_indisponible");
  tic(*page);
  // Unlike a refused send, a refused poll shows no notice: the job keeps its last known state and
  // the next poll tries again.
  EXPECT_FALSE(page->avis());
  ASSERT_TRUE(page->travail());
  EXPECT_EQ(page->travail()->etat, EtatTravail::attente);
  EXPECT_TRUE(page->suiviActif());
  serveur.refus.clear();
  tic(*page);
  tic(*page);
  EXPECT_FALSE(page->travail());
  ASSERT_EQ(page->messages().size(), 2);
  EXPECT_EQ(page->messages()[1].texte, QStringLiteral("Réponse t-1"));
}

TEST_F(PageAssistant, UneLongueDiscussionMontreSaFinPuisToutLeFil) {
  auto page = ouvrir(entrees());
  ConversationIa c;
  c.discussion = Discussion{.id = QStringLiteral("c-1"), .titre = QStringLiteral("Longue")};
  // Even numbers are the person's messages and odd ones the assistant's, so the answers run from
  // reponse-1 to reponse-59, and there are 30 of them.
  for (int i = 0; i < 60; ++i) c.messages.append(MessageAssistant{.personne = i % 2 == 0,
                                                                  .texte = QStringLiteral("Message %1").arg(i)});
  page->montrerConversation(c);
  essais::attendre();
  // The end first.
  EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("reponse-59")));
  // Right after opening, the oldest answer has no widget yet: the thread is built from its end,
  // and the earlier part is added as the event loop runs.
  EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("reponse-1")));
  auto* liste = page->findChild<QScrollArea*>(QStringLiteral("assistant-liste"));
  ASSERT_TRUE(liste);
  // Then every earlier message, the view staying at the end.
  essais::attendreQue([&] { return page->findChild<QWidget*>(QStringLiteral("reponse-1")) != nullptr; });
  essais::attendre();
  ASSERT_TRUE(page->findChild<QWidget*>(QStringLiteral("reponse-1")));
  // The anchored pattern counts the answers alone, leaving out widgets whose names merely begin
  // the same way. Thirty means that none is missing and none was built twice.
  EXPECT_EQ(page->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^reponse-\\d+$"))).size(), 30);
  // Needed for the next check to mean something: if everything fitted, the value and the maximum
  // would both be 0 and match without any scrolling.
  EXPECT_GT(liste->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(liste->verticalScrollBar()->value(), liste->verticalScrollBar()->maximum());
}

// --- Conversations --------------------------------------------------------------------------

TEST_F(PageAssistant, OuvrirUneDiscussionChoisitSonProjetEtSaPartie) {
  const ResumeProjet p = creerProjet(QStringLiteral("Marché"));
  serveur.conversations = {
      Json{{"id", "c-1"}, {"titre", "Avec projet"}, {"partie", "qualite"}, {"projet_cle", ("app-" + p.id).toStdString()},
           {"projet_nom", "Marché"}},
      Json{{"id", "c-2"}, {"titre", "Projet disparu"}, {"partie", "redaction"}, {"projet_cle", "app-inconnu"}},
  };
  // The reply brings a job still running along with the thread, as when a conversation is opened
  // again before its answer is ready. c-2 has no messages set here, and its project key matches no
  // project on the device.
  serveur.messages[QStringLiteral("c-1")] = Json{
      {"conversation", serveur.conversations[0]},
      {"messages", Json::array({Json{{"role", "personne"}, {"texte", "Question"}},
                                Json{{"role", "assistant"}, {"texte", "Réponse"}}})},
      {"travail", Json{{"id", "t-9"}, {"etat", "en_cours"}}}};
  serveur.travaux[QStringLiteral("t-9")] = {AssistantFactice::reponse("Suite")};
  auto page = ouvrir(entrees());
  ASSERT_EQ(page->discussions().size(), 2);
  auto* detail = essais::trouver<TmTexte>(*page, QStringLiteral("discussion-detail-c-1"));
  ASSERT_TRUE(detail);
  // The second line of a conversation joins the project's name and the label of its part.
  EXPECT_EQ(detail->texte(), QStringLiteral("Marché · Qualité de l'enquête"));

  essais::attendre(page->ouvrirDiscussion(page->discussions()[0]));
  essais::attendre();
  // The project is found by its key, "app-" followed by its id, and its local path becomes the
  // chosen one.
  EXPECT_EQ(page->cheminChoisi(), p.chemin);
  EXPECT_EQ(page->partie(), PartieIa::qualite);
  ASSERT_EQ(page->messages().size(), 2);
  ASSERT_TRUE(page->travail());
  EXPECT_EQ(page->travail()->id, "t-9");
  EXPECT_TRUE(page->suiviActif());
  auto* ligne = essais::trouver<TmCarte>(*page, QStringLiteral("discussion-c-1"));
  ASSERT_TRUE(ligne);
  tic(*page);
  // Two messages came with the opening, and the resumed job added its answer after a single poll,
  // as its script holds only the finished reply.
  EXPECT_EQ(page->messages().size(), 3);

  essais::attendre(page->ouvrirDiscussion(page->discussions()[1]));
  essais::attendre();
  // A key that matches no project clears the choice left by the previous conversation; keeping it
  // would send the next request with the content of an unrelated project.
  EXPECT_FALSE(page->cheminChoisi());
  EXPECT_EQ(page->partie(), PartieIa::redaction);
  EXPECT_TRUE(page->messages().isEmpty());
  EXPECT_TRUE(essais::trouver<QWidget>(*page, QStringLiteral("assistant-vide")));

  // A refused opening leaves the emptied view with that conversation open.
  serveur.refus[QStringLiteral("messages")] = QStringLiteral("ia_fermee");
  essais::attendre(page->ouvrirDiscussion(page->discussions()[0]));
  EXPECT_EQ(page->discussionOuverte()->id, "c-1");
  EXPECT_TRUE(page->messages().isEmpty());
  EXPECT_EQ(page->avis(), ia_commun::texteRefusIa(AppLocalizations::of(), RefusIa::fermee));
}

TEST_F(PageAssistant, SupprimerLaDiscussionOuverteVideLaVue) {
  serveur.conversations = {Json{{"id", "c-1"}, {"titre", "Première"}}, Json{{"id", "c-2"}, {"titre", "Seconde"}}};
  serveur.messages[QStringLiteral("c-1")] =
      Json{{"messages", Json::array({Json{{"role", "assistant"}, {"texte", "Bonjour"}}})}};
  auto page = ouvrir(entrees());
  essais::attendre(page->ouvrirDiscussion(page->discussions()[0]));
  ASSERT_EQ(page->messages().size(), 1);

  // Cancelled: nothing removed.
  ouiSuppression = false;
  essais::attendre(page->supprimerDiscussion(page->discussions()[1]));
  EXPECT_TRUE(appels("supprimer").isEmpty());
  // The confirmation names the conversation by its title, and refusing it stops everything before
  // the backend is called.
  EXPECT_EQ(dialogues.last(), QStringLiteral("supprimer Seconde"));

  // Another one: the view stays, the history is read again.
  ouiSuppression = true;
  essais::attendre(page->supprimerDiscussion(page->discussions()[1]));
  ASSERT_EQ(appels("supprimer").size(), 1);
  // The backend has dropped its entry and the list was read again, so c-1 is now the only line and
  // has index 0.
  EXPECT_EQ(page->discussions().size(), 1);
  EXPECT_EQ(page->messages().size(), 1);
  EXPECT_EQ(page->discussionOuverte()->id, "c-1");

  // The open one: the view is emptied.
  essais::attendre(page->supprimerDiscussion(page->discussions()[0]));
  EXPECT_TRUE(page->discussions().isEmpty());
  EXPECT_FALSE(page->discussionOuverte());
  EXPECT_TRUE(page->messages().isEmpty());
  EXPECT_TRUE(essais::trouver<QWidget>(*page, QStringLiteral("assistant-vide")));

  // Refused: the notice, nothing removed.
  serveur.conversations = {Json{{"id", "c-3"}, {"titre", "Troisième"}}};
  // Both earlier conversations are gone, so a third is placed in the backend and read in, to have
  // something left to delete.
  essais::attendre(page->lireDiscussions());
  serveur.refus[QStringLiteral("supprimer")] = QStringLiteral("ia_indisponible");
  essais::attendre(page->supprimerDiscussion(page->discussions()[0]));
  EXPECT_EQ(page->discussions().size(), 1);
  EXPECT_EQ(page->avis(), ia_commun::texteRefusIa(AppLocalizations::of(), RefusIa::indisponible));
}

TEST_F(PageAssistant, UnHistoriqueRefuseLeLaisseTelQuel) {
  serveur.conversations = {Json{{"id", "c-1"}, {"titre", "Première"}}};
  auto page = ouvrir(entrees());
  ASSERT_EQ(page->discussions().size(), 1);
  serveur.refus[QStringLiteral("conversations")] = QStringLiteral("ia_fermee");
  // The list read at opening stays on a refusal; an emptied list would look as if the
  // conversations had been deleted.
  essais::attendre(page->lireDiscussions());
  EXPECT_EQ(page->discussions().size(), 1);
  EXPECT_EQ(page->avis(), ia_commun::texteRefusIa(AppLocalizations::of(), RefusIa::fermee));
}

// --- Attachments and voice notes ------------------------------------------------------------

TEST_F(PageAssistant, PiecesJointes) {
  auto page = ouvrir(entrees());
  const QString long300k(300000, QLatin1Char('a'));
  appareil.choix = {
      fichier("notes.TXT", "application/octet-stream", long300k.toUtf8()),
      fichier("rapport.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "pas un zip"),
      fichier("entretien.mp3", "audio/mpeg", "ID3"),
      fichier("carte.bmp", "image/bmp", "BM"),
  };
  essais::attendre(page->joindre());
  // Of the four files, the text and the sound are kept. The text is known by its extension, in
  // capitals and with a generic type; the document is not a real zip and the bmp is not a type the
  // AI reads. A refused file does not stop those after it.
  ASSERT_EQ(page->pieces().size(), 2);
  const PieceIa& texte = page->pieces()[0].piece;
  EXPECT_FALSE(texte.contenu);
  // The 300000 characters are cut to 200000, and the heading line comes on top of that limit.
  EXPECT_EQ(texte.texte, QStringLiteral("Fichier « notes.TXT » :\n") + long300k.left(200000));
  EXPECT_EQ(page->pieces()[0].nom, QStringLiteral("notes.TXT"));
  const PieceIa& son = page->pieces()[1].piece;
  EXPECT_EQ(son.media, "audio/mpeg");
  EXPECT_EQ(son.nom, "entretien.mp3");
  EXPECT_EQ(son.contenu, QByteArray("ID3"));
  // The last notice of the pick shows.
  EXPECT_EQ(page->avis(), QStringLiteral("Ce fichier n'est pas lu par l'IA : carte.bmp"));
  essais::attendre();
  auto* puce = essais::trouver<TmFiltre>(*page, QStringLiteral("piece-0"));
  ASSERT_TRUE(puce);
  EXPECT_EQ(puce->libelle(), QStringLiteral("notes.TXT"));
  // The chip shows only the file's name, while its accessible name says what a press does.
  EXPECT_EQ(puce->nomSemantique(), QStringLiteral("Retirer notes.TXT"));

  // The refused document alone this time: in the first pick its notice was covered by the one for
  // the bmp.
  appareil.choix = {fichier("rapport.docx", "application/octet-stream", "pas un zip")};
  essais::attendre(page->joindre());
  EXPECT_EQ(page->avis(), QStringLiteral("Ce fichier n'est pas lu par l'IA : rapport.docx"));
  EXPECT_EQ(page->pieces().size(), 2);

  // A tap on a chip removes its piece.
  QTest::mouseClick(puce, Qt::LeftButton, {}, puce->puce().center().toPoint());
  essais::attendreQue([&] { return page->pieces().size() == 1; });
  EXPECT_EQ(page->pieces()[0].nom, QStringLiteral("entretien.mp3"));
}

TEST_F(PageAssistant, UnFichierBureautiqueTropGrandEstPasse) {
  auto page = ouvrir(entrees());
  // A file over the import limit.
  appareil.choix = {fichier("gros.docx", "application/octet-stream",
                            QByteArray(limites_import::limiteFichierZip + 1, 'P')),
                    fichier("photo.jpg", "image/jpeg", "JPG")};
  essais::attendre(page->joindre());
  ASSERT_EQ(page->pieces().size(), 1);
  EXPECT_EQ(page->pieces()[0].nom, QStringLiteral("photo.jpg"));
  // The content is no valid zip either, but the notice speaks of the size: the size is looked at
  // before the content. The photo picked after it was still added.
  EXPECT_TRUE(page->avis()->startsWith(QStringLiteral("Ce fichier est trop volumineux")));
}

TEST_F(PageAssistant, NoteVocale) {
  auto page = ouvrir(entrees());
  appareil.micro = false;
  // vocal() both starts and stops. With no access to the microphone it does not start, and says
  // so.
  essais::attendre(page->vocal());
  EXPECT_FALSE(page->enregistrement());
  EXPECT_EQ(page->avis(), QStringLiteral("Le micro n'est pas accessible."));

  appareil.micro = true;
  essais::attendre(page->vocal());
  EXPECT_TRUE(page->enregistrement());
  auto* bouton = essais::trouver<TmBoutonIcone>(*page, QStringLiteral("assistant-vocal"));
  ASSERT_TRUE(bouton);
  EXPECT_EQ(bouton->nom(), QStringLiteral("Arrêter la note vocale"));
  // Set before the second call, because stopping is what collects the note from the device.
  appareil.note = fichier("note.wav", "audio/wav", "RIFF");
  essais::attendre(page->vocal());
  EXPECT_FALSE(page->enregistrement());
  ASSERT_EQ(page->pieces().size(), 1);
  EXPECT_EQ(page->pieces()[0].piece.media, "audio/wav");
  // The piece carries a fixed label, not the recorder's file name note.wav.
  EXPECT_EQ(page->pieces()[0].piece.nom, QStringLiteral("Note vocale"));
  // A type the AI does not take is sent as audio/mp4.
  essais::attendre(page->vocal());
  appareil.note = fichier("note.3gp", "audio/3gpp", "3GP");
  essais::attendre(page->vocal());
  ASSERT_EQ(page->pieces().size(), 2);
  EXPECT_EQ(page->pieces()[1].piece.media, "audio/mp4");

  // Still recording when the screen closes: the note is dropped.
  essais::attendre(page->vocal());
  ASSERT_TRUE(page->enregistrement());
  page.reset();
  // The page is destroyed during a recording, and the device, which belongs to the fixture,
  // outlives it, so the cancellation can still be counted.
  EXPECT_EQ(appareil.annulations, 1);
}

// --- Projects --------------------------------------------------------------------------------

TEST_F(PageAssistant, LeSelecteurDeProjetCreeUnProjetOuUnQuestionnaireSeul) {
  creerProjet(QStringLiteral("Existant"));
  auto page = ouvrir(entrees());
  auto* selecteur = essais::trouver<TmSelecteur>(*page, QStringLiteral("assistant-projet"));
  ASSERT_TRUE(selecteur);
  // The choice without a project comes first, then the existing projects, then the two entries
  // that create one. Those two are actions: picking one opens a prompt.
  EXPECT_EQ(essais::valeurs(selecteur), (QStringList{"Sans projet", "Existant", "+ Nouveau projet",
                                                     "+ Nouveau questionnaire seul"}));
  // Dismissed: the chosen path stays.
  essais::choisir(selecteur, QStringLiteral("+ Nouveau projet"));
  essais::attendre();
  EXPECT_EQ(dialogues, QStringList{"projet"});
  EXPECT_FALSE(page->cheminChoisi());

  // The answer pairs the name with a choice that exists only for a questionnaire: nullopt when a
  // project is created, true for a questionnaire alone, false to put it in a new project.
  nomDonne = std::pair<QString, std::optional<bool>>(QStringLiteral("Enquête ménages"), std::nullopt);
  essais::choisir(essais::trouver<TmSelecteur>(*page, QStringLiteral("assistant-projet")),
                  QStringLiteral("+ Nouveau projet"));
  essais::attendre();
  ASSERT_TRUE(page->projet());
  EXPECT_EQ(page->projet()->nom, QStringLiteral("Enquête ménages"));
  // The path tells which store holds the new file: it is not among the questionnaires here, and is
  // among them below.
  EXPECT_FALSE(page->cheminsQuestionnaires().contains(*page->cheminChoisi()));

  nomDonne = std::pair<QString, std::optional<bool>>(QStringLiteral("Satisfaction"), true);
  essais::choisir(essais::trouver<TmSelecteur>(*page, QStringLiteral("assistant-projet")),
                  QStringLiteral("+ Nouveau questionnaire seul"));
  essais::attendre();
  EXPECT_EQ(dialogues.last(), QStringLiteral("questionnaire"));
  ASSERT_TRUE(page->projet());
  EXPECT_EQ(page->projet()->nom, QStringLiteral("Satisfaction"));
  EXPECT_TRUE(page->cheminsQuestionnaires().contains(*page->cheminChoisi()));
  selecteur = essais::trouver<TmSelecteur>(*page, QStringLiteral("assistant-projet"));
  // A questionnaire alone is listed with a prefix, so it cannot be confused with a project of the
  // same name. The page chose it straight after creating it.
  EXPECT_TRUE(essais::valeurs(selecteur).contains(QStringLiteral("Questionnaire : Satisfaction")));
  EXPECT_EQ(selecteur->texteAffiche(), QStringLiteral("Questionnaire : Satisfaction"));

  // In questionnaire mode, "In a new project" goes to the project store.
  nomDonne = std::pair<QString, std::optional<bool>>(QStringLiteral("Dans un projet"), false);
  // Called directly, with true for questionnaire mode, so that the returned summary shows where
  // the file went.
  const auto cree = page->creer(true);
  ASSERT_TRUE(cree);
  EXPECT_FALSE(page->cheminsQuestionnaires().contains(cree->chemin));
  essais::attendre();

  // "Sans projet" clears the choice.
  essais::choisir(essais::trouver<TmSelecteur>(*page, QStringLiteral("assistant-projet")),
                  QStringLiteral("Sans projet"));
  essais::attendre();
  EXPECT_FALSE(page->cheminChoisi());
}

TEST_F(PageAssistant, UneCreationEchoueeLeDit) {
  auto e = entrees();
  // The questionnaires' folder is a file: nothing can be created in it.
  const QString bloque = dossier_.filePath(QStringLiteral("bloque"));
  QFile f(bloque);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  e.questionnaires = bloque;
  auto page = ouvrir(std::move(e));
  nomDonne = std::pair<QString, std::optional<bool>>(QStringLiteral("Nouveau"), true);
  // The name was given, so this is no dismissal: the creation itself fails, nothing is returned,
  // and the notice tells the user.
  EXPECT_FALSE(page->creer(true));
  EXPECT_EQ(page->avis(), QStringLiteral("Le projet n'a pas pu être créé. Vérifiez l'espace libre sur l'appareil, "
                                         "puis réessayez."));
}

TEST_F(PageAssistant, LeBoutonDocumentsOuvreLaPageDesDocuments) {
  auto page = ouvrir(entrees());
  auto* bouton = essais::trouver<TmBoutonIcone>(*page, QStringLiteral("assistant-documents"));
  ASSERT_TRUE(bouton);
  bouton->click();
  essais::attendre();
  auto* documents = qobject_cast<DocumentsIaPage*>(page->pageDocuments());
  ASSERT_TRUE(documents);
  EXPECT_TRUE(documents->isVisible());
  // Stands for the documents page asking to be closed. The assistant then lets go of it, so the
  // documents pointer must not be used after the wait that follows.
  emit documents->fermee();
  essais::attendre();
  EXPECT_FALSE(page->pageDocuments());
  EXPECT_TRUE(essais::trouver<TmChamp>(*page, QStringLiteral("demande-ia")));
}

TEST_F(PageAssistant, TextesAnglais) {
  // Declared before the page, so that its texts are in English from the start; the language holds
  // as long as this object lives.
  essais::Langue anglais(QLocale::English);
  auto page = ouvrir(entrees());
  EXPECT_EQ(AssistantPage::libellePartie(PartieIa::donnees), QStringLiteral("Data and analysis"));
  const QStringList textes = essais::textesVisibles(*page);
  EXPECT_TRUE(textes.contains(QStringLiteral("AI assistance")));
  EXPECT_TRUE(textes.contains(QStringLiteral("What would you like to do?")));
  EXPECT_TRUE(textes.contains(QStringLiteral("Your conversations will appear here. Resume one to keep the context.")));
}

// --- Renderings -------------------------------------------------------------------------------

class RendusAssistant : public PageAssistant, public ::testing::WithParamInterface<essais::Variante> {};

// Checks that each picture could be written. Nothing compares the pixels: the pictures are there
// to be looked at.
TEST_P(RendusAssistant, Ecran) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/assistant");
  // The folder must exist beforehand, since saving an image does not create it.
  QDir().mkpath(dossier);
  const essais::Variante& v = GetParam();
  const ResumeProjet p = creerProjet(QStringLiteral("Marché d'Adjamé"));
  serveur.conversations = {
      Json{{"id", "c-1"}, {"titre", "Questionnaire sur les prix"}, {"partie", "questionnaire"},
           {"projet_cle", ("app-" + p.id).toStdString()}, {"projet_nom", "Marché d'Adjamé"}},
      Json{{"id", "c-2"}, {"titre", "Plan de sondage stratifié par commune et par type de commerce"},
           {"partie", "donnees"}},
  };
  // One conversation gathers what is hard to draw: attachments on a message, bold text, a numbered
  // list, a table, and a job still running with its progress text.
  serveur.messages[QStringLiteral("c-1")] = Json{
      {"conversation", serveur.conversations[0]},
      {"messages",
       Json::array({Json{{"role", "personne"}, {"texte", "Propose trois questions sur les prix du riz."},
                         {"pieces", Json::array({Json{{"nom", "releve-prix.xlsx"}}, Json{{"nom", "photo.jpg"}}})}},
                    Json{{"role", "assistant"},
                         {"texte", "Voici trois questions :\n\n1. **Prix** du kilo de riz ?\n2. Variation depuis "
                                   "un mois ?\n3. Fournisseur habituel ?\n\n| Question | Type |\n|---|---|\n| Prix "
                                   "| nombre |\n| Variation | choix |"}},
                    Json{{"role", "personne"}, {"texte", "Ajoute une question sur la qualité."}}})},
      {"travail", Json{{"id", "t-9"}, {"etat", "en_cours"}, {"progression", "Lecture du questionnaire"}}}};
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    auto page = ouvrir(entrees(), v.largeur);
    essais::attendre(page->ouvrirDiscussion(page->discussions()[0]));
    appareil.choix = {fichier("consignes.pdf", "application/pdf", "%PDF")};
    essais::attendre(page->joindre());
    TmTheme::appliquer(page.get(), v.theme());
    // Sets the final size after the theme: 420 falls in the compact layout, below 600, and 1280 in
    // the large one, above 1024.
    page->resize(v.compact ? 420 : 1280, 720);
    essais::attendre();
    banc::patienter(50);
    const QString nom = QStringLiteral("%1/assistant-%2-%3.png")
                            .arg(dossier, langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en"),
                                 QString::fromLatin1(v.nom));
    EXPECT_TRUE(page->grab().toImage().save(nom));
    // The failure card and the empty state of a new conversation.
    if (langue == QLocale::French && (v.nom == std::string("clair") || v.nom == std::string("compact-sombre"))) {
      // Until now the opened job kept its running state because no poll was made. With this script
      // the next poll finds it failed, with no error code given, and the failure card takes its
      // place.
      serveur.travaux[QStringLiteral("t-9")] = {Json{{"etat", "echec"}}};
      tic(*page);
      EXPECT_TRUE(page->grab().toImage().save(QStringLiteral("%1/assistant-echec-%2.png").arg(dossier, v.nom)));
      page->setAvis(QStringLiteral("Ce fichier n'est pas lu par l'IA : carte.bmp"));
      page->nouvelle();
      // Set after nouvelle(), so that the empty state is drawn with a notice above it whatever
      // starting anew does to the previous one.
      page->setAvis(QStringLiteral("Ce fichier n'est pas lu par l'IA : carte.bmp"));
      essais::attendre();
      EXPECT_TRUE(page->grab().toImage().save(QStringLiteral("%1/assistant-vide-%2.png").arg(dossier, v.nom)));
      // Only the compact variant draws the sheet; at 1280 the history is in the side pane.
      if (v.compact) {
        page->montrerHistorique();
        essais::attendre();
        EXPECT_TRUE(page->grab().toImage().save(QStringLiteral("%1/assistant-feuille-%2.png").arg(dossier, v.nom)));
      }
    }
  }
}

// Each variant becomes a test of its own, with a readable name from nomVariante, so a single one
// can be run or seen failing.
INSTANTIATE_TEST_SUITE_P(Variantes, RendusAssistant, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
