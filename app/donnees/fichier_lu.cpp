#include "donnees/fichier_lu.h"

namespace tessamuro {

namespace {

// A column's place in the list, with the list's spare room.
constexpr qint64 coutIndex = 2 * static_cast<qint64>(sizeof(ColonneValeurs));
// A header kept: its text and what holds it.
qint64 coutEntete(const QString& texte) { return 32 + 2 * texte.size(); }

}  // namespace

LigneLue FichierLu::ligne(qsizetype i) const {
  LigneLue l;
  l.reserve(largeur());
  for (qsizetype j = 0; j < largeur(); ++j) l.append(cellule(i, j));
  return l;
}

QList<LigneLue> FichierLu::enLignes() const {
  QList<LigneLue> r;
  r.reserve(nombreLignes);
  for (qsizetype i = 0; i < nombreLignes; ++i) r.append(ligne(i));
  return r;
}

FichierLu FichierLu::depuisLignes(QStringList entetes, const QList<LigneLue>& lignes) {
  FichierLu lu;
  lu.entetes = std::move(entetes);
  for (const LigneLue& l : lignes) {
    if (l.size() > lu.colonnes.size()) lu.colonnes.resize(l.size());
    for (qsizetype j = 0; j < l.size(); ++j)
      if (l[j]) lu.colonnes[j].ajouterCellule(lu.nombreLignes, *l[j]);
    ++lu.nombreLignes;
  }
  for (ColonneValeurs& c : lu.colonnes) c.finir();
  return lu;
}

namespace importation {

void TableLue::entete(const QString& texte) {
  // Empty headers are kept only before a header that is not: those that end
  // the row are the cleaning's padding, however many a line holds.
  if (texte.isEmpty()) {
    ++entetesVides_;
    return;
  }
  budget_.construire(coutEntete(QString()) * entetesVides_ + coutEntete(texte));
  for (; entetesVides_ > 0; --entetesVides_) lu_.entetes.append(QString());
  lu_.entetes.append(texte);
  colonne(lu_.entetes.size() - 1);
}

ColonneValeurs& TableLue::colonne(qsizetype j) {
  if (j >= lu_.colonnes.size()) {
    budget_.construire(coutIndex * (j + 1 - lu_.colonnes.size()));
    lu_.colonnes.resize(j + 1);
    comptees_.resize(j + 1, false);
  }
  if (!comptees_[j]) {
    comptees_[j] = true;
    ++gardees_;
  }
  return lu_.colonnes[j];
}

void TableLue::cellule(qsizetype j, QStringView texte) {
  ColonneValeurs& c = colonne(j);
  budget_.construire(c.ajouterCellule(lu_.nombreLignes, texte));
  valeur_ = true;
}

void TableLue::nombre(qsizetype j, double x) {
  ColonneValeurs& c = colonne(j);
  budget_.construire(c.ajouterNombre(lu_.nombreLignes, x));
  valeur_ = true;
}

void TableLue::finirLigne() {
  if (valeur_) ++lu_.nombreLignes;
  valeur_ = false;
}

FichierLu TableLue::finir() {
  budget_.construire(coutColonne * gardees_ + coutLignes(lu_.nombreLignes));
  for (ColonneValeurs& c : lu_.colonnes) c.finir();
  lu_.octetsLus = budget_.lus();
  return std::move(lu_);
}

}  // namespace importation

}  // namespace tessamuro
