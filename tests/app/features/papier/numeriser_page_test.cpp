// The paper screen's scan and to-check tabs on real project files, the
// committed photos and printed pages: a sheet photographed page by page
// (cancelled, not found, read, blurred), photos and PDF files attached and
// read p at a time or sorted by their page codes (with every line of the
// sorting's report), and the cards of the sheets waiting to be checked.
#include "essais_papier.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "qt/attendre.h"
#include "qt/pdf_fabrique.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

namespace tessamuro {
namespace {

using namespace essais;

// The texts the screen's message takes one after the other while a task
// runs (each change once), and the progress texts it shows.
class Releve {
 public:
  explicit Releve(const PapierPage& page) : page_(page) {
    QObject::connect(&minuterie_, &QTimer::timeout, [this] { relever(); });
    minuterie_.start(0);
  }
  void relever() {
    const QString m = page_.message() ? page_.message()->first : QString();
    if (!m.isEmpty() && (messages.isEmpty() || messages.last() != m)) messages << m;
    const QString o = page_.occupation().value_or(QString());
    if (!o.isEmpty() && (occupations.isEmpty() || occupations.last() != o)) occupations << o;
  }
  QStringList messages;
  QStringList occupations;

 private:
  const PapierPage& page_;
  QTimer minuterie_;
};

QByteArray photo(const char* nom) { return lireFichier(reference(QString::fromLatin1(nom))); }

// A template of `pages` pages, each with one linked box, stored as it is.
void poserMasque(const ProjetPapier& projet, int pages) {
  Masque m;
  for (int i = 0; i < pages; ++i)
    m.pages.push_back(PageMasque{.image = QStringLiteral("img-%1").arg(i),
                                 .cases = {ZoneCase{{300, 300, 9, 9}, 0, QStringLiteral("q-sexe"), QStringLiteral("1")}}});
  projet.avec([&](FichierProjet& f) {
    m.version = f.versionPubliee();
    masque::enregistrerMasque(f, m);
  });
}

class Numerisation : public ::testing::Test {
 protected:
  // The project the photos were printed for, with the template made from
  // the two printed blank pages; each test works on a copy.
  static void SetUpTestSuite() {
    Langue francais(QLocale::French);
    modele_ = projetImprime();
    for (const QByteArray& p : pagesImprimees(exemple::complet())) ajouterPageVierge(*modele_, p);
  }
  static void TearDownTestSuite() { modele_.reset(); }

  PapierPage& ouvrir(const ProjetPapier& projet, PapierPage::Onglet onglet = PapierPage::Onglet::numeriser,
                     int largeur = 1280) {
    page_ = std::make_unique<PapierPage>(projet.chemin(), appareil_, QStringLiteral("poste-1"));
    page_->resize(largeur, 720);
    page_->show();
    page_->choisirOnglet(onglet);
    attendre();
    return *page_;
  }
  template <class W = QWidget>
  W* w(const QString& nom) {
    return trouver<W>(*page_, nom);
  }
  QString message() const { return page_->message() ? page_->message()->first : QString(); }
  // A button of the scan tab clicked with the mouse, then the task it starts
  // waited for until its message shows (a bound against a hang, not a timing).
  void cliquerPuisAttendre(const char* bouton) {
    auto* b = w<TmBouton>(QString::fromLatin1(bouton));
    ASSERT_NE(b, nullptr) << bouton;
    ASSERT_TRUE(b->isEnabled());
    cliquerSouris(b);
    QElapsedTimer montre;
    montre.start();
    while ((page_->occupation() || !page_->message()) && montre.elapsed() < 120000) attendre();
    attendre();
    ASSERT_TRUE(page_->message()) << bouton;
    ASSERT_FALSE(page_->occupation());
  }
  TmGenreAlerte genre() const { return page_->message()->second; }
  static int repondants(const ProjetPapier& projet) {
    int n = 0;
    projet.avec([&](FichierProjet& f) { n = int(f.repondants().size()); });
    return n;
  }
  // The source files of each stored sheet, in respondent order.
  static QList<QStringList> originaux(const ProjetPapier& projet) {
    QList<QStringList> noms;
    projet.avec([&](FichierProjet& f) {
      for (const LecturePapier& l : papier::lectures(f)) {
        QStringList n;
        for (const PieceJointe& p : f.piecesJointesDe(l.repondant))
          if (l.originaux.contains(p.id)) n << p.nomFichier;
        noms << n;
      }
    });
    return noms;
  }

