// A questionnaire in French and English that uses the fourteen question kinds,
// display conditions, "other" and non-response answers, a grid, notes and
// instructions: the fixture of the model's tests.
#pragma once

#include "questionnaire/modele.h"

namespace tessamuro::exemple {

// The two keys must stay those listed in the questionnaire's langues below, or a text would be
// filed under a language it does not declare.
inline CarteLangues fe(const QString& fr, const QString& en) {
  return {{QStringLiteral("fr"), fr}, {QStringLiteral("en"), en}};
}

// Leaves the autre and nonReponse flags at their defaults, which is why complet() writes out in
// full the answers that set one of them.
inline ReponseProposee rep(const QString& code, const QString& fr, const QString& en) {
  return ReponseProposee{.code = code, .libelle = fe(fr, en)};
}

// Each of the fourteen kinds appears once, so a test can find a question by its type as well as by
// its id. The object is built anew at each call, and a test may change its copy without touching
// another's.
inline Questionnaire complet() {
  // The condition of q-radio names q-medias and its answer "1" (Radio) as plain strings: a change
  // of that id or code must be made in both places. The maximum of q-age, 99.5, is deliberately
  // not whole, so a bound cut to an integer shows up as 99.
  Section profil{
      .id = "s1",
      .titre = fe("Profil", "Profile"),
      .questions = {
          Question{.id = "q-sexe",
                   .type = "choix_unique",
                   .texte = fe("Sexe", "Sex"),
                   .consigne = fe("Ne pas lire les réponses", "Do not read the answers"),
                   .reponses = {rep("1", "Homme", "Man"), rep("2", "Femme", "Woman"),
                                ReponseProposee{.code = "9", .libelle = fe("Refus", "Refused"), .nonReponse = true}},
                   .obligatoire = true},
          Question{.id = "q-medias",
                   .type = "choix_multiple",
                   .texte = fe("Quels médias suivez-vous ?", "Which media do you follow?"),
                   .reponses = {rep("1", "Radio", "Radio"), rep("2", "Télévision", "Television"),
                                ReponseProposee{.code = "3", .libelle = fe("Autre", "Other"), .autre = true}},
                   .ordreAleatoire = true},
          Question{.id = "q-age", .type = "nombre", .texte = fe("Âge", "Age"), .minimum = 15, .maximum = 99.5},
          Question{.id = "q-radio",
                   .type = "echelle",
                   .texte = fe("Confiance dans la radio", "Trust in radio"),
                   .note = fe("1 = aucune", "1 = none"),
                   .condition = Condition{.question = "q-medias", .code = "1", .egal = true},
                   .minimum = 0,
                   .maximum = 10,
                   .etiquetteMin = fe("Aucune", "None"),
                   .etiquetteMax = fe("Totale", "Full")},
      }};
  // The condition of q-avis reaches back into the first section, to the refusal "9" of q-sexe, and
  // is the one with egal false; q-radio has the true case. In q-services the row codes are letters
  // and the column codes digits, so a mix-up of the two cannot pass unnoticed.
  Section opinions{
      .id = "s2",
      .titre = fe("Opinions", "Opinions"),
      .questions = {
          Question{.id = "q-priorites",
                   .type = "classement",
                   .texte = fe("Classez ces priorités", "Rank these priorities"),
                   .reponses = {rep("1", "Eau", "Water"), rep("2", "Routes", "Roads"),
                                ReponseProposee{.code = "3", .libelle = fe("Autre", "Other"), .autre = true}}},
          Question{.id = "q-services",
                   .type = "tableau",
                   .texte = fe("Satisfaction par service", "Satisfaction by service"),
                   .reponses = {rep("1", "Satisfait", "Satisfied"), rep("2", "Insatisfait", "Dissatisfied")},
                   .lignes = {rep("a", "Santé", "Health"), rep("b", "École", "School")}},
          Question{.id = "q-nom", .type = "texte_court", .texte = fe("Nom du village", "Village name")},
          Question{.id = "q-avis",
                   .type = "texte_long",
                   .texte = fe("Votre avis", "Your opinion"),
                   .condition = Condition{.question = "q-sexe", .code = "9", .egal = false}},
          Question{.id = "q-date", .type = "date", .texte = fe("Date", "Date")},
          Question{.id = "q-heure", .type = "heure", .texte = fe("Heure", "Time")},
          Question{.id = "q-gps", .type = "gps", .texte = fe("Position", "Position")},
          Question{.id = "q-photo", .type = "photo", .texte = fe("Photo du lieu", "Photo of the place")},
          Question{.id = "q-audio", .type = "audio", .texte = fe("Commentaire oral", "Spoken comment")},
          Question{.id = "q-signature", .type = "signature", .texte = fe("Signature", "Signature")},
      }};
  // The sections keep the order in which answers are asked for by later conditions: profil comes
  // first. Each entry of pointsIgnores ends, after the colon, with the id of a question above, and
  // must follow it if that id changes.
  return Questionnaire{
      .sections = {profil, opinions},
      .titre = fe("Enquête ménages", "Household survey"),
      .introduction = fe("Bonjour", "Hello"),
      .consentement = fe("Acceptez-vous ?", "Do you agree?"),
      .langues = {"fr", "en"},
      .entete = "Institut national",
      .logo = "logo-1",
      .illustration = "data:image/png;base64,iVBORw0KGgo=",
      .illustrationSurPage = true,
      .pointsIgnores = {"questionDouble:q-medias", "texteVide:q-gps"},
  };
}

}  // namespace tessamuro::exemple
