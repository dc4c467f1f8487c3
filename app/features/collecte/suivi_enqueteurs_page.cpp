/*
 * Shows one day's interviews as a list of cards, with a map that can cover it. The page is a
 * stack: its first widget holds a lasting header and a scrolled body, and a map is added when a
 * card asks for one. The body is drawn from the days, the day shown, its rows and the gazetteer. A
 * tap on a chip or the gazetteer's arrival updates those fields first, then calls reconstruire(),
 * which replaces the body whole.
 */
#include "features/collecte/suivi_enqueteurs_page.h"

#include "design/bouton.h"
#include "design/carte.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/flux.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/donnees_textes.h"
#include "features/carte/carte_page.h"
#include "l10n/app_localizations.h"
#include "l10n/elision.h"
#include "l10n/texte_iu.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

namespace tessamuro {

namespace {

// A day's choice chip; a chosen chip stays chosen when tapped again.
class PuceJour : public TmBoutonChoix {
 public:
  PuceJour(const QString& texte, QWidget* parent = nullptr) : TmBoutonChoix(texte, QAccessible::RadioButton, parent) {}
  QSize sizeHint() const override {
    // Measured with the font paintEvent draws with, so both must change together. A text 40.2 px
    // wide gives 41 + 32 = 73 px, 16 on each side; rounding up keeps the last letter whole.
    return {int(std::ceil(QFontMetricsF(TmTypo::corpsMoyen.police()).horizontalAdvance(text()))) + 32, 36};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1 px outline covers whole pixels. The extra 2 px above and below leave
    // room for the focus ring: in a chip 36 high the frame runs from 2.5 to 33.5, the ring's
    // rectangle from 0.5 to 35.5.
    const QRectF cadre = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5);
    const QPainterPath forme = formeArrondie(cadre, 8);
    p.setPen(selectionne_ ? Qt::NoPen : QPen(couleur(TmCouleur::outline), 1));
    p.setBrush(selectionne_ ? couleur(TmCouleur::secondaryContainer) : QColor(Qt::transparent));
    p.drawPath(forme);
    const QColor texte = couleur(selectionne_ ? TmCouleur::onSecondaryContainer : TmCouleur::onSurfaceVariant);
    peindreInteraction(p, forme, texte, underMouse(), isDown());
    p.setFont(TmTypo::corpsMoyen.police());
    p.setPen(texte);
    p.drawText(cadre, Qt::AlignCenter, text());
    if (focusClavier()) peindreAnneauFocus(p, cadre.adjusted(-2, -2, 2, 2), 10, theme());
  }
};

QString heure(const QDateTime& moment) { return moment.toLocalTime().time().toString(QStringLiteral("HH:mm")); }

}  // namespace

namespace suivi_enqueteurs_page {

qint64 minutes(qint64 secondes) { return std::lround(double(secondes) / 60.0); }

qint64 minutesAuMoinsUne(Duree duree) {
  // Dropping the fraction of a second cannot change the rounding of a positive duration, because
  // half minutes fall on whole seconds. 20 s gives 0, raised to 1; 95 s gives 1.58, so 2.
  return std::max<qint64>(1, minutes(std::chrono::duration_cast<std::chrono::seconds>(duree).count()));
}

QString lieu(const Repere& repere, const Localites* localites) {
  // Tests that both values are present, not that they differ from zero. Asked first, so an
  // interview without coordinates does not read as far away.
  if (!repere.latitude || !repere.longitude) return texteIu("sans position", "no position");
  const auto proche = localites ? localites->plusProche(*repere.latitude, *repere.longitude) : std::nullopt;
  if (!proche)
    return texteIu("Loin de toute localité connue de Côte d'Ivoire", "Far from any known place in Côte d'Ivoire");
  // Under half a kilometre the name stands alone, so the shortest distance written is 0.5 km.
  if (proche->second < 0.5) return proche->first.nom;
  const QString km = localeIu().toString(proche->second, 'f', 1);
  if (AppLocalizations::of().francais()) return QStringLiteral("à ") + km + QStringLiteral(" km ") + elision::de(proche->first.nom);
  return km + QStringLiteral(" km from ") + proche->first.nom;
}

QString nomDeLigne(const LigneSuiviEnqueteur& ligne) {
  return ligne.nom.isEmpty() ? texteIu("Réponses en ligne", "Online answers") : ligne.nom;
}

}  // namespace suivi_enqueteurs_page

