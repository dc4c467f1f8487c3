// The exchange map of an interview: the strict reader of received answers as
// one table of values, the storing of a received map (answers, notes, element,
// what could not be taken), the written map's exact text and key order, its
// types checked against the committed JSON Schema by python3-jsonschema, and a
// round trip between two project files.
#include "collecte/carnet.h"

#include "questionnaire_echange.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace tessamuro::essais {
namespace {

// The length is counted in UTF-16 code units, the same unit as the 20000 limit that the cases
// below probe.
QString fois(qsizetype n, char c = 'a') { return QString(n, QLatin1Char(c)); }
Json texte(const QString& t) { return json_souple::utf8(t); }

// The items are texts that cycle through three codes: listeDe(5) gives "1", "2", "3", "1", "2".
// The 500-item case therefore also shows that repeated choices are kept.
Json listeDe(int n) {
  Json l = Json::array();
  for (int i = 0; i < n; ++i) l.push_back(std::to_string(i % 3 + 1));
  return l;
}

// One received map and what the reader must make of it. A received key ends up in garde, in
// nonRepris, or in neither when it is a known key holding null.
struct CasRecu {
  const char* nom;
  Json recu;
  Json garde;  // the answers kept, by key
  // Counted once per refused key, not per bad item: the list ["b", true] counts 1 even though only
  // its second item is wrong.
  int rejets;
  // Refused values exactly as received, whole and unconverted, so a list with one bad item appears
  // here with its good item too.
  Json nonRepris;
};

TEST(ReponsesRecues, ChaqueValeurEstGardeeCoupeeOuRejeteeEtComptee) {
  // This character takes two UTF-16 units. After 19999 letters a cut at 20000 would split the
  // pair, so the text must stop at 19999; after 19998 letters the pair ends exactly at 20000 and
  // is kept.
  const QString emoji = QStringLiteral("\U0001F600");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infini = std::numeric_limits<double>::infinity();
  const Json vide = Json::object();
  // The rows pin the reader's limits. A text, list item or table cell longer than 20000 units is
  // shortened and not counted, while a list of 501 items is refused whole. Numbers become text
  // where text is expected (3.0 gives "3", 2.5 gives "2.5"), but text never becomes a number. Null
  // under a known key is ignored, yet under an unknown key it counts as a refusal. A table loses
  // its unknown rows silently and is refused only when no known row is left. Something that is not
  // an object gives no answers and no refusals.
  const CasRecu cas[] = {
      {"nombre", {{"age", 42}}, {{"age", 42}}, 0, vide},
      {"nombre_reel", {{"age", 41.5}}, {{"age", 41.5}}, 0, vide},
      {"nombre_tres_grand", {{"age", 18446744073709551615ull}}, {{"age", 18446744073709551615ull}}, 0, vide},
      {"nombre_en_chiffres", {{"age", "42"}}, vide, 1, {{"age", "42"}}},
      {"nombre_non_fini", {{"age", nan}, {"satisf", infini}}, vide, 2, {{"age", nan}, {"satisf", infini}}},
      {"echelle_texte", {{"satisf", "4"}}, vide, 1, {{"satisf", "4"}}},
      {"echelle_booleen", {{"satisf", true}}, vide, 1, {{"satisf", true}}},
      {"liste_500", {{"medias", listeDe(500)}}, {{"medias", listeDe(500)}}, 0, vide},
      {"liste_501", {{"medias", listeDe(501)}}, vide, 1, {{"medias", listeDe(501)}}},
      {"liste_texte_et_nombre", {{"rang", {"b", 3, 2.5}}}, {{"rang", {"b", "3", "2.5"}}}, 0, vide},
      {"liste_un_mauvais", {{"rang", {"b", true}}}, vide, 1, {{"rang", {"b", true}}}},
      {"liste_pas_une_liste", {{"medias", "1"}}, vide, 1, {{"medias", "1"}}},
      {"liste_texte_long", {{"medias", {texte(fois(25000))}}}, {{"medias", {texte(fois(20000))}}}, 0, vide},
      {"texte_25000", {{"nom", texte(fois(25000))}}, {{"nom", texte(fois(20000))}}, 0, vide},
      {"texte_coupe_avant_une_paire",
       {{"nom", texte(fois(19999) + emoji + QStringLiteral("b"))}},
       {{"nom", texte(fois(19999))}}, 0, vide},
      {"texte_paire_entiere", {{"nom", texte(fois(19998) + emoji + QStringLiteral("b"))}},
       {{"nom", texte(fois(19998) + emoji)}}, 0, vide},
      {"texte_depuis_nombres", {{"nom", 3.0}, {"simple", 2}}, {{"nom", "3"}, {"simple", "2"}}, 0, vide},
      {"texte_liste_objet_booleen", {{"nom", {"a"}}, {"simple", Json::object()}, {"avis", false}}, vide, 3,
       {{"nom", {"a"}}, {"simple", Json::object()}, {"avis", false}}},
      {"nul_ne_compte_pas", {{"nom", nullptr}, {"moyen@autre", nullptr}}, vide, 0, vide},
      {"tableau", {{"grille", {{"r2", "1"}, {"r1", 2}}}}, {{"grille", {{"r1", "2"}, {"r2", "1"}}}}, 0, vide},
      {"tableau_ligne_inconnue_en_plus", {{"grille", {{"r1", "1"}, {"zz", "2"}}}}, {{"grille", {{"r1", "1"}}}}, 0,
       vide},
      {"tableau_que_des_lignes_inconnues", {{"grille", {{"zz", "1"}}}}, vide, 1, {{"grille", {{"zz", "1"}}}}},
      {"tableau_cellule_liste", {{"grille", {{"r1", {"1"}}}}}, vide, 1, {{"grille", {{"r1", {"1"}}}}}},
      {"tableau_pas_un_objet", {{"grille", "1"}}, vide, 1, {{"grille", "1"}}},
      {"tableau_cellule_longue", {{"grille", {{"r1", texte(fois(20001))}}}},
       {{"grille", {{"r1", texte(fois(20000))}}}}, 0, vide},
      {"autre", {{"moyen", "9"}, {"moyen@autre", texte(fois(20001, 'p'))}},
       {{"moyen", "9"}, {"moyen@autre", texte(fois(20000, 'p'))}}, 0, vide},
      {"autre_sans_reponse_autre", {{"simple@autre", "x"}}, vide, 1, {{"simple@autre", "x"}}},
      {"autre_pas_un_texte", {{"moyen@autre", 5}}, vide, 1, {{"moyen@autre", 5}}},
      {"cles_inconnues", {{"q-v3", 1}, {"q-v3@autre", nullptr}, {"grille#r1", "1"}}, vide, 3,
       {{"q-v3", 1}, {"q-v3@autre", nullptr}, {"grille#r1", "1"}}},
      {"question_cachee_gardee", {{"moyen", "2"}, {"avis", "bien"}}, {{"moyen", "2"}, {"avis", "bien"}}, 0, vide},
      {"pas_un_objet", Json::array({1, 2}), vide, 0, vide},
  };
  const Questionnaire q = questionnaireEchange();
  for (const CasRecu& c : cas) {
    SCOPED_TRACE(c.nom);
    const ReponsesPropres propres = carnet::reponsesPropres(q, c.recu);
    EXPECT_EQ(propres.rejets, c.rejets);
    // The loop below looks only at the expected keys, so this size check is what catches an answer
    // kept by mistake.
    EXPECT_EQ(propres.reponses.size(), qsizetype(c.garde.size()));
    for (auto it = c.garde.begin(); it != c.garde.end(); ++it) {
      const Json garde = propres.reponses.value(json_souple::depuisUtf8(it.key()));
      EXPECT_EQ(garde, it.value()) << it.key();
      // JSON numbers compare equal across integer and floating types, so 42 and 42.0 would pass
      // the line above. The type check makes sure a number is kept in the form it was received.
      EXPECT_EQ(garde.type(), it.value().type()) << it.key();
    }
    // NaN is not equal to itself: compare the texts the element would hold.
    EXPECT_EQ(propres.nonRepris.dump(), c.nonRepris.dump());
  }
}

// Gives each test a fresh project file in a temporary directory, with the exchange questionnaire
// already published, and helpers that fill interviews and read back what was stored.
class EchangeFichier : public ::testing::Test {
 protected:
  void SetUp() override {
    f_.emplace(nouveauProjet(QStringLiteral("a.tessamuro")));
    variables_ = f().variablesParQuestion();
  }
  // Projects made here hold the same published questionnaire, hence the same question keys, which
  // lets a map written from one be taken in full by another.
  FichierProjet nouveauProjet(const QString& nom) {
    FichierProjet f = FichierProjet::creer(dossier_.filePath(nom), QStringLiteral("Enquête"));
    f.enregistrerQuestionnaire(questionnaireEchange());
    // Without a publication importer fails with valeurInvalide, as the test on the unpublished
    // project shows.
    f.publierQuestionnaire();
    return f;
  }
  FichierProjet& f() { return *f_; }
  // The question is looked up in the interview's own questionnaire. An unknown identifier throws,
  // so a mistyped key stops the test at once.
  const Question& q(const Entretien& e, const char* id) {
    for (const QuestionPlacee& p : e.questionnaire().questionsPlacees())
      if (p.question->id == QLatin1String(id)) return *p.question;
    throw std::logic_error("no such question");
  }
  // Two steps: the interview in memory takes the answer, then the carnet writes that one question
  // to the file. Without the second step the answer would exist only in o.
  void repondre(Carnet& c, EntretienOuvert& o, const char* id, const Json& valeur) {
    o.entretien.repondre(q(o.entretien, id), valeur);
    c.ecrire(o, q(o.entretien, id));
  }
  // A finished interview with an answer of each kind, a note, consent,
  // interviewer, position and an "other" text.
  Repondant entretienComplet(Carnet& c) {
    EntretienOuvert o = c.commencer();
    repondre(c, o, "age", 34);
    repondre(c, o, "satisf", 4);
    // Not done through repondre: the choice "9" and its precision are both set in memory first,
    // then written together. They come out as two keys, "moyen" and "moyen@autre".
    o.entretien.repondre(q(o.entretien, "moyen"), "9");
    o.entretien.preciser(q(o.entretien, "moyen"), QStringLiteral("Pirogue"));
    c.ecrire(o, q(o.entretien, "moyen"));
    // Given out of code order on purpose: the export must show ["3","1"], the order of the answer.
    repondre(c, o, "medias", Json{"3", "1"});
    repondre(c, o, "rang", Json{"c", "a"});
    // Only one row of the table is answered, and the export must hold that row alone, with no
    // entry for r1.
    repondre(c, o, "grille", Json{{"r2", "1"}});
    repondre(c, o, "nom", "Adjamé");
    c.noter(o, q(o.entretien, "nom"), QStringLiteral("écrit par l'enquêteur"));
    c.choisirLangue(o, QStringLiteral("en"));
    c.noterConsentement(o, true);
    // Fixed values replace whatever the clock gave, because the exported text is compared
    // character by character.
    f().modifierRepondant(o.repondant.id, QStringLiteral("enqueteur = ?, latitude = ?, longitude = ?, debut = ?"),
                          {QStringLiteral("Awa"), 5.25, -4.5, QStringLiteral("2025-03-01T08:00:00.000000Z")});
    c.terminer(o);
    // Set after terminer so that the fixed end time is the last one written.
    f().modifierRepondant(o.repondant.id, QStringLiteral("fin = ?"), {QStringLiteral("2025-03-01T08:30:00.000000Z")});
    // Read again from the file, since the two direct updates go by identifier and do not touch the
    // copy in o.
    return *f().repondant(o.repondant.id);
  }
  // Every stored answer of a respondent, by answer key.
  QMap<QString, QList<Json>> stockees(FichierProjet& fichier, const QString& id) {
    // The file returns answers by variable, so they are turned round to question keys. That makes
    // two files comparable whatever variables each one uses. A question without a stored answer
    // has no entry.
    QMap<QString, QList<Json>> parCle;
    const QMap<QString, QList<Json>> lues = fichier.reponsesDe(id);
    const QHash<QString, QString> variables = fichier.variablesParQuestion();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
      if (lues.contains(it.value())) parCle.insert(it.key(), lues.value(it.value()));
    return parCle;
  }

