// From pictures to data: the blank printed pages become a template that links
// itself, photographed filled pages are read against it (every drawn tick
// ticked, every untouched box empty, nothing doubtful, on turned, blurred,
// warped and upside-down photos), saved as paper respondents and validated
// into answers.
#include "qt/exemple_papier.h"
#include "papier/cases.h"
#include "papier/code_page.h"
#include "papier/images.h"
#include "papier/papier.h"
#include "projet/fichier_projet.h"
#include "qt/exemple_questionnaire.h"
#include "qt/outils_documents.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <set>

namespace tessamuro {
namespace {

PageTraitee redressee(const char* fichier) {
  const auto image = images::decoderPhoto(essais::lireFichier(essais::reference(fichier)));
  EXPECT_TRUE(image) << fichier;
  const auto page = image ? images::traiterDroite(*image) : std::nullopt;
  EXPECT_TRUE(page) << fichier;
  return page ? *page : PageTraitee{};
}

// A template page from a blank page: its boxes with their blank ink.
std::vector<ZoneCase> casesVierges(const ImageGris& page) {
  std::vector<ZoneCase> cases;
  for (const Cadre& c : vision::detecterCases(page)) cases.push_back(ZoneCase{c, vision::encreCase(page, c), {}, {}});
  return cases;
}

class BoutEnBout : public ::testing::Test {
 protected:
  void SetUp() override {
    f_.emplace(FichierProjet::creer(dossier_.filePath("p.tessamuro"), QStringLiteral("P")));
    f().enregistrerQuestionnaire(questionnaire_);
    const auto attendues = masque::casesAttendues(questionnaire_, "Oui", "Non");
    ASSERT_EQ(attendues.size(), 23u);
    // Page 1 as scanned (pdftoppm), page 2 from a photo: 23 boxes and none.
    const PageTraitee p1 = redressee("blanche_p1.png");
    const auto [apres1, relie1] = papier::ajouterPageVierge(f(), attendues, casesVierges(p1.image),
                                                            images::encoderPng(p1.image), p1.avecReperes, 4);
    EXPECT_TRUE(relie1);
    const PageTraitee p2 = redressee("photo_ex2_p2_bruit.jpg");
    const auto [apres2, relie2] = papier::ajouterPageVierge(f(), attendues, casesVierges(p2.image),
                                                            images::encoderPng(p2.image), p2.avecReperes, 4);
    EXPECT_TRUE(relie2);
    masque_ = apres2;
  }
  FichierProjet& f() { return *f_; }

  // A filled page read against the template page its code names.
  PageRemplie lue(const char* fichier) {
    const PageTraitee p = redressee(fichier);
    const auto code = code_page::lireCodePage(p.image);
    EXPECT_TRUE(code) << fichier;
    const int numero = code ? code->page : 1;
    return PageRemplie{.octets = essais::lireFichier(essais::reference(fichier)),
                       .nomFichier = QFileInfo(fichier).fileName(),
                       .typeMime = "image/jpeg",
                       .png = images::encoderPng(p.image),
                       .propositions = masque::lirePage(masque_.pages[size_t(numero - 1)], p.image,
                                                        papier::ciblesMultiples(questionnaire_)),
                       .floue = p.floue,
                       .avecReperes = p.avecReperes};
  }

  const Questionnaire questionnaire_ = exemple::complet();
  Masque masque_;

