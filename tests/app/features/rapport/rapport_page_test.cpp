// The report screen over a real project and the real engine: the failure
// panel, the template cards, the part's actions, the method-log part, the
// available results by citation, the part dialog and its AI mark, the export
// to Word and PDF checked by outside tools, and the AI writing of a part with
// a stand-in AI client that records what it receives.
#include "features/rapport/rapport_page.h"

#include "../analyse/projet_analyse.h"
#include "design/alerte.h"
#include "design/barre_message.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_ia.h"
#include "design/composants_qualitatif.h"
#include "design/feuille.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/selecteur.h"
#include "features/ia/bouton_redaction.h"
#include "features/ia/redaction_ia.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/cadres.h"
#include "qt/outils_documents.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"
#include "serveur/ia.h"
#include "systeme/achevement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <memory>
#include <utility>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::attendreQue;
using essais::trouver;

// Literals are decoded as UTF-8, so an accented letter is one character and compares equal to the
// screen's text; read as Latin-1, "É" would become two.
QString u(const char* s) { return QString::fromUtf8(s); }

// An AI client that records each request; it may hold its answer until told.
class FausseIa : public ServiceIa {
 public:
  // Records the request before any suspension, so a test can wait for appels to reach 1 and look
  // at what was sent while the answer is still held.
  QCoro::Task<ReponseIa> demander(QList<MessageIa> messages, TacheIa tache, std::optional<QString> projetId,
                                  std::optional<QString> contexte) override {
    ++appels;
    // QList::value gives a default value when the index is out of range, so a request without
    // message or piece is recorded as an empty text instead of stopping the run.
    texteEnvoye = messages.value(0).pieces.value(0).texte;
    contexteRecu = contexte.value_or(QString());
    projetRecu = projetId;
    tacheRecue = tache;
    if (retenir) {
      // The coroutine keeps its own reference to the gate: liberer() puts a new one in porte_
      // before completing the old, which must stay alive until this wait has resumed.
      const std::shared_ptr<Achevement> porte = porte_;
      co_await porte->attendre();
    }
    // Read after the gate, so a test can still choose between refusal and answer while the request
    // is held. The request has been recorded by then, even if it is refused.
    if (refus) throw ErreurIa(*refus);
    const QString r = reponse;
    co_return ReponseIa{r};
  }
  int appels = 0;
  QString texteEnvoye, contexteRecu;
  std::optional<QString> projetRecu;
  TacheIa tacheRecue = TacheIa::lecture;
  QString reponse = QStringLiteral("Texte de l'IA.");
  std::optional<RefusIa> refus;
  // Looked at once per request. liberer() leaves it set, so the next request is held too, on the
  // new gate.
  bool retenir = false;
  // Lets a held answer go.
  void liberer() { std::exchange(porte_, Achevement::nouveau())->completer(true); }

 private:
  // Never null: liberer() exchanges it for a new gate, so each release lets go of the requests
  // held up to then and none made later.
  std::shared_ptr<Achevement> porte_ = Achevement::nouveau();
};

// Saves what it is given, or refuses (a cancelled save dialog); may hold
// the save until told, as a save dialog left open would.
class Enregistreur : public essais::AppareilMuet {
 public:
  // What is to be saved is recorded before the answer is given, so a refused save also leaves an
  // entry in enregistres. Counting the entries tells how often a save was asked for, not how often
  // it was accepted.
  QCoro::Task<bool> enregistrer(QByteArray octets, QString nom) override {
    if (retenir) {
      const std::shared_ptr<Achevement> porte = porte_;
      co_await porte->attendre();
    }
    enregistres.append({octets, nom});
    // Read after the gate, at the moment the dialog would be answered, and not when the save was
    // asked for.
    const bool a = accepter;
    co_return a;
  }
  QList<std::pair<QByteArray, QString>> enregistres;
  bool accepter = true;
  bool retenir = false;
  // The new gate is in place before the old one completes, so a save started by the resumed code
  // waits for its own release.
  void liberer() { std::exchange(porte_, Achevement::nouveau())->completer(true); }

 private:
  std::shared_ptr<Achevement> porte_ = Achevement::nouveau();
};

// Shared ground for the screen tests: a project file, the data state over it, and a report state
// built at the first need. Tests prepare the file first, then call etat() or vue(), and look both
// at the widgets and at what the file holds.
class EcranRapport : public essais::ProjetAnalyse {
 protected:
  void SetUp() override {
    ProjetAnalyse::SetUp();
    donnees_ = std::make_unique<DonneesEtat>(chemin_);
  }
  // Dialogs and message bars that are windows of their own can outlast a test's view. They are
  // cleared here, while etat_ and donnees_ still exist, since the fixture's members go after
  // TearDown.
  void TearDown() override {
    // deleteLater keeps every pointer of this list valid until the loop is over; deleting at once
    // could destroy a window that is the child of another and still to be visited.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TmDialogue*>(w) || qobject_cast<TmBarreMessage*>(w)) w->deleteLater();
    attendre();
  }

  // Writes a one-variable result straight into the file and returns its id. The variable is not
  // checked against the project. A state built earlier does not learn of the result from this call
  // and has to reread.
  QString garder(const QString& variable, std::optional<Reglages> reglages = std::nullopt) {
    QString id;
    avec([&](FichierProjet& f) {
      id = rapport::garder(f, 0, variable, Recette{Analyse::tri, {{"variable", variable}}, {}, std::nullopt},
                           reglages);
    });
    return id;
  }