  Langue francais_{QLocale::French};
  Deposant appareil_;
  std::unique_ptr<PapierPage> page_;
  static inline std::unique_ptr<ProjetPapier> modele_;
};

TEST_F(Numerisation, TextesDeLOnglet) {
  const struct {
    QLocale::Language langue;
    int pages;
    QString aide;
  } aides[] = {
      {QLocale::French, 1, "Photographiez la feuille remplie. Chaque feuille devient un entretien en attente de vérification."},
      {QLocale::French, 3,
       "Photographiez les 3 pages de la feuille remplie, dans l'ordre. Chaque feuille devient un entretien en attente de "
       "vérification."},
      {QLocale::English, 1, "Photograph the filled sheet. Each sheet becomes an interview waiting to be checked."},
      {QLocale::English, 2,
       "Photograph the 2 pages of the filled sheet, in order. Each sheet becomes an interview waiting to be checked."},
  };
  for (const auto& a : aides) {
    Langue l(a.langue);
    EXPECT_EQ(papier_page::aideNumeriser(a.pages), a.aide);
  }
  const struct {
    QLocale::Language langue;
    int aConfirmer;
    QString texte;
  } numerises[] = {
      {QLocale::French, 0,
       "Questionnaire n° 7 numérisé. Toutes les réponses ont été lues. Vérifiez-le dans l'onglet « À vérifier »."},
      {QLocale::French, 1, "Questionnaire n° 7 numérisé. 1 réponse est à confirmer. Vérifiez-le dans l'onglet « À vérifier »."},
      {QLocale::French, 4,
       "Questionnaire n° 7 numérisé. 4 réponses sont à confirmer. Vérifiez-le dans l'onglet « À vérifier »."},
      {QLocale::English, 0, "Questionnaire no. 7 scanned. All answers were read. Check it in the \"To check\" tab."},
      {QLocale::English, 1, "Questionnaire no. 7 scanned. 1 answer needs confirming. Check it in the \"To check\" tab."},
      {QLocale::English, 4, "Questionnaire no. 7 scanned. 4 answers need confirming. Check it in the \"To check\" tab."},
  };
  for (const auto& n : numerises) {
    Langue l(n.langue);
    EXPECT_EQ(papier_page::messageNumerise(7, n.aConfirmer), n.texte);
  }
  const struct {
    QLocale::Language langue;
    int lus;
    QString texte;
  } lus[] = {
      {QLocale::French, 0, "Aucun questionnaire n'a pu être lu."},
      {QLocale::French, 1, "1 questionnaire lu, à vérifier."},
      {QLocale::French, 2, "2 questionnaires lus, à vérifier."},
      {QLocale::English, 0, "No questionnaire could be read."},
      {QLocale::English, 1, "1 questionnaire read, to be checked."},
      {QLocale::English, 2, "2 questionnaires read, to be checked."},
  };
  for (const auto& n : lus) {
    Langue l(n.langue);
    EXPECT_EQ(papier_page::messageLus(n.lus), n.texte);
  }
  EXPECT_EQ(papier_page::messagePagesIncompletes(1, 3),
            "1 page reçue, pour des questionnaires de 3 pages : les dernières pages, incomplètes, ne sont pas lues.");
  Langue anglais(QLocale::English);
  EXPECT_EQ(papier_page::messagePagesIncompletes(7, 3),
            "7 pages received, for questionnaires of 3 pages: the last, incomplete pages are not read.");
  EXPECT_EQ(papier_page::ligneManquantes(3, {2, 4}), "Copy no. 3: page(s) 2, 4 missing. Scan them, then attach all its "
                                                     "pages again.");
  // Why a picture is not stored as page 2 of a sheet of project "p", version 4.
  const struct {
    std::optional<CodePage> code;
    std::optional<qint64> exemplaire;
    QString raison;
  } refus[] = {
      {std::nullopt, std::nullopt,
       "no readable QR code of this questionnaire on the page: take the photo again, the whole page in the frame, "
       "sharp and well lit."},
      {CodePage{"autre", 4, 2, std::nullopt}, std::nullopt, "it is a page from another questionnaire."},
      {CodePage{"p", 5, 2, 1}, 1, "it was printed for version 5 of the questionnaire; the template is for version 4."},
      {CodePage{"p", 4, 1, std::nullopt}, std::nullopt, "it is page 1 of the questionnaire, not page 2: put the pages in order."},
      {CodePage{"p", 4, 2, 3}, 2, "it belongs to copy no. 3."},
  };
  for (const auto& r : refus) EXPECT_EQ(papier_page::refusPage(r.code, "p", 4, 2, r.exemplaire), r.raison);
  EXPECT_FALSE(papier_page::refusPage(CodePage{"p", 4, 2, std::nullopt}, "p", 4, 2, std::nullopt));
  EXPECT_FALSE(papier_page::refusPage(CodePage{"p", 4, 2, 3}, "p", 4, 2, std::nullopt));
  EXPECT_EQ(papier_page::messageFeuilleRefusee(2, papier_page::refusDejaJointe(5)),
            "Page 2: this photo is already attached to questionnaire no. 5. The sheet was not kept.");
  EXPECT_EQ(papier_page::ligneRefus("b.png", "it is a page from another questionnaire."),
            "b.png: it is a page from another questionnaire.");
  Langue francais(QLocale::French);
  EXPECT_EQ(papier_page::messageFeuilleRefusee(1, *papier_page::refusPage(CodePage{"p", 5, 1, 1}, "p", 4, 1, 1)),
            "Page 1 : elle a été imprimée pour la version 5 du questionnaire ; le masque est celui de la version 4. "
            "La feuille n'a pas été gardée.");
  EXPECT_EQ(papier_page::ligneRefus("b.png", papier_page::refusDejaJointe(5)),
            "b.png : cette photo est déjà jointe au questionnaire n° 5.");
}

TEST_F(Numerisation, LOngletSelonLeMasque) {
  // No template yet: the warning instead of the buttons; the lock alert always.
  ProjetPapier vide;
  ouvrir(vide);
  ASSERT_NE(w("vue-numeriser"), nullptr);
  EXPECT_EQ(w("aide-numeriser"), nullptr);  // no "0 pages" to photograph
  EXPECT_EQ(w("numeriser-feuille"), nullptr);
  EXPECT_EQ(w("joindre-remplis"), nullptr);
  EXPECT_EQ(w<TmAlerte>("alerte-masque")->texte(), "Faites d'abord le masque à partir du questionnaire vierge.");
  EXPECT_EQ(w<TmAlerte>("alerte-photo")->texte(),
            "La photo d'origine est gardée dans le projet, jointe au questionnaire. Rien ne quitte l'appareil.");
  EXPECT_EQ(w<TmAlerte>("alerte-photo")->genre(), TmGenreAlerte::information);

  // A one-page template that is ready: the singular help and both buttons.
  ProjetPapier une;
  poserMasque(une, 1);
  PapierPage& page = ouvrir(une);
  EXPECT_EQ(w<TmTexte>("aide-numeriser")->texte(),
            "Photographiez la feuille remplie. Chaque feuille devient un entretien en attente de vérification.");
  EXPECT_EQ(w("alerte-masque"), nullptr);
  EXPECT_EQ(w<TmBouton>("numeriser-feuille")->text(), "Numériser une feuille remplie");
  EXPECT_EQ(w<TmBouton>("joindre-remplis")->text(), "Joindre des questionnaires remplis (photos, PDF)");
  EXPECT_TRUE(w<TmBouton>("numeriser-feuille")->isEnabled());
  EXPECT_NE(w("alerte-photo"), nullptr);
  // The tabs show the three labels, the count of sheets to check included.
  auto* onglets = w<TmOnglets>("onglets");
  ASSERT_EQ(onglets->onglets().size(), 3);
  EXPECT_EQ(onglets->onglets()[2]->text(), "À vérifier (0)");
  EXPECT_EQ(onglets->index(), 1);

  // A sheet is one photograph here: page 1 as printed for this project.
  QString id;
  int version = 0;
  une.avec([&](FichierProjet& f) {
    id = f.info(QStringLiteral("id")).value_or(QString());
    version = f.versionPubliee();
  });
  appareil_.ajouter(encoder(pageRemplie(impression(0, version, id), 0)));
  essais::attendre(page.numeriserFeuille());
  attendre();
  EXPECT_EQ(appareil_.demandes, 1);
  EXPECT_EQ(repondants(une), 1);
}

TEST_F(Numerisation, PhotosAnnulees) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  PapierPage& page = ouvrir(projet);
  ASSERT_EQ(page.masque().pages.size(), 2u);
  EXPECT_EQ(w<TmTexte>("aide-numeriser")->texte(),
            "Photographiez les 2 pages de la feuille remplie, dans l'ordre. Chaque feuille devient un entretien en "
            "attente de vérification.");
  // The first photograph cancelled: nothing said, nothing stored.
  essais::attendre(page.numeriserFeuille());
  attendre();
  EXPECT_EQ(appareil_.demandes, 1);
  EXPECT_FALSE(page.message());
  EXPECT_EQ(w("message"), nullptr);
  EXPECT_EQ(repondants(projet), 0);

