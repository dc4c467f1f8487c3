/*
 * Shows a searchable help screen made of documentation chapters, read from a JSON resource, and
 * analysis cards taken from the translations. The free functions decode, choose and filter the
 * content, and the view turns the result into widgets. The constructor shows the page at once and
 * then starts charger, which adds the chapters. Search text, loaded chapters and the PDF message
 * all reach the screen through reconstruire, which replaces everything below the search field.
 * Both coroutines check that the view still exists before they write to it.
 */
#include "features/guide/guide_page.h"

#include "appareil.h"
#include "design/composant.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/flux.h"
#include "design/menu_application.h"
#include "design/texte.h"
#include "systeme/json_souple.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"

#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace tessamuro {

namespace guide_page {

namespace {

// Accepts values that are not strings, for which get<std::string> would throw: the number 3
// becomes "3" and null becomes "null".
QString enTexte(const nlohmann::ordered_json& valeur) {
  if (valeur.is_string()) return QString::fromStdString(valeur.get<std::string>());
  return QString::fromStdString(valeur.dump());
}

}  // namespace

// Turns an asset path into a Qt resource path by dropping the 7 characters of "assets/":
// "assets/a/b.json" is opened as ":/a/b.json". Other paths are used as they are. A file that
// cannot be opened gives no value, while an empty file gives an empty array.
std::optional<QByteArray> lireRessource(const QString& chemin) {
  QString interne = chemin;
  if (interne.startsWith(QLatin1String("assets/"))) interne = QStringLiteral(":/") + interne.mid(7);
  QFile f(interne);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.readAll();
}

// All or nothing: one malformed language or chapter makes the whole result empty, so a partly read
// documentation is never returned. An empty array is valid and gives that language an empty list.
DocumentationGuide decoderDocumentation(const QByteArray& json) {
  const Json racine = json_souple::lire(json);
  if (racine.is_discarded() || !racine.is_object()) return {};
  DocumentationGuide documentation;
  for (const auto& [langue, chapitres] : racine.items()) {
    if (!chapitres.is_array()) return {};
    QList<ChapitreGuide> liste;
    for (const auto& c : chapitres) {
      // The order of the tests matters: contains must confirm a key before [] reads it, because on
      // a const JSON object [] must not be given a missing key.
      if (!c.is_object() || !c.contains("titre") || !c.contains("paragraphes") || !c["paragraphes"].is_array())
        return {};
      ChapitreGuide chapitre{enTexte(c["titre"]), {}};
      for (const auto& p : c["paragraphes"]) chapitre.paragraphes << enTexte(p);
      liste << chapitre;
    }
    documentation.insert(QString::fromStdString(langue), liste);
  }
  return documentation;
}

// A missing reader and a missing resource both end in empty documentation, which the screen shows
// as having no chapters.
QCoro::Task<DocumentationGuide> chargerDocumentation(LecteurRessource lire) {
  const auto octets = lire ? lire(QString::fromLatin1(fichierDocumentation)) : std::nullopt;
  co_return octets ? decoderDocumentation(*octets) : DocumentationGuide{};
}

// Reduces the locale to its language, so "fr_CA" looks up "fr". A language absent from the
// documentation falls back to French, and without French the list is empty. A language present
// with an empty list is returned as it is, with no fallback.
QList<ChapitreGuide> chapitresPour(const DocumentationGuide& documentation, const QString& langue) {
  const QString code = QLocale(langue).name().section(QLatin1Char('_'), 0, 0);
  if (auto it = documentation.find(code); it != documentation.end()) return *it;
  if (auto it = documentation.find(QStringLiteral("fr")); it != documentation.end()) return *it;
  return {};
}

// The order is part of the result: reconstruire numbers the cards by position, starting at 1, and
// the number goes into the widget name, as in "fiche-1". Inserting a card in the middle renames
// those after it.
QList<FicheGuide> fichesGuide(const AppLocalizations& m) {
  return {
      {m.guideFiche1Titre(), m.guideFiche1Sert(), m.guideFiche1Quand(), m.guideFiche1Lecture()},
      {m.guideFiche2Titre(), m.guideFiche2Sert(), m.guideFiche2Quand(), m.guideFiche2Lecture()},
      {m.guideFiche3Titre(), m.guideFiche3Sert(), m.guideFiche3Quand(), m.guideFiche3Lecture()},
      {m.guideFiche4Titre(), m.guideFiche4Sert(), m.guideFiche4Quand(), m.guideFiche4Lecture()},
      {m.guideFiche5Titre(), m.guideFiche5Sert(), m.guideFiche5Quand(), m.guideFiche5Lecture()},
      {m.guideFiche6Titre(), m.guideFiche6Sert(), m.guideFiche6Quand(), m.guideFiche6Lecture()},
      {m.guideFiche7Titre(), m.guideFiche7Sert(), m.guideFiche7Quand(), m.guideFiche7Lecture()},
      {m.guideFiche8Titre(), m.guideFiche8Sert(), m.guideFiche8Quand(), m.guideFiche8Lecture()},
      {m.guideFiche9Titre(), m.guideFiche9Sert(), m.guideFiche9Quand(), m.guideFiche9Lecture()},
      {m.guideFiche10Titre(), m.guideFiche10Sert(), m.guideFiche10Quand(), m.guideFiche10Lecture()},
      {m.guideFiche11Titre(), m.guideFiche11Sert(), m.guideFiche11Quand(), m.guideFiche11Lecture()},
      {m.guideFiche12Titre(), m.guideFiche12Sert(), m.guideFiche12Quand(), m.guideFiche12Lecture()},
      {m.guideFiche13Titre(), m.guideFiche13Sert(), m.guideFiche13Quand(), m.guideFiche13Lecture()},
      {m.guideFiche14Titre(), m.guideFiche14Sert(), m.guideFiche14Quand(), m.guideFiche14Lecture()},
      {m.guideFiche15Titre(), m.guideFiche15Sert(), m.guideFiche15Quand(), m.guideFiche15Lecture()},
      {m.guideFiche16Titre(), m.guideFiche16Sert(), m.guideFiche16Quand(), m.guideFiche16Lecture()},
      {m.guideFiche17Titre(), m.guideFiche17Sert(), m.guideFiche17Quand(), m.guideFiche17Lecture()},
      {m.guideFiche18Titre(), m.guideFiche18Sert(), m.guideFiche18Quand(), m.guideFiche18Lecture()},
      {m.guideFiche19Titre(), m.guideFiche19Sert(), m.guideFiche19Quand(), m.guideFiche19Lecture()},
      {m.guideFiche20Titre(), m.guideFiche20Sert(), m.guideFiche20Quand(), m.guideFiche20Lecture()},
      {m.guideFiche21Titre(), m.guideFiche21Sert(), m.guideFiche21Quand(), m.guideFiche21Lecture()},
      {m.guideFiche22Titre(), m.guideFiche22Sert(), m.guideFiche22Quand(), m.guideFiche22Lecture()},
  };
}

QString pdfDocumentation(const QString& langue) {
  return QStringLiteral("assets/documentation/") + nomPdf(langue);
}

// Only the exact code "en" selects the English file; any other code gets the French one.
QString nomPdf(const QString& langue) {
  return QStringLiteral("tessamuro-documentation-%1.pdf")
      .arg(langue == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("fr"));
}

// Lower case without accents: "regression" finds "Régression", as a French
// user typing without accents expects.
QString plier(const QString& texte) {
  QString r;
  // Decomposition splits "é" into "e" and a combining accent, which the loop then drops. Letters
  // with no decomposition, such as "œ", stay whole, so "oe" does not find them.
  const QString decompose = texte.toLower().normalized(QString::NormalizationForm_D);
  r.reserve(decompose.size());
  for (const QChar c : decompose)
    if (c.category() != QChar::Mark_NonSpacing) r += c;
  return r;
}

// Trimming comes first, so a search made only of spaces becomes empty and matches everything.
QString requete(const QString& texte) { return plier(texte.trimmed()); }

// Expects q already folded by requete, since contains compares exactly with the folded text. Only
// the title and the sert text are searched; a word found only in quand or lecture does not select
// the card.
bool ficheCorrespond(const FicheGuide& fiche, const QString& q) {
  return q.isEmpty() || plier(fiche.titre + QLatin1Char(' ') + fiche.sert).contains(q);
}

// Searches the title and all paragraphs as one text. The joining spaces keep the end of one part
// from merging with the next into a false word.
bool chapitreCorrespond(const ChapitreGuide& chapitre, const QString& q) {
  return q.isEmpty() || plier(chapitre.titre + QLatin1Char(' ') + chapitre.paragraphes.join(QLatin1Char(' '))).contains(q);
}

}  // namespace guide_page

