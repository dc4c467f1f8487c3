// The filled questionnaires screen on real project files: tab counts under a
// search, search with highlighted extracts, the narrow layout opened on one
// record, the detail's rows and players, the correction dialog (numbers,
// scale points, preselection from the stored value) and its write, the PDF
// saved through the device, and the error and empty states.
#include "features/collecte/correction_dialogue.h"
#include "features/collecte/fiches_page.h"

#include "collecte/carnet.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_collecte.h"
#include "design/dialogue.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "features/audio/lecteur_audio.h"
#include "qt/appareil_muet.h"
#include "qt/outils_documents.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>

namespace tessamuro {
namespace {

using namespace essais;

// Builds a proposed answer with its French label. English is added only when given, and `autre`
// marks the answer that takes a free text of its own.
ReponseProposee rep(const char* code, const char* fr, const char* en = nullptr, bool autre = false) {
  ReponseProposee r{.code = code, .libelle = {{"fr", QString::fromUtf8(fr)}}, .autre = autre};
  if (en) r.libelle.definir("en", QString::fromUtf8(en));
  return r;
}

// Leaves the bounds unset; a test or `exemple` adds minimum and maximum where they matter, so a
// scale built here has none.
Question question(const char* id, const char* type, const char* texte, std::vector<ReponseProposee> reponses = {}) {
  return {.id = id, .type = type, .texte = {{"fr", QString::fromUtf8(texte)}}, .reponses = std::move(reponses)};
}

// One section with a question of each kind needed. Their order gives the numbers used by the
// tests: Q1 nom, Q2 eau, Q3 age, Q4 biens, Q5 note, Q6 vue, Q7 voix. Inserting a question shifts
// those numbers.
Questionnaire exemple() {
  Question age = question("age", "nombre", "Âge");
  age.minimum = 0;
  age.maximum = 120;
  return {.sections = {Section{.questions = {
              question("nom", "texte_court", "Nom du village"),
              question("eau", "choix_unique", "Source d'eau",
                       {rep("1", "Robinet", "Tap"), rep("2", "Puits", "Well"), rep("9", "Autre", "Other", true)}),
              age,
              question("biens", "choix_multiple", "Biens",
                       {rep("a", "Radio, télé", "Radio, TV"), rep("b", "Vélo", "Bike"), rep("9", "Autre", "Other", true)}),
              question("note", "echelle", "Satisfaction"),
              question("vue", "photo", "Photo de la maison"),
              question("voix", "audio", "Enregistrement"),
          }}},
          .titre = {{"fr", "Eau et santé"}},
          .langues = {"fr", "en"}};
}

// Finds a question by its id inside the interview's own questionnaire and returns it by reference,
// so use the result while the interview lives. An unknown id throws, which points to a mistake in
// the test itself.
const Question& qu(const Entretien& e, const char* id) {
  for (const QuestionPlacee& p : e.questionnaire().questionsPlacees())
    if (p.question->id == QLatin1String(id)) return *p.question;
  throw std::logic_error("question");
}

// A small WAV file: 16 kHz mono, 0.1 s of silence.
QByteArray wav() {
  // 0.1 s at 16000 samples per second and 2 bytes per sample makes 3200 bytes; zeros are silence
  // in signed 16-bit sound.
  QByteArray donnees(3200, '\0');
  QByteArray w;
  // WAV numbers are little-endian, so the lowest byte goes first: 16000 is 0x3E80 and is written
  // 80 3E 00 00. Shifting makes it independent of the machine's byte order.
  auto u32 = [&](quint32 x) { for (int i = 0; i < 4; ++i) w.append(char((x >> (8 * i)) & 0xff)); };
  auto u16 = [&](quint16 x) { for (int i = 0; i < 2; ++i) w.append(char((x >> (8 * i)) & 0xff)); };
  w.append("RIFF");
  // The size counts what follows this field: 4 bytes for WAVE, 24 for the format block and 8 for
  // the data header make 36, plus 3200 of sound, so 3236.
  u32(36 + donnees.size());
  w.append("WAVEfmt ");
  // The format block in its order: 16 bytes long, PCM, one channel, 16000 samples per second,
  // 32000 bytes per second, 2 bytes per sample frame, 16 bits per sample. The fourth and fifth
  // numbers must change together.
  u32(16), u16(1), u16(1), u32(16000), u32(32000), u16(2), u16(16);
  w.append("data");
  u32(donnees.size());
  return w + donnees;
}

QByteArray png() {
  QImage i(32, 24, QImage::Format_RGB32);
  i.fill(Qt::darkGreen);
  QByteArray octets;
  QBuffer b(&octets);
  b.open(QIODevice::WriteOnly);
  i.save(&b, "PNG");
  return octets;
}

// Keeps what the screen asks to save. A save is recorded even when `accepter` is false and the
// answer is a refusal, so the list counts attempts, not successes.
class Enregistreur : public AppareilMuet {
 public:
  struct Envoi {
    QByteArray octets;
    QString nom;
  };
  QList<Envoi> enregistres;
  bool accepter = true;
  QCoro::Task<bool> enregistrer(QByteArray octets, QString nom) override {
    enregistres.append({octets, nom});
    const bool r = accepter;
    co_return r;
  }
};

// Each test works on a real project file in its own temporary folder. The helpers and the screen
// open that file separately, so what a test reads back is what was written to disk.
class Fiches : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro"));
    FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Enquête"));
    f.enregistrerQuestionnaire(exemple());
    // Interviews are held on the published version, so the questionnaire must be published before
    // any test starts one; the file is then closed for the others to open.
    f.publierQuestionnaire();
    f.fermer();
  }

