// The questionnaire exchange of a shared project against the stand-in backend:
// the shared draft reconciled under its lock (first send, same content, a draft
// of a later format, both sides changed, a lost lock), the published versions
// taken in order or refused while local changes wait, a shared project brought
// onto a new device, and two devices that published one number with two
// questionnaires.
#include "banc_synchro.h"

#include "l10n/app_localizations.h"
#include "qt/banc_en_ligne.h"
#include "systeme/temps.h"

#include <QLocale>

namespace tessamuro::essais {
namespace {

// The questionnaire of the exchange tests with fixed section identifiers, so
// that two calls give the same text.
Questionnaire base() {
  Questionnaire q = questionnaireEchange();
  for (std::size_t i = 0; i < q.sections.size(); ++i) q.sections[i].id = QStringLiteral("s%1").arg(i);
  return q;
}

// Only the French title differs from base(), so two calls with the same title serialise alike. A
// test can therefore compare a device or the server with varier("X") built afresh, without keeping
// the first copy.
Questionnaire varier(const char* titre) {
  Questionnaire q = base();
  q.titre = {{"fr", QString::fromUtf8(titre)}};
  return q;
}

// Members are destroyed in reverse order, so the client goes before appareil, through which the
// account it was built from is reached.
struct Poste {
  Appareil appareil;
  std::unique_ptr<CollecteEnLigneSupabase> client;
};

class BancQuestionnaire : public BancSynchro {
 protected:
  // A device whose project file has `questionnaire` published under `version`.
  Poste poste(const char* nom, const Questionnaire& questionnaire = base(), int version = 1) {
    // The first letter of the name picks the account: a name starting with "b" signs in as the
    // second member, any other name as the first.
    const bool b = QByteArray(nom).startsWith('b');
    Poste p{appareil(nom, b ? "b@exemple.org" : "a@exemple.org", b ? "mdp-b" : "mdp-a", questionnaire, false), {}};
    // The version enters the file through the same call as one received, so it leaves a
    // "questionnaire_recu" action in the history. The test of versions 4 and 5 counts on it: its
    // list starts with 3.
    avec(p.appareil, [&](FichierProjet& f) { EXPECT_TRUE(f.recevoirVersionPubliee(version, questionnaire)); });
    p.client = std::make_unique<CollecteEnLigneSupabase>(p.appareil.compte->compte());
    return p;
  }

  // With publication at false the device acts as a member without the right to publish: the tests
  // then expect no request on the drafts and no version added.
  BilanQuestionnaire echanger(Poste& p, bool publication = true) {
    auto issue = banc::attendre(
        synchro::echangerQuestionnaire(executant(p.appareil.chemin), projetPartage, publication, *p.client));
    // The check does not stop the test. A failed exchange returns a default result, which looks
    // like "nothing happened", so the failure recorded here is what tells the two apart.
    EXPECT_TRUE(issue.valeur) << (issue.erreur ? issue.erreur->texte().toStdString() : "another failure");
    return issue.valeur.value_or(BilanQuestionnaire{});
  }
  // Runs the draft step alone and returns its outcome directly, where echanger() gives it as
  // sortBrouillon among the other figures.
  SortBrouillon brouillon(Poste& p) {
    auto issue = banc::attendre(synchro::echangerBrouillon(executant(p.appareil.chemin), projetPartage, *p.client));
    EXPECT_TRUE(issue.valeur) << (issue.erreur ? issue.erreur->texte().toStdString() : "another failure");
    return issue.valeur.value_or(SortBrouillon::rien);
  }

