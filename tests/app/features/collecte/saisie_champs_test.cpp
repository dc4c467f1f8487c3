// The answer field of each question kind: taps and typing against the value
// the interview stores and the file holds, then a whole interview of the
// fourteen kinds filled through the screen and read back by the writer.
#include "saisie_essai.h"

#include "design/formulaire.h"
#include "qt/exemple_questionnaire.h"

#include <QCalendarWidget>
#include <QTimeEdit>

namespace tessamuro {
namespace {

using namespace essais;

// Checks what a tap or a typed text becomes as a stored answer, and what the screen then shows for
// it. Many tests put one question in a fresh project, act on widgets by object name, then compare
// the value read back from the file with the expected one, or with the page's copy in memory when
// a write is refused. Files given as answers are followed by id, so a replaced or cleared one can
// be seen to leave the project. Number typing has its own fixture, since it needs real focus and a
// caret.
ReponseProposee rep(const char* code, bool nonReponse = false, bool autre = false) {
  return {.code = QString::fromUtf8(code), .libelle = {{"fr", QStringLiteral("Réponse ") + QString::fromUtf8(code)}},
          .autre = autre, .nonReponse = nonReponse};
}

class Champs : public SaisieEssai {
 protected:
  // Opens the screen on one question of that kind (then a last number).
  void sur(Question q, const QString& genre = {}) {
    q.id = QStringLiteral("q");
    q.texte = {{"fr", "La question"}};
    // The second question gives "Suivant" somewhere to go, so a test can leave "q" and come back
    // with "precedent" instead of ending the interview. With no consent or introduction, the
    // screen opens directly on "q".
    projet(Questionnaire{.sections = {Section{.questions = {q, Question{.id = "fin", .type = "nombre"}}}}}, genre);
    ouvrir();
  }
  // Reads through a fresh opening of the file, so a value counts once it has been written, not
  // while the page merely holds it.
  Json stocke() { return relire(repondantOuvert()).entretien.valeur(*page().questionCourante()); }
  // The page's own copy, which can be checked while a refusing trigger is in place and the file
  // cannot be reopened.
  Json enMemoire() { return page().ouvert()->entretien.valeur(*page().questionCourante()); }
  // An empty result means no such row or no rank at all, while 0 means a ranking row that is not
  // picked.
  std::optional<int> rangMontre(const char* code) {
    auto* c = w<TmChoix>(QStringLiteral("reponse-") + QString::fromUtf8(code));
    return c ? c->parametres().rang : std::nullopt;
  }
  void choisirDate(QDate d) {
    cliquer(QStringLiteral("choisir"));
    ASSERT_NE(dialogue(), nullptr);
    dialogue()->findChild<QCalendarWidget*>()->setSelectedDate(d);
    repondreDialogue(QStringLiteral("choisir"));
  }
  QStringList piecesDuRepondant() {
    return avecFichier([&](FichierProjet& f) {
      QStringList r;
      for (const PieceJointe& p : f.piecesJointesDe(repondantOuvert())) r << p.id + ":" + p.nomFichier;
      return r;
    });
  }
};

// Codes are stored in the order of the questionnaire, not of the taps: C then A gives ["A","C"].
// The non-response N excludes the others both ways: picking it leaves ["N"], and B then replaces
// it. A second tap on B leaves null rather than an empty list.
TEST_F(Champs, ChoixMultipleAvecNonReponse) {
  sur(Question{.type = "choix_multiple", .reponses = {rep("A"), rep("B"), rep("C"), rep("N", true)}});
  const struct {
    const char* tape;
    Json attendu;
  } pas[] = {{"C", {"C"}}, {"A", {"A", "C"}}, {"N", {"N"}}, {"B", {"B"}}, {"B", nullptr}};
  for (const auto& p : pas) {
    toucher(QStringLiteral("reponse-") + QString::fromUtf8(p.tape));
    EXPECT_EQ(stocke(), p.attendu) << p.tape;
    EXPECT_EQ(enMemoire(), p.attendu) << p.tape;
  }
}

// Here the order of the taps is the answer: B, A, C get ranks 1, 2, 3. Taking A out closes the
// gap, so C moves from 3 to 2 and A falls to 0.
TEST_F(Champs, Classement) {
  sur(Question{.type = "classement", .reponses = {rep("A"), rep("B"), rep("C")}});
  for (const char* c : {"B", "A", "C"}) toucher(QStringLiteral("reponse-") + QString::fromUtf8(c));
  EXPECT_EQ(stocke(), Json({"B", "A", "C"}));
  EXPECT_EQ(rangMontre("B"), 1);
  EXPECT_EQ(rangMontre("A"), 2);
  EXPECT_EQ(rangMontre("C"), 3);
  toucher(QStringLiteral("reponse-A"));
  EXPECT_EQ(stocke(), Json({"B", "C"}));
  EXPECT_EQ(rangMontre("C"), 2);
  EXPECT_EQ(rangMontre("A"), 0);
}

// The free text belongs to the "other" answer 9: its field exists while 9 is chosen, and its value
// sits under its own key, "q@autre", beside the answer. A second tap on a chosen answer clears it.
TEST_F(Champs, ChoixUniqueAutreEtEffacement) {
  sur(Question{.type = "choix_unique", .reponses = {rep("1"), rep("2"), rep("9", false, true)}});
  toucher(QStringLiteral("reponse-1"));
  EXPECT_EQ(stocke(), "1");
  EXPECT_EQ(w(QStringLiteral("precision")), nullptr);
  toucher(QStringLiteral("reponse-1"));
  EXPECT_EQ(stocke(), nullptr);
  toucher(QStringLiteral("reponse-9"));
  ASSERT_NE(w(QStringLiteral("precision")), nullptr);
  taper(w<TmChamp>(QStringLiteral("precision")), QStringLiteral("Moto-taxi"));
  // Typed text waits 400 ms before it is written, so the clock must move before the file is read.
  horloge_.avancer(400);
  EXPECT_EQ(relire(repondantOuvert()).entretien.reponses().value("q@autre"), "Moto-taxi");
  // Another answer removes the "other" text.
  toucher(QStringLiteral("reponse-2"));
  EXPECT_FALSE(relire(repondantOuvert()).entretien.reponses().contains("q@autre"));
  EXPECT_EQ(w(QStringLiteral("precision")), nullptr);
}

// Widget names read row then column, and the answer maps row to column. Tapping a chosen cell
// again removes that row's key and leaves the other row alone.
TEST_F(Champs, Tableau) {
  sur(Question{.type = "tableau", .reponses = {rep("1"), rep("2")}, .lignes = {rep("a"), rep("b")}});
  toucher(QStringLiteral("reponse-a-1"));
  toucher(QStringLiteral("reponse-b-2"));
  EXPECT_EQ(stocke(), Json({{"a", "1"}, {"b", "2"}}));
  toucher(QStringLiteral("reponse-a-1"));
  EXPECT_EQ(stocke(), Json({{"b", "2"}}));
}

// Without bounds the scale has five buttons counted from 1, so index 3 stores 4.
TEST_F(Champs, EchelleSansBornes) {
  sur(Question{.type = "echelle"});
  auto* echelle = page().findChild<TmEchelle*>();
  ASSERT_NE(echelle, nullptr);
  ASSERT_EQ(echelle->boutons().size(), 5);
  echelle->boutons()[3]->click();
  attendre();
  EXPECT_EQ(stocke(), 4);
  // The scale is looked up again because storing an answer can rebuild the view and leave the old
  // pointer dangling.
  page().findChild<TmEchelle*>()->boutons()[3]->click();
  attendre();
  EXPECT_EQ(stocke(), nullptr);
}

// The cases run one after another in one field, so "abc" also shows that unreadable text takes
// away the 1000 stored just before. A comma or a point marks the decimals, but two commas fail,
// and "inf" is refused. Empty text gives null too, yet is not flagged as unreadable.
TEST_F(Champs, NombresTapes) {
  sur(Question{.type = "nombre"});
  const struct {
    const char* texte;
    Json attendu;
    bool illisible;
  } cas[] = {{"2,5", 2.5, false}, {" 12 ", 12, false}, {"-3.25", -3.25, false}, {"1e3", 1000, false},
             {"abc", nullptr, true}, {"1,2,3", nullptr, true}, {"inf", nullptr, true}, {"", nullptr, false}};
  for (const auto& c : cas) {
    taper(w<TmChamp>(QStringLiteral("nombre")), QString::fromUtf8(c.texte));
    attendre();
    EXPECT_EQ(stocke(), c.attendu) << c.texte;
    EXPECT_EQ(page().nombreIllisible(), c.illisible) << c.texte;
  }
}

TEST_F(Champs, DateEtHeure) {
  sur(Question{.type = "date"});
  choisirDate(QDate(2024, 3, 5));
  EXPECT_EQ(stocke(), "2024-03-05");
  EXPECT_EQ(w<TmTexte>(QStringLiteral("valeur"))->texte(), "5 mars 2024");
  // The picker opens on the stored date; cancelled, nothing changes.
  cliquer(QStringLiteral("choisir"));
  EXPECT_EQ(dialogue()->findChild<QCalendarWidget*>()->selectedDate(), QDate(2024, 3, 5));
  EXPECT_EQ(dialogue()->findChild<QCalendarWidget*>()->minimumDate(), QDate(1900, 1, 1));
  EXPECT_EQ(dialogue()->findChild<QCalendarWidget*>()->maximumDate(), QDate(2100, 1, 1));
  repondreDialogue(QStringLiteral("annuler"));
  EXPECT_EQ(stocke(), "2024-03-05");
  cliquer(QStringLiteral("effacer"));
  EXPECT_EQ(stocke(), nullptr);
  // sur() creates a project at the same path, so the screen is closed and the old file removed
  // first.
  fermer();
  QFile::remove(chemin_);

  sur(Question{.type = "heure"});
  cliquer(QStringLiteral("choisir"));
  dialogue()->findChild<QTimeEdit*>()->setTime(QTime(9, 5));
  repondreDialogue(QStringLiteral("choisir"));
  EXPECT_EQ(stocke(), "09:05");
  EXPECT_EQ(w<TmTexte>(QStringLiteral("valeur"))->texte(), "09:05");
  cliquer(QStringLiteral("choisir"));
  EXPECT_EQ(dialogue()->findChild<QTimeEdit*>()->time(), QTime(9, 5));
  repondreDialogue(QStringLiteral("annuler"));
}

// Carnet writes the position before the screen opens, since the test device has none to give and
// the attempt below must fail. The text holds latitude, longitude and precision in metres:
// "5.3,-4.02,12" shows as 5.30000 and -4.02000 at 12 m.
TEST_F(Champs, PositionGardeeEtEchec) {
  Question q{.id = "q", .type = "gps", .texte = {{"fr", "Où ?"}}};
  projet(Questionnaire{.sections = {Section{.questions = {q}}}});
  const QString id = avecFichier([](FichierProjet& f) {
    Carnet c(f, QStringLiteral("x"));
    EntretienOuvert o = c.commencer();
    const Question& g = *o.entretien.questionnaire().questionsPlacees()[0].question;
    o.entretien.repondre(g, "5.3,-4.02,12");
    c.ecrire(o, g);
    return o.repondant.id;
  });
  ouvrir(id);
  EXPECT_EQ(w<TmTexte>(QStringLiteral("texte-garde"))->texte(), "Position relevée : 5.30000 ; -4.02000");
  EXPECT_EQ(w<TmTexte>(QStringLiteral("precision-gps"))->texte(), "Précision : 12 m");
  cliquer(QStringLiteral("position"));
  EXPECT_TRUE(page().positionEchouee());
  EXPECT_TRUE(textesVisibles(page()).contains(
      "La position n'a pas pu être relevée. Placez-vous à ciel ouvert et réessayez."));
  cliquer(QStringLiteral("effacer"));
  EXPECT_EQ(stocke(), nullptr);
}

// The device hands out a.png and then b.png. Taking the photo again gives a new id and removes the
// first file, so the respondent has one piece at a time and none after clearing.
TEST_F(Champs, PhotoReprise) {
  sur(Question{.type = "photo"});
  appareil_.photos = {photo(Qt::red, "a.png"), photo(Qt::blue, "b.png")};
  EXPECT_EQ(w<TmBouton>(QStringLiteral("photo"))->libelle(), "Choisir une image");
  cliquer(QStringLiteral("photo"));
  const Json premiere = stocke();
  ASSERT_TRUE(premiere.is_string());
  EXPECT_EQ(piecesDuRepondant(), QStringList{QString::fromStdString(premiere.get<std::string>()) + ":a.png"});
  EXPECT_EQ(w<TmBouton>(QStringLiteral("photo"))->libelle(), "Reprendre la photo");
  EXPECT_TRUE(textesVisibles(page()).contains("Photo enregistrée"));
  cliquer(QStringLiteral("photo"));
  const Json seconde = stocke();
  ASSERT_TRUE(seconde.is_string());
  EXPECT_NE(seconde, premiere);
  EXPECT_EQ(piecesDuRepondant(), QStringList{QString::fromStdString(seconde.get<std::string>()) + ":b.png"});
  // Cleared: the answer and its file go.
  cliquer(QStringLiteral("effacer"));
  EXPECT_EQ(stocke(), nullptr);
  EXPECT_TRUE(piecesDuRepondant().isEmpty());
}

// A failed replacement keeps the previous answer and its file, in the file and in memory.
TEST_F(Champs, PhotoRepriseQuiEchoue) {
  sur(Question{.type = "photo"});
  appareil_.photos = {photo(Qt::red, "a.png"), photo(Qt::blue, "b.png")};
  cliquer(QStringLiteral("photo"));
  const Json premiere = stocke();
  const QStringList avant = piecesDuRepondant();
  // The trigger aborts the deletion of the old file, a step that replacing and clearing both need,
  // so both have to be undone as a whole.
  const QString refus =
      QStringLiteral("CREATE TRIGGER refus BEFORE DELETE ON piece_jointe BEGIN SELECT RAISE(ABORT, 'refus'); END");
  sql(refus);
  cliquer(QStringLiteral("photo"));
  // Memory is checked first because the project file refuses to open with this trigger in place;
  // the stored value is read after the DROP.
  EXPECT_EQ(enMemoire(), premiere);
  EXPECT_NE(w(QStringLiteral("message")), nullptr);
  // Clearing that fails keeps it too.
  cliquer(QStringLiteral("effacer"));
  EXPECT_EQ(enMemoire(), premiere);
  sql(QStringLiteral("DROP TRIGGER refus"));
  EXPECT_EQ(stocke(), premiere);
  EXPECT_EQ(piecesDuRepondant(), avant);
}

// The test leaves the question and comes back before reading, so that the strokes are in the file
// as a PNG. The picture has the size of the drawing surface, 300 by 180.
TEST_F(Champs, Signature) {
  sur(Question{.type = "signature"});
  ASSERT_NE(w(QStringLiteral("signature")), nullptr);
  page().dessiner({{QPointF(10, 10), QPointF(60, 40)}}, QSizeF(300, 180));
  suivant();
  cliquer(QStringLiteral("precedent"));
  const Json signee = stocke();
  ASSERT_TRUE(signee.is_string());
  const QString id = QString::fromStdString(signee.get<std::string>());
  EXPECT_EQ(piecesDuRepondant(), QStringList{id + ":signature.png"});
  const QByteArray png = *avecFichier([&](FichierProjet& f) { return f.pieceJointe(id); });
  QImage image;
  ASSERT_TRUE(image.loadFromData(png, "PNG"));
  EXPECT_EQ(image.size(), QSize(300, 180));
  EXPECT_EQ(w(QStringLiteral("signature")), nullptr);
  EXPECT_TRUE(textesVisibles(page()).contains("Signature enregistrée"));
  // Sign again and leave without drawing: the signature stays.
  cliquer(QStringLiteral("resigner"));
  ASSERT_NE(w(QStringLiteral("signature")), nullptr);
  suivant();
  cliquer(QStringLiteral("precedent"));
  EXPECT_EQ(stocke(), signee);
  EXPECT_EQ(w(QStringLiteral("signature")), nullptr);
}

TEST_F(Champs, TexteOuOralSelonLEtude) {
  // An empty kind means projet() leaves the study kind unset, and that case is expected to behave
  // like a quantitative study, without tabs.
  const struct {
    const char* genre;
    bool onglets;
  } cas[] = {{"", false}, {"quantitatif", false}, {"qualitatif", true}, {"mixte", true}};
  for (const auto& c : cas) {
    sur(Question{.type = "texte_long"}, QString::fromUtf8(c.genre));
    EXPECT_EQ(w(QStringLiteral("onglets")) != nullptr, c.onglets) << c.genre;
    EXPECT_EQ(w<TmChamp>(QStringLiteral("texte"))->lignes(), 4);
    fermer();
    QFile::remove(chemin_);
  }
}

// Every kind filled through the screen reads back through the writer.
TEST_F(Champs, QuatorzeGenresRelusParLeCarnet) {
  projet(exemple::complet());
  appareil_.photos = {photo(Qt::darkGreen, "lieu.png")};
  // The precision 12.4 is stored as 12, as the check on q-gps shows.
  appareil_.position = Position{.latitude = 5.3, .longitude = -4.02, .precision = 12.4};
  ouvrir();
  toucher(QStringLiteral("oui"));
  cliquer(QStringLiteral("commencer"));
  const QString id = repondantOuvert();
  // Inside this test the name hides the fixture's sur(): it checks which question is shown and
  // opens nothing. A failure is reported but the walk goes on, so the first mismatch is the one to
  // read.
  auto sur = [&](const char* q) { ASSERT_EQ(questionMontree(), QString::fromUtf8(q)); };
  sur("q-sexe");
  toucher(QStringLiteral("reponse-2"));
  suivant();
  sur("q-medias");
  // The taps go 3 then 1, but the stored list is ["1","3"]; the taps on q-priorites keep their
  // order, ["2","1"].
  toucher(QStringLiteral("reponse-3"));
  toucher(QStringLiteral("reponse-1"));
  // The clock does not move here: the press on "Suivant" has to write the pending text.
  taper(w<TmChamp>(QStringLiteral("precision")), QStringLiteral("Journal"));
  suivant();
  sur("q-age");
  taper(w<TmChamp>(QStringLiteral("nombre")), QStringLiteral("34,5"));
  attendre();
  suivant();
  sur("q-radio");
  // This scale starts at 0, so the button of index 7 stores 7.
  page().findChild<TmEchelle*>()->boutons()[7]->click();
  attendre();
  suivant();
  sur("q-priorites");
  toucher(QStringLiteral("reponse-2"));
  toucher(QStringLiteral("reponse-1"));
  suivant();
  sur("q-services");
  toucher(QStringLiteral("reponse-a-1"));
  toucher(QStringLiteral("reponse-b-2"));
  suivant();
  sur("q-nom");
  taper(w<TmChamp>(QStringLiteral("texte")), QStringLiteral("Tiassalé"));
  suivant();
  sur("q-avis");
  taper(w<TmChamp>(QStringLiteral("texte")), QStringLiteral("Les routes d'abord."));
  suivant();
  sur("q-date");
  choisirDate(QDate(2024, 3, 5));
  suivant();
  sur("q-heure");
  cliquer(QStringLiteral("choisir"));
  dialogue()->findChild<QTimeEdit*>()->setTime(QTime(9, 5));
  repondreDialogue(QStringLiteral("choisir"));
  suivant();
  sur("q-gps");
  cliquer(QStringLiteral("position"));
  suivant();
  sur("q-photo");
  cliquer(QStringLiteral("photo"));
  suivant();
  sur("q-audio");
  cliquer(QStringLiteral("enregistrer-reponse"));
  EXPECT_EQ(page().modeAudio(), saisie::ModeAudio::reponse);
  cliquer(QStringLiteral("enregistrer-reponse"));
  suivant();
  sur("q-signature");
  page().dessiner({{QPointF(5, 5), QPointF(80, 30)}, {QPointF(20, 60)}}, QSizeF(400, 180));
  suivant();
  ASSERT_EQ(page().phase(), saisie::Phase::fin);

  const EntretienOuvert o = relire(id);
  EXPECT_EQ(o.repondant.statut, "complet");
  EXPECT_EQ(o.repondant.consentement, true);
  const Entretien::Reponses& r = o.entretien.reponses();
  EXPECT_EQ(r.value("q-sexe"), "2");
  EXPECT_EQ(r.value("q-medias"), Json({"1", "3"}));
  EXPECT_EQ(r.value("q-medias@autre"), "Journal");
  EXPECT_EQ(r.value("q-age"), 34.5);
  EXPECT_EQ(r.value("q-radio"), 7);
  EXPECT_EQ(r.value("q-priorites"), Json({"2", "1"}));
  EXPECT_EQ(r.value("q-services"), Json({{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(r.value("q-nom"), "Tiassalé");
  EXPECT_EQ(r.value("q-avis"), "Les routes d'abord.");
  EXPECT_EQ(r.value("q-date"), "2024-03-05");
  EXPECT_EQ(r.value("q-heure"), "09:05");
  EXPECT_EQ(r.value("q-gps"), "5.3,-4.02,12");
  const QStringList pieces = piecesDuRepondant();
  ASSERT_EQ(pieces.size(), 3);
  for (const auto& [cle, nom] : {std::pair{"q-photo", "lieu.png"}, {"q-audio", "audio-1.wav"}, {"q-signature", "signature.png"}}) {
    ASSERT_TRUE(r.value(cle).is_string()) << cle;
    EXPECT_TRUE(pieces.contains(QString::fromStdString(r.value(cle).get<std::string>()) + ":" + nom)) << cle;
  }
  // Fourteen questions plus the separate key "q-medias@autre" make 15, so a stray entry would
  // show.
  EXPECT_EQ(r.size(), 15);
}

// Numbers typed key by key, as the interviewer types them, a little apart:
// each key is stored at once and rebuilds the view, and the field keeps the
// focus and the caret, so that every digit lands; "Suivant" with letters
// stays on the question and says so.
class NombresAuClavier : public SaisieEssai {
 protected:
  // The window is made active after opening because the tests check which widget has the focus.
  // Four optional questions let one test type in three and end up on the fourth.
  void SetUp() override {
    SaisieEssai::SetUp();
    Section s;
    for (const char* id : {"n1", "n2", "n3", "n4"})
      s.questions.push_back(Question{.id = id, .type = "nombre", .texte = {{"fr", "Combien ?"}}});
    projet(Questionnaire{.sections = {s}});
    ouvrir();
    montrerActive(page());
  }
  TmChamp* champ() { return w<TmChamp>(QStringLiteral("nombre")); }
  // The text "absente" marks a question that is not among those asked, which a null, meaning no
  // answer, could not tell apart.
  Json stocke(const char* id) {
    for (const QuestionPlacee& p : page().posees())
      if (p.question->id == QString::fromUtf8(id)) return relire(repondantOuvert()).entretien.valeur(*p.question);
    return Json("absente");
  }
  void frapperEnPrenantSonTemps(const QString& texte) {
    cliquerSouris(champ()->editeur());
    frapper(texte, [this] { horloge_.avancer(180); });
  }
  QString controle() {
    auto* t = w<TmTexte>(QStringLiteral("texte-erreur"));
    return t ? t->texte() : QString();
  }
};

TEST_F(NombresAuClavier, ChaqueChiffreResteDansLeChamp) {
  const struct {
    const char* question;
    const char* frappe;
    Json attendu;
  } cas[] = {{"n1", "45", 45}, {"n2", "12", 12}, {"n3", "-2,5", -2.5}};
  for (const auto& c : cas) {
    ASSERT_EQ(questionMontree(), QString::fromUtf8(c.question));
    // Keeping the pointer shows that the field survives the stores as the same widget; a new one
    // would start without the focus and caret.
    TmChamp* avant = champ();
    frapperEnPrenantSonTemps(QString::fromUtf8(c.frappe));
    EXPECT_EQ(champ(), avant) << c.frappe;
    EXPECT_EQ(texteDe(champ()), QString::fromUtf8(c.frappe));
    EXPECT_EQ(QApplication::focusWidget(), champ()->editeur()) << c.frappe;
    EXPECT_EQ(caret(), int(strlen(c.frappe)));
    EXPECT_EQ(stocke(c.question), c.attendu) << c.frappe;
    cliquerSouris(w(QStringLiteral("suivant")));
    EXPECT_EQ(stocke(c.question), c.attendu) << c.frappe;
  }
  EXPECT_EQ(questionMontree(), QStringLiteral("n4"));
}

TEST_F(NombresAuClavier, DesLettresRetiennentSurLaQuestion) {
  for (int i = 0; i < 3; ++i) cliquerSouris(w(QStringLiteral("suivant")));
  ASSERT_EQ(questionMontree(), QStringLiteral("n4"));
  // The 4 is a valid number until the "a" arrives; "4a" then leaves no stored value.
  frapperEnPrenantSonTemps(QStringLiteral("4a"));
  EXPECT_EQ(texteDe(champ()), QStringLiteral("4a"));
  EXPECT_EQ(caret(), 2);
  EXPECT_TRUE(page().nombreIllisible());
  EXPECT_EQ(stocke("n4"), nullptr);
  cliquerSouris(w(QStringLiteral("suivant")));
  EXPECT_EQ(questionMontree(), QStringLiteral("n4"));
  EXPECT_EQ(controle(), QStringLiteral("Écrivez un nombre."));
  EXPECT_EQ(texteDe(champ()), QStringLiteral("4a"));
  // Corrected with the keyboard: the message goes with the change, and the number is stored.
  cliquerSouris(champ()->editeur(), champ()->editeur()->rect().bottomRight() - QPoint(2, 2));
  // The click near the right edge put the caret after the last character, so Backspace takes the
  // "a" and leaves 4; typing 0 makes 40.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  attendre();
  EXPECT_EQ(controle(), QString());
  EXPECT_EQ(QApplication::focusWidget(), champ()->editeur());
  frapper(QStringLiteral("0"));
  EXPECT_EQ(stocke("n4"), 40);
  cliquerSouris(w(QStringLiteral("suivant")));
  EXPECT_EQ(page().phase(), SaisiePage::Phase::fin);
  EXPECT_EQ(stocke("n4"), 40);
}

}  // namespace
}  // namespace tessamuro