  // Describes an interview to create. The defaults give a finished one in French; `terminer =
  // false` leaves a draft.
  struct Entretien_ {
    QList<std::pair<const char*, Json>> reponses;
    QString enqueteur;
    bool terminer = true;
    QString langue = QStringLiteral("fr");
    std::optional<std::pair<const char*, const char*>> autre;  // question, text
  };
  // Goes through the same notebook as a real interview: start, choose the language, answer and
  // write question by question, then finish. It returns the respondent's id, and numbers follow
  // the order of the calls.
  QString entretien(const Entretien_& e) {
    QString id;
    FichierProjet::avec(chemin_, [&](FichierProjet& f) {
      Carnet c(f, QStringLiteral("tablette"));
      EntretienOuvert o = c.commencer();
      c.choisirLangue(o, e.langue);
      for (const auto& [q, v] : e.reponses) {
        o.entretien.repondre(qu(o.entretien, q), v);
        // The free text belongs to the answer just given, so it is added after `repondre` and
        // before `ecrire`, which then stores both together.
        if (e.autre && QLatin1String(e.autre->first) == QLatin1String(q))
          o.entretien.preciser(qu(o.entretien, q), QString::fromUtf8(e.autre->second));
        c.ecrire(o, qu(o.entretien, q));
      }
      if (e.terminer) c.terminer(o);
      // The interviewer's name is set straight in the table, after the interview, because the
      // notebook calls used here do not take it.
      f.base().executer(QStringLiteral("UPDATE repondant SET enqueteur = ? WHERE id = ?"), {e.enqueteur, o.repondant.id});
      id = o.repondant.id;
    });
    return id;
  }
  // Opens the file again and resumes the interview, so a correction is checked as stored and not
  // as the screen remembers it. An unanswered question gives a null value.
  Json valeur(const QString& repondant, const char* question) {
    Json v;
    FichierProjet::avec(chemin_, [&](FichierProjet& f) {
      Carnet c(f, {});
      EntretienOuvert o = c.reprendre(repondant);
      v = o.entretien.valeur(qu(o.entretien, question));
    });
    return v;
  }

  // Opens the screen on the current `chemin_`, replacing the one before. The default width of 1280
  // shows the list beside the record; 420 is used for the narrow layout.
  FichesPage& ouvrir(const std::optional<QString>& repondant = std::nullopt, int largeur = 1280) {
    page_ = std::make_unique<FichesPage>(chemin_, appareil_, repondant);
    page_->resize(largeur, 720);
    page_->show();
    attendre();
    return *page_;
  }
  // Looks the widget up anew on each call and gives null when it is absent. The screen rebuilds
  // itself, so a pointer kept across an action may no longer be valid.
  template <class W = QWidget>
  W* w(const QString& nom) {
    return trouver<W>(*page_, nom);
  }
  QStringList onglets() {
    QStringList r;
    for (QAbstractButton* b : w<TmOnglets>("onglets")->onglets()) r << b->text();
    return r;
  }
  // Gives the numbers of the records shown, in order: the six characters of "fiche-" are cut, so
  // "fiche-14" gives "14". Hidden cards are left out.
  QStringList cartes() {
    QStringList r;
    for (TmCarte* c : page_->findChildren<TmCarte*>(QRegularExpression("^fiche-")))
      if (c->isVisibleTo(page_.get())) r << c->objectName().mid(6);
    return r;
  }
  void chercher(const QString& texte) {
    page_->rechercher(texte);
    attendre();
  }
  // The correction dialog is modal, so the active modal widget is the one sought. Null means that
  // no dialog is open, which the tests use to see that it closed.
  static TmDialogue* dialogue() { return qobject_cast<TmDialogue*>(QApplication::activeModalWidget()); }
  // A failed assertion here leaves this helper only, not the test that called it, so the test goes
  // on to its next line.
  static void cliquerDialogue(const QString& nom) {
    TmDialogue* d = dialogue();
    ASSERT_NE(d, nullptr);
    auto* b = d->findChild<TmBouton*>(nom);
    ASSERT_NE(b, nullptr) << nom.toStdString();
    b->click();
    attendre();
  }
  // Opens the correction of that question of the chosen record.
  void corriger(const char* numero) {
    auto* b = w<TmBoutonIcone>(QStringLiteral("corriger-Q") + numero);
    ASSERT_NE(b, nullptr) << numero;
    b->click();
    attendre();
    ASSERT_NE(dialogue(), nullptr);
  }

