/*
 * Turns the data table into a plan of columns and hands a plan to the writer of one format.
 * Planning runs in two passes: the first, in table order, fixes the names and positions of the
 * columns; the second fills values, labels and missing codes in parallel, each variable writing to
 * its own columns only. Readings of numbers and dates are remembered per column, so the threads
 * share no cache. exporter() then picks the writer, and nonReponsesSansCode() tells from the same
 * plan which columns hold non-responses the format has no code for.
 */
#include "donnees/export.h"

#include "donnees/dates_import.h"
#include "donnees/ecriture_spss.h"
#include "donnees/ecriture_stata.h"
#include "donnees/scripts.h"
#include "donnees/export_classeur.h"
#include "donnees/export_csv.h"
#include "systeme/parallele.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <functional>

namespace tessamuro::exportation {

namespace {

struct DescriptionFormat {
  FormatExport format;
  const char* nom;
  const char* extension;
  const char* suffixe;
  const char* mime;
};

// The first entry is also what description() falls back to. R and SAS share the extension "zip",
// so their suffix tells the two files apart.
constexpr DescriptionFormat kFormats[] = {
    {FormatExport::excel, "excel", "xlsx", "", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {FormatExport::csv, "csv", "csv", "", "text/csv"},
    {FormatExport::spss, "spss", "sav", "", "application/x-spss-sav"},
    {FormatExport::stata, "stata", "dta", "", "application/x-stata-dta"},
    {FormatExport::r, "r", "zip", "-R", "application/zip"},
    {FormatExport::sas, "sas", "zip", "-SAS", "application/zip"},
};

const DescriptionFormat& description(FormatExport format) {
  for (const auto& d : kFormats)
    if (d.format == format) return d;
  return kFormats[0];
}

// Column names unique within one plan, whatever their case.
class Registre {
 public:
  // Numbers are tried until the lower-cased name is free: after "Age", "age" becomes "age_2" and
  // "AGE" becomes "AGE_3". The 58 bytes bound the name before this number is added. chop(1) cannot
  // split a character, since nomPropre leaves only characters of one UTF-16 unit.
  QString unique(const QString& propose) {
    QString nom = nomPropre(propose);
    // A limit in bytes: the statistical formats count names in UTF-8.
    while (nom.toUtf8().size() > 58) nom.chop(1);
    QString pris = nom;
    for (int n = 2; pris_.contains(pris.toLower()); ++n) pris = nom + QLatin1Char('_') + QString::number(n);
    pris_.insert(pris.toLower());
    return pris;
  }

 private:
  QSet<QString> pris_;
};

bool lettreLatine(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= 0xC0 && u <= 0xFF);
}

// A code → label entry; a code met again replaces the label and keeps its place.
void ajouterLibelle(QList<LibelleCode>& libelles, const ValeurExport& code, const QString& libelle) {
  for (auto& l : libelles)
    if (memeValeur(l.code, code)) {
      l.libelle = libelle;
      return;
    }
  libelles.push_back({code, libelle});
}

// The same scale as the measures set directly elsewhere in the plan: 1 nominal, 2 ordinal, 3
// numeric; 0 for a level not known here.
int codeMesure(const QString& mesure) {
  if (mesure == QLatin1String("nominale") || mesure == QLatin1String("binaire")) return 1;
  if (mesure == QLatin1String("ordinale")) return 2;
  if (mesure == QLatin1String("numerique")) return 3;
  return 0;
}

// The readings of the texts of one column: codes repeat, reading them once
// each keeps a large export fast.
class LecturesMemorisees {
 public:
  explicit LecturesMemorisees(std::function<std::optional<ValeurExport>(const QString&)> lire)
      : lire_(std::move(lire)) {}
  // The reference points into the hash and holds only until the next call, whose insertion may
  // move the entries. A failed reading is kept as well, so a text that is no number is tried once.
  const std::optional<ValeurExport>& operator()(const QString& texte) {
    auto it = memo_.constFind(texte);
    if (it == memo_.cend()) it = memo_.insert(texte, lire_(texte));
    return *it;
  }

