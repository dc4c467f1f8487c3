/*
 * Lists the AI's reference documents and adds or removes them, drawing everything from the page's
 * fields. The actions change those fields, then call reconstruire(), which has page() build the
 * widgets anew; the three text controllers belong to the page, so typed text outlives a rebuild.
 * choisirFichier() only prepares texteFichier_ or aLire_; ajouter() joins them with the pasted
 * text and sends the result, then charger() fetches the list again, as it does after a removal.
 * lecture_ bars a second addition while one runs.
 */
#include "features/ia/documents_ia_page.h"

#include "appareil.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composant.h"
#include "design/composants_simples.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/reconstruction.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/ia/fichiers_ia.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "systeme/choix_fichier.h"
#include "systeme/limites_import.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

using disposition::aGauche;
using disposition::colonne;
using disposition::couche;

// Two texts joined by an empty line, a blank one left out.
QString joindreTextes(const QString& a, const QString& b) {
  // A blank side adds no separator: "" and "B" give "B", "A" and "B" give "A", an empty line, then
  // "B", and two blank sides give an empty text.
  if (b.trimmed().isEmpty()) return a.trimmed().isEmpty() ? QString() : a;
  if (a.trimmed().isEmpty()) return b;
  return a + QStringLiteral("\n\n") + b;
}

// The one message asking the AI for a file's text: the file, then the request.
MessageIa demandeDeLecture(const PieceIa& fichier) {
  MessageIa m;
  m.pieces.append(fichier);
  m.pieces.append(PieceIa::deTexte(
      texteIu("Extrais le texte complet de ce document.", "Extract the full text of this document.")));
  return m;
}

QString refus(const ErreurIa& e) { return ia_commun::texteRefusIa(AppLocalizations::of(), e.refus()); }

}  // namespace

