/*
 * Packs a data export as a ZIP holding a CSV and an R or SAS program that reads it back with its
 * labels, dates and non-response codes. Columns are first given plain, unique names, and both the
 * CSV and the program are made from that renamed plan, since the program refers to columns by
 * those names. Non-responses become NA in R and special missing values in SAS, whose letters come
 * from lettresManquantes. cle gives the text form under which codes are compared and written into
 * the programs.
 */
#include "donnees/scripts.h"

#include "donnees/export_csv.h"
#include "systeme/ecriture_zip.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace tessamuro::scripts {

namespace {

// The longest variable name that SAS and Stata accept.
constexpr qsizetype kLongueurMax = 32;

// Paired by position with kSansAccent: the letter at index i here is replaced by the one at index
// i there, so both strings must keep the same length and order.
const QString& accentues() {
  static const QString t = QStringLiteral("àâäáãåçéèêëíìîïñóòôöõúùûüýÿœæÀÂÄÁÃÅÇÉÈÊËÍÌÎÏÑÓÒÔÖÕÚÙÛÜÝŸŒÆ");
  return t;
}
// One plain letter for each accented one, ligatures included: œ gives o and æ gives a.
constexpr char kSansAccent[] = "aaaaaaceeeeiiiinooooouuuuyyoaAAAAAACEEEEIIIINOOOOOUUUUYYOA";

// The name, or one cut to leave room for "_2", "_3"… that `pris` does not hold
// yet (without regard to case); `pris` gets it.
QString libre(const QString& nom, QSet<QString>& pris) {
  // Each try starts again from the original name, so suffixes do not pile up. A taken name of 32
  // characters is cut to 30 before "_2", and to 29 before "_10". The set holds lower-case forms
  // because SAS does not tell Age from age.
  QString r = nom;
  for (int n = 2; pris.contains(r.toLower()); ++n) {
    const QString fin = QLatin1Char('_') + QString::number(n);
    r = nom.left(kLongueurMax - fin.size()) + fin;
  }
  pris.insert(r.toLower());
  return r;
}

bool reserveStata(const QString& nom) {
  static const QSet<QString> mots = {"_all", "_b",     "byte", "_coef", "_cons",  "double", "float",
                                     "if",   "in",     "int",  "long",  "_n",     "_N",     "_pi",
                                     "_pred", "_rc",   "_skip", "strL", "using",  "with"};
  // The comparison keeps case, as Stata does: "if" is reserved, "If" is not.
  if (mots.contains(nom)) return true;
  // str1 to str2045, the fixed-width string types.
  if (!nom.startsWith(QLatin1String("str")) || nom.size() < 4 || nom.size() > 7 || nom.at(3) == u'0') return false;
  bool ok = false;
  const int n = nom.mid(3).toInt(&ok);
  // Writing the number back and comparing rejects forms that toInt accepts but that are not such a
  // type name, such as a sign before the digits.
  return ok && n >= 1 && n <= 2045 && nom.mid(3) == QString::number(n);
}

}  // namespace

// Leaves only ASCII letters, digits and underscores, so the length in characters is also the
// length in bytes. "Âge (années)" becomes "Age__annees_", and "2e" becomes "v_2e". Different names
// can end up the same; noms separates them.
QString nomSimple(const QString& nom) {
  QString r;
  r.reserve(nom.size());
  for (qsizetype i = 0; i < nom.size(); ++i) {
    QChar c = nom.at(i);
    // A character outside the basic plane takes two UTF-16 units; both are consumed here so that
    // it gives one underscore, not two.
    if (c.isHighSurrogate() && i + 1 < nom.size() && nom.at(i + 1).isLowSurrogate()) {
      ++i;
      r += u'_';
      continue;
    }
    if (const qsizetype place = accentues().indexOf(c); place >= 0) c = QLatin1Char(kSansAccent[place]);
    const char16_t u = c.unicode();
    const bool garde = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    r += garde ? c : QChar(u'_');
  }
  // A name cannot be empty or start with a digit. The prefix goes in before the cut, so the result
  // still fits the limit.
  if (r.isEmpty() || (r.front() >= u'0' && r.front() <= u'9')) r.prepend(QStringLiteral("v_"));
  return r.left(kLongueurMax);
}

