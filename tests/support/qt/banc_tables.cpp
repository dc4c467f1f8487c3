/*
 * Answers sign-in, table and procedure requests in the manner of PostgREST over PostgreSQL, from
 * rows kept in memory as JSON. Each request moves the clock on and may be taken by the
 * interceptor; otherwise it is routed to the sign-in code, a procedure, or a read, insert or
 * update. A table request's query becomes a Demande, checked before rows are touched, and a
 * refusal found on the way is thrown as ErreurRequete and turned into the reply in traiter. Stored
 * times are integer microseconds and turn into text on the way out. Tables, tokens and clock
 * belong to the backend, so its clients see one another's writes.
 */
#include "qt/banc_tables.h"

#include "systeme/temps.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace tessamuro::banc {

namespace {

const QString cle = QStringLiteral("sb_publishable_banc_tables_0123456789");

ReponseScriptee refus(int statut, const char* code, const QString& message) {
  return BackendFactice::refus(statut, code, message);
}

// The query's pairs in order, decoded as a form is ("+" is a space).
QList<QPair<QString, QString>> paires(const QByteArray& requete) {
  // A list and not a map, because a column may be filtered twice: a lower and an upper bound on
  // one time are two pairs with the same key.
  QList<QPair<QString, QString>> liste;
  for (const QByteArray& morceau : requete.split('&')) {
    if (morceau.isEmpty()) continue;
    const qsizetype egal = morceau.indexOf('=');
    // The plus signs are replaced before the percent codes are decoded: "a+b%2Bc" gives "a b+c".
    // In the other order the encoded plus would become a space too, and the offset of a time would
    // be lost.
    auto decoder = [](QByteArray b) { return QString::fromUtf8(QByteArray::fromPercentEncoding(b.replace('+', ' '))); };
    liste.append({decoder(morceau.left(egal)), egal < 0 ? QString() : decoder(morceau.mid(egal + 1))});
  }
  return liste;
}

// Carries a complete reply out of nested parsing. traiter catches it around the table operations
// only, so the functions that throw it must be called from within those.
struct ErreurRequete {
  ReponseScriptee reponse;
};

// One condition of a filter: a comparison, or an "and"/"or" of conditions.
struct Condition {
  QString logique;  // "and", "or", or empty for a comparison
  QList<Condition> enfants;
  QString colonne;
  QString operateur;
  QString valeur;
};

// Never returns, so callers can go on as if the text were well formed.
[[noreturn]] void malForme(const QString& texte) {
  throw ErreurRequete{refus(400, "PGRST100", QStringLiteral("failed to parse logic tree (") + texte + ")")};
}

// Reads "col.op.value" or "and(...)"/"or(...)" at `i` of a logic tree.
Condition lireCondition(const QString& t, qsizetype& i);

// Expects `i` on the opening parenthesis and leaves it just after the matching one. It and
// lireCondition call each other, which is how groups nest: "(a.eq.1,or(b.is.null,c.gt.2))" gives a
// comparison and a group of two.
QList<Condition> lireListe(const QString& t, qsizetype& i) {
  if (i >= t.size() || t[i] != QLatin1Char('(')) malForme(t);
  ++i;
  QList<Condition> liste;
  for (;;) {
    liste.append(lireCondition(t, i));
    if (i >= t.size()) malForme(t);
    if (t[i] == QLatin1Char(',')) {
      ++i;
      continue;
    }
    if (t[i] != QLatin1Char(')')) malForme(t);
    ++i;
    return liste;
  }
}

Condition lireCondition(const QString& t, qsizetype& i) {
  Condition c;
  for (const char* logique : {"and", "or"}) {
    const QString l = QString::fromLatin1(logique);
    // The parenthesis is part of the test, otherwise a column such as "origine" would be taken for
    // an "or".
    if (t.mid(i, l.size() + 1) == l + QLatin1Char('(')) {
      i += l.size();
      c.logique = l;
      c.enfants = lireListe(t, i);
      return c;
    }
  }
  // Only the first two dots separate, so the value may contain dots: "version.eq.1.5" reads as
  // version, eq and 1.5.
  const qsizetype point1 = t.indexOf(QLatin1Char('.'), i);
  const qsizetype point2 = point1 < 0 ? -1 : t.indexOf(QLatin1Char('.'), point1 + 1);
  if (point2 < 0) malForme(t);
  c.colonne = t.mid(i, point1 - i);
  c.operateur = t.mid(point1 + 1, point2 - point1 - 1);
  i = point2 + 1;
  // Quotes let a value contain the commas and parentheses that would otherwise end it, and a
  // backslash takes the next character as it is. A quote left open is refused.
  if (i < t.size() && t[i] == QLatin1Char('"')) {
    for (++i; i < t.size() && t[i] != QLatin1Char('"'); ++i) {
      if (t[i] == QLatin1Char('\\') && i + 1 < t.size()) ++i;
      c.valeur += t[i];
    }
    if (i >= t.size()) malForme(t);
    ++i;
  } else {
    while (i < t.size() && t[i] != QLatin1Char(',') && t[i] != QLatin1Char(')')) c.valeur += t[i++];
  }
  return c;
}

// Applies conditions to the rows of one table, which it refers to and does not copy, so the table
// must outlive it. The name serves the error messages only.
class Filtre {
 public:
  Filtre(const QString& nomTable, const TableFactice& table) : nom_(nomTable), table_(table) {}

