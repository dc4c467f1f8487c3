#include "systeme/canaux.h"

#include <QHash>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace tessamuro {

CanalMethodes& CanalMethodes::nomme(const QString& nom) {
  static QHash<QString, std::shared_ptr<CanalMethodes>> canaux;
  auto& canal = canaux[nom];
  if (!canal) canal = std::make_shared<CanalMethodes>();
  return *canal;
}

ReponseCanal CanalMethodes::appeler(const QString& methode, const QVariant& arguments) {
  if (!gestionnaire_) return {};
  // A copy: the handler may remove itself while it runs.
  const Gestionnaire gestionnaire = gestionnaire_;
  auto reponse = gestionnaire(methode, arguments);
  if (!reponse) return {ReponseCanal::Genre::nonImplemente, {}};
  return {ReponseCanal::Genre::valeur, *reponse};
}

QCoro::Task<ReponseCanal> CanalMethodes::demander(QString methode, QVariant arguments) {
  ReponseCanal reponse = appeler(methode, arguments);
  if (reponse.genre != ReponseCanal::Genre::valeur || reponse.valeur.metaType() != QMetaType::fromType<ReponseDifferee>())
    co_return reponse;
  const ReponseDifferee plusTard = reponse.valeur.value<ReponseDifferee>();
  // Awaited as a future without a value: one ended with none has no result to take.
  QFuture<void> fin(plusTard);
  co_await qCoro(fin).waitForFinished();
  reponse.valeur = plusTard.resultCount() > 0 ? plusTard.result() : QVariant();
  co_return reponse;
}

}  // namespace tessamuro
