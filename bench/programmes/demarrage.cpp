// Start to first paint, run the way a user starts the program: under a real
// X server (run it with xvfb-run), each start a process of its own, with a
// folder of projects made here (none, 200 small projects, one large project
// of 100,000 respondents with 50 answers, and that large project received on
// the command line with an empty folder). Each child runs the host window as
// the program does and reports, from the moment its parent started it:
//   premiere  the first frame shown (the window's first paint flushed);
//   liste     the list in place: the listing applied and every card of the
//             listed projects made and laid out (for the received file: the
//             file taken into the folder and listed);
//   bloque    the longest time the window did not answer between the two (a
//             5 ms timer late by that much);
//   controles the integrity checks the start ran.
// Both sides of each comparison are printed: each figure beside its target.
// The large project is made only with --grand (about 2 GB, in a temporary
// folder under TMPDIR, deleted at the end); it takes minutes to make.
//
// Usage: xvfb-run -a -s "-screen 0 1920x1080x24" bench_app_demarrage [--grand] [--tours N]
#include "host_window.h"
#include "main.h"

#include "features/accueil/accueil_page.h"
#include "features/accueil/carte_projet.h"
#include "projet/depot_projets.h"
#include "projet/memoire_projets.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <ctime>
#include <vector>

using namespace tessamuro;

namespace {

qint64 maintenantNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// --- The child: the program's window, watched ----------------------------------------

class AppliMesuree : public QApplication {
 public:
  AppliMesuree(int& argc, char** argv, qint64 debut, bool recu)
      : QApplication(argc, argv), debut_(debut), recu_(recu) {}

