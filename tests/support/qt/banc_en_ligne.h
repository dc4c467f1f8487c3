// The tables and procedures of online collection on the table-aware stand-in
// backend: "liens" (one row per project, unique codes), "versions_questionnaire"
// (one row per project and number), "liens_uniques", "brouillons_questionnaire"
// (one row per project, stamped by the server at every write), and the
// procedures "statistiques_projet" (counted from the interviews on the server
// and the answers given through the link), "creer_liens_uniques" and
// "renouveler_lien_unique". Switches make it an older backend (a table, a
// column or a procedure missing), take a code for another project, or have
// another member write the draft right after each read of it (a lost lock).
#pragma once

#include "qt/banc_tables.h"

namespace tessamuro::banc {

class EnLigneFactice {
 public:
  // Installs the tables and procedures on `backend`, which outlives it; takes
  // the backend's "apres".
  explicit EnLigneFactice(BackendFactice& backend);

  TableFactice& liens() { return backend_.table(QStringLiteral("liens")); }
  TableFactice& versions() { return backend_.table(QStringLiteral("versions_questionnaire")); }
  TableFactice& liensUniques() { return backend_.table(QStringLiteral("liens_uniques")); }
  TableFactice& brouillons() { return backend_.table(QStringLiteral("brouillons_questionnaire")); }

  // An older backend: the link without zones, requirement and public flag;
  // versions without numbers; no drafts; no statistics.
  void sansColonnesDeZones();
  void sansNumeros();
  void sansBrouillons();
  void sansStatistiques();
  // The code is another project's link.
  void prendreCode(const QString& code);
  // After each read of a draft, another member rewrites it.
  bool verrouPerdu = false;
  // Answers given through the link, per project.
  QMap<QString, qint64> reponsesEnLigne;

  // A version as another device would have published it.
  void poserVersion(const QString& projet, int version, const Json& contenu, const Json& numeros = Json());
  // The draft as another member would have written it; its new stamp.
  QString poserBrouillon(const QString& projet, const Json& contenu);
  // The server's stamp of a project's draft, as a reply writes it.
  QString tamponBrouillon(const QString& projet);

 private:
  BackendFactice& backend_;
  int jetons_ = 0;
};

}  // namespace tessamuro::banc
