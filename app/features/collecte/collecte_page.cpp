/*
 * Builds the data collection screen from the state and callbacks it is given. The constructor
 * picks one display: reading, unreadable, no questionnaire, not published, no response yet, or the
 * dashboard in its phone or desktop layout. The layouts are assembled from shared pieces (alerts,
 * figure tiles, cards), which read the state without testing it, so they are built only once the
 * constructor has found one. The functions of collecte_page turn the follow-up figures into the
 * short texts shown beside them. User actions leave through the callbacks in p_, and a missing
 * callback often removes its button.
 */
#include "features/collecte/collecte_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/composants_collecte.h"
#include "design/disposition.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/collecte/suivi_enqueteurs_page.h"
#include "features/echantillon/echantillon_commun.h"
#include "features/echantillon/echantillon_page.h"
#include "features/echantillon/ligne_quota.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

namespace ec = echantillon_commun;

QString minutes(Duree d) { return QString::number(suivi_enqueteurs_page::minutesAuMoinsUne(d)); }

QString pasEncore() { return texteIu("Pas encore de réponse", "No response yet"); }

// The key becomes the object name, by which the widget can be found. An empty icon name leaves the
// button without an icon. The action is handed on as it is, even when empty, so a caller that
// wants no button without an action must test it first, as echantillon() does.
TmBouton* bouton(const QString& libelle, TmGenreBouton genre, const QString& icone, const QString& cle,
                 std::function<void()> action) {
  auto* b = new TmBouton(libelle, genre);
  b->setObjectName(cle);
  if (!icone.isEmpty()) b->setIcone(icone);
  b->setAction(std::move(action));
  return b;
}

TmTexte* texte(const QString& t, TmTypo typo, TmCouleur couleur, const QString& cle = {}) {
  auto* w = new TmTexte(t, typo, couleur);
  if (!cle.isEmpty()) w->setObjectName(cle);
  return w;
}

// A card title with a text kept at the end of its line.
QWidget* titreAvecFin(const QString& titre, const QString& fin) {
  // The title takes all the spare width and the end text only what it needs, on a single line,
  // which pushes that text to the far edge of the card.
  auto* w = new QWidget;
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::petit);
  h->addWidget(ec::_titre(titre, QStringLiteral("titre")), 1, Qt::AlignVCenter);
  auto* f = texte(fin, TmTypo::legende, TmCouleur::onSurfaceVariant, QStringLiteral("fin"));
  f->setLignesMax(1);
  h->addWidget(f, 0, Qt::AlignVCenter);
  return w;
}

QWidget* titreOutils() { return ec::_titre(texteIu("Outils de la collecte", "Fieldwork tools"), QStringLiteral("titre")); }

// Shared by the title of a draft and the name of its discard button, so both designate the
// interview in the same words.
QString titreEntretien(const Repondant& r) { return texteIu("Entretien ", "Interview ") + QString::number(r.numero); }

}  // namespace

