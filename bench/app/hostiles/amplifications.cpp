// Rows of the hostile-input table for files that inflate far beyond their
// size (a compressed SPSS block, office and REFI-QDA archives), pictures for
// the paper reader (a drawing posing as a photo, 600-dpi scans) and picked
// files larger than any import: each refused at its bound, or read within it.
#include "appareil_reel.h"
#include "donnees/erreur_import.h"
#include "donnees/lecture_spss.h"
#include "papier/images.h"
#include "qualitatif/refi_qda.h"
#include "serveur/bureautique.h"
#include "systeme/limites_import.h"
#include "systeme/services_bureau.h"

#include "donnees/fabrique_spss.h"
#include "hostiles/cas_hostiles.h"
#include "processus_enfant.h"
#include "qt/attendre.h"
#include "qt/zip_fabrique.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

namespace tessamuro::hostiles {

namespace {

using essais::fabriquerZip;

std::string refus(const char* quoi) { return std::string("refus ") + quoi; }

std::string lireSpss(const QByteArray& octets) {
  try {
    const FichierLu lu = importation::lireSpss(octets);
    return "lu : " + std::to_string(lu.nombreLignes) + " lignes";
  } catch (const ErreurImport& e) {
    return "refus " + e.texte().toStdString();
  }
}

std::string lireBureautique(const QByteArray& octets) {
  try {
    return "lu : " + std::to_string(bureautique::texteBureautique(QStringLiteral("long.docx"), octets).size()) +
           " caractères";
  } catch (const ErreurTailleImport& e) {
    return refus(e.what());
  } catch (const ErreurBureautique& e) {
    return refus(e.what());
  }
}

std::string lireQdpx(const QByteArray& octets) {
  try {
    const ProjetQda p = refi_qda::lireQdpx(octets);
    qint64 caracteres = 0;
    for (const auto& s : p.sources) caracteres += s.texte.size();
    return "lu : " + std::to_string(caracteres) + " caractères";
  } catch (const ErreurTailleImport& e) {
    return refus(e.what());
  } catch (const ErreurFormatQda&) {
    return refus("format");
  }
}

std::string lirePhoto(const QByteArray& octets) {
  const auto image = images::decoderPhoto(octets);
  if (!image) return refus("pas une photo");
  return "lu : " + std::to_string(image->largeur()) + " × " + std::to_string(image->hauteur());
}

QByteArray encoder(const QImage& image, const char* format) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  QImageWriter(&tampon, format).write(image);
  return octets;
}

// A scan of an A4 page at 600 dpi: white with a few black lines.
QImage scanA4() {
  QImage scan(4961, 7016, QImage::Format_RGB32);
  scan.fill(Qt::white);
  for (int y = 500; y < 7000; y += 300)
    for (int x = 300; x < 4600; ++x) scan.setPixel(x, y, qRgb(0, 0, 0));
  return scan;
}

// The scan encoded in a child of its own: Qt's image code converts on its
// thread pool, and the table, which forks a child for each case, must never
// have started threads itself (a child forked beside them may wait forever
// for a lock one of them held).
QByteArray scanEncode(const char* format) {
  const auto execution = processus_enfant::executer(
      [format] { return encoder(scanA4(), format).toStdString(); }, 120, rlim_t{4} << 30);
  return QByteArray::fromStdString(execution.texte);
}

// The dialog answers with one prepared path.
class BureauChoisi : public ServicesBureau {
 public:
  explicit BureauChoisi(QString chemin) : chemin_(std::move(chemin)) {}
  QCoro::Task<QStringList> choisirFichiers(FiltreFichiers, bool) override { co_return QStringList{chemin_}; }
  QCoro::Task<QString> choisirEmplacement(FiltreFichiers, QString) override { co_return QString(); }
  QCoro::Task<bool> imprimerPdf(QByteArray, QString, QString) override { co_return false; }
  QCoro::Task<bool> ouvrirFichier(QString) override { co_return false; }
  QCoro::Task<bool> ouvrirUrl(QUrl) override { co_return false; }