  Langue francais_{QLocale::French};
  QTemporaryDir dossier_;
  QString chemin_;
  Enregistreur appareil_;
  // Declared last, so it is destroyed first: the screen holds the device and works on the file in
  // the folder, and both must outlive it.
  std::unique_ptr<FichesPage> page_;
};

// Three interviews, two finished and one draft, with two of them by Awa. Each row combines a tab
// with a search and checks the cards and the sentence shown.
TEST_F(Fiches, OngletsCompteursEtRecherche) {
  entretien({.reponses = {{"nom", "Petite école du nord"}}, .enqueteur = "Awa"});
  entretien({.reponses = {{"nom", "Bouaké"}}, .enqueteur = "Koffi"});
  entretien({.reponses = {{"nom", "Man"}}, .enqueteur = "Awa", .terminer = false});
  ouvrir();
  const QStringList attendus{"Tous (3)", "Complets (2)", "Brouillons (1)"};
  EXPECT_EQ(onglets(), attendus);
  EXPECT_EQ(page_->entete()->findChildren<TmTexte*>().at(1)->texte(), "3 questionnaires");
  EXPECT_EQ(cartes(), QStringList({"1", "2", "3"}));
  EXPECT_NE(w(QStringLiteral("indice")), nullptr);

  // The search ignores accents ("ecole" finds "école"), trims the spaces around it, looks at the
  // interviewer and at the record number ("n2"), and applies within the chosen tab: "awa" finds 1
  // and 3 in all, 1 among the finished, 3 among the drafts.
  const struct {
    const char* recherche;
    int onglet;
    QStringList cartes;
    const char* ligne;  // the count line, or the sentence when nothing shows
  } cas[] = {
      {"ecole", 0, {"1"}, "1 questionnaire contient « ecole »"},
      {"  awa ", 0, {"1", "3"}, "2 questionnaires contiennent « awa »"},
      {"awa", 1, {"1"}, "1 questionnaire contient « awa »"},
      {"awa", 2, {"3"}, "1 questionnaire contient « awa »"},
      {"n2", 0, {"2"}, "1 questionnaire contient « n2 »"},
      {"zzz", 0, {}, "Aucun questionnaire ne contient « zzz »."},
      {"", 2, {"3"}, nullptr},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.recherche);
    page_->choisirOnglet(c.onglet);
    chercher(QString::fromUtf8(c.recherche));
    // The counts on the tabs describe the whole project, so they stay at 3, 2 and 1 whatever is
    // searched.
    EXPECT_EQ(onglets(), attendus);
    EXPECT_EQ(cartes(), c.cartes);
    // A search with no result shows its sentence in another widget than the count line. For the
    // empty search there are cards, so the count line is sought and must be absent.
    auto* compte = w<TmTexte>(c.cartes.isEmpty() ? "aucun" : "compte-recherche");
    if (c.ligne) {
      ASSERT_NE(compte, nullptr);
      EXPECT_EQ(compte->texte(), QString::fromUtf8(c.ligne));
    } else {
      EXPECT_EQ(compte, nullptr);
    }
  }
}

// An empty tab in a project that has records is neither an empty project, nor a search without
// result, nor an error, so none of those three notices may appear.
TEST_F(Fiches, OngletBrouillonsVideNeMontreRien) {
  entretien({.reponses = {{"nom", "Man"}}});
  ouvrir();
  page_->choisirOnglet(fiches_page::brouillons);
  attendre();
  EXPECT_TRUE(cartes().isEmpty());
  EXPECT_EQ(w(QStringLiteral("vide")), nullptr);
  EXPECT_EQ(w(QStringLiteral("aucun")), nullptr);
  EXPECT_EQ(w(QStringLiteral("erreur")), nullptr);
}

