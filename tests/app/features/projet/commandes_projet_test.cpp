// The commands of the simple layouts chosen by tab, role and state, over
// states read from project files: the primary, secondary and floating
// actions, the tools, the mobile step group and the whole-survey entries,
// then the tabs, the header status, the overview rows and shortcuts and the
// mobile destinations.
#include "features/projet/commandes_projet.h"

#include "enquete_essai.h"
#include "features/projet/guide_projet.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessamuro {
namespace {

using namespace projet_simple;
using essais::EnqueteEssai;
using essais::Langue;

// French unless a test says otherwise.
class CommandesProjet : public ::testing::Test {
  // Made with the fixture, before the test body. A test that needs English declares its own Langue
  // in the body, which is destroyed before this one.
  Langue francais_{QLocale::French};
};

// Keeps the order and the duplicates, so a comparison of two lists also checks the order in which
// entries are shown.
QStringList libelles(const QList<Entree>& entrees) {
  QStringList r;
  for (const Entree& e : entrees) r << e.libelle;
  return r;
}

// "Libellé" for an active action, "Libellé (inactif)" for a disabled one, "" for none.
QString decrire(const std::optional<projet_simple::Action>& a) {
  // The null string returned here compares equal to the empty text of the tables, so "" in a row
  // does mean that no action is offered, not one without a label.
  if (!a) return {};
  return a->active ? a->libelle : a->libelle + QStringLiteral(" (inactif)");
}

// Both fields are needed: while vueEnsemble is true the step number is ignored. With vueEnsemble
// true and etape 3, for instance, the active mobile destination is still the summary.
void enEtape(EtatSimple& e, int etape) {
  e.vueEnsemble = false;
  e.etape = etape;
}

// Each row builds a project file, reads its state, changes that state as the page would, then
// compares the six results. Rows that differ by one flag are meant to be read in pairs: the flag
// accounts for the difference between their expected lists. A project given no role has the
// owner's commands.
TEST_F(CommandesProjet, ParOngletRoleEtEtat) {
  const struct Cas {
    const char* nom;
    // Writes the project; runs before the state is read.
    std::function<void(EnqueteEssai&)> fichier;
    // Changes the state once read, for what depends on the page or the device and not on the file.
    std::function<void(EtatSimple&)> page;
    const char* principale;
    const char* secondaire;
    const char* mobile;
    // What outils() gives with false, then with true below; the two differ where the wide layout
    // has a button of its own, as for the chart.
    QStringList outilsBureau;
    QStringList outilsMobile;
    // The step group of the mobile options sheet, which can repeat a command that is also a
    // button: the preview is both the secondary action and the first entry in the first row.
    QStringList options;
  } cas[] = {
      {"analyste, questionnaire publié en version 2 et éditeur en version 3",
       [](EnqueteEssai& s) { s.questionnaire(3).publier().questionnaire(4).publier().questionnaire(5).role("analyste"); },
       [](EtatSimple& e) {
         // A change made after the second publication makes publishing the primary action and
         // moves the preview to second place. The ia flag adds the AI entry to the tools and to
         // the step group.
         enEtape(e, 0);
         e.ia = true;
       },
       "Publier le questionnaire", "Aperçu", "Ajouter une question",
       {"Questionnaire avec l'IA", "PDF à imprimer", "Plan d'échantillonnage et quotas"},
       {"Questionnaire avec l'IA", "PDF à imprimer", "Plan d'échantillonnage et quotas"},
       {"Aperçu", "Questionnaire avec l'IA", "Depuis la banque", "PDF à imprimer"}},
      {"propriétaire, publié et inchangé, deux points à revoir, collecte en ligne",
       [](EnqueteEssai& s) { s.questionnaire(3).publier(); },
       [](EtatSimple& e) {
         // Nothing has changed since the publication, so the preview takes the primary place and
         // the secondary one stays empty. The two points appear in the step group alone, while
         // online collection appears in the tools but not in that group.
         enEtape(e, 0);
         e.editeur->points = 2;
         e.enLignePossible = true;
       },
       "Aperçu", "", "Ajouter une question",
       {"PDF à imprimer", "Collecte en ligne : lien, code QR et réglages", "Plan d'échantillonnage et quotas"},
       {"PDF à imprimer", "Collecte en ligne : lien, code QR et réglages", "Plan d'échantillonnage et quotas"},
       {"Aperçu", "2 points à revoir", "Depuis la banque", "PDF à imprimer"}},
      {"questionnaire seul, jamais publié", [](EnqueteEssai& s) { s.questionnaire(2); },
       [](EtatSimple& e) {
         // Never published, yet publishing is not offered: a questionnaire on its own has no
         // collection to publish for. For the same reason the online entry stays out although
         // enLignePossible is true, and so does the sampling plan.
         e.questionnaireSeul = true;
         e.permises = {0};
         enEtape(e, 0);
         e.enLignePossible = true;
       },
       "Aperçu", "", "Ajouter une question", {"PDF à imprimer"}, {"PDF à imprimer"},
       {"Aperçu", "Depuis la banque", "PDF à imprimer"}},
      {"questionnaire montrant sa présentation", [](EnqueteEssai& s) { s.questionnaire(2); },
       [](EtatSimple& e) {
         // While the presentation is shown there is no list to add a question to, so the floating
         // action goes; the primary and secondary ones remain.
         enEtape(e, 0);
         e.editeur->presentation = true;
       },
       "Publier le questionnaire", "Aperçu", "", {"PDF à imprimer", "Plan d'échantillonnage et quotas"},
       {"PDF à imprimer", "Plan d'échantillonnage et quotas"}, {"Aperçu", "Depuis la banque", "PDF à imprimer"}},
      {"sans questionnaire", [](EnqueteEssai&) {}, [](EtatSimple& e) { enEtape(e, 0); }, "", "", "", {}, {}, {}},
      {"collecte avant toute publication", [](EnqueteEssai& s) { s.questionnaire(3); },
       [](EtatSimple& e) { enEtape(e, 1); }, "", "", "",
       {"Plan d'échantillonnage et quotas", "Contrôle des entretiens", "Suivi des enquêteurs", "Carte des entretiens",
        "Questionnaires remplis", "Traduire et transcrire les audios", "Pièces jointes : audios, photos, vidéos",
        "Envoyer le fichier projet"},
       {"Plan d'échantillonnage et quotas", "Contrôle des entretiens", "Suivi des enquêteurs", "Carte des entretiens",
        "Questionnaires remplis", "Traduire et transcrire les audios", "Pièces jointes : audios, photos, vidéos",
        "Envoyer le fichier projet"},
       {"Plan d'échantillonnage et quotas", "Contrôle des entretiens", "Suivi des enquêteurs", "Carte des entretiens",
        "Questionnaires remplis", "Traduire et transcrire les audios", "Pièces jointes : audios, photos, vidéos",
        "Envoyer le fichier projet"}},
      {"collecte publiée, tous les écrans", [](EnqueteEssai& s) { s.questionnaire(3).publier(); },
       [](EtatSimple& e) {
         // Compare with the row above, which has no published version: the tools were there but no
         // interview could be started. Publishing brings the primary and floating actions,
         // enLignePossible the secondary action and the first tool, papier the paper entry.
         enEtape(e, 1);
         e.enLignePossible = e.papier = true;
       },
       "Commencer un entretien", "Collecte en ligne", "Commencer un entretien",
       {"Collecte en ligne : lien, code QR et réglages", "Plan d'échantillonnage et quotas", "Contrôle des entretiens",
        "Suivi des enquêteurs", "Carte des entretiens", "Questionnaires remplis", "Questionnaire papier",
        "Traduire et transcrire les audios", "Pièces jointes : audios, photos, vidéos", "Envoyer le fichier projet"},
       {"Collecte en ligne : lien, code QR et réglages", "Plan d'échantillonnage et quotas", "Contrôle des entretiens",
        "Suivi des enquêteurs", "Carte des entretiens", "Questionnaires remplis", "Questionnaire papier",
        "Traduire et transcrire les audios", "Pièces jointes : audios, photos, vidéos", "Envoyer le fichier projet"},
       {"Collecte en ligne : lien, code QR et réglages", "Plan d'échantillonnage et quotas", "Contrôle des entretiens",
        "Suivi des enquêteurs", "Carte des entretiens", "Questionnaires remplis", "Questionnaire papier",
        "Traduire et transcrire les audios", "Pièces jointes : audios, photos, vidéos", "Envoyer le fichier projet"}},
      {"enquêteur sur la collecte", [](EnqueteEssai& s) { s.questionnaire(3).publier().role("enqueteur"); },
       [](EtatSimple& e) {
         // The same flags as the owner's row, so the role alone removes the online collection, the
         // sampling plan, the checking of interviews and the follow-up of interviewers. Starting
         // an interview remains.
         enEtape(e, 1);
         e.enLignePossible = e.papier = true;
       },
       "Commencer un entretien", "", "Commencer un entretien",
       {"Carte des entretiens", "Questionnaires remplis", "Questionnaire papier", "Traduire et transcrire les audios",
        "Pièces jointes : audios, photos, vidéos", "Envoyer le fichier projet"},
       {"Carte des entretiens", "Questionnaires remplis", "Questionnaire papier", "Traduire et transcrire les audios",
        "Pièces jointes : audios, photos, vidéos", "Envoyer le fichier projet"},
       {"Carte des entretiens", "Questionnaires remplis", "Questionnaire papier", "Traduire et transcrire les audios",
        "Pièces jointes : audios, photos, vidéos", "Envoyer le fichier projet"}},
      {"collecte illisible", [](EnqueteEssai& s) { s.questionnaire(3).publier(); },
       [](EtatSimple& e) {
         // Without collection figures the step offers nothing, not even the tools that do not read
         // them: the published project of this row would otherwise have its full list.
         enEtape(e, 1);
         e.collecte.reset();
       },
       "", "", "", {}, {}, {}},
      {"données vides", [](EnqueteEssai& s) { s.questionnaire(3).publier(); }, [](EtatSimple& e) { enEtape(e, 2); },
       "", "", "", {}, {}, {}},
      {"données, propriétaire", [](EnqueteEssai& s) { s.questionnaire(3).publier(); },
       [](EtatSimple& e) {
         // The row above, without this flag, has no command at all. With it the new variable is
         // the primary action on a wide window; there is no floating action, so on mobile it is
         // reached through the step group, where it comes first.
         enEtape(e, 2);
         e.donneesVariables = true;
       },
       "Nouvelle variable", "", "", {"Importer un fichier", "Exporter (Excel, CSV, SPSS)", "Historique"},
       {"Importer un fichier", "Exporter (Excel, CSV, SPSS)", "Historique"},
       {"Nouvelle variable", "Importer un fichier", "Exporter (Excel, CSV, SPSS)", "Historique"}},
      {"données, lecteur", [](EnqueteEssai& s) { s.role("lecteur"); },
       [](EtatSimple& e) {
         // A viewer keeps the history and loses what changes the data or takes it out of the
         // project: new variable, import and export.
         enEtape(e, 2);
         e.donneesVariables = true;
       },
       "", "", "", {"Historique"}, {"Historique"}, {"Historique"}},
      {"analyse sans moteur", [](EnqueteEssai& s) { s.questionnaire(3).publier().entretiens(3); },
       [](EtatSimple& e) {
         // analyse is set but analysePrete is not: coding text does not wait for the engine,
         // whereas the indicators and the two actions do.
         enEtape(e, 3);
         e.analyse = true;
       },
       "", "", "", {"Codage qualitatif"}, {"Codage qualitatif"}, {"Codage qualitatif"}},
      {"analyse d'un résultat qu'aucun graphique ne dessine", [](EnqueteEssai& s) { s.entretiens(3); },
       [](EtatSimple& e) {
         // The result can be kept in the report but not drawn, since peutDessiner stays false: the
         // chart action is shown disabled and not hidden. On mobile, where there is no secondary
         // button, the chart comes first among the tools.
         enEtape(e, 3);
         e.analyse = e.analysePrete = e.resultat = true;
       },
       "Ajouter au rapport", "Graphique (inactif)", "Ajouter au rapport", {"Indicateurs", "Codage qualitatif"},
       {"Graphique", "Indicateurs", "Codage qualitatif"}, {"Graphique", "Indicateurs", "Codage qualitatif"}},
      {"analyse prête, sans résultat", [](EnqueteEssai& s) { s.entretiens(3); },
       [](EtatSimple& e) {
         // Without a result both actions stay visible and disabled, and the tools are the same as
         // with one.
         enEtape(e, 3);
         e.analyse = e.analysePrete = true;
       },
       "Ajouter au rapport (inactif)", "Graphique (inactif)", "Ajouter au rapport (inactif)",
       {"Indicateurs", "Codage qualitatif"}, {"Graphique", "Indicateurs", "Codage qualitatif"},
       {"Graphique", "Indicateurs", "Codage qualitatif"}},
      {"graphique ouvert sans données", [](EnqueteEssai& s) { s.entretiens(3); },
       [](EtatSimple& e) {
         // With the chart open, keeping it depends on graphiqueDonnees and no longer on resultat:
         // the action is disabled here although resultat is true. The secondary action goes, and
         // exporting the chart replaces the tools of the analysis.
         enEtape(e, 3);
         e.analyse = e.analysePrete = e.resultat = e.peutDessiner = true;
         e.sousVue = SousVue::graphique;
       },
       "Ajouter au rapport (inactif)", "", "Ajouter au rapport (inactif)", {"Exporter"}, {"Exporter"}, {"Exporter"}},
      {"graphique ouvert, lecteur", [](EnqueteEssai& s) { s.role("lecteur"); },
       [](EtatSimple& e) {
         // With graphiqueDonnees set the action becomes active, for a viewer too; the role takes
         // away the export.
         enEtape(e, 3);
         e.analyse = e.analysePrete = e.resultat = e.peutDessiner = e.graphiqueDonnees = true;
         e.sousVue = SousVue::graphique;
       },
       "Ajouter au rapport", "", "Ajouter au rapport", {}, {}, {}},
      {"codage ouvert avec un document", [](EnqueteEssai&) {},
       [](EtatSimple& e) {
         // corpus says that there is a document to code. It brings the coding action and the
         // search together, as the next row shows by leaving it out.
         enEtape(e, 3);
         e.analyse = e.corpus = true;
         e.sousVue = SousVue::codage;
       },
       "Coder le passage", "", "Coder le passage", {"Rechercher dans le corpus"}, {"Rechercher dans le corpus"},
       {"Rechercher dans le corpus"}},
      {"codage ouvert sans document", [](EnqueteEssai&) {},
       [](EtatSimple& e) {
         // No document, so nothing to code or search; the tools of the analysis do not come back
         // either, because the sub-view is still open.
         enEtape(e, 3);
         e.analyse = true;
         e.sousVue = SousVue::codage;
       },
       "", "", "", {}, {}, {}},
      {"rapport, propriétaire", [](EnqueteEssai&) {},
       [](EtatSimple& e) {
         // Word is the primary action, so the tools list the PDF alone; the step group holds both,
         // the PDF first.
         enEtape(e, 4);
         e.rapport = true;
       },
       "Exporter en Word", "", "Exporter en Word", {"Exporter en PDF"}, {"Exporter en PDF"},
       {"Exporter en PDF", "Exporter en Word"}},
      {"rapport, lecteur", [](EnqueteEssai& s) { s.role("lecteur"); },
       [](EtatSimple& e) {
         // The report is read, as in the row above, but a viewer can export it in neither format.
         enEtape(e, 4);
         e.rapport = true;
       },
       "", "", "", {}, {}, {}},
      {"rapport pas encore lu", [](EnqueteEssai&) {}, [](EtatSimple& e) { enEtape(e, 4); }, "", "", "", {}, {}, {}},
      {"vue d'ensemble d'un projet neuf", [](EnqueteEssai&) {}, [](EtatSimple&) {}, "Rédiger le questionnaire", "", "",
       {}, {}, {}},
  };
  // A new project for each row, so that a publication or a role set by one cannot reach the next.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EnqueteEssai enquete;
    c.fichier(enquete);
    // The state is a snapshot: the project must be complete before this call, and the changes of
    // c.page come after it so that they are not overwritten.
    EtatSimple e = enquete.etat();
    c.page(e);
    EXPECT_EQ(decrire(actionPrincipale(e)), QString::fromUtf8(c.principale));
    EXPECT_EQ(decrire(actionSecondaire(e)), QString::fromUtf8(c.secondaire));
    EXPECT_EQ(decrire(actionMobile(e)), QString::fromUtf8(c.mobile));
    EXPECT_EQ(libelles(outils(e, false)), c.outilsBureau);
    EXPECT_EQ(libelles(outils(e, true)), c.outilsMobile);
    EXPECT_EQ(libelles(optionsEtape(e)), c.options);
  }
}

