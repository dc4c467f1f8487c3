// One engine request written straight as JSON text: the object's fields in the
// order the builder adds them ("analyse" first), integer codes, reals in their
// shortest form that reads back as the same number, null for a missing entry,
// texts escaped. A request carries whole data columns (a million numbers is
// ordinary), so no JSON tree is ever made of them.
//
// JSON has no number that is not finite: such a number, wherever it comes
// from, refuses the whole request with ErreurMoteur "requete_invalide" before
// anything reaches the engine.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessamuro {

// A number list: one entry per row, a real or none for a missing value.
using Nombres = std::vector<std::optional<double>>;
// A code list: one entry per row, a 0-based category index or none.
using ListeCodes = std::vector<std::optional<int>>;

class Requete {
 public:
  // Opens the object with its "analyse" field.
  explicit Requete(std::string_view analyse);

  Requete& texte(std::string_view cle, std::string_view valeurUtf8);
  Requete& texte(std::string_view cle, const QString& valeur);
  Requete& entier(std::string_view cle, long long valeur);
  Requete& reel(std::string_view cle, double valeur);
  Requete& textes(std::string_view cle, const QStringList& valeurs);
  // A list of reals with nothing missing (weights, shares).
  Requete& reels(std::string_view cle, std::span<const double> valeurs);
  Requete& nombres(std::string_view cle, std::span<const std::optional<double>> valeurs);
  Requete& codes(std::string_view cle, std::span<const std::optional<int>> codes);
  Requete& listesNombres(std::string_view cle, std::span<const Nombres> listes);
  Requete& listesCodes(std::string_view cle, std::span<const ListeCodes> listes);
  // Per row, a list of category indexes (the answers of a multiple choice).
  Requete& listesIndex(std::string_view cle, std::span<const std::vector<int>> listes);

  // Closes the object and hands over the text; the builder is spent.
  std::string finir();

 private:
  void cle(std::string_view cle);

  std::string texte_;
};

}  // namespace tessamuro
