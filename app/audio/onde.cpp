#include "audio/onde.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace tessamuro::onde {

namespace {

struct Format {
  int balise = 0;
  int canaux = 0;
  quint32 frequence = 0;
  quint32 debit = 0;  // bytes per second
  int bits = 0;
};

// The "fmt " fields known when the walk reached "data", and where the
// samples lie (cut to the bytes present).
struct Lecture {
  std::optional<Format> format;
  qsizetype debut = 0;
  qsizetype longueur = 0;
};

quint16 lire16(const QByteArray& o, qsizetype p) { return qFromLittleEndian<quint16>(o.constData() + p); }
quint32 lire32(const QByteArray& o, qsizetype p) { return qFromLittleEndian<quint32>(o.constData() + p); }
qint16 echantillon(const QByteArray& o, qsizetype p) { return qFromLittleEndian<qint16>(o.constData() + p); }

// Walks the chunks up to the first "data" one; a later "fmt " replaces an
// earlier one and chunks after "data" are never read. The duration needs only
// the byte rate: for it a "fmt " that stops short of the sample size counts,
// and a "data" met before a byte rate is known is passed over.
std::optional<Lecture> parcourir(const QByteArray& o, bool pourDuree = false) {
  if (!estWav(o)) return std::nullopt;
  const qsizetype n = o.size();
  std::optional<Format> format;
  qint64 p = 12;
  while (p + 8 <= n) {
    const QByteArray id = o.mid(p, 4);
    const quint32 taille = lire32(o, p + 4);
    if (id == "fmt " && p + (pourDuree ? 20 : 24) <= n) {
      const int bits = p + 24 <= n ? lire16(o, p + 22) : 0;
      format = Format{lire16(o, p + 8), lire16(o, p + 10), lire32(o, p + 12), lire32(o, p + 16), bits};
    } else if (id == "data" && (!pourDuree || (format && format->debit != 0))) {
      const qint64 reste = n - (p + 8);
      return Lecture{format, p + 8, static_cast<qsizetype>(std::min<qint64>(taille, reste))};
    }
    p += 8 + qint64(taille) + (taille % 2);
  }
  return std::nullopt;
}

bool pcm16(const Format& f) { return f.balise == 1 && f.bits == 16; }

qint16 borner(double valeur) {
  // Halves away from zero, then clamped, never wrapped.
  return static_cast<qint16>(std::clamp(std::round(valeur), -32768.0, 32767.0));
}

}  // namespace

bool estWav(const QByteArray& octets) {
  return octets.size() >= 24 && octets.startsWith("RIFF") && octets.mid(8, 4) == "WAVE";
}

std::optional<std::chrono::microseconds> dureeDuWav(const QByteArray& octets) {
  const auto lecture = parcourir(octets, true);
  if (!lecture) return std::nullopt;
  return std::chrono::microseconds(qint64(lecture->longueur) * 1'000'000 / lecture->format->debit);
}

std::optional<QList<double>> ondeDuWav(const QByteArray& octets) {
  const auto lecture = parcourir(octets);
  if (!lecture || !lecture->format || !pcm16(*lecture->format) || lecture->format->canaux == 0) return std::nullopt;
  const qint64 canaux = lecture->format->canaux;
  const qint64 n = lecture->longueur / (2 * canaux);
  QList<double> barres(nombreBarres, 0.0);
  if (n == 0) return barres;
  for (int i = 0; i < nombreBarres; ++i) {
    const qint64 debut = n * i / nombreBarres;
    const qint64 fin = std::max(debut + 1, n * (i + 1) / nombreBarres);
    const qint64 pas = std::max<qint64>(1, (fin - debut) / 400);
    double somme = 0;
    qint64 vus = 0;
    for (qint64 k = debut; k < fin; k += pas, ++vus) {
      const double x = echantillon(octets, lecture->debut + k * 2 * canaux) / 32768.0;
      somme += x * x;
    }
    barres[i] = std::sqrt(somme / double(vus));
  }
  const double plusGrande = *std::max_element(barres.begin(), barres.end());
  if (plusGrande > 0)
    for (double& b : barres) b /= plusGrande;
  return barres;
}

