// What the project file keeps of its recordings: stored waveforms, the
// transcription record read leniently and written with its method-log
// entries, and the pouring of a record into the corpus, on a plain and on a
// password-protected file.
#include "outils_projet.h"
#include "projet/audio_projet.h"

namespace tessamuro::essais {
namespace {

// Runs each test below twice, on a plain file and on a password-protected one. SetUp creates the
// project file, closes it and opens it again, so that the tests work on a file read back from
// disk. They go through the onde and traduction functions, then check the outcome both through
// those functions and through the elements, documents and journal rows underneath. The helpers
// journal and ecrireBrut go round these functions with direct SQL, the one to read the log, the
// other to plant damaged content.
class AudioProjet : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro"));
    {
      // The inner block destroys this first object before the file is opened again below; the
      // password is set on the new file before that.
      FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Enquête"));
      if (GetParam()) f.proteger(motDePasse);
    }
    f_.emplace(FichierProjet::ouvrir(chemin_, GetParam() ? std::optional(motDePasse) : std::nullopt));
    // An ASSERT that fails in SetUp skips the test body, so a case never runs on a file in the
    // wrong state.
    ASSERT_EQ(f_->chiffre(), GetParam());
  }

  FichierProjet& f() { return *f_; }
  // The method log's entries of one action, oldest first.
  QList<Json> journal(const char* action) {
    // Ordering by id puts the newest entry last, which is why the tests read it with back().
    // Parameters count from 1, result columns from 0.
    auto r = f().base().preparer(QStringLiteral("SELECT detail FROM journal WHERE action = ? ORDER BY id"));
    r.lier(1, QString::fromLatin1(action));
    QList<Json> details;
    while (r.suivante()) details << Json::parse(json_souple::utf8(r.texte(0)));
    return details;
  }
  // Writes an element's content as another program would, bypassing the store.
  void ecrireBrut(const QString& id, const QString& contenu) {
    // Saving an empty object first makes sure that a row with this id exists: the UPDATE below
    // would otherwise match no row and change nothing. The raw text then replaces the content
    // without being parsed.
    f().enregistrerElement(Json::object(), QStringLiteral("brut"), id);
    f().base().executer(QStringLiteral("UPDATE element SET contenu = ? WHERE id = ?"), {contenu, id});
  }

  static inline const QString motDePasse = QStringLiteral("secret d'enquête");
  QTemporaryDir dossier_;
  QString chemin_;
  // Declared after dossier_, so it is destroyed first: the project file is closed before the
  // temporary directory is removed.
  std::optional<FichierProjet> f_;
};

// The lambda names the two variants, so a failure reads as .../clair or .../chiffre rather than as
// an index.
INSTANTIATE_TEST_SUITE_P(Fichiers, AudioProjet, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "chiffre" : "clair"; });

// The date is the same fixed value for each version, so records built twice compare equal.
// fromUtf8 is needed for accented text such as "Bonjour à tous".
Traduction version(const char* texte, const char* auteur, bool relue) {
  return Traduction{.auteur = QString::fromUtf8(auteur), .date = 1'700'000'000'000'000,
                    .texte = QString::fromUtf8(texte), .relue = relue};
}