  // Built at the first call, because the constructor reads the file: whatever a test saves, or a
  // file it moves away, must come before this call to be seen by that first read.
  RapportEtat& etat() {
    if (!etat_) etat_ = std::make_unique<RapportEtat>(*donnees_);
    return *etat_;
  }

  // Shows the screen over the shared state, 420 wide when compact and 1280 otherwise. Without a
  // client no AI button is made. The caller owns the view and must let it go before the state; a
  // local in the test body does.
  std::unique_ptr<RapportVue> vue(bool compact = false, ServiceIa* ia = nullptr) {
    auto v = std::make_unique<RapportVue>(etat(), compact, ia, QStringLiteral("p1"), u("Étude"));
    v->resize(compact ? 420 : 1280, 720);
    v->show();
    attendre();
    return v;
  }

  // The dialog open now, once it is.
  static DialogueSection* dialogue() {
    // Stays null when no dialog shows up, so callers assert on the result before using it.
    DialogueSection* d = nullptr;
    attendreQue([&] {
      // Visibility is checked because a dialog closed earlier may still exist as a window, as when
      // one test opens several in turn.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<DialogueSection*>(w); x && x->isVisible()) d = x;
      return d != nullptr;
    });
    return d;
  }

  // The assertions leave this helper, not the calling test, which goes on after a failure. The
  // click may rebuild the screen, so widgets found before it should be looked up again.
  static void clic(QWidget& racine, const QString& nom) {
    auto* b = trouver<TmBouton>(racine, nom);
    ASSERT_NE(b, nullptr) << nom.toStdString();
    // A button without action would take the click and do nothing, and the failure would show up
    // later, far from its cause.
    ASSERT_TRUE(b->aUneAction()) << nom.toStdString();
    b->click();
    attendre();
  }

  // Read from the project file and not from the state, so it proves what was really written.
  QList<ActionJournal> journal() {
    QList<ActionJournal> j;
    avec([&](FichierProjet& f) { j = f.historique(); });
    return j;
  }

  // Other actions are logged in the same history, so its length alone would not tell how many
  // exports were noted.
  static qsizetype exports(const QList<ActionJournal>& j) {
    return std::count_if(j.cbegin(), j.cend(), [](const ActionJournal& a) { return a.action == "rapport_exporte"; });
  }

  // The expected sentences are in French. The rendering tests set another language over this one,
  // round by round.
  essais::Langue francais_{QLocale::French};
  std::unique_ptr<DonneesEtat> donnees_;
  // Declared after donnees_, on which it is built, so it is destroyed first.
  std::unique_ptr<RapportEtat> etat_;
};

// --- The screen ------------------------------------------------------------------------------------

TEST_F(EcranRapport, EchecDeLecturePuisReessayer) {
  // The file is moved before vue(), which builds the state and so makes the first read: the screen
  // opens directly on the failure.
  const QString ailleurs = chemin_ + ".ailleurs";
  ASSERT_TRUE(QFile::rename(chemin_, ailleurs));
  auto v = vue();
  ASSERT_TRUE(etat().echec());
  EXPECT_NE(trouver<TmEtatVide>(*v, "rapport-echec-lecture"), nullptr);
  EXPECT_EQ(trouver<QWidget>(*v, "rapport-debut"), nullptr);
  ASSERT_TRUE(QFile::rename(ailleurs, chemin_));
  // The button rereads the file, now back in place. The project has no report, so a successful
  // read leads to the template cards and not to an outline.
  clic(*v, "rapport-reessayer");
  EXPECT_FALSE(etat().echec());
  EXPECT_EQ(trouver<TmEtatVide>(*v, "rapport-echec-lecture"), nullptr);
  EXPECT_NE(trouver<QWidget>(*v, "rapport-debut"), nullptr);
}

TEST_F(EcranRapport, TroisModelesPuisRapportDUnePartie) {
  auto v = vue();
  QStringList noms;
  // The names are gathered in this order and compared as a list, so it must match the expected one
  // below.
  for (const char* m : {"memoire", "etude", "libre"}) {
    auto* carte = trouver<TmCarte>(*v, QStringLiteral("modele-") + m);
    ASSERT_NE(carte, nullptr) << m;
    noms << carte->nomSemantique();
  }
  EXPECT_EQ(noms, QStringList({u("Choisir ce modèle : Mémoire ou thèse"), u("Choisir ce modèle : Rapport d'étude"),
                               u("Choisir ce modèle : Plan libre")}));
  trouver<TmCarte>(*v, "modele-libre")->activer();
  attendre();
  ASSERT_TRUE(etat().rapport());
  // No result was saved, yet the free plan still gives its results part, and the outline row
  // looked for at the end is that part's.
  ASSERT_EQ(etat().rapport()->sections.size(), 1);
  EXPECT_NE(trouver<TmBouton>(*v, "rapport-modifier"), nullptr);
  EXPECT_EQ(trouver<TmBouton>(*v, "rapport-retirer"), nullptr) << "the only part cannot be removed";
  // An empty part shows its hint; without AI client there is no AI button.
  auto* feuille = trouver<TmFeuille>(*v, "rapport-feuille");
  ASSERT_NE(feuille, nullptr);
  EXPECT_TRUE(feuille->indiceVisible());
  EXPECT_EQ(v->findChild<BoutonRedaction*>(), nullptr);
  EXPECT_NE(trouver<TmLigneChoix>(*v, "plan-resultats"), nullptr);
}

