/*
 * Builds the report screen and runs its longer actions: writing a part with the AI, editing a part
 * in a dialog, and exporting to Word or PDF. The view stores nothing of the report: each changed()
 * of RapportEtat composes the document again and rebuilds the widgets, whose actions call back
 * into that state. The preview, the context sent to the AI and the export all go through
 * composer(), so they rest on the same composition. The coroutines hold the state by QPointer,
 * because the project can be closed during a wait, and look a part up again by its id before
 * changing it, so that edits made meanwhile are kept.
 */
#include "features/rapport/rapport_page.h"

#include "appareil.h"
#include "design/alerte.h"
#include "design/barre_message.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_graphiques.h"
#include "design/composants_qualitatif.h"
#include "design/disposition.h"
#include "design/feuille.h"
#include "design/flux.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/reconstruction.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/graphique/graphique_page.h"
#include "features/ia/bouton_redaction.h"
#include "features/ia/redaction_ia.h"
#include "l10n/texte_iu.h"
#include "projet/fichier_projet.h"
#include "resultats/graphique_textes.h"
#include "resultats/rapport_pdf.h"
#include "resultats/rapport_word.h"
#include "serveur/ia.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace tessamuro {

namespace {

using disposition::couche;

// In the wide layout the two side columns keep 232 and 280 pixels and the middle takes the rest: a
// view 1100 wide leaves it 588, margins included. The page inside stops growing at 720.
constexpr int largeurPlan = 232;
constexpr int largeurDisponibles = 280;
constexpr int largeurPage = 720;
constexpr int largeurModeles = 640;

// A widget filled with one colour of the theme.
class Fond : public QWidget {
 public:
  explicit Fond(TmCouleur role) : role_(role) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The colour is looked up at each paint, so a change of theme needs no more than a repaint.
    p.fillRect(rect(), TmTheme::de(this).couleur(role_));
  }

 private:
  TmCouleur role_;
};

QString realiseAvec() { return texteIu("Réalisé avec Tessamuro by Varnolie", "Made with Tessamuro by Varnolie"); }

// The current version of a part, looked up by its id.
std::optional<SectionRapport> actuelle(const RapportEtat* etat, const QString& id) {
  // A destroyed state, a missing report and a removed part all give none, so code that resumes
  // after a wait needs a single test.
  if (etat == nullptr || !etat->rapport()) return std::nullopt;
  for (const SectionRapport& s : etat->rapport()->sections)
    if (s.id == id) return s;
  return std::nullopt;
}

// An empty text gives a list of one empty line, not an empty list. The tests for at least two
// lines in contexteRedaction() rely on it.
QStringList lignesDe(const QString& texte) { return texte.split(QLatin1Char('\n')); }

// The writing asked from the button under the chosen part: the answer goes
// into the part as it is when it arrives, marked; a text replaced can be
// brought back from the message bar. Every failure is told on the screen.
QCoro::Task<QString> ecrirePartie(Redaction redaction, SectionRapport section, QPointer<QWidget> ecran,
                                  QString avant) {
  QPointer<RapportEtat> etat = redaction.etat;
  QString ecrit;
  try {
    ecrit = co_await Redaction::ecrire(redaction, section);
  } catch (const ErreurIa& e) {
    if (etat) etat->dire(ia_commun::texteRefusIa(AppLocalizations::of(), e.refus()), TmGenreAlerte::erreur);
    // Thrown on after being told, so that the button awaiting this task learns of the failure as
    // well. boutonIa() gives that button an empty refusal handler, which leaves the sentence to
    // the screen.
    throw;
  } catch (...) {
    // The facts could not be read, or anything else: the busy state ends with a sentence.
    if (etat) etat->dire(ia_commun::texteRefusIa(AppLocalizations::of(), RefusIa::autre), TmGenreAlerte::erreur);
    throw;
  }
  // The part may have been edited or removed while the answer was awaited. Only the text and the
  // mark are set on its current version; without that part the text is returned but written
  // nowhere.
  const std::optional<SectionRapport> partie = actuelle(etat, section.id);
  if (!partie) co_return ecrit;
  etat->modifier(partie->avec({.texte = ecrit, .ia = true}));
  etat->dire(rapport_page::texteEcritParIa());
  // The way back is offered only when there was something to lose: a former text made of blanks
  // counts as none.
  if (!avant.trimmed().isEmpty() && ecran) {
    // The bar's action keeps the id and the old text rather than the part, so a title or citation
    // changed before it is pressed is not undone with the text.
    const QString id = section.id;
    TmBarreMessage::montrer(ecran, rapport_page::texteEcritParIa(),
                            texteIu("Revenir au texte d'avant", "Back to the previous text"), [etat, id, avant] {
                              if (const std::optional<SectionRapport> p = actuelle(etat, id))
                                etat->modifier(p->avec({.texte = avant, .ia = false}));
                            });
  }
  co_return ecrit;
}

QWidget* rangee(int espacement) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(espacement);
  return w;
}

// Valid only for a widget made by rangee(), whose layout is known to be a QHBoxLayout: the cast is
// not checked.
QHBoxLayout* coucheRangee(QWidget* w) { return static_cast<QHBoxLayout*>(w->layout()); }

}  // namespace

// --- The AI writer -------------------------------------------------------------------------------

