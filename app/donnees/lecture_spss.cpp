#include "donnees/lecture_spss.h"

#include "donnees/conversion_spss.h"
#include "donnees/curseur_octets.h"
#include "systeme/decodage.h"
#include "donnees/erreur_import.h"
#include "donnees/textes_partages.h"
#include "systeme/limites_import.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <bit>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tessamuro::spss {

namespace {

[[noreturn]] void echouer(const QString& raison) { throw ErreurSpss(raison); }
[[noreturn]] void tronque() { echouer(QStringLiteral("fichier tronqué")); }

constexpr std::int64_t tailleEntete = 176;

// One slot of the dictionary, as read; texts stay bytes until the encoding
// records (which come later) are known.
struct Colonne {
  int type = 0;  // 0 number, 1 to 255 text width, -1 continuation of a text
  QByteArrayView nomCourt;
  std::optional<QByteArrayView> libelle;
  int compteManquantes = 0;
  QByteArrayView manquantes;  // 8 bytes per value
  std::uint32_t format = 0;
};

struct JeuLibelles {
  QList<std::pair<QByteArrayView, QByteArrayView>> libelles;  // value (8 bytes), label
  QList<std::int32_t> index;                                  // slots, from 1
};

struct Dictionnaire {
  QList<Colonne> colonnes;
  QList<JeuLibelles> jeux;
  std::int32_t codeCaracteres = 0;
  std::optional<QList<std::int32_t>> affichage;
  QByteArrayView nomsLongs, tresLongues, encodage, libellesLongs, manquantesLongues;
  std::optional<std::int64_t> nombreCas;
};

QByteArrayView sansEspacesFinales(QByteArrayView v) {
  while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\0')) v.chop(1);
  return v;
}

// The name of the character set of a Windows code page number (the
// character code of record 7, subtype 3), as Qt's converters know them; empty
// for a number outside this list.
QByteArray jeuDuCode(std::int32_t code) {
  if ((code >= 1250 && code <= 1258) || code == 874) return "windows-" + QByteArray::number(code);
  if (code >= 28591 && code <= 28606 && code != 28600 && code != 28602) return "ISO-8859-" + QByteArray::number(code - 28590);
  switch (code) {
    case 437: case 737: case 775: case 850: case 852: case 855: case 857: case 858: case 860: case 861:
    case 862: case 863: case 864: case 865: case 866: case 869: return "IBM" + QByteArray::number(code);
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 20932: case 51932: return "EUC-JP";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    default: return {};
  }
}

// The text decoder of the whole file, chosen from its encoding records: the
// character set named by subtype 20, else the code page of subtype 3, through
// Qt's converters. Windows-1252 (our own table) when it is declared, when the
// declared set is Latin-1 or ASCII (which files that say so hold in practice,
// and whose bytes 0x80 to 0x9F are no text), and when no converter knows it.
// Without either record, UTF-8 text by text, else Windows-1252.
class Decodeur {
 public:
  Decodeur() = default;
  Decodeur(QByteArrayView encodage, std::int32_t codeCaracteres) {
    const QString nom = QString::fromLatin1(encodage).trimmed().toLower();
    if (nom.isEmpty() && codeCaracteres == 0) return;
    mode_ = Mode::windows1252;
    for (const QByteArray& jeu : {nom.toLatin1(), codeCaracteres == 65001 ? "utf-8" : jeuDuCode(codeCaracteres)}) {
      if (jeu.isEmpty()) continue;
      if (jeu == "utf-8" || jeu == "utf8") {
        mode_ = Mode::utf8;
        return;
      }
      if (windows1252(QString::fromLatin1(jeu))) return;
      auto convertisseur = std::make_shared<QStringDecoder>(jeu.constData(), QStringDecoder::Flag::Stateless);
      if (!convertisseur->isValid()) continue;
      convertisseur_ = std::move(convertisseur);
      mode_ = Mode::declare;
      return;
    }
  }

