// Renders the filled questionnaires screen, its correction dialog and the
// attachments screen to PNG files under the build folder, in the six looks,
// in French and English, wide and narrow: the list with a search, a record's
// detail with a note and a player, the dialogs of each kind, the attachments
// with a thumbnail, an open player and a message.
#include "features/collecte/fiches_page.h"
#include "features/collecte/pieces_jointes_page.h"

#include "collecte/carnet.h"
#include "design/bouton.h"
#include "design/dialogue.h"
#include "qt/appareil_muet.h"
#include "qt/rendu_dialogue.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using namespace essais;

// Builds the JPEG in memory. The format has to be named because a buffer has no file extension to
// deduce it from.
QByteArray image(QColor couleur, QSize taille) {
  QImage i(taille, QImage::Format_RGB32);
  i.fill(couleur);
  QByteArray octets;
  QBuffer b(&octets);
  b.open(QIODevice::WriteOnly);
  i.save(&b, "JPEG");
  return octets;
}

ReponseProposee rep(const char* code, const char* fr, bool autre = false) {
  return {.code = code, .libelle = {{"fr", QString::fromUtf8(fr)}}, .autre = autre};
}

// The order matters to the test, which finds the correction buttons by number. "age" is built
// apart to receive its bounds, 0 to 120, and "note" is the one question preparer() leaves
// unanswered.
Questionnaire questionnaire() {
  Question age{.id = "age", .type = "nombre", .texte = {{"fr", "Âge de la personne interrogée"}}};
  age.minimum = 0;
  age.maximum = 120;
  return {.sections = {Section{.questions = {
              Question{.id = "nom", .type = "texte_court", .texte = {{"fr", "Nom du village"}}},
              Question{.id = "eau",
                       .type = "choix_unique",
                       .texte = {{"fr", "Quelle est la principale source d'eau du ménage ?"}},
                       .reponses = {rep("1", "Robinet"), rep("2", "Puits"), rep("9", "Autre", true)}},
              age,
              Question{.id = "biens",
                       .type = "choix_multiple",
                       .texte = {{"fr", "Biens du ménage"}},
                       .reponses = {rep("a", "Radio"), rep("b", "Vélo"), rep("c", "Moto")}},
              Question{.id = "note", .type = "echelle", .texte = {{"fr", "Satisfaction"}}},
              Question{.id = "avis", .type = "texte_long", .texte = {{"fr", "Votre avis sur l'école"}}},
              Question{.id = "vue", .type = "photo", .texte = {{"fr", "Photo de la maison"}}},
              Question{.id = "voix", .type = "audio", .texte = {{"fr", "Enregistrement"}}},
          }}},
          .titre = {{"fr", "Eau et santé"}}};
}

// Returns a reference into the interview's own questionnaire, so it must not outlive the
// interview. An unknown id throws, which makes a mistyped one fail the test at once.
const Question& qu(const Entretien& e, const char* id) {
  for (const QuestionPlacee& p : e.questionnaire().questionsPlacees())
    if (p.question->id == QLatin1String(id)) return *p.question;
  throw std::logic_error("question");
}

