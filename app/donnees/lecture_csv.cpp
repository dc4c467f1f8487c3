#include "donnees/lecture_csv.h"

#include "donnees/erreur_import.h"
#include "systeme/decodage.h"

#include <string_view>
#include <vector>

namespace tessamuro::importation {

namespace {

bool espace(QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; }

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

// Builds the table cell by cell: each cell's text is kept in its column as
// it ends (the header row's as headers), counted against the reading's bound
// before it is kept. What the cleaning would drop is never kept: rows without
// any value (the header row apart), and empty cells, which are the columns'
// gaps.
class Lecteur {
 public:
  explicit Lecteur(BudgetLecture& budget) : budget_(budget), table_(budget) {}

  void caractere(QChar c) {
    // The text being read counts too: an open quote may run to the end.
    if (tampon_.size() >= tamponCompte_) {
      budget_.construire(2 * (tampon_.size() + 1 - tamponCompte_) + 1024);
      tamponCompte_ = tampon_.size() + 512;
    }
    tampon_.append(c);
  }
  void finirCase() {
    QStringView vue(tampon_);
    if (!quotee_) {
      while (!vue.isEmpty() && espace(vue.front())) vue = vue.sliced(1);
      while (!vue.isEmpty() && espace(vue.back())) vue.chop(1);
    }
    if (entete_) table_.entete(vue.toString());
    else if (!vue.isEmpty()) table_.cellule(colonne_, vue);
    ++colonne_;
    tampon_.clear();
    quotee_ = false;
    ligneCommencee_ = true;
  }
  void finirLigne() {
    if (entete_) {
      entete_ = false;
      lue_ = true;
    } else {
      table_.finirLigne();
    }
    colonne_ = 0;
    ligneCommencee_ = false;
  }
  bool tamponBlanc() const {
    for (QChar c : tampon_)
      if (!espace(c)) return false;
    return true;
  }
  bool tamponVide() const { return tampon_.isEmpty(); }
  bool ligneVide() const { return !ligneCommencee_; }
  void commencerCitation() {
    tampon_.clear();
    quotee_ = true;
  }
  // Whether a row was read at all (the header row).
  bool lue() const { return lue_; }
  FichierLu finir() { return table_.finir(); }

 private:
  BudgetLecture& budget_;
  TableLue table_;
  QString tampon_;
  qsizetype tamponCompte_ = 0;  // the buffer's size already counted
  bool quotee_ = false;
  bool entete_ = true;
  bool lue_ = false;
  bool ligneCommencee_ = false;
  qsizetype colonne_ = 0;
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
  BudgetLecture budget(octets.size());
  Lecteur l(budget);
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
  if (!l.lue()) throw ErreurImport(RaisonImport::vide);
  return l.finir();
}

}  // namespace tessamuro::importation
