// The online collection screen: its layout, by state; wide, the QR code and
// its logo settings stand in a side panel, narrow, in two cards of the column.
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/composants_collecte.h"
#include "design/composants_en_ligne.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/texte_lecture.h"
#include "design/theme.h"
#include "features/collecte/en_ligne_page.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

using disposition::aGauche;
using disposition::colonne;
using disposition::couche;

QCoro::Task<> rien() { co_return; }
QCoro::Task<PointChoisi> aucunPoint() { co_return std::nullopt; }

QWidget* titreDeCarte(const QString& texte) {
  auto* t = new TmTexte(texte, TmTypo::titreCarte, TmCouleur::onSurface);
  t->setEntete(true);
  return t;
}

QWidget* legende(const QString& texte) { return new TmTexte(texte, TmTypo::legendeLarge, TmCouleur::onSurfaceVariant); }

TmCarte* enCarte(QWidget* contenu, const QString& cle) {
  auto* c = new TmCarte(contenu);
  c->setObjectName(cle);
  return c;
}

// Figures that could not be read show a dash, so a failed read is not taken for zero responses:
// with s.disponible false even n = 0 gives "–", with it true the same n gives "0".
QString chiffre(const Statistiques& s, qint64 n) { return s.disponible ? QString::number(n) : QStringLiteral("–"); }

}  // namespace

// Replaces the bar and the body with new ones built from the current fields, so a change of state,
// message, role or width shows only after a call here. The order matters: the old bar goes, the
// personal links card is saved from the old body, the old body goes, then the new parts are added.
// On the first call the three pointers are null and nothing is removed.
void EnLignePage::reconstruire() {
  if (barre_) disposition::retirer(barre_);
  // The personal links card keeps its list and its fields while the link
  // stays: it moves into the new body; it goes with the link.
  if (liens_) {
    // The same test as in corps(): the card is kept only when corpsPret() is about to place it
    // again. If the two tests differed, the card could stay hidden under the page with no layout
    // holding it.
    if (etat_ == Etat::pret && lien_) {
      // Out of the old body, which goes; hidden under the screen meanwhile.
      liens_->hide();
      // Must come before the old body is removed: Qt deletes children with their parent, so a card
      // still inside corps_ would be lost along with what the user typed in it.
      liens_->setParent(this);
    } else {
      disposition::retirer(liens_);
      // A QPointer empties itself only when its widget is destroyed. Emptied by hand, it makes
      // liensPersonnels() return null at once, and the next corpsPret() creates a card instead of
      // reusing the removed one.
      liens_ = nullptr;
    }
  }
  if (corps_) disposition::retirer(corps_);
  barre_ = barre();
  // The bar goes in first because the vertical layout stacks in order of insertion; the stretch of
  // 1 on the body then gives it the height the bar leaves.
  couche_->addWidget(barre_);
  corps_ = corps();
  couche_->addWidget(corps_, 1);
}

// Built for every state, so the way back is there during loading and after an error too. The arrow
// only emits fermee(); closing the page is left to whoever listens.
QWidget* EnLignePage::barre() {
  auto* barre = new TmBarreHaute(texteIu("Collecte en ligne", "Online collection"));
  barre->setObjectName(QStringLiteral("en-ligne-barre"));
  barre->setSousTitre(sousTitre());
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("en-ligne-retour"));
  retour->setAction([this] { emit fermee(); });
  barre->setDebut(retour);
  barre->setCompact(!large_);
  return barre;
}

// Picks the body from the state. corpsPret() dereferences lien_ without a check, so this test is
// what guards it: a ready state without a link goes to corpsVide() instead, and ends there in the
// error panel.
QWidget* EnLignePage::corps() {
  if (etat_ == Etat::chargement) {
    QWidget* c = colonne(TmEcart::moyen);
    c->setObjectName(QStringLiteral("en-ligne-chargement"));
    couche(c)->addStretch(1);
    couche(c)->addWidget(new TmRoue, 0, Qt::AlignHCenter);
    auto* t = new TmTexte(texteIu("Lecture de la collecte en ligne", "Loading online collection"), TmTypo::corps,
                          TmCouleur::onSurfaceVariant);
    t->setAlignement(Qt::AlignCenter);
    couche(c)->addWidget(t);
    couche(c)->addStretch(1);
    return c;
  }
  if (etat_ == Etat::pret && lien_) return corpsPret();
  return corpsVide();
}