QCoro::Task<QString> Redaction::ecrire(Redaction redaction, SectionRapport section, std::optional<QString> brouillon) {
  // The arguments are taken by value because the coroutine goes on after its caller has returned;
  // references could dangle from the first wait on.
  QPointer<RapportEtat> etat = redaction.etat;
  if (!etat || !etat->rapport() || redaction.ia == nullptr) throw ErreurIa(RefusIa::autre);
  // Composing earlier would put busy notes in the context where the AI needs the figures of the
  // cited results.
  co_await etat->resultatsPrets();
  // Tested a second time: the state, its report or its data may have gone during the wait.
  if (!etat || !etat->rapport() || !etat->donnees()) throw ErreurIa(RefusIa::autre);
  const RapportCompose compose = rapport_page::composer(AppLocalizations::of(), *etat, redaction.nomProjet);
  QString faits;
  // The action has run by the time avec() returns, so the facts are filled in and the project file
  // is not kept open during the request below.
  FichierProjet::avec(etat->donnees()->chemin(),
                      [&](FichierProjet& f) { faits = redaction_ia::faitsDuProjet(f, redaction.nomProjet); });
  const Rapport& rapport = *etat->rapport();
  // The part is passed with its saved text, not the draft: the composed document holds the saved
  // text, and that is what must be recognised and left out.
  const QString contexte = rapport_page::contexteRedaction(compose.document, rapport, section, faits);
  const QString consigne =
      redaction_ia::consignePartieRapport(section.id, rapport.modele, !section.resultats.isEmpty(), section.titre);
  // The dialog passes its unsaved field as the draft, the screen's button passes none and the
  // saved text is used. An emptied field is still a draft: it stays empty and does not bring the
  // saved text back.
  co_return co_await redaction_ia::redigerAvecIa(*redaction.ia, brouillon.value_or(section.texte), consigne, contexte,
                                                 redaction.projetId, true);
}

// --- The part dialog -----------------------------------------------------------------------------

DialogueSection::DialogueSection(std::optional<SectionRapport> section, std::optional<Redaction> redaction,
                                 QWidget* parent)
    : TmDialogue(section ? texteIu("Modifier la partie", "Edit the part") : texteIu("Ajouter une partie", "Add a part"),
                 nullptr, parent),
      section_(std::move(section)) {
  setObjectName(QStringLiteral("dialogue-section"));
  // Both controllers exist in every mode, even when no text field is built, so enregistrer() can
  // read them without testing. The text of a method-log part thus goes through the dialog without
  // being shown.
  titre_ = new TmControleurTexte(section_ ? section_->titre : QString(), this);
  texte_ = new TmControleurTexte(section_ ? section_->texte : QString(), this);
  ia_ = section_ && section_->ia;
  auto* corps = disposition::colonne(TmEcart::moyen);
  auto* l = couche(corps);
  champTitre_ = new TmChamp(texteIu("Titre", "Title"), titre_);
  champTitre_->setObjectName(QStringLiteral("champ-titre"));
  if (!section_) champTitre_->setAutofocus(true);
  l->addWidget(champTitre_);
  // Three forms share this dialog: a new part has a title and the sub-part switch, an ordinary
  // part has a title and its text, and the method-log part has its title alone.
  if (!section_) {
    sousPartie_ = new TmInterrupteur(texteIu("Placer en sous-partie", "Place as a sub-part"), false);
    sousPartie_->setObjectName(QStringLiteral("sous-partie"));
    // The new value is put back into the switch, since enregistrer() reads it from there.
    sousPartie_->setSurChangement([this](bool v) { sousPartie_->setValeur(v); });
    l->addWidget(sousPartie_);
  } else if (!section_->journal) {
    champTexte_ = new TmChamp(texteIu("Texte", "Text"), texte_);
    champTexte_->setObjectName(QStringLiteral("champ-texte"));
    champTexte_->setLignes(6);
    champTexte_->setAide(texteIu("Ce texte est placé avant les tableaux et les graphiques de la partie.",
                                 "This text is placed before the tables and charts of the part."));
    l->addWidget(champTexte_);
    // A change by hand: the text is no longer the AI's as it wrote it.
    connect(texte_, &TmControleurTexte::texteChange, this, [this] {
      if (!ia_) return;
      ia_ = false;
      montrerMarque();
    });
    if (redaction) {
      // Copies for the writer's lambda, which is called long after this constructor has ended. The
      // part stays as it was at opening; what was typed since arrives as the draft.
      const SectionRapport partie = *section_;
      const Redaction r = *redaction;
      boutonIa_ = new BoutonRedaction(
          QStringLiteral("dialogue-ecrire-ia"), [this] { return texte_->texte(); },
          [r, partie](QString brouillon) { return Redaction::ecrire(r, partie, brouillon); },
          [this](const QString& ecrit) {
            // The text must be set before the flag: the texteChange handler above clears ia_, so
            // the other order would lose the mark as soon as the text changes.
            texte_->setTexte(ecrit);
            ia_ = true;
            montrerMarque();
          });
      // The answer only fills the field here, and the report is untouched until the dialog is
      // saved. The screen's button writes straight into the report and sets confirmer.
      boutonIa_->setOptions({.confirmer = false, .suite = false, .refus = {}});
      marque_ = new TmEtiquette(texteIu("Rédigé par l'IA, à relire", "Written by AI, to be reviewed"),
                                TmGenreEtiquette::accent);
      marque_->setObjectName(QStringLiteral("dialogue-marque-ia"));
      marque_->setIcone(QStringLiteral("auto_awesome"));
      boutonIa_->ajouterDansLaRangee(marque_);
      l->addWidget(boutonIa_);
      // Gives the mark its first state: visible at once when the part opened already carries a
      // text of the AI.
      montrerMarque();
    }
  }
  setContenu(corps);
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([this] { reject(); });
  auto* ok = new TmBouton(texteIu("Enregistrer", "Save"), TmGenreBouton::principal);
  ok->setObjectName(QStringLiteral("enregistrer"));
  ok->setAction([this] { enregistrer(); });
  setActions({annuler, ok});
}

void DialogueSection::montrerMarque() {
  if (marque_) marque_->setVisible(ia_);
}

