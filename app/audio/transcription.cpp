#include "audio/transcription.h"

#include "audio/telechargement_modele.h"
#include "audio/transcription_c.h"
#include "systeme/travailleurs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace tessamuro {

namespace transcription {

QString plier(const QString& texte) {
  static const std::pair<QString, QString> remplacements[] = {
      {QStringLiteral("àâä"), QStringLiteral("a")}, {QStringLiteral("éèêë"), QStringLiteral("e")},
      {QStringLiteral("îï"), QStringLiteral("i")},  {QStringLiteral("ôö"), QStringLiteral("o")},
      {QStringLiteral("ùûü"), QStringLiteral("u")}, {QStringLiteral("ç"), QStringLiteral("c")},
      {QStringLiteral("œ"), QStringLiteral("oe")}};
  QString r;
  for (const QChar c : texte.toLower()) {
    const auto trouve = std::find_if(std::begin(remplacements), std::end(remplacements),
                                     [c](const auto& paire) { return paire.first.contains(c); });
    r += trouve == std::end(remplacements) ? QString(c) : trouve->second;
  }
  return r;
}

bool segmentGarde(const QString& texte) {
  const QString net = texte.trimmed();
  if (net.isEmpty()) return false;
  static const QRegularExpression etiquette(QStringLiteral("^[\\[\\(\\*♪].*[\\]\\)\\*♪]$"),
                                            QRegularExpression::DotMatchesEverythingOption);
  if (etiquette.match(net).hasMatch()) return false;
  static const QStringList generiques = {QStringLiteral("sous-titres realises par"), QStringLiteral("sous-titrage"),
                                         QStringLiteral("merci d'avoir regarde"), QStringLiteral("thanks for watching"),
                                         QStringLiteral("thank you for watching"), QStringLiteral("amara.org")};
  const QString plie = plier(net).replace(QChar(0x2019), QLatin1Char('\''));
  return std::none_of(generiques.begin(), generiques.end(), [&](const QString& g) { return plie.contains(g); });
}

std::optional<Transcription> assembler(const std::vector<Segment>& segments) {
  Transcription t;
  QStringList textes;
  for (const Segment& s : segments) {
    if (!segmentGarde(s.texte)) continue;
    t.phrases << PhraseTranscrite{s.debutCs * 10, s.finCs * 10, s.texte.trimmed()};
    textes << s.texte.trimmed();
  }
  if (t.phrases.isEmpty()) return std::nullopt;
  t.texte = textes.join(QLatin1Char(' '));
  return t;
}

QString empreinteModele() {
  return QStringLiteral("60ed5bc3dd14eea856493d334349b405782ddcaf0028d4b5df4088345fba2efe");
}

QUrl adresseModele() {
  return QUrl(QStringLiteral("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-base.bin"));
}

QString nomBibliotheque() {
#if defined(Q_OS_WIN)
  return QStringLiteral("tessamuro_transcription.dll");
#else
  return QStringLiteral("libtessamuro_transcription.so");
#endif
}

}  // namespace transcription

namespace {

std::optional<QByteArray> empreinteDe(const QString& chemin) {
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly)) return std::nullopt;
  QCryptographicHash h(QCryptographicHash::Sha256);
  if (!h.addData(&fichier)) return std::nullopt;
  return h.result().toHex();
}

void recevoirSegment(void* contexte, int64_t debut, int64_t fin, const char* texte) {
  static_cast<std::vector<transcription::Segment>*>(contexte)->push_back(
      {debut, fin, QString::fromUtf8(texte ? texte : "")});
}

