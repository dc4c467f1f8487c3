// The preview of a template before the user starts from it: its title and
// description, then its sections and numbered questions with their kinds and
// proposed answers, and one button to use it. It creates nothing: the home
// screen waits for its answer.
#pragma once

#include "design/theme.h"
#include "questionnaire/modeles_prets.h"

#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace tessamuro {

class TmBarreHaute;

class ModeleApercuPage : public QWidget {
  Q_OBJECT

 public:
  // `fermer` receives true for "Utiliser ce modèle", false for "Retour".
  ModeleApercuPage(const ModelePret& modeleChoisi, std::function<void(bool)> fermer, QWidget* parent = nullptr);

  // Compact below the compact width.
  static bool compactPour(int largeur) { return largeur < TmGabarit::largeurCompacte; }
  bool compact() const { return compact_; }

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void construire();
  // The description, then each section's title and question cards.
  QScrollArea* defilement(const Questionnaire& q, const QString& description);
  // The bar at the foot with "Use this template".
  void ajouterBarreUtiliser(QVBoxLayout* page);

  const ModelePret& modele_;
  std::function<void(bool)> fermer_;
  bool compact_ = false;
  TmBarreHaute* barre_ = nullptr;
  QWidget* colonne_ = nullptr;
};

}  // namespace tessamuro
