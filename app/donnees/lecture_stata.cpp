#include "donnees/lecture_stata.h"

#include "donnees/curseur_octets.h"
#include "donnees/dates_import.h"
#include "systeme/decodage.h"
#include "donnees/erreur_import.h"
#include "donnees/textes_partages.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <stdexcept>

namespace tessamuro::stata {

namespace {

// The reason a file is refused, for logs: "version 116", "type 250",
// "balise <map> attendue".
class ErreurStata : public std::runtime_error {
 public:
  explicit ErreurStata(const QString& raison) : std::runtime_error(raison.toStdString()) {}
};

[[noreturn]] void horsBornes() { throw std::out_of_range("lecture après la fin du fichier"); }

// Storage types, in the numbering of the tagged releases.
constexpr int typeTexteLong = 32768;
constexpr int typeOctet = 65530;
constexpr int typeEntier = 65529;
constexpr int typeLong = 65528;
constexpr int typeFlottant = 65527;
constexpr int typeDouble = 65526;
constexpr int largeurTexteMax = 2045;

// A label set: value to label, in value order.
using Table = std::map<qint32, QString>;

struct Var {
  int type = 0;
  QString nom, libelle, format, table;
  bool date = false;    // a daily date format ("%td", "%d", left-aligned or not)
  bool moment = false;  // a clock format: milliseconds since 1960 ("%tc", or "%tC" with leap seconds)
  bool intercalaires = false;
};

// The first value of the label tables that Stata keeps for its missing codes
// (".a" is the next one, ".z" the 27th).
constexpr qint64 manquanteLong = 2147483621;

// The text of a missing code: "." (k = 0), ".a" to ".z" (k = 1 to 26).
QString codeManquant(int k) { return k == 0 ? QStringLiteral(".") : QStringLiteral(".") + QChar(u'a' + k - 1); }

struct Cle {
  quint32 v = 0;
  quint64 o = 0;
  friend bool operator==(const Cle&, const Cle&) = default;
};
inline size_t qHash(const Cle& c, size_t graine = 0) { return qHashMulti(graine, c.v, c.o); }

// The bytes of a text field up to its first NUL.
QByteArrayView octetsChamp(CurseurOctets& c, qsizetype largeur) {
  QByteArrayView v = c.lire(largeur);
  if (const qsizetype nul = v.indexOf('\0'); nul >= 0) v.truncate(nul);
  return v;
}

// A text field: UTF-8, or Windows-1252 (releases up to 117 store the
// system's code page).
QString champ(CurseurOctets& c, qsizetype largeur) { return decodage::utf8OuWindows1252(octetsChamp(c, largeur)); }

void attendre(CurseurOctets& c, QByteArrayView balise) {
  if (!c.suivis(balise)) throw ErreurStata(QStringLiteral("balise %1 attendue").arg(QString::fromLatin1(balise)));
  c.sauter(balise.size());
}

// What a variable's cells say of its label set: whether every number is a
// whole number, and which.
struct Codes {
  bool suivi = false;  // only variables with a label set are followed
  bool nombre = false;
  bool horsEntiers = false;
  QSet<qint32> valeurs;
  // The extended missing codes met (1 for ".a" … 26 for ".z").
  std::array<bool, 27> manquantes{};

  void noter(double x) {
    if (!suivi) return;
    nombre = true;
    if (horsEntiers) return;
    if (x != std::trunc(x) || x < -2147483648.0 || x > 2147483647.0) {
      horsEntiers = true;
      valeurs.clear();
    } else {
      valeurs.insert(static_cast<qint32>(x));
    }
  }
};

// The text of a number: a day or a moment with a date format, else the number.
QString texteNombre(const Var& v, double x) {
  if (v.moment) {
    static const QDate origine(1960, 1, 1);
    const double ms = v.intercalaires ? importation::sansSecondesIntercalaires(x) : x;
    if (auto t = importation::dateHeureApres(origine, ms / 1000)) return *t;
  }
  return importation::jourOuNombre(x, v.date);
}

class Lecture {
 public:
  explicit Lecture(QByteArrayView octets) : c_(octets, horsBornes), budget_(octets.size()) {}

