/*
 * Builds the quality-control screen of a project: the interviewers with their area and target, the
 * flagged interviews, a random draw for back-checks, and the dialog that edits one assignment.
 * lire() loads the data, computes resultat_ and ends with a rebuild; construireCorps() then makes
 * the sections afresh from the members. Saving an assignment goes through lire() again, while a
 * draw changes tires_ and erreurNombre_ and rebuilds. The sections dereference resultat_ freely,
 * because construireCorps() shows an alert in their place when it is missing. Labels and input
 * checks are free functions that touch no widget.
 */
#include "features/collecte/qualite_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_ia.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/flux.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "design/zones.h"
#include "features/collecte/suivi_enqueteurs_page.h"
#include "features/echantillon/echantillon_commun.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

namespace ec = echantillon_commun;

// Upper limit in pixels, so that lines of text stay readable on a wide window; a narrower one
// shrinks the column.
constexpr int largeurColonne = 720;

// A whole number as typed, surrounding white space removed; none otherwise.
std::optional<qint64> entier(const QString& texte) {
  bool ok = false;
  // toLongLong gives 0 on failure, which is also a valid entry, so ok decides. Empty text, "12.5"
  // and a number beyond 64 bits fail; "-4" passes, so each caller checks its own range.
  const qint64 n = texte.trimmed().toLongLong(&ok);
  return ok ? std::optional(n) : std::nullopt;
}

// A separator drawn as the top border of a box one pixel high, placed above each interviewer and
// each flagged interview.
QWidget* filet() {
  auto* f = new TmBoite(TmDecor{.traitHaut = TmCouleur::outlineVariant});
  f->setFixedHeight(1);
  return f;
}

// Makes a titled card with its help text. `contenu` is an output: it receives the layout inside
// the card, to which the caller goes on adding rows after the card is built.
QWidget* section(const QString& titre, const QString& aide, const QString& nom, QVBoxLayout*& contenu) {
  auto* corps = disposition::colonne(TmEcart::moyen);
  contenu = disposition::couche(corps);
  contenu->addWidget(ec::_titre(titre));
  contenu->addWidget(ec::_aide(aide));
  auto* carte = new TmCarte(corps);
  carte->setObjectName(nom);
  carte->setStatut(TmStatut::aucun);
  return carte;
}

TmAlerte* information(const QString& texte, const QString& nom) {
  auto* a = new TmAlerte(texte, TmGenreAlerte::information);
  a->setObjectName(nom);
  return a;
}

}  // namespace

