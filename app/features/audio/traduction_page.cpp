/*
 * Prepares one recording for the AI and collects its answers. piecesAudioIa picks the form of the
 * audio: a small MP3 as it is, else a WAV cut into pieces, else the original bytes.
 * demanderAudioIa then sends the pieces one by one, and contexteMorceauIa adds to each request the
 * end of the last answer that had text, so the pieces must stay in order. No state is kept between
 * calls: the caller gets the pieces and the base context first, then hands both to the request
 * loop.
 */
#include "features/audio/traduction_page.h"

#include "audio/onde.h"
#include "projet/fichier_projet.h"
#include "systeme/travailleurs.h"

#include <QStringList>
#include <QtConcurrent/QtConcurrent>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <cmath>
#include <exception>
#include <new>

namespace tessamuro::traduction_page {

QString consigneStandard(TacheIa tache) {
  return tache == TacheIa::traduction ? QStringLiteral("Traduis fidèlement cet enregistrement en français.")
                                      : QStringLiteral("Transcris fidèlement cet enregistrement, mot à mot.");
}

QString mediaDuNom(const QString& nom) {
  const QString n = nom.toLower();
  struct Fin {
    const char* fin;
    const char* media;
  };
  // ".wav" too: a WAV that could not be converted (not 16-bit PCM) is still a WAV.
  static constexpr Fin fins[] = {{".mp3", "audio/mpeg"}, {".ogg", "audio/ogg"},   {".opus", "audio/ogg"},
                                 {".webm", "audio/webm"}, {".aac", "audio/aac"}, {".flac", "audio/flac"},
                                 {".wav", "audio/wav"}};
  for (const Fin& f : fins)
    if (n.endsWith(QLatin1String(f.fin))) return QString::fromLatin1(f.media);
  // Reached by ".m4a" and by a name with no ending from the table: "audio.m4a" gives audio/mp4.
  return QStringLiteral("audio/mp4");
}

std::optional<QList<QByteArray>> morceauxPourIa(const QByteArray& wav) {
  // A recording too long for the memory left is sent as it is, as one that
  // cannot be converted.
  try {
    const std::optional<QByteArray> mono = onde::enWav16kMono(wav);
    if (!mono) return std::nullopt;
    return onde::decouperWav(onde::normaliserWav(*mono));
  } catch (const std::bad_alloc&) {
    // The same answer as for a WAV that cannot be converted, so piecesDuWav needs one fallback for
    // both cases.
    return std::nullopt;
  }
}

namespace {

// Lists are built outside the coroutines: GCC 12 may destroy the elements of
// a braced list twice inside one.
QList<PieceIa> uneSeulePiece(const QString& media, const QByteArray& octets, const QString& nom) {
  QList<PieceIa> pieces;
  pieces.append(PieceIa{.texte = {}, .media = media, .contenu = octets, .nom = nom});
  return pieces;
}

QList<PieceIa> piecesDesMorceaux(const QList<QByteArray>& morceaux) {
  QList<PieceIa> pieces;
  // A lone piece is named audio.wav; two pieces are audio-1.wav and audio-2.wav, numbered from 1.
  const bool seul = morceaux.size() == 1;
  for (qsizetype i = 0; i < morceaux.size(); ++i)
    pieces.append(PieceIa{.texte = {},
                          .media = QStringLiteral("audio/wav"),
                          .contenu = morceaux[i],
                          .nom = seul ? QStringLiteral("audio.wav") : QStringLiteral("audio-%1.wav").arg(i + 1)});
  return pieces;
}

QList<MessageIa> messageAudio(const PieceIa& audio, const QString& consigne) {
  MessageIa message;
  message.personne = true;
  message.pieces.append(audio);
  message.pieces.append(PieceIa::deTexte(consigne));
  QList<MessageIa> messages;
  messages.append(message);
  return messages;
}

// A WAV (given or converted) as pieces; nothing when it cannot be sent as WAV.
std::optional<QList<PieceIa>> piecesDuWav(const std::optional<QList<QByteArray>>& morceaux, const QByteArray& wav) {
  // An empty list counts as a failed cut, so a result from here holds at least one piece.
  if (morceaux && !morceaux->isEmpty()) return piecesDesMorceaux(*morceaux);
  if (wav.size() <= tailleMaxEnvoi) return uneSeulePiece(QStringLiteral("audio/wav"), wav, QStringLiteral("audio.wav"));
  return std::nullopt;
}

// The worker cuts its own copy, so the interface thread never waits on it.
QFuture<std::optional<QList<QByteArray>>> morceauxEnTache(const QByteArray& wav) {
  return QtConcurrent::run(travailleurs::pool(), [copie = wav] { return morceauxPourIa(copie); });
}

}  // namespace

// One co_return at the end, and the worker started from a plain function:
// under GCC 12 returning from nested blocks of a coroutine, or capturing a
// coroutine's parameter in the worker, released the bytes once too often.
QCoro::Task<QList<PieceIa>> piecesAudioIa(Appareil& appareil, QByteArray octets, QString nom) {
  // Stays empty until a form is found; each later step runs only while it is.
  std::optional<QList<PieceIa>> pieces;
  // An MP3 above the limit is not refused: it goes on to the conversion below.
  if (nom.toLower().endsWith(QLatin1String(".mp3")) && octets.size() <= tailleMaxEnvoi)
    pieces = uneSeulePiece(QStringLiteral("audio/mpeg"), octets, nom);
  std::optional<QByteArray> wav;
  if (!pieces && onde::estWav(octets)) wav = octets;
  if (!pieces && !wav) wav = co_await appareil.versWav(octets, nom);
  if (wav && onde::estWav(*wav)) {
    std::optional<QList<QByteArray>> morceaux;
    // Exactly 1,048,576 bytes are still cut on the calling thread; one byte more goes to the
    // worker.
    if (wav->size() <= tailleDecoupeEnTache)
      morceaux = morceauxPourIa(*wav);
    else
      morceaux = co_await morceauxEnTache(*wav);
    pieces = piecesDuWav(morceaux, *wav);
  }
  // The last resort has no size limit: it is what guarantees a list that is not empty.
  if (!pieces) pieces = uneSeulePiece(mediaDuNom(nom), octets, nom);
  co_return *pieces;
}

QString contexteAudioIa(FichierProjet& fichier, const QString& langue, const std::optional<QString>& question) {
  QStringList lignes;
  if (!langue.isEmpty()) lignes.append(QStringLiteral("Langue parlée indiquée : %1").arg(langue));
  try {
    const QString nomProjet = fichier.info(QStringLiteral("nom")).value_or(QString()).trimmed();
    if (!nomProjet.isEmpty()) lignes.append(QStringLiteral("Projet : %1").arg(nomProjet));
  } catch (const std::exception&) {
    // The name only adds context; a file that cannot give it still gets the rest.
  }
  QList<Variable> variables;
  // Read apart from the project name, so a failure of one does not cost the other. If this one
  // fails, the list stays empty and both the question and the labels are left out.
  try {
    variables = fichier.variables();
  } catch (const std::exception&) {
  }
  if (question) {
    for (const Variable& v : variables) {
      if (v.id != *question) continue;
      lignes.append(QStringLiteral("Question enregistrée : %1").arg(v.libelle.isEmpty() ? v.nom : v.libelle));
      break;
    }
  }
  QStringList libelles;
  for (const Variable& v : variables)
    if (const QString l = v.libelle.trimmed(); !l.isEmpty()) libelles.append(l);
  QString liste = libelles.join(QStringLiteral(" ; "));
  // The cut may fall inside a label; the ellipsis comes on top of the 3,000 characters.
  if (liste.size() > longueurQuestions) liste = liste.left(longueurQuestions) + QStringLiteral("…");
  if (!liste.isEmpty()) lignes.append(QStringLiteral("Questions du questionnaire : %1").arg(liste));
  return lignes.join(u'\n');
}

QString contexteMorceauIa(const QString& base, int index, int nombre, const QString& precedent) {
  const QString fin = precedent.right(longueurFinPrecedente).trimmed();
  QStringList lignes;
  if (!base.isEmpty()) lignes.append(base);
  if (nombre > 1)
    lignes.append(QStringLiteral("Morceau %1 sur %2 d'un même entretien, coupé dans un silence : transcris seulement "
                                 "ce morceau, en entier.")
                      .arg(index + 1)
                      .arg(nombre));
  if (!fin.isEmpty())
    lignes.append(
        QStringLiteral("Fin du texte du morceau précédent (pour la suite des phrases, à ne pas réécrire) : « %1 »")
            .arg(fin));
  return lignes.join(u'\n');
}

QCoro::Task<ResultatAudioIa> demanderAudioIa(ServiceIa& ia, QString consigne, QString base, QList<PieceIa> pieces,
                                             std::optional<QString> projetId, TacheIa tache,
                                             std::chrono::milliseconds pauseHorsLigne) {
  ResultatAudioIa resultat;
  QStringList reponses;
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    // A blank answer is never added to the list, so after a silent piece this is the text of an
    // earlier one.
    const QString precedent = reponses.isEmpty() ? QString() : reponses.last();
    const QString contexte = contexteMorceauIa(base, int(i), int(pieces.size()), precedent);
    const QList<MessageIa> messages = messageAudio(pieces[i], consigne);
    const std::optional<QString> ctx = contexte.isEmpty() ? std::nullopt : std::optional<QString>(contexte);
    std::optional<ReponseIa> reponse;
    // The refusal is copied out of the handler because C++ forbids co_await inside a catch block,
    // and the second attempt has to wait.
    std::optional<ErreurIa> erreur;
    try {
      reponse = co_await ia.demander(messages, tache, projetId, ctx);
    } catch (const ErreurIa& e) {
      erreur = e;
    }
    if (erreur && erreur->refus() == RefusIa::horsLigne) {
      // Without this reset, a second attempt that succeeds would still be taken for a refusal
      // below.
      erreur.reset();
      co_await QCoro::sleepFor(pauseHorsLigne);
      try {
        reponse = co_await ia.demander(messages, tache, projetId, ctx);
      } catch (const ErreurIa& e) {
        erreur = e;
      }
    }
    if (erreur) {
      resultat.erreur = erreur;
      break;
    }
    // With no refusal recorded, reponse is set here: any other exception has already left the
    // coroutine.
    if (const QString t = reponse->texte.trimmed(); !t.isEmpty()) reponses.append(t);
  }
  resultat.texte = reponses.join(u'\n');
  co_return resultat;
}

QString ecrireDuree(qint64 millisecondes) {
  // Rounding comes before the split into minutes, so 59,600 ms becomes 60 s and is written 1:00,
  // not 0:60. Hours are not split off: 3,600,000 ms gives 60:00.
  const auto s = static_cast<qint64>(std::llround(double(millisecondes) / 1000.0));
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace tessamuro::traduction_page
