// The export of the data step: the dialog's switches offered only when they
// mean something, the rows and the labels they decide, the proposed file
// name, the sentences told after a save, a cancel or a failure, a screen that
// goes away during the save dialog, and PNG renderings.
#include "features/donnees/export_dialogue.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/formulaire.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/filtres.h"
#include "donnees/lecture_stata.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/donnees_etat.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/rendu_dialogue.h"
#include "qt/vues_essais.h"
#include "systeme/erreur_appareil.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::Langue;
using namespace donnees_dialogues;

// Three passes let events that were posted by earlier events run too. Deletions asked for with
// deleteLater are then sent by hand, because processEvents does not deliver them when no event
// loop is running.
void traiter() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keeps what the save dialog was given; answers as told, or fails as a full disk.
class FauxAppareil : public essais::AppareilMuet {
 public:
  bool reponse = true;
  bool panne = false;
  std::function<void()> pendant;
  QList<std::pair<QString, QByteArray>> enregistres;

  QCoro::Task<bool> enregistrer(QByteArray octets, QString nom) override {
    // Runs before the outcome is decided, so a test can change the world while the save dialog
    // would be open.
    if (pendant) pendant();
    // Thrown inside a coroutine, the error reaches the caller when it awaits the task, and nothing
    // is recorded.
    if (panne) throw ErreurAppareil(RaisonErreurAppareil::ecriture, "/media/cle/" + nom);
    // Recorded before the answer is given, so a cancelled save also leaves an entry here.
    enregistres.push_back({nom, octets});
    co_return bool(reponse);
  }
};

class ExportDonnees : public ::testing::Test {
 protected:
  // 120 respondents, 40 in each town; `categories` false gives numbers only.
  void creer(bool categories = true, int repondants = 120) {
    chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro"));
    FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Enquête 2024"));
    const QString age = f.ajouterVariable("age", "nombre", "Âge", {}).id;
    if (categories)
      ville_ = f.ajouterVariable("ville", "choix_unique", {},
                                 {{"1", "Abidjan", false}, {"2", "Bouaké", false}, {"3", "Man", false}, {"4", "Korhogo", false}})
                   .id;
    for (int i = 0; i < repondants; ++i) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
      // Ages run from 18 to 67 and start again: respondent 50 is 18, like respondent 0.
      f.definirReponses(r.id, age, {Json(18 + i % 50)});
      // The answer is the code as a string, dealt out in turn as 1, 2, 3, 1 and so on. Code 4 is
      // declared but never given, which makes an empty selection possible.
      if (categories) f.definirReponses(r.id, ville_, {Json(QString::number(1 + i % 3).toStdString())});
      f.terminerEntretien(r.id);
    }
    f.fermer();
    etat_ = std::make_unique<DonneesEtat>(chemin_);
    ecran_ = std::make_unique<QWidget>();
    ecran_->resize(900, 640);
    ecran_->show();
    traiter();
  }

  // Takes the code of a town, not its label: "1" keeps Abidjan.
  void filtrer(const QString& code) { etat_->ajouterFiltre(std::make_shared<FiltreModalites>(ville_, QStringList{code})); }

  // Starts the flow without waiting for its end. The caller keeps the task, works the dialog, then
  // hands the task to attendre.
  QCoro::Task<> lancer(const QString& titre = QStringLiteral("Enquête 2024")) {
    return ouvrirExport(ecran_.get(), *etat_, appareil_, titre);
  }

  // Lets pending events run first, so that the dialog has time to appear. The visibility check
  // passes over a closed dialog of an earlier export that is still a child of the screen.
  ExportDialogue* dialogue() {
    traiter();
    for (auto* d : ecran_->findChildren<ExportDialogue*>())
      if (d->isVisible()) return d;
    return nullptr;
  }

  // Opens the flow, lets `reglage` work the dialog, taps the format's card
  // and waits for the end.
  void exporter(FormatExport format, const std::function<void(ExportDialogue&)>& reglage = {}) {
    auto tache = lancer();
    ExportDialogue* d = dialogue();
    // A failed ASSERT leaves this helper only; the test that called it goes on.
    ASSERT_NE(d, nullptr);
    // The switches are set before the card is tapped, since the tap is what chooses the format and
    // sends the export on its way.
    if (reglage) reglage(*d);
    ASSERT_NE(d->carte(format), nullptr);
    d->carte(format)->activer();
    attendre(std::move(tache));
  }

  // The lines of the last CSV saved, header and final CR LF included.
  qsizetype lignesCsv() const { return appareil_.enregistres.last().second.count("\r\n"); }
  std::optional<MessageDonnees> message() const { return etat_->message(); }

  // The expected sentences are in French, so the language is fixed for the whole test. A Langue
  // created inside a test takes over until it is destroyed.
  Langue francais_{QLocale::French};
  // Declared before the state and the screen, so it is destroyed after them: the screen goes
  // first, then the state, then the folder with the project file.
  QTemporaryDir dossier_;
  QString chemin_, ville_;
  std::unique_ptr<DonneesEtat> etat_;
  std::unique_ptr<QWidget> ecran_;
  FauxAppareil appareil_;
};

