// The assistant screen's state and actions: projects listed, conversations
// loaded, opened and deleted, requests sent with their project bundle, the
// job followed, attachments and voice notes. Its views are in
// assistant_vue.cpp, what the buttons of an answer do in assistant_actions.cpp.
#include "features/assistant/assistant_page.h"

#include "appareil.h"
#include "design/champ.h"
#include "design/couche.h"
#include "design/dialogue.h"
#include "features/accueil/code_ouverture.h"
#include "features/accueil/dialogue_nouveau_projet.h"
#include "features/ia/documents_ia_page.h"
#include "features/ia/fichiers_ia.h"
#include "features/projet/protection_dialogues.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/depot_projets.h"
#include "projet/enregistrements.h"
#include "projet/erreur_projet.h"
#include "projet/fichier_projet.h"
#include "projet/memoire_projets.h"
#include "serveur/dossier_ia.h"
#include "systeme/choix_fichier.h"
#include "systeme/limites_import.h"

#include <QStackedLayout>
#include <QTimer>

#include <filesystem>

namespace tessamuro {

namespace {

QString refus(const ErreurIa& e) { return ia_commun::texteRefusIa(AppLocalizations::of(), e.refus()); }

QString projetIllisible() { return texteIu("Ce projet n'a pas pu être lu.", "This project could not be read."); }

}  // namespace

// The order matters: the projects and the width are read before reconstruire builds the views, and
// lireDiscussions comes after it because its result updates those views. depotQuestionnaires_
// reads the member entrees_, the parameter having been moved from, so entrees_ must stay declared
// before it. A first request is only placed in the field here; showEvent sends it.
AssistantPage::AssistantPage(EntreesAssistantPage entrees, QWidget* parent)
    : QWidget(parent),
      entrees_(std::move(entrees)),
      depotQuestionnaires_(std::make_unique<DepotProjets>(entrees_.questionnaires)),
      minuterie_(nouvelleMinuterie()),
      demande_(new TmControleurTexte({}, this)) {
  setObjectName(QStringLiteral("assistant-page"));
  installerDialogues();
  pile_ = new QStackedLayout(this);
  principal_ = new QWidget;
  pile_->addWidget(principal_);
  // Start: the inputs, the projects, the conversations without waiting.
  chemin_ = entrees_.chemin;
  partie_ = entrees_.partie.value_or(PartieIa::general);
  try {
    lireProjets();
  } catch (const std::filesystem::filesystem_error&) {
    // The folder cannot be listed: no project to choose, the rest works.
  }
  disposition_ = dispositionPour(width());
  reconstruire();
  // Runs up to its first wait and then returns, so the screen appears without its history, which
  // is filled in when the server answers.
  lireDiscussions();
  if (entrees_.demande && !entrees_.demande->trimmed().isEmpty()) {
    demande_->setTexte(*entrees_.demande);
    premiereDemande_ = true;
  }
}

// The four dialogs are function members that can be replaced. Their callers test them before use,
// and an empty one has the same effect as a dismissed dialog.
void AssistantPage::installerDialogues() {
  demanderCode = [this](const QString& chemin, const QString& nom, std::function<bool(const QString&)> verifier,
                        std::optional<QString> proprietaire) {
    return code_ouverture::demanderCodeOuverture(this, chemin, entrees_.compte, nom, std::move(verifier),
                                                 std::move(proprietaire));
  };
  demanderMotDePasse = [this](EssaiMotDePasseAilleurs essai, const QString& nom) {
    return protection_dialogues::demanderMotDePasse(this, std::move(essai), nom);
  };
  demanderNom = [this](const QString& nom,
                       bool questionnaire) -> std::optional<std::pair<QString, std::optional<bool>>> {
    if (!questionnaire) {
      const auto n = DialogueNouveauProjet::demanderProjet(this, nom);
      if (!n) return std::nullopt;
      // The second value tells creer where to store the file. A project leaves it empty, which
      // creer reads as the ordinary project folder; a questionnaire passes on what its dialog
      // returned.
      return std::pair<QString, std::optional<bool>>(*n, std::nullopt);
    }
    const auto q = DialogueNouveauProjet::demanderQuestionnaire(this, nom);
    if (!q) return std::nullopt;
    return std::pair<QString, std::optional<bool>>(q->first, q->second);
  };
  confirmerSuppression = [this](QString titre) -> QCoro::Task<bool> { return dialogueSuppression(this, titre); };
}

AssistantPage::~AssistantPage() {
  // A voice note still recording is dropped with the screen.
  if (enregistrement_ && entrees_.appareil) entrees_.appareil->annulerAudio();
}

QString AssistantPage::libellePartie(PartieIa partie) {
  switch (partie) {
    case PartieIa::general:
      return texteIu("Général", "General");
    case PartieIa::questionnaire:
      return texteIu("Questionnaire", "Questionnaire");
    case PartieIa::donnees:
      return texteIu("Données et analyses", "Data and analysis");
    case PartieIa::qualite:
      return texteIu("Qualité de l'enquête", "Survey quality");
    case PartieIa::redaction:
      return texteIu("Rapports et rédaction", "Reports and writing");
    case PartieIa::transcriptions:
      return texteIu("Transcriptions", "Transcripts");
  }
  // Reached only by a value outside the enumeration. The switch has no default, so the compiler
  // can warn when a part is added without its label.
  return {};
}

// Both bounds belong to the wider form: a width equal to largeurMoyenne is already medium, and one
// equal to largeurLarge is already wide.
AssistantPage::Disposition AssistantPage::dispositionPour(int largeur) {
  if (largeur < largeurMoyenne) return Disposition::compacte;
  return largeur >= largeurLarge ? Disposition::large : Disposition::moyenne;
}

// envoi_ covers the time from the tap until the server accepts the request, travail_ the time
// after. A failed job stays in travail_ but does not count as busy, so the person can send again.
bool AssistantPage::occupe() const {
  return envoi_ || (travail_ && (travail_->etat == EtatTravail::attente || travail_->etat == EtatTravail::enCours));
}

bool AssistantPage::suiviActif() const { return minuterie_->active(); }

void AssistantPage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!premiereDemande_) return;
  // Lowered before the timer is queued: the page can be shown several times, and a second showing
  // must not send the request again.
  premiereDemande_ = false;
  // After the first frame, once.
  QPointer<AssistantPage> moi(this);
  QTimer::singleShot(0, this, [moi] {
    if (moi) moi->envoyer();
  });
}

