// The scan tab of the paper screen: a filled sheet photographed page by page,
// or photos and PDF files attached; attached pages are sorted into copies by
// their page codes, or else read as many at a time as the template has
// pages. Each sheet read becomes a draft paper interview with its reading.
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

#include <QSet>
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

QString ligneVersion(int exemplaire, int versionImprimee, int versionMasque) {
  return texteIu("Exemplaire n° %1 imprimé pour la version %2 ; le masque est celui de la version %3 : vérifiez "
                 "ses réponses.",
                 "Copy no. %1 was printed for version %2; the template is for version %3: check its answers.")
      .arg(exemplaire)
      .arg(versionImprimee)
      .arg(versionMasque);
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

// A filled page read on a worker: its PNG for the project and what its
// boxes say against the template page of the same number.
struct PageLue {
  QByteArray png;
  std::vector<Proposition> propositions;
};
QCoro::Task<PageLue> lireHorsInterface(ImageGris page, PageMasque modele, QSet<QString> multiples) {
  return images::horsInterface<PageLue>(
      [page = std::move(page), modele = std::move(modele), multiples = std::move(multiples)] {
        return PageLue{images::encoderPng(page), masque::lirePage(modele, page, multiples)};
      });
}

// The page code of one attached page: read on the straightened page, else
// on the picture as decoded; none for a picture that does not decode.
QCoro::Task<std::optional<CodePage>> codeDe(QByteArray octets) {
  std::optional<CodePage> code;
  auto decodage = images::decoderHorsInterface(std::move(octets));
  const std::optional<ImageGris> image = co_await std::move(decodage);
  if (image) {
    auto redressement = images::traiterHorsInterface(*image);
    const std::optional<PageTraitee> traitee = co_await std::move(redressement);
    if (traitee) {
      auto lecture = images::lireCodeHorsInterface(traitee->image);
      code = co_await std::move(lecture);
    }
    if (!code) {
      auto lecture = images::lireCodeHorsInterface(*image);
      code = co_await std::move(lecture);
    }
  }
  co_return code;
}

QList<FichierRecu> pagesDe(const QList<FichierRecu>& toutes, const std::vector<int>& indexes) {
  QList<FichierRecu> pages;
  for (int i : indexes) pages.append(toutes[i]);
  return pages;
}

FichierRecu pageDuPdf(const QString& nom, int k, const QByteArray& png) {
  return FichierRecu{QStringLiteral("%1 p%2.png").arg(nom).arg(k), png, QStringLiteral("image/png"), std::nullopt};
}

}  // namespace

// --- The tab -------------------------------------------------------------------------------------

