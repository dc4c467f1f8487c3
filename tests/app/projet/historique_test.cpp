// The undo history: the reversing statements the triggers write, filing into
// actions, returns across reopening, and stored statements that are not undos.
#include "outils_projet.h"

#include "projet/historique.h"
#include "projet/variables.h"

#include <QFile>

#include <functional>

namespace tessamuro::essais {
namespace {

class Historique : public DossierProjets {
 protected:
  void SetUp() override {
    c_ = chemin(QStringLiteral("h.tessamuro"));
    f_.emplace(FichierProjet::creer(c_, QStringLiteral("Avant")));
  }
  sqlite::Connexion& base() { return f_->base(); }
  QString valeur(const QString& sql) { return base().valeur(sql).texte(); }
  qint64 nombre(const QString& sql) { return base().valeur(sql).entier(); }
  QString cle(const char* k) {
    return base().valeur(QStringLiteral("SELECT valeur FROM projet WHERE cle = ?"), {k}).texte();
  }
  void rouvrir() {
    f_.reset();
    f_.emplace(FichierProjet::ouvrir(c_));
  }
  QStringList inverses() {
    QStringList l;
    auto r = base().preparer(QStringLiteral("SELECT instruction FROM historique_inverse ORDER BY id"));
    while (r.suivante()) l << r.texte(0);
    return l;
  }

  QString c_;
  std::optional<FichierProjet> f_;
};

TEST_F(Historique, RevenirAvantUnRenommageRendLAncienNomApresReouverture) {
  f_->transaction([&] { base().executer(QStringLiteral("UPDATE projet SET valeur = 'Après' WHERE cle = 'nom'")); });
  f_->inscrireAuJournal(QStringLiteral("projet_renomme"), Json{{"ancien", "Avant"}, {"nouveau", "Après"}});
  rouvrir();
  const auto actions = f_->modifications();
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0].resume, (QMap<QString, QMap<QString, qint64>>{{"projet", {{"update", 1}}}}));
  f_->revenirAvant(actions[0].id);
  EXPECT_EQ(cle("nom"), "Avant");
  rouvrir();
  EXPECT_EQ(cle("nom"), "Avant");
  EXPECT_EQ(valeur(QStringLiteral("SELECT group_concat(action, ' ') FROM journal")),
            "projet_cree projet_renomme historique_retour");
  EXPECT_EQ(valeur(QStringLiteral("SELECT detail FROM journal WHERE action = 'historique_retour'")), "{\"actions\":1}");
  EXPECT_EQ(nombre(QStringLiteral("SELECT actif FROM historique_etat")), 1);
  EXPECT_TRUE(f_->modifications().isEmpty());
  // Changes are recorded again after a return.
  f_->transaction([&] { base().executer(QStringLiteral("UPDATE projet SET valeur = 'Encore' WHERE cle = 'nom'")); });
  EXPECT_EQ(f_->modifications().size(), 1);
}

TEST_F(Historique, LesClesDeProtectionEtLaDateSurviventAUnRetour) {
  base().executer(QStringLiteral("INSERT INTO projet (cle, valeur) VALUES ('genre_etude', 'mixte')"));
  const qint64 action = f_->modifications().first().id;
  base().executer(QStringLiteral("INSERT INTO projet (cle, valeur) VALUES ('epingle', '1'), "
                                 "('protection_suppression', '1'), ('verrou_code', 'sel:empreinte')"));
  base().executer(QStringLiteral("UPDATE projet SET valeur = '2030-01-01T00:00:00.000000Z' WHERE cle = 'modifie_le'"));
  f_->revenirAvant(action);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM projet WHERE cle = 'genre_etude'")), 0);
  EXPECT_EQ(cle("epingle"), "1");
  EXPECT_EQ(cle("protection_suppression"), "1");
  EXPECT_EQ(cle("verrou_code"), "sel:empreinte");
  EXPECT_EQ(cle("modifie_le"), "2030-01-01T00:00:00.000000Z");
}