namespace collecte_page {

// The target must be at least 1, as it is the divisor; detailRecues tests this before calling.
// With 1 received out of 8, (200 + 8) / 16 gives 13 for 12.5 %. The result is not capped: 12
// received out of 10 gives 120.
qint64 pourcentage(qint64 recues, qint64 cible) {
  // In whole numbers: 12.5 % must round up, whatever a double would hold.
  return (200 * recues + cible) / (2 * cible);
}

// The percentage needs a target. Without one the line reports refusals instead, so it is never
// empty: 45 received out of 60 reads "75 % of target", while no target and 2 refusals reads "2
// refusals".
QString detailRecues(const Suivi& s) {
  if (s.attendues >= 1)
    return QString::number(pourcentage(s.recues, s.attendues)) + texteIu(" % de l'objectif", "% of target");
  if (s.nombreRefus == 0) return texteIu("Aucun refus", "No refusal");
  return texteCompteIu(s.nombreRefus, "1 refus", " refus", "1 refusal", " refusals");
}

QString detailJour(const Suivi& s) {
  static const char* const origines[][3] = {{"mobile", "Mobile ", "Mobile "},
                                            {"saisie", "saisie ", "keyed in "},
                                            {"en_ligne", "en ligne ", "online "},
                                            {"papier", "papier ", "paper "},
                                            {"import", "import ", "import "}};
  // The outer loop runs over the table, so the parts come in the table's order whatever the order
  // of the counts. Counts of 2 for "papier" and 3 for "mobile" read "Mobile 3 · paper 2". An
  // origin that the table does not list adds no part.
  QStringList parties;
  for (const auto& o : origines)
    for (const auto& [origine, n] : s.aujourdhuiParOrigine)
      if (origine == QLatin1String(o[0])) parties << texteIu(o[1], o[2]) + QString::number(n);
  return parties.isEmpty() ? pasEncore() : parties.join(QStringLiteral(" · "));
}

QString detailControle(const Suivi& s) {
  // Tested first so that "Nothing to report" appears only when there are responses to judge. After
  // that each count other than zero adds its part: 2 durations and 1 missing position read "2
  // durations · 1 without GPS position".
  if (s.recues == 0) return pasEncore();
  QStringList parties;
  if (s.dureesAtypiques != 0)
    parties << texteCompteIu(s.dureesAtypiques, "1 durée", " durées", "1 duration", " durations");
  if (s.mobilesSansPosition != 0)
    parties << texteCompteIu(s.mobilesSansPosition, "1 sans position GPS", " sans position GPS",
                             "1 without GPS position", " without GPS position");
  return parties.isEmpty() ? texteIu("Rien à signaler", "Nothing to report") : parties.join(QStringLiteral(" · "));
}

QString nomJour(QDate jour) {
  // Some languages end the short name with a period and write it in lower case: "lun." becomes
  // "Lun". The name is empty for an invalid date, hence the test before its first letter is
  // touched.
  QString nom = localeIu().dayName(jour.dayOfWeek(), QLocale::ShortFormat).remove(QLatin1Char('.'));
  if (!nom.isEmpty()) nom[0] = nom[0].toUpper();
  return nom;
}

QString alerteVersion(int versionPubliee) {
  return texteIu("Le questionnaire a changé depuis sa publication. La collecte continue avec la version ",
                 "The questionnaire has changed since it was published. Collection continues with version ") +
         QString::number(versionPubliee) +
         texteIu(". Publiez-le pour utiliser vos modifications.", ". Publish it to use your changes.");
}

}  // namespace collecte_page

// The order of the tests matters: the first two branches deal with a missing state, and the later
// ones read through it. Each branch sets affichage_ along with the content, so the two must be
// kept in step when a case is added.
CollecteVue::CollecteVue(Parametres parametres, QWidget* parent) : QWidget(parent), p_(std::move(parametres)) {
  setObjectName(QStringLiteral("collecte-vue"));
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);
  QWidget* contenu = nullptr;
  // Reading is shown only while there is no state. When a state is already there, its figures stay
  // on screen even if enLecture is set.
  if (!p_.etat && p_.enLecture) {
    affichage_ = Affichage::lecture;
    contenu = lecture();
  } else if (!p_.etat) {
    affichage_ = Affichage::illisible;
    contenu = vide(QStringLiteral("error_outline"),
                   texteIu("La collecte n'a pas pu être lue. Réessayez.", "Collection could not be read. Try again."),
                   {}, nullptr);
  } else if (p_.etat->versionQuestionnaire == 0) {
    // Version 0 stands for a questionnaire not yet written. This is tested before publication,
    // because an unwritten questionnaire would also pass for unpublished and the person would be
    // asked to publish nothing.
    affichage_ = Affichage::sansQuestionnaire;
    contenu = vide(QStringLiteral("edit_note"), texteIu("Rédigez d'abord le questionnaire", "Write the questionnaire first"),
                   texteIu("La collecte commence quand le questionnaire est rédigé et publié.",
                           "Collection starts once the questionnaire is written and published."),
                   bouton(texteIu("Aller au questionnaire", "Go to the questionnaire"), TmGenreBouton::principal,
                          QStringLiteral("edit_note"), QStringLiteral("aller-questionnaire"), p_.onQuestionnaire));
  } else if (p_.etat->versionPubliee < 1) {
    affichage_ = Affichage::nonPublie;
    contenu = vide(QStringLiteral("publish"),
                   texteIu("Publiez le questionnaire pour commencer", "Publish the questionnaire to start"),
                   texteIu("La collecte utilise la version publiée du questionnaire. Vous pourrez encore le modifier "
                           "ensuite.",
                           "Collection uses the published version of the questionnaire. You can still edit it "
                           "afterwards."),
                   bouton(texteIu("Publier le questionnaire", "Publish the questionnaire"), TmGenreBouton::principal,
                          QStringLiteral("send"), QStringLiteral("publier"), p_.onPublier));
  } else {
    const Suivi& s = p_.etat->suivi;
    // Drafts and refusals count as activity too. With no response received but one interrupted
    // interview, the dashboard is shown, and it is the dashboard that offers to resume the
    // interview; sansReponse() has no list of drafts.
    const bool reponses = s.recues > 0 || !s.brouillons.isEmpty() || s.nombreRefus > 0;
    affichage_ = reponses ? Affichage::tableauDeBord : Affichage::sansReponse;
    contenu = !reponses ? sansReponse() : p_.telephone ? telephone() : bureau();
  }
  racine->addWidget(contenu, 1);
}