namespace qualite_page {

// `doublonDe` matters for Signal::doublon alone: with 12 the label ends in "n° 12", and without a
// value it stops after "n° ". The other signals ignore it, so a caller can pass it for each signal
// of an interview.
QString libelleSignal(Signal signal, std::optional<qint64> doublonDe) {
  switch (signal) {
    case Signal::dureeCourte:
      return texteIu("Trois fois plus court que la médiane", "Three times shorter than the median");
    case Signal::dureeLongue:
      return texteIu("Trois fois plus long que la médiane", "Three times longer than the median");
    case Signal::sansPosition:
      return texteIu("Sans position GPS", "No GPS position");
    case Signal::positionEloignee:
      return texteIu("Position à plus de 50 km des autres", "Position more than 50 km from the others");
    case Signal::notesIdentiques:
      return texteIu("La même note à toutes les échelles", "Same rating on every scale");
    case Signal::doublon:
      return texteIu("Mêmes réponses que le n° ", "Same answers as no. ") +
             (doublonDe ? QString::number(*doublonDe) : QString());
  }
  // Reached only by a value that matches no case. The switch has no default, which lets the
  // compiler warn when a new signal has no label.
  return {};
}

// Joins the known facts with " · " and leaves out an empty area and a zero refusal count. Area
// "Nord", 5 interviews, target 20, no refusal and no median give "Zone : Nord · 5 sur 20 · Durée
// médiane : inconnue".
QString ligneEnqueteur(const BilanEnqueteur& b) {
  QStringList parties;
  if (!b.affectation.zone.isEmpty()) parties << texteIu("Zone : ", "Area: ") + b.affectation.zone;
  // A target above 0 selects the "x sur y" form even before the first interview ("0 sur 20");
  // "Aucun entretien" is for an interviewer with neither target nor interview.
  if (b.affectation.objectif > 0)
    parties << QString::number(b.entretiens) + texteIu(" sur ", " of ") + QString::number(b.affectation.objectif);
  else if (b.entretiens == 0)
    parties << texteIu("Aucun entretien", "No interview");
  else
    parties << texteCompteIu(b.entretiens, "1 entretien", " entretiens", "1 interview", " interviews");
  if (b.refus > 0) parties << texteCompteIu(b.refus, "1 refus", " refus", "1 refusal", " refusals");
  parties << texteIu("Durée médiane : ", "Median length: ") +
                 (b.dureeMediane ? QString::number(suivi_enqueteurs_page::minutesAuMoinsUne(*b.dureeMediane)) +
                                       QStringLiteral(" min")
                                 : texteIu("inconnue", "unknown"));
  return parties.join(QStringLiteral(" · "));
}

// Accepts 1 up to `entretiens`, both included: with 12 interviews, "12" passes while "0", "13" and
// "abc" give none. With 0 interviews nothing passes. An accepted value therefore fits in an int.
std::optional<qint64> nombreATirer(const QString& texte, int entretiens) {
  const std::optional<qint64> n = entier(texte);
  if (!n || *n < 1 || *n > entretiens) return std::nullopt;
  return n;
}

// Returns the cleaned name and assignment, or the error texts by field. Both fields are checked
// before returning, so the user sees both mistakes at once. `nouveau` tells an addition from a
// change to an interviewer already listed.
std::expected<std::pair<QString, Affectation>, ErreursAffectation> valider(const SaisieAffectation& s, bool nouveau,
                                                                           const QSet<QString>& noms) {
  const QString nom = s.nom.trimmed();
  const QString objectif = s.objectif.trimmed();
  // An empty target becomes 0, the value for "no target", so it differs from unreadable text,
  // which leaves `cible` without a value and raises the error below.
  const std::optional<qint64> cible = objectif.isEmpty() ? std::optional<qint64>(0) : entier(objectif);
  ErreursAffectation e;
  // The duplicate test applies to additions only: when an existing interviewer is edited, their
  // own name is in `noms`. The comparison is exact, so "Awa" and "awa" count as two people.
  if (nom.isEmpty())
    e.nom = texteIu("Saisissez le nom de l'enquêteur.", "Enter the interviewer's name.");
  else if (nouveau && noms.contains(nom))
    e.nom = texteIu("Cet enquêteur est déjà dans la liste.", "This interviewer is already in the list.");
  if (!cible || *cible < 0)
    e.objectif = texteIu("Saisissez un nombre entier, ou laissez vide.", "Enter a whole number, or leave empty.");
  if (!e.nom.isEmpty() || !e.objectif.isEmpty()) return std::unexpected(e);
  // `*cible` holds a value here, since a missing one has set e.objectif and returned above. The
  // area may be empty.
  return std::pair{nom, Affectation{s.zone.trimmed(), *cible}};
}

}  // namespace qualite_page

// --- The assignment dialog -----------------------------------------------------------------------