  // The second one cancelled: the interruption is said, nothing stored.
  appareil_.ajouter(photo("photo_ex1_p1_coche_rot-8.jpg"), "p1.jpg");
  essais::attendre(page.numeriserFeuille());
  attendre();
  EXPECT_EQ(appareil_.demandes, 3);
  EXPECT_EQ(message(), "Numérisation interrompue : la feuille n'a pas été gardée.");
  EXPECT_EQ(genre(), TmGenreAlerte::information);
  EXPECT_EQ(w<TmAlerte>("message")->texte(), message());
  EXPECT_EQ(repondants(projet), 0);
  projet.avec([](FichierProjet& f) { EXPECT_TRUE(f.toutesLesPiecesJointes().size() == 2); });  // the template's pages
}

TEST_F(Numerisation, FeuilleIntrouvable) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  PapierPage& page = ouvrir(projet);
  const struct {
    QByteArray premiere;
    QByteArray seconde;
  } cas[] = {
      {photo("photo_sans_page.jpg"), photo("photo_ex1_p2_rot11.jpg")},
      {"ceci n'est pas une image", photo("photo_ex1_p2_rot11.jpg")},
      {photo("photo_ex1_p1_coche_rot-8.jpg"), photo("photo_sans_page.jpg")},
  };
  for (const auto& c : cas) {
    appareil_.ajouter(c.premiere, "p1.jpg");
    appareil_.ajouter(c.seconde, "p2.jpg");
    essais::attendre(page.numeriserFeuille());
    attendre();
    EXPECT_EQ(message(), "La feuille n'a pas été trouvée. Posez-la à plat sur un fond sombre, toute entière dans le "
                         "cadre, puis reprenez la photo.");
    EXPECT_EQ(genre(), TmGenreAlerte::erreur);
    EXPECT_FALSE(page.occupation());
    EXPECT_EQ(w("occupation"), nullptr);
    EXPECT_EQ(repondants(projet), 0);
  }
}

TEST_F(Numerisation, FeuilleLueEtEnregistree) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  PapierPage& page = ouvrir(projet);
  appareil_.ajouter(photo("photo_ex1_p1_coche_rot-8.jpg"), "recto.jpg");
  appareil_.ajouter(photo("photo_ex1_p2_rot11.jpg"), "verso.jpg");
  Releve releve(page);
  essais::attendre(page.numeriserFeuille());
  attendre();
  EXPECT_EQ(releve.occupations, (QStringList{"Lecture de la page 1 sur 2", "Lecture de la page 2 sur 2"}));
  EXPECT_FALSE(page.occupation());
  ASSERT_EQ(page.lectures().size(), 1);
  const LecturePapier l = page.lectures().first();
  EXPECT_EQ(l.exemplaire, 1);  // the copy its page codes name
  EXPECT_FALSE(l.floue);
  EXPECT_FALSE(l.sansReperes);  // both straightened on their marks, page 2 turned 11°
  const int k = l.aConfirmer();
  EXPECT_EQ(message(), papier_page::messageNumerise(1, k));
  EXPECT_TRUE(message().startsWith("Questionnaire n° 1 numérisé. "));
  EXPECT_EQ(genre(), TmGenreAlerte::information);
  // The drawn ticks read: consent yes, "Femme", "Télévision", 4 on the
  // scale, "Satisfait" for school.
  QHash<QString, QStringList> lues;
  for (const Proposition& p : l.propositions) lues.insert(p.cible, p.valeurs);
  EXPECT_EQ(lues.value("@consentement"), QStringList{"1"});
  EXPECT_EQ(lues.value("q-sexe"), QStringList{"2"});
  EXPECT_EQ(lues.value("q-radio"), QStringList{"4"});
  EXPECT_EQ(lues.value("q-services#b"), QStringList{"1"});
  // A draft paper respondent of this device, with its pictures in order.
  projet.avec([&](FichierProjet& f) {
    const std::optional<Repondant> r = f.repondant(l.repondant);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->origine, "papier");
    EXPECT_EQ(r->statut, "brouillon");
    EXPECT_EQ(r->appareil, "poste-1");
    QStringList noms;
    for (const PieceJointe& p : f.piecesJointesDe(l.repondant)) noms << p.nomFichier;
    EXPECT_EQ(noms, (QStringList{"recto.jpg", "page_1_redressee.png", "verso.jpg", "page_2_redressee.png"}));
    EXPECT_EQ(f.historique().first().action, "papier_numerise");
  });
  // The sheet waits in the to-check tab.
  EXPECT_EQ(w<TmOnglets>("onglets")->onglets()[2]->text(), "À vérifier (1)");
}

// A page too blurred for its page code to be read is not stored: the
// sheet is refused with the reason, to be photographed again.
TEST_F(Numerisation, FeuilleTropFloueRefusee) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  PapierPage& page = ouvrir(projet);
  appareil_.ajouter(photo("photo_ex1_p1_coche_rot-8.jpg"));
  appareil_.ajouter(photo("photo_ex1_p2_tres_floue.jpg"));
  essais::attendre(page.numeriserFeuille());
  attendre();
  EXPECT_EQ(message(), "Page 2 : pas de code QR de ce questionnaire lisible sur la page : reprenez la photo, la page "
                       "entière dans le cadre, nette et bien éclairée. La feuille n'a pas été gardée.");
  EXPECT_EQ(genre(), TmGenreAlerte::erreur);
  EXPECT_TRUE(page.lectures().isEmpty());
  EXPECT_EQ(repondants(projet), 0);
}

// A page is stored only when its code, read where it is printed on the
// straightened page, names this project, the template's version and that
// page; anything else is refused with its reason and nothing is written.
TEST_F(Numerisation, PagesEtrangeresRefusees) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  PapierPage& page = ouvrir(projet);
  const sortie_pdf::QuestionnaireImprime bon = impression(0);
  // Two pages side by side in one picture.
  QImage deux(2 * grille::largeur + 80, grille::hauteur + 80, QImage::Format_RGB32);
  deux.fill(QColor(58, 58, 58));
  {
    QPainter p(&deux);
    p.drawImage(40, 40, pageRemplie(bon, 0, {0}));
    p.drawImage(grille::largeur + 40, 40, pageRemplie(bon, 1));
  }
  const QString raisonSansCode =
      "pas de code QR de ce questionnaire lisible sur la page : reprenez la photo, la page entière dans le cadre, "
      "nette et bien éclairée.";
  const struct {
    const char* nom;
    QImage premiere;
    QImage seconde;
    QString message;
  } cas[] = {
      {"une page sans code", pageSansCode(), pageRemplie(bon, 1),
       "Page 1 : " + raisonSansCode + " La feuille n'a pas été gardée."},
      {"un autre questionnaire", pageRemplie(impression(0, 4, "un-autre-projet"), 0, {0}), pageRemplie(bon, 1),
       "Page 1 : c'est une page d'un autre questionnaire. La feuille n'a pas été gardée."},
      {"une autre version", pageRemplie(bon, 0, {0}), pageRemplie(impression(0, 5), 1),
       "Page 2 : elle a été imprimée pour la version 5 du questionnaire ; le masque est celui de la version 4. La "
       "feuille n'a pas été gardée."},
      {"dans le désordre", pageRemplie(bon, 1), pageRemplie(bon, 0, {0}),
       "Page 1 : c'est la page 2 du questionnaire, pas la page 1 : mettez les pages dans l'ordre. La feuille n'a pas "
       "été gardée."},
      {"deux pages en une photo", deux, pageRemplie(bon, 1),
       "La feuille n'a pas été trouvée. Posez-la à plat sur un fond sombre, toute entière dans le cadre, puis "
       "reprenez la photo."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    appareil_.ajouter(encoder(c.premiere), "p1.png");
    appareil_.ajouter(encoder(c.seconde), "p2.png");
    essais::attendre(page.numeriserFeuille());
    attendre();
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(genre(), TmGenreAlerte::erreur);
    EXPECT_EQ(w<TmAlerte>("message")->texte(), c.message);
    EXPECT_EQ(repondants(projet), 0);
    projet.avec([](FichierProjet& f) { EXPECT_EQ(f.toutesLesPiecesJointes().size(), 2); });  // the template's pages
  }
}

