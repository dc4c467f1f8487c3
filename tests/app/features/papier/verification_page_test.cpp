// The verification screen on a project file: a two-page sheet printed from
// the example questionnaire, its template linked box by box with two writing
// areas on page 2, and a reading made up for the case at hand. The layout at
// 1023 and 1024 pixels, the header, the page image and its zones, the fields
// and their labels, choices, typed answers, what confirming writes (and,
// with two boxes left on a question of one answer, does not), and Back.
#include "essais_papier.h"
#include "features/papier/verification_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_collecte.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/page_annotee.h"
#include "design/texte.h"
#include "qt/attendre.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

namespace tessamuro {
namespace {

using namespace essais;

// Text recognition that reads every crop as the same words.
class Lecteur : public Deposant {
 public:
  // Starts out null. reconnaitreTexte still hands it back inside an engaged optional, so by
  // default the screen is told that the recogniser answered but found no words, which leaves the
  // field "À saisir".
  QString lu;
  // One entry per call, in call order. With the two writing areas of page 2 it ends as {"fr",
  // "fr"}.
  QStringList langues;
  // Awaits nothing, so the task has its result at once. The crop is ignored, which is why each
  // writing area receives the same words.
  QCoro::Task<std::optional<QString>> reconnaitreTexte(QByteArray, QString langue) override {
    langues << langue;
    std::optional<QString> t = lu;
    co_return t;
  }
};

// The frame is x, y, width and height on page 2, followed by the question the area answers.
// ExtraitsEtTexteATaper expects crops of twice this size, so changing 200 x 28 here also changes
// the 400 x 56 expected there.
const ZoneTexte zoneAge{{60, 120, 200, 28}, "q-age"};
const ZoneTexte zoneNom{{60, 200, 320, 28}, "q-nom"};

// For ticked boxes only: the last flag stays false. The entries for the two handwritten questions
// set it themselves in propositionsParDefaut.
Proposition proposition(const char* cible, QStringList valeurs, bool aConfirmer = false) {
  return Proposition{QString::fromLatin1(cible), std::move(valeurs), aConfirmer, false};
}

// Consent and "Sexe" ticked twice, a doubtful school row, the rest read.
std::vector<Proposition> propositionsParDefaut() {
  // Three targets are left to confirm (consent, q-sexe and q-services#b), the 3 that the header
  // tests count. q-services#b is doubtful with no box chosen, the others with two.
  return {proposition("@consentement", {"1", "0"}, true), proposition("q-sexe", {"1", "2"}, true),
          proposition("q-medias", {"1"}), proposition("q-radio", {"4"}),
          proposition("q-services#a", {"1"}), proposition("q-services#b", {}, true),
          Proposition{"q-age", {}, false, true}, Proposition{"q-nom", {}, false, true}};
}

// A test calls feuille() to store a sheet, then ouvrir() to load the screen on it. The finders
// below look inside page_, so they work only after ouvrir(). Building the template is costly
// enough in steps to be done once for the suite; each sheet goes into its own project made from
// it.
class Verification : public ::testing::Test {
 protected:
  // The template: page 1's printed boxes linked in order, page 2 with the
  // areas of the age and the village.
  static void SetUpTestSuite() {
    // francais_ belongs to a test object, and none exists yet when the suite is set up, so the
    // language has to be set here as well.
    Langue francais(QLocale::French);
    modele_ = std::make_unique<ProjetPapier>();
    const sortie_pdf::QuestionnaireImprime doc = impression(1, 1);
    // One picture per printed page. feuille() picks from these by index and reuses the second for
    // later pages.
    pages_ = {encoder(pageRemplie(doc, 0, {0, 1, 2, 3})), encoder(pageRemplie(doc, 1))};
    modele_->avec([](FichierProjet& f) {
      // The expected boxes carry the target and code, the drawn ones the position. They are paired
      // by index alone, so both lists must follow the same order.
      const std::vector<CaseAttendue> attendues = masque::casesAttendues(*f.questionnairePublie(), "Oui", "Non");
      const std::vector<QRectF> cases = casesDessinees(impression(1, 1), 0);
      // ASSERT leaves the lambda only, not SetUpTestSuite. On a mismatch the pairing loop and the
      // storing of the template are both skipped.
      ASSERT_EQ(cases.size(), attendues.size());
      PageMasque p1{.image = "p1"};
      for (size_t i = 0; i < cases.size(); ++i) {
        const QRectF& c = cases[i];
        p1.cases.push_back(ZoneCase{{c.x(), c.y(), c.width(), c.height()}, 0, attendues[i].cible, attendues[i].code});
      }
      // Page 2 gets no boxes, only the writing areas. Their order counts: EnTeteEtImage finds the
      // age at index 0 and the village at index 1.
      PageMasque p2{.image = "p2", .zonesTexte = {zoneAge, zoneNom}};
      masque::enregistrerMasque(f, Masque{{p1, p2}, 1});
    });
  }
  // Releases the shared project when the suite ends rather than leaving it to the destruction of
  // statics at program exit.
  static void TearDownTestSuite() { modele_.reset(); }

