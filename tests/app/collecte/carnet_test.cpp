// The interview writer on real project files, plain and encrypted: starting,
// reopening, the rows each kind of answer becomes, the answers a write newly
// hides deleted in the same transaction (and nothing changed when that
// transaction fails halfway), attachments, notes, consent, language and the
// end of an interview.
#include "collecte/carnet.h"

#include "qt/fausse_horloge.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tessamuro {
namespace {

// The label repeats the code and exists in French only. With autre set, the answer accepts a free
// text, which is stored under a key of its own.
ReponseProposee rep(const char* code, bool autre = false) {
  return {.code = QString::fromUtf8(code), .libelle = {{"fr", QString::fromUtf8(code)}}, .autre = autre};
}

// The French text is the identifier itself. Without a condition the question does not depend on
// any other answer.
Question question(const char* id, const char* type, std::optional<Condition> condition = std::nullopt) {
  return {.id = QString::fromUtf8(id),
          .type = QString::fromUtf8(type),
          .texte = {{"fr", QString::fromUtf8(id)}},
          .condition = std::move(condition)};
}

// "moyen" (single choice with an "other" answer) shows "velo" and "km";
// "rang" is a ranking, "grille" a grid of two rows, "satisf" a scale.
Questionnaire exemple() {
  Question moyen = question("moyen", "choix_unique");
  // Only "9" carries the autre flag, so it is the one choice here whose text goes to
  // "moyen@autre".
  moyen.reponses = {rep("1"), rep("2"), rep("9", true)};
  Question rang = question("rang", "classement");
  rang.reponses = {rep("a"), rep("b"), rep("c")};
  Question grille = question("grille", "tableau");
  grille.reponses = {rep("1"), rep("2")};
  grille.lignes = {rep("r1"), rep("r2")};
  Question satisf = question("satisf", "echelle");
  satisf.minimum = 1;
  satisf.maximum = 5;
  // "velo" and "km" come after "moyen" because a condition counts only when its source is placed
  // earlier. The order matters elsewhere too: LaVersionPublieeALaCreation erases "velo" by its
  // index, 2. French is listed first and is therefore the language a new interview starts in.
  return {.sections = {Section{.questions = {question("age", "nombre"), moyen,
                                             question("velo", "texte_court", Condition{"moyen", "1"}),
                                             question("km", "nombre", Condition{"moyen", "1"}), rang}},
                       Section{.questions = {grille, satisf, question("photo", "photo"), question("nom", "texte_court")}}},
          .langues = {QStringLiteral("fr"), QStringLiteral("en")}};
}

// Every row of every table of the file, typed, in storage order.
QStringList contenu(FichierProjet& f) {
  QStringList lignes;
  // The tables are read from the schema rather than listed by hand, so a table added later is
  // compared too. Sorting by name makes two snapshots line up.
  auto tables = f.base().preparer(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
  while (tables.suivante()) {
    const QString table = tables.texte(0);
    auto r = f.base().preparer(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    while (r.suivante()) {
      QString ligne = table;
      for (int c = 0; c < r.nombreColonnes(); ++c) {
        const sqlite::Valeur v = r.colonne(c);
        // The letter keeps the stored type visible: the integer 3 gives "|i3" and the text "3"
        // gives "|t3". Seventeen significant digits are enough to tell any two different doubles
        // apart.
        ligne += v.estNul()      ? QStringLiteral("|NULL")
                 : v.estEntier() ? QStringLiteral("|i") + QString::number(v.entier())
                 : v.estReel()   ? QStringLiteral("|r") + QString::number(v.reel(), 'g', 17)
                 : v.estOctets() ? QStringLiteral("|x") + QString::fromLatin1(v.octets().toHex())
                                 : QStringLiteral("|t") + v.texte();
      }
      lignes << ligne;
    }
  }
  return lignes;
}

// Runs each test on a published project, plain or encrypted according to the parameter. SetUp
// builds the file, lets go of it and opens it again, and the tests then reach it through f(). The
// helpers read rows directly with SQL, so what Carnet wrote is checked without relying on Carnet
// to read it back.
class CarnetFichier : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro"));
    {
      // The inner braces destroy this object before the same path is opened again, so the tests
      // work on what was saved and not on the state of the creating object.
      FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Enquête"));
      f.enregistrerQuestionnaire(exemple());
      // Publishing comes after saving because Carnet works from the published version. Without
      // this call commencer and reprendre are refused, as RienSansQuestionnairePublie shows.
      f.publierQuestionnaire();
      if (GetParam()) f.proteger(motDePasse);
    }
    f_.emplace(FichierProjet::ouvrir(chemin_, GetParam() ? std::optional(motDePasse) : std::nullopt));
    // Confirms that the file is in the requested mode; otherwise the encrypted run could pass on a
    // plain file. A fatal failure in SetUp makes GoogleTest skip the test body.
    ASSERT_EQ(f_->chiffre(), GetParam());
  }

  FichierProjet& f() { return *f_; }
  // The result is a reference, so the questionnaire passed in must outlive its use.
  const Question& q(const Questionnaire& questionnaire, const char* id) {
    for (const QuestionPlacee& p : questionnaire.questionsPlacees())
      if (p.question->id == QLatin1String(id)) return *p.question;
    // A misspelled identifier stops the test here instead of handing back a reference to nothing.
    throw std::logic_error("no such question");
  }
  const Question& q(const EntretienOuvert& o, const char* id) { return q(o.entretien.questionnaire(), id); }
  // Turns an answer key into the variable id used in the reponse table. Keys are not just question
  // ids: "grille#r1" is one row of a grid and "moyen@autre" the text of the "other" answer, each
  // with its own variable.
  QString var(const QString& cle) { return f().variablesParQuestion().value(cle); }
  // The stored rows of one answer key: "rank:type:value".
  QStringList lignes(const EntretienOuvert& o, const QString& cle) {
    // typeof shows the storage class SQLite really used, so a whole number stored as a real would
    // read "0:real:3.0" and not "0:integer:3". Single answers have rank 0, while the items of a
    // ranking count from 1.
    auto r = f().base().preparer(QStringLiteral(
        "SELECT rang || ':' || typeof(valeur) || ':' || valeur FROM reponse WHERE repondant_id = ? AND variable_id = ? "
        "ORDER BY rang"));
    r.lierTout({o.repondant.id, var(cle)});
    QStringList l;
    while (r.suivante()) l << r.texte(0);
    return l;
  }
  // Answers the question in memory and writes it.
  void repondre(Carnet& c, EntretienOuvert& o, const char* id, const Json& valeur) {
    // Both steps are needed, in this order: repondre changes only the interview in memory, and
    // ecrire then stores what memory holds for that question.
    o.entretien.repondre(q(o, id), valeur);
    c.ecrire(o, q(o, id));
  }

  // The apostrophe would end an SQL string literal early if the password were placed in one
  // without escaping.
  static inline const QString motDePasse = QStringLiteral("mot de passe'long");
  // Declared before f_ and so destroyed after it: the project is released before the temporary
  // directory is removed.
  QTemporaryDir dossier_;
  QString chemin_;
  std::optional<FichierProjet> f_;
};

// Each TEST_P runs twice, and the lambda puts the mode in the test's name, as in
// "Fichiers/CarnetFichier.Refus/chiffre".
INSTANTIATE_TEST_SUITE_P(Fichiers, CarnetFichier, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "chiffre" : "clair"; });

