#include "systeme/limites_import.h"

#include <QRegularExpression>
#include <QStringList>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

namespace tessamuro {

const char* ErreurTailleImport::what() const noexcept {
  return decompresse_ ? "ErreurTailleImport(décompressé)" : "ErreurTailleImport(fichier)";
}

namespace limites_import {

namespace {

constexpr std::size_t tailleMorceau = 64 * 1024;

// zlib's inflater with a ceiling on its output, driven by its caller: give it
// input, then take output piece by piece into the caller's buffer. It throws
// as soon as the output would pass the ceiling, so it never produces more
// than the ceiling plus the one byte that shows it is passed.
class Inflateur {
 public:
  // fenetre: 15 for a zlib stream, -15 for the raw deflate data of a ZIP entry.
  Inflateur(int fenetre, std::int64_t plafond) : plafond_(std::max<std::int64_t>(plafond, 0)) {
    flux_.zalloc = Z_NULL;
    flux_.zfree = Z_NULL;
    flux_.opaque = Z_NULL;
    flux_.next_in = Z_NULL;
    flux_.avail_in = 0;
    if (inflateInit2(&flux_, fenetre) != Z_OK) throw std::bad_alloc();
  }
  ~Inflateur() { inflateEnd(&flux_); }
  Inflateur(const Inflateur&) = delete;
  Inflateur& operator=(const Inflateur&) = delete;

  // Whether all the input given has been used; only then may more be given.
  bool affame() const { return flux_.avail_in == 0; }
  // The next compressed bytes (at most 1 GiB); they must outlive their use.
  void donner(QByteArrayView entree) {
    flux_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entree.data()));
    flux_.avail_in = static_cast<uInt>(entree.size());
  }
  // Inflates into `sortie`; the number of bytes written, 0 when the stream has
  // ended or more input is needed. What follows the stream's end is ignored.
  qsizetype produire(char* sortie, qsizetype taille) {
    if (fini_) return 0;
    // One byte past the ceiling is enough to know it is passed.
    const std::int64_t place = plafond_ - produits_ + 1;
    flux_.next_out = reinterpret_cast<Bytef*>(sortie);
    flux_.avail_out = static_cast<uInt>(std::min<std::int64_t>(taille, place));
    const int code = inflate(&flux_, Z_NO_FLUSH);
    const auto n = static_cast<qsizetype>(reinterpret_cast<char*>(flux_.next_out) - sortie);
    produits_ += n;
    if (produits_ > plafond_) throw ErreurTailleImport(true);
    if (code == Z_STREAM_END) {
      fini_ = true;
    } else if (code == Z_MEM_ERROR) {
      throw std::bad_alloc();
    } else if (code != Z_OK && !(code == Z_BUF_ERROR && flux_.avail_in == 0)) {
      throw ErreurArchive(RaisonErreurArchive::abimee,
                          std::string("données compressées illisibles : ") +
                              (flux_.msg ? flux_.msg : "erreur de zlib"));
    }
    return n;
  }
  bool fini() const { return fini_; }

 private:
  z_stream flux_{};
  std::int64_t plafond_;
  std::int64_t produits_ = 0;
  bool fini_ = false;
};

[[noreturn]] void tronquees() {
  throw ErreurArchive(RaisonErreurArchive::abimee, "données compressées tronquées");
}

std::string messageZip(zip_error_t* erreur) { return zip_error_strerror(erreur); }

// A ZIP file handle closed on every path.
struct FichierZip {
  zip_file_t* f;
  ~FichierZip() {
    if (f) zip_fclose(f);
  }
};

}  // namespace

struct ArchiveZip::Etat {
  QByteArray octets;  // libzip reads them in place
  zip_t* zip = nullptr;
  std::vector<EntreeZip> entrees;
  // Name to the position of its first entry: a workbook looks parts up by
  // name for each of its sheets, which may be many. (The standard containers
  // here and in the readers above: memory that runs out in them throws, where
  // Qt's hashes end the program.)
  std::unordered_map<QString, std::size_t> parNom;
  std::int64_t budget = budgetArchive;

  ~Etat() {
    if (zip) zip_discard(zip);
  }
};

ArchiveZip::ArchiveZip(std::unique_ptr<Etat> etat) : etat_(std::move(etat)) {}
ArchiveZip::ArchiveZip(ArchiveZip&&) noexcept = default;
ArchiveZip& ArchiveZip::operator=(ArchiveZip&&) noexcept = default;
ArchiveZip::~ArchiveZip() = default;

const std::vector<EntreeZip>& ArchiveZip::entrees() const { return etat_->entrees; }

const EntreeZip* ArchiveZip::trouver(const QString& nom) const {
  const auto i = etat_->parNom.find(nom);
  return i == etat_->parNom.end() ? nullptr : &etat_->entrees[i->second];
}

std::int64_t ArchiveZip::budgetRestant() const { return etat_->budget; }

