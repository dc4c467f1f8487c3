// Filled questionnaires: readable answers of every kind, words and folding
// of the search, records read from a real project file (order, drafts,
// deleted respondents, search and extract), and corrections, which rewrite
// the answer, remove what it newly hides and log it in one transaction.
#include "collecte/fiches.h"

#include "collecte/carnet.h"
#include "projet/erreur_projet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tessamuro {
namespace {

// The label exists in French only. The flag marks the answer that lets the respondent add a text
// of their own, such as "9" in exemple().
ReponseProposee rep(const char* code, const char* fr, bool autre = false) {
  return {.code = QString::fromUtf8(code), .libelle = {{"fr", QString::fromUtf8(fr)}}, .autre = autre};
}

// The id serves as the question's text too, and a question without a condition is asked of
// everybody.
Question question(const char* id, const char* type, std::vector<ReponseProposee> reponses = {},
                  std::optional<Condition> condition = std::nullopt) {
  return {.id = QString::fromUtf8(id),
          .type = QString::fromUtf8(type),
          .texte = {{"fr", QString::fromUtf8(id)}},
          .reponses = std::move(reponses),
          .condition = std::move(condition)};
}

// Fourteen questions that cover the kinds of answer. "distance" and "ecole" are asked only when
// "eau" is "2", so a record has fourteen rows with that answer and twelve otherwise; several tests
// count on these figures.
Questionnaire exemple() {
  Question eau = question("eau", "choix_unique", {rep("1", "Robinet"), rep("2", "Puits"), rep("9", "Autre", true)});
  // Only "Robinet" gets an English label, so that reading "Puits" in English has to fall back on
  // the French one.
  eau.reponses[0].libelle.definir(QStringLiteral("en"), QStringLiteral("Tap"));
  Question grille = question("grille", "tableau", {rep("1", "Oui"), rep("2", "Non")});
  // The table's answers "Oui" and "Non" are shared by its rows; a stored value maps a row code to
  // an answer code, so {"r2": "1"} reads "Santé : Oui".
  grille.lignes = {rep("r1", "Eau"), rep("r2", "Santé")};
  return {.sections = {Section{.questions = {
              question("nom", "texte_court"),
              eau,
              question("distance", "nombre", {}, Condition{"eau", "2"}),
              question("ecole", "texte_court", {}, Condition{"eau", "2"}),
              question("biens", "choix_multiple", {rep("a", "Radio"), rep("b", "Vélo")}),
              question("priorites", "classement", {rep("a", "A"), rep("b", "B")}),
              grille,
              question("note", "echelle"),
              question("avis", "echelle", {rep("1", "Mauvais"), rep("4", "Bon")}),
              question("lieu", "gps"),
              question("photo", "photo"),
              question("son", "audio"),
              question("visa", "signature"),
              question("date", "date"),
          }}},
          .langues = {QStringLiteral("fr"), QStringLiteral("en")}};
}

// The reference points into the questionnaire passed in, which must outlive it. An unknown id
// throws, so a misspelt one in a test cannot pass unnoticed.
const Question& q(const Questionnaire& questionnaire, const char* id) {
  for (const QuestionPlacee& p : questionnaire.questionsPlacees())
    if (p.question->id == QLatin1String(id)) return *p.question;
  throw std::logic_error("no such question");
}

// Each case stores one raw value and compares the text shown to a reader. Codes become labels, a
// multiple choice keeps its stored order, a ranking adds its positions, and attachments give no
// text.
TEST(ReponseLisible, ChaqueGenre) {
  struct Cas {
    const char* question;
    Json valeur;
    const char* autre;
    const char* langue;
    const char* attendu;
  };
  const Cas cas[] = {
      {"nom", Json(), "", "fr", ""},
      {"nom", "Awa", "", "fr", "Awa"},
      {"eau", "1", "", "fr", "Robinet"},
      {"eau", "1", "", "en", "Tap"},
      {"eau", "2", "", "en", "Puits"},  // no English label: the first non-blank one
      {"eau", "9", "  puits du voisin ", "fr", "Autre (puits du voisin)"},
      {"eau", "7", "", "fr", "7"},  // a code that vanished from the answers
      {"distance", 12.5, "", "fr", "12.5"},
      {"distance", 4.0, "", "fr", "4"},
      {"biens", Json::array({"b", "a"}), "", "fr", "Vélo, Radio"},
      {"biens", Json::array({"b", "z"}), "", "fr", "Vélo, z"},
      {"priorites", Json::array({"b", "a"}), "", "fr", "1. B, 2. A"},
      {"grille", Json{{"r2", "1"}}, "", "fr", "Santé : Oui"},
      {"grille", Json{{"r1", "2"}, {"r2", "1"}}, "", "fr", "Eau : Non ; Santé : Oui"},
      {"note", 4, "", "fr", "4"},  // a scale without labels shows its number
      {"avis", 4, "", "fr", "Bon"},
      {"avis", 3, "", "fr", "3"},
      {"lieu", Json{{"latitude", 5.3}, {"longitude", -4.0}}, "", "fr", "5.3, -4"},
      {"photo", "piece-1", "", "fr", ""},
      {"son", "piece-2", "", "fr", ""},
      {"visa", "piece-3", "", "fr", ""},
      {"date", "2024-05-01", "", "fr", "2024-05-01"},
      {"biens", "a", "", "fr", "a"},  // an unexpected shape as its text
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.question) + " " + c.valeur.dump());
    // A fresh interview for each case, so no answer carries over to the next one.
    Entretien e(exemple());
    const Question& question = q(e.questionnaire(), c.question);
    // The value goes straight into the stored answers, which allows a code that no longer exists,
    // an unexpected shape, or a "distance" whose condition is not met. A null leaves the key out
    // altogether.
    if (!c.valeur.is_null()) e.reponses().insert(question.id, c.valeur);
    // The free text of an "other" answer lives under a key of its own, next to the code; the
    // blanks around it are dropped when it is shown.
    if (*c.autre) e.reponses().insert(modele::cleAutre(question), QString::fromUtf8(c.autre).toStdString());
    EXPECT_EQ(fiches::reponseLisible(e, question, QString::fromUtf8(c.langue)), QString::fromUtf8(c.attendu));
  }
}

