#include "features/accueil/modele_apercu_page.h"

#include "design/composant.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/entete.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/questionnaire/modeles_textes.h"
#include "l10n/app_localizations.h"
#include "questionnaire/types.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

QWidget* carteQuestion(const AppLocalizations& messages, const Question& q, int numero, const QString& langue) {
  auto* corps = new QWidget;
  auto* l = new QVBoxLayout(corps);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::serre);
  auto* entete = new QWidget;
  auto* rangee = new QHBoxLayout(entete);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(6);
  rangee->addWidget(new TmIcone(types::iconeType(q.type), 16, TmCouleur::onSurfaceVariant));
  rangee->addWidget(new TmTexte(QStringLiteral("Q%1 · %2").arg(numero).arg(types::nomType(messages, q.type)),
                                TmTypo::legende, TmCouleur::onSurfaceVariant),
                    1);
  l->addWidget(entete);
  l->addWidget(new TmTexte(modele::lireTexte(q.texte, langue), TmTypo::titreCarte, TmCouleur::onSurface));
  for (const auto& r : q.reponses)
    l->addWidget(
        new TmTexte(QStringLiteral("○ ") + modele::lireTexte(r.libelle, langue), TmTypo::corps, TmCouleur::onSurface));
  auto* carte = new TmCarte(corps);
  carte->setObjectName(QStringLiteral("question-%1").arg(numero));
  return carte;
}

}  // namespace

ModeleApercuPage::ModeleApercuPage(const ModelePret& modeleChoisi, std::function<void(bool)> fermer, QWidget* parent)
    : QWidget(parent), modele_(modeleChoisi), fermer_(std::move(fermer)) {
  compact_ = compactPour(width());
  construire();
}

void ModeleApercuPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool compact = compactPour(width());
  if (compact == compact_) return;
  compact_ = compact;
  if (barre_) barre_->setCompact(compact_);
  if (colonne_)
    colonne_->layout()->setContentsMargins(compact_ ? TmEcart::normal : TmEcart::large,
                                           compact_ ? TmEcart::normal : TmEcart::large,
                                           compact_ ? TmEcart::normal : TmEcart::large, TmEcart::large);
}

void ModeleApercuPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

void ModeleApercuPage::construire() {
  const AppLocalizations& m = AppLocalizations::of();
  const auto [titre, description] = modeles_textes::nomModeleQuestionnaire(m, modele_, m.localeName());
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  barre_ = new TmBarreHaute(titre);
  barre_->setCompact(compact_);
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), m.apercuRetour());
  retour->setAction([this] { fermer_(false); });
  barre_->setDebut(retour);
  page->addWidget(barre_);
  page->addWidget(defilement(modele_.construire(titre), description), 1);
  ajouterBarreUtiliser(page);
}

QScrollArea* ModeleApercuPage::defilement(const Questionnaire& q, const QString& description) {
  const AppLocalizations& m = AppLocalizations::of();
  const QString langue = m.localeName();
  auto* defilement = new QScrollArea;
  defilementTransparent(defilement);
  auto* contenu = new QWidget;
  auto* centrage = new QHBoxLayout(contenu);
  centrage->setContentsMargins(0, 0, 0, 0);
  colonne_ = new QWidget;
  colonne_->setMaximumWidth(720);
  auto* col = new QVBoxLayout(colonne_);
  const int marge = compact_ ? TmEcart::normal : TmEcart::large;
  col->setContentsMargins(marge, marge, marge, TmEcart::large);
  col->setSpacing(TmEcart::moyen);
  col->addWidget(new TmTexte(description, TmTypo::corps, TmCouleur::onSurfaceVariant));
  int numero = 0;
  for (const auto& s : q.sections) {
    auto* titreSection = new TmTexte(modele::lireTexte(s.titre, langue), TmTypo::titreSection, TmCouleur::primary);
    titreSection->setEntete(true);
    col->addWidget(titreSection);
    for (const auto& question : s.questions) col->addWidget(carteQuestion(m, question, ++numero, langue));
  }
  col->addStretch(1);
  centrage->addWidget(colonne_, 1, Qt::AlignTop | Qt::AlignHCenter);
  defilement->setWidget(contenu);
  // setWidget fills the page with the palette; the theme's background shows through.
  contenu->setAutoFillBackground(false);
  return defilement;
}

void ModeleApercuPage::ajouterBarreUtiliser(QVBoxLayout* page) {
  auto* bas = new QFrame;
  bas->setObjectName(QStringLiteral("barre-utiliser"));
  bas->setFrameShape(QFrame::NoFrame);
  auto* ligne = new QFrame;
  ligne->setFrameShape(QFrame::HLine);
  ligne->setFixedHeight(1);
  page->addWidget(ligne);
  auto* rangeeBas = new QHBoxLayout(bas);
  rangeeBas->setContentsMargins(TmEcart::normal, TmEcart::moyen, TmEcart::normal, TmEcart::moyen);
  auto* utiliser = new TmBouton(AppLocalizations::of().utiliserModele(), TmGenreBouton::principal);
  utiliser->setObjectName(QStringLiteral("utiliser-modele"));
  utiliser->setIcone(QStringLiteral("check"));
  utiliser->setPleineLargeur(true);
  utiliser->setMaximumWidth(600);
  utiliser->setAction([this] { fermer_(true); });
  rangeeBas->addStretch(0);
  rangeeBas->addWidget(utiliser, 1);
  rangeeBas->addStretch(0);
  page->addWidget(bas);
}

}  // namespace tessamuro