void DialogueSection::enregistrer() {
  const QString titre = titre_->texte().trimmed();
  // A title made of blanks is refused too. The dialog stays open and resultat_ stays unset, so
  // cancelling afterwards still counts as no change.
  if (titre.isEmpty()) {
    champTitre_->setErreur(texteIu("Donnez un titre à la partie.", "Give the part a title."));
    return;
  }
  // sousPartie_ is null when an existing part is edited, which gives false; editerSection() uses
  // that value only for a new part.
  resultat_ = ResultatSection{titre, texte_->texte().trimmed(), sousPartie_ && sousPartie_->valeur(), ia_};
  accept();
}

// --- The screen ----------------------------------------------------------------------------------

RapportVue::RapportVue(RapportEtat& etat, bool compact, ServiceIa* ia, std::optional<QString> projetId,
                       QString nomProjet, QWidget* parent)
    : QWidget(parent),
      etat_(&etat),
      compact_(compact),
      ia_(ia),
      projetId_(std::move(projetId)),
      nomProjet_(std::move(nomProjet)) {
  setObjectName(QStringLiteral("rapportVue"));
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);
  reconstruction_ = new TmReconstruction(this, racine, [this] { return construire(); });
  connect(&etat, &RapportEtat::changed, reconstruction_, &TmReconstruction::reconstruire);
  // The first build is asked for by hand: the state may have done its reading before this
  // connection existed, and then no signal would come.
  reconstruction_->reconstruire();
}

QString RapportVue::titreNumerote(const Rapport& rapport, const SectionRapport& section) {
  const QStringList numeros = rapport.numeros();
  // The position is found by comparing whole parts, so the part must come from this very report.
  // One that is not found, or that has no number, keeps its bare title; with number 2 the title
  // Discussion becomes "2. Discussion".
  const qsizetype i = rapport.sections.indexOf(section);
  const QString numero = i >= 0 ? numeros.value(i) : QString();
  return numero.isEmpty() ? section.titre : numero + QStringLiteral(". ") + section.titre;
}

QWidget* RapportVue::construire() {
  // With the state gone there is nothing to compose from, so the content already shown is handed
  // back.
  if (!etat_) return reconstruction_->contenu();
  const std::optional<SectionRapport> choisie = etat_->section();
  QWidget* nouveau = nullptr;
  // The order of the cases matters. Loading comes first so that a report not read yet is not taken
  // for an empty one, and a failure replaces the screen only when there is no report to show;
  // otherwise colonnePartie() adds an alert above it.
  if ((etat_->donnees() && etat_->donnees()->chargement()) || etat_->chargement()) {
    // The report is composed on the table: it waits for it, and for itself.
    nouveau = donnees_dialogues::panneauLecture();
  } else if (etat_->echec() && !etat_->rapport()) {
    nouveau = echecLecture();
  } else if (!etat_->rapport()) {
    nouveau = debut();
  } else {
    // Composed once for each build and shared by the columns. When the analysis step is followed,
    // composing also requests the missing results; each arrival notifies and leads to another
    // build, until none is pending.
    const RapportCompose compose = rapport_page::composer(AppLocalizations::of(), *etat_, nomProjet_);
    if (compact_) {
      // The narrow layout stacks everything in one scrolling column, with a selector of parts in
      // place of the outline.
      auto* colonne = disposition::colonne(TmEcart::normal, {TmEcart::normal, TmEcart::normal, TmEcart::normal,
                                                             TmEcart::large});
      auto* l = couche(colonne);
      auto* tete = rangee(TmEcart::petit);
      auto* selecteur = new TmSelecteur(texteIu("Partie du rapport", "Report part"));
      selecteur->setObjectName(QStringLiteral("rapport-partie"));
      QList<TmOption> options;
      const Rapport& rapport = *etat_->rapport();
      for (const SectionRapport& s : rapport.sections) options << TmOption::de(s.id, titreNumerote(rapport, s));
      selecteur->setOptions(options);
      // The value is set before the change handler is attached, so that filling the selector
      // cannot call choisir() and start another rebuild from within this one.
      if (choisie) selecteur->setValeur(choisie->id);
      QPointer<RapportEtat> etat = etat_;
      selecteur->setSurChangement([etat](const QVariant& v) {
        if (etat) etat->choisir(v.toString());
      });
      coucheRangee(tete)->addWidget(selecteur, 1);
      auto* ajouter = new TmBoutonIcone(QStringLiteral("add"), texteIu("Ajouter une partie", "Add a part"));
      ajouter->setObjectName(QStringLiteral("rapport-ajouter"));
      ajouter->setAction([this] { rapport_page::editerSection(this, *etat_, std::nullopt, std::nullopt); });
      coucheRangee(tete)->addWidget(ajouter, 0, Qt::AlignBottom);
      l->addWidget(tete);
      l->addWidget(colonnePartie(compose));
      l->addWidget(disponibles(compose));
      l->addStretch(1);
      nouveau = disposition::defilementVertical(colonne);
      nouveau->setObjectName(QStringLiteral("rapport-defilement"));
    } else {
      auto* trois = rangee(0);
      auto* h = coucheRangee(trois);
      auto* gauche = disposition::defilementVertical(plan());
      gauche->setObjectName(QStringLiteral("rapport-plan-defilement"));
      gauche->setFixedWidth(largeurPlan);
      h->addWidget(gauche);
      auto* milieu = new Fond(TmCouleur::surfaceContainer);
      auto* mh = new QHBoxLayout(milieu);
      mh->setContentsMargins(0, 0, 0, 0);
      auto* page = colonnePartie(compose);
      page->setMaximumWidth(largeurPage);
      auto* centre = new QWidget;
      auto* ch = new QHBoxLayout(centre);
      ch->setContentsMargins(TmEcart::large, TmEcart::large, TmEcart::large, TmEcart::large);
      // The page has the only stretch factor and takes the width first. Once it reaches 720, the
      // two spacers share what is left and centre it: 1000 pixels inside the margins leave 140 on
      // each side.
      ch->addStretch(0);
      ch->addWidget(page, 1);
      ch->addStretch(0);
      auto* defile = disposition::defilementVertical(centre);
      defile->setObjectName(QStringLiteral("rapport-page-defilement"));
      // Another part's page starts at its top.
      if (choisie) TmReconstruction::nommer(defile, QStringLiteral("rapport-page-defilement:") + choisie->id);
      mh->addWidget(defile);
      h->addWidget(milieu, 1);
      auto* droite = disposition::defilementVertical(disponibles(compose));
      droite->setObjectName(QStringLiteral("rapport-disponibles-defilement"));
      droite->setFixedWidth(largeurDisponibles);
      h->addWidget(droite);
      nouveau = trois;
    }
  }
  return nouveau;
}