TEST_F(EcranRapport, PartieJournal) {
  // Saved before the state is built, so commencer() cites it in the results part.
  const QString a = garder(zone_);
  FausseIa ia;
  etat().commencer("memoire", rapport_blocs::titresRapport(AppLocalizations::of()));
  auto v = vue(false, &ia);
  // Seen first on the results part, with the same client: its absence from the log part is then
  // due to the part and not to a missing client.
  EXPECT_NE(trouver<BoutonRedaction>(*v, "ecrire-resultats"), nullptr);
  trouver<TmLigneChoix>(*v, "plan-journal")->activer();
  attendre();
  EXPECT_EQ(etat().section()->id, "journal");
  EXPECT_EQ(v->findChild<BoutonRedaction*>(), nullptr) << "no AI for the method log";
  EXPECT_NE(trouver<TmTexte>(*v, "rapport-note-journal"), nullptr);
  auto* feuille = trouver<TmFeuille>(*v, "rapport-feuille");
  ASSERT_NE(feuille, nullptr);
  EXPECT_FALSE(feuille->indiceVisible());
  // The result cited by the results part is shown inserted; after removing it there, it cannot be inserted here.
  EXPECT_NE(trouver<TmEtiquette>(*v, "insere-" + a), nullptr);
  etat().choisir("resultats");
  attendre();
  clic(*v, "retirer-" + a);
  etat().choisir("journal");
  attendre();
  // The result is now cited nowhere, so the button is back in place of the label, but it has no
  // action: the log part cites no result.
  auto* inserer = trouver<TmBouton>(*v, "inserer-" + a);
  ASSERT_NE(inserer, nullptr);
  EXPECT_FALSE(inserer->aUneAction());
  // The dialog holds the title alone.
  clic(*v, "rapport-modifier");
  DialogueSection* d = dialogue();
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d->champTitre(), nullptr);
  EXPECT_EQ(d->champTexte(), nullptr);
  EXPECT_EQ(d->boutonIa(), nullptr);
  EXPECT_EQ(d->findChild<TmInterrupteur*>(), nullptr);
  d->reject();
  attendre();
}

// Made again under the user's hands, the screen keeps their place: the
// outline scrolled to a part stays there when the part is chosen, by a click
// or from the keyboard, and its row keeps the focus; the part's page keeps
// its offset when the report changes under it.
TEST_F(EcranRapport, LaPlaceDeLUtilisateurTientAuxReconstructions) {
  // Two cited results give the part's page enough height to scroll, which the second half of the
  // test relies on.
  garder(zone_);
  garder(sexe_);
  etat().commencer("memoire", rapport_blocs::titresRapport(AppLocalizations::of()));
  // Six parts from the template and eight more make fourteen rows, more than a window 420 high can
  // show at once.
  for (int i = 1; i <= 8; ++i) etat().ajouter(QStringLiteral("Annexe %1").arg(i), false);
  auto v = vue();
  v->resize(1280, 420);
  // Focus and key presses need an active window; being shown is not enough.
  essais::montrerActive(*v);
  attendre();
  // Looked up by name at each call: a rebuild may replace the scroll area, and a pointer kept
  // across it would dangle.
  const auto zone = [&](const char* nom) { return trouver<QScrollArea>(*v, QString::fromLatin1(nom)); };
  ASSERT_NE(zone("rapport-plan-defilement"), nullptr);
  QScrollBar* plan = zone("rapport-plan-defilement")->verticalScrollBar();
  plan->setValue(plan->maximum());
  attendre();
  const int basPlan = essais::decalage(zone("rapport-plan-defilement"));
  ASSERT_GT(basPlan, 0);
  const QList<SectionRapport> parties = etat().rapport()->sections;
  // With fourteen parts this is index 12, the row just above the method log. The row used by the
  // keyboard below is index 11.
  const QString derniere = parties.at(parties.size() - 2).id;  // the last one is the method log
  essais::cliquerSouris(trouver<QWidget>(*v, QStringLiteral("plan-") + derniere));
  ASSERT_EQ(etat().section()->id, derniere);
  EXPECT_EQ(essais::decalage(zone("rapport-plan-defilement")), basPlan);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("plan-") + derniere);
  // Shift+Tab goes one row back. This only works if the rebuild gave the focus back to the clicked
  // row.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  const QString avant = parties.at(parties.size() - 3).id;
  ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("plan-") + avant);
  // Space chooses the focused row and so causes a second rebuild, this time from the keyboard;
  // focus and offset must hold again.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  attendre();
  ASSERT_EQ(etat().section()->id, avant);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("plan-") + avant);
  EXPECT_EQ(essais::decalage(zone("rapport-plan-defilement")), basPlan);

  etat().choisir(QStringLiteral("resultats"));
  attendre();
  ASSERT_NE(zone("rapport-page-defilement"), nullptr);
  QScrollBar* page = zone("rapport-page-defilement")->verticalScrollBar();
  // Half of the range, so that neither a return to the top nor a jump to the end could pass for a
  // kept place.
  page->setValue(page->maximum() / 2);
  attendre();
  const int milieu = essais::decalage(zone("rapport-page-defilement"));
  ASSERT_GT(milieu, 0);
  // A message is enough to make the state notify and the screen rebuild, without changing the part
  // itself.
  etat().dire(QStringLiteral("Partie enregistrée."));
  attendre();
  EXPECT_EQ(essais::decalage(zone("rapport-page-defilement")), milieu);
}