  // A sheet of the given pages and propositions, stored as the scan tab stores it.
  void feuille(std::vector<Proposition> propositions = propositionsParDefaut(), std::optional<qint64> exemplaire = 3,
               bool floue = true, int nombrePages = 2) {
    // A new project made from the template at each call, so the answers one case writes are not
    // found by the next. Until ouvrir() is called again, page_ still shows the previous sheet.
    projet_ = std::make_unique<ProjetPapier>(ProjetPapier::Copie{*modele_});
    std::vector<PageRemplie> pages;
    // Only the second page can be blurred, so a one-page sheet is never blurred whatever floue
    // says. Three pages give pictures 0, 1, 1, since the index is capped at 1.
    for (int i = 0; i < nombrePages; ++i)
      pages.push_back(PageRemplie{.octets = "source", .nomFichier = QStringLiteral("p%1.jpg").arg(i + 1),
                                  .typeMime = "image/jpeg", .png = pages_[std::size_t(std::min(i, 1))],
                                  .floue = floue && i == 1});
    // The propositions all go on the first page, those for the writing areas of page 2 included.
    // nombrePages must therefore be at least 1.
    pages[0].propositions = std::move(propositions);
    // The reading returned holds the respondent's key, which ouvrir(), reponses() and repondant()
    // use to find the sheet again.
    projet_->avec([&](FichierProjet& f) { lecture_ = papier::enregistrerFeuille(f, "poste-1", exemplaire, pages); });
  }
  VerificationPage& ouvrir(int largeur = 1280, const QString& repondant = {}) {
    // Replaces the previous screen: references returned by earlier calls to ouvrir() dangle from
    // here on. An empty repondant means the sheet just stored.
    page_ = std::make_unique<VerificationPage>(projet_->chemin(), repondant.isEmpty() ? lecture_.repondant : repondant,
                                               appareil_);
    page_->resize(largeur, 800);
    page_->show();
    // The spy is in place before the waiting starts, so a closing signal sent while the page loads
    // would be counted too.
    fermetures_ = std::make_unique<QSignalSpy>(page_.get(), &VerificationPage::fermee);
    // show() returns before the sheet is loaded, as LargeursEtChargement checks. Without this wait
    // the finders would meet the spinner and no fields.
    attendreQue([&] { return page_->charge(); });
    attendre();
    return *page_;
  }
  template <class W = QWidget>
  W* w(const QString& nom) {
    // Gives null when no widget has that name, which the tests use to check that a part of the
    // screen is absent.
    return trouver<W>(*page_, nom);
  }
  // Null when the field is not on screen. etat() and boite() follow the pointer unchecked, so call
  // them only for a field known to be shown.
  QWidget* bloc(const QString& cible) { return w(QStringLiteral("champ-") + cible); }
  QString etat(const QString& cible) { return bloc(cible)->findChild<TmEtiquette*>("etat")->texte(); }
  TmChoix* boite(const QString& cible, const QString& code) {
    // Boxes are named after their answer code, "case-1" for code 1. ChampsEtLibelles takes the
    // code back out of this name.
    return bloc(cible)->findChild<TmChoix*>(QStringLiteral("case-") + code);
  }
  QString sousTitre() {
    // The title is the first visible text of the header and the subtitle the second. value(1)
    // gives an empty string when there is no second text, where an index would be out of range.
    const QStringList t = textesVisibles(*page_->entete());
    return t.value(1);
  }
  // The answers stored, by answer key.
  QHash<QString, QList<Json>> reponses() {
    QHash<QString, QList<Json>> r;
    projet_->avec([&](FichierProjet& f) {
      // Answers are stored by variable, so they are turned back to question keys here. A key is
      // inserted only if its variable has an answer; contains() on the result thus tells whether
      // anything was written for that question.
      const auto variables = f.variablesParQuestion();
      const auto valeurs = f.reponsesDe(lecture_.repondant);
      for (auto it = variables.begin(); it != variables.end(); ++it)
        if (valeurs.contains(it.value())) r.insert(it.key(), valeurs.value(it.value()));
    });
    return r;
  }
  std::optional<Repondant> repondant() {
    std::optional<Repondant> r;
    // Read from the project at each call, so a test sees the status as it stands at that moment,
    // before or after confirming.
    projet_->avec([&](FichierProjet& f) { r = f.repondant(lecture_.repondant); });
    return r;
  }

