// Project keys: flags, the opening code and its digest, renaming, and a copied
// file turned into a project of its own.
#include "outils_projet.h"
#include "qt/fausse_horloge.h"

namespace tessamuro::essais {
namespace {

class Informations : public DossierProjets {
 protected:
  QString modifieLe() { return *f_.info(QStringLiteral("modifie_le")); }
  QStringList actions() {
    QStringList a;
    for (const auto& e : f_.historique()) a << e.action;
    return a;
  }
  FichierProjet f_ = FichierProjet::ouvrir(nouveauProjet());
};

TEST_F(Informations, LecturesParDefaut) {
  EXPECT_EQ(f_.nom(), QStringLiteral("Enquête"));
  EXPECT_TRUE(fichier_projet::estIdentifiant(f_.id()));
  EXPECT_EQ(f_.monRole(), QString());
  EXPECT_EQ(f_.genreEtude(), QString());
  EXPECT_TRUE(f_.sectionsVerrouillees().isEmpty());
  EXPECT_FALSE(f_.epingle());
  EXPECT_FALSE(f_.termine());
  EXPECT_FALSE(f_.protegeSuppression());
  EXPECT_FALSE(f_.verrouille());
  EXPECT_FALSE(f_.info(QStringLiteral("absente")).has_value());
}

TEST_F(Informations, SectionsVerrouilleesLuesSansVidesNiEspaces) {
  f_.definirInfo(QStringLiteral("sections_verrouillees"), QStringLiteral(" a ,,b, ,c"));
  EXPECT_EQ(f_.sectionsVerrouillees(), (QSet<QString>{"a", "b", "c"}));
  f_.definirSectionsVerrouillees({QStringLiteral("s2"), QStringLiteral("s1")});
  EXPECT_EQ(f_.info(QStringLiteral("sections_verrouillees")), QStringLiteral("s2,s1"));
}

TEST_F(Informations, EpinglerNeChangeNiLaDateNiLeJournal) {
  HeureReglee heure;
  const QString avant = modifieLe();
  const qint64 entrees = f_.historique().size();
  // A write of modifie_le would now give another time.
  heure.avancer(2000);
  f_.epingler(true);
  EXPECT_TRUE(f_.epingle());
  f_.epingler(false);
  EXPECT_FALSE(f_.epingle());
  EXPECT_EQ(modifieLe(), avant);
  EXPECT_EQ(f_.historique().size(), entrees);
  EXPECT_TRUE(f_.modifications().isEmpty());  // nor the undo history

  f_.marquerTermine(true);
  EXPECT_TRUE(f_.termine());
  EXPECT_GT(modifieLe(), avant);
  EXPECT_EQ(modifieLe(), fichier_projet::texteTemps(heure.maintenant()));  // the store's clock
  EXPECT_EQ(actions().first(), QStringLiteral("projet_termine"));
  // Already finished: nothing at all.
  const QString apres = modifieLe();
  const qint64 n = f_.historique().size();
  heure.avancer(2000);
  f_.marquerTermine(true);
  EXPECT_EQ(modifieLe(), apres);
  EXPECT_EQ(f_.historique().size(), n);
  f_.marquerTermine(false);
  EXPECT_FALSE(f_.termine());
  EXPECT_EQ(actions().first(), QStringLiteral("projet_rouvert"));
}

TEST_F(Informations, ProtectionContreLaSuppressionJournalisee) {
  f_.protegerSuppression(true);
  f_.protegerSuppression(true);
  EXPECT_TRUE(f_.protegeSuppression());
  f_.protegerSuppression(false);
  EXPECT_EQ(actions().mid(0, 3),
            (QStringList{"suppression_permise", "suppression_protegee", "projet_cree"}));
}

TEST_F(Informations, GenreEcritSeulementQuandIlChange) {
  f_.definirGenreEtude(QString());
  EXPECT_FALSE(f_.info(QStringLiteral("genre_etude")).has_value());
  f_.definirGenreEtude(QStringLiteral("mixte"));
  EXPECT_EQ(f_.genreEtude(), QStringLiteral("mixte"));
  f_.definirMonRole(QStringLiteral("analyste"));
  EXPECT_EQ(f_.monRole(), QStringLiteral("analyste"));
}

TEST_F(Informations, CodeDOuverture) {
  EXPECT_TRUE(f_.verifierVerrou(QStringLiteral("000000")));  // no code: anything opens
  const struct {
    QString code;
  } refuses[] = {{" 123456"}, {"12345"}, {"1234567"}, {"12345a"}, {QString::fromUtf8("١٢٣٤٥٦")}, {""}};
  for (const auto& r : refuses) {
    const ErreurProjet e = erreurDe([&] { f_.poserVerrou(r.code); });
    EXPECT_EQ(e.raison(), RaisonErreurProjet::valeurInvalide) << r.code.toStdString();
    EXPECT_EQ(e.message(), QStringLiteral("Le code doit compter exactement 6 chiffres."));
  }
  EXPECT_FALSE(f_.verrouille());

  f_.poserVerrou(QStringLiteral("123456"));
  const QString premier = *f_.info(QStringLiteral("verrou_code"));
  f_.poserVerrou(QStringLiteral("123456"));
  const QString second = *f_.info(QStringLiteral("verrou_code"));
  EXPECT_NE(premier, second);  // a new salt each time
  EXPECT_EQ(second.size(), 36 + 1 + 44);
  EXPECT_TRUE(second.endsWith(QLatin1Char('=')));
  const QString sel = second.left(36);
  EXPECT_EQ(second.mid(37), FichierProjet::empreinteCode(sel, QStringLiteral("123456")));
  EXPECT_TRUE(f_.verifierVerrou(QStringLiteral("  123456 \n")));
  EXPECT_FALSE(f_.verifierVerrou(QStringLiteral("123457")));
  EXPECT_TRUE(f_.verrouille());
  EXPECT_TRUE(f_.modifications().isEmpty());  // the code is not undoable

  f_.definirInfo(QStringLiteral("verrou_code"), QStringLiteral("sansdeuxpoints"));
  EXPECT_FALSE(f_.verifierVerrou(QStringLiteral("123456")));
  f_.retirerVerrou();
  EXPECT_FALSE(f_.verrouille());
  EXPECT_TRUE(f_.verifierVerrou(QStringLiteral("999999")));
  const qint64 n = f_.historique().size();
  f_.retirerVerrou();
  EXPECT_EQ(f_.historique().size(), n);
  EXPECT_EQ(actions().mid(0, 3), (QStringList{"verrou_retire", "verrou_pose", "verrou_pose"}));
}

TEST_F(Informations, EmpreinteConnue) {
  // SHA-256 iterated 20000 times over "sel:123456", URL-safe Base64 with fill
  // (reference from Python's hashlib).
  EXPECT_EQ(FichierProjet::empreinteCode(QStringLiteral("sel"), QStringLiteral("123456")),
            QStringLiteral("F0kKC4RR4LvnXzD_2d2brSeDxNR-_s6HgaA_l46Q8fE="));
}

TEST_F(Informations, RenommerJournaliseAncienEtNouveau) {
  EXPECT_EQ(erreurDe([&] { f_.renommer(QStringLiteral("   ")); }).message(),
            QStringLiteral("Le nom du projet est vide."));
  f_.renommer(QStringLiteral("  Budget 2025 "));
  EXPECT_EQ(f_.nom(), QStringLiteral("Budget 2025"));
  f_.renommer(QStringLiteral("Budget 2025"));
  const auto journal = f_.historique();
  EXPECT_EQ(journal[0].action, QStringLiteral("projet_renomme"));
  EXPECT_EQ(journal[1].detail, (Json{{"ancien", "Enquête"}, {"nouveau", "Budget 2025"}}));
}

TEST_F(Informations, DevenirCopie) {
  const QString ancienId = f_.id();
  f_.epingler(true);
  f_.protegerSuppression(true);
  f_.enregistrerElement(Json::object(), QStringLiteral("synchro"), QStringLiteral("synchro"));
  f_.enregistrerElement(Json{{"n", 1}}, QStringLiteral("plan_echantillon"), QStringLiteral("plan_echantillon"));
  f_.ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), {}, {});
  EXPECT_FALSE(f_.modifications().isEmpty());

