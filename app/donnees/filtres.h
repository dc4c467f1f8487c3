// Row filters: a condition on one variable, designated by its identifier. The
// project's filters are stored in the element "filtres" so that every later
// analysis works on the same rows; a filter whose variable no longer exists
// stays stored and is not applied. A filter never changes: it is added,
// removed or all are cleared, and two filters are the same only when they are
// the same object.
#pragma once

#include "donnees/tableau.h"
#include "systeme/json_souple.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tessamuro {

class FichierProjet;

class Filtre {
 public:
  explicit Filtre(const QString& variable) : variable_(variable) {}
  virtual ~Filtre() = default;
  const QString& variable() const { return variable_; }
  // Whether the row passes.
  virtual bool accepte(const Tableau& tableau, const Ligne& ligne) const = 0;
  // The stored object: "genre", "variable", then the keys of the genre.
  virtual Json versJson() const = 0;

  // Reads a stored object; nullptr when "variable" is not a text or the genre
  // is none of "modalites", "nombre", "texte", "renseignee". Throws
  // ErreurProjet (abime) when a key of its genre is missing or of the wrong kind.
  static FiltrePtr lire(const Json& objet);

 private:
  QString variable_;
};

// Passes a value whose code text (or, for a list, one item's) is among the codes.
class FiltreModalites final : public Filtre {
 public:
  FiltreModalites(const QString& variable, const QStringList& codes);
  // In their order, each once.
  const QStringList& codes() const { return codes_; }
  bool accepte(const Tableau& tableau, const Ligne& ligne) const override;
  Json versJson() const override;

 private:
  QStringList codes_;
  QSet<QString> ensemble_;
};

// Passes a number within the bounds given, both included.
class FiltreNombre final : public Filtre {
 public:
  FiltreNombre(const QString& variable, std::optional<double> minimum, std::optional<double> maximum);
  std::optional<double> minimum() const { return minimum_; }
  std::optional<double> maximum() const { return maximum_; }
  bool accepte(const Tableau& tableau, const Ligne& ligne) const override;
  Json versJson() const override;

 private:
  std::optional<double> minimum_, maximum_;
};

// Passes a value whose folded shown text contains the folded, trimmed text.
class FiltreTexte final : public Filtre {
 public:
  FiltreTexte(const QString& variable, const QString& contient);
  const QString& contient() const { return contient_; }
  bool accepte(const Tableau& tableau, const Ligne& ligne) const override;
  Json versJson() const override;

 private:
  QString contient_;
  QString cherche_;  // folded and trimmed
};

// With `renseignee` true passes the answered rows, with false the rows whose
// value is missing (non-response categories included).
class FiltreRenseignee final : public Filtre {
 public:
  FiltreRenseignee(const QString& variable, bool renseignee);
  bool renseignee() const { return renseignee_; }
  bool accepte(const Tableau& tableau, const Ligne& ligne) const override;
  Json versJson() const override;

 private:
  bool renseignee_;
};

namespace tableau {

// The filters stored in the element "filtres", in stored order. An entry that
// is no object or names no known genre is skipped; a damaged entry, or an
// element that is no JSON object, is skipped too and listed in `ignores`.
QList<FiltrePtr> lireFiltres(FichierProjet& fichier, QList<ElementIgnore>* ignores = nullptr);
// Replaces the element "filtres" by the given filters.
void ecrireFiltres(FichierProjet& fichier, const QList<FiltrePtr>& filtres);

}  // namespace tableau

}  // namespace tessamuro
