// The state of the coding screen: the corpus of one project (documents, the
// tree of codes, coded passages and their memos), the chosen document, the
// selection in it, the passage shown, a failure flag and a transient message.
// It keeps no project file open: every read or write opens the file by its
// path, does one thing, closes it on every path, then what the change
// touched is read again (the chosen document's passages, one memo, one
// document, the codes), so that what is shown is what is stored without
// reading a corpus of a hundred thousand codes after each tap on a code; a
// reading (at start, the retry, after an import of answers or of a file)
// reads everything. Every change of its fields
// ends with one changed(). A value the store refuses (ErreurProjet of reason
// valeurInvalide) reaches the caller with the store's French message; any
// other failure of the file sets `echec` and keeps the last lists.
#pragma once

#include "design/genres.h"
#include "projet/corpus.h"
#include "projet/projet_qda.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tessamuro {

class FichierProjet;

// A range of the chosen document's text: 0 <= debut < fin <= its length,
// on whole characters, neither end white space.
struct SelectionTexte {
  qint64 debut = 0;
  qint64 fin = 0;
  friend bool operator==(const SelectionTexte&, const SelectionTexte&) = default;
};

struct MessageCodage {
  QString texte;
  TmGenreAlerte genre = TmGenreAlerte::information;
};

class CodageEtat : public QObject {
  Q_OBJECT

 public:
  // Reads the project at once.
  explicit CodageEtat(QString chemin, QObject* parent = nullptr);
  // Reads the project on a worker, so that a corpus of a hundred thousand
  // codes opens without holding the window: `chargement()` until its lists
  // are taken (and nothing is taken once the state is gone).
  struct SurUnTravailleur {};
  CodageEtat(QString chemin, SurUnTravailleur, QObject* parent = nullptr);

  const QString& chemin() const { return chemin_; }
  const QList<DocumentCorpus>& documents() const { return documents_; }
  // Tree order: each code followed by its descendants.
  const QList<CodeTheme>& codes() const { return codes_; }
  const QList<Passage>& passages() const { return passages_; }
  // Coded passage id to its memo.
  const QMap<QString, QString>& memos() const { return memos_; }
  const std::optional<QString>& choisi() const { return choisi_; }
  const std::optional<SelectionTexte>& selection() const { return selection_; }
  const std::optional<QString>& passageMontre() const { return passageMontre_; }
  bool echec() const { return echec_; }
  // The first reading is under way on a worker: the lists are empty yet.
  bool chargement() const { return chargement_; }
  const std::optional<MessageCodage>& message() const { return message_; }
  // Each grows when its list is read again, wholly or in part: what a
  // screen derives from a list (counts, names) holds until it changes.
  quint64 lectureDocuments() const { return lectureDocuments_; }
  quint64 lectureCodes() const { return lectureCodes_; }
  quint64 lecturePassages() const { return lecturePassages_; }

  // What the screens need of each code, by its rank in codes(): made once
  // as the codes are read (on the thread that reads them), shared by every
  // build until they are read again.
  struct IndexCodes {
    QHash<QString, qsizetype> rangs;
    std::vector<qsizetype> parents;  // -1: no parent in the list
    std::vector<bool> feuilles;      // no code has it as parent
    bool arbre = true;               // no loop of parents
    QHash<QString, QString> noms;    // codage_page::nomsDesCodes
  };
  const std::shared_ptr<const IndexCodes>& indexCodes() const { return index_; }
  // effectifs() by rank in codes(): counted as the lists are read, and
  // brought up to date in place when one document's passages are read again.
  const std::shared_ptr<const std::vector<int>>& effectifsParRang() const { return effectifsParRang_; }

  // Reads documents, codes, passages and memos again; the retry of a failure.
  void relire();
  // The lists as read from the file, each one kept as soon as it is read
  // (a failure keeps the others); echec when a read failed. Any thread
  // may read them.
  struct CorpusLu {
    std::optional<QList<DocumentCorpus>> documents;
    std::optional<QList<CodeTheme>> codes;
    std::optional<QList<Passage>> passages;
    std::optional<QMap<QString, QString>> memos;
    std::shared_ptr<const IndexCodes> index;            // with the codes
    std::shared_ptr<const std::vector<int>> effectifs;  // with the codes and the passages
    bool echec = false;
  };
  static CorpusLu lireCorpus(const QString& chemin);

  std::optional<DocumentCorpus> document() const;
  QList<Passage> passagesDuDocument() const;
  std::optional<QString> texteSelectionne() const;
  std::optional<CodeTheme> code(const QString& id) const;
  // Passages per code, descendants included.
  QHash<QString, int> effectifs() const;

