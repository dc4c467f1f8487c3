// The verification screen's panes: the page image with the template's zones
// (those still to confirm in the "to link" colour) beside the fields, side by
// side from 1024 pixels, one above the other below.
#include "features/papier/verification_page.h"
#include "features/papier/papier_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_collecte.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/page_annotee.h"
#include "design/reconstruction.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace tessamuro {

namespace {

// `contenu` in place of what `place` held.
void remplacer(QWidget* place, QWidget* contenu) {
  // The place keeps its own layout and its spot in the pane; just its content changes. takeAt
  // hands the layout item over to the caller, so the item is deleted here, while the widget it
  // held goes through disposition::retirer. A place that is still empty skips the loop.
  QLayout* l = place->layout();
  while (QLayoutItem* item = l->takeAt(0)) {
    if (QWidget* w = item->widget()) disposition::retirer(w);
    delete item;
  }
  l->addWidget(contenu);
}

// A holder with no margins whose single child can be swapped by remplacer, which relies on the
// layout installed here.
QWidget* place() {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  return w;
}

TmEtiquette* etiquette(const QString& texte, TmGenreEtiquette genre, const char* icone) {
  auto* e = new TmEtiquette(texte, genre);
  e->setObjectName(QStringLiteral("etat"));
  e->setIcone(QString::fromLatin1(icone));
  return e;
}

}  // namespace

// Zones of one template page, worked out again from aConfirmer_ at each call. A target still to
// confirm marks all its linked boxes: with three boxes on one question, the three change colour
// together once choisir takes the target out of the set.
std::vector<TmZonePage> VerificationPage::zonesDe(int page) const {
  std::vector<TmZonePage> zones;
  // The sheet may have more pages than the template; such a page is shown without zones.
  if (page < 0 || page >= int(masque_.pages.size())) return zones;
  const PageMasque& p = masque_.pages[std::size_t(page)];
  // reliee() is tested before the target is dereferenced, and a box without a link gets no zone.
  for (const ZoneCase& c : p.cases)
    if (c.reliee())
      zones.push_back({c.cadre.x, c.cadre.y, c.cadre.l, c.cadre.h,
                       aConfirmer_.contains(*c.cible) ? TmGenreZone::libre : TmGenreZone::reliee});
  for (const ZoneTexte& z : p.zonesTexte) zones.push_back({z.cadre.x, z.cadre.y, z.cadre.l, z.cadre.h, TmGenreZone::texte});
  return zones;
}

// Builds the whole body for the current state: a spinner until charger ends, then two panes or a
// single column depending on large_. An error or an unreadable project also takes the second path,
// where vueChamps shows the alert.
QWidget* VerificationPage::construireCorps() {
  entete_->setCompact(!large_);
  entete_->setTitre(papier_page::titreQuestionnaire(numero_));
  entete_->setSousTitre(lecture_ ? verification_page::sousTitre(lecture_->exemplaire, int(aConfirmer_.size()))
                                 : QString());
  // Made without a parent, so each branch below must settle its fate: deleted while loading,
  // handed to the header when wide, placed in the footer when narrow.
  auto* valider = new TmBouton(texteIu("Valider et verser dans les données", "Confirm and add to the data"),
                               TmGenreBouton::principal);
  valider->setObjectName(QStringLiteral("valider"));
  valider->setIcone(QStringLiteral("check"));
  // The same conditions as the guard at the top of valider(). The local button hides the method's
  // name, hence this->valider().
  if (charge_ && questionnaire_ && lecture_ && !erreur_) valider->setAction([this] { this->valider(); });

  // The recorded places belong to the body being replaced. vueChamps records the new ones; while
  // loading or on an error the table stays empty and rafraichirMaintenant finds nothing to
  // rebuild.
  blocs_.clear();
  auto* corps = disposition::colonne(0);
  corps->setObjectName(QStringLiteral("corps"));
  QVBoxLayout* racine = disposition::couche(corps);
  if (!charge_) {
    entete_->setActions({});
    delete valider;
    auto* roue = new TmRoue;
    roue->setObjectName(QStringLiteral("chargement"));
    roue->setFixedSize(32, 32);
    racine->addStretch(1);
    racine->addWidget(roue, 0, Qt::AlignCenter);
    racine->addStretch(1);
  } else if (large_) {
    entete_->setActions({valider});
    auto* panneaux = new QHBoxLayout;
    panneaux->setContentsMargins(0, 0, 0, 0);
    panneaux->setSpacing(0);
    const QMargins marges(TmEcart::large, TmEcart::large, TmEcart::large, TmEcart::large);
    auto* gauche = disposition::colonne(0, marges);
    disposition::couche(gauche)->addWidget(vueImage());
    // The stretch takes the spare height, so that content shorter than the pane stays at the top.
    disposition::couche(gauche)->addStretch(1);
    auto* droite = disposition::colonne(0, marges);
    disposition::couche(droite)->addWidget(vueChamps());
    disposition::couche(droite)->addStretch(1);
    QScrollArea* defilementImage = disposition::defilementVertical(gauche);
    defilementImage->setObjectName(QStringLiteral("defilement-image"));
    // Kept in a member because valider() scrolls this area to the first question that still has
    // two boxes chosen.
    defilementChamps_ = disposition::defilementVertical(droite);
    defilementChamps_->setObjectName(QStringLiteral("defilement-champs"));
    panneaux->addWidget(defilementImage, 1);
    panneaux->addWidget(defilementChamps_, 1);
    racine->addLayout(panneaux, 1);
  } else {
    entete_->setActions({});
    const QMargins marges(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal);
    auto* colonne = disposition::colonne(TmEcart::large, marges);
    disposition::couche(colonne)->addWidget(vueImage());
    disposition::couche(colonne)->addWidget(vueChamps());
    disposition::couche(colonne)->addStretch(1);
    // Image and fields share one scroll area here, so valider() can still bring a field into view
    // from the top of the image.
    defilementChamps_ = disposition::defilementVertical(colonne);
    defilementChamps_->setObjectName(QStringLiteral("defilement-champs"));
    racine->addWidget(defilementChamps_, 1);
    valider->setPleineLargeur(true);
    // The footer is added to the body beside the scroll area, not inside it, so the button stays
    // visible while the column scrolls.
    auto* pied = disposition::colonne(0, marges);
    pied->setObjectName(QStringLiteral("pied"));
    disposition::couche(pied)->addWidget(valider);
    racine->addWidget(pied);
  }
  return corps;
}