// Words are cut at whatever is neither letter nor digit, then folded: "aujourd'hui" gives two
// words, and a text of punctuation alone gives none.
TEST(Recherche, MotsEtPliage) {
  const std::pair<const char*, QStringList> cas[] = {
      {"Œuvre ÉTÉ Ñandú", {"ouvre", "ete", "nandu"}},
      {"Ørsted", {"ørsted"}},
      {"aujourd'hui", {"aujourd", "hui"}},
      {"porte-à-porte n°12", {"porte", "a", "porte", "n", "12"}},
      {"😀École\n\t", {"ecole"}},  // a non-letter outside the basic plane separates
      {"𐐀bc", {"𐐨bc"}},            // a letter outside the basic plane is lower-cased and kept
      {"١٢٣ km²", {"١٢٣", "km²"}},   // digits of other scripts and superscripts are digits
      {"?!… — ''", {}},
      {"", {}},
  };
  for (const auto& [texte, mots] : cas) {
    SCOPED_TRACE(texte);
    EXPECT_EQ(fiches::motsDe(QString::fromUtf8(texte)), mots);
    // Folding a folded text must change nothing, so it does not matter whether a text has already
    // been through it.
    const QString plie = fiches::plier(QString::fromUtf8(texte));
    EXPECT_EQ(fiches::plier(plie), plie);
  }
  EXPECT_EQ(fiches::plier(QStringLiteral("Œuvre ÉTÉ Ñandú")), "ouvre ete nandu");
  // The stroke of "Ø" is part of the letter and not a separate accent in Unicode, so only the case
  // changes.
  EXPECT_EQ(fiches::plier(QStringLiteral("Ørsted")), "ørsted");
  // Folding keeps signs that are not letters, whereas motsDe() treats them as separators.
  EXPECT_EQ(fiches::plier(QString::fromUtf8("😀É")), QString::fromUtf8("😀e"));
}

