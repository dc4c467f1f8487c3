// The sample projects hold what their names announce: positions spread over
// the country's regions, paper sheets, a recording with its transcript,
// documents and coded passages, and an answer to every open question.
#include "features/accueil/essais.h"

#include "audio/onde.h"
#include "carte/localites.h"
#include "features/carte/carte_page.h"
#include "papier/papier.h"
#include "projet/audio_projet.h"
#include "projet/fichier_projet.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

class Exemples : public ::testing::Test {
 protected:
  // The sample's bytes written to a file of its own and opened.
  FichierProjet ouvrir(const QString& fichier) {
    for (const essais::Echantillon& e : essais::echantillons())
      if (e.fichier == fichier) {
        const QString chemin = dossier_.filePath(e.fichier);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(essais::octets(e));
        f.close();
        return FichierProjet::ouvrir(chemin);
      }
    throw std::invalid_argument("no such sample");
  }

  QTemporaryDir dossier_;
};

TEST_F(Exemples, ChaqueQuestionOuverteARecuUneReponse) {
  for (const essais::Echantillon& e : essais::echantillons()) {
    SCOPED_TRACE(e.fichier.toStdString());
    FichierProjet f = ouvrir(e.fichier);
    QList<Variable> ouvertes;
    for (const Variable& v : f.variables())
      if (!v.question.isEmpty() && v.type == QLatin1String("texte")) ouvertes << v;
    EXPECT_FALSE(ouvertes.isEmpty());
    const auto reponses = f.toutesLesReponses();
    int entretiens = 0;
    int precisions = 0;
    for (const Repondant& r : f.repondants()) {
      // A paper sheet's written answers are typed in when it is checked.
      if (r.brouillon() || r.origine == QLatin1String("papier")) continue;
      ++entretiens;
      for (const Variable& v : ouvertes) {
        const QList<Json> valeurs = reponses.value(r.id).value(v.id);
        // The precision of "Autre" is given by those who ticked it.
        if (v.question.endsWith("@autre") && valeurs.isEmpty()) continue;
        if (v.question.endsWith("@autre")) ++precisions;
        ASSERT_EQ(valeurs.size(), 1) << v.libelle.toStdString();
        ASSERT_TRUE(valeurs.front().is_string());
        EXPECT_FALSE(json_souple::depuisUtf8(valeurs.front().get<std::string>()).trimmed().isEmpty());
      }
    }
    EXPECT_GE(entretiens, 24);
    if (e.fichier == QLatin1String("essai-menages.tessamuro")) EXPECT_GE(precisions, 3);
    f.fermer();
  }
}

// A number answers what its question asks: a household of a few people, an
// amount in francs CFA, an age of an adult.
TEST_F(Exemples, LesNombresRepondentACeQueDemandeLaQuestion) {
  struct Cas {
    const char* debut;
    qint64 min, max;
  };
  const Cas cas[] = {
      {"Combien de personnes vivent", 2, 10},
      {"Combien le ménage dépense", 5000, 250000},
      {"Quel est votre âge", 18, 67},
  };
  FichierProjet f = ouvrir("essai-menages.tessamuro");
  const auto reponses = f.toutesLesReponses();
  const QList<Repondant> repondants = f.repondants();
  int vues = 0;
  for (const Variable& v : f.variables()) {
    if (v.type != QLatin1String("nombre")) continue;
    for (const Cas& c : cas) {
      if (!v.libelle.startsWith(QString::fromUtf8(c.debut))) continue;
      ++vues;
      QSet<qint64> valeurs;
      for (const Repondant& r : repondants)
        for (const Json& j : reponses.value(r.id).value(v.id)) {
          ASSERT_TRUE(j.is_number_integer()) << c.debut;
          valeurs.insert(j.get<qint64>());
          EXPECT_GE(j.get<qint64>(), c.min) << c.debut;
          EXPECT_LE(j.get<qint64>(), c.max) << c.debut;
        }
      EXPECT_GT(valeurs.size(), 3) << c.debut;
    }
  }
  f.fermer();
  EXPECT_GE(vues, 2);
}

TEST_F(Exemples, LeControleGpsCouvreLesRegionsDuPays) {
  FichierProjet f = ouvrir("essai-carte.tessamuro");
  const QList<Repondant> repondants = f.repondants();
  f.fermer();
  QFile ressource(QString::fromLatin1(localites::ressource));
  ASSERT_TRUE(ressource.open(QIODevice::ReadOnly));
  const Localites gazetteer = Localites::lire(ressource.readAll());
  const CadreGeo pays = carte_page::cadreCoteDIvoire;
  QSet<QString> regions;
  int sansPosition = 0;
  for (const Repondant& r : repondants) {
    EXPECT_FALSE(r.brouillon());
    EXPECT_EQ(r.origine, "mobile");
    EXPECT_FALSE(r.enqueteur.isEmpty());
    EXPECT_TRUE(r.debut.isValid());
    if (!r.latitude || !r.longitude) {
      ++sansPosition;
      continue;
    }
    EXPECT_TRUE(pays.sud <= *r.latitude && *r.latitude <= pays.nord && pays.ouest <= *r.longitude &&
                *r.longitude <= pays.est);
    const auto proche = gazetteer.plusProche(*r.latitude, *r.longitude);
    ASSERT_TRUE(proche);
    EXPECT_LT(proche->second, 5.0);
    regions.insert(proche->first.zone1);
  }
  EXPECT_EQ(carte_page::pointsDe(repondants).size(), std::size_t(repondants.size() - sansPosition));
  EXPECT_EQ(sansPosition, 2);
  EXPECT_GE(regions.size(), 12);
}