  // An element the file does not have comes back as a null Json, which is why the tests check
  // absence with is_null().
  Json element(const Poste& p, const char* id) {
    return avec(p.appareil, [&](FichierProjet& f) { return f.element(QString::fromLatin1(id)).value_or(Json()); });
  }
  Json accord(const Poste& p) { return element(p, "brouillon_en_ligne"); }
  QString texteLocal(const Poste& p) {
    return avec(p.appareil, [](FichierProjet& f) { return f.questionnaire()->versTexte(); });
  }
  QString textePublie(const Poste& p) {
    return avec(p.appareil, [](FichierProjet& f) { return f.questionnairePublie()->versTexte(); });
  }
  // The time is overwritten after the save, since saving writes its own. An empty QString is still
  // a value and writes an empty time; only std::nullopt keeps the time of the save.
  void modifierIci(const Poste& p, const char* titre, std::optional<QString> modifieLe = std::nullopt) {
    avec(p.appareil, [&](FichierProjet& f) {
      f.enregistrerQuestionnaire(varier(titre));
      if (modifieLe) f.definirInfo(QStringLiteral("questionnaire_modifie_le"), *modifieLe);
    });
  }
  // The writes on the table of drafts.
  qsizetype ecrituresBrouillon() {
    // Adds one for each request whose method is not GET, so reading the draft does not count.
    qsizetype n = 0;
    for (const banc::RequeteRecue& r : backend_.requetes(QStringLiteral("brouillons_questionnaire")))
      n += r.methode != "GET";
    return n;
  }
  // The server's stamp is read when this is called, so call it after the exchange under test: a
  // later write to the draft may change the stamp.
  Json accordAttendu(const QString& texte) {
    return Json{{"date", json_souple::utf8(enLigne_.tamponBrouillon(projetPartage))}, {"texte", json_souple::utf8(texte)}};
  }

