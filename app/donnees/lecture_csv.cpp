#include "donnees/lecture_csv.h"

#include "donnees/erreur_import.h"
#include "donnees/textes_partages.h"
#include "systeme/decodage.h"

#include <string_view>
#include <vector>

namespace tessamuro::importation {

namespace {

bool espace(QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; }

QString utf16(QByteArrayView octets, bool petitBoutiste) {
  const qsizetype n = octets.size() / 2;  // an odd last byte is no code unit
  QString t(n, Qt::Uninitialized);
  auto* sortie = reinterpret_cast<char16_t*>(t.data());
  const auto* o = reinterpret_cast<const unsigned char*>(octets.data());
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned a = o[2 * i], b = o[2 * i + 1];
    sortie[i] = static_cast<char16_t>(petitBoutiste ? (a | (b << 8)) : ((a << 8) | b));
  }
  return t;
}

// Builds rows cell by cell. Cells of a column that repeat share one string.
class Lecteur {
 public:
  void caractere(QChar c) { tampon_.append(c); }
  void finirCase() {
    std::u16string_view vue(reinterpret_cast<const char16_t*>(tampon_.constData()), tampon_.size());
    if (!quotee_) {
      while (!vue.empty() && espace(QChar(vue.front()))) vue.remove_prefix(1);
      while (!vue.empty() && espace(QChar(vue.back()))) vue.remove_suffix(1);
    }
    if (vue.empty()) {
      ligne_.append(std::nullopt);
    } else {
      const auto colonne = static_cast<std::size_t>(ligne_.size());
      if (colonne >= partages_.size()) partages_.resize(colonne + 1);
      const std::string_view cle(reinterpret_cast<const char*>(vue.data()), vue.size() * 2);
      ligne_.append(partages_[colonne].texte(
          cle, [&] { return QString(reinterpret_cast<const QChar*>(vue.data()), static_cast<qsizetype>(vue.size())); }));
    }
    tampon_.clear();
    quotee_ = false;
  }
  void finirLigne() {
    largeur_ = std::max(largeur_, ligne_.size());
    lignes_.append(std::move(ligne_));
    ligne_ = LigneLue();
    ligne_.reserve(largeur_);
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
  LigneLue ligne_;
  qsizetype largeur_ = 0;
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
  const auto* o = reinterpret_cast<const unsigned char*>(octets.data());
  const qsizetype n = octets.size();
  if (n > 2 && o[0] == 0xEF && o[1] == 0xBB && o[2] == 0xBF) return QString::fromUtf8(octets.sliced(3));
  if (n > 1 && o[0] == 0xFF && o[1] == 0xFE) return utf16(octets.sliced(2), true);
  if (n > 1 && o[0] == 0xFE && o[1] == 0xFF) return utf16(octets.sliced(2), false);
  // Not Latin-1: a file saved on Windows holds its code page, where 0x92 is
  // the typed apostrophe, not a control character.
  if (decodage::estUtf8(octets)) return QString::fromUtf8(octets);
  return decodage::windows1252(octets);
}

QChar separateur(QStringView texte, bool tsv) {
  static constexpr char16_t candidats[] = {u';', u',', u'\t'};
  qsizetype comptes[3] = {0, 0, 0};
  bool cite = false;
  for (QChar c : texte) {
    const char16_t u = c.unicode();
    if (u == u'"') {
      cite = !cite;
    } else if (!cite) {
      if (u == u'\n') break;
      for (int k = 0; k < 3; ++k)
        if (u == candidats[k]) ++comptes[k];
    }
  }
  int choisi = 0;
  for (int k = 1; k < 3; ++k)
    if (comptes[k] > comptes[choisi]) choisi = k;
  if (tsv && comptes[2] == comptes[choisi]) choisi = 2;
  return QChar(candidats[choisi]);
}

FichierLu lireCsv(QByteArrayView octets, bool tsv) {
  const QString texte = decoder(octets);
  // No text typed by people or written by a program holds U+0000: a file
  // that decodes to one is binary (or UTF-16 without its byte order mark),
  // and its "rows" would be garbage.
  if (texte.contains(QChar(0))) throw ErreurImport(RaisonImport::illisible);
  const QChar sep = separateur(texte, tsv);
  Lecteur l;
  bool cite = false;
  const qsizetype n = texte.size();
  const QChar* t = texte.constData();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = t[i];
    if (cite) {
      if (c == u'"') {
        if (i + 1 < n && t[i + 1] == u'"') {
          l.caractere(c);
          ++i;
        } else {
          cite = false;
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
  if (!l.tamponVide() || !l.ligneVide()) {
    l.finirCase();
    l.finirLigne();
  }
  QList<LigneLue> lignes = l.lignes();
  if (lignes.isEmpty()) throw ErreurImport(RaisonImport::vide);
  FichierLu lu;
  for (const Cellule& c : lignes.front()) lu.entetes.append(c.value_or(QString()));
  lignes.removeFirst();
  lu.lignes = std::move(lignes);
  return lu;
}

}  // namespace tessamuro::importation
