/*
 * Shows the attachments of a project file as filterable cards, and lets the user play, open or
 * save each one and attach a video to a finished interview. lire() copies lists, titles and
 * thumbnails from the file into members, and construireCorps() draws from those without opening
 * it. Full contents are fetched when an action needs them, and the file is closed again before the
 * wait that follows. Actions change the state and call reconstruire(), or lire() once a video was
 * added. The audio player is the exception to the redrawing: lecteurVue_ carries the same widget
 * from one body to the next.
 */
#include "features/collecte/pieces_jointes_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/dialogue.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/reconstruction.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/audio/lecteur_audio.h"
#include "features/collecte/fiches_page.h"
#include "l10n/texte_iu.h"
#include "projet/audio_projet.h"
#include "projet/erreur_projet.h"
#include "systeme/choix_fichier.h"
#include "systeme/copies_ouvertes.h"
#include "systeme/erreur_appareil.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace {

constexpr int largeurColonne = 720;
constexpr int coteVignette = 48;

// An unknown kind falls through to the document icon, in line with passe(), which files it under
// documents.
QString icone(const QString& genre) {
  if (genre == QLatin1String("audio")) return QStringLiteral("graphic_eq");
  if (genre == QLatin1String("image")) return QStringLiteral("image");
  if (genre == QLatin1String("video")) return QStringLiteral("movie");
  return QStringLiteral("description");
}

// A picture cropped to fill its square, with rounded corners.
class Vignette : public TmSuivi<QWidget> {
 public:
  Vignette(const QImage& image, const QString& nom) : image_(image) {
    setFixedSize(coteVignette, coteVignette);
    setAccessibleName(nom);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath forme;
    forme.addRoundedRect(rect(), 8, 8);
    p.setClipPath(forme);
    // Finds the largest square that fits in the picture, then centres it. For a 200 x 100 picture
    // the 48 x 48 square scales to 100 x 100 and starts at x = 50, y = 0, so the left and right
    // edges are cropped.
    const QSizeF source = QSizeF(rect().size()).scaled(image_.size(), Qt::KeepAspectRatio);
    const QRectF partie(QPointF((image_.width() - source.width()) / 2, (image_.height() - source.height()) / 2),
                        source);
    p.drawImage(QRectF(rect()), image_, partie);
  }

 private:
  QImage image_;
};

// The order must follow the values of Filtre: the tab index is cast to Filtre and back in
// construireCorps().
const char* const filtres[][2] = {
    {"Tout", "All"}, {"Audios", "Recordings"}, {"Photos", "Photos"}, {"Vidéos", "Videos"},
    {"Documents", "Documents"}};

}  // namespace

