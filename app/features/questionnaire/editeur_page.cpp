#include "features/questionnaire/editeur_page.h"

#include "design/bouton.h"
#include "design/carte.h"
#include "design/composant.h"
#include "design/disposition.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "design/zones.h"
#include "features/questionnaire/editeur_filtre.h"
#include "features/questionnaire/editeur_presentation.h"
#include "features/questionnaire/editeur_question.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

using editeur_page::ajouter;
using editeur_page::colonne;
using disposition::aGauche;
using disposition::couche;

struct Ligne {
  QString texte;
  bool active = false;
  bool forte = false;
  bool alerte = false;
  Action onTap;
  QString nom;
};

// One row of the outline: one line of text, tinted when it is what the view shows.
QWidget* ligne(const Ligne& l) {
  TmDecor decor;
  decor.rayon = 6;
  if (l.active) decor.fond = TmCouleur::primaryContainer;
  auto* zone = new TmZoneTactile(decor, Qt::Horizontal);
  zone->setObjectName(l.nom);
  zone->disposition()->setContentsMargins(TmEcart::moyen, 6, TmEcart::petit, 6);
  zone->disposition()->setSpacing(TmEcart::petit);
  zone->setMinimumHeight(36);
  auto* texte = new TmTexte(l.texte, l.forte || l.active ? TmTypo::corpsFort : TmTypo::corps,
                            l.active ? TmCouleur::onPrimaryContainer : TmCouleur::onSurface);
  texte->setLignesMax(1);
  zone->ajouter(texte, 1, Qt::AlignVCenter);
  if (l.alerte) zone->ajouter(new TmIcone(QStringLiteral("warning_amber"), 16, TmCouleur::avertissement), 0,
                              Qt::AlignVCenter);
  zone->setNom(l.texte);
  zone->setSelectionne(l.active);
  if (l.active) zone->setCouleurEtat(TmCouleur::onPrimaryContainer);
  zone->setAction(l.onTap);
  return zone;
}

// The fold control of a section card: one button that also tells whether
// the card is unfolded.
class Pliage : public TmZoneTactile {
 public:
  explicit Pliage(bool deplie) : TmZoneTactile(TmDecor{.rayon = 6}, Qt::Horizontal), deplie_(deplie) {}
  bool deplie() const { return deplie_; }

  void etatSemantique(QAccessible::State& etat) const override {
    TmZoneTactile::etatSemantique(etat);
    etat.expandable = true;
    etat.expanded = deplie_;
    etat.collapsed = !deplie_;
  }

 private:
  bool deplie_;
};

int nombreDansSection(const std::vector<QuestionPlacee>& placees, int index) {
  return int(std::count_if(placees.cbegin(), placees.cend(),
                           [index](const QuestionPlacee& p) { return p.indexSection == index; }));
}

}  // namespace

// --- The outline ---------------------------------------------------------------------

PlanQuestionnaire::PlanQuestionnaire(EditeurEtat& etat, QWidget* parent) : VueEditeur(etat, parent) {
  setObjectName(QStringLiteral("plan"));
  reconstruire();
}

