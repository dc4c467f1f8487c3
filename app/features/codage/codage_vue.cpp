/*
 * Builds the coding screen's widgets from the CodageEtat it is given: a loading page, an empty
 * page, one column when compact, or three panels side by side. User actions go to the state or to
 * a codage_page dialog, the state's changed signal comes back to etatChange, and the whole page is
 * built anew. What must outlive a page is carried across: the text widget and the memo field by
 * TmReconstruction, the lists through succeder, and the derived tables in derives_. Memo typing is
 * queued in ecriture_ and must be written before another passage takes its place.
 */
#include "features/codage/codage_vue.h"

#include "appareil.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_qualitatif.h"
#include "design/disposition.h"
#include "design/flux.h"
#include "design/indicateurs.h"
#include "design/liste_longue.h"
#include "design/reconstruction.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "design/zones.h"
#include "donnees/tableau.h"
#include "features/codage/codage_etat.h"
#include "features/ia/bouton_redaction.h"
#include "features/ia/redaction_ia.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>
#include <QHash>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace tessamuro {

namespace {

using disposition::colonne;
using disposition::couche;

// The title takes the spare width, which pushes the action to the right edge. A null action gives
// a plain title.
QWidget* entete(const QString& titre, QWidget* action) {
  auto* rangee = new QWidget;
  auto* l = new QHBoxLayout(rangee);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new TmTexte(titre, TmTypo::sousTitre, TmCouleur::onSurface), 1);
  if (action) l->addWidget(action);
  return rangee;
}

// `nom` becomes the object name, not the label; the label is `libelle`. An empty `icone` leaves
// the button without one.
TmBouton* bouton(const QString& nom, const QString& libelle, TmGenreBouton genre, const QString& icone,
                 std::function<void()> action) {
  auto* b = new TmBouton(libelle, genre);
  b->setObjectName(nom);
  if (!icone.isEmpty()) b->setIcone(icone);
  b->setAction(std::move(action));
  return b;
}

TmBoutonIcone* icone(const QString& nom, const QString& icone, const QString& libelle, std::function<void()> action) {
  auto* b = new TmBoutonIcone(icone, libelle);
  b->setObjectName(nom);
  b->setAction(std::move(action));
  return b;
}

// The state's message, with its close action.
TmAlerte* alerteMessage(const MessageCodage& m, CodageEtat* etat) {
  auto* a = new TmAlerte(m.texte, m.genre);
  a->setObjectName(QStringLiteral("message"));
  a->setLibelleFermer(texteIu("Fermer", "Close"));
  // The state is held through a QPointer, so a close that comes after the state is gone does
  // nothing.
  a->setSurFermeture([et = QPointer(etat)] {
    if (et) et->fermerMessage();
  });
  return a;
}

// A column's scrolling under its name: a rebuild puts it back at its offset.
QScrollArea* defilementNomme(QWidget* contenu, const QString& nom) {
  // The same name serves twice: as the "defilement" property and, with the prefix "defilement-",
  // as the name registered for rebuilds. Two zones on one page therefore need different names:
  // "corpus", "lecture" and "codes" when wide, "colonne" when compact.
  QScrollArea* zone = disposition::defilementVertical(contenu);
  zone->setProperty("defilement", nom);
  TmReconstruction::nommer(zone, QStringLiteral("defilement-") + nom);
  return zone;
}

QWidget* panneau(QWidget* contenu, int largeur, const QString& nom) {
  auto* boite = new TmBoite(TmDecor{.fond = TmCouleur::surfaceContainerLow, .bordure = TmCouleur::outlineVariant});
  boite->setFixedWidth(largeur);
  boite->disposition()->addWidget(defilementNomme(contenu, nom));
  return boite;
}

}  // namespace

// The order matters: reconstruction_ must exist before the state's signal is connected, since
// etatChange uses it, and the first build comes last, once p_ is complete. The file picker is
// filled in before that, so ajouterTexte finds it whichever page is built.
CodageVue::CodageVue(Parametres parametres, QWidget* parent) : QWidget(parent), p_(std::move(parametres)) {
  setObjectName(QStringLiteral("codage-vue"));
  // Without a picker of its own the screen asks the device.
  if (!p_.choisirFichierTexte && p_.appareil)
    p_.choisirFichierTexte = [appareil = p_.appareil] { return appareil->choisirFichierTexte(); };
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  reconstruction_ = new TmReconstruction(this, l, [this] { return construire(); });
  connect(p_.etat, &CodageEtat::changed, this, [this] { etatChange(); });
  reconstruction_->reconstruire();
}

CodageVue::~CodageVue() {
  try {
    // Closing can throw when a pending memo cannot be written, and an exception leaving a
    // destructor would end the program, so it stops here.
    ecriture_.fermer();
  } catch (...) {
    // The registry keeps reporting what could not be written.
  }
}

void CodageVue::setCompact(bool compact) {
  // Without this test, repeated calls with the same value, as during a window resize, would each
  // rebuild the page.
  if (compact == p_.compact) return;
  p_.compact = compact;
  reconstruction_->reconstruire();
}

