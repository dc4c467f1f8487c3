// The labelled text field `TmChamp` over a text controller that its caller
// owns (`TmControleurTexte`, the text and its changes). The field draws its
// border from its state (idle, focused, in error), grows with a multi-line
// text up to six lines beyond those it starts with and then scrolls, and
// picks the input hints of its kind of text (e-mail before number).
#pragma once

#include "design/composant.h"

#include <QObject>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QHBoxLayout;

namespace tessamuro {

class TmBoutonIcone;
class TmIcone;
class TmTexte;

// The text of a field, owned by the caller, who may read and set it at any time.
class TmControleurTexte : public QObject {
  Q_OBJECT

 public:
  explicit TmControleurTexte(const QString& texte = {}, QObject* parent = nullptr);
  QString texte() const { return texte_; }
  void setTexte(const QString& texte);

 signals:
  void texteChange(const QString& texte);

 private:
  QString texte_;
};

// The keyboard a field asks for, first rule first.
enum class TmClavier { courriel, nombre, ligne, multiligne };

class TmChamp : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  TmChamp(const QString& libelle, TmControleurTexte* controleur, QWidget* parent = nullptr);

  void setLibelle(const QString& libelle);
  void setAide(const QString& aide);
  // An empty text removes the error.
  void setErreur(const QString& erreur);
  QString erreur() const { return erreur_; }
  void setIcone(const QString& icone);
  void setAutofocus(bool autofocus);
  void setSurValidation(std::function<void(const QString&)> surValidation);
  void setSurChangement(std::function<void(const QString&)> surChangement);
  void setLibelleAuDessus(bool dessus);
  void setLignes(int lignes);
  int lignes() const { return lignes_; }
  void setNombre(bool nombre);
  void setCourriel(bool courriel);
  void setSecret(bool secret);
  // The button at the end of the field; the field takes ownership.
  void setSuffixe(TmBoutonIcone* suffixe);

  TmClavier clavier() const;
  // The text shown inside the empty field: the label, or the hint when the
  // label stands above the field.
  QString texteFantome() const;
  // The border drawn now: width and colour role.
  std::pair<int, TmCouleur> bordure() const;
  qreal rayon() const;
  // How many text lines the field shows at the moment.
  int lignesVisibles() const;
  // The editing widget (a QLineEdit for one line, else a QPlainTextEdit).
  QWidget* editeur() const;

  QSize sizeHint() const override;

 signals:
  void valide(const QString& texte);
  void change(const QString& texte);

 protected:
  TmControleurTexte* controleur() const { return controleur_; }
  bool eventFilter(QObject* objet, QEvent* e) override;
  void showEvent(QShowEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void actualiserTheme() override;

 private:
  class Cadre;
  void construireEditeur();
  void appliquerIndices();
  void appliquerPalette();
  void appliquerTexte(const QString& texte);
  void ajusterHauteur();
  void texteEdite(const QString& texte);

  TmControleurTexte* controleur_;
  QString libelle_, aide_, erreur_, icone_;
  bool autofocus_ = false, dejaMontre_ = false, libelleAuDessus_ = false;
  bool nombre_ = false, courriel_ = false, secret_ = false;
  int lignes_ = 1;
  std::function<void(const QString&)> surValidation_, surChangement_;

  TmTexte* etiquette_;
  int hauteurEtiquette_ = 0;
  Cadre* cadre_;
  QHBoxLayout* rangee_;
  TmIcone* glyphe_ = nullptr;
  QLineEdit* ligne_ = nullptr;
  QPlainTextEdit* zone_ = nullptr;
  TmBoutonIcone* suffixe_ = nullptr;
  TmTexte* texteErreur_;
};

}  // namespace tessamuro
