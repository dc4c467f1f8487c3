// The qualitative corpus: documents, codes, coded passages, memos, the import
// of open answers and of a REFI-QDA project.
#include "outils_projet.h"

namespace tessamuro::essais {
namespace {

// Exercises the corpus operations of FichierProjet on a new file for each test: documents, codes,
// coded passages, memos and the two imports. The tests act through the public methods and then
// look underneath with SQL helpers, at row counts, the last log entry, the modification date and
// the trigger definitions. Refusals are caught with erreurDe and compared by message or reason.
// The last two tests close the file of SetUp and create others in its place, which is why it is
// held in an optional.
class Corpus : public DossierProjets {
 protected:
  void SetUp() override { f_.emplace(FichierProjet::creer(chemin(QStringLiteral("c.tessamuro")), QStringLiteral("P"))); }
  FichierProjet& f() { return *f_; }
  // Meant for queries that give one whole number, such as a count(*).
  qint64 nombre(const QString& sql) { return f().base().valeur(sql).entier(); }
  // The undo triggers as the file holds them: name and text.
  QStringList declencheurs() {
    QStringList d;
    // Sorted by name so that two listings can be compared directly; the text is included so that a
    // trigger rebuilt differently would show.
    auto r = f().base().preparer(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"));
    while (r.suivante()) d << r.texte(0) + u'|' + r.texte(1);
    return d;
  }
  QString modifieLe() { return f().base().valeur(QStringLiteral("SELECT valeur FROM projet WHERE cle = 'modifie_le'")).texte(); }
  // Sets the date far in the past, so that a write which refreshes it shows at once, without
  // waiting for the clock to move.
  void vieillir() {
    f().base().executer(QStringLiteral("UPDATE projet SET valeur = '2000-01-01T00:00:00.000000Z' WHERE cle = 'modifie_le'"));
  }
  Json dernierDetail() {
    // Takes the newest entry whatever its action, so it must be called right after the operation
    // under test, before anything else is logged.
    return Json::parse(json_souple::utf8(f().base().valeur(QStringLiteral("SELECT detail FROM journal ORDER BY id DESC LIMIT 1")).texte()));
  }
  std::optional<FichierProjet> f_;
};

TEST_F(Corpus, DocumentsEtLeursRefus) {
  // \r\n and a lone \r both become \n. The title is trimmed but the text is not: its final space
  // stays, giving 2+1+4+1+5+1 = 14 characters, the number logged below.
  const DocumentCorpus d = f().ajouterDocument(QStringLiteral("un\r\ndeux\rtrois "), QStringLiteral("  Entretien  "),
                                               {.langue = QStringLiteral("fr")});
  EXPECT_EQ(d.titre, "Entretien");
  EXPECT_EQ(d.texte, "un\ndeux\ntrois ");
  EXPECT_EQ(d.statut, "brut");
  EXPECT_EQ(d.langue, "fr");
  EXPECT_EQ(dernierDetail(), (Json{{"document", json_souple::utf8(d.id)}, {"titre", "Entretien"}, {"genre", "texte"}, {"caracteres", 14}}));
  EXPECT_EQ(erreurDe([&] { f().ajouterDocument(QStringLiteral("x"), QStringLiteral(" ")); }).message(), "Le titre du document est vide.");
  // The message gives genre and status together, so the default status "brut" appears although
  // only the genre is wrong.
  EXPECT_EQ(erreurDe([&] { f().ajouterDocument(QStringLiteral("x"), QStringLiteral("t"), {.genre = QStringLiteral("video")}); }).message(),
            "Genre ou statut de document inconnu : video, brut.");
  f().corrigerDocument(d.id, QStringLiteral("relu"));
  EXPECT_EQ(f().document(d.id)->statut, "relu");
  EXPECT_EQ(erreurDe([&] { f().corrigerDocument(d.id, QStringLiteral("fini")); }).message(), "Titre vide ou statut inconnu.");
  // The status is invalid too, yet nothing is thrown: an unknown document ends the call before the
  // status can be refused.
  f().corrigerDocument(QStringLiteral("absent"), QStringLiteral("fini"));  // nothing, no error
  // The two refused additions left no row behind.
  EXPECT_EQ(f().documents().size(), 1);
}

TEST_F(Corpus, SupprimerUnDocumentEmporteSesPassagesEtMemos) {
  const DocumentCorpus d = f().ajouterDocument(QStringLiteral("abcdef"), QStringLiteral("D"));
  // Same text, same code and same range as the first document, so a deletion that went by anything
  // but the document would show here.
  const DocumentCorpus garde = f().ajouterDocument(QStringLiteral("abcdef"), QStringLiteral("E"));
  const CodeTheme c = f().ajouterCode(QStringLiteral("Peur"), std::nullopt);
  const Passage p = f().coder(c.id, 0, d.id, 3);
  const Passage autre = f().coder(c.id, 0, garde.id, 3);
  f().definirMemo(QStringLiteral("codage"), p.id, QStringLiteral("note"));
  f().definirMemo(QStringLiteral("codage"), autre.id, QStringLiteral("reste"));
  f().definirMemo(QStringLiteral("document"), d.id, QStringLiteral("doc"));
  f().supprimerDocument(d.id);
  EXPECT_EQ(f().passages().size(), 1);
  EXPECT_EQ(f().memos(QStringLiteral("codage")), (QMap<QString, QString>{{autre.id, "reste"}}));
  EXPECT_TRUE(f().memos(QStringLiteral("document")).isEmpty());
  // The entry keeps the title, which can no longer be read from the deleted document.
  EXPECT_EQ(dernierDetail(), (Json{{"document", json_souple::utf8(d.id)}, {"titre", "D"}}));
  f().supprimerDocument(d.id);  // gone already: nothing
}

// Inside an open transaction the deletion joins it: a failure after it keeps
// the document, its passages and its memos.
TEST_F(Corpus, SupprimerUnDocumentDansUneTransactionQuiEchoue) {
  const DocumentCorpus d = f().ajouterDocument(QStringLiteral("abcdef"), QStringLiteral("D"));
  const CodeTheme c = f().ajouterCode(QStringLiteral("Peur"), std::nullopt);
  const Passage p = f().coder(c.id, 0, d.id, 3);
  f().definirMemo(QStringLiteral("codage"), p.id, QStringLiteral("note"));
  // The blank title throws after the deletion has taken effect inside the transaction. Had
  // supprimerDocument committed on its own, the document would stay lost once the outer
  // transaction rolled back.
  EXPECT_THROW(f().transaction([&] {
    f().supprimerDocument(d.id);
    EXPECT_FALSE(f().document(d.id));
    f().ajouterDocument(QStringLiteral("x"), QStringLiteral(" "));
  }),
               ErreurProjet);
  EXPECT_TRUE(f().document(d.id));
  EXPECT_EQ(f().passages().size(), 1);
  EXPECT_EQ(f().memos(QStringLiteral("codage")).value(p.id), "note");
  // The same deletion, with no failure after it, is kept when the outer transaction ends.
  f().transaction([&] { f().supprimerDocument(d.id); });
  EXPECT_FALSE(f().document(d.id));
}

TEST_F(Corpus, CodesEnArbreCouleursEtRefus) {
  QList<CodeTheme> c;
  // Seven codes at the root, one more than the six colours, so the last one starts the colours
  // again.
  for (const char* n : {"A", "B", "C", "D", "E", "F", "G"}) c << f().ajouterCode(QString::fromLatin1(n), std::nullopt, QStringLiteral(" d "));
  EXPECT_EQ(c[0].position, 0);
  EXPECT_EQ(c[6].position, 6);
  // The colour is the number of existing codes % 6 + 1: the sixth code finds five and gets 6, the
  // seventh finds six and gets 1.
  EXPECT_EQ(c[5].couleur, 6);
  EXPECT_EQ(c[6].couleur, 1);
  EXPECT_EQ(c[0].description, "d");
  // Names are trimmed and compared without regard to case, so " a " clashes with "A".
  EXPECT_EQ(erreurDe([&] { f().ajouterCode(QStringLiteral(" a "), std::nullopt); }).message(), "Nom de code vide ou déjà pris : a.");
  EXPECT_EQ(erreurDe([&] { f().ajouterCode(QStringLiteral("É"), QStringLiteral("absent")); }).message(), "Le thème de ce code n'existe pas.");
  f().supprimerCode(c[1].id);
  f().supprimerCode(c[2].id);
  // Five codes remain: the next one takes colour 5 % 6 + 1.
  const CodeTheme enfant = f().ajouterCode(QStringLiteral("A1"), c[0].id);
  // F already has colour 6: after deletions, two codes can share a colour even with fewer than six
  // codes.
  EXPECT_EQ(enfant.couleur, 6);
  const CodeTheme petit = f().ajouterCode(QStringLiteral("A1a"), enfant.id);
  QStringList ordre;
  for (const CodeTheme& t : f().codes()) ordre << t.nom;
  // codes() lists the tree depth first: a code, then its descendants, then its next sibling.
  EXPECT_EQ(ordre, (QStringList{"A", "A1", "A1a", "D", "E", "F", "G"}));

  const DocumentCorpus d = f().ajouterDocument(QStringLiteral("abcdef"), QStringLiteral("D"));
  // Ranges 0 to 2 and 2 to 4 touch without overlapping, one on the code about to be deleted and
  // one on its child.
  const Passage duCode = f().coder(enfant.id, 0, d.id, 2);
  const Passage duPetit = f().coder(petit.id, 2, d.id, 4);
  f().definirMemo(QStringLiteral("codage"), duCode.id, QStringLiteral("m"));
  f().definirMemo(QStringLiteral("code"), enfant.id, QStringLiteral("m"));
  // Deleting a code in the middle of the tree moves its child up to its own parent, here A, and
  // removes its passages and memos. The child's passage stays.
  f().supprimerCode(enfant.id);
  const auto restants = f().codes();
  ASSERT_EQ(restants.size(), 6);
  EXPECT_EQ(restants[1].nom, "A1a");
  EXPECT_EQ(restants[1].parentId, c[0].id);
  EXPECT_EQ(f().passages().size(), 1);
  EXPECT_EQ(f().passages()[0].id, duPetit.id);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM memo")), 0);
}

TEST_F(Corpus, CoderDecoderEtLesBornes) {
  const DocumentCorpus d = f().ajouterDocument(QStringLiteral("été à"), QStringLiteral("D"));  // 5 code units
  const CodeTheme c = f().ajouterCode(QStringLiteral("C"), std::nullopt);
  // In turn: an empty range, a negative start, an end past the length 5, and an end before the
  // start. The end is exclusive, so 0 to 5 is accepted further down.
  const struct {
    qint64 debut, fin;
  } refus[] = {{5, 5}, {-1, 3}, {0, 6}, {3, 2}};
  for (const auto& r : refus) {
    EXPECT_EQ(erreurDe([&] { f().coder(c.id, r.debut, d.id, r.fin); }).message(),
              QStringLiteral("Passage hors du document : %1 à %2.").arg(r.debut).arg(r.fin));
  }
  // An unknown document gives the same message as a range outside a known one.
  EXPECT_EQ(erreurDe([&] { f().coder(c.id, 0, QStringLiteral("absent"), 1); }).message(), "Passage hors du document : 0 à 1.");
  const Passage p = f().coder(c.id, 0, d.id, 5);
  EXPECT_EQ(p.debut, 0);
  EXPECT_EQ(p.fin, 5);
  EXPECT_TRUE(p.creeLe.isValid());
  // Coding the same range with the same code again returns the existing passage instead of adding
  // a row.
  EXPECT_EQ(f().coder(c.id, 0, d.id, 5).id, p.id);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM codage")), 1);
  EXPECT_EQ(erreurDe([&] { f().coder(QStringLiteral("absent"), 0, d.id, 1); }).raison(), RaisonErreurProjet::valeurInvalide);
  f().definirMemo(QStringLiteral("codage"), p.id, QStringLiteral("  idée  "));
  EXPECT_EQ(f().memos(QStringLiteral("codage")).value(p.id), "idée");
  // A blank memo deletes the one stored, so no empty memo remains.
  f().definirMemo(QStringLiteral("codage"), p.id, QStringLiteral("  "));
  EXPECT_TRUE(f().memos(QStringLiteral("codage")).isEmpty());
  // The targets used in these tests are "code", "document" and "codage"; an answer cannot carry a
  // memo.
  EXPECT_EQ(erreurDe([&] { f().definirMemo(QStringLiteral("reponse"), p.id, QStringLiteral("x")); }).message(), "Cible de mémo inconnue : reponse.");
  f().definirMemo(QStringLiteral("codage"), p.id, QStringLiteral("x"));
  f().decoder(p.id);
  EXPECT_TRUE(f().passages().isEmpty());
  EXPECT_TRUE(f().memos(QStringLiteral("codage")).isEmpty());
}

// A coded passage never cuts a character in two: a range that ends inside a
// letter and its combining accent, or inside an emoji, is stored widened to
// the whole character, and coding the whole character again finds it.
TEST_F(Corpus, UnPassageCouvreDesCaracteresEntiers) {
  // By code units: Z is 0, o is 1, e and its accent are 2 and 3, the space is 4, and the thumb
  // with its skin tone fills 5 to 8, two surrogate pairs. The length is 9.
  const DocumentCorpus d = f().ajouterDocument(QStringLiteral("Zoe\u0308 \U0001F44D\U0001F3FD"), QStringLiteral("D"));
  const CodeTheme c = f().ajouterCode(QStringLiteral("C"), std::nullopt);
  const struct { qint64 debut, fin, debutStocke, finStocke; } cas[] = {
      {0, 3, 0, 4}, {3, 4, 2, 4}, {5, 6, 5, 9}, {6, 9, 5, 9}, {0, 9, 0, 9}};
  for (const auto& k : cas) {
    const Passage p = f().coder(c.id, k.debut, d.id, k.fin);
    EXPECT_EQ((std::pair{p.debut, p.fin}), (std::pair{k.debutStocke, k.finStocke})) << k.debut << " " << k.fin;
  }
  // Five calls but four rows: 5 to 6 and 6 to 9 both widen to 5 to 9 and share one passage.
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM codage")), 4);
}

TEST_F(Corpus, LesReponsesOuvertesDevientDesDocumentsUneSeuleFois) {
  const Variable v = f().ajouterVariable(QStringLiteral("avis"), QStringLiteral("texte"), QStringLiteral(" Votre avis "), {});
  const Variable n = f().ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), {}, {});
  QList<Repondant> r;
  // One respondent per situation: a normal answer, a blank one, an interview not finished, a
  // respondent deleted after finishing, and a number given to a text question.
  for (int i = 0; i < 5; ++i) r << f().ajouterRepondant({}, QStringLiteral("saisie"));
  f().definirReponses(r[0].id, v.id, {"Très bien\r\nmerci "});
  f().definirReponses(r[1].id, v.id, {"   "});
  f().definirReponses(r[2].id, v.id, {"brouillon"});
  f().definirReponses(r[3].id, v.id, {"supprimé"});
  f().definirReponses(r[4].id, v.id, {42});
  // All but the third are finished, so that one's answer stays a draft.
  for (int i : {0, 1, 3, 4}) f().terminerEntretien(r[i].id);
  f().supprimerRepondant(r[3].id);
  EXPECT_EQ(erreurDe([&] { f().importerReponsesOuvertes(n.id); }).message(), "Cette variable n'est pas une question ouverte.");

