#include "features/donnees/import_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/donnees.h"
#include "donnees/donnees_textes.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/page_donnees.h"
#include "l10n/app_localizations.h"
#include "l10n/elision.h"
#include "l10n/texte_iu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tessamuro {

namespace import_page {

QString titreColonne(const QString& entete, qsizetype index) {
  const QString titre = entete.trimmed();
  if (!titre.isEmpty()) return titre;
  return texteIu("Colonne ", "Column ") + QString::number(index + 1) + texteIu(", sans en-tête", ", no header");
}

QStringList exemples(const FichierLu& lu, qsizetype colonne) {
  QStringList vus;
  if (colonne < 0 || colonne >= lu.colonnes.size()) return vus;
  const ColonneValeurs& c = lu.colonnes[colonne];
  c.parcourir([&](qsizetype, const ColonneValeurs::Valeur& v) {
    const QString texte = c.texteDe(v);
    if (!vus.contains(texte)) vus.append(texte);
    return vus.size() < 3;
  });
  return vus;
}

QString phraseRefus(const QString& type, const QString& titre, qsizetype n) {
  const bool un = n == 1;
  const QString nombre = QString::number(n);
  if (type == u"nombre" || type == u"echelle")
    return un ? texteIu("1 valeur de la colonne ", "1 value in the column ") + titre +
                    texteIu(" n'est pas un nombre", " is not a number")
              : nombre + texteIu(" valeurs de la colonne ", " values in the column ") + titre +
                    texteIu(" ne sont pas des nombres", " are not numbers");
  if (type == u"date")
    return un ? texteIu("1 valeur de la colonne ", "1 value in the column ") + titre +
                    texteIu(" n'est pas une date", " is not a date")
              : nombre + texteIu(" valeurs de la colonne ", " values in the column ") + titre +
                    texteIu(" ne sont pas des dates", " are not dates");
  return un ? texteIu("1 valeur de la colonne ", "1 value in the column ") + titre +
                  texteIu(" ne correspond à aucune modalité", " matches no category")
            : nombre + texteIu(" valeurs de la colonne ", " values in the column ") + titre +
                  texteIu(" ne correspondent à aucune modalité", " match no category");
}

QString resume(const FichierLu& lu) {
  QString texte = AppLocalizations::of().importResume(lu.nombreLignes, lu.entetes.size());
  if (const qsizetype vides = importation::lignesVides(lu); vides > 0)
    texte += QStringLiteral(" · ") + texteCompteIu(vides, "1 ligne vide", " lignes vides", "1 empty row", " empty rows");
  return texte;
}

QString texteTitre(const FichierLu& lu) {
  const QString titre = lu.titre.trimmed();
  if (titre.isEmpty()) return {};
  return texteIu("Titre du fichier : « ", "File label: “") + titre + texteIu(" »", "”");
}

QString texteBouton(qsizetype lignes) {
  return texteIu("Importer ", "Import ") + texteCompteIu(lignes, "1 ligne", " lignes", "1 row", " rows");
}

QString texteImporte(qsizetype lignes, const QString& nomFichier) {
  const QString compte = texteCompteIu(lignes, "1 ligne importée", " lignes importées", "1 row imported from",
                                       " rows imported from");
  // The "de" goes with the file's name, which decides its elision.
  return compte + QLatin1Char(' ') + (AppLocalizations::of().francais() ? elision::de(nomFichier) : nomFichier) +
         QLatin1Char('.');
}

}  // namespace import_page