void CodageVue::enregistrerMemo() {
  try {
    // Writes the waiting memo now instead of after its delay.
    ecriture_.maintenant();
  } catch (...) {
    // Only an error that the registry already reports is swallowed; anything else goes on to the
    // caller.
    if (!Enregistrements::estErreurRapportee(std::current_exception())) throw;
  }
}

// With nested passages the shortest one wins: for 10–50 and 20–30, a tap at 25 shows the second. A
// tap outside every passage passes none to montrerPassage.
void CodageVue::toucher(qint64 p) { p_.etat->montrerPassage(codage_page::passageTouche(p_.etat->passagesDuDocument(), p)); }

void CodageVue::rechercherDansLeCorpus() { codage_page::rechercherDansLeCorpus(this, *p_.etat); }
void CodageVue::coderLePassage() { codage_page::coderLePassage(this, *p_.etat); }

void CodageVue::ajouterTexte() {
  // The open questions are worked out at each call from the current table; without a table the
  // list is empty.
  codage_page::ajouterDocument(this, *p_.etat, p_.choisirFichierTexte, codage_page::questionsOuvertes(p_.tableau.get()));
}

// Without an AI there is no function, and memo() then leaves out the button. The context is
// composed here, when the memo field is made, and not when the button is pressed; only the memo's
// current text is passed at that moment.
std::optional<std::function<QCoro::Task<QString>(QString)>> CodageVue::redigerMemo(const Passage& passage,
                                                                                   const CodeTheme& code) const {
  if (!p_.ia) return std::nullopt;
  const QString contexte = codage_page::contexteDuMemo(*p_.etat, passage, code, p_.nomProjet);
  return [ia = p_.ia, contexte, projet = p_.projetIa](QString actuel) -> QCoro::Task<QString> {
    co_return co_await redaction_ia::redigerAvecIa(*ia, actuel, codage_page::consigneMemo(), contexte, projet);
  };
}

// Built again at once, or once the mouse button held on the screen is let go.
void CodageVue::etatChange() {
  // Another passage shows: its predecessor's memo is written first, even
  // when the build waits for a drag to end. That write changes the state
  // again, and its own change builds the screen.
  const int avant = constructions_;
  // cleMemo_ names the passage whose memo field was made last. While it is still the passage
  // shown, nothing is forced out, so typing keeps its delay.
  if (cleMemo_ != p_.etat->passageMontre() && ecriture_.enAttente()) enregistrerMemo();
  // constructions_ moves only in construire(). If it was 7 and the write above led to a build, it
  // is now 8 and a second build would be wasted. If it is still 7, no page has been built for this
  // change and one is asked for here.
  if (constructions_ == avant) reconstruction_->reconstruire();
}

QWidget* CodageVue::construire() {
  // Counted before anything is built, because etatChange compares this number to know whether a
  // build took place.
  ++constructions_;
  QWidget* page;
  // The order of the cases matters: while loading, the document list may be empty without the
  // corpus being so, and the empty page would show by mistake.
  if (p_.etat->chargement()) {
    page = chargement();
  } else if (p_.etat->documents().isEmpty()) {
    // A failed reading that left no document comes here too; vide() tells the two cases apart.
    page = disposition::defilementVertical(vide());
  } else if (p_.compact) {
    auto* c = colonne(TmEcart::normal, QMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal));
    auto* rangee = new QWidget;
    auto* rl = new QHBoxLayout(rangee);
    rl->setContentsMargins(0, 0, 0, 0);
    auto* s = new TmSelecteur(QStringLiteral("Document"));
    s->setObjectName(QStringLiteral("document"));
    QList<TmOption> options;
    for (const DocumentCorpus& d : p_.etat->documents()) options.append(TmOption::de(d.id, d.titre));
    s->setOptions(options);
    // The value is set before the callback is attached, so filling the selector does not choose a
    // document in the middle of a build.
    s->setValeur(p_.etat->choisi() ? QVariant(*p_.etat->choisi()) : QVariant());
    s->setSurChangement([e = QPointer(p_.etat)](const QVariant& v) {
      if (e) e->choisir(v.toString());
    });
    rl->addWidget(s, 1);
    rl->addWidget(icone(QStringLiteral("ajouter-texte"), QStringLiteral("add"), texteIu("Ajouter un texte", "Add a text"),
                        [this] { ajouterTexte(); }));
    // Reading and codes share one scrolling column here, and the selector above stands in for the
    // corpus panel, which is not built.
    couche(c)->addWidget(rangee);
    couche(c)->addWidget(lecture());
    couche(c)->addWidget(codes());
    couche(c)->addStretch(1);
    page = defilementNomme(c, QStringLiteral("colonne"));
  } else {
    page = new QWidget;
    auto* l = new QHBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(panneau(corpus(), largeurCorpus, QStringLiteral("corpus")));
    auto* milieu = new QWidget;
    auto* ml = new QHBoxLayout(milieu);
    ml->setContentsMargins(TmEcart::large, TmEcart::large, TmEcart::large, TmEcart::large);
    auto* lu = lecture();
    // The width is capped to keep lines readable on a wide window, and the top alignment keeps a
    // short text from being centred vertically.
    lu->setMaximumWidth(largeurLecture);
    ml->addWidget(lu, 1, Qt::AlignTop);
    ml->addStretch(0);
    // The middle zone scrolls apart from the two panels, and its stretch of 1 gives it the width
    // they leave.
    l->addWidget(defilementNomme(milieu, QStringLiteral("lecture")), 1);
    l->addWidget(panneau(codes(), largeurCodes, QStringLiteral("codes")));
  }
  page->setObjectName(QStringLiteral("page"));
  // The kept text and memo are in the new page already: the old one goes
  // with nothing the user holds.
  return page;
}