// The command behind each action and the icon the tables give it.
TEST_F(CommandesProjet, CommandesEtIconesDesActions) {
  EnqueteEssai enquete;
  // Changed after its publication: from the overview the next step is still the collection, since
  // a published version exists, while on the questionnaire step the same state asks for
  // publishing.
  enquete.questionnaire(3).publier().questionnaire(4);
  EtatSimple e = enquete.etat();
  const std::optional<projet_simple::Action> suite = actionPrincipale(e);
  ASSERT_TRUE(suite);
  EXPECT_EQ(suite->icone, "arrow_forward");
  EXPECT_EQ(suite->commande, Commande::allerCollecte);
  enEtape(e, 0);
  EXPECT_EQ(actionPrincipale(e)->commande, Commande::publier);
  EXPECT_EQ(actionPrincipale(e)->icone, "send");
  EXPECT_EQ(actionSecondaire(e)->commande, Commande::apercu);
  EXPECT_EQ(actionMobile(e)->commande, Commande::ajouterQuestion);
  EXPECT_EQ(actionMobile(e)->icone, "add");
  enEtape(e, 1);
  EXPECT_EQ(actionPrincipale(e)->commande, Commande::saisir);
  // enLignePossible is still false here; it is set just below to bring out the secondary action of
  // the same step.
  EXPECT_EQ(actionPrincipale(e)->icone, "play_arrow");
  e.enLignePossible = true;
  EXPECT_EQ(actionSecondaire(e)->commande, Commande::collecteEnLigne);
  EXPECT_EQ(actionSecondaire(e)->icone, "qr_code_2");
  // The entry that sends the file is last and marked separe, apart from the tools that stay within
  // the project.
  EXPECT_TRUE(outils(e, false).last().separe);
  EXPECT_EQ(outils(e, false).last().commande, Commande::envoyerFichier);
  enEtape(e, 3);
  // Unlike the table's row without peutDessiner, this state can draw its result, so the chart
  // action must be active.
  e.analyse = e.analysePrete = e.resultat = e.peutDessiner = true;
  EXPECT_EQ(actionSecondaire(e)->commande, Commande::graphique);
  EXPECT_TRUE(actionSecondaire(e)->active);
  EXPECT_EQ(actionPrincipale(e)->commande, Commande::garder);
  EXPECT_EQ(actionPrincipale(e)->icone, "post_add");
}

