// The main road walked in the program's own window, as the host program starts
// it, on an X server (xvfb-run): a fresh home folder, a project made from a
// template, its five steps, each export dialog opened and cancelled (the data,
// the report as PDF and Word, the whole project and its PDF from its card),
// the file password dialog closed, then the password set and removed, back
// home, and out through the close guard.
// Presses and keys go through the window, as a user's do; each step waits for
// what it needs to show. Exits 0 once the window has closed; a step that
// finds nothing to press stops the walk with what the screen showed. Built
// with the sanitizers, any report of theirs aborts it.
#include "canaux_hote.h"
#include "conversion_wav.h"
#include "host_window.h"
#include "instance_unique.h"
#include "voix.h"

#include "design/texte.h"
#include "design/accessibilite.h"
#include "l10n/app_localizations.h"
#include "main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

// Under the sanitizers the first showing of a screen takes seconds.
constexpr auto delaiEtape = 30s;

void journal(const QString& texte) {
  std::fprintf(stderr, "marche: %s\n", qPrintable(texte));
  std::fflush(stderr);
}

// The names a widget answers to: its object name, its accessible name, the
// name it gives screen readers, its text.
bool repondA(QWidget* w, const QString& nom) {
  if (w->objectName() == nom || w->accessibleName() == nom) return true;
  if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->text() == nom) return true;
  if (auto* t = qobject_cast<tessamuro::TmTexte*>(w); t && t->texte() == nom) return true;
  if (auto* s = dynamic_cast<tessamuro::TmSemantique*>(w); s && s->nomSemantique() == nom) return true;
  return false;
}

// The windows shown, the one in front first: a popup, then a modal dialog,
// then the others.
QList<QWidget*> fenetres() {
  QList<QWidget*> r;
  if (QWidget* p = QApplication::activePopupWidget()) r << p;
  if (QWidget* m = QApplication::activeModalWidget(); m && !r.contains(m)) r << m;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !r.contains(w)) r << w;
  return r;
}

bool montre(QWidget* w) { return w->isVisible() && w->width() > 0 && w->height() > 0; }

// The shown widget at the end of `chemin`, names separated by "/": each name
// is looked for under the widget the previous one found.
QWidget* chercher(const QString& chemin) {
  const QStringList noms = chemin.split(QLatin1Char('/'));
  for (QWidget* fenetre : fenetres()) {
    QWidget* sous = fenetre;
    for (const QString& nom : noms) {
      QWidget* trouve = nullptr;
      if (repondA(sous, nom)) trouve = sous;
      for (QWidget* w : sous->findChildren<QWidget*>())
        if (!trouve && montre(w) && repondA(w, nom)) trouve = w;
      sous = trouve;
      if (!sous) break;
    }
    if (sous) return sous;
  }
  return nullptr;
}

// What the screen shows, for a step that found nothing.
QString inventaire() {
  QStringList r;
  for (QWidget* fenetre : fenetres()) {
    r << QStringLiteral("[%1 %2]").arg(QString::fromLatin1(fenetre->metaObject()->className()), fenetre->objectName());
    for (QWidget* w : fenetre->findChildren<QWidget*>()) {
      if (!montre(w)) continue;
      QString nom = w->objectName();
      if (auto* b = qobject_cast<QAbstractButton*>(w)) nom += QStringLiteral(" «%1»").arg(b->text());
      else if (auto* t = qobject_cast<tessamuro::TmTexte*>(w)) nom += QStringLiteral(" «%1»").arg(t->texte());
      if (!nom.trimmed().isEmpty()) r << QStringLiteral("  %1 %2").arg(QString::fromLatin1(w->metaObject()->className()), nom);
    }
  }
  return r.join(QLatin1Char('\n'));
}

[[noreturn]] void echouer(const QString& message) {
  journal(message);
  journal(QStringLiteral("à l'écran :\n") + inventaire());
  // What was left in memory is not the question here.
  std::_Exit(1);
}

