// The last two tabs of the indicators screen: the importance-satisfaction
// matrix, whose criteria are pairs of rated questions, and the logical
// framework's achievement rate.
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/disposition.h"
#include "design/champ.h"
#include "design/flux.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "features/analyse/analyse_vue.h"
#include "features/indicateurs/indicateurs_commun.h"
#include "features/indicateurs/indicateurs_page.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "moteur/analyse_textes.h"
#include "moteur/requete.h"
#include "projet/noms_variables.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace tessamuro {

using namespace indicateurs_commun;

namespace {

constexpr int largeurChampCadre = 240;
// Floor shared by the whole matrix tab: fewer criteria cannot be kept on screen, and fewer
// complete pairs are not sent to the engine. Each criterion takes two questions, hence the doubled
// value in the test on suitable variables.
constexpr int criteresMinimum = 2;

// The first suitable variable that bears the identifier.
const Variable* trouver(const QList<Variable>& convenables, const std::optional<QString>& id) {
  // No choice yet and a choice that is no longer among the suitable variables both give null. The
  // pointer returned otherwise points into the list passed in, so that list must outlive it and
  // stay unchanged.
  if (!id) return nullptr;
  for (const Variable& v : convenables)
    if (v.id == *id) return &v;
  return nullptr;
}

std::optional<double> nombreA(const Json& reponse, std::string_view cle, std::size_t i) {
  const Json& l = json_souple::tableau(reponse, cle);
  // A reply array that is too short, or an entry that is not a number, gives no value instead of
  // an out-of-range read. The row is then still shown, without that figure.
  return i < l.size() && l[i].is_number() ? std::optional(l[i].get<double>()) : std::nullopt;
}

TmAlerte* alerte(const QString& texte, TmGenreAlerte genre, const char* nom) {
  auto* a = new TmAlerte(texte, genre);
  a->setObjectName(QString::fromLatin1(nom));
  return a;
}

}  // namespace

namespace indicateurs_page {

// Translates the zone keys found in the engine's reply into labels. The last return serves the
// low-priority zone and also any key not listed above.
QString nomZone(const QString& zone) {
  if (zone == QLatin1String("prioritaire")) return texteIu("À améliorer en priorité", "Improve first");
  if (zone == QLatin1String("maintenir")) return texteIu("À maintenir", "Keep up");
  if (zone == QLatin1String("sur_qualite")) return texteIu("Sur-qualité", "Possible overkill");
  return texteIu("Secondaire", "Low priority");
}

}  // namespace indicateurs_page

// Stores one side of a pair and rebuilds the tab, which recomputes the matrix as soon as enough
// pairs are complete. An index outside the list is ignored.
void IndicateursPage::choisirCritere(qsizetype i, bool importance, const QString& id) {
  if (i < 0 || i >= criteres_.size()) return;
  (importance ? criteres_[i].importance : criteres_[i].satisfaction) = id;
  reconstruire();
}

void IndicateursPage::ajouterCritere() {
  // The new pair has neither question chosen. It appears as an empty card and stays out of the
  // computation until both sides are set.
  criteres_.append(Critere{});
  reconstruire();
}

void IndicateursPage::retirerCritere(qsizetype i) {
  // Repeats the minimum that already hides the remove button, so the list cannot shrink below it
  // by another path.
  if (criteres_.size() <= criteresMinimum || i < 0 || i >= criteres_.size()) return;
  criteres_.removeAt(i);
  // Removing a criterion shifts the ones after it: of three, removing index 0 turns index 2 into
  // 1. The buttons and selectors hold their index from the time they were built, so they must be
  // built again.
  reconstruire();
}

