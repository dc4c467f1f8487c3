// Variables and the import of a data table.
#include "outils_projet.h"

#include "projet/historique.h"
#include "projet/variables.h"

#include <QFile>

#include <algorithm>

#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>

namespace tessamuro::essais {
namespace {

class Variables : public DossierProjets {
 protected:
  void SetUp() override { f_.emplace(FichierProjet::creer(chemin(QStringLiteral("v.tessamuro")), QStringLiteral("P"))); }
  FichierProjet& f() { return *f_; }
  qint64 nombre(const QString& sql) { return f().base().valeur(sql).entier(); }
  std::optional<FichierProjet> f_;
};

const QList<Modalite> ouiNon = {{"1", "Oui", false}, {"2", "Non", false}, {"9", "NSP", true}};

TEST_F(Variables, AjouterLitEtModifier) {
  const Variable a = f().ajouterVariable(QStringLiteral("  age "), QStringLiteral("nombre"), QStringLiteral(" Âge "), {}, QStringLiteral("ans"));
  const Variable b =
      f().ajouterVariable(QStringLiteral("fume"), QStringLiteral("choix_unique"), QStringLiteral("Fume"), ouiNon);
  EXPECT_EQ(a.nom, "age");
  EXPECT_EQ(a.libelle, " Âge ");
  EXPECT_EQ(a.unite, "ans");
  EXPECT_EQ(b.modalites, ouiNon);
  EXPECT_EQ(f().base().valeur(QStringLiteral("SELECT group_concat(position) FROM (SELECT position FROM variable ORDER BY position)")).texte(), "1,2");
  EXPECT_EQ(f().base().valeur(QStringLiteral("SELECT non_reponse FROM modalite WHERE code = '9'")).entier(), 1);

  f().modifierVariable(b.id, QStringLiteral("Fume-t-il ?"), std::nullopt);
  const Variable b2 = *f().variable(b.id);
  EXPECT_EQ(b2.libelle, "Fume-t-il ?");
  EXPECT_EQ(b2.modalites, ouiNon);
  EXPECT_EQ(b2.type, "choix_unique");
  f().modifierVariable(a.id, std::nullopt, QList<Modalite>{{"0", "Zéro", false}}, QString());
  EXPECT_EQ(f().variable(a.id)->unite, "");
  EXPECT_EQ(f().variable(a.id)->modalites.size(), 1);

  f().retirerVariable(a.id);
  EXPECT_FALSE(f().variable(a.id).has_value());
  ASSERT_EQ(f().variables().size(), 1);
  EXPECT_TRUE(f().nomDeVariablePris(QStringLiteral(" age")));
  // A position is never reused, deleted rows included.
  EXPECT_EQ(nombre(QStringLiteral("SELECT max(position) FROM variable")), 2);
  f().ajouterVariable(QStringLiteral("x"), QStringLiteral("texte"), {}, {});
  EXPECT_EQ(nombre(QStringLiteral("SELECT max(position) FROM variable")), 3);
}

// Every variable's categories are read at once: the same lists, in the same
// order, as reading each variable alone; categories written out of order,
// interleaved between variables, with equal positions (a file written
// elsewhere), or left by a removed variable.
TEST_F(Variables, LesModalitesDeToutesLesVariablesCommeUneParUne) {
  const Variable a = f().ajouterVariable(QStringLiteral("a"), QStringLiteral("choix_unique"), {}, ouiNon);
  const Variable b = f().ajouterVariable(QStringLiteral("b"), QStringLiteral("texte"), {}, {});
  const Variable c = f().ajouterVariable(QStringLiteral("c"), QStringLiteral("choix_unique"), {}, {});
  const Variable d = f().ajouterVariable(QStringLiteral("d"), QStringLiteral("choix_multiple"), {}, ouiNon);
  f().retirerVariable(d.id);
  const struct {
    const QString* variable;
    const char* code;
    int position;
  } ecrites[] = {{&c.id, "z", 3}, {&a.id, "4", 0}, {&c.id, "é", 1}, {&c.id, "b", 1},
                 {&c.id, "\xEF\xBC\xA1", 2}, {&c.id, "\xF0\x9F\x98\x80", 2}, {&a.id, "5", 7}};
  for (const auto& e : ecrites)
    f().base().executer(QStringLiteral("INSERT INTO modalite (variable_id, code, libelle, position) VALUES (?, ?, ?, ?)"),
                        {*e.variable, QString::fromUtf8(e.code), QStringLiteral("L"), e.position});
  const QList<Variable> toutes = f().variables();
  ASSERT_EQ(toutes.size(), 3);
  for (const Variable& v : toutes) EXPECT_EQ(v.modalites, f().variable(v.id)->modalites) << v.nom.toStdString();
  QStringList codes;
  for (const Modalite& m : toutes.at(0).modalites) codes << m.code;
  EXPECT_EQ(codes.join(QLatin1Char(' ')), QStringLiteral("4 1 2 9 5"));
  EXPECT_TRUE(toutes.at(1).modalites.isEmpty());
  codes.clear();
  for (const Modalite& m : toutes.at(2).modalites) codes << m.code;
  // Equal positions by code as SQLite orders texts: by their UTF-8 bytes
  // (the emoji, a surrogate pair in UTF-16, after the full-width letter).
  EXPECT_EQ(codes.join(QLatin1Char(' ')), QString::fromUtf8("b é \xEF\xBC\xA1 \xF0\x9F\x98\x80 z"));
}

// Whether two texts hold the very same characters (not only equal ones).
bool memes(const QString& a, const QString& b) { return a.constData() == b.constData(); }

// Whether two variables hold the very same texts and category list.
bool partagee(const Variable& a, const Variable& b) {
  return memes(a.id, b.id) && memes(a.nom, b.nom) && memes(a.libelle, b.libelle) && memes(a.type, b.type) &&
         memes(a.unite, b.unite) && memes(a.question, b.question) && a.modalites.isSharedWith(b.modalites);
}

// The variables read again against the list read before equal a whole read
// whatever changed in between, written by this program or elsewhere (bytes
// that are no UTF-8), and share with that list what did not change.
TEST_F(Variables, ReluesContreLaListeDAvant) {
  struct Cas {
    const char* nom;
    std::function<void()> changer;
    // The variables, by name, that share nothing but their identifier, type
    // and question with the list before; every other one left shares all.
    QStringList changees;
  };
  const auto sql = [this](const char* requete, std::initializer_list<sqlite::Valeur> valeurs = {}) {
    f().base().executer(QString::fromUtf8(requete), valeurs);
  };
  const auto id = [this](const char* nom) {
    return f().base().valeur(QStringLiteral("SELECT id FROM variable WHERE nom = ?"), {QString::fromUtf8(nom)}).texte();
  };
  const Cas cas[] = {
      {"rien", [] {}, {}},
      {"un libellé", [&] { f().modifierVariable(id("fume"), QStringLiteral("Fume-t-il ?"), std::nullopt); },
       {"fume"}},
      {"le libellé d'une modalité",
       [&] {
         f().modifierVariable(id("fume"), std::nullopt,
                                QList<Modalite>{{"1", "Oui", false}, {"2", "Non", false}, {"9", "Ne sait pas", true}});
       },
       {"fume"}},
      {"une non-réponse de plus",
       [&] {
         f().modifierVariable(id("fume"), std::nullopt,
                                QList<Modalite>{{"1", "Oui", false}, {"2", "Non", true}, {"9", "NSP", true}});
       },
       {"fume"}},
      {"une modalité de moins", [&] { sql("DELETE FROM modalite WHERE code = '9' AND variable_id = ?", {id("fume")}); },
       {"fume"}},
      {"les modalités dans un autre ordre",
       [&] { sql("UPDATE modalite SET position = 10 - position WHERE variable_id = ?", {id("fume")}); },
       {"fume"}},
      {"les modalités d'une variable qui n'en avait pas",
       [&] { f().modifierVariable(id("age"), std::nullopt, ouiNon); }, {"age"}},
      {"toutes ses modalités retirées", [&] { f().modifierVariable(id("fume"), std::nullopt, QList<Modalite>{}); },
       {"fume"}},
      {"une variable retirée", [&] { f().retirerVariable(id("age")); }, {}},
      {"une variable ajoutée", [&] { f().ajouterVariable(QStringLiteral("z"), QStringLiteral("choix_unique"), {}, ouiNon); },
       {}},
      {"deux variables échangées",
       [&] {
         sql("UPDATE variable SET position = 100 WHERE id = ?", {id("age")});
         sql("UPDATE variable SET position = 1 WHERE id = ?", {id("ville")});
       },
       {}},
      {"renommée", [&] { f().renommerVariable(id("age"), QStringLiteral("annees")); }, {"annees"}},
      // "\xC3" alone reads as U+FFFD, as "\xEF\xBF\xBD" does; "\xC3\xC3" as two.
      {"un libellé fait d'octets qui ne sont pas de l'UTF-8, lu comme le même texte",
       [&] { sql("UPDATE variable SET libelle = CAST(X'EFBFBD' AS TEXT) WHERE id = ?", {id("ville")}); },
       {}},
      {"un libellé fait d'octets qui ne sont pas de l'UTF-8, lu comme un autre texte",
       [&] { sql("UPDATE variable SET libelle = CAST(X'C3C3' AS TEXT) WHERE id = ?", {id("ville")}); },
       {"ville"}},
      {"un code fait d'octets qui ne sont pas de l'UTF-8",
       [&] { sql("UPDATE modalite SET code = CAST(X'FF' AS TEXT) WHERE code = '2' AND variable_id = ?", {id("ville")}); },
       {"ville"}},
  };
  // With and without a variable whose identifier is no UTF-8: read through
  // the history, such a variable sends every one to the whole read.
  for (const bool brut : {true, false})
    for (const Cas& c : cas) {
      f_.reset();
      QFile::remove(chemin(QStringLiteral("v.tessamuro")));
      SetUp();
      f().ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), QStringLiteral("Âge"), {}, QStringLiteral("ans"));
      f().ajouterVariable(QStringLiteral("fume"), QStringLiteral("choix_unique"), QStringLiteral("Fume"), ouiNon);
      const Variable ville = f().ajouterVariable(QStringLiteral("ville"), QStringLiteral("choix_unique"),
                                                 QStringLiteral("Ville"), {{"1", "Abidjan", false}, {"2", "Bouaké", false}});
      // Bytes that are no UTF-8, as a file written elsewhere may hold: a label
      // and a variable whose identifier, and its categories' key, are such.
      sql("UPDATE variable SET libelle = CAST(X'C3' AS TEXT) WHERE id = ?", {ville.id});
      if (brut) {
        sql("INSERT INTO variable (id, nom, libelle, type, unite, question, position, modifie_le) "
            "VALUES (CAST(X'61C3' AS TEXT), 'brut', '', 'choix_unique', '', '', 50, 't')");
        sql("INSERT INTO modalite (variable_id, code, libelle, position) VALUES (CAST(X'61C3' AS TEXT), 'a', 'A', 1), "
            "(CAST(X'61C3' AS TEXT), CAST(X'E9' AS TEXT), 'E', 1)");
      }
      const QList<Variable> avant = f().variables();
      ASSERT_EQ(avant.size(), brut ? 4 : 3);
      const historique::Numeros numeros = historique::numeros(f().base());
      c.changer();
      const QList<Variable> attendues = f().variables();
      const QList<Variable> relues = tessamuro::Variables(f()).variables(avant);
      EXPECT_EQ(relues, attendues) << c.nom;
      for (const Variable& v : relues) {
        const auto a = std::find_if(avant.cbegin(), avant.cend(), [&](const Variable& x) { return x.id == v.id; });
        if (a == avant.cend()) continue;
        EXPECT_EQ(partagee(v, *a), !c.changees.contains(v.nom)) << c.nom << " " << v.nom.toStdString();
        // What did not change is shared all the same.
        EXPECT_TRUE(memes(v.id, a->id) && memes(v.type, a->type)) << c.nom << " " << v.nom.toStdString();
      }
      // Through the history: the variables it does not name are those before,
      // and those it names share what reads the same as a whole read does.
      const std::optional<QSet<QString>> touchees = historique::variablesTouchees(f().base(), numeros);
      ASSERT_TRUE(touchees) << c.nom;
      const QList<Variable> parHistorique = tessamuro::Variables(f()).variables(avant, *touchees);
      EXPECT_EQ(parHistorique, attendues) << c.nom << (brut ? " (brut)" : "");
      if (brut) continue;
      for (const Variable& v : parHistorique) {
        const auto a = std::find_if(avant.cbegin(), avant.cend(), [&](const Variable& x) { return x.id == v.id; });
        if (a == avant.cend()) continue;
        if (!touchees->contains(v.id)) EXPECT_TRUE(partagee(v, *a)) << c.nom << " " << v.nom.toStdString();
        EXPECT_EQ(partagee(v, *a), !c.changees.contains(v.nom)) << c.nom << " " << v.nom.toStdString();
      }
    }
  // A list read from another file lends nothing but reads the same.
  const QList<Variable> ici = f().variables();
  QList<Variable> ailleurs = ici;
  for (Variable& v : ailleurs) {
    v.libelle += QStringLiteral(" (copie)");
    if (!v.modalites.isEmpty()) v.modalites.removeLast();
  }
  ailleurs.move(0, ailleurs.size() - 1);
  ailleurs.append({QStringLiteral("autre"), QStringLiteral("autre")});
  EXPECT_EQ(tessamuro::Variables(f()).variables(ailleurs), ici);
}

