/*
 * Previews a questionnaire as it will print, and sends it to the printer or to a PDF, Word or
 * XLSForm file. The preview and the PDF come from the same document builder and differ only by a
 * cap on the copies. The page rebuilds its body from its members when the layout, language,
 * message or logo changes, and each rebuild ends with a fresh preview. The text controller for the
 * copies sits outside the body, so its text survives. Printing and saving are coroutines that
 * check whether the page still exists before they report.
 */
#include "features/questionnaire/apercu_impression_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "design/zones.h"
#include "donnees/xlsform.h"
#include "l10n/app_localizations.h"
#include "questionnaire/mise_en_page.h"
#include "questionnaire/sortie_word.h"
#include "questionnaire/types.h"
#include "systeme/choix_fichier.h"
#include "systeme/copies_ouvertes.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace apercu_page {

namespace {

// Throws with the path as its message when the resource cannot be opened. The preview turns that
// into its failure state, printing and saving into an error message.
QByteArray ressource(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) throw mise_en_page::ErreurMiseEnPage(chemin.toStdString());
  return f.readAll();
}

}  // namespace

sortie_pdf::QuestionnaireImprime documentDuQuestionnaire(const AppLocalizations& messages, const EditeurEtat& etat,
                                                         const LecteurLogo& lireLogo, bool questionnaireSeul,
                                                         const QString& idProjet, const std::optional<QString>& langue,
                                                         int exemplaires) {
  // Three cases for the logo: the questionnaire's own, read through lireLogo; the application's
  // symbol, when there is none and only the questionnaire is shown; otherwise nothing. A logo that
  // is set but has no reader gives nothing and does not fall back to the symbol.
  const Questionnaire& q = etat.questionnaire;
  std::optional<QByteArray> logo;
  if (!q.logo.isEmpty()) {
    if (lireLogo) logo = lireLogo(q.logo);
  } else if (questionnaireSeul) {
    logo = ressource(QStringLiteral(":/brand/symbole.png"));
  }
  // The language asked for wins over the one of the editor's state.
  InfosSortie infos{idProjet, etat.version, langue.value_or(etat.langue), std::nullopt};
  // The fonts are read at the first call and kept. If reading throws, the static stays
  // uninitialised and the next call tries again.
  static const QByteArray normale = ressource(QStringLiteral(":/polices/Inter-Regular.otf"));
  static const QByteArray grasse = ressource(QStringLiteral(":/polices/Inter-Bold.otf"));
  // The bold font goes before the regular one; both have the same type, so the compiler would not
  // notice a swap.
  return sortie_pdf::QuestionnaireImprime(q, infos, types::libellesSortie(messages), logo, grasse, normale,
                                          exemplaires);
}

QByteArray pdfDuQuestionnaire(const AppLocalizations& messages, const EditeurEtat& etat, const LecteurLogo& lireLogo,
                              bool questionnaireSeul, const QString& idProjet, const std::optional<QString>& langue,
                              int exemplaires) {
  return documentDuQuestionnaire(messages, etat, lireLogo, questionnaireSeul, idProjet, langue, exemplaires).pdf();
}

// The number really used: "12" gives 12, "-3" gives 0, "2500" gives 2000, and a blank or
// unreadable text gives 0.
int nombreExemplaires(const QString& texte) {
  bool ok = false;
  // Read as a 64-bit number so that "5000000000" is still a number and is brought down to 2000;
  // read as an int it would fail and give 0.
  const qlonglong n = texte.trimmed().toLongLong(&ok);
  if (!ok) return 0;
  return static_cast<int>(std::clamp<qlonglong>(n, 0, 2000));
}

// Tells whether to show an error, with the same bounds as nombreExemplaires(): "0" and "2000"
// pass, "-1", "2001" and "abc" do not. A change of limit must be made in both.
bool exemplairesInvalides(const QString& texte) {
  const QString t = texte.trimmed();
  // A blank field is no error; it counts as 0 copies.
  if (t.isEmpty()) return false;
  bool ok = false;
  const qlonglong n = t.toLongLong(&ok);
  return !ok || n < 0 || n > 2000;
}

