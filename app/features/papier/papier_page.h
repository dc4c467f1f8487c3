// The paper questionnaires of a project: the box template of the published
// questionnaire made from photographs of its blank printed pages, its boxes
// linked to the answers they stand for, and the writing areas drawn by hand;
// the filled sheets photographed or attached (photos, PDF), sorted into
// copies by their page codes and read into interviews waiting to be checked;
// and the list of those sheets, each opened in the verification screen.
//
// Rules kept here:
// - the project file is opened for one operation and closed on every path;
//   a project or file-system error sets the error alert for the screen's life;
// - every change of the template is stored at once and the screen reads it
//   back, so that what it shows is what is stored;
// - the picture work (decoding aside) runs on one-shot workers; while it runs
//   the buttons that start a task are disabled;
// - each step that awaited the device, a worker or a dialog checks that the
//   screen still exists before it changes its state or writes;
// - nothing read from paper enters the data before it is checked: a sheet
//   read is a draft interview with its reading, until verified.
#pragma once

#include "appareil.h"
#include "design/genres.h"
#include "features/collecte/page_fichier.h"
#include "papier/code_page.h"
#include "papier/masque.h"
#include "papier/papier.h"
#include "questionnaire/modele.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace tessamuro {

class TmBarreHaute;
class TmDialogue;
class TmTexte;

namespace papier_page {

enum class Onglet { masque, numeriser, verifier };

// Largest annotated page of the template tab, wide and narrow.
inline constexpr int largeurPageLarge = 460;
inline constexpr int largeurPageEtroite = 360;

// The header's subtitle: "Template to make" for an empty template, else its
// pages, boxes and writing areas.
QString sousTitre(const Masque& masque);
// "Template", "Scan", "To check (n)".
QStringList libellesOnglets(int aVerifier);
// "no writing area", "1 writing area", "3 writing areas".
QString zonesEcriture(int zones);
// "2 of 5 boxes linked · 1 writing area".
QString ligneDePage(int reliees, int cases, int zones);
// The warning about expected boxes left unlinked, none when all are linked.
std::optional<QString> alerteNonReliees(int attendues, int reliees);
// What a blank page added says: linked, or both counts.
QString messageRelie(int reliees);
QString messageNonRelie(int cases, int attendues);

// The questions written by hand: the expected variables of kind text,
// number, date or time, as (answer key, "Q{n} · label").
QList<std::pair<QString, QString>> ciblesEcrites(const Questionnaire& questionnaire);
// "Q{n} · label" of an expected variable, else the name itself.
QString nomCible(const std::optional<Questionnaire>& questionnaire, const QString& cible);

// What a picture that gives no page says.
QString messageImageIllisible();
QString messageFeuilleIntrouvable();

// --- Scan and to-check tabs ---
// The scan tab's help line for a template of `pages` pages.
QString aideNumeriser(int pages);
// What a sheet scanned alone says: its number and how many answers need confirming.
QString messageNumerise(qint64 numero, int aConfirmer);
// The warning about the last pages that make no whole sheet.
QString messagePagesIncompletes(int recues, int pages);
// The end of the reading of attached pages, `lus` sheets stored.
QString messageLus(int lus);
// The lines of the sorting by page code.
QString ligneTriee(int lus);
QString ligneDejaLu(int exemplaire);
QString ligneManquantes(int exemplaire, const std::vector<int>& pages);
QString ligneSansCode(int pages);
QString ligneAutres(int pages);
QString ligneDoublons(int pages);
// Why a picture is not stored as page `page` of a sheet (of copy
// `exemplaire` when given): its page code, read where it is printed on the
// straightened page, must name this project, the template's version and that
// page. None when it does.
std::optional<QString> refusPage(const std::optional<CodePage>& code, const QString& projet, int version, int page,
                                 std::optional<qint64> exemplaire);
// The reason of a picture already attached to questionnaire no. `numero`.
QString refusDejaJointe(qint64 numero);
// The copy number of each page of a sheet, in page order (none for a page
// printed without one): the common one, or none when they differ.
std::optional<std::optional<qint64>> exemplaireCommun(const std::vector<std::optional<qint64>>& exemplaires);
// Why a sheet whose pages come from several copies is not stored: which
// pages belong to which copy.
QString refusExemplairesMeles(const std::vector<std::optional<qint64>>& exemplaires);
// What a sheet scanned alone says when its pages come from several copies.
QString messageExemplairesMeles(const std::vector<std::optional<qint64>>& exemplaires);
// What a sheet scanned alone says when page `page` is refused.
QString messageFeuilleRefusee(int page, const QString& raison);
// The line of a refused picture in a batch's report.
QString ligneRefus(const QString& nomFichier, const QString& raison);
// "1 to confirm", "3 to confirm", or "All read" for none.
QString etatLecture(int aConfirmer);
// "Questionnaire no. 12", "Copy no. 3".
QString titreQuestionnaire(qint64 numero);
QString titreExemplaire(qint64 exemplaire);
// The last line of the to-check tab, `verifiees` > 0.
QString ligneVerifiees(int verifiees);

// A filled page straightened and read against its template page, waiting
// for its sheet to be stored.
struct PageLue {
  QByteArray png;
  std::vector<Proposition> propositions;
  bool floue = false;
  bool avecReperes = true;
  // The page code read at its printed place on the straightened page.
  std::optional<CodePage> code;
};

// Runs `effacer` at every end of a task whose screen still exists.
struct FinOccupation {
  QPointer<QObject> page;
  std::function<void()> effacer;
  ~FinOccupation() {
    if (page) effacer();
  }
};

}  // namespace papier_page

