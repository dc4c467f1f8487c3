/*
 * Shows the interview records of a project file as a searchable list beside, or in place of, the
 * answers of one chosen record. Records are loaded into memory by lire(), and the tab, the chosen
 * identifier, the search text and the message are kept as plain state. The actions change that
 * state and ask for a rebuild, in which construireCorps() lays out new widgets from it; only the
 * search field and the audio players are carried over. Correcting an answer writes to the project
 * and then goes back through lire(), so the list, the excerpts and the detail all follow from what
 * was stored. The free functions in fiches_page hold the filtering, highlighting and wording, and
 * need no widget.
 */
#include "features/collecte/fiches_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/carte.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/reconstruction.h"
#include "design/texte.h"
#include "design/texte_lecture.h"
#include "design/theme.h"
#include "features/audio/lecteur_audio.h"
#include "features/collecte/correction_dialogue.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/audio_projet.h"
#include "projet/erreur_projet.h"
#include "questionnaire/mise_en_page.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextCursor>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

constexpr int largeurListe = 352;

// A text with the words of a search marked: semi-bold on the primary
// container colour. It takes no pointer event, so a card around it stays
// one tap target.
class Surligne : public TmTexteLecture {
 public:
  // The ranges are computed once, from the text and search given here; a new search needs a new
  // widget, which the page's rebuild provides. The document itself is filled in actualiserTheme().
  // The accessible name is the plain text, without any trace of the marking.
  Surligne(const QString& texte, const QString& recherche, TmTypo typo, TmCouleur couleur)
      : texte_(texte), marques_(fiches_page::surlignages(texte, recherche)), typo_(typo), couleur_(couleur) {
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(texte);
  }
  // The text wraps, so its height depends on its width. 240 is only a nominal width to derive a
  // first height from; the layout then gives the real one.
  QSize sizeHint() const override { return {240, heightForWidth(240)}; }

 protected:
  // The colours are written into the character formats, so a theme change can't just repaint: the
  // document is emptied and inserted again. Without the clear, each theme change would append the
  // text once more.
  void actualiserTheme() override {
    TmTexteLecture::actualiserTheme();
    document()->clear();
    QTextCursor c(document());
    QTextCharFormat simple;
    simple.setFont(typo_.police());
    simple.setForeground(couleur(couleur_));
    QTextCharFormat marque = simple;
    marque.setFontWeight(QFont::DemiBold);
    marque.setBackground(couleur(TmCouleur::primaryContainer));
    marque.setForeground(couleur(TmCouleur::onPrimaryContainer));
    // Walks the ranges, inserting the plain text before each one and then the marked part. For "Q3
    // · Marché central" searched with "marché", the range is (5, 11): "Q3 · " goes in plain,
    // "Marché" marked, depuis becomes 11 and the tail " central" is added after the loop. This
    // needs ranges in ascending order without overlap, which surlignages() delivers.
    int depuis = 0;
    for (const auto& [debut, fin] : marques_) {
      c.insertText(texte_.mid(depuis, debut - depuis), simple);
      c.insertText(texte_.mid(debut, fin - debut), marque);
      depuis = fin;
    }
    c.insertText(texte_.mid(depuis), simple);
    updateGeometry();
  }

 private:
  QString texte_;
  QList<QPair<int, int>> marques_;
  TmTypo typo_;
  TmCouleur couleur_;
};

// Reads the wording in the first language of the question's own text, whatever the language of the
// interface. The line must point to a question, as the pointer is followed unchecked.
QString questionDe(const LigneFiche& ligne) {
  const Question& q = *ligne.question.question;
  return modele::lireTexte(q.texte, q.texte.premiereLangue());
}

// Throws with the path when the resource can't be opened, rather than handing back empty bytes
// that would look like a valid font or image to the PDF code.
QByteArray ressource(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) throw mise_en_page::ErreurMiseEnPage(chemin.toStdString());
  return f.readAll();
}

}  // namespace

