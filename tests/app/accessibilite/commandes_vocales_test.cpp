// The grammar of the voice commands: one table of phrases with the command
// each gives, read again by Python's re engine over the same expressions;
// the simple form of texts; the command's value semantics.
#include "accessibilite/commandes_vocales.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

struct Cas {
  const char* phrase;
  GenreCommande genre;
  const char* argument;
};

const Cas cas[] = {
    // Politeness alone leaves nothing.
    {"", GenreCommande::inconnue, ""},
    {"Merci, s'il vous plaît !", GenreCommande::inconnue, ""},
    {"please thank you", GenreCommande::inconnue, ""},
    // Stop whatever the case, accents and punctuation; not among other words.
    {"STOP !", GenreCommande::arreter, ""},
    {"Arrête de parler.", GenreCommande::arreter, ""},
    {"Tais-toi", GenreCommande::arreter, ""},
    {"stop the music", GenreCommande::choisir, "stop the music"},
    // New project, with or without politeness.
    {"Nouveau projet", GenreCommande::aller, "nouveau-projet"},
    {"new project please", GenreCommande::aller, "nouveau-projet"},
    {"Crée un nouveau projet", GenreCommande::aller, "nouveau-projet"},
    // Writing keeps the text as spoken.
    {"Écris Bonjour, Awa !", GenreCommande::ecrire, "Bonjour, Awa !"},
    {"ÉCRIS Été 2025", GenreCommande::ecrire, "Été 2025"},
    {"  type Hello World.", GenreCommande::ecrire, "Hello World."},
    // Opening: a destination, else a name without its article and "projet".
    {"Ouvre le guide", GenreCommande::aller, "guide"},
    {"ouvre le projet Enquête ménages 2024", GenreCommande::ouvrir, "enquete menages 2024"},
    {"Open project Census", GenreCommande::ouvrir, "census"},
    {"Je voudrais ouvrir le projet Santé", GenreCommande::ouvrir, "sante"},
    // Going to: a destination, else opening the rest.
    {"Va au guide", GenreCommande::aller, "guide"},
    {"Va à l'assistance", GenreCommande::aller, "assistance"},
    {"go to the settings", GenreCommande::aller, "parametres"},
    {"montre-moi les modèles", GenreCommande::aller, "modeles"},
    {"Va aux zorglubs", GenreCommande::ouvrir, "zorglubs"},
    // Choosing: the label alone.
    {"Appuie sur le bouton Enregistrer", GenreCommande::choisir, "enregistrer"},
    {"click on the Save button", GenreCommande::choisir, "save button"},
    // A lone destination goes there; any other lone name chooses it.
    {"Les paramètres", GenreCommande::aller, "parametres"},
    {"Enregistrer", GenreCommande::choisir, "enregistrer"},
    {"le questionnaire", GenreCommande::choisir, "questionnaire"},
    // The other whole phrases.
    {"Aide", GenreCommande::aide, ""},
    {"What can I say?", GenreCommande::aide, ""},
    {"Lis l'écran", GenreCommande::lireEcran, ""},
    {"Tessamuro, peux-tu lire l'écran s'il te plaît", GenreCommande::lireEcran, ""},
    {"Où suis-je ?", GenreCommande::lireEcran, ""},
    {"Mes projets", GenreCommande::projets, ""},
    {"Retour", GenreCommande::retour, ""},
    {"go back", GenreCommande::retour, ""},
};

QString nomGenre(GenreCommande g) {
  const QString t = CommandeVocale{g, {}}.texte();
  return t.mid(t.indexOf('.') + 1).section(',', 0, 0);
}

TEST(CommandesVocales, TableDesPhrases) {
  for (const Cas& c : cas) {
    const CommandeVocale attendue{c.genre, QString::fromUtf8(c.argument)};
    EXPECT_EQ(commandes_vocales::comprendre(QString::fromUtf8(c.phrase)), attendue)
        << c.phrase << " → " << commandes_vocales::comprendre(QString::fromUtf8(c.phrase)).texte().toStdString();
  }
}

