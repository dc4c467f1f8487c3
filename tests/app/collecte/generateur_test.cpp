// The seeded generator against the independent Python model beside this file
// (generateur_reference.py, whose output generateur_attendu.txt is), and the
// properties of its integer draw: bounds refused, one step for a power of two,
// rejection of the top values otherwise.
#include "collecte/entretien.h"
#include "collecte/generateur.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

namespace tessamuro {
namespace {

constexpr std::uint64_t deux32 = std::uint64_t(1) << 32;

// One line of the expected file: its words before " : " and its values after.
struct Attendu {
  QStringList tete;
  QStringList valeurs;
};

QList<Attendu> attendus() {
  QFile f(QStringLiteral(TM_SOURCES "/tests/app/collecte/generateur_attendu.txt"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "run generateur_reference.py beside this test";
  QList<Attendu> lignes;
  for (const QString& ligne : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const qsizetype deuxPoints = ligne.indexOf(QStringLiteral(" : "));
    lignes.append({ligne.left(deuxPoints).split(QLatin1Char(' ')),
                   ligne.mid(deuxPoints + 3).split(QLatin1Char(' '))});
  }
  return lignes;
}

TEST(GenerateurGraine, ValeursDeLaDescription) {
  GenerateurGraine zero(0);
  std::vector<std::uint32_t> cinq;
  for (int i = 0; i < 5; ++i) cinq.push_back(zero.entier(100));
  EXPECT_EQ(cinq, (std::vector<std::uint32_t>{55, 9, 64, 99, 6}));
  GenerateurGraine quarante(42);
  EXPECT_EQ(quarante.reel(), 0.15092545597797424);
  EXPECT_EQ(quarante.reel(), 0.6041479725361217);
}

TEST(GenerateurGraine, CommeLeModeleIndependant) {
  const QList<Attendu> lignes = attendus();
  ASSERT_GT(lignes.size(), 100);
  int hachages = 0, entiers = 0, reels = 0;
  for (const Attendu& a : lignes) {
    const QString genre = a.tete[0];
    const qint64 graine = a.tete[1].toLongLong();
    SCOPED_TRACE((a.tete.join(QLatin1Char(' '))).toStdString());
    if (genre == QLatin1String("hachage")) {
      EXPECT_EQ(GenerateurGraine::hachage(graine), a.valeurs[0].toULongLong());
      ++hachages;
    } else if (genre == QLatin1String("entiers")) {
      GenerateurGraine g(graine);
      const std::uint64_t borne = a.tete[2].toULongLong();
      for (const QString& v : a.valeurs) EXPECT_EQ(g.entier(borne), v.toULongLong());
      ++entiers;
    } else if (genre == QLatin1String("reels")) {
      GenerateurGraine g(graine);
      // Shortest round-trip digits on both sides: equal texts are equal doubles.
      for (const QString& v : a.valeurs) EXPECT_EQ(g.reel(), std::stod(v.toStdString()));
      ++reels;
    }
  }
  EXPECT_GE(hachages, 9);
  EXPECT_GE(entiers, 100);
  EXPECT_GE(reels, 9);
}

TEST(GenerateurGraine, HachageNulRemplace) {
  // The one seed whose hash is 0; a zero state would give zeros for ever.
  constexpr qint64 graine = 9223367638806167551;
  ASSERT_EQ(GenerateurGraine::hachage(graine), 0u);
  GenerateurGraine g(graine);
  std::uint64_t somme = 0;
  for (int i = 0; i < 8; ++i) somme += g.entier(deux32);
  EXPECT_NE(somme, 0u);
}

TEST(GenerateurGraine, BornesRefusees) {
  GenerateurGraine g(7);
  for (const std::uint64_t borne : {std::uint64_t(0), deux32 + 1, ~std::uint64_t(0)})
    EXPECT_THROW(g.entier(borne), std::out_of_range) << borne;
  // A refused bound takes no step: the next draw is the first one.
  GenerateurGraine neuf(7);
  EXPECT_EQ(g.entier(1000), neuf.entier(1000));
  EXPECT_EQ(GenerateurGraine(7).entier(1), 0u);
  EXPECT_NO_THROW(GenerateurGraine(7).entier(deux32));
}

TEST(GenerateurGraine, UneSeuleEtapeParPuissanceDeDeux) {
  // The raw outputs are the draws below 2^32; a power-of-two draw is the raw
  // output masked, step for step.
  for (const std::uint64_t borne : {std::uint64_t(1), std::uint64_t(2), std::uint64_t(1) << 13, deux32 >> 1}) {
    GenerateurGraine brut(99), masque(99);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(masque.entier(borne), brut.entier(deux32) & (borne - 1)) << borne;
  }
}

TEST(GenerateurGraine, RejetDesValeursHautes) {
  // Below 3 x 2^30, the raw values from 3 x 2^30 up are rejected, each
  // rejection taking a step: the draws are the raw values without them.
  constexpr std::uint64_t borne = 3 * (std::uint64_t(1) << 30);
  GenerateurGraine brut(2024), tire(2024);
  int rejets = 0;
  for (int i = 0; i < 400; ++i) {
    const std::uint32_t r = brut.entier(deux32);
    if (r >= borne) {
      ++rejets;
      continue;
    }
    ASSERT_EQ(tire.entier(borne), r);
  }
  EXPECT_GT(rejets, 50);
}

TEST(GenerateurGraine, GraineFraiche) {
  for (int i = 0; i < 200; ++i) {
    const qint64 g = generateur::graineFraiche();
    ASSERT_GE(g, 0);
    ASSERT_LT(g, qint64(1) << 31);
  }
}

TEST(GenerateurGraine, MelangeDesReponsesCommeLeModele) {
  // Every expected "melange" line: the display order of n shuffled answers
  // coded by their original position.
  int vus = 0;
  for (const Attendu& a : attendus()) {
    if (a.tete[0] != QLatin1String("melange")) continue;
    Question q{.id = a.tete[2], .type = QStringLiteral("choix_unique"), .ordreAleatoire = true};
    for (int i = 0; i < a.tete[3].toInt(); ++i) q.reponses.push_back({.code = QString::number(i)});
    const Entretien e(Questionnaire{.sections = {Section{.questions = {q}}}}, std::nullopt, std::nullopt,
                      a.tete[1].toLongLong());
    QStringList ordre;
    for (const ReponseProposee& r : e.reponsesProposees(q)) ordre << r.code;
    EXPECT_EQ(ordre, a.valeurs) << a.tete.join(QLatin1Char(' ')).toStdString();
    ++vus;
  }
  EXPECT_EQ(vus, 4);
}

}  // namespace
}  // namespace tessamuro