// --- Projects -------------------------------------------------------------------------------

void AssistantPage::lireProjets() {
  QList<ResumeProjet> questionnaires;
  try {
    // A failure here only empties the questionnaires. One from the main project folder, below, is
    // left to the caller, and resumes_ then keeps its previous list.
    questionnaires = depotQuestionnaires_->lister();
  } catch (const std::filesystem::filesystem_error&) {
  }
  cheminsQuestionnaires_.clear();
  for (const ResumeProjet& q : questionnaires) cheminsQuestionnaires_.insert(q.chemin);
  QList<ResumeProjet> liste = entrees_.projets ? entrees_.projets->lister() : QList<ResumeProjet>();
  liste.append(questionnaires);
  resumes_ = liste;
}

// Looks the chosen path up in the last list read. It is empty when nothing is chosen and also when
// the path is not in that list, so a caller cannot tell the two apart.
std::optional<ResumeProjet> AssistantPage::projet() const {
  if (!chemin_) return std::nullopt;
  for (const ResumeProjet& r : resumes_)
    if (r.chemin == *chemin_) return r;
  return std::nullopt;
}

void AssistantPage::choisirProjet(const QString& valeur) {
  // The selector mixes paths with two commands: "+projet" opens the dialog for a project, "+seul"
  // the one for a questionnaire on its own. An empty value, handled below, means no project.
  if (valeur == QLatin1String("+projet") || valeur == QLatin1String("+seul")) {
    creer(valeur == QLatin1String("+seul"));
    // The selector shows the chosen path again, new or as it was.
    majChoix();
    return;
  }
  chemin_ = valeur.isEmpty() ? std::nullopt : std::optional<QString>(valeur);
  majChoix();
}