TEST_F(EcranRapport, InsereRetirerInserer) {
  const QString a = garder(zone_), b = garder(sexe_);
  etat().commencer("memoire", rapport_blocs::titresRapport(AppLocalizations::of()));
  auto v = vue();
  // Both cited by the chosen results part: "Retirer", spoken with the result's label.
  auto* retirer = trouver<TmBouton>(*v, "retirer-" + a);
  ASSERT_NE(retirer, nullptr);
  // Several buttons show the same word; the spoken name carries the result's label so that they
  // can be told apart.
  EXPECT_TRUE(retirer->accessibleName().startsWith(u("Retirer Tableau : "))) << retirer->accessibleName().toStdString();
  EXPECT_TRUE(retirer->accessibleName().endsWith(u(" de cette partie")));
  EXPECT_NE(trouver<TmBouton>(*v, "retirer-" + b), nullptr);
  // From another part: inserted elsewhere.
  etat().choisir("introduction");
  attendre();
  // A result cited by another part shows a label and no button, so it cannot be inserted twice
  // from here.
  EXPECT_NE(trouver<TmEtiquette>(*v, "insere-" + a), nullptr);
  EXPECT_EQ(trouver<TmBouton>(*v, "inserer-" + a), nullptr);
  // Removed from the results part, it can be inserted in the introduction.
  etat().choisir("resultats");
  attendre();
  // The citation has to go from the results part first; while it is there, the introduction offers
  // no button to insert the result.
  clic(*v, "retirer-" + a);
  etat().choisir("introduction");
  attendre();
  clic(*v, "inserer-" + a);
  EXPECT_EQ(etat().section()->resultats, QStringList{a});
  EXPECT_NE(trouver<TmBouton>(*v, "retirer-" + a), nullptr);
  // Deleting a saved result acts at once.
  trouver<TmBoutonIcone>(*v, "supprimer-" + b)->click();
  attendre();
  EXPECT_EQ(etat().gardes().size(), 1);
  EXPECT_EQ(trouver<TmCarte>(*v, "garde-" + b), nullptr);
}

TEST_F(EcranRapport, ResultatQuiNePeutPlusEtreCalcule) {
  const QString a = garder(zone_);
  // The project has no such variable. The recipe is saved all the same, as for a result whose
  // variable was removed afterwards, and cannot be computed.
  const QString perdu = garder("variable-retiree");
  etat().commencer("libre", rapport_blocs::titresRapport(AppLocalizations::of()));
  auto v = vue();
  EXPECT_NE(trouver<TmTexte>(*v, "non-calcule-" + perdu), nullptr);
  EXPECT_EQ(trouver<TmTexte>(*v, "non-calcule-" + a), nullptr);
  EXPECT_NE(trouver<TmCarte>(*v, "garde-" + perdu), nullptr) << "it stays listed";
}

TEST_F(EcranRapport, TitreVideEtSousPartie) {
  etat().commencer("memoire", rapport_blocs::titresRapport(AppLocalizations::of()));
  etat().choisir("methodologie");
  auto v = vue();
  trouver<TmBoutonIcone>(*v, "rapport-ajouter")->click();
  DialogueSection* d = dialogue();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->champTexte(), nullptr) << "no text when adding";
  // Spaces alone count as no title: the dialog stays open with its error and the report is not
  // touched.
  d->titre()->setTexte("   ");
  d->enregistrer();
  attendre();
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->champTitre()->erreur(), u("Donnez un titre à la partie."));
  d->titre()->setTexte(u("  Échantillon "));
  auto* sous = d->findChild<TmInterrupteur*>("sous-partie");
  ASSERT_NE(sous, nullptr);
  sous->activer();
  d->enregistrer();
  // Six parts from the template and the new one make seven.
  attendreQue([&] { return etat().rapport()->sections.size() == 7; });
  ASSERT_EQ(etat().rapport()->sections.size(), 7);
  // The chosen methodology part is at index 1, so its sub-part comes right after it, at index 2.
  const SectionRapport& nouvelle = etat().rapport()->sections[2];
  EXPECT_EQ(nouvelle.titre, u("Échantillon"));
  EXPECT_EQ(nouvelle.niveau, 1);
  EXPECT_EQ(etat().section()->id, nouvelle.id);
  // Methodology is the second top-level part and this is its first sub-part, hence 2.1.
  EXPECT_EQ(RapportVue::titreNumerote(*etat().rapport(), nouvelle), u("2.1. Échantillon"));
}

