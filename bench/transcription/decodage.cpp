// Decoding with the speech-to-text library as the program calls it (opened
// by path, 8 threads at most), on whisper.cpp's own test model (the real
// tiny model's shape and vocabulary, random weights) and its 11 s of speech,
// once and eleven times in a row (two minutes). Counters: "s_par_s_audio",
// the seconds of decoding per second of audio (its inverse is how many times
// faster than real time); "pic_Mo", the peak resident memory of one decoding
// in a child process of its own, its samples included; "processeur_s", that
// child's processor time. The test model decodes like the real tiny one but
// says nothing: the base model the program downloads is about three times
// slower per second of audio.
#include "audio/transcription_c.h"
#include "processus_enfant.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

tessamuro_transcrire_fn fonction() {
  static void* handle = dlopen(TM_BIBLIOTHEQUE_TRANSCRIPTION, RTLD_NOW | RTLD_LOCAL);
  return handle ? reinterpret_cast<tessamuro_transcrire_fn>(dlsym(handle, TESSAMURO_TRANSCRIRE_SYMBOLE)) : nullptr;
}

// The 16-bit samples after a 44-byte header (the layout of jfk.wav), as reals.
std::vector<float> parole(int repetitions) {
  std::ifstream f(TM_ECHANTILLON_ESSAI, std::ios::binary);
  const std::vector<char> o{std::istreambuf_iterator<char>(f), {}};
  std::vector<float> une;
  for (std::size_t i = 44; i + 1 < o.size(); i += 2) {
    std::int16_t s = 0;
    std::memcpy(&s, o.data() + i, 2);
    une.push_back(float(s) / 32768.0f);
  }
  std::vector<float> toutes;
  toutes.reserve(une.size() * std::size_t(repetitions));
  for (int r = 0; r < repetitions; ++r) toutes.insert(toutes.end(), une.begin(), une.end());
  return toutes;
}

int decoder(const std::vector<float>& audio, int* segments) {
  const int fils = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
  return fonction()(TM_MODELE_ESSAI, audio.data(), std::int32_t(audio.size()), "en", fils,
                    [](void* c, std::int64_t, std::int64_t, const char*) { ++*static_cast<int*>(c); }, segments);
}

void BM_Decoder(benchmark::State& etat) {
  if (!fonction()) {
    etat.SkipWithError("library not loaded");
    return;
  }
  const std::vector<float> audio = parole(int(etat.range(0)));
  const double secondesAudio = double(audio.size()) / 16000.0;
  int segments = 0;
  for (auto _ : etat) {
    if (decoder(audio, &segments) != 0) {
      etat.SkipWithError("decoding failed");
      return;
    }
  }
  const auto mesure = processus_enfant::executer(
      [&] {
        int n = 0;
        return std::to_string(decoder(audio, &n));
      },
      600, rlim_t{8} << 30);
  etat.counters["s_par_s_audio"] =
      benchmark::Counter(secondesAudio, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  etat.counters["pic_Mo"] = double(mesure.pic_ko) / 1024.0;
  etat.counters["processeur_s"] = mesure.processeur;
  etat.counters["audio_s"] = secondesAudio;
}
// Decoding runs on several threads: the rate is of elapsed time.
BENCHMARK(BM_Decoder)->Arg(1)->Arg(11)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
