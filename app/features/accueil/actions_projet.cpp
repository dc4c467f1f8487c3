/*
 * Runs a project's menu actions on its file, without opening the project page. The constructor
 * stores the home screen's callbacks and fills in some of the missing ones, so an action can call
 * a dialog without knowing who supplies it. Changes to the file share one path: ask for the code
 * or a value where needed, check that the screen is still there, make one call to `avec`, then let
 * `apres` show a message and reload the list. Duplication and deletion go through `projets`
 * instead and turn its exceptions into messages. The export is a coroutine that asks for a target,
 * works on a pool thread and comes back to report.
 */
#include "features/accueil/actions_projet.h"

#include "appareil.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/xlsform.h"
#include "features/accueil/code_ouverture.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/projet/historique_page.h"
#include "features/projet/renommer_dialogue.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/erreur_projet.h"
#include "projet/memoire_projets.h"
#include "questionnaire/sortie_pdf.h"
#include "questionnaire/sortie_word.h"
#include "questionnaire/sorties.h"
#include "questionnaire/types.h"
#include "systeme/travailleurs.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace tessamuro {

namespace {

// Throws when the file cannot be opened, so that `exporter` stops there instead of handing empty
// font bytes to the PDF writer.
QByteArray police(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("police absente");
  return f.readAll();
}

// The deletion's code check counts in the same register as the opening's:
// five wrong codes in a row, by either road, lock the project for a minute.
ReponseCode verifierAvecLimite(const QString& chemin, const std::function<bool()>& verifier) {
  RegistreEssais& registre = RegistreEssais::instance();
  // A copy of the entry: `e.faux` stays the count from before this check, whatever is written to
  // the register below.
  const RegistreEssais::Entree e = registre.entree(chemin);
  const QDateTime maintenant = registre.horloge();
  // During a block the check is not even run, so the right code is refused too and the project
  // file stays closed. A block whose end has passed needs no clearing: the comparison lets it
  // through.
  if (e.finBlocage && *e.finBlocage > maintenant) return ReponseCode::bloque;
  if (verifier()) {
    registre.retirer(chemin);
    return ReponseCode::bon;
  }
  // With five tries allowed, a fourth wrong code finds `faux` at 3, stores 4 and answers `faux`.
  // The fifth gives n = 5, stores a block and answers `bloque` at once.
  const int n = e.faux + 1;
  if (n < RegistreEssais::essaisPermis) {
    // Storing no end time also wipes a block that has run out.
    registre.poser(chemin, {n, std::nullopt});
    return ReponseCode::faux;
  }
  // The count restarts at 0 with the block, so once the minute is over the user has a full set of
  // tries again, not a single one.
  registre.poser(chemin, {0, maintenant.addSecs(RegistreEssais::secondesDeBlocage)});
  return ReponseCode::bloque;
}

}  // namespace

MotsExportComplet motsExportCourants() {
  MotsExportComplet m;
  m.entretienNumero = texteIu("Entretien n°", "Interview no.");
  m.enqueteur = texteIu("Enquêteur", "Interviewer");
  m.debut = texteIu("Début", "Start");
  m.fin = texteIu("Fin", "End");
  m.positionGps = texteIu("Position GPS", "GPS position");
  m.origine = texteIu("Origine", "Origin");
  m.aucuneReponse = texteIu("Aucune réponse enregistrée.", "No answer recorded.");
  m.brouillon = texteIu("brouillon", "draft");
  m.consentementRefuse = texteIu("consentement refusé", "consent refused");
  m.entretiens = texteIu("Entretiens", "Interviews");
  m.variables = QStringLiteral("Variables");
  m.exporteLe = texteIu("Exporté le", "Exported on");
  m.journal = texteIu("Journal de méthode", "Method log");
  m.plan = texteIu("Plan d'échantillonnage", "Sampling plan");
  m.aucunPlan = texteIu("Aucun plan d'échantillonnage n'a été enregistré.", "No sampling plan was recorded.");
  m.lisezMoi = texteIu(
      "Ce dossier contient tout le projet, prêt à être consulté sans Tessamuro : une fiche et les pièces jointes de "
      "chaque personne interrogée, le questionnaire vierge, les données en Excel et en CSV, le plan "
      "d'échantillonnage et le journal de méthode. Il contient les réponses des personnes interrogées : gardez-le "
      "en lieu sûr.",
      "This folder holds the whole project, ready to read without Tessamuro: a sheet and the attachments of each "
      "respondent, the blank questionnaire, the data in Excel and CSV, the sampling plan and the method log. It "
      "contains the respondents' answers: keep it in a safe place.");
  // The data tables take their words from the data dialogs, so wording changed there changes here
  // too.
  m.donnees = donnees_dialogues::motsExport();
  return m;
}

