// Qt's own texts (the file, print and message dialogs, the standard buttons)
// in the interface language. They come from Qt's translation catalogues
// (Debian's qt6-translations-l10n, or a "translations" folder beside the
// program); one catalogue is installed at a time, replaced when the language
// changes.
#pragma once

#include <QLocale>
#include <QStringList>

namespace tessamuro::traductions_qt {

// The folders searched for Qt's catalogues, in order: Qt's own, then the
// program's "translations" folder.
QStringList dossiers();

// Installs Qt's catalogue for `locale`'s language and removes the one
// installed before. English needs none; true when the language is served.
bool installer(const QLocale& locale);

}  // namespace tessamuro::traductions_qt