TEST_F(Variables, LesRefusDAjoutEtDeRenommage) {
  const Variable a = f().ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), {}, {});
  f().retirerVariable(a.id);
  const Variable b = f().ajouterVariable(QStringLiteral("revenu"), QStringLiteral("nombre"), {}, {});
  f().base().executer(QStringLiteral("INSERT INTO variable (id, nom, type, question, position, modifie_le) VALUES ('vq', 'q1', 'texte', 'k1', 9, 't')"));
  const struct {
    const char* cas;
    std::function<void()> appel;
    QString message;
  } refus[] = {
      {"nom vide", [&] { f().ajouterVariable(QStringLiteral(" "), QStringLiteral("texte"), {}, {}); }, "Le nom de la variable est vide."},
      {"type", [&] { f().ajouterVariable(QStringLiteral("z"), QStringLiteral("couleur"), {}, {}); }, "Type de variable inconnu : couleur"},
      {"nom d'une variable retirée", [&] { f().ajouterVariable(QStringLiteral("age "), QStringLiteral("texte"), {}, {}); }, "Une variable porte déjà le nom age."},
      {"codes répétés", [&] { f().ajouterVariable(QStringLiteral("z"), QStringLiteral("texte"), {}, {{"1", "a"}, {"1", "b"}}); }, "Deux modalités de z ont le même code."},
      {"q7", [&] { f().renommerVariable(b.id, QStringLiteral("q7")); }, "Le nom q7 ne peut pas être donné à cette variable."},
      {"q7_x", [&] { f().renommerVariable(b.id, QStringLiteral("q7_x")); }, "Le nom q7_x ne peut pas être donné à cette variable."},
      {"nom pris", [&] { f().renommerVariable(b.id, QStringLiteral("age")); }, "Le nom age ne peut pas être donné à cette variable."},
      {"questionnaire", [&] { f().renommerVariable(QStringLiteral("vq"), QStringLiteral("autre")); }, "Le nom de cette variable vient du questionnaire."},
  };
  for (const auto& r : refus) {
    const ErreurProjet e = erreurDe(r.appel);
    EXPECT_EQ(e.raison(), RaisonErreurProjet::valeurInvalide) << r.cas;
    EXPECT_EQ(e.message(), r.message) << r.cas;
  }
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM variable")), 3);
  f().renommerVariable(b.id, QStringLiteral(" Q7 "));
  EXPECT_EQ(f().variable(b.id)->nom, "Q7");
  f().renommerVariable(a.id, QStringLiteral("ressuscite"));  // removed: nothing, no error
  EXPECT_EQ(f().base().valeur(QStringLiteral("SELECT nom FROM variable WHERE id = ?"), {a.id}).texte(), "age");
  // A repeated code given to modifierVariable is refused by the database.
  EXPECT_EQ(erreurDe([&] { f().modifierVariable(b.id, {}, QList<Modalite>{{"1", "a"}, {"1", "b"}}); }).raison(),
            RaisonErreurProjet::valeurInvalide);
}