TEST_F(Fiches, ExtraitEtSurlignage) {
  // Both the village and the interviewer match "Ecole" here, yet the extract must come from the
  // answer, with its question number in front.
  entretien({.reponses = {{"nom", "Petite école du nord"}}, .enqueteur = "Ecoleville"});
  entretien({.reponses = {{"nom", "Bouaké"}}, .enqueteur = "Koffi"});
  ouvrir();
  // A match only through the interviewer: listed, without an extract.
  chercher("koffi");
  EXPECT_EQ(cartes(), QStringList{"2"});
  EXPECT_EQ(w(QStringLiteral("extrait")), nullptr);
  // "Ecole" finds "école" (folded) but marks nothing in it; "École" marks it.
  chercher("Ecole");
  EXPECT_EQ(cartes(), QStringList{"1"});
  auto* extrait = w<QTextEdit>(QStringLiteral("extrait"));
  ASSERT_NE(extrait, nullptr);
  EXPECT_EQ(extrait->toPlainText(), "Q1 · Petite école du nord");

  // Marks are pairs of start and end, the end excluded. In "Petite école du nord", "école" covers
  // 7 to 12 and "nord" 16 to 20.
  const struct {
    const char* texte;
    const char* recherche;
    QList<QPair<int, int>> marques;
  } cas[] = {
      {"Petite école du nord", "Ecole", {}},
      {"Petite école du nord", "École", {{7, 12}}},
      {"Petite école du nord", "école NORD", {{7, 12}, {16, 20}}},
      {"l'école", "éc", {{2, 4}}},
      {"mécole", "éco", {}},
      {"a b c", "a b", {}},
      {"Q12 · 12,5", "12", {{6, 8}}},
      {"(1+1)", "(1+1)", {{0, 5}}},
      {"texte", "   ", {}},
  };
  // Marking is stricter than finding. It ignores case but not accents, starts only at the
  // beginning of a word ("mécole" and "Q12" stay unmarked, "l'école" is marked from 2), skips
  // single letters, and takes signs such as "(" and "+" literally.
  for (const auto& c : cas)
    EXPECT_EQ(fiches_page::surlignages(QString::fromUtf8(c.texte), QString::fromUtf8(c.recherche)), c.marques)
        << c.texte << " / " << c.recherche;
}

TEST_F(Fiches, EtroitOuvertSurUnEntretienPuisRetour) {
  entretien({.reponses = {{"nom", "Man"}}});
  const QString id = entretien({.reponses = {{"nom", "Korhogo"}}});
  // Opens directly on the second record at a width where only one pane fits, so the detail shows
  // and the list is absent.
  ouvrir(id, 420);
  bool fermee = false;
  QObject::connect(page_.get(), &FichesPage::fermee, [&] { fermee = true; });
  EXPECT_EQ(page_->entete()->titre()->texte(), "Entretien n° 2");
  EXPECT_NE(w(QStringLiteral("detail")), nullptr);
  EXPECT_EQ(w(QStringLiteral("liste")), nullptr);
  // From a record, going back leads to the list and must not close the screen; the signal stays
  // unsent.
  w<TmBoutonIcone>("retour")->click();
  attendre();
  EXPECT_FALSE(fermee);
  EXPECT_EQ(page_->entete()->titre()->texte(), "Questionnaires remplis");
  EXPECT_EQ(w(QStringLiteral("detail")), nullptr);
  EXPECT_EQ(cartes(), QStringList({"1", "2"}));
  // The open-record action other screens use.
  page_->ouvrirFiche(id);
  attendre();
  EXPECT_NE(w(QStringLiteral("detail")), nullptr);
  // Two steps back from the record: the first returns to the list, the second, with nothing left
  // to leave, asks for the closing.
  page_->retour();
  page_->retour();
  EXPECT_TRUE(fermee);
}

