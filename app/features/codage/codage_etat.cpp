#include "features/codage/codage_etat.h"

#include "l10n/texte_iu.h"
#include "projet/base_sqlite.h"
#include "projet/fichier_projet.h"
#include "projet/memoire_projets.h"
#include "qualitatif/analyse_corpus.h"
#include "qualitatif/refi_qda.h"
#include "systeme/textes.h"

#include <QPointer>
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

}  // namespace

CodageEtat::CodageEtat(QString chemin, QObject* parent) : QObject(parent), chemin_(std::move(chemin)) { relire(); }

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
  if (lu.documents) documents_ = std::move(*lu.documents);
  if (lu.codes) codes_ = std::move(*lu.codes);
  if (lu.passages) passages_ = std::move(*lu.passages);
  if (lu.memos) memos_ = std::move(*lu.memos);
  echec_ = lu.echec;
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
  QList<Passage> liste;
  if (!choisi_) return liste;
  for (const Passage& p : passages_)
    if (p.documentId == *choisi_) liste.append(p);
  return liste;
}

std::optional<QString> CodageEtat::texteSelectionne() const {
  const auto d = document();
  if (!d || !selection_ || selection_->fin > d->texte.size()) return std::nullopt;
  return d->texte.mid(selection_->debut, selection_->fin - selection_->debut);
}

std::optional<CodeTheme> CodageEtat::code(const QString& id) const {
  for (const CodeTheme& c : codes_)
    if (c.id == id) return c;
  return std::nullopt;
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

bool CodageEtat::ecrire(const std::function<void(FichierProjet&)>& changement) {
  if (!essayer(changement)) return false;
  relire();
  return true;
}

bool CodageEtat::ajouterDocument(const QString& texte, const QString& titre) {
  std::optional<QString> nouveau;
  const bool ok = ecrire([&](FichierProjet& f) {
    nouveau = f.ajouterDocument(texte.trimmed(), titre).id;
    // Chosen before the reading that follows, so that it notifies once.
    choisi_ = nouveau;
    selection_.reset();
    passageMontre_.reset();
    message_.reset();
  });
  return ok;
}

int CodageEtat::importerReponses(const QString& variableId) {
  int n = 0;
  return ecrire([&](FichierProjet& f) { n = f.importerReponsesOuvertes(variableId); }) ? n : 0;
}

bool CodageEtat::nouveauCode(const QString& nom, const std::optional<QString>& parentId, bool coderSelection) {
  QString id;
  if (!ecrire([&](FichierProjet& f) { id = f.ajouterCode(nom, parentId).id; })) return false;
  return coderSelection ? coderAvec(id) : true;
}

bool CodageEtat::coderAvec(const QString& codeId) {
  if (!choisi_ || !selection_) return false;
  const QString documentId = *choisi_;
  const SelectionTexte s = *selection_;
  return ecrire([&](FichierProjet& f) {
    const Passage p = f.coder(codeId, s.debut, documentId, s.fin);
    selection_.reset();
    passageMontre_ = p.id;
  });
}

bool CodageEtat::decoder(const QString& passageId) {
  return ecrire([&](FichierProjet& f) { f.decoder(passageId); });
}

bool CodageEtat::ecrireMemo(const QString& passageId, const QString& texte) {
  if (texte.trimmed() == memos_.value(passageId)) return true;
  return ecrire([&](FichierProjet& f) { f.definirMemo(cibleCodage, passageId, texte.trimmed()); });
}

bool CodageEtat::supprimerCode(const QString& codeId) {
  return ecrire([&](FichierProjet& f) { f.supprimerCode(codeId); });
}

bool CodageEtat::supprimerDocument(const QString& documentId) {
  return ecrire([&](FichierProjet& f) { f.supprimerDocument(documentId); });
}

bool CodageEtat::marquerRelu(const QString& documentId, bool relu) {
  return ecrire([&](FichierProjet& f) {
    f.corrigerDocument(documentId, relu ? QStringLiteral("relu") : QStringLiteral("brut"));
  });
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

}  // namespace

QCoro::Task<std::optional<ResultatImportQda>> CodageEtat::importerQda(ProjetQda projet) {
  if (importEnCours_) {
    dire(texteIu("Un import est en cours. Réessayez une fois qu'il sera terminé.",
                 "An import is under way. Try again once it is done."));
    co_return std::nullopt;
  }
  importEnCours_ = true;
  QPointer<CodageEtat> moi(this);
  const ImportFait fait =
      co_await QtConcurrent::run(&importerAilleurs, chemin_, std::move(projet), MemoireProjets::copie());
  MemoireProjets::courante().reprendre(fait.memoire);
  if (!moi) co_return std::nullopt;
  importEnCours_ = false;
  if (fait.refus) std::rethrow_exception(fait.refus);
  if (fait.echec) {
    signalerEchec();
    co_return std::nullopt;
  }
  prendre(fait.lu);
  co_return fait.compte;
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
