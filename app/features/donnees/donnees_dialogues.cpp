/*
 * Builds the small widgets and texts that the data dialogs share, and runs the import of a data
 * file as one coroutine. The flow starts on the window's thread with the pick, hands the bytes and
 * a copy of the known variables to a worker, then returns to the window's thread to show the page.
 * The worker answers with a single Lecture, holding either the content or a reason for refusal.
 * Screen and state can disappear during a wait, so the flow follows them through guarded pointers.
 */
#include "features/donnees/donnees_dialogues.h"

#include "appareil.h"
#include "systeme/achevement.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/disposition.h"
#include "design/genres.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/donnees_textes.h"
#include "donnees/erreur_import.h"
#include "donnees/lecture_fichier.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/import_page.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "systeme/choix_fichier.h"
#include "systeme/travailleurs.h"

#include <QCoroFuture>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <stdexcept>

namespace tessamuro::donnees_dialogues {

TmTexte* aide(const QString& texte) { return new TmTexte(texte, TmTypo::corps, TmCouleur::onSurfaceVariant); }

TmChamp* champ(const QString& nom, const QString& libelle, TmControleurTexte* controleur,
               std::function<void(const QString&)> change) {
  auto* f = new TmChamp(libelle, controleur);
  f->setObjectName(nom);
  f->setLibelleAuDessus(true);
  f->setSurChangement(std::move(change));
  return f;
}

TmBouton* annuler(QDialog* dialogue) {
  auto* b = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  b->setObjectName(QStringLiteral("annuler"));
  // The action keeps a bare pointer, so the button must not outlive `dialogue`.
  b->setAction([dialogue] { dialogue->reject(); });
  return b;
}

// The language is looked up at each call, so a result kept across a language change would hold the
// old words.
MotsExport motsExport() { return AppLocalizations::of().francais() ? MotsExport::francais() : MotsExport::anglais(); }

TmEtatVide* panneauIllisible(std::function<void()> reessayer) {
  auto* vide = new TmEtatVide(QStringLiteral("error_outline"), texteIu("Les données n'ont pas pu être lues. Réessayez.",
                                                                      "The data could not be read. Try again."));
  auto* b = new TmBouton(texteIu("Réessayer", "Try again"), TmGenreBouton::secondaire);
  b->setObjectName(QStringLiteral("reessayer"));
  b->setIcone(QStringLiteral("refresh"));
  b->setAction(std::move(reessayer));
  vide->setAction(b);
  return vide;
}

QWidget* panneauLecture() {
  using disposition::couche;
  auto* c = disposition::colonne(TmEcart::normal, QMargins(TmEcart::large, TmEcart::large, TmEcart::large, TmEcart::large));
  c->setObjectName(QStringLiteral("lecture"));
  ajouterLecture(couche(c), texteIu("Lecture des données…", "Reading the data…"), QStringLiteral("lecture-roue"));
  return c;
}

bool numerique(const Variable& variable) {
  return variable.type == QLatin1String("nombre") || variable.type == QLatin1String("echelle");
}

namespace {

// Keeps a page over the whole window as the window is resized.
class Recouvrement : public QObject {
 public:
  // Being a child of the page, the filter is deleted with it, and Qt then removes it from the
  // window; page_ therefore needs no guard.
  Recouvrement(QWidget* page, QWidget* fenetre) : QObject(page), page_(page) {
    fenetre->installEventFilter(this);
    page_->setGeometry(fenetre->rect());
  }

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override {
    // A window resized to 1000 by 700 gives the page the rectangle (0, 0, 1000, 700). The cast
    // holds because the filter is installed on the window alone.
    if (e->type() == QEvent::Resize) page_->setGeometry(static_cast<QWidget*>(objet)->rect());
    // False lets the window handle its own resize too.
    return false;
  }

