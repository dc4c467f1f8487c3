// Changes inside transactions, the method log and closing.
#include "outils_projet.h"
#include "projet/repondants.h"
#include "projet/variables.h"

#include <QFile>
#include <QtEndian>

#include <sqlite3.h>

#include <stdexcept>

namespace tessamuro::essais {
namespace {

class Transaction : public DossierProjets {
 protected:
  void SetUp() override { fichier_.emplace(FichierProjet::creer(chemin(QStringLiteral("t.tessamuro")), QStringLiteral("P"))); }
  sqlite::Connexion& base() { return fichier_->base(); }
  qint64 compter(const char* table) {
    return base().valeur(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).entier();
  }
  QString modifieLe() {
    return base().valeur(QStringLiteral("SELECT valeur FROM projet WHERE cle = 'modifie_le'")).texte();
  }
  void ajouterMemo(const char* id) {
    base().executer(QStringLiteral("INSERT INTO memo (id, texte, modifie_le) VALUES (?, 'm', 't')"), {id});
  }

  std::optional<FichierProjet> fichier_;
};

int compterInstructions(unsigned, void* contexte, void* instruction, void*) {
  auto* vus = static_cast<QStringList*>(contexte);
  char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(instruction));
  *vus << QString::fromUtf8(sql);
  sqlite3_free(sql);
  return 0;
}

TEST_F(Transaction, UneTransactionImbriqueeNOuvreEtNeValideQuUneFois) {
  QStringList vus;
  sqlite3_trace_v2(base().brut(), SQLITE_TRACE_STMT, compterInstructions, &vus);
  fichier_->transaction([&] {
    ajouterMemo("a");
    fichier_->transaction([&] { ajouterMemo("b"); });
  });
  sqlite3_trace_v2(base().brut(), 0, nullptr, nullptr);
  EXPECT_EQ(vus.count(QStringLiteral("BEGIN IMMEDIATE")), 1);
  EXPECT_EQ(vus.count(QStringLiteral("COMMIT")), 1);
  EXPECT_EQ(compter("memo"), 2);
}

// Sections made on the file write inside its transaction: a refusal in one
// takes back what another wrote before it.
TEST_F(Transaction, LesSectionsPartagentLaTransactionDuFichier) {
  const ErreurProjet e = erreurDe([&] {
    fichier_->transaction([&] {
      Variables(*fichier_).ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), {}, {});
      Repondants(*fichier_).ajouterRepondant(QStringLiteral("poste"), QStringLiteral("origine-inconnue"));
    });
  });
  EXPECT_EQ(e.raison(), RaisonErreurProjet::valeurInvalide);
  EXPECT_EQ(compter("variable"), 0);
  EXPECT_EQ(compter("repondant"), 0);
  // And what a section writes, the file reads by its own names.
  const Variable v = Variables(*fichier_).ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), {}, {});
  EXPECT_EQ(fichier_->variables(), QList<Variable>{v});
}

TEST_F(Transaction, UneErreurDeLActionInterieureAnnuleToutLExterieur) {
  const QString avant = modifieLe();
  const ErreurProjet e = erreurDe([&] {
    fichier_->transaction([&] {
      ajouterMemo("a");
      fichier_->transaction([&] { ajouterMemo("a"); });  // same key twice
    });
  });
  EXPECT_EQ(e.raison(), RaisonErreurProjet::valeurInvalide);
  EXPECT_TRUE(e.message().contains(QStringLiteral("UNIQUE constraint failed: memo.id"))) << e.message().toStdString();
  EXPECT_EQ(compter("memo"), 0);
  EXPECT_EQ(compter("historique_inverse"), 0);
  EXPECT_EQ(modifieLe(), avant);
  EXPECT_FALSE(base().dansTransaction());
}

TEST_F(Transaction, UneAutreErreurPasseTelleQuelleEtAnnuleAussi) {
  EXPECT_THROW(fichier_->transaction([&] {
    ajouterMemo("a");
    throw std::logic_error("arrêt");
  }), std::logic_error);
  EXPECT_EQ(compter("memo"), 0);
  EXPECT_FALSE(base().dansTransaction());
}

TEST_F(Transaction, UneTransactionReussieMarqueLeProjetModifie) {
  base().executer(QStringLiteral("UPDATE projet SET valeur = '2000-01-01T00:00:00.000000Z' WHERE cle = 'modifie_le'"));
  fichier_->transaction([&] { ajouterMemo("a"); });
  EXPECT_GT(modifieLe(), QStringLiteral("2000-01-01T00:00:00.000000Z"));
  EXPECT_EQ(modifieLe().size(), 27);
}

