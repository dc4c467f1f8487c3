/*
 * Runs the SQL behind attachments, elements and the method log on the project's open connection.
 * FichierProjet's calls build a PiecesJointes or Elements section over themselves and pass their
 * arguments on; only the log is read by FichierProjet directly. Each write executes one statement,
 * then marks the project modified, so a statement that throws leaves the mark as it was.
 * Attachment listings share one column list and one row reader, which must stay in step. Stored
 * JSON goes through a single check that admits objects only, and each reader decides whether a
 * refusal is an error or a skipped row.
 */
#include "projet/pieces_elements.h"

#include "projet/fichier_projet.h"
#include "systeme/temps.h"

namespace tessamuro {

namespace {

using sqlite::ouNul;

// Keeps SQL NULL apart from empty text: NULL gives no value, while '' gives an optional holding an
// empty string.
std::optional<QString> texteOuRien(const sqlite::Requete& r, int colonne) {
  if (r.estNul(colonne)) return std::nullopt;
  return r.texte(colonne);
}

// The order is a contract: lirePiece reads columns 0 to 4, and the listings read 5 (respondent)
// and 6 (MIME type) themselves. length() on a blob gives its size in bytes without handing the
// content over. The text ends at the table name, so what callers append must start with a space.
const QString colonnesPiece =
    QStringLiteral("id, genre, nom_fichier, length(contenu), variable_id, repondant_id, type_mime FROM piece_jointe");

PieceJointe lirePiece(const sqlite::Requete& r) {
  return PieceJointe{r.texte(0), r.texte(1), r.texte(2), r.entier(3), texteOuRien(r, 4)};
}

// Gives nothing for JSON of another kind: `[1, 2]` or `3` is refused just like text that yields no
// object.
std::optional<Json> objetJson(std::string_view texte) {
  json_souple::Lecture lu = json_souple::lireTexteStocke(texte);
  if (!lu.valeur.is_object()) return std::nullopt;
  // The move is needed because a member of a local is not moved implicitly on return; without it
  // the whole JSON tree would be copied.
  return std::move(lu.valeur);
}

}  // namespace

QString PiecesJointes::ajouterPieceJointe(const QByteArray& contenu, const QString& genre,
                                          const QString& nomFichier, const std::optional<QString>& repondantId,
                                          const QString& typeMime, const std::optional<QString>& variableId) {
  const QString id = fichier_projet::nouvelIdentifiant();
  try {
    base_.executer(QStringLiteral("INSERT INTO piece_jointe (id, genre, nom_fichier, type_mime, repondant_id, "
                                  "variable_id, contenu, cree_le) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, genre, nomFichier, typeMime, ouNul(repondantId), ouNul(variableId), contenu,
                    fichier_projet::maintenant()});
  } catch (const sqlite::ErreurSqlite& e) {
    // Any SQLite failure of the insert comes out as an invalid value, with the full-disk flag
    // carried along so that callers can still tell that case. The other writes here let
    // ErreurSqlite through unchanged.
    throw ErreurProjet(RaisonErreurProjet::valeurInvalide, e.message(), e.plein());
  }
  marquerModifie();
  return id;
}

// An unknown id gives no value, whereas an attachment of zero bytes still gives one.
std::optional<QByteArray> PiecesJointes::pieceJointe(const QString& id) {
  auto r = base_.preparer(QStringLiteral("SELECT contenu FROM piece_jointe WHERE id = ?"));
  r.lier(1, id);
  if (!r.suivante()) return std::nullopt;
  return r.octets(0);
}

QList<PieceJointe> PiecesJointes::piecesJointesDe(const QString& repondantId) {
  QList<PieceJointe> liste;
  auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesPiece +
                          QStringLiteral(" WHERE repondant_id = ? ORDER BY cree_le, id"));
  // Bound parameters count from 1, result columns from 0.
  r.lier(1, repondantId);
  while (r.suivante()) liste << lirePiece(r);
  return liste;
}

// Pairs each recording with its respondent's id, or with nothing when the recording belongs to
// none.
QList<QPair<PieceJointe, std::optional<QString>>> PiecesJointes::audios() {
  QList<QPair<PieceJointe, std::optional<QString>>> liste;
  auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesPiece +
                          QStringLiteral(" WHERE genre = 'audio' ORDER BY cree_le, id"));
  while (r.suivante()) liste.append({lirePiece(r), texteOuRien(r, 5)});
  return liste;
}

QList<PieceJointeListee> PiecesJointes::toutesLesPiecesJointes() {
  QList<PieceJointeListee> liste;
  auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesPiece + QStringLiteral(" ORDER BY cree_le, id"));
  while (r.suivante()) liste.append({lirePiece(r), texteOuRien(r, 5), r.texte(6)});
  return liste;
}

// An id that matches no row is not an error.
void PiecesJointes::supprimerPieceJointe(const QString& id) {
  base_.executer(QStringLiteral("DELETE FROM piece_jointe WHERE id = ?"), {id});
  marquerModifie();
}

