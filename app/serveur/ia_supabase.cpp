// GCC 12 may destroy twice a class temporary built inside a co_await
// expression: the body is built in a named variable first.
#include "serveur/ia_supabase.h"

namespace tessamuro {

// The kind is tested before the text, so a code that happens to appear in the message of a lost
// connection or an ended session has no effect.
RefusIa ia::refusDe(const ErreurServeur& erreur, std::span<const CodeRefus> codes) {
  if (erreur.genre() == GenreErreur::sessionFinie) return RefusIa::sessionFinie;
  if (erreur.genre() == GenreErreur::horsLigne) return RefusIa::horsLigne;
  // The order of the table decides, not the place in the message: with this client's codes, a text
  // holding "trop_long" and then "ia_fermee" gives fermee, whose row comes first.
  for (const CodeRefus& c : codes)
    if (erreur.message().contains(QLatin1String(c.code))) return c.refus;
  return RefusIa::autre;
}

RefusIa ServiceIaSupabase::refus(const ErreurServeur& erreur) {
  // The order matters: a message may hold several codes, the first row wins.
  static constexpr ia::CodeRefus codes[] = {
      {"ia_indisponible", RefusIa::indisponible},   {"ia_fermee", RefusIa::fermee},
      {"tache_fermee", RefusIa::fermee},            {"trop_long", RefusIa::tropLong},
      {"pieces_trop_lourdes", RefusIa::tropLourd},  {"format_non_lu", RefusIa::indisponible},
  };
  return ia::refusDe(erreur, codes);
}

QString ServiceIaSupabase::texteReponse(const Json& reponse) {
  // The key is looked up only in an object; any other reply takes the same empty path as a missing
  // text.
  const Json* texte = reponse.is_object() ? json_souple::valeur(reponse, "texte") : nullptr;
  if (!texte || texte->is_null()) return {};
  return json_souple::enTexte(*texte);
}

QCoro::Task<ReponseIa> ServiceIaSupabase::demander(QList<MessageIa> messages, TacheIa tache,
                                                   std::optional<QString> projetId,
                                                   std::optional<QString> contexte) {
  Json corps = Json::object();
  corps["tache"] = json_souple::utf8(nomTache(tache));
  corps["messages"] = ia::messagesPourServeur(messages);
  // An absent option leaves its key out of the body, whereas a present but empty string is still
  // sent as an empty text.
  if (projetId) corps["projet"] = json_souple::utf8(*projetId);
  if (contexte) corps["contexte"] = json_souple::utf8(*contexte);
  QString nom = QStringLiteral("ia");
  // Declared outside the try block so that the reply can be read after it; only the call to the
  // backend has its errors translated.
  Json reponse;
  try {
    reponse = co_await compte_.fonction(std::move(nom), std::move(corps), delai_);
  } catch (const ErreurServeur& e) {
    throw ErreurIa(refus(e));
  }
  co_return ReponseIa{texteReponse(reponse)};
}

}  // namespace tessamuro