  void verifierColonne(const QString& colonne) const {
    if (!table_.colonnes.contains(colonne))
      throw ErreurRequete{refus(400, "42703", QStringLiteral("column %1.%2 does not exist").arg(nom_, colonne))};
  }

  // Orders the row's value and the filter's: < 0, 0, > 0; none with a null.
  std::optional<int> comparer(const Json& ligne, const QString& colonne, const QString& valeur) const {
    // Throws if the row lacks the key, so rows put straight into a table must have an entry, null
    // if need be, for each column filtered on. Inserted rows are completed for this reason.
    const Json& v = ligne.at(json_souple::utf8(colonne));
    if (v.is_null()) return std::nullopt;
    // Times are compared as instants and not as text, since the filter's spelling may differ from
    // the one used in replies.
    if (table_.colonnesTemps.contains(colonne)) {
      const auto t = temps::microsecondes(valeur);
      if (!t) {
        throw ErreurRequete{refus(400, "22007",
                                  QStringLiteral("invalid input syntax for type timestamp with time zone: \"%1\"").arg(valeur))};
      }
      const qint64 a = v.get<qint64>();
      return a < *t ? -1 : a > *t ? 1 : 0;
    }
    // Compared by value, so version 10 comes after 9, where text order would put it before.
    if (v.is_number()) {
      bool ok = false;
      const double b = valeur.toDouble(&ok);
      if (!ok) throw ErreurRequete{refus(400, "22P02", QStringLiteral("invalid input syntax: \"%1\"").arg(valeur))};
      const double a = v.get<double>();
      return a < b ? -1 : a > b ? 1 : 0;
    }
    // Text is ordered by character codes, case included, and not by the rules of a language.
    return QString::compare(json_souple::enTexte(v), valeur) < 0 ? -1 : QString::compare(json_souple::enTexte(v), valeur) > 0 ? 1 : 0;
  }

  // Refuses, as the database does before reading any row, an unknown column
  // or a time that does not read.
  void verifier(const Condition& c) const {
    // Whole groups are visited here because tenue stops at the first condition that settles the
    // result, and tests nothing at all on an empty table: a bad name there would go unnoticed.
    for (const Condition& e : c.enfants) verifier(e);
    if (!c.logique.isEmpty()) return;
    verifierColonne(c.colonne);
    // "is" takes a word such as null, which does not read as a time.
    if (table_.colonnesTemps.contains(c.colonne) && c.operateur != QLatin1String("is") &&
        !temps::microsecondes(c.valeur)) {
      throw ErreurRequete{refus(
          400, "22007", QStringLiteral("invalid input syntax for type timestamp with time zone: \"%1\"").arg(c.valeur))};
    }
  }

