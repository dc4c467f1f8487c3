// The parameterised messages in both languages, with the plural cases 0, 1 and 2.
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <functional>
#include <stdexcept>

namespace tessamuro {
namespace {

// The locale is built from a language without a chosen territory; the lookup goes by language, as
// the tests on fr_BE and en_AU below confirm.
const AppLocalizations& fr() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::French)); }
const AppLocalizations& en() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::English)); }

// One row describes one call and its text in both languages, so a translation that lags behind its
// counterpart fails in the same place.
struct Cas {
  // By custom the message followed by its arguments, as in donneesEtat_0_1 for donneesEtat(0, 1).
  // It also names the test, so it must be unique and free of spaces, accents and punctuation other
  // than the underscore.
  const char* nom;
  // Takes the messages as an argument instead of capturing them, so that the same call with the
  // same values can be run once in French and once in English.
  std::function<QString(const AppLocalizations&)> message;
  const char* francais;
  const char* anglais;
};

class Messages : public ::testing::TestWithParam<Cas> {};

// Both checks are EXPECT, so a wrong French text does not hide a wrong English one.
TEST_P(Messages, DonneLeTexteDeChaqueLangue) {
  const Cas& cas = GetParam();
  // The expected text is decoded from UTF-8 explicitly, as it holds accents, guillemets and middle
  // dots; the comparison is exact, spaces and punctuation included.
  EXPECT_EQ(cas.message(fr()), QString::fromUtf8(cas.francais)) << cas.nom;
  EXPECT_EQ(cas.message(en()), QString::fromUtf8(cas.anglais)) << cas.nom;
}

using L = const AppLocalizations&;

