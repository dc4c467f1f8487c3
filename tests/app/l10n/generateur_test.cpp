// The generator of the messages refuses faulty tables with the file and the
// message named, and reads several tables.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

namespace {

struct Resultat {
  // Stays -1 when a table cannot be written and the script is not started, so that case cannot
  // pass for a successful run, which gives 0.
  int code = -1;
  QString erreurs;
  QString entete;
  QString source;
};

// Runs the generator over the given tables (file name → JSON text).
Resultat generer(const std::map<QString, QByteArray>& tables) {
  // Deleted with all its contents when the function returns, so the outputs are read into strings
  // and no path is handed back.
  QTemporaryDir dossier;
  Resultat r;
  QStringList arguments{QStringLiteral(TM_SOURCES "/app/l10n/generer_messages.py"), "--modele",
                        QStringLiteral(TM_SOURCES "/app/l10n/app_localizations.h.in"), "--sortie",
                        dossier.filePath("sortie")};
  // The map iterates in order of file name, so a.json reaches the command line before b.json. The
  // duplicate-message case relies on it: its error must blame b.json and name a.json as the first.
  for (const auto& [nom, json] : tables) {
    // Closed at the end of each turn of the loop, which flushes the JSON to disk before the script
    // starts.
    QFile f(dossier.filePath(nom));
    if (!f.open(QIODevice::WriteOnly)) return r;
    f.write(json);
    arguments << f.fileName();
  }
  QProcess python;
  python.start(QStandardPaths::findExecutable("python3"), arguments);
  python.waitForFinished(60000);
  r.code = python.exitCode();
  r.erreurs = QString::fromUtf8(python.readAllStandardError());
  QFile h(dossier.filePath("sortie/app_localizations.h"));
  // An output that does not exist leaves its string empty rather than failing here; the refusal
  // tests use that to check that no source was written.
  if (h.open(QIODevice::ReadOnly)) r.entete = QString::fromUtf8(h.readAll());
  QFile c(dossier.filePath("sortie/app_localizations_messages.cpp"));
  if (c.open(QIODevice::ReadOnly)) r.source = QString::fromUtf8(c.readAll());
  return r;
}

TEST(GenerateurDeMessages, LitPlusieursTables) {
  const Resultat r = generer({
      {"a.json", R"({"unA": {"fr": "Un", "en": "One"}})"},
      {"b.json", R"({"@commentaire": "x", "deuxB": {"parametres": {"n": "entier"},
                    "fr": "{n, plural, =0{rien} one{{n} chose} other{{n} choses}}",
                    "en": "{n, plural, one{1 thing} other{{n} things}}"}})"},
  });
  // The script's error text is printed with the failure, since the exit code alone would not tell
  // which table was refused.
  ASSERT_EQ(r.code, 0) << r.erreurs.toStdString();
  EXPECT_TRUE(r.entete.contains("virtual QString unA() const = 0;"));
  // An "entier" parameter becomes a qint64 in the signature, and the "@commentaire" entry, whose
  // value is a plain string, does not stop the table from being read.
  EXPECT_TRUE(r.entete.contains("virtual QString deuxB(qint64 n) const = 0;"));
  EXPECT_TRUE(r.source.contains("AppLocalizationsEn::deuxB"));
}

struct Refus {
  // Also becomes the test's name, so it must be unique and hold just ASCII letters, digits and
  // underscores.
  const char* nom;
  std::map<QString, QByteArray> tables;
  const char* attendu;  // a part of the error
};

class TablesFautives : public ::testing::TestWithParam<Refus> {};

TEST_P(TablesFautives, SontRefuseesAvecLeFichierEtLeMessage) {
  const Refus& refus = GetParam();
  const Resultat r = generer(refus.tables);
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(r.erreurs.contains(QString::fromUtf8(refus.attendu))) << r.erreurs.toStdString();
  EXPECT_TRUE(r.source.isEmpty());
}