QWidget* RapportVue::echecLecture() {
  auto* vide = new TmEtatVide(QStringLiteral("error_outline"), rapport_page::texteEchecLecture());
  vide->setObjectName(QStringLiteral("rapport-echec-lecture"));
  auto* reessayer = new TmBouton(texteIu("Réessayer", "Try again"), TmGenreBouton::secondaire);
  reessayer->setObjectName(QStringLiteral("rapport-reessayer"));
  QPointer<RapportEtat> etat = etat_;
  // A file another program holds is waited for on a worker.
  reessayer->setAction([etat] {
    if (etat) etat->relireAilleurs();
  });
  vide->setAction(reessayer);
  return disposition::centre(vide, TmEcart::large);
}

QWidget* RapportVue::debut() {
  auto* cartes = disposition::colonne(TmEcart::normal);
  cartes->setMaximumWidth(largeurModeles);
  auto* l = couche(cartes);
  const AppLocalizations& m = AppLocalizations::of();
  // The key is what commencer() receives and what names the card's widget, so it must not be
  // translated; only the description and the name follow the language.
  const struct {
    const char* modele;
    QString description;
  } modeles[] = {
      {"memoire", texteIu("Introduction, méthodologie, résultats, discussion, conclusion",
                          "Introduction, methodology, results, discussion, conclusion")},
      {"etude", texteIu("Résumé, contexte, méthodologie, résultats, recommandations",
                        "Summary, background, methodology, results, recommendations")},
      {"libre", texteIu("Une seule partie, à compléter", "A single part, to complete")},
  };
  QPointer<RapportEtat> etat = etat_;
  for (const auto& md : modeles) {
    const QString modele = QString::fromLatin1(md.modele);
    const QString nom = rapport_blocs::nomModele(m, modele);
    auto* corps = disposition::colonne(TmEcart::minime);
    couche(corps)->addWidget(new TmTexte(nom, TmTypo::corpsFort, TmCouleur::onSurface));
    couche(corps)->addWidget(new TmTexte(md.description, TmTypo::legende, TmCouleur::onSurfaceVariant));
    auto* carte = new TmCarte(corps);
    carte->setObjectName(QStringLiteral("modele-") + modele);
    carte->setNom(texteIu("Choisir ce modèle : ", "Choose this template: ") + nom);
    // The titles of the parts are taken when the card is pressed, in the language of that moment.
    // They are then stored in the report as ordinary titles.
    carte->setAction([etat, modele] {
      if (etat) etat->commencer(modele, rapport_blocs::titresRapport(AppLocalizations::of()));
    });
    l->addWidget(carte);
  }
  auto* rangeeCartes = rangee(0);
  coucheRangee(rangeeCartes)->addStretch(1);
  // The cards are offered 100 shares of 102 but stop at 640 pixels, and the spacers take the rest:
  // a width of 816 leaves 88 on each side.
  coucheRangee(rangeeCartes)->addWidget(cartes, 100);
  coucheRangee(rangeeCartes)->addStretch(1);

  auto* page = disposition::colonne(TmEcart::normal, {TmEcart::normal, TmEcart::large, TmEcart::normal, TmEcart::large});
  page->setObjectName(QStringLiteral("rapport-debut"));
  auto* vide = new TmEtatVide(QStringLiteral("description"), texteIu("Votre rapport est vide", "Your report is empty"));
  // The line under the title follows the width given here, on as many lines as it needs.
  auto* texte = new TmTexte(texteIu("Choisissez un modèle pour commencer. Vous pourrez changer les titres et ajouter "
                                    "des parties.",
                                    "Choose a template to start. You can change the titles and add parts later."),
                            TmTypo::corps, TmCouleur::onSurfaceVariant);
  texte->setAlignement(Qt::AlignHCenter | Qt::AlignTop);
  couche(page)->addWidget(vide);
  couche(page)->addWidget(texte);
  couche(page)->addWidget(rangeeCartes);
  couche(page)->addStretch(1);
  return disposition::defilementVertical(page);
}

QWidget* RapportVue::boutonIa(const SectionRapport& section) {
  Redaction redaction{ia_, etat_, nomProjet_, projetId_};
  QPointer<QWidget> ecran(this);
  const QString id = section.id;
  Redacteur rediger = [redaction, section, ecran](QString avant) {
    return ecrirePartie(redaction, section, ecran, std::move(avant));
  };
  // The chosen part's button is the same from build to build while that part
  // stays chosen, so that a running request stays shown.
  const QString cle = QStringLiteral("ecrire-") + id;
  // The cast holds because this key is only ever stored below, with a BoutonRedaction. A kept
  // button gets a new writer, so that its next request starts from the part as it is in this
  // build.
  if (auto* garde = static_cast<BoutonRedaction*>(reconstruction_->reprendre(cle))) {
    garde->setRedacteur(std::move(rediger));
    return garde;
  }
  QPointer<RapportEtat> etat = etat_;
  auto* bouton = new BoutonRedaction(
      cle,
      [etat, id] {
        const std::optional<SectionRapport> p = actuelle(etat, id);
        return p ? p->texte : QString();
      },
      std::move(rediger), {});
  // The screen tells the outcome: its message, the part's mark, the message bar.
  bouton->setOptions({.confirmer = true, .suite = false, .refus = [](RefusIa) {}});
  // Registers the button under its key, which is how the next build finds it again.
  return reconstruction_->garder(cle, bouton);
}

