// The whole data road at national sizes, in the real screens, driven with the
// events the tests give: 6,000 variables over 10,000 cases (one cell in ten
// answered, as a Demographic and Health Survey recode's skips leave it; the
// store takes about 400 bytes an answer, so a dense file would be 23 GB) and
// 1,000,000 respondents over 20 questions (nine cells in ten answered).
//
// Each shape runs in a child process of its own, so that its peak resident
// memory is its own. The table is read at once, again, then on a worker as
// the data step reads it. Each step prints its wall time and the longest time the
// window's thread was held at once while it ran (a 1 ms timer's widest gap):
// the data screen (first paint, the grid scrolled with the wheel down and
// across, a letter typed in its search, a header tapped to choose then to
// sort, a filter added and its chip tapped away, the dictionary tab, a row
// of it tapped), the variable sheet (a letter typed in its unit field, a
// level chosen), the recoding and classes dialogs (opened, a letter typed,
// the variable created), the analysis screen (a letter typed in the variable
// search, a variable chosen in the frequency table's picker, the items
// dialog opened and a row ticked) and the export (its dialog, CSV chosen,
// planned and written).
//
//   bench_app_route_donnees [dossier [forme]]
// The projects are kept in `dossier` (TM_BANC_DOSSIER, else a temporary
// folder) and made there when absent: about 2.6 GB and 8 GB, 6 and 15
// minutes. `forme` ("6000x10000" or "1000000x20") measures that one alone.
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_collecte.h"
#include "design/composants_donnees.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/theme.h"
#include "donnees/filtres.h"
#include "features/analyse/analyse_etat.h"
#include "features/analyse/analyse_vue.h"
#include "features/donnees/derivation_dialogues.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/donnees_vue.h"
#include "features/donnees/export_dialogue.h"
#include "features/donnees/fiche_variable.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/grand_projet.h"
#include "statut_noyau.h"
#include "systeme/travailleurs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoroFuture>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <sys/resource.h>

using namespace tessamuro;

namespace {

struct Forme {
  const char* nom;
  int variables;
  int repondants;
  int pourcentRempli;
};
constexpr Forme formes[] = {
    {"6000x10000", 6000, 10'000, 10},
    {"1000000x20", 20, 1'000'000, 90},
};

double picMo() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024;
}

double residentMo() { return double(statut_noyau::ko("VmRSS:")) / 1024; }

// --- The child: one shape ---------------------------------------------------------------

// A 1 ms timer all along; each step keeps the widest gap between its ticks.
class Tenue : public QObject {
 public:
  Tenue() {
    horloge_.setTimerType(Qt::PreciseTimer);
    horloge_.setInterval(1);
    connect(&horloge_, &QTimer::timeout, this, [this] {
      pire_ = std::max(pire_, double(tic_.nsecsElapsed()) / 1e6);
      tic_.restart();
    });
    horloge_.start();
    tic_.start();
  }

  // Runs the step (events given, what they queued let through) and records it.
  void etape(const char* nom, const std::function<void()>& faire) {
    essais::tourner();
    QElapsedTimer montre;
    montre.start();
    tic_.restart();
    pire_ = 0;
    faire();
    essais::tourner();
    QTest::qWait(20);
    const double total = double(montre.nsecsElapsed()) / 1e6 - 20;
    // The gap still open when the step's last work ended counts too.
    pire_ = std::max(pire_, std::min(total, double(tic_.nsecsElapsed()) / 1e6));
    QJsonObject o;
    o["etape"] = QString::fromUtf8(nom);
    o["ms"] = total;
    o["tenue_ms"] = pire_;
    o["resident_mo"] = residentMo();
    o["pic_mo"] = picMo();
    etapes_.append(o);
    std::fprintf(stderr, "  %-56s %8.0f ms, held %7.0f ms, resident %6.0f MiB (peak %6.0f)\n", nom, total, pire_,
                 residentMo(), picMo());
  }

  QJsonArray etapes() const { return etapes_; }

