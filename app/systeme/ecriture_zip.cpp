#include "systeme/ecriture_zip.h"

#include <zip.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace tessamuro::ecriture_zip {

namespace {

struct FermerSource {
  void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using Source = std::unique_ptr<zip_source_t, FermerSource>;

[[noreturn]] void echec(const char* etape, zip_error_t* erreur) {
  const std::string texte = std::string(etape) + " : " + zip_error_strerror(erreur);
  if (zip_error_code_zip(erreur) == ZIP_ER_MEMORY) throw std::bad_alloc();
  throw std::logic_error(texte);
}

// The archive is built in a memory source kept alive past zip_close, then read
// back whole.
QByteArray lireSource(zip_source_t* source) {
  if (zip_source_open(source) < 0) echec("relecture", zip_source_error(source));
  zip_stat_t etat;
  zip_stat_init(&etat);
  if (zip_source_stat(source, &etat) < 0 || !(etat.valid & ZIP_STAT_SIZE)) {
    zip_source_close(source);
    echec("taille de l'archive", zip_source_error(source));
  }
  QByteArray octets(static_cast<qsizetype>(etat.size), Qt::Uninitialized);
  const zip_int64_t lus = zip_source_read(source, octets.data(), etat.size);
  zip_source_close(source);
  if (lus < 0 || static_cast<zip_uint64_t>(lus) != etat.size)
    echec("relecture", zip_source_error(source));
  return octets;
}

}  // namespace

QByteArray ecrireZip(const std::vector<EntreeAEcrire>& entrees, const QDateTime& quand) {
  zip_error_t erreur;
  zip_error_init(&erreur);
  Source source(zip_source_buffer_create(nullptr, 0, 0, &erreur));
  if (!source) echec("archive en mémoire", &erreur);
  zip_t* archive = zip_open_from_source(source.get(), ZIP_TRUNCATE, &erreur);
  if (!archive) echec("archive en mémoire", &erreur);
  // zip_close frees the source it was opened on; one more reference keeps it.
  zip_source_keep(source.get());

  const time_t instant = static_cast<time_t>(quand.toSecsSinceEpoch());
  for (const auto& entree : entrees) {
    // The entry keeps its own copy: libzip reads sources only at zip_close.
    zip_source_t* donnees =
        zip_source_buffer(archive, entree.contenu.constData(),
                          static_cast<zip_uint64_t>(entree.contenu.size()), 0);
    if (!donnees) {
      zip_discard(archive);
      throw std::bad_alloc();
    }
    const QByteArray nom = entree.nom.toUtf8();
    const zip_int64_t index =
        zip_file_add(archive, nom.constData(), donnees, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(donnees);
      zip_discard(archive);
      throw std::logic_error("entrée refusée : " + nom.toStdString());
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(entree.niveau)) < 0 ||
        zip_file_set_mtime(archive, i, instant, 0) < 0 ||
        zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(0100644) << 16) < 0) {
      zip_discard(archive);
      throw std::logic_error("attributs d'entrée refusés");
    }
  }
  // The contents above must stay alive until here: zip_close reads them.
  if (zip_close(archive) < 0) {
    zip_error_t copie;
    zip_error_init(&copie);
    zip_error_set(&copie, zip_error_code_zip(zip_get_error(archive)),
                  zip_error_code_system(zip_get_error(archive)));
    zip_discard(archive);
    echec("écriture de l'archive", &copie);
  }
  return lireSource(source.get());
}

}  // namespace tessamuro::ecriture_zip