 private:
  std::function<std::optional<ValeurExport>(const QString&)> lire_;
  QHash<QString, std::optional<ValeurExport>> memo_;
};

LecturesMemorisees nombres() { return LecturesMemorisees(lireNombre); }

LecturesMemorisees dates() {
  return LecturesMemorisees([](const QString& texte) -> std::optional<ValeurExport> {
    if (auto jour = importation::lireDate(texte)) return QDate::fromString(*jour, Qt::ISODate);
    return std::nullopt;
  });
}

// The rows being exported and the column of each variable in them.
struct Lecture {
  // Both are held by reference: the table and the row list must outlive the Lecture.
  const Tableau& tableau;
  const QList<const Ligne*>& lignes;

  template <typename Fonction>
  QList<ValeurExport> valeurs(const Variable& v, Fonction&& f) const {
    // One value per row, in row order, so entry i of every column belongs to the same row. `f` is
    // called once per row in that order; colonneDate counts on it to stop reading after a failure.
    const qsizetype c = tableau.colonne(v.id);
    QList<ValeurExport> r;
    r.reserve(lignes.size());
    for (const Ligne* l : lignes) r.push_back(f(l->valeur(c)));
    return r;
  }
};

// These two types spread over as many columns as they have categories, so over none without
// categories; the other types take one column.
bool parModalite(const Variable& v) {
  return v.type == QLatin1String("choix_multiple") || v.type == QLatin1String("classement");
}

// The names and labels of a multiple choice's or a ranking's columns, one per category.
void nommerParModalite(const Variable& v, const QString& libelle, const MotsExport& mots, Registre& registre,
                       QList<ColonneExport>& colonnes) {
  // Columns follow the order of v.modalites, and remplirParModalite fills them by the same index.
  // Variable "Q3" with code "2" gives "Q3_2", unless that name is taken.
  const bool classement = v.type == QLatin1String("classement");
  for (const Modalite& m : v.modalites) {
    ColonneExport c;
    c.nom = registre.unique(v.nom + QLatin1Char('_') + m.code);
    c.libelle = libelle + QStringLiteral(" : ") + m.libelle;
    if (classement) c.libelle += QStringLiteral(" (") + mots.rang + QLatin1Char(')');
    c.genre = GenreColonne::nombre;
    if (!classement) c.libelles = {{qint64(0), mots.non}, {qint64(1), mots.oui}};
    // Ranks are ordinal, the 0/1 columns nominal.
    c.mesure = classement ? 2 : 1;
    colonnes.push_back(std::move(c));
  }
}

// Their values: 1 or 0 for a chosen category, the rank in a ranking.
void remplirParModalite(const Lecture& lecture, const Variable& v, ColonneExport* colonnes) {
  const bool classement = v.type == QLatin1String("classement");
  for (qsizetype k = 0; k < v.modalites.size(); ++k) {
    const QString& code = v.modalites[k].code;
    colonnes[k].valeurs = lecture.valeurs(v, [&](const ValeurDonnee& x) -> ValeurExport {
      // No list, or an empty one, is no answer and stays absent in all the columns. Otherwise,
      // with categories 1, 2, 3 and the answer [3, 1], a ranking gives 2, absent, 1 and a multiple
      // choice gives 1, 0, 1.
      if (!x.estListe() || x.liste().isEmpty()) return {};
      const qsizetype i = x.liste().indexOf(code);
      if (classement) return i < 0 ? ValeurExport{} : ValeurExport{qint64(i + 1)};
      return qint64(i >= 0 ? 1 : 0);
    });
  }
}

// A single choice is numeric only when its codes and its answers all read as numbers.
bool choixNumerique(const Lecture& lecture, const Variable& v, LecturesMemorisees& nombre) {
  // Non-response codes count too: a single code such as ".a" makes the whole column a text.
  for (const Modalite& m : v.modalites)
    if (!nombre(m.code)) return false;
  const qsizetype c = lecture.tableau.colonne(v.id);
  for (const Ligne* l : lecture.lignes) {
    const ValeurDonnee& x = l->valeur(c);
    // Absent answers and answers already stored as numbers pass; a list does not.
    if (x.estListe() || (x.estTexte() && !nombre(x.texte()))) return false;
  }
  return true;
}

void colonneCodee(const Lecture& lecture, const Variable& v, ColonneExport& c) {
  // One memory for the test and the conversion: the texts choixNumerique has read are not read
  // again below.
  LecturesMemorisees nombre = nombres();
  // Scales and numbers skip the test and are numeric whatever they hold. Only they can fill
  // codesTextes below, since a single choice with a code that is no number has just been turned
  // down.
  const bool numerique = v.type != QLatin1String("choix_unique") || choixNumerique(lecture, v, nombre);
  if (numerique) {
    c.genre = GenreColonne::nombre;
    // A non-response whose code is no number (".a" read from Stata) stays
    // that code, for the formats that keep it apart from the values.
    QSet<QString> codesTextes;
    // A category whose code is neither a number nor a non-response is left out, as no value of a
    // numeric column could carry it.
    for (const Modalite& m : v.modalites)
      if (auto n = lireNombre(m.code)) {
        ajouterLibelle(c.libelles, *n, m.libelle);
        if (m.nonReponse) c.manquantes.push_back(*n);
      } else if (m.nonReponse) {
        ajouterLibelle(c.libelles, m.code, m.libelle);
        c.manquantes.push_back(m.code);
        codesTextes.insert(m.code);
      }
    c.valeurs = lecture.valeurs(v, [&](const ValeurDonnee& x) -> ValeurExport {
      if (x.estEntier()) return x.entier();
      if (x.estReel()) return x.reel();
      // A text is tried as a number, then as one of the text codes; any other text becomes absent.
      if (x.estTexte()) {
        if (const auto& n = nombre(x.texte())) return *n;
        if (codesTextes.contains(x.texte())) return x.texte();
      }
      return {};
    });
    return;
  }
  // The values are texts here, so labels and missing codes are keyed by the raw code, even where
  // it would read as a number.
  c.genre = GenreColonne::texte;
  c.valeurs = lecture.valeurs(v, [](const ValeurDonnee& x) -> ValeurExport {
    if (x.estAucune() || x.estListe()) return {};
    return x.texteBrut();
  });
  for (const Modalite& m : v.modalites) {
    ajouterLibelle(c.libelles, m.code, m.libelle);
    if (m.nonReponse) c.manquantes.push_back(m.code);
  }
}

void colonneDate(const Lecture& lecture, const Variable& v, ColonneExport& c) {
  // Cleared by the first answer that is neither a date nor a category code.
  bool toutesDates = true;
  LecturesMemorisees date = dates();
  // A date's non-responses (read from a statistical file) keep their code:
  // a date (SPSS), or a text that is no date (".a" of Stata).
  QSet<QString> codesTextes;
  for (const Modalite& m : v.modalites) {
    const auto& jour = date(m.code);
    // Any category whose code is no date comes here, non-response or not, so that an answer
    // holding it does not turn the column into a text.
    if (!jour) codesTextes.insert(m.code);
    ajouterLibelle(c.libelles, jour ? *jour : ValeurExport(m.code), m.libelle);
    if (m.nonReponse) c.manquantes.push_back(jour ? *jour : ValeurExport(m.code));
  }
  // If the second of three answers is no date, the flag falls there, the third is not read, and
  // this whole list is thrown away below for the three answers as typed.
  c.valeurs = lecture.valeurs(v, [&](const ValeurDonnee& x) -> ValeurExport {
    if (x.estAucune() || !toutesDates) return {};
    if (codesTextes.contains(x.texteBrut())) return x.texteBrut();
    if (const auto& jour = date(x.texteBrut())) return *jour;
    toutesDates = false;
    return {};
  });
  if (toutesDates) {
    c.genre = GenreColonne::date;
    return;
  }
  // One answer is no date: the whole column holds the answers as typed.
  c.genre = GenreColonne::texte;
  // The entries made above may be keyed by dates, which the text values could not match: they are
  // built again from the raw codes. The values need their own second pass, since the first one
  // turned answers into dates.
  c.libelles.clear();
  c.manquantes.clear();
  for (const Modalite& m : v.modalites) {
    ajouterLibelle(c.libelles, m.code, m.libelle);
    if (m.nonReponse) c.manquantes.push_back(m.code);
  }
  c.valeurs = lecture.valeurs(v, [](const ValeurDonnee& x) -> ValeurExport {
    if (x.estAucune()) return {};
    return x.texteBrut();
  });
}

}  // namespace

const QList<FormatExport>& formats() {
  static const QList<FormatExport> tous = {FormatExport::excel, FormatExport::csv, FormatExport::spss,
                                           FormatExport::stata, FormatExport::r,     FormatExport::sas};
  return tous;
}

QString extension(FormatExport format) { return QString::fromLatin1(description(format).extension); }
QString suffixe(FormatExport format) { return QString::fromLatin1(description(format).suffixe); }
QString typeMime(FormatExport format) { return QString::fromLatin1(description(format).mime); }
QString texte(FormatExport format) {
  return QStringLiteral("FormatExport.") + QString::fromLatin1(description(format).nom);
}

PlanExport planifierExport(const Tableau& tableau, const MotsExport& mots,
                           const std::optional<QList<const Ligne*>>& lignesDonnees) {
  // Pointers to the table's own rows, filled only when no selection is given. The list must live
  // as long as `lecture`, which refers to it.
  QList<const Ligne*> toutes;
  if (!lignesDonnees) {
    toutes.reserve(qsizetype(tableau.lignes().size()));
    for (const Ligne& l : tableau.lignes()) toutes.push_back(&l);
  }
  // Binds to the caller's list or to `toutes`, without a copy.
  const QList<const Ligne*>& lignes = lignesDonnees ? *lignesDonnees : toutes;
  const Lecture lecture{tableau, lignes};
  Registre registre;
  PlanExport plan;
  plan.nombreLignes = lignes.size();

  ColonneExport numero;
  // Registered before the variables, so one called "Numero" becomes "Numero_2".
  numero.nom = registre.unique(QStringLiteral("numero"));
  numero.libelle = mots.numero;
  numero.genre = GenreColonne::nombre;
  numero.valeurs.reserve(lignes.size());
  for (const Ligne* l : lignes) numero.valeurs.push_back(l->repondant().numero);
  numero.mesure = 3;
  plan.colonnes.push_back(std::move(numero));

  // Names first, in order (each takes the first free one); then the values,
  // each variable's columns on their own, spread over a few threads.
  struct Travail {
    const Variable* variable;
    qsizetype colonne;  // its first column in the plan
  };
  std::vector<Travail> travaux;
  for (const Variable& v : tableau.variables()) {
    QString libelle = v.libelle.trimmed();
    if (libelle.isEmpty()) libelle = v.nom;
    // An index and not a pointer, because later additions may move the list. When the first
    // variable is a multiple choice with three categories, it starts at 1 and the next variable at
    // 4.
    travaux.push_back({&v, plan.colonnes.size()});
    if (parModalite(v)) {
      nommerParModalite(v, libelle, mots, registre, plan.colonnes);
      continue;
    }
    ColonneExport c;
    c.nom = registre.unique(v.nom);
    c.libelle = libelle;
    plan.colonnes.push_back(std::move(c));
  }
  // Taken once the list is complete, as a later push_back could move the columns. The threads
  // write through this plain pointer, so none of them goes through QList's own detaching access.
  ColonneExport* colonnes = plan.colonnes.data();
  parallele::enParallele(travaux.size(), [&](std::size_t i) {
    const Variable& v = *travaux[i].variable;
    ColonneExport& c = colonnes[travaux[i].colonne];
    if (parModalite(v)) {
      remplirParModalite(lecture, v, &c);
    } else if (v.type == QLatin1String("choix_unique") || v.type == QLatin1String("echelle") ||
               v.type == QLatin1String("nombre")) {
      colonneCodee(lecture, v, c);
      c.mesure = codeMesure(tableau.mesure(v));
    } else if (v.type == QLatin1String("date")) {
      colonneDate(lecture, v, c);
    } else {
      // Any type not named above ends here and is exported as typed, without a measure being set.
      c.genre = GenreColonne::texte;
      c.valeurs = lecture.valeurs(v, [](const ValeurDonnee& x) -> ValeurExport {
        if (x.estAucune()) return {};
        return x.texteBrut();
      });
      // A text's categories are its non-responses read from a statistical file.
      for (const Modalite& m : v.modalites) {
        ajouterLibelle(c.libelles, m.code, m.libelle);
        if (m.nonReponse) c.manquantes.push_back(m.code);
      }
    }
  });
  return plan;
}

QByteArray exporter(const PlanExport& plan, FormatExport format, const OptionsExport& options) {
  // enClair reaches only the workbook and the CSV, the title only the other four. An exception
  // from a writer, such as stata::TropDeVariables, passes through to the caller.
  switch (format) {
    case FormatExport::excel: return exporterXlsx(plan, options.enClair, options.mots);
    case FormatExport::csv: return exporterCsv(plan, options.enClair);
    case FormatExport::spss: return exporterSav(plan, options.titre);
    case FormatExport::stata: return stata::exporterDta(plan, options.titre);
    case FormatExport::r: return scripts::exporterR(plan, options.titre);
    case FormatExport::sas: return scripts::exporterSas(plan, options.titre);
  }
  return {};
}

QStringList nonReponsesSansCode(const PlanExport& plan, FormatExport format) {
  QStringList r;
  if (format == FormatExport::spss) {
    for (const ColonneExport& c : plan.colonnes)
      if (!manquantesSpss(c).sansCode.isEmpty()) r << c.nom;
    return r;
  }
  // How many missing codes the format has; 0 means that this check does not concern it.
  const int lettres = format == FormatExport::stata ? 26 : format == FormatExport::sas ? 27 : 0;
  if (lettres == 0) return r;
  // Texts are passed over, and so is a column with no more codes than letters. Past that count, a
  // 0 among the letters marks a code that got none.
  for (const ColonneExport& c : plan.colonnes)
    if (c.genre != GenreColonne::texte && c.manquantes.size() > lettres &&
        scripts::lettresManquantes(c, lettres).contains(0))
      r << c.nom;
  return r;
}

std::optional<ValeurExport> lireNombre(const QString& texte) {
  // The kind found by lireDecimal is kept: an integer is not turned into a real.
  const std::optional<ValeurDonnee> n = valeur_donnee::lireDecimal(texte);
  if (!n) return std::nullopt;
  if (n->estEntier()) return ValeurExport(n->entier());
  return ValeurExport(n->reel());
}

// "Âge (ans)" gives "Âge__ans_", "2e choix" gives "v_2e_choix" and an empty text gives "v_".
// Replacement is one for one, so different texts can give the same name; Registre tells them apart
// afterwards.
QString nomPropre(const QString& texte) {
  const QString t = texte.trimmed();
  QString nom;
  nom.reserve(t.size());
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t.at(i);
    const char16_t u = c.unicode();
    const bool garde = lettreLatine(c) || (u >= u'0' && u <= u'9') || u == u'_' || u == u'.';
    nom += garde ? c : QLatin1Char('_');
    // A character beyond the first plane is one character: one "_".
    if (c.isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate()) ++i;
  }
  // A first character "_" or "." gets the prefix as well, not only a digit.
  if (nom.isEmpty() || !lettreLatine(nom.front())) nom.prepend(QStringLiteral("v_"));
  return nom;
}

bool aDesModalites(const QList<Variable>& variables) {
  for (const Variable& v : variables)
    if (!v.modalites.isEmpty()) return true;
  return false;
}

}  // namespace tessamuro::exportation
