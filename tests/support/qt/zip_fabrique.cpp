/*
 * Builds ZIP archives and zlib streams in memory. parcourir produces an entry's content piece by
 * piece, and compresser feeds the pieces to deflate while updating their checksum and size, so a
 * huge repetitive content is never held whole. Stored entries are gathered whole instead.
 * fabriquerZip appends each local header and its data to the archive while collecting the
 * directory records apart, then adds those and the end record.
 */
#include "qt/zip_fabrique.h"

#include <zlib.h>

#include <QtEndian>

#include <algorithm>
#include <stdexcept>

namespace tessamuro::essais {

namespace {

// ZIP fields are little-endian whatever the host's byte order.
void mot16(QByteArray& o, std::uint16_t v) {
  char b[2];
  qToLittleEndian(v, b);
  o.append(b, 2);
}

void mot32(QByteArray& o, std::uint32_t v) {
  char b[4];
  qToLittleEndian(v, b);
  o.append(b, 4);
}

// The checksum and size are those of the uncompressed content, as ZIP headers require.
struct Compresse {
  QByteArray octets;
  std::uint32_t crc = 0;
  std::int64_t taille = 0;
};

// Hands the content of an entry to `recevoir` in pieces of about 1 MiB:
// its data, its zeros, its repeated motif and what follows it.
template <typename Recevoir>
void parcourir(const EntreeFabriquee& e, Recevoir&& recevoirTout) {
  // zlib reads a null buffer as a request for the initial checksum.
  const auto recevoir = [&](QByteArrayView m) {
    if (!m.isEmpty()) recevoirTout(m);
  };
  recevoir(QByteArrayView(e.donnees));
  // One block of at most 1 MiB serves every piece: 2.5 MiB of zeros go out as two full blocks and
  // a half one.
  const QByteArray zeros(std::min<std::int64_t>(e.zeros, 1 << 20), '\0');
  for (std::int64_t reste = e.zeros; reste > 0; reste -= zeros.size())
    recevoir(QByteArrayView(zeros).first(std::min<std::int64_t>(reste, zeros.size())));
  if (e.repetitions > 0 && !e.motif.isEmpty()) {
    // A 3-byte motif gives 349525 repetitions a block; one longer than 1 MiB still gives 1,
    // without which the loop below would not advance.
    const std::int64_t parBloc = std::max<std::int64_t>(1, (1 << 20) / e.motif.size());
    const QByteArray bloc = e.motif.repeated(std::min(parBloc, e.repetitions));
    for (std::int64_t reste = e.repetitions; reste > 0; reste -= parBloc)
      recevoir(QByteArrayView(bloc).first(std::min(reste, parBloc) * e.motif.size()));
  }
  recevoir(QByteArrayView(e.suite));
}

// Deflates (raw for ZIP, or with the zlib wrapper) the content of one entry.
Compresse compresser(const EntreeFabriquee& e, int fenetre) {
  Compresse c;
  c.crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
  z_stream flux{};
  if (deflateInit2(&flux, e.niveau, Z_DEFLATED, fenetre, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  QByteArray sortie(1 << 20, '\0');
  // Each call continues the same stream. Room left in the output buffer means deflate has used up
  // this input; a full buffer means it may hold more, so it is called again.
  const auto deflater = [&](QByteArrayView morceau, int mode) {
    flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(morceau.data()));
    flux.avail_in = static_cast<uInt>(morceau.size());
    int code;
    do {
      flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
      flux.avail_out = static_cast<uInt>(sortie.size());
      code = deflate(&flux, mode);
      c.octets.append(sortie.constData(), sortie.size() - flux.avail_out);
    } while (flux.avail_out == 0 || (mode == Z_FINISH && code != Z_STREAM_END));
  };
  parcourir(e, [&](QByteArrayView morceau) {
    c.crc = static_cast<std::uint32_t>(
        crc32_z(c.crc, reinterpret_cast<const Bytef*>(morceau.data()), morceau.size()));
    c.taille += morceau.size();
    deflater(morceau, Z_NO_FLUSH);
  });
  // Writes out what deflate still holds and closes the stream, even for an empty entry.
  deflater({}, Z_FINISH);
  deflateEnd(&flux);
  return c;
}

}  // namespace

QByteArray fabriquerZip(const std::vector<EntreeFabriquee>& entrees) {
  QByteArray archive, central;
  for (const EntreeFabriquee& e : entrees) {
    Compresse c;
    if (e.deflee) {
      // A negative window size makes zlib leave out its own header and trailer.
      c = compresser(e, -MAX_WBITS);
    } else {
      parcourir(e, [&](QByteArrayView morceau) { c.octets += morceau; });
      c.taille = c.octets.size();
      c.crc = static_cast<std::uint32_t>(crc32_z(
          crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(c.octets.constData()), c.octets.size()));
    }
    // Only this field can lie: the checksum and compressed size still describe the real data.
    const std::uint32_t declaree = e.tailleDeclaree.value_or(static_cast<std::uint32_t>(c.taille));
    const std::uint16_t drapeaux = 0x0800 | (e.chiffree ? 0x0001 : 0);  // UTF-8 names
    const std::uint16_t methode = e.deflee ? 8 : 0;
    // Taken before the local header is appended, because the directory record must point at that
    // header's first byte.
    const auto decalage = static_cast<std::uint32_t>(archive.size());
    // Both kinds of header hold these fields in the same order, so one function keeps them in
    // agreement.
    auto entete = [&](QByteArray& o) {
      mot16(o, drapeaux);
      mot16(o, methode);
      mot16(o, 0);       // time
      mot16(o, 0x5821);  // date: 2024-01-01
      mot32(o, c.crc);
      mot32(o, static_cast<std::uint32_t>(c.octets.size()));
      mot32(o, declaree);
      mot16(o, static_cast<std::uint16_t>(e.nom.size()));
      mot16(o, 0);  // extra field
    };
    mot32(archive, 0x04034b50);
    mot16(archive, 20);
    entete(archive);
    archive += e.nom;
    archive += c.octets;

    mot32(central, 0x02014b50);
    mot16(central, 0x0314);  // made by Unix, 2.0
    mot16(central, 20);
    entete(central);
    mot16(central, 0);  // comment
    mot16(central, 0);  // disk
    mot16(central, 0);  // internal attributes
    // The upper half holds the Unix mode: a regular file, 0644.
    mot32(central, 0100644u << 16);
    mot32(central, decalage);
    central += e.nom;
  }
  const auto debutCentral = static_cast<std::uint32_t>(archive.size());
  archive += central;
  mot32(archive, 0x06054b50);
  mot16(archive, 0);
  mot16(archive, 0);
  // Entries on this disk, then in the whole archive; the fields are 16 bits wide, so the count
  // must stay within 65535.
  mot16(archive, static_cast<std::uint16_t>(entrees.size()));
  mot16(archive, static_cast<std::uint16_t>(entrees.size()));
  mot32(archive, static_cast<std::uint32_t>(central.size()));
  mot32(archive, debutCentral);
  mot16(archive, 0);
  return archive;
}

QByteArray compresserZlib(QByteArrayView donnees) {
  EntreeFabriquee e;
  e.donnees = donnees.toByteArray();
  return compresser(e, MAX_WBITS).octets;
}

QByteArray zlibDeZeros(std::int64_t n) {
  EntreeFabriquee e;
  e.zeros = n;
  return compresser(e, MAX_WBITS).octets;
}

}  // namespace tessamuro::essais