// Made again under the user's hands, the screen keeps their place: the list
// scrolled to a record stays there when the record opens, the record keeps
// its offset when a tab is chosen, the card or tab used keeps the focus, and
// the search typed key by key keeps the keyboard and its caret.
TEST_F(Fiches, LaPlaceDeLUtilisateurTientAuxReconstructions) {
  // Numbers divisible by three stay drafts, so 3, 6, 9 and 12. Record 14 is finished and therefore
  // still listed when the tab of finished records is chosen further down.
  for (int i = 1; i <= 14; ++i)
    entretien({.reponses = {{"nom", "Village"}, {"age", 30 + i}}, .enqueteur = "Awa", .terminer = i % 3 != 0});
  ouvrir(std::nullopt, 1280);
  page_->resize(1280, 460);
  // The checks below look at the keyboard focus, which Qt gives only to a widget in the active
  // window.
  montrerActive(*page_);
  attendre();
  auto* liste = w<QScrollArea>(QStringLiteral("defilement"));
  ASSERT_NE(liste, nullptr);
  liste->verticalScrollBar()->setValue(liste->verticalScrollBar()->maximum());
  attendre();
  const int basListe = decalage(liste);
  // Without a real scroll the later equality would compare 0 with 0 and pass for nothing; the
  // window is made low, 460 pixels, so that the list overflows.
  ASSERT_GT(basListe, 0);

  cliquerSouris(w(QStringLiteral("fiche-14")));
  ASSERT_NE(page_->ficheChoisie(), nullptr);
  EXPECT_EQ(page_->ficheChoisie()->repondant().numero, 14);
  // The area is looked up again because choosing a record rebuilds the screen: it is the new area
  // that must have the old offset.
  EXPECT_EQ(decalage(w<QScrollArea>(QStringLiteral("defilement"))), basListe);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("fiche-14"));

  auto* droite = w<QScrollArea>(QStringLiteral("droite"));
  ASSERT_NE(droite, nullptr);
  droite->verticalScrollBar()->setValue(droite->verticalScrollBar()->maximum());
  attendre();
  const int basFiche = decalage(droite);
  ASSERT_GT(basFiche, 0);
  // Changing the tab rebuilds the screen once more, this time with the record scrolled. Its offset
  // must hold, and the focus must be on the new button of the same tab.
  cliquerSouris(w<TmOnglets>(QStringLiteral("onglets"))->onglets().value(1));
  EXPECT_EQ(page_->onglet(), fiches_page::complets);
  EXPECT_EQ(decalage(w<QScrollArea>(QStringLiteral("droite"))), basFiche);
  EXPECT_EQ(QApplication::focusWidget(), w<TmOnglets>(QStringLiteral("onglets"))->onglets().value(1));

  cliquerSouris(w<TmChamp>(QStringLiteral("recherche"))->editeur());
  // Each key rebuilds the results. After "n4" and one step left the caret is between the two
  // characters, so "°" gives "n°4" with the caret at 2; a lost caret would put the sign elsewhere.
  frapper(QStringLiteral("n4"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  frapper(QStringLiteral("°"));
  EXPECT_EQ(page_->recherche(), QStringLiteral("n°4"));
  EXPECT_EQ(QApplication::focusWidget(), w<TmChamp>(QStringLiteral("recherche"))->editeur());
  EXPECT_EQ(caret(), 2);
  EXPECT_EQ(page_->ficheChoisie()->repondant().numero, 14);
}

TEST_F(Fiches, DetailLignesNotesEtSeulsLesAudios) {
  QString id;
  // Written directly with the notebook because the fixture's helper cannot attach files. `joindre`
  // returns the attachment's id, and that id is what the question stores as its answer.
  FichierProjet::avec(chemin_, [&](FichierProjet& f) {
    Carnet c(f, QStringLiteral("tablette"));
    EntretienOuvert o = c.commencer();
    const Question& vue = qu(o.entretien, "vue");
    const Question& voix = qu(o.entretien, "voix");
    const QString photo = c.joindre(o, vue, png(), "image", "image/png", "maison.png");
    o.entretien.repondre(vue, json_souple::utf8(photo));
    c.ecrire(o, vue);
    const QString son = c.joindre(o, voix, wav(), "audio", "audio/wav", "voix.wav");
    o.entretien.repondre(voix, json_souple::utf8(son));
    c.ecrire(o, voix);
    // The note is put on a question left without an answer, so the row must show both the missing
    // answer and the note.
    c.noter(o, qu(o.entretien, "nom"), QStringLiteral("Village difficile d'accès"));
    c.terminer(o);
    id = o.repondant.id;
  });
  ouvrir(id);
  auto texte = [&](const char* ligne) {
    return textesVisibles(*w(QStringLiteral("ligne-") + ligne)).join(" | ");
  };
  EXPECT_EQ(texte("Q1"), "Nom du village | Sans réponse | Note de l'enquêteur : Village difficile d'accès");
  EXPECT_EQ(texte("Q6"), "Photo de la maison | Voir les pièces jointes ci-dessous");
  EXPECT_EQ(texte("Q7"), "Enregistrement | Voir les pièces jointes ci-dessous");
  // Edit buttons for the eight corrected kinds only.
  for (const char* n : {"1", "2", "3", "4", "5"}) EXPECT_NE(w(QStringLiteral("corriger-Q") + n), nullptr) << n;
  for (const char* n : {"6", "7"}) EXPECT_EQ(w(QStringLiteral("corriger-Q") + n), nullptr) << n;
  // The record has two attachments, a picture and a sound, and only the sound gets a player.
  const QList<LecteurAudio*> lecteurs = page_->findChildren<LecteurAudio*>();
  ASSERT_EQ(lecteurs.size(), 1);
  // The player stays the same across a rebuild.
  chercher("village");
  // Compares pointers, so it is the very same player object that has to survive the search; a new
  // one would cut the sound being played.
  EXPECT_EQ(page_->findChildren<LecteurAudio*>(), lecteurs);
}

TEST_F(Fiches, CorrectionDUnNombre) {
  const QString id = entretien({.reponses = {{"age", 30}}});
  ouvrir(id);
  // The refused entries come first and must leave the stored 30 untouched; each accepted one then
  // replaces the value. The comma is the decimal sign, "1e999" exceeds what a double holds, and an
  // empty field removes the answer.
  const struct {
    const char* saisie;
    const char* erreur;  // the dialog stays open
    Json stocke;
  } cas[] = {
      {"121", "Ce nombre est en dehors des valeurs permises par la question.", Json()},
      {"-1", "Ce nombre est en dehors des valeurs permises par la question.", Json()},
      {"inf", "Écrivez un nombre.", Json()},
      {"nan", "Écrivez un nombre.", Json()},
      {"1e999", "Écrivez un nombre.", Json()},
      {"douze", "Écrivez un nombre.", Json()},
      {"12,5", nullptr, 12.5},
      {" 12,0 ", nullptr, 12},
      {"120", nullptr, 120},
      {"", nullptr, Json()},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.saisie);
    corriger("3");
    auto* champ = dialogue()->findChild<TmChamp*>("champ");
    ASSERT_NE(champ, nullptr);
    taper(champ, QString::fromUtf8(c.saisie));
    cliquerDialogue("enregistrer");
    if (c.erreur) {
      ASSERT_NE(dialogue(), nullptr);
      EXPECT_EQ(champ->erreur(), QString::fromUtf8(c.erreur));
      // The refused entry keeps the dialog open, so it is closed by hand before the next row opens
      // its own.
      cliquerDialogue("annuler");
      EXPECT_EQ(valeur(id, "age"), 30);
      continue;
    }
    EXPECT_EQ(dialogue(), nullptr);
    EXPECT_EQ(valeur(id, "age"), c.stocke);
    // JSON comparison finds 12 and 12.0 equal, so the kind is checked apart: " 12,0 " must be
    // stored as a whole number, while "12,5" stays a decimal.
    EXPECT_EQ(valeur(id, "age").is_number_integer(), c.stocke.is_number_integer());
    ASSERT_TRUE(page_->message());
    EXPECT_EQ(*page_->message(), "La réponse à Q3 est corrigée.");
    EXPECT_FALSE(page_->erreur());
  }
  EXPECT_EQ(page_->choisie(), id);
}

