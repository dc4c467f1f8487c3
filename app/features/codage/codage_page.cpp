/*
 * Holds the wording rules and the modal dialogs of the screen where passages of interview texts
 * receive codes. The upper half is functions that turn codes, passages, documents and data tables
 * into labels, reports, selections and cross tables. The lower half is coroutines: a dialog is
 * built, awaited through `ouvrir`, and the choice made in it is then applied to the `CodageEtat`,
 * which also carries messages back through `dire`. That state can disappear during a wait, so it
 * is held by `QPointer` and checked again afterwards. Heavy reading of files runs on a worker pool
 * and returns a small result struct.
 */
#include "features/codage/codage_page.h"

#include "appareil.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_qualitatif.h"
#include "design/dialogue.h"
#include "design/disposition.h"
#include "design/feuille.h"
#include "design/liste_longue.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/tableau.h"
#include "features/codage/codage_etat.h"
#include "features/graphique/graphique_page.h"
#include "features/ia/redaction_ia.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/erreur_projet.h"
#include "projet/projet_qda.h"
#include "qualitatif/corpus.h"
#include "qualitatif/refi_qda.h"
#include "systeme/choix_fichier.h"
#include "systeme/limites_import.h"
#include "projet/noms_variables.h"
#include "systeme/travailleurs.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QSet>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <vector>

