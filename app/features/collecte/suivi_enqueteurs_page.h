// The follow-up of interviewers: for one day, chosen among the 14 most recent
// days with interviews, one card per interviewer (or source) with the number
// of interviews, the time and place of the first and the last, and their
// lengths; each card opens the day's interviews on the map.
//
// Rules kept here:
// - the days and the day shown are taken once from the respondents given at
//   opening: new interviews appear when the screen is opened again;
// - places read as far from any known place until the gazetteer has loaded,
//   and for good when it cannot;
// - nothing is written to the project file.
#pragma once

#include "carte/localites.h"
#include "collecte/qualite.h"
#include "collecte/suivi_enqueteurs.h"
#include "projet/repondant.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QStackedLayout;
class QVBoxLayout;

namespace tessamuro {

class CartePage;
class TmBarreHaute;

namespace suivi_enqueteurs_page {

// The number of day chips.
inline constexpr int joursMontres = 14;

// Whole seconds as minutes, rounded half away from zero: 929 s is 15 min,
// 20 s is 0 min.
qint64 minutes(qint64 secondes);
// A duration's whole seconds as minutes, rounded the same way, and at least
// 1: the quality screen and the collection dashboard never read "0 min".
qint64 minutesAuMoinsUne(Duree duree);
// Where an interview took place: its nearest place, "à 2,5 km de X", or
// "sans position" / far from any known place.
QString lieu(const Repere& repere, const Localites* localites);
// The row's heading: its name, or "Réponses en ligne" for the empty name.
QString nomDeLigne(const LigneSuiviEnqueteur& ligne);

}  // namespace suivi_enqueteurs_page

class SuiviEnqueteursPage : public QWidget {
  Q_OBJECT

 public:
  // `repondants`: the project's live respondents, drafts included, in number
  // order. Both actions go to the map, which opens records and web pages.
  SuiviEnqueteursPage(const QString& sousTitre, QList<Repondant> repondants,
                      std::function<void(const QString& repondantId)> ouvrirFiche,
                      std::function<void(const QString& adresse)> ouvrirPage, QWidget* parent = nullptr);
  ~SuiviEnqueteursPage() override;

  // The gazetteer's loader; the program's own unless a test replaces it
  // before the event loop runs.
  std::function<QCoro::Task<std::shared_ptr<const Localites>>()> chargerLocalites = &localites::chargerLocalites;

  const QList<std::pair<QDate, qint64>>& jours() const { return jours_; }
  QDate jour() const { return jour_; }
  const QList<LigneSuiviEnqueteur>& lignes() const { return lignes_; }
  const std::shared_ptr<const Localites>& localites() const { return localites_; }
  // The map opened from a card, while it is shown.
  CartePage* carte() const;

  void choisirJour(QDate jour);
  // Opens the row's interviews on the map, over this screen.
  void voirSurLaCarte(const LigneSuiviEnqueteur& ligne);
  void retour();

 signals:
  void fermee();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QCoro::Task<> charger();
  void reconstruire();
  QWidget* carteLigne(const LigneSuiviEnqueteur& ligne);

  QList<Repondant> repondants_;
  std::function<void(const QString&)> ouvrirFiche_;
  std::function<void(const QString&)> ouvrirPage_;
  QList<std::pair<QDate, qint64>> jours_;
  QDate jour_;
  QList<LigneSuiviEnqueteur> lignes_;
  std::shared_ptr<const Localites> localites_;

  QStackedLayout* pile_;
  QWidget* page_;
  TmBarreHaute* entete_;
  QPointer<QWidget> corps_;
  QVBoxLayout* racine_;
  QPointer<CartePage> carte_;
};

}  // namespace tessamuro
