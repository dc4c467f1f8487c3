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

FichierLu lireSelonFormat(const QString& extension, const QByteArray& octets) {
  if (extension == u"csv" || extension == u"txt") return lireCsv(octets);
  if (extension == u"tsv") return lireCsv(octets, true);
  if (extension == u"xlsx") return lireXlsx(octets);
  if (extension == u"sav" || extension == u"zsav") return lireSpss(octets);
  if (extension == u"dta") return stata::lireDta(octets);
  if (extension == u"xpt" || extension == u"xport") return sas_xpt::lireXpt(octets);
  throw ErreurImport(RaisonImport::formatInconnu);
}

bool renseignee(const LigneLue& ligne) {
  return std::any_of(ligne.begin(), ligne.end(), [](const Cellule& c) { return c.has_value(); });
}

QString typeDetecte(const FichierLu& lu, qsizetype colonne) {
  if (lu.types && colonne < lu.types->size() && !lu.types->at(colonne).isEmpty()) return lu.types->at(colonne);
  if (lu.modalites && colonne < lu.modalites->size() && lu.modalites->at(colonne)) return QStringLiteral("choix_unique");
  QList<const QString*> valeurs;
  valeurs.reserve(lu.lignes.size());
  for (const LigneLue& l : lu.lignes)
    if (const Cellule& c = l.at(colonne)) valeurs.append(&*c);
  const qsizetype n = valeurs.size();
  if (n == 0) return QStringLiteral("texte");
  if (std::all_of(valeurs.begin(), valeurs.end(), [](const QString* v) { return lireDate(*v).has_value(); }))
    return QStringLiteral("date");
  // At least 0.9 n numbers: past 0.1 n failures the answer is known.
  qsizetype echecs = 0;
  bool nombre = true;
  for (const QString* v : valeurs) {
    if (lireNombreExact(*v)) continue;
    if (static_cast<double>(n - ++echecs) < 0.9 * static_cast<double>(n)) {
      nombre = false;
      break;
    }
  }
  if (nombre) return QStringLiteral("nombre");
  // Distinct values, counted up to 13.
  QList<const QString*> distinctes;
  for (const QString* v : valeurs) {
    if (std::none_of(distinctes.begin(), distinctes.end(), [&](const QString* d) { return *d == *v; }))
      distinctes.append(v);
    if (distinctes.size() > 12) break;
  }
  const qsizetype d = distinctes.size();
  if (d > 12 || (d > 2 && 2 * d > n)) return QStringLiteral("texte");
  return QStringLiteral("choix_unique");
}

const Variable* variableNommee(const QString& entete, const QList<Variable>& variables) {
  const QString cle = rogner(entete).toLower();
  if (cle.isEmpty()) return nullptr;
  for (const Variable& v : variables)
    if (v.nom.toLower() == cle || rogner(v.libelle).toLower() == cle) return &v;
  return nullptr;
}

}  // namespace

FichierLu lireFichier(const QString& nomFichier, const QByteArray& octets) {
  if (octets.size() > tailleFichierMax) throw ErreurImport(RaisonImport::tropGros);
  const QString nom = nomFichier.toLower();
  const QString extension = nom.mid(nom.lastIndexOf(QLatin1Char('.')) + 1);
  try {
    return nettoyer(lireSelonFormat(extension, octets));
  } catch (const ErreurTailleImport&) {
    throw ErreurImport(RaisonImport::tropGros);
  } catch (const std::bad_alloc&) {
    // A file within the limit whose table does not fit in memory.
    throw ErreurImport(RaisonImport::tropGros);
  }
}

FichierLu nettoyer(FichierLu lu) {
  QList<LigneLue> lignes;
  lignes.reserve(lu.lignes.size());
  for (LigneLue& l : lu.lignes)
    if (lu.casComplets || renseignee(l)) lignes.append(std::move(l));
  lu.lignes = {};
  qsizetype largeur = lu.entetes.size();
  for (const LigneLue& l : lignes) largeur = std::max(largeur, l.size());
  QList<bool> valeur(largeur, false);
  for (const LigneLue& l : lignes)
    for (qsizetype j = 0; j < l.size(); ++j)
      if (l[j]) valeur[j] = true;
  QList<qsizetype> gardees;
  for (qsizetype j = 0; j < largeur; ++j)
    if ((j < lu.entetes.size() && !blanc(lu.entetes[j])) || valeur[j]) gardees.append(j);
  if (gardees.isEmpty() || lignes.isEmpty()) throw ErreurImport(RaisonImport::vide);
  // The text reader stops at the first value past the last column; the other
  // formats are counted here, before a row is padded.
  if (gardees.size() > colonnesMax) throw ErreurImport(RaisonImport::tropDeColonnes);
  // Padding short rows must not build what the reader did not: a header row
  // of 2,000 columns over a million rows of one value would become two
  // billion cells. The rows of a statistical file are whole already.
  qint64 lues = 0;
  for (const LigneLue& l : lignes) lues += l.size();
  const qint64 pleines = static_cast<qint64>(lignes.size()) * gardees.size();
  if (pleines > cellulesMax && pleines > lues) throw ErreurImport(RaisonImport::tropGros);

  FichierLu net;
  net.titre = std::move(lu.titre);
  net.casComplets = lu.casComplets;
  for (qsizetype j : gardees) net.entetes.append(j < lu.entetes.size() ? rogner(lu.entetes[j]) : QString());
  const bool toutes = gardees.size() == largeur;
  for (LigneLue& l : lignes) {
    if (toutes) {
      l.resize(largeur);  // pads with none
      continue;
    }
    LigneLue r;
    r.reserve(gardees.size());
    for (qsizetype j : gardees) r.append(j < l.size() ? std::move(l[j]) : Cellule());
    l = std::move(r);
  }
  net.lignes = std::move(lignes);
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

qsizetype lignesVides(const FichierLu& lu) {
  return std::count_if(lu.lignes.cbegin(), lu.lignes.cend(), [](const LigneLue& l) { return !renseignee(l); });
}

QList<ColonneDetectee> detecterColonnes(const FichierLu& lu, const QList<Variable>& variables,
                                        const std::function<bool(const QString&)>& nomPris) {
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
      for (int k = 2; donnes.contains(c.nom) || (nomPris && nomPris(c.nom)); ++k)
        c.nom = base + QLatin1Char('_') + QString::number(k);
    }
    donnes.insert(c.nom);
    colonnes.append(std::move(c));
  }
  return colonnes;
}

QString nomDeVariable(const QString& entete, int numero) {
  static const QString accents = QStringLiteral("àâäáãåçéèêëíìîïñóòôöõúùûüýÿ");
  static const QString sans = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyy");
  const QString t = rogner(entete).toLower();
  QString nom;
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
    nom.truncate(32);
    if (nom.endsWith(QLatin1Char('_'))) nom.chop(1);
  }
  if (nom.isEmpty()) return QStringLiteral("colonne_") + QString::number(numero);
  if (nom[0].isDigit()) nom.prepend(QStringLiteral("v_"));
  return nom;
}

}  // namespace tessamuro::importation
