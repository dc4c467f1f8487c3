// A small survey for the data screen's tests: ten interviews from every
// origin, a number, a single choice with a non-response and a category
// nobody chose, a text, a questionnaire variable, a ranking, a date, a GPS
// position and two derived variables (classes of the age, a formula).
#pragma once

#include "donnees/lecture_fichier.h"
#include "donnees/preparation_import.h"
#include "donnees/recettes.h"
#include "features/donnees/donnees_etat.h"
#include "projet/fichier_projet.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace tessamuro::essais {

// What the sqlite3 program prints for a query on a project file.
inline QString sqlite3(const QString& chemin, const QString& requete) {
  const QString programme = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  // The marker text makes a failed comparison show its cause; an empty string would look like a
  // query that found no rows.
  if (programme.isEmpty()) return QStringLiteral("<sqlite3 absent>");
  QProcess p;
  p.start(programme, {chemin, requete});
  // False after 30 seconds, and also when the process could not be started. An SQL error is not
  // caught here: it goes to standard error, which is not part of the returned text.
  if (!p.waitForFinished(30000)) return QStringLiteral("<sqlite3 bloqué>");
  return QString::fromUtf8(p.readAllStandardOutput());
}

class ProjetDonnees : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro"));
    FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Enquête"));
    age_ = f.ajouterVariable("age", "nombre", "Âge", {}, "ans").id;
    // The label is two blanks, a variable without a readable label. Over the ten interviews the
    // codes 1 and 2 are given four times each, 9 twice and 3 not at all.
    ville_ = f.ajouterVariable("ville", "choix_unique", "  ",
                               {{"1", "Abidjan", false}, {"2", "Bouaké", false}, {"3", "Man", false},
                                {"9", "Refus", true}})
                 .id;
    avis_ = f.ajouterVariable("avis", "texte", "Avis", {}).id;
    sexe_ = f.ajouterVariable("q_sexe", "choix_unique", "Sexe", {{"1", "Homme", false}, {"2", "Femme", false}}).id;
    f.base().executer(QStringLiteral("UPDATE variable SET question = 'question-1' WHERE id = ?"), {sexe_});
    rang_ = f.ajouterVariable("rang", "classement", "Priorités", {{"a", "Eau", false}, {"b", "Route", false}}).id;
    date_ = f.ajouterVariable("jour", "date", "Jour", {}).id;
    gps_ = f.ajouterVariable("lieu", "gps", "Lieu", {}).id;
    // The recipe names its source by identifier. With the single bound 30, the ages 17, 23 and 29
    // fall below it, and the first interview's 30 lies exactly on it.
    classes_ = derivee(f, "age_classes", "choix_unique", {{"genre", "classes"}, {"source", age_.toStdString()},
                                                           {"bornes", Json::array({30})}});
    // The formula holds the identifier of the age between brackets, not its name, so a renamed age
    // leaves the recipe valid. An age of 30 gives 60.
    double_ = derivee(f, "age_double", "nombre",
                      {{"genre", "calcul"}, {"formule", ("[" + age_ + "] * 2").toStdString()}});
    const char* origines[] = {"mobile", "en_ligne", "papier", "saisie", "import"};
    const struct { Json age; const char* ville; const char* avis; } lignes[] = {
        {30, "2", "Près de l'école"}, {17, "1", "bien"}, {45, "9", "route abîmée"}, {nullptr, "1", "eau"},
        {52, "2", "rien"}, {23, "1", "marché"}, {61, "2", "santé"}, {38, "9", "bien"}, {29, "1", "école"},
        {40, "2", ""}};
    int i = 0;
    for (const auto& l : lignes) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QString::fromLatin1(origines[i % 5]));
      // The fourth interview has no age: no answer is written for it, so the derived variables
      // also meet a missing source.
      if (!l.age.is_null()) f.definirReponses(r.id, age_, {l.age});
      f.definirReponses(r.id, ville_, {Json(l.ville)});
      if (*l.avis) f.definirReponses(r.id, avis_, {Json(l.avis)});
      // Even positions get "2" and odd ones "1", so the first interview is a "2" and the sexes are
      // split five and five.
      f.definirReponses(r.id, sexe_, {Json(i % 2 ? "1" : "2")});
      f.definirReponses(r.id, date_, {Json("2024-03-05")});
      f.terminerEntretien(r.id);
      ++i;
    }
    // The project is closed before the state opens the same path.
    f.fermer();
    etat_ = std::make_unique<DonneesEtat>(chemin_);
  }

  // Adds the variable first because the recipe is filed under an identifier computed from the
  // variable's own. The variable gets no label and no categories here.
  static QString derivee(FichierProjet& f, const char* nom, const char* type, const Json& recette) {
    const QString id = f.ajouterVariable(nom, type, {}, {}).id;
    f.enregistrerElement(recette, QStringLiteral("recette"), recettes::idRecette(id), QString::fromLatin1(nom));
    return id;
  }

  // Imports through the data state a CSV file of one number column "note"
  // holding these values.
  void importerNotes(const QString& nom, const QStringList& notes) {
    const QByteArray octets = (QStringLiteral("note\n") + notes.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    const FichierLu lu = importation::lireFichier(nom, octets);
    const ImportPrepare prepare =
        importation::preparerImport(lu, {{true, QStringLiteral("note"), QStringLiteral("nombre"), QStringLiteral("Note"), {}}});
    etat_->operer([&](Donnees& d) { d.importer(octets, nom, prepare); });
  }

  template <typename Action>
  void avec(Action&& action) {
    FichierProjet::avec(chemin_, action);
  }

  // The variable as the project file holds it now.
  Variable stockee(const QString& id) {
    // The optional carries the result out of the callback. The identifier must exist in the file,
    // as the result is dereferenced without a test.
    std::optional<Variable> v;
    avec([&](FichierProjet& f) { v = f.variable(id); });
    return *v;
  }

  Langue francais_{QLocale::French};
  QTemporaryDir dossier_;
  QString chemin_;
  QString age_, ville_, avis_, sexe_, rang_, date_, gps_, classes_, double_;
  // Declared last, so destroyed first: the state is gone before the temporary folder is removed.
  std::unique_ptr<DonneesEtat> etat_;
};

}  // namespace tessamuro::essais