namespace {

// What one turn of the event loop may spend making or remaking cards.
constexpr qint64 budgetTourMs = 8;
// How long cards not laid out yet wait before they are judged again.
constexpr int repos = 80;

QString nomType(const QString& type) {
  if (type == u"nombre") return texteIu("Nombre", "Number");
  if (type == u"choix_unique") return texteIu("Modalités", "Categories");
  if (type == u"texte") return texteIu("Texte", "Text");
  if (type == u"date") return QStringLiteral("Date");
  return type;
}

// The name field and the kind choice: side by side on a card at least 560
// wide (the choice 240 wide, 12 apart), else the choice under the field.
class NomEtType : public QWidget {
 public:
  NomEtType(QWidget* champ, QWidget* choix) : champ_(champ), choix_(choix), grille_(new QGridLayout(this)) {
    grille_->setContentsMargins(0, 0, 0, 0);
    grille_->setHorizontalSpacing(TmEcart::moyen);
    grille_->setVerticalSpacing(TmEcart::moyen);
    disposer(true);
  }
  void disposer(bool large) {
    if (large == large_) return;
    large_ = large;
    grille_->removeWidget(champ_);
    grille_->removeWidget(choix_);
    grille_->addWidget(champ_, 0, 0, Qt::AlignTop);
    if (large) {
      choix_->setFixedWidth(240);
      grille_->addWidget(choix_, 0, 1, Qt::AlignTop);
      grille_->setColumnStretch(0, 1);
      grille_->setColumnStretch(1, 0);
    } else {
      choix_->setMinimumWidth(0);
      choix_->setMaximumWidth(QWIDGETSIZE_MAX);
      grille_->addWidget(choix_, 1, 0);
      grille_->setColumnStretch(1, 0);
    }
  }
  bool large() const { return *large_; }

 private:
  QWidget* champ_;
  QWidget* choix_;
  QGridLayout* grille_;
  std::optional<bool> large_;
};

// Holds the place of a card's name field and kind choice while the card is
// far from what is shown: the height they had, or the height such fields
// last had in that layout (wide or narrow), at the card's width.
class Reserve : public QWidget {
 public:
  Reserve(std::function<std::optional<int>(bool)> hauteurConnue, std::function<bool(int)> large, int hauteur)
      : hauteurConnue_(std::move(hauteurConnue)), large_(std::move(large)), hauteur_(hauteur) {
    setObjectName(QStringLiteral("reserve"));
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override { return hauteurConnue_(large_(largeur)).value_or(hauteur_); }
  QSize sizeHint() const override { return {0, heightForWidth(width())}; }
  QSize minimumSizeHint() const override { return {0, 0}; }

 private:
  std::function<std::optional<int>(bool)> hauteurConnue_;
  std::function<bool(int)> large_;
  int hauteur_;
};

// The bottom bar: the error, then the button at the end of the line; on a
// narrow page the error stands above the button, which keeps its width.
class BarreImport : public QWidget {
 public:
  BarreImport(QWidget* erreur, QWidget* bouton) : erreur_(erreur), rangee_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    rangee_->setContentsMargins(0, 0, 0, 0);
    rangee_->setSpacing(TmEcart::moyen);
    if (erreur) rangee_->addWidget(erreur, 1);
    else rangee_->addStretch(1);
    rangee_->addWidget(bouton, 0, Qt::AlignRight | Qt::AlignVCenter);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (erreur_) rangee_->setDirection(width() < largeurUneLigne ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  }

 private:
  static constexpr int largeurUneLigne = 560;
  QWidget* erreur_;
  QBoxLayout* rangee_;
};

}  // namespace

// The card of one column: its switch, its examples and, when imported, what
// it becomes in the project.
class ImportPage::Carte : public TmCarte {
 public:
  static constexpr int largeurLarge = 560;