TEST_F(EcranRapport, MarqueIaAlEnregistrement) {
  // The mark follows the text at the time of saving, not the fact of typing: another text removes
  // it, and typing the AI's text again brings it back.
  const struct {
    const char* nom;
    QStringList frappes;  // texts typed in turn
    bool marque;
  } cas[] = {
      {"inchange", {}, true},
      {"change", {"Texte revu."}, false},
      {"restaure", {"Texte revu.", "Texte de l'IA."}, true},
  };
  etat().commencer("libre", rapport_blocs::titresRapport(AppLocalizations::of()));
  auto v = vue();
  for (const auto& c : cas) {
    // Each round starts again from the AI's text with its mark, since the round before may have
    // saved another text without it.
    etat().modifier(etat().section()->avec({.texte = u("Texte de l'IA."), .ia = true}));
    attendre();
    clic(*v, "rapport-modifier");
    DialogueSection* d = dialogue();
    ASSERT_NE(d, nullptr);
    for (const QString& t : c.frappes) essais::taper(d->champTexte(), t);
    d->enregistrer();
    attendreQue([&] { return !d->isVisible(); });
    attendre();
    EXPECT_EQ(etat().section()->ia, c.marque) << c.nom;
    EXPECT_EQ(trouver<QWidget>(*v, "rapport-marque-ia") != nullptr, c.marque) << c.nom;
  }
  // "Marquer comme relu" clears the mark.
  clic(*v, "rapport-relu");
  // The last round left the mark set, so it is the click that cleared it.
  EXPECT_FALSE(etat().section()->ia);
}

// --- Export ----------------------------------------------------------------------------------------

