// What the online collection screen of a project is given: the clients, the
// project, its locally published version and four accesses to the project
// file, each opening it, doing one thing and closing it.
#pragma once

#include "carte/localites.h"
#include "systeme/json_souple.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tessamuro {

class Appareil;
class CollecteEnLigneSupabase;
class CompteSupabase;
class PartageSupabase;

struct EntreesEnLigne {
  CompteSupabase* compte = nullptr;
  PartageSupabase* partage = nullptr;
  CollecteEnLigneSupabase* collecteEnLigne = nullptr;
  Appareil* appareil = nullptr;
  QString projetId;
  QString projetNom;
  // The newest version published on this device, 0 when none.
  int versionPubliee = 0;
  // The QR settings kept in the project (the element "code_qr"), or none.
  std::function<std::optional<Json>()> lireQr;
  std::function<void(const Json&)> ecrireQr;
  // The published questionnaire as JSON, none when nothing is published.
  std::function<std::optional<Json>()> questionnairePublie;
  // Question identifier to question number.
  std::function<QHash<QString, int>()> numeros;
  // The gazetteer of the zone dialog and the map; the program's own by default.
  std::function<QCoro::Task<std::shared_ptr<const Localites>>()> chargerLocalites = &localites::chargerLocalites;
};

}  // namespace tessamuro