// --- Image pane ----------------------------------------------------------------------------------

QWidget* VerificationPage::vueImage() {
  auto* p = place();
  p->setObjectName(QStringLiteral("panneau-image"));
  // Must be set before remplirImage, which returns at once without a place to fill.
  placeImage_ = p;
  remplirImage();
  return p;
}

// Makes the image pane's content again from page_. It runs with each full build and after
// allerPage; a ticked box does not need it, since rafraichirMaintenant then just sets the zones.
void VerificationPage::remplirImage() {
  if (!placeImage_) return;
  auto* contenu = disposition::colonne(TmEcart::moyen);
  QVBoxLayout* c = disposition::couche(contenu);
  if (!pages_.isEmpty()) {
    if (lecture_ && lecture_->floue) {
      auto* floue = new TmAlerte(texteIu("La photo est floue : vérifiez chaque réponse sur l'image, ou reprenez la "
                                         "feuille.",
                                         "The photo is blurred: check each answer on the image, or scan the sheet "
                                         "again."),
                                 TmGenreAlerte::avertissement);
      floue->setObjectName(QStringLiteral("alerte-floue"));
      c->addWidget(floue);
    }
    const int n = int(pages_.size());
    if (n > 1) {
      auto* rangee = new QHBoxLayout;
      auto* precedente = new TmBoutonIcone(QStringLiteral("chevron_left"), texteIu("Page précédente", "Previous page"));
      // The constructor's focus fallback looks the two arrows up by these object names; a renamed
      // arrow would no longer receive the keyboard focus.
      precedente->setObjectName(QStringLiteral("page-precedente"));
      // page_ counts from 0. With two pages and page_ at 0, this arrow gets no action, the next
      // one leads to 1, and the text between them reads "Page 1 of 2".
      if (page_ > 0) precedente->setAction([this] { allerPage(page_ - 1); });
      auto* suivante = new TmBoutonIcone(QStringLiteral("chevron_right"), texteIu("Page suivante", "Next page"));
      suivante->setObjectName(QStringLiteral("page-suivante"));
      if (page_ < n - 1) suivante->setAction([this] { allerPage(page_ + 1); });
      auto* numero = new TmTexte(texteIu("Page %1 sur %2", "Page %1 of %2").arg(page_ + 1).arg(n), TmTypo::corpsMoyen,
                                 TmCouleur::onSurface);
      numero->setObjectName(QStringLiteral("numero-page"));
      numero->setAlignement(Qt::AlignCenter);
      rangee->addWidget(precedente);
      rangee->addWidget(numero, 1);
      rangee->addWidget(suivante);
      c->addLayout(rangee);
    }
    // The same index picks the picture and the template page. charger keeps an empty entry for an
    // attachment it could not get, so the following pages do not shift against their zones.
    TmPageAnnotee::Parametres parametres{
        .image = pages_.value(page_),
        .zones = zonesDe(page_),
        .libelle = texteIu("Image du questionnaire n° %1", "Image of questionnaire no. %1").arg(numero_)};
    // The existing view is reused with new parameters. It is still a child of the old content at
    // this point.
    if (vuePage_) vuePage_->setParametres(std::move(parametres));
    else vuePage_ = new TmPageAnnotee(std::move(parametres));
    vuePage_->setObjectName(QStringLiteral("page-annotee"));
    vuePage_->setMaximumWidth(verification_page::largeurPage);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    // The large stretch factor gives the image nearly all the width up to its maximum of 460;
    // beyond that the side stretches share the rest. A pane 860 wide leaves about 200 on each
    // side.
    centre->addWidget(vuePage_, 1000);
    centre->addStretch(1);
    // Joining the new content's layout moves the reused view out of the old content. This has to
    // come before remplacer below, which retires the old content with whatever it still holds.
    c->addLayout(centre);
    auto* note = new TmTexte(texteIu("La photo d'origine reste jointe au questionnaire n° %1.",
                                     "The original photo stays attached to questionnaire no. %1.")
                                 .arg(numero_),
                             TmTypo::legende, TmCouleur::onSurfaceVariant);
    note->setObjectName(QStringLiteral("note-originale"));
    note->setAlignement(Qt::AlignHCenter);
    c->addWidget(note);
  }
  remplacer(placeImage_, contenu);
}

