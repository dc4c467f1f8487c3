// The error of every data-file reader: one reason, which the import screens
// turn into one sentence in the user's language.
#pragma once

#include <QString>

#include <exception>

namespace tessamuro {

enum class RaisonImport {
  formatInconnu,  // not one of the readable formats
  illisible,      // damaged, or not of the announced format
  vide,           // no data row, or no column
  tropGros,       // a size limit is exceeded, or a file would make far more than its bytes hold
};

QString nomRaisonImport(RaisonImport raison);

class ErreurImport : public std::exception {
 public:
  explicit ErreurImport(RaisonImport raison);
  RaisonImport raison() const { return raison_; }
  // "ErreurImport(illisible)": for logs and tests.
  QString texte() const;
  const char* what() const noexcept override { return what_.constData(); }

 private:
  RaisonImport raison_;
  QByteArray what_;
};

}  // namespace tessamuro
