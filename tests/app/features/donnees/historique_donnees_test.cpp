// The data history: the sentence of each data entry in both languages, the
// page over a real project (empty, unreadable, entries newest first, undo,
// refused undo, an import asked first, a correction of a variable gone) and
// the flow that lays it over the window.
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/dialogue.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "donnees/donnees_textes.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/historique_donnees_page.h"
#include "projet_donnees.h"
#include "qt/attendre.h"

#include <QAbstractButton>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace tessamuro {
namespace {

// Turns the UTF-8 literals of these tests into QString, accents included.
QString u(const char* texte) { return QString::fromUtf8(texte); }

TEST(PhraseHistorique, ParActionEtGenreDansLesDeuxLangues) {
  // Stands in for the lookup of a variable's present name. An unknown id comes back marked, "v-2"
  // as "?v-2", so an expected sentence shows when the lookup was used and with which id.
  const auto nomDe = [](const QString& id) { return id == u("v-1") ? u("nom_du_jour") : u("?") + id; };
  // The French preposition follows the file name: "d'enquete.csv" before a vowel, "de vide.xlsx"
  // before a consonant. A typology shares the sentence of a recoding. A name is used only if it is
  // text: with 12 in "nom", or a string where "avant" should be an object, the sentence falls back
  // on nomDe and reads "nom_du_jour".
  const struct {
    const char* action;
    Json detail;
    const char *fr, *en;
  } cas[] = {
      {"import", {{"fichier", "enquete.csv"}, {"lignes", 1}}, "Import d'enquete.csv : 1 ligne", "Import of enquete.csv: 1 row"},
      {"import", {{"fichier", "enquete.csv"}, {"lignes", 120}}, "Import d'enquete.csv : 120 lignes",
       "Import of enquete.csv: 120 rows"},
      // French puts 0 with 1; English does not.
      {"import", {{"fichier", "vide.xlsx"}, {"lignes", 0}}, "Import de vide.xlsx : 0 ligne", "Import of vide.xlsx: 0 rows"},
      {"variable_ajoutee", {{"variable", "v-1"}, {"nom", "ville_g"}, {"genre", "regroupement"}}, "Regroupement : ville_g",
       "Merge: ville_g"},
      {"variable_ajoutee", {{"variable", "v-1"}, {"nom", "age_classes"}, {"genre", "classes"}},
       "Découpage en classes : age_classes", "Cut into classes: age_classes"},
      {"variable_ajoutee", {{"variable", "v-1"}, {"nom", "ratio"}, {"genre", "calcul"}}, "Variable calculée : ratio",
       "Computed variable: ratio"},
      {"variable_ajoutee", {{"variable", "v-1"}, {"nom", "ville_r"}, {"genre", "recodage"}}, "Recodage : ville_r",
       "Recoding: ville_r"},
      {"variable_ajoutee", {{"variable", "v-1"}, {"nom", "groupes"}, {"genre", "typologie"}}, "Recodage : groupes",
       "Recoding: groupes"},
      // Without a name of its own, the variable's name of today.
      {"variable_ajoutee", {{"variable", "v-1"}, {"genre", "calcul"}}, "Variable calculée : nom_du_jour",
       "Computed variable: nom_du_jour"},
      {"variable_ajoutee", {{"variable", "v-1"}, {"nom", 12}, {"genre", "calcul"}}, "Variable calculée : nom_du_jour",
       "Computed variable: nom_du_jour"},
      {"mesure_choisie", {{"variable", "v-1"}, {"nom", "ville"}, {"avant", nullptr}, {"apres", "ordinale"}},
       "Type changé : ville", "Type changed: ville"},
      {"mesure_choisie", {{"variable", "v-1"}}, "Type changé : nom_du_jour", "Type changed: nom_du_jour"},
      // A correction: the name before it.
      {"variable_corrigee", {{"variable", "v-1"}, {"avant", {{"nom", "ancien"}}}, {"apres", {{"nom", "nouveau"}}}},
       "Fiche corrigée : ancien", "Details edited: ancien"},
      {"variable_corrigee", {{"variable", "v-1"}, {"avant", "pas un objet"}}, "Fiche corrigée : nom_du_jour",
       "Details edited: nom_du_jour"},
      {"variable_corrigee", {{"variable", "v-2"}}, "Fiche corrigée : ?v-2", "Details edited: ?v-2"},
  };
  for (const auto& c : cas) {
    // Only the action and its detail decide the sentence; the current time may differ at each run
    // because no expected text contains it.
    const ActionJournal entree{1, QDateTime::currentDateTimeUtc(), u(c.action), c.detail, 0};
    {
      // The inner block ends the French setting before the English one is made; the latter ends
      // with the loop's turn.
      essais::Langue l(QLocale::French);
      EXPECT_EQ(donnees_textes::phraseHistorique(AppLocalizations::of(), entree, nomDe), u(c.fr)) << c.fr;
    }
    essais::Langue l(QLocale::English);
    EXPECT_EQ(donnees_textes::phraseHistorique(AppLocalizations::of(), entree, nomDe), u(c.en)) << c.en;
  }
}

TEST(PhraseHistorique, QuestionAvantdAnnulerUnImport) {
  // For a single row the question has its own wording without a figure ("Sa ligne"); from the
  // plural on, the number is written out ("Ses 3 lignes").
  const struct { qint64 n; const char *fr, *en; } cas[] = {
      {1, "Annuler cet import ? Sa ligne sera retirée du projet.", "Undo this import? Its row will be removed from the project."},
      {3, "Annuler cet import ? Ses 3 lignes seront retirées du projet.",
       "Undo this import? Its 3 rows will be removed from the project."},
  };
  for (const auto& c : cas) {
    {
      essais::Langue l(QLocale::French);
      EXPECT_EQ(AppLocalizations::of().donneesAnnulerImport(c.n), u(c.fr));
    }
    essais::Langue l(QLocale::English);
    EXPECT_EQ(AppLocalizations::of().donneesAnnulerImport(c.n), u(c.en));
  }
}

// Most tests change the data through etat_ first and build the page afterwards, so that its list
// already holds those entries. They then click by sentence and check both the page and the state
// beneath it.
class HistoriqueDonnees : public essais::ProjetDonnees {
 protected:
  // The base class prepares the project, so it goes first. The window is only sized here; the test
  // that needs it on screen shows it.
  void SetUp() override {
    essais::ProjetDonnees::SetUp();
    fenetre_.resize(1280, 720);
  }