// --- Fields pane ---------------------------------------------------------------------------------

QWidget* VerificationPage::vueChamps() {
  auto* vue = disposition::colonne(TmEcart::moyen);
  vue->setObjectName(QStringLiteral("panneau-champs"));
  QVBoxLayout* c = disposition::couche(vue);
  // Covers both a project that could not be read and a confirmation that failed. The choices
  // remain in the members, but no field is built and blocs_ stays empty.
  if (erreur_ || !questionnaire_ || !lecture_) {
    auto* alerte = new TmAlerte(texteIu("Le projet n'a pas pu être lu ou enregistré.",
                                        "The project could not be read or saved."),
                                TmGenreAlerte::erreur);
    alerte->setObjectName(QStringLiteral("erreur"));
    c->addWidget(alerte);
    return vue;
  }
  for (const Champ& champ : champs_) {
    // The place stays in the column for as long as the body does, and a later choice replaces just
    // the card inside it. That keeps the order of the fields and the scroll position.
    auto* p = place();
    p->setObjectName(QStringLiteral("champ-") + champ.cible);
    remplacer(p, blocChamp(champ));
    blocs_.insert(champ.cible, p);
    c->addWidget(p);
  }
  if (champs_.empty()) {
    auto* aucune = new TmAlerte(texteIu("Aucune feuille à vérifier.", "No sheet to check."), TmGenreAlerte::information);
    aucune->setObjectName(QStringLiteral("aucune-feuille"));
    c->addWidget(aucune);
  }
  return vue;
}

