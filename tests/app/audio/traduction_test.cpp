// The transcription and translation record: its stored form, read leniently
// and written in one fixed form; slicing, the placing of automatic texts, the
// states, the similarity of two versions and the search of recordings.
#include "audio/traduction.h"
#include "qt/fausse_horloge.h"
#include "systeme/temps.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using traduction::depuisJson;
using traduction::versJson;

// The fixed date, 2023-11-14T22:13:20Z in microseconds, makes two calls with the same arguments
// give equal versions, so tests can compare whole structures. By default the result is a person's
// version, neither automatic nor reviewed.
Traduction version(const char* texte, bool relue = false, bool automatique = false, const char* auteur = "Awa") {
  return Traduction{.auteur = QString::fromUtf8(auteur),
                    .date = 1'700'000'000'000'000,
                    .texte = QString::fromUtf8(texte),
                    .automatique = automatique,
                    .relue = relue};
}

std::optional<TraductionAudio> lire(const char* json) { return depuisJson(Json::parse(json)); }

TEST(TraductionAudio, StoredFormHasItsKeysInOrderAndReadsBack) {
  TraductionAudio t{.audio = "a1", .langue = "fr", .duree = 65000};
  Traduction transcrite = version("Bonjour à tous.", true, true, "Transcription sur l'appareil");
  // 123000 microseconds is a whole number of milliseconds and is written ".123Z"; the second
  // version's 123456 needs six decimals. The fraction is shortened when nothing is lost by it, so
  // the record read back is still equal.
  transcrite.date = 1'700'000'000'123'000;
  transcrite.phrases = {{0, 1500, "Bonjour"}, {1500, 2800, "à tous."}};
  transcrite.francais = "Bonjour à tous.";
  Traduction notee = version("Il parle du marché.");
  notee.date = 1'700'000'000'123'456;
  notee.note = "n1";
  t.passages = {PassageAudio{0, 30000, {transcrite, notee}}, PassageAudio{30000, 60000, {}}};
  t.versee = "d1";

  // Compared as one string, so key order and spacing count as much as the values. "phrases" and
  // "francais" are left out of the second version, which has neither, whereas a missing note is
  // written as null and a passage without versions as an empty list.
  const QString attendu = QStringLiteral(
      R"({"audio":"a1","langue":"fr","duree":65000,"passages":[)"
      R"({"debut":0,"fin":30000,"traductions":[)"
      R"({"auteur":"Transcription sur l'appareil","date":"2023-11-14T22:13:20.123Z","note":null,)"
      R"("texte":"Bonjour à tous.","automatique":true,"relue":true,)"
      R"("phrases":[{"debut":0,"fin":1500,"texte":"Bonjour"},{"debut":1500,"fin":2800,"texte":"à tous."}],)"
      R"("francais":"Bonjour à tous."},)"
      R"({"auteur":"Awa","date":"2023-11-14T22:13:20.123456Z","note":"n1","texte":"Il parle du marché.",)"
      R"("automatique":false,"relue":false}]},)"
      R"({"debut":30000,"fin":60000,"traductions":[]}],"versee":"d1"})");
  EXPECT_EQ(json_souple::versTexte(versJson(t)), attendu);
  EXPECT_EQ(depuisJson(versJson(t)), t);

  // Not poured: "versee" is still written, as null.
  const TraductionAudio vide{.audio = "a2"};
  EXPECT_EQ(json_souple::versTexte(versJson(vide)),
            R"({"audio":"a2","langue":"","duree":0,"passages":[],"versee":null})");
  EXPECT_EQ(depuisJson(versJson(vide)), vide);
}

