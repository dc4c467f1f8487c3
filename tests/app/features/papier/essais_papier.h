// What the paper screen's tests share: a device that hands over the pictures
// queued for it, projects with a published questionnaire, the printed pages
// of a questionnaire as PNG files, and the screen opened on a project.
#pragma once

#include "features/papier/papier_page.h"
#include "qt/appareil_muet.h"
#include "qt/exemple_papier.h"
#include "qt/exemple_questionnaire.h"
#include "qt/outils_documents.h"
#include "qt/vues_essais.h"

#include <QImage>
#include <QLocale>
#include <QTemporaryDir>

#include <deque>
#include <memory>

namespace tessamuro::essais {

// Hands out the queued pictures, one per photograph asked; nothing once empty.
class Photographe : public AppareilMuet {
 public:
  std::deque<FichierRecu> photos;
  int demandes = 0;
  QCoro::Task<std::optional<FichierRecu>> photographierDocument() override {
    ++demandes;
    if (photos.empty()) co_return std::nullopt;
    FichierRecu f = photos.front();
    photos.pop_front();
    co_return f;
  }
  void ajouter(const QByteArray& octets, const QString& nom = QStringLiteral("page.png")) {
    photos.push_back({nom, octets, QStringLiteral("image/png"), std::nullopt});
  }
};

// The pages of a questionnaire as printed, rendered at 2 pixels per point.
inline std::vector<QByteArray> pagesImprimees(const Questionnaire& q) {
  const InfosSortie infos{.idProjet = projetExemple, .version = 1, .langue = "fr", .exemplaire = std::nullopt};
  const AppLocalizations& fr = app_localizations::lookupAppLocalizations(QLocale(QLocale::French));
  const sortie_pdf::QuestionnaireImprime doc(q, infos, types::libellesSortie(fr), std::nullopt, policeGrasse(),
                                             policeNormale(), 1);
  std::vector<QByteArray> pages;
  for (int i = 0; i < doc.nombrePages(); ++i) pages.push_back(encoder(doc.image(i, 144)));
  return pages;
}

// Eighteen questions of three answers and no written one: their 54 boxes
// take two printed pages.
inline Questionnaire questionnaireDeuxPages() {
  Section s{.id = "s1", .titre = exemple::fe("Marché", "Market")};
  for (int i = 1; i <= 18; ++i)
    s.questions.push_back(Question{.id = QStringLiteral("q%1").arg(i),
                                   .type = "choix_unique",
                                   .texte = exemple::fe(QStringLiteral("Achetez-vous le produit %1 ?").arg(i),
                                                        QStringLiteral("Do you buy product %1?").arg(i)),
                                   .reponses = {exemple::rep("1", "Oui", "Yes"), exemple::rep("2", "Non", "No"),
                                                exemple::rep("3", "Parfois", "Sometimes")}});
  return Questionnaire{.sections = {s}, .titre = exemple::fe("Marché", "Market"), .langues = {"fr", "en"}};
}

class ProjetPapier {
 public:
  // A project; with a questionnaire, saved and published.
  explicit ProjetPapier(const std::optional<Questionnaire>& q = exemple::complet()) {
    chemin_ = dossier_.filePath(QStringLiteral("papier.tessamuro"));
    FichierProjet::creer(chemin_, QStringLiteral("Papier")).fermer();
    if (q)
      FichierProjet::avec(chemin_, [&](FichierProjet& f) {
        f.enregistrerQuestionnaire(*q);
        f.publierQuestionnaire();
      });
  }
  const QString& chemin() const { return chemin_; }
  Masque masqueStocke() const {
    Masque m;
    FichierProjet::avec(chemin_, [&](FichierProjet& f) { m = masque::lireMasque(f); });
    return m;
  }

 private:
  QTemporaryDir dossier_;
  QString chemin_;
};

}  // namespace tessamuro::essais