TEST_F(Historique, LesInversesDUneModaliteSontCompletesEtExactes) {
  base().executer(QStringLiteral("INSERT INTO variable (id, nom, type, position, modifie_le) VALUES ('id-a', 'q1', 'choix_unique', 0, 't')"));
  base().executer(QStringLiteral("DELETE FROM historique_inverse"));
  base().executer(QStringLiteral("INSERT INTO modalite (variable_id, code, libelle, position) VALUES ('id-a', '2', 'Oui', 2)"));
  base().executer(QStringLiteral("UPDATE modalite SET code = '3', libelle = 'L''autre' WHERE code = '2'"));
  base().executer(QStringLiteral("DELETE FROM modalite"));
  EXPECT_EQ(inverses(), (QStringList{
      "DELETE FROM modalite WHERE variable_id = 'id-a' AND code = '2'",
      "UPDATE modalite SET variable_id = 'id-a', code = '2', libelle = 'Oui', position = 2, non_reponse = 0 "
      "WHERE variable_id = 'id-a' AND code = '3'",
      "INSERT INTO modalite (variable_id, code, libelle, position, non_reponse) VALUES ('id-a', '3', 'L''autre', 2, 0)"}));
  EXPECT_EQ(valeur(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'historique_modalite_insert'")),
            "CREATE TRIGGER historique_modalite_insert AFTER INSERT ON modalite\n"
            "WHEN (SELECT actif FROM historique_etat) = 1 BEGIN\n"
            "  INSERT INTO historique_inverse (nom_table, operation, instruction) VALUES ('modalite', 'insert', "
            "'DELETE FROM modalite WHERE ' || 'variable_id = ' || quote(new.variable_id) || ' AND ' || "
            "'code = ' || quote(new.code));\nEND");
  // Undoing all three gives back nothing, as before the insertion.
  f_->revenirAvant(f_->modifications().first().id);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM modalite")), 0);
}

TEST_F(Historique, UneModaliteModifieeRetrouveChaqueValeurMemeSaCle) {
  base().executer(QStringLiteral("INSERT INTO variable (id, nom, type, position, modifie_le) VALUES ('v', 'q1', 'choix_unique', 0, 't')"));
  base().executer(QStringLiteral("INSERT INTO modalite (variable_id, code, libelle, position, non_reponse) VALUES ('v', '9', 'NSP', 9, 1)"));
  const qint64 action = f_->modifications().first().id;
  base().executer(QStringLiteral("UPDATE modalite SET code = '99', libelle = 'Refus', position = 1, non_reponse = 0"));
  base().executer(QStringLiteral("DELETE FROM historique_action"));  // keep only the pending update
  base().executer(QStringLiteral("INSERT INTO historique_action (id, date) VALUES (?, '2020-01-01T00:00:00.000000Z')"), {action});
  f_->revenirAvant(action);
  EXPECT_EQ(valeur(QStringLiteral("SELECT code || '|' || libelle || '|' || position || '|' || non_reponse FROM modalite")),
            "9|NSP|9|1");
}

TEST_F(Historique, RevenirAvantLInsertionDUnRepondantEmporteSesReponses) {
  base().executer(QStringLiteral("INSERT INTO variable (id, nom, type, position, modifie_le) VALUES ('v', 'q1', 'nombre', 0, 't')"));
  f_->modifications();
  f_->transaction([&] {
    base().executer(QStringLiteral("INSERT INTO repondant (id, numero, origine, cree_le, modifie_le) VALUES ('r', 1, 'saisie', 't', 't')"));
    base().executer(QStringLiteral("INSERT INTO reponse (repondant_id, variable_id, rang, valeur, modifie_le) VALUES ('r', 'v', 0, 4.5, 't'), ('r', 'v', 1, x'00ff', 't')"));
  });
  const auto actions = f_->modifications();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0].resume.value("reponse").value("insert"), 2);
  f_->revenirAvant(actions[0].id);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM repondant")), 0);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM reponse")), 0);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM variable")), 1);
}

TEST_F(Historique, UneSuppressionEnCascadeRevientAvecSesEnfants) {
  base().executer(QStringLiteral("INSERT INTO variable (id, nom, type, position, modifie_le) VALUES ('v', 'q1', 'nombre', 0, 't')"));
  base().executer(QStringLiteral("INSERT INTO repondant (id, numero, origine, cree_le, modifie_le) VALUES ('r', 1, 'saisie', 't', 't')"));
  base().executer(QStringLiteral("INSERT INTO reponse (repondant_id, variable_id, valeur, modifie_le) VALUES ('r', 'v', 'texte avec '' apostrophe', 't')"));
  f_->modifications();
  f_->transaction([&] { base().executer(QStringLiteral("DELETE FROM repondant")); });
  f_->revenirAvant(f_->modifications().first().id);
  EXPECT_EQ(valeur(QStringLiteral("SELECT valeur FROM reponse")), "texte avec ' apostrophe");
}