// Each case of the switch only fills in the key, icon, texts and button; the part after it
// assembles them once, as message, panel, then note. A state the user cannot resolve from this
// screen leaves the action null, and its panel has no button.
QWidget* EnLignePage::corpsVide() {
  QString cle, icone, titre, texte;
  std::optional<QString> note;
  TmBouton* action = nullptr;
  switch (etat_) {
    case Etat::sansCompte:
      cle = QStringLiteral("en-ligne-sans-compte");
      icone = QStringLiteral("public");
      titre = texteIu("Connectez-vous pour recueillir des réponses en ligne", "Sign in to collect responses online");
      texte = texteIu(
          "La collecte en ligne passe par le serveur Tessamuro. La collecte sur cet appareil fonctionne "
          "sans compte.",
          "Online collection goes through the Tessamuro server. Collection on this device works without "
          "an account.");
      action = new TmBouton(texteIu("Se connecter", "Sign in"), TmGenreBouton::principal);
      action->setObjectName(QStringLiteral("en-ligne-connecter"));
      action->setAction([this] { seConnecter(); });
      break;
    case Etat::sansQuestionnaire:
      cle = QStringLiteral("en-ligne-sans-questionnaire");
      icone = QStringLiteral("edit_note");
      titre = texteIu("Publiez d'abord le questionnaire", "Publish the questionnaire first");
      texte = texteIu("Le lien présente la version publiée du questionnaire. Publiez-le depuis l'étape Collecte.",
                      "The link shows the published version of the questionnaire. Publish it from the Collection "
                      "step.");
      break;
    // The braces are required: v is initialised inside this case, and without them the jump to the
    // later labels would cross its initialisation, which does not compile.
    case Etat::avantLien: {
      const QString v = QString::number(e_.versionPubliee);
      cle = QStringLiteral("en-ligne-avant-lien");
      icone = QStringLiteral("qr_code_2");
      titre = texteIu("Recueillir des réponses en ligne", "Collect responses online");
      texte = texteIu("Tessamuro crée un lien et un code QR pour la version ",
                      "Tessamuro creates a link and a QR code for version ") +
              v +
              texteIu(" de votre questionnaire. Les réponses arrivent dans ce projet.",
                      " of your questionnaire. Responses arrive in this project.");
      note =
          texteIu("Le nom du projet, le questionnaire et les réponses en ligne sont gardés sur le serveur Tessamuro.",
                  "The project name, the questionnaire and the online responses are kept on the Tessamuro server.");
      action = new TmBouton(texteIu("Créer le lien", "Create the link"), TmGenreBouton::principal);
      action->setObjectName(QStringLiteral("en-ligne-creer"));
      action->setIcone(QStringLiteral("add_link"));
      // While an action runs the button gets no handler, so a second click cannot start a second
      // creation; the rebuild once the page is free attaches it again. The returned task is
      // dropped on purpose: a QCoro task starts at once and runs on without being awaited.
      if (!occupe_) action->setAction([this] { creer(); });
      break;
    }
    case Etat::pasDeLien:
      cle = QStringLiteral("en-ligne-pas-de-lien");
      icone = QStringLiteral("link_off");
      titre = texteIu("Ce projet n'a pas encore de lien", "This project has no link yet");
      texte = texteIu("Le propriétaire ou un analyste peut le créer.", "The owner or an analyst can create it.");
      break;
    case Etat::erreur:
    // Shared with the error state, so a ready state without a link also gets a panel with a way to
    // read again. No text is set here: the reason, when there is one, comes from message_ above
    // the panel.
    default:
      cle = QStringLiteral("en-ligne-erreur");
      icone = QStringLiteral("cloud_off");
      titre = texteIu("La collecte en ligne n'a pas pu être lue", "Online collection could not be loaded");
      action = new TmBouton(texteIu("Réessayer", "Try again"), TmGenreBouton::secondaire);
      action->setObjectName(QStringLiteral("en-ligne-reessayer"));
      action->setAction([this] { charger(); });
      break;
  }
  const int marge = large_ ? TmEcart::large : TmEcart::normal;
  QWidget* col = colonne(TmEcart::normal);
  col->setMaximumWidth(640);
  // Here the message has no close button, unlike in corpsPret(): it stays until a rebuild finds
  // message_ empty or changed.
  if (message_) {
    auto* alerte = new TmAlerte(message_->texte, message_->genre);
    alerte->setObjectName(QStringLiteral("en-ligne-message"));
    couche(col)->addWidget(alerte);
  }
  auto* panneau = new TmEtatVide(icone, titre);
  panneau->setObjectName(cle);
  if (!texte.isEmpty()) panneau->setTexte(texte);
  if (action) panneau->setAction(action);
  couche(col)->addWidget(panneau);
  if (note) {
    auto* n = new TmAlerte(*note, TmGenreAlerte::information);
    n->setObjectName(QStringLiteral("en-ligne-note"));
    couche(col)->addWidget(n);
  }
  couche(col)->addStretch(1);
  return disposition::colonneCentree(col, QMargins(marge, marge, marge, marge));
}

