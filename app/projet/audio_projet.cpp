#include "projet/audio_projet.h"

#include "projet/fichier_projet.h"

namespace tessamuro {

namespace {

using json_souple::utf8;

// The text as the corpus stores it: line ends as LF.
QString memeFinsDeLigne(QString texte) {
  texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return texte;
}

// The element's content; nothing when it is absent or not a JSON object.
std::optional<Json> elementLisible(FichierProjet& fichier, const QString& id) {
  try {
    return fichier.element(id);
  } catch (const ErreurProjet& e) {
    if (e.raison() != RaisonErreurProjet::abime) throw;
    return std::nullopt;
  }
}

// The language of the stored record, read by SQLite without decoding the
// whole record in the program: it is rewritten at every keystroke. Empty when
// there is no record, it does not read or its language is not a text.
QString langueGardee(FichierProjet& fichier, const QString& id) {
  const sqlite::Valeur langue = fichier.base().valeur(
      QStringLiteral("SELECT CASE WHEN json_valid(contenu) THEN CASE WHEN json_type(contenu, '$.langue') = 'text' "
                     "THEN json_extract(contenu, '$.langue') END END FROM element WHERE id = ?"),
      {id});
  return langue.estNul() ? QString() : langue.texte();
}

}  // namespace

namespace onde {

void garderOnde(FichierProjet& fichier, const QString& pieceId, const std::optional<QList<double>>& valeurs) {
  if (!valeurs || valeurs->isEmpty()) return;
  Json barres = Json::array();
  for (const double v : *valeurs) barres.push_back(v);
  fichier.enregistrerElement(Json{{"piece", utf8(pieceId)}, {"valeurs", std::move(barres)}},
                             QString::fromLatin1(genreElementOnde), QStringLiteral("onde_") + pieceId);
}

std::optional<QList<double>> ondeGardee(FichierProjet& fichier, const QString& pieceId) {
  const std::optional<Json> element = elementLisible(fichier, QStringLiteral("onde_") + pieceId);
  if (!element) return std::nullopt;
  const Json* valeurs = json_souple::valeur(*element, "valeurs");
  if (!valeurs || !valeurs->is_array()) return std::nullopt;
  QList<double> barres;
  barres.reserve(qsizetype(valeurs->size()));
  for (const Json& v : *valeurs) {
    // A bar that is not a number would shift every later one: no waveform.
    if (!v.is_number()) return std::nullopt;
    barres << v.get<double>();
  }
  return barres;
}

}  // namespace onde

namespace traduction {

TraductionAudio lireTraduction(FichierProjet& fichier, const QString& audioId) {
  const TraductionAudio vide{.audio = audioId};
  const std::optional<Json> element = elementLisible(fichier, idElement(audioId));
  if (!element) return vide;
  std::optional<TraductionAudio> lue = depuisJson(*element);
  // Saving a record of another recording would overwrite that one's.
  if (!lue || lue->audio != audioId) return vide;
  return std::move(*lue);
}

void enregistrerTraduction(FichierProjet& fichier, const TraductionAudio& t) {
  fichier.transaction([&] {
    const QString ancienneLangue = langueGardee(fichier, idElement(t.audio));
    fichier.enregistrerElement(versJson(t), QString::fromLatin1(genreElement), idElement(t.audio));
    if (ancienneLangue != t.langue)
      fichier.inscrireAction(QStringLiteral("langue_audio"), Json{{"audio", utf8(t.audio)}, {"langue", utf8(t.langue)}});
  });
}

TraductionAudio verserDansLeCorpus(FichierProjet& fichier, const TraductionAudio& t,
                                   const std::optional<QString>& repondantId, const QString& titre) {
  TraductionAudio versee;
  fichier.transaction([&] {
    const bool relue = t.relue();
    const QString statut = relue ? QStringLiteral("relu") : QStringLiteral("brut");
    const QString genre = t.transcriptible() ? QStringLiteral("transcription") : QStringLiteral("traduction");
    const QStringList auteurs = t.auteurs();
    const std::optional<DocumentCorpus> ancien = t.versee ? fichier.document(*t.versee) : std::nullopt;
    QString documentId;
    if (ancien && ancien->texte == memeFinsDeLigne(t.texte()) && ancien->genre == genre &&
        ancien->langue == t.langueTexte()) {
      // The same text is already there: its coded passages and memos stay
      // where they are, only its review status follows the record.
      if (titre.trimmed().isEmpty())
        throw ErreurProjet(RaisonErreurProjet::valeurInvalide, QStringLiteral("Le titre du document est vide."));
      fichier.corrigerDocument(ancien->id, statut);
      documentId = ancien->id;
    } else {
      // Removed in the transaction that adds its successor: a refused pour keeps it.
      if (ancien) fichier.supprimerDocument(ancien->id);
      documentId = fichier
                       .ajouterDocument(t.texte(), titre,
                                        {.auteur = auteurs.join(QStringLiteral(", ")),
                                         .genre = genre,
                                         .langue = t.langueTexte(),
                                         .pieceJointeId = t.audio,
                                         .repondantId = repondantId,
                                         .statut = statut})
                       .id;
    }
    versee = t.copier({.versee = documentId});
    enregistrerTraduction(fichier, versee);
    Json noms = Json::array();
    for (const QString& a : auteurs) noms.push_back(utf8(a));
    fichier.inscrireAction(QStringLiteral("audio_verse"), Json{{"audio", utf8(t.audio)},
                                                               {"document", utf8(documentId)},
                                                               {"langue", utf8(t.langue)},
                                                               {"auteurs", std::move(noms)},
                                                               {"relu", relue}});
  });
  return versee;
}

QString garderNote(FichierProjet& fichier, const QByteArray& octets, const QString& nomFichier,
                   const std::optional<QString>& repondantId, const QString& typeMime) {
  return fichier.ajouterPieceJointe(octets, QStringLiteral("audio"), QStringLiteral("note_") + nomFichier, repondantId,
                                    typeMime);
}

}  // namespace traduction

}  // namespace tessamuro