// One name per column, in column order, which renomme relies on. The first column to claim a name
// keeps it: "Âge" then "age" gives "Age" and "age_2".
QStringList noms(const PlanExport& plan) {
  QStringList r;
  QSet<QString> pris;
  for (const ColonneExport& c : plan.colonnes) r << libre(nomSimple(c.nom), pris);
  return r;
}

QStringList nomsStata(const PlanExport& plan) {
  // All the unreserved names are registered before any reserved one is changed, so a column that
  // already has a valid name keeps it. With columns "if" and "v_if", the second is untouched and
  // the first becomes "v_if_2".
  QStringList r = noms(plan);
  QSet<QString> pris;
  for (const QString& n : r)
    if (!reserveStata(n)) pris.insert(n.toLower());
  for (QString& n : r)
    if (reserveStata(n)) n = libre((QStringLiteral("v_") + n).left(kLongueurMax), pris);
  return r;
}

namespace {

// Every line break a space: a title or a label stays on its line.
QString surUneLigne(QString texte) {
  // The CR LF pair is replaced first, otherwise it would leave two spaces.
  return texte.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
}

QString titreOuDefaut(const QString& titre) {
  return titre.isEmpty() ? QStringLiteral("Données") : surUneLigne(titre);
}

bool estNombre(const ValeurExport& v) {
  return std::holds_alternative<qint64>(v) || std::holds_alternative<double>(v);
}

// The plan under the plain names.
PlanExport renomme(const PlanExport& plan, const QStringList& noms) {
  // Works on a copy, so the caller's plan keeps its own names; `noms` must hold at least one name
  // per column.
  PlanExport r = plan;
  for (qsizetype i = 0; i < r.colonnes.size(); ++i) r.colonnes[i].nom = noms[i];
  return r;
}

// The backticks are needed because a plain name may still not be a valid bare name in R, such as
// one starting with an underscore or the word "if".
QString colonneR(const QString& nom) { return QStringLiteral("donnees$`") + nom + u'`'; }

bool nonReponse(const ColonneExport& c, const ValeurExport& v) {
  return std::any_of(c.manquantes.cbegin(), c.manquantes.cend(), [&](const ValeurExport& m) { return memeValeur(m, v); });
}

// The levels of a labelled column: its labelled codes in label order, then
// the other values met, in row order; never a non-response, which R reads
// as NA.
QList<ValeurExport> niveaux(const ColonneExport& c) {
  QList<ValeurExport> r;
  QSet<QString> vus;
  // Non-responses are marked as seen from the start, which keeps them out of both loops below.
  for (const ValeurExport& m : c.manquantes) vus.insert(cle(m));
  for (const LibelleCode& l : c.libelles)
    if (!vus.contains(cle(l.code))) {
      vus.insert(cle(l.code));
      r << l.code;
    }
  for (const ValeurExport& v : c.valeurs) {
    if (std::holds_alternative<std::monostate>(v)) continue;
    const QString k = cle(v);
    if (vus.contains(k)) continue;
    vus.insert(k);
    r << v;
  }
  return r;
}

QString libelleDe(const ColonneExport& c, const ValeurExport& v) {
  for (const LibelleCode& l : c.libelles)
    if (memeValeur(l.code, v)) return l.libelle;
  // A value without a label is shown as its own text, so every level gets a label.
  return cle(v);
}

// The CSV and the script go into the same folder of the archive, as the R script opens
// "donnees.csv" by its bare name.
QByteArray paquet(const QString& dossier, const QByteArray& csv, const QString& script, const QByteArray& contenu,
                  const QDateTime& quand) {
  return ecriture_zip::ecrireZip({{dossier + QStringLiteral("/donnees.csv"), csv},
                                  {dossier + u'/' + script, contenu}},
                                 quand);
}

// The byte length of the longest row of the CSV, a row ending at CR LF.
qsizetype ligneLaPlusLongue(const QByteArray& csv) {
  qsizetype plus = 0, debut = 0;
  for (qsizetype i = csv.indexOf("\r\n"); i >= 0; i = csv.indexOf("\r\n", debut)) {
    plus = std::max(plus, i - debut);
    debut = i + 2;
  }
  // What follows the last CR LF counts too, for a text that does not end with one.
  return std::max(plus, csv.size() - debut);
}

// The SAS width of a column: its longest value as the CSV holds it.
qsizetype largeurSas(const ColonneExport& c) {
  // Counted in UTF-8 bytes, as SAS measures character widths: "é" takes 2. It starts at 1 so that
  // an empty column still gets a valid width, and 32767 is the longest character variable SAS
  // allows.
  qsizetype largeur = 1;
  for (const ValeurExport& v : c.valeurs)
    if (!std::holds_alternative<std::monostate>(v)) largeur = std::max(largeur, cle(v).toUtf8().size());
  return std::min<qsizetype>(largeur, 32767);
}

}  // namespace

