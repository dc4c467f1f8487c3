// Rows of the hostile-input table for the reader of delimited text files
// (CSV, TXT, TSV), as the data import reads them (read, cleaned, columns
// detected), and for the import page over wide tables: tiny files of
// thousands of columns, megabytes of empty lines or of one-character rows, a
// quote left open, a wide header over short rows. Each is read, or refused
// when it would make far more than its bytes hold; what it builds costs
// about 8 bytes a value, or its text once.
#include "donnees/erreur_import.h"
#include "donnees/lecture_fichier.h"
#include "donnees/preparation_import.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/import_page.h"
#include "features/donnees/page_donnees.h"
#include "projet/fichier_projet.h"

#include "hostiles/cas_hostiles.h"

#include "design/carte.h"
#include "design/theme.h"

#include <QApplication>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <string>

namespace tessamuro::hostiles {
namespace {

QByteArray repete(const QByteArray& debut, const QByteArray& motif, qint64 n, const QByteArray& fin = {}) {
  QByteArray t;
  t.reserve(debut.size() + motif.size() * n + fin.size());
  t += debut;
  for (qint64 i = 0; i < n; ++i) t += motif;
  return t + fin;
}

std::string raison(const ErreurImport& e) { return "refus " + e.texte().toStdString(); }

// As the import flow reads a file on its worker.
std::string lireTexte(const QByteArray& octets) {
  try {
    const FichierLu lu = importation::lireFichier(QStringLiteral("hostile.csv"), octets);
    const auto colonnes = importation::detecterColonnes(lu, {}, {});
    return "lu : " + std::to_string(lu.nombreLignes) + " lignes, " + std::to_string(colonnes.size()) + " colonnes";
  } catch (const ErreurImport& e) {
    return raison(e);
  }
}

// The import page over the file as the flow opens it (read, detected and
// prepared on its worker, then made on the window's thread), then the reader
// going down to the last card with PageDown (for a minute at most), back up
// with the wheel, and a column's kind changed. A 1 ms timer runs all along:
// its longest gap is the longest the window's thread was held at once.
std::string ouvrirPage(const QByteArray& octets) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char nom[] = "bench";
  char* argv[] = {nom, nullptr};
  QApplication application(argc, argv);
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("p.tessamuro"));
  FichierProjet::creer(chemin, QStringLiteral("Banc")).fermer();
  DonneesEtat etat(chemin);
  FichierLu lu;
  QList<importation::ColonneDetectee> colonnes;
  QList<importation::ColonnePreparee> preparees;
  QElapsedTimer montre;
  montre.start();
  try {
    lu = importation::lireFichier(QStringLiteral("hostile.csv"), octets);
    colonnes = importation::detecterColonnes(lu, {}, {});
    preparees = ImportPage::preparer(lu, colonnes);
  } catch (const ErreurImport& e) {
    return raison(e);
  }
  const double lecture = montre.nsecsElapsed() / 1e6;
  const qsizetype n = colonnes.size();

  // The longest gap between two ticks, and where it fell.
  QElapsedTimer tic;
  double pire = 0;
  std::string ou = "ouverture";
  std::string phase = "ouverture";
  QTimer horloge;
  horloge.setTimerType(Qt::PreciseTimer);
  horloge.setInterval(1);
  std::map<std::string, double> pireParPhase;
  QObject::connect(&horloge, &QTimer::timeout, [&] {
    const double ecart = tic.nsecsElapsed() / 1e6;
    if (ecart > pire) {
      pire = ecart;
      ou = phase;
    }
    pireParPhase[phase] = std::max(pireParPhase[phase], ecart);
    tic.restart();
  });
  horloge.start();
  tic.start();
  const auto tourner = [](int ms) { QTest::qWait(ms); };
  tourner(5);

  // As the flow opens it: over the program's window, which holds the theme.
  QWidget fenetre;
  TmTheme::appliquer(&fenetre, TmTheme::clair());
  fenetre.resize(1920, 1080);
  fenetre.show();
  tourner(20);
  montre.restart();
  ImportPage page(etat, QStringLiteral("hostile.csv"), octets, std::move(lu), colonnes, std::move(preparees), &fenetre);
  page.setGeometry(fenetre.rect());
  page.show();
  QApplication::processEvents();
  const double ouverture = montre.nsecsElapsed() / 1e6;
  tourner(20);

