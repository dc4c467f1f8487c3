// The coding screen rendered to PNG in every look and both languages (empty
// corpus, a coded interview with its shown passage and memo, the search and
// crossing dialogs), and the crossing with a profile variable. The files go
// to sorties-tests/codage/ to be looked at.
#include "features/codage/codage_vue.h"

#include "design/dialogue.h"
#include "design/feuille.h"
#include "donnees/tableau.h"
#include "features/codage/codage_etat.h"
#include "features/codage/codage_page.h"
#include "projet/fichier_projet.h"
#include "qt/outils_documents.h"
#include "qualitatif/refi_qda.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/rendu_dialogue.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace tessamuro {
namespace {

// The macro is pasted to "/codage" by literal concatenation, so it must expand to a string
// literal, not to a variable.
const QString dossierRendus = QStringLiteral(TM_SORTIES_TESTS "/codage");

// coderTout() finds its extracts here word for word. An extract that no longer matches gives an
// index of -1 and a meaningless selection, so reword both together. The accents make it UTF-8
// data, to be read through QString::fromUtf8.
const char* const entretien =
    "Enquêteur : Comment avez-vous choisi ce métier ?\n"
    "Awa : Par hasard, au début. Ma mère était institutrice et je l'accompagnais à l'école le samedi.\n"
    "Enquêteur : Et aujourd'hui ?\n"
    "Awa : Aujourd'hui je ne me vois pas faire autre chose. Les classes sont chargées, le matériel manque, "
    "mais les élèves progressent et c'est ce qui me fait tenir.\n";

// A project of two interviews, each linked to a respondent whose "sexe" is
// known, with a theme, three codes, and coded passages.
class ProjetCode : public ::testing::Test {
 protected:
  // Four respondents and four documents, on purpose not paired one to one: the first three
  // documents go to the first three respondents, the fourth document has nobody, and the fourth
  // respondent (who answered "1") has no document. The counts in CroisementAvecLeProfil come from
  // that gap. The order of insertion matters too, since the tests take documents by index.
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("c.tessamuro"));
    FichierProjet::creer(chemin_, QStringLiteral("Enseignants")).fermer();
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    // The true on "9" marks it as a non-response, which is what keeps "Ne sait pas" out of the
    // columns of the crossing.
    sexe_ = Variable{.id = "v-sexe", .nom = "sexe", .libelle = "Sexe", .type = "choix_unique",
                     .modalites = {{"1", "Femme"}, {"2", "Homme"}, {"9", "Ne sait pas", true}}};
    QList<Tableau::LigneDonnee> lignes;
    const char* reponses[] = {"1", "2", "9", "1"};
    for (const char* r : reponses) {
      const Repondant p = f.ajouterRepondant(QStringLiteral("essai"), QStringLiteral("saisie"));
      repondants_ << p.id;
      lignes.append({p, {{sexe_.id, ValeurDonnee(QString::fromLatin1(r))}}});
    }
    // With its single category this variable gives variablesDeProfil() something to leave out; the
    // table holds it beside sexe_ and no line has a value for it.
    unique_ = Variable{.id = "v-un", .nom = "pays", .type = "choix_unique", .modalites = {{"1", "CI"}}};
    tableau_ = std::make_shared<Tableau>(QList<Variable>{sexe_, unique_}, lignes);
    f.ajouterDocument(QString::fromUtf8(entretien), QStringLiteral("Entretien Awa"), {.repondantId = repondants_[0]});
    f.ajouterDocument(QStringLiteral("Awa : Le matériel manque souvent."), QStringLiteral("Entretien Koffi"),
                      {.repondantId = repondants_[1]});
    f.ajouterDocument(QStringLiteral("Notes : le matériel manque."), QStringLiteral("Notes Yao"),
                      {.repondantId = repondants_[2]});
    f.ajouterDocument(QStringLiteral("Notes de terrain : le matériel manque."), QStringLiteral("Notes"));
  }
  // An ASSERT that fails in here leaves this helper but not the test that called it, which then
  // goes on with a half-coded corpus. Passages are placed on the chosen document, so choisir()
  // comes before the selections made in it.
  void coderTout(CodageEtat& etat) {
    etat.choisir(etat.documents()[0].id);
    ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Vocation"), std::nullopt, false));
    // Read while "Vocation" is the one code of the project; the two codes created next take it as
    // their parent.
    const QString theme = etat.codes().first().id;
    ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Héritage familial"), theme, false));
    ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Conditions de travail"), theme, false));
    // Looks the name up at the moment of the call, so a code must exist before it is used. An
    // unknown name gives an empty id.
    const auto id = [&](const char* nom) {
      for (const CodeTheme& c : etat.codes())
        if (c.nom == QString::fromUtf8(nom)) return c.id;
      return QString();
    };
    const QString texte = etat.documents()[0].texte;
    // Positions are UTF-16 units of the QString, so the length is taken after the conversion: "Ma
    // mère était institutrice" is 26 units but 28 bytes in UTF-8.
    const auto coder = [&](const char* extrait, const char* code) {
      const qsizetype a = texte.indexOf(QString::fromUtf8(extrait));
      etat.selectionner(a, a + QString::fromUtf8(extrait).size());
      etat.coderAvec(id(code));
    };
    coder("Ma mère était institutrice", "Héritage familial");
    coder("Les classes sont chargées, le matériel manque", "Conditions de travail");
    // This extract lies inside the one coded just above with the same code. The two overlap and
    // stay two passages, which is why the crossing expects "1 (2)" for that code.
    coder("le matériel manque", "Conditions de travail");
    // Documents 1 and 2 get one passage each on the 8 units of "matériel". Document 3, "Notes",
    // stays uncoded, yet the crossing still counts it outside the profile.
    for (int i = 1; i < 3; ++i) {
      etat.choisir(etat.documents()[i].id);
      const QString t = etat.documents()[i].texte;
      const qsizetype a = t.indexOf(QStringLiteral("matériel"));
      etat.selectionner(a, a + 8);
      etat.coderAvec(id("Conditions de travail"));
    }
    // Back to the interview, since the loop left document 2 chosen. The memo needs a passage
    // shown: passageMontre() is dereferenced without a test, right after montrerPassage() has set
    // it.
    etat.choisir(etat.documents()[0].id);
    etat.montrerPassage(etat.passagesDuDocument().first().id);
    etat.ecrireMemo(*etat.passageMontre(), QStringLiteral("La vocation passe par la mère."));
  }
  QString chemin_;
  // Holds the project files of a test and removes them with the fixture, so nothing is carried
  // from one test to the next.
  QTemporaryDir dossier_;
  Variable sexe_, unique_;
  QStringList repondants_;
  std::shared_ptr<Tableau> tableau_;
  essais::AppareilMuet appareil_;
};