TEST_F(Fiches, EchelleSansBornesOffreUnACinq) {
  const QString id = entretien({.reponses = {{"note", 4}}});
  ouvrir(id);
  corriger("5");
  auto* liste = dialogue()->findChild<TmSelecteur*>("reponse");
  ASSERT_NE(liste, nullptr);
  // The question has no bounds, so the list offers 1 to 5, with the stored 4 selected at the
  // start.
  EXPECT_EQ(valeurs(liste), QStringList({"1", "2", "3", "4", "5"}));
  EXPECT_EQ(liste->texteAffiche(), "4");
  choisir(liste, "2");
  cliquerDialogue("enregistrer");
  // The list works with texts, but the answer is stored as the number 2, like those given during
  // an interview.
  EXPECT_EQ(valeur(id, "note"), 2);
}

// Saving without touching keeps the answer, whatever its readable form.
TEST_F(Fiches, EnregistrerSansToucherGardeLaReponse) {
  // The stored answers are codes, while the readable text depends on the language. Opened on a
  // French screen, this English interview must still find its selection from the codes.
  const QString anglais = entretien({.reponses = {{"eau", "1"}, {"biens", Json({"a", "b"})}}, .langue = "en"});
  // The free text contains a comma, the same sign that separates several answers in the readable
  // form, so cutting that text apart could not give back the two answers.
  const QString virgule = entretien({.reponses = {{"biens", Json({"a", "9"})}}, .autre = {{"biens", "puits, citerne"}}});
  const QString autre = entretien({.reponses = {{"eau", "9"}}, .autre = {{"eau", "Marigot"}}});
  ouvrir(anglais);
  const struct {
    QString repondant;
    const char* numero;
    const char* question;
  } cas[] = {{anglais, "2", "eau"}, {anglais, "4", "biens"}, {virgule, "4", "biens"}, {autre, "2", "eau"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.question) + " " + c.numero);
    // Read from the file before the dialog opens, then compared after saving without a change:
    // opening and saving must lose nothing.
    const Json avant = valeur(c.repondant, c.question);
    page_->ouvrirFiche(c.repondant);
    attendre();
    corriger(c.numero);
    cliquerDialogue("enregistrer");
    EXPECT_EQ(valeur(c.repondant, c.question), avant);
  }
  // The "other" text stays with its answer, and goes when another is chosen.
  EXPECT_EQ(fiches_page::visibles(page_->fiches(), 0, "marigot").size(), 1u);
  page_->ouvrirFiche(autre);
  attendre();
  corriger("2");
  choisir(dialogue()->findChild<TmSelecteur*>("reponse"), "Puits");
  cliquerDialogue("enregistrer");
  EXPECT_EQ(valeur(autre, "eau"), "2");
  EXPECT_TRUE(fiches_page::visibles(page_->fiches(), 0, "marigot").empty());

  // A label changed since the interview: the stored code is selected.
  Question eau = exemple().sections[0].questions[1];
  eau.reponses[0].libelle = {{"fr", "Eau du robinet"}};
  // The old label no longer matches any proposed answer; only the stored code "1" can lead to the
  // right one.
  const correction::Saisie s = correction::depart(eau, QStringLiteral("Robinet"), "1");
  EXPECT_EQ(s.choix, "1");
  EXPECT_EQ(correction::valider(eau, s).value(), "1");
  Question biens = exemple().sections[0].questions[3];
  biens.reponses.erase(biens.reponses.begin());  // an answer no longer proposed
  // The stored "a" is no longer proposed. Saving keeps it all the same, after the codes the
  // question still has, so the stored a, b come back as b, a.
  const correction::Saisie m = correction::depart(biens, QStringLiteral("Radio, télé, Vélo"), Json({"a", "b"}));
  EXPECT_EQ(correction::valider(biens, m).value(), Json({"b", "a"}));
}

