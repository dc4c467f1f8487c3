// The actions of a project's menu on real project files in a temporary
// folder, their messages and refusals; the rename and code dialogs; deleting
// with its proofs (name, account password, opening code with its limit of
// tries) and the protected project.
#include "features/accueil/actions_projet.h"
#include "features/accueil/code_ouverture.h"

#include "design/alerte.h"
#include "design/champ.h"
#include "features/projet/historique_page.h"
#include "l10n/app_localizations.h"
#include "projet/erreur_projet.h"

#include "qt/attendre.h"
#include "qt/outils_documents.h"
#include "qt/vues_essais.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::Langue;

// One call of the fixture's dire callback. An empty texte is a call that carried no text, which is
// how a cancelled export takes its progress message away.
struct Message {
  std::optional<QString> texte;
  TmGenreAlerte genre;
};

// Runs ActionsProjet on real files while its surroundings are replaced by recorders: messages,
// reload count and code requests land in the members at the bottom. Tests then swap further
// callbacks through actions->contexte(), since the local context is moved away in SetUp.
class Actions : public ::testing::Test {
 protected:
  Actions() : depot(dossier.path()) {}

  void SetUp() override {
    ecran = std::make_unique<QWidget>();
    ContexteActions c;
    c.ecran = ecran.get();
    c.projets = &depot;
    c.dire = [this](const std::optional<QString>& t, TmGenreAlerte g) { messages.push_back({t, g}); };
    c.charger = [this] { ++rechargements; };
    // Returns true when the action ran to its end, false when an ErreurProjet came out, whether
    // from opening the file or from the action itself. Other exceptions pass through to the
    // caller, so their wording stays the caller's business.
    c.avec = [this](const ResumeProjet& p, const std::function<void(FichierProjet&)>& action) {
      try {
        FichierProjet f = FichierProjet::ouvrir(p.chemin);
        try {
          action(f);
        } catch (...) {
          // The file is closed before the exception travels on, so the failing path leaves it
          // closed just as the normal path does.
          f.fermer();
          throw;
        }
        f.fermer();
        return true;
      } catch (const ErreurProjet&) {
        messages.push_back({QString::fromUtf8("Ce fichier projet n'a pas pu être ouvert. Il est peut-être abîmé."),
                            TmGenreAlerte::erreur});
        return false;
      }
    };
    // Records the request even for an unlocked project, then lets that one through. codesDemandes
    // therefore counts how often an action consulted the guard, not how often a code was really
    // needed.
    c.codeDonne = [this](const ResumeProjet& p) {
      codesDemandes.push_back(p.chemin);
      return !p.verrouille || codeDonne;
    };
    actions = std::make_unique<ActionsProjet>(std::move(c));
  }

  ResumeProjet creer(const QString& nom) { return depot.creer(nom); }
  // A ResumeProjet is a snapshot: the caller's p keeps its old flags after an action has changed
  // the file. Tests read the file again here to see what was written, or to hand the next action
  // an up-to-date summary.
  ResumeProjet relire(const QString& chemin) {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    ResumeProjet r = f.resume();
    f.fermer();
    return r;
  }
  // Gives an empty string both when nothing was said and when the last message had no text. Tests
  // that must tell these apart look at messages.back().texte directly.
  QString dernier() const { return messages.empty() || !messages.back().texte ? QString() : *messages.back().texte; }

  // Must stay declared before depot: members are built in declaration order and the constructor
  // reads dossier.path() for it. Destruction runs the other way, so the folder is removed after
  // actions, ecran and depot are gone.
  QTemporaryDir dossier;
  DepotProjets depot;
  std::unique_ptr<QWidget> ecran;
  std::unique_ptr<ActionsProjet> actions;
  std::vector<Message> messages;
  int rechargements = 0;
  // The answer given for a locked project; false stands for a code that was refused or not typed.
  bool codeDonne = true;
  std::vector<QString> codesDemandes;
};