namespace pieces_jointes_page {

// The document case is defined by exclusion, so a piece of an unknown kind still appears under one
// filter besides "all". The final return serves a value outside the enumeration.
bool passe(Filtre filtre, const QString& genre) {
  switch (filtre) {
    case Filtre::tout: return true;
    case Filtre::audio: return genre == QLatin1String("audio");
    case Filtre::image: return genre == QLatin1String("image");
    case Filtre::video: return genre == QLatin1String("video");
    case Filtre::document:
      return genre != QLatin1String("audio") && genre != QLatin1String("image") && genre != QLatin1String("video");
  }
  return false;
}

// Kilobytes are rounded up, so a file that is not empty never shows 0: 1 byte gives 1, 1024 give 1
// and 1025 give 2. From 1048576 bytes (1024 x 1024) on, megabytes with one decimal are used:
// 1572864 gives 1.5.
QString taille(qint64 octets) {
  // A decimal point in both languages.
  if (octets >= 1048576)
    return QString::number(double(octets) / 1048576.0, 'f', 1) + texteIu(" Mo", " MB");
  return QString::number((octets + 1023) / 1024) + texteIu(" Ko", " KB");
}

// Returns a null image when the bytes are empty or cannot be decoded. When the reader cannot tell
// the size in advance, the picture is decoded at full size.
QImage vignette(const QByteArray& octets, int cote) {
  QBuffer tampon;
  tampon.setData(octets);
  tampon.open(QIODevice::ReadOnly);
  QImageReader lecteur(&tampon);
  lecteur.setAutoTransform(true);
  // The size before the orientation is applied. That is enough, because the target is a square: a
  // picture turned by 90 degrees still covers it.
  const QSize taille = lecteur.size();
  if (taille.isValid() && !taille.isEmpty()) {
    // Decoded straight to the small size (JPEG scales while decoding): the
    // full picture is never held.
    const QSize reduite = taille.scaled(cote, cote, Qt::KeepAspectRatioByExpanding);
    // Comparing widths suffices as the proportions are kept. With cote 96, a picture of 4000 x
    // 3000 is decoded at 128 x 96, while a smaller one is not enlarged.
    if (reduite.width() < taille.width()) lecteur.setScaledSize(reduite);
  }
  return lecteur.read();
}

// Drafts are left out and the highest number comes first, so the choice preselected by
// dialogueEntretien() is the finished interview with the highest number.
QList<Repondant> entretiensProposes(const QList<Repondant>& repondants) {
  QList<Repondant> r;
  for (const Repondant& p : repondants)
    if (!p.brouillon()) r << p;
  std::sort(r.begin(), r.end(), [](const Repondant& a, const Repondant& b) { return a.numero > b.numero; });
  return r;
}

}  // namespace pieces_jointes_page

// The order counts: lire() ends in a rebuild, which needs the mechanism made by poserEntete(). The
// virtual construireCorps() already resolves to this class, since the base part is complete.
PiecesJointesPage::PiecesJointesPage(const QString& chemin, Appareil& appareil, QWidget* parent)
    : PageFichier(chemin, parent), appareil_(appareil) {
  choisirEntretien = [this](QList<Repondant> entretiens) { return dialogueEntretien(std::move(entretiens)); };
  poserEntete(texteIu("Pièces jointes", "Attachments"), [this] { emit fermee(); });
  lire();
}

PiecesJointesPage::~PiecesJointesPage() {
  // A player made by ecouter() has no parent until a card takes it in, and then nothing else would
  // delete it. Once it has a parent, the widget tree owns it.
  if (lecteurVue_ && !lecteurVue_->parent()) delete lecteurVue_.data();
  appareil_.arreterEcoute();
}


// Called at the start and after a video is added. The rebuild happens after a failure too, showing
// the error alert and whatever was copied before it.
void PiecesJointesPage::lire() {
  avecFichier([this](FichierProjet& f) {
    pieces_ = f.toutesLesPiecesJointes();
    numeros_.clear();
    for (const Repondant& r : f.repondants()) numeros_.insert(r.id, r.numero);
    libellesVariables_.clear();
    // A variable without a label is shown by its name.
    for (const Variable& v : f.variables()) libellesVariables_.insert(v.id, v.libelle.isEmpty() ? v.nom : v.libelle);
    for (const PieceJointeListee& p : std::as_const(pieces_)) {
      // The thumbnails are kept from one reading to the next, so only pictures not yet seen are
      // decoded.
      if (p.piece.genre != QLatin1String("image") || vignettes_.contains(p.piece.id)) continue;
      // One picture's bytes at a time; a picture that does not decode keeps
      // its null thumbnail and is not read again.
      vignettes_.insert(p.piece.id, pieces_jointes_page::vignette(f.pieceJointe(p.piece.id).value_or(QByteArray())));
    }
  });
  reconstruire();
}

// Gives no value both when the file access failed, which also sets erreur_, and when the project
// returns nothing for this id. Callers rebuild in that case so that the alert can appear.
std::optional<QByteArray> PiecesJointesPage::contenu(const QString& pieceId) {
  std::optional<QByteArray> octets;
  avecFichier([&](FichierProjet& f) { octets = f.pieceJointe(pieceId); });
  return octets;
}

void PiecesJointesPage::dire(const QString& texte, TmGenreAlerte genre) {
  message_ = texte;
  genreMessage_ = genre;
  reconstruire();
}