TEST_F(Fiches, CorrectionDUnRepondantSupprimeEntreTemps) {
  const QString id = entretien({.reponses = {{"nom", "Man"}}});
  ouvrir(id);
  corriger("1");
  // The respondent disappears from the file while the dialog is open, so the correction has
  // nothing left to write to.
  FichierProjet::avec(chemin_, [&](FichierProjet& f) { f.supprimerRepondant(id); });
  taper(dialogue()->findChild<TmChamp*>("champ"), "Odienné");
  cliquerDialogue("enregistrer");
  // The failure shows as an error and not as the usual confirmation, and the screen has read the
  // file again, which leaves its list empty.
  EXPECT_TRUE(page_->erreur());
  EXPECT_FALSE(page_->message());
  EXPECT_NE(w(QStringLiteral("erreur")), nullptr);
  EXPECT_TRUE(page_->fiches().empty());
}

TEST_F(Fiches, ProjetSansQuestionnairePublieEtFichierIllisible) {
  // The path replaces the project made at the start of the test; `ouvrir` uses whatever `chemin_`
  // holds when it is called.
  chemin_ = dossier_.filePath(QStringLiteral("vide.tessamuro"));
  FichierProjet::creer(chemin_, QStringLiteral("Vide")).fermer();
  ouvrir();
  EXPECT_NE(w(QStringLiteral("vide")), nullptr);
  EXPECT_EQ(w(QStringLiteral("erreur")), nullptr);
  EXPECT_EQ(page_->entete()->findChildren<TmTexte*>().at(1)->texte(), "Aucun questionnaire");

  chemin_ = dossier_.filePath(QStringLiteral("abime.tessamuro"));
  QFile f(chemin_);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("pas une base");
  f.close();
  ouvrir();
  // A file that cannot be read gives the error state. It must not look like an empty project,
  // which would suggest to the user that there is nothing in it.
  EXPECT_TRUE(page_->erreur());
  EXPECT_NE(w(QStringLiteral("erreur")), nullptr);
  EXPECT_EQ(w(QStringLiteral("vide")), nullptr);
}

