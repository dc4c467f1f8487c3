#include "serveur/scelleur.h"

#include <QCoro/QCoroSignal>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <qt6keychain/keychain.h>

#include <utility>

namespace tessamuro {

namespace {

const QByteArray entete = QByteArrayLiteral("TMS1");
constexpr int tailleCle = 32;
constexpr int tailleNonce = 12;
constexpr int tailleTag = 16;
const QString service = QStringLiteral("Tessamuro");
const QString nomCle = QStringLiteral("session.coffre");

struct LibererContexte {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Contexte = std::unique_ptr<EVP_CIPHER_CTX, LibererContexte>;

unsigned char* octets(QByteArray& a) { return reinterpret_cast<unsigned char*>(a.data()); }
const unsigned char* octets(const QByteArray& a) {
  return reinterpret_cast<const unsigned char*>(a.constData());
}

// Waits for a keyring job that was started just before; a job that finished
// inside start() (no backend) is not waited for.
QCoro::Task<void> attendre(QKeychain::Job* job, const bool& fini) {
  if (!fini) co_await qCoro(job, &QKeychain::Job::finished);
}

}  // namespace

ErreurCoffre::ErreurCoffre(QString operation)
    : operation_(std::move(operation)),
      quoi_("ErreurCoffre(" + operation_.toStdString() + ")") {}

namespace scelleur {

QByteArray nouvelleCle() {
  QByteArray cle(tailleCle, '\0');
  if (RAND_bytes(octets(cle), tailleCle) != 1) throw ErreurCoffre(QStringLiteral("sceller"));
  return cle;
}

QByteArray chiffrer(const QByteArray& cle, const QByteArray& clair) {
  QByteArray nonce(tailleNonce, '\0');
  if (cle.size() != tailleCle || RAND_bytes(octets(nonce), tailleNonce) != 1)
    throw ErreurCoffre(QStringLiteral("sceller"));
  Contexte ctx(EVP_CIPHER_CTX_new());
  QByteArray chiffre(clair.size() + tailleTag, '\0');
  int n = 0;
  int fin = 0;
  const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, octets(cle), octets(nonce)) == 1 &&
                  EVP_EncryptUpdate(ctx.get(), nullptr, &n, octets(entete), int(entete.size())) == 1 &&
                  EVP_EncryptUpdate(ctx.get(), octets(chiffre), &n, octets(clair), int(clair.size())) == 1 &&
                  EVP_EncryptFinal_ex(ctx.get(), octets(chiffre) + n, &fin) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tailleTag, octets(chiffre) + n + fin) == 1;
  if (!ok) throw ErreurCoffre(QStringLiteral("sceller"));
  chiffre.resize(n + fin + tailleTag);
  return entete + nonce + chiffre;
}

std::optional<QByteArray> dechiffrer(const QByteArray& cle, const QByteArray& scelle) {
  const qsizetype tete = entete.size() + tailleNonce;
  if (cle.size() != tailleCle || scelle.size() < tete + tailleTag || !scelle.startsWith(entete)) return std::nullopt;
  const QByteArray nonce = scelle.mid(entete.size(), tailleNonce);
  const QByteArray chiffre = scelle.mid(tete, scelle.size() - tete - tailleTag);
  QByteArray tag = scelle.right(tailleTag);
  Contexte ctx(EVP_CIPHER_CTX_new());
  QByteArray clair(chiffre.size() + 1, '\0');  // never empty, so data() is a buffer
  int n = 0;
  int fin = 0;
  const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, octets(cle), octets(nonce)) == 1 &&
                  EVP_DecryptUpdate(ctx.get(), nullptr, &n, octets(entete), int(entete.size())) == 1 &&
                  EVP_DecryptUpdate(ctx.get(), octets(clair), &n, octets(chiffre), int(chiffre.size())) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tailleTag, octets(tag)) == 1 &&
                  // The tag is checked here: a wrong key or a changed byte stops the opening.
                  EVP_DecryptFinal_ex(ctx.get(), octets(clair) + n, &fin) == 1;
  if (!ok) return std::nullopt;
  clair.resize(n + fin);
  return clair;
}

}  // namespace scelleur

QCoro::Task<LectureTrousseau> TrousseauSysteme::lire(QString nom) {
  auto* job = new QKeychain::ReadPasswordJob(service);
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(nom);
  bool fini = false;
  QObject::connect(job, &QKeychain::Job::finished, job, [&fini] { fini = true; });
  job->start();
  co_await attendre(job, fini);
  LectureTrousseau lecture;
  if (job->error() == QKeychain::NoError)
    lecture = {.etat = LectureTrousseau::Etat::trouve, .secret = job->binaryData()};
  else if (job->error() == QKeychain::EntryNotFound)
    lecture.etat = LectureTrousseau::Etat::absent;
  job->deleteLater();
  co_return lecture;
}

QCoro::Task<bool> TrousseauSysteme::ecrire(QString nom, QByteArray secret) {
  auto* job = new QKeychain::WritePasswordJob(service);
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(nom);
  job->setBinaryData(secret);
  bool fini = false;
  QObject::connect(job, &QKeychain::Job::finished, job, [&fini] { fini = true; });
  job->start();
  co_await attendre(job, fini);
  const bool ok = job->error() == QKeychain::NoError;
  job->deleteLater();
  co_return ok;
}

Scelleur::Scelleur(std::unique_ptr<Trousseau> trousseau) : trousseau_(std::move(trousseau)) {}
Scelleur::~Scelleur() = default;

QCoro::Task<QByteArray> Scelleur::sceller(QByteArray clair) {
  const LectureTrousseau lecture = co_await trousseau_->lire(nomCle);
  QByteArray cle;
  if (lecture.etat == LectureTrousseau::Etat::trouve && lecture.secret.size() == tailleCle) {
    cle = lecture.secret;
  } else if (lecture.etat == LectureTrousseau::Etat::indisponible) {
    // A locked or absent keyring: the session is not kept rather than kept in clear.
    throw ErreurCoffre(QStringLiteral("sceller"));
  } else {
    cle = scelleur::nouvelleCle();
    if (!co_await trousseau_->ecrire(nomCle, cle)) throw ErreurCoffre(QStringLiteral("sceller"));
  }
  co_return scelleur::chiffrer(cle, clair);
}

QCoro::Task<QByteArray> Scelleur::ouvrir(QByteArray scelle) {
  const LectureTrousseau lecture = co_await trousseau_->lire(nomCle);
  if (lecture.etat != LectureTrousseau::Etat::trouve) throw ErreurCoffre(QStringLiteral("ouvrir"));
  std::optional<QByteArray> clair = scelleur::dechiffrer(lecture.secret, scelle);
  if (!clair) throw ErreurCoffre(QStringLiteral("ouvrir"));
  co_return *clair;
}

}  // namespace tessamuro
