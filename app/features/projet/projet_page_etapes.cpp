// The project page's steps past the questionnaire: moving between them, the
// views they host and the actions of the collection and data steps, and
// publishing the questionnaire of a project of the folder.
#include "features/projet/projet_page.h"

#include "appareil.h"
#include "design/alerte.h"
#include "design/dialogue.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/texte.h"
#include "features/analyse/analyse_etat.h"
#include "features/audio/audios_page.h"
#include "features/analyse/analyse_vue.h"
#include "features/carte/carte_page.h"
#include "features/collecte/fiches_page.h"
#include "features/collecte/pieces_jointes_page.h"
#include "features/collecte/saisie_page.h"
#include "features/collecte/suivi_enqueteurs_page.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/donnees_vue.h"
#include "features/donnees/export_dialogue.h"
#include "features/echantillon/echantillon_page.h"
#include "features/projet/etapes_projet.h"
#include "features/projet/projet_page_outils.h"
#include "features/rapport/rapport_etat.h"
#include "features/rapport/rapport_page.h"
#include "features/questionnaire/editeur_etat.h"
#include "l10n/texte_iu.h"
#include "projet/enregistrements.h"
#include "projet/erreur_projet.h"
#include "systeme/copies_ouvertes.h"

#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

namespace tessamuro {

namespace ep = etapes_projet;
using projet_page_outils::avecFichier;
using projet_page_outils::bouton;
using projet_page_outils::boutonIcone;

QList<int> ProjetPage::etapesPermises() const { return ep::etapesPermises(entrees_.questionnaireSeul, monRole_); }

void ProjetPage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  montrerEtapeDifferee();
}

void ProjetPage::montrerEtapeDifferee() {
  if (!etapeDifferee_) return;
  const int etape = *etapeDifferee_;
  etapeDifferee_.reset();
  QPointer<ProjetPage> moi(this);
  QTimer::singleShot(0, this, [moi, etape] {
    if (!moi || !moi->isVisible()) return;
    // The step's states are made; the overview, when it was shown, stays.
    const bool ensemble = moi->vueEnsemble_;
    moi->montrerEtape(etape);
    moi->vueEnsemble_ = ensemble;
  });
}

void ProjetPage::choisirEtape(int position) {
  const QList<int> permises = etapesPermises();
  if (position >= 0 && position < permises.size()) montrerEtape(permises[position]);
}

void ProjetPage::montrerEtape(int etape) {
  if (!resume_) return;
  etape = ep::etapeAdmise(etape, etapesPermises());
  vueEnsemble_ = false;
  // Showing any step, the analysis again included, closes its sub-views.
  fermerGraphique();
  fermerCodage();
  if (etape != ep::collecte) messageCollecte_.reset();
  if (etape >= ep::collecte && editeur_) editeur_->enregistrerMaintenant();
  if (etape == ep::collecte) lireCollecte();
  if (etape >= ep::donnees) {
    if (!donnees_) {
      // A national survey's table takes seconds to read: on a worker.
      donnees_ = std::make_unique<DonneesEtat>(entrees_.chemin, DonneesEtat::SurUnTravailleur{});
      // The header's status line follows the data; the view follows it by itself.
      connect(donnees_.get(), &DonneesEtat::changed, minuterieEntete_, qOverload<>(&QTimer::start));
      // Once read, the step's view and its actions are made.
      connect(donnees_.get(), &DonneesEtat::changed, this, [this] {
        if (lectureMontree_ && !donneesEnLecture() && !rapportEnLecture()) {
          lectureMontree_ = false;
          minuterie_->start();
        }
      });
    } else if (!donnees_->chargement()) {
      // What other steps wrote shows once read again, on a worker: the
      // table shown stays meanwhile. A first read under way is recent enough.
      donnees_->fermerMessage();
      donnees_->relireAilleurs();
    }
  }
  if (etape == ep::analyse && !analyse_) {
    analyse_ = std::make_unique<AnalyseEtat>(*donnees_, moteur());
    connect(analyse_.get(), &AnalyseEtat::changed, minuterieEntete_, qOverload<>(&QTimer::start));
    if (rapport_) rapport_->suivreAnalyse(*analyse_);
  }
  if (etape == ep::rapport) {
    if (!rapport_) {
      // A file held by another program is waited for on a worker.
      rapport_ = std::make_unique<RapportEtat>(*donnees_, RapportEtat::SurUnTravailleur{});
      if (analyse_) rapport_->suivreAnalyse(*analyse_);
      // The header's status line and export actions follow the report.
      connect(rapport_.get(), &RapportEtat::changed, minuterieEntete_, qOverload<>(&QTimer::start));
      // Once read, the step's view and its actions are made.
      connect(rapport_.get(), &RapportEtat::changed, this, [this] {
        if (lectureMontree_ && !donneesEnLecture() && !rapportEnLecture()) {
          lectureMontree_ = false;
          minuterie_->start();
        }
      });
    } else if (!rapport_->chargement()) {
      // What other steps saved shows once read again; the report shown stays meanwhile.
      rapport_->fermerMessage();
      rapport_->relireAilleurs();
    }
  }
  etape_ = etape;
  minuterie_->start();
}