// simplified() trims the ends and folds each run of spaces into one. A title with nothing left
// after that falls back to a fixed name, so the file name is not just an extension.
QString nomFichier(const QString& titre) {
  const QString nom = copies_ouvertes::espacerInterdits(titre).simplified();
  return nom.isEmpty() ? QStringLiteral("Questionnaire") : nom;
}

}  // namespace apercu_page

namespace {

using disposition::retirer;

// The sheets of the preview, painted at the width of the area.
class Feuilles : public TmSuivi<QWidget> {
 public:
  explicit Feuilles(const QList<QImage>& pages) : pages_(pages) {}

  // Must follow the same steps as paintEvent(): 16 pixels on top, then each sheet and 16 below it.
  // For two pages of 910 by 1287 pixels in a width of 700, a sheet is 595 by 841, so the total is
  // 16 + 2 × 857 = 1730.
  int hauteurPour(int largeur) const {
    int h = 16;
    for (const QImage& page : pages_) h += hauteurPage(page, largeur) + 16;
    return h;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), couleur(TmCouleur::surfaceContainer));
    int y = 16;
    for (const QImage& page : pages_) {
      const int h = hauteurPage(page, width());
      const int l = largeurPage(page, width());
      const QRect cadre((width() - l) / 2, y, l, h);
      // The shadow is the sheet's own rectangle moved down by 2 pixels. As it is painted first,
      // only a strip under the sheet remains visible.
      p.fillRect(cadre.translated(0, 2), QColor(0, 0, 0, 40));
      p.drawImage(cadre, page);
      y += h + 16;
    }
  }

 private:
  // The factor 72 / 110 undoes the 110 given to image() in ZoneApercu; the two numbers must change
  // together. A page 910 pixels wide is shown at 595 in an area of 700, and at 368 in one of 400,
  // where the margins of 16 on each side decide. The lower bound of 1 serves areas narrower than
  // the margins.
  static int largeurPage(const QImage& page, int largeur) {
    // Never wider than the page itself at screen size (A4 is 595 points).
    return std::max(1, std::min(largeur - 32, static_cast<int>(page.width() * 72.0 / 110)));
  }
  static int hauteurPage(const QImage& page, int largeur) {
    const int l = largeurPage(page, largeur);
    // A null image has a width of 0; the test avoids dividing by it and gives the sheet no height.
    // Multiplying before dividing keeps the proportions in whole numbers.
    return page.width() > 0 ? l * page.height() / page.width() : 0;
  }
  QList<QImage> pages_;
};

}  // namespace

// Calls the producer and draws all the pages at once, on the window's thread, then keeps only the
// images. The producer is not stored, so what it captures has to live only as long as this
// constructor.
ZoneApercu::ZoneApercu(std::function<sortie_pdf::QuestionnaireImprime()> producteur, QWidget* parent)
    : QWidget(parent) {
  auto* pile = new QVBoxLayout(this);
  pile->setContentsMargins(0, 0, 0, 0);
  try {
    const sortie_pdf::QuestionnaireImprime document = producteur();
    for (int i = 0; i < document.nombrePages(); ++i) pages_ << document.image(i, 110);
  } catch (const std::exception&) {
    echec_ = true;
    // Pages drawn before the failure are dropped: the preview is shown whole or not at all.
    pages_.clear();
  }
  if (echec_) {
    auto* vide = new TmEtatVide(QStringLiteral("error_outline"), AppLocalizations::of().apercuEchec());
    vide->setObjectName(QStringLiteral("apercu-echec"));
    pile->addWidget(vide, 1);
    return;
  }
  auto* defilement = new QScrollArea;
  defilement->setFrameShape(QFrame::NoFrame);
  defilement->setWidgetResizable(true);
  auto* feuilles = new Feuilles(pages_);
  // Kept under a base type, as Feuilles is local to this file; ajusterHauteur() casts it back. The
  // failure path above returns before this, hence the test there.
  feuilles_ = feuilles;
  defilement->setWidget(feuilles);
  pile->addWidget(defilement, 1);
}