 private:
  QTimer horloge_;
  QElapsedTimer tic_;
  double pire_ = 0;
  QJsonArray etapes_;
};

void molette(QWidget* vue, QPoint pas) {
  const QPoint centre = vue->rect().center();
  QWheelEvent e(centre, vue->mapToGlobal(centre), QPoint(), pas, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                false);
  QApplication::sendEvent(vue, &e);
}

void cliquer(QWidget* w, QPoint ou = {}) {
  if (!w) return;
  QTest::mouseClick(w, Qt::LeftButton, {}, ou.isNull() ? w->rect().center() : ou);
}

template <class W>
W* montre(QWidget* racine, const QString& nom) {
  for (auto* w : racine->findChildren<W*>(nom))
    if (w->isVisible()) return w;
  return nullptr;
}

template <class D>
D* dialogueOuvert(QWidget* fenetre) {
  for (auto* d : fenetre->findChildren<D*>())
    if (d->isVisible()) return d;
  return nullptr;
}

// An option of a drop-down chosen as the mouse does: the field clicked opens
// its list, the option's row clicked chooses it.
void choisirAuClic(TmSelecteur* s, int index) {
  QComboBox* c = s->liste();
  QTest::mouseClick(c, Qt::LeftButton);
  QAbstractItemView* vue = c->view();
  if (!QTest::qWaitForWindowExposed(vue->window())) return;
  const QModelIndex i = vue->model()->index(std::clamp(index, 0, c->count() - 1), c->modelColumn(), c->rootModelIndex());
  vue->scrollTo(i);
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, vue->visualRect(i).center());
}

QLineEdit* ligneDe(TmChamp* champ) { return champ ? qobject_cast<QLineEdit*>(champ->editeur()) : nullptr; }

// The first variable of the table of that type from `depuis`, else from the
// start (each run adds derived single choices at the end of a kept project).
const Variable* premiere(const Tableau& t, const QString& type, int depuis = 0) {
  for (qsizetype k = depuis; k < t.variables().size(); ++k)
    if (t.variables().at(k).type == type) return &t.variables().at(k);
  return depuis > 0 ? premiere(t, type, 0) : nullptr;
}

class Enregistreur : public essais::AppareilMuet {
 public:
  qint64 octets = 0;
  // As the program's device does: the bytes written, then let go, on a worker.
  QCoro::Task<bool> enregistrer(QByteArray contenu, QString) override {
    const qint64 n = contenu.size();
    co_await QtConcurrent::run(travailleurs::pool(), [c = std::move(contenu)]() mutable { c = QByteArray(); });
    octets = n;
    co_return true;
  }
};

// Until the reread after the state's last change is taken (on a worker for a
// large table), the event loop running.
void attendreRelecture(const DonneesEtat& etat) {
  QElapsedTimer montre;
  montre.start();
  while (etat.relectureEnCours() && montre.elapsed() < 120000) QTest::qWait(5);
}

