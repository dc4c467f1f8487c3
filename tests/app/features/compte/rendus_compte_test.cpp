// Renderings of the sign-in screen in each of its steps and of the account
// screen signed in, signed out and without a backend, in the six looks, in
// French and English, written as PNG files to be looked at.
#include "features/compte/compte_page.h"
#include "features/compte/entree_page.h"

#include "design/champ.h"
#include "design/theme.h"
#include "qt/serveur_comptes.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"
#include "reglages.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::Variante;
using Mode = EntreeEtat::Mode;

const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/compte");

// Each test runs once per Variante. TLS is prepared a single time for the suite, and its outcome
// stays in static members. SetUp then stops each test with the recorded reason instead of letting
// it run without TLS.
class RendusCompte : public ::testing::TestWithParam<Variante> {
 protected:
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }
  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    QDir().mkpath(dossier);
  }

  // The theme goes on before the widget is sized and shown, and the wait lets pending layout and
  // painting finish before the grab. The variant's name ends the file name, so the looks do not
  // overwrite one another; a failed save fails the test.
  void rendre(QWidget& w, const QString& nom) {
    const Variante& v = GetParam();
    TmTheme::appliquer(&w, v.theme());
    w.resize(v.largeur, 900);
    w.show();
    essais::attendre();
    const QImage image = w.grab().toImage();
    EXPECT_TRUE(image.save(dossier + QStringLiteral("/%1-%2.png").arg(nom, QString::fromLatin1(v.nom))));
  }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
};

TEST_P(RendusCompte, EtapesDeLEntree) {
  const struct {
    Mode mode;
    const char* nom;
  } etapes[] = {{Mode::connexion, "connexion"}, {Mode::creation, "creation"}, {Mode::code, "code"},
                {Mode::oubli, "oubli"},         {Mode::nouveau, "nouveau"},   {Mode::choisir, "choisir"}};
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const QString suffixe = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    for (const auto& etape : etapes) {
      // A new bench for each step keeps the journal checked below down to the requests of this
      // step alone.
      banc::BancCompte banc;
      EntreePage page(*banc.compte, false,
                      etape.mode == Mode::connexion ? QStringLiteral("Cette option demande un compte Tessamuro.")
                                                    : QString());
      page.etat().adresse().setTexte(QStringLiteral("awa.kone@exemple.ci"));
      page.etat().aller(etape.mode);
      if (etape.mode == Mode::creation) page.etat().nom().setTexte(QStringLiteral("Awa Koné"));
      // A step with its general error, and one with a field error: refused before any request.
      if (etape.mode == Mode::connexion) page.etat().connecter();
      if (etape.mode == Mode::choisir) page.etat().motDePasse().setTexte(QStringLiteral("court"));
      if (etape.mode == Mode::choisir) page.etat().enregistrerMotDePasse();
      rendre(page, QStringLiteral("entree-%1-%2").arg(QString::fromLatin1(etape.nom), suffixe));
      // Even the steps that submitted something must have sent nothing: the sign-in has an address
      // but no password, and the new password is "court".
      EXPECT_TRUE(banc.backend.journal().isEmpty());
    }
  }
}

TEST_P(RendusCompte, EcranDuCompte) {
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const QString suffixe = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    // One empty directory per language, so the settings are read with nothing saved beforehand. It
    // is declared before them and therefore outlives them.
    QTemporaryDir support;
    auto langueReglage = ReglageLangue::lire(support.path());
    auto malvoyant = ReglageMalvoyant::lire(support.path());
    auto design = ReglageDesign::lire(support.path());
    auto apparence = ReglageApparence::lire(support.path());
    for (const char* etat : {"connecte", "sans-compte", "sans-serveur"}) {
      // The argument is false only for "sans-serveur"; the other two states have a backend and
      // differ by whether someone is signed in.
      banc::BancCompte banc(QString::fromLatin1(etat) != QLatin1String("sans-serveur"));
      if (QString::fromLatin1(etat) == QLatin1String("connecte")) {
        // The account has to exist in the backend before seConnecter can sign in with its address.
        banc.backend.comptes[QStringLiteral("awa.kone@exemple.ci")] = {.motDePasse = QStringLiteral("motdepasse-1"),
                                                                       .nom = QStringLiteral("Awa Koné")};
        banc.seConnecter(QStringLiteral("awa.kone@exemple.ci"));
      }
      // The page receives plain pointers and owns none of these objects; being declared last, it
      // is destroyed before the bench and the settings.
      ComptePage page({banc.compte.get(), langueReglage.get(), malvoyant.get(), design.get(), apparence.get()});
      rendre(page, QStringLiteral("compte-%1-%2").arg(QString::fromLatin1(etat), suffixe));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variantes, RendusCompte, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
