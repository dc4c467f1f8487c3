/*
 * Builds the paper questionnaire screen from state held in members, and words the texts it shows.
 * lire() copies the published questionnaire, the template, its images and the readings out of the
 * project file, derives the expected boxes, then asks for a rebuild. dire(), effacerOccupation()
 * and choisirOnglet() take the same path: they change the state first and call reconstruire()
 * last, so that construireCorps() can draw everything from the members. montrerOccupation() may
 * instead change the progress label in place. The papier_page functions touch no screen state and
 * depend on their arguments and the interface language.
 */
#include "features/papier/papier_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/page_annotee.h"
#include "design/reconstruction.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "questionnaire/types.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

// Caps the scrolled column only; the tab bar above it has no maximum width.
constexpr int largeurColonne = 720;

}  // namespace

namespace papier_page {

QString sousTitre(const Masque& masque) {
  if (masque.vide()) return texteIu("Masque à faire", "Template to make");
  return AppLocalizations::of().papEtatMasque(qint64(masque.pages.size()), masque.cases(), masque.zonesTexte());
}

// The order must match the Onglet enum (masque 0, numeriser 1, verifier 2), because
// construireCorps() casts between the tab index and that enum.
QStringList libellesOnglets(int aVerifier) {
  return {texteIu("Masque", "Template"), texteIu("Numériser", "Scan"),
          texteIu("À vérifier (%1)", "To check (%1)").arg(aVerifier)};
}

// Zero has its own wording. The plural strings start with a space because the count is put before
// them: 3 gives "3 writing areas".
QString zonesEcriture(int zones) {
  if (zones == 0) return texteIu("aucune zone d'écriture", "no writing area");
  return texteCompteIu(zones, "1 zone d'écriture", " zones d'écriture", "1 writing area", " writing areas");
}

QString ligneDePage(int reliees, int cases, int zones) {
  return texteIu("%1 cases reliées sur %2 · %3", "%1 of %2 boxes linked · %3")
      .arg(reliees)
      .arg(cases)
      .arg(zonesEcriture(zones));
}

// With 5 expected and 3 linked, b is 2 and the warning speaks of 2 boxes. More links than expected
// boxes give a negative b, treated like a complete template.
std::optional<QString> alerteNonReliees(int attendues, int reliees) {
  const int b = attendues - reliees;
  if (b <= 0) return std::nullopt;
  return texteCompteIu(b, "1 case attendue n'est pas reliée.", " cases attendues ne sont pas reliées.",
                       "1 expected box is not linked.", " expected boxes are not linked.") +
         texteIu(" Touchez une case sur l'image pour la relier.", " Tap a box on the image to link it.");
}

// For 0 boxes the two languages part: French takes "0 case trouvée", English "0 boxes found".
QString messageRelie(int reliees) {
  // French takes the singular for 0 as well.
  const bool un = reliees == 1 || (reliees == 0 && AppLocalizations::of().francais());
  const QString compte = un ? texteIu("%1 case trouvée et reliée au questionnaire.",
                                      "1 box found and linked to the questionnaire.")
                                  .arg(reliees)
                            : texteIu("%1 cases trouvées et reliées au questionnaire.",
                                      "%1 boxes found and linked to the questionnaire.")
                                  .arg(reliees);
  return compte + texteIu(" Vérifiez-les d'un coup d'œil sur l'image.", " Check them at a glance on the image.");
}

QString messageNonRelie(int cases, int attendues) {
  return texteIu("%1 cases trouvées pour %2 attendues : rien n'a été relié automatiquement. Touchez chaque case "
                 "pour la relier, ou ajoutez les pages manquantes.",
                 "%1 boxes found for %2 expected: nothing was linked automatically. Tap each box to link it, or "
                 "add the missing pages.")
      .arg(cases)
      .arg(attendues);
}

// The first of each pair is the answer key, the second the text to show; an expected variable of
// another type is left out.
QList<std::pair<QString, QString>> ciblesEcrites(const Questionnaire& questionnaire) {
  QList<std::pair<QString, QString>> cibles;
  // The label is substituted last, so a "%1" typed inside a question's label is not taken for a
  // place marker.
  for (const VariableAttendue& v : questionnaire.variablesAttendues())
    if (v.type == QLatin1String("texte") || v.type == QLatin1String("nombre") || v.type == QLatin1String("date") ||
        v.type == QLatin1String("heure"))
      cibles.append({v.cle, QStringLiteral("Q%1 \u00B7 %2").arg(v.numero).arg(v.libelle)});
  return cibles;
}

// Without a published questionnaire, or when no expected variable has this key, the key itself is
// returned, so the caller always has a text to show.
QString nomCible(const std::optional<Questionnaire>& questionnaire, const QString& cible) {
  if (questionnaire)
    for (const VariableAttendue& v : questionnaire->variablesAttendues())
      if (v.cle == cible) return QStringLiteral("Q%1 \u00B7 %2").arg(v.numero).arg(v.libelle);
  return cible;
}

QString messageImageIllisible() {
  return texteIu("Cette image n'a pas pu être ouverte. Prenez une photo au format JPEG ou PNG.",
                 "This image could not be opened. Take a photo in JPEG or PNG format.");
}

QString messageFeuilleIntrouvable() {
  return texteIu("La feuille n'a pas été trouvée. Posez-la à plat sur un fond sombre, toute entière dans le cadre, "
                 "puis reprenez la photo.",
                 "The sheet was not found. Lay it flat on a dark background, entirely in the frame, then take the "
                 "photo again.");
}

}  // namespace papier_page