// A default is installed only where the caller left the function empty, which lets the home screen
// or a test replace it. The lambdas that capture `this` read `c_` when they are called, so a
// function replaced later through `contexte()` is the one they use.
ActionsProjet::ActionsProjet(ContexteActions contexte) : c_(std::move(contexte)) {
  if (!c_.poserVerrou)
    // The lock names the signed-in account, the only one its recovery serves.
    c_.poserVerrou = [this](FichierProjet& f, const QString& code) {
      // Stays empty when there is no session function or nobody is signed in; the lock is then
      // stored without an account.
      std::optional<QString> compte;
      if (c_.compte.session)
        if (const auto session = c_.compte.session()) compte = session->id;
      code_ouverture::poserVerrou(f, code, compte);
    };
  // This default has no way to ask for a code, so it answers yes for an unlocked project and no
  // for a locked one. Until the caller supplies a real question, a locked project cannot be
  // renamed, duplicated, exported, unlocked or shown in its history.
  if (!c_.codeDonne) c_.codeDonne = [](const ResumeProjet& p) { return !p.verrouille; };
  if (!c_.demanderNouveauNom)
    c_.demanderNouveauNom = [this](const QString& nom) { return dialogue_nouveau::demanderNouveauNom(c_.ecran, nom); };
  if (!c_.demanderNouveauCode)
    c_.demanderNouveauCode = [this] { return options_projet::demanderNouveauCode(c_.ecran); };
  if (!c_.informer)
    c_.informer = [this](const QString& t, const QString& x) { options_projet::informer(c_.ecran, t, x); };
  if (!c_.verifierCode)
    c_.verifierCode = [this](const ResumeProjet& p, const QString& code) {
      // The result is true only if the file was opened and the code matched. A file that could not
      // be read therefore never passes as a proof, and it counts as a wrong try.
      return verifierAvecLimite(p.chemin, [&] {
        bool bon = false;
        const bool fait = c_.avec(p, [&](FichierProjet& f) { bon = f.verifierVerrou(code); });
        return fait && bon;
      });
    };
  if (!c_.confirmerSuppression)
    c_.confirmerSuppression = [this](const ResumeProjet& p, PreuveSuppression preuve) {
      // The project is captured by value, so the check given to the dialog does not depend on the
      // caller's summary.
      return options_projet::confirmerSuppression(c_.ecran, c_.compte, p.nom, preuve, p.nombreRepondants,
                                                  [this, p](const QString& code) { return c_.verifierCode(p, code); });
    };
  if (!c_.montrer)
    c_.montrer = [](QWidget* page) {
      page->resize(900, 700);
      page->show();
    };
  if (!c_.retirer)
    c_.retirer = [](QWidget* page) {
      page->hide();
      // Deletion is deferred because `historique` calls this from the page's own signal: deleting
      // the page at once would destroy the sender while it is still emitting.
      page->deleteLater();
    };
}

QString ActionsProjet::abime() const {
  return texteIu("Ce fichier projet n'a pas pu être ouvert. Il est peut-être abîmé.",
                 "This project file could not be opened. It may be damaged.");
}

// Without a message, `dire` is not called, so what is on screen stays. The actions rely on this
// when `avec` fails: it has already shown its error, and passing none reloads the list without
// covering it.
void ActionsProjet::apres(const std::optional<QString>& message) {
  if (message && c_.dire) c_.dire(message, TmGenreAlerte::information);
  if (c_.charger) c_.charger();
}