  // Decoded, without NULs and without trailing white space.
  QString operator()(QByteArrayView octets) const {
    // Trailing spaces and NULs go first, so that a character cut by the
    // text's width is seen as the end of the text.
    octets = sansEspacesFinales(octets);
    QString t;
    switch (mode_) {
      case Mode::utf8: t = decodage::utf8Remplace(octets); break;
      case Mode::windows1252: t = decodage::windows1252(octets); break;
      case Mode::deviner: t = decodage::utf8OuWindows1252(octets); break;
      case Mode::declare:
        t = std::all_of(octets.begin(), octets.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })
                ? QString::fromLatin1(octets)
                : convertisseur_->decode(octets);
        break;
    }
    if (t.contains(QChar(0))) t.remove(QChar(0));
    qsizetype n = t.size();
    while (n > 0 && t.at(n - 1).isSpace()) --n;
    t.truncate(n);
    return t;
  }

 private:
  static bool windows1252(const QString& jeu) {
    const QString j = jeu.toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    return j == u"windows1252" || j == u"cp1252" || j == u"iso88591" || j == u"latin1" || j == u"usascii" ||
           j == u"ascii" || j == u"ansix3.41968";
  }

  enum class Mode { utf8, windows1252, deviner, declare };
  Mode mode_ = Mode::deviner;
  // Shared by the copies of the decoder; stateless, so each text starts afresh.
  std::shared_ptr<QStringDecoder> convertisseur_;
};

// --- Dictionary ------------------------------------------------------------

void lireVariable(CurseurOctets& c, Dictionnaire& d) {
  Colonne col;
  col.type = c.i32();
  const std::int32_t aLibelle = c.i32();
  col.compteManquantes = c.i32();
  col.format = c.u32();
  c.sauter(4);  // write format
  col.nomCourt = sansEspacesFinales(c.lire(8));
  if (aLibelle == 1) {
    const std::int32_t longueur = c.i32();
    col.libelle = c.lire(longueur);
    c.sauter((4 - longueur % 4) % 4);
  }
  col.manquantes = c.lire(8 * std::abs(static_cast<std::int64_t>(col.compteManquantes)));
  d.colonnes.append(col);
}

void lireLibelles(CurseurOctets& c, Dictionnaire& d) {
  JeuLibelles jeu;
  const std::int32_t nombre = c.i32();
  for (std::int32_t i = 0; i < nombre; ++i) {
    const QByteArrayView valeur = c.lire(8);
    const int m = c.u8();
    const QByteArrayView libelle = c.lire(m);
    c.sauter((7 - m % 8 + 8) % 8);
    jeu.libelles.append({valeur, libelle});
  }
  if (c.reste() < 4 || c.i32() != 4) echouer(QStringLiteral("libellés de valeurs"));
  const std::int32_t nombreIndex = c.i32();
  for (std::int32_t i = 0; i < nombreIndex; ++i) jeu.index.append(c.i32());
  d.jeux.append(std::move(jeu));
}

void lireExtension(CurseurOctets& c, Dictionnaire& d) {
  const std::int32_t sousType = c.i32();
  const std::int32_t taille = c.i32();
  const std::int32_t nombre = c.i32();
  if (taille < 0 || nombre < 0) tronque();
  const QByteArrayView octets = c.lire(std::int64_t{taille} * nombre);
  CurseurOctets e(octets, tronque);
  e.grosBoutiste = c.grosBoutiste;
  switch (sousType) {
    case 3:
      if (taille == 4 && nombre >= 8) d.codeCaracteres = e.valeur<std::int32_t>(octets.data() + 28);
      break;
    case 11:
      if (taille == 4) {
        QList<std::int32_t> elements;
        while (e.reste() >= 4) elements.append(e.i32());
        d.affichage = std::move(elements);
      }
      break;
    case 13: d.nomsLongs = octets; break;
    case 14: d.tresLongues = octets; break;
    case 16:
      if (taille == 8 && nombre >= 2) d.nombreCas = e.valeur<std::int64_t>(octets.data() + 8);
      break;
    case 20: d.encodage = octets; break;
    case 21: d.libellesLongs = octets; break;
    case 22: d.manquantesLongues = octets; break;
    default: break;
  }
}