// Needs lien_ to be set. The local reference points into lien_, which a later read can replace, so
// it serves only while the body is built: the callbacks below capture the page or a guarded
// pointer to it, not the link.
QWidget* EnLignePage::corpsPret() {
  const LienEnLigne& lien = *lien_;
  // Wider than peutCreer(): it opens the zones, the personal links and the switch, while moving
  // the link to another version asks for peutCreer().
  const bool regle = role::regleLien(role_);
  const int marge = large_ ? TmEcart::large : TmEcart::normal;
  QWidget* col = colonne(TmEcart::normal);
  col->setObjectName(QStringLiteral("en-ligne-pret"));
  col->setMaximumWidth(880);
  if (message_) {
    auto* alerte = new TmAlerte(message_->texte, message_->genre);
    alerte->setObjectName(QStringLiteral("en-ligne-message"));
    alerte->setLibelleFermer(texteIu("Fermer", "Close"));
    // The message is cleared before the rebuild; otherwise corpsPret() would find it still set and
    // show it again.
    alerte->setSurFermeture([this] {
      message_.reset();
      reconstruire();
    });
    couche(col)->addWidget(alerte);
  }
  // Strictly lower, so the screen only offers to move forward. With the link at 3 and version 4
  // published here, the button reads "Switch to version 4"; with both at 4, or the link at 5,
  // nothing is offered.
  if (peutCreer() && lien.version < e_.versionPubliee) {
    const QString ancienne = QString::number(lien.version);
    const QString nouvelle = QString::number(e_.versionPubliee);
    auto* alerte = new TmAlerte(texteIu("Le lien présente la version ", "The link shows version ") + ancienne +
                                    texteIu(". La version ", ". Version ") + nouvelle +
                                    texteIu(" est publiée sur cet appareil.", " is published on this device."),
                                TmGenreAlerte::information);
    alerte->setObjectName(QStringLiteral("en-ligne-version"));
    auto* passer =
        new TmBouton(texteIu("Passer à la version ", "Switch to version ") + nouvelle, TmGenreBouton::secondaire);
    passer->setObjectName(QStringLiteral("en-ligne-changer-version"));
    if (!occupe_) passer->setAction([this] { changerVersion(); });
    alerte->setActions({passer});
    couche(col)->addWidget(alerte);
  }
  auto* etat = lien.ouvert ? new TmEtiquette(texteIu("Ouverte", "Open"), TmGenreEtiquette::succes)
                           : new TmEtiquette(texteIu("Fermée", "Closed"), TmGenreEtiquette::avertissement);
  etat->setObjectName(QStringLiteral("en-ligne-etat"));
  couche(col)->addWidget(aGauche(etat));
  couche(col)->addWidget(chiffres());
  // The code and the logo settings are built once for each body, here when narrow or in the side
  // panel at the end when wide, so their object names stay unique on the screen.
  if (!large_) {
    QWidget* qr = colonne(TmEcart::moyen);
    couche(qr)->addWidget(titreDeCarte(texteIu("Scannez pour répondre", "Scan to respond")));
    couche(qr)->addWidget(codeQr(), 0, Qt::AlignHCenter);
    couche(qr)->addWidget(boutonImage(), 0, Qt::AlignHCenter);
    couche(col)->addWidget(enCarte(qr, QStringLiteral("en-ligne-carte-qr")));
    couche(col)->addWidget(enCarte(reglagesLogo(), QStringLiteral("en-ligne-carte-logo")));
  }
  couche(col)->addWidget(carteLien());

  // The cards keep these callbacks and may call them late; the guarded pointer turns null when the
  // page is destroyed, where a captured this would dangle.
  QPointer<EnLignePage> moi(this);
  CarteZonesGps::Entrees zones;
  zones.zones = lien.zones;
  zones.exigee = lien.zoneObligatoire;
  zones.modifiable = regle;
  zones.occupe = occupe_;
  // Not a coroutine itself: it only hands back the task of changerZones(), which takes the zones
  // by value and so keeps them in its own frame. With a co_await in this body, the captured
  // pointer would have to outlive the suspension, which a closure does not ensure.
  zones.changer = [moi](QList<ZoneGps> z, bool exigee) -> QCoro::Task<> {
    return moi ? moi->changerZones(std::move(z), exigee) : rien();
  };
  // Copied and not moved out of e_, because every rebuild in the ready state needs it again.
  zones.chargerLocalites = e_.chargerLocalites;
  zones.ouvrirCarte = [moi](std::shared_ptr<const Localites> l) -> QCoro::Task<PointChoisi> {
    return moi ? moi->placerSurLaCarte(std::move(l)) : aucunPoint();
  };
  // Unlike the personal links card, this one is made anew at each rebuild and starts from the
  // zones last read into lien_; anything it held itself goes with the old body.
  couche(col)->addWidget(new CarteZonesGps(std::move(zones)));

  // A card saved by reconstruire() gets only the new link and the current right to edit. The other
  // entries, such as the project id and name, are handed over once, when the card is created.
  if (liens_) {
    liens_->setLien(lien, regle);
  } else {
    liens_ = new CarteLiensPersonnels({.collecte = e_.collecteEnLigne,
                                       .appareil = e_.appareil,
                                       .projetId = e_.projetId,
                                       .nomProjet = e_.projetNom,
                                       .lien = lien,
                                       .peutRegler = regle,
                                       .recharger = [moi] {
                                         if (moi) moi->charger();
                                       }});
  }
  couche(col)->addWidget(liens_);
  // Needed for a kept card: reconstruire() hid it explicitly, and Qt does not show such a widget
  // again with its parent. It comes after addWidget() because a new card has no parent before
  // that, and showing it then would open it as a window of its own.
  liens_->show();

  auto* info = new TmAlerte(texteIu("Les réponses en ligne arrivent dans le même projet que celles du terrain. Leur "
                                    "origine est notée « en ligne ».",
                                    "Online responses go into the same project as field responses. Their origin is "
                                    "recorded as \"online\"."),
                            TmGenreAlerte::information);
  info->setObjectName(QStringLiteral("en-ligne-origine"));
  couche(col)->addWidget(info);
  couche(col)->addStretch(1);

  QWidget* defile = disposition::colonneCentree(col, QMargins(marge, marge, marge, marge));
  if (!large_) return defile;
  QWidget* volet = colonne(TmEcart::moyen, QMargins(TmEcart::normal, TmEcart::large, TmEcart::normal, TmEcart::normal));
  couche(volet)->addWidget(titreDeCarte(texteIu("Code QR", "QR code")));
  couche(volet)->addWidget(codeQr(), 0, Qt::AlignHCenter);
  couche(volet)->addWidget(legende(texteIu("À imprimer ou à montrer à l'écran. Il ouvre la même page que le lien.",
                                           "To print or show on screen. It opens the same page as the link.")));
  couche(volet)->addWidget(boutonImage(), 0, Qt::AlignHCenter);
  couche(volet)->addSpacing(TmEcart::petit);
  couche(volet)->addWidget(reglagesLogo());
  couche(volet)->addStretch(1);
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  // Only the column stretches, so the panel keeps its width and the column takes the rest. With no
  // margin or spacing in the row, a page 1024 wide and a panel of 320 leave 704 for the column,
  // below its cap of 880.
  h->addWidget(defile, 1);
  auto* panneau = new TmVolet(volet, largeurVolet, false);
  panneau->setObjectName(QStringLiteral("en-ligne-volet"));
  h->addWidget(panneau);
  return rangee;
}

