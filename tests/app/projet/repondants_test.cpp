// Respondents, answers, notes and the operations of the synchronisation.
#include "outils_projet.h"

#include "qt/fausse_horloge.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace tessamuro::essais {
namespace {

class Repondants : public DossierProjets {
 protected:
  void SetUp() override {
    f_.emplace(FichierProjet::creer(chemin(QStringLiteral("r.tessamuro")), QStringLiteral("P")));
    v_ = f().ajouterVariable(QStringLiteral("v"), QStringLiteral("texte"), {}, {}).id;
  }
  FichierProjet& f() { return *f_; }
  qint64 nombre(const QString& sql, std::initializer_list<sqlite::Valeur> valeurs = {}) {
    return f().base().valeur(sql, valeurs).entier();
  }
  QString texte(const QString& sql, std::initializer_list<sqlite::Valeur> valeurs = {}) {
    return f().base().valeur(sql, valeurs).texte();
  }
  void dater(const QString& id, const char* temps) {
    f().base().executer(QStringLiteral("UPDATE repondant SET modifie_le = ? WHERE id = ?"), {temps, id});
  }
  std::optional<FichierProjet> f_;
  QString v_;
};

TEST_F(Repondants, UnEntretienDuDebutALaFin) {
  const Repondant r = f().ajouterRepondant(QStringLiteral("tablette-3"), QStringLiteral("saisie"));
  EXPECT_EQ(r.numero, 1);
  EXPECT_TRUE(r.brouillon());
  EXPECT_EQ(r.appareil, "tablette-3");
  EXPECT_TRUE(r.debut.isValid());
  EXPECT_FALSE(r.fin.isValid());
  EXPECT_FALSE(r.consentement.has_value());
  f().definirConsentement(r.id, false);
  f().definirReponses(r.id, v_, {"bleu", "vert", "rouge"}, QStringLiteral("tablette-3"), true);
  EXPECT_EQ(f().reponsesDe(r.id).value(v_), (QList<Json>{"bleu", "vert", "rouge"}));
  EXPECT_EQ(texte(QStringLiteral("SELECT group_concat(rang) FROM reponse")), "1,2,3");
  EXPECT_TRUE(f().toutesLesReponses().isEmpty());  // a draft never reaches the data
  f().terminerEntretien(r.id);
  const Repondant fini = *f().repondant(r.id);
  EXPECT_FALSE(fini.brouillon());
  EXPECT_EQ(fini.consentement, false);
  EXPECT_TRUE(fini.fin.isValid());
  EXPECT_EQ(f().toutesLesReponses().value(r.id).value(v_).size(), 3);
}

TEST_F(Repondants, LesNumerosNeSontJamaisRepris) {
  QList<Repondant> r;
  for (int i = 0; i < 3; ++i) r << f().ajouterRepondant({}, QStringLiteral("papier"));
  f().supprimerRepondant(r[2].id);
  EXPECT_FALSE(f().repondant(r[2].id).has_value());
  EXPECT_EQ(f().repondants().size(), 2);
  EXPECT_EQ(f().ajouterRepondant({}, QStringLiteral("papier")).numero, 4);
  EXPECT_EQ(erreurDe([&] { f().ajouterRepondant({}, QStringLiteral("fax")); }).message(), "Origine inconnue : fax");
}

TEST_F(Repondants, LesValeursGardentLeurTypeEtLesRefusNeToucheARien) {
  const Repondant r = f().ajouterRepondant({}, QStringLiteral("saisie"));
  f().definirReponses(r.id, v_, {3});
  EXPECT_TRUE(f().reponsesDe(r.id).value(v_).at(0).is_number_integer());
  EXPECT_EQ(nombre(QStringLiteral("SELECT rang FROM reponse")), 0);
  f().definirReponses(r.id, v_, {3.0});
  EXPECT_TRUE(f().reponsesDe(r.id).value(v_).at(0).is_number_float());
  const struct {
    QList<Json> valeurs;
    bool rangs;
    QString message;
  } refus[] = {
      {{"a", std::nan("")}, true, "Une réponse est un texte ou un nombre fini, pas nombre non fini."},
      {{std::numeric_limits<double>::infinity()}, false, "Une réponse est un texte ou un nombre fini, pas nombre non fini."},
      {{true}, false, "Une réponse est un texte ou un nombre fini, pas booléen."},
      {{nullptr}, false, "Une réponse est un texte ou un nombre fini, pas null."},
      {{"a", "b"}, false, "Plusieurs valeurs demandent des rangs."},
  };
  for (const auto& c : refus) {
    EXPECT_EQ(erreurDe([&] { f().definirReponses(r.id, v_, c.valeurs, {}, c.rangs); }).message(), c.message);
    EXPECT_EQ(f().reponsesDe(r.id).value(v_), QList<Json>{3.0});
  }
  // A respondent or variable that does not exist is refused by the foreign key.
  EXPECT_EQ(erreurDe([&] { f().definirReponses(QStringLiteral("absent"), v_, {1}); }).raison(), RaisonErreurProjet::valeurInvalide);
  // An empty list removes the answer and still stamps the respondent.
  dater(r.id, "2000-01-01T00:00:00.000000Z");
  f().definirReponses(r.id, v_, {});
  EXPECT_TRUE(f().reponsesDe(r.id).isEmpty());
  EXPECT_GT(f().datesRepondant(r.id)->modifieLe, QStringLiteral("2000-01-01T00:00:00.000000Z"));
}

TEST_F(Repondants, ToutesLesReponsesGardeLesVariablesRetirees) {
  const Repondant a = f().ajouterRepondant({}, QStringLiteral("saisie"));
  const Repondant b = f().ajouterRepondant({}, QStringLiteral("saisie"));
  const Repondant brouillon = f().ajouterRepondant({}, QStringLiteral("saisie"));
  for (const auto& r : {a, b, brouillon}) f().definirReponses(r.id, v_, {r.numero});
  f().terminerEntretien(a.id);
  f().terminerEntretien(b.id);
  f().supprimerRepondant(b.id);
  f().retirerVariable(v_);
  const auto toutes = f().toutesLesReponses();
  EXPECT_EQ(toutes.keys(), QList<QString>{a.id});
  EXPECT_EQ(toutes.value(a.id).value(v_), QList<Json>{1});
}

TEST_F(Repondants, LesNotesSurLesReponses) {
  const Repondant r = f().ajouterRepondant({}, QStringLiteral("saisie"));
  const Repondant autre = f().ajouterRepondant({}, QStringLiteral("saisie"));
  f().definirNote(r.id, QStringLiteral("question_a"), QStringLiteral("  hésite  "));
  f().definirNote(r.id, QStringLiteral("question_b"), QStringLiteral("rit"));
  f().definirNote(autre.id, QStringLiteral("question_a"), QStringLiteral("autre"));
  f().definirNote(r.id, QStringLiteral("question_a"), QStringLiteral("a changé d'avis"));
  EXPECT_EQ(f().notesDe(r.id), (QMap<QString, QString>{{"question_a", "a changé d'avis"}, {"question_b", "rit"}}));
  f().definirNote(r.id, QStringLiteral("question_b"), QStringLiteral("   "));
  EXPECT_EQ(f().notesDe(r.id).keys(), QList<QString>{"question_a"});
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM memo")), 2);
}

TEST_F(Repondants, LaSelectionASynchroniserComparerDesInstantsPasDesTextes) {
  QList<Repondant> r;
  for (int i = 0; i < 4; ++i) {
    r << f().ajouterRepondant({}, i == 3 ? QStringLiteral("import") : QStringLiteral("mobile"));
    if (i != 2) f().terminerEntretien(r.last().id);
  }
  f().supprimerRepondant(r[1].id);
  // An earlier version wrote whole seconds and milliseconds: "…10Z" sorts after
  // "…10.5Z" as text but comes before it in time.
  dater(r[0].id, "2025-01-01T00:00:10.5Z");
  dater(r[1].id, "2025-01-01T00:00:10Z");
  const auto tous = f().repondantsASynchroniser(std::nullopt);
  ASSERT_EQ(tous.size(), 2);
  EXPECT_EQ(tous[0].repondant.id, r[1].id);
  EXPECT_TRUE(tous[0].supprimeLe.has_value());
  EXPECT_EQ(tous[1].repondant.id, r[0].id);
  const auto apres = f().repondantsASynchroniser(QStringLiteral("2025-01-01T00:00:10.000000Z"));
  ASSERT_EQ(apres.size(), 1);
  EXPECT_EQ(apres[0].repondant.id, r[0].id);
  EXPECT_EQ(apres[0].modifieLe, "2025-01-01T00:00:10.5Z");
}

TEST_F(Repondants, RecevoirUnEntretienDuServeur) {
  const Repondant local = f().ajouterRepondant({}, QStringLiteral("mobile"));
  f().supprimerRepondant(local.id);
  RepondantRecu recu{.id = local.id, .origine = QStringLiteral("en_ligne"), .consentement = true,
                     .enqueteur = QStringLiteral("Awa"), .appareil = QStringLiteral("tel"),
                     .debut = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC),
                     .latitude = 91, .longitude = 2};
  f().recevoirRepondant(recu);
  const Repondant revenu = *f().repondant(local.id);
  EXPECT_EQ(revenu.numero, 1);
  EXPECT_EQ(revenu.origine, "mobile");
  EXPECT_FALSE(revenu.brouillon());
  EXPECT_EQ(revenu.enqueteur, "Awa");
  EXPECT_FALSE(revenu.latitude.has_value());
  EXPECT_EQ(texte(QStringLiteral("SELECT debut FROM repondant")), "2023-11-14T22:13:20.123000Z");

