// Reading a whisper.cpp model file before whisper.cpp does. whisper.cpp trusts
// its file: a damaged header makes it abort (an unknown weight type), index
// past its tables (a vocabulary size it does not know), allocate without
// bound, accept a truncated file as an "empty model", or abort or crash on a
// shape no published model has (64 layers, a width of 8192). So the whole
// layout is walked first and anything that is not a well-formed model of a
// published shape is refused; whisper.cpp then reads the same open file through a
// reader that notices a short read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct whisper_model_loader;

namespace tessamuro::transcription {

// An open model file, read once to check it and once by whisper.cpp.
class FichierModele {
 public:
  explicit FichierModele(const char* chemin);
  ~FichierModele();
  FichierModele(const FichierModele&) = delete;
  FichierModele& operator=(const FichierModele&) = delete;

  // True when the file is a complete model in whisper.cpp's format: the
  // header of a known model shape, the mel filters, the vocabulary, then
  // either nothing (whisper.cpp's test models carry no weights) or whole
  // tensor records up to the last byte. Leaves the file at its start.
  bool verifier();
  // A reader for whisper_init_with_params over the same file; what lies past
  // the end reads as zeros, and a read cut short midway marks the file short.
  whisper_model_loader lecteur();
  // True when a read of whisper.cpp ran past the end or the file changed.
  bool lectureCourte() const { return court_; }

 private:
  bool lire(void* destination, std::size_t taille);
  bool sauter(std::uint64_t taille);

  std::FILE* fichier_ = nullptr;
  std::uint64_t taille_ = 0;
  std::uint64_t position_ = 0;
  bool court_ = false;
};

}  // namespace tessamuro::transcription
