#include "moteur/requete.h"

#include "moteur/moteur_natif.h"
#include "systeme/json_souple.h"
#include "systeme/parallele.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessamuro {

namespace {

// The longest shortest form of a double, "-2.2250738585072014e-308", and a comma.
constexpr std::size_t largeurReel = 25;
// "-2147483648" and a comma.
constexpr std::size_t largeurEntier = 12;

[[noreturn]] void refuserNonFini() {
  throw ErreurMoteur(QStringLiteral("requete_invalide"),
                     QStringLiteral("la demande contient un nombre qui n'est pas fini"));
}

void verifierFini(double x) {
  if (!std::isfinite(x)) refuserNonFini();
}

void verifierFinis(std::span<const double> valeurs) {
  if (!std::all_of(valeurs.begin(), valeurs.end(), [](double x) { return std::isfinite(x); })) refuserNonFini();
}

void verifierFinis(std::span<const std::optional<double>> valeurs) {
  if (!std::all_of(valeurs.begin(), valeurs.end(), [](const auto& x) { return !x || std::isfinite(*x); }))
    refuserNonFini();
}

// A finite real. Whole values are written as integers: the same number, read
// back exactly, and far quicker to write than the general shortest form.
inline char* ecrireReel(char* p, double x) noexcept {
  // Answers to a survey are mostly small whole numbers (scores, codes): their
  // digits are written at once.
  if (x >= 0 && x < 4294967296.0) {
    const auto u = static_cast<std::uint32_t>(x);
    if (u == x && !(u == 0 && std::signbit(x))) {
      if (u < 10) {
        *p = static_cast<char>('0' + u);
        return p + 1;
      }
      if (u < 100) {
        p[0] = static_cast<char>('0' + u / 10);
        p[1] = static_cast<char>('0' + u % 10);
        return p + 2;
      }
      return std::to_chars(p, p + largeurReel, u).ptr;
    }
  } else if (x == std::trunc(x) && std::fabs(x) < 0x1p53) {
    return std::to_chars(p, p + largeurReel, static_cast<long long>(x)).ptr;
  }
  return std::to_chars(p, p + largeurReel, x).ptr;
}

char* ecrireNull(char* p) noexcept {
  std::memcpy(p, "null", 4);
  return p + 4;
}

char* ecrireNombre(char* p, const std::optional<double>& x) noexcept { return x ? ecrireReel(p, *x) : ecrireNull(p); }

char* ecrireCode(char* p, const std::optional<int>& code) noexcept {
  return code ? std::to_chars(p, p + largeurEntier, *code).ptr : ecrireNull(p);
}

// Appends "e0,e1,…" by writing each element in place, at most `largeur`
// characters each; the string is sized once for the worst case and cut back.
template <typename T, typename Ecrire>
void ajouterElements(std::string& t, std::span<const T> elements, std::size_t largeur, Ecrire ecrire) {
  const std::size_t debut = t.size();
  const std::size_t maximum = debut + elements.size() * largeur;
  if (t.capacity() < maximum) t.reserve(std::max(maximum, t.capacity() * 2));
  t.resize_and_overwrite(maximum, [&](char* d, std::size_t) noexcept {
    char* p = d + debut;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (i > 0) *p++ = ',';
      p = ecrire(p, elements[i]);
    }
    return static_cast<std::size_t>(p - d);
  });
}

// Elements written by one thread at a time in a long list: a million reals
// take the engine less time to read than one thread to write.
constexpr std::size_t tailleBloc = 1 << 16;

// Appends "[e0,e1,…]"; a long list is written in blocks side by side, then
// joined in order.
template <typename T, typename Ecrire>
void ajouterListe(std::string& t, std::span<const T> elements, std::size_t largeur, Ecrire ecrire) {
  t += '[';
  if (elements.size() < 2 * tailleBloc) {
    ajouterElements(t, elements, largeur, ecrire);
  } else {
    std::vector<std::string> blocs((elements.size() + tailleBloc - 1) / tailleBloc);
    parallele::enParallele(blocs.size(), [&](std::size_t b) {
      ajouterElements(blocs[b], elements.subspan(b * tailleBloc, std::min(tailleBloc, elements.size() - b * tailleBloc)),
                      largeur, ecrire);
    });
    std::size_t taille = t.size() + blocs.size() + 1;
    for (const std::string& bloc : blocs) taille += bloc.size();
    t.reserve(taille);
    for (std::size_t b = 0; b < blocs.size(); ++b) {
      if (b > 0) t += ',';
      t += blocs[b];
    }
  }
  t += ']';
}