QCoro::Task<QWidget*> attendre(QString chemin) {
  QElapsedTimer montre;
  montre.start();
  while (montre.elapsed() < std::chrono::milliseconds(delaiEtape).count()) {
    if (QWidget* w = chercher(chemin)) co_return w;
    co_await QCoro::sleepFor(50ms);
  }
  echouer(QStringLiteral("rien ne répond à « %1 »").arg(chemin));
}

QCoro::Task<> attendreQue(std::function<bool()> condition, QString quoi) {
  QElapsedTimer montre;
  montre.start();
  while (!condition()) {
    if (montre.elapsed() > std::chrono::milliseconds(delaiEtape).count())
      echouer(QStringLiteral("toujours pas : %1").arg(quoi));
    co_await QCoro::sleepFor(50ms);
  }
}

// Brings a widget of a scrolled body into sight, as the user scrolls to it.
void amenerEnVue(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* zone = qobject_cast<QScrollArea*>(p)) zone->ensureWidgetVisible(w, 8, 8);
}

// A press and release at the widget's centre, through its window; posted, so
// that a dialog it opens runs its own loop while the walk goes on.
void appuyer(QWidget* w) {
  amenerEnVue(w);
  QWidget* fenetre = w->window();
  const QPoint point = w->mapTo(fenetre, w->rect().center());
  if (QWidget* dessous = fenetre->childAt(point); dessous && dessous != w && !w->isAncestorOf(dessous))
    echouer(QStringLiteral("%1 %2 cache ce qu'il faut presser")
                .arg(QString::fromLatin1(dessous->metaObject()->className()), dessous->objectName()));
  // The deepest widget under the pointer takes the press, and hands it to its
  // parents when it has no use for it.
  QWidget* dessous = fenetre->childAt(point);
  QPointer<QWidget> cible(dessous ? dessous : fenetre);
  const QPoint local = cible->mapFrom(fenetre, point);
  QTimer::singleShot(0, fenetre, [cible, local] {
    if (cible) QTest::mouseClick(cible, Qt::LeftButton, {}, local);
  });
}

QCoro::Task<> cliquer(QString chemin) {
  journal(QStringLiteral("appui sur « %1 »").arg(chemin));
  QWidget* w = co_await attendre(chemin);
  appuyer(w);
  co_await QCoro::sleepFor(100ms);
}

// Opens a menu and presses one of its entries. A screen rebuilt just before
// may take the press on the button it is replacing: as a user would, the
// walk presses the new one once the entry has not come.
QCoro::Task<> choisirDansMenu(QString menu, QString entree) {
  for (int essai = 0; essai < 5; ++essai) {
    co_await cliquer(menu);
    QElapsedTimer montre;
    montre.start();
    while (montre.elapsed() < 3000) {
      if (chercher(entree)) co_return co_await cliquer(entree);
      co_await QCoro::sleepFor(50ms);
    }
  }
  echouer(QStringLiteral("le menu « %1 » ne montre pas « %2 »").arg(menu, entree));
}

// Clicks in the field, then types, key by key.
QCoro::Task<> taper(QString chemin, QString texte) {
  QWidget* champ = co_await attendre(chemin);
  appuyer(champ);
  co_await attendreQue([champ] { return QApplication::focusWidget() && (QApplication::focusWidget() == champ ||
                                                                          champ->isAncestorOf(QApplication::focusWidget())); },
                       QStringLiteral("le curseur dans « %1 »").arg(chemin));
  QTest::keyClicks(QApplication::focusWidget(), texte);
  co_await QCoro::sleepFor(50ms);
}