void AssistantPage::choisirPartie(PartieIa partie) {
  partie_ = partie;
  majChoix();
}

// Asks for the name, creates the file, then makes it the chosen project. Returns nothing when the
// dialog is dismissed, when the depot is absent or when creation fails; only the last shows a
// notice.
std::optional<ResumeProjet> AssistantPage::creer(bool seul, const QString& nomPropose) {
  QPointer<AssistantPage> moi(this);
  const auto reponse = demanderNom ? demanderNom(nomPropose, seul) : std::nullopt;
  if (!reponse || !moi) return std::nullopt;
  const bool dansQuestionnaires = reponse->second.value_or(false);
  try {
    DepotProjets* depot = dansQuestionnaires ? depotQuestionnaires_.get() : entrees_.projets;
    if (!depot) return std::nullopt;
    const ResumeProjet cree = depot->creer(reponse->first);
    // The list is read again before chemin_ changes, because projet() finds only listed paths. The
    // summary returned is the listed one, with the one from the creation as a fallback.
    lireProjets();
    chemin_ = cree.chemin;
    for (const ResumeProjet& r : resumes_)
      if (r.chemin == cree.chemin) {
        majChoix();
        return r;
      }
    majChoix();
    return cree;
  } catch (const ErreurProjet&) {
  } catch (const std::filesystem::filesystem_error&) {
  }
  // Only the two empty catches above lead here; the other paths have already returned.
  setAvis(texteIu("Le projet n'a pas pu être créé. Vérifiez l'espace libre sur l'appareil, puis réessayez.",
                  "The project could not be created. Check the free space on the device, then try again."));
  return std::nullopt;
}

// Runs the action on the chosen project between one opening and one closing, after asking for the
// lock code and then the password if needed. Returns false, without running the action, when no
// project is found or a dialog is dismissed; errors from the final opening or from the action go
// to the caller. Accepted codes and passwords are kept by path for the life of the page, so each
// is asked once.
bool AssistantPage::avecProjet(const std::function<void(FichierProjet&, const ResumeProjet&)>& action) {
  const std::optional<ResumeProjet> resume = projet();
  if (!resume) return false;
  const QString chemin = resume->chemin;
  QPointer<AssistantPage> moi(this);
  // Looks in the map at each call rather than once, so the final opening sees a password entered
  // further down.
  auto motDePasse = [this, chemin]() -> std::optional<QString> {
    if (motsDePasse_.contains(chemin)) return motsDePasse_.value(chemin);
    return std::nullopt;
  };
  if (resume->verrouille && !codesDonnes_.contains(chemin)) {
    std::optional<QString> proprietaire;
    if (fichier_projet::controleAFaire(chemin)) {
      // The file changed since it was last checked: its check (minutes for
      // a large file) and the owner's reading are made on a worker, behind
      // the waiting dialog. A file it could not open shows no owner.
      auto lu = std::make_shared<std::optional<QString>>();
      // The owner is written through a shared pointer, so the callback run on the worker does not
      // depend on a local variable of this function.
      const auto ouvert = protection_dialogues::ouvrirEnAttendant(
          this, chemin, resume->nom, motDePasse(), [lu](FichierProjet& f) { *lu = code_ouverture::proprietaire(f); });
      if (!ouvert || !moi) return false;
      proprietaire = *lu;
    } else {
      // The file needs no new check, so it is opened directly on this thread. If that fails the
      // owner stays unknown and the code is still asked for.
      try {
        FichierProjet f = FichierProjet::ouvrir(chemin, motDePasse());
        proprietaire = code_ouverture::proprietaire(f);
        f.fermer();
      } catch (const ErreurProjet&) {
      } catch (const std::filesystem::filesystem_error&) {
      }
    }
    // The verifier gets its own copies of the path and password, so it touches neither the page
    // nor its map while the dialog is open.
    const std::optional<QString> mdp = motDePasse();
    auto verifier = [chemin, mdp](const QString& code) {
      try {
        // Each attempt opens and closes the file; one that cannot be opened counts as a refused
        // code.
        FichierProjet f = FichierProjet::ouvrir(chemin, mdp);
        const bool juste = f.verifierVerrou(code);
        f.fermer();
        return juste;
      } catch (const ErreurProjet&) {
      } catch (const std::filesystem::filesystem_error&) {
      }
      return false;
    };
    const bool accepte = demanderCode && demanderCode(chemin, resume->nom, verifier, proprietaire);
    if (!accepte || !moi) return false;
    // Remembered only once accepted: after a dismissed dialog, the next action on this project
    // asks again.
    codesDonnes_.insert(chemin);
  }
  if (resume->chiffre && !motsDePasse_.contains(chemin)) {
    // What the worker learnt (the derived key, the file's check) serves the
    // openings below.
    const std::optional<QString> donne =
        demanderMotDePasse ? demanderMotDePasse(protection_dialogues::essaiOuverture(chemin), resume->nom)
                           : std::nullopt;
    if (!donne || !moi) return false;
    motsDePasse_.insert(chemin, *donne);
  }
  // Stands outside the try: if the opening throws there is nothing to close, and the error goes
  // straight to the caller.
  FichierProjet f = FichierProjet::ouvrir(chemin, motDePasse());
  try {
    action(f, *resume);
  } catch (...) {
    // The file is closed before the error goes on. A second error from the closing is swallowed,
    // so the caller receives the one that stopped the action.
    try {
      f.fermer();
    } catch (...) {
    }
    throw;
  }
  // An error from this closing is not caught, so true is returned only once the file has closed.
  f.fermer();
  return true;
}