// --- The states without figures ----------------------------------------------------------------

QWidget* CollecteVue::vide(const QString& icone, const QString& titre, const QString& texte, QWidget* action) {
  auto* colonne = disposition::colonne(TmEcart::moyen);
  QVBoxLayout* c = disposition::couche(colonne);
  // The message is built here rather than taken from alertes(), which reads the state: this page
  // also serves when there is none. Unlike the one in alertes(), it is given no close action.
  if (p_.messageCollecte) {
    auto* message = new TmAlerte(p_.messageCollecte->first, p_.messageCollecte->second);
    message->setObjectName(QStringLiteral("collecte-message"));
    c->addWidget(message);
  }
  auto* etat = new TmEtatVide(icone, titre);
  etat->setObjectName(QStringLiteral("collecte-vide"));
  if (!texte.isEmpty()) etat->setTexte(texte);
  if (action) etat->setAction(action);
  c->addWidget(etat);
  // The stretch takes up the height left over and keeps the content at the top.
  c->addStretch(1);
  return defilant(colonne, p_.telephone);
}

// Called without a state, so nothing here may read p_.etat. The column is returned without going
// through defilant(), and so gets neither the scroll area nor the margins set there.
QWidget* CollecteVue::lecture() {
  auto* colonne = disposition::colonne(TmEcart::normal);
  colonne->setObjectName(QStringLiteral("collecte-lecture"));
  QVBoxLayout* c = disposition::couche(colonne);
  if (p_.messageCollecte) {
    auto* message = new TmAlerte(p_.messageCollecte->first, p_.messageCollecte->second);
    message->setObjectName(QStringLiteral("collecte-message"));
    c->addWidget(message);
  }
  ajouterLecture(c, texteIu("Lecture de la collecte…", "Reading the collection…"), QStringLiteral("collecte-roue"));
  return colonne;
}