namespace {

TmTexte* titreSection(const QString& texte, const char* cle) {
  auto* t = new TmTexte(texte, TmTypo::titrePage, TmCouleur::onSurface);
  t->setEntete(true);
  t->setObjectName(QLatin1String(cle));
  return t;
}

QWidget* carteFiche(const FicheGuide& fiche, int numero, const AppLocalizations& m) {
  auto* corps = new QWidget;
  auto* l = new QVBoxLayout(corps);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);
  auto* titre = new TmTexte(fiche.titre, TmTypo::titre, TmCouleur::onSurface);
  titre->setEntete(true);
  l->addWidget(titre);
  const std::pair<QString, QString> parties[] = {
      {m.guideASert(), fiche.sert}, {m.guideQuand(), fiche.quand}, {m.guideLecture(), fiche.lecture}};
  for (const auto& [libelle, texte] : parties) {
    auto* partie = new QVBoxLayout;
    partie->setSpacing(TmEcart::serre);
    partie->addWidget(new TmTexte(libelle, TmTypo::legendeForte, TmCouleur::primary));
    partie->addWidget(new TmTexte(texte, TmTypo::corps, TmCouleur::onSurface));
    l->addLayout(partie);
  }
  auto* carte = new TmCarte(corps);
  carte->setObjectName(QStringLiteral("fiche-%1").arg(numero));
  return carte;
}

}  // namespace

