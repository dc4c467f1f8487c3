// A survey in a real project file for the analysis step's tests: a text
// variable first (which no analysis takes), a zone of three categories, sex,
// age, income and a 1-5 satisfaction scale over twelve interviews; the data
// state over it, and the wait for the analysis state's computation.
#pragma once

#include "features/analyse/analyse_etat.h"
#include "features/donnees/donnees_etat.h"
#include "projet/fichier_projet.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace tessamuro::essais {

class ProjetAnalyse : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("analyse.tessamuro"));
    FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Analyse"));
    const auto m = [](const QString& code, const char* libelle) { return Modalite{code, QString::fromUtf8(libelle), false}; };
    avis_ = f.ajouterVariable(QStringLiteral("avis"), QStringLiteral("texte"), {}, {}).id;
    zone_ = f.ajouterVariable(QStringLiteral("zone"), QStringLiteral("choix_unique"), QStringLiteral("Zone"),
                              {m("1", "Nord"), m("2", "Sud"), m("3", "Est")})
                .id;
    sexe_ = f.ajouterVariable(QStringLiteral("sexe"), QStringLiteral("choix_unique"), QStringLiteral("Sexe"),
                              {m("1", "Homme"), m("2", "Femme")})
                .id;
    age_ = f.ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), QStringLiteral("Âge"), {}).id;
    revenu_ = f.ajouterVariable(QStringLiteral("revenu"), QStringLiteral("nombre"), QStringLiteral("Revenu"), {}).id;
    note_ = f.ajouterVariable(QStringLiteral("note"), QStringLiteral("echelle"), QStringLiteral("Satisfaction"), {}).id;
    const struct { const char* zone; const char* sexe; int age; int revenu; int note; } lignes[] = {
        {"1", "1", 23, 120, 2}, {"2", "2", 35, 180, 4}, {"3", "1", 41, 210, 5}, {"1", "2", 52, 260, 3},
        {"2", "1", 19, 90, 1},  {"3", "2", 64, 300, 4}, {"1", "1", 30, 150, 2}, {"2", "2", 47, 240, 5},
        {"3", "1", 28, 130, 3}, {"1", "2", 58, 280, 4}, {"2", "1", 33, 170, 2}, {"3", "2", 45, 230, 5},
    };
    for (const auto& l : lignes) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
      f.definirReponses(r.id, avis_, {Json("bien")});
      f.definirReponses(r.id, zone_, {Json(l.zone)});
      f.definirReponses(r.id, sexe_, {Json(l.sexe)});
      f.definirReponses(r.id, age_, {Json(l.age)});
      f.definirReponses(r.id, revenu_, {Json(l.revenu)});
      f.definirReponses(r.id, note_, {Json(l.note)});
      f.terminerEntretien(r.id);
    }
    f.fermer();
  }

  template <typename Action>
  void avec(Action&& action) {
    FichierProjet::avec(chemin_, action);
  }

  // Lets the computation of the current choices end.
  static void finir(AnalyseEtat& e) {
    while (e.occupe()) {
      QSignalSpy fin(&e, &AnalyseEtat::changed);
      ASSERT_TRUE(fin.wait(60000)) << "the computation never ended";
    }
  }

  const Variable& var(const DonneesEtat& d, const QString& id) const { return *d.tableau()->variable(id); }

  QTemporaryDir dossier_;
  QString chemin_;
  QString avis_, zone_, sexe_, age_, revenu_, note_;
};

}  // namespace tessamuro::essais