AffectationDialogue::AffectationDialogue(const std::optional<QString>& nom, const Affectation& actuelle,
                                         QSet<QString> noms, QWidget* parent)
    : TmDialogue(nom ? texteIu("Affecter ", "Assign ") + *nom : texteIu("Ajouter un enquêteur", "Add an interviewer"),
                 nullptr, parent),
      nomDonne_(nom),
      noms_(std::move(noms)) {
  // `nom` chooses the mode. With a name, the dialog edits that interviewer and shows no name
  // field, so the name cannot be changed; without one, it adds an interviewer and asks for the
  // name.
  setObjectName(QStringLiteral("dialogue-affectation"));
  nom_ = new TmControleurTexte(nom.value_or(QString()), this);
  zone_ = new TmControleurTexte(actuelle.zone, this);
  // A target of 0 is shown as an empty field, the reverse of the conversion in
  // qualite_page::valider(), so saving an untouched dialog keeps "no target".
  objectif_ = new TmControleurTexte(actuelle.objectif > 0 ? QString::number(actuelle.objectif) : QString(), this);
  auto* corps = disposition::colonne(TmEcart::moyen);
  QVBoxLayout* c = disposition::couche(corps);
  // Adds a labelled field to the column and returns it, so that those which can show an error are
  // kept in a member. The area accepts any text and its field is not kept.
  auto champ = [&](const QString& libelle, TmControleurTexte* texte, const QString& aide, const QString& cle) {
    auto* ch = new TmChamp(libelle, texte);
    ch->setObjectName(cle);
    ch->setLibelleAuDessus(true);
    ch->setAide(aide);
    c->addWidget(ch);
    return ch;
  };
  if (!nom) {
    champNom_ = champ(texteIu("Nom de l'enquêteur", "Interviewer name"), nom_,
                      texteIu("Le même nom que celui saisi sur son téléphone.",
                              "The same name as the one entered on their phone."),
                      QStringLiteral("nom"));
    champNom_->setAutofocus(true);
  }
  champ(texteIu("Zone", "Area"), zone_,
        texteIu("Quartier, village ou secteur à couvrir.", "Neighbourhood, village or sector to cover."),
        QStringLiteral("zone"));
  champObjectif_ = champ(texteIu("Objectif d'entretiens", "Interview target"), objectif_,
                         texteIu("Laisser vide pour ne pas fixer d'objectif.", "Leave empty for no target."),
                         QStringLiteral("objectif"));
  champObjectif_->setNombre(true);
  // Validating from the target field takes the same path as the Save button, with the same checks.
  champObjectif_->setSurValidation([this](const QString&) { valider(); });
  setContenu(corps);
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([this] { reject(); });
  auto* enregistrer = new TmBouton(texteIu("Enregistrer", "Save"), TmGenreBouton::principal);
  enregistrer->setObjectName(QStringLiteral("enregistrer"));
  enregistrer->setAction([this] { valider(); });
  setActions({annuler, enregistrer});
}

void AffectationDialogue::valider() {
  // The qualified name is needed: a plain valider() would find this method. A given name takes
  // precedence over the controller's text, and its absence marks the entry as new.
  const auto r = qualite_page::valider({nomDonne_.value_or(nom_->texte()), zone_->texte(), objectif_->texte()},
                                       !nomDonne_, noms_);
  // Errors are set on each attempt, with empty text when a field is right, so a message from an
  // earlier attempt disappears once corrected.
  if (champNom_) champNom_->setErreur(r ? QString() : r.error().nom);
  champObjectif_->setErreur(r ? QString() : r.error().objectif);
  if (!r) return;
  // Stored before accept(), because QualitePage::affecter() reads the result once the dialog has
  // ended.
  resultat_ = *r;
  accept();
}

// --- The screen ----------------------------------------------------------------------------------

QualitePage::QualitePage(const QString& chemin, std::function<void()> avisIa, QWidget* parent)
    : PageFichier(chemin, parent), avisIa_(std::move(avisIa)) {
  setObjectName(QStringLiteral("page-qualite"));
  // Created once with the page and not with the field, so the typed number survives each rebuild
  // of the body. It and the header must exist before lire(), whose rebuild uses both.
  nombre_ = new TmControleurTexte(QString(), this);
  poserEntete(texteIu("Contrôle qualité", "Quality control"), [this] { retour(); });
  lire();
}