// The fallback "Project" covers a piece tied to no interview and one whose interview is not among
// those read. For interview 12 and a variable labelled "Site", the title is that of record 12
// followed by " · Site".
QString PiecesJointesPage::titre(const PieceJointeListee& p) const {
  QString t = p.repondantId && numeros_.contains(*p.repondantId)
                  ? fiches_page::titreFiche(numeros_.value(*p.repondantId))
                  : texteIu("Projet", "Project");
  if (p.piece.variableId && libellesVariables_.contains(*p.piece.variableId))
    t += QStringLiteral(" · ") + libellesVariables_.value(*p.piece.variableId);
  return t;
}

// pieces_ holds all kinds whatever the filter, so drawing again is enough and the file is not
// read.
void PiecesJointesPage::choisirFiltre(Filtre filtre) {
  filtre_ = filtre;
  reconstruire();
}

QCoro::Task<> PiecesJointesPage::ecouter(QString pieceId) {
  // A toggle: the comparison must come before lecteur_ is reset below. Asking for the piece
  // already open closes its player.
  const bool fermer = lecteur_ == pieceId;
  // A player no longer asked for goes with the next build.
  lecteurVue_ = nullptr;
  lecteur_.reset();
  if (fermer) {
    reconstruire();
    // The last step on this path, so no member is touched after the wait and no pointer test is
    // needed.
    co_await appareil_.arreterEcoute();
    co_return;
  }
  // Only one player at a time: opening this one closes any other.
  QString nom;
  for (const PieceJointeListee& p : std::as_const(pieces_))
    if (p.piece.id == pieceId) nom = p.piece.nomFichier;
  std::optional<QByteArray> octets;
  std::optional<QList<double>> onde;
  // The sound and its stored waveform are read in one opening of the file.
  avecFichier([&](FichierProjet& f) {
    octets = f.pieceJointe(pieceId);
    onde = onde::ondeGardee(f, pieceId);
  });
  // Without contents lecteur_ stays reset, and the rebuild shows the card closed.
  if (octets) {
    lecteur_ = pieceId;
    // Made without a parent; the rebuild below places it in the card of this piece through
    // garder().
    auto* vue = new LecteurAudio(appareil_, {.octets = *octets, .nomFichier = nom, .onde = onde});
    vue->setObjectName(QStringLiteral("lecteur"));
    lecteurVue_ = vue;
  }
  reconstruire();
}

// The piece is taken by value because the coroutine outlives the handler's call and pieces_ may be
// replaced during the wait. Whether a direct opening is allowed depends on the extension found
// from the name and type; without one, the user is told to save the file instead.
QCoro::Task<> PiecesJointesPage::ouvrir(PieceJointeListee piece) {
  const std::optional<QString> extension =
      copies_ouvertes::extensionOuvrable(piece.piece.nomFichier, piece.typeMime);
  if (!extension) {
    dire(texteIu("Par prudence, Tessamuro n'ouvre pas directement ce type de fichier. Enregistrez-le, puis "
                 "ouvrez-le vous-même si vous connaissez sa provenance.",
                 "As a precaution, Tessamuro does not open this type of file directly. Save it, then open it "
                 "yourself if you know where it comes from."),
         TmGenreAlerte::avertissement);
    co_return;
  }
  const std::optional<QByteArray> octets = contenu(piece.piece.id);
  if (!octets) {
    reconstruire();
    co_return;
  }
  QPointer<PiecesJointesPage> moi(this);
  // The copy is named from the piece's id and the accepted extension, not from the stored file
  // name.
  const bool ouvert =
      co_await appareil_.ouvrirFichier(*octets, piece.piece.id + QLatin1Char('.') + *extension, piece.typeMime);
  if (!ouvert && moi)
    dire(texteIu("Aucune application de cet appareil n'a pu ouvrir ce fichier. Enregistrez-le, puis ouvrez-le.",
                 "No application on this device could open this file. Save it, then open it."),
         TmGenreAlerte::erreur);
}

