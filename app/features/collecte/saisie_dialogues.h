// The small dialogs of the entry screen (the quota reached, another spoken
// language, a note on a question, a date, a time) and its list of the asked
// questions. Each dialog opens without blocking and completes with the
// answer, or none when it is cancelled or closed another way.
#pragma once

#include "collecte/entretien.h"

#include <QDate>
#include <QTime>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tessamuro {

struct SuiviQuota;
class TmBarreHaute;

namespace dialogues_saisie {

// "Quota atteint": true for "Continuer quand même".
QCoro::Task<bool> confirmerQuota(QWidget* parent, SuiviQuota quota);
// The trimmed name of another spoken language; none when empty or cancelled.
QCoro::Task<std::optional<QString>> demanderLangue(QWidget* parent);
// The note as typed (also empty); none when cancelled.
QCoro::Task<std::optional<QString>> demanderNote(QWidget* parent, QString note);
// A date from 1 January 1900 to 1 January 2100.
QCoro::Task<std::optional<QDate>> demanderDate(QWidget* parent, QDate initiale);
QCoro::Task<std::optional<QTime>> demanderHeure(QWidget* parent, QTime initiale);

}  // namespace dialogues_saisie

// Every asked question of the interview as a card: its position, its text
// and whether it is answered, needs an answer or has none. A tap closes the
// list with that question; the back button closes it with none.
class ListeQuestions : public QWidget {
  Q_OBJECT

 public:
  ListeQuestions(const Entretien& entretien, qint64 numero, const std::optional<QString>& courante,
                 QWidget* parent = nullptr);

  TmBarreHaute* entete() const { return entete_; }

 signals:
  void fermee(const std::optional<QString>& question);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  TmBarreHaute* entete_;
  QList<QWidget*> cartes_;
};

}  // namespace tessamuro