// --- Conversations ------------------------------------------------------------------------

QCoro::Task<> AssistantPage::lireDiscussions() {
  QPointer<AssistantPage> moi(this);
  if (!entrees_.assistant) co_return;
  try {
    // The result goes into a local first, since the page may be gone when the wait ends and its
    // members may be written only after the test.
    QList<Discussion> lues = co_await entrees_.assistant->discussions();
    if (!moi) co_return;
    ++lecturesDiscussions_;
    discussions_ = std::move(lues);
    majHistorique();
  } catch (const ErreurIa& e) {
    if (!moi) co_return;
    // Counts finished readings, refused ones included. After a refusal the conversations already
    // listed stay in place.
    ++lecturesDiscussions_;
    setAvis(refus(e));
  }
}

// Empties the conversation and its notices but keeps the chosen project, the part, the attachments
// and the typed text. The server is told nothing: a running job is simply no longer followed here.
void AssistantPage::nouvelle() {
  arreterSuivi();
  ouverte_.reset();
  messages_.clear();
  travail_.reset();
  avis_.reset();
  aOuvrir_.reset();
  majEntete();
  majMessages();
  majAvis();
  majComposeur();
  majHistorique();
}

// Shows the conversation at once with no messages, then fills it when the server answers. The
// parameter is a copy because its id is needed again after the wait.
QCoro::Task<> AssistantPage::ouvrirDiscussion(Discussion discussion) {
  QPointer<AssistantPage> moi(this);
  arreterSuivi();
  ouverte_ = discussion;
  messages_.clear();
  travail_.reset();
  avis_.reset();
  aOuvrir_.reset();
  partie_ = discussion.partie;
  // The project is found by its key: a conversation keyed "app-42" selects the listed project
  // whose id is "42". When none matches, no project is chosen, rather than keeping the previous
  // one.
  chemin_.reset();
  for (const ResumeProjet& r : resumes_)
    if (QStringLiteral("app-") + r.id == discussion.projetCle) {
      chemin_ = r.chemin;
      break;
    }
  majEntete();
  majChoix();
  majMessages();
  majAvis();
  majComposeur();
  majHistorique();
  try {
    ConversationIa lue = co_await entrees_.assistant->messages(discussion.id);
    if (!moi) co_return;
    // A later choice made meanwhile wins.
    if (!moi->ouverte_ || moi->ouverte_->id != discussion.id) co_return;
    moi->montrerConversation(std::move(lue));
  } catch (const ErreurIa& e) {
    if (moi) moi->setAvis(refus(e));
  }
}