TEST_P(AudioProjet, StoredWaveforms) {
  // These four values are exact in binary, so comparing the bars with == after the trip through
  // JSON is sound.
  const QList<double> barres{0.0, 0.25, 1.0, 0.5};
  onde::garderOnde(f(), "p1", barres);
  EXPECT_EQ(onde::ondeGardee(f(), "p1"), barres);
  // The element's id is "onde_" followed by the recording's id, and the object repeats that id
  // under "piece". One id per recording is what makes a second save replace the first.
  EXPECT_EQ(*f().element("onde_p1"), (Json{{"piece", "p1"}, {"valeurs", {0.0, 0.25, 1.0, 0.5}}}));
  EXPECT_EQ(f().elements(QStringLiteral("onde_audio")).size(), 1);
  onde::garderOnde(f(), "p1", QList<double>{0.5});  // replaces
  EXPECT_EQ(onde::ondeGardee(f(), "p1"), QList<double>{0.5});

  // No waveform, or an empty one, writes nothing.
  onde::garderOnde(f(), "p2", std::nullopt);
  onde::garderOnde(f(), "p3", QList<double>{});
  // The raw element is checked as well, because ondeGardee also returns an empty optional for an
  // element that exists but cannot be read.
  EXPECT_FALSE(f().element("onde_p2"));
  EXPECT_FALSE(f().element("onde_p3"));
  EXPECT_FALSE(onde::ondeGardee(f(), "p2"));

  const struct {
    const char* cas;
    const char* contenu;
    std::optional<QList<double>> attendu;
  } lus[] = {
      {"values not an array", R"({"piece":"x","valeurs":"0.5"})", std::nullopt},
      {"no values", R"({"piece":"x"})", std::nullopt},
      {"integers are reals", R"({"piece":"x","valeurs":[0,1]})", QList<double>{0.0, 1.0}},
      {"a bar that is not a number", R"({"piece":"x","valeurs":[0.5,null,1]})", std::nullopt},
      {"not an object", R"([0.5])", std::nullopt},
      {"not JSON", "{valeurs", std::nullopt},
  };
  // Each case overwrites the same element, onde_x. A single bad bar rejects the whole list:
  // [0.5,null,1] gives no waveform, not {0.5, 1}.
  for (const auto& c : lus) {
    ecrireBrut(QStringLiteral("onde_x"), QString::fromUtf8(c.contenu));
    EXPECT_EQ(onde::ondeGardee(f(), "x"), c.attendu) << c.cas;
  }
}

TEST_P(AudioProjet, RecordsReadLenientlyAndLogTheirLanguage) {
  // With no element stored, the reader still returns a record, holding the recording's id and
  // defaults elsewhere.
  EXPECT_EQ(traduction::lireTraduction(f(), "a1"), (TraductionAudio{.audio = "a1"}));

  // Saving with no language over no element logs nothing.
  traduction::enregistrerTraduction(f(), TraductionAudio{.audio = "a1", .duree = 65000});
  EXPECT_TRUE(journal("langue_audio").isEmpty());
  // The log stayed empty because the language went from empty to empty, yet the record itself was
  // saved.
  EXPECT_EQ(traduction::lireTraduction(f(), "a1").duree, 65000);

  TraductionAudio t{.audio = "a1", .langue = "fr", .duree = 65000, .passages = traduction::decouper(65000)};
  t.passages[0].traductions = {version("Bonjour", "Awa", false)};
  traduction::enregistrerTraduction(f(), t);
  traduction::enregistrerTraduction(f(), t);  // same language: no new entry
  EXPECT_EQ(traduction::lireTraduction(f(), "a1"), t);
  EXPECT_EQ(f().elements(QStringLiteral("traduction_audio")).size(), 1);
  // copier returns a changed copy and leaves t in French. The saves of this test so far carry the
  // languages empty, fr, fr, bci, hence exactly two log entries.
  traduction::enregistrerTraduction(f(), t.copier({.langue = "bci"}));
  EXPECT_EQ(journal("langue_audio"), (QList<Json>{Json{{"audio", "a1"}, {"langue", "fr"}},
                                                  Json{{"audio", "a1"}, {"langue", "bci"}}}));

  // A damaged element reads as the empty record of that recording.
  const struct {
    const char* cas;
    const char* contenu;
  } abimes[] = {
      {"no audio", R"({"langue":"fr","duree":5})"},
      {"another recording's record", R"({"audio":"a9","langue":"fr"})"},
      {"a number as language", R"({"audio":"a2","langue":2})"},
      {"not JSON", "{\"audio\""},
      {"not an object", "[]"},
  };
  // The element is "trad_" followed by the recording's id, and the "audio" inside must name the
  // same recording. Nothing is salvaged from a damaged one: the duration 5 of the first case is
  // lost with the rest.
  for (const auto& c : abimes) {
    ecrireBrut(QStringLiteral("trad_a2"), QString::fromUtf8(c.contenu));
    EXPECT_EQ(traduction::lireTraduction(f(), "a2"), (TraductionAudio{.audio = "a2"})) << c.cas;
  }
  // Saving over a damaged element counts its language as empty, unless the
  // element still names it as a text.
  const struct {
    const char* cas;
    const char* contenu;
    bool journalise;
  } anciens[] = {
      {"a number as language", R"({"audio":"a2","langue":2})", true},
      {"not JSON", "{\"audio\",\"langue\":\"en\"", true},
      {"not an object", R"(["en"])", true},
      {"a language in an object", R"({"langue":{"code":"en"}})", true},
      {"no audio, same language", R"({"langue":"en","duree":5})", false},
      {"another recording's record, same language", R"({"audio":"a9","langue":"en"})", false},
      {"an escaped language", R"({"audio":"a2","langue":"\u0065n"})", false},
  };
  for (const auto& c : anciens) {
    ecrireBrut(QStringLiteral("trad_a2"), QString::fromUtf8(c.contenu));
    // The log grows from case to case, so each case is measured against the count just before its
    // save.
    const qsizetype avant = journal("langue_audio").size();
    traduction::enregistrerTraduction(f(), TraductionAudio{.audio = "a2", .langue = "en"});
    EXPECT_EQ(journal("langue_audio").size(), avant + (c.journalise ? 1 : 0)) << c.cas;
    // For the cases that log nothing, this finds the entry of an earlier case. They must therefore
    // come after one that logs; otherwise the last entry would be the one for a1.
    EXPECT_EQ(journal("langue_audio").back(), (Json{{"audio", "a2"}, {"langue", "en"}})) << c.cas;
  }
}