QWidget* CollecteVue::sansReponse() {
  auto* colonne = disposition::colonne(TmEcart::normal);
  QVBoxLayout* c = disposition::couche(colonne);
  for (QWidget* a : alertes()) c->addWidget(a);
  // outils() returns null when it has nothing to show, so its result is tested wherever it is
  // used.
  if (QWidget* o = outils()) c->addWidget(o);
  auto* etat = new TmEtatVide(QStringLiteral("inbox"), texteIu("Aucune réponse pour l'instant", "No responses yet"));
  etat->setObjectName(QStringLiteral("collecte-vide"));
  etat->setTexte(texteIu("Commencez un entretien sur cet appareil. Chaque réponse est enregistrée aussitôt, sans "
                         "internet.",
                         "Start an interview on this device. Each answer is saved at once, without internet."));
  // Only the full phone mode gets buttons here. In simple mode or on the desktop the empty state
  // has its text alone.
  if (p_.telephone && !p_.simple) {
    auto* boutons = disposition::colonne(TmEcart::petit);
    QVBoxLayout* b = disposition::couche(boutons);
    b->addWidget(bouton(texteIu("Commencer un entretien", "Start an interview"), TmGenreBouton::principal,
                        QStringLiteral("play_arrow"), QStringLiteral("commencer"), p_.onCommencer));
    b->addWidget(bouton(texteIu("Envoyer le fichier projet", "Send the project file"), TmGenreBouton::secondaire,
                        QStringLiteral("share"), QStringLiteral("envoyer-fichier"), p_.onEnvoyer));
    etat->setAction(boutons);
  }
  c->addWidget(etat);
  c->addStretch(1);
  return defilant(colonne, p_.telephone);
}

// --- Alerts and figures --------------------------------------------------------------------------

QList<QWidget*> CollecteVue::alertes() {
  // The order is a contract: when there is a message it comes first, and telephone() relies on
  // this to take it off the list. A new alert must be added after it. The widgets have no parent
  // yet, so the caller has to place every one of them in a layout.
  QList<QWidget*> r;
  if (p_.messageCollecte) {
    auto* message = new TmAlerte(p_.messageCollecte->first, p_.messageCollecte->second);
    message->setObjectName(QStringLiteral("collecte-message"));
    message->setLibelleFermer(texteIu("Fermer", "Close"));
    message->setSurFermeture(p_.onFermerMessage);
    r << message;
  }
  // The published version is at least 1 here, as the constructor has dealt with the unpublished
  // case. With version 2 published and the questionnaire at version 3, the notice says that
  // collection continues with version 2.
  if (p_.etat->versionPubliee < p_.etat->versionQuestionnaire) {
    auto* version = new TmAlerte(collecte_page::alerteVersion(p_.etat->versionPubliee), TmGenreAlerte::information);
    version->setObjectName(QStringLiteral("alerte-version"));
    r << version;
  }
  return r;
}

// The received tile is optional because the phone layout shows that figure in its own card,
// recuesCompact(). The order of the calls below is the order of the tiles on screen.
QList<QWidget*> CollecteVue::chiffres(bool avecRecues, bool compact) {
  const Suivi& s = p_.etat->suivi;
  QList<QWidget*> r;
  // Sets the compact form on each tile in one place and appends the tile to the result, so the
  // calls below describe only their content.
  auto tuile = [&](TmChiffre::Parametres t, const QString& cle) {
    t.compact = compact;
    auto* w = new TmChiffre(std::move(t));
    w->setObjectName(cle);
    r << w;
  };
  if (avecRecues)
    tuile({.libelle = texteIu("Réponses reçues", "Responses received"),
           .valeur = QString::number(s.recues),
           .icone = QStringLiteral("inbox"),
           .unite = s.attendues >= 1 ? std::optional(texteIu("sur ", "of ") + QString::number(s.attendues))
                                     : std::nullopt,
           .detail = collecte_page::detailRecues(s)},
          QStringLiteral("chiffre-recues"));
  tuile({.libelle = texteIu("Aujourd'hui", "Today"),
         .valeur = QString::number(s.aujourdhui),
         .icone = QStringLiteral("calendar_today"),
         .detail = collecte_page::detailJour(s)},
        QStringLiteral("chiffre-aujourdhui"));
  // A missing median shows a dash. The range needs the median and both bounds; if one of the three
  // is missing, the detail falls back to "No response yet".
  tuile({.libelle = texteIu("Durée médiane", "Median duration"),
         .valeur = s.dureeMediane ? minutes(*s.dureeMediane) + QStringLiteral(" min") : QStringLiteral("–"),
         .icone = QStringLiteral("timer"),
         .detail = s.dureeMediane && s.dureeMin && s.dureeMax
                       ? texteIu("Entre ", "Between ") + minutes(*s.dureeMin) + texteIu(" et ", " and ") +
                             minutes(*s.dureeMax) + QStringLiteral(" min")
                       : pasEncore()},
        QStringLiteral("chiffre-duree"));
  // The value is the sum of the two counts that detailControle spells out: 2 durations and 3
  // missing positions show 5.
  tuile({.libelle = texteIu("À vérifier", "To check"),
         .valeur = QString::number(s.dureesAtypiques + s.mobilesSansPosition),
         .icone = QStringLiteral("flag"),
         .detail = collecte_page::detailControle(s)},
        QStringLiteral("chiffre-verifier"));
  return r;
}

