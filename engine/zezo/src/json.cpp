#include "json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "parallele.h"

namespace zezo {

namespace {

// std::string compares through char_traits<char>, which orders bytes as
// unsigned char: exactly the byte order the replies require.
template <typename Membres>
auto position(Membres& objet, std::string_view cle) {
  return std::lower_bound(objet.begin(), objet.end(), cle,
                          [](const auto& m, std::string_view c) { return std::string_view(m.first) < c; });
}

template <typename N>
void ecrire_entier(N n, std::string& sortie) {
  char tampon[24];
  sortie.append(tampon, std::to_chars(tampon, tampon + sizeof tampon, n).ptr);
}

}  // namespace

Json Json::objet(std::initializer_list<std::pair<std::string_view, Json>> membres) {
  Json o = objet();
  for (const auto& [cle, valeur] : membres) o.inserer(cle, valeur);
  return o;
}

Json Json::reels(std::span<const double> valeurs) {
  Liste liste;
  liste.reserve(valeurs.size());
  for (double x : valeurs) liste.emplace_back(x);
  return Json(std::move(liste));
}

Json Json::entiers(std::span<const std::uint64_t> valeurs) {
  Liste liste;
  liste.reserve(valeurs.size());
  for (std::uint64_t n : valeurs) liste.emplace_back(n);
  return Json(std::move(liste));
}

Json Json::liste_ecrite(std::size_t n, const std::function<void(std::size_t, std::string&)>& ecrire_element) {
  // Some sixty bytes of text an element.
  const std::size_t fils = parallele::fils_pour(n * 64, n);
  std::vector<std::string> runs(fils);
  parallele::executer(fils, [&](std::size_t r) {
    const std::size_t debut = n * r / fils, fin = n * (r + 1) / fils;
    std::string& texte = runs[r];
    for (std::size_t i = debut; i < fin; ++i) {
      if (i > debut) texte += ',';
      ecrire_element(i, texte);
    }
  });
  std::size_t taille = 2;
  for (const auto& r : runs) taille += r.size() + 1;
  Ecrit ecrit;
  ecrit.texte.reserve(taille);
  ecrit.texte += '[';
  for (const auto& r : runs) {
    if (r.empty()) continue;
    if (ecrit.texte.size() > 1) ecrit.texte += ',';
    ecrit.texte += r;
  }
  ecrit.texte += ']';
  return Json(std::move(ecrit));
}

Json& Json::inserer(std::string_view cle, Json valeur) {
  if (!est_objet()) valeur_ = Objet{};
  auto& objet = std::get<Objet>(valeur_).membres;
  auto ou = position(objet, cle);
  if (ou != objet.end() && ou->first == cle)
    ou->second = std::move(valeur);
  else
    objet.emplace(ou, std::string(cle), std::move(valeur));
  return *this;
}

Json& Json::ajouter(Json valeur) {
  if (!est_liste()) valeur_ = Liste{};
  std::get<Liste>(valeur_).push_back(std::move(valeur));
  return *this;
}

const Json* Json::membre(std::string_view cle) const {
  const auto* objet = membres();
  if (objet == nullptr) return nullptr;
  auto ou = position(*objet, cle);
  return ou != objet->end() && ou->first == cle ? &ou->second : nullptr;
}

Json bornes(double a, double b) { return Json(Json::Liste{Json(a), Json(b)}); }

bool operator==(const Json& a, const Json& b) { return a.valeur_ == b.valeur_; }
bool operator==(const Json::Objet& a, const Json::Objet& b) { return a.membres == b.membres; }

void ecrire_reel(double x, std::string& sortie) {
  if (!std::isfinite(x)) {
    sortie += "null";
    return;
  }
  if (x == 0.0) {
    sortie += std::signbit(x) ? "-0.0" : "0.0";
    return;
  }
  // Shortest round-trip digits, always in scientific form: [-]d[.ddd]e±XX.
  char tampon[32];
  const char* fin = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::scientific).ptr;
  const char* c = tampon;
  if (*c == '-') {
    sortie += '-';
    ++c;
  }
  char chiffres[24];
  std::size_t n = 0;
  for (; *c != 'e'; ++c)
    if (*c != '.') chiffres[n++] = *c;
  ++c;  // past 'e'
  if (*c == '+') ++c;
  int exposant = 0;
  std::from_chars(c, fin, exposant);