  // Built on backend_, which the base class owns and which is therefore ready before this member
  // and outlives it.
  banc::EnLigneFactice enLigne_{backend_};
};

class Questionnaires : public BancQuestionnaire {};

TEST_F(Questionnaires, PremierEchangeEnvoieLeBrouillonEtPublieLaVersion) {
  Poste a = poste("a");
  // The fields left out keep their defaults, so the comparison also requires that no version was
  // received, in conflict or held back.
  EXPECT_EQ(echanger(a), (BilanQuestionnaire{.sortBrouillon = SortBrouillon::envoye}));
  EXPECT_EQ(accord(a), accordAttendu(texteLocal(a)));
  ASSERT_EQ(enLigne_.brouillons().lignes.size(), 1);
  EXPECT_EQ(enLigne_.brouillons().lignes[0].at("contenu"), base().versJson());
  ASSERT_EQ(enLigne_.versions().lignes.size(), 1);
  EXPECT_EQ(enLigne_.versions().lignes[0].at("version"), 1);
  EXPECT_EQ(enLigne_.versions().lignes[0].at("contenu"), base().versJson());
  EXPECT_TRUE(enLigne_.versions().lignes[0].at("numeros").is_object());

  // Again: nothing changed anywhere, nothing written; the version is offered
  // again, the server keeps its copy and finds it the same.
  const qsizetype ecritures = ecrituresBrouillon();
  EXPECT_EQ(echanger(a), BilanQuestionnaire{});
  EXPECT_EQ(ecrituresBrouillon(), ecritures);
  EXPECT_EQ(enLigne_.versions().lignes.size(), 1);
}

TEST_F(Questionnaires, MemeContenuSansAccordNoteLAccord) {
  Poste a = poste("a");
  // The server's copy with its keys in another order is the same questionnaire.
  const Json local = base().versJson();
  Json renverse = Json::object();
  for (auto it = local.crbegin(); it != local.crend(); ++it) renverse[it.key()] = it.value();
  enLigne_.poserBrouillon(projetPartage, renverse);
  EXPECT_EQ(brouillon(a), SortBrouillon::rien);
  // The agreement holds this device's own text, not the server's reordered one, so later
  // comparisons with the local draft are made on identical text.
  EXPECT_EQ(accord(a), accordAttendu(texteLocal(a)));
  EXPECT_EQ(ecrituresBrouillon(), 0);
}

TEST_F(Questionnaires, UnBrouillonDeFormat2NEstJamaisPris) {
  Poste a = poste("a");
  ASSERT_EQ(brouillon(a), SortBrouillon::envoye);
  const Json avant = accord(a);
  // The title differs too, so the draft would show in the local text if it were taken.
  Json plusRecent = varier("Format suivant").versJson();
  plusRecent["format"] = 2;
  enLigne_.poserBrouillon(projetPartage, plusRecent);
  // The second pass checks that the first left nothing behind that would change the outcome.
  for (int fois = 0; fois < 2; ++fois) {
    EXPECT_EQ(brouillon(a), SortBrouillon::rien);
    EXPECT_EQ(accord(a), avant);
    EXPECT_EQ(texteLocal(a), base().versTexte());
  }
}

TEST_F(Questionnaires, SeulLeServeurAChangeSonBrouillonEstPris) {
  Poste a = poste("a");
  ASSERT_EQ(brouillon(a), SortBrouillon::envoye);
  // Written straight to the backend, as another client would do, so the local draft still equals
  // the agreement and only the server's side has moved.
  enLigne_.poserBrouillon(projetPartage, varier("Du web").versJson());
  EXPECT_EQ(brouillon(a), SortBrouillon::recu);
  EXPECT_EQ(texteLocal(a), varier("Du web").versTexte());
  EXPECT_EQ(accord(a), accordAttendu(varier("Du web").versTexte()));
  // The local draft was the agreed text, so replacing it loses nothing and no copy is set aside.
  EXPECT_TRUE(element(a, "brouillon_remplace").is_null());
  // The published version stays; the draft is the next one.
  EXPECT_EQ(textePublie(a), base().versTexte());
}

TEST_F(Questionnaires, UnVerrouPerduNEcritRien) {
  Poste a = poste("a");
  ASSERT_EQ(brouillon(a), SortBrouillon::envoye);
  const Json avant = accord(a);
  // Gives the device something to send. Without it the outcome would be "rien" for lack of
  // changes, and the lost lock would not be exercised.
  modifierIci(a, "Ici");
  enLigne_.verrouPerdu = true;
  EXPECT_EQ(brouillon(a), SortBrouillon::rien);
  // The old agreement must stay: recording a new one would make the unsent local change look
  // already exchanged.
  EXPECT_EQ(accord(a), avant);
  // The other member's draft stands.
  EXPECT_EQ(json_souple::texte(enLigne_.brouillons().lignes[0].at("contenu").at("titre"), "fr"),
            QStringLiteral("Réécrit par un autre membre"));
  EXPECT_EQ(texteLocal(a), varier("Ici").versTexte());
}

// Both sides changed since the agreement: the local modification time against
// the server's stamp (1 January 2026 on the stand-in).
struct CasDeuxChangements {
  // Used as the test's name by the generator below, so it keeps to ASCII letters, digits and
  // underscores.
  const char* nom;
  std::optional<QString> modifieLe;  // none: as the store wrote it (now, later)
  SortBrouillon attendu;
};

class DeuxChangements : public BancQuestionnaire, public ::testing::WithParamInterface<CasDeuxChangements> {};

TEST_P(DeuxChangements, LePlusRecentGagne) {
  const CasDeuxChangements& c = GetParam();
  Poste a = poste("a");
  // The first exchange sets the agreement; the two changes that follow then both depart from it,
  // which is what makes the times decide.
  ASSERT_EQ(brouillon(a), SortBrouillon::envoye);
  modifierIci(a, "Ici", c.modifieLe);
  enLigne_.poserBrouillon(projetPartage, varier("Serveur").versJson());
  EXPECT_EQ(brouillon(a), c.attendu);
  if (c.attendu == SortBrouillon::recuEnRemplacant) {
    EXPECT_EQ(texteLocal(a), varier("Serveur").versTexte());
    EXPECT_EQ(accord(a), accordAttendu(varier("Serveur").versTexte()));
    // The replaced local draft is kept.
    const Json remplace = element(a, "brouillon_remplace");
    EXPECT_EQ(json_souple::texte(remplace, "texte"), varier("Ici").versTexte());
    EXPECT_TRUE(temps::microsecondes(json_souple::texte(remplace, "date")));
    // One element for the agreement and one for the draft set aside: the replacement adds nothing
    // else.
    EXPECT_EQ(avec(a.appareil, [](FichierProjet& f) { return f.elements(QStringLiteral("synchro")).size(); }), 2);
  } else {
    EXPECT_EQ(texteLocal(a), varier("Ici").versTexte());
    EXPECT_EQ(enLigne_.brouillons().lignes[0].at("contenu"), varier("Ici").versJson());
    EXPECT_EQ(accord(a), accordAttendu(varier("Ici").versTexte()));
    EXPECT_TRUE(element(a, "brouillon_remplace").is_null());
  }
}

// QString() writes an empty local time, and the server wins. June 2025 is before the server's
// stamp of 1 January 2026, so it wins again. std::nullopt keeps the time of the save, which is
// later, and the local draft is sent.
INSTANTIATE_TEST_SUITE_P(
    Brouillon, DeuxChangements,
    ::testing::Values(CasDeuxChangements{"sans_heure_locale", QString(), SortBrouillon::recuEnRemplacant},
                      CasDeuxChangements{"heure_locale_plus_ancienne", QStringLiteral("2025-06-01T00:00:00.000000Z"),
                                         SortBrouillon::recuEnRemplacant},
                      CasDeuxChangements{"heure_locale_plus_recente", std::nullopt, SortBrouillon::envoyeEnRemplacant}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Questionnaires, LesVersions4Et5SontPrisesDansLOrdreSansDroitDePublier) {
  Poste a = poste("a", base(), 3);
  // Stored as 5 then 4, so taking them in order cannot come from the order of insertion.
  enLigne_.poserVersion(projetPartage, 5, varier("V5").versJson());
  enLigne_.poserVersion(projetPartage, 4, varier("V4").versJson());
  // Version 6 has no question and is passed over: the last version received stays 5.
  enLigne_.poserVersion(projetPartage, 6, Questionnaire::vide(QStringLiteral("Sans question")).versJson());
  EXPECT_EQ(echanger(a, false), (BilanQuestionnaire{.versionRecue = 5}));
  // The history lists the newest action first; prepending turns it into the order of reception.
  QList<qint64> recues;
  for (const ActionJournal& j : avec(a.appareil, [](FichierProjet& f) { return f.historique(); }))
    if (j.action == QLatin1String("questionnaire_recu")) recues.prepend(json_souple::entier(j.detail, "version", 0));
  EXPECT_EQ(recues, (QList<qint64>{3, 4, 5}));
  EXPECT_EQ(textePublie(a), varier("V5").versTexte());
  // No draft exchanged, nothing published, and the version taken is no local draft change.
  EXPECT_TRUE(backend_.requetes(QStringLiteral("brouillons_questionnaire")).isEmpty());
  EXPECT_EQ(enLigne_.versions().lignes.size(), 3);
  // The agreement has a text but no date, since no draft of the server was read. The text equals
  // the local draft, so nothing appears to be waiting here.
  EXPECT_EQ(accord(a), (Json{{"texte", json_souple::utf8(varier("V5").versTexte())}}));
}

TEST_F(Questionnaires, UneVersionRefuseeQuandDesModificationsAttendentIci) {
  Poste a = poste("a", base(), 3);
  modifierIci(a, "Ici");
  // Version 4 directly follows the local 3 and has questions, so only the unsent local change can
  // hold it back.
  enLigne_.poserVersion(projetPartage, 4, varier("V4").versJson());
  const BilanQuestionnaire bilan = echanger(a, false);
  EXPECT_EQ(bilan, (BilanQuestionnaire{.attenteLocale = true}));
  EXPECT_EQ(texteLocal(a), varier("Ici").versTexte());
  EXPECT_EQ(avec(a.appareil, [](FichierProjet& f) { return f.versionPubliee(); }), 3);
}

TEST_F(Questionnaires, DeuxAppareilsPublientChacunUneVersion3) {
  Poste a = poste("a", varier("A"), 3);
  Poste b = poste("b", varier("B"), 3);
  // The order matters: A goes first, so its version 3 becomes the server's and B is the one to
  // meet the conflict.
  EXPECT_EQ(echanger(a).versionEnConflit, 0);
  const BilanQuestionnaire bilan = echanger(b);
  EXPECT_EQ(bilan.versionEnConflit, 3);
  EXPECT_EQ(bilan.versionRecue, 0);
  // Nothing overwritten: each device keeps its version 3, the server the first.
  EXPECT_EQ(textePublie(a), varier("A").versTexte());
  EXPECT_EQ(textePublie(b), varier("B").versTexte());
  ASSERT_EQ(enLigne_.versions().lignes.size(), 1);
  EXPECT_EQ(enLigne_.versions().lignes[0].at("contenu"), varier("A").versJson());

  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
  EXPECT_EQ(synchro::texteVersionEnConflit(bilan.versionEnConflit),
            QStringLiteral("La version 3 publiée sur le serveur diffère de celle de cet appareil. Publiez une nouvelle "
                           "version pour les départager."));
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::English)));
  EXPECT_EQ(synchro::texteVersionEnConflit(bilan.versionEnConflit),
            QStringLiteral("Version 3 published on the server differs from this device's. Publish a new version to "
                           "settle it."));
  // The installed language outlasts this test, so French is left in place for those that follow.
  // The checks above do not return on failure, so this line is reached.
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
}