QCoro::Task<> PiecesJointesPage::enregistrer(PieceJointeListee piece) {
  const std::optional<QByteArray> octets = contenu(piece.piece.id);
  if (!octets) {
    reconstruire();
    co_return;
  }
  QPointer<PiecesJointesPage> moi(this);
  try {
    co_await appareil_.enregistrer(*octets, piece.piece.nomFichier);
  } catch (const ErreurAppareil&) {
    if (moi) {
      erreur_ = true;
      reconstruire();
    }
  }
}

// Opens the project file twice, once to list the interviews and once to store the video, so that
// it is not held open while the user chooses and films.
QCoro::Task<> PiecesJointesPage::joindreVideo() {
  QList<Repondant> finis;
  const bool lu = avecFichier([&](FichierProjet& f) { finis = pieces_jointes_page::entretiensProposes(f.repondants()); });
  if (!lu || finis.isEmpty()) {
    dire(texteIu("Il faut au moins un entretien terminé pour y joindre une vidéo.",
                 "At least one finished interview is needed to attach a video."),
         TmGenreAlerte::avertissement);
    co_return;
  }
  QPointer<PiecesJointesPage> moi(this);
  // Goes through the replaceable member set in the constructor. No value means the choice was
  // cancelled.
  const std::optional<QString> choisi = co_await choisirEntretien(finis);
  if (!choisi || !moi) co_return;
  // A video that cannot be read goes unsaid, as if nothing was chosen.
  const auto choix = co_await choix_fichier::attendre(this, [this] { return appareil_.filmerVideo(); }, {.illisible = QString()});
  if (!choix) co_return;
  if (choix->refus) {
    dire(*choix->refus, TmGenreAlerte::erreur);
    co_return;
  }
  const std::optional<FichierRecu>& video = choix->choisi;
  if (!video) co_return;
  // Looked up for the confirmation only; the attachment itself is tied to the interview by id.
  qint64 numero = 0;
  for (const Repondant& r : std::as_const(finis))
    if (r.id == *choisi) numero = r.numero;
  const bool joint = avecFichier([&](FichierProjet& f) {
    f.ajouterPieceJointe(video->octets, QStringLiteral("video"), video->nom, *choisi, video->type);
  });
  if (joint) {
    // Set directly and not through dire(), because lire() below rebuilds anyway. If storing
    // failed, that same rebuild shows the error alert.
    message_ = texteIu("La vidéo est jointe à l'entretien n° ", "The video is attached to interview no. ") +
               QString::number(numero) + QLatin1Char('.');
    genreMessage_ = TmGenreAlerte::information;
  }
  lire();
}

// Returns the id of the chosen interview, or nothing when cancelled. The caller ensures the list
// is not empty, so the first entry can be preselected.
QCoro::Task<std::optional<QString>> PiecesJointesPage::dialogueEntretien(QList<Repondant> entretiens) {
  auto* liste = new TmSelecteur(texteIu("Entretien", "Interview"));
  liste->setObjectName(QStringLiteral("entretien"));
  liste->setLibelleAuDessus(true);
  QList<TmOption> options;
  for (const Repondant& r : std::as_const(entretiens)) options << TmOption::de(r.id, fiches_page::titreFiche(r.numero));
  liste->setOptions(options);
  // Shared between the change handler and this coroutine, so the answer can still be read after
  // the dialog and its list are gone.
  auto choix = std::make_shared<QString>(entretiens.value(0).id);
  liste->setValeur(*choix);
  liste->setSurChangement([liste, choix](const QVariant& v) {
    *choix = v.toString();
    liste->setValeur(v);
  });
  // The dialog is a child of the page and can be deleted with it during the wait, hence the
  // QPointer and the test before deleteLater().
  QPointer<TmDialogue> d = new TmDialogue(texteIu("Joindre une vidéo", "Attach a video"), liste, this);
  d->setObjectName(QStringLiteral("choix-entretien"));
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([d] { d->reject(); });
  auto* filmer = new TmBouton(texteIu("Filmer ou choisir", "Film or choose"), TmGenreBouton::principal);
  filmer->setObjectName(QStringLiteral("filmer"));
  filmer->setAction([d] { d->accept(); });
  d->setActions({annuler, filmer});
  const bool accepte = co_await TmDialogue::attendre(d.data());
  if (d) d->deleteLater();
  if (!accepte) co_return std::nullopt;
  co_return *choix;
}