// One sheet is one copy: pages of two copies, or of a numbered copy and an
// unnumbered print, photographed as one sheet are refused, saying which page
// belongs to which copy, and nothing is stored.
TEST_F(Numerisation, ExemplairesMelesRefuses) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  ouvrir(projet);
  const sortie_pdf::QuestionnaireImprime deux = impression(2);  // copy c has pages 2(c-1) and 2(c-1)+1
  const sortie_pdf::QuestionnaireImprime simple = impression(0);
  const struct {
    const char* nom;
    QImage premiere;
    QImage seconde;
    QString message;
  } cas[] = {
      {"deux exemplaires", pageRemplie(deux, 0, {0}), pageRemplie(deux, 3),
       "Les pages viennent de plusieurs exemplaires (page 1 : exemplaire n° 1 ; page 2 : exemplaire n° 2). Une "
       "feuille est un seul exemplaire : la feuille n'a pas été gardée."},
      {"un exemplaire et une page sans numéro", pageRemplie(simple, 0, {0}), pageRemplie(deux, 3),
       "Les pages viennent de plusieurs exemplaires (page 1 : sans numéro d'exemplaire ; page 2 : exemplaire n° 2). "
       "Une feuille est un seul exemplaire : la feuille n'a pas été gardée."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    appareil_.ajouter(encoder(c.premiere), "p1.png");
    appareil_.ajouter(encoder(c.seconde), "p2.png");
    cliquerPuisAttendre("numeriser-feuille");
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(genre(), TmGenreAlerte::erreur);
    EXPECT_EQ(w<TmAlerte>("message")->texte(), c.message);
    EXPECT_EQ(repondants(projet), 0);
    projet.avec([](FichierProjet& f) { EXPECT_EQ(f.toutesLesPiecesJointes().size(), 2); });  // the template's pages
  }
  // The same pages of one copy make a sheet, stored with its number.
  appareil_.ajouter(encoder(pageRemplie(deux, 2, {0})), "p1.png");
  appareil_.ajouter(encoder(pageRemplie(deux, 3)), "p2.png");
  cliquerPuisAttendre("numeriser-feuille");
  EXPECT_TRUE(message().startsWith("Questionnaire n° 1 numérisé.")) << message().toStdString();
  ASSERT_EQ(page_->lectures().size(), 1);
  EXPECT_EQ(page_->lectures().first().exemplaire, 2);
  // Grouped by copy in the order of their first page, and in English.
  Langue anglais(QLocale::English);
  EXPECT_EQ(papier_page::refusExemplairesMeles({1, 2, 1, std::nullopt}),
            "the pages come from several copies (pages 1, 3: copy no. 1; page 2: copy no. 2; page 4: no copy "
            "number).");
  EXPECT_EQ(papier_page::messageExemplairesMeles({4, 3}),
            "The pages come from several copies (page 1: copy no. 4; page 2: copy no. 3). A sheet is one copy: the "
            "sheet was not kept.");
  EXPECT_EQ(papier_page::exemplaireCommun({3, 3}), std::optional<qint64>(3));
  EXPECT_EQ(papier_page::exemplaireCommun({std::nullopt, std::nullopt}),
            std::optional<std::optional<qint64>>(std::optional<qint64>()));
  EXPECT_FALSE(papier_page::exemplaireCommun({3, std::nullopt}));
}

// One copy is stored once, whichever path read it first: scanned, then
// scanned again or attached; attached, then scanned. Each later time it is
// refused with the line of a copy already read, and nothing is stored.
TEST_F(Numerisation, UnExemplaireLuUneSeuleFois) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  ouvrir(projet);
  const sortie_pdf::QuestionnaireImprime doc = impression(3);
  // Page k of copy c (a cross in box `croix` of page 1, a speck in the
  // margin): another photo of the same sheet each time, other bytes.
  const auto prise = [&](int c, int k, int croix, const sortie_pdf::QuestionnaireImprime* autre = nullptr) {
    QImage image = autre ? pageRemplie(*autre, k, k == 0 ? std::vector<int>{croix} : std::vector<int>{})
                         : pageRemplie(doc, 2 * (c - 1) + k, k == 0 ? std::vector<int>{croix} : std::vector<int>{});
    QPainter(&image).fillRect(QRect(300 + 20 * croix, 1560, 3, 3), QColor(200, 200, 200));
    return encoder(image);
  };
  appareil_.ajouter(prise(2, 0, 0), "c2-p1.png");
  appareil_.ajouter(prise(2, 1, 0), "c2-p2.png");
  cliquerPuisAttendre("numeriser-feuille");
  EXPECT_TRUE(message().startsWith("Questionnaire n° 1 numérisé.")) << message().toStdString();
  ASSERT_EQ(page_->lectures().size(), 1);
  EXPECT_EQ(page_->lectures().first().exemplaire, 2);
  projet.avec([](FichierProjet& f) {
    EXPECT_EQ(json_souple::entier(f.historique().first().detail, "exemplaire", 0), 2);
  });

  // Photographed again.
  appareil_.ajouter(prise(2, 0, 1), "encore-p1.png");
  appareil_.ajouter(prise(2, 1, 1), "encore-p2.png");
  cliquerPuisAttendre("numeriser-feuille");
  EXPECT_EQ(message(), "Exemplaire n° 2 déjà lu : ignoré.");
  EXPECT_EQ(genre(), TmGenreAlerte::avertissement);
  EXPECT_EQ(repondants(projet), 1);

  // Attached, beside copy 1 which is read.
  appareil_.joindre(prise(2, 1, 2), "c2-p2.png");
  appareil_.joindre(prise(1, 0, 0), "c1-p1.png");
  appareil_.joindre(prise(2, 0, 2), "c2-p1.png");
  appareil_.joindre(prise(1, 1, 0), "c1-p2.png");
  cliquerPuisAttendre("joindre-remplis");
  EXPECT_EQ(message(), "1 questionnaire(s) rangé(s) par leur code QR et lu(s).\n"
                       "Exemplaire n° 2 déjà lu : ignoré.");
  EXPECT_EQ(repondants(projet), 2);
  EXPECT_EQ(originaux(projet).value(1), (QStringList{"c1-p1.png", "c1-p2.png"}));

  // Copy 1, attached first, then scanned.
  appareil_.ajouter(prise(1, 0, 3), "c1-p1.jpg");
  appareil_.ajouter(prise(1, 1, 3), "c1-p2.jpg");
  cliquerPuisAttendre("numeriser-feuille");
  EXPECT_EQ(message(), "Exemplaire n° 1 déjà lu : ignoré.");
  EXPECT_EQ(repondants(projet), 2);
  QList<qint64> exemplaires;
  for (const LecturePapier& l : page_->lectures()) exemplaires << l.exemplaire.value_or(0);
  EXPECT_EQ(exemplaires, (QList<qint64>{2, 1}));

  // An unnumbered print keeps to the bytes: other photos are other sheets.
  const sortie_pdf::QuestionnaireImprime simple = impression(0);
  for (int croix : {0, 1}) {
    appareil_.ajouter(prise(0, 0, croix, &simple), "s-p1.png");
    appareil_.ajouter(prise(0, 1, croix, &simple), "s-p2.png");
    cliquerPuisAttendre("numeriser-feuille");
    EXPECT_TRUE(message().contains("numérisé")) << message().toStdString();
  }
  EXPECT_EQ(repondants(projet), 4);
}