// A JSON string through the one JSON library of the application, which
// escapes quotes, backslashes and control characters and replaces bytes that
// are not UTF-8.
void ajouterTexte(std::string& t, std::string_view s) {
  t += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Appends "[[…],[…],…]", each inner list written by ajouterListe.
template <typename T, typename Ecrire>
void ajouterListes(std::string& t, std::span<const std::vector<T>> listes, std::size_t largeur, Ecrire ecrire) {
  t += '[';
  for (std::size_t i = 0; i < listes.size(); ++i) {
    if (i > 0) t += ',';
    ajouterListe(t, std::span<const T>(listes[i]), largeur, ecrire);
  }
  t += ']';
}

}  // namespace

Requete::Requete(std::string_view analyse) {
  texte_ = "{";
  texte("analyse", analyse);
}

void Requete::cle(std::string_view nom) {
  if (texte_.size() > 1) texte_ += ',';
  ajouterTexte(texte_, nom);
  texte_ += ':';
}

Requete& Requete::texte(std::string_view nom, std::string_view valeurUtf8) {
  cle(nom);
  ajouterTexte(texte_, valeurUtf8);
  return *this;
}

Requete& Requete::texte(std::string_view nom, const QString& valeur) {
  return texte(nom, valeur.toUtf8().toStdString());
}

Requete& Requete::entier(std::string_view nom, long long valeur) {
  cle(nom);
  char tampon[24];
  texte_.append(tampon, std::to_chars(tampon, tampon + sizeof tampon, valeur).ptr);
  return *this;
}

Requete& Requete::reel(std::string_view nom, double valeur) {
  verifierFini(valeur);
  cle(nom);
  char tampon[largeurReel];
  texte_.append(tampon, ecrireReel(tampon, valeur));
  return *this;
}

Requete& Requete::textes(std::string_view nom, const QStringList& valeurs) {
  cle(nom);
  texte_ += '[';
  for (qsizetype i = 0; i < valeurs.size(); ++i) {
    if (i > 0) texte_ += ',';
    ajouterTexte(texte_, valeurs[i].toUtf8().toStdString());
  }
  texte_ += ']';
  return *this;
}

Requete& Requete::reels(std::string_view nom, std::span<const double> valeurs) {
  verifierFinis(valeurs);
  cle(nom);
  ajouterListe(texte_, valeurs, largeurReel, [](char* p, double x) noexcept { return ecrireReel(p, x); });
  return *this;
}

Requete& Requete::nombres(std::string_view nom, std::span<const std::optional<double>> valeurs) {
  verifierFinis(valeurs);
  cle(nom);
  ajouterListe(texte_, valeurs, largeurReel,
               [](char* p, const std::optional<double>& x) noexcept { return ecrireNombre(p, x); });
  return *this;
}

Requete& Requete::codes(std::string_view nom, std::span<const std::optional<int>> codes) {
  cle(nom);
  ajouterListe(texte_, codes, largeurEntier,
               [](char* p, const std::optional<int>& c) noexcept { return ecrireCode(p, c); });
  return *this;
}

Requete& Requete::listesNombres(std::string_view nom, std::span<const Nombres> listes) {
  for (const Nombres& liste : listes) verifierFinis(liste);
  cle(nom);
  ajouterListes(texte_, listes, largeurReel,
                [](char* p, const std::optional<double>& x) noexcept { return ecrireNombre(p, x); });
  return *this;
}

Requete& Requete::listesCodes(std::string_view nom, std::span<const ListeCodes> listes) {
  cle(nom);
  ajouterListes(texte_, listes, largeurEntier,
                [](char* p, const std::optional<int>& c) noexcept { return ecrireCode(p, c); });
  return *this;
}

Requete& Requete::listesIndex(std::string_view nom, std::span<const std::vector<int>> listes) {
  cle(nom);
  ajouterListes(texte_, listes, largeurEntier,
                [](char* p, int index) noexcept { return std::to_chars(p, p + largeurEntier, index).ptr; });
  return *this;
}

std::string Requete::finir() {
  texte_ += '}';
  return std::move(texte_);
}

}  // namespace tessamuro
