/*
 * Turns the AI request types into what is sent and what is shown: tasks and refusals into names,
 * pieces and messages into JSON, refusals into sentences. A request's JSON is built from the
 * inside out, the message list asking each kept piece for its own form, which in turn depends on
 * the piece's kind. A refusal goes two ways: its fixed name into the exception's text, its
 * translated sentence to the interface. Nothing here keeps state between calls.
 */
#include "serveur/ia.h"

#include "l10n/app_localizations.h"

namespace tessamuro {

QString nomTache(TacheIa tache) {
  switch (tache) {
    case TacheIa::lecture: return QStringLiteral("lecture");
    case TacheIa::redaction: return QStringLiteral("redaction");
    case TacheIa::traduction: return QStringLiteral("traduction");
    case TacheIa::transcription: return QStringLiteral("transcription");
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new task lacks its case.
  return {};
}

QString nomRefus(RefusIa refus) {
  switch (refus) {
    case RefusIa::indisponible: return QStringLiteral("indisponible");
    case RefusIa::fermee: return QStringLiteral("fermee");
    case RefusIa::tropLong: return QStringLiteral("tropLong");
    case RefusIa::tropLourd: return QStringLiteral("tropLourd");
    case RefusIa::horsLigne: return QStringLiteral("horsLigne");
    case RefusIa::sessionFinie: return QStringLiteral("sessionFinie");
    case RefusIa::occupee: return QStringLiteral("occupee");
    case RefusIa::pleine: return QStringLiteral("pleine");
    case RefusIa::autre: return QStringLiteral("autre");
  }
  return {};
}

// The presence of bytes decides first, so a media type set on a text piece is ignored. The
// comparisons are case-sensitive, and a file whose type is neither PDF nor audio, even an empty
// type, counts as an image.
QString PieceIa::genre() const {
  if (!contenu) return QStringLiteral("texte");
  if (media == QLatin1String("application/pdf")) return QStringLiteral("pdf");
  if (media.startsWith(QLatin1String("audio/"))) return QStringLiteral("audio");
  return QStringLiteral("image");
}

Json PieceIa::versJson() const {
  using json_souple::utf8;
  if (!contenu) return Json{{"type", "texte"}, {"texte", utf8(texte)}};
  return Json{{"type", utf8(genre())},
              {"media", utf8(media)},
              {"donnees", contenu->toBase64().toStdString()},
              {"nom", utf8(nom)}};
}

Json ia::messagesPourServeur(const QList<MessageIa>& messages) {
  Json liste = Json::array();
  // A signed count matters: with one message, n - 2 is -1 and its files are kept. With four, only
  // indexes 2 and 3 keep theirs, and a message at index 0 holding just a PDF disappears. Positions
  // are those of the full list, before any message is dropped.
  const qsizetype n = messages.size();
  for (qsizetype i = 0; i < n; ++i) {
    Json pieces = Json::array();
    for (const PieceIa& piece : messages[i].pieces)
      if (!piece.contenu || i >= n - 2) pieces.push_back(piece.versJson());
    if (!pieces.empty()) liste.push_back(Json{{"role", "personne"}, {"pieces", std::move(pieces)}});
  }
  return liste;
}

// The text is built once and stored, so that what() can hand out a pointer that stays valid as
// long as the exception and needs no allocation.
ErreurIa::ErreurIa(RefusIa refus)
    : refus_(refus), texte_(("ErreurIa(" + nomRefus(refus) + ")").toStdString()) {}

QString ia_commun::texteRefusIa(const AppLocalizations& m, RefusIa refus) {
  switch (refus) {
    case RefusIa::indisponible: return m.refusIaIndisponible();
    case RefusIa::fermee: return m.refusIaFermee();
    case RefusIa::tropLong: return m.refusIaTropLong();
    case RefusIa::tropLourd: return m.refusIaTropLourd();
    case RefusIa::horsLigne: return m.refusIaHorsLigne();
    case RefusIa::sessionFinie: return m.refusIaSessionFinie();
    case RefusIa::occupee: return m.refusIaOccupee();
    case RefusIa::pleine: return m.refusIaPleine();
    case RefusIa::autre: return m.refusIaAutre();
  }
  return m.refusIaAutre();
}

}  // namespace tessamuro