// A sheet folded across the scale's row, scanned: the crease is read beside
// the template's blank page, so that it ticks none of the boxes it crosses;
// the tick drawn on the scale stays the answer, or is left to confirm.
TEST_F(Numerisation, PliATraversUnRangLuAvecLaPageVierge) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  ouvrir(projet);
  const sortie_pdf::QuestionnaireImprime doc = impression(1);
  QImage recto = pageRemplie(doc, 0, {12});  // 4 on the scale
  {
    const QRectF c = casesDessinees(doc, 0).at(8);
    QPainter p(&recto);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 70, 70), 2.2));
    p.drawLine(QPointF(0, 2 * c.center().y() - 3), QPointF(recto.width(), 2 * c.center().y() + 3));
  }
  appareil_.ajouter(encoder(recto), "recto.png");
  appareil_.ajouter(encoder(pageRemplie(doc, 1)), "verso.png");
  cliquerPuisAttendre("numeriser-feuille");
  ASSERT_TRUE(message().startsWith("Questionnaire n° 1 numérisé.")) << message().toStdString();
  ASSERT_EQ(page_->lectures().size(), 1);
  std::optional<Proposition> echelle;
  for (const Proposition& p : page_->lectures().first().propositions)
    if (p.cible == "q-radio") echelle = p;
  ASSERT_TRUE(echelle);
  EXPECT_TRUE(echelle->valeurs == QStringList{"4"} || (echelle->valeurs.isEmpty() && echelle->aConfirmer))
      << echelle->valeurs.join(',').toStdString();
}

// The same photos attached again would make a second interview of one sheet:
// refused, with the number of the questionnaire that holds them.
TEST_F(Numerisation, PhotoDejaJointeRefusee) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  PapierPage& page = ouvrir(projet);
  const sortie_pdf::QuestionnaireImprime doc = impression(0);
  const QByteArray recto = encoder(pageRemplie(doc, 0, {0}));
  const QByteArray verso = encoder(pageRemplie(doc, 1));
  appareil_.ajouter(recto, "recto.png");
  appareil_.ajouter(verso, "verso.png");
  essais::attendre(page.numeriserFeuille());
  attendre();
  ASSERT_EQ(repondants(projet), 1);
  EXPECT_TRUE(message().startsWith("Questionnaire n° 1 numérisé."));
  appareil_.ajouter(recto, "encore.png");
  appareil_.ajouter(verso, "encore2.png");
  essais::attendre(page.numeriserFeuille());
  attendre();
  EXPECT_EQ(message(), "Page 1 : cette photo est déjà jointe au questionnaire n° 1. La feuille n'a pas été gardée.");
  EXPECT_EQ(genre(), TmGenreAlerte::erreur);
  EXPECT_EQ(repondants(projet), 1);
  // Attached as files, the same: the reason in the report, nothing stored.
  appareil_.joindre(recto, "recto.png");
  appareil_.joindre(verso, "verso.png");
  essais::attendre(page.joindreRemplis());
  attendre();
  EXPECT_EQ(message(), "Aucun questionnaire n'a pu être lu.\n"
                       "recto.png : cette photo est déjà jointe au questionnaire n° 1.");
  EXPECT_EQ(repondants(projet), 1);
}

// The project cannot be written when the sheet is stored: the lasting
// error alert, no message of the sheet's own, nothing stored.
TEST_F(Numerisation, ProjetIllisibleALEnregistrement) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  PapierPage& page = ouvrir(projet);
  const QByteArray sain = lireFichier(projet.chemin());
  {
    QFile f(projet.chemin());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
  }
  appareil_.ajouter(photo("photo_ex1_p1_coche_rot-8.jpg"));
  appareil_.ajouter(photo("photo_ex1_p2_rot11.jpg"));
  const bool lue = essais::attendre(page.lireFeuille({appareil_.photos[0], appareil_.photos[1]}));
  attendre();
  EXPECT_FALSE(lue);
  EXPECT_TRUE(page.erreur());
  EXPECT_EQ(w<TmAlerte>("erreur")->texte(), "Le projet n'a pas pu être lu ou enregistré.");
  EXPECT_FALSE(page.message());
  EXPECT_FALSE(page.occupation());
  {
    QFile f(projet.chemin());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(sain);
  }
  EXPECT_EQ(repondants(projet), 0);
}

TEST_F(Numerisation, FichierIllisibleJoint) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  PapierPage& page = ouvrir(projet);
  // Nothing chosen: nothing happens.
  essais::attendre(page.joindreRemplis());
  EXPECT_EQ(appareil_.choix, 1);
  EXPECT_FALSE(page.message());
  // A photo and a "PDF" that is none: nothing is read, not even the photo.
  appareil_.joindre(photo("photo_ex1_p1_coche_rot-8.jpg"), "photo.jpg", "image/jpeg");
  appareil_.joindre("%PDF-1.4 rien", "lot.pdf", "application/pdf");
  essais::attendre(page.joindreRemplis());
  attendre();
  EXPECT_EQ(message(), "Un des fichiers n'a pas pu être lu. Vérifiez qu'il s'agit bien d'une photo ou d'un PDF.");
  EXPECT_EQ(genre(), TmGenreAlerte::erreur);
  EXPECT_FALSE(page.occupation());
  EXPECT_EQ(repondants(projet), 0);
}

// A PDF of more pages than are read from one document: refused by its name
// with the bound, before any page is rendered; nothing is read, not even the
// photo beside it.
TEST_F(Numerisation, PdfDeTropDePagesJoint) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  PapierPage& page = ouvrir(projet);
  appareil_.joindre(photo("photo_ex1_p1_coche_rot-8.jpg"), "photo.jpg", "image/jpeg");
  appareil_.joindre(essais::pdfDePages(201), "pile.pdf", "application/pdf");
  essais::attendre(page.joindreRemplis());
  attendre();
  EXPECT_EQ(message(), "« pile.pdf » : Ce PDF a 201 pages : Tessamuro en lit 200 au plus par document. Découpez-le "
                       "en plusieurs fichiers, puis joignez-les.");
  EXPECT_EQ(genre(), TmGenreAlerte::erreur);
  EXPECT_FALSE(page.occupation());
  EXPECT_EQ(repondants(projet), 0);
}

