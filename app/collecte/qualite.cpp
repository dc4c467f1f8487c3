/*
 * Flags doubtful interviews in a table, sums them up by interviewer, draws back-checks, and reads
 * and writes assignments. The checks run in stages: controler gathers the considered rows, derives
 * the medians and the scale columns from all of them, compares each row with these, and last
 * builds the interviewers' summaries from the flag counts. The draw applies the same filter,
 * estConsidere, so a draft or a refused interview is neither flagged nor drawn. Assignments are
 * edited as a list in memory and reach the project file only when that list is saved whole.
 */
#include "collecte/qualite.h"

#include "collecte/generateur.h"
#include "systeme/geodesie.h"
#include "systeme/json_souple.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tessamuro {

namespace {

// Values compare by value: the integer 3 and the real 3.0 are one rating.
bool memeValeur(const ValeurDonnee& a, const ValeurDonnee& b) {
  if (a.estNombre() && b.estNombre()) return a.nombre() == b.nombre();
  return a == b;
}

// The row's answer signature: "id=text" of every variable with a value, in
// the table's order, joined with "|"; none under the minimum of values.
std::optional<QString> signature(const Tableau& tableau, const Ligne& ligne) {
  // Missing values leave no trace in the text: with q2 unanswered, the row reads
  // "q1=oui|q3=4|...". The count decides both where a separator goes and whether the row has
  // enough answers to be compared at all, so that nearly empty interviews do not pass for copies
  // of each other.
  QString s;
  int presentes = 0;
  const QList<Variable>& variables = tableau.variables();
  for (qsizetype c = 0; c < variables.size(); ++c) {
    const ValeurDonnee& v = ligne.valeur(c);
    if (v.estAucune()) continue;
    if (presentes++ > 0) s += QLatin1Char('|');
    s += variables[c].id;
    s += QLatin1Char('=');
    s += v.texteBrut();
  }
  if (presentes < qualite::minimumControles) return std::nullopt;
  return s;
}

// Unanswered scales are passed over: 4, 4, none, 4, 4, 4 is flagged with its five equal ratings,
// while four equal ratings alone are not. The first different rating ends the search.
bool notesIdentiques(const Ligne& ligne, const QList<qsizetype>& echelles) {
  const ValeurDonnee* premiere = nullptr;
  int presentes = 0;
  for (qsizetype c : echelles) {
    const ValeurDonnee& v = ligne.valeur(c);
    if (v.estAucune()) continue;
    ++presentes;
    if (!premiere)
      premiere = &v;
    else if (!memeValeur(*premiere, v))
      return false;
  }
  return presentes >= qualite::minimumControles;
}

// A target truncated toward zero; a number beyond the integers stops at
// their bounds.
qint64 objectifTronque(const Json& n) {
  constexpr qint64 plusGrand = std::numeric_limits<qint64>::max();
  // Tested first because an unsigned number also answers true to is_number_integer, and reading it
  // as signed would turn a value above the signed maximum negative.
  if (n.is_number_unsigned()) return qint64(std::min<std::uint64_t>(n.get<std::uint64_t>(), plusGrand));
  if (n.is_number_integer()) return n.get<qint64>();
  const double x = std::trunc(n.get<double>());
  // The largest qint64 has no exact double, so the test is against 2^63 itself; casting a real
  // outside the range would be undefined. In range, 12.9 gives 12 and -3.7 gives -3.
  if (x >= 0x1p63) return plusGrand;
  if (x < -0x1p63) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(x);
}

}  // namespace