TEST_F(Variables, LesNomsReserves) {
  for (const char* n : {"q1", "q12_3", "q4_autre", " q7 ", "q7_"}) EXPECT_TRUE(FichierProjet::nomReserve(QString::fromUtf8(n))) << n;
  for (const char* n : {"Q7", "q", "qa", "q7x", "age", "aq1"}) EXPECT_FALSE(FichierProjet::nomReserve(QString::fromUtf8(n))) << n;
}

class Import : public Variables {
 protected:
  QList<ColonneImportee> colonnes() {
    return {{std::nullopt, QStringLiteral("ville"), QStringLiteral("texte"), QStringLiteral("Ville"), {}},
            {std::nullopt, QStringLiteral("loisirs"), QStringLiteral("choix_multiple"), {}, {{"a", "Art"}, {"b", "Bois"}}}};
  }
};

TEST_F(Import, NumerosListesEtCellulesVidesPuisRetrait) {
  f().base().executer(QStringLiteral("INSERT INTO repondant (id, numero, origine, cree_le, modifie_le) VALUES ('r10', 10, 'saisie', '2025-01-01T00:00:00.000000Z', '2025-01-01T00:00:00.000000Z')"));
  const QList<QList<Json>> lignes = {
      {"Lyon", Json::array({"a", "b"})},
      {nullptr, 3},
      {"Nantes"},
      {"Brest", 2.5, "ignorée"},
  };
  const qint64 entree = f().importerDonnees(colonnes(), QByteArray("ville;loisirs\n"), lignes, QStringLiteral("donnees.csv"));
  auto& b = f().base();
  auto detail = Json::parse(json_souple::utf8(b.valeur(QStringLiteral("SELECT detail FROM journal WHERE id = ?"), {entree}).texte()));
  EXPECT_EQ(b.valeur(QStringLiteral("SELECT action FROM journal WHERE id = ?"), {entree}).texte(), "import");
  EXPECT_EQ(detail["fichier"], "donnees.csv");
  EXPECT_EQ(detail["lignes"], 4);
  EXPECT_EQ(detail["premier_numero"], 11);
  EXPECT_EQ(detail["dernier_numero"], 14);
  EXPECT_EQ(detail["variables"], 2);
  ASSERT_EQ(detail["variables_creees"].size(), 2u);
  EXPECT_EQ(b.valeur(QStringLiteral("SELECT genre || '|' || nom_fichier || '|' || type_mime || '|' || coalesce(repondant_id, 'aucun') FROM piece_jointe WHERE id = ?"),
                     {json_souple::texte(detail, "piece")}).texte(), "source|donnees.csv||aucun");

  const QString loisirs = json_souple::depuisUtf8(detail["variables_creees"][1].get<std::string>());
  const auto lyon = b.valeur(QStringLiteral("SELECT id FROM repondant WHERE numero = 11")).texte();
  EXPECT_EQ(f().reponsesDe(lyon).value(loisirs), (QList<Json>{"a", "b"}));
  EXPECT_EQ(b.valeur(QStringLiteral("SELECT group_concat(rang) FROM reponse WHERE repondant_id = ? AND variable_id = ?"), {lyon, loisirs}).texte(), "1,2");
  const auto deuxieme = b.valeur(QStringLiteral("SELECT id FROM repondant WHERE numero = 12")).texte();
  EXPECT_EQ(f().reponsesDe(deuxieme).size(), 1);  // the null cell wrote nothing
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM reponse")), 7);
  EXPECT_EQ(f().variables().size(), 2);
  EXPECT_EQ(f().variables()[1].modalites.size(), 2);

  f().retirerImport(detail);
  EXPECT_EQ(f().repondants().size(), 1);  // only the interview, number 10
  EXPECT_TRUE(f().variables().isEmpty());
  EXPECT_TRUE(f().nomDeVariablePris(QStringLiteral("ville")));
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM reponse")), 7);
}

