#include "systeme/json_souple.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace tessamuro::json_souple {

namespace {

const Json& tableauVide() {
  static const Json vide = Json::array();
  return vide;
}

const Json& objetVide() {
  static const Json vide = Json::object();
  return vide;
}

std::string ecrire(const Json& valeur, int indentation) {
  return valeur.dump(indentation, ' ', false, Json::error_handler_t::replace);
}

// Builds the value from the parser's events, as nlohmann's own DOM builder
// does, with the bounds checked as each container opens or each key comes,
// and a hashed index of the keys of each large object.
class Constructeur {
 public:
  Constructeur(Json& racine, const Bornes& bornes) : racine_(racine), bornes_(bornes) {}

  bool null() { return placer(nullptr) != nullptr; }
  bool boolean(bool v) { return placer(v) != nullptr; }
  bool number_integer(Json::number_integer_t v) { return placer(v) != nullptr; }
  bool number_unsigned(Json::number_unsigned_t v) { return placer(v) != nullptr; }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return placer(v) != nullptr; }
  bool string(Json::string_t& v) { return placer(std::move(v)) != nullptr; }
  bool binary(Json::binary_t& v) { return placer(Json::binary(std::move(v))) != nullptr; }
  bool start_object(std::size_t) { return ouvrir(Json::value_t::object); }
  bool start_array(std::size_t) { return ouvrir(Json::value_t::array); }
  bool end_object() {
    index_.pop_back();
    pile_.pop_back();
    return true;
  }
  bool end_array() {
    pile_.pop_back();
    return true;
  }
  bool key(Json::string_t& cle);
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    refus = e.id == 406 ? RefusLecture::nombreDemesure : RefusLecture::syntaxe;
    message = e.what();
    return false;
  }

  std::optional<RefusLecture> refus;
  std::string message;

 private:
  // Below this many keys a search through them costs less than an index.
  static constexpr std::size_t seuilIndex = 32;

  // The keys of one object by hash, open addressing: positions in the
  // object's pairs, with their hash, in one flat array. A node per key
  // (unordered_map) cost a copy of the key, an allocation and a cache miss
  // each, most of the time taken by an object of 100,000 keys.
  struct Index {
    struct Case {
      std::size_t hachage = 0;
      std::size_t position = 0;  // in the pairs, plus one; 0 when the slot is empty
    };
    std::vector<Case> cases;  // a power of two, at most half full
    std::size_t nombre = 0;

    bool vide() const { return nombre == 0; }
    void grandir() {
      std::vector<Case> anciennes(std::max<std::size_t>(64, cases.size() * 2));
      anciennes.swap(cases);
      for (const Case& c : anciennes)
        if (c.position != 0) cases[libre(c.hachage)] = c;
    }
    std::size_t libre(std::size_t h) const {
      const std::size_t masque = cases.size() - 1;
      std::size_t i = h & masque;
      while (cases[i].position != 0) i = (i + 1) & masque;
      return i;
    }
    template <class Paires>
    std::optional<std::size_t> chercher(const Paires& paires, std::string_view cle, std::size_t h) const {
      if (cases.empty()) return std::nullopt;
      const std::size_t masque = cases.size() - 1;
      for (std::size_t i = h & masque; cases[i].position != 0; i = (i + 1) & masque)
        if (cases[i].hachage == h && paires[cases[i].position - 1].first == cle) return cases[i].position - 1;
      return std::nullopt;
    }
    void ajouter(std::size_t h, std::size_t position) {
      if ((nombre + 1) * 2 > cases.size()) grandir();
      cases[libre(h)] = {h, position + 1};
      ++nombre;
    }
  };
  static std::size_t hacher(std::string_view cle) { return std::hash<std::string_view>{}(cle); }

  Json* placer(Json&& v) {
    if (pile_.empty()) {
      racine_ = std::move(v);
      return &racine_;
    }
    Json& haut = *pile_.back();
    if (haut.is_array()) {
      auto& elements = haut.get_ref<Json::array_t&>();
      elements.push_back(std::move(v));
      return &elements.back();
    }
    *emplacement_ = std::move(v);
    return emplacement_;
  }

  bool ouvrir(Json::value_t genre) {
    if (pile_.size() >= static_cast<std::size_t>(std::max(bornes_.profondeur, 0))) {
      refus = RefusLecture::tropProfond;
      message = "nesting deeper than " + std::to_string(bornes_.profondeur) + " levels";
      return false;
    }
    pile_.push_back(placer(Json(genre)));
    if (genre == Json::value_t::object) index_.emplace_back();
    return true;
  }

  Json& racine_;
  const Bornes& bornes_;
  std::vector<Json*> pile_;  // the open containers, outermost first
  std::vector<Index> index_;  // one per open object, filled once it is large
  Json* emplacement_ = nullptr;  // where the value of the last key goes
};

