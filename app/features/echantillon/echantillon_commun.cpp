/*
 * Builds the small widgets the sampling tabs are made of and reads numbers out of JSON replies.
 * Each factory creates a new widget, names it when it takes a name, and leaves the caller to place
 * it in a layout, which gives it an owner. The containers take finished widgets and keep the order
 * of the list. The two readers answer none for a missing or wrongly typed entry, so the caller has
 * one empty case to handle.
 */
#include "features/echantillon/echantillon_commun.h"

#include "design/alerte.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/disposition.h"
#include "design/flux.h"
#include "design/texte.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessamuro::echantillon_commun {

QWidget* _titre(const QString& texte, const QString& nom) {
  auto* t = new TmTexte(texte, TmTypo::titreCarte, TmCouleur::onSurface);
  t->setEntete(true);
  t->setObjectName(nom);
  return t;
}

QWidget* _aide(const QString& texte, const QString& nom) {
  auto* t = new TmTexte(texte, TmTypo::corps, TmCouleur::onSurfaceVariant);
  t->setObjectName(nom);
  return t;
}

QWidget* _chiffre(const QString& valeur, const QString& legende, const QString& nom) {
  auto* w = disposition::colonne(TmEcart::minime);
  w->setObjectName(nom);
  auto* v = disposition::couche(w);
  auto* chiffre = new TmTexte(valeur, TmTypo::grandTitre, TmCouleur::primary);
  // The number has a name of its own, derived from the block's: "taux" gives "taux-valeur".
  chiffre->setObjectName(nom + QStringLiteral("-valeur"));
  v->addWidget(chiffre);
  v->addWidget(new TmTexte(legende, TmTypo::legende, TmCouleur::onSurfaceVariant));
  return w;
}

TmChamp* _champ(const QString& libelle, TmControleurTexte* controleur, const QString& nom, const QString& aide,
                const QString& erreur, std::function<void(const QString&)> surChangement) {
  auto* c = new TmChamp(libelle, controleur);
  c->setObjectName(nom);
  c->setLibelleAuDessus(true);
  c->setNombre(true);
  c->setFixedWidth(largeurChamp);
  // Help, error and callback are set only when given; otherwise the field keeps its own defaults.
  if (!aide.isEmpty()) c->setAide(aide);
  if (!erreur.isEmpty()) c->setErreur(erreur);
  if (surChangement) c->setSurChangement(std::move(surChangement));
  return c;
}

QWidget* _LigneSaisie(const QString& libelle, QWidget* champ) {
  auto* w = new QWidget;
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::moyen);
  h->addWidget(new TmTexte(libelle, TmTypo::corps, TmCouleur::onSurface), 1, Qt::AlignVCenter);
  // Replaces the 240 fixed by _champ(), so a field made there is narrowed to 160 in a row.
  champ->setFixedWidth(largeurChampLigne);
  h->addWidget(champ, 0, Qt::AlignVCenter);
  return w;
}

QWidget* rangee(const QList<QWidget*>& enfants, const QString& nom) {
  auto* w = new QWidget;
  w->setObjectName(nom);
  auto* flux = new TmFlux(w, TmEcart::moyen, TmEcart::petit);
  for (QWidget* e : enfants) flux->addWidget(e);
  return w;
}

QWidget* carte(const QList<QWidget*>& enfants, const QString& nom) {
  auto* corps = disposition::colonne(TmEcart::moyen);
  auto* v = disposition::couche(corps);
  for (QWidget* e : enfants) v->addWidget(e);
  auto* c = new TmCarte(corps);
  c->setObjectName(nom);
  return c;
}

std::optional<double> nombreDe(const Json& objet, std::string_view cle) {
  const Json* v = json_souple::valeur(objet, cle);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<double> nombreA(const Json& objet, std::string_view cle, std::size_t i) {
  const Json* v = json_souple::valeur(objet, cle);
  // The order matters: the index is checked before the entry is read. For [0.2, null], index 0
  // gives 0.2, while 1 (not a number) and 2 (past the end) give none.
  if (!v || !v->is_array() || i >= v->size() || !(*v)[i].is_number()) return std::nullopt;
  return (*v)[i].get<double>();
}

QWidget* alerte(const QString& texte, TmGenreAlerte genre, const QString& nom, const QString& titre) {
  auto* a = new TmAlerte(texte, genre);
  a->setObjectName(nom);
  if (!titre.isEmpty()) a->setTitre(titre);
  return a;
}

}  // namespace tessamuro::echantillon_commun