TEST_P(CarnetFichier, CommencerPuisReprendre) {
  Carnet c(f(), QStringLiteral("tablette-7"));
  EXPECT_EQ(c.version(), 1);
  EntretienOuvert o = c.commencer();
  EXPECT_EQ(o.repondant.origine, "saisie");
  EXPECT_TRUE(o.repondant.brouillon());
  EXPECT_EQ(o.repondant.appareil, "tablette-7");
  EXPECT_EQ(o.repondant.numero, 1);
  EXPECT_EQ(o.entretien.langue(), "fr");
  EXPECT_GE(o.entretien.graine(), 0);
  EXPECT_LT(o.entretien.graine(), 1073741823);
  // The language and seed live in an element whose key is built from the respondent's id. The
  // whole object is compared, so an additional key would fail the test as much as a missing one.
  const Json element = *f().element(QStringLiteral("entretien:") + o.repondant.id);
  EXPECT_EQ(element, (Json{{"version", 1}, {"langue", "fr"}, {"graine", o.entretien.graine()}}));

  c.choisirLangue(o, QStringLiteral("en"));
  // The spaces around the answer must survive the round trip, whereas those around the note on the
  // next line are trimmed.
  repondre(c, o, "nom", "  Awa  ");
  c.noter(o, q(o, "nom"), QStringLiteral("  hésite  "));
  // A second Carnet, with no device name, does the reading, so nothing can come from the state of
  // the first. The interview it returns outlives this temporary Carnet.
  const EntretienOuvert relu = Carnet(f(), {}).reprendre(o.repondant.id);
  EXPECT_EQ(relu.entretien.langue(), "en");
  EXPECT_EQ(relu.entretien.graine(), o.entretien.graine());
  EXPECT_EQ(relu.entretien.reponses(), o.entretien.reponses());
  EXPECT_EQ(relu.notes, (QMap<QString, QString>{{"nom", "hésite"}}));
  // Changing the language replaces that one field; the version and above all the seed stay, since
  // a new seed would reorder shuffled answers in mid-interview.
  EXPECT_EQ(*f().element(QStringLiteral("entretien:") + o.repondant.id),
            (Json{{"version", 1}, {"langue", "en"}, {"graine", o.entretien.graine()}}));
}