TEST(TraductionAudio, LenientReading) {
  const char* valide = R"({"auteur":"A","date":"2024-01-02T03:04:05Z","texte":"t"})";
  // The record and its passage are valid in themselves, so the versions alone decide the outcome.
  // Several versions are passed as one text with their own commas.
  const auto avecVersions = [](const std::string& versions) {
    return R"({"audio":"a","langue":"fr","duree":1000,"passages":[{"debut":0,"fin":1000,"traductions":[)" + versions +
           "]}]}";
  };
  struct Cas {
    const char* cas;
    std::string json;
    std::optional<int> versions;  // none: the record does not read
  };
  // Two degrees of fault. A version without a usable author or date, or that is not an object, is
  // dropped alone. In a version that is kept, a text, note or French of the wrong type fails the
  // whole record. The version dated "jamais" with a numeric note gives 0 versions, not a failure:
  // its date drops it before the note can count.
  const Cas cas[] = {
      {"a valid version", avecVersions(valide), 1},
      {"a bad date drops that version only",
       avecVersions(std::string(valide) + R"(,{"auteur":"B","date":"hier","texte":"u"})"), 1},
      {"no author", avecVersions(R"({"date":"2024-01-02T03:04:05Z"})"), 0},
      {"a version that is not an object", avecVersions(std::string(valide) + ",3"), 1},
      {"dates with an offset or a date only",
       avecVersions(R"({"auteur":"A","date":"2024-01-02T03:04:05+02:00"},{"auteur":"A","date":"2024-01-02"})"), 2},
      {"a number as text fails", avecVersions(R"({"auteur":"A","date":"2024-01-02T03:04:05Z","texte":3})"),
       std::nullopt},
      {"a number as note fails", avecVersions(R"({"auteur":"A","date":"2024-01-02T03:04:05Z","note":3})"),
       std::nullopt},
      {"a bad French fails", avecVersions(R"({"auteur":"A","date":"2024-01-02T03:04:05Z","francais":[]})"),
       std::nullopt},
      {"a bad note in a dropped version does not count",
       avecVersions(R"({"auteur":"A","date":"jamais","note":3})"), 0},
      {"a number as language fails", R"({"audio":"a","langue":3})", std::nullopt},
      {"a text as duration fails", R"({"audio":"a","duree":"12"})", std::nullopt},
      {"a number as poured document fails", R"({"audio":"a","versee":5})", std::nullopt},
      {"no audio", R"({"langue":"fr"})", std::nullopt},
      {"audio not a text", R"({"audio":7})", std::nullopt},
  };
  for (const Cas& c : cas) {
    const std::optional<TraductionAudio> t = depuisJson(Json::parse(c.json));
    // ASSERT leaves the test on a mismatch; the lines below dereference both optionals and rely on
    // this.
    ASSERT_EQ(t.has_value(), c.versions.has_value()) << c.cas;
    if (!t) continue;
    ASSERT_EQ(t->passages.size(), 1) << c.cas;
    EXPECT_EQ(t->passages[0].traductions.size(), *c.versions) << c.cas;
  }
}

