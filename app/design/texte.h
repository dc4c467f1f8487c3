// Texts and glyphs as the components draw them: `TmTexte` lays a text out in
// one style of the type scale, with the scale's line height (which QLabel
// cannot give), a colour role of the theme, and an optional line limit past
// which the last line is cut with an ellipsis; `TmIcone` is one glyph of the
// icon font in a colour role.
#pragma once

#include "design/accessibilite.h"
#include "design/composant.h"

#include <optional>

namespace tessamuro {

// The lines a one-line label takes when it must wrap in `largeur`: word by
// word, at most `lignesMax`, the last one carrying the rest cut with an
// ellipsis. One line when it fits, or when its first word does not.
QStringList lignesDeLibelle(const QString& texte, const QFont& police, qreal largeur, int lignesMax);
// The width of `texte` on one line in `police`, measured once per text and
// font by the window's thread.
qreal largeurDeTexte(const QString& texte, const QFont& police);
// The width of `texte` on one line as the sum of its characters' advances,
// read from a table per font, without shaping: within a pixel or two of
// largeurDeTexte for Latin text, at a small part of its cost. A text with a
// character the table does not hold (a control, a combining mark, a letter
// past U+024F) is measured with largeurDeTexte. For the rows of a long
// list, to tell whether a title wraps without laying out every title.
qreal largeurSansMiseEnForme(const QString& texte, const QFont& police);

class TmTexte : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  TmTexte(const QString& texte, TmTypo typo, TmCouleur couleur, QWidget* parent = nullptr);

  QString texte() const { return texte_; }
  void setTexte(const QString& texte);
  void setTypo(TmTypo typo);
  TmTypo typo() const { return typo_; }
  void setCouleur(TmCouleur couleur);
  TmCouleur couleurTexte() const { return couleur_; }
  // 0: as many lines as the text needs; 1: one line, never wrapped.
  void setLignesMax(int lignes);
  int lignesMax() const { return lignesMax_; }
  void setAlignement(Qt::Alignment alignement);
  // Shrinks the font (never enlarges it) so that one line fits the width.
  void setAjuster(bool ajuster);
  // Announced to screen readers as a heading.
  void setEntete(bool entete);
  // Hidden from screen readers (a number beside a label, a decorative text).
  void setMuet(bool muet);

  // The lines as drawn at the current width, the last one cut when needed.
  QStringList lignesAffichees() const;
  // The font as drawn at the current width (smaller when shrunk to fit).
  QFont policeAffichee() const;

  bool hasHeightForWidth() const override { return lignesMax_ != 1; }
  int heightForWidth(int largeur) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QAccessible::Role roleSemantique() const override;
  QString nomSemantique() const override { return muet_ ? QString() : texte_; }
  void etatSemantique(QAccessible::State& etat) const override { etat.invisible = muet_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  struct Ligne {
    QString texte;
    qreal largeur = 0;
  };
  QList<Ligne> disposer(qreal largeur, const QFont& police) const;
  // The lines of the last few layouts, by width and font: the layouts that
  // hold a text ask its height at several widths (its own, its row's, the
  // hint's and the minimum's) before it is painted at one, and shaping is
  // what a text costs. Forgotten when the text, its style or its limit
  // changes.
  const QList<Ligne>& lignes(qreal largeur, const QFont& police) const;
  // The width of each paragraph on one line, in `police`, measured once.
  const QList<qreal>& largeursNaturelles(const QFont& police) const;
  void oublierLignes();
  struct Disposition {
    qreal largeur = -1;
    QFont police;
    QList<Ligne> lignes;
  };
  static constexpr int dispositionsGardees = 4;
  mutable Disposition dispositions_[dispositionsGardees];
  mutable int plusAncienne_ = 0;
  mutable std::optional<QFont> policeNaturelle_;
  mutable QList<qreal> largeursNaturelles_;

  QString texte_;
  TmTypo typo_;
  TmCouleur couleur_;
  int lignesMax_ = 0;
  Qt::Alignment alignement_ = Qt::AlignLeft | Qt::AlignTop;
  bool ajuster_ = false;
  bool entete_ = false;
  bool muet_ = false;
};

class TmIcone : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  TmIcone(const QString& icone, int taille, TmCouleur couleur, QWidget* parent = nullptr);

  QString icone() const { return icone_; }
  void setIcone(const QString& icone);
  void setCouleur(TmCouleur couleur);
  TmCouleur couleurIcone() const { return couleur_; }

  QSize sizeHint() const override { return {taille_, taille_}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString icone_;
  int taille_;
  TmCouleur couleur_;
};

}  // namespace tessamuro