QWidget* RapportVue::colonnePartie(const RapportCompose& compose) {
  auto* colonne = disposition::colonne(TmEcart::moyen);
  colonne->setObjectName(QStringLiteral("rapport-colonne"));
  auto* l = couche(colonne);
  if (etat_->enPreparation()) {
    auto* a = new TmAlerte(texteIu("Préparation du document", "Preparing the document"), TmGenreAlerte::information);
    a->setObjectName(QStringLiteral("rapport-preparation"));
    l->addWidget(a);
  }
  // The report underneath is the last one read or written: after a failed write the refused change
  // is not in it.
  if (etat_->echec()) {
    auto* a = new TmAlerte(rapport_page::texteEchecLecture(), TmGenreAlerte::erreur);
    a->setObjectName(QStringLiteral("rapport-echec"));
    l->addWidget(a);
  }
  if (const std::optional<MessageDonnees>& message = etat_->message()) {
    auto* a = new TmAlerte(message->texte, message->genre);
    a->setObjectName(QStringLiteral("rapport-message"));
    a->setLibelleFermer(texteIu("Fermer", "Close"));
    QPointer<RapportEtat> etat = etat_;
    a->setSurFermeture([etat] {
      if (etat) etat->fermerMessage();
    });
    l->addWidget(a);
  }
  // A report without parts leaves the column with the alerts alone.
  const std::optional<SectionRapport> section = etat_->section();
  if (!section) {
    l->addStretch(1);
    return colonne;
  }
  QPointer<RapportEtat> etat = etat_;
  // Without an AI service the dialog receives none and builds neither its writing button nor the
  // mark.
  const std::optional<Redaction> redaction =
      ia_ ? std::optional(Redaction{ia_, etat_, nomProjet_, projetId_}) : std::nullopt;

  auto* actions = new QWidget;
  actions->setObjectName(QStringLiteral("rapport-actions"));
  auto* flux = new TmFlux(actions, TmEcart::petit, TmEcart::petit);
  if (ia_ && !section->journal) {
    QWidget* b = boutonIa(*section);
    flux->addWidget(b);
    // A button kept from the last rebuild was hidden when it left it.
    b->show();
  }
  auto* modifier = new TmBouton(texteIu("Modifier la partie", "Edit the part"), TmGenreBouton::secondaire);
  modifier->setObjectName(QStringLiteral("rapport-modifier"));
  modifier->setIcone(QStringLiteral("edit"));
  // The part is captured by value: this column is rebuilt at each change, and the local optional
  // ends with this method. The button's own copy is what the dialog opens with.
  modifier->setAction([this, section = *section, redaction] {
    if (etat_) rapport_page::editerSection(this, *etat_, section, redaction);
  });
  flux->addWidget(modifier);
  // Matches retirerSection(), which refuses to remove the last part: the button is not offered
  // where it would do nothing.
  if (etat_->rapport()->sections.size() > 1) {
    auto* retirer = new TmBouton(texteIu("Retirer la partie", "Remove the part"), TmGenreBouton::discret);
    retirer->setObjectName(QStringLiteral("rapport-retirer"));
    retirer->setIcone(QStringLiteral("delete"));
    retirer->setAction([etat, id = section->id] {
      if (etat) etat->retirerSection(id);
    });
    flux->addWidget(retirer);
  }
  l->addWidget(actions);

  if (section->ia) {
    auto* marque = new QWidget;
    marque->setObjectName(QStringLiteral("rapport-marque-ia"));
    auto* fluxMarque = new TmFlux(marque, TmEcart::petit, TmEcart::petit);
    auto* etiquette = new TmEtiquette(texteIu("Rédigé par l'IA, à relire", "Written by AI, to be reviewed"),
                                      TmGenreEtiquette::accent);
    etiquette->setIcone(QStringLiteral("auto_awesome"));
    fluxMarque->addWidget(etiquette);
    auto* relu = new TmBouton(texteIu("Marquer comme relu", "Mark as reviewed"), TmGenreBouton::discret);
    relu->setObjectName(QStringLiteral("rapport-relu"));
    relu->setIcone(QStringLiteral("check"));
    relu->setAction([etat, id = section->id] {
      // Only the flag changes. The text is taken from the current version, not from the build that
      // drew this button.
      if (const std::optional<SectionRapport> p = actuelle(etat, id)) etat->modifier(p->avec({.ia = false}));
    });
    fluxMarque->addWidget(relu);
    l->addWidget(marque);
  }

  const std::optional<QString> videTexte =
      section->journal ? std::nullopt
                       : std::optional(texteIu("Cette partie est vide. Touchez « Modifier la partie » pour écrire son "
                                               "texte, ou insérez un résultat.",
                                               "This part is empty. Tap “Edit the part” to write its text, or insert "
                                               "a result."));
  // One part is shown, but it is cut from the composition of the whole report, because table and
  // figure numbers run over the document: its first table can well be number 3 when earlier parts
  // hold two.
  auto* feuille = new TmFeuille(compose.document.section(section->id), videTexte);
  feuille->setObjectName(QStringLiteral("rapport-feuille"));
  l->addWidget(feuille);
  if (section->journal) {
    auto* note = new TmTexte(texteIu("Le journal de méthode est reproduit ici automatiquement.",
                                     "The method log is reproduced here automatically."),
                             TmTypo::legende, TmCouleur::onSurfaceVariant);
    note->setObjectName(QStringLiteral("rapport-note-journal"));
    l->addWidget(note);
  }
  l->addStretch(1);
  return colonne;
}