// Counts of 0, 1 and 2 are used because the forms change there: French has the singular for 0 and
// 1, English for 1 alone. Some messages replace zero by words ("Aucune réponse"), others state it
// ("0 ligne"), so a new message needs its own zero row. Counts are written without grouping, as
// 1000000 shows. Text arguments go in unchanged: "1,5" keeps its comma in English, and the "{n}"
// inside the fichesNote argument is not taken for a placeholder. Argument order may differ from
// reading order: supprimerTexte takes the count first but shows the name first.
const Cas cas[] = {
    {"donneesEtat_0_1", [](L l) { return l.donneesEtat(0, 1); },
     "Aucune réponse · 1 variable", "No responses · 1 variable"},
    {"donneesEtat_1_0", [](L l) { return l.donneesEtat(1, 0); },
     "1 réponse · aucune variable", "1 response · no variables"},
    {"donneesEtat_2_2", [](L l) { return l.donneesEtat(2, 2); },
     "2 réponses · 2 variables", "2 responses · 2 variables"},
    // French puts 0 with 1 and states the count: never "1 ligne" for an empty table.
    {"importResume_0_0", [](L l) { return l.importResume(0, 0); },
     "0 ligne · 0 colonne", "0 rows · 0 columns"},
    {"importResume_1_1", [](L l) { return l.importResume(1, 1); },
     "1 ligne · 1 colonne", "1 row · 1 column"},
    {"importResume_2_1000000", [](L l) { return l.importResume(2, 1000000); },
     "2 lignes · 1000000 colonnes", "2 rows · 1000000 columns"},
    {"analyseEtat_12_0", [](L l) { return l.analyseEtat(12, 0); },
     "12 réponses · aucun filtre", "12 responses · no filter"},
    {"analyseEtat_0_1", [](L l) { return l.analyseEtat(0, 1); },
     "Aucune réponse · 1 filtre", "No responses · 1 filter"},
    {"analyseEtat_1_3", [](L l) { return l.analyseEtat(1, 3); },
     "1 réponse · 3 filtres", "1 response · 3 filters"},
    {"analyseExtremes_0", [](L l) { return l.analyseExtremes(0, "1,5", "9,5"); },
     "0 valeur extrême, hors de l'intervalle de 1,5 à 9,5.",
     "0 outliers, outside the range 1,5 to 9,5."},
    {"analyseExtremes_1", [](L l) { return l.analyseExtremes(1, "-2", "7.25"); },
     "1 valeur extrême, hors de l'intervalle de -2 à 7.25.",
     "1 outlier, outside the range -2 to 7.25."},
    {"analyseExtremes_2", [](L l) { return l.analyseExtremes(2, "a", "b"); },
     "2 valeurs extrêmes, hors de l'intervalle de a à b.", "2 outliers, outside the range a to b."},
    {"xlsformResume_0_2", [](L l) { return l.xlsformResume(0, 2); },
     "0 question · 2 sections", "0 questions · 2 sections"},
    {"xlsformResume_1_1", [](L l) { return l.xlsformResume(1, 1); },
     "1 question · 1 section", "1 question · 1 section"},
    {"codageEtat_0_0", [](L l) { return l.codageEtat(0, 0); },
     "Aucun document · aucun passage codé", "No document · no coded passage"},
    {"codageEtat_1_2", [](L l) { return l.codageEtat(1, 2); },
     "1 document · 2 passages codés", "1 document · 2 coded passages"},
    {"codageQdaImporte_2_0_1", [](L l) { return l.codageQdaImporte(2, 0, 1); },
     "Importé : 2 documents, aucun code nouveau, 1 passage codé.",
     "Imported: 2 documents, no new code, 1 coded passage."},
    {"codageQdaImporte_0_1_2", [](L l) { return l.codageQdaImporte(0, 1, 2); },
     "Importé : aucun document, 1 code nouveau, 2 passages codés.",
     "Imported: no document, 1 new code, 2 coded passages."},
    {"fichesNote", [](L l) { return l.fichesNote("absent {n} \\ \"x\""); },
     "Note de l'enquêteur : absent {n} \\ \"x\"", "Interviewer's note: absent {n} \\ \"x\""},
    {"supprimerTexte_0", [](L l) { return l.supprimerTexte(0, "Enquête"); },
     "Le projet « Enquête » et toutes ses données seront effacés de cet appareil. Cette action ne peut pas être annulée.",
     "The project “Enquête” and all its data will be erased from this device. This cannot be undone."},
    {"supprimerTexte_1", [](L l) { return l.supprimerTexte(1, "Enquête"); },
     "Le projet « Enquête » et toutes ses données seront effacés de cet appareil, dont 1 réponse. Cette action ne peut pas être annulée.",
     "The project “Enquête” and all its data will be erased from this device, including 1 response. This cannot be undone."},
    {"supprimerTexte_2", [](L l) { return l.supprimerTexte(2, "Enquête"); },
     "Le projet « Enquête » et toutes ses données seront effacés de cet appareil, dont 2 réponses. Cette action ne peut pas être annulée.",
     "The project “Enquête” and all its data will be erased from this device, including 2 responses. This cannot be undone."},
    {"bouleResume_3_0", [](L l) { return l.bouleResume(3, 0); },
     "3 germes, 0 vague au plus.", "3 seeds, up to 0 waves."},
    {"bouleResume_3_2", [](L l) { return l.bouleResume(3, 2); },
     "3 germes, 2 vagues au plus.", "3 seeds, up to 2 waves."},
    {"bouleResume_0_1", [](L l) { return l.bouleResume(0, 1); },
     "0 germe, 1 vague au plus.", "0 seeds, up to 1 wave."},
    {"bouleResume_1_1", [](L l) { return l.bouleResume(1, 1); },
     "1 germe, 1 vague au plus.", "1 seed, up to 1 wave."},
    {"sortiePage", [](L l) { return l.sortiePage(3, 12); }, "Page 3 sur 12", "Page 3 of 12"},
    {"sortiePied", [](L l) { return l.sortiePied("Santé", "2"); },
     "Questionnaire Santé · version 2", "Questionnaire Santé · version 2"},
    {"fichesPdfPied", [](L l) { return l.fichesPdfPied(1, 1); },
     "Réponses recueillies avec Tessamuro · page 1 sur 1",
     "Answers collected with Tessamuro · page 1 of 1"},
    {"papEtatMasque_2_1_0", [](L l) { return l.papEtatMasque(2, 1, 0); },
     "2 pages · 1 cases · aucune zone d'écriture", "2 pages · 1 boxes · no writing area"},
    {"papEtatMasque_1_40_1", [](L l) { return l.papEtatMasque(1, 40, 1); },
     "1 page · 40 cases · 1 zone d'écriture", "1 page · 40 boxes · 1 writing area"},
    {"papEtatMasque_0_0_2", [](L l) { return l.papEtatMasque(0, 0, 2); },
     "0 page · 0 cases · 2 zones d'écriture", "0 pages · 0 boxes · 2 writing areas"},
    {"indicNpsPhrase_1", [](L l) { return l.indicNpsPhrase("1", "100 %", "0", "0 %", "0", "0 %", 1); },
     "1 promoteurs (100 %), 0 passifs (0 %) et 0 détracteurs (0 %), sur 1 réponse.",
     "1 promoters (100 %), 0 passives (0 %) and 0 detractors (0 %), out of 1 answer."},
    {"indicNpsPhrase_0", [](L l) { return l.indicNpsPhrase("0", "", "0", "", "0", "", 0); },
     "0 promoteurs (), 0 passifs () et 0 détracteurs (), sur 0 réponse.",
     "0 promoters (), 0 passives () and 0 detractors (), out of 0 answers."},
    {"indicNpsPhrase_2", [](L l) { return l.indicNpsPhrase("2", "a", "0", "b", "0", "c", 2); },
     "2 promoteurs (a), 0 passifs (b) et 0 détracteurs (c), sur 2 réponses.",
     "2 promoters (a), 0 passives (b) and 0 detractors (c), out of 2 answers."},
    {"tradTranscriptionsFaites_0", [](L l) { return l.tradTranscriptionsFaites(0, 4); },
     "Aucun audio n'a pu être transcrit sur 4.", "No recording could be transcribed out of 4."},
    {"tradTranscriptionsFaites_1", [](L l) { return l.tradTranscriptionsFaites(1, 4); },
     "1 audio transcrit sur 4, à relire.", "1 recording transcribed out of 4, to review."},
    {"tradTranscriptionsFaites_2", [](L l) { return l.tradTranscriptionsFaites(2, 4); },
     "2 audios transcrits sur 4, à relire.", "2 recordings transcribed out of 4, to review."},
    {"pdfTropDePages", [](L l) { return l.pdfTropDePages(1000, 200); },
     "Ce PDF a 1000 pages : Tessamuro en lit 200 au plus par document. Découpez-le en plusieurs fichiers, puis "
     "joignez-les.",
     "This PDF has 1000 pages: Tessamuro reads at most 200 per document. Split it into several files, then attach "
     "them."},
    {"pdfTropLourd_1", [](L l) { return l.pdfTropLourd(1, 640, 4); },
     "La première page de ce PDF demande plus de mémoire ou de temps que Tessamuro n'en accorde à une page (640 Mo, "
     "4 s) : ce n'est sans doute pas un questionnaire numérisé. Numérisez de nouveau les feuilles, ou joignez-les en "
     "photos.",
     "The first page of this PDF needs more memory or time than Tessamuro gives a page (640 MB, 4 s): it is probably "
     "not a scanned questionnaire. Scan the sheets again, or attach them as photos."},
    {"pdfTropLourd_3", [](L l) { return l.pdfTropLourd(3, 640, 4); },
     "La page 3 de ce PDF demande plus de mémoire ou de temps que Tessamuro n'en accorde à une page (640 Mo, 4 s) : "
     "ce n'est sans doute pas un questionnaire numérisé. Numérisez de nouveau les feuilles, ou joignez-les en photos.",
     "Page 3 of this PDF needs more memory or time than Tessamuro gives a page (640 MB, 4 s): it is probably not a "
     "scanned questionnaire. Scan the sheets again, or attach them as photos."},
};

