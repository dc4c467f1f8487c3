// The WAV toolbox on hand-made files (odd chunks, other encodings, cut data)
// and on real recordings made by sox and espeak-ng, checked by soxi and cmp.
#include "audio/onde.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessamuro::onde {
namespace {

QByteArray morceau(const char* id, const QByteArray& corps) {
  QByteArray c(id, 4);
  char taille[4];
  qToLittleEndian<quint32>(static_cast<quint32>(corps.size()), taille);
  c.append(taille, 4).append(corps);
  if (corps.size() % 2) c.append('\0');
  return c;
}

QByteArray fmt(int canaux, int frequence, int bits = 16, int balise = 1) {
  QByteArray f(16, '\0');
  qToLittleEndian<quint16>(balise, f.data());
  qToLittleEndian<quint16>(canaux, f.data() + 2);
  qToLittleEndian<quint32>(frequence, f.data() + 4);
  qToLittleEndian<quint32>(frequence * canaux * bits / 8, f.data() + 8);
  qToLittleEndian<quint16>(canaux * bits / 8, f.data() + 12);
  qToLittleEndian<quint16>(bits, f.data() + 14);
  return morceau("fmt ", f);
}

QByteArray pcm(const std::vector<qint16>& echantillons) {
  QByteArray d(static_cast<qsizetype>(echantillons.size() * 2), '\0');
  for (size_t i = 0; i < echantillons.size(); ++i) qToLittleEndian<qint16>(echantillons[i], d.data() + 2 * i);
  return d;
}

QByteArray riff(const QByteArray& morceaux) {
  QByteArray r("RIFF....WAVE");
  qToLittleEndian<quint32>(static_cast<quint32>(morceaux.size() + 4), r.data() + 4);
  return r + morceaux;
}

QByteArray wav(int canaux, int frequence, const std::vector<qint16>& echantillons) {
  return riff(fmt(canaux, frequence) + morceau("data", pcm(echantillons)));
}

std::vector<qint16> echantillonsDe(const QByteArray& w) {
  std::vector<qint16> s;
  for (qsizetype p = 44; p + 1 < w.size(); p += 2) s.push_back(qFromLittleEndian<qint16>(w.constData() + p));
  return s;
}

TEST(EstWav, NeedsTwentyFourBytesWithRiffAndWave) {
  QByteArray vingtQuatre("RIFF\0\0\0\0WAVE", 12);
  vingtQuatre.resize(24, '\0');
  EXPECT_TRUE(estWav(vingtQuatre));
  EXPECT_FALSE(estWav(vingtQuatre.left(23)));
  QByteArray autre = vingtQuatre;
  autre[8] = 'A';
  EXPECT_FALSE(estWav(autre));
  EXPECT_FALSE(estWav(QByteArray("ID3\x04 mp3 data not a riff")));
}

TEST(DureeDuWav, DataLengthOverByteRateWhateverTheEncoding) {
  const QByteArray cent = morceau("data", QByteArray(100, 1));
  QByteArray coupe = wav(1, 16000, std::vector<qint16>(8000, 7));
  qToLittleEndian<quint32>(1'000'000, coupe.data() + 40);
  const struct {
    const char* cas;
    QByteArray octets;
    std::optional<qint64> us;
  } cas[] = {
      {"16 kHz mono, one second", wav(1, 16000, std::vector<qint16>(16000, 5)), 1'000'000},
      {"48 kHz stereo", wav(2, 48000, std::vector<qint16>(960, 5)), 10'000},
      {"8-bit", riff(fmt(1, 8000, 8) + cent), 12'500},
      {"24-bit", riff(fmt(1, 8000, 24) + cent), 4'166},
      {"floating point", riff(fmt(1, 8000, 32, 3) + cent), 3'125},
      {"odd chunk before data", riff(fmt(1, 8000) + morceau("LIST", "abc") + cent), 6'250},
      {"data before fmt, a later data counts", riff(cent + fmt(1, 16000) + morceau("data", QByteArray(32000, 0))),
       1'000'000},
      {"data before fmt only", riff(cent + fmt(1, 16000)), std::nullopt},
      {"no byte rate", riff(fmt(1, 0) + cent), std::nullopt},
      {"data size past the end", coupe, 500'000},
      {"no data", riff(fmt(1, 8000)), std::nullopt},
      {"not a WAV", QByteArray("ID3\x04 an mp3 file, not a riff one"), std::nullopt},
  };
  for (const auto& c : cas) {
    const auto duree = dureeDuWav(c.octets);
    EXPECT_EQ(duree ? std::optional<qint64>(duree->count()) : std::nullopt, c.us) << c.cas;
  }
}

TEST(DecouperWav, ShortInputsAndRefusals) {
  const QByteArray juste = wav(1, 16000, std::vector<qint16>(echantillonsParMorceau, 3));
  const auto un = decouperWav(juste);
  ASSERT_TRUE(un);
  ASSERT_EQ(un->size(), 1);
  EXPECT_EQ(un->front(), juste);  // the input itself, header and all
  EXPECT_EQ(decouperWav(wav(1, 16000, {})), QList<QByteArray>{wav(1, 16000, {})});
  EXPECT_FALSE(decouperWav(wav(2, 16000, {1, 2})));
  EXPECT_FALSE(decouperWav(wav(1, 8000, {1, 2})));
  EXPECT_FALSE(decouperWav(riff(fmt(1, 16000, 8) + morceau("data", QByteArray(10, 1)))));
  EXPECT_FALSE(decouperWav(riff(fmt(1, 16000))));
  EXPECT_FALSE(decouperWav("pas un wav"));
  // The format tag is not looked at: only the layout of the samples counts.
  EXPECT_TRUE(decouperWav(riff(fmt(1, 16000, 16, 0xFFFE) + morceau("data", pcm({1, 2})))));
}

TEST(DecouperWav, LongInputsCutAtTheMiddleOfTheQuietestWindow) {
  constexpr qint64 unDeTrop = echantillonsParMorceau + 1;
  const struct {
    const char* cas;
    qint64 n;
    std::optional<qint64> silence;  // start of 100 ms of silence in steady sound
    qint64 coupe;
  } cas[] = {
      // The last window, cut short by the end of the data, is the quietest.
      {"steady sound, one sample too many", unDeTrop, std::nullopt, 4'800'000},
      // Equal windows: the earliest of the last 20 s.
      {"steady sound", 4'802'000, std::nullopt, 4'480'800},
      {"silence on the window grid", unDeTrop, 4'600'000, 4'600'800},
      // Two windows hold 75 ms of it: the earlier wins.
      {"silence off the grid", unDeTrop, 4'700'400, 4'700'800},
      {"silence before the last 20 s", 4'802'000, 4'000'000, 4'480'800},
  };
  for (const auto& c : cas) {
    const qint64 n = c.n;
    std::vector<qint16> s(static_cast<size_t>(n));
    for (qint64 i = 0; i < n; ++i) s[i] = i % 2 ? 900 : -900;
    if (c.silence) std::fill_n(s.begin() + *c.silence, 1600, qint16(0));
    const auto morceaux = decouperWav(wav(1, 16000, s));
    ASSERT_TRUE(morceaux) << c.cas;
    ASSERT_EQ(morceaux->size(), 2) << c.cas;
    EXPECT_EQ((*morceaux)[0].size(), 44 + 2 * c.coupe) << c.cas;
    EXPECT_EQ((*morceaux)[1].size(), 44 + 2 * (n - c.coupe)) << c.cas;
    // Each piece is a whole 16 kHz mono WAV of its own.
    for (const QByteArray& m : *morceaux) {
      EXPECT_EQ(m.left(44), enteteWav(1, 16000, static_cast<std::uint32_t>(m.size() - 44))) << c.cas;
      EXPECT_EQ(dureeDuWav(m)->count(), (m.size() - 44) / 2 * 1'000'000 / 16'000) << c.cas;
    }
    std::vector<qint16> joints = echantillonsDe((*morceaux)[0]);
    const std::vector<qint16> suite = echantillonsDe((*morceaux)[1]);
    joints.insert(joints.end(), suite.begin(), suite.end());
    EXPECT_EQ(joints, s) << c.cas;
  }
}

TEST(OndeDuWav, EveryWaveformHasItsLoudestBarAtOne) {
  std::vector<qint16> s(4800);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<qint16>(std::lround(10000 * std::sin(i * 0.05) * (i / 4800.0)));
  const auto barres = ondeDuWav(wav(1, 16000, s));
  ASSERT_TRUE(barres);
  ASSERT_EQ(barres->size(), 120);
  EXPECT_EQ(*std::max_element(barres->begin(), barres->end()), 1.0);
  EXPECT_LT(barres->front(), 0.05);  // the sound grows louder
}

TEST(OndeDuWav, ChunkLayoutsAndEncodings) {
  const std::vector<qint16> bruit{1000, -2000, 3000, -4000, 5000, -6000};
  const QByteArray donnees = morceau("data", pcm(bruit));
  // An odd-sized chunk before "data" is followed by its pad byte.
  const QByteArray impair = riff(fmt(1, 8000) + morceau("LIST", QByteArray("abc")) + donnees);
  EXPECT_TRUE(ondeDuWav(impair));
  // "data" before "fmt ": the walk stops before the format is known.
  EXPECT_FALSE(ondeDuWav(riff(donnees + fmt(1, 8000))));
  EXPECT_FALSE(ondeDuWav(riff(fmt(1, 8000, 8) + donnees)));
  EXPECT_FALSE(ondeDuWav(riff(fmt(1, 8000, 32, 3) + donnees)));
  EXPECT_FALSE(ondeDuWav(riff(fmt(0, 8000) + donnees)));
  // An empty data chunk and a silent one: 120 zeros, not divided.
  EXPECT_EQ(ondeDuWav(wav(1, 8000, {})), QList<double>(120, 0.0));
  EXPECT_EQ(ondeDuWav(wav(2, 8000, std::vector<qint16>(500, 0))), QList<double>(120, 0.0));
  // A data size past the end of the file counts the bytes present only.
  QByteArray coupe = wav(1, 8000, bruit);
  qToLittleEndian<quint32>(1'000'000, coupe.data() + 40);
  EXPECT_TRUE(ondeDuWav(coupe));
}

TEST(NormaliserWav, GainFromThe999thPercentile) {
  // Level 500: gain capped at 30.
  const QByteArray calme = wav(1, 16000, std::vector<qint16>(1000, 500));
  EXPECT_EQ(echantillonsDe(normaliserWav(calme)), std::vector<qint16>(1000, 15000));
  // Level 20000: gain below 1.2, the same bytes.
  const QByteArray fort = wav(1, 16000, std::vector<qint16>(1000, -20000));
  EXPECT_EQ(normaliserWav(fort), fort);
  // Silence, other encodings and non-WAV come back unchanged.
  const QByteArray silence = wav(1, 16000, std::vector<qint16>(10, 0));
  EXPECT_EQ(normaliserWav(silence), silence);
  const QByteArray huitBits = riff(fmt(1, 8000, 8) + morceau("data", QByteArray(100, 3)));
  EXPECT_EQ(normaliserWav(huitBits), huitBits);
  EXPECT_EQ(normaliserWav("pas un wav"), QByteArray("pas un wav"));
}

TEST(NormaliserWav, SamplesThatWouldOverflowAreClamped) {
  // 9999 samples at 1000 and one peak at 30000: L = 1000, gain 22.9369.
  std::vector<qint16> s(9999, 1000);
  s.push_back(-30000);
  const auto sortie = echantillonsDe(normaliserWav(wav(1, 16000, s)));
  EXPECT_EQ(sortie.front(), 22937);
  EXPECT_EQ(sortie.back(), -32768);
}

TEST(EnWav16kMono, SameBytesUpsamplingAndFilteredDownsampling) {
  const QByteArray dejaBon = wav(1, 16000, {1, 2, 3});
  EXPECT_EQ(enWav16kMono(dejaBon), dejaBon);
  // 8 kHz: linear interpolation without a filter; the last frame is held.
  const auto haut = enWav16kMono(wav(1, 8000, {0, 100, 200}));
  ASSERT_TRUE(haut);
  EXPECT_EQ(echantillonsDe(*haut), (std::vector<qint16>{0, 50, 100, 150, 200, 200}));
  // 48 kHz stereo: channels averaged, a third of the frames; a constant stays constant.
  std::vector<qint16> stereo;
  for (int i = 0; i < 4800; ++i) stereo.insert(stereo.end(), {1000, 3000});
  const auto bas = enWav16kMono(wav(2, 48000, stereo));
  ASSERT_TRUE(bas);
  EXPECT_EQ(qFromLittleEndian<quint16>(bas->constData() + 22), 1);
  EXPECT_EQ(qFromLittleEndian<quint32>(bas->constData() + 24), 16000u);
  EXPECT_EQ(echantillonsDe(*bas), std::vector<qint16>(1600, 2000));
  EXPECT_FALSE(enWav16kMono(riff(fmt(1, 8000, 24) + morceau("data", QByteArray(30, 1)))));
  EXPECT_FALSE(enWav16kMono(riff(fmt(1, 0) + morceau("data", pcm({1, 2})))));
}

// Rates and channel counts that no recorder makes are refused as audio that
// cannot be converted; the ends of the ranges taken are converted. A rate of
// 1 Hz would have made 16,000 samples of each one, and 4,294,967,295 Hz
// nearly nothing from a long filter over every frame.
TEST(EnWav16kMono, RatesAndChannelsNoRecorderMakesAreRefused) {
  const std::vector<qint16> court(64, 100);
  const struct {
    int canaux;
    qint64 frequence;
    bool converti;
  } cas[] = {
      {1, 1, false},          {1, 7999, false},       {1, 8000, true},  {2, 11025, true},
      {1, 384000, true},      {1, 384001, false},     {1, 4294967295, false},
      {32, 48000, true},      {33, 48000, false},     {65535, 48000, false},
  };
  for (const auto& c : cas) {
    QByteArray w = riff(fmt(1, 8000) + morceau("data", pcm(court)));
    qToLittleEndian<quint16>(static_cast<quint16>(c.canaux), w.data() + 22);
    qToLittleEndian<quint32>(static_cast<quint32>(c.frequence), w.data() + 24);
    const auto converti = enWav16kMono(w);
    EXPECT_EQ(converti.has_value(), c.converti) << c.canaux << " channel(s) at " << c.frequence << " Hz";
    if (!converti) continue;
    const qint64 images = qint64(court.size()) / c.canaux;
    EXPECT_EQ(echantillonsDe(*converti).size(), static_cast<size_t>(images * 16000 / c.frequence))
        << c.canaux << " channel(s) at " << c.frequence << " Hz";
  }
}

// The conversion as written: the channels' mean, the windowed-sinc low-pass
// over frames clamped to the ends, then linear interpolation; compared sample
// for sample with the converter on a few seconds of noise.
std::vector<qint16> convertiCommeEcrit(int canaux, int frequence, const std::vector<qint16>& entree) {
  const qint64 n = qint64(entree.size()) / canaux;
  std::vector<double> mono(static_cast<size_t>(n));
  for (qint64 k = 0; k < n; ++k) {
    double somme = 0;
    for (int c = 0; c < canaux; ++c) somme += entree[static_cast<size_t>(k * canaux + c)];
    mono[static_cast<size_t>(k)] = somme / canaux;
  }
  const double r = frequence / 16000.0;
  std::vector<double> filtre = mono;
  if (r > 1) {
    const int h = static_cast<int>(std::ceil(4 * r));
    const double f = 0.45 / r;
    std::vector<double> prises;
    double total = 0;
    for (int j = -h; j <= h; ++j) {
      double t = j == 0 ? 2 * f : std::sin(2 * M_PI * f * j) / (M_PI * j);
      t *= 0.5 + 0.5 * std::cos(M_PI * j / (h + 1));
      prises.push_back(t);
      total += t;
    }
    for (qint64 k = 0; k < n; ++k) {
      double s = 0;
      for (int j = -h; j <= h; ++j) s += prises[static_cast<size_t>(j + h)] / total * mono[static_cast<size_t>(std::clamp<qint64>(k + j, 0, n - 1))];
      filtre[static_cast<size_t>(k)] = s;
    }
  }
  std::vector<qint16> sortie;
  for (qint64 i = 0; i < n * 16000 / frequence; ++i) {
    const double g = double(frequence) * double(i) / 16000.0;
    const qint64 h = std::min<qint64>(static_cast<qint64>(std::floor(g)), n - 1);
    const double v = filtre[static_cast<size_t>(h)] * (1 - (g - h)) + filtre[static_cast<size_t>(std::min(h + 1, n - 1))] * (g - h);
    sortie.push_back(static_cast<qint16>(std::clamp(std::round(v), -32768.0, 32767.0)));
  }
  return sortie;
}

TEST(EnWav16kMono, ConversionFollowsTheFormulaSampleForSample) {
  std::uint32_t graine = 12345;
  const auto bruit = [&] {
    graine = graine * 1664525u + 1013904223u;
    return static_cast<qint16>(graine >> 16);
  };
  for (const auto& [canaux, frequence] : {std::pair{2, 44100}, {1, 22050}, {6, 96000}, {1, 11025}, {2, 384000}}) {
    std::vector<qint16> entree(static_cast<size_t>(canaux * frequence * 2));
    for (qint16& e : entree) e = bruit();
    const auto converti = enWav16kMono(wav(canaux, frequence, entree));
    ASSERT_TRUE(converti) << frequence;
    EXPECT_EQ(echantillonsDe(*converti), convertiCommeEcrit(canaux, frequence, entree)) << canaux << " × " << frequence;
  }
}

TEST(EnWav16kMono, SoxReadsTheResultOfARealRecording) {
  QTemporaryDir dossier;
  const QString source = dossier.filePath(QStringLiteral("source.wav"));
  QProcess sox;
  sox.start(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", "-b", "16", source, "synth", "3", "sine", "440"});
  ASSERT_TRUE(sox.waitForFinished(30000));
  QFile entree(source);
  ASSERT_TRUE(entree.open(QIODevice::ReadOnly));
  const auto converti = enWav16kMono(entree.readAll());
  ASSERT_TRUE(converti);
  QFile sortie(dossier.filePath(QStringLiteral("sortie.wav")));
  ASSERT_TRUE(sortie.open(QIODevice::WriteOnly));
  sortie.write(*converti);
  sortie.close();
  const auto soxi = [&](const char* option) {
    QProcess p;
    p.start(QStringLiteral("soxi"), {QString::fromLatin1(option), sortie.fileName()});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  };
  EXPECT_EQ(soxi("-r"), QStringLiteral("16000"));
  EXPECT_EQ(soxi("-c"), QStringLiteral("1"));
  EXPECT_EQ(soxi("-s"), QStringLiteral("48000"));
}

// Speech read by espeak-ng, repeated past two pieces: sox reads every piece
// as 16 kHz mono of 280.05 to 300 s (the last shorter), and the pieces
// joined again are the input sample for sample.
TEST(DecouperWav, RealSpeechCutIntoPiecesThatSoxReadsAndJoins) {
  QTemporaryDir dossier;
  const auto chemin = [&](const QString& nom) { return dossier.filePath(nom); };
  const auto lancer = [](const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    EXPECT_TRUE(p.waitForFinished(120000)) << programme.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << programme.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  };
  lancer(QStringLiteral("espeak-ng"),
         {"-v", "fr", "-w", chemin("phrase.wav"),
          QStringLiteral("Bonjour. Nous parlons du marché, du prix du riz et de l'école des enfants.")});
  lancer(QStringLiteral("sox"), {chemin("phrase.wav"), "-r", "16000", "-c", "1", "-b", "16", chemin("long.wav"),
                                 "pad", "0", "0.7", "repeat", "160"});
  QFile long_(chemin("long.wav"));
  ASSERT_TRUE(long_.open(QIODevice::ReadOnly));
  const QByteArray entree = long_.readAll();
  const double secondes = lancer(QStringLiteral("soxi"), {"-D", chemin("long.wav")}).toDouble();
  ASSERT_GT(secondes, 620);
  EXPECT_EQ(dureeDuWav(entree)->count(), qint64(std::llround(secondes * 1e6)));

  const auto morceaux = decouperWav(entree);
  ASSERT_TRUE(morceaux);
  ASSERT_EQ(morceaux->size(), 3);
  QStringList noms;
  for (qsizetype i = 0; i < morceaux->size(); ++i) {
    const QString nom = chemin(QStringLiteral("morceau-%1.wav").arg(i));
    QFile f(nom);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((*morceaux)[i]);
    f.close();
    noms << nom;
    EXPECT_EQ(lancer(QStringLiteral("soxi"), {"-r", nom}), QStringLiteral("16000"));
    EXPECT_EQ(lancer(QStringLiteral("soxi"), {"-c", nom}), QStringLiteral("1"));
    const double d = lancer(QStringLiteral("soxi"), {"-D", nom}).toDouble();
    if (i + 1 < morceaux->size()) {
      EXPECT_GE(d, 280.05) << i;
      EXPECT_LE(d, 300.0) << i;
    }
  }
  lancer(QStringLiteral("sox"), noms + QStringList{"-t", "raw", chemin("joints.raw")});
  lancer(QStringLiteral("sox"), {chemin("long.wav"), "-t", "raw", chemin("long.raw")});
  lancer(QStringLiteral("cmp"), {chemin("joints.raw"), chemin("long.raw")});
}

TEST(ReduireOnde, BucketsOfTheLargestLevel) {
  EXPECT_FALSE(reduireOnde({}));
  QList<double> quatreVingts;
  for (int i = 0; i < 80; ++i) quatreVingts << i / 80.0;
  EXPECT_EQ(reduireOnde(quatreVingts), quatreVingts);

  QList<double> troisCents;
  for (int i = 0; i < 300; ++i) troisCents << (i % 5) / 10.0 + i / 1000.0;
  const auto barres = reduireOnde(troisCents);
  ASSERT_TRUE(barres);
  ASSERT_EQ(barres->size(), 120);
  for (int i = 0; i < 120; ++i) {
    const int debut = i * 300 / 120;
    const int fin = std::max(debut + 1, (i + 1) * 300 / 120);
    EXPECT_EQ((*barres)[i], *std::max_element(troisCents.begin() + debut, troisCents.begin() + fin)) << i;
  }

  QList<double> centVingtEtUn(121, 0.0);
  centVingtEtUn[119] = 0.3;
  centVingtEtUn[120] = 0.9;
  const auto derniers = reduireOnde(centVingtEtUn);
  ASSERT_TRUE(derniers);
  EXPECT_EQ(derniers->back(), 0.9);
  EXPECT_EQ(derniers->size(), 120);
}

}  // namespace
}  // namespace tessamuro::onde
