// The records of attached files and of the method log.
#pragma once

#include "systeme/json_souple.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tessamuro {

// An attached file without its bytes.
struct PieceJointe {
  QString id;
  QString genre;  // "audio", "image", "video", "document" or "source"
  QString nomFichier;
  qint64 taille = 0;  // length of the content in bytes
  std::optional<QString> variableId;

  friend bool operator==(const PieceJointe&, const PieceJointe&) = default;
};

// An attachment as the full listing gives it, with its respondent and MIME type.
struct PieceJointeListee {
  PieceJointe piece;
  std::optional<QString> repondantId;
  QString typeMime;  // empty when none
};

// One entry of the method log.
struct ActionJournal {
  qint64 id = 0;
  QDateTime date;
  QString action;
  Json detail;  // an object
  // The same moment as `date` to the microsecond, since 1970-01-01 UTC.
  qint64 instant = 0;
};

}  // namespace tessamuro
