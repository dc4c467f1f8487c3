#include "features/questionnaire/editeur_presentation.h"

#include "design/bouton.h"
#include "design/carte.h"
#include "design/flux.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/ia/redaction_ia.h"
#include "l10n/app_localizations.h"
#include "questionnaire/genres.h"
#include "questionnaire/illustration.h"
#include "questionnaire/types.h"
#include "systeme/choix_fichier.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <stdexcept>

namespace tessamuro {

namespace {

QWidget* colonne(int ecart) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(ecart);
  return w;
}

void ajouter(QWidget* colonne, QWidget* enfant) { static_cast<QVBoxLayout*>(colonne->layout())->addWidget(enfant); }

// The picture in the link preview's proportion, filling its frame and cropped
// to it, at most 360 wide.
class ApercuIllustration : public TmSuivi<QWidget> {
 public:
  static constexpr int largeurMax = 360;
  static constexpr double proportion = 1200.0 / 630.0;

  explicit ApercuIllustration(QImage image) : image_(std::move(image)) {
    setObjectName(QStringLiteral("apercu-illustration"));
    setAccessibleName(AppLocalizations::of().illustrationApercu());
    setMaximumWidth(largeurMax);
    QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Fixed);
    politique.setHeightForWidth(true);
    setSizePolicy(politique);
  }

  QSize sizeHint() const override { return {largeurMax, heightForWidth(largeurMax)}; }
  bool hasHeightForWidth() const override { return true; }
  // The layout asks with its whole width, beyond the maximum.
  int heightForWidth(int largeur) const override { return qRound(std::min(largeur, largeurMax) / proportion); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath arrondi;
    arrondi.addRoundedRect(QRectF(rect()), 14, 14);
    p.setClipPath(arrondi);
    // Bytes that are no picture still stand for a stored illustration: an
    // empty frame, so that it can be changed or removed.
    if (image_.isNull()) {
      p.fillRect(rect(), TmTheme::de(this).couleur(TmCouleur::outlineVariant));
      return;
    }
    // Cover: scale so that the picture fills the frame, keep its centre.
    const QSizeF cadre = size();
    const double echelle = std::max(cadre.width() / image_.width(), cadre.height() / image_.height());
    const QSizeF vue(cadre.width() / echelle, cadre.height() / echelle);
    const QRectF source(QPointF((image_.width() - vue.width()) / 2, (image_.height() - vue.height()) / 2), vue);
    p.drawImage(QRectF(rect()), image_, source);
  }

 private:
  QImage image_;
};

// The bytes of a stored illustration; none when the text is not a readable data URL.
std::optional<QByteArray> octetsIllustration(const QString& texte) {
  if (texte.isEmpty()) return std::nullopt;
  return illustration::octetsIllustration(texte);
}

QWidget* texteDiscret(const QString& texte) { return new TmTexte(texte, TmTypo::legende, TmCouleur::onSurfaceVariant); }

}  // namespace

Presentation::Presentation(EditeurEtat& etat, QWidget* parent) : VueEditeur(etat, parent) {
  setObjectName(QStringLiteral("presentation"));
}

QString Presentation::contexteRedaction(const EditeurEtat& etat) {
  QStringList lignes;
  if (!etat.genre.isEmpty()) lignes << QStringLiteral("Genre d'étude : ") + etat.genre;
  lignes << redaction_ia::resumeQuestionnaire(etat.questionnaire, etat.langue);
  return lignes.join(QStringLiteral("\n\n"));
}

Redacteur Presentation::redacteur(EditeurEtat& etat, const QString& consigne) {
  ServiceIa* ia = etat.ia;
  if (!ia) return {};
  return [&etat, ia, consigne](QString texte) {
    // Not a coroutine: the request's coroutine keeps its own copies.
    return redaction_ia::redigerAvecIa(*ia, std::move(texte), consigne, contexteRedaction(etat), etat.projetId);
  };
}

