// What the assistant screen's tests share: a stand-in backend whose function
// "assistant" keeps conversations and runs jobs from attente to en_cours to
// fait or echec across polls, a device that picks, records and saves as told,
// and the screen opened over a signed-in account with its dialogs replaced.
#pragma once

#include "features/assistant/assistant_page.h"

#include "projet/depot_projets.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/banc_tables.h"
#include "qt/fausse_horloge.h"
#include "qt/vues_essais.h"
#include "systeme/erreur_appareil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

namespace tessamuro {
namespace {

using namespace std::chrono_literals;

// Both the interceptor in SetUp() and appels() compare with this one path, so a request that is
// answered here is also one that appels() can list.
const QString fonction = QStringLiteral("/functions/v1/assistant");

// Files the picker gives, the microphone's answer and the recorded note;
// the files saved, unless the save dialog is cancelled or the disk fails.
class Appareil : public essais::AppareilMuet {
 public:
  QList<FichierRecu> choix;
  bool micro = true;
  std::optional<FichierRecu> note;
  int annulations = 0;
  struct Enregistre {
    QString nom;
    QByteArray octets;
  };
  QList<Enregistre> enregistres;
  QStringList nomsProposes;
  bool annulerEnregistrement = false;
  bool disquePlein = false;
  // The proposed name is noted before the outcome is decided, so nomsProposes also holds names
  // whose save failed or was cancelled, while enregistres holds completed saves only. With both
  // flags set the full disk wins. The throw happens inside a coroutine, so it reaches the caller
  // when the task is awaited.
  QCoro::Task<bool> enregistrer(QByteArray octets, QString nom) override {
    nomsProposes.append(nom);
    if (disquePlein) throw ErreurAppareil(RaisonErreurAppareil::ecriture, QStringLiteral("/plein/") + nom);
    if (annulerEnregistrement) co_return false;
    enregistres.append({nom, octets});
    co_return true;
  }
  // Hands out a copy and leaves choix as it is: picking twice gives the same files twice unless
  // the test changes the list in between.
  QCoro::Task<QList<FichierRecu>> choisirPiecesIa() override {
    QList<FichierRecu> c = choix;
    co_return c;
  }
  QCoro::Task<bool> demarrerAudio(bool) override {
    const bool m = micro;
    co_return m;
  }
  QCoro::Task<std::optional<FichierRecu>> arreterAudio() override {
    std::optional<FichierRecu> n = note;
    co_return n;
  }
  // Only counts the call; note and micro stay as the test set them.
  QCoro::Task<> annulerAudio() override {
    ++annulations;
    co_return;
  }
};

// The backend's assistant: conversations with their messages, and jobs whose
// states each poll takes in turn (the last one stays).
struct AssistantFactice {
  QList<Json> conversations;
  // Each value is the whole reply body, an object with a "messages" array, not the bare array.
  QMap<QString, Json> messages;  // conversation id -> reply of "messages"
  QMap<QString, QList<Json>> travaux;  // job id -> states, in turn
  // action -> code of the refusal the backend answers with.
  QMap<QString, QString> refus;
  int delaiTravailMs = 0;
  // Numbers the conversations and jobs made by "envoyer". A refused send does not count.
  int envois = 0;