// Whether the respondents or answers may have changed since a mark, as the
// data state asks before keeping the answer columns of its table.
TEST_F(Historique, UnRepereDitSiLesReponsesOntPuChanger) {
  auto executer = [&](const char* sql) { base().executer(QString::fromUtf8(sql)); };
  const struct {
    const char* nom;
    std::function<void()> changement;
    bool changees;
    std::function<void()> avantLeRepere = {};
  } cas[] = {
      {"rien", [] {}, false},
      {"variable renommée", [&] { f_->transaction([&] { executer("UPDATE variable SET nom = 'q2' WHERE id = 'v'"); }); },
       false},
      {"élément écrit",
       [&] {
         f_->transaction([&] {
           executer("INSERT INTO element (id, genre, contenu, cree_le, modifie_le) VALUES ('e', 'mesures', '{}', 't', 't')");
         });
       },
       false},
      {"réponse changée", [&] { f_->transaction([&] { executer("UPDATE reponse SET valeur = 5"); }); }, true},
      {"réponse ajoutée sans action rangée",
       [&] { executer("INSERT INTO reponse (repondant_id, variable_id, rang, valeur, modifie_le) VALUES ('r', 'v', 1, 2, 't')"); },
       true},
      {"répondant supprimé", [&] { f_->transaction([&] { executer("UPDATE repondant SET supprime_le = 't'"); }); }, true},
      // Changed again within the minute, filed into the same action: its
      // restoration is dropped, the first one of that action standing for it.
      {"réponse changée encore dans la même action",
       [&] {
         f_->transaction([&] {
           executer("UPDATE repondant SET modifie_le = 'v'");
           executer("UPDATE reponse SET valeur = 6");
         });
         f_->modifications();
       },
       true,
       [&] {
         f_->transaction([&] {
           executer("UPDATE repondant SET modifie_le = 'u'");
           executer("UPDATE reponse SET valeur = 5");
         });
         f_->modifications();
       }},
      {"autre chose changé encore dans la même action",
       [&] {
         f_->transaction([&] { executer("UPDATE variable SET nom = 'q3' WHERE id = 'v'"); });
         f_->modifications();
       },
       false,
       [&] {
         f_->transaction([&] { executer("UPDATE variable SET nom = 'q2' WHERE id = 'v'"); });
         f_->modifications();
       }},
      {"variable retirée avec ses réponses", [&] { f_->transaction([&] { executer("DELETE FROM variable"); }); }, true},
      {"réponse changée puis défaite",
       [&] {
         f_->transaction([&] { executer("UPDATE reponse SET valeur = 5"); });
         f_->revenirAvant(f_->modifications().first().id);
       },
       false},
      {"la saisie des réponses défaite", [&] { f_->revenirAvant(f_->modifications().first().id); }, true},
      {"historique effacé", [&] { executer("DELETE FROM historique_inverse"); }, true},
      {"historique arrêté", [&] { executer("UPDATE historique_etat SET actif = 0"); }, true},
      {"déclencheur ôté", [&] { executer("DROP TRIGGER historique_reponse_update"); }, true},
  };
  for (const auto& c : cas) {
    f_.reset();
    QFile::remove(c_);
    SetUp();
    executer("INSERT INTO variable (id, nom, type, position, modifie_le) VALUES ('v', 'q1', 'nombre', 0, 't')");
    f_->modifications();
    f_->transaction([&] {
      executer("INSERT INTO repondant (id, numero, origine, cree_le, modifie_le) VALUES ('r', 1, 'saisie', 't', 't')");
      executer("INSERT INTO reponse (repondant_id, variable_id, valeur, modifie_le) VALUES ('r', 'v', 4, 't')");
    });
    f_->modifications();
    if (c.avantLeRepere) c.avantLeRepere();
    const historique::Repere avant = historique::reperer(base());
    EXPECT_GT(avant.dernierReponses, 0) << c.nom;
    EXPECT_FALSE(historique::reponsesChangeesDepuis(base(), avant)) << c.nom;
    c.changement();
    EXPECT_EQ(historique::reponsesChangeesDepuis(base(), avant), c.changees) << c.nom;
  }
}