// Runs in a worker: the samples and the model path are its own copies.
std::optional<Transcription> decoder(void* fonction, QString modele, std::vector<float> echantillons,
                                     QString langue) {
  const auto transcrire = reinterpret_cast<tessamuro_transcrire_fn>(fonction);
  const int fils = std::clamp(QThread::idealThreadCount(), 1, 8);
  std::vector<transcription::Segment> segments;
  const QByteArray cheminModele = QFile::encodeName(modele);
  const QByteArray code = langue.toUtf8();
  if (echantillons.size() > size_t(INT32_MAX)) return std::nullopt;
  const int rc = transcrire(cheminModele.constData(), echantillons.data(), static_cast<int32_t>(echantillons.size()),
                            code.constData(), fils, &recevoirSegment, &segments);
  if (rc != 0) return std::nullopt;
  return transcription::assembler(segments);
}

QFuture<std::optional<Transcription>> decoderEnArrierePlan(void* fonction, const QString& modele,
                                                           std::vector<float> echantillons, const QString& langue) {
  return QtConcurrent::run(travailleurs::pool(), decoder, fonction, modele, std::move(echantillons), langue);
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> transcription::empreinteFichier(QString chemin) {
  QFuture<std::optional<QByteArray>> travail = QtConcurrent::run(travailleurs::pool(), empreinteDe, chemin);
  co_return co_await travail;
}

Transcripteur::Transcripteur(QString bibliotheque, QString dossierModeles, transcription::SourceModele source)
    : bibliotheque_(std::move(bibliotheque)), dossierModeles_(std::move(dossierModeles)), source_(std::move(source)) {
  source_.empreinte = source_.empreinte.toLower();
}

Transcripteur::~Transcripteur() = default;

bool Transcripteur::possible() {
  if (!charge_) {
    // Only an absolute path: a bare name would be looked for in the system's
    // and the working folder's places.
    charge_ = false;
    if (QFileInfo(bibliotheque_).isAbsolute()) {
      handle_ = std::make_unique<QLibrary>(bibliotheque_);
      if (handle_->load()) {
        fonction_ = reinterpret_cast<void*>(handle_->resolve(TESSAMURO_TRANSCRIRE_SYMBOLE));
        charge_ = fonction_ != nullptr;
      }
    }
  }
  return *charge_;
}

QCoro::Task<std::optional<QString>> Transcripteur::modele() {
  if (!possible()) co_return std::nullopt;
  QDir().mkpath(dossierModeles_);
  const QString chemin = QDir(dossierModeles_).filePath(QLatin1String(transcription::nomModele));
  const QFileInfo info(chemin);
  if (!info.isFile()) co_return std::nullopt;
  if (memoire_.taille != info.size() || memoire_.modifie != info.lastModified()) {
    const std::optional<QByteArray> empreinte = co_await transcription::empreinteFichier(chemin);
    memoire_ = {info.size(), info.lastModified(),
                empreinte && !source_.empreinte.isEmpty() && *empreinte == source_.empreinte.toLatin1()};
  }
  if (!memoire_.valide) co_return std::nullopt;
  co_return chemin;
}

QCoro::Task<bool> Transcripteur::telecharger(std::function<void(double)> progression) {
  if (!possible() || telechargement_) co_return false;
  // Two downloads would write into the same partial file.
  telechargement_ = true;
  const bool place = co_await transcription::telechargerModele(source_, dossierModeles_, std::move(progression));
  telechargement_ = false;
  if (place) {
    // The digest was just checked on these very bytes: no second reading.
    const QFileInfo info(QDir(dossierModeles_).filePath(QLatin1String(transcription::nomModele)));
    memoire_ = {info.size(), info.lastModified(), true};
  }
  const std::optional<QString> chemin = co_await modele();
  co_return chemin.has_value();
}

QCoro::Task<std::optional<Transcription>> Transcripteur::transcrire(std::vector<float> echantillons, QString langue) {
  const std::optional<QString> chemin = co_await modele();
  if (!chemin) co_return std::nullopt;
  QFuture<std::optional<Transcription>> travail = decoderEnArrierePlan(fonction_, *chemin, std::move(echantillons), langue);
  co_return co_await travail;
}

}  // namespace tessamuro