// Each value comes back as written, with its type, through both readers of
// answers; bytes that are not UTF-8 (written by another program) read the
// same way through both. The history holds one reversing statement per row.
TEST_F(Import, LesValeursSeRelisentTellesQuellesEtLHistoriqueLesRetire) {
  const Variable age = f().ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), {}, {});
  f().modifications();  // the variable is its own action
  const QList<ColonneImportee> colonnes = {{std::nullopt, QStringLiteral("texte"), QStringLiteral("texte"), {}, {}},
                                           {age.id, {}, {}, {}, {}},
                                           {std::nullopt, QStringLiteral("liste"), QStringLiteral("choix_multiple"), {}, {}}};
  const struct {
    const char* cas;
    Json valeur;
    std::string relue;  // as JSON text
  } valeurs[] = {
      {"texte accentué", "Réponse à « l'île »", "\"Réponse à « l'île »\""},
      {"texte vide", "", "\"\""},
      {"hors du plan de base", "😀", "\"😀\""},
      {"apostrophe et point-virgule", "l'a; DROP", "\"l'a; DROP\""},
      {"entier", 42, "42"},
      {"plus grand entier", std::numeric_limits<qint64>::max(), "9223372036854775807"},
      {"entier négatif", -7, "-7"},
      {"non signé trop grand", std::numeric_limits<std::uint64_t>::max(), "1.8446744073709552e+19"},
      {"réel", 2.5, "2.5"},
      {"réel entier", 3.0, "3.0"},
      {"très petit réel", 1e-300, "1e-300"},
  };
  QList<QList<Json>> lignes;
  for (const auto& v : valeurs) lignes.append(QList<Json>{v.valeur, v.valeur, Json::array({v.valeur, "b"})});
  f().importerDonnees(colonnes, QByteArray("x"), lignes, QStringLiteral("valeurs.csv"));
  auto& b = f().base();
  const QString texte = b.valeur(QStringLiteral("SELECT id FROM variable WHERE nom = 'texte'")).texte();
  const QString liste = b.valeur(QStringLiteral("SELECT id FROM variable WHERE nom = 'liste'")).texte();

  const auto toutes = f().toutesLesReponses();
  ASSERT_EQ(toutes.size(), qsizetype(std::size(valeurs)));
  for (qsizetype i = 0; i < qsizetype(std::size(valeurs)); ++i) {
    const auto& v = valeurs[i];
    const QString rid = b.valeur(QStringLiteral("SELECT id FROM repondant WHERE numero = ?"), {i + 1}).texte();
    const auto& r = toutes.value(rid);
    ASSERT_EQ(r.size(), 3) << v.cas;
    EXPECT_EQ(r.value(texte).value(0).dump(), v.relue) << v.cas;
    EXPECT_EQ(r.value(age.id).value(0).dump(), v.relue) << v.cas;
    ASSERT_EQ(r.value(liste).size(), 2) << v.cas;
    EXPECT_EQ(r.value(liste)[0].dump(), v.relue) << v.cas;
    EXPECT_EQ(r.value(liste)[1], "b") << v.cas;
  }

  const qint64 lignesEcrites = nombre(QStringLiteral("SELECT count(*) FROM reponse"));
  EXPECT_EQ(lignesEcrites, qint64(std::size(valeurs)) * 4);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM historique_inverse WHERE action_id IS NULL AND nom_table = "
                                  "'reponse' AND operation = 'insert' AND instruction LIKE 'DELETE FROM reponse WHERE %'")),
            lignesEcrites);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM historique_inverse WHERE action_id IS NULL AND nom_table = 'repondant'")),
            qint64(std::size(valeurs)));

  // Another program's bytes: a text that is not UTF-8, bytes, a NULL.
  const QString rid = toutes.keys().first();
  b.executer(QStringLiteral("INSERT INTO reponse (repondant_id, variable_id, rang, valeur, modifie_le) VALUES "
                            "(?1, ?2, 5, CAST(X'41ff42' AS TEXT), 't'), (?1, ?2, 6, X'c3a9', 't'), (?1, ?2, 7, NULL, 't')"),
             {rid, liste});
  const auto relues = f().toutesLesReponses().value(rid).value(liste);
  const auto attendues = f().reponsesDe(rid).value(liste);
  ASSERT_EQ(relues.size(), 5);
  for (qsizetype k = 0; k < relues.size(); ++k) EXPECT_EQ(relues[k].dump(), attendues[k].dump()) << k;
  EXPECT_EQ(relues[2], "A\uFFFDB");
  EXPECT_EQ(relues[3], "é");
  EXPECT_TRUE(relues[4].is_null());

  // Going back before the import takes every row away, the earlier variable stays.
  const qint64 import = f().modifications().first().id;
  f().revenirAvant(import);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM reponse")), 0);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM repondant")), 0);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM piece_jointe")), 0);
  EXPECT_EQ(f().variables().size(), 1);
  EXPECT_EQ(f().variables()[0].id, age.id);
}