// Which variables may have changed since the numbering was noted, as a
// reread of the data table asks before taking the others from the table
// before: every variable a statement since names, none left out; nothing
// when the newest statement that stood then is gone.
TEST_F(Historique, LesVariablesTouchees) {
  auto executer = [&](const char* sql) { base().executer(QString::fromUtf8(sql)); };
  // Written and filed, as each write of the program is.
  const auto dans = [&](const char* sql) {
    f_->transaction([&] { executer(sql); });
    f_->modifications();
  };
  const struct {
    const char* nom;
    std::function<void()> changement;
    bool connues;                 // false: cannot be told
    QStringList touchees = {};    // among them
  } cas[] = {
      {"rien", [] {}, true},
      {"renommée", [&] { dans("UPDATE variable SET nom = 'q7' WHERE id = 'v'"); }, true, {"v"}},
      {"un libellé avec une apostrophe", [&] { dans("UPDATE variable SET libelle = 'l''a' WHERE id = 'v'"); }, true, {"v"}},
      {"un identifiant avec une apostrophe", [&] { dans("UPDATE variable SET libelle = 'x' WHERE id = 'd''accord'"); },
       true, {"d'accord"}},
      {"modalités réécrites",
       [&] {
         f_->transaction([&] {
           executer("DELETE FROM modalite WHERE variable_id = 'v'");
           executer("INSERT INTO modalite (variable_id, code, libelle, position) VALUES ('v', '1', 'Oui', 1)");
         });
         f_->modifications();
       },
       true, {"v"}},
      {"une non-réponse", [&] { dans("UPDATE modalite SET non_reponse = 1 WHERE variable_id = 'v'"); }, true, {"v"}},
      {"ajoutée", [&] { dans("INSERT INTO variable (id, nom, type, position, modifie_le) VALUES ('x', 'q9', 'nombre', 9, 't')"); },
       true, {"x"}},
      {"retirée", [&] { dans("UPDATE variable SET supprime_le = 't' WHERE id = 'v'"); }, true, {"v"}},
      {"effacée", [&] { dans("DELETE FROM variable WHERE id = 'v'"); }, true, {"v"}},
      {"un élément écrit",
       [&] { dans("INSERT INTO element (id, genre, contenu, cree_le, modifie_le) VALUES ('e', 'mesures', '{}', 't', 't')"); },
       true},
      {"une réponse", [&] { dans("INSERT INTO repondant (id, numero, origine, cree_le, modifie_le) VALUES ('r', 1, 'saisie', 't', 't')"); },
       true},
      {"changée puis défaite",
       [&] {
         dans("UPDATE variable SET nom = 'q7' WHERE id = 'v'");
         f_->revenirAvant(f_->modifications().first().id);
       },
       false},
      {"l'action d'avant défaite", [&] { f_->revenirAvant(f_->modifications().first().id); }, false},
      // The second restoration of a row within one action is dropped: the
      // first one, made before, names it.
      {"changée de nouveau dans la même action", [&] { dans("UPDATE variable SET libelle = 'autre' WHERE id = 'w'"); },
       true, {"w"}},
      // Undone, its rows are as they were; the action then is read again.
      {"une action d'après défaite",
       [&] {
         f_->transaction([&] {
           executer("UPDATE variable SET nom = 'q8' WHERE id = 'v'");
           executer("UPDATE modalite SET libelle = 'Si' WHERE variable_id = 'v' AND code = '1'");
         });
         f_->revenirAvant(f_->modifications().first().id);
       },
       true, {"w"}},
      {"historique effacé", [&] { executer("DELETE FROM historique_inverse"); }, false},
      {"historique arrêté", [&] { executer("UPDATE historique_etat SET actif = 0"); }, false},
      {"déclencheur ôté", [&] { executer("DROP TRIGGER historique_modalite_update"); }, false},
  };
  for (const auto& c : cas) {
    f_.reset();
    QFile::remove(c_);
    SetUp();
    f_->transaction([&] {
      executer("INSERT INTO variable (id, nom, type, position, modifie_le) VALUES ('v', 'q1', 'choix_unique', 0, 't'), "
               "('w', 'q2', 'nombre', 1, 't'), ('d''accord', 'q3', 'nombre', 2, 't')");
      executer("INSERT INTO modalite (variable_id, code, libelle, position) VALUES ('v', '1', 'Oui', 1), ('v', '2', 'Non', 2)");
    });
    f_->modifications();
    dans("UPDATE variable SET libelle = 'w' WHERE id = 'w'");
    const historique::Numeros avant = historique::numeros(base());
    EXPECT_EQ(historique::variablesTouchees(base(), avant), QSet<QString>{}) << c.nom;
    c.changement();
    const std::optional<QSet<QString>> touchees = historique::variablesTouchees(base(), avant);
    ASSERT_EQ(touchees.has_value(), c.connues) << c.nom;
    if (!touchees) continue;
    for (const QString& id : c.touchees) EXPECT_TRUE(touchees->contains(id)) << c.nom << " " << id.toStdString();
    for (const char* id : {"v", "w", "d'accord"})
      if (!c.touchees.contains(QString::fromUtf8(id)))
        EXPECT_FALSE(touchees->contains(QString::fromUtf8(id))) << c.nom << " " << id;
  }
  // Beyond the bound, nothing is told.
  f_.reset();
  QFile::remove(c_);
  SetUp();
  dans("INSERT INTO variable (id, nom, type, position, modifie_le) VALUES ('v', 'q1', 'nombre', 0, 't')");
  const historique::Numeros avant = historique::numeros(base());
  dans("UPDATE variable SET nom = 'a' WHERE id = 'v'");
  dans("INSERT INTO element (id, genre, contenu, cree_le, modifie_le) VALUES ('e2', 'mesures', '{}', 't', 't')");
  EXPECT_TRUE(historique::variablesTouchees(base(), avant, 2));
  EXPECT_FALSE(historique::variablesTouchees(base(), avant, 1));
}