// The scroll area stretches the sheets to its own width, but the height has to come from this
// minimum. Without it the sheets would be fitted to the visible area and there would be nothing to
// scroll.
void ZoneApercu::ajusterHauteur() {
  if (auto* f = static_cast<Feuilles*>(feuilles_)) f->setMinimumHeight(f->hauteurPour(std::max(1, width() - 2)));
}

void ZoneApercu::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  ajusterHauteur();
}

void ZoneApercu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).couleur(TmCouleur::surfaceContainer));
}

ApercuPage::ApercuPage(Parametres parametres, QWidget* parent) : QWidget(parent), p_(std::move(parametres)) {
  const AppLocalizations& m = AppLocalizations::of();
  // Starts from the editor's language and is then the page's own: choosing another one here does
  // not change the state.
  langue_ = p_.etat->langue;
  exemplaires_ = new TmControleurTexte(QString(), this);
  // Connected to the controller and not to the field, because the field is replaced at each
  // rebuild while the controller lives as long as the page.
  connect(exemplaires_, &TmControleurTexte::texteChange, this, [this](const QString& t) { exemplairesChanges(t); });

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  barre_ = new TmBarreHaute(m.apercuTitre());
  barre_->setSousTitre(m.apercuVersion(QString::number(p_.etat->version)));
  auto* retourBouton = new TmBoutonIcone(QStringLiteral("arrow_back"), m.apercuRetourEditeur());
  retourBouton->setObjectName(QStringLiteral("apercu-retour"));
  retourBouton->setAction([this] {
    if (retour) retour();
  });
  barre_->setDebut(retourBouton);
  page->addWidget(barre_);
  // The page may not have its final width yet. resizeEvent() corrects the choice, so this only has
  // to agree with the layout built just below.
  compact_ = width() < TmGabarit::largeurCompacte;
  construire();
}

ApercuPage::~ApercuPage() = default;

// Changes with each refreshed preview and with the language: a counter at 3 and the language "fr"
// give "3-fr".
QString ApercuPage::cleApercu() const { return QString::number(compteur_) + QLatin1Char('-') + langue_; }

int ApercuPage::nombreExemplaires() const { return apercu_page::nombreExemplaires(exemplaires_->texte()); }

// Builds the document from the current state at each call; nothing is cached between the preview
// and the outputs.
sortie_pdf::QuestionnaireImprime ApercuPage::document(bool apercu) const {
  int n = nombreExemplaires();
  // The preview shows two copies at most, which spares drawing them all: 500 typed copies give 2
  // here and 500 in the PDF.
  if (apercu) n = std::clamp(n, 0, 2);
  return apercu_page::documentDuQuestionnaire(AppLocalizations::of(), *p_.etat, p_.lireLogo, p_.questionnaireSeul,
                                              p_.idProjet, langue_, n);
}

InfosSortie ApercuPage::infos() const { return InfosSortie{p_.idProjet, p_.etat->version, langue_, std::nullopt}; }

// The title is read in the language chosen on this page, so the proposed file name follows the
// selector.
QString ApercuPage::nomFichier() const {
  return apercu_page::nomFichier(modele::lireTexte(p_.etat->questionnaire.titre, langue_));
}

QByteArray ApercuPage::pdfComplet() const { return document(false).pdf(); }

// Takes the chosen language through infos(), but neither the number of copies nor the logo's bytes
// are passed.
QByteArray ApercuPage::word() const {
  return sortie_word::questionnaireEnWord(p_.etat->questionnaire, infos(),
                                          types::libellesSortie(AppLocalizations::of()));
}

// No language is passed, unlike for the other outputs: the selector has no effect on this file.
QByteArray ApercuPage::xlsform() const {
  return xlsform::questionnaireEnXlsform(p_.etat->questionnaire, &types::nomLangue);
}