// Builds one card per criterion and, below them, the result when at least two pairs are complete.
// The result is computed during the build itself; this tab has no separate result zone, so every
// change goes through reconstruire.
QWidget* IndicateursPage::_matrice(const Atelier& atelier) {
  const Tableau& t = atelier.tableau();
  QList<Variable> convenables;
  // The satisfaction test serves both sides, since importance and satisfaction are both rated
  // questions. The two selectors of a card therefore offer the same list.
  for (const Variable& v : t.variables())
    if (atelier::convientIndicateur(t, v, Indicateur::satisfaction)) convenables.append(v);
  // Two criteria of two questions each need four suitable variables. Below that no choice could
  // lead to a matrix, so a message replaces the cards.
  if (convenables.size() < 2 * criteresMinimum)
    return alerte(texteIu("Il faut au moins deux critères, chacun avec une question d'importance et une question de "
                          "satisfaction.",
                          "At least two criteria are needed, each with an importance question and a satisfaction "
                          "question."),
                  TmGenreAlerte::information, "peuDeVariables");

  auto* tab = disposition::colonne(16);
  auto* v = static_cast<QVBoxLayout*>(tab->layout());
  QList<TmOption> options;
  const NomsDeVariables noms(convenables);
  for (const Variable& x : convenables) options << TmOption::de(x.id, noms.de(x));

  // Parallel lists: the same position in both belongs to the same criterion. They are filled
  // together and only from complete pairs, so a position here can differ from the one in
  // criteres_. If the second of three criteria is incomplete, the third one lands at position 1.
  QList<Variable> importances, satisfactions;
  for (qsizetype i = 0; i < criteres_.size(); ++i) {
    const Variable* imp = trouver(convenables, criteres_[i].importance);
    const Variable* sat = trouver(convenables, criteres_[i].satisfaction);
    if (imp && sat) {
      importances.append(*imp);
      satisfactions.append(*sat);
    }
    auto* corps = disposition::colonne(12);
    auto* cv = static_cast<QVBoxLayout*>(corps->layout());
    auto* tete = new QHBoxLayout;
    tete->addWidget(new TmTexte(texteIu("Critère %1", "Criterion %1").arg(i + 1), TmTypo::titreCarte,
                                TmCouleur::onSurface),
                    1, Qt::AlignVCenter);
    if (criteres_.size() > criteresMinimum) {
      auto* retirer = new TmBoutonIcone(QStringLiteral("close"),
                                        texteIu("Retirer le critère %1", "Remove criterion %1").arg(i + 1));
      retirer->setObjectName(QStringLiteral("retirer"));
      retirer->setAction([this, i] { retirerCritere(i); });
      tete->addWidget(retirer);
    }
    cv->addLayout(tete);
    // A stored question that is no longer suitable is passed as an empty value, so the selector
    // shows no choice. The stored id itself is left as it was.
    cv->addWidget(cote(
        selecteur(QStringLiteral("Importance"), options, imp ? QVariant(imp->id) : QVariant(),
                  QStringLiteral("importance"), [this, i](const QVariant& x) { choisirCritere(i, true, x.toString()); }),
        selecteur(texteIu("Satisfaction du critère", "Satisfaction with the criterion"), options,
                  sat ? QVariant(sat->id) : QVariant(), QStringLiteral("satisfaction"),
                  [this, i](const QVariant& x) { choisirCritere(i, false, x.toString()); }),
        large_));
    auto* carte = new TmCarte(corps);
    carte->setObjectName(QStringLiteral("critere"));
    v->addWidget(carte);
  }
  auto* ajouter = new TmBouton(texteIu("Ajouter un critère", "Add a criterion"), TmGenreBouton::secondaire);
  ajouter->setIcone(QStringLiteral("add"));
  ajouter->setObjectName(QStringLiteral("ajouterCritere"));
  ajouter->setAction([this] { ajouterCritere(); });
  v->addWidget(disposition::aGauche(ajouter));

  // Not an error: the user is still choosing, so the cards are shown without a result.
  if (importances.size() < criteresMinimum) return tab;
  Json reponse;
  try {
    reponse = atelier.matrice(importances, satisfactions);
  } catch (const ErreurMoteur& e) {
    // The message is added under the cards, which stay usable so that the user can change the
    // question that made the computation fail.
    v->addWidget(alerte(analyse_textes::messageMoteur(m(), e.code()), TmGenreAlerte::erreur, "erreur"));
    return tab;
  }
  const Json& zones = json_souple::tableau(reponse, "zones");
  std::vector<std::vector<TmCase>> lignes;
  // Rows follow the pairs sent, not the length of the reply, so each criterion gets its row. It is
  // named after its satisfaction question.
  for (qsizetype k = 0; k < satisfactions.size(); ++k) {
    const std::size_t i = std::size_t(k);
    const QString zone = i < zones.size() && zones[i].is_string() ? json_souple::enTexte(zones[i]) : QString();
    TmCase z{indicateurs_page::nomZone(zone)};
    // Bold marks only the zone to act on first.
    z.gras = zone == QLatin1String("prioritaire");
    lignes.push_back({{atelier::nomVariable(satisfactions.at(k))},
                      {analyse_textes::nb(m(), nombreA(reponse, "importances", i))},
                      {analyse_textes::nb(m(), nombreA(reponse, "satisfactions", i))},
                      z});
  }
  auto* corps = disposition::colonne(12);
  auto* cv = static_cast<QVBoxLayout*>(corps->layout());
  // Taken before the call below, which moves lignes into the row function. Arguments are evaluated
  // in no fixed order, so reading the size inside that call could find the vector already emptied.
  const int n = int(lignes.size());
  auto* tableau = AnalyseVue::_tableauLarge(
      {{texteIu("Critère", "Criterion"), false, 200},
       {QStringLiteral("Importance"), true, 120},
       {texteIu("Satisfaction du critère", "Satisfaction with the criterion"), true, 160},
       {QStringLiteral("Zone"), false, 140}},
      [lignes = std::move(lignes)](int i) { return lignes.at(std::size_t(i)); }, n);
  tableau->setObjectName(QStringLiteral("tableauMatrice"));
  cv->addWidget(tableau);
  // The borders come from the reply, and a missing one is passed on as NaN. Showing them lets the
  // reader see why a criterion falls on one side or the other.
  auto* note = AnalyseVue::note(
      texteIu("Frontières entre les zones : importance moyenne de %1, satisfaction moyenne de %2.",
              "Borders between zones: mean importance of %1, mean satisfaction of %2.")
          .arg(analyse_textes::nb(m(), json_souple::reel(reponse, "seuil_importance", std::nan(""))),
               analyse_textes::nb(m(), json_souple::reel(reponse, "seuil_satisfaction", std::nan("")))));
  note->setObjectName(QStringLiteral("noteMatrice"));
  cv->addWidget(note);
  auto* carte = new TmCarte(corps);
  carte->setObjectName(QStringLiteral("resultatMatrice"));
  v->addWidget(carte);
  return tab;
}