TEST(TraductionAudio, LenientReadingOfFieldsAndPassages) {
  const auto t = lire(R"({"audio":"a","langue":null,"duree":12.7,"versee":null,"passages":[
      {"debut":0,"fin":10},{"debut":1.5,"fin":20},{"debut":"0","fin":5},{"fin":5},7,
      {"debut":10,"fin":20,"traductions":[{"auteur":"A","date":"2024-01-02T03:04:05.5Z","note":null,"texte":null,
        "automatique":"true","relue":1,"phrases":[{"debut":0,"fin":5,"texte":"a"},{"debut":0,"fin":5},
        {"debut":0.5,"fin":5,"texte":"b"},"c"]}]}]})");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->langue, "");
  // Cut, not rounded to 13. A fraction is accepted here but not in a bound: the passage starting
  // at 1.5 is dropped.
  EXPECT_EQ(t->duree, 12);
  EXPECT_FALSE(t->versee);
  // Of six entries, the two with integer bounds stay. A fractional start, a start given as text, a
  // missing start and the bare 7 each cost that entry alone.
  ASSERT_EQ(t->passages.size(), 2);
  EXPECT_EQ(t->passages[0], (PassageAudio{0, 10, {}}));
  ASSERT_EQ(t->passages[1].traductions.size(), 1);
  const Traduction& v = t->passages[1].traductions[0];
  EXPECT_EQ(v.date, *temps::microsecondes(QStringLiteral("2024-01-02T03:04:05.500000Z")));
  EXPECT_FALSE(v.note);
  EXPECT_EQ(v.texte, "");
  EXPECT_FALSE(v.automatique);  // only the literal true counts
  EXPECT_FALSE(v.relue);
  // Of four sentences one stays: the second has no text, the third a fractional start, and the
  // fourth is not an object. A faulty sentence is dropped by itself, where a faulty text of the
  // version would fail the record.
  EXPECT_EQ(v.phrases, (QList<PhraseTranscrite>{{0, 5, "a"}}));
  EXPECT_EQ(v.francais, "");
  // Absent duration and passages.
  EXPECT_EQ(lire(R"({"audio":"a"})"), (TraductionAudio{.audio = "a"}));
}

TEST(TraductionAudio, WrittenWithoutSentencesAndFrenchReadsBackWithout) {
  TraductionAudio t{.audio = "a", .langue = "bci", .passages = {PassageAudio{0, 5, {version("Mo ho")}}}};
  const Json j = versJson(t);
  const Json& v = j["passages"][0]["traductions"][0];
  // contains tells a missing key from a null one: empty sentences and French leave no key, while
  // the note keeps its key without a value.
  EXPECT_FALSE(v.contains("phrases"));
  EXPECT_FALSE(v.contains("francais"));
  EXPECT_TRUE(v.contains("note"));
  const auto relu = depuisJson(j);
  ASSERT_TRUE(relu);
  EXPECT_TRUE(relu->passages[0].traductions[0].phrases.isEmpty());
  EXPECT_EQ(relu->passages[0].traductions[0].francais, "");
}

TEST(Traduction, SlicesOfThirtySeconds) {
  using Bornes = QList<std::pair<qint64, qint64>>;
  // A zero or negative duration gives one passage from 0 to 0, not an empty list. An exact
  // multiple adds no empty tail: 60000 gives two slices, and 65000 adds a third of 5000.
  const std::pair<qint64, Bornes> cas[] = {
      {-5, {{0, 0}}},
      {0, {{0, 0}}},
      {1, {{0, 1}}},
      {30000, {{0, 30000}}},
      {60000, {{0, 30000}, {30000, 60000}}},
      {65000, {{0, 30000}, {30000, 60000}, {60000, 65000}}},
  };
  for (const auto& [duree, attendu] : cas) {
    Bornes bornes;
    for (const PassageAudio& p : traduction::decouper(duree)) {
      bornes.append({p.debut, p.fin});
      EXPECT_TRUE(p.traductions.isEmpty());
    }
    EXPECT_EQ(bornes, attendu) << duree;
  }
}

TEST(Traduction, LanguagesAndTheirNames) {
  ASSERT_EQ(languesAudio().size(), 19);
  EXPECT_EQ(languesAudio().first().code, "fr");
  EXPECT_EQ(languesAudio().last().nom, "العربية");
  // An unknown code serves as its own name, so "xx" gives "xx", and the empty code gives an empty
  // name. Being transcribable does not imply essai: French and English have the first without the
  // second.
  const struct {
    const char* code;
    const char* nom;
    bool transcriptible;
    bool essai;
  } cas[] = {
      {"fr", "Français", true, false}, {"en", "English", true, false}, {"ar", "العربية", true, true},
      {"sw", "Kiswahili", true, true}, {"ha", "Haoussa", true, true},  {"ee", "Éwé", false, false},
      {"bci", "Baoulé", false, false}, {"xx", "xx", false, false},      {"", "", false, false},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(traduction::nomLangue(QString::fromUtf8(c.code)), QString::fromUtf8(c.nom)) << c.code;
    EXPECT_EQ(traduction::langueTranscriptible(QString::fromUtf8(c.code)), c.transcriptible) << c.code;
    const TraductionAudio t{.audio = "a", .langue = QString::fromUtf8(c.code)};
    EXPECT_EQ(t.transcriptible(), c.transcriptible) << c.code;
    EXPECT_EQ(t.essai(), c.essai) << c.code;
  }
}

