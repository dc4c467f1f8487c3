/*
 * Serves the file, printing and opening operations of a desktop through bureau_, which shows the
 * dialogs. A picker builds a filter, awaits the chosen paths and reads them with lireFichier under
 * one size ceiling; the project picker alone hands back a path unread. Saving runs the other way:
 * emplacement asks for a path, then the bytes or a source file go out through a QSaveFile. An
 * empty path or list means the user cancelled, while read and write errors travel as exceptions
 * through the awaited task. Copies to open are written under dossierTemporaire_, and web addresses
 * must first pass adresseDuSite.
 */
#include "appareil_reel.h"

#include "systeme/construction.h"
#include "systeme/copies_ouvertes.h"
#include "systeme/pages_pdf.h"
#include "systeme/dossier_temporaire.h"
#include "systeme/limites_import.h"
#include "systeme/travailleurs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QCoroFuture>
#include <QtConcurrent>
#include <QUrlQuery>


#include <utility>

namespace tessamuro {

namespace appareil_reel {

namespace {

// The attachments the AI screens accept, by extension; the filter offers them
// in this order.
constexpr std::pair<const char*, const char*> typesPiecesIa[] = {
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"webp", "image/webp"},
    {"pdf", "application/pdf"},
    {"mp3", "audio/mpeg"},
    {"m4a", "audio/mp4"},
    {"wav", "audio/wav"},
    {"ogg", "audio/ogg"},
    {"txt", "text/plain"},
    {"md", "text/plain"},
    {"csv", "text/csv"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"odt", "application/vnd.oasis.opendocument.text"},
    {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {"odp", "application/vnd.oasis.opendocument.presentation"},
};

// The text after the last dot of the name's last segment, lower-cased; empty
// when it has none.
QString extension(const QString& nom) {
  // Taking the last segment first keeps a dot in a folder name from counting: "a.b/notes" gives an
  // empty text, "scan.tar.GZ" gives "gz". A name that ends in a dot gives an empty text too.
  const QString fichier = QFileInfo(nom).fileName();
  const qsizetype point = fichier.lastIndexOf(QLatin1Char('.'));
  return point < 0 ? QString() : fichier.mid(point + 1).toLower();
}

}  // namespace

// The MIME list stays empty: project files are told by their extension alone.
FiltreFichiers filtreProjet() { return {QStringLiteral("Tessamuro"), {QStringLiteral("tessamuro")}, {}}; }

FiltreFichiers filtreImage() {
  return {QStringLiteral("Images"),
          {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")},
          {QStringLiteral("image/png"), QStringLiteral("image/jpeg")}};
}

FiltreFichiers filtreTexte() {
  return {QStringLiteral("Texte, Word ou PDF"),
          {QStringLiteral("txt"), QStringLiteral("docx"), QStringLiteral("pdf")},
          {QStringLiteral("text/plain"),
           QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")}};
}

FiltreFichiers filtreDonnees() {
  return {QStringLiteral("Excel, CSV, SPSS, Stata, SAS"),
          {QStringLiteral("xlsx"), QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("txt"),
           QStringLiteral("sav"), QStringLiteral("zsav"), QStringLiteral("dta"), QStringLiteral("xpt")},
          {QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
           QStringLiteral("text/csv"), QStringLiteral("text/comma-separated-values"),
           QStringLiteral("text/tab-separated-values"), QStringLiteral("text/plain"),
           QStringLiteral("application/pdf"), QStringLiteral("application/x-spss-sav"),
           QStringLiteral("application/octet-stream")}};
}

// A .qdpx project is a zip archive, hence the zip type beside the generic one.
FiltreFichiers filtreQda() {
  return {QStringLiteral("REFI-QDA"),
          {QStringLiteral("qdpx")},
          {QStringLiteral("application/zip"), QStringLiteral("application/octet-stream")}};
}

// Built from typesPiecesIa, the table typePieceIa also reads, so an extension added there is both
// offered and typed.
FiltreFichiers filtrePiecesIa() {
  FiltreFichiers filtre{QStringLiteral("Photos, PDF, audio, Word, Excel"), {}, {}};
  for (const auto& [ext, type] : typesPiecesIa) {
    filtre.extensions << QString::fromLatin1(ext);
    // Several extensions share a type (jpg and jpeg, txt and md), so the 18 rows give 18
    // extensions but only 16 types.
    if (!filtre.typesMime.contains(QLatin1String(type))) filtre.typesMime << QString::fromLatin1(type);
  }
  return filtre;
}

FiltreFichiers filtreDocumentsRemplis() {
  return {QStringLiteral("Photos, PDF"),
          {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("pdf")},
          {QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("application/pdf")}};
}

// An extension added here also needs a case in typeVideo, unless "video/mp4" suits it as it does
// mp4 and m4v.
FiltreFichiers filtreVideo() {
  return {QStringLiteral("Vidéos"),
          {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("3gp"),
           QStringLiteral("webm")},
          {QStringLiteral("video/mp4"), QStringLiteral("video/quicktime"), QStringLiteral("video/3gpp"),
           QStringLiteral("video/webm")}};
}

QString typePieceIa(const QString& nom) {
  const QString e = extension(nom);
  // The table's extensions are lower case, as is the result of extension(), so "PHOTO.JPG" matches
  // the jpg row. A name without an extension matches no row and gets the generic type.
  for (const auto& [ext, type] : typesPiecesIa)
    if (e == QLatin1String(ext)) return QString::fromLatin1(type);
  return QStringLiteral("application/octet-stream");
}

// Tests the end of the name and falls back to JPEG, which covers the jpg and jpeg files that
// filtreDocumentsRemplis offers besides png and pdf.
QString typeDocumentRempli(const QString& nom) {
  const QString bas = nom.toLower();
  if (bas.endsWith(QLatin1String(".pdf"))) return QStringLiteral("application/pdf");
  if (bas.endsWith(QLatin1String(".png"))) return QStringLiteral("image/png");
  return QStringLiteral("image/jpeg");
}

QString typeVideo(const QString& nom) {
  const QString e = extension(nom);
  if (e == QLatin1String("mov")) return QStringLiteral("video/quicktime");
  if (e == QLatin1String("3gp")) return QStringLiteral("video/3gpp");
  if (e == QLatin1String("webm")) return QStringLiteral("video/webm");
  return QStringLiteral("video/mp4");
}

QUrl adresseDuSite(const QString& adresse, const QString& hoteSite, const QString& attribution) {
  // The attribution page is matched as a whole string, before the host test, because it may lie on
  // another host. When the setting is not a valid https address, control falls through to the
  // ordinary site rules.
  if (!attribution.isEmpty() && adresse == attribution) {
    const QUrl page(attribution, QUrl::StrictMode);
    if (page.isValid() && page.scheme() == QLatin1String("https") && !page.host().isEmpty()) return page;
  }
  // Strict parsing makes a malformed address invalid, where the tolerant mode would try to repair
  // it.
  QUrl url(adresse, QUrl::StrictMode);
  // QUrl gives hosts in lower case, so the setting is lowered to match. The comparison is on the
  // whole host: a subdomain of the site is refused. An empty hoteSite refuses everything, since an
  // empty host has already failed.
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
      url.host() != hoteSite.toLower())
    return {};
  if (!url.path().endsWith(QLatin1String(".pdf"))) {
    QUrlQuery requete(url);
    // Removing before adding leaves exactly one "app" item: "app=0&lang=fr" becomes
    // "lang=fr&app=1".
    requete.removeAllQueryItems(QStringLiteral("app"));
    requete.addQueryItem(QStringLiteral("app"), QStringLiteral("1"));
    url.setQuery(requete);
  }
  return url;
}

// The setting must be a full address with its scheme; without one QUrl finds no host, and
// adresseDuSite then refuses every page but the attribution.
QString hoteSiteParDefaut() { return QUrl(QStringLiteral(TESSAMURO_SITE)).host(); }

QString adresseAttributionParDefaut() { return QStringLiteral(TESSAMURO_TUILES_ATTRIBUTION); }

}  // namespace appareil_reel

namespace {

using namespace appareil_reel;

// Reads a picked file whole; one larger than any import reads is refused
// before a byte of it is read (ErreurTailleImport, file), so that picking a
// film or a disk image costs nothing.
FichierChoisi lireFichier(const QString& chemin) {
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly)) throw ErreurAppareil(RaisonErreurAppareil::lecture, chemin);
  // A file of exactly the limit is accepted; one byte more is refused.
  if (fichier.size() > limites_import::limiteFichierZip) throw ErreurTailleImport(false);
  // A file that grows while it is read, or a device that tells no size, is
  // held to the same ceiling.
  QByteArray octets;
  octets.reserve(fichier.size());
  // Reads pieces of 1 MiB (1 << 20 bytes), so a file that outgrows the limit is noticed within one
  // piece.
  while (!fichier.atEnd()) {
    const QByteArray morceau = fichier.read(1 << 20);
    if (fichier.error() != QFileDevice::NoError) throw ErreurAppareil(RaisonErreurAppareil::lecture, chemin);
    // An empty piece without an error means nothing more will come; without this exit, a device
    // that never reports its end would loop forever.
    if (morceau.isEmpty()) break;
    // Tested before the piece is appended, so octets never exceeds the limit.
    if (octets.size() + morceau.size() > limites_import::limiteFichierZip) throw ErreurTailleImport(false);
    octets += morceau;
  }
  if (fichier.error() != QFileDevice::NoError) throw ErreurAppareil(RaisonErreurAppareil::lecture, chemin);
  return {QFileInfo(chemin).fileName(), std::move(octets)};
}

// What the program saves for the user (exports of a project, its questionnaire,
// copies of a project file) may hold personal answers: the user's alone.
constexpr QFileDevice::Permissions kPrive = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Replaces the file at `chemin` whole, or leaves it as it was.
void ecrireFichier(const QString& chemin, const QByteArray& octets) {
  // QSaveFile writes to a temporary file and puts it in place at commit(). Throwing before that
  // destroys the object, which discards the partial file and keeps the old one.
  QSaveFile fichier(chemin);
  // The order matters: permissions are narrowed after opening but before the first byte is
  // written, so the content is at no moment readable by others. A short write counts as a failure.
  if (!fichier.open(QIODevice::WriteOnly) || !fichier.setPermissions(kPrive) ||
      fichier.write(octets) != octets.size() || !fichier.commit())
    throw ErreurAppareil(RaisonErreurAppareil::ecriture, chemin);
}

void copierFichier(const QString& source, const QString& cible) {
  QFile entree(source);
  // The source is opened first, so an unreadable one fails before anything is created beside the
  // target. Each error carries the path of the side that failed.
  if (!entree.open(QIODevice::ReadOnly)) throw ErreurAppareil(RaisonErreurAppareil::lecture, source);
  QSaveFile sortie(cible);
  if (!sortie.open(QIODevice::WriteOnly) || !sortie.setPermissions(kPrive))
    throw ErreurAppareil(RaisonErreurAppareil::ecriture, cible);
  // Copies in pieces of 1 MiB, so memory use does not grow with the file. An empty source skips
  // the loop and still commits an empty target.
  while (!entree.atEnd()) {
    const QByteArray morceau = entree.read(1 << 20);
    if (entree.error() != QFileDevice::NoError) throw ErreurAppareil(RaisonErreurAppareil::lecture, source);
    if (sortie.write(morceau) != morceau.size()) throw ErreurAppareil(RaisonErreurAppareil::ecriture, cible);
  }
  if (!sortie.commit()) throw ErreurAppareil(RaisonErreurAppareil::ecriture, cible);
}

}  // namespace

AppareilReel::AppareilReel(QString dossierTemporaire, QString identifiant, std::unique_ptr<ServicesBureau> bureau,
                           QString hoteSite, MaterielAudio materiel)
    : dossierTemporaire_(std::move(dossierTemporaire)),
      identifiant_(std::move(identifiant)),
      bureau_(std::move(bureau)),
      hoteSite_(std::move(hoteSite)),
      materiel_(std::move(materiel)) {
  // applicationDirPath() needs the QCoreApplication to exist, so this object must be made after
  // it.
  programmePagesPdf_ = QDir(QCoreApplication::applicationDirPath()).filePath(pages_pdf::nomProgramme());
}

// The filter is taken by value because the coroutine may outlive the caller's temporary while the
// dialog is open. What lireFichier throws reaches whoever awaits the task.
QCoro::Task<std::optional<FichierChoisi>> AppareilReel::choisirUn(FiltreFichiers filtre) {
  const QStringList chemins = co_await bureau_->choisirFichiers(std::move(filtre), false);
  if (chemins.isEmpty()) co_return std::nullopt;
  co_return lireFichier(chemins.first());
}

// Gives the path and reads nothing, so the size ceiling of lireFichier does not apply to a
// project.
QCoro::Task<std::optional<QString>> AppareilReel::choisirFichierProjet() {
  const QStringList chemins = co_await bureau_->choisirFichiers(filtreProjet(), false);
  if (chemins.isEmpty()) co_return std::nullopt;
  co_return chemins.first();
}

QCoro::Task<std::optional<FichierChoisi>> AppareilReel::choisirImage() { return choisirUn(filtreImage()); }
QCoro::Task<std::optional<FichierChoisi>> AppareilReel::choisirFichierTexte() { return choisirUn(filtreTexte()); }
QCoro::Task<std::optional<FichierChoisi>> AppareilReel::choisirFichierDonnees() { return choisirUn(filtreDonnees()); }
QCoro::Task<std::optional<FichierChoisi>> AppareilReel::choisirFichierQda() { return choisirUn(filtreQda()); }

QCoro::Task<QList<FichierRecu>> AppareilReel::choisirPlusieurs(FiltreFichiers filtre, QString (*typeDe)(const QString&)) {
  const QStringList chemins = co_await bureau_->choisirFichiers(std::move(filtre), true);
  QList<FichierRecu> fichiers;
  for (const QString& chemin : chemins) {
    // One file that cannot be read, or is too large, throws out of the loop, and the files already
    // read are dropped with it.
    FichierChoisi lu = lireFichier(chemin);
    // The type is worked out before the next line moves the name away.
    const QString type = typeDe(lu.nom);
    fichiers << FichierRecu{std::move(lu.nom), std::move(lu.octets), type, std::nullopt};
  }
  co_return fichiers;
}

QCoro::Task<QList<FichierRecu>> AppareilReel::choisirPiecesIa() {
  return choisirPlusieurs(filtrePiecesIa(), &typePieceIa);
}

QCoro::Task<QList<FichierRecu>> AppareilReel::choisirDocumentsRemplis() {
  return choisirPlusieurs(filtreDocumentsRemplis(), &typeDocumentRempli);
}

QCoro::Task<std::optional<FichierRecu>> AppareilReel::prendrePhoto() {
  std::optional<FichierChoisi> image = co_await choisirImage();
  if (!image) co_return std::nullopt;
  const QString type = image->nom.toLower().endsWith(QLatin1String(".png")) ? QStringLiteral("image/png")
                                                                             : QStringLiteral("image/jpeg");
  co_return FichierRecu{std::move(image->nom), std::move(image->octets), type, std::nullopt};
}

// Same dialog and typing as a photo, so a PDF is not offered here.
QCoro::Task<std::optional<FichierRecu>> AppareilReel::photographierDocument() { return prendrePhoto(); }

QCoro::Task<std::optional<FichierRecu>> AppareilReel::filmerVideo() {
  std::optional<FichierChoisi> video = co_await choisirUn(filtreVideo());
  if (!video) co_return std::nullopt;
  const QString type = typeVideo(video->nom);
  co_return FichierRecu{std::move(video->nom), std::move(video->octets), type, std::nullopt};
}

QCoro::Task<std::optional<Position>> AppareilReel::releverPosition() { co_return std::nullopt; }

QCoro::Task<std::optional<QString>> AppareilReel::reconnaitreTexte(QByteArray, QString) { co_return std::nullopt; }

QCoro::Task<QString> AppareilReel::emplacement(QString nom, bool projet) {
  // Both the suggested name and the extension come from the result of nomSur, not from the raw
  // name.
  const QString sur = copies_ouvertes::nomSur(nom);
  const qsizetype point = sur.lastIndexOf(QLatin1Char('.'));
  const QString e = point < 0 ? QString() : sur.mid(point + 1);
  FiltreFichiers filtre;
  // A name without an extension leaves the filter empty. Otherwise "export.csv" is offered under
  // the label "CSV", or under the program's name when a project is saved.
  if (!e.isEmpty()) filtre = {projet ? QStringLiteral("Tessamuro") : e.toUpper(), {e}, {}};
  QString chemin = co_await bureau_->choisirEmplacement(filtre, sur);
  // The extension is added only if the chosen file name has no dot at all: "rapport" becomes
  // "rapport.csv", "rapport.v2" stays. Folder names are left out of the test, and a cancelled
  // dialog must stay empty, or callers would take ".csv" for a path.
  if (!chemin.isEmpty() && !e.isEmpty() && !QFileInfo(chemin).fileName().contains(QLatin1Char('.')))
    chemin += QLatin1Char('.') + e;
  co_return chemin;
}

QCoro::Task<bool> AppareilReel::enregistrer(QByteArray octets, QString nom) {
  const QString chemin = co_await emplacement(std::move(nom), false);
  if (chemin.isEmpty()) co_return false;
  // Written, synced and let go on a worker: a national survey's export is
  // hundreds of megabytes, which the window does not wait for.
  const std::exception_ptr erreur =
      co_await QtConcurrent::run(travailleurs::pool(), [chemin, octets = std::move(octets)]() mutable {
        // The exception is carried back as a value and rethrown after the await, so the caller
        // catches the ErreurAppareil itself and not a wrapper from QtConcurrent.
        std::exception_ptr e;
        try {
          ecrireFichier(chemin, octets);
        } catch (...) {
          e = std::current_exception();
        }
        // Lets go of the bytes here, on the worker, on success and failure alike; this is why the
        // lambda is mutable.
        octets = QByteArray();
        return e;
      });
  if (erreur) std::rethrow_exception(erreur);
  co_return true;
}

QCoro::Task<bool> AppareilReel::envoyerFichier(QString chemin, QString nom) {
  const QString cible = co_await emplacement(std::move(nom), true);
  if (cible.isEmpty()) co_return false;
  // Copying a file onto itself would empty it: the user picked the file itself.
  const QString source = QFileInfo(chemin).canonicalFilePath();
  // Canonical paths resolve links, so two routes to one file compare equal. A source that does not
  // exist gives an empty path, which goes on to copierFichier and fails there as a read error.
  if (!source.isEmpty() && source == QFileInfo(cible).canonicalFilePath()) co_return true;
  copierFichier(chemin, cible);
  co_return true;
}

QCoro::Task<bool> AppareilReel::imprimer(QByteArray pdf, QString nom) {
  co_return co_await bureau_->imprimerPdf(std::move(pdf), std::move(nom), dossierTemporaire_);
}

QCoro::Task<QList<QByteArray>> AppareilReel::pagesDuPdf(QByteArray pdf) {
  co_return co_await pages_pdf::pagesHorsProcessus(programmePagesPdf_, std::move(pdf), dossierTemporaire_);
}

QCoro::Task<bool> AppareilReel::ouvrirFichier(QByteArray octets, QString nom, QString type) {
  // Decides before anything touches the disk: a name and type that yield no extension leave no
  // copy behind.
  const std::optional<QString> ext = copies_ouvertes::extensionOuvrable(nom, type);
  if (!ext) co_return false;
  const QString fichier = QFileInfo(nom).fileName();
  const qsizetype point = fichier.lastIndexOf(QLatin1Char('.'));
  // Only the last extension is cut: "notes.v2.pdf" gives "notes.v2". The one used for the copy
  // comes from ext.
  const QString base = point < 0 ? fichier : fichier.left(point);
  const QString dossier = copies_ouvertes::dossierCopiesOuvertes(dossierTemporaire_);
  // The parent folder is prepared before the folder of copies inside it.
  if (!dossier_temporaire::preparerDossierPrive(dossierTemporaire_) ||
      !dossier_temporaire::preparerDossierPrive(dossier))
    co_return false;
  // A copy is never written over: a viewer may still show the earlier one
  // (nothing locks an open file here), so a taken name gets the clock added.
  const QString nomCopie = copies_ouvertes::nomCopieOuverte(base, *ext);
  QString chemin = QDir(dossier).filePath(nomCopie);
  if (!dossier_temporaire::ecrireFichierPrive(chemin, octets)) {
    // Cuts the extension and its dot, relying on nomCopie to end with them: "rapport.pdf" with
    // "pdf" loses 4 characters and leaves "rapport".
    const QString tige = nomCopie.chopped(ext->size() + 1);
    const qint64 horloge = QDateTime::currentMSecsSinceEpoch();
    // From here an empty chemin means that no copy has been written yet; it drives the loop and
    // the test after it.
    chemin.clear();
    // The clock is read once and the attempt number added, so the 100 names all differ. A failure
    // of another kind also ends here, as false once the attempts run out.
    for (int essai = 0; essai < 100 && chemin.isEmpty(); ++essai) {
      const QString autre = QDir(dossier).filePath(tige + QLatin1Char('-') + QString::number(horloge + essai) +
                                                   QLatin1Char('.') + *ext);
      if (dossier_temporaire::ecrireFichierPrive(autre, octets)) chemin = autre;
    }
    if (chemin.isEmpty()) co_return false;
  }
  co_return co_await bureau_->ouvrirFichier(chemin);
}

QCoro::Task<bool> AppareilReel::ouvrirSite(QString adresse) {
  const QUrl url = adresseDuSite(adresse, hoteSite_, adresseAttribution_);
  // A refused address comes back as an invalid URL, so the browser is not asked.
  if (!url.isValid()) co_return false;
  co_return co_await bureau_->ouvrirUrl(url);
}

QCoro::Task<> AppareilReel::viderCopiesOuvertes() {
  // Runs directly in the call with nothing awaited, so the folder has been dealt with before the
  // task completes.
  copies_ouvertes::viderCopiesOuvertes(dossierTemporaire_);
  co_return;
}

}  // namespace tessamuro
