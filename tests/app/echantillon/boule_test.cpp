// The recruitment chain of snowball sampling on a real project file: loops
// refused, what is written and logged, waves (also of a stored loop and of a
// long chain) and the summary in both languages.
#include "echantillon/boule.h"
#include "l10n/app_localizations.h"
#include "projet/fichier_projet.h"
#include "systeme/json_souple.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>

namespace tessamuro {
namespace {

// Runs the recruitment chain against a temporary project file, then computes waves on chains held
// in memory. The fixture creates a fresh project before each of its tests; these write links or
// raw JSON, then compare the reread chain, the stored text and the history entries. The Vagues
// tests need no file: they hand a list of people and a chain to the wave computation and feed the
// result to the summary.
class Boule : public ::testing::Test {
 protected:
  void SetUp() override {
    f_.emplace(FichierProjet::creer(dossier_.filePath(QStringLiteral("p.tessamuro")), QStringLiteral("Boule")));
  }
  FichierProjet& f() { return *f_; }
  // The history comes newest first, so the entries added since avant sit at the front. With 7
  // entries and avant at 2, the loop runs from index 4 down to 0 and returns them in the order
  // they were made; with nothing new it starts at -1 and returns an empty list.
  QStringList journal(qsizetype avant) {
    const QList<ActionJournal> h = f().historique();
    QStringList s;
    for (qsizetype i = h.size() - avant - 1; i >= 0; --i) s.append(h[i].action + QLatin1Char(' ') + json_souple::versTexte(h[i].detail));
    return s;
  }
  // Dereferences the stored element unchecked, so a link must have been written or removed before
  // this is called.
  QString contenu() { return json_souple::versTexte(*f().element(QStringLiteral("recrutement"))); }

