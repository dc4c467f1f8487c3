// The one function of the speech-to-text library: load the model into a new
// context, decode the whole audio with fixed parameters, hand each segment to
// the caller, release everything. Nothing crosses the C boundary: every
// failure, an exception included, is a non-zero return, and the context is
// freed on every path. whisper.cpp's log is silenced: the program's output is
// not the place for it.
#include "audio/transcription_c.h"
#include "modele.h"

#include <whisper.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <mutex>

namespace {

enum Retour : int {
  termine = 0,
  argumentInvalide = TESSAMURO_TRANSCRIPTION_ARGUMENT_INVALIDE,
  modeleRefuse = TESSAMURO_TRANSCRIPTION_MODELE_REFUSE,
  decodageEchoue = TESSAMURO_TRANSCRIPTION_DECODAGE_ECHOUE,
  erreurInterne = TESSAMURO_TRANSCRIPTION_ERREUR_INTERNE,
};

void silence(ggml_log_level, const char*, void*) {}

struct Liberation {
  void operator()(whisper_context* c) const { whisper_free(c); }
};

// The decoding parameters, every one set here rather than left to
// whisper.cpp's defaults, which change between versions.
whisper_full_params parametres(const char* langue, int fils) {
  whisper_full_params p = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  p.strategy = WHISPER_SAMPLING_GREEDY;
  p.n_threads = fils;
  p.n_max_text_ctx = 16384;
  p.offset_ms = 0;
  p.duration_ms = 0;
  p.translate = false;
  p.no_context = true;
  p.no_timestamps = false;
  p.single_segment = false;
  p.print_special = false;
  p.print_progress = false;
  p.print_realtime = false;
  p.print_timestamps = false;
  p.token_timestamps = true;
  p.thold_pt = 0.01f;
  p.thold_ptsum = 0.01f;
  p.max_len = 0;
  p.split_on_word = false;
  p.max_tokens = 0;
  p.debug_mode = false;
  p.audio_ctx = 0;
  p.tdrz_enable = false;
  p.suppress_regex = nullptr;
  p.initial_prompt = nullptr;
  p.carry_initial_prompt = false;
  p.prompt_tokens = nullptr;
  p.prompt_n_tokens = 0;
  p.language = langue;
  p.detect_language = false;
  p.suppress_blank = true;
  p.suppress_nst = false;
  p.temperature = 0.0f;
  p.max_initial_ts = 1.0f;
  p.length_penalty = -1.0f;
  p.temperature_inc = 0.2f;
  p.entropy_thold = 2.4f;
  p.logprob_thold = -1.0f;
  p.no_speech_thold = 0.6f;
  p.greedy.best_of = 5;
  p.beam_search.beam_size = 5;
  p.beam_search.patience = -1.0f;
  p.vad = false;
  p.vad_model_path = nullptr;
  p.vad_params.threshold = 0.5f;
  p.vad_params.min_speech_duration_ms = 250;
  p.vad_params.min_silence_duration_ms = 100;
  p.vad_params.speech_pad_ms = 30;
  // The field is a float: its largest finite value, no limit.
  p.vad_params.max_speech_duration_s = FLT_MAX;
  p.vad_params.samples_overlap = 0.1f;
  return p;
}

int transcrire(const char* modele, const float* echantillons, int32_t nombre, const char* langue, int32_t fils,
               tessamuro_segment_fn rappel, void* contexte) {
  if (!modele || !langue || !rappel || nombre < 0 || (nombre > 0 && !echantillons)) return argumentInvalide;
  // ggml built for x86-64 with AVX2 and FMA: on an older processor its first
  // such instruction would end the program.
#if defined(TM_GGML_AVX2) && defined(__x86_64__)
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return erreurInterne;
#endif
  // Without detection, an unknown code would become some other language's token.
  if (whisper_lang_id(langue) < 0) return argumentInvalide;
  static std::once_flag journal;
  std::call_once(journal, [] { whisper_log_set(silence, nullptr); });

  tessamuro::transcription::FichierModele fichier(modele);
  if (!fichier.verifier()) return modeleRefuse;
  whisper_context_params cp = whisper_context_default_params();
  cp.use_gpu = false;
  whisper_model_loader lecteur = fichier.lecteur();
  const std::unique_ptr<whisper_context, Liberation> ctx(whisper_init_with_params(&lecteur, cp));
  if (!ctx || fichier.lectureCourte()) return modeleRefuse;
  if (nombre == 0) return termine;  // nothing to decode

  const whisper_full_params p = parametres(langue, std::clamp<int32_t>(fils, 1, 8));
  if (whisper_full(ctx.get(), p, echantillons, nombre) != 0) return decodageEchoue;
  const int segments = whisper_full_n_segments(ctx.get());
  for (int i = 0; i < segments; ++i) {
    const char* texte = whisper_full_get_segment_text(ctx.get(), i);
    rappel(contexte, whisper_full_get_segment_t0(ctx.get(), i), whisper_full_get_segment_t1(ctx.get(), i),
           texte ? texte : "");
  }
  return termine;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int tessamuro_transcrire(const char* modele,
                                                                         const float* echantillons, int32_t nombre,
                                                                         const char* langue, int32_t fils,
                                                                         tessamuro_segment_fn rappel, void* contexte) {
  try {
    return transcrire(modele, echantillons, nombre, langue, fils, rappel, contexte);
  } catch (...) {
    return erreurInterne;
  }
}