// Seven pages without codes for a three-page template: the warning, page 7
// left; the sheets of pages 1-3 and 4-6 are refused, since no page names this
// questionnaire, each with its reason, and nothing is stored.
TEST_F(Numerisation, SeptPagesSansCodePourTroisPages) {
  ProjetPapier projet;
  poserMasque(projet, 3);
  PapierPage& page = ouvrir(projet);
  const QByteArray png = encoder(pageSansCode());
  for (int i = 1; i <= 7; ++i) appareil_.joindre(png, QStringLiteral("page%1.png").arg(i));
  Releve releve(page);
  essais::attendre(page.joindreRemplis());
  attendre();
  releve.relever();
  EXPECT_EQ(releve.messages,
            (QStringList{"7 pages reçues, pour des questionnaires de 3 pages : les dernières pages, incomplètes, ne "
                         "sont pas lues.",
                         "Aucun questionnaire n'a pu être lu.\n"
                         "page1.png : pas de code QR de ce questionnaire lisible sur la page : reprenez la photo, la "
                         "page entière dans le cadre, nette et bien éclairée.\n"
                         "page4.png : pas de code QR de ce questionnaire lisible sur la page : reprenez la photo, la "
                         "page entière dans le cadre, nette et bien éclairée."}));
  EXPECT_EQ(genre(), TmGenreAlerte::avertissement);
  EXPECT_TRUE(releve.occupations.contains("Lecture des codes QR : page 7 sur 7…"));
  EXPECT_EQ(repondants(projet), 0);
  projet.avec([](FichierProjet& f) { EXPECT_TRUE(f.toutesLesPiecesJointes().isEmpty()); });
}

// Pages whose codes carry no copy number are read in the order given: page
// 2 before page 1 is refused for it, the next two pages make a sheet.
TEST_F(Numerisation, CodesSansExemplaireLusDansLOrdre) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  PapierPage& page = ouvrir(projet);
  const sortie_pdf::QuestionnaireImprime doc = impression(0);
  ASSERT_EQ(doc.nombrePages(), 2);
  appareil_.joindre(encoder(pageRemplie(doc, 1)), "b.png");
  appareil_.joindre(encoder(pageRemplie(doc, 0, {0})), "a.png");
  appareil_.joindre(encoder(pageRemplie(doc, 0, {1})), "c.png");
  appareil_.joindre(encoder(pageRemplie(doc, 1)), "d.png");
  essais::attendre(page.joindreRemplis());
  attendre();
  EXPECT_EQ(message(), "1 questionnaire lu, à vérifier.\n"
                       "b.png : c'est la page 2 du questionnaire, pas la page 1 : mettez les pages dans l'ordre.");
  EXPECT_EQ(genre(), TmGenreAlerte::avertissement);
  EXPECT_EQ(originaux(projet), (QList<QStringList>{{"c.png", "d.png"}}));
}

// Numbered copies shuffled, one page twice, copy 3 without its page 2, a
// page of another project, a page whose code is covered, copy 1 already read
// and copy 5 printed for another version, which is refused.
TEST_F(Numerisation, TriParCodes) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  projet.avec([](FichierProjet& f) { papier::enregistrerFeuille(f, "ailleurs", 1, {}); });
  PapierPage& page = ouvrir(projet);
  ASSERT_EQ(page.masque().version, 4);
  const sortie_pdf::QuestionnaireImprime v4 = impression(4);
  const sortie_pdf::QuestionnaireImprime v5 = impression(5, 5);
  const sortie_pdf::QuestionnaireImprime autre = impression(1, 4, QStringLiteral("un-autre-projet"));
  // Pages of copy c are 2(c-1) and 2(c-1)+1.
  const struct {
    const sortie_pdf::QuestionnaireImprime& doc;
    int index;
    const char* nom;
    std::vector<int> cochees;
    bool sansCode = false;
  } lot[] = {
      {v4, 3, "ex2-p2.png", {}},
      {v5, 9, "ex5-p2.png", {}},
      {v4, 0, "ex1-p1.png", {0}},
      {v4, 4, "ex3-p1.png", {0}},
      {autre, 0, "autre.png", {0}},
      {v4, 2, "ex2-p1.png", {0, 3, 6, 7}},
      {v5, 8, "ex5-p1.png", {0}},
      {v4, 1, "ex1-p2.png", {}},
      {v4, 6, "ex4-p1-couvert.png", {1}, true},
      {v4, 0, "ex1-p1-bis.png", {1}},
  };
  for (const auto& p : lot)
    appareil_.joindre(encoder(pageRemplie(p.doc, p.index, p.cochees, p.sansCode)), QString::fromLatin1(p.nom));
  Releve releve(page);
  essais::attendre(page.joindreRemplis());
  attendre();
  EXPECT_EQ(message(),
            "1 questionnaire(s) rangé(s) par leur code QR et lu(s).\n"
            "Exemplaire n° 1 déjà lu : ignoré.\n"
            "ex5-p1.png : elle a été imprimée pour la version 5 du questionnaire ; le masque est celui de la version "
            "4.\n"
            "Exemplaire n° 3 : page(s) 2 manquante(s). Scannez-les, puis joignez de nouveau toutes ses pages.\n"
            "1 page(s) sans code QR lisible : rescannez-les plus nettement, à plat et bien éclairées.\n"
            "1 page(s) d'un autre questionnaire, ignorée(s).\n"
            "1 page(s) en double, ignorée(s).");
  EXPECT_EQ(genre(), TmGenreAlerte::avertissement);
  EXPECT_EQ(releve.occupations.mid(0, 2),
            (QStringList{"Lecture des codes QR : page 1 sur 10…", "Lecture des codes QR : page 2 sur 10…"}));
  // Copy 2 stored with its number, its pages in page order.
  ASSERT_EQ(page.lectures().size(), 2);
  const LecturePapier& lue = page.lectures()[1];
  EXPECT_EQ(lue.exemplaire, 2);
  EXPECT_EQ(originaux(projet).value(1), (QStringList{"ex2-p1.png", "ex2-p2.png"}));
  QHash<QString, QStringList> valeurs;
  for (const Proposition& p : lue.propositions) valeurs.insert(p.cible, p.valeurs);
  EXPECT_EQ(valeurs.value("@consentement"), QStringList{"1"});
  EXPECT_EQ(valeurs.value("q-sexe"), QStringList{"2"});
  EXPECT_EQ(valeurs.value("q-medias"), (QStringList{"2", "3"}));
  projet.avec([&](FichierProjet& f) {
    const ActionJournal e = f.historique().first();
    EXPECT_EQ(e.action, "papier_numerise");
    EXPECT_EQ(json_souple::entier(e.detail, "exemplaire", 0), 2);
  });

  // The same batch again: copy 2 is now read too, and says so; copy 5 is
  // refused again.
  essais::attendre(page.joindreRemplis());
  attendre();
  EXPECT_TRUE(message().startsWith("0 questionnaire(s) rangé(s) par leur code QR et lu(s).\n"
                                   "Exemplaire n° 1 déjà lu : ignoré.\n"
                                   "Exemplaire n° 2 déjà lu : ignoré.\n"
                                   "ex5-p1.png : elle a été imprimée pour la version 5"))
      << message().toStdString();
  EXPECT_EQ(page.lectures().size(), 2);
}

