/*
 * Fills a sample project with fieldwork material: a tree of codes, coded notes, a synthetic
 * recording with its transcript, and paper sheets. The codes are created first, because the notes
 * and the transcript are then searched for the listed passages and marked with the identifiers
 * kept in a map by name. The sheets are made by printing the published questionnaire, drawing
 * crosses on its blank pages and reading the pictures back through the same mask as the template.
 * Random draws start from fixed seeds, so the order of the draws is part of the result: one more
 * draw changes everything that follows it.
 */
#include "features/accueil/essais_terrain.h"

#include "audio/onde.h"
#include "audio/traduction.h"
#include "l10n/app_localizations.h"
#include "papier/cases.h"
#include "papier/images.h"
#include "papier/papier.h"
#include "projet/audio_projet.h"
#include "projet/fichier_projet.h"
#include "questionnaire/modele.h"
#include "questionnaire/sortie_pdf.h"
#include "questionnaire/types.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>

#include <map>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessamuro::essais::terrain {

namespace {

// Samples per second, shared by the synthesis and the WAV header so that pitch and duration agree.
constexpr int frequence = 16000;
constexpr int dureeEnregistrement = 8;  // seconds

// The recorded interview, as the interviewer typed it back and reviewed it.
const char* const transcription =
    "Ici, quand un enfant a le corps chaud, on va d'abord au centre de santé. Mais le centre est loin, il faut "
    "payer la moto. Les moustiquaires, on en a reçu deux l'année passée, une est déjà déchirée. Au marché elles "
    "coûtent cher. L'eau du forage est bonne, mais en saison sèche on prend l'eau du marigot.";

struct Note {
  const char* titre;
  const char* texte;
};

// The passages in codages() are quoted from these texts and from the transcript letter for letter.
// Rewording a sentence here without its quotation makes the mark disappear without an error.
const Note notes[] = {
    {"Notes de terrain : Bouaké, premier jour",
     "Arrivée au quartier Dar-es-Salam à 8 h. Le chef de quartier nous a reçus et a présenté l'équipe aux femmes "
     "du marché. Beaucoup disent que le centre de santé est loin et que le transport coûte cher. Trois ménages "
     "n'avaient pas de moustiquaire en bon état. Les enfants jouent près de l'eau stagnante derrière l'école."},
    {"Compte rendu de la réunion avec les agents de santé",
     "Les agents confirment que la vaccination est gratuite, mais les familles ne le savent pas toujours. Les "
     "messages à la radio passent en français ; il faudrait les donner aussi en baoulé et en dioula. Le stock de "
     "savon distribué l'an dernier est épuisé. Le centre manque de médicaments en fin de mois."},
};

// The themes and, for each code, the words whose passages it marks.
struct Codage {
  // Also the key under which the parent code is created: entries with the same theme share one
  // parent.
  const char* theme;
  const char* code;
  QStringList passages;
};

const QList<Codage>& codages() {
  static const QList<Codage> liste = {
      {"Obstacles", "Distance et transport",
       {QStringLiteral("le centre est loin, il faut payer la moto"),
        QStringLiteral("le centre de santé est loin et que le transport coûte cher")}},
      {"Obstacles", "Coût", {QStringLiteral("Au marché elles coûtent cher")}},
      {"Obstacles", "Information",
       {QStringLiteral("les familles ne le savent pas toujours"),
        QStringLiteral("il faudrait les donner aussi en baoulé et en dioula")}},
      {"Pratiques", "Moustiquaire",
       {QStringLiteral("une est déjà déchirée"), QStringLiteral("Trois ménages n'avaient pas de moustiquaire en bon état")}},
      {"Pratiques", "Eau", {QStringLiteral("en saison sèche on prend l'eau du marigot")}},
  };
  return liste;
}

// Codes every listed passage found in the document.
void coder(FichierProjet& f, const DocumentCorpus& document, const QHash<QString, QString>& codes) {
  for (const Codage& c : codages())
    for (const QString& passage : c.passages) {
      // An exact search, accents and capitals included, that keeps the first occurrence.
      const qsizetype debut = document.texte.indexOf(passage);
      // Each document holds just some of the passages, so a missing one (-1) is skipped. The end
      // is exclusive: a passage of 21 characters found at 10 is marked from 10 to 31.
      if (debut >= 0) f.coder(codes.value(QString::fromUtf8(c.code)), debut, document.id, debut + passage.size());
    }
}

void ajouterEnregistrement(FichierProjet& f, const QHash<QString, QString>& codes) {
  const QList<Repondant> repondants = f.repondants();
  // Index 2 exists from three respondents on; with fewer, the recording belongs to nobody.
  const std::optional<QString> repondant =
      repondants.size() > 2 ? std::optional<QString>(repondants[2].id) : std::nullopt;
  const QByteArray wav = wavDeParole(dureeEnregistrement);
  const QString audio = f.ajouterPieceJointe(wav, QStringLiteral("audio"), QStringLiteral("entretien-3.wav"),
                                             repondant, QStringLiteral("audio/wav"));
  onde::garderOnde(f, audio, onde::ondeDuWav(wav));
  TraductionAudio t{.audio = audio, .langue = QStringLiteral("fr"), .duree = dureeEnregistrement * 1000};
  t = t.copier({.passages = traduction::decouper(t.duree)});
  // Only the first passage receives the typed text, so decouper must return at least one passage
  // for the 8000 ms. The date is fixed to keep the content the same at every call, and
  // milliseconds times 1000 give microseconds.
  QList<PassageAudio> passages = t.passages;
  passages.front() = passages.front().avec(
      {Traduction{.auteur = QStringLiteral("Yao Kouadio"),
                  .date = QDateTime(QDate(2026, 3, 2), QTime(17, 10), Qt::UTC).toMSecsSinceEpoch() * 1000,
                  .texte = QString::fromUtf8(transcription),
                  .relue = true}});
  t = t.copier({.passages = passages});
  traduction::enregistrerTraduction(f, t);
  const TraductionAudio versee =
      traduction::verserDansLeCorpus(f, t, repondant, QStringLiteral("Entretien enregistré n° 3"));
  // The document is read back from the project, so the positions are measured in the text as it
  // was stored.
  if (versee.versee)
    if (const auto document = f.document(*versee.versee)) coder(f, *document, codes);
}

// --- Paper sheets ------------------------------------------------------------------

constexpr int feuillesVerifiees = 2;
constexpr int feuillesAVerifier = 1;
// With 72 points to the inch, this gives two pixels a point, the scale pageCochee also counts on.
constexpr double pointsParPouce = 144;

// Gives an empty array, not an error, when the resource cannot be opened.
QByteArray ressource(const char* chemin) {
  QFile f(QString::fromLatin1(chemin));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The published questionnaire as printed, each page straightened as the
// template tab takes a photographed blank page, its boxes found and linked.
std::vector<ImageGris> ajouterModele(FichierProjet& f, const Questionnaire& q) {
  const InfosSortie infos{f.id(), f.versionPubliee(), QStringLiteral("fr"), std::nullopt};
  const AppLocalizations& fr = app_localizations::lookupAppLocalizations(QLocale(QLocale::French));
  const sortie_pdf::QuestionnaireImprime imprime(q, infos, types::libellesSortie(fr), std::nullopt,
                                                 ressource(":/polices/Inter-Bold.otf"),
                                                 ressource(":/polices/Inter-Regular.otf"));
  const std::vector<CaseAttendue> attendues = masque::casesAttendues(q, QStringLiteral("Oui"), QStringLiteral("Non"));
  std::vector<ImageGris> vierges;
  for (int i = 0; i < imprime.nombrePages(); ++i) {
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    imprime.image(i, pointsParPouce).convertToFormat(QImage::Format_Grayscale8).save(&tampon, "PNG");
    const std::optional<ImageGris> photo = images::decoderPhoto(png);
    const std::optional<PageTraitee> page = photo ? images::traiterDroite(*photo) : std::nullopt;
    // One unreadable page cancels the whole set: the empty list tells ajouterFeuilles to add no
    // sheets.
    if (!page) return {};
    std::vector<ZoneCase> cases;
    for (const Cadre& c : vision::detecterCases(page->image))
      cases.push_back(ZoneCase{c, vision::encreCase(page->image, c), {}, {}});
    papier::ajouterPageVierge(f, attendues, cases, images::encoderPng(page->image), page->avecReperes,
                              f.versionPubliee());
    // Kept in page order, since the caller pairs each picture with the mask page of the same
    // index.
    vierges.push_back(page->image);
  }
  return vierges;
}

// A filled page: crosses in the boxes of the chosen answers, drawn with a pen
// on the straightened blank page; `hesitation` ticks a second answer of one
// single-choice question, which the reading then asks to confirm.
QByteArray pageCochee(const ImageGris& vierge, const PageMasque& modele, const QSet<QString>& multiples,
                      QRandomGenerator& hasard, bool hesitation) {
  QImage image = QImage::fromData(images::encoderPng(vierge)).convertToFormat(QImage::Format_RGB32);
  // A sorted map, so the questions come in the same order at every run and receive the same draws.
  // Boxes linked to no question are left out and never ticked.
  std::map<QString, std::vector<const ZoneCase*>> parCible;
  for (const ZoneCase& c : modele.cases)
    if (c.reliee()) parCible[*c.cible].push_back(&c);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 30, 90), 3.2));
  // Starts as already done on ordinary pages, which turns the extra tick off.
  bool hesite = !hesitation;
  for (const auto& [cible, cases] : parCible) {
    // Groups are never empty, so the draw has at least one box to choose from. It is made even for
    // consent, whose result is then replaced.
    std::vector<const ZoneCase*> cochees{cases[hasard.bounded(quint32(cases.size()))]};
    // Consent takes its first box whatever was drawn. A multiple-choice question with more than
    // two boxes gets a second mark, drawn from index 1 onwards.
    if (cible == masque::cibleConsentement) cochees = {cases.front()};
    else if (multiples.contains(cible) && cases.size() > 2) cochees.push_back(cases[(hasard.bounded(quint32(cases.size() - 1)) + 1) % cases.size()]);
    else if (!hesite && cases.size() > 1) {
      // Takes the box after the drawn one, wrapping round: with three boxes and index 2 drawn, (2
      // + 1) % 3 gives 0. Two boxes or more guarantee a different one.
      cochees.push_back(cases[(std::find(cases.begin(), cases.end(), cochees.front()) - cases.begin() + 1) %
                              cases.size()]);
      hesite = true;
    }
    for (const ZoneCase* c : cochees) {
      // Boxes are in points; the straightened page has two pixels a point.
      const QRectF r = QRectF(c->cadre.x * 2, c->cadre.y * 2, c->cadre.l * 2, c->cadre.h * 2).adjusted(3, 3, -3, -3);
      p.drawLine(r.topLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomLeft());
    }
  }
  // The painter must let go of the image before it is converted and saved.
  p.end();
  QByteArray png;
  QBuffer tampon(&png);
  tampon.open(QIODevice::WriteOnly);
  image.convertToFormat(QImage::Format_Grayscale8).save(&tampon, "PNG");
  return png;
}

