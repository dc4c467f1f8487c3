// The qualitative-coding screen: the corpus on one side, the chosen
// document's text with its coded passages in the middle, the tree of codes
// with their counts on the other side (one column when compact). It holds no
// data of its own: it shows a `CodageEtat` and is rebuilt whenever the state
// changes. Memo typing reaches the file after a pause, through the registry
// of pending writes, and is written at once when another passage shows.
#pragma once

#include "features/codage/codage_etat.h"
#include "features/codage/codage_page.h"
#include "projet/enregistrements.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tessamuro {

class Appareil;
class ServiceIa;
class Tableau;
class TmChamp;
class TmControleurTexte;
class TmListeLongue;
class TmReconstruction;
class TmTexteCode;

class CodageVue : public QWidget {
  Q_OBJECT

 public:
  static constexpr int largeurCorpus = 232;
  static constexpr int largeurLecture = 720;
  static constexpr int largeurCodes = 280;

  struct Parametres {
    CodageEtat* etat = nullptr;
    bool compact = false;
    Appareil* appareil = nullptr;
    ServiceIa* ia = nullptr;  // none: no AI writing
    std::optional<QString> projetIa;
    QString nomProjet;
    codage_page::ChoixFichier choisirFichierTexte;  // none: the device's picker
    std::shared_ptr<const Tableau> tableau;
  };

  explicit CodageVue(Parametres parametres, QWidget* parent = nullptr);
  ~CodageVue() override;

  CodageEtat& etat() const { return *p_.etat; }
  const Parametres& parametres() const { return p_; }
  void setCompact(bool compact);
  // The tap on the coded text at position p: shows the shortest passage there.
  void toucher(qint64 p);
  // The memo writer of a passage and its code, none without AI.
  std::optional<std::function<QCoro::Task<QString>(QString)>> redigerMemo(const Passage& passage,
                                                                           const CodeTheme& code) const;
  // Writes the typed memo now (before the screen goes, or another passage shows).
  void enregistrerMemo();

  // The two toolbar entries of the workspace.
  void rechercherDansLeCorpus();
  void coderLePassage();

 private:
  void etatChange();
  QWidget* construire();
  QWidget* chargement();
  QWidget* vide();
  QWidget* corpus();
  QWidget* lecture();
  QWidget* codes();
  QWidget* memo(const Passage& passage, const CodeTheme& code);
  void ajouterTexte();

  // What the builds derive from the lists read, made again only once they
  // are read again: a tap or a selection rebuilds the screen without going
  // over a hundred thousand codes.
  struct Derives {
    // The readings of the state's lists they come from.
    quint64 documents = 0, codes = 0, passages = 0;
    // The state's, shared: ranks, names and counts of the codes.
    std::shared_ptr<const CodageEtat::IndexCodes> index;
    std::shared_ptr<const std::vector<int>> effectifs;
    QList<CodeTheme> proposes;
    QHash<QString, qsizetype> rangsDocuments;
    // The heights of the document rows by width, none chosen (the chosen
    // one's title is bold): measured once for every build that follows.
    std::shared_ptr<std::map<int, std::vector<int>>> hauteursDocuments;
  };
  std::shared_ptr<const Derives> derives();

  Parametres p_;
  std::shared_ptr<const Derives> derives_;
  // The lists of the last build: the next one makes the row that held the focus.
  QPointer<TmListeLongue> listeCorpus_;
  QPointer<TmListeLongue> listeCodes_;
  // Builds the screen again from the state, keeping the user's place.
  TmReconstruction* reconstruction_;
  int constructions_ = 0;
  // The coded text survives a rebuild while its document and text hold; the
  // memo field while its passage shows.
  std::pair<QString, QString> cleTexte_;
  std::optional<QString> cleMemo_;
  EcritureDifferee ecriture_;
};

namespace codage_page {

// What the workspace shows in its qualitative view: the screen and its two toolbar entries.
struct VueQualitative {
  CodageVue* vue = nullptr;
  std::function<void()> rechercherDansLeCorpus;
  std::function<void()> coderLePassage;
};
// The screen over `etat` (which the caller keeps alive as long as the screen).
VueQualitative vueQualitative(CodageVue::Parametres parametres, QWidget* parent = nullptr);

}  // namespace codage_page
}  // namespace tessamuro