  const double absolu = std::fabs(x);
  if (absolu >= 1e-5 && absolu < 1e16) {
    if (exposant >= 0) {
      const auto entiers = static_cast<std::size_t>(exposant) + 1;
      if (n <= entiers) {
        sortie.append(chiffres, n);
        sortie.append(entiers - n, '0');
        sortie += ".0";
      } else {
        sortie.append(chiffres, entiers);
        sortie += '.';
        sortie.append(chiffres + entiers, n - entiers);
      }
    } else {
      sortie += "0.";
      sortie.append(static_cast<std::size_t>(-exposant - 1), '0');
      sortie.append(chiffres, n);
    }
    return;
  }
  sortie += chiffres[0];
  if (n > 1) {
    sortie += '.';
    sortie.append(chiffres + 1, n - 1);
  }
  sortie += 'e';
  ecrire_entier(exposant, sortie);
}

void ecrire_naturel(std::uint64_t n, std::string& sortie) { ecrire_entier(n, sortie); }

void ecrire_texte(std::string_view texte, std::string& sortie) {
  static constexpr char hex[] = "0123456789abcdef";
  sortie += '"';
  std::size_t debut = 0;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const auto c = static_cast<unsigned char>(texte[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    sortie.append(texte, debut, i - debut);
    debut = i + 1;
    switch (c) {
      case '"': sortie += "\\\""; break;
      case '\\': sortie += "\\\\"; break;
      case '\b': sortie += "\\b"; break;
      case '\t': sortie += "\\t"; break;
      case '\n': sortie += "\\n"; break;
      case '\f': sortie += "\\f"; break;
      case '\r': sortie += "\\r"; break;
      default:
        sortie += "\\u00";
        sortie += hex[c >> 4];
        sortie += hex[c & 0xF];
    }
  }
  sortie.append(texte, debut);
  sortie += '"';
}

void ecrire(const Json& valeur, std::string& sortie) {
  struct Visiteur {
    std::string& sortie;
    void operator()(std::monostate) const { sortie += "null"; }
    void operator()(bool b) const { sortie += b ? "true" : "false"; }
    void operator()(std::uint64_t n) const { ecrire_entier(n, sortie); }
    void operator()(std::int64_t n) const { ecrire_entier(n, sortie); }
    void operator()(double x) const { ecrire_reel(x, sortie); }
    void operator()(const std::string& t) const { ecrire_texte(t, sortie); }
    void operator()(const Json::Liste& liste) const {
      // A real takes some twenty bytes: grow once for a long list, and never
      // by less than doubling, so that many lists stay linear.
      const std::size_t voulu = sortie.size() + 2 + liste.size() * 20;
      if (voulu > sortie.capacity()) sortie.reserve(std::max(voulu, 2 * sortie.capacity()));
      sortie += '[';
      for (std::size_t i = 0; i < liste.size(); ++i) {
        if (i > 0) sortie += ',';
        ecrire(liste[i], sortie);
      }
      sortie += ']';
    }
    void operator()(const Json::Ecrit& e) const {
      // A list written ahead is most of its reply: room for what follows it
      // too, so that the reply is not moved again for its last few bytes.
      const std::size_t voulu = sortie.size() + e.texte.size();
      if (voulu > sortie.capacity()) sortie.reserve(std::max(voulu + voulu / 64 + 4096, 2 * sortie.capacity()));
      sortie += e.texte;
    }
    void operator()(const Json::Objet& o) const {
      const auto& objet = o.membres;
      sortie += '{';
      for (std::size_t i = 0; i < objet.size(); ++i) {
        if (i > 0) sortie += ',';
        ecrire_texte(objet[i].first, sortie);
        sortie += ':';
        ecrire(objet[i].second, sortie);
      }
      sortie += '}';
    }
  };
  std::visit(Visiteur{sortie}, valeur.valeur_);
}

std::string ecrire(const Json& valeur) {
  std::string sortie;
  ecrire(valeur, sortie);
  return sortie;
}

}  // namespace zezo