TEST_P(CarnetFichier, ValeursEcritesEtRelues) {
  Carnet c(f(), QStringLiteral("t"));
  EntretienOuvert o = c.commencer();
  // A real with no fractional part is given on purpose: it must be stored as an integer and come
  // back as one.
  repondre(c, o, "age", 3.0);
  repondre(c, o, "rang", Json{"b", "a"});
  repondre(c, o, "satisf", 4);
  repondre(c, o, "grille", Json{{"r1", "1"}, {"r2", "2"}});
  // The second answer has no "r1", so writing it must delete the row stored by the first. Merging
  // the two grids would leave "r1" at "1".
  repondre(c, o, "grille", Json{{"r2", "1"}});
  EXPECT_EQ(lignes(o, QStringLiteral("age")), (QStringList{"0:integer:3"}));
  EXPECT_EQ(lignes(o, QStringLiteral("rang")), (QStringList{"1:text:b", "2:text:a"}));
  EXPECT_EQ(lignes(o, QStringLiteral("grille#r1")), QStringList());
  EXPECT_EQ(lignes(o, QStringLiteral("grille#r2")), (QStringList{"0:text:1"}));

  const Entretien relu = c.reprendre(o.repondant.id).entretien;
  const Json age = relu.valeur(q(relu.questionnaire(), "age"));
  // The type is tested separately because the JSON library treats 3 and 3.0 as equal, so the
  // comparison below would also accept a real.
  EXPECT_TRUE(age.is_number_integer());
  EXPECT_EQ(age, 3);
  EXPECT_EQ(relu.valeur(q(relu.questionnaire(), "rang")), (Json{"b", "a"}));
  EXPECT_EQ(relu.valeur(q(relu.questionnaire(), "satisf")), 4);
  EXPECT_EQ(relu.valeur(q(relu.questionnaire(), "grille")), (Json{{"r2", "1"}}));
}

