// The components of the AI features: `TmTexteRiche` shows a text of the
// Markdown dialect as formatted, selectable text; `TmBoutonIa` starts an AI
// writing task and shows that it runs; `TmBoutonAssistant` is the floating
// pill that opens the assistant.
//
// Rules kept here:
// - the rich text is cleaned of machine-written habits, then read by the one
//   Markdown reader of the application; it lays out every block in one text
//   document, so that a selection runs across blocks;
// - the AI button is disabled while its task runs and announces the change.
#pragma once

#include "design/accessibilite.h"
#include "design/bouton.h"
#include "design/composant.h"
#include "design/texte_lecture.h"
#include "systeme/markdown.h"

#include <functional>
#include <optional>

class QVariantAnimation;

namespace tessamuro {

class TmTexteRiche : public TmTexteLecture {
  Q_OBJECT

 public:
  explicit TmTexteRiche(const QString& texte, QWidget* parent = nullptr);

  QString texte() const { return texte_; }
  void setTexte(const QString& texte);
  // The blocks shown, as read after cleaning.
  const std::vector<BlocMd>& blocs() const { return blocs_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void actualiserTheme() override;

 private:
  void construire();

  QString texte_;
  std::vector<BlocMd> blocs_;
  // The colours the document was built in: a theme event that brings the
  // same ones (a move to its final parent, the polish) keeps the document.
  std::optional<TmSchema> schema_;
};

class TmBoutonIa : public TmBouton {
  Q_OBJECT

 public:
  TmBoutonIa(const QString& libelle, const QString& libelleEnCours, bool enCours, std::function<void()> action,
             QWidget* parent = nullptr);

  bool enCours() const { return enCours_; }
  void setEnCours(bool enCours);

 private:
  QString libelle_, libelleEnCours_;
  std::function<void()> action_;
  bool enCours_ = false;
};

class TmBoutonAssistant : public TmSuivi<QAbstractButton>, public TmSemantique {
  Q_OBJECT

 public:
  TmBoutonAssistant(const QString& nom, bool etendu, std::function<void()> action, const QString& symbole,
                    QWidget* parent = nullptr);

  QString nom() const { return nom_; }
  bool etendu() const { return etendu_; }
  // Shows or hides the label; the pill grows or shrinks over 300 ms.
  void setEtendu(bool etendu);
  // Width of the pill folded and unfolded.
  int largeurPliee() const;
  int largeurDepliee() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  QAccessible::Role roleSemantique() const override { return QAccessible::Button; }
  QString nomSemantique() const override { return nom_; }
  bool activable() const override { return static_cast<bool>(action_); }
  void activer() override { click(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString nom_;
  bool etendu_;
  std::function<void()> action_;
  QImage symbole_;
  qreal largeurAnimee_ = -1;
  QVariantAnimation* animation_;
};

}  // namespace tessamuro
