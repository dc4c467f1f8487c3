/*
 * Turns formula text into an immutable tree and lets each node compute, list its variables,
 * compare and write itself. Reading runs in two stages: decouper cuts the whole text into pieces,
 * then Lecteur walks them once, with one method per precedence level, and builds the nodes.
 * Parentheses, unary plus and typographic signs leave no trace in the tree, so ecrire puts back
 * the parentheses that precedence calls for. Errors of either stage leave as ErreurFormule, with
 * the piece at fault when there is one.
 */
#include "donnees/formule.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace tessamuro {

namespace {

QString nomRaison(RaisonFormule raison) {
  switch (raison) {
    case RaisonFormule::vide: return QStringLiteral("vide");
    case RaisonFormule::signeInconnu: return QStringLiteral("signeInconnu");
    case RaisonFormule::variableInconnue: return QStringLiteral("variableInconnue");
    case RaisonFormule::incomplete: return QStringLiteral("incomplete");
  }
  return {};
}

}  // namespace

// quoi_ is built by calling texte(), which reads raison_ and signe_; this relies on both being
// declared before quoi_ in the class, since members are initialised in declaration order.
ErreurFormule::ErreurFormule(RaisonFormule raison, const QString& signe)
    : raison_(raison), signe_(signe), quoi_(texte().toUtf8()) {}

QString ErreurFormule::texte() const {
  return QStringLiteral("ErreurFormule(RaisonFormule.%1, %2)").arg(nomRaison(raison_), signe_);
}

