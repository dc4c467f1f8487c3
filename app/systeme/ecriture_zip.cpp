#include "systeme/ecriture_zip.h"

#include <QBuffer>
#include <QIODevice>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <exception>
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

// Compression, date and permissions of the entry just added.
void regler(zip_t* archive, zip_int64_t index, int niveau, time_t instant) {
  const auto i = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(niveau)) < 0 ||
      zip_file_set_mtime(archive, i, instant, 0) < 0 ||
      zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(0100644) << 16) < 0) {
    zip_discard(archive);
    throw std::logic_error("attributs d'entrée refusés");
  }
}

void ajouter(zip_t* archive, const QString& nom, zip_source_t* donnees, int niveau, time_t instant) {
  const QByteArray utf8 = nom.toUtf8();
  const zip_int64_t index = zip_file_add(archive, utf8.constData(), donnees, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(donnees);
    zip_discard(archive);
    throw std::logic_error("entrée refusée : " + utf8.toStdString());
  }
  regler(archive, index, niveau, instant);
}

// zip_close reads every entry's source and writes the archive; on failure the
// archive is let go and its error raised.
void fermer(zip_t* archive) {
  if (zip_close(archive) == 0) return;
  zip_error_t copie;
  zip_error_init(&copie);
  zip_error_set(&copie, zip_error_code_zip(zip_get_error(archive)), zip_error_code_system(zip_get_error(archive)));
  zip_discard(archive);
  // The error's text, made by libzip when asked for, is freed with the copy.
  try {
    echec("écriture de l'archive", &copie);
  } catch (...) {
    zip_error_fini(&copie);
    throw;
  }
}

// The archive's storage as a device (a file, or a buffer over the array
// handed back): written as libzip makes it, seeking back only to complete a
// local header.
struct SortieAppareil {
  QIODevice* appareil = nullptr;
  zip_int64_t taille = 0;
  zip_error_t erreur;

  SortieAppareil() { zip_error_init(&erreur); }
  ~SortieAppareil() { zip_error_fini(&erreur); }

  zip_int64_t echec() {
    zip_error_set(&erreur, ZIP_ER_WRITE, 0);
    return -1;
  }