QWidget* CodageVue::chargement() {
  auto* c = colonne(TmEcart::normal, QMargins(TmEcart::large, TmEcart::large, TmEcart::large, TmEcart::large));
  ajouterLecture(couche(c), texteIu("Lecture du corpus…", "Reading the corpus…"), QStringLiteral("chargement"));
  return c;
}

QWidget* CodageVue::vide() {
  auto* c = colonne(TmEcart::normal, QMargins(TmEcart::large, TmEcart::large, TmEcart::large, TmEcart::large));
  const CodageEtat& e = *p_.etat;
  // Messages are normally shown by lecture(), which is not built for an empty corpus, so they need
  // a place here too.
  if (e.message()) {
    couche(c)->addWidget(alerteMessage(*e.message(), p_.etat));
  }
  TmEtatVide* vide;
  // A failed reading must not pass for an empty corpus: it offers to read again rather than to add
  // a text.
  if (e.echec()) {
    vide = new TmEtatVide(QStringLiteral("error"), codage_page::texteEchec());
    vide->setAction(bouton(QStringLiteral("reessayer"), texteIu("Réessayer", "Try again"), TmGenreBouton::secondaire, {},
                           [et = QPointer(p_.etat)] {
                             if (et) et->relire();
                           }));
  } else {
    vide = new TmEtatVide(QStringLiteral("sell"), texteIu("Votre corpus est vide", "Your corpus is empty"));
    vide->setTexte(texteIu("Ajoutez un entretien, des notes ou tout autre texte. Vous pourrez ensuite en coder les "
                           "passages.",
                           "Add an interview, notes or any other text. You can then code its passages."));
    auto* actions = new QWidget;
    auto* al = new QHBoxLayout(actions);
    al->setContentsMargins(0, 0, 0, 0);
    al->addStretch(1);
    // Import is offered here as well because the codes panel, which holds the other import button,
    // is absent while the corpus is empty.
    al->addWidget(bouton(QStringLiteral("importer"), texteIu("Importer (.qdpx)", "Import (.qdpx)"),
                         TmGenreBouton::secondaire, QStringLiteral("download"),
                         [this] { codage_page::importerDepuisQda(this, *p_.etat, *p_.appareil); }));
    al->addWidget(bouton(QStringLiteral("ajouter-texte"), texteIu("Ajouter un texte", "Add a text"),
                         TmGenreBouton::principal, QStringLiteral("add"), [this] { ajouterTexte(); }));
    al->addStretch(1);
    vide->setAction(actions);
  }
  vide->setObjectName(QStringLiteral("vide"));
  couche(c)->addWidget(vide);
  couche(c)->addStretch(1);
  return c;
}

// Returns the tables worked out from the state: code names and ranks, counts, proposed codes,
// document ranks and row heights. Each part is redone only when the reading it depends on has
// changed, so a tap that merely shows another passage gets the same object back.
std::shared_ptr<const CodageVue::Derives> CodageVue::derives() {
  const CodageEtat& e = *p_.etat;
  const bool documents = !derives_ || derives_->documents != e.lectureDocuments();
  const bool codes = !derives_ || derives_->codes != e.lectureCodes();
  const bool passages = !derives_ || derives_->passages != e.lecturePassages();
  if (!documents && !codes && !passages) return derives_;
  // What did not change is taken over (the tables are shared, not copied).
  auto d = derives_ ? std::make_shared<Derives>(*derives_) : std::make_shared<Derives>();
  // The three readings are noted together, so that the next call compares with exactly what these
  // tables were made from.
  d->documents = e.lectureDocuments();
  d->codes = e.lectureCodes();
  d->passages = e.lecturePassages();
  // Counts and proposals depend on both the codes and the passages, so a change in either redoes
  // them all.
  if (codes || passages) {
    d->index = e.indexCodes();
    d->effectifs = e.effectifsParRang();
    // The largest counts among the leaves, ties in the codes' order.
    std::vector<std::pair<int, qsizetype>> feuilles;
    // Counts are negated so that an ascending sort puts the largest first, with the rank breaking
    // ties. For leaves counting 3, 7, 3, 0 and 1 at ranks 0 to 4, the pairs kept are (-7,1),
    // (-3,0), (-3,2) and (-1,4). Leaves without passages are eligible too, and fill the places
    // left in a new project.
    for (qsizetype i = 0; i < e.codes().size(); ++i)
      if (d->index->feuilles[size_t(i)]) feuilles.emplace_back(-(*d->effectifs)[size_t(i)], i);
    // partial_sort may not be given a middle beyond the end, so with fewer than four leaves all of
    // them are kept.
    const size_t gardees = std::min<size_t>(4, feuilles.size());
    std::partial_sort(feuilles.begin(), feuilles.begin() + long(gardees), feuilles.end());
    d->proposes.clear();
    for (size_t k = 0; k < gardees; ++k) d->proposes.append(e.codes()[feuilles[k].second]);
  }
  if (documents) {
    d->rangsDocuments.clear();
    d->rangsDocuments.reserve(e.documents().size());
    for (qsizetype i = 0; i < e.documents().size(); ++i) d->rangsDocuments.insert(e.documents()[i].id, i);
    // A new table, not a cleared one: lists built earlier still share the old one, whose heights
    // match their own documents. When only codes or passages change, the copy above keeps this
    // pointer and the heights already measured.
    d->hauteursDocuments = std::make_shared<std::map<int, std::vector<int>>>();
  }
  // The object is replaced, never edited in place, because the rows and closures of an earlier
  // build may still hold it.
  derives_ = std::move(d);
  return derives_;
}