  Carte(ImportPage& page, qsizetype index) : page_(page), index_(index) {
    setObjectName(QStringLiteral("carte-%1").arg(index + 1));
    setStatut(TmStatut::aucun);
    const Colonne& c = page.colonnes_[index];
    const QString titre = import_page::titreColonne(c.detectee.entete, index);
    auto* contenu = new QWidget;
    colonne_ = new QVBoxLayout(contenu);
    colonne_->setContentsMargins(0, 0, 0, 0);
    colonne_->setSpacing(TmEcart::petit);
    interrupteur_ = new TmInterrupteur(texteIu("Importer la colonne « ", "Import the column “") + titre +
                                           texteIu(" »", "”"),
                                       c.importer);
    interrupteur_->setObjectName(QStringLiteral("importer"));
    interrupteur_->setSurChangement([this](bool v) { page_.basculer(index_, v); });
    colonne_->addWidget(interrupteur_);
    const QStringList exemples = import_page::exemples(page.lu_, index);
    auto* texte = new TmTexte(exemples.isEmpty() ? texteIu("Colonne vide", "Empty column")
                                                 : texteIu("Exemples : ", "Examples: ") +
                                                       exemples.join(QStringLiteral(" · ")),
                              TmTypo::legende, TmCouleur::onSurfaceVariant);
    texte->setObjectName(QStringLiteral("exemples"));
    texte->setLignesMax(2);
    colonne_->addWidget(texte);
    setEnfant(contenu);
    construirePartie();
  }

  void actualiser() {
    interrupteur_->setValeur(page_.colonnes_[index_].importer);
    construirePartie();
  }
  NomEtType* nomEtType() const { return nomEtType_; }

  // Far from what is shown, the card keeps its switch and examples, and its
  // name field and kind choice give way to a stand-in of their height: they
  // weigh most (a drop-down keeps its whole list hidden with it), and a
  // wide file would otherwise keep thousands of them. They are made again,
  // from the column's record, before the card comes into sight.
  bool proche() const { return proche_; }
  void setProche(bool proche) {
    if (proche == proche_) return;
    if (!proche && nomEtType_) {
      // Only a card laid out gives its place.
      if (!testAttribute(Qt::WA_Resized) || !nomEtType_->isVisible() || nomEtType_->height() <= 0) return;
      // The height its arrangement asks for: a card just made at another
      // width may not have been laid out again since it changed arrangement.
      page_.hauteursChamps_[nomEtType_->large() ? 1 : 0] = nomEtType_->sizeHint().height();
    }
    proche_ = proche;
    construirePartie();
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    TmCarte::resizeEvent(e);
    if (nomEtType_) nomEtType_->disposer(width() >= largeurLarge);
  }

 private:
  enum class Partie { aucune, complete, champs, reserve };

  Partie partieVoulue() const {
    const Colonne& c = page_.colonnes_[index_];
    if (!c.importer) return Partie::aucune;
    if (c.detectee.existante) return Partie::complete;
    return proche_ ? Partie::champs : Partie::reserve;
  }

  bool large(int largeurContenu) const {
    const QMargins m = layout()->contentsMargins();
    return largeurContenu + m.left() + m.right() >= largeurLarge;
  }

  // What the column becomes, made again only when the switch changes or the
  // card nears or leaves what is shown.
  void construirePartie() {
    const Colonne& c = page_.colonnes_[index_];
    const Partie voulue = partieVoulue();
    if (voulue == partieFaite_) return;
    const int hauteur = partie_ ? partie_->height() : 0;
    delete partie_;
    partie_ = nullptr;
    nomEtType_ = nullptr;
    partieFaite_ = voulue;
    if (voulue == Partie::aucune) return;
    if (voulue == Partie::reserve) {
      partie_ = new Reserve([this](bool large) { return page_.hauteursChamps_[large ? 1 : 0]; },
                            [this](int largeur) { return large(largeur); }, hauteur);
      ajouterPartie();
      return;
    }
    if (const auto& v = c.detectee.existante) {
      auto* texte = new TmTexte(texteIu("Complète la variable « ", "Adds to the variable “") + v->nom +
                                    texteIu(" » du projet.", "” of the project."),
                                TmTypo::corps, TmCouleur::onSurface);
      texte->setObjectName(QStringLiteral("complete"));
      partie_ = texte;
    } else {
      auto* champ = new TmChampLibre(texteIu("Nom de la variable", "Variable name"), c.nom);
      champ->setObjectName(QStringLiteral("nom"));
      champ->setLibelleAuDessus(true);
      champ->setSurChangement([this](const QString& nom) { page_.renommer(index_, nom); });
      auto* choix = new TmSelecteur(QStringLiteral("Type"));
      choix->setObjectName(QStringLiteral("type"));
      choix->setLibelleAuDessus(true);
      QList<TmOption> options;
      for (const QString& t : ImportPage::types()) options.append(TmOption::de(t, nomType(t)));
      choix->setOptions(options);
      choix->setValeur(c.type);
      choix->setSurChangement([this](const QVariant& v) { page_.changerType(index_, v.toString()); });
      nomEtType_ = new NomEtType(champ, choix);
      nomEtType_->disposer(width() >= largeurLarge);
      partie_ = nomEtType_;
    }
    ajouterPartie();
  }