namespace formule {

namespace {

// Precedence used for writing: 1 for sums, 2 for products. It must agree with the nesting of somme
// and produit in Lecteur, or a written formula would read back as another tree.
int niveau(QChar signe) {
  return signe == QLatin1Char('+') || signe == QLatin1Char('-') ? 1 : 2;
}

}  // namespace

// Both operands must be non-null, as the methods dereference them unchecked. The sign is expected
// in ASCII form, as signeParmi gives it: valeur takes whatever is not "+", "-" or "*" as a
// division.
Operation::Operation(QChar signe, NoeudPtr gauche, NoeudPtr droite)
    : signe_(signe), gauche_(std::move(gauche)), droite_(std::move(droite)) {}

std::optional<double> Operation::valeur(const RechercheValeur& recherche) const {
  const auto a = gauche_->valeur(recherche);
  const auto b = droite_->valeur(recherche);
  if (!a || !b) return std::nullopt;
  switch (signe_.unicode()) {
    case '+': return *a + *b;
    case '-': return *a - *b;
    case '*': return *a * *b;
    default: break;
  }
  if (*b == 0) return std::nullopt;  // 0 and -0 alike
  return *a / *b;
}

void Operation::variables(QStringList& ensemble) const {
  gauche_->variables(ensemble);
  droite_->variables(ensemble);
}

QString Operation::ecrire(const NomDeVariable& nom, int force) const {
  const int n = niveau(signe_);
  // The right operand gets a force one higher because reading chains to the left. With a - (b -
  // c), the inner level 1 is below force 2 and keeps its parentheses; with (a - b) - c, level 1
  // meets force 1 and they are dropped.
  const QString t = gauche_->ecrire(nom, n) + QLatin1Char(' ') + signe_ + QLatin1Char(' ') + droite_->ecrire(nom, n + 1);
  return n < force ? QLatin1Char('(') + t + QLatin1Char(')') : t;
}

// Operands are compared in place, so a + b and b + a differ.
bool Operation::egal(const Noeud& autre) const {
  const auto* o = dynamic_cast<const Operation*>(&autre);
  return o && o->signe_ == signe_ && *o->gauche_ == *gauche_ && *o->droite_ == *droite_;
}

Oppose::Oppose(NoeudPtr operande) : operande_(std::move(operande)) {}

std::optional<double> Oppose::valeur(const RechercheValeur& recherche) const {
  const auto a = operande_->valeur(recherche);
  if (!a) return std::nullopt;
  return -*a;
}

void Oppose::variables(QStringList& ensemble) const { operande_->variables(ensemble); }

// The incoming force is ignored: a negation needs no parentheses of its own, since facteur accepts
// a minus wherever a factor may stand, as in "2 * -[a]".
QString Oppose::ecrire(const NomDeVariable& nom, int) const {
  // Force 3: an operation under a negation always keeps its parentheses.
  return QLatin1Char('-') + operande_->ecrire(nom, 3);
}

bool Oppose::egal(const Noeud& autre) const {
  const auto* o = dynamic_cast<const Oppose*>(&autre);
  return o && *o->operande_ == *operande_;
}

VariableCitee::VariableCitee(const QString& id) : id_(id) {}

std::optional<double> VariableCitee::valeur(const RechercheValeur& recherche) const {
  const ValeurDonnee& v = recherche(id_);
  if (!v.estNombre()) return std::nullopt;
  return v.nombre();
}

void VariableCitee::variables(QStringList& ensemble) const {
  // The check keeps the first occurrence, so the order is that of first use in the formula.
  if (!ensemble.contains(id_)) ensemble.append(id_);
}

QString VariableCitee::ecrire(const NomDeVariable& nom, int) const {
  return nom ? nom(id_) : QLatin1Char('[') + id_ + QLatin1Char(']');
}

bool VariableCitee::egal(const Noeud& autre) const {
  const auto* o = dynamic_cast<const VariableCitee*>(&autre);
  return o && o->id_ == id_;
}

Nombre::Nombre(double valeur) : valeur_(valeur) {}

std::optional<double> Nombre::valeur(const RechercheValeur&) const { return valeur_; }

void Nombre::variables(QStringList&) const {}

QString Nombre::ecrire(const NomDeVariable&, int) const { return ecrireNombre(valeur_); }

bool Nombre::egal(const Noeud& autre) const {
  const auto* o = dynamic_cast<const Nombre*>(&autre);
  return o && o->valeur_ == valeur_;
}

QString ecrireNombre(double x) {
  // Negative zero also compares equal to 0, so no sign is written for it.
  if (x == 0) return QStringLiteral("0");
  // Only a number too long for a real is infinite: these digits read back as one.
  if (std::isinf(x)) return QLatin1Char('1') + QString(309, QLatin1Char('0'));
  return valeur_donnee::chiffresFixes(x);
}

namespace {

enum class GenrePiece { reference, nombre, nom, signe };

struct Piece {
  GenrePiece genre;
  QString texte;  // as matched, without the blanks before it
};

// The code point at `i`, a surrogate pair taken whole.
char32_t pointDeCode(const QString& t, qsizetype i, qsizetype* taille = nullptr) {
  const QChar c = t.at(i);
  if (c.isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate()) {
    if (taille) *taille = 2;
    return QChar::surrogateToUcs4(c, t.at(i + 1));
  }
  // A surrogate without its partner counts as one unit, so a caller that advances by this size
  // always moves on.
  if (taille) *taille = 1;
  return c.unicode();
}

bool blanc(char32_t c) { return QChar::isSpace(c); }
// ASCII digits only, because std::from_chars in lireNombre reads no others.
bool chiffre(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

bool estSigne(QChar c) {
  static const QString signes = QStringLiteral("-+*/()×÷−");
  return signes.contains(c);
}

std::vector<Piece> decouper(const QString& source) {
  // Trailing blanks go first, so that only pieces can end the text.
  qsizetype fin = source.size();
  while (fin > 0) {
    qsizetype debut = fin - 1;
    if (source.at(debut).isLowSurrogate() && debut > 0 && source.at(debut - 1).isHighSurrogate()) --debut;
    if (!blanc(pointDeCode(source, debut))) break;
    fin = debut;
  }
  const QString t = source.left(fin);
  std::vector<Piece> pieces;
  qsizetype i = 0;
  while (i < t.size()) {
    qsizetype n = 0;
    while (i < t.size() && blanc(pointDeCode(t, i, &n))) i += n;
    const qsizetype debut = i;
    // In range even after blanks were skipped: the last code point of t is not blank, so the
    // skipping stops before the end.
    const QChar c = t.at(i);
    if (c == QLatin1Char('[')) {
      const qsizetype fermeture = t.indexOf(QLatin1Char(']'), i + 1);
      // An unclosed "[" or an empty "[]" makes no reference and falls through to the error below,
      // which reports "[". Between the brackets, anything but "]" is accepted, blanks included.
      if (fermeture > i + 1) {
        pieces.push_back({GenrePiece::reference, t.mid(debut, fermeture + 1 - debut)});
        i = fermeture + 1;
        continue;
      }
    } else if (chiffre(c)) {
      while (i < t.size() && chiffre(t.at(i))) ++i;
      // The separator belongs to the number only when a digit follows: "3,5" is one piece, while
      // "3." gives "3" and then fails on ".".
      if (i + 1 < t.size() && (t.at(i) == QLatin1Char('.') || t.at(i) == QLatin1Char(',')) && chiffre(t.at(i + 1))) {
        i += 1;
        while (i < t.size() && chiffre(t.at(i))) ++i;
      }
      pieces.push_back({GenrePiece::nombre, t.mid(debut, i - debut)});
      continue;
    } else if (const char32_t p = pointDeCode(t, i, &n); QChar::isLetter(p) || p == U'_') {
      i += n;
      while (i < t.size()) {
        const char32_t q = pointDeCode(t, i, &n);
        // Digits may continue a name but not begin one: "x1" is one name, while "2x" gives "2" and
        // "x", which lire then rejects as left over.
        if (!QChar::isLetter(q) && !QChar::isNumber(q) && q != U'_') break;
        i += n;
      }
      pieces.push_back({GenrePiece::nom, t.mid(debut, i - debut)});
      continue;
    } else if (estSigne(c)) {
      pieces.push_back({GenrePiece::signe, QString(c)});
      ++i;
      continue;
    }
    // Measured again because "[" gets here without having been measured, and so that a surrogate
    // pair is reported whole.
    pointDeCode(t, debut, &n);
    throw ErreurFormule(RaisonFormule::signeInconnu, t.mid(debut, n));
  }
  return pieces;
}

// Digits with an optional decimal part, correctly rounded; beyond the reals,
// an infinity (the formula then gives no value) or zero.
double lireNombre(const std::string& ascii) {
  double x = 0;
  const auto [fin, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), x);
  if (ec == std::errc::result_out_of_range) {
    // from_chars gives the same error for too large and too small. Pieces carry no exponent, so
    // the integer part decides: 1 followed by 400 zeros overflows, while "0." followed by 400
    // zeros and a 1 becomes 0.
    const std::string entiere = ascii.substr(0, ascii.find('.'));
    return entiere.find_first_not_of('0') == std::string::npos ? 0.0 : HUGE_VAL;
  }
  return x;
}

// Recursive descent over the pieces, operations chaining to the left.
class Lecteur {
 public:
  // The name table is borrowed and must outlive the reader; the nodes copy the identifiers they
  // take from it.
  Lecteur(std::vector<Piece> pieces, const QHash<QString, QString>* noms)
      : pieces_(std::move(pieces)), noms_(noms) {}