// Reads everything in one file operation, then replaces the members and recomputes. tires_ and
// erreurNombre_ are left alone, so a draw stays on screen after an assignment is saved.
void QualitePage::lire() {
  std::optional<Tableau> tableau;
  Affectations affectations;
  QList<Repondant> repondants;
  avecFichier([&](FichierProjet& f) {
    tableau = Tableau::lire(f);
    affectations = qualite::lireAffectations(f);
    repondants = f.repondants();
  });
  tableau_ = std::move(tableau);
  affectations_ = std::move(affectations);
  repondants_ = std::move(repondants);
  // Dropped first, so that a failed read cannot leave the figures of an earlier one on screen.
  // Without a table it stays empty and construireCorps() shows the error.
  resultat_.reset();
  if (tableau_) resultat_ = qualite::controler(*tableau_, affectations_, repondants_);
  reconstruire();
}

void QualitePage::tirer() {
  const int n = resultat_ ? resultat_->entretiens : 0;
  // Without a result, n is 0 and every number is refused. The test on tableau_ also covers the
  // dereference in the draw below.
  const std::optional<qint64> nombre = tableau_ ? qualite_page::nombreATirer(nombre_->texte(), n) : std::nullopt;
  if (!nombre) {
    // A refused entry removes the earlier draw, so its numbers do not stand beside an error
    // message. With 12 interviews, "13" gives "Saisissez un nombre entre 1 et 12."
    tires_.clear();
    erreurNombre_ = texteIu("Saisissez un nombre entre 1 et ", "Enter a number between 1 and ") + QString::number(n) +
                    QLatin1Char('.');
    reconstruire();
    return;
  }
  // Filled in a local: if the draw or its logging fails, tires_ keeps what it had.
  ContreEnquete tirage;
  // The numbers are shown only once the draw and its seed are in the method log.
  if (sansErreurFichier([&] { tirage = qualite::lancerContreEnquete(chemin_, *tableau_, *nombre); })) {
    tires_ = tirage.numeros;
    erreurNombre_.clear();
  }
  reconstruire();
}

// Adds an interviewer when `bilan` is none, otherwise edits the given one. The parameter is taken
// by value because the coroutine outlives the click that started it, and a reference could dangle
// across the wait.
QCoro::Task<> QualitePage::affecter(std::optional<BilanEnqueteur> bilan) {
  // An interviewer without a name cannot be told apart from the others.
  if (bilan && bilan->nom.isEmpty()) co_return;
  // Names already listed, for the dialog's duplicate check.
  QSet<QString> noms;
  if (resultat_)
    for (const BilanEnqueteur& b : std::as_const(resultat_->enqueteurs)) noms.insert(b.nom);
  std::optional<QString> nom;
  Affectation actuelle;
  if (bilan) {
    nom = bilan->nom;
    actuelle = bilan->affectation;
  }
  // The page may be destroyed while the dialog is open, and the dialog, its child, goes with it.
  // Both are therefore watched by a QPointer and tested after the wait.
  QPointer<QualitePage> moi(this);
  QPointer<AffectationDialogue> d = new AffectationDialogue(nom, actuelle, std::move(noms), this);
  const bool accepte = co_await TmDialogue::attendre(d.data());
  std::optional<std::pair<QString, Affectation>> choix;
  if (d) {
    // Copied out before the dialog is scheduled for deletion.
    choix = d->resultat();
    d->deleteLater();
  }
  // `moi` must be tested before any member is touched: the lines below use affectations_ and the
  // file.
  if (!accepte || !choix || !moi) co_return;
  // The change is made on a copy, so affectations_ still matches the project if the write fails.
  Affectations copie = affectations_;
  qualite::affecter(copie, choix->first, choix->second);
  if (!avecFichier([&](FichierProjet& f) { qualite::enregistrerAffectations(f, copie); })) {
    reconstruire();
    co_return;
  }
  // Reads back from the file and recomputes, so the summary lines and progress bars follow the new
  // target.
  lire();
}

