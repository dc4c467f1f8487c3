/*
 * Keeps a project's own facts as key/value rows of table `projet`. The getters pass through
 * `info`, where a missing key turns into an empty text or false. Writes pass through `ecrire`, a
 * bare upsert, or through `definirInfo`, which also marks the project modified. The finished mark
 * and the opening code exist by the presence of their row, so clearing them deletes it and calls
 * `marquerModifie` separately. The FichierProjet methods at the end forward to a temporary
 * InformationsProjet built on the same file.
 */
#include "projet/informations_projet.h"

#include "projet/fichier_projet.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace tessamuro {

// --- Reading ---------------------------------------------------------------

std::optional<QString> InformationsProjet::info(const QString& cle) {
  const sqlite::Valeur v = base_.valeur(QStringLiteral("SELECT valeur FROM projet WHERE cle = ?"), {cle});
  // A row whose valeur is NULL reads like a missing one, whereas an empty text is a value:
  // `termine` and `verrouille` would be true for it.
  if (v.estNul()) return std::nullopt;
  return v.texte();
}

QString InformationsProjet::nom() { return info(QStringLiteral("nom")).value_or(QString()); }
QString InformationsProjet::id() { return info(QStringLiteral("id")).value_or(QString()); }
QString InformationsProjet::monRole() { return info(QStringLiteral("mon_role")).value_or(QString()); }
QString InformationsProjet::genreEtude() { return info(QStringLiteral("genre_etude")).value_or(QString()); }

// The inverse of definirSectionsVerrouillees, tolerant of spaces and stray commas: "a, b,,a" gives
// {a, b}.
QSet<QString> InformationsProjet::sectionsVerrouillees() {
  QSet<QString> sections;
  for (const QString& piece : info(QStringLiteral("sections_verrouillees")).value_or(QString()).split(QLatin1Char(','))) {
    const QString s = piece.trimmed();
    // Splitting an empty text still yields one empty piece, so without this test a project with
    // nothing locked would hold a section named "".
    if (!s.isEmpty()) sections.insert(s);
  }
  return sections;
}

// Only the exact text "1" counts as true; an absent key compares unequal and so reads as false.
bool InformationsProjet::epingle() { return info(QStringLiteral("epingle")) == QStringLiteral("1"); }
bool InformationsProjet::protegeSuppression() {
  return info(QStringLiteral("protection_suppression")) == QStringLiteral("1");
}
// The date stored under termine_le is not looked at: any value means finished, which is why
// reopening has to delete the row.
bool InformationsProjet::termine() { return info(QStringLiteral("termine_le")).has_value(); }
bool InformationsProjet::verrouille() { return info(QStringLiteral("verrou_code")).has_value(); }

QString InformationsProjet::empreinteCode(const QString& sel, const QString& code) {
  QByteArray octets = (sel + QLatin1Char(':') + code).toUtf8();
  // The first pass hashes the text "salt:code", the 19999 others the 32 raw bytes of the digest
  // before. Changing the count, the separator or the final encoding would make every code already
  // stored fail its check.
  for (int i = 0; i < 20000; ++i) octets = QCryptographicHash::hash(octets, QCryptographicHash::Sha256);
  return QString::fromLatin1(octets.toBase64(QByteArray::Base64UrlEncoding));
}

// Recomputes the digest from the salt kept beside the stored one, since the code itself cannot be
// read back. The stored text is "salt:digest", cut at its first colon.
bool InformationsProjet::verifierVerrou(const QString& code) {
  const auto stocke = info(QStringLiteral("verrou_code"));
  if (!stocke) return true;
  const qsizetype deuxPoints = stocke->indexOf(QLatin1Char(':'));
  // A stored value without a colon has no salt to compute with: the project counts as locked and
  // no code opens it.
  if (deuxPoints < 0) return false;
  const QString attendu = stocke->mid(deuxPoints + 1);
  const QString calcule = empreinteCode(stocke->left(deuxPoints), code.trimmed());
  // Compared in full whatever the first difference, so that timing tells nothing.
  if (attendu.size() != calcule.size()) return false;
  // The lengths are equal from here on, so one index serves both texts. Each differing pair leaves
  // bits that later equal pairs cannot clear: 'A' (65) against 'C' (67) gives 2, and the result
  // stays nonzero.
  int difference = 0;
  for (qsizetype i = 0; i < attendu.size(); ++i) difference |= attendu[i].unicode() ^ calcule[i].unicode();
  return difference == 0;
}