// The alert is one of the controls made by controles(), so showing a message means rebuilding the
// body.
void ApercuPage::dire(const QString& texte, TmGenreAlerte genre) {
  message_ = texte;
  genreMessage_ = genre;
  construire();
}

// The error is kept in a member as well as set on the field, since the next rebuild makes a new
// field and gives it back. Only the preview is renewed here; a full rebuild would replace the
// field during typing.
void ApercuPage::exemplairesChanges(const QString& texte) {
  erreurExemplaires_ =
      apercu_page::exemplairesInvalides(texte) ? AppLocalizations::of().apercuExemplairesErreur() : QString();
  if (champExemplaires_) champExemplaires_->setErreur(erreurExemplaires_);
  rafraichir();
}

// Replaces the preview alone and leaves the controls in place. construire() ends with it too, so
// the counter goes up at each rebuild.
void ApercuPage::rafraichir() {
  ++compteur_;
  if (!emplacement_) return;
  if (zone_) retirer(zone_);
  // The lambda is run inside the constructor, so capturing this does not outlive the call.
  zone_ = new ZoneApercu([this] { return document(true); });
  zone_->setObjectName(QStringLiteral("apercu-zone"));
  emplacement_->layout()->addWidget(zone_);
}

void ApercuPage::choisirLangue(const QString& code) {
  // Choosing the same language again does nothing, which saves drawing the preview again.
  if (code == langue_) return;
  langue_ = code;
  construire();
}

// Clears only the reference held by the questionnaire. The rebuild is needed because the logo line
// and its remove button depend on it.
void ApercuPage::retirerLogo() {
  p_.etat->questionnaire.logo.clear();
  p_.etat->modifie();
  construire();
}

// Waits for a picture, stores it and makes it the questionnaire's logo. A cancelled choice changes
// nothing and shows no message.
QCoro::Task<> ApercuPage::choisirLogo() {
  Appareil* appareil = p_.appareil;
  const QString illisible = AppLocalizations::of().apercuImageIllisible();
  const auto choix = co_await choix_fichier::attendre(this, [appareil] { return appareil->choisirImage(); },
                                                      {.illisible = illisible});
  // An empty result ends the coroutine here, before the page is used again.
  if (!choix) co_return;
  if (choix->refus) {
    dire(*choix->refus, TmGenreAlerte::erreur);
    co_return;
  }
  const std::optional<FichierChoisi>& image = choix->choisi;
  if (!image) co_return;
  bool echec = false;
  try {
    // A file that is not a picture is refused before it is stored.
    if (QImage::fromData(image->octets).isNull()) throw std::runtime_error("image");
    // The identifier is assigned only once the storing has returned. If it throws, the
    // questionnaire keeps its previous logo and is not marked as modified.
    const QString identifiant = p_.enregistrerLogo(image->nom, image->octets);
    p_.etat->questionnaire.logo = identifiant;
    p_.etat->modifie();
  } catch (...) {
    echec = true;
  }
  if (echec)
    dire(illisible, TmGenreAlerte::erreur);
  else
    construire();
}

// Reports only a failure, whether it came from building the PDF or from the device. The bytes stay
// in the coroutine's frame until the device has answered.
QCoro::Task<> ApercuPage::imprimer() {
  // The page can be closed while the device prints, and dire() would then act on a destroyed
  // object.
  QPointer<ApercuPage> vue(this);
  Appareil* appareil = p_.appareil;
  bool echec = false;
  try {
    const QByteArray pdf = pdfComplet();
    co_await appareil->imprimer(pdf, nomFichier());
  } catch (...) {
    echec = true;
  }
  if (vue && echec) dire(AppLocalizations::of().apercuDocumentImpossible(), TmGenreAlerte::erreur);
}