  // A group recurses into its conditions; a comparison is settled by the sign that comparer gives.
  bool tenue(const Json& ligne, const Condition& c) const {
    if (c.logique == QLatin1String("and"))
      return std::all_of(c.enfants.begin(), c.enfants.end(), [&](const Condition& e) { return tenue(ligne, e); });
    if (c.logique == QLatin1String("or"))
      return std::any_of(c.enfants.begin(), c.enfants.end(), [&](const Condition& e) { return tenue(ligne, e); });
    verifierColonne(c.colonne);
    if (c.operateur == QLatin1String("is")) {
      const Json& v = ligne.at(json_souple::utf8(c.colonne));
      if (c.valeur == QLatin1String("null")) return v.is_null();
      if (c.valeur == QLatin1String("true") || c.valeur == QLatin1String("false"))
        return v.is_boolean() && v.get<bool>() == (c.valeur == QLatin1String("true"));
      malForme(c.valeur);
    }
    const std::optional<int> r = comparer(ligne, c.colonne, c.valeur);
    const QString& op = c.operateur;
    if (op == QLatin1String("eq")) return r && *r == 0;
    // A null satisfies neither "eq" nor "neq", as in SQL, so rows with a null are found through
    // "is" alone.
    if (op == QLatin1String("neq")) return r && *r != 0;
    if (op == QLatin1String("gt")) return r && *r > 0;
    if (op == QLatin1String("gte")) return r && *r >= 0;
    if (op == QLatin1String("lt")) return r && *r < 0;
    if (op == QLatin1String("lte")) return r && *r <= 0;
    throw ErreurRequete{refus(400, "PGRST100", QStringLiteral("unknown operator \"%1\"").arg(op))};
  }

 private:
  QString nom_;
  const TableFactice& table_;
};

// The value of a row as the reply carries it.
Json sortie(const TableFactice& table, const QString& colonne, const Json& v) {
  // A null time stays null, and other columns leave as they are stored.
  if (table.colonnesTemps.contains(colonne) && v.is_number_integer()) return json_souple::utf8(BackendFactice::texteTempsPg(v.get<qint64>()));
  return v;
}

// What a request's query asks: columns, filters, order and page.
struct Demande {
  QStringList choisies;
  QList<Condition> conditions;
  QList<QPair<QString, bool>> ordre;  // column, descending
  // Negative means no limit, as opposed to 0, which returns no rows.
  qsizetype limite = -1;
  qsizetype decalage = 0;