namespace {

// The letter a code names: ".a" or ".A" 1 … 26, "._" 27; else 0.
int lettreNommee(const ValeurExport& code) {
  const QString* t = std::get_if<QString>(&code);
  if (!t || t->size() != 2 || t->at(0) != u'.') return 0;
  const char16_t c = t->at(1).unicode();
  if (c >= u'a' && c <= u'z') return c - u'a' + 1;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 1;
  return c == u'_' ? 27 : 0;
}

}  // namespace

// Gives each non-response code a letter number from 1 to `lettres`, or 0 when none is left. Codes
// that name a letter are served first, then the others take the lowest free ones: 98, ".a", 99
// gives 2, 1, 3. Equal codes share one result.
QList<int> lettresManquantes(const ColonneExport& colonne, int lettres) {
  const QList<ValeurExport>& codes = colonne.manquantes;
  QList<int> r(codes.size(), 0);
  // Indexed by letter number, so slot 0 is not used.
  QList<bool> prise(lettres + 1, false);
  // The index of the first code equal to codes[i], which is i itself when it is not a repeat.
  auto premier = [&](qsizetype i) {
    for (qsizetype k = 0; k < i; ++k)
      if (memeValeur(codes[k], codes[i])) return k;
    return i;
  };
  for (qsizetype i = 0; i < codes.size(); ++i)
    if (const int l = lettreNommee(codes[i]); l > 0 && l <= lettres && premier(i) == i && !prise[l]) {
      r[i] = l;
      prise[l] = true;
    }
  int libre = 1;
  for (qsizetype i = 0; i < codes.size(); ++i) {
    if (r[i] > 0) continue;
    if (const qsizetype k = premier(i); k < i) {
      r[i] = r[k];
      continue;
    }
    while (libre <= lettres && prise[libre]) ++libre;
    // Goes on rather than stopping, because a later repeat of a served code must still receive its
    // letter: with one letter, 98, 99, 98 gives 1, 0, 1.
    if (libre > lettres) continue;
    r[i] = libre;
    prise[libre] = true;
  }
  return r;
}

// Expects a number from 1 to 27: 1 gives ".A", 26 gives ".Z" and 27 gives "._".
QString manquanteSas(int lettre) {
  return lettre == 27 ? QStringLiteral("._") : QStringLiteral(".") + QChar(u'A' + lettre - 1);
}