// Every test works on its own project file in a temporary folder, with the questionnaire of
// exemple() already published.
class Fiches : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro"));
    f_.emplace(FichierProjet::creer(chemin_, QStringLiteral("Enquête")));
    // Saving comes before publishing, and both are needed: with a questionnaire that is only
    // saved, lireFiches() returns no record.
    f().enregistrerQuestionnaire(exemple());
    f().publierQuestionnaire();
  }

  FichierProjet& f() { return *f_; }
  // Reopens the file: the changes of this opening become one undoable action.
  void rouvrir() {
    // The old file object is destroyed first. Otherwise ouvrir() would run before emplace()
    // replaces it, and the same file would be open twice for a moment.
    f_.reset();
    f_.emplace(FichierProjet::ouvrir(chemin_));
  }
  // A finished interview with these answers, by this interviewer.
  QString entretien(const QList<std::pair<const char*, Json>>& reponses, const QString& enqueteur = {},
                    bool terminer = true) {
    // The device name given here ends up on each stored answer; the correction test relies on
    // finding "tablette" there.
    Carnet c(f(), QStringLiteral("tablette"));
    EntretienOuvert o = c.commencer();
    // The answers are given in the order of the list, so callers put "eau" before the questions
    // that depend on it.
    for (const auto& [id, valeur] : reponses) {
      const Question& question = q(o.entretien.questionnaire(), id);
      o.entretien.repondre(question, valeur);
      c.ecrire(o, question);
    }
    // An interview that is not finished stays a draft and is still listed among the records.
    if (terminer) c.terminer(o);
    // The interviewer is set directly in the table, once the interview has been written.
    f().base().executer(QStringLiteral("UPDATE repondant SET enqueteur = ? WHERE id = ?"), {enqueteur, o.repondant.id});
    return o.repondant.id;
  }
  // Resumes the interview through a new Carnet, so the tests compare what the file holds and not
  // an object left in memory.
  Entretien::Reponses reponses(const QString& id) { return Carnet(f(), {}).reprendre(id).entretien.reponses(); }
  // Entries come in the order of their ids, so the last element is the latest one.
  QList<Json> journal(const char* action) {
    QList<Json> entrees;
    auto r = f().base().preparer(QStringLiteral("SELECT detail FROM journal WHERE action = ? ORDER BY id"));
    r.lierTout({QString::fromUtf8(action)});
    while (r.suivante()) entrees << Json::parse(r.texte(0).toStdString());
    return entrees;
  }

  // Members are destroyed in reverse order, so the project file declared below is closed before
  // this folder is deleted.
  QTemporaryDir dossier_;
  QString chemin_;
  std::optional<FichierProjet> f_;
};

// Two ways to have nothing to list: a published questionnaire without respondents, then a
// respondent without a published questionnaire.
TEST_F(Fiches, SansQuestionnairePublieNiRepondant) {
  EXPECT_TRUE(fiches::lireFiches(f()).empty());
  const QString vide = dossier_.filePath(QStringLiteral("vide.tessamuro"));
  FichierProjet autre = FichierProjet::creer(vide, QStringLiteral("Vide"));
  autre.enregistrerQuestionnaire(exemple());  // saved, never published
  autre.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
  EXPECT_TRUE(fiches::lireFiches(autre).empty());
}

