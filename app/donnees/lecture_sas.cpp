#include "donnees/lecture_sas.h"

#include "donnees/dates_import.h"
#include "systeme/decodage.h"
#include "donnees/erreur_import.h"
#include "donnees/textes_partages.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tessamuro::sas_xpt {

namespace {

constexpr qsizetype tailleEnregistrement = 80;
constexpr QByteArrayView prefixeEntete = "HEADER RECORD*******";

enum class Temps { aucun, jour, moment, heure };

struct Variable {
  bool numerique = false;
  qsizetype longueur = 0;
  qsizetype position = 0;
  QString nom, libelle, format;
  Temps temps = Temps::aucun;
};

// The header words of one version of the format.
struct Version {
  bool v8 = false;
  QByteArrayView membre, descripteurs, observations;
};

[[noreturn]] void illisible() { throw ErreurImport(RaisonImport::illisible); }

QByteArrayView morceau(QByteArrayView octets, qsizetype debut, qsizetype n) {
  if (debut < 0 || n < 0 || debut > octets.size() || n > octets.size() - debut) illisible();
  return octets.sliced(debut, n);
}

// A header text: Latin-1, trailing spaces removed.
QString texte(QByteArrayView octets, qsizetype debut, qsizetype n) {
  QByteArrayView v = morceau(octets, debut, n);
  while (!v.isEmpty() && v.back() == ' ') v.chop(1);
  return QString::fromLatin1(v);
}

// A data or label text: trailing spaces and NULs removed; UTF-8, or
// Windows-1252 when it is not valid UTF-8.
QString chaine(QByteArrayView v) {
  while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\0')) v.chop(1);
  return decodage::utf8OuWindows1252(v);
}

// A header number: a whole number in decimal, spaces around it allowed.
qint64 nombreEntete(QByteArrayView octets, qsizetype debut, qsizetype n) {
  bool ok = false;
  const qint64 x = texte(octets, debut, n).trimmed().toLongLong(&ok);
  if (!ok) illisible();
  return x;
}

bool entete(QByteArrayView octets, qsizetype debut, QByteArrayView mot) {
  if (octets.size() - debut < 48) return false;
  const QByteArrayView v = octets.sliced(debut, 48);
  return v.startsWith(prefixeEntete) && v.sliced(prefixeEntete.size()).startsWith(mot);
}

qint16 i16(QByteArrayView v, qsizetype p) {
  return static_cast<qint16>((static_cast<unsigned char>(v[p]) << 8) | static_cast<unsigned char>(v[p + 1]));
}

// What a number of this format counts: days since 1960-01-01, seconds since
// 1960-01-01 00:00, or seconds since midnight; the format's name as written,
// or without its digits and points.
Temps tempsDe(const QString& format) {
  static const QSet<QString> jours = {
      "DATE", "DDMMYY", "MMDDYY", "YYMMDD", "E8601DA", "B8601DA", "WEEKDATE",
      "WORDDATE", "MONYY", "DAY", "JULIAN", "EURDFDD", "NLDATE", "DATE9"};
  static const QSet<QString> moments = {"DATETIME", "DATEAMPM", "E8601DT", "B8601DT", "E8601DZ", "B8601DZ",
                                        "IS8601DT", "IS8601DZ", "MDYAMPM", "NLDATM", "DTDATE"};
  static const QSet<QString> heures = {"TIME", "TOD", "HHMM", "TIMEAMPM", "E8601TM", "B8601TM",
                                       "E8601TZ", "B8601TZ", "IS8601TM", "IS8601TZ", "HOUR", "MMSS", "NLTIME"};
  QString sans = format;
  sans.remove(QRegularExpression(QStringLiteral("[0-9.]")));
  for (const QString& f : {format, sans}) {
    if (jours.contains(f)) return Temps::jour;
    if (moments.contains(f)) return Temps::moment;
    if (heures.contains(f)) return Temps::heure;
  }
  return Temps::aucun;
}

qsizetype arrondiEnregistrement(qsizetype position, qsizetype origine) {
  const qsizetype ecart = position - origine;
  return origine + (ecart + tailleEnregistrement - 1) / tailleEnregistrement * tailleEnregistrement;
}

QList<Variable> lireDescripteurs(QByteArrayView octets, const Version& version, qsizetype& position) {
  const qint64 taille = nombreEntete(octets, 314, 4);
  const qint64 nombre = nombreEntete(octets, 608, 10);
  // A descriptor holds at least the fields read here; smaller ones would
  // overlap, and a huge count of them could create variables from nothing.
  if (taille < (version.v8 ? 120 : 88) || nombre < 0) illisible();
  if (nombre > (octets.size() - 640) / taille) illisible();
  QList<Variable> vars;
  for (qint64 i = 0; i < nombre; ++i) {
    const QByteArrayView d = morceau(octets, 640 + i * taille, taille);
    Variable v;
    v.numerique = i16(d, 0) == 1;
    v.longueur = i16(d, 4);
    if (v.longueur < 0) illisible();
    // Values follow each other in the order of the variables. The position
    // stored in the descriptor is not used: SAS writes there the place of the
    // value in its own data set, where numbers come first, not in the file.
    v.position = vars.isEmpty() ? 0 : vars.back().position + vars.back().longueur;
    v.nom = texte(d, 8, 8);
    v.libelle = chaine(d.sliced(16, 40));
    v.format = texte(d, 56, 8).toUpper();
    if (version.v8) {
      const QString nomLong = texte(d, 88, 32);
      if (!nomLong.isEmpty()) v.nom = nomLong;
    }
    if (v.numerique) v.temps = tempsDe(v.format);
    vars.append(std::move(v));
  }
  position = arrondiEnregistrement(640 + nombre * taille, 640);
  return vars;
}

// Version 8/9 labels longer than the 40 bytes of a descriptor, and names.
void lireLibellesLongs(QByteArrayView octets, QList<Variable>& vars, qsizetype& position) {
  const bool v9 = entete(octets, position, "LABELV9");
  if (!v9 && !entete(octets, position, "LABELV8")) return;
  const QString compte = texte(octets, position + 48, 10).trimmed();
  const qint64 nombre = compte.isEmpty() ? 0 : nombreEntete(octets, position + 48, 10);
  qsizetype p = position + tailleEnregistrement;
  for (qint64 i = 0; i < nombre; ++i) {
    const QByteArrayView tete = morceau(octets, p, v9 ? 10 : 6);
    const qint16 numero = i16(tete, 0);
    const qint16 longueurNom = i16(tete, 2);
    const qint16 longueurLibelle = i16(tete, 4);
    p += tete.size();
    const QString nom = chaine(morceau(octets, p, longueurNom));
    p += longueurNom;
    const QString libelle = chaine(morceau(octets, p, longueurLibelle));
    p += longueurLibelle;
    if (v9) {
      const qint16 formats = i16(tete, 6), informats = i16(tete, 8);
      morceau(octets, p, qsizetype{formats} + informats);
      p += qsizetype{formats} + informats;
    }
    if (numero >= 1 && numero <= vars.size()) {
      Variable& v = vars[numero - 1];
      if (!nom.isEmpty()) v.nom = nom;
      v.libelle = libelle;
    }
  }
  position = arrondiEnregistrement(p, 0);
}

// The special missing values ._ and .A to .Z: their code ("._", ".A"), or
// an empty text for "." and any number.
QString codeManquant(QByteArrayView valeur) {
  if (valeur.isEmpty() || !std::all_of(valeur.begin() + 1, valeur.end(), [](char c) { return c == 0; })) return {};
  const char c = valeur[0];
  if (c == '_' || (c >= 'A' && c <= 'Z')) return QStringLiteral(".") + QLatin1Char(c);
  return {};
}

// The text of a value, empty for none.
QString texte(const Variable& v, QByteArrayView valeur) {
  if (!v.numerique) return chaine(valeur);
  const auto x = nombreIbm(valeur);
  if (!x) return v.temps == Temps::aucun ? codeManquant(valeur) : QString();
  static const QDate origine(1960, 1, 1);
  std::optional<QString> t;
  if (v.temps == Temps::moment) t = importation::dateHeureApres(origine, *x);
  else if (v.temps == Temps::heure) t = importation::heureDe(*x);
  return t ? *t : importation::jourOuNombre(*x, v.temps == Temps::jour);
}

bool blanc(QByteArrayView v) {
  return std::all_of(v.begin(), v.end(), [](char c) { return c == ' '; });
}

FichierLu lire(QByteArrayView octets) {
  Version version;
  if (octets.size() >= 48 && entete(octets, 0, "LIBV8"))
    version = {true, "MEMBV8", "NAMSTV8", "OBSV8"};
  else if (octets.size() >= 48 && entete(octets, 0, "LIBRARY"))
    version = {false, "MEMBER", "NAMESTR", "OBS"};
  else
    throw ErreurImport(RaisonImport::formatInconnu);
  if (!entete(octets, 240, version.membre) || !entete(octets, 560, version.descripteurs)) illisible();

  qsizetype position = 0;
  QList<Variable> vars = lireDescripteurs(octets, version, position);
  if (version.v8) lireLibellesLongs(octets, vars, position);
  if (!entete(octets, position, version.observations)) illisible();

  qsizetype longueur = 0;
  for (const Variable& v : vars) longueur = std::max(longueur, v.position + v.longueur);
  if (longueur == 0) throw ErreurImport(RaisonImport::vide);

  // The data runs to the next data set's member header, or to the end.
  const qsizetype debut = position + tailleEnregistrement;
  qsizetype fin = debut;
  while (octets.size() - fin >= tailleEnregistrement && !entete(octets, fin, version.membre))
    fin += tailleEnregistrement;
  if (octets.size() - fin < tailleEnregistrement) fin = std::max(debut, octets.size());
  const QByteArrayView donnees = morceau(octets, debut, fin - debut);
  qsizetype nombre = donnees.size() / longueur;
  // The last record is padded with spaces: observations made only of them
  // at the end are padding, not rows.
  while (nombre > 0 && blanc(donnees.sliced((nombre - 1) * longueur, longueur))) --nombre;

  importation::BudgetLecture budget(octets.size());
  budget.construire(importation::coutColonne * vars.size() + importation::coutLignes(nombre));
  FichierLu lu;
  lu.casComplets = true;
  lu.nombreLignes = nombre;
  lu.octetsLus = octets.size();
  // The data set's label: 40 bytes of the second member descriptor record
  // (the one at 480), after its date and 16 spaces.
  lu.titre = chaine(morceau(octets, 512, 40)).trimmed();
  lu.libelles.emplace();
  lu.types.emplace();
  for (const Variable& v : vars) {
    lu.entetes.append(v.nom);
    lu.libelles->append(v.libelle);
    lu.types->append(v.temps == Temps::moment || v.temps == Temps::heure ? QStringLiteral("texte") : QString());
  }
  // Variables of no bytes hold nothing, whatever the number of observations:
  // the cleaning weighs the table they would make against the bytes.
  const auto n = static_cast<std::size_t>(vars.size());
  std::vector<TextesParOctets> textes(n, TextesParOctets(n));
  lu.colonnes.resize(vars.size());
  qint64 pris = 0;
  for (qsizetype r = 0; r < nombre; ++r) {
    const QByteArrayView observation = donnees.sliced(r * longueur, longueur);
    for (std::size_t i = 0; i < n; ++i) {
      const Variable& v = vars[static_cast<qsizetype>(i)];
      if (v.longueur == 0) continue;
      ColonneValeurs& colonne = lu.colonnes[static_cast<qsizetype>(i)];
      const QByteArrayView valeur = observation.sliced(v.position, v.longueur);
      if (v.numerique && v.temps == Temps::aucun) {
        if (const auto x = nombreIbm(valeur)) {
          pris += colonne.ajouterNombre(r, *x);
          continue;
        }
      }
      const QString t = textes[i].texte(std::string_view(valeur.data(), static_cast<std::size_t>(valeur.size())),
                                        [&] { return texte(v, valeur); });
      if (!t.isEmpty()) pris += colonne.ajouterCellule(r, t);
    }
    if (pris > 1 << 20) {
      budget.construire(pris);
      pris = 0;
    }
  }
  budget.construire(pris);
  for (ColonneValeurs& c : lu.colonnes) c.finir();
  // Special missing values met become non-response categories of their
  // number, labelled with their code (transport files carry no labels).
  lu.modalites.emplace();
  for (qsizetype i = 0; i < vars.size(); ++i) {
    std::optional<QList<Modalite>> modalites;
    const Variable& v = vars[i];
    if (v.temps == Temps::moment || v.temps == Temps::heure) lu.colonnes[i] = importation::memeNotation(lu.colonnes[i]);
    if (v.numerique && v.temps == Temps::aucun) {
      QStringList codes;
      lu.colonnes[i].parcourir([&](qsizetype, const ColonneValeurs::Valeur& c) {
        if (c.genre == ColonneValeurs::Genre::texte && c.texte.startsWith(u'.') && !codes.contains(c.texte))
          codes.append(c.texte.toString());
      });
      std::sort(codes.begin(), codes.end());
      for (const QString& code : codes) {
        if (!modalites) modalites.emplace();
        modalites->append({code, code, true});
      }
      if (modalites) (*lu.types)[i] = QStringLiteral("nombre");
    }
    lu.modalites->append(std::move(modalites));
  }
  return lu;
}

}  // namespace

