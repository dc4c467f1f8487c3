// The project page's ways to the backend: the team's message thread, the
// sharing screen, the online collection screen, and the synchronisation of
// the questionnaire and the interviews with its summary.
// Rules kept: the exchange goes on to its end when the page closes meanwhile
// (what it needs is copied before the first wait) and then shows nothing; the
// running flag is cleared on every path, whatever the failure; the role the
// backend gives is written before the exchanges, so that a failed exchange
// still records it.
// GCC 12 may destroy twice a class temporary built inside a co_await
// expression: each awaited task is made in a named variable first.
#include "features/projet/projet_page.h"

#include "collecte/synchro.h"
#include "design/bouton.h"
#include "design/dialogue.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/texte.h"
#include "features/partage/messages_page.h"
#include "features/projet/etapes_projet.h"
#include "features/projet/projet_page_outils.h"
#include "features/questionnaire/editeur_etat.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/base_sqlite.h"
#include "projet/erreur_projet.h"
#include "serveur/compte_supabase.h"
#include "serveur/partage_supabase.h"

#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

namespace tessamuro {

namespace ep = etapes_projet;
using projet_page_outils::avecFichier;
using projet_page_outils::bouton;
using projet_page_outils::boutonIcone;

namespace {

QString texteSynchroniser() { return texteIu("Synchroniser", "Synchronise"); }

// The lines of the questionnaire exchange, in order; whether one was written.
bool lignesQuestionnaire(const BilanQuestionnaire& b, QStringList& lignes) {
  // Remembered so that the result speaks of this call alone: if the list already held two lines
  // and none is added, 2 > 2 gives false.
  const qsizetype avant = lignes.size();
  // Zero or less means that no version came in. The tests that follow are independent, so one
  // exchange can add several lines.
  if (b.versionRecue > 0)
    lignes << texteIu("Questionnaire mis à jour depuis le serveur : version ",
                      "Questionnaire updated from the server: version ") +
                  QString::number(b.versionRecue);
  if (b.attenteLocale)
    lignes << texteIu("Le serveur a une version plus récente du questionnaire. Elle n'a pas été prise, car des "
                      "modifications non publiées attendent sur cet appareil.",
                      "The server has a more recent version of the questionnaire. It was not taken, because "
                      "unpublished changes are waiting on this device.");
  // Two questionnaires under one number: said, never hidden behind "up to date".
  if (b.versionEnConflit > 0) lignes << synchro::texteVersionEnConflit(b.versionEnConflit);
  // Each outcome but `rien` adds exactly one line. With no default branch, a compiler can warn
  // when a new value of SortBrouillon is not handled here.
  switch (b.sortBrouillon) {
    case SortBrouillon::envoye:
      lignes << texteIu("Le brouillon du questionnaire a été envoyé : il est visible sur le site.",
                        "The questionnaire draft was sent: it is visible on the website.");
      break;
    case SortBrouillon::recu:
      lignes << texteIu("Le brouillon du questionnaire rédigé en ligne a été reçu.",
                        "The questionnaire draft written online was received.");
      break;
    case SortBrouillon::envoyeEnRemplacant:
      lignes << texteIu("Le brouillon du questionnaire avait aussi été modifié en ligne. Le vôtre, plus récent, a "
                        "remplacé celui du serveur.",
                        "The questionnaire draft had also been changed online. Yours, more recent, replaced the one "
                        "on the server.");
      break;
    case SortBrouillon::recuEnRemplacant:
      lignes << texteIu("Le brouillon du questionnaire avait aussi été modifié en ligne. Celui du serveur, plus "
                        "récent, a remplacé le vôtre.",
                        "The questionnaire draft had also been changed online. The one on the server, more recent, "
                        "replaced yours.");
      break;
    case SortBrouillon::rien:
      break;
  }
  return lignes.size() > avant;
}

// The order of the tests decides the text. Offline comes first; then a full storage space is
// recognised by a marker inside the message, whatever the error's kind. Placed after the general
// text, that test would never be reached.
QString ligneServeur(const ErreurServeur& e) {
  const AppLocalizations& m = AppLocalizations::of();
  if (e.genre() == GenreErreur::horsLigne) return m.serveurHorsLigne();
  if (e.message().contains(QLatin1String("espace_plein")))
    return texteIu("L'espace de stockage en ligne du propriétaire de ce projet est plein : le serveur n'a rien "
                   "accepté de plus. Vos entretiens restent sur cet appareil. Le propriétaire peut libérer de la "
                   "place.",
                   "The online storage space of this project's owner is full: the server accepted nothing more. "
                   "Your interviews stay on this device. The owner can free up space.");
  if (e.genre() == GenreErreur::nonConfigure) return m.serveurNonConfigure();
  return serveur::texteErreurEquipe(m, e.genre());
}

// Added after server errors and unknown failures, but not after failures to read the local file.
QString ligneRienPerdu() {
  return texteIu("Rien n'est perdu : ce qui est déjà parti ne sera pas renvoyé.",
                 "Nothing is lost: what has already been sent will not be sent again.");
}

}  // namespace

// Only builds the dialogue; the caller owns it and must run it, as synchroniser() does with
// exec().
std::unique_ptr<TmDialogue> projet_page::dialogueBilan(QWidget* parent, const QString& titre,
                                                       const QStringList& lignes) {
  auto* corps = disposition::colonne(TmEcart::moyen);
  for (const QString& ligne : lignes)
    corps->layout()->addWidget(new TmTexte(ligne, TmTypo::corps, TmCouleur::onSurface));
  auto dialogue = std::make_unique<TmDialogue>(titre, corps, parent);
  dialogue->setObjectName(QStringLiteral("dialogue-synchro"));
  // The button's callback keeps this plain pointer because the unique_ptr is a local that is moved
  // out on return; capturing it by reference would dangle. The pointed-to dialogue stays at the
  // same address.
  TmDialogue* d = dialogue.get();
  dialogue->setActions({bouton(texteIu("Fermer", "Close"), TmGenreBouton::principal, {},
                               QStringLiteral("synchro-fermer"), [d] { d->accept(); })});
  return dialogue;
}

// --- Predicates ---------------------------------------------------------------------------

bool ProjetPage::partageable() const {
  // Base of the two predicates below. Callers rely on it before dereferencing entrees_.compte and
  // entrees_.clientPartage, so both null tests must stay here.
  return !entrees_.questionnaireSeul && entrees_.compte && entrees_.clientPartage;
}

bool ProjetPage::enLignePossible() const {
  // Takes two separate things: the client for online collection, and the function that builds its
  // screen.
  return partageable() && entrees_.collecteEnLigne && entrees_.enLigne;
}

bool ProjetPage::synchronisable() const {
  // The only one of the three that needs an open session. Signed out, a user keeps the sharing and
  // message buttons but loses synchronisation. partageable() must be evaluated first, as it guards
  // the use of compte.
  return partageable() && entrees_.entretiens && entrees_.compte->session().has_value();
}

// --- Controls of the layouts ----------------------------------------------------------------

QList<QWidget*> ProjetPage::actionsEquipe() {
  QList<QWidget*> actions;
  // Synchronising is offered at every step; the controls after the step test belong to collection
  // alone.
  if (synchronisable()) {
    auto* b = boutonIcone(QStringLiteral("sync"),
                          synchroEnCours_ ? texteIu("Synchronisation en cours", "Synchronising") : texteSynchroniser(),
                          QStringLiteral("projet-synchroniser"), [this] { synchroniser(); });
    // During an exchange the button keeps its place but loses its action. synchroniser() also
    // returns at once when called again, so this is not the only guard.
    if (synchroEnCours_) b->setAction({});
    actions << b;
  }
  if (etape_ != ep::collecte) return actions;
  if (enLignePossible())
    actions << boutonIcone(QStringLiteral("qr_code"), texteIu("Collecte en ligne", "Online collection"),
                           QStringLiteral("projet-en-ligne"), [this] { collecteEnLigne(); });
  if (partageable() && entrees_.partage)
    actions << boutonIcone(QStringLiteral("group"), texteIu("Partager le projet", "Share the project"),
                           QStringLiteral("projet-partager"), [this] { partager(); });
  if (partageable())
    actions << boutonIcone(QStringLiteral("forum"), texteIu("Messages de l'équipe", "Team messages"),
                           QStringLiteral("projet-messages"), [this] { messages(); });
  // The compact header has no side bar: protection is offered here to every role.
  actions << boutonIcone(resume_ && resume_->chiffre ? QStringLiteral("lock") : QStringLiteral("lock_open"),
                         texteIu("Protéger par mot de passe", "Protect with a password"),
                         QStringLiteral("projet-proteger"), [this] { proteger(); });
  return actions;
}

void ProjetPage::ajouterPiedSynchro(QVBoxLayout* pied) {
  // Adds nothing when synchronising is impossible; ajouterPiedEquipe then supplies the status
  // line, so exactly one of the two methods writes it.
  if (!synchronisable()) return;
  auto* b = bouton(synchroEnCours_ ? texteIu("Synchronisation en cours…", "Syncing…") : texteSynchroniser(),
                   TmGenreBouton::principal, QStringLiteral("sync"), QStringLiteral("projet-synchroniser"),
                   [this] { synchroniser(); });
  if (synchroEnCours_) b->setAction({});
  b->setPleineLargeur(true);
  pied->addWidget(b);
  // The icon follows only whether a last synchronisation is known, so it does not change while an
  // exchange runs; the text takes both into account.
  auto* etat = new TmEtatSync(derniereSynchro_ ? QStringLiteral("cloud_done") : QStringLiteral("cloud_off"),
                              ep::etatSynchro(synchroEnCours_, derniereSynchro_));
  etat->setObjectName(QStringLiteral("projet-etat-synchro"));
  pied->addWidget(etat);
}

void ProjetPage::ajouterPiedEquipe(QVBoxLayout* pied) {
  auto ajouter = [&](const QString& libelle, const QString& icone, const QString& cle, std::function<void()> faire) {
    auto* b = bouton(libelle, TmGenreBouton::secondaire, icone, cle, std::move(faire));
    b->setPleineLargeur(true);
    pied->addWidget(b);
  };
  if (enLignePossible())
    ajouter(texteIu("Collecte en ligne", "Online collection"), QStringLiteral("qr_code"),
            QStringLiteral("projet-en-ligne"), [this] { collecteEnLigne(); });
  if (partageable() && entrees_.partage)
    ajouter(texteIu("Partager le projet", "Share the project"), QStringLiteral("group"),
            QStringLiteral("projet-partager"), [this] { partager(); });
  if (partageable())
    ajouter(texteIu("Messages de l'équipe", "Team messages"), QStringLiteral("forum"),
            QStringLiteral("projet-messages"), [this] { messages(); });
  // Counterpart of ajouterPiedSynchro: without synchronisation, the foot says that the project is
  // saved on this device.
  if (!synchronisable())
    pied->addWidget(new TmEtatSync(QStringLiteral("computer"), AppLocalizations::of().projetEnregistreSurCetAppareil()));
}

// --- Screens of the team ---------------------------------------------------------------------

void ProjetPage::messages() {
  // partageable() makes the dereference of clientPartage below valid, and resume_ supplies the
  // project's identifier and name.
  if (!partageable() || !resume_) return;
  auto* page = new MessagesPage(*entrees_.clientPartage, resume_->id, resume_->nom, periodeMessages);
  connect(page, &MessagesPage::fermee, this, [this] { fermerPageOuverte(); });
  montrer(page);
}

void ProjetPage::partager() {
  if (!partageable() || !entrees_.partage || !resume_) return;
  // The screen comes from a function given to the page, which may keep the callback longer than
  // the page lives; the QPointer turns a late call into nothing. In messages(), the connection's
  // context object plays this part.
  QPointer<ProjetPage> moi(this);
  QWidget* page = entrees_.partage(resume_->id, resume_->nom, [moi] {
    if (moi) moi->fermerPageOuverte();
  });
  // The function may return null, in which case the current page stays as it is.
  if (page) montrer(page);
}

void ProjetPage::collecteEnLigne() {
  if (!enLignePossible() || !resume_) return;
  // The file callbacks below capture this copy and not the page, so they do not depend on its
  // lifetime. Each call goes through avecFichier on its own.
  const QString chemin = entrees_.chemin;
  EntreesEnLigne e;
  e.compte = entrees_.compte;
  e.partage = entrees_.clientPartage;
  e.collecteEnLigne = entrees_.collecteEnLigne;
  e.appareil = entrees_.appareil;
  e.projetId = resume_->id;
  e.projetNom = resume_->nom;
  e.versionPubliee = versionPubliee_;
  // Reading and writing must name the same element, "code_qr", or saved settings would not be
  // found again.
  e.lireQr = [chemin] {
    return avecFichier(chemin, [](FichierProjet& f) { return f.element(QStringLiteral("code_qr")); });
  };
  e.ecrireQr = [chemin](const Json& reglages) {
    avecFichier(chemin, [&](FichierProjet& f) {
      f.enregistrerElement(reglages, QStringLiteral("reglage"), QStringLiteral("code_qr"));
    });
  };
  e.questionnairePublie = [chemin] {
    // The return type is spelled out because the two returns, nullopt and a Json, would not deduce
    // to one type. A project with no published questionnaire gives nullopt.
    return avecFichier(chemin, [](FichierProjet& f) -> std::optional<Json> {
      std::optional<Questionnaire> q = f.questionnairePublie();
      if (!q) return std::nullopt;
      return q->versJson();
    });
  };
  e.numeros = [chemin] { return avecFichier(chemin, [](FichierProjet& f) { return f.numerosDesQuestions(); }); };
  QPointer<ProjetPage> moi(this);
  QWidget* page = entrees_.enLigne(e, [moi] {
    if (moi) moi->fermerPageOuverte();
  });
  if (page) montrer(page);
}

// --- Synchronisation ------------------------------------------------------------------------

QCoro::Task<> ProjetPage::synchroniser() {
  // Tested before the guard below exists: a second call leaves without clearing the flag that
  // belongs to the running exchange.
  if (synchroEnCours_ || !synchronisable() || !resume_) co_return;
  QPointer<ProjetPage> moi(this);
  synchroEnCours_ = true;
  // Cleared on every path, a failure of any kind included.
  auto garde = qScopeGuard([moi] {
    // The coroutine can outlive the page, so the guard holds a QPointer and not `this`.
    if (moi) moi->synchroEnCours_ = false;
  });
  // Lets the page show the running state while the exchange waits.
  minuterie_->start();
  // The exchange reads the file: what the editor holds goes there first.
  if (editeur_) editeur_->enregistrerMaintenant();
  // Copied before the first wait: the exchange goes on if the page closes.
  const QString chemin = entrees_.chemin;
  // resume_ and entrees_ belong to the page, so neither may be read after the first co_await; add
  // any new input of the exchange to these copies.
  const QString projetId = resume_->id;
  const QString appareil = entrees_.identifiantAppareil;
  PartageSupabase* partage = entrees_.clientPartage;
  CollecteEnLigneSupabase* collecte = entrees_.collecteEnLigne;
  EntretiensSupabase* entretiens = entrees_.entretiens;
  // The exchange functions reach the project file only through this. By default each step gets its
  // own avecFichier call on the copied path, which needs no page; fichierSynchro takes its place
  // when set.
  const synchro::Executant executant =
      fichierSynchro ? synchro::Executant(fichierSynchro) : synchro::Executant([chemin](const synchro::Etape& etape) {
        avecFichier(chemin, [&](FichierProjet& f) { etape(f); });
      });

  QStringList lignes;
  bool echec = false;
  try {
    // The list serves twice: it shows whether the project is on the server, and it gives this
    // user's role in it.
    const QList<ProjetEnLigne> projets = co_await partage->projets();
    // Points into `projets`, which is neither changed nor destroyed while the pointer is used.
    const ProjetEnLigne* trouve = nullptr;
    for (const ProjetEnLigne& p : projets)
      if (p.id == projetId) {
        trouve = &p;
        break;
      }
    // No exception is thrown for a missing project, so the failure is set by hand; it selects the
    // title of the final report.
    if (!trouve) {
      echec = true;
      lignes << texteIu("Ce projet n'est pas encore sur le serveur. Mettez-le en ligne par « Partager le projet » ou "
                        "« Collecte en ligne ».",
                        "This project is not on the server yet. Put it online with \"Share the project\" or "
                        "\"Online collection\".");
    } else {
      const Role role = trouve->role;
      const QString nomRole = role::nom(role);
      executant([&](FichierProjet& f) { f.definirInfo(QStringLiteral("mon_role"), nomRole); });
      // The file gets the role in any case; only the copy in memory needs the page to be still
      // there.
      if (moi) {
        moi->monRole_ = nomRole;
        moi->minuterie_->start();
      }
      BilanQuestionnaire questionnaire;
      // Without the online collection client the questionnaire exchange is skipped, and the
      // interviews are still exchanged.
      if (collecte) {
        // The third argument is true for the owner and the analyst only; every other role passes
        // false.
        QCoro::Task<BilanQuestionnaire> echange = synchro::echangerQuestionnaire(
            executant, projetId, role == Role::proprietaire || role == Role::analyste, *collecte);
        questionnaire = co_await std::move(echange);
      }
      // Added before the interviews are exchanged: if that exchange throws, these lines stay in
      // the report and the error comes after them.
      const bool ligneQuestionnaire = lignesQuestionnaire(questionnaire, lignes);
      // A reader passes false here, in line with the message below saying that this role receives
      // without sending.
      QCoro::Task<BilanSynchro> echange =
          synchro::synchroniser(appareil, executant, role != Role::lecteur, projetId, *entretiens);
      const BilanSynchro bilan = co_await std::move(echange);
      // Counted as a failure, and it replaces all the lines on interviews, including the closing
      // one on photos and sounds.
      if (bilan.rienPublie) {
        echec = true;
        lignes << texteIu("Publiez d'abord le questionnaire : sans lui, les entretiens ne peuvent pas être rangés.",
                          "Publish the questionnaire first: without it, interviews cannot be stored.");
      } else {
        // One count above zero shows both: 3 sent and 0 received gives a line with 3 and a line
        // with 0.
        if (bilan.envoyes > 0 || bilan.recus > 0) {
          lignes << texteIu("Entretiens envoyés au serveur : ", "Interviews sent to the server: ") +
                        QString::number(bilan.envoyes);
          lignes << texteIu("Entretiens reçus du serveur : ", "Interviews received from the server: ") +
                        QString::number(bilan.recus);
        } else if (!ligneQuestionnaire) {
          // Not after a line saying that something waits or differs: they would contradict.
          lignes << texteIu("Tout était déjà à jour.", "Everything was already up to date.");
        }
        // Independent of the counts above, so values that could not be stored are reported even
        // after the line saying that all was up to date.
        if (bilan.rejets > 0)
          lignes << texteIu("Valeurs reçues que le questionnaire de cet appareil n'a pas su ranger : ",
                            "Received values that the questionnaire on this device could not store: ") +
                        QString::number(bilan.rejets);
        if (role == Role::lecteur)
          lignes << texteIu("Votre rôle est lecteur : vous recevez les entretiens sans en envoyer.",
                            "Your role is reader: you receive interviews without sending any.");
        lignes << texteIu("Les photos, les sons et les signatures restent sur l'appareil qui les a pris.",
                          "Photos, recordings and signatures stay on the device that took them.");
      }
    }
  } catch (const ErreurServeur& e) {
    // Every handler only records the failure and adds its lines, so all paths meet in the same
    // rereading and report below. Lines gathered before the exception are kept.
    echec = true;
    lignes << ligneServeur(e) << ligneRienPerdu();
  } catch (const ErreurProjet&) {
    echec = true;
    lignes << texteIu("La collecte n'a pas pu être lue. Réessayez.", "Collection could not be read. Try again.");
  } catch (const sqlite::ErreurSqlite&) {
    echec = true;
    lignes << texteIu("La collecte n'a pas pu être lue. Réessayez.", "Collection could not be read. Try again.");
  } catch (const std::filesystem::filesystem_error&) {
    echec = true;
    lignes << texteIu("La collecte n'a pas pu être lue. Réessayez.", "Collection could not be read. Try again.");
  } catch (...) {
    // Catches whatever the typed handlers do not. An exception leaving the coroutine here would
    // skip both the rereading and the report.
    echec = true;
    lignes << AppLocalizations::of().serveurAutre() << ligneRienPerdu();
  }
  // From here on everything touches the page, so nothing may come before this test.
  if (!moi) co_return;
  // The guard would clear the flag only when the coroutine ends, after the report is closed.
  // Clearing it now lets the page be rebuilt without the running state while the dialogue is still
  // open.
  moi->synchroEnCours_ = false;
  // The role, the published version, the last synchronisation, the
  // questionnaire and the shown step's figures are read again.
  std::unique_ptr<EditeurEtat> ancien = std::move(moi->editeur_);
  // The old editor state has been moved out first, so editeur_ is empty when the reading starts
  // and what it holds afterwards comes from the file.
  moi->lire();
  if (ancien) {
    // Carries over what was unfolded, so that the new editor state does not lose it.
    if (moi->editeur_) moi->editeur_->depliees = ancien->depliees;
    // The old state is handed over and not destroyed on the spot.
    moi->remplacer(std::move(ancien));
  }
  // Showing the current step again refreshes it. If the reading left no resume_, only the timer is
  // started.
  if (moi->resume_ && !moi->vueEnsemble_) {
    moi->montrerEtape(moi->etape_);
  } else {
    // The overview stays, with the figures received.
    if (moi->resume_) moi->lireCollecte();
    moi->minuterie_->start();
  }
  // The success title is the same word in both languages, hence no texteIu.
  const QString titre = echec ? texteIu("La synchronisation n'a pas abouti", "Synchronisation did not complete")
                              : QStringLiteral("Synchronisation");
  // montrerBilan, when set, replaces the dialogue. Otherwise exec() blocks this coroutine until
  // the dialogue closes, and the temporary unique_ptr destroys it at the end of the statement.
  if (moi->montrerBilan) moi->montrerBilan(titre, lignes);
  else projet_page::dialogueBilan(moi, titre, lignes)->exec();
}

}  // namespace tessamuro