QString ProjetPage::etatDeLEtape() const {
  // The desktop header falls back on the project's name, the compact one
  // (whose title is that name) on the step's label.
  const QString defaut = compact_ ? etapes().value(etape_).nom : resume_ ? resume_->nom : QString();
  const Tableau* tableau = donnees_ && donnees_->tableau() ? &*donnees_->tableau() : nullptr;
  switch (etape_) {
    case ep::questionnaire:
      return editeur_ ? etatDuQuestionnaire() : defaut;
    case ep::collecte:
      return !compact_ && collecte_ && collecte_->versionPubliee >= 1
                 ? ep::etatDeLaCollecte(collecte_->versionPubliee, int(collecte_->suivi.attendues))
                 : defaut;
    case ep::donnees:
      return ep::etatDesDonnees(tableau, defaut);
    case ep::analyse:
      if (const std::optional<QString> sousVue = etatDeLaSousVue()) return *sousVue;
      if (!analyse_) return defaut;
      return ep::etatDeLAnalyse(tableau, analyse_->lignes().size(), donnees_->filtres().size(), defaut);
    case ep::rapport:
      return rapport_ ? ep::etatDuRapport(rapport_->rapport() ? &*rapport_->rapport() : nullptr, defaut) : defaut;
    default:
      return defaut;
  }
}

// --- Views of the steps ------------------------------------------------------------------------

QWidget* ProjetPage::barreBasse() {
  const QList<int> permises = etapesPermises();
  // One step needs no navigation: an interviewer and a standalone questionnaire have none.
  if (permises.size() < 2) return nullptr;
  const QList<TmDestination> toutes = etapes();
  QList<TmDestination> destinations;
  for (int e : permises) destinations << toutes.value(e);
  auto* barre = new TmBarreBasse(destinations);
  barre->setObjectName(QStringLiteral("projet-navigation"));
  barre->setIndex(ep::positionDe(etape_, permises));
  barre->setSurChoix([this](int position) { choisirEtape(position); });
  return barre;
}

