// Renderings of the project page in the new design: the overview and each
// tab, wide and mobile, light and dark, French and English, as the owner of
// a shared project (every backend feature), a reader and an interviewer;
// written as PNG files to be looked at.
#include "features/projet/projet_page.h"

#include "design/theme.h"
#include "features/analyse/analyse_etat.h"
#include "features/donnees/donnees_etat.h"
#include "features/projet/projet_simple.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/banc_equipe.h"
#include "qt/rendu_serveur.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::Variante;

// Draws the project page into images, look by look, with no expectation in the tests themselves.
// ParRoleEtOnglet writes one project file per role, then, for each language and role, builds a
// page, shows it and lets rendreOnglets walk through the steps that page permits. Those files are
// made once and opened again in both languages. The identifier below is given to each of them and
// registered on the bench, so that both sides name the same project. QuestionnaireSeul draws one
// image per language of an unpublished questionnaire without respondents.
const QString projetId = QStringLiteral("5b2c3d4e-6f70-4a81-92a3-b4c5d6e7f809");

// Variante holds a plain function, so each mobile theme needs a named one that takes no argument.
TmTheme mobileClair() { return TmTheme::mobile(TmTheme::clair()); }
TmTheme mobileSombre() { return TmTheme::mobile(TmTheme::sombre()); }

class RendusSimple : public essais::RenduServeur {
 protected:
  QString dossier() const override { return QStringLiteral(TM_SORTIES_TESTS "/projet-simple"); }

  QString fichierProjet(QTemporaryDir& temporaire, const QString& role) {
    // An empty role gives marches-p.tessamuro and "lecteur" gives marches-lecteur.tessamuro, so
    // the files can share one folder.
    const QString chemin = temporaire.filePath(QStringLiteral("marches-%1.tessamuro").arg(role.isEmpty() ? "p" : role));
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Prix des marchés de Bouaké 2026"), projetId);
    Questionnaire q = Questionnaire::vide("Marchés");
    Question age{.id = "age", .type = "nombre"};
    age.texte.definir("fr", "Âge de la personne ?");
    Question prix{.id = "prix", .type = "nombre"};
    prix.texte.definir("fr", "Prix du sac de riz ?");
    // Left without any wording, unlike the two questions before it.
    Question sans{.id = "quand", .type = "date"};
    q.sections = {Section{.id = "s1", .questions = {age, prix, sans}}};
    f.enregistrerQuestionnaire(q);
    f.publierQuestionnaire();
    // With the seven interviews finished below, collection stands at 7 of 10.
    f.definirInfo(QStringLiteral("reponses_attendues"), QStringLiteral("10"));
    if (!role.isEmpty()) f.definirInfo(QStringLiteral("mon_role"), role);
    const QString v = f.ajouterVariable("ville", "choix_unique", "Ville", {{"1", "Abidjan", false}, {"2", "Bouaké", false}}).id;
    for (int i = 0; i < 7; ++i) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
      // i = 0, 3 and 6 answer "2" (Bouaké), the other four "1" (Abidjan), so the analysis has two
      // unequal groups to show.
      f.definirReponses(r.id, v, {Json(i % 3 ? "1" : "2")});
      f.terminerEntretien(r.id);
      // Twenty minutes each: no duration stands out.
      const QDateTime fin = QDateTime::currentDateTimeUtc();
      // Written after terminerEntretien, so these times are the ones that remain. The values fill
      // the question marks in order: the start is 1200 seconds before the end.
      f.modifierRepondant(r.id, QStringLiteral("debut = ?, fin = ?"),
                          {fin.addSecs(-1200).toString(Qt::ISODate), fin.toString(Qt::ISODate)});
    }
    f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));  // an interrupted interview
    f.fermer();
    return chemin;
  }

  // Every tab of the page, the overview first; the analysis shows a result.
  void rendreOnglets(ProjetPage& page, const QString& nom) {
    const Variante& v = GetParam();
    const int hauteur = v.compact ? 860 : 720;
    rendre(page, nom + QStringLiteral("-ensemble"), hauteur);
    // Only the steps this page allows are drawn, so the set of images can vary with the role. The
    // image name uses the step number, not the position in the list: steps 0 and 2 would give
    // -etape0 and -etape2.
    const QList<int> permises = page.etapesPermises();
    for (int i = 0; i < permises.size(); ++i) {
      page.simple()->allerEtape(permises[i]);
      attendre();
      if (permises[i] == 3 && page.analyse() && page.donnees()->tableau()) {
        // The variable is looked up by name because its identifier comes from ajouterVariable,
        // separately for each file.
        for (const Variable& x : page.donnees()->tableau()->variables())
          if (x.nom == QLatin1String("ville")) page.analyse()->choisir(QStringLiteral("variable"), x.id);
        // Waits for the computation to end with a result, or the image could show an analysis
        // still running.
        essais::attendreQue([&] { return !page.analyse()->occupe() && page.analyse()->resultat(); });
      }
      rendre(page, nom + QStringLiteral("-etape%1").arg(permises[i]), hauteur);
    }
    page.simple()->choisirOnglet(0);
    attendre();
  }
};