void routeDonnees(Tenue& tenue, QWidget& fenetre, DonneesEtat& etat) {
  // Copies: each reread replaces the table, and the variables it holds.
  const Tableau t = *etat.tableau();
  const Variable choixLu = *premiere(t, QStringLiteral("choix_unique"), int(t.variables().size()) / 2);
  const Variable nombreLu = *premiere(t, QStringLiteral("nombre"), int(t.variables().size()) / 2);
  const Variable* choix = &choixLu;
  const Variable* nombre = &nombreLu;
  DonneesVue* vue = nullptr;
  tenue.etape("data screen: made and first painted", [&] {
    vue = new DonneesVue(etat, false, DonneesVue::Actions{[] {}, [] {}, [] {}}, &fenetre);
    vue->setGeometry(fenetre.rect());
    vue->show();
    fenetre.repaint();
  });
  QTableView* grille = vue->grille()->vue();
  tenue.etape("grid: 40 notches of the wheel down", [&] {
    for (int i = 0; i < 40; ++i) {
      molette(grille->viewport(), {0, -120});
      essais::tourner();
    }
  });
  tenue.etape("grid: 40 notches across", [&] {
    for (int i = 0; i < 40; ++i) {
      molette(grille->viewport(), {-120, 0});
      essais::tourner();
    }
  });
  tenue.etape("grid: scroll bar dragged to the last row", [&] {
    grille->verticalScrollBar()->setValue(grille->verticalScrollBar()->maximum());
    essais::tourner();
  });
  QLineEdit* recherche = ligneDe(vue->champRecherche());
  recherche->setFocus(Qt::MouseFocusReason);
  tenue.etape("search: one letter typed (rows searched)", [&] { QTest::keyClicks(recherche, QStringLiteral("R")); });
  tenue.etape("search: 6 more letters", [&] {
    for (const QChar c : QStringLiteral("eponse"))
      QTest::keyClicks(recherche, QString(c)), essais::tourner();
  });
  tenue.etape("search: rubbed out, letter by letter", [&] {
    for (int i = 0; i < 7; ++i) QTest::keyClick(recherche, Qt::Key_Backspace), essais::tourner();
  });
  const auto taperEnTete = [&](const Variable& v) {
    QTableView* g = vue->grille()->vue();
    const int colonne = int(t.variables().indexOf(v)) + 2;
    g->scrollTo(g->model()->index(0, colonne));
    essais::tourner();
    QHeaderView* h = g->horizontalHeader();
    cliquer(h->viewport(), {h->sectionViewportPosition(colonne) + h->sectionSize(colonne) / 2, h->height() / 2});
  };
  tenue.etape("header tapped: a far single choice chosen, sheet opened", [&] { taperEnTete(*choix); });
  tenue.etape("header tapped again: sorted ascending", [&] { taperEnTete(*choix); });
  tenue.etape("header tapped again: sorted descending", [&] { taperEnTete(*choix); });
  tenue.etape("filter added (code 1 of that choice)", [&] {
    etat.ajouterFiltre(std::make_shared<FiltreModalites>(choix->id, QStringList{QStringLiteral("1")}));
  });
  tenue.etape("filter chip tapped away", [&] { cliquer(montre<TmFiltre>(vue, QStringLiteral("puce"))); });
  tenue.etape("dictionary tab (responses counted)", [&] {
    auto* o = montre<TmOnglets>(vue, QStringLiteral("onglets"));
    cliquer(o->onglets().at(1));
  });
  tenue.etape("dictionary: scroll bar dragged to the end", [&] {
    QTableView* d = vue->dictionnaire()->vue();
    d->verticalScrollBar()->setValue(d->verticalScrollBar()->maximum());
  });
  tenue.etape("dictionary: a number's row tapped (sheet)", [&] {
    QTableView* d = vue->dictionnaire()->vue();
    const int ligne = int(t.variables().indexOf(*nombre));
    d->scrollTo(d->model()->index(ligne, 0));
    essais::tourner();
    cliquer(d->viewport(), d->visualRect(d->model()->index(ligne, 0)).center());
  });
  FicheVariable* fiche = vue->fiche();
  QLineEdit* unite = fiche ? ligneDe(montre<TmChamp>(fiche, QStringLiteral("unite"))) : nullptr;
  if (unite) {
    unite->setFocus(Qt::MouseFocusReason);
    tenue.etape("sheet: a letter typed in its unit", [&] { QTest::keyClicks(unite, QStringLiteral("a")); });
  }
  if (auto* s = vue->fiche() ? montre<TmSelecteur>(vue->fiche(), QStringLiteral("mesure")) : nullptr) {
    tenue.etape("sheet: another level chosen (file written, reread)",
                [&] {
                  choisirAuClic(s, (s->indexAffiche() + 1) % std::max(1, s->liste()->count()));
                  attendreRelecture(etat);
                });
  }
  // The recoding dialog, from the sheet of the far single choice.
  etat.montrerOnglet(DonneesEtat::ongletTableau);
  etat.choisir(choix->id);
  essais::tourner();
  // A number offers one level: the choice above writes nothing. A single
  // choice offers three.
  if (auto* s = vue->fiche() ? montre<TmSelecteur>(vue->fiche(), QStringLiteral("mesure")) : nullptr) {
    tenue.etape("sheet of a single choice: its level changed (file written, reread)", [&] {
      choisirAuClic(s, (s->indexAffiche() + 1) % std::max(1, s->liste()->count()));
      attendreRelecture(etat);
    });
  }
  tenue.etape("recoding dialog opened (name proposed)", [&] {
    cliquer(montre<TmBouton>(vue->fiche(), QStringLiteral("recoder")));
    for (int i = 0; i < 200 && !dialogueOuvert<DialogueRecodage>(&fenetre); ++i) essais::tourner();
  });
  if (auto* d = dialogueOuvert<DialogueRecodage>(&fenetre)) {
    QLineEdit* premier = ligneDe(montre<TmChamp>(d, QStringLiteral("valeur-0")));
    if (premier) {
      premier->setFocus(Qt::MouseFocusReason);
      premier->selectAll();
      tenue.etape("recoding: a letter typed", [&] { QTest::keyClicks(premier, QStringLiteral("B")); });
    }
    const qsizetype avant = etat.tableau()->variables().size();
    tenue.etape("recoding: variable created (file written, reread)", [&] {
      cliquer(montre<TmBouton>(d, QStringLiteral("creer")));
      attendreRelecture(etat);
      for (int i = 0; i < 600 && etat.tableau()->variables().size() == avant; ++i) essais::tourner();
    });
  }
  etat.choisir(nombre->id);
  essais::tourner();
  tenue.etape("classes dialog opened (name proposed)", [&] {
    cliquer(montre<TmBouton>(vue->fiche(), QStringLiteral("classes")));
    for (int i = 0; i < 200 && !dialogueOuvert<DialogueClasses>(&fenetre); ++i) essais::tourner();
  });
  if (auto* d = dialogueOuvert<DialogueClasses>(&fenetre)) {
    QLineEdit* bornes = ligneDe(montre<TmChamp>(d, QStringLiteral("bornes")));
    bornes->setFocus(Qt::MouseFocusReason);
    tenue.etape("classes: cut points typed, key by key", [&] {
      for (const QChar c : QStringLiteral("30 ; 60")) QTest::keyClicks(bornes, QString(c)), essais::tourner();
    });
    const qsizetype avant = etat.tableau()->variables().size();
    tenue.etape("classes: variable created (file written, reread)", [&] {
      QTest::keyClick(bornes, Qt::Key_Return);
      attendreRelecture(etat);
      for (int i = 0; i < 600 && etat.tableau()->variables().size() == avant; ++i) essais::tourner();
    });
  }
  // The export, as the project page opens it.
  Enregistreur appareil;
  tenue.etape("export: dialog opened", [&] {
    static QCoro::Task<> tache;
    tache = donnees_dialogues::ouvrirExport(vue, etat, appareil, QStringLiteral("Enquête"));
    for (int i = 0; i < 200 && !dialogueOuvert<ExportDialogue>(&fenetre); ++i) essais::tourner();
  });
  if (auto* d = dialogueOuvert<ExportDialogue>(&fenetre)) {
    tenue.etape("export: CSV chosen, planned, written", [&] {
      cliquer(d->carte(FormatExport::csv));
      for (int i = 0; i < 6000 && appareil.octets == 0; ++i) essais::tourner();
    });
    std::fprintf(stderr, "  (CSV of %.0f MiB)\n", double(appareil.octets) / 1048576.0);
  }
  delete vue;
  essais::tourner();
}

