// Reading the answers of many respondents by ranges at once: the same
// answers, in rank order, as the single query of every answer.
#include "outils_projet.h"
#include "projet/lecture_reponses.h"
#include "projet/valeur_reponse.h"

#include <mutex>

namespace tessamuro::essais {
namespace {

using lecture_reponses::ValeurBrute;

class LectureReponses : public DossierProjets {
 protected:
  void SetUp() override {
    f_.emplace(FichierProjet::creer(chemin(QStringLiteral("r.tessamuro")), QStringLiteral("P")));
    QList<ColonneImportee> colonnes;
    for (const char* nom : {"a", "b", "c"}) colonnes.append({std::nullopt, QString::fromLatin1(nom), QStringLiteral("texte"), {}, {}});
    QList<QList<Json>> lignes;
    for (int r = 0; r < 8500; ++r)
      lignes.append(QList<Json>{Json("é" + std::to_string(r)), r % 3 ? Json(r) : Json(r + 0.5),
                                r % 4 ? Json::array({"x", r, 1.5}) : Json(nullptr)});
    f().importerDonnees(colonnes, QByteArray("s"), lignes, QStringLiteral("s.csv"));
  }
  FichierProjet& f() { return *f_; }

  // Respondent id to variable id to values, as JSON, by a read in ranges.
  QHash<QString, QHash<QString, QList<Json>>> lire(const QStringList& repondants, const QStringList& variables,
                                                   const std::function<void()>& pendant = {}) {
    QHash<QString, QHash<QString, QList<Json>>> lu;
    std::mutex verrou;
    lecture_reponses::lire(f(), repondants, variables, 4,
                           [&](qsizetype r, qsizetype v, std::span<const ValeurBrute> valeurs) {
                             QList<Json> liste;
                             for (const ValeurBrute& b : valeurs) {
                               if (b.genre == ValeurBrute::Genre::entier) liste.append(b.entier);
                               else if (b.genre == ValeurBrute::Genre::reel) liste.append(b.reel);
                               else if (b.genre == ValeurBrute::Genre::texte) liste.append(std::string(b.utf8));
                               else liste.append(nullptr);
                             }
                             const std::lock_guard garde(verrou);
                             EXPECT_FALSE(lu[repondants.at(r)].contains(variables.at(v)));  // once per pair
                             lu[repondants.at(r)][variables.at(v)] = liste;
                           },
                           pendant);
    return lu;
  }

  std::optional<FichierProjet> f_;
};

TEST_F(LectureReponses, CommeToutesLesReponses) {
  QStringList variables;
  for (const Variable& v : f().variables()) variables.append(v.id);
  const QStringList repondants = lecture_reponses::repondantsComptes(f());
  ASSERT_EQ(repondants.size(), 8500);
  bool pendant = false;
  EXPECT_EQ(lire(repondants, variables, [&] { pendant = true; }), f().toutesLesReponses());
  EXPECT_TRUE(pendant);
}

TEST_F(LectureReponses, SeulementLesRepondantsEtVariablesDemandes) {
  const QList<Variable> vs = f().variables();
  QStringList repondants = lecture_reponses::repondantsComptes(f());
  for (qsizetype i = repondants.size() - 1; i >= 0; i -= 2) repondants.removeAt(i);
  const auto lu = lire(repondants, {vs[2].id, vs[0].id});
  const auto toutes = f().toutesLesReponses();
  ASSERT_EQ(lu.size(), repondants.size());
  for (const QString& r : repondants) {
    EXPECT_EQ(lu.value(r).value(vs[0].id), toutes.value(r).value(vs[0].id));
    EXPECT_EQ(lu.value(r).value(vs[2].id), toutes.value(r).value(vs[2].id));
    EXPECT_FALSE(lu.value(r).contains(vs[1].id));
  }
  EXPECT_TRUE(lire({}, {vs[0].id}).isEmpty());
  EXPECT_TRUE(lire(repondants, {}).isEmpty());
}

TEST_F(LectureReponses, LesRepondantsQuiComptent) {
  const QStringList avant = lecture_reponses::repondantsComptes(f());
  f().definirConsentement(avant[0], false);
  f().supprimerRepondant(avant[1]);
  const Repondant brouillon = f().ajouterRepondant({}, QStringLiteral("saisie"));
  const Repondant sansConsentement = f().ajouterRepondant({}, QStringLiteral("saisie"));
  f().terminerEntretien(sansConsentement.id);
  const QStringList apres = lecture_reponses::repondantsComptes(f());
  EXPECT_EQ(apres.size(), avant.size() - 1);
  EXPECT_TRUE(apres.contains(avant[2]));
  EXPECT_FALSE(apres.contains(avant[0]) || apres.contains(avant[1]));
  EXPECT_TRUE(apres.contains(sansConsentement.id));
  EXPECT_TRUE(std::is_sorted(apres.cbegin(), apres.cend()));
  EXPECT_FALSE(apres.contains(brouillon.id));
  EXPECT_EQ(qint64(apres.size()), f().resume().nombreRepondants);
}

TEST_F(LectureReponses, UneErreurArriveApresLaFinDeToutesLesPlages) {
  QStringList variables;
  for (const Variable& v : f().variables()) variables.append(v.id);
  std::atomic<int> appels = 0;
  EXPECT_THROW(lecture_reponses::lire(f(), lecture_reponses::repondantsComptes(f()), variables, 4,
                                      [&](qsizetype, qsizetype, std::span<const ValeurBrute>) {
                                        if (++appels == 100) throw std::runtime_error("refus");
                                      }),
               std::runtime_error);
  EXPECT_GE(appels.load(), 100);
  // The file stays usable.
  EXPECT_EQ(f().repondants().size(), 8500);
}

}  // namespace
}  // namespace tessamuro::essais