// Ten entries with an exporter; without one the two exports, which could
// only fail, are not offered.
TEST_F(Actions, MenuDesDixEntrees) {
  Langue fr(QLocale::French);
  ResumeProjet p = creer("Enquête");
  auto libelles = [&](const ResumeProjet& r) {
    QStringList l;
    for (const auto& e : actions->menu(r)) l << e.libelle;
    return l;
  };
  EXPECT_EQ(libelles(p), (QStringList{"Épingler en haut", "Renommer", "Dupliquer", "Verrouiller par un code",
                                      "Protéger contre la suppression", "Marquer comme terminé",
                                      "Historique des modifications", "Supprimer définitivement"}));
  // A callback that does nothing is enough, because the menu looks at whether an exporter is set
  // and does not call it.
  actions->contexte().exporteur = [](FichierProjet&, const MotsExportComplet&, const QByteArray&, const QByteArray&,
                                     const std::optional<DocumentsQuestionnaire>&, const QString&) {};
  EXPECT_EQ(libelles(p), (QStringList{"Épingler en haut", "Renommer", "Dupliquer", "Verrouiller par un code",
                                      "Protéger contre la suppression", "Marquer comme terminé",
                                      "Historique des modifications", "Exporter tout le projet (zip)",
                                      "Exporter en PDF", "Supprimer définitivement"}));
  // The flags are set on the summary alone and nothing is written to disk, so the changed labels
  // below show that the menu follows the summary it is given. The positions refer to the ten-entry
  // menu: 9 is the deletion, 8 the PDF export just before it.
  p.epingle = p.verrouille = p.protegeSuppression = p.termine = true;
  const auto m = actions->menu(p);
  EXPECT_EQ(m[0].libelle, "Ne plus épingler");
  EXPECT_EQ(m[3].libelle, "Retirer le code");
  EXPECT_EQ(m[4].libelle, "Permettre la suppression");
  EXPECT_EQ(m[5].libelle, "Rouvrir le projet");
  EXPECT_TRUE(m[9].danger && m[9].separe);
  EXPECT_FALSE(m[8].danger || m[8].separe);
}

TEST_F(Actions, BasculesEtLeursMessages) {
  Langue fr(QLocale::French);
  ResumeProjet p = creer("Enquête");
  actions->epingler(p);
  EXPECT_TRUE(relire(p.chemin).epingle);
  EXPECT_EQ(dernier(), "« Enquête » est épinglé en haut de la liste.");
  messages.clear();
  actions->epingler(relire(p.chemin));
  EXPECT_FALSE(relire(p.chemin).epingle);
  EXPECT_TRUE(messages.empty());  // unpinning says nothing

  actions->protegerSuppression(p);
  EXPECT_TRUE(relire(p.chemin).protegeSuppression);
  EXPECT_EQ(dernier(), "Le projet est protégé contre la suppression.");
  actions->protegerSuppression(relire(p.chemin));
  EXPECT_EQ(dernier(), "Le projet peut de nouveau être supprimé.");
  actions->marquerTermine(p);
  EXPECT_TRUE(relire(p.chemin).termine);
  EXPECT_EQ(dernier(), "Le projet est marqué terminé.");
  actions->marquerTermine(relire(p.chemin));
  EXPECT_EQ(dernier(), "Le projet est rouvert.");
  // Two calls for each of the three toggles, so 3 × 2 = 6 reloads. The unpinning that said nothing
  // is counted too.
  EXPECT_EQ(rechargements, 6);
  EXPECT_TRUE(codesDemandes.empty());  // toggles never ask the code

  // A file deleted meanwhile: only the damaged-file message, and a reload.
  QFile::remove(p.chemin);
  // Emptied so that a size of 1 proves the success sentence was not added after the error.
  messages.clear();
  actions->protegerSuppression(p);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].genre, TmGenreAlerte::erreur);
  EXPECT_EQ(rechargements, 7);
}

TEST_F(Actions, RenommerApresLeCode) {
  Langue fr(QLocale::French);
  ResumeProjet p = creer("Enquête");
  // Captured by reference, so resetting it further down turns the same callback into a cancelled
  // dialog.
  std::optional<QString> reponse = QString("Nouvelle enquête");
  int demandes = 0;
  actions->contexte().demanderNouveauNom = [&](const QString& nom) {
    ++demandes;
    // The old name is offered as the starting text. It stays "Enquête" on the last call as well,
    // because p is still the summary taken before the renaming.
    EXPECT_EQ(nom, "Enquête");
    return reponse;
  };
  actions->renommer(p);
  EXPECT_EQ(relire(p.chemin).nom, "Nouvelle enquête");
  EXPECT_EQ(rechargements, 1);
  EXPECT_TRUE(messages.empty());
  // Locked and the code not given: the name is not even asked.
  p.verrouille = true;
  // The lock exists on the summary only; the refusal comes from the fixture's guard. demandes
  // staying at 1 shows that the guard is consulted before the name.
  codeDonne = false;
  actions->renommer(p);
  EXPECT_EQ(demandes, 1);
  // Cancelled: nothing changes.
  codeDonne = true;
  reponse.reset();
  actions->renommer(p);
  EXPECT_EQ(relire(p.chemin).nom, "Nouvelle enquête");
  EXPECT_EQ(rechargements, 1);
}

