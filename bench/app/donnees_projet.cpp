// Writing and reading back a large survey, beside SQLite's own command doing
// the same work on the same rows. 100,000 respondents with 50 answers each
// are imported in one transaction (undo triggers included), the history is
// filed as closing files it, and the answers are read back. The command works
// on a project file made by the program itself (its real schema and
// triggers), from a script this benchmark writes from the same rows, keys
// included: one transaction of the same inserts (in statements of 500 rows,
// the fastest way to give it literal rows), then the same filing statements.
// Both sides of each ratio are printed in one run, with the file sizes.
// TM_BANC_REPONDANTS sets another number of respondents (for profiling).
#include "donnees/tableau.h"
#include "projet/fichier_projet.h"
#include "projet/format.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace tessamuro;

namespace {

constexpr int kVariables = 50;
constexpr int kLignesParInstruction = 500;

int nombreDeRepondants() {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue("TM_BANC_REPONDANTS", &ok);
  return ok && n > 0 ? n : 100'000;
}

QList<ColonneImportee> colonnes() {
  QList<ColonneImportee> c;
  for (int v = 0; v < kVariables; ++v)
    c.append({std::nullopt, QStringLiteral("v%1").arg(v), v % 5 == 0 ? QStringLiteral("texte") : QStringLiteral("nombre"), {}, {}});
  return c;
}

QList<QList<Json>> lignes(int repondants) {
  QList<QList<Json>> l;
  l.reserve(repondants);
  for (int r = 0; r < repondants; ++r) {
    QList<Json> ligne;
    ligne.reserve(kVariables);
    for (int v = 0; v < kVariables; ++v) {
      if (v % 5 == 0)
        ligne.append(Json("réponse " + std::to_string(r % 97)));
      else
        ligne.append(Json(r * 0.25 + v));
    }
    l.append(std::move(ligne));
  }
  return l;
}

double secondesDepuis(const QElapsedTimer& chrono) { return double(chrono.nsecsElapsed()) / 1e9; }

// Processor seconds (user and system) of this process or of its finished children.
double processeur(int qui) {
  rusage u;
  getrusage(qui, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double mio(const QString& chemin) { return double(QFileInfo(chemin).size()) / (1024.0 * 1024.0); }

// --- The command's script ------------------------------------------------------

QByteArray litteral(const QString& texte) { return fichier_projet::entreApostrophes(texte).toUtf8(); }

// A JSON value as the SQL literal of what the program binds: a real keeps its
// point, so that the command stores a REAL as the program does.
QByteArray litteral(const Json& valeur) {
  if (valeur.is_string()) return litteral(QString::fromStdString(valeur.get<std::string>()));
  char tampon[32];
  const double d = valeur.get<double>();
  const auto fin = std::to_chars(tampon, tampon + sizeof tampon, d).ptr;
  QByteArray texte(tampon, fin - tampon);
  if (!texte.contains('.') && !texte.contains('e')) texte += ".0";
  return texte;
}

class Script {
 public:
  explicit Script(const QString& chemin) : fichier_(chemin) { fichier_.open(QIODevice::WriteOnly); }
  Script& operator<<(const QByteArray& texte) {
    tampon_ += texte;
    if (tampon_.size() > (1 << 22)) vider();
    return *this;
  }
  void vider() {
    fichier_.write(tampon_);
    tampon_.clear();
  }

 private:
  QFile fichier_;
  QByteArray tampon_;
};

// Rows given in statements of kLignesParInstruction rows each.
class Insertions {
 public:
  Insertions(Script& script, QByteArray entete) : script_(script), entete_(std::move(entete)) {}
  ~Insertions() { finir(); }
  void ajouter(const QByteArray& ligne) {
    script_ << (n_ == 0 ? entete_ + "\n(" : QByteArray(",\n(")) << ligne << ")";
    if (++n_ == kLignesParInstruction) finir();
  }
  void finir() {
    if (n_ > 0) script_ << ";\n";
    n_ = 0;
  }

 private:
  Script& script_;
  QByteArray entete_;
  int n_ = 0;
};

// The import as the program makes it: the source file, the variables, the
// respondents, their answers in the order of their identifiers, the method
// log and the modification time, in one transaction.
void ecrireImport(const QString& chemin, const QList<QList<Json>>& l) {
  Script s(chemin);
  const QByteArray t = litteral(fichier_projet::maintenant());
  s << "PRAGMA foreign_keys = ON;\nPRAGMA cache_size = -65536;\nBEGIN;\n";
  s << "INSERT INTO piece_jointe (id, genre, nom_fichier, type_mime, contenu, cree_le) VALUES ("
    << litteral(fichier_projet::nouvelIdentifiant()) << ", 'source', 'grand.csv', '', X'736f75726365', " << t << ");\n";
  QList<QByteArray> variables;
  for (int v = 0; v < kVariables; ++v) {
    variables << litteral(fichier_projet::nouvelIdentifiant());
    s << "INSERT INTO variable (id, nom, libelle, type, unite, question, position, modifie_le) VALUES ("
      << variables.last() << ", 'v" << QByteArray::number(v) << "', '', '" << (v % 5 == 0 ? "texte" : "nombre")
      << "', '', '', " << QByteArray::number(v + 1) << ", " << t << ");\n";
  }
  QList<QPair<QString, qsizetype>> repondants;
  {
    Insertions r(s, "INSERT INTO repondant (id, numero, origine, statut, cree_le, modifie_le) VALUES");
    for (qsizetype i = 0; i < l.size(); ++i) {
      repondants.append({fichier_projet::nouvelIdentifiant(), i});
      r.ajouter(litteral(repondants.last().first) + ", " + QByteArray::number(i + 1) + ", 'import', 'complet', " + t +
                ", " + t);
    }
  }
  std::sort(repondants.begin(), repondants.end());
  {
    Insertions r(s, "INSERT INTO reponse (repondant_id, variable_id, rang, valeur, appareil, modifie_le) VALUES");
    for (const auto& [id, i] : repondants) {
      const QByteArray rid = litteral(id);
      for (int v = 0; v < kVariables; ++v)
        r.ajouter(rid + ", " + variables[v] + ", 0, " + litteral(l[i][v]) + ", '', " + t);
    }
  }
  s << "INSERT INTO journal (date, action, detail, logiciel) VALUES (" << t << ", 'import', '{}', '0.2.0');\n";
  s << "UPDATE projet SET valeur = " << t << " WHERE cle = 'modifie_le';\nCOMMIT;\n";
  s.vider();
}

// The filing of closing: the pending statements become one action.
void ecrireRangement(const QString& chemin, qint64 repondants) {
  Script s(chemin);
  s << "PRAGMA cache_size = -65536;\n.output /dev/null\n"
       "SELECT nom_table, operation, count(*) AS n FROM historique_inverse WHERE action_id IS NULL "
       "GROUP BY nom_table, operation;\n"
       "SELECT id, date, resume FROM historique_action ORDER BY id DESC LIMIT 1;\n"
       "INSERT INTO historique_action (date, resume) VALUES ("
    << litteral(fichier_projet::maintenant())
    << ", '{\"piece_jointe\":{\"insert\":1},\"reponse\":{\"insert\":" << QByteArray::number(repondants * kVariables)
    << "},\"repondant\":{\"insert\":" << QByteArray::number(repondants) << "},\"variable\":{\"insert\":"
    << QByteArray::number(kVariables) << "}}');\n"
       "UPDATE historique_inverse SET action_id = last_insert_rowid() WHERE action_id IS NULL;\n"
       "DELETE FROM historique_action WHERE id NOT IN (SELECT id FROM historique_action ORDER BY id DESC LIMIT 100);\n";
  s.vider();
}

// Wall and processor seconds of one step.
struct Mesure {
  double secondes = 0;
  double processeur = 0;
};

template <class F>
Mesure mesurer(int qui, F&& f) {
  const double avant = processeur(qui);
  QElapsedTimer chrono;
  chrono.start();
  f();
  return {secondesDepuis(chrono), processeur(qui) - avant};
}

// Runs the system's sqlite3 on `base` with `arguments`.
Mesure commande(const QString& base, const QStringList& arguments, benchmark::State& etat) {
  static const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (sqlite3.isEmpty()) {
    etat.SkipWithError("sqlite3 not installed");
    return {};
  }
  QProcess p;
  const Mesure m = mesurer(RUSAGE_CHILDREN, [&] {
    p.start(sqlite3, QStringList{QStringLiteral("-batch"), base} + arguments);
    p.waitForFinished(-1);
  });
  if (p.exitCode() != 0 || !p.readAllStandardError().isEmpty()) etat.SkipWithError("sqlite3 failed");
  return m;
}

// The MiB of the pages of the history's tables and index, counted by the command.
double historiqueMio(const QString& base) {
  QProcess p;
  p.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")),
          {QStringLiteral("-batch"), QStringLiteral("-readonly"), base,
           QStringLiteral("SELECT coalesce(sum(pgsize), 0) FROM dbstat WHERE name LIKE 'historique%'")});
  p.waitForFinished(-1);
  return p.readAllStandardOutput().trimmed().toDouble() / (1024.0 * 1024.0);
}

const char* kLecture =
    "SELECT repondant_id, variable_id, valeur FROM reponse WHERE repondant_id IN "
    "(SELECT id FROM repondant WHERE supprime_le IS NULL AND statut = 'complet') "
    "ORDER BY repondant_id, variable_id, rang";

void ligne(const char* quoi, const Mesure& programme, const Mesure& sqlite) {
  std::printf("%-34s %8.2f s (%6.2f) %8.2f s (%6.2f) %7.2f\n", quoi, programme.secondes, programme.processeur,
              sqlite.secondes, sqlite.processeur, programme.secondes / sqlite.secondes);
}

Mesure operator+(const Mesure& a, const Mesure& b) { return {a.secondes + b.secondes, a.processeur + b.processeur}; }

// --- SQLite's own work: the same statements through its C interface --------------
// What the import costs SQLite itself, in this process: the same rows bound to
// prepared statements from values made beforehand, nothing converted on the
// way. The program's own work is what it takes above this.

void executer(sqlite3* base, const char* sql) {
  if (sqlite3_exec(base, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::fprintf(stderr, "%s\n", sqlite3_errmsg(base));
}

struct Instruction {
  Instruction(sqlite3* base, const char* sql) { sqlite3_prepare_v2(base, sql, -1, &s, nullptr); }
  ~Instruction() { sqlite3_finalize(s); }
  void texte(int i, const std::string& t) { sqlite3_bind_text(s, i, t.data(), int(t.size()), SQLITE_STATIC); }
  void executer() {
    if (sqlite3_step(s) != SQLITE_DONE) std::fprintf(stderr, "%s\n", sqlite3_errmsg(sqlite3_db_handle(s)));
    sqlite3_reset(s);
  }
  sqlite3_stmt* s = nullptr;
};

std::pair<Mesure, Mesure> plancher(const QString& chemin, const QList<QList<Json>>& l) {
  const std::string t = fichier_projet::maintenant().toStdString();
  std::vector<std::string> variables;
  for (int v = 0; v < kVariables; ++v) variables.push_back(fichier_projet::nouvelIdentifiant().toStdString());
  std::vector<std::pair<std::string, qsizetype>> repondants;
  for (qsizetype i = 0; i < l.size(); ++i) repondants.push_back({fichier_projet::nouvelIdentifiant().toStdString(), i});
  std::vector<std::pair<std::string, qsizetype>> tries = repondants;
  std::sort(tries.begin(), tries.end());
  sqlite3* base = nullptr;
  sqlite3_open_v2(chemin.toUtf8().constData(), &base, SQLITE_OPEN_READWRITE, nullptr);
  executer(base, "PRAGMA foreign_keys = ON; PRAGMA cache_size = -65536");
  const Mesure import = mesurer(RUSAGE_SELF, [&] {
    executer(base, "BEGIN IMMEDIATE");
    {
      Instruction piece(base, "INSERT INTO piece_jointe (id, genre, nom_fichier, type_mime, contenu, cree_le) "
                              "VALUES (?, 'source', 'grand.csv', '', X'736f75726365', ?)");
      const std::string id = fichier_projet::nouvelIdentifiant().toStdString();
      piece.texte(1, id);
      piece.texte(2, t);
      piece.executer();
      Instruction variable(base, "INSERT INTO variable (id, nom, libelle, type, unite, question, position, modifie_le) "
                                 "VALUES (?, ?, '', ?, '', '', ?, ?)");
      for (int v = 0; v < kVariables; ++v) {
        const std::string nom = "v" + std::to_string(v);
        variable.texte(1, variables[v]);
        variable.texte(2, nom);
        sqlite3_bind_text(variable.s, 3, v % 5 == 0 ? "texte" : "nombre", -1, SQLITE_STATIC);
        sqlite3_bind_int(variable.s, 4, v + 1);
        variable.texte(5, t);
        variable.executer();
      }
      Instruction repondant(base, "INSERT INTO repondant (id, numero, origine, statut, cree_le, modifie_le) "
                                  "VALUES (?, ?, 'import', 'complet', ?, ?)");
      for (const auto& [id, i] : repondants) {
        repondant.texte(1, id);
        sqlite3_bind_int64(repondant.s, 2, i + 1);
        repondant.texte(3, t);
        repondant.texte(4, t);
        repondant.executer();
      }
      Instruction reponse(base, "INSERT INTO reponse (repondant_id, variable_id, rang, valeur, appareil, modifie_le) "
                                "VALUES (?, ?, 0, ?, '', ?)");
      reponse.texte(4, t);
      for (const auto& [id, i] : tries) {
        reponse.texte(1, id);
        for (int v = 0; v < kVariables; ++v) {
          const Json& valeur = l[i][v];
          reponse.texte(2, variables[v]);
          if (valeur.is_string()) reponse.texte(3, valeur.get_ref<const std::string&>());
          else sqlite3_bind_double(reponse.s, 3, valeur.get<double>());
          reponse.executer();
        }
      }
    }
    executer(base, ("INSERT INTO journal (date, action, detail, logiciel) VALUES ('" + t + "', 'import', '{}', '0.2.0');"
                    "UPDATE projet SET valeur = '" + t + "' WHERE cle = 'modifie_le'; COMMIT")
                       .c_str());
  });
  const Mesure rangement = mesurer(RUSAGE_SELF, [&] {
    executer(base, "SELECT nom_table, operation, count(*) AS n FROM historique_inverse WHERE action_id IS NULL "
                   "GROUP BY nom_table, operation");
    executer(base, ("INSERT INTO historique_action (date, resume) VALUES ('" + t + "', '{}');"
                    "UPDATE historique_inverse SET action_id = last_insert_rowid() WHERE action_id IS NULL;"
                    "DELETE FROM historique_action WHERE id NOT IN (SELECT id FROM historique_action ORDER BY id DESC LIMIT 100)")
                       .c_str());
  });
  sqlite3_close_v2(base);
  return {import, rangement};
}

void BM_ImporterRangerRelireCommeSQLite(benchmark::State& etat) {
  const int n = nombreDeRepondants();
  const auto c = colonnes();
  const auto l = lignes(n);
  QTemporaryDir dossier;
  for (auto _ : etat) {
    // The program.
    const QString programme = dossier.filePath(QStringLiteral("programme.tessamuro"));
    QFile::remove(programme);
    std::optional<FichierProjet> f = FichierProjet::creer(programme, QStringLiteral("Banc"));
    const double tailleVide = mio(programme);
    const Mesure importP = mesurer(RUSAGE_SELF, [&] {
      f->importerDonnees(c, QByteArray("source"), l, QStringLiteral("grand.csv"));
    });
    const double tailleImportP = mio(programme);
    const Mesure rangementP = mesurer(RUSAGE_SELF, [&] { f->fermer(); });
    const double tailleP = mio(programme);
    const double historiqueP = historiqueMio(programme);
    f = FichierProjet::ouvrir(programme);
    QHash<QString, QHash<QString, QList<Json>>> toutes;
    const Mesure relectureP = mesurer(RUSAGE_SELF, [&] { toutes = f->toutesLesReponses(); });
    if (toutes.size() != n) etat.SkipWithError("respondents missing");
    const Mesure liberationP = mesurer(RUSAGE_SELF, [&] { toutes = {}; });
    Tableau tableau;
    const Mesure tableauP = mesurer(RUSAGE_SELF, [&] { tableau = Tableau::lire(*f); });
    if (tableau.lignes().size() != std::size_t(n)) etat.SkipWithError("table incomplete");
    f->fermer();

    // SQLite's own work through its C interface, on a file the program made.
    const QString c_api = dossier.filePath(QStringLiteral("api.tessamuro"));
    QFile::remove(c_api);
    FichierProjet::creer(c_api, QStringLiteral("Banc")).fermer();
    const auto [importA, rangementA] = plancher(c_api, l);

    // SQLite's command, on a file the program made.
    const QString temoin = dossier.filePath(QStringLiteral("sqlite.tessamuro"));
    QFile::remove(temoin);
    FichierProjet::creer(temoin, QStringLiteral("Banc")).fermer();
    const QString import = dossier.filePath(QStringLiteral("import.sql"));
    const QString rangement = dossier.filePath(QStringLiteral("rangement.sql"));
    ecrireImport(import, l);
    ecrireRangement(rangement, n);
    const Mesure importS = commande(temoin, {QStringLiteral(".read ") + import}, etat);
    const double tailleImportS = mio(temoin);
    const Mesure rangementS = commande(temoin, {QStringLiteral(".read ") + rangement}, etat);
    const double tailleS = mio(temoin);
    const Mesure relectureS =
        commande(temoin, {QStringLiteral(".output /dev/null"), QString::fromLatin1(kLecture)}, etat);
    const Mesure balayageS = commande(
        temoin, {QStringLiteral(".output /dev/null"), QStringLiteral("SELECT repondant_id, variable_id, valeur FROM reponse")},
        etat);

    std::printf("\n%d respondents x %d answers; wall seconds (processor seconds)\n", n, kVariables);
    std::printf("%-34s %21s %21s %7s\n", "", "program", "sqlite3", "ratio");
    ligne("import (one transaction)", importP, importS);
    ligne("filing at closing", rangementP, rangementS);
    ligne("import + filing", importP + rangementP, importS + rangementS);
    ligne("import: program / SQLite's C API", importP, importA);
    ligne("filing: program / SQLite's C API", rangementP, rangementA);
    ligne("toutesLesReponses / bare scan", relectureP, balayageS);
    ligne("data table / bare scan", tableauP, balayageS);
    ligne("toutesLesReponses / its query", relectureP, relectureS);
    std::printf("%-34s %8.2f s\n", "freeing toutesLesReponses' result", liberationP.secondes);
    std::printf("%-34s %8.1f MiB %15.1f MiB\n", "file after the import", tailleImportP, tailleImportS);
    std::printf("%-34s %8.1f MiB %15.1f MiB\n", "file after filing", tailleP, tailleS);
    std::printf("%-34s %8.1f MiB (empty file %.1f MiB)\n", "growth of the program's file", tailleP - tailleVide,
                tailleVide);
    std::printf("%-34s %8.1f MiB (%.0f %% of the file)\n", "of which the history", historiqueP,
                100.0 * historiqueP / tailleP);
    std::fflush(stdout);
    etat.counters["import_s"] = importP.secondes;
    etat.counters["rangement_s"] = rangementP.secondes;
    etat.counters["relecture_s"] = relectureP.secondes;
    etat.counters["tableau_s"] = tableauP.secondes;
    etat.counters["sqlite_import_s"] = importS.secondes;
    etat.counters["sqlite_rangement_s"] = rangementS.secondes;
    etat.counters["sqlite_relecture_s"] = relectureS.secondes;
    etat.counters["sqlite_balayage_s"] = balayageS.secondes;
    etat.counters["ratio_ecriture"] = (importP.secondes + rangementP.secondes) / (importS.secondes + rangementS.secondes);
    etat.counters["ratio_relecture"] = relectureP.secondes / balayageS.secondes;
    etat.counters["ratio_tableau"] = tableauP.secondes / balayageS.secondes;
    etat.counters["api_import_s"] = importA.secondes;
    etat.counters["api_rangement_s"] = rangementA.secondes;
    etat.counters["fichier_mio"] = tailleP;
    etat.counters["historique_mio"] = historiqueP;
    etat.counters["sqlite_fichier_mio"] = tailleS;
  }
}
BENCHMARK(BM_ImporterRangerRelireCommeSQLite)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