// Each entry holds a copy of the summary as it was when the menu was built. The toggles write the
// opposite of that copy: with `epingle` true the label is "Unpin" and the action stores false. A
// menu kept after the project changed would thus show the old label and write the old opposite, so
// it has to be rebuilt from a fresh summary.
QList<TmEntreeMenu> ActionsProjet::menu(const ResumeProjet& p) {
  QList<TmEntreeMenu> m;
  m << TmEntreeMenu{p.epingle ? QStringLiteral("push_pin_outlined") : QStringLiteral("push_pin"),
                    p.epingle ? texteIu("Ne plus épingler", "Unpin") : texteIu("Épingler en haut", "Pin to top"),
                    [this, p] { epingler(p); }};
  m << TmEntreeMenu{QStringLiteral("drive_file_rename_outline"), texteIu("Renommer", "Rename"),
                    [this, p] { renommer(p); }};
  m << TmEntreeMenu{QStringLiteral("content_copy"), texteIu("Dupliquer", "Duplicate"), [this, p] { dupliquer(p); }};
  if (p.verrouille)
    m << TmEntreeMenu{QStringLiteral("lock_open"), texteIu("Retirer le code", "Remove the code"),
                      [this, p] { retirerCode(p); }};
  else
    m << TmEntreeMenu{QStringLiteral("lock"), texteIu("Verrouiller par un code", "Lock with a code"),
                      [this, p] { poserCode(p); }};
  m << TmEntreeMenu{p.protegeSuppression ? QStringLiteral("shield_outlined") : QStringLiteral("shield"),
                    p.protegeSuppression ? texteIu("Permettre la suppression", "Allow deletion")
                                         : texteIu("Protéger contre la suppression", "Protect against deletion"),
                    [this, p] { protegerSuppression(p); }};
  m << TmEntreeMenu{p.termine ? QStringLiteral("replay") : QStringLiteral("task_alt"),
                    p.termine ? texteIu("Rouvrir le projet", "Reopen the project")
                              : texteIu("Marquer comme terminé", "Mark as completed"),
                    [this, p] { marquerTermine(p); }};
  m << TmEntreeMenu{QStringLiteral("history"), texteIu("Historique des modifications", "Change history"),
                    [this, p] { historique(p); }};
  // Without an exporter the two exports could only fail: they are not offered.
  if (c_.exporteur) {
    // The returned task is dropped on purpose in both entries: a QCoro task starts at once and
    // runs on without its handle.
    m << TmEntreeMenu{QStringLiteral("folder_zip"),
                      texteIu("Exporter tout le projet (zip)", "Export the whole project (zip)"),
                      [this, p] { exporter(p, true); }};
    m << TmEntreeMenu{QStringLiteral("picture_as_pdf"), texteIu("Exporter en PDF", "Export to PDF"),
                      [this, p] { exporter(p, false); }};
  }
  // The trailing underscore keeps this local from hiding the method that its own lambda calls.
  TmEntreeMenu supprimer_{QStringLiteral("delete_forever"), texteIu("Supprimer définitivement", "Delete permanently"),
                          [this, p] { supprimer(p); }};
  supprimer_.danger = true;
  supprimer_.separe = true;
  m << supprimer_;
  return m;
}

// Pinning is confirmed by a message, unpinning is silent; the list is reloaded in both cases, and
// after a failure too.
void ActionsProjet::epingler(const ResumeProjet& p) {
  const bool fait = c_.avec(p, [&](FichierProjet& f) { f.epingler(!p.epingle); });
  std::optional<QString> message;
  if (fait && !p.epingle)
    message = texteIu("« %1 » est épinglé en haut de la liste.", "“%1” is pinned to the top of the list.").arg(p.nom);
  apres(message);
}

void ActionsProjet::protegerSuppression(const ResumeProjet& p) {
  const bool fait = c_.avec(p, [&](FichierProjet& f) { f.protegerSuppression(!p.protegeSuppression); });
  std::optional<QString> message;
  // `p` still describes the state before the change, so a true `protegeSuppression` here means
  // that the protection has just been taken off.
  if (fait)
    message =
        p.protegeSuppression
            ? texteIu("Le projet peut de nouveau être supprimé.", "The project can be deleted again.")
            : texteIu("Le projet est protégé contre la suppression.", "The project is protected against deletion.");
  apres(message);
}

void ActionsProjet::marquerTermine(const ResumeProjet& p) {
  const bool fait = c_.avec(p, [&](FichierProjet& f) { f.marquerTermine(!p.termine); });
  std::optional<QString> message;
  // Read as above: `termine` is the old value, and true means that the project was just reopened.
  if (fait)
    message = p.termine ? texteIu("Le projet est rouvert.", "The project is reopened.")
                        : texteIu("Le projet est marqué terminé.", "The project is marked as completed.");
  apres(message);
}

