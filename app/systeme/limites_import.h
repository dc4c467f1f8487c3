// Bounded readers of imported files: ZIP archives (workbooks, Word documents,
// REFI-QDA projects) and zlib streams (compressed SPSS files). A file the user
// picked may be huge, or small and expand to a huge size; these readers put one
// ceiling on what an import may hold in memory and report a breach with
// ErreurTailleImport, which each importing screen turns into its own sentence.
// Rules kept: a ZIP file is at most 100 MiB; one entry or stream expands to at
// most 200 MiB, and never beyond the size its header declares nor beyond what
// its caller keeps (decoding stops as soon as either is passed); all the entries read from one archive together expand to at
// most 400 MiB (so that many entries just under the ceiling cannot exhaust
// memory); nothing partial is ever returned; an entry's name becomes a path only
// through cheminDansDossier, which never leaves the target folder.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tessamuro {

// An import too large to be read: `decompresse()` is true when decompressed
// content was too large, false when the file itself was. what() is for logs.
class ErreurTailleImport : public std::exception {
 public:
  explicit ErreurTailleImport(bool decompresse) : decompresse_(decompresse) {}
  bool decompresse() const { return decompresse_; }
  const char* what() const noexcept override;

 private:
  bool decompresse_;
};

enum class RaisonErreurArchive {
  illisible,        // not a ZIP archive, or its directory is broken
  abimee,           // compressed data that does not decode, or whose checksum differs
  chiffree,         // an entry protected by a password
  methodeInconnue,  // a compression method the reader does not have
  nomHorsDossier,   // an entry name that would lead outside the target folder
};

// The error of the ZIP reader and the inflater; the message is French, for logs.
class ErreurArchive : public std::runtime_error {
 public:
  ErreurArchive(RaisonErreurArchive raison, const std::string& message)
      : std::runtime_error(message), raison_(raison) {}
  RaisonErreurArchive raison() const { return raison_; }

 private:
  RaisonErreurArchive raison_;
};

namespace limites_import {

inline constexpr std::int64_t limiteFichierZip = 104857600;    // 100 MiB
inline constexpr std::int64_t limiteDecompresse = 209715200;   // 200 MiB
inline constexpr std::int64_t budgetArchive = 2 * limiteDecompresse;

// One entry of the archive's central directory.
struct EntreeZip {
  std::int64_t index = 0;
  QString nom;                      // as stored ("xl/workbook.xml"), decoded to text
  std::uint64_t tailleDeclaree = 0;  // uncompressed size written in the directory
  std::uint64_t tailleCompressee = 0;
  bool dossier = false;             // the name ends with "/"
};

// A decoded archive held in memory; contents are decompressed on demand by
// contenuBorne. Move-only; used by one thread at a time.
class ArchiveZip {
 public:
  ArchiveZip(ArchiveZip&&) noexcept;
  ArchiveZip& operator=(ArchiveZip&&) noexcept;
  ~ArchiveZip();

  const std::vector<EntreeZip>& entrees() const;
  // The first entry with exactly this name, or nullptr.
  const EntreeZip* trouver(const QString& nom) const;
  // Bytes that entries of this archive may still expand to.
  std::int64_t budgetRestant() const;

 private:
  struct Etat;
  explicit ArchiveZip(std::unique_ptr<Etat> etat);
  std::unique_ptr<Etat> etat_;

  friend ArchiveZip lireZipBorne(QByteArray octets);
  friend class FluxEntree;
};

// Decodes the directory of the archive held in `octets`; throws
// ErreurTailleImport (file) above 100 MiB without looking at the bytes, and
// ErreurArchive (illisible) for a malformed archive.
ArchiveZip lireZipBorne(QByteArray octets);

// The decompressed bytes of one entry, piece by piece, under the ceilings of
// contenuBorne, for a reader that builds as it goes rather than holding the
// whole entry. The constructor throws what contenuBorne throws before
// decompressing anything; suivant() what it throws while decompressing. The
// checksum is checked at the end: what a caller built from the pieces holds
// only once suivant() has returned the empty end without throwing.
class FluxEntree {
 public:
  FluxEntree(ArchiveZip& archive, const EntreeZip& entree, std::int64_t garde = limiteDecompresse);
  FluxEntree(FluxEntree&&) noexcept;
  ~FluxEntree();
  // The next piece (valid until the next call), or an empty view at the end.
  QByteArrayView suivant();

 private:
  struct Etat;
  std::unique_ptr<Etat> etat_;
};

// The decompressed bytes of one entry of `archive`; throws ErreurTailleImport
// (decompressed) when its declared size is above 200 MiB, above what the
// archive's budget has left or above `garde`, the most the caller keeps
// (before decompressing anything), or as soon as its data expands beyond
// any of these or beyond its declared size (a header that understates its
// size); ErreurArchive for encrypted, unknown or damaged data.
QByteArray contenuBorne(ArchiveZip& archive, const EntreeZip& entree, std::int64_t garde = limiteDecompresse);

// Inflates zlib-compressed bytes (RFC 1950); throws ErreurTailleImport
// (decompressed) as soon as the output would pass `limite` bytes (exactly
// `limite` is accepted), ErreurArchive (abimee) for data that does not decode
// or ends early. A caller inflating one file in several blocks gives each call
// 200 MiB minus what it has already inflated for that file.
QByteArray inflerBorne(QByteArrayView compresse, std::int64_t limite);

// The path inside `dossier` for the entry name `nom` ("/" or "\" separated);
// throws ErreurArchive (nomHorsDossier) for an empty, absolute, drive-lettered
// or NUL-holding name and for any ".." part.
QString cheminDansDossier(const QString& dossier, const QString& nom);

}  // namespace limites_import

}  // namespace tessamuro
