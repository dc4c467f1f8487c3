// GCC 12 may destroy twice a class temporary built inside a co_await
// expression: every body, query and option is built in a named variable first
// and moved in. A coroutine cannot await inside a handler: a failure that
// leads to another request is noted there and the request made after it.
#include "serveur/collecte_en_ligne_supabase.h"

#include "serveur/compte_supabase.h"
#include "serveur/partage.h"

#include <QRandomGenerator>

#include <utility>

namespace tessamuro {

namespace {

const QString liens = QStringLiteral("liens");
const QString tableVersions = QStringLiteral("versions_questionnaire");
const QString tableBrouillons = QStringLiteral("brouillons_questionnaire");

// The PostgREST filter form: column projet_id with eq("P1") travels as projet_id=eq.P1. The value
// is not encoded here; the account does that for the whole query.
QString eq(const QString& valeur) { return QStringLiteral("eq.") + valeur; }

Json texte(const QString& t) { return json_souple::utf8(t); }

// The query list is set in every result, which is what lets the callers below append filters
// through `requete->` without testing the optional first.
OptionsDonnees lecture(const QString& colonnes, const QString& projet) {
  return {.requete = Paires{{QStringLiteral("select"), colonnes}, {QStringLiteral("projet_id"), eq(projet)}}};
}

// "modifie_le" of the first row of a reply with representation.
std::optional<QString> tampon(const Json& reponse) {
  const QList<Json> lignes = partage::lignes(reponse);
  // A PATCH whose filter matched no row answers with an empty list, so none here means that
  // nothing was written; envoyerBrouillon depends on that reading.
  if (lignes.isEmpty()) return std::nullopt;
  const Json* v = json_souple::valeur(lignes.first(), "modifie_le");
  // The stamp stays text and is never parsed as a date: the next write compares it with eq, and a
  // reformatted stamp could stop matching.
  if (!v || !v->is_string()) return std::nullopt;
  return json_souple::depuisUtf8(v->get<std::string>());
}

Json corpsNumeros(const QHash<QString, int>& numeros) {
  // Keys in a stable order: the body of one publication is the same on every run.
  QStringList cles = numeros.keys();
  // QHash is seeded per process, so its own key order may change between runs.
  cles.sort();
  Json o = Json::object();
  for (const QString& cle : cles) o[json_souple::utf8(cle)] = numeros.value(cle);
  return o;
}

}  // namespace

CollecteEnLigneSupabase::CollecteEnLigneSupabase(CompteSupabase& compte, SourceOctets source)
    : compte_(compte), source_(std::move(source)) {
  // An empty std::function would throw at the first call in code(). The default keeps the low 8
  // bits of one draw, so that values from 0 to 255 are equally likely.
  if (!source_) source_ = [] { return quint8(QRandomGenerator::system()->generate() & 0xff); };
}

// Searches the message rather than comparing code(), as the message holds status, code and text
// together, for instance "404 PGRST205 …". The PGRST codes come from PostgREST, the other two from
// PostgreSQL itself. A missing procedure is not in this list; etat tests for it.
bool CollecteEnLigneSupabase::absent(const ErreurServeur& e) {
  for (const char* code : {"PGRST205", "PGRST204", "42703", "42P01"})
    if (e.message().contains(QLatin1String(code))) return true;
  return false;
}

QString CollecteEnLigneSupabase::code() {
  // sizeof counts the closing zero, hence the -1. The assertion ties the alphabet to the bound 248
  // below: an alphabet of another length needs another multiple.
  constexpr int taille = sizeof(collecte_en_ligne::alphabetCode) - 1;  // 31
  static_assert(taille == 31);
  QString code;
  for (int i = 0; i < 9; ++i) {
    // Position 4 of the 9 takes the dash, which leaves eight drawn characters.
    if (i == 4) {
      code += QLatin1Char('-');
      continue;
    }
    // 248 = 8 × 31: the bytes above would favour the first characters.
    quint8 octet = source_();
    while (octet >= 248) octet = source_();
    // Bytes 0 to 247 give each character exactly eight chances: 40 % 31 = 9 is 'k', 247 % 31 = 30
    // is the last one, '9'.
    code += QLatin1Char(collecte_en_ligne::alphabetCode[octet % taille]);
  }
  return code;
}

QCoro::Task<std::optional<LienEnLigne>> CollecteEnLigneSupabase::lien(QString projet) {
  Json reponse;
  bool reduit = false;
  try {
    OptionsDonnees options =
        lecture(QStringLiteral("code,version,ouvert,cree_le,zones,zone_obligatoire,lien_public"), projet);
    reponse = co_await compte_.donnees(QStringLiteral("GET"), liens, std::move(options));
  } catch (const ErreurServeur& e) {
    // Only a missing table or column leads to the shorter read. An ended session or a lost
    // connection goes to the caller, since asking for fewer columns would not help.
    if (!absent(e)) throw;
    reduit = true;
  }
  if (reduit) {
    // Rows of this read carry no zones, zone_obligatoire or lien_public. If the table itself is
    // missing, this second request fails as well and its error is thrown.
    OptionsDonnees options = lecture(QStringLiteral("code,version,ouvert,cree_le"), projet);
    reponse = co_await compte_.donnees(QStringLiteral("GET"), liens, std::move(options));
  }
  const QList<Json> lignes = partage::lignes(reponse);
  // No row is an ordinary answer, a project without a link. creerLien relies on it to tell a taken
  // code from an existing link.
  if (lignes.isEmpty()) co_return std::nullopt;
  co_return collecte_en_ligne::lireLien(lignes.first());
}

QCoro::Task<EtatEnLigne> CollecteEnLigneSupabase::etat(QString projet) {
  EtatEnLigne e;
  // Read first and outside the try: when the link cannot be read the whole call fails, and the
  // statistics are not asked for.
  e.lien = co_await lien(projet);
  try {
    Json corps = Json::object();
    corps["p_projet"] = texte(projet);
    OptionsDonnees options{.corps = std::move(corps)};
    const Json reponse =
        co_await compte_.donnees(QStringLiteral("POST"), QStringLiteral("rpc/statistiques_projet"), std::move(options));
    e.statistiques = collecte_en_ligne::lireStatistiques(reponse);
  } catch (const ErreurServeur& erreur) {
    // PGRST202 is PostgREST's code for a function it cannot find. Any other failure is thrown, so
    // that it does not pass for a backend without statistics.
    if (!erreur.message().contains(QLatin1String("PGRST202"))) throw;
    // The total stays 0 here, so a reader has to look at `disponible` before taking that 0 for a
    // count.
    e.statistiques = Statistiques{.disponible = false};
  }
  co_return e;
}

QCoro::Task<void> CollecteEnLigneSupabase::regler(QString projet, ReglageLien reglage) {
  Json corps = Json::object();
  // The tests ask whether a field was given, not what it holds: `ouvert` set to false is sent as
  // false, while an unset one stays out of the body.
  if (reglage.ouvert) corps["ouvert"] = *reglage.ouvert;
  if (reglage.version) corps["version"] = *reglage.version;
  // The zones are sent as one whole list. A list given empty sends [], which differs from giving
  // none, where the column is not mentioned.
  if (reglage.zones) {
    Json zones = Json::array();
    for (const ZoneGps& z : *reglage.zones) zones.push_back(z.versJson());
    corps["zones"] = std::move(zones);
  }
  if (reglage.zoneObligatoire) corps["zone_obligatoire"] = *reglage.zoneObligatoire;
  if (reglage.lienPublic) corps["lien_public"] = *reglage.lienPublic;
  if (corps.empty()) co_return;
  // The filter is essential: PostgREST applies a PATCH without one to all rows the user may
  // change.
  OptionsDonnees options{.corps = std::move(corps), .requete = Paires{{QStringLiteral("projet_id"), eq(projet)}}};
  co_await compte_.donnees(QStringLiteral("PATCH"), liens, std::move(options));
}

// Each round inserts, then reads the project's link back, whether the insert succeeded or met a
// duplicate. If the project already had a link, the read returns that one, and its version may
// differ from `version`. If only the code was taken, the read finds nothing and the next round
// draws another code.
QCoro::Task<LienEnLigne> CollecteEnLigneSupabase::creerLien(QString projet, int version) {
  for (int essai = 0; essai < 4; ++essai) {
    try {
      Json corps = Json::object();
      // Drawn inside the loop: repeating a taken code would fail the same way four times.
      corps["code"] = texte(code());
      corps["projet_id"] = texte(projet);
      corps["version"] = version;
      OptionsDonnees options{.corps = std::move(corps)};
      co_await compte_.donnees(QStringLiteral("POST"), liens, std::move(options));
    } catch (const ErreurServeur& e) {
      // The code is taken, or the project already has its link: read below.
      if (e.genre() != GenreErreur::dejaUtilisee) throw;
    }
    std::optional<LienEnLigne> l = co_await lien(projet);
    if (l) co_return std::move(*l);
  }
  // Four rounds have passed without a link that can be read back.
  throw ErreurServeur(GenreErreur::autre, QString());
}

QCoro::Task<bool> CollecteEnLigneSupabase::publier(QString projet, int version, Json contenu,
                                                   std::optional<QHash<QString, int>> numeros) {
  // The two flags carry the outcome out of the handlers, where nothing can be awaited: one asks
  // for a second insert without numbers, the other for a comparison with the stored copy.
  bool sansNumeros = false;
  bool deja = false;
  try {
    Json corps = Json::object();
    corps["projet_id"] = texte(projet);
    corps["version"] = version;
    // Copied, not moved: the second insert and the comparison in differe may still need it.
    corps["contenu"] = contenu;
    // Without numbers the column is still named, with null, so a backend lacking it refuses both
    // forms and the insert below takes over.
    corps["numeros"] = numeros ? corpsNumeros(*numeros) : Json(nullptr);
    OptionsDonnees options{.corps = std::move(corps)};
    co_await compte_.donnees(QStringLiteral("POST"), tableVersions, std::move(options));
  } catch (const ErreurServeur& e) {
    if (e.genre() == GenreErreur::dejaUtilisee)
      deja = true;
    else if (absent(e))
      sansNumeros = true;
    else
      throw;
  }
  if (sansNumeros) {
    try {
      Json corps = Json::object();
      corps["projet_id"] = texte(projet);
      corps["version"] = version;
      corps["contenu"] = contenu;
      OptionsDonnees options{.corps = std::move(corps)};
      co_await compte_.donnees(QStringLiteral("POST"), tableVersions, std::move(options));
    } catch (const ErreurServeur& e) {
      // A missing table also leads here; the second insert then fails again and that error is
      // thrown. A duplicate is still possible, as the first attempt may have stopped at the column
      // before any row was compared.
      if (e.genre() != GenreErreur::dejaUtilisee) throw;
      deja = true;
    }
  }
  // A fresh insert cannot differ from itself, so no comparison request is made.
  if (!deja) co_return false;
  co_return co_await differe(std::move(projet), version, std::move(contenu));
}

// The number is already on the server: whether it holds another questionnaire.
// Compared as the project stores a questionnaire, so that the key order of the
// server's JSON does not count; an unreadable copy differs from any readable
// one, and a copy that cannot be read back is taken as the same.
QCoro::Task<bool> CollecteEnLigneSupabase::differe(QString projet, int version, Json contenu) {
  // versions() filters with a strict "greater than", hence the -1: for version 3 it asks gt.2 and
  // receives 3, 4 and so on, ascending, so the wanted one can only be first.
  const QList<VersionEnLigne> lues = co_await versions(std::move(projet), version - 1);
  if (lues.isEmpty() || lues.first().version != version) co_return false;
  const std::optional<Questionnaire> serveur = collecte_en_ligne::questionnaireRecu(lues.first().contenu);
  const std::optional<Questionnaire> local = collecte_en_ligne::questionnaireRecu(contenu);
  // With one side unreadable the answer is true, with both unreadable false: there is then nothing
  // to compare.
  if (!serveur || !local) co_return serveur.has_value() != local.has_value();
  co_return serveur->versTexte() != local->versTexte();
}

QCoro::Task<QList<VersionEnLigne>> CollecteEnLigneSupabase::versions(QString projet, int apres) {
  // Capturing by reference is sound here: `projet` and `apres` live in the coroutine's frame, and
  // the lambda is called only from that same coroutine.
  const auto options = [&](const QString& colonnes) {
    OptionsDonnees o = lecture(colonnes, projet);
    o.requete->append({QStringLiteral("version"), QStringLiteral("gt.") + QString::number(apres)});
    o.requete->append({QStringLiteral("order"), QStringLiteral("version.asc")});
    return o;
  };
  Json reponse;
  bool reduit = false;
  try {
    OptionsDonnees o = options(QStringLiteral("version,contenu,numeros"));
    reponse = co_await compte_.donnees(QStringLiteral("GET"), tableVersions, std::move(o));
  } catch (const ErreurServeur& e) {
    if (!absent(e)) throw;
    reduit = true;
  }
  if (reduit) {
    OptionsDonnees o = options(QStringLiteral("version,contenu"));
    reponse = co_await compte_.donnees(QStringLiteral("GET"), tableVersions, std::move(o));
  }
  // A row that lireVersion refuses is skipped, so the numbers in the result may have gaps.
  QList<VersionEnLigne> r;
  for (const Json& ligne : partage::lignes(reponse))
    if (std::optional<VersionEnLigne> v = collecte_en_ligne::lireVersion(ligne)) r.append(std::move(*v));
  co_return r;
}

QCoro::Task<QList<LienPersonnel>> CollecteEnLigneSupabase::liensPersonnels(QString projet) {
  OptionsDonnees options = lecture(QStringLiteral("jeton,libelle,utilise_le"), projet);
  // Links created at the same instant, as a batch can be, are then ordered by label.
  options.requete->append({QStringLiteral("order"), QStringLiteral("cree_le,libelle")});
  const Json reponse = co_await compte_.donnees(QStringLiteral("GET"), QStringLiteral("liens_uniques"), std::move(options));
  QList<LienPersonnel> r;
  for (const Json& ligne : partage::lignes(reponse)) r.append(collecte_en_ligne::lireLienPersonnel(ligne));
  co_return r;
}

// The reply is handed back as the server sent it, not turned into LienPersonnel values.
QCoro::Task<Json> CollecteEnLigneSupabase::creerLiensPersonnels(QString projet, QStringList libelles, int nombre) {
  Json corps = Json::object();
  corps["p_projet"] = texte(projet);
  Json l = Json::array();
  for (const QString& libelle : libelles) l.push_back(texte(libelle));
  corps["p_libelles"] = std::move(l);
  corps["p_nombre"] = nombre;
  OptionsDonnees options{.corps = std::move(corps)};
  co_return co_await compte_.donnees(QStringLiteral("POST"), QStringLiteral("rpc/creer_liens_uniques"), std::move(options));
}

QCoro::Task<Json> CollecteEnLigneSupabase::renouvelerLienPersonnel(QString jeton) {
  Json corps = Json::object();
  // No project goes along: the token alone names the link.
  corps["p_jeton"] = texte(jeton);
  OptionsDonnees options{.corps = std::move(corps)};
  co_return co_await compte_.donnees(QStringLiteral("POST"), QStringLiteral("rpc/renouveler_lien_unique"),
                                     std::move(options));
}

QCoro::Task<std::optional<BrouillonEnLigne>> CollecteEnLigneSupabase::brouillon(QString projet) {
  Json reponse;
  try {
    OptionsDonnees options = lecture(QStringLiteral("contenu,modifie_le"), projet);
    reponse = co_await compte_.donnees(QStringLiteral("GET"), tableBrouillons, std::move(options));
  } catch (const ErreurServeur& e) {
    // A backend without the table reads like a project without a draft. Returning from the handler
    // is possible because nothing more is awaited.
    if (!absent(e)) throw;
    co_return std::nullopt;
  }
  co_return collecte_en_ligne::lireBrouillon(reponse);
}

QCoro::Task<std::optional<QString>> CollecteEnLigneSupabase::creerBrouillon(QString projet, Json contenu) {
  try {
    Json corps = Json::object();
    corps["projet_id"] = texte(projet);
    corps["contenu"] = std::move(contenu);
    // "return=representation" makes PostgREST answer with the written row, and `select` cuts that
    // row down to its stamp. Without the header the reply has no body and tampon would report that
    // nothing was written.
    OptionsDonnees options{.corps = std::move(corps),
                           .requete = Paires{{QStringLiteral("select"), QStringLiteral("modifie_le")}},
                           .entetes = {{QStringLiteral("Prefer"), QStringLiteral("return=representation")}}};
    const Json reponse = co_await compte_.donnees(QStringLiteral("POST"), tableBrouillons, std::move(options));
    co_return tampon(reponse);
  } catch (const ErreurServeur& e) {
    // Another member created it first, or the backend keeps no drafts.
    if (e.genre() != GenreErreur::dejaUtilisee && !absent(e)) throw;
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CollecteEnLigneSupabase::envoyerBrouillon(QString projet, Json contenu,
                                                                              std::optional<QString> vu,
                                                                              bool remplacer) {
  // No stamp seen and no replacement asked: the caller believes that there is no draft, so this
  // has to be an insert, which a draft created meanwhile makes fail.
  if (!vu && !remplacer) co_return co_await creerBrouillon(std::move(projet), std::move(contenu));
  std::optional<QString> nouveau;
  try {
    Json corps = Json::object();
    // Copied, because a replacement that finds no row passes the same content to creerBrouillon.
    corps["contenu"] = contenu;
    Paires requete{{QStringLiteral("projet_id"), eq(projet)}};
    // This filter is the lock: if the stored stamp has moved, no row matches, nothing is written
    // and the reply is an empty list. `vu` is set here, since its only empty case without
    // `remplacer` returned above.
    if (!remplacer) requete.append({QStringLiteral("modifie_le"), eq(*vu)});
    requete.append({QStringLiteral("select"), QStringLiteral("modifie_le")});
    OptionsDonnees options{.corps = std::move(corps),
                           .requete = std::move(requete),
                           .entetes = {{QStringLiteral("Prefer"), QStringLiteral("return=representation")}}};
    const Json reponse = co_await compte_.donnees(QStringLiteral("PATCH"), tableBrouillons, std::move(options));
    nouveau = tampon(reponse);
  } catch (const ErreurServeur& e) {
    if (!absent(e)) throw;
    co_return std::nullopt;
  }
  // A replacement filters on the project alone, so no stamp back means there was no draft to
  // update, and one is inserted. If another member inserts first, the result is none.
  if (!nouveau && remplacer) co_return co_await creerBrouillon(std::move(projet), std::move(contenu));
  co_return nouveau;
}

}  // namespace tessamuro