// The entries of an interviewer's collection tools, in English, with their details.
TEST_F(CommandesProjet, OutilsDeLaCollecteEnAnglais) {
  // Declared before the entries are built, since their texts are chosen in the language in force
  // at that moment.
  Langue anglais(QLocale::English);
  EnqueteEssai enquete;
  enquete.questionnaire(3).publier().role("enqueteur");
  EtatSimple e = enquete.etat();
  enEtape(e, 1);
  e.papier = true;
  // Whole entries are compared here, not labels alone: command, icon, label, detail and separation
  // must match, in this order. The separation is true for the last one only.
  const QList<Entree> attendues{
      {Commande::carte, "map_outlined", "Interview map", "Where the interviews took place.", false},
      {Commande::fiches, "assignment_outlined", "Filled questionnaires", "Review or correct an interview.", false},
      {Commande::papier, "document_scanner_outlined", "Paper questionnaire", "Enter questionnaires filled in on paper.",
       false},
      {Commande::audios, "translate", "Translate and transcribe recordings", "Transcribe and translate recordings.",
       false},
      {Commande::piecesJointes, "attach_file", "Attachments: recordings, photos, videos",
       "Photos, audio and videos from interviews.", false},
      {Commande::envoyerFichier, "ios_share", "Send the project file", "Share the file by WhatsApp, e-mail or USB stick.",
       true},
  };
  EXPECT_EQ(outils(e, false), attendues);
}