// Checks the figures behind the crossing dialog without opening it: which variables are proposed,
// then the columns, their sizes and the cells for sexe_. A missing table is accepted and proposes
// no variable.
TEST_F(ProjetCode, CroisementAvecLeProfil) {
  CodageEtat etat(chemin_);
  coderTout(etat);
  // A variable of one category is not offered.
  const QList<Variable> profil = codage_page::variablesDeProfil(tableau_.get());
  ASSERT_EQ(profil.size(), 1);
  EXPECT_EQ(profil[0].id, sexe_.id);
  EXPECT_TRUE(codage_page::variablesDeProfil(nullptr).isEmpty());
  const Croisement c = codage_page::croiserAvec(etat, *tableau_, sexe_);
  // The non-response category is no column and its respondent is counted nowhere.
  EXPECT_EQ(c.modalites, (QStringList{"Femme", "Homme"}));
  // Two respondents answered "1", but the second of them has no document, so "Femme" counts 1 and
  // not 2.
  EXPECT_EQ(c.effectifs, (QList<int>{1, 1}));
  EXPECT_EQ(c.horsProfil, 2);  // "Notes" has no respondent, "Notes Yao" answered "Ne sait pas"
  ASSERT_EQ(c.lignes.size(), 3);
  EXPECT_EQ(c.lignes[2].code.nom, "Conditions de travail");
  // A cell reads respondents, then passages in brackets: one woman, with the two overlapping
  // passages of the interview.
  EXPECT_EQ(codage_page::celluleCroisement(c.lignes[2].repondants[0], c.lignes[2].passages[0]), "1 (2)");
  // Row 0 is the theme "Vocation", which has no passage of its own. Its 3 are those of its codes
  // in the interview: 1 for "Héritage familial" and 2 for "Conditions de travail".
  EXPECT_EQ(codage_page::celluleCroisement(c.lignes[0].repondants[0], c.lignes[0].passages[0]), "1 (3)");
}