class Rendu : public ::testing::TestWithParam<Variante> {
 protected:
  // The questionnaire is published before any interview begins. Three interviews are then filled
  // in and the file is closed for the pages to open by path.
  void preparer() {
    FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Eau"));
    f.enregistrerQuestionnaire(questionnaire());
    f.publierQuestionnaire();
    const char* villages[] = {"Petite école de Tiassalé", "Bouaké", "Korhogo"};
    for (int i = 0; i < 3; ++i) {
      Carnet c(f, QStringLiteral("tablette"));
      EntretienOuvert o = c.commencer();
      // Answering changes the interview in memory and ecrire() is the step that records it, so the
      // two go together.
      auto repondre = [&](const char* id, const Json& v) {
        o.entretien.repondre(qu(o.entretien, id), v);
        c.ecrire(o, qu(o.entretien, id));
      };
      repondre("nom", villages[i]);
      repondre("eau", "9");
      // Code "9" is the choice flagged as other, hence the free text. It is set after the answer
      // was written, so the question has to be written a second time.
      o.entretien.preciser(qu(o.entretien, "eau"), QStringLiteral("Marigot"));
      c.ecrire(o, qu(o.entretien, "eau"));
      repondre("age", 34 + i);
      repondre("biens", Json({"a", "c"}));
      // The word "école" is in each opinion and also in the first village's name, which gives the
      // search something to find.
      repondre("avis", "L'école est loin, les enfants marchent une heure chaque matin.");
      c.noter(o, qu(o.entretien, "age"), QStringLiteral("Âge estimé par l'enquêteur"));
      // joindre() returns the identifier of the stored file, and that identifier is then recorded
      // as the answer, linking the question to its photo. The sound below works the same way.
      const QString photo = c.joindre(o, qu(o.entretien, "vue"), image(QColor(60, 140, 90), {800, 600}), "image",
                                      "image/jpeg", "maison.jpg");
      repondre("vue", json_souple::utf8(photo));
      const QString voix = c.joindre(o, qu(o.entretien, "voix"), "RIFF", "audio", "audio/wav", "voix.wav");
      repondre("voix", json_souple::utf8(voix));
      // The third interview is left unfinished, so the list mixes two completed records with one
      // still open.
      if (i < 2) c.terminer(o);
      ids_ << o.repondant.id;
    }
    // There is no WHERE clause: all three records get the same interviewer and position.
    f.base().executer(QStringLiteral("UPDATE repondant SET enqueteur = 'Awa Koné', latitude = 5.3411, "
                                     "longitude = -4.0283"));
    // This document belongs to no interview, unlike the three photos and three sounds, so the
    // attachments screen has seven entries of both sorts.
    f.ajouterPieceJointe("%PDF", "document", "consignes-enqueteurs.pdf", std::nullopt, "application/pdf");
    f.fermer();
  }
  QString sortie(const QString& nom) {
    const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/fiches");
    QDir().mkpath(dossier);
    return dossier + QStringLiteral("/%1-%2-%3.png").arg(nom, QString::fromLatin1(GetParam().nom), langue_);
  }
  void rendre(QWidget& page, const QString& nom, int largeur) {
    const Variante v = GetParam();
    TmTheme::appliquer(&page, v.theme());
    page.resize(largeur, v.compact ? 860 : 720);
    page.show();
    attendre();
    ASSERT_TRUE(page.grab().toImage().save(sortie(nom)));
  }
  // The dialog is looked up as the application's active modal window, so the caller must have just
  // opened it. The last wait lets pending events run before the caller clicks again.
  void dialogue(QWidget& page, const QString& nom) {
    attendre();
    auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr) << nom.toStdString();
    rendreDialogue(*d, page, sortie(nom));
    attendre();
  }

  QTemporaryDir dossier_;
  QString chemin_;
  // Kept in creation order, so ids_[2] is the unfinished record.
  QStringList ids_;
  QString langue_;
  // Lives in the fixture because the pages take it from outside; it outlasts those created in the
  // test body.
  AppareilMuet appareil_;
};

TEST_P(Rendu, EcransEnPng) {
  const Variante v = GetParam();
  const int largeur = v.compact ? 420 : 1280;
  for (const auto langue : {QLocale::French, QLocale::English}) {
    Langue l10n(langue);
    langue_ = langue == QLocale::French ? "fr" : "en";
    chemin_ = dossier_.filePath(QStringLiteral("rendu-%1.tessamuro").arg(langue_));
    // The fixture serves both languages; without clearing, ids_[2] would still point to a record
    // of the French file during the English pass.
    ids_.clear();
    preparer();
    {
      FichesPage page(chemin_, appareil_);
      page.rechercher(QStringLiteral("école"));
      rendre(page, "fiches-liste", largeur);
      page.ouvrirFiche(ids_[2]);
      rendre(page, "fiches-detail", largeur);
      // Counted from one in questionnaire(), these are a single choice, a number, a multiple
      // choice, a scale and a long text: five different kinds of input.
      for (const char* n : {"2", "3", "4", "5", "6"}) {
        page.findChild<TmBoutonIcone*>(QStringLiteral("corriger-Q") + n)->click();
        dialogue(page, QStringLiteral("correction-Q") + n);
      }
    }
    {
      PiecesJointesPage page(chemin_, appareil_);
      rendre(page, "pieces", largeur);
      // Only the first sound is opened, although the file holds three.
      for (const PieceJointeListee& p : page.pieces())
        if (p.piece.genre == QLatin1String("audio")) {
          page.ecouter(p.piece.id);
          break;
        }
      // Opens the choice of an interview while the player is already open, so the picture taken
      // afterwards shows the screen once both steps are done.
      page.findChild<TmBouton*>("joindre-video")->click();
      dialogue(page, "choix-entretien");
      rendre(page, "pieces-lecteur", largeur);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, Rendu, variantesRendu(), nomVariante);

}  // namespace
}  // namespace tessamuro