  FichierLu lireAncien();
  FichierLu lireRecent();

 private:
  void lireTypes(bool ancien);
  void lireChamps(QString Var::*membre, qsizetype largeur);
  Table lireTable();
  void lireTextesLongs(bool v117);
  void lireDonnees(quint64 lignes, int release);
  // A number read: its value, or the code of a missing value (`manquant`
  // from 0 for "." to 26 for ".z"; -1 for a value).
  struct Nombre {
    double valeur = 0;
    int manquant = -1;
  };
  Nombre nombre(int type);
  Cle reference(QByteArrayView ref, int release) const;
  FichierLu versFichier();

  CurseurOctets c_;
  importation::BudgetLecture budget_;
  QList<Var> vars_;
  QHash<QString, Table> tables_;
  QHash<Cle, QString> textesLongs_;
  QList<ColonneValeurs> colonnes_;
  qsizetype lignes_ = 0;
  QList<Codes> codes_;
  QString titre_;
};

void Lecture::lireTypes(bool ancien) {
  for (Var& v : vars_) {
    if (!ancien) {
      v.type = c_.u16();
      continue;
    }
    const int code = c_.u8();
    if (code >= 245 && code <= 250) throw ErreurStata(QStringLiteral("type %1").arg(code));
    v.type = code <= 244 ? code : typeOctet - (code - 251);
  }
}

void Lecture::lireChamps(QString Var::*membre, qsizetype largeur) {
  for (Var& v : vars_) v.*membre = champ(c_, largeur);
}

Table Lecture::lireTable() {
  const qint32 n = c_.i32();
  const qint32 t = c_.i32();
  // The counts must fit in what remains before anything is made of them.
  if (n < 0 || t < 0 || 8 * std::int64_t{n} + t > c_.reste()) horsBornes();
  const QByteArrayView decalages = c_.lire(4 * std::int64_t{n});
  const QByteArrayView valeurs = c_.lire(4 * std::int64_t{n});
  const QByteArrayView texte = c_.lire(t);
  Table table;
  for (qint32 i = 0; i < n; ++i) {
    const qint32 debut = c_.valeur<qint32>(decalages.data() + 4 * i);
    if (debut < 0 || debut > t) horsBornes();
    QByteArrayView libelle = texte.sliced(debut);
    if (const qsizetype nul = libelle.indexOf('\0'); nul >= 0) libelle.truncate(nul);
    table[c_.valeur<qint32>(valeurs.data() + 4 * i)] = decodage::utf8OuWindows1252(libelle);
  }
  return table;
}

void Lecture::lireTextesLongs(bool v117) {
  while (c_.suivis("GSO")) {
    c_.sauter(3);
    Cle cle;
    cle.v = c_.u32();
    cle.o = v117 ? c_.u32() : c_.u64();
    const int genre = c_.u8();
    QByteArrayView contenu = c_.lire(c_.u32());
    if (genre == 130 && !contenu.isEmpty()) contenu.chop(1);
    textesLongs_.insert(cle, decodage::utf8OuWindows1252(contenu));
  }
}

// A missing value's code: 0 for ".", 1 to 26 for ".a" to ".z"; the
// floating types step by 2^11 (float) and 2^40 (double) above ".".
Lecture::Nombre Lecture::nombre(int type) {
  const auto entier = [](qint64 v, qint64 point) -> Nombre {
    if (v < point) return {double(v), -1};
    return {0, v - point <= 26 ? int(v - point) : 0};
  };
  switch (type) {
    case typeOctet: return entier(c_.i8(), 101);
    case typeEntier: return entier(c_.i16(), 32741);
    case typeLong: return entier(c_.i32(), manquanteLong);
    case typeFlottant: {
      const std::uint32_t bits = c_.u32();
      const double x = std::bit_cast<float>(bits);
      if (std::isfinite(x) && x <= 1.701e38) return {x, -1};
      const std::uint32_t k = bits >= 0x7f000000u ? (bits - 0x7f000000u) >> 11 : 0;
      return {0, bits >= 0x7f000000u && bits < 0x7f800000u && k <= 26 && (bits & 0x7ff) == 0 ? int(k) : 0};
    }
    case typeDouble: {
      const std::uint64_t bits = c_.u64();
      const double x = std::bit_cast<double>(bits);
      if (std::isfinite(x) && x < 0x1p1023) return {x, -1};
      const std::uint64_t base = 0x7fe0000000000000ull;
      const std::uint64_t k = bits >= base ? (bits - base) >> 40 : 0;
      return {0, bits >= base && k <= 26 && ((bits - base) & 0xffffffffffull) == 0 ? int(k) : 0};
    }
    default: throw ErreurStata(QStringLiteral("type %1").arg(type));
  }
}

Cle Lecture::reference(QByteArrayView ref, int release) const {
  if (release == 117) return {c_.valeur<quint32>(ref.data()), c_.valeur<quint32>(ref.data() + 4)};
  if (release == 118) {
    Cle cle{c_.valeur<quint16>(ref.data()), 0};
    for (int k = 0; k < 6; ++k) {
      const auto octet = static_cast<quint64>(static_cast<unsigned char>(ref[2 + k]));
      cle.o |= octet << (8 * (c_.grosBoutiste ? 5 - k : k));
    }
    return cle;
  }
  const quint64 x = c_.valeur<quint64>(ref.data());
  return {static_cast<quint32>(x & 0xFFFFFF), x >> 24};
}

void Lecture::lireDonnees(quint64 lignes, int release) {
  const auto n = static_cast<std::size_t>(vars_.size());
  codes_.resize(vars_.size());
  colonnes_.resize(vars_.size());
  std::vector<TextesParNombre> nombres(n, TextesParNombre(n));
  std::int64_t largeurLigne = 0;
  for (qsizetype i = 0; i < vars_.size(); ++i) {
    Var& v = vars_[i];
    const QStringView f(v.format);
    v.date = f.startsWith(u"%td") || f.startsWith(u"%d") || f.startsWith(u"%-td") || f.startsWith(u"%-d");
    v.moment = f.startsWith(u"%tc") || f.startsWith(u"%-tc") || f.startsWith(u"%tC") || f.startsWith(u"%-tC");
    v.intercalaires = f.startsWith(u"%tC") || f.startsWith(u"%-tC");
    const int t = v.type;
    codes_[i].suivi = !v.table.isEmpty();
    largeurLigne += t <= largeurTexteMax ? t : t == typeTexteLong ? 8 : t == typeOctet ? 1 : t == typeEntier ? 2 : t <= typeLong && t >= typeFlottant ? 4 : 8;
  }
  // Rows that take no bytes hold nothing: whatever their declared number,
  // none is made.
  if (largeurLigne == 0) return;
  // The rows stated must be in the file: a count past what its bytes hold
  // is no table (and would make rows of nothing).
  if (lignes > static_cast<quint64>(c_.reste() / largeurLigne)) horsBornes();
  budget_.construire(importation::coutLignes(static_cast<qint64>(lignes)));
  qint64 pris = 0;
  for (quint64 r = 0; r < lignes; ++r) {
    const auto ligne = static_cast<qsizetype>(r);
    for (std::size_t i = 0; i < n; ++i) {
      const Var& v = vars_[static_cast<qsizetype>(i)];
      ColonneValeurs& colonne = colonnes_[static_cast<qsizetype>(i)];
      if (v.type <= largeurTexteMax) {
        const QByteArrayView octets = octetsChamp(c_, v.type);
        if (!octets.isEmpty()) pris += colonne.ajouterCellule(ligne, decodage::utf8OuWindows1252(octets));
      } else if (v.type == typeTexteLong) {
        const Cle cle = reference(c_.lire(8), release);
        const auto trouve = textesLongs_.constFind(cle);
        if (cle.v != 0 && trouve != textesLongs_.cend() && !trouve->isEmpty())
          pris += colonne.ajouterCellule(ligne, *trouve);
      } else if (const Nombre x = nombre(v.type); x.manquant < 0) {
        codes_[static_cast<qsizetype>(i)].noter(x.valeur);
        if (v.date || v.moment)
          pris += colonne.ajouterCellule(
              ligne, nombres[i].texte(std::bit_cast<std::uint64_t>(x.valeur), [&] { return texteNombre(v, x.valeur); }));
        else
          pris += colonne.ajouterNombre(ligne, x.valeur);
      } else if (x.manquant > 0 && !v.moment) {
        // ".a" to ".z" are answers that say why there is none: kept as codes
        // (not on a clock time, whose texts may yet gain milliseconds).
        codes_[static_cast<qsizetype>(i)].manquantes[x.manquant] = true;
        pris += colonne.ajouterTexte(ligne, codeManquant(x.manquant));
      }
    }
    if (pris > 1 << 20) {
      budget_.construire(pris);
      pris = 0;
    }
  }
  budget_.construire(pris);
  lignes_ = static_cast<qsizetype>(lignes);
}

FichierLu Lecture::versFichier() {
  FichierLu lu;
  lu.casComplets = true;
  lu.titre = titre_;
  lu.nombreLignes = lignes_;
  lu.octetsLus = budget_.lus();
  colonnes_.resize(vars_.size());
  lu.libelles.emplace();
  lu.modalites.emplace();
  lu.types.emplace();
  for (qsizetype i = 0; i < vars_.size(); ++i) {
    const Var& v = vars_[i];
    lu.entetes.append(v.nom);
    lu.libelles->append(v.libelle);
    const Codes& codes = codes_.at(i);
    const auto table = tables_.constFind(v.table);
    const bool aTable = !v.table.isEmpty() && table != tables_.cend();
    // The valid values are categories when the table covers every one met.
    QList<Modalite> valides;
    if (aTable && codes.nombre && !codes.horsEntiers) {
      QSet<qint32> connues;
      for (const auto& [valeur, libelle] : *table) {
        if (valeur >= manquanteLong) continue;
        const QString code = QString::number(valeur);
        valides.append({code, libelle.trimmed().isEmpty() ? code : libelle, false});
        connues.insert(valeur);
      }
      const bool couvert = std::all_of(codes.valeurs.cbegin(), codes.valeurs.cend(),
                                       [&](qint32 x) { return connues.contains(x); });
      if (!couvert) valides.clear();
    }
    // ".a" to ".z": a non-response category for each one labelled or met.
    QList<Modalite> nonReponses;
    for (int k = 1; k <= 26; ++k) {
      const QString* libelle = nullptr;
      if (aTable)
        if (const auto l = table->find(qint32(manquanteLong + k)); l != table->end()) libelle = &l->second;
      if (!libelle && !codes.manquantes[k]) continue;
      const QString code = codeManquant(k);
      nonReponses.append({code, libelle && !libelle->trimmed().isEmpty() ? *libelle : code, true});
    }
    std::optional<QList<Modalite>> modalites;
    QString type;
    if (!valides.isEmpty()) {
      modalites = valides + nonReponses;
    } else if (!nonReponses.isEmpty() && !v.moment && v.type > largeurTexteMax && v.type != typeTexteLong) {
      // A number or a date whose valid values are no categories keeps its
      // missing codes as non-responses.
      modalites = nonReponses;
      type = v.date ? QStringLiteral("date") : QStringLiteral("nombre");
    }
    if (v.moment) type = QStringLiteral("texte");
    lu.modalites->append(std::move(modalites));
    lu.types->append(type);
    colonnes_[i].finir();
    lu.colonnes.append(v.moment ? importation::memeNotation(colonnes_[i]) : std::move(colonnes_[i]));
  }
  return lu;
}

FichierLu Lecture::lireAncien() {
  const int release = c_.u8();
  if (release < 113 || release > 115) throw ErreurStata(QStringLiteral("version %1").arg(release));
  c_.grosBoutiste = c_.u8() == 1;
  c_.sauter(2);
  const int k = c_.u16();
  const quint32 n = c_.u32();
  titre_ = champ(c_, 81).trimmed();
  c_.sauter(18);
  budget_.construire(importation::coutColonne * k);
  vars_.resize(k);
  lireTypes(true);
  lireChamps(&Var::nom, 33);
  c_.sauter(2 * std::int64_t{k} + 2);
  lireChamps(&Var::format, release == 113 ? 12 : 49);
  lireChamps(&Var::table, 33);
  lireChamps(&Var::libelle, 81);
  for (;;) {
    const int type = c_.u8();
    const quint32 longueur = c_.u32();
    if (type == 0 && longueur == 0) break;
    c_.sauter(longueur);
  }
  lireDonnees(n, release);
  while (c_.reste() >= 4) {
    c_.sauter(4);
    const QString nom = champ(c_, 33);
    c_.sauter(3);
    tables_.insert(nom, lireTable());
  }
  return versFichier();
}

FichierLu Lecture::lireRecent() {
  attendre(c_, "<stata_dta><header><release>");
  const QByteArrayView chiffres = c_.lire(3);
  if (!std::all_of(chiffres.begin(), chiffres.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    throw std::invalid_argument("version illisible");
  const int release = chiffres.toByteArray().toInt();
  if (release < 117 || release > 119) throw ErreurStata(QStringLiteral("version %1").arg(release));
  attendre(c_, "</release><byteorder>");
  c_.grosBoutiste = c_.lire(3) == "MSF";
  attendre(c_, "</byteorder><K>");
  const quint32 k = release == 119 ? c_.u32() : c_.u16();
  attendre(c_, "</K><N>");
  const quint64 n = release == 117 ? c_.u32() : c_.u64();
  attendre(c_, "</N><label>");
  titre_ = champ(c_, release == 117 ? c_.u8() : c_.u16()).trimmed();
  attendre(c_, "</label><timestamp>");
  c_.sauter(c_.u8());
  attendre(c_, "</timestamp></header><map>");
  std::array<quint64, 14> carte{};
  for (auto& decalage : carte) decalage = c_.u64();
  // Each section is where the map says. Some writers leave an entry at 0
  // (pandas did for the variable labels of release 117): such a section is
  // taken where the sections' order puts it, right after the previous one.
  const auto section = [&](int entree, QByteArrayView balise) {
    if (carte[entree] > 0 && carte[entree] <= static_cast<quint64>(c_.taille())) {
      c_.aller(static_cast<std::int64_t>(carte[entree]));
    } else if (c_.suivis("</")) {
      const qsizetype fin = c_.octets().sliced(c_.position()).indexOf('>');
      if (fin < 0) horsBornes();
      c_.sauter(fin + 1);
    }
    attendre(c_, balise);
  };
  const bool v117 = release == 117;
  // Each variable takes its type, name, format, label set name and label: a
  // count beyond what the file can hold is refused before any variable is made.
  const std::int64_t parVariable = v117 ? 2 + 33 + 49 + 33 + 81 : 2 + 129 + 57 + 129 + 321;
  if (parVariable * k > c_.taille()) horsBornes();
  budget_.construire(importation::coutColonne * k);
  vars_.resize(k);
  section(2, "<variable_types>");
  lireTypes(false);
  section(3, "<varnames>");
  lireChamps(&Var::nom, v117 ? 33 : 129);
  section(5, "<formats>");
  lireChamps(&Var::format, v117 ? 49 : 57);
  section(6, "<value_label_names>");
  lireChamps(&Var::table, v117 ? 33 : 129);
  section(7, "<variable_labels>");
  lireChamps(&Var::libelle, v117 ? 81 : 321);
  section(10, "<strls>");
  lireTextesLongs(v117);
  section(11, "<value_labels>");
  while (c_.suivis("<lbl>")) {
    c_.sauter(9);
    const QString nom = champ(c_, v117 ? 33 : 129);
    c_.sauter(3);
    tables_.insert(nom, lireTable());
    attendre(c_, "</lbl>");
  }
  section(9, "<data>");
  lireDonnees(n, release);
  return versFichier();
}

}  // namespace

FichierLu lireDta(QByteArrayView octets) {
  try {
    Lecture lecture(octets);
    if (octets.size() > 11 && octets.first(11) == "<stata_dta>") return lecture.lireRecent();
    return lecture.lireAncien();
  } catch (const ErreurStata&) {
    throw ErreurImport(RaisonImport::illisible);
  } catch (const std::out_of_range&) {
    throw ErreurImport(RaisonImport::illisible);
  } catch (const std::invalid_argument&) {
    throw ErreurImport(RaisonImport::illisible);
  }
}

}  // namespace tessamuro::stata