namespace {

// The rank of the row keyed `prefixe` + id, for a list taking the place of another.
std::function<std::optional<qsizetype>(const QString&)> rangParCle(const QString& prefixe,
                                                                    std::shared_ptr<const QHash<QString, qsizetype>> rangs) {
  // With the prefix "document-", the key "document-a1" is looked up as "a1". A key with another
  // prefix, or an id no longer in the list, gives no rank.
  return [prefixe, rangs = std::move(rangs)](const QString& cle) -> std::optional<qsizetype> {
    if (!cle.startsWith(prefixe)) return std::nullopt;
    const auto it = rangs->constFind(cle.mid(prefixe.size()));
    if (it == rangs->cend()) return std::nullopt;
    return *it;
  };
}

}  // namespace

QWidget* CodageVue::corpus() {
  auto* c = colonne(TmEcart::petit, QMargins(TmEcart::moyen, TmEcart::normal, TmEcart::moyen, TmEcart::normal));
  couche(c)->addWidget(entete(QStringLiteral("Corpus"), icone(QStringLiteral("ajouter-texte"), QStringLiteral("add"),
                                                               texteIu("Ajouter un texte", "Add a text"),
                                                               [this] { ajouterTexte(); })));
  // One row per document, made as it comes near what the panel shows; the
  // rows are made from the lists of this build, whatever the state holds
  // by then.
  const std::shared_ptr<const Derives> d = derives();
  const QList<DocumentCorpus> documents = p_.etat->documents();
  const std::optional<QString> choisi = p_.etat->choisi();
  // The same description serves to measure a row and to create it, so the height reserved matches
  // the row that is later put there.
  const auto ligne = [documents, choisi](qsizetype i) {
    const DocumentCorpus& doc = documents[i];
    const bool relu = doc.statut == QLatin1String("relu");
    return TmLigneChoix::Parametres{.titre = doc.titre,
                                    .sousTitre = codage_page::statut(doc),
                                    .icone = relu ? QStringLiteral("verified") : QStringLiteral("edit_note"),
                                    .choisie = choisi == doc.id};
  };
  // -1 matches no row: it stands for no choice, or for a chosen id absent from the list.
  const qsizetype rangChoisi = choisi ? d->rangsDocuments.value(*choisi, -1) : -1;
  const auto hauteur = [ligne, d, rangChoisi, documents](qsizetype i, int largeur) {
    // The chosen row is measured on its own, since being chosen may change its height and the
    // shared table holds only heights of unchosen rows.
    if (i == rangChoisi) return TmLigneChoix::hauteurPour(ligne(i), largeur);
    // The table is kept by width: the first request at a given width measures every document, and
    // later ones only read. Through the const `d` the map can still be filled, as only the pointer
    // to it is const.
    std::vector<int>& hauteurs = (*d->hauteursDocuments)[largeur];
    if (hauteurs.empty()) {
      hauteurs.resize(size_t(documents.size()));
      for (qsizetype k = 0; k < documents.size(); ++k) {
        TmLigneChoix::Parametres p = ligne(k);
        // Clearing the choice keeps the table free of it, so choosing another document does not
        // call for measuring the rows again.
        p.choisie = false;
        hauteurs[size_t(k)] = TmLigneChoix::hauteurPour(p, largeur);
      }
    }
    return hauteurs[size_t(i)];
  };
  // The rank lookup receives a shared pointer that aims at rangsDocuments but owns the whole
  // Derives, so the ranks stay valid as long as the list, even after derives_ has been replaced.
  auto* liste = new TmListeLongue(
      {.nombre = documents.size(),
       .hauteur = hauteur,
       .creer =
           [ligne, documents, et = QPointer(p_.etat)](qsizetype i) -> QWidget* {
             TmLigneChoix::Parametres p = ligne(i);
             // The id is copied into the action, which therefore does not depend on the list's
             // closures.
             p.action = [et, id = documents[i].id] {
               if (et) et->choisir(id);
             };
             auto* l = new TmLigneChoix(std::move(p));
             // This name must keep the prefix given to rangParCle below; change the two together.
             l->setObjectName(QStringLiteral("document-") + documents[i].id);
             return l;
           },
       .indexDe = rangParCle(QStringLiteral("document-"),
                             std::shared_ptr<const QHash<QString, qsizetype>>(d, &d->rangsDocuments))},
      TmEcart::petit);
  liste->setObjectName(QStringLiteral("liste-documents"));
  // Must come before the next line: the new list takes over from the one of the previous build,
  // which listeCorpus_ still designates here.
  liste->succeder(listeCorpus_);
  listeCorpus_ = liste;
  couche(c)->addWidget(liste);
  couche(c)->addStretch(1);
  return c;
}