  // Only the first and the last qualify; the blank, unfinished and deleted ones are passed over
  // without an error.
  EXPECT_EQ(f().importerReponsesOuvertes(v.id), 2);
  const auto docs = f().documents();
  ASSERT_EQ(docs.size(), 2);
  EXPECT_EQ(docs[0].titre, "Votre avis · n° 1");
  // Here the text is trimmed at its ends as well, unlike in ajouterDocument, which keeps a final
  // space.
  EXPECT_EQ(docs[0].texte, "Très bien\nmerci");
  EXPECT_EQ(docs[0].repondantId, r[0].id);
  EXPECT_EQ(docs[1].texte, "42");
  EXPECT_EQ(dernierDetail(), (Json{{"variable", json_souple::utf8(v.id)}, {"nom", "avis"}, {"documents", 2}}));

  // An import that brings nothing must leave no trace: the old date and the count of log entries
  // below would both show a needless write.
  vieillir();
  const qint64 journal = nombre(QStringLiteral("SELECT count(*) FROM journal"));
  EXPECT_EQ(f().importerReponsesOuvertes(v.id), 0);
  EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM journal")), journal);
  EXPECT_EQ(modifieLe(), "2000-01-01T00:00:00.000000Z");

  f().modifierVariable(v.id, QStringLiteral("Avis"), std::nullopt);
  // Both answers come in again once the variable is modified, so "only once" holds for a variable
  // left as it was, not for an answer for good.
  EXPECT_EQ(f().importerReponsesOuvertes(v.id), 2);
}

// Passages come by document creation, then start, end and id; other units
// of coding are not passages of text.
TEST_F(Corpus, OrdreDesPassages) {
  const DocumentCorpus second = f().ajouterDocument(QStringLiteral("abcdefghij"), QStringLiteral("Second"));
  const DocumentCorpus premier = f().ajouterDocument(QStringLiteral("abcdefghij"), QStringLiteral("Premier"));
  // Second was created first. Backdating Premier makes the order follow the stored creation date
  // rather than the order of insertion.
  f().base().executer(QStringLiteral("UPDATE document SET cree_le = '2000-01-01T00:00:00.000000Z' WHERE id = ?"), {premier.id});
  const CodeTheme c = f().ajouterCode(QStringLiteral("C"), std::nullopt);
  const CodeTheme autre = f().ajouterCode(QStringLiteral("Autre"), std::nullopt);
  const Passage p1 = f().coder(c.id, 5, second.id, 6);
  const Passage p2 = f().coder(c.id, 3, premier.id, 9);
  const Passage p3 = f().coder(autre.id, 3, premier.id, 4);
  const Passage p4 = f().coder(c.id, 0, premier.id, 9);
  // This fifth passage, 1 to 2 in Premier, would come right after p4 in the list if its unit were
  // not taken into account.
  f().base().executer(QStringLiteral("UPDATE codage SET unite = 'milliseconde' WHERE id = ?"), {f().coder(c.id, 1, premier.id, 2).id});
  auto ids = [](const QList<Passage>& ps) {
    QStringList l;
    for (const Passage& p : ps) l << p.id;
    return l;
  };
  // Within Premier, p4 starts at 0, while p3 and p2 both start at 3 and are told apart by their
  // ends, 4 and 9. p1 comes last because its document is newer.
  EXPECT_EQ(ids(f().passages()), (QStringList{p4.id, p3.id, p2.id, p1.id}));
  EXPECT_EQ(ids(f().passages(premier.id)), (QStringList{p4.id, p3.id, p2.id}));
  EXPECT_EQ(ids(f().passages(std::nullopt, c.id)), (QStringList{p4.id, p2.id, p1.id}));
  EXPECT_EQ(ids(f().passages(premier.id, autre.id)), QStringList{p3.id});
}

TEST_F(Corpus, ImporterUnProjetQda) {
  const CodeTheme existant = f().ajouterCode(QStringLiteral("Peur"), std::nullopt);
  ProjetQda qda;
  qda.origine = QStringLiteral("Autre logiciel");
  // g1 differs from the existing code only by case and is matched to it, so two codes are created
  // out of three.
  qda.codes = {{"g1", "PEUR", "", std::nullopt}, {"g2", "Espoir", "Un thème", std::nullopt}, {"g3", "Avenir", "", "g2"}};
  // The text has 19 characters. The first selection carries two codes and gives two passages; the
  // second names no known code and is dropped with its memo; the third ends at 40, past the text,
  // and is dropped without an error. That leaves the 2 passages expected below.
  qda.sources = {{"Entretien 1", "Je crains l'avenir.", {{0, 9, {"g1", "g3"}, "note"}, {0, 2, {"inconnu"}, "perdue"}, {3, 40, {"g2"}, ""}}}};
  qda.nonRepris = {{"image", 2}};
  const ResultatImportQda r = f().importerQda(qda);
  EXPECT_EQ(r.codes, 2);
  EXPECT_EQ(r.documents, 1);
  EXPECT_EQ(r.passages, 2);
  const auto codes = f().codes();
  ASSERT_EQ(codes.size(), 3);
  EXPECT_EQ(codes[2].nom, "Avenir");
  // The parent given as "g2" in the import is translated to the id of the code created for it.
  EXPECT_EQ(codes[2].parentId, codes[1].id);
  const auto passages = f().passages();
  ASSERT_EQ(passages.size(), 2);
  EXPECT_EQ(f().passages(std::nullopt, existant.id).size(), 1);
  const auto memos = f().memos(QStringLiteral("codage"));
  // The first selection made two passages, but its memo is attached to only one of them.
  ASSERT_EQ(memos.size(), 1);
  EXPECT_EQ(memos.first(), "note");
  EXPECT_EQ(dernierDetail(), (Json{{"origine", "Autre logiciel"}, {"documents", 1}, {"codes", 2}, {"passages", 2}, {"non_repris", {{"image", 2}}}}));

  // A refused selection rolls the whole import back, the undo triggers
  // the import takes out for its length included.
  const QStringList triggers = declencheurs();
  // Asserting the count first keeps the comparison after the failed import from passing on two
  // empty lists.
  ASSERT_EQ(triggers.size(), 36);
  // An end before the start is refused and stops the import, whereas the end past the text above
  // was merely dropped.
  qda.sources[0].selections = {{5, 2, {"g1"}, ""}};
  qda.codes = {{"g1", "PEUR", "", std::nullopt}, {"g9", "Nouveau", "", std::nullopt}};
  EXPECT_EQ(erreurDe([&] { f().importerQda(qda); }).message(), "Passage hors du document : 5 à 2.");
  EXPECT_EQ(declencheurs(), triggers);
  // Still three: the code "Nouveau", part of the refused import, was not kept.
  EXPECT_EQ(f().codes().size(), 3);
  EXPECT_EQ(f().documents().size(), 1);
  EXPECT_FALSE(f().base().dansTransaction());
}

// The import writes the undo statements of its codes, documents and passages
// together at its end: the same statements as the triggers write row by row
// (one per row added, "DELETE FROM <table> WHERE id = '<id>'"), its memo
// changes through the triggers, all filed as one action; going back before
// it gives the corpus as it was, memos included. A file whose rowids have
// reached the end of their range keeps the triggers, with the same result.
TEST_F(Corpus, LImportSeReprendEnUneAction) {
  for (const bool finDesRowids : {false, true}) {
    SCOPED_TRACE(finDesRowids);
    // The current file is closed before another is created under a name of its own for this pass.
    f_.reset();
    f_.emplace(FichierProjet::creer(chemin(QStringLiteral("h%1.tessamuro").arg(finDesRowids)), QStringLiteral("P")));
    const CodeTheme peur = f().ajouterCode(QStringLiteral("Peur"), std::nullopt);
    f().definirMemo(QStringLiteral("code"), peur.id, QStringLiteral("avant"));
    const DocumentCorpus d = f().ajouterDocument(QStringLiteral("Un texte déjà là."), QStringLiteral("Avant"));
    const Passage p = f().coder(peur.id, 0, d.id, 8);
    f().definirMemo(QStringLiteral("codage"), p.id, QStringLiteral("déjà"));
    // This is the largest rowid SQLite can hold. Once it is taken, SQLite picks unused rowids at
    // random, so new rows no longer follow the older ones.
    if (finDesRowids) f().base().executer(QStringLiteral("UPDATE document SET rowid = 9223372036854775807"));
    // What came before is an action of its own, older than a minute.
    f().modifications();
    // The call to modifications() files the pending statements first, so that there is an action
    // to age. Left recent, that action could take in the import's changes, and the return below
    // would then undo more than the import.
    f().base().executer(QStringLiteral("UPDATE historique_action SET date = '2000-01-01T00:00:00.000000Z'"));
    // Describes the corpus as lines of text, ids included, so rows brought back under other ids
    // would not pass for the old ones.
    const auto etat = [&] {
      QStringList lignes;
      for (const CodeTheme& c : f().codes())
        lignes << c.id + u'|' + c.nom + u'|' + c.parentId.value_or(QString()) + u'|' + QString::number(c.couleur) + u'|' +
                      QString::number(c.position);
      for (const DocumentCorpus& x : f().documents()) lignes << x.id + u'|' + x.titre + u'|' + x.texte;
      for (const Passage& x : f().passages())
        lignes << x.id + u'|' + x.codeId + u'|' + QString::number(x.debut) + u'|' + QString::number(x.fin);
      for (const QString& cible : {QStringLiteral("code"), QStringLiteral("document"), QStringLiteral("codage")}) {
        const QMap<QString, QString> m = f().memos(cible);
        for (auto it = m.cbegin(); it != m.cend(); ++it) lignes << cible + u'|' + it.key() + u'|' + it.value();
      }
      return lignes;
    };
    const QStringList avant = etat();
    const QStringList triggers = declencheurs();
    // Marks the end of the undo statements before the import; coalesce gives 0 when the table is
    // empty.
    const qint64 dernierAvant = nombre(QStringLiteral("SELECT coalesce(max(id), 0) FROM historique_inverse"));

    ProjetQda qda;
    qda.codes = {{"g1", "PEUR", "", std::nullopt, "note de code"}, {"g2", "Espoir", "", std::nullopt}, {"g3", "Avenir", "", "g2"}};
    // Two codes on the first selection, one on the second and one in the other document make the 4
    // passages. The end 18 lies within the 19 characters, so that selection is kept.
    qda.sources = {{"Entretien 1", "Je crains l'avenir.", {{0, 9, {"g1", "g3"}, "note"}, {3, 18, {"g2"}, ""}}, "mémo du document"},
                   {"Entretien 2", "Rien à dire.", {{0, 4, {"g3"}, ""}}}};
    const ResultatImportQda r = f().importerQda(qda);
    ASSERT_EQ(r.documents, 2);
    ASSERT_EQ(r.codes, 2);
    ASSERT_EQ(r.passages, 4);

    // One undo statement per row added, with the trigger's very text.
    QStringList attendus, ecrits;
    // The expected statements are built from the rows now present, leaving out the ones that
    // existed before the import.
    for (const CodeTheme& c : f().codes())
      if (c.id != peur.id) attendus << QStringLiteral("code|DELETE FROM code WHERE id = '%1'").arg(c.id);
    for (const DocumentCorpus& x : f().documents())
      if (x.id != d.id) attendus << QStringLiteral("document|DELETE FROM document WHERE id = '%1'").arg(x.id);
    for (const Passage& x : f().passages())
      if (x.id != p.id) attendus << QStringLiteral("codage|DELETE FROM codage WHERE id = '%1'").arg(x.id);
    // The column operation names the change that was made, not its undoing: an 'insert' row holds
    // a DELETE statement. Memos are left out because their changes come from the triggers and
    // include a replacement.
    sqlite::Requete q = f().base().preparer(QStringLiteral(
        "SELECT nom_table, instruction FROM historique_inverse WHERE id > ? AND operation = 'insert' AND "
        "nom_table <> 'memo'"));
    q.lier(1, dernierAvant);
    while (q.suivante()) ecrits << q.texte(0) + u'|' + q.texte(1);
    // Both lists are sorted, so the comparison covers which statements were written, not their
    // order.
    attendus.sort();
    ecrits.sort();
    EXPECT_EQ(ecrits, attendus);
    EXPECT_EQ(nombre(QStringLiteral("SELECT actif FROM historique_etat")), 1);
    EXPECT_EQ(declencheurs(), triggers);  // put back as they were

    const QList<ActionHistorique> actions = f().modifications();
    ASSERT_FALSE(actions.isEmpty());
    const auto& resume = actions.first().resume;
    // The summary goes from table to operation to count, and actions are listed newest first.
    EXPECT_EQ(resume.value(QStringLiteral("code")).value(QStringLiteral("insert")), 2);
    EXPECT_EQ(resume.value(QStringLiteral("document")).value(QStringLiteral("insert")), 2);
    EXPECT_EQ(resume.value(QStringLiteral("codage")).value(QStringLiteral("insert")), 4);
    // The code's memo replaced (its old text kept for the return), the
    // document's and the passage's added.
    EXPECT_EQ(resume.value(QStringLiteral("memo")).value(QStringLiteral("delete")), 1);
    // Three insertions: the code's memo written again with the new text, the document's memo, and
    // the memo of the one selection that has a note.
    EXPECT_EQ(resume.value(QStringLiteral("memo")).value(QStringLiteral("insert")), 3);
    // An imported memo is added on a new line after the one the matched code already had.
    EXPECT_EQ(f().memo(QStringLiteral("code"), peur.id), QStringLiteral("avant\nnote de code"));

    f().revenirAvant(actions.first().id);
    // Equality here also means that the memo reads "avant" alone again and that the imported
    // codes, documents and passages are gone.
    EXPECT_EQ(etat(), avant);
  }
}

// The import's undo statements are filed into their action as the import
// ends, where the filing at the file's closing would put them: with the
// changes pending before it, into the newest action when it touched the same
// tables less than a minute before, into a new one otherwise. The history listed is
// the one the triggers give when they write every row (a file whose rowids
// reached the end of their range), and a return before the first action
// takes back all the imports brought.
TEST_F(Corpus, LImportSeRangeCommeParLesDeclencheurs) {
  ProjetQda premier;
  premier.codes = {{"a", "Peur", "", std::nullopt}};
  premier.sources = {{"Un", "Je crains.", {{0, 2, {"a"}, ""}}}};
  ProjetQda second;  // the same tables as the first
  second.codes = {{"b", "Espoir", "", std::nullopt}};
  second.sources = {{"Deux", "J'espère.", {{0, 1, {"b"}, ""}}}, {"Trois", "Rien.", {{0, 4, {"b"}, ""}}}};
  // A copy of second with one memo more, so the set of tables touched differs and the two imports
  // must not share an action.
  ProjetQda avecMemo = second;  // a table more: memo
  avecMemo.codes[0].memo = QStringLiteral("note");
  const struct {
    const char* nom;
    bool enAttente;      // a change left pending before the first import
    bool vieux;          // the first import's action dated long ago
    const ProjetQda* ensuite;
    // Counts the aged action of the initial document, then one for merged imports or two for
    // separate ones. With a pending change the total is still 2, as that change is filed together
    // with the first import.
    qsizetype actions;   // actions listed at the end, the one before the imports included
  } cas[] = {
      {"fondus en une action", false, false, &second, 2},
      {"une minute plus tard", false, true, &second, 3},
      {"d'autres tables", false, false, &avecMemo, 3},
      {"avec un changement en attente", true, false, &second, 2},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    std::vector<QList<ActionHistorique>> historiques;
    for (const bool finDesRowids : {false, true}) {
      SCOPED_TRACE(finDesRowids);
      f_.reset();
      f_.emplace(FichierProjet::creer(chemin(QStringLiteral("r%1%2.tessamuro").arg(c.nom).arg(finDesRowids)),
                                      QStringLiteral("P")));
      const DocumentCorpus d = f().ajouterDocument(QStringLiteral("Déjà là."), QStringLiteral("Avant"));
      if (finDesRowids) {
        // Recording is switched off around the rowid change. Otherwise this file's history would
        // hold an update the other file lacks, and the summaries compared at the end would differ.
        f().base().executer(QStringLiteral("UPDATE historique_etat SET actif = 0"));
        f().base().executer(QStringLiteral("UPDATE document SET rowid = 9223372036854775807"));
        f().base().executer(QStringLiteral("UPDATE historique_etat SET actif = 1"));
      }
      f().modifications();
      f().base().executer(QStringLiteral("UPDATE historique_action SET date = '2000-01-01T00:00:00.000000Z'"));
      // The only action at this point, the one from before the imports.
      const qint64 avantTout = f().modifications().first().id;
      const QList<DocumentCorpus> documentsAvant = f().documents();
      // No call to modifications() follows, so this code is still pending when the import begins.
      if (c.enAttente) f().ajouterCode(QStringLiteral("Attente"), std::nullopt);
      f().importerQda(premier);
      f().modifications();  // as the closing of the file after an import files it
      if (c.vieux) {
        // Ages only the newest action, the first import's, so that the second import falls outside
        // the minute in which actions merge.
        f().base().executer(QStringLiteral("UPDATE historique_action SET date = '2000-01-01T00:00:00.000000Z' "
                                           "WHERE id = (SELECT max(id) FROM historique_action)"));
      }
      f().importerQda(*c.ensuite);
      QList<ActionHistorique> actions = f().modifications();
      EXPECT_EQ(actions.size(), c.actions);
      EXPECT_EQ(nombre(QStringLiteral("SELECT count(*) FROM historique_inverse WHERE action_id IS NULL")), 0);
      // Ids and dates depend on the run, so they are cleared; the summaries are what is compared
      // between the two files.
      for (ActionHistorique& a : actions) a.id = 0, a.date = {};
      historiques.push_back(actions);

      // The list runs from newest to oldest and ends with the action before the imports, so size -
      // 2 is the oldest import action: index 0 of two, index 1 of three.
      f().revenirAvant(actions.size() > 1 ? f().modifications().at(actions.size() - 2).id : avantTout);
      // This includes the code "Attente", which was filed in the same action as the first import
      // and so goes with it.
      EXPECT_EQ(f().codes().size(), 0);
      EXPECT_EQ(f().passages().size(), 0);
      ASSERT_EQ(f().documents().size(), documentsAvant.size());
      EXPECT_EQ(f().documents().first().id, d.id);
      EXPECT_TRUE(f().memos(QStringLiteral("code")).isEmpty());
    }
    ASSERT_EQ(historiques.size(), 2u);
    ASSERT_EQ(historiques[0].size(), historiques[1].size());
    // Index 0 is the ordinary file and index 1 the one whose rowids are used up; action by action,
    // both must list the same counts per table and operation.
    for (qsizetype i = 0; i < historiques[0].size(); ++i) EXPECT_EQ(historiques[0][i].resume, historiques[1][i].resume) << i;
  }
}

}  // namespace
}  // namespace tessamuro::essais