TEST_F(EcranRapport, ExportDocxEtPdf) {
  // One result goes out as a table and the other as bars, so that the export covers both a table
  // and a picture.
  Reglages barres;
  barres.type = TypeGraphique::barres;
  const QString t = garder(zone_);
  const QString g = garder(sexe_, barres);
  etat().commencer("libre", rapport_blocs::titresRapport(AppLocalizations::of()));
  ASSERT_EQ(etat().section()->resultats, (QStringList{t, g}));
  Enregistreur appareil;
  auto v = vue();
  essais::attendre(rapport_page::exporterRapport(v.get(), etat(), appareil, u("Étude : 2026/03"), true));
  essais::attendre(rapport_page::exporterRapport(v.get(), etat(), appareil, u("Étude : 2026/03"), false));
  ASSERT_EQ(appareil.enregistres.size(), 2);
  // The characters ":" and "/" each become a space. The spaces around the colon stay, which makes
  // three in a row, and "2026/03" becomes "2026 03".
  EXPECT_EQ(appareil.enregistres[0].second, u("Étude   2026 03.docx"));
  EXPECT_EQ(appareil.enregistres[1].second, u("Étude   2026 03.pdf"));
  ASSERT_TRUE(etat().message());
  EXPECT_EQ(etat().message()->texte, u("Le rapport a été enregistré."));
  EXPECT_FALSE(etat().enPreparation());
  // One log entry for each accepted save, Word and PDF alike.
  EXPECT_EQ(exports(journal()), 2);

  const essais::Paquet docx = essais::ouvrirPaquet(appareil.enregistres[0].first);
  ASSERT_TRUE(docx.parties.count("word/document.xml"));
  EXPECT_EQ(essais::erreursXml(docx.parties.at("word/document.xml")), "");
  // The bars travel in the Word package as a PNG image; its presence shows that the chart was
  // drawn and not left out.
  EXPECT_TRUE(docx.noms.contains("word/media/image1.png")) << docx.noms.join(' ').toStdString();
  const QStringList paragraphes = essais::paragraphes(docx.parties.at("word/document.xml"));
  EXPECT_TRUE(paragraphes.contains(u("Nord"))) << paragraphes.join('|').toStdString();
  EXPECT_TRUE(paragraphes.contains(u("Réalisé avec Tessamuro by Varnolie")));

  const QString pdf = essais::ecrireSortie("rapport_page", "rapport.pdf", appareil.enregistres[1].first);
  essais::ecrireSortie("rapport_page", "rapport.docx", appareil.enregistres[0].first);
  essais::executer("qpdf", {"--check", pdf});
  // The final "-" sends the extracted text to the standard output, where it can be searched; "Page
  // 1 sur 1" also tells that both results fit on one page.
  const QString texte = essais::executer("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(texte.contains(u("Nord"))) << texte.toStdString();
  EXPECT_TRUE(texte.contains(u("Page 1 sur 1"))) << texte.toStdString();
  EXPECT_TRUE(texte.contains(u("Réalisé avec Tessamuro by Varnolie")));
}

TEST_F(EcranRapport, SecondExportPendantLaPreparationEtAnnulation) {
  etat().commencer("libre", rapport_blocs::titresRapport(AppLocalizations::of()));
  Enregistreur appareil;
  appareil.retenir = true;
  appareil.accepter = false;  // the save dialog is cancelled
  auto v = vue();
  bool fini = false;
  // The captures live in the lambda object and not in the coroutine, so the lambda is kept in a
  // local that outlasts the export. Called as a temporary, it would leave the resumed coroutine
  // with dangling references.
  auto premier = [&]() -> QCoro::Task<> {
    co_await rapport_page::exporterRapport(v.get(), etat(), appareil, "E", false);
    fini = true;
  };
  // The task is not awaited: it starts at once and runs on by itself up to the held save, while
  // the test goes on. The flag fini tells when it has ended.
  premier();
  attendreQue([&] { return etat().enPreparation(); });
  attendre();
  ASSERT_TRUE(etat().enPreparation());
  EXPECT_NE(trouver<TmAlerte>(*v, "rapport-preparation"), nullptr);
  // A second export while the first is prepared does nothing.
  essais::attendre(rapport_page::exporterRapport(v.get(), etat(), appareil, "E", true));
  // The first save is held before it records anything, and the second export must return without
  // asking for a save at all.
  EXPECT_TRUE(appareil.enregistres.isEmpty());
  appareil.liberer();
  attendreQue([&] { return fini; });
  ASSERT_TRUE(fini);
  // A refused save is recorded too, so this single entry is the first export's, and the second
  // never got that far.
  EXPECT_EQ(appareil.enregistres.size(), 1);
  EXPECT_FALSE(etat().enPreparation());
  EXPECT_FALSE(etat().message()) << "a cancelled save says nothing";
  // The log notes reports that were saved, not attempts, so the cancelled one leaves no entry.
  EXPECT_EQ(exports(journal()), 0);
  EXPECT_EQ(trouver<TmAlerte>(*v, "rapport-preparation"), nullptr);
}

// --- AI writing ------------------------------------------------------------------------------------

TEST_F(EcranRapport, ContexteEtConsigneEnvoyes) {
  const QString a = garder(zone_);
  etat().commencer("memoire", rapport_blocs::titresRapport(AppLocalizations::of()));
  // A copy, because modifier() changes the state's own report; going through that report's list
  // while changing it would invalidate the loop.
  Rapport r = *etat().rapport();
  for (SectionRapport& s : r.sections) {
    if (s.id == "introduction") s.texte = u("Une introduction.\nSur deux lignes.");
    if (s.id == "resultats") s.texte = u("Mon commentaire.");
  }
  for (const SectionRapport& s : r.sections) etat().modifier(s);
  FausseIa ia;
  auto v = vue(false, &ia);
  // Queued before the click: the part has a text, so the click opens a modal confirmation and does
  // not return until it is answered. The timer fires inside the dialog's own event loop.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->findChild<TmBouton*>("remplacer")->click();
  });
  trouver<BoutonRedaction>(*v, "ecrire-resultats")->findChild<TmBoutonIa*>()->click();
  // The call count rises as soon as the request is sent. The mark is set later, with the answer,
  // so waiting for both ensures that the text has been stored.
  attendreQue([&] { return ia.appels == 1 && etat().section()->ia; });
  ASSERT_EQ(ia.appels, 1);
  QString faits;
  avec([&](FichierProjet& f) { faits = redaction_ia::faitsDuProjet(f, u("Étude")); });
  // The order is facts, plan, inserted results, then other parts. The table is copied from the
  // received context up to its first blank line, so this compares the frame around it; the table's
  // content is checked below. Of the other parts, the introduction alone has a text and appears.
  const QString attendu =
      faits +
      u("\n\nPlan du document :\n1. Introduction\n2. Méthodologie\n3. Résultats   (partie à écrire)\n4. Discussion\n"
        "5. Conclusion\nAnnexe : journal de méthode"
        "\n\nRésultats insérés dans la partie à écrire :\n3. Résultats\n") +
      ia.contexteRecu.section(u("Résultats insérés dans la partie à écrire :\n3. Résultats\n"), 1).section("\n\n", 0, 0) +
      u("\n\nLes autres parties, telles qu’écrites :\n1. Introduction\nUne introduction.\nSur deux lignes.");
  EXPECT_EQ(ia.contexteRecu, attendu);
  // The inserted results: the table of the zone, without the part's own text.
  const QString inseres = ia.contexteRecu.section(u("Résultats insérés dans la partie à écrire :\n"), 1);
  EXPECT_TRUE(inseres.contains(u("Nord | "))) << inseres.toStdString();
  EXPECT_FALSE(inseres.contains(u("Mon commentaire.")));
  EXPECT_EQ(ia.contexteRecu.count(u("(partie à écrire)")), 1);
  // The part's own text goes with the instruction, as a draft, and not in the context, where it
  // would read as established fact.
  EXPECT_EQ(ia.texteEnvoye, redaction_ia::consignePartieRapport("resultats", "memoire", true, u("Résultats")) +
                                u("\n\nBrouillon de la personne (garde ses idées et son style, améliore-le) :\n"
                                  "Mon commentaire."));
  EXPECT_EQ(ia.tacheRecue, TacheIa::redaction);
  EXPECT_EQ(ia.projetRecu, QString("p1"));
  EXPECT_EQ(etat().section()->texte, u("Texte de l'IA."));
}

TEST_F(EcranRapport, PartieVideSansConfirmationNiBarre) {
  etat().commencer("libre", rapport_blocs::titresRapport(AppLocalizations::of()));
  FausseIa ia;
  auto v = vue(false, &ia);
  // No answer to a confirmation is queued here: the part is empty, so the click must go straight
  // to the client.
  trouver<BoutonRedaction>(*v, "ecrire-resultats")->findChild<TmBoutonIa*>()->click();
  attendreQue([&] { return etat().section()->ia; });
  attendre();
  EXPECT_EQ(ia.appels, 1);
  EXPECT_EQ(etat().section()->texte, u("Texte de l'IA."));
  EXPECT_TRUE(etat().section()->ia);
  ASSERT_TRUE(etat().message());
  EXPECT_EQ(etat().message()->texte, u("Texte écrit par l'IA, à relire."));
  // There is no earlier text to return to, so the news comes as the state's message and not as a
  // bar with an action.
  EXPECT_EQ(TmBarreMessage::de(v.get()), nullptr);
  // No text went as a draft and, without results, the context holds no inserted results.
  EXPECT_FALSE(ia.texteEnvoye.contains(u("Brouillon")));
  EXPECT_FALSE(ia.contexteRecu.contains(u("Résultats insérés")));
  EXPECT_NE(trouver<QWidget>(*v, "rapport-marque-ia"), nullptr);
}