namespace sep = suivi_enqueteurs_page;

SuiviEnqueteursPage::SuiviEnqueteursPage(const QString& sousTitre, QList<Repondant> repondants,
                                         std::function<void(const QString&)> ouvrirFiche,
                                         std::function<void(const QString&)> ouvrirPage, QWidget* parent)
    : QWidget(parent),
      repondants_(std::move(repondants)),
      ouvrirFiche_(std::move(ouvrirFiche)),
      ouvrirPage_(std::move(ouvrirPage)) {
  // Reads the member: the parameter was moved from in the initialiser list.
  jours_ = suivi_enqueteurs::joursDeCollecte(repondants_);
  // The days come most recent first, so the page opens on the latest. With no interview at all,
  // today stands in, and front() is not called on an empty list.
  jour_ = jours_.isEmpty() ? QDate::currentDate() : jours_.front().first;
  lignes_ = suivi_enqueteurs::suiviDesEnqueteurs(repondants_, jour_);

  pile_ = new QStackedLayout(this);
  page_ = new QWidget;
  racine_ = new QVBoxLayout(page_);
  racine_->setContentsMargins(0, 0, 0, 0);
  racine_->setSpacing(0);
  entete_ = new TmBarreHaute(texteIu("Suivi des enquêteurs", "Interviewer follow-up"));
  entete_->setObjectName(QStringLiteral("entete"));
  entete_->setSousTitre(sousTitre);
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("retour"));
  // `this->` is needed: inside the constructor the bare name is the button declared just above.
  retour->setAction([this] { this->retour(); });
  entete_->setDebut(retour);
  racine_->addWidget(entete_);
  pile_->addWidget(page_);
  reconstruire();
  // After one turn of the event loop: the loader may still be replaced.
  QTimer::singleShot(0, this, [this] { charger(); });
}

// Out of line: the map's type is complete only here, so the header serves
// screens that never include the map.
CartePage* SuiviEnqueteursPage::carte() const { return carte_; }

SuiviEnqueteursPage::~SuiviEnqueteursPage() = default;

QCoro::Task<> SuiviEnqueteursPage::charger() {
  // Guards the wait below: the page can be destroyed before the loader answers, and its members
  // must not be touched then.
  QPointer<SuiviEnqueteursPage> moi(this);
  // Until it arrives, and for good when it fails, places read as far from any known place.
  auto localites = co_await carte_page::chargerOuRien(chargerLocalites);
  if (moi && localites) {
    localites_ = std::move(localites);
    // jour_ and lignes_ stay as they are, so a day chosen while the gazetteer was loading is kept.
    reconstruire();
  }
}

void SuiviEnqueteursPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

// Accepts any date, even one without a chip, in which case no chip is marked. The rows must be
// computed before the rebuild, which reads only the fields.
void SuiviEnqueteursPage::choisirJour(QDate jour) {
  jour_ = jour;
  lignes_ = suivi_enqueteurs::suiviDesEnqueteurs(repondants_, jour_);
  reconstruire();
}

void SuiviEnqueteursPage::retour() { emit fermee(); }

