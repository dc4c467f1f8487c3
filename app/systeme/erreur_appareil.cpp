/*
 * Turns a failed device operation into two texts. The constructor fixes a French one for what(),
 * with the full path for file failures, while message() builds the user's sentence on each call,
 * so it follows the language in force at that moment.
 */
#include "systeme/erreur_appareil.h"

#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "systeme/pages_pdf.h"

#include <QFileInfo>

namespace tessamuro {

namespace {

std::string journal(RaisonErreurAppareil raison, const QString& chemin) {
  // No default case: a new reason needs a case here and in message(), or both texts come out
  // empty.
  switch (raison) {
    case RaisonErreurAppareil::lecture: return "fichier illisible : " + chemin.toStdString();
    case RaisonErreurAppareil::ecriture: return "fichier non enregistré : " + chemin.toStdString();
    case RaisonErreurAppareil::pdfIllisible: return "document PDF illisible";
    case RaisonErreurAppareil::pdfTropDePages: return "document PDF de trop de pages";
    case RaisonErreurAppareil::pdfTropLourd: return "page PDF trop lourde à rendre";
  }
  return {};
}

}  // namespace

// The base is initialised first, so journal() reads chemin before it is moved into chemin_.
ErreurAppareil::ErreurAppareil(RaisonErreurAppareil raison, QString chemin, int page)
    : std::runtime_error(journal(raison, chemin)), raison_(raison), chemin_(std::move(chemin)), page_(page) {}

QString ErreurAppareil::message() const {
  const AppLocalizations& l = AppLocalizations::of();
  // The name alone: the user knows where they picked it.
  const QString nom = QFileInfo(chemin_).fileName();
  switch (raison_) {
    case RaisonErreurAppareil::lecture: return l.fichierIllisible(nom);
    case RaisonErreurAppareil::ecriture: return l.fichierNonEnregistre(nom);
    case RaisonErreurAppareil::pdfIllisible: return l.pdfIllisible(page_);
    case RaisonErreurAppareil::pdfTropDePages: return l.pdfTropDePages(page_, pages_pdf::pagesMax);
    // The shift turns bytes into mebibytes (268435456 >> 20 is 256), and the cast drops any
    // fraction of a second.
    case RaisonErreurAppareil::pdfTropLourd:
      return l.pdfTropLourd(page_, pages_pdf::memoireMax >> 20,
                            std::chrono::duration_cast<std::chrono::seconds>(pages_pdf::delaiParPage).count());
  }
  return {};
}

QString texteFichierTropGros() {
  // Both limits are written out in each language, so changing one means editing both sentences by
  // hand.
  return texteIu("Ce fichier est trop volumineux : Tessamuro importe des fichiers de 100 Mo au plus, dont aucune "
                 "partie ne dépasse 200 Mo une fois décompressée. Réduisez-le ou découpez-le, puis réessayez.",
                 "This file is too large: Tessamuro imports files of up to 100 MB, none of whose parts exceeds "
                 "200 MB once uncompressed. Make it smaller or split it, then try again.");
}

}  // namespace tessamuro
