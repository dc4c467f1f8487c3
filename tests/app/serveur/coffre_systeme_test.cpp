// The sealed session store: what reaches the disk, what another user or a
// damaged file gives, the move of the older plain file, and the order of
// overlapping operations.
#include "serveur/coffre_systeme.h"

#include "qt/banc_serveur.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using banc::attendre;
using banc::TrousseauMemoire;

// The two values eyJ.acces.secret and r-123 are plain ASCII, so the tests can look for them in the
// raw bytes on disk. The accents in the name make each comparison after a read cover non-ASCII
// text too.
const QString texte = QStringLiteral(
    R"({"jeton":"eyJ.acces.secret","renouvellement":"r-123","expire":"2026-12-17T20:00:00.000000Z","id":"u1","email":"zoe@exemple.org","nom":"Zoé Koné-Émond","metier":"sociologue"})");

class Coffre : public ::testing::Test {
 protected:
  // Each call builds a new keyring object over the same utilisateur_ contents. A second store on
  // the same folder therefore stands for a later start by the same user and finds the key left by
  // the first.
  std::unique_ptr<CoffreSysteme> coffre(const QString& dossier) {
    return std::make_unique<CoffreSysteme>(dossier, std::make_unique<TrousseauMemoire>(utilisateur_));
  }
  // A file that can't be opened gives the same empty array as an empty file. That is why the first
  // test asserts that there are bytes before it checks what they don't contain.
  QByteArray octets(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Returns void because ASSERT_TRUE needs it. A failed open leaves only this helper, and the
  // calling test goes on. Opening with WriteOnly drops the old content, and the QFile flushes and
  // closes at the end of the scope, before the caller reads.
  void poser(const QString& chemin, const QByteArray& contenu) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenu);
  }

  QTemporaryDir dossier_;
  std::shared_ptr<TrousseauMemoire::Contenu> utilisateur_ = std::make_shared<TrousseauMemoire::Contenu>();
};

