// French elision of "de" before a place or a name: "d'Abidjan", "d'Hélène",
// "d'Yves", but "de Korhogo", "de Yopougon", "de « Âge »", "de 12". Only the
// first letter of the word decides; a y before a vowel sounds as a consonant
// (Yamoussoukro, Yopougon), and an h is mute unless the word is one of the
// few common ones with an aspirated h (hameau, Hollande…).
#pragma once

#include <QString>

namespace tessamuro::elision {

// Whether French elides before this word.
bool elideDevant(const QString& mot);

// "d'" or "de " followed by the word.
QString de(const QString& mot);

}  // namespace tessamuro::elision