  static zip_int64_t rappel(void* moi, void* donnees, zip_uint64_t longueur, zip_source_cmd_t commande) {
    auto* s = static_cast<SortieAppareil*>(moi);
    switch (commande) {
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
      case ZIP_SOURCE_STAT: {
        auto* etat = static_cast<zip_stat_t*>(donnees);
        zip_stat_init(etat);
        etat->size = static_cast<zip_uint64_t>(s->taille);
        etat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_OPEN:
        return s->appareil->seek(0) ? 0 : s->echec();
      case ZIP_SOURCE_READ: {
        const qint64 lus = s->appareil->read(static_cast<char*>(donnees), static_cast<qint64>(longueur));
        return lus < 0 ? s->echec() : lus;
      }
      case ZIP_SOURCE_SEEK:
      case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t p = zip_source_seek_compute_offset(static_cast<zip_uint64_t>(s->appareil->pos()),
                                                             static_cast<zip_uint64_t>(s->taille), donnees, longueur,
                                                             &s->erreur);
        if (p < 0) return -1;
        return s->appareil->seek(p) ? 0 : s->echec();
      }
      case ZIP_SOURCE_TELL:
      case ZIP_SOURCE_TELL_WRITE:
        return s->appareil->pos();
      case ZIP_SOURCE_BEGIN_WRITE:
        s->taille = 0;
        return s->appareil->seek(0) ? 0 : s->echec();
      case ZIP_SOURCE_WRITE: {
        const qint64 ecrits = s->appareil->write(static_cast<const char*>(donnees), static_cast<qint64>(longueur));
        if (ecrits != static_cast<qint64>(longueur)) return s->echec();
        s->taille = std::max<zip_int64_t>(s->taille, s->appareil->pos());
        return ecrits;
      }
      case ZIP_SOURCE_ROLLBACK_WRITE:
      case ZIP_SOURCE_REMOVE:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_COMMIT_WRITE:
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->erreur, donnees, longueur);
      default:
        zip_error_set(&s->erreur, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

// The source of one deferred entry: its content made when libzip opens it,
// let go when libzip closes it. An exception never crosses libzip: it is kept
// and thrown again once the archive is let go.
struct Lecteur {
  const EntreeDifferee* entree = nullptr;
  std::exception_ptr* exception = nullptr;
  QByteArray contenu;
  qsizetype position = 0;
  zip_error_t erreur;

  Lecteur() { zip_error_init(&erreur); }
  ~Lecteur() { zip_error_fini(&erreur); }

  static zip_int64_t rappel(void* moi, void* donnees, zip_uint64_t longueur, zip_source_cmd_t commande) {
    auto* l = static_cast<Lecteur*>(moi);
    switch (commande) {
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
      case ZIP_SOURCE_STAT: {
        auto* etat = static_cast<zip_stat_t*>(donnees);
        zip_stat_init(etat);
        if (l->entree->taille) {
          etat->size = static_cast<zip_uint64_t>(*l->entree->taille);
          etat->valid |= ZIP_STAT_SIZE;
        }
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_OPEN:
        try {
          l->contenu = l->entree->lire();
        } catch (...) {
          *l->exception = std::current_exception();
          zip_error_set(&l->erreur, ZIP_ER_READ, 0);
          return -1;
        }
        if (l->entree->taille && l->contenu.size() != *l->entree->taille) {
          l->contenu = QByteArray();
          zip_error_set(&l->erreur, ZIP_ER_INCONS, 0);
          return -1;
        }
        l->position = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(longueur), l->contenu.size() - l->position);
        std::memcpy(donnees, l->contenu.constData() + l->position, static_cast<size_t>(n));
        l->position += n;
        return n;
      }
      case ZIP_SOURCE_CLOSE:
        l->contenu = QByteArray();
        return 0;
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&l->erreur, donnees, longueur);
      default:
        zip_error_set(&l->erreur, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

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
    ajouter(archive, entree.nom, donnees, entree.niveau, instant);
  }
  // The contents above must stay alive until here: zip_close reads them.
  fermer(archive);
  return lireSource(source.get());
}

namespace {

// Adds the deferred entries to an archive opened on `source` and writes it.
void ecrireDans(zip_source_t* source, const std::vector<EntreeDifferee>& entrees, const QDateTime& quand) {
  zip_error_t erreur;
  zip_error_init(&erreur);
  zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &erreur);
  if (!archive) echec("archive", &erreur);
  zip_source_keep(source);

  const time_t instant = static_cast<time_t>(quand.toSecsSinceEpoch());
  std::exception_ptr exception;
  std::vector<std::unique_ptr<Lecteur>> lecteurs;
  lecteurs.reserve(entrees.size());
  for (const auto& entree : entrees) {
    auto lecteur = std::make_unique<Lecteur>();
    lecteur->entree = &entree;
    lecteur->exception = &exception;
    zip_source_t* donnees = zip_source_function(archive, &Lecteur::rappel, lecteur.get());
    if (!donnees) {
      zip_discard(archive);
      throw std::bad_alloc();
    }
    lecteurs.push_back(std::move(lecteur));
    ajouter(archive, entree.nom, donnees, entree.niveau, instant);
  }
  try {
    fermer(archive);
  } catch (...) {
    if (exception) std::rethrow_exception(exception);
    throw;
  }
}

}  // namespace

QByteArray ecrireZipDiffere(const std::vector<EntreeDifferee>& entrees, const QDateTime& quand) {
  // Written straight into the array handed back, which grows by doubling: no
  // second copy of the archive is made.
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::ReadWrite);
  ecrireZipDiffere(entrees, tampon, quand);
  tampon.close();
  octets.squeeze();
  return octets;
}

void ecrireZipDiffere(const std::vector<EntreeDifferee>& entrees, QIODevice& appareil, const QDateTime& quand) {
  SortieAppareil sortie;
  sortie.appareil = &appareil;
  zip_error_t erreur;
  zip_error_init(&erreur);
  Source source(zip_source_function_create(&SortieAppareil::rappel, &sortie, &erreur));
  if (!source) echec("archive", &erreur);
  ecrireDans(source.get(), entrees, quand);
}

}  // namespace tessamuro::ecriture_zip
