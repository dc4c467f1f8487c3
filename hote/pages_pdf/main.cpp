// The helper that renders the pages of one PDF for the program, in a process
// of its own: the program starts it with the path of a private copy and
// bounds its memory and time; the pictures go out on the standard output.
//   tessamuro_pages_pdf <document.pdf>
#include "systeme/pages_pdf.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 2) {
    std::fputs("usage: tessamuro_pages_pdf <document.pdf>\n", stderr);
    return tessamuro::pages_pdf::illisible;
  }
  QFile sortie;
  if (!sortie.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)) return tessamuro::pages_pdf::illisible;
  return tessamuro::pages_pdf::rendre(arguments[1], sortie);
}
