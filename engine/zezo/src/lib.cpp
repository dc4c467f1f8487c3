// Entry points of the engine library and the reply envelope. Nothing may cross
// the C boundary: every failure, memory exhaustion included, becomes a reply.
#include "lib.h"

#include "analyses.h"
#include "json.h"
#include "lecture.h"
#include "parallele.h"
#include "tessamuro_zezo.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace zezo::lib {

namespace {

std::string echec(std::string_view code, std::string_view message) {
  std::string texte = R"({"erreur":{"code":)";
  ecrire_texte(code, texte);
  texte += R"(,"message":)";
  ecrire_texte(message, texte);
  texte += R"(},"ok":false})";
  return texte;
}

}  // namespace

std::string repondre(std::string_view requete) {
  const parallele::Equipe equipe;
  Document document;
  if (!document.lire(requete)) return echec("requete_invalide", "la demande n'est pas lisible");
  const Reponse reponse = analyses::executer(document.racine());
  if (!reponse) return echec(reponse.error().code(), reponse.error().message());
  std::string texte = R"({"ok":true,"resultat":)";
  ecrire(*reponse, texte);
  texte += '}';
  return texte;
}

}  // namespace zezo::lib

namespace {

// Handed out when even the copy of the constant reply cannot be allocated;
// never freed.
char reponse_secours[zezo::lib::reponse_interne.size() + 1] =
    R"({"ok":false,"erreur":{"code":"interne","message":"le calcul a échoué"}})";

char* copie_c(std::string_view texte) {
  auto* tampon = static_cast<char*>(std::malloc(texte.size() + 1));
  if (tampon == nullptr) return nullptr;
  std::memcpy(tampon, texte.data(), texte.size());
  tampon[texte.size()] = '\0';
  return tampon;
}

// Bytes that are not UTF-8 are replaced by the reading of the request (they
// can only stand inside its texts), never refused.
std::string reponse_a(const char* requete) {
  return zezo::lib::repondre(requete == nullptr ? std::string_view{} : std::string_view{requete});
}

}  // namespace

extern "C" char* tessamuro_analyser(const char* requete) {
  try {
    std::string reponse = reponse_a(requete);
    // A NUL could not be handed over in a NUL-ended string.
    if (reponse.find('\0') != std::string::npos) reponse = zezo::lib::reponse_interne;
    if (char* tampon = copie_c(reponse)) return tampon;
  } catch (...) {
  }
  if (char* tampon = copie_c(zezo::lib::reponse_interne)) return tampon;
  return reponse_secours;
}

extern "C" void tessamuro_liberer(char* reponse) {
  if (reponse == nullptr || reponse == reponse_secours) return;
  std::free(reponse);
}
