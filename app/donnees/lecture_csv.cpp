#include "donnees/lecture_csv.h"

#include "donnees/erreur_import.h"
#include "donnees/textes_partages.h"
#include "systeme/decodage.h"

#include <string_view>
#include <vector>

namespace tessamuro::importation {

namespace {

bool espace(QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; }

[[noreturn]] void tropGros() { throw ErreurImport(RaisonImport::tropGros); }

void utf16(QByteArrayView octets, bool petitBoutiste, QString& sortie) {
  const qsizetype n = octets.size() / 2;  // an odd last byte is no code unit
  sortie.resize(n);
  auto* s = reinterpret_cast<char16_t*>(sortie.data());
  const auto* o = reinterpret_cast<const unsigned char*>(octets.data());
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned a = o[2 * i], b = o[2 * i + 1];
    s[i] = static_cast<char16_t>(petitBoutiste ? (a | (b << 8)) : ((a << 8) | b));
  }
}

// The text of a file a piece at a time, so that a file of 100 MB never
// stands whole as text (twice its size) beside its bytes. Each piece ends
// where decoding it alone gives what decoding the whole would: after an even
// number of bytes in UTF-16, anywhere in Windows-1252, before a byte that
// begins a character in well-formed UTF-8, and after an ASCII byte in UTF-8
// with replacement (a malformed sequence then ends in the same piece).
class Decodeur {
 public:
  explicit Decodeur(QByteArrayView octets) {
    const auto* o = reinterpret_cast<const unsigned char*>(octets.data());
    const qsizetype n = octets.size();
    if (n > 2 && o[0] == 0xEF && o[1] == 0xBB && o[2] == 0xBF) {
      mode_ = Mode::utf8Remplace;
      reste_ = octets.sliced(3);
    } else if (n > 1 && o[0] == 0xFF && o[1] == 0xFE) {
      mode_ = Mode::utf16Petit;
      reste_ = octets.sliced(2);
    } else if (n > 1 && o[0] == 0xFE && o[1] == 0xFF) {
      mode_ = Mode::utf16Grand;
      reste_ = octets.sliced(2);
    } else {
      // Not Latin-1: a file saved on Windows holds its code page, where 0x92
      // is the typed apostrophe, not a control character.
      mode_ = decodage::estUtf8(octets) ? Mode::utf8 : Mode::windows1252;
      reste_ = octets;
    }
  }

  // The next piece, empty at the end; valid until the next call.
  QStringView suivant() {
    if (reste_.isEmpty()) return {};
    const qsizetype coupe = coupure();
    const QByteArrayView morceau = reste_.first(coupe);
    reste_ = reste_.sliced(coupe);
    switch (mode_) {
      case Mode::utf8:
      case Mode::utf8Remplace: piece_ = QString::fromUtf8(morceau); break;
      case Mode::utf16Petit: utf16(morceau, true, piece_); break;
      case Mode::utf16Grand: utf16(morceau, false, piece_); break;
      case Mode::windows1252: piece_ = decodage::windows1252(morceau); break;
    }
    return piece_;
  }

 private:
  enum class Mode { utf8, utf8Remplace, utf16Petit, utf16Grand, windows1252 };
  static constexpr qsizetype taillePiece = qsizetype{1} << 16;

  qsizetype coupure() const {
    const qsizetype n = reste_.size();
    if (n <= taillePiece) return n;
    if (mode_ == Mode::windows1252 || mode_ == Mode::utf16Petit || mode_ == Mode::utf16Grand) return taillePiece;
    const auto* o = reinterpret_cast<const unsigned char*>(reste_.data());
    const auto bonne = [&](qsizetype p) {
      if ((o[p] & 0xC0) == 0x80) return false;  // inside a character
      return mode_ == Mode::utf8 || o[p - 1] < 0x80;
    };
    for (qsizetype p = taillePiece; p < n; ++p)
      if (bonne(p)) return p;
    return n;
  }