TEST_P(CarnetFichier, AutreEffaceQuandUnAutreChoix) {
  Carnet c(f(), {});
  EntretienOuvert o = c.commencer();
  o.entretien.repondre(q(o, "moyen"), "9");
  o.entretien.preciser(q(o, "moyen"), QStringLiteral("Pirogue"));
  // One call writes both the code "9" and its text, as two rows under two variables.
  c.ecrire(o, q(o, "moyen"));
  EXPECT_EQ(lignes(o, QStringLiteral("moyen@autre")), (QStringList{"0:text:Pirogue"}));
  EXPECT_EQ(c.reprendre(o.repondant.id).entretien.precision(q(o, "moyen")), "Pirogue");
  // Choosing "2" drops the text in memory, and the write must then delete the "moyen@autre" row,
  // although only "moyen" was answered.
  repondre(c, o, "moyen", "2");
  EXPECT_EQ(lignes(o, QStringLiteral("moyen")), (QStringList{"0:text:2"}));
  EXPECT_EQ(lignes(o, QStringLiteral("moyen@autre")), QStringList());
}

TEST_P(CarnetFichier, EffacerUneSourceEffaceLesReponsesQuElleCache) {
  Carnet c(f(), {});
  EntretienOuvert o = c.commencer();
  repondre(c, o, "moyen", "1");
  repondre(c, o, "velo", "oui");
  repondre(c, o, "km", 12);
  // Makes sure there is a row to delete; otherwise the empty lists expected below would prove
  // nothing.
  ASSERT_EQ(lignes(o, QStringLiteral("km")), (QStringList{"0:integer:12"}));
  // A null answer clears "moyen". Both conditions wait for code "1", so "velo" and "km" become
  // hidden, and this single write removes three answers from the file and from memory.
  repondre(c, o, "moyen", nullptr);
  for (const char* cle : {"moyen", "velo", "km"}) EXPECT_EQ(lignes(o, QString::fromUtf8(cle)), QStringList()) << cle;
  EXPECT_TRUE(o.entretien.reponses().isEmpty());
}