 private:
  QWidget* page_;
};

// What the worker hands back: the file read, its columns and the import
// they propose, or the reason it was refused.
struct Lecture {
  std::optional<FichierLu> lu;
  QList<importation::ColonneDetectee> colonnes;
  QList<importation::ColonnePreparee> preparees;
  // Empty on success; once it is set, `lu` is empty and must not be dereferenced.
  std::optional<RaisonImport> raison;
};

Lecture lireEtDetecter(const QString& nom, const QByteArray& octets, const QList<Variable>& variables) {
  Lecture r;
  try {
    r.lu = importation::lireFichier(nom, octets);
    // With no variables yet the set is empty, and every name counts as free.
    QSet<QString> noms;
    for (const Variable& v : variables) noms.insert(v.nom);
    r.colonnes = importation::detecterColonnes(*r.lu, variables, [&noms](const QString& n) { return noms.contains(n); });
    r.preparees = ImportPage::preparer(*r.lu, r.colonnes);
  } catch (const ErreurImport& e) {
    r.lu.reset();
    r.raison = e.raison();
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported as a file that is too large, after letting go of what was
    // already built.
    r.lu.reset();
    r.preparees.clear();
    r.raison = RaisonImport::tropGros;
  }
  return r;
}

}  // namespace

void recouvrir(QWidget* page, QWidget* fenetre) { new Recouvrement(page, fenetre); }

QCoro::Task<> ouvrirImport(QWidget* ecran, DonneesEtat& etat, Appareil& appareil) {
  QPointer<QWidget> garde = ecran;
  QPointer<DonneesEtat> etatGarde = &etat;
  const AppLocalizations& m = AppLocalizations::of();
  const choix_fichier::Refus refus{
      .tropGros = donnees_textes::messageDonnees(m, ErreurImport(RaisonImport::tropGros)),
      .illisible = donnees_textes::messageDonnees(m, ErreurImport(RaisonImport::illisible))};
  const auto choix = co_await choix_fichier::attendre(&etat, [&appareil] { return appareil.choisirFichierDonnees(); }, refus);
  if (!choix) co_return;
  // Tested before the screen is, so a refusal is told even when the screen has been hidden
  // meanwhile.
  if (choix->refus) {
    etat.dire(*choix->refus, TmGenreAlerte::erreur);
    co_return;
  }
  const std::optional<FichierChoisi>& fichier = choix->choisi;
  if (!fichier || !garde || !garde->isVisible()) co_return;

  QList<Variable> variables;
  // Copied here because the worker must not read the state, which the window's thread may change;
  // without a table the list stays empty.
  if (etat.tableau()) variables = etat.tableau()->variables();
  // Read, detected and prepared on a worker: a file of 100 MB takes seconds,
  // which the window does not wait.
  Lecture lecture = co_await QtConcurrent::run(travailleurs::pool(), &lireEtDetecter, fichier->nom, fichier->octets,
                                                std::move(variables));
  // Either may have been destroyed while the worker ran, and both are used below.
  if (!etatGarde || !garde) co_return;
  if (lecture.raison) {
    etat.dire(donnees_textes::messageDonnees(m, ErreurImport(*lecture.raison)), TmGenreAlerte::erreur);
    co_return;
  }

  QWidget* fenetre = garde->window();
  QPointer<ImportPage> page =
      new ImportPage(etat, fichier->nom, fichier->octets, std::move(*lecture.lu), lecture.colonnes,
                     std::move(lecture.preparees), fenetre);
  recouvrir(page, fenetre);
  auto fin = Achevement::nouveau();
  // The connection's context is the very object the lambda points to, so it is cut when that
  // object goes.
  QObject::connect(page, &ImportPage::fermee, fin.get(), [f = fin.get()](bool importe) { f->completer(importe); });
  // A page destroyed with its window may never emit `fermee`; without this second signal the wait
  // would not end.
  QObject::connect(page, &QObject::destroyed, fin.get(), [f = fin.get()] { f->completer(false); });
  page->show();
  page->raise();
  page->setFocus();
  co_await fin->attendre();
  // Null when destruction ended the wait. Otherwise deletion is deferred, since the page may still
  // be in the middle of emitting its signal.
  if (page) page->deleteLater();
}

}  // namespace tessamuro::donnees_dialogues