// Answers are written many to a statement: a count that is no multiple of
// that number, texts, numbers and lists mixed, each row written once, in
// order, with one reversing statement each, in the same order.
TEST_F(Import, BeaucoupDeReponsesSEcriventToutesDansLOrdreAvecLeurHistorique) {
  const QList<ColonneImportee> colonnes = {{std::nullopt, QStringLiteral("texte"), QStringLiteral("texte"), {}, {}},
                                           {std::nullopt, QStringLiteral("nombre"), QStringLiteral("nombre"), {}, {}},
                                           {std::nullopt, QStringLiteral("liste"), QStringLiteral("choix_multiple"), {}, {}}};
  QList<QList<Json>> lignes;
  qint64 attendues = 0;
  for (int i = 0; i < 301; ++i) {
    QList<Json> l{"t" + std::to_string(i), i % 3 ? Json(i) : Json(i + 0.5)};
    if (i % 7) l.append(Json::array({"a" + std::to_string(i), i}));
    else l.append(nullptr);
    attendues += i % 7 ? 4 : 2;
    lignes.append(l);
  }
  f().importerDonnees(colonnes, QByteArray("x"), lignes, QStringLiteral("beaucoup.csv"));
  auto& b = f().base();
  ASSERT_EQ(nombre(QStringLiteral("SELECT count(*) FROM reponse")), attendues);
  const auto toutes = f().toutesLesReponses();
  const auto idDe = [&](const char* nom) {
    return b.valeur(QStringLiteral("SELECT id FROM variable WHERE nom = ?"), {QString::fromLatin1(nom)}).texte();
  };
  for (int i = 0; i < 301; ++i) {
    const QString rid = b.valeur(QStringLiteral("SELECT id FROM repondant WHERE numero = ?"), {i + 1}).texte();
    const auto& r = toutes.value(rid);
    EXPECT_EQ(r.value(idDe("texte")), (QList<Json>{"t" + std::to_string(i)})) << i;
    EXPECT_EQ(r.value(idDe("nombre")), (QList<Json>{i % 3 ? Json(i) : Json(i + 0.5)})) << i;
    EXPECT_EQ(r.value(idDe("liste")), i % 7 ? (QList<Json>{"a" + std::to_string(i), i}) : QList<Json>{}) << i;
  }
  // The reversing statements, in the order they were written, are the rows
  // in the order of the store's writing: by respondent, column, rank.
  QStringList ecrites;
  auto lignesEcrites = b.preparer(QStringLiteral(
      "SELECT 'DELETE FROM reponse WHERE repondant_id = ' || quote(r.repondant_id) || ' AND variable_id = ' || "
      "quote(r.variable_id) || ' AND rang = ' || r.rang FROM reponse AS r JOIN variable AS v ON v.id = r.variable_id "
      "ORDER BY r.repondant_id, v.position, r.rang"));
  while (lignesEcrites.suivante()) ecrites << lignesEcrites.texte(0);
  QStringList inverses;
  auto lignesInverses = b.preparer(QStringLiteral(
      "SELECT instruction FROM historique_inverse WHERE nom_table = 'reponse' AND action_id IS NULL ORDER BY id"));
  while (lignesInverses.suivante()) inverses << lignesInverses.texte(0);
  EXPECT_EQ(inverses, ecrites);
}