GuideVue::GuideVue(Appareil* appareil, bool compact, QWidget* parent, LecteurRessource lire)
    : QWidget(parent), appareil_(appareil), compact_(compact), lire_(std::move(lire)) {
  const AppLocalizations& m = AppLocalizations::of();
  recherche_ = new TmControleurTexte({}, this);

  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  auto* defilement = new QScrollArea;
  defilementTransparent(defilement);
  l->addWidget(defilement);

  auto* contenu = new QWidget;
  colonne_ = colonneDeLecture(contenu, compact_ ? TmEcart::normal : TmEcart::large, TmEcart::normal);

  auto* intro = new TmTexte(m.guideIntro(), TmTypo::corps, TmCouleur::onSurfaceVariant);
  intro->setObjectName(QStringLiteral("guide-intro"));
  colonne_->addWidget(intro);
  // The field lives as long as the screen, so typing never loses the focus;
  // what lies under it is rebuilt.
  champ_ = new TmChamp(m.guideChercher(), recherche_);
  champ_->setObjectName(QStringLiteral("guide-recherche"));
  champ_->setAide(m.guideChercher());
  champ_->setIcone(QStringLiteral("search"));
  colonne_->addWidget(champ_);
  connect(recherche_, &TmControleurTexte::texteChange, this, [this] { reconstruire(); });
  // Must be the last item before the first call to reconstruire, which inserts the body just
  // before the final item of the column.
  colonne_->addStretch(1);

  defilement->setWidget(contenu);
  // setWidget fills the page with the palette; the theme's background shows through.
  contenu->setAutoFillBackground(false);
  // Shows the cards without waiting for the documentation; charger rebuilds the page when the
  // chapters are there.
  reconstruire();
  charger();
}

QCoro::Task<> GuideVue::charger() {
  // Taken before the wait, because the view can be destroyed while the coroutine is suspended and
  // this would then dangle.
  QPointer<GuideVue> vue(this);
  DocumentationGuide documentation = co_await guide_page::chargerDocumentation(lire_);
  if (!vue) co_return;
  documentation_ = std::move(documentation);
  reconstruire();
}

void GuideVue::reconstruire() {
  const AppLocalizations& m = AppLocalizations::of();
  const QString brut = recherche_->texte();
  const QString q = guide_page::requete(brut);
  const QList<ChapitreGuide> chapitres = guide_page::chapitresPour(documentation_, m.localeName());
  // Pairs each match with its index in the full list, so open chapters and widget names stay tied
  // to the same chapter whatever the filter. The pointers refer to the local list and are not kept
  // after this method.
  QList<std::pair<int, const ChapitreGuide*>> chapitresVus;
  for (int i = 0; i < chapitres.size(); ++i)
    if (guide_page::chapitreCorrespond(chapitres[i], q)) chapitresVus << std::pair(i, &chapitres[i]);
  const QList<FicheGuide> fiches = guide_page::fichesGuide(m);
  QList<std::pair<int, const FicheGuide*>> fichesVues;
  for (int i = 0; i < fiches.size(); ++i)
    if (guide_page::ficheCorrespond(fiches[i], q)) fichesVues << std::pair(i + 1, &fiches[i]);

  auto* corps = new QWidget;
  auto* l = new QVBoxLayout(corps);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::normal);
  if (q.isEmpty() || !chapitresVus.isEmpty()) l->addWidget(titreSection(m.guideDocumentation(), "guide-titre-documentation"));
  // The PDF buttons, and the message about their outcome, appear only when there is no search.
  if (q.isEmpty()) ajouterDocumentation(l);
  for (const auto& [index, chapitre] : chapitresVus) {
    // A search opens every chapter it finds without touching ouverts_, so clearing the search
    // brings back the user's own choices.
    auto* carte = new TmChapitre(chapitre->titre, chapitre->paragraphes, !q.isEmpty() || ouverts_.contains(index));
    carte->setObjectName(QStringLiteral("chapitre-%1").arg(index));
    carte->setAction([this, index] { basculer(index); });
    l->addWidget(carte);
  }
  if (!fichesVues.isEmpty()) l->addWidget(titreSection(m.guideLesAnalyses(), "guide-titre-analyses"));
  if (fichesVues.isEmpty() && chapitresVus.isEmpty()) {
    // Uses the text as typed, not the folded query, so the user's capitals and accents are kept.
    auto* aucune = new TmTexte(m.guideAucuneFiche(brut.trimmed()), TmTypo::corps, TmCouleur::onSurfaceVariant);
    aucune->setObjectName(QStringLiteral("guide-aucune"));
    l->addWidget(aucune);
  }
  for (const auto& [numero, fiche] : fichesVues) l->addWidget(carteFiche(*fiche, numero, m));

  // The new part takes the place of the old one, just above the stretch.
  if (corps_) {
    colonne_->removeWidget(corps_);
    corps_->hide();
    // Deletion is deferred because a rebuild can start from a control inside the old body, such as
    // a PDF button.
    corps_->deleteLater();
  }
  corps_ = corps;
  // The old body has already left the layout, so the last item is again the stretch and the new
  // body goes just above it.
  colonne_->insertWidget(colonne_->count() - 1, corps_);
  emit reconstruit();
}