// Builds a field's card purely from the current sets and values, changing none of them, so it can
// be called again after each choice.
QWidget* VerificationPage::blocChamp(const Champ& champ) {
  auto* contenu = disposition::colonne(TmEcart::petit);
  QVBoxLayout* c = disposition::couche(contenu);
  const bool aConfirmer = aConfirmer_.contains(champ.cible);
  auto* rangee = new QHBoxLayout;
  rangee->setSpacing(TmEcart::petit);
  auto* titre = new TmTexte(champ.titre, TmTypo::corpsGras, TmCouleur::onSurface);
  titre->setObjectName(QStringLiteral("titre"));
  rangee->addWidget(titre, 1);
  // A writing area's tag depends just on whether the device suggested a text. For boxes, choisir
  // moves the target from aConfirmer_ to corrigees_, so one tap turns "To confirm" into
  // "Corrected", and tapping back to the first answer keeps "Corrected".
  TmEtiquette* etat = nullptr;
  if (champ.zone)
    etat = proposes_.contains(champ.cible)
               ? etiquette(texteIu("Texte proposé", "Suggested text"), TmGenreEtiquette::neutre, "edit_note")
               : etiquette(texteIu("À saisir", "To type"), TmGenreEtiquette::neutre, "edit_note");
  else if (aConfirmer)
    etat = etiquette(texteIu("À confirmer", "To confirm"), TmGenreEtiquette::avertissement, "warning_amber");
  else if (corrigees_.contains(champ.cible))
    etat = etiquette(texteIu("Corrigé", "Corrected"), TmGenreEtiquette::neutre, "edit");
  else
    etat = etiquette(texteIu("Lu", "Read"), TmGenreEtiquette::succes, "check");
  rangee->addWidget(etat, 0, Qt::AlignTop);
  c->addLayout(rangee);

  if (!champ.zone) {
    const QStringList choisis = valeurs_.value(champ.cible);
    for (const CaseAttendue& boite : champ.cases) {
      // The action copies the target and the code, because it runs long after this loop's
      // references are gone. The tap changes valeurs_, and the box's new mark comes from the card
      // being rebuilt.
      auto* choix = new TmChoix({.texte = verification_page::libelleCase(boite),
                                 .choisi = choisis.contains(boite.code),
                                 .action = [this, cible = champ.cible, code = boite.code] { choisir(cible, code); },
                                 .multiple = multiple(champ.cible),
                                 .compact = large_});
      choix->setObjectName(QStringLiteral("case-") + boite.code);
      // Codes repeat from question to question: the focus finds its box again by both.
      TmReconstruction::nommer(choix, QStringLiteral("case:%1:%2").arg(champ.cible, boite.code));
      c->addWidget(choix);
    }
  } else {
    // A page picture that did not decode gives no crop; the input below is still offered, to be
    // typed from the page image.
    if (imagesExtraits_.contains(champ.cible)) {
      auto* extrait = new TmExtrait(imagesExtraits_.value(champ.cible),
                                  texteIu("Réponse écrite à la main : %1", "Handwritten answer: %1").arg(champ.titre));
      extrait->setObjectName(QStringLiteral("extrait"));
      c->addWidget(extrait);
    }
    // The controller belongs to the page, not to this input. The text typed so far therefore
    // survives a full rebuild, which makes a new input on the same controller.
    if (TmControleurTexte* controleur = textes_.value(champ.cible)) {
      auto* saisie = new TmChamp(texteIu("Réponse saisie", "Answer typed"), controleur);
      saisie->setObjectName(QStringLiteral("reponse-saisie"));
      TmReconstruction::nommer(saisie, QStringLiteral("reponse:") + champ.cible);
      saisie->setLignes(2);
      // The label above, the help inside the empty field.
      saisie->setLibelleAuDessus(true);
      saisie->setAide(proposes_.contains(champ.cible)
                          ? texteIu("Texte lu par l'appareil, à relire mot à mot.",
                                    "Text read by the device, to check word by word.")
                          : texteIu("Recopiez la réponse écrite, telle quelle.", "Copy the written answer as it is."));
      c->addWidget(saisie);
    }
  }
  // The mark comes from the reading itself, or from valider() when a one-answer question still has
  // two boxes chosen.
  if (aConfirmer) {
    auto* note = new TmTexte(texteIu("Case à moitié remplie, ou plusieurs cases cochées : vérifiez sur l'image.",
                                     "Half-filled box, or several boxes ticked: check on the image."),
                             TmTypo::legende, TmCouleur::onSurfaceVariant);
    note->setObjectName(QStringLiteral("note-confirmer"));
    c->addWidget(note);
  }
  auto* carte = new TmCarte(contenu);
  carte->setObjectName(QStringLiteral("bloc"));
  return carte;
}

// Queues the targets without duplicates, then asks for a refresh; rafraichirMaintenant does the
// work and empties the queue.
void VerificationPage::rafraichir(const QStringList& cibles) {
  for (const QString& cible : cibles)
    if (!aRafraichir_.contains(cible)) aRafraichir_ << cible;
  rafraichissement_->reconstruire();
}

void VerificationPage::rafraichirMaintenant() {
  // The flag is cleared as it is read, so one page turn remakes the image pane once.
  if (std::exchange(imageARefaire_, false)) remplirImage();
  // The queue is emptied before the loop starts, so a target added while the cards are rebuilt
  // waits for the next refresh instead of changing the list being walked.
  for (const QString& cible : std::exchange(aRafraichir_, {})) {
    QWidget* p = blocs_.value(cible);
    if (!p) continue;
    // Writing areas are passed over: their card does not depend on the choices, and replacing it
    // would remove the input the user may be typing in.
    for (const Champ& champ : champs_)
      if (champ.cible == cible && !champ.zone) {
        remplacer(p, blocChamp(champ));
        break;
      }
  }
  // The count follows aConfirmer_: from two targets to confirm, a tap on one of them brings the
  // subtitle down to one.
  if (lecture_) entete_->setSousTitre(verification_page::sousTitre(lecture_->exemplaire, int(aConfirmer_.size())));
  if (vuePage_) vuePage_->setZones(zonesDe(page_));
}

}  // namespace tessamuro
