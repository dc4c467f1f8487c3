#include "features/codage/codage_etat.h"

#include "features/codage/codage_page.h"
#include "features/codage/memos_non_ecrits.h"
#include "l10n/texte_iu.h"
#include "projet/base_sqlite.h"
#include "projet/enregistrements.h"
#include "projet/fichier_projet.h"
#include "projet/memoire_projets.h"
#include "qualitatif/analyse_corpus.h"
#include "qualitatif/refi_qda.h"
#include "systeme/textes.h"
#include "systeme/travailleurs.h"

#include <QFileInfo>
#include <QMultiHash>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <tuple>
#include <utility>

namespace tessamuro {

namespace {

const QString cibleCodage = QStringLiteral("codage");

using IndexCodes = CodageEtat::IndexCodes;

std::shared_ptr<const IndexCodes> indexer(const QList<CodeTheme>& codes) {
  auto index = std::make_shared<IndexCodes>();
  const qsizetype n = codes.size();
  index->rangs.reserve(n);
  for (qsizetype i = 0; i < n; ++i) index->rangs.insert(codes[i].id, i);
  index->parents.assign(size_t(n), -1);
  index->feuilles.assign(size_t(n), true);
  for (qsizetype i = 0; i < n; ++i) {
    const auto it = codes[i].parentId ? index->rangs.constFind(*codes[i].parentId) : index->rangs.cend();
    if (it == index->rangs.cend()) continue;
    index->parents[size_t(i)] = *it;
    index->feuilles[size_t(*it)] = false;
  }
  // A loop of parents: each code walks up to the first code already known
  // (0 unseen, 1 on this walk, 2 done).
  std::vector<char> vu(size_t(n), 0);
  for (qsizetype i = 0; i < n && index->arbre; ++i) {
    qsizetype r = i;
    while (r >= 0 && vu[size_t(r)] == 0) {
      vu[size_t(r)] = 1;
      r = index->parents[size_t(r)];
    }
    if (r >= 0 && vu[size_t(r)] == 1) index->arbre = false;
    for (qsizetype k = i; k >= 0 && vu[size_t(k)] == 1; k = index->parents[size_t(k)]) vu[size_t(k)] = 2;
  }
  index->noms = codage_page::nomsDesCodes(codes);
  return index;
}

// One passage of `codeId` more (delta 1) or less (-1): its code and each of
// its ancestors once.
void ajouter(std::vector<int>& totaux, const IndexCodes& index, const QString& codeId, int delta) {
  const auto it = index.rangs.constFind(codeId);
  if (it == index.rangs.cend()) return;
  if (index.arbre) {
    for (qsizetype r = *it; r >= 0; r = index.parents[size_t(r)]) totaux[size_t(r)] += delta;
    return;
  }
  QSet<qsizetype> vus;
  for (qsizetype r = *it; r >= 0 && !vus.contains(r); r = index.parents[size_t(r)]) {
    vus.insert(r);
    totaux[size_t(r)] += delta;
  }
}

std::shared_ptr<const std::vector<int>> compter(const IndexCodes& index, const QList<Passage>& passages) {
  auto totaux = std::make_shared<std::vector<int>>(index.parents.size(), 0);
  for (const Passage& p : passages) ajouter(*totaux, index, p.codeId, 1);
  return totaux;
}

}  // namespace

CodageEtat::CodageEtat(QString chemin, QObject* parent) : QObject(parent), chemin_(std::move(chemin)) { relire(); }

namespace {

// The imports under way, by file, and the screens opened on a file while it
// was being imported: they read it once the last import ends. Window's
// thread only.
struct ImportsEnCours {
  QHash<QString, int> nombre;
  QMultiHash<QString, QPointer<CodageEtat>> attentes;
};

ImportsEnCours& importsEnCours() {
  static ImportsEnCours imports;
  return imports;
}

QString cleFichier(const QString& chemin) { return QFileInfo(chemin).absoluteFilePath(); }

}  // namespace

CodageEtat::CodageEtat(QString chemin, SurUnTravailleur, QObject* parent)
    : QObject(parent), chemin_(std::move(chemin)), chargement_(true) {
  const QString cle = cleFichier(chemin_);
  if (importsEnCours().nombre.contains(cle)) importsEnCours().attentes.insert(cle, this);
  else lireAilleurs();
}

namespace {

std::pair<CodageEtat::CorpusLu, MemoireProjets> lireCorpusAilleurs(QString chemin, MemoireProjets memoire) {
  CodageEtat::CorpusLu lu;
  {
    const MemoireProjets::Portee portee(memoire);
    lu = CodageEtat::lireCorpus(chemin);
  }
  return {std::move(lu), std::move(memoire)};
}

}  // namespace

void CodageEtat::lireApresImport() { lireAilleurs(); }

QCoro::Task<> CodageEtat::lireAilleurs() {
  QPointer<CodageEtat> moi(this);
  const QString chemin = chemin_;
  for (;;) {
    const quint64 avant = prises_;
    auto [lu, memoire] =
        co_await QtConcurrent::run(travailleurs::pool(), &lireCorpusAilleurs, chemin, MemoireProjets::copie());
    MemoireProjets::courante().reprendre(memoire);
    if (!moi) co_return;
    if (prises_ != avant) continue;
    chargement_ = false;
    prendre(std::move(lu));
    co_return;
  }
}

void CodageEtat::relire() { prendre(lireCorpus(chemin_)); }

CodageEtat::CorpusLu CodageEtat::lireCorpus(const QString& chemin) {
  CorpusLu lu;
  try {
    FichierProjet::avec(chemin, [&lu](FichierProjet& f) {
      lu.documents = f.documents();
      lu.codes = f.codes();
      lu.passages = f.passages();
      lu.memos = f.memos(cibleCodage);
    });
    // Derived here, on the reading's thread, rather than by the window.
    lu.index = indexer(*lu.codes);
    lu.effectifs = compter(*lu.index, *lu.passages);
  } catch (const ErreurProjet&) {
    lu.echec = true;
  } catch (const sqlite::ErreurSqlite&) {
    lu.echec = true;
  } catch (const std::filesystem::filesystem_error&) {
    lu.echec = true;
  }
  return lu;
}

void CodageEtat::prendre(CorpusLu lu) {
  ++prises_;
  if (lu.documents) {
    documents_ = std::move(*lu.documents);
    ++lectureDocuments_;
  }
  if (lu.codes) {
    codes_ = std::move(*lu.codes);
    index_ = lu.index ? std::move(lu.index) : indexer(codes_);
    ++lectureCodes_;
  }
  if (lu.passages) {
    passages_ = std::move(*lu.passages);
    ++lecturePassages_;
  }
  if (lu.codes || lu.passages) effectifsParRang_ = lu.effectifs ? std::move(lu.effectifs) : compter(*index_, passages_);
  if (lu.memos) memos_ = std::move(*lu.memos);
  echec_ = lu.echec;
  suivreLesListes();
}

void CodageEtat::relire(const Relecture& quoi) {
  if (quoi.tout) {
    relire();
    return;
  }
  // Everything is read before anything is put in place: a failure keeps
  // the lists whole.
  std::optional<QList<CodeTheme>> codes;
  std::optional<std::optional<DocumentCorpus>> document;
  std::optional<QStringList> ordre;
  std::optional<QList<Passage>> passages;
  std::optional<std::optional<QString>> memo;
  std::optional<QMap<QString, QString>> memos;
  try {
    FichierProjet::avec(chemin_, [&](FichierProjet& f) {
      if (quoi.codes) codes = f.codes();
      if (quoi.document) document = f.document(*quoi.document);
      if (quoi.nouveauDocument) ordre = f.ordreDesDocuments();
      if (quoi.passagesDe) passages = f.passages(*quoi.passagesDe);
      if (quoi.memo) memo = f.memo(cibleCodage, *quoi.memo);
      if (quoi.memos) memos = f.memos(cibleCodage);
    });
  } catch (const ErreurProjet&) {
    signalerEchec();
    return;
  } catch (const sqlite::ErreurSqlite&) {
    signalerEchec();
    return;
  } catch (const std::filesystem::filesystem_error&) {
    signalerEchec();
    return;
  }
  ++prises_;
  if (codes) {
    codes_ = std::move(*codes);
    index_ = indexer(codes_);
    ++lectureCodes_;
  }
  // The counts follow one document's passages read again in place; any
  // other change of the codes or passages counts them all again.
  std::shared_ptr<std::vector<int>> effectifs;
  const bool recompter = codes || quoi.passagesSansCode;
  if (document) {
    const QString& id = *quoi.document;
    const auto ici = std::find_if(documents_.begin(), documents_.end(), [&](const DocumentCorpus& d) { return d.id == id; });
    if (ici != documents_.end()) {
      if (*document) *ici = std::move(**document);
      else documents_.erase(ici);
    } else if (*document) {
      // A new document takes its place in the file's order.
      const qsizetype rang = ordre ? ordre->indexOf(id) : -1;
      documents_.insert(rang < 0 ? documents_.size() : std::min(rang, documents_.size()), std::move(**document));
    }
    ++lectureDocuments_;
  }
  if (passages || quoi.passagesSansCode) {
    if (quoi.passagesSansCode)
      passages_.removeIf([&](const Passage& p) { return p.codeId == *quoi.passagesSansCode; });
    if (passages) {
      // The passages of one document follow each other, in the order of
      // the documents: the new ones take the place of the old.
      const QString& id = *quoi.passagesDe;
      qsizetype debut = 0;
      while (debut < passages_.size() && passages_[debut].documentId != id) ++debut;
      qsizetype fin = debut;
      while (fin < passages_.size() && passages_[fin].documentId == id) ++fin;
      if (debut == passages_.size()) {
        // None yet: before the first passage of a later document.
        QHash<QString, qsizetype> rangs;
        for (qsizetype i = 0; i < documents_.size(); ++i) rangs.insert(documents_[i].id, i);
        const qsizetype rang = rangs.value(id, documents_.size());
        debut = 0;
        while (debut < passages_.size() && rangs.value(passages_[debut].documentId, -1) < rang) ++debut;
        fin = debut;
      }
      if (!recompter) {
        effectifs = std::make_shared<std::vector<int>>(*effectifsParRang_);
        for (qsizetype i = debut; i < fin; ++i) ajouter(*effectifs, *index_, passages_[i].codeId, -1);
        for (const Passage& p : *passages) ajouter(*effectifs, *index_, p.codeId, 1);
      }
      passages_.remove(debut, fin - debut);
      passages_.insert(debut, passages->size(), Passage());
      std::move(passages->begin(), passages->end(), passages_.begin() + debut);
    }
    ++lecturePassages_;
  }
  if (effectifs) effectifsParRang_ = std::move(effectifs);
  else if (recompter) effectifsParRang_ = compter(*index_, passages_);
  if (memo) {
    if (*memo) memos_.insert(*quoi.memo, **memo);
    else memos_.remove(*quoi.memo);
  }
  if (memos) memos_ = std::move(*memos);
  echec_ = false;
  suivreLesListes();
}

void CodageEtat::suivreLesListes() {
  const bool present = choisi_ && std::any_of(documents_.cbegin(), documents_.cend(),
                                              [this](const DocumentCorpus& d) { return d.id == *choisi_; });
  if (!present) {
    choisi_ = documents_.isEmpty() ? std::nullopt : std::optional<QString>(documents_.first().id);
    selection_.reset();
  }
  if (passageMontre_ && std::none_of(passages_.cbegin(), passages_.cend(),
                                     [this](const Passage& p) { return p.id == *passageMontre_; }))
    passageMontre_.reset();
  emit changed();
}

std::optional<DocumentCorpus> CodageEtat::document() const {
  if (!choisi_) return std::nullopt;
  for (const DocumentCorpus& d : documents_)
    if (d.id == *choisi_) return d;
  return std::nullopt;
}

QList<Passage> CodageEtat::passagesDuDocument() const {
  // Asked several times by each build and each tap: made again only when the
  // passages are read again or another document is chosen.
  if (duDocument_.lecture == lecturePassages_ && duDocument_.choisi == choisi_) return duDocument_.liste;
  QList<Passage> liste;
  if (choisi_)
    for (const Passage& p : passages_)
      if (p.documentId == *choisi_) liste.append(p);
  duDocument_ = {lecturePassages_, choisi_, liste};
  return liste;
}

std::optional<QString> CodageEtat::texteSelectionne() const {
  const auto d = document();
  if (!d || !selection_ || selection_->fin > d->texte.size()) return std::nullopt;
  return d->texte.mid(selection_->debut, selection_->fin - selection_->debut);
}

std::optional<CodeTheme> CodageEtat::code(const QString& id) const {
  const auto rang = index_->rangs.constFind(id);
  if (rang == index_->rangs.cend()) return std::nullopt;
  return codes_[*rang];
}

QHash<QString, int> CodageEtat::effectifs() const { return corpus::effectifsDesCodes(codes_, passages_); }

void CodageEtat::choisir(const QString& documentId) {
  choisi_ = documentId;
  selection_.reset();
  passageMontre_.reset();
  message_.reset();
  emit changed();
}

void CodageEtat::selectionner(qint64 a, qint64 b) {
  const auto d = document();
  if (!d) return;
  const qint64 n = d->texte.size();
  qint64 debut = std::clamp<qint64>(std::min(a, b), 0, n);
  qint64 fin = std::clamp<qint64>(std::max(a, b), 0, n);
  // Whole characters: a letter keeps its combining accents, an emoji its
  // skin tone; a blank is left out only when it is a character of its own.
  textes::Graphemes caracteres(d->texte);
  if (debut < fin) std::tie(debut, fin) = caracteres.etendre(debut, fin);
  while (debut < fin && d->texte[debut].isSpace() && caracteres.estLimite(debut + 1)) ++debut;
  while (debut < fin && d->texte[fin - 1].isSpace() && caracteres.estLimite(fin - 1)) --fin;
  std::optional<SelectionTexte> nouvelle;
  if (debut < fin) nouvelle = SelectionTexte{debut, fin};
  if (nouvelle == selection_) return;
  selection_ = nouvelle;
  if (selection_) passageMontre_.reset();
  emit changed();
}

void CodageEtat::montrerPassage(const std::optional<QString>& passageId) {
  passageMontre_ = passageId;
  if (passageId) selection_.reset();
  emit changed();
}

void CodageEtat::dire(const QString& texte, TmGenreAlerte genre) {
  message_ = MessageCodage{texte, genre};
  emit changed();
}

void CodageEtat::fermerMessage() {
  message_.reset();
  emit changed();
}

void CodageEtat::signalerEchec() {
  echec_ = true;
  emit changed();
}

bool CodageEtat::essayer(const std::function<void(FichierProjet&)>& action) {
  if (importEnCours_) {
    dire(texteIu("Un import est en cours. Réessayez une fois qu'il sera terminé.",
                 "An import is under way. Try again once it is done."));
    return false;
  }
  try {
    FichierProjet::avec(chemin_, action);
  } catch (const ErreurProjet& e) {
    if (e.raison() == RaisonErreurProjet::valeurInvalide) throw;
    signalerEchec();
    return false;
  } catch (const sqlite::ErreurSqlite&) {
    signalerEchec();
    return false;
  } catch (const std::filesystem::filesystem_error&) {
    signalerEchec();
    return false;
  }
  return true;
}

bool CodageEtat::ecrire(const std::function<void(FichierProjet&)>& changement, const Relecture& quoi) {
  if (!essayer(changement)) return false;
  relire(quoi);
  return true;
}

bool CodageEtat::ajouterDocument(const QString& texte, const QString& titre) {
  std::optional<QString> nouveau;
  Relecture quoi{.nouveauDocument = true};
  const bool ok = ecrire(
      [&](FichierProjet& f) {
        nouveau = f.ajouterDocument(texte.trimmed(), titre).id;
        quoi.document = nouveau;
        // Chosen before the reading that follows, so that it notifies once.
        choisi_ = nouveau;
        selection_.reset();
        passageMontre_.reset();
        message_.reset();
      },
      quoi);
  return ok;
}

int CodageEtat::importerReponses(const QString& variableId) {
  int n = 0;
  return ecrire([&](FichierProjet& f) { n = f.importerReponsesOuvertes(variableId); }, {.tout = true}) ? n : 0;
}

bool CodageEtat::nouveauCode(const QString& nom, const std::optional<QString>& parentId, bool coderSelection) {
  QString id;
  if (!ecrire([&](FichierProjet& f) { id = f.ajouterCode(nom, parentId).id; }, {.codes = true})) return false;
  return coderSelection ? coderAvec(id) : true;
}

bool CodageEtat::coderAvec(const QString& codeId) {
  if (!choisi_ || !selection_) return false;
  const QString documentId = *choisi_;
  const SelectionTexte s = *selection_;
  return ecrire(
      [&](FichierProjet& f) {
        const Passage p = f.coder(codeId, s.debut, documentId, s.fin);
        selection_.reset();
        passageMontre_ = p.id;
      },
      {.passagesDe = documentId});
}

bool CodageEtat::decoder(const QString& passageId) {
  const auto p = std::find_if(passages_.cbegin(), passages_.cend(), [&](const Passage& x) { return x.id == passageId; });
  Relecture quoi{.tout = p == passages_.cend(), .memo = passageId};
  if (p != passages_.cend()) quoi.passagesDe = p->documentId;
  return ecrire([&](FichierProjet& f) { f.decoder(passageId); }, quoi);
}

bool CodageEtat::ecrireMemo(const QString& passageId, const QString& texte) {
  if (importEnCours_) {
    // The import holds the file: the memo is written once it ends, as typed
    // last, instead of being refused while the person is typing it.
    memosEnAttente_->insert(passageId, texte);
    return true;
  }
  if (texte.trimmed() == memos_.value(passageId)) return true;
  return ecrire([&](FichierProjet& f) { f.definirMemo(cibleCodage, passageId, texte.trimmed()); },
                {.memo = passageId});
}

bool CodageEtat::supprimerCode(const QString& codeId) {
  // Its children move up and its own passages go with their memos.
  return ecrire([&](FichierProjet& f) { f.supprimerCode(codeId); },
                {.codes = true, .passagesSansCode = codeId, .memos = true});
}

bool CodageEtat::supprimerDocument(const QString& documentId) {
  return ecrire([&](FichierProjet& f) { f.supprimerDocument(documentId); },
                {.document = documentId, .passagesDe = documentId, .memos = true});
}

bool CodageEtat::marquerRelu(const QString& documentId, bool relu) {
  return ecrire(
      [&](FichierProjet& f) { f.corrigerDocument(documentId, relu ? QStringLiteral("relu") : QStringLiteral("brut")); },
      {.document = documentId});
}

namespace {

// What the import's worker gives back: the counts, the corpus read after
// them, what it learnt of the file, and how it failed.
struct ImportFait {
  std::optional<ResultatImportQda> compte;
  CodageEtat::CorpusLu lu;
  bool echec = false;            // the file could not be opened or written
  std::exception_ptr refus;      // a refusal of the store, or an error of another kind
  MemoireProjets memoire;
};

ImportFait importerAilleurs(QString chemin, ProjetQda projet, MemoireProjets memoire) {
  ImportFait fait;
  {
    const MemoireProjets::Portee portee(memoire);
    try {
      FichierProjet::avec(chemin, [&](FichierProjet& f) { fait.compte = f.importerQda(projet); });
      fait.lu = CodageEtat::lireCorpus(chemin);
    } catch (const ErreurProjet& e) {
      if (e.raison() == RaisonErreurProjet::valeurInvalide) fait.refus = std::current_exception();
      else fait.echec = true;
    } catch (const sqlite::ErreurSqlite&) {
      fait.echec = true;
    } catch (const std::filesystem::filesystem_error&) {
      fait.echec = true;
    } catch (...) {
      fait.refus = std::current_exception();
    }
  }
  fait.memoire = std::move(memoire);
  return fait;
}

// One import of a file under way, from its start to the end of its
// coroutine: the screens opened on the file meanwhile read it once no
// import of it is left.
struct ImportDuFichier {
  QString cle;
  const TravailEnCours travail;  // the window stays open meanwhile
  explicit ImportDuFichier(QString c) : cle(std::move(c)) { ++importsEnCours().nombre[cle]; }
  ImportDuFichier(const ImportDuFichier&) = delete;
  ImportDuFichier& operator=(const ImportDuFichier&) = delete;
  ~ImportDuFichier() {
    if (--importsEnCours().nombre[cle] > 0) return;
    importsEnCours().nombre.remove(cle);
    const QList<QPointer<CodageEtat>> attentes = importsEnCours().attentes.values(cle);
    importsEnCours().attentes.remove(cle);
    for (const QPointer<CodageEtat>& etat : attentes)
      if (etat) etat->lireApresImport();
  }
};

// The memos typed during an import whose screen has closed since, written
// all the same; what the file would not take (a memo the store refuses, or
// all that were left when the file failed) comes back, to be told.
struct MemosEcrits {
  QStringList nonEcrits;
  MemoireProjets memoire;
};

MemosEcrits ecrireMemosAilleurs(QString chemin, QHash<QString, QString> memos, MemoireProjets memoire) {
  MemosEcrits fait;
  {
    const MemoireProjets::Portee portee(memoire);
    QSet<QString> ecrits;
    try {
      FichierProjet::avec(chemin, [&](FichierProjet& f) {
        for (auto it = memos.cbegin(); it != memos.cend(); ++it) {
          try {
            f.definirMemo(cibleCodage, it.key(), it.value());
            ecrits.insert(it.key());
          } catch (const ErreurProjet& e) {
            if (e.raison() != RaisonErreurProjet::valeurInvalide) throw;
          }
        }
      });
    } catch (const std::exception&) {
      // The file failed: what was not written is told with the rest.
    }
    for (auto it = memos.cbegin(); it != memos.cend(); ++it)
      if (!ecrits.contains(it.key()) && !it.value().trimmed().isEmpty()) fait.nonEcrits << it.value().trimmed();
  }
  fait.memoire = std::move(memoire);
  return fait;
}

}  // namespace

QCoro::Task<std::optional<ResultatImportQda>> CodageEtat::importerQda(ProjetQda projet) {
  if (importEnCours_) {
    dire(texteIu("Un import est en cours. Réessayez une fois qu'il sera terminé.",
                 "An import is under way. Try again once it is done."));
    co_return std::nullopt;
  }
  importEnCours_ = true;
  QPointer<CodageEtat> moi(this);
  // Held here too: the state may go before the import ends.
  const std::shared_ptr<QHash<QString, QString>> enAttente = memosEnAttente_;
  const QString chemin = chemin_;
  // Released on every way out, once the memos typed during it are written too.
  const ImportDuFichier enCours(cleFichier(chemin));
  const ImportFait fait =
      co_await QtConcurrent::run(travailleurs::pool(), &importerAilleurs, chemin, std::move(projet),
                                 MemoireProjets::copie());
  MemoireProjets::courante().reprendre(fait.memoire);
  if (!moi) {
    if (!enAttente->isEmpty()) {
      const MemosEcrits memos = co_await QtConcurrent::run(travailleurs::pool(), &ecrireMemosAilleurs, chemin,
                                                           std::exchange(*enAttente, {}), MemoireProjets::copie());
      MemoireProjets::courante().reprendre(memos.memoire);
      if (!memos.nonEcrits.isEmpty() && memos_non_ecrits::signaler()) memos_non_ecrits::signaler()(memos.nonEcrits);
    }
    co_return std::nullopt;
  }
  importEnCours_ = false;
  if (fait.refus) {
    ecrireMemosEnAttente();
    std::rethrow_exception(fait.refus);
  }
  if (fait.echec) {
    signalerEchec();
    ecrireMemosEnAttente();
    co_return std::nullopt;
  }
  prendre(fait.lu);
  // After the lists of the import are taken, so that they hold these memos.
  ecrireMemosEnAttente();
  co_return fait.compte;
}

void CodageEtat::ecrireMemosEnAttente() {
  const QHash<QString, QString> enAttente = std::exchange(*memosEnAttente_, {});
  for (auto it = enAttente.cbegin(); it != enAttente.cend(); ++it) {
    try {
      ecrireMemo(it.key(), it.value());
    } catch (const ErreurProjet& e) {
      // A memo the store refuses: said, and the others are written.
      if (e.raison() != RaisonErreurProjet::valeurInvalide) throw;
      dire(e.message());
    }
  }
}

std::optional<QByteArray> CodageEtat::exporterQda() {
  if (std::all_of(documents_.cbegin(), documents_.cend(), [](const DocumentCorpus& d) { return d.texte.isEmpty(); }))
    return std::nullopt;
  QByteArray octets;
  const bool lu = essayer([&octets](FichierProjet& f) {
    octets = refi_qda::ecrireQdpx(f);
  });
  if (!lu) return std::nullopt;
  return octets;
}

}  // namespace tessamuro