// A refused code or a cancelled name leaves the file and the list untouched. There is no success
// message, since the reloaded list shows the new name, and the result of `avec` is not needed
// because it reports its own failure.
void ActionsProjet::renommer(const ResumeProjet& p) {
  if (!c_.codeDonne(p) || !present()) return;
  const std::optional<QString> nom = c_.demanderNouveauNom(p.nom);
  if (!nom || !present()) return;
  c_.avec(p, [&](FichierProjet& f) { f.renommer(*nom); });
  apres(std::nullopt);
}

void ActionsProjet::dupliquer(const ResumeProjet& p) {
  if (!c_.codeDonne(p) || !present()) return;
  try {
    // The repository copies from the path, outside `avec`, so errors arrive here as exceptions.
    // The message quotes the name in the returned summary, not the one that was asked for.
    const ResumeProjet copie = c_.projets->dupliquer(p.chemin, p.nom + texteIu(" (copie)", " (copy)"));
    apres(texteIu("Copie créée : « %1 ».", "Copy created: “%1”.").arg(copie.nom));
  } catch (const ErreurProjet& e) {
    c_.dire(texteErreurProjet(AppLocalizations::of(), e.raison(), abime()), TmGenreAlerte::erreur);
  } catch (const std::exception&) {
    c_.dire(abime(), TmGenreAlerte::erreur);
  }
}

// No present code is asked for, because the menu offers this entry only while the project is
// unlocked.
void ActionsProjet::poserCode(const ResumeProjet& p) {
  const std::optional<QString> code = c_.demanderNouveauCode();
  if (!code || !present()) return;
  const bool fait = c_.avec(p, [&](FichierProjet& f) { c_.poserVerrou(f, *code); });
  apres(fait ? std::optional(texteIu("Le projet est verrouillé par un code.", "The project is locked with a code."))
             : std::nullopt);
}

void ActionsProjet::retirerCode(const ResumeProjet& p) {
  // The present code must be given before it can be removed.
  if (!c_.codeDonne(p) || !present()) return;
  const bool fait = c_.avec(p, [&](FichierProjet& f) { f.retirerVerrou(); });
  apres(fait ? std::optional(texteIu("Le code du projet est retiré.", "The project's code is removed."))
             : std::nullopt);
}

void ActionsProjet::historique(const ResumeProjet& p) {
  if (!c_.codeDonne(p) || !present()) return;
  auto* page = new HistoriquePage(p.chemin, p.nom);
  QPointer<QWidget> ecran = c_.ecran;
  // The page is the connection's context as well as its sender, so the connection ends with the
  // page it captures.
  QObject::connect(page, &HistoriquePage::retour, page, [this, page, ecran] {
    c_.retirer(page);
    // Actions may have been undone there.
    if (ecran && c_.charger) c_.charger();
  });
  c_.montrer(page);
}

namespace {

// What the export's worker gives back: whether it failed, and what it learnt
// of the project file it opened.
struct ExportFait {
  // A flag rather than an exception, because `memoire` has to come back even when the export
  // failed.
  bool echec = false;
  MemoireProjets memoire;
};

// On the worker: the project opened there, the questionnaire's documents
// made from it for the archive, the export written to `cible`.
ExportFait exporterAilleurs(ExporteurComplet exporteur, QString chemin, bool zip, MotsExportComplet mots,
                            LibellesSortie libelles, QByteArray grasse, QByteArray normale, QString cible,
                            MemoireProjets memoire) {
  ExportFait fait;
  {
    // The inner block ends `portee` before `memoire` is moved out below; it must not still be in
    // use when its content leaves.
    const MemoireProjets::Portee portee(memoire);
    try {
      FichierProjet f = FichierProjet::ouvrir(chemin);
      std::optional<DocumentsQuestionnaire> documents;
      if (zip) {
        // An empty set, not none: a ZIP of a project without a questionnaire still hands over
        // `documents`, with nothing in it, while a PDF export hands over none at all.
        documents = DocumentsQuestionnaire{};
        if (const std::optional<Questionnaire> q = f.questionnaire()) {
          InfosSortie infos;
          infos.idProjet = f.info(QStringLiteral("id")).value_or(QString());
          infos.version = f.versionDuQuestionnaire();
          // `value(0)` gives an empty default when the questionnaire lists no language, where
          // `at(0)` would need at least one.
          infos.langue = q->langues.value(0);
          std::optional<QByteArray> logo;
          // The attachment is looked up only when the questionnaire names a logo. It goes to the
          // PDF; the Word document is made without it.
          if (!q->logo.isEmpty()) logo = f.pieceJointe(q->logo);
          documents->pdf = sortie_pdf::questionnaireEnPdf(*q, infos, libelles, logo, grasse, normale);
          documents->docx = sortie_word::questionnaireEnWord(*q, infos, libelles);
          documents->xlsform = xlsform::questionnaireEnXlsform(*q);
        }
      }
      // The exporter is not told about `zip`: it can tell the two exports apart only by
      // `documents` and the target path.
      exporteur(f, mots, grasse, normale, documents, cible);
      // Closing inside the `try` makes an error at this point count as a failed export too.
      f.fermer();
    } catch (...) {
      fait.echec = true;
    }
  }
  fait.memoire = std::move(memoire);
  return fait;
}

}  // namespace