// ValuesIn takes the whole array, so a row added to the table becomes a test without any other
// change. The lambda names it after the row instead of its index, which keeps a test's name stable
// when rows are inserted above it.
INSTANTIATE_TEST_SUITE_P(Table, Messages, ::testing::ValuesIn(cas),
                         [](const auto& info) { return std::string(info.param.nom); });

// The territory plays no part: fr_CA and en_GB are supported although the messages exist just for
// French and English as languages.
TEST(Localisations, LeChargeurNePrendQueLeFrancaisEtLAnglais) {
  EXPECT_TRUE(AppLocalizations::supporte(QLocale("fr_CA")));
  EXPECT_TRUE(AppLocalizations::supporte(QLocale("en_GB")));
  EXPECT_FALSE(AppLocalizations::supporte(QLocale("pt_BR")));
  // The name given back is that of the messages, "fr", and not the "fr_BE" that was asked for.
  EXPECT_EQ(app_localizations::lookupAppLocalizations(QLocale("fr_BE")).localeName(), "fr");
  EXPECT_EQ(app_localizations::lookupAppLocalizations(QLocale("en_AU")).localeName(), "en");
  // The pointer form of dynamic_cast gives null on a mismatch, so a lookup returning the wrong
  // language's class shows as a failed check and not as an exception.
  EXPECT_NE(dynamic_cast<const AppLocalizationsFr*>(&fr()), nullptr);
  EXPECT_NE(dynamic_cast<const AppLocalizationsEn*>(&en()), nullptr);
  // An unsupported language is an error for this lookup; it does not fall back to English. The
  // fallback belongs to localeDesLanguesPreferees, tested next, so a caller holding an arbitrary
  // locale must check supporte or choose through that function first.
  EXPECT_THROW(app_localizations::lookupAppLocalizations(QLocale("pt_PT")), std::invalid_argument);
}