 private:
  QTemporaryDir dossier_;
  std::optional<FichierProjet> f_;
};

// The ticks drawn by the fixture script, as (target, code).
using Cochees = std::set<std::pair<QString, QString>>;
const Cochees cinqCoches = {{"@consentement", "1"}, {"q-sexe", "2"}, {"q-medias", "2"}, {"q-radio", "4"}, {"q-services#b", "1"}};
const Cochees doubles = {{"@consentement", "1"}, {"q-sexe", "1"}, {"q-sexe", "2"}, {"q-medias", "1"}, {"q-medias", "3"}};

TEST_F(BoutEnBout, ChaqueCaseLueSurLesPhotosDegradees) {
  EXPECT_EQ(masque_.reliees(), 23);
  EXPECT_TRUE(masque_.pages[0].reperes);
  const struct {
    const char* fichier;
    Cochees cochees;
  } photos[] = {
      {"photo_ex1_p1_coche_rot-8.jpg", cinqCoches},    {"photo_ex2_p1_coche_envers.jpg", cinqCoches},
      {"photo_ex2_p1_double_rot-5.jpg", doubles},      {"photo_ex2_p1_rot8_flou.jpg", {}},
      {"photo_ex1_p1_perspective_bruit.jpg", {}},      {"photo_ex1_p1_deformee.jpg", {}},
  };
  for (const auto& photo : photos) {
    SCOPED_TRACE(photo.fichier);
    const PageTraitee p = redressee(photo.fichier);
    Cochees lues;
    for (const ZoneCase& c : masque_.pages[0].cases) {
      const EtatCase etat = masque::etatCase(vision::encreCase(p.image, c.cadre), c.encre);
      EXPECT_NE(etat, EtatCase::douteuse) << c.cible->toStdString() << " " << c.code->toStdString();
      if (etat == EtatCase::cochee) lues.insert({*c.cible, *c.code});
    }
    EXPECT_EQ(lues, photo.cochees);
  }
  // Two ticks on the single choice must be confirmed, two on the multiple
  // choice need not.
  const PageRemplie double1 = lue("photo_ex2_p1_double_rot-5.jpg");
  for (const Proposition& prop : double1.propositions) {
    if (prop.cible == "q-sexe") {
      EXPECT_EQ(prop.valeurs, (QStringList{"1", "2"}));
      EXPECT_TRUE(prop.aConfirmer);
    } else {
      EXPECT_FALSE(prop.aConfirmer) << prop.cible.toStdString();
    }
    if (prop.cible == "q-medias") EXPECT_EQ(prop.valeurs, (QStringList{"1", "3"}));
  }
}

TEST_F(BoutEnBout, FeuillesEnregistreesEtValidees) {
  const struct {
    std::vector<const char*> fichiers;
    qint64 exemplaire;
  } feuilles[] = {
      {{"photo_ex1_p1_coche_rot-8.jpg", "photo_ex1_p2_rot11.jpg"}, 1},
      {{"photo_ex2_p1_coche_envers.jpg", "photo_ex2_p2_bruit.jpg"}, 2},
  };
  const QHash<QString, QString> variables = f().variablesParQuestion();
  for (const auto& feuille : feuilles) {
    SCOPED_TRACE(feuille.exemplaire);
    std::vector<PageRemplie> pages;
    for (const char* fichier : feuille.fichiers) pages.push_back(lue(fichier));
    const LecturePapier l = papier::enregistrerFeuille(f(), "poste-1", feuille.exemplaire, pages);
    EXPECT_EQ(l.aConfirmer(), 0);
    EXPECT_FALSE(l.sansReperes);  // page 2 of copy 1, turned 11°, too
    EXPECT_EQ(l.pages.size(), 2);
    // What the verification screen hands back: the values read, a scale's
    // point as a number.
    QList<QPair<QString, QList<Json>>> valeurs;
    for (const Proposition& p : l.propositions) {
      QList<Json> liste;
      for (const QString& v : p.valeurs)
        liste.append(p.cible == "q-radio" ? papier::valeurLue(v, questionnaire_.langueReference()) : Json(json_souple::utf8(v)));
      valeurs.append({p.cible, liste});
    }
    papier::validerFeuille(f(), {}, questionnaire_, l.repondant, valeurs);
    const QMap<QString, QList<Json>> voulues = {
        {variables.value("q-sexe"), {Json("2")}},
        {variables.value("q-medias"), {Json("2")}},
        {variables.value("q-radio"), {Json(4)}},
        {variables.value("q-services#b"), {Json("1")}},
    };
    EXPECT_EQ(f().reponsesDe(l.repondant), voulues);
    const auto r = f().repondant(l.repondant);
    EXPECT_EQ(r->consentement, true);
    EXPECT_EQ(r->statut, "complet");
    EXPECT_EQ(r->origine, "papier");
    EXPECT_TRUE(papier::lecture(f(), l.repondant)->verifiee);
  }
  EXPECT_EQ(papier::lectures(f()).size(), 2);
}

}  // namespace
}  // namespace tessamuro