TEST_F(Historique, DeuxRangementsProchesSurLesMemesTablesSeFondent) {
  auto memo = [&](const char* id) {
    base().executer(QStringLiteral("INSERT INTO memo (id, texte, modifie_le) VALUES (?, 'm', 't')"), {id});
  };
  const struct {
    const char* cas;
    const char* seconde;
    bool autreTable;
    int actions;
  } cas[] = {
      {"59 secondes", "2025-03-01T10:00:59.000000Z", false, 1},
      {"60 secondes", "2025-03-01T10:01:00.000000Z", false, 2},
      {"une table de plus", "2025-03-01T10:00:30.000000Z", true, 2},
  };
  for (const auto& c : cas) {
    base().executer(QStringLiteral("DELETE FROM historique_action"));
    base().executer(QStringLiteral("DELETE FROM memo"));
    base().executer(QStringLiteral("DELETE FROM historique_inverse"));
    memo("a");
    historique::rangerAction(base(), QStringLiteral("2025-03-01T10:00:00.000000Z"));
    base().executer(QStringLiteral("UPDATE memo SET texte = 'n'"));
    memo("b");
    if (c.autreTable) base().executer(QStringLiteral("INSERT INTO projet (cle, valeur) VALUES ('langue_audio', 'fr')"));
    historique::rangerAction(base(), QString::fromLatin1(c.seconde));
    const auto actions = historique::listerActions(base());
    ASSERT_EQ(actions.size(), c.actions) << c.cas;
    if (c.actions == 1) {
      EXPECT_EQ(actions[0].resume, (QMap<QString, QMap<QString, qint64>>{{"memo", {{"insert", 2}, {"update", 1}}}}));
      EXPECT_EQ(valeur(QStringLiteral("SELECT resume FROM historique_action")), "{\"memo\":{\"insert\":2,\"update\":1}}");
      EXPECT_EQ(actions[0].date, fichier_projet::lireTemps(QString::fromLatin1(c.seconde)));
    }
  }
}

