#include "projet/repondants.h"

#include "projet/fichier_projet.h"
#include "projet/format.h"
#include "projet/valeur_reponse.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace tessamuro {

namespace {

const QString colonnes = QStringLiteral(
    "id, numero, origine, cree_le, statut, consentement, enqueteur, appareil, debut, fin, latitude, "
    "longitude, modifie_le, supprime_le FROM repondant");

QDateTime lireDate(const sqlite::Requete& r, int colonne) {
  if (r.estNul(colonne)) return {};
  const QDateTime d = fichier_projet::lireTemps(r.texte(colonne));
  if (!d.isValid()) {
    throw ErreurProjet(RaisonErreurProjet::abime,
                       QStringLiteral("Date illisible dans un répondant : ") + r.texte(colonne));
  }
  return d;
}

Repondant lireRepondant(const sqlite::Requete& r) {
  Repondant p;
  p.id = r.texte(0);
  p.numero = r.entier(1);
  p.origine = r.texte(2);
  p.creeLe = lireDate(r, 3);
  p.statut = r.texte(4);
  if (!r.estNul(5)) p.consentement = r.entier(5) != 0;
  p.enqueteur = r.texte(6);
  p.appareil = r.texte(7);
  p.debut = lireDate(r, 8);
  p.fin = lireDate(r, 9);
  if (!r.estNul(10)) p.latitude = r.reel(10);
  if (!r.estNul(11)) p.longitude = r.reel(11);
  return p;
}

sqlite::Valeur texteOuNul(const QDateTime& d) {
  if (!d.isValid()) return {};
  return fichier_projet::texteTemps(d.toMSecsSinceEpoch() * 1000);
}

// A time from elsewhere in the fixed-width form, or a refusal.
QString tempsNormalise(const QString& texte) {
  const auto us = fichier_projet::microsecondes(texte);
  if (!us) SectionProjet::refuser(QStringLiteral("Date illisible : ") + texte);
  return fichier_projet::texteTemps(*us);
}

void verifierOrigine(const QString& origine) {
  if (!format::originesRepondant().contains(origine))
    SectionProjet::refuser(QStringLiteral("Origine inconnue : ") + origine);
}

qint64 numeroSuivant(sqlite::Connexion& base) {
  return base.valeur(QStringLiteral("SELECT coalesce(max(numero), 0) + 1 FROM repondant")).entier();
}

// The modification time of a change made here: the present, and never at or
// before the respondent's previous time, so that a change made on this device
// is the newer one everywhere, even over a copy received from a device whose
// clock runs ahead. Read inside the writing transaction.
QString tempsDeModification(sqlite::Connexion& base, const QString& id) {
  qint64 t = temps::instant();
  const sqlite::Valeur avant = base.valeur(QStringLiteral("SELECT modifie_le FROM repondant WHERE id = ?"), {id});
  if (const auto precedent = fichier_projet::microsecondes(avant.texte())) t = std::max(t, *precedent + 1);
  return fichier_projet::texteTemps(t);
}

QString cleNote(const QString& repondantId, const QString& questionId) {
  return repondantId + QLatin1Char('/') + questionId;
}

}  // namespace

QList<Repondant> Repondants::repondants() {
  QList<Repondant> liste;
  auto r = base_.preparer(QStringLiteral("SELECT ") + colonnes +
                          QStringLiteral(" WHERE supprime_le IS NULL ORDER BY numero"));
  while (r.suivante()) liste << lireRepondant(r);
  return liste;
}

std::optional<Repondant> Repondants::repondant(const QString& id) {
  auto r = base_.preparer(QStringLiteral("SELECT ") + colonnes +
                          QStringLiteral(" WHERE id = ? AND supprime_le IS NULL"));
  r.lier(1, id);
  if (!r.suivante()) return std::nullopt;
  return lireRepondant(r);
}

Repondant Repondants::ajouterRepondant(const QString& appareil, const QString& origine) {
  verifierOrigine(origine);
  const QString id = fichier_projet::nouvelIdentifiant();
  transaction([&] {
    const QString t = fichier_projet::maintenant();
    base_.executer(QStringLiteral("INSERT INTO repondant (id, numero, origine, statut, enqueteur, appareil, debut, "
                                  "cree_le, modifie_le) VALUES (?, ?, ?, 'brouillon', '', ?, ?, ?, ?)"),
                   {id, numeroSuivant(base_), origine, appareil, t, t, t});
  });
  return *repondant(id);
}

