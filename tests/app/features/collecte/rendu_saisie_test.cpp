// Renders the entry screen to PNG files under the build folder in the six
// looks, in French and English: the before-screen, the question view of each
// of the fourteen kinds with a stored answer, a recording under way with the
// attachments area, the end, refusal and error views and the question list.
#include "saisie_essai.h"

#include "qt/exemple_questionnaire.h"
#include "qt/variantes_rendu.h"

#include <QDir>

namespace tessamuro {
namespace {

using namespace essais;

// Drives the entry screen through its views and saves a picture of each; the assertions cover
// reaching a view and writing the file, not how the picture looks. Carnet first writes an
// interview straight into the project file, then the screen is opened on its id, so the question
// views show stored answers without any typing. The test body runs once per look and goes through
// both languages inside, with langue_ shared between the loop and the picture names. The screen is
// closed before chemin_ moves on to another project.
class RenduSaisie : public SaisieEssai, public ::testing::WithParamInterface<Variante> {
 protected:
  // An interview of the fourteen kinds with an answer to each, two photos,
  // a recording and a note on the first question.
  QString entretienRempli(const QString& langue) {
    return avecFichier([&](FichierProjet& f) {
      Carnet c(f, QStringLiteral("tablette-1"));
      EntretienOuvert o = c.commencer();
      c.choisirLangue(o, langue);
      // Without a noted consent, resuming would open the before-screen instead of the questions,
      // and aller() could not reach its question.
      c.noterConsentement(o, true);
      // The reference points into the questionnaire held by o, so it is good for as long as o
      // lives; an unknown id throws and fails the test.
      auto qu = [&](const char* id) -> const Question& {
        for (const QuestionPlacee& p : o.entretien.questionnaire().questionsPlacees())
          if (p.question->id == QLatin1String(id)) return *p.question;
        throw std::logic_error("question");
      };
      auto repondre = [&](const char* id, const Json& v) {
        o.entretien.repondre(qu(id), v);
        c.ecrire(o, qu(id));
      };
      repondre("q-sexe", "2");
      o.entretien.preciser(qu("q-medias"), QStringLiteral("Journal"));
      repondre("q-medias", Json({"1", "3"}));
      o.entretien.preciser(qu("q-medias"), QStringLiteral("Journal du village"));
      c.ecrire(o, qu("q-medias"));
      repondre("q-age", 34.5);
      repondre("q-radio", 7);
      repondre("q-priorites", Json({"2", "1"}));
      repondre("q-services", Json({{"a", "1"}}));
      repondre("q-nom", "Tiassalé");
      repondre("q-avis", "Les routes d'abord, puis l'eau potable dans les quartiers du nord.");
      repondre("q-date", "2024-03-05");
      repondre("q-heure", "09:05");
      repondre("q-gps", "5.3,-4.02,12");
      // The file goes in first because the stored answer is the id that joindre() returns.
      const QString photo = c.joindre(o, qu("q-photo"), image(QColor(60, 140, 90), {640, 360}), "image", "image/png", "lieu.png");
      repondre("q-photo", json_souple::utf8(photo));
      const QString voix = c.joindre(o, qu("q-audio"), petitWav(), "audio", "audio/wav", "voix.wav");
      onde::garderOnde(f, voix, QList<double>{0.2, 0.5, 0.9, 0.4, 0.6, 0.3, 0.8, 0.5});
      repondre("q-audio", json_souple::utf8(voix));
      const QByteArray signature =
          composants_collecte::signatureEnPng({{QPointF(20, 120), QPointF(60, 40), QPointF(110, 130), QPointF(170, 50)}},
                                              QSizeF(320, 180));
      const QString sig = c.joindre(o, qu("q-signature"), signature, "image", "image/png", "signature.png");
      repondre("q-signature", json_souple::utf8(sig));
      // These ids are dropped: files joined to this question are attachments beside its answer,
      // which stays "2".
      c.joindre(o, qu("q-sexe"), image(QColor(200, 120, 60)), "image", "image/png", "a.png");
      c.joindre(o, qu("q-sexe"), image(QColor(60, 120, 200)), "image", "image/png", "b.png");
      c.joindre(o, qu("q-sexe"), petitWav(), "audio", "audio/wav", "c.wav");
      c.noter(o, qu("q-sexe"), QStringLiteral("La personne a hésité longtemps."));
      return o.repondant.id;
    });
  }