ArchiveZip lireZipBorne(QByteArray octets) {
  if (octets.size() > limiteFichierZip) throw ErreurTailleImport(false);
  auto etat = std::make_unique<ArchiveZip::Etat>();
  etat->octets = std::move(octets);
  zip_error_t erreur;
  zip_error_init(&erreur);
  zip_source_t* source =
      zip_source_buffer_create(etat->octets.constData(), etat->octets.size(), 0, &erreur);
  if (!source) {
    const std::string message = messageZip(&erreur);
    zip_error_fini(&erreur);
    throw ErreurArchive(RaisonErreurArchive::illisible, "archive ZIP illisible : " + message);
  }
  etat->zip = zip_open_from_source(source, ZIP_RDONLY, &erreur);
  if (!etat->zip) {
    zip_source_free(source);
    const std::string message = messageZip(&erreur);
    zip_error_fini(&erreur);
    throw ErreurArchive(RaisonErreurArchive::illisible, "archive ZIP illisible : " + message);
  }
  zip_error_fini(&erreur);
  const zip_int64_t nombre = zip_get_num_entries(etat->zip, 0);
  etat->entrees.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(nombre, 0)));
  for (zip_int64_t i = 0; i < nombre; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(etat->zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0)
      throw ErreurArchive(RaisonErreurArchive::illisible,
                          "archive ZIP illisible : " + std::string(zip_strerror(etat->zip)));
    EntreeZip entree;
    entree.index = i;
    entree.nom = (stat.valid & ZIP_STAT_NAME) && stat.name ? QString::fromUtf8(stat.name) : QString();
    entree.tailleDeclaree = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    entree.tailleCompressee = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
    entree.dossier = entree.nom.endsWith(QLatin1Char('/'));
    etat->parNom.emplace(entree.nom, etat->entrees.size());  // keeps the first
    etat->entrees.push_back(std::move(entree));
  }
  return ArchiveZip(std::move(etat));
}

struct FluxEntree::Etat {
  ArchiveZip::Etat& archive;
  FichierZip fichier{nullptr};
  std::optional<Inflateur> inflateur;  // deflated data, inflated here
  std::int64_t plafond = 0;
  std::int64_t produits = 0;
  std::optional<std::uint32_t> crcAttendu;  // checked here for what is inflated or stored
  uLong crc = crc32(0L, Z_NULL, 0);
  bool entreeEpuisee = false;
  bool fini = false;
  std::array<char, tailleMorceau> lus;
  std::array<char, tailleMorceau> sortie;

  explicit Etat(ArchiveZip::Etat& a) : archive(a) {}

  // The next stored bytes of the entry; empty at their end.
  QByteArrayView lire() {
    const zip_int64_t n = zip_fread(fichier.f, lus.data(), lus.size());
    if (n < 0)
      throw ErreurArchive(RaisonErreurArchive::abimee,
                          "entrée ZIP illisible : " + std::string(zip_file_strerror(fichier.f)));
    return QByteArrayView(lus.data(), static_cast<qsizetype>(n));
  }

  QByteArrayView compter(QByteArrayView morceau) {
    produits += morceau.size();
    if (produits > plafond) throw ErreurTailleImport(true);
    archive.budget -= morceau.size();
    if (crcAttendu)
      crc = crc32_z(crc, reinterpret_cast<const Bytef*>(morceau.data()),
                    static_cast<z_size_t>(morceau.size()));
    return morceau;
  }

  QByteArrayView terminer() {
    if (crcAttendu && crc != *crcAttendu)
      throw ErreurArchive(RaisonErreurArchive::abimee, "entrée ZIP abîmée (somme de contrôle)");
    fini = true;
    return {};
  }
};

