// GCC 12 may destroy twice a class temporary built inside a co_await
// expression: queries, bodies and options are built in named variables first.
#include "serveur/entretiens_supabase.h"

#include "serveur/lignes_serveur.h"
#include "systeme/temps.h"

#include <utility>

namespace tessamuro {

namespace {

const QString table = QStringLiteral("entretiens");
const QString colonnes = QStringLiteral("id,origine,version,appareil,contenu,modifie_le,supprime_le,recu_le");

// A time of the reply: a text that reads as a time, else none.
std::optional<qint64> tempsLu(const Json& ligne, std::string_view cle) {
  const Json* v = json_souple::valeur(ligne, cle);
  if (!v || !v->is_string()) return std::nullopt;
  return temps::microsecondes(json_souple::depuisUtf8(v->get<std::string>()));
}

// A text of the reply, `siNul` when absent or null, empty for another type.
QString texte(const Json& ligne, std::string_view cle, const QString& siNul) {
  const Json* v = json_souple::valeur(ligne, cle);
  if (!v || v->is_null()) return siNul;
  return v->is_string() ? json_souple::depuisUtf8(v->get<std::string>()) : QString();
}

// A value inside a logical filter: in double quotes, its own quotes and
// backslashes escaped, so that the dots, colons and commas of a time or of
// an identifier are read as text.
QString entreGuillemets(const QString& valeur) {
  QString v = valeur;
  v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
  return QLatin1Char('"') + v + QLatin1Char('"');
}

}  // namespace

QList<EntretienServeur> EntretiensSupabase::lireReponse(const Json& reponse) {
  QList<EntretienServeur> lignes;
  if (!reponse.is_array()) return lignes;
  for (const Json& ligne : reponse) {
    if (!ligne.is_object()) continue;
    const std::optional<qint64> modifieLe = tempsLu(ligne, "modifie_le");
    const Json* id = json_souple::valeur(ligne, "id");
    if (!modifieLe || !id || !id->is_string()) continue;
    EntretienServeur e;
    e.id = json_souple::depuisUtf8(id->get<std::string>());
    e.origine = texte(ligne, "origine", QStringLiteral("mobile"));
    const Json* version = json_souple::valeur(ligne, "version");
    e.version = version ? lignes_serveur::entierTronque(*version).value_or(0) : 0;
    e.appareil = texte(ligne, "appareil", QString());
    e.contenu = json_souple::objet(ligne, "contenu");
    e.modifieLe = *modifieLe;
    e.supprimeLe = tempsLu(ligne, "supprime_le");
    e.recuLe = tempsLu(ligne, "recu_le");
    lignes.append(std::move(e));
  }
  return lignes;
}

QCoro::Task<QList<EntretienServeur>> EntretiensSupabase::lire(QString projetId,
                                                               std::optional<PositionLecture> apres) {
  Paires requete{{QStringLiteral("select"), colonnes}, {QStringLiteral("projet_id"), QStringLiteral("eq.") + projetId}};
  if (apres) {
    // After the position: a later reception time, or the same one and a
    // greater identifier (keyset reading: rows added meanwhile never shift
    // the pages as an offset would).
    const QString t = entreGuillemets(temps::texteTemps(apres->recuLe));
    requete.append({QStringLiteral("or"), QStringLiteral("(recu_le.gt.%1,and(recu_le.eq.%1,id.gt.%2))")
                                              .arg(t, entreGuillemets(apres->id))});
  }
  requete.append({QStringLiteral("order"), QStringLiteral("recu_le.asc,id.asc")});
  requete.append({QStringLiteral("limit"), QString::number(entretiens::taillePage)});
  OptionsDonnees options{.requete = std::move(requete)};
  const Json reponse = co_await compte_.donnees(QStringLiteral("GET"), table, std::move(options));
  co_return lireReponse(reponse);
}

QCoro::Task<void> EntretiensSupabase::envoyer(QString projetId, QList<EntretienServeur> lignes) {
  if (lignes.isEmpty()) co_return;
  const std::optional<Session>& session = compte_.session();
  if (!session || session->id.isEmpty()) throw ErreurServeur(GenreErreur::sessionFinie, QString());
  const std::string auteur = json_souple::utf8(session->id);
  const std::string projet = json_souple::utf8(projetId);
  Json corps = Json::array();
  for (const EntretienServeur& e : lignes) {
    Json ligne = Json::object();
    ligne["id"] = json_souple::utf8(e.id);
    ligne["projet_id"] = projet;
    ligne["auteur"] = auteur;
    ligne["origine"] = json_souple::utf8(e.origine);
    ligne["version"] = e.version;
    ligne["appareil"] = json_souple::utf8(e.appareil);
    ligne["contenu"] = e.contenu;
    ligne["modifie_le"] = json_souple::utf8(temps::texteTemps(e.modifieLe));
    ligne["supprime_le"] = e.supprimeLe ? Json(json_souple::utf8(temps::texteTemps(*e.supprimeLe))) : Json(nullptr);
    corps.push_back(std::move(ligne));
  }
  OptionsDonnees options{.corps = std::move(corps),
                         .requete = Paires{{QStringLiteral("on_conflict"), QStringLiteral("id")}},
                         .entetes = {{QStringLiteral("Prefer"), QStringLiteral("resolution=merge-duplicates,return=minimal")}}};
  co_await compte_.donnees(QStringLiteral("POST"), table, std::move(options));
}

}  // namespace tessamuro