// Builds the whole body from the current members and changes none of the data. The header is not
// part of it, so its subtitle and buttons are set again on each pass.
QWidget* QualitePage::construireCorps() {
  const int n = resultat_ ? resultat_->entretiens : 0;
  entete_->setCompact(!large_);
  entete_->setSousTitre(n == 0 ? texteIu("Aucun entretien reçu", "No interview received")
                               : texteCompteIu(n, "1 entretien reçu", " entretiens reçus", "1 interview received",
                                               " interviews received"));
  QList<QWidget*> actions;
  // An empty avisIa_ means that the caller offers no AI review, and the button is left out.
  if (avisIa_) {
    auto* avis = new TmBouton(texteIu("Avis de l'IA", "AI review"), TmGenreBouton::principal);
    avis->setObjectName(QStringLiteral("qualite-avis-ia"));
    avis->setIcone(QStringLiteral("auto_awesome"));
    avis->setAction(avisIa_);
    actions << avis;
  }
  entete_->setActions(actions);

  const int marge = large_ ? TmEcart::large : TmEcart::normal;
  auto* colonne = disposition::colonne(TmEcart::normal);
  colonne->setMaximumWidth(largeurColonne);
  QVBoxLayout* c = disposition::couche(colonne);
  // This test protects the three sections, which use resultat_ without checking it.
  if (erreur_ || !resultat_) {
    auto* alerte = new TmAlerte(texteIu("Les entretiens du projet n'ont pas pu être lus.",
                                        "The project's interviews could not be read."),
                                TmGenreAlerte::erreur);
    alerte->setObjectName(QStringLiteral("erreur"));
    c->addWidget(alerte);
  } else {
    c->addWidget(sectionEnqueteurs());
    c->addWidget(sectionControles());
    c->addWidget(sectionContreEnquete());
  }
  // Takes up the spare height, keeping the cards at the top with their natural size.
  c->addStretch(1);
  auto* defilement = disposition::colonneCentree(colonne, QMargins(marge, marge, marge, marge));
  defilement->setObjectName(QStringLiteral("corps"));
  return defilement;
}

QWidget* QualitePage::sectionEnqueteurs() {
  QVBoxLayout* c = nullptr;
  QWidget* carte = section(texteIu("Enquêteurs", "Interviewers"),
                           texteIu("Zone et objectif de chaque enquêteur, et où il en est. Le nom est celui saisi sur "
                                   "le téléphone au début des entretiens.",
                                   "Each interviewer's area and target, and how far they are. The name is the one "
                                   "entered on the phone at the start of interviews."),
                           QStringLiteral("section-enqueteurs"), c);
  if (resultat_->enqueteurs.isEmpty()) {
    auto* aucun = ec::_aide(texteIu("Aucun enquêteur pour l'instant.", "No interviewer yet."),
                            QStringLiteral("aucun-enqueteur"));
    c->addWidget(aucun);
  }
  for (const BilanEnqueteur& b : std::as_const(resultat_->enqueteurs)) {
    c->addWidget(filet());
    c->addWidget(blocEnqueteur(b));
  }
  auto* ajouter = new TmBouton(texteIu("Ajouter un enquêteur", "Add an interviewer"), TmGenreBouton::secondaire);
  ajouter->setObjectName(QStringLiteral("ajouter-enqueteur"));
  ajouter->setIcone(QStringLiteral("person_add"));
  // The returned task is not kept: QCoro starts it at once and lets it run to its end after the
  // Task object is gone.
  ajouter->setAction([this] { affecter(std::nullopt); });
  c->addWidget(disposition::aGauche(ajouter));
  return carte;
}