// Four interviews are created and the third is deleted, so the records must be the first, second
// and fourth, in order of creation with the draft among them.
TEST_F(Fiches, OrdreBrouillonsSupprimesEtLignes) {
  const QString a = entretien({{"nom", "Awa"}, {"eau", "2"}, {"distance", 3}, {"ecole", "École Sainte-Marie"}},
                              QStringLiteral("Dupont"));
  const QString b = entretien({{"nom", "Bakary"}}, {}, false);
  const QString c = entretien({{"nom", "Chantal"}});
  const QString d = entretien({{"nom", "Dramane"}, {"eau", "1"}});
  f().definirNote(d, QStringLiteral("nom"), QStringLiteral("Surnom : Dra"));
  f().supprimerRepondant(c);

  const std::vector<FicheEntretien> fiches = fiches::lireFiches(f());
  ASSERT_EQ(fiches.size(), 3u);
  EXPECT_EQ(fiches[0].repondant().id, a);
  EXPECT_EQ(fiches[1].repondant().id, b);
  EXPECT_TRUE(fiches[1].brouillon());
  EXPECT_EQ(fiches[2].repondant().id, d);
  EXPECT_FALSE(fiches[2].brouillon());

  // Only the asked questions, in order, with their numbers and stored values.
  const auto& lignes = fiches[2].lignes();
  // "eau" is "1" in this record, so "distance" and "ecole" are missing from the list while the
  // other unanswered questions keep their rows.
  QStringList ids;
  for (const LigneFiche& l : lignes) ids << l.question.question->id;
  EXPECT_EQ(ids, (QStringList{"nom", "eau", "biens", "priorites", "grille", "note", "avis", "lieu", "photo", "son",
                              "visa", "date"}));
  EXPECT_EQ(lignes[1].question.numero, 2);
  EXPECT_EQ(lignes[1].reponse, "Robinet");
  EXPECT_EQ(lignes[1].valeur, Json("1"));
  // "biens" was asked but not answered: its row exists, with a null value and an empty text.
  EXPECT_TRUE(lignes[2].valeur.is_null());
  EXPECT_EQ(lignes[2].reponse, "");
  EXPECT_EQ(fiches[2].notes(), (QMap<QString, QString>{{"nom", "Surnom : Dra"}}));
  // With "eau" at "2", the third row is "distance" instead of "biens".
  EXPECT_EQ(fiches[0].lignes()[2].question.question->id, "distance");
  EXPECT_EQ(fiches[0].lignes()[2].reponse, "3");

  // Number twice, interviewer, the 14 asked answers (ten of them empty), folded.
  const QStringList parties = QStringList{"n1", "1", "dupont", "awa", "puits", "3", "ecole sainte-marie"} +
                              QStringList(10, QString());
  // The parts are joined by a line break between spaces, and an empty answer still takes its
  // place, so the separators remain even where nothing was answered.
  EXPECT_EQ(fiches[0].texte(), parties.join(QStringLiteral(" \n ")));
  // Notes come after the answers in the searched text and are folded like them.
  EXPECT_TRUE(fiches[2].texte().endsWith(QStringLiteral(" \n surnom : dra")));
}

