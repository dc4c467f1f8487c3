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

// The table just replaced (gigabytes for a large survey) was freed in
// blocks spread over the heaps of the threads that read it; handed back to
// the system at once, it does not add up from one reread to the next. A
// worker does it: after gigabytes freed it takes a few hundred milliseconds.
void rendreLaMemoire() {
#if defined(__GLIBC__)
  if (QThreadPool* pool = travailleurs::pool()) pool->start([] { malloc_trim(0); });
#endif
}

// Whether a table has at least that many cells (rows times variables).
bool grand(const Tableau& t, qint64 cellules) {
  return qint64(t.lignes().size()) * std::max<qint64>(1, t.variables().size()) >= cellules;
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
  ++demandes_;
  if (!lectureAilleurs_) lireSurUnTravailleur();
  if (!tableau_ && !chargement_) {
    // Nothing to show meanwhile: the screens say that they read.
    chargement_ = true;
    emit changed();
  }
}

QCoro::Task<> DonneesEtat::lireSurUnTravailleur() {
  QPointer<DonneesEtat> moi(this);
  lectureAilleurs_ = true;
  const QString chemin = chemin_;
  QThreadPool* const pool = travailleurs::pool();
  for (;;) {
    const quint64 demande = demandes_, prises = prises_;
    // A whole read, inside a copy of the memory of project files (the
    // file's check, its password), handed back with what it learnt.
    auto [lecture, memoire] = co_await QtConcurrent::run(pool, [chemin, memoire = MemoireProjets::copie(),
                                                                options = optionsVue()]() mutable {
      auto l = std::make_shared<Lecture>();
      {
        const MemoireProjets::Portee portee(memoire);
        try {
          l->lu = sansErreurDeFichier(
              [&] { FichierProjet::avec(chemin, [&](FichierProjet& f) { lireDans(f, *l, nullptr, std::nullopt); }); });
          if (l->lu) {
            l->options = options;
            l->lignes = l->tableau->vue(l->filtres.value_or(QList<FiltrePtr>{}), options);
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
    // A read taken meanwhile on the window's thread is newer than this one,
    // and answers the requests made before it.
    const bool depassee = prises_ != prises;
    if (demandes_ != demande && (!depassee || demandes_ != demandeServie_)) continue;
    lectureAilleurs_ = false;
    if (!depassee) prendre(std::move(*lecture));
    co_return;
  }
}

void DonneesEtat::prendre(Lecture l) {
  ++prises_;
  demandeServie_ = demandes_;
  chargement_ = false;
  // What the last view was made of, while its rows still point into it.
  const std::optional<Tableau> ancien = tableau_;
  const QList<FiltrePtr> filtresAvant = filtres_;
  const OptionsVue optionsAvant = optionsVue();
  if (l.lu) {
    tableau_ = std::move(l.tableau);
    repere_ = l.repere;
  } else {
    tableau_.reset();
    repere_.reset();
  }
  rendreLaMemoire();
  // The first search of a large table folds its free texts (most of a
  // second at a million rows): a worker does it now, on its own copy.
  if (tableau_ && grand(*tableau_, cellulesDifferees_))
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
  emit changed();
}

void DonneesEtat::fermerMessage() {
  message_.reset();
  messageAbime_ = false;
  emit changed();
}

void DonneesEtat::executer(const std::function<void(Donnees&)>& action) {
  // Only when no one else changed the file since the last read does the
  // history, after the action, tell what the action alone did.
  bool commeAvant = false;
  try {
    avecFichier([&](FichierProjet& f) {
      commeAvant = commeLu(f);
      Donnees donnees(f);
      action(donnees);
    });
  } catch (...) {
    // The screens show what the file holds after a partial failure.
    relire(commeAvant);
    throw;
  }
  relire(commeAvant);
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
  if (!differable || !grand(*tableau_, cellulesDifferees_)) {
    // What a worker still computes is for an older request.
    vueEnCours_ = false;
    lignes_ = tableau_->vue(filtres_, optionsVue());
    return;
  }
  vueEnCours_ = true;
  if (!vueLancee_) lancerVue();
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
    emit changed();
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
  idChoisi_ = id;
  tri_ = TmTri::aucun;
  calculerVue();
  emit changed();
}

void DonneesEtat::dire(const QString& texte, TmGenreAlerte genre) {
  message_ = MessageDonnees{texte, genre};
  messageAbime_ = false;
  emit changed();
}

QString DonneesEtat::nomDe(const QString& id) const {
  if (!tableau_) return id;
  const Variable* v = tableau_->variable(id);
  return v ? v->nom : id;
}

void DonneesEtat::chercher(const QString& texte) {
  recherche_ = texte;
  calculerVue();
  emit changed();
}

std::optional<QList<EntreeHistorique>> DonneesEtat::historique() {
  QList<EntreeHistorique> entrees;
  if (!sansErreurDeFichier([&] { avecFichier([&](FichierProjet& f) { entrees = Donnees(f).historique(); }); }))
    return std::nullopt;
  return entrees;
}

void DonneesEtat::montrerOnglet(int onglet) {
  onglet_ = onglet;
  emit changed();
}

void DonneesEtat::toucherColonne(const QString& id) {
  if (idChoisi_ == id) {
    tri_ = tri_ == TmTri::aucun ? TmTri::croissant : tri_ == TmTri::croissant ? TmTri::decroissant : TmTri::aucun;
  } else {
    idChoisi_ = id;
    tri_ = TmTri::aucun;
  }
  calculerVue();
  emit changed();
}

const Variable* DonneesEtat::variableChoisie() const {
  if (!tableau_ || !idChoisi_) return nullptr;
  return tableau_->variable(*idChoisi_);
}

bool DonneesEtat::restreint() const { return !recherche_.trimmed().isEmpty() || !filtres_.isEmpty(); }

void DonneesEtat::ecrireFiltres(const QList<FiltrePtr>& filtres) {
  const bool ecrit = sansErreurDeFichier([&] {
    avecFichier([&](FichierProjet& f) {
      const bool commeAvant = commeLu(f);
      repere_.reset();
      tableau::ecrireFiltres(f, filtres);
      // The filters are no answers: the table's answers are still the file's.
      if (commeAvant) repere_ = reperer(f);
    });
  });
  if (ecrit) {
    filtres_ = filtres;
  } else {
    // The list stays the one stored, so that what the screens show is what
    // the next analysis and the next opening will use.
    message_ = MessageDonnees{texteFiltreNonEnregistre(), TmGenreAlerte::erreur};
    messageAbime_ = false;
  }
  calculerVue();
  emit changed();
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