// The common path of the three file outputs, which differ only by the producing method, the
// extension and the message. The strings are taken by value because the coroutine keeps them
// across the wait.
QCoro::Task<> ApercuPage::enregistrer(QByteArray (ApercuPage::*produire)() const, QString extension, QString succes) {
  QPointer<ApercuPage> vue(this);
  Appareil* appareil = p_.appareil;
  // Three outcomes: empty when something threw, which gives the error; false when nothing was
  // saved, which says nothing; true, which shows the success message.
  std::optional<bool> enregistre;
  try {
    const QByteArray octets = (this->*produire)();
    enregistre = co_await appareil->enregistrer(octets, nomFichier() + extension);
  } catch (...) {
  }
  if (!vue) co_return;
  if (!enregistre)
    dire(AppLocalizations::of().apercuDocumentImpossible(), TmGenreAlerte::erreur);
  else if (*enregistre)
    dire(succes);
}

QCoro::Task<> ApercuPage::enregistrerPdf() {
  // The member pointer can stand for any const method without arguments that returns the bytes; a
  // further format needs only such a method and a call like this one.
  co_await enregistrer(&ApercuPage::pdfComplet, QStringLiteral(".pdf"), AppLocalizations::of().apercuPdfEnregistre());
}

QCoro::Task<> ApercuPage::enregistrerWord() {
  co_await enregistrer(&ApercuPage::word, QStringLiteral(".docx"), AppLocalizations::of().apercuWordEnregistre());
}

QCoro::Task<> ApercuPage::enregistrerXlsform() {
  co_await enregistrer(&ApercuPage::xlsform, QStringLiteral(".xlsx"),
                       AppLocalizations::of().apercuXlsformEnregistre());
}

namespace {

TmBouton* boutonApercu(const QString& libelle, TmGenreBouton genre, const QString& icone, const char* nom,
                       std::function<void()> action) {
  auto* b = new TmBouton(libelle, genre);
  b->setIcone(icone);
  b->setPleineLargeur(true);
  b->setObjectName(QLatin1String(nom));
  b->setAction(std::move(action));
  return b;
}

}  // namespace

// The controls both layouts show: the four outputs, the message, the language
// (with two languages or more) and the number of copies.
struct ApercuPage::Controles {
  TmBouton* imprimer = nullptr;
  TmBouton* pdf = nullptr;
  TmBouton* word = nullptr;
  TmBouton* xlsform = nullptr;
  // Null when there is no message. Both layouts test for it.
  QWidget* alerte = nullptr;
  // Null with fewer than two languages, and tested in the same way.
  QWidget* selecteur = nullptr;
  TmChamp* exemplaires = nullptr;
};

// Throws the body away and builds it again from the members, so anything that must last has to be
// stored outside its widgets.
void ApercuPage::construire() {
  barre_->setCompact(compact_);
  if (corps_) retirer(corps_);
  // The old preview sat inside the body just removed. Without this, rafraichir() would try to
  // remove it a second time.
  zone_ = nullptr;
  corps_ = new QWidget;
  // An empty place for the preview: the layouts only position it, and rafraichir() fills it.
  emplacement_ = new QWidget;
  auto* pileApercu = new QVBoxLayout(emplacement_);
  pileApercu->setContentsMargins(0, 0, 0, 0);
  const Controles c = controles();
  if (compact_) {
    disposerCompact(c);
  } else {
    disposerBureau(c);
  }
  layout()->addWidget(corps_);
  static_cast<QVBoxLayout*>(layout())->setStretchFactor(corps_, 1);
  // Comes last, once the place for the preview is part of the page.
  rafraichir();
}