Dictionnaire lireDictionnaire(CurseurOctets& c) {
  Dictionnaire d;
  for (;;) {
    const std::int32_t type = c.i32();
    switch (type) {
      case 2: lireVariable(c, d); break;
      case 3: lireLibelles(c, d); break;
      case 6: c.sauter(std::int64_t{c.i32()} * 80); break;
      case 7: lireExtension(c, d); break;
      case 999: c.sauter(4); return d;
      default: echouer(QStringLiteral("enregistrement inconnu : %1").arg(type));
    }
  }
}

// --- Variables ---------------------------------------------------------------

// "key=value" pieces separated by tabs, with the key before the first "=" (which
// must not be the first character).
QList<std::pair<QByteArrayView, QByteArrayView>> paires(QByteArrayView texte) {
  QList<std::pair<QByteArrayView, QByteArrayView>> r;
  qsizetype debut = 0;
  while (debut <= texte.size()) {
    qsizetype fin = texte.indexOf('\t', debut);
    if (fin < 0) fin = texte.size();
    const QByteArrayView piece = texte.sliced(debut, fin - debut);
    const qsizetype egal = piece.indexOf('=');
    if (egal >= 1) r.append({piece.first(egal), piece.sliced(egal + 1)});
    debut = fin + 1;
  }
  return r;
}

// What the reading of the data needs to know of each variable besides its record.
struct Source {
  QByteArrayView nomCourt;
  int premiereColonne = 0;  // index of its slot
  int segments = 1;         // slots variables joined into it (very long strings)
};

struct Variables {
  QList<VariableSpss> liste;
  QList<Source> sources;  // one per entry of liste
};

ValeurSpss valeurDe(const CurseurOctets& c, const Decodeur& dec, bool nombre, QByteArrayView octets) {
  if (nombre) return c.reelDe(octets.data());
  return dec(octets);
}

// Value labels put on the variables in time proportional to their number (a
// set of many labels may be given to many variables), each counted in the
// reading's bound as it is kept; a label for a value already labelled
// replaces its text in place.
class Etiquetage {
 public:
  Etiquetage(Variables& v, importation::BudgetLecture& budget)
      : v_(v), budget_(budget), index_(static_cast<std::size_t>(v.liste.size())) {}

  void libeller(qsizetype variable, const ValeurSpss& valeur, const QString& libelle) {
    const QString* texte = std::get_if<QString>(&valeur);
    budget_.construire(64 + 2 * (libelle.size() + (texte ? texte->size() : 0)));
    VariableSpss& var = v_.liste[variable];
    auto& index = index_[static_cast<std::size_t>(variable)];
    if (!index) {
      index = std::make_unique<Index>();
      for (qsizetype k = 0; k < var.libelles.size(); ++k) noter(*index, var.libelles[k].valeur, k);
    }
    if (const auto k = trouver(*index, valeur)) {
      var.libelles[*k].libelle = libelle;
      return;
    }
    noter(*index, valeur, var.libelles.size());
    var.libelles.append({valeur, libelle});
  }

 private:
  struct Index {
    QHash<quint64, qsizetype> nombres;
    QHash<QString, qsizetype> textes;
  };
  // -0 and 0 are one value; NaN is no value equal to another.
  static quint64 cle(double x) { return std::bit_cast<quint64>(x == 0 ? 0.0 : x); }
  static void noter(Index& index, const ValeurSpss& valeur, qsizetype k) {
    if (const double* x = std::get_if<double>(&valeur)) {
      if (!std::isnan(*x)) index.nombres.insert(cle(*x), k);
    } else {
      index.textes.insert(std::get<QString>(valeur), k);
    }
  }
  static std::optional<qsizetype> trouver(const Index& index, const ValeurSpss& valeur) {
    if (const double* x = std::get_if<double>(&valeur)) {
      if (std::isnan(*x)) return std::nullopt;
      if (const auto k = index.nombres.constFind(cle(*x)); k != index.nombres.cend()) return *k;
      return std::nullopt;
    }
    if (const auto k = index.textes.constFind(std::get<QString>(valeur)); k != index.textes.cend()) return *k;
    return std::nullopt;
  }