void Repondants::modifierRepondant(const QString& id, const QString& affectations,
                                      std::initializer_list<sqlite::Valeur> valeurs) {
  transaction([&] {
    auto r = base_.preparer(QStringLiteral("UPDATE repondant SET %1, modifie_le = ? WHERE id = ?").arg(affectations));
    int position = 1;
    for (const sqlite::Valeur& v : valeurs) r.lier(position++, v);
    r.lier(position++, tempsDeModification(base_, id));
    r.lier(position, id);
    r.executer();
  });
}

void Repondants::terminerEntretien(const QString& id) {
  modifierRepondant(id, QStringLiteral("statut = 'complet', fin = ?"), {fichier_projet::maintenant()});
}

void Repondants::definirConsentement(const QString& id, bool consentement) {
  modifierRepondant(id, QStringLiteral("consentement = ?"), {consentement ? 1 : 0});
}

void Repondants::supprimerRepondant(const QString& id) {
  modifierRepondant(id, QStringLiteral("supprime_le = ?"), {fichier_projet::maintenant()});
}

void Repondants::definirReponses(const QString& repondantId, const QString& variableId,
                                    const QList<Json>& valeurs, const QString& appareil, bool rangs) {
  for (const Json& v : valeurs) {
    if (const auto refus = valeur_reponse::typeRefuse(v))
      refuser(QStringLiteral("Une réponse est un texte ou un nombre fini, pas %1.").arg(*refus));
  }
  if (!rangs && valeurs.size() > 1) refuser(QStringLiteral("Plusieurs valeurs demandent des rangs."));
  transaction([&] {
    const QString t = tempsDeModification(base_, repondantId);
    base_.executer(QStringLiteral("DELETE FROM reponse WHERE repondant_id = ? AND variable_id = ?"),
                   {repondantId, variableId});
    auto inserer = base_.preparer(QStringLiteral(
        "INSERT INTO reponse (repondant_id, variable_id, rang, valeur, appareil, modifie_le) VALUES (?, ?, ?, ?, ?, ?)"));
    int rang = 1;
    for (const Json& v : valeurs) {
      inserer.reinitialiser();
      inserer.lierTout({repondantId, variableId, rangs ? rang++ : 0, valeur_reponse::versSql(v), appareil, t});
      inserer.executer();
    }
    base_.executer(QStringLiteral("UPDATE repondant SET modifie_le = ? WHERE id = ?"), {t, repondantId});
  });
}

QMap<QString, QList<Json>> Repondants::reponsesDe(const QString& repondantId) {
  QMap<QString, QList<Json>> reponses;
  auto r = base_.preparer(QStringLiteral(
      "SELECT variable_id, valeur FROM reponse WHERE repondant_id = ? ORDER BY variable_id, rang"));
  r.lier(1, repondantId);
  while (r.suivante()) reponses[r.texte(0)].append(valeur_reponse::depuisSql(r.colonne(1)));
  return reponses;
}

QHash<QString, QHash<QString, QList<Json>>> Repondants::toutesLesReponses() {
  QHash<QString, QHash<QString, QList<Json>>> toutes;
  // The respondents who count, as a sorted list SQLite walks: one search of
  // the answers per respondent rather than one search of the respondent per
  // answer, in the answers' key order.
  auto r = base_.preparer(QStringLiteral(
      "SELECT repondant_id, variable_id, valeur FROM reponse WHERE repondant_id IN "
      "(SELECT id FROM repondant WHERE supprime_le IS NULL AND statut = 'complet') "
      "ORDER BY repondant_id, variable_id, rang"));
  // A respondent's rows come together and a survey has few variables: each
  // key becomes a QString once, read from SQLite's own bytes.
  std::string precedent;
  QHash<QString, QList<Json>>* courant = nullptr;
  QHash<QByteArray, QString> nomsVariables;
  while (r.suivante()) {
    const std::string_view rid = r.utf8(0);
    if (!courant || rid != precedent) {
      courant = &toutes[QString::fromUtf8(rid.data(), qsizetype(rid.size()))];
      precedent = rid;
    }
    const std::string_view vid = r.utf8(1);
    const QByteArray cle = QByteArray::fromRawData(vid.data(), qsizetype(vid.size()));
    auto nom = nomsVariables.constFind(cle);
    if (nom == nomsVariables.cend()) nom = nomsVariables.insert(QByteArray(vid.data(), qsizetype(vid.size())), r.texte(1));
    (*courant)[*nom].append(valeur_reponse::depuisColonne(r, 2));
  }
  return toutes;
}