TEST(Localisations, SansLangueChoisieLaPremiereLangueDuSystemePriseEnChargeDecide) {
  using app_localizations::localeDesLanguesPreferees;
  // The list is read in order of preference: de-DE is skipped as unsupported, then fr-CH is taken
  // before en-US is considered. Having English in the list does not outweigh an earlier French
  // entry.
  EXPECT_EQ(localeDesLanguesPreferees({"de-DE", "fr-CH", "en-US"}).language(), QLocale::French);
  // Both entries are supported here, so position alone decides; a search that tried French first
  // would wrongly answer French.
  EXPECT_EQ(localeDesLanguesPreferees({"en-GB", "fr-FR"}).language(), QLocale::English);
  // Portuguese or German alone: English, the first supported locale.
  EXPECT_EQ(localeDesLanguesPreferees({"pt-BR"}).language(), QLocale::English);
  // A bare language code without territory must be read as well as the longer tags above.
  EXPECT_EQ(localeDesLanguesPreferees({"de"}).language(), QLocale::English);
  // An empty list is a valid input and gives English too, without throwing.
  EXPECT_EQ(localeDesLanguesPreferees({}).language(), QLocale::English);
}

// The installed messages are state shared by the whole process, so the order of the steps matters:
// the first check holds just as long as nothing run earlier in this process has installed French.
TEST(Localisations, LeTestDuFrancaisSuitLesMessagesEnVigueur) {
  EXPECT_FALSE(AppLocalizations::of().francais());  // English until installed
  AppLocalizations::installer(fr());
  EXPECT_TRUE(AppLocalizations::of().francais());
  // texte takes the French wording first and the English second, and picks by the installed
  // messages. Swapping the arguments at a call would compile and show the wrong language.
  EXPECT_EQ(AppLocalizations::of().texte("Ouvrir", "Open"), "Ouvrir");
  // Besides testing the switch back, this leaves English in force, the state that the first check
  // expects if the test is repeated in the same process, and that later tests find.
  AppLocalizations::installer(en());
  EXPECT_EQ(AppLocalizations::of().texte("Ouvrir", "Open"), "Open");
}

}  // namespace
}  // namespace tessamuro