 private:
  QTemporaryDir dossier_;
  // Empty until SetUp, because creation needs the directory's path. Declared after dossier_, so it
  // is destroyed before the directory holding its file.
  std::optional<FichierProjet> f_;
};

const QString A = QStringLiteral("A"), B = QStringLiteral("B"), C = QStringLiteral("C");

TEST_F(Boule, RecruteursEtBoucles) {
  EXPECT_TRUE(boule::lireRecrutement(f()).isEmpty());
  const qsizetype avant = f().historique().size();
  // Removing a recruiter never recorded still writes and logs.
  boule::definirRecruteur(f(), C, std::nullopt);
  EXPECT_EQ(contenu(), QStringLiteral(R"({"recruteurs":{}})"));
  boule::definirRecruteur(f(), B, A);
  const QString apresB = contenu();
  // With B recruited by A already stored, these are a self-loop on a new person, a circle of two,
  // and a self-loop that would replace an existing link. The members are references, which works
  // because A and B outlive the table.
  const struct { const QString& repondant; const QString& recruteur; } boucles[] = {{A, A}, {A, B}, {B, B}};
  for (const auto& b : boucles) {
    try {
      boule::definirRecruteur(f(), b.repondant, b.recruteur);
      ADD_FAILURE() << b.repondant.toStdString() << "←" << b.recruteur.toStdString();
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "recrutement en boucle");
    }
    EXPECT_EQ(contenu(), apresB);  // nothing written
  }
  boule::definirRecruteur(f(), C, B);  // a third person: accepted
  boule::definirRecruteur(f(), C, A);  // replaced
  EXPECT_EQ(boule::lireRecrutement(f()), (boule::Chaine{{B, A}, {C, A}}));
  boule::definirRecruteur(f(), B, std::nullopt);
  EXPECT_EQ(boule::lireRecrutement(f()), (boule::Chaine{{C, A}}));
  // Five entries for the five accepted calls: the three refused loops leave no trace in the
  // history either.
  EXPECT_EQ(journal(avant), (QStringList{
                                R"(recrutement {"repondant":"C","recruteur":null})",
                                R"(recrutement {"repondant":"B","recruteur":"A"})",
                                R"(recrutement {"repondant":"C","recruteur":"B"})",
                                R"(recrutement {"repondant":"C","recruteur":"A"})",
                                R"(recrutement {"repondant":"B","recruteur":null})",
                            }));
}

TEST_F(Boule, LectureSouple) {
  // A recruteurs value that is not an object gives an empty chain, while inside an object only the
  // entries whose recruiter is not a string are dropped: C and D go, B and E stay.
  const struct { const char* contenu; boule::Chaine attendu; } cas[] = {
      {R"({})", {}},
      {R"({"recruteurs": [1]})", {}},
      {R"({"recruteurs": "A"})", {}},
      {R"({"recruteurs": {"B": "A", "C": 3, "D": null, "E": "B"}})", {{B, A}, {QStringLiteral("E"), B}}},
  };
  for (const auto& c : cas) {
    // Stores the JSON directly under the same identifier on each pass, bypassing definirRecruteur,
    // so the reader meets shapes that function would not write.
    f().enregistrerElement(Json::parse(c.contenu), QStringLiteral("recrutement"), QStringLiteral("recrutement"));
    EXPECT_EQ(boule::lireRecrutement(f()), c.attendu) << c.contenu;
  }
}

TEST(Vagues, ParChaine) {
  using V = QHash<QString, int>;
  // A person without a recruiter is wave 0, and each link adds one. Recruiters missing from the
  // list still get a wave. A loop has to be cut somewhere: starting from C with C←A, A←B, B←A, the
  // walk reaches B, whose recruiter A was already seen, so B counts as 0, A as 1 and C as 2.
  const struct { const char* nom; QStringList listes; boule::Chaine chaine; V vagues; int germes, max; } cas[] = {
      {"chain", {A, B, C}, {{B, A}, {C, B}}, {{A, 0}, {B, 1}, {C, 2}}, 1, 2},
      {"two seeds", {A, B}, {}, {{A, 0}, {B, 0}}, 2, 0},
      {"stored loop", {A, B}, {{A, B}, {B, A}}, {{A, 1}, {B, 0}}, 1, 1},
      {"recruiter not listed", {B}, {{B, A}}, {{A, 0}, {B, 1}}, 1, 1},
      {"loop entered from outside", {C}, {{C, A}, {A, B}, {B, A}}, {{C, 2}, {A, 1}, {B, 0}}, 1, 2},
      {"nobody", {}, {{B, A}}, {}, 0, 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const V v = boule::vagues(c.listes, c.chaine);
    EXPECT_EQ(v, c.vagues);
    EXPECT_EQ(boule::resumer(v).germes, c.germes);
    EXPECT_EQ(boule::resumer(v).vagueMax, c.max);
  }
  // The arguments are the chain, the respondent and the proposed recruiter. A recruited by B
  // closes a loop because B already leads up to A, whereas nothing above B leads to C. In the
  // third case the walk from A circles between A and B, so it has to end without ever meeting C.
  EXPECT_TRUE(boule::formeBoucle({{B, A}}, A, B));
  EXPECT_FALSE(boule::formeBoucle({{B, A}}, C, B));
  EXPECT_FALSE(boule::formeBoucle({{A, B}, {B, A}}, C, A));  // a loop that does not pass through C
}

TEST(Vagues, ChaineLongue) {
  // A chain of 200,000 people walked from its last recruit, without recursion.
  const int n = 200000;
  boule::Chaine chaine;
  QStringList listes;
  // Counting down puts person 199999 first in the list, so the first lookup faces the full length
  // of the chain. Person 0 gets no recruiter and is the only seed.
  for (int i = n - 1; i >= 0; --i) {
    listes.append(QString::number(i));
    if (i > 0) chaine.insert(QString::number(i), QString::number(i - 1));
  }
  const QHash<QString, int> v = boule::vagues(listes, chaine);
  EXPECT_EQ(v.value(QStringLiteral("0")), 0);
  EXPECT_EQ(v.value(QString::number(n - 1)), n - 1);
  EXPECT_EQ(boule::resumer(v).germes, 1);
}

TEST(Vagues, Resume) {
  const auto& fr = app_localizations::lookupAppLocalizations(QLocale(QLocale::French));
  const auto& en = app_localizations::lookupAppLocalizations(QLocale(QLocale::English));
  // The pair holds the seeds, then the highest wave. Zero is the case that separates the
  // languages: French takes the singular for 0, English the plural.
  const struct { boule::ResumeVagues resume; const char* francais; const char* anglais; } cas[] = {
      {{1, 2}, "1 germe, 2 vagues au plus.", "1 seed, up to 2 waves."},
      {{2, 0}, "2 germes, 0 vague au plus.", "2 seeds, up to 0 waves."},
      {{3, 1}, "3 germes, 1 vague au plus.", "3 seeds, up to 1 wave."},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(boule::texteResume(fr, c.resume), QString::fromUtf8(c.francais));
    EXPECT_EQ(boule::texteResume(en, c.resume), QString::fromUtf8(c.anglais));
  }
}

}  // namespace
}  // namespace tessamuro