TEST_P(AudioProjet, PouringMakesADocumentAndReplacesTheFormerOne) {
  const QString repondant = f().ajouterRepondant(QStringLiteral("poste"), QStringLiteral("saisie")).id;
  // The record uses the attachment's id as its audio id, since the pour stores that id on the
  // document as piece_jointe_id.
  const QString piece = f().ajouterPieceJointe(QByteArray("RIFF"), QStringLiteral("audio"), QStringLiteral("e.wav"),
                                               repondant, QStringLiteral("audio/wav"));
  TraductionAudio t{.audio = piece, .langue = "fr", .duree = 40000};
  // The first passage has two versions. The document takes the text of Awa's, trimmed, but credits
  // both authors; Kouassi's unreviewed version does not stop the document from being "relu".
  t.passages = {{0, 30000, {version(" Bonjour. ", "Awa", true), version("Bonjour", "Kouassi", false)}},
                {30000, 40000, {version("Au revoir.", "Awa", true)}}};
  traduction::enregistrerTraduction(f(), t);
  ASSERT_EQ(journal("langue_audio").size(), 1);

  const TraductionAudio versee = traduction::verserDansLeCorpus(f(), t, repondant, QStringLiteral("  Entretien 1 "));
  ASSERT_TRUE(versee.versee);
  // The pour returns the record with one change, the id of its new document.
  EXPECT_EQ(versee, t.copier({.versee = *versee.versee}));
  EXPECT_EQ(traduction::lireTraduction(f(), piece), versee);
  const std::optional<DocumentCorpus> d = f().document(*versee.versee);
  ASSERT_TRUE(d);
  // Passage texts are joined by a blank line, the title is trimmed, and Awa, who signs in both
  // passages, is named once.
  EXPECT_EQ(*d, (DocumentCorpus{.id = *versee.versee,
                                .titre = "Entretien 1",
                                .genre = "transcription",
                                .texte = "Bonjour.\n\nAu revoir.",
                                .statut = "relu",
                                .langue = "fr",
                                .auteur = "Awa, Kouassi",
                                .repondantId = repondant}));
  EXPECT_EQ(f().base().valeur(QStringLiteral("SELECT piece_jointe_id FROM document")).texte(), piece);
  EXPECT_EQ(journal("audio_verse"),
            (QList<Json>{Json{{"audio", json_souple::utf8(piece)}, {"document", json_souple::utf8(*versee.versee)},
                              {"langue", "fr"}, {"auteurs", {"Awa", "Kouassi"}}, {"relu", true}}}));
  EXPECT_EQ(journal("langue_audio").size(), 1);  // the language did not change

  // A second pour, now in Baoulé and not reviewed: a new document, the former one gone.
  TraductionAudio baoule = versee.copier({.langue = "bci"});
  // One unreviewed passage out of two is enough to make the whole document "brut".
  baoule.passages[1].traductions[0].relue = false;
  const TraductionAudio encore = traduction::verserDansLeCorpus(f(), baoule, std::nullopt, QStringLiteral("E2"));
  ASSERT_TRUE(encore.versee);
  EXPECT_NE(*encore.versee, *versee.versee);
  EXPECT_FALSE(f().document(*versee.versee));
  ASSERT_EQ(f().documents().size(), 1);
  const DocumentCorpus nouveau = f().documents().front();
  EXPECT_EQ(nouveau.genre, "traduction");
  EXPECT_EQ(nouveau.statut, "brut");
  // The document's language stays "fr", that of the text, while the log entry below gives "bci",
  // the language of the record.
  EXPECT_EQ(nouveau.langue, "fr");
  EXPECT_FALSE(nouveau.repondantId);
  EXPECT_EQ(journal("audio_verse").size(), 2);
  EXPECT_EQ(journal("audio_verse").back()["langue"], "bci");
  EXPECT_EQ(journal("audio_verse").back()["relu"], false);
  // The Baoulé record was not saved beforehand: the pour stores it and so logs the change of
  // language itself.
  EXPECT_EQ(journal("langue_audio").size(), 2);
  EXPECT_EQ(journal("document_retire").size(), 1);

  // A record that names a document deleted meanwhile pours as a first one.
  f().supprimerDocument(*encore.versee);
  EXPECT_TRUE(traduction::verserDansLeCorpus(f(), encore, std::nullopt, QStringLiteral("E3")).versee);
  EXPECT_EQ(f().documents().size(), 1);
}

