// The to-check tab of the paper screen: one card per sheet read and not yet
// verified, each opening the verification screen, and the count of those
// already added to the data.
#include "features/papier/papier_page.h"
#include "features/papier/verification_page.h"

#include "design/alerte.h"
#include "design/carte.h"
#include "design/disposition.h"
#include "design/flux.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/reconstruction.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tessamuro {

namespace papier_page {

// Zero has its own wording. Otherwise the plural text starts with a space because the count is put
// in front of it: 1 gives "1 à confirmer", 4 gives "4 à confirmer".
QString etatLecture(int aConfirmer) {
  if (aConfirmer == 0) return texteIu("Tout est lu", "All read");
  return texteCompteIu(aConfirmer, "1 à confirmer", " à confirmer", "1 to confirm", " to confirm");
}

QString titreQuestionnaire(qint64 numero) {
  return texteIu("Questionnaire n° %1", "Questionnaire no. %1").arg(numero);
}

QString titreExemplaire(qint64 exemplaire) { return texteIu("Exemplaire n° %1", "Copy no. %1").arg(exemplaire); }

QString ligneVerifiees(int verifiees) {
  return texteCompteIu(verifiees, "1 questionnaire déjà vérifié et versé dans les données.",
                       " questionnaires déjà vérifiés et versés dans les données.",
                       "1 questionnaire already checked and added to the data.",
                       " questionnaires already checked and added to the data.");
}

}  // namespace papier_page

// Builds the tab in one pass over the readings: those not yet verified become cards in list order,
// the others are merely counted for the closing line.
QWidget* PapierPage::vueVerifier() {
  auto* vue = disposition::colonne(TmEcart::moyen);
  vue->setObjectName(QStringLiteral("vue-verifier"));
  QVBoxLayout* c = disposition::couche(vue);
  auto* aide = new TmTexte(texteIu("Aucune réponse lue n'entre dans les données avant d'être vérifiée ici.",
                                   "No answer read enters the data before being checked here."),
                           TmTypo::corps, TmCouleur::onSurfaceVariant);
  aide->setObjectName(QStringLiteral("aide-verifier"));
  c->addWidget(aide);
  int verifiees = 0;
  for (const LecturePapier& l : std::as_const(lectures_)) {
    if (l.verifiee) ++verifiees;
    else c->addWidget(carteLecture(l));
  }
  // Also true for an empty list, since 0 equals 0. With 3 readings all verified, both this notice
  // and the count below appear; with 2 verified out of 3, one card and the count.
  if (verifiees == int(lectures_.size())) {
    auto* aucune = new TmAlerte(texteIu("Aucune feuille à vérifier.", "No sheet to check."), TmGenreAlerte::information);
    aucune->setObjectName(QStringLiteral("aucune-feuille"));
    c->addWidget(aucune);
  }
  if (verifiees > 0) {
    auto* faites = new TmTexte(papier_page::ligneVerifiees(verifiees), TmTypo::legendeLarge, TmCouleur::onSurfaceVariant);
    faites->setObjectName(QStringLiteral("deja-verifiees"));
    c->addWidget(faites);
  }
  return vue;
}