TEST(Traduction, PlacingAnOnDeviceTranscription) {
  // The version placed below must carry exactly the date heure.maintenant() returns, so this
  // object has to exist before avecTranscription is called.
  essais::HeureReglee heure;
  const QList<PhraseTranscrite> phrases{{0, 900, "Bonjour"}};
  // No passage: one over the whole duration.
  const TraductionAudio vide{.audio = "a", .langue = "fr", .duree = 42000};
  const TraductionAudio t = traduction::avecTranscription(vide, "  Bonjour  ", "Whisper", phrases);
  ASSERT_EQ(t.passages.size(), 1);
  EXPECT_EQ(t.passages[0].debut, 0);
  EXPECT_EQ(t.passages[0].fin, 42000);
  EXPECT_EQ(t.passages[0].traductions,
            (QList<Traduction>{{.auteur = "Whisper", .date = heure.maintenant(), .texte = "Bonjour",
                                .automatique = true, .relue = false, .phrases = phrases}}));
  // The new version takes the first place, replacing the one that was there.
  TraductionAudio deux = vide;
  // The replaced version is a reviewed one: a new transcription takes the first place whatever its
  // state, unlike avecTexteIa, which leaves a reviewed version there. Later versions and the
  // second passage stay as they were.
  deux.passages = {PassageAudio{0, 30000, {version("ancienne", true), version("seconde")}},
                   PassageAudio{30000, 42000, {version("autre")}}};
  const TraductionAudio remplace = traduction::avecTranscription(deux, "nouvelle", "Whisper", {});
  ASSERT_EQ(remplace.passages[0].traductions.size(), 2);
  EXPECT_EQ(remplace.passages[0].traductions[0].texte, "nouvelle");
  EXPECT_EQ(remplace.passages[0].traductions[1].texte, "seconde");
  EXPECT_EQ(remplace.passages[1], deux.passages[1]);
  EXPECT_EQ(remplace.audio, "a");
  EXPECT_EQ(remplace.duree, 42000);
}