// --- Writing ---------------------------------------------------------------

void InformationsProjet::ecrire(const QString& cle, const QString& valeur) {
  // ON CONFLICT (cle) needs a unique constraint on cle; SQLite rejects the statement without one.
  base_.executer(QStringLiteral("INSERT INTO projet (cle, valeur) VALUES (?, ?) "
                                "ON CONFLICT (cle) DO UPDATE SET valeur = excluded.valeur"),
                 {cle, valeur});
}

void InformationsProjet::definirInfo(const QString& cle, const QString& valeur) {
  ecrire(cle, valeur);
  // Writing modifie_le is itself the mark, so marquerModifie is not called on top of it.
  if (cle != QLatin1String("modifie_le")) marquerModifie();
}

void InformationsProjet::definirMonRole(const QString& role) { definirInfo(QStringLiteral("mon_role"), role); }

void InformationsProjet::definirGenreEtude(const QString& genre) {
  // An unset kind reads as "", so choosing "" on such a project writes nothing and leaves it
  // unmodified.
  if (genre != genreEtude()) definirInfo(QStringLiteral("genre_etude"), genre);
}

void InformationsProjet::definirSectionsVerrouillees(const QList<QString>& sections) {
  definirInfo(QStringLiteral("sections_verrouillees"), QStringList(sections).join(QLatin1Char(',')));
}

void InformationsProjet::epingler(bool valeur) {
  // Compared as read, so unpinning a project that was never pinned adds no row.
  if (valeur == epingle()) return;
  ecrire(QStringLiteral("epingle"), valeur ? QStringLiteral("1") : QStringLiteral("0"));
}

void InformationsProjet::marquerTermine(bool valeur) {
  // Marking a finished project again must stop here: going on would replace the date it was first
  // finished and add a second log entry.
  if (valeur == termine()) return;
  if (valeur) {
    definirInfo(QStringLiteral("termine_le"), fichier_projet::maintenant());
  } else {
    base_.executer(QStringLiteral("DELETE FROM projet WHERE cle = 'termine_le'"));
    marquerModifie();
  }
  inscrireAuJournal(valeur ? QStringLiteral("projet_termine") : QStringLiteral("projet_rouvert"));
}

void InformationsProjet::protegerSuppression(bool valeur) {
  // An unchanged setting neither marks the project modified nor reaches the log.
  if (valeur == protegeSuppression()) return;
  definirInfo(QStringLiteral("protection_suppression"), valeur ? QStringLiteral("1") : QStringLiteral("0"));
  inscrireAuJournal(valeur ? QStringLiteral("suppression_protegee") : QStringLiteral("suppression_permise"));
}

void InformationsProjet::poserVerrou(const QString& code) {
  static const QRegularExpression six(QStringLiteral("^[0-9]{6}$"));
  if (!six.match(code).hasMatch()) refuser(QStringLiteral("Le code doit compter exactement 6 chiffres."));
  // A new salt at each call, so the same code set twice is stored as two different texts. It must
  // hold no colon, as verifierVerrou takes all that precedes the first one for the salt.
  const QString sel = fichier_projet::nouvelIdentifiant();
  definirInfo(QStringLiteral("verrou_code"), sel + QLatin1Char(':') + empreinteCode(sel, code));
  inscrireAuJournal(QStringLiteral("verrou_pose"));
}

void InformationsProjet::retirerVerrou() {
  // Without a code there is nothing to delete, and the modified mark and the log stay untouched.
  if (!verrouille()) return;
  base_.executer(QStringLiteral("DELETE FROM projet WHERE cle = 'verrou_code'"));
  marquerModifie();
  inscrireAuJournal(QStringLiteral("verrou_retire"));
}

void InformationsProjet::renommer(const QString& nouveauNom) {
  const QString nomPropre = nouveauNom.trimmed();
  if (nomPropre.isEmpty()) refuser(QStringLiteral("Le nom du projet est vide."));
  // Read before the write below, after which nom() would already return the new name and the log
  // would lose the old one.
  const QString ancien = nom();
  definirInfo(QStringLiteral("nom"), nomPropre);
  inscrireAuJournal(QStringLiteral("projet_renomme"),
                    Json{{"ancien", json_souple::utf8(ancien)}, {"nouveau", json_souple::utf8(nomPropre)}});
}

