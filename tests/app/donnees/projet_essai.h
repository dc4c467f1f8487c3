// A project file in a private folder for the data-table tests, with short
// ways to add variables, interviews and elements.
#pragma once

#include "donnees/recettes.h"
#include "projet/fichier_projet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>

namespace tessamuro::essais {

class ProjetEssai : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("essai.tessamuro"));
    f_.emplace(FichierProjet::creer(chemin_, QStringLiteral("Essai")));
  }

  FichierProjet& f() { return *f_; }
  const QString& chemin() const { return chemin_; }

  QString variable(const QString& nom, const QString& type, const QList<Modalite>& modalites = {}) {
    return f().ajouterVariable(nom, type, {}, modalites).id;
  }
  // A derived variable and its recipe element.
  QString derivee(const QString& nom, const QString& type, const Json& recette) {
    const QString id = variable(nom, type);
    f().enregistrerElement(recette, QStringLiteral("recette"), recettes::idRecette(id), nom);
    return id;
  }
  // An interview taken to its end, its answers by variable.
  Repondant entretien(const QList<QPair<QString, QList<Json>>>& reponses, std::optional<bool> consentement = {},
                      bool terminer = true) {
    const Repondant r = f().ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
    for (const auto& [variable, valeurs] : reponses) f().definirReponses(r.id, variable, valeurs, {}, valeurs.size() > 1);
    if (consentement) f().definirConsentement(r.id, *consentement);
    if (terminer) f().terminerEntretien(r.id);
    return *f().repondant(r.id);
  }
  // Stores an element's content as it is, even when it is no JSON object.
  void contenuBrut(const QString& id, const QString& genre, const QString& contenu) {
    f().base().executer(QStringLiteral("INSERT OR REPLACE INTO element (id, genre, nom, contenu, cree_le, modifie_le) "
                                       "VALUES (?, ?, '', ?, '2024-01-01T00:00:00.000000Z', '2024-01-01T00:00:00.000000Z')"),
                        {id, genre, contenu});
  }

 private:
  QTemporaryDir dossier_;
  QString chemin_;
  std::optional<FichierProjet> f_;
};

inline QList<Modalite> modalites(std::initializer_list<std::pair<const char*, const char*>> codes,
                                 std::initializer_list<const char*> nonReponses = {}) {
  QList<Modalite> m;
  for (const auto& [code, libelle] : codes) m.append({QString::fromUtf8(code), QString::fromUtf8(libelle), false});
  for (const char* code : nonReponses) m.append({QString::fromUtf8(code), QStringLiteral("Ne sait pas"), true});
  return m;
}

}  // namespace tessamuro::essais