// The fieldwork sample's phones give a position, around Bouaké where its
// notes were taken: none of its mobile interviews is flagged without one,
// and its map shows them.
TEST_F(Exemples, LeTerrainPlaceSesEntretiensMobilesAutourDeBouake) {
  FichierProjet f = ouvrir("essai-terrain.tessamuro");
  const QList<Repondant> repondants = f.repondants();
  f.fermer();
  const double bouake[2] = {7.69, -5.03};
  int mobiles = 0, places = 0;
  for (const Repondant& r : repondants) {
    if (r.origine != "mobile") {
      EXPECT_FALSE(r.latitude) << r.numero;  // typed in or read from paper: no phone, no position
      continue;
    }
    ++mobiles;
    ASSERT_TRUE(r.latitude && r.longitude) << r.numero;
    EXPECT_LT(localites::distanceKilometres(bouake[0], bouake[1], *r.latitude, *r.longitude), 30.0) << r.numero;
    ++places;
  }
  EXPECT_GE(mobiles, 10);
  // Bouaké itself, where the notes were taken, among the places.
  int aBouake = 0;
  for (const Repondant& r : repondants)
    if (r.latitude && localites::distanceKilometres(bouake[0], bouake[1], *r.latitude, *r.longitude) < 3) ++aBouake;
  EXPECT_GE(aBouake, 2);
  EXPECT_EQ(carte_page::pointsDe(repondants).size(), std::size_t(places));
}

TEST_F(Exemples, LeTerrainAUnEnregistrementTranscritDesDocumentsCodes) {
  FichierProjet f = ouvrir("essai-terrain.tessamuro");
  const auto audios = f.audios();
  ASSERT_EQ(audios.size(), 1);
  const QByteArray wav = *f.pieceJointe(audios.front().first.id);
  ASSERT_TRUE(onde::estWav(wav));
  EXPECT_GE(onde::dureeDuWav(wav)->count(), 5'000'000);
  EXPECT_TRUE(onde::ondeGardee(f, audios.front().first.id));
  const TraductionAudio t = traduction::lireTraduction(f, audios.front().first.id);
  EXPECT_TRUE(t.relue());
  EXPECT_TRUE(t.texte().contains("moustiquaires"));
  ASSERT_TRUE(t.versee);

  const QList<DocumentCorpus> documents = f.documents();
  EXPECT_GE(documents.size(), 3);
  // A field note is a text, never a reviewed transcript: the coding screen
  // would title it "Transcription relue par …".
  for (const DocumentCorpus& d : documents)
    if (d.genre == "texte") EXPECT_EQ(d.statut, "brut") << d.titre.toStdString();
  const QList<Passage> passages = f.passages();
  QSet<QString> codes, documentsCodes;
  for (const Passage& p : passages) {
    codes.insert(p.codeId);
    documentsCodes.insert(p.documentId);
  }
  EXPECT_GE(passages.size(), 8);
  EXPECT_EQ(codes.size(), 5);
  EXPECT_TRUE(documentsCodes.contains(*t.versee));
  EXPECT_EQ(documentsCodes.size(), 3);
  f.fermer();
}

TEST_F(Exemples, LeTerrainADesFeuillesDePapierLuesEtAVerifier) {
  FichierProjet f = ouvrir("essai-terrain.tessamuro");
  const Masque modele = masque::lireMasque(f);
  EXPECT_TRUE(modele.pret());
  EXPECT_EQ(modele.version, f.versionPubliee());
  const QList<LecturePapier> lues = papier::lectures(f);
  ASSERT_EQ(lues.size(), 3);
  int verifiees = 0;
  for (const LecturePapier& l : lues) {
    EXPECT_EQ(l.pages.size(), qsizetype(modele.pages.size()));
    for (const QString& page : l.pages) EXPECT_FALSE(QImage::fromData(*f.pieceJointe(page)).isNull());
    EXPECT_FALSE(l.propositions.empty());
    const Repondant r = *f.repondant(l.repondant);
    EXPECT_EQ(r.origine, "papier");
    EXPECT_EQ(r.brouillon(), !l.verifiee);
    if (l.verifiee) {
      ++verifiees;
      EXPECT_GE(f.reponsesDe(r.id).size(), 5);
    } else {
      EXPECT_GE(l.aConfirmer(), 1);
    }
  }
  EXPECT_EQ(verifiees, 2);
  f.fermer();
}

}  // namespace
}  // namespace tessamuro
