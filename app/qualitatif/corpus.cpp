#include "qualitatif/corpus.h"

#include "qualitatif/pdf_texte.h"
#include "systeme/decodage.h"
#include "systeme/lecteur_xml.h"
#include "systeme/limites_import.h"

#include <cstring>
#include <deque>
#include <string_view>

namespace tessamuro::corpus {

namespace {

using Jeton = LecteurXml::Jeton;

// CR LF and a lone CR become LF, in place (the text only shrinks).
QString finsDeLigneLf(QString texte) {
  const qsizetype premier = texte.indexOf(QLatin1Char('\r'));
  if (premier < 0) return texte;
  QChar* d = texte.data();
  const qsizetype n = texte.size();
  qsizetype k = premier;
  for (qsizetype i = premier; i < n; ++i) {
    if (d[i] == QLatin1Char('\r')) {
      d[k++] = QLatin1Char('\n');
      if (i + 1 < n && d[i + 1] == QLatin1Char('\n')) ++i;
    } else {
      d[k++] = d[i];
    }
  }
  texte.truncate(k);
  return texte;
}

QString utf16(QByteArrayView octets, bool petitBoutiste) {
  const qsizetype n = octets.size() / 2;  // a last odd byte is dropped
  QString texte(n, Qt::Uninitialized);
  const auto* o = reinterpret_cast<const unsigned char*>(octets.data());
  auto* d = reinterpret_cast<char16_t*>(texte.data());
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned a = o[2 * i];
    const unsigned b = o[2 * i + 1];
    d[i] = static_cast<char16_t>(petitBoutiste ? (b << 8) | a : (a << 8) | b);
  }
  return texte;
}

// The lines of a Word body, built as its XML goes by. A line is begun at each
// paragraph's start, so lines keep the order in which their paragraphs begin;
// the text inside a nested paragraph (a text box) goes to every paragraph
// open around it. A finished line leaves as soon as the lines begun before it
// have left, so that only nested paragraphs are ever held apart.
class LignesWord {
 public:
  void lire(LecteurXml& xml) {
    for (Jeton j = xml.suivant(); j != Jeton::finDocument; j = xml.suivant()) {
      if (j == Jeton::texte) {
        if (repli_ == 0 && textes_ > 0) ajouter(xml.texte(), textes_);
        continue;
      }
      const std::string_view nom = xml.nomComplet();
      if (nom == "mc:Fallback") {
        repli_ += j == Jeton::debut ? 1 : -1;
        continue;
      }
      if (repli_ > 0) continue;
      const bool debut = j == Jeton::debut;
      if (nom == "w:p") {
        if (debut) ouvrir();
        else fermer();
      } else if (nom == "w:t") {
        textes_ += debut ? 1 : -1;
      } else if (nom == "w:tabs") {
        // Tab stops of the paragraph's properties, which are no text.
        arrets_ += debut ? 1 : -1;
      } else if (debut && nom == "w:tab" && arrets_ == 0) {
        ajouter(QStringLiteral("\t"), 1);
      } else if (debut && (nom == "w:br" || nom == "w:cr")) {
        ajouter(QStringLiteral("\n"), 1);
      }
    }
  }

  QString texte() const { return sortie_.trimmed(); }

 private:
  struct Ligne {
    QString texte;
    bool finie = false;
  };

  void ouvrir() { ouvertes_.push_back(&enAttente_.emplace_back()); }

  void fermer() {
    ouvertes_.back()->finie = true;
    ouvertes_.pop_back();
    while (!enAttente_.empty() && enAttente_.front().finie) {
      if (premiere_) premiere_ = false;
      else sortie_ += QLatin1Char('\n');
      sortie_ += enAttente_.front().texte;
      enAttente_.pop_front();
    }
  }

  // Nested text is copied once per open paragraph (and per open text run):
  // what the copies add up to is held to the ceiling of an expanded part.
  void ajouter(const QString& morceau, int fois) {
    const qint64 taille = morceau.size() * fois * static_cast<qint64>(ouvertes_.size());
    produits_ += taille + 1;
    if (produits_ > limites_import::limiteDecompresse) throw ErreurTailleImport(true);
    for (Ligne* ligne : ouvertes_)
      for (int k = 0; k < fois; ++k) ligne->texte += morceau;
  }

  std::deque<Ligne> enAttente_;  // stable addresses, freed from the front
  std::vector<Ligne*> ouvertes_;
  QString sortie_;
  bool premiere_ = true;
  int textes_ = 0;
  int arrets_ = 0;
  int repli_ = 0;
  qint64 produits_ = 0;
};

}  // namespace

std::optional<QString> lireDocument(const QString& nom, const QByteArray& octets) {
  if (octets.size() > limites_import::limiteFichierZip) throw ErreurTailleImport(false);
  const QString bas = nom.toLower();
  const qsizetype point = bas.lastIndexOf(QLatin1Char('.'));
  const QString extension = point < 0 ? bas : bas.mid(point + 1);
  if (extension == QLatin1String("docx")) return lireDocx(octets);
  if (extension == QLatin1String("pdf")) return pdf_texte::lirePdf(octets);
  return lireFichierTexte(octets);
}

std::optional<QString> lireFichierTexte(QByteArrayView octets) {
  const auto* o = reinterpret_cast<const unsigned char*>(octets.data());
  QString texte;
  if (octets.size() >= 2 && ((o[0] == 0xFF && o[1] == 0xFE) || (o[0] == 0xFE && o[1] == 0xFF))) {
    texte = utf16(octets.sliced(2), o[0] == 0xFF);
  } else {
    if (!octets.isEmpty() && std::memchr(octets.data(), 0, static_cast<std::size_t>(octets.size())))
      return std::nullopt;
    texte = decodage::estUtf8(octets) ? QString::fromUtf8(octets) : QString::fromLatin1(octets);
    if (texte.startsWith(QChar(0xFEFF))) texte.remove(0, 1);
  }
  return finsDeLigneLf(std::move(texte)).trimmed();
}

std::optional<QString> lireDocx(const QByteArray& octets) {
  try {
    limites_import::ArchiveZip archive = limites_import::lireZipBorne(octets);
    const limites_import::EntreeZip* entree = archive.trouver(QStringLiteral("word/document.xml"));
    if (!entree) return std::nullopt;
    limites_import::FluxEntree flux(archive, *entree);
    LecteurXml xml([&flux] { return flux.suivant(); });
    LignesWord lignes;
    lignes.lire(xml);
    return lignes.texte();
  } catch (const ErreurArchive&) {
    return std::nullopt;
  } catch (const ErreurXml&) {
    return std::nullopt;
  }
}

}  // namespace tessamuro::corpus