QWidget* PlanQuestionnaire::construire() {
  EditeurEtat& e = etat();
  const AppLocalizations& m = AppLocalizations::of();
  auto* bloc = colonne(TmEcart::minime);

  auto* entete = new QWidget;
  auto* le = new QHBoxLayout(entete);
  le->setContentsMargins(0, 0, 0, TmEcart::serre);
  le->setSpacing(TmEcart::petit);
  auto* titre = new TmTexte(m.editeurPlan(), TmTypo::corpsFort, TmCouleur::onSurface);
  titre->setEntete(true);
  le->addWidget(titre, 1, Qt::AlignVCenter);
  auto* nouvelle = new TmBoutonIcone(QStringLiteral("add"), m.editeurAjouterSection());
  nouvelle->setObjectName(QStringLiteral("plan-ajouter-section"));
  nouvelle->setAction([&e] { e.ajouterSection(); });
  le->addWidget(nouvelle);
  ajouter(bloc, entete);

  auto montrer = [&e](int index) { return [&e, index] { e.montrerSection(index); }; };
  ajouter(bloc, ligne({m.editeurToutesSections(), e.sectionCourante == EditeurEtat::toutesLesSections, true, false,
                       montrer(EditeurEtat::toutesLesSections), QStringLiteral("plan-toutes")}));
  ajouter(bloc, ligne({m.editeurPresentation(), e.sectionCourante == EditeurEtat::presentation, true, false,
                       montrer(EditeurEtat::presentation), QStringLiteral("plan-presentation")}));

  const auto placees = e.questionnaire.questionsPlacees();
  for (int i = 0; i < int(e.questionnaire.sections.size()); ++i) {
    const QString sid = e.questionnaire.sections[i].id;
    const bool ouverteIci = std::any_of(placees.cbegin(), placees.cend(), [&](const QuestionPlacee& p) {
      return p.indexSection == i && e.questionOuverte == p.question->id;
    });
    couche(bloc)->addSpacing(TmEcart::petit);
    ajouter(bloc, ligne({editeur_page::titreSection(e, i), e.sectionCourante == i && !ouverteIci, true, false,
                         [&e, sid] {
                           const int index = indexSectionParId(e, sid);
                           if (index >= 0) e.montrerSection(index);
                         },
                         QStringLiteral("plan-section-") + sid}));
    for (const QuestionPlacee& p : placees) {
      if (p.indexSection != i) continue;
      const QString qid = p.question->id;
      ajouter(bloc, ligne({QStringLiteral("Q%1 ").arg(p.numero) + modele::lireTexte(p.question->texte, e.langue),
                           e.sectionCourante == i && e.questionOuverte == qid, false, !e.pointsDe(p.question).empty(),
                           [&e, qid] {
                             if (Question* q = questionParId(e, qid)) e.ouvrir(*q);
                           },
                           QStringLiteral("plan-question-") + qid}));
    }
  }
  return bloc;
}

// --- All sections --------------------------------------------------------------------

ToutesSections::ToutesSections(EditeurEtat& etat, bool compacte, OuvrirQuestion ouvrirQuestion, Action apercu,
                               Action imprimer, QWidget* parent)
    : VueEditeur(etat, parent),
      compacte_(compacte),
      ouvrirQuestion_(std::move(ouvrirQuestion)),
      apercu_(std::move(apercu)),
      imprimer_(std::move(imprimer)) {
  setObjectName(QStringLiteral("toutes-sections"));
  reconstruire();
}

QWidget* ToutesSections::construire() {
  EditeurEtat& e = etat();
  const AppLocalizations& m = AppLocalizations::of();
  auto* bloc = colonne(TmEcart::moyen);

  auto* titres = colonne(TmEcart::minime);
  auto* titre = new TmTexte(m.editeurToutesSections(), TmTypo::titre, TmCouleur::onSurface);
  titre->setEntete(true);
  ajouter(titres, titre);
  auto* nombre = new TmTexte(m.editeurNombreQuestions(e.questionnaire.nombreQuestions()), TmTypo::legende,
                             TmCouleur::onSurfaceVariant);
  nombre->setObjectName(QStringLiteral("nombre-questions"));
  ajouter(titres, nombre);
  const bool toutDeplie = e.toutDeplie();
  auto* tout = new TmBouton(toutDeplie ? m.editeurToutReplier() : m.editeurToutDeplier(), TmGenreBouton::secondaire);
  tout->setIcone(toutDeplie ? QStringLiteral("unfold_less") : QStringLiteral("unfold_more"));
  tout->setObjectName(QStringLiteral("tout-deplier"));
  if (!e.questionnaire.sections.empty()) tout->setAction([&e] { e.basculerTout(); });
  ajouter(bloc, editeur_page::rangeeRepliable(titres, tout));

  for (int i = 0; i < int(e.questionnaire.sections.size()); ++i) ajouter(bloc, section(i));

  if (apercu_ || imprimer_) {
    QList<QWidget*> boutons;
    if (apercu_) {
      auto* b = new TmBouton(m.editeurApercu(), TmGenreBouton::secondaire);
      b->setIcone(QStringLiteral("visibility"));
      b->setObjectName(QStringLiteral("apercu"));
      b->setAction(apercu_);
      boutons << b;
    }
    if (imprimer_) {
      auto* b = new TmBouton(m.editeurPdfAImprimer(), TmGenreBouton::secondaire);
      b->setIcone(QStringLiteral("picture_as_pdf"));
      b->setObjectName(QStringLiteral("imprimer"));
      b->setAction(imprimer_);
      boutons << b;
    }
    ajouter(bloc, editeur_page::rangeeFlux(TmEcart::moyen, TmEcart::petit, boutons));
  }
  couche(bloc)->addStretch(1);
  return bloc;
}