  // The name joins view, look and language, so "fin" in French ends in "-fr.png" and the runs do
  // not overwrite one another. A failed save leaves this helper, not the test that called it.
  void rendre(const QString& nom) {
    const Variante v = GetParam();
    const QSize taille = v.compact ? QSize(420, 860) : QSize(1280, 720);
    TmTheme::appliquer(&page(), v.theme());
    page().resize(taille);
    page().show();
    attendre();
    const QImage image = page().grab().toImage();
    const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/saisie");
    QDir().mkpath(dossier);
    const QString chemin = dossier + QStringLiteral("/%1-%2-%3.png").arg(nom, QString::fromLatin1(v.nom), langue_);
    ASSERT_TRUE(image.save(chemin)) << chemin.toStdString();
  }
  // Going through the question list reaches a question directly, without passing the checks of
  // "Suivant" on the way.
  void aller(const char* question) {
    cliquer(QStringLiteral("toutes"));
    toucher(QStringLiteral("question-") + QString::fromUtf8(question));
    ASSERT_EQ(questionMontree(), QString::fromUtf8(question));
  }

  QString langue_;
};

TEST_P(RenduSaisie, VuesEnPng) {
  for (const auto langue : {QLocale::French, QLocale::English}) {
    Langue l10n(langue);
    langue_ = langue == QLocale::French ? "fr" : "en";
    chemin_ = dossier_.filePath(QStringLiteral("rendu-%1.tessamuro").arg(langue_));
    projet(exemple::complet(), QStringLiteral("mixte"));

    ouvrir();
    // No consent is given here, so the press stays on the before-screen and the picture includes
    // the reminder to note the person's reply.
    cliquer(QStringLiteral("commencer"));
    rendre(QStringLiteral("avant"));
    fermer();

    ouvrir(entretienRempli(langue_));
    for (const char* q : {"q-sexe", "q-medias", "q-age", "q-radio", "q-priorites", "q-services", "q-nom", "q-avis",
                          "q-date", "q-heure", "q-gps", "q-photo", "q-audio", "q-signature"}) {
      aller(q);
      // mid(2) drops the "q-" prefix: "q-sexe" is saved under "sexe".
      rendre(QString::fromUtf8(q).mid(2));
    }
    // Checks, the recording card, a recording under way.
    aller("q-age");
    taper(w<TmChamp>(QStringLiteral("nombre")), QStringLiteral("3"));
    attendre();
    suivant();
    cliquer(QStringLiteral("audio"));
    rendre(QStringLiteral("controle-carte"));
    cliquer(QStringLiteral("commencer-enregistrement"));
    // Seven seconds pass on the fake clock, without real waiting.
    horloge_.avancer(7000);
    rendre(QStringLiteral("enregistrement"));
    cliquer(QStringLiteral("audio"));
    aller("q-nom");
    w<TmOnglets>(QStringLiteral("onglets"))->onglets()[1]->click();
    attendre();
    cliquer(QStringLiteral("enregistrer-oral"));
    horloge_.avancer(3000);
    rendre(QStringLiteral("oral"));
    cliquer(QStringLiteral("enregistrer-oral"));
    cliquer(QStringLiteral("toutes"));
    rendre(QStringLiteral("liste"));
    cliquer(QStringLiteral("retour"));
    aller("q-signature");
    // Signing again puts the empty pad back in place of the stored signature.
    cliquer(QStringLiteral("resigner"));
    rendre(QStringLiteral("signature-vide"));
    fermer();

    chemin_ = dossier_.filePath(QStringLiteral("fin-%1.tessamuro").arg(langue_));
    // The one question is optional, so "Suivant" without an answer reaches the end; the consent
    // text is what makes "non" and the refusal view possible.
    projet(Questionnaire{.sections = {Section{.questions = {Question{.id = "a", .type = "nombre", .texte = {{"fr", "Âge"}}}}}},
                         .consentement = {{"fr", "Acceptez-vous ?"}}});
    ouvrir();
    toucher(QStringLiteral("oui"));
    cliquer(QStringLiteral("commencer"));
    suivant();
    rendre(QStringLiteral("fin"));
    cliquer(QStringLiteral("nouveau"));
    toucher(QStringLiteral("non"));
    cliquer(QStringLiteral("commencer"));
    rendre(QStringLiteral("refus"));
    fermer();

    // No project is created at this path, which is what brings up the error view.
    chemin_ = dossier_.filePath(QStringLiteral("absent.tessamuro"));
    ouvrir();
    rendre(QStringLiteral("erreur"));
    fermer();
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduSaisie, variantesRendu(), nomVariante);

}  // namespace
}  // namespace tessamuro