TEST_F(Import, SansLigneLesNumerosSeSuiventEtLeRetraitNeSupprimeRien) {
  const qint64 entree = f().importerDonnees(colonnes(), {}, QList<QList<Json>>{}, QStringLiteral("vide.csv"));
  const Json detail = Json::parse(json_souple::utf8(
      f().base().valeur(QStringLiteral("SELECT detail FROM journal WHERE id = ?"), {entree}).texte()));
  EXPECT_EQ(detail["premier_numero"], 1);
  EXPECT_EQ(detail["dernier_numero"], 0);
  f().ajouterRepondant({}, QStringLiteral("saisie"));
  f().retirerImport(detail);
  EXPECT_EQ(f().repondants().size(), 1);
}

TEST_F(Import, UneValeurRefuseeNeLaisseRien) {
  const auto infini = std::numeric_limits<double>::infinity();
  const struct {
    const char* cas;
    QList<QList<Json>> lignes;
    QString type;
  } cas[] = {
      {"réel infini à la quatrième ligne", {{"a"}, {"b"}, {"c"}, {"d", infini}}, "nombre non fini"},
      {"réel infini après des centaines de réponses", [&] {
         QList<QList<Json>> l(300, QList<Json>{"a", Json::array({"a", "b"})});
         l[200] = {"d", infini};
         return l;
       }(), "nombre non fini"},
      {"booléen", {{true}}, "booléen"},
      {"objet dans une liste", {{"a", Json::array({"a", Json::object()})}}, "objet"},
      {"null dans une liste", {{"a", Json::array({nullptr})}}, "null"},
  };
  for (const auto& c : cas) {
    const ErreurProjet e = erreurDe([&] { f().importerDonnees(colonnes(), QByteArray("x"), c.lignes, QStringLiteral("f.csv")); });
    EXPECT_EQ(e.message(), QStringLiteral("Une valeur importée est un texte ou un nombre fini, pas %1.").arg(c.type)) << c.cas;
    EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM piece_jointe")), 0) << c.cas;
    EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM repondant")), 0) << c.cas;
    EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM variable")), 0) << c.cas;
    EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM journal")), 1) << c.cas;
  }
}

