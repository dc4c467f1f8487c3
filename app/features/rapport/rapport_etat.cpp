/*
 * Holds the report step of a project in memory and writes each edit back through a short opening
 * of the project file. What is read, on the window's thread or on a worker, is installed by
 * prendre(), which also settles the chosen part and notifies. Edits build a new Rapport from the
 * current one and hand it to ecrire(), which replaces the report in memory only after the file
 * took it. Two counters, touched on the window's thread alone, let the worker's loop recognise a
 * read that was overtaken. Listeners get the bare signal changed() and ask the getters again.
 */
#include "features/rapport/rapport_etat.h"

#include "l10n/texte_iu.h"
#include "projet/erreur_fichier.h"
#include "projet/fichier_projet.h"
#include "projet/memoire_projets.h"
#include "systeme/identifiants.h"
#include "systeme/travailleurs.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace tessamuro {

namespace {

std::optional<MoteurNatif> moteurNatif() { return Moteur::natif() ? std::optional(*Moteur::natif()) : std::nullopt; }

}  // namespace

RapportEtat::RapportEtat(DonneesEtat& donnees, QObject* parent) : RapportEtat(donnees, moteurNatif(), parent) {}

RapportEtat::RapportEtat(DonneesEtat& donnees, std::optional<MoteurNatif> moteur, QObject* parent)
    : QObject(parent), donnees_(&donnees), moteur_(std::move(moteur)) {
  // New data or filters: the screen composes again; the report is not reread.
  abonnement_ = connect(&donnees, &DonneesEtat::changed, this, &RapportEtat::notifier);
  // The notification sent from here reaches no outside listener, as nobody can have connected yet:
  // the creator looks at the getters instead.
  relire();
}

RapportEtat::RapportEtat(DonneesEtat& donnees, SurUnTravailleur, QObject* parent)
    : QObject(parent), donnees_(&donnees), moteur_(moteurNatif()), chargement_(true) {
  abonnement_ = connect(&donnees, &DonneesEtat::changed, this, &RapportEtat::notifier);
  // Counted before the coroutine starts. That coroutine runs at once up to its first wait, so
  // lectureAilleurs_ is already true when the constructor returns.
  ++demandes_;
  lireSurUnTravailleur();
}

RapportEtat::~RapportEtat() = default;

QString RapportEtat::texteSuppressionEchouee() {
  return texteIu("Le résultat n'a pas pu être supprimé. Réessayez.", "The result could not be deleted. Try again.");
}

std::optional<SectionRapport> RapportEtat::section() const {
  if (!rapport_ || rapport_->sections.isEmpty()) return std::nullopt;
  // An id that matches no part is no error: the search falls through to the first part.
  if (idChoisi_)
    for (const SectionRapport& s : rapport_->sections)
      if (s.id == *idChoisi_) return s;
  return rapport_->sections.first();
}

std::optional<Atelier> RapportEtat::atelier() const {
  if (!moteur_ || !donnees_ || !donnees_->tableau()) return std::nullopt;
  const Tableau& t = *donnees_->tableau();
  return Atelier(*moteur_, t, t.vue(donnees_->filtres()));
}

void RapportEtat::suivreAnalyse(AnalyseEtat& analyse) {
  // Following again must first drop the former connection, otherwise one arriving result would
  // notify twice.
  disconnect(abonnementAnalyse_);
  analyse_ = &analyse;
  abonnementAnalyse_ = connect(&analyse, &AnalyseEtat::resultatGarde, this, &RapportEtat::notifier);
}

SourceResultats RapportEtat::source() const {
  if (!analyse_) return {};
  // The lambda holds a QPointer, not this state: once the analysis step is gone, a cited result
  // reads as failed and not as pending, so nobody waits for it.
  return [analyse = analyse_](const Recette& recette) -> ResultatObtenu {
    if (!analyse) return {};
    const AnalyseEtat::Demande d = analyse->demander(recette);
    if (d.calcul != nullptr) return {d.calcul->resultat, false};
    return {std::nullopt, d.enCours};
  };
}

QCoro::Task<> RapportEtat::resultatsPrets() {
  QPointer<RapportEtat> moi = this;
  while (moi && analyse_ && rapport_) {
    const SourceResultats s = source();
    bool enCours = false;
    // There is no break at the first pending result: asking is also what requests a missing one,
    // so each cited result must be asked. With two pending, the first arrival wakes the loop,
    // which finds the other pending and waits again.
    for (const QString& id : rapport_->inseres()) {
      const auto g = std::find_if(gardes_.cbegin(), gardes_.cend(), [&](const Garde& x) { return x.id == id; });
      if (g != gardes_.cend() && s(g->recette).enCours) enCours = true;
    }
    if (!enCours) co_return;
    co_await qCoro(analyse_.data(), &AnalyseEtat::resultatGarde);
  }
}