namespace qualite {

bool estConsidere(const Repondant& r) { return !r.brouillon() && r.consentement != false; }

std::optional<Duree> dureeValide(const Repondant& r) {
  if (!r.debut.isValid() || !r.fin.isValid()) return std::nullopt;
  const Duree d = std::chrono::milliseconds(r.debut.msecsTo(r.fin));
  // Equal times pass as a zero duration; only an end before the start is discarded.
  if (d < Duree::zero()) return std::nullopt;
  return d;
}

std::optional<Duree> mediane(std::vector<Duree> durees) {
  if (durees.empty()) return std::nullopt;
  const std::size_t n = durees.size();
  const auto milieu = durees.begin() + std::ptrdiff_t(n / 2);
  // A partial sort is enough: the element at n / 2 lands in its sorted place with nothing larger
  // before it, so the lower middle is the maximum of the front part. For 10, 40, 20, 30 the upper
  // middle is 30, the lower 20, the median 25. The list is taken by value, so the caller's order
  // is untouched.
  std::nth_element(durees.begin(), milieu, durees.end());
  if (n % 2 == 1) return *milieu;
  const Duree haute = *milieu;
  const Duree basse = *std::max_element(durees.begin(), milieu);
  // Integer division: the half microsecond is dropped.
  return (basse + haute) / 2;
}

double medianeReels(std::vector<double> reels) {
  const std::size_t n = reels.size();
  // An empty list would make this read past the end; controler calls it only with at least five
  // positions.
  const auto milieu = reels.begin() + std::ptrdiff_t(n / 2);
  std::nth_element(reels.begin(), milieu, reels.end());
  if (n % 2 == 1) return *milieu;
  const double basse = *std::max_element(reels.begin(), milieu);
  return (basse + *milieu) / 2;
}

double distanceKm(double latitude1, double longitude1, double latitude2, double longitude2) {
  return geodesie::haversine(latitude1, longitude1, latitude2, longitude2, 12742.0);
}

Qualite controler(const Tableau& tableau, const Affectations& affectations, const QList<Repondant>& repondants) {
  Qualite q;
  std::vector<const Ligne*> considerees;
  for (const Ligne& l : tableau.lignes())
    if (estConsidere(l.repondant())) considerees.push_back(&l);
  q.entretiens = int(considerees.size());

  std::vector<Duree> durees;
  std::vector<double> latitudes, longitudes;
  for (const Ligne* l : considerees) {
    const Repondant& r = l->repondant();
    if (const auto d = dureeValide(r)) durees.push_back(*d);
    if (r.latitude && r.longitude) {
      latitudes.push_back(*r.latitude);
      longitudes.push_back(*r.longitude);
    }
  }
  // Without a median both duration signals stay off for the whole table.
  const std::optional<Duree> dureeMediane =
      durees.size() >= std::size_t(minimumControles) ? mediane(durees) : std::nullopt;
  // Latitude and longitude take their medians separately, so the centre need not be the position
  // of an actual interview, and a few distant ones hardly move it.
  std::optional<std::pair<double, double>> positionMediane;
  if (latitudes.size() >= std::size_t(minimumControles))
    positionMediane = {medianeReels(latitudes), medianeReels(longitudes)};
  QList<qsizetype> echelles;
  for (qsizetype c = 0; c < tableau.variables().size(); ++c)
    if (tableau.variables()[c].type == QLatin1String("echelle")) echelles.append(c);

  QHash<QString, qint64> signatures;
  QHash<QString, int> signales;
  for (const Ligne* l : considerees) {
    const Repondant& r = l->repondant();
    Controle c{r, {}, std::nullopt};
    const std::optional<Duree> d = dureeValide(r);
    // Multiplying the duration avoids a rounded third of the median. With a median of 30 minutes,
    // 9 minutes is short (27 < 30) but 10 is not, and 91 minutes is long but 90 is not.
    if (dureeMediane && d && 3 * *d < *dureeMediane) c.signaux.append(Signal::dureeCourte);
    if (dureeMediane && d && *d > 3 * *dureeMediane) c.signaux.append(Signal::dureeLongue);
    if (r.origine == QLatin1String("mobile") && !r.latitude) c.signaux.append(Signal::sansPosition);
    if (positionMediane && r.latitude && r.longitude &&
        distanceKm(positionMediane->first, positionMediane->second, *r.latitude, *r.longitude) > 50)
      c.signaux.append(Signal::positionEloignee);
    if (notesIdentiques(*l, echelles)) c.signaux.append(Signal::notesIdentiques);
    if (const std::optional<QString> s = signature(tableau, *l)) {
      // The first row seen with a signature stays the reference: if interviews 4, 9 and 12 come in
      // that order with the same answers, 9 and 12 both point to 4, and 4 itself gets no signal
      // for it.
      const auto premier = signatures.constFind(*s);
      if (premier == signatures.cend()) {
        signatures.insert(*s, r.numero);
      } else {
        c.signaux.append(Signal::doublon);
        c.doublonDe = *premier;
      }
    }
    if (!c.signaux.isEmpty()) {
      // Counts flagged interviews, not signals: one with three signals adds one.
      ++signales[r.enqueteur];
      q.controles.append(std::move(c));
    }
  }
  std::stable_sort(q.controles.begin(), q.controles.end(),
                   [](const Controle& a, const Controle& b) { return a.repondant.numero > b.repondant.numero; });

  // Each name's interviews, durations and refusals, in one pass each.
  struct Cumul {
    int entretiens = 0;
    int refus = 0;
    std::vector<Duree> durees;
  };
  QHash<QString, Cumul> cumuls;
  QSet<QString> noms;
  // Refused interviews in the table also bring in their interviewer's name, and an assignment does
  // so without any interview, which gives a line of zeros.
  for (const Ligne& l : tableau.lignes())
    if (!l.repondant().brouillon()) noms.insert(l.repondant().enqueteur);
  for (const auto& [nom, affectation] : affectations) noms.insert(nom);
  for (const Ligne* l : considerees) {
    Cumul& c = cumuls[l->repondant().enqueteur];
    ++c.entretiens;
    if (const auto d = dureeValide(l->repondant())) c.durees.push_back(*d);
  }
  // Refusals come from the respondents rather than the table rows, and count only for names
  // already gathered, so this loop adds no line to the summary.
  for (const Repondant& r : repondants)
    if (!r.brouillon() && r.consentement == false && noms.contains(r.enqueteur)) ++cumuls[r.enqueteur].refus;
  QHash<QString, Affectation> parNom;
  // If a name appears twice in the list, the later assignment replaces the earlier one.
  for (const auto& [nom, affectation] : affectations) parNom.insert(nom, affectation);

  QStringList ordre(noms.begin(), noms.end());
  std::sort(ordre.begin(), ordre.end());
  for (const QString& nom : ordre) {
    const Cumul c = cumuls.value(nom);
    q.enqueteurs.append({nom, c.entretiens, c.refus, mediane(c.durees), signales.value(nom), parNom.value(nom)});
  }
  return q;
}

QList<qint64> tirerContreEnquete(const Tableau& tableau, qint64 graine, qint64 nombre) {
  QList<qint64> eligibles;
  for (const Ligne& l : tableau.lignes())
    if (estConsidere(l.repondant())) eligibles.append(l.repondant().numero);
  // The shuffle yields places, not numbers, so the order must be fixed for a seed to give the same
  // interviews whatever the row order. With 3, 7, 8, 12 eligible, places 4 and 1 give 12 and 3,
  // returned as 3, 12.
  std::sort(eligibles.begin(), eligibles.end());
  // Also keeps the shuffle within the bounds it expects; an empty table always throws here.
  if (nombre < 1 || nombre > eligibles.size()) throw std::invalid_argument("tirage impossible");
  // The shuffle of places 1..m is the shuffle of the sorted numbers, place by place.
  QList<qint64> numeros;
  numeros.reserve(nombre);
  for (qint64 place : generateur::melangePartiel(graine, eligibles.size(), nombre))
    numeros.append(eligibles[place - 1]);
  std::sort(numeros.begin(), numeros.end());
  return numeros;
}

ContreEnquete lancerContreEnquete(const QString& chemin, const Tableau& tableau, qint64 nombre) {
  ContreEnquete c;
  c.graine = generateur::graineFraiche();
  // Drawn before the project is opened, so an impossible draw throws without logging anything. The
  // logged seed allows the draw to be repeated on the same eligible interviews.
  c.numeros = tirerContreEnquete(tableau, c.graine, nombre);
  Json numeros = Json::array();
  for (qint64 n : c.numeros) numeros.push_back(n);
  FichierProjet::avec(chemin, [&](FichierProjet& f) {
    f.inscrireAction(QStringLiteral("contre_enquete"),
                     Json{{"nombre", nombre}, {"graine", c.graine}, {"numeros", std::move(numeros)}});
  });
  return c;
}

Affectations lireAffectations(FichierProjet& projet) {
  Affectations affectations;
  const std::optional<Json> element = projet.element(QStringLiteral("affectations"));
  if (!element) return affectations;
  const Json& enqueteurs = json_souple::objet(*element, "enqueteurs");
  for (const auto& [nom, entree] : enqueteurs.items()) {
    if (!entree.is_object()) continue;
    const Json* zone = json_souple::valeur(entree, "zone");
    const Json* objectif = json_souple::valeur(entree, "objectif");
    // One badly typed field drops the whole entry, not just that field.
    if (zone && !zone->is_null() && !zone->is_string()) continue;
    if (objectif && !objectif->is_null() && !objectif->is_number()) continue;
    Affectation a;
    if (zone && zone->is_string()) a.zone = json_souple::depuisUtf8(zone->get<std::string>());
    if (objectif && objectif->is_number()) a.objectif = objectifTronque(*objectif);
    affectations.emplace_back(json_souple::depuisUtf8(nom), std::move(a));
  }
  return affectations;
}

void enregistrerAffectations(FichierProjet& projet, const Affectations& affectations) {
  Json enqueteurs = Json::object();
  // Names are keys here, so a name listed twice is stored once, with its later assignment.
  for (const auto& [nom, a] : affectations)
    enqueteurs[json_souple::utf8(nom)] = Json{{"zone", json_souple::utf8(a.zone)}, {"objectif", a.objectif}};
  projet.enregistrerElement(Json{{"enqueteurs", std::move(enqueteurs)}}, QStringLiteral("affectations"),
                            QStringLiteral("affectations"));
}

void affecter(Affectations& affectations, const QString& nom, const Affectation& affectation) {
  const auto place = std::ranges::find(affectations, nom, &std::pair<QString, Affectation>::first);
  if (place != affectations.end())
    place->second = affectation;
  else
    affectations.emplace_back(nom, affectation);
}

}  // namespace qualite

}  // namespace tessamuro