TEST_F(Coffre, UnTexteEcritSeRelitSansJamaisEtreEnClairSurLeDisque) {
  auto c = coffre(dossier_.path());
  attendre(c->ecrire(texte));
  const QByteArray disque = octets(c->fichierScelle());
  ASSERT_FALSE(disque.isEmpty());
  EXPECT_FALSE(disque.contains("eyJ.acces.secret"));
  EXPECT_FALSE(disque.contains("r-123"));
  EXPECT_EQ(QFileInfo(c->fichierScelle()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
  // A new start of the program for the same user reads it back, accents included.
  EXPECT_EQ(attendre(coffre(dossier_.path())->lire()).valeur, std::optional<QString>(texte));
}

TEST_F(Coffre, UnTexteVideSeScelleEtSeRelit) {
  auto c = coffre(dossier_.path());
  attendre(c->ecrire(QString()));
  const auto lu = attendre(c->lire()).valeur;
  // There are two layers: the outer optional says that the read succeeded, the inner one that a
  // text is stored. An empty text must come back as present and empty, not as absent.
  ASSERT_TRUE(lu.has_value() && lu->has_value());
  EXPECT_TRUE((*lu)->isEmpty());
}

TEST_F(Coffre, EcrireCreeLeDossierManquant) {
  const QString dossier = dossier_.filePath(QStringLiteral("a/b/Tessamuro"));
  auto c = coffre(dossier);
  attendre(c->ecrire(texte));
  EXPECT_TRUE(QFileInfo::exists(QDir(dossier).filePath(QStringLiteral("session.coffre"))));
}

TEST_F(Coffre, SansTrousseauRienNEstEcritNiEnClairNiScelle) {
  utilisateur_->disponible = false;
  auto c = coffre(dossier_.path());
  attendre(c->ecrire(texte));
  // Hidden files are listed too, so a leftover whose name starts with a dot would also fail the
  // test.
  EXPECT_TRUE(QDir(dossier_.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_FALSE(attendre(c->lire()).valeur->has_value());
}

TEST_F(Coffre, UnFichierDUnAutreUtilisateurOuAbimeCompteCommeAbsentEtReste) {
  auto c = coffre(dossier_.path());
  attendre(c->ecrire(texte));
  const QByteArray avant = octets(c->fichierScelle());

  // Another user: another keyring, no key for this file.
  auto autre = std::make_unique<CoffreSysteme>(
      dossier_.path(), std::make_unique<TrousseauMemoire>(std::make_shared<TrousseauMemoire::Contenu>()));
  EXPECT_FALSE(attendre(autre->lire()).valeur->has_value());
  // Failing to open the seal must not delete or rewrite the file, since the user who holds the key
  // can still read it.
  EXPECT_EQ(octets(c->fichierScelle()), avant);

  // One changed byte fails the tag.
  QByteArray abime = avant;
  // Flipping the lowest bit always changes the byte and keeps the size, so only the content can
  // give the damage away.
  abime[abime.size() / 2] = char(abime[abime.size() / 2] ^ 0x01);
  poser(c->fichierScelle(), abime);
  EXPECT_FALSE(attendre(c->lire()).valeur->has_value());
  EXPECT_EQ(octets(c->fichierScelle()), abime);

  // Four bytes can't hold a sealed text; the read must answer "absent" here as well.
  poser(c->fichierScelle(), QByteArray("TMS1"));
  EXPECT_FALSE(attendre(c->lire()).valeur->has_value());
}

TEST_F(Coffre, LAncienFichierEnClairEstScelleDansLeNouveauPuisSupprime) {
  auto c = coffre(dossier_.path());
  // The sealed file already holds another text, so the next read shows which of the two wins: the
  // plain one.
  attendre(c->ecrire(QStringLiteral(R"({"jeton":"ancien-scelle"})")));
  poser(c->fichierAncien(), texte.toUtf8());

  EXPECT_EQ(attendre(c->lire()).valeur, std::optional<QString>(texte));
  EXPECT_FALSE(QFileInfo::exists(c->fichierAncien()));
  EXPECT_FALSE(octets(c->fichierScelle()).contains("eyJ.acces.secret"));
  // The plain file is gone by now, so this second answer can only come from the sealed file.
  EXPECT_EQ(attendre(c->lire()).valeur, std::optional<QString>(texte));
}

TEST_F(Coffre, UnAncienFichierQuiNEstPasDeLUtf8EstIgnore) {
  auto c = coffre(dossier_.path());
  attendre(c->ecrire(texte));
  // The bytes 0xff and 0xfe never occur in valid UTF-8. Had this file been taken, it would have
  // replaced the good sealed text.
  poser(c->fichierAncien(), QByteArray("{\"jeton\":\"\xff\xfe\"}"));
  EXPECT_EQ(attendre(c->lire()).valeur, std::optional<QString>(texte));
}

TEST_F(Coffre, EffacerSupprimeLesDeuxFichiersEtNeFaitRienQuandIlNYEnAPas) {
  auto c = coffre(dossier_.path());
  // Nothing has been written yet: erasing in an empty folder has to finish normally.
  attendre(c->effacer());
  attendre(c->ecrire(texte));
  poser(c->fichierAncien(), texte.toUtf8());
  attendre(c->effacer());
  EXPECT_FALSE(QFileInfo::exists(c->fichierScelle()));
  EXPECT_FALSE(QFileInfo::exists(c->fichierAncien()));
  EXPECT_FALSE(attendre(c->lire()).valeur->has_value());
}

TEST_F(Coffre, UnEffacementDemandePendantUneEcritureLenteGagne) {
  // The keyring answers slowly: a sign-out right after a sign-in must not see
  // the sign-in's write land after its erasing.
  utilisateur_->delaiMs = 50;
  auto c = coffre(dossier_.path());
  auto ecriture = c->ecrire(texte);
  // Asked for before the write is awaited, so the two operations overlap while the keyring is
  // still waiting.
  auto effacement = c->effacer();
  attendre(std::move(effacement));
  // The write is awaited as well before looking at the disk; otherwise one that landed late would
  // go unnoticed.
  attendre(std::move(ecriture));
  EXPECT_FALSE(QFileInfo::exists(c->fichierScelle()));
}

TEST_F(Coffre, DeuxEcrituresQuiSeChevauchentLaisseLaDerniere) {
  utilisateur_->delaiMs = 30;
  auto c = coffre(dossier_.path());
  auto premiere = c->ecrire(QStringLiteral("premier"));
  // The order of the calls decides, whatever time each write takes.
  auto seconde = c->ecrire(QStringLiteral("second"));
  attendre(std::move(premiere));
  attendre(std::move(seconde));
  EXPECT_EQ(attendre(c->lire()).valeur, std::optional<QString>(QStringLiteral("second")));
}

TEST(Scelleur, UnSceauNeSOuvreQuAvecSaCle) {
  const QByteArray cle = scelleur::nouvelleCle();
  const QByteArray scelle = scelleur::chiffrer(cle, QByteArray("Zoé"));
  EXPECT_EQ(scelleur::dechiffrer(cle, scelle), std::optional<QByteArray>(QByteArray("Zoé")));
  EXPECT_FALSE(scelleur::dechiffrer(scelleur::nouvelleCle(), scelle).has_value());
  // Two seals of one text differ (fresh nonce).
  EXPECT_NE(scelleur::chiffrer(cle, QByteArray("Zoé")), scelle);
  // A seal cut short by one byte gives no value, not a shortened text.
  EXPECT_FALSE(scelleur::dechiffrer(cle, scelle.left(scelle.size() - 1)).has_value());
}

}  // namespace
}  // namespace tessamuro