// --- The two layouts -----------------------------------------------------------------------------

QWidget* CollecteVue::defilant(QWidget* colonne, bool compact) {
  // The margins go on the column's own layout, inside the scroll area, so they scroll with the
  // content. The widget passed in must therefore already have a layout.
  const int marge = compact ? TmEcart::normal : TmEcart::large;
  colonne->layout()->setContentsMargins(marge, marge, marge, marge);
  auto* defilement = disposition::defilementVertical(colonne);
  defilement->setObjectName(QStringLiteral("defilement"));
  return defilement;
}

QWidget* CollecteVue::bureau() {
  auto* colonne = disposition::colonne(TmEcart::normal);
  colonne->setObjectName(QStringLiteral("collecte-bureau"));
  QVBoxLayout* c = disposition::couche(colonne);
  auto* tuiles = new QHBoxLayout;
  tuiles->setSpacing(TmEcart::normal);
  // Equal stretch factors share the row evenly between the tiles.
  for (QWidget* t : chiffres(true, false)) tuiles->addWidget(t, 1);
  c->addLayout(tuiles);
  auto* colonnes = new QHBoxLayout;
  colonnes->setSpacing(TmEcart::normal);
  auto* gauche = disposition::colonne(TmEcart::normal);
  QVBoxLayout* g = disposition::couche(gauche);
  g->addWidget(parJour());
  if (!p_.etat->suivi.brouillons.isEmpty()) g->addWidget(aReprendre());
  g->addStretch(1);
  auto* droite = disposition::colonne(TmEcart::normal);
  QVBoxLayout* d = disposition::couche(droite);
  for (QWidget* a : alertes()) d->addWidget(a);
  if (QWidget* o = outils()) d->addWidget(o);
  d->addStretch(1);
  // The two columns share the width 7 to 4: of 1100 pixels left after the spacing, the left one
  // gets 700 and the right one 400, as long as their minimum widths allow it.
  colonnes->addWidget(gauche, 7);
  colonnes->addWidget(droite, 4);
  c->addLayout(colonnes);
  c->addStretch(1);
  return defilant(colonne, false);
}

QWidget* CollecteVue::telephone() {
  auto* vue = disposition::colonne(0);
  QVBoxLayout* v = disposition::couche(vue);
  auto* colonne = disposition::colonne(TmEcart::moyen);
  colonne->setObjectName(QStringLiteral("collecte-telephone"));
  QVBoxLayout* c = disposition::couche(colonne);
  // Kept in a variable because the message is taken off it just below; what remains is added at
  // the end of the column. Calling alertes() a second time would build the widgets again.
  QList<QWidget*> lesAlertes = alertes();
  // The message stands first; the other alerts close the column.
  if (p_.messageCollecte) c->addWidget(lesAlertes.takeFirst());
  c->addWidget(recuesCompact());
  auto* tuiles = new QHBoxLayout;
  tuiles->setSpacing(TmEcart::petit);
  for (QWidget* t : chiffres(false, true)) tuiles->addWidget(t, 1);
  c->addLayout(tuiles);
  // Simple mode drops both the sending button here and the starting bar below, leaving the
  // figures, the drafts and the quotas.
  if (!p_.simple) {
    auto* envoyer = bouton(texteIu("Envoyer le fichier projet", "Send the project file"), TmGenreBouton::secondaire,
                           QStringLiteral("share"), QStringLiteral("envoyer-fichier"), p_.onEnvoyer);
    envoyer->setPleineLargeur(true);
    c->addWidget(envoyer);
  }
  if (!p_.etat->suivi.brouillons.isEmpty()) c->addWidget(aReprendre());
  if (QWidget* o = outils()) c->addWidget(o);
  c->addWidget(parJour());
  for (QWidget* a : lesAlertes) c->addWidget(a);
  c->addStretch(1);
  // Only the inner column scrolls. The bar is added to the outer one, after the scroll area, so
  // the button for starting an interview stays in view however long the content is.
  v->addWidget(defilant(colonne, true), 1);
  if (!p_.simple) {
    auto* barre = new TmBoite(TmDecor{.fond = TmCouleur::surface, .traitHaut = TmCouleur::outlineVariant});
    barre->setObjectName(QStringLiteral("barre-commencer"));
    barre->disposition()->setContentsMargins(TmEcart::normal, TmEcart::moyen, TmEcart::normal, TmEcart::moyen);
    auto* commencer = bouton(texteIu("Commencer un entretien", "Start an interview"), TmGenreBouton::principal,
                             QStringLiteral("play_arrow"), QStringLiteral("commencer-fixe"), p_.onCommencer);
    commencer->setGrand(true);
    commencer->setPleineLargeur(true);
    barre->disposition()->addWidget(commencer);
    v->addWidget(barre);
  }
  return vue;
}