namespace fiches_page {

// The result points into the given vector, so it is good only until that vector is changed or
// replaced; listeFiches() uses it at once and lets it go. A tab value other than complets or
// brouillons filters nothing, and a search that yields no words keeps every record of the tab.
std::vector<const FicheEntretien*> visibles(const std::vector<FicheEntretien>& fiches, int onglet,
                                            const QString& recherche) {
  const QStringList mots = fiches::motsDe(recherche.trimmed());
  std::vector<const FicheEntretien*> r;
  for (const FicheEntretien& f : fiches) {
    if ((onglet == complets && f.brouillon()) || (onglet == brouillons && !f.brouillon())) continue;
    if (!mots.isEmpty() && !f.contientMots(mots)) continue;
    r.push_back(&f);
  }
  return r;
}

// Each whitespace-separated piece is escaped, so that a typed "(" or "." is matched literally, and
// the pieces become the alternatives of one pattern. The lookbehind refuses a match preceded by a
// letter or digit: searching "mar" in "Le marché, supermarché" gives only (3, 6), since the second
// "mar" follows an "r".
QList<QPair<int, int>> surlignages(const QString& texte, const QString& recherche) {
  QStringList morceaux;
  for (const QString& m : recherche.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    if (m.size() >= 2) morceaux << QRegularExpression::escape(m);
  QList<QPair<int, int>> r;
  // Must come before the pattern is built: without pieces the group would be empty and match at
  // nearly every word boundary.
  if (morceaux.isEmpty()) return r;
  // Alternatives are tried in typed order and the first that fits wins. With the search "mar
  // marché", the word "marché" is marked on "mar" alone, and "ché" can't match afterwards because
  // a letter precedes it.
  const QRegularExpression motif(QStringLiteral("(?<![\\p{L}\\p{N}])(") + morceaux.join(QLatin1Char('|')) +
                                     QLatin1Char(')'),
                                 QRegularExpression::CaseInsensitiveOption |
                                     QRegularExpression::UseUnicodePropertiesOption);
  for (auto it = motif.globalMatch(texte); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.capturedLength() > 0) r.append({int(m.capturedStart()), int(m.capturedEnd())});
  }
  return r;
}

QString compte(qsizetype n) {
  if (n == 0) return texteIu("Aucun questionnaire", "No questionnaire");
  return texteCompteIu(n, "1 questionnaire", " questionnaires", "1 questionnaire", " questionnaires");
}

QString titreFiche(qint64 numero) { return texteIu("Entretien n° ", "Interview no. ") + QString::number(numero); }

// The position needs both coordinates; one alone is left out. It is written with four decimals and
// a semicolon between the values, as in "GPS 5.3600 ; -4.0083", so the separator can't be mistaken
// for a decimal comma. When nothing is known the result is empty, and detail() then adds no line.
QString details(const Repondant& r) {
  QStringList morceaux;
  if (!r.enqueteur.isEmpty()) morceaux << r.enqueteur;
  if (r.debut.isValid()) morceaux << momentIu(r.debut);
  if (r.latitude && r.longitude)
    morceaux << QStringLiteral("GPS ") + QString::number(*r.latitude, 'f', 4) + QStringLiteral(" ; ") +
                    QString::number(*r.longitude, 'f', 4);
  return morceaux.join(QStringLiteral(" · "));
}

// The note and footer texts are functions because their values are known only while the pages are
// laid out. They refer to the localizations object instead of copying it, so these labels are
// meant for immediate use. The draft label is set only for a draft and otherwise keeps its
// default.
LibellesFiche libelles(const FicheEntretien& fiche) {
  const AppLocalizations& m = AppLocalizations::of();
  LibellesFiche l;
  l.titre = titreFiche(fiche.repondant().numero);
  l.details = details(fiche.repondant());
  l.sansReponse = texteIu("Sans réponse", "No answer");
  l.voirPieces = texteIu("Voir les pièces jointes ci-dessous", "See the attachments below");
  l.note = [&m](const QString& note) { return m.fichesNote(note); };
  l.pied = [&m](int page, int pages) { return m.fichesPdfPied(page, pages); };
  if (fiche.brouillon()) l.brouillon = texteIu("Brouillon", "Draft");
  return l;
}

}  // namespace fiches_page

// The identifier is stored without checking that such a record exists; ficheChoisie() settles that
// at each use. The search controller has to be created before lire(), because the rebuild that
// follows reads its text and binds the field to it.
FichesPage::FichesPage(const QString& chemin, Appareil& appareil, const std::optional<QString>& repondantId,
                       QWidget* parent)
    : PageFichier(chemin, parent), appareil_(appareil), choisie_(repondantId) {
  poserEntete(texteIu("Questionnaires remplis", "Filled questionnaires"), [this] { retour(); });
  // A change rebuilds at the next turn of the event loop, once the keystroke is over.
  texteRecherche_ = new TmControleurTexte(QString(), this);
  connect(texteRecherche_, &TmControleurTexte::texteChange, reconstruction_, &TmReconstruction::prevoir);
  lire();
}