QWidget* RapportVue::plan() {
  auto* colonne = disposition::colonne(TmEcart::minime, {TmEcart::petit, TmEcart::normal, TmEcart::petit,
                                                         TmEcart::normal});
  colonne->setObjectName(QStringLiteral("rapport-plan"));
  auto* l = couche(colonne);
  auto* tete = rangee(TmEcart::petit);
  auto* titre = new TmTexte(texteIu("Plan du rapport", "Report outline"), TmTypo::corpsFort, TmCouleur::onSurface);
  coucheRangee(tete)->addWidget(titre, 1, Qt::AlignVCenter);
  auto* ajouter = new TmBoutonIcone(QStringLiteral("add"), texteIu("Ajouter une partie", "Add a part"));
  ajouter->setObjectName(QStringLiteral("rapport-ajouter"));
  ajouter->setAction([this] {
    if (etat_) rapport_page::editerSection(this, *etat_, std::nullopt, std::nullopt);
  });
  coucheRangee(tete)->addWidget(ajouter, 0, Qt::AlignVCenter);
  l->addWidget(tete);
  const Rapport& rapport = *etat_->rapport();
  const std::optional<SectionRapport> choisie = etat_->section();
  QPointer<RapportEtat> etat = etat_;
  for (const SectionRapport& s : rapport.sections) {
    // The outline indents by one step whatever the level. ajouter() itself gives only level 0 for
    // a part and 1 for a sub-part.
    auto* ligne = new TmLigneChoix({.titre = titreNumerote(rapport, s),
                                    .choisie = choisie && choisie->id == s.id,
                                    .retrait = s.niveau >= 1,
                                    .nom = titreNumerote(rapport, s),
                                    .action = [etat, id = s.id] {
                                      if (etat) etat->choisir(id);
                                    }});
    ligne->setObjectName(QStringLiteral("plan-") + s.id);
    ligne->setMinimumHeight(36);
    l->addWidget(ligne);
  }
  l->addStretch(1);
  return colonne;
}

QWidget* RapportVue::disponibles(const RapportCompose& compose) {
  // In the narrow layout the enclosing column already has its margins; a second set would indent
  // these cards against the rest.
  auto* colonne = disposition::colonne(TmEcart::petit, compact_ ? QMargins() : QMargins(TmEcart::normal, TmEcart::normal,
                                                                                         TmEcart::normal, TmEcart::normal));
  colonne->setObjectName(QStringLiteral("rapport-disponibles"));
  auto* l = couche(colonne);
  l->addWidget(new TmTexte(texteIu("Résultats disponibles", "Available results"), TmTypo::corpsFort,
                           TmCouleur::onSurface));
  const DonneesEtat* donnees = etat_->donnees();
  // Points into the data state's own table, so it serves during this build only. The actions below
  // capture ids and the state, not this pointer.
  const Tableau* tableau = donnees && donnees->tableau() ? &*donnees->tableau() : nullptr;
  // Saved results are not listed without a table, even if there are some: a title derived from a
  // recipe needs the table.
  if (etat_->gardes().isEmpty() || tableau == nullptr) {
    auto* aucun = new TmTexte(texteIu("Aucun résultat gardé. Dans l'analyse ou dans un graphique, touchez « Ajouter au "
                                      "rapport ».",
                                      "No saved result. In the analysis or in a chart, tap “Add to report”."),
                              TmTypo::corps, TmCouleur::onSurfaceVariant);
    aucun->setObjectName(QStringLiteral("rapport-aucun-resultat"));
    l->addWidget(aucun);
  } else {
    const AppLocalizations& m = AppLocalizations::of();
    const std::optional<SectionRapport> choisie = etat_->section();
    // Ids cited anywhere in the report, which is what tells a result used in another part from one
    // used nowhere.
    const QStringList inseres = etat_->rapport()->inseres();
    QPointer<RapportEtat> etat = etat_;
    for (const Garde& g : etat_->gardes()) {
      // A saved result with settings is a chart, one without is a table. A chart's own title is
      // used when it is not empty; otherwise the title is derived from the recipe.
      const bool tableauSeul = !g.reglages;
      const QString titre = g.reglages && g.reglages->titre && !g.reglages->titre->isEmpty()
                                ? *g.reglages->titre
                                : graphique_textes::titreResultat(m, *tableau, g.recette);
      const QString libelle = (tableauSeul ? texteIu("Tableau : ", "Table: ") : texteIu("Graphique : ", "Chart: ")) +
                              titre;
      auto* corps = disposition::colonne(TmEcart::petit);
      auto* c = couche(corps);
      auto* tete = rangee(TmEcart::petit);
      coucheRangee(tete)->addWidget(
          new TmIcone(tableauSeul ? QStringLiteral("grid_on") : QStringLiteral("bar_chart"), 20,
                      TmCouleur::onSurfaceVariant),
          0, Qt::AlignTop);
      auto* nom = new TmTexte(libelle, TmTypo::corps, TmCouleur::onSurface);
      coucheRangee(tete)->addWidget(nom, 1);
      c->addWidget(tete);
      auto* bas = rangee(TmEcart::petit);
      QWidget* premier = nullptr;
      // Three cases, in this order: cited by the chosen part gives Remove, cited nowhere gives
      // Insert, cited only elsewhere gives a plain label. With a result cited in part A, choosing
      // A offers Remove and choosing B shows the label, so this list does not insert the same
      // result twice.
      if (choisie && choisie->resultats.contains(g.id)) {
        auto* b = new TmBouton(texteIu("Retirer", "Remove"), TmGenreBouton::secondaire);
        b->setObjectName(QStringLiteral("retirer-") + g.id);
        b->setAccessibleName(texteIu("Retirer ", "Remove ") + libelle + texteIu(" de cette partie", " from this part"));
        b->setAction([etat, id = g.id] {
          if (etat) etat->basculer(id);
        });
        premier = b;
      } else if (!inseres.contains(g.id)) {
        auto* b = new TmBouton(texteIu("Insérer", "Insert"), TmGenreBouton::secondaire);
        b->setObjectName(QStringLiteral("inserer-") + g.id);
        b->setAccessibleName(texteIu("Insérer ", "Insert ") + libelle);
        // The button stays without action while the method-log part is chosen, or none. basculer()
        // refuses the same cases.
        if (choisie && !choisie->journal)
          b->setAction([etat, id = g.id] {
            if (etat) etat->basculer(id);
          });
        premier = b;
      } else {
        auto* e = new TmEtiquette(texteIu("Inséré", "Inserted"), TmGenreEtiquette::succes);
        e->setObjectName(QStringLiteral("insere-") + g.id);
        e->setIcone(QStringLiteral("check"));
        premier = e;
      }
      coucheRangee(bas)->addWidget(premier, 0, Qt::AlignVCenter);
      coucheRangee(bas)->addStretch(1);
      auto* supprimer = new TmBoutonIcone(QStringLiteral("delete_outline"), texteIu("Supprimer ", "Delete ") + libelle +
                                                                                   texteIu(" des résultats",
                                                                                           " from the results"));
      supprimer->setObjectName(QStringLiteral("supprimer-") + g.id);
      supprimer->setAction([etat, id = g.id] {
        // Unlike Remove above, which ends one citation and keeps the saved result for later, this
        // deletes the saved result itself.
        if (etat) etat->supprimerGarde(id);
      });
      coucheRangee(bas)->addWidget(supprimer, 0, Qt::AlignVCenter);
      c->addWidget(bas);
      // Only a failed computation is noted here. A result still being computed is listed in
      // enCours instead, and its card says nothing of it.
      if (compose.nonCalcules.contains(g.id)) {
        auto* note = new TmTexte(texteIu("Ce résultat ne peut plus être calculé : une de ses variables a été retirée ou "
                                         "n'a plus assez de réponses.",
                                         "This result can no longer be computed: one of its variables was removed or "
                                         "no longer has enough responses."),
                                 TmTypo::legende, TmCouleur::onSurfaceVariant);
        note->setObjectName(QStringLiteral("non-calcule-") + g.id);
        c->addWidget(note);
      }
      auto* carte = new TmCarte(corps);
      carte->setObjectName(QStringLiteral("garde-") + g.id);
      l->addWidget(carte);
    }
  }
  auto* info = new TmAlerte(texteIu("Les tableaux et les graphiques insérés se mettent à jour quand de nouvelles "
                                    "réponses arrivent.",
                                    "Inserted tables and charts are updated when new responses arrive."),
                            TmGenreAlerte::information);
  info->setIcone(QStringLiteral("sync"));
  l->addWidget(info);
  l->addStretch(1);
  return colonne;
}