TEST_F(Transaction, LeJournalGardeLActionSonDetailEtLaVersion) {
  fichier_->inscrireAuJournal(QStringLiteral("import"), Json{{"fichier", "a.csv"}, {"lignes", 3}});
  const qint64 id = fichier_->inscrireAction(QStringLiteral("ponderation"), Json::object());
  auto r = base().preparer(QStringLiteral("SELECT id, action, detail, logiciel, auteur, appareil FROM journal ORDER BY id"));
  QStringList lignes;
  qint64 dernier = 0;
  while (r.suivante()) {
    lignes << r.texte(1) + QLatin1Char(' ') + r.texte(2) + QLatin1Char(' ') + r.texte(3) + r.texte(4) + r.texte(5);
    dernier = r.entier(0);
  }
  EXPECT_EQ(lignes, (QStringList{"projet_cree {\"nom\":\"P\"} 0.2.0", "import {\"fichier\":\"a.csv\",\"lignes\":3} 0.2.0",
                                 "ponderation {} 0.2.0"}));
  EXPECT_EQ(id, dernier);
  // The method log is never undone.
  EXPECT_EQ(compter("historique_inverse"), 0);
}

TEST_F(Transaction, FermerDeuxFoisEstSansEffetEtRangeLesChangements) {
  ajouterMemo("a");
  EXPECT_EQ(compter("historique_inverse"), 1);
  fichier_->fermer();
  EXPECT_TRUE(fichier_->ferme());
  fichier_->fermer();
  auto b = brut(chemin(QStringLiteral("t.tessamuro")));
  EXPECT_EQ(b.valeur(QStringLiteral("SELECT count(*) FROM historique_inverse WHERE action_id IS NULL")).entier(), 0);
  EXPECT_EQ(b.valeur(QStringLiteral("SELECT count(*) FROM historique_action")).entier(), 1);
}

TEST_F(Transaction, LeDestructeurFermeLaPoignee) {
  ajouterMemo("a");
  fichier_.reset();
  auto b = brut(chemin(QStringLiteral("t.tessamuro")));
  EXPECT_EQ(b.valeur(QStringLiteral("SELECT count(*) FROM historique_action")).entier(), 1);
}

// SQLite's file change counter (header offset 24), one more at each commit of
// a file in rollback-journal mode.
quint32 validations(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray entete = f.read(28);
  return entete.size() == 28 ? qFromBigEndian<quint32>(entete.constData() + 24) : 0;
}

// One write through the file's path stores its change and files its undo
// rows in a single commit; closing then has nothing left to file.
TEST_F(Transaction, UneEcritureEtSonRangementEnUneSeuleValidation) {
  fichier_.reset();
  const QString p = chemin(QStringLiteral("t.tessamuro"));
  const auto memo = [](const char* id) {
    return [id](FichierProjet& f) {
      f.transaction([&] {
        f.base().executer(QStringLiteral("INSERT INTO memo (id, texte, modifie_le) VALUES (?, 'm', 't')"), {id});
      });
    };
  };
  quint32 avant = validations(p);
  FichierProjet::avecEcriture(p, memo("a"));
  EXPECT_EQ(validations(p), avant + 1);
  avant = validations(p);
  FichierProjet::avecEcriture(p, memo("b"));
  EXPECT_EQ(validations(p), avant + 1);
  // The same write and its filing at closing take more.
  avant = validations(p);
  FichierProjet::avec(p, memo("c"));
  EXPECT_GT(validations(p), avant + 1);

  // Filed as closing files: one action for the writes of the same minute, which undoes them all.
  FichierProjet f = FichierProjet::ouvrir(p);
  EXPECT_EQ(f.base().valeur(QStringLiteral("SELECT count(*) FROM historique_inverse WHERE action_id IS NULL")).entier(), 0);
  const QList<ActionHistorique> actions = f.modifications();
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0].resume, (QMap<QString, QMap<QString, qint64>>{{"memo", {{"insert", 3}}}}));
  f.revenirAvant(actions[0].id);
  EXPECT_EQ(f.base().valeur(QStringLiteral("SELECT count(*) FROM memo")).entier(), 0);
  f.fermer();

  // A write that fails stores nothing and leaves nothing to file.
  avant = validations(p);
  EXPECT_THROW(FichierProjet::avecEcriture(p,
                                           [&](FichierProjet& g) {
                                             memo("d")(g);
                                             throw std::logic_error("arrêt");
                                           }),
               std::logic_error);
  EXPECT_EQ(validations(p), avant);
  auto b = brut(p);
  EXPECT_EQ(b.valeur(QStringLiteral("SELECT count(*) FROM memo")).entier(), 0);
  EXPECT_EQ(b.valeur(QStringLiteral("SELECT count(*) FROM historique_inverse")).entier(), 0);
}

}  // namespace
}  // namespace tessamuro::essais