  Variables& v_;
  importation::BudgetLecture& budget_;
  std::vector<std::unique_ptr<Index>> index_;
};

// Long string value labels: per variable, its name, its width and its labels.
void appliquerLibellesLongs(QByteArrayView octets, const Decodeur& dec, const CurseurOctets& ordre,
                            Variables& v, Etiquetage& etiquetage, const std::function<int(QByteArrayView)>& trouver) {
  CurseurOctets c(octets, tronque);
  c.grosBoutiste = ordre.grosBoutiste;
  while (c.reste() > 0) {
    const int index = trouver(c.lire(c.i32()));
    c.sauter(4);  // width
    const std::int32_t nombre = c.i32();
    for (std::int32_t i = 0; i < nombre; ++i) {
      const QByteArrayView valeur = c.lire(c.i32());
      const QByteArrayView libelle = c.lire(c.i32());
      if (index >= 0 && v.liste[index].largeur > 0) etiquetage.libeller(index, dec(valeur), dec(libelle));
    }
  }
}

// Long string missing values: per variable, its name, a one-byte count, the
// length of each value, and the values.
void appliquerManquantesLongues(QByteArrayView octets, const Decodeur& dec, const CurseurOctets& ordre,
                                Variables& v, const std::function<int(QByteArrayView)>& trouver) {
  CurseurOctets c(octets, tronque);
  c.grosBoutiste = ordre.grosBoutiste;
  while (c.reste() > 0) {
    const int index = trouver(c.lire(c.i32()));
    const int nombre = c.u8();
    const std::int32_t longueur = c.i32();
    for (int i = 0; i < nombre; ++i) {
      const QString valeur = dec(c.lire(longueur));
      if (index >= 0 && v.liste[index].largeur > 0) v.liste[index].manquantes.append(valeur);
    }
  }
}