class RendusCodage : public ProjetCode, public ::testing::WithParamInterface<essais::Variante> {
 protected:
  // The base SetUp is hidden by this one and has to be called by name, or the tests would start
  // without a project file. mkpath() also succeeds when the folder is already there.
  void SetUp() override {
    ProjetCode::SetUp();
    QDir().mkpath(dossierRendus);
  }
  // For example "ecran", the variant "clair-1024" and "fr" give ecran-clair-1024-fr.png. The
  // variant's name is the part that tells the looks apart, so two variants of one name would
  // overwrite each other's pictures.
  QString chemin(const QString& nom, const QString& langue) const {
    return dossierRendus + QStringLiteral("/%1-%2-%3.png").arg(nom, QString::fromLatin1(GetParam().nom), langue);
  }
  // The theme and the size are set before the widget shows, and the events are run before the grab
  // so that the picture has the settled layout. A picture that can't be saved is reported without
  // stopping the ones that follow.
  void rendre(QWidget& w, const QString& fichier) {
    TmTheme::appliquer(&w, GetParam().theme());
    w.resize(GetParam().largeur, 720);
    w.show();
    essais::attendre();
    EXPECT_TRUE(w.grab().toImage().save(fichier)) << fichier.toStdString();
  }
};

TEST_P(RendusCodage, Ecran) {
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const QString lg = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    // Both languages share the temporary folder, so each creates an empty project under its own
    // name.
    const QString vide = dossier_.filePath(QStringLiteral("vide-") + lg + QStringLiteral(".tessamuro"));
    FichierProjet::creer(vide, QStringLiteral("Vide")).fermer();
    {
      CodageEtat etat(vide);
      CodageVue v({.etat = &etat, .compact = GetParam().compact, .appareil = &appareil_, .nomProjet = "Vide"});
      rendre(v, chemin(QStringLiteral("vide"), lg));
    }
    CodageEtat etat(chemin_);
    // Both languages open the same project file. The French pass comes first and writes the codes;
    // coding again in the English pass would create them twice. The state is new in each pass, so
    // the document and the passage are chosen again below.
    if (lg == QLatin1String("fr")) coderTout(etat);
    etat.choisir(etat.documents()[0].id);
    etat.montrerPassage(etat.passagesDuDocument().first().id);
    CodageVue v({.etat = &etat,
                 .compact = GetParam().compact,
                 .appareil = &appareil_,
                 .nomProjet = "Enseignants",
                 .tableau = tableau_});
    rendre(v, chemin(QStringLiteral("ecran"), lg));
    // The selection card with its proposed codes.
    const qsizetype a = etat.documents()[0].texte.indexOf(QStringLiteral("les élèves progressent"));
    // "les élèves progressent" is 22 units long.
    etat.selectionner(a, a + 22);
    essais::attendre();
    rendre(v, chemin(QStringLiteral("selection"), lg));

    // Rendering closes a dialog: the search is opened once for the cloud, once for the hits.
    v.rechercherDansLeCorpus();
    essais::attendre();
    auto* nuage = v.findChild<TmDialogue*>(QStringLiteral("dialogue-recherche"));
    ASSERT_NE(nuage, nullptr);
    essais::rendreDialogue(*nuage, v, chemin(QStringLiteral("nuage"), lg));
    essais::attendre();
    v.rechercherDansLeCorpus();
    essais::attendre();
    QPointer<TmDialogue> recherche = v.findChild<TmDialogue*>(QStringLiteral("dialogue-recherche"));
    ASSERT_NE(recherche, nullptr);
    // Typed without its accent, the word is found once in each of the four documents. The expected
    // sentence is asked from passagesTrouves(4), so that the check holds in both languages.
    essais::taper(essais::trouver<TmChamp>(*recherche, QStringLiteral("requete")), QStringLiteral("materiel"));
    essais::attendre();
    EXPECT_EQ(essais::trouver<TmTexte>(*recherche, QStringLiteral("nombre"))->texte(),
              codage_page::passagesTrouves(4));
    EXPECT_EQ(recherche->findChildren<QWidget*>(QStringLiteral("occurrence")).size(), 4);
    essais::rendreDialogue(*recherche, v, chemin(QStringLiteral("recherche"), lg));
    essais::attendre();

    // The task stays unfinished while its dialog is open. It is kept here and awaited at the end,
    // once rendreDialogue() has closed the dialog.
    auto tache = codage_page::croiserAvecLeProfil(&v, etat, tableau_.get());
    essais::attendre();
    auto* croisement = v.findChild<TmDialogue*>(QStringLiteral("dialogue-croisement"));
    ASSERT_NE(croisement, nullptr);
    EXPECT_NE(croisement->findChild<QWidget*>(QStringLiteral("hors-profil")), nullptr);
    EXPECT_EQ(croisement->findChild<TmFeuille*>(QStringLiteral("feuille")) != nullptr, true);
    essais::rendreDialogue(*croisement, v, chemin(QStringLiteral("croisement"), lg));
    essais::attendre(std::move(tache));
  }
}