  std::unique_ptr<HistoriqueDonneesPage> page() {
    auto p = std::make_unique<HistoriqueDonneesPage>(*etat_);
    p->resize(1280, 720);
    p->show();
    essais::attendre();
    return p;
  }

  // The change goes through etat_->operer, the same way as the other edits in these tests. The
  // variable is returned so that a test can correct it or look up its id later.
  Variable calculer(const QString& formule, const QString& nom) {
    return etat_->operer([&](Donnees& d) { return d.calculer(formule, nom, {}, {}); });
  }

  // The sentences come in the order the cards are found in the page, which lets the tests compare
  // the order of the entries as well as their text.
  static QStringList phrases(const QWidget& p) {
    QStringList r;
    for (auto* t : p.findChildren<TmTexte*>(u("phrase"))) r << t->texte();
    return r;
  }

  // The undo button of the card whose sentence is `phrase`, null when the
  // card shows its undone label instead.
  static TmBouton* boutonDe(const QWidget& p, const QString& phrase) {
    // The accessible name is a prefix and the sentence, as in "Annuler : Type changé : ville", so
    // the end is compared. The first match wins: a test needs sentences that do not end alike.
    for (auto* b : p.findChildren<TmBouton*>(u("annuler")))
      if (b->accessibleName().endsWith(phrase)) return b;
    return nullptr;
  }

  // The alert drawn in the page, null when there is none. It is distinct from etat_->message(),
  // which belongs to the data step.
  static TmAlerte* message(const QWidget& p) { return essais::trouver<TmAlerte>(p, u("message")); }