// The card's action holds its own copy of the reading, so it does not depend on the list entry it
// was built from. The page is the timer's context, so a pending opening is dropped if the page is
// destroyed first.
QWidget* PapierPage::carteLecture(const LecturePapier& lecture) {
  // A respondent missing from numeros_ is shown with number 0.
  const QString titre = papier_page::titreQuestionnaire(numeros_.value(lecture.repondant, 0));
  auto* bloc = new QWidget;
  auto* rangee = new QHBoxLayout(bloc);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(TmEcart::moyen);
  auto* textes = disposition::colonne(TmEcart::petit);
  QVBoxLayout* l = disposition::couche(textes);
  auto* nom = new TmTexte(titre, TmTypo::corpsFort, TmCouleur::onSurface);
  nom->setObjectName(QStringLiteral("titre"));
  l->addWidget(nom);
  // The labels fold under each other on a narrow card.
  auto* etiquettes = new QWidget;
  auto* flux = new TmFlux(etiquettes, TmEcart::petit, TmEcart::serre);
  if (lecture.exemplaire) {
    auto* exemplaire = new TmEtiquette(papier_page::titreExemplaire(*lecture.exemplaire), TmGenreEtiquette::neutre);
    exemplaire->setObjectName(QStringLiteral("exemplaire"));
    exemplaire->setIcone(QStringLiteral("qr_code"));
    flux->addWidget(exemplaire);
  }
  if (lecture.floue) {
    auto* floue = new TmEtiquette(texteIu("Floue", "Blurred"), TmGenreEtiquette::avertissement);
    floue->setObjectName(QStringLiteral("floue"));
    flux->addWidget(floue);
  }
  // One count drives both wording and style, so they cannot disagree: 0 gives "Tout est lu" as a
  // success, 2 gives "2 à confirmer" as a warning.
  const int k = lecture.aConfirmer();
  auto* etat = new TmEtiquette(papier_page::etatLecture(k), k > 0 ? TmGenreEtiquette::avertissement
                                                                 : TmGenreEtiquette::succes);
  etat->setObjectName(QStringLiteral("etat"));
  flux->addWidget(etat);
  l->addWidget(etiquettes);
  // The texts take all the spare width, which holds the chevron against the right edge.
  rangee->addWidget(textes, 1);
  rangee->addWidget(new TmIcone(QStringLiteral("chevron_right"), 24, TmCouleur::onSurfaceVariant), 0, Qt::AlignVCenter);
  auto* carte = new TmCarte(bloc);
  // The respondent's identifier in the name tells one card from another.
  carte->setObjectName(QStringLiteral("lecture-") + lecture.repondant);
  carte->setNom(titre);
  // Opened once the tap is over: the card goes with the page it replaces.
  carte->setAction([this, lecture] { QTimer::singleShot(0, this, [this, lecture] { verifier(lecture); }); });
  return carte;
}

void PapierPage::verifier(const LecturePapier& lecture) {
  // One verification at a time: opening is deferred, so a second tap may arrive while a page is
  // already up, and it leaves that page in place.
  if (verification_) return;
  auto* page = new VerificationPage(chemin_, lecture.repondant, appareil_);
  page->setObjectName(QStringLiteral("verification"));
  connect(page, &VerificationPage::fermee, this, &PapierPage::fermerVerification);
  verification_ = page;
  // Header and body are hidden, not removed, so closing without confirming brings them back as
  // they were. The body may be null, hence the test.
  entete_->hide();
  if (QWidget* corps = reconstruction_->contenu()) corps->hide();
  racine_->addWidget(page, 1);
  page->show();
}

// Opens the sheet of a given respondent without a tap. It returns true once an unverified reading
// is found, and false, with the tab unchanged, when the respondent is unknown or already verified.
bool PapierPage::verifierRepondant(const QString& repondant) {
  for (const LecturePapier& l : std::as_const(lectures_))
    if (l.repondant == repondant && !l.verifiee) {
      // The tab changes first, so that the body hidden by verifier is that of the to-check tab and
      // closing leads back to it. The reading is a reference into lectures_, so changing tab must
      // not refill that list.
      choisirOnglet(Onglet::verifier);
      verifier(l);
      return true;
    }
  return false;
}

// Undoes verifier. The guard makes a repeated closing signal harmless, and the list is read again
// only after a confirmation.
void PapierPage::fermerVerification(bool confirmee) {
  if (!verification_) return;
  disposition::retirer(verification_);
  // Cleared after the page is taken out, since the call above needs the pointer; while it stays
  // set, verifier refuses to open another sheet.
  verification_ = nullptr;
  entete_->show();
  if (QWidget* corps = reconstruction_->contenu()) corps->show();
  // A confirmed sheet left the list and joined the data.
  if (confirmee) lire();
}

}  // namespace tessamuro