TEST_F(ExportDonnees, SansVariableRienNeSOuvre) {
  chemin_ = dossier_.filePath(QStringLiteral("vide.tessamuro"));
  FichierProjet::creer(chemin_, QStringLiteral("Vide")).fermer();
  etat_ = std::make_unique<DonneesEtat>(chemin_);
  ecran_ = std::make_unique<QWidget>();
  // Nobody touches a dialog here: the wait ends because the flow returns by itself.
  attendre(lancer());
  EXPECT_TRUE(ecran_->findChildren<TmDialogue*>().isEmpty());
  // A file that cannot be read leaves no table: nothing either.
  QFile::remove(chemin_);
  // The state had already read the file, so it must read again to notice that the file is gone.
  etat_->relire();
  attendre(lancer());
  EXPECT_TRUE(ecran_->findChildren<TmDialogue*>().isEmpty());
  EXPECT_TRUE(appareil_.enregistres.isEmpty());
}

TEST_F(ExportDonnees, LignesAffichees) {
  creer();
  filtrer("1");
  ASSERT_EQ(etat_->lignes().size(), 40);
  // Switched on at first: the 40 rows shown, and said.
  exporter(FormatExport::csv, [](ExportDialogue& d) {
    ASSERT_NE(d.interrupteurVue(), nullptr);
    EXPECT_TRUE(d.interrupteurVue()->valeur());
    EXPECT_EQ(d.interrupteurVue()->nomSemantique(), "Seulement les 40 lignes affichées");
  });
  EXPECT_EQ(lignesCsv(), 41);
  EXPECT_EQ(message(), (MessageDonnees{"40 lignes exportées.", TmGenreAlerte::information}));
  // Switched off: every row.
  exporter(FormatExport::csv, [](ExportDialogue& d) {
    // The switch starts on, so one activation turns it off.
    d.interrupteurVue()->activer();
    EXPECT_FALSE(d.vue());
    EXPECT_FALSE(d.interrupteurVue()->valeur());
  });
  EXPECT_EQ(lignesCsv(), 121);
  EXPECT_EQ(message()->texte, "120 lignes exportées.");
  // The rows shown by a search, in the order shown.
  etat_->toutMontrer();
  // The town filter had to go first: rows kept for Abidjan and searched for Bouaké would leave
  // none, not 40.
  etat_->chercher(QStringLiteral("Bouaké"));
  exporter(FormatExport::csv);
  EXPECT_EQ(lignesCsv(), 41);
  // No search, no filter: no switch, all rows.
  etat_->toutMontrer();
  exporter(FormatExport::excel, [](ExportDialogue& d) { EXPECT_EQ(d.interrupteurVue(), nullptr); });
  EXPECT_EQ(message()->texte, "120 lignes exportées.");
  EXPECT_EQ(appareil_.enregistres.last().first, "Enquête 2024.xlsx");
  // An xlsx file is a zip archive, whose first bytes are "PK". Its rows cannot be counted by line
  // ends, hence the check on the message above.
  EXPECT_TRUE(appareil_.enregistres.last().second.startsWith("PK"));
}

