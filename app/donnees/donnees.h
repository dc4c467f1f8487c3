// The one place where a project's data is changed on the user's behalf:
// derived variables (recoding, regrouping, classes, formula), typologies,
// corrections of a variable's name, label or unit, measurement levels and
// imports; the data history and the undo of any of its entries. Rules kept:
// collected and imported data is never overwritten (a derived variable is a
// recipe the table recomputes, a removal is a soft deletion, an imported file
// stays attached); every change and its method-log entry are written in one
// transaction, so the file never holds a change the history cannot undo; an
// undo is driven by the entry's detail alone and is itself a new entry.
// Variables are designated by identifier in everything stored.
//
// A Donnees works on a project file its caller opened and will close, for
// one operation.
#pragma once

#include "donnees/import_prepare.h"
#include "projet/piece_jointe.h"
#include "projet/variable.h"
#include "systeme/json_souple.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <exception>

namespace tessamuro {

class FichierProjet;

enum class RaisonDonnees {
  nomVide,          // the name is empty once trimmed
  nomReserve,       // the name has the form of a questionnaire variable's
  nomPris,          // a variable, removed ones included, bears the name
  sourceInadaptee,  // the operation does not suit the variable
  utilisee,         // a remaining derived variable depends on what an undo would remove
};

// "nomVide", "nomReserve", …
QString nomRaisonDonnees(RaisonDonnees raison);

class ErreurDonnees : public std::exception {
 public:
  ErreurDonnees(RaisonDonnees raison, const QString& nom);
  RaisonDonnees raison() const { return raison_; }
  // The name concerned; empty for nomVide.
  const QString& nom() const { return nom_; }
  // "ErreurDonnees(RaisonDonnees.nomPris, score)": for logs and tests.
  QString texte() const;
  const char* what() const noexcept override { return quoi_.constData(); }

 private:
  RaisonDonnees raison_;
  QString nom_;
  QByteArray quoi_;
};

// One line of the data history: a method-log entry, and whether an
// "annulation" entry names it.
struct EntreeHistorique {
  ActionJournal action;
  bool annulee = false;
};

class Donnees {
 public:
  // Method-log words of the data.
  static constexpr const char* motImport = "import";
  static constexpr const char* motAjout = "variable_ajoutee";
  static constexpr const char* motCorrection = "variable_corrigee";
  static constexpr const char* motMesure = "mesure_choisie";
  static constexpr const char* motAnnulation = "annulation";

  explicit Donnees(FichierProjet& fichier) : f_(fichier) {}

  // A new "choix_unique" variable (a "choix_multiple" one for a multiple-choice
  // source) whose codes are the source's through `correspondances` (old code,
  // new code); codes without one stay when `garderAutres`, else are dropped.
  // `regroupement` only names the addition in the method log. The source is a
  // single or multiple choice or a text, else sourceInadaptee.
  Variable recoder(const Variable& source, const QList<QPair<QString, QString>>& correspondances, const QString& nom,
                   const QString& libelle, const QList<Modalite>& modalites, bool garderAutres = true,
                   bool regroupement = false);
  // A new ordinal "choix_unique" variable of classes "1" … k + 1 cut at the
  // points (sorted, duplicates kept); the source is a number or a scale, with
  // at least one point and one category more than points, else sourceInadaptee.
  Variable decouper(const Variable& source, QList<double> bornes, const QString& nom, const QString& libelle,
                    const QList<Modalite>& modalites);
  // A new "nombre" variable computed by a formula over the project's number
  // and scale variables, named as typed. Throws ErreurFormule before anything
  // else, then ErreurDonnees for the name.
  Variable calculer(const QString& formule, const QString& nom, const QString& libelle, const QString& unite);
  // Changes what differs of the name, label and unit (a questionnaire
  // variable keeps its name and label); nothing differing writes nothing.
  void corriger(const Variable& variable, const QString& nom, const QString& libelle, const QString& unite);
  // Stores a measurement level allowed for the variable (else
  // sourceInadaptee); the level already in force writes nothing.
  void choisirMesure(const Variable& variable, const QString& mesure);
  // Writes a prepared import; returns the journal id of its "import" entry.
  qint64 importer(const QByteArray& source, const QString& nomFichier, const ImportPrepare& prepare);
  // Undoes a data entry of the method log and logs "annulation". Returns
  // false, writing nothing, for an entry it cannot undo: another word, or a
  // correction of a variable since removed. Throws ErreurDonnees (utilisee,
  // or a name refusal when a correction's old name is now taken).
  bool annuler(const ActionJournal& entree);
  // The data entries of the method log, newest first, each flagged when undone.
  QList<EntreeHistorique> historique();
  // A new nominal "choix_unique" variable holding, for each respondent of
  // `classes`, its class index from 0 plus 1; categories "1", "2", … named
  // by `nomsClasses`. The detail's keys follow "variable", "nom" and "genre"
  // in the log. No recipe: a typology is data.
  Variable ajouterTypologie(const QHash<QString, int>& classes, const QString& libelle, const Json& detail,
                            const QString& nom, const QStringList& nomsClasses);
  // `debut` + `fin` ("v_" in front when reserved), then with 2, 3, … after it
  // until no variable bears it. Never throws on the name.
  QString proposerNom(const QString& debut, const QString& fin);
  // The trimmed name when a new variable may bear it; else ErreurDonnees.
  QString nomLibre(const QString& nom);

 private:
  struct Ajout {
    QString genre;  // of the method log: "recodage", "regroupement", "classes", "calcul"
    QString libelle;
    QString nom;
    Json recette;
    QString type;
    std::optional<QString> mesure;
    QList<Modalite> modalites;
    QString unite;
  };
  Variable ajouter(const Ajout& ajout);
  // Refuses (utilisee) when a live derived variable outside `ids` reads one of them.
  void verifierLibre(const QStringList& ids);
  // Stores or clears the level of one variable in the element "mesures".
  void ecrireMesure(const QString& id, const std::optional<QString>& mesure);
  std::optional<QString> mesureStockee(const QString& id);
  // Undoes a correction; false when the variable is no longer live.
  bool annulerCorrection(const Json& detail);

  FichierProjet& f_;
};

namespace donnees {

// The sheet of a variable as the method log keeps it: {"nom", "libelle",
// "unite", "modalites": [{"code", "libelle", "non_reponse"}]}.
Json fiche(const Variable& variable);

}  // namespace donnees

}  // namespace tessamuro