// Four capabilities move together with backend, so the rows with a server differ by role alone.
// The password is offered to the owner and to a project without a role, renaming to these and to
// the analyst; the interviewer and the viewer lose the online collection and the plan, and the
// viewer also the sending of the file.
TEST_F(CommandesProjet, EntreesDeToutLEnquete) {
  const struct Cas {
    const char* nom;
    const char* role;
    bool backend;
    bool protege;
    QStringList entrees;
  } cas[] = {
      {"projet local sans serveur", "", false, false,
       {"Plan d'échantillonnage et quotas", "Mot de passe du fichier", "Renommer", "Envoyer le fichier projet"}},
      {"projet local protégé", "", false, true,
       {"Plan d'échantillonnage et quotas", "Mot de passe du fichier", "Renommer", "Envoyer le fichier projet"}},
      {"propriétaire avec le serveur", "proprietaire", true, false,
       {"Collecte en ligne : lien, code QR et réglages", "Plan d'échantillonnage et quotas", "Synchroniser",
        "Partager et équipe", "Messages de l'équipe", "Mot de passe du fichier", "Renommer",
        "Envoyer le fichier projet"}},
      {"analyste", "analyste", true, false,
       {"Collecte en ligne : lien, code QR et réglages", "Plan d'échantillonnage et quotas", "Synchroniser",
        "Partager et équipe", "Messages de l'équipe", "Renommer", "Envoyer le fichier projet"}},
      {"gestionnaire", "gestionnaire", true, false,
       {"Collecte en ligne : lien, code QR et réglages", "Plan d'échantillonnage et quotas", "Synchroniser",
        "Partager et équipe", "Messages de l'équipe", "Envoyer le fichier projet"}},
      {"enquêteur", "enqueteur", true, false,
       {"Synchroniser", "Partager et équipe", "Messages de l'équipe", "Envoyer le fichier projet"}},
      {"lecteur", "lecteur", true, false, {"Synchroniser", "Partager et équipe", "Messages de l'équipe"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EnqueteEssai enquete;
    enquete.role(QString::fromUtf8(c.role));
    // Protected before the state is read, because the state carries the protection that the icon
    // shows.
    if (c.protege) enquete.f().proteger(QStringLiteral("mot de passe du marché"));
    EtatSimple e = enquete.etat();
    e.partageable = e.ecranPartage = e.enLignePossible = e.synchronisable = c.backend;
    const QList<Entree> plus = entreesPlus(e);
    EXPECT_EQ(libelles(plus), c.entrees);
    for (const Entree& x : plus) {
      // In this list the separation falls on sharing and on nothing else; a local project has no
      // such entry and so no separation. In the collection tools it falls on sending the file.
      EXPECT_EQ(x.separe, x.commande == Commande::partager) << x.libelle.toStdString();
      if (x.commande == Commande::proteger) {
        // Checked apart from the labels because the label does not change with the protection: the
        // icon alone tells the two states.
        EXPECT_EQ(x.icone, c.protege ? "lock" : "lock_open");
      }
    }
  }
}

TEST_F(CommandesProjet, EntreesDUnQuestionnaireSeul) {
  EnqueteEssai enquete;
  enquete.questionnaire(2);
  EtatSimple e = enquete.etat();
  e.questionnaireSeul = true;
  e.permises = {0};
  // Of the whole-survey entries, renaming is the one that still applies to a questionnaire on its
  // own; turning it into a project is added after it when enFaireUnProjet allows it.
  EXPECT_EQ(libelles(entreesPlus(e)), QStringList{"Renommer"});
  e.enFaireUnProjet = true;
  EXPECT_EQ(libelles(entreesPlus(e)), (QStringList{"Renommer", "En faire un projet"}));
  // The same state gives English texts from here on: the language is read when the entries are
  // built, not stored in the state.
  Langue anglais(QLocale::English);
  const QList<Entree> plus = entreesPlus(e);
  EXPECT_EQ(plus, (QList<Entree>{{Commande::renommer, "drive_file_rename_outline", "Rename", "Change the survey name.",
                                  false},
                                 {Commande::enFaireUnProjet, "create_new_folder", "Turn into a project", "", false}}));
}

// The options sheet's whole-survey group leaves out what the step group holds.
TEST_F(CommandesProjet, GroupesSansLibelleRepete) {
  EnqueteEssai enquete;
  enquete.questionnaire(3).publier();
  EtatSimple e = enquete.etat();
  enEtape(e, 1);
  e.partageable = e.ecranPartage = e.enLignePossible = e.synchronisable = true;
  const QList<Entree> etape = optionsEtape(e);
  // These three conditions make sure that the two groups do overlap; without them the comparison
  // below could pass with nothing to leave out.
  ASSERT_TRUE(libelles(etape).contains("Collecte en ligne : lien, code QR et réglages"));
  ASSERT_TRUE(libelles(etape).contains("Plan d'échantillonnage et quotas"));
  ASSERT_TRUE(libelles(etape).contains("Envoyer le fichier projet"));
  // Eight whole-survey entries less the three already in the step group leave five, in their first
  // order.
  EXPECT_EQ(libelles(sansRepetition(etape, entreesPlus(e))),
            (QStringList{"Synchroniser", "Partager et équipe", "Messages de l'équipe", "Mot de passe du fichier",
                         "Renommer"}));
  // On the overview there is no step group: every whole-survey entry stays.
  e.vueEnsemble = true;
  EXPECT_TRUE(optionsEtape(e).isEmpty());
  // With an empty first list the second comes back unchanged, compared here as whole entries.
  EXPECT_EQ(sansRepetition(optionsEtape(e), entreesPlus(e)), entreesPlus(e));
}

// --- Tabs and header ---------------------------------------------------------------------------------

TEST_F(CommandesProjet, OngletsParRole) {
  // An empty role stands for a project without a team role and sees the six tabs; the other rows
  // keep the overview and the steps their role permits.
  const struct {
    const char* role;
    QStringList fr;
    QStringList en;
  } cas[] = {
      {"", {"Vue d'ensemble", "Questionnaire", "Collecte", "Données", "Analyse", "Rapport"},
       {"Overview", "Questionnaire", "Collection", "Data", "Analysis", "Report"}},
      {"enqueteur", {"Vue d'ensemble", "Collecte"}, {"Overview", "Collection"}},
      {"lecteur", {"Vue d'ensemble", "Données", "Analyse", "Rapport"}, {"Overview", "Data", "Analysis", "Report"}},
      {"gestionnaire", {"Vue d'ensemble", "Collecte", "Données", "Analyse"}, {"Overview", "Collection", "Data", "Analysis"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.role);
    EnqueteEssai enquete;
    enquete.role(QString::fromUtf8(c.role));
    // Read once for both languages: the labels are chosen at each call, so one state must serve
    // both.
    const EtatSimple e = enquete.etat();
    for (const bool fr : {true, false}) {
      Langue langue(fr ? QLocale::French : QLocale::English);
      QStringList noms;
      for (const Onglet& o : ongletsSimples(e)) noms << o.libelle;
      EXPECT_EQ(noms, fr ? c.fr : c.en);
    }
  }
}

// The questionnaire tab is done while the newest version is the published one.
TEST_F(CommandesProjet, OngletFaitEtOngletActif) {
  EnqueteEssai enquete;
  enquete.questionnaire(2);
  EtatSimple e = enquete.etat();
  EXPECT_FALSE(ongletsSimples(e)[1].faite);
  enquete.publier();
  // Read again after each change to the file, as the earlier state does not follow it.
  e = enquete.etat();
  EXPECT_TRUE(ongletsSimples(e)[1].faite);
  // Publishing marks the questionnaire alone: collection, data, analysis and report stay not done.
  for (const Onglet& o : ongletsSimples(e).mid(2)) EXPECT_FALSE(o.faite);
  // A new version after the publication takes the mark away again, since the newest one is no
  // longer the published one.
  enquete.questionnaire(3);
  e = enquete.etat();
  EXPECT_FALSE(ongletsSimples(e)[1].faite);

  EXPECT_EQ(ongletActif(e), 0);
  // With every step permitted, the tab index is the step number plus one, the overview holding
  // index 0: step 3 gives tab 4.
  for (int etape = 0; etape <= 4; ++etape) {
    enEtape(e, etape);
    EXPECT_EQ(ongletActif(e), 1 + etape);
  }
  enquete.role(QStringLiteral("lecteur"));
  e = enquete.etat();
  enEtape(e, 3);
  // The index counts the tabs shown, not the steps. A viewer has overview, data, analysis and
  // report, so step 3, the analysis, is at index 2 and not 4.
  EXPECT_EQ(ongletActif(e), 2);
  e.questionnaireSeul = true;
  e.permises = {0};
  enEtape(e, 0);
  // A questionnaire on its own has no overview tab, so nothing shifts the index: step 0 is tab 0.
  EXPECT_EQ(ongletActif(e), 0);
  QStringList noms;
  for (const Onglet& o : ongletsSimples(e)) noms << o.libelle;
  EXPECT_EQ(noms, QStringList{"Questionnaire"});
}

TEST_F(CommandesProjet, EtatDeLEntete) {
  // A fixed local date, so that the expected texts do not depend on the day of the run; the year
  // is not part of them.
  const QDateTime synchro(QDate(2026, 3, 9), QTime(15, 5));
  const struct {
    const char* nom;
    // The rows also fix which field wins. A questionnaire on its own is local even with a past
    // synchronisation; a synchronisation under way hides the date of the last one; the date counts
    // when neither applies.
    bool seul, synchronisable, enCours;
    std::optional<QDateTime> derniere;
    const char* fr;
    const char* en;
    TmGenreSynchro genre;
  } cas[] = {
      {"local", false, false, false, std::nullopt, "Enregistré sur cet appareil", "Saved on this device",
       TmGenreSynchro::local},
      {"questionnaire seul", true, true, false, synchro, "Enregistré sur cet appareil", "Saved on this device",
       TmGenreSynchro::local},
      {"en cours", false, true, true, synchro, "Synchronisation en cours", "Synchronising", TmGenreSynchro::attente},
      {"jamais synchronisé", false, true, false, std::nullopt, "Pas encore synchronisé", "Not synchronised yet",
       TmGenreSynchro::attente},
      {"synchronisé", false, true, false, synchro, "Synchronisé le 9 mars 15:05", "Synchronised on Mar 9 15:05",
       TmGenreSynchro::aJour},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // No project file is needed: the four fields set below are enough to choose the status.
    EtatSimple e;
    e.questionnaireSeul = c.seul;
    e.synchronisable = c.synchronisable;
    e.synchroEnCours = c.enCours;
    e.derniereSynchro = c.derniere;
    for (const bool fr : {true, false}) {
      Langue langue(fr ? QLocale::French : QLocale::English);
      const EtatEntete statut = etatEntete(e);
      EXPECT_EQ(statut.texte, QString::fromUtf8(fr ? c.fr : c.en));
      EXPECT_EQ(statut.genre, c.genre);
    }
  }
}

// --- Overview rows and shortcuts ----------------------------------------------------------------

TEST_F(CommandesProjet, AccesRapidesEtRaccourcis) {
  // acces are the rows of the overview, raccourcis its tiles. The tiles have something to show
  // even when the rows are empty, as for a local interviewer or viewer, because interviews and map
  // need no server. With a server, the online link and the team tiles come first and push these
  // two back.
  const struct {
    const char* nom;
    const char* role;
    bool backend;
    QStringList acces;
    QStringList raccourcis;  // the four the summary shows
  } cas[] = {
      {"projet local", "", false, {"Plan d'échantillonnage"}, {"Échantillon", "Entretiens", "Carte", "Partager"}},
      {"tout le serveur", "", true,
       {"Collecte en ligne", "Plan d'échantillonnage", "Partager et équipe", "Messages de l'équipe"},
       {"Lien et code QR", "Échantillon", "Équipe", "Messages"}},
      {"enquêteur local", "enqueteur", false, {}, {"Entretiens", "Carte", "Partager"}},
      {"enquêteur en équipe", "enqueteur", true, {"Partager et équipe", "Messages de l'équipe"},
       {"Équipe", "Messages", "Entretiens", "Carte"}},
      {"lecteur local", "lecteur", false, {}, {"Entretiens", "Carte"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EnqueteEssai enquete;
    enquete.role(QString::fromUtf8(c.role));
    EtatSimple e = enquete.etat();
    e.partageable = e.ecranPartage = e.enLignePossible = e.synchronisable = c.backend;
    QStringList acces, tuiles;
    for (const Raccourci& r : accesRapides(e)) acces << r.libelle;
    // The full list can be longer than four, seven in the next test, or shorter: mid() then
    // returns what there is, three for a local interviewer and two for a local viewer.
    for (const Raccourci& r : raccourcis(e).mid(0, 4)) tuiles << r.libelle;
    EXPECT_EQ(acces, c.acces);
    EXPECT_EQ(tuiles, c.raccourcis);
  }
}

TEST_F(CommandesProjet, AccesRapidesEnAnglais) {
  Langue anglais(QLocale::English);
  // The state is made directly, with no project and an empty role, which gives the same rows as a
  // full project with the server.
  EtatSimple e;
  e.partageable = e.ecranPartage = e.enLignePossible = true;
  const QList<Raccourci> acces = accesRapides(e);
  ASSERT_EQ(acces.size(), 4);
  EXPECT_EQ(acces[0].libelle, "Online collection");
  EXPECT_EQ(acces[0].detail, QStringLiteral("The online questionnaire: link, QR code, opening, version, GPS zones"));
  EXPECT_EQ(acces[0].commande, Commande::collecteEnLigne);
  EXPECT_EQ(acces[1].libelle, "Sampling plan");
  EXPECT_EQ(acces[2].libelle, "Sharing and team");
  EXPECT_EQ(acces[3].libelle, "Team messages");
  QStringList tuiles;
  for (const Raccourci& r : raccourcis(e)) tuiles << r.libelle;
  // The whole list, beyond the four tiles of the summary: sharing the project comes last, so it is
  // the first to fall out when the server adds its own tiles.
  EXPECT_EQ(tuiles, (QStringList{"Link and QR code", "Sample", "Team", "Messages", "Interviews", "Map", "Share"}));
}

// --- Mobile navigation --------------------------------------------------------------------------------

TEST_F(CommandesProjet, DestinationsParRole) {
  // Five destinations for the six tabs of the wide layout: data and analysis share the results. A
  // manager, who has no report, therefore has three destinations where the tabs are four.
  const struct {
    const char* role;
    QStringList fr;
    QStringList en;
  } cas[] = {
      {"", {"Résumé", "Questions", "Collecte", "Résultats", "Rapport"},
       {"Summary", "Questions", "Collection", "Results", "Report"}},
      {"enqueteur", {"Résumé", "Collecte"}, {"Summary", "Collection"}},
      {"lecteur", {"Résumé", "Résultats", "Rapport"}, {"Summary", "Results", "Report"}},
      {"gestionnaire", {"Résumé", "Collecte", "Résultats"}, {"Summary", "Collection", "Results"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.role);
    EtatSimple e;
    e.role = QString::fromUtf8(c.role);
    // The permitted steps must be set with the role, since no project is read here to derive them;
    // they decide which destinations remain.
    e.permises = etapes_projet::etapesPermises(false, e.role);
    for (const bool fr : {true, false}) {
      Langue langue(fr ? QLocale::French : QLocale::English);
      QStringList noms;
      for (DestMobile d : destsMobile(e)) noms << destinationMobile(d).nom;
      EXPECT_EQ(noms, fr ? c.fr : c.en);
    }
  }
  EtatSimple seul;
  seul.questionnaireSeul = true;
  seul.permises = {0};
  // With a single step there is nowhere else to go, so no destination is given, not even the
  // summary.
  EXPECT_TRUE(destsMobile(seul).isEmpty());
}

TEST_F(CommandesProjet, DestinationActiveEtBascule) {
  EtatSimple e;
  e.permises = etapes_projet::etapesPermises(false, {});
  e.vueEnsemble = true;
  // A step that has its own destination and its own switch, to check that the overview takes
  // precedence over both.
  e.etape = 3;
  EXPECT_EQ(destActive(e), DestMobile::resume);
  EXPECT_FALSE(basculeResultats(e));
  const struct {
    int etape;
    DestMobile active;
  } cas[] = {{0, DestMobile::questions}, {1, DestMobile::collecte}, {2, DestMobile::resultats},
             {3, DestMobile::resultats}, {4, DestMobile::rapport}};
  for (const auto& c : cas) {
    enEtape(e, c.etape);
    EXPECT_EQ(destActive(e), c.active);
    // The switch goes between data and analysis, so it exists on steps 2 and 3 alone, the two that
    // lead to the results destination.
    EXPECT_EQ(basculeResultats(e).has_value(), c.etape == 2 || c.etape == 3);
  }
  enEtape(e, 2);
  // The analysis comes first in the switch, against the order of the steps, and index is a place
  // in this list: step 2 gives 1, step 3 gives 0.
  EXPECT_EQ(basculeResultats(e)->etapes, (QList<int>{3, 2}));
  EXPECT_EQ(basculeResultats(e)->index, 1);
  enEtape(e, 3);
  EXPECT_EQ(basculeResultats(e)->index, 0);
  // A sub-view hides the switch; a role with only one of the views has none.
  e.sousVue = SousVue::graphique;
  EXPECT_FALSE(basculeResultats(e));
  // Back to no sub-view before the roles are tried, otherwise the sub-view would already explain
  // the missing switch.
  e.sousVue = SousVue::aucune;
  // Step 2 is not permitted, so the switch would have a single side although step 3 is still the
  // current one.
  e.permises = {1, 3};
  EXPECT_FALSE(basculeResultats(e));
}

}  // namespace
}  // namespace tessamuro