void routeAnalyse(Tenue& tenue, QWidget& fenetre, DonneesEtat& donnees) {
  AnalyseEtat etat(donnees);
  const auto finir = [&] {
    for (int i = 0; i < 60000 && etat.occupe(); ++i) QTest::qWait(1);
  };
  AnalyseVue* vue = nullptr;
  tenue.etape("analysis screen: made and first painted", [&] {
    vue = new AnalyseVue(etat, false, false, {}, &fenetre);
    vue->setGeometry(fenetre.rect());
    vue->show();
    fenetre.repaint();
  });
  QLineEdit* recherche = nullptr;
  for (auto* c : vue->findChildren<TmChamp*>(QStringLiteral("recherche"))) recherche = ligneDe(c);
  if (recherche) {
    recherche->setFocus(Qt::MouseFocusReason);
    tenue.etape("variable search: one letter typed", [&] { QTest::keyClicks(recherche, QStringLiteral("v")); });
    tenue.etape("variable search: 4 more, then rubbed out", [&] {
      for (const QChar c : QStringLiteral("0012")) QTest::keyClicks(recherche, QString(c)), essais::tourner();
      for (int i = 0; i < 5; ++i) QTest::keyClick(recherche, Qt::Key_Backspace), essais::tourner();
    });
  }
  if (auto* s = montre<TmSelecteur>(vue, QStringLiteral("selecteur-variable"))) {
    tenue.etape("picker: a variable chosen (frequency table computed)", [&] {
      choisirAuClic(s, s->liste()->count() / 2);
      finir();
    });
    tenue.etape("picker: the next one chosen", [&] {
      if (auto* t = montre<TmSelecteur>(vue, QStringLiteral("selecteur-variable")))
        choisirAuClic(t, t->indexAffiche() + 1);
      finir();
    });
  }
  tenue.etape("reliability shown", [&] {
    etat.montrer(Analyse::fiabilite);
    finir();
  });
  tenue.etape("items dialog opened", [&] {
    cliquer(montre<TmBouton>(vue, QStringLiteral("choisirVariables")));
    essais::tourner();
  });
  if (auto* d = dialogueOuvert<QDialog>(&fenetre)) {
    tenue.etape("items dialog: a row ticked", [&] {
      for (auto* c : d->findChildren<TmChoix*>())
        if (c->isVisible()) {
          cliquer(c);
          break;
        }
      finir();
    });
    d->close();
  }
  delete vue;
  essais::tourner();
}