QWidget* PapierPage::vueNumeriser() {
  auto* vue = disposition::colonne(TmEcart::moyen);
  vue->setObjectName(QStringLiteral("vue-numeriser"));
  QVBoxLayout* c = disposition::couche(vue);
  auto* aide = new TmTexte(papier_page::aideNumeriser(int(masque_.pages.size())), TmTypo::corps,
                           TmCouleur::onSurfaceVariant);
  aide->setObjectName(QStringLiteral("aide-numeriser"));
  c->addWidget(aide);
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
  const int p = int(masque_.pages.size());
  if (occupation_ || p == 0) co_return;
  QPointer<PapierPage> moi(this);
  message_.reset();
  reconstruire();
  QList<FichierRecu> photos;
  for (int k = 0; k < p; ++k) {
    std::optional<FichierRecu> photo;
    bool illisible = false;
    try {
      auto demande = appareil_.photographierDocument();
      photo = co_await std::move(demande);
    } catch (const ErreurAppareil&) {
      illisible = true;
    }
    if (!moi) co_return;
    if (illisible) {
      dire(papier_page::messageImageIllisible(), TmGenreAlerte::erreur);
      co_return;
    }
    if (!photo) {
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

QCoro::Task<bool> PapierPage::lireFeuille(QList<FichierRecu> fichiers, std::optional<qint64> exemplaire,
                                          bool seule) {
  if (!questionnaire_) co_return false;
  QPointer<PapierPage> moi(this);
  const int p = int(masque_.pages.size());
  const Masque modele = masque_;
  const QSet<QString> multiples = papier::ciblesMultiples(*questionnaire_);
  papier_page::FinOccupation fin{this, [this] { effacerOccupation(); }};
  std::vector<PageRemplie> pages;
  for (int k = 0; k < fichiers.size(); ++k) {
    occupation_ = texteIu("Lecture de la page %1 sur %2", "Reading page %1 of %2").arg(k + 1).arg(p);
    reconstruire();
    const FichierRecu fichier = fichiers[k];
    auto decodage = images::decoderHorsInterface(fichier.octets);
    std::optional<ImageGris> image = co_await std::move(decodage);
    if (!moi) co_return false;
    std::optional<PageTraitee> traitee;
    if (image) {
      auto redressement = images::traiterHorsInterface(std::move(*image));
      traitee = co_await std::move(redressement);
      if (!moi) co_return false;
    }
    if (!traitee) {
      message_ = std::make_pair(papier_page::messageFeuilleIntrouvable(), TmGenreAlerte::erreur);
      co_return false;
    }
    const PageMasque pageModele = k < int(modele.pages.size()) ? modele.pages[std::size_t(k)] : PageMasque{};
    auto lecture = lireHorsInterface(traitee->image, pageModele, multiples);
    PageLue lue = co_await std::move(lecture);
    if (!moi) co_return false;
    pages.push_back(PageRemplie{.octets = fichier.octets,
                                .nomFichier = fichier.nom,
                                .typeMime = fichier.type,
                                .png = std::move(lue.png),
                                .propositions = std::move(lue.propositions),
                                .floue = traitee->floue,
                                .avecReperes = traitee->avecReperes});
  }
  occupation_.reset();
  std::optional<LecturePapier> enregistree;
  qint64 numero = 0;
  const bool ecrit = avecFichier([&](FichierProjet& f) {
    enregistree = papier::enregistrerFeuille(f, identifiantAppareil_, exemplaire, pages);
    if (const auto r = f.repondant(enregistree->repondant)) numero = r->numero;
  });
  if (ecrit && seule)
    message_ = std::make_pair(papier_page::messageNumerise(numero, enregistree->aConfirmer()),
                              enregistree->floue ? TmGenreAlerte::avertissement : TmGenreAlerte::information);
  // One rebuild shows the new sheet and its message.
  lire();
  co_return ecrit;
}

QCoro::Task<> PapierPage::joindreRemplis() {
  const int p = int(masque_.pages.size());
  if (occupation_ || p == 0) co_return;
  QPointer<PapierPage> moi(this);
  QList<FichierRecu> choisis;
  bool illisible = false;
  try {
    auto choix = appareil_.choisirDocumentsRemplis();
    choisis = co_await std::move(choix);
  } catch (const ErreurAppareil&) {
    illisible = true;
  }
  if (!moi || (choisis.isEmpty() && !illisible)) co_return;
  message_.reset();
  occupation_ = texteIu("Préparation des pages…", "Preparing the pages…");
  reconstruire();
  QList<FichierRecu> pages;
  for (int i = 0; i < choisis.size() && !illisible; ++i) {
    const FichierRecu fichier = choisis[i];
    if (fichier.type != QLatin1String("application/pdf")) {
      pages.append(fichier);
      continue;
    }
    QList<QByteArray> rendues;
    try {
      auto rendu = appareil_.pagesDuPdf(fichier.octets);
      rendues = co_await std::move(rendu);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      illisible = true;
    }
    if (!moi) co_return;
    for (int k = 0; k < rendues.size(); ++k) pages.append(pageDuPdf(fichier.nom, k + 1, rendues[k]));
  }
  occupation_.reset();
  if (illisible) {
    dire(texteIu("Un des fichiers n'a pas pu être lu. Vérifiez qu'il s'agit bien d'une photo ou d'un PDF.",
                 "One of the files could not be read. Check that it is a photo or a PDF."),
         TmGenreAlerte::erreur);
    co_return;
  }
  reconstruire();
  if (pages.isEmpty()) co_return;
  auto tri = trierParCode(pages, p);
  const bool trie = co_await std::move(tri);
  if (trie || !moi) co_return;
  const int n = int(pages.size());
  if (n % p != 0) dire(papier_page::messagePagesIncompletes(n, p), TmGenreAlerte::avertissement);
  int lus = 0;
  for (int debut = 0; debut + p <= n; debut += p) {
    auto lecture = lireFeuille(pages.mid(debut, p), std::nullopt, false);
    const bool lue = co_await std::move(lecture);
    if (!moi) co_return;
    if (lue) ++lus;
  }
  dire(papier_page::messageLus(lus));
}

QCoro::Task<bool> PapierPage::trierParCode(QList<FichierRecu> pages, int nombrePages) {
  QPointer<PapierPage> moi(this);
  const int n = int(pages.size());
  std::vector<std::optional<CodePage>> codes;
  codes.resize(std::size_t(n));
  for (int k = 0; k < n; ++k) {
    occupation_ = texteIu("Lecture des codes QR : page %1 sur %2…", "Reading QR codes: page %1 of %2…").arg(k + 1).arg(n);
    reconstruire();
    // A page whose reading fails is only a page without a code.
    try {
      auto lecture = codeDe(pages[k].octets);
      codes[std::size_t(k)] = co_await std::move(lecture);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
    }
    if (!moi) co_return true;
  }
  occupation_.reset();
  const bool numerotees =
      std::any_of(codes.begin(), codes.end(), [](const std::optional<CodePage>& c) { return c && c->exemplaire; });
  if (!numerotees) {
    reconstruire();
    co_return false;
  }
  QString projet;
  avecFichier([&projet](FichierProjet& f) { projet = f.info(QStringLiteral("id")).value_or(QString()); });
  const ClassementPages classement = code_page::classerPages(codes, nombrePages, projet);
  QSet<qint64> dejaLus;
  for (const LecturePapier& l : std::as_const(lectures_))
    if (l.exemplaire) dejaLus.insert(*l.exemplaire);
  QStringList lignes;
  int lus = 0;
  const std::vector<std::pair<int, std::vector<int>>> complets = classement.complets(nombrePages);
  for (std::size_t i = 0; i < complets.size(); ++i) {
    const int exemplaire = complets[i].first;
    if (dejaLus.contains(exemplaire)) {
      lignes << papier_page::ligneDejaLu(exemplaire);
      continue;
    }
    auto lecture = lireFeuille(pagesDe(pages, complets[i].second), exemplaire, false);
    const bool lue = co_await std::move(lecture);
    if (!moi) co_return true;
    if (!lue) continue;
    ++lus;
    // A copy printed for another version may have its boxes elsewhere than
    // the template says: its answers want a closer look.
    for (int index : complets[i].second)
      if (const int v = codes[std::size_t(index)]->version; v != masque_.version) {
        lignes << papier_page::ligneVersion(exemplaire, v, masque_.version);
        break;
      }
  }
  for (const auto& [exemplaire, manquantes] : classement.incomplets(nombrePages))
    lignes << papier_page::ligneManquantes(exemplaire, manquantes);
  if (const int g = int(classement.sansCode.size() + classement.sansExemplaire.size()); g > 0)
    lignes << papier_page::ligneSansCode(g);
  if (!classement.autres.empty()) lignes << papier_page::ligneAutres(int(classement.autres.size()));
  if (!classement.doublons.empty()) lignes << papier_page::ligneDoublons(int(classement.doublons.size()));
  QStringList texte{papier_page::ligneTriee(lus)};
  texte << lignes;
  dire(texte.join(QLatin1Char('\n')), lignes.isEmpty() ? TmGenreAlerte::information : TmGenreAlerte::avertissement);
  co_return true;
}

}  // namespace tessamuro
