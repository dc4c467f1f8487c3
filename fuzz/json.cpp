// Fuzz target over the bounded JSON reader of the application, against
// nlohmann's own parser: whatever the bytes, a document read within the
// bounds is the value Json::parse gives, with its keys in the same order; a
// text Json::parse refuses is refused; nothing nests deeper than the bound.
// The first byte chooses the bounds (nesting from 1 to 128 levels, and a
// small key bound one time in four); the others are the text.
#include "systeme/json_souple.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace tessamuro;

void verifier(bool condition) {
  if (!condition) std::abort();
}

int profondeur(const Json& v) {
  // The value is bounded by the reader: recursion stays shallow.
  int p = 0;
  if (v.is_structured())
    for (const Json& e : v) p = std::max(p, profondeur(e));
  return v.is_structured() ? p + 1 : 0;
}

std::size_t clesMax(const Json& v) {
  std::size_t n = v.is_object() ? v.size() : 0;
  if (v.is_structured())
    for (const Json& e : v) n = std::max(n, clesMax(e));
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  if (taille == 0) return 0;
  json_souple::Bornes bornes;
  bornes.profondeur = 1 + donnees[0] % 128;
  if (donnees[0] >= 192) bornes.clesParObjet = 1 + donnees[0] % 8;
  const std::string_view texte(reinterpret_cast<const char*>(donnees + 1), taille - 1);
  const json_souple::Lecture lu = json_souple::lireEnDetail(texte, bornes);
  const Json attendu = Json::parse(texte.begin(), texte.end(), nullptr, false);
  if (attendu.is_discarded()) {
    verifier(lu.refus.has_value());
    return 0;
  }
  if (!lu.refus) {
    verifier(lu.valeur == attendu);
    verifier(lu.valeur.dump(-1, ' ', false, Json::error_handler_t::replace) ==
             attendu.dump(-1, ' ', false, Json::error_handler_t::replace));
    verifier(profondeur(lu.valeur) <= bornes.profondeur);
    verifier(clesMax(lu.valeur) <= bornes.clesParObjet);
  } else {
    verifier(lu.valeur.is_discarded());
    verifier(*lu.refus == json_souple::RefusLecture::tropProfond || *lu.refus == json_souple::RefusLecture::tropDeCles);
    if (*lu.refus == json_souple::RefusLecture::tropProfond) verifier(profondeur(attendu) > bornes.profondeur);
    if (*lu.refus == json_souple::RefusLecture::tropDeCles) verifier(clesMax(attendu) > bornes.clesParObjet);
  }
  return 0;
}