// Each row breaks one rule. In the French plural case, "one{1 ligne}" would also be chosen for n =
// 0 and announce one line for an empty table, so the text must show {n} or give 0 its own case.
const Refus refus[] = {
    {"MemeNomDansDeuxTables",
     {{"a.json", R"({"m": {"fr": "a", "en": "a"}})"}, {"b.json", R"({"m": {"fr": "b", "en": "b"}})"}},
     "b.json: message m: already given by a.json"},
    {"UnDeFrancaisQuiNeDitPasLeCompte",
     {{"a.json", R"({"m": {"parametres": {"n": "entier"},
        "fr": "{n, plural, one{1 ligne} other{{n} lignes}}", "en": "{n, plural, other{{n} rows}}"}})"}},
     "French puts 0 with 1"},
    {"ParametreInconnu", {{"a.json", R"({"m": {"fr": "{x}", "en": "x"}})"}}, "unknown placeholder x"},
    {"ParametreOublie",
     {{"a.json", R"({"m": {"parametres": {"nom": "texte"}, "fr": "{nom}", "en": "name"}})"}},
     "en: parameter nom is never used"},
    {"PlurielSansAutre",
     {{"a.json", R"({"m": {"parametres": {"n": "entier"}, "fr": "{n, plural, =0{a}}", "en": "{n}"}})"}},
     "has no other case"},
    {"PlurielSurUnTexte",
     {{"a.json", R"({"m": {"parametres": {"n": "texte"}, "fr": "{n, plural, other{a}}", "en": "{n}"}})"}},
     "needs an entier parameter"},
    {"LangueManquante", {{"a.json", R"({"m": {"fr": "a"}})"}}, "no en text"},
    {"NomReserve", {{"a.json", R"({"francais": {"fr": "a", "en": "a"}})"}}, "C++ identifier"},
    {"AccoladeSeule", {{"a.json", R"({"m": {"fr": "a}", "en": "a"}})"}}, "unmatched }"},
    {"PasDuJson", {{"a.json", R"({"m": )"}}, "cannot be read as JSON"},
};

INSTANTIATE_TEST_SUITE_P(Table, TablesFautives, ::testing::ValuesIn(refus),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace

// In French, a "de " just before a name parameter is left to the name's
// first letter ("d'Abidjan"); before a count or another text (a number
// written out), or at the end of another word ("monde "), it is written as it
// is, and English is never touched.
TEST(GenerateurDeMessages, DeDevantUnNomSElide) {
  // The French text ends four pieces with "de ", each before a different kind of parameter or
  // word. The English text holds "de {nom}" on purpose, to show that the language decides and not
  // the letters.
  const Resultat r = generer({
      {"a.json", R"({"lieu": {"parametres": {"nom": "nom", "n": "entier", "borne": "texte"},
                    "fr": "À {n} km de {nom}, le monde {nom}, de {n}, de {borne}",
                    "en": "{n} km from {nom}, de {nom}, {n}, {borne}"}})"},
  });
  ASSERT_EQ(r.code, 0) << r.erreurs.toStdString();
  const qsizetype fr = r.source.indexOf("AppLocalizationsFr::lieu");
  const qsizetype en = r.source.indexOf("AppLocalizationsEn::lieu");
  // indexOf gives -1 for a missing function, so both positions are checked before they serve as
  // the start of a slice.
  ASSERT_GE(fr, 0);
  ASSERT_GE(en, 0);
  // Cuts the function from its name to its first "return t;", so that a match in the other
  // language's body cannot satisfy the checks below.
  const QString francais = r.source.mid(fr, r.source.indexOf("return t;", fr) - fr);
  const QString anglais = r.source.mid(en, r.source.indexOf("return t;", en) - en);
  // The literal " km de " loses its "de ", because elision::de returns that word together with the
  // name; keeping both would write it twice.
  EXPECT_TRUE(francais.contains("t += QStringLiteral(\" km \");\n  t += elision::de(nom);")) << francais.toStdString();
  EXPECT_TRUE(francais.contains("QStringLiteral(\", le monde \");\n  t += nom;")) << francais.toStdString();
  EXPECT_TRUE(francais.contains("QStringLiteral(\", de \");\n  t += QString::number(n);")) << francais.toStdString();
  EXPECT_TRUE(francais.contains("QStringLiteral(\", de \");\n  t += borne;")) << francais.toStdString();
  EXPECT_FALSE(anglais.contains("elision")) << anglais.toStdString();
  EXPECT_TRUE(r.source.contains("#include \"l10n/elision.h\""));
}