// A save or open dialog of the system: it is shown, then cancelled with Escape.
QCoro::Task<> annulerDialogueFichier(QString quoi) {
  co_await attendreQue([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
                       QStringLiteral("le dialogue d'enregistrement de %1").arg(quoi));
  QWidget* dialogue = QApplication::activeModalWidget();
  journal(QStringLiteral("dialogue d'enregistrement de %1 annulé").arg(quoi));
  QPointer<QWidget> garde(dialogue);
  QTimer::singleShot(0, dialogue, [garde] {
    if (garde) QTest::keyClick(garde->windowHandle(), Qt::Key_Escape);
  });
  co_await attendreQue([] { return QApplication::activeModalWidget() == nullptr; },
                       QStringLiteral("le dialogue d'enregistrement de %1 fermé").arg(quoi));
}

QCoro::Task<> sansDialogue(QString apres) {
  co_await attendreQue([] { return QApplication::activeModalWidget() == nullptr; },
                       QStringLiteral("aucun dialogue après %1").arg(apres));
}

QCoro::Task<> marcher(tessamuro::hote::HostWindow& fenetre, bool& fini) {
  const tessamuro::AppLocalizations& m = tessamuro::AppLocalizations::of();
  co_await attendreQue([&] { return fenetre.windowHandle() && fenetre.windowHandle()->isExposed(); },
                       QStringLiteral("la fenêtre montrée"));

  // A project from a template.
  co_await cliquer(QStringLiteral("nouvelle-enquete"));
  co_await cliquer(QStringLiteral("dialogue-nouvelle-enquete/nouvelle-1"));
  co_await cliquer(QStringLiteral("modele-menage"));
  co_await cliquer(QStringLiteral("utiliser-modele"));
  co_await cliquer(QStringLiteral("nouveau-projet/dans-un-projet"));
  co_await attendre(QStringLiteral("onglets-enquete"));

  // The five steps.
  for (const QString& etape : {QStringLiteral("Questionnaire"), QStringLiteral("Collecte"),
                               QStringLiteral("Données"), QStringLiteral("Analyse"), QStringLiteral("Rapport")}) {
    co_await cliquer(QStringLiteral("onglets-enquete/") + etape);
    co_await attendre(QStringLiteral("barre-onglet/") + etape);
  }

  // The data export from the table, cancelled.
  co_await cliquer(QStringLiteral("onglets-enquete/Données"));
  co_await attendre(QStringLiteral("barre-onglet/Données"));
  co_await cliquer(QStringLiteral("donnees/exporter"));
  co_await cliquer(QStringLiteral("Annuler"));
  co_await sansDialogue(QStringLiteral("l'export des données"));

  // The report, from a plan, as PDF and as Word, each save dialog cancelled.
  co_await cliquer(QStringLiteral("onglets-enquete/Rapport"));
  co_await attendre(QStringLiteral("barre-onglet/Rapport"));
  co_await cliquer(QStringLiteral("rapportVue/modele-etude"));
  co_await choisirDansMenu(QStringLiteral("onglet-outils"), QStringLiteral("Exporter en PDF"));
  co_await annulerDialogueFichier(QStringLiteral("PDF"));
  co_await cliquer(QStringLiteral("barre-onglet/action-principale"));
  co_await annulerDialogueFichier(QStringLiteral("Word"));

  // The file password: the dialog closed, then set, then removed.
  const QString motDePasse = QStringLiteral("une phrase de passe");
  co_await choisirDansMenu(QStringLiteral("enquete-plus"), QStringLiteral("Mot de passe du fichier"));
  co_await cliquer(QStringLiteral("protection/fermer"));
  co_await sansDialogue(QStringLiteral("la protection fermée"));
  co_await choisirDansMenu(QStringLiteral("enquete-plus"), QStringLiteral("Mot de passe du fichier"));
  co_await taper(QStringLiteral("protection/nouveau"), motDePasse);
  co_await taper(QStringLiteral("protection/confirmation"), motDePasse);
  co_await cliquer(QStringLiteral("protection/proteger"));
  co_await attendre(QStringLiteral("protection/succes"));
  co_await cliquer(QStringLiteral("protection/fermer"));
  co_await sansDialogue(QStringLiteral("la protection posée"));
  co_await choisirDansMenu(QStringLiteral("enquete-plus"), QStringLiteral("Mot de passe du fichier"));
  co_await taper(QStringLiteral("protection/actuel"), motDePasse);
  co_await cliquer(QStringLiteral("protection/retirer"));
  co_await attendre(QStringLiteral("protection/succes"));
  co_await cliquer(QStringLiteral("protection/fermer"));
  co_await sansDialogue(QStringLiteral("la protection retirée"));

  // Back home, then out through the close guard.
  co_await cliquer(QStringLiteral("entete-enquete/retour"));
  co_await cliquer(QStringLiteral("barre-onglets/nav-0"));
  co_await attendre(QStringLiteral("nouvelle-enquete"));

  // The project's two exports from its card, each save dialog cancelled.
  co_await choisirDansMenu(QStringLiteral("Options du projet"), QStringLiteral("Exporter tout le projet (zip)"));
  co_await annulerDialogueFichier(QStringLiteral("l'archive du projet"));
  co_await choisirDansMenu(QStringLiteral("Options du projet"), QStringLiteral("Exporter en PDF"));
  co_await annulerDialogueFichier(QStringLiteral("PDF du projet"));
  journal(QStringLiteral("fermeture de la fenêtre"));
  QPointer<QWidget> garde(&fenetre);
  QTimer::singleShot(0, &fenetre, [garde] {
    if (garde) garde->close();
  });
  QWidget* fermer = co_await attendre(m.fermetureEnregistrerEtFermer());
  journal(QStringLiteral("appui sur « %1 »").arg(m.fermetureEnregistrerEtFermer()));
  // The window closes and the loop ends on this press.
  fini = true;
  appuyer(fermer);
}

// A fresh home folder for the run: the program's settings, support files,
// documents and meeting point all go there.
bool maisonNeuve(const QString& racine) {
  const auto dossier = [&](const char* variable, const QString& nom) {
    const QString chemin = QDir(racine).filePath(nom);
    if (!QDir().mkpath(chemin)) return false;
    return qputenv(variable, QFile::encodeName(chemin));
  };
  qunsetenv("TESSAMURO_DOSSIER");
  // A French-speaking user: the walk presses what the screens say in French.
  qputenv("LC_ALL", "fr_FR.UTF-8");
  qputenv("LANG", "fr_FR.UTF-8");
  qunsetenv("LANGUAGE");
  return qputenv("HOME", QFile::encodeName(racine)) && dossier("XDG_CONFIG_HOME", QStringLiteral(".config")) &&
         dossier("XDG_DATA_HOME", QStringLiteral(".local/share")) &&
         dossier("XDG_CACHE_HOME", QStringLiteral(".cache")) && dossier("XDG_STATE_HOME", QStringLiteral(".local/state")) &&
         dossier("XDG_RUNTIME_DIR", QStringLiteral("run")) &&
         QFile::setPermissions(QDir(racine).filePath(QStringLiteral("run")),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir maison;
  if (!maison.isValid() || !maisonNeuve(maison.path())) {
    journal(QStringLiteral("pas de dossier temporaire pour la maison"));
    return 1;
  }
  int code = 1;
  {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessamuro"));
    QApplication::setDesktopFileName(QStringLiteral("tessamuro"));

    // As the host program: its instance, its voice and conversion, its window.
    tessamuro::hote::InstanceUnique instance;
    tessamuro::hote::Voix voix;
    tessamuro::hote::installerCanauxAudio(voix, tessamuro::hote::convertirEnWav);
    tessamuro::hote::HostWindow fenetre(tessamuro::main::main({}));
    QObject::connect(&instance, &tessamuro::hote::InstanceUnique::activationDemandee, &fenetre,
                     &tessamuro::hote::HostWindow::amenerDevant);
    instance.ecouter();
    fenetre.show();
    // No window manager runs on the walk's X server to give the window the focus.
    fenetre.activateWindow();

    bool fini = false;
    QCoro::Task<> tache = marcher(fenetre, fini);
    code = QApplication::exec();
    if (!fini) {
      journal(QStringLiteral("la fenêtre s'est fermée avant la fin de la marche"));
      code = 1;
    }
  }
  if (code == 0) journal(QStringLiteral("marche terminée"));
  return code;
}