Variables faireVariables(const Dictionnaire& d, const Decodeur& dec, const CurseurOctets& ordre,
                         importation::BudgetLecture& budget) {
  const auto& cols = d.colonnes;
  // What each variable costs the import is counted before any is made: a
  // dictionary of a million variables for one case is refused here.
  const auto nombreVariables = std::count_if(cols.cbegin(), cols.cend(), [](const Colonne& c) { return c.type >= 0; });
  budget.construire(importation::coutColonne * nombreVariables + 16 * cols.size());
  Variables v;
  QList<int> variableDeColonne(cols.size(), -1);
  for (int i = 0; i < cols.size(); ++i) {
    const Colonne& col = cols[i];
    if (col.type < 0) continue;
    VariableSpss var{.nom = dec(col.nomCourt),
                     .libelle = col.libelle ? dec(*col.libelle) : QString(),
                     .largeur = col.type,
                     .decimales = static_cast<int>(col.format & 0xFF),
                     .format = static_cast<int>((col.format >> 16) & 0xFF)};
    const bool nombre = col.type == 0;
    const auto valeur = [&](int k) { return col.manquantes.sliced(8 * k, 8); };
    if (col.compteManquantes >= 1 && col.compteManquantes <= 3) {
      for (int k = 0; k < col.compteManquantes; ++k)
        var.manquantes.append(valeurDe(ordre, dec, nombre, valeur(k)));
    } else if (nombre && (col.compteManquantes == -2 || col.compteManquantes == -3)) {
      var.plage = PlageSpss{ordre.reelDe(valeur(0).data()), ordre.reelDe(valeur(1).data())};
      if (col.compteManquantes == -3) var.manquantes.append(ordre.reelDe(valeur(2).data()));
    }
    variableDeColonne[i] = static_cast<int>(v.liste.size());
    v.liste.append(std::move(var));
    v.sources.append({col.nomCourt, i, 1});
  }
  if (v.liste.isEmpty()) echouer(QStringLiteral("aucune variable"));

  Etiquetage etiquetage(v, budget);
  for (const JeuLibelles& jeu : d.jeux) {
    for (const std::int32_t index : jeu.index) {
      if (index < 1 || index > cols.size() || cols[index - 1].type < 0) continue;
      const int i = variableDeColonne[index - 1];
      const bool nombre = v.liste[i].largeur == 0;
      for (const auto& [valeur, libelle] : jeu.libelles)
        etiquetage.libeller(i, valeurDe(ordre, dec, nombre, valeur), dec(libelle));
    }
  }

  if (d.affichage) {
    const qsizetype groupe = d.affichage->size() / v.liste.size();
    if (groupe == 2 || groupe == 3)
      for (qsizetype i = 0; i < v.liste.size(); ++i) v.liste[i].mesure = d.affichage->at(groupe * i);
  }

  // Very long strings: the variable named in the record absorbs the segment
  // variables that follow it.
  QHash<QByteArray, int> largeurs;
  for (const auto& [cle, valeur] : paires(d.tresLongues)) {
    QByteArray chiffres;
    for (const char ch : valeur)
      if (ch >= '0' && ch <= '9') chiffres += ch;
    bool ok = false;
    const int largeur = chiffres.toInt(&ok);
    if (ok) largeurs.insert(cle.trimmed().toByteArray(), largeur);
  }
  if (!largeurs.isEmpty()) {
    Variables jointes;
    for (qsizetype i = 0; i < v.liste.size(); ++i) {
      jointes.liste.append(std::move(v.liste[i]));
      jointes.sources.append(v.sources[i]);
      const auto trouve = largeurs.constFind(v.sources[i].nomCourt.toByteArray());
      if (trouve == largeurs.cend() || *trouve <= 0) continue;
      // Counted in 64 bits: a declared width near INT_MAX would overflow.
      const qsizetype segments = (qsizetype{*trouve} + 251) / 252;
      // Its segments are the text variables that follow it: a width they
      // cannot hold would take the variables after it for its own, and they
      // would vanish; the file is damaged.
      if (segments > v.liste.size() - i) echouer(QStringLiteral("très longue chaîne sans ses segments"));
      for (qsizetype k = 1; k < segments; ++k)
        if (v.liste[i + k].largeur <= 0) echouer(QStringLiteral("très longue chaîne sans ses segments"));
      jointes.liste.back().largeur = *trouve;
      jointes.sources.back().segments = static_cast<int>(segments);
      i += segments - 1;
    }
    v = std::move(jointes);
  }

  QHash<QByteArray, qsizetype> parNomCourt;
  for (qsizetype i = v.liste.size() - 1; i >= 0; --i) parNomCourt.insert(v.sources[i].nomCourt.toByteArray(), i);
  for (const auto& [cle, valeur] : paires(d.nomsLongs))
    if (const auto i = parNomCourt.constFind(cle.toByteArray()); i != parNomCourt.cend()) v.liste[*i].nom = dec(valeur);

  // Long string records name a variable by its long or its short name; SPSS
  // names ignore case.
  QHash<QString, int> parNom;
  for (int i = static_cast<int>(v.liste.size()) - 1; i >= 0; --i) {
    parNom.insert(QString::fromLatin1(v.sources[i].nomCourt).toLower(), i);
    parNom.insert(v.liste[i].nom.toLower(), i);
  }
  const auto trouver = [&](QByteArrayView nom) {
    const auto i = parNom.constFind(dec(nom).toLower());
    if (i == parNom.cend()) return parNom.value(QString::fromLatin1(nom).toLower(), -1);
    return *i;
  };
  Etiquetage etiquetageLong(v, budget);
  appliquerLibellesLongs(d.libellesLongs, dec, ordre, v, etiquetageLong, trouver);
  appliquerManquantesLongues(d.manquantesLongues, dec, ordre, v, trouver);
  return v;
}