void RapportEtat::avecFichier(const std::function<void(FichierProjet&)>& action) {
  FichierProjet::avec(donnees_ ? donnees_->chemin() : QString(), action);
}

void RapportEtat::notifier() {
  // The only place that emits changed(), so the flag set by dispose() silences late reads and
  // writes too.
  if (!dispose_) emit changed();
}

struct RapportEtat::Lecture {
  bool lu = false;
  // The outer optional tells whether the report was read, the inner one whether the project has a
  // report. An outer value holding nothing therefore clears the report shown, while an empty outer
  // one leaves it.
  std::optional<std::optional<Rapport>> rapport;
  std::optional<QList<Garde>> gardes;
  std::optional<QList<ActionJournal>> journal;
};

void RapportEtat::lireDans(FichierProjet& f, Lecture& l) {
  l.rapport = rapport::lireRapport(f);
  l.gardes = rapport::lireGardes(f);
  l.journal = f.historique();
}

void RapportEtat::relire() {
  Lecture l;
  l.lu = sansErreurDeFichier([&] { avecFichier([&](FichierProjet& f) { lireDans(f, l); }); });
  prendre(std::move(l));
}

void RapportEtat::relireAilleurs() {
  // Counted even while a worker is running: no second worker starts, but the running loop sees
  // that the number moved and reads once more.
  ++demandes_;
  if (!lectureAilleurs_) lireSurUnTravailleur();
  if (echec_ && !rapport_ && !chargement_) {
    // The failure's screen gives way to the wheel while the worker tries.
    chargement_ = true;
    notifier();
  }
}

QCoro::Task<> RapportEtat::lireSurUnTravailleur() {
  QPointer<RapportEtat> moi(this);
  lectureAilleurs_ = true;
  const QString chemin = donnees_ ? donnees_->chemin() : QString();
  for (;;) {
    // Both counters are noted before the worker starts. If changements_ is 7 here and a write
    // makes it 8 meanwhile, the result is dropped and the file read again.
    const quint64 demande = demandes_, changements = changements_;
    // Inside a copy of the memory of project files (the file's check, its
    // password), handed back with what it learnt.
    auto [lecture, memoire] =
        co_await QtConcurrent::run(travailleurs::pool(), [chemin, memoire = MemoireProjets::copie()]() mutable {
          Lecture l;
          {
            const MemoireProjets::Portee portee(memoire);
            try {
              l.lu = sansErreurDeFichier(
                  [&] { FichierProjet::avec(chemin, [&](FichierProjet& f) { lireDans(f, l); }); });
            } catch (const std::exception&) {
              // Out of memory, or any other failure: as a file that cannot be read.
              l = Lecture{};
            }
          }
          return std::pair{std::move(l), std::move(memoire)};
        });
    // What the worker learnt of the file holds even when the state is gone.
    MemoireProjets::courante().reprendre(memoire);
    if (!moi) co_return;
    // Asked again, or the report written or read since the worker began:
    // what it read may be older than what is shown.
    if (demandes_ != demande || changements_ != changements) continue;
    // Cleared before prendre(), which notifies: a listener calling relireAilleurs() from there
    // must be able to start a new worker, since this loop is about to end.
    lectureAilleurs_ = false;
    prendre(std::move(lecture));
    co_return;
  }
}

void RapportEtat::prendre(Lecture l) {
  // Makes any worker read begun earlier stale.
  ++changements_;
  chargement_ = false;
  // Each field takes its new value as soon as it is read: a failure half-way
  // keeps the new values of the reads that succeeded.
  if (l.rapport) rapport_ = std::move(*l.rapport);
  if (l.gardes) gardes_ = std::move(*l.gardes);
  if (l.journal) journal_ = std::move(*l.journal);
  echec_ = !l.lu;
  const bool connu = rapport_ && idChoisi_ &&
                     std::any_of(rapport_->sections.cbegin(), rapport_->sections.cend(),
                                 [&](const SectionRapport& s) { return s.id == *idChoisi_; });
  // The chosen part survives a reread as long as its id exists. Otherwise the choice goes to the
  // first part citing a result, else to the first part, and to none without parts.
  if (!connu) {
    idChoisi_.reset();
    if (rapport_ && !rapport_->sections.isEmpty()) {
      const auto cite = std::find_if(rapport_->sections.cbegin(), rapport_->sections.cend(),
                                     [](const SectionRapport& s) { return !s.resultats.isEmpty(); });
      idChoisi_ = (cite != rapport_->sections.cend() ? *cite : rapport_->sections.first()).id;
    }
  }
  notifier();
}