QList<QWidget*> ProjetPage::actionsEtape(bool compact) {
  QList<QWidget*> actions;
  // On the desktop the collection step's header starts an interview and sends
  // the file; every other tool, and these two on a phone, are the dashboard's.
  if (etape_ == ep::collecte && !compact && entrees_.appareil && collecte_ && collecte_->versionPubliee >= 1) {
    actions << bouton(texteIu("Envoyer le fichier projet", "Send the project file"), TmGenreBouton::secondaire,
                      QStringLiteral("share"), QStringLiteral("collecte-envoyer"), [this] { envoyerFichier(); });
    actions << bouton(texteIu("Commencer un entretien", "Start an interview"), TmGenreBouton::principal,
                      QStringLiteral("play_arrow"), QStringLiteral("collecte-saisir"), [this] { saisir(); });
  }
  if (etape_ == ep::donnees && donnees_) {
    // Offered while the table has variables, which an import may change
    // without a rebuild: their visibility follows the data state.
    const auto avecVariables = [this](QWidget* w) {
      w->setVisible(donnees_ && donnees_->tableau() && !donnees_->tableau()->variables().isEmpty());
    };
    const auto donnee = [&](const QString& libelle, TmGenreBouton genre, const QString& icone, const QString& cle,
                            std::function<void()> faire) {
      QWidget* w = compact ? static_cast<QWidget*>(boutonIcone(icone, libelle, cle, std::move(faire)))
                           : bouton(libelle, genre, icone, cle, std::move(faire));
      avecVariables(w);
      majActions_.emplace_back(w, avecVariables);
      actions << w;
    };
    donnee(texteIu("Historique", "History"), TmGenreBouton::secondaire, QStringLiteral("history"),
           QStringLiteral("donnees-historique"), [this] {
             if (donnees_) donnees_dialogues::ouvrirHistorique(this, *donnees_);
           });
    // Only a role that changes the data imports or derives a variable.
    if (ep::modifie(monRole_)) {
      donnee(texteIu("Importer un fichier", "Import a file"), TmGenreBouton::secondaire, QStringLiteral("upload"),
             QStringLiteral("donnees-importer"), [this] { importer(); });
      donnee(texteIu("Nouvelle variable", "New variable"), TmGenreBouton::principal, QStringLiteral("add"),
             QStringLiteral("donnees-nouvelle"), [this] {
               if (donnees_) donnees_dialogues::ouvrirNouvelleVariable(this, *donnees_);
             });
    }
  }
  if (etape_ == ep::analyse && analyse_) {
    actions << actionsAnalyse(compact);
  }
  if (etape_ == ep::rapport && rapport_ && rapport_->rapport() && !donneesEnLecture() && !rapportEnLecture() &&
      entrees_.appareil &&
      ep::peutExporter(monRole_)) {
    const QString pdf = texteIu("Exporter en PDF", "Export as PDF");
    const QString word = texteIu("Exporter en Word", "Export as Word");
    if (compact) {
      actions << boutonIcone(QStringLiteral("picture_as_pdf"), pdf, QStringLiteral("rapport-pdf"),
                             [this] { exporterRapport(false); });
      actions << boutonIcone(QStringLiteral("description"), word, QStringLiteral("rapport-word"),
                             [this] { exporterRapport(true); });
    } else {
      actions << bouton(pdf, TmGenreBouton::secondaire, QStringLiteral("picture_as_pdf"), QStringLiteral("rapport-pdf"),
                        [this] { exporterRapport(false); });
      actions << bouton(word, TmGenreBouton::principal, QStringLiteral("description"), QStringLiteral("rapport-word"),
                        [this] { exporterRapport(true); });
    }
  }
  return actions;
}

bool ProjetPage::donneesEnLecture() const { return donnees_ && donnees_->chargement(); }

bool ProjetPage::rapportEnLecture() const { return rapport_ && rapport_->chargement(); }

QWidget* ProjetPage::vueLectureDonnees() {
  lectureMontree_ = true;
  return donnees_dialogues::panneauLecture();
}

QWidget* ProjetPage::vueEtape(bool compact) {
  if ((etape_ >= ep::donnees && donneesEnLecture()) || (etape_ == ep::rapport && rapportEnLecture()))
    return vueLectureDonnees();
  switch (etape_) {
    case ep::collecte:
      return vueCollecte(compact);
    case ep::donnees: {
      DonneesVue::Actions a;
      // Only a role that changes the data imports; the view needs the callback.
      a.importer = ep::modifie(monRole_) ? std::function<void()>([this] { importer(); }) : [] {};
      if (ep::peutExporter(monRole_)) a.exporter = [this] { exporter(); };
      if (etapesPermises().contains(ep::collecte)) a.collecte = [this] { montrerEtape(ep::collecte); };
      else a.collecte = [] {};
      return new DonneesVue(*donnees_, compact, std::move(a));
    }
    case ep::analyse:
      return vueAnalyse(compact);
    default: {
      // The online identifier goes to the AI only where the project can be shared.
      const std::optional<QString> projetId =
          partageable() && resume_ ? std::optional(resume_->id) : std::nullopt;
      return new RapportVue(*rapport_, compact, entrees_.ia, projetId, resume_ ? resume_->nom : QString());
    }
  }
}

// --- Actions of the collection and data steps ---------------------------------------------------

void ProjetPage::saisir(const std::optional<QString>& brouillonId) {
  if (!entrees_.appareil || versionPubliee_ < 1) return;
  if (editeur_) editeur_->enregistrerMaintenant();
  auto* page = new SaisiePage(entrees_.chemin, *entrees_.appareil, entrees_.identifiantAppareil, brouillonId);
  connect(page, &SaisiePage::fermee, this, [this] {
    fermerPageOuverte();
    messageCollecte_.reset();
    montrerEtape(ep::collecte);
  });
  montrer(page);
}

void ProjetPage::ouvrirFiches(const std::optional<QString>& repondantId) {
  if (!entrees_.appareil) return;
  auto* page = new FichesPage(entrees_.chemin, *entrees_.appareil, repondantId);
  connect(page, &FichesPage::fermee, this, &ProjetPage::fermerEtRelire);
  montrer(page);
}