  QScrollArea* zone = page.cadre()->defilement();
  QScrollBar* barre = zone->verticalScrollBar();
  zone->setFocus();
  const auto derniere = [&] { return page.findChild<QWidget*>(QStringLiteral("carte-%1").arg(n)) != nullptr; };
  phase = "PageDown";
  int touches = 0;
  QElapsedTimer total;
  total.start();
  for (; (!derniere() || barre->value() < barre->maximum()) && total.elapsed() < 60'000; ++touches) {
    QTest::keyClick(zone, Qt::Key_PageDown);
    tourner(2);
  }
  const double descente = total.nsecsElapsed() / 1e9;
  phase = "molette";
  int crans = 0;
  for (; barre->value() > 0 && total.elapsed() < 120'000; ++crans) {
    const QPoint centre = zone->viewport()->rect().center();
    QWheelEvent molette(centre, zone->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 120 * 10), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(zone->viewport(), &molette);
    tourner(2);
  }
  phase = "changement de type";
  montre.restart();
  page.changerType(0, QStringLiteral("texte"));
  tourner(20);
  const double changement = montre.nsecsElapsed() / 1e6 - 20;
  horloge.stop();
  const auto faites = page.findChildren<TmCarte*>(QRegularExpression(QStringLiteral("^carte-"))).size();
  const auto entier = [](double v) { return std::to_string(static_cast<long>(v)); };
  return "page : " + std::to_string(faites) + " cartes sur " + std::to_string(n) + " (lecture " + entier(lecture) +
         " ms sur le fil de travail, ouverture " + entier(ouverture) + " ms ; " + std::to_string(touches) +
         " PageDown en " + entier(descente) + " s, " + std::to_string(crans) + " crans de molette) ; fil de la fenêtre tenu " +
         entier(pire) + " ms au plus (" + ou + " ; ouverture " + entier(pireParPhase["ouverture"]) + ", PageDown " +
         entier(pireParPhase["PageDown"]) + ", molette " + entier(pireParPhase["molette"]) + "), changement de type " +
         entier(changement) + " ms";
}

const InscriptionCas inscription({
    {"CSV de deux lignes de 10 000 colonnes (40 Ko)", "texte",
     [] { return repete("a", ";a", 9999, "\n") + repete("1", ";1", 9999, "\n"); }, lireTexte},
    {"CSV de 20 Mo de lignes vides", "texte", [] { return repete("a\n", "\n", 20'000'000); }, lireTexte},
    {"CSV de 5 000 000 de lignes d'un caractère (10 Mo)", "texte", [] { return repete("a\n", "x\n", 5'000'000); },
     lireTexte},
    {"CSV de 100 Mo de séparateurs", "texte", [] { return repete("a\n", ";", 104'857'000); }, lireTexte},
    {"CSV d'un guillemet ouvert sur 100 Mo", "texte", [] { return repete("a\n\"", "b", 104'857'000); }, lireTexte},
    {"CSV d'un en-tête de 2 000 colonnes sur 999 999 lignes courtes", "texte",
     [] { return repete(repete("c", ";c", 1999, "\n"), "1\n", 999'999); }, lireTexte},
    {"CSV de 2 000 000 de textes distincts", "texte",
     [] {
       QByteArray t = "a;b\n";
       for (int i = 0; i < 1'000'000; ++i) t += "x" + QByteArray::number(i) + ";y" + QByteArray::number(i) + "\n";
       return t;
     },
     lireTexte},
    {"réel : CSV de 100 000 lignes × 20 colonnes", "texte",
     [] {
       QByteArray t = repete("c0", ";c", 19, "\n");
       for (int i = 0; i < 100'000; ++i) {
         t += QByteArray::number(i);
         for (int k = 1; k < 20; ++k) t += ';' + QByteArray::number((i * 7919 + k * 104729) % 1000) + ",5";
         t += '\n';
       }
       return t;
     },
     lireTexte},
    {"réel : CSV de 100 000 lignes × 50 colonnes de nombres", "texte",
     [] {
       QByteArray t = repete("c0", ";c", 49, "\n");
       for (int i = 0; i < 100'000; ++i) {
         t += QByteArray::number(i);
         for (int k = 1; k < 50; ++k) {
           const int x = (i * 7919 + k * 104729) % 10'000;
           t += ';' + (k % 2 ? QByteArray::number(x % 100) : QByteArray::number(x / 100) + '.' + QByteArray::number(x % 100 + 1));
         }
         t += '\n';
       }
       return t;
     },
     lireTexte},
    {"page d'import : 6 000 colonnes × 100 lignes", "page",
     [] { return repete(repete("c", ";c", 5999, "\n"), repete("1", ";x", 5999, "\n"), 100); }, ouvrirPage},
    {"page d'import : 2 000 colonnes × 1 000 lignes", "page",
     [] { return repete(repete("c", ";c", 1999, "\n"), repete("1", ";x", 1999, "\n"), 1000); }, ouvrirPage},
    {"page d'import : 20 colonnes × 100 000 lignes", "page",
     [] {
       QByteArray t = repete("c0", ";c", 19, "\n");
       for (int i = 0; i < 100'000; ++i) t += QByteArray::number(i) + repete("", ";" + QByteArray::number(i % 7), 19, "\n");
       return t;
     },
     ouvrirPage},
});

}  // namespace
}  // namespace tessamuro::hostiles