TEST_F(Questionnaires, ObtenirUnProjetPartage) {
  // Declared before the store, so the folder is removed only once the store is gone.
  QTemporaryDir dossier;
  DepotProjets depot(dossier.path());
  Poste a = poste("a");
  CollecteEnLigneSupabase& client = *a.client;

  // Only versions without questions: nothing is made.
  const QString vide = QStringLiteral("7d1c2b3a-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  enLigne_.poserVersion(vide, 1, Questionnaire::vide(QStringLiteral("Vide")).versJson());
  const auto rien = banc::attendre(synchro::obtenirProjet(depot, ProjetEnLigne{vide, QStringLiteral("Vide"), Role::analyste}, client));
  // Two levels: the outer value says the call succeeded, the inner one whether a project was made.
  // Here the call succeeds and makes none.
  ASSERT_TRUE(rien.valeur);
  EXPECT_FALSE(*rien.valeur);
  EXPECT_TRUE(depot.lister().isEmpty());

  // A blank name gives "Projet"; every readable version is taken in order.
  const QString id = QStringLiteral("1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d");
  // Version 2 is stored before version 1; ending on V2's text shows that they were applied by
  // number.
  enLigne_.poserVersion(id, 2, varier("V2").versJson(), Json{{"age", 1}});
  enLigne_.poserVersion(id, 1, varier("V1").versJson());
  const auto issue = banc::attendre(synchro::obtenirProjet(depot, ProjetEnLigne{id, QStringLiteral("   "), Role::enqueteur}, client));
  ASSERT_TRUE(issue.valeur && *issue.valeur) << (issue.erreur ? issue.erreur->texte().toStdString() : "");
  const ResumeProjet& r = **issue.valeur;
  EXPECT_EQ(r.id, id);
  EXPECT_EQ(r.nom, QStringLiteral("Projet"));
  // The file is opened again from its path, so the checks read what was stored and not the summary
  // returned.
  FichierProjet f = FichierProjet::ouvrir(r.chemin);
  EXPECT_EQ(f.versionPubliee(), 2);
  EXPECT_EQ(f.questionnairePublie()->versTexte(), varier("V2").versTexte());
  EXPECT_EQ(f.info(QStringLiteral("mon_role")), QStringLiteral("enqueteur"));
}

}  // namespace
}  // namespace tessamuro::essais