// Lays out the three fields and an area for the result. It needs no survey data, which is why
// contenu chooses this tab before it looks at the table.
QWidget* IndicateursPage::_cadre() {
  auto* tab = disposition::colonne(16);
  auto* v = static_cast<QVBoxLayout*>(tab->layout());
  auto* champs = new QWidget;
  auto* flux = new TmFlux(champs, 12, 12);
  const auto champ = [&](const QString& libelle, TmControleurTexte* controleur, const char* nom) {
    // The field edits a controller owned by the page, not by the field. What has been typed
    // therefore survives a rebuild, which destroys the fields but not the controllers.
    auto* c = new TmChamp(libelle, controleur);
    c->setObjectName(QString::fromLatin1(nom));
    c->setNombre(true);
    c->setLibelleAuDessus(true);
    c->setFixedWidth(largeurChampCadre);
    flux->addWidget(c);
  };
  champ(texteIu("Valeur de référence", "Baseline value"), reference_, "reference");
  champ(texteIu("Cible", "Target"), cible_, "cible");
  champ(texteIu("Valeur atteinte", "Value reached"), atteinte_, "atteinte");
  auto* carte = new TmCarte(champs);
  carte->setObjectName(QStringLiteral("champsCadre"));
  v->addWidget(carte);

  v->addWidget(zoneResultat());
  return tab;
}

