// The pieces the tabs of the indicators screen share: selectors, the row of
// two controls, and the result card of an indicator.
#pragma once

#include "design/selecteur.h"
#include "l10n/app_localizations.h"
#include "moteur/resultat.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

namespace tessamuro::indicateurs_commun {

// The messages in force.
inline const AppLocalizations& m() { return AppLocalizations::of(); }

// A selector captioned above, with the hint "Choisir" / "Choose".
TmSelecteur* selecteur(const QString& libelle, const QList<TmOption>& options, const QVariant& valeur,
                       const QString& nom, std::function<void(const QVariant&)> surChangement);
// Two controls side by side when wide, else one under the other.
QWidget* cote(QWidget* a, QWidget* b, bool large);
// A key figure with its caption under it.
QWidget* chiffreCle(const QString& valeur, const QString& legende);
// The result card of an indicator: the overall value, its sentence and its
// interval, then the breakdown table when there is one.
QWidget* carteResultat(const ResultatIndicateur& r, Indicateur indicateur, std::optional<double> seuil,
                       const QString& nomDetail, bool large);

}  // namespace tessamuro::indicateurs_commun