// --- Data ----------------------------------------------------------------------

// The data of a ".zsav" file: the zlib blocks listed by the trailer, inflated
// and joined; the result is bytecode. Each block inflates to no more than the
// size the trailer declares for it (a small file whose blocks inflate far
// beyond what they say is stopped there), all of them to no more than the
// ceiling of one stream.
QByteArray inflerBlocs(CurseurOctets& c) {
  const auto illisible = [] { echouer(QStringLiteral("compression illisible")); };
  const std::int64_t debut = c.position();
  if (c.reste() < 24) illisible();
  const std::int64_t entete = c.i64();
  const std::int64_t queue = c.i64();
  c.sauter(8);
  if (entete != debut || queue < 0 || queue > c.taille()) illisible();
  CurseurOctets q(c.octets(), tronque);
  q.grosBoutiste = c.grosBoutiste;
  q.aller(queue);
  q.sauter(20);  // bias, zero, block size
  const std::int32_t blocs = q.i32();
  QByteArray donnees;
  for (std::int32_t b = 0; b < blocs; ++b) {
    q.sauter(8);  // uncompressed offset
    const std::int64_t position = q.i64();
    const std::int32_t declaree = q.i32();  // uncompressed size
    const std::int32_t taille = q.i32();
    if (position < 0 || taille < 0 || declaree < 0 || position + taille > c.taille()) illisible();
    donnees += limites_import::inflerBorne(
        c.octets().sliced(position, taille),
        std::min<std::int64_t>(declaree, limites_import::limiteDecompresse - donnees.size()));
  }
  return donnees;
}

// The slot values of the data, one at a time.
class Flux {
 public:
  Flux(QByteArrayView donnees, bool compresse, double biais, bool grosBoutiste)
      : donnees_(donnees), compresse_(compresse), biais_(biais), grosBoutiste_(grosBoutiste) {}

  enum class Genre { octets, manquant, fin };
  struct Element {
    Genre genre = Genre::fin;
    const char* octets = nullptr;  // 8 bytes for Genre::octets
  };

  Element suivant() {
    if (!compresse_) {
      if (donnees_.size() - position_ < 8) return {};
      const char* p = donnees_.data() + position_;
      position_ += 8;
      return {Genre::octets, p};
    }
    for (;;) {
      if (indexCode_ == 8) {
        if (donnees_.size() - position_ < 8) return {};
        std::memcpy(codes_, donnees_.data() + position_, 8);
        position_ += 8;
        indexCode_ = 0;
      }
      const auto code = static_cast<unsigned char>(codes_[indexCode_++]);
      if (code == 0) continue;
      if (code == 252) return {};
      if (code == 255) return {Genre::manquant, nullptr};
      if (code == 254) return {Genre::octets, "        "};
      if (code == 253) {
        if (donnees_.size() - position_ < 8) return {};
        const char* p = donnees_.data() + position_;
        position_ += 8;
        return {Genre::octets, p};
      }
      double x = code - biais_;
      std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
      if (grosBoutiste_ != (std::endian::native == std::endian::big)) bits = std::byteswap(bits);
      std::memcpy(nombre_, &bits, 8);
      return {Genre::octets, nombre_};
    }
  }

 private:
  QByteArrayView donnees_;
  bool compresse_;
  double biais_;
  bool grosBoutiste_;
  qsizetype position_ = 0;
  char codes_[8] = {};
  int indexCode_ = 8;
  char nombre_[8] = {};
};

// How each slot of a case feeds the cells of the result.
struct Plan {
  int variable = -1;  // index in the result, -1 for a slot that feeds nothing
  bool nombre = false;
  int octets = 0;     // bytes of the slot that belong to the text
  bool fin = false;   // the cell is complete after this slot
};