// Gives the widgets for the result area, which remplirResultat puts in place at each keystroke. An
// empty list leaves the area blank.
QList<QWidget*> IndicateursPage::resultatCadre() {
  const std::optional<MoteurNatif>& moteur = etat_->moteur();
  if (!moteur)
    return {alerte(texteIu("Réinstallez Tessamuro pour retrouver les analyses. Vos données ne sont pas touchées.",
                           "Reinstall Tessamuro to restore the analyses. Your data is untouched."),
                   TmGenreAlerte::erreur, "sansMoteur")};
  const std::optional<double> reference = indicateurs_page::lireNombre(reference_->texte());
  const std::optional<double> cible = indicateurs_page::lireNombre(cible_->texte());
  const std::optional<double> atteinte = indicateurs_page::lireNombre(atteinte_->texte());
  // A field that is not yet a number is treated as unfinished typing, so nothing is shown and no
  // error appears.
  if (!reference || !cible || !atteinte) return {};
  // The rate divides by target minus baseline, so equal values would mean a division by zero. They
  // are caught here with a message that names the cause.
  if (*cible == *reference)
    return {alerte(texteIu("La cible doit être différente de la valeur de référence.",
                           "The target must differ from the baseline value."),
                   TmGenreAlerte::erreur, "erreur")};
  std::optional<double> taux;
  try {
    Requete r("realisation");
    r.reel("reference", *reference).reel("cible", *cible).reel("atteinte", *atteinte);
    const Json reponse = moteur->analyser(r.finir());
    // Read only when the reply holds a number; otherwise taux stays empty and nothing is shown.
    if (const Json* t = json_souple::valeur(reponse, "taux"); t && t->is_number()) taux = t->get<double>();
  } catch (const ErreurMoteur& e) {
    return {alerte(analyse_textes::messageMoteur(m(), e.code()), TmGenreAlerte::erreur, "erreur")};
  }
  if (!taux) return {};

  auto* corps = disposition::colonne(12);
  auto* cv = static_cast<QVBoxLayout*>(corps->layout());
  cv->addWidget(chiffreCle(analyse_textes::pct(m(), taux), texteIu("Taux de réalisation", "Achievement rate")));
  // The rate is a percentage while the bar takes a fraction. With baseline 20, target 60 and 50
  // reached, the rate is 30 / 40, or 75: the bar gets 0.75 and the sentence below says that 25 %
  // remains.
  auto* barre = new TmProgression(*taux / 100);
  barre->setObjectName(QStringLiteral("progression"));
  cv->addWidget(barre);
  QString phrase;
  // A negative rate means that the value moved away from the target. It is tested first because
  // the last sentence would otherwise announce more than 100 % left to go. The sign also holds for
  // a target below the baseline.
  if (*taux < 0)
    phrase = texteIu("La valeur atteinte est en recul par rapport à la valeur de référence.",
                     "The value reached has fallen back from the baseline value.");
  else if (*taux >= 100)
    phrase = texteIu("La cible est atteinte.", "The target is reached.");
  else
    phrase = texteIu("Il reste %1 du chemin vers la cible.", "%1 of the way to the target remains.")
                 .arg(analyse_textes::pct(m(), 100 - *taux));
  auto* t = new TmTexte(phrase, TmTypo::corps, TmCouleur::onSurface);
  t->setObjectName(QStringLiteral("phraseCadre"));
  cv->addWidget(t);
  auto* carte = new TmCarte(corps);
  carte->setObjectName(QStringLiteral("resultatCadre"));
  return {carte};
}

}  // namespace tessamuro