  NoeudPtr lire() {
    if (pieces_.empty()) throw ErreurFormule(RaisonFormule::vide, {});
    NoeudPtr racine = somme();
    // somme stops at the first piece it cannot chain, so "1 )" ends here with ")" as the piece at
    // fault.
    if (i_ < pieces_.size()) throw ErreurFormule(RaisonFormule::incomplete, pieces_[i_].texte);
    return racine;
  }

 private:
  // The sign of the next piece when it is one of `signes`, mapped to its ASCII form.
  std::optional<QChar> signeParmi(const QString& signes) {
    // Only looks: the caller advances i_ once it accepts the sign.
    if (i_ >= pieces_.size() || pieces_[i_].genre != GenrePiece::signe) return std::nullopt;
    const QChar s = pieces_[i_].texte.at(0);
    if (!signes.contains(s)) return std::nullopt;
    if (s == QChar(0x2212)) return QLatin1Char('-');
    if (s == QChar(0x00D7)) return QLatin1Char('*');
    if (s == QChar(0x00F7)) return QLatin1Char('/');
    return s;
  }

  NoeudPtr somme() {
    NoeudPtr gauche = produit();
    while (const auto s = signeParmi(QStringLiteral("+-−"))) {
      ++i_;
      // The tree so far becomes the left operand: 8 - 3 - 2 is built as (8 - 3) - 2 and gives 3.
      gauche = std::make_shared<Operation>(*s, gauche, produit());
    }
    return gauche;
  }

