// The data history rendered to PNG in every look and both languages: the
// entries with an undone one and the undo message, a refused undo's alert,
// the empty state and the unreadable file. The files go to
// sorties-tests/donnees/ to be looked at.
#include "features/donnees/historique_donnees_page.h"
#include "design/bouton.h"
#include "qt/attendre.h"
#include "qt/rendu_dialogue.h"
#include "rendus_donnees.h"

#include <QFile>

namespace tessamuro {
namespace {

class RendusHistorique : public essais::RendusPageDonnees {};

TEST_P(RendusHistorique, Page) {
  importerNotes(QStringLiteral("enquete.csv"), {QStringLiteral("12"), QStringLiteral("14")});
  etat_->operer([](Donnees& d) { d.calculer(QStringLiteral("age * 2"), QStringLiteral("age_double_2"), {}, {}); });
  etat_->operer([](Donnees& d) { d.calculer(QStringLiteral("age_double_2 + 1"), QStringLiteral("age_plus"), {}, {}); });
  etat_->operer([&](Donnees& d) { d.choisirMesure(*etat_->tableau()->variable(ville_), QStringLiteral("ordinale")); });
  const auto bouton = [](QWidget& p, const QString& fin) {
    for (auto* b : p.findChildren<TmBouton*>(QStringLiteral("annuler")))
      if (b->accessibleName().endsWith(fin)) return b;
    return static_cast<TmBouton*>(nullptr);
  };
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    langue_ = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    {
      HistoriqueDonneesPage page(*etat_);
      if (TmBouton* b = bouton(page, QStringLiteral("ville"))) b->click();
      essais::attendre();
      rendre(page, QStringLiteral("historique"));
      TmBouton* refus = bouton(page, QStringLiteral("age_double_2"));
      ASSERT_NE(refus, nullptr);
      refus->click();
      essais::attendre();
      rendre(page, QStringLiteral("historique-refus"));
      // The question before an import is undone, over the page.
      auto tache = page.annulerAction(page.entrees()->back().action);
      essais::attendre();
      TmDialogue* question = page.findChild<TmDialogue*>(QStringLiteral("confirmerImport"));
      ASSERT_NE(question, nullptr);
      essais::rendreDialogue(*question, page, chemin(QStringLiteral("historique-question-import")));
      essais::attendre(std::move(tache));
      EXPECT_FALSE(page.entrees()->back().annulee);
    }
    {
      const QString vide = dossier_.filePath(QStringLiteral("vide.tessamuro"));
      if (!QFile::exists(vide)) FichierProjet::creer(vide, QStringLiteral("Vide")).fermer();
      DonneesEtat e(vide);
      HistoriqueDonneesPage page(e);
      rendre(page, QStringLiteral("historique-vide"));
      QFile::rename(vide, vide + QStringLiteral(".cache"));
      page.relire();
      rendre(page, QStringLiteral("historique-illisible"));
      QFile::rename(vide + QStringLiteral(".cache"), vide);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, RendusHistorique, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