TEST_F(Import, LesColonnesEnConflitSontRefuseesAvantTouteEcriture) {
  const Variable v = f().ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), {}, {});
  const struct {
    const char* cas;
    QList<ColonneImportee> colonnes;
    QString message;
  } cas[] = {
      {"même variable existante", {{v.id, {}, {}, {}, {}}, {v.id, {}, {}, {}, {}}}, "Deux colonnes importées visent la même variable."},
      {"même nom nouveau", {{std::nullopt, "x", "texte", {}, {}}, {std::nullopt, " x", "texte", {}, {}}}, "Deux colonnes importées visent la même variable."},
      {"nom réservé", {{std::nullopt, " q3", "texte", {}, {}}}, "Le nom  q3 ne peut pas être donné à une variable importée."},
      {"nom pris", {{std::nullopt, "age", "texte", {}, {}}}, "Le nom age ne peut pas être donné à une variable importée."},
      {"type", {{std::nullopt, "y", "couleur", {}, {}}}, "Type de variable inconnu : couleur"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(erreurDe([&] { f().importerDonnees(c.colonnes, {}, {{1, 2}}, QStringLiteral("f.csv")); }).message(), c.message) << c.cas;
    EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM piece_jointe")), 0) << c.cas;
  }
}

}  // namespace
}  // namespace tessamuro::essais
