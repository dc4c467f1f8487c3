/*
 * Takes an export from the choice of a format to the saved file. A dialog of format cards and up
 * to two switches yields a choice; ouvrirExport waits for it, has a worker plan the rows and build
 * the file's bytes in memory, passes them to the device's save step and reports through the data
 * state. The dialog only records the choice. What fails on the worker travels back as a value and
 * is rethrown on the waiting side, so one set of handlers words every failure. The flow outlives
 * the call that starts it, hence the guarded pointers tested after its waits.
 */
#include "features/donnees/export_dialogue.h"

#include "appareil.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/formulaire.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/ecriture_stata.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/donnees_etat.h"
#include "features/graphique/graphique_page.h"
#include "l10n/texte_iu.h"
#include "systeme/travailleurs.h"

#include <QGridLayout>
#include <QCoroFuture>
#include <QtConcurrent>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>
#include <memory>
#include <utility>

namespace tessamuro {

namespace {

// The object name joins the extension and the suffix because the extension alone does not tell the
// formats apart: R and SAS both give a zip. ExportDialogue::carte builds the same string to find
// the card, so the two must change together.
TmCarte* carteFormat(FormatExport format, std::function<void()> action) {
  auto* corps = new QWidget;
  auto* l = new QVBoxLayout(corps);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::minime);
  const QString libelle = donnees_dialogues::libelleFormat(format);
  l->addWidget(new TmTexte(libelle, TmTypo::corpsFort, TmCouleur::onSurface));
  l->addWidget(new TmTexte(donnees_dialogues::descriptionFormat(format), TmTypo::legende, TmCouleur::onSurfaceVariant));
  auto* carte = new TmCarte(corps);
  carte->setObjectName(QStringLiteral("format-") + exportation::extension(format) + exportation::suffixe(format));
  carte->setStatut(TmStatut::aucun);
  carte->setNom(libelle);
  carte->setAction(std::move(action));
  return carte;
}

}  // namespace

// Everything is read from the state once, at opening; nothing is connected to it, so later changes
// of the view do not reach an open dialog.
ExportDialogue::ExportDialogue(const DonneesEtat& etat, QWidget* parent)
    : TmDialogue(texteIu("Exporter les données", "Export data"), nullptr, parent) {
  setObjectName(QStringLiteral("dialogue-export"));
  // Set before the switch is made, since the switch takes its first value from it. When nothing
  // narrows the view it is false, no switch is shown and the choice asks for all the rows.
  vue_ = etat.restreint();
  auto* corps = new QWidget;
  auto* l = new QVBoxLayout(corps);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::petit);
  l->addWidget(donnees_dialogues::aide(texteIu("Choisissez le format du fichier. Les données du projet ne sont pas "
                                               "modifiées.",
                                               "Choose the file format. The project data is not changed.")));
  if (etat.restreint()) {
    const QString n = QString::number(etat.lignes().size());
    interrupteurVue_ = new TmInterrupteur(
        texteIu("Seulement les ", "Only the ") + n + texteIu(" lignes affichées", " rows shown"), vue_);
    interrupteurVue_->setObjectName(QStringLiteral("lignes-affichees"));
    // choisir reads the field, not the switch; the switch is then set to the same value so that
    // the two agree.
    interrupteurVue_->setSurChangement([this](bool v) {
      vue_ = v;
      interrupteurVue_->setValeur(v);
    });
    l->addWidget(interrupteurVue_);
  }
  // The state may hold no table, hence the first test. When no switch is made, enClair_ keeps its
  // default, true, and still goes into the choice.
  if (etat.tableau() && exportation::aDesModalites(etat.tableau()->variables())) {
    interrupteurLibelles_ = new TmInterrupteur(
        texteIu("Écrire les libellés plutôt que les codes", "Write labels instead of codes"), enClair_);
    interrupteurLibelles_->setObjectName(QStringLiteral("libelles"));
    interrupteurLibelles_->setSurChangement([this](bool v) {
      enClair_ = v;
      interrupteurLibelles_->setValeur(v);
    });
    l->addWidget(interrupteurLibelles_);
    l->addWidget(donnees_dialogues::aide(
        texteIu("Pour Excel et CSV. Les fichiers SPSS, Stata, R et SAS portent toujours les codes et leurs libellés.",
                "For Excel and CSV. SPSS, Stata, R and SAS files always carry the codes and their labels.")));
  }
  // Six formats: three columns in a wide dialog keep them all in sight; the
  // compact layout has room for one.
  const int colonnes = TmGabarit::de(parent) ? 1 : 3;
  auto* grille = new QGridLayout;
  grille->setContentsMargins(0, 0, 0, 0);
  grille->setSpacing(TmEcart::petit);
  const auto& formats = exportation::formats();
  for (qsizetype i = 0; i < formats.size(); ++i) {
    const FormatExport f = formats[i];
    // One index gives both places: with 3 columns, i = 4 lands at row 1, column 1; with 1 column,
    // at row 4, column 0. The format is captured by value because the action runs after the loop
    // has ended.
    grille->addWidget(carteFormat(f, [this, f] { choisir(f); }), int(i / colonnes), int(i % colonnes));
  }
  for (int c = 0; c < colonnes; ++c) grille->setColumnStretch(c, 1);
  l->addLayout(grille);
  auto* note = new TmTexte(texteIu("jamovi, JASP et PSPP ouvrent le fichier SPSS ; Sphinx importe le fichier Excel ou "
                                   "SPSS.",
                                   "jamovi, JASP and PSPP open the SPSS file; Sphinx imports the Excel or SPSS file."),
                           TmTypo::legende, TmCouleur::onSurfaceVariant);
  note->setObjectName(QStringLiteral("note"));
  l->addWidget(note);
  auto* alerte = new TmAlerte(texteIu("Ce fichier contient les réponses des personnes interrogées. Gardez-le en lieu "
                                      "sûr.",
                                      "This file contains the answers of the people surveyed. Keep it in a safe place."),
                              TmGenreAlerte::information);
  alerte->setObjectName(QStringLiteral("alerte-export"));
  l->addWidget(alerte);
  setLarge(colonnes > 1);
  setContenu(corps);
  setActions({donnees_dialogues::annuler(this)});
}

