// What the fieldwork sample holds besides its interviews: a recorded
// interview (a short WAV made here) with its reviewed transcript poured into
// the corpus, field notes as documents, themes and coded passages, and paper
// sheets with their page pictures, some verified and one still to check.
#pragma once

#include <QByteArray>

namespace tessamuro {
class FichierProjet;
}

namespace tessamuro::essais::terrain {

// Adds all of it to the sample's file, inside the caller's transaction; the
// file already holds its published questionnaire and its interviews.
void ajouter(FichierProjet& f);

// A 16-bit mono WAV at 16 kHz of `secondes` seconds that sounds like
// speech from afar: voiced syllables about four a second, pauses between
// phrases, seeded so that every build is the same.
QByteArray wavDeParole(int secondes);

}  // namespace tessamuro::essais::terrain