// A pour that fails, refused or broken at its last write, keeps the former
// document with its coded passages and memos, and the record as it was.
TEST_P(AudioProjet, AFailedPourKeepsTheFormerDocument) {
  const QString piece = f().ajouterPieceJointe(QByteArray("RIFF"), QStringLiteral("audio"), QStringLiteral("e.wav"));
  TraductionAudio t{.audio = piece, .langue = "en", .duree = 1000, .passages = {{0, 1000, {version("Hello there", "Awa", false)}}}};
  traduction::enregistrerTraduction(f(), t);
  const TraductionAudio versee = traduction::verserDansLeCorpus(f(), t, std::nullopt, QStringLiteral("Premier"));
  const QString ancien = *versee.versee;
  const CodeTheme code = f().ajouterCode(QStringLiteral("Accueil"), std::nullopt);
  // The arguments are code, start, document, end. The range 0 to 5 covers "Hello".
  const Passage passage = f().coder(code.id, 0, ancien, 5);
  f().definirMemo(QStringLiteral("codage"), passage.id, QStringLiteral("salutation"));
  f().definirMemo(QStringLiteral("document"), ancien, QStringLiteral("premier jet"));

  const struct {
    const char* cas;
    // The part of a CREATE TRIGGER statement after its name. RAISE(ABORT) makes the chosen write
    // fail, so the pour breaks after it has begun.
    const char* declencheur;  // empty: the title is blank
    QString titre;
  } echecs[] = {
      {"blank title", "", QStringLiteral("   ")},
      {"the log entry fails",
       "BEFORE INSERT ON journal WHEN NEW.action = 'audio_verse' BEGIN SELECT RAISE(ABORT, 'disque plein'); END",
       QStringLiteral("Second")},
      {"the record cannot be stored",
       "BEFORE UPDATE ON element WHEN NEW.genre = 'traduction_audio' BEGIN SELECT RAISE(ABORT, 'disque plein'); END",
       QStringLiteral("Second")},
  };
  for (const auto& c : echecs) {
    // A TEMP trigger belongs to this connection and is not written to the project file.
    if (*c.declencheur)
      f().base().executer(QStringLiteral("CREATE TEMP TRIGGER refus ") + QString::fromLatin1(c.declencheur));
    const ErreurProjet e = erreurDe([&] { traduction::verserDansLeCorpus(f(), versee, std::nullopt, c.titre); });
    if (!*c.declencheur) {
      EXPECT_EQ(e.message(), "Le titre du document est vide.");
    }
    // Dropped before the next case creates a trigger of the same name. IF EXISTS covers the blank
    // title, which creates none.
    f().base().executer(QStringLiteral("DROP TRIGGER IF EXISTS temp.refus"));

    EXPECT_EQ(f().documents().size(), 1) << c.cas;
    EXPECT_TRUE(f().document(ancien)) << c.cas;
    EXPECT_EQ(f().passages().size(), 1) << c.cas;
    EXPECT_EQ(f().memos(QStringLiteral("codage")).value(passage.id), "salutation") << c.cas;
    EXPECT_EQ(f().memos(QStringLiteral("document")).value(ancien), "premier jet") << c.cas;
    EXPECT_EQ(traduction::lireTraduction(f(), piece).versee, ancien) << c.cas;
    // The single entry is that of the successful first pour; the entries of the failed one are
    // undone with its other changes.
    EXPECT_EQ(journal("audio_verse").size(), 1) << c.cas;
    EXPECT_TRUE(journal("document_retire").isEmpty()) << c.cas;
  }
}