FichesPage::~FichesPage() = default;


// Reads into a local vector and replaces the records only on success, so a failed read keeps the
// earlier ones in memory. Replacing them invalidates every pointer or reference to a record, which
// is why the selection is held as an identifier and looked up again.
void FichesPage::lire() {
  std::vector<FicheEntretien> lues;
  if (avecFichier([&](FichierProjet& f) { lues = fiches::lireFiches(f); })) fiches_ = std::move(lues);
  // A correction may have changed the recordings' waveforms: read them again.
  audiosDe_.reset();
  reconstruire();
}

QString FichesPage::recherche() const { return texteRecherche_->texte().trimmed(); }

// Looks the record up at each call and returns null when nothing is chosen or the identifier
// matches no record. The pointer goes into fiches_, so it must not be kept across a call to lire()
// or a co_await.
const FicheEntretien* FichesPage::ficheChoisie() const {
  if (!choisie_) return nullptr;
  for (const FicheEntretien& f : fiches_)
    if (f.repondant().id == *choisie_) return &f;
  return nullptr;
}

void FichesPage::ouvrirFiche(const QString& repondantId) {
  choisie_ = repondantId;
  reconstruire();
}

void FichesPage::choisirOnglet(int onglet) {
  onglet_ = onglet;
  reconstruire();
}

// Asks for no rebuild itself, unlike choisirOnglet(): it goes through the controller, whose text
// change signal is connected to the delayed rebuild, the same path as typing.
void FichesPage::rechercher(const QString& texte) { texteRecherche_->setTexte(texte); }

// Back has two steps only in the narrow layout with an existing record on show: the first returns
// to the list, the next leaves. In the wide layout the list is already visible, so back leaves at
// once, as it does when the chosen identifier matches no record.
void FichesPage::retour() {
  if (!large_ && ficheChoisie()) {
    choisie_.reset();
    reconstruire();
    return;
  }
  emit fermee();
}



// --- Views ------------------------------------------------------------------------

QWidget* FichesPage::construireCorps() {
  const FicheEntretien* choisie = ficheChoisie();
  // True when the record takes the whole narrow screen; the header then carries its title, as the
  // list isn't there to show which one is open. In the wide layout the general title stays.
  const bool seuleFiche = !large_ && choisie;
  entete_->setCompact(!large_);
  entete_->setTitre(seuleFiche ? fiches_page::titreFiche(choisie->repondant().numero)
                               : texteIu("Questionnaires remplis", "Filled questionnaires"));
  entete_->setSousTitre(fiches_page::compte(qsizetype(fiches_.size())));

  auto* corps = new QWidget;
  corps->setObjectName(QStringLiteral("corps"));
  auto* rangee = new QHBoxLayout(corps);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(0);
  if (large_) {
    auto* liste = panneauListe();
    liste->setFixedWidth(largeurListe);
    rangee->addWidget(liste);
    QWidget* droite = nullptr;
    if (choisie) {
      droite = disposition::defilement(detail(*choisie));
    } else {
      auto* indice = new TmTexte(texteIu("Choisissez un questionnaire dans la liste pour voir ses réponses.",
                                         "Choose a questionnaire in the list to see its answers."),
                                 TmTypo::corps, TmCouleur::onSurfaceVariant);
      indice->setObjectName(QStringLiteral("indice"));
      indice->setAlignement(Qt::AlignCenter);
      droite = disposition::centre(indice, TmEcart::large);
    }
    droite->setObjectName(QStringLiteral("droite"));
    rangee->addWidget(droite, 1);
  } else if (choisie) {
    auto* d = disposition::defilement(detail(*choisie));
    d->setObjectName(QStringLiteral("droite"));
    rangee->addWidget(d, 1);
  } else {
    rangee->addWidget(panneauListe(), 1);
  }
  return corps;
}