// --- Routines shared with the project page -------------------------------------------------------

namespace rapport_page {

QString texteEnregistre() { return texteIu("Le rapport a été enregistré.", "The report has been saved."); }

QString texteEchecExport() {
  return texteIu("L'export n'a pas pu être écrit dans ce dossier. Choisissez un autre emplacement.",
                 "The export could not be written to this folder. Choose another location.");
}

QString texteEcritParIa() { return texteIu("Texte écrit par l'IA, à relire.", "Text written by AI, to be reviewed."); }

QString texteEchecLecture() {
  return texteIu("Le rapport n'a pas pu être lu ou enregistré.", "The report could not be read or saved.");
}

RapportCompose composer(const AppLocalizations& m, const RapportEtat& etat, const QString& nomProjet) {
  const DonneesEtat* donnees = etat.donnees();
  // The lists and the report are copied in, while the table is only pointed to: the composition
  // must be used before the data state changes, as it is here within one call.
  rapport_blocs::Composition c;
  c.atelier = etat.atelier();
  c.date = QDateTime::currentDateTime();
  c.gardes = etat.gardes();
  c.journal = etat.journal();
  c.nom = nomProjet;
  // A missing report is composed as an empty one, so callers need not test for it first.
  c.rapport = etat.rapport().value_or(Rapport{});
  c.tableau = donnees && donnees->tableau() ? &*donnees->tableau() : nullptr;
  // Empty when no analysis step is followed. The composition then computes the cited results
  // itself, within this call and on the calling thread.
  c.source = etat.source();
  return rapport_blocs::composerRapport(m, c);
}

QString contexteRedaction(const Document& document, const Rapport& rapport, const SectionRapport& section,
                          const QString& faits) {
  // The part's own lines, trimmed and without blank ones, used below to leave its text out of the
  // results: the text already goes to the AI as the draft. "Intro", a blank line and "  Suite "
  // give the set Intro, Suite.
  QSet<QString> propres;
  for (const QString& ligne : lignesDe(section.texte))
    if (!ligne.trimmed().isEmpty()) propres.insert(ligne.trimmed());
  const QStringList numeros = rapport.numeros();
  QStringList plan;
  for (qsizetype i = 0; i < rapport.sections.size(); ++i) {
    const SectionRapport& s = rapport.sections[i];
    const QString numero = numeros.value(i);
    // The part to write is marked in the outline, for example "2. Discussion   (partie à écrire)",
    // which places it among the others for the AI.
    plan << (numero.isEmpty() ? QString() : numero + QStringLiteral(". ")) + s.titre +
                (s.id == section.id ? QStringLiteral("   (partie à écrire)") : QString());
  }
  QStringList autres;
  for (const SectionRapport& s : rapport.sections) {
    // The method log is left out with the part itself: only written parts are given as neighbours.
    if (s.id == section.id || s.journal) continue;
    const QString texte = redaction_ia::texteDesBlocs(document.section(s.id));
    // A single line is no more than a heading, so a part not written yet adds nothing.
    if (lignesDe(texte).size() >= 2) autres << texte;
  }
  std::vector<Bloc> blocs;
  for (const Bloc& b : document.section(section.id)) {
    // Only text blocks are compared with the part's lines. Tables and figures pass through, as
    // does a text that is not one of those lines, such as the reading of a result.
    const auto* p = std::get_if<BlocTexte>(&b);
    if (p && propres.contains(p->texte)) continue;
    blocs.push_back(b);
  }
  const QString inseres = redaction_ia::texteDesBlocs(blocs);
  // The facts and the outline are always present, in this order. Inserted results and other parts
  // follow only when they hold something, so no title stands above an empty section.
  QStringList morceaux{faits, QStringLiteral("Plan du document :\n") + plan.join(QLatin1Char('\n'))};
  if (lignesDe(inseres).size() >= 2) morceaux << QStringLiteral("Résultats insérés dans la partie à écrire :\n") + inseres;
  if (!autres.isEmpty())
    morceaux << QStringLiteral("Les autres parties, telles qu’écrites :\n") + autres.join(QStringLiteral("\n\n"));
  return morceaux.join(QStringLiteral("\n\n"));
}

QCoro::Task<> editerSection(QWidget* ecran, RapportEtat& etatDonne, std::optional<SectionRapport> section,
                            std::optional<Redaction> redaction) {
  QPointer<RapportEtat> etat(&etatDonne);
  // The dialog is a child of the screen and can be destroyed with it while it is awaited, hence
  // the QPointer tested afterwards.
  QPointer<DialogueSection> dialogue = new DialogueSection(section, std::move(redaction), ecran);
  co_await TmDialogue::attendre(dialogue.data());
  // The result is copied out before the dialog is scheduled for deletion. It is none after a
  // cancel or when the dialog is gone, and the report is then left alone.
  const std::optional<ResultatSection> r = dialogue ? dialogue->resultat() : std::nullopt;
  if (dialogue) dialogue->deleteLater();
  if (!r || !etat) co_return;
  if (!section) {
    etat->ajouter(r->titre, r->sousPartie);
    co_return;
  }
  // The dialog drops the mark at the first change by hand, even one that is undone. Comparing the
  // final text restores it: deleting a letter of the AI's text and typing it back leaves the part
  // marked.
  const bool ia = r->ia || (section->ia && r->texte == section->texte);
  // The title and text go onto the part as it is now, so a citation changed while the dialog was
  // open is kept. The copy taken at opening serves only when the part is no longer found.
  const SectionRapport base = actuelle(etat, section->id).value_or(*section);
  etat->modifier(base.avec({.titre = r->titre, .texte = r->texte, .ia = ia}));
}

QCoro::Task<> exporterRapport(QWidget* ecran, RapportEtat& etatDonne, Appareil& appareil, QString nomProjet,
                              bool word) {
  QPointer<RapportEtat> etat(&etatDonne);
  Q_UNUSED(ecran);
  // enPreparation() acts as the lock: a second request made while an export waits for its results
  // or for the save ends here.
  if (!etat->rapport() || etat->enPreparation()) co_return;
  // Set before the first wait, or a second export could start during it. From here on each path
  // where the state still exists must end in dire() or terminer(), otherwise no later export could
  // begin.
  etat->preparer();
  bool enregistre = false;
  try {
    // A document composed now could carry busy notes into the file; the wait ends once no cited
    // result is pending.
    co_await etat->resultatsPrets();
    if (!etat) co_return;
    const AppLocalizations& m = AppLocalizations::of();
    const Document document = composer(m, *etat, nomProjet).document;
    // The same palette serves both formats and does not come from the theme shown, so the file
    // looks alike whatever the screen's colours.
    const Palette& papier = composants_graphiques::palettePapier();
    QByteArray octets;
    if (word) {
      rapport_word::Images images;
      // Each image is stored under the index of its block: with a heading, a text and a figure,
      // only images[2] is filled. The indexes hold because the document is const and goes
      // unchanged to documentEnWord().
      for (std::size_t i = 0; i < document.blocs.size(); ++i)
        if (const auto* f = std::get_if<BlocFigure>(&document.blocs[i]))
          images[i] = composants_graphiques::enPng(f->dessin, papier);
      octets = rapport_word::documentEnWord(document, images, realiseAvec());
    } else {
      const QByteArray grasse = graphique_page::police(QStringLiteral(":/polices/Inter-Bold.otf"));
      const QByteArray normale = graphique_page::police(QStringLiteral(":/polices/Inter-Regular.otf"));
      const rapport_pdf::LibellePage libelle = [](int page, int pages) {
        // Built for each page from its number and the total, for example "Page 2 sur 5".
        return QStringLiteral("Page ") + QString::number(page) + texteIu(" sur ", " of ") + QString::number(pages);
      };
      octets = rapport_pdf::documentEnPdf(document, libelle, papier, realiseAvec(), grasse, normale);
    }
    const QString nom = graphique_page::nomDeFichier(nomProjet) + (word ? QStringLiteral(".docx") : QStringLiteral(".pdf"));
    enregistre = co_await appareil.enregistrer(octets, nom);
  } catch (const std::exception&) {
    // A failure to compose, to draw or to write ends here with the same sentence; dire() also
    // clears the preparation flag.
    if (etat) etat->dire(texteEchecExport(), TmGenreAlerte::erreur);
    co_return;
  }
  // The project may have been closed while the file was being saved. The file stays, but nothing
  // is left to log the export in or to tell it to.
  if (!etat) co_return;
  if (enregistre) {
    // Logged only after enregistrer() has returned true, so an export that was not saved leaves no
    // entry in the method log.
    etat->noterExport(word);
    etat->dire(texteEnregistre());
  } else {
    // Nothing was saved, yet nothing failed: the preparation ends without any message.
    etat->terminer();
  }
}

}  // namespace rapport_page

}  // namespace tessamuro