QWidget* CollecteVue::recuesCompact() {
  // Stands in for the received tile that chiffres(false, true) leaves out. Without a target, the
  // "of N" text and the progress bar are both left out and the count stands alone.
  const Suivi& s = p_.etat->suivi;
  QList<QWidget*> enfants{titreAvecFin(texteIu("Réponses reçues", "Responses received"),
                                       collecte_page::detailRecues(s))};
  auto* figure = new QWidget;
  auto* h = new QHBoxLayout(figure);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::serre);
  h->addWidget(texte(QString::number(s.recues), TmTypo::grandTitre, TmCouleur::onSurface, QStringLiteral("recues")),
               0, Qt::AlignBottom);
  if (s.attendues >= 1)
    h->addWidget(texte(texteIu("sur ", "of ") + QString::number(s.attendues), TmTypo::corpsLarge,
                       TmCouleur::onSurfaceVariant, QStringLiteral("cible")),
                 0, Qt::AlignBottom);
  h->addStretch(1);
  enfants << figure;
  if (s.attendues >= 1) {
    // Both sides are converted to double, as a whole-number division would give 0 until the target
    // is reached: 45 out of 60 gives 0.75. The test above rules out a division by zero. The ratio
    // passes 1 when more responses come in than expected.
    auto* barre = new TmProgression(double(s.recues) / double(s.attendues));
    barre->setObjectName(QStringLiteral("progression-recues"));
    enfants << barre;
  }
  return ec::carte(enfants, QStringLiteral("carte-recues"));
}

// --- Cards ---------------------------------------------------------------------------------------

QWidget* CollecteVue::parJour() {
  const Suivi& s = p_.etat->suivi;
  const QString titre = texteIu("Réponses par jour", "Responses per day");
  QList<QWidget*> enfants{titreAvecFin(titre, texteIu("7 derniers jours", "Last 7 days"))};
  // Stays true when every day counts zero, and also when the list of days is empty; a sentence
  // then replaces the chart.
  bool rien = true;
  for (const auto& [jour, n] : s.septJours) rien = rien && n == 0;
  if (rien) {
    enfants << texte(texteIu("Aucune réponse ces 7 derniers jours.", "No responses in the last 7 days."), TmTypo::corps,
                     TmCouleur::onSurfaceVariant, QStringLiteral("aucun-jour"));
  } else {
    TmBarres::Parametres b;
    b.nom = titre;
    for (const auto& [jour, n] : s.septJours) {
      const QString nom = collecte_page::nomJour(jour);
      b.barres.append({nom, int(n)});
      // The chart's name gathers the figures in words as the bars are added, for example
      // "Responses per day, Mon 3, Tue 0", so it says the same as the drawing.
      b.nom += QStringLiteral(", ") + nom + QLatin1Char(' ') + QString::number(n);
    }
    auto* barres = new TmBarres(std::move(b));
    barres->setObjectName(QStringLiteral("barres-jours"));
    enfants << barres;
  }
  return ec::carte(enfants, QStringLiteral("carte-jours"));
}