  bool tenue(const Filtre& filtre, const Json& ligne) const {
    // The query's pairs are joined by "and". With no condition each row qualifies, so an update
    // without a filter changes the whole table.
    return std::all_of(conditions.begin(), conditions.end(), [&](const Condition& c) { return filtre.tenue(ligne, c); });
  }
};

Demande analyser(const Filtre& filtre, const TableFactice& table, const QByteArray& requete) {
  Demande d;
  // Without a "select", or with "*", the reply has the columns the table has at that moment, so a
  // column withdrawn by a test disappears from it.
  d.choisies = table.colonnes;
  for (const auto& [cle, valeur] : paires(requete)) {
    if (cle == QLatin1String("select")) {
      if (valeur != QLatin1String("*")) d.choisies = valeur.split(QLatin1Char(','));
      for (const QString& c : d.choisies) filtre.verifierColonne(c);
    } else if (cle == QLatin1String("order")) {
      for (const QString& terme : valeur.split(QLatin1Char(','))) {
        const QStringList parties = terme.split(QLatin1Char('.'));
        filtre.verifierColonne(parties.value(0));
        // "version.desc" sorts downwards; a bare "version" or any other second part sorts upwards.
        d.ordre.append({parties.value(0), parties.value(1) == QLatin1String("desc")});
      }
    } else if (cle == QLatin1String("limit")) {
      d.limite = valeur.toLongLong();
    } else if (cle == QLatin1String("offset")) {
      d.decalage = valeur.toLongLong();
    } else if (cle == QLatin1String("on_conflict") || cle == QLatin1String("columns")) {
      // Skipped by name, or they would be taken for filters on columns so called. The insert reads
      // "on_conflict" itself.
      continue;
    } else if (cle == QLatin1String("or") || cle == QLatin1String("and")) {
      qsizetype i = 0;
      d.conditions.append({.logique = cle, .enfants = lireListe(valeur, i)});
      // The list must use up the text: anything after the closing parenthesis is refused.
      if (i != valeur.size()) malForme(valeur);
    } else {
      // Only the first dot counts: "version=eq.3" gives the column version, the operator eq and
      // the value 3, and further dots stay in the value.
      const qsizetype point = valeur.indexOf(QLatin1Char('.'));
      if (point < 0) malForme(valeur);
      d.conditions.append({.colonne = cle, .operateur = valeur.left(point), .valeur = valeur.mid(point + 1)});
    }
  }
  // Done once the whole query is read, so callers receive only names and times that hold.
  for (const Condition& c : d.conditions) filtre.verifier(c);
  return d;
}

// A row as the reply carries it: the chosen columns, times as text.
Json rendre(const TableFactice& table, const QStringList& choisies, const Json& ligne) {
  Json sortante = Json::object();
  for (const QString& c : choisies) sortante[json_souple::utf8(c)] = sortie(table, c, ligne.at(json_souple::utf8(c)));
  return sortante;
}

// A received row as the table keeps it: every column known, times read.
Json ligneRecue(const TableFactice& table, const QString& nom, const Json& recue) {
  // Holds just the columns that were sent. An update or a merge relies on this to leave the others
  // alone, and an insert fills them in later.
  Json ligne = Json::object();
  for (auto it = recue.begin(); it != recue.end(); ++it) {
    const QString colonne = json_souple::depuisUtf8(it.key());
    if (!table.colonnes.contains(colonne)) {
      throw ErreurRequete{
          refus(400, "PGRST204", QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(colonne, nom))};
    }
    const Json& v = *it;
    if (!table.colonnesTemps.contains(colonne) || v.is_null()) {
      ligne[it.key()] = v;
      continue;
    }
    // A time has to come as text; a number is refused like an unreadable date.
    const auto t = v.is_string() ? temps::microsecondes(json_souple::depuisUtf8(v.get<std::string>())) : std::nullopt;
    if (!t) throw ErreurRequete{refus(400, "22007", QStringLiteral("invalid input syntax for type timestamp with time zone"))};
    ligne[it.key()] = *t;
  }
  return ligne;
}

QStringList colonnesDe(const QString& cle) { return cle.split(QLatin1Char(',')); }

bool memeCle(const Json& a, const Json& b, const QStringList& colonnes) {
  for (const QString& c : colonnes) {
    const std::string k = json_souple::utf8(c);
    const Json* x = json_souple::valeur(a, k);
    const Json* y = json_souple::valeur(b, k);
    // A missing or null value matches nothing, not even another null, as in a PostgreSQL unique
    // constraint: several rows may lack a code without clashing.
    if (!x || !y || x->is_null() || *x != *y) return false;
  }
  return true;
}

}  // namespace

BackendFactice::BackendFactice() {
  serveur_.repondre = [this](const RequeteRecue& r) {
    // One millisecond, in microseconds, before anything else: the rows written by one request
    // share a stamp, and the next request has a later one.
    horloge += 1000;
    if (intercepter) {
      // An intercepted request reaches neither the tables nor the hook that follows.
      if (std::optional<ReponseScriptee> reponse = intercepter(r)) return *reponse;
    }
    ReponseScriptee reponse = traiter(r);
    // Comes after the reply is built, so what the hook changes shows from the next request on.
    if (apres) apres(r);
    return reponse;
  };
}