// Creates the widgets without a parent. Each layout must place all those that are not null, which
// is how the body comes to own them.
ApercuPage::Controles ApercuPage::controles() {
  const AppLocalizations& m = AppLocalizations::of();
  Controles c;
  c.imprimer = boutonApercu(m.apercuImprimer(), TmGenreBouton::principal, QStringLiteral("print"), "apercu-imprimer",
                            [this] { imprimer(); });
  c.pdf = boutonApercu(m.apercuEnregistrerPdf(), TmGenreBouton::secondaire, QStringLiteral("picture_as_pdf"),
                       "apercu-pdf", [this] { enregistrerPdf(); });
  c.word = boutonApercu(m.apercuEnregistrerWord(), TmGenreBouton::secondaire, QStringLiteral("description"),
                        "apercu-word", [this] { enregistrerWord(); });
  c.xlsform = boutonApercu(m.apercuEnregistrerXlsform(), TmGenreBouton::discret, QStringLiteral("table_chart"),
                           "apercu-xlsform", [this] { enregistrerXlsform(); });
  if (!message_.isEmpty()) {
    auto* a = new TmAlerte(message_, genreMessage_);
    a->setObjectName(QStringLiteral("apercu-message"));
    a->setLibelleFermer(m.apercuFermer());
    // The text is cleared before the rebuild, otherwise the same alert would come back.
    a->setSurFermeture([this] {
      message_.clear();
      construire();
    });
    c.alerte = a;
  }
  const Questionnaire& q = p_.etat->questionnaire;
  if (q.langues.size() >= 2) {
    auto* s = new TmSelecteur(m.apercuLangue());
    s->setObjectName(QStringLiteral("apercu-langue"));
    QList<TmOption> options;
    for (const QString& code : q.langues) options << TmOption::de(code, types::nomLangue(code));
    s->setOptions(options);
    // Set before the handler is attached, so the initial value does not pass for a choice of the
    // user.
    s->setValeur(langue_);
    s->setSurChangement([this](const QVariant& v) { choisirLangue(v.toString()); });
    c.selecteur = s;
  }
  c.exemplaires = new TmChamp(m.apercuExemplaires(), exemplaires_);
  c.exemplaires->setObjectName(QStringLiteral("exemplaires"));
  c.exemplaires->setAide(m.apercuExemplairesAide());
  c.exemplaires->setErreur(erreurExemplaires_);
  // Must point to the new field, since the one it named went with the old body.
  champExemplaires_ = c.exemplaires;
  return c;
}

// The settings above the preview, the outputs in a bar at the bottom.
void ApercuPage::disposerCompact(const Controles& c) {
  auto* pile = new QVBoxLayout(corps_);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(0);
  auto* haut = new QVBoxLayout;
  haut->setContentsMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal);
  haut->setSpacing(TmEcart::moyen);
  if (c.alerte) haut->addWidget(c.alerte);
  if (c.selecteur) haut->addWidget(c.selecteur);
  haut->addWidget(c.exemplaires);
  pile->addLayout(haut);
  // The preview takes all the height that the settings and the bottom bar leave.
  pile->addWidget(emplacement_, 1);
  auto* bas = new TmBoite(TmDecor{.fond = TmCouleur::surface, .traitHaut = TmCouleur::outlineVariant});
  bas->setObjectName(QStringLiteral("apercu-bas"));
  auto* colonne = new QVBoxLayout;
  colonne->setContentsMargins(TmEcart::normal, TmEcart::moyen, TmEcart::normal, TmEcart::moyen);
  colonne->setSpacing(TmEcart::petit);
  colonne->addWidget(c.imprimer);
  auto* moities = new QHBoxLayout;
  moities->setSpacing(TmEcart::petit);
  // Equal stretch factors give the two buttons half the row each.
  moities->addWidget(c.pdf, 1);
  moities->addWidget(c.word, 1);
  colonne->addLayout(moities);
  colonne->addWidget(c.xlsform);
  bas->disposition()->addLayout(colonne);
  pile->addWidget(bas);
}