class PapierPage : public PageFichier {
  Q_OBJECT

 public:
  using Onglet = papier_page::Onglet;
  // Makes the screen of a project file; the screen calls `fermer` when the
  // user leaves it.
  using Fabrique = std::function<QWidget*(const QString& chemin, std::function<void()> fermer)>;

  // `appareil` outlives the page; `identifiantAppareil` is written with the
  // sheets read on this device.
  PapierPage(const QString& chemin, Appareil& appareil, QString identifiantAppareil, QWidget* parent = nullptr);

  // The factory the project page is given.
  static Fabrique fabrique(Appareil& appareil, QString identifiantAppareil);

  // --- The state, as shown ---
  Onglet onglet() const { return onglet_; }
  const std::optional<Questionnaire>& questionnaire() const { return questionnaire_; }
  int versionPubliee() const { return versionPubliee_; }
  const Masque& masque() const { return masque_; }
  const QList<LecturePapier>& lectures() const { return lectures_; }
  // The boxes the published questionnaire carries, labelled in the interface language.
  const std::vector<CaseAttendue>& attendues() const { return attendues_; }
  const std::optional<QString>& occupation() const { return occupation_; }
  const std::optional<std::pair<QString, TmGenreAlerte>>& message() const { return message_; }
  const std::optional<int>& pageTracee() const { return pageTracee_; }

  // --- Actions of the controls ---
  void choisirOnglet(Onglet onglet);
  // Photographs one blank page and adds it to the template.
  QCoro::Task<> numeriserVierge();
  // A tap on zone `position` of template page `page` (boxes first, then
  // writing areas).
  QCoro::Task<> toucherZone(int page, int position);
  // A rectangle drawn on a page in drawing mode.
  QCoro::Task<> tracer(int page, Cadre cadre);
  // Drawing mode on that page, or off when it already was.
  void basculerTrace(int page);
  void retirerPage(int page);
  // Photographs the template's pages one after the other and reads them as
  // one sheet.
  QCoro::Task<> numeriserFeuille();
  // Reads the pictures of one sheet, in page order, and stores it as a new
  // paper interview; true when stored. `seule`: the sheet's own message is said.
  QCoro::Task<bool> lireFeuille(QList<FichierRecu> fichiers, std::optional<qint64> exemplaire = std::nullopt,
                                bool seule = true);
  // Attached photos and PDF files: sorted by their page codes, else read
  // `pages` at a time in their order.
  QCoro::Task<> joindreRemplis();
  // Sorts the pages by their codes and reads every complete copy; false when
  // no page carries a copy number (nothing was read).
  QCoro::Task<bool> trierParCode(QList<FichierRecu> pages, int nombrePages);
  // Opens the sheet in the verification screen, in place of this one's
  // content; the project is read again once the sheet was confirmed.
  void verifier(const LecturePapier& lecture);
  // Opens the unverified sheet of that respondent on the to-check tab; false
  // when it has none.
  bool verifierRepondant(const QString& repondant);
  // The verification screen open over this one, if any.
  QWidget* verificationOuverte() const { return verification_; }

 signals:
  // The user leaves the screen; the holder closes it.
  void fermee();

 private:
  void lire();
  void dire(const QString& texte, TmGenreAlerte genre = TmGenreAlerte::information);
  void remplacerPage(int index, const PageMasque& page);
  void enregistrer(const Masque& masque);
  QWidget* construireCorps() override;
  // Shows the progress text, in place when a task is already running.
  void montrerOccupation(const QString& texte);
  void effacerOccupation();
  // `lireFeuille` with the pages already read while the batch was sorted
  // (none for a page still to read).
  QCoro::Task<bool> lireFeuilleLue(QList<FichierRecu> fichiers, std::vector<std::optional<papier_page::PageLue>> lues,
                                   std::optional<qint64> exemplaire, bool seule);
  QWidget* vueMasque();
  QWidget* cartePage(int index);
  QWidget* vueNumeriser();
  QWidget* vueVerifier();
  QWidget* carteLecture(const LecturePapier& lecture);
  void fermerVerification(bool confirmee);
  QCoro::Task<std::optional<int>> relierDialogue(int initial);
  QCoro::Task<std::optional<QString>> zoneDialogue(QList<std::pair<QString, QString>> cibles);
  QCoro::Task<bool> confirmerRetraitZone(ZoneTexte zone);

  Appareil& appareil_;
  QString identifiantAppareil_;
  Onglet onglet_ = Onglet::masque;
  std::optional<Questionnaire> questionnaire_;
  int versionPubliee_ = 0;
  Masque masque_;
  QList<LecturePapier> lectures_;
  QHash<QString, qint64> numeros_;
  QHash<QString, QByteArray> imagesMasque_;
  std::vector<CaseAttendue> attendues_;
  std::optional<QString> occupation_;
  std::optional<std::pair<QString, TmGenreAlerte>> message_;
  std::optional<int> pageTracee_;
  // A page just scanned, already decoded on its worker, for its first view.
  QHash<QString, QImage> apercus_;
  QPointer<QWidget> verification_;
  // The refusals of the sheets read in a batch, one line each, for its report.
  QStringList refus_;
  // The progress row's text, changed in place while a task runs.
  QPointer<TmTexte> texteOccupation_;

};

}  // namespace tessamuro