QWidget* FichesPage::panneauListe() {
  auto* panneau = disposition::colonne(TmEcart::moyen, QMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, 0));
  panneau->setObjectName(QStringLiteral("liste"));
  QVBoxLayout* c = disposition::couche(panneau);
  // The same field from build to build, so that typing goes on.
  c->addWidget(reconstruction_->garder(QStringLiteral("recherche"), [this] {
    auto* champ = new TmChamp(texteIu("Rechercher dans les réponses", "Search in the answers"), texteRecherche_);
    champ->setObjectName(QStringLiteral("recherche"));
    champ->setAide(texteIu("Un mot, une réponse, un numéro, un enquêteur",
                           "A word, an answer, a number, an interviewer"));
    champ->setIcone(QStringLiteral("search"));
    return champ;
  }));

  qsizetype nbBrouillons = 0;
  // Adds a bool per record, so each draft counts for one and the complete ones are the remainder.
  // With 12 records of which 3 are drafts, the tabs read "Tous (12)", "Complets (9)" and
  // "Brouillons (3)".
  for (const FicheEntretien& f : fiches_) nbBrouillons += f.brouillon();
  const qsizetype nbTous = qsizetype(fiches_.size());
  // The opening parenthesis is part of the texts passed in; only the number and the closing one
  // are added here.
  const auto libelle = [](const char* fr, const char* en, qsizetype n) {
    return texteIu(fr, en) + QString::number(n) + QLatin1Char(')');
  };
  auto* onglets = new TmOnglets({libelle("Tous (", "All (", nbTous),
                                 libelle("Complets (", "Complete (", nbTous - nbBrouillons),
                                 libelle("Brouillons (", "Drafts (", nbBrouillons)});
  onglets->setObjectName(QStringLiteral("onglets"));
  onglets->setIndex(onglet_);
  onglets->setSurChoix([this](int i) { choisirOnglet(i); });
  c->addWidget(onglets);

  // The message is kept as state, so it survives rebuilds caused by typing or changing tab, and
  // goes only when the user closes it or a later correction replaces it.
  if (message_) {
    c->addWidget(alerteMessage(*message_, TmGenreAlerte::information, [this] {
      message_.reset();
      reconstruire();
    }));
  }
  auto* defilement = disposition::defilement(listeFiches());
  defilement->setObjectName(QStringLiteral("defilement"));
  c->addWidget(defilement, 1);
  return panneau;
}

QWidget* FichesPage::listeFiches() {
  auto* liste = disposition::colonne(TmEcart::petit, QMargins(0, 0, 0, TmEcart::normal));
  QVBoxLayout* c = disposition::couche(liste);
  const QString cherche = recherche();
  // The order of the cases matters: the error comes first, so it replaces the list even if records
  // from an earlier read are still held, and an unreadable project isn't announced as an empty
  // one. The empty state speaks of a project without records, not of a filter that hides them.
  if (erreur_) {
    auto* alerte = new TmAlerte(texteIu("Ce fichier projet n'a pas pu être ouvert. Il est peut-être abîmé.",
                                        "This project file could not be opened. It may be damaged."),
                                TmGenreAlerte::erreur);
    alerte->setObjectName(QStringLiteral("erreur"));
    c->addWidget(alerte);
  } else if (fiches_.empty()) {
    auto* vide = new TmEtatVide(QStringLiteral("assignment"),
                                texteIu("Aucun questionnaire rempli pour l'instant", "No filled questionnaire yet"));
    vide->setObjectName(QStringLiteral("vide"));
    vide->setTexte(texteIu("Les entretiens menés, saisis, reçus en ligne ou lus sur papier apparaîtront ici, "
                           "chacun avec ses réponses.",
                           "Interviews conducted, entered, received online or read from paper will appear here, "
                           "each with its answers."));
    c->addWidget(vide);
  } else {
    const std::vector<const FicheEntretien*> visibles = fiches_page::visibles(fiches_, onglet_, cherche);
    // An empty tab without a search shows nothing below the tabs, whose count already reads 0. The
    // sentence saying that nothing matches appears only for a search.
    if (!visibles.empty()) {
      if (!cherche.isEmpty()) {
        const qsizetype n = qsizetype(visibles.size());
        const QString ligne =
            AppLocalizations::of().francais()
                ? (n == 1 ? QStringLiteral("1 questionnaire contient « ")
                          : QString::number(n) + QStringLiteral(" questionnaires contiennent « ")) +
                      cherche + QStringLiteral(" »")
                : (n == 1 ? QStringLiteral("1 questionnaire contains “")
                          : QString::number(n) + QStringLiteral(" questionnaires contain “")) +
                      cherche + QStringLiteral("”");
        auto* t = new TmTexte(ligne, TmTypo::legende, TmCouleur::onSurfaceVariant);
        t->setObjectName(QStringLiteral("compte-recherche"));
        c->addWidget(t);
      }
      for (const FicheEntretien* f : visibles) c->addWidget(carteFiche(*f, cherche));
    } else if (!cherche.isEmpty()) {
      auto* t = new TmTexte(AppLocalizations::of().francais()
                                ? QStringLiteral("Aucun questionnaire ne contient « ") + cherche + QStringLiteral(" ».")
                                : QStringLiteral("No questionnaire contains “") + cherche + QStringLiteral("”."),
                            TmTypo::corps, TmCouleur::onSurfaceVariant);
      t->setObjectName(QStringLiteral("aucun"));
      c->addWidget(t);
    }
  }
  c->addStretch(1);
  return liste;
}

