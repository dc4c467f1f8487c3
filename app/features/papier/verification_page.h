// One sheet read from paper (a paper respondent and its reading) beside the
// answers read from it: each answer read from the tick boxes is confirmed or
// changed, the handwritten ones are typed from the crops of their writing
// areas, then everything is written into the respondent at once.
//
// Rules kept here:
// - the project is read once, when the screen loads, and written once, when
//   the sheet is confirmed, in one transaction: a failed confirmation writes
//   nothing;
// - a question that takes one answer is never handed to the project with
//   two: such a field is marked to confirm again, nothing is written and
//   every choice stays on the screen;
// - leaving with "Back" writes nothing;
// - a choice refreshes its own field, the header and the page's zones in
//   place, so that the panes keep their scroll positions.
#pragma once

#include "appareil.h"
#include "features/collecte/page_fichier.h"
#include "papier/masque.h"
#include "papier/papier.h"
#include "questionnaire/modele.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace tessamuro {

class TmBouton;
class TmControleurTexte;
class TmPageAnnotee;
struct TmZonePage;

namespace verification_page {

// Largest page image.
inline constexpr int largeurPage = 460;

// A box's label beside its mark: without its leading "Q{n} · ", except for
// the consent, whose "Yes" and "No" are shown whole.
QString libelleCase(const CaseAttendue& c);
// "Copy no. 3 · 2 to confirm", "All read".
QString sousTitre(std::optional<qint64> exemplaire, int aConfirmer);

}  // namespace verification_page

class VerificationPage : public PageFichier {
  Q_OBJECT

 public:
  // A field to verify: the boxes of one answer target, or one writing area.
  struct Champ {
    QString cible;
    QString titre;
    std::vector<CaseAttendue> cases;  // empty for a writing area
    std::optional<std::pair<int, ZoneTexte>> zone;  // template page index and area
  };

  // `appareil` outlives the page.
  VerificationPage(const QString& chemin, QString repondant, Appareil& appareil, QWidget* parent = nullptr);
  ~VerificationPage() override;

  // --- The state, as shown ---
  bool charge() const { return charge_; }
  const std::optional<Questionnaire>& questionnaire() const { return questionnaire_; }
  const std::optional<LecturePapier>& lecture() const { return lecture_; }
  qint64 numero() const { return numero_; }
  const QList<QByteArray>& pages() const { return pages_; }
  int page() const { return page_; }
  const std::vector<Champ>& champs() const { return champs_; }
  QStringList valeurs(const QString& cible) const { return valeurs_.value(cible); }
  const QSet<QString>& aConfirmer() const { return aConfirmer_; }
  const QSet<QString>& corrigees() const { return corrigees_; }
  const QSet<QString>& proposes() const { return proposes_; }
  const QHash<QString, QByteArray>& extraits() const { return extraits_; }
  // The input of a writing area's target, none for another target.
  TmControleurTexte* texte(const QString& cible) const { return textes_.value(cible); }

  // --- Actions of the controls ---
  // A tap on the box of `code` of that target.
  void choisir(const QString& cible, const QString& code);
  void allerPage(int page);
  // Writes the answers and closes with true; stays open when a one-answer
  // question still has several boxes chosen, or when the project refused.
  void valider();

 signals:
  // The user leaves: true once the sheet was confirmed.
  void fermee(bool confirmee);

 private:
  QCoro::Task<> charger();
  QWidget* construireCorps() override;
  QWidget* vueImage();
  QWidget* vueChamps();
  QWidget* blocChamp(const Champ& champ);
  // The fields of those targets made again in place, through `rafraichissement_`.
  void rafraichir(const QStringList& cibles);
  void rafraichirMaintenant();
  void remplirImage();
  std::vector<TmZonePage> zonesDe(int page) const;
  bool multiple(const QString& cible) const { return multiples_.contains(cible); }

  QString repondant_;
  Appareil& appareil_;
  std::optional<Questionnaire> questionnaire_;
  Masque masque_;
  std::optional<LecturePapier> lecture_;
  qint64 numero_ = 0;
  QList<QByteArray> pages_;
  int page_ = 0;
  bool charge_ = false;
  QHash<QString, QStringList> valeurs_;
  QSet<QString> aConfirmer_;
  QSet<QString> corrigees_;
  QHash<QString, TmControleurTexte*> textes_;
  QHash<QString, QByteArray> extraits_;
  QSet<QString> proposes_;
  std::vector<Champ> champs_;
  QSet<QString> multiples_;
  // The crops decoded once, for the screen.
  QHash<QString, QImage> imagesExtraits_;

  // What a choice refreshes in place.
  QPointer<QWidget> placeImage_;
  QPointer<TmPageAnnotee> vuePage_;
  QPointer<QScrollArea> defilementChamps_;
  QHash<QString, QPointer<QWidget>> blocs_;
  TmReconstruction* rafraichissement_ = nullptr;
  QStringList aRafraichir_;
  bool imageARefaire_ = false;
};

}  // namespace tessamuro