// The original code is added in brackets because the SAS table holds only the letter: 98 labelled
// "Refus" gives "Refus (98)". A code that itself names a letter is not repeated.
QString libelleManquante(const ColonneExport& colonne, const ValeurExport& code) {
  for (const LibelleCode& l : colonne.libelles)
    if (memeValeur(l.code, code))
      return lettreNommee(code) ? l.libelle : l.libelle + QStringLiteral(" (") + cle(code) + u')';
  return cle(code);
}

QString cle(const ValeurExport& valeur) {
  // A whole real is written like an integer, 3.0 as "3", so both forms give the same key. The
  // bound keeps the conversion to qint64 exact.
  if (auto* x = std::get_if<double>(&valeur); x && std::isfinite(*x) && *x == std::trunc(*x) && std::abs(*x) < 1e15)
    return QString::number(qint64(*x));
  return exportation::enTexte(valeur);
}

QString litteralR(const QString& texte) {
  // Backslashes are doubled first; done later, this would also double those added before quotes
  // and line breaks.
  QString r = texte;
  r.replace(u'\\', QStringLiteral("\\\\"))
      .replace(u'"', QStringLiteral("\\\""))
      .replace(u'\n', QStringLiteral("\\n"))
      .replace(u'\r', QStringLiteral("\\r"));
  return u'"' + r + u'"';
}

// Single quotes keep SAS from interpreting & and % in the text. An apostrophe is doubled: l'an
// gives 'l''an'.
QString litteralSas(const QString& texte) {
  QString r = surUneLigne(texte);
  r.replace(u'\'', QStringLiteral("''"));
  return u'\'' + r + u'\'';
}

namespace {

// The special missing values of one column of the SAS bundle: its
// non-response codes and their letters; none for a text.
struct LettresSas {
  // Points into the plan given to lettresSas, which must outlive this object and keep its columns
  // in place.
  const ColonneExport* colonne = nullptr;
  QList<int> lettres;
  bool servies = false;  // some code has a letter
  // The letter of a non-response (0 for the plain missing value), -1 for
  // any other value.
  int de(const ValeurExport& v) const {
    // A text column has no letters, so its codes count as ordinary values here.
    if (lettres.isEmpty() || std::holds_alternative<std::monostate>(v)) return -1;
    for (qsizetype k = 0; k < lettres.size(); ++k)
      if (memeValeur(colonne->manquantes[k], v)) return lettres[k];
    return -1;
  }
};

std::vector<LettresSas> lettresSas(const PlanExport& plan) {
  std::vector<LettresSas> r(std::size_t(plan.colonnes.size()));
  for (qsizetype i = 0; i < plan.colonnes.size(); ++i) {
    const ColonneExport& c = plan.colonnes[i];
    LettresSas& l = r[std::size_t(i)];
    l.colonne = &c;
    if (c.genre == GenreColonne::texte) continue;
    l.lettres = lettresManquantes(c, 27);
    l.servies = l.lettres.count(0) < l.lettres.size();
  }
  return r;
}

}  // namespace