QWidget* CodageVue::lecture() {
  auto* c = colonne(TmEcart::normal);
  c->setObjectName(QStringLiteral("lecture"));
  const CodageEtat& e = *p_.etat;
  const std::optional<DocumentCorpus> doc = e.document();
  // Without a chosen document the column is returned empty, so callers can lay it out without a
  // test.
  if (!doc) return c;
  if (e.echec()) {
    auto* a = new TmAlerte(codage_page::texteEchec(), TmGenreAlerte::erreur);
    a->setObjectName(QStringLiteral("echec"));
    couche(c)->addWidget(a);
  }
  if (e.message()) {
    couche(c)->addWidget(alerteMessage(*e.message(), p_.etat));
  }
  // The document's header line.
  const bool relu = doc->statut == QLatin1String("relu");
  auto* ligne = new QWidget;
  auto* ll = new QHBoxLayout(ligne);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->setSpacing(TmEcart::petit);
  ll->setAlignment(Qt::AlignVCenter);
  ll->addWidget(new TmIcone(relu ? QStringLiteral("verified") : QStringLiteral("edit_note"), 18,
                            relu ? TmCouleur::succes : TmCouleur::onSurfaceVariant));
  // The reviewer is named only when the author is more than blanks; otherwise the general status
  // text is used, which avoids a sentence ending in nothing.
  auto* statut = new TmTexte(relu && !doc->auteur.trimmed().isEmpty()
                                 ? texteIu("Transcription relue par %1", "Transcript reviewed by %1").arg(doc->auteur)
                                 : codage_page::statut(*doc),
                             TmTypo::legendeForte, relu ? TmCouleur::succes : TmCouleur::onSurfaceVariant);
  statut->setObjectName(QStringLiteral("statut"));
  ll->addWidget(statut, 1);
  // A plain text has no raw or reviewed state, so the button is for transcripts only. It asks for
  // the opposite of the state shown when it was built.
  if (codage_page::estTranscription(*doc))
    ll->addWidget(bouton(QStringLiteral("relire"),
                         relu ? texteIu("Remettre en brut", "Mark as raw")
                              : texteIu("Marquer comme relue", "Mark as reviewed"),
                         TmGenreBouton::discret, {}, [et = QPointer(p_.etat), id = doc->id, relu] {
                           if (et) et->marquerRelu(id, !relu);
                         }));
  ll->addWidget(icone(QStringLiteral("retirer-document"), QStringLiteral("delete"),
                      texteIu("Retirer ce document du corpus", "Remove this document from the corpus"),
                      [this, id = doc->id, titre = doc->titre] {
                        // The coroutine's lambda captures nothing and takes all it needs as
                        // parameters. These are copied into the coroutine's frame, so they outlast
                        // the button and its closure if the page is rebuilt while the question is
                        // open.
                        [](QPointer<CodageVue> moi, QString id, QString titre) -> QCoro::Task<> {
                          const bool oui = co_await codage_page::confirmer(
                              moi,
                              texteIu("Le document « %1 », ses passages codés et ses mémos seront effacés.",
                                      "The document “%1”, its coded passages and its memos will be deleted.")
                                  .arg(titre),
                              texteIu("Retirer ce document ?", "Remove this document?"));
                          // The view may have been destroyed during the wait, so the answer alone
                          // is not enough to go on.
                          if (oui && moi) moi->etat().supprimerDocument(id);
                        }(this, id, titre);
                      }));
  couche(c)->addWidget(ligne);

  // The selection card and the hint exclude each other: the card already says what can be done
  // with the selected text.
  if (e.selection()) {
    auto* corps = colonne(TmEcart::petit);
    couche(corps)->addWidget(
        new TmTexte(texteIu("Passage sélectionné", "Selected passage"), TmTypo::corpsFort, TmCouleur::onSurface));
    auto* extrait = new TmTexte(QStringLiteral("« ") + e.texteSelectionne().value_or(QString()) + QStringLiteral(" »"),
                                TmTypo::corps, TmCouleur::onSurface);
    extrait->setObjectName(QStringLiteral("extrait"));
    // A long selection is cut to three lines on display; coding still uses the state's selection,
    // not this label.
    extrait->setLignesMax(3);
    couche(corps)->addWidget(extrait);
    auto* rangee = new QWidget;
    auto* rl = new TmFlux(rangee);
    rl->setContentsMargins(0, 0, 0, 0);
    auto* coderAvec = new TmTexte(texteIu("Coder avec", "Code with"), TmTypo::corps, TmCouleur::onSurfaceVariant);
    coderAvec->setMinimumHeight(40);
    coderAvec->setAlignement(Qt::AlignVCenter);
    rl->addWidget(coderAvec);
    const std::shared_ptr<const Derives> derive = derives();
    for (const CodeTheme& code : derive->proposes) {
      // The name comes from the index, so two codes of the same name are told apart by their
      // theme, as in the codes panel.
      const QString nom = derive->index->noms.value(code.id);
      auto* b = bouton(QStringLiteral("propose-") + code.id, nom, TmGenreBouton::secondaire, {},
                       [et = QPointer(p_.etat), id = code.id] {
                         if (et) et->coderAvec(id);
                       });
      // The visible label is only the code's name, which would not tell a screen reader what the
      // button does.
      b->setAccessibleName(texteIu("Coder le passage avec %1", "Code the passage with %1").arg(nom));
      rl->addWidget(b);
    }
    // The last argument asks for the selection to be coded with the code just created; the button
    // in the codes panel leaves it false.
    rl->addWidget(bouton(QStringLiteral("nouveau-code-selection"), texteIu("Nouveau code", "New code"),
                         TmGenreBouton::discret, QStringLiteral("add"),
                         [this] { codage_page::nouveauCode(this, *p_.etat, true); }));
    couche(corps)->addWidget(rangee);
    auto* carte = new TmCarte(corps);
    carte->setObjectName(QStringLiteral("selection"));
    couche(c)->addWidget(carte);
  } else {
    // Hidden while a passage shows, the hint keeps its room: a tap on the
    // text does not move the lines under the pointer.
    auto* aide = new TmTexte(codage_page::texteAide(), TmTypo::legende, TmCouleur::onSurfaceVariant);
    aide->setObjectName(QStringLiteral("aide"));
    QSizePolicy politique = aide->sizePolicy();
    politique.setRetainSizeWhenHidden(true);
    aide->setSizePolicy(politique);
    couche(c)->addWidget(aide);
    // Only once in its column: shown before, it would be a window of its own
    // and take the activation from the screen's.
    aide->setVisible(!e.passageMontre());
  }

  const QList<Passage> passages = e.passagesDuDocument();
  std::vector<TmSurlignage> surlignages;
  surlignages.reserve(size_t(passages.size()));
  // The pointer returned by derives() is a temporary, but derives_ holds the same object, so this
  // reference stays good for the rest of the build.
  const QHash<QString, qsizetype>& rangs = derives()->index->rangs;
  const auto couleur = [&](const QString& codeId) {
    const auto r = rangs.constFind(codeId);
    // A passage whose code is not in the index is still highlighted, with colour 1.
    return r == rangs.cend() ? 1 : e.codes()[*r].couleur;
  };
  for (const Passage& p : passages)
    surlignages.push_back({.debut = int(p.debut),
                           .fin = int(p.fin),
                           .couleur = couleur(p.codeId),
                           .enAvant = e.passageMontre() == p.id});
  // The text widget lives as long as its document and text: a tap or a
  // coding only formats again the runs that change, and the reader's scroll
  // position and selection stay.
  const auto cle = std::make_pair(doc->id, doc->texte);
  const QString cleWidget = QStringLiteral("texte:") + doc->id;
  auto* texte = qobject_cast<TmTexteCode*>(reconstruction_->reprendre(cleWidget));
  // The widget is found by document id alone, while cleTexte_ also holds the text. If the same
  // document comes back with another text, the widget's character positions no longer fit the
  // passages, so it is made anew.
  if (texte && cle != cleTexte_) {
    delete texte;  // the same document read again with another text
    texte = nullptr;
  }
  if (!texte) {
    texte = new TmTexteCode(
        doc->texte, std::move(surlignages),
        [et = QPointer(p_.etat)](int a, int b) {
          if (et) et->selectionner(a, b);
        },
        [this](int p) { toucher(p); });
    texte->setObjectName(QStringLiteral("texte"));
    // Noted only when a widget is created, so it describes the text that widget really holds.
    cleTexte_ = cle;
  } else {
    texte->setSurlignages(std::move(surlignages));
    // A selection the state let go of (a coding, a tap) no longer shows.
    if (!e.selection() && texte->textCursor().hasSelection()) {
      // Signals are blocked so that clearing the selection is not announced as if the user had
      // made a new one, which would change the state in the middle of a build.
      const QSignalBlocker bloque(texte);
      // textCursor() returns a copy, so the change takes effect only once the cursor is set back.
      QTextCursor curseur = texte->textCursor();
      curseur.clearSelection();
      texte->setTextCursor(curseur);
    }
  }
  // Registered at each build, whether new or taken over, so that the next one can take it up again
  // under the same key.
  reconstruction_->garder(cleWidget, texte);
  couche(c)->addWidget(texte);
  return c;
}