QList<Plan> planifier(const Dictionnaire& d, const Variables& v) {
  QList<Plan> plans(d.colonnes.size());
  for (qsizetype i = 0; i < v.liste.size(); ++i) {
    const Source& s = v.sources[i];
    int colonne = s.premiereColonne;
    int derniere = -1;
    for (int segment = 0; segment < s.segments; ++segment) {
      const int largeur = d.colonnes[colonne].type;
      for (int k = 0; colonne < d.colonnes.size() && (k == 0 || d.colonnes[colonne].type < 0); ++k, ++colonne) {
        plans[colonne] = {static_cast<int>(i), largeur == 0, std::clamp(largeur - 8 * k, 0, 8), false};
        derniere = colonne;
      }
    }
    if (derniere >= 0) plans[derniere].fin = true;
  }
  return plans;
}

// The file open: header and dictionary read, variables made, data located.
// Cases are then read one at a time by lireCas.
class LectureSav {
 public:
  // What it builds is counted in `budget`, made over the file's bytes.
  LectureSav(QByteArrayView octets, importation::BudgetLecture& budget) : c_(octets, tronque) {
    if (octets.size() < tailleEntete) echouer(QStringLiteral("trop court"));
    const QByteArrayView magie = octets.first(4);
    if (magie != "$FL2" && magie != "$FL3") echouer(QStringLiteral("ce n'est pas un fichier SPSS"));
    c_.aller(64);
    const std::int32_t disposition = c_.i32();
    if (disposition != 2 && disposition != 3) {
      c_.grosBoutiste = true;
      const std::int32_t inverse = c_.valeur<std::int32_t>(octets.data() + 64);
      if (inverse != 2 && inverse != 3) echouer(QStringLiteral("disposition inconnue"));
    }
    c_.aller(72);
    compression_ = c_.i32();
    c_.sauter(4);  // weight index
    const std::int32_t nombreCasEntete = c_.i32();
    biais_ = c_.f64();
    c_.aller(109);
    titre_ = c_.lire(64);
    c_.aller(tailleEntete);

    d_ = lireDictionnaire(c_);
    dec_ = Decodeur(d_.encodage, d_.codeCaracteres);
    // The blocks of a compressed file are inflated first: what the
    // variables may cost follows all the bytes read.
    const std::int64_t finDictionnaire = c_.position();
    donnees_ = octets.sliced(finDictionnaire);
    if (compression_ == 2) {
      infle_ = inflerBlocs(c_);
      donnees_ = infle_;
      budget.lire(infle_.size());
    }
    v_ = faireVariables(d_, dec_, c_, budget);
    attendus_ = d_.nombreCas && *d_.nombreCas >= 0 ? *d_.nombreCas : nombreCasEntete;
  }

  QList<VariableSpss>& variables() { return v_.liste; }
  QString titre() const { return dec_(titre_); }

  // The cases the data holds (as far as the count stated), counted before
  // any is read, slot by slot: a case costs the import what its respondent
  // does, and a file of one-byte codes, a case each, is refused before its
  // rows are made.
  qint64 casTenus() const {
    const std::int64_t parCas = std::max<std::int64_t>(d_.colonnes.size(), 1);
    const std::int64_t voulus = attendus_ < 0 ? std::numeric_limits<std::int64_t>::max() : attendus_;
    if (compression_ == 0) return std::min<std::int64_t>(donnees_.size() / (8 * parCas), voulus);
    std::int64_t places = 0;
    for (qsizetype p = 0; donnees_.size() - p >= 8;) {
      const auto* codes = reinterpret_cast<const unsigned char*>(donnees_.data() + p);
      p += 8;
      for (int k = 0; k < 8; ++k) {
        if (codes[k] == 0) continue;
        if (codes[k] == 252) return std::min(places / parCas, voulus);
        if (codes[k] == 253) p += 8;
        if (++places / parCas >= voulus) return voulus;
      }
    }
    return std::min(places / parCas, voulus);
  }

