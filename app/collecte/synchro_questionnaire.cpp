// GCC 12 may destroy twice a class temporary built inside a co_await
// expression: arguments of awaited calls are built in named variables first.
#include "collecte/synchro.h"

#include "l10n/texte_iu.h"
#include "systeme/temps.h"

namespace tessamuro {

namespace {

const QString idAccord = QStringLiteral("brouillon_en_ligne");
const QString idRemplace = QStringLiteral("brouillon_remplace");
const QString genreSynchro = QStringLiteral("synchro");

// The draft agreement: the server's stamp and this device's text last agreed on.
struct Accord {
  // None when nothing was agreed yet; a draft found on the server then counts as changed, since
  // its stamp differs from none.
  std::optional<QString> date;
  std::optional<QString> texte;
};

// Gives none for a missing key or a value that is not a string, so an absent field stays distinct
// from an empty text when the agreement is compared.
std::optional<QString> texteSeul(const Json& objet, std::string_view cle) {
  const Json* v = json_souple::valeur(objet, cle);
  if (!v || !v->is_string()) return std::nullopt;
  return json_souple::depuisUtf8(v->get<std::string>());
}

Accord lireAccord(FichierProjet& f) {
  Json accord;
  try {
    accord = f.element(idAccord).value_or(Json::object());
  } catch (const ErreurProjet& e) {
    // A damaged agreement reads as none: both sides then count as changed.
    if (e.raison() != RaisonErreurProjet::abime) throw;
  }
  return {texteSeul(accord, "date"), texteSeul(accord, "texte")};
}

// A missing half is left out of the element, and `lireAccord` reads it back as none.
void ecrireAccord(FichierProjet& f, const Accord& a) {
  Json accord = Json::object();
  if (a.date) accord["date"] = json_souple::utf8(*a.date);
  if (a.texte) accord["texte"] = json_souple::utf8(*a.texte);
  f.enregistrerElement(accord, genreSynchro, idAccord);
}

// The serialised text is what gets compared: two drafts are the same when their `versTexte`
// results are equal.
std::optional<QString> texteLocal(FichierProjet& f) {
  const std::optional<Questionnaire> q = f.questionnaire();
  return q ? std::optional(q->versTexte()) : std::nullopt;
}

// The agreement on `date` and on the project's latest questionnaire as it now is.
void noterAccord(FichierProjet& f, const std::optional<QString>& date) { ecrireAccord(f, {date, texteLocal(f)}); }

// A draft that declares a later format than this version reads.
bool formatPlusRecent(const Json& contenu) {
  // A missing or non-numeric format passes as readable: 1 is accepted, 2 is refused.
  const Json* format = json_souple::valeur(contenu, "format");
  return format && format->is_number() && format->get<double>() > 1;
}

// The local draft copied out of the project file, which is closed again before the server is
// asked. `json` and `texte` are set together or not at all.
struct Local {
  std::optional<Json> json;
  std::optional<QString> texte;
  QDateTime modifieLe;  // invalid when unknown
};

}  // namespace

QString synchro::texteVersionEnConflit(int version) {
  const QString n = QString::number(version);
  return texteIu("La version ", "Version ") + n +
         texteIu(" publiée sur le serveur diffère de celle de cet appareil. Publiez une nouvelle version pour les "
                 "départager.",
                 " published on the server differs from this device's. Publish a new version to settle it.");
}

QCoro::Task<SortBrouillon> synchro::echangerBrouillon(Executant executant, QString projetId,
                                                      CollecteEnLigneSupabase& client) {
  Accord accord;
  executant([&](FichierProjet& f) { accord = lireAccord(f); });
  Local local;
  executant([&](FichierProjet& f) {
    if (const std::optional<Questionnaire> q = f.questionnaire()) {
      local.json = q->versJson();
      local.texte = q->versTexte();
    }
    local.modifieLe = f.questionnaireModifieLe();
  });

  const std::optional<BrouillonEnLigne> serveur = co_await client.brouillon(projetId);
  const std::optional<Questionnaire> recu = serveur ? questionnaireRecu(serveur->contenu) : std::nullopt;
  const bool utilisable = recu && !formatPlusRecent(serveur->contenu);
  // The stamps are compared for difference only, not for order, so no clock matters here. Without
  // a draft on the server this is false.
  const bool serveurChange = serveur && serveur->modifieLe != accord.date;
  // A project without a questionnaire has no local change, so nothing is sent from it.
  const bool localChange = local.texte && local.texte != accord.texte;

  // Equal texts need no transfer even when both sides count as changed, as when two identical
  // copies meet without an agreement; recording the new stamp is enough.
  if (recu && local.texte && recu->versTexte() == *local.texte) {
    if (serveurChange || localChange) executant([&](FichierProjet& f) { noterAccord(f, serveur->modifieLe); });
    co_return SortBrouillon::rien;
  }

  // Takes the server's draft; the local draft it replaces, when it changed,
  // stays in the project.
  const auto prendre = [&](SortBrouillon sort) {
    executant([&](FichierProjet& f) {
      // The copy of the replaced draft, the new draft and the agreement are stored together: a
      // failure in between must not lose the local draft or leave an agreement on a draft that was
      // not taken.
      f.transaction([&] {
        if (sort == SortBrouillon::recuEnRemplacant) {
          Json remplace = Json::object();
          remplace["date"] = json_souple::utf8(temps::maintenant());
          // `local.texte` is set here: `recuEnRemplacant` is chosen only under `localChange`,
          // which requires it.
          remplace["texte"] = json_souple::utf8(*local.texte);
          f.enregistrerElement(remplace, genreSynchro, idRemplace);
        }
        f.enregistrerQuestionnaire(*recu);
        // Comes after the questionnaire is stored, because `noterAccord` reads the text back from
        // the file.
        noterAccord(f, serveur->modifieLe);
      });
    });
    return sort;
  };

  bool remplacer = false;
  if (localChange && serveurChange) {
    // A server draft that cannot be read here is neither taken nor replaced, and the agreement
    // stays as it was.
    if (!utilisable) co_return SortBrouillon::rien;
    const QDateTime tempsServeur = temps::lireTemps(serveur->modifieLe);
    // The local draft wins only when both times are known and its own is strictly later: 10:01
    // against 10:00 is sent, while 10:00 against 10:00, or an unknown time, takes the server's.
    if (!local.modifieLe.isValid() || !tempsServeur.isValid() || local.modifieLe <= tempsServeur)
      co_return prendre(SortBrouillon::recuEnRemplacant);
    remplacer = true;
  } else if (serveurChange) {
    co_return utilisable ? prendre(SortBrouillon::recu) : SortBrouillon::rien;
  } else if (!localChange) {
    co_return SortBrouillon::rien;
  }

  // Sent under the stamp just read: a member who wrote meanwhile is never
  // overwritten by a plain send.
  std::optional<QString> vu = serveur ? std::optional(serveur->modifieLe) : std::nullopt;
  // Only a changed local draft reaches this point, so `local.json` is set.
  Json contenu = *local.json;
  const std::optional<QString> nouveau = co_await client.envoyerBrouillon(projetId, std::move(contenu), std::move(vu), remplacer);
  // Without a new stamp no agreement is written, so the local draft still counts as changed at the
  // next exchange.
  if (!nouveau) co_return SortBrouillon::rien;
  // Recording the stamp just given keeps the next exchange from taking this device's own draft for
  // a change made on the server.
  executant([&](FichierProjet& f) { noterAccord(f, nouveau); });
  co_return remplacer ? SortBrouillon::envoyeEnRemplacant : SortBrouillon::envoye;
}

QCoro::Task<BilanQuestionnaire> synchro::echangerQuestionnaire(Executant executant, QString projetId, bool publication,
                                                               CollecteEnLigneSupabase& client) {
  BilanQuestionnaire bilan;
  // Comes before the versions are read, so the draft is compared before a received version can
  // alter the local questionnaire.
  if (publication) bilan.sortBrouillon = co_await echangerBrouillon(executant, projetId, client);

  int publiee = 0;
  executant([&](FichierProjet& f) { publiee = f.versionPubliee(); });
  const QList<VersionEnLigne> nouvelles = co_await client.versions(projetId, publiee);
  for (const VersionEnLigne& v : nouvelles) {
    const std::optional<Questionnaire> q = questionnaireRecu(v.contenu);
    if (!q) continue;
    // Each version is taken in a step of its own. From published version 3, receiving 4 then 5
    // leaves `versionRecue` at 5; a refusal sets `attenteLocale` only if unpublished changes wait
    // here.
    executant([&](FichierProjet& f) {
      if (f.recevoirVersionPubliee(v.version, *q, v.numeros.value_or(QHash<QString, int>{})))
        bilan.versionRecue = v.version;
      else if (f.aPublier())
        bilan.attenteLocale = true;
    });
  }

  // `nouvelles` also counts the versions skipped as unreadable, so one of those is enough to hold
  // back this publication.
  if (publication && nouvelles.isEmpty() && publiee > 0) {
    std::optional<Json> contenu;
    QHash<QString, int> numeros;
    executant([&](FichierProjet& f) {
      if (const std::optional<Questionnaire> q = f.questionnairePublie()) {
        contenu = q->versJson();
        numeros = f.numerosDesQuestions();
      }
    });
    // Repeated at every exchange: the server keeps the copy it holds.
    if (contenu) {
      std::optional<QHash<QString, int>> n = std::move(numeros);
      const bool differe = co_await client.publier(projetId, publiee, std::move(*contenu), std::move(n));
      if (differe) bilan.versionEnConflit = publiee;
    }
  }

  // A version taken is no local change of the draft for the next exchange.
  if (bilan.versionRecue > 0) {
    executant([&](FichierProjet& f) {
      // Only the text is renewed. The stamp stays, so a draft changed on the server since then is
      // still noticed.
      Accord accord = lireAccord(f);
      accord.texte = texteLocal(f);
      ecrireAccord(f, accord);
    });
  }
  co_return bilan;
}

QCoro::Task<std::optional<ResumeProjet>> synchro::obtenirProjet(DepotProjets& depot, ProjetEnLigne projet,
                                                                CollecteEnLigneSupabase& client) {
  const QList<VersionEnLigne> versions = co_await client.versions(projet.id);
  QList<std::pair<int, Questionnaire>> lisibles;
  // Question numbers by version; a version that came without them has no entry.
  QHash<int, QHash<QString, int>> numerotation;
  for (const VersionEnLigne& v : versions) {
    std::optional<Questionnaire> q = questionnaireRecu(v.contenu);
    if (!q) continue;
    lisibles.append({v.version, std::move(*q)});
    if (v.numeros) numerotation.insert(v.version, *v.numeros);
  }
  // Returns before the depot is touched, so no empty project is created.
  if (lisibles.isEmpty()) co_return std::nullopt;
  // Only a blank name is replaced; any other is passed on untrimmed.
  const QString nom = projet.nom.trimmed().isEmpty() ? QStringLiteral("Projet") : projet.nom;
  co_return depot.recevoirDuServeur(projet.id, role::nom(projet.role), nom, numerotation, lisibles);
}

}  // namespace tessamuro