namespace tessamuro::codage_page {

namespace {

using disposition::colonne;
using disposition::couche;

QString cite(const QString& t) { return QStringLiteral("« ") + t + QStringLiteral(" »"); }

// The object name gives the button a stable handle that does not change with the language of its
// label. An empty icon name leaves the button without one.
TmBouton* bouton(const QString& nom, const QString& libelle, TmGenreBouton genre, std::function<void()> action,
                 const QString& icone = {}) {
  auto* b = new TmBouton(libelle, genre);
  b->setObjectName(nom);
  if (!icone.isEmpty()) b->setIcone(icone);
  b->setAction(std::move(action));
  return b;
}

// Closing this way rejects the dialog, so `ouvrir` gives false and the caller applies nothing.
TmBouton* fermer(QDialog* d, const QString& libelle) {
  return bouton(QStringLiteral("fermer"), libelle, TmGenreBouton::discret, [d] { d->reject(); });
}
TmBouton* annuler(QDialog* d) { return fermer(d, texteIu("Annuler", "Cancel")); }

TmTexte* petit(const QString& texte, const QString& nom = {}) {
  auto* t = new TmTexte(texte, TmTypo::legende, TmCouleur::onSurfaceVariant);
  if (!nom.isEmpty()) t->setObjectName(nom);
  return t;
}

// Opens the dialog, waits for it to close, and lets it go.
QCoro::Task<bool> ouvrir(TmDialogue* d) {
  // The dialog can be destroyed together with its parent while this coroutine is suspended, hence
  // the guarded pointer. `deleteLater` leaves the deletion to the event loop, so a click handler
  // of the dialog that is still on the stack can finish first.
  QPointer<TmDialogue> garde(d);
  const bool accepte = co_await TmDialogue::attendre(d);
  if (garde) garde->deleteLater();
  co_return accepte;
}

// Turns a kind key and a count into a phrase in the interface language. Only 1 takes the singular:
// "audio" with 3 gives "3 audio recordings" in English, and with 1 "1 audio recording".
QString nonRepris(const QString& genre, qint64 n) {
  const bool un = n == 1;
  const auto nom = [&](const char* frUn, const char* frPl, const char* enUn, const char* enPl) {
    return QString::number(n) + QLatin1Char(' ') + (un ? texteIu(frUn, enUn) : texteIu(frPl, enPl));
  };
  if (genre == QLatin1String("image")) return nom("image", "images", "picture", "pictures");
  if (genre == QLatin1String("pdf")) return nom("document PDF", "documents PDF", "PDF document", "PDF documents");
  if (genre == QLatin1String("audio"))
    return nom("enregistrement audio", "enregistrements audio", "audio recording", "audio recordings");
  if (genre == QLatin1String("video")) return nom("vidéo", "vidéos", "video", "videos");
  if (genre == QLatin1String("externe"))
    return nom("texte absent du fichier", "textes absents du fichier", "text missing from the file",
               "texts missing from the file");
  if (genre == QLatin1String("variable")) return nom("variable", "variables", "variable", "variables");
  if (genre == QLatin1String("cas")) return nom("cas", "cas", "case", "cases");
  if (genre == QLatin1String("ensemble")) return nom("ensemble", "ensembles", "set", "sets");
  if (genre == QLatin1String("note")) return nom("note", "notes", "note", "notes");
  if (genre == QLatin1String("description"))
    return nom("description", "descriptions", "description", "descriptions");
  if (genre == QLatin1String("code_sans_nom"))
    return nom("code sans nom", "codes sans nom", "code without a name", "codes without a name");
  if (genre == QLatin1String("code_sans_identifiant"))
    return nom("code sans identifiant", "codes sans identifiant", "code without an identifier",
               "codes without an identifier");
  if (genre == QLatin1String("sous_code"))
    return nom("sous-code d'un code écarté", "sous-codes de codes écartés", "sub-code of a code left out",
               "sub-codes of codes left out");
  if (genre == QLatin1String("codage_code_ecarte"))
    return nom("codage d'un code écarté", "codages de codes écartés", "coding with a code left out",
               "codings with codes left out");
  if (genre == QLatin1String("codage_sans_code"))
    return nom("codage d'un code absent du fichier", "codages de codes absents du fichier",
               "coding with a code missing from the file", "codings with codes missing from the file");
  if (genre == QLatin1String("selection_hors_texte"))
    return nom("sélection hors de son texte", "sélections hors de leur texte", "selection outside its text",
               "selections outside their text");
  if (genre == QLatin1String("selection_vide"))
    return nom("sélection vide", "sélections vides", "empty selection", "empty selections");
  if (genre == QLatin1String("selection_inversee"))
    return nom("sélection inversée", "sélections inversées", "reversed selection", "reversed selections");
  // Any key not matched above ends up here and is reported as a link, so a new kind needs its own
  // line before this one.
  return nom("lien", "liens", "link", "links");
}

// The kinds of items a file holds broken, which no program could take in
// as they are, apart from those Tessamuro does not handle yet.
bool estEcarte(const QString& genre) {
  // The keys must be spelled as in `nonRepris`. A kind missing from this set is reported as not
  // handled yet rather than as left out because of the file.
  static const QSet<QString> ecartes = {
      QStringLiteral("code_sans_nom"),      QStringLiteral("code_sans_identifiant"), QStringLiteral("sous_code"),
      QStringLiteral("codage_code_ecarte"), QStringLiteral("codage_sans_code"),      QStringLiteral("selection_hors_texte"),
      QStringLiteral("selection_vide"),     QStringLiteral("selection_inversee")};
  return ecartes.contains(genre);
}

}  // namespace

// --- Rules ---------------------------------------------------------------------------------------

bool estTranscription(const DocumentCorpus& d) {
  // A translation follows the same rules as a transcript, including the raw or reviewed status
  // shown by `statut`.
  return d.genre == QLatin1String("transcription") || d.genre == QLatin1String("traduction");
}

QString statut(const DocumentCorpus& d) {
  if (!estTranscription(d)) return texteIu("Texte", "Text");
  // Only the exact value "relu" counts as reviewed; an empty or unknown status reads as raw.
  return d.statut == QLatin1String("relu") ? texteIu("Transcription relue", "Reviewed transcript")
                                           : texteIu("Transcription brute", "Raw transcript");
}

// Maps code ids to display names. A name held by one code stays as it is; a name shared by several
// gets its path of themes, outermost first. With "Fatigue" under "Travail" and another "Fatigue"
// under "Santé", the labels are "Fatigue (Travail)" and "Fatigue (Santé)".
QHash<QString, QString> nomsDesCodes(const QList<CodeTheme>& codes) {
  QHash<QString, int> parNom;
  QStringList cles;
  parNom.reserve(codes.size());
  cles.reserve(codes.size());
  bool homonymes = false;
  for (const CodeTheme& c : codes) {
    // Names are compared without outer spaces or case, so "Fatigue" and " fatigue" count as the
    // same name. The keys keep the order of `codes`, which lets the second loop find them by
    // index.
    cles.append(c.nom.trimmed().toLower());
    // The flag turns true as soon as one key is counted a second time; without any shared name,
    // the index of parents below is never filled.
    homonymes |= ++parNom[cles.back()] > 1;
  }
  // The codes by id, only for the paths of names given twice.
  QHash<QString, const CodeTheme*> parId;
  // The stored pointers aim into `codes`, which this function does not alter, so they hold until
  // it returns.
  if (homonymes) {
    parId.reserve(codes.size());
    for (const CodeTheme& c : codes) parId.insert(c.id, &c);
  }
  QHash<QString, QString> noms;
  noms.reserve(codes.size());
  for (qsizetype i = 0; i < codes.size(); ++i) {
    const CodeTheme& c = codes[i];
    QStringList themes;
    if (homonymes && parNom.value(cles[i]) > 1) {
      // Starting with the code's own id also stops a code that is its own parent. A parent id that
      // is not in the list ends the path too.
      QSet<QString> vus{c.id};  // a loop of parents ends the path
      for (auto parent = c.parentId; parent && parId.contains(*parent) && !vus.contains(*parent);
           parent = parId.value(*parent)->parentId) {
        vus.insert(*parent);
        // The walk goes from the nearest parent upwards, so prepending puts the outermost theme
        // first.
        themes.prepend(parId.value(*parent)->nom);
      }
    }
    // A shared name without a known parent has no path to show and keeps its bare name, without
    // empty brackets.
    noms.insert(c.id, themes.isEmpty() ? c.nom : c.nom + QStringLiteral(" (") + themes.join(QStringLiteral(" › ")) + u')');
  }
  return noms;
}

// Gives for example "Fatigue, 2 passages". The word is spelled alike in French and English, so
// only the zero case needs a translation.
QString annonceCode(const QString& nom, int nombre) {
  const QString n = nombre == 0   ? texteIu("aucun passage", "no passage")
                    : nombre == 1 ? QStringLiteral("1 passage")
                                  : QStringLiteral("%1 passages").arg(nombre);
  return nom + QStringLiteral(", ") + n;
}

// Counts the passages per code first, then applies the same choice as the overload that receives
// the counts ready made.
QList<CodeTheme> codesProposes(const QList<CodeTheme>& codes, const QList<Passage>& passages) {
  return codesProposes(codes, corpus::effectifsDesCodes(codes, passages));
}

// Picks at most four codes to offer, among those that no other code names as its parent. With
// leaves A, B and C used 2, 5 and 2 times, the result is B, A, C.
QList<CodeTheme> codesProposes(const QList<CodeTheme>& codes, const QHash<QString, int>& effectifs) {
  QSet<QString> parents;
  for (const CodeTheme& c : codes)
    if (c.parentId) parents.insert(*c.parentId);
  // (count, rank) of each leaf: the largest counts first, ties in the
  // codes' order; only the first four are sorted.
  std::vector<std::pair<int, qsizetype>> feuilles;
  // The count is negated so that the ascending order of pairs puts the largest first; the index
  // then settles ties. A code absent from `effectifs` counts as 0 and can still be offered when
  // few codes exist.
  for (qsizetype i = 0; i < codes.size(); ++i)
    if (!parents.contains(codes[i].id)) feuilles.emplace_back(-effectifs.value(codes[i].id), i);
  // Capping by the number of leaves keeps the middle iterator of `partial_sort` within the range,
  // also when there is no leaf at all.
  const size_t gardees = std::min<size_t>(4, feuilles.size());
  std::partial_sort(feuilles.begin(), feuilles.begin() + long(gardees), feuilles.end());
  QList<CodeTheme> proposes;
  for (size_t k = 0; k < gardees; ++k) proposes.append(codes[feuilles[k].second]);
  return proposes;
}

// Finds the innermost passage at position `p`. With passages 0 to 50 and 10 to 20, position 12
// gives the second one. The end is excluded, so position 20 gives the first. Of two passages with
// equal length, the earlier in the list wins.
std::optional<QString> passageTouche(const QList<Passage>& passages, qint64 p) {
  const Passage* meilleur = nullptr;
  for (const Passage& x : passages)
    if (x.debut <= p && p < x.fin && (!meilleur || x.fin - x.debut < meilleur->fin - meilleur->debut))
      meilleur = &x;
  if (!meilleur) return std::nullopt;
  return meilleur->id;
}

QString titreDeFichier(const QString& nom) {
  const qsizetype point = nom.lastIndexOf(QLatin1Char('.'));
  // Only the last extension goes: "entretien.final.docx" becomes "entretien.final". Requiring a
  // dot after position 0 keeps a name such as ".txt" whole instead of giving an empty title, and
  // also covers a name without a dot, where the index is -1.
  return point > 0 ? nom.left(point) : nom;
}

// Cuts the passage out of its document and tolerates bounds that no longer fit the text. For a
// text of 10 characters, a passage from 8 to 15 gives the last two, and one from 12 to 15 gives an
// empty string.
QString texteDuPassage(const DocumentCorpus& document, const Passage& passage) {
  const qint64 longueur = document.texte.size();
  const qint64 fin = std::clamp<qint64>(passage.fin, 0, longueur);
  // The end is clamped before the start because it serves as the upper bound here; the length
  // passed to `mid` can then never be negative.
  const qint64 debut = std::clamp<qint64>(passage.debut, 0, fin);
  return document.texte.mid(debut, fin - debut);
}

// The instruction stays in French whatever the interface language, since it does not go through
// `texteIu`.
QString consigneMemo() {
  return QStringLiteral(
      "Écris le mémo analytique de ce passage codé, comme le ferait un chercheur en analyse qualitative : ce que "
      "dit le passage, pourquoi il relève de ce code, ce qu'il apporte ou nuance par rapport aux autres passages du "
      "même code, et une piste d'interprétation prudente. Cite l'extrait entre guillemets si utile. 60 à 150 mots, "
      "sans juger la personne.");
}

// Collects what the writing aid needs for one memo: the passage, its code and theme, and the text
// of the other passages under the same code, against which the memo is asked to compare it.
QString contexteDuMemo(const CodageEtat& etat, const Passage& passage, const CodeTheme& code,
                       const QString& nomProjet) {
  QHash<QString, const DocumentCorpus*> documents;
  // Indexing the documents once avoids searching the whole list again for each passage. The
  // entries are pointers, so this index must not outlive the state's list.
  for (const DocumentCorpus& d : etat.documents()) documents.insert(d.id, &d);
  const auto texte = [&](const Passage& p) {
    const DocumentCorpus* d = documents.value(p.documentId);
    return d ? texteDuPassage(*d, p) : QString();
  };
  QStringList autres;
  for (const Passage& p : etat.passages()) {
    // The passage being written about is passed separately below; keeping it here would present it
    // as one of its own comparisons.
    if (p.codeId != code.id || p.id == passage.id) continue;
    const QString t = texte(p);
    // Blank texts are dropped, which also covers a passage whose document is not found, since the
    // helper returns an empty string for it.
    if (!t.trimmed().isEmpty()) autres << t;
  }
  const DocumentCorpus* document = documents.value(passage.documentId);
  // Only the direct parent is looked up. A code at the top level, or whose parent is not found,
  // gives an empty theme name.
  const std::optional<CodeTheme> theme = code.parentId ? etat.code(*code.parentId) : std::nullopt;
  return redaction_ia::contexteMemo(autres, code.nom, code.description, document ? document->titre : QString(),
                                    texte(passage), nomProjet, theme ? theme->nom : QString());
}

// Lists the variables of type "texte", whose answers can become documents. A null table gives an
// empty list, so callers need no test of their own.
QList<Variable> questionsOuvertes(const Tableau* tableau) {
  QList<Variable> r;
  if (!tableau) return r;
  for (const Variable& v : tableau->variables())
    if (v.type == QLatin1String("texte")) r.append(v);
  return r;
}

// Keeps the single-choice variables with at least two categories, since one column alone would
// compare nothing. Categories marked as non-response count towards the two here, although
// `croiserAvec` makes no column of them. A null table gives an empty list.
QList<Variable> variablesDeProfil(const Tableau* tableau) {
  QList<Variable> r;
  if (!tableau) return r;
  for (const Variable& v : tableau->variables())
    if (v.type == QLatin1String("choix_unique") && v.modalites.size() >= 2) r.append(v);
  return r;
}

// Prepares the two inputs the cross table depends on, the category of each respondent and the
// ordered list of columns, then leaves the counting to `corpus::croiser`.
Croisement croiserAvec(const CodageEtat& etat, const Tableau& tableau, const Variable& variable) {
  QHash<QString, QString> profil;
  for (const Ligne& ligne : tableau.lignes()) {
    const ValeurDonnee& valeur = ligne.valeur(variable.id);
    // A respondent with a missing answer gets no entry at all, rather than an entry with an empty
    // category.
    if (tableau.manquante(variable, valeur)) continue;
    // If two rows carry the same respondent id, the later one replaces the earlier.
    profil.insert(ligne.repondant().id, tableau.texte(variable, valeur));
  }
  QStringList modalites;
  for (const Modalite& m : variable.modalites)
    if (!m.nonReponse) modalites << tableau.texte(variable, ValeurDonnee(m.code));
  return corpus::croiser(etat.codes(), etat.documents(), modalites, etat.passages(), profil);
}

QString enteteCroisement(const QString& modalite, int effectif) {
  return QStringLiteral("%1 (n = %2)").arg(modalite).arg(effectif);
}

// The number outside the brackets counts people and the one inside counts passages: 3 people with
// 5 passages between them give "3 (5)".
QString celluleCroisement(int repondants, int passages) { return QStringLiteral("%1 (%2)").arg(repondants).arg(passages); }

// Expects at least 1: the cross table dialog shows this alert only when its count is above zero.
QString alerteHorsProfil(int n) {
  if (n == 1)
    return texteIu("1 document n'est rattaché à aucune personne du questionnaire : il n'est pas compté.",
                   "1 document is not linked to any respondent: it is not counted.");
  return texteIu("%1 documents ne sont rattachés à aucune personne du questionnaire : ils ne sont pas comptés.",
                 "%1 documents are not linked to any respondent: they are not counted.")
      .arg(n);
}

// Zero has its own sentence because importing the same question again can add nothing, which is a
// normal outcome and not a failure.
QString reponsesImportees(int n) {
  if (n == 0) return texteIu("Aucune réponse nouvelle à importer.", "No new answer to import.");
  if (n == 1) return texteIu("1 réponse importée dans le corpus.", "1 answer imported into the corpus.");
  return texteIu("%1 réponses importées dans le corpus.", "%1 answers imported into the corpus.").arg(n);
}

QString passagesTrouves(int n) {
  if (n == 0) return texteIu("Aucun passage trouvé", "No passage found");
  if (n == 1) return texteIu("1 passage trouvé", "1 passage found");
  return texteIu("%1 passages trouvés", "%1 passages found").arg(n);
}

// Writes the summary of an import, followed by up to two sentences about what did not come in.
// With 2 of "pdf" and 1 of "sous_code", the PDF documents are listed as not handled yet and the
// sub-code as left out because of the file. An empty group adds no sentence.
QString rapportImportQda(const ResultatImportQda& r, const QList<std::pair<QString, qint64>>& laisses) {
  QString texte = AppLocalizations::of().codageQdaImporte(r.documents, r.codes, r.passages);
  QStringList nonGeres, ecartes;
  // The conditional expression picks the list itself, so the phrase is appended to one of the two
  // and keeps the order of `laisses` within it.
  for (const auto& [genre, n] : laisses) (estEcarte(genre) ? ecartes : nonGeres) << nonRepris(genre, n);
  if (!nonGeres.isEmpty())
    texte += QLatin1Char(' ') +
             texteIu("Non repris, car Tessamuro ne les gère pas encore : ",
                     "Not imported, because Tessamuro does not handle them yet: ") +
             nonGeres.join(QStringLiteral(", ")) + QLatin1Char('.');
  if (!ecartes.isEmpty())
    texte += QLatin1Char(' ') +
             texteIu("Écartés, car incomplets ou incohérents dans le fichier : ",
                     "Left out, because the file holds them incomplete or inconsistent: ") +
             ecartes.join(QStringLiteral(", ")) + QLatin1Char('.');
  return texte;
}

// The base name goes through the chart page's file name function, so the naming rule is kept in
// one place.
QString nomExport(const QString& nomProjet) { return graphique_page::nomDeFichier(nomProjet) + QStringLiteral(".qdpx"); }

QString texteEchec() {
  return texteIu("Le corpus n'a pas pu être lu ou enregistré.", "The corpus could not be read or saved.");
}

// Serves as guidance and also as the reply of `coderLePassage` when nothing is selected.
QString texteAide() {
  return texteIu(
      "Sélectionnez un passage du texte pour le coder. Touchez un passage surligné pour voir son code et son mémo.",
      "Select a passage of the text to code it. Tap a highlighted passage to see its code and memo.");
}

// Shared by the document and the project imports. The limits are written out in the sentence, so
// changing the import bounds means changing both languages here as well.
QString texteTropVolumineux() {
  return texteIu(
      "Ce fichier est trop volumineux : Tessamuro importe des fichiers de 100 Mo au plus, dont aucune partie ne "
      "dépasse 200 Mo une fois décompressée. Réduisez-le ou découpez-le, puis réessayez.",
      "This file is too large: Tessamuro imports files of up to 100 MB, none of whose parts exceeds 200 MB once "
      "uncompressed. Make it smaller or split it, then try again.");
}

// --- Dialogs -------------------------------------------------------------------------------------

namespace {

// A document file read on a worker: its text, or which refusal to say.
struct DocumentLu {
  // No value means the file could not be read, while an empty string means it was read and holds
  // no text. The dialog words the two cases differently.
  std::optional<QString> texte;
  bool tropVolumineux = false;
};

// Runs on a worker thread, so it touches no widget and takes its arguments by value. It returns
// failures as data, which spares the waiting coroutine from handling exceptions.
DocumentLu lireDocumentAilleurs(QString nom, QByteArray octets) {
  DocumentLu lu;
  // Handlers are tried in order: the size refusal comes first to set its flag, and the general one
  // leaves the result empty, which the caller reads as an unreadable file.
  try {
    lu.texte = corpus::lireDocument(nom, octets);
  } catch (const ErreurTailleImport&) {
    lu.tropVolumineux = true;
  } catch (const std::exception&) {
  }
  return lu;
}

}  // namespace

// Asks before something is removed. It gives true only through the "Remove" button. The strings
// are taken by value because the coroutine keeps using its own copies after the caller's
// temporaries are gone.
QCoro::Task<bool> confirmer(QWidget* contexte, QString message, QString titre) {
  auto* d = new TmDialogue(titre, new TmTexte(message, TmTypo::corps, TmCouleur::onSurface), contexte);
  d->setObjectName(QStringLiteral("confirmer"));
  d->setActions({annuler(d), bouton(QStringLiteral("retirer"), texteIu("Retirer", "Remove"),
                                    TmGenreBouton::principal, [d] { d->accept(); })});
  co_return co_await ouvrir(d);
}

// Adds one document from pasted text or from a file. A chosen file only fills the fields; nothing
// enters the corpus until "Add" is pressed. The dialog can also hand over to the import of
// open-ended answers.
QCoro::Task<> ajouterDocument(QWidget* contexte, CodageEtat& etat, ChoixFichier choisir, QList<Variable> questions) {
  QPointer<CodageEtat> garde(&etat);
  auto* d = new TmDialogue(texteIu("Ajouter un texte", "Add a text"), nullptr, contexte);
  d->setObjectName(QStringLiteral("dialogue-document"));
  // The text controllers are children of the dialog and go with it, so they may be read only while
  // it exists.
  auto* titre = new TmControleurTexte({}, d);
  auto* texte = new TmControleurTexte({}, d);
  auto* corps = colonne(TmEcart::moyen);
  auto* champTitre = new TmChamp(texteIu("Titre du document", "Document title"), titre);
  champTitre->setObjectName(QStringLiteral("titre"));
  champTitre->setLibelleAuDessus(true);
  auto* champTexte = new TmChamp(texteIu("Texte", "Text"), texte);
  champTexte->setObjectName(QStringLiteral("texte"));
  champTexte->setLibelleAuDessus(true);
  champTexte->setLignes(8);
  champTexte->setAide(texteIu("Collez ici le texte de l'entretien. Il ne pourra plus être modifié ensuite : les "
                              "passages codés y sont repérés par leur position.",
                              "Paste the interview text here. It cannot be edited afterwards: coded passages are "
                              "located by their position."));
  couche(corps)->addWidget(champTitre);
  couche(corps)->addWidget(champTexte);
  QPointer<TmDialogue> dialogue(d);
  auto* fichier = bouton(QStringLiteral("fichier"),
                         texteIu("Choisir un fichier texte, Word ou PDF", "Choose a text, Word or PDF file"),
                         TmGenreBouton::discret, [] {}, QStringLiteral("upload_file"));
  fichier->setAction([dialogue, choisir, titre, texte, champTitre, champTexte]() {
    // The coroutine receives everything as parameters and captures nothing. Parameters are copied
    // into its frame, whereas captures would stay in the lambda object, which is gone once this
    // call returns at the first wait.
    [](QPointer<TmDialogue> dialogue, ChoixFichier choisir, TmControleurTexte* titre, TmControleurTexte* texte,
       TmChamp* champTitre, TmChamp* champTexte) -> QCoro::Task<> {
      const auto choix = co_await choix_fichier::attendre(dialogue, choisir, {.tropGros = texteTropVolumineux()});
      // No result, or a result without a chosen file, ends quietly and leaves the fields as they
      // were. A refusal is shown under the text field, and the dialog stays open for another try.
      if (!choix) co_return;
      if (choix->refus) {
        champTexte->setErreur(*choix->refus);
        co_return;
      }
      const std::optional<FichierChoisi>& f = choix->choisi;
      if (!f) co_return;
      // On a worker: a PDF or a Word file refused at its bounds takes its
      // time there while the window goes on.
      const DocumentLu document =
          co_await QtConcurrent::run(travailleurs::pool(), &lireDocumentAilleurs, f->nom, f->octets);
      // The user may have closed the dialog while the worker was reading; its fields and
      // controllers would be gone with it.
      if (!dialogue) co_return;
      if (document.tropVolumineux) {
        champTexte->setErreur(texteTropVolumineux());
        co_return;
      }
      const std::optional<QString>& lu = document.texte;
      if (!lu) {
        champTexte->setErreur(texteIu("Ce fichier n'a pas de texte lisible : un PDF scanné ne contient que des "
                                      "images. Enregistrez-le au format .txt ou .docx, ou collez son texte ici.",
                                      "This file has no readable text: a scanned PDF only holds images. Save it as "
                                      ".txt or .docx, or paste its text here."));
        co_return;
      }
      // The text of the file replaces whatever was already in the field.
      texte->setTexte(*lu);
      champTexte->setErreur(lu->isEmpty() ? texteIu("Le texte est vide.", "The text is empty.") : QString());
      // A title the user has typed is kept. Only a blank one is filled from the file name, so
      // "entretien 3.docx" gives "entretien 3", and an earlier complaint about the missing title
      // is cleared.
      if (titre->texte().trimmed().isEmpty()) {
        titre->setTexte(titreDeFichier(f->nom));
        champTitre->setErreur({});
      }
    }(dialogue, choisir, titre, texte, champTitre, champTexte);
  });
  couche(corps)->addWidget(disposition::aGauche(fichier));
  // This flag lives in the coroutine's frame, which stays in place while `ouvrir` is awaited, so
  // the button below can set it by reference.
  bool versReponses = false;
  if (!questions.isEmpty())
    couche(corps)->addWidget(disposition::aGauche(bouton(
        QStringLiteral("reponses"), texteIu("Importer des réponses ouvertes", "Import open-ended answers"),
        TmGenreBouton::discret,
        [d, &versReponses] {
          versReponses = true;
          // Rejecting closes this dialog without adding a document. The flag, set just before,
          // then tells the end of the function to open the other dialog.
          d->reject();
        },
        QStringLiteral("question_answer"))));
  d->setContenu(corps);
  d->setActions({annuler(d), bouton(QStringLiteral("ajouter"), texteIu("Ajouter", "Add"), TmGenreBouton::principal,
                                    [d, garde, titre, texte, champTitre, champTexte] {
                                      const bool sansTitre = titre->texte().trimmed().isEmpty();
                                      const bool sansTexte = texte->texte().trimmed().isEmpty();
                                      // Both fields are checked before leaving, so two mistakes
                                      // show at once. An empty string clears the error of a field
                                      // that has been put right.
                                      champTitre->setErreur(sansTitre ? texteIu("Donnez un titre au document.",
                                                                                "Give the document a title.")
                                                                      : QString());
                                      champTexte->setErreur(
                                          sansTexte ? texteIu("Le texte est vide.", "The text is empty.") : QString());
                                      if (sansTitre || sansTexte || !garde) return;
                                      // The title is stored trimmed but the text exactly as
                                      // entered, since passages are located by their position in
                                      // it.
                                      garde->ajouterDocument(texte->texte(), titre->texte().trimmed());
                                      d->accept();
                                    })});
  champTitre->setFocus();
  co_await ouvrir(d);
  // The second dialog opens only after this one has closed, so the two are never stacked.
  if (versReponses && garde) co_await importerReponsesOuvertes(contexte, *garde, questions);
}

// Lets the user pick one open-ended question and has the state turn its answers into documents,
// then reports how many were new.
QCoro::Task<> importerReponsesOuvertes(QWidget* contexte, CodageEtat& etat, QList<Variable> questions) {
  // The first question serves as the starting choice below, which needs a list that is not empty.
  if (questions.isEmpty()) co_return;
  QPointer<CodageEtat> garde(&etat);
  auto* d = new TmDialogue(texteIu("Importer des réponses ouvertes", "Import open-ended answers"), nullptr, contexte);
  d->setObjectName(QStringLiteral("dialogue-import"));
  // The selector's callback and this coroutine share the value. It starts on the first question,
  // so pressing "Import" without touching the selector still has a valid id.
  auto choisie = std::make_shared<QString>(questions.first().id);
  auto* corps = colonne(TmEcart::moyen);
  auto* s = new TmSelecteur(texteIu("Question ouverte", "Open-ended question"));
  s->setObjectName(QStringLiteral("question"));
  s->setLibelleAuDessus(true);
  QList<TmOption> options;
  const NomsDeVariables noms(questions);
  for (const Variable& v : questions) options.append(TmOption::de(v.id, noms.de(v)));
  s->setOptions(options);
  s->setValeur(*choisie);
  s->setSurChangement([choisie](const QVariant& v) { *choisie = v.toString(); });
  couche(corps)->addWidget(s);
  couche(corps)->addWidget(petit(texteIu("Chaque réponse devient un document, rattaché à la personne. Pas de doublon.",
                                         "Each answer becomes a document, linked to the person. No duplicates.")));
  d->setContenu(corps);
  d->setActions({annuler(d), bouton(QStringLiteral("importer"), texteIu("Importer", "Import"),
                                    TmGenreBouton::principal, [d] { d->accept(); })});
  // The state is tested after the wait, because the screen may have been left while the dialog was
  // open.
  if (!co_await ouvrir(d) || !garde) co_return;
  const int n = garde->importerReponses(*choisie);
  // A file that failed shows the screen's failure alert instead; an import
  // under way has said why nothing was done.
  if (garde->echec() || garde->importEnCours()) co_return;
  garde->dire(reponsesImportees(n));
}

// Creates a code, either as a theme or below one. `coder` is handed on to the state unchanged;
// `coderLePassage` sets it when the code is wanted for the current selection.
QCoro::Task<> nouveauCode(QWidget* contexte, CodageEtat& etat, bool coder) {
  QPointer<CodageEtat> garde(&etat);
  auto* d = new TmDialogue(texteIu("Nouveau code", "New code"), nullptr, contexte);
  d->setObjectName(QStringLiteral("dialogue-code"));
  auto* nom = new TmControleurTexte({}, d);
  // An empty string stands for no theme and is turned into `nullopt` when the code is created.
  auto theme = std::make_shared<QString>();
  auto* corps = colonne(TmEcart::moyen);
  auto* champ = new TmChamp(texteIu("Nom du code", "Code name"), nom);
  champ->setObjectName(QStringLiteral("nom"));
  champ->setLibelleAuDessus(true);
  couche(corps)->addWidget(champ);
  QList<TmOption> themes;
  for (const CodeTheme& c : etat.codes())
    if (!c.parentId) themes.append(TmOption::de(c.id, c.nom));
  if (!themes.isEmpty()) {
    // Without any theme yet, the selector is not built at all. The shared value then stays empty,
    // and the new code becomes a theme itself.
    themes.prepend(TmOption::de(QString(), texteIu("Aucun (c'est un thème)", "None (this is a theme)")));
    auto* s = new TmSelecteur(texteIu("Thème", "Theme"));
    s->setObjectName(QStringLiteral("theme"));
    s->setLibelleAuDessus(true);
    s->setOptions(themes);
    s->setValeur(QString());
    s->setSurChangement([theme](const QVariant& v) { *theme = v.toString(); });
    couche(corps)->addWidget(s);
  }
  // Used both by the button and by validation from the name field, so the two follow the same
  // checks. On a refused name the dialog stays open with what was typed.
  const auto valider = [d, garde, nom, theme, champ, coder] {
    if (!garde) return;
    try {
      garde->nouveauCode(nom->texte(), theme->isEmpty() ? std::nullopt : std::optional<QString>(*theme), coder);
    } catch (const ErreurProjet& e) {
      // Only the refusal of the value is explained under the field. Other project errors are
      // passed on, since a message about the name would be wrong for them.
      if (e.raison() != RaisonErreurProjet::valeurInvalide) throw;
      champ->setErreur(texteIu("Ce nom est vide ou déjà pris par un autre code.",
                               "This name is empty or already used by another code."));
      return;
    }
    d->accept();
  };
  champ->setSurValidation([valider](const QString&) { valider(); });
  d->setContenu(corps);
  d->setActions(
      {annuler(d), bouton(QStringLiteral("creer"), texteIu("Créer", "Create"), TmGenreBouton::principal, valider)});
  champ->setFocus();
  co_await ouvrir(d);
}

// Applies a code to the selected text, or leads to creating one first. The state is changed only
// after the dialog has closed.
QCoro::Task<> coderLePassage(QWidget* contexte, CodageEtat& etat) {
  if (!etat.selection()) {
    etat.dire(texteAide());
    co_return;
  }
  QPointer<CodageEtat> garde(&etat);
  QPointer<QWidget> ecran(contexte);
  auto* d = new TmDialogue(texteIu("Coder le passage", "Code the passage"), nullptr, contexte);
  d->setObjectName(QStringLiteral("dialogue-coder"));
  // Three outcomes share this value: nothing when the user cancels, an empty string when a new
  // code is asked for, and otherwise the id of the chosen code.
  auto choix = std::make_shared<std::optional<QString>>();
  auto* corps = colonne(TmEcart::petit);
  auto* extrait = new TmTexte(cite(etat.texteSelectionne().value_or(QString())), TmTypo::corps, TmCouleur::onSurface);
  extrait->setObjectName(QStringLiteral("extrait"));
  extrait->setLignesMax(4);
  couche(corps)->addWidget(extrait);
  // One row per code, made as it comes near what the dialog shows: a code
  // book of a hundred thousand codes opens it at once.
  const std::shared_ptr<const CodageEtat::IndexCodes> index = etat.indexCodes();
  // This pointer aims at the names but shares ownership of the whole index, so the names stay
  // alive for rows made later, even if the state replaces its index meanwhile.
  auto noms = std::shared_ptr<const QHash<QString, QString>>(index, &index->noms);
  // The list is held by value and captured by the row factory, so the row indexes keep matching
  // while the dialog is open.
  const QList<CodeTheme> codes = etat.codes();
  auto* liste = new TmListeLongue(
      {.nombre = codes.size(),
       // Without a second line, a row is one line high whatever its title.
       .hauteurCommune = [](int largeur) { return TmLigneChoix::hauteurPour({}, largeur); },
       .creer = [d, choix, noms, codes](qsizetype i) -> QWidget* {
         const CodeTheme& c = codes[i];
         // Themes are bold, without colour or indent; codes below a theme are indented and show
         // their colour. The name read out is a full sentence, since the title alone would not
         // tell what a tap does.
         auto* ligne = new TmLigneChoix(
             {.titre = noms->value(c.id),
              .couleur = c.parentId ? std::optional<int>(c.couleur) : std::nullopt,
              .gras = !c.parentId,
              .retrait = c.parentId.has_value(),
              .nom = texteIu("Coder le passage avec %1", "Code the passage with %1").arg(noms->value(c.id)),
              .action = [d, choix, id = c.id] {
                *choix = id;
                // The id is written before accepting, because the coroutine reads it as soon as
                // the dialog closes.
                d->accept();
              }});
         ligne->setObjectName(QStringLiteral("code-") + c.id);
         return ligne;
       }},
      TmEcart::petit);
  liste->setObjectName(QStringLiteral("liste-codes"));
  couche(corps)->addWidget(liste);
  d->setContenu(corps);
  d->setActions({annuler(d), bouton(QStringLiteral("nouveau"), texteIu("Nouveau code", "New code"),
                                    TmGenreBouton::secondaire, [d, choix] {
                                      *choix = QString();
                                      d->accept();
                                    })});
  co_await ouvrir(d);
  // The result of `ouvrir` is not needed, as an empty optional already means cancelled. State and
  // screen are both tested because the next dialog needs the two of them.
  if (!*choix || !garde || !ecran) co_return;
  if (choix->value().isEmpty())
    co_await nouveauCode(ecran, *garde, true);
  else
    garde->coderAvec(**choix);
}

// Lists the passages under a code. A tap on a card leads to the passage in its document, and the
// code can be deleted from here. The code is taken by value, so the dialog does not depend on the
// state's list staying as it was.
QCoro::Task<> voirExtraits(QWidget* contexte, CodageEtat& etat, CodeTheme code) {
  QPointer<CodageEtat> garde(&etat);
  QPointer<QWidget> ecran(contexte);
  const QSet<QString> ids = corpus::avecDescendants(etat.codes(), code.id);
  const QList<Extrait> liste = corpus::extraits(etat.documents(), etat.passages(), ids);
  // The index gives the name with its themes when several codes share it; the plain name is used
  // if the id is not there.
  const QString nom = etat.indexCodes()->noms.value(code.id, code.nom);
  auto* d = new TmDialogue(texteIu("Passages codés : %1", "Coded passages: %1").arg(nom), nullptr, contexte);
  d->setObjectName(QStringLiteral("dialogue-extraits"));
  auto* corps = colonne(TmEcart::petit);
  if (liste.isEmpty())
    couche(corps)->addWidget(new TmTexte(texteIu("Aucun passage n'a encore reçu ce code.", "No passage has this code yet."),
                                         TmTypo::corps, TmCouleur::onSurfaceVariant));
  for (const Extrait& e : liste) {
    auto* contenu = colonne(TmEcart::serre);
    couche(contenu)->addWidget(new TmTexte(e.document.titre, TmTypo::legendeGrasse, TmCouleur::onSurfaceVariant));
    couche(contenu)->addWidget(new TmTexte(e.texte, TmTypo::corps, TmCouleur::onSurface));
    auto* carte = new TmCarte(contenu);
    carte->setObjectName(QStringLiteral("extrait-") + e.passage.id);
    // The ids are copied into the action, as the loop's reference to the extract would not outlive
    // this function's frame.
    carte->setAction([d, garde, doc = e.document.id, passage = e.passage.id] {
      if (garde) {
        // The document is chosen first, since the passage to show belongs to it.
        garde->choisir(doc);
        garde->montrerPassage(passage);
      }
      d->accept();
    });
    couche(corps)->addWidget(carte);
  }
  QPointer<TmDialogue> dialogue(d);
  auto* supprimer = bouton(QStringLiteral("supprimer"), texteIu("Supprimer ce code", "Delete this code"),
                           TmGenreBouton::discret, [] {}, QStringLiteral("delete"));
  supprimer->setAction([dialogue, garde, id = code.id] {
    // As for choosing a file, the values travel as parameters so that they live in the coroutine's
    // frame across the wait. The confirmation opens above this dialog, which remains open if the
    // user declines.
    [](QPointer<TmDialogue> dialogue, QPointer<CodageEtat> garde, QString id) -> QCoro::Task<> {
      const bool oui = co_await confirmer(
          dialogue, texteIu("Le code et ses passages codés seront effacés. Le texte des documents ne change pas.",
                            "The code and its coded passages will be deleted. The text of the documents does not change."),
          texteIu("Supprimer ce code", "Delete this code"));
      // Both can vanish while the confirmation is open, so a yes alone is not enough to go on.
      if (!oui || !dialogue || !garde) co_return;
      garde->supprimerCode(id);
      dialogue->accept();
    }(dialogue, garde, id);
  });
  d->setContenu(corps);
  d->setActions({supprimer, bouton(QStringLiteral("fermer"), texteIu("Fermer", "Close"), TmGenreBouton::secondaire,
                                   [d] { d->reject(); })});
  co_await ouvrir(d);
}

// Searches the documents as the user types. An empty query shows a word cloud instead, and tapping
// a result selects it in its document.
QCoro::Task<> rechercherDansLeCorpus(QWidget* contexte, CodageEtat& etat) {
  QPointer<CodageEtat> garde(&etat);
  auto* d = new TmDialogue(texteIu("Rechercher dans le corpus", "Search the corpus"), nullptr, contexte);
  d->setObjectName(QStringLiteral("dialogue-recherche"));
  auto* requete = new TmControleurTexte({}, d);
  auto* corps = colonne(TmEcart::moyen);
  auto* champ = new TmChamp(texteIu("Mot ou expression", "Word or phrase"), requete);
  champ->setObjectName(QStringLiteral("requete"));
  champ->setIcone(QStringLiteral("search"));
  champ->setLibelleAuDessus(true);
  champ->setAide(texteIu("La recherche ne tient pas compte des majuscules ni des accents.",
                         "The search ignores capital letters and accents."));
  couche(corps)->addWidget(champ);
  // Remembers the results now on display so that the next redraw can remove them. The inner
  // guarded pointer becomes null by itself if the widget is destroyed elsewhere.
  auto resultats = std::make_shared<QPointer<QWidget>>();
  auto construire = std::make_shared<std::function<void()>>();
  *construire = [d, garde, requete, corps, resultats] {
    if (!garde) return;
    // The old results go before the new ones are added at the end of the column; otherwise each
    // keystroke would stack another block.
    if (*resultats) disposition::retirer(*resultats);
    auto* zone = colonne(TmEcart::petit);
    zone->setObjectName(QStringLiteral("resultats"));
    const QString texte = requete->texte();
    // A query of spaces only is treated as empty.
    if (texte.trimmed().isEmpty()) {
      couche(zone)->addWidget(new TmTexte(texteIu("Nuage de mots", "Word cloud"), TmTypo::sousTitre, TmCouleur::onSurface));
      couche(zone)->addWidget(petit(texteIu("Plus un mot revient, plus il est grand. Touchez-le pour le voir en contexte.",
                                            "The more often a word appears, the bigger it is. Tap it to see it in context.")));
      const auto mots = corpus::nuage(garde->documents());
      // Tapping a word only writes it into the search field. The field's change signal then
      // redraws this zone with the occurrences, along the same path as typing.
      auto* nuage = new TmNuage(
          std::vector<std::pair<QString, int>>(mots.cbegin(), mots.cend()),
          [](const QString& mot, int n) { return texteIu("%1, %2 fois", "%1, %2 times").arg(mot).arg(n); },
          [requete](const QString& mot) { requete->setTexte(mot); });
      nuage->setObjectName(QStringLiteral("nuage"));
      couche(zone)->addWidget(nuage);
    } else {
      const QList<Occurrence> trouves = corpus::rechercher(garde->documents(), texte);
      auto* entete = new TmTexte(passagesTrouves(int(trouves.size())), TmTypo::sousTitre, TmCouleur::onSurface);
      entete->setObjectName(QStringLiteral("nombre"));
      couche(zone)->addWidget(entete);
      // At most 40 cards are built, which bounds the work per keystroke, while the heading gives
      // the full number: 130 matches show "130 passages found" above 40 cards.
      for (qsizetype i = 0; i < trouves.size() && i < 40; ++i) {
        const Occurrence& o = trouves[i];
        auto* contenu = colonne(TmEcart::serre);
        couche(contenu)->addWidget(new TmTexte(o.document.titre, TmTypo::legendeGrasse, TmCouleur::onSurfaceVariant));
        auto* ligne = new TmOccurrence(o.avant, o.extrait, o.apres);
        ligne->setObjectName(QStringLiteral("ligne"));
        couche(contenu)->addWidget(ligne);
        auto* carte = new TmCarte(contenu);
        carte->setObjectName(QStringLiteral("occurrence"));
        carte->setAction([d, garde, doc = o.document.id, debut = o.debut, fin = o.fin] {
          if (garde) {
            // The positions are relative to the found document, so it has to be the current one
            // before they are selected.
            garde->choisir(doc);
            garde->selectionner(debut, fin);
          }
          d->accept();
        });
        couche(zone)->addWidget(carte);
      }
    }
    *resultats = zone;
    couche(corps)->addWidget(zone);
  };
  // The dialog is the context of the connection, so redrawing stops when it is destroyed. The
  // direct call that follows draws the word cloud, as no change signal has been sent yet.
  QObject::connect(requete, &TmControleurTexte::texteChange, d, [construire](const QString&) { (*construire)(); });
  (*construire)();
  d->setContenu(corps);
  d->setActions({bouton(QStringLiteral("fermer"), texteIu("Fermer", "Close"), TmGenreBouton::secondaire,
                        [d] { d->reject(); })});
  champ->setFocus();
  co_await ouvrir(d);
}

// Shows how often the codes occur in each category of a profile variable. The table is kept as a
// plain pointer and read again at each change of variable, so it must outlive the dialog.
QCoro::Task<> croiserAvecLeProfil(QWidget* contexte, CodageEtat& etat, const Tableau* tableau) {
  QPointer<CodageEtat> garde(&etat);
  const QList<Variable> variables = variablesDeProfil(tableau);
  // Documents are tied to categories only through their respondent, so without a single linked
  // document the table would have nothing to count.
  const bool rattache = std::any_of(etat.documents().cbegin(), etat.documents().cend(),
                                    [](const DocumentCorpus& doc) { return doc.repondantId.has_value(); });
  auto* d = new TmDialogue(texteIu("Croiser avec le profil", "Cross with the profile"), nullptr, contexte);
  d->setObjectName(QStringLiteral("dialogue-croisement"));
  d->setLarge(true);
  auto* corps = colonne(TmEcart::moyen);
  // A null table already gives no variables, but it is tested here too because the other branch
  // dereferences it. The dialog opens in either case, so the user learns what is missing.
  if (!tableau || variables.isEmpty() || etat.codes().isEmpty() || !rattache) {
    auto* t = new TmTexte(texteIu("Il faut au moins une question à choix unique dans les données et un document "
                                  "rattaché à une personne interrogée.",
                                  "You need at least one single-choice question in the data and one document linked "
                                  "to a respondent."),
                          TmTypo::corps, TmCouleur::onSurface);
    t->setObjectName(QStringLiteral("impossible"));
    couche(corps)->addWidget(t);
  } else {
    auto* s = new TmSelecteur(texteIu("Variable du profil", "Profile variable"));
    s->setObjectName(QStringLiteral("variable"));
    s->setLibelleAuDessus(true);
    QList<TmOption> options;
    const NomsDeVariables noms(variables);
    for (const Variable& v : variables) options.append(TmOption::de(v.id, noms.de(v)));
    s->setOptions(options);
    s->setValeur(variables.first().id);
    couche(corps)->addWidget(s);
    auto tableauZone = std::make_shared<QPointer<QWidget>>();
    const auto montrer = [corps, garde, tableau, variables, tableauZone](const QString& cle) {
      if (!garde) return;
      if (*tableauZone) disposition::retirer(*tableauZone);
      // The first variable is the fallback when the key matches none. The pointer aims into the
      // list captured by this function object, not into the outer one.
      const Variable* v = &variables.first();
      for (const Variable& x : variables)
        if (x.id == cle) v = &x;
      const Croisement c = croiserAvec(*garde, *tableau, *v);
      BlocTableau bloc;
      bloc.entetes << QStringLiteral("Code");
      // One column per category follows the code column, so three categories give four columns.
      // The rows below use the same loop bound and stay aligned with the header.
      for (qsizetype i = 0; i < c.modalites.size(); ++i) bloc.entetes << enteteCroisement(c.modalites[i], c.effectifs.value(i));
      // The names are copied because the index returned by the state is only held for the length
      // of this statement.
      const QHash<QString, QString> noms = garde->indexCodes()->noms;
      for (const LigneCroisement& l : c.lignes) {
        // Three leading spaces set a code apart from its theme, as the cells are plain text.
        QStringList cellules{(l.code.parentId ? QStringLiteral("   ") : QString()) + noms.value(l.code.id, l.code.nom)};
        for (qsizetype i = 0; i < c.modalites.size(); ++i)
          cellules << celluleCroisement(l.repondants.value(i), l.passages.value(i));
        bloc.lignes.push_back(cellules);
      }
      bloc.note = texteIu("Nombre de personnes chez qui le code apparaît (passages entre parenthèses).",
                          "Number of people with the code (passages in brackets).");
      auto* zone = colonne(TmEcart::moyen);
      zone->setObjectName(QStringLiteral("croisement"));
      auto* feuille = new TmFeuille({Bloc{bloc}});
      feuille->setObjectName(QStringLiteral("feuille"));
      couche(zone)->addWidget(feuille);
      // People are counted through the respondent of a document, so documents without a match are
      // mentioned rather than silently dropped.
      if (c.horsProfil > 0) {
        auto* a = new TmAlerte(alerteHorsProfil(c.horsProfil), TmGenreAlerte::information);
        a->setObjectName(QStringLiteral("hors-profil"));
        couche(zone)->addWidget(a);
      }
      *tableauZone = zone;
      couche(corps)->addWidget(zone);
    };
    s->setSurChangement([montrer](const QVariant& v) { montrer(v.toString()); });
    // The callback was attached after the initial value had been set, so the first table is drawn
    // by a direct call.
    montrer(variables.first().id);
  }
  d->setContenu(corps);
  d->setActions({bouton(QStringLiteral("fermer"), texteIu("Fermer", "Close"), TmGenreBouton::secondaire,
                        [d] { d->reject(); })});
  co_await ouvrir(d);
}

namespace {

// A file read on a worker: the project, or which refusal to say.
struct QdpxLu {
  // Without a project, the flag tells a file over the size limits from one that cannot be read.
  std::optional<ProjetQda> projet;
  bool tropVolumineux = false;
};

// Works like `lireDocumentAilleurs`: it runs off the interface thread and turns exceptions into a
// result the coroutine can test.
QdpxLu lireQdpxAilleurs(QByteArray octets) {
  QdpxLu lu;
  try {
    lu.projet = refi_qda::lireQdpx(octets);
  } catch (const ErreurTailleImport&) {
    lu.tropVolumineux = true;
  } catch (const std::exception&) {
  }
  return lu;
}

}  // namespace

// Imports a project already in memory: it announces the work, reads on a worker, lets the state
// write, then replaces the progress message with a report or a refusal.
QCoro::Task<> importerQda(CodageEtat& etat, QByteArray octets) {
  QPointer<CodageEtat> garde(&etat);
  // Read and written on workers: a file of a hundred thousand codes or
  // sources takes seconds, during which the window goes on.
  etat.dire(texteIu("Import du fichier en cours…", "Importing the file…"));
  // The bytes are moved to the worker, so `octets` must not be read after this point.
  QdpxLu lu = co_await QtConcurrent::run(travailleurs::pool(), &lireQdpxAilleurs, std::move(octets));
  if (!garde) co_return;
  if (lu.tropVolumineux) {
    garde->dire(texteTropVolumineux(), TmGenreAlerte::erreur);
    co_return;
  }
  if (!lu.projet) {
    garde->dire(texteIu("Ce fichier n'est pas un projet REFI-QDA (.qdpx) lisible.",
                        "This file is not a readable REFI-QDA project (.qdpx)."),
                TmGenreAlerte::erreur);
    co_return;
  }
  // Taken before the project is moved into the state on the next line, because the report still
  // needs this list afterwards.
  const QList<std::pair<QString, qint64>> nonRepris = lu.projet->nonRepris;
  const std::optional<ResultatImportQda> r = co_await garde->importerQda(std::move(*lu.projet));
  if (!garde) co_return;
  if (!r) {
    // The failure alert tells a file that failed; the word of progress goes.
    if (garde->echec()) garde->fermerMessage();
    co_return;
  }
  // Anything left behind makes the report a warning, so that a partial import does not look like a
  // complete one.
  garde->dire(rapportImportQda(*r, nonRepris),
              nonRepris.isEmpty() ? TmGenreAlerte::information : TmGenreAlerte::avertissement);
}

// Asks for a project file, then hands its bytes to `importerQda`. The device is captured by
// reference and must outlive the choice of the file.
QCoro::Task<> importerDepuisQda(QWidget* contexte, CodageEtat& etat, Appareil& appareil) {
  Q_UNUSED(contexte);
  QPointer<CodageEtat> garde(&etat);
  auto choix = co_await choix_fichier::attendre(garde, [&appareil] { return appareil.choisirFichierQda(); },
                                                {.tropGros = texteTropVolumineux()});
  if (!choix) co_return;
  // There is no dialog here to carry an error under a field, so a refusal goes to the screen's
  // message area.
  if (choix->refus) {
    garde->dire(*choix->refus, TmGenreAlerte::erreur);
    co_return;
  }
  if (!choix->choisi) co_return;
  co_await importerQda(*garde, std::move(choix->choisi->octets));
}

// Exports the corpus and saves it under a name built from the project's.
QCoro::Task<> exporterEnQda(QWidget* contexte, CodageEtat& etat, Appareil& appareil, QString nomProjet) {
  Q_UNUSED(contexte);
  QPointer<CodageEtat> garde(&etat);
  // The bytes are made before any wait, while the state is sure to exist, and the coroutine owns
  // them; leaving the screen during the save does not affect them.
  const std::optional<QByteArray> octets = etat.exporterQda();
  if (!octets) {
    // A file that failed shows the screen's failure alert instead; an import
    // under way has said why nothing was done.
    if (!etat.echec() && !etat.importEnCours())
      etat.dire(texteIu("Le corpus n'a aucun texte à exporter.", "The corpus has no text to export."));
    co_return;
  }
  const bool enregistre = co_await appareil.enregistrer(*octets, nomExport(nomProjet));
  // The message appears only after a successful save and if the screen's state is still there. A
  // save that returns false ends without a word from here.
  if (enregistre && garde)
    garde->dire(texteIu("Corpus exporté au format REFI-QDA.", "Corpus exported in REFI-QDA format."));
}

}  // namespace tessamuro::codage_page
