/*
 * Picks a parser from the file name's extension, drops the rows and columns that carry nothing,
 * then works out a variable name and kind for the columns that remain. The parsed table goes
 * straight from lireSelonFormat into nettoyer, which builds a new table whose headers, cells,
 * labels, categories and declared kinds share one column index. detecterColonnes relies on that
 * shared index and walks the headers, so it expects a table that nettoyer has returned. Both
 * nettoyer and lignesVides find empty rows through lignesRenseignees.
 */
#include "donnees/lecture_fichier.h"

#include "donnees/dates_import.h"
#include "donnees/erreur_import.h"
#include "donnees/import_classeur.h"
#include "donnees/lecture_csv.h"
#include "donnees/lecture_nombre.h"
#include "donnees/lecture_sas.h"
#include "donnees/lecture_spss.h"
#include "donnees/lecture_stata.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <new>

namespace tessamuro::importation {

namespace {

// The comparisons are case-sensitive and take the extension without its dot, so the caller lowers
// it first.
FichierLu lireSelonFormat(const QString& extension, const QByteArray& octets) {
  if (extension == u"csv" || extension == u"txt") return lireCsv(octets);
  if (extension == u"tsv") return lireCsv(octets, true);
  if (extension == u"xlsx") return lireXlsx(octets);
  if (extension == u"sav" || extension == u"zsav") return lireSpss(octets);
  if (extension == u"dta") return stata::lireDta(octets);
  if (extension == u"xpt" || extension == u"xport") return sas_xpt::lireXpt(octets);
  throw ErreurImport(RaisonImport::formatInconnu);
}

// The rows that hold at least one value.
std::vector<bool> lignesRenseignees(const FichierLu& lu) {
  std::vector<bool> r(static_cast<std::size_t>(lu.nombreLignes), false);
  for (const ColonneValeurs& c : lu.colonnes)
    c.parcourir([&](qsizetype i, const ColonneValeurs::Valeur&) {
      // The vector has nombreLignes entries; a cell stored past that count would write outside it.
      if (i < lu.nombreLignes) r[static_cast<std::size_t>(i)] = true;
    });
  return r;
}

using Valeur = ColonneValeurs::Valeur;
using Genre = ColonneValeurs::Genre;

// Two real numbers or two texts compare directly. Other pairs go through the text the column gives
// them, so a number and a text that read the same count as one value.
bool memeValeur(const ColonneValeurs& c, const Valeur& a, const Valeur& b) {
  if (a.genre == Genre::nombre && b.genre == Genre::nombre) return a.nombre == b.nombre;
  if (a.genre == Genre::texte && b.genre == Genre::texte) return a.texte == b.texte;
  return c.texteDe(a) == c.texteDe(b);
}

// The tests run from strongest to weakest evidence: the declared kind, the file's own categories,
// then dates, numbers and few distinct values. The first that holds decides.
QString typeDetecte(const FichierLu& lu, qsizetype colonne) {
  if (lu.types && colonne < lu.types->size() && !lu.types->at(colonne).isEmpty()) return lu.types->at(colonne);
  if (lu.modalites && colonne < lu.modalites->size() && lu.modalites->at(colonne)) return QStringLiteral("choix_unique");
  if (colonne >= lu.colonnes.size()) return QStringLiteral("texte");
  const ColonneValeurs& c = lu.colonnes[colonne];
  const qsizetype n = c.presentes();
  // Without this return a column with no value would leave the flag below true and be called a
  // date.
  if (n == 0) return QStringLiteral("texte");
  // A number's text is never a date (it has neither "/" nor a hyphen between digits).
  bool dates = true;
  // The walk has to stop at the first false, because the flag is overwritten at each cell and a
  // later date would hide the failure.
  c.parcourir([&](qsizetype, const Valeur& v) {
    dates = v.genre == Genre::texte && lireDate(v.texte).has_value();
    return dates;
  });
  if (dates) return QStringLiteral("date");
  // At least 0.9 n numbers: past 0.1 n failures the answer is known.
  qsizetype echecs = 0;
  bool nombre = true;
  c.parcourir([&](qsizetype, const Valeur& v) {
    if (v.genre == Genre::nombre || v.genre == Genre::entier) return true;
    if (v.genre == Genre::texte && lireNombreExact(v.texte)) return true;
    // With n = 10, one failure leaves 9, which is not below 9, and the column is still a number; a
    // second leaves 8 and ends the walk.
    if (static_cast<double>(n - ++echecs) < 0.9 * static_cast<double>(n)) nombre = false;
    return nombre;
  });
  if (nombre) return QStringLiteral("nombre");
  // Distinct values, counted up to 13.
  QList<Valeur> distinctes;
  c.parcourir([&](qsizetype, const Valeur& v) {
    // The linear search stays cheap because the walk ends once a 13th distinct value is added.
    if (std::none_of(distinctes.begin(), distinctes.end(), [&](const Valeur& d) { return memeValeur(c, d, v); }))
      distinctes.append(v);
    return distinctes.size() <= 12;
  });
  const qsizetype d = distinctes.size();
  // One or two distinct values make a choice whatever n is. From 3 to 12 they must repeat enough:
  // for n = 10, 5 distinct values pass (10 is not above 10) and 6 give text.
  if (d > 12 || (d > 2 && 2 * d > n)) return QStringLiteral("texte");
  return QStringLiteral("choix_unique");
}

// The first match in the list wins, ignoring case. The pointer returned points into `variables`
// and lives no longer than that list.
const Variable* variableNommee(const QString& entete, const QList<Variable>& variables) {
  const QString cle = rogner(entete).toLower();
  // An empty key would match the first variable whose label is blank.
  if (cle.isEmpty()) return nullptr;
  for (const Variable& v : variables)
    if (v.nom.toLower() == cle || rogner(v.libelle).toLower() == cle) return &v;
  return nullptr;
}

}  // namespace

FichierLu lireFichier(const QString& nomFichier, const QByteArray& octets) {
  if (octets.size() > tailleFichierMax) throw ErreurImport(RaisonImport::tropGros);
  const QString nom = nomFichier.toLower();
  // Without a dot lastIndexOf gives -1, so the whole name is taken as the extension: a file named
  // "csv" is read as CSV.
  const QString extension = nom.mid(nom.lastIndexOf(QLatin1Char('.')) + 1);
  try {
    // The cleaning runs inside the try as well, so running out of memory there is also reported as
    // tropGros.
    return nettoyer(lireSelonFormat(extension, octets));
  } catch (const ErreurTailleImport&) {
    throw ErreurImport(RaisonImport::tropGros);
  } catch (const std::bad_alloc&) {
    // A file within the limit whose table does not fit in memory.
    throw ErreurImport(RaisonImport::tropGros);
  }
}

FichierLu nettoyer(FichierLu lu) {
  // Rows without any value go, unless they are cases; the text readers keep
  // none, so the columns are made again only when some are there.
  if (!lu.casComplets) {
    const std::vector<bool> renseignees = lignesRenseignees(lu);
    if (std::find(renseignees.begin(), renseignees.end(), false) != renseignees.end()) {
      // Old row index to new one, -1 for a dropped row: filled, empty, filled gives 0, -1, 1 and n
      // = 2.
      std::vector<qsizetype> nouvelle(renseignees.size(), -1);
      qsizetype n = 0;
      for (std::size_t i = 0; i < renseignees.size(); ++i)
        if (renseignees[i]) nouvelle[i] = n++;
      for (ColonneValeurs& c : lu.colonnes)
        c = c.recopier([&](qsizetype i) { return i < lu.nombreLignes ? nouvelle[static_cast<std::size_t>(i)] : -1; });
      // Changed only after the columns are copied, since the lambda above compares against the old
      // count.
      lu.nombreLignes = n;
    }
  }
  const qsizetype largeur = lu.largeur();
  QList<qsizetype> gardees;
  // Headers and columns may differ in number, hence the bound check on each list.
  for (qsizetype j = 0; j < largeur; ++j)
    if ((j < lu.entetes.size() && !blanc(lu.entetes[j])) || (j < lu.colonnes.size() && !lu.colonnes[j].vide()))
      gardees.append(j);
  if (gardees.isEmpty() || lu.nombreLignes == 0) throw ErreurImport(RaisonImport::vide);
  // The rows, padded to the columns kept, must not make a table past what
  // was read: a header of 2,000 columns over a million rows of one value
  // would be two billion cells from 2 MB.
  const double cellules = static_cast<double>(lu.nombreLignes) * static_cast<double>(gardees.size());
  // The product is taken in double, where it cannot overflow as a 64-bit integer could.
  if (cellules > static_cast<double>(multipleTable) * static_cast<double>(lu.octetsLus) + reserveTable)
    throw ErreurImport(RaisonImport::tropGros);

  FichierLu net;
  net.titre = std::move(lu.titre);
  net.casComplets = lu.casComplets;
  net.nombreLignes = lu.nombreLignes;
  net.octetsLus = lu.octetsLus;
  net.entetes.reserve(gardees.size());
  net.colonnes.reserve(gardees.size());
  for (qsizetype j : gardees) {
    net.entetes.append(j < lu.entetes.size() ? rogner(lu.entetes[j]) : QString());
    // Each index occurs once in gardees, so no column is moved from twice.
    net.colonnes.append(j < lu.colonnes.size() ? std::move(lu.colonnes[j]) : ColonneValeurs());
  }
  if (lu.libelles) {
    QStringList libelles;
    for (qsizetype j : gardees) libelles.append(j < lu.libelles->size() ? lu.libelles->at(j) : QString());
    net.libelles = libelles;
  }
  if (lu.modalites) {
    QList<std::optional<QList<Modalite>>> modalites;
    for (qsizetype j : gardees) modalites.append(j < lu.modalites->size() ? lu.modalites->at(j) : std::nullopt);
    net.modalites = modalites;
  }
  if (lu.types) {
    QStringList types;
    for (qsizetype j : gardees) types.append(j < lu.types->size() ? lu.types->at(j) : QString());
    net.types = types;
  }
  return net;
}

// After cleaning, only a table with casComplets can still have such rows.
qsizetype lignesVides(const FichierLu& lu) {
  const std::vector<bool> renseignees = lignesRenseignees(lu);
  return std::count(renseignees.begin(), renseignees.end(), false);
}

QList<ColonneDetectee> detecterColonnes(const FichierLu& lu, const QList<Variable>& variables,
                                        const std::function<bool(const QString&)>& nomPris) {
  // Names such as "q3" or "q3_age" are reserved: a header "Q3 Âge" is proposed as "col_q3_age".
  static const QRegularExpression reserve(QStringLiteral(R"(^q\d+(_.*)?$)"));
  QList<ColonneDetectee> colonnes;
  QSet<QString> donnes;
  for (qsizetype j = 0; j < lu.entetes.size(); ++j) {
    ColonneDetectee c;
    c.entete = lu.entetes[j];
    const QString libelle = lu.libelles && j < lu.libelles->size() ? rogner(lu.libelles->at(j)) : QString();
    c.libelle = libelle.isEmpty() ? c.entete : libelle;
    c.type = typeDetecte(lu, j);
    if (const Variable* v = variableNommee(c.entete, variables)) {
      c.nom = v->nom;
      c.type = v->type;
      c.existante = *v;
    } else {
      QString base = nomDeVariable(c.entete, static_cast<int>(j + 1));
      if (reserve.match(base.trimmed()).hasMatch()) base = QStringLiteral("col_") + base;
      c.nom = base;
      // If "age" is taken, "age_2" is tried, then "age_3", until a name is free both in this file
      // and in the project. `nomPris` may be an empty function.
      for (int k = 2; donnes.contains(c.nom) || (nomPris && nomPris(c.nom)); ++k)
        c.nom = base + QLatin1Char('_') + QString::number(k);
    }
    // Names of matched variables are recorded too, so a later new column cannot be given one of
    // them.
    donnes.insert(c.nom);
    colonnes.append(std::move(c));
  }
  return colonnes;
}

QString nomDeVariable(const QString& entete, int numero) {
  // The two strings pair by position and must keep the same length.
  static const QString accents = QStringLiteral("àâäáãåçéèêëíìîïñóòôöõúùûüýÿ");
  static const QString sans = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyy");
  const QString t = rogner(entete).toLower();
  QString nom;
  // "Âge (années)" becomes "age_annees_" here: the space and the parenthesis share one "_", and
  // the last one is removed below.
  for (qsizetype i = 0; i < t.size(); ++i) {
    QChar c = t[i];
    // A character outside the basic plane is one character, one "_".
    if (c.isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) ++i;
    if (const qsizetype k = accents.indexOf(c); k >= 0) c = sans[k];
    const bool garde = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    if (garde) nom.append(c);
    else if (!nom.endsWith(QLatin1Char('_'))) nom.append(QLatin1Char('_'));
  }
  if (nom.startsWith(QLatin1Char('_'))) nom.remove(0, 1);
  if (nom.endsWith(QLatin1Char('_'))) nom.chop(1);
  if (nom.size() > 32) {
    // The cut can fall just after a "_", so the end is trimmed again.
    nom.truncate(32);
    if (nom.endsWith(QLatin1Char('_'))) nom.chop(1);
  }
  if (nom.isEmpty()) return QStringLiteral("colonne_") + QString::number(numero);
  if (nom[0].isDigit()) nom.prepend(QStringLiteral("v_"));
  return nom;
}

}  // namespace tessamuro::importation
