// The project page's collection step: the dashboard built over the
// collection state with the page's actions as its callbacks, the reading of
// that state, the discarding of a draft and quality control.
#include "features/projet/projet_page.h"

#include "design/dialogue.h"
#include "design/texte.h"
#include "features/collecte/collecte_page.h"
#include "features/collecte/qualite_page.h"
#include "features/projet/etapes_projet.h"
#include "features/projet/projet_page_outils.h"
#include "l10n/texte_iu.h"
#include "projet/erreur_projet.h"
#include "projet/memoire_projets.h"
#include "serveur/assistant_supabase.h"
#include "systeme/travailleurs.h"

#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

#include <filesystem>

namespace tessamuro {

namespace ep = etapes_projet;
using projet_page_outils::avecFichier;
using projet_page_outils::bouton;

namespace projet_page {

bool confirmerAbandon(QWidget* parent, qint64 numero) {
  TmDialogue dialogue(texteIu("Abandonner l'entretien %1 ?", "Discard interview %1?").arg(numero),
                      new TmTexte(texteIu("Ses réponses ne seront plus comptées. Elles restent dans le fichier projet.",
                                          "Its answers will no longer be counted. They stay in the project file."),
                                  TmTypo::corps, TmCouleur::onSurfaceVariant),
                      parent);
  dialogue.setObjectName(QStringLiteral("dialogue-abandon"));
  dialogue.setActions({bouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret, {}, QStringLiteral("annuler"),
                              [&dialogue] { dialogue.reject(); }),
                       bouton(texteIu("Abandonner", "Discard"), TmGenreBouton::principal, QStringLiteral("delete"),
                              QStringLiteral("abandonner-confirmer"), [&dialogue] { dialogue.accept(); })});
  return dialogue.exec() == QDialog::Accepted;
}

}  // namespace projet_page

namespace {

// What a worker read of the collection, and what its copy of the memory of
// project files learnt.
struct CollecteLue {
  std::optional<EtatCollecte> etat;
  MemoireProjets memoire;
};

CollecteLue lireCollecteSur(const QString& chemin, MemoireProjets memoire) {
  CollecteLue lu;
  {
    const MemoireProjets::Portee portee(memoire);
    try {
      lu.etat = EtatCollecte::lire(chemin);
    } catch (const std::exception&) {
    }
  }
  lu.memoire = std::move(memoire);
  return lu;
}

}  // namespace

qint64 ProjetPage::repondantsConnus() const {
  qint64 n = resume_ ? resume_->nombreRepondants : 0;
  if (collecte_) {
    const Suivi& s = collecte_->suivi;
    n = std::max(n, s.recues + s.nombreRefus + qint64(s.brouillons.size()));
  }
  return n;
}

void ProjetPage::lireCollecte() {
  ++demandesCollecte_;
  if (repondantsConnus() < repondantsDifferes) {
    std::optional<EtatCollecte> lue;
    bool ailleurs = false;
    try {
      avecFichier(entrees_.chemin, [&](FichierProjet& f) {
        // The quota groups read the whole data table: a wide one on a worker too.
        ailleurs = EtatCollecte::cellulesDesQuotas(f) >= cellulesDifferees;
        if (!ailleurs) lue = EtatCollecte::lire(f);
      });
    } catch (const std::exception&) {
    }
    if (!ailleurs) {
      // What a worker still reads is for an older request.
      collecteEnLecture_ = false;
      collecte_ = std::move(lue);
      if (collecte_) versionPubliee_ = collecte_->versionPubliee;
      return;
    }
  }
  collecteEnLecture_ = true;
  if (!collecteLancee_) lireCollecteAilleurs();
}

// One worker at a time: a reading asked for while it runs is made when it
// ends, so that the figures shown are never older than the last request.
QCoro::Task<> ProjetPage::lireCollecteAilleurs() {
  QPointer<ProjetPage> moi(this);
  collecteLancee_ = true;
  const QString chemin = entrees_.chemin;
  for (;;) {
    const quint64 demande = demandesCollecte_;
    CollecteLue lu =
        co_await QtConcurrent::run(travailleurs::pool(), &lireCollecteSur, chemin, MemoireProjets::copie());
    // What the worker learnt of the file holds even when the page is gone.
    MemoireProjets::courante().reprendre(lu.memoire);
    if (!moi) co_return;
    if (!collecteEnLecture_) break;  // read at once since
    if (demande != demandesCollecte_) continue;
    collecteEnLecture_ = false;
    collecte_ = std::move(lu.etat);
    if (collecte_) versionPubliee_ = collecte_->versionPubliee;
    minuterie_->start();
    break;
  }
  collecteLancee_ = false;
}