TEST(Traduction, PlacingAnAiText) {
  essais::HeureReglee heure;
  const Traduction ia{.auteur = "IA", .date = heure.maintenant(), .texte = "texte IA", .automatique = true};
  const auto avec = [](QList<PassageAudio> p) { return TraductionAudio{.audio = "a", .duree = 65000, .passages = p}; };
  struct Cas {
    const char* cas;
    TraductionAudio t;
    std::optional<QList<PassageAudio>> attendu;
  };
  // When no passage holds a version, the passages collapse into one over the whole duration: the
  // three slices of 65000 become 0 to 65000. With a single passage, the text replaces the first
  // version if that one is automatic and unreviewed, and otherwise goes after it, so neither a
  // person's text nor a reviewed one is lost. Several passages with a version among them give no
  // value, and the caller must handle that.
  const Cas cas[] = {
      {"no passage", avec({}), QList<PassageAudio>{{0, 65000, {ia}}}},
      {"passages without versions become one", avec(traduction::decouper(65000)),
       QList<PassageAudio>{{0, 65000, {ia}}}},
      {"after a reviewed first version", avec({{0, 65000, {version("humain", true)}}}),
       QList<PassageAudio>{{0, 65000, {version("humain", true), ia}}}},
      {"after a person's unreviewed version", avec({{0, 65000, {version("humain")}}}),
       QList<PassageAudio>{{0, 65000, {version("humain"), ia}}}},
      {"replacing an unreviewed automatic first version",
       avec({{0, 65000, {version("ancien IA", false, true), version("humain")}}}),
       QList<PassageAudio>{{0, 65000, {ia, version("humain")}}}},
      {"a reviewed automatic first version stays", avec({{0, 65000, {version("IA relu", true, true)}}}),
       QList<PassageAudio>{{0, 65000, {version("IA relu", true, true), ia}}}},
      {"several passages with versions: not placed",
       avec({{0, 30000, {version("un")}}, {30000, 65000, {}}}), std::nullopt},
  };
  for (const Cas& c : cas) {
    const auto t = traduction::avecTexteIa(c.t, "  texte IA ", "IA");
    ASSERT_EQ(t.has_value(), c.attendu.has_value()) << c.cas;
    if (t) {
      EXPECT_EQ(t->passages, *c.attendu) << c.cas;
    }
  }
  // Placed again while it is the fresh record's unreviewed first version: replaced, not added.
  const auto une = traduction::avecTexteIa(avec({}), "premier", "IA");
  const auto deux = traduction::avecTexteIa(*une, "second", "IA");
  ASSERT_TRUE(deux);
  ASSERT_EQ(deux->passages[0].traductions.size(), 1);
  EXPECT_EQ(deux->passages[0].traductions[0].texte, "second");
}

TEST(Traduction, StatesAndWaitingForTranscription) {
  const QList<PassageAudio> vides = traduction::decouper(40000);
  const QList<PassageAudio> blancs{{0, 40000, {version("   ")}}};
  const QList<PassageAudio> ecrits{{0, 30000, {}}, {30000, 40000, {version("texte")}}};
  // The cases fix the order of the checks. A missing language comes before everything: the first
  // case is poured and has text, yet its state is langueAPreciser. Being poured comes before the
  // passages. Waiting for a transcription takes both the state aTraiter and a transcribable
  // language, which "dyu" is not. Three spaces count as nothing written.
  const struct {
    const char* cas;
    TraductionAudio t;
    EtatAudio etat;
    bool attend;
  } cas[] = {
      {"no language", {.audio = "a", .passages = ecrits, .versee = "d"}, EtatAudio::langueAPreciser, false},
      {"poured", {.audio = "a", .langue = "bci", .versee = "d"}, EtatAudio::verse, false},
      {"nothing written", {.audio = "a", .langue = "fr", .passages = vides}, EtatAudio::aTraiter, true},
      {"blank versions only", {.audio = "a", .langue = "en", .passages = blancs}, EtatAudio::aTraiter, true},
      {"not transcribable", {.audio = "a", .langue = "dyu", .passages = vides}, EtatAudio::aTraiter, false},
      {"some passage written", {.audio = "a", .langue = "fr", .passages = ecrits}, EtatAudio::enCours, false},
      {"poured transcribable", {.audio = "a", .langue = "fr", .versee = "d"}, EtatAudio::verse, false},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(traduction::etatAudio(c.t), c.etat) << c.cas;
    EXPECT_EQ(traduction::attendTranscription(c.t), c.attend) << c.cas;
  }
}

