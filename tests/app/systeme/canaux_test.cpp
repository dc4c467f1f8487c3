// The named method channels: an answer given at once, an answer given later
// from another thread (awaited while the event loop goes on), one that ends
// with nothing, a method not known and a channel without a handler.
#include "systeme/canaux.h"

#include "qt/attendre.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPromise>
#include <QSemaphore>
#include <QTimer>

#include <memory>
#include <thread>

namespace tessamuro {
namespace {

TEST(Canaux, UneReponseDonneePlusTardEstAttendueSansBloquer) {
  CanalMethodes& canal = CanalMethodes::nomme(QStringLiteral("essai/canaux"));
  QSemaphore porte;
  std::thread travail;
  canal.installer([&](const QString& methode, const QVariant& arguments) -> std::optional<QVariant> {
    if (methode == QLatin1String("aussitot")) return arguments;
    if (methode == QLatin1String("vide")) {
      QPromise<QVariant> abandonnee;
      abandonnee.start();
      return QVariant::fromValue(ReponseDifferee(abandonnee.future()));  // finished unanswered when it goes
    }
    if (methode != QLatin1String("plusTard")) return std::nullopt;
    auto promesse = std::make_shared<QPromise<QVariant>>();
    promesse->start();
    travail = std::thread([promesse, &porte, arguments] {
      porte.acquire();
      promesse->addResult(arguments.toInt() * 2);
      promesse->finish();
    });
    return QVariant::fromValue(ReponseDifferee(promesse->future()));
  });

  EXPECT_EQ(essais::attendre(canal.demander(QStringLiteral("aussitot"), 7)).valeur, QVariant(7));

  // The thread answers once the event loop has turned a few times.
  int tours = 0;
  QTimer pouls;
  QObject::connect(&pouls, &QTimer::timeout, [&] {
    if (++tours == 5) porte.release();
  });
  pouls.start(10);
  const ReponseCanal r = essais::attendre(canal.demander(QStringLiteral("plusTard"), 21));
  travail.join();
  EXPECT_GE(tours, 5);
  EXPECT_EQ(r.genre, ReponseCanal::Genre::valeur);
  EXPECT_EQ(r.valeur, QVariant(42));
  // Called without waiting, the answer is the one to wait for.
  porte.release();
  const ReponseCanal brute = canal.appeler(QStringLiteral("plusTard"), 1);
  travail.join();
  EXPECT_EQ(brute.valeur.metaType(), QMetaType::fromType<ReponseDifferee>());

  const ReponseCanal vide = essais::attendre(canal.demander(QStringLiteral("vide")));
  EXPECT_EQ(vide.genre, ReponseCanal::Genre::valeur);
  EXPECT_FALSE(vide.valeur.isValid());
  EXPECT_EQ(essais::attendre(canal.demander(QStringLiteral("inconnue"))).genre, ReponseCanal::Genre::nonImplemente);
  canal.retirer();
  EXPECT_EQ(essais::attendre(canal.demander(QStringLiteral("aussitot"), 1)).genre,
            ReponseCanal::Genre::sansGestionnaire);
}

}  // namespace
}  // namespace tessamuro