void Repondants::definirNote(const QString& repondantId, const QString& questionId, const QString& note) {
  const QString cle = cleNote(repondantId, questionId);
  const QString texte = note.trimmed();
  transaction([&] {
    base_.executer(QStringLiteral("DELETE FROM memo WHERE cible = 'reponse' AND cible_id = ?"), {cle});
    if (!texte.isEmpty()) {
      base_.executer(QStringLiteral("INSERT INTO memo (id, cible, cible_id, texte, modifie_le) "
                                    "VALUES (?, 'reponse', ?, ?, ?)"),
                     {fichier_projet::nouvelIdentifiant(), cle, texte, fichier_projet::maintenant()});
    }
  });
}

QMap<QString, QString> Repondants::notesDe(const QString& repondantId) {
  QMap<QString, QString> notes;
  const QString prefixe = repondantId + QLatin1Char('/');
  // instr rather than LIKE: identifiers may hold LIKE's wildcards.
  auto r = base_.preparer(QStringLiteral(
      "SELECT cible_id, texte FROM memo WHERE cible = 'reponse' AND instr(cible_id, ?) = 1"));
  r.lier(1, prefixe);
  while (r.suivante()) {
    const QString cle = r.texte(0);
    if (cle.startsWith(prefixe)) notes.insert(cle.mid(prefixe.size()), r.texte(1));
  }
  return notes;
}

QList<RepondantASynchroniser> Repondants::repondantsASynchroniser(const std::optional<QString>& depuis) {
  // Compared as moments, not as texts: files written by earlier versions hold
  // times with three fractional digits, or none.
  const std::optional<qint64> seuil = depuis ? fichier_projet::microsecondes(*depuis) : std::nullopt;
  if (depuis && !seuil) refuser(QStringLiteral("Date illisible : ") + *depuis);
  struct Trouve {
    qint64 instant;
    RepondantASynchroniser r;
  };
  QList<Trouve> trouves;
  auto r = base_.preparer(QStringLiteral("SELECT ") + colonnes +
                          QStringLiteral(" WHERE statut = 'complet' AND origine <> 'import'"));
  while (r.suivante()) {
    const auto instant = fichier_projet::microsecondes(r.texte(12));
    if (!instant) {
      throw ErreurProjet(RaisonErreurProjet::abime,
                         QStringLiteral("Date illisible dans un répondant : ") + r.texte(12));
    }
    if (seuil && *instant <= *seuil) continue;
    RepondantASynchroniser s{r.texte(12), lireRepondant(r), std::nullopt};
    if (!r.estNul(13)) s.supprimeLe = r.texte(13);
    trouves.append({*instant, s});
  }
  std::stable_sort(trouves.begin(), trouves.end(),
                   [](const Trouve& a, const Trouve& b) { return a.instant < b.instant; });
  QList<RepondantASynchroniser> liste;
  for (const Trouve& t : trouves) liste << t.r;
  return liste;
}