// Both layouts call this only when there are drafts; with an empty list the title would stand
// alone.
QWidget* CollecteVue::aReprendre() {
  auto* bloc = disposition::colonne(TmEcart::petit);
  bloc->setObjectName(QStringLiteral("a-reprendre"));
  QVBoxLayout* b = disposition::couche(bloc);
  b->addWidget(ec::_titre(texteIu("Entretiens à reprendre", "Interviews to resume"), QStringLiteral("titre")));
  // The const view keeps the loop from detaching a shared Qt list, which would copy it.
  for (const Repondant& r : std::as_const(p_.etat->suivi.brouillons)) b->addWidget(brouillon(r));
  return bloc;
}

QWidget* CollecteVue::brouillon(const Repondant& r) {
  const QString numero = QString::number(r.numero);
  auto* lignes = disposition::colonne(TmEcart::minime);
  QVBoxLayout* l = disposition::couche(lignes);
  // A paper sheet was not interrupted: it was read and waits to be checked.
  const bool papier = r.origine == QLatin1String("papier");
  l->addWidget(texte(titreEntretien(r) + (papier ? texteIu(", à vérifier", ", to check")
                                                 : texteIu(", interrompu", ", interrupted")),
                     TmTypo::corpsFort, TmCouleur::onSurface, QStringLiteral("titre")));
  // A draft without a valid start date simply has no date line.
  if (r.debut.isValid())
    l->addWidget(texte((papier ? texteIu("Lu le ", "Read on ") : texteIu("Commencé le ", "Started on ")) +
                           jourHeureIu(r.debut),
                       TmTypo::legende, TmCouleur::onSurfaceVariant, QStringLiteral("debut")));
  // The callback and the respondent are copied into the click handler, which runs long after this
  // method has returned. An absent callback is passed on as an empty function: wrapped in the
  // lambda, it would look present and throw when called.
  const auto& action = papier ? p_.onVerifier : p_.onReprendre;
  auto* reprendre = papier ? bouton(texteIu("Vérifier", "Check"), TmGenreBouton::secondaire,
                                    QStringLiteral("fact_check"), QStringLiteral("verifier"),
                                    action ? std::function<void()>([action, r] { action(r); }) : std::function<void()>())
                           : bouton(texteIu("Reprendre", "Resume"), TmGenreBouton::secondaire,
                                    QStringLiteral("play_arrow"), QStringLiteral("reprendre"),
                                    action ? std::function<void()>([action, r] { action(r); }) : std::function<void()>());
  // The name includes the interview, as in "Discard : Interview 12", since an icon alone would not
  // tell one draft's button from the next. It serves as the tooltip too.
  auto* abandonner = new TmBoutonIcone(QStringLiteral("delete"), texteIu("Abandonner", "Discard") +
                                                                     QStringLiteral(" : ") + titreEntretien(r));
  abandonner->setObjectName(QStringLiteral("abandonner"));
  abandonner->setToolTip(abandonner->nom());
  if (p_.onAbandonner) abandonner->setAction([this, r] { p_.onAbandonner(r); });
  auto* corps = new QWidget;
  // On the phone the buttons go below the text, with the main one filling the width; on the
  // desktop everything fits on one line.
  if (p_.telephone) {
    auto* v = new QVBoxLayout(corps);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(TmEcart::petit);
    v->addWidget(lignes);
    auto* h = new QHBoxLayout;
    h->setSpacing(TmEcart::petit);
    reprendre->setPleineLargeur(true);
    h->addWidget(reprendre, 1);
    h->addWidget(abandonner, 0, Qt::AlignVCenter);
    v->addLayout(h);
  } else {
    auto* h = new QHBoxLayout(corps);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(TmEcart::petit);
    h->addWidget(lignes, 1, Qt::AlignVCenter);
    h->addWidget(reprendre, 0, Qt::AlignVCenter);
    h->addWidget(abandonner, 0, Qt::AlignVCenter);
  }
  return ec::carte({corps}, QStringLiteral("brouillon-") + numero);
}

