#include "features/donnees/donnees_etat.h"

#include "l10n/texte_iu.h"
#include "projet/erreur_fichier.h"
#include "projet/fichier_projet.h"
#include "projet/memoire_projets.h"
#include "systeme/travailleurs.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tessamuro {

namespace {

// Whether a read left out a derived variable or a filter. (A damaged
// "mesures" element only brings back the default levels.)
bool recetteOuFiltreIgnore(const QList<ElementIgnore>& ignores) {
  for (const ElementIgnore& i : ignores)
    if (i.element.startsWith(QLatin1String("recette:")) || i.element == QLatin1String("filtres")) return true;
  return false;
}

// The table just replaced (gigabytes for a large survey) is let go on a
// worker: what it no longer shares with the new one takes tens of
// milliseconds to free, which the window's thread would pay just after the
// screens are drawn again. Its blocks, spread over the heaps of the threads
// that read it, are then handed back to the system, so that they do not add
// up from one reread to the next (a few hundred milliseconds after gigabytes).
void rendreLaMemoire(std::optional<Tableau> ancien) {
  QThreadPool* pool = travailleurs::pool();
  if (!pool) return;
  pool->start([ancien = std::make_shared<std::optional<Tableau>>(std::move(ancien))] {
    ancien->reset();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
  });
}

// Where the file's history stands; none when it cannot be told, which only
// costs a whole read.
std::optional<historique::Repere> reperer(FichierProjet& f) {
  try {
    return historique::reperer(f.base());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool reponsesChangees(FichierProjet& f, const historique::Repere& avant) {
  try {
    return historique::reponsesChangeesDepuis(f.base(), avant);
  } catch (const std::exception&) {
    return true;
  }
}

}  // namespace

DonneesEtat::DonneesEtat(const QString& chemin, QObject* parent) : QObject(parent), chemin_(chemin) { relire(); }

DonneesEtat::DonneesEtat(const QString& chemin, SurUnTravailleur, QObject* parent)
    : QObject(parent), chemin_(chemin), chargement_(true) {
  ++demandes_;
  lireSurUnTravailleur();
}

QString DonneesEtat::texteFiltreNonEnregistre() {
  return texteIu("Le filtre n'a pas pu être enregistré. Réessayez.", "The filter could not be saved. Try again.");
}

QString DonneesEtat::texteElementAbime() {
  return texteIu("Une variable calculée ou un filtre enregistré est abîmé : il est ignoré.",
                 "A derived variable or stored filter is damaged and ignored.");
}

void DonneesEtat::avecFichier(const std::function<void(FichierProjet&)>& action) {
  FichierProjet::avec(chemin_, action);
}

void DonneesEtat::relire() { relire(false); }

bool DonneesEtat::commeLu(FichierProjet& f) const { return repere_ && reperer(f) == repere_; }

struct DonneesEtat::Lecture {
  bool lu = false;
  std::optional<Tableau> tableau;
  std::optional<historique::Repere> repere;
  std::optional<QList<FiltrePtr>> filtres;
  std::optional<PlanEchantillon> plan;
  QList<ElementIgnore> ignores;
  // The rows shown, computed with the read when it runs on a worker (most of
  // a second at a million rows), for these options.
  std::optional<QList<const Ligne*>> lignes;
  OptionsVue options;
};

void DonneesEtat::lireDans(FichierProjet& f, Lecture& l, const Tableau* avant,
                           const std::optional<historique::Repere>& repereAvant) {
  // Taken before the read: a change made during it shows at the next one.
  l.repere = reperer(f);
  // Reading every answer of a national survey takes seconds; after a
  // change of the variables alone, the answer columns are kept.
  if (avant && repereAvant && l.repere && !reponsesChangees(f, *repereAvant))
    l.tableau = Tableau::relire(f, *avant);
  else
    l.tableau = Tableau::lire(f);
  l.ignores = l.tableau->ignores();
  l.filtres = tableau::lireFiltres(f, &l.ignores);
  l.plan = plan::lirePlan(f);
}

void DonneesEtat::relire(bool apresAction) {
  // Read into locals first: the rows shown point into the table, which must
  // not change under them unless the whole read is taken.
  Lecture l;
  l.lu = sansErreurDeFichier([&] {
    avecFichier([&](FichierProjet& f) { lireDans(f, l, apresAction && tableau_ ? &*tableau_ : nullptr, repere_); });
  });
  prendre(std::move(l));
}

void DonneesEtat::relireAilleurs() {
  // Another screen may have changed the answers: they are all read.
  entiere_ = true;
  demanderLecture();
  if (!tableau_ && !chargement_) {
    // Nothing to show meanwhile: the screens say that they read.
    chargement_ = true;
    notifier();
  }
}

void DonneesEtat::demanderLecture() {
  ++demandes_;
  if (!lectureAilleurs_) lireSurUnTravailleur();
}

namespace {

// The rows of a view and what they were computed from.
struct VueFaite {
  QList<const Ligne*> lignes;
  QList<FiltrePtr> filtres;
  OptionsVue options;
};

}  // namespace

QCoro::Task<> DonneesEtat::lireSurUnTravailleur() {
  QPointer<DonneesEtat> moi(this);
  lectureAilleurs_ = true;
  const QString chemin = chemin_;
  QThreadPool* const pool = travailleurs::pool();
  for (;;) {
    const quint64 demande = demandes_, prises = prises_;
    // What became of the read once the worker is done: a read taken
    // meanwhile on the window's thread is newer than this one, and answers
    // the requests made before it; a request made since reads again.
    enum class Suite { prendre, relire, laisser };
    const auto suite = [&] {
      const bool depassee = prises_ != prises;
      if (demandes_ != demande && (!depassee || demandes_ != demandeServie_)) return Suite::relire;
      return depassee ? Suite::laisser : Suite::prendre;
    };
    // After this state's own changes alone, the answers read stay, and so
    // do the rows shown when the change left what they read: the table
    // before goes with the worker, and keeps those rows alive.
    std::optional<Tableau> avant;
    std::optional<VueFaite> vueAvant;
    if (!entiere_ && tableau_ && repere_) {
      avant = tableau_;
      if (!vueEnCours_) vueAvant = VueFaite{lignes_, filtres_, optionsVue()};
    }
    const std::optional<historique::Repere> repere = avant ? repere_ : std::nullopt;
    // Inside a copy of the memory of project files (the file's check, its
    // password), handed back with what it learnt.
    auto [lecture, memoire] = co_await QtConcurrent::run(
        pool, [chemin, memoire = MemoireProjets::copie(), options = optionsVue(), avant = std::move(avant), repere,
               vueAvant = std::move(vueAvant)]() mutable {
          auto l = std::make_shared<Lecture>();
          {
            const MemoireProjets::Portee portee(memoire);
            try {
              l->lu = sansErreurDeFichier([&] {
                FichierProjet::avec(chemin, [&](FichierProjet& f) { lireDans(f, *l, avant ? &*avant : nullptr, repere); });
              });
              if (l->lu) {
                l->options = options;
                const QList<FiltrePtr> filtres = l->filtres.value_or(QList<FiltrePtr>{});
                if (vueAvant)
                  l->lignes = l->tableau->vueReprise(*avant, vueAvant->lignes, vueAvant->filtres, vueAvant->options,
                                                     filtres, options);
                if (!l->lignes) l->lignes = l->tableau->vue(filtres, options);
              }
            } catch (const std::exception&) {
              // Out of memory, or any other failure: as a file that cannot be read.
              l->lu = false;
              l->lignes.reset();
            }
          }
          return std::pair{std::move(l), std::move(memoire)};
        });
    // What the worker learnt of the file holds even when the state is gone.
    MemoireProjets::courante().reprendre(memoire);
    if (!moi) co_return;
    Suite s = suite();
    // A search, sort or choice made meanwhile: its rows, on a worker too.
    while (s == Suite::prendre && lecture->lu && lecture->lignes && lecture->options != optionsVue()) {
      const OptionsVue options = optionsVue();
      std::optional<QList<const Ligne*>> lignes = co_await QtConcurrent::run(
          pool, [t = *lecture->tableau, filtres = lecture->filtres.value_or(QList<FiltrePtr>{}),
                 options]() -> std::optional<QList<const Ligne*>> {
            try {
              return t.vue(filtres, options);
            } catch (const std::exception&) {
              return std::nullopt;  // out of memory: computed as the read is taken
            }
          });
      if (!moi) co_return;
      lecture->options = options;
      lecture->lignes = std::move(lignes);
      s = suite();
    }
    if (s == Suite::relire) continue;
    lectureAilleurs_ = false;
    if (s == Suite::prendre) prendre(std::move(*lecture));
    co_return;
  }
}

void DonneesEtat::prendre(Lecture l) {
  ++prises_;
  demandeServie_ = demandes_;
  chargement_ = false;
  entiere_ = false;
  attendu_.reset();
  relectureAPrendre_ = false;
  // What the last view was made of, while its rows still point into it.
  std::optional<Tableau> ancien = tableau_;
  const QList<FiltrePtr> filtresAvant = filtres_;
  const OptionsVue optionsAvant = optionsVue();
  if (l.lu) {
    tableau_ = std::move(l.tableau);
    repere_ = l.repere;
  } else {
    tableau_.reset();
    repere_.reset();
  }
  // The first search of a large table folds its free texts (most of a
  // second at a million rows): a worker does it now, on its own copy.
  if (grand())
    travailleurs::pool()->start([t = *tableau_] { t.preparerRecherche(); });
  // What was read before a failure replaces the old value; the rest stays.
  const bool filtresLus = l.filtres.has_value();
  if (l.filtres) filtres_ = std::move(*l.filtres);
  if (l.plan) plan_ = std::move(*l.plan);

  if (l.lu && recetteOuFiltreIgnore(l.ignores)) {
    message_ = MessageDonnees{texteElementAbime(), TmGenreAlerte::avertissement};
    messageAbime_ = true;
  } else if (messageAbime_) {
    message_.reset();
    messageAbime_ = false;
  }
  if (!tableau_ || (idChoisi_ && !tableau_->variable(*idChoisi_))) {
    idChoisi_.reset();
    tri_ = TmTri::aucun;
  }
  // At once: the rows of the last view point into the table just replaced.
  // Rows computed by the worker with the read hold while the options they
  // were computed for are still the state's.
  // When the change left the rows and what the view reads as they were (a
  // sorted million rows take a tenth of a second), they are the same rows of
  // the new table.
  const OptionsVue options = optionsVue();
  std::optional<QList<const Ligne*>> reprises;
  if (l.lu && l.lignes && filtresLus && l.options == options)
    reprises = std::move(*l.lignes);
  else if (ancien && tableau_ && !vueEnCours_)
    reprises = tableau_->vueReprise(*ancien, lignes_, filtresAvant, optionsAvant, filtres_, options);
  if (reprises) {
    ++demandeVue_;
    vueEnCours_ = false;
    lignes_ = std::move(*reprises);
  } else {
    calculerVue(false);
  }
  // What the screens do once the change shows, in one notification with it.
  const QList<std::function<void()>> suites = std::exchange(suites_, {});
  retenue_ = true;
  for (const std::function<void()>& suite : suites) suite();
  retenue_ = false;
  emit changed();
  // The screens now show the new table: nothing points into the old one.
  rendreLaMemoire(std::move(ancien));
}

void DonneesEtat::notifier() {
  if (!retenue_) emit changed();
}

void DonneesEtat::ensuite(std::function<void()> suite) {
  if (relectureAPrendre_)
    suites_.append(std::move(suite));
  else
    suite();
}

void DonneesEtat::fermerMessage() {
  message_.reset();
  messageAbime_ = false;
  notifier();
}

bool DonneesEtat::grand() const {
  return tableau_ && qint64(tableau_->lignes().size()) * std::max<qint64>(1, tableau_->variables().size()) >=
                         cellulesDifferees_;
}

void DonneesEtat::executer(const std::function<void(Donnees&)>& action) {
  // A large table is read again on a worker; the write alone is made here.
  const bool ailleurs = grand();
  // Only when no one else changed the file since the last read (but this
  // state, while a worker reads) does the history, after the action, tell
  // what the action alone did.
  bool commeAvant = false;
  std::optional<historique::Repere> avant, apres;
  std::exception_ptr erreur;
  try {
    avecFichier([&](FichierProjet& f) {
      avant = reperer(f);
      const std::optional<historique::Repere>& connu = attendu_ ? attendu_ : repere_;
      commeAvant = connu && avant == connu;
      Donnees donnees(f);
      try {
        action(donnees);
      } catch (...) {
        erreur = std::current_exception();
      }
      if (ailleurs) apres = reperer(f);
    });
  } catch (...) {
    erreur = std::current_exception();
  }
  if (!ailleurs) {
    // The screens show what the file holds after a partial failure.
    relire(commeAvant);
  } else if (!commeAvant || !apres || apres != avant) {
    // (An action that wrote nothing, refused or with nothing to change,
    // leaves nothing to read again.)
    if (commeAvant && apres) {
      attendu_ = apres;
    } else {
      attendu_.reset();
      entiere_ = true;
    }
    relectureAPrendre_ = true;
    demanderLecture();
  }
  if (erreur) std::rethrow_exception(erreur);
}

OptionsVue DonneesEtat::optionsVue() const {
  OptionsVue options;
  options.recherche = recherche_;
  if (tri_ != TmTri::aucun) options.trierPar = idChoisi_;
  options.croissant = tri_ != TmTri::decroissant;
  return options;
}

void DonneesEtat::calculerVue(bool differable) {
  ++demandeVue_;
  if (!tableau_) {
    lignes_.clear();
    vueEnCours_ = false;
    return;
  }
  if (!differable || !grand()) {
    // What a worker still computes is for an older request.
    vueEnCours_ = false;
    lignes_ = tableau_->vue(filtres_, optionsVue());
    return;
  }
  vueEnCours_ = true;
  // The reread of a change under way computes its rows with the options in
  // force when it ends: none are computed meanwhile over the table it replaces.
  if (!vueLancee_ && !relectureAPrendre_) lancerVue();
}

// One worker at a time: a request made while it computes is taken up when it
// ends, with the state as it is then, so that fast typing does not pile up
// views of a million rows.
void DonneesEtat::lancerVue() {
  vueLancee_ = true;
  const quint64 demande = demandeVue_;
  using Rangs = QList<const Ligne*>;
  auto* veilleur = new QFutureWatcher<Rangs>(this);
  connect(veilleur, &QFutureWatcherBase::finished, this, [this, veilleur, demande] {
    veilleur->deleteLater();
    vueLancee_ = false;
    if (!vueEnCours_) return;  // a read of the table has computed its rows since
    if (demande != demandeVue_) {
      lancerVue();
      return;
    }
    vueEnCours_ = false;
    try {
      lignes_ = veilleur->result();
    } catch (...) {
      // Out of memory on the worker: the rows of the last view stay.
    }
    notifier();
  });
  // The copy of the table keeps the rows alive while the worker walks them,
  // whatever the state does meanwhile.
  veilleur->setFuture(QtConcurrent::run(
      travailleurs::pool(), [t = *tableau_, filtres = filtres_, options = optionsVue()] {
        return t.vue(filtres, options);
      }));
}

void DonneesEtat::choisir(const std::optional<QString>& id) {
  if (id == idChoisi_) return;
  const OptionsVue avant = optionsVue();
  idChoisi_ = id;
  tri_ = TmTri::aucun;
  // Unsorted before, the rows shown stay the same (a million of them).
  if (optionsVue() != avant) calculerVue();
  notifier();
}

void DonneesEtat::dire(const QString& texte, TmGenreAlerte genre) {
  message_ = MessageDonnees{texte, genre};
  messageAbime_ = false;
  notifier();
}

QString DonneesEtat::nomDe(const QString& id) const {
  if (!tableau_) return id;
  const Variable* v = tableau_->variable(id);
  return v ? v->nom : id;
}

void DonneesEtat::chercher(const QString& texte) {
  recherche_ = texte;
  calculerVue();
  notifier();
}

std::optional<QList<EntreeHistorique>> DonneesEtat::historique() {
  QList<EntreeHistorique> entrees;
  if (!sansErreurDeFichier([&] { avecFichier([&](FichierProjet& f) { entrees = Donnees(f).historique(); }); }))
    return std::nullopt;
  return entrees;
}

void DonneesEtat::montrerOnglet(int onglet) {
  onglet_ = onglet;
  notifier();
}

void DonneesEtat::toucherColonne(const QString& id) {
  if (idChoisi_ == id) {
    tri_ = tri_ == TmTri::aucun ? TmTri::croissant : tri_ == TmTri::croissant ? TmTri::decroissant : TmTri::aucun;
  } else {
    idChoisi_ = id;
    tri_ = TmTri::aucun;
  }
  calculerVue();
  notifier();
}

const Variable* DonneesEtat::variableChoisie() const {
  if (!tableau_ || !idChoisi_) return nullptr;
  return tableau_->variable(*idChoisi_);
}

bool DonneesEtat::restreint() const { return !recherche_.trimmed().isEmpty() || !filtres_.isEmpty(); }

void DonneesEtat::ecrireFiltres(const QList<FiltrePtr>& filtres) {
  bool relireApres = false;
  const bool ecrit = sansErreurDeFichier([&] {
    avecFichier([&](FichierProjet& f) {
      if (lectureAilleurs_) {
        // The worker may read the filters before this change: it reads
        // again once done, the answers kept when no one else wrote.
        const std::optional<historique::Repere>& connu = attendu_ ? attendu_ : repere_;
        const bool commeAvant = connu && reperer(f) == connu;
        relireApres = true;
        tableau::ecrireFiltres(f, filtres);
        if (commeAvant) {
          attendu_ = reperer(f);
        } else {
          attendu_.reset();
          entiere_ = true;
        }
        return;
      }
      const bool commeAvant = commeLu(f);
      repere_.reset();
      tableau::ecrireFiltres(f, filtres);
      // The filters are no answers: the table's answers are still the file's.
      if (commeAvant) repere_ = reperer(f);
    });
  });
  if (relireApres) demanderLecture();
  if (ecrit) {
    filtres_ = filtres;
  } else {
    // The list stays the one stored, so that what the screens show is what
    // the next analysis and the next opening will use.
    message_ = MessageDonnees{texteFiltreNonEnregistre(), TmGenreAlerte::erreur};
    messageAbime_ = false;
  }
  calculerVue();
  notifier();
}

void DonneesEtat::ajouterFiltre(FiltrePtr filtre) {
  QList<FiltrePtr> nouvelle = filtres_;
  nouvelle.append(std::move(filtre));
  ecrireFiltres(nouvelle);
}

void DonneesEtat::retirerFiltre(const FiltrePtr& filtre) {
  QList<FiltrePtr> nouvelle = filtres_;
  nouvelle.removeIf([&](const FiltrePtr& f) { return f.get() == filtre.get(); });
  ecrireFiltres(nouvelle);
}

void DonneesEtat::toutMontrer() {
  recherche_.clear();
  ecrireFiltres({});
}

}  // namespace tessamuro
