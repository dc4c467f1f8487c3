// The report and its saved results: lenient reading of stored documents,
// keeping a result (same form and recipe → same element, one log entry),
// deleting one, the templates, and the pure changes of a report with its
// numbering.
#include "resultats/rapport.h"

#include "../donnees/projet_essai.h"
#include "projet/fichier_projet.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

// Fields without a parameter (title, text, AI flag) keep the defaults of SectionRapport. Comparing
// a part built here with one that was read therefore also checks that keys absent from the JSON
// give those defaults.
SectionRapport partie(const char* id, int niveau = 0, bool journal = false, QStringList resultats = {}) {
  SectionRapport s;
  s.id = QString::fromUtf8(id);
  s.niveau = niveau;
  s.journal = journal;
  s.resultats = std::move(resultats);
  return s;
}

// Keeps the order of the parts and their duplicates, so one comparison catches a part that is
// misplaced, lost or added.
QStringList ids(const Rapport& r) {
  QStringList l;
  for (const SectionRapport& s : r.sections) l.append(s.id);
  return l;
}

// Filled by position with plain texts: swapping two of them would still compile and just give
// parts the wrong title. The short forms such as "Reco" make it visible that a title came from
// here.
const TitresRapport titres{"Intro", "Métho", "Résultats", "Disc", "Concl", "Résumé", "Contexte", "Reco", "Annexe"};

// Each row holds a stored JSON, the template expected and the full list of parts expected.
// Malformed fields fall back or are skipped one by one; they do not make the whole reading fail.
TEST(Rapport, LectureSouple) {
  const struct {
    const char* json;
    const char* modele;
    std::vector<SectionRapport> sections;
  } cas[] = {
      {R"({"modele": 3, "sections": "x"})", "libre", {}},
      {R"({"modele": "autre"})", "autre", {}},
      // A number id, a text, a non-object: skipped; a bare text id reads with every default.
      {R"({"modele": "etude", "sections": [{"id": 4}, "a", {"id": "nu"}]})", "etude", {partie("nu")}},
      // Levels: only the number 1 (1 or 1.0) is a sub-part.
      {R"({"sections": [{"id": "a", "niveau": 2}, {"id": "b", "niveau": "1"}, {"id": "c", "niveau": 1.0},
                        {"id": "d", "niveau": 1}, {"id": "e", "niveau": true}]})",
       "libre",
       {partie("a"), partie("b"), partie("c", 1), partie("d", 1), partie("e")}},
      // Appendix and AI flags only from the JSON literal true; results keep only texts.
      {R"({"sections": [{"id": "j", "journal": "true", "ia": 1, "resultats": ["x", 2, "y"]},
                        {"id": "k", "journal": true, "ia": true, "titre": "T", "texte": "*t*"}]})",
       "libre",
       {partie("j", 0, false, {"x", "y"}), [] {
          // partie cannot set a title, a text or the AI flag, so a lambda called on the spot
          // completes the part inside the table.
          SectionRapport s = partie("k", 0, true);
          s.titre = "T";
          s.texte = "*t*";
          s.ia = true;
          return s;
        }()}},
  };
  for (const auto& c : cas) {
    const std::optional<Rapport> r = Rapport::deJson(Json::parse(c.json));
    // Stops the test before the optional is dereferenced on the next lines.
    ASSERT_TRUE(r) << c.json;
    // A template that is not a text (the number 3) or is absent reads as "libre", while an unknown
    // name such as "autre" is kept as it stands.
    EXPECT_EQ(r->modele, QString::fromUtf8(c.modele)) << c.json;
    // The whole lists are compared, so a skipped entry that left an empty part behind would fail
    // too.
    EXPECT_EQ(r->sections, QList<SectionRapport>(c.sections.begin(), c.sections.end())) << c.json;
  }
  // No stored document at all gives no report, unlike an empty or damaged one, which gives a
  // report without parts.
  EXPECT_FALSE(Rapport::deJson(std::nullopt));

  // Written back: keys in order, flags only when set.
  Rapport r{"memoire", {partie("a", 1, false, {"g"}), partie("j", 0, true)}};
  // Set on the second part alone: the text expected below then shows one part without the two flag
  // keys and one with both.
  r.sections[1].ia = true;
  // Comparing the exact text fixes the order of the keys, and shows that a level of 0, an empty
  // title and an empty list of results are still written.
  EXPECT_EQ(json_souple::versTexte(r.enJson()),
            R"({"modele":"memoire","sections":[{"id":"a","titre":"","niveau":1,"texte":"","resultats":["g"]},)"
            R"({"id":"j","titre":"","niveau":0,"texte":"","resultats":[],"journal":true,"ia":true}]})");
  EXPECT_EQ(Rapport::deJson(r.enJson()), r);
}