// The first reading starts here rather than in the base class, whose constructor could not reach
// this class's construireCorps(). The header is placed before lire(), since the build that follows
// updates it through entete_.
PapierPage::PapierPage(const QString& chemin, Appareil& appareil, QString identifiantAppareil, QWidget* parent)
    : PageFichier(chemin, parent), appareil_(appareil), identifiantAppareil_(std::move(identifiantAppareil)) {
  poserEntete(texteIu("Questionnaire papier", "Paper questionnaire"), [this] { emit fermee(); });
  lire();
}

// The returned function keeps a reference to the device but its own copy of the identifier, so the
// device must outlive the factory as well as the pages it makes.
PapierPage::Fabrique PapierPage::fabrique(Appareil& appareil, QString identifiantAppareil) {
  return [&appareil, identifiantAppareil](const QString& chemin, std::function<void()> fermer) -> QWidget* {
    auto* page = new PapierPage(chemin, appareil, identifiantAppareil);
    // With the page as context object, the connection ends when the page is destroyed, and fermer
    // is not called after that.
    connect(page, &PapierPage::fermee, page, std::move(fermer));
    return page;
  };
}

void PapierPage::lire() {
  avecFichier([this](FichierProjet& f) {
    // The members are assigned one by one: if the operation stops part way, those not yet reached
    // keep their earlier values, and the screen is still rebuilt below.
    questionnaire_ = f.questionnairePublie();
    versionPubliee_ = f.versionPubliee();
    masque_ = masque::lireMasque(f);
    lectures_ = papier::lectures(f);
    numeros_.clear();
    for (const Repondant& r : f.repondants()) numeros_.insert(r.id, r.numero);
    // Images are fetched once per name and an entry already present is kept, which counts on a
    // name standing for the same bytes. A missing attachment is stored as an empty array, so it is
    // not looked up again at each reading.
    for (const PageMasque& page : masque_.pages)
      if (!imagesMasque_.contains(page.image)) imagesMasque_.insert(page.image, f.pieceJointe(page.image).value_or(QByteArray()));
  });
  // The yes and no words of the printed form, in the interface language.
  const LibellesSortie libelles = types::libellesSortie(AppLocalizations::of());
  // Computed again at each reading, after questionnaire_ is refreshed; with no published
  // questionnaire the list is emptied instead of keeping the boxes of an earlier one.
  attendues_ = questionnaire_ ? masque::casesAttendues(*questionnaire_, libelles.oui, libelles.non)
                              : std::vector<CaseAttendue>{};
  reconstruire();
}

void PapierPage::dire(const QString& texte, TmGenreAlerte genre) {
  message_ = std::make_pair(texte, genre);
  reconstruire();
}

void PapierPage::montrerOccupation(const QString& texte) {
  // Must be read before occupation_ is assigned, or each call would look like a task already
  // running. The first text needs a rebuild to create the progress row; later ones only need the
  // label, unless it has been destroyed, which the QPointer tells.
  const bool deja = occupation_.has_value();
  occupation_ = texte;
  // The buttons were disabled when the task began: only the text changes.
  if (deja && texteOccupation_) texteOccupation_->setTexte(texte);
  else reconstruire();
}

// Does nothing when no task is shown, so a repeated call costs no rebuild.
void PapierPage::effacerOccupation() {
  if (!occupation_) return;
  occupation_.reset();
  reconstruire();
}