TEST_F(EcranRapport, AnnulerNEnvoieRienPuisRevenirAuTexteDAvant) {
  etat().commencer("libre", rapport_blocs::titresRapport(AppLocalizations::of()));
  etat().modifier(etat().section()->avec({.texte = u("Mon texte.")}));
  FausseIa ia;
  auto v = vue(false, &ia);
  // Queues the answer to the modal confirmation, then clicks the AI button; the other way round,
  // the click would wait for an answer that nobody gives.
  auto appuyer = [&](const char* reponse) {
    QTimer::singleShot(0, [reponse] {
      auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->titre()->texte(), u("Remplacer le texte ?"));
      d->findChild<TmBouton*>(reponse)->click();
    });
    trouver<BoutonRedaction>(*v, "ecrire-resultats")->findChild<TmBoutonIa*>()->click();
    attendre();
  };
  // Cancelling comes first, while the person's text is still there to be compared: no request
  // leaves and the text is unchanged.
  appuyer("annuler");
  EXPECT_EQ(ia.appels, 0);
  EXPECT_EQ(etat().section()->texte, u("Mon texte."));
  appuyer("remplacer");
  attendreQue([&] { return TmBarreMessage::de(v.get()) != nullptr; });
  EXPECT_EQ(ia.appels, 1);
  EXPECT_EQ(etat().section()->texte, u("Texte de l'IA."));
  TmBarreMessage* barre = TmBarreMessage::de(v.get());
  ASSERT_NE(barre, nullptr);
  EXPECT_EQ(barre->texte(), u("Texte écrit par l'IA, à relire."));
  EXPECT_EQ(barre->action()->libelle(), u("Revenir au texte d'avant"));
  // Going back restores the text without the AI mark, as it was before the request, and closes the
  // bar.
  barre->action()->click();
  attendre();
  EXPECT_EQ(etat().section()->texte, u("Mon texte."));
  EXPECT_FALSE(etat().section()->ia);
  EXPECT_EQ(TmBarreMessage::de(v.get()), nullptr);
}

TEST_F(EcranRapport, PartieRetireePendantLaDemande) {
  etat().commencer("memoire", rapport_blocs::titresRapport(AppLocalizations::of()));
  FausseIa ia;
  ia.retenir = true;
  auto v = vue(false, &ia);
  etat().choisir("discussion");
  attendre();
  trouver<BoutonRedaction>(*v, "ecrire-discussion")->findChild<TmBoutonIa*>()->click();
  // The request has reached the client and is held there, so the part can be removed while its
  // answer is pending.
  attendreQue([&] { return ia.appels == 1; });
  EXPECT_TRUE(trouver<BoutonRedaction>(*v, "ecrire-discussion")->enCours());
  etat().retirerSection("discussion");
  attendre();
  // Taken after the removal and before the answer, so any difference below would come from the
  // late answer.
  const Rapport avant = *etat().rapport();
  ia.liberer();
  attendre();
  EXPECT_EQ(*etat().rapport(), avant) << "nothing is written";
  EXPECT_FALSE(etat().message()) << "no message about the answer";
}

TEST_F(EcranRapport, RefusDansLeDialogueEfface) {
  etat().commencer("libre", rapport_blocs::titresRapport(AppLocalizations::of()));
  FausseIa ia;
  ia.refus = RefusIa::horsLigne;
  auto v = vue(false, &ia);
  clic(*v, "rapport-modifier");
  DialogueSection* d = dialogue();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->boutonIa(), nullptr);
  EXPECT_EQ(d->boutonIa()->objectName(), "dialogue-ecrire-ia");
  essais::taper(d->champTexte(), u("Brouillon du dialogue"));
  d->boutonIa()->findChild<TmBoutonIa*>()->click();
  attendreQue([&] { return !d->boutonIa()->message().isEmpty(); });
  EXPECT_EQ(d->boutonIa()->message(), ia_commun::texteRefusIa(AppLocalizations::of(), RefusIa::horsLigne));
  // The client records the text before it refuses, so the draft can be checked although the
  // request failed.
  EXPECT_TRUE(ia.texteEnvoye.endsWith(u("Brouillon du dialogue"))) << "the unsaved text is the draft";
  // The next attempt clears it and writes into the field, marked.
  ia.refus.reset();
  d->boutonIa()->findChild<TmBoutonIa*>()->click();
  // The mark belongs to the dialog at this point; the report's part gets text and mark only when
  // the dialog is saved.
  attendreQue([&] { return d->marqueIa(); });
  EXPECT_EQ(d->boutonIa()->message(), "");
  EXPECT_EQ(essais::texteDe(d->champTexte()), u("Texte de l'IA."));
  EXPECT_TRUE(trouver<TmEtiquette>(*d, "dialogue-marque-ia") != nullptr);
  EXPECT_FALSE(etat().section()->ia) << "nothing stored before saving";
  // One character typed removes the mark.
  essais::taper(d->champTexte(), u("Texte de l'IA.!"));
  EXPECT_FALSE(d->marqueIa());
  d->reject();
  attendre();
  // Closed without saving, the dialog drops both the draft and the AI's text, and the part stays
  // empty.
  EXPECT_EQ(etat().section()->texte, "");
}

