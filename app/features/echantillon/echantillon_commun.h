// The building blocks the tabs of the sampling screen share: a section title,
// a help paragraph, a key figure, a labelled numeric field of fixed width, a
// row of a label and its field, a card around a column, and an alert.
#pragma once

#include "design/genres.h"
#include "systeme/json_souple.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string_view>

namespace tessamuro {

class TmChamp;
class TmControleurTexte;

namespace echantillon_commun {

inline constexpr int largeurChamp = 240;
inline constexpr int largeurChampLigne = 160;

QWidget* _titre(const QString& texte, const QString& nom = {});
QWidget* _aide(const QString& texte, const QString& nom = {});
// The number in large bold type in the primary colour, its caption under it.
QWidget* _chiffre(const QString& valeur, const QString& legende, const QString& nom);
// A one-line numeric field of fixed width, its label above it.
TmChamp* _champ(const QString& libelle, TmControleurTexte* controleur, const QString& nom,
                const QString& aide = {}, const QString& erreur = {},
                std::function<void(const QString&)> surChangement = {});
// The label taking the free width, then a narrower field.
QWidget* _LigneSaisie(const QString& libelle, QWidget* champ);
// Widgets side by side, wrapping onto new rows when the width runs out.
QWidget* rangee(const QList<QWidget*>& enfants, const QString& nom = {});
// A card around the widgets, one under the other.
QWidget* carte(const QList<QWidget*>& enfants, const QString& nom);
// A number of an engine reply, or none; an entry of one of its number lists.
std::optional<double> nombreDe(const Json& objet, std::string_view cle);
std::optional<double> nombreA(const Json& objet, std::string_view cle, std::size_t i);

QWidget* alerte(const QString& texte, TmGenreAlerte genre, const QString& nom, const QString& titre = {});

}  // namespace echantillon_commun
}  // namespace tessamuro
