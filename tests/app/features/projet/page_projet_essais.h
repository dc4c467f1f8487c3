// The project file and page that the tests of the project page share: a
// project of the folder with a one-question questionnaire and, in the
// fixture, three finished interviews, a device that hands over a workbook and records copies, and
// the page opened at a width, compact themed below 1024.
#pragma once

#include "design/entete.h"
#include "design/theme.h"
#include "features/projet/projet_page.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace tessamuro::essais_projet {

using essais::attendre;
using essais::Langue;
using essais::textesVisibles;
using essais::trouver;

// Hands over the workbook it holds and records the copies asked of it.
struct Poste : essais::AppareilMuet {
  std::optional<FichierChoisi> classeur;
  int copies = 0;
  QCoro::Task<std::optional<FichierChoisi>> choisirFichierDonnees() override {
    co_return std::optional<FichierChoisi>(classeur);
  }
  QCoro::Task<bool> envoyerFichier(QString, QString) override {
    ++copies;
    co_return true;
  }
};

// The project "Enquête marchés", created at `chemin` with a questionnaire of
// one number question "Âge ?" (identifier "a"), and left open.
inline FichierProjet enqueteMarches(const QString& chemin) {
  FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Enquête marchés"));
  Questionnaire q = Questionnaire::vide("Enquête marchés");
  Question a{.id = "a", .type = "nombre"};
  a.texte.definir("fr", "Âge ?");
  q.sections = {Section{.id = "s1", .questions = {a}}};
  f.enregistrerQuestionnaire(q);
  return f;
}

class PageProjet : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro"));
    FichierProjet f = essais_projet::enqueteMarches(chemin_);
    ageId_ = f.variablesParQuestion().value(QStringLiteral("a"));
    for (int i = 0; i < 3; ++i) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
      f.definirReponses(r.id, ageId_, {Json(30 + i)});
      f.terminerEntretien(r.id);
    }
    f.fermer();
  }

  void avec(const std::function<void(FichierProjet&)>& action) { FichierProjet::avec(chemin_, action); }

  std::unique_ptr<ProjetPage> ouvrir(int largeur = 1280, const QString& chemin = {}) {
    EntreesProjetPage e{chemin.isEmpty() ? chemin_ : chemin, false, false, {}};
    e.appareil = &poste_;
    e.identifiantAppareil = QStringLiteral("poste-essai");
    auto page = std::make_unique<ProjetPage>(std::move(e), [] {});
    if (largeur < TmGabarit::largeurCompacte) TmTheme::appliquer(page.get(), TmTheme::mobile(TmTheme::clair()));
    page->resize(largeur, 720);
    page->show();
    attendre();
    return page;
  }

  TmBarreHaute* barre(const ProjetPage& page) { return trouver<TmBarreHaute>(page, QStringLiteral("barre-projet")); }

  // The header's title and, under it, its status line.
  std::pair<QString, QString> entete(const ProjetPage& page) {
    const QStringList t = textesVisibles(*barre(page));
    return {t.value(0), t.value(1)};
  }

  Langue francais_{QLocale::French};
  QTemporaryDir dossier_;
  QString chemin_;
  QString ageId_;
  Poste poste_;
};

}  // namespace tessamuro::essais_projet
