// Renderings of the online collection screen, written as PNG files to be
// looked at: the link ready with its figures, zones and personal links (for
// an owner with the version alert, and for a viewer), the states before the
// link, and the zone dialog with its suggestions; wide and narrow, light and
// dark, in French and English.
#include "en_ligne_essai.h"

#include "design/theme.h"
#include "qt/attendre.h"
#include "qt/variantes_rendu.h"

#include <QApplication>
#include <QDir>

namespace tessamuro {
namespace {

using essais::Variante;

const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/en_ligne");

class RenduEnLigne : public essais::EssaiEnLigne {
 protected:
  // The base prepares the server first. The folder has to exist before any picture is written,
  // since saving an image does not create it.
  void SetUp() override {
    EssaiEnLigne::SetUp();
    QDir().mkpath(dossier);
  }

  // The looks are looped over inside each test, so the fixture takes no parameter. The theme is
  // held as a function and called at render time, and the last field is the width at which pages
  // are opened.
  static const QList<Variante>& variantes() {
    static const QList<Variante> v{{"clair", &TmTheme::clair, false, 1280},
                                   {"sombre", &TmTheme::sombre, false, 1280},
                                   {"compact-clair", &essais::compactClair, true, 420},
                                   {"compact-sombre", &essais::compactSombre, true, 420}};
    return v;
  }

  // Expects rather than asserts, so one picture that cannot be written does not stop the others;
  // the message gives its path.
  void rendre(EnLignePage& page, const Variante& v, const QString& nom, int hauteur = 720) {
    TmTheme::appliquer(&page, v.theme());
    page.resize(v.largeur, hauteur);
    essais::attendre();
    const QString fichier = dossier + QStringLiteral("/%1-%2.png").arg(nom, QString::fromLatin1(v.nom));
    EXPECT_TRUE(page.grab().toImage().save(fichier)) << fichier.toStdString();
  }