DocumentsIaPage::DocumentsIaPage(AssistantSupabase* assistant, Appareil* appareil, ServiceIa* ia, QWidget* parent)
    : QWidget(parent),
      assistant_(assistant),
      appareil_(appareil),
      ia_(ia),
      titre_(new TmControleurTexte({}, this)),
      consigne_(new TmControleurTexte({}, this)),
      texte_(new TmControleurTexte({}, this)) {
  setObjectName(QStringLiteral("documents-ia-page"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  // Must exist before reconstruire() is called, and charger() calls it before its first wait.
  reconstruction_ = new TmReconstruction(this, l, [this] { return page(); });
  reconstruire();
  charger();
}

DocumentsIaPage::~DocumentsIaPage() = default;

int DocumentsIaPage::marge() const { return large_ ? TmEcart::large : TmEcart::normal; }

// Only stores the message, replacing the last one; it appears at the caller's next reconstruire().
void DocumentsIaPage::montrer(QString texte, TmGenreAlerte genre) { message_ = Message{std::move(texte), genre}; }

// --- Actions ------------------------------------------------------------------------------------

QCoro::Task<> DocumentsIaPage::charger() {
  QPointer<DocumentsIaPage> moi(this);
  documents_.reset();
  reconstruire();
  QList<DocumentIntelligence> lus;
  std::optional<QString> echec;
  try {
    lus = co_await assistant_->documents();
  } catch (const ErreurIa& e) {
    echec = refus(e);
  }
  if (!moi) co_return;
  // A refused load ends with an empty list too, so the wheel stops, and the alert gives the
  // reason. message_ is otherwise left alone, which lets the notice of an addition survive the
  // reload.
  documents_ = lus;
  if (echec) montrer(*echec, TmGenreAlerte::erreur);
  reconstruire();
}

QCoro::Task<> DocumentsIaPage::choisirFichier() {
  // The answer is nothing, a refusal to show as it is, or the files picked, of which only the
  // first is used.
  const auto choix = co_await choix_fichier::attendre(this, [this] { return appareil_->choisirPiecesIa(); },
                                                      {.tropGros = fichiers_ia::tropVolumineux()});
  if (!choix) co_return;
  if (choix->refus) {
    montrer(*choix->refus, TmGenreAlerte::erreur);
    reconstruire();
    co_return;
  }
  const QList<FichierRecu>& choisis = choix->choisi;
  if (choisis.isEmpty()) co_return;
  const FichierRecu& f = choisis.first();
  std::optional<QString> texte;
  try {
    texte = fichiers_ia::texteDe(f);
  } catch (const ErreurTailleImport&) {
    montrer(fichiers_ia::tropVolumineux(), TmGenreAlerte::erreur);
    reconstruire();
    co_return;
  }
  std::optional<PieceIa> aLire;
  // Text found here wins, even when empty; the AI is kept for files with no text. A PDF goes to
  // aLire when ia_ is set, and to the warning below when it is null.
  if (!texte && ia_ && fichiers_ia::luParIa(f.type))
    aLire = PieceIa{.media = f.type, .contenu = f.octets, .nom = f.nom};
  if (!texte && !aLire) {
    montrer(texteIu("Format non lu : PDF, image, Word, Excel ou texte.",
                    "Format not read: PDF, image, Word, Excel or text."),
            TmGenreAlerte::avertissement);
    reconstruire();
    co_return;
  }
  // Both forms are overwritten together, so picking a text file after a PDF drops the PDF. The
  // returns above leave the former choice in place.
  fichier_ = f.nom;
  texteFichier_ = texte.value_or(QString());
  aLire_ = aLire;
  message_.reset();
  // A title already typed is kept. Only the last extension goes: "cours.v2.pdf" gives "cours.v2".
  if (titre_->texte().trimmed().isEmpty()) {
    QString sans = f.nom;
    sans.remove(QRegularExpression(QStringLiteral("\\.[^.]+$")));
    titre_->setTexte(sans);
  }
  reconstruire();
}

QCoro::Task<> DocumentsIaPage::ajouter() {
  if (lecture_) co_return;
  if (titre_->texte().trimmed().isEmpty()) {
    erreurTitre_ = texteIu("Donnez un titre au document.", "Give the document a title.");
    reconstruire();
    co_return;
  }
  QPointer<DocumentsIaPage> moi(this);
  lecture_ = true;
  erreurTitre_.reset();
  message_.reset();
  reconstruire();
  // Pasted text comes first, then the file's. For a file left to the AI texteFichier_ is empty,
  // and its text is joined after the reading: pasted "A" and a PDF read as "B" give "A", an empty
  // line, then "B".
  QString texte = joindreTextes(texte_->texte().trimmed(), texteFichier_);
  std::optional<QString> echec;
  bool ajoute = false;
  try {
    if (aLire_ && ia_) {
      QList<MessageIa> messages{demandeDeLecture(*aLire_)};
      const ReponseIa lu = co_await ia_->demander(std::move(messages), TacheIa::lecture);
      if (!moi) co_return;
      texte = joindreTextes(texte, lu.texte);
    }
    // Checked after the reading, because until then a PDF alone has given no text. The form stays
    // filled for another try.
    if (texte.trimmed().isEmpty()) {
      montrer(texteIu("Choisissez un fichier ou collez un texte.", "Choose a file or paste a text."),
              TmGenreAlerte::avertissement);
    } else {
      // The title and instruction are read here, after the AI's reading, so changes typed during
      // it are sent; the pasted text was taken before.
      co_await assistant_->ajouterDocument(consigne_->texte(), texte, titre_->texte());
      ajoute = true;
    }
  } catch (const ErreurIa& e) {
    echec = refus(e);
  } catch (...) {
    // An unexpected failure goes on to the caller, but lecture_ is cleared first: left true, it
    // would keep both form buttons without an action.
    if (moi) {
      lecture_ = false;
      reconstruire();
    }
    throw;
  }
  if (!moi) co_return;
  lecture_ = false;
  if (echec) montrer(*echec, TmGenreAlerte::erreur);
  if (ajoute) {
    // The controllers outlive the rebuild, so they must be cleared by hand; dropping aLire_ keeps
    // the next addition from having the same file read again.
    titre_->setTexte({});
    consigne_->setTexte({});
    texte_->setTexte({});
    fichier_.reset();
    texteFichier_.clear();
    aLire_.reset();
    montrer(texteIu("Document ajouté.", "Document added."), TmGenreAlerte::information);
    reconstruire();
    co_await charger();
    co_return;
  }
  reconstruire();
}

// id is taken by value: a rebuild during the wait may destroy the button whose action held it. The
// list is not edited here; it is fetched again on success and stays as it was on a refusal.
QCoro::Task<> DocumentsIaPage::retirerDocument(QString id) {
  QPointer<DocumentsIaPage> moi(this);
  std::optional<QString> echec;
  try {
    co_await assistant_->retirerDocument(id);
  } catch (const ErreurIa& e) {
    echec = refus(e);
  }
  if (!moi) co_return;
  if (echec) {
    montrer(*echec, TmGenreAlerte::erreur);
    reconstruire();
    co_return;
  }
  co_await charger();
}

// --- Body ---------------------------------------------------------------------------------------

void DocumentsIaPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool large = width() >= largeurLarge;
  // Rebuilds only when the width crosses 1024: going from 1023 to 1024 does, from 1024 to 1300
  // does not.
  if (large == large_) return;
  large_ = large;
  reconstruire();
}

void DocumentsIaPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

void DocumentsIaPage::reconstruire() { reconstruction_->reconstruire(); }

// Builds a fresh widget tree from the fields at each rebuild, so nothing may be kept in the
// widgets themselves. The bar stays above the scroll area, which takes the remaining height.
QWidget* DocumentsIaPage::page() {
  auto* page = colonne(0);
  auto* barre = new TmBarreHaute(texteIu("Documents pour l'IA", "Documents for the AI"));
  barre->setObjectName(QStringLiteral("documents-barre"));
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("documents-retour"));
  retour->setAction([this] { emit fermee(); });
  barre->setDebut(retour);
  barre->setCompact(!large_);
  couche(page)->addWidget(barre);
  auto* defilement = new QScrollArea;
  defilement->setObjectName(QStringLiteral("documents-defilement"));
  defilementTransparent(defilement);
  defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilement->setWidget(contenu());
  couche(page)->addWidget(defilement, 1);
  return page;
}