  QWidget fenetre_;
};

TEST_F(HistoriqueDonnees, ProjetSansChangementPuisIllisible) {
  {
    auto p = page();
    // A journal that was read but holds nothing still gives a set value. The empty optional is
    // kept for a failed read, which is how the page tells "no change" from "unreadable".
    ASSERT_TRUE(p->entrees());
    EXPECT_NE(essais::trouver<TmEtatVide>(*p, u("vide")), nullptr);
    EXPECT_EQ(essais::trouver<TmEtatVide>(*p, u("illisible")), nullptr);
    EXPECT_EQ(essais::trouver<QWidget>(*p, u("aide")), nullptr);
    EXPECT_TRUE(essais::textesVisibles(*p).contains(u("Aucune modification pour l'instant.")));
  }
  // An unreadable file is said, never shown as "no change"; retrying once it
  // is back reads it.
  const QString cache = chemin_ + u(".cache");
  // The project file is moved aside while the state stays open, so the page built next cannot read
  // its journal.
  ASSERT_TRUE(QFile::rename(chemin_, cache));
  auto p = page();
  EXPECT_FALSE(p->entrees());
  EXPECT_NE(essais::trouver<TmEtatVide>(*p, u("illisible")), nullptr);
  EXPECT_EQ(essais::trouver<TmEtatVide>(*p, u("vide")), nullptr);
  EXPECT_TRUE(essais::textesVisibles(*p).contains(u("Les données n'ont pas pu être lues. Réessayez.")));
  ASSERT_TRUE(QFile::rename(cache, chemin_));
  // Made after the file is back but before the retry: its sentence can only appear if the button
  // really reads the journal again.
  calculer(u("age + 1"), u("plus_un"));
  essais::trouver<TmBouton>(*p, u("reessayer"))->click();
  essais::attendre();
  EXPECT_EQ(essais::trouver<TmEtatVide>(*p, u("illisible")), nullptr);
  EXPECT_EQ(phrases(*p), QStringList{u("Variable calculée : plus_un")});
}

TEST_F(HistoriqueDonnees, EntreesPuisAnnulation) {
  importerNotes(u("enquete.csv"), {u("12")});
  const Variable score = calculer(u("age * 2"), u("score"));
  etat_->operer([&](Donnees& d) { d.choisirMesure(*etat_->tableau()->variable(ville_), u("ordinale")); });
  // Renamed after it was added: each entry keeps the name it had then.
  etat_->operer([&](Donnees& d) { d.corriger(score, u("score2"), {}, {}); });

  auto p = page();
  EXPECT_EQ(phrases(*p), (QStringList{u("Fiche corrigée : score"), u("Type changé : ville"), u("Variable calculée : score"),
                                      u("Import d'enquete.csv : 1 ligne")}));
  EXPECT_NE(essais::trouver<QWidget>(*p, u("aide")), nullptr);
  // Used only before the undo below. The checks after the click call entrees() again instead of
  // keeping this reference, as the page may have replaced its list.
  const QList<EntreeHistorique>& entrees = *p->entrees();
  const QStringList dates = [&] {
    QStringList r;
    for (auto* t : p->findChildren<TmTexte*>(u("date"))) r << t->texte();
    return r;
  }();
  ASSERT_EQ(dates.size(), 4);
  // The expected text is computed from the entry's own date, so it does not depend on the clock;
  // the pattern after it checks the French form separately, day and month first and then the time.
  EXPECT_EQ(dates.front(), donnees_textes::dateHeure(AppLocalizations::of(), entrees.front().action.date));
  EXPECT_TRUE(dates.front().contains(QRegularExpression(u("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")))) << dates.front().toStdString();

  // Undoing the measurement level: the grid's state follows, the card turns
  // into "Annulée" and nothing is added to the list.
  TmBouton* mesure = boutonDe(*p, u("Type changé : ville"));
  ASSERT_NE(mesure, nullptr);
  EXPECT_EQ(mesure->accessibleName(), u("Annuler : Type changé : ville"));
  mesure->click();
  essais::attendre();
  // The level is back to what it was before "ordinale" was chosen, and it is read from the state's
  // table, not from the page.
  EXPECT_EQ(etat_->tableau()->mesure(*etat_->tableau()->variable(ville_)), u("nominale"));
  ASSERT_NE(message(*p), nullptr);
  EXPECT_EQ(message(*p)->texte(), u("L'action est annulée."));
  EXPECT_EQ(message(*p)->genre(), TmGenreAlerte::information);
  EXPECT_EQ(p->entrees()->size(), 4);
  // Newest first, the correction is at 0 and the change of level at 1.
  EXPECT_TRUE(p->entrees()->at(1).annulee);
  EXPECT_EQ(boutonDe(*p, u("Type changé : ville")), nullptr);
  const auto etiquettes = p->findChildren<TmEtiquette*>(u("annulee"));
  ASSERT_EQ(etiquettes.size(), 1);
  EXPECT_EQ(etiquettes.front()->texte(), u("Annulée"));
  // Its close button clears the message.
  message(*p)->boutonFermer()->click();
  essais::attendre();
  EXPECT_EQ(message(*p), nullptr);
  // Both the drawn alert and the message the page holds must be gone, otherwise the next rebuild
  // could bring it back.
  EXPECT_FALSE(p->message());
}

// "Variable added" says nothing true once that addition is undone: the data
// step's message goes with the undo.
TEST_F(HistoriqueDonnees, LeMessageDeLAjoutPartAvecSonAnnulation) {
  const Variable score = calculer(u("age * 2"), u("score"));
  // Puts in place the message the data step would be showing at this moment.
  etat_->dire(u("La variable « score » est ajoutée."));
  auto p = page();
  TmBouton* annuler = boutonDe(*p, u("Variable calculée : score"));
  ASSERT_NE(annuler, nullptr);
  QTest::mouseClick(annuler, Qt::LeftButton);
  essais::attendre();
  EXPECT_EQ(etat_->tableau()->variable(score.id), nullptr);
  // The state's message is cleared by the undo, while the page shows one of its own.
  EXPECT_FALSE(etat_->message());
  ASSERT_NE(message(*p), nullptr);  // the page's own "undone"
  EXPECT_EQ(message(*p)->texte(), u("L'action est annulée."));
}

TEST_F(HistoriqueDonnees, AnnulationRefuseeParUneDependance) {
  const Variable a = calculer(u("age * 2"), u("a1"));
  // The formula of a2 reads a1, so a1 cannot be removed while a2 exists. The refusal names a2, the
  // one to undo first.
  calculer(u("a1 + 1"), u("a2"));
  auto p = page();
  boutonDe(*p, u("Variable calculée : a1"))->click();
  essais::attendre();
  ASSERT_NE(message(*p), nullptr);
  EXPECT_EQ(message(*p)->texte(), u("La variable « a2 » en dépend encore. Annulez-la d'abord."));
  EXPECT_EQ(message(*p)->genre(), TmGenreAlerte::erreur);
  // A refused undo leaves everything as it was: the button is still offered, the variable is still
  // in the table and no card is marked as undone.
  EXPECT_NE(boutonDe(*p, u("Variable calculée : a1")), nullptr);
  EXPECT_TRUE(etat_->tableau()->variable(a.id));
  EXPECT_TRUE(p->findChildren<TmEtiquette*>(u("annulee")).isEmpty());
}

TEST_F(HistoriqueDonnees, UnImportNestAnnuleQueConfirme) {
  importerNotes(u("notes.csv"), {u("12"), u("14"), u("9")});
  // Counted after the import, so its 3 rows are included and a confirmed undo must give this
  // number less 3.
  const qsizetype lignes = etat_->tableau()->lignes().size();
  auto p = page();
  const QString phrase = u("Import de notes.csv : 3 lignes");
  // Only a visible dialog is returned, since the cancelled one may still be a child of the page
  // when the second is opened. The written return type lets the lambda also return nullptr.
  const auto dialogue = [&]() -> TmDialogue* {
    essais::attendre();
    for (auto* d : p->findChildren<TmDialogue*>(u("confirmerImport")))
      if (d->isVisible()) return d;
    return nullptr;
  };
  // Cancel changes nothing.
  boutonDe(*p, phrase)->click();
  TmDialogue* d = dialogue();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(essais::textesVisibles(*d).contains(u("Annuler cet import ? Ses 3 lignes seront retirées du projet.")));
  // Searched inside the dialog: the undo buttons of the cards carry the same object name,
  // "annuler".
  essais::trouver<TmBouton>(*d, u("annuler"))->click();
  essais::attendre();
  EXPECT_EQ(etat_->tableau()->lignes().size(), lignes);
  EXPECT_FALSE(p->entrees()->front().annulee);
  EXPECT_FALSE(p->message());
  // Confirmed: the rows leave the project.
  boutonDe(*p, phrase)->click();
  d = dialogue();
  ASSERT_NE(d, nullptr);
  essais::trouver<TmBouton>(*d, u("confirmer"))->click();
  essais::attendre();
  EXPECT_EQ(etat_->tableau()->lignes().size(), lignes - 3);
  EXPECT_TRUE(p->entrees()->front().annulee);
  EXPECT_EQ(message(*p)->texte(), u("L'action est annulée."));
}

TEST_F(HistoriqueDonnees, CorrectionDuneVariableDisparue) {
  const Variable x = calculer(u("age + 1"), u("x"));
  etat_->operer([&](Donnees& d) { d.corriger(x, u("x"), u("Âge plus un"), {}); });
  auto p = page();
  // The later correction does not block undoing the calculation, unlike a formula that depends on
  // it. This leaves a correction whose variable is gone.
  boutonDe(*p, u("Variable calculée : x"))->click();
  essais::attendre();
  ASSERT_FALSE(etat_->tableau()->variable(x.id));
  // Taken after the first undo, so the comparison below concerns the failed one alone: it must add
  // no entry.
  const qsizetype journal = p->entrees()->size();
  boutonDe(*p, u("Fiche corrigée : x"))->click();
  essais::attendre();
  ASSERT_NE(message(*p), nullptr);
  EXPECT_EQ(message(*p)->texte(), u("Cette variable n'existe plus : rien n'a été annulé."));
  EXPECT_EQ(message(*p)->genre(), TmGenreAlerte::erreur);
  EXPECT_NE(boutonDe(*p, u("Fiche corrigée : x")), nullptr);
  EXPECT_EQ(p->entrees()->size(), journal);
  // The newest entry is the correction, which must not be marked as undone since nothing was.
  EXPECT_FALSE(p->entrees()->front().annulee);
  {
    essais::Langue l(QLocale::English);
    EXPECT_EQ(HistoriqueDonneesPage::texteVariableDisparue(), u("This variable no longer exists: nothing was undone."));
    EXPECT_EQ(HistoriqueDonneesPage::texteAnnulee(), u("Undone"));
  }
}

TEST_F(HistoriqueDonnees, OuvertureSurLaFenetreEtRetour) {
  // A child widget is visible only if its window is, so the window is shown before the page is
  // laid over it.
  fenetre_.show();
  calculer(u("age + 1"), u("plus_un"));
  // The task ends when the page is left, so it is kept aside while the test looks at the page and
  // clicks the return button.
  auto tache = donnees_dialogues::ouvrirHistorique(&fenetre_, *etat_);
  essais::attendre();
  HistoriqueDonneesPage* p = fenetre_.findChild<HistoriqueDonneesPage*>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isVisible());
  // A child's geometry is given in its parent's coordinates, so equality with rect() means the
  // page covers the window from corner to corner.
  EXPECT_EQ(p->geometry(), fenetre_.rect());
  EXPECT_EQ(phrases(*p), QStringList{u("Variable calculée : plus_un")});
  essais::trouver<QAbstractButton>(*p, u("retour"))->click();
  essais::attendre(std::move(tache));
  // The first wait ends the flow; this one gives the event loop another turn before checking that
  // the page has left the window.
  essais::attendre();
  EXPECT_EQ(fenetre_.findChild<HistoriqueDonneesPage*>(), nullptr);
}

}  // namespace
}  // namespace tessamuro
