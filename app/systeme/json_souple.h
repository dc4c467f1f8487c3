// Lenient readers of stored or received JSON, and the one compact writer.
// A reader never throws on what it reads: a missing key, a value of the wrong
// type or a container that is not an object gives the caller's default. Texts
// cross as QString; JSON texts are UTF-8.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tessamuro {

// Keeps keys in insertion order, so that a written object has the order its
// writer gave it.
using Json = nlohmann::ordered_json;

}  // namespace tessamuro

namespace tessamuro::json_souple {

// What one reading accepts. Documents the program writes nest a dozen levels
// at most; the walks over a read value (copy, comparison, writing) recurse
// once per level, so a deeper document is refused before it is built.
struct Bornes {
  int profondeur = 100;  // arrays and objects inside one another
  std::size_t clesParObjet = std::numeric_limits<std::size_t>::max();
};

// Documents stored in a project file (elements, method-log details,
// questionnaires), which may come from another program's copy: the program
// writes at most one key per variable, question or interviewer in an object,
// thousands in the largest projects; an object of a million keys would take
// seconds and hundreds of megabytes to open.
inline constexpr Bornes bornesStockees{.clesParObjet = 100'000};

enum class RefusLecture { syntaxe, nombreDemesure, tropProfond, tropDeCles };

struct Lecture {
  Json valeur;  // discarded when refused
  std::optional<RefusLecture> refus;
  std::string message;  // the parser's own words, for logs and developers
};

// The UTF-8 JSON text read within `bornes`. Objects keep their keys in the
// text's order, each key once (a repeated key keeps its first place and its
// last value), and are built in time linear in their keys: ordered_json's
// own insert searches the keys already there.
Lecture lireEnDetail(std::string_view texte, const Bornes& bornes = {});
// The same, the value alone: discarded when refused, as Json::parse gives
// without exceptions.
Json lire(std::string_view texte, const Bornes& bornes = {});
Json lire(const QByteArray& texte, const Bornes& bornes = {});

// A text column's UTF-8 bytes as SQLite gives them, read in place within
// `bornes`: no QString of twice its size, nor a copy back to UTF-8. Bytes
// that are not UTF-8 read as through a QString (each bad sequence replaced),
// as they were read before.
Lecture lireTexteStocke(std::string_view octets, const Bornes& bornes = bornesStockees);

// Appends `cle` to an object that the caller knows does not hold it yet,
// without ordered_json's search through the keys already there.
void ajouterCleNouvelle(Json& objet, std::string cle, Json valeur);

// The value under `cle` when `objet` is an object that holds it, else nullptr.
const Json* valeur(const Json& objet, std::string_view cle);

// The text under `cle` when it is a JSON string, else `defaut`.
QString texte(const Json& objet, std::string_view cle, const QString& defaut = {});
// Any value turned into text: a string as it is, null as "null", true and
// false, a number in its shortest JSON form (3, 2.5), an array or object as
// compact JSON.
QString enTexte(const Json& valeur);
// The value under `cle` turned into text with enTexte, `siAbsent` when the key
// is missing.
QString enTexte(const Json& objet, std::string_view cle, const QString& siAbsent);

// True only when the value under `cle` is the JSON literal true.
bool vrai(const Json& objet, std::string_view cle);
// The boolean under `cle`, else `defaut`.
bool booleen(const Json& objet, std::string_view cle, bool defaut);
// The integer under `cle` (a JSON integer, or a real with no fractional part
// that fits), else `defaut`.
qint64 entier(const Json& objet, std::string_view cle, qint64 defaut);
// The finite number under `cle`, else `defaut`. A non-finite number is not a
// number.
double reel(const Json& objet, std::string_view cle, double defaut);

// The array under `cle`, or an empty array.
const Json& tableau(const Json& objet, std::string_view cle);
// The object under `cle`, or an empty object.
const Json& objet(const Json& objet, std::string_view cle);
// The elements of the array under `cle` turned into text with enTexte.
QStringList textes(const Json& objet, std::string_view cle);

// A number as JSON: an integer when the value is whole and exactly held by a
// double, so that 5 stays 5 and 2.5 stays 2.5. Callers give finite values.
Json nombre(double valeur);

// Compact JSON text (no spaces); invalid UTF-8 is replaced, never thrown on.
QString versTexte(const Json& valeur);
// Indented JSON text, `indentation` spaces per level.
QString versTexteIndente(const Json& valeur, int indentation);
std::string utf8(const QString& texte);
QString depuisUtf8(const std::string& texte);

}  // namespace tessamuro::json_souple