  // Every path returns a reply, so a request to the function never falls through to the backend's
  // other handling. An action not listed here gets 200 with an empty object.
  std::optional<banc::ReponseScriptee> repondre(const banc::RequeteRecue& r) {
    const Json corps = r.json();
    const QString action = QString::fromStdString(corps.value("action", std::string()));
    // Checked before any action runs, so a refused call changes no state: no id is used up and no
    // job is created.
    if (refus.contains(action))
      return banc::json(403, Json{{"erreur", refus.value(action).toStdString()}});
    if (action == "conversations") return banc::json(200, Json{{"conversations", Json(conversations)}});
    if (action == "messages") {
      const QString id = QString::fromStdString(corps["conversation"].get<std::string>());
      return banc::json(200, messages.value(id, Json{{"messages", Json::array()}}));
    }
    if (action == "dossier") return banc::json(200, Json{{"connu", false}});
    if (action == "envoyer") {
      // The job number grows with each send, the conversation only when the request names none. A
      // first send gives c-1 and t-1; a second one in that conversation gives c-1 and t-2. Neither
      // conversations nor messages is updated, so a later read shows only what the test put there.
      ++envois;
      const std::string c = corps.contains("conversation") ? corps["conversation"].get<std::string>()
                                                           : "c-" + std::to_string(envois);
      const std::string t = "t-" + std::to_string(envois);
      // A test can script a job before it is sent by filling travaux under the id to come, such as
      // t-1. Otherwise the job takes two polls: en_cours, then fait with the text "Réponse t-1".
      if (!travaux.contains(QString::fromStdString(t)))
        travaux[QString::fromStdString(t)] = {Json{{"etat", "en_cours"}}, reponse("Réponse " + t)};
      return banc::json(200, Json{{"conversation", c}, {"titre", "Titre " + c}, {"travail", t}});
    }
    if (action == "travail") {
      const QString id = QString::fromStdString(corps["travail"].get<std::string>());
      // A reference, because takeFirst() must consume the stored list. With en_cours then fait,
      // the first poll removes en_cours and every later one reads fait, which is never removed. An
      // unknown id gets an empty list here and answers attente.
      QList<Json>& etats = travaux[id];
      Json etat = etats.isEmpty() ? Json{{"etat", "attente"}} : etats.size() > 1 ? etats.takeFirst() : etats.first();
      banc::ReponseScriptee rep = banc::json(200, etat);
      // Only job polls are slowed; the other actions reply without this delay.
      rep.delaiMs = delaiTravailMs;
      return rep;
    }
    if (action == "supprimer") {
      const std::string id = corps["conversation"].get<std::string>();
      // An unknown id removes nothing and still gets 200. The entry in messages is kept.
      conversations.removeIf([&](const Json& c) { return c["id"] == id; });
      return banc::json(200, Json::object());
    }
    return banc::json(200, Json::object());
  }

  static Json reponse(const std::string& texte) {
    return Json{{"etat", "fait"}, {"message", Json{{"role", "assistant"}, {"texte", texte}}}};
  }
};

class PageAssistant : public ::testing::Test {
 protected:
  // Runs once for the whole suite; the result is kept in statics so that SetUp() can fail each
  // test with the reason.
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }
  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    ASSERT_TRUE(dossier_.isValid());
    backend_ = std::make_unique<banc::BackendFactice>();
    backend_->ajouterUtilisateur(QStringLiteral("awa@exemple.org"), QStringLiteral("secret-123"),
                                 QStringLiteral("u-awa"));
    // Reads serveur at each request, so a test may change the script after SetUp() and the next
    // request sees it.
    backend_->intercepter = [this](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
      if (r.chemin == fonction) return serveur.repondre(r);
      if (r.chemin == QStringLiteral("/rest/v1/documents_ia")) return banc::json(200, Json::array());
      return std::nullopt;
    };
    compte_ = std::make_unique<banc::CompteFactice>(*backend_);
    ASSERT_TRUE(compte_->connecter(QStringLiteral("awa@exemple.org"), QStringLiteral("secret-123")));
    client_ = std::make_unique<AssistantSupabase>(compte_->compte(), 5s);
    projets_ = std::make_unique<DepotProjets>(dossier_.filePath(QStringLiteral("projets")));
    // Drops what signing in sent, so a test counts only requests made after SetUp().
    backend_->serveur().recues.clear();
  }

  // The pointers are borrowed from the fixture, so the page must be destroyed before it. A test
  // may change the returned entries before giving them to ouvrir().
  EntreesAssistantPage entrees() {
    EntreesAssistantPage e;
    e.assistant = client_.get();
    e.appareil = &appareil;
    e.projets = projets_.get();
    e.questionnaires = dossier_.filePath(QStringLiteral("questionnaires"));
    e.compte = &compte_->compte();
    return e;
  }