// Codes of one name imported under different themes, each named with its
// theme, one of them shown on its passage.
TEST_P(RendusCodage, CodesHomonymes) {
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const QString lg = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    // This local name hides the fixture's chemin(), hence this->chemin() when the picture is
    // saved.
    const QString chemin = dossier_.filePath(QStringLiteral("homonymes-") + lg + QStringLiteral(".tessamuro"));
    FichierProjet::creer(chemin, QStringLiteral("Marché")).fermer();
    CodageEtat etat(chemin);
    ASSERT_TRUE(essais::attendre(etat.importerQda(refi_qda::lireQdpx(essais::lireFichier(
        QStringLiteral(TM_SOURCES "/tests/app/qualitatif/references/homonymes.qdpx"))))));
    // Shows the passage that starts exactly on the first "marché" of the text.
    const qsizetype marche = etat.document()->texte.indexOf(QStringLiteral("marché"));
    for (const Passage& p : etat.passagesDuDocument())
      if (p.debut == marche) etat.montrerPassage(p.id);
    CodageVue v({.etat = &etat, .compact = GetParam().compact, .appareil = &appareil_, .nomProjet = "Marché"});
    rendre(v, this->chemin(QStringLiteral("homonymes"), lg));
  }
}

// An import whose file held broken codings: its warning names each kind
// after the counts, above a selection whose « Zoë » was found typed
// without its diaeresis and taken whole.
TEST_P(RendusCodage, ImportAvecEcartes) {
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const QString lg = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    const QString chemin = dossier_.filePath(QStringLiteral("ecartes-") + lg + QStringLiteral(".tessamuro"));
    FichierProjet::creer(chemin, QStringLiteral("Zoé")).fermer();
    {
      // The block closes this connection before the state opens the same file.
      FichierProjet f = FichierProjet::ouvrir(chemin);
      f.ajouterDocument(QStringLiteral("Enquêteur : Qui vous a aidée ?\nAwa : Zoe\u0308, ma voisine \U0001F44D\U0001F3FD."),
                        QStringLiteral("Entretien Awa"));
      f.ajouterCode(QStringLiteral("Entraide"), std::nullopt);
    }
    CodageEtat etat(chemin);
    const QList<Occurrence> zoe = corpus::rechercher(etat.documents(), QStringLiteral("zoe"));
    ASSERT_EQ(zoe.size(), 1);
    etat.selectionner(zoe[0].debut, zoe[0].fin);
    // No import takes place here. The counts are written by hand, with singulars and plurals
    // mixed, and posted as the screen's message to get a long warning in the picture.
    etat.dire(codage_page::rapportImportQda({.codes = 3, .documents = 2, .passages = 14},
                                           {{QStringLiteral("image"), 2},
                                            {QStringLiteral("code_sans_nom"), 1},
                                            {QStringLiteral("sous_code"), 2},
                                            {QStringLiteral("codage_code_ecarte"), 5},
                                            {QStringLiteral("codage_sans_code"), 1},
                                            {QStringLiteral("selection_hors_texte"), 1},
                                            {QStringLiteral("selection_vide"), 2},
                                            {QStringLiteral("selection_inversee"), 1}}),
              TmGenreAlerte::avertissement);
    CodageVue v({.etat = &etat, .compact = GetParam().compact, .appareil = &appareil_, .nomProjet = "Zoé"});
    rendre(v, this->chemin(QStringLiteral("ecartes"), lg));
  }
}