QWidget* DocumentsIaPage::contenu() {
  auto* contenu = new QWidget;
  auto* centrage = new QHBoxLayout(contenu);
  const int m = marge();
  centrage->setContentsMargins(m, m, m, m);
  QWidget* col = colonne(TmEcart::normal);
  col->setObjectName(QStringLiteral("documents-colonne"));
  col->setMaximumWidth(720);
  QVBoxLayout* l = couche(col);
  l->addWidget(new TmTexte(texteIu("Cours, livres ou consignes que l'IA lit avant de répondre.",
                                   "Courses, books or instructions the AI reads before answering."),
                           TmTypo::corps, TmCouleur::onSurfaceVariant));
  if (message_) {
    auto* alerte = new TmAlerte(message_->texte, message_->genre);
    alerte->setObjectName(QStringLiteral("documents-message"));
    alerte->setLibelleFermer(texteIu("Fermer", "Close"));
    // Closing must clear message_ before rebuilding, or the alert would be made again.
    alerte->setSurFermeture([this] {
      message_.reset();
      reconstruire();
    });
    l->addWidget(alerte);
  }
  if (!documents_) {
    auto* roue = new TmRoue;
    roue->setObjectName(QStringLiteral("documents-chargement"));
    l->addWidget(roue, 0, Qt::AlignHCenter);
  } else if (documents_->isEmpty()) {
    auto* vide = new TmEtatVide(QStringLiteral("local_library"),
                                texteIu("Aucun document pour le moment", "No document yet"));
    vide->setObjectName(QStringLiteral("documents-vide"));
    l->addWidget(vide);
  } else {
    for (const DocumentIntelligence& d : *documents_) l->addWidget(carteDocument(d));
  }
  // The form is shown whether the list is loading, empty or filled, so a document can be added
  // while it loads.
  l->addWidget(formulaire());
  l->addStretch(1);
  centrage->addStretch(1);
  // The stretch of 1000 against 1 and 1 gives the column nearly all the width up to its 720 limit;
  // beyond that, the side stretches share the rest and centre it: with 1200 available, 240 remain
  // on each side.
  centrage->addWidget(col, 1000);
  centrage->addStretch(1);
  return contenu;
}

