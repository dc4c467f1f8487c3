// The filled questionnaires, the quality checks and the collection figures on
// large projects. Targets: 10,000 interviews of 40 questions read as records
// in under 3 s and one search over them in under 30 ms; the quality checks
// and the collection figures over 100,000 interviews in under 1 s each.
#include "collecte/fiches.h"
#include "collecte/qualite.h"
#include "collecte/suivi.h"
#include "projet/fichier_projet.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace tessamuro;

namespace {

constexpr int entretiens = 10000;
constexpr int questions = 40;
constexpr int entretiensControles = 100000;

const char* const noms[] = {"Kouadio Yao", "Aminata Traoré", "Éric Zadi", "Fatou Koné", "Jean-Marc Aka"};

Questionnaire questionnaire() {
  Section s;
  for (int i = 0; i < questions; ++i) {
    Question q{.id = QStringLiteral("q%1").arg(i)};
    q.texte = {{"fr", QStringLiteral("Question %1").arg(i)}};
    switch (i % 4) {
      case 0:
        q.type = QStringLiteral("choix_unique");
        // The code is the list's size before the append, plus one, which gives "1" to "4", the
        // same codes ProjetFiches writes as answers.
        for (const char* l : {"Très satisfait", "Satisfait", "Peu satisfait", "Pas du tout"})
          q.reponses.push_back({.code = QString::number(q.reponses.size() + 1), .libelle = {{"fr", QString::fromUtf8(l)}}});
        break;
      case 1: q.type = QStringLiteral("texte_court"); break;
      case 2: q.type = QStringLiteral("nombre"); break;
      default: q.type = QStringLiteral("echelle"); q.minimum = 1; q.maximum = 5; break;
    }
    s.questions.push_back(q);
  }
  return {.sections = {s}};
}

struct ProjetFiches {
  // Must stay declared before chemin, whose initialiser calls it. The folder and the project file
  // in it are removed when this object is destroyed.
  QTemporaryDir dossier;
  QString chemin = dossier.filePath(QStringLiteral("fiches.tessamuro"));

