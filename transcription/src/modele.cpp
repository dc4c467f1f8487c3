#include "modele.h"

#include <ggml.h>
#include <whisper.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tessamuro::transcription {

namespace {

constexpr std::uint32_t magieGgml = 0x67676d6c;  // "ggml", little-endian
// The 30 s window and the 448-token text context of every published model.
constexpr std::int32_t contexteAudio = 1500;
constexpr std::int32_t contexteTexte = 448;

// The published whisper models, the only shapes taken: whisper.cpp sizes its
// graphs and buffers from these numbers and aborts, or reads past its memory,
// on some others (64 layers, a width of 8192). Layers of the encoder name the
// model in whisper.cpp's loader (4 tiny, 6 base, 12 small, 24 medium, 32
// large); its alignment-head presets give each model's heads and decoder
// layers (large-v3-turbo: 4); the width is 64 per head.
// Each shape was published with some of three vocabularies: English-only
// (".en", 80 mel bands), multilingual (80 bands) and large-v3's (128 bands).
struct Forme {
  std::int32_t couchesAudio, couchesTexte, largeur, tetes;
  bool anglais, multilingue, v3;
};
constexpr Forme formesPubliees[] = {
    {4, 4, 384, 6, true, true, false},       // tiny
    {6, 6, 512, 8, true, true, false},       // base
    {12, 12, 768, 12, true, true, false},    // small
    {24, 24, 1024, 16, true, true, false},   // medium
    {32, 32, 1280, 20, false, true, true},   // large-v1, v2; large-v3
    {32, 4, 1280, 20, false, false, true},   // large-v3-turbo
};
// Vocabularies: English-only, multilingual, large-v3's.
constexpr std::int32_t vocabulaireAnglais = 51864;
constexpr std::int32_t vocabulaireMultilingue = 51865;
constexpr std::int32_t vocabulaireV3 = 51866;
constexpr std::uint32_t longueurJetonMax = 1024;
constexpr std::int32_t longueurNomMax = 256;
// The weight types whisper.cpp's models are written in; any other value makes
// ggml_ftype_to_ggml_type abort.
constexpr ggml_ftype typesModele[] = {
    GGML_FTYPE_ALL_F32,       GGML_FTYPE_MOSTLY_F16,  GGML_FTYPE_MOSTLY_Q4_0, GGML_FTYPE_MOSTLY_Q4_1,
    GGML_FTYPE_MOSTLY_Q8_0,   GGML_FTYPE_MOSTLY_Q5_0, GGML_FTYPE_MOSTLY_Q5_1, GGML_FTYPE_MOSTLY_Q2_K,
    GGML_FTYPE_MOSTLY_Q3_K,   GGML_FTYPE_MOSTLY_Q4_K, GGML_FTYPE_MOSTLY_Q5_K, GGML_FTYPE_MOSTLY_Q6_K};
constexpr std::int32_t facteurVersion = 1000;  // GGML_QNT_VERSION_FACTOR

template <typename T, std::size_t N>
bool parmi(T valeur, const T (&valeurs)[N]) {
  return std::find(std::begin(valeurs), std::end(valeurs), valeur) != std::end(valeurs);
}

std::int32_t entier(const unsigned char* o) {
  return static_cast<std::int32_t>(std::uint32_t(o[0]) | std::uint32_t(o[1]) << 8 | std::uint32_t(o[2]) << 16 |
                                   std::uint32_t(o[3]) << 24);
}

struct Entete {
  std::int32_t vocabulaire, contexteAudio, largeurAudio, tetesAudio, couchesAudio, contexteTexte, largeurTexte,
      tetesTexte, couchesTexte, mels, type;
};

bool enteteConnue(const Entete& e) {
  const auto publiee = [&e](const Forme& f) {
    if (e.couchesAudio != f.couchesAudio || e.couchesTexte != f.couchesTexte || e.largeurAudio != f.largeur ||
        e.largeurTexte != f.largeur || e.tetesAudio != f.tetes || e.tetesTexte != f.tetes)
      return false;
    if (e.vocabulaire == vocabulaireAnglais) return f.anglais && e.mels == 80;
    if (e.vocabulaire == vocabulaireMultilingue) return f.multilingue && e.mels == 80;
    return e.vocabulaire == vocabulaireV3 && f.v3 && e.mels == 128;
  };
  const std::int32_t typeBase = e.type % facteurVersion;
  return e.contexteAudio == contexteAudio && e.contexteTexte == contexteTexte &&
         std::any_of(std::begin(formesPubliees), std::end(formesPubliees), publiee) && e.type >= 0 &&
         parmi(static_cast<ggml_ftype>(typeBase), typesModele);
}

// The bytes of one tensor's data, or nothing when its type or shape is not
// one ggml can hold.
bool tailleTenseur(std::int32_t type, const std::int32_t* dimensions, std::int32_t n, std::uint64_t& taille) {
  if (type < 0 || type >= GGML_TYPE_COUNT) return false;
  const auto t = static_cast<ggml_type>(type);
  const std::int64_t bloc = ggml_blck_size(t);
  if (bloc <= 0 || ggml_type_size(t) == 0) return false;
  std::int64_t elements = 1;
  for (std::int32_t i = 0; i < n; ++i) {
    if (dimensions[i] <= 0) return false;
    elements *= dimensions[i];
    // whisper.cpp counts elements in 32 bits.
    if (elements > std::numeric_limits<std::int32_t>::max()) return false;
  }
  if (dimensions[0] % bloc != 0) return false;
  taille = std::uint64_t(elements / bloc) * ggml_type_size(t);
  return true;
}

}  // namespace