  // Declared before f_ and so destroyed after it: the project file is closed before its directory
  // is removed.
  QTemporaryDir dossier_;
  std::optional<FichierProjet> f_;
  QHash<QString, QString> variables_;
};

TEST_F(EchangeFichier, LaCarteEcriteALOrdreEtLeTexteAttendus) {
  Carnet c(f(), QStringLiteral("tablette"));
  const Repondant r = entretienComplet(c);
  // The text is compared rather than the JSON value, so a change in key order fails here too.
  EXPECT_EQ(c.exporter(r).dump(),
            R"({"format":1,"consentement":true,"langue":"en","enqueteur":"Awa",)"
            R"("debut":"2025-03-01T08:00:00.000000Z","fin":"2025-03-01T08:30:00.000000Z",)"
            R"("latitude":5.25,"longitude":-4.5,)"
            R"("reponses":{"age":34,"satisf":4,"moyen":"9","moyen@autre":"Pirogue","medias":["3","1"],)"
            R"("rang":["c","a"],"grille":{"r2":"1"},"nom":"Adjamé"},)"
            R"("notes":{"nom":"écrit par l'enquêteur"}})");

  // Nothing known but the language and the answers: exactly three keys.
  EntretienOuvert vide = c.commencer();
  // An empty value clears the start time set by commencer. The key must then be missing from the
  // map, not present as null.
  f().modifierRepondant(vide.repondant.id, QStringLiteral("debut = ?"), {sqlite::Valeur()});
  EXPECT_EQ(c.exporter(*f().repondant(vide.repondant.id)).dump(), R"({"format":1,"langue":"fr","reponses":{}})");
  // A refusal is an answer: false is written out, whereas an unknown consent leaves the key out,
  // as just above.
  c.noterConsentement(vide, false);
  EXPECT_EQ(c.exporter(vide.repondant).dump(), R"({"format":1,"consentement":false,"langue":"fr","reponses":{}})");
  // A deleted interview is not exported: it travels as {"format": 1}.
  f().supprimerRepondant(vide.repondant.id);
  try {
    c.exporter(vide.repondant);
    ADD_FAILURE() << "a deleted interview was exported";
  } catch (const ErreurProjet& e) {
    // The exception is caught by hand because its reason has to be checked, not only its type.
    EXPECT_EQ(e.raison(), RaisonErreurProjet::introuvable);
  }
}

TEST_F(EchangeFichier, UnAllerRetourEntreDeuxFichiersDonneLaMemeCarte) {
  Carnet c(f(), QStringLiteral("a"));
  const Repondant r = entretienComplet(c);
  const Json carte = c.exporter(r);

  FichierProjet b = nouveauProjet(QStringLiteral("b.tessamuro"));
  // The respondent's own fields are handed over in this record, under the sender's identifier. The
  // row is made first, and importer then stores the answers and notes under that same identifier.
  RepondantRecu recu{.id = r.id, .origine = r.origine, .consentement = r.consentement, .enqueteur = r.enqueteur,
                     .appareil = r.appareil, .debut = r.debut, .fin = r.fin, .latitude = r.latitude,
                     .longitude = r.longitude};
  b.recevoirRepondant(recu);
  Carnet cb(b, QStringLiteral("b"));
  EXPECT_EQ(cb.importer(r.id, carte, 7), 0);
  EXPECT_EQ(cb.exporter(*b.repondant(r.id)).dump(), carte.dump());
  EXPECT_EQ(stockees(b, r.id), stockees(f(), r.id));
  // The version is the third argument of importer and the language comes from the map. The map
  // carries no "graine", so 0 is stored.
  EXPECT_EQ(*b.element(carnet::cleElement(r.id)), (Json{{"version", 7}, {"langue", "en"}, {"graine", 0}}));
}

TEST_F(EchangeFichier, UneCarteRecueRemplaceToutCeQuiEtaitRange) {
  Carnet c(f(), QStringLiteral("ici"));
  const Repondant r = entretienComplet(c);
  // This note has to disappear: the received map does have a note for "age", but it is a number
  // and is not taken.
  f().definirNote(r.id, QStringLiteral("age"), QStringLiteral("ancienne"));

  const Json recue = {
      {"format", 1},
      {"langue", "wo"},  // not a language of this questionnaire
      {"reponses", {{"age", "34"}, {"moyen", "2"}, {"avis", "caché mais gardé"}, {"q-v3", {1, 2}}}},
      {"notes", {{"nom", texte(fois(25000, 'n'))}, {"q-v3", "perdue"}, {"age", 12}, {"rang", "   "}}},
  };
  // The two refusals are "age", a text where a number is expected, and "q-v3", unknown to this
  // questionnaire. Notes that are dropped do not add to the count.
  EXPECT_EQ(c.importer(r.id, recue, 3), 2);
  // Every question with a variable took the received answer, or none.
  EXPECT_EQ(stockees(f(), r.id),
            (QMap<QString, QList<Json>>{{"moyen", {"2"}}, {"avis", {"caché mais gardé"}}}));
  // One note of four survives, cut to 20000 units. The others belong to an unknown question, are
  // not text, or are blank.
  EXPECT_EQ(f().notesDe(r.id), (QMap<QString, QString>{{"nom", fois(20000, 'n')}}));
  // An unknown language falls back to "fr", and the refused answers are kept in the form they
  // arrived in.
  EXPECT_EQ(*f().element(carnet::cleElement(r.id)),
            (Json{{"version", 3}, {"langue", "fr"}, {"graine", 0}, {"non_repris", {{"age", "34"}, {"q-v3", {1, 2}}}}}));

  // Without "reponses" every stored answer goes; the element loses "non_repris".
  EXPECT_EQ(c.importer(r.id, Json{{"format", 1}, {"langue", "en"}}, 3), 0);
  EXPECT_TRUE(stockees(f(), r.id).isEmpty());
  EXPECT_TRUE(f().notesDe(r.id).isEmpty());
  EXPECT_EQ(*f().element(carnet::cleElement(r.id)), (Json{{"version", 3}, {"langue", "en"}, {"graine", 0}}));
  // A map that is not even an object stores an empty interview.
  EXPECT_EQ(c.importer(r.id, Json::array({1}), 4), 0);
}

TEST_F(EchangeFichier, CeQueCetAppareilNAPasPuPrendreRepartAvecLaCorrection) {
  Carnet c(f(), QStringLiteral("ici"));
  const Repondant r = entretienComplet(c);
  const Json recue = {{"format", 1},
                      {"langue", "fr"},
                      {"reponses", {{"nom", "Cocody"}, {"age", "34"}, {"q-v3", {"x", "y"}}, {"q-v3@autre", "z"}}}};
  // Three keys are refused: "age" for its type, "q-v3" and "q-v3@autre" because the questionnaire
  // has no such question.
  ASSERT_EQ(c.importer(r.id, recue, 3), 3);
  // A correction made here: the refused value of a question held here is
  // dropped, the answers of questions this version lacks go back up.
  EntretienOuvert o = c.reprendre(r.id);
  repondre(c, o, "nom", "Plateau");
  // The values sent back come after this device's own answers and keep their received form. "age"
  // is absent because the question exists here and has no valid answer.
  EXPECT_EQ(c.exporter(*f().repondant(r.id))["reponses"].dump(),
            R"({"nom":"Plateau","q-v3":["x","y"],"q-v3@autre":"z"})");
  // Once this device's questionnaire holds a key, its own answer stands.
  Questionnaire suivant = questionnaireEchange();
  // Publishing this question makes "q-v3" a known key. The value set aside earlier is then no
  // longer sent back, and its "@autre" text goes with it, although no answer was given here.
  suivant.sections[0].questions.push_back(Question{.id = "q-v3", .type = "texte_court", .texte = {{"fr", "v3"}}});
  f().enregistrerQuestionnaire(suivant);
  f().publierQuestionnaire();
  Carnet apres(f(), QStringLiteral("ici"));
  EXPECT_EQ(apres.exporter(*f().repondant(r.id))["reponses"].dump(), R"({"nom":"Plateau"})");
}

TEST_F(EchangeFichier, SansQuestionnairePublieRienNEstRange) {
  FichierProjet vierge = FichierProjet::creer(dossier_.filePath(QStringLiteral("v.tessamuro")), QStringLiteral("V"));
  const Repondant r = vierge.ajouterRepondant({}, QStringLiteral("mobile"));
  Carnet c(vierge, {});
  try {
    c.importer(r.id, Json{{"reponses", {{"age", 1}}}}, 1);
    FAIL() << "no failure";
  } catch (const ErreurProjet& e) {
    EXPECT_EQ(e.raison(), RaisonErreurProjet::valeurInvalide);
    EXPECT_EQ(e.message(), "Le questionnaire n'est pas publié.");
  }
  // The failure must come before any write: no element may be left behind for the respondent.
  EXPECT_FALSE(vierge.element(carnet::cleElement(r.id)).has_value());
}

// Writes each map to a file and runs the JSON Schema check over them.
QString verifierSchema(const QList<Json>& cartes, QTemporaryDir& dossier, int* code) {
  // The script takes the schema first, then one file per map. TM_SOURCES has to be a string
  // literal, as it is joined to the path by the preprocessor's adjacent literals.
  QStringList arguments{QStringLiteral(TM_SOURCES "/tests/app/collecte/valider_schema.py"),
                        QStringLiteral(TM_SOURCES "/tests/app/collecte/echange_entretien.schema.json")};
  for (qsizetype i = 0; i < cartes.size(); ++i) {
    QFile fichier(dossier.filePath(QStringLiteral("carte-%1.json").arg(i)));
    // This return leaves the exit code as the caller set it, which is why the caller starts from
    // -1: the check for 0 then fails and shows this message.
    if (!fichier.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write");
    // The file is flushed and closed when it goes out of scope at the end of each turn, before
    // Python reads it.
    fichier.write(QByteArray::fromStdString(cartes[i].dump()));
    arguments << fichier.fileName();
  }
  QProcess python;
  // Errors are merged into the output so that a failed expectation can print the script's whole
  // explanation.
  python.setProcessChannelMode(QProcess::MergedChannels);
  python.start(QStandardPaths::findExecutable(QStringLiteral("python3")), arguments);
  // Waits up to one minute; the exit code and the full output are read only after this.
  python.waitForFinished(60000);
  *code = python.exitCode();
  return QString::fromUtf8(python.readAll());
}

TEST_F(EchangeFichier, LesCartesEcritesSuiventLeSchemaPublie) {
  Carnet c(f(), QStringLiteral("ici"));
  const Repondant complet = entretienComplet(c);
  const EntretienOuvert vide = c.commencer();
  const Repondant recu = entretienComplet(c);
  // Gives the third map an answer to a question unknown here, "q-v3", which the export sends back.
  // The schema must therefore accept keys outside this questionnaire.
  c.importer(recu.id, Json{{"langue", "fr"}, {"reponses", {{"q-v3", {"x", "y"}}, {"nom", "x"}}}}, 2);
  // Four shapes are covered: a full interview, one just begun, one carrying answers set aside, and
  // the bare map of a deleted interview.
  const QList<Json> cartes{c.exporter(complet), c.exporter(vide.repondant), c.exporter(*f().repondant(recu.id)),
                           Json{{"format", 1}}};
  QTemporaryDir dossier;
  int code = -1;
  const QString sortie = verifierSchema(cartes, dossier, &code);
  EXPECT_EQ(code, 0) << sortie.toStdString();
  // One ": ok" per map: the count shows that each of the four was really checked, which the exit
  // code alone does not.
  EXPECT_EQ(sortie.count(QStringLiteral(": ok")), 4) << sortie.toStdString();

  // The check itself refuses what breaks the schema: a number as language,
  // a list of numbers, an unknown key, a time of another form.
  const QList<Json> fausses{
      Json{{"format", 1}, {"langue", 1}, {"reponses", Json::object()}},
      Json{{"format", 1}, {"langue", "fr"}, {"reponses", {{"medias", {1, 2}}}}},
      Json{{"format", 1}, {"langue", "fr"}, {"reponses", Json::object()}, {"version", 2}},
      Json{{"format", 1}, {"langue", "fr"}, {"reponses", Json::object()}, {"debut", "2025-03-01T08:00:00Z"}},
  };
  // A separate directory, because the files are named by position and would otherwise replace
  // those of the first run.
  QTemporaryDir autre;
  const QString refus = verifierSchema(fausses, autre, &code);
  EXPECT_EQ(code, 1) << refus.toStdString();
  // Each map breaks a single rule, so a count of zero shows that all four rules are enforced; the
  // exit code would be satisfied by one refusal.
  EXPECT_EQ(refus.count(QStringLiteral(": ok")), 0) << refus.toStdString();
}

}  // namespace
}  // namespace tessamuro::essais