QByteArray normaliserWav(const QByteArray& octets) {
  const auto lecture = parcourir(octets);
  if (!lecture || !lecture->format || !pcm16(*lecture->format)) return octets;
  const qsizetype n = lecture->longueur / 2;
  if (n == 0) return octets;
  std::vector<qint64> comptes(32769, 0);
  for (qsizetype i = 0; i < n; ++i) ++comptes[std::abs(int(echantillon(octets, lecture->debut + 2 * i)))];
  const auto k = static_cast<qint64>(std::floor(0.999 * double(n)));
  qint64 cumul = 0;
  int niveau = 0;
  for (; niveau <= 32768; ++niveau) {
    cumul += comptes[niveau];
    if (cumul > k) break;
  }
  if (niveau == 0) return octets;
  const double gain = std::min(22936.9 / niveau, 30.0);
  if (gain < 1.2) return octets;
  QByteArray copie = octets;
  char* donnees = copie.data() + lecture->debut;
  for (qsizetype i = 0; i < n; ++i) {
    const double s = qFromLittleEndian<qint16>(donnees + 2 * i);
    qToLittleEndian<qint16>(borner(s * gain), donnees + 2 * i);
  }
  return copie;
}

namespace {

// The frames of the "data" chunk as mono values, low-passed before a
// downsampling. Each filtered value is computed only where the output needs
// it, over mono values made once, a block at a time, as the output moves on:
// nothing is built beyond the output and a block.
class Filtre {
 public:
  Filtre(const QByteArray& o, qsizetype debut, qint64 images, int canaux, double rapport)
      : o_(o), debut_(debut), n_(images), canaux_(canaux) {
    if (rapport > 1) {
      // Windowed-sinc low-pass at 7200 Hz: 0.45 of the output's Nyquist.
      const int h = static_cast<int>(std::ceil(4 * rapport));
      const double fc = 0.45 / rapport;
      double total = 0;
      for (int j = -h; j <= h; ++j) {
        double t = j == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * j) / (std::numbers::pi * j);
        t *= 0.5 + 0.5 * std::cos(std::numbers::pi * j / (h + 1));
        prises_.push_back(t);
        total += t;
      }
      for (double& t : prises_) t /= total;
      demi_ = h;
    }
    bloc_.resize(static_cast<size_t>(std::min<qint64>(n_, std::max<qint64>(4096, 4 * demi_ + 2))));
  }

  // The filtered value of frame k. The output asks for frames in order, so
  // that a block is made once; one asked out of order makes its block again.
  double valeur(qint64 k) {
    if (prises_.empty()) return mono(k);
    double v = 0;
    const qint64 premier = k - demi_, dernier = k + demi_;
    if (premier >= 0 && dernier < n_) {
      // Away from the ends: the window lies in the block.
      preparer(premier, dernier);
      const double* m = bloc_.data() + (premier - debutBloc_);
      for (size_t j = 0; j < prises_.size(); ++j) v += prises_[j] * m[j];
      return v;
    }
    for (qint64 j = -demi_; j <= demi_; ++j)
      v += prises_[static_cast<size_t>(j + demi_)] * mono(std::clamp<qint64>(k + j, 0, n_ - 1));
    return v;
  }

 private:
  double moyenne(qint64 k) const {
    double somme = 0;
    for (int c = 0; c < canaux_; ++c) somme += echantillon(o_, debut_ + (k * canaux_ + c) * 2);
    return somme / canaux_;
  }

  double mono(qint64 k) {
    preparer(k, k);
    return bloc_[static_cast<size_t>(k - debutBloc_)];
  }

  // Makes the block hold frames premier to dernier.
  void preparer(qint64 premier, qint64 dernier) {
    if (premier >= debutBloc_ && dernier < debutBloc_ + tailleBloc_) return;
    debutBloc_ = std::max<qint64>(0, std::min<qint64>(premier, n_ - static_cast<qint64>(bloc_.size())));
    tailleBloc_ = static_cast<qint64>(bloc_.size());
    for (qint64 i = 0; i < tailleBloc_; ++i) bloc_[static_cast<size_t>(i)] = moyenne(debutBloc_ + i);
  }

  const QByteArray& o_;
  qsizetype debut_;
  qint64 n_;
  int canaux_;
  std::vector<double> prises_;
  qint64 demi_ = 0;
  std::vector<double> bloc_;
  qint64 debutBloc_ = 0;
  qint64 tailleBloc_ = 0;
};

}  // namespace

