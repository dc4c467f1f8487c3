#include "features/questionnaire/editeur_pieces.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_ia.h"
#include "design/dialogue.h"
#include "design/flux.h"
#include "design/formulaire.h"
#include "design/menus.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "questionnaire/types.h"
#include "serveur/ia.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tessamuro {

Question* questionParId(EditeurEtat& etat, const QString& id) {
  for (auto& s : etat.questionnaire.sections)
    for (auto& q : s.questions)
      if (q.id == id) return &q;
  return nullptr;
}

Section* sectionParId(EditeurEtat& etat, const QString& id) {
  for (auto& s : etat.questionnaire.sections)
    if (s.id == id) return &s;
  return nullptr;
}

int indexSectionParId(const EditeurEtat& etat, const QString& id) {
  const auto& ss = etat.questionnaire.sections;
  for (int i = 0; i < int(ss.size()); ++i)
    if (ss[i].id == id) return i;
  return -1;
}

QString editeur_page::titreSection(const EditeurEtat& etat, int indexSection) {
  QString titre;
  if (indexSection >= 0 && indexSection < int(etat.questionnaire.sections.size()))
    titre = modele::lireTexte(etat.questionnaire.sections[indexSection].titre, etat.langue).trimmed();
  if (titre.isEmpty()) titre = texteIu("Section sans titre", "Untitled section");
  return Questionnaire::lettreSection(indexSection) + QStringLiteral(". ") + titre;
}