  // Shown at once rather than on a later turn, so that a change of many
  // cards held by the page is laid out once.
  void ajouterPartie() {
    colonne_->addWidget(partie_);
    if (isVisible()) partie_->show();
  }

  ImportPage& page_;
  qsizetype index_;
  QVBoxLayout* colonne_;
  TmInterrupteur* interrupteur_;
  QWidget* partie_ = nullptr;
  NomEtType* nomEtType_ = nullptr;
  Partie partieFaite_ = Partie::aucune;
  bool proche_ = true;
};

const QStringList& ImportPage::types() {
  static const QStringList t = {QStringLiteral("nombre"), QStringLiteral("choix_unique"), QStringLiteral("texte"),
                                QStringLiteral("date")};
  return t;
}

importation::ChoixColonne ImportPage::choix(const Colonne& c) {
  return {c.importer, c.nom.trimmed(), c.type, c.detectee.libelle, c.detectee.existante};
}

QList<importation::ColonnePreparee> ImportPage::preparer(const FichierLu& lu,
                                                         const QList<importation::ColonneDetectee>& colonnes) {
  QList<importation::ColonnePreparee> preparees;
  preparees.reserve(colonnes.size());
  for (qsizetype j = 0; j < colonnes.size(); ++j) {
    const auto& d = colonnes[j];
    preparees.append(importation::preparerColonne(lu, j, choix({d, true, d.nom, d.type})));
  }
  return preparees;
}

ImportPage::ImportPage(DonneesEtat& etat, const QString& nomFichier, const QByteArray& octets, FichierLu lu,
                       const QList<importation::ColonneDetectee>& colonnes,
                       std::optional<QList<importation::ColonnePreparee>> preparees, QWidget* parent)
    : QWidget(parent), etat_(etat), nomFichier_(nomFichier), octets_(octets), lu_(std::move(lu)) {
  setObjectName(QStringLiteral("page-import"));
  for (const auto& d : colonnes) colonnes_.append({d, true, d.nom, d.type});
  if (preparees && preparees->size() == colonnes_.size()) preparees_ = std::move(*preparees);
  else preparees_ = preparer(lu_, colonnes);

  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  cadre_ = new PageDonnees(nomFichier_);
  cadre_->setSousTitre(import_page::resume(lu_));
  connect(cadre_, &PageDonnees::retour, this, [this] { emit fermee(false); });
  l->addWidget(cadre_);

  if (const QString titre = import_page::texteTitre(lu_); !titre.isEmpty()) {
    auto* texte = new TmTexte(titre, TmTypo::corps, TmCouleur::onSurface);
    texte->setObjectName(QStringLiteral("titre-fichier"));
    texte->setLignesMax(2);
    cadre_->ajouter(texte);
  }
  auto* aide = donnees_dialogues::aide(texteIu(
      "Vérifiez le nom et le type proposés pour chaque colonne. Le fichier d'origine reste intact.",
      "Check the name and the type suggested for each column. The original file stays intact."));
  aide->setObjectName(QStringLiteral("aide"));
  cadre_->ajouter(aide);
  avertissements_ = new QWidget;
  avertissements_->setObjectName(QStringLiteral("avertissements"));
  auto* la = new QVBoxLayout(avertissements_);
  la->setContentsMargins(0, 0, 0, 0);
  la->setSpacing(TmEcart::moyen);
  cadre_->ajouter(avertissements_);
  ajouterCartes();
  // The other cards come as the reader nears the end of those made, a few on
  // each later turn of the event loop; moving the focus past the last one
  // scrolls to it, which asks for the next.
  QScrollBar* barre = cadre_->defilement()->verticalScrollBar();
  connect(barre, &QScrollBar::valueChanged, this, &ImportPage::demanderCartes);
  connect(barre, &QScrollBar::rangeChanged, this, &ImportPage::demanderCartes);
  connect(barre, &QScrollBar::valueChanged, this, &ImportPage::demanderSuivi);
  connect(barre, &QScrollBar::rangeChanged, this, &ImportPage::demanderSuivi);
  reprise_ = new QTimer(this);
  reprise_->setSingleShot(true);
  reprise_->setInterval(repos);
  connect(reprise_, &QTimer::timeout, this, &ImportPage::demanderSuivi);
  redessiner();
}

void ImportPage::ajouterCartes() {
  // About a screenful at 1920 by 1080 is made with the page (the next turn
  // makes more when the screen is taller); each later batch, on
  // its own turn of the event loop, stops once its cards have taken a few
  // milliseconds to make and show (at least one each turn), so that the
  // window is never held long however fast the reader goes down.
  constexpr qsizetype premieres = 5;
  constexpr qsizetype parTour = 16;
  const bool debut = cartes_.isEmpty();
  const qsizetype depuis = cartes_.size();
  const qsizetype fin = std::min(colonnes_.size(), depuis + (debut ? premieres : parTour));
  QElapsedTimer duree;
  duree.start();
  cadre_->modifier([&] {
    for (qsizetype j = depuis; j < fin; ++j) {
      if (!debut && j > depuis && duree.elapsed() >= budgetTourMs) break;
      auto* carte = new Carte(*this, j);
      cartes_.append(carte);
      paquetSuivant()->layout()->addWidget(carte);
      // Shown (and styled) now, within the turn's budget.
      if (isVisible()) carte->show();
    }
  });
}

QWidget* ImportPage::paquetSuivant() {
  // Cards go to the page in packets of 64: a change of one card lays out its
  // packet and the page's column of packets, never thousands of cards.
  constexpr int parPaquet = 64;
  if (!paquets_.isEmpty() && paquets_.back()->layout()->count() < parPaquet) return paquets_.back();
  auto* paquet = new QWidget;
  paquet->setObjectName(QStringLiteral("paquet"));
  auto* l = new QVBoxLayout(paquet);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);
  paquets_.append(paquet);
  cadre_->ajouter(paquet);
  if (isVisible()) paquet->show();
  return paquet;
}

