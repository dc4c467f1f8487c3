/*
 * Builds a project's card from its summary alone, without touching the project file. The functions
 * of `carte_projet` turn the summary into words, states and numbers and create no widget, which
 * keeps the display rules apart from the layout. The helpers after them wrap these values in rows,
 * and the constructor stacks the rows from header to foot inside a `TmCarte` that carries the
 * opening action. Texts and marks are set once, at construction, from the summary received.
 */
#include "features/accueil/carte_projet.h"

#include "design/carte.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/partage/partage_page.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include <map>

namespace tessamuro {

namespace {

// The step indicator says what the step text already says: screen readers skip it.
class PasMuet : public TmPas {
 public:
  using TmPas::TmPas;
  QAccessible::Role roleSemantique() const override { return QAccessible::NoRole; }
};

}  // namespace

namespace carte_projet {

// The order matters: step n is read at position n - 1, and the "of 5" in `texteEtape` counts on
// five names.
QStringList nomsEtapes() {
  return {texteIu("Questionnaire", "Questionnaire"), texteIu("Collecte", "Collection"), texteIu("Données", "Data"),
          texteIu("Analyse", "Analysis"), texteIu("Rapport", "Report")};
}

// Both instants are brought into the same zone before their dates are compared. A change at 23:50
// seen at 00:10 is one calendar day apart and reads "Yesterday, 23:50", although only twenty
// minutes have passed.
QString dateLisible(const QDateTime& date, const QDateTime& maintenant, const QTimeZone& zone) {
  // Month names follow the application's language, not the system's.
  const QLocale locale(AppLocalizations::of().francais() ? QLocale::French : QLocale::English);
  const QDateTime d = date.toTimeZone(zone);
  const QDateTime n = maintenant.toTimeZone(zone);
  // Calendar days, not 24-hour spans: a day of 23 or 25 hours still counts one.
  const qint64 jours = d.date().daysTo(n.date());
  const QString heure = d.time().toString(QStringLiteral("HH:mm"));
  // A date ahead of `maintenant` gives a negative number of days, matches neither test and is
  // written out as a plain date.
  if (jours == 0) return texteIu("Aujourd'hui, ", "Today, ") + heure;
  if (jours == 1) return texteIu("Hier, ", "Yesterday, ") + heure;
  // The year is left out only when it is the current one: 31 December seen on 2 January shows its
  // year, but seen on 1 January it was caught above as "Yesterday".
  if (d.date().year() == n.date().year()) return locale.toString(d.date(), texteIu("d MMMM", "MMMM d"));
  return locale.toString(d.date(), texteIu("d MMMM yyyy", "MMMM d, yyyy"));
}

// The order of the tests sets the priority: a project marked completed shows as such even if some
// steps are unfinished, and the count is made only when neither of the first two cases applies.
Voyant voyant(const ResumeProjet& p) {
  if (p.termine) return {TmEtatVoyant::termine, texteIu("Projet terminé", "Project completed")};
  if (p.toutFini()) return {TmEtatVoyant::fini, texteIu("Toutes les étapes sont finies", "All steps are finished")};
  int k = 0;
  // Counts the steps not done: true, true, false, false, true gives k = 2. A single one has its
  // own sentence, for the singular.
  for (bool fait : p.etapes) k += fait ? 0 : 1;
  if (k == 1) return {TmEtatVoyant::enCours, texteIu("En cours : 1 étape à finir", "In progress: 1 step to finish")};
  return {TmEtatVoyant::enCours, texteIu("En cours : %1 étapes à finir", "In progress: %1 steps to finish").arg(k)};
}

// Looks at the respondents, not at `etapes`: the first one moves the card from step 1 to step 2,
// and the result is never higher.
int numeroEtape(const ResumeProjet& p) { return p.nombreRepondants >= 1 ? 2 : 1; }

QString texteEtape(const ResumeProjet& p) {
  const int n = numeroEtape(p);
  // Steps are numbered from 1 and the list from 0. With 12 respondents, n is 2 and the text reads
  // "Step 2 of 5: Collection".
  return texteIu("Étape %1 sur 5 : %2", "Step %1 of 5: %2").arg(n).arg(nomsEtapes().at(n - 1));
}

// The first case that fits wins. With 50 expected and none received the line already reads "0 of
// 50 responses"; with no target it gives the number received; with neither it falls back to the
// number of questions and adds that the project is a draft.
QString ligneChiffres(const ResumeProjet& p) {
  const qint64 r = p.nombreRepondants, e = p.reponsesAttendues, q = p.nombreQuestions;
  if (e >= 1) return texteIu("%1 réponses sur %2", "%1 of %2 responses").arg(r).arg(e);
  if (r >= 1) return r == 1 ? texteIu("1 réponse", "1 response") : texteIu("%1 réponses", "%1 responses").arg(r);
  QString questions = q == 0   ? texteIu("Aucune question", "No question")
                      : q == 1 ? QStringLiteral("1 question")
                               : QStringLiteral("%1 questions").arg(q);
  return questions + texteIu(", brouillon", ", draft");
}

EtiquetteRole etiquetteRole(const QString& nom) {
  static const std::map<Role, TmGenreEtiquette> genres{{Role::proprietaire, TmGenreEtiquette::marque},
                                                       {Role::analyste, TmGenreEtiquette::accent},
                                                       {Role::gestionnaire, TmGenreEtiquette::accent},
                                                       {Role::enqueteur, TmGenreEtiquette::succes},
                                                       {Role::lecteur, TmGenreEtiquette::neutre}};
  const Role r = role::lire(nom);
  // `at` throws for a role missing from the table, so a new role needs its entry above.
  return {partage_page::nomRole(r), partage_page::iconeRole(r), genres.at(r)};
}

}  // namespace carte_projet

namespace {

using namespace carte_projet;

// The light, the name, the pin and lock marks, the menu.
QHBoxLayout* enteteCarte(const ResumeProjet& projet, std::function<QList<TmEntreeMenu>()> menu) {
  // The layout is created without a parent; adding it to the card's column hands over the layout
  // and its widgets.
  auto* entete = new QHBoxLayout;
  entete->setSpacing(TmEcart::petit);
  const Voyant v = voyant(projet);
  auto* lumiere = new TmVoyant(v.etat, v.texte);
  // The light shows a state without words, so its text is also given as a tooltip.
  lumiere->setToolTip(v.texte);
  entete->addWidget(lumiere, 0, Qt::AlignVCenter);
  auto* nom = new TmTexte(projet.nom, TmTypo::titre, TmCouleur::onSurface);
  nom->setObjectName(QStringLiteral("nom-projet"));
  nom->setLignesMax(2);
  // The stretch gives the name all the width left over, which keeps the marks and the menu at the
  // right edge.
  entete->addWidget(nom, 1);
  if (projet.epingle) {
    auto* epingle = new TmIcone(QStringLiteral("push_pin"), 20, TmCouleur::primary);
    epingle->setObjectName(QStringLiteral("epingle"));
    epingle->setToolTip(texteIu("Ne plus épingler", "Unpin"));
    entete->addWidget(epingle, 0, Qt::AlignVCenter);
  }
  if (projet.verrouille) {
    auto* verrou = new TmIcone(QStringLiteral("lock"), 20, TmCouleur::onSurfaceVariant);
    verrou->setObjectName(QStringLiteral("verrou"));
    verrou->setToolTip(texteIu("Retirer le code", "Remove the code"));
    entete->addWidget(verrou, 0, Qt::AlignVCenter);
  }
  auto* options = new TmMenu(texteIu("Options du projet", "Project options"), std::move(menu));
  options->setObjectName(QStringLiteral("menu-projet"));
  entete->addWidget(options, 0, Qt::AlignVCenter);
  return entete;
}

// The current step, in words and as a step indicator.
QVBoxLayout* etapeCarte(const ResumeProjet& projet) {
  auto* etape = new QVBoxLayout;
  etape->setSpacing(TmEcart::serre);
  auto* texte = new TmTexte(texteEtape(projet), TmTypo::corpsFort, TmCouleur::onSurface);
  texte->setObjectName(QStringLiteral("etape"));
  etape->addWidget(texte);
  auto* pas = new PasMuet(numeroEtape(projet), QString());
  pas->setObjectName(QStringLiteral("pas"));
  etape->addWidget(pas);
  return etape;
}

// The figures, with the progress towards the expected responses.
QVBoxLayout* chiffresCarte(const ResumeProjet& projet) {
  auto* chiffres = new QVBoxLayout;
  chiffres->setSpacing(TmEcart::serre);
  auto* ligne = new TmTexte(ligneChiffres(projet), TmTypo::corps, TmCouleur::onSurfaceVariant);
  ligne->setObjectName(QStringLiteral("chiffres"));
  chiffres->addWidget(ligne);
  // Without an expected number there is no bar, and no division by zero.
  if (projet.reponsesAttendues >= 1) {
    // Converted before dividing: 12 of 50 gives 0.24, where whole numbers would give 0. The ratio
    // goes above 1 when more responses came in than expected.
    auto* barre = new TmProgression(double(projet.nombreRepondants) / double(projet.reponsesAttendues));
    barre->setObjectName(QStringLiteral("progression"));
    chiffres->addWidget(barre);
  }
  return chiffres;
}

// The user's role in a shared project, and the mark of a protected one.
void ajouterEtiquettes(QVBoxLayout* colonne, const ResumeProjet& projet) {
  // The tags are added straight to the column, so a project with neither leaves no empty row or
  // extra spacing.
  if (!projet.monRole.isEmpty()) {
    const EtiquetteRole r = etiquetteRole(projet.monRole);
    auto* tag = new TmEtiquette(r.nom, r.genre);
    tag->setIcone(r.icone);
    tag->setObjectName(QStringLiteral("role-projet"));
    colonne->addWidget(tag, 0, Qt::AlignLeft);
  }
  // This tag depends on `chiffre` alone; the opening code and the protection against deletion are
  // separate fields and do not make it appear.
  if (projet.chiffre) {
    auto* tag = new TmEtiquette(texteIu("Protégé", "Protected"), TmGenreEtiquette::neutre);
    tag->setIcone(QStringLiteral("lock_outline"));
    tag->setObjectName(QStringLiteral("protege"));
    colonne->addWidget(tag, 0, Qt::AlignLeft);
  }
}

// Where the project is kept, and when it last changed.
QHBoxLayout* piedCarte(const ResumeProjet& projet, bool compact) {
  auto* pied = new QHBoxLayout;
  pied->setSpacing(TmEcart::petit);
  auto* appareil = new TmEtiquette(texteIu("Sur cet appareil", "On this device"), TmGenreEtiquette::neutre);
  // `compact` changes the icon only; the words stay the same.
  appareil->setIcone(compact ? QStringLiteral("smartphone") : QStringLiteral("computer"));
  pied->addWidget(appareil, 0, Qt::AlignVCenter);
  auto* date = new TmTexte(dateLisible(projet.modifieLe), TmTypo::legende, TmCouleur::onSurfaceVariant);
  date->setObjectName(QStringLiteral("date"));
  date->setLignesMax(1);
  date->setAlignement(Qt::AlignRight | Qt::AlignVCenter);
  // The date takes the remaining width and is aligned right, so it ends at the card's edge.
  pied->addWidget(date, 1);
  return pied;
}

}  // namespace

// Wraps a ready-made list in a function and delegates to the other constructor. The list is
// copied, so its entries stay as they were when the card was made.
CarteProjet::CarteProjet(const ResumeProjet& projet, bool compact, std::function<void()> ouvrir,
                         const QList<TmEntreeMenu>& menu, QWidget* parent)
    : CarteProjet(projet, compact, std::move(ouvrir), [menu] { return menu; }, parent) {}

CarteProjet::CarteProjet(const ResumeProjet& projet, bool compact, std::function<void()> ouvrir,
                         std::function<QList<TmEntreeMenu>()> menu, QWidget* parent)
    : QWidget(parent), projet_(projet) {
  // The path in the object name sets apart cards of projects that share a name.
  setObjectName(QStringLiteral("carte-") + projet.chemin);
  auto* contenu = new QWidget;
  auto* colonne = new QVBoxLayout(contenu);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::moyen);
  colonne->addLayout(enteteCarte(projet, std::move(menu)));
  colonne->addLayout(etapeCarte(projet));
  colonne->addLayout(chiffresCarte(projet));
  ajouterEtiquettes(colonne, projet);
  colonne->addLayout(piedCarte(projet, compact));

  carte_ = new TmCarte(contenu);
  carte_->setNom(projet.nom);
  carte_->setAction(std::move(ouvrir));
  // This outer layout has no margins, so the card fills the whole widget.
  auto* disposition = new QVBoxLayout(this);
  disposition->setContentsMargins(0, 0, 0, 0);
  disposition->addWidget(carte_);
}

}  // namespace tessamuro