// The summary is taken by value because the coroutine resumes after its caller has returned; a
// reference could by then point to nothing.
QCoro::Task<> ActionsProjet::exporter(ResumeProjet p, bool zip) {
  // This object lives as long as the home screen: once the screen is gone,
  // nothing of it is touched again.
  const QPointer<QWidget> ecran = c_.ecran;
  if (!c_.codeDonne(p) || !ecran) co_return;
  // Uses `this`, so it may be called only after `ecran` has been tested with no wait in between.
  // All the calls below keep to that.
  const auto echec = [this] {
    c_.dire(texteIu("L'export n'a pas pu se faire. Le projet n'a pas changé.",
                    "The export failed. The project has not changed."),
            TmGenreAlerte::erreur);
  };
  if (!c_.exporteur || !c_.emplacement) {
    echec();
    co_return;
  }
  const QString nom = export_complet::nomSur(p.nom) + (zip ? QStringLiteral(".zip") : QStringLiteral(".pdf"));
  QCoro::Task<std::optional<QString>> choix = c_.emplacement(nom);
  const std::optional<QString> cible = co_await std::move(choix);
  if (!ecran) co_return;
  if (!cible) {
    // Cancelling is not an error: passing none just removes the message on screen.
    c_.dire(std::nullopt, TmGenreAlerte::information);
    co_return;
  }
  c_.dire(
      texteIu("Préparation de l'export, cela peut prendre un moment…", "Preparing the export, this may take a moment…"),
      TmGenreAlerte::information);
  QByteArray normale, grasse;
  // The fonts are read before the worker starts, so a missing one ends the export before anything
  // is written.
  try {
    normale = police(QStringLiteral(":/polices/Inter-Regular.otf"));
    grasse = police(QStringLiteral(":/polices/Inter-Bold.otf"));
  } catch (const std::exception&) {
    echec();
    co_return;
  }
  // The words are chosen here, in the interface's language; the worker gets copies.
  QFuture<ExportFait> travail =
      QtConcurrent::run(travailleurs::pool(), &exporterAilleurs, c_.exporteur, p.chemin, zip, motsExportCourants(),
                        types::libellesSortie(AppLocalizations::of()), grasse, normale, *cible, MemoireProjets::copie());
  // The wait suspends this coroutine only; the window keeps handling events, and may be closed
  // meanwhile.
  const ExportFait fait = co_await travail;
  // Done before the screen is tested, and whether or not the export worked: what the worker learnt
  // belongs to the shared memory, not to the screen.
  MemoireProjets::courante().reprendre(fait.memoire);
  if (!ecran) co_return;
  if (fait.echec) echec();
  else
    c_.dire(zip ? texteIu("Le projet complet est exporté en zip.", "The whole project is exported as a zip.")
                : texteIu("Le projet est exporté en PDF.", "The project is exported to PDF."),
            TmGenreAlerte::information);
}