QWidget* CodageVue::codes() {
  auto* c = colonne(TmEcart::petit, QMargins(TmEcart::moyen, TmEcart::normal, TmEcart::moyen, TmEcart::normal));
  c->setObjectName(QStringLiteral("codes"));
  const CodageEtat& e = *p_.etat;
  std::optional<Passage> montre;
  // The passage shown is one of the chosen document's, as a rule.
  const auto chercher = [&](const QList<Passage>& passages) {
    // The dereference below relies on both calls being made only when a passage is shown.
    for (const Passage& p : passages)
      if (p.id == *e.passageMontre()) {
        montre = p;
        return;
      }
  };
  if (e.passageMontre()) chercher(e.passagesDuDocument());
  // Falls back on the passages of the whole corpus when the shown one belongs to another document,
  // so its memo stays within reach.
  if (e.passageMontre() && !montre) chercher(e.passages());
  // The code may be missing for a passage that was found; the choice in the list and the section
  // on the coded passage then both stay out.
  const std::optional<CodeTheme> codeMontre = montre ? e.code(montre->codeId) : std::nullopt;
  couche(c)->addWidget(entete(QStringLiteral("Codes"), icone(QStringLiteral("nouveau-code"), QStringLiteral("add"),
                                                              texteIu("Nouveau code", "New code"),
                                                              [this] { codage_page::nouveauCode(this, *p_.etat); })));
  if (e.codes().isEmpty()) {
    auto* t = new TmTexte(texteIu("Aucun code pour l'instant. Créez-en un, puis sélectionnez un passage du texte.",
                                  "No code yet. Create one, then select a passage of the text."),
                          TmTypo::legende, TmCouleur::onSurfaceVariant);
    t->setObjectName(QStringLiteral("sans-code"));
    couche(c)->addWidget(t);
  }
  // One row per code, made as it comes near what the panel shows.
  const std::shared_ptr<const Derives> d = derives();
  const QHash<QString, QString>& noms = d->index->noms;
  const QList<CodeTheme> codesListes = e.codes();
  const std::optional<QString> choisi = codeMontre ? std::optional(codeMontre->id) : std::nullopt;
  // A code without a parent is a theme: bold, with an arrow and no colour. The others are indented
  // and show their colour.
  const auto ligne = [d, codesListes, choisi](qsizetype i) {
    const CodeTheme& code = codesListes[i];
    const bool theme = !code.parentId;
    // Counts are held by rank, so row i must be the same code in both lists. It is, because
    // derives() has just been brought level with the state from which codesListes is copied.
    const int n = (*d->effectifs)[size_t(i)];
    return TmLigneChoix::Parametres{.titre = d->index->noms.value(code.id),
                                    .couleur = theme ? std::nullopt : std::optional<int>(code.couleur),
                                    .icone = theme ? QStringLiteral("expand_more") : QString(),
                                    .nombre = n,
                                    .choisie = choisi == code.id,
                                    .gras = theme,
                                    .retrait = !theme};
  };
  auto* liste = new TmListeLongue(
      {.nombre = codesListes.size(),
       // Without a second line, a row is one line high whatever its title.
       .hauteurCommune = [](int largeur) { return TmLigneChoix::hauteurPour({}, largeur); },
       .creer =
           [this, ligne, codesListes](qsizetype i) -> QWidget* {
             const CodeTheme& code = codesListes[i];
             TmLigneChoix::Parametres p = ligne(i);
             // The title and count are those set by ligne() just above, so what is spoken agrees
             // with what is shown, as in "Transport, 3 passages".
             p.nom = codage_page::annonceCode(p.titre, *p.nombre);
             // The code is captured by copy, so the action does not refer back to the list held by
             // this closure.
             p.action = [this, code] { codage_page::voirExtraits(this, *p_.etat, code); };
             auto* l = new TmLigneChoix(std::move(p));
             l->setObjectName(QStringLiteral("code-") + code.id);
             return l;
           },
       .indexDe = rangParCle(QStringLiteral("code-"),
                             std::shared_ptr<const QHash<QString, qsizetype>>(d->index, &d->index->rangs))},
      TmEcart::petit);
  liste->setObjectName(QStringLiteral("liste-codes"));
  // As for the documents, the previous list is handed over before listeCodes_ is replaced.
  liste->succeder(listeCodes_);
  listeCodes_ = liste;
  couche(c)->addWidget(liste);
  couche(c)->addSpacing(TmEcart::normal);
  couche(c)->addWidget(disposition::aGauche(bouton(
      QStringLiteral("croiser"), texteIu("Croiser avec le profil", "Cross with the profile"), TmGenreBouton::secondaire,
      QStringLiteral("grid_view"), [this] { codage_page::croiserAvecLeProfil(this, *p_.etat, p_.tableau.get()); })));
  couche(c)->addSpacing(TmEcart::normal);
  couche(c)->addWidget(new TmTexte(texteIu("Échanger avec un autre logiciel", "Exchange with other software"),
                                   TmTypo::corpsFort, TmCouleur::onSurface));
  couche(c)->addWidget(new TmTexte(texteIu("Échange avec NVivo, MAXQDA ou ATLAS.ti (format .qdpx).",
                                           "Exchange with NVivo, MAXQDA or ATLAS.ti (.qdpx format)."),
                                   TmTypo::legende, TmCouleur::onSurfaceVariant));
  auto* echange = new QWidget;
  auto* el = new TmFlux(echange);
  el->setContentsMargins(0, 0, 0, 0);
  el->addWidget(bouton(QStringLiteral("exporter"), texteIu("Exporter (.qdpx)", "Export (.qdpx)"), TmGenreBouton::discret,
                       QStringLiteral("upload"),
                       [this] { codage_page::exporterEnQda(this, *p_.etat, *p_.appareil, p_.nomProjet); }));
  el->addWidget(bouton(QStringLiteral("importer"), texteIu("Importer (.qdpx)", "Import (.qdpx)"), TmGenreBouton::discret,
                       QStringLiteral("download"),
                       [this] { codage_page::importerDepuisQda(this, *p_.etat, *p_.appareil); }));
  couche(c)->addWidget(echange);

  // Both are needed: the passage for its memo and removal, the code for its name and the context
  // given to the AI.
  if (montre && codeMontre) {
    couche(c)->addSpacing(TmEcart::normal);
    couche(c)->addWidget(new TmTexte(texteIu("Passage codé", "Coded passage"), TmTypo::corpsFort, TmCouleur::onSurface));
    auto* etiquette = new QWidget;
    auto* tl = new QHBoxLayout(etiquette);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(new TmIcone(QStringLiteral("sell"), 16, TmCouleur::primary));
    // The plain name is the fallback for an id the index does not hold.
    auto* nom = new TmTexte(noms.value(codeMontre->id, codeMontre->nom), TmTypo::corpsFort, TmCouleur::primary);
    nom->setObjectName(QStringLiteral("code-montre"));
    tl->addWidget(nom, 1);
    couche(c)->addWidget(etiquette);
    couche(c)->addWidget(memo(*montre, *codeMontre));
    couche(c)->addWidget(disposition::aGauche(
        bouton(QStringLiteral("decoder"), texteIu("Retirer ce code du passage", "Remove this code from the passage"),
               TmGenreBouton::discret, QStringLiteral("delete"), [et = QPointer(p_.etat), id = montre->id] {
                 if (et) et->decoder(id);
               })));
  }
  couche(c)->addStretch(1);
  return c;
}