QWidget* ToutesSections::section(int index) {
  EditeurEtat& e = etat();
  const AppLocalizations& m = AppLocalizations::of();
  const Section& s = e.questionnaire.sections[index];
  const QString sid = s.id;
  const QString intitule = editeur_page::titreSection(e, index);
  const bool deplie = e.estDepliee(s);
  const auto placees = e.questionnaire.questionsPlacees();
  auto* corps = colonne(TmEcart::petit);

  auto* pli = new Pliage(deplie);
  pli->setObjectName(QStringLiteral("deplier-") + sid);
  pli->setMinimumHeight(48);
  pli->disposition()->setContentsMargins(TmEcart::serre, TmEcart::serre, TmEcart::petit, TmEcart::serre);
  pli->disposition()->setSpacing(TmEcart::petit);
  pli->ajouter(new TmIcone(deplie ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 24,
                           TmCouleur::onSurfaceVariant),
               0, Qt::AlignVCenter);
  auto* textes = new QVBoxLayout;
  textes->setSpacing(TmEcart::minime);
  auto* titre = new TmTexte(intitule, TmTypo::corpsFort, TmCouleur::onSurface);
  textes->addWidget(titre);
  textes->addWidget(new TmTexte(m.editeurNombreQuestions(nombreDansSection(placees, index)), TmTypo::legende,
                                TmCouleur::onSurfaceVariant));
  auto* cadreTextes = new QWidget;
  cadreTextes->setLayout(textes);
  for (auto* t : cadreTextes->findChildren<TmTexte*>()) t->setMuet(true);
  pli->ajouter(cadreTextes, 1, Qt::AlignVCenter);
  pli->setNom(deplie ? m.editeurCacherQuestions(intitule) : m.editeurMontrerQuestions(intitule));
  pli->setAction([&e, sid] {
    if (Section* s = sectionParId(e, sid)) e.basculerDepliee(*s);
  });
  ajouter(corps, editeur_page::rangeeRepliable(
                     pli, editeur_page::rangee({boutonVerrou(e, s, intitule), menuSection(e, s, intitule)},
                                               TmEcart::serre),
                     120));

  if (deplie) {
    for (const QuestionPlacee& p : placees) {
      if (p.indexSection != index) continue;
      const QString qid = p.question->id;
      ajouter(corps, carteQuestion(e, p, [this, qid] { ouvrir(qid); }));
    }
    if (!s.verrouillee) {
      auto* ici = new TmBouton(m.editeurAjouterQuestionIci(), TmGenreBouton::discret);
      ici->setIcone(QStringLiteral("add"));
      ici->setObjectName(QStringLiteral("ajouter-ici-") + sid);
      ici->setAction([this, sid] { ajouterIci(sid); });
      ajouter(corps, aGauche(ici));
    }
  }
  auto* carte = new TmCarte(corps);
  carte->setObjectName(QStringLiteral("section-") + sid);
  return carte;
}