ConfigServeur BackendFactice::config() const { return {.adresse = serveur_.adresse(), .cle = cle}; }

void BackendFactice::ajouterUtilisateur(const QString& email, const QString& motDePasse, const QString& id) {
  utilisateurs_.insert(email, {motDePasse, id});
}

TableFactice& BackendFactice::tableEntretiens() {
  TableFactice& t = tables_[QStringLiteral("entretiens")];
  // Filled on the first call only, so that later calls do not bring back a column that a test has
  // removed.
  if (t.colonnes.isEmpty()) {
    t.colonnes = {"id",         "projet_id",   "auteur",  "origine", "version", "appareil", "contenu",
                  "modifie_le", "supprime_le", "recu_le"};
    t.colonnesTemps = {"modifie_le", "supprime_le", "recu_le"};
    t.colonneRecue = QStringLiteral("recu_le");
    // Names the column that an insert compares with the account of the access token.
    t.colonneAuteur = QStringLiteral("auteur");
  }
  return t;
}

QList<RequeteRecue> BackendFactice::requetes(const QString& table) const {
  return serveur_.sur(QStringLiteral("/rest/v1/") + table);
}

QString BackendFactice::utilisateurDe(const RequeteRecue& r) const {
  const QByteArray porteur = r.entete("authorization");
  if (!porteur.startsWith("Bearer ")) return {};
  // Gives an empty id for an unknown token. 7 is the length of "Bearer " with its space.
  return acces_.value(QString::fromUtf8(porteur.mid(7)));
}

qint64 BackendFactice::temps(const QString& texte) { return temps::microsecondes(texte).value_or(0); }

QString BackendFactice::texteTempsPg(qint64 us) {
  // Zeros at the end of the fraction go, then the point if nothing follows it: "05.120000Z"
  // becomes "05.12+00:00" and "10.000000Z" becomes "10+00:00". The point stops the loop before it
  // reaches the zero of the seconds.
  QString t = temps::texteTemps(us);  // "…SS.ffffffZ"
  t.chop(1);
  while (t.endsWith(QLatin1Char('0'))) t.chop(1);
  if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  return t + QStringLiteral("+00:00");
}

ReponseScriptee BackendFactice::jetons(const RequeteRecue& r) {
  const Json corps = r.json();
  QString id;
  QString email;
  // Takes the value of the first pair without looking at its name, so the grant type must come
  // first in the query. Any value but "password" is treated as a renewal.
  const QString type = paires(r.requete).value(0).second;
  if (type == QLatin1String("password")) {
    email = json_souple::texte(corps, "email");
    const auto u = utilisateurs_.constFind(email);
    if (u == utilisateurs_.cend() || u->motDePasse != json_souple::texte(corps, "password"))
      return json(400, Json{{"error_code", "invalid_credentials"}, {"msg", "Invalid login credentials"}});
    id = u->id;
  } else {
    const QString ancien = json_souple::texte(corps, "refresh_token");
    if (!renouvellements_.contains(ancien))
      return json(400, Json{{"error_code", "refresh_token_not_found"}, {"msg", "Invalid Refresh Token"}});
    // Taking the token out makes it serve once: a second renewal with it gets the 400 above.
    // Access tokens given earlier stay valid.
    id = renouvellements_.take(ancien);
    // Renewal tokens lead to an id only, so the address for the reply is looked up among the
    // accounts.
    for (auto it = utilisateurs_.cbegin(); it != utilisateurs_.cend(); ++it)
      if (it->id == id) email = it.key();
  }
  // One number for both tokens: the first sign-in gives acces-1 and renouv-1.
  ++jetons_;
  const QString acces = QStringLiteral("acces-%1").arg(jetons_);
  const QString renouvellement = QStringLiteral("renouv-%1").arg(jetons_);
  acces_.insert(acces, id);
  renouvellements_.insert(renouvellement, id);
  return json(200, Json{{"access_token", json_souple::utf8(acces)},
                        {"token_type", "bearer"},
                        {"expires_in", 3600},
                        {"refresh_token", json_souple::utf8(renouvellement)},
                        {"user", {{"id", json_souple::utf8(id)}, {"email", json_souple::utf8(email)}, {"user_metadata", Json::object()}}}});
}