TEST(Traduction, TextAuthorsAndReviewOfTheRecord) {
  Traduction avecFrancais = version("Mo ho  ", true, false, "Awa");
  avecFrancais.francais = "  Je suis venu. ";
  const TraductionAudio t{.audio = "a",
                          .langue = "bci",
                          .passages = {{0, 30000, {avecFrancais, version("x", false, false, "Kouassi")}},
                                       {30000, 60000, {}},
                                       {60000, 90000, {version(" Le marché ", true, true, "")}},
                                       {90000, 95000, {version("  ", true, false, "Awa")}}}};
  // Each passage gives its first version, as its French when there is one and as its text
  // otherwise, trimmed. "Mo ho" is thus replaced by "Je suis venu.", and Kouassi's "x" is passed
  // over. The passage without versions and the blank one leave no extra separator.
  EXPECT_EQ(t.texte(), "Je suis venu.\n\nLe marché");
  // Awa signs two versions and is listed once; the empty author is left out.
  EXPECT_EQ(t.auteurs(), (QStringList{"Awa", "Kouassi"}));
  EXPECT_EQ(t.traduits(), 2);
  EXPECT_FALSE(t.relue());  // the second passage has no version
  EXPECT_EQ(t.langueTexte(), "fr");

  TraductionAudio relue = t;
  // Without the empty passage the record counts as reviewed, although Kouassi's second version is
  // not: a reviewed first version is enough for its passage. A record with no passage at all is
  // not reviewed, as the last check shows.
  relue.passages.removeAt(1);
  EXPECT_TRUE(relue.relue());
  EXPECT_FALSE((TraductionAudio{.audio = "a"}).relue());

  // The language of the text: the recording's for a transcription without French.
  const struct {
    const char* langue;
    const char* francais;
    const char* attendu;
  } langues[] = {{"en", "", "en"}, {"en", "Bonjour", "fr"}, {"ar", " ", "ar"}, {"bci", "", "fr"}};
  // French that is not blank decides for "fr". Otherwise the recording's language holds only if it
  // is transcribable: "ar" with a blank French stays "ar", but "bci" gives "fr".
  for (const auto& l : langues) {
    Traduction v = version("Hello");
    v.francais = QString::fromUtf8(l.francais);
    const TraductionAudio r{.audio = "a", .langue = QString::fromUtf8(l.langue), .passages = {{0, 1, {v}}}};
    EXPECT_EQ(r.langueTexte(), QString::fromUtf8(l.attendu)) << l.langue << " " << l.francais;
  }
  EXPECT_EQ((TraductionAudio{.audio = "a", .langue = "en"}).langueTexte(), "fr");
}

TEST(Traduction, CopiesChangeOnlyWhatIsGiven) {
  const TraductionAudio t{.audio = "a", .langue = "fr", .duree = 10, .passages = {{0, 10, {}}}, .versee = "d"};
  EXPECT_EQ(t.copier({}), t);
  const TraductionAudio c = t.copier({.duree = 20, .langue = "en"});
  EXPECT_EQ(c.duree, 20);
  EXPECT_EQ(c.langue, "en");
  EXPECT_EQ(c.passages, t.passages);
  EXPECT_EQ(c.versee, "d");
  EXPECT_EQ(t.copier({.versee = "e"}).versee, "e");

  Traduction v = version("texte", true);
  v.note = "n";
  // The arguments are by position: review, French, text. What is not given, or given as
  // std::nullopt, keeps its value, so the note survives here.
  const Traduction relue = v.copier(false, QStringLiteral("français"));
  EXPECT_FALSE(relue.relue);
  EXPECT_EQ(relue.francais, "français");
  EXPECT_EQ(relue.texte, "texte");
  EXPECT_EQ(relue.note, "n");
  EXPECT_EQ(v.copier(true, std::nullopt, QStringLiteral("autre")).texte, "autre");
  EXPECT_EQ(PassageAudio({5, 9, {v}}).avec({}), (PassageAudio{5, 9, {}}));
}