QWidget* ProjetPage::vueCollecte(bool compact, bool simple) {
  const bool enqueteur = monRole_ == QLatin1String("enqueteur");
  CollecteVue::Parametres p;
  p.enqueteur = enqueteur && !simple;
  p.simple = simple;
  p.etat = collecte_;
  p.enLecture = collecteEnLecture_;
  p.telephone = compact;
  if (entrees_.appareil) {
    p.onCommencer = [this] { saisir(); };
    p.onReprendre = [this](const Repondant& r) { saisir(r.id); };
    p.onEnvoyer = [this] { envoyerFichier(); };
  }
  p.onAbandonner = [this](const Repondant& r) { abandonner(r); };
  if (entrees_.papier) p.onVerifier = [this](const Repondant& r) { ouvrirPapier(r.id); };
  // A role without the questionnaire step neither edits nor publishes it.
  if (etapesPermises().contains(ep::questionnaire)) {
    p.onPublier = [this] { publier(); };
    p.onQuestionnaire = [this] { montrerEtape(ep::questionnaire); };
  }
  p.messageCollecte = messageCollecte_;
  p.onFermerMessage = [this] {
    messageCollecte_.reset();
    minuterie_->start();
  };
  if (!simple) {
    if (!enqueteur) {
      if (ep::prepareCollecte(monRole_) && !entrees_.questionnaireSeul) p.onEchantillon = [this] { ouvrirEchantillon(); };
      p.onQualite = [this] { ouvrirQualite(); };
      if (entrees_.appareil) p.onSuiviEnqueteurs = [this] { ouvrirSuiviEnqueteurs(); };
    }
    if (entrees_.papier) p.onPapier = [this] { ouvrirPapier(); };
    if (entrees_.appareil) {
      p.onCarte = [this] { ouvrirCarte(); };
      p.onFiches = [this] { ouvrirFiches(); };
      p.onAudios = [this] { ouvrirAudios(); };
      p.onPiecesJointes = [this] { ouvrirPiecesJointes(); };
    }
  }
  return new CollecteVue(std::move(p));
}

void ProjetPage::abandonner(const Repondant& brouillon) {
  QPointer<ProjetPage> moi(this);
  const bool oui = demanderAbandon(brouillon.numero);
  if (!oui || !moi) return;
  try {
    avecFichier(entrees_.chemin, [&](FichierProjet& f) { f.supprimerRepondant(brouillon.id); });
  } catch (const std::exception&) {
    messageCollecte_ = {texteIu("L'entretien n'a pas pu être abandonné. Réessayez.",
                                "The interview could not be discarded. Try again."),
                        TmGenreAlerte::erreur};
  }
  lireCollecte();
  minuterie_->start();
}

void ProjetPage::ouvrirQualite() {
  if (!resume_ || monRole_ == QLatin1String("enqueteur")) return;
  std::function<void()> avisIa;
  if (entrees_.assistantIa) {
    QPointer<ProjetPage> moi(this);
    avisIa = [moi] {
      if (!moi || !moi->entrees_.assistantIa) return;
      // In the language the quality screen shows at that moment.
      const QString demande = texteIu(
          "Examine tous les entretiens et toutes les réponses du projet. Donne ton avis sur la qualité de la collecte "
          "et la cohérence des réponses : entretiens douteux, réponses contradictoires ou impossibles, durées "
          "anormales, enquêteurs à revoir, et ce qu'il faut vérifier en priorité.",
          "Examine all the interviews and answers of the project. Give your opinion on the quality of the data "
          "collection and the consistency of the answers: doubtful interviews, contradictory or impossible answers, "
          "unusual durations, interviewers to check, and what to verify first.");
      moi->entrees_.assistantIa(moi->entrees_.chemin, demande, nomPartie(PartieIa::qualite));
    };
  }
  auto* page = new QualitePage(entrees_.chemin, std::move(avisIa));
  connect(page, &QualitePage::fermee, this, [this] {
    fermerPageOuverte();
    // Assignments and draws change no figure, but interviews may have arrived meanwhile.
    lireCollecte();
    minuterie_->start();
  });
  montrer(page);
}

}  // namespace tessamuro