namespace {

// A short message at the bottom of the window; a new one replaces it.
class MessageTransitoire : public TmSuivi<QWidget> {
 public:
  MessageTransitoire(const QString& texte, QWidget* fenetre) {
    setParent(fenetre);
    setObjectName(QStringLiteral("message-transitoire"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(TmEcart::normal, TmEcart::moyen, TmEcart::normal, TmEcart::moyen);
    texte_ = new TmTexte(texte, TmTypo::corps, TmCouleur::surface);
    l->addWidget(texte_);
    setAttribute(Qt::WA_StyledBackground);
    const int largeur = qMin(560, fenetre->width() - 32);
    texte_->setFixedWidth(largeur - 32);
    adjustSize();
    move((fenetre->width() - width()) / 2, fenetre->height() - height() - 24);
    QTimer::singleShot(4000, this, &QObject::deleteLater);
    show();
    raise();
  }
  QString texte() const { return texte_->texte(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(couleur(TmCouleur::onSurface));
    p.drawRoundedRect(rect(), 8, 8);
  }

 private:
  TmTexte* texte_;
};

}  // namespace

void editeur_page::direMessage(QWidget* contexte, const QString& texte) {
  QWidget* fenetre = contexte ? contexte->window() : nullptr;
  if (!fenetre) return;
  for (auto* ancien : fenetre->findChildren<QWidget*>(QStringLiteral("message-transitoire"), Qt::FindDirectChildrenOnly))
    delete ancien;
  new MessageTransitoire(texte, fenetre);
}

void editeur_page::direSectionVerrouillee(QWidget* contexte) {
  direMessage(contexte, texteIu("Section verrouillée : touchez le cadenas pour la modifier.",
                                "Locked section: tap the padlock to edit it."));
}

QWidget* editeur_page::colonne(int ecart, int marge) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(marge, marge, marge, marge);
  l->setSpacing(ecart);
  return w;
}

void editeur_page::ajouter(QWidget* colonne, QWidget* enfant) {
  if (enfant) static_cast<QVBoxLayout*>(colonne->layout())->addWidget(enfant);
}

QWidget* editeur_page::rangeeFlux(int ecart, int ecartLignes, const QList<QWidget*>& enfants) {
  auto* w = new QWidget;
  auto* flux = new TmFlux(w, ecart, ecartLignes);
  flux->setContentsMargins(0, 0, 0, 0);
  for (auto* e : enfants)
    if (e) flux->addWidget(e);
  return w;
}

QWidget* editeur_page::rangeeRepliable(QWidget* debut, QWidget* fin, int largeurMinDebut) {
  auto* w = new QWidget;
  auto* l = new TmRangeeRepliable(w, largeurMinDebut, TmEcart::petit, TmEcart::petit);
  l->setDebut(debut);
  if (fin) l->setFin(fin);
  QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  w->setSizePolicy(politique);
  return w;
}

QWidget* editeur_page::rangee(const QList<QWidget*>& enfants, int ecart) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(ecart);
  for (auto* e : enfants)
    if (e) l->addWidget(e, 0, Qt::AlignVCenter);
  w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  return w;
}

VueEditeur::VueEditeur(EditeurEtat& etat, QWidget* parent) : QWidget(parent), etat_(etat) {
  couche_ = new QVBoxLayout(this);
  couche_->setContentsMargins(0, 0, 0, 0);
  reemploi_ = new TmReconstruction(this, couche_, [this] { return construire(); });
  jeton_ = etat_.ecouter([this] { prevoir(); });
  prevoir();
}

VueEditeur::~VueEditeur() { etat_.nePlusEcouter(jeton_); }

void VueEditeur::paintEvent(QPaintEvent*) {
  if (sansFond_) return;
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

void VueEditeur::prevoir() { reemploi_->prevoir(); }

void VueEditeur::reconstruire() { reemploi_->reconstruire(); }

QWidget* menuSection(EditeurEtat& etat, const Section& section, const QString& intitule) {
  const int n = int(etat.questionnaire.sections.size());
  const int i = indexSectionParId(etat, section.id);
  if (section.verrouillee || n < 2 || i < 0) return nullptr;
  const QString id = section.id;
  auto deplacer = [&etat, id](int cible) {
    return [&etat, id, cible] {
      if (Section* s = sectionParId(etat, id)) etat.deplacerSection(s, cible);
    };
  };
  QList<TmEntreeMenu> entrees;
  if (i > 0) {
    entrees << TmEntreeMenu{"vertical_align_top", texteIu("Mettre tout en haut", "Move to the top"), deplacer(0)};
    entrees << TmEntreeMenu{"arrow_upward", texteIu("Monter d'un cran", "Move up"), deplacer(i - 1)};
  }
  if (i < n - 1) {
    entrees << TmEntreeMenu{"arrow_downward", texteIu("Descendre d'un cran", "Move down"), deplacer(i + 1)};
    entrees << TmEntreeMenu{"vertical_align_bottom", texteIu("Mettre tout en bas", "Move to the bottom"),
                            deplacer(n - 1)};
  }
  auto* menu = new TmMenu(texteIu("Déplacer ", "Move ") + intitule, entrees);
  menu->setObjectName(QStringLiteral("menu-section-") + section.id);
  return menu;
}

QString choisirNouvelleLangue(EditeurEtat& etat, QWidget* parent) {
  auto* contenu = new QWidget;
  auto* l = new QVBoxLayout(contenu);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::serre);
  l->addWidget(new TmTexte(texteIu("Chaque texte se traduit ensuite dans l'éditeur. Un texte non traduit reste "
                                   "dans la langue de rédaction.",
                                   "Each text is then translated in the editor. An untranslated text stays in "
                                   "the writing language."),
                           TmTypo::corps, TmCouleur::onSurfaceVariant));
  l->addSpacing(TmEcart::petit);
  auto* dialogue = new TmDialogue(texteIu("Ajouter une langue", "Add a language"), contenu, parent);
  dialogue->setObjectName(QStringLiteral("dialogue-langue"));
  QString choisie;
  for (const auto& langue : types::languesQuestionnaire()) {
    if (etat.questionnaire.langues.contains(langue.code)) continue;
    auto* b = new TmBouton(types::nomLangue(langue.code), TmGenreBouton::discret);
    b->setPleineLargeur(true);
    b->setObjectName(QStringLiteral("langue-") + langue.code);
    const QString code = langue.code;
    b->setAction([dialogue, &choisie, code] {
      choisie = code;
      dialogue->accept();
    });
    l->addWidget(b);
  }
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setAction([dialogue] { dialogue->reject(); });
  dialogue->setActions({annuler});
  dialogue->exec();
  delete dialogue;
  return choisie;
}

QWidget* choixLangue(EditeurEtat& etat) {
  auto* rangee = new QWidget;
  rangee->setObjectName(QStringLiteral("choix-langue"));
  auto* l = new QHBoxLayout(rangee);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::serre);
  const QStringList& langues = etat.questionnaire.langues;
  QStringList noms;
  for (const auto& code : langues) noms << types::nomLangue(code);
  auto* onglets = new TmOnglets(noms);
  onglets->setIndex(std::clamp(int(langues.indexOf(etat.langue)), 0, std::max(0, int(langues.size()) - 1)));
  onglets->setSurChoix([&etat](int i) {
    if (i >= 0 && i < etat.questionnaire.langues.size()) etat.choisirLangue(etat.questionnaire.langues[i]);
  });
  l->addWidget(onglets);
  if (!langues.isEmpty() && etat.langue != langues.first()) {
    const QString code = etat.langue;
    auto* retirer = new TmBoutonIcone(QStringLiteral("remove_circle_outline"),
                                      texteIu("Retirer la langue ", "Remove the language ") + types::nomLangue(code));
    retirer->setObjectName(QStringLiteral("retirer-langue"));
    retirer->setAction([&etat, code] { etat.retirerLangue(code); });
    l->addWidget(retirer);
  }
  auto* ajouter = new TmBoutonIcone(QStringLiteral("add"), texteIu("Ajouter une langue", "Add a language"));
  ajouter->setObjectName(QStringLiteral("ajouter-langue"));
  ajouter->setAction([&etat, ajouter] {
    const QString code = choisirNouvelleLangue(etat, ajouter->window());
    if (!code.isEmpty()) etat.ajouterLangue(code);
  });
  l->addWidget(ajouter);
  l->addStretch(1);
  return rangee;
}

