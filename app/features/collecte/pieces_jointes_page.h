// Every file stored in a project (recordings, photos, videos, documents,
// attached to interviews or to the project itself), filtered by kind: a
// recording is played in place, another file opened with the system's
// program when its type is on the allowed list, any of them saved where the
// user chooses, and a video attached to a finished interview.
//
// Rules kept here:
// - the project file is opened for one operation and closed on every path;
//   a project or file-system error sets the error flag for the screen's life;
// - only thumbnails stay in memory: each picture is decoded once, straight
//   to 96 pixels, and its full image is never kept; the content of any other
//   file is read when it is played, opened or saved;
// - each step that awaited a dialog or a device service checks that the
//   screen still exists before it changes its state or writes.
#pragma once

#include "appareil.h"
#include "features/collecte/page_fichier.h"
#include "design/genres.h"
#include "projet/fichier_projet.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace tessamuro {

class TmBarreHaute;

namespace pieces_jointes_page {

enum class Filtre { tout, audio, image, video, document };

// Whether an attachment of that kind passes the filter.
bool passe(Filtre filtre, const QString& genre);
// "1.0 Mo" from 1048576 bytes, else kilobytes rounded up: "1024 Ko", "0 Ko".
QString taille(qint64 octets);
// The picture decoded to fill a square of `cote` pixels (its smaller side
// scaled to it), or a null image when the bytes are no readable picture.
QImage vignette(const QByteArray& octets, int cote = 96);
// The finished interviews offered for a video: highest number first.
QList<Repondant> entretiensProposes(const QList<Repondant>& repondants);

}  // namespace pieces_jointes_page

class PiecesJointesPage : public PageFichier {
  Q_OBJECT

 public:
  using Filtre = pieces_jointes_page::Filtre;

  // `appareil` outlives the page.
  PiecesJointesPage(const QString& chemin, Appareil& appareil, QWidget* parent = nullptr);
  // Stops any playback.
  ~PiecesJointesPage() override;

  // --- The state, as shown ---
  const QList<PieceJointeListee>& pieces() const { return pieces_; }
  Filtre filtre() const { return filtre_; }
  const std::optional<QString>& message() const { return message_; }
  TmGenreAlerte genreMessage() const { return genreMessage_; }
  const std::optional<QString>& lecteurOuvert() const { return lecteur_; }
  const QHash<QString, QImage>& vignettes() const { return vignettes_; }
  // "Entretien n° 3 · Âge", "Projet".
  QString titre(const PieceJointeListee& piece) const;

  // --- Actions of the controls ---
  void choisirFiltre(Filtre filtre);
  QCoro::Task<> ecouter(QString pieceId);
  QCoro::Task<> ouvrir(PieceJointeListee piece);
  QCoro::Task<> enregistrer(PieceJointeListee piece);
  QCoro::Task<> joindreVideo();

  // The dialog choosing the interview, replaceable in tests: the chosen
  // respondent identifier, or none when cancelled.
  std::function<QCoro::Task<std::optional<QString>>(QList<Repondant>)> choisirEntretien;

 signals:
  // The user leaves the screen; the holder closes it.
  void fermee();

 private:
  void lire();
  std::optional<QByteArray> contenu(const QString& pieceId);
  void dire(const QString& texte, TmGenreAlerte genre);
  QWidget* construireCorps() override;
  QWidget* carte(const PieceJointeListee& piece);
  QCoro::Task<std::optional<QString>> dialogueEntretien(QList<Repondant> entretiens);

  Appareil& appareil_;
  Filtre filtre_ = Filtre::tout;
  QList<PieceJointeListee> pieces_;
  QHash<QString, qint64> numeros_;
  QHash<QString, QString> libellesVariables_;
  QHash<QString, QImage> vignettes_;
  std::optional<QString> lecteur_;
  QPointer<QWidget> lecteurVue_;
  std::optional<QString> message_;
  TmGenreAlerte genreMessage_ = TmGenreAlerte::information;

};

}  // namespace tessamuro