std::optional<QList<Repondant>> ProjetPage::lireRepondants() {
  try {
    return avecFichier(entrees_.chemin, [](FichierProjet& f) { return f.repondants(); });
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

void ProjetPage::fermerEtRelire() {
  fermerPageOuverte();
  // Corrections made from a record show in the data.
  if (donnees_) donnees_->relireAilleurs();
}

void ProjetPage::ouvrirCarte() {
  if (!entrees_.appareil) return;
  const std::optional<QList<Repondant>> repondants = lireRepondants();
  if (!repondants) return;
  // Drafts, paper sheets still to check among them, are not interviews yet:
  // the map neither shows nor counts them.
  QList<Repondant> entretiens;
  for (const Repondant& r : *repondants)
    if (!r.brouillon()) entretiens << r;
  EntreesCartePage e;
  e.sousTitre = resume_ ? resume_->nom : QString();
  e.points = carte_page::pointsDe(entretiens);
  e.sansPosition = qint64(entretiens.size()) - qint64(e.points.size());
  e.ouvrirFiche = [this](const QString& id) { ouvrirFiches(id); };
  e.ouvrirPage = [this](const QString& adresse) { entrees_.appareil->ouvrirSite(adresse); };
  auto* page = new CartePage(std::move(e));
  connect(page, &CartePage::fermee, this, &ProjetPage::fermerEtRelire);
  montrer(page);
}

void ProjetPage::ouvrirSuiviEnqueteurs() {
  if (!entrees_.appareil) return;
  std::optional<QList<Repondant>> repondants = lireRepondants();
  if (!repondants) return;
  auto* page = new SuiviEnqueteursPage(
      resume_ ? resume_->nom : QString(), std::move(*repondants), [this](const QString& id) { ouvrirFiches(id); },
      [this](const QString& adresse) { entrees_.appareil->ouvrirSite(adresse); });
  connect(page, &SuiviEnqueteursPage::fermee, this, &ProjetPage::fermerEtRelire);
  montrer(page);
}

void ProjetPage::ouvrirEchantillon() {
  if (!resume_ || entrees_.questionnaireSeul || !ep::prepareCollecte(monRole_)) return;
  EchantillonPage::Entrees e;
  e.chemin = entrees_.chemin;
  e.ia = entrees_.ia;
  if (partageable()) e.projetId = resume_->id;
  e.projetNom = resume_->nom;
  auto* page = new EchantillonPage(std::move(e));
  connect(page, &EchantillonPage::fermee, this, [this] {
    fermerPageOuverte();
    // A kept target is the collection's; strata and weights change what the data shows.
    lireCollecte();
    planResume_ = lirePlan();
    if (etape_ == ep::collecte && !vueEnsemble_) montrerEtape(ep::collecte);
    else minuterie_->start();
    if (donnees_) donnees_->relireAilleurs();
  });
  montrer(page);
}

void ProjetPage::ouvrirPiecesJointes() {
  if (!entrees_.appareil) return;
  auto* page = new PiecesJointesPage(entrees_.chemin, *entrees_.appareil);
  connect(page, &PiecesJointesPage::fermee, this, [this] { fermerPageOuverte(); });
  montrer(page);
}

void ProjetPage::ouvrirPapier(const std::optional<QString>& repondant) {
  if (!entrees_.papier) return;
  if (editeur_) editeur_->enregistrerMaintenant();
  QPointer<ProjetPage> moi(this);
  QWidget* page = entrees_.papier(entrees_.chemin, [moi] {
    if (!moi) return;
    moi->fermerPageOuverte();
    // Sheets read on paper are new interviews and answers.
    moi->montrerEtape(ep::collecte);
    if (moi->donnees_) moi->donnees_->relireAilleurs();
  });
  if (!page) return;
  montrer(page);
  if (auto* papier = qobject_cast<PapierPage*>(page); papier && repondant) papier->verifierRepondant(*repondant);
}

void ProjetPage::ouvrirAudios() {
  if (!entrees_.appareil) return;
  // The backend knows the project only when it can be shared.
  std::optional<QString> projetId;
  if (partageable() && resume_) projetId = resume_->id;
  auto* page = new AudiosPage({.chemin = entrees_.chemin, .appareil = entrees_.appareil, .ia = entrees_.ia,
                               .projetId = projetId});
  connect(page, &AudiosPage::fermee, this, [this] { fermerPageOuverte(); });
  montrer(page);
}

QCoro::Task<> ProjetPage::importer() {
  if (!donnees_ || donneesEnLecture() || !entrees_.appareil || !ep::modifie(monRole_)) co_return;
  co_await donnees_dialogues::ouvrirImport(this, *donnees_, *entrees_.appareil);
}

QCoro::Task<> ProjetPage::exporter() {
  if (!donnees_ || donneesEnLecture() || !entrees_.appareil || !ep::peutExporter(monRole_)) co_return;
  // Named before the call: GCC 12 released a conditional's value built inside
  // an awaited call twice, and the project's name with it.
  const QString titre = resume_ ? resume_->nom : QString();
  co_await donnees_dialogues::ouvrirExport(this, *donnees_, *entrees_.appareil, titre);
}

QCoro::Task<> ProjetPage::exporterRapport(bool word) {
  if (!rapport_ || donneesEnLecture() || rapportEnLecture() || !resume_ || !entrees_.appareil || !ep::peutExporter(monRole_)) co_return;
  co_await rapport_page::exporterRapport(this, *rapport_, *entrees_.appareil, resume_->nom, word);
}

// --- Publishing ----------------------------------------------------------------------------------

void ProjetPage::publier() {
  if (!editeur_) return;
  const bool enregistre = editeur_->enregistrerMaintenant();
  QPointer<ProjetPage> moi(this);
  if (entrees_.questionnaireSeul) {
    // A standalone questionnaire is published only once it is in a project.
    const bool enProjet = demanderPublierSeul();
    if (enProjet && moi && entrees_.enFaireUnProjet) entrees_.enFaireUnProjet();
    return;
  }
  const QString echec = texteIu("Le questionnaire n'a pas pu être publié. Réessayez.",
                                "The questionnaire could not be published. Try again.");
  // What is published must be what the file holds: a failed save publishes nothing.
  if (!enregistre) {
    montrerEtape(ep::collecte);
    messageCollecte_ = {echec, TmGenreAlerte::erreur};
    return;
  }
  if (editeur_->questionnaire.nombreQuestions() == 0) {
    direAucuneQuestion();
    return;
  }
  const bool oui = demanderPublication(editeur_->version, int(editeur_->points.size()));
  if (!oui || !moi) return;
  std::pair<QString, TmGenreAlerte> message{echec, TmGenreAlerte::erreur};
  try {
    const int numero = avecFichier(entrees_.chemin, [&](FichierProjet& f) {
      const int n = f.publierQuestionnaire();
      versionPubliee_ = f.versionPubliee();
      return n;
    });
    message = {texteIu("La version %1 est publiée. La collecte peut commencer.",
                       "Version %1 is published. Collection can start.")
                   .arg(numero),
               TmGenreAlerte::information};
  } catch (const std::exception&) {
  }
  montrerEtape(ep::collecte);
  messageCollecte_ = std::move(message);
}

// --- Sending the file and protecting it -----------------------------------------------------------

QCoro::Task<> ProjetPage::envoyerFichier() {
  if (!entrees_.appareil || !resume_) co_return;
  QPointer<ProjetPage> moi(this);
  const std::pair<QString, TmGenreAlerte> echec{
      texteIu("Le fichier projet n'a pas pu être envoyé. Réessayez.", "The project file could not be sent. Try again."),
      TmGenreAlerte::erreur};
  // The copy must hold every change: when they cannot be written, nothing is copied.
  const bool enregistre = (!editeur_ || editeur_->enregistrerMaintenant()) && Enregistrements::toutEnregistrer();
  if (!enregistre) {
    messageCollecte_ = echec;
    minuterie_->start();
    co_return;
  }
  const QString nom = copies_ouvertes::espacerInterdits(resume_->nom) + QStringLiteral(".tessamuro");
  std::optional<std::pair<QString, TmGenreAlerte>> message;
  try {
    if (co_await entrees_.appareil->envoyerFichier(entrees_.chemin, nom))
      message = {texteIu("Le fichier projet est prêt. Sur l'autre appareil, choisissez « Ouvrir un fichier » : "
                         "les entretiens s'ajoutent au projet.",
                         "The project file is ready. On the other device, choose “Open a file”: the interviews are "
                         "added to the project."),
                 TmGenreAlerte::information};
  } catch (const std::exception&) {
    message = echec;
  }
  if (!message || !moi) co_return;
  moi->messageCollecte_ = std::move(message);
  moi->minuterie_->start();
}

void ProjetPage::proteger() {
  QPointer<ProjetPage> moi(this);
  const bool change = demanderProtection();
  if (!change || !moi) return;
  lire();
  minuterie_->start();
}

}  // namespace tessamuro