// Within one action only the first restoration of a row is kept: the later
// ones, replayed before it, change nothing in the end. Values holding quotes
// and " WHERE " do not confuse which row a statement restores; a row whose
// key changed is found under its new key, where its first restoration after
// the change brings it back.
TEST_F(Historique, LeResumeCompteChaqueTableEtOperationMemeEntrelacees) {
  base().executer(QStringLiteral("DELETE FROM historique_inverse"));
  // Pending rows alternating between tables and operations, each group seen
  // again after another.
  base().executer(QStringLiteral("INSERT INTO memo (id, texte, modifie_le) VALUES ('a', 'm', 't')"));
  base().executer(QStringLiteral("INSERT INTO projet (cle, valeur) VALUES ('langue_audio', 'fr')"));
  base().executer(QStringLiteral("INSERT INTO memo (id, texte, modifie_le) VALUES ('b', 'm', 't')"));
  base().executer(QStringLiteral("UPDATE memo SET texte = 'n' WHERE id = 'a'"));
  base().executer(QStringLiteral("UPDATE projet SET valeur = 'en' WHERE cle = 'langue_audio'"));
  base().executer(QStringLiteral("INSERT INTO memo (id, texte, modifie_le) VALUES ('c', 'm', 't')"));
  base().executer(QStringLiteral("DELETE FROM memo WHERE id = 'b'"));
  historique::rangerAction(base(), QStringLiteral("2025-03-01T10:00:00.000000Z"));
  EXPECT_EQ(valeur(QStringLiteral("SELECT resume FROM historique_action")),
            "{\"memo\":{\"delete\":1,\"insert\":3,\"update\":1},\"projet\":{\"insert\":1,\"update\":1}}");
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM historique_inverse WHERE action_id IS NULL")), 0);
}

TEST_F(Historique, UneLigneModifieeSouventGardeSaPremiereRestauration) {
  const struct {
    const char* cas;
    std::vector<const char*> modifications;
    // Restorations of memo rows kept in the action.
    int gardees;
  } cas[] = {
      {"une ligne changée trois fois",
       {"UPDATE memo SET texte = 'b' WHERE id = 'a'", "UPDATE memo SET texte = 'c' WHERE id = 'a'",
        "UPDATE memo SET texte = 'd' WHERE id = 'a'"},
       1},
      {"deux lignes tour à tour",
       {"UPDATE memo SET texte = 'b' WHERE id = 'a'", "UPDATE memo SET texte = 'x' WHERE id = 'z'",
        "UPDATE memo SET texte = 'c' WHERE id = 'a'", "UPDATE memo SET texte = 'y' WHERE id = 'z'"},
       2},
      {"des valeurs avec WHERE et apostrophes",
       {"UPDATE memo SET texte = 'x'' WHERE id = ''z' WHERE id = 'a'",
        "UPDATE memo SET texte = ' WHERE id = ''a''' WHERE id = 'z'", "UPDATE memo SET texte = 'fin' WHERE id = 'a'"},
       2},
      {"une clé changée puis la ligne encore",
       {"UPDATE memo SET texte = 'b' WHERE id = 'a'", "UPDATE memo SET id = 'a2' WHERE id = 'a'",
        "UPDATE memo SET texte = 'c' WHERE id = 'a2'"},
       2},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    base().executer(QStringLiteral("DELETE FROM historique_action"));
    base().executer(QStringLiteral("DELETE FROM historique_inverse"));
    base().executer(QStringLiteral("DELETE FROM memo"));
    base().executer(QStringLiteral("INSERT INTO memo (id, texte, modifie_le) VALUES ('a', 'a0', 't'), ('z', 'z0', 't')"));
    historique::rangerAction(base(), QStringLiteral("2025-03-01T10:00:00.000000Z"));
    const qint64 action = historique::listerActions(base()).first().id;
    // Each change filed on its own, seconds apart: all merge into one action.
    int seconde = 1;
    for (const char* m : c.modifications) {
      base().executer(QString::fromUtf8(m));
      historique::rangerAction(base(),
                               QStringLiteral("2025-03-01T10:01:%1.000000Z").arg(seconde++, 2, 10, QLatin1Char('0')));
    }
    const auto actions = historique::listerActions(base());
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0].resume.value("memo").value("update"), qint64(c.modifications.size()));
    EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM historique_inverse WHERE action_id = %1").arg(actions[0].id)),
              c.gardees);
    f_->revenirAvant(actions[0].id);
    EXPECT_EQ(valeur(QStringLiteral("SELECT group_concat(id || '=' || texte, ',') FROM (SELECT * FROM memo ORDER BY id)")),
              "a=a0,z=z0");
    EXPECT_EQ(historique::listerActions(base()).first().id, action);
  }
}