TEST(Traduction, SimilarityAndDisagreement) {
  // The measure is the words shared over the distinct words of both texts, taken as sets. "le
  // marché du riz" and "le prix du riz" share le, du and riz out of five words: 3 / 5 = 0.6. Order
  // and repetition do not count, and two texts without words are alike at 1.0.
  const struct {
    const char* a;
    const char* b;
    double ressemblance;
  } cas[] = {
      {"Le CAFÉ est très bon", "le cafe est tres bon a", 1.0},  // case, accents and one-letter words
      {"", "   ", 1.0},
      {"le marché du riz", "le prix du riz", 0.6},
      {"Il est venu hier", "Elle partira demain", 0.0},
      {"œuvre", "oeuvre", 1.0},
      // Arabic has words: three shared out of seven.
      {"ذهبت إلى السوق اليوم صباحا", "ذهبت إلى السوق مساء أمس", 3.0 / 7.0},
      {"ذهبت إلى السوق", "ذهبت إلى السوق", 1.0},
      {"اليوم", "", 0.0},
      {"12 ans, 2024", "2024 — 12 ans", 1.0},
  };
  for (const auto& c : cas) {
    const QString a = QString::fromUtf8(c.a);
    const QString b = QString::fromUtf8(c.b);
    EXPECT_DOUBLE_EQ(traduction::ressemblance(a, b), c.ressemblance) << c.a << " | " << c.b;
    const PassageAudio p{0, 1, {version(c.a), version(c.b)}};
    const bool blancs = a.trimmed().isEmpty() || b.trimmed().isEmpty();
    // Disagreement starts strictly below 0.5: 3 / 7 is one, 0.6 is not. The blank test comes on
    // top, because a word against an empty text scores 0.0 and would otherwise count as a
    // disagreement.
    EXPECT_EQ(p.ecart(), !blancs && c.ressemblance < 0.5) << c.a << " | " << c.b;
  }
  // The apostrophe separates words, and the single letters it leaves (l, d) are dropped along with
  // "à". Digits and letters stay together in "12h30".
  EXPECT_EQ(traduction::mots(QStringLiteral("L'école, à 12h30 : d'accord ?")),
            (QSet<QString>{"ecole", "12h30", "accord"}));
  // Arabic vowel marks neither split a word nor get folded away, unlike French accents; the
  // one-letter "و" is dropped.
  EXPECT_EQ(traduction::mots(QString::fromUtf8("مَدْرَسَة و بيت")), (QSet<QString>{QString::fromUtf8("مَدْرَسَة"), "بيت"}));

  // One version: no disagreement; blank versions never disagree.
  EXPECT_FALSE((PassageAudio{0, 1, {version("un deux")}}).ecart());
  const PassageAudio arabe{0, 1, {version("ذهبت إلى السوق"), version("أكلت الخبز صباحا")}};
  EXPECT_TRUE(arabe.ecart());
  // The middle passage has a blank version and does not count, hence two out of three.
  const TraductionAudio t{.audio = "a", .passages = {arabe, {1, 2, {version("x"), version("")}}, arabe}};
  EXPECT_EQ(t.ecarts(), 2);
}

TEST(Traduction, SearchMatchesTheStartOfWords) {
  const QStringList textes{"Entretien au marché", "Quartier Treichville, 12h30", "Éwé", "ذهبت إلى السوق"};
  // Each word of the search must begin some word of some text, and different words may be found in
  // different texts: "marche quart" takes one from each of the first two. "30" fails because
  // "12h30" is a single word. One-letter words count here, unlike in mots, and a search without
  // any word matches everything.
  const struct {
    const char* recherche;
    bool correspond;
  } cas[] = {
      {"quart", true},  {"QUARTIER", true}, {"tier", false},          {"12", true},
      {"30", false},    {"ewe", true},      {"ÉWÉ", true},            {"marche quart", true},
      {"marche xyz", false},                {"", true},               {" ?! … ", true},
      {"السو", true},   {"وق", false},      {"m", true},              {"treichville12", false},
  };
  for (const auto& c : cas)
    EXPECT_EQ(traduction::audioCorrespond(QString::fromUtf8(c.recherche), textes), c.correspond) << c.recherche;
  EXPECT_FALSE(traduction::audioCorrespond("marche", {}));
  EXPECT_TRUE(traduction::audioCorrespond("", {}));
}

}  // namespace
}  // namespace tessamuro