TEST_F(ExportDonnees, ZeroLigneEtUneLigne) {
  // Four respondents get the towns 1, 2, 3 and 1, so town 3 has exactly one and town 4 none.
  creer(true, 4);
  filtrer("4");  // a town nobody lives in
  exporter(FormatExport::csv);
  // An empty selection is still exported: the header line alone.
  EXPECT_EQ(lignesCsv(), 1);
  EXPECT_EQ(message()->texte, "0 lignes exportées.");
  etat_->toutMontrer();
  filtrer("3");
  exporter(FormatExport::csv);
  EXPECT_EQ(message()->texte, "1 ligne exportée.");
}

TEST_F(ExportDonnees, LibellesOuCodes) {
  creer(true, 3);
  exporter(FormatExport::csv, [](ExportDialogue& d) {
    ASSERT_NE(d.interrupteurLibelles(), nullptr);
    EXPECT_TRUE(d.interrupteurLibelles()->valeur());
  });
  // The town is the last column, so its value sits between a comma and the line end. The match
  // also shows that the label is written without quotes.
  EXPECT_TRUE(appareil_.enregistres.last().second.contains(",Abidjan\r\n"));
  exporter(FormatExport::csv, [](ExportDialogue& d) { d.interrupteurLibelles()->activer(); });
  // The ages are 18, 19 and 20, so this can only match the code of the town.
  EXPECT_TRUE(appareil_.enregistres.last().second.contains(",1\r\n"));
  EXPECT_FALSE(appareil_.enregistres.last().second.contains("Abidjan"));
}

TEST_F(ExportDonnees, SansModalitePasDInterrupteurDeLibelles) {
  // Numbers only and no filter: neither switch has anything to decide.
  creer(false, 3);
  exporter(FormatExport::csv, [](ExportDialogue& d) {
    EXPECT_EQ(d.interrupteurLibelles(), nullptr);
    EXPECT_EQ(d.interrupteurVue(), nullptr);
  });
  EXPECT_EQ(lignesCsv(), 4);
}

TEST_F(ExportDonnees, FormatsOfferts) {
  creer(true, 3);
  auto tache = lancer();
  ExportDialogue* d = dialogue();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->titre()->texte(), "Exporter les données");
  // Goes through the list of formats itself, so a format added there without a card in the dialog
  // fails here.
  for (FormatExport f : exportation::formats()) {
    TmCarte* c = d->carte(f);
    EXPECT_NE(c, nullptr) << exportation::texte(f).toStdString();
    // A missing card is reported above and skipped, so the remaining formats are still checked.
    if (c) {
      EXPECT_EQ(c->nomSemantique(), libelleFormat(f));
      EXPECT_EQ(c->statut(), TmStatut::aucun);
    }
  }
  EXPECT_EQ(d->findChild<TmAlerte*>("alerte-export")->genre(), TmGenreAlerte::information);
  // Leaving by the button must end the flow as well, or the wait below would not finish.
  d->findChild<TmBouton*>("annuler")->click();
  attendre(std::move(tache));
  EXPECT_TRUE(appareil_.enregistres.isEmpty());
  EXPECT_FALSE(message().has_value());
}

TEST_F(ExportDonnees, AnnulerNeDitRien) {
  creer(true, 3);
  appareil_.reponse = false;  // the save dialog cancelled
  exporter(FormatExport::csv);
  // One entry shows that the flow got as far as the save dialog, so the silence comes from the
  // cancel and not from an earlier stop.
  EXPECT_EQ(appareil_.enregistres.size(), 1);
  EXPECT_FALSE(message().has_value());
}

TEST_F(ExportDonnees, EchecDEcriture) {
  creer(true, 3);
  appareil_.panne = true;
  exporter(FormatExport::excel);
  // The flow turns the device's error into a sentence for the user, without the path that the
  // error carries.
  EXPECT_EQ(message(), (MessageDonnees{"Le fichier n'a pas pu être écrit dans ce dossier. Choisissez un autre "
                                       "emplacement.",
                                       TmGenreAlerte::erreur}));
  // A failed write leaves the data on screen untouched.
  EXPECT_TRUE(etat_->tableau().has_value());
}

