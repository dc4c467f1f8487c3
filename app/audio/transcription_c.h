/* The C interface of the speech-to-text library delivered beside the program:
   a thin layer of our own over whisper.cpp, so that the application never
   depends on the layout of whisper.cpp's structures, which change between
   versions. The library loads the model, decodes, hands each segment to the
   callback and releases everything before it returns. */
#ifndef TESSAMURO_TRANSCRIPTION_C_H
#define TESSAMURO_TRANSCRIPTION_C_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One decoded segment: start and end in hundredths of a second (whisper.cpp's
   unit), text in UTF-8. */
typedef void (*tessamuro_segment_fn)(void* contexte, int64_t debut_cs, int64_t fin_cs, const char* texte);

/* Transcribes `nombre` samples (16 kHz mono, reals in -1..1) with the model
   file at `modele` in the language `langue` ("fr", "en", ...), decoding on
   `fils` threads. Returns 0 when the decoding ran to its end (no samples:
   nothing is decoded), another value otherwise: see below. */
typedef int (*tessamuro_transcrire_fn)(const char* modele, const float* echantillons, int32_t nombre,
                                       const char* langue, int32_t fils, tessamuro_segment_fn rappel,
                                       void* contexte);

#define TESSAMURO_TRANSCRIRE_SYMBOLE "tessamuro_transcrire"

#define TESSAMURO_TRANSCRIPTION_ARGUMENT_INVALIDE 1 /* a null pointer, a negative count, an unknown language */
#define TESSAMURO_TRANSCRIPTION_MODELE_REFUSE 2     /* missing, damaged or truncated model file */
#define TESSAMURO_TRANSCRIPTION_DECODAGE_ECHOUE 3
#define TESSAMURO_TRANSCRIPTION_ERREUR_INTERNE 4    /* out of memory, or any other failure inside */

#ifdef __cplusplus
}
#endif

#endif