// A kept result needs a recipe that can be read; without one nothing is returned. The form then
// decides whether settings are present, and that presence is what marks a chart.
TEST(Rapport, GardeLue) {
  const QString recette = R"({"analyse": "tri", "roles": {"variable": "v"}, "variables": []})";
  const struct {
    QString json;
    bool lu;
    bool graphique;
    std::optional<TypeGraphique> type;
  } cas[] = {
      {"{\"forme\": \"tableau\", \"recette\": " + recette + "}", true, false, {}},
      {"{\"recette\": " + recette + "}", true, false, {}},
      // A chart without settings takes every default; a capital G is a table.
      {"{\"forme\": \"graphique\", \"recette\": " + recette + "}", true, true, {}},
      {"{\"forme\": \"graphique\", \"reglages\": 3, \"recette\": " + recette + "}", true, true, {}},
      {"{\"forme\": \"graphique\", \"reglages\": {\"type\": \"secteurs\"}, \"recette\": " + recette + "}", true, true,
       TypeGraphique::secteurs},
      {"{\"forme\": \"Graphique\", \"reglages\": {\"type\": \"secteurs\"}, \"recette\": " + recette + "}", true, false, {}},
      {R"({"forme": "tableau", "recette": {"analyse": "inconnue"}})", false, false, {}},
      {R"({"forme": "tableau"})", false, false, {}},
  };
  for (const auto& c : cas) {
    const std::optional<Garde> g = Garde::deJson("id", Json::parse(c.json.toStdString()));
    ASSERT_EQ(g.has_value(), c.lu) << c.json.toStdString();
    // Rows expected to be unreadable end here, as there is no value to look into.
    if (!g) continue;
    EXPECT_EQ(g->reglages.has_value(), c.graphique) << c.json.toStdString();
    if (g->reglages) {
      EXPECT_EQ(g->reglages->type, c.type) << c.json.toStdString();
      // No row stores a title, so the one read must equal that of freshly built settings.
      EXPECT_EQ(g->reglages->titre, Reglages{}.titre);
    }
  }
}

TEST(Rapport, Ajouter) {
  const Rapport memoire = rapport::nouveauRapport("memoire", titres);
  const QStringList plan{"introduction", "methodologie", "resultats", "discussion", "conclusion", "journal"};
  ASSERT_EQ(ids(memoire), plan);
  // ajouter returns a new report, so calls can be chained and memoire stays usable in the rows
  // below. The second call refers to "s1", which the first has just added.
  Rapport avecSous = memoire.ajouter(partie("s1", 1), "resultats").ajouter(partie("s2", 1), "s1");
  ASSERT_EQ(ids(avecSous), (QStringList{"introduction", "methodologie", "resultats", "s1", "s2", "discussion",
                                        "conclusion", "journal"}));
  const struct {
    const Rapport& avant;
    // A reference, yet the rows built from a temporary report are sound: brace initialisation of
    // an aggregate extends the temporary's life to that of the array. Giving this struct a
    // constructor would leave those references dangling.
    SectionRapport nouvelle;
    std::optional<QString> apres;
    // Index of the new part in the result. In avecSous "resultats" is at 2 and its sub-parts at 3
    // and 4, so a part added after it lands at 5 and a sub-part at 3; after "journal", at 7, the
    // new part comes last at 8.
    qsizetype position;
  } cas[] = {
      {memoire, partie("n"), std::nullopt, 5},        // before the appendix
      {memoire, partie("n"), QString("inconnu"), 5},  // an unknown reference is none
      {avecSous, partie("n"), QString("resultats"), 5},  // a part goes after the sub-parts
      {avecSous, partie("n", 1), QString("resultats"), 3},  // a sub-part right after its part
      {avecSous, partie("n"), QString("journal"), 8},
      {Rapport{"libre", {partie("j", 0, true)}}, partie("n"), std::nullopt, 0},  // only the appendix: first
      {Rapport{"libre", {}}, partie("n"), std::nullopt, 0},
  };
  for (const auto& c : cas) {
    const Rapport r = c.avant.ajouter(c.nouvelle, c.apres);
    ASSERT_EQ(r.sections.size(), c.avant.sections.size() + 1);
    EXPECT_EQ(r.sections.at(c.position), c.nouvelle) << c.position;
    EXPECT_EQ(r.retirer("n"), c.avant) << "every other part keeps its order";
  }
}