// findChild looks through all levels of children, so the card is found although it sits inside the
// dialog's body.
TmCarte* ExportDialogue::carte(FormatExport format) const {
  return findChild<TmCarte*>(QStringLiteral("format-") + exportation::extension(format) +
                             exportation::suffixe(format));
}

// The choice is stored before accept(), because ouvrirExport reads it once the dialog has closed.
// The braces follow the order of ChoixExport's fields: the last two are both bool, so swapping
// them would compile and silently change the export.
void ExportDialogue::choisir(FormatExport format) {
  choix_ = ChoixExport{format, enClair_, vue_};
  accept();
}

namespace donnees_dialogues {

// With no default, a compiler can warn about a format that has no case. SAS breaks out to the last
// return, which also gives the function a value on every path; a format added without its case
// would be labelled as SAS.
QString libelleFormat(FormatExport format) {
  switch (format) {
    case FormatExport::excel: return QStringLiteral("Excel (.xlsx)");
    case FormatExport::csv: return QStringLiteral("CSV (.csv)");
    case FormatExport::spss: return QStringLiteral("SPSS (.sav)");
    case FormatExport::stata: return QStringLiteral("Stata (.dta)");
    case FormatExport::r: return texteIu("R (dossier zip)", "R (zip folder)");
    case FormatExport::sas: break;
  }
  return texteIu("SAS (dossier zip)", "SAS (zip folder)");
}

// Built like libelleFormat, with SAS at the last return, so a new format needs its case here as
// well.
QString descriptionFormat(FormatExport format) {
  switch (format) {
    case FormatExport::excel:
      return texteIu("Une feuille de données et une feuille « Dictionnaire » qui explique chaque variable et chaque "
                     "code.",
                     "One data sheet and one \"Dictionary\" sheet that explains each variable and each code.");
    case FormatExport::csv:
      return texteIu("Texte séparé par des virgules, lu par tous les logiciels.",
                     "Comma-separated text, read by every program.");
    case FormatExport::spss:
      return texteIu("Codes, libellés et non-réponses, pour SPSS, jamovi, JASP, PSPP ou Sphinx.",
                     "Codes, labels and non-responses, for SPSS, jamovi, JASP, PSPP or Sphinx.");
    case FormatExport::stata:
      return texteIu("Pour Stata 14 et suivants : noms, libellés, dates ; non-réponses en valeurs manquantes .a, .b…",
                     "For Stata 14 and later: names, labels, dates; non-responses as missing values .a, .b…");
    case FormatExport::r:
      return texteIu("Les données en CSV et un script R qui les charge : facteurs, dates, non-réponses en NA.",
                     "The data in CSV and an R script that loads them: factors, dates, non-responses as NA.");
    case FormatExport::sas: break;
  }
  return texteIu("Les données en CSV et un programme SAS qui les charge : formats, libellés, non-réponses en .A, .B…",
                 "The data in CSV and a SAS program that loads them: formats, labels, non-responses as .A, .B…");
}

// The suffix goes before the dot, so the extension stays last and two formats that share one can
// still propose different names for the same title.
QString nomExport(const QString& titre, FormatExport format) {
  return graphique_page::nomDeFichier(titre) + exportation::suffixe(format) + QLatin1Char('.') +
         exportation::extension(format);
}

// Only 1 takes the singular, so an export without rows reads "0 rows exported." The number is
// written without digit grouping: "12000".
QString texteLignesExportees(qint64 lignes) {
  if (lignes == 1) return texteIu("1 ligne exportée.", "1 row exported.");
  return QString::number(lignes) + texteIu(" lignes exportées.", " rows exported.");
}

// The limit is read from the constant instead of being typed into the sentence. Both numbers are
// written by the interface's locale, unlike the plain digits of texteLignesExportees.
QString texteTropDeVariablesStata(qsizetype variables) {
  const QLocale l = localeIu();
  return texteIu("Un fichier Stata contient au plus ", "A Stata file holds at most ") + l.toString(stata::kVariablesMax) +
         texteIu(" variables ; cet export en compte ", " variables; this export has ") + l.toString(variables) +
         texteIu(". Choisissez SPSS, CSV ou R.", ". Choose SPSS, CSV or R.");
}

// The last branch serves every format other than SPSS and SAS with Stata's limit. The list must
// not be empty, or the sentence would name no variable; ouvrirExport calls this only when there
// are names. Two names give "the other non-responses of “age”, “sexe” are written as plain missing
// values."
QString texteNonReponsesSansCode(FormatExport format, const QStringList& noms) {
  QStringList cites;
  for (const QString& nom : noms) cites << texteIu("« ", "“") + nom + texteIu(" »", "”");
  QString limite;
  if (format == FormatExport::spss)
    limite = texteIu("SPSS garde au plus 3 valeurs manquantes par variable, ou une plage : ",
                     "SPSS keeps at most 3 missing values per variable, or a range: ");
  else if (format == FormatExport::sas)
    limite = texteIu("SAS n'a que 27 codes de valeur manquante par variable : ",
                     "SAS has only 27 missing-value codes per variable: ");
  else
    limite = texteIu("Stata n'a que 26 codes de valeur manquante par variable : ",
                     "Stata has only 26 missing-value codes per variable: ");
  return limite + texteIu("les autres non-réponses de ", "the other non-responses of ") +
         cites.join(QStringLiteral(", ")) +
         texteIu(" sont écrites comme valeurs manquantes simples.", " are written as plain missing values.");
}

QString texteEchecExport() {
  return texteIu("Le fichier n'a pas pu être écrit dans ce dossier. Choisissez un autre emplacement.",
                 "The file could not be written to this folder. Choose another location.");
}

namespace {

// What the worker hands back: the file's bytes, or what failed.
struct Ecriture {
  qsizetype lignes = 0;
  QStringList sansCode;
  QByteArray octets;
  // Set when a step threw; the other fields may then be only partly filled, so this one is tested
  // first.
  std::exception_ptr erreur;
};

// Held through a pointer: the future keeps its result until its watcher
// goes, later, on the window's thread; the bytes are taken out of it so that
// their last copy is let go where the device writes them.
std::shared_ptr<Ecriture> ecrireExport(const Tableau& tableau, const std::optional<QList<const Ligne*>>& lignes,
                                       const MotsExport& mots, const ChoixExport& choix, const QString& titre) {
  // Runs on the worker. QtConcurrent::run stores copies of its arguments, so the references
  // received here point into the task and not into the window's state.
  auto ecriture = std::make_shared<Ecriture>();
  Ecriture& e = *ecriture;
  try {
    const PlanExport plan = exportation::planifierExport(tableau, mots, lignes);
    e.lignes = plan.nombreLignes;
    e.sansCode = exportation::nonReponsesSansCode(plan, choix.format);
    e.octets = exportation::exporter(plan, choix.format, {choix.enClair, mots, titre});
  } catch (...) {
    // Keeping the exception as a pointer preserves its concrete type, on which the separate
    // handler for stata::TropDeVariables in ouvrirExport depends.
    e.erreur = std::current_exception();
  }
  return ecriture;
}

}  // namespace

// The title is taken by value because the coroutine's frame outlives the caller's argument. The
// screen and the state are put behind guarded pointers before the first wait; the device is held
// by plain reference, so it must outlive the whole export.
QCoro::Task<> ouvrirExport(QWidget* ecran, DonneesEtat& etatDonne, Appareil& appareil, QString titre) {
  QPointer<QWidget> garde(ecran);
  QPointer<DonneesEtat> etat(&etatDonne);
  if (!etat->tableau() || etat->tableau()->variables().isEmpty()) co_return;
  QPointer<ExportDialogue> dialogue = new ExportDialogue(*etat, ecran);
  const bool accepte = co_await TmDialogue::attendre(dialogue.data());
  // The dialog is built with the screen as its parent and can go with it during the wait, hence
  // the test. The choice is copied out before the dialog is released.
  const std::optional<ChoixExport> choix = dialogue ? dialogue->choix() : std::nullopt;
  if (dialogue) dialogue->deleteLater();
  // The table is tested a second time because the state may have changed while the dialog was
  // open, and it is dereferenced below.
  if (!accepte || !choix || !garde || !etat || !etat->tableau()) co_return;

  qsizetype lignes = 0;
  QStringList sansCode;
  bool enregistre = false;
  try {
    // Planned and written on a worker, over a copy of the table (which keeps
    // the rows shown alive): a million rows take seconds, which the window
    // does not wait.
    const std::shared_ptr<Ecriture> ecrite =
        co_await QtConcurrent::run(travailleurs::pool(), &ecrireExport, *etat->tableau(),
                                   choix->vue ? std::optional(etat->lignes()) : std::nullopt, motsExport(), *choix, titre);
    // Rethrown before the guards are tested: each handler tests them itself before it speaks.
    if (ecrite->erreur) std::rethrow_exception(ecrite->erreur);
    if (!garde || !etat) co_return;
    lignes = ecrite->lignes;
    sansCode = std::move(ecrite->sansCode);
    // Waiting inside the try gives a failure of the save step the same message as a failure to
    // build the file.
    enregistre = co_await appareil.enregistrer(std::exchange(ecrite->octets, QByteArray()), nomExport(titre, choix->format));
  } catch (const stata::TropDeVariables& e) {
    // The general message advises another folder, which would not help here. This one gives the
    // number of variables carried by the exception and suggests other formats.
    if (garde && etat) etat->dire(texteTropDeVariablesStata(e.variables()), TmGenreAlerte::erreur);
    co_return;
  } catch (const std::exception&) {
    if (garde && etat) etat->dire(texteEchecExport(), TmGenreAlerte::erreur);
    co_return;
  }
  if (!enregistre || !garde || !etat) co_return;
  if (sansCode.isEmpty()) {
    etat->dire(texteLignesExportees(lignes));
    co_return;
  }
  // The file is saved, but some kinds of non-response can no longer be told apart in it: a
  // warning, not an error, with the row count first.
  etat->dire(texteLignesExportees(lignes) + u' ' + texteNonReponsesSansCode(choix->format, sansCode),
             TmGenreAlerte::avertissement);
}

}  // namespace donnees_dialogues

}  // namespace tessamuro