void GuideVue::ajouterDocumentation(QVBoxLayout* l) {
  const AppLocalizations& m = AppLocalizations::of();
  auto* texte = new TmTexte(m.guideDocumentationTexte(), TmTypo::corps, TmCouleur::onSurface);
  texte->setObjectName(QStringLiteral("guide-documentation-texte"));
  l->addWidget(texte);
  auto* boutons = new QWidget;
  boutons->setObjectName(QStringLiteral("guide-boutons-pdf"));
  auto* flux = new TmFlux(boutons, TmEcart::moyen, TmEcart::moyen);
  auto* ouvrir = new TmBouton(m.guideOuvrirPdf(), TmGenreBouton::principal);
  ouvrir->setObjectName(QStringLiteral("guide-ouvrir-pdf"));
  ouvrir->setIcone(QStringLiteral("picture_as_pdf"));
  ouvrir->setAction([this] { pdf(false); });
  auto* enregistrer = new TmBouton(m.guideEnregistrerPdf(), TmGenreBouton::secondaire);
  enregistrer->setObjectName(QStringLiteral("guide-enregistrer-pdf"));
  enregistrer->setIcone(QStringLiteral("download"));
  enregistrer->setAction([this] { pdf(true); });
  flux->addWidget(ouvrir);
  flux->addWidget(enregistrer);
  l->addWidget(boutons);
  if (!message_.isEmpty()) {
    auto* alerte = new TmAlerte(message_, TmGenreAlerte::information);
    alerte->setObjectName(QStringLiteral("guide-message"));
    l->addWidget(alerte);
  }
}

void GuideVue::basculer(int index) {
  // remove returns false when the index was not in the set, which means the chapter was closed and
  // must now be added. During a search the choice is recorded but the card stays open; it takes
  // effect once the search is cleared.
  if (!ouverts_.remove(index)) ouverts_.insert(index);
  // The card is turned in place: it is the one whose header was touched.
  const bool cherche = !guide_page::requete(recherche_->texte()).isEmpty();
  if (auto* carte = corps_->findChild<TmChapitre*>(QStringLiteral("chapitre-%1").arg(index)))
    carte->setOuvert(cherche || ouverts_.contains(index));
}

// Opens the PDF or saves it, then shows the outcome through message_. A missing file, a missing
// appareil, a failed opening and an exception all give the same "impossible" text. The button
// actions drop the returned task, so an exception has to be handled here to reach the user.
QCoro::Task<> GuideVue::pdf(bool enregistrer) {
  QPointer<GuideVue> vue(this);
  const AppLocalizations& m = AppLocalizations::of();
  const QString langue = m.localeName();
  const QString nom = guide_page::nomPdf(langue);
  QString message;
  try {
    const auto octets = lire_ ? lire_(guide_page::pdfDocumentation(langue)) : std::nullopt;
    if (!octets || !appareil_) {
      message = m.guideDocumentationImpossible();
    } else if (enregistrer) {
      // A false result leaves the message empty, so nothing is announced.
      if (co_await appareil_->enregistrer(*octets, nom)) message = m.guideDocumentationEnregistree();
    } else if (!co_await appareil_->ouvrirFichier(*octets, nom, QStringLiteral("application/pdf"))) {
      message = m.guideDocumentationImpossible();
    }
  } catch (...) {
    message = m.guideDocumentationImpossible();
  }
  if (!vue) co_return;
  // Assigned even when empty, which clears the message of an earlier attempt.
  message_ = message;
  reconstruire();
}

void GuideVue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // This fill is the background seen behind the page, since the constructor turns off the content
  // widget's own fill.
  p.fillRect(rect(), TmTheme::de(this).fond());
}

}  // namespace tessamuro