  void surveiller(QWidget* fenetre) {
    fenetre_ = fenetre;
    battement_.setTimerType(Qt::PreciseTimer);
    battement_.setInterval(5);
    connect(&battement_, &QTimer::timeout, this, [this] {
      const qint64 t = maintenantNs();
      if (dernierBattement_ && premiere_ && !liste_) bloque_ = std::max(bloque_, t - dernierBattement_ - 5'000'000);
      dernierBattement_ = t;
      // Cards laid out below the visible part need no new frame.
      if (premiere_ && !liste_ && listeEnPlace()) {
        liste_ = t;
        QTimer::singleShot(0, this, [this] { finir(); });
      }
    });
    battement_.start();
    QTimer::singleShot(300'000, this, [this] { finir(); });
  }

  bool notify(QObject* o, QEvent* e) override {
    ++profondeur_;
    if (e->type() == QEvent::Paint) ++peintures_;
    const qint64 t0 = profondeur_ == 1 ? maintenantNs() : 0;
    const char* classe = profondeur_ == 1 && trace_ ? o->metaObject()->className() : "";
    const QString nomO = profondeur_ == 1 && trace_ ? o->objectName().left(40) : QString();
    const int typeE = int(e->type());
    const bool r = QApplication::notify(o, e);
    if (profondeur_ == 1 && trace_) {
      const qint64 d = maintenantNs() - t0;
      if (d > seuilTrace_)
        std::fprintf(stderr, "TRACE %7.1f +%6.1f %s %d %s\n", double(t0 - debut_) / 1e6, double(d) / 1e6,
                     classe, typeE, qPrintable(nomO));
    }
    if (--profondeur_ == 0 && peintures_ > 0) {
      // The outermost event that painted has returned: its frame is flushed.
      peintures_ = 0;
      const qint64 t = maintenantNs();
      if (!premiere_) premiere_ = t;
      if (!liste_ && listeEnPlace()) {
        // The event that put the last cards in place held the window too.
        if (dernierBattement_) bloque_ = std::max(bloque_, t - dernierBattement_ - 5'000'000);
        liste_ = t;
        QTimer::singleShot(0, this, [this] { finir(); });
      }
    }
    return r;
  }

 private:
  bool listeEnPlace() const {
    auto* accueil = fenetre_ ? fenetre_->findChild<AccueilPage*>() : nullptr;
    if (!accueil || accueil->etat().etat() != AccueilEtat::Etat::pret) return false;
    if (trace_ && !pretVu_) {
      pretVu_ = true;
      timespec cpu{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
      std::fprintf(stderr, "PRET %7.1f cpu %7.1f\n", double(maintenantNs() - debut_) / 1e6,
                   double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
    }
    if (recu_ && (accueil->enReception() || accueil->etat().projets().isEmpty())) return false;
    qsizetype placees = 0;
    for (auto* carte : accueil->findChildren<CarteProjet*>())
      if (!carte->geometry().isEmpty()) ++placees;
    return placees >= accueil->etat().projets().size();
  }

  void finir() {
    QJsonObject o;
    const auto ms = [&](qint64 t) { return t ? double(t - debut_) / 1e6 : -1.0; };
    o["premiere"] = ms(premiere_);
    o["liste"] = ms(liste_);
    o["bloque"] = double(bloque_) / 1e6;
    o["controles"] = double(fichier_projet::controlesEffectues());
    // The window's thread's own processor time: steadier than the elapsed
    // figures on a shared machine.
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    o["cpu_fenetre"] = double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
    std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    std::_Exit(0);  // measured: nothing of the closing
  }

  qint64 debut_;
  bool recu_;
  bool trace_ = qEnvironmentVariableIsSet("TM_BANC_TRACE");
  // Events longer than TM_BANC_TRACE milliseconds (3 when it is no number).
  qint64 seuilTrace_ = [] {
    const double ms = qEnvironmentVariable("TM_BANC_TRACE").toDouble();
    return qint64((ms > 0 ? ms : 3.0) * 1e6);
  }();
  mutable bool pretVu_ = false;
  QWidget* fenetre_ = nullptr;
  QTimer battement_;
  qint64 dernierBattement_ = 0;
  int profondeur_ = 0;
  int peintures_ = 0;
  qint64 premiere_ = 0;
  qint64 liste_ = 0;
  qint64 bloque_ = 0;
};

int enfant(int argc, char** argv) {
  const qint64 debut = qEnvironmentVariable("TM_BANC_DEBUT").toLongLong();
  const bool recu = qEnvironmentVariableIsSet("TM_BANC_RECU");
  AppliMesuree application(argc, argv, debut, recu);
  QApplication::setApplicationName(QStringLiteral("tessamuro"));
  QStringList arguments = hote::commandLineArguments(QApplication::arguments());
  arguments.removeAll(QStringLiteral("--enfant"));
  hote::HostWindow fenetre(tessamuro::main::main(arguments));
  application.surveiller(&fenetre);
  fenetre.show();
  return QApplication::exec();
}

// --- The parent: the folders, the starts, the table ----------------------------------

struct Mesure {
  double premiere = 0, liste = 0, bloque = 0, controles = 0;
};

Mesure demarrer(const QString& dossier, const QString& maison, const QStringList& fichiers) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TESSAMURO_DOSSIER"), dossier);
  env.insert(QStringLiteral("HOME"), maison);
  env.insert(QStringLiteral("XDG_DATA_HOME"), maison + QStringLiteral("/share"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), maison + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), maison + QStringLiteral("/cache"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  if (!fichiers.isEmpty()) env.insert(QStringLiteral("TM_BANC_RECU"), QStringLiteral("1"));
  env.insert(QStringLiteral("TM_BANC_DEBUT"), QString::number(maintenantNs()));
  p.setProcessEnvironment(env);
  p.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--enfant")} + fichiers);
  p.waitForFinished(600'000);
  const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed().split('\n').last()).object();
  return {o["premiere"].toDouble(-1), o["liste"].toDouble(-1), o["bloque"].toDouble(-1), o["controles"].toDouble(-1)};
}

double mediane(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

void ligne(const char* cas, const std::vector<Mesure>& m) {
  std::vector<double> a, b, c, d;
  for (const Mesure& x : m) {
    a.push_back(x.premiere);
    b.push_back(x.liste);
    c.push_back(x.bloque);
    d.push_back(x.controles);
  }
  std::printf("%-34s %9.0f / 300 %9.0f / 500 %9.0f / 100 %9.0f\n", cas, mediane(a), mediane(b), mediane(c), mediane(d));
}

void grandProjet(const QString& chemin) {
  constexpr int repondants = 100'000, variables = 50;
  QList<ColonneImportee> colonnes;
  for (int v = 0; v < variables; ++v)
    colonnes.append({std::nullopt, QStringLiteral("v%1").arg(v), v % 5 == 0 ? QStringLiteral("texte") : QStringLiteral("nombre"), {}, {}});
  QList<QList<Json>> lignes;
  lignes.reserve(repondants);
  for (int r = 0; r < repondants; ++r) {
    QList<Json> l;
    l.reserve(variables);
    for (int v = 0; v < variables; ++v)
      l.append(v % 5 == 0 ? Json("réponse " + std::to_string(r % 97)) : Json(r * 0.25 + v));
    lignes.append(std::move(l));
  }
  FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Recensement national"));
  f.importerDonnees(colonnes, QByteArray("source"), lignes, QStringLiteral("grand.csv"));
  f.fermer();
}

int parent(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  const bool grand = args.contains(QStringLiteral("--grand"));
  int tours = 5;
  if (const qsizetype i = args.indexOf(QStringLiteral("--tours")); i >= 0 && i + 1 < args.size())
    tours = std::max(1, args[i + 1].toInt());
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "no X display: run under xvfb-run\n");
    return 1;
  }

  // TM_BANC_RACINE keeps the folders made there, for profiling one start.
  QTemporaryDir temporaire;
  const QDir racine(qEnvironmentVariableIsSet("TM_BANC_RACINE") ? qEnvironmentVariable("TM_BANC_RACINE")
                                                                  : temporaire.path());
  const QString maison = racine.filePath(QStringLiteral("maison"));
  QDir().mkpath(maison);
  const QString vide = racine.filePath(QStringLiteral("vide"));
  const QString deuxCents = racine.filePath(QStringLiteral("deux-cents"));
  if (!QFileInfo::exists(deuxCents)) {
    DepotProjets depot(deuxCents);
    for (int i = 0; i < 200; ++i) {
      const ResumeProjet r = depot.creer(QStringLiteral("Enquête %1 auprès des ménages de la région").arg(i));
      FichierProjet f = FichierProjet::ouvrir(r.chemin);
      const Variable v = f.ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), QStringLiteral("Âge"), {});
      for (int k = 0; k < 10; ++k) {
        const Repondant rep = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("mobile"));
        f.definirReponses(rep.id, v.id, {Json(20 + k)});
        f.terminerEntretien(rep.id);
      }
      f.fermer();
    }
  }
  std::printf("\nmedian of %d starts, in ms (figure / target); the checks are counts\n", tours);
  std::printf("%-34s %15s %15s %15s %9s\n", "", "first paint", "list laid out", "longest block", "checks");
  const auto cas = [&](const char* nom, const QString& dossier, const QStringList& fichiers) {
    std::vector<Mesure> m;
    for (int t = 0; t < tours; ++t) m.push_back(demarrer(dossier, maison, fichiers));
    ligne(nom, m);
  };
  cas("empty folder", vide, {});
  cas("200 projects", deuxCents, {});
  if (grand) {
    QTemporaryDir gros;
    const QString ailleurs = gros.filePath(QStringLiteral("ailleurs"));
    const QString dossier = gros.filePath(QStringLiteral("projets"));
    QDir().mkpath(ailleurs);
    QDir().mkpath(dossier);
    const QString fichier = ailleurs + QStringLiteral("/Recensement.tessamuro");
    QElapsedTimer chrono;
    chrono.start();
    grandProjet(fichier);
    std::printf("(large project made in %.0f s: %.2f GB)\n", chrono.elapsed() / 1000.0,
                double(QFileInfo(fichier).size()) / 1e9);
    // Received on the command line with an empty folder, then listed.
    std::vector<Mesure> recu;
    for (int t = 0; t < std::min(tours, 3); ++t) {
      QDir(dossier).removeRecursively();
      QDir().mkpath(dossier);
      recu.push_back(demarrer(dossier, maison, {fichier}));
    }
    ligne("large project received", recu);
    tours = std::min(tours, 3);
    cas("folder with the large project", dossier, {});
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--enfant") return enfant(argc, argv);
  return parent(argc, argv);
}