  // A link with two zones, online answers and three personal links.
  void serveurRempli() {
    inscrire();
    poserLien(1);
    // A reference into the server's own row, so the edits below reach what the pages will read.
    // The link must be in place first, since taking the first row of an empty list is not allowed.
    Json& l = banc_.enLigne.liens().lignes.first();
    // One zone has a place name and a last field of 120; the other is labelled by its coordinates
    // and leaves that field empty.
    l["zones"] = Json::array({ZoneGps{"z1", "Yopougon", 5.34, -4.07, 2500, 120}.versJson(),
                              ZoneGps{"z2", "5.3600, -4.0100", 5.36, -4.01, 250, std::nullopt}.versJson()});
    l["zone_obligatoire"] = true;
    banc_.enLigne.reponsesEnLigne[projet] = 48;
    // Twelve mobile interviews, not deleted, are stored beside the 48 online answers, so the two
    // figures cannot be confused on screen.
    for (int i = 0; i < 12; ++i)
      banc_.backend.tableEntretiens().lignes.append(
          Json{{"projet_id", json_souple::utf8(projet)}, {"origine", "mobile"}, {"supprime_le", nullptr}});
    // A label that is a name, one that is a phone number on a link already used, and no label at
    // all.
    const std::tuple<const char*, Json, bool> personnels[] = {
        {"k8f2m", "Awa Koné", false}, {"p3x9q", "+225 07 08 09 10", true}, {"z7w4t", Json(), false}};
    // The clock moves on by one for each link, so the creation times differ and give a definite
    // order. Braced lists are evaluated from left to right, so the used link gets the same value
    // for its use and its creation.
    for (const auto& [jeton, libelle, utilise] : personnels)
      banc_.enLigne.liensUniques().lignes.append(Json{{"projet_id", json_souple::utf8(projet)},
                                                      {"jeton", jeton},
                                                      {"libelle", libelle},
                                                      {"utilise_le", utilise ? Json(banc_.backend.horloge) : Json()},
                                                      {"cree_le", banc_.backend.horloge++}});
  }
  // Gives up at once if the page does not become ready. A page without a personal links part
  // passes straight away; otherwise the list must have been read and no operation may be running,
  // or the picture could catch a half-loaded screen.
  static bool toutLu(EnLignePage& page) {
    return pret(page) && banc::attendreQue([&] {
             return !page.liensPersonnels() || (page.liensPersonnels()->liens() && !page.liensPersonnels()->occupe());
           });
  }
};

TEST_F(RenduEnLigne, LienPret) {
  // Filled once for every language and look, since the loops only open pages on the same data.
  serveurRempli();
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const QString suffixe = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    for (const Variante& v : variantes()) {
      SCOPED_TRACE(v.nom);
      auto page = ouvrir(proprietaire, 2, v.largeur);
      ASSERT_TRUE(toutLu(*page));
      page->copier();
      rendre(*page, v, "pret-proprietaire-" + suffixe);
      // The same page is resized and taken again, so the tall picture shows the state left by
      // copier() as well.
      rendre(*page, v, "pret-proprietaire-long-" + suffixe, v.compact ? 2500 : 1850);
      auto lecteurPage = ouvrir(lecteur, 2, v.largeur);
      ASSERT_TRUE(toutLu(*lecteurPage));
      rendre(*lecteurPage, v, "pret-lecteur-long-" + suffixe, v.compact ? 1900 : 1100);
    }
  }
}

TEST_F(RenduEnLigne, AvantLeLien) {
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const QString suffixe = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    for (const Variante& v : variantes()) {
      SCOPED_TRACE(v.nom);
      // Each pass ends with the project registered by inscrire(), so it has to be removed before
      // the first state can be shown again. The states then follow in a fixed order: unregistered
      // project, other account, no link, failed request.
      banc_.equipe.projets.clear();
      banc_.equipe.adhesions.clear();
      {
        auto page = ouvrir(proprietaire, 3, v.largeur);
        ASSERT_TRUE(pret(*page));
        rendre(*page, v, "avant-lien-" + suffixe);
      }
      {
        poste_.reset();
        // Declared before the page, which holds a pointer to its account: locals are destroyed in
        // reverse order, so the page goes first.
        banc::CompteFactice seul(banc_.backend);
        auto page = ouvrirSur(&seul.compte(), 3, v.largeur);
        ASSERT_TRUE(pret(*page));
        rendre(*page, v, "sans-compte-" + suffixe);
      }
      // From here the project is registered but no link has been placed, unlike in
      // serveurRempli().
      inscrire();
      {
        auto page = ouvrir(gestionnaire, 3, v.largeur);
        ASSERT_TRUE(pret(*page));
        rendre(*page, v, "pas-de-lien-" + suffixe);
      }
      // Only requests for the links table go offline. The empty result lets the others through, so
      // the page still becomes ready and shows its error.
      banc_.panne = [](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
        if (r.chemin == QLatin1String("/rest/v1/liens")) return banc::BancEquipe::horsLigne();
        return std::nullopt;
      };
      {
        auto page = ouvrir(proprietaire, 3, v.largeur);
        ASSERT_TRUE(pret(*page));
        rendre(*page, v, "erreur-" + suffixe);
      }
      // Without this the failure would carry over into the next look.
      banc_.panne = nullptr;
    }
  }
}

TEST_F(RenduEnLigne, DialogueDeZone) {
  // Both names begin with Yopougon, one a district and the other a town, so typing "yop" can
  // suggest the two together.
  localites_ = std::make_shared<Localites>(std::vector<Localite>{
      {QStringLiteral("Yopougon Attié"), 5.35, -4.09, GenreLocalite::quartier, QStringLiteral("Abidjan"),
       QStringLiteral("Yopougon")},
      {QStringLiteral("Yopougon"), 5.34, -4.07, GenreLocalite::ville, QStringLiteral("Abidjan")},
  });
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const QString suffixe = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    for (const Variante& v : variantes()) {
      QWidget fenetre;
      TmTheme::appliquer(&fenetre, v.theme());
      fenetre.resize(v.largeur, 720);
      fenetre.show();
      // The dialog is a local with a parent, so it must be declared after the window: it is then
      // destroyed first and the window does not try to delete it.
      DialogueZone d(
          [this]() -> QCoro::Task<std::shared_ptr<const Localites>> {
            auto copie = localites_;
            co_return copie;
          },
          {}, &fenetre);
      d.show();
      // The places arrive through a coroutine; typing before they are there would leave nothing to
      // suggest.
      essais::attendreQue([&] { return d.localites() != nullptr; });
      essais::taper(d.champLieu(), QStringLiteral("yop"));
      essais::taper(d.champRayon(), QStringLiteral("900"));
      d.valider();
      d.valider();
      essais::attendre();
      const QString fichier =
          dossier + QStringLiteral("/dialogue-zone-%1-%2.png").arg(suffixe, QString::fromLatin1(v.nom));
      EXPECT_TRUE(d.grab().toImage().save(fichier));
    }
  }
}

}  // namespace
}  // namespace tessamuro
