// Rows of the hostile-input table for large REFI-QDA projects: code books,
// sources and codings by the hundred thousand, read and imported into a new
// project file as the coding screen's worker does it, and one source entry
// cited by many sources, read. Each should be read and imported within 5 s
// and 500 MB.
#include "projet/fichier_projet.h"
#include "qualitatif/refi_qda.h"
#include "systeme/limites_import.h"

#include "hostiles/cas_hostiles.h"
#include "qt/zip_fabrique.h"

#include <QTemporaryDir>

namespace tessamuro::hostiles {

namespace {

using essais::fabriquerZip;

QByteArray nombre(qint64 n) { return QByteArray::number(n); }

QByteArray qdpx(const QByteArray& contenu, std::vector<essais::EntreeFabriquee> autres = {}) {
  autres.push_back({.nom = "project.qde",
                    .donnees = R"(<?xml version="1.0" encoding="utf-8"?><Project xmlns="urn:QDA-XML:project:1.0" name="P">)" +
                               contenu + "</Project>",
                    .niveau = 9});
  return fabriquerZip(autres);
}

// `n` codes, nine in ten of them under one of the first hundred, and one
// source; with `coder`, its selections code each code once.
QByteArray codes(qint64 n, bool coder) {
  QByteArray livre = "<CodeBook><Codes>";
  for (qint64 t = 0; t < std::min<qint64>(n, 100); ++t) {
    livre += "<Code guid=\"c" + nombre(t) + "\" name=\"Thème " + nombre(t) + "\" isCodable=\"true\">";
    for (qint64 k = 100 + t; k < n; k += 100)
      livre += "<Code guid=\"c" + nombre(k) + "\" name=\"Code " + nombre(k) + "\" isCodable=\"true\"/>";
    livre += "</Code>";
  }
  livre += "</Codes></CodeBook>";
  QByteArray source = "<Sources><TextSource guid=\"s\" name=\"Entretien\"><PlainTextContent>" +
                      QByteArray("Un entretien assez long. ").repeated(400) + "</PlainTextContent>";
  for (qint64 k = 0; coder && k < n; ++k)
    source += "<PlainTextSelection startPosition=\"" + nombre(k % 9000) + "\" endPosition=\"" + nombre(k % 9000 + 24) +
              "\"><Coding><CodeRef targetGUID=\"c" + nombre(k) + "\"/></Coding></PlainTextSelection>";
  source += "</TextSource></Sources>";
  return qdpx(livre + source);
}

// `n` sources of their own entries, each with one coded selection.
QByteArray sources(qint64 n) {
  std::vector<essais::EntreeFabriquee> entrees;
  QByteArray liste = "<CodeBook><Codes><Code guid=\"c\" name=\"Code\" isCodable=\"true\"/></Codes></CodeBook><Sources>";
  for (qint64 k = 0; k < n; ++k) {
    liste += "<TextSource guid=\"s" + nombre(k) + "\" name=\"Réponse " + nombre(k) + "\" plainTextPath=\"internal://s" +
             nombre(k) + ".txt\"><PlainTextSelection startPosition=\"0\" endPosition=\"5\"><Coding><CodeRef "
             "targetGUID=\"c\"/></Coding></PlainTextSelection></TextSource>";
    entrees.push_back({.nom = "sources/s" + nombre(k) + ".txt", .donnees = "Réponse ouverte numéro " + nombre(k)});
  }
  return qdpx(liste + "</Sources>", std::move(entrees));
}

// `n` selections coding one source of a million characters.
QByteArray passages(qint64 n) {
  QByteArray source = "<CodeBook><Codes><Code guid=\"a\" name=\"A\"/><Code guid=\"b\" name=\"B\"/></Codes></CodeBook>"
                      "<Sources><TextSource guid=\"s\" name=\"Long\" plainTextPath=\"internal://s.txt\">";
  for (qint64 k = 0; k < n; ++k)
    source += "<PlainTextSelection startPosition=\"" + nombre(k * 9) + "\" endPosition=\"" + nombre(k * 9 + 8) +
              "\"><Coding><CodeRef targetGUID=\"" + (k % 2 ? "a" : "b") + "\"/></Coding></PlainTextSelection>";
  source += "</TextSource></Sources>";
  return qdpx(source, {{.nom = "sources/s.txt", .motif = "un texte ", .repetitions = 1000000 / 9 + 1, .niveau = 9}});
}

// One entry of `taille` characters cited by `fois` sources.
QByteArray citee(qint64 taille, int fois) {
  QByteArray liste = "<Sources>";
  for (int k = 0; k < fois; ++k)
    liste += "<TextSource guid=\"s" + nombre(k) + "\" name=\"Copie " + nombre(k) +
             "\" plainTextPath=\"internal://commun.txt\"/>";
  return qdpx(liste + "</Sources>",
              {{.nom = "sources/commun.txt", .motif = "un mot ", .repetitions = taille / 7, .niveau = 9}});
}

std::string refus(const char* quoi) { return std::string("refus ") + quoi; }

std::string lire(const QByteArray& octets) {
  try {
    const ProjetQda p = refi_qda::lireQdpx(octets);
    qint64 caracteres = 0;
    for (const auto& s : p.sources) caracteres += s.texte.size();
    return "lu : " + std::to_string(p.sources.size()) + " sources, " + std::to_string(caracteres) + " caractères";
  } catch (const ErreurTailleImport& e) {
    return refus(e.what());
  } catch (const ErreurFormatQda&) {
    return refus("format");
  }
}

// Read, then imported into a new project file.
std::string importer(const QByteArray& octets) {
  try {
    QTemporaryDir dossier;
    FichierProjet f = FichierProjet::creer(dossier.filePath(QStringLiteral("p.tessamuro")), QStringLiteral("Banc"));
    const ResultatImportQda r = f.importerQda(refi_qda::lireQdpx(octets));
    f.fermer();
    return "importé : " + std::to_string(r.codes) + " codes, " + std::to_string(r.documents) + " documents, " +
           std::to_string(r.passages) + " passages";
  } catch (const ErreurTailleImport& e) {
    return refus(e.what());
  } catch (const ErreurFormatQda&) {
    return refus("format");
  }
}

const InscriptionCas inscription({
    {".qdpx : 10 000 codes, importés", "REFI-QDA", [] { return codes(10000, false); }, &importer},
    {".qdpx : 30 000 codes, importés", "REFI-QDA", [] { return codes(30000, false); }, &importer},
    {".qdpx : 100 000 codes, importés", "REFI-QDA", [] { return codes(100000, false); }, &importer},
    {".qdpx : 100 000 codes codant chacun un passage, importés", "REFI-QDA", [] { return codes(100000, true); },
     &importer},
    {".qdpx : 100 000 sources, importées", "REFI-QDA", [] { return sources(100000); }, &importer},
    {".qdpx : 100 000 passages dans un texte de 1 M caractères, importés", "REFI-QDA", [] { return passages(100000); },
     &importer},
    {".qdpx : une entrée de 50 Mo citée par 40 sources", "REFI-QDA", [] { return citee(50000000, 40); }, &lire},
});

}  // namespace

}  // namespace tessamuro::hostiles