int ImportPage::dessusDe(const QWidget* carte) const {
  return carte->mapTo(cadre_->defilement()->widget(), QPoint()).y();
}

void ImportPage::demanderSuivi() {
  if (suiviDemande_) return;
  suiviDemande_ = true;
  QTimer::singleShot(0, this, [this] {
    suiviDemande_ = false;
    suivreCartes();
  });
}

void ImportPage::suivreCartes() {
  const QScrollArea* zone = cadre_->defilement();
  const int haut = zone->verticalScrollBar()->value();
  const int ecran = std::max(1, zone->viewport()->height());
  const QWidget* focus = QApplication::focusWidget();
  bool attendus = false;
  QList<std::pair<Carte*, bool>> changements;
  for (Carte* c : cartes_) {
    // A card not laid out yet has no place to judge by (its packet may be
    // new): it waits for the next turn.
    if (!c->testAttribute(Qt::WA_Resized)) {
      attendus = true;
      continue;
    }
    // In the scrolled content's coordinates.
    const int dessus = dessusDe(c);
    const int dessous = dessus + c->height();
    // Made again two screens ahead, let go past four: going back and forth
    // over a screen does not make and let go of the same cards.
    if (dessous >= haut - 2 * ecran && dessus <= haut + 3 * ecran) {
      if (!c->proche()) changements.append({c, true});
    } else if ((dessous < haut - 4 * ecran || dessus > haut + 5 * ecran) && c->proche() &&
               !(focus && c->isAncestorOf(focus))) {
      changements.append({c, false});
    }
  }
  if (attendus) reprise_->start();
  if (changements.isEmpty()) return;
  // Letting go first (it is quick, and frees what the next ones take), then
  // the nearest; what the turn's budget leaves is done on the next.
  std::ranges::stable_sort(changements, {}, [this, haut](const auto& changement) {
    const Carte* c = changement.first;
    return std::pair(changement.second, std::abs(dessusDe(c) - haut));
  });
  QElapsedTimer duree;
  duree.start();
  qsizetype faits = 0;
  cadre_->modifier([&] {
    for (const auto& [carte, proche] : changements) {
      if (proche && faits > 0 && duree.elapsed() >= budgetTourMs) break;
      carte->setProche(proche);
      ++faits;
    }
  });
  if (faits < changements.size()) demanderSuivi();
}