  recu.id = QStringLiteral("nouveau");
  recu.latitude = 45.5;
  recu.longitude = std::nullopt;
  f().recevoirRepondant(recu);
  EXPECT_EQ(f().repondant(QStringLiteral("nouveau"))->numero, 2);
  EXPECT_FALSE(f().repondant(QStringLiteral("nouveau"))->latitude.has_value());
  recu.longitude = -3.25;
  f().recevoirRepondant(recu);
  EXPECT_EQ(f().repondant(QStringLiteral("nouveau"))->longitude, -3.25);
  recu.origine = QStringLiteral("pigeon");
  EXPECT_EQ(erreurDe([&] { f().recevoirRepondant(recu); }).message(), "Origine inconnue : pigeon");
}

TEST_F(Repondants, LesDatesDuServeurSontMisesALaMemeLargeur) {
  const Repondant r = f().ajouterRepondant({}, QStringLiteral("mobile"));
  f().fixerDatesRepondant(r.id, QStringLiteral("2025-02-03T04:05:06Z"), QStringLiteral("2025-02-03T05:05:06.5+01:00"));
  const DatesRepondant d = *f().datesRepondant(r.id);
  EXPECT_TRUE(d.brouillon);
  EXPECT_EQ(d.modifieLe, "2025-02-03T04:05:06.000000Z");
  EXPECT_EQ(d.supprimeLe, QStringLiteral("2025-02-03T04:05:06.500000Z"));
  f().fixerDatesRepondant(r.id, QStringLiteral("2025-02-04T00:00:00Z"), std::nullopt);
  EXPECT_FALSE(f().datesRepondant(r.id)->supprimeLe.has_value());
  EXPECT_FALSE(f().datesRepondant(QStringLiteral("absent")).has_value());
  EXPECT_EQ(erreurDe([&] { f().fixerDatesRepondant(r.id, QStringLiteral("demain"), std::nullopt); }).raison(),
            RaisonErreurProjet::valeurInvalide);
}