TEST_F(Actions, DialogueRenommer) {
  Langue fr(QLocale::French);
  RenommerDialogue d("Enquête", nullptr);
  EXPECT_EQ(d.saisie()->texte(), "Enquête");
  // Three spaces are trimmed to nothing and count as a missing name: the field shows the error and
  // resultat() stays empty.
  d.saisie()->setTexte("   ");
  d.valider();
  EXPECT_EQ(d.champ()->erreur(), "Donnez un nom à votre projet.");
  EXPECT_FALSE(d.resultat());
  d.saisie()->setTexte("  Autre  ");
  d.valider();
  EXPECT_EQ(d.resultat(), "Autre");
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(Actions, DupliquerEnDeuxLangues) {
  ResumeProjet p = creer("Enquête 2024");
  {
    Langue fr(QLocale::French);
    actions->dupliquer(p);
    EXPECT_EQ(dernier(), "Copie créée : « Enquête 2024 (copie) ».");
  }
  {
    // The suffix follows the interface language at the moment of copying, so the same source gives
    // "(copie)" and then "(copy)", two different names.
    Langue en(QLocale::English);
    actions->dupliquer(p);
    EXPECT_EQ(dernier(), "Copy created: “Enquête 2024 (copy)”.");
  }
  QStringList noms;
  for (const auto& r : depot.lister()) noms << r.nom;
  // Sorted so that the comparison does not depend on the order in which lister() returns the
  // projects.
  noms.sort();
  EXPECT_EQ(noms, (QStringList{"Enquête 2024", "Enquête 2024 (copie)", "Enquête 2024 (copy)"}));
  // Two copies, two requests: duplicating consults the guard even though this project has no lock.
  EXPECT_EQ(codesDemandes.size(), 2u);
  // A source that is gone: the damaged-file message, no reload.
  QFile::remove(p.chemin);
  Langue fr(QLocale::French);
  const int avant = rechargements;
  actions->dupliquer(p);
  EXPECT_EQ(messages.back().genre, TmGenreAlerte::erreur);
  EXPECT_EQ(dernier(), "Ce fichier projet n'a pas pu être ouvert. Il est peut-être abîmé.");
  EXPECT_EQ(rechargements, avant);
}

TEST_F(Actions, PoserEtRetirerLeCode) {
  Langue fr(QLocale::French);
  ResumeProjet p = creer("Enquête");
  actions->contexte().demanderNouveauCode = [] { return std::optional<QString>("123456"); };
  actions->poserCode(p);
  EXPECT_EQ(dernier(), "Le projet est verrouillé par un code.");
  {
    FichierProjet f = FichierProjet::ouvrir(p.chemin);
    EXPECT_TRUE(f.verrouille());
    EXPECT_TRUE(f.verifierVerrou("123456"));
    EXPECT_FALSE(f.verifierVerrou("654321"));
    f.fermer();
  }
  EXPECT_TRUE(codesDemandes.empty());  // setting a code does not ask one
  // Read again so that p.verrouille is true. With the summary from before the lock, the fixture's
  // guard would let the call through and the refusal below would not be exercised.
  p = relire(p.chemin);
  codeDonne = false;
  actions->retirerCode(p);
  EXPECT_TRUE(relire(p.chemin).verrouille);
  codeDonne = true;
  actions->retirerCode(p);
  EXPECT_FALSE(relire(p.chemin).verrouille);
  EXPECT_EQ(dernier(), "Le code du projet est retiré.");
}

TEST_F(Actions, DialogueDuCode) {
  Langue fr(QLocale::French);
  // Both entries, the error expected under the second field, and the result, null when there must
  // be none. The first three rows repeat the same text, so the format rule alone can refuse them;
  // the third holds six Arabic-Indic digits, so being a digit in Unicode is not enough. The fourth
  // has two well-formed codes that differ. The last pads the two fields differently, which shows
  // that spaces are trimmed before the comparison.
  struct Cas {
    const char *premier, *second, *erreur, *resultat;
  } cas[] = {{"12345", "12345", "Le code doit compter exactement 6 chiffres.", nullptr},
             {"12a456", "12a456", "Le code doit compter exactement 6 chiffres.", nullptr},
             {"١٢٣٤٥٦", "١٢٣٤٥٦", "Le code doit compter exactement 6 chiffres.", nullptr},
             {"123456", "123465", "Les deux codes ne sont pas identiques.", nullptr},
             {" 123456 ", "123456  ", "", "123456"}};
  for (const auto& c : cas) {
    PoserCodeDialogue d(nullptr);
    d.premier()->setTexte(QString::fromUtf8(c.premier));
    d.second()->setTexte(QString::fromUtf8(c.second));
    d.valider();
    // The message appears under the second field for both rules, the format as well as the
    // mismatch.
    EXPECT_EQ(d.champSecond()->erreur(), QString::fromUtf8(c.erreur)) << c.premier;
    if (c.resultat) EXPECT_EQ(d.resultat(), QString(c.resultat));
    else EXPECT_FALSE(d.resultat());
  }
}

TEST_F(Actions, HistoriqueRechargeAuRetour) {
  Langue fr(QLocale::French);
  ResumeProjet p = creer("Enquête");
  QWidget* montree = nullptr;
  bool retiree = false;
  actions->contexte().montrer = [&](QWidget* page) { montree = page; };
  actions->contexte().retirer = [&](QWidget* page) {
    retiree = true;
    // The page is still emitting retour() when this runs, so it must not be destroyed on the spot;
    // the deletion is queued instead.
    page->deleteLater();
  };
  actions->historique(p);
  auto* page = qobject_cast<HistoriquePage*>(montree);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(rechargements, 0);
  emit page->retour();
  EXPECT_TRUE(retiree);
  // Opening the history left the count at 0; the reload comes with the return, when the page may
  // have changed what the list shows.
  EXPECT_EQ(rechargements, 1);
  // Locked and not given: no page.
  montree = nullptr;
  p.verrouille = true;
  codeDonne = false;
  actions->historique(p);
  EXPECT_EQ(montree, nullptr);
  // The deletion queued by retirer needs an event loop to happen, and the test does not run one
  // here. Sending the deferred deletions by hand destroys the page before the fixture takes down
  // the objects around it.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Actions, Export) {
  Langue fr(QLocale::French);
  ResumeProjet p = creer("Enquête : été/2024");
  // Three states: empty while the exporter has not been called, true for a zip, false for a PDF.
  // The presence of docs is what tells the exporter which of the two is wanted.
  std::optional<bool> zipRecu;
  QString nomPropose;
  QString cibleRecue;
  bool enregistre = true;
  actions->contexte().exporteur = [&](FichierProjet& f, const MotsExportComplet& mots, const QByteArray& grasse,
                                      const QByteArray& normale, const std::optional<DocumentsQuestionnaire>& docs,
                                      const QString& cible) {
    // The project keeps its real name inside the export; the colon and the slash are dropped only
    // from the proposed file name.
    EXPECT_EQ(f.nom(), "Enquête : été/2024");
    EXPECT_EQ(mots.entretienNumero, "Entretien n°");
    EXPECT_FALSE(grasse.isEmpty());
    EXPECT_FALSE(normale.isEmpty());
    zipRecu = docs.has_value();
    // Without a questionnaire the archive gets no questionnaire documents.
    if (docs) {
      EXPECT_TRUE(docs->pdf.isEmpty() && docs->docx.isEmpty() && docs->xlsform.isEmpty());
    }
    cibleRecue = cible;
  };
  // The place is chosen before anything is made.
  actions->contexte().emplacement = [&](QString nom) -> QCoro::Task<std::optional<QString>> {
    nomPropose = nom;
    // Checks the order: when the place is asked for, the preparation message must not yet be the
    // last one shown.
    EXPECT_TRUE(messages.empty() || messages.back().texte != "Préparation de l'export, cela peut prendre un moment…");
    if (!enregistre) co_return std::nullopt;
    co_return dossier.filePath(nom);
  };
  essais::attendre(actions->exporter(p, true));
  EXPECT_EQ(zipRecu, true);
  // From "Enquête : été/2024" the colon disappears with its surrounding spaces reduced to one, and
  // the slash becomes a space, which gives "Enquête été 2024" plus the extension.
  EXPECT_EQ(nomPropose, "Enquête été 2024.zip");
  EXPECT_EQ(cibleRecue, dossier.filePath("Enquête été 2024.zip"));
  ASSERT_GE(messages.size(), 2u);
  // The last message is the outcome and the one before it the preparation, hence the check for at
  // least two messages first.
  EXPECT_EQ(*messages[messages.size() - 2].texte, "Préparation de l'export, cela peut prendre un moment…");
  EXPECT_EQ(dernier(), "Le projet complet est exporté en zip.");
  essais::attendre(actions->exporter(p, false));
  EXPECT_EQ(zipRecu, false);
  EXPECT_EQ(dernier(), "Le projet est exporté en PDF.");
  // Cancelled: nothing is made and no message stays.
  enregistre = false;
  // Emptied because the PDF export just above left false in it; otherwise a call to the exporter
  // could not be told from that old value.
  zipRecu.reset();
  essais::attendre(actions->exporter(p, false));
  EXPECT_FALSE(messages.back().texte);
  EXPECT_FALSE(zipRecu.has_value());
  // Failures: the export's sentence, the file untouched.
  enregistre = true;
  // A std::runtime_error rather than an ErreurProjet: the user must read the export's own
  // sentence, not the one about a damaged file.
  actions->contexte().exporteur = [](FichierProjet&, const MotsExportComplet&, const QByteArray&, const QByteArray&,
                                     const std::optional<DocumentsQuestionnaire>&,
                                     const QString&) { throw std::runtime_error("disque plein"); };
  essais::attendre(actions->exporter(p, true));
  EXPECT_EQ(dernier(), "L'export n'a pas pu se faire. Le projet n'a pas changé.");
  EXPECT_EQ(messages.back().genre, TmGenreAlerte::erreur);
  // With no exporter set the menu hides both exports, but exporter() can still be called directly.
  // It must then end in the same sentence instead of letting an exception out.
  actions->contexte().exporteur = {};
  essais::attendre(actions->exporter(p, true));
  EXPECT_EQ(dernier(), "L'export n'a pas pu se faire. Le projet n'a pas changé.");
  EXPECT_EQ(rechargements, 0);
}

// The program's own exporter from the menu, in both languages: the archive
// and the PDF saved under the safe name, a cancelled save, a failed export;
// the project file never changes.
TEST_F(Actions, ExportReelDepuisLeMenu) {
  struct Cas {
    QLocale::Language langue;
    const char* zip;
    const char* pdf;
    const char* zipFait;
    const char* pdfFait;
    const char* echec;
  };
  const Cas cas[] = {
      {QLocale::French, "Exporter tout le projet (zip)", "Exporter en PDF", "Le projet complet est exporté en zip.",
       "Le projet est exporté en PDF.", "L'export n'a pas pu se faire. Le projet n'a pas changé."},
      {QLocale::English, "Export the whole project (zip)", "Export to PDF", "The whole project is exported as a zip.",
       "The project is exported to PDF.", "The export failed. The project has not changed."},
  };
  ResumeProjet p = creer("Enquête : été/2024");
  {
    // One finished interview with an answer and an attached photo, so the archive has something to
    // place under reponses/001.
    FichierProjet f = FichierProjet::ouvrir(p.chemin);
    const Variable v = f.ajouterVariable("age", "nombre", "Âge", {});
    const Repondant r = f.ajouterRepondant("tablette", "mobile");
    f.definirReponses(r.id, v.id, {Json(34)});
    f.terminerEntretien(r.id);
    f.ajouterPieceJointe("image", "image", "photo.jpg", r.id, "image/jpeg");
    f.fermer();
  }
  // Taken once the file is closed and compared byte for byte at the end, after both languages have
  // gone through a zip, a PDF, a cancelled save and a failure.
  const QByteArray avant = essais::lireFichier(p.chemin);
  actions->contexte().exporteur = &export_complet::exporter;
  QByteArray recu;
  QString nom;
  bool enregistre = true;
  actions->contexte().emplacement = [&](QString n) -> QCoro::Task<std::optional<QString>> {
    nom = n;
    if (!enregistre) co_return std::nullopt;
    // The prefix tells the outputs apart in the folder they share with the project, while nom
    // keeps the name exactly as it was proposed.
    co_return dossier.filePath("sortie-" + n);
  };
  // The menu's action runs the export on its worker: waited for here.
  const auto finir = [&] {
    // Polls while the last message still starts with "Pr", as the preparation message does; none
    // of the outcome sentences in the table begins that way. The limit of 2000 turns of 5 ms,
    // about ten seconds plus event handling, makes a stuck export fail the next check instead of
    // hanging the run.
    for (int i = 0; i < 2000 && !messages.empty() && messages.back().texte &&
                    messages.back().texte->startsWith(QStringLiteral("Pr"));
         ++i) {
      // Lets pending events run on this thread so that the end of the export can be reported;
      // sleeping alone would not deliver it.
      essais::tourner();
      QThread::msleep(5);
    }
    recu = essais::lireFichier(dossier.filePath("sortie-" + nom));
  };
  // Finds an entry by its translated label, so it must be called while the matching Langue is in
  // force. The action is returned as a copy, because the menu it came from is gone after the call.
  // An unknown label records a failure and gives back an action that does nothing, so the caller
  // can still invoke it.
  const auto choisir = [&](const char* libelle) {
    for (const TmEntreeMenu& e : actions->menu(p))
      if (e.libelle == QString::fromUtf8(libelle)) return e.action;
    ADD_FAILURE() << libelle;
    return std::function<void()>([] {});
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(QLocale::languageToString(c.langue).toStdString());
    Langue langue(c.langue);
    enregistre = true;
    choisir(c.zip)();
    finir();
    EXPECT_EQ(dernier(), QString::fromUtf8(c.zipFait));
    EXPECT_EQ(nom, "Enquête été 2024.zip");
    // Zip archives start with "PK". This is an ASSERT because unpacking anything else in the next
    // step would make no sense.
    ASSERT_TRUE(recu.startsWith("PK"));
    const essais::Paquet paquet = essais::ouvrirPaquet(recu);
    // The top folder carries the same adapted name as the archive, and the photo lies under its
    // interview's number.
    EXPECT_TRUE(paquet.noms.contains("Enquête été 2024/reponses/001/photo.jpg")) << paquet.noms.join('\n').toStdString();
    EXPECT_TRUE(paquet.parties.at("Enquête été 2024/LISEZ-MOI.txt")
                    .contains(c.langue == QLocale::French ? "gardez-le en lieu sûr" : "keep it in a safe place"));
    choisir(c.pdf)();
    finir();
    EXPECT_EQ(dernier(), QString::fromUtf8(c.pdfFait));
    EXPECT_EQ(nom, "Enquête été 2024.pdf");
    EXPECT_TRUE(recu.startsWith("%PDF-"));
    enregistre = false;
    // No finir() here: the callback answers at once that the save was cancelled, so no export is
    // started and the empty message is already there when the action returns.
    choisir(c.zip)();
    EXPECT_FALSE(messages.back().texte);
    // A file that is not a project: the export fails and says so.
    enregistre = true;
    // A copy with another path, so that p stays usable for the next language.
    ResumeProjet faux = p;
    faux.chemin = dossier.filePath("absent.tessamuro");
    essais::attendre(actions->exporter(faux, false));
    EXPECT_EQ(dernier(), QString::fromUtf8(c.echec));
    EXPECT_EQ(messages.back().genre, TmGenreAlerte::erreur);
  }
  EXPECT_EQ(essais::lireFichier(p.chemin), avant);
  EXPECT_EQ(rechargements, 0);
}

// --- Deletion ------------------------------------------------------------------------------

TEST_F(Actions, SuppressionProtegee) {
  Langue fr(QLocale::French);
  ResumeProjet p = creer("Enquête");
  {
    // Set on the file directly rather than through the action, so that no message or reload is
    // recorded before the deletion is tried.
    FichierProjet f = FichierProjet::ouvrir(p.chemin);
    f.protegerSuppression(true);
    f.fermer();
  }
  p = relire(p.chemin);
  QString titre;
  bool demande = false;
  actions->contexte().informer = [&](const QString& t, const QString&) { titre = t; };
  // Assigns and returns true, so a question that was asked would also be accepted. The file
  // surviving therefore cannot be due to a refused confirmation.
  actions->contexte().confirmerSuppression = [&](const ResumeProjet&, PreuveSuppression) { return demande = true; };
  actions->supprimer(p);
  EXPECT_EQ(titre, "Ce projet est protégé");
  EXPECT_FALSE(demande);
  EXPECT_TRUE(QFile::exists(p.chemin));
  // The file's own flag refuses even a summary that says otherwise.
  p.protegeSuppression = false;
  // With the flag cleared on the summary, the question is reached and answered yes; the protection
  // stored in the file is what still stops the deletion.
  actions->supprimer(p);
  EXPECT_TRUE(QFile::exists(p.chemin));
  EXPECT_EQ(dernier(), "Ce fichier projet n'a pas pu être ouvert. Il est peut-être abîmé.");
  EXPECT_EQ(rechargements, 0);
}

TEST_F(Actions, SuppressionChoisitLaPreuve) {
  Langue fr(QLocale::French);
  std::optional<Session> session;
  actions->contexte().compte.session = [&] { return session; };
  std::vector<PreuveSuppression> preuves;
  bool accepte = false;
  actions->contexte().confirmerSuppression = [&](const ResumeProjet&, PreuveSuppression preuve) {
    preuves.push_back(preuve);
    return accepte;
  };
  ResumeProjet p = creer("Enquête");
  // Three calls, three situations: no session gives the name, a session gives the account
  // password, and a lock comes before both. The lock is set on the summary only, so the choice is
  // made from the summary.
  actions->supprimer(p);  // nobody signed in
  session = Session{"u1", "a@b.fr", "A", ""};
  actions->supprimer(p);
  p.verrouille = true;  // a code wins even when signed in
  actions->supprimer(p);
  EXPECT_EQ(preuves, (std::vector{PreuveSuppression::nom, PreuveSuppression::motDePasse, PreuveSuppression::code}));
  // Refused or cancelled: nothing deleted, nothing said.
  EXPECT_TRUE(QFile::exists(p.chemin));
  EXPECT_TRUE(messages.empty());
  accepte = true;
  // Leaves an empty file beside the project under the name SQLite gives to its write-ahead log.
  // Deleting must take this companion too, or data could stay on the device after the project is
  // gone.
  QFile(p.chemin + "-wal").open(QIODevice::WriteOnly);
  actions->supprimer(p);
  EXPECT_FALSE(QFile::exists(p.chemin));
  EXPECT_FALSE(QFile::exists(p.chemin + "-wal"));
  EXPECT_EQ(dernier(), "Le projet « Enquête » est supprimé.");
  // A single reload: the three deletions that were not confirmed did not touch the list.
  EXPECT_EQ(rechargements, 1);
}

// Builds the dialog without a parent, so the caller owns it and puts it in a unique_ptr. The tests
// call valider() themselves instead of running the dialog; code and compte may stay empty for a
// proof that does not use them.
SupprimerDialogue* dialogue(PreuveSuppression preuve, std::function<ReponseCode(const QString&)> code = {},
                            CompteSuppression compte = {}, qint64 n = 0) {
  return new SupprimerDialogue(QString::fromUtf8("Enquête"), n, preuve, std::move(code), std::move(compte), nullptr);
}

TEST(Suppression, TexteSelonLesReponses) {
  {
    Langue fr(QLocale::French);
    // Zero leaves the clause about responses out altogether, one takes the singular and twelve the
    // plural.
    struct Cas {
      qint64 n;
      const char* texte;
    } cas[] = {{0, "Le projet « Enquête » et toutes ses données seront effacés de cet appareil. Cette action ne peut "
                   "pas être annulée."},
               {1, "Le projet « Enquête » et toutes ses données seront effacés de cet appareil, dont 1 réponse. Cette "
                   "action ne peut pas être annulée."},
               {12, "Le projet « Enquête » et toutes ses données seront effacés de cet appareil, dont 12 réponses. "
                    "Cette action ne peut pas être annulée."}};
    for (const auto& c : cas) {
      std::unique_ptr<SupprimerDialogue> d(dialogue(PreuveSuppression::nom, {}, {}, c.n));
      EXPECT_EQ(d->findChild<TmAlerte*>("texte-suppression")->texte(), QString::fromUtf8(c.texte));
    }
  }
  Langue en(QLocale::English);
  std::unique_ptr<SupprimerDialogue> d(dialogue(PreuveSuppression::nom, {}, {}, 12));
  EXPECT_EQ(d->findChild<TmAlerte*>("texte-suppression")->texte(),
            QString::fromUtf8("The project “Enquête” and all its data will be erased from this device, including 12 "
                              "responses. This cannot be undone."));
  EXPECT_EQ(d->champ()->findChild<QWidget*>() != nullptr, true);
}

TEST(Suppression, PreuveParLeNom) {
  Langue fr(QLocale::French);
  std::unique_ptr<SupprimerDialogue> d(dialogue(PreuveSuppression::nom));
  // Differs from the name by its capital alone and is refused: the comparison respects case,
  // although spaces around the name are forgiven below.
  d->saisie()->setTexte("enquête");
  essais::attendre(d->valider());
  EXPECT_EQ(d->erreur(), "Ce n'est pas la bonne réponse.");
  EXPECT_NE(d->result(), QDialog::Accepted);
  d->saisie()->setTexte("  Enquête ");
  essais::attendre(d->valider());
  EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST(Suppression, PreuveParLeCode) {
  Langue fr(QLocale::French);
  std::vector<QString> essais_;
  // Plays the three answers a code check can give, chosen by the code typed, and keeps what it
  // received.
  std::unique_ptr<SupprimerDialogue> d(dialogue(PreuveSuppression::code, [&](const QString& code) {
    essais_.push_back(code);
    return code == "123456" ? ReponseCode::bon : code == "000000" ? ReponseCode::bloque : ReponseCode::faux;
  }));
  EXPECT_EQ(SupprimerDialogue::libelle(d->mode()), "Code du projet");
  d->saisie()->setTexte("111111");
  essais::attendre(d->valider());
  EXPECT_EQ(d->erreur(), "Ce n'est pas la bonne réponse.");
  d->saisie()->setTexte("000000");
  essais::attendre(d->valider());
  EXPECT_EQ(d->erreur(), "Trop d'essais. Réessayez dans une minute.");
  d->saisie()->setTexte(" 123456 ");
  essais::attendre(d->valider());
  EXPECT_EQ(d->result(), QDialog::Accepted);
  // The check received the code without its spaces, so trimming happens before verification.
  EXPECT_EQ(essais_.back(), "123456");
}

TEST_F(Actions, LeCodeDeSuppressionALaLimiteDeLOuverture) {
  Langue fr(QLocale::French);
  ResumeProjet p = creer("Enquête");
  {
    FichierProjet f = FichierProjet::ouvrir(p.chemin);
    f.poserVerrou("123456");
    f.fermer();
  }
  p = relire(p.chemin);
  // The fixture does not set this callback, so the one tested here is the one ActionsProjet puts
  // into its own context.
  auto& verifier = actions->contexte().verifierCode;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(verifier(p, "999999"), ReponseCode::faux) << i;
  EXPECT_EQ(verifier(p, "123456"), ReponseCode::bon);  // a right code clears the count
  // Shows the count was cleared: had the first four errors been kept, the first wrong code here
  // would be the fifth and would already lock.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(verifier(p, "999999"), ReponseCode::faux) << i;
  // The fifth wrong code in a row gets the lock-out as its own answer, rather than one more
  // "wrong".
  EXPECT_EQ(verifier(p, "999999"), ReponseCode::bloque);
  EXPECT_EQ(verifier(p, "123456"), ReponseCode::bloque);  // not even tested while locked out
  // The count is the opening dialog's: the lock-out holds there too, and
  // a minute later the right code passes again.
  RegistreEssais& registre = RegistreEssais::instance();
  ASSERT_TRUE(registre.entree(p.chemin).finBlocage);
  // A copy, because the replacement below calls it; calling registre.horloge from inside its own
  // replacement would recurse without end.
  const auto horloge = registre.horloge;
  // Moves the time 61 seconds ahead, just past the one-minute lock-out, without waiting for it.
  registre.horloge = [&] { return horloge().addSecs(61); };
  EXPECT_EQ(verifier(p, "123456"), ReponseCode::bon);
  // The registry is a shared instance that outlives this test, and the replacement refers to a
  // local variable, so the original clock must be put back.
  registre.horloge = horloge;
  // Wrong codes at opening count for deletion.
  registre.poser(p.chemin, {4, std::nullopt});
  EXPECT_EQ(verifier(p, "999999"), ReponseCode::bloque);
  // Removes this path's entry so that the shared registry keeps no lock-out from this test.
  registre.retirer(p.chemin);
}

TEST_F(Actions, LeCodePoseNommeLeCompte) {
  ResumeProjet p = creer("Enquête");
  std::optional<Session> session = Session{"compte-1", "a@b.fr", "A", ""};
  actions->contexte().compte.session = [&] { return session; };
  actions->contexte().demanderNouveauCode = [] { return std::optional<QString>("123456"); };
  actions->poserCode(p);
  FichierProjet f = FichierProjet::ouvrir(p.chemin);
  // The owner kept with the code is the session's identifier, not its e-mail address.
  EXPECT_EQ(code_ouverture::proprietaire(f), "compte-1");
  f.fermer();
}

// An account whose server answers are scripted: echec chooses the error to throw, and an empty
// echec accepts whatever password is given.
struct FauxCompte {
  std::optional<Session> session = Session{"u1", "moi@exemple.fr", "Moi", ""};
  std::optional<GenreErreur> echec;
  std::vector<std::pair<QString, QString>> appels;

  // Both callbacks hold this object's address, so it must outlive the dialog. The tests declare it
  // before the dialog, which is therefore destroyed first.
  CompteSuppression compte() {
    return {[this] { return session; },
            [this](QString email, QString mdp) -> QCoro::Task<Session> {
              // Recorded before the failure is thrown, so refused attempts are counted as well.
              appels.emplace_back(email, mdp);
              if (echec) throw ErreurServeur(*echec, {});
              co_return *session;
            }};
  }
};

TEST(Suppression, PreuveParLeMotDePasse) {
  Langue fr(QLocale::French);
  FauxCompte compte;
  std::unique_ptr<SupprimerDialogue> d(dialogue(PreuveSuppression::motDePasse, {}, compte.compte()));
  EXPECT_EQ(SupprimerDialogue::libelle(d->mode()), "Mot de passe de votre compte");
  compte.echec = GenreErreur::identifiants;
  d->saisie()->setTexte(" secret ");
  essais::attendre(d->valider());
  EXPECT_EQ(d->erreur(), "Ce n'est pas la bonne réponse.");
  // After a refusal the dialog is no longer busy, so a second attempt can be made.
  EXPECT_FALSE(d->enCours());
  ASSERT_EQ(compte.appels.size(), 1u);
  EXPECT_EQ(compte.appels[0], std::make_pair(QString("moi@exemple.fr"), QString(" secret ")));  // not trimmed

  // Offline: the proof stays the password; typing the name does not delete.
  compte.echec = GenreErreur::horsLigne;
  essais::attendre(d->valider());
  EXPECT_EQ(d->mode(), PreuveSuppression::motDePasse);
  EXPECT_EQ(d->erreur(), "Sans connexion, le mot de passe ne peut pas être vérifié. Réessayez une fois connecté.");
  // The failure is still set to offline, so the name is treated as a password that cannot be
  // checked. Otherwise, cutting the connection would be enough to replace the password by a name
  // shown on screen.
  d->saisie()->setTexte("Enquête");
  essais::attendre(d->valider());
  EXPECT_NE(d->result(), QDialog::Accepted);

  compte.echec.reset();
  d->saisie()->setTexte("secret");
  essais::attendre(d->valider());
  EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST(Suppression, SessionFinieRevientAuNom) {
  Langue fr(QLocale::French);
  FauxCompte compte;
  std::unique_ptr<SupprimerDialogue> d(dialogue(PreuveSuppression::motDePasse, {}, compte.compte()));
  // The session ends after the dialog was built, so valider() has to look at it again and not rely
  // on the proof chosen at opening.
  compte.session.reset();
  d->saisie()->setTexte("x");
  essais::attendre(d->valider());
  // The first validation merely changes the proof and calls no server; the name must then be typed
  // and validated in a second step.
  EXPECT_EQ(d->mode(), PreuveSuppression::nom);
  EXPECT_TRUE(compte.appels.empty());
  d->saisie()->setTexte("Enquête");
  essais::attendre(d->valider());
  EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST(Suppression, AnnulerNeSupprimeRien) {
  Langue fr(QLocale::French);
  // Starts at true so that the false expected at the end can come only from the call.
  bool resultat = true;
  // Queued before the dialog opens, because confirmerSuppression does not return until it is
  // closed; the timer fires inside the dialog's own event loop. The dialog is looked up among the
  // top-level windows since the call gives no pointer to it.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<SupprimerDialogue*>(w)) d->reject();
  });
  resultat = options_projet::confirmerSuppression(nullptr, {}, "Enquête", PreuveSuppression::nom, 0, {});
  EXPECT_FALSE(resultat);
}

}  // namespace
}  // namespace tessamuro
