// The import page: one card per column of a data file with the proposed name
// and kind and a few example values, warnings for the values that would be
// refused, and the import itself, written through the data state as one data
// operation. Nothing reaches the project before the import button succeeds;
// the file on disk is never changed. Each column is prepared on its own: a
// change of a choice prepares again only its column, a name typed only
// renames it, and the whole import is put together when it is written.
// A file may have thousands of columns: the cards are made as they come into
// sight, a few at a time, never all at once.
#pragma once

#include "donnees/fichier_lu.h"
#include "donnees/import_prepare.h"
#include "donnees/lecture_fichier.h"
#include "donnees/preparation_import.h"

#include <QByteArray>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QTimer;

namespace tessamuro {

class DonneesEtat;
class PageDonnees;
class TmBouton;
class TmCarte;
class TmTexte;

namespace import_page {

// The title of a column: its header trimmed, or "Colonne 4, sans en-tête".
QString titreColonne(const QString& entete, qsizetype index);
// The first three distinct non-empty cells of a column, from the top.
QStringList exemples(const FichierLu& lu, qsizetype colonne);
// The title of a column's refusal warning for its kind.
QString phraseRefus(const QString& type, const QString& titre, qsizetype nombre);
// "120 lignes · 8 colonnes", then " · 3 lignes vides" when some rows of a
// statistical file hold no answer at all (such a case is imported too).
QString resume(const FichierLu& lu);
// "Titre du fichier : « Enquête 2024 »", or an empty text without a title.
QString texteTitre(const FichierLu& lu);
// "Importer 120 lignes".
QString texteBouton(qsizetype lignes);
// "120 lignes importées de enquete.csv."
QString texteImporte(qsizetype lignes, const QString& nomFichier);

}  // namespace import_page

class ImportPage : public QWidget {
  Q_OBJECT

 public:
  // The page's record of one column.
  struct Colonne {
    importation::ColonneDetectee detectee;
    bool importer = true;
    QString nom;
    QString type;
  };

  // The kinds a new variable may take here, in the choice's order.
  static const QStringList& types();

  // Every column prepared with its detected name and kind, as the page
  // starts: the flow runs it on a worker, with the reading.
  static QList<importation::ColonnePreparee> preparer(const FichierLu& lu,
                                                      const QList<importation::ColonneDetectee>& colonnes);

  // `preparees` from preparer() over the same file and columns, or none to
  // prepare them here.
  ImportPage(DonneesEtat& etat, const QString& nomFichier, const QByteArray& octets, FichierLu lu,
             const QList<importation::ColonneDetectee>& colonnes,
             std::optional<QList<importation::ColonnePreparee>> preparees = std::nullopt, QWidget* parent = nullptr);

  const QList<Colonne>& colonnes() const { return colonnes_; }
  // The import as it would be written now.
  const ImportPrepare& prepare() const;
  const QSet<qsizetype>& lignesVues() const { return lignesVues_; }
  const std::optional<QString>& erreur() const { return erreur_; }
  PageDonnees* cadre() const { return cadre_; }

  // What the cards do, also for tests: switch a column, rename it, change
  // its kind, list its refused lines, import.
  void basculer(qsizetype colonne, bool importer);
  void renommer(qsizetype colonne, const QString& nom);
  void changerType(qsizetype colonne, const QString& type);
  void voirLignes(qsizetype colonne);
  void importer();

 signals:
  // The page is done: after a successful import (true) or the back button.
  void fermee(bool importe);

 private:
  class Carte;
  // Applies a change to one column, clears the error, prepares again and
  // redraws; `convertir` false when only the name changed.
  void changer(qsizetype colonne, const std::function<void(Colonne&)>& changement, bool convertir = true);
  static importation::ChoixColonne choix(const Colonne& c);
  void redessiner();
  // The next cards in file order; the rest are made as they come into sight.
  void ajouterCartes();
  // The packet the next card goes to.
  QWidget* paquetSuivant();
  // A card's top in the scrolled content's coordinates.
  int dessusDe(const QWidget* carte) const;
  void demanderCartes();
  // Cards near what is shown have their fields, the others a stand-in.
  void demanderSuivi();
  void suivreCartes();
  QWidget* avertissement(qsizetype colonne, const QList<qint32>& refus);
  QWidget* barreBas();

  DonneesEtat& etat_;
  QString nomFichier_;
  QByteArray octets_;
  FichierLu lu_;
  QList<Colonne> colonnes_;
  QList<importation::ColonnePreparee> preparees_;  // one per column of colonnes_
  mutable std::optional<ImportPrepare> prepare_;    // put together when asked, until the next change
  QSet<qsizetype> lignesVues_;
  std::optional<QString> erreur_;

  PageDonnees* cadre_;
  QWidget* avertissements_;
  QList<Carte*> cartes_;  // the first ones in file order, the others still to make
  QList<QWidget*> paquets_;  // the packets of cards, in order
  bool cartesDemandees_ = false;
  bool suiviDemande_ = false;
  QTimer* reprise_ = nullptr;  // cards not laid out yet, judged again a little later
  // The height of a card's name field and kind choice, narrow then wide.
  std::optional<int> hauteursChamps_[2];
};

}  // namespace tessamuro