QWidget* Presentation::construire() {
  EditeurEtat& e = etat();
  const AppLocalizations& m = AppLocalizations::of();
  auto* vue = colonne(TmEcart::moyen);
  auto* titre = new TmTexte(m.presentationTitre(), TmTypo::titre, TmCouleur::onSurface);
  titre->setEntete(true);
  ajouter(vue, titre);

  auto* fiche = colonne(TmEcart::normal);
  auto* genre = new TmSelecteur(m.presentationGenre());
  genre->setObjectName(QStringLiteral("genre"));
  genre->setLibelleAuDessus(true);
  QList<TmOption> options{TmOption::de(QString(), types::nomGenre(m, QString()))};
  for (const QString& code : genres::genresEtude()) options << TmOption::de(code, types::nomGenre(m, code));
  // The value first: the empty code must select the first option.
  genre->setValeur(e.genre);
  genre->setOptions(options);
  genre->setSurChangement([&e](const QVariant& v) { e.changerGenre(v.toString()); });
  auto* blocGenre = colonne(TmEcart::serre);
  ajouter(blocGenre, genre);
  ajouter(blocGenre, texteDiscret(m.presentationGenreAide()));
  ajouter(fiche, blocGenre);

  ajouter(fiche, champTraduit(e, reemploi(),
                              ChampTraduit{.textes = [&e] { return &e.questionnaire.titre; },
                                           .cle = QStringLiteral("titre"),
                                           .libelle = m.presentationTitreQuestionnaire(),
                                           .lignes = 1,
                                           .libelleVisible = true}));
  ajouter(fiche, champTraduit(e, reemploi(),
                              ChampTraduit{.textes = [&e] { return &e.questionnaire.introduction; },
                                           .cle = QStringLiteral("introduction"),
                                           .libelle = m.presentationIntroduction(),
                                           .aide = m.presentationIntroductionAide(),
                                           .lignes = 3,
                                           .libelleVisible = true,
                                           .rediger = redacteur(e, redaction_ia::consignePresentation(e.langue))}));
  ajouter(fiche, new BlocIllustration(e));
  ajouter(fiche, champTraduit(e, reemploi(),
                              ChampTraduit{.textes = [&e] { return &e.questionnaire.consentement; },
                                           .cle = QStringLiteral("consentement"),
                                           .libelle = m.presentationConsentement(),
                                           .aide = m.presentationConsentementAide(),
                                           .lignes = 2,
                                           .libelleVisible = true,
                                           .rediger = redacteur(e, redaction_ia::consigneConsentement(e.langue))}));
  auto* carte = new TmCarte(fiche);
  carte->setObjectName(QStringLiteral("carte-presentation"));
  ajouter(vue, carte);

  auto* traductions = colonne(TmEcart::petit);
  ajouter(traductions, new TmTexte(m.presentationTraductions(), TmTypo::corpsFort, TmCouleur::onSurface));
  ajouter(traductions, texteDiscret(m.presentationTraductionsAide()));
  static_cast<QVBoxLayout*>(traductions->layout())->addWidget(choixLangue(e), 0, Qt::AlignLeading);
  auto* carteLangues = new TmCarte(traductions);
  carteLangues->setObjectName(QStringLiteral("carte-traductions"));
  ajouter(vue, carteLangues);
  static_cast<QVBoxLayout*>(vue->layout())->addStretch(1);
  return vue;
}

BlocIllustration::BlocIllustration(EditeurEtat& etat, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("bloc-illustration"));
  const AppLocalizations& m = AppLocalizations::of();
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::petit);
  l->addWidget(new TmTexte(m.illustrationTitre(), TmTypo::corpsFort, TmCouleur::onSurface));
  l->addWidget(texteDiscret(m.illustrationAide()));
  const std::optional<QByteArray> octets = octetsIllustration(etat.questionnaire.illustration);
  const bool montree = octets.has_value();
  if (montree) l->addWidget(new ApercuIllustration(QImage::fromData(*octets)));

  auto* boutons = new QWidget;
  auto* flux = new TmFlux(boutons, TmEcart::moyen, TmEcart::petit);
  flux->setContentsMargins(0, 0, 0, 0);
  auto* choisir = new TmBouton(montree ? m.illustrationChanger() : m.illustrationChoisir(), TmGenreBouton::secondaire);
  choisir->setObjectName(QStringLiteral("choisir-illustration"));
  choisir->setIcone(QStringLiteral("image"));
  // A button without an action is disabled: none while a picture is prepared.
  QPointer<QWidget> contexte(this);
  if (!etat.illustrationEnCours)
    choisir->setAction([&etat, contexte] { BlocIllustration::choisir(etat, contexte); });
  flux->addWidget(choisir);
  if (montree) {
    auto* retirer = new TmBouton(m.illustrationRetirer(), TmGenreBouton::discret);
    retirer->setObjectName(QStringLiteral("retirer-illustration"));
    retirer->setIcone(QStringLiteral("delete"));
    retirer->setAction([&etat] { etat.retirerIllustration(); });
    flux->addWidget(retirer);
  }
  l->addWidget(boutons);

  if (montree) {
    auto* surPage = new TmInterrupteur(m.illustrationSurPage(), etat.questionnaire.illustrationSurPage);
    surPage->setObjectName(QStringLiteral("illustration-sur-page"));
    surPage->setSurChangement([&etat](bool valeur) {
      etat.questionnaire.illustrationSurPage = valeur;
      etat.modifie();
    });
    l->addWidget(surPage);
  }
}

QCoro::Task<> BlocIllustration::choisir(EditeurEtat& etat, QPointer<QWidget> contexte) {
  // The block is built again while the picture is prepared: the message goes
  // to the window it stood in.
  QPointer<QWidget> fenetre = contexte ? contexte->window() : nullptr;
  const QString illisible = AppLocalizations::of().illustrationIllisible();
  // Picked and prepared: false when the file is no picture.
  const auto choix = co_await choix_fichier::attendre(fenetre, [&etat] { return etat.choisirIllustration(); },
                                                      {.illisible = illisible});
  if (!choix) co_return;
  if (choix->refus) editeur_page::direMessage(fenetre, *choix->refus);
  else if (!choix->choisi) editeur_page::direMessage(fenetre, illisible);
}

}  // namespace tessamuro