FluxEntree::FluxEntree(ArchiveZip& archive, const EntreeZip& entree, std::int64_t garde)
    : etat_(std::make_unique<Etat>(*archive.etat_)) {
  ArchiveZip::Etat& a = *archive.etat_;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(a.zip, static_cast<zip_uint64_t>(entree.index), 0, &stat) != 0)
    throw ErreurArchive(RaisonErreurArchive::illisible,
                        "entrée ZIP introuvable : " + std::string(zip_strerror(a.zip)));
  // The ceiling for this entry: the per-entry one, what the archive has left
  // or what the caller keeps, whichever is least; then the size the header
  // declares, which the data may not pass: a small file that inflates far
  // beyond what it says is stopped there, not at the ceiling.
  etat_->plafond = std::min({limiteDecompresse, a.budget, std::max<std::int64_t>(garde, 0)});
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > static_cast<std::uint64_t>(etat_->plafond))
    throw ErreurTailleImport(true);
  if (stat.valid & ZIP_STAT_SIZE) etat_->plafond = static_cast<std::int64_t>(stat.size);
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
    throw ErreurArchive(RaisonErreurArchive::chiffree, "entrée ZIP protégée par un mot de passe");

  const auto methode = (stat.valid & ZIP_STAT_COMP_METHOD) ? stat.comp_method : ZIP_CM_STORE;
  // Deflated and stored data are read raw and inflated here rather than by
  // libzip, so that the ceiling stops the output as it grows, whatever size
  // the header claims; other methods go through libzip, which checks the
  // checksum itself.
  const bool brut = methode == ZIP_CM_DEFLATE || methode == ZIP_CM_STORE;
  if (!brut && !zip_compression_method_supported(methode, 0))
    throw ErreurArchive(RaisonErreurArchive::methodeInconnue,
                        "méthode de compression ZIP inconnue : " + std::to_string(methode));
  if (methode == ZIP_CM_DEFLATE) etat_->inflateur.emplace(-MAX_WBITS, etat_->plafond);
  if (brut && (stat.valid & ZIP_STAT_CRC)) etat_->crcAttendu = stat.crc;
  etat_->fichier.f = zip_fopen_index(a.zip, static_cast<zip_uint64_t>(entree.index),
                                     brut ? ZIP_FL_COMPRESSED : 0);
  if (!etat_->fichier.f)
    throw ErreurArchive(RaisonErreurArchive::abimee,
                        "entrée ZIP illisible : " + std::string(zip_strerror(a.zip)));
}

FluxEntree::FluxEntree(FluxEntree&&) noexcept = default;
FluxEntree::~FluxEntree() = default;

QByteArrayView FluxEntree::suivant() {
  Etat& e = *etat_;
  if (e.fini) return {};
  if (!e.inflateur) {
    const QByteArrayView morceau = e.lire();
    return morceau.isEmpty() ? e.terminer() : e.compter(morceau);
  }
  for (;;) {
    if (e.inflateur->affame() && !e.entreeEpuisee) {
      const QByteArrayView morceau = e.lire();
      if (morceau.isEmpty()) e.entreeEpuisee = true;
      else e.inflateur->donner(morceau);
    }
    const qsizetype n = e.inflateur->produire(e.sortie.data(), e.sortie.size());
    if (n > 0) return e.compter(QByteArrayView(e.sortie.data(), n));
    if (e.inflateur->fini()) return e.terminer();
    if (e.entreeEpuisee && e.inflateur->affame()) tronquees();
  }
}

QByteArray contenuBorne(ArchiveZip& archive, const EntreeZip& entree, std::int64_t garde) {
  FluxEntree flux(archive, entree, garde);
  QByteArray contenu;
  // Room for what the header declares, within the ceiling already checked:
  // growing by doubling would hold twice the content at its peak.
  contenu.reserve(static_cast<qsizetype>(std::min<std::uint64_t>(entree.tailleDeclaree, limiteDecompresse)));
  for (QByteArrayView morceau = flux.suivant(); !morceau.isEmpty(); morceau = flux.suivant())
    contenu.append(morceau);
  return contenu;
}

QByteArray inflerBorne(QByteArrayView compresse, std::int64_t limite) {
  Inflateur inflateur(MAX_WBITS, limite);
  QByteArray sortie;
  std::array<char, tailleMorceau> tampon;
  for (;;) {
    if (inflateur.affame() && !compresse.isEmpty()) {
      const auto n = std::min<qsizetype>(compresse.size(), 1 << 30);
      inflateur.donner(compresse.first(n));
      compresse = compresse.sliced(n);
    }
    const qsizetype n = inflateur.produire(tampon.data(), tampon.size());
    sortie.append(tampon.data(), n);
    if (inflateur.fini()) return sortie;
    if (n == 0 && inflateur.affame() && compresse.isEmpty()) tronquees();
  }
}

QString cheminDansDossier(const QString& dossier, const QString& nom) {
  auto refuser = [&nom]() {
    throw ErreurArchive(RaisonErreurArchive::nomHorsDossier,
                        "nom d'entrée hors du dossier : " + nom.toStdString());
  };
  if (nom.isEmpty() || nom.contains(QChar(0))) refuser();
  if (nom.startsWith(QLatin1Char('/')) || nom.startsWith(QLatin1Char('\\'))) refuser();
  // "C:..." names a drive on Windows, whatever follows.
  if (nom.size() >= 2 && nom[1] == QLatin1Char(':')) refuser();
  QStringList parties;
  for (const QString& partie : nom.split(QRegularExpression(QStringLiteral("[/\\\\]")))) {
    if (partie == QLatin1String("..")) refuser();
    if (partie.isEmpty() || partie == QLatin1String(".")) continue;
    parties << partie;
  }
  if (parties.isEmpty()) refuser();
  QString base = dossier;
  while (base.size() > 1 && base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base + QLatin1Char('/') + parties.join(QLatin1Char('/'));
}

}  // namespace limites_import

}  // namespace tessamuro
