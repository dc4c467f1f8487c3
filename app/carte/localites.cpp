#include "carte/localites.h"

#include "l10n/texte_iu.h"
#include "systeme/geodesie.h"
#include "systeme/json_strict.h"
#include "systeme/pliage.h"
#include "systeme/reference_embarquee.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tessamuro {

// --- Places ---------------------------------------------------------------------------------

QString Localite::situation() const {
  QStringList parties;
  if (!zone3.isEmpty() && zone3 != nom) parties << zone3;
  if (!zone2.isEmpty() && zone2 != nom && zone2 != zone3) parties << zone2;
  if (!zone1.isEmpty() && !parties.contains(zone1)) parties << zone1;
  return parties.join(QStringLiteral(", "));
}

bool Localites::DansLeCadre::operator()(const Localite& l) const {
  return l.genre <= genre && sud <= l.latitude && l.latitude <= nord && ouest <= l.longitude && l.longitude <= est;
}

Localites::Localites(std::vector<Localite> lieux) : lieux_(std::move(lieux)) {}

// --- Reading ---------------------------------------------------------------------------------

namespace {

// The area at this position of "noms": empty unless the position is a JSON
// integer inside the table (2.0 is not).
QString zone(const Json& position, const QStringList& noms) {
  if (!position.is_number_integer()) return {};
  if (position.is_number_unsigned())
    return position.get<std::uint64_t>() < std::uint64_t(noms.size()) ? noms[qsizetype(position.get<std::uint64_t>())]
                                                                       : QString();
  const qint64 i = position.get<qint64>();
  return i >= 0 && i < noms.size() ? noms[qsizetype(i)] : QString();
}

// An array the file may leave out.
const Json* tableauFacultatif(const Json& objet, std::string_view cle) {
  if (!json_souple::valeur(objet, cle)) return nullptr;
  return &json_strict::tableau(objet, cle);
}

}  // namespace

Localites Localites::depuisJson(const Json& objet) {
  if (!objet.is_object())
    throw ErreurReference(texteIu("Le fichier n'est pas un objet JSON.", "The file is not a JSON object."));
  QStringList noms;
  if (const Json* t = tableauFacultatif(objet, "noms"))
    for (const Json& n : *t) noms << json_souple::enTexte(n);
  std::vector<Localite> lieux;
  if (const Json* t = tableauFacultatif(objet, "lieux")) {
    lieux.reserve(t->size());
    const QString position = QStringLiteral("lieux");
    for (const Json& e : *t) {
      if (!e.is_array() || e.size() < 7) continue;
      Localite l;
      l.nom = json_souple::enTexte(e[0]);
      l.longitude = json_strict::nombre(e[1], position);
      l.latitude = json_strict::nombre(e[2], position);
      l.genre = localites::genre(json_souple::enTexte(e[3]));
      l.zone1 = zone(e[4], noms);
      l.zone2 = zone(e[5], noms);
      l.zone3 = zone(e[6], noms);
      lieux.push_back(std::move(l));
    }
  }
  return Localites(std::move(lieux));
}

Localites Localites::lire(const QByteArray& texte) { return depuisJson(json_strict::objetRacine(texte)); }

// --- Search ------------------------------------------------------------------------------------

const std::vector<QString>& Localites::plies() const {
  if (!plies_) {
    auto plies = std::make_shared<std::vector<QString>>();
    plies->reserve(lieux_.size());
    for (const Localite& l : lieux_) plies->push_back(pliage::plier(l.nom));
    plies_ = std::move(plies);
  }
  return *plies_;
}

std::vector<Localite> Localites::chercher(const QString& texte, int maximum) const {
  const QString requete = pliage::plier(texte.trimmed());
  if (requete.size() < 2 || maximum <= 0) return {};
  const std::vector<QString>& noms = plies();
  std::vector<size_t> prefixes;
  std::vector<size_t> contenus;
  const size_t max = size_t(maximum);
  for (size_t i = 0; i < noms.size() && prefixes.size() < max; ++i) {
    if (noms[i].startsWith(requete))
      prefixes.push_back(i);
    else if (contenus.size() < max && noms[i].contains(requete))
      contenus.push_back(i);
  }
  std::vector<Localite> r;
  for (const auto* groupe : {&prefixes, &contenus})
    for (size_t i : *groupe)
      if (r.size() < max) r.push_back(lieux_[i]);
  return r;
}

std::optional<std::pair<Localite, double>> Localites::plusProche(double latitude, double longitude) const {
  const Localite* meilleur = nullptr;
  double distance = 0;
  for (const Localite& l : lieux_) {
    if (l.genre == GenreLocalite::habitation || l.genre == GenreLocalite::lieu) continue;
    // The box keeps the haversine off nearly every place.
    if (std::abs(l.latitude - latitude) > 1.5 || std::abs(l.longitude - longitude) > 1.5) continue;
    const double d = localites::distanceKilometres(latitude, longitude, l.latitude, l.longitude);
    if (!meilleur || d < distance) {
      meilleur = &l;
      distance = d;
    }
  }
  if (!meilleur) return std::nullopt;
  return std::pair{*meilleur, distance};
}