// Paper sheets filled by hand, read against the template; the first ones
// verified as the verification screen does, the last left to check.
void ajouterFeuilles(FichierProjet& f) {
  const std::optional<Questionnaire> q = f.questionnairePublie();
  if (!q) return;
  const std::vector<ImageGris> vierges = ajouterModele(f, *q);
  const Masque modele = masque::lireMasque(f);
  // Equal sizes make modele.pages[i] valid for each blank page below. The mask can only be read
  // once ajouterModele has stored its pages.
  if (vierges.empty() || vierges.size() != modele.pages.size() || !modele.pret()) return;
  const QSet<QString> multiples = papier::ciblesMultiples(*q);
  // One generator serves all the sheets, so their answers differ from one another yet stay the
  // same at every call.
  QRandomGenerator hasard(1703);
  for (int n = 0; n < feuillesVerifiees + feuillesAVerifier; ++n) {
    const bool aVerifier = n >= feuillesVerifiees;
    std::vector<PageRemplie> pages;
    for (std::size_t i = 0; i < vierges.size(); ++i) {
      const QByteArray png = pageCochee(vierges[i], modele.pages[i], multiples, hasard, aVerifier && i == 0);
      const std::optional<ImageGris> lue = images::decoderPhoto(png);
      if (!lue) return;
      // The drawn page is already straight, so the same bytes serve as both octets and png.
      pages.push_back({.octets = png,
                       .nomFichier = QStringLiteral("feuille-%1-page-%2.png").arg(n + 1).arg(i + 1),
                       .typeMime = QStringLiteral("image/png"),
                       .png = png,
                       .propositions = masque::lirePage(modele.pages[i], *lue, multiples)});
    }
    const LecturePapier lecture = papier::enregistrerFeuille(f, QStringLiteral("poste-terrain"), std::nullopt, pages);
    // The last sheet stops here: it is recorded with its propositions but not validated.
    if (aVerifier) continue;
    QList<QPair<QString, QList<Json>>> valeurs;
    for (const Proposition& pr : lecture.propositions) {
      QList<Json> liste;
      for (const QString& v : pr.valeurs) liste << json_souple::utf8(v);
      valeurs.append({pr.cible, liste});
    }
    // Accepts the propositions as read, for the respondent that enregistrerFeuille returned, hence
    // the recording first.
    papier::validerFeuille(f, {}, *q, lecture.repondant, valeurs);
  }
}

}  // namespace

