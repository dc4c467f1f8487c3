// What online collection keeps on the hosted backend, as plain values: a
// project's public answer link with its GPS zones, the counts of responses,
// the questionnaire versions published there, the personal single-use links
// and the questionnaire draft shared by the project's members. The readers
// here turn the backend's rows into these values leniently: a row of the
// wrong shape is left out, a field of the wrong type takes its default;
// nothing read here ever throws.
#pragma once

#include "questionnaire/modele.h"
#include "serveur/zones_gps.h"
#include "systeme/json_souple.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace tessamuro {

struct LienEnLigne {
  QString code;  // "xxxx-xxxx"
  int version = 0;  // the questionnaire version respondents see
  bool ouvert = false;
  QList<ZoneGps> zones;
  bool zoneObligatoire = false;
  // False: only personal links take answers.
  bool lienPublic = true;

  // The web site's address (a setting of the build), "/r/" and the code.
  QString adresse() const;
  // `adresse` without its "https://".
  QString adresseCourte() const;
  // The address of a personal link's token.
  static QString adressePersonnelle(const QString& jeton);

  friend bool operator==(const LienEnLigne&, const LienEnLigne&) = default;
};

struct Statistiques {
  qint64 total = 0;
  QMap<QString, qint64> parOrigine;  // "en_ligne", "mobile", "papier", "saisie"
  // False when the backend has no statistics procedure.
  bool disponible = true;

  qint64 enLigne() const { return parOrigine.value(QStringLiteral("en_ligne"), 0); }
  // Everything but the answers given through a link.
  qint64 terrain() const { return total - enLigne(); }

  friend bool operator==(const Statistiques&, const Statistiques&) = default;
};

struct EtatEnLigne {
  std::optional<LienEnLigne> lien;
  Statistiques statistiques;
};

struct VersionEnLigne {
  int version = 0;
  Json contenu = Json::object();  // the questionnaire's JSON object
  // Question identifier -> question number; none when the server has none.
  std::optional<QHash<QString, int>> numeros;
};

struct LienPersonnel {
  QString jeton;
  QString libelle;  // empty for an unnamed link
  std::optional<QDateTime> utiliseLe;  // none while it waits

  friend bool operator==(const LienPersonnel&, const LienPersonnel&) = default;
};

struct BrouillonEnLigne {
  Json contenu = Json::object();
  // The server's stamp, the exact text it sent: it travels back unchanged as
  // the lock of the next write.
  QString modifieLe;
};

namespace collecte_en_ligne {

// The alphabet of link codes: lower-case letters without i, l and o, then 2
// to 9, so that no two characters are mistaken for each other when read out.
inline constexpr char alphabetCode[] = "abcdefghjkmnpqrstuvwxyz23456789";

// Rows of the "liens", "versions_questionnaire" and "liens_uniques" tables.
std::optional<LienEnLigne> lireLien(const Json& ligne);
std::optional<VersionEnLigne> lireVersion(const Json& ligne);
LienPersonnel lireLienPersonnel(const Json& ligne);
// The reply of the statistics procedure; anything but an object counts as {}.
Statistiques lireStatistiques(const Json& reponse);
// The first row of a reply, when it is an object whose "contenu" is an
// object and "modifie_le" a text.
std::optional<BrouillonEnLigne> lireBrouillon(const Json& reponse);

// A questionnaire received from the server, when it can be used: it reads
// without a format or type error and holds at least one question.
std::optional<Questionnaire> questionnaireRecu(const Json& contenu);

}  // namespace collecte_en_ligne

}  // namespace tessamuro