// Expects the columns to have their plain names already, as they go into the R code without
// escaping. For each column the steps are: non-responses to NA, then factor or date, then
// attributes.
QByteArray scriptR(const PlanExport& plan, const QString& titre) {
  QStringList l;
  l << QStringLiteral("# ") + titreOuDefaut(titre) + QStringLiteral(" : exportées par Tessamuro.")
    << QStringLiteral("# Ouvrez ce script dans R ou RStudio, depuis le dossier où il se")
    << QStringLiteral("# trouve (Session > Set Working Directory > To Source File Location),")
    << QStringLiteral("# puis exécutez-le. Il crée le tableau « donnees ».") << QString()
    << QStringLiteral("donnees <- read.csv(\"donnees.csv\", fileEncoding = \"UTF-8-BOM\",");
  // Texts and dates are read as typed: codes "01", "02" keep their zero.
  QStringList classes;
  bool texte = false;
  for (const ColonneExport& c : plan.colonnes) {
    // One class per column, in order; NA leaves R to work out the type of a number column.
    const bool caracteres = c.genre != GenreColonne::nombre;
    texte = texte || caracteres;
    classes << (caracteres ? QStringLiteral("\"character\"") : QStringLiteral("NA"));
  }
  if (texte) {
    l << QStringLiteral("  na.strings = \"\", stringsAsFactors = FALSE, check.names = FALSE,")
      << QStringLiteral("  colClasses = c(") + classes.join(QStringLiteral(", ")) + QStringLiteral("))");
  } else {
    l << QStringLiteral("  na.strings = \"\", stringsAsFactors = FALSE, check.names = FALSE)");
  }
  l << QString();
  for (const ColonneExport& c : plan.colonnes) {
    const QString n = colonneR(c.nom);
    // Non-responses: NA in R, their codes and labels kept beside the column.
    QStringList manquantes, etiquettes;
    for (const ValeurExport& m : c.manquantes) {
      etiquettes << litteralR(cle(m)) + QStringLiteral(" = ") + litteralR(libelleDe(c, m));
      // A number's text codes (".a") are empty fields of its CSV: NA already.
      if (c.genre != GenreColonne::nombre) manquantes << litteralR(cle(m));
      else if (estNombre(m)) manquantes << cle(m);
    }
    // Done while dates are still text, so that as.Date does not meet a code that is not a date.
    if (!manquantes.isEmpty())
      l << n + u'[' + n + QStringLiteral(" %in% c(") + manquantes.join(QStringLiteral(", ")) + QStringLiteral(")] <- NA");
    // Labels on non-responses alone do not make a factor: an age where only 99 is labelled stays a
    // number.
    const bool valides = std::any_of(c.libelles.cbegin(), c.libelles.cend(),
                                     [&](const LibelleCode& lc) { return !nonReponse(c, lc.code); });
    if (valides) {
      const QList<ValeurExport> vs = niveaux(c);
      // Levels are written bare only if all of them are numbers; a single text among them puts
      // quotes around the whole list.
      bool nombres = true;
      for (const ValeurExport& v : vs) nombres = nombres && estNombre(v);
      QStringList codes, libelles;
      for (const ValeurExport& v : vs) {
        codes << (nombres ? cle(v) : litteralR(cle(v)));
        libelles << litteralR(libelleDe(c, v));
      }
      l << n + QStringLiteral(" <- factor(") + n + QStringLiteral(", levels = c(") + codes.join(QStringLiteral(", ")) +
               QStringLiteral("),")
        << QStringLiteral("  labels = c(") + libelles.join(QStringLiteral(", ")) + QStringLiteral("))");
    } else if (c.genre == GenreColonne::date) {
      l << n + QStringLiteral(" <- as.Date(") + n + u')';
    }
    // Attributes are set last because factor() returns a new vector without those of the old one.
    if (!etiquettes.isEmpty())
      l << QStringLiteral("attr(") + n + QStringLiteral(", \"non_reponses\") <- c(") +
               etiquettes.join(QStringLiteral(", ")) + u')';
    l << QStringLiteral("attr(") + n + QStringLiteral(", \"label\") <- ") + litteralR(c.libelle);
  }
  l << QString() << QStringLiteral("str(donnees)");
  return (l.join(u'\n') + u'\n').toUtf8();
}

