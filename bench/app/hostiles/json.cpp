// Rows of the hostile-input table for JSON read from outside: pages of
// received interviews (read as every backend reply is, then cleaned and
// stored into a project file created in the child), the question bank file,
// a questionnaire text; and the SPSS reader given the largest very long
// string width. Deep documents and objects of many keys: each is refused
// at its bound, or read in time linear in its keys.
#include "collecte/carnet.h"
#include "donnees/fichier_spss.h"
#include "donnees/lecture_spss.h"
#include "questionnaire/banque.h"
#include "questionnaire/modele.h"
#include "serveur/compte_supabase.h"
#include "serveur/entretiens_supabase.h"

#include "donnees/fabrique_spss.h"
#include "hostiles/cas_hostiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace tessamuro::hostiles {
namespace {

std::string imbrique(int niveaux, const std::string& ouvre, const std::string& ferme) {
  std::string t;
  t.reserve((ouvre.size() + ferme.size()) * niveaux + 1);
  for (int i = 0; i < niveaux; ++i) t += ouvre;
  t += '1';
  for (int i = 0; i < niveaux; ++i) t += ferme;
  return t;
}

// `n` keys "cle0" … as the members of an object, without its braces.
std::string cles(int n, int debut = 0) {
  std::string t;
  for (int i = debut; i < debut + n; ++i) {
    if (!t.empty()) t += ',';
    t += "\"cle" + std::to_string(i) + "\":\"" + std::to_string(i) + "\"";
  }
  return t;
}

// One row of the backend's table of interviews around an exchange map.
QByteArray page(const std::string& contenu) {
  return QByteArray::fromStdString(
      R"([{"id":"6f1c2d3e-4a5b-4c6d-8e7f-9a0b1c2d3e4f","origine":"mobile","version":1,"appareil":"t","contenu":)" +
      contenu + R"(,"modifie_le":"2026-01-01T08:00:00Z","supprime_le":null,"recu_le":"2026-01-01T08:00:01Z"}])");
}

Questionnaire questionnaire() {
  Question nom{.id = QStringLiteral("nom"), .type = QStringLiteral("texte_court"), .texte = {{"fr", QStringLiteral("Nom")}}};
  Question age{.id = QStringLiteral("age"), .type = QStringLiteral("nombre"), .texte = {{"fr", QStringLiteral("Âge")}}};
  return {.sections = {Section{.questions = {nom, age}}}, .langues = {QStringLiteral("fr")}};
}

// As synchronisation receives a page: read, rows, each stored by the writer
// of interviews into a project file made here.
std::string recevoir(const QByteArray& octets) {
  QTemporaryDir dossier;
  FichierProjet f = FichierProjet::creer(dossier.filePath(QStringLiteral("p.tessamuro")), QStringLiteral("P"));
  f.enregistrerQuestionnaire(questionnaire());
  f.publierQuestionnaire();
  const QList<EntretienServeur> lignes = EntretiensSupabase::lireReponse(CompteSupabase::decoder(octets));
  if (lignes.isEmpty()) return "refus : page illisible, aucune ligne reçue";
  int rejets = 0;
  f.transaction([&] {
    Carnet carnet(f, QStringLiteral("appareil"));
    for (const EntretienServeur& l : lignes) {
      const QString id = f.ajouterRepondant(l.appareil, l.origine).id;
      rejets += carnet.importer(id, l.contenu, l.version);
    }
  });
  return "lu : " + std::to_string(lignes.size()) + " entretien(s) stocké(s), " + std::to_string(rejets) + " rejet(s)";
}

std::string lireBanque(const QByteArray& octets) {
  QTemporaryDir dossier;
  const BanqueQuestions banque(dossier.path());
  QFile fichier(banque.chemin());
  if (!fichier.open(QIODevice::WriteOnly)) return "EXCEPTION écriture";
  fichier.write(octets);
  fichier.close();
  const QList<QuestionBanque> lu = banque.lire();
  return lu.isEmpty() ? "refus : banque vide" : "lu : " + std::to_string(lu.size()) + " question(s)";
}

std::string lireQuestionnaire(const QByteArray& octets) {
  try {
    const Questionnaire q = Questionnaire::depuisTexte(QString::fromUtf8(octets));
    return "lu : " + std::to_string(q.sections.size()) + " section(s), titre en " +
           std::to_string(q.titre.taille()) + " langue(s)";
  } catch (const ErreurQuestionnaire& e) {
    return std::string("refus ") + QString::fromUtf8(e.what()).left(60).toStdString();
  }
}

std::string lireSpss(const QByteArray& octets) {
  try {
    const FichierSpss s = spss::lireSav(octets);
    return "lu : " + std::to_string(s.variables.size()) + " variable(s) de largeur " +
           std::to_string(s.variables.value(0).largeur);
  } catch (const ErreurSpss& e) {
    return "refus " + e.texte().toStdString();
  }
}

const InscriptionCas inscription({
    {"carte d'échange imbriquée sur 100 000 niveaux", "entretiens reçus",
     [] {
       return page(R"({"format":1,"langue":"fr","reponses":{"nom":)" + imbrique(100000, R"({"a":)", "}") + "}}");
     },
     recevoir},
    {"2 Mo de [[[…]]] dans une réponse", "entretiens reçus",
     [] { return page(R"({"format":1,"langue":"fr","reponses":{"nom":)" + imbrique(1000000, "[", "]") + "}}"); },
     recevoir},
    {"réponses de 100 000 clés", "entretiens reçus",
     [] { return page(R"({"format":1,"langue":"fr","reponses":{)" + cles(100000) + "}}"); }, recevoir},
    {"réponses de 50 000 clés", "entretiens reçus",
     [] { return page(R"({"format":1,"langue":"fr","reponses":{)" + cles(50000) + "}}"); }, recevoir},
    {"réponses de 10 000 clés inconnues, gardées à part", "entretiens reçus",
     [] { return page(R"({"format":1,"langue":"fr","reponses":{"nom":"Cocody",)" + cles(9999) + "}}"); },
     recevoir},
    {"banque de questions imbriquée sur 100 000 niveaux", "banque de questions",
     [] { return QByteArray::fromStdString(R"({"questions":)" + imbrique(100000, "[", "]") + "}"); }, lireBanque},
    {"banque de questions, un objet de 100 000 clés", "banque de questions",
     [] {
       return QByteArray::fromStdString(R"({"questions":[{"ajoutee_le":"2026-01-01T00:00:00Z","question":{"id":"q","type":"texte_court","texte":{"fr":"Q"},)" +
                                        cles(100000) + "}}]}");
     },
     lireBanque},
    {"questionnaire imbriqué sur 100 000 niveaux", "questionnaire",
     [] { return QByteArray::fromStdString(R"({"sections":)" + imbrique(100000, "[", "]") + "}"); },
     lireQuestionnaire},
    {"questionnaire, un titre en 100 000 langues", "questionnaire",
     [] { return QByteArray::fromStdString(R"({"titre":{)" + cles(100000) + R"(},"sections":[]})"); },
     lireQuestionnaire},
    {"SPSS : très longue chaîne de 2 147 483 647 octets", "SPSS",
     [] {
       essais::FabriqueSav f;
       f.texte(8, "LONG").extension(14, 1, "LONG=2147483647");
       f.donnees = "abc     ";
       return f.octets();
     },
     lireSpss},
});

}  // namespace
}  // namespace tessamuro::hostiles
