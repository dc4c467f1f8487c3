// A small file system of its own for tests of a full disk: a tmpfs mounted
// on a temporary folder (which needs the right to mount; tests skip without
// it), filled on demand so that only a few bytes are left.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstdint>

namespace tessamuro::essais {

class DisquePlein {
 public:
  // Mounts `taille` bytes; monte() says whether it could.
  explicit DisquePlein(std::int64_t taille = 8 << 20);
  ~DisquePlein();
  DisquePlein(const DisquePlein&) = delete;
  DisquePlein& operator=(const DisquePlein&) = delete;

  bool monte() const { return monte_; }
  QString chemin() const { return dossier_.path(); }
  // Fills the file system with one file until only `laisser` bytes are free.
  void remplir(std::int64_t laisser = 0);
  // Removes the filling file: the space comes back.
  void vider();
  std::int64_t libre() const;

 private:
  QTemporaryDir dossier_;
  bool monte_ = false;
};

}  // namespace tessamuro::essais