QWidget* PiecesJointesPage::construireCorps() {
  const qsizetype n = pieces_.size();
  entete_->setCompact(!large_);
  entete_->setSousTitre(n == 0 ? texteIu("Aucune pièce jointe", "No attachment")
                               : texteCompteIu(n, "1 pièce jointe", " pièces jointes", "1 attachment", " attachments"));
  // Makes a new button at each call. It is used in one place per build: in the header when wide,
  // in the foot when narrow.
  const auto boutonVideo = [this] {
    auto* b = new TmBouton(texteIu("Joindre une vidéo", "Attach a video"),
                           large_ ? TmGenreBouton::secondaire : TmGenreBouton::principal);
    b->setObjectName(QStringLiteral("joindre-video"));
    b->setIcone(QStringLiteral("videocam"));
    b->setAction([this] { joindreVideo(); });
    return b;
  };
  entete_->setActions(large_ ? QList<QWidget*>{boutonVideo()} : QList<QWidget*>{});

  auto* corps = disposition::colonne(0);
  corps->setObjectName(QStringLiteral("corps"));
  QVBoxLayout* racine = disposition::couche(corps);

  const int marge = large_ ? TmEcart::large : TmEcart::normal;
  auto* colonne = disposition::colonne(TmEcart::moyen);
  colonne->setMaximumWidth(largeurColonne);
  QVBoxLayout* c = disposition::couche(colonne);
  QStringList noms;
  for (const auto& f : filtres) noms << texteIu(f[0], f[1]);
  auto* onglets = new TmOnglets(noms);
  onglets->setObjectName(QStringLiteral("filtres"));
  onglets->setIndex(int(filtre_));
  onglets->setSurChoix([this](int i) { choisirFiltre(Filtre(i)); });
  c->addWidget(onglets);
  if (erreur_) {
    auto* alerte = new TmAlerte(texteIu("Les pièces jointes n'ont pas pu être lues.",
                                        "The attachments could not be read."),
                                TmGenreAlerte::erreur);
    alerte->setObjectName(QStringLiteral("erreur"));
    c->addWidget(alerte);
  }
  if (message_) {
    c->addWidget(alerteMessage(*message_, genreMessage_, [this] {
      message_.reset();
      reconstruire();
    }));
  }
  // Counts what passes the filter, whereas the header counts all pieces. With three recordings and
  // the photo filter, the header says 3 and the body shows the empty state.
  int montrees = 0;
  for (const PieceJointeListee& p : std::as_const(pieces_)) {
    if (!pieces_jointes_page::passe(filtre_, p.piece.genre)) continue;
    c->addWidget(carte(p));
    ++montrees;
  }
  if (montrees == 0) {
    auto* vide = new TmEtatVide(QStringLiteral("attach_file"), texteIu("Aucune pièce jointe", "No attachment"));
    vide->setObjectName(QStringLiteral("vide"));
    vide->setTexte(texteIu("Les audios, photos et vidéos des entretiens apparaîtront ici.",
                           "Recordings, photos and videos from interviews will appear here."));
    c->addWidget(vide);
  }
  c->addStretch(1);

  auto* defilement = disposition::colonneCentree(colonne, QMargins(marge, marge, marge, marge));
  racine->addWidget(defilement, 1);
  // The foot is added to racine below the centred column, not inside it, so it does not move with
  // the cards.
  if (!large_) {
    auto* pied = new QWidget;
    auto* l = new QHBoxLayout(pied);
    l->setContentsMargins(marge, TmEcart::moyen, marge, TmEcart::moyen);
    auto* b = boutonVideo();
    b->setPleineLargeur(true);
    l->addWidget(b);
    racine->addWidget(pied);
  }
  return corps;
}