void InformationsProjet::devenirCopie(const QString& nouveauNom) {
  // renommer makes the same check, but only after the identifier and creation date have been
  // rewritten; here a blank name is refused before the transaction begins.
  if (nouveauNom.trimmed().isEmpty()) refuser(QStringLiteral("Le nom du projet est vide."));
  transaction([&] {
    // Plain upserts suffice for these keys, because renommer marks the project modified at the end
    // of the same transaction. The old name it logs is the one copied from the source project.
    ecrire(QStringLiteral("id"), fichier_projet::nouvelIdentifiant());
    ecrire(QStringLiteral("cree_le"), fichier_projet::maintenant());
    base_.executer(QStringLiteral("DELETE FROM element WHERE genre = 'synchro'"));
    base_.executer(QStringLiteral("DELETE FROM projet WHERE cle = 'epingle'"));
    renommer(nouveauNom);
  });
  // The copy starts without undo history: what it could undo belongs to the
  // project it was copied from.
  historique::rangerAction(base_, fichier_projet::maintenant());
  // Emptied only after the filing above, so that undo statements still pending from the
  // transaction are removed too instead of being filed later.
  base_.executer(QStringLiteral("DELETE FROM historique_action"));
  base_.executer(QStringLiteral("DELETE FROM historique_inverse"));
  inscrireAuJournal(QStringLiteral("projet_duplique"));
}

// --- FichierProjet's names for this section ------------------------------------

std::optional<QString> FichierProjet::info(const QString& cle) { return InformationsProjet(*this).info(cle); }
// InformationsProjet adds no field of its own, so building one for each call loses nothing: the
// state lives in the file.
QString FichierProjet::nom() { return InformationsProjet(*this).nom(); }
QString FichierProjet::id() { return InformationsProjet(*this).id(); }
QString FichierProjet::monRole() { return InformationsProjet(*this).monRole(); }
QString FichierProjet::genreEtude() { return InformationsProjet(*this).genreEtude(); }
QSet<QString> FichierProjet::sectionsVerrouillees() { return InformationsProjet(*this).sectionsVerrouillees(); }
bool FichierProjet::epingle() { return InformationsProjet(*this).epingle(); }
bool FichierProjet::protegeSuppression() { return InformationsProjet(*this).protegeSuppression(); }
bool FichierProjet::termine() { return InformationsProjet(*this).termine(); }
bool FichierProjet::verrouille() { return InformationsProjet(*this).verrouille(); }
bool FichierProjet::verifierVerrou(const QString& code) { return InformationsProjet(*this).verifierVerrou(code); }
void FichierProjet::definirInfo(const QString& cle, const QString& valeur) {
  InformationsProjet(*this).definirInfo(cle, valeur);
}
void FichierProjet::definirMonRole(const QString& role) { InformationsProjet(*this).definirMonRole(role); }
void FichierProjet::definirGenreEtude(const QString& genre) { InformationsProjet(*this).definirGenreEtude(genre); }
void FichierProjet::definirSectionsVerrouillees(const QList<QString>& sections) {
  InformationsProjet(*this).definirSectionsVerrouillees(sections);
}
void FichierProjet::epingler(bool epingle) { InformationsProjet(*this).epingler(epingle); }
void FichierProjet::marquerTermine(bool termine) { InformationsProjet(*this).marquerTermine(termine); }
void FichierProjet::protegerSuppression(bool proteger) { InformationsProjet(*this).protegerSuppression(proteger); }
void FichierProjet::poserVerrou(const QString& code) { InformationsProjet(*this).poserVerrou(code); }
void FichierProjet::retirerVerrou() { InformationsProjet(*this).retirerVerrou(); }
void FichierProjet::renommer(const QString& nouveauNom) { InformationsProjet(*this).renommer(nouveauNom); }
void FichierProjet::devenirCopie(const QString& nouveauNom) { InformationsProjet(*this).devenirCopie(nouveauNom); }
// Static, so a digest can be computed without an open project.
QString FichierProjet::empreinteCode(const QString& sel, const QString& code) {
  return InformationsProjet::empreinteCode(sel, code);
}

}  // namespace tessamuro