void AssistantPage::montrerConversation(ConversationIa conversation) {
  ouverte_ = std::move(conversation.discussion);
  messages_ = std::move(conversation.messages);
  travail_ = std::move(conversation.travail);
  majEntete();
  majMessages();
  majComposeur();
  majHistorique();
  // A job returned with the conversation is followed again, so an answer still being written when
  // the conversation is opened appears by itself.
  if (travail_) suivre();
  versLeBas();
}

QCoro::Task<> AssistantPage::supprimerDiscussion(Discussion discussion) {
  QPointer<AssistantPage> moi(this);
  bool oui = false;
  if (confirmerSuppression) oui = co_await confirmerSuppression(discussion.titre);
  if (!oui || !moi) co_return;
  try {
    co_await entrees_.assistant->supprimer(discussion.id);
    if (!moi) co_return;
    // When the deleted conversation is the one shown, the screen goes back to an empty one. The
    // list is then read from the server instead of being edited here.
    if (moi->ouverte_ && moi->ouverte_->id == discussion.id) moi->nouvelle();
    co_await moi->lireDiscussions();
  } catch (const ErreurIa& e) {
    if (moi) moi->setAvis(refus(e));
  }
}

// --- Sending and following ------------------------------------------------------------------

QCoro::Task<> AssistantPage::envoyer() {
  const QString texte = demande_->texte().trimmed();
  // Attachments alone are enough to send. The test on occupe() keeps a second request from
  // starting while one is being sent or answered.
  if ((texte.isEmpty() && pieces_.isEmpty()) || occupe() || !entrees_.assistant) co_return;
  QPointer<AssistantPage> moi(this);
  // Raised before the project is opened, because the code and password dialogs can let other
  // events run; a second tap during them finds the page busy.
  envoi_ = true;
  avis_.reset();
  aOuvrir_.reset();
  majAvis();
  majComposeur();
  // Every way out below clears the sending flag while the screen is shown.
  auto fin = [moi] {
    // Does nothing once the page is gone, so the ways out can call it without testing first.
    if (!moi) return;
    moi->envoi_ = false;
    moi->majComposeur();
  };
  std::optional<ProjetIa> dossier;
  if (projet()) {
    bool fait = false;
    try {
      fait = avecProjet([&](FichierProjet& f, const ResumeProjet& r) {
        ProjetIa p;
        // The id stored in the file comes before the listed one. The "app-" prefix must stay the
        // same as in ouvrirDiscussion, which finds the project again by this key.
        p.cle = QStringLiteral("app-") + f.info(QStringLiteral("id")).value_or(r.id);
        p.nom = r.nom;
        p.contenu = dossier_ia::dossierPourIa(f, r.nom);
        dossier = std::move(p);
      });
    } catch (const ErreurProjet&) {
      if (moi) setAvis(projetIllisible());
      fin();
      co_return;
    } catch (const std::filesystem::filesystem_error&) {
      if (moi) setAvis(projetIllisible());
      fin();
      co_return;
    } catch (...) {
      // An unexpected error still goes up, but the flag is lowered first; otherwise the composer
      // would stay blocked.
      fin();
      throw;
    }
    // A dismissed code or password dialog cancels the sending: the request does not leave without
    // its project, and the text and attachments stay in place.
    if (!fait || !moi) {
      fin();
      co_return;
    }
  }
  QList<PieceIa> envoyees;
  QStringList noms;
  for (const PieceEnAttente& p : pieces_) {
    envoyees.append(p.piece);
    noms.append(p.nom);
  }
  // Without an open conversation no id is sent, and the one in the server's reply becomes the open
  // conversation.
  const std::optional<QString> conversation = ouverte_ ? std::optional<QString>(ouverte_->id) : std::nullopt;
  try {
    const EnvoiIa envoi = co_await entrees_.assistant->envoyer(conversation, partie_, envoyees, dossier, texte);
    if (!moi) co_return;
    moi->ouverte_ = envoi.discussion;
    MessageAssistant m;
    m.personne = true;
    m.texte = texte;
    m.pieces = noms;
    moi->messages_.append(m);
    moi->travail_ = Travail{.id = envoi.travail};
    // The field and the attachments are emptied only now that the server has accepted them; after
    // a refusal the person finds them as they were.
    moi->demande_->setTexte({});
    moi->pieces_.clear();
    moi->envoi_ = false;
    moi->majEntete();
    // The first message has the whole message area redrawn; later ones only add their own view
    // below the others.
    if (moi->messages_.size() == 1) moi->majMessages();
    else {
      moi->ajouterVueMessage(m);
      moi->majTravail();
    }
    moi->majComposeur();
    moi->versLeBas();
    moi->suivre();
    // Brings a conversation this request has just created into the history.
    moi->lireDiscussions();
  } catch (const ErreurIa& e) {
    if (moi) moi->setAvis(refus(e));
    fin();
  } catch (...) {
    fin();
    throw;
  }
}

