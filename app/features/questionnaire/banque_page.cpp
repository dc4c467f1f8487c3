/*
 * Shows the saved questionnaires and saved questions as one scrolling page, and runs the actions
 * on them: open, export, remove and import. Nothing listed is kept in the view: afficher builds a
 * whole new page, reading both stores again as it goes. An action works on a store or a file,
 * leaves its result through dire when there is something to say, and the page is then rebuilt on a
 * later turn of the event loop. Both imports end in ranger, which makes the new project file.
 * Actions that wait on a dialog, a callback or a coroutine hold a QPointer to the view, since it
 * may be gone when they resume.
 */
#include "features/questionnaire/banque_page.h"

#include "appareil.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/dialogue.h"
#include "design/flux.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/graphique/graphique_page.h"
#include "features/questionnaire/editeur_filtre.h"
#include "features/questionnaire/import_xlsform.h"
#include "l10n/app_localizations.h"
#include "projet/erreur_projet.h"
#include "projet/fichier_projet.h"
#include "questionnaire/modele.h"
#include "systeme/choix_fichier.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

namespace tessamuro {

namespace {

// Blocks in a nested event loop until the dialog closes. The button actions capture the local
// dialog by reference, which holds because exec returns before it goes out of scope. Only an
// Accepted result counts as yes.
bool confirmer(QWidget* parent, const QString& nom) {
  // The same words as the gallery of questionnaires, which deletes the same files.
  const AppLocalizations& m = AppLocalizations::of();
  TmDialogue dialogue(m.galerieSupprimerNom(nom),
                      new TmTexte(m.supprimerQuestionnaireTexte(), TmTypo::corps, TmCouleur::onSurfaceVariant), parent);
  dialogue.setObjectName(QStringLiteral("banque-confirmer"));
  auto* annuler = new TmBouton(m.galerieAnnuler(), TmGenreBouton::discret);
  auto* valider = new TmBouton(m.galerieSupprimer(), TmGenreBouton::danger);
  annuler->setAction([&] { dialogue.reject(); });
  valider->setAction([&] { dialogue.accept(); });
  dialogue.setActions({annuler, valider});
  return dialogue.exec() == QDialog::Accepted;
}

// The language a saved question is shown in: the first of its own text's.
QString langueDe(const Question& question) { return question.texte.premiereLangue(); }

// Margins are zeroed because these columns sit inside others that already have theirs; the style's
// default margins would indent the content.
QVBoxLayout* colonneDans(QWidget* w, int ecart) {
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(ecart);
  return l;
}

}  // namespace

// The hooks for confirming a removal and for the XLSForm import get their defaults before the
// first page is built. afficher must stay last: it needs both p_ and the scroll area.
BanqueVue::BanqueVue(Parametres parametres, QWidget* parent) : QWidget(parent), p_(std::move(parametres)) {
  setObjectName(QStringLiteral("banque-vue"));
  confirmerRetrait = [this](const QString& nom) { return confirmer(this, nom); };
  importXlsform = &xlsform_dialogues::importerXlsform;
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  defilement_ = new QScrollArea;
  defilementTransparent(defilement_);
  l->addWidget(defilement_);
  afficher();
}

// Paints the theme colour behind the scroll area; the page inside does not fill its own
// background, so this colour shows through.
void BanqueVue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

void BanqueVue::afficher() {
  // The old page may hold the control whose action asked for this: it goes
  // once that action has returned.
  if (QWidget* ancien = defilement_->takeWidget()) {
    // takeWidget gives ownership back, so the old page has to be deleted here. Taking it out first
    // also matters because setWidget deletes at once the widget it replaces, which could be the
    // one whose action is still running.
    ancien->hide();
    ancien->deleteLater();
  }
  defilement_->setWidget(construire());
  // Must come after setWidget, which turns automatic background filling on for the widget it
  // receives.
  defilement_->widget()->setAutoFillBackground(false);
}

// The zero timer lets the current action return before the page is replaced. With the view as
// context object, the call is dropped if the view is destroyed first.
void BanqueVue::afficherPlusTard() {
  QTimer::singleShot(0, this, [this] { afficher(); });
}

QWidget* BanqueVue::construire() {
  const AppLocalizations& m = AppLocalizations::of();
  auto* page = new QWidget;
  auto* l = colonneDeLecture(page, p_.modeCompact ? TmEcart::normal : TmEcart::large, TmEcart::moyen);

  // The message lives in the view and not in the page, so it survives rebuilds until it is closed
  // or another replaces it.
  if (messageAffiche_) {
    auto* alerte = new TmAlerte(*messageAffiche_, genreAlerte_);
    alerte->setObjectName(QStringLiteral("banque-message"));
    alerte->setLibelleFermer(m.banqueFermer());
    // The close button belongs to the alert that the rebuild removes, hence the delayed redraw.
    alerte->setSurFermeture([this] {
      messageAffiche_.reset();
      afficherPlusTard();
    });
    l->addWidget(alerte);
  }
  l->addWidget(partieQuestionnaires());
  l->addSpacing(TmEcart::normal);
  l->addWidget(partieQuestions());
  l->addStretch(1);
  return page;
}

QWidget* BanqueVue::partieQuestionnaires() {
  const AppLocalizations& m = AppLocalizations::of();
  auto* partie = new QWidget;
  auto* l = colonneDans(partie, TmEcart::moyen);
  auto* titre = new TmTexte(m.banqueQuestionnaires(), TmTypo::titre, TmCouleur::onSurface);
  titre->setEntete(true);
  l->addWidget(titre);

  auto* boutons = new QWidget;
  auto* flux = new TmFlux(boutons, TmEcart::moyen, TmEcart::petit);
  auto* tessamuro = new TmBouton(m.banqueDepuisTessamuro(), TmGenreBouton::secondaire);
  tessamuro->setObjectName(QStringLiteral("banque-importer-tessamuro"));
  tessamuro->setIcone(QStringLiteral("file_open"));
  tessamuro->setAction([this] { importerTessamuro(); });
  auto* xlsform = new TmBouton(m.banqueDepuisXlsform(), TmGenreBouton::secondaire);
  xlsform->setObjectName(QStringLiteral("banque-importer-xlsform"));
  xlsform->setIcone(QStringLiteral("table_chart"));
  xlsform->setAction([this] { importerXlsform(); });
  flux->addWidget(tessamuro);
  flux->addWidget(xlsform);
  l->addWidget(boutons);

  QList<ResumeProjet> questionnaires;
  try {
    // Read again at each rebuild, so a file added or removed shows without any notification.
    questionnaires = p_.depotQuestionnaires.lister();
  } catch (const std::filesystem::filesystem_error&) {
    // A folder that cannot be listed shows as an empty one.
  }
  if (questionnaires.isEmpty()) {
    auto* vide = new TmTexte(m.banqueAucunQuestionnaire(), TmTypo::corps, TmCouleur::onSurfaceVariant);
    vide->setObjectName(QStringLiteral("banque-aucun-questionnaire"));
    l->addWidget(vide);
  }
  for (const ResumeProjet& q : questionnaires) l->addWidget(carteQuestionnaire(q));
  return partie;
}

QWidget* BanqueVue::carteQuestionnaire(const ResumeProjet& questionnaire) {
  const AppLocalizations& m = AppLocalizations::of();
  auto* corps = new QWidget;
  auto* rangee = new QHBoxLayout(corps);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(TmEcart::petit);
  rangee->addWidget(new TmIcone(QStringLiteral("description"), 24, TmCouleur::primary));
  auto* textes = new QWidget;
  auto* lt = colonneDans(textes, TmEcart::minime);
  lt->addWidget(new TmTexte(questionnaire.nom, TmTypo::corpsFort, TmCouleur::onSurface));
  lt->addWidget(new TmTexte(m.banqueDetailQuestionnaire(int(questionnaire.nombreQuestions)), TmTypo::legende,
                            TmCouleur::onSurfaceVariant));
  rangee->addWidget(textes, 1);
  auto* exporterBouton = new TmBoutonIcone(QStringLiteral("ios_share"), m.banqueExporter());
  exporterBouton->setObjectName(QStringLiteral("banque-exporter"));
  exporterBouton->setToolTip(m.banqueExporter());
  // The summary is captured by value: the list it comes from is gone by the time the button is
  // pressed.
  exporterBouton->setAction([this, questionnaire] { exporter(questionnaire); });
  rangee->addWidget(exporterBouton);
  auto* retirer = new TmBoutonIcone(QStringLiteral("delete_outline"), m.banqueRetirer());
  retirer->setObjectName(QStringLiteral("banque-retirer"));
  retirer->setToolTip(m.banqueRetirer());
  retirer->setAction([this, questionnaire] { retirerQuestionnaire(questionnaire); });
  rangee->addWidget(retirer);

  auto* carte = new TmCarte(corps);
  carte->setObjectName(QStringLiteral("banque-questionnaire"));
  carte->setNom(questionnaire.nom);
  carte->setAction([this, chemin = questionnaire.chemin] { ouvrir(chemin); });
  return carte;
}

QWidget* BanqueVue::partieQuestions() {
  const AppLocalizations& m = AppLocalizations::of();
  auto* partie = new QWidget;
  auto* l = colonneDans(partie, TmEcart::moyen);
  auto* titre = new TmTexte(m.banqueQuestionsGardees(), TmTypo::titre, TmCouleur::onSurface);
  titre->setEntete(true);
  l->addWidget(titre);

  QList<QuestionBanque> entrees;
  try {
    entrees = p_.banqueQuestions.lire();
  } catch (const ErreurQuestionnaire&) {
    // A bank that cannot be read shows as an empty one; its file stays as it is.
  }
  if (entrees.isEmpty()) {
    auto* vide = new TmEtatVide(QStringLiteral("quiz"), m.banqueVideTitre());
    vide->setObjectName(QStringLiteral("banque-vide"));
    vide->setTexte(m.banqueVideTexte());
    l->addWidget(vide);
    return partie;
  }
  auto* compte = new TmTexte(m.banqueCompte(int(entrees.size())), TmTypo::corps, TmCouleur::onSurfaceVariant);
  compte->setObjectName(QStringLiteral("banque-compte"));
  l->addWidget(compte);
  // The index is the entry's position in the bank as read now, and the id goes with it as a check.
  // With A, B, C shown, the button of B sends index 1 and B's id; if A has since been removed,
  // index 1 is C and the id no longer matches.
  for (qsizetype i = 0; i < entrees.size(); ++i) {
    const Question& q = entrees[i].question;
    auto* corps = new QWidget;
    auto* rangee = new QHBoxLayout(corps);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->setSpacing(TmEcart::petit);
    rangee->addWidget(banque_page::ligne(q, langueDe(q)), 1);
    auto* retirer = new TmBoutonIcone(QStringLiteral("delete_outline"), m.banqueRetirer());
    retirer->setObjectName(QStringLiteral("banque-retirer-question"));
    retirer->setToolTip(m.banqueRetirer());
    retirer->setAction([this, i, id = q.id] { retirerQuestion(i, id); });
    rangee->addWidget(retirer);
    auto* carte = new TmCarte(corps);
    carte->setObjectName(QStringLiteral("banque-question"));
    l->addWidget(carte);
  }
  return partie;
}

// One message is held at a time: a second call before the redraw replaces the first.
void BanqueVue::dire(const QString& message, TmGenreAlerte genre) {
  messageAffiche_ = message;
  genreAlerte_ = genre;
  afficherPlusTard();
}

// --- Operations -------------------------------------------------------------------------

void BanqueVue::ouvrir(const QString& chemin) {
  // The callback may lead to this view being destroyed, so it is checked before the redraw. The
  // redraw picks up a name or question count changed while the questionnaire was open.
  QPointer<BanqueVue> moi(this);
  if (p_.ouvrirQuestionnaire) p_.ouvrirQuestionnaire(chemin);
  if (moi) afficherPlusTard();
}

// The summary is taken by value so that it lives in the coroutine's frame: the button that holds
// the caller's copy may be deleted by a rebuild while the sending is awaited.
QCoro::Task<> BanqueVue::exporter(ResumeProjet questionnaire) {
  QPointer<BanqueVue> moi(this);
  if (!p_.servicesAppareil) co_return;
  Appareil* appareil = p_.servicesAppareil;
  const QString nom = graphique_page::nomDeFichier(questionnaire.nom) + QStringLiteral(".tessamuro");
  std::optional<QString> echec;
  try {
    co_await appareil->envoyerFichier(questionnaire.chemin, nom);
  } catch (const ErreurAppareil& e) {
    // A copy that could not be written is said, not passed over in silence.
    echec = e.message();
  }
  if (moi && echec) dire(*echec, TmGenreAlerte::erreur);
}

void BanqueVue::retirerQuestionnaire(const ResumeProjet& questionnaire) {
  QPointer<BanqueVue> moi(this);
  // With no confirmation hook set, the removal goes ahead without asking.
  const bool oui = !confirmerRetrait || confirmerRetrait(questionnaire.nom);
  // The dialog runs its own event loop, during which the view can be destroyed; p_ must not be
  // touched after that.
  if (!oui || !moi) return;
  try {
    p_.depotQuestionnaires.supprimer(questionnaire.chemin);
  } catch (const ErreurProjet& e) {
    const AppLocalizations& m = AppLocalizations::of();
    dire(texteErreurProjet(m, e.raison(), m.banqueFichierAbime()), TmGenreAlerte::erreur);
    return;
  } catch (const std::filesystem::filesystem_error&) {
    dire(AppLocalizations::of().banqueEnregistrementImpossible(), TmGenreAlerte::erreur);
    return;
  }
  afficherPlusTard();
}

void BanqueVue::retirerQuestion(qsizetype index, const QString& idQuestion) {
  try {
    // False or out of range: the bank changed since it was shown; showing it
    // again is all there is to do.
    p_.banqueQuestions.retirer(index, idQuestion);
  } catch (const std::out_of_range&) {
  } catch (const ErreurQuestionnaire&) {
  } catch (const std::filesystem::filesystem_error&) {
    dire(AppLocalizations::of().banqueEnregistrementImpossible(), TmGenreAlerte::erreur);
    return;
  }
  afficherPlusTard();
}

QCoro::Task<> BanqueVue::importerTessamuro() {
  QPointer<BanqueVue> moi(this);
  if (!p_.servicesAppareil) co_return;
  Appareil* appareil = p_.servicesAppareil;
  // Three outcomes follow: no result ends quietly, a refusal is shown as an error, and otherwise
  // the path may still be empty, which also ends quietly.
  const auto choix = co_await choix_fichier::attendre(this, [appareil] { return appareil->choisirFichierProjet(); });
  if (!choix) co_return;
  if (choix->refus) {
    dire(*choix->refus, TmGenreAlerte::erreur);
    co_return;
  }
  const std::optional<QString>& chemin = choix->choisi;
  if (!chemin || !moi) co_return;
  const AppLocalizations& m = AppLocalizations::of();
  try {
    std::optional<Questionnaire> questionnaire;
    QString nom;
    // No password: a protected file is refused like any file that does not open.
    FichierProjet f = FichierProjet::ouvrir(*chemin);
    // What is needed is copied out so that the file can be closed on both paths, before the
    // questionnaire is written elsewhere.
    try {
      questionnaire = f.questionnaire();
      // Trimming makes a name of blanks count as missing. The file name then serves, less its last
      // suffix: "enquete.v2.tessamuro" gives "enquete.v2".
      nom = f.info(QStringLiteral("nom")).value_or(QString()).trimmed();
    } catch (...) {
      f.fermer();
      throw;
    }
    f.fermer();
    // The project opened properly but holds no questionnaire.
    if (!questionnaire) {
      dire(m.banquePasUnQuestionnaire(), TmGenreAlerte::erreur);
      co_return;
    }
    // A project without a name is filed under its file's name.
    if (nom.isEmpty()) nom = QFileInfo(*chemin).completeBaseName();
    // Called inside the try so that a failure to create or write the new file is told by the same
    // handlers.
    ranger(*questionnaire, nom);
  } catch (const ErreurProjet& e) {
    dire(texteErreurProjet(m, e.raison(), m.banquePasUnQuestionnaire()), TmGenreAlerte::erreur);
  } catch (const sqlite::ErreurSqlite&) {
    // A SQLite file that opens but lacks the tables of a project.
    dire(m.banquePasUnQuestionnaire(), TmGenreAlerte::erreur);
  } catch (const std::filesystem::filesystem_error&) {
    dire(m.banqueEnregistrementImpossible(), TmGenreAlerte::erreur);
  }
}

QCoro::Task<> BanqueVue::importerXlsform() {
  QPointer<BanqueVue> moi(this);
  if (!p_.servicesAppareil || !importXlsform) co_return;
  Appareil* appareil = p_.servicesAppareil;
  const QString parDefaut = AppLocalizations::of().banqueNomParDefaut();
  std::optional<Questionnaire> questionnaire;
  try {
    questionnaire = co_await importXlsform(this, *appareil, parDefaut);
  } catch (const std::exception&) {
    // The flow tells its own refusals; anything else it lets through is
    // told here rather than lost.
    if (moi) dire(AppLocalizations::of().banquePasUnQuestionnaire(), TmGenreAlerte::erreur);
    co_return;
  }
  // An import that gave nothing ends without a further message.
  if (!questionnaire || !moi) co_return;
  const AppLocalizations& m = AppLocalizations::of();
  // The title is read in the questionnaire's reference language; a blank one falls back to the
  // default name.
  QString nom = modele::lireTexte(questionnaire->titre, questionnaire->langueReference()).trimmed();
  if (nom.isEmpty()) nom = m.banqueNomParDefaut();
  try {
    ranger(*questionnaire, nom);
  } catch (const ErreurProjet& e) {
    dire(texteErreurProjet(m, e.raison(), m.banquePasUnQuestionnaire()), TmGenreAlerte::erreur);
  } catch (const std::filesystem::filesystem_error&) {
    dire(m.banqueEnregistrementImpossible(), TmGenreAlerte::erreur);
  }
}

// Creates the file under the name, then reopens it by its path to write the questionnaire.
// Creation stays outside the try: if it throws, there is no path to delete. Failures go to the
// caller, which words the message.
void BanqueVue::ranger(const Questionnaire& questionnaire, const QString& nom) {
  const ResumeProjet cree = p_.depotQuestionnaires.creer(nom);
  try {
    FichierProjet f = FichierProjet::ouvrir(cree.chemin);
    try {
      f.enregistrerQuestionnaire(questionnaire);
    } catch (...) {
      // Closed before the outer handler deletes it, since some platforms refuse to delete an open
      // file.
      f.fermer();
      throw;
    }
    f.fermer();
  } catch (...) {
    // The file was made for this questionnaire only: an empty one left in the
    // bank would look like a questionnaire that lost its questions.
    try {
      p_.depotQuestionnaires.supprimer(cree.chemin);
    } catch (...) {
    }
    // Rethrows the writing error, not one from the deletion, which the inner handler has already
    // swallowed.
    throw;
  }
  // Reached only once the file is written and closed; the redraw this triggers also lists the new
  // questionnaire.
  dire(AppLocalizations::of().banqueAjoute(nom));
}

}  // namespace tessamuro
