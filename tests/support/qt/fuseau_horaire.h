// The process's time zone set for one test, the previous one put back after.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace tessamuro::essais {

class FuseauHoraire {
 public:
  explicit FuseauHoraire(const char* zone) : avant_(qgetenv("TZ")), avait_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~FuseauHoraire() {
    if (avait_)
      qputenv("TZ", avant_);
    else
      qunsetenv("TZ");
    tzset();
  }
  FuseauHoraire(const FuseauHoraire&) = delete;
  FuseauHoraire& operator=(const FuseauHoraire&) = delete;

 private:
  QByteArray avant_;
  bool avait_;
};

}  // namespace tessamuro::essais
