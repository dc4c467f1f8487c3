// The template tab of the paper screen: the blank pages photographed one
// after the other, their boxes linked to the answers, the boxes that are no
// boxes removed and the writing areas drawn.
#include "features/papier/papier_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/dialogue.h"
#include "design/disposition.h"
#include "design/indicateurs.h"
#include "design/page_annotee.h"
#include "design/reconstruction.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/texte_iu.h"
#include "papier/cases.h"
#include "papier/images.h"
#include "projet/fichier_projet.h"
#include "systeme/choix_fichier.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

namespace tessamuro {

namespace {

// What a blank page gives, made on a worker: its boxes with their blank
// ink, its PNG, and its picture for the screen.
struct Vierge {
  // Holds one entry per detected frame, in the order of the frames, with no link to an answer yet.
  std::vector<ZoneCase> cases;
  QByteArray png;
  // An 8-bit grey copy of the straightened page. numeriserVierge files it in apercus_, so that the
  // new page can be shown without decoding its PNG again.
  QImage apercu;
};
// Not a coroutine itself: it hands back the task made by horsInterface. Page and frames are taken
// by value and copied into the closure, so the worker does not depend on variables of the caller.
QCoro::Task<Vierge> viergeHorsInterface(ImageGris page, std::vector<Cadre> cadres) {
  return images::horsInterface<Vierge>([page, cadres] {
    std::vector<ZoneCase> cases;
    cases.reserve(cadres.size());
    // The ink is measured while the page is known to be blank, which gives a filled box something
    // to be compared with. The last two members stay empty, which makes the box an unlinked one.
    for (const Cadre& cadre : cadres) cases.push_back(ZoneCase{cadre, vision::encreCase(page, cadre), {}, {}});
    QImage apercu(page.largeur(), page.hauteur(), QImage::Format_Grayscale8);
    // Copied row by row because QImage aligns its rows on 4 bytes while the source has none of
    // that padding. With a width of 1001, row 2 starts at byte 2002 in the source but at byte 2008
    // in the QImage.
    for (int y = 0; y < page.hauteur(); ++y)
      std::memcpy(apercu.scanLine(y), page.donnees() + std::size_t(y) * std::size_t(page.largeur()),
                  std::size_t(page.largeur()));
    return Vierge{std::move(cases), images::encoderPng(page), std::move(apercu)};
  });
}

// The order is a contract with toucherZone: boxes first, then writing areas, each group in its own
// order. The position of a touched zone is an index into this list, so changing the order here
// would make a touch act on another zone.
std::vector<TmZonePage> zonesDe(const PageMasque& page) {
  std::vector<TmZonePage> zones;
  zones.reserve(page.cases.size() + page.zonesTexte.size());
  for (const ZoneCase& c : page.cases)
    zones.push_back({c.cadre.x, c.cadre.y, c.cadre.l, c.cadre.h, c.reliee() ? TmGenreZone::reliee : TmGenreZone::libre});
  for (const ZoneTexte& z : page.zonesTexte) zones.push_back({z.cadre.x, z.cadre.y, z.cadre.l, z.cadre.h, TmGenreZone::texte});
  return zones;
}

// The button is made without a parent and goes straight into the setActions call of a dialog. The
// name becomes its object name and is not shown to the user.
TmBouton* boutonAction(const QString& libelle, TmGenreBouton genre, const char* nom, std::function<void()> action) {
  auto* b = new TmBouton(libelle, genre);
  b->setObjectName(QString::fromLatin1(nom));
  b->setAction(std::move(action));
  return b;
}

}  // namespace

// --- The tab -------------------------------------------------------------------------------------

QWidget* PapierPage::vueMasque() {
  // Builds the tab anew from masque_, attendues_ and occupation_. Nothing is updated in place: an
  // operation changes the state, then asks for a rebuild.
  auto* vue = disposition::colonne(TmEcart::moyen);
  vue->setObjectName(QStringLiteral("vue-masque"));
  QVBoxLayout* c = disposition::couche(vue);
  auto* aide = new TmTexte(texteIu("Le masque se fait une fois, sur le questionnaire vierge, page par page.",
                                   "The mask is made once, on the blank questionnaire, page by page."),
                           TmTypo::corps, TmCouleur::onSurfaceVariant);
  aide->setObjectName(QStringLiteral("aide-masque"));
  c->addWidget(aide);
  // An empty template is left out of the comparison: with no page made, there is nothing to check
  // or to make again.
  if (!masque_.vide() && masque_.version != versionPubliee_) {
    auto* alerte = new TmAlerte(texteIu("Le questionnaire a été publié de nouveau depuis le masque. Vérifiez les "
                                        "zones, ou refaites le masque.",
                                        "The questionnaire has been published again since the template. Check the "
                                        "areas, or make the template again."),
                                TmGenreAlerte::avertissement);
    alerte->setObjectName(QStringLiteral("alerte-version"));
    c->addWidget(alerte);
  }
  if (!masque_.vide())
    if (const auto texte = papier_page::alerteNonReliees(int(attendues_.size()), masque_.reliees())) {
      auto* alerte = new TmAlerte(*texte, TmGenreAlerte::avertissement);
      alerte->setObjectName(QStringLiteral("alerte-reliees"));
      c->addWidget(alerte);
    }
  auto* numeriser = new TmBouton(masque_.vide() ? texteIu("Numériser le questionnaire vierge",
                                                          "Scan the blank questionnaire")
                                                : texteIu("Numériser la page suivante", "Scan the next page"),
                                 TmGenreBouton::principal);
  numeriser->setObjectName(QStringLiteral("numeriser-vierge"));
  numeriser->setIcone(QStringLiteral("document_scanner"));
  // While a task is running the button stays visible but gets no action. numeriserVierge tests
  // occupation_ again at its start.
  if (!occupation_) numeriser->setAction([this] { numeriserVierge(); });
  c->addWidget(disposition::aGauche(numeriser));
  for (int i = 0; i < int(masque_.pages.size()); ++i) c->addWidget(cartePage(i));
  return vue;
}

QWidget* PapierPage::cartePage(int index) {
  // This reference serves during the build only. The callbacks below capture the index instead,
  // because masque_ may have been replaced by the time they run.
  const PageMasque& page = masque_.pages[size_t(index)];
  // pageTracee_ is optional: when it is empty the comparison is false, so no page is in drawing
  // mode.
  const bool trace = pageTracee_ == index;
  const QString numero = QString::number(index + 1);
  auto* contenu = disposition::colonne(TmEcart::petit);
  QVBoxLayout* c = disposition::couche(contenu);

  auto* rangee = new QHBoxLayout;
  rangee->setSpacing(TmEcart::petit);
  auto* titre = new TmTexte(texteIu("Page %1", "Page %1").arg(numero), TmTypo::titreCarte, TmCouleur::onSurface);
  titre->setObjectName(QStringLiteral("titre"));
  rangee->addWidget(titre);
  if (!page.reperes) {
    auto* sans = new TmEtiquette(texteIu("Sans repères", "No markers"), TmGenreEtiquette::avertissement);
    sans->setObjectName(QStringLiteral("sans-reperes"));
    rangee->addWidget(sans);
  }
  rangee->addStretch(1);
  auto* retirer = new TmBoutonIcone(QStringLiteral("delete_outline"),
                                    texteIu("Retirer la page %1", "Remove page %1").arg(numero));
  retirer->setObjectName(QStringLiteral("retirer-page"));
  retirer->setAction([this, index] { retirerPage(index); });
  rangee->addWidget(retirer);
  c->addLayout(rangee);

  int reliees = 0;
  for (const ZoneCase& z : page.cases)
    if (z.reliee()) ++reliees;
  auto* ligne = new TmTexte(papier_page::ligneDePage(reliees, int(page.cases.size()), int(page.zonesTexte.size())),
                            TmTypo::legendeLarge, TmCouleur::onSurfaceVariant);
  ligne->setObjectName(QStringLiteral("ligne-page"));
  c->addWidget(ligne);

  // The picture is taken out of apercus_, so the first build after a scan is the one that receives
  // it, and later builds pass an empty one along with the PNG bytes. The zones follow the order of
  // zonesDe, which toucherZone relies on to understand a position.
  TmPageAnnotee::Parametres p{
      .image = imagesMasque_.value(page.image),
      .decodee = apercus_.take(page.image),
      .zones = zonesDe(page),
      .libelle = texteIu("Page %1", "Page %1").arg(numero),
      .surZone = [this, index](int position) { toucherZone(index, position); },
      .dessin = trace,
      .surRectangle = [this, index](double x, double y, double l, double h) { tracer(index, Cadre{x, y, l, h}); }};
  // The page view of an image outlives the rebuilds: its picture is decoded
  // and scaled once.
  const QString cle = QStringLiteral("page-annotee:") + page.image;
  // The cast is unchecked, so the "page-annotee:" prefix must be used for widgets of this type
  // alone. A null result means that no view was kept for this image, and one is made below.
  auto* vue = static_cast<TmPageAnnotee*>(reconstruction_->reprendre(cle));
  if (vue) vue->setParametres(std::move(p));
  else reconstruction_->garder(cle, vue = new TmPageAnnotee(std::move(p)));
  vue->setObjectName(QStringLiteral("page-annotee"));
  vue->setMaximumWidth(large_ ? papier_page::largeurPageLarge : papier_page::largeurPageEtroite);
  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  // Against the two stretches of 1, the factor of 1000 gives the view nearly all the width. Once
  // it reaches its maximum width, the two sides share the rest equally and the view stays centred.
  centre->addWidget(vue, 1000);
  centre->addStretch(1);
  c->addLayout(centre);

  auto* aide = new TmTexte(trace ? texteIu("Glissez le doigt ou la souris autour de la zone où la personne écrit sa "
                                           "réponse.",
                                           "Drag your finger or the mouse around the area where the person writes "
                                           "the answer.")
                                 : texteIu("Touchez une case pour la relier à une réponse. En violet : reliée. En "
                                           "orange : à relier.",
                                           "Tap a box to link it to an answer. Purple: linked. Orange: to link."),
                           TmTypo::legendeLarge, TmCouleur::onSurfaceVariant);
  aide->setObjectName(QStringLiteral("aide-page"));
  c->addWidget(aide);
  // From here on this local variable hides the method of the same name. The surRectangle callback
  // above calls the method, so it has to stay before this declaration.
  auto* tracer = new TmBouton(trace ? texteIu("Terminer le tracé", "Stop drawing")
                                    : texteIu("Tracer une zone d'écriture", "Draw a writing area"),
                              TmGenreBouton::secondaire);
  tracer->setObjectName(QStringLiteral("tracer"));
  tracer->setIcone(QStringLiteral("crop"));
  tracer->setAction([this, index] { basculerTrace(index); });
  c->addWidget(disposition::aGauche(tracer));

  auto* carte = new TmCarte(contenu);
  // Object names count pages from 1, like the title, while the callbacks use the index from 0.
  carte->setObjectName(QStringLiteral("page-%1").arg(numero));
  return carte;
}

// --- Operations ----------------------------------------------------------------------------------

QCoro::Task<> PapierPage::numeriserVierge() {
  // The photo goes through decoding, straightening, box detection and ink measurement before
  // anything is written. A step that gives nothing ends the operation there, with the project
  // unchanged.
  if (occupation_) co_return;
  // The page may be destroyed during a co_await. This pointer then becomes null, and it must be
  // tested before a member is touched again.
  QPointer<PapierPage> moi(this);
  const auto choix = co_await choix_fichier::attendre(this, [this] { return appareil_.photographierDocument(); },
                                                      {.illisible = papier_page::messageImageIllisible()});
  if (!choix) co_return;
  if (choix->refus) {
    dire(*choix->refus, TmGenreAlerte::erreur);
    co_return;
  }
  const std::optional<FichierRecu>& photo = choix->choisi;
  if (!photo) co_return;
  // Clears the message of an earlier operation, so that it is not taken for the result of this
  // one.
  message_.reset();
  montrerOccupation(texteIu("Lecture de la feuille en cours", "Reading the sheet"));
  // Bound to the scope, so that the early returns below also end the busy state. The error
  // branches set message_ and return without a rebuild of their own.
  papier_page::FinOccupation fin{this, [this] { effacerOccupation(); }};
  // Decoding and encoding a page take a tenth of a second each: workers do
  // them, so that the interface keeps answering.
  const QByteArray octets = photo->octets;
  std::optional<ImageGris> image = co_await images::decoderHorsInterface(octets);
  if (!moi) co_return;
  if (!image) {
    message_ = std::make_pair(papier_page::messageImageIllisible(), TmGenreAlerte::erreur);
    co_return;
  }
  const std::optional<PageTraitee> traitee = co_await images::traiterHorsInterface(*image);
  if (!moi) co_return;
  if (!traitee) {
    message_ = std::make_pair(papier_page::messageFeuilleIntrouvable(), TmGenreAlerte::erreur);
    co_return;
  }
  const std::vector<Cadre> cadres = co_await images::detecterHorsInterface(traitee->image);
  if (!moi) co_return;
  Vierge vierge = co_await viergeHorsInterface(traitee->image, cadres);
  if (!moi) co_return;
  std::optional<std::pair<Masque, bool>> ajout;
  // The closure fills ajout by reference and moves the boxes out of vierge, but leaves its
  // picture, which is needed below. Afterwards both the returned flag and ajout are tested: the
  // write may fail, or the page may not have been added.
  const bool ecrit = avecFichier([&](FichierProjet& f) {
    ajout = papier::ajouterPageVierge(f, attendues_, std::move(vierge.cases), vierge.png, traitee->avecReperes,
                                      versionPubliee_);
  });
  if (!ecrit || !ajout) {
    // Reads the project again, so that the screen shows what is stored and not what was attempted.
    lire();
    co_return;
  }
  const Masque& nouveau = ajout->first;
  // The new page is the last one of the template. Its picture is filed under the image name given
  // when it was stored, the key that cartePage looks up.
  if (!nouveau.vide()) apercus_.insert(nouveau.pages.back().image, vierge.apercu);
  // The order sets which message wins: a page without markers shows this warning even when its
  // boxes were linked, since the lower precision concerns the whole page.
  if (!traitee->avecReperes)
    message_ = std::make_pair(texteIu("Coins noirs non trouvés : page redressée par ses bords, moins précise. "
                                      "Imprimez depuis Tessamuro.",
                                      "Black corners not found: page straightened by its edges, less precise. Print "
                                      "from Tessamuro."),
                              TmGenreAlerte::avertissement);
  else if (ajout->second)
    message_ = std::make_pair(papier_page::messageRelie(nouveau.reliees()), TmGenreAlerte::information);
  else
    message_ = std::make_pair(papier_page::messageNonRelie(nouveau.cases(), int(attendues_.size())),
                              TmGenreAlerte::avertissement);
  // One rebuild shows the page, the message and the end of the task.
  occupation_.reset();
  lire();
}

QCoro::Task<> PapierPage::toucherZone(int page, int position) {
  if (page < 0 || page >= int(masque_.pages.size())) co_return;
  // Copied, not referenced: masque_ may be replaced while a dialog is open, and a reference into
  // its pages would then dangle.
  const PageMasque actuelle = masque_.pages[size_t(page)];
  QPointer<PapierPage> moi(this);
  if (position < int(actuelle.cases.size())) {
    const ZoneCase zone = actuelle.cases[size_t(position)];
    // -1 is the value of the "Not linked" option. It stays when the box has no link, and also when
    // its link matches none of the expected answers.
    int initial = -1;
    // Target and code must both match, because the boxes of one question share a target and differ
    // by their code.
    for (size_t k = 0; k < attendues_.size(); ++k)
      if (zone.cible == attendues_[k].cible && zone.code == attendues_[k].code) {
        initial = int(k);
        break;
      }
    const std::optional<int> choix = co_await relierDialogue(initial);
    if (!choix || !moi) co_return;
    std::vector<ZoneCase> cases = actuelle.cases;
    // The dialog answers with a single number: -2 removes the box, -1 clears its link, and 0 or
    // more is an index into attendues_. The upper bound is tested because that list may have
    // changed while the dialog was open.
    if (*choix == -2) cases.erase(cases.begin() + position);
    else if (*choix == -1) cases[size_t(position)] = zone.relier(std::nullopt, std::nullopt);
    else if (*choix >= 0 && *choix < int(attendues_.size()))
      cases[size_t(position)] = zone.relier(attendues_[size_t(*choix)].cible, attendues_[size_t(*choix)].code);
    remplacerPage(page, actuelle.copier(std::move(cases)));
    co_return;
  }
  // Positions after the boxes belong to the writing areas. With 12 boxes, position 13 gives k = 1,
  // the second area.
  const int k = position - int(actuelle.cases.size());
  if (k >= int(actuelle.zonesTexte.size())) co_return;
  const bool retirer = co_await confirmerRetraitZone(actuelle.zonesTexte[size_t(k)]);
  if (!retirer || !moi) co_return;
  std::vector<ZoneTexte> zones = actuelle.zonesTexte;
  zones.erase(zones.begin() + k);
  remplacerPage(page, actuelle.copier(std::nullopt, std::move(zones)));
}

QCoro::Task<> PapierPage::tracer(int page, Cadre cadre) {
  if (page < 0 || page >= int(masque_.pages.size())) co_return;
  // With no questionnaire loaded the list is empty, which leads to the same message as a
  // questionnaire without written questions.
  const QList<std::pair<QString, QString>> cibles =
      questionnaire_ ? papier_page::ciblesEcrites(*questionnaire_) : QList<std::pair<QString, QString>>{};
  if (cibles.isEmpty()) {
    dire(texteIu("Ce questionnaire n'a pas de question à écrire (texte, nombre, date).",
                 "This questionnaire has no written question (text, number, date)."),
         TmGenreAlerte::avertissement);
    co_return;
  }
  QPointer<PapierPage> moi(this);
  const std::optional<QString> cible = co_await zoneDialogue(cibles);
  // The index is tested again after the dialog, because pages may have been removed while it was
  // open.
  if (!cible || !moi || page >= int(masque_.pages.size())) co_return;
  // A reference is enough here, since no co_await follows it.
  const PageMasque& actuelle = masque_.pages[size_t(page)];
  std::vector<ZoneTexte> zones = actuelle.zonesTexte;
  zones.push_back(ZoneTexte{cadre, *cible});
  // Drawing mode ends before the page is saved, so that the rebuild caused by the save already
  // shows it off. Cancelling the dialog returns earlier and leaves the mode on.
  pageTracee_.reset();
  remplacerPage(page, actuelle.copier(std::nullopt, std::move(zones)));
}

// pageTracee_ holds a single index, so starting to draw on one page stops drawing on another.
// Nothing is written to the project.
void PapierPage::basculerTrace(int page) {
  if (pageTracee_ == page) pageTracee_.reset();
  else pageTracee_ = page;
  reconstruire();
}

void PapierPage::retirerPage(int page) {
  if (page < 0 || page >= int(masque_.pages.size())) return;
  // The mode is dropped with its page, so that it does not pass to the page that takes over this
  // index.
  if (pageTracee_ == page) pageTracee_.reset();
  avecFichier([page](FichierProjet& f) { papier::retirerPage(f, page); });
  lire();
}

// The index must be valid: it is not tested here, and the callers check it first. The change is
// made on a copy of the pages, and masque_ itself changes when enregistrer reads the project
// again.
void PapierPage::remplacerPage(int index, const PageMasque& page) {
  std::vector<PageMasque> pages = masque_.pages;
  pages[size_t(index)] = page;
  enregistrer(masque_.copier(std::move(pages)));
}

// The template is written and then read back, not assigned to masque_. If the write fails, the
// screen returns to what the project holds.
void PapierPage::enregistrer(const Masque& masque) {
  avecFichier([&masque](FichierProjet& f) { masque::enregistrerMasque(f, masque); });
  lire();
}

// --- Dialogs -------------------------------------------------------------------------------------

QCoro::Task<std::optional<int>> PapierPage::relierDialogue(int initial) {
  // Shared by the list, the button and this coroutine, so the value lives as long as the last of
  // them. It starts at the present link, so saving without touching the list keeps that link.
  auto choix = std::make_shared<int>(initial);
  auto* liste = new TmSelecteur(texteIu("Réponse représentée par cette case", "Answer this box stands for"));
  liste->setObjectName(QStringLiteral("reponse"));
  liste->setLibelleAuDessus(true);
  // The option values are the numbers toucherZone expects: -1 for no link, then the index in
  // attendues_.
  QList<TmOption> options{TmOption::de(-1, texteIu("Non reliée", "Not linked"))};
  for (size_t k = 0; k < attendues_.size(); ++k) options << TmOption::de(int(k), attendues_[k].libelle);
  liste->setOptions(options);
  liste->setValeur(initial);
  liste->setSurChangement([liste, choix](const QVariant& v) {
    *choix = v.toInt();
    liste->setValeur(v);
  });
  // The dialog is a child of the page and is destroyed with it. The pointer then becomes null, so
  // the coroutine does not delete it a second time.
  QPointer<TmDialogue> d = new TmDialogue(texteIu("Relier la case", "Link the box"), liste, this);
  d->setObjectName(QStringLiteral("relier-case"));
  // Removing the box also goes through accept, with -2 put in the shared value first. The caller
  // thus tells it from a cancelled dialog, which gives no value.
  d->setActions({boutonAction(texteIu("Ce n'est pas une case", "This is not a box"), TmGenreBouton::discret,
                              "pas-une-case",
                              [d, choix] {
                                *choix = -2;
                                d->accept();
                              }),
                 boutonAction(texteIu("Enregistrer", "Save"), TmGenreBouton::principal, "enregistrer",
                              [d] { d->accept(); })});
  const bool accepte = co_await TmDialogue::attendre(d.data());
  if (d) d->deleteLater();
  if (!accepte) co_return std::nullopt;
  co_return *choix;
}

QCoro::Task<std::optional<QString>> PapierPage::zoneDialogue(QList<std::pair<QString, QString>> cibles) {
  // The first question is chosen from the start, so saving at once returns it. tracer does not
  // open this dialog with an empty list.
  auto cible = std::make_shared<QString>(cibles.value(0).first);
  auto* liste = new TmSelecteur(texteIu("Question", "Question"));
  liste->setObjectName(QStringLiteral("question"));
  liste->setLibelleAuDessus(true);
  QList<TmOption> options;
  for (const auto& [nom, libelle] : std::as_const(cibles)) options << TmOption::de(nom, libelle);
  liste->setOptions(options);
  liste->setValeur(*cible);
  liste->setSurChangement([liste, cible](const QVariant& v) {
    *cible = v.toString();
    liste->setValeur(v);
  });
  QPointer<TmDialogue> d = new TmDialogue(texteIu("Zone d'écriture", "Writing area"), liste, this);
  d->setObjectName(QStringLiteral("zone-ecriture"));
  d->setActions({boutonAction(texteIu("Annuler", "Cancel"), TmGenreBouton::discret, "annuler", [d] { d->reject(); }),
                 boutonAction(texteIu("Enregistrer", "Save"), TmGenreBouton::principal, "enregistrer",
                              [d] { d->accept(); })});
  const bool accepte = co_await TmDialogue::attendre(d.data());
  if (d) d->deleteLater();
  if (!accepte) co_return std::nullopt;
  co_return *cible;
}

// The area is taken by value: the coroutine keeps its own copy while the dialog is open.
QCoro::Task<bool> PapierPage::confirmerRetraitZone(ZoneTexte zone) {
  auto* texte = new TmTexte(papier_page::nomCible(questionnaire_, zone.cible), TmTypo::corps, TmCouleur::onSurface);
  texte->setObjectName(QStringLiteral("cible"));
  QPointer<TmDialogue> d = new TmDialogue(texteIu("Retirer la zone", "Remove the area"), texte, this);
  d->setObjectName(QStringLiteral("retirer-zone"));
  d->setActions({boutonAction(texteIu("Annuler", "Cancel"), TmGenreBouton::discret, "annuler", [d] { d->reject(); }),
                 boutonAction(texteIu("Retirer la zone", "Remove the area"), TmGenreBouton::principal, "retirer",
                              [d] { d->accept(); })});
  const bool accepte = co_await TmDialogue::attendre(d.data());
  if (d) d->deleteLater();
  // Closing the dialog without accepting it gives false, and toucherZone then leaves the area in
  // place.
  co_return accepte;
}

}  // namespace tessamuro
