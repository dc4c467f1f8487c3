// The fixture of the online collection tests: the team's stand-in backend
// over TLS with an owner, an analyst, a manager, an interviewer and a viewer,
// the screen opened for one of them on a project whose file accesses are kept
// in memory, and a device that hands out the logo the test prepared and
// keeps what is saved.
#pragma once

#include "features/collecte/en_ligne_page.h"
#include "qt/appareil_muet.h"
#include "qt/banc_equipe.h"
#include "qt/exemple_questionnaire.h"
#include "qt/vues_essais.h"
#include "systeme/erreur_appareil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QString>
#include <QImage>
#include <QPainter>

#include <memory>
#include <optional>
#include <ostream>

// Texts shown as text when a test fails.
inline void PrintTo(const QString& texte, std::ostream* flux) { *flux << '"' << texte.toStdString() << '"'; }

namespace tessamuro::essais {

// Picks the prepared image; keeps every file saved, or refuses to write it.
class AppareilEnLigne : public AppareilMuet {
 public:
  struct Enregistre {
    QByteArray octets;
    QString nom;
  };
  std::optional<FichierChoisi> image;
  QList<Enregistre> enregistres;
  bool ecritureImpossible = false;

  QCoro::Task<std::optional<FichierChoisi>> choisirImage() override {
    std::optional<FichierChoisi> copie = image;
    co_return copie;
  }
  QCoro::Task<bool> enregistrer(QByteArray octets, QString nom) override {
    if (ecritureImpossible) throw ErreurAppareil(RaisonErreurAppareil::ecriture, nom);
    enregistres.append({octets, nom});
    co_return true;
  }
};

inline QByteArray enPng(const QImage& image) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  return octets;
}

// A square logo of two colours, so that its pixels tell it from another.
inline QImage logoEssai(QColor couleur, int cote = 300) {
  QImage image(cote, cote, QImage::Format_RGB32);
  image.fill(couleur);
  QPainter p(&image);
  p.fillRect(QRect(cote / 4, cote / 4, cote / 2, cote / 2), Qt::white);
  return image;
}

class EssaiEnLigne : public ::testing::Test {
 protected:
  static inline const QString proprietaire = QStringLiteral("ana@exemple.ci");
  static inline const QString analyste = QStringLiteral("ben@exemple.ci");
  static inline const QString gestionnaire = QStringLiteral("chantal@exemple.ci");
  static inline const QString enqueteur = QStringLiteral("didier@exemple.ci");
  static inline const QString lecteur = QStringLiteral("edwige@exemple.ci");
  static inline const QString projet = QStringLiteral("p-menages");
  static inline const QString nomProjet = QStringLiteral("Ménages");

  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }
  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    for (const QString& e : {proprietaire, analyste, gestionnaire, enqueteur, lecteur}) banc_.ajouterCompte(e, e);
  }

  // The project on the server with its five members.
  void inscrire() {
    banc_.equipe.ajouterProjet(projet, nomProjet, proprietaire);
    banc_.equipe.ajouterMembre(projet, analyste, Role::analyste);
    banc_.equipe.ajouterMembre(projet, gestionnaire, Role::gestionnaire);
    banc_.equipe.ajouterMembre(projet, enqueteur, Role::enqueteur);
    banc_.equipe.ajouterMembre(projet, lecteur, Role::lecteur);
  }
  // The project's link, as the server holds it.
  void poserLien(int version, bool ouvert = true, const QString& code = QStringLiteral("ab2c-9xyz")) {
    banc_.enLigne.liens().lignes.append(Json{{"projet_id", json_souple::utf8(projet)},
                                             {"code", json_souple::utf8(code)},
                                             {"version", version},
                                             {"ouvert", ouvert},
                                             {"cree_le", banc_.backend.horloge},
                                             {"zones", Json::array()},
                                             {"zone_obligatoire", false},
                                             {"lien_public", true}});
  }
  const Json* ligneLien() {
    for (const Json& l : banc_.enLigne.liens().lignes)
      if (json_souple::texte(l, "projet_id") == projet) return &l;
    return nullptr;
  }

  // A questionnaire as the device publishes it; `titre` tells two apart.
  static Json questionnaire(const QString& titre = QStringLiteral("Ménages 2026")) {
    Questionnaire q = exemple::complet();
    q.titre = exemple::fe(titre, titre);
    return q.versJson();
  }

  // The screen for `email`, with the device's version `version`.
  std::unique_ptr<EnLignePage> ouvrir(const QString& email, int version, int largeur = 1280) {
    poste_ = banc_.poste(email);
    return ouvrirSur(&poste_->compte->compte(), version, largeur);
  }
  std::unique_ptr<EnLignePage> ouvrirSur(CompteSupabase* compte, int version, int largeur = 1280) {
    EntreesEnLigne e;
    e.compte = compte;
    e.partage = poste_ ? poste_->partage.get() : nullptr;
    e.collecteEnLigne = poste_ ? poste_->collecte.get() : nullptr;
    e.appareil = &appareil_;
    e.projetId = projet;
    e.projetNom = nomProjet;
    e.versionPubliee = version;
    e.questionnairePublie = [this, version]() -> std::optional<Json> {
      if (version == 0) return std::nullopt;
      return questionnaire_;
    };
    e.numeros = [] { return QHash<QString, int>{{QStringLiteral("q1"), 1}}; };
    e.lireQr = [this] { return reglage_; };
    e.ecrireQr = [this](const Json& j) { reglage_ = j; };
    e.chargerLocalites = [this]() -> QCoro::Task<std::shared_ptr<const Localites>> {
      auto l = localites_;
      co_return l;
    };
    auto page = std::make_unique<EnLignePage>(std::move(e));
    page->resize(largeur, 720);
    page->show();
    return page;
  }
  // Until the screen has read the server and no action runs.
  static bool pret(EnLignePage& page) {
    const bool ok = banc::attendreQue([&] { return page.etat() != EnLignePage::Etat::chargement && !page.occupe(); });
    attendre();
    return ok;
  }
  // The paths of the requests sent to the backend, in order, with their methods.
  QStringList journal() const {
    QStringList r;
    for (const banc::RequeteRecue& q : const_cast<banc::BancEquipe&>(banc_).backend.serveur().recues)
      r << QString::fromLatin1(q.methode) + QLatin1Char(' ') + q.chemin;
    return r;
  }
  QList<banc::RequeteRecue> requetes(const QString& chemin) const {
    return const_cast<banc::BancEquipe&>(banc_).backend.serveur().sur(chemin);
  }

  // The screens in French whatever ran before.
  Langue francais_{QLocale::French};
  banc::BancEquipe banc_;
  std::unique_ptr<banc::BancEquipe::Poste> poste_;
  AppareilEnLigne appareil_;
  Json questionnaire_ = questionnaire();
  std::optional<Json> reglage_;
  std::shared_ptr<const Localites> localites_ = std::make_shared<Localites>();

  static inline bool tlsPret_ = false;
  static inline QString raison_;
};

}  // namespace tessamuro::essais