QWidget* PiecesJointesPage::carte(const PieceJointeListee& piece) {
  const PieceJointe& p = piece.piece;
  auto* bloc = disposition::colonne(TmEcart::petit);
  bloc->setObjectName(QStringLiteral("piece-") + p.id);
  QVBoxLayout* b = disposition::couche(bloc);
  auto* rangee = new QHBoxLayout;
  rangee->setSpacing(TmEcart::moyen);
  // Gives a null image for a piece without a thumbnail; a picture that could not be decoded then
  // shows the icon, like the other kinds.
  const QImage image = vignettes_.value(p.id);
  if (p.genre == QLatin1String("image") && !image.isNull()) {
    auto* v = new Vignette(image, p.nomFichier);
    v->setObjectName(QStringLiteral("vignette"));
    rangee->addWidget(v, 0, Qt::AlignVCenter);
  } else {
    // In a box as wide as a thumbnail, so that every title starts at one place.
    auto* boite = new QWidget;
    boite->setFixedWidth(coteVignette);
    auto* centre = new QHBoxLayout(boite);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* i = new TmIcone(icone(p.genre), 32, TmCouleur::primary);
    i->setObjectName(QStringLiteral("icone"));
    centre->addWidget(i, 0, Qt::AlignCenter);
    rangee->addWidget(boite, 0, Qt::AlignVCenter);
  }
  auto* textes = disposition::colonne(TmEcart::minime);
  QVBoxLayout* t = disposition::couche(textes);
  auto* titre = new TmTexte(this->titre(piece), TmTypo::corpsFort, TmCouleur::onSurface);
  titre->setObjectName(QStringLiteral("titre"));
  t->addWidget(titre);
  auto* sous = new TmTexte(p.nomFichier + QStringLiteral(" · ") + pieces_jointes_page::taille(p.taille),
                           TmTypo::legende, TmCouleur::onSurfaceVariant);
  sous->setObjectName(QStringLiteral("sous-titre"));
  sous->setLignesMax(1);
  t->addWidget(sous);
  rangee->addWidget(textes, 1);
  if (p.genre == QLatin1String("audio")) {
    // Decides the icon and the wording of the toggle that ecouter() carries out.
    const bool ouvert = lecteur_ == p.id;
    auto* ecoute = new TmBoutonIcone(ouvert ? QStringLiteral("expand_less") : QStringLiteral("play_arrow"),
                                     ouvert ? texteIu("Arrêter l'écoute", "Stop playing") : texteIu("Écouter", "Play"));
    ecoute->setObjectName(QStringLiteral("ecouter"));
    // Copied because p refers to an element of pieces_, which a new reading replaces while the
    // button may still exist. The handlers below capture the whole piece for the same reason.
    const QString id = p.id;
    ecoute->setAction([this, id] { ecouter(id); });
    rangee->addWidget(ecoute, 0, Qt::AlignVCenter);
  } else {
    auto* ouvrir = new TmBoutonIcone(QStringLiteral("open_in_new"),
                                     texteIu("Ouvrir avec l'application du système", "Open with the system application"));
    ouvrir->setObjectName(QStringLiteral("ouvrir"));
    ouvrir->setAction([this, piece] { this->ouvrir(piece); });
    rangee->addWidget(ouvrir, 0, Qt::AlignVCenter);
  }
  auto* sauver = new TmBoutonIcone(QStringLiteral("download"), texteIu("Enregistrer ou partager", "Save or share"));
  sauver->setObjectName(QStringLiteral("enregistrer"));
  sauver->setAction([this, piece] { enregistrer(piece); });
  rangee->addWidget(sauver, 0, Qt::AlignVCenter);
  b->addLayout(rangee);
  // The same player from build to build, so that it keeps playing.
  if (lecteur_ == p.id && lecteurVue_)
    b->addWidget(reconstruction_->garder(QStringLiteral("lecteur-") + p.id, lecteurVue_));
  auto* carte = new TmCarte(bloc);
  carte->setStatut(TmStatut::aucun);
  return carte;
}

}  // namespace tessamuro
