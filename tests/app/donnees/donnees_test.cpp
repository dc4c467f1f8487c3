// The data operations on a real project file: names, derived variables,
// corrections, levels, typologies, imports, the history and undo; each
// change and its log entry standing or falling together.
#include "donnees/donnees.h"
#include "donnees/tableau.h"
#include "projet_essai.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessamuro {
namespace {

using essais::modalites;

// The tests work in one rhythm: take a photo(), run an operation, then compare a second photo() or
// read back the variable, its recipe, its level and its log entry. Expected refusals go through
// refus(), so that the reason and the name can both be checked on the same error.
class Operations : public essais::ProjetEssai {
 protected:
  // A new Donnees is built at each call, so nothing a later step needs can be kept in that object;
  // it has to be found again through f().
  Donnees d() { return Donnees(f()); }

  // Everything the file holds, table by table: what "unchanged" means.
  QString photo() {
    // The names are collected first, and the inner block ends the statement on sqlite_master
    // before the tables themselves are read. The order by name gives two photos the same layout.
    QStringList tables;
    {
      auto r = f().base().preparer(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
      while (r.suivante()) tables << r.texte(0);
    }
    QString texte;
    // The rows have no ORDER BY: the comparison counts on SQLite scanning an untouched table in
    // the same order twice. Columns are compared as text, each closed by a bar, so a change in any
    // table, the log included, shows up as a different string.
    for (const QString& t : tables) {
      auto r = f().base().preparer(QStringLiteral("SELECT * FROM \"%1\"").arg(t));
      texte += t + QLatin1Char('\n');
      while (r.suivante()) {
        for (int c = 0; c < r.nombreColonnes(); ++c) texte += r.texte(c) + QLatin1Char('|');
        texte += QLatin1Char('\n');
      }
    }
    return texte;
  }

  QList<ActionJournal> journal() { return f().historique(); }
  // The newest method-log entry with this word.
  ActionJournal derniere(const char* mot) {
    // The first match is returned, so this depends on the history being listed newest first. A
    // test that needs an older entry has to keep it before the next operation writes one with the
    // same word.
    for (const ActionJournal& a : journal())
      if (a.action == QLatin1String(mot)) return a;
    // ADD_FAILURE rather than an ASSERT, because the fatal macros can't be used in a function that
    // returns a value. The test goes on with an empty entry and is already marked as failed.
    ADD_FAILURE() << "no entry " << mot;
    return {};
  }
  // Reads the variable afresh, so a call made after a change sees the new state. The id must still
  // exist: the result is dereferenced unchecked, which rules this out for a variable that has been
  // removed.
  Variable var(const QString& id) { return *f().variable(id); }
  // Ties a variable to a question, as questionnaire variables are.
  void duQuestionnaire(const QString& id) {
    // The column is set directly in the table, after the variable has been created, so call this
    // before taking the photo() a test compares with.
    f().base().executer(QStringLiteral("UPDATE variable SET question = 'question-1' WHERE id = ?"), {id});
  }
  // Empty as long as no level has been stored. That differs from an empty object, which is what
  // remains once the only stored level has been undone.
  std::optional<Json> mesures() { return f().element(QStringLiteral("mesures")); }
};

// Runs the action and hands back the ErreurDonnees it throws. An exception of another type is not
// caught here and fails the test by itself, which is why the formula errors below have their own
// try block.
template <typename Action>
ErreurDonnees refus(Action&& action) {
  try {
    action();
  } catch (const ErreurDonnees& e) {
    return e;
  }
  // Reached only when nothing was thrown. The failure is recorded without stopping, and the
  // placeholder below merely satisfies the return type; its name is one that no test expects.
  ADD_FAILURE() << "no ErreurDonnees";
  return ErreurDonnees(RaisonDonnees::nomVide, QStringLiteral("<rien>"));
}

TEST_F(Operations, NomsLibres) {
  variable(QStringLiteral("age"), QStringLiteral("nombre"));
  // Added and then removed, so that the last case of the table meets a name that is no longer in
  // use but still belongs to a variable.
  const QString ancien = variable(QStringLiteral("ancien"), QStringLiteral("texte"));
  f().retirerVariable(ancien);
  // Without a reason the name is accepted and the text is what nomLibre returns; with one, the
  // text is the name the error carries. Both are trimmed. Reserved means a small q, digits, then
  // the end or an underscore: "q7", "q7_bis" and "q12_" are refused, while "Q7", "qa" and "q7a"
  // pass.
  const struct { const char* nom; std::optional<RaisonDonnees> raison; const char* texte; } cas[] = {
      {"  score  ", std::nullopt, "score"},
      {"Q7", std::nullopt, "Q7"},
      {"qa", std::nullopt, "qa"},
      {"q7a", std::nullopt, "q7a"},
      {"   ", RaisonDonnees::nomVide, ""},
      {"", RaisonDonnees::nomVide, ""},
      {"q7", RaisonDonnees::nomReserve, "q7"},
      {" q7_bis ", RaisonDonnees::nomReserve, "q7_bis"},
      {"q12_", RaisonDonnees::nomReserve, "q12_"},
      {"age", RaisonDonnees::nomPris, "age"},
      {"ancien", RaisonDonnees::nomPris, "ancien"},  // a removed variable keeps its name
  };
  for (const auto& c : cas) {
    const QString nom = QString::fromUtf8(c.nom);
    if (!c.raison) {
      EXPECT_EQ(d().nomLibre(nom), QString::fromUtf8(c.texte)) << c.nom;
      continue;
    }
    const ErreurDonnees e = refus([&] { d().nomLibre(nom); });
    EXPECT_EQ(e.raison(), *c.raison) << c.nom;
    EXPECT_EQ(e.nom(), QString::fromUtf8(c.texte)) << c.nom;
  }
  // The text form spells out the reason's own name and the variable name, separately from the
  // translated sentences shown on the screens.
  EXPECT_EQ(ErreurDonnees(RaisonDonnees::nomPris, QStringLiteral("age")).texte(),
            QStringLiteral("ErreurDonnees(RaisonDonnees.nomPris, age)"));
}

TEST_F(Operations, PropositionsDeNoms) {
  for (const char* pris : {"groupe", "groupe2", "age_r", "v_q4_rec"}) variable(QString::fromUtf8(pris), QStringLiteral("texte"));
  // The start and the ending are joined first, and a number from 2 upwards is added at the very
  // end if the result is taken: "groupe" and "groupe2" exist, so "groupe3". A result that would be
  // reserved gets "v_" in front before that search: "q4_rec" becomes "v_q4_rec", which is taken,
  // hence "v_q4_rec2". "Q4_g" isn't reserved and stays as it is.
  const struct { const char* debut; const char* fin; const char* attendu; } cas[] = {
      {"groupe", "", "groupe3"}, {"q4", "_rec", "v_q4_rec2"}, {"q5", "_rec", "v_q5_rec"},
      {"age", "_r", "age_r2"},   {"revenu", "_classes", "revenu_classes"}, {"Q4", "_g", "Q4_g"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(d().proposerNom(QString::fromUtf8(c.debut), QString::fromUtf8(c.fin)), QString::fromUtf8(c.attendu))
        << c.debut << c.fin;
}

TEST_F(Operations, RecodageEtRegroupement) {
  const QString sexe = variable(QStringLiteral("sexe"), QStringLiteral("choix_unique"), modalites({{"1", "H"}, {"2", "F"}, {"3", "Autre"}}));
  const QString ville = variable(QStringLiteral("ville"), QStringLiteral("texte"));
  const QString achats = variable(QStringLiteral("achats"), QStringLiteral("choix_multiple"), modalites({{"1", "a"}, {"2", "b"}}));
  const QString age = variable(QStringLiteral("age"), QStringLiteral("nombre"));
  entretien({{sexe, {"3"}}, {ville, {"Abidjan"}}, {achats, {"1", "2"}}});

  const QString avant = photo();
  // A number can't be recoded code by code. The error names the source, "age", and not the new
  // variable "age_r".
  const ErreurDonnees e = refus([&] { d().recoder(var(age), {}, QStringLiteral("age_r"), {}, {}); });
  EXPECT_EQ(e.raison(), RaisonDonnees::sourceInadaptee);
  EXPECT_EQ(e.nom(), QStringLiteral("age"));
  EXPECT_EQ(photo(), avant);

  // The recoding drops codes without correspondence; the regrouping keeps them.
  const Variable r = d().recoder(var(sexe), {{"1", "1"}, {"2", "1"}}, QStringLiteral(" sexe_r "), QStringLiteral("Sexe recodé"),
                                 modalites({{"1", "Personne"}}), false);
  EXPECT_EQ(r.nom, QStringLiteral("sexe_r"));
  EXPECT_EQ(r.type, QStringLiteral("choix_unique"));
  // The whole entry is compared as text. It carries the complete recipe, with the source given by
  // its id, so a later renaming of "sexe" doesn't alter what was logged. The pairs of codes form a
  // JSON object from old code to new one.
  EXPECT_EQ(derniere("variable_ajoutee").detail.dump(),
            Json({{"variable", r.id.toStdString()}, {"nom", "sexe_r"}, {"genre", "recodage"},
                  {"recette", {{"genre", "recodage"}, {"source", sexe.toStdString()}, {"correspondances", {{"1", "1"}, {"2", "1"}}},
                               {"garder_autres", false}}}})
                .dump());
  // The sixth argument is the one recorded as "garder_autres"; with the seventh set as well, the
  // log says "regroupement" instead of "recodage".
  const Variable g = d().recoder(var(sexe), {{"1", "1"}}, QStringLiteral("sexe_g"), {}, {}, true, true);
  EXPECT_EQ(json_souple::texte(derniere("variable_ajoutee").detail, "genre"), QStringLiteral("regroupement"));
  // For a text source the correspondence is looked up by the answer itself, here "Abidjan", and
  // the result becomes a single choice. A multiple choice, just below, remains multiple.
  const Variable v = d().recoder(var(ville), {{"Abidjan", "1"}}, QStringLiteral("ville_r"), {}, {});
  EXPECT_EQ(v.type, QStringLiteral("choix_unique"));
  const Variable m = d().recoder(var(achats), {{"2", "1"}}, QStringLiteral("achats_r"), {}, {});
  EXPECT_EQ(m.type, QStringLiteral("choix_multiple"));

  const Tableau t = Tableau::lire(f());
  // This has to be an ASSERT: front() on an empty list would be undefined behaviour.
  ASSERT_EQ(t.lignes().size(), 1u);
  const Ligne& l = t.lignes().front();
  // The answer to sexe is "3", which neither correspondence mentions: the recoding gives no value
  // and the regrouping gives "3" back. For achats, the answer {"1", "2"} loses "1", which has no
  // correspondence, and "2" becomes "1", leaving the list {"1"}.
  EXPECT_TRUE(l.valeur(r.id).estAucune());
  EXPECT_EQ(l.valeur(g.id), ValeurDonnee(QStringLiteral("3")));
  EXPECT_EQ(l.valeur(v.id), ValeurDonnee(QStringLiteral("1")));
  EXPECT_EQ(l.valeur(m.id), ValeurDonnee(QStringList{"1"}));
  // A recoding stores no level.
  EXPECT_FALSE(mesures());
}

TEST_F(Operations, Classes) {
  const QString age = variable(QStringLiteral("age"), QStringLiteral("nombre"));
  const QString note = variable(QStringLiteral("note"), QStringLiteral("echelle"));
  const QString nom = variable(QStringLiteral("nom"), QStringLiteral("texte"));
  const auto trois = modalites({{"1", "Moins de 18"}, {"2", "18 à 29"}, {"3", "30 et plus"}});
  // Each line breaks one condition: a text source, no cut point at all, then one category too few
  // and one too many. With n cut points there must be n + 1 categories, so {18, 30} needs three
  // and {18} needs two.
  const struct { QString source; QList<double> bornes; QList<Modalite> categories; } refuses[] = {
      {nom, {18}, modalites({{"1", "a"}, {"2", "b"}})},
      {age, {}, modalites({{"1", "a"}})},
      {age, {18, 30}, modalites({{"1", "a"}, {"2", "b"}})},
      {age, {18}, trois},
  };
  const QString avant = photo();
  for (const auto& c : refuses) {
    const ErreurDonnees e = refus([&] { d().decouper(var(c.source), c.bornes, QStringLiteral("classes"), {}, c.categories); });
    EXPECT_EQ(e.raison(), RaisonDonnees::sourceInadaptee);
    EXPECT_EQ(e.nom(), var(c.source).nom);
  }
  EXPECT_EQ(photo(), avant);

  // The three ages sit around the cut points to show that a class includes its lower bound: 17.9
  // falls in class 1, 18 in class 2 and 30 in class 3.
  entretien({{age, {17.9}}});
  entretien({{age, {18}}});
  entretien({{age, {30}}});
  // The cut points are given in descending order on purpose. The recipe checked below holds them
  // sorted, which is what makes the first category match the lowest class.
  const Variable c = d().decouper(var(age), {30, 18}, QStringLiteral("age_classes"), QStringLiteral("Âge en classes"), trois);
  EXPECT_EQ(c.type, QStringLiteral("choix_unique"));
  EXPECT_EQ(c.modalites, trois);
  const Json recette = *f().element(QStringLiteral("recette:") + c.id);
  // Compared as text, this also fixes how the numbers are written: whole cut points appear as 18
  // and 30, without a decimal part, although they are passed as doubles.
  EXPECT_EQ(recette.dump(), Json({{"genre", "classes"}, {"source", age.toStdString()}, {"bornes", {18, 30}}}).dump());
  // Cutting into classes stores a level of its own, "ordinale", because classes have an order. A
  // recoding leaves the levels alone.
  EXPECT_EQ(json_souple::texte(*mesures(), c.id.toStdString()), QStringLiteral("ordinale"));
  EXPECT_EQ(json_souple::texte(derniere("variable_ajoutee").detail, "genre"), QStringLiteral("classes"));
  const Tableau t = Tableau::lire(f());
  QStringList codes;
  for (const Ligne& l : t.lignes()) codes << l.valeur(c.id).texteBrut();
  EXPECT_EQ(codes, (QStringList{"1", "2", "3"}));
  // Duplicated cut points stay.
  const Variable dn = d().decouper(var(note), {3, 3}, QStringLiteral("note_classes"), {}, trois);
  // Two equal cut points still count as two when the categories are checked, so three categories
  // are accepted.
  EXPECT_EQ(f().element(QStringLiteral("recette:") + dn.id)->at("bornes").dump(), "[3,3]");
}

TEST_F(Operations, Formules) {
  const QString x = variable(QStringLiteral("x"), QStringLiteral("nombre"));
  variable(QStringLiteral("ville"), QStringLiteral("texte"));
  const QString n = variable(QStringLiteral("n"), QStringLiteral("echelle"));
  entretien({{x, {4}}, {n, {3}}});
  const QString avant = photo();
  // The formula is read before the name: a reserved name is not what is said.
  try {
    // Both arguments are wrong here, so the error shows which one is examined first. "ville" does
    // exist, but it is a text, and a formula reports such a variable as unknown.
    d().calculer(QStringLiteral("ville * 2"), QStringLiteral("q1"), {}, {});
    ADD_FAILURE() << "accepted";
  } catch (const ErreurFormule& e) {
    EXPECT_EQ(e.raison(), RaisonFormule::variableInconnue);
    EXPECT_EQ(e.signe(), QStringLiteral("ville"));
  }
  // The same reserved name with a formula that reads well: now the name is what gets refused.
  EXPECT_EQ(refus([&] { d().calculer(QStringLiteral("x + 1"), QStringLiteral("q1"), {}, {}); }).raison(),
            RaisonDonnees::nomReserve);
  EXPECT_EQ(photo(), avant);

  // The typed signs × and − are accepted and stored as * and -. The recipe replaces each name by
  // the variable's id in brackets, so it doesn't depend on the names. With x = 4 and n = 3 the
  // result is 2 × (4 − 3) = 2. A scale can be used in a formula like a number.
  const Variable v = d().calculer(QStringLiteral("2 × (x − n)"), QStringLiteral("double"), QStringLiteral("Deux fois"), QStringLiteral("kg"));
  EXPECT_EQ(v.type, QStringLiteral("nombre"));
  EXPECT_EQ(v.unite, QStringLiteral("kg"));
  EXPECT_EQ(json_souple::texte(*f().element(QStringLiteral("recette:") + v.id), "formule"),
            QStringLiteral("2 * ([%1] - [%2])").arg(x, n));
  EXPECT_EQ(Tableau::lire(f()).lignes().front().valeur(v.id), ValeurDonnee(qint64(2)));
}

TEST_F(Operations, Corrections) {
  const QString libre = f().ajouterVariable(QStringLiteral("poids"), QStringLiteral("choix_unique"), QStringLiteral("Poids"),
                                            modalites({{"1", "léger"}}), QStringLiteral("kg")).id;
  // Added through f(), which takes the name "q1"; the operations of Donnees would refuse it as
  // reserved.
  const QString question = f().ajouterVariable(QStringLiteral("q1"), QStringLiteral("nombre"), QStringLiteral("Âge"), {}).id;
  duQuestionnaire(question);

  // Nothing that differs: nothing is written.
  QString avant = photo();
  // Once trimmed, the name equals the present one, so there is no change to write. A variable's
  // own name is not treated as taken by another.
  d().corriger(var(libre), QStringLiteral(" poids "), QStringLiteral("Poids"), QStringLiteral("kg"));
  // The new name and label are passed over for a questionnaire variable, and the empty unit is
  // what it already has. Nothing remains to be written, not even a log entry.
  d().corriger(var(question), QStringLiteral("age"), QStringLiteral("Autre"), QString());
  EXPECT_EQ(photo(), avant);
  // A refused name writes nothing either.
  EXPECT_EQ(refus([&] { d().corriger(var(libre), QStringLiteral("q9"), QStringLiteral("Autre"), {}); }).raison(),
            RaisonDonnees::nomReserve);
  EXPECT_EQ(photo(), avant);

  // A questionnaire variable takes only the unit.
  d().corriger(var(question), QStringLiteral("age"), QStringLiteral("Autre"), QStringLiteral("ans"));
  EXPECT_EQ(var(question).nom, QStringLiteral("q1"));
  EXPECT_EQ(var(question).libelle, QStringLiteral("Âge"));
  EXPECT_EQ(var(question).unite, QStringLiteral("ans"));

  // A copy from before the change. It serves twice: to build the expected "avant" record, and at
  // the end to check that the undo restores the variable completely.
  const Variable ancienne = var(libre);
  d().corriger(ancienne, QStringLiteral("masse"), QStringLiteral(" Masse "), QString());
  const Variable nouvelle = var(libre);
  EXPECT_EQ(nouvelle.nom, QStringLiteral("masse"));
  EXPECT_EQ(nouvelle.libelle, QStringLiteral(" Masse "));  // labels are not trimmed
  EXPECT_EQ(nouvelle.unite, QString());
  EXPECT_EQ(nouvelle.modalites, ancienne.modalites);
  const ActionJournal correction = derniere("variable_corrigee");
  EXPECT_EQ(correction.detail.dump(), Json({{"variable", libre.toStdString()},
                                            {"avant", donnees::fiche(ancienne)},
                                            {"apres", donnees::fiche(nouvelle)}})
                                          .dump());
  // The record leaves out the id and the type, which a correction doesn't change, but includes the
  // categories. This is what lets an undo write them back.
  EXPECT_EQ(donnees::fiche(ancienne).dump(),
            R"({"nom":"poids","libelle":"Poids","unite":"kg","modalites":[{"code":"1","libelle":"léger","non_reponse":false}]})");

  // Undone, the variable is as it was, categories included.
  f().ecrireModalites(libre, modalites({{"9", "changée"}}));
  EXPECT_TRUE(d().annuler(correction));
  EXPECT_EQ(var(libre), ancienne);
  // An undo adds an entry of its own, which points to the undone one by id and by word.
  EXPECT_EQ(derniere("annulation").detail.dump(),
            Json({{"action", correction.id}, {"de", "variable_corrigee"}}).dump());
}

TEST_F(Operations, NiveauxDeMesure) {
  const QString echelle = variable(QStringLiteral("satisfaction"), QStringLiteral("echelle"));
  const QString texte = variable(QStringLiteral("avis"), QStringLiteral("texte"));
  const QString avant = photo();
  d().choisirMesure(var(echelle), QStringLiteral("ordinale"));  // the default already
  EXPECT_EQ(photo(), avant);
  // A scale may be ordinal or numeric but not nominal, and a text can't be numeric. The lambda
  // captures the structured bindings id and niveau, which standard C++ allows from C++20 on.
  for (const auto& [id, niveau] : {std::pair{echelle, "nominale"}, std::pair{texte, "numerique"}}) {
    const ErreurDonnees e = refus([&] { d().choisirMesure(var(id), QString::fromUtf8(niveau)); });
    EXPECT_EQ(e.raison(), RaisonDonnees::sourceInadaptee);
    EXPECT_EQ(e.nom(), var(id).nom);
  }
  EXPECT_EQ(photo(), avant);

  d().choisirMesure(var(echelle), QStringLiteral("numerique"));
  const ActionJournal choix = derniere("mesure_choisie");
  // "avant" is null because no level was stored yet. The default, "ordinale", is worked out when
  // the table is read and is not written here as if it had been chosen.
  EXPECT_EQ(choix.detail.dump(), Json({{"variable", echelle.toStdString()}, {"nom", "satisfaction"}, {"avant", nullptr},
                                       {"apres", "numerique"}})
                                     .dump());
  d().choisirMesure(var(echelle), QStringLiteral("ordinale"));  // now a change: "numerique" is stored
  const ActionJournal retour = derniere("mesure_choisie");
  EXPECT_EQ(json_souple::texte(retour.detail, "avant"), QStringLiteral("numerique"));
  EXPECT_EQ(Tableau::lire(f()).mesure(var(echelle)), QStringLiteral("ordinale"));

  // Undoing the first choice, whose "avant" is null, removes the stored level.
  EXPECT_TRUE(d().annuler(choix));
  EXPECT_EQ(*mesures(), Json::object());
  EXPECT_EQ(Tableau::lire(f()).mesure(var(echelle)), QStringLiteral("ordinale"));
  // The second entry has "numerique" as its "avant", so undoing it brings that level back, even
  // though the choice that first set it has been undone.
  EXPECT_TRUE(d().annuler(retour));
  EXPECT_EQ(json_souple::texte(*mesures(), echelle.toStdString()), QStringLiteral("numerique"));
}

TEST_F(Operations, ChaineDAnnulations) {
  variable(QStringLiteral("x"), QStringLiteral("nombre"));
  const Variable a = d().calculer(QStringLiteral("x * 2"), QStringLiteral("a"), {}, {});
  const ActionJournal ajoutA = derniere("variable_ajoutee");
  const Variable b = d().calculer(QStringLiteral("a + 1"), QStringLiteral("b"), {}, {});
  const ActionJournal ajoutB = derniere("variable_ajoutee");
  d().calculer(QStringLiteral("x - 1"), QStringLiteral("c"), {}, {});  // reads x, not a

  const QString avant = photo();
  // Removing a would leave b without its source. The error names the dependent variable b, the one
  // to undo first, and c isn't concerned.
  const ErreurDonnees e = refus([&] { d().annuler(ajoutA); });
  EXPECT_EQ(e.raison(), RaisonDonnees::utilisee);
  EXPECT_EQ(e.nom(), QStringLiteral("b"));
  EXPECT_EQ(photo(), avant);

  // Newest first, the same undo of a goes through. The recipe of b still exists at that point but
  // no longer counts, because b itself has been removed.
  EXPECT_TRUE(d().annuler(ajoutB));
  EXPECT_TRUE(d().annuler(ajoutA));
  EXPECT_FALSE(f().variable(a.id));
  EXPECT_FALSE(f().variable(b.id));
  // The recipes stay, no longer read.
  EXPECT_TRUE(f().element(QStringLiteral("recette:") + a.id));

  // Three entries and not five: the two undos are not listed as lines of their own but mark the
  // entries they undid. The order is newest first.
  const QList<EntreeHistorique> h = d().historique();
  ASSERT_EQ(h.size(), 3);
  EXPECT_EQ(h.at(0).action.detail.value("nom", ""), "c");
  EXPECT_FALSE(h.at(0).annulee);
  EXPECT_EQ(h.at(1).action.id, ajoutB.id);
  EXPECT_TRUE(h.at(1).annulee);
  EXPECT_EQ(h.at(2).action.id, ajoutA.id);
  EXPECT_TRUE(h.at(2).annulee);

  // The name of a variable removed by an undo stays taken.
  EXPECT_EQ(refus([&] { d().calculer(QStringLiteral("x"), QStringLiteral("a"), {}, {}); }).raison(), RaisonDonnees::nomPris);
}

TEST_F(Operations, UneRecetteAbimeeNeBloquePasLesAnnulations) {
  const QString x = variable(QStringLiteral("x"), QStringLiteral("nombre"));
  d().calculer(QStringLiteral("x + 1"), QStringLiteral("y"), {}, {});
  const ActionJournal ajout = derniere("variable_ajoutee");
  // A derived variable whose recipe no longer reads (it named x).
  derivee(QStringLiteral("abimee"), QStringLiteral("nombre"), Json{{"genre", "calcul"}, {"formule", "[" + x.toStdString() + "] +"}});
  // Undoing y requires knowing whether another recipe reads it. The formula of "abimee" stops
  // after its plus sign and can't be read; it is passed over, so that a single bad recipe doesn't
  // block undoing the rest.
  EXPECT_TRUE(d().annuler(ajout));
}

TEST_F(Operations, AnnulerCeQuiNePeutPlusLEtre) {
  const QString v = variable(QStringLiteral("poids"), QStringLiteral("nombre"));
  d().corriger(var(v), QStringLiteral("masse"), {}, {});
  const ActionJournal correction = derniere("variable_corrigee");
  // With the variable gone, the correction has nothing left to be written back to.
  f().retirerVariable(v);
  const QString avant = photo();
  // An undo that has become impossible answers false instead of throwing, and writes nothing. This
  // differs from a variable still in use, which is an ErreurDonnees the user can act on.
  EXPECT_FALSE(d().annuler(correction));
  // An entry whose word is not a data operation also gives false, here one built by hand.
  EXPECT_FALSE(d().annuler(ActionJournal{1, {}, QStringLiteral("projet_cree"), Json::object()}));
  EXPECT_EQ(photo(), avant);
  EXPECT_FALSE(d().historique().front().annulee);
}

TEST_F(Operations, HistoriqueDesSeulesEntreesDeDonnees) {
  const QString v = variable(QStringLiteral("poids"), QStringLiteral("echelle"));
  // An entry of another kind, logged between the data operations. It must be missing from the list
  // of words below.
  f().inscrireAction(QStringLiteral("questionnaire_publie"), Json{{"version", 1}});
  d().choisirMesure(var(v), QStringLiteral("numerique"));
  const Variable a = d().calculer(QStringLiteral("poids / 2"), QStringLiteral("demi"), {}, {});
  d().corriger(a, QStringLiteral("moitie"), {}, {});
  QStringList mots;
  for (const EntreeHistorique& e : d().historique()) mots << e.action.action;
  EXPECT_EQ(mots, (QStringList{"variable_corrigee", "variable_ajoutee", "mesure_choisie"}));
}

TEST_F(Operations, Typologie) {
  const Repondant r1 = entretien({});
  const Repondant r2 = entretien({});
  const Repondant r3 = entretien({});
  variable(QStringLiteral("groupe"), QStringLiteral("texte"));
  const QString nom = d().proposerNom(QStringLiteral("groupe"), QString());
  ASSERT_EQ(nom, QStringLiteral("groupe2"));
  // These fields are not interpreted here: they end up in the log entry, next to the variable, its
  // name and its kind.
  const Json detail{{"methode", "cah"}, {"groupes", 2}, {"sources", {"a", "b"}}};
  // Groups are numbered from 0 but codes from 1: group 0 gets code "1" and the first label,
  // "Jeunes", and group 1 gets code "2", "Aînés".
  const Variable t = d().ajouterTypologie({{r1.id, 0}, {r2.id, 1}, {r3.id, 1}}, QStringLiteral("Profils"), detail, nom,
                                          {QStringLiteral("Jeunes"), QStringLiteral("Aînés")});
  EXPECT_EQ(t.type, QStringLiteral("choix_unique"));
  EXPECT_EQ(t.modalites, modalites({{"1", "Jeunes"}, {"2", "Aînés"}}));
  EXPECT_EQ(derniere("variable_ajoutee").detail.dump(),
            Json({{"variable", t.id.toStdString()}, {"nom", "groupe2"}, {"genre", "typologie"}, {"methode", "cah"},
                  {"groupes", 2}, {"sources", {"a", "b"}}})
                .dump());
  EXPECT_EQ(json_souple::texte(*mesures(), t.id.toStdString()), QStringLiteral("nominale"));
  // There is no recipe, because a typology can't be recomputed from one: its codes are saved as
  // answers of the respondents.
  EXPECT_FALSE(f().element(QStringLiteral("recette:") + t.id));
  const Tableau tab = Tableau::lire(f());
  QStringList codes;
  for (const Ligne& l : tab.lignes()) codes << l.valeur(t.id).texteBrut();
  EXPECT_EQ(codes, (QStringList{"1", "2", "2"}));

  // A refusal inside leaves nothing behind, not even the answers.
  const QString avant = photo();
  EXPECT_EQ(refus([&] { d().ajouterTypologie({{r1.id, 0}}, {}, Json::object(), QStringLiteral("groupe"), {QStringLiteral("a")}); })
                .raison(),
            RaisonDonnees::nomPris);
  EXPECT_EQ(photo(), avant);
}

TEST_F(Operations, ImportEtSonAnnulation) {
  const QString age = variable(QStringLiteral("age"), QStringLiteral("nombre"));
  ImportPrepare p;
  // The first column names an existing variable by its id and fills it. The second has no id, so
  // the import creates "region" from the name, type, label and categories given here.
  p.colonnes = {ColonneImportee{age, {}, QStringLiteral("texte"), {}, {}},
                ColonneImportee{std::nullopt, QStringLiteral("region"), QStringLiteral("choix_unique"), QStringLiteral("Région"),
                                modalites({{"1", "Nord"}, {"2", "Sud"}})}};
  p.nombreLignes = 2;
  // One entry per column, and inside it the values by row number. The second row gets no region,
  // like the empty last cell of the text passed to importer.
  p.valeurs.resize(2);
  p.valeurs[0].valeurs.ajouterEntier(0, 30);
  p.valeurs[0].valeurs.ajouterNombre(1, 41.5);
  p.valeurs[1].valeurs.ajouterTexte(0, QStringLiteral("1"));
  const qint64 id = d().importer(QByteArray("age;region\n30;Nord\n41,5;\n"), QStringLiteral("enquete.csv"), p);
  const ActionJournal import = derniere("import");
  EXPECT_EQ(import.id, id);
  EXPECT_EQ(json_souple::entier(import.detail, "lignes", 0), 2);
  const Tableau t = Tableau::lire(f());
  ASSERT_EQ(t.lignes().size(), 2u);
  // The id of the created variable is known only from the log entry. QList::value gives an empty
  // string if the list is empty, where an index would go out of range.
  const QString region = json_souple::textes(import.detail, "variables_creees").value(0);
  EXPECT_EQ(t.lignes().at(1).valeur(age), ValeurDonnee(41.5));

  // A formula on the imported variable holds the import back.
  const Variable r = d().recoder(var(region), {{"1", "N"}}, QStringLiteral("region_r"), {}, {});
  EXPECT_EQ(refus([&] { d().annuler(import); }).nom(), QStringLiteral("region_r"));
  // The newest added variable is "region_r". Once it is undone, nothing reads region any more and
  // the import can be undone in turn.
  EXPECT_TRUE(d().annuler(derniere("variable_ajoutee")));
  EXPECT_TRUE(d().annuler(import));
  // The undo takes away the rows and the variable the import created. "age" was there before and
  // remains.
  EXPECT_TRUE(Tableau::lire(f()).lignes().empty());
  EXPECT_FALSE(f().variable(region));
  EXPECT_FALSE(f().variable(r.id));
  EXPECT_TRUE(f().variable(age));
  // The import is the oldest data entry, hence the last of the list.
  EXPECT_TRUE(d().historique().back().annulee);
}

// A write that fails after the variable (or the rename, or the level) is in:
// the file is left exactly as it was.
TEST_F(Operations, UnePanneApresLInsertionNeLaisseRien) {
  const QString x = variable(QStringLiteral("x"), QStringLiteral("nombre"));
  const QString choix = variable(QStringLiteral("choix"), QStringLiteral("choix_unique"), modalites({{"1", "a"}, {"2", "b"}, {"3", "c"}}));
  const Repondant r = entretien({});
  // Each case names the table whose next INSERT is to fail. The lambdas all have different types,
  // so std::function is what lets them share an array.
  const struct {
    const char* nom;
    const char* table;
    std::function<void(Donnees&)> operation;
  } cas[] = {
      {"formule, journal", "journal", [&](Donnees& o) { o.calculer(QStringLiteral("x + 1"), QStringLiteral("y"), {}, {}); }},
      {"formule, recette", "element", [&](Donnees& o) { o.calculer(QStringLiteral("x + 1"), QStringLiteral("y"), {}, {}); }},
      {"classes, niveau", "element",
       [&](Donnees& o) { o.decouper(var(x), {1}, QStringLiteral("y"), {}, modalites({{"1", "a"}, {"2", "b"}})); }},
      {"recodage, journal", "journal", [&](Donnees& o) { o.recoder(var(choix), {}, QStringLiteral("y"), {}, {}); }},
      {"correction, journal", "journal", [&](Donnees& o) { o.corriger(var(x), QStringLiteral("y"), QStringLiteral("Y"), {}); }},
      {"niveau, journal", "journal", [&](Donnees& o) { o.choisirMesure(var(choix), QStringLiteral("ordinale")); }},
      {"niveau, element", "element", [&](Donnees& o) { o.choisirMesure(var(choix), QStringLiteral("ordinale")); }},
      {"typologie, journal", "journal",
       [&](Donnees& o) { o.ajouterTypologie({{r.id, 0}}, {}, Json::object(), QStringLiteral("y"), {QStringLiteral("a")}); }},
  };
  for (const auto& c : cas) {
    // RAISE(ABORT) cancels only the statement under way and leaves an open transaction with its
    // earlier writes. These disappear only if the operation itself rolls back, which is the point
    // of the test. The trigger is temporary, so it belongs to the connection and not to the
    // project file.
    f().base().executer(QStringLiteral("CREATE TEMP TRIGGER panne BEFORE INSERT ON main.%1 "
                                       "BEGIN SELECT RAISE(ABORT, 'disque plein'); END")
                            .arg(QString::fromLatin1(c.table)));
    const QString avant = photo();
    Donnees o(f());
    try {
      c.operation(o);
      ADD_FAILURE() << c.nom << ": no failure";
    } catch (const ErreurProjet& e) {
      // The SQLite failure arrives as an ErreurProjet and not as an ErreurDonnees: it is no
      // refusal of what the user asked for.
      EXPECT_EQ(e.raison(), RaisonErreurProjet::valeurInvalide) << c.nom;
    }
    EXPECT_EQ(photo(), avant) << c.nom;
    // The trigger must go before the next case, which creates another one under the same name.
    f().base().executer(QStringLiteral("DROP TRIGGER temp.panne"));
  }
}

}  // namespace
}  // namespace tessamuro