// One interviewer: name and summary on the left, the number of interviews to check and the edit
// button on the right, progress below. Interviews without a name share a block with a replacement
// title.
QWidget* QualitePage::blocEnqueteur(const BilanEnqueteur& b) {
  auto* bloc = disposition::colonne(TmEcart::petit);
  bloc->setObjectName(QStringLiteral("enqueteur-") + b.nom);
  QVBoxLayout* l = disposition::couche(bloc);
  auto* rangee = new QHBoxLayout;
  rangee->setSpacing(TmEcart::petit);
  auto* textes = disposition::colonne(TmEcart::minime);
  QVBoxLayout* t = disposition::couche(textes);
  auto* nom = new TmTexte(b.nom.isEmpty() ? texteIu("Entretiens sans nom d'enquêteur", "Interviews with no interviewer name")
                                          : b.nom,
                          TmTypo::corpsGras, TmCouleur::onSurface);
  nom->setObjectName(QStringLiteral("nom"));
  t->addWidget(nom);
  auto* ligne = new TmTexte(qualite_page::ligneEnqueteur(b), TmTypo::legendeLarge, TmCouleur::onSurfaceVariant);
  ligne->setObjectName(QStringLiteral("ligne"));
  t->addWidget(ligne);
  rangee->addWidget(textes, 1);
  if (b.aVerifier > 0) {
    auto* signales = new TmEtiquette(QString::number(b.aVerifier) + texteIu(" à vérifier", " to check"),
                                     TmGenreEtiquette::avertissement);
    signales->setObjectName(QStringLiteral("a-verifier"));
    signales->setIcone(QStringLiteral("flag"));
    rangee->addWidget(signales, 0, Qt::AlignVCenter);
  }
  // Same rule as in affecter(): a block without a name cannot be assigned, so it gets no button.
  if (!b.nom.isEmpty()) {
    auto* modifier = new TmBoutonIcone(QStringLiteral("edit"), texteIu("Affecter ", "Assign ") + b.nom);
    modifier->setObjectName(QStringLiteral("affecter"));
    modifier->setToolTip(modifier->nom());
    // `b` is captured by copy, since it refers to an element of resultat_, which lire() replaces.
    modifier->setAction([this, b] { affecter(b); });
    rangee->addWidget(modifier, 0, Qt::AlignVCenter);
  }
  l->addLayout(rangee);
  // A target of 0 would divide by zero, and there is no progress to show without one. The
  // conversion to double keeps the fraction: 5 of 20 gives 0.25, where whole numbers would give 0.
  if (b.affectation.objectif > 0) {
    auto* barre = new TmProgression(double(b.entretiens) / double(b.affectation.objectif));
    barre->setObjectName(QStringLiteral("progression"));
    l->addWidget(barre);
  }
  return bloc;
}

// One block for each flagged interview, with all its signals together; an interview with three
// signals appears once, with three labels.
QWidget* QualitePage::sectionControles() {
  QVBoxLayout* c = nullptr;
  QWidget* carte = section(texteIu("Entretiens à vérifier", "Interviews to check"),
                           texteIu("Ces signaux invitent à regarder l'entretien de plus près : ils ne prouvent pas une "
                                   "erreur, et rien n'est supprimé.",
                                   "These signals invite a closer look at the interview: they do not prove an error, "
                                   "and nothing is deleted."),
                           QStringLiteral("section-controles"), c);
  if (resultat_->controles.isEmpty())
    c->addWidget(information(texteIu("Aucun entretien n'est signalé.", "No interview is flagged."),
                             QStringLiteral("aucun-controle")));
  for (const Controle& k : std::as_const(resultat_->controles)) {
    c->addWidget(filet());
    auto* bloc = disposition::colonne(TmEcart::petit);
    bloc->setObjectName(QStringLiteral("controle-") + QString::number(k.repondant.numero));
    QVBoxLayout* l = disposition::couche(bloc);
    QString titre = texteIu("Entretien n° ", "Interview no. ") + QString::number(k.repondant.numero);
    if (!k.repondant.enqueteur.isEmpty()) titre += texteIu(", par ", ", by ") + k.repondant.enqueteur;
    auto* tete = new TmTexte(titre, TmTypo::corpsGras, TmCouleur::onSurface);
    tete->setObjectName(QStringLiteral("titre"));
    l->addWidget(tete);
    auto* signaux = new QWidget;
    // The labels wrap to the next line when the width runs out, which a plain horizontal layout
    // would not do.
    auto* flux = new TmFlux(signaux, TmEcart::petit, TmEcart::petit);
    for (Signal s : k.signaux) {
      auto* e = new TmEtiquette(qualite_page::libelleSignal(s, k.doublonDe), TmGenreEtiquette::avertissement);
      e->setObjectName(QStringLiteral("signal"));
      flux->addWidget(e);
    }
    l->addWidget(signaux);
    c->addWidget(bloc);
  }
  return carte;
}

