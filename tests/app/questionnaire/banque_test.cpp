// The question bank: copies in and out, duplicates by kind and text, lenient
// reading of the file, removal that checks the chosen entry is still there.
#include "questionnaire/banque.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

class Banque : public ::testing::Test {
 protected:
  Question choix(const QString& texte = QStringLiteral("Moyen de transport ?")) {
    return Question{.type = "choix_unique",
                    .texte = {{"fr", texte}, {"en", "Transport?"}},
                    .reponses = {{.code = "1", .libelle = {{"fr", "Bus"}}}, {.code = "2", .libelle = {{"fr", "Train"}}}},
                    .condition = Condition{.question = "q0", .code = "1"}};
  }
  void ecrireFichier(const QByteArray& octets) {
    QDir().mkpath(banque_.dossier());
    QFile f(banque_.chemin());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
  }

  QTemporaryDir dossier_;
  BanqueQuestions banque_{dossier_.filePath(QStringLiteral("Projets"))};
};

TEST_F(Banque, PremierAjoutCreeLeFichier) {
  EXPECT_TRUE(banque_.lire().isEmpty());
  const Question q = choix();
  EXPECT_TRUE(banque_.ajouter(q));
  const auto entrees = banque_.lire();
  ASSERT_EQ(entrees.size(), 1);
  EXPECT_NE(entrees[0].question.id, q.id);
  EXPECT_FALSE(entrees[0].question.condition.has_value());
  EXPECT_EQ(entrees[0].question.reponses, q.reponses);
  EXPECT_LE(qAbs(entrees[0].ajouteeLe.secsTo(QDateTime::currentDateTime())), 5);
  QFile f(banque_.chemin());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray texte = f.readAll();
  EXPECT_TRUE(texte.startsWith("{\n  \"format\": 1,\n  \"questions\": ["));
  EXPECT_FALSE(texte.contains("condition"));
  EXPECT_TRUE(texte.contains("Z\""));
  EXPECT_FALSE(QFile::exists(banque_.chemin() + QStringLiteral(".tmp")));

  // Inserting it again gives yet another identifier.
  const Question inseree = banque::copier(entrees[0].question);
  EXPECT_NE(inseree.id, entrees[0].question.id);
}

TEST_F(Banque, DoublonsSelonLeGenreEtLeTexte) {
  EXPECT_TRUE(banque_.ajouter(choix()));
  Question autreReponse = choix();
  autreReponse.reponses[0].libelle = CarteLangues{{"fr", "Autobus"}};
  EXPECT_FALSE(banque_.ajouter(autreReponse));
  ASSERT_EQ(banque_.lire().size(), 1);
  EXPECT_EQ(banque_.lire()[0].question.reponses[0].libelle, autreReponse.reponses[0].libelle);

  EXPECT_TRUE(banque_.ajouter(choix(QStringLiteral("Autre texte"))));
  Question autreGenre = choix();
  autreGenre.type = QStringLiteral("choix_multiple");
  EXPECT_TRUE(banque_.ajouter(autreGenre));
  const auto entrees = banque_.lire();
  ASSERT_EQ(entrees.size(), 3);
  EXPECT_EQ(entrees[0].question.type, QStringLiteral("choix_multiple"));  // most recent first
}

TEST_F(Banque, LectureIndulgente) {
  const struct {
    QByteArray contenu;
    qsizetype entrees;
  } cas[] = {
      {R"({"format": 1, "questions": [{"question": {"type": "texte_court"}}, 5,
           {"question": {"type": "texte_court"}, "ajoutee_le": "demain"}]})",
       1},
      {"[1, 2]", 0},
      {R"({"format": 1, "questions": {}})", 0},
      {R"({"format": 1, "questions": [)", 0},
  };
  for (const auto& c : cas) {
    ecrireFichier(c.contenu);
    const auto entrees = banque_.lire();
    EXPECT_EQ(entrees.size(), c.entrees) << c.contenu.toStdString();
    if (!entrees.isEmpty()) {
      EXPECT_EQ(entrees[0].ajouteeLe, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    }
  }
  // An unreadable bank counts as empty: adding makes a bank of one.
  EXPECT_TRUE(banque_.ajouter(choix()));
  EXPECT_EQ(banque_.lire().size(), 1);
}

TEST_F(Banque, RetirerVerifieLEntreeChoisie) {
  for (const char* t : {"un", "deux", "trois"}) banque_.ajouter(choix(QString::fromLatin1(t)));
  auto entrees = banque_.lire();
  const QString idTrois = entrees[0].question.id;
  EXPECT_TRUE(banque_.retirer(0, idTrois));
  entrees = banque_.lire();
  ASSERT_EQ(entrees.size(), 2);
  EXPECT_EQ(entrees[0].question.texte.texte(QStringLiteral("fr")), QStringLiteral("deux"));
  EXPECT_EQ(entrees[1].question.texte.texte(QStringLiteral("fr")), QStringLiteral("un"));

  // Another window added a question meanwhile: position 0 is no longer the chosen one.
  const QString idDeux = entrees[0].question.id;
  banque_.ajouter(choix(QStringLiteral("quatre")));
  EXPECT_FALSE(banque_.retirer(0, idDeux));
  EXPECT_EQ(banque_.lire().size(), 3);
  EXPECT_THROW(banque_.retirer(3, idDeux), std::out_of_range);
  EXPECT_THROW(banque_.retirer(-1, idDeux), std::out_of_range);
}

}  // namespace
}  // namespace tessamuro
