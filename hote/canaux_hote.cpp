#include "canaux_hote.h"

#include "systeme/canaux.h"

#include <QVariantMap>

namespace tessamuro::hote {

namespace {

bool estUneTable(const QVariant& arguments) { return arguments.typeId() == QMetaType::QVariantMap; }

}  // namespace

QString argumentTexte(const QVariantMap& arguments, const QString& cle) {
  const QVariant valeur = arguments.value(cle);
  return valeur.typeId() == QMetaType::QString ? valeur.toString() : QString();
}

std::optional<QVariant> repondreAudio(const QString& methode, const QVariant& arguments, const Convertisseur& convertir) {
  if (methode != QLatin1String("versWav") || !estUneTable(arguments)) return std::nullopt;
  const QVariantMap table = arguments.toMap();
  const QString entree = argumentTexte(table, QStringLiteral("entree"));
  const QString sortie = argumentTexte(table, QStringLiteral("sortie"));
  if (entree.isEmpty() || sortie.isEmpty()) return QVariant(false);
  return QVariant(convertir(entree, sortie));
}

std::optional<QVariant> repondreVoix(const QString& methode, const QVariant& arguments, Voix& voix) {
  if (methode == QLatin1String("arreter")) {
    voix.arreter();
    return QVariant(true);
  }
  if (methode != QLatin1String("parler") || !estUneTable(arguments)) return std::nullopt;
  const QVariantMap table = arguments.toMap();
  // Answered later, once the voice's thread knows: the window does not wait.
  QFuture<bool> dit =
      voix.parler(argumentTexte(table, QStringLiteral("texte")), argumentTexte(table, QStringLiteral("langue")));
  return QVariant::fromValue(ReponseDifferee(dit.then([](bool b) { return QVariant(b); })));
}

void installerCanauxAudio(Voix& voix, Convertisseur convertir) {
  CanalMethodes::nomme(QStringLiteral("tessamuro/audio"))
      .installer([convertir = std::move(convertir)](const QString& methode, const QVariant& arguments) {
        return repondreAudio(methode, arguments, convertir);
      });
  CanalMethodes::nomme(QStringLiteral("tessamuro/voix")).installer([&voix](const QString& methode, const QVariant& arguments) {
    return repondreVoix(methode, arguments, voix);
  });
}

}  // namespace tessamuro::hote