  Mode mode_ = Mode::utf8;
  QByteArrayView reste_;
  QString piece_;
};

// The separator counted on the text up to the first line feed outside
// quotes, fed a piece at a time.
class CompteSeparateurs {
 public:
  // False once the first line is over.
  bool lire(QStringView texte) {
    for (QChar c : texte) {
      const char16_t u = c.unicode();
      if (u == u'"') {
        cite_ = !cite_;
      } else if (!cite_) {
        if (u == u'\n') return false;
        for (int k = 0; k < 3; ++k)
          if (u == candidats[k]) ++comptes_[k];
      }
    }
    return true;
  }
  QChar separateur(bool tsv) const {
    int choisi = 0;
    for (int k = 1; k < 3; ++k)
      if (comptes_[k] > comptes_[choisi]) choisi = k;
    if (tsv && comptes_[2] == comptes_[choisi]) choisi = 2;
    return QChar(candidats[choisi]);
  }

 private:
  static constexpr char16_t candidats[] = {u';', u',', u'\t'};
  qsizetype comptes_[3] = {0, 0, 0};
  bool cite_ = false;
};

// Builds rows cell by cell, counting what it keeps against the bounds of
// every reading before keeping it: a cell past cellulesMax, or a text past
// caracteresMax, is too large; a value past the last column an
// import takes is too many columns. What the cleaning would drop is never
// kept: rows without any value (the header row apart), and the empty cells
// that end a row, which the cleaning gives back as padding. Each row is kept
// at its own length, and cells of a column that repeat share one string.
class Lecteur {
 public:
  void caractere(QChar c) {
    if (tampon_.size() >= caracteresLibres_) tropGros();
    tampon_.append(c);
  }
  void finirCase() {
    std::u16string_view vue(reinterpret_cast<const char16_t*>(tampon_.constData()), tampon_.size());
    if (!quotee_) {
      while (!vue.empty() && espace(QChar(vue.front()))) vue.remove_prefix(1);
      while (!vue.empty() && espace(QChar(vue.back()))) vue.remove_suffix(1);
    }
    const auto colonne = static_cast<std::size_t>(ligne_.size());
    if (vue.empty()) {
      // Past the last column an empty cell is the padding the cleaning would
      // add; before it, one that ends the row is dropped at the row's end.
      if (colonne < static_cast<std::size_t>(importation::colonnesMax)) ligne_.append(std::nullopt);
    } else {
      if (colonne >= static_cast<std::size_t>(importation::colonnesMax))
        throw ErreurImport(RaisonImport::tropDeColonnes);
      const auto taille = static_cast<qsizetype>(vue.size());
      if (entete_) {
        ligne_.append(QString(reinterpret_cast<const QChar*>(vue.data()), taille));
        caracteresLibres_ -= taille;
      } else {
        if (colonne >= partages_.size()) partages_.resize(colonne + 1, TextesParOctets(largeur_));
        const std::string_view cle(reinterpret_cast<const char*>(vue.data()), vue.size() * 2);
        ligne_.append(partages_[colonne].texte(cle, [&] {
          caracteresLibres_ -= taille;
          return QString(reinterpret_cast<const QChar*>(vue.data()), taille);
        }));
      }
      valeur_ = true;
    }
    if (caracteresLibres_ < 0) tropGros();
    tampon_.clear();
    quotee_ = false;
  }
  void finirLigne() {
    if (entete_) {
      lignes_.append(LigneLue(std::make_move_iterator(ligne_.begin()), std::make_move_iterator(ligne_.end())));
      largeur_ = std::max<std::size_t>(static_cast<std::size_t>(ligne_.size()), 1);
      entete_ = false;
    } else if (valeur_) {
      qsizetype n = ligne_.size();
      while (n > 0 && !ligne_[n - 1]) --n;
      cellules_ += n;
      if (cellules_ > importation::cellulesMax) tropGros();
      lignes_.append(LigneLue(std::make_move_iterator(ligne_.begin()), std::make_move_iterator(ligne_.begin() + n)));
    }
    ligne_.clear();  // keeps its capacity for the next row
    valeur_ = false;
  }
  bool tamponBlanc() const {
    for (QChar c : tampon_)
      if (!espace(c)) return false;
    return true;
  }
  bool tamponVide() const { return tampon_.isEmpty(); }
  bool ligneVide() const { return ligne_.isEmpty(); }
  void commencerCitation() {
    tampon_.clear();
    quotee_ = true;
  }
  QList<LigneLue> lignes() { return std::move(lignes_); }