void ToutesSections::ouvrir(const QString& questionId) {
  EditeurEtat& e = etat();
  Question* q = questionParId(e, questionId);
  if (!q) return;
  if (e.estVerrouillee(q)) editeur_page::direSectionVerrouillee(this);
  else if (compacte_ && ouvrirQuestion_) ouvrirQuestion_(questionId);
  else e.ouvrir(*q);
}

void ToutesSections::ajouterIci(const QString& sectionId) {
  EditeurEtat& e = etat();
  Section* s = sectionParId(e, sectionId);
  if (!s) return;
  const QString qid = e.ajouterQuestion(s)->id;
  // The compact layout stays on all sections and edits the question on its own page.
  if (compacte_ && ouvrirQuestion_) {
    e.montrerSection(EditeurEtat::toutesLesSections);
    ouvrirQuestion_(qid);
  }
}

// --- The current view ---------------------------------------------------------------

VueCourante::VueCourante(EditeurEtat& etat, bool compacte, OuvrirQuestion ouvrirQuestion, Action apercu,
                         Action imprimer, QWidget* parent)
    : QWidget(parent),
      etat_(etat),
      compacte_(compacte),
      ouvrirQuestion_(std::move(ouvrirQuestion)),
      apercu_(std::move(apercu)),
      imprimer_(std::move(imprimer)) {
  setObjectName(QStringLiteral("vue-courante"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  jeton_ = etat_.ecouter([this] { suivre(); });
  suivre();
}

VueCourante::~VueCourante() { etat_.nePlusEcouter(jeton_); }

void VueCourante::suivre() {
  const int s = etat_.sectionCourante;
  enum { presentation = 1, toutes, section };
  const int genre = s == EditeurEtat::presentation ? presentation
                    : s == EditeurEtat::toutesLesSections ? toutes
                                                          : section;
  if (vue_ && genre == genre_) return;
  genre_ = genre;
  QWidget* nouvelle = nullptr;
  const OuvrirQuestion ouvrir = compacte_ ? ouvrirQuestion_ : OuvrirQuestion{};
  if (genre == presentation) nouvelle = new Presentation(etat_);
  else if (genre == toutes) nouvelle = new ToutesSections(etat_, compacte_, ouvrir, apercu_, imprimer_);
  else nouvelle = new ContenuSection(etat_, compacte_, ouvrir);
  // The old view may be the one whose button asked for the change: it goes
  // once the current event is over.
  if (vue_) {
    layout()->removeWidget(vue_);
    vue_->hide();
    vue_->deleteLater();
  }
  const bool remplace = vue_ != nullptr;
  vue_ = nouvelle;
  layout()->addWidget(vue_);
  // Shown at the offset of the view it replaces: once laid out, the pane
  // goes to the question opened (from the outline, or a card of all sections).
  if (auto* contenu = qobject_cast<ContenuSection*>(vue_); contenu && remplace)
    QMetaObject::invokeMethod(contenu, &ContenuSection::montrerOuverte, Qt::QueuedConnection);
}

// --- Desktop layout -----------------------------------------------------------------

EditeurBureau::EditeurBureau(EditeurEtat& etat, Parametres p, QWidget* parent) : QWidget(parent), etat_(etat) {
  setObjectName(QStringLiteral("editeur-bureau"));
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  auto* vuePlan = new PlanQuestionnaire(etat);
  vuePlan->setSansFond(true);
  auto* plan = new TmVolet(vuePlan, 232, true);
  plan->setObjectName(QStringLiteral("volet-plan"));
  l->addWidget(plan);

  auto* defilement = new QScrollArea;
  defilement->setObjectName(QStringLiteral("defilement-vue"));
  defilement->setWidgetResizable(true);
  defilement->setFrameShape(QFrame::NoFrame);
  // The view wraps its rows to its width: it never scrolls sideways.
  defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* cadre = colonne(0);
  couche(cadre)->setContentsMargins(TmEcart::large, TmEcart::normal, TmEcart::large, TmEcart::normal);
  courante_ = new VueCourante(etat, false, {}, std::move(p.apercu), std::move(p.imprimer));
  ajouter(cadre, courante_);
  couche(cadre)->addStretch(1);
  defilement->setWidget(cadre);
  defilementTransparent(defilement);
  l->addWidget(defilement, 1);

  if (p.avecPoints) {
    auto* liste = new ListePoints(etat);
    liste->setSansFond(true);
    auto* points = new TmVolet(liste, 280, false);
    points->setObjectName(QStringLiteral("volet-points"));
    l->addWidget(points);
  }
}

void EditeurBureau::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), TmTheme::de(this).fond()); }

