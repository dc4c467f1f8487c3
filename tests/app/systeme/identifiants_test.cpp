// Row identifiers: UUID version 4 texts, never the same twice, in any thread
// or in a process made by fork().
#include "systeme/identifiants.h"

#include <gtest/gtest.h>

#include <QSet>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace tessamuro {
namespace {

// The version and variant digits, and no two alike among many drawn at once,
// one at a time, and on other threads at the same moment.
TEST(Identifiants, FormeVersionQuatreEtJamaisDeuxFois) {
  QSet<QString> vus;
  auto noter = [&](const QString& id) {
    ASSERT_TRUE(identifiants::estIdentifiant(id)) << id.toStdString();
    EXPECT_EQ(id[14], u'4') << id.toStdString();
    EXPECT_TRUE(QStringLiteral("89ab").contains(id[19])) << id.toStdString();
    EXPECT_FALSE(vus.contains(id)) << id.toStdString();
    vus.insert(id);
  };
  for (const std::string& id : identifiants::nouveauxIdentifiants(10000)) noter(QString::fromStdString(id));
  for (int i = 0; i < 10000; ++i) noter(identifiants::nouvelIdentifiant());

  std::vector<std::vector<std::string>> parFil(4);
  std::vector<std::thread> fils;
  for (auto& lot : parFil)
    fils.emplace_back([&lot] {
      for (int i = 0; i < 2000; ++i) lot.push_back(identifiants::nouvelIdentifiant().toStdString());
    });
  for (auto& f : fils) f.join();
  for (const auto& lot : parFil)
    for (const std::string& id : lot) noter(QString::fromStdString(id));
  EXPECT_EQ(vus.size(), 10000 + 10000 + 4 * 2000);
  // Every hexadecimal digit comes up in the random positions.
  QSet<QChar> chiffres;
  for (const QString& id : vus) chiffres.insert(id[0]);
  EXPECT_EQ(chiffres.size(), 16);
}

// A child made by fork() draws other identifiers than its parent, though both
// start from the same memory.
TEST(Identifiants, UnProcessusFourcheNeReprendPasCeuxDuParent) {
  (void)identifiants::nouvelIdentifiant();  // the bytes drawn ahead are in memory
  int tube[2];
  ASSERT_EQ(pipe(tube), 0);
  const pid_t enfant = fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    const std::string id = identifiants::nouvelIdentifiant().toStdString();
    (void)!write(tube[1], id.data(), id.size());
    _exit(0);
  }
  close(tube[1]);
  const std::string duParent = identifiants::nouvelIdentifiant().toStdString();
  char lu[64] = {};
  const ssize_t n = read(tube[0], lu, sizeof lu - 1);
  close(tube[0]);
  int etat = 0;
  waitpid(enfant, &etat, 0);
  ASSERT_EQ(n, 36);
  EXPECT_NE(std::string(lu, std::size_t(n)), duParent);
}

}  // namespace
}  // namespace tessamuro
