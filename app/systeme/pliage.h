// The one text folding of accent-insensitive searches: the filled
// questionnaires, the data table, its search and text filters fold both sides
// with it, so that they agree.
#pragma once

#include <QString>

namespace tessamuro::pliage {

// Lower case (full Unicode lower-casing), then each of
// "àâäáãåçéèêëíìîïñóòôöõúùûüýÿœæ" replaced by the letter at the same place in
// "aaaaaaceeeeiiiinooooouuuuyyoa"; every other code point unchanged. A
// ligature gives one letter ("œuf" folds to "ouf"). Folding a folded text
// gives the same text.
QString plier(const QString& texte);
// Whether plier(texte) contains `plie` (a folded text), without building the
// folded text when it is short: a search asks it of every value of a table.
bool contientPlie(const QString& texte, const QString& plie);

}  // namespace tessamuro::pliage
