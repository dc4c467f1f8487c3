// Devices that synchronise one shared project through the table-aware stand-in
// backend: each has its project file (same project, same published
// questionnaire), its identifier, its signed-in account and its client. The
// store's clock is held and moved by the tests; a request that reaches the
// backend while a project file is open is a failure.
#pragma once

#include "collecte/carnet.h"
#include "collecte/synchro.h"

#include "qt/banc_tables.h"
#include "qt/fausse_horloge.h"
#include "questionnaire_echange.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace tessamuro::essais {

inline const QString projetPartage = QStringLiteral("5f0c8a2e-3b1d-4e6f-9a7b-1c2d3e4f5a6b");

struct Appareil {
  QString chemin;
  QString id;
  std::unique_ptr<banc::CompteFactice> compte;
  std::unique_ptr<EntretiensSupabase> client;
};

class BancSynchro : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }

  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    backend_.tableEntretiens();
    backend_.ajouterUtilisateur(QStringLiteral("a@exemple.org"), QStringLiteral("mdp-a"), QStringLiteral("u-a"));
    backend_.ajouterUtilisateur(QStringLiteral("b@exemple.org"), QStringLiteral("mdp-b"), QStringLiteral("u-b"));
    backend_.intercepter = [this](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
      if (fichierOuvert_) ADD_FAILURE() << "a request while a project file is open: " << r.chemin.toStdString();
      if (refus_) return refus_(r);
      return std::nullopt;
    };
  }

  // A device with its own project file of the shared project.
  Appareil appareil(const char* nom, const char* email, const char* motDePasse,
                    const Questionnaire& questionnaire = questionnaireEchange(), bool publier = true) {
    Appareil a;
    a.chemin = dossier_.filePath(QString::fromUtf8(nom) + QStringLiteral(".tessamuro"));
    a.id = QStringLiteral("appareil-") + QString::fromUtf8(nom);
    {
      FichierProjet f = FichierProjet::creer(a.chemin, QStringLiteral("Enquête"), projetPartage);
      f.enregistrerQuestionnaire(questionnaire);
      if (publier) f.publierQuestionnaire();
    }
    a.compte = std::make_unique<banc::CompteFactice>(backend_);
    EXPECT_TRUE(a.compte->connecter(QString::fromUtf8(email), QString::fromUtf8(motDePasse)));
    a.client = std::make_unique<EntretiensSupabase>(a.compte->compte());
    return a;
  }

  // The step runner: opens the file for one step and closes it on every path.
  synchro::Executant executant(const QString& chemin) {
    return [this, chemin](const synchro::Etape& etape) {
      FichierProjet f = FichierProjet::ouvrir(chemin);
      if (surOuverture_) surOuverture_(f);
      fichierOuvert_ = true;
      try {
        etape(f);
      } catch (...) {
        fichierOuvert_ = false;
        throw;
      }
      fichierOuvert_ = false;
      f.fermer();
    };
  }

  banc::Issue<BilanSynchro> lancer(Appareil& a, bool envoiPermis = true) {
    return banc::attendre(synchro::synchroniser(a.id, executant(a.chemin), envoiPermis, projetPartage, *a.client));
  }
  // A synchronisation expected to succeed.
  BilanSynchro synchroniser(Appareil& a, bool envoiPermis = true) {
    const auto issue = lancer(a, envoiPermis);
    EXPECT_TRUE(issue.valeur) << (issue.erreur ? issue.erreur->texte().toStdString() : "another failure");
    return issue.valeur.value_or(BilanSynchro{});
  }

  template <class Action>
  auto avec(const Appareil& a, Action&& action) {
    FichierProjet f = FichierProjet::ouvrir(a.chemin);
    return action(f);
  }

  static const Question& question(const Entretien& e, const char* id) {
    for (const QuestionPlacee& p : e.questionnaire().questionsPlacees())
      if (p.question->id == QLatin1String(id)) return *p.question;
    throw std::logic_error("no such question");
  }
  static void repondre(Carnet& c, EntretienOuvert& o, const char* id, const Json& valeur) {
    o.entretien.repondre(question(o.entretien, id), valeur);
    c.ecrire(o, question(o.entretien, id));
  }

  // Finished interviews made on the device, one store clock step apart,
  // written in one transaction; their identifiers in order.
  QStringList entretiens(const Appareil& a, int nombre, const QString& nom = QStringLiteral("Adjamé")) {
    QStringList ids;
    avec(a, [&](FichierProjet& f) {
      f.transaction([&] {
        Carnet c(f, a.id);
        for (int i = 0; i < nombre; ++i) {
          heure_.avancer(1000);
          EntretienOuvert o = c.commencer();
          repondre(c, o, "age", 20 + i % 50);
          repondre(c, o, "nom", json_souple::utf8(nom));
          c.terminer(o);
          ids << o.repondant.id;
        }
      });
    });
    return ids;
  }
  // Corrects the name given in a finished interview, as the records screen does.
  void corriger(const Appareil& a, const QString& id, const QString& nom) {
    heure_.avancer(1000);
    avec(a, [&](FichierProjet& f) {
      Carnet c(f, a.id);
      EntretienOuvert o = c.reprendre(id);
      repondre(c, o, "nom", json_souple::utf8(nom));
    });
  }

  // What both devices must agree on: each respondent's modification and
  // deletion times and, when live, its exchange map.
  QMap<QString, QString> contenu(const Appareil& a) {
    return avec(a, [&](FichierProjet& f) {
      QMap<QString, QString> parId;
      Carnet c(f, a.id);
      for (const RepondantASynchroniser& r : f.repondantsASynchroniser(std::nullopt)) {
        parId.insert(r.repondant.id, r.modifieLe + QLatin1Char(' ') +
                                         (r.supprimeLe ? QStringLiteral("supprimé ") + *r.supprimeLe
                                                       : QString::fromStdString(c.exporter(r.repondant).dump())));
      }
      return parId;
    });
  }
  Json etat(const Appareil& a) {
    return avec(a, [](FichierProjet& f) { return f.element(QStringLiteral("synchro")).value_or(Json()); });
  }
  QString nomDans(const Appareil& a, const QString& id) {
    return avec(a, [&](FichierProjet& f) {
      Carnet c(f, a.id);
      return json_souple::texte(c.exporter(*f.repondant(id))["reponses"], "nom");
    });
  }
  // The rows of the backend table by identifier.
  QMap<QString, Json> serveur() {
    QMap<QString, Json> lignes;
    for (const Json& l : backend_.tableEntretiens().lignes) lignes.insert(json_souple::texte(l, "id"), l);
    return lignes;
  }
  QList<banc::RequeteRecue> envois() {
    QList<banc::RequeteRecue> r;
    for (const banc::RequeteRecue& q : backend_.requetes(QStringLiteral("entretiens")))
      if (q.methode == "POST") r << q;
    return r;
  }
  // A row put on the server as another device would have sent it.
  void poser(const QString& id, qint64 modifieLe, const Json& contenu, const QString& origine = QStringLiteral("mobile"),
             std::optional<qint64> supprimeLe = std::nullopt) {
    backend_.horloge += 1000;
    backend_.tableEntretiens().lignes.append(Json{
        {"id", json_souple::utf8(id)},  {"projet_id", json_souple::utf8(projetPartage)}, {"auteur", "u-b"},
        {"origine", json_souple::utf8(origine)}, {"version", 1}, {"appareil", "telephone-9"}, {"contenu", contenu},
        {"modifie_le", modifieLe}, {"supprime_le", supprimeLe ? Json(*supprimeLe) : Json()}, {"recu_le", backend_.horloge}});
  }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
  HeureReglee heure_;
  QTemporaryDir dossier_;
  banc::BackendFactice backend_;
  bool fichierOuvert_ = false;
  std::function<std::optional<banc::ReponseScriptee>(const banc::RequeteRecue&)> refus_;
  // Run by the step runner on each file it opens.
  std::function<void(FichierProjet&)> surOuverture_;
};

}  // namespace tessamuro::essais