// Pouring again a text the corpus already holds, as it stands, keeps its
// document: the passages coded on it and their memos stay; the review status
// follows the record.
TEST_P(AudioProjet, PouringTheSameTextAgainKeepsTheCodedDocument) {
  const QString piece = f().ajouterPieceJointe(QByteArray("RIFF"), QStringLiteral("audio"), QStringLiteral("e.wav"));
  TraductionAudio t{.audio = piece, .langue = "fr", .duree = 1000, .passages = {{0, 1000, {version("Bonjour à tous", "Awa", false)}}}};
  traduction::enregistrerTraduction(f(), t);
  const TraductionAudio versee = traduction::verserDansLeCorpus(f(), t, std::nullopt, QStringLiteral("Premier"));
  const QString document = *versee.versee;
  const CodeTheme code = f().ajouterCode(QStringLiteral("Accueil"), std::nullopt);
  const Passage passage = f().coder(code.id, 0, document, 7);
  f().definirMemo(QStringLiteral("codage"), passage.id, QStringLiteral("salutation"));
  f().definirMemo(QStringLiteral("document"), document, QStringLiteral("premier jet"));

  TraductionAudio relue = versee;
  // Only the review flag changes; text, title and respondent stay as poured, so the document's id
  // must stay too.
  relue.passages[0].traductions[0].relue = true;
  const TraductionAudio encore = traduction::verserDansLeCorpus(f(), relue, std::nullopt, QStringLiteral("Premier"));
  EXPECT_EQ(encore.versee, document);
  EXPECT_EQ(traduction::lireTraduction(f(), piece), encore);
  ASSERT_EQ(f().documents().size(), 1);
  EXPECT_EQ(f().documents().front().statut, "relu");
  EXPECT_EQ(f().documents().front().texte, "Bonjour à tous");
  ASSERT_EQ(f().passages().size(), 1);
  EXPECT_EQ(f().passages().front().id, passage.id);
  EXPECT_EQ(f().memos(QStringLiteral("codage")).value(passage.id), "salutation");
  EXPECT_EQ(f().memos(QStringLiteral("document")).value(document), "premier jet");
  EXPECT_TRUE(journal("document_retire").isEmpty());
  // The second pour is logged although it kept the document, and its entry carries the new review
  // status.
  ASSERT_EQ(journal("audio_verse").size(), 2);
  EXPECT_EQ(journal("audio_verse").back()["document"], json_souple::utf8(document));
  EXPECT_EQ(journal("audio_verse").back()["relu"], true);

  // A changed text is a new document, as before.
  TraductionAudio changee = encore;
  // Title and respondent are those of the previous pour, so the text alone causes the new document
  // here.
  changee.passages[0].traductions[0].texte = QStringLiteral("Bonsoir à tous");
  const TraductionAudio autre = traduction::verserDansLeCorpus(f(), changee, std::nullopt, QStringLiteral("Premier"));
  EXPECT_NE(autre.versee, document);
  EXPECT_FALSE(f().document(document));
  EXPECT_EQ(f().documents().size(), 1);
}

TEST_P(AudioProjet, SpokenNotesAreAudioAttachments) {
  const QString repondant = f().ajouterRepondant(QStringLiteral("poste"), QStringLiteral("saisie")).id;
  const QString id = traduction::garderNote(f(), QByteArray("note"), QStringLiteral("voix.wav"), repondant,
                                            QStringLiteral("audio/wav"));
  EXPECT_EQ(f().pieceJointe(id), QByteArray("note"));
  const auto audios = f().audios();
  ASSERT_EQ(audios.size(), 1);
  EXPECT_EQ(audios[0].first.id, id);
  // garderNote puts "note_" before the file name it is given, and the note is listed among the
  // audios with its respondent.
  EXPECT_EQ(audios[0].first.nomFichier, "note_voix.wav");
  EXPECT_EQ(audios[0].second, repondant);
}

}  // namespace
}  // namespace tessamuro::essais