ReponseScriptee BackendFactice::refus(int statut, const char* code, const QString& message) {
  return json(statut, Json{{"code", code}, {"details", nullptr}, {"hint", nullptr}, {"message", json_souple::utf8(message)}});
}

ReponseScriptee BackendFactice::traiter(const RequeteRecue& r) {
  // Ahead of the bearer check below, since a client that signs in has no access token yet.
  if (r.chemin == QLatin1String("/auth/v1/token")) return jetons(r);
  if (r.chemin == QLatin1String("/auth/v1/logout")) return {.statut = 204};
  if (!r.chemin.startsWith(QLatin1String("/rest/v1/"))) return json(404, Json::object());
  if (r.entete("apikey") != cle.toUtf8()) return json(401, Json{{"message", "Invalid API key"}});
  const QByteArray porteur = r.entete("authorization");
  const QString jeton = QString::fromUtf8(porteur.mid(7));
  if (!porteur.startsWith("Bearer ") || !acces_.contains(jeton))
    return refus(401, "PGRST301", QStringLiteral("JWT could not be decoded"));
  // 9 is the length of "/rest/v1/"; "rpc/" takes 4 more for a procedure.
  const QString nom = r.chemin.mid(9);
  if (nom.startsWith(QLatin1String("rpc/"))) {
    const QString procedure = nom.mid(4);
    // A procedure removed by a test gets the same answer as one that never existed, which is how
    // an older backend is played.
    if (r.methode != "POST" || !procedures.contains(procedure)) {
      return refus(404, "PGRST202",
                   QStringLiteral("Could not find the function public.%1 without parameters in the schema cache").arg(procedure));
    }
    return procedures[procedure](r.json(), acces_.value(jeton));
  }
  // Must come before the lookups by name below, which would otherwise create an empty table.
  if (!tables_.contains(nom))
    return refus(404, "PGRST205", QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(nom));
  try {
    if (r.methode == "GET") return lire(tables_[nom], r);
    if (r.methode == "POST") return ecrire(tables_[nom], r, acces_.value(jeton));
    if (r.methode == "PATCH") return modifier(tables_[nom], r);
  } catch (const ErreurRequete& e) {
    return e.reponse;
  }
  return refus(405, "PGRST117", QStringLiteral("Unsupported HTTP method"));
}

ReponseScriptee BackendFactice::lire(TableFactice& table, const RequeteRecue& r) {
  const QString nom = r.chemin.mid(9);
  const Filtre filtre(nom, table);
  const Demande d = analyser(filtre, table, r.requete);
  QList<Json> retenues;
  // Rows are copied, so sorting leaves the table in its order of insertion.
  for (const Json& ligne : std::as_const(table.lignes)) {
    if (d.tenue(filtre, ligne)) retenues.append(ligne);
  }
  // Nulls last in ascending order, first in descending order, as PostgreSQL does.
  std::stable_sort(retenues.begin(), retenues.end(), [&](const Json& a, const Json& b) {
    // Each further column decides only between rows equal so far. Rows equal on all of them, or a
    // query without order, keep the order of insertion, since the sort is stable.
    for (const auto& [colonne, desc] : d.ordre) {
      const std::string c = json_souple::utf8(colonne);
      const Json& x = a.at(c);
      const Json& y = b.at(c);
      if (x == y) continue;
      if (x.is_null() || y.is_null()) return desc ? x.is_null() : y.is_null();
      return desc ? y < x : x < y;
    }
    return false;
  });
  Json reponse = Json::array();
  // The page is cut after filtering and sorting: an offset of 3 with a limit of 2 gives the fourth
  // and fifth rows. An offset past the end gives an empty array, still with 200.
  for (qsizetype i = d.decalage; i < retenues.size() && (d.limite < 0 || i < d.decalage + d.limite); ++i)
    reponse.push_back(rendre(table, d.choisies, retenues[i]));
  return json(200, reponse);
}

