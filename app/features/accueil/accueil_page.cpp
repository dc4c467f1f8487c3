/*
 * Runs the home screen: it builds the page stack, ties the state to the rebuilds, and carries the
 * flows that receive, open, unlock and create projects. A flow asks its questions through
 * replaceable dialog functions, works on the folder through the state's depot or on a worker, then
 * reports with a message in the state or opens a page on the stack. Dialogs and waits let events
 * run, so the screen may be destroyed meanwhile; flows hold a QPointer to it and test it before
 * going on. A change of the state leads to one deferred rebuild.
 */
#include "features/accueil/accueil_page.h"

#include "features/partage/invitation_page.h"

#include "features/accueil/accueil_simple.h"

#include "accessibilite/actions_vocales.h"
#include "appareil.h"
#include "design/composant.h"
#include "design/composants_ia.h"
#include "design/alerte.h"
#include "design/barres.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/entete.h"
#include "design/dialogue.h"
#include "design/indicateurs.h"
#include "design/menu_application.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/accueil/carte_projet.h"
#include "features/accueil/code_ouverture.h"
#include "features/accueil/dialogue_nouveau_projet.h"
#include "features/accueil/essais.h"
#include "features/accueil/menu_principal.h"
#include "features/accueil/modele_apercu_page.h"
#include "features/accueil/modeles_vue.h"
#include "features/accueil/suppression_projet.h"
#include "features/apropos/apropos_page.h"
#include "features/partage/invitation_page.h"
#include "features/questionnaire/modeles_textes.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/enregistrements.h"
#include "projet/erreur_fichier.h"
#include "projet/memoire_projets.h"
#include "questionnaire/genres.h"
#include "reglages.h"
#include "systeme/fichiers_recus.h"
#include "systeme/travailleurs.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSet>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>
#include <memory>

#include <qcoro/qcorofuture.h>