TEST_F(EcranRapport, RefusSousLaPartieEtEchecDesFaits) {
  etat().commencer("libre", rapport_blocs::titresRapport(AppLocalizations::of()));
  FausseIa ia;
  ia.refus = RefusIa::occupee;
  auto v = vue(false, &ia);
  trouver<BoutonRedaction>(*v, "ecrire-resultats")->findChild<TmBoutonIa*>()->click();
  attendreQue([&] { return etat().message().has_value(); });
  ASSERT_TRUE(etat().message());
  EXPECT_EQ(etat().message()->texte, ia_commun::texteRefusIa(AppLocalizations::of(), RefusIa::occupee));
  EXPECT_EQ(etat().message()->genre, TmGenreAlerte::erreur);
  EXPECT_EQ(etat().section()->texte, "");
  // The project file gone while the facts are read: the busy state ends with a sentence.
  etat().fermerMessage();
  // The first message has to be gone, otherwise the wait for the second would end at once on the
  // old one.
  attendre();
  ASSERT_TRUE(QFile::rename(chemin_, chemin_ + ".ailleurs"));
  trouver<BoutonRedaction>(*v, "ecrire-resultats")->findChild<TmBoutonIa*>()->click();
  attendreQue([&] { return etat().message().has_value(); });
  ASSERT_TRUE(etat().message());
  // The client would still refuse as busy. Another sentence, with the call count still at 1 below,
  // shows that the failure came before anything was sent.
  EXPECT_EQ(etat().message()->texte, ia_commun::texteRefusIa(AppLocalizations::of(), RefusIa::autre));
  attendre();
  // Looked up again, since the message may have made the screen rebuild its buttons.
  auto* bouton = trouver<BoutonRedaction>(*v, "ecrire-resultats");
  ASSERT_NE(bouton, nullptr);
  EXPECT_FALSE(bouton->enCours());
  EXPECT_EQ(ia.appels, 1);
  ASSERT_TRUE(QFile::rename(chemin_ + ".ailleurs", chemin_));
}

// --- Renderings ------------------------------------------------------------------------------------

class RenduRapport : public EcranRapport, public ::testing::WithParamInterface<essais::Variante> {};

// For each look, in both languages, two pictures are saved, the template cards and then a written
// part, and each screen is checked for texts that overflow.
TEST_P(RenduRapport, ModelesEtPartie) {
  const essais::Variante& var = GetParam();
  for (const QLocale::Language langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const QString suffixe = langue == QLocale::French ? "fr" : "en";
    // The state goes before the report is removed from the file, so the next etat() reads a
    // project without report and the cards show again. The views of the round before are already
    // gone, being locals of the loop body.
    if (etat_) etat_.reset();
    avec([&](FichierProjet& f) { f.supprimerElement("rapport"); });
    FausseIa ia;
    {
      auto v = std::make_unique<RapportVue>(etat(), var.compact, &ia, std::nullopt, u("Étude"));
      v->resize(var.compact ? 420 : 1280, 720);
      TmTheme::appliquer(v.get(), var.theme());
      v->show();
      essais::laisserSePoser();
      attendre();
      const QImage image = v->grab().toImage();
      // Saving an image does not create its folder, so the folder is made before the first
      // picture.
      QDir().mkpath(QDir(TM_SORTIES_TESTS).filePath("rapport_page"));
      image.save(QDir(TM_SORTIES_TESTS).filePath(QString("rapport_page/modeles-%1-%2.png").arg(var.nom, suffixe)));
      EXPECT_TRUE(essais::debordements(*v).isEmpty()) << essais::debordements(*v).join('\n').toStdString();
    }
    if (garder(zone_).isEmpty()) FAIL();
    garder(sexe_);
    // The state was built for the template picture, before these results were written into the
    // file; it rereads so that the new report can cite them.
    etat().relire();
    etat().commencer("memoire", rapport_blocs::titresRapport(AppLocalizations::of()));
    etat().modifier(etat().section()->avec({.texte = u("Les réponses se répartissent entre trois zones."), .ia = true}));
    auto v = std::make_unique<RapportVue>(etat(), var.compact, &ia, std::nullopt, u("Étude"));
    v->resize(var.compact ? 420 : 1280, 720);
    TmTheme::appliquer(v.get(), var.theme());
    v->show();
    essais::laisserSePoser();
    attendre();
    const QImage image = v->grab().toImage();
    image.save(QDir(TM_SORTIES_TESTS).filePath(QString("rapport_page/partie-%1-%2.png").arg(var.nom, suffixe)));
    // Cuts accepted by coupureParDessein are left out for this picture; the template cards above
    // are checked without any exception.
    EXPECT_TRUE(essais::debordements(*v, essais::coupureParDessein).isEmpty())
        << essais::debordements(*v, essais::coupureParDessein).join('\n').toStdString();
    // In the compact look a selector takes the place of the outline for choosing a part.
    if (var.compact) EXPECT_NE(trouver<TmSelecteur>(*v, "rapport-partie"), nullptr);
    else EXPECT_NE(trouver<QWidget>(*v, "rapport-plan"), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, RenduRapport, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
