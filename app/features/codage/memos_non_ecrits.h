// Memos typed during an import whose coding screen closed before it ended,
// that the project file would not take afterwards: the person is told over
// the window in use, with their text, which the notice lets them copy, so
// that nothing typed is lost without a word.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tessamuro {

class TmDialogue;

namespace memos_non_ecrits {

// How they are told: by default the dialog below over the active window (or
// the first window shown); tests may replace it.
std::function<void(const QStringList& textes)>& signaler();

// The notice over `parent` (a widget of the window), opened without waiting:
// a sentence, the texts in a field, "Copier le texte" (to the clipboard) and
// "Fermer". It deletes itself once closed.
TmDialogue* ouvrirDialogue(QWidget* parent, const QStringList& textes);

}  // namespace memos_non_ecrits

}  // namespace tessamuro
