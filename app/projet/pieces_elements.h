// The sections of the store for attachments (files of respondents, imported
// sources, recordings) and elements (JSON documents of a kind, such as saved
// results or settings): two stores that many subsystems share, beside the
// method log that FichierProjet reads itself. Each write runs on its own
// (inside the caller's transaction when there is one) and marks the project
// modified.
#pragma once

#include "projet/piece_jointe.h"
#include "projet/section_projet.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tessamuro {

class PiecesJointes : public SectionProjet {
 public:
  explicit PiecesJointes(FichierProjet& fichier) : SectionProjet(fichier) {}

  // Stores an attachment and marks the project modified; returns its id.
  QString ajouterPieceJointe(const QByteArray& contenu, const QString& genre, const QString& nomFichier,
                             const std::optional<QString>& repondantId = std::nullopt,
                             const QString& typeMime = {},
                             const std::optional<QString>& variableId = std::nullopt);
  std::optional<QByteArray> pieceJointe(const QString& id);
  // Listings read no content; oldest first.
  QList<PieceJointe> piecesJointesDe(const QString& repondantId);
  QList<QPair<PieceJointe, std::optional<QString>>> audios();
  QList<PieceJointeListee> toutesLesPiecesJointes();
  void supprimerPieceJointe(const QString& id);
};

class Elements : public SectionProjet {
 public:
  explicit Elements(FichierProjet& fichier) : SectionProjet(fichier) {}

  // Stores or replaces an element (its kind and creation time stay as first
  // written); returns its id.
  QString enregistrerElement(const Json& contenu, const QString& genre,
                             const std::optional<QString>& id = std::nullopt, const QString& nom = {});
  // The element's content; nothing when absent. Throws ErreurProjet (abime)
  // when the stored content is not a JSON object.
  std::optional<Json> element(const QString& id);
  // Every element of a kind, oldest first; one that does not read as a JSON
  // object is skipped rather than hiding the others.
  QList<QPair<QString, Json>> elements(const QString& genre);
  void supprimerElement(const QString& id);
};

}  // namespace tessamuro
