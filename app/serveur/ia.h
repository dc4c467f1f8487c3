// The one-shot AI requests: what a request carries (messages made of text or
// file pieces, a task, the project and background text), the answer, and the
// reasons of a refusal. Screens hold a `ServiceIa` only when a backend is
// configured; without one they show no AI control.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "systeme/json_souple.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>

namespace tessamuro {

class AppLocalizations;

enum class TacheIa { lecture, redaction, traduction, transcription };

enum class RefusIa { indisponible, fermee, tropLong, tropLourd, horsLigne, sessionFinie, occupee, pleine, autre };

// The member name, as sent and as shown in error texts.
QString nomTache(TacheIa tache);
QString nomRefus(RefusIa refus);

struct PieceIa {
  QString texte;
  QString media;
  std::optional<QByteArray> contenu;  // present exactly for a file piece
  QString nom;

  static PieceIa deTexte(const QString& texte) { return PieceIa{.texte = texte}; }
  // "texte" without bytes; else "pdf", "audio" (any "audio/" type) or "image".
  QString genre() const;
  // The piece as sent: a text piece with its text, a file piece with its
  // type, media, padded standard Base64 bytes and file name.
  Json versJson() const;
};

struct MessageIa {
  bool personne = true;
  QList<PieceIa> pieces;
};

struct ReponseIa {
  QString texte;
};

class ErreurIa : public std::exception {
 public:
  explicit ErreurIa(RefusIa refus);
  RefusIa refus() const { return refus_; }
  // "ErreurIa(" + the refusal's member name + ")".
  const char* what() const noexcept override { return texte_.c_str(); }

 private:
  RefusIa refus_;
  std::string texte_;
};

// The AI task client. Every failure of the backend arrives as `ErreurIa`.
class ServiceIa {
 public:
  virtual ~ServiceIa() = default;
  virtual QCoro::Task<ReponseIa> demander(QList<MessageIa> messages, TacheIa tache,
                                          std::optional<QString> projetId = std::nullopt,
                                          std::optional<QString> contexte = std::nullopt) = 0;
};

namespace ia {
// The "messages" of a request, in order: text pieces always, file pieces only
// in the last two messages (older attachments are not sent again), and a
// message left without pieces dropped.
Json messagesPourServeur(const QList<MessageIa>& messages);
}  // namespace ia

namespace ia_commun {
// The sentence of a refusal in the interface language.
QString texteRefusIa(const AppLocalizations& messages, RefusIa refus);
}  // namespace ia_commun

}  // namespace tessamuro