void Repondants::recevoirRepondant(const RepondantRecu& recu) {
  verifierOrigine(recu.origine);
  sqlite::Valeur latitude, longitude;
  if (recu.latitude && recu.longitude && std::isfinite(*recu.latitude) && std::isfinite(*recu.longitude) &&
      std::abs(*recu.latitude) <= 90 && std::abs(*recu.longitude) <= 180) {
    latitude = *recu.latitude;
    longitude = *recu.longitude;
  }
  const sqlite::Valeur consentement =
      recu.consentement ? sqlite::Valeur(*recu.consentement ? 1 : 0) : sqlite::Valeur();
  transaction([&] {
    const QString t = fichier_projet::maintenant();
    const bool existe = !base_.valeur(QStringLiteral("SELECT 1 FROM repondant WHERE id = ?"), {recu.id}).estNul();
    if (existe) {
      base_.executer(QStringLiteral("UPDATE repondant SET statut = 'complet', consentement = ?, enqueteur = ?, "
                                    "appareil = ?, debut = ?, fin = ?, latitude = ?, longitude = ?, "
                                    "supprime_le = NULL, modifie_le = ? WHERE id = ?"),
                     {consentement, recu.enqueteur, recu.appareil, texteOuNul(recu.debut), texteOuNul(recu.fin),
                      latitude, longitude, t, recu.id});
    } else {
      auto r = base_.preparer(QStringLiteral(
          "INSERT INTO repondant (id, numero, origine, statut, consentement, enqueteur, appareil, debut, fin, "
          "latitude, longitude, cree_le, modifie_le) VALUES (?, ?, ?, 'complet', ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
      r.lierTout({recu.id, numeroSuivant(base_), recu.origine, consentement, recu.enqueteur, recu.appareil,
                  texteOuNul(recu.debut), texteOuNul(recu.fin), latitude, longitude, t, t});
      r.executer();
    }
  });
}

std::optional<DatesRepondant> Repondants::datesRepondant(const QString& id) {
  auto r = base_.preparer(QStringLiteral("SELECT statut, modifie_le, supprime_le FROM repondant WHERE id = ?"));
  r.lier(1, id);
  if (!r.suivante()) return std::nullopt;
  DatesRepondant d{r.texte(0) == QLatin1String("brouillon"), r.texte(1), std::nullopt};
  if (!r.estNul(2)) d.supprimeLe = r.texte(2);
  return d;
}

void Repondants::fixerDatesRepondant(const QString& id, const QString& modifieLe,
                                        const std::optional<QString>& supprimeLe) {
  const QString modifie = tempsNormalise(modifieLe);
  const sqlite::Valeur supprime = supprimeLe ? sqlite::Valeur(tempsNormalise(*supprimeLe)) : sqlite::Valeur();
  transaction([&] {
    base_.executer(QStringLiteral("UPDATE repondant SET modifie_le = ?, supprime_le = ? WHERE id = ?"),
                   {modifie, supprime, id});
  });
}

// --- FichierProjet's names for this section ------------------------------------

QList<Repondant> FichierProjet::repondants() { return Repondants(*this).repondants(); }
std::optional<Repondant> FichierProjet::repondant(const QString& id) { return Repondants(*this).repondant(id); }
Repondant FichierProjet::ajouterRepondant(const QString& appareil, const QString& origine) {
  return Repondants(*this).ajouterRepondant(appareil, origine);
}
void FichierProjet::terminerEntretien(const QString& id) { Repondants(*this).terminerEntretien(id); }
void FichierProjet::definirConsentement(const QString& id, bool consentement) {
  Repondants(*this).definirConsentement(id, consentement);
}
void FichierProjet::supprimerRepondant(const QString& id) { Repondants(*this).supprimerRepondant(id); }
void FichierProjet::modifierRepondant(const QString& id, const QString& affectations,
                                      std::initializer_list<sqlite::Valeur> valeurs) {
  Repondants(*this).modifierRepondant(id, affectations, valeurs);
}
void FichierProjet::definirReponses(const QString& repondantId, const QString& variableId, const QList<Json>& valeurs,
                                    const QString& appareil, bool rangs) {
  Repondants(*this).definirReponses(repondantId, variableId, valeurs, appareil, rangs);
}
QMap<QString, QList<Json>> FichierProjet::reponsesDe(const QString& repondantId) {
  return Repondants(*this).reponsesDe(repondantId);
}
QHash<QString, QHash<QString, QList<Json>>> FichierProjet::toutesLesReponses() {
  return Repondants(*this).toutesLesReponses();
}
void FichierProjet::definirNote(const QString& repondantId, const QString& questionId, const QString& note) {
  Repondants(*this).definirNote(repondantId, questionId, note);
}
QMap<QString, QString> FichierProjet::notesDe(const QString& repondantId) {
  return Repondants(*this).notesDe(repondantId);
}
QList<RepondantASynchroniser> FichierProjet::repondantsASynchroniser(const std::optional<QString>& depuis) {
  return Repondants(*this).repondantsASynchroniser(depuis);
}
void FichierProjet::recevoirRepondant(const RepondantRecu& recu) { Repondants(*this).recevoirRepondant(recu); }
std::optional<DatesRepondant> FichierProjet::datesRepondant(const QString& id) {
  return Repondants(*this).datesRepondant(id);
}
void FichierProjet::fixerDatesRepondant(const QString& id, const QString& modifieLe,
                                        const std::optional<QString>& supprimeLe) {
  Repondants(*this).fixerDatesRepondant(id, modifieLe, supprimeLe);
}

}  // namespace tessamuro