// The three tiles share the width equally and take the short labels when narrow. The values are
// computed even when the statistics are unavailable; chiffre() then replaces each with a dash.
QWidget* EnLignePage::chiffres() {
  const Statistiques& s = statistiques_;
  struct Chiffre {
    const char *large, *etroit, *largeEn, *etroitEn;
    qint64 valeur;
    const char* icone;
    const char* cle;
  };
  const Chiffre liste[] = {
      {"réponses en ligne", "en ligne", "online responses", "online", s.enLigne(), "public",
       "en-ligne-chiffre-en-ligne"},
      {"réponses du terrain", "terrain", "field responses", "field", s.terrain(), "directions_walk",
       "en-ligne-chiffre-terrain"},
      {"réponses sur le serveur", "au total", "responses on the server", "in total", s.total, "cloud_done",
       "en-ligne-chiffre-total"},
  };
  auto* rangee = new QWidget;
  rangee->setObjectName(QStringLiteral("en-ligne-chiffres"));
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(large_ ? TmEcart::moyen : TmEcart::petit);
  for (const Chiffre& c : liste) {
    auto* tuile = new TmChiffre({.libelle = large_ ? texteIu(c.large, c.largeEn) : texteIu(c.etroit, c.etroitEn),
                                 .valeur = chiffre(s, c.valeur),
                                 .icone = QString::fromLatin1(c.icone),
                                 .compact = !large_});
    tuile->setObjectName(QString::fromLatin1(c.cle));
    h->addWidget(tuile, 1);
  }
  return rangee;
}