  ProjetFiches() {
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Fiches"));
    f.enregistrerQuestionnaire(questionnaire());
    f.publierQuestionnaire();
    const QHash<QString, QString> variables = f.variablesParQuestion();
    const char* const lieux[] = {"École primaire de Cocody", "Marché d'Adjamé", "Centre de santé", "Gare routière"};
    // One transaction holds the 10,000 interviews of 40 answers, so that 400,000 writes do not
    // each commit on their own.
    f.transaction([&] {
      for (int n = 0; n < entretiens; ++n) {
        const Repondant r = f.ajouterRepondant(QStringLiteral("banc"), QStringLiteral("saisie"));
        for (int i = 0; i < questions; ++i) {
          const QString v = variables.value(QStringLiteral("q%1").arg(i));
          Json valeur;
          // The cases follow the i % 4 of questionnaire(), so that each value fits its question's
          // type: codes as strings, numbers and scale points as JSON numbers. The ten text answers
          // of one interview are alike: for n = 1 and i = 1, (7 + 1) % 4 = 0 picks the first
          // place, and i = 5 or 9 gives 0 again.
          switch (i % 4) {
            case 0: valeur = std::to_string(1 + (n + i) % 4); break;
            case 1: valeur = std::string(lieux[(n * 7 + i) % 4]) + " " + std::to_string(n % 97); break;
            case 2: valeur = (n * 13 + i) % 500; break;
            default: valeur = 1 + (n + i) % 5; break;
          }
          f.definirReponses(r.id, v, {valeur});
        }
        f.base().executer(QStringLiteral("UPDATE repondant SET enqueteur = ? WHERE id = ?"),
                          {QString::fromUtf8(noms[n % 5]), r.id});
        f.terminerEntretien(r.id);
      }
    });
    f.fermer();
  }
};

ProjetFiches& projet() {
  static ProjetFiches p;
  return p;
}

void BM_LireFiches(benchmark::State& etat) {
  FichierProjet f = FichierProjet::ouvrir(projet().chemin);
  std::size_t n = 0;
  for (auto _ : etat) {
    n = fiches::lireFiches(f).size();
    benchmark::DoNotOptimize(n);
  }
  etat.counters["fiches"] = double(n);
  etat.SetLabel("10,000 interviews x 40 questions");
}
BENCHMARK(BM_LireFiches)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Rechercher(benchmark::State& etat) {
  FichierProjet f = FichierProjet::ouvrir(projet().chemin);
  const std::vector<FicheEntretien> toutes = fiches::lireFiches(f);
  f.fermer();
  int trouvees = 0;
  for (auto _ : etat) {
    // Set back to zero so that the counter tells the hits of one search, not the sum over the
    // turns.
    trouvees = 0;
    // The first two words lack the accents they have in the data, where both occur together when n
    // % 5 and n % 4 are 1, that is n % 20 = 1, or 500 interviews of the 10,000.
    const QStringList mots = fiches::motsDe(QStringLiteral("traore ecole 4"));
    for (const FicheEntretien& fiche : toutes) trouvees += fiche.contientMots(mots) ? 1 : 0;
    benchmark::DoNotOptimize(trouvees);
  }
  etat.counters["trouvees"] = trouvees;
  etat.SetLabel("one three-word search over 10,000 records");
}
BENCHMARK(BM_Rechercher)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fields derive from n alone, so every run sees the same respondents. Drafts (n % 50 = 0) and
// refusals (n % 40 = 1) never overlap, as the first numbers end in 0 and the second in 1: 2,000
// and 2,500 of 100,000.
Repondant repondant(int n) {
  static const QDateTime debut(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
  Repondant r;
  r.id = QStringLiteral("r%1").arg(n);
  r.numero = n + 1;
  r.origine = n % 3 ? QStringLiteral("saisie") : QStringLiteral("mobile");
  r.statut = n % 50 ? QStringLiteral("complet") : QStringLiteral("brouillon");
  if (n % 40 == 1) r.consentement = false;
  r.enqueteur = QString::fromUtf8(noms[n % 5]);
  r.debut = debut.addSecs(qint64(n) * 60);
  // Lasts from 10 minutes to just under 40: n = 1 gives 600 + 37 = 637 seconds.
  r.fin = r.debut.addSecs(600 + (n * 37) % 1800);
  r.creeLe = r.debut;
  if (n % 7) {
    // Positions repeat every 900 respondents, the least common multiple of 100 and 90, so a large
    // set has many interviews at the same point.
    r.latitude = 5.3 + (n % 100) * 0.001;
    r.longitude = -4.0 - (n % 90) * 0.001;
  }
  return r;
}

void BM_Controler(benchmark::State& etat) {
  QList<Variable> variables;
  for (int i = 0; i < 20; ++i)
    variables.append({.id = QStringLiteral("v%1").arg(i), .nom = QStringLiteral("v%1").arg(i),
                      .type = i < 5 ? QStringLiteral("echelle") : i < 15 ? QStringLiteral("choix_unique")
                                                                         : QStringLiteral("texte")});
  QList<Tableau::LigneDonnee> lignes;
  QList<Repondant> repondants;
  for (int n = 0; n < entretiensControles; ++n) {
    const Repondant r = repondant(n);
    repondants.append(r);
    // Respondents turned down here stay in `repondants`, filled just before, but get no row in the
    // table; the check receives both lists.
    if (!qualite::estConsidere(r)) continue;
    QHash<QString, ValeurDonnee> valeurs;
    for (int i = 0; i < 20; ++i) {
      // Integer division holds a scale's value for i + 1 respondents in a row: n = 7 gives 1 + 7 %
      // 5 = 3 for v0 and 1 + 3 % 5 = 4 for v1. Among the choices below, v5, v9 and v13 are "1" for
      // everyone, since i + 3 is then a multiple of 4.
      if (i < 5) valeurs.insert(variables[i].id, qint64(1 + (n / (i + 1)) % 5));
      else if (i < 15) valeurs.insert(variables[i].id, QString::number(1 + (n * (i + 3)) % 4));
      else valeurs.insert(variables[i].id, QStringLiteral("réponse libre %1").arg(n % 1000));
    }
    lignes.append({r, valeurs});
  }
  const Tableau tableau(variables, lignes);
  const Affectations affectations = {{QStringLiteral("Aminata Traoré"), {QStringLiteral("Abobo"), 2000}}};
  qsizetype signales = 0;
  for (auto _ : etat) {
    const Qualite q = qualite::controler(tableau, affectations, repondants);
    signales = q.controles.size();
    benchmark::DoNotOptimize(signales);
  }
  etat.counters["signales"] = double(signales);
  etat.SetLabel("100,000 interviews x 20 variables");
}
BENCHMARK(BM_Controler)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SuiviCalculer(benchmark::State& etat) {
  QList<Repondant> repondants;
  for (int n = 0; n < entretiensControles; ++n) repondants.append(repondant(n));
  // A fixed moment instead of the clock keeps the input the same from run to run. It falls after
  // the last interview, which starts 99,999 minutes after the first, on 9 July at 18:39 UTC.
  const QDateTime maintenant(QDate(2024, 7, 10), QTime(12, 0), Qt::UTC);
  qint64 recues = 0;
  for (auto _ : etat) {
    const Suivi s = Suivi::calculer(repondants, maintenant, 120000);
    recues = s.recues;
    benchmark::DoNotOptimize(recues);
  }
  etat.counters["recues"] = double(recues);
  etat.SetLabel("100,000 respondents");
}
BENCHMARK(BM_SuiviCalculer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