int enfant(int argc, char** argv, const QString& chemin) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QJsonObject o;
  {
    QWidget fenetre;
    TmTheme::appliquer(&fenetre, TmTheme::clair());
    fenetre.resize(1280, 800);
    fenetre.show();
    Tenue tenue;
    std::unique_ptr<DonneesEtat> etat;
    tenue.etape("project opened and its table read", [&] { etat = std::make_unique<DonneesEtat>(chemin); });
    tenue.etape("table read again", [&] { etat->relire(); });
    // As the data step reads it: on a worker, the window waiting.
    tenue.etape("table read on a worker (data step opened)", [&] {
      DonneesEtat lu(chemin, DonneesEtat::SurUnTravailleur{});
      while (lu.chargement()) QTest::qWait(5);
    });
    routeDonnees(tenue, fenetre, *etat);
    routeAnalyse(tenue, fenetre, *etat);
    o["etapes"] = tenue.etapes();
  }
  o["pic_mo"] = picMo();
  std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
  return 0;
}

// --- The parent -----------------------------------------------------------------------

int parent(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTemporaryDir temporaire;
  QString dossier = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("TM_BANC_DOSSIER");
  if (dossier.isEmpty()) dossier = temporaire.path();
  QDir().mkpath(dossier);
  const QString seule = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  for (const Forme& f : formes) {
    if (!seule.isEmpty() && seule != QLatin1String(f.nom)) continue;
    const QString chemin = dossier + QStringLiteral("/route-%1.tessamuro").arg(QLatin1String(f.nom));
    QElapsedTimer montre;
    montre.start();
    if (!QFileInfo::exists(chemin)) essais::fabriquerGrandProjet(chemin, f.variables, f.repondants, f.pourcentRempli);
    std::printf("\n%d variables x %d respondents, %d %% of the cells answered (%.0f MiB, made in %.0f s)\n",
                f.variables, f.repondants, f.pourcentRempli, double(QFileInfo(chemin).size()) / 1048576.0,
                double(montre.elapsed()) / 1000.0);
    std::fflush(stdout);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--enfant"), chemin});
    p.waitForFinished(-1);
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed().split('\n').last()).object();
    double pire = 0;
    QString ou;
    for (const QJsonValue& e : o["etapes"].toArray()) {
      const QString etape = e["etape"].toString();
      // Opening a project and reading its table are no scrolling, search,
      // choice or typing; they are printed above.
      if (etape.startsWith(QLatin1String("project")) || etape.startsWith(QLatin1String("table"))) continue;
      if (e["tenue_ms"].toDouble() > pire) pire = e["tenue_ms"].toDouble(), ou = etape;
    }
    std::printf("longest hold of the window's thread: %.0f ms (%s); peak resident memory %.0f MiB\n", pire,
                ou.toUtf8().constData(), o["pic_mo"].toDouble());
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--enfant") return enfant(argc, argv, QString::fromLocal8Bit(argv[2]));
  return parent(argc, argv);
}
