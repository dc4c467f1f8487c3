// The data screen rendered to PNG in every look and both languages: the grid
// sorted with a filter chip, a message and the side sheet (the compact bar in
// the compact layout), the dictionary, the add-filter dialog with categories
// and with its error, the sheet page, and the error, no-responses and
// no-match panels. The files go to sorties-tests/donnees/ to be looked at.
#include "design/champ.h"
#include "design/formulaire.h"
#include "design/theme.h"
#include "donnees/donnees.h"
#include "donnees/filtres.h"
#include "features/donnees/donnees_vue.h"
#include "features/donnees/filtre_dialogue.h"
#include "qt/rendu_dialogue.h"
#include "rendus_donnees.h"

#include <QFile>

namespace tessamuro {
namespace {

using essais::Variante;

class RendusDonnees : public essais::RendusPageDonnees {};

TEST_P(RendusDonnees, Ecrans) {
  const Variante& v = GetParam();
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    langue_ = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    etat_->relire();
    etat_->toutMontrer();
    etat_->montrerOnglet(0);
    etat_->choisir(std::nullopt);
    {
      DonneesVue vue(*etat_, v.compact, {[] {}, [] {}, [] {}});
      etat_->ajouterFiltre(std::make_shared<FiltreModalites>(ville_, QStringList{"1", "2", "9"}));
      etat_->toucherColonne(age_);
      etat_->toucherColonne(age_);
      etat_->dire(langue == QLocale::French ? QStringLiteral("La fiche de « age » est enregistrée.")
                                            : QStringLiteral("The details of “age” are saved."));
      rendre(vue, QStringLiteral("grille"));
      etat_->montrerOnglet(1);
      rendre(vue, QStringLiteral("dictionnaire"));
      etat_->montrerOnglet(0);
      etat_->fermerMessage();

      etat_->choisir(ville_);
      DialogueFiltre categories(*etat_, &vue);
      essais::trouver<TmInterrupteur>(categories, "code-1")->activer();
      EXPECT_FALSE(essais::rendreDialogue(categories, vue, chemin(QStringLiteral("filtre"))));
      etat_->choisir(age_);
      DialogueFiltre erreur(*etat_, &vue);
      erreur.auMoins()->setTexte(QStringLiteral("abc"));
      erreur.appliquer();
      essais::rendreDialogue(erreur, vue, chemin(QStringLiteral("filtre-erreur")));

      if (v.compact) {
        FichePage* page = donnees_page::ouvrirFiche(&vue, *etat_);
        essais::attendre();
        rendre(vue, QStringLiteral("page-fiche"));
        delete page;
      }
      etat_->chercher(QStringLiteral("introuvable"));
      rendre(vue, QStringLiteral("sans-correspondance"));
    }
    {
      const QString cache = chemin_ + QStringLiteral(".cache");
      QFile::rename(chemin_, cache);
      etat_->relire();
      DonneesVue vue(*etat_, v.compact, {});
      rendre(vue, QStringLiteral("erreur"));
      QFile::rename(cache, chemin_);
    }
    {
      const QString vide = dossier_.filePath(QStringLiteral("vide.tessamuro"));
      if (!QFile::exists(vide)) {
        FichierProjet f = FichierProjet::creer(vide, QStringLiteral("Vide"));
        f.ajouterVariable("age", "nombre", "Âge", {});
        f.fermer();
      }
      DonneesEtat e(vide);
      DonneesVue vue(e, v.compact, {[] {}, [] {}, [] {}});
      rendre(vue, QStringLiteral("sans-reponse"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, RendusDonnees, essais::variantesRendu(1280), essais::nomVariante);

// A recoded variable beside its source, which lends it its label: the grid's
// headers and the filter dialog's list tell them apart by their names.
class RendusHomonymes : public essais::RendusPageDonnees {};

TEST_P(RendusHomonymes, GrilleEtFiltre) {
  const Variante& v = GetParam();
  etat_->operer([&](Donnees& d) {
    d.recoder(*etat_->tableau()->variable(sexe_), {{"1", "1"}, {"2", "2"}}, QStringLiteral("q_sexe_r"),
              QStringLiteral("Sexe"), {{"1", "Homme", false}, {"2", "Femme", false}}, false, false);
  });
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    langue_ = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    etat_->choisir(std::nullopt);
    DonneesVue vue(*etat_, v.compact, {[] {}, [] {}, [] {}});
    rendre(vue, QStringLiteral("homonymes-grille"));
    for (const Variable& x : etat_->tableau()->variables())
      if (x.nom == QLatin1String("q_sexe_r")) etat_->choisir(x.id);
    DialogueFiltre filtre(*etat_, &vue);
    essais::rendreDialogue(filtre, vue, chemin(QStringLiteral("homonymes-filtre")));
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, RendusHomonymes,
                         ::testing::Values(Variante{"clair-1024", &TmTheme::clair, false, 1024},
                                           Variante{"sombre-1024", &TmTheme::sombre, false, 1024},
                                           Variante{"clair-1920", &TmTheme::clair, false, 1920},
                                           Variante{"sombre-1920", &TmTheme::sombre, false, 1920}),
                         essais::nomVariante);

}  // namespace
}  // namespace tessamuro