void AssistantPage::suivre() {
  // One timer at most; it ticks whether or not the previous poll answered.
  minuterie_->arreter();
  minuterie_->demarrer(intervalleSuivi, [this] { tic(); });
}

void AssistantPage::tic() {
  // Set again before relire, which stops the timer at once when no job is left. In the other
  // order, the timer just stopped would start again.
  minuterie_->demarrer(intervalleSuivi, [this] { tic(); });
  relire();
}

void AssistantPage::arreterSuivi() { minuterie_->arreter(); }

// Asks for the job's state once and applies the reply. Ticks do not wait for replies, so several
// calls can be in flight; the job's id and a rising number decide which reply still counts.
QCoro::Task<> AssistantPage::relire() {
  if (!travail_) {
    arreterSuivi();
    co_return;
  }
  QPointer<AssistantPage> moi(this);
  const QString id = travail_->id;
  const quint64 numero = ++relecturesDemandees_;
  Travail lu;
  try {
    lu = co_await entrees_.assistant->travail(id);
  } catch (const ErreurIa&) {
    // Silent: the next tick asks again.
    if (moi) ++moi->relecturesRecues_;
    co_return;
  }
  if (!moi) co_return;
  ++moi->relecturesRecues_;
  // Only for the job still followed, never after a later reply or its end.
  if (!moi->travail_ || moi->travail_->id != id || moi->travail_->etat == EtatTravail::echec) co_return;
  // Drops a reply overtaken by a newer one. If polls 4 and 5 are both out and 5 answers first,
  // relectureAppliquee_ is 5 and the late reply to 4 is ignored.
  if (numero <= moi->relectureAppliquee_) co_return;
  moi->relectureAppliquee_ = numero;
  if (lu.etat == EtatTravail::fait) {
    moi->arreterSuivi();
    // Cleared before the answer is shown: another reply for the same job then finds no travail_
    // and cannot add the message twice.
    moi->travail_.reset();
    if (lu.message) {
      moi->messages_.append(*lu.message);
      if (moi->messages_.size() == 1) moi->majMessages();
      else moi->ajouterVueMessage(*lu.message);
    }
    moi->majTravail();
    moi->majComposeur();
    moi->versLeBas();
    co_return;
  }
  // A failed job is no longer polled but stays in travail_, which lets the views show its state
  // while occupe() allows a new request.
  if (lu.etat == EtatTravail::echec) moi->arreterSuivi();
  moi->travail_ = std::move(lu);
  moi->majTravail();
  moi->majComposeur();
}

// --- Attachments and voice notes ---------------------------------------------------------------