TEST_F(Repondants, UnChangementFaitIciEstToujoursPlusRecentQueLePrecedent) {
  HeureReglee heure;
  const qint64 maintenant = heure.maintenant();
  const Repondant r = f().ajouterRepondant({}, QStringLiteral("mobile"));
  const struct {
    const char* nom;
    std::function<void()> changer;
  } changements[] = {
      {"reponses", [&] { f().definirReponses(r.id, v_, {"a"}); }},
      {"consentement", [&] { f().definirConsentement(r.id, true); }},
      {"fin", [&] { f().terminerEntretien(r.id); }},
      {"suppression", [&] { f().supprimerRepondant(r.id); }},
  };
  // The time before: a peer's clock a day ahead, the same microsecond, the past.
  const qint64 avants[] = {maintenant + 86'400'000'000, maintenant, maintenant - 5'000'000};
  for (const auto& c : changements) {
    for (const qint64 avant : avants) {
      f().fixerDatesRepondant(r.id, temps::texteTemps(avant), std::nullopt);
      c.changer();
      const QString attendu = temps::texteTemps(std::max(maintenant, avant + 1));
      EXPECT_EQ(f().datesRepondant(r.id)->modifieLe, attendu) << c.nom << " " << avant - maintenant;
      if (QLatin1String(c.nom) == QLatin1String("reponses")) {
        EXPECT_EQ(texte(QStringLiteral("SELECT modifie_le FROM reponse WHERE repondant_id = ?"), {r.id}), attendu);
      }
    }
  }
  // A time received from the server is stored as it comes, even when earlier.
  f().fixerDatesRepondant(r.id, QStringLiteral("2001-01-01T00:00:00.000001Z"), std::nullopt);
  EXPECT_EQ(f().datesRepondant(r.id)->modifieLe, "2001-01-01T00:00:00.000001Z");
  // A time an earlier version wrote to the millisecond is read as a moment.
  dater(r.id, "2999-01-01T00:00:00.5Z");
  f().definirReponses(r.id, v_, {});
  EXPECT_EQ(f().datesRepondant(r.id)->modifieLe, "2999-01-01T00:00:00.500001Z");
}

TEST_F(Repondants, AnnulerLAjoutDUnRepondantEmporteSesReponses) {
  f().modifications();
  const Repondant r = f().ajouterRepondant({}, QStringLiteral("saisie"));
  f().fermer();
  f_.emplace(FichierProjet::ouvrir(chemin(QStringLiteral("r.tessamuro"))));
  const qint64 ajout = f().modifications().first().id;
  f().definirReponses(r.id, v_, {"a", "b"}, {}, true);
  f().revenirAvant(ajout);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM repondant")), 0);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM reponse")), 0);
}

}  // namespace
}  // namespace tessamuro::essais