  EXPECT_EQ(erreurDe([&] { f_.devenirCopie(QStringLiteral(" ")); }).raison(), RaisonErreurProjet::valeurInvalide);
  EXPECT_EQ(f_.id(), ancienId);

  const QString avant = fichier_projet::maintenant();
  f_.devenirCopie(QStringLiteral("Copie"));
  EXPECT_NE(f_.id(), ancienId);
  EXPECT_TRUE(fichier_projet::estIdentifiant(f_.id()));
  EXPECT_GE(*f_.info(QStringLiteral("cree_le")), avant);
  EXPECT_EQ(f_.nom(), QStringLiteral("Copie"));
  EXPECT_FALSE(f_.info(QStringLiteral("epingle")).has_value());
  EXPECT_TRUE(f_.protegeSuppression());
  EXPECT_TRUE(f_.elements(QStringLiteral("synchro")).isEmpty());
  EXPECT_EQ(f_.elements(QStringLiteral("plan_echantillon")).size(), 1);
  EXPECT_EQ(f_.variables().size(), 1);
  EXPECT_TRUE(f_.modifications().isEmpty());
  EXPECT_EQ(actions().mid(0, 2), (QStringList{"projet_duplique", "projet_renomme"}));
}

}  // namespace
}  // namespace tessamuro::essais