TEST_F(Historique, SeulesLesCentDernieresActionsRestent) {
  for (int i = 0; i < 101; ++i) {
    base().executer(QStringLiteral("INSERT INTO memo (id, texte, modifie_le) VALUES (?, 'm', 't')"), {QString::number(i)});
    // Two minutes apart, so no filing merges into the previous one.
    historique::rangerAction(base(), fichier_projet::texteTemps(qint64(i) * 120'000'000));
  }
  const auto actions = historique::listerActions(base());
  ASSERT_EQ(actions.size(), 100);
  EXPECT_EQ(actions.last().id, 2);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM historique_inverse")), 100);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM historique_inverse WHERE instruction LIKE '%''0'''")), 0);
  // Back to before the oldest kept action.
  f_->revenirAvant(actions.last().id);
  EXPECT_EQ(valeur(QStringLiteral("SELECT group_concat(id) FROM memo")), "0");
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM historique_action")), 0);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM historique_inverse")), 0);
  EXPECT_EQ(valeur(QStringLiteral("SELECT detail FROM journal ORDER BY id DESC LIMIT 1")), "{\"actions\":100}");
}

TEST_F(Historique, UnRetourEmporteAussiLesChangementsEnAttente) {
  base().executer(QStringLiteral("INSERT INTO memo (id, texte, modifie_le) VALUES ('a', 'm', 't')"));
  historique::rangerAction(base(), QStringLiteral("2020-01-01T00:00:00.000000Z"));
  const qint64 action = historique::listerActions(base()).first().id;
  base().executer(QStringLiteral("UPDATE memo SET texte = 'changé'"));
  base().executer(QStringLiteral("INSERT INTO code (id, nom, position) VALUES ('c', 'C', 0)"));
  f_->revenirAvant(action);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM memo")), 0);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM code")), 0);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM historique_inverse")), 0);
  EXPECT_EQ(valeur(QStringLiteral("SELECT detail FROM journal ORDER BY id DESC LIMIT 1")), "{\"actions\":2}");
}

TEST_F(Historique, UnRetourRefuseEstAnnuleEnEntier) {
  base().executer(QStringLiteral("INSERT INTO memo (id, texte, modifie_le) VALUES ('a', 'm', 't')"));
  const qint64 action = f_->modifications().first().id;
  // Another program put a row under the same key since: re-inserting fails.
  base().executer(QStringLiteral("INSERT INTO memo (id, texte, modifie_le) VALUES ('b', 'm', 't')"));
  base().executer(QStringLiteral("UPDATE historique_inverse SET instruction = "
                                 "'INSERT INTO memo (id, texte, modifie_le) VALUES (''b'', ''x'', ''t'')' WHERE action_id IS NULL"));
  const qint64 journal = nombre(QStringLiteral("SELECT count(*) FROM journal"));
  const ErreurProjet e = erreurDe([&] { f_->revenirAvant(action); });
  EXPECT_EQ(e.raison(), RaisonErreurProjet::valeurInvalide);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM memo")), 2);
  // The pending change was filed (merged into the same action) before the
  // return began; the return itself left nothing behind.
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM historique_action")), 1);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM historique_inverse")), 2);
  EXPECT_EQ(nombre(QStringLiteral("SELECT actif FROM historique_etat")), 1);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM journal")), journal);
}

TEST_F(Historique, UneInstructionFabriqueeNEstJamaisRejouee) {
  const char* fabriquees[] = {
      "DROP TABLE journal",
      "DELETE FROM journal",
      "UPDATE historique_etat SET actif = 0",
      "PRAGMA foreign_keys = OFF",
      "ATTACH 'ailleurs.db' AS ailleurs",
      "CREATE TABLE espion (a)",
      "DELETE FROM memo; DROP TABLE journal",
      "DELETE FROM memo WHERE id IN (SELECT action FROM journal)",
      "INSERT INTO memo (id, texte, modifie_le) VALUES (hex(randomblob(4)), 'x', 't')",
      "UPDATE projet SET valeur = (SELECT group_concat(sql) FROM sqlite_master) WHERE cle = 'nom'",
      "pas du SQL",
  };
  for (const char* sql : fabriquees) {
    base().executer(QStringLiteral("DELETE FROM historique_action"));
    base().executer(QStringLiteral("INSERT INTO memo (id, texte, modifie_le) VALUES ('m', 'x', 't')"));
    historique::rangerAction(base(), fichier_projet::maintenant());
    base().executer(QStringLiteral("INSERT INTO historique_inverse (action_id, nom_table, operation, instruction) "
                                   "SELECT max(id), 'memo', 'insert', ? FROM historique_action"), {sql});
    const qint64 action = nombre(QStringLiteral("SELECT max(id) FROM historique_action"));
    const ErreurProjet e = erreurDe([&] { f_->revenirAvant(action); });
    EXPECT_EQ(e.raison(), RaisonErreurProjet::abime) << sql;
    EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM memo")), 1) << sql;
    EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM journal")), 1) << sql;
    EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'espion'")), 0) << sql;
    EXPECT_EQ(nombre(QStringLiteral("SELECT actif FROM historique_etat")), 1) << sql;
    EXPECT_EQ(cle("nom"), "Avant") << sql;
    base().executer(QStringLiteral("DELETE FROM memo"));
    base().executer(QStringLiteral("DELETE FROM historique_inverse"));
  }
}