ReponseScriptee BackendFactice::modifier(TableFactice& table, const RequeteRecue& r) {
  const QString nom = r.chemin.mid(9);
  const Filtre filtre(nom, table);
  const Demande d = analyser(filtre, table, r.requete);
  const Json corps = r.json();
  if (!corps.is_object()) return refus(400, "PGRST102", QStringLiteral("Invalid body"));
  // Read before the loop, so an unknown column or a bad time is refused while no row has changed.
  Json valeurs = ligneRecue(table, nom, corps);
  // The server's stamp replaces any value the client sent for that column.
  if (!table.colonneRecue.isEmpty()) valeurs[json_souple::utf8(table.colonneRecue)] = horloge;
  Json rendues = Json::array();
  for (Json& ligne : table.lignes) {
    // Tested against the row as it was before the update, which is what makes a filter on the old
    // stamp work as a lock. With an outdated stamp no row changes, and the reply is an empty array
    // or a bare 204, not an error.
    if (!d.tenue(filtre, ligne)) continue;
    for (auto it = valeurs.begin(); it != valeurs.end(); ++it) ligne[it.key()] = it.value();
    rendues.push_back(rendre(table, d.choisies, ligne));
  }
  if (QString::fromUtf8(r.entete("prefer")).contains(QLatin1String("return=representation"))) return json(200, rendues);
  return {.statut = 204};
}

