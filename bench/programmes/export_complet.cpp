// The full export of a large project: 1,000 complete interviews of 20
// answers (10 single choices, 5 numbers, 5 texts), each with one attachment of
// 300 KB of random bytes (as incompressible as a photo): 300 MB of
// attachments. Measured: the ZIP archive and the PDF, from the open file to
// the bytes. Counters: the output's size, the process's resident size before
// the export and its peak after it, in megabytes (run one benchmark per
// process, --benchmark_filter, for a peak of its own).
#include "donnees/export_complet.h"
#include "projet/fichier_projet.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

using namespace tessamuro;

namespace {

constexpr int kEntretiens = 1000;
constexpr qsizetype kOctetsPiece = 300 * 1000;

double picResidentMo() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024;
}

double residentMo() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> champs = f.readAll().split(' ');
  return champs.size() > 1 ? double(champs[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024) : 0;
}

QByteArray police(const char* nom) {
  QFile f(QStringLiteral(":/polices/") + QLatin1String(nom));
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// The words change no cost: a few are enough.
MotsExportComplet mots() {
  MotsExportComplet m;
  m.entretienNumero = QStringLiteral("Entretien n°");
  m.enqueteur = QStringLiteral("Enquêteur");
  m.origine = QStringLiteral("Origine");
  m.positionGps = QStringLiteral("Position GPS");
  m.donnees = MotsExport::francais();
  return m;
}

struct Projet {
  QTemporaryDir dossier;
  QString chemin = dossier.filePath(QStringLiteral("grand.tessamuro"));

  Projet() {
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Enquête ménages 2024"));
    QList<Modalite> cinq;
    for (int i = 1; i <= 5; ++i) cinq.append({QString::number(i), QStringLiteral("Réponse %1").arg(i), false});
    QStringList variables;
    for (int v = 0; v < 10; ++v)
      variables << f.ajouterVariable(QStringLiteral("choix%1").arg(v), QStringLiteral("choix_unique"),
                                     QStringLiteral("Choix %1").arg(v), cinq).id;
    for (int v = 0; v < 5; ++v)
      variables << f.ajouterVariable(QStringLiteral("nombre%1").arg(v), QStringLiteral("nombre"),
                                     QStringLiteral("Nombre %1").arg(v), {}).id;
    for (int v = 0; v < 5; ++v)
      variables << f.ajouterVariable(QStringLiteral("texte%1").arg(v), QStringLiteral("texte"),
                                     QStringLiteral("Texte %1").arg(v), {}).id;
    QRandomGenerator graine(11);
    QByteArray photo(kOctetsPiece, Qt::Uninitialized);
    f.transaction([&] {
      for (int r = 0; r < kEntretiens; ++r) {
        const Repondant rep = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("mobile"));
        f.modifierRepondant(rep.id, QStringLiteral("enqueteur = ?, latitude = ?, longitude = ?"),
                            {QStringLiteral("Enquêteur %1").arg(r % 12), 5.3 + r * 1e-4, -4.0 - r * 1e-4});
        for (int v = 0; v < 20; ++v) {
          Json valeur = v < 10 ? Json(std::to_string(1 + (r + v) % 5))
                        : v < 15 ? Json(r % 90 + v)
                                 : Json("Réponse libre assez longue de l'entretien " + std::to_string(r));
          f.definirReponses(rep.id, variables[v], {valeur});
        }
        f.terminerEntretien(rep.id);
        graine.fillRange(reinterpret_cast<quint32*>(photo.data()), photo.size() / 4);
        f.ajouterPieceJointe(photo, QStringLiteral("image"), QStringLiteral("photo.jpg"), rep.id,
                             QStringLiteral("image/jpeg"));
      }
    });
    f.fermer();
  }
};

Projet& projet() {
  static Projet p;
  return p;
}

void mesurer(benchmark::State& etat, bool zip) {
  const QString chemin = projet().chemin;
  const QByteArray grasse = police("Inter-Bold.otf");
  const QByteArray normale = police("Inter-Regular.otf");
  const MotsExportComplet m = mots();
  const double avant = residentMo();
  qsizetype taille = 0;
  for (auto _ : etat) {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    const QByteArray octets = zip ? export_complet::exporterProjetComplet(f, m, grasse, normale, {})
                                  : export_complet::exporterProjetPdf(f, m, grasse, normale);
    taille = octets.size();
    f.fermer();
  }
  etat.counters["taille_Mo"] = double(taille) / (1024 * 1024);
  etat.counters["resident_avant_Mo"] = avant;
  etat.counters["pic_resident_Mo"] = picResidentMo();
}

void BM_ExportZip(benchmark::State& etat) { mesurer(etat, true); }
BENCHMARK(BM_ExportZip)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ExportPdf(benchmark::State& etat) { mesurer(etat, false); }
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