// The message and the drawing mode belong to the tab being left and are dropped. occupation_ is
// kept, so a running task still shows its progress on the new tab.
void PapierPage::choisirOnglet(Onglet onglet) {
  onglet_ = onglet;
  message_.reset();
  pageTracee_.reset();
  reconstruire();
}

// Every call makes new widgets, so anything that must survive a rebuild has to live in a member.
// That is also why the new body is hidden again at the end while a verification is open.
QWidget* PapierPage::construireCorps() {
  entete_->setCompact(!large_);
  entete_->setSousTitre(papier_page::sousTitre(masque_));

  auto* corps = disposition::colonne(0);
  corps->setObjectName(QStringLiteral("corps"));
  QVBoxLayout* racine = disposition::couche(corps);

  int aVerifier = 0;
  for (const LecturePapier& l : std::as_const(lectures_))
    if (!l.verifiee) ++aVerifier;
  auto* onglets = new TmOnglets(papier_page::libellesOnglets(aVerifier));
  onglets->setObjectName(QStringLiteral("onglets"));
  // The index is set before the handler is installed, so this initial selection cannot reach
  // choisirOnglet() and start a rebuild in the middle of this one.
  onglets->setIndex(int(onglet_));
  onglets->setSurChoix([this](int i) { choisirOnglet(Onglet(i)); });
  auto* barre = new QWidget;
  auto* lb = new QHBoxLayout(barre);
  // Shared by the tab bar and the scrolled column, which keeps their side margins equal.
  const int marge = large_ ? TmEcart::large : TmEcart::normal;
  lb->setContentsMargins(marge, TmEcart::petit, marge, 0);
  lb->addWidget(onglets);
  racine->addWidget(barre);

  auto* colonne = disposition::colonne(TmEcart::moyen);
  colonne->setObjectName(QStringLiteral("colonne"));
  colonne->setMaximumWidth(largeurColonne);
  QVBoxLayout* c = disposition::couche(colonne);
  if (erreur_) {
    auto* alerte = new TmAlerte(texteIu("Le projet n'a pas pu être lu ou enregistré.",
                                        "The project could not be read or saved."),
                                TmGenreAlerte::erreur);
    alerte->setObjectName(QStringLiteral("erreur"));
    c->addWidget(alerte);
  }
  if (occupation_) {
    auto* ligne = new QWidget;
    ligne->setObjectName(QStringLiteral("occupation"));
    auto* l = new QHBoxLayout(ligne);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(TmEcart::moyen);
    auto* roue = new TmRoue;
    roue->setFixedSize(20, 20);
    l->addWidget(roue);
    // Points the member at the label of this build, the one montrerOccupation() will then change
    // in place.
    texteOccupation_ = new TmTexte(*occupation_, TmTypo::corps, TmCouleur::onSurfaceVariant);
    l->addWidget(texteOccupation_, 1);
    c->addWidget(ligne);
  }
  if (message_) {
    c->addWidget(alerteMessage(message_->first, message_->second, [this] {
      message_.reset();
      reconstruire();
    }));
  }
  // Tested before the tab: without a published questionnaire all three tabs show this same notice.
  if (!questionnaire_) {
    auto* vide = new TmEtatVide(QStringLiteral("document_scanner"),
                                texteIu("Publiez d'abord le questionnaire", "Publish the questionnaire first"));
    vide->setObjectName(QStringLiteral("vide"));
    vide->setTexte(texteIu("Le masque se fait sur le questionnaire publié, imprimé depuis Tessamuro (Aperçu, PDF).",
                           "The template is made on the published questionnaire, printed from Tessamuro (Preview, "
                           "PDF)."));
    c->addWidget(vide);
  } else if (onglet_ == Onglet::numeriser) {
    c->addWidget(vueNumeriser());
  } else if (onglet_ == Onglet::verifier) {
    c->addWidget(vueVerifier());
  } else {
    c->addWidget(vueMasque());
  }
  // Takes up the spare height, so that a short view stays at the top of the column.
  c->addStretch(1);

  auto* defilement = disposition::colonneCentree(colonne, QMargins(marge, TmEcart::moyen, marge, marge));
  // A change made far down the page keeps the user where he was.
  TmReconstruction::nommer(defilement, QStringLiteral("papier-defilement"));
  racine->addWidget(defilement, 1);
  // The verification screen keeps the place while it is open.
  if (verification_) corps->hide();
  return corps;
}

}  // namespace tessamuro