ReponseScriptee BackendFactice::ecrire(TableFactice& table, const RequeteRecue& r, const QString& utilisateur) {
  const QString nom = r.chemin.mid(9);
  const Json corps = r.json();
  const QString prefer = QString::fromUtf8(r.entete("prefer"));
  // With neither preference, an existing key is a conflict and gets 409.
  const bool fusion = prefer.contains(QLatin1String("resolution=merge-duplicates"));
  const bool ignorer = prefer.contains(QLatin1String("resolution=ignore-duplicates"));
  QString conflit;
  for (const auto& [cle, valeur] : paires(r.requete))
    if (cle == QLatin1String("on_conflict")) conflit = valeur;
  // Compared as text with the primary key, so the columns must come in the same order, and another
  // unique column is not accepted.
  if (!conflit.isEmpty() && conflit != table.clePrimaire)
    return refus(400, "42P10", QStringLiteral("no unique constraint matches the ON CONFLICT columns"));
  const Filtre filtre(nom, table);
  // Serves the choice of columns for the reply, and refuses a bad query before anything is
  // written.
  const Demande d = analyser(filtre, table, r.requete);

  // A single object is treated as a list of one. Any other body becomes one null entry, which the
  // loop refuses; an empty array passes and inserts nothing.
  const QList<Json> recues = corps.is_array() ? QList<Json>(corps.begin(), corps.end())
                             : corps.is_object() ? QList<Json>{corps}
                                                 : QList<Json>{Json()};
  const QStringList primaire = colonnesDe(table.clePrimaire);
  // Everything is checked before anything changes: one request, one transaction.
  QList<Json> lignes;
  for (const Json& recue : recues) {
    if (!recue.is_object()) return refus(400, "PGRST102", QStringLiteral("Invalid body"));
    if (recue.size() != recues.first().size()) return refus(400, "PGRST102", QStringLiteral("All object keys must match"));
    Json ligne = ligneRecue(table, nom, recue);
    for (const QString& c : primaire) {
      const Json* v = json_souple::valeur(ligne, json_souple::utf8(c));
      // Each part of the key is required, even for a merge, as it is what finds the row to merge
      // with.
      if (!v || v->is_null())
        return refus(400, "23502", QStringLiteral("null value in column \"%1\" violates not-null constraint").arg(c));
    }
    // Plays the rule that an account writes only rows in its own name. A row sent without an
    // author is refused too, when the token has an account.
    if (!table.colonneAuteur.isEmpty() && json_souple::texte(ligne, json_souple::utf8(table.colonneAuteur)) != utilisateur) {
      return refus(403, "42501",
                   QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(nom));
    }
    // Two rows with one key in the same request are refused, whatever the preference, because the
    // second would have to change the first.
    for (const Json& deja : lignes) {
      if (memeCle(deja, ligne, primaire))
        return refus(500, "21000", QStringLiteral("ON CONFLICT DO UPDATE command cannot affect row a second time"));
    }
    lignes.append(ligne);
  }
  // The pointer leads into the table, and an append may move the rows, so the second loop below
  // searches again for each row.
  const auto existante = [&](const Json& ligne) -> Json* {
    for (Json& l : table.lignes)
      if (memeCle(l, ligne, primaire)) return &l;
    return nullptr;
  };
  const auto doublon = [&](const char* contrainte) {
    return refus(409, "23505", QStringLiteral("duplicate key value violates unique constraint \"%1_%2\"").arg(nom, contrainte));
  };
  for (const Json& ligne : lignes) {
    const Json* deja = existante(ligne);
    if (deja && !(fusion || ignorer)) return doublon("pkey");
    for (const QStringList& unique : std::as_const(table.uniques)) {
      // The row about to be merged is left out: a project that sends its own code again does not
      // clash with itself, while the same code on another project's row does.
      for (const Json& l : std::as_const(table.lignes))
        if (&l != deja && memeCle(l, ligne, unique)) return doublon("key");
    }
  }
  Json rendues = Json::array();
  // Works on a copy, to which the stamps are added.
  for (Json ligne : lignes) {
    if (!table.colonneRecue.isEmpty()) ligne[json_souple::utf8(table.colonneRecue)] = horloge;
    if (Json* ancienne = existante(ligne)) {
      // An ignored row is missing from the reply too, so a client can tell from the rows returned
      // which ones were new.
      if (ignorer) continue;
      // Only the columns sent are replaced; the rest of the old row, its creation time included,
      // stays.
      for (auto it = ligne.begin(); it != ligne.end(); ++it) (*ancienne)[it.key()] = it.value();
      rendues.push_back(rendre(table, d.choisies, *ancienne));
    } else {
      if (!table.colonneCreee.isEmpty()) ligne[json_souple::utf8(table.colonneCreee)] = horloge;
      Json complete = Json::object();
      // Columns that were not sent become null. Filters, sorting and replies read the row by
      // column name and count on finding each one.
      for (const QString& c : table.colonnes) {
        const Json* v = json_souple::valeur(ligne, json_souple::utf8(c));
        complete[json_souple::utf8(c)] = v ? *v : Json(nullptr);
      }
      // The row is rendered before it is moved into the table, which leaves the local one empty.
      rendues.push_back(rendre(table, d.choisies, complete));
      table.lignes.append(std::move(complete));
    }
  }
  if (prefer.contains(QLatin1String("return=representation"))) return json(201, rendues);
  return {.statut = 201};
}

// Each instance has a keyring content of its own, so two devices of one account share no secrets
// here.
CompteFactice::CompteFactice(const ConfigServeur& config)
    : coffre_(std::make_unique<CoffreSysteme>(
          dossier_.path(), std::make_unique<TrousseauMemoire>(std::make_shared<TrousseauMemoire::Contenu>()))),
      compte_(std::make_unique<CompteSupabase>(*coffre_, config)) {}

bool CompteFactice::connecter(const QString& email, const QString& motDePasse) {
  const auto issue = attendre(compte_->connecter(email, motDePasse));
  // A failure marks the test but does not stop it, so the result is returned for the caller to act
  // on. "no end" appears when there is no server error to show, as when the wait ran out.
  EXPECT_TRUE(issue.valeur) << (issue.erreur ? issue.erreur->texte().toStdString() : "no end");
  return issue.valeur.has_value();
}

}  // namespace tessamuro::banc