QWidget* EnLignePage::carteLien() {
  const LienEnLigne& lien = *lien_;
  QWidget* c = colonne(TmEcart::moyen);
  couche(c)->addWidget(titreDeCarte(texteIu("Lien à partager", "Link to share")));
  auto* adresse = new TmTexteLecture;
  adresse->setObjectName(QStringLiteral("en-ligne-adresse"));
  adresse->setFont(TmTypo::corpsLargeMoyen.police());
  // For reading, the short form is shown; codeQr() encodes lien.adresse() and uses the short form
  // only in its description.
  adresse->setPlainText(lien.adresseCourte());
  couche(c)->addWidget(adresse);
  auto* copie = new TmBouton(texteIu("Copier le lien", "Copy the link"), TmGenreBouton::secondaire);
  copie->setObjectName(QStringLiteral("en-ligne-copier"));
  copie->setIcone(QStringLiteral("content_copy"));
  copie->setAction([this] { copier(); });
  couche(c)->addWidget(aGauche(copie));
  couche(c)->addWidget(
      legende(texteIu("Le répondant ouvre le lien dans son navigateur. Il n'installe rien et ne crée "
                      "pas de compte.",
                      "The respondent opens the link in a browser. Nothing to install, no account to "
                      "create.")));
  // Roles without this right get no switch at all; they read whether the link is open from the
  // label at the top of the body.
  if (role::regleLien(role_)) {
    // The switch starts from the value last read from the server. Each rebuild makes a new one, so
    // after a failed change it goes back to what lien_ holds.
    auto* accepter = new TmInterrupteur(texteIu("Accepter les réponses", "Accept responses"), lien.ouvert);
    accepter->setObjectName(QStringLiteral("en-ligne-ouvert"));
    accepter->setSurChangement([this](bool v) { ouvrir(v); });
    couche(c)->addWidget(accepter);
    couche(c)->addWidget(legende(texteIu("Fermé, le lien affiche « Cette enquête est terminée ».",
                                         "When closed, the link shows “This survey has ended”.")));
  }
  return enCarte(c, QStringLiteral("en-ligne-lien"));
}