  // The order of these members matters, since they are destroyed from last to first: the spy goes
  // before the page it watches, and the page before the project and the recogniser it was built
  // on.
  Langue francais_{QLocale::French};
  Lecteur appareil_;
  std::unique_ptr<ProjetPapier> projet_;
  LecturePapier lecture_;
  std::unique_ptr<VerificationPage> page_;
  std::unique_ptr<QSignalSpy> fermetures_;
  static inline std::unique_ptr<ProjetPapier> modele_;
  static inline std::vector<QByteArray> pages_;
};

// Plain text functions, checked without a project or a window, hence TEST and not TEST_F.
TEST(TextesVerification, LibellesEtSousTitre) {
  Langue francais(QLocale::French);
  const struct {
    CaseAttendue boite;
    QString libelle;
  } libelles[] = {
      {{"q-sexe", "1", "Q1 · Homme"}, "Homme"},
      {{"q-services#a", "2", "Q12 · Santé : Insatisfait"}, "Santé : Insatisfait"},
      {{"q-radio", "7", "Q4 · 7", 7}, "7"},
      {{"@consentement", "1", "Oui"}, "Oui"},
      // The consent's label is shown whole, whatever it holds.
      {{"@consentement", "0", "Q1 · Non"}, "Q1 · Non"},
      // Only a leading question number goes.
      {{"q", "1", "Quatre · Q2 · x"}, "Quatre · Q2 · x"},
      {{"q", "1", "Q2 ·x"}, "Q2 ·x"},
  };
  // The prefix dropped is "Q", a number, then a dot with a space on both sides: "Q12 · Santé :
  // Insatisfait" becomes "Santé : Insatisfait", while "Q2 ·x" lacks the second space and stays
  // whole.
  for (const auto& l : libelles) EXPECT_EQ(verification_page::libelleCase(l.boite), l.libelle);
  const struct {
    QLocale::Language langue;
    std::optional<qint64> exemplaire;
    int aConfirmer;
    QString texte;
  } sousTitres[] = {
      {QLocale::French, 3, 2, "Exemplaire n° 3 · 2 à confirmer"},
      {QLocale::French, std::nullopt, 1, "1 à confirmer"},
      {QLocale::French, 5, 0, "Exemplaire n° 5 · Tout est lu"},
      {QLocale::English, 3, 2, "Copy no. 3 · 2 to confirm"},
      {QLocale::English, std::nullopt, 1, "1 to confirm"},
      {QLocale::English, std::nullopt, 0, "All read"},
  };
  for (const auto& s : sousTitres) {
    // Built inside the loop, so each row has its own language and the object is gone before the
    // next row.
    Langue l(s.langue);
    EXPECT_EQ(verification_page::sousTitre(s.exemplaire, s.aConfirmer), s.texte);
  }
}

TEST_F(Verification, LargeursEtChargement) {
  feuille();
  // Before loading, a spinner alone.
  {
    // Built by hand because ouvrir() waits for the loading to end. Nothing lets events run between
    // show() and the checks, so the page is caught still loading.
    VerificationPage avant(projet_->chemin(), lecture_.repondant, appareil_);
    avant.resize(1280, 800);
    avant.show();
    EXPECT_FALSE(avant.charge());
    EXPECT_NE(trouver<TmRoue>(avant, "chargement"), nullptr);
    EXPECT_EQ(trouver<QWidget>(avant, "panneau-champs"), nullptr);
  }
  // 1024 wide: two panes side by side, the button in the header.
  VerificationPage& page = ouvrir(1024);
  // ouvrir() returns once the page is loaded, so by now the spinner must have given way to the
  // panes.
  EXPECT_EQ(w("chargement"), nullptr);
  auto* image = w<QScrollArea>("defilement-image");
  auto* champs = w<QScrollArea>("defilement-champs");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(champs, nullptr);
  EXPECT_EQ(image->width(), champs->width());
  EXPECT_GT(champs->x(), image->x());
  EXPECT_EQ(image->widget()->layout()->contentsMargins(), QMargins(24, 24, 24, 24));
  EXPECT_NE(page.entete()->findChild<TmBouton*>("valider"), nullptr);
  EXPECT_EQ(w("pied"), nullptr);
  EXPECT_EQ(page.entete()->findChild<TmBouton*>("valider")->text(), "Valider et verser dans les données");
  EXPECT_TRUE(page.entete()->findChild<TmBouton*>("valider")->isEnabled());

  // 1023 wide: one column, the image above the fields, the button full
  // width at the foot.
  page.resize(1023, 800);
  // Lets the new layout settle. The widgets are then looked up again by name, since crossing the
  // limit rearranges the screen and the pointers taken at 1024 are not to be relied on.
  attendre();
  // The image no longer scrolls by itself: in one column it shares the scroll area of the fields.
  EXPECT_EQ(w("defilement-image"), nullptr);
  champs = w<QScrollArea>("defilement-champs");
  ASSERT_NE(champs, nullptr);
  EXPECT_EQ(champs->widget()->layout()->contentsMargins(), QMargins(16, 16, 16, 16));
  EXPECT_LT(w("panneau-image")->y(), w("panneau-champs")->y());
  EXPECT_EQ(page.entete()->findChild<TmBouton*>("valider"), nullptr);
  auto* pied = w("pied");
  ASSERT_NE(pied, nullptr);
  auto* valider = pied->findChild<TmBouton*>("valider");
  ASSERT_NE(valider, nullptr);
  EXPECT_EQ(pied->layout()->contentsMargins(), QMargins(16, 16, 16, 16));
  // The foot's two side margins of 16 pixels are taken off the window: 1023 - 32 = 991.
  EXPECT_EQ(valider->width(), page.width() - 32);
  EXPECT_GT(pied->y(), champs->y());
}

TEST_F(Verification, EnTeteEtImage) {
  feuille();
  VerificationPage& page = ouvrir();
  EXPECT_EQ(page.entete()->titre()->texte(), "Questionnaire n° 1");
  // The 3 comes from the default propositions, one for each target flagged there.
  EXPECT_EQ(sousTitre(), "Exemplaire n° 3 · 3 à confirmer");
  EXPECT_EQ(w<TmAlerte>("alerte-floue")->texte(),
            "La photo est floue : vérifiez chaque réponse sur l'image, ou reprenez la feuille.");
  EXPECT_EQ(w<TmAlerte>("alerte-floue")->genre(), TmGenreAlerte::avertissement);
  EXPECT_EQ(w<TmTexte>("note-originale")->texte(), "La photo d'origine reste jointe au questionnaire n° 1.");
  auto* vue = w<TmPageAnnotee>("page-annotee");
  ASSERT_NE(vue, nullptr);
  EXPECT_EQ(vue->nomSemantique(), "Image du questionnaire n° 1");
  EXPECT_LE(vue->width(), 460);
  EXPECT_FALSE(vue->parametres().surZone);
  EXPECT_FALSE(vue->parametres().dessin);
  EXPECT_EQ(vue->parametres().image, page.pages()[0]);
  // Page 1: its 23 linked boxes, those of the targets to confirm in the
  // "to link" colour.
  const std::vector<TmZonePage>& zones = vue->parametres().zones;
  // Consent 2, q-sexe 3, q-medias 3, q-radio 11 (0 to 10) and two rows of q-services with 2 each:
  // 23.
  ASSERT_EQ(zones.size(), 23u);
  // The stored template is the reference: zone i on the image must stand for box i of the page, in
  // the same order.
  const PageMasque p1 = projet_->masqueStocke().pages[0];
  for (size_t i = 0; i < zones.size(); ++i) {
    // The target is optional in a box. Reading it unchecked holds here because SetUpTestSuite
    // links every box of page 1.
    const QString cible = *p1.cases[i].cible;
    const bool aConfirmer = cible == "@consentement" || cible == "q-sexe" || cible == "q-services#b";
    // The colour follows the target, not the single box: all boxes of a question to confirm are
    // shown as "libre", ticked or not. That makes 2 + 3 + 2 = 7 of the 23.
    EXPECT_EQ(zones[i].genre, aConfirmer ? TmGenreZone::libre : TmGenreZone::reliee) << cible.toStdString();
    EXPECT_DOUBLE_EQ(zones[i].x, p1.cases[i].cadre.x);
  }
  // The arrows: the first page has no previous one.
  EXPECT_EQ(w<TmTexte>("numero-page")->texte(), "Page 1 sur 2");
  EXPECT_FALSE(w<TmBoutonIcone>("page-precedente")->isEnabled());
  ASSERT_TRUE(w<TmBoutonIcone>("page-suivante")->isEnabled());
  w<TmBoutonIcone>("page-suivante")->click();
  attendre();
  EXPECT_EQ(page.page(), 1);
  EXPECT_EQ(w<TmTexte>("numero-page")->texte(), "Page 2 sur 2");
  EXPECT_TRUE(w<TmBoutonIcone>("page-precedente")->isEnabled());
  EXPECT_FALSE(w<TmBoutonIcone>("page-suivante")->isEnabled());
  // Looked up again after the page turn, in case the view was replaced along with its picture.
  vue = w<TmPageAnnotee>("page-annotee");
  EXPECT_EQ(vue->parametres().image, page.pages()[1]);
  ASSERT_EQ(vue->parametres().zones.size(), 2u);
  EXPECT_EQ(vue->parametres().zones[0].genre, TmGenreZone::texte);
  EXPECT_DOUBLE_EQ(vue->parametres().zones[1].y, zoneNom.cadre.y);
  w<TmBoutonIcone>("page-precedente")->click();
  attendre();
  EXPECT_EQ(page.page(), 0);
}

TEST_F(Verification, SansFlouUnePageOuPlusDePagesQueLeMasque) {
  // With a single page there is nothing to turn, so the page number and the arrows are left out
  // rather than disabled.
  feuille({proposition("q-sexe", {"1"})}, std::nullopt, false, 1);
  VerificationPage& une = ouvrir();
  EXPECT_EQ(w("alerte-floue"), nullptr);
  EXPECT_EQ(w("numero-page"), nullptr);
  EXPECT_EQ(w("page-suivante"), nullptr);
  EXPECT_EQ(sousTitre(), "Tout est lu");
  EXPECT_EQ(une.pages().size(), 1);

  // Three pictures for a two-page template: the third shows without zones.
  feuille({}, std::nullopt, false, 3);
  // The first screen is destroyed here, so une must not be used below.
  VerificationPage& trois = ouvrir();
  EXPECT_EQ(w<TmTexte>("numero-page")->texte(), "Page 1 sur 3");
  // allerPage counts from 0 while the label counts from 1: index 2 reads "Page 3 sur 3".
  trois.allerPage(2);
  attendre();
  EXPECT_EQ(w<TmTexte>("numero-page")->texte(), "Page 3 sur 3");
  EXPECT_TRUE(w<TmPageAnnotee>("page-annotee")->parametres().zones.empty());
  EXPECT_FALSE(w<TmBoutonIcone>("page-suivante")->isEnabled());
}

TEST_F(Verification, ChampsEtLibelles) {
  feuille();
  VerificationPage& page = ouvrir();
  QStringList cibles, titres;
  for (const VerificationPage::Champ& c : page.champs()) {
    cibles << c.cible;
    titres << c.titre;
  }
  // The fields follow the template, not the question numbers: the boxes of page 1 first, then the
  // writing areas of page 2. That is why Q3 and Q7 come after Q6.
  EXPECT_EQ(cibles, (QStringList{"@consentement", "q-sexe", "q-medias", "q-radio", "q-services#a", "q-services#b",
                                 "q-age", "q-nom"}));
  // A row of a grid question has its own field, titled with the question and then the row, as in
  // "Q6. Satisfaction par service : Santé".
  EXPECT_EQ(titres, (QStringList{"Consentement", "Q1. Sexe", "Q2. Quels médias suivez-vous ?",
                                 "Q4. Confiance dans la radio", "Q6. Satisfaction par service : Santé",
                                 "Q6. Satisfaction par service : École", "Q3. Âge", "Q7. Nom du village"}));
  const struct {
    QString cible;
    QStringList libelles;
    bool multiple;
    QStringList choisis;
    QString etat;
    bool note;
  } blocs[] = {
      {"@consentement", {"Oui", "Non"}, false, {"1", "0"}, "À confirmer", true},
      {"q-sexe", {"Homme", "Femme", "Refus"}, false, {"1", "2"}, "À confirmer", true},
      {"q-medias", {"Radio", "Télévision", "Autre"}, true, {"1"}, "Lu", false},
      {"q-radio", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, false, {"4"}, "Lu", false},
      {"q-services#b", {"École : Satisfait", "École : Insatisfait"}, false, {}, "À confirmer", true},
  };
  for (const auto& b : blocs) {
    SCOPED_TRACE(b.cible.toStdString());
    QWidget* champ = bloc(b.cible);
    ASSERT_NE(champ, nullptr);
    // cibles and titres were filled together, so a target's index in one finds its title in the
    // other.
    EXPECT_EQ(champ->findChild<TmTexte*>("titre")->texte(), titres[int(cibles.indexOf(b.cible))]);
    QStringList libelles, choisis;
    for (TmChoix* c : champ->findChildren<TmChoix*>()) {
      libelles << c->nom();
      EXPECT_EQ(c->parametres().multiple, b.multiple);
      // Cuts the five characters of "case-" and leaves the code: "case-10" gives "10".
      if (c->parametres().choisi) choisis << c->objectName().mid(5);
    }
    EXPECT_EQ(libelles, b.libelles);
    // Same size and every code present: the chosen boxes are compared without regard to their
    // order on screen.
    EXPECT_EQ(choisis.size(), b.choisis.size());
    for (const QString& code : b.choisis) EXPECT_TRUE(choisis.contains(code)) << code.toStdString();
    EXPECT_EQ(etat(b.cible), b.etat);
    auto* note = champ->findChild<TmTexte*>("note-confirmer");
    EXPECT_EQ(note != nullptr, b.note);
    if (note) EXPECT_EQ(note->texte(), "Case à moitié remplie, ou plusieurs cases cochées : vérifiez sur l'image.");
  }
  EXPECT_EQ(bloc("q-sexe")->findChild<TmEtiquette*>("etat")->genre(), TmGenreEtiquette::avertissement);
  EXPECT_EQ(bloc("q-medias")->findChild<TmEtiquette*>("etat")->genre(), TmGenreEtiquette::succes);

  // Takes over from francais_ until the test ends. The screen is opened again, so its texts are
  // built in English from the start.
  Langue anglais(QLocale::English);
  feuille();
  ouvrir();
  EXPECT_EQ(bloc("@consentement")->findChild<TmTexte*>("titre")->texte(), "Consent");
  EXPECT_EQ(boite("@consentement", "1")->nom(), "Yes");
  EXPECT_EQ(etat("@consentement"), "To confirm");
  EXPECT_EQ(etat("q-medias"), "Read");
  EXPECT_EQ(etat("q-age"), "To type");
  EXPECT_EQ(sousTitre(), "Copy no. 3 · 3 to confirm");
}

TEST_F(Verification, Choisir) {
  const struct {
    const char* cible;
    QStringList lues;
    const char* touchee;
    QStringList apres;
  } cas[] = {
      // One answer: the tapped box alone, or none when it was the only one.
      {"q-sexe", {"1", "2"}, "2", {"2"}},
      {"q-sexe", {"1"}, "1", {}},
      {"q-sexe", {"1"}, "9", {"9"}},
      {"q-sexe", {}, "2", {"2"}},
      {"@consentement", {"1", "0"}, "0", {"0"}},
      // Several answers: each box toggles; one ticked by hand comes last.
      {"q-medias", {"2"}, "1", {"2", "1"}},
      {"q-medias", {"1", "2"}, "1", {"2"}},
      {"q-medias", {"1"}, "1", {}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.cible) + " " + c.touchee);
    // q-radio is a second field to confirm that the tap does not touch. It shows that only the
    // tapped field is settled: the header goes from 2 to 1, never to "Tout est lu".
    feuille({proposition(c.cible, c.lues, true), proposition("q-radio", {"4"}, true)});
    VerificationPage& page = ouvrir();
    EXPECT_EQ(sousTitre(), "Exemplaire n° 3 · 2 à confirmer");
    // Kept to compare addresses after the tap: the field's widget must be the same object, updated
    // and not replaced. What lies inside it is looked up again by name.
    QWidget* avant = bloc(c.cible);
    boite(c.cible, c.touchee)->click();
    attendre();
    EXPECT_EQ(page.valeurs(c.cible), c.apres);
    // Any tap marks the field as corrected and settles it, even one that leaves no box ticked, as
    // when "1" is tapped on {"1"}.
    EXPECT_TRUE(page.corrigees().contains(c.cible));
    EXPECT_FALSE(page.aConfirmer().contains(c.cible));
    // The field, the header and the zones follow, in place.
    EXPECT_EQ(bloc(c.cible), avant);
    EXPECT_EQ(etat(c.cible), "Corrigé");
    EXPECT_EQ(bloc(c.cible)->findChild<TmEtiquette*>("etat")->genre(), TmGenreEtiquette::neutre);
    EXPECT_EQ(bloc(c.cible)->findChild<TmTexte*>("note-confirmer"), nullptr);
    EXPECT_EQ(boite(c.cible, c.touchee)->parametres().choisi, c.apres.contains(c.touchee));
    EXPECT_EQ(sousTitre(), "Exemplaire n° 3 · 1 à confirmer");
    int libres = 0;
    for (const TmZonePage& z : w<TmPageAnnotee>("page-annotee")->parametres().zones)
      if (z.genre == TmGenreZone::libre) ++libres;
    // The 11 boxes of q-radio, 0 to 10. With q-sexe as the tapped question, its 3 boxes were
    // "libre" as well before the tap, 14 in all.
    EXPECT_EQ(libres, 11);  // the scale's boxes, still to confirm
  }
}

// Made again under the user's hands, the screen keeps their place: a box
// far down the fields, ticked by a click then by Space, keeps the focus and
// the fields stay scrolled where they were; the answer being typed keeps the
// focus and the caret as the window crosses into the narrow layout and back.
TEST_F(Verification, LaPlaceDeLUtilisateurTientAuxReconstructions) {
  feuille();
  // Not opened with ouvrir(): focus needs an active window, and the lower height of 600 makes the
  // fields long enough to scroll.
  page_ = std::make_unique<VerificationPage>(projet_->chemin(), lecture_.repondant, appareil_);
  page_->resize(1280, 600);
  montrerActive(*page_);
  attendreQue([&] { return page_->charge(); });
  attendre();
  // Looked up at each use rather than held, since the widgets may be made again between two steps.
  const auto champs = [&] { return w<QScrollArea>("defilement-champs"); };
  const auto ecole = [&] { return boite("q-services#b", "1"); };
  ASSERT_NE(champs(), nullptr);
  ASSERT_NE(ecole(), nullptr);
  champs()->ensureWidgetVisible(ecole());
  attendre();
  const int bas = decalage(champs());
  // At offset 0 the checks below would pass even if the fields jumped back to the top, so the
  // starting point must be scrolled.
  ASSERT_GT(bas, 0);

  cliquerSouris(ecole());
  EXPECT_EQ(page_->valeurs("q-services#b"), QStringList{"1"});
  EXPECT_EQ(decalage(champs()), bas);
  EXPECT_EQ(QApplication::focusWidget(), ecole());
  // The key goes to whatever holds the focus, so the answer changes only if that is the live box.
  // The tick was the only one of the row, and Space takes it off again.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  attendre();
  EXPECT_EQ(page_->valeurs("q-services#b"), QStringList{});
  EXPECT_EQ(decalage(champs()), bas);
  EXPECT_EQ(QApplication::focusWidget(), ecole());

  const auto saisie = [&] { return bloc("q-nom")->findChild<TmChamp*>("reponse-saisie")->editeur(); };
  champs()->ensureWidgetVisible(saisie());
  attendre();
  cliquerSouris(saisie());
  frapper("Kati");
  // Moves the caret from 4, the end of "Kati", to 3. A caret put back at the start or at the end
  // by a rebuild would then show.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  ASSERT_EQ(QApplication::focusWidget(), saisie());
  ASSERT_EQ(caret(), 3);
  // 1000 is below the limit of 1024 and gives the narrow layout, then 1280 brings the wide one
  // back: each crossing is checked.
  for (const int largeur : {1000, 1280}) {
    SCOPED_TRACE(largeur);
    page_->resize(largeur, 600);
    attendre();
    EXPECT_EQ(w("pied") != nullptr, largeur < 1024);
    EXPECT_EQ(QApplication::focusWidget(), saisie());
    EXPECT_EQ(caret(), 3);
    EXPECT_EQ(page_->texte("q-nom")->texte(), "Kati");
    // Still in sight, though the layout changed under the offset kept.
    const QRect vu(saisie()->mapTo(champs()->viewport(), QPoint(0, 0)), saisie()->size());
    EXPECT_TRUE(champs()->viewport()->rect().intersects(vu)) << decalage(champs());
  }
}

// The arrow pressed to turn to the first or the last page is disabled
// there: the keyboard goes on from the other arrow, and Space turns back.
TEST_F(Verification, LesFlechesDesPagesGardentLeClavier) {
  feuille();
  page_ = std::make_unique<VerificationPage>(projet_->chemin(), lecture_.repondant, appareil_);
  page_->resize(1280, 600);
  montrerActive(*page_);
  attendreQue([&] { return page_->charge(); });
  attendre();
  // On a two-page sheet one press reaches the last page, where this same arrow is disabled and can
  // no longer hold the focus.
  cliquerSouris(w<TmBoutonIcone>("page-suivante"));
  ASSERT_EQ(page_->page(), 1);
  EXPECT_EQ(QApplication::focusWidget(), w<TmBoutonIcone>("page-precedente"));
  // The comparison above would also pass if both sides were null, and keyClick needs a widget to
  // send the key to.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  attendre();
  EXPECT_EQ(page_->page(), 0);
  EXPECT_EQ(QApplication::focusWidget(), w<TmBoutonIcone>("page-suivante"));
}

TEST_F(Verification, ValiderEcritLesReponses) {
  // Covers each kind of answer at once: a choice to settle, several choices, a scale, a grid row
  // filled and one left empty. The two typed answers are added below.
  feuille({proposition("@consentement", {"1"}), proposition("q-sexe", {"1", "2"}, true), proposition("q-medias", {"2"}),
           proposition("q-radio", {"4"}), proposition("q-services#a", {"2"}), proposition("q-services#b", {})});
  VerificationPage& page = ouvrir();
  // The tap replaces the two ticks of q-sexe with "2". Left as they were, they would stop the
  // confirmation.
  boite("q-sexe", "2")->click();
  boite("q-medias", "1")->click();
  attendre();
  // Typed the French way, with a space between thousands and a decimal comma. It must be stored as
  // the number 1234.5, not as text.
  taper(bloc("q-age")->findChild<TmChamp*>("reponse-saisie"), "1 234,5");
  taper(bloc("q-nom")->findChild<TmChamp*>("reponse-saisie"), "  Kati  ");
  page.entete()->findChild<TmBouton*>("valider")->click();
  attendre();
  ASSERT_EQ(fermetures_->size(), 1);
  // The signal's argument tells how the screen closed: true after confirming, false after Back.
  EXPECT_EQ(fermetures_->first().first().toBool(), true);
  const QHash<QString, QList<Json>> r = reponses();
  EXPECT_EQ(r.value("q-sexe"), QList<Json>{Json("2")});
  // Kept in the order of choosing: "2" was read from the sheet, "1" was ticked afterwards.
  EXPECT_EQ(r.value("q-medias"), (QList<Json>{Json("2"), Json("1")}));
  // An answer on the scale is stored as a number, whereas the codes of the other choices stay
  // strings.
  EXPECT_EQ(r.value("q-radio"), QList<Json>{Json(4)});
  EXPECT_EQ(r.value("q-services#a"), QList<Json>{Json("2")});
  EXPECT_EQ(r.value("q-age"), QList<Json>{Json(1234.5)});
  EXPECT_EQ(r.value("q-nom"), QList<Json>{Json("Kati")});
  // A row left without choice writes nothing.
  EXPECT_FALSE(r.contains("q-services#b"));
  // q-sexe, q-medias, q-radio, q-services#a, q-age and q-nom. The consent is not among the
  // answers: it is kept on the respondent, checked next.
  EXPECT_EQ(r.size(), 6);
  const std::optional<Repondant> rep = repondant();
  EXPECT_EQ(rep->consentement, true);
  EXPECT_EQ(rep->statut, "complet");
  projet_->avec([&](FichierProjet& f) {
    EXPECT_TRUE(papier::lecture(f, lecture_.repondant)->verifiee);
    // The first entry is the latest one: before confirming, the same call gives "papier_numerise".
    const ActionJournal e = f.historique().first();
    EXPECT_EQ(e.action, "papier_verifie");
    // The corrected keys come out sorted, q-medias before q-sexe although q-sexe was tapped first.
    // The answers typed into empty fields are not listed.
    EXPECT_EQ(json_souple::versTexte(e.detail),
              "{\"repondant\":\"" + lecture_.repondant + "\",\"corrigees\":[\"q-medias\",\"q-sexe\"]}");
  });
}

TEST_F(Verification, TexteQuiNEstPasUnNombreEtZoneVide) {
  feuille({proposition("q-sexe", {"1"})}, std::nullopt, false);
  VerificationPage& page = ouvrir();
  // Not readable as a number, so the age is stored as the text typed, with the spaces around it
  // removed.
  taper(bloc("q-age")->findChild<TmChamp*>("reponse-saisie"), " vingt ans ");
  page.valider();
  attendre();
  ASSERT_EQ(fermetures_->size(), 1);
  const QHash<QString, QList<Json>> r = reponses();
  EXPECT_EQ(r.value("q-age"), QList<Json>{Json("vingt ans")});
  // A writing area left empty stores no answer at all, not an empty string.
  EXPECT_FALSE(r.contains("q-nom"));
  EXPECT_EQ(r.value("q-sexe"), QList<Json>{Json("1")});
}

TEST_F(Verification, RetourNEcritRien) {
  feuille();
  VerificationPage& page = ouvrir();
  // One tap and one typed answer, so both kinds of change are pending when Back is pressed.
  boite("q-sexe", "2")->click();
  attendre();
  taper(bloc("q-age")->findChild<TmChamp*>("reponse-saisie"), "40");
  page.entete()->findChild<TmBoutonIcone*>("retour")->click();
  attendre();
  ASSERT_EQ(fermetures_->size(), 1);
  EXPECT_EQ(fermetures_->first().first().toBool(), false);
  EXPECT_TRUE(reponses().isEmpty());
  // The status the sheet had once stored by the scan. Only confirming moves it to "complet".
  EXPECT_EQ(repondant()->statut, "brouillon");
  EXPECT_FALSE(repondant()->consentement);
  projet_->avec([&](FichierProjet& f) {
    EXPECT_FALSE(papier::lecture(f, lecture_.repondant)->verifiee);
    EXPECT_EQ(f.historique().first().action, "papier_numerise");
  });
}

// Two boxes still chosen on a question of one answer (and on the consent):
// they go back to "To confirm", nothing is written, every choice stays.
TEST_F(Verification, DeuxCasesSurUneQuestionAUneReponse) {
  // None of these is flagged as doubtful, so the screen opens with nothing to confirm and the
  // double ticks are caught only on confirming. q-medias takes several answers, so its two boxes
  // are in order.
  feuille({proposition("@consentement", {"1", "0"}), proposition("q-sexe", {"1"}), proposition("q-medias", {"1", "2"}),
           proposition("q-services#a", {"1", "2"})},
          std::nullopt, false);
  VerificationPage& page = ouvrir(1023);
  EXPECT_EQ(sousTitre(), "Tout est lu");
  // "Femme" ticked by hand besides "Homme" is impossible: a tap replaces.
  boite("q-sexe", "2")->click();
  attendre();
  EXPECT_EQ(page.valeurs("q-sexe"), QStringList{"2"});
  w("pied")->findChild<TmBouton*>("valider")->click();
  attendre();
  EXPECT_TRUE(fermetures_->isEmpty());
  // Exactly the two fields at fault: q-sexe, settled by the tap, and q-medias, which allows two
  // boxes, are left alone.
  EXPECT_EQ(page.aConfirmer(), (QSet<QString>{"@consentement", "q-services#a"}));
  EXPECT_EQ(etat("@consentement"), "À confirmer");
  EXPECT_EQ(etat("q-services#a"), "À confirmer");
  EXPECT_EQ(etat("q-medias"), "Lu");
  EXPECT_NE(bloc("@consentement")->findChild<TmTexte*>("note-confirmer"), nullptr);
  EXPECT_EQ(sousTitre(), "2 à confirmer");
  EXPECT_EQ(page.valeurs("@consentement"), (QStringList{"1", "0"}));
  EXPECT_EQ(page.valeurs("q-services#a"), (QStringList{"1", "2"}));
  EXPECT_TRUE(boite("@consentement", "0")->parametres().choisi);
  // Being sent back to the fields is not an error of the project: the alert stays away and the
  // fields remain usable.
  EXPECT_FALSE(page.erreur());
  EXPECT_EQ(w("erreur"), nullptr);
  EXPECT_TRUE(reponses().isEmpty());
  EXPECT_EQ(repondant()->statut, "brouillon");
  projet_->avec([&](FichierProjet& f) { EXPECT_EQ(f.historique().first().action, "papier_numerise"); });
  // The first field to confirm is brought into view.
  auto* defilement = w<QScrollArea>("defilement-champs");
  // The top of the field measured from the top of the visible part; between 0 and the viewport's
  // height means it can be seen.
  const QPoint haut = bloc("@consentement")->mapTo(defilement->viewport(), QPoint(0, 0));
  EXPECT_GE(haut.y(), 0);
  EXPECT_LT(haut.y(), defilement->viewport()->height());

  // Once settled, the sheet goes in.
  boite("@consentement", "1")->click();
  boite("q-services#a", "2")->click();
  attendre();
  EXPECT_EQ(sousTitre(), "Tout est lu");
  w("pied")->findChild<TmBouton*>("valider")->click();
  attendre();
  ASSERT_EQ(fermetures_->size(), 1);
  EXPECT_EQ(repondant()->consentement, true);
  EXPECT_EQ(reponses().value("q-services#a"), QList<Json>{Json("2")});
  EXPECT_EQ(reponses().value("q-medias"), (QList<Json>{Json("1"), Json("2")}));
}

TEST_F(Verification, ExtraitsEtTexteATaper) {
  feuille();
  VerificationPage& page = ouvrir();
  ASSERT_EQ(page.extraits().size(), 2);
  const QImage age = QImage::fromData(page.extraits().value("q-age"), "PNG");
  // The area is 200 x 28 in the template and the crop has twice as many pixels each way. The
  // village's 320 x 28 gives 640 x 56.
  EXPECT_EQ(age.size(), QSize(400, 56));
  EXPECT_EQ(QImage::fromData(page.extraits().value("q-nom"), "PNG").size(), QSize(640, 56));
  QWidget* champ = bloc("q-age");
  auto* extrait = champ->findChild<QWidget*>("extrait");
  ASSERT_NE(extrait, nullptr);
  // findChild looks for a QWidget, so the accessible name has to be reached by a cast to the other
  // base, which gives null if the widget lacks it.
  ASSERT_NE(dynamic_cast<TmSemantique*>(extrait), nullptr);
  EXPECT_EQ(dynamic_cast<TmSemantique*>(extrait)->nomSemantique(), "Réponse écrite à la main : Q3. Âge");
  // The crop may be shown at another size but must keep its shape: 56 / 400 = 0.14, give or take
  // 0.01 for whole pixels.
  EXPECT_NEAR(double(extrait->height()) / extrait->width(), 56.0 / 400, 0.01);
  EXPECT_EQ(etat("q-age"), "À saisir");
  auto* saisie = champ->findChild<TmChamp*>("reponse-saisie");
  EXPECT_EQ(saisie->lignes(), 2);
  EXPECT_TRUE(textesVisibles(*saisie).contains("Réponse saisie"));
  EXPECT_EQ(saisie->texteFantome(), "Recopiez la réponse écrite, telle quelle.");
  // The recogniser was asked for both areas, as the languages below show, but returned no words:
  // nothing is filled in and the state stays "À saisir".
  EXPECT_TRUE(page.texte("q-age")->texte().isEmpty());
  EXPECT_EQ(appareil_.langues, (QStringList{"fr", "fr"}));
}

TEST_F(Verification, TexteProposeParLAppareil) {
  // Must be set before ouvrir(), since the areas are read while the page loads.
  appareil_.lu = "  Kati  ";
  // No proposition is given at all, yet both writing fields appear: they come from the template's
  // areas.
  feuille({}, std::nullopt, false);
  VerificationPage& page = ouvrir();
  EXPECT_EQ(page.proposes(), (QSet<QString>{"q-age", "q-nom"}));
  EXPECT_EQ(page.texte("q-nom")->texte(), "Kati");
  EXPECT_EQ(etat("q-nom"), "Texte proposé");
  EXPECT_EQ(bloc("q-nom")->findChild<TmChamp*>("reponse-saisie")->texteFantome(),
            "Texte lu par l'appareil, à relire mot à mot.");
  // The user wipes a suggestion. The age is then neither stored nor listed among the corrected
  // answers, while the suggestion kept for the village is both.
  page.texte("q-age")->setTexte("");
  page.valider();
  attendre();
  ASSERT_EQ(fermetures_->size(), 1);
  EXPECT_EQ(reponses().value("q-nom"), QList<Json>{Json("Kati")});
  EXPECT_FALSE(reponses().contains("q-age"));
  // A suggested text confirmed counts as corrected.
  projet_->avec([&](FichierProjet& f) {
    EXPECT_EQ(json_souple::versTexte(f.historique().first().detail),
              "{\"repondant\":\"" + lecture_.repondant + "\",\"corrigees\":[\"q-nom\"]}");
  });
}

TEST_F(Verification, ErreursDeProjet) {
  // No such reading: the error alert alone, the button disabled.
  feuille();
  // The project itself is sound and only the respondent's key is unknown. The page still counts as
  // loaded, otherwise ouvrir() would go on waiting.
  VerificationPage& sans = ouvrir(1280, "inconnu");
  EXPECT_EQ(w<TmAlerte>("erreur")->texte(), "Le projet n'a pas pu être lu ou enregistré.");
  EXPECT_TRUE(sans.champs().empty());
  EXPECT_FALSE(sans.entete()->findChild<TmBouton*>("valider")->isEnabled());
  EXPECT_EQ(sans.entete()->titre()->texte(), "Questionnaire n° 0");

  // The file goes bad before confirming: the alert takes the fields' place
  // for good, the screen stays, nothing was written.
  feuille({proposition("q-sexe", {"1"})});
  VerificationPage& page = ouvrir();
  boite("q-sexe", "2")->click();
  attendre();
  // Taken after the tap and before confirming. These bytes are put back at the end so the project
  // can be read again.
  const QByteArray sain = lireFichier(projet_->chemin());
  {
    // The block closes the file, which flushes the bytes to disk before the page tries to use it.
    QFile f(projet_->chemin());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
  }
  page.entete()->findChild<TmBouton*>("valider")->click();
  attendre();
  EXPECT_TRUE(fermetures_->isEmpty());
  EXPECT_TRUE(page.erreur());
  ASSERT_NE(w<TmAlerte>("erreur"), nullptr);
  EXPECT_EQ(bloc("q-sexe"), nullptr);
  EXPECT_FALSE(page.entete()->findChild<TmBouton*>("valider")->isEnabled());
  {
    // reponses() and repondant() open the project, so it needs its content back first. They then
    // read the state from just before confirming, which shows that the tap alone had stored
    // nothing.
    QFile f(projet_->chemin());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(sain);
  }
  EXPECT_TRUE(reponses().isEmpty());
  EXPECT_EQ(repondant()->statut, "brouillon");
}

}  // namespace
}  // namespace tessamuro