// Gathers the row's interviews by identifier, in the order of repondants_. The row must belong to
// the day shown, because the map's subtitle takes its date from jour_.
void SuiviEnqueteursPage::voirSurLaCarte(const LigneSuiviEnqueteur& ligne) {
  EntreesCartePage e;
  QList<Repondant> entretiens;
  for (const Repondant& r : std::as_const(repondants_))
    if (ligne.identifiants.contains(r.id)) entretiens << r;
  e.points = carte_page::pointsDe(entretiens);
  // Relies on pointsDe giving one point for each interview that has a position: 12 interviews and
  // 9 points leave 3 without.
  e.sansPosition = qint64(entretiens.size()) - qint64(e.points.size());
  e.sousTitre = sep::nomDeLigne(ligne) + QStringLiteral(" · ") + donnees_textes::dateLongue(AppLocalizations::of(), jour_);
  e.ouvrirFiche = ouvrirFiche_;
  e.ouvrirPage = ouvrirPage_;
  e.localites = localites_;
  // A map already open is dropped, and carte_ then follows the new one. Being a QPointer, it
  // empties itself once its map is destroyed.
  if (carte_) carte_->deleteLater();
  auto* carte = new CartePage(std::move(e));
  carte_ = carte;
  // Captures this very map, since carte_ may point to a later one when the signal comes. The map
  // is the sender, still running its own code, hence deleteLater rather than delete.
  connect(carte, &CartePage::fermee, this, [this, carte] {
    pile_->removeWidget(carte);
    carte->hide();
    carte->deleteLater();
    pile_->setCurrentWidget(page_);
  });
  pile_->addWidget(carte);
  pile_->setCurrentWidget(carte);
}

void SuiviEnqueteursPage::reconstruire() {
  auto* colonne = disposition::colonne(TmEcart::moyen, {TmEcart::large, TmEcart::normal, TmEcart::large, TmEcart::large});
  // Unchecked cast: it requires that colonne() lay out its widget with a QVBoxLayout.
  auto* l = static_cast<QVBoxLayout*>(colonne->layout());
  l->addWidget(new TmTexte(texteIu("Par jour : entretiens de chaque enquêteur, heures, lieux et durées.",
                                   "Per day: each interviewer's interviews, times, places and durations."),
                           TmTypo::legendeLarge, TmCouleur::onSurfaceVariant));

  if (!jours_.isEmpty()) {
    auto* puces = new QWidget;
    puces->setObjectName(QStringLiteral("jours"));
    auto* flux = new TmFlux(puces, TmEcart::petit, TmEcart::petit);
    const QLocale locale = localeIu();
    for (qsizetype i = 0; i < std::min<qsizetype>(sep::joursMontres, jours_.size()); ++i) {
      const QDate jour = jours_[i].first;
      const qint64 nombre = jours_[i].second;
      auto* puce = new PuceJour(locale.toString(jour, texteIu("d MMM", "MMM d")) + QStringLiteral(" · ") +
                                QString::number(nombre));
      puce->setObjectName(QStringLiteral("jour"));
      puce->setSelectionne(jour == jour_);
      connect(puce, &QAbstractButton::clicked, this, [this, jour] {
        // After the click: the chip pressed is part of what the rebuild replaces.
        QTimer::singleShot(0, this, [this, jour] { choisirJour(jour); });
      });
      flux->addWidget(puce);
    }
    l->addWidget(puces);
  }

  qint64 total = 0;
  for (const LigneSuiviEnqueteur& ligne : std::as_const(lignes_)) total += ligne.entretiens;
  auto* bilan = new TmTexte(QString::number(total) + texteIu(" entretien(s), ", " interview(s), ") +
                                QString::number(lignes_.size()) +
                                texteIu(" enquêteur(s) ou source(s)", " interviewer(s) or source(s)"),
                            TmTypo::corpsFort, TmCouleur::onSurface);
  bilan->setObjectName(QStringLiteral("bilan-suivi"));
  l->addWidget(bilan);

  if (lignes_.isEmpty()) {
    auto* vide = new TmTexte(texteIu("Aucun entretien ce jour-là.", "No interview that day."), TmTypo::corps,
                             TmCouleur::onSurfaceVariant);
    vide->setObjectName(QStringLiteral("aucun"));
    l->addWidget(vide);
  }
  for (const LigneSuiviEnqueteur& ligne : std::as_const(lignes_)) l->addWidget(carteLigne(ligne));
  l->addStretch(1);

  auto* defile = disposition::defilement(colonne);
  // Empty on the first call, made by the constructor. Afterwards the old body leaves the layout
  // and is hidden at once, because deleteLater keeps it alive until the event loop runs and it
  // would otherwise show with the new one.
  if (corps_) {
    racine_->removeWidget(corps_);
    corps_->hide();
    corps_->deleteLater();
  }
  corps_ = defile;
  racine_->addWidget(defile, 1);
}

