// Rows of the hostile-input table for the reader of delimited text files
// (CSV, TXT, TSV), as the data import reads them (read, cleaned, columns
// detected), and for the import page over the largest table it takes: tiny
// files of thousands of columns, megabytes of empty lines or of one-character
// rows, a quote left open, a wide header over short rows. Each is read or
// refused at its bound, and what it builds costs about its text.
#include "donnees/erreur_import.h"
#include "donnees/lecture_fichier.h"
#include "donnees/preparation_import.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/import_page.h"
#include "features/donnees/page_donnees.h"
#include "projet/fichier_projet.h"

#include "hostiles/cas_hostiles.h"

#include "design/carte.h"

#include <QApplication>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTemporaryDir>

#include <algorithm>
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
    return "lu : " + std::to_string(lu.lignes.size()) + " lignes, " + std::to_string(colonnes.size()) + " colonnes";
  } catch (const ErreurImport& e) {
    return raison(e);
  }
}

// The import page over the file as the flow opens it (read, detected and
// prepared on its worker), then the reader going
// down to the last card a screen at a time (for a minute at most), then a
// column's kind changed: the cards made, and the longest the window's thread
// is held at once (building the page, one turn of the event loop, one
// change).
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
  try {
    lu = importation::lireFichier(QStringLiteral("hostile.csv"), octets);
    colonnes = importation::detecterColonnes(lu, {}, {});
    preparees = ImportPage::preparer(lu, colonnes);
  } catch (const ErreurImport& e) {
    return raison(e);
  }
  const qsizetype n = colonnes.size();
  QElapsedTimer montre;
  montre.start();
  ImportPage page(etat, QStringLiteral("hostile.csv"), octets, std::move(lu), colonnes, std::move(preparees));
  page.resize(1920, 1080);
  page.show();
  double pireTour = montre.nsecsElapsed() / 1e6;
  const double construction = pireTour;
  QScrollArea* zone = page.cadre()->defilement();
  int tours = 0;
  const auto derniere = [&] { return page.findChild<QWidget*>(QStringLiteral("carte-%1").arg(n)) != nullptr; };
  // Going down stops after a minute, to say how far it got.
  QElapsedTimer total;
  total.start();
  for (; !derniere() && total.elapsed() < 60'000; ++tours) {
    montre.restart();
    QKeyEvent bas(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(zone, &bas);
    QApplication::processEvents();
    pireTour = std::max(pireTour, montre.nsecsElapsed() / 1e6);
  }
  montre.restart();
  page.changerType(0, QStringLiteral("texte"));
  QApplication::processEvents();
  const double changement = montre.nsecsElapsed() / 1e6;
  pireTour = std::max(pireTour, changement);
  const auto faites = page.findChildren<TmCarte*>(QRegularExpression(QStringLiteral("^carte-"))).size();
  return "page : " + std::to_string(faites) + " cartes sur " + std::to_string(n) + " en " + std::to_string(tours) +
         " tours (" + std::to_string(total.elapsed() / 1000) + " s) ; fil de la fenêtre tenu " +
         std::to_string(static_cast<int>(pireTour)) + " ms au plus (page " + std::to_string(static_cast<int>(construction)) +
         " ms, changement de type " + std::to_string(static_cast<int>(changement)) + " ms)";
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