TEST(CommandesVocales, FormeSimple) {
  EXPECT_EQ(commandes_vocales::formeSimple(QString::fromUtf8("Œuvre d'Été !")), "oeuvre d ete");
  EXPECT_EQ(commandes_vocales::formeSimple(QString::fromUtf8("?! … « » —")), "");
  EXPECT_EQ(commandes_vocales::formeSimple(QString::fromUtf8("Æsop  Ñandú\tÿ")), "aesop nandu y");
  // A character outside the basic plane is one character, made a blank.
  EXPECT_EQ(commandes_vocales::formeSimple(QString::fromUtf8("a😀b")), "a b");
}

TEST(CommandesVocales, ValeurEtTexte) {
  const CommandeVocale a{GenreCommande::aller, "guide"};
  EXPECT_EQ(a.texte(), "CommandeVocale(GenreCommande.aller, \"guide\")");
  EXPECT_EQ((CommandeVocale{GenreCommande::inconnue, ""}).texte(), "CommandeVocale(GenreCommande.inconnue, \"\")");
  EXPECT_EQ(a, (CommandeVocale{GenreCommande::aller, "guide"}));
  EXPECT_NE(a, (CommandeVocale{GenreCommande::ouvrir, "guide"}));
  EXPECT_NE(a, (CommandeVocale{GenreCommande::aller, "modeles"}));
  EXPECT_EQ(qHash(a), qHash(CommandeVocale{GenreCommande::aller, "guide"}));
  EXPECT_NE(qHash(a), qHash(CommandeVocale{GenreCommande::ouvrir, "guide"}));
}

// Python's re reads the same expressions (named groups in the (?P<…>) form)
// and the same rules: it must give the same command for every phrase.
TEST(CommandesVocales, PythonLitLaMemeGrammaire) {
  const auto& m = commandes_vocales::motifs();
  QJsonObject motifs{{"politesse", m.politesse},   {"articles", m.articles},     {"aide", m.aide},
                     {"arreter", m.arreter},       {"lireEcran", m.lireEcran},   {"projets", m.projets},
                     {"retour", m.retour},         {"nouveauProjet", m.nouveauProjet},
                     {"ecrire", m.ecrire},         {"allerVerbe", m.allerVerbe}, {"ouvrirVerbe", m.ouvrirVerbe},
                     {"choisirVerbe", m.choisirVerbe}, {"motProjet", m.motProjet},
                     {"motControle", m.motControle}, {"apres", m.apres}};
  QJsonArray destinations;
  for (const auto& [motif, nom] : m.destinations) destinations.append(QJsonArray{motif, nom});
  motifs["destinations"] = destinations;
  QJsonArray phrases;
  for (const Cas& c : cas) phrases.append(QString::fromUtf8(c.phrase));
  for (const char* p : {"Œuvre d'Été !", "?! … « »", "Æsop Ñandú"}) phrases.append(QString::fromUtf8(p));

  QTemporaryDir dossier;
  const QString fichier = dossier.filePath("grammaire.json");
  QFile f(fichier);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QJsonDocument(QJsonObject{{"motifs", motifs}, {"phrases", phrases}}).toJson());
  f.close();
  QProcess python;
  python.start("python3", {TM_SOURCES "/tests/app/accessibilite/comprendre_reference.py", fichier});
  ASSERT_TRUE(python.waitForFinished(30000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QJsonArray lus = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
  ASSERT_EQ(lus.size(), phrases.size() + 1);
  for (qsizetype i = 0; i < phrases.size(); ++i) {
    const QString phrase = phrases[i].toString();
    const CommandeVocale c = commandes_vocales::comprendre(phrase);
    EXPECT_EQ(lus[i].toArray()[0].toString(), nomGenre(c.genre)) << phrase.toStdString();
    EXPECT_EQ(lus[i].toArray()[1].toString(), c.argument) << phrase.toStdString();
    EXPECT_EQ(lus.last().toArray()[i + 1].toString(), commandes_vocales::formeSimple(phrase)) << phrase.toStdString();
  }
}

}  // namespace
}  // namespace tessamuro
