// Synchronisation of one device with the stand-in backend: batches and their
// resumption after a refusal, pages, the merge rules row by row, a reader who
// never sends, an idle run, and the cases where a clock watermark would lose
// interviews (a peer clock ahead, rows committed late or rewritten while
// pages are read, a file synchronised by an earlier version).
#include "banc_synchro.h"

#include "systeme/identifiants.h"
#include "systeme/temps.h"

#include <QFile>
#include <QUrlQuery>

#include <algorithm>

namespace tessamuro::essais {
namespace {

class Synchro : public BancSynchro {};

qint64 us(const QString& texte) { return temps::microsecondes(texte).value(); }

TEST_F(Synchro, SansQuestionnairePublieRienNEstEchange) {
  Appareil a = appareil("a", "a@exemple.org", "mdp-a", questionnaireEchange(), false);
  poser(identifiants::nouvelIdentifiant(), 1, Json{{"format", 1}});
  EXPECT_EQ(synchroniser(a), (BilanSynchro{.rienPublie = true}));
  EXPECT_TRUE(backend_.requetes(QStringLiteral("entretiens")).isEmpty());
  EXPECT_TRUE(etat(a).is_null());
}

TEST_F(Synchro, LesEnvoisPartentParCentEtReprennentApresLeLotRefuse) {
  Appareil a = appareil("a", "a@exemple.org", "mdp-a");
  const QStringList ids = entretiens(a, 250);
  int posts = 0;
  refus_ = [&](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
    if (r.methode == "POST" && ++posts == 3) return banc::json(503, Json{{"message", "indisponible"}});
    return std::nullopt;
  };
  const auto echec = lancer(a);
  ASSERT_TRUE(echec.erreur);
  EXPECT_EQ(echec.erreur->genre(), GenreErreur::horsLigne);
  QList<qsizetype> tailles;
  for (const banc::RequeteRecue& r : envois()) tailles << r.json().size();
  EXPECT_EQ(tailles, (QList<qsizetype>{100, 100, 50}));
  EXPECT_EQ(serveur().size(), 200);
  // The watermark of earlier versions stands at the 200th interview's time.
  const QString t200 = avec(a, [&](FichierProjet& f) { return f.datesRepondant(ids[199])->modifieLe; });
  EXPECT_EQ(json_souple::texte(etat(a), "envoye_jusqua"), t200);

  refus_ = nullptr;
  const BilanSynchro bilan = synchroniser(a);
  EXPECT_EQ(bilan.envoyes, 50);
  EXPECT_EQ(bilan.recus, 0);  // its own rows come back with its own times
  ASSERT_EQ(envois().size(), 4);
  QSet<QString> derniers;
  for (const Json& l : envois().last().json()) derniers << json_souple::texte(l, "id");
  EXPECT_EQ(derniers, QSet<QString>(ids.begin() + 200, ids.end()));
  EXPECT_EQ(serveur().size(), 250);
  EXPECT_EQ(synchroniser(a), BilanSynchro{});
  EXPECT_EQ(envois().size(), 4);
}

TEST_F(Synchro, UnePagePleineEstSuivieDUneLectureDePlus) {
  Appareil a = appareil("a", "a@exemple.org", "mdp-a");
  for (int i = 0; i < 500; ++i)
    poser(identifiants::nouvelIdentifiant(), backend_.horloge - 5'000'000,
          Json{{"format", 1}, {"langue", "fr"}, {"reponses", {{"age", i}}}});
  const BilanSynchro bilan = synchroniser(a);
  EXPECT_EQ(bilan.recus, 500);
  const QList<banc::RequeteRecue> lectures = backend_.requetes(QStringLiteral("entretiens"));
  ASSERT_EQ(lectures.size(), 2);
  EXPECT_FALSE(lectures[0].requete.contains("or="));
  EXPECT_TRUE(lectures[1].requete.contains("or="));
}

struct CasLigne {
  const char* nom;
  enum class Local { absent, brouillon, complet, supprime } local;
  qint64 ecart;  // the row's modification time minus the local one
  bool suppression;
  const char* origine;
  bool applique;
};

// Rows received over each kind of local copy, in one synchronisation of a
// reader (who only receives).
TEST_F(Synchro, ChaqueLigneRecueSuitLaRegleDeFusion) {
  using L = CasLigne::Local;
  const CasLigne cas[] = {
      {"nouvelle", L::absent, 0, false, "mobile", true},
      {"suppression_inconnue", L::absent, 0, true, "mobile", false},
      {"plus_recente", L::complet, 1, false, "en_ligne", true},
      {"meme_temps", L::complet, 0, false, "mobile", false},
      {"plus_ancienne", L::complet, -1, false, "mobile", false},
      {"brouillon_ici", L::brouillon, 86'400'000'000, false, "mobile", false},
      {"suppression_plus_recente", L::complet, 1, true, "papier", true},
      {"suppression_plus_ancienne", L::complet, -1, true, "mobile", false},
      {"reprise_apres_suppression", L::supprime, 1, false, "saisie", true},
      {"origine_import", L::absent, 0, false, "import", false},
  };
  Appareil a = appareil("a", "a@exemple.org", "mdp-a");
  const qint64 t = heure_.maintenant();
  QStringList ids;
  avec(a, [&](FichierProjet& f) {
    Carnet c(f, a.id);
    for (const CasLigne& k : cas) {
      if (k.local == L::absent) {
        ids << identifiants::nouvelIdentifiant();
        continue;
      }
      EntretienOuvert o = c.commencer();
      repondre(c, o, "nom", "local");
      if (k.local != L::brouillon) c.terminer(o);
      f.fixerDatesRepondant(o.repondant.id, temps::texteTemps(t),
                            k.local == L::supprime ? std::optional(temps::texteTemps(t)) : std::nullopt);
      ids << o.repondant.id;
    }
  });
  for (qsizetype i = 0; i < qsizetype(std::size(cas)); ++i) {
    const CasLigne& k = cas[i];
    poser(ids[i], t + k.ecart, k.suppression ? Json{{"format", 1}} : Json{{"langue", "fr"}, {"reponses", {{"nom", "serveur"}}}},
          QString::fromUtf8(k.origine), k.suppression ? std::optional(t + k.ecart) : std::nullopt);
  }
  // Rows that are passed over still move the reception position.
  poser(QStringLiteral("../pas-un-uuid"), t, Json{{"reponses", {{"nom", "x"}}}});
  const qint64 dernierRecu = backend_.horloge;

  const BilanSynchro bilan = synchroniser(a, false);
  EXPECT_TRUE(envois().isEmpty());
  int appliques = 0;
  avec(a, [&](FichierProjet& f) {
    for (qsizetype i = 0; i < qsizetype(std::size(cas)); ++i) {
      const CasLigne& k = cas[i];
      SCOPED_TRACE(k.nom);
      const std::optional<DatesRepondant> d = f.datesRepondant(ids[i]);
      if (!k.applique) {
        if (k.local == L::absent) {
          EXPECT_FALSE(d.has_value());
        } else {
          EXPECT_EQ(d->modifieLe, temps::texteTemps(t));
        }
        continue;
      }
      ++appliques;
      ASSERT_TRUE(d.has_value());
      EXPECT_EQ(d->modifieLe, temps::texteTemps(t + k.ecart));
      EXPECT_EQ(d->supprimeLe.has_value(), k.suppression);
      EXPECT_FALSE(d->brouillon);
      if (!k.suppression) {
        EXPECT_EQ(json_souple::texte(Carnet(f, a.id).exporter(*f.repondant(ids[i]))["reponses"], "nom"), "serveur");
      }
      // The marker is the time as the file stores it.
      EXPECT_EQ(carnet::marqueSynchronise(carnet::element(f, ids[i])), d->modifieLe);
    }
    // A stale copy on the server: the local one is marked to be sent again.
    EXPECT_EQ(carnet::marqueSynchronise(carnet::element(f, ids[4])), QString());
    EXPECT_FALSE(f.datesRepondant(QStringLiteral("../pas-un-uuid")).has_value());
  });
  EXPECT_EQ(bilan.recus, appliques);
  const Json e = etat(a);
  EXPECT_EQ(json_souple::texte(e, "recu_jusqua"), temps::texteTemps(dernierRecu));
  EXPECT_EQ(json_souple::texte(e, "recu_jusqua_id"), "../pas-un-uuid");
  // A reader keeps "tels" whole and never moves the send watermark.
  EXPECT_EQ(json_souple::objet(e, "tels").size(), std::size_t(appliques));
  EXPECT_FALSE(e.contains("envoye_jusqua"));
}

TEST_F(Synchro, LesDetailsDuRepondantViennentDeLaCarte) {
  Appareil a = appareil("a", "a@exemple.org", "mdp-a");
  const QString deuxCents = QString(200, QLatin1Char('e'));
  const struct {
    Json contenu;
    QString enqueteur;
    std::optional<bool> consentement;
    std::optional<double> latitude;
  } cas[] = {
      {{{"enqueteur", json_souple::utf8(deuxCents)}, {"consentement", false}, {"latitude", 5.3}, {"longitude", -4.0}},
       deuxCents, false, 5.3},
      {{{"enqueteur", json_souple::utf8(deuxCents + "e")}, {"consentement", "oui"}, {"latitude", 95}, {"longitude", 1}},
       QString(), std::nullopt, std::nullopt},
      {{{"enqueteur", 7}, {"latitude", 5.3}}, QString(), std::nullopt, std::nullopt},
  };
  QStringList ids;
  for (const auto& c : cas) {
    ids << identifiants::nouvelIdentifiant();
    poser(ids.last(), heure_.maintenant(), c.contenu);
  }
  EXPECT_EQ(synchroniser(a, false).recus, 3);
  avec(a, [&](FichierProjet& f) {
    for (qsizetype i = 0; i < ids.size(); ++i) {
      const Repondant r = *f.repondant(ids[i]);
      EXPECT_EQ(r.enqueteur, cas[i].enqueteur) << i;
      EXPECT_EQ(r.consentement, cas[i].consentement) << i;
      EXPECT_EQ(r.latitude, cas[i].latitude) << i;
      EXPECT_EQ(r.origine, "mobile");
      EXPECT_EQ(r.appareil, "telephone-9");
    }
  });
}

TEST_F(Synchro, UnLecteurNEnvoieJamaisRien) {
  Appareil a = appareil("a", "a@exemple.org", "mdp-a");
  entretiens(a, 3);
  poser(identifiants::nouvelIdentifiant(), heure_.maintenant(), Json{{"reponses", {{"nom", "x"}}}});
  EXPECT_EQ(synchroniser(a, false), (BilanSynchro{.recus = 1}));
  EXPECT_EQ(synchroniser(a, false), BilanSynchro{});
  EXPECT_TRUE(envois().isEmpty());
  EXPECT_FALSE(etat(a).contains("envoye_jusqua"));
  EXPECT_EQ(json_souple::objet(etat(a), "tels").size(), 1u);
}

TEST_F(Synchro, AuReposRienNEstEnvoyeEtLesLignesRevuesNeComptentPas) {
  Appareil a = appareil("a", "a@exemple.org", "mdp-a");
  entretiens(a, 2);
  poser(identifiants::nouvelIdentifiant(), heure_.maintenant(), Json{{"reponses", {{"nom", "x"}}}});
  EXPECT_EQ(synchroniser(a), (BilanSynchro{.envoyes = 2, .recus = 1}));
  const Json apres = etat(a);
  EXPECT_TRUE(json_souple::objet(apres, "tels").empty());
  const qint64 recu = us(json_souple::texte(apres, "recu_jusqua"));

  const qsizetype avant = backend_.requetes(QStringLiteral("entretiens")).size();
  EXPECT_EQ(synchroniser(a), BilanSynchro{});
  const QList<banc::RequeteRecue> requetes = backend_.requetes(QStringLiteral("entretiens")).mid(avant);
  ASSERT_EQ(requetes.size(), 1);  // one read, no send
  // The read starts ten minutes before the last position, the rows met again
  // are not counted.
  const QString ou = QUrlQuery(QString::fromUtf8(requetes[0].requete)).queryItemValue(QStringLiteral("or"), QUrl::FullyDecoded);
  EXPECT_EQ(ou, QStringLiteral("(recu_le.gt.\"%1\",and(recu_le.eq.\"%1\",id.gt.\"%2\"))")
                    .arg(temps::texteTemps(recu - 600'000'000), json_souple::texte(apres, "recu_jusqua_id")));
  EXPECT_EQ(json_souple::texte(etat(a), "recu_jusqua"), json_souple::texte(apres, "recu_jusqua"));
}

TEST_F(Synchro, UnEntretienRecuPuisCorrigeIciRepart) {
  Appareil a = appareil("a", "a@exemple.org", "mdp-a");
  const QString id = identifiants::nouvelIdentifiant();
  poser(id, heure_.maintenant() - 1'000'000, Json{{"reponses", {{"nom", "reçu"}}}});
  EXPECT_EQ(synchroniser(a), (BilanSynchro{.recus = 1}));
  corriger(a, id, QStringLiteral("corrigé"));
  EXPECT_EQ(synchroniser(a).envoyes, 1);
  EXPECT_EQ(serveur().value(id)["contenu"]["reponses"]["nom"], "corrigé");
  EXPECT_EQ(synchroniser(a), BilanSynchro{});
}

TEST_F(Synchro, AvecUnPairEnAvanceDUnJourRienNEstPerdu) {
  Appareil a = appareil("a", "a@exemple.org", "mdp-a");
  Appareil b = appareil("b", "b@exemple.org", "mdp-b");
  constexpr qint64 jour = 86'400'000'000;
  // B's clock runs a day ahead.
  heure_.avancer(jour);
  const QString deB = entretiens(b, 1, QStringLiteral("de B")).first();
  EXPECT_EQ(synchroniser(b).envoyes, 1);
  heure_.avancer(-jour);
  EXPECT_EQ(synchroniser(a).recus, 1);

  // Finished here after the peer's time was received: still sent.
  const QString deA = entretiens(a, 1, QStringLiteral("de A")).first();
  EXPECT_EQ(synchroniser(a).envoyes, 1);
  // A correction here of B's interview is newer than B's time, however early
  // this clock is: it reaches B.
  corriger(a, deB, QStringLiteral("corrigé par A"));
  EXPECT_EQ(synchroniser(a).envoyes, 1);
  heure_.avancer(jour);
  EXPECT_EQ(synchroniser(b).recus, 2);
  heure_.avancer(-jour);
  EXPECT_EQ(nomDans(b, deB), "corrigé par A");
  EXPECT_EQ(nomDans(b, deA), "de A");
  EXPECT_EQ(contenu(a), contenu(b));
}

TEST_F(Synchro, UneLigneReecriteOuValideeTardEnCoursDeLectureArrive) {
  Appareil a = appareil("a", "a@exemple.org", "mdp-a");
  QStringList ids;
  for (int i = 0; i < 600; ++i) {
    ids << identifiants::nouvelIdentifiant();
    poser(ids.last(), heure_.maintenant() - 5'000'000, Json{{"reponses", {{"nom", "premier"}}}});
  }
  // After the first page, another device rewrites a row of that page.
  int lectures = 0;
  backend_.apres = [&](const banc::RequeteRecue& r) {
    if (r.methode != "GET" || ++lectures != 1) return;
    for (Json& l : backend_.tableEntretiens().lignes) {
      if (json_souple::texte(l, "id") != ids[10]) continue;
      l["contenu"] = Json{{"reponses", {{"nom", "réécrit"}}}};
      l["modifie_le"] = heure_.maintenant();
      l["recu_le"] = backend_.horloge;
    }
  };
  EXPECT_EQ(synchroniser(a).recus, 601);
  EXPECT_EQ(nomDans(a, ids[10]), "réécrit");

  // A row committed late: its reception time is five minutes before the
  // position already read.
  backend_.apres = nullptr;
  const QString tard = identifiants::nouvelIdentifiant();
  const qint64 horloge = backend_.horloge;
  backend_.horloge -= 300'000'000;
  poser(tard, heure_.maintenant() - 1, Json{{"reponses", {{"nom", "en retard"}}}});
  backend_.horloge = horloge;
  EXPECT_EQ(synchroniser(a).recus, 1);
  EXPECT_EQ(nomDans(a, tard), "en retard");
}

TEST_F(Synchro, UnFichierDUneVersionPrecedenteNeRenvoieQueCeQuElleAuraitEnvoye) {
  Appareil a = appareil("a", "a@exemple.org", "mdp-a");
  // Interviews as an earlier version left them: no marker; its watermark,
  // its "tels" (times to the millisecond) and its reception time.
  const QStringList ids = entretiens(a, 6);
  // A time to the millisecond, as earlier versions wrote "tels".
  const qint64 t = heure_.maintenant() / 1000 * 1000;
  QString filigrane;
  avec(a, [&](FichierProjet& f) {
    const auto dater = [&](int i, qint64 quand, const char* appareilDe) {
      f.modifierRepondant(ids[i], QStringLiteral("appareil = ?"), {QString::fromUtf8(appareilDe)});
      f.fixerDatesRepondant(ids[i], temps::texteTemps(quand), std::nullopt);
    };
    dater(0, t - 9'000'000, "tel-1");  // before the watermark: sent long ago
    dater(1, t - 1'000'000, "tel-1");  // after it, stored as received ("tels")
    dater(2, t - 900'000, "tel-1");    // after it, changed here since
    dater(3, t - 800'000, "tel-2");    // after it, received with another time
    dater(4, t - 9'500'000, "appareil-a");  // made on this device, before it
    dater(5, t - 9'600'000, "tel-2");  // before it, deleted later elsewhere
    f.supprimerRepondant(ids[5]);
    f.fixerDatesRepondant(ids[5], temps::texteTemps(t - 9'600'000), temps::texteTemps(t - 9'600'000));
    filigrane = temps::texteTemps(t - 2'000'000);
    f.enregistrerElement(
        Json{{"dernier", "2026-01-01T00:00:00.000Z"},
             {"envoye_jusqua", json_souple::utf8(filigrane)},
             {"recu_jusqua", "2025-12-31T23:59:59.999Z"},
             {"tels", {{json_souple::utf8(ids[1]), json_souple::utf8(temps::texteTemps(t - 1'000'000).chopped(4) + "Z")},
                       {json_souple::utf8(ids[3]), "2020-01-01T00:00:00Z"}}}},
        QStringLiteral("synchro"), QStringLiteral("synchro"));
  });
  EXPECT_EQ(synchroniser(a).envoyes, 3);
  const QMap<QString, Json> lignes = serveur();
  EXPECT_EQ(QSet<QString>(lignes.keyBegin(), lignes.keyEnd()), (QSet<QString>{ids[2], ids[3], ids[4]}));
  // The reading took up from the earlier version's reception time.
  const QString ou = QUrlQuery(QString::fromUtf8(backend_.requetes(QStringLiteral("entretiens")).last().requete))
                         .queryItemValue(QStringLiteral("or"), QUrl::FullyDecoded);
  EXPECT_TRUE(ou.startsWith(QStringLiteral("(recu_le.gt.\"2025-12-31T23:49:59.999000Z\""))) << ou.toStdString();
  // Every interview now carries its marker; nothing more goes up.
  avec(a, [&](FichierProjet& f) {
    for (const QString& id : ids)
      EXPECT_EQ(carnet::marqueSynchronise(carnet::element(f, id)), f.datesRepondant(id)->modifieLe);
  });
  EXPECT_EQ(synchroniser(a), BilanSynchro{});
  EXPECT_TRUE(json_souple::objet(etat(a), "tels").empty());
}

TEST_F(Synchro, LesReponsesQueCetAppareilNAPasPuPrendreSurviventASaCorrection) {
  Questionnaire v2 = questionnaireEchange();
  v2.sections[1].questions.push_back(Question{.id = "q-v2", .type = "texte_court", .texte = {{"fr", "v2"}}});
  Appareil a = appareil("a", "a@exemple.org", "mdp-a");
  Appareil b = appareil("b", "b@exemple.org", "mdp-b", v2);
  const QString id = avec(b, [&](FichierProjet& f) {
    Carnet c(f, b.id);
    EntretienOuvert o = c.commencer();
    repondre(c, o, "nom", "Treichville");
    repondre(c, o, "q-v2", "réponse de la v2");
    c.terminer(o);
    return o.repondant.id;
  });
  EXPECT_EQ(synchroniser(b).envoyes, 1);
  EXPECT_EQ(synchroniser(a), (BilanSynchro{.recus = 1, .rejets = 1}));
  corriger(a, id, QStringLiteral("Marcory"));
  EXPECT_EQ(synchroniser(a).envoyes, 1);
  EXPECT_EQ(serveur().value(id)["contenu"]["reponses"].dump(), R"({"nom":"Marcory","q-v2":"réponse de la v2"})");
  EXPECT_EQ(synchroniser(b).recus, 1);
  EXPECT_EQ(nomDans(b, id), "Marcory");
  const QString v2Chez = avec(b, [&](FichierProjet& f) {
    Carnet c(f, b.id);
    return json_souple::texte(c.exporter(*f.repondant(id))["reponses"], "q-v2");
  });
  EXPECT_EQ(v2Chez, "réponse de la v2");
}

// Two project files on one backend, round after round: interviews made on A,
// received and corrected on B, deleted on A, made on both at once. After each
// round both hold the same interviews, none lost or doubled.
TEST_F(Synchro, DeuxAppareilsFinissentChaqueTourAvecLesMemesReponses) {
  Appareil a = appareil("a", "a@exemple.org", "mdp-a");
  Appareil b = appareil("b", "b@exemple.org", "mdp-b");
  const auto tour = [&](int attendus) {
    synchroniser(a);
    synchroniser(b);
    synchroniser(a);
    const QMap<QString, QString> chezA = contenu(a);
    EXPECT_EQ(chezA.size(), attendus);
    EXPECT_EQ(chezA, contenu(b));
    for (Appareil* x : {&a, &b}) {
      const int vivants = avec(*x, [](FichierProjet& f) { return int(f.repondants().size()); });
      EXPECT_EQ(vivants, int(std::count_if(chezA.begin(), chezA.end(),
                                           [](const QString& c) { return !c.contains(QStringLiteral("supprimé")); })));
    }
    // Once both agree, nothing moves any more.
    EXPECT_EQ(synchroniser(a), BilanSynchro{});
    EXPECT_EQ(synchroniser(b), BilanSynchro{});
  };

  const QStringList deA = entretiens(a, 3, QStringLiteral("Yopougon"));
  {
    SCOPED_TRACE("made on A");
    tour(3);
  }
  // More than the history's merge delay later, so that B's reception of the
  // correction is an action of its own.
  heure_.avancer(120'000'000);
  corriger(b, deA[0], QStringLiteral("Cocody"));
  {
    SCOPED_TRACE("corrected on B");
    tour(3);
  }
  EXPECT_EQ(nomDans(a, deA[0]), "Cocody");
  // The answer replaced by the received correction stays in A's history: a
  // copy of A's file taken back before that reception holds it again.
  const QString copie = dossier_.filePath(QStringLiteral("copie-a.tessamuro"));
  ASSERT_TRUE(QFile::copy(a.chemin, copie));
  {
    FichierProjet f = FichierProjet::ouvrir(copie);
    const QList<ActionHistorique> actions = f.modifications();
    const auto reception = std::find_if(actions.begin(), actions.end(),
                                        [](const ActionHistorique& x) { return x.resume.contains("reponse"); });
    ASSERT_NE(reception, actions.end());
    f.revenirAvant(reception->id);
    EXPECT_EQ(json_souple::texte(Carnet(f, a.id).exporter(*f.repondant(deA[0]))["reponses"], "nom"), "Yopougon");
  }

  heure_.avancer(120'000'000);
  avec(a, [&](FichierProjet& f) { f.supprimerRepondant(deA[1]); });
  {
    SCOPED_TRACE("deleted on A");
    tour(3);
  }
  EXPECT_FALSE(avec(b, [&](FichierProjet& f) { return f.repondant(deA[1]).has_value(); }));

  heure_.avancer(120'000'000);
  entretiens(a, 2, QStringLiteral("Abobo"));
  entretiens(b, 2, QStringLiteral("Bingerville"));
  corriger(a, deA[2], QStringLiteral("Port-Bouët"));
  {
    SCOPED_TRACE("made on both");
    tour(7);
  }
  EXPECT_EQ(nomDans(b, deA[2]), "Port-Bouët");
}

// A failure while received rows are applied stores none of them and leaves
// the state as it was: the same rows are received again next time.
TEST_F(Synchro, UnEchecEnAppliquantNeGardeRienEtLesLignesReviennentAuTourSuivant) {
  Appareil a = appareil("a", "a@exemple.org", "mdp-a");
  EXPECT_FALSE(avec(a, [](FichierProjet& f) { return synchro::etatSynchro(f).has_value(); }));
  const QString premier = identifiants::nouvelIdentifiant();
  const QString second = identifiants::nouvelIdentifiant();
  poser(premier, heure_.maintenant() - 2, Json{{"reponses", {{"nom", "Plateau"}}}});
  poser(second, heure_.maintenant() - 1, Json{{"reponses", {{"nom", "boum"}}}});
  // The second row's answer fails in the database, on this opening only.
  surOuverture_ = [](FichierProjet& f) {
    f.base().executer(QStringLiteral("CREATE TEMP TRIGGER refuser BEFORE INSERT ON main.reponse "
                                     "WHEN NEW.valeur LIKE '%boum%' BEGIN SELECT RAISE(ABORT, 'refusé'); END"));
  };
  const auto echec = lancer(a);
  ASSERT_TRUE(echec.autre);
  EXPECT_THROW(std::rethrow_exception(echec.autre), ErreurProjet);
  avec(a, [&](FichierProjet& f) {
    EXPECT_FALSE(f.datesRepondant(premier).has_value());
    EXPECT_TRUE(f.repondants().isEmpty());
    EXPECT_FALSE(synchro::etatSynchro(f).has_value());
  });

  surOuverture_ = nullptr;
  EXPECT_EQ(synchroniser(a), (BilanSynchro{.recus = 2}));
  EXPECT_EQ(nomDans(a, premier), "Plateau");
  const std::optional<EtatSynchro> fait = avec(a, [](FichierProjet& f) { return synchro::etatSynchro(f); });
  ASSERT_TRUE(fait && fait->dernier);
  EXPECT_EQ(fait->dernier->toMSecsSinceEpoch(), heure_.maintenant() / 1000);
}

// A page of the table as the backend would send it, one row per content
// text, written by hand: contents too deep or too wide to be built in memory.
QByteArray pageBrute(const QList<std::pair<QString, std::string>>& lignes) {
  std::string page = "[";
  for (const auto& [id, contenu] : lignes) {
    if (page.size() > 1) page += ',';
    page += R"({"id":")" + id.toStdString() + R"(","origine":"mobile","version":1,"appareil":"telephone-9",)" +
            R"("contenu":)" + contenu +
            R"(,"modifie_le":"2026-01-01T08:00:00.000000Z","supprime_le":null,"recu_le":"2026-01-01T08:00:01.000000Z"})";
  }
  return QByteArray::fromStdString(page + "]");
}

std::string imbrique(int niveaux) { return std::string(niveaux, '[') + std::string(niveaux, ']'); }

// Interviews come from other devices: a content nested without end, or an
// object of more keys than any questionnaire has, is a page the client
// cannot read (read as no row), never a crash when it is stored; within the
// bounds, what this questionnaire cannot take is counted and kept aside.
TEST_F(Synchro, UnePageDEntretiensDemesureeNArreteNiLeProgrammeNiLesLignesSuivantes) {
  struct Cas {
    const char* nom;
    std::string contenu;
    int recus;
    int rejets;
  };
  std::string largeur = R"({"format":1,"langue":"fr","reponses":{"nom":"Cocody")";
  for (int i = 0; i < 9000; ++i) largeur += ",\"inconnue" + std::to_string(i) + "\":" + std::to_string(i);
  std::string tropLarge = largeur;
  for (int i = 9000; i < 10000; ++i) tropLarge += ",\"inconnue" + std::to_string(i) + "\":" + std::to_string(i);
  const Cas cas[] = {
      {"100 000 niveaux sous une réponse",
       R"({"format":1,"langue":"fr","reponses":{"nom":)" + imbrique(100000) + "}}", 0, 0},
      {"100 000 niveaux sous une clé inconnue",
       R"({"format":1,"langue":"fr","reponses":{"nom":"Cocody","ailleurs":)" + imbrique(100000) + "}}", 0, 0},
      {"un million de niveaux dans une réponse",
       R"({"format":1,"reponses":{"avis":)" + imbrique(1000000) + "}}", 0, 0},
      {"10 001 clés", tropLarge + "}}", 0, 0},
      {"90 niveaux sous une clé inconnue",
       R"({"format":1,"langue":"fr","reponses":{"nom":"Cocody","ailleurs":)" + imbrique(90) + "}}", 1, 1},
      {"9 001 clés", largeur + "}}", 1, 9000},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Appareil a = appareil("a", "a@exemple.org", "mdp-a");
    const QString id = identifiants::nouvelIdentifiant();
    const QByteArray page = pageBrute({{id, c.contenu}});
    refus_ = [&](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
      if (r.methode == "GET" && r.chemin.endsWith("/entretiens")) return banc::ReponseScriptee{.corps = page};
      return std::nullopt;
    };
    EXPECT_EQ(synchroniser(a), (BilanSynchro{.recus = c.recus, .rejets = c.rejets}));
    avec(a, [&](FichierProjet& f) { EXPECT_EQ(f.repondants().size(), c.recus); });
    if (c.recus) {
      EXPECT_EQ(nomDans(a, id), "Cocody");
      // What could not be taken travels on, whole, when the interview is sent back.
      const Json reponses = avec(a, [&](FichierProjet& f) { return Carnet(f, a.id).exporter(*f.repondant(id))["reponses"]; });
      EXPECT_EQ(reponses.size(), std::size_t(c.rejets + 1));
      EXPECT_EQ(reponses.begin().key(), "nom");
    }
    refus_ = nullptr;
    QFile::remove(a.chemin);
  }
}

}  // namespace
}  // namespace tessamuro::essais