std::optional<QByteArray> enWav16kMono(const QByteArray& octets) {
  const auto lecture = parcourir(octets);
  if (!lecture || !lecture->format || !pcm16(*lecture->format)) return std::nullopt;
  const Format f = *lecture->format;
  // A header may claim anything: a rate or a channel count no recorder makes
  // is no audio that can be converted. Since the rate is at least 8000 Hz,
  // the output holds at most twice the samples of the input.
  if (f.canaux < canauxMin || f.canaux > canauxMax || f.frequence < frequenceMin || f.frequence > frequenceMax)
    return std::nullopt;
  if (f.frequence == 16000 && f.canaux == 1) return octets;

  const qint64 n = lecture->longueur / (2 * f.canaux);
  const qint64 m = n * 16000 / f.frequence;
  // What the 44-byte header can tell.
  if (2 * m > qint64{0xFFFFFFFF} - 36) return std::nullopt;
  QByteArray sortie;
  try {
    sortie = enteteWav(1, 16000, static_cast<std::uint32_t>(2 * m));
    sortie.resize(44 + 2 * m);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  Filtre filtre(octets, lecture->debut, n, f.canaux, f.frequence / 16000.0);
  for (qint64 i = 0; i < m; ++i) {
    const double g = double(f.frequence) * double(i) / 16000.0;
    const qint64 h = std::min<qint64>(static_cast<qint64>(std::floor(g)), n - 1);
    const double a = filtre.valeur(h);
    const double b = filtre.valeur(std::min(h + 1, n - 1));
    const double t = g - double(h);
    qToLittleEndian<qint16>(borner(a * (1 - t) + b * t), sortie.data() + 44 + 2 * i);
  }
  return sortie;
}

namespace {

// Where a piece that starts at `debut` ends: at the middle of the quietest
// 100 ms window (steps of 50 ms, the earliest on ties) of its last 20 s,
// never in its first second.
qint64 finDeMorceau(const QByteArray& o, qsizetype donnees, qint64 n, qint64 debut) {
  const qint64 fin = debut + echantillonsParMorceau;
  if (fin >= n) return n;
  qint64 coupe = fin;
  std::optional<qint64> plusFaible;
  for (qint64 a = std::max(debut + 16'000, fin - 320'000); a < fin; a += 800) {
    qint64 energie = 0;
    for (qint64 k = a, bout = std::min(a + 1600, n); k < bout; ++k) {
      const qint64 x = echantillon(o, donnees + 2 * k);
      energie += x * x;
    }
    if (!plusFaible || energie < *plusFaible) {
      plusFaible = energie;
      coupe = a + 800;
    }
  }
  return coupe;
}

}  // namespace

std::optional<QList<QByteArray>> decouperWav(const QByteArray& octets) {
  const auto lecture = parcourir(octets);
  if (!lecture || !lecture->format) return std::nullopt;
  const Format& f = *lecture->format;
  if (f.canaux != 1 || f.frequence != 16000 || f.bits != 16) return std::nullopt;
  const qint64 n = lecture->longueur / 2;
  if (n <= echantillonsParMorceau) return QList<QByteArray>{octets};
  QList<QByteArray> morceaux;
  for (qint64 debut = 0; debut < n;) {
    const qint64 coupe = finDeMorceau(octets, lecture->debut, n, debut);
    const auto taille = static_cast<std::uint32_t>(2 * (coupe - debut));
    QByteArray morceau = enteteWav(1, 16000, taille);
    morceau.append(octets.constData() + lecture->debut + 2 * debut, taille);
    morceaux.append(std::move(morceau));
    debut = coupe;
  }
  return morceaux;
}

std::optional<QList<double>> reduireOnde(const QList<double>& niveaux) {
  const qsizetype n = niveaux.size();
  if (n == 0) return std::nullopt;
  if (n <= nombreBarres) return niveaux;
  QList<double> barres(nombreBarres);
  for (qsizetype i = 0; i < nombreBarres; ++i) {
    const qsizetype debut = i * n / nombreBarres;
    const qsizetype fin = std::max(debut + 1, (i + 1) * n / nombreBarres);
    barres[i] = *std::max_element(niveaux.begin() + debut, niveaux.begin() + fin);
  }
  return barres;
}

QByteArray enteteWav(int canaux, int frequence, std::uint32_t tailleDonnees) {
  QByteArray e(44, '\0');
  char* p = e.data();
  std::copy_n("RIFF", 4, p);
  qToLittleEndian<quint32>(tailleDonnees + 36, p + 4);
  std::copy_n("WAVEfmt ", 8, p + 8);
  qToLittleEndian<quint32>(16, p + 16);
  qToLittleEndian<quint16>(1, p + 20);
  qToLittleEndian<quint16>(static_cast<quint16>(canaux), p + 22);
  qToLittleEndian<quint32>(static_cast<quint32>(frequence), p + 24);
  qToLittleEndian<quint32>(static_cast<quint32>(frequence * canaux * 2), p + 28);
  qToLittleEndian<quint16>(static_cast<quint16>(canaux * 2), p + 32);
  qToLittleEndian<quint16>(16, p + 34);
  std::copy_n("data", 4, p + 36);
  qToLittleEndian<quint32>(tailleDonnees, p + 40);
  return e;
}

}  // namespace tessamuro::onde