// Needs lien_ to be set, as does carteLien(); both are called only from corpsPret(). A null logo_
// leaves the middle of the code without a logo.
QWidget* EnLignePage::codeQr() {
  const LienEnLigne& lien = *lien_;
  auto* qr = new TmCodeQr(lien.adresse(), logo_,
                          texteIu("Code QR du lien ", "QR code of the link ") + lien.adresseCourte(), 200);
  qr->setObjectName(QStringLiteral("en-ligne-qr"));
  return qr;
}

QWidget* EnLignePage::boutonImage() {
  auto* b = new TmBouton(texteIu("Enregistrer l'image", "Save the image"), TmGenreBouton::secondaire);
  b->setObjectName(QStringLiteral("en-ligne-enregistrer-image"));
  b->setIcone(QStringLiteral("download"));
  // No test of occupe_ here, nor on the copy button: neither changes the link on the server, so
  // both stay usable while another action runs.
  b->setAction([this] { enregistrerImage(); });
  return b;
}

// Shown to every role, since the logo is a setting of this device's project file and not of the
// link on the server.
QWidget* EnLignePage::reglagesLogo() {
  QWidget* c = colonne(TmEcart::petit);
  c->setObjectName(QStringLiteral("en-ligne-logo"));
  auto* titre = new TmTexte(texteIu("Logo au milieu du code", "Logo in the middle of the code"), TmTypo::corpsFort,
                            TmCouleur::onSurface);
  titre->setEntete(true);
  couche(c)->addWidget(titre);
  // The first strings are the values stored in ReglageQr::choix. They must stay the same as those
  // lireReglage() accepts, or a saved choice would be ignored at the next reading.
  const std::pair<QString, QString> choix[] = {
      {QStringLiteral("tessamuro"), texteIu("Logo Tessamuro", "Tessamuro logo")},
      {QStringLiteral("perso"), texteIu("Mon logo", "My logo")},
      {QStringLiteral("aucun"), texteIu("Sans logo", "No logo")},
  };
  for (const auto& [valeur, libelle] : choix) {
    auto* ligne = new TmChoix({.texte = libelle,
                               .choisi = reglage_.choix == valeur,
                               .action = [this, valeur] { choisirLogo(valeur); },
                               .compact = true});
    ligne->setObjectName(QStringLiteral("logo-") + valeur);
    couche(c)->addWidget(ligne);
  }
  // Lets the user replace a logo already picked: the "perso" row asks for an image only when there
  // is none yet.
  if (reglage_.choix == QLatin1String("perso")) {
    auto* prendre = new TmBouton(texteIu("Choisir mon logo", "Choose my logo"), TmGenreBouton::discret);
    prendre->setObjectName(QStringLiteral("logo-choisir"));
    prendre->setIcone(QStringLiteral("image"));
    prendre->setAction([this] { prendreLogo(); });
    couche(c)->addWidget(aGauche(prendre));
  }
  auto* aide = new TmTexte(texteIu("PNG ou JPEG, de préférence carré. Essayez le code avec un téléphone avant "
                                   "d'imprimer.",
                                   "PNG or JPEG, preferably square. Test the code with a phone before printing."),
                           TmTypo::legende, TmCouleur::onSurfaceVariant);
  couche(c)->addWidget(aide);
  return c;
}

}  // namespace tessamuro