  NoeudPtr produit() {
    NoeudPtr gauche = facteur();
    while (const auto s = signeParmi(QStringLiteral("*/×÷"))) {
      ++i_;
      // Grouping here, below somme, makes products bind tighter: 2 + 3 * 4 reaches somme as 2 and
      // the finished product, giving 14.
      gauche = std::make_shared<Operation>(*s, gauche, facteur());
    }
    return gauche;
  }

  NoeudPtr facteur() {
    if (i_ >= pieces_.size()) throw ErreurFormule(RaisonFormule::incomplete, {});
    // The reference stays valid through the recursive calls below, since pieces_ is not modified
    // while reading.
    const Piece& p = pieces_[i_++];
    switch (p.genre) {
      case GenrePiece::signe: {
        const QChar s = p.texte.at(0);
        // The minus takes a single factor, so -2 * 3 is read as (-2) * 3, and "--2" as two nested
        // negations.
        if (s == QLatin1Char('-') || s == QChar(0x2212)) return std::make_shared<Oppose>(facteur());
        if (s == QLatin1Char('+')) return facteur();
        if (s == QLatin1Char('(')) {
          NoeudPtr dedans = somme();
          if (i_ >= pieces_.size() || pieces_[i_].texte != QLatin1String(")"))
            throw ErreurFormule(RaisonFormule::incomplete, {});
          ++i_;
          return dedans;
        }
        // An operator or ")" stands where an operand should begin: "2 * / 3" reports "/".
        throw ErreurFormule(RaisonFormule::incomplete, p.texte);
      }
      case GenrePiece::reference:
        // The brackets are stripped and the identifier is taken as it is; whether such a variable
        // exists is not checked here.
        return std::make_shared<VariableCitee>(p.texte.mid(1, p.texte.size() - 2));
      case GenrePiece::nombre: {
        // A decimal comma becomes the point that from_chars and the search in lireNombre expect.
        const std::string ascii = p.texte.toLatin1().replace(',', '.').toStdString();
        return std::make_shared<Nombre>(lireNombre(ascii));
      }
      case GenrePiece::nom: break;
    }
    if (noms_) {
      // The piece must equal a key exactly, case included; without a table, a bare name always
      // ends in the error below.
      const auto trouve = noms_->constFind(p.texte);
      if (trouve != noms_->cend()) return std::make_shared<VariableCitee>(*trouve);
    }
    throw ErreurFormule(RaisonFormule::variableInconnue, p.texte);
  }

  std::vector<Piece> pieces_;
  const QHash<QString, QString>* noms_;
  // Index of the next unread piece; it only grows, so a Lecteur reads its pieces once.
  std::size_t i_ = 0;
};

}  // namespace

NoeudPtr analyser(const QString& texte, const QHash<QString, QString>* noms) {
  // The whole text is cut before any of it is parsed, so an unknown character is reported ahead of
  // a structural error: "(1 + ?" gives signeInconnu with "?", not incomplete.
  return Lecteur(decouper(texte), noms).lire();
}

}  // namespace formule

}  // namespace tessamuro
