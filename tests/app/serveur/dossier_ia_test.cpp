// The project bundle read by the AI: a project holding one case of each rule
// (units in labels, non-response categories, drafts, refused consent, number
// texts, several values, media answers, texts of each genre) gives exactly the
// bundle expected; its fingerprint is Python's SHA-256 of the compact JSON and
// follows the project's content.
#include "serveur/dossier_ia.h"

#include "../donnees/projet_essai.h"

#include <QProcess>
#include <QStandardPaths>

namespace tessamuro {
namespace {

class DossierIa : public essais::ProjetEssai {
 protected:
  QString variableComplete(const QString& nom, const QString& type, const QString& libelle, const QString& unite,
                           const QList<Modalite>& modalites = {}) {
    return f().ajouterVariable(nom, type, libelle, modalites, unite).id;
  }
  void situer(const Repondant& r, const QString& enqueteur, const QString& debut, const QString& fin) {
    f().modifierRepondant(r.id, QStringLiteral("enqueteur = ?, debut = ?, fin = ?, latitude = ?, longitude = ?"),
                          {enqueteur, debut, fin, 5.36, -4.0083});
  }
  DocumentCorpus document(const QString& texte, const QString& titre, const QString& genre,
                          std::optional<QString> repondant = std::nullopt, const QString& langue = {}) {
    return f().ajouterDocument(texte, titre,
                               OptionsDocument{.genre = genre, .langue = langue, .repondantId = std::move(repondant)});
  }
};

TEST_F(DossierIa, LeDossierSuitChaqueRegle) {
  const QString age = variableComplete("age", "nombre", QString::fromUtf8("Âge"), "ans");
  const QString avis = variableComplete("avis", "texte", "Avis", "mots");
  const QString sexe = variableComplete("sexe", "choix_unique", {}, {},
                                        essais::modalites({{"1", "Homme"}, {"2", "Femme"}}, {"9"}));
  const QString fruits = variableComplete("fruits", "choix_multiple", "Fruits", {},
                                          essais::modalites({{"2", "Mangue"}, {"5", "Papaye"}}));
  const QString photo = variableComplete("photo", "image", "Photo", {});
  const QString voix = variableComplete("voix", "audio", "Voix", {});
  const QString trace = variableComplete("trace", "signature", "Signature", {});

  const Repondant r1 = entretien({{age, {3}},
                                  {avis, {"Bien"}},
                                  {sexe, {"2"}},
                                  {fruits, {"2", "5"}},
                                  {photo, {"pj-1"}},
                                  {voix, {"pj-2"}},
                                  {trace, {"pj-3"}}},
                                 true);
  situer(r1, "Awa", "2026-03-04T05:06:07.250000Z", "2026-03-04T05:16:07.000000Z");
  const Repondant brouillon = entretien({{age, {40}}}, std::nullopt, false);
  const Repondant r3 = entretien({{age, {"3.5"}}});
  const Repondant r4 = entretien({{age, {"3,5"}}}, false);
  const Repondant r5 = entretien({{age, {"12"}}, {sexe, {"1"}}});
  // Neither time recorded, no device.
  for (const Repondant& r : {r3, r5})
    f().modifierRepondant(r.id, QStringLiteral("debut = NULL, fin = NULL, appareil = ''"), {});

  document("Texte libre.\n", "Note", "texte", std::nullopt, "fr");
  document("   \n", "Vide", "transcription");
  document("Une image", "Image", "image");
  document("Ce que dit l'entretien en cours.", "Brouillon", "transcription", brouillon.id);
  document("Ce que dit une personne qui a refusé.", "Refus", "transcription", r4.id);
  document("Translated.", "Traduction", "traduction", r1.id, "en");

  const auto n = [](const Repondant& r) { return std::to_string(r.numero); };
  const Json attendu = {
      {"projet", {{"nom", "Marché"}}},
      {"questionnaire",
       {{"format", 1},
        {"titre", {{"fr", "Marché"}}},
        {"langues", {"fr"}},
        {"sections",
         {{{"id", "s1"},
           {"titre", {{"fr", "Marché"}}},
           {"questions",
            {{{"id", "age"}, {"type", "nombre"}, {"texte", {{"fr", "Âge (ans)"}}}},
             {{"id", "avis"}, {"type", "texte_long"}, {"texte", {{"fr", "Avis (mots)"}}}},
             {{"id", "sexe"},
              {"type", "choix_unique"},
              {"texte", {{"fr", "sexe"}}},
              {"reponses",
               {{{"code", "1"}, {"libelle", {{"fr", "Homme"}}}},
                {{"code", "2"}, {"libelle", {{"fr", "Femme"}}}},
                {{"code", "9"}, {"libelle", {{"fr", "Ne sait pas"}}}, {"non_reponse", true}}}}},
             {{"id", "fruits"},
              {"type", "choix_multiple"},
              {"texte", {{"fr", "Fruits"}}},
              {"reponses",
               {{{"code", "2"}, {"libelle", {{"fr", "Mangue"}}}}, {{"code", "5"}, {"libelle", {{"fr", "Papaye"}}}}}}},
             {{"id", "photo"}, {"type", "photo"}, {"texte", {{"fr", "Photo"}}}},
             {{"id", "voix"}, {"type", "audio"}, {"texte", {{"fr", "Voix"}}}},
             {{"id", "trace"}, {"type", "signature"}, {"texte", {{"fr", "Signature"}}}}}}}}}}},
      {"entretiens", Json::array()},
      {"transcriptions",
       {{{"titre", "Note"}, {"langue", "fr"}, {"texte", "Texte libre.\n"}},
        {{"titre", "Brouillon"}, {"entretien", n(brouillon)}, {"texte", "Ce que dit l'entretien en cours."}},
        {{"titre", "Traduction"}, {"entretien", n(r1)}, {"langue", "en"}, {"texte", "Translated."}}}}};
  Json entretiens = Json::array();
  Json premier = {{"id", n(r1)},
                  {"origine", "saisie"},
                  {"appareil", "tablette"},
                  {"enqueteur", "Awa"},
                  {"debut", "2026-03-04T05:06:07.250Z"},
                  {"fin", "2026-03-04T05:16:07.000Z"},
                  {"latitude", 5.36},
                  {"longitude", -4.0083},
                  {"consentement", true}};
  // The answers in the text order of the variables' identifiers.
  std::map<QString, std::pair<std::string, Json>> reponses1{
      {age, {"age", 3}}, {avis, {"avis", "Bien"}}, {sexe, {"sexe", "2"}}, {fruits, {"fruits", {"2", "5"}}}};
  Json objet = Json::object();
  for (const auto& [id, paire] : reponses1) objet[paire.first] = paire.second;
  premier["reponses"] = objet;
  entretiens.push_back(premier);
  entretiens.push_back({{"id", n(r3)}, {"origine", "saisie"}, {"reponses", {{"age", 3.5}}}});
  Json cinquieme = {{"id", n(r5)}, {"origine", "saisie"}, {"reponses", Json::object()}};
  std::map<QString, std::pair<std::string, Json>> reponses5{{age, {"age", 12}}, {sexe, {"sexe", "1"}}};
  for (const auto& [id, paire] : reponses5) cinquieme["reponses"][paire.first] = paire.second;
  entretiens.push_back(cinquieme);
  Json complet = attendu;
  complet["entretiens"] = entretiens;

  const Json dossier = dossier_ia::dossierPourIa(f(), QString::fromUtf8("Marché"));
  EXPECT_EQ(dossier.dump(2), complet.dump(2));
}

TEST_F(DossierIa, ProjetVideEtNombreEnTexteAVirgule) {
  const QString age = variableComplete("age", "echelle", "Note", {});
  entretien({{age, {"3,5"}}});
  const Json dossier = dossier_ia::dossierPourIa(f(), "Vide");
  EXPECT_FALSE(dossier.contains("transcriptions"));
  ASSERT_EQ(dossier["entretiens"].size(), 1u);
  EXPECT_TRUE(dossier["entretiens"][0]["reponses"].contains("age"));
  EXPECT_TRUE(dossier["entretiens"][0]["reponses"]["age"].is_null());
  f().retirerVariable(age);
  const Json sans = dossier_ia::dossierPourIa(f(), "Vide");
  EXPECT_TRUE(sans["questionnaire"]["sections"][0]["questions"].empty());
  EXPECT_TRUE(sans["entretiens"][0]["reponses"].empty());
}

// Python's digest of the same JSON text, as the backend would compute it.
QString empreintePython(const Json& dossier) {
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) return QStringLiteral("<no python3>");
  QProcess p;
  p.start(python, {QStringLiteral("-c"),
                   QStringLiteral("import sys, json, hashlib; b = json.loads(sys.stdin.buffer.read());"
                                  "print(hashlib.sha256(json.dumps(b, separators=(',', ':'), ensure_ascii=False)"
                                  ".encode()).hexdigest()[:40], end='')")});
  p.write(QByteArray::fromStdString(dossier.dump(2)));
  p.closeWriteChannel();
  p.waitForFinished();
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(DossierIa, LEmpreinteEstCelleDePythonEtSuitLeProjet) {
  const QString age = variableComplete("age", "nombre", QString::fromUtf8("Âge « déclaré »"), "ans");
  const QString nom = variableComplete("nom", "texte", "Nom", {});
  const Repondant r = entretien({{age, {31}}, {nom, {"Aïcha \"N'Guessan\"\t\\ 日本"}}}, true);
  entretien({{age, {45}}});
  document(QString::fromUtf8("Ligne 1\nLigne 2 — fin"), "Notes", "transcription", r.id, "fr");

  const Json dossier = dossier_ia::dossierPourIa(f(), QString::fromUtf8("Enquête"));
  const QString empreinte = dossier_ia::empreinteDossier(dossier);
  EXPECT_EQ(empreinte.size(), 40);
  EXPECT_EQ(empreinte, empreinte.toLower());
  EXPECT_EQ(empreinte, empreintePython(dossier));
  EXPECT_EQ(dossier_ia::empreinteDossier(dossier_ia::dossierPourIa(f(), QString::fromUtf8("Enquête"))), empreinte);

  f().definirReponses(r.id, age, {32});
  const Json change = dossier_ia::dossierPourIa(f(), QString::fromUtf8("Enquête"));
  EXPECT_NE(dossier_ia::empreinteDossier(change), empreinte);
  EXPECT_EQ(dossier_ia::empreinteDossier(change), empreintePython(change));
}

}  // namespace
}  // namespace tessamuro