TEST_F(ExportDonnees, EcranFermePendantLEnregistrement) {
  creer(true, 3);
  // Destroys the screen, and the dialog under it, in the middle of the save. The fake then answers
  // true, so the flow resumes after a success with no screen left.
  appareil_.pendant = [this] { ecran_.reset(); };
  auto tache = lancer();
  ExportDialogue* d = dialogue();
  ASSERT_NE(d, nullptr);
  // The dialog may be gone once this returns, so d is not used again.
  d->carte(FormatExport::csv)->activer();
  attendre(std::move(tache));
  // The state outlives the screen, so it can still be asked: even a successful save says nothing
  // once the screen is closed.
  EXPECT_FALSE(message().has_value());
}

// A number of 27 non-response codes: Stata keeps 26 apart, the export writes
// the 27th as a plain missing value and says so, naming the variable; SAS
// has a 27th code and says nothing more.
TEST_F(ExportDonnees, NonReponsesSansCodeDites) {
  chemin_ = dossier_.filePath(QStringLiteral("codes.tessamuro"));
  FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Codes"));
  QList<Modalite> codes;
  // From 101 to 127 inclusive makes 27 codes; the last field marks each one as a non-response.
  for (int k = 101; k <= 127; ++k) codes.append({QString::number(k), QStringLiteral("nr%1").arg(k), true});
  const QString revenu = f.ajouterVariable("revenu", "nombre", {}, codes).id;
  // 127 is the 27th code, the one left over in Stata; 5 is an ordinary answer that must come
  // through unchanged.
  for (const int valeur : {127, 5}) {
    const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
    f.definirReponses(r.id, revenu, {Json(valeur)});
    f.terminerEntretien(r.id);
  }
  f.fermer();
  etat_ = std::make_unique<DonneesEtat>(chemin_);
  ecran_ = std::make_unique<QWidget>();
  ecran_->show();
  traiter();
  exporter(FormatExport::stata);
  EXPECT_EQ(message(), (MessageDonnees{"2 lignes exportées. Stata n'a que 26 codes de valeur manquante par variable : "
                                       "les autres non-réponses de « revenu » sont écrites comme valeurs manquantes "
                                       "simples.",
                                       TmGenreAlerte::avertissement}));
  const FichierLu lu = stata::lireDta(appareil_.enregistres.last().second);
  ASSERT_EQ(lu.nombreLignes, 2);
  // Column 1 is the income: row 0 held 127 and reads back as missing, row 1 keeps its 5.
  EXPECT_EQ(lu.cellule(0, 1), std::nullopt);
  EXPECT_EQ(lu.cellule(1, 1), QStringLiteral("5"));
  exporter(FormatExport::sas);
  EXPECT_EQ(message(), (MessageDonnees{"2 lignes exportées.", TmGenreAlerte::information}));
  // SPSS holds the 27 codes as the range 101 to 127, which holds no answer.
  exporter(FormatExport::spss);
  EXPECT_EQ(message(), (MessageDonnees{"2 lignes exportées.", TmGenreAlerte::information}));
  // Called directly, because the SPSS export above had nothing to report.
  EXPECT_EQ(texteNonReponsesSansCode(FormatExport::spss, {"age"}),
            "SPSS garde au plus 3 valeurs manquantes par variable, ou une plage : les autres non-réponses de « age » "
            "sont écrites comme valeurs manquantes simples.");
  Langue anglais(QLocale::English);
  EXPECT_EQ(texteNonReponsesSansCode(FormatExport::sas, {"a", "b"}),
            "SAS has only 27 missing-value codes per variable: the other non-responses of “a”, “b” are written as "
            "plain missing values.");
}

TEST(NomsExport, TitreEtFormat) {
  // R and SAS propose a zip with the format in its name. A slash or a colon becomes a space, and
  // existing spaces stay: " : " turns into three. A title that is empty, or blank once replaced,
  // falls back to "graphique".
  const struct { const char* titre; FormatExport format; const char* attendu; } cas[] = {
      {"Enquête 2024", FormatExport::r, "Enquête 2024-R.zip"},
      {"Enquête 2024", FormatExport::sas, "Enquête 2024-SAS.zip"},
      {"Enquête 2024", FormatExport::csv, "Enquête 2024.csv"},
      {"Ventes 2024/2025 : bilan", FormatExport::excel, "Ventes 2024 2025   bilan.xlsx"},
      {"", FormatExport::excel, "graphique.xlsx"},
      {" / : ", FormatExport::spss, "graphique.sav"},
      {"x", FormatExport::stata, "x.dta"},
  };
  for (const auto& c : cas) EXPECT_EQ(nomExport(QString::fromUtf8(c.titre), c.format), QString::fromUtf8(c.attendu));
}