TEST(Rapport, BasculerRemplacerEtNumeros) {
  // Constant, and reused as the starting point of each check below: basculer, avec and remplacer
  // return changed copies.
  const Rapport r{"libre", {partie("a", 0, false, {"x"}), partie("b")}};
  const Rapport une = r.basculer("b", "g");
  EXPECT_EQ(une.sections[1].resultats, QStringList{"g"});
  EXPECT_EQ(une.sections[0].resultats, QStringList{"x"});
  EXPECT_EQ(une.basculer("b", "g"), r) << "twice leaves the part as it was";
  // The results cited are gathered in the order of the parts: "x" from "a", then "g" from "b".
  EXPECT_EQ(une.inseres(), (QStringList{"x", "g"}));
  // A result the part already cites is taken out instead of being added a second time.
  EXPECT_EQ(r.basculer("a", "x").sections[0].resultats, QStringList{});

  // The fields not named here keep their value. The id must survive, since remplacer is given no
  // position and has to find the part to replace from the part itself.
  const SectionRapport changee = r.sections[1].avec({.titre = "T", .texte = "txt", .ia = true});
  EXPECT_EQ(changee.id, "b");
  EXPECT_EQ(changee.titre, "T");
  EXPECT_TRUE(changee.ia);
  EXPECT_EQ(r.remplacer(changee).sections[1], changee);
  EXPECT_EQ(r.remplacer(changee).sections[0], r.sections[0]);

  // The appendix gets an empty number and does not use one up: with "j" first, "a" is still 1.
  // After "b" at 2 come "c" at 2.1 and "d" at 2.2, then "e" at 3.
  const struct {
    Rapport r;
    QStringList numeros;
  } cas[] = {
      {Rapport{"libre", {partie("j", 0, true), partie("a"), partie("b"), partie("c", 1), partie("d", 1), partie("e")}},
       {"", "1", "2", "2.1", "2.2", "3"}},
      // A sub-part before any part is numbered as a part; the count of sub-parts restarts.
      {Rapport{"libre", {partie("s", 1), partie("a"), partie("t", 1), partie("b"), partie("u", 1)}},
       {"1", "2", "2.1", "3", "3.1"}},
  };
  for (const auto& c : cas) EXPECT_EQ(c.r.numeros(), c.numeros);
}

// An unknown template name gets the same single part as "libre", but the report keeps the name it
// was asked for.
TEST(Rapport, Modeles) {
  const struct {
    const char* nom;
    QStringList ids;
  } cas[] = {
      {"memoire", {"introduction", "methodologie", "resultats", "discussion", "conclusion", "journal"}},
      {"etude", {"resume", "contexte", "methodologie", "resultats", "recommandations", "journal"}},
      {"autre", {"resultats"}},
      {"libre", {"resultats"}},
  };
  for (const auto& c : cas) {
    const Rapport r = rapport::nouveauRapport(c.nom, titres);
    EXPECT_EQ(r.modele, QString::fromUtf8(c.nom));
    EXPECT_EQ(ids(r), c.ids) << c.nom;
    for (const SectionRapport& s : r.sections) {
      EXPECT_EQ(s.journal, s.id == "journal");
      EXPECT_EQ(s.niveau, 0);
      EXPECT_TRUE(s.texte.isEmpty() && s.resultats.isEmpty() && !s.ia);
    }
  }
  // "Résumé" comes sixth among the titles but heads this template, so titles follow the part they
  // belong to and not their rank.
  const Rapport etude = rapport::nouveauRapport("etude", titres);
  EXPECT_EQ(etude.sections[0].titre, "Résumé");
  EXPECT_EQ(etude.sections[4].titre, "Reco");
  EXPECT_EQ(etude.sections[5].titre, "Annexe");
}

class GardesDuProjet : public essais::ProjetEssai {
 protected:
  // Recipes made here differ by their variable alone, which is enough for garder to treat them as
  // separate results.
  static Recette tri(const char* v) { return Recette{Analyse::tri, {{"variable", v}}, {}, std::nullopt}; }
  // Counts the entries of this one action, so other actions logged in the project do not disturb
  // the figures. The comparison adds 1 or 0.
  qsizetype entrees() {
    qsizetype n = 0;
    for (const ActionJournal& a : f().historique()) n += a.action == "resultat_garde";
    return n;
  }
};