TEST_F(Fiches, RechercheEtExtrait) {
  entretien({{"nom", "Awa"}, {"eau", "2"}, {"ecole", "École publique"}}, QStringLiteral("Dupont"));
  entretien({{"nom", "Dupuis"}}, QStringLiteral("Kouassi"));
  // Ten fillers bring the numbers up to two digits, so that a search for "1" has to find 1 and 10
  // to 13 but leave out 2 to 9.
  for (int i = 0; i < 10; ++i) entretien({{"nom", "x"}});  // numbers 3 to 12
  const QString treize = entretien({{"nom", "Yao"}}, QStringLiteral("Nord"));
  f().definirNote(treize, QStringLiteral("nom"), QStringLiteral("dupliqué"));
  const std::vector<FicheEntretien> fiches = fiches::lireFiches(f());
  ASSERT_EQ(fiches.size(), 13u);

  struct Cas {
    const char* recherche;
    std::vector<int> numeros;           // matching records
    std::vector<const char*> extraits;  // their extract's question, "" for none
  };
  // A search without any word, whether empty or only punctuation, keeps all the records and gives
  // no extract.
  const std::vector<int> tous = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  const std::vector<const char*> aucunExtrait(13, "");
  // A typed word may be just the beginning of one, like "ECOL" for "École". The extract is the
  // first row, in questionnaire order, that holds one of the words: "puits ECOL dupon" gives
  // "eau", although "ecole" matches too. A match through the number or the interviewer gives none.
  const Cas cas[] = {
      // Through the interviewer and an answer: every word must match.
      {"dup ecole", {1}, {"ecole"}},
      {"DUP", {1, 2, 13}, {"", "nom", ""}},  // 13 matches through its note alone: no extract
      {"n13", {13}, {""}},
      {"1", {1, 10, 11, 12, 13}, {"", "", "", "", ""}},
      {"12", {12}, {""}},
      {"puits ECOL dupon", {1}, {"eau"}},
      {"", tous, aucunExtrait},
      {" ?!… ", tous, aucunExtrait},
      {"introuvable", {}, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.recherche);
    const QString recherche = QString::fromUtf8(c.recherche);
    std::vector<int> numeros;
    std::vector<QString> extraits;
    for (const FicheEntretien& fiche : fiches) {
      if (!fiche.contient(recherche)) continue;
      numeros.push_back(int(fiche.repondant().numero));
      const std::optional<LigneFiche> e = fiche.extrait(recherche);
      // A missing extract is noted as an empty id, which keeps this list aligned with the numbers.
      extraits.push_back(e ? e->question.question->id : QString());
    }
    EXPECT_EQ(numeros, c.numeros);
    std::vector<QString> attendus;
    for (const char* e : c.extraits) attendus.push_back(QString::fromUtf8(e));
    EXPECT_EQ(extraits, attendus);
  }
}

TEST_F(Fiches, CorrectionQuiCacheEtAnnulation) {
  const QString id = entretien({{"nom", "Awa"}, {"eau", "2"}, {"distance", 3}, {"ecole", "Publique"}});
  // The interview belongs to the previous opening, so the correction becomes an action of its own
  // and can be undone without losing the interview.
  rouvrir();
  fiches::corrigerReponse(f(), QStringLiteral("eau"), id, "1");
  // The answers that "eau" now hides went with it.
  EXPECT_EQ(reponses(id), (Entretien::Reponses{{"nom", "Awa"}, {"eau", "1"}}));
  // One entry covers the whole correction, even though two other answers were removed with it. It
  // records the labels, "Puits" and "Robinet", and not the codes "2" and "1".
  ASSERT_EQ(journal("reponse_corrigee").size(), 1);
  EXPECT_EQ(journal("reponse_corrigee")[0].dump(),
            Json({{"repondant", id.toStdString()}, {"question", "eau"}, {"avant", "Puits"}, {"apres", "Robinet"}})
                .dump());
  // The rewritten row belongs to no device; the others keep theirs.
  auto appareil = f().base().preparer(
      QStringLiteral("SELECT appareil FROM reponse WHERE repondant_id = ? AND variable_id = ?"));
  for (const auto& [question, attendu] : {std::pair{"eau", ""}, std::pair{"nom", "tablette"}}) {
    // Answers are stored by variable and not by question, so the question's id is first turned
    // into that of its variable.
    appareil.lierTout({id, f().variablesParQuestion().value(QString::fromUtf8(question))});
    ASSERT_TRUE(appareil.suivante());
    EXPECT_EQ(appareil.texte(0), QString::fromUtf8(attendu)) << question;
    // SQLite accepts new bound values only after the statement has been reset, and the next pass
    // binds it again.
    appareil.reinitialiser();
  }

  // Undo brings back every answer; the log entry stays.
  rouvrir();
  const QList<ActionHistorique> actions = f().modifications();
  ASSERT_FALSE(actions.isEmpty());
  // The first action listed is the correction: going back before it restores the four answers,
  // whereas going back before the interview would have removed them.
  f().revenirAvant(actions.first().id);
  EXPECT_EQ(reponses(id), (Entretien::Reponses{{"nom", "Awa"}, {"eau", "2"}, {"distance", 3}, {"ecole", "Publique"}}));
  EXPECT_EQ(journal("reponse_corrigee").size(), 1);
}