bool Constructeur::key(Json::string_t& cle) {
  // ordered_map is a vector of pairs: reached by position through the vector.
  Json::object_t::Container& paires = pile_.back()->get_ref<Json::object_t&>();
  auto& index = index_.back();
  std::optional<std::size_t> deja;
  std::size_t h = 0;
  if (index.vide() && paires.size() < seuilIndex) {
    for (std::size_t i = 0; i < paires.size(); ++i)
      if (paires[i].first == cle) deja = i;
  } else {
    if (index.vide())
      for (std::size_t i = 0; i < paires.size(); ++i) index.ajouter(hacher(paires[i].first), i);
    h = hacher(cle);
    deja = index.chercher(paires, cle, h);
  }
  if (deja) {
    // As Json::parse does: the first place, the last value.
    emplacement_ = &paires[*deja].second;
    return true;
  }
  if (paires.size() >= bornes_.clesParObjet) {
    refus = RefusLecture::tropDeCles;
    message = "more than " + std::to_string(bornes_.clesParObjet) + " keys in one object";
    return false;
  }
  if (!index.vide()) index.ajouter(h, paires.size());
  paires.emplace_back(std::move(cle), nullptr);
  emplacement_ = &paires.back().second;
  return true;
}

}  // namespace

Lecture lireEnDetail(std::string_view texte, const Bornes& bornes) {
  Lecture lu;
  Constructeur constructeur(lu.valeur, bornes);
  const bool ok = Json::sax_parse(texte.begin(), texte.end(), &constructeur);
  if (!ok) {
    lu.valeur = Json(Json::value_t::discarded);
    lu.refus = constructeur.refus.value_or(RefusLecture::syntaxe);
    lu.message = std::move(constructeur.message);
  }
  return lu;
}

Json lire(std::string_view texte, const Bornes& bornes) { return lireEnDetail(texte, bornes).valeur; }

Json lire(const QByteArray& texte, const Bornes& bornes) {
  return lire(std::string_view(texte.constData(), static_cast<std::size_t>(texte.size())), bornes);
}

Lecture lireTexteStocke(std::string_view octets, const Bornes& bornes) {
  Lecture lu = lireEnDetail(octets, bornes);
  // The parser refuses bytes that are not UTF-8; Qt replaces them.
  if (lu.refus == RefusLecture::syntaxe && !QByteArrayView(octets.data(), qsizetype(octets.size())).isValidUtf8())
    lu = lireEnDetail(utf8(QString::fromUtf8(octets.data(), qsizetype(octets.size()))), bornes);
  return lu;
}

void ajouterCleNouvelle(Json& objet, std::string cle, Json valeur) {
  // ordered_map is a vector of pairs: appending keeps the order and skips the search.
  static_cast<Json::object_t::Container&>(objet.get_ref<Json::object_t&>()).emplace_back(std::move(cle), std::move(valeur));
}

const Json* valeur(const Json& objet, std::string_view cle) {
  if (!objet.is_object()) return nullptr;
  const auto it = objet.find(cle);
  return it == objet.end() ? nullptr : &*it;
}

QString texte(const Json& objet, std::string_view cle, const QString& defaut) {
  const Json* v = valeur(objet, cle);
  return v && v->is_string() ? depuisUtf8(v->get_ref<const std::string&>()) : defaut;
}