namespace localites {

QCoro::Task<std::shared_ptr<const Localites>> chargerLocalites() {
  static ReferenceEmbarquee<Localites> reference(QString::fromLatin1(ressource), &Localites::lire);
  co_return co_await reference.charger();
}

QString plierTexte(const QString& texte) { return pliage::plier(texte); }

GenreLocalite genre(const QString& lettre) {
  static const QString lettres = QStringLiteral("vbqlhi");
  if (lettre.size() != 1) return GenreLocalite::lieu;
  const qsizetype i = lettres.indexOf(lettre[0]);
  return i < 0 ? GenreLocalite::lieu : GenreLocalite(i);
}

double distanceKilometres(double latitude1, double longitude1, double latitude2, double longitude2) {
  return geodesie::haversine(latitude1, longitude1, latitude2, longitude2, 12742.0176);
}

std::optional<std::pair<double, double>> valides(double latitude, double longitude) {
  if (std::abs(latitude) <= 90 && std::abs(longitude) <= 180) return std::pair{latitude, longitude};
  return std::nullopt;
}

// --- Typed coordinates ----------------------------------------------------------------------------

namespace {

// ECMAScript's white space, so that the no-break spaces of French input count
// both when the text is trimmed and inside the patterns (a bare \s would
// depend on the engine's options).
constexpr std::pair<char16_t, char16_t> blancs[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200A}, {0x2028, 0x2029},
    {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};

bool estBlanc(QChar c) {
  return std::ranges::any_of(blancs, [c](const auto& p) { return p.first <= c.unicode() && c.unicode() <= p.second; });
}

// The inside of a character class holding the white space.
QString classeBlancs() {
  QString r;
  for (const auto& [debut, fin] : blancs) {
    r += QStringLiteral("\\x{%1}").arg(int(debut), 4, 16, QLatin1Char('0'));
    if (fin != debut) r += QStringLiteral("-\\x{%1}").arg(int(fin), 4, 16, QLatin1Char('0'));
  }
  return r;
}

QString rogner(const QString& texte) {
  qsizetype debut = 0;
  qsizetype fin = texte.size();
  while (debut < fin && estBlanc(texte[debut])) ++debut;
  while (fin > debut && estBlanc(texte[fin - 1])) --fin;
  return texte.mid(debut, fin - debut);
}

// The patterns of typed coordinates; digits are ASCII only.
struct Motifs {
  QRegularExpression lettreEnTete;
  QRegularExpression lettreAvant;  // groups: letter, degrees, minutes, seconds
  QRegularExpression lettreApres;  // groups: degrees, minutes, seconds, letter
  QRegularExpression paire;        // groups: latitude, longitude

  Motifs() {
    const QString classe = classeBlancs();
    const QString b = QStringLiteral("[") + classe + QStringLiteral("]*");
    auto nombre = [](int chiffres) { return QStringLiteral("([0-9]{1,%1}(?:[.,][0-9]+)?)").arg(chiffres); };
    const QString dms = nombre(3) + b + QStringLiteral("°") + b + QStringLiteral("(?:") + nombre(2) + b +
                        QStringLiteral("')?") + b + QStringLiteral("(?:") + nombre(2) + b + QStringLiteral("\")?");
    lettreEnTete.setPattern(QStringLiteral("^[NSEOW]"));
    lettreAvant.setPattern(QStringLiteral("([NSEOW])") + b + dms);
    lettreApres.setPattern(dms + b + QStringLiteral("([NSEOW])"));
    const QString signe = QStringLiteral("(-?[0-9]{1,3}(?:[.,][0-9]+)?)");
    paire.setPattern(QStringLiteral("^") + signe + b + QStringLiteral("[,;") + classe + QStringLiteral("]") + b +
                     signe + QStringLiteral("\\z"));
  }
};

const Motifs& motifs() {
  static const Motifs m;
  return m;
}

// A number of the patterns; a missing part counts 0, a decimal comma a point.
double nombre(const QString& texte) {
  return texte.isEmpty() ? 0.0 : QString(texte).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// The degrees-minutes-seconds coordinates of the text: (letter, value).
std::vector<std::pair<QChar, double>> coordonneesDms(const QString& texte) {
  const bool avant = motifs().lettreEnTete.match(texte).hasMatch();
  const int d = avant ? 2 : 1;
  std::vector<std::pair<QChar, double>> r;
  auto it = (avant ? motifs().lettreAvant : motifs().lettreApres).globalMatch(texte);
  while (it.hasNext()) {
    const auto m = it.next();
    const double valeur = nombre(m.captured(d)) + nombre(m.captured(d + 1)) / 60 + nombre(m.captured(d + 2)) / 3600;
    r.emplace_back(m.captured(avant ? 1 : 4).at(0), valeur);
  }
  return r;
}

}  // namespace

std::optional<std::pair<double, double>> lireCoordonnees(const QString& saisie) {
  QString texte = rogner(saisie).toUpper();
  texte.replace(QChar(0x2019), QLatin1Char('\'')).replace(QChar(0x2033), QLatin1Char('"'));
  if (texte.isEmpty()) return std::nullopt;
  if (const auto trouvees = coordonneesDms(texte); trouvees.size() == 2) {
    std::optional<double> latitude;
    std::optional<double> longitude;
    // A later coordinate of the same axis replaces an earlier one.
    for (const auto& [lettre, valeur] : trouvees) {
      if (lettre == QLatin1Char('N') || lettre == QLatin1Char('S'))
        latitude = lettre == QLatin1Char('N') ? valeur : -valeur;
      else
        longitude = lettre == QLatin1Char('E') ? valeur : -valeur;
    }
    if (!latitude || !longitude) return std::nullopt;
    return valides(*latitude, *longitude);
  }
  const auto m = motifs().paire.match(texte);
  if (!m.hasMatch()) return std::nullopt;
  return valides(nombre(m.captured(1)), nombre(m.captured(2)));
}

}  // namespace localites
}  // namespace tessamuro