  // The page, its dialogs replaced, once its conversations are read.
  std::unique_ptr<AssistantPage> ouvrir(EntreesAssistantPage e, int largeur = 1280) {
    auto page = std::make_unique<AssistantPage>(std::move(e));
    // The replacements are set before show(). Each logs its call in dialogues and reads its answer
    // from the fixture when called, so answers can change while the page is open.
    page->demanderCode = [this](const QString& chemin, const QString&, std::function<bool(const QString&)> verifier,
                                std::optional<QString>) {
      dialogues << QStringLiteral("code");
      return codeDonne && verifier(*codeDonne) && !chemin.isEmpty();
    };
    page->demanderMotDePasse = [this](EssaiMotDePasseAilleurs essai, const QString&) -> std::optional<QString> {
      dialogues << QStringLiteral("mot de passe");
      // waitFor() runs an event loop until the attempt ends. A wrong password and no password both
      // return nullopt.
      if (!motDePasseDonne || !QCoro::waitFor(essai(*motDePasseDonne))) return std::nullopt;
      return motDePasseDonne;
    };
    page->demanderNom = [this](const QString& nom, bool questionnaire) {
      // No space is put before the name: a project called Riz is logged as projetRiz.
      dialogues << (questionnaire ? QStringLiteral("questionnaire") : QStringLiteral("projet")) + nom;
      return nomDonne;
    };
    page->confirmerSuppression = [this](QString titre) -> QCoro::Task<bool> {
      dialogues << QStringLiteral("supprimer ") + titre;
      const bool oui = ouiSuppression;
      co_return oui;
    };
    page->resize(largeur, 720);
    page->show();
    attendreQue([&] { return page->lecturesDiscussions() >= 1; });
    essais::attendre();
    return page;
  }

  // A timeout after 5 seconds marks the test as failed but does not stop it, so the lines that
  // follow still run.
  template <class F>
  void attendreQue(F&& condition) {
    EXPECT_TRUE(QTest::qWaitFor(condition, 5000));
  }

  // The bodies sent to the function with this action, in order.
  QList<Json> appels(const std::string& action) const {
    QList<Json> r;
    for (const banc::RequeteRecue& q : backend_->serveur().sur(fonction)) {
      const Json j = q.json();
      if (j.value("action", std::string()) == action) r.append(j);
    }
    return r;
  }

  ResumeProjet creerProjet(const QString& nom, const std::optional<QString>& code = {},
                           const std::optional<QString>& motDePasse = {}) {
    // The summary is taken at creation, before any lock or password is set. The file is closed
    // before returning, so the page does not find it held open.
    const ResumeProjet r = projets_->creer(nom);
    FichierProjet f = FichierProjet::ouvrir(r.chemin);
    if (code) f.poserVerrou(*code);
    if (motDePasse) f.proteger(*motDePasse);
    f.fermer();
    return r;
  }

  void ecrire(AssistantPage& page, const QString& texte) { page.demande().setTexte(texte); }
  // Returns once the send itself is over. The job's answer needs calls to tic().
  void envoyer(AssistantPage& page) {
    essais::attendre(page.envoyer());
    essais::attendre();
  }
  // One tick of the poll timer, and its reply.
  void tic(AssistantPage& page) {
    // Read before the clock moves, so that the wait ends on a reply counted after this tick and
    // not on an earlier one. If no reply comes, the wait fails.
    const quint64 avant = page.relecturesRecues();
    horloge.avancer(AssistantPage::intervalleSuivi);
    attendreQue([&] { return page.relecturesRecues() > avant; });
    essais::attendre();
  }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
  essais::Langue francais_{QLocale::French};
  essais::FausseHorloge horloge;
  QTemporaryDir dossier_;
  AssistantFactice serveur;
  Appareil appareil;
  QStringList dialogues;
  std::optional<QString> codeDonne;
  std::optional<QString> motDePasseDonne;
  std::optional<std::pair<QString, std::optional<bool>>> nomDonne;
  bool ouiSuppression = true;
  // Members are destroyed in reverse order: the client goes before the account it was built on,
  // and the account before its backend. The interceptor uses serveur, declared above, which
  // outlives them all.
  std::unique_ptr<banc::BackendFactice> backend_;
  std::unique_ptr<banc::CompteFactice> compte_;
  std::unique_ptr<AssistantSupabase> client_;
  std::unique_ptr<DepotProjets> projets_;
};

}  // namespace
}  // namespace tessamuro