// A stored statement may neither run without bound (the answers joined with
// themselves: hours of work) nor change the keys of `projet` that no undo
// records (the opening code above all): the file counts as damaged and
// nothing changes, whatever came before it in the return.
TEST_F(Historique, UnRejeuSansFinOuSurUneCleNonSuivieEstRefuse) {
  f_->transaction([&] {
    const Variable age = Variables(*f_).ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), {}, {});
    for (int i = 0; i < 600; ++i)
      f_->definirReponses(f_->ajouterRepondant({}, QStringLiteral("saisie")).id, age.id, {Json(i)});
  });
  base().executer(QStringLiteral("INSERT INTO projet (cle, valeur) VALUES ('verrou_code', 'sel:empreinte'), "
                                 "('epingle', '1'), ('protection_suppression', '1')"));
  base().executer(QStringLiteral("DELETE FROM historique_inverse"));
  const char* fabriquees[] = {
      ("DELETE FROM memo WHERE id IN (SELECT a.valeur FROM reponse a, reponse b, reponse c, reponse d "
       "WHERE a.rang + b.rang + c.rang + d.rang < 0)"),
      "UPDATE projet SET valeur = 'sel:autre' WHERE cle = 'verrou_code'",
      "DELETE FROM projet WHERE cle = 'verrou_code'",
      "INSERT INTO projet (cle, valeur) VALUES ('verrou_code', 'x') ON CONFLICT (cle) DO UPDATE SET valeur = 'x'",
      "UPDATE projet SET valeur = '0' WHERE cle IN ('epingle', 'protection_suppression')",
      "UPDATE projet SET valeur = '1999-01-01T00:00:00.000000Z' WHERE cle = 'modifie_le'",
      "UPDATE projet SET cle = 'ancien_verrou' WHERE cle = 'verrou_code'",
  };
  const QString modifieLe = cle("modifie_le");
  for (const char* sql : fabriquees) {
    SCOPED_TRACE(sql);
    // A genuine change first, so that the refused statement is not the first one run.
    base().executer(QStringLiteral("INSERT INTO memo (id, texte, modifie_le) VALUES ('m', 'x', 't')"));
    historique::rangerAction(base(), fichier_projet::maintenant());
    const qint64 action = nombre(QStringLiteral("SELECT max(id) FROM historique_action"));
    base().executer(QStringLiteral("INSERT INTO historique_inverse (action_id, nom_table, operation, instruction) "
                                   "VALUES (?, 'projet', 'update', ?)"),
                    {action, sql});
    const ErreurProjet e = erreurDe([&] { f_->revenirAvant(action); });
    EXPECT_EQ(e.raison(), RaisonErreurProjet::abime);
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("L'historique d'annulation contient une instruction refusée : ")));
    EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM memo")), 1);
    EXPECT_EQ(cle("verrou_code"), "sel:empreinte");
    EXPECT_EQ(cle("epingle"), "1");
    EXPECT_EQ(cle("protection_suppression"), "1");
    EXPECT_EQ(cle("modifie_le"), modifieLe);
    EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM reponse")), 600);
    EXPECT_EQ(nombre(QStringLiteral("SELECT actif FROM historique_etat")), 1);
    base().executer(QStringLiteral("DELETE FROM memo"));
    base().executer(QStringLiteral("DELETE FROM historique_inverse"));
    base().executer(QStringLiteral("DELETE FROM historique_action"));
  }
  // A genuine return that touches `projet` still goes through.
  f_->renommer(QStringLiteral("Après"));
  const qint64 action = f_->modifications().first().id;
  f_->revenirAvant(action);
  EXPECT_EQ(cle("nom"), "Avant");
  EXPECT_EQ(cle("verrou_code"), "sel:empreinte");
}

}  // namespace
}  // namespace tessamuro::essais