// The preview beside a side panel: the printed header, then the outputs.
void ApercuPage::disposerBureau(const Controles& c) {
  const AppLocalizations& m = AppLocalizations::of();
  auto* rangee = new QHBoxLayout(corps_);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(0);
  rangee->addWidget(emplacement_, 1);
  auto* contenu = new QWidget;
  auto* col = new QVBoxLayout(contenu);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(TmEcart::normal);
  if (c.alerte) col->addWidget(c.alerte);
  // Only this layout offers the header and the logo; in the compact one they are printed but
  // cannot be changed.
  ajouterMiseEnPage(col);
  if (c.selecteur) col->addWidget(c.selecteur);
  col->addWidget(c.exemplaires);
  auto* trait = new TmBoite(TmDecor{.fond = TmCouleur::outlineVariant});
  trait->setFixedHeight(1);
  col->addWidget(trait);
  col->addWidget(new TmTexte(m.apercuSorties(), TmTypo::sousTitre, TmCouleur::onSurface));
  for (QWidget* b : {static_cast<QWidget*>(c.imprimer), static_cast<QWidget*>(c.pdf), static_cast<QWidget*>(c.word),
                     static_cast<QWidget*>(c.xlsform)})
    col->addWidget(b);
  col->addWidget(new TmTexte(m.apercuNote(), TmTypo::legende, TmCouleur::onSurfaceVariant));
  col->addStretch(1);
  auto* volet = new TmVolet(contenu, 320, false);
  volet->setObjectName(QStringLiteral("apercu-volet"));
  rangee->addWidget(volet);
}

// The printed header's text, the button that shows it, and the logo.
void ApercuPage::ajouterMiseEnPage(QVBoxLayout* col) {
  const AppLocalizations& m = AppLocalizations::of();
  const Questionnaire& q = p_.etat->questionnaire;
  col->addWidget(new TmTexte(m.apercuMiseEnPage(), TmTypo::sousTitre, TmCouleur::onSurface));
  // The field starts with the stored header, so a rebuild loses nothing: each change has already
  // been written to the state.
  auto* entete = new TmChampLibre(m.apercuEntete(), q.entete);
  entete->setObjectName(QStringLiteral("apercu-entete"));
  entete->setAide(m.apercuEnteteIndice());
  connect(entete, &TmChamp::change, this, [this](const QString& t) {
    // The preview is not renewed at each letter, as that would draw all its pages again. The
    // button below does it on demand.
    p_.etat->questionnaire.entete = t;
    p_.etat->modifie();
  });
  col->addWidget(entete);
  col->addWidget(boutonApercu(m.apercuMettreAJour(), TmGenreBouton::discret, QStringLiteral("refresh"),
                              "apercu-mettre-a-jour", [this] { rafraichir(); }));
  auto* ligneLogo = new QHBoxLayout;
  ligneLogo->setSpacing(TmEcart::petit);
  auto* etatLogo = new TmTexte(q.logo.isEmpty() ? m.apercuLogoAucun() : m.apercuLogoAjoute(), TmTypo::corps,
                               TmCouleur::onSurfaceVariant);
  etatLogo->setObjectName(QStringLiteral("apercu-logo"));
  ligneLogo->addWidget(etatLogo, 1);
  // Shown only when there is a logo to remove; choosing or removing one rebuilds the page and so
  // updates this line.
  if (!q.logo.isEmpty()) {
    auto* retirer = new TmBoutonIcone(QStringLiteral("close"), m.apercuRetirerLogo());
    retirer->setObjectName(QStringLiteral("apercu-retirer-logo"));
    retirer->setAction([this] { retirerLogo(); });
    ligneLogo->addWidget(retirer);
  }
  col->addLayout(ligneLogo);
  col->addWidget(boutonApercu(m.apercuChoisirImage(), TmGenreBouton::secondaire, QStringLiteral("image"),
                              "apercu-choisir-image", [this] { choisirLogo(); }));
}

void ApercuPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Rebuilds only when the width crosses the limit between the two layouts, since a rebuild draws
  // the whole preview again. Other changes of size are handled by the preview itself.
  if ((width() < TmGabarit::largeurCompacte) != compact_) {
    compact_ = width() < TmGabarit::largeurCompacte;
    construire();
  }
}

void ApercuPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

}  // namespace tessamuro
