// Renderings of the synchronisation summary (a success with interviews
// exchanged, a failure after the storage filled) over the project page with
// its synchronisation and team controls, in the six looks, in French and
// English, written as PNG files to be looked at.
#include "features/projet/projet_page.h"

#include "design/dialogue.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/banc_equipe.h"
#include "qt/rendu_dialogue.h"
#include "qt/rendu_serveur.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::Variante;


// Draws the project page and two dialogs into images, once per look; the test body holds no
// expectation, so the images are what there is to check. It prepares one account on a test bench
// and one published project file, then, for each language, builds a page on them and draws two
// views of it and the two dialogs. The page's entries take raw pointers into the bench's station
// and the silent device, so these are declared before the page and destroyed after it.
class RendusEquipe : public essais::RenduServeur {
 protected:
  // The macro must expand to a string literal, which the compiler joins to "/projet".
  QString dossier() const override { return QStringLiteral(TM_SORTIES_TESTS "/projet"); }
};

TEST_P(RendusEquipe, BilanSurLaPage) {
  const QString ana = QStringLiteral("ana@exemple.org");
  banc::BancEquipe banc;
  banc.ajouterCompte(ana, QStringLiteral("Ana Diallo"));
  auto poste = banc.poste(ana);
  QTemporaryDir temporaire;
  const QString chemin = temporaire.filePath(QStringLiteral("menages.tessamuro"));
  {
    // The file is closed at the end of this block, before a page opens it. The questionnaire is
    // saved before it is published.
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Ménages d'Abidjan 2026"));
    Questionnaire q = Questionnaire::vide("Ménages");
    Question a{.id = "a", .type = "nombre"};
    a.texte.definir("fr", "Âge ?");
    q.sections = {Section{.id = "s1", .questions = {a}}};
    f.enregistrerQuestionnaire(q);
    f.publierQuestionnaire();
    f.fermer();
  }
  essais::AppareilMuet appareil;
  for (const auto langue : {QLocale::French, QLocale::English}) {
    // Made before the page, so that its widgets are built in this language; it lasts for one pass
    // of the loop.
    essais::Langue l(langue);
    // Keeps the two languages apart in the image names: equipe-page-fr, then equipe-page-en.
    const QString suffixe = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    EntreesProjetPage e{chemin, false, false, {}};
    e.appareil = &appareil;
    e.compte = &poste->compte->compte();
    e.clientPartage = poste->partage.get();
    e.collecteEnLigne = poste->collecte.get();
    e.entretiens = poste->entretiens.get();
    // Returns an empty widget: the test draws the page and does not open what this builds.
    e.partage = [](const QString&, const QString&, std::function<void()>) { return new QWidget; };
    ProjetPage page(std::move(e), [] {});
    rendre(page, QStringLiteral("equipe-page-") + suffixe);
    page.montrerEtape(1);
    rendre(page, QStringLiteral("equipe-collecte-") + suffixe);
    const bool fr = langue == QLocale::French;
    // Written by hand: no synchronisation runs here, so the version and the counts 12 and 31 are
    // only sample values for the layout.
    const QStringList succes =
        fr ? QStringList{"Questionnaire mis à jour depuis le serveur : version 3",
                         "Le brouillon du questionnaire rédigé en ligne a été reçu.",
                         "Entretiens envoyés au serveur : 12", "Entretiens reçus du serveur : 31",
                         "Votre rôle est lecteur : vous recevez les entretiens sans en envoyer.",
                         "Les photos, les sons et les signatures restent sur l'appareil qui les a pris."}
           : QStringList{"Questionnaire updated from the server: version 3",
                         "The questionnaire draft written online was received.",
                         "Interviews sent to the server: 12", "Interviews received from the server: 31",
                         "Your role is reader: you receive interviews without sending any.",
                         "Photos, recordings and signatures stay on the device that took them."};
    auto ok = projet_page::dialogueBilan(&page, QStringLiteral("Synchronisation"), succes);
    essais::rendreDialogue(*ok, page, fichier(QStringLiteral("synchro-bilan-") + suffixe));
    const QStringList echec =
        fr ? QStringList{"L'espace de stockage en ligne du propriétaire de ce projet est plein : le serveur n'a rien "
                         "accepté de plus. Vos entretiens restent sur cet appareil. Le propriétaire peut libérer de "
                         "la place.",
                         "Rien n'est perdu : ce qui est déjà parti ne sera pas renvoyé."}
           : QStringList{"The online storage space of this project's owner is full: the server accepted nothing "
                         "more. Your interviews stay on this device. The owner can free up space.",
                         "Nothing is lost: what has already been sent will not be sent again."};
    // The title depends on the language here, while "Synchronisation" above serves both.
    auto ko = projet_page::dialogueBilan(
        &page, fr ? QStringLiteral("La synchronisation n'a pas abouti") : QStringLiteral("Synchronisation did not complete"),
        echec);
    essais::rendreDialogue(*ko, page, fichier(QStringLiteral("synchro-echec-") + suffixe));
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, RendusEquipe, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