QString Elements::enregistrerElement(const Json& contenu, const QString& genre,
                                          const std::optional<QString>& id, const QString& nom) {
  const QString cle = id.value_or(fichier_projet::nouvelIdentifiant());
  // One reading of the clock serves both columns, so a new element starts with equal creation and
  // modification times.
  const QString t = fichier_projet::maintenant();
  // On a known id only nom, contenu and modifie_le change. Saving "a" as kind "x" and later as
  // kind "y" leaves it listed under "x", at its first position. The name is replaced too, so a
  // call that leaves nom at its default overwrites the stored one.
  base_.executer(QStringLiteral("INSERT INTO element (id, genre, nom, contenu, cree_le, modifie_le) "
                                "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET "
                                "nom = excluded.nom, contenu = excluded.contenu, modifie_le = excluded.modifie_le"),
                 {cle, genre, nom, json_souple::versTexte(contenu), t, t});
  marquerModifie();
  return cle;
}

std::optional<Json> Elements::element(const QString& id) {
  auto r = base_.preparer(QStringLiteral("SELECT contenu FROM element WHERE id = ?"));
  r.lier(1, id);
  if (!r.suivante()) return std::nullopt;
  auto contenu = objetJson(r.utf8(0));
  if (!contenu) throw ErreurProjet(RaisonErreurProjet::abime, QStringLiteral("Élément illisible : ") + id);
  return contenu;
}

QList<QPair<QString, Json>> Elements::elements(const QString& genre) {
  QList<QPair<QString, Json>> liste;
  auto r = base_.preparer(QStringLiteral("SELECT id, contenu FROM element WHERE genre = ? ORDER BY cree_le, id"));
  r.lier(1, genre);
  while (r.suivante()) {
    if (auto contenu = objetJson(r.utf8(1))) liste.append({r.texte(0), std::move(*contenu)});
  }
  return liste;
}

void Elements::supprimerElement(const QString& id) {
  base_.executer(QStringLiteral("DELETE FROM element WHERE id = ?"), {id});
  marquerModifie();
}

// --- The method log, read by the file itself ----------------------------------

QList<ActionJournal> FichierProjet::historique() {
  QList<ActionJournal> liste;
  // Newest first, by id rather than by date, so entries bearing the same date keep a fixed order.
  auto r = base_.preparer(QStringLiteral("SELECT id, date, action, detail FROM journal ORDER BY id DESC"));
  while (r.suivante()) {
    const QString date = r.texte(1);
    // Built before the checks so that the error can name the entry's id; the empty object holds
    // the place of the detail until it has been read. The date text is parsed twice because
    // QDateTime keeps milliseconds only, while `instant` keeps the microseconds.
    ActionJournal a{r.entier(0), fichier_projet::lireTemps(date), r.texte(2), Json::object(),
                    temps::microsecondes(date).value_or(0)};
    // Unlike the listing of elements, one unreadable entry fails the whole reading, so a caller
    // never gets a log with silent gaps.
    auto detail = objetJson(r.utf8(3));
    if (!a.date.isValid() || !detail) {
      throw ErreurProjet(RaisonErreurProjet::abime,
                         QStringLiteral("Entrée du journal illisible : %1").arg(a.id));
    }
    a.detail = std::move(*detail);
    liste << a;
  }
  return liste;
}

// --- FichierProjet's names for these sections -----------------------------------

QString FichierProjet::ajouterPieceJointe(const QByteArray& contenu, const QString& genre, const QString& nomFichier,
                                          const std::optional<QString>& repondantId, const QString& typeMime,
                                          const std::optional<QString>& variableId) {
  // The section is a temporary that ends with this statement; the id comes back by value and does
  // not depend on it.
  return PiecesJointes(*this).ajouterPieceJointe(contenu, genre, nomFichier, repondantId, typeMime, variableId);
}
std::optional<QByteArray> FichierProjet::pieceJointe(const QString& id) { return PiecesJointes(*this).pieceJointe(id); }
QList<PieceJointe> FichierProjet::piecesJointesDe(const QString& repondantId) {
  return PiecesJointes(*this).piecesJointesDe(repondantId);
}
QList<QPair<PieceJointe, std::optional<QString>>> FichierProjet::audios() { return PiecesJointes(*this).audios(); }
QList<PieceJointeListee> FichierProjet::toutesLesPiecesJointes() {
  return PiecesJointes(*this).toutesLesPiecesJointes();
}
void FichierProjet::supprimerPieceJointe(const QString& id) { PiecesJointes(*this).supprimerPieceJointe(id); }
QString FichierProjet::enregistrerElement(const Json& contenu, const QString& genre, const std::optional<QString>& id,
                                          const QString& nom) {
  return Elements(*this).enregistrerElement(contenu, genre, id, nom);
}
std::optional<Json> FichierProjet::element(const QString& id) { return Elements(*this).element(id); }
QList<QPair<QString, Json>> FichierProjet::elements(const QString& genre) { return Elements(*this).elements(genre); }
void FichierProjet::supprimerElement(const QString& id) { Elements(*this).supprimerElement(id); }

}  // namespace tessamuro
