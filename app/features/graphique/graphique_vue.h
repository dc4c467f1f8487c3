// The chart screen: the preview of the current result's chart, the chooser
// of its type and the settings panel (title, subtitle, values, source line,
// category order, series colour). Wide, the chooser and the settings stand
// in side panels left and right of the preview; compact, all follow in one
// scrolling column.
//
// Every notification of the chart state rebuilds the preview and the
// chooser; the settings panel is updated in place, so a field keeps the
// text and the focus while the user types. A text field starts again from the
// settings or the default only when its identity changes: the title with the
// recipe, the subtitle with the recipe and, while none is typed, the type.
#pragma once

#include "features/graphique/graphique_etat.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tessamuro {

class TmChampLibre;
class TmInterrupteur;
class TmSelecteur;

class GraphiqueVue : public QWidget {
  Q_OBJECT

 public:
  GraphiqueVue(GraphiqueEtat& etat, bool compact, QString source, std::function<void()> retour,
               QWidget* parent = nullptr);

  GraphiqueEtat& etat() const { return *etat_; }
  bool compact() const { return compact_; }

  // Tiles per row of the type chooser for an available width, held within 2 to 6.
  static int _tuilesParRangee(int largeur);
  // How many series colours the chart uses, held within 1 to 6.
  static int _couleurs(const std::optional<DonneesGraphique>& donnees, std::optional<TypeGraphique> type);
  // Whether swatch i is shown selected for a first colour and a number of colours.
  static bool _pastilleChoisie(int i, int couleur, int couleurs);

  // The identities of the two text fields for the current state.
  QString cleTitre() const;
  QString cleSousTitre() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void reconstruire();
  QWidget* etatVide() const;
  QWidget* carte() const;
  QWidget* types() const;
  // Builds the settings panel once; `majReglages` sets it to the state.
  QWidget* panneauReglages();
  void majReglages();

  QPointer<GraphiqueEtat> etat_;
  bool compact_;
  QString source_;
  std::function<void()> retour_;

  QVBoxLayout* racine_;
  QWidget* vide_ = nullptr;     // the empty state, when shown
  QWidget* travail_ = nullptr;  // the three parts, built once
  QVBoxLayout* principal_ = nullptr;
  QWidget* principalContenu_ = nullptr;
  QVBoxLayout* choix_ = nullptr;
  QWidget* choixContenu_ = nullptr;

  QWidget* reglages_ = nullptr;
  QVBoxLayout* reglagesColonne_ = nullptr;
  TmChampLibre* titre_ = nullptr;
  TmChampLibre* sousTitre_ = nullptr;
  QString cleTitre_, cleSousTitre_;
  TmInterrupteur* valeurs_ = nullptr;
  TmInterrupteur* sourceLigne_ = nullptr;
  TmSelecteur* ordre_ = nullptr;
  QWidget* couleurs_ = nullptr;
  QWidget* couleursContenu_ = nullptr;
};

}  // namespace tessamuro