QCoro::Task<> AssistantPage::joindre() {
  if (!entrees_.appareil || occupe()) co_return;
  const auto choix = co_await choix_fichier::attendre(this, [this] { return entrees_.appareil->choisirPiecesIa(); },
                                                      {.tropGros = fichiers_ia::tropVolumineux()});
  // A selection dismissed without a refusal ends in silence. A refusal that comes with no file
  // goes on, so that its notice is shown.
  if (!choix || (choix->choisi.isEmpty() && !choix->refus)) co_return;
  std::optional<QString> dernierAvis = choix->refus;
  for (const FichierRecu& f : choix->choisi) {
    std::optional<QString> texte;
    try {
      // Each file has three possible ends: its text is joined, its bytes are joined when the AI
      // reads that type, or it is refused by name. One refused file does not stop the others, and
      // only the last refusal is shown.
      texte = fichiers_ia::texteDe(f);
    } catch (const ErreurTailleImport&) {
      dernierAvis = fichiers_ia::tropVolumineux();
      continue;
    }
    if (texte) {
      // The cut applies to the file's own text; the heading with its name is added afterwards and
      // does not count.
      const QString corps = texte->left(texteJointMax);
      pieces_.append({PieceIa::deTexte(QStringLiteral("Fichier « ") + f.nom + QStringLiteral(" » :\n") + corps),
                      f.nom});
    } else if (fichiers_ia::luParIa(f.type)) {
      pieces_.append({PieceIa{.media = f.type, .contenu = f.octets, .nom = f.nom}, f.nom});
    } else {
      dernierAvis = texteIu("Ce fichier n'est pas lu par l'IA : ", "This file is not read by the AI: ") + f.nom;
    }
  }
  if (dernierAvis) setAvis(dernierAvis);
  majComposeur();
}

// One button, two steps: the first tap starts the recording, the next stops it and adds the note
// to the attachments. enregistrement_ changes only after the device has answered.
QCoro::Task<> AssistantPage::vocal() {
  // Copied into a local because the recording may have to be cancelled after the page, and
  // entrees_ with it, is gone.
  Appareil* appareil = entrees_.appareil;
  if (!appareil) co_return;
  QPointer<AssistantPage> moi(this);
  if (!enregistrement_) {
    if (occupe()) co_return;
    const bool demarre = co_await appareil->demarrerAudio(false);
    if (!moi) {
      // The screen went while the microphone opened: nothing is kept.
      if (demarre) co_await appareil->annulerAudio();
      co_return;
    }
    enregistrement_ = demarre;
    if (!demarre) setAvis(texteIu("Le micro n'est pas accessible.", "The microphone is not available."));
    majComposeur();
    co_return;
  }
  const std::optional<FichierRecu> note = co_await appareil->arreterAudio();
  if (!moi) co_return;
  enregistrement_ = false;
  if (note) {
    // A recording whose type is not among those the AI reads is sent as "audio/mp4". When the
    // device gives no note, only the recording state changes.
    const QString media = fichiers_ia::luParIa(note->type) ? note->type : QStringLiteral("audio/mp4");
    const QString nom = texteIu("Note vocale", "Voice note");
    pieces_.append({PieceIa{.media = media, .contenu = note->octets, .nom = nom}, nom});
  }
  majComposeur();
}

void AssistantPage::retirerPiece(int index) {
  // An index that no longer matches an attachment, after a second tap for instance, is ignored.
  if (index < 0 || index >= pieces_.size()) return;
  pieces_.removeAt(index);
  majComposeur();
}

void AssistantPage::setAvis(std::optional<QString> avis, std::optional<QString> aOuvrir) {
  avis_ = std::move(avis);
  // The path lives only with its notice: clearing the notice clears it too, and a notice given
  // without a path drops the earlier one.
  aOuvrir_ = avis_ ? std::move(aOuvrir) : std::nullopt;
  majAvis();
}

// --- AI documents -----------------------------------------------------------------------------

void AssistantPage::ouvrirDocuments() {
  // A second tap does not stack another documents page over the first.
  if (documents_ || !entrees_.assistant) return;
  auto* page = new DocumentsIaPage(entrees_.assistant, entrees_.appareil, entrees_.ia);
  documents_ = page;
  // Adding the page to the stack gives it a parent, so it is destroyed with the screen if it is
  // never closed.
  pile_->addWidget(page);
  pile_->setCurrentWidget(page);
  QPointer<AssistantPage> moi(this);
  connect(page, &DocumentsIaPage::fermee, this, [moi, page] {
    if (!moi) return;
    moi->pile_->setCurrentWidget(moi->principal_);
    // Only takes the page out of the stack; it still exists until the deferred deletion below.
    moi->pile_->removeWidget(page);
    // Its back button is the tap running now.
    page->deleteLater();
  });
}

}  // namespace tessamuro