TEST(TextesExport, FrancaisEtAnglais) {
  Langue francais(QLocale::French);
  // Zero takes the plural in both languages, and the row count is written without grouping, unlike
  // the variable counts further down.
  const struct { qint64 n; const char *fr, *en; } cas[] = {
      {0, "0 lignes exportées.", "0 rows exported."},
      {1, "1 ligne exportée.", "1 row exported."},
      {2, "2 lignes exportées.", "2 rows exported."},
      {100000, "100000 lignes exportées.", "100000 rows exported."},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(texteLignesExportees(c.n), QString::fromUtf8(c.fr));
    // Lives until the end of this turn, so the next one starts in French again.
    Langue anglais(QLocale::English);
    EXPECT_EQ(texteLignesExportees(c.n), QString::fromUtf8(c.en));
    EXPECT_EQ(texteEchecExport(), "The file could not be written to this folder. Choose another location.");
    EXPECT_EQ(libelleFormat(FormatExport::r), "R (zip folder)");
    EXPECT_EQ(motsExport().donnees, "Data");
  }
  // French is back once the loop's English has been destroyed.
  EXPECT_EQ(motsExport().donnees, "Données");
  // More variables than a Stata file counts: both numbers grouped as the
  // language groups them.
  const QString fr = texteTropDeVariablesStata(70000);
  // French groups thousands with a narrow no-break space, U+202F, which looks like a plain space
  // but does not compare equal to one.
  EXPECT_EQ(fr, u"Un fichier Stata contient au plus 65\u202f535 variables ; cet export en compte 70\u202f000. "
                u"Choisissez SPSS, CSV ou R.") << fr.toStdString();
  Langue anglais(QLocale::English);
  EXPECT_EQ(texteTropDeVariablesStata(70000),
            "A Stata file holds at most 65,535 variables; this export has 70,000. Choose SPSS, CSV or R.");
}

TEST_F(ExportDonnees, RendusEnPng) {
  creer();
  // With a filter on, the switch for the rows shown is there too, so the pictures show the dialog
  // with both switches.
  filtrer("1");
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/export_donnees");
  QDir().mkpath(dossier);
  const struct {
    const char* nom;
    bool sombre, compact;
  } variantes[] = {{"clair", false, false}, {"sombre", true, false}, {"compact-clair", false, true},
                   {"compact-sombre", true, true}};
  for (const auto& v : variantes) {
    QWidget fenetre;
    const TmTheme base = v.sombre ? TmTheme::sombre() : TmTheme::clair();
    // The theme is set on the window before the dialog is built under it.
    TmTheme::appliquer(&fenetre, v.compact ? TmTheme::mobile(base) : base);
    fenetre.resize(v.compact ? 400 : 1280, 720);
    fenetre.show();
    // Declared after its parent window, so it is destroyed first; the other way round, the window
    // would delete an object that lives on the stack.
    ExportDialogue d(*etat_, &fenetre);
    // Everything fits in a 720 high window: nothing hides behind a scroll bar;
    // the compact layout's one column of six formats scrolls.
    EXPECT_EQ(essais::rendreDialogue(d, fenetre, dossier + "/export-" + v.nom + ".png"), v.compact) << v.nom;
  }
  // Set after the loop, so the four variants above are drawn in French and this last one in
  // English.
  Langue anglais(QLocale::English);
  QWidget fenetre;
  TmTheme::appliquer(&fenetre, TmTheme::clair());
  fenetre.resize(1280, 720);
  fenetre.show();
  ExportDialogue d(*etat_, &fenetre);
  // The result is left unchecked: this rendering is there for the picture.
  essais::rendreDialogue(d, fenetre, dossier + "/export-anglais.png");
}

}  // namespace
}  // namespace tessamuro