QWidget* SuiviEnqueteursPage::carteLigne(const LigneSuiviEnqueteur& ligne) {
  auto* contenu = new QWidget;
  auto* l = new QVBoxLayout(contenu);
  l->setContentsMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal);
  l->setSpacing(TmEcart::serre);

  auto* haut = new QHBoxLayout;
  haut->setSpacing(TmEcart::petit);
  auto* nom = new TmTexte(sep::nomDeLigne(ligne), TmTypo::titreCarte, TmCouleur::onSurface);
  nom->setEntete(true);
  nom->setObjectName(QStringLiteral("nom"));
  haut->addWidget(nom, 1);
  auto* nombre = new TmEtiquette(QString::number(ligne.entretiens) + texteIu(" entretien(s)", " interview(s)"),
                                 TmGenreEtiquette::succes);
  haut->addWidget(nombre, 0, Qt::AlignTop);
  l->addLayout(haut);

  // Borrowed for this call only, from the shared pointer the page keeps; null before loading,
  // which lieu() accepts.
  const Localites* gazetteer = localites_.get();
  auto ligneTexte = [&](const QString& texte, const char* cle) {
    auto* t = new TmTexte(texte, TmTypo::legendeLarge, TmCouleur::onSurfaceVariant);
    t->setObjectName(QString::fromLatin1(cle));
    l->addWidget(t);
  };
  ligneTexte(texteIu("Premier : ", "First: ") + heure(ligne.premier.heure) + QStringLiteral(", ") +
                 sep::lieu(ligne.premier, gazetteer),
             "premier");
  ligneTexte(texteIu("Dernier : ", "Last: ") + heure(ligne.dernier.heure) + QStringLiteral(", ") +
                 sep::lieu(ligne.dernier, gazetteer),
             "dernier");
  // Without an average the whole line is left out. A row with an average must also have a shortest
  // and a longest, which are read without a test of their own. The lengths go through minutes(),
  // so 20 s reads 0 min here.
  if (ligne.moyenne) {
    const QString min = QStringLiteral(" min");
    ligneTexte(texteIu("Durée moyenne ", "Average length ") + QString::number(sep::minutes(*ligne.moyenne)) + min +
                   texteIu(" · plus courte ", " · shortest ") + QString::number(sep::minutes(*ligne.plusCourte)) +
                   min + texteIu(" · plus longue ", " · longest ") +
                   QString::number(sep::minutes(*ligne.plusLongue)) + min,
               "durees");
  }
  auto* voir = new TmBouton(texteIu("Voir sur la carte", "See on the map"), TmGenreBouton::discret);
  voir->setObjectName(QStringLiteral("voir-carte"));
  voir->setIcone(QStringLiteral("map"));
  // Keeps its own copy of the row: choisirJour replaces lignes_ while the old cards still wait for
  // deletion.
  voir->setAction([this, ligne] { voirSurLaCarte(ligne); });
  l->addWidget(voir, 0, Qt::AlignLeft);

  auto* carte = new TmCarte(contenu);
  carte->setObjectName(QStringLiteral("ligne-suivi"));
  return carte;
}

}  // namespace tessamuro