// A shuffled PDF of three scanned copies, the first skewed and out of focus:
// its page codes, too fine to read once the pages are straightened, are read
// on the pages as rendered and checked there, and the three copies are stored.
TEST_F(Numerisation, LotPdfScanneDontUnExemplaireFlou) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  ouvrir(projet);
  const sortie_pdf::QuestionnaireImprime doc = impression(3);
  QTemporaryDir dossier;
  QStringList scans;
  for (int index : {3, 0, 5, 2, 1, 4}) {
    // Page `index` scanned at 200 dots per inch, a cross in box 0 of page 1.
    QImage page = doc.image(index, 200).convertToFormat(QImage::Format_RGB32);
    if (index % 2 == 0) {
      QPainter p(&page);
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(200 / 72.0, 200 / 72.0);
      p.setPen(QPen(Qt::black, 1.6));
      const QRectF c = casesDessinees(doc, index).at(0).adjusted(1.5, 1.5, -1.5, -1.5);
      p.drawLine(c.topLeft(), c.bottomRight());
      p.drawLine(c.topRight(), c.bottomLeft());
    }
    // Copy 1 skewed by 1.2° and out of focus.
    if (index / 2 == 0) {
      QImage biais(page.size(), QImage::Format_RGB32);
      biais.fill(Qt::white);
      QPainter p(&biais);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.translate(biais.width() / 2.0, biais.height() / 2.0);
      p.rotate(1.2);
      p.drawImage(QPointF(-page.width() / 2.0, -page.height() / 2.0), page);
      p.end();
      page = biais;
    }
    ImageGris gris = essais::gris(page);
    if (index / 2 == 0) gris = flou(gris, 3);
    const QImage vue(gris.donnees(), gris.largeur(), gris.hauteur(), gris.largeur(), QImage::Format_Grayscale8);
    scans << dossier.filePath(QStringLiteral("scan%1.jpg").arg(scans.size() + 1));
    ASSERT_TRUE(vue.save(scans.last(), "JPEG", 85));
  }
  const QString pdf = dossier.filePath(QStringLiteral("lot.pdf"));
  executer(QStringLiteral("img2pdf"), QStringList(scans) << QStringLiteral("--imgsize") << QStringLiteral("200dpi")
                                                      << QStringLiteral("-o") << pdf);
  appareil_.joindre(lireFichier(pdf), QStringLiteral("lot.pdf"), QStringLiteral("application/pdf"));
  cliquerPuisAttendre("joindre-remplis");
  EXPECT_EQ(message(), "3 questionnaire(s) rangé(s) par leur code QR et lu(s).");
  EXPECT_EQ(genre(), TmGenreAlerte::information);
  QList<qint64> exemplaires;
  for (const LecturePapier& l : page_->lectures()) exemplaires << l.exemplaire.value_or(0);
  EXPECT_EQ(exemplaires, (QList<qint64>{1, 2, 3}));
  EXPECT_EQ(originaux(projet).value(0), (QStringList{"lot.pdf p2.png", "lot.pdf p5.png"}));
  // The cross is read on the copy out of focus too.
  for (const LecturePapier& l : page_->lectures())
    for (const Proposition& p : l.propositions)
      if (p.cible == "@consentement") EXPECT_EQ(p.valeurs, QStringList{"1"}) << l.exemplaire.value_or(0);
}

TEST_F(Numerisation, TriSansRemarqueEnInformation) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  PapierPage& page = ouvrir(projet);
  const sortie_pdf::QuestionnaireImprime doc = impression(2);
  for (int i : {3, 0, 2, 1})
    appareil_.joindre(encoder(pageRemplie(doc, i, i % 2 == 0 ? std::vector<int>{0} : std::vector<int>{})),
                      QStringLiteral("p%1.png").arg(i));
  essais::attendre(page.joindreRemplis());
  attendre();
  EXPECT_EQ(message(), "2 questionnaire(s) rangé(s) par leur code QR et lu(s).");
  EXPECT_EQ(genre(), TmGenreAlerte::information);
  EXPECT_EQ(originaux(projet), (QList<QStringList>{{"p0.png", "p1.png"}, {"p2.png", "p3.png"}}));
  ASSERT_EQ(page.lectures().size(), 2);
  EXPECT_EQ(page.lectures()[0].exemplaire, 1);
  EXPECT_EQ(page.lectures()[1].exemplaire, 2);
  Langue anglais(QLocale::English);
  EXPECT_EQ(papier_page::ligneTriee(2), "2 questionnaire(s) sorted by their QR code and read.");
  EXPECT_EQ(papier_page::ligneDejaLu(4), "Copy no. 4 already read: ignored.");
  EXPECT_EQ(papier_page::ligneSansCode(2), "2 page(s) without a readable QR code: scan them again more clearly, flat "
                                           "and well lit.");
  EXPECT_EQ(papier_page::ligneAutres(1), "1 page(s) from another questionnaire, ignored.");
  EXPECT_EQ(papier_page::ligneDoublons(3), "3 duplicate page(s), ignored.");
}

// Pages with copy numbers and pages without: those without count among the
// unreadable ones and are not read.
TEST_F(Numerisation, PagesSansExemplaireParmiDesNumerotees) {
  ProjetPapier projet(ProjetPapier::Copie{*modele_});
  PapierPage& page = ouvrir(projet);
  const sortie_pdf::QuestionnaireImprime numerote = impression(1);
  const sortie_pdf::QuestionnaireImprime simple = impression(0);
  appareil_.joindre(encoder(pageRemplie(numerote, 0)), "n1.png");
  appareil_.joindre(encoder(pageRemplie(simple, 0)), "s1.png");
  appareil_.joindre(encoder(pageRemplie(numerote, 1)), "n2.png");
  appareil_.joindre(encoder(pageSansCode()), "rien.png");
  essais::attendre(page.joindreRemplis());
  attendre();
  EXPECT_EQ(message(), "1 questionnaire(s) rangé(s) par leur code QR et lu(s).\n"
                       "2 page(s) sans code QR lisible : rescannez-les plus nettement, à plat et bien éclairées.");
  EXPECT_EQ(originaux(projet), (QList<QStringList>{{"n1.png", "n2.png"}}));
}

// --- To-check tab --------------------------------------------------------------------------------