  // Hands each case to `surLigne` as a row of cells, one per variable, which
  // it may move from.
  template <typename SurLigne>
  void lireCas(SurLigne&& surLigne) {
    const QList<Plan> plans = planifier(d_, v_);
    const auto n = static_cast<std::size_t>(v_.liste.size());
    Flux flux(donnees_, compression_ != 0, biais_, c_.grosBoutiste);
    std::vector<QByteArray> tampons(n);
    std::vector<TextesParOctets> textes(n, TextesParOctets(n));
    std::vector<CelluleSpss> ligne(n);
    for (std::int64_t lues = 0; attendus_ < 0 || lues < attendus_; ++lues) {
      std::fill(ligne.begin(), ligne.end(), CelluleSpss());
      for (qsizetype s = 0; s < plans.size(); ++s) {
        const Flux::Element e = flux.suivant();
        if (e.genre == Flux::Genre::fin) {
          if (s == 0) return;
          echouer(QStringLiteral("données tronquées"));
        }
        const Plan& p = plans[s];
        if (p.variable < 0) continue;
        const auto i = static_cast<std::size_t>(p.variable);
        if (p.nombre) {
          if (e.genre == Flux::Genre::octets) {
            const double x = c_.reelDe(e.octets);
            if (!std::isnan(x) && x != -DBL_MAX) ligne[i] = x;
          }
          continue;
        }
        QByteArray& tampon = tampons[i];
        tampon.append(e.genre == Flux::Genre::octets ? e.octets : "        ", p.octets);
        if (p.fin) {
          QString texte = textes[i].texte(std::string_view(tampon.constData(), static_cast<std::size_t>(tampon.size())),
                                          [&] { return dec_(tampon); });
          if (!texte.isEmpty()) ligne[i] = std::move(texte);
          tampon.clear();
        }
      }
      surLigne(ligne);
    }
  }

 private:
  CurseurOctets c_;
  std::int32_t compression_ = 0;
  double biais_ = 100;
  QByteArrayView titre_;
  Dictionnaire d_;
  Decodeur dec_;
  Variables v_;
  QByteArray infle_;
  QByteArrayView donnees_;
  std::int64_t attendus_ = -1;
};

}  // namespace

FichierSpss lireSav(QByteArrayView octets) {
  importation::BudgetLecture budget(octets.size());
  LectureSav lecture(octets, budget);
  const qint64 cas = lecture.casTenus();
  budget.construire(importation::coutLignes(cas));
  FichierSpss fichier;
  fichier.lignes.reserve(static_cast<qsizetype>(cas));
  lecture.lireCas([&](std::vector<CelluleSpss>& ligne) {
    fichier.lignes.append(
        QList<CelluleSpss>(std::make_move_iterator(ligne.begin()), std::make_move_iterator(ligne.end())));
  });
  fichier.variables = std::move(lecture.variables());
  fichier.titre = lecture.titre();
  return fichier;
}

}  // namespace tessamuro::spss

namespace tessamuro::importation {

// The table is made as the cases are read, without holding the SPSS record:
// the same conversion as versFichierLu, at a fraction of the memory.
FichierLu lireSpss(QByteArrayView octets) {
  try {
    BudgetLecture budget(octets.size());
    spss::LectureSav lecture(octets, budget);
    budget.construire(coutLignes(lecture.casTenus()));
    ConversionSpss conversion(lecture.variables(), budget);
    lecture.lireCas([&](std::vector<CelluleSpss>& ligne) { conversion.ajouter(ligne); });
    FichierLu lu = conversion.finir();
    lu.titre = lecture.titre();
    return lu;
  } catch (const ErreurTailleImport&) {
    throw ErreurImport(RaisonImport::tropGros);
  } catch (const ErreurSpss&) {
    throw ErreurImport(RaisonImport::illisible);
  } catch (const ErreurArchive&) {
    throw ErreurImport(RaisonImport::illisible);
  } catch (const std::out_of_range&) {
    throw ErreurImport(RaisonImport::illisible);
  }
}

}  // namespace tessamuro::importation
