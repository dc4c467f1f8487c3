// The whole request-to-reply logic on text, behind the two exported functions.
#pragma once

#include <string>
#include <string_view>

namespace zezo::lib {

// The reply when nothing better can be written (an exception, memory
// exhausted, a NUL in the reply): the only one whose keys are not sorted.
inline constexpr std::string_view reponse_interne =
    R"({"ok":false,"erreur":{"code":"interne","message":"le calcul a échoué"}})";

// Request text in, reply text out; no state, no side effect.
std::string repondre(std::string_view requete);

}  // namespace zezo::lib