class AVerifier : public Numerisation {
 protected:
  // A reading stored as the scan tab stores it, without pictures.
  static LecturePapier lecture(const ProjetPapier& projet, std::optional<qint64> exemplaire, int aConfirmer,
                               bool floue) {
    PageRemplie p{.png = "png", .floue = floue};
    for (int i = 0; i < 3; ++i)
      p.propositions.push_back(Proposition{QStringLiteral("c%1").arg(i), {"1"}, i < aConfirmer, false});
    LecturePapier l;
    projet.avec([&](FichierProjet& f) { l = papier::enregistrerFeuille(f, "poste-1", exemplaire, {p}); });
    return l;
  }
  static void verifiee(const ProjetPapier& projet, const LecturePapier& l) {
    projet.avec([&](FichierProjet& f) { papier::validerFeuille(f, {}, *f.questionnairePublie(), l.repondant, {}); });
  }
};

TEST_F(AVerifier, CartesEtCompte) {
  ProjetPapier projet;
  const LecturePapier un = lecture(projet, 3, 2, true);
  const LecturePapier deux = lecture(projet, std::nullopt, 1, false);
  const LecturePapier trois = lecture(projet, std::nullopt, 0, false);
  verifiee(projet, lecture(projet, 9, 0, false));
  ouvrir(projet, PapierPage::Onglet::verifier);
  EXPECT_EQ(w<TmTexte>("aide-verifier")->texte(), "Aucune réponse lue n'entre dans les données avant d'être vérifiée ici.");
  EXPECT_EQ(w<TmOnglets>("onglets")->onglets()[2]->text(), "À vérifier (3)");
  const struct {
    const LecturePapier& lecture;
    QString titre;
    QString exemplaire;
    bool floue;
    QString etat;
    TmGenreEtiquette genre;
  } cartes[] = {
      {un, "Questionnaire n° 1", "Exemplaire n° 3", true, "2 à confirmer", TmGenreEtiquette::avertissement},
      {deux, "Questionnaire n° 2", "", false, "1 à confirmer", TmGenreEtiquette::avertissement},
      {trois, "Questionnaire n° 3", "", false, "Tout est lu", TmGenreEtiquette::succes},
  };
  QList<TmCarte*> vues = w("vue-verifier")->findChildren<TmCarte*>();
  ASSERT_EQ(vues.size(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto& c = cartes[i];
    TmCarte* carte = vues[i];
    EXPECT_EQ(carte->objectName(), "lecture-" + c.lecture.repondant);
    EXPECT_EQ(carte->nomSemantique(), c.titre);
    EXPECT_TRUE(carte->activable());
    EXPECT_EQ(carte->findChild<TmTexte*>("titre")->texte(), c.titre);
    auto* exemplaire = carte->findChild<TmEtiquette*>("exemplaire");
    EXPECT_EQ(exemplaire ? exemplaire->texte() : QString(), c.exemplaire);
    EXPECT_EQ(carte->findChild<TmEtiquette*>("floue") != nullptr, c.floue);
    EXPECT_EQ(carte->findChild<TmEtiquette*>("etat")->texte(), c.etat);
    EXPECT_EQ(carte->findChild<TmEtiquette*>("etat")->genre(), c.genre);
  }
  EXPECT_EQ(w("aucune-feuille"), nullptr);
  EXPECT_EQ(w<TmTexte>("deja-verifiees")->texte(), "1 questionnaire déjà vérifié et versé dans les données.");

  // Two verified, in English: the plural; the blurred label's English word.
  verifiee(projet, trois);
  Langue anglais(QLocale::English);
  ouvrir(projet, PapierPage::Onglet::verifier);
  EXPECT_EQ(w<TmTexte>("deja-verifiees")->texte(), "2 questionnaires already checked and added to the data.");
  EXPECT_EQ(w<TmOnglets>("onglets")->onglets()[2]->text(), "To check (2)");
  auto* premiere = w<TmCarte>("lecture-" + un.repondant);
  EXPECT_EQ(premiere->findChild<TmEtiquette*>("floue")->texte(), "Blurred");
  EXPECT_EQ(premiere->findChild<TmEtiquette*>("exemplaire")->texte(), "Copy no. 3");
  EXPECT_EQ(premiere->findChild<TmEtiquette*>("etat")->texte(), "2 to confirm");
  EXPECT_EQ(w<TmCarte>("lecture-" + trois.repondant), nullptr);
}

TEST_F(AVerifier, AucuneFeuille) {
  ProjetPapier projet;
  ouvrir(projet, PapierPage::Onglet::verifier);
  EXPECT_EQ(w<TmAlerte>("aucune-feuille")->texte(), "Aucune feuille à vérifier.");
  EXPECT_EQ(w<TmAlerte>("aucune-feuille")->genre(), TmGenreAlerte::information);
  EXPECT_EQ(w("deja-verifiees"), nullptr);
  EXPECT_TRUE(w("vue-verifier")->findChildren<TmCarte*>().isEmpty());
}

// A card opens the verification screen in place of the tabs; going back
// changes nothing, confirming takes the sheet off the list.
TEST_F(AVerifier, OuvrirPuisRevenir) {
  ProjetPapier projet;
  const LecturePapier l = lecture(projet, std::nullopt, 0, false);
  PapierPage& page = ouvrir(projet, PapierPage::Onglet::verifier);
  w<TmCarte>("lecture-" + l.repondant)->activer();
  attendreQue([&] { return page.verificationOuverte() != nullptr; });
  ASSERT_NE(page.verificationOuverte(), nullptr);
  EXPECT_FALSE(page.entete()->isVisibleTo(&page));
  EXPECT_FALSE(w("vue-verifier"));
  auto* verification = page.findChild<QWidget*>("verification");
  ASSERT_NE(verification, nullptr);
  attendreQue([&] { return trouver<TmBouton>(*verification, "valider") && trouver<TmBouton>(*verification, "valider")->isEnabled(); });
  trouver<TmBoutonIcone>(*verification, "retour")->click();
  attendre();
  EXPECT_EQ(page.verificationOuverte(), nullptr);
  EXPECT_TRUE(page.entete()->isVisibleTo(&page));
  ASSERT_NE(w("vue-verifier"), nullptr);
  EXPECT_NE(w<TmCarte>("lecture-" + l.repondant), nullptr);

  w<TmCarte>("lecture-" + l.repondant)->activer();
  attendreQue([&] { return page.verificationOuverte() != nullptr; });
  verification = page.findChild<QWidget*>("verification");
  attendreQue([&] { return trouver<TmBouton>(*verification, "valider") && trouver<TmBouton>(*verification, "valider")->isEnabled(); });
  trouver<TmBouton>(*verification, "valider")->click();
  attendre();
  EXPECT_EQ(page.verificationOuverte(), nullptr);
  EXPECT_EQ(w<TmCarte>("lecture-" + l.repondant), nullptr);
  EXPECT_EQ(w<TmAlerte>("aucune-feuille")->texte(), "Aucune feuille à vérifier.");
  EXPECT_EQ(w<TmTexte>("deja-verifiees")->texte(), "1 questionnaire déjà vérifié et versé dans les données.");
  EXPECT_EQ(w<TmOnglets>("onglets")->onglets()[2]->text(), "À vérifier (0)");
}

}  // namespace
}  // namespace tessamuro