// `plan` must still hold the original codes, which are matched with labels and letters here, while
// `plusLongue` is measured on the CSV as written, in bytes.
QByteArray scriptSas(const PlanExport& plan, const QString& titre, qsizetype plusLongue) {
  QString t = titreOuDefaut(titre);
  // The opening comment must not end early.
  t.replace(QStringLiteral("*/"), QStringLiteral("* /"));
  QStringList l;
  l << QStringLiteral("/* ") + t + QStringLiteral(" : exportées par Tessamuro.")
    << QStringLiteral("   Indiquez ci-dessous le dossier où se trouve donnees.csv, puis")
    << QStringLiteral("   lancez le programme. Il crée la table WORK.DONNEES. */") << QString()
    << QStringLiteral("%let dossier = C:\\chemin\\vers\\ce\\dossier;") << QString();
  // One format name per column, by position; an empty one means that the column has no format of
  // its own.
  QStringList formats(plan.colonnes.size());
  const std::vector<LettresSas> lettres = lettresSas(plan);
  bool libelles = false;
  for (const ColonneExport& c : plan.colonnes) libelles = libelles || !c.libelles.isEmpty();
  if (libelles) {
    l << QStringLiteral("PROC FORMAT;");
    for (qsizetype i = 0; i < plan.colonnes.size(); ++i) {
      const ColonneExport& c = plan.colonnes[i];
      const LettresSas& nr = lettres[std::size_t(i)];
      if (c.libelles.isEmpty()) continue;
      // A date's format labels its non-responses alone, the dates shown as dates.
      const bool date = c.genre == GenreColonne::date;
      if (date && !nr.servies) continue;
      bool caracteres = false;
      // A text code that has a letter does not call for a character format, since the table holds
      // a missing value in its place: a number column labelled for 1 and ".a" keeps a numeric
      // format.
      for (const LibelleCode& lc : c.libelles) caracteres = caracteres || (!estNombre(lc.code) && nr.de(lc.code) < 0);
      // The column number keeps names distinct even after the cut, and the final x is there
      // because a SAS format name cannot end with a digit. Column 2 named "age" gives "f2_agex".
      formats[i] = (caracteres ? QStringLiteral("$") : QString()) +
                   (u'f' + QString::number(i + 1) + u'_' + c.nom).left(28) + u'x';
      l << QStringLiteral("  VALUE ") + formats[i];
      for (const LibelleCode& lc : c.libelles) {
        const int lettre = nr.de(lc.code);
        // A code without a letter (0) gets no line, as its cells are empty in the CSV and can no
        // longer be told from other missing values.
        if (lettre > 0)
          l << QStringLiteral("    ") + manquanteSas(lettre) + QStringLiteral(" = ") +
                   litteralSas(libelleManquante(c, lc.code));
        else if (lettre < 0 && !date)
          l << QStringLiteral("    ") + (caracteres ? litteralSas(cle(lc.code)) : cle(lc.code)) + QStringLiteral(" = ") +
                   litteralSas(lc.libelle);
      }
      if (date) l << QStringLiteral("    OTHER = [DDMMYY10.]");
      l << QStringLiteral("  ;");
    }
    l << QStringLiteral("RUN;") << QString();
  }
  // The path is in double quotes so that SAS replaces &dossier. LRECL covers the longest row,
  // which would otherwise be cut, and TRUNCOVER keeps a short row from reading on into the next.
  l << QStringLiteral("DATA donnees;")
    << QStringLiteral("  INFILE \"&dossier\\donnees.csv\" DSD FIRSTOBS=2 ENCODING=\"utf-8\"")
    << QStringLiteral("    TERMSTR=CRLF LRECL=") + QString::number(std::max<qsizetype>(1000000, plusLongue)) +
           QStringLiteral(" TRUNCOVER;");
  // The letters of the special missing values the CSV holds.
  QList<bool> servies(28, false);
  for (const LettresSas& nr : lettres)
    for (int lettre : nr.lettres) servies[lettre] = true;
  QStringList manquantes;
  for (int lettre = 1; lettre <= 27; ++lettre)
    if (servies[lettre]) manquantes << manquanteSas(lettre).mid(1);
  if (!manquantes.isEmpty()) l << QStringLiteral("  MISSING ") + manquantes.join(u' ') + u';';
  QStringList entrees, dates;
  for (qsizetype i = 0; i < plan.colonnes.size(); ++i) {
    const ColonneExport& c = plan.colonnes[i];
    switch (c.genre) {
      case GenreColonne::date:
        entrees << c.nom + QStringLiteral(" :yymmdd10.");
        // A date with its own format already shows its dates through the OTHER line, so only the
        // rest get the plain date format.
        if (formats[i].isEmpty()) dates << c.nom;
        break;
      case GenreColonne::texte:
        entrees << c.nom + QStringLiteral(" :$") + QString::number(largeurSas(c)) + u'.';
        break;
      case GenreColonne::nombre: entrees << c.nom; break;
    }
  }
  l << QStringLiteral("  INPUT ") + entrees.join(u' ') + u';';
  if (!dates.isEmpty()) l << QStringLiteral("  FORMAT ") + dates.join(u' ') + QStringLiteral(" ddmmyy10.;");
  for (qsizetype i = 0; i < plan.colonnes.size(); ++i)
    if (!formats[i].isEmpty()) l << QStringLiteral("  FORMAT ") + plan.colonnes[i].nom + u' ' + formats[i] + QStringLiteral(".;");
  // Labels are cut to the 256 characters SAS allows before they are quoted; a cut made afterwards
  // could lose the closing quote.
  l << QStringLiteral("  LABEL");
  for (const ColonneExport& c : plan.colonnes)
    l << QStringLiteral("    ") + c.nom + QStringLiteral(" = ") + litteralSas(c.libelle.left(256));
  l << QStringLiteral("  ;") << QStringLiteral("RUN;") << QString() << QStringLiteral("PROC CONTENTS DATA=donnees; RUN;");
  return (l.join(u'\n') + u'\n').toUtf8();
}