void ImportPage::demanderCartes() {
  if (cartesDemandees_ || cartes_.size() >= colonnes_.size()) return;
  const QScrollArea* zone = cadre_->defilement();
  const QScrollBar* barre = zone->verticalScrollBar();
  // Less than a screenful made below what is shown.
  if (barre->maximum() - barre->value() > zone->viewport()->height()) return;
  cartesDemandees_ = true;
  QTimer::singleShot(0, this, [this] {
    cartesDemandees_ = false;
    ajouterCartes();
  });
}

const ImportPrepare& ImportPage::prepare() const {
  if (!prepare_) prepare_ = importation::assembler(lu_, preparees_);
  return *prepare_;
}

void ImportPage::changer(qsizetype colonne, const std::function<void(Colonne&)>& changement, bool convertir) {
  if (colonne < 0 || colonne >= colonnes_.size()) return;
  changement(colonnes_[colonne]);
  erreur_.reset();
  prepare_.reset();
  // What a column becomes depends on its own cells and choice only.
  importation::ColonnePreparee& preparee = preparees_[colonne];
  if (convertir) preparee = importation::preparerColonne(lu_, colonne, choix(colonnes_[colonne]));
  else if (preparee.importee && !preparee.colonne.variableId) preparee.colonne.nom = colonnes_[colonne].nom.trimmed();
  // Only this column's card shows the change; a card not made yet will be
  // made from the record.
  if (colonne < cartes_.size()) cartes_[colonne]->actualiser();
  redessiner();
}

void ImportPage::basculer(qsizetype colonne, bool importer) {
  changer(colonne, [importer](Colonne& c) { c.importer = importer; });
}

void ImportPage::renommer(qsizetype colonne, const QString& nom) {
  changer(colonne, [&nom](Colonne& c) { c.nom = nom; }, false);
}

void ImportPage::changerType(qsizetype colonne, const QString& type) {
  changer(colonne, [&type](Colonne& c) { c.type = type; });
}

void ImportPage::voirLignes(qsizetype colonne) {
  lignesVues_.insert(colonne);
  redessiner();
}

