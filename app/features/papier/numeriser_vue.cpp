// The scan tab of the paper screen: a filled sheet photographed page by page,
// or photos and PDF files attached; attached pages are sorted into copies by
// their page codes, or else read as many at a time as the template has
// pages. Each sheet read becomes a draft paper interview with its reading.
// A sheet is one copy: pages naming different copies are refused, and the
// copy its codes name is recorded, so that a copy already read by either
// path is refused rather than stored again.
//
// GCC 12 may destroy twice a class temporary built inside a co_await
// expression: every awaited task is made in a statement of its own first.
#include "features/papier/papier_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/disposition.h"
#include "design/flux.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/texte_iu.h"
#include "papier/code_page.h"
#include "papier/images.h"
#include "projet/fichier_projet.h"
#include "systeme/choix_fichier.h"
#include "systeme/erreur_appareil.h"

#include <QSet>

#include <qcoro/qcorotimer.h>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

namespace tessamuro {

namespace papier_page {

QString aideNumeriser(int pages) {
  const QString debut = pages == 1 ? texteIu("Photographiez la feuille remplie.", "Photograph the filled sheet.")
                                   : texteIu("Photographiez les %1 pages de la feuille remplie, dans l'ordre.",
                                             "Photograph the %1 pages of the filled sheet, in order.")
                                         .arg(pages);
  return debut + texteIu(" Chaque feuille devient un entretien en attente de vérification.",
                         " Each sheet becomes an interview waiting to be checked.");
}

// The number is put in before the state sentence, so the text of that sentence is not searched for
// place marks.
QString messageNumerise(qint64 numero, int aConfirmer) {
  const QString etat =
      aConfirmer == 0 ? texteIu("Toutes les réponses ont été lues.", "All answers were read.")
                      : texteCompteIu(aConfirmer, "1 réponse est à confirmer.", " réponses sont à confirmer.",
                                      "1 answer needs confirming.", " answers need confirming.");
  return texteIu("Questionnaire n° %1 numérisé. %2 Vérifiez-le dans l'onglet « À vérifier ».",
                 "Questionnaire no. %1 scanned. %2 Check it in the \"To check\" tab.")
      .arg(numero)
      .arg(etat);
}

// Counts all the pages received, not those left over: 7 pages for a template of 3 give "7 pages
// received, for questionnaires of 3 pages".
QString messagePagesIncompletes(int recues, int pages) {
  return texteCompteIu(recues, "1 page reçue", " pages reçues", "1 page received", " pages received") +
         texteIu(", pour des questionnaires de %1 pages : les dernières pages, incomplètes, ne sont pas lues.",
                 ", for questionnaires of %1 pages: the last, incomplete pages are not read.")
             .arg(pages);
}

QString messageLus(int lus) {
  if (lus == 0) return texteIu("Aucun questionnaire n'a pu être lu.", "No questionnaire could be read.");
  return texteCompteIu(lus, "1 questionnaire lu, à vérifier.", " questionnaires lus, à vérifier.",
                       "1 questionnaire read, to be checked.", " questionnaires read, to be checked.");
}

QString ligneTriee(int lus) {
  return texteIu("%1 questionnaire(s) rangé(s) par leur code QR et lu(s).",
                 "%1 questionnaire(s) sorted by their QR code and read.")
      .arg(lus);
}

QString ligneDejaLu(int exemplaire) {
  return texteIu("Exemplaire n° %1 déjà lu : ignoré.", "Copy no. %1 already read: ignored.").arg(exemplaire);
}

// The tests go from the widest mismatch to the narrowest and the first that fails gives the
// reason, since a page number means nothing for another questionnaire or version. An empty result
// accepts the page. `page` counts from 1. The reasons start in lower case because they follow a
// page number or a file name.
std::optional<QString> refusPage(const std::optional<CodePage>& code, const QString& projet, int version, int page,
                                 std::optional<qint64> exemplaire) {
  if (!code)
    return texteIu("pas de code QR de ce questionnaire lisible sur la page : reprenez la photo, la page entière dans "
                   "le cadre, nette et bien éclairée.",
                   "no readable QR code of this questionnaire on the page: take the photo again, the whole page in "
                   "the frame, sharp and well lit.");
  if (code->projet != projet)
    return texteIu("c'est une page d'un autre questionnaire.", "it is a page from another questionnaire.");
  if (code->version != version)
    return texteIu("elle a été imprimée pour la version %1 du questionnaire ; le masque est celui de la version %2.",
                   "it was printed for version %1 of the questionnaire; the template is for version %2.")
        .arg(code->version)
        .arg(version);
  if (code->page != page)
    return texteIu("c'est la page %1 du questionnaire, pas la page %2 : mettez les pages dans l'ordre.",
                   "it is page %1 of the questionnaire, not page %2: put the pages in order.")
        .arg(code->page)
        .arg(page);
  // Tested only when the caller expects a given copy. A code without a copy number differs from
  // the expected one too, and is shown as 0.
  if (exemplaire && code->exemplaire != exemplaire)
    return texteIu("elle appartient à l'exemplaire n° %1.", "it belongs to copy no. %1.")
        .arg(code->exemplaire.value_or(0));
  return std::nullopt;
}

QString refusDejaJointe(qint64 numero) {
  return texteIu("cette photo est déjà jointe au questionnaire n° %1.",
                 "this photo is already attached to questionnaire no. %1.")
      .arg(numero);
}

// The two levels of optional mean different things. An empty outer value says that the copies are
// mixed, and an empty inner one that the pages agree on having no number. {4, 4} gives 4, {none,
// none} gives an inner none, and {4, none} gives an empty outer value. With no pages the loop does
// not run and the result is an inner none.
std::optional<std::optional<qint64>> exemplaireCommun(const std::vector<std::optional<qint64>>& exemplaires) {
  for (const std::optional<qint64>& e : exemplaires)
    if (e != exemplaires.front()) return std::nullopt;
  return exemplaires.empty() ? std::optional<qint64>() : exemplaires.front();
}

// Copies 4, 7, 4 give "pages 1, 3: copy no. 4; page 2: copy no. 7". Pages without a number form a
// group of their own.
QString refusExemplairesMeles(const std::vector<std::optional<qint64>>& exemplaires) {
  // The pages grouped by copy, in the order of each copy's first page.
  std::vector<std::pair<std::optional<qint64>, QStringList>> groupes;
  for (std::size_t k = 0; k < exemplaires.size(); ++k) {
    auto groupe =
        std::find_if(groupes.begin(), groupes.end(), [&](const auto& g) { return g.first == exemplaires[k]; });
    // Inserting may move the vector's storage, so the iterator returned by insert replaces the one
    // from the search.
    if (groupe == groupes.end()) groupe = groupes.insert(groupes.end(), {exemplaires[k], {}});
    groupe->second << QString::number(k + 1);
  }
  QStringList parts;
  for (const auto& [exemplaire, pages] : groupes) {
    const QString quelles = pages.size() == 1 ? texteIu("page %1", "page %1").arg(pages.first())
                                              : texteIu("pages %1", "pages %1").arg(pages.join(QStringLiteral(", ")));
    const QString copie = exemplaire ? texteIu("exemplaire n° %1", "copy no. %1").arg(*exemplaire)
                                     : texteIu("sans numéro d'exemplaire", "no copy number");
    parts << texteIu("%1 : %2", "%1: %2").arg(quelles, copie);
  }
  return texteIu("les pages viennent de plusieurs exemplaires (%1).", "the pages come from several copies (%1).")
      .arg(parts.join(texteIu(" ; ", "; ")));
}

QString messageExemplairesMeles(const std::vector<std::optional<qint64>>& exemplaires) {
  QString texte = refusExemplairesMeles(exemplaires);
  // The reason is written to follow a file name, so its first letter is raised when it opens a
  // message. The text has fixed words at its start, so index 0 exists.
  texte[0] = texte[0].toUpper();
  return texte + texteIu(" Une feuille est un seul exemplaire : la feuille n'a pas été gardée.",
                         " A sheet is one copy: the sheet was not kept.");
}

QString messageFeuilleRefusee(int page, const QString& raison) {
  // The reason is inserted last, so that a percent sign inside it is not taken for a place mark.
  return texteIu("Page %1 : %2 La feuille n'a pas été gardée.", "Page %1: %2 The sheet was not kept.")
      .arg(page)
      .arg(raison);
}

QString ligneRefus(const QString& nomFichier, const QString& raison) {
  // The form of arg with two strings replaces both marks in one pass. A file named "scan%2.jpg"
  // therefore keeps its name, where two chained calls would put the reason inside it.
  return texteIu("%1 : %2", "%1: %2").arg(nomFichier, raison);
}

QString ligneManquantes(int exemplaire, const std::vector<int>& pages) {
  QStringList numeros;
  for (int p : pages) numeros << QString::number(p);
  return texteIu("Exemplaire n° %1 : page(s) %2 manquante(s). Scannez-les, puis joignez de nouveau toutes ses pages.",
                 "Copy no. %1: page(s) %2 missing. Scan them, then attach all its pages again.")
      .arg(exemplaire)
      .arg(numeros.join(QStringLiteral(", ")));
}

QString ligneSansCode(int pages) {
  return texteIu("%1 page(s) sans code QR lisible : rescannez-les plus nettement, à plat et bien éclairées.",
                 "%1 page(s) without a readable QR code: scan them again more clearly, flat and well lit.")
      .arg(pages);
}

QString ligneAutres(int pages) {
  return texteIu("%1 page(s) d'un autre questionnaire, ignorée(s).", "%1 page(s) from another questionnaire, ignored.")
      .arg(pages);
}

QString ligneDoublons(int pages) {
  return texteIu("%1 page(s) en double, ignorée(s).", "%1 duplicate page(s), ignored.").arg(pages);
}

}  // namespace papier_page

namespace {

// A filled page read against its template page, beside the template's
// straightened blank page (its PNG; without it, the boxes alone are read):
// its PNG for the project and what its boxes say.
papier_page::PageLue lirePage(const PageTraitee& page, std::optional<CodePage> code, const PageMasque& modele,
                              const QSet<QString>& multiples, const QByteArray& vierge) {
  // A blank page that does not decode is treated like a missing one: masque::lirePage gets a null
  // pointer, and the page is still read.
  const std::optional<ImageGris> blanche = vierge.isEmpty() ? std::nullopt : images::decoderPhoto(vierge);
  std::vector<Proposition> propositions =
      masque::lirePage(modele, page.image, multiples, blanche ? &*blanche : nullptr);
  return {images::encoderPng(page.image), std::move(propositions), page.floue, page.avecReperes, std::move(code)};
}

// A picture of a filled page decoded, straightened and read, on one worker;
// none for a picture that does not decode or shows no sheet.
QCoro::Task<std::optional<papier_page::PageLue>> lireHorsInterface(QByteArray octets, PageMasque modele,
                                                                   QSet<QString> multiples, QByteArray vierge) {
  // The arguments are moved into the closure, so the worker owns all it reads and the caller may
  // change its template in the meantime.
  return images::horsInterface<std::optional<papier_page::PageLue>>(
      [octets = std::move(octets), modele = std::move(modele), multiples = std::move(multiples),
       vierge = std::move(vierge)] {
        std::optional<papier_page::PageLue> lue;
        const std::optional<ImageGris> image = octets.isEmpty() ? std::nullopt : images::decoderPhoto(octets);
        std::optional<CodePage> code;
        // traiterDroite also fills in the code it finds. A sheet can be found with no readable
        // code: the page is still read, and refusPage later refuses it for that missing code.
        const std::optional<PageTraitee> page = image ? images::traiterDroite(*image, &code) : std::nullopt;
        if (page) lue = lirePage(*page, std::move(code), modele, multiples, vierge);
        return lue;
      });
}

// Used by the sorting, which already has the straightened page and its code. The sheet has been
// found by then, so the result is not optional as in the overload above.
QCoro::Task<papier_page::PageLue> lireHorsInterface(PageTraitee page, CodePage code, PageMasque modele,
                                                    QSet<QString> multiples, QByteArray vierge) {
  return images::horsInterface<papier_page::PageLue>([page = std::move(page), code = std::move(code),
                                                      modele = std::move(modele), multiples = std::move(multiples),
                                                      vierge = std::move(vierge)] {
    return lirePage(page, code, modele, multiples, vierge);
  });
}

// An attached page straightened and its code read, on one worker: at its
// place on the straightened page (`surPage`), else anywhere on the picture as
// decoded, which sorts the picture but does not vouch for the page.
struct PageCodee {
  std::optional<PageTraitee> page;
  std::optional<CodePage> code;
  // True when the code was read on the straightened page. trierParCode reads a page ahead only in
  // that case.
  bool surPage = false;
};
QCoro::Task<PageCodee> coderHorsInterface(QByteArray octets) {
  return images::horsInterface<PageCodee>([octets = std::move(octets)] {
    PageCodee c;
    const std::optional<ImageGris> image = octets.isEmpty() ? std::nullopt : images::decoderPhoto(octets);
    if (!image) return c;
    c.page = images::traiterDroite(*image, &c.code);
    // Set before the fallback below, which may fill in the code from the raw picture. In the other
    // order, a code found anywhere on the picture would count as found at its place.
    c.surPage = c.code.has_value();
    if (!c.code) c.code = code_page::lireCodePage(*image);
    return c;
  });
}

// Made outside the coroutines: GCC 12 may destroy the temporaries of an
// initialisation twice inside one.
PageMasque pageDuModele(const Masque& modele, int k) {
  // Past the last template page this gives an empty page, not an access out of range: with 3
  // pages, k = 3 gives a page without boxes.
  return k < int(modele.pages.size()) ? modele.pages[std::size_t(k)] : PageMasque{};
}

QSet<QString> multiplesDe(const std::optional<Questionnaire>& questionnaire) {
  return questionnaire ? papier::ciblesMultiples(*questionnaire) : QSet<QString>{};
}

// The original bytes are kept beside the straightened PNG, and later serve to recognise a photo
// already attached. The page's code is not carried over, so the caller must copy it beforehand.
PageRemplie pageRemplie(const FichierRecu& fichier, papier_page::PageLue lue) {
  return PageRemplie{.octets = fichier.octets,
                     .nomFichier = fichier.nom,
                     .typeMime = fichier.type,
                     .png = std::move(lue.png),
                     .propositions = std::move(lue.propositions),
                     .floue = lue.floue,
                     .avecReperes = lue.avecReperes};
}

// Keeps the order of the indexes, which is the order in which the pages are matched to the
// template. The indexes must be valid, as they are not tested here.
QList<FichierRecu> pagesDe(const QList<FichierRecu>& toutes, const std::vector<int>& indexes) {
  QList<FichierRecu> pages;
  for (int i : indexes) pages.append(toutes[i]);
  return pages;
}

// `k` counts from 1. The second page of "lot.pdf" becomes "lot.pdf p2.png", so a refusal can name
// the page inside its document.
FichierRecu pageDuPdf(const QString& nom, int k, const QByteArray& png) {
  return FichierRecu{QStringLiteral("%1 p%2.png").arg(nom).arg(k), png, QStringLiteral("image/png"), std::nullopt};
}

}  // namespace

// --- The tab -------------------------------------------------------------------------------------

QWidget* PapierPage::vueNumeriser() {
  auto* vue = disposition::colonne(TmEcart::moyen);
  vue->setObjectName(QStringLiteral("vue-numeriser"));
  QVBoxLayout* c = disposition::couche(vue);
  // Without a template there is no page count to tell: the warning says what to do.
  if (!masque_.vide()) {
    auto* aide = new TmTexte(papier_page::aideNumeriser(int(masque_.pages.size())), TmTypo::corps,
                             TmCouleur::onSurfaceVariant);
    aide->setObjectName(QStringLiteral("aide-numeriser"));
    c->addWidget(aide);
  }
  // The scanning buttons exist only when the template is ready. Until then a warning takes their
  // place and sends the user to the template.
  if (masque_.pret()) {
    auto* numeriser = new TmBouton(texteIu("Numériser une feuille remplie", "Scan a filled sheet"),
                                   TmGenreBouton::principal);
    numeriser->setObjectName(QStringLiteral("numeriser-feuille"));
    numeriser->setIcone(QStringLiteral("document_scanner"));
    auto* joindre = new TmBouton(texteIu("Joindre des questionnaires remplis (photos, PDF)",
                                         "Attach filled questionnaires (photos, PDF)"),
                                 TmGenreBouton::secondaire);
    joindre->setObjectName(QStringLiteral("joindre-remplis"));
    joindre->setIcone(QStringLiteral("attach_file"));
    // During a task both buttons stay visible without an action, so a second reading cannot be
    // started from here.
    if (!occupation_) {
      numeriser->setAction([this] { numeriserFeuille(); });
      joindre->setAction([this] { joindreRemplis(); });
    }
    auto* boutons = new QWidget;
    auto* flux = new TmFlux(boutons, TmEcart::petit, TmEcart::petit);
    flux->addWidget(numeriser);
    flux->addWidget(joindre);
    c->addWidget(boutons);
  } else {
    auto* alerte = new TmAlerte(texteIu("Faites d'abord le masque à partir du questionnaire vierge.",
                                        "First make the template from the blank questionnaire."),
                                TmGenreAlerte::avertissement);
    alerte->setObjectName(QStringLiteral("alerte-masque"));
    c->addWidget(alerte);
  }
  auto* garde = new TmAlerte(texteIu("La photo d'origine est gardée dans le projet, jointe au questionnaire. Rien "
                                     "ne quitte l'appareil.",
                                     "The original photo is kept in the project, attached to the questionnaire. "
                                     "Nothing leaves the device."),
                             TmGenreAlerte::information);
  garde->setObjectName(QStringLiteral("alerte-photo"));
  garde->setIcone(QStringLiteral("lock_outline"));
  c->addWidget(garde);
  return vue;
}

// --- Operations ----------------------------------------------------------------------------------

QCoro::Task<> PapierPage::numeriserFeuille() {
  // All the photos are taken first, in page order, and read afterwards. Stopping halfway therefore
  // leaves nothing in the project.
  const int p = int(masque_.pages.size());
  if (occupation_ || p == 0) co_return;
  message_.reset();
  reconstruire();
  QList<FichierRecu> photos;
  for (int k = 0; k < p; ++k) {
    const auto choix = co_await choix_fichier::attendre(this, [this] { return appareil_.photographierDocument(); },
                                                        {.illisible = papier_page::messageImageIllisible()});
    if (!choix) co_return;
    if (choix->refus) {
      dire(*choix->refus, TmGenreAlerte::erreur);
      co_return;
    }
    const std::optional<FichierRecu>& photo = choix->choisi;
    if (!photo) {
      // Giving up at the first page says nothing, since no photo would be lost. From the second
      // page on, the user is told that the photos taken are dropped.
      if (k > 0)
        dire(texteIu("Numérisation interrompue : la feuille n'a pas été gardée.",
                     "Scanning interrupted: the sheet was not kept."));
      co_return;
    }
    photos.append(*photo);
  }
  auto lecture = lireFeuille(photos);
  co_await std::move(lecture);
}

// Goes to lireFeuilleLue with one empty slot per file, so that all the pages are read there. The
// slots are counted before the list is moved away.
QCoro::Task<bool> PapierPage::lireFeuille(QList<FichierRecu> fichiers, std::optional<qint64> exemplaire,
                                          bool seule) {
  std::vector<std::optional<papier_page::PageLue>> lues(std::size_t(fichiers.size()));
  return lireFeuilleLue(std::move(fichiers), std::move(lues), exemplaire, seule);
}

// Reads the pages not read yet, checks the sheet as a whole, then stores it. The result is true
// only when the sheet was written. `lues` must have one slot per file. `seule` chooses where the
// outcome goes: message_ for a single sheet, a line in refus_ for one sheet of a batch.
QCoro::Task<bool> PapierPage::lireFeuilleLue(QList<FichierRecu> fichiers,
                                             std::vector<std::optional<papier_page::PageLue>> lues,
                                             std::optional<qint64> exemplaire, bool seule) {
  if (!questionnaire_) co_return false;
  QPointer<PapierPage> moi(this);
  const int p = int(masque_.pages.size());
  // Template and multiple-choice targets are copied before the first wait, so all the pages of the
  // sheet are read against the same template even if masque_ changes.
  const Masque modele = masque_;
  const QSet<QString> multiples = multiplesDe(questionnaire_);
  papier_page::FinOccupation fin{this, [this] { effacerOccupation(); }};
  std::vector<PageRemplie> pages;
  std::vector<std::optional<CodePage>> codes;
  for (int k = 0; k < fichiers.size(); ++k) {
    const FichierRecu fichier = fichiers[k];
    // A filled slot was read during the sorting and is used as it is, with no second pass. An
    // empty one is read below.
    std::optional<papier_page::PageLue> lue = std::move(lues[std::size_t(k)]);
    if (!lue) {
      montrerOccupation(texteIu("Lecture de la page %1 sur %2", "Reading page %1 of %2").arg(k + 1).arg(p));
      // Pages are matched by position: file k is read against template page k. Whether the page
      // really is that one is checked later, from its code.
      const PageMasque pageModele = pageDuModele(modele, k);
      auto lecture = lireHorsInterface(fichier.octets, pageModele, multiples, imagesMasque_.value(pageModele.image));
      lue = co_await std::move(lecture);
      if (!moi) co_return false;
    }
    // One page that cannot be read gives up the whole sheet. Nothing has been written at this
    // point, since storing comes after the loop.
    if (!lue) {
      message_ = std::make_pair(papier_page::messageFeuilleIntrouvable(), TmGenreAlerte::erreur);
      if (!seule)
        refus_ << papier_page::ligneRefus(fichier.nom, texteIu("la page n'a pas été trouvée sur la photo.",
                                                               "the page was not found on the picture."));
      co_return false;
    }
    // The code is copied before the page is moved away on the next line. `codes` and `pages` thus
    // keep the same indexes, which the checks below rely on.
    codes.push_back(lue->code);
    pages.push_back(pageRemplie(fichier, std::move(*lue)));
  }
  // The busy state ends here without a rebuild, and the one at the end of the method shows
  // everything at once.
  occupation_.reset();
  std::optional<LecturePapier> enregistree;
  qint64 numero = 0;
  // Why nothing is stored: the sheet's own message, and its line in a batch.
  struct Refus {
    QString message;
    QString ligne;
    TmGenreAlerte genre = TmGenreAlerte::erreur;
  };
  // Set by the first check that fails and tested before each later step, so one reason is reported
  // and nothing is stored after it.
  std::optional<Refus> refus;
  const auto refuserPage = [&](std::size_t k, const QString& raison) {
    refus = Refus{papier_page::messageFeuilleRefusee(int(k) + 1, raison),
                  papier_page::ligneRefus(fichiers[int(k)].nom, raison)};
  };
  // The checks and the storing share one callback. A refusal leaves it by a normal return, so a
  // true `ecrit` does not prove that a sheet was stored: `refus` must be tested as well.
  const bool ecrit = avecFichier([&](FichierProjet& f) {
    const QString projet = f.info(QStringLiteral("id")).value_or(QString());
    for (std::size_t k = 0; k < pages.size() && !refus; ++k)
      if (auto raison = papier_page::refusPage(codes[k], projet, modele.version, int(k) + 1, exemplaire))
        refuserPage(k, *raison);
    if (refus) return;
    // One sheet is one copy: the copy its pages name, recorded with the
    // reading, so that the same copy is never stored twice by either path.
    std::optional<qint64> copie = exemplaire;
    // When the sorting gave the copy, refusPage has already compared each page with it. Otherwise
    // the copy is worked out from the codes, which must agree.
    if (!copie) {
      std::vector<std::optional<qint64>> numeros;
      for (const std::optional<CodePage>& c : codes)
        numeros.push_back(c ? std::optional<qint64>(c->exemplaire) : std::nullopt);
      const auto commun = papier_page::exemplaireCommun(numeros);
      if (!commun) {
        QStringList noms;
        for (const FichierRecu& fichier : std::as_const(fichiers)) noms << fichier.nom;
        refus = Refus{papier_page::messageExemplairesMeles(numeros),
                      papier_page::ligneRefus(noms.join(QStringLiteral(", ")),
                                              papier_page::refusExemplairesMeles(numeros))};
        return;
      }
      // May still be empty, when no page carries a copy number. The sheet is then accepted, and
      // the test for a copy already read is skipped.
      copie = *commun;
    }
    if (copie && papier::repondantDeLExemplaire(f, *copie)) {
      const QString ligne = papier_page::ligneDejaLu(int(*copie));
      refus = Refus{ligne, ligne, TmGenreAlerte::avertissement};
      return;
    }
    // Compares the original bytes of each photo with those already stored. All the pages are
    // tested before the first write, so a sheet is not stored in part.
    for (std::size_t k = 0; k < pages.size() && !refus; ++k)
      if (const auto deja = papier::repondantDeLaPhoto(f, pages[k].octets)) {
        const auto r = f.repondant(*deja);
        refuserPage(k, papier_page::refusDejaJointe(r ? r->numero : 0));
      }
    if (refus) return;
    enregistree = papier::enregistrerFeuille(f, identifiantAppareil_, copie, pages);
    if (const auto r = f.repondant(enregistree->repondant)) numero = r->numero;
  });
  // Nothing was stored, so a rebuild is enough and the project is not read again. A failed write
  // skips this branch and goes on to lire below.
  if (ecrit && refus) {
    if (seule)
      message_ = std::make_pair(refus->message, refus->genre);
    else
      refus_ << refus->ligne;
    reconstruire();
    co_return false;
  }
  // `enregistree` has a value here: the callback ran and no refusal was set, so it reached the
  // storing. A blurred sheet is stored all the same, but its message is a warning.
  if (ecrit && seule)
    message_ = std::make_pair(papier_page::messageNumerise(numero, enregistree->aConfirmer()),
                              enregistree->floue ? TmGenreAlerte::avertissement : TmGenreAlerte::information);
  // One rebuild shows the new sheet and its message.
  lire();
  co_return ecrit;
}

QCoro::Task<> PapierPage::joindreRemplis() {
  // Turns the chosen files into a flat list of pages, then tries to sort them by their codes. If
  // no page names a copy, the list is cut into groups of as many pages as the template has.
  const int p = int(masque_.pages.size());
  if (occupation_ || p == 0) co_return;
  QPointer<PapierPage> moi(this);
  const QString illisibles = texteIu(
      "Un des fichiers n'a pas pu être lu. Vérifiez qu'il s'agit bien d'une photo ou d'un PDF.",
      "One of the files could not be read. Check that it is a photo or a PDF.");
  const auto choix = co_await choix_fichier::attendre(this, [this] { return appareil_.choisirDocumentsRemplis(); },
                                                      {.illisible = illisibles});
  if (!choix) co_return;
  if (choix->refus) {
    dire(*choix->refus, TmGenreAlerte::erreur);
    co_return;
  }
  const QList<FichierRecu>& choisis = choix->choisi;
  if (choisis.isEmpty()) co_return;
  bool illisible = false;
  message_.reset();
  montrerOccupation(texteIu("Préparation des pages…", "Preparing the pages…"));
  QList<FichierRecu> pages;
  std::optional<QString> refusPdf;
  // The loop stops at the first document that cannot be rendered, and the whole choice is then
  // given up: no page has been read or stored yet.
  for (int i = 0; i < choisis.size() && !illisible; ++i) {
    const FichierRecu fichier = choisis[i];
    // A file of another type counts as one page. Whether it holds a readable picture shows later,
    // when it is decoded.
    if (fichier.type != QLatin1String("application/pdf")) {
      pages.append(fichier);
      continue;
    }
    QList<QByteArray> rendues;
    try {
      auto rendu = appareil_.pagesDuPdf(fichier.octets);
      rendues = co_await std::move(rendu);
    } catch (const ErreurAppareil& e) {
      // A document refused at the bounds of its pages says why, by its name.
      illisible = true;
      if (e.raison() == RaisonErreurAppareil::pdfTropDePages || e.raison() == RaisonErreurAppareil::pdfTropLourd)
        refusPdf = texteIu("« %1 » : %2", "“%1”: %2").arg(fichier.nom, e.message());
    } catch (const std::bad_alloc&) {
      // Passed on, not reported as an unreadable file. This handler must stay before the one for
      // std::exception, its base class, which would otherwise catch it.
      throw;
    } catch (const std::exception&) {
      illisible = true;
    }
    if (!moi) co_return;
    for (int k = 0; k < rendues.size(); ++k) pages.append(pageDuPdf(fichier.nom, k + 1, rendues[k]));
  }
  occupation_.reset();
  // Tested before the general message, because a document refused for its size sets both variables
  // and the named reason says more.
  if (refusPdf) {
    dire(*refusPdf, TmGenreAlerte::erreur);
    co_return;
  }
  if (illisible) {
    dire(illisibles, TmGenreAlerte::erreur);
    co_return;
  }
  // A PDF may give no page at all. The rebuild is needed to take the busy message off the screen,
  // as no other message follows.
  if (pages.isEmpty()) {
    reconstruire();
    co_return;
  }
  auto tri = trierParCode(pages, p);
  const bool trie = co_await std::move(tri);
  // True means that the sorting has dealt with the pages and told the user, so reading them again
  // by position would be wrong.
  if (trie || !moi) co_return;
  const int n = int(pages.size());
  refus_.clear();
  if (n % p != 0) dire(papier_page::messagePagesIncompletes(n, p), TmGenreAlerte::avertissement);
  int lus = 0;
  // Takes whole groups only. With 7 pages and a template of 3, groups start at 0 and 3, and the
  // seventh page is left out.
  for (int debut = 0; debut + p <= n; debut += p) {
    auto lecture = lireFeuille(pages.mid(debut, p), std::nullopt, false);
    const bool lue = co_await std::move(lecture);
    if (!moi) co_return;
    if (lue) ++lus;
  }
  if (refus_.isEmpty()) {
    dire(papier_page::messageLus(lus));
  } else {
    QStringList texte{papier_page::messageLus(lus)};
    // The reasons gathered by lireFeuille follow the count, one per line. The list is emptied
    // before the message is shown, so that they do not come back with the next batch.
    texte << refus_;
    refus_.clear();
    dire(texte.join(QLatin1Char('\n')), TmGenreAlerte::avertissement);
  }
}

// Returns false only when no page carries a copy number, which leaves the pages to be grouped by
// their order. If the page is destroyed meanwhile, it returns true, so that the caller stops as
// well.
QCoro::Task<bool> PapierPage::trierParCode(QList<FichierRecu> pages, int nombrePages) {
  QPointer<PapierPage> moi(this);
  const int n = int(pages.size());
  QString projet;
  avecFichier([&projet](FichierProjet& f) { projet = f.info(QStringLiteral("id")).value_or(QString()); });
  // Copies already stored, taken from the readings in memory. Their pages are not read here, which
  // spares the work, and lireFeuilleLue asks the project itself again before storing.
  QSet<qint64> dejaLus;
  for (const LecturePapier& l : std::as_const(lectures_))
    if (l.exemplaire) dejaLus.insert(*l.exemplaire);
  const Masque modele = masque_;
  const QSet<QString> multiples = multiplesDe(questionnaire_);
  // `pages`, `codes` and `lues` share their indexes, and the classification below gives back
  // indexes into the same lists.
  std::vector<std::optional<CodePage>> codes;
  codes.resize(std::size_t(n));
  // The pages a copy to read will take are read as soon as straightened:
  // their copy then needs no second pass over the pictures.
  std::vector<std::optional<papier_page::PageLue>> lues;
  lues.resize(std::size_t(n));
  // Pairs of copy and page already taken. When the same page was scanned twice, the first picture
  // is read ahead and the second one is not.
  QSet<std::pair<int, int>> prises;
  for (int k = 0; k < n; ++k) {
    montrerOccupation(
        texteIu("Lecture des codes QR : page %1 sur %2…", "Reading QR codes: page %1 of %2…").arg(k + 1).arg(n));
    // A page whose reading fails is only a page without a code.
    try {
      auto codage = coderHorsInterface(pages[k].octets);
      PageCodee codee = co_await std::move(codage);
      if (!moi) co_return true;
      const std::optional<CodePage>& c = codee.code;
      codes[std::size_t(k)] = c;
      // A page is read ahead only if its copy may be stored: code at its place, right project,
      // page within the template, copy neither stored nor taken twice. The version is not tested
      // here: refusPage does so when the copy is stored. A page left out loses nothing, because an
      // empty slot is read later if needed.
      if (codee.page && codee.surPage && c && c->exemplaire && c->projet == projet && c->page <= nombrePages &&
          c->page <= int(modele.pages.size()) && !dejaLus.contains(*c->exemplaire) &&
          !prises.contains({*c->exemplaire, c->page})) {
        prises.insert({*c->exemplaire, c->page});
        const PageMasque& pageModele = modele.pages[std::size_t(c->page - 1)];
        // The template page is chosen by the number in the code, not by the place in the list, so
        // pages attached out of order are still read against their own boxes. Moving the
        // straightened page leaves `c` intact, as it refers to another member.
        auto lecture = lireHorsInterface(std::move(*codee.page), *c, pageModele, multiples,
                                         imagesMasque_.value(pageModele.image));
        lues[std::size_t(k)] = co_await std::move(lecture);
      }
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      // Code and reading are dropped together. A page that failed halfway is then counted among
      // those without a code, and its copy shows as incomplete if other pages of it were found.
      codes[std::size_t(k)].reset();
      lues[std::size_t(k)].reset();
    }
    if (!moi) co_return true;
  }
  occupation_.reset();
  // One numbered page is enough to choose the sorting for the whole batch. Pages without a number
  // are then reported in the summary, not grouped by position.
  const bool numerotees =
      std::any_of(codes.begin(), codes.end(), [](const std::optional<CodePage>& c) { return c && c->exemplaire; });
  if (!numerotees) {
    reconstruire();
    co_return false;
  }
  const ClassementPages classement = code_page::classerPages(codes, nombrePages, projet);
  QStringList lignes;
  refus_.clear();
  int lus = 0;
  const std::vector<std::pair<int, std::vector<int>>> complets = classement.complets(nombrePages);
  for (std::size_t i = 0; i < complets.size(); ++i) {
    const int exemplaire = complets[i].first;
    // Told in one line without opening the copy again, since its pages were not read during the
    // sorting.
    if (dejaLus.contains(exemplaire)) {
      lignes << papier_page::ligneDejaLu(exemplaire);
      continue;
    }
    // Copies whose pages were all read while sorting are stored without a
    // pause of their own: the interface gets its turn between two of them.
    auto tour = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(tour);
    if (!moi) co_return true;
    std::vector<std::optional<papier_page::PageLue>> luesDeLaCopie;
    // The readings are moved out in the order of the indexes, the same order that pagesDe uses for
    // the files, so slot and file stay paired. A slot may be empty, for instance when the code was
    // found only on the raw picture, and lireFeuilleLue then reads that page.
    for (int index : complets[i].second) luesDeLaCopie.push_back(std::move(lues[std::size_t(index)]));
    auto lecture = lireFeuilleLue(pagesDe(pages, complets[i].second), std::move(luesDeLaCopie), exemplaire, false);
    const bool lue = co_await std::move(lecture);
    if (!moi) co_return true;
    if (lue) ++lus;
    // A copy refused (printed for another version, its code not where the
    // straightened page has it, a photo already attached) says why.
    lignes << refus_;
    // Emptied after each copy, so that the reasons of one are not repeated under the next.
    refus_.clear();
  }
  for (const auto& [exemplaire, manquantes] : classement.incomplets(nombrePages))
    lignes << papier_page::ligneManquantes(exemplaire, manquantes);
  // Pages without a code and pages whose code names no copy are counted together, because in both
  // cases the page cannot be given to a copy.
  if (const int g = int(classement.sansCode.size() + classement.sansExemplaire.size()); g > 0)
    lignes << papier_page::ligneSansCode(g);
  if (!classement.autres.empty()) lignes << papier_page::ligneAutres(int(classement.autres.size()));
  if (!classement.doublons.empty()) lignes << papier_page::ligneDoublons(int(classement.doublons.size()));
  QStringList texte;
  texte << papier_page::ligneTriee(lus) << lignes;
  // The message is plain information only when all went well. A single extra line, even for a
  // duplicate page, makes it a warning.
  dire(texte.join(QLatin1Char('\n')), lignes.isEmpty() ? TmGenreAlerte::information : TmGenreAlerte::avertissement);
  co_return true;
}

}  // namespace tessamuro