void ActionsProjet::supprimer(const ResumeProjet& p) {
  // Tested before any proof is asked for, so nobody types a code or password for a deletion that
  // would be refused.
  if (p.protegeSuppression) {
    c_.informer(
        texteIu("Ce projet est protégé", "This project is protected"),
        texteIu("La protection contre la suppression est active. Retirez-la d'abord dans les options du projet.",
                "Protection against deletion is on. Remove it first in the project options."));
    return;
  }
  // The lock decides first: a locked project asks for its code even when someone is signed in. An
  // unlocked one asks for the account's password if there is a session, otherwise for the
  // project's name.
  PreuveSuppression preuve = PreuveSuppression::motDePasse;
  if (p.verrouille) preuve = PreuveSuppression::code;
  else if (!c_.compte.session || !c_.compte.session()) preuve = PreuveSuppression::nom;
  if (!c_.confirmerSuppression(p, preuve) || !present()) return;
  try {
    // Both error paths return, so the success message and the reload below happen only after a
    // real deletion.
    c_.projets->supprimer(p.chemin);
  } catch (const ErreurProjet& e) {
    c_.dire(texteErreurProjet(AppLocalizations::of(), e.raison(), abime()), TmGenreAlerte::erreur);
    return;
  } catch (const std::exception&) {
    c_.dire(abime(), TmGenreAlerte::erreur);
    return;
  }
  apres(texteIu("Le projet « %1 » est supprimé.", "The project “%1” is deleted.").arg(p.nom));
}

// --- Dialogs ------------------------------------------------------------------------------

PoserCodeDialogue::PoserCodeDialogue(QWidget* parent)
    : TmDialogue(texteIu("Verrouiller par un code", "Lock with a code"), nullptr, parent) {
  auto* contenu = new QWidget;
  auto* colonne = new QVBoxLayout(contenu);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::moyen);
  colonne->addWidget(new TmTexte(texteIu("Ce code à 6 chiffres sera demandé pour ouvrir le projet sur cet appareil.",
                                         "This 6-digit code will be asked to open the project on this device."),
                                 TmTypo::corps, TmCouleur::onSurface));
  // Both controllers are children of the dialog, which therefore deletes them with itself.
  premier_ = new TmControleurTexte({}, this);
  auto* champ1 = new TmChamp(texteIu("Code à 6 chiffres", "6-digit code"), premier_);
  champ1->setAutofocus(true);
  champ1->setNombre(true);
  champ1->setSecret(true);
  colonne->addWidget(champ1);
  second_ = new TmControleurTexte({}, this);
  champSecond_ = new TmChamp(texteIu("Retapez le code", "Type the code again"), second_);
  champSecond_->setNombre(true);
  champSecond_->setSecret(true);
  // Validating the second field takes the same road as the Lock button, so both pass the checks in
  // `valider`.
  champSecond_->setSurValidation([this](const QString&) { valider(); });
  colonne->addWidget(champSecond_);
  colonne->addWidget(new TmTexte(texteIu("Code oublié : un code de secours est envoyé à votre adresse.",
                                         "Forgotten code: a backup code is sent to your address."),
                                 TmTypo::legende, TmCouleur::onSurfaceVariant));
  setContenu(contenu);
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setAction([this] { reject(); });
  auto* ok = new TmBouton(texteIu("Verrouiller", "Lock"), TmGenreBouton::principal);
  ok->setObjectName(QStringLiteral("verrouiller"));
  ok->setIcone(QStringLiteral("lock"));
  ok->setAction([this] { valider(); });
  setActions({annuler, ok});
}

// Accepts the dialog only once both entries agree on six digits. The format is tested first, so
// "12345" typed twice gets the message about length. Both errors appear under the second field,
// and the dialog stays open.
void PoserCodeDialogue::valider() {
  static const QRegularExpression sixChiffres(QStringLiteral("^[0-9]{6}$"));
  // Spaces around the code are dropped, and it stays text: " 012345 " becomes "012345" and keeps
  // its leading zero.
  const QString code = premier_->texte().trimmed();
  if (!sixChiffres.match(code).hasMatch()) {
    champSecond_->setErreur(
        texteIu("Le code doit compter exactement 6 chiffres.", "The code must have exactly 6 digits."));
    return;
  }
  if (second_->texte().trimmed() != code) {
    champSecond_->setErreur(texteIu("Les deux codes ne sont pas identiques.", "The two codes are not the same."));
    return;
  }
  // Set before `accept`, since the caller reads it as soon as `exec` returns.
  resultat_ = code;
  accept();
}

namespace options_projet {
std::optional<QString> demanderNouveauCode(QWidget* parent) {
  PoserCodeDialogue dialogue(parent);
  // `exec` blocks in its own event loop until the dialog closes. The result is then copied out
  // before the local dialog is destroyed.
  if (dialogue.exec() != QDialog::Accepted) return std::nullopt;
  return dialogue.resultat();
}
}  // namespace options_projet

}  // namespace tessamuro