// --- Compact layout -----------------------------------------------------------------

namespace {

// The chooser's last entry: never a view, it appends a section.
constexpr int choixAjouterSection = -2;

// The top of the compact layout: the findings card and the section chooser.
class EnteteCompacte : public VueEditeur {
 public:
  EnteteCompacte(EditeurEtat& etat, Action ouvrirPoints) : VueEditeur(etat), ouvrirPoints_(std::move(ouvrirPoints)) {
    reconstruire();
  }

 protected:
  QWidget* construire() override {
    EditeurEtat& e = etat();
    const AppLocalizations& m = AppLocalizations::of();
    auto* bloc = colonne(TmEcart::moyen);
    if (!e.points.empty()) {
      const QString compte = m.editeurPointsAVerifier(qint64(e.points.size()));
      auto* rangee = new QWidget;
      auto* lr = new QHBoxLayout(rangee);
      lr->setContentsMargins(0, 0, 0, 0);
      lr->setSpacing(TmEcart::moyen);
      lr->addWidget(new TmIcone(QStringLiteral("warning_amber"), 20, TmCouleur::avertissement));
      auto* texte = new TmTexte(compte, TmTypo::corpsFort, TmCouleur::onSurface);
      texte->setMuet(true);
      lr->addWidget(texte, 1);
      lr->addWidget(new TmIcone(QStringLiteral("chevron_right"), 20, TmCouleur::onSurfaceVariant));
      auto* carte = new TmCarte(rangee);
      carte->setObjectName(QStringLiteral("carte-points"));
      carte->setNom(compte);
      carte->setAction(ouvrirPoints_);
      ajouter(bloc, carte);
    }
    auto* choix = new TmSelecteur(m.editeurSection());
    choix->setObjectName(QStringLiteral("choix-section"));
    choix->setLibelleAuDessus(false);
    choix->setAccessibleName(m.editeurSection());
    QList<TmOption> options;
    options << TmOption::de(EditeurEtat::toutesLesSections, m.editeurToutesSections(), "view_agenda");
    options << TmOption::de(EditeurEtat::presentation, m.editeurPresentation());
    for (int i = 0; i < int(e.questionnaire.sections.size()); ++i)
      options << TmOption::de(i, editeur_page::titreSection(e, i));
    options << TmOption::de(choixAjouterSection, m.editeurAjouterSection(), "add");
    choix->setOptions(options);
    choix->setValeur(e.sectionCourante);
    choix->setSurChangement([&e](const QVariant& v) {
      const int valeur = v.toInt();
      if (valeur == choixAjouterSection) e.ajouterSection();
      else e.montrerSection(valeur);
    });
    ajouter(bloc, choix);
    return bloc;
  }

 private:
  Action ouvrirPoints_;
};

}  // namespace