QWidget* FichesPage::carteFiche(const FicheEntretien& fiche, const QString& cherche) {
  const Repondant& r = fiche.repondant();
  const QString titre = fiches_page::titreFiche(r.numero);
  auto* contenu = disposition::colonne(TmEcart::serre);
  QVBoxLayout* c = disposition::couche(contenu);
  auto* haut = new QHBoxLayout;
  haut->setSpacing(TmEcart::petit);
  haut->addWidget(new TmTexte(titre, TmTypo::corpsFort, TmCouleur::onSurface), 1);
  if (fiche.brouillon()) {
    auto* b = new TmEtiquette(texteIu("Brouillon", "Draft"), TmGenreEtiquette::avertissement);
    b->setObjectName(QStringLiteral("brouillon"));
    haut->addWidget(b, 0, Qt::AlignTop);
  }
  c->addLayout(haut);
  if (!r.enqueteur.isEmpty()) c->addWidget(new TmTexte(r.enqueteur, TmTypo::legende, TmCouleur::onSurfaceVariant));
  if (!cherche.isEmpty())
    if (const std::optional<LigneFiche> l = fiche.extrait(cherche)) {
      auto* extrait = new Surligne(QStringLiteral("Q") + QString::number(l->question.numero) +
                                       QStringLiteral(" · ") + l->reponse,
                                   cherche, TmTypo::legende, TmCouleur::onSurfaceVariant);
      extrait->setObjectName(QStringLiteral("extrait"));
      c->addWidget(extrait);
    }
  auto* carte = new TmCarte(contenu);
  carte->setObjectName(QStringLiteral("fiche-") + QString::number(r.numero));
  carte->setNom(titre);
  // Compares an optional with a value: when nothing is chosen the result is false, so no card is
  // selected.
  carte->setSelectionnee(choisie_ == r.id);
  carte->setStatut(TmStatut::aucun);
  // The identifier is copied because the action runs later, when a new read may have replaced the
  // record that the reference points to.
  const QString id = r.id;
  carte->setAction([this, id] { ouvrirFiche(id); });
  return carte;
}

QWidget* FichesPage::detail(const FicheEntretien& fiche) {
  const int marge = large_ ? TmEcart::large : TmEcart::normal;
  auto* vue = disposition::colonne(TmEcart::moyen, QMargins(marge, marge, marge, marge));
  vue->setObjectName(QStringLiteral("detail"));
  QVBoxLayout* c = disposition::couche(vue);

  auto* haut = disposition::colonne(TmEcart::petit);
  QVBoxLayout* h = disposition::couche(haut);
  auto* titre = new TmTexte(fiches_page::titreFiche(fiche.repondant().numero), TmTypo::titre, TmCouleur::onSurface);
  titre->setEntete(true);
  h->addWidget(titre);
  if (const QString d = fiches_page::details(fiche.repondant()); !d.isEmpty()) {
    auto* ligne = new TmTexte(d, TmTypo::legende, TmCouleur::onSurfaceVariant);
    ligne->setObjectName(QStringLiteral("details"));
    h->addWidget(ligne);
  }
  auto* pdf = new TmBouton(texteIu("Enregistrer en PDF", "Save as PDF"), TmGenreBouton::secondaire);
  pdf->setObjectName(QStringLiteral("pdf"));
  pdf->setIcone(QStringLiteral("picture_as_pdf"));
  pdf->setAction([this] { enregistrerPdf(); });
  h->addWidget(disposition::aGauche(pdf));
  auto* carte = new TmCarte(haut);
  carte->setStatut(TmStatut::aucun);
  c->addWidget(carte);

  // Lines come first and the players after all of them, which is what the "see the attachments
  // below" text in an unanswered line relies on.
  for (const LigneFiche& l : fiche.lignes()) c->addWidget(ligneDetail(fiche, l));
  for (QWidget* lecteur : lecteurs(fiche)) c->addWidget(lecteur);
  c->addStretch(1);
  return vue;
}