QWidget* CodageVue::memo(const Passage& passage, const CodeTheme& code) {
  const QString cle = QStringLiteral("memo:") + passage.id;
  // A field taken over is returned as it stands, without reading the memo from the state again:
  // what the user is typing may not have been written yet and would be lost.
  if (QWidget* garde = reconstruction_->reprendre(cle)) return garde;
  cleMemo_ = passage.id;
  auto* c = colonne(TmEcart::petit);
  c->setObjectName(QStringLiteral("memo"));
  // The controller is a child of the column, like the field and the button whose closures use it,
  // so they go together. A passage without a memo starts with an empty text.
  auto* controleur = new TmControleurTexte(p_.etat->memos().value(passage.id), c);
  auto* champ = new TmChamp(texteIu("Mémo sur ce passage", "Memo on this passage"), controleur);
  champ->setObjectName(QStringLiteral("champ-memo"));
  champ->setLibelleAuDessus(true);
  champ->setLignes(4);
  // Each change queues a write under the passage's id, carrying its own copy of the text. The
  // write thus reaches the right passage even if another one is shown by the time it runs.
  const auto changer = [this, id = passage.id](const QString& texte) {
    ecriture_.differer(id, [et = QPointer(p_.etat), id, texte] {
      if (et) et->ecrireMemo(id, texte);
    });
  };
  champ->setSurChangement(changer);
  couche(c)->addWidget(champ);
  if (auto rediger = redigerMemo(passage, code)) {
    auto* b = new BoutonRedaction(
        QStringLiteral("memo-ecrire-ia"), [controleur] { return controleur->texte(); }, *rediger,
        [controleur, changer](const QString& texte) {
          // Text put in by the AI is queued through the same function as typed text, so it is
          // saved in the same way and is also written before the passage changes.
          controleur->setTexte(texte);
          changer(texte);
        });
    b->setObjectName(QStringLiteral("memo-ecrire-ia"));
    couche(c)->addWidget(b);
  }
  return reconstruction_->garder(cle, c);
}

namespace codage_page {

// Returns the view with two actions for its host, search and coding the selection. The host may
// keep them longer than the view, so each checks a QPointer and does nothing once the view is
// gone.
VueQualitative vueQualitative(CodageVue::Parametres parametres, QWidget* parent) {
  auto* vue = new CodageVue(std::move(parametres), parent);
  QPointer<CodageVue> garde(vue);
  return {vue,
          [garde] {
            if (garde) garde->rechercherDansLeCorpus();
          },
          [garde] {
            if (garde) garde->coderLePassage();
          }};
}

}  // namespace codage_page
}  // namespace tessamuro