std::optional<double> nombreIbm(QByteArrayView octets) {
  if (octets.isEmpty()) return std::nullopt;
  const auto premier = static_cast<unsigned char>(octets[0]);
  const bool restesNuls = std::all_of(octets.begin() + 1, octets.end(), [](char c) { return c == 0; });
  if (restesNuls && (premier == '.' || premier == '_' || (premier >= 'A' && premier <= 'Z'))) return std::nullopt;
  if (restesNuls && premier == 0) return 0.0;
  std::uint64_t mantisse = 0;
  for (qsizetype k = 1; k < 8; ++k)
    mantisse = (mantisse << 8) | (k < octets.size() ? static_cast<unsigned char>(octets[k]) : 0);
  const int exposant = (premier & 0x7F) - 64;
  // 0.f × 16^e = f × 2^(4e - 56), scaled exactly by ldexp after one rounding of f.
  const double valeur = std::ldexp(static_cast<double>(mantisse), 4 * exposant - 56);
  return (premier & 0x80) ? -valeur : valeur;
}

FichierLu lireXpt(QByteArrayView octets) {
  try {
    return lire(octets);
  } catch (const std::out_of_range&) {
    throw ErreurImport(RaisonImport::illisible);
  } catch (const std::invalid_argument&) {
    throw ErreurImport(RaisonImport::illisible);
  }
}

}  // namespace tessamuro::sas_xpt
