// From the filled paper to the data: the committed photos of two numbered
// copies, shuffled and made into one PDF by img2pdf as a scanner's software
// would, attached on the paper screen (the pages rendered by the device
// services of this computer), sorted by their page codes, read, then each
// sheet checked on the verification screen and confirmed. What the data then
// holds is what was ticked on the paper.
#include "essais_papier.h"
#include "features/papier/verification_page.h"

#include "design/bouton.h"
#include "design/carte.h"
#include "design/composants_collecte.h"
#include "qt/attendre.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace tessamuro {
namespace {

using namespace essais;

// The ticks drawn on page 1 of both copies (scripts/references/photos_papier.sh):
// consent "yes", "Femme", "Télévision", 4 on the scale, "Satisfait" for school.
const QHash<QString, QStringList>& cochees() {
  static const QHash<QString, QStringList> c{{"@consentement", {"1"}}, {"q-sexe", {"2"}}, {"q-medias", {"2"}},
                                             {"q-radio", {"4"}},       {"q-services#a", {}}, {"q-services#b", {"1"}}};
  return c;
}

// Taps the boxes of a field, as the person checking does, until the
// choices are `voulues`; the number of taps.
int regler(VerificationPage& verification, const QString& cible, const QStringList& voulues) {
  int taps = 0;
  const auto taper = [&](const QString& code) {
    ++taps;
    trouver<QWidget>(verification, "champ-" + cible)->findChild<TmChoix*>("case-" + code)->click();
    attendre();
  };
  if (cible == "q-medias") {
    for (const QString& code : QStringList(verification.valeurs(cible)))
      if (!voulues.contains(code)) taper(code);
    for (const QString& code : voulues)
      if (!verification.valeurs(cible).contains(code)) taper(code);
  } else if (verification.valeurs(cible) != voulues) {
    // One answer: a tap leaves the tapped box alone, a second one unticks it.
    if (!voulues.isEmpty()) taper(voulues.first());
    while (voulues.isEmpty() && !verification.valeurs(cible).isEmpty()) taper(verification.valeurs(cible).first());
  }
  EXPECT_EQ(verification.valeurs(cible), voulues) << cible.toStdString();
  return taps;
}

TEST(PapierDeBoutEnBout, LotPdfTrieVerifieEtVerse) {
  Langue francais(QLocale::French);
  const std::unique_ptr<ProjetPapier> projet = projetImprime();
  for (const QByteArray& p : pagesImprimees(exemple::complet())) ajouterPageVierge(*projet, p);

  QTemporaryDir dossier;
  QStringList photos;
  for (const char* nom : {"photo_ex2_p2_bruit.jpg", "photo_ex1_p1_coche_rot-8.jpg", "photo_ex2_p1_coche_envers.jpg",
                          "photo_ex1_p2_rot11.jpg"})
    photos << reference(QString::fromLatin1(nom));
  const QString pdf = dossier.filePath(QStringLiteral("lot.pdf"));
  // The photos were taken at 200 dots per inch (their files say per centimetre).
  executer(QStringLiteral("img2pdf"), QStringList(photos) << QStringLiteral("--imgsize") << QStringLiteral("200dpi")
                                                       << QStringLiteral("-o") << pdf);
  Deposant appareil;
  appareil.joindre(lireFichier(pdf), QStringLiteral("lot.pdf"), QStringLiteral("application/pdf"));

  PapierPage page(projet->chemin(), appareil, QStringLiteral("poste-1"));
  page.resize(1280, 720);
  page.show();
  page.choisirOnglet(PapierPage::Onglet::numeriser);
  essais::attendre(page.joindreRemplis());
  attendre();
  ASSERT_TRUE(page.message());
  EXPECT_EQ(page.message()->first, "2 questionnaire(s) rangé(s) par leur code QR et lu(s).");
  EXPECT_EQ(page.message()->second, TmGenreAlerte::information);
  ASSERT_EQ(page.lectures().size(), 2);

  // Each copy with its pages in page order, named after the PDF's pages.
  projet->avec([&](FichierProjet& f) {
    const QList<LecturePapier> lectures = papier::lectures(f);
    const QStringList attendus[] = {{"lot.pdf p2.png", "lot.pdf p4.png"}, {"lot.pdf p3.png", "lot.pdf p1.png"}};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(lectures[i].exemplaire, i + 1);
      QStringList noms;
      for (const PieceJointe& p : f.piecesJointesDe(lectures[i].repondant))
        if (lectures[i].originaux.contains(p.id)) noms << p.nomFichier;
      EXPECT_EQ(noms, attendus[i]);
    }
  });

  // Each sheet checked: what needs confirming is set to what was ticked.
  page.choisirOnglet(PapierPage::Onglet::verifier);
  attendre();
  int corrections = 0;
  for (const LecturePapier& lecture : QList<LecturePapier>(page.lectures())) {
    SCOPED_TRACE(lecture.repondant.toStdString());
    auto* carte = trouver<TmCarte>(page, QStringLiteral("lecture-") + lecture.repondant);
    ASSERT_NE(carte, nullptr);
    carte->activer();
    attendreQue([&] { return page.verificationOuverte() != nullptr; });
    auto* verification = qobject_cast<VerificationPage*>(page.verificationOuverte());
    ASSERT_NE(verification, nullptr);
    attendreQue([&] { return verification->charge(); });
    attendre();
    for (const VerificationPage::Champ& champ : verification->champs())
      if (!champ.cases.empty()) corrections += regler(*verification, champ.cible, cochees().value(champ.cible));
    EXPECT_TRUE(verification->aConfirmer().isEmpty());
    trouver<TmBouton>(*verification, "valider")->click();
    attendre();
    EXPECT_EQ(page.verificationOuverte(), nullptr);
  }
  // The reading itself found every tick of these photos.
  EXPECT_EQ(corrections, 0);

  projet->avec([&](FichierProjet& f) {
    const QHash<QString, QString> variables = f.variablesParQuestion();
    QMap<QString, QList<Json>> attendues;
    for (auto it = cochees().begin(); it != cochees().end(); ++it) {
      if (it.key() == masque::cibleConsentement || it.value().isEmpty()) continue;
      QList<Json> valeurs;
      // The scale's point is written as a number.
      for (const QString& v : it.value()) valeurs << (it.key() == "q-radio" ? Json(v.toInt()) : Json(v.toStdString()));
      attendues.insert(variables.value(it.key()), valeurs);
    }
    const QList<LecturePapier> lectures = papier::lectures(f);
    ASSERT_EQ(lectures.size(), 2);
    for (const LecturePapier& l : lectures) {
      EXPECT_TRUE(l.verifiee);
      EXPECT_EQ(f.reponsesDe(l.repondant), attendues);
      const std::optional<Repondant> r = f.repondant(l.repondant);
      EXPECT_EQ(r->consentement, true);
      EXPECT_EQ(r->statut, "complet");
      EXPECT_EQ(r->origine, "papier");
    }
    const QList<ActionJournal> journal = f.historique();
    EXPECT_EQ(journal[0].action, "papier_verifie");
    EXPECT_EQ(journal[1].action, "papier_verifie");
    EXPECT_EQ(json_souple::texte(journal[0].detail, "repondant"), lectures[1].repondant);
  });
  EXPECT_TRUE(trouver<QWidget>(page, "deja-verifiees") != nullptr);
}

}  // namespace
}  // namespace tessamuro