QWidget* CollecteVue::outils() {
  // Simple mode comes first and shows the quotas without any button, whatever callbacks are set.
  // Otherwise the card with buttons needs the sampling callback or the interviewer setting.
  if (p_.simple) return quotas();
  if (p_.onEchantillon || p_.enqueteur) return echantillon();
  return nullptr;
}

QWidget* CollecteVue::ligneTechnique() {
  const std::optional<Technique>& t = p_.etat->planEchantillon.technique;
  return texte(t ? echantillon_page::nomTechnique(*t)
                 : texteIu("Technique, taille, quotas et pondération ne sont pas encore fixés.",
                           "Method, size, quotas and weighting are not set yet."),
               TmTypo::corps, TmCouleur::onSurfaceVariant, QStringLiteral("technique"));
}

QWidget* CollecteVue::echantillon() {
  QList<QWidget*> enfants;
  // The title and the technique go with access to the sampling plan. Without that callback the
  // card holds only the quota lines and whichever buttons have an action.
  if (p_.onEchantillon) enfants << titreOutils() << ligneTechnique();
  for (const SuiviQuota& q : p_.etat->lignesQuota) enfants << new LigneQuota(q);
  // The order of the table is the order of the buttons. Its last field refers to the callback in
  // p_ without copying it, which is enough for this loop; each button receives its own copy. To
  // add a tool, add a row with its callback.
  const struct {
    const char *fr, *en, *icone, *cle;
    const std::function<void()>& action;
  } boutons[] = {
      {"Plan d'échantillonnage", "Sampling plan", "pie_chart", "collecte-echantillon", p_.onEchantillon},
      {"Contrôle qualité et enquêteurs", "Quality control and interviewers", "checklist", "collecte-qualite",
       p_.onQualite},
      {"Questionnaire papier", "Paper questionnaire", "document_scanner", "collecte-papier", p_.onPapier},
      {"Suivi des enquêteurs", "Interviewer follow-up", "groups", "collecte-suivi", p_.onSuiviEnqueteurs},
      {"Carte des entretiens", "Interview map", "map", "collecte-carte", p_.onCarte},
      {"Questionnaires remplis", "Filled questionnaires", "assignment", "collecte-fiches", p_.onFiches},
      {"Traduire et transcrire les audios", "Translate and transcribe recordings", "translate", "collecte-audios",
       p_.onAudios},
      {"Pièces jointes : audios, photos, vidéos", "Attachments: recordings, photos, videos", "attach_file",
       "collecte-pieces", p_.onPiecesJointes},
  };
  for (const auto& b : boutons) {
    // The callbacks decide what is offered: a tool without one gets no button, rather than a
    // button that does nothing.
    if (!b.action) continue;
    auto* w = bouton(texteIu(b.fr, b.en), TmGenreBouton::secondaire, QString::fromLatin1(b.icone),
                     QString::fromLatin1(b.cle), b.action);
    w->setPleineLargeur(true);
    enfants << w;
  }
  // Possible when the interviewer setting alone led here, with no quota line and no callback; null
  // then avoids an empty card.
  if (enfants.isEmpty()) return nullptr;
  return ec::carte(enfants, QStringLiteral("carte-outils"));
}

QWidget* CollecteVue::quotas() {
  // Null only when both the technique and the quota lines are missing; either one is enough for
  // the card.
  if (!p_.etat->planEchantillon.technique && p_.etat->lignesQuota.isEmpty()) return nullptr;
  QList<QWidget*> enfants{titreOutils(), ligneTechnique()};
  for (const SuiviQuota& q : p_.etat->lignesQuota) enfants << new LigneQuota(q);
  return ec::carte(enfants, QStringLiteral("carte-quotas"));
}

}  // namespace tessamuro