QString enTexte(const Json& v) {
  if (v.is_string()) return depuisUtf8(v.get_ref<const std::string&>());
  return depuisUtf8(ecrire(v, -1));
}

QString enTexte(const Json& objet, std::string_view cle, const QString& siAbsent) {
  const Json* v = valeur(objet, cle);
  return v ? enTexte(*v) : siAbsent;
}

bool vrai(const Json& objet, std::string_view cle) {
  const Json* v = valeur(objet, cle);
  return v && v->is_boolean() && v->get<bool>();
}

bool booleen(const Json& objet, std::string_view cle, bool defaut) {
  const Json* v = valeur(objet, cle);
  return v && v->is_boolean() ? v->get<bool>() : defaut;
}

qint64 entier(const Json& objet, std::string_view cle, qint64 defaut) {
  const Json* v = valeur(objet, cle);
  if (!v) return defaut;
  if (v->is_number_integer()) {
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return defaut;
    return v->get<qint64>();
  }
  if (v->is_number_float()) {
    const double d = v->get<double>();
    // 2^63 itself does not fit in a qint64.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9223372036854775808.0)
      return static_cast<qint64>(d);
  }
  return defaut;
}

double reel(const Json& objet, std::string_view cle, double defaut) {
  const Json* v = valeur(objet, cle);
  if (!v || !v->is_number()) return defaut;
  const double d = v->get<double>();
  return std::isfinite(d) ? d : defaut;
}

const Json& tableau(const Json& objet, std::string_view cle) {
  const Json* v = valeur(objet, cle);
  return v && v->is_array() ? *v : tableauVide();
}

const Json& objet(const Json& o, std::string_view cle) {
  const Json* v = valeur(o, cle);
  return v && v->is_object() ? *v : objetVide();
}

QStringList textes(const Json& objet, std::string_view cle) {
  QStringList resultat;
  for (const Json& element : tableau(objet, cle)) resultat.append(enTexte(element));
  return resultat;
}

Json nombre(double valeur) {
  // Doubles hold every integer up to 2^53 exactly; beyond, the real form keeps the value.
  constexpr double limite = 9007199254740992.0;
  if (valeur == std::trunc(valeur) && std::fabs(valeur) <= limite) return static_cast<std::int64_t>(valeur);
  return valeur;
}

QString versTexte(const Json& valeur) { return depuisUtf8(ecrire(valeur, -1)); }

QString versTexteIndente(const Json& valeur, int indentation) {
  return depuisUtf8(ecrire(valeur, indentation));
}

std::string utf8(const QString& texte) {
  // Written straight into the string, sized first: toStdString() would make a
  // QByteArray, then copy it. Imports convert millions of cells with it.
  const auto* c = reinterpret_cast<const char16_t*>(texte.constData());
  const qsizetype n = texte.size();
  std::size_t taille = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = c[i];
    if (u < 0x80) {
      taille += 1;
    } else if (u < 0x800) {
      taille += 2;
    } else if (u >= 0xD800 && u < 0xE000) {
      // A lone surrogate: Qt's own conversion and its replacement.
      if (u >= 0xDC00 || i + 1 == n || c[i + 1] < 0xDC00 || c[i + 1] >= 0xE000) return texte.toStdString();
      taille += 4;
      ++i;
    } else {
      taille += 3;
    }
  }
  std::string s(taille, '\0');
  char* o = s.data();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t u = c[i];
    if (u < 0x80) {
      *o++ = static_cast<char>(u);
      continue;
    }
    if (u >= 0xD800 && u < 0xDC00) u = 0x10000 + ((u - 0xD800) << 10) + (c[++i] - 0xDC00);
    if (u < 0x800) {
      *o++ = static_cast<char>(0xC0 | (u >> 6));
    } else if (u < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (u >> 12));
      *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (u >> 18));
      *o++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    }
    *o++ = static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

QString depuisUtf8(const std::string& texte) {
  return QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size()));
}

}  // namespace tessamuro::json_souple
