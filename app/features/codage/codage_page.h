// The rules and dialogs of the coding screen: the texts it shows, the codes
// it proposes, the passage a tap reaches, adding a text, importing open
// answers, a new code, coding the selection, a code's passages, search and
// word cloud, crossing with a profile variable, and the REFI-QDA exchange.
// Every dialog works on the screen's `CodageEtat` and changes data only
// through it; its messages reach the screen through `CodageEtat::dire`.
// Flows that wait check afterwards that their screen still exists.
#pragma once

#include "projet/corpus.h"
#include "qualitatif/analyse_corpus.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tessamuro {

class Appareil;
class CodageEtat;
class Tableau;
struct FichierChoisi;
struct ProjetQda;
struct Variable;

namespace codage_page {

using ChoixFichier = std::function<QCoro::Task<std::optional<FichierChoisi>>()>;

// --- Rules ---------------------------------------------------------------------------------------

// "Texte" for a plain text; raw or reviewed transcript for a transcription or a translation.
QString statut(const DocumentCorpus& document);
bool estTranscription(const DocumentCorpus& document);
// The names the screen gives the codes, by id: the code's name, followed by
// its themes in brackets ("Autre (Lieux)", "Autre (Lieux › Ville)") when
// another code bears the same name, case aside, as codes imported under
// different themes may.
QHash<QString, QString> nomsDesCodes(const QList<CodeTheme>& codes);
// The spoken name of a code row: "<name>, aucun passage" / "1 passage" / "<n> passages".
QString annonceCode(const QString& nom, int nombre);
// At most 4 leaf codes, by count (largest first, ties in the codes' order).
QList<CodeTheme> codesProposes(const QList<CodeTheme>& codes, const QList<Passage>& passages);
// The same from the counts of `corpus::effectifsDesCodes`.
QList<CodeTheme> codesProposes(const QList<CodeTheme>& codes, const QHash<QString, int>& effectifs);
// The shortest passage of the list containing position p, or none.
std::optional<QString> passageTouche(const QList<Passage>& passages, qint64 p);
// A document title from a file name: before the last "." unless that dot
// is the first character.
QString titreDeFichier(const QString& nom);
// The passage's text in its document, its ends clamped to the text.
QString texteDuPassage(const DocumentCorpus& document, const Passage& passage);
// The AI context of a memo on `passage` coded with `code`.
QString contexteDuMemo(const CodageEtat& etat, const Passage& passage, const CodeTheme& code,
                       const QString& nomProjet);
// The instruction sent to the AI for a memo (always French).
QString consigneMemo();

// Variables of type "texte", in the table's order; empty without table.
QList<Variable> questionsOuvertes(const Tableau* tableau);
// Single-choice variables with at least two categories; empty without table.
QList<Variable> variablesDeProfil(const Tableau* tableau);
Croisement croiserAvec(const CodageEtat& etat, const Tableau& tableau, const Variable& variable);
// "<category> (n = k)" and "3 (5)".
QString enteteCroisement(const QString& modalite, int effectif);
QString celluleCroisement(int repondants, int passages);
QString alerteHorsProfil(int n);

QString reponsesImportees(int n);
QString passagesTrouves(int n);
// The report of a REFI-QDA import: the counts, then what was left aside.
QString rapportImportQda(const ResultatImportQda& resultat, const QList<std::pair<QString, qint64>>& nonRepris);
QString nomExport(const QString& nomProjet);

// The sentences shared by the screen and its dialogs.
QString texteEchec();
QString texteAide();
QString texteTropVolumineux();

// --- Dialogs -------------------------------------------------------------------------------------

// Asks a yes/no question; true only on "Retirer".
QCoro::Task<bool> confirmer(QWidget* contexte, QString message, QString titre);
QCoro::Task<> ajouterDocument(QWidget* contexte, CodageEtat& etat, ChoixFichier choisir, QList<Variable> questions);
QCoro::Task<> importerReponsesOuvertes(QWidget* contexte, CodageEtat& etat, QList<Variable> questions);
QCoro::Task<> nouveauCode(QWidget* contexte, CodageEtat& etat, bool coder = false);
QCoro::Task<> coderLePassage(QWidget* contexte, CodageEtat& etat);
QCoro::Task<> voirExtraits(QWidget* contexte, CodageEtat& etat, CodeTheme code);
QCoro::Task<> rechercherDansLeCorpus(QWidget* contexte, CodageEtat& etat);
QCoro::Task<> croiserAvecLeProfil(QWidget* contexte, CodageEtat& etat, const Tableau* tableau);
QCoro::Task<> importerDepuisQda(QWidget* contexte, CodageEtat& etat, Appareil& appareil);
QCoro::Task<> exporterEnQda(QWidget* contexte, CodageEtat& etat, Appareil& appareil, QString nomProjet);
// The file read with `refi_qda::lireQdpx` and imported, both on workers;
// its report told through the state.
QCoro::Task<> importerQda(CodageEtat& etat, QByteArray octets);

}  // namespace codage_page
}  // namespace tessamuro