// The screen while its corpus is read on a worker (the file held by
// another program meanwhile): the turning wheel and its sentence.
TEST_P(RendusCodage, Chargement) {
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const QString lg = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    // The exclusive lock, taken on a connection of its own, keeps the worker from finishing its
    // reading before the picture is taken. It must be held before the state is built, as building
    // it starts the reading.
    FichierProjet autre = FichierProjet::ouvrir(chemin_);
    autre.base().executer(QStringLiteral("BEGIN EXCLUSIVE"));
    {
      CodageEtat etat(chemin_, CodageEtat::SurUnTravailleur{});
      CodageVue v({.etat = &etat, .compact = GetParam().compact, .appareil = &appareil_, .nomProjet = "Enseignants"});
      // The steps of rendre() written out, with a fixed wait of 30 ms in place of
      // essais::attendre(): the picture is wanted while the loading is still going on.
      TmTheme::appliquer(&v, GetParam().theme());
      v.resize(GetParam().largeur, 720);
      v.show();
      QTest::qWait(30);
      EXPECT_TRUE(etat.chargement());
      EXPECT_TRUE(essais::trouver<QWidget>(v, QStringLiteral("chargement")));
      EXPECT_TRUE(v.grab().toImage().save(chemin(QStringLiteral("chargement"), lg)));
    }
    // Released after the view and the state are gone, then the events are run so that the next
    // language starts with the file free.
    autre.base().executer(QStringLiteral("ROLLBACK"));
    essais::attendre();
  }
}

// The looks at 1280 wide. The variants below carry their width in their names, which keeps their
// files apart from these.
INSTANTIATE_TEST_SUITE_P(Looks, RendusCodage, essais::variantesRendu(1280), essais::nomVariante);
// The desktop looks in a small and a large window too: the columns keep
// their widths, the text between them takes what is left.
INSTANTIATE_TEST_SUITE_P(
    Largeurs, RendusCodage,
    ::testing::Values(essais::Variante{"clair-1024", &TmTheme::clair, false, 1024},
                      essais::Variante{"sombre-1024", &TmTheme::sombre, false, 1024},
                      essais::Variante{"contraste-1024", &TmTheme::contraste, false, 1024},
                      essais::Variante{"contraste-sombre-1024", &TmTheme::contrasteSombre, false, 1024},
                      essais::Variante{"clair-1920", &TmTheme::clair, false, 1920},
                      essais::Variante{"sombre-1920", &TmTheme::sombre, false, 1920},
                      essais::Variante{"contraste-1920", &TmTheme::contraste, false, 1920},
                      essais::Variante{"contraste-sombre-1920", &TmTheme::contrasteSombre, false, 1920}),
    essais::nomVariante);

}  // namespace
}  // namespace tessamuro
