// The questionnaire of the exchange and synchronisation tests: every kind the
// reader of received answers treats apart (numbers, scales, lists, a grid,
// texts, an "other" answer, a choice without one), a display condition, in
// French and English.
#pragma once

#include "questionnaire/modele.h"

namespace tessamuro::essais {

inline Questionnaire questionnaireEchange() {
  const auto rep = [](const char* code, bool autre = false) {
    return ReponseProposee{.code = QString::fromUtf8(code), .libelle = {{"fr", QString::fromUtf8(code)}}, .autre = autre};
  };
  const auto question = [](const char* id, const char* type) {
    return Question{.id = QString::fromUtf8(id), .type = QString::fromUtf8(type), .texte = {{"fr", QString::fromUtf8(id)}}};
  };
  Question satisf = question("satisf", "echelle");
  satisf.minimum = 1;
  satisf.maximum = 5;
  Question moyen = question("moyen", "choix_unique");
  moyen.reponses = {rep("1"), rep("2"), rep("9", true)};
  Question simple = question("simple", "choix_unique");
  simple.reponses = {rep("1"), rep("2")};
  Question medias = question("medias", "choix_multiple");
  medias.reponses = {rep("1"), rep("2"), rep("3")};
  Question rang = question("rang", "classement");
  rang.reponses = {rep("a"), rep("b"), rep("c")};
  Question grille = question("grille", "tableau");
  grille.reponses = {rep("1"), rep("2")};
  grille.lignes = {rep("r1"), rep("r2")};
  Question avis = question("avis", "texte_long");
  avis.condition = Condition{.question = "moyen", .code = "1"};
  return {.sections = {Section{.questions = {question("age", "nombre"), satisf, moyen, simple, medias, rang}},
                       Section{.questions = {grille, question("nom", "texte_court"), avis, question("photo", "photo")}}},
          .langues = {QStringLiteral("fr"), QStringLiteral("en")}};
}

}  // namespace tessamuro::essais