bool RapportEtat::ecrire(const Rapport& nouveau) {
  const bool reussi = sansErreurDeFichier([&] {
    avecFichier([&](FichierProjet& f) { rapport::enregistrerRapport(f, nouveau); });
  });
  if (reussi) {
    rapport_ = nouveau;
    ++changements_;
  }
  echec_ = !reussi;
  notifier();
  return reussi;
}

void RapportEtat::choisir(const QString& id) {
  idChoisi_ = id;
  message_.reset();
  notifier();
}

void RapportEtat::ajouter(const QString& titre, bool sousPartie) {
  if (!rapport_) return;
  SectionRapport nouvelle;
  nouvelle.id = identifiants::nouvelIdentifiant();
  nouvelle.titre = titre;
  nouvelle.niveau = sousPartie ? 1 : 0;
  const std::optional<SectionRapport> choisie = section();
  const std::optional<QString> ancre =
      choisie && !choisie->journal ? std::optional(choisie->id) : std::nullopt;
  // The new part is chosen only after a successful write, so a failure keeps the former choice.
  // ecrire() has already notified with that one, hence the second notification.
  if (ecrire(rapport_->ajouter(nouvelle, ancre))) {
    idChoisi_ = nouvelle.id;
    notifier();
  }
}

// The part is handed over whole: a caller must start from its current version, or changes made
// since its copy are undone.
void RapportEtat::modifier(const SectionRapport& section) {
  if (rapport_) ecrire(rapport_->remplacer(section));
}

void RapportEtat::basculer(const QString& idGarde) {
  const std::optional<SectionRapport> choisie = section();
  if (!rapport_ || !choisie || choisie->journal) return;
  ecrire(rapport_->basculer(choisie->id, idGarde));
}

void RapportEtat::supprimerGarde(const QString& idGarde) {
  const bool reussi = sansErreurDeFichier([&] { avecFichier([&](FichierProjet& f) { rapport::retirerGarde(f, idGarde); }); });
  if (!reussi) {
    echec_ = true;
    // The reread may succeed and clear the flag: the message still tells
    // that the result is there because its deletion failed.
    message_ = MessageDonnees{texteSuppressionEchouee(), TmGenreAlerte::erreur};
  }
  // Needs no notification before it: prendre() sends one whether the read succeeds or not, with
  // the message already set.
  relire();
}

void RapportEtat::commencer(const QString& modele, const TitresRapport& titres) {
  Rapport nouveau = rapport::nouveauRapport(modele, titres);
  if (nouveau.sections.isEmpty()) return;
  QString cible = nouveau.sections.first().id;
  for (const SectionRapport& s : nouveau.sections)
    if (s.id == QLatin1String("resultats")) {
      cible = s.id;
      break;
    }
  for (const Garde& g : gardes_) nouveau = nouveau.basculer(cible, g.id);
  // Set before the write so that the single notification of ecrire() already shows this part.
  idChoisi_ = cible;
  ecrire(nouveau);
}

void RapportEtat::retirerSection(const QString& id) {
  if (!rapport_ || rapport_->sections.size() <= 1) return;
  qsizetype position = -1;
  for (qsizetype i = 0; i < rapport_->sections.size() && position < 0; ++i)
    if (rapport_->sections[i].id == id) position = i;
  if (position < 0) return;
  const Rapport nouveau = rapport_->retirer(id);
  // The part that moves into the freed position is chosen, else the new last one: removing index 3
  // of 4 leaves 3 parts and gives min(3, 2) = 2.
  if (!nouveau.sections.isEmpty())
    idChoisi_ = nouveau.sections[std::min(position, nouveau.sections.size() - 1)].id;
  else
    idChoisi_.reset();
  ecrire(nouveau);
}

void RapportEtat::preparer() {
  // Also bars a second export, until terminer() or dire() clears it.
  enPreparation_ = true;
  message_.reset();
  notifier();
}

void RapportEtat::terminer() {
  enPreparation_ = false;
  notifier();
}

void RapportEtat::dire(const QString& texte, TmGenreAlerte genre) {
  message_ = MessageDonnees{texte, genre};
  enPreparation_ = false;
  notifier();
}

void RapportEtat::fermerMessage() {
  message_.reset();
  notifier();
}

void RapportEtat::noterExport(bool word) {
  try {
    avecFichier([&](FichierProjet& f) {
      f.inscrireAuJournal(QStringLiteral("rapport_exporte"), Json{{"format", word ? "docx" : "pdf"}});
    });
  } catch (const std::exception&) {
    // An export that could not be logged is still an export.
  }
}

void RapportEtat::dispose() {
  disconnect(abonnement_);
  disconnect(abonnementAnalyse_);
  dispose_ = true;
}

}  // namespace tessamuro