TEST_F(GardesDuProjet, GarderDeuxFoisEtCommeGraphique) {
  const QString id = rapport::garder(f(), 2, "Zone", tri("z"), std::nullopt);
  EXPECT_EQ(rapport::garder(f(), 2, "Zone", tri("z"), std::nullopt), id);
  EXPECT_EQ(entrees(), 1);
  // The history lists the newest entry first; further down the same call returns the entry of the
  // chart, which was kept later.
  const ActionJournal entree = f().historique().first();
  // The number of active filters is the second argument of garder. A table's entry has no settings
  // key, which the exact text would reveal.
  EXPECT_EQ(json_souple::versTexte(entree.detail),
            QString(R"({"element":")") + id +
                R"(","nom":"Zone","filtres_actifs":2,"forme":"tableau","recette":{"analyse":"tri","roles":{"variable":"z"},"variables":[]}})");

  Reglages secteurs;
  secteurs.type = TypeGraphique::secteurs;
  // Same recipe and name as the table, but passing settings makes the form a chart, hence another
  // element and a second log entry.
  const QString graphique = rapport::garder(f(), 0, "Zone", tri("z"), secteurs);
  EXPECT_NE(graphique, id);
  EXPECT_EQ(entrees(), 2);
  EXPECT_EQ(json_souple::texte(f().historique().first().detail, "forme"), "graphique");
  EXPECT_TRUE(f().historique().first().detail.contains("reglages"));

  // The chart again with another title: same element, new settings and name, no entry.
  Reglages titre = secteurs;
  titre.titre = "Zones";
  EXPECT_EQ(rapport::garder(f(), 0, "Zones", tri("z"), titre), graphique);
  EXPECT_EQ(entrees(), 2);
  // Keeping the chart again does not move it: the table still comes first, and there are still two
  // elements.
  const QList<Garde> gardes = rapport::lireGardes(f());
  ASSERT_EQ(gardes.size(), 2);
  EXPECT_EQ(gardes[0].id, id);
  EXPECT_EQ(gardes[1].id, graphique);
  EXPECT_EQ(gardes[1].reglages->titre, QString("Zones"));
  EXPECT_EQ(f().base().valeur(QStringLiteral("SELECT nom FROM element WHERE id = ?"), {graphique}).texte(), "Zones");
}

TEST_F(GardesDuProjet, LireGardesLaisseLesIlisibles) {
  const QString bon = rapport::garder(f(), 0, "A", tri("a"), std::nullopt);
  // Stored directly, as garder takes a typed recipe and could not produce this unknown analysis.
  // Such an element is left out of the list without stopping the reading of the others.
  contenuBrut("casse", "resultat", R"({"forme":"tableau","recette":{"analyse":"rien"}})");
  const QList<Garde> gardes = rapport::lireGardes(f());
  ASSERT_EQ(gardes.size(), 1);
  EXPECT_EQ(gardes[0].id, bon);
  // Keeping results does not create a report; there is none until one is saved.
  EXPECT_FALSE(rapport::lireRapport(f()));
}

TEST_F(GardesDuProjet, RetirerGarde) {
  const QString a = rapport::garder(f(), 0, "A", tri("a"), std::nullopt);
  const QString b = rapport::garder(f(), 0, "B", tri("b"), std::nullopt);
  // "a" is cited twice in "p" and once in "q", so the calls below can tell removing one occurrence
  // from removing them all.
  rapport::enregistrerRapport(f(), Rapport{"libre", {partie("p", 0, false, {a, b, a}), partie("q", 0, false, {a})}});
  const auto modifie = [&] {
    return f().base().valeur(QStringLiteral("SELECT modifie_le FROM element WHERE id = 'rapport'")).texte();
  };
  // Cited nowhere: the report element is not written.
  const QString c = rapport::garder(f(), 0, "C", tri("c"), std::nullopt);
  // Read after "C" was kept and just before it is removed, so that only the removal could change
  // the date.
  const QString avant = modifie();
  rapport::retirerGarde(f(), c);
  EXPECT_EQ(modifie(), avant);
  EXPECT_EQ(rapport::lireGardes(f()).size(), 2);
  // Cited twice in a part: one occurrence per call, in every part.
  rapport::retirerGarde(f(), a);
  std::optional<Rapport> r = rapport::lireRapport(f());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->sections[0].resultats, (QStringList{b, a}));
  EXPECT_EQ(r->sections[1].resultats, QStringList{});
  // The first call already deleted the element; calling again with the same id still clears the
  // citation left in "p", and "b" is untouched.
  rapport::retirerGarde(f(), a);
  EXPECT_EQ(rapport::lireRapport(f())->sections[0].resultats, QStringList{b});
  EXPECT_EQ(rapport::lireGardes(f()).size(), 1);

  // The stored element: kind "rapport", named after the template.
  EXPECT_EQ(f().base().valeur(QStringLiteral("SELECT genre || '/' || nom FROM element WHERE id = 'rapport'")).texte(),
            "rapport/libre");
}

}  // namespace
}  // namespace tessamuro