EditeurCompact::EditeurCompact(EditeurEtat& etat, Parametres p, QWidget* parent)
    : QWidget(parent), etat_(etat), p_(std::move(p)) {
  setObjectName(QStringLiteral("editeur-compact"));
  const AppLocalizations& m = AppLocalizations::of();
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);

  auto* defilement = new QScrollArea;
  defilement->setObjectName(QStringLiteral("defilement-vue"));
  defilement->setWidgetResizable(true);
  defilement->setFrameShape(QFrame::NoFrame);
  defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* cadre = colonne(TmEcart::moyen, TmEcart::normal);
  ajouter(cadre, new EnteteCompacte(etat, p_.ouvrirPoints));
  courante_ = new VueCourante(etat, true, p_.ouvrirQuestion, p_.apercu, p_.imprimer);
  ajouter(cadre, courante_);
  couche(cadre)->addStretch(1);
  defilement->setWidget(cadre);
  defilementTransparent(defilement);
  l->addWidget(defilement, 1);

  if (p_.avecBarre) {
    auto* boite = new TmBoite(TmDecor{.fond = TmCouleur::surface, .traitHaut = TmCouleur::outlineVariant},
                              Qt::Horizontal);
    boite->setObjectName(QStringLiteral("barre-ajout"));
    boite->disposition()->setContentsMargins(TmEcart::normal, TmEcart::moyen, TmEcart::normal, TmEcart::moyen);
    boite->disposition()->setSpacing(TmEcart::petit);
    auto* question = new TmBouton(m.editeurAjouterQuestion(), TmGenreBouton::secondaire);
    question->setIcone(QStringLiteral("add"));
    question->setPleineLargeur(true);
    question->setObjectName(QStringLiteral("barre-ajouter-question"));
    question->setAction([this] { editeur_page::ajouterQuestionCompacte(this, etat_, p_.ouvrirQuestion); });
    boite->disposition()->addWidget(question, 1);
    auto* banque = new TmBoutonIcone(QStringLiteral("bookmarks"), m.editeurDepuisBanque());
    banque->setObjectName(QStringLiteral("barre-depuis-banque"));
    banque->setAction([this] { editeur_page::ajouterDepuisLaBanque(this, etat_, p_.ouvrirQuestion); });
    boite->disposition()->addWidget(banque);
    barre_ = boite;
    l->addWidget(barre_);
  }
  jeton_ = etat_.ecouter([this] { suivre(); });
  suivre();
}

EditeurCompact::~EditeurCompact() { etat_.nePlusEcouter(jeton_); }

void EditeurCompact::suivre() {
  if (barre_) barre_->setVisible(etat_.sectionCourante != EditeurEtat::presentation);
}

void EditeurCompact::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), TmTheme::de(this).fond()); }

// --- Adding from the compact layout ---------------------------------------------------

QString editeur_page::ajouterQuestionCompacte(QWidget* contexte, EditeurEtat& etat,
                                              const OuvrirQuestion& ouvrirQuestion) {
  const auto& sections = etat.questionnaire.sections;
  const int courante = etat.sectionCourante;
  const Section* cible = nullptr;
  if (courante == EditeurEtat::toutesLesSections) cible = sections.empty() ? nullptr : &sections.back();
  else if (courante >= 0 && courante < int(sections.size())) cible = &sections[courante];
  if (cible && cible->verrouillee) {
    direSectionVerrouillee(contexte);
    return {};
  }
  const QString id = etat.ajouterQuestion()->id;
  if (ouvrirQuestion) ouvrirQuestion(id);
  return id;
}

QString editeur_page::ajouterDepuisLaBanque(QWidget* contexte, EditeurEtat& etat, const OuvrirQuestion& ouvrirQuestion) {
  // The copy goes in even in a locked section; the opener then tells the lock.
  const Question* copie = banque_page::choisirDansLaBanque(contexte, etat);
  if (!copie) return {};
  const QString id = copie->id;
  if (ouvrirQuestion) ouvrirQuestion(id);
  return id;
}

}  // namespace tessamuro