TEST_F(Fiches, PdfEnregistreSousSonNom) {
  const QString id = entretien({.reponses = {{"nom", "Man"}, {"age", 41}}, .enqueteur = "Awa"});
  ouvrir(id);
  QStringList notices;
  QObject::connect(page_.get(), &FichesPage::notice, [&](const QString& t) { notices << t; });
  w<TmBouton>("pdf")->click();
  attendre();
  ASSERT_EQ(appareil_.enregistres.size(), 1);
  // The name is made of the questionnaire's title and the interview's number.
  EXPECT_EQ(appareil_.enregistres[0].nom, "Eau et santé - Entretien n° 1.pdf");
  EXPECT_EQ(notices, QStringList{"Le PDF de l'entretien est enregistré."});
  const QString chemin = ecrireSortie("fiches", "ecran.pdf", appareil_.enregistres[0].octets);
  // The file is checked by outside programs, so qpdf and pdftotext must be on the machine: the
  // first checks its structure, the second gives its text on standard output.
  executer("qpdf", {"--check", chemin});
  const QString texte = executer("pdftotext", {chemin, "-"});
  EXPECT_TRUE(texte.contains("Awa ·")) << texte.toStdString();
  EXPECT_TRUE(texte.contains("41"));

  // Cancelled: nothing said.
  appareil_.accepter = false;
  w<TmBouton>("pdf")->click();
  attendre();
  EXPECT_EQ(notices.size(), 1);

  // A logo that is no picture: the failure notice, nothing saved.
  FichierProjet::avec(chemin_, [&](FichierProjet& f) {
    Questionnaire q = *f.questionnaire();
    // The logo is set in the file while the screen stays open, so the failure shows that the PDF
    // is made from what the file holds at the click.
    q.logo = f.ajouterPieceJointe("pas une image", "image", "logo.png", std::nullopt, "image/png");
    f.enregistrerQuestionnaire(q);
  });
  w<TmBouton>("pdf")->click();
  attendre();
  // Still two: the first save and the cancelled one, which the device recorded as well. The failed
  // PDF never reached the device.
  EXPECT_EQ(appareil_.enregistres.size(), 2);
  EXPECT_EQ(notices.back(), "Le PDF n'a pas pu être fabriqué. Réessayez.");
}

// Checks the rules of each kind without a screen. The surrounding spaces of a text are removed,
// and a text that is only spaces means no answer, hence null.
TEST(Correction, ValidationParGenre) {
  Langue en(QLocale::English);
  Question texte = question("t", "texte_long", "Avis");
  EXPECT_EQ(correction::valider(texte, {.champ = "  bien  "}).value(), "bien");
  EXPECT_EQ(correction::valider(texte, {.champ = "   "}).value(), Json());
  Question nombre = question("n", "nombre", "N");
  EXPECT_EQ(correction::valider(nombre, {.champ = "x"}).error(), "Enter a number.");
  EXPECT_EQ(correction::valider(nombre, {.champ = "-3,25"}).value(), -3.25);
  Question echelle = question("e", "echelle", "E");
  echelle.minimum = 0.5;
  echelle.maximum = 3;
  // Only whole points are offered: a minimum of 0.5 starts the scale at 1, and the maximum 3 is
  // included.
  EXPECT_EQ(correction::pointsEchelle(echelle), QStringList({"1", "2", "3"}));
  EXPECT_EQ(correction::valider(echelle, {.choix = "3"}).value(), 3);
  EXPECT_EQ(correction::valider(echelle, {}).value(), Json());
  Question multiple = question("m", "choix_multiple", "M", {rep("a", "A"), rep("b", "B")});
  // The codes are stored in the order of the question, not in the order they were ticked: b then a
  // gives a, b.
  EXPECT_EQ(correction::valider(multiple, {.coches = {"b", "a"}}).value(), Json({"a", "b"}));
  // Several-answer questions differ from the others when nothing is chosen: they store an empty
  // list, where a scale or a text gives null.
  EXPECT_EQ(correction::valider(multiple, {}).value(), Json::array());
  // The stored value decides what is ticked. When it is null nothing is, even though the readable
  // text names both answers.
  EXPECT_TRUE(correction::depart(multiple, "A, B", Json()).coches.isEmpty());
  EXPECT_EQ(correction::depart(texte, "bien", "bien").champ, "bien");
}

}  // namespace
}  // namespace tessamuro
