// The registry through which the home screen offers its destinations and the
// names of the local projects to the voice mode. Empty until the home screen
// fills it; the home screen empties it when it goes away. A newer home screen
// may fill it before the older one goes (a rebuild of the application), so the
// registry remembers who filled it and an owner empties only its own.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace tessamuro {

class ActionsVocales {
 public:
  // Destination name ("accueil", "modeles", "guide", "parametres",
  // "assistance", "nouveau-projet") to its action.
  static QHash<QString, std::function<void()>> aller;
  // The names of the local projects; none until the home screen sets it.
  static std::function<QStringList()> nomsDesProjets;

  // Fills the registry on behalf of `proprietaire`.
  static void inscrire(const void* proprietaire, QHash<QString, std::function<void()>> destinations,
                       std::function<QStringList()> noms);
  static void vider();
  // Empties the registry only when `proprietaire` filled it last.
  static void vider(const void* proprietaire);

 private:
  static const void* proprietaire_;
};

}  // namespace tessamuro
