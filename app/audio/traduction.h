// The transcription and translation record of a recording: its spoken
// language, its duration and its time slices, each with the written versions
// people or automatic means made of it. Values only; the project file keeps a
// record as one element (projet/audio_projet.h).
//
// Rules kept here:
// - a record is a value; every change is a copy;
// - the reader keeps what is valid and drops invalid passages, versions and
//   sentences one by one, so a partly damaged record still opens; a value of
//   the wrong type where the form names a text or a number fails the read;
// - the writer gives keys in one fixed order, so equal records write equal
//   texts.
#pragma once

#include "audio/transcription.h"
#include "systeme/json_souple.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessamuro {

// One written version of a slice: a transcription in the spoken language
// when that language is transcribable, else a translation.
struct Traduction {
  QString auteur;                // a person, or the label of the automatic means
  qint64 date = 0;               // microseconds since 1970-01-01 UTC
  std::optional<QString> note;   // the attachment of the spoken note it came from
  QString texte;
  bool automatique = false;      // made by speech-to-text or the AI
  bool relue = false;
  QList<PhraseTranscrite> phrases;
  QString francais;              // French translation of a transcription

  // The same version, reviewed or not, with its French or text replaced when given.
  Traduction copier(bool relue, std::optional<QString> francais = std::nullopt,
                    std::optional<QString> texte = std::nullopt) const;

  bool operator==(const Traduction&) const = default;
};

// A time slice of a recording, in milliseconds; its first version counts.
struct PassageAudio {
  qint64 debut = 0;
  qint64 fin = 0;
  QList<Traduction> traductions;

  // Some version has a text that is not blank.
  bool traduit() const;
  // The first two versions both have a text and their words differ too much.
  bool ecart() const;
  PassageAudio avec(QList<Traduction> traductions) const;

  bool operator==(const PassageAudio&) const = default;
};

// The state of a recording, in the order the screens sort them.
enum class EtatAudio { langueAPreciser, aTraiter, enCours, verse };

struct LangueAudio {
  QString code;
  QString nom;
};

// The spoken languages offered, in the order shown.
const QList<LangueAudio>& languesAudio();

struct TraductionAudio {
  QString audio;                  // the audio attachment
  QString langue;                 // a code of languesAudio(); empty until chosen
  qint64 duree = 0;               // milliseconds; 0 until measured
  QList<PassageAudio> passages;
  std::optional<QString> versee;  // the corpus document made from it

  // What a copy changes; what is not given stays (so a poured document is
  // never cleared this way).
  struct Changements {
    std::optional<qint64> duree;
    std::optional<QString> langue;
    std::optional<QList<PassageAudio>> passages;
    std::optional<QString> versee;
  };
  TraductionAudio copier(const Changements& changements) const;

  bool transcriptible() const;
  // The language's automatic transcription is still imprecise.
  bool essai() const;
  // The distinct authors of every version, in order of first appearance.
  QStringList auteurs() const;
  // Passages with a version that has a text.
  int traduits() const;
  // The text poured into the corpus: each passage's first version, its French
  // when there is one, one blank line between passages.
  QString texte() const;
  // There are passages and each one's first version is reviewed.
  bool relue() const;
  // The language of texte(): French, except a transcription without French.
  QString langueTexte() const;
  int ecarts() const;

  bool operator==(const TraductionAudio&) const = default;
};

namespace traduction {

// Passages of 30 s at most from 0 to the duration; one empty slice [0, 0]
// below 1 ms.
QList<PassageAudio> decouper(qint64 dureeMs);

bool langueTranscriptible(const QString& code);
// The name in languesAudio(), or the code itself.
QString nomLangue(const QString& code);

// The record with an on-device transcription in first place of its first
// passage (one passage over the whole duration when it has none).
TraductionAudio avecTranscription(const TraductionAudio& t, const QString& texte, const QString& auteur,
                                  const QList<PhraseTranscrite>& phrases);
// The record with a text from the AI: the one passage of a record without
// versions; replacing an unreviewed automatic first version of a single
// passage, else after its versions. Nothing when several passages already
// have versions: where it would go is not known.
std::optional<TraductionAudio> avecTexteIa(const TraductionAudio& t, const QString& texte, const QString& auteur);

// Where a text from the AI would go in a record.
enum class PlaceIa {
  libre,        // no version anywhere: it becomes the one passage's version
  remplace,     // it replaces a blank automatic, unreviewed first version
  aConfirmer,   // it would replace an automatic, unreviewed first version with a text
  aucune,       // it would land behind a person's or a reviewed version, or the
                // passage it belongs to is not known: it is not placed
};
PlaceIa placeIa(const TraductionAudio& t);

// The language is transcribable, nothing is written yet and it is not poured.
bool attendTranscription(const TraductionAudio& t);
EtatAudio etatAudio(const TraductionAudio& t);

// Lower case, French accents removed, "œ" as "oe": the folding of searches
// and similarity of records, the same as the transcriber's.
QString plier(const QString& texte);
// The words of at least two characters of the folded text: runs of Unicode
// letters, marks and digits, so that every listed language has words.
QSet<QString> mots(const QString& texte);
// Jaccard index of the two texts' words; 1 when neither has any.
double ressemblance(const QString& a, const QString& b);
// Every word of the search begins a word of one of the texts; an empty
// search (or one of punctuation only) matches.
bool audioCorrespond(const QString& recherche, const QStringList& textes);

// The project element that holds the record of an audio attachment.
QString idElement(const QString& audioId);
inline constexpr char genreElement[] = "traduction_audio";

Json versJson(const TraductionAudio& t);
// Nothing when "audio" is missing or not a text, or when a value has a type
// the form does not allow.
std::optional<TraductionAudio> depuisJson(const Json& json);

}  // namespace traduction

}  // namespace tessamuro