namespace {

// Stores a typed text: a blank text removes the language's entry.
void ecrireTexte(EditeurEtat& etat, const std::function<CarteLangues*()>& acces, const QString& langue,
                 const QString& texte) {
  CarteLangues* t = acces();
  if (!t) return;
  if (texte.trimmed().isEmpty()) t->retirer(langue);
  else t->definir(langue, texte);
  etat.modifie();
}

TmChamp* creerChamp(EditeurEtat& etat, const ChampTraduit& c, const QString& nom) {
  const CarteLangues* textes = c.textes();
  const QString langue = etat.langue;
  auto* controleur = new TmControleurTexte(textes && textes->contient(langue) ? textes->texte(langue) : QString());
  auto* champ = new TmChamp(c.libelle, controleur);
  controleur->setParent(champ);
  champ->setObjectName(nom);
  champ->setLibelleAuDessus(c.libelleVisible);
  champ->setLignes(c.lignes);
  const QString premiere = etat.questionnaire.langueReference();
  const QString reference = textes ? modele::lireTexte(*textes, premiere).trimmed() : QString();
  if (langue != premiere && !reference.isEmpty())
    champ->setAide(modele::lireTexte(*textes, premiere));
  else if (!c.aide.isEmpty())
    champ->setAide(c.aide);
  auto acces = c.textes;
  champ->setSurChangement(
      [&etat, acces, langue](const QString& texte) { ecrireTexte(etat, acces, langue, texte); });
  return champ;
}

// The field with the AI writing button under it. A written text makes a new
// field (named with a counter) that starts from the stored text; the button
// stays, with what it shows.
class ChampRedige : public QWidget {
 public:
  ChampRedige(EditeurEtat& etat, const ChampTraduit& c) : etat_(etat), c_(c), langue_(etat.langue) {
    couche_ = new QVBoxLayout(this);
    couche_->setContentsMargins(0, 0, 0, 0);
    couche_->setSpacing(TmEcart::petit);
    champ_ = creerChamp(etat_, c_, nom());
    couche_->addWidget(champ_);
    auto acces = c_.textes;
    const QString langue = langue_;
    bouton_ = new BoutonRedaction(
        QStringLiteral("ia-") + c_.cle,
        [acces, langue] {
          const CarteLangues* t = acces();
          return t && t->contient(langue) ? t->texte(langue) : QString();
        },
        c_.rediger, [this](const QString& texte) { recevoir(texte); });
    couche_->addWidget(bouton_);
  }

  void setRedacteur(const Redacteur& rediger) {
    c_.rediger = rediger;
    bouton_->setRedacteur(rediger);
  }

 private:
  QString nom() const {
    QString n = c_.cle + QLatin1Char('-') + langue_;
    if (compteur_ > 0) n += QLatin1Char('-') + QString::number(compteur_);
    return n;
  }

  void recevoir(const QString& texte) {
    ecrireTexte(etat_, c_.textes, langue_, texte);
    ++compteur_;
    champ_->hide();
    champ_->deleteLater();
    champ_ = creerChamp(etat_, c_, nom());
    couche_->insertWidget(0, champ_);
  }

  EditeurEtat& etat_;
  ChampTraduit c_;
  QString langue_;
  int compteur_ = 0;
  QVBoxLayout* couche_;
  TmChamp* champ_;
  BoutonRedaction* bouton_;
};

}  // namespace

QString cleChampTraduit(const QString& cle, const QString& langue) { return cle + QLatin1Char('-') + langue; }

QWidget* champTraduit(EditeurEtat& etat, TmReconstruction& reemploi, const ChampTraduit& c) {
  const QString cle = cleChampTraduit(c.cle, etat.langue);
  if (!c.rediger) return reemploi.garder(cle, [&etat, c, cle] { return creerChamp(etat, c, cle); });
  auto* bloc = static_cast<ChampRedige*>(
      reemploi.garder(QStringLiteral("ia-") + cle, [&etat, c] { return new ChampRedige(etat, c); }));
  // The writer is made again at each build: it follows the edited language.
  bloc->setRedacteur(c.rediger);
  return bloc;
}

}  // namespace tessamuro
