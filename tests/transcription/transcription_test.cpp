// The speech-to-text library as the program uses it: opened by path, its one
// function resolved by name, on whisper.cpp's own test model (the real file
// format and vocabulary, random weights: it decodes to the end and says
// nothing meaningful) and 11 s of English speech. Damaged and truncated model
// files are refused without a crash, and a long silence decodes to its end.
#include "audio/transcription_c.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TM_SOUS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TM_SOUS_ASAN 1
#endif
#endif

namespace {

std::vector<char> lire(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

void ecrire(const std::string& chemin, const std::vector<char>& octets) {
  std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
  f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
}

std::uint32_t mot(const std::vector<char>& o, std::size_t p) {
  std::uint32_t v = 0;
  std::memcpy(&v, o.data() + p, 4);
  return v;
}

// The samples of a 16-bit PCM WAV file as reals in -1..1.
std::vector<float> echantillonsWav(const std::string& chemin) {
  const std::vector<char> o = lire(chemin);
  std::vector<float> r;
  for (std::size_t p = 12; p + 8 <= o.size();) {
    const std::uint32_t taille = mot(o, p + 4);
    if (std::memcmp(o.data() + p, "data", 4) == 0) {
      for (std::size_t i = p + 8; i + 1 < o.size() && i + 1 < p + 8 + taille; i += 2) {
        std::int16_t s = 0;
        std::memcpy(&s, o.data() + i, 2);
        r.push_back(float(s) / 32768.0f);
      }
      break;
    }
    p += 8 + taille + (taille & 1);
  }
  return r;
}

struct Segment {
  std::int64_t debut, fin;
  std::string texte;
};

void recevoir(void* contexte, std::int64_t debut, std::int64_t fin, const char* texte) {
  static_cast<std::vector<Segment>*>(contexte)->push_back({debut, fin, texte});
}

class Bibliotheque : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    handle = dlopen(TM_BIBLIOTHEQUE_TRANSCRIPTION, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    transcrire = reinterpret_cast<tessamuro_transcrire_fn>(dlsym(handle, TESSAMURO_TRANSCRIRE_SYMBOLE));
    ASSERT_NE(transcrire, nullptr);
  }

  void SetUp() override {
    ASSERT_NE(transcrire, nullptr);
    dossier = ::testing::TempDir() + "transcription-" + std::to_string(getpid());
    ASSERT_EQ(system(("mkdir -p '" + dossier + "'").c_str()), 0);
  }
  void TearDown() override { (void)system(("rm -rf '" + dossier + "'").c_str()); }

  static bool avecFichiersEssai() { return std::strlen(TM_MODELE_ESSAI) > 0; }

  int appeler(const std::string& modele, const std::vector<float>& audio, const char* langue = "en", int fils = 4) {
    segments.clear();
    return transcrire(modele.c_str(), audio.data(), static_cast<std::int32_t>(audio.size()), langue, fils, recevoir,
                      &segments);
  }

  inline static void* handle = nullptr;
  inline static tessamuro_transcrire_fn transcrire = nullptr;
  std::string dossier;
  std::vector<Segment> segments;
};

TEST_F(Bibliotheque, TheTestModelDecodesSpeechToItsEnd) {
  if (!avecFichiersEssai()) GTEST_SKIP() << "whisper.cpp's test files are not in its sources";
  const std::vector<float> audio = echantillonsWav(TM_ECHANTILLON_ESSAI);
  ASSERT_EQ(audio.size(), 176000u);  // 11 s at 16 kHz
  EXPECT_EQ(appeler(TM_MODELE_ESSAI, audio), 0);
  // Random weights may say anything, but within the audio, in hundredths of a second.
  for (const Segment& s : segments) {
    EXPECT_LE(0, s.debut);
    EXPECT_LE(s.debut, s.fin);
    EXPECT_LE(s.fin, 1100 + 100);
  }
}

TEST_F(Bibliotheque, NoSamplesDecodeNothing) {
  if (!avecFichiersEssai()) GTEST_SKIP() << "whisper.cpp's test files are not in its sources";
  EXPECT_EQ(appeler(TM_MODELE_ESSAI, {}), 0);
  EXPECT_TRUE(segments.empty());
  // The model is still checked first.
  EXPECT_EQ(appeler(dossier + "/absent.bin", {}), TESSAMURO_TRANSCRIPTION_MODELE_REFUSE);
}

TEST_F(Bibliotheque, AMissingModelOrABadRequestIsRefused) {
  const std::vector<float> seconde(16000, 0.0f);
  EXPECT_EQ(appeler(dossier + "/absent.bin", seconde), TESSAMURO_TRANSCRIPTION_MODELE_REFUSE);
  EXPECT_EQ(appeler(dossier, seconde), TESSAMURO_TRANSCRIPTION_MODELE_REFUSE);  // a folder
  EXPECT_EQ(transcrire(nullptr, seconde.data(), 16000, "fr", 1, recevoir, &segments),
            TESSAMURO_TRANSCRIPTION_ARGUMENT_INVALIDE);
  EXPECT_EQ(transcrire("m.bin", nullptr, 16000, "fr", 1, recevoir, &segments),
            TESSAMURO_TRANSCRIPTION_ARGUMENT_INVALIDE);
  EXPECT_EQ(transcrire("m.bin", seconde.data(), -1, "fr", 1, recevoir, &segments),
            TESSAMURO_TRANSCRIPTION_ARGUMENT_INVALIDE);
  EXPECT_EQ(transcrire("m.bin", seconde.data(), 16000, "fr", 1, nullptr, nullptr),
            TESSAMURO_TRANSCRIPTION_ARGUMENT_INVALIDE);
  if (!avecFichiersEssai()) return;
  EXPECT_EQ(appeler(TM_MODELE_ESSAI, seconde, "xx"), TESSAMURO_TRANSCRIPTION_ARGUMENT_INVALIDE);
  EXPECT_EQ(appeler(TM_MODELE_ESSAI, seconde, ""), TESSAMURO_TRANSCRIPTION_ARGUMENT_INVALIDE);
  EXPECT_TRUE(segments.empty());
}

// Puts a 32-bit value at a byte offset.
std::vector<char> avec(std::vector<char> o, std::size_t p, std::int32_t valeur) {
  std::memcpy(o.data() + p, &valeur, 4);
  return o;
}

std::vector<char> tronque(std::vector<char> o, std::size_t taille) {
  o.resize(taille);
  return o;
}

std::vector<char> suivi(std::vector<char> o, const std::vector<std::int32_t>& mots, const std::string& reste = "") {
  for (const std::int32_t m : mots) o.insert(o.end(), reinterpret_cast<const char*>(&m), reinterpret_cast<const char*>(&m) + 4);
  o.insert(o.end(), reste.begin(), reste.end());
  return o;
}

TEST_F(Bibliotheque, DamagedOrTruncatedModelsAreRefused) {
  if (!avecFichiersEssai()) GTEST_SKIP() << "whisper.cpp's test files are not in its sources";
  const std::vector<char> bon = lire(TM_MODELE_ESSAI);
  ASSERT_EQ(bon.size(), 575451u);
  // Offsets in the header: magic, then n_vocab, n_audio_ctx, n_audio_state,
  // n_audio_head, n_audio_layer, n_text_ctx, n_text_state, n_text_head,
  // n_text_layer, n_mels, ftype; then the filter bank's n_mel and n_fft.
  const struct {
    const char* nom;
    std::vector<char> octets;
    // Refused by whisper.cpp itself, which then leaks the tensors it had
    // allocated (whisper.cpp 1.9.3): left out under LeakSanitizer.
    bool refusParWhisper = false;
  } cas[] = {
      {"empty", {}},
      {"magic only", tronque(bon, 4)},
      {"cut in the header", tronque(bon, 30)},
      {"cut in the mel filters", tronque(bon, 40000)},
      // whisper.cpp alone takes this one for a model without weights.
      {"cut in the vocabulary", tronque(bon, 300000)},
      {"one byte short", tronque(bon, bon.size() - 1)},
      {"another magic", avec(bon, 0, 0x46464952)},
      {"unknown vocabulary size", avec(bon, 4, 99999)},
      {"unknown weight type", avec(bon, 44, 5)},
      {"negative weight type", avec(bon, 44, -1)},
      {"audio width not that of the text", avec(bon, 12, 512)},
      {"heads not dividing the width", avec(bon, 16, 7)},
      {"mel bands unlike the header's", avec(bon, 48, 128)},
      {"a vocabulary larger than the header's", avec(bon, 4 + 44 + 8 + 80 * 201 * 4, 60000)},
      {"a token longer than its file", avec(bon, 4 + 44 + 8 + 80 * 201 * 4 + 4, 0x7fffffff)},
      {"trailing bytes", suivi(bon, {7})},
      {"a tensor of an unknown type", suivi(bon, {1, 4, 99, 8}, "nom?")},
      {"a tensor with a huge name", suivi(bon, {1, 0x40000000, 0, 8}, "nom?")},
      {"a tensor past the end", suivi(bon, {2, 4, 0, 384, 384}, "nom?")},
      {"a tensor of whisper.cpp's kind but unknown name", suivi(bon, {1, 4, 0, 2}, std::string("inco") + std::string(8, '\0')),
       true},
      {"a sound file", lire(TM_ECHANTILLON_ESSAI)},
  };
  const std::vector<float> seconde(16000, 0.0f);
  const std::string chemin = dossier + "/abime.bin";
  for (const auto& c : cas) {
#ifdef TM_SOUS_ASAN
    if (c.refusParWhisper) continue;
#endif
    ecrire(chemin, c.octets);
    EXPECT_EQ(appeler(chemin, seconde), TESSAMURO_TRANSCRIPTION_MODELE_REFUSE) << c.nom;
    EXPECT_TRUE(segments.empty()) << c.nom;
  }
  // The untouched copy loads: the cases above differ from it only by their damage.
  ecrire(chemin, bon);
  EXPECT_EQ(appeler(chemin, {}), 0);
}

// The header's shape fields (offsets in the header above).
struct FormeModele {
  std::int32_t vocabulaire, largeur, tetes, couchesAudio, couchesTexte, mels;
};

std::vector<char> enForme(std::vector<char> o, const FormeModele& f) {
  for (const auto& [p, v] : {std::pair{4, f.vocabulaire}, {12, f.largeur}, {16, f.tetes}, {20, f.couchesAudio},
                             {28, f.largeur}, {32, f.tetes}, {36, f.couchesTexte}, {40, f.mels}})
    o = avec(std::move(o), static_cast<std::size_t>(p), v);
  return o;
}

// Only the shapes of the published models are taken: whisper.cpp aborts on
// some others (64 or 128 layers, a width of 8192) or reads past its memory
// (8192 wide and 128 layers deep), which would end the whole program. The
// test model carries no weights, so a published shape loads without them.
TEST_F(Bibliotheque, ShapesOutsideThePublishedModelsAreRefused) {
  if (!avecFichiersEssai()) GTEST_SKIP() << "whisper.cpp's test files are not in its sources";
  const std::vector<char> bon = lire(TM_MODELE_ESSAI);
  const struct {
    const char* nom;
    FormeModele forme;
  } refusees[] = {
      {"64 layers", {51865, 384, 6, 64, 64, 80}},
      {"128 layers", {51865, 384, 6, 128, 128, 80}},
      {"8192 wide", {51865, 8192, 128, 4, 4, 80}},
      {"8192 wide, 128 layers", {51865, 8192, 128, 128, 128, 80}},
      {"tiny's layers at base's width", {51865, 512, 8, 4, 4, 80}},
      {"tiny's width with 12 heads", {51865, 384, 12, 4, 4, 80}},
      {"base's encoder with tiny's decoder", {51865, 512, 8, 6, 4, 80}},
      {"more text layers than audio layers", {51865, 1280, 20, 4, 32, 80}},
      {"large-v3's vocabulary on tiny", {51866, 384, 6, 4, 4, 80}},
  };
  const std::vector<float> seconde(16000, 0.0f);
  const std::string chemin = dossier + "/forme.bin";
  for (const auto& c : refusees) {
    ecrire(chemin, enForme(bon, c.forme));
    EXPECT_EQ(appeler(chemin, seconde), TESSAMURO_TRANSCRIPTION_MODELE_REFUSE) << c.nom;
    EXPECT_TRUE(segments.empty()) << c.nom;
  }
  // The test model given base's shape, and as an English-only model, loads.
  for (const FormeModele& forme : {FormeModele{51865, 512, 8, 6, 6, 80}, FormeModele{51864, 384, 6, 4, 4, 80}}) {
    ecrire(chemin, enForme(bon, forme));
    EXPECT_EQ(appeler(chemin, {}), 0) << forme.largeur << " wide, vocabulary " << forme.vocabulaire;
  }
}

// Peak resident memory in kB since the last reset (Linux's VmHWM).
long picMemoireKo() {
  std::ifstream f("/proc/self/status");
  std::string ligne;
  while (std::getline(f, ligne))
    if (ligne.rfind("VmHWM:", 0) == 0) return std::stol(ligne.substr(6));
  return -1;
}

// Minutes of decoding: run on its own by the release tests (CTest's
// "transcription.deux_heures"), never under AddressSanitizer.
TEST_F(Bibliotheque, DISABLED_TwoHoursOfSilenceDecodeToTheirEnd) {
#ifdef TM_SOUS_ASAN
  GTEST_SKIP() << "too slow under AddressSanitizer";
#endif
  if (!avecFichiersEssai()) GTEST_SKIP() << "whisper.cpp's test files are not in its sources";
  const std::vector<float> silence(std::size_t(2) * 3600 * 16000, 0.0f);
  std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
  const long avant = picMemoireKo();
  const auto debut = std::chrono::steady_clock::now();
  EXPECT_EQ(appeler(TM_MODELE_ESSAI, silence, "en", 8), 0);
  const double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  const long pic = picMemoireKo();
  std::cout << "2 h of silence: " << secondes << " s, peak " << pic / 1024 << " MB resident (" << avant / 1024
            << " MB before, of which " << silence.size() * sizeof(float) / (1024 * 1024) << " MB of samples), "
            << segments.size() << " segments\n";
  RecordProperty("secondes", std::to_string(secondes));
  RecordProperty("pic_mo", std::to_string(pic / 1024));
  for (const Segment& s : segments) EXPECT_LE(s.fin, 2 * 3600 * 100 + 100);
}

}  // namespace