// The codes are emptied in the cells only; the column's list of non-responses stays whole, so
// scriptR still writes their labels.
QByteArray exporterR(const PlanExport& plan, const QString& titre, const QDateTime& quand) {
  PlanExport p = renomme(plan, noms(plan));
  // A number's text codes would make R read the whole column as text; only
  // a column that has some is copied.
  const auto texte = [](const ValeurExport& v) { return std::holds_alternative<QString>(v); };
  for (ColonneExport& c : p.colonnes)
    if (c.genre == GenreColonne::nombre && std::any_of(c.manquantes.cbegin(), c.manquantes.cend(), texte))
      for (ValeurExport& v : c.valeurs)
        if (texte(v)) v = std::monostate{};
  return paquet(QStringLiteral("donnees_R"), exportation::exporterCsv(p, false, exportation::LecteurCsv::programme),
                QStringLiteral("lire_donnees.R"), scriptR(p, titre), quand);
}

QByteArray exporterSas(const PlanExport& plan, const QString& titre, const QDateTime& quand) {
  // Two plans are kept: `p` with the original codes for the program, and `donnees` with letters
  // for the CSV. A 99 given letter 1 is written as A in the CSV, while the program labels .A with
  // the text of 99.
  const PlanExport p = renomme(plan, noms(plan));
  // The CSV holds each non-response of a number or a date as the letter of
  // its special missing value, which the MISSING statement reads as such.
  PlanExport donnees = p;
  // Built on `p`, whose codes do not change while the cells of `donnees` are rewritten.
  const std::vector<LettresSas> lettres = lettresSas(p);
  for (qsizetype i = 0; i < donnees.colonnes.size(); ++i) {
    if (!lettres[std::size_t(i)].servies) continue;
    for (ValeurExport& v : donnees.colonnes[i].valeurs) {
      const int lettre = lettres[std::size_t(i)].de(v);
      if (lettre > 0) v = manquanteSas(lettre).mid(1);
      else if (lettre == 0) v = std::monostate{};
    }
  }
  // Made before the script, which needs the length of its longest row.
  const QByteArray csv = exportation::exporterCsv(donnees, false, exportation::LecteurCsv::programme);
  return paquet(QStringLiteral("donnees_SAS"), csv, QStringLiteral("importer_donnees.sas"),
                scriptSas(p, titre, ligneLaPlusLongue(csv)), quand);
}

}  // namespace tessamuro::scripts