namespace tessamuro {

// Words both the refusal of the probe and that of the import in recevoirFichier. The switch has no
// default, so that the compiler can point out a reason added later; damaged files and invalid
// values share the general sentence at the end.
QString texteRefusReception(RaisonErreurProjet raison) {
  switch (raison) {
    case RaisonErreurProjet::pasUnProjet:
      // No advice on the name: the file refused often already ends with .tessamuro.
      return texteIu("Ce fichier n'est pas un projet Tessamuro.", "This file is not a Tessamuro project.");
    case RaisonErreurProjet::elementInconnu:
      return texteIu(
          "Par prudence, ce fichier n'est pas ouvert : il contient des éléments que Tessamuro ne crée "
          "jamais. Demandez à la personne qui vous l'a envoyé de l'exporter de nouveau depuis Tessamuro.",
          "As a precaution, this file was not opened: it contains elements that Tessamuro never "
          "creates. Ask the person who sent it to export it again from Tessamuro.");
    case RaisonErreurProjet::versionPlusRecente:
      return texteIu(
          "Ce projet vient d'une version plus récente de Tessamuro. Mettez le logiciel à jour pour "
          "l'ouvrir.",
          "This project comes from a newer version of Tessamuro. Update the software to open it.");
    case RaisonErreurProjet::dejaPresent:
      return texteIu("Ce projet est déjà dans votre liste.", "This project is already in your list.");
    case RaisonErreurProjet::introuvable:
      return texteIu("Ce fichier est introuvable. Vérifiez qu'il n'a pas été déplacé.",
                     "This file cannot be found. Check that it has not been moved.");
    case RaisonErreurProjet::protege:
    case RaisonErreurProjet::motDePasseFaux:
      return texteIu("Ce mot de passe n'ouvre pas ce projet.", "This password does not open this project.");
    case RaisonErreurProjet::occupe:
      return AppLocalizations::of().projetOuvertAilleurs();
    case RaisonErreurProjet::abime:
    case RaisonErreurProjet::valeurInvalide:
      break;
  }
  return AccueilEtat::texteAbime();
}

namespace {

QString texteCreationImpossible() {
  return texteIu("Le projet n'a pas pu être créé. Vérifiez l'espace libre sur l'appareil, puis réessayez.",
                 "The project could not be created. Check the free space on the device, then try again.");
}

// The sentence for a project that could not be created: a full disk is named.
QString texteEchecCreation(const std::exception& e) {
  // Tested before the type of the error, because a full disk can arrive as a project, SQLite or
  // file-system error and its advice is more useful than the general sentence.
  if (disquePlein(e))
    return texteIu("Le disque est plein : le projet n'a pas pu être créé. Libérez de la place sur l'appareil, puis "
                   "réessayez.",
                   "The disk is full: the project could not be created. Free some space on the device, then try "
                   "again.");
  if (const auto* p = dynamic_cast<const ErreurProjet*>(&e))
    return texteErreurProjet(AppLocalizations::of(), p->raison(), texteCreationImpossible());
  return texteCreationImpossible();
}

// A creation that the project file or the disk refused: the sentence that
// says so, and whether the disk is full.
struct EchecCreation {
  // The text is ready to show; `plein` is kept apart for ajouterEssais, which sums up several
  // attempts in one message.
  QString texte;
  bool plein = false;
};

// Runs `creation`; its failure when the project file or the disk refused it,
// else none. Other errors pass.
template <typename F>
std::optional<EchecCreation> echecDeCreation(F&& creation) {
  // Takes the work as a callable so that the creation flows share one list of caught errors.
  // Results come out through the caller's captured variables, which are to be read only when no
  // failure is returned.
  try {
    creation();
    return std::nullopt;
  } catch (const ErreurProjet& e) {
    return EchecCreation{texteEchecCreation(e), disquePlein(e)};
  } catch (const sqlite::ErreurSqlite& e) {
    return EchecCreation{texteEchecCreation(e), disquePlein(e)};
  } catch (const std::filesystem::filesystem_error& e) {
    return EchecCreation{texteEchecCreation(e), disquePlein(e)};
  }
}

}  // namespace

// --- Set-up ------------------------------------------------------------------------------

AccueilPage::AccueilPage(Entrees entrees, QWidget* parent)
    : QWidget(parent),
      entrees_(entrees),
      etat_(new AccueilEtat(*entrees.projets, this)),
      recherche_(new TmControleurTexte({}, this)) {
  setObjectName(QStringLiteral("accueil"));
  // The order matters from here on. The dialog functions are set before any flow can call them,
  // and relierEtat() must come before charger(), so that the end of the first listing finds its
  // connections, and before minuterieAssistant_ is started, since it creates that timer.
  installerDialogues();
  actions_ = std::make_unique<ActionsProjet>(contexteActions());
  simple_ = new AccueilSimple(accesSimple(), this);

  pile_ = new QStackedLayout(this);
  // The home widget is the first entry of the stack and stays there; pageOuverte() relies on it.
  accueil_ = new QWidget;
  auto* l = new QVBoxLayout(accueil_);
  l->setContentsMargins(0, 0, 0, 0);
  pile_->addWidget(accueil_);
  compact_ = width() < TmGabarit::largeurCompacte;

  relierEtat();
  reconstruire();
  chargerRecensement();
  etat_->charger();
  // Not awaited: a QCoro task starts at once and goes on by itself after its first wait, so the
  // constructor does not block on it.
  lireInvitations();
  lireEnLigne();
  minuterieAssistant_->start();
  inscrireActionsVocales();
}

QCoro::Task<> AccueilPage::chargerRecensement() {
  if (!entrees_.recensement) co_return;
  QPointer<AccueilPage> moi(this);
  // A copy kept in this frame: a loader that is a lambda with captures must
  // outlive the screen if the screen closes before the census arrives.
  const auto charger = entrees_.recensement;
  auto recensement = co_await charger();
  // A null census leaves the state as it was, and the layouts then go on without its card and
  // section.
  if (moi && recensement) moi->etat_->setRecensement(std::move(recensement));
}

// The flows call these members and not the dialogs themselves, so each question can be replaced,
// for instance in a test. An empty answer means that the user gave up, and the flows then stop
// without a message.
void AccueilPage::installerDialogues() {
  demanderNomProjet = [this](const QString& nom) { return DialogueNouveauProjet::demanderProjet(this, nom); };
  demanderNomQuestionnaire = [this](const QString& nom) {
    return DialogueNouveauProjet::demanderQuestionnaire(this, nom);
  };
  demanderMotDePasse = [this](EssaiMotDePasseAilleurs essai, const QString& nom) {
    return protection_dialogues::demanderMotDePasse(this, std::move(essai), nom);
  };
  demanderCode = [this](const QString& chemin, const QString& nom, std::function<bool(const QString&)> verifier,
                        std::optional<QString> proprietaire) {
    return code_ouverture::demanderCodeOuverture(this, chemin, entrees_.compte, nom, std::move(verifier),
                                                 std::move(proprietaire));
  };
  pageApercu = [](const ModelePret& modele, std::function<void(bool)> reponse) {
    return new ModeleApercuPage(modele, std::move(reponse));
  };
  pageProjet = [](const EntreesProjetPage& e, std::function<void()> fermer) -> QWidget* {
    return new ProjetPage(e, std::move(fermer));
  };
  pageInvitation = [](const Invitation& invitation, std::function<void(std::optional<bool>)> reponse) -> QWidget* {
    auto* page = new InvitationPage(invitation);
    // The page is the context of the connection, so the answer function is dropped with the page
    // and cannot be called after it.
    QObject::connect(page, &InvitationPage::repondue, page, std::move(reponse));
    return page;
  };
  choisirFichierProjet = [this]() -> QCoro::Task<std::optional<QString>> {
    // No device service gives the same answer as a cancelled choice, and ouvrirFichier then does
    // nothing.
    if (!entrees_.appareil) co_return std::nullopt;
    co_return co_await entrees_.appareil->choisirFichierProjet();
  };
}

// Gives the project actions their access to this screen. Messages, reloads and file openings pass
// through etat_, so an action started from a card behaves like the flows of this file.
ContexteActions AccueilPage::contexteActions() {
  ContexteActions contexte;
  contexte.ecran = this;
  contexte.projets = entrees_.projets;
  contexte.appareil = entrees_.appareil;
  contexte.compte = compteSuppressionDe(entrees_.compte);
  contexte.exporteur = entrees_.exporteur;
  contexte.emplacement = entrees_.emplacement;
  contexte.dire = [this](const std::optional<QString>& texte, TmGenreAlerte genre) { etat_->dire(texte, genre); };
  contexte.charger = [this] { etat_->charger(); };
  contexte.avec = [this](const ResumeProjet& p, const std::function<void(FichierProjet&)>& action) {
    return etat_->avec(p, action);
  };
  contexte.codeDonne = [this](const ResumeProjet& p) { return codeDonne(p); };
  contexte.montrer = [this](QWidget* page) { pousser(page); };
  contexte.retirer = [this](QWidget* page) { retirer(page); };
  return contexte;
}

void AccueilPage::relierEtat() {
  // Rebuilt after the event that changed the state: the control that changed
  // it may belong to what the rebuild replaces.
  auto* minuterie = new QTimer(this);
  minuterieReconstruction_ = minuterie;
  minuterie->setSingleShot(true);
  // A zero interval fires once the current event is done, and starting a running timer restarts
  // it. Two changes in one event, such as a tab and its section, therefore give a single rebuild.
  minuterie->setInterval(0);
  connect(minuterie, &QTimer::timeout, this, &AccueilPage::reconstruire);
  connect(etat_, &AccueilEtat::changed, minuterie, qOverload<>(&QTimer::start));
  // Queued, so that reception, which may itself reload the list or open dialogs, starts after the
  // state has finished emitting.
  connect(etat_, &AccueilEtat::charge, this, &AccueilPage::recevoirEnAttente, Qt::QueuedConnection);
  if (entrees_.recus)
    connect(entrees_.recus, &FichiersRecus::changed, this, &AccueilPage::recevoirEnAttente, Qt::QueuedConnection);
  if (entrees_.design) connect(entrees_.design, &Reglage::changed, minuterie, qOverload<>(&QTimer::start));
  connect(recherche_, &TmControleurTexte::texteChange, this, [this](const QString& texte) {
    saisieEnCours_ = true;
    etat_->setRecherche(texte);
  });
  // The assistant button shows its label for the first 5 seconds only; the
  // live button folds with its own animation.
  minuterieAssistant_ = new QTimer(this);
  minuterieAssistant_->setSingleShot(true);
  minuterieAssistant_->setInterval(5000);
  connect(minuterieAssistant_, &QTimer::timeout, this, [this] {
    // This setter emits nothing, hence no rebuild here; the flag only makes later rebuilds start
    // with the folded button. The buttons on screen are told one by one below.
    etat_->setAssistantDeplie(false);
    for (auto* bouton : findChildren<TmBoutonAssistant*>(QStringLiteral("bouton-assistant"))) bouton->setEtendu(false);
  });
}

// The registration is keyed by this object, so it must go before the object does.
AccueilPage::~AccueilPage() { ActionsVocales::vider(this); }

// Without a design setting the classic layout is used.
bool AccueilPage::simple() const { return entrees_.design && entrees_.design->valeur(); }

// Null on the home screen itself: its widget alone makes a count of 1, and a pushed page brings it
// to 2 or more.
QWidget* AccueilPage::pageOuverte() const { return pile_->count() > 1 ? pile_->currentWidget() : nullptr; }

// The stack's parent takes the page as its child, so a page left open is destroyed with the
// screen; otherwise retirer() disposes of it.
void AccueilPage::pousser(QWidget* page) {
  pile_->addWidget(page);
  pile_->setCurrentWidget(page);
}

// Null is accepted because callers pass a QPointer whose page may be gone. Leaving the layout
// brings back the page below but does not hide this one, which is still a child of the screen.
// Deletion is deferred since the call often comes from a button of the page itself; it is also
// what wakes montrerEtAttendre().
void AccueilPage::retirer(QWidget* page) {
  if (!page) return;
  pile_->removeWidget(page);
  page->hide();
  page->deleteLater();
}

// --- Received files and opening --------------------------------------------------------

QCoro::Task<> AccueilPage::recevoirEnAttente() {
  // Files that arrive before the list is ready are left where they are: the signal `charge` calls
  // this again once the list is read. Taking them earlier would have recevoirFichier compare them
  // with an incomplete list.
  if (etat_->etat() != AccueilEtat::Etat::pret || !entrees_.recus) co_return;
  QPointer<AccueilPage> moi(this);
  const QStringList chemins = entrees_.recus->prendre();
  const QStringList illisibles = entrees_.recus->prendreNomsIllisibles();
  for (const QString& chemin : chemins) {
    if (!moi) co_return;
    // One file at a time, so that the password dialog or the message of one does not mix with the
    // next.
    co_await moi->recevoirFichier(chemin);
  }
  // Last, so that the message of an opened file does not hide it.
  if (moi && !illisibles.isEmpty())
    moi->etat_->dire(texteIu("Le fichier « %1 » n'a pas pu être ouvert : son nom n'est pas écrit en UTF-8. "
                             "Renommez-le, puis ouvrez-le depuis Tessamuro.",
                             "The file “%1” could not be opened: its name is not written in UTF-8. "
                             "Rename it, then open it from Tessamuro.")
                         .arg(illisibles.join(QStringLiteral(", "))),
                     TmGenreAlerte::erreur);
}

namespace {

// What a worker found of a received file, and what it learnt of the files
// it opened.
struct Recu {
  // A refusal by the project code is kept with its reason. SQLite and file-system errors have none
  // and set erreurSysteme instead; `plein` can accompany either.
  std::optional<RaisonErreurProjet> refus;
  bool erreurSysteme = false;
  bool plein = false;  // the disk is full
  // The Reception is absent when the file became a new project, and present when its interviews
  // were added to a project already listed.
  std::optional<std::pair<ResumeProjet, std::optional<Reception>>> importe;
  MemoireProjets memoire;
};

// On a worker, on a copy of the caller's memory of project files: `travail`
// opens the files; its refusal is kept, not thrown.
Recu faireAilleurs(const std::function<void(Recu&)>& travail, MemoireProjets memoire) {
  Recu r;
  {
    // The inner block ends this scope before the memory is moved into the result: while it lasts,
    // the worker's work uses this copy.
    const MemoireProjets::Portee portee(memoire);
    try {
      travail(r);
    } catch (const ErreurProjet& e) {
      r.refus = e.raison();
      r.plein = disquePlein(e);
    } catch (const sqlite::ErreurSqlite& e) {
      r.erreurSysteme = true;
      r.plein = disquePlein(e);
    } catch (const std::filesystem::filesystem_error& e) {
      r.erreurSysteme = true;
      r.plein = disquePlein(e);
    }
  }
  // Done after a failure as well, so that what was learnt of a refused file is not lost.
  r.memoire = std::move(memoire);
  return r;
}

// The copy of the memory is made on the calling thread, before the worker starts, and the result
// is merged back on that thread after the wait. The two threads thus do not share one memory while
// the work runs.
QCoro::Task<Recu> ailleurs(std::function<void(Recu&)> travail) {
  QFuture<Recu> futur =
      QtConcurrent::run(travailleurs::pool(), &faireAilleurs, std::move(travail), MemoireProjets::copie());
  Recu recu = co_await futur;
  MemoireProjets::courante().reprendre(recu.memoire);
  co_return recu;
}

}  // namespace

// The path is taken by value because the coroutine outlives its caller's string. A file already in
// the list is simply opened. Any other is probed, unlocked with its password if it is protected,
// imported, and reported after the list is read again.
QCoro::Task<> AccueilPage::recevoirFichier(QString chemin) {
  if (const auto liste = etat_->projetAuChemin(chemin)) {
    ouvrir(*liste);
    co_return;
  }
  QPointer<AccueilPage> moi(this);
  // A counter and not a flag, since a file chosen by hand can be received while another is still
  // waiting. The guard takes it down on every way out.
  ++enReception_;
  auto fin = qScopeGuard([moi] {
    if (moi) --moi->enReception_;
  });
  // The probe opens the file and closes it at once; its check of a large
  // file takes seconds, on the worker.
  std::function<void(Recu&)> sonder = [chemin](Recu&) { FichierProjet::ouvrir(chemin).fermer(); };
  const Recu sonde = co_await ailleurs(std::move(sonder));
  if (!moi) co_return;
  if (sonde.refus == RaisonErreurProjet::protege) {
    const auto motDePasse = demanderMotDePasse(protection_dialogues::essaiOuverture(chemin), QFileInfo(chemin).completeBaseName());
    // A cancelled password ends the reception without a message: the user knows why nothing was
    // added.
    if (!motDePasse || !moi) co_return;
  }
  // Any other refusal is met again, and reported, by the import.
  const QString dossier = etat_->depot().dossier();
  std::function<void(Recu&)> importer = [dossier, chemin](Recu& r) {
    r.importe = DepotProjets(dossier).importer(chemin);
  };
  const Recu recu = co_await ailleurs(std::move(importer));
  if (!moi) co_return;
  if (recu.importe) {
    // Waits for the new list to be applied, so that the message does not name a project which the
    // screen does not show yet.
    co_await etat_->recharger();
    if (!moi) co_return;
    const auto& [projet, reception] = *recu.importe;
    if (!reception)
      etat_->dire(texteIu("Le projet « %1 » a été ajouté à votre liste.", "The project “%1” was added to your list.")
                      .arg(projet.nom));
    else
      etat_->dire(AppLocalizations::of().accueilEntretiensAjoutes(reception->ajoutes + reception->misAJour, projet.nom));
  } else if (recu.plein) {
    // Comes before the refusal because faireAilleurs can set both, and the lack of space is what
    // the user can act on. For example, a project error caused by a full disk has a reason and
    // `plein`.
    etat_->dire(texteIu("Le disque est plein : le projet n'a pas pu être ajouté à votre liste. Libérez de la place "
                        "sur l'appareil, puis réessayez.",
                        "The disk is full: the project could not be added to your list. Free some space on the "
                        "device, then try again."),
                TmGenreAlerte::erreur);
  } else if (recu.refus) {
    etat_->dire(texteRefusReception(*recu.refus), TmGenreAlerte::erreur);
  } else {
    // The probe knows better why the file could not be read (a missing file).
    etat_->dire(sonde.refus && *sonde.refus != RaisonErreurProjet::protege ? texteRefusReception(*sonde.refus)
                                                                          : AccueilEtat::texteAbime(),
                TmGenreAlerte::erreur);
  }
}

// A chosen file takes the same road as one received from the system, with the same checks and
// messages.
QCoro::Task<> AccueilPage::ouvrirFichier() {
  QPointer<AccueilPage> moi(this);
  const auto chemin = co_await choisirFichierProjet();
  if (chemin && moi) co_await moi->recevoirFichier(*chemin);
}

// True means that the file was opened and checked elsewhere and the caller may go on. No result,
// or a screen destroyed during the wait, gives false in silence; a refusal or a system error gives
// false with its message.
bool AccueilPage::controlerAilleurs(const ResumeProjet& projet) {
  QPointer<AccueilPage> moi(this);
  const std::optional<protection_dialogues::OuvertureAilleurs> fin =
      protection_dialogues::ouvrirEnAttendant(this, projet.chemin, projet.nom);
  if (!moi || !fin) return false;
  if (fin->refus) {
    etat_->direRefus(*fin->refus);
    return false;
  }
  if (fin->erreurSysteme) {
    etat_->dire(AccueilEtat::texteAbime(), TmGenreAlerte::erreur);
    return false;
  }
  return true;
}

// An unlocked project passes at once. Otherwise the file is checked if that is due, its owner is
// read, and the code is asked for; each step that fails answers false and the project stays
// closed.
bool AccueilPage::codeDonne(const ResumeProjet& projet) {
  if (!projet.verrouille) return true;
  QPointer<AccueilPage> moi(this);
  // The owner is read from the file: its check, when due, runs on a worker.
  if (fichier_projet::controleAFaire(projet.chemin) && !controlerAilleurs(projet)) return false;
  std::optional<QString> proprietaire;
  if (!etat_->avec(projet, [&](FichierProjet& f) { proprietaire = code_ouverture::proprietaire(f); })) return false;
  auto verifier = [moi, projet](const QString& code) {
    // Starts false, so a file that no longer opens counts as a wrong code. avec() closes the file
    // after each try, so nothing stays open while the user types.
    bool juste = false;
    return moi && moi->etat_->avec(projet, [&](FichierProjet& f) { juste = f.verifierVerrou(code); }) && juste;
  };
  const bool ouvert = demanderCode(projet.chemin, projet.nom, verifier, proprietaire);
  // The right code is not enough if the screen was destroyed during the dialog: callers go on to
  // use it.
  return ouvert && moi;
}

// Two separate barriers, in this order: the opening code of a locked project, then the password of
// an encrypted one. Giving up at either leaves the home screen unchanged.
void AccueilPage::ouvrir(const ResumeProjet& projet) {
  QPointer<AccueilPage> moi(this);
  if (!codeDonne(projet) || !moi) return;
  if (projet.chiffre) {
    const QString chemin = projet.chemin;
    const auto motDePasse = demanderMotDePasse(protection_dialogues::essaiOuverture(chemin), projet.nom);
    if (!motDePasse || !moi) return;
  }
  ouvrirPage({projet.chemin, false, simple(), {}});
}

// The caller gives what differs (path, standalone or not, layout, extra action) and the services
// of this screen are filled in here. The returned function closes the page, for a caller that must
// do so itself. It may run after the page or the screen is gone, and it reloads the list because
// the project may have changed.
std::function<void()> AccueilPage::ouvrirPage(const EntreesProjetPage& donnees) {
  auto page = std::make_shared<QPointer<QWidget>>();
  QPointer<AccueilPage> moi(this);
  EntreesProjetPage entrees = donnees;
  entrees.appareil = entrees_.appareil;
  entrees.identifiantAppareil = entrees_.identifiantAppareil;
  entrees.partage = entrees_.partage;
  entrees.papier = entrees_.papier;
  entrees.enLigne = entrees_.enLigne;
  entrees.compte = entrees_.compte;
  entrees.clientPartage = entrees_.clientPartage;
  entrees.collecteEnLigne = entrees_.collecteEnLigne;
  entrees.entretiens = entrees_.entretiens;
  entrees.ia = entrees_.ia;
  if (iaVisible())
    entrees.assistantIa = [moi](const QString& chemin, std::optional<QString> demande,
                                std::optional<QString> partie) -> QCoro::Task<> {
      // The caller awaits a task in any case, so a vanished screen answers with an empty one. The
      // inner coroutine captures nothing: captures live in the lambda object, which is gone at the
      // end of this expression.
      if (!moi) return []() -> QCoro::Task<> { co_return; }();
      return moi->ouvrirAssistant(chemin, std::move(demande), std::move(partie));
    };
  auto fermer = [moi, page] {
    if (!moi) return;
    moi->retirer(*page);
    moi->etat_->charger();
  };
  *page = pageProjet(entrees, fermer);
  pousser(*page);
  return fermer;
}

// The action "make it a project" must close a page that does not exist yet when the action is
// written. The shared cell `fermer` is filled once ouvrirPage() returns, and the action reads it
// when it runs.
void AccueilPage::ouvrirQuestionnaireSeul(const QString& chemin) {
  auto fermer = std::make_shared<std::function<void()>>();
  QPointer<AccueilPage> moi(this);
  EntreesProjetPage entrees{chemin, true, simple(), {}};
  entrees.enFaireUnProjet = [moi, chemin, fermer] {
    if (!moi) return;
    // Pending edits are written first, so that the file taken in as a project holds the user's
    // last changes.
    Enregistrements::toutEnregistrer();
    try {
      const ResumeProjet projet = moi->etat_->depot().accueillir(chemin);
      // Closed only after accueillir() succeeded: on an error the questionnaire stays open, with
      // the message in the state.
      if (*fermer) (*fermer)();
      moi->etat_->dire(texteIu("« %1 » est maintenant un projet.", "“%1” is now a project.").arg(projet.nom));
    } catch (const ErreurProjet& e) {
      moi->etat_->dire(texteErreurProjet(AppLocalizations::of(), e.raison(), AccueilEtat::texteAbime()),
                       TmGenreAlerte::erreur);
    } catch (const std::filesystem::filesystem_error&) {
      moi->etat_->dire(AccueilEtat::texteAbime(), TmGenreAlerte::erreur);
    }
  };
  *fermer = ouvrirPage(entrees);
}

void AccueilPage::deverrouiller(const QString& chemin) {
  QPointer<AccueilPage> moi(this);
  const QString dossier = etat_->depot().dossier();
  // Tried on a worker: a key derivation, and the first check of a large
  // file, never hold the window.
  const auto motDePasse = demanderMotDePasse(protection_dialogues::essaiAilleurs([dossier, chemin](const QString& m) {
                                               DepotProjets(dossier).deverrouiller(chemin, m);
                                             }),
                                             QFileInfo(chemin).completeBaseName());
  if (motDePasse && moi) etat_->charger();
}

// --- Creating ---------------------------------------------------------------------------

void AccueilPage::nouveauProjet() {
  QPointer<AccueilPage> moi(this);
  const auto nom = demanderNomProjet({});
  if (!nom || !moi) return;
  std::optional<ResumeProjet> projet;
  // `projet` is set exactly when there is no failure, which is why it can be read without a test
  // further down.
  if (const auto echec = echecDeCreation([&] { projet = etat_->depot().creer(*nom); })) {
    etat_->dire(echec->texte, TmGenreAlerte::erreur);
    return;
  }
  // Removes the message of an earlier attempt, which would otherwise still be there when the user
  // comes back from the project.
  etat_->dire(std::nullopt);
  ouvrir(*projet);
}

// The second part of the answer chooses the folder: a standalone questionnaire goes to the
// questionnaires' sub-folder and opens in its own mode, the other becomes an ordinary project in
// the list.
void AccueilPage::creerQuestionnaire() {
  QPointer<AccueilPage> moi(this);
  const auto reponse = demanderNomQuestionnaire({});
  if (!reponse || !moi) return;
  const auto& [titre, seul] = *reponse;
  std::optional<ResumeProjet> cree;
  if (const auto echec = echecDeCreation([&] {
        DepotProjets questionnaires = etat_->questionnaires();
        cree = seul ? questionnaires.creer(titre) : etat_->depot().creer(titre);
      })) {
    etat_->dire(echec->texte, TmGenreAlerte::erreur);
    return;
  }
  if (seul) ouvrirQuestionnaireSeul(cree->chemin);
  else ouvrir(*cree);
}

// Shows the preview and creates nothing until the user accepts and gives a name. The answer
// function is made before the page, hence the shared cell, as in ouvrirPage().
void AccueilPage::depuisModele(const ModelePret& modele) {
  auto page = std::make_shared<QPointer<QWidget>>();
  QPointer<AccueilPage> moi(this);
  // The catalogue builds its templates anew at each call: keep our own copy.
  auto reponse = [moi, page, modele](bool oui) {
    if (!moi) return;
    // The preview goes away for a refusal and for an acceptance alike, so the name is asked over
    // the home screen.
    moi->retirer(*page);
    if (!oui) return;
    const AppLocalizations& m = AppLocalizations::of();
    const QString titre = modeles_textes::nomModeleQuestionnaire(m, modele, m.localeName()).first;
    const auto choix = moi->demanderNomQuestionnaire(titre);
    if (!choix || !moi) return;
    moi->creerDepuisModele(modele, choix->first, choix->second);
  };
  *page = pageApercu(modele, reponse);
  pousser(*page);
}

// Creates the file, fills it from the template, and only then opens it. The inner handler closes
// the file before the outer one deletes it, since some systems refuse to delete an open file. The
// outer one then passes the first error on to echecDeCreation.
void AccueilPage::creerDepuisModele(const ModelePret& modele, const QString& titre, bool seul) {
  QPointer<AccueilPage> moi(this);
  std::optional<ResumeProjet> cree;
  const auto echec = echecDeCreation([&] {
    DepotProjets questionnaires = etat_->questionnaires();
    DepotProjets& depot = seul ? questionnaires : etat_->depot();
    cree = depot.creer(titre);
    try {
      FichierProjet f = FichierProjet::ouvrir(cree->chemin);
      try {
        f.enregistrerQuestionnaire(modele.construire(titre));
        // The study kind is derived from the template for a project only; a standalone
        // questionnaire gets none here.
        if (!seul) f.definirGenreEtude(genres::genreDuModele(modele.id));
      } catch (...) {
        f.fermer();
        throw;
      }
      f.fermer();
    } catch (...) {
      // A project without its questionnaire is not what was asked for.
      try {
        // An error of this deletion is swallowed so that the user is told why the creation failed,
        // and not why the tidying did.
        depot.supprimer(cree->chemin);
      } catch (...) {
      }
      throw;
    }
  });
  if (!moi) return;
  if (echec) {
    etat_->dire(echec->texte, TmGenreAlerte::erreur);
    return;
  }
  // The user may have come from the templates; on leaving the new page he finds the first
  // destination.
  etat_->setDestination(0);
  if (seul) ouvrirQuestionnaireSeul(cree->chemin);
  else ouvrir(*cree);
}

// --- Samples ------------------------------------------------------------------------------

int AccueilPage::ajouterEssais() {
  QPointer<AccueilPage> moi(this);
  int n = 0;
  bool plein = false;
  DepotProjets& depot = etat_->depot();
  // A sample whose identifier the folder holds already would be built and
  // copied in only to be removed again: seconds of a held window for a
  // notice that nothing was added.
  QSet<QString> presents;
  // A failed listing does not stop the run: the set then stays empty, and ajouterCopie decides for
  // each sample. A full disk is remembered for the final message.
  const auto illisible = echecDeCreation([&] {
    for (const ResumeProjet& p : depot.lister()) presents.insert(p.id);
  });
  plein = illisible && illisible->plein;
  for (const auto& e : essais::echantillons()) {
    // Each sample has its own attempt, so an error with one does not keep the next from being
    // added.
    const auto echec = echecDeCreation([&] {
      // The identifier is tested first, so a sample already present is not even built. `n` counts
      // only the copies that were really added.
      if (!presents.contains(e.id) && depot.ajouterCopie(essais::octets(e), e.nom)) ++n;
      // Also mends samples added earlier: their study kind, the old "Essai " prefix.
      for (const ResumeProjet& p : depot.lister()) {
        // Matched by file name and not by project name, because the project name is what may be
        // changed below.
        if (QFileInfo(p.chemin).completeBaseName() != e.nom) continue;
        FichierProjet f = FichierProjet::ouvrir(p.chemin);
        try {
          // Only an empty kind is filled in, so one that is already set is kept.
          if (f.genreEtude().isEmpty()) f.definirGenreEtude(e.genre);
          const QString nom = f.nom();
          // "Essai " is 6 characters long, so mid(6) keeps the rest: "Essai Quartier" becomes
          // "Exemple Quartier".
          if (nom.startsWith(QLatin1String("Essai "))) f.renommer(QStringLiteral("Exemple ") + nom.mid(6));
        } catch (...) {
          f.fermer();
          throw;
        }
        f.fermer();
      }
    });
    // A sample that cannot be read is passed over; a full disk is told.
    plein = plein || (echec && echec->plein);
  }
  const auto echec = echecDeCreation([&] {
    DepotProjets questionnaires = etat_->questionnaires();
    bool present = false;
    // The sample questionnaire is recognised by its name alone; if the user has renamed it, the
    // next run adds it again.
    for (const auto& q : questionnaires.lister()) present = present || q.nom == essais::nomQuestionnaire();
    if (!present) {
      const ResumeProjet q = questionnaires.creer(essais::nomQuestionnaire());
      FichierProjet f = FichierProjet::ouvrir(q.chemin);
      try {
        f.enregistrerQuestionnaire(modeles_prets::trouver(QStringLiteral("entretien"))->construire(q.nom));
        f.definirGenreEtude(QStringLiteral("qualitatif"));
      } catch (...) {
        f.fermer();
        throw;
      }
      f.fermer();
      ++n;
    }
  });
  plein = plein || (echec && echec->plein);
  if (!moi) return n;
  // Read on this thread, so that the list already holds the samples when the notice appears and
  // the method returns its count.
  etat_->chargerMaintenant();
  if (plein) {
    // Not "already there": what could not be written is said instead.
    etat_->dire(texteIu("Le disque est plein : les projets d'exemple n'ont pas tous pu être ajoutés. Libérez de la "
                        "place sur l'appareil, puis réessayez.",
                        "The disk is full: not all the sample projects could be added. Free some space on the "
                        "device, then try again."),
                TmGenreAlerte::erreur);
    return n;
  }
  // Zero means that nothing was missing, or that what was missing could not be read. One has its
  // own sentence, and from two on the number is put in the text.
  avis(n == 0   ? texteIu("Les projets d'exemple sont déjà sur cet appareil.",
                          "The sample projects are already on this device.")
       : n == 1 ? texteIu("1 projet d'exemple ajouté.", "1 sample project added.")
                : texteIu("%1 projets d'exemple ajoutés.", "%1 sample projects added.").arg(n));
  return n;
}

void AccueilPage::avis(const QString& texte) { montrerAvis(this, texte); }

}  // namespace tessamuro