TEST_P(RendusSimple, ParRoleEtOnglet) {
  const QString ana = QStringLiteral("ana@exemple.org");
  banc::BancEquipe banc;
  banc.ajouterCompte(ana, QStringLiteral("Ana Diallo"));
  banc.equipe.ajouterProjet(projetId, QStringLiteral("Prix des marchés de Bouaké 2026"), ana);
  auto poste = banc.poste(ana);
  essais::AppareilMuet appareil;
  QTemporaryDir temporaire;
  const QStringList roles{QString(), QStringLiteral("lecteur"), QStringLiteral("enqueteur")};
  QStringList chemins;
  // chemins follows the order of roles; the loop below uses the same index for both.
  for (const QString& role : roles) chemins << fichierProjet(temporaire, role);
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const QString suffixe = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    for (int r = 0; r < roles.size(); ++r) {
      const QString& role = roles[r];
      EntreesProjetPage e{chemins[r], false, true, {}};
      e.appareil = &appareil;
      // For the other roles these entries keep their defaults, and the page must do without them.
      if (role.isEmpty()) {
        // The owner with every backend feature and the assistant.
        e.compte = &poste->compte->compte();
        e.clientPartage = poste->partage.get();
        e.collecteEnLigne = poste->collecte.get();
        e.entretiens = poste->entretiens.get();
        e.partage = [](const QString&, const QString&, std::function<void()>) { return new QWidget; };
        e.enLigne = [](const EntreesEnLigne&, std::function<void()>) { return new QWidget; };
        e.assistantIa = [](const QString&, std::optional<QString>, std::optional<QString>) -> QCoro::Task<> {
          // co_return makes the lambda a coroutine, so it returns a task that ends without doing
          // anything.
          co_return;
        };
      }
      ProjetPage page(std::move(e), [] {});
      TmTheme::appliquer(&page, GetParam().theme());
      page.resize(GetParam().largeur, 720);
      page.show();
      attendre();
      rendreOnglets(page, (role.isEmpty() ? QStringLiteral("proprietaire") : role) + QStringLiteral("-") + suffixe);
    }
  }
}

// A standalone questionnaire in both layouts.
TEST_P(RendusSimple, QuestionnaireSeul) {
  QTemporaryDir temporaire;
  const QString chemin = temporaire.filePath(QStringLiteral("seul.tessamuro"));
  {
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Satisfaction des usagers"));
    Questionnaire q = Questionnaire::vide("Satisfaction");
    Question a{.id = "a", .type = "nombre"};
    a.texte.definir("fr", "Combien de visites ?");
    q.sections = {Section{.id = "s1", .questions = {a}}};
    f.enregistrerQuestionnaire(q);
    f.fermer();
  }
  essais::AppareilMuet appareil;
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    EntreesProjetPage e{chemin, true, true, {}};
    e.appareil = &appareil;
    e.enFaireUnProjet = [] {};
    ProjetPage page(std::move(e), [] {});
    rendre(page, QStringLiteral("seul-") + (langue == QLocale::French ? "fr" : "en"), GetParam().compact ? 860 : 720);
  }
}

// Each entry gives a name, a theme function, the compact flag and the width. The flag selects the
// height of 860 used above instead of 720.
INSTANTIATE_TEST_SUITE_P(Looks, RendusSimple,
                         ::testing::Values(Variante{"clair", &TmTheme::clair, false, 1280},
                                           Variante{"sombre", &TmTheme::sombre, false, 1280},
                                           Variante{"mobile-clair", &mobileClair, true, 412},
                                           Variante{"mobile-sombre", &mobileSombre, true, 412}),
                         essais::nomVariante);

}  // namespace
}  // namespace tessamuro