QWidget* QualitePage::sectionContreEnquete() {
  QVBoxLayout* c = nullptr;
  QWidget* carte = section(texteIu("Contre-enquête", "Back-check"),
                           texteIu("Tirer au sort des entretiens reçus, pour retourner voir les personnes et vérifier "
                                   "quelques réponses.",
                                   "Draw received interviews at random, to go back to the people and check a few "
                                   "answers."),
                           QStringLiteral("section-contre-enquete"), c);
  // With nothing to draw from, the field and button are left out, since no number could be
  // accepted.
  if (resultat_->entretiens == 0) {
    c->addWidget(information(texteIu("Aucun entretien reçu à tirer.", "No received interview to draw."),
                             QStringLiteral("aucun-tirage")));
    return carte;
  }
  // The field is new at each rebuild but takes its text from nombre_ and its error from
  // erreurNombre_, which is how the outcome of tirer() reaches the screen.
  TmChamp* champ = ec::_champ(texteIu("Nombre d'entretiens", "Number of interviews"), nombre_,
                              QStringLiteral("nombre"), {}, erreurNombre_);
  auto* tirer = new TmBouton(texteIu("Tirer au sort", "Draw at random"), TmGenreBouton::principal);
  tirer->setObjectName(QStringLiteral("tirer"));
  tirer->setIcone(QStringLiteral("casino"));
  // `this->` is required: the local button has the same name and hides the method.
  tirer->setAction([this] { this->tirer(); });
  // Level with the field's box, under its label; on a narrow screen the
  // button wraps under the field.
  auto* place = disposition::colonne(0, {0, TmTypo::legendeForte.interligne() + TmEcart::serre, 0, 0});
  disposition::couche(place)->addWidget(tirer);
  QWidget* rangee = ec::rangee({champ, place});
  c->addWidget(rangee);
  // tires_ is empty before the first draw and after a refused number; the section then ends at the
  // button.
  if (tires_.isEmpty()) return carte;
  const qsizetype k = tires_.size();
  auto* titre = new TmTexte(k == 1 ? texteIu("Entretien tiré, par numéro :", "Interview drawn, by number:")
                                   : QString::number(k) + texteIu(" entretiens tirés, par numéro :",
                                                                  " interviews drawn, by number:"),
                            TmTypo::corpsFort, TmCouleur::onSurface);
  titre->setObjectName(QStringLiteral("tirage-titre"));
  c->addWidget(titre);
  QStringList numeros;
  for (qint64 n : std::as_const(tires_)) numeros << QString::number(n);
  auto* liste = new TmTexteRiche(numeros.join(QStringLiteral(", ")));
  liste->setObjectName(QStringLiteral("tirage-numeros"));
  c->addWidget(liste);
  // This statement holds because tirer() fills tires_ only after lancerContreEnquete() has
  // succeeded.
  c->addWidget(ec::_aide(texteIu("Ce tirage est inscrit au journal de méthode avec sa graine.",
                                 "This draw is written to the method log with its seed."),
                         QStringLiteral("tirage-aide")));
  return carte;
}

}  // namespace tessamuro
