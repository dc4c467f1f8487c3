// Fuzz target over interviews received from other devices: the bytes are a
// page of the backend's table of interviews, read as every reply is read
// (CompteSupabase::decoder, within the bounds of a reply), turned into rows,
// and each row's exchange map cleaned and stored into a project file by
// Carnet::importer, inside a transaction rolled back after each input.
// Whatever the bytes, nothing but ErreurProjet comes out, the cleaned answers
// stay within their limits, and what is stored reads back.
#include "collecte/carnet.h"
#include "serveur/compte_supabase.h"
#include "serveur/entretiens_supabase.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace tessamuro;

void verifier(bool condition) {
  if (!condition) std::abort();
}

// Every kind that the cleaning treats apart, and an "other" answer.
Questionnaire questionnaire() {
  const auto rep = [](const char* code, bool autre = false) {
    return ReponseProposee{.code = QString::fromUtf8(code), .libelle = {{"fr", QString::fromUtf8(code)}}, .autre = autre};
  };
  const auto question = [](const char* id, const char* type) {
    return Question{.id = QString::fromUtf8(id), .type = QString::fromUtf8(type), .texte = {{"fr", QString::fromUtf8(id)}}};
  };
  Question echelle = question("satisf", "echelle");
  echelle.minimum = 1;
  echelle.maximum = 5;
  Question moyen = question("moyen", "choix_unique");
  moyen.reponses = {rep("1"), rep("9", true)};
  Question medias = question("medias", "choix_multiple");
  medias.reponses = {rep("1"), rep("2")};
  Question rang = question("rang", "classement");
  rang.reponses = {rep("a"), rep("b")};
  Question grille = question("grille", "tableau");
  grille.reponses = {rep("1"), rep("2")};
  grille.lignes = {rep("r1"), rep("r2")};
  return {.sections = {Section{.questions = {question("age", "nombre"), echelle, moyen, medias, rang, grille,
                                             question("nom", "texte_court"), question("photo", "photo")}}},
          .langues = {QStringLiteral("fr"), QStringLiteral("en")}};
}

struct Annuler {};

struct Banc {
  QTemporaryDir dossier;
  std::optional<FichierProjet> projet;
  QString repondant;

  Banc() {
    projet.emplace(FichierProjet::creer(dossier.filePath(QStringLiteral("f.tessamuro")), QStringLiteral("F")));
    projet->enregistrerQuestionnaire(questionnaire());
    projet->publierQuestionnaire();
    repondant = projet->ajouterRepondant(QStringLiteral("a"), QStringLiteral("mobile")).id;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  static Banc banc;
  const QByteArray octets(reinterpret_cast<const char*>(donnees), static_cast<qsizetype>(taille));
  const Json page = CompteSupabase::decoder(octets);
  const QList<EntretienServeur> lignes = EntretiensSupabase::lireReponse(page);
  verifier(page.is_array() || lignes.isEmpty());
  FichierProjet& f = *banc.projet;
  for (const EntretienServeur& ligne : lignes) {
    const ReponsesPropres propres =
        carnet::reponsesPropres(questionnaire(), json_souple::objet(ligne.contenu, "reponses"));
    for (auto it = propres.reponses.cbegin(); it != propres.reponses.cend(); ++it) {
      if (it->is_string()) verifier(json_souple::depuisUtf8(it->get<std::string>()).size() <= 20000);
      if (it->is_array()) verifier(it->size() <= 500);
    }
    try {
      f.transaction([&] {
        Carnet carnet(f, QStringLiteral("a"));
        const int rejets = carnet.importer(banc.repondant, ligne.contenu, ligne.version);
        verifier(rejets == propres.rejets);
        // Stored, then written again as it would be sent back.
        const Json carte = carnet.exporter(*f.repondant(banc.repondant));
        verifier(json_souple::lire(carte.dump(-1, ' ', false, Json::error_handler_t::replace)).is_object());
        throw Annuler{};
      });
    } catch (const Annuler&) {
    } catch (const ErreurProjet&) {
    }
  }
  return 0;
}