QWidget* FichesPage::ligneDetail(const FicheEntretien& fiche, const LigneFiche& ligne) {
  const Question& q = *ligne.question.question;
  const QString numero = QString::number(ligne.question.numero);
  auto* rangee = new QWidget;
  rangee->setObjectName(QStringLiteral("ligne-Q") + numero);
  auto* r = new QHBoxLayout(rangee);
  r->setContentsMargins(0, TmEcart::petit, 0, TmEcart::petit);
  r->setSpacing(TmEcart::moyen);
  r->addWidget(new TmEtiquette(QStringLiteral("Q") + numero, TmGenreEtiquette::neutre), 0, Qt::AlignTop);
  auto* colonne = disposition::colonne(TmEcart::serre);
  QVBoxLayout* c = disposition::couche(colonne);
  c->addWidget(new TmTexte(questionDe(ligne), TmTypo::corpsFort, TmCouleur::onSurface));
  // An empty answer has two meanings: for a question type answered by a file it sends the reader
  // to the attachments, for the others it says that there is no answer. Both keep the object name
  // "reponse", so the answer is found under one name in every case.
  if (!ligne.reponse.isEmpty()) {
    auto* reponse = new Surligne(ligne.reponse, recherche(), TmTypo::corps, TmCouleur::onSurface);
    reponse->setObjectName(QStringLiteral("reponse"));
    c->addWidget(reponse);
  } else {
    auto* vide = new TmTexte(fiche_pdf::reponduParFichier(q.type) ? texteIu("Voir les pièces jointes ci-dessous", "See the attachments below")
                                               : texteIu("Sans réponse", "No answer"),
                             TmTypo::corps, TmCouleur::onSurfaceVariant);
    vide->setObjectName(QStringLiteral("reponse"));
    c->addWidget(vide);
  }
  if (const QString note = fiche.notes().value(q.id); !note.isEmpty()) {
    auto* t = new TmTexte(AppLocalizations::of().fichesNote(note), TmTypo::legende, TmCouleur::onSurfaceVariant);
    t->setObjectName(QStringLiteral("note"));
    c->addWidget(t);
  }
  r->addWidget(colonne, 1);
  if (correction::corrigeable(q.type)) {
    auto* corriger = new TmBoutonIcone(QStringLiteral("edit"), texteIu("Corriger la question ", "Correct question ") + numero);
    corriger->setObjectName(QStringLiteral("corriger-Q") + numero);
    // The line is captured by value, as the button may be pressed after its record has been
    // replaced. The explicit this-> is required: the local button has the same name as the method
    // and hides it.
    corriger->setAction([this, ligne] { this->corriger(ligne); });
    r->addWidget(corriger, 0, Qt::AlignTop);
  }
  return rangee;
}

QList<QWidget*> FichesPage::lecteurs(const FicheEntretien& fiche) {
  const QString id = fiche.repondant().id;
  // The respondent is noted before the read, so a failed read isn't tried again at each rebuild;
  // the list stays empty until another record is shown or lire() resets the marker. Clearing first
  // keeps the previous respondent's recordings from appearing here.
  if (audiosDe_ != id) {
    audiosDe_ = id;
    audios_.clear();
    QList<PieceJointe> lues;
    if (avecFichier([&](FichierProjet& f) { lues = f.piecesJointesDe(id); })) audios_ = lues;
  }
  QList<QWidget*> r;
  for (const PieceJointe& piece : std::as_const(audios_)) {
    if (piece.genre != QLatin1String("audio")) continue;
    // A player shown again is the same one, which keeps playing.
    const QString cle = QStringLiteral("lecteur-") + piece.id;
    // Tried before the file is opened, so a rebuild, for instance at each change of the search,
    // doesn't load the recording's bytes again. Only a player not yet built goes on to the read
    // below.
    if (QWidget* garde = reconstruction_->reprendre(cle)) {
      r << garde;
      continue;
    }
    std::optional<QByteArray> contenu;
    std::optional<QList<double>> onde;
    avecFichier([&](FichierProjet& f) {
      contenu = f.pieceJointe(piece.id);
      onde = onde::ondeGardee(f, piece.id);
    });
    // A recording that cannot be read shows no player.
    if (!contenu) continue;
    auto* bloc = disposition::colonne(TmEcart::serre);
    bloc->setObjectName(cle);
    QVBoxLayout* c = disposition::couche(bloc);
    c->addWidget(new TmTexte(piece.nomFichier, TmTypo::legende, TmCouleur::onSurfaceVariant));
    c->addWidget(new LecteurAudio(appareil_, {.octets = *contenu, .nomFichier = piece.nomFichier, .onde = onde}));
    r << reconstruction_->garder(cle, bloc);
  }
  return r;
}

