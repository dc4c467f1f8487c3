// Recordings, photos and notes added to a question, the language spoken in
// the recordings, and spoken answers, on real project files.
#include "saisie_essai.h"

#include "audio/traduction.h"
#include "design/formulaire.h"
#include "features/audio/lecteur_audio.h"
#include "projet/audio_projet.h"

namespace tessamuro {
namespace {

using namespace essais;

// Each test builds a small project, drives the page as an interviewer would, then checks two
// sides: what the project file holds (piecesDe) and what the screen names (nomsMontres). The two
// can differ, since labels are renumbered while file names stay.
class Pieces : public SaisieEssai {
 protected:
  // Puts all the questions in one section and writes the project before opening the page on it.
  void ouvrirSur(std::vector<Question> questions, const QString& genre = {}) {
    projet(Questionnaire{.sections = {Section{.questions = std::move(questions)}}}, genre);
    ouvrir();
  }
  // The id doubles as the French text of the question. A question is optional unless the third
  // argument says otherwise.
  static Question q(const char* id, const char* type, bool obligatoire = false) {
    Question x{.id = QString::fromUtf8(id), .type = QString::fromUtf8(type), .texte = {{"fr", QString::fromUtf8(id)}},
               .obligatoire = obligatoire};
    // Only a single choice gets answers, coded 1 and 2; the other types used here need none.
    if (x.type == QLatin1String("choix_unique"))
      x.reponses = {{.code = "1", .libelle = {{"fr", "Oui"}}}, {.code = "2", .libelle = {{"fr", "Non"}}}};
    return x;
  }
  // The attachments of a question, as the writer lists them: kind and file name.
  QStringList piecesDe(const char* question) {
    // Reads through a fresh Carnet on the project file, not through the page, so a piece counts
    // only once it has been written. An id that is not in the questionnaire gives an empty list
    // too, just like a question without pieces.
    return avecFichier([&](FichierProjet& f) {
      Carnet c(f, QStringLiteral("x"));
      EntretienOuvert o = c.reprendre(repondantOuvert());
      for (const QuestionPlacee& p : o.entretien.questionnaire().questionsPlacees())
        if (p.question->id == QLatin1String(question)) {
          // The question comes from the resumed interview itself, which the Carnet needs to list
          // its pieces. A recording comes out as "audio:audio-1.wav".
          QStringList r;
          for (const PieceJointe& pj : c.piecesDe(o, *p.question)) r << pj.genre + ":" + pj.nomFichier;
          return r;
        }
      return QStringList{};
    });
  }
  QStringList nomsMontres() {
    QStringList r;
    // While the page is shown, labels hidden inside it are left out; if the page itself is not
    // visible, every label counts.
    for (auto* t : page().findChildren<TmTexte*>(QStringLiteral("nom-piece")))
      if (t->isVisibleTo(&page()) || !page().isVisible()) r << t->texte();
    return r;
  }
};

TEST_F(Pieces, CarteDEnregistrementEtHorloge) {
  ouvrirSur({q("a", "nombre"), q("b", "nombre")});
  cliquer(QStringLiteral("audio"));
  ASSERT_NE(w(QStringLiteral("carte-enregistrement")), nullptr);
  // Cancelling the card starts nothing, so the card has to be opened again before the real start.
  cliquer(QStringLiteral("annuler-enregistrement"));
  EXPECT_EQ(w(QStringLiteral("carte-enregistrement")), nullptr);
  cliquer(QStringLiteral("audio"));
  cliquer(QStringLiteral("commencer-enregistrement"));
  EXPECT_EQ(w(QStringLiteral("carte-enregistrement")), nullptr);
  EXPECT_EQ(page().modeAudio(), saisie::ModeAudio::piece);
  // The button that opened the card now shows the elapsed time, and its accessible name says that
  // pressing it stops the recording.
  auto* bouton = w<TmBouton>(QStringLiteral("audio"));
  EXPECT_EQ(bouton->libelle(), "0:00");
  EXPECT_EQ(bouton->accessibleName(), "Arrêter 0:00");
  // The test clock counts in milliseconds and is moved by hand, so no real time has to pass.
  horloge_.avancer(1000);
  attendre();
  EXPECT_EQ(w<TmBouton>(QStringLiteral("audio"))->libelle(), "0:01");
  // Advances add up: 1,000 + 74,000 ms make 75 s, shown as 1:15.
  horloge_.avancer(74'000);
  attendre();
  EXPECT_EQ(w<TmBouton>(QStringLiteral("audio"))->libelle(), "1:15");
  // Photo and note stay usable; every other start is off.
  EXPECT_TRUE(w(QStringLiteral("photo-piece"))->isEnabled());
  // During a recording the same button stops it, and the piece is then both in the file and on
  // screen.
  cliquer(QStringLiteral("audio"));
  EXPECT_EQ(page().modeAudio(), std::nullopt);
  EXPECT_EQ(piecesDe("a"), QStringList{"audio:audio-1.wav"});
  EXPECT_EQ(nomsMontres(), QStringList{"Audio 1"});
  EXPECT_NE(page().findChild<LecteurAudio*>(), nullptr);
}

// Moving on stops the recording and keeps it. It must be filed under the question it was started
// on, not the one shown afterwards, hence the check on both questions.
TEST_F(Pieces, SuivantPendantLEnregistrementLeGardePourLaQuestionMontree) {
  ouvrirSur({q("a", "nombre"), q("b", "nombre")});
  cliquer(QStringLiteral("audio"));
  cliquer(QStringLiteral("commencer-enregistrement"));
  suivant();
  EXPECT_EQ(questionMontree(), "b");
  EXPECT_EQ(page().modeAudio(), std::nullopt);
  EXPECT_EQ(piecesDe("a"), QStringList{"audio:audio-1.wav"});
  EXPECT_TRUE(piecesDe("b").isEmpty());
  // Its language and waveform are kept with it.
  const auto [langue, info, onde] = avecFichier([&](FichierProjet& f) {
    const QString id = f.piecesJointesDe(repondantOuvert()).value(0).id;
    return std::tuple{traduction::lireTraduction(f, id).langue, f.info(QStringLiteral("langue_audio")),
                      onde::ondeGardee(f, id)};
  });
  EXPECT_EQ(langue, "fr");
  EXPECT_EQ(info, "fr");
  // The extra parentheses keep the macro from splitting the list at its commas.
  EXPECT_EQ(onde, (QList<double>{0.1, 0.6, 0.3}));
}

// A refusal is met only when the recording starts, after the card. It must leave no audio mode
// behind, show the message, and keep the button usable for another try.
TEST_F(Pieces, MicroRefuse) {
  appareil_.microAutorise = false;
  ouvrirSur({q("a", "nombre")});
  cliquer(QStringLiteral("audio"));
  cliquer(QStringLiteral("commencer-enregistrement"));
  EXPECT_EQ(page().modeAudio(), std::nullopt);
  EXPECT_TRUE(textesVisibles(*w(QStringLiteral("message")))
                  .contains("Le micro n'est pas disponible. Autorisez-le dans les réglages de l'appareil."));
  EXPECT_TRUE(w(QStringLiteral("audio"))->isEnabled());
  EXPECT_TRUE(piecesDe("a").isEmpty());
}

// Labels are numbered by kind and by current rank, whereas file names never change: once p1.png is
// removed, p2.png goes from "Photo 2" to "Photo 1".
TEST_F(Pieces, NumerotationApresUnRetrait) {
  ouvrirSur({q("a", "nombre")});
  appareil_.photos = {photo(Qt::red, "p1.png"), photo(Qt::blue, "p2.png")};
  cliquer(QStringLiteral("photo-piece"));
  cliquer(QStringLiteral("photo-piece"));
  cliquer(QStringLiteral("audio"));
  cliquer(QStringLiteral("commencer-enregistrement"));
  cliquer(QStringLiteral("audio"));
  EXPECT_EQ(nomsMontres(), (QStringList{"Photo 1", "Photo 2", "Audio 1"}));
  auto retirer = page().findChildren<TmBoutonIcone*>(QStringLiteral("retirer"));
  // Stops here if a button is missing, since the next lines index the list.
  ASSERT_EQ(retirer.size(), 3);
  EXPECT_EQ(retirer[0]->nom(), "Retirer Photo 1");
  retirer[0]->click();
  attendre();
  EXPECT_EQ(nomsMontres(), (QStringList{"Photo 1", "Audio 1"}));
  EXPECT_EQ(piecesDe("a"), (QStringList{"image:p2.png", "audio:audio-1.wav"}));
}

// A recording attached to a required question stands in for its answer. The first Suivant stays on
// "a"; after the recording it passes, and "b", being optional, leads straight to the end.
TEST_F(Pieces, UnEnregistrementJointLaisseAvancer) {
  ouvrirSur({q("a", "choix_unique", true), q("b", "nombre")});
  suivant();
  EXPECT_EQ(questionMontree(), "a");
  cliquer(QStringLiteral("audio"));
  cliquer(QStringLiteral("commencer-enregistrement"));
  cliquer(QStringLiteral("audio"));
  suivant();
  EXPECT_EQ(questionMontree(), "b");
  suivant();
  EXPECT_EQ(page().phase(), saisie::Phase::fin);
}

TEST_F(Pieces, AutreLangue) {
  ouvrirSur({q("a", "audio")});
  auto choisirAutre = [&] {
    choisir(w<TmSelecteur>(QStringLiteral("langue-audio")), QStringLiteral("Autre langue…"));
    attendre();
    ASSERT_NE(dialogue(), nullptr);
  };
  // The cases run in order and each starts from the language left by the one before. Spaces around
  // a name are trimmed, while cancelling or confirming a blank name keeps "Nouchi"; "Abron" then
  // replaces it.
  const struct {
    const char* tape;
    const char* bouton;
    const char* attendue;
  } cas[] = {{"  Nouchi  ", "choisir", "Nouchi"}, {"Malinké", "annuler", "Nouchi"}, {"   ", "choisir", "Nouchi"},
             {"Abron", "choisir", "Abron"}};
  for (const auto& c : cas) {
    choisirAutre();
    taper(dialogue()->findChild<TmChamp*>(QStringLiteral("langue")), QString::fromUtf8(c.tape));
    repondreDialogue(QString::fromUtf8(c.bouton));
    EXPECT_EQ(page().langueAudio(), c.attendue) << c.tape;
    auto* s = w<TmSelecteur>(QStringLiteral("langue-audio"));
    EXPECT_EQ(s->texteAffiche(), c.attendue);
    const QStringList options = valeurs(s);
    // 19 listed languages, the typed one at index 19 and "Autre langue…" at index 20 make 21. A
    // second typed language takes the place of the first, so the count does not grow.
    EXPECT_EQ(options.size(), 21);
    EXPECT_EQ(options.first(), "Français");
    EXPECT_EQ(options.at(19), c.attendue);
    EXPECT_EQ(options.last(), "Autre langue…");
  }
  // A listed language is kept as its code, a typed one as its name. Going back to a listed one
  // drops the typed entry, hence 20.
  choisir(w<TmSelecteur>(QStringLiteral("langue-audio")), QStringLiteral("Baoulé"));
  attendre();
  EXPECT_EQ(page().langueAudio(), "bci");
  EXPECT_EQ(valeurs(w<TmSelecteur>(QStringLiteral("langue-audio"))).size(), 20);
  // The answer recording takes it, and the project keeps it for the next screen.
  cliquer(QStringLiteral("enregistrer-reponse"));
  cliquer(QStringLiteral("enregistrer-reponse"));
  // The answer to an audio question is the id of its recording, which is also the key to the
  // recording's language.
  const QString id = QString::fromStdString(page().ouvert()->entretien.reponses().value("a").get<std::string>());
  EXPECT_EQ(avecFichier([&](FichierProjet& f) { return traduction::lireTraduction(f, id).langue; }), "bci");
  // Reopening the same interview builds the screen again, so the language can only come from what
  // was saved.
  fermer();
  ouvrir(relire(repondants()[0].id).repondant.id);
  EXPECT_EQ(page().langueAudio(), "bci");
}

TEST_F(Pieces, ReponseOrale) {
  ouvrirSur({q("a", "texte_long", true), q("b", "nombre")}, QStringLiteral("qualitatif"));
  auto* onglets = w<TmOnglets>(QStringLiteral("onglets"));
  ASSERT_NE(onglets, nullptr);
  // Tab 0 is for writing, tab 1 for speaking.
  onglets->onglets()[1]->click();
  attendre();
  cliquer(QStringLiteral("enregistrer-oral"));
  EXPECT_EQ(page().modeAudio(), saisie::ModeAudio::oral);
  EXPECT_TRUE(textesVisibles(page()).contains("Enregistrement en cours · 0:00"));
  cliquer(QStringLiteral("enregistrer-oral"));
  // A player in the field, none in the attachments area.
  EXPECT_NE(w(QStringLiteral("champ"))->findChild<LecteurAudio*>(), nullptr);
  EXPECT_TRUE(nomsMontres().isEmpty());
  // The spoken answer satisfies the required question, which is why Suivant can reach "b" further
  // down without any text.
  EXPECT_TRUE(page().reponduALOral(*page().questionCourante()));
  // The written tab keeps the spoken one chosen for this question.
  w<TmOnglets>(QStringLiteral("onglets"))->onglets()[0]->click();
  attendre();
  EXPECT_EQ(w<TmOnglets>(QStringLiteral("onglets"))->index(), 1);
  suivant();
  EXPECT_EQ(questionMontree(), "b");
  suivant();
  EXPECT_EQ(page().phase(), saisie::Phase::fin);
  // Not answered orally in the next interview.
  cliquer(QStringLiteral("nouveau"));
  EXPECT_EQ(questionMontree(), "a");
  EXPECT_FALSE(page().reponduALOral(*page().questionCourante()));
}

TEST_F(Pieces, Note) {
  ouvrirSur({q("a", "nombre")});
  // Each case starts from the note left by the previous one: the text is trimmed, cancelling
  // changes nothing, and saving only spaces removes the note.
  const struct {
    const char* tape;
    const char* bouton;
    const char* attendue;  // null: no note
  } cas[] = {{"  Hésite beaucoup ", "enregistrer", "Hésite beaucoup"}, {"Autre chose", "annuler", "Hésite beaucoup"},
             {"   ", "enregistrer", nullptr}};
  for (const auto& c : cas) {
    cliquer(QStringLiteral("note-bouton"));
    ASSERT_NE(dialogue(), nullptr);
    taper(dialogue()->findChild<TmChamp*>(QStringLiteral("note")), QString::fromUtf8(c.tape));
    repondreDialogue(QString::fromUtf8(c.bouton));
    const QMap<QString, QString> notes = relire(repondantOuvert()).notes;
    // A missing note reads as an empty string, which is what the null case expects.
    EXPECT_EQ(notes.value("a"), c.attendue ? QString::fromUtf8(c.attendue) : QString()) << c.tape;
    EXPECT_EQ(w(QStringLiteral("note")) != nullptr, c.attendue != nullptr);
  }
}

// Unlike Suivant, closing the page drops the recording. The device must be told once, and must no
// longer be recording.
TEST_F(Pieces, FermerPendantUnEnregistrementLAnnule) {
  ouvrirSur({q("a", "nombre")});
  cliquer(QStringLiteral("audio"));
  cliquer(QStringLiteral("commencer-enregistrement"));
  fermer();
  EXPECT_EQ(appareil_.annulations, 1);
  EXPECT_FALSE(appareil_.enregistre);
}

}  // namespace
}  // namespace tessamuro