TEST_P(CarnetFichier, UneEcritureQuiEchoueNeChangeRien) {
  // A refusal of the database where the first row of the question is
  // written, and where the second hidden answer is deleted.
  struct Cas {
    const char* nom;
    const char* declencheur;
  };
  // MOYEN and KM are placeholders, replaced below by the real variable ids. The first case fails
  // before anything is deleted for good; the second fails when "velo", which precedes "km", has
  // already had its turn.
  const Cas cas[] = {
      {"à la réponse de la question", "BEFORE INSERT ON reponse WHEN new.variable_id = 'MOYEN'"},
      {"au milieu des réponses cachées", "BEFORE DELETE ON reponse WHEN old.variable_id = 'KM'"},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    // Each round starts a new respondent in the same file. Those of earlier rounds stay and are
    // part of the snapshot.
    Carnet c(f(), {});
    EntretienOuvert o = c.commencer();
    repondre(c, o, "moyen", "1");
    repondre(c, o, "velo", "oui");
    repondre(c, o, "km", 12);
    // A temporary trigger belongs to this connection and is not saved in the project file.
    // RAISE(ABORT) undoes only the statement that fired it and leaves the transaction open, so
    // earlier changes disappear only if ecrire rolls back.
    f().base().executer(QStringLiteral("CREATE TEMP TRIGGER refus ") +
                        QString::fromUtf8(k.declencheur)
                            .replace(QStringLiteral("MOYEN"), var(QStringLiteral("moyen")))
                            .replace(QStringLiteral("KM"), var(QStringLiteral("km"))) +
                        QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refusé'); END"));
    // Taken once the three answers are stored and before the new one is given, so any trace of the
    // failed write shows up as a difference.
    const QStringList avant = contenu(f());
    const Entretien::Reponses reponsesAvant = o.entretien.reponses();

    o.entretien.repondre(q(o, "moyen"), "2");
    try {
      c.ecrire(o, q(o, "moyen"));
      ADD_FAILURE() << "the write went through";
    } catch (const ErreurProjet& e) {
      // The refusal by SQLite must reach the caller as an ErreurProjet with this reason.
      EXPECT_EQ(e.raison(), RaisonErreurProjet::valeurInvalide);
    }
    EXPECT_EQ(contenu(f()), avant);
    // In memory the hidden answers are back, so that the next write removes them.
    Entretien::Reponses attendues = reponsesAvant;
    attendues.insert(QStringLiteral("moyen"), "2");
    EXPECT_EQ(o.entretien.reponses(), attendues);

    f().base().executer(QStringLiteral("DROP TRIGGER temp.refus"));
    // Nothing is answered again before the retry: memory still holds "2" and the two hidden
    // answers, which is all ecrire needs to finish the job.
    c.ecrire(o, q(o, "moyen"));
    EXPECT_EQ(lignes(o, QStringLiteral("moyen")), (QStringList{"0:text:2"}));
    EXPECT_EQ(lignes(o, QStringLiteral("velo")), QStringList());
    EXPECT_EQ(lignes(o, QStringLiteral("km")), QStringList());
  }
}

TEST_P(CarnetFichier, ElementDeLEntretienLu) {
  Carnet c(f(), {});
  const QString id = c.commencer().repondant.id;
  const QString cle = QStringLiteral("entretien:") + id;
  struct Cas {
    const char* nom;
    std::optional<QString> contenu;  // none: no element
    const char* langue;
    qint64 graine;
  };
  // The two fields fall back separately. An unusable language gives "fr", the questionnaire's
  // first, and keeps seed 41; a seed that is not a JSON integer, even 41.0, gives 0 and keeps
  // "en". Unreadable JSON loses both, yet the interview still opens.
  const Cas cas[] = {
      {"sans élément", std::nullopt, "fr", 0},
      {"langue hors du questionnaire", QStringLiteral(R"({"langue":"de","graine":41})"), "fr", 41},
      {"langue qui n'est pas un texte", QStringLiteral(R"({"langue":["en"],"graine":41})"), "fr", 41},
      {"graine réelle", QStringLiteral(R"({"langue":"en","graine":41.0})"), "en", 0},
      {"graine texte", QStringLiteral(R"({"langue":"en","graine":"41"})"), "en", 0},
      {"élément illisible", QStringLiteral("[pas du json"), "fr", 0},
  };
  for (const Cas& k : cas) {
    // Removes the element made by commencer or by the previous case, so that "sans élément" really
    // has none.
    f().base().executer(QStringLiteral("DELETE FROM element WHERE id = ?"), {cle});
    if (k.contenu) {
      // Plain SQL stores the text exactly as given, including text that is not JSON.
      f().base().executer(QStringLiteral("INSERT INTO element (id, genre, nom, contenu, cree_le, modifie_le) "
                                         "VALUES (?, 'entretien', '', ?, 't', 't')"),
                          {cle, *k.contenu});
    }
    const EntretienOuvert o = c.reprendre(id);
    EXPECT_EQ(o.entretien.langue(), QString::fromUtf8(k.langue)) << k.nom;
    EXPECT_EQ(o.entretien.graine(), k.graine) << k.nom;
  }
}

TEST_P(CarnetFichier, LectureSelonLeGenreDeQuestion) {
  Carnet c(f(), QStringLiteral("t"));
  EntretienOuvert o = c.commencer();
  const QString id = o.repondant.id;
  // The values are stored without going through Carnet, so their types need not suit the
  // questions. A scale expects a number: this text is ignored on reading and "satisf" is missing
  // from the result.
  f().definirReponses(id, var(QStringLiteral("satisf")), {"beaucoup"});
  f().definirReponses(id, var(QStringLiteral("age")), {2.5});
  f().definirReponses(id, var(QStringLiteral("nom")), {7});
  f().definirReponses(id, var(QStringLiteral("moyen")), {1});
  f().definirReponses(id, var(QStringLiteral("rang")), {"c", 2}, {}, true);
  f().definirReponses(id, var(QStringLiteral("grille#r1")), {2});
  const Entretien::Reponses lues = c.reprendre(id).entretien.reponses();
  // The question's type decides the shape. "age" keeps 2.5 as a number, while the integers stored
  // for a text, a choice, a ranking or a grid row come back as texts: 7 becomes "7", and "c", 2
  // becomes ["c", "2"].
  EXPECT_EQ(lues, (Entretien::Reponses{
                      {"age", 2.5}, {"nom", "7"}, {"moyen", "1"}, {"rang", Json{"c", "2"}}, {"grille", Json{{"r1", "2"}}}}));
}

TEST_P(CarnetFichier, PiecesDUneQuestion) {
  Carnet c(f(), {});
  EntretienOuvert o = c.commencer();
  const QString reponse = c.joindre(o, q(o, "photo"), QByteArray("\x89PNG", 4), QStringLiteral("image"),
                                    QStringLiteral("image/png"), QStringLiteral("photo.png"));
  const QString enregistrement = c.joindre(o, q(o, "photo"), QByteArray("RIFF", 4), QStringLiteral("audio"),
                                           QStringLiteral("audio/wav"), QStringLiteral("dit.wav"));
  const QString ailleurs = c.joindre(o, q(o, "grille"), QByteArray("RIFF", 4), QStringLiteral("audio"),
                                     QStringLiteral("audio/wav"), QStringLiteral("grille.wav"));
  // The answer to a photo question is the id of its attachment. From here on piecesDe must leave
  // that file out and list just the recording.
  repondre(c, o, "photo", reponse.toStdString());
  QStringList ids;
  for (const PieceJointe& p : c.piecesDe(o, q(o, "photo"))) ids << p.id;
  EXPECT_EQ(ids, QStringList{enregistrement});
  // Stops before front() is called on an empty list.
  ASSERT_EQ(c.piecesDe(o, q(o, "grille")).size(), 1);
  // A file attached to a grid hangs on the variable of its first row.
  EXPECT_EQ(c.piecesDe(o, q(o, "grille")).front().variableId, var(QStringLiteral("grille#r1")));
  EXPECT_EQ(c.piecesDe(o, q(o, "grille")).front().id, ailleurs);
  c.retirerPiece(enregistrement);
  EXPECT_TRUE(c.piecesDe(o, q(o, "photo")).isEmpty());
  // Removing the recording must leave the file that serves as the answer untouched.
  EXPECT_EQ(f().pieceJointe(reponse), QByteArray("\x89PNG", 4));
}

TEST_P(CarnetFichier, NotesConsentementFin) {
  // Set up before the interview starts, so that the starting time is taken from the controlled
  // clock.
  essais::HeureReglee heure;
  Carnet c(f(), {});
  EntretienOuvert o = c.commencer();
  const auto modifie = [&] { return f().datesRepondant(o.repondant.id)->modifieLe; };
  const QString depart = modifie();

  // Without this step an unchanged time would prove nothing, since a write could store the same
  // instant again.
  heure.avancer(1000);
  c.noter(o, q(o, "nom"), QStringLiteral("  à revoir "));
  c.choisirLangue(o, QStringLiteral("en"));
  c.joindre(o, q(o, "photo"), QByteArray("x"), QStringLiteral("image"), {}, QStringLiteral("x.png"));
  EXPECT_EQ(modifie(), depart);  // notes, language and files leave the respondent's time
  EXPECT_EQ(f().notesDe(o.repondant.id), (QMap<QString, QString>{{"nom", "à revoir"}}));
  // A note left blank after trimming is deleted, in memory and in the file, and not stored as an
  // empty text.
  c.noter(o, q(o, "nom"), QStringLiteral("   "));
  EXPECT_TRUE(o.notes.isEmpty());
  EXPECT_TRUE(f().notesDe(o.repondant.id).isEmpty());

  c.noterConsentement(o, true);
  EXPECT_EQ(o.repondant.consentement, true);
  EXPECT_GT(modifie(), depart);
  // Ending the interview updates the object in hand as well as the stored respondent, so the
  // caller need not reopen it.
  c.terminer(o);
  EXPECT_FALSE(o.repondant.brouillon());
  EXPECT_TRUE(o.repondant.fin.isValid());
  EXPECT_EQ(f().repondant(o.repondant.id)->statut, "complet");
}

TEST_P(CarnetFichier, Refus) {
  Carnet c(f(), {});
  EntretienOuvert o = c.commencer();
  // Only the stored respondent goes; the object o remains and is used again further down.
  f().supprimerRepondant(o.repondant.id);
  try {
    c.reprendre(o.repondant.id);
    ADD_FAILURE();
  } catch (const ErreurProjet& e) {
    EXPECT_EQ(e.raison(), RaisonErreurProjet::introuvable);
    EXPECT_EQ(e.message(), "Cet entretien n'existe plus.");
  }
  // An answer key the dictionary does not know.
  Question inconnue = question("inconnue", "texte_court");
  // Put straight into the answers, since the questionnaire has no such question.
  o.entretien.reponses().insert(QStringLiteral("inconnue"), "x");
  try {
    // The respondent is already deleted, yet the error expected is the one about the missing
    // variable.
    c.ecrire(o, inconnue);
    ADD_FAILURE();
  } catch (const ErreurProjet& e) {
    EXPECT_EQ(e.raison(), RaisonErreurProjet::abime);
    EXPECT_EQ(e.message(), "Le dictionnaire n'a pas de variable pour inconnue.");
  }
}

TEST_P(CarnetFichier, RienSansQuestionnairePublie) {
  const QString autre = dossier_.filePath(QStringLiteral("brouillon.tessamuro"));
  FichierProjet g = FichierProjet::creer(autre, QStringLiteral("Brouillon"));
  g.enregistrerQuestionnaire(exemple());  // saved, never published
  if (GetParam()) g.proteger(motDePasse);
  Carnet c(g, {});
  EXPECT_FALSE(c.questionnaire().has_value());
  EXPECT_EQ(c.version(), 0);
  // Both calls must give the same error. The id "x" belongs to no respondent, so the publication
  // check has to come before the search for the interview.
  for (const auto& appel : std::initializer_list<std::function<void()>>{
           [&] { c.commencer(); }, [&] { c.reprendre(QStringLiteral("x")); }}) {
    try {
      appel();
      ADD_FAILURE();
    } catch (const ErreurProjet& e) {
      EXPECT_EQ(e.raison(), RaisonErreurProjet::valeurInvalide);
      EXPECT_EQ(e.message(), "Le questionnaire n'est pas publié.");
    }
  }
  EXPECT_TRUE(g.repondants().isEmpty());
  // Counts the rows themselves, so a respondent left behind by the refused start is seen even if
  // repondants() did not list it.
  EXPECT_EQ(g.base().valeur(QStringLiteral("SELECT count(*) FROM repondant")).entier(), 0);
}

TEST_P(CarnetFichier, LaVersionPublieeALaCreation) {
  Questionnaire modifie = exemple();
  modifie.sections[0].questions.erase(modifie.sections[0].questions.begin() + 2);  // "velo" goes
  f().enregistrerQuestionnaire(modifie);
  // Saving raised the draft to version 2 while version 1 stays published. The Carnet created next
  // must follow the published one.
  ASSERT_EQ(f().versionDuQuestionnaire(), 2);
  Carnet c(f(), {});
  EXPECT_EQ(c.version(), 1);
  EntretienOuvert o = c.commencer();
  // The published version still asks "velo", whose variable the edit removed.
  repondre(c, o, "moyen", "1");
  repondre(c, o, "velo", "oui");
  // Refus shows that a key without a variable cannot be written, so this row also proves that one
  // is available for "velo".
  EXPECT_EQ(lignes(o, QStringLiteral("velo")), (QStringList{"0:text:oui"}));
}

}  // namespace
}  // namespace tessamuro