// --- Correction and PDF -----------------------------------------------------------

QCoro::Task<> FichesPage::corriger(LigneFiche ligne) {
  const FicheEntretien* fiche = ficheChoisie();
  if (!fiche) co_return;
  // Taken before the dialog opens: while it is awaited the records may be reread or another one
  // chosen, and the correction must still go to the respondent it was asked for.
  const QString repondant = fiche->repondant().id;
  // Becomes null if the page is destroyed during the wait; testing it must precede any use of a
  // member after the co_await.
  QPointer<FichesPage> moi(this);
  const std::optional<Json> valeur = co_await correction::demander(
      this, *ligne.question.question, ligne.question.numero, ligne.reponse, ligne.valeur);
  // A screen closed meanwhile writes nothing.
  if (!valeur || !moi) co_return;
  const QString question = ligne.question.question->id;
  const bool ecrit =
      avecFichier([&](FichierProjet& f) { fiches::corrigerReponse(f, question, repondant, *valeur); });
  // The confirmation is set before lire(), whose rebuild displays it. After a failed write no new
  // message is set, but the records are still read again.
  if (ecrit)
    message_ = texteIu("La réponse à Q", "The answer to Q") + QString::number(ligne.question.numero) +
               texteIu(" est corrigée.", " is corrected.");
  lire();
}

QCoro::Task<> FichesPage::enregistrerPdf() {
  const FicheEntretien* choisie = ficheChoisie();
  if (!choisie) co_return;
  // A copy: the records may be read again while the save dialog is open.
  const FicheEntretien fiche = *choisie;
  QString titre;
  std::optional<QByteArray> logo;
  // The title is the questionnaire's, in its reference language, or the project's name when there
  // is no questionnaire. The outcome of the access isn't tested: whatever couldn't be read stays
  // empty, and the PDF is still attempted.
  avecFichier([&](FichierProjet& f) {
    if (const std::optional<Questionnaire> q = f.questionnaire()) {
      titre = modele::lireTexte(q->titre, q->langueReference()).trimmed();
      if (!q->logo.isEmpty()) logo = f.pieceJointe(q->logo);
    } else {
      titre = f.info(QStringLiteral("nom")).value_or(QString());
    }
  });
  const LibellesFiche libelles = fiches_page::libelles(fiche);
  QByteArray pdf;
  try {
    // The fonts are read once and kept for the life of the program. If reading throws, the static
    // stays uninitialised and the next attempt reads the resource again. The program's symbol is
    // loaded only when the project supplies no logo.
    static const QByteArray normale = ressource(QStringLiteral(":/polices/Inter-Regular.otf"));
    static const QByteArray grasse = ressource(QStringLiteral(":/polices/Inter-Bold.otf"));
    pdf = fiche_pdf::ficheEnPdf(fiche, libelles, logo ? *logo : ressource(QStringLiteral(":/brand/symbole.png")),
                                grasse, normale, titre);
  } catch (const std::exception&) {
    // Needs no check that the page still exists, since nothing has been awaited up to this point;
    // the notices after the save dialog do need it.
    emit notice(texteIu("Le PDF n'a pas pu être fabriqué. Réessayez.", "The PDF could not be made. Try again."));
    co_return;
  }
  QPointer<FichesPage> moi(this);
  bool enregistre = false;
  try {
    enregistre = co_await appareil_.enregistrer(pdf, fiche_pdf::nomFichier(titre, libelles.titre));
  } catch (const ErreurAppareil&) {
    if (moi)
      emit notice(texteIu("Le PDF n'a pas pu être fabriqué. Réessayez.", "The PDF could not be made. Try again."));
    co_return;
  }
  // A false result means that nothing was saved without an error being raised, so no notice is
  // given.
  if (enregistre && moi)
    emit notice(texteIu("Le PDF de l'entretien est enregistré.", "The interview PDF has been saved."));
}

}  // namespace tessamuro