QByteArray wavDeParole(int secondes) {
  const qint64 n = qint64(secondes) * frequence;
  // Left uninitialised because the loop writes every sample, two bytes each: 8 seconds make 128000
  // samples, 256000 bytes.
  QByteArray donnees(n * 2, Qt::Uninitialized);
  QRandomGenerator hasard(20260302);
  double phase = 0;
  double fondamentale = 180;
  for (qint64 i = 0; i < n; ++i) {
    const double t = double(i) / frequence;
    // A phrase of about two seconds, then half a second of silence.
    const double dansPhrase = std::fmod(t, 2.5);
    // Squaring the sine doubles its rate, hence 4.2 swells a second. At 4.1 s the position in the
    // phrase is 1.6, voiced; at 4.7 s it is 2.2, silent.
    const double syllabe = dansPhrase < 2.0 ? std::pow(std::sin(std::numbers::pi * 4.2 * dansPhrase), 2) : 0;
    // A new pitch between 150 and 210 Hz every 800 samples, or 50 ms. The first pass already
    // replaces the initial value.
    if (i % 800 == 0) fondamentale = 150 + 60 * hasard.generateDouble();
    // The phase is accumulated rather than computed from t, so a change of pitch causes no jump in
    // the wave.
    phase += 2 * std::numbers::pi * fondamentale / frequence;
    double voix = 0;
    for (int h = 1; h <= 6; ++h) voix += std::sin(phase * h) / h;
    const double souffle = (hasard.generateDouble() - 0.5) * 0.02;
    const double v = 0.25 * syllabe * voix + souffle;
    // WAV samples are little-endian whatever the machine. The clamp keeps the product within 16
    // bits, from -32767 to 32767.
    qToLittleEndian<qint16>(qint16(std::lround(std::clamp(v, -1.0, 1.0) * 32767)), donnees.data() + i * 2);
  }
  return onde::enteteWav(1, frequence, std::uint32_t(donnees.size())) + donnees;
}

void ajouter(FichierProjet& f) {
  QHash<QString, QString> themes;
  QHash<QString, QString> codes;
  for (const Codage& c : codages()) {
    const QString theme = QString::fromUtf8(c.theme);
    if (!themes.contains(theme)) themes.insert(theme, f.ajouterCode(theme, std::nullopt).id);
    const QString code = QString::fromUtf8(c.code);
    // Codes are keyed by name alone, so a name listed under two themes would exist once, under the
    // first.
    if (!codes.contains(code)) codes.insert(code, f.ajouterCode(code, themes.value(theme)).id);
  }
  // Field notes are texts, as the coding screen adds them: only a
  // transcript is reviewed, and a note marked so would read as one.
  for (const Note& n : notes) {
    const DocumentCorpus d = f.ajouterDocument(QString::fromUtf8(n.texte), QString::fromUtf8(n.titre),
                                               {.auteur = QStringLiteral("Fatou Traoré"), .langue = QStringLiteral("fr")});
    coder(f, d, codes);
  }
  // Needs the filled map of codes, since the transcript is coded as soon as it is in the corpus.
  ajouterEnregistrement(f, codes);
  ajouterFeuilles(f);
}

}  // namespace tessamuro::essais::terrain