// pourTous picks the icon and label, while aMoi alone decides on the remove button. The object
// names carry the id, so that they differ from one document to the next.
QWidget* DocumentsIaPage::carteDocument(const DocumentIntelligence& d) {
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::moyen);
  h->addWidget(new TmIcone(d.pourTous ? QStringLiteral("school") : QStringLiteral("description"), 24,
                           TmCouleur::primary),
               0, Qt::AlignTop);
  QWidget* textes = colonne(TmEcart::minime);
  auto* titre = new TmTexte(d.titre, TmTypo::corpsFort, TmCouleur::onSurface);
  titre->setObjectName(QStringLiteral("document-titre-") + d.id);
  couche(textes)->addWidget(titre);
  const QString genre = d.pourTous ? texteIu("Cours de Tessamuro", "Tessamuro course")
                                   : texteIu("Mon document", "My document");
  auto* ligne = new TmTexte(genre + QStringLiteral(" · ") + QString::number(d.longueur) +
                                texteIu(" caractères", " characters"),
                            TmTypo::legende, TmCouleur::onSurfaceVariant);
  ligne->setObjectName(QStringLiteral("document-ligne-") + d.id);
  couche(textes)->addWidget(ligne);
  if (!d.consigne.isEmpty())
    couche(textes)->addWidget(new TmTexte(d.consigne, TmTypo::corps, TmCouleur::onSurfaceVariant));
  h->addWidget(textes, 1);
  if (d.aMoi) {
    auto* retirerBouton = new TmBoutonIcone(QStringLiteral("delete"), texteIu("Retirer ", "Remove ") + d.titre);
    retirerBouton->setObjectName(QStringLiteral("document-retirer-") + d.id);
    // Copied because d refers into documents_, which charger() empties before this card is
    // replaced.
    const QString id = d.id;
    retirerBouton->setAction([this, id] { retirerDocument(id); });
    h->addWidget(retirerBouton, 0, Qt::AlignTop);
  }
  auto* carte = new TmCarte(rangee);
  carte->setObjectName(QStringLiteral("document-") + d.id);
  return carte;
}

QWidget* DocumentsIaPage::formulaire() {
  QWidget* col = colonne(TmEcart::moyen);
  QVBoxLayout* l = couche(col);
  auto* entete = new TmTexte(texteIu("Ajouter un document", "Add a document"), TmTypo::corpsFort,
                             TmCouleur::onSurface);
  entete->setEntete(true);
  l->addWidget(entete);
  auto* titre = new TmChamp(texteIu("Titre", "Title"), titre_);
  titre->setObjectName(QStringLiteral("document-titre"));
  titre->setErreur(erreurTitre_.value_or(QString()));
  l->addWidget(titre);
  auto* consigne = new TmChamp(texteIu("Consigne pour l'IA (facultatif)", "Instruction for the AI (optional)"),
                               consigne_);
  consigne->setObjectName(QStringLiteral("document-consigne"));
  l->addWidget(consigne);
  auto* choisir = new TmBouton(texteIu("Choisir un fichier", "Choose a file"), TmGenreBouton::secondaire);
  choisir->setObjectName(QStringLiteral("document-fichier"));
  choisir->setIcone(QStringLiteral("attach_file"));
  // During an addition the button gets no action, so no new choice starts from it; the rebuild
  // that follows gives the action back.
  if (!lecture_) choisir->setAction([this] { choisirFichier(); });
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::moyen);
  h->addWidget(choisir);
  if (fichier_) {
    auto* nom = new TmTexte(*fichier_, TmTypo::legende, TmCouleur::onSurfaceVariant);
    nom->setObjectName(QStringLiteral("document-fichier-nom"));
    h->addWidget(nom, 1);
  } else {
    h->addStretch(1);
  }
  l->addWidget(rangee);
  auto* texte = new TmChamp(texteIu("Ou collez le texte", "Or paste the text"), texte_);
  texte->setObjectName(QStringLiteral("document-texte"));
  texte->setLignes(4);
  l->addWidget(texte);
  auto* ajouterBouton = new TmBouton(lecture_ ? texteIu("Lecture…", "Reading…")
                                              : texteIu("Ajouter un document", "Add a document"),
                                     TmGenreBouton::principal);
  ajouterBouton->setObjectName(QStringLiteral("document-ajouter"));
  ajouterBouton->setIcone(QStringLiteral("add"));
  if (!lecture_) ajouterBouton->setAction([this] { ajouter(); });
  l->addWidget(aGauche(ajouterBouton));
  auto* carte = new TmCarte(col);
  carte->setObjectName(QStringLiteral("document-formulaire"));
  return carte;
}

}  // namespace tessamuro