 private:
  QString tampon_;
  bool quotee_ = false;
  bool entete_ = true;
  bool valeur_ = false;
  LigneLue ligne_;
  std::size_t largeur_ = 1;  // the header row's, for the share of each column in the tables below
  qint64 cellules_ = 0;
  qint64 caracteresLibres_ = importation::caracteresMax;
  QList<LigneLue> lignes_;
  std::vector<TextesParOctets> partages_;
};

}  // namespace

bool blanc(QStringView texte) {
  for (QChar c : texte)
    if (!espace(c)) return false;
  return true;
}

QString rogner(QStringView texte) {
  qsizetype debut = 0, fin = texte.size();
  while (debut < fin && espace(texte[debut])) ++debut;
  while (fin > debut && espace(texte[fin - 1])) --fin;
  return texte.sliced(debut, fin - debut).toString();
}

QString decoder(QByteArrayView octets) {
  Decodeur d(octets);
  QString texte;
  for (QStringView piece = d.suivant(); !piece.isEmpty(); piece = d.suivant()) texte += piece;
  return texte;
}

QChar separateur(QStringView texte, bool tsv) {
  CompteSeparateurs compte;
  compte.lire(texte);
  return compte.separateur(tsv);
}

FichierLu lireCsv(QByteArrayView octets, bool tsv) {
  CompteSeparateurs compte;
  {
    Decodeur d(octets);
    for (QStringView piece = d.suivant(); !piece.isEmpty() && compte.lire(piece); piece = d.suivant()) {}
  }
  const QChar sep = compte.separateur(tsv);
  Lecteur l;
  bool cite = false;
  // A doubled quote may straddle two pieces: the first one waits.
  bool guillemetEnAttente = false;
  Decodeur d(octets);
  for (QStringView piece = d.suivant(); !piece.isEmpty(); piece = d.suivant()) {
    const qsizetype n = piece.size();
    const QChar* t = piece.data();
    for (qsizetype i = 0; i < n; ++i) {
      const QChar c = t[i];
      // No text typed by people or written by a program holds U+0000: a
      // file that decodes to one is binary (or UTF-16 without its byte order
      // mark), and its "rows" would be garbage.
      if (c.unicode() == 0) throw ErreurImport(RaisonImport::illisible);
      if (guillemetEnAttente) {
        guillemetEnAttente = false;
        if (c == u'"') {
          l.caractere(c);
          continue;
        }
        cite = false;
      }
      if (cite) {
        if (c == u'"') {
          if (i + 1 < n) {
            if (t[i + 1] == u'"') {
              l.caractere(c);
              ++i;
            } else {
              cite = false;
            }
          } else {
            guillemetEnAttente = true;
          }
        } else {
          l.caractere(c);
        }
        continue;
      }
      if (c == u'"') {
        if (l.tamponBlanc()) {
          l.commencerCitation();
          cite = true;
        } else {
          l.caractere(c);
        }
      } else if (c == sep) {
        l.finirCase();
      } else if (c == u'\n') {
        l.finirCase();
        l.finirLigne();
      } else if (c != u'\r') {
        l.caractere(c);
      }
    }
  }
  if (!l.tamponVide() || !l.ligneVide()) {
    l.finirCase();
    l.finirLigne();
  }
  QList<LigneLue> lignes = l.lignes();
  if (lignes.isEmpty()) throw ErreurImport(RaisonImport::vide);
  FichierLu lu;
  lu.entetes.reserve(lignes.front().size());
  for (const Cellule& c : lignes.front()) lu.entetes.append(c.value_or(QString()));
  lignes.removeFirst();
  lu.lignes = std::move(lignes);
  return lu;
}

}  // namespace tessamuro::importation