  void choisir(const QString& documentId);
  // Two positions in either order, clamped to the text, widened to whole
  // characters (a letter and its accents, an emoji and its skin tone) and
  // narrowed past white space at both ends; the selection callback of the
  // coded text.
  void selectionner(qint64 a, qint64 b);
  void montrerPassage(const std::optional<QString>& passageId);
  void dire(const QString& texte, TmGenreAlerte genre = TmGenreAlerte::information);
  void fermerMessage();

  // Each change answers false (none, 0) when the file could not be read or
  // written; the store's refusals are thrown.
  bool ajouterDocument(const QString& texte, const QString& titre);
  int importerReponses(const QString& variableId);
  bool nouveauCode(const QString& nom, const std::optional<QString>& parentId, bool coderSelection);
  bool coderAvec(const QString& codeId);
  bool decoder(const QString& passageId);
  bool ecrireMemo(const QString& passageId, const QString& texte);
  bool supprimerCode(const QString& codeId);
  bool supprimerDocument(const QString& documentId);
  bool marquerRelu(const QString& documentId, bool relu);
  // The project imported on a worker, which opens the file, writes it and
  // reads the corpus again, so that the window stays free however large the
  // file; the counts, or none when the file failed (echec set) or another
  // import is under way. A value the store refuses is thrown here.
  QCoro::Task<std::optional<ResultatImportQda>> importerQda(ProjetQda projet);
  // While an import runs, every other change and the export are refused
  // with a message, rather than waiting for the file on the window's thread.
  bool importEnCours() const { return importEnCours_; }
  // The ".qdpx" of the corpus; none when no document has a text, or when the
  // file could not be read (echec then set and notified).
  std::optional<QByteArray> exporterQda();

 signals:
  void changed();

 private:
  // What a change touched, read again after it.
  struct Relecture {
    bool tout = false;
    bool codes = false;
    std::optional<QString> document;         // its record, or its removal
    bool nouveauDocument = false;             // `document` was added: its place
    std::optional<QString> passagesDe;       // the passages of one document
    std::optional<QString> passagesSansCode;  // a code removed with its passages
    std::optional<QString> memo;             // the memo of one passage
    bool memos = false;
  };
  // Takes the lists read, follows the chosen document and the shown passage, notifies.
  void prendre(CorpusLu lu);
  // Reads what `quoi` names and puts it in place in the lists, as a reading
  // of everything would give it; a failure sets echec and keeps the lists.
  void relire(const Relecture& quoi);
  // The chosen document and the shown passage follow the lists, then notifies.
  void suivreLesListes();
  // Runs one change; true on success (what it touched is read again), false
  // when the file failed (echec set). valeurInvalide passes.
  bool ecrire(const std::function<void(FichierProjet&)>& changement, const Relecture& quoi);
  // Runs one action on the file; false when the file failed (echec set).
  bool essayer(const std::function<void(FichierProjet&)>& action);
  void signalerEchec();
  void ecrireMemosEnAttente();
  // The first reading, on a worker; read again when the lists were taken
  // meanwhile (a change made then), so that what is shown holds it.
  QCoro::Task<> lireAilleurs();

 public:
  // Opened on a file while it was being imported: reads it now that the
  // import has ended (called by the import's end only).
  void lireApresImport();

 private:

  const QString chemin_;
  QList<DocumentCorpus> documents_;
  QList<CodeTheme> codes_;
  QList<Passage> passages_;
  QMap<QString, QString> memos_;
  std::optional<QString> choisi_;
  std::optional<SelectionTexte> selection_;
  std::optional<QString> passageMontre_;
  bool echec_ = false;
  std::optional<MessageCodage> message_;
  bool importEnCours_ = false;
  bool chargement_ = false;
  // Grows each time lists are taken, wholly or in part.
  quint64 prises_ = 0;
  // The memos typed while an import held the file, by passage: written as
  // it ends, by the import itself when the screen has closed meanwhile.
  std::shared_ptr<QHash<QString, QString>> memosEnAttente_ = std::make_shared<QHash<QString, QString>>();
  quint64 lectureDocuments_ = 0;
  quint64 lectureCodes_ = 0;
  quint64 lecturePassages_ = 0;
  std::shared_ptr<const IndexCodes> index_ = std::make_shared<IndexCodes>();
  std::shared_ptr<const std::vector<int>> effectifsParRang_ = std::make_shared<std::vector<int>>();
  // passagesDuDocument() as last made, with the reading and the choice it
  // was made for.
  struct PassagesDuDocument {
    quint64 lecture = ~quint64(0);
    std::optional<QString> choisi;
    QList<Passage> liste;
  };
  mutable PassagesDuDocument duDocument_;
};

}  // namespace tessamuro