 private:
  QString chemin_;
};

// Picks a sparse file of the size given by the bytes (a decimal number).
std::string choisirFichier(const QByteArray& taille) {
  // The picker's coroutine is waited for in an event loop.
  int argc = 1;
  char nom[] = "banc";
  char* argv[] = {nom, nullptr};
  const QCoreApplication application(argc, argv);
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("film.sav"));
  QFile f(chemin);
  if (!f.open(QIODevice::WriteOnly) || !f.resize(taille.toLongLong())) return "EXCEPTION fichier creux";
  f.close();
  AppareilReel appareil(dossier.filePath(QStringLiteral("tmp")), QStringLiteral("banc"),
                        std::make_unique<BureauChoisi>(chemin), QStringLiteral("tessamuro.example"));
  try {
    const auto choisi = essais::attendre(appareil.choisirFichierDonnees());
    return "lu : " + std::to_string(choisi ? choisi->octets.size() : 0) + " octets";
  } catch (const ErreurTailleImport& e) {
    return refus(e.what());
  }
}

const InscriptionCas inscription({
      {".zsav : bloc de 64 Mo déclarant 4 Mo", "SPSS",
       [] {
         essais::FabriqueSav z;
         z.compression = 2;
         z.magie = "$FL3";
         z.variable(0, "X");
         z.tailleBloc = 64 << 20;
         z.tailleDeclareeBloc = 4 << 20;
         // Numbers: each code is one cell once decoded.
         z.donnees = QByteArray(64 << 20, char(101));
         return z.octets();
       },
       &lireSpss},
      {".docx : 199 Mo de texte en un paragraphe", "bureautique",
       [] {
         return fabriquerZip({{.nom = "word/document.xml", .donnees = "<w:document><w:body><w:p><w:r><w:t>",
                               .motif = "a", .repetitions = 199000000,
                               .suite = "</w:t></w:r></w:p></w:body></w:document>", .niveau = 9}});
       },
       &lireBureautique},
      {".docx : 199 Mo de paragraphes", "bureautique",
       [] {
         return fabriquerZip({{.nom = "word/document.xml", .donnees = "<w:document><w:body>",
                               .motif = "<w:p><w:r><w:t>texte</w:t></w:r></w:p>", .repetitions = 199000000 / 39,
                               .suite = "</w:body></w:document>", .niveau = 9}});
       },
       &lireBureautique},
      {".qdpx : source interne de 199 M caractères", "REFI-QDA",
       [] {
         return fabriquerZip(
             {{.nom = "project.qde",
               .donnees = R"(<Project name="P"><Sources><TextSource guid="s" name="S" plainTextPath="internal://s.txt"/></Sources></Project>)"},
              {.nom = "sources/s.txt", .motif = "a", .repetitions = 199000000, .niveau = 9}});
       },
       &lireQdpx},
      {".qdpx : 199 M caractères dans le projet", "REFI-QDA",
       [] {
         return fabriquerZip({{.nom = "project.qde",
                               .donnees = R"(<Project name="P"><Sources><TextSource guid="s" name="S"><PlainTextContent>)",
                               .motif = "a", .repetitions = 199000000,
                               .suite = "</PlainTextContent></TextSource></Sources></Project>", .niveau = 9}});
       },
       &lireQdpx},
      {"photo SVG de 5 Mo", "papier",
       [] {
         QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="20000">)";
         while (svg.size() < 5000000)
           svg += R"(<circle cx="10000" cy="10000" r="9000" fill="none" stroke="black" stroke-width="3" opacity="0.5"/>)";
         return svg + "</svg>";
       },
       &lirePhoto},
      {"scan A4 à 600 ppp, PNG", "papier", [] { return scanEncode("png"); }, &lirePhoto},
      {"scan A4 à 600 ppp, TIFF", "papier", [] { return scanEncode("tiff"); }, &lirePhoto},
      {"fichier choisi de 1,5 Go", "sélecteur", [] { return QByteArray("1500000000"); }, &choisirFichier},
      {"fichier choisi de 100 Mio", "sélecteur", [] { return QByteArray::number(limites_import::limiteFichierZip); },
       &choisirFichier},
});

}  // namespace

}  // namespace tessamuro::hostiles