FichierModele::FichierModele(const char* chemin) {
  fichier_ = std::fopen(chemin, "rb");
  if (!fichier_) return;
  if (std::fseek(fichier_, 0, SEEK_END) == 0) {
    const long fin = std::ftell(fichier_);
    if (fin > 0) taille_ = static_cast<std::uint64_t>(fin);
  }
  std::rewind(fichier_);
}

FichierModele::~FichierModele() {
  if (fichier_) std::fclose(fichier_);
}

bool FichierModele::lire(void* destination, std::size_t taille) {
  if (taille > taille_ - position_) return false;
  if (taille > 0 && std::fread(destination, 1, taille, fichier_) != taille) return false;
  position_ += taille;
  return true;
}

bool FichierModele::sauter(std::uint64_t taille) {
  if (taille > taille_ - position_) return false;
  if (std::fseek(fichier_, static_cast<long>(position_ + taille), SEEK_SET) != 0) return false;
  position_ += taille;
  return true;
}

bool FichierModele::verifier() {
  if (!fichier_ || taille_ == 0) return false;
  std::rewind(fichier_);
  position_ = 0;
  const auto lireEntier = [this](std::int32_t& valeur) {
    unsigned char octets[4];
    if (!lire(octets, sizeof octets)) return false;
    valeur = entier(octets);
    return true;
  };

  std::int32_t magie = 0;
  if (!lireEntier(magie) || static_cast<std::uint32_t>(magie) != magieGgml) return false;
  std::int32_t champs[11];
  for (std::int32_t& champ : champs)
    if (!lireEntier(champ)) return false;
  const Entete entete{champs[0], champs[1], champs[2], champs[3], champs[4], champs[5],
                      champs[6], champs[7], champs[8], champs[9], champs[10]};
  if (!enteteConnue(entete)) return false;

  // The mel filter bank: one row per mel band, one column per FFT bin.
  std::int32_t mels = 0, cases = 0;
  if (!lireEntier(mels) || !lireEntier(cases)) return false;
  if (mels != entete.mels || cases != 1 + WHISPER_N_FFT / 2) return false;
  if (!sauter(std::uint64_t(mels) * std::uint64_t(cases) * sizeof(float))) return false;

  std::int32_t jetons = 0;
  if (!lireEntier(jetons) || jetons < 0 || jetons > entete.vocabulaire) return false;
  for (std::int32_t i = 0; i < jetons; ++i) {
    std::int32_t longueur = 0;
    if (!lireEntier(longueur)) return false;
    if (static_cast<std::uint32_t>(longueur) > longueurJetonMax || !sauter(static_cast<std::uint32_t>(longueur)))
      return false;
  }

  // The tensors, each whole, up to the last byte.
  while (position_ < taille_) {
    std::int32_t dimensions = 0, longueurNom = 0, type = 0;
    if (!lireEntier(dimensions) || !lireEntier(longueurNom) || !lireEntier(type)) return false;
    if (dimensions < 1 || dimensions > 4 || longueurNom < 1 || longueurNom > longueurNomMax) return false;
    std::int32_t forme[4] = {1, 1, 1, 1};
    for (std::int32_t i = 0; i < dimensions; ++i)
      if (!lireEntier(forme[i])) return false;
    std::uint64_t donnees = 0;
    if (!tailleTenseur(type, forme, dimensions, donnees)) return false;
    if (!sauter(std::uint64_t(longueurNom)) || !sauter(donnees)) return false;
  }
  std::rewind(fichier_);
  position_ = 0;
  return true;
}

whisper_model_loader FichierModele::lecteur() {
  whisper_model_loader l{};
  l.context = this;
  l.read = [](void* contexte, void* destination, std::size_t taille) -> std::size_t {
    auto* f = static_cast<FichierModele*>(contexte);
    const std::uint64_t reste = f->taille_ - f->position_;
    std::size_t lus = static_cast<std::size_t>(std::min<std::uint64_t>(taille, reste));
    if (lus > 0 && std::fread(destination, 1, lus, f->fichier_) != lus) {
      f->court_ = true;  // the file changed under us
      lus = 0;
    }
    f->position_ += lus;
    // whisper.cpp reads one record header past the last tensor and then asks
    // for the end: that read finds nothing. A read cut short midway means
    // whisper.cpp and the file disagree.
    if (lus < taille && reste > 0) f->court_ = true;
    // whisper.cpp does not look at the count: the rest is zeros, not whatever
    // the buffer held.
    if (lus < taille) std::memset(static_cast<char*>(destination) + lus, 0, taille - lus);
    return lus;
  };
  l.eof = [](void* contexte) {
    const auto* f = static_cast<const FichierModele*>(contexte);
    return f->court_ || f->position_ >= f->taille_;
  };
  l.close = [](void*) {};  // the file is this object's
  return l;
}

}  // namespace tessamuro::transcription