void ImportPage::redessiner() {
  auto* la = static_cast<QVBoxLayout*>(avertissements_->layout());
  // Later: the button that asked for this redraw may be among them.
  while (QLayoutItem* item = la->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  for (const qsizetype j : importation::ordreDesRefus(preparees_))
    la->addWidget(avertissement(j, preparees_[j].refus));
  avertissements_->setVisible(la->count() > 0);
  cadre_->setBarreBas(barreBas());
}

QWidget* ImportPage::avertissement(qsizetype colonne, const QList<qint32>& refus) {
  const Colonne& c = colonnes_[colonne];
  const QString type = c.detectee.existante ? c.detectee.existante->type : c.type;
  const QString titre = import_page::titreColonne(c.detectee.entete, colonne);
  auto* bloc = new QWidget;
  bloc->setObjectName(QStringLiteral("refus-%1").arg(colonne + 1));
  auto* l = new QVBoxLayout(bloc);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::serre);
  auto* alerte = new TmAlerte(texteIu("Elles seront importées comme valeurs manquantes.",
                                      "They will be imported as missing values."),
                              TmGenreAlerte::avertissement);
  alerte->setObjectName(QStringLiteral("alerte"));
  alerte->setTitre(import_page::phraseRefus(type, titre, refus.size()));
  l->addWidget(alerte);
  if (!lignesVues_.contains(colonne)) {
    auto* voir = new TmBouton(texteIu("Voir les lignes", "See the rows"), TmGenreBouton::discret);
    voir->setObjectName(QStringLiteral("voir-lignes"));
    voir->setAction([this, colonne] { voirLignes(colonne); });
    alerte->setActions({voir});
    return bloc;
  }
  auto* lignes = new QWidget;
  lignes->setObjectName(QStringLiteral("lignes"));
  auto* ll = new QVBoxLayout(lignes);
  ll->setContentsMargins(TmEcart::normal, 0, 0, 0);
  ll->setSpacing(TmEcart::serre);
  l->addWidget(lignes);
  constexpr qsizetype montrees = 5;
  for (const ValeurRefusee& v : importation::valeursRefusees(lu_, colonne, refus, montrees)) {
    auto* ligne = new TmTexte(texteIu("Ligne ", "Row ") + QString::number(v.ligne) + texteIu(" : ", ": ") + v.valeur,
                              TmTypo::corps, TmCouleur::onSurface);
    ligne->setObjectName(QStringLiteral("ligne-refusee"));
    ligne->setLignesMax(1);
    ll->addWidget(ligne);
  }
  if (const qsizetype reste = refus.size() - montrees; reste > 0) {
    auto* autres = new TmTexte(texteIu("et ", "and ") +
                                   texteCompteIu(reste, "1 autre ligne", " autres lignes", "1 more row", " more rows"),
                               TmTypo::corps, TmCouleur::onSurfaceVariant);
    autres->setObjectName(QStringLiteral("autres-lignes"));
    ll->addWidget(autres);
  }
  return bloc;
}

QWidget* ImportPage::barreBas() {
  // The import holds one row per data row of the file.
  auto* bouton = new TmBouton(import_page::texteBouton(lu_.nombreLignes), TmGenreBouton::principal);
  bouton->setObjectName(QStringLiteral("importer"));
  bouton->setIcone(QStringLiteral("upload_file"));
  bouton->setAction([this] { importer(); });
  TmAlerte* alerte = nullptr;
  if (erreur_) {
    alerte = new TmAlerte(*erreur_, TmGenreAlerte::erreur);
    alerte->setObjectName(QStringLiteral("erreur"));
  }
  return new BarreImport(alerte, bouton);
}

void ImportPage::importer() {
  if (std::ranges::none_of(preparees_, &importation::ColonnePreparee::importee)) {
    erreur_ = texteIu("Gardez au moins une colonne.", "Keep at least one column.");
    redessiner();
    return;
  }
  try {
    etat_.operer([this](Donnees& d) {
      QSet<QString> noms;
      for (const Colonne& c : colonnes_) {
        if (!c.importer || c.detectee.existante) continue;
        const QString nom = d.nomLibre(c.nom);
        if (noms.contains(nom)) throw ErreurDonnees(RaisonDonnees::nomPris, nom);
        noms.insert(nom);
      }
      d.importer(octets_, nomFichier_, prepare());
    });
  } catch (const ErreurDonnees& e) {
    erreur_ = donnees_textes::messageDonnees(AppLocalizations::of(), e);
    redessiner();
    return;
  } catch (const std::exception&) {
    erreur_ = texteIu("L'import n'a pas pu être enregistré. Réessayez.", "The import could not be saved. Try again.");
    redessiner();
    return;
  }
  etat_.ensuite([e = &etat_, texte = import_page::texteImporte(lu_.nombreLignes, nomFichier_)] { e->dire(texte); });
  emit fermee(true);
}

}  // namespace tessamuro
