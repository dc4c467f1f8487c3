// One cell of the data table: no answer, a text (a category code, a free
// text, a date, a position), a number (an integer or a real, each kept as
// what it is) or a list of texts (several answers). Category codes are always
// texts; a value meets the codes of its variable through its code text.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace tessamuro {

class ValeurDonnee {
 public:
  ValeurDonnee() = default;
  ValeurDonnee(const QString& texte) : v_(texte) {}
  ValeurDonnee(QString&& texte) : v_(std::move(texte)) {}
  ValeurDonnee(int n) : v_(qint64{n}) {}
  ValeurDonnee(qint64 n) : v_(n) {}
  ValeurDonnee(double x) : v_(x) {}
  ValeurDonnee(const QStringList& liste) : v_(liste) {}
  ValeurDonnee(QStringList&& liste) : v_(std::move(liste)) {}
  ValeurDonnee(bool) = delete;

  bool estAucune() const { return std::holds_alternative<std::monostate>(v_); }
  bool estTexte() const { return std::holds_alternative<QString>(v_); }
  bool estEntier() const { return std::holds_alternative<qint64>(v_); }
  bool estReel() const { return std::holds_alternative<double>(v_); }
  bool estNombre() const { return estEntier() || estReel(); }
  bool estListe() const { return std::holds_alternative<QStringList>(v_); }

  // Each reader expects its kind; ask first.
  const QString& texte() const { return std::get<QString>(v_); }
  qint64 entier() const { return std::get<qint64>(v_); }
  double reel() const { return std::get<double>(v_); }
  // An integer or a real, as a real.
  double nombre() const { return estEntier() ? double(entier()) : reel(); }
  const QStringList& liste() const { return std::get<QStringList>(v_); }

  // The plain text: a text as it is; an integer in digits; a real in its
  // shortest round-trip digits with a point, "25.0" for a whole one, in
  // exponent form below 1e-6 and from 1e21 ("1e-7", "1e+21"); a list's items
  // joined by ", "; the empty text for none.
  QString texteBrut() const;
  // The code text, by which a value meets its variable's categories: a real
  // with no fractional part as the integer it equals ("3" for 3.0), any other
  // value as its plain text.
  QString code() const;

  friend bool operator==(const ValeurDonnee&, const ValeurDonnee&) = default;

 private:
  std::variant<std::monostate, QString, qint64, double, QStringList> v_;
};

namespace valeur_donnee {

// The plain text of a real (see ValeurDonnee::texteBrut).
QString texteReel(double x);
// The code text of a real (see ValeurDonnee::code).
QString codeReel(double x);
// A finite real in fixed form, with the fewest digits that read back the
// same value (a whole real as its integer), never in exponent form.
QString chiffresFixes(double x);
// A plain decimal: the trimmed text is an optionally signed integer (an
// integer value when it fits 64 bits) or decimal number with optional
// fraction and exponent, in ASCII, finite. No decimal comma, no "0x", NaN or
// Infinity.
std::optional<ValeurDonnee> lireDecimal(const QString& texte);

}  // namespace valeur_donnee

}  // namespace tessamuro
