// Components of the simple layouts of the project page and of settings-like
// screens: the card proposing the next step, the to-do list, a key figure,
// the survey header with its underlined tabs, a segmented choice, and
// settings rows grouped under headings. Those whose shape differs in the
// compact layout rebuild themselves when it comes or goes.
#pragma once

#include "design/composants_mobile.h"
#include "design/zones.h"

#include <functional>
#include <optional>

class QScrollArea;

namespace tessamuro {

class TmTexte;
class TmBoutonIcone;

class TmCarteProchaineEtape : public TmSelonGabarit {
  Q_OBJECT

 public:
  struct Parametres {
    QString surtitre;  // shown in capitals
    QString titre;
    std::optional<QString> detail;
    std::optional<QString> libelleBouton;
    std::function<void()> action;
  };

  explicit TmCarteProchaineEtape(Parametres parametres, QWidget* parent = nullptr);

  // The button, null unless both its label and its action are given.
  TmZoneTactile* bouton() const;
  QString surtitreAffiche() const { return p_.surtitre.toUpper(); }

 protected:
  QWidget* construire(bool compact) override;

 private:
  Parametres p_;
};

enum class TmGenreTache { attention, conseil, plusTard };

struct TmTache {
  QString titre;
  std::optional<QString> detail;
  TmGenreTache genre = TmGenreTache::conseil;
  std::function<void()> action;

  static TmCouleur couleurDe(TmGenreTache genre);
};

// The box shared by the to-do list and the simple key figure: square-cornered
// at 14 with a border on the desktop, rounded at 22 with a soft shadow in the
// compact layout.
TmDecor decorResume(bool compact);

class TmListeAFaire : public TmSelonGabarit {
  Q_OBJECT

 public:
  TmListeAFaire(const QString& titre, const QList<TmTache>& taches, std::optional<QString> texteVide = std::nullopt,
                QWidget* parent = nullptr);

  QList<TmZoneTactile*> lignes() const;
  TmTexte* texteVide() const;

 protected:
  QWidget* construire(bool compact) override;

 private:
  QString titre_;
  QList<TmTache> taches_;
  std::optional<QString> texteVide_;
};

class TmChiffreSimple : public TmSelonGabarit {
  Q_OBJECT

 public:
  TmChiffreSimple(const QString& libelle, const QString& valeur, std::optional<QString> suffixe = std::nullopt,
                  bool alerte = false, QWidget* parent = nullptr);

  TmCouleur couleurValeur() const { return alerte_ ? TmCouleur::avertissement : TmCouleur::onSurface; }

 protected:
  QWidget* construire(bool compact) override;

 private:
  QString libelle_, valeur_;
  std::optional<QString> suffixe_;
  bool alerte_;
};

class TmEnteteEnquete : public TmBoite {
  Q_OBJECT

 public:
  struct Parametres {
    QString titre;
    QString texteSynchro;
    TmGenreSynchro genreSynchro = TmGenreSynchro::local;
    QString libelleRetour;
    std::function<void()> surRetour;
    QList<QWidget*> actions;
  };

  explicit TmEnteteEnquete(Parametres parametres, QWidget* parent = nullptr);

  static QString iconeDe(TmGenreSynchro genre);
  static TmCouleur couleurDe(TmGenreSynchro genre);
  TmBoutonIcone* retour() const { return retour_; }

 private:
  TmBoutonIcone* retour_;
};

struct TmEtapeOnglet {
  QString libelle;
  bool faite = false;
};

class TmOngletsEnquete : public TmBoite {
  Q_OBJECT

 public:
  TmOngletsEnquete(const QList<TmEtapeOnglet>& onglets, int indexChoisi, std::function<void(int)> surChoix,
                   QWidget* parent = nullptr);

  QList<TmZoneTactile*> onglets() const { return onglets_; }
  QScrollArea* defilement() const { return defilement_; }
  // The colour of a tab's label and check mark.
  static TmCouleur couleurOnglet(bool courant, bool faite);

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override;

 private:
  QList<TmZoneTactile*> onglets_;
  QScrollArea* defilement_;
};

class TmSegments : public TmBoite, public TmSemantique {
  Q_OBJECT

 public:
  TmSegments(const QString& libelleSemantique, const QStringList& libelles, int indexChoisi,
             std::function<void(int)> surChoix, QWidget* parent = nullptr);

  QList<TmZoneTactile*> segments() const { return segments_; }

  QAccessible::Role roleSemantique() const override { return QAccessible::Grouping; }
  QString nomSemantique() const override { return libelleSemantique_; }

 private:
  QString libelleSemantique_;
  QList<TmZoneTactile*> segments_;
};

class TmLigneReglage : public TmSelonGabarit {
  Q_OBJECT

 public:
  struct Parametres {
    QString titre;
    std::optional<QString> detail;
    QString icone;                 // empty: none
    QWidget* accessoire = nullptr;  // the row takes ownership
    bool accessoireDessous = false;
    std::function<void()> action;
  };

  explicit TmLigneReglage(Parametres parametres, QWidget* parent = nullptr);

  TmZoneTactile* zone() const;
  // The trailing chevron, null when the row shows none.
  QWidget* chevron() const;
  QWidget* accessoire() const { return p_.accessoire; }

 protected:
  QWidget* construire(bool compact) override;

 private:
  Parametres p_;
};

class TmGroupeReglages : public TmSelonGabarit {
  Q_OBJECT

 public:
  // The group takes ownership of the rows; null rows are left out.
  TmGroupeReglages(const QString& titre, const QList<QWidget*>& lignes, QWidget* parent = nullptr);

  QWidget* entete() const;
  QString texteEntete() const;
  QList<QWidget*> separateurs() const;

 protected:
  QWidget* construire(bool compact) override;

 private:
  QString titre_;
  QList<QWidget*> lignes_;
};

}  // namespace tessamuro
