// The section of the store for the qualitative corpus: documents, the tree
// of codes, coded passages and memos, and their records. A document's text
// never changes once stored, so stored positions (UTF-16 code units) stay
// valid. Every refusal comes before any write.
#pragma once

#include "projet/projet_qda.h"
#include "projet/section_projet.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace tessamuro {

struct DocumentCorpus {
  QString id;
  QString titre;
  QString genre;   // "texte", "transcription", "traduction", "image" or "audio"
  QString texte;   // line ends "\n" only
  QString statut;  // "brut" or "relu"
  QString langue;
  QString auteur;
  std::optional<QString> repondantId;

  friend bool operator==(const DocumentCorpus&, const DocumentCorpus&) = default;
};

// What a new document may carry besides its text and title.
struct OptionsDocument {
  QString auteur;
  QString genre = QStringLiteral("texte");
  QString langue;
  std::optional<QString> pieceJointeId;
  std::optional<QString> repondantId;
  QString statut = QStringLiteral("brut");
};

struct CodeTheme {
  QString id;
  std::optional<QString> parentId;
  QString nom;
  QString description;
  int couleur = 1;  // 1 to 6
  qint64 position = 0;

  friend bool operator==(const CodeTheme&, const CodeTheme&) = default;
};

// A coded range of characters (UTF-16 code units, end excluded).
struct Passage {
  QString id;
  QString codeId;
  QString documentId;
  qint64 debut = 0;
  qint64 fin = 0;
  QDateTime creeLe;
};

struct ResultatImportQda {
  int codes = 0;
  int documents = 0;
  int passages = 0;
};

class Corpus : public SectionProjet {
 public:
  explicit Corpus(FichierProjet& fichier) : SectionProjet(fichier) {}

  // supprimerCode, importerReponsesOuvertes and importerQda open their own
  // transaction: call them with none open; supprimerDocument joins one that
  // is open. Their errors pass unchanged (a database error is not converted).
  QList<DocumentCorpus> documents();
  std::optional<DocumentCorpus> document(const QString& id);
  DocumentCorpus ajouterDocument(const QString& texte, const QString& titre, const OptionsDocument& options = {});
  void corrigerDocument(const QString& id, const QString& statut);
  void supprimerDocument(const QString& id);
  // One document per complete respondent's answer to an open question; returns
  // the number added (answers already imported under the same title are not).
  int importerReponsesOuvertes(const QString& variableId);
  // Depth first: each top-level code followed by its descendants.
  QList<CodeTheme> codes();
  // A code the user creates takes a name that no code has, whatever the case.
  CodeTheme ajouterCode(const QString& nom, const std::optional<QString>& parentId,
                        const QString& description = {});
  // Its children move up to its parent; its passages and memos go.
  void supprimerCode(const QString& id);
  QList<Passage> passages(const std::optional<QString>& documentId = std::nullopt,
                          const std::optional<QString>& codeId = std::nullopt);
  Passage coder(const QString& codeId, qint64 debut, const QString& documentId, qint64 fin);
  void decoder(const QString& passageId);
  // Target id to memo text, for one kind ("document", "code" or "codage").
  QMap<QString, QString> memos(const QString& cible);
  // The memo of one target, none when it has none.
  std::optional<QString> memo(const QString& cible, const QString& cibleId);
  // The ids of the documents in the order of documents(), without their texts.
  QStringList ordreDesDocuments();
  // A blank text removes the memo.
  void definirMemo(const QString& cible, const QString& cibleId, const QString& texte);
  // An incoming code is an existing one only under the same parent with the
  // same name (case aside): two themes of a file may each hold a code of one
  // name, and each keeps its own codings.
  ResultatImportQda importerQda(const ProjetQda& projet);

 private:
  // What the next new code takes: its colour from the number of codes
  // before it, its position after the greatest one (0 for the first code).
  struct SuiteCodes {
    qint64 nombre = 0;
    qint64 position = 0;
  };
  SuiteCodes suiteCodes();
  // The statements that write rows, each prepared at its first use and kept
  // for the rows that follow in the same call (an import writes thousands).
  struct Ecritures {
    std::optional<sqlite::Requete> code, document, journal, passage;
  };
  // Inserts a code under an existing parent (or at the top), after the
  // caller has checked its name, and moves `suite` on; its id.
  QString insererCode(Ecritures& ecritures, const QString& nom, const std::optional<QString>& parentId,
                      const QString& description, SuiteCodes& suite);
  // Inserts a document with its method-log line, after the checks of
  // ajouterDocument; its id and its stored text.
  std::pair<QString, QString> insererDocument(Ecritures& ecritures, const QString& texte, const QString& titre,
                                              const OptionsDocument& options);
  // Inserts a coded passage of a range already checked; its id.
  QString insererPassage(Ecritures& ecritures, const QString& codeId, const QString& documentId, qint64 debut,
                         qint64 fin);
};

}  // namespace tessamuro
