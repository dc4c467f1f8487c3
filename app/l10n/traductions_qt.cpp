#include "l10n/traductions_qt.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <memory>
#include <optional>

namespace tessamuro::traductions_qt {

QStringList dossiers() {
  return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
          QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
}

bool installer(const QLocale& locale) {
  // Owned by the application object; one at a time.
  static QPointer<QTranslator> installe;
  // The language served now: settings rebuild the screens often, the
  // catalogue is read again only when the language changes.
  static std::optional<QLocale::Language> servie;
  if (servie == locale.language() && (installe || servie == QLocale::English)) return true;
  servie.reset();
  if (installe) {
    QCoreApplication::removeTranslator(installe);
    delete installe.data();
  }
  if (locale.language() == QLocale::English) {
    servie = QLocale::English;
    return true;
  }
  auto traducteur = std::make_unique<QTranslator>(QCoreApplication::instance());
  // "qt_xx" gathers the catalogues of every Qt module (qtbase_xx, …).
  for (const QString& dossier : dossiers()) {
    if (traducteur->load(locale, QStringLiteral("qt"), QStringLiteral("_"), dossier) &&
        QCoreApplication::installTranslator(traducteur.get())) {
      installe = traducteur.release();
      servie = locale.language();
      return true;
    }
  }
  return false;
}

}  // namespace tessamuro::traductions_qt