TEST_F(Fiches, CorrectionVersVideEtAutre) {
  const QString id = entretien({{"nom", "Awa"}, {"eau", "1"}});
  // A correction made only of blanks deletes the answer, and the log shows it as an empty text.
  fiches::corrigerReponse(f(), QStringLiteral("nom"), id, "   ");
  EXPECT_FALSE(reponses(id).contains(QStringLiteral("nom")));
  EXPECT_EQ(journal("reponse_corrigee").back().dump(),
            Json({{"repondant", id.toStdString()}, {"question", "nom"}, {"avant", "Awa"}, {"apres", ""}}).dump());
  // Leaving the "other" answer drops its text.
  Carnet c(f(), {});
  EntretienOuvert o = c.reprendre(id);
  const Question& eau = q(o.entretien.questionnaire(), "eau");
  // The code is chosen first and its free text added next, then a single write stores both.
  o.entretien.repondre(eau, "9");
  o.entretien.preciser(eau, QStringLiteral("puits du voisin"));
  c.ecrire(o, eau);
  fiches::corrigerReponse(f(), QStringLiteral("eau"), id, "2");
  // Only "eau" is left: "nom" was emptied above, and the key of the free text went away with code
  // "9".
  EXPECT_EQ(reponses(id), (Entretien::Reponses{{"eau", "2"}}));
  // The earlier text is logged as a reader saw it, with the free text in brackets, so the log
  // still holds it after its removal.
  EXPECT_EQ(json_souple::texte(journal("reponse_corrigee").back(), "avant"), "Autre (puits du voisin)");
}

TEST_F(Fiches, CorrectionRefuseeNeLaisseRien) {
  const QString id = entretien({{"nom", "Awa"}, {"eau", "2"}, {"distance", 3}});
  const Entretien::Reponses avant = reponses(id);
  // Gives the name of the reason for a refusal, or "aucune" if the correction went through. An
  // exception of another type is not caught and fails the test.
  const auto raison = [&](const std::function<void()>& corriger) {
    try {
      corriger();
    } catch (const ErreurProjet& e) {
      return nomRaison(e.raison());
    }
    return QStringLiteral("aucune");
  };
  // Adding to a real id gives one that cannot be equal to it.
  const QString absent = id + QStringLiteral("-absent");
  EXPECT_EQ(raison([&] { fiches::corrigerReponse(f(), QStringLiteral("eau"), absent, "1"); }), "introuvable");
  EXPECT_EQ(raison([&] { fiches::corrigerReponse(f(), QStringLiteral("inconnue"), id, "1"); }), "introuvable");
  // A deleted respondent keeps its row, with a date in supprime_le, yet is refused exactly like an
  // unknown one.
  f().supprimerRepondant(id);
  EXPECT_EQ(raison([&] { fiches::corrigerReponse(f(), QStringLiteral("eau"), id, "1"); }), "introuvable");
  // The respondent is brought back, so that the next refusal can come only from the trigger.
  f().base().executer(QStringLiteral("UPDATE repondant SET supprime_le = NULL WHERE id = ?"), {id});

  // The log refuses its entry: the answers stay as they were.
  f().base().executer(QStringLiteral("CREATE TEMP TRIGGER refus BEFORE INSERT ON journal "
                                     "WHEN NEW.action = 'reponse_corrigee' BEGIN SELECT RAISE(ABORT, 'refus'); END"));
  EXPECT_EQ(raison([&] { fiches::corrigerReponse(f(), QStringLiteral("eau"), id, "1"); }), "valeurInvalide");
  // Changing "eau" to "1" would also have removed "distance"; since the log entry failed, both
  // must still be there with the values "2" and 3.
  EXPECT_EQ(reponses(id), avant);
  EXPECT_TRUE(journal("reponse_corrigee").isEmpty());
}

}  // namespace
}  // namespace tessamuro
