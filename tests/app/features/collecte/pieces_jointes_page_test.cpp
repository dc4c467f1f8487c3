// The attachments screen on real project files: sizes, filters, titles of
// attachments whose respondent is gone or never was, one player at a time,
// opening under the allowed types, saving, attaching a video to a finished
// interview (the choice offered, a ".mov" warned, an ".mp4" opened) and
// thumbnails decoded small.
#include "features/collecte/pieces_jointes_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/dialogue.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "features/audio/lecteur_audio.h"
#include "qt/appareil_muet.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <deque>

namespace tessamuro {
namespace {

using namespace essais;
using Filtre = pieces_jointes_page::Filtre;

// Encodes a plain picture of the given pixel size in memory, so the tests get real JPEG bytes with
// known dimensions and need no image file on disk.
QByteArray jpeg(QSize taille) {
  QImage i(taille, QImage::Format_RGB32);
  i.fill(QColor(200, 120, 40));
  QByteArray octets;
  QBuffer b(&octets);
  b.open(QIODevice::WriteOnly);
  i.save(&b, "JPEG", 60);
  return octets;
}

// Stands in for the device: each override here records the request or counts it, and finishes at
// once. The coroutines take their arguments by value, because a reference parameter could dangle
// once the caller's expression ends.
class Appareil_ : public AppareilMuet {
 public:
  struct Ouverture {
    QByteArray octets;
    QString nom, type;
  };
  QList<Ouverture> ouverts;
  QList<std::pair<QByteArray, QString>> enregistres;
  // Consumed from the front, one video per filming. When it is empty, filmerVideo answers nullopt,
  // as if the user had brought nothing back.
  std::deque<FichierRecu> videos;
  // Counts every request to stop listening. Tests compare it with an earlier reading, since
  // opening and switching players may already have raised it.
  int arrets = 0;
  QCoro::Task<bool> ouvrirFichier(QByteArray octets, QString nom, QString type) override {
    ouverts.append({octets, nom, type});
    co_return true;
  }
  QCoro::Task<bool> enregistrer(QByteArray octets, QString nom) override {
    enregistres.append({octets, nom});
    co_return true;
  }
  QCoro::Task<std::optional<FichierRecu>> filmerVideo() override {
    if (videos.empty()) co_return std::nullopt;
    FichierRecu f = videos.front();
    videos.pop_front();
    co_return f;
  }
  QCoro::Task<> arreterEcoute() override {
    ++arrets;
    co_return;
  }
};

// Each test gets its own folder and project file. The page is not made in SetUp: a test first
// fills the file, then calls ouvrir().
class PiecesJointes : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro"));
    FichierProjet::creer(chemin_, QStringLiteral("Enquête")).fermer();
  }
  // A respondent numbered in order; a draft unless finished.
  QString repondant(bool fini = true) {
    // The id leaves the lambda through this captured variable; it must be read inside, while the
    // project file is open.
    QString id;
    FichierProjet::avec(chemin_, [&](FichierProjet& f) {
      id = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie")).id;
      if (fini) f.terminerEntretien(id);
    });
    return id;
  }
  QString piece(const QByteArray& octets, const char* genre, const char* nom,
                const std::optional<QString>& repondant = std::nullopt, const char* type = "") {
    QString id;
    FichierProjet::avec(chemin_,
                        [&](FichierProjet& f) { id = f.ajouterPieceJointe(octets, genre, nom, repondant, type); });
    return id;
  }
  PiecesJointesPage& ouvrir(int largeur = 1280) {
    // Reads chemin_ and appareil_ at the moment of the call, so a test may point chemin_ at
    // another file and open again. The new page is built before the old one is destroyed.
    page_ = std::make_unique<PiecesJointesPage>(chemin_, appareil_);
    page_->resize(largeur, 720);
    page_->show();
    attendre();
    return *page_;
  }
  QStringList titres() {
    QStringList r;
    // Cards are recognised by the "piece-" prefix of their object name. isVisibleTo asks about
    // visibility relative to the page, so a card hidden by a filter is left out.
    for (QWidget* carte : page_->findChildren<QWidget*>(QRegularExpression("^piece-")))
      if (carte->isVisibleTo(page_.get())) r << carte->findChild<TmTexte*>("titre")->texte();
    return r;
  }
  void cliquerDans(const QString& piece, const char* bouton) {
    // The card is looked up at each click because the page remakes its widgets. A failed ASSERT
    // leaves only this helper, not the test that called it.
    QWidget* carte = w(QStringLiteral("piece-") + piece);
    ASSERT_NE(carte, nullptr);
    auto* b = carte->findChild<TmBoutonIcone*>(bouton);
    ASSERT_NE(b, nullptr) << bouton;
    b->click();
    attendre();
  }
  template <class W = QWidget>
  W* w(const QString& nom) {
    // Searches the page as it stands now. Call it again after an action rather than keeping the
    // pointer, which may belong to a widget already replaced.
    return trouver<W>(*page_, nom);
  }

  Langue francais_{QLocale::French};
  QTemporaryDir dossier_;
  QString chemin_;
  Appareil_ appareil_;
  // Declared last so that it is destroyed first: the page calls appareil_ while it is being
  // destroyed, and the device must still exist then.
  std::unique_ptr<PiecesJointesPage> page_;
};

TEST(TaillePieceJointe, MegaEtKilo) {
  // One megabyte starts at 1048576 bytes; below that, kilobytes are rounded up. So 1025 / 1024
  // gives 2, and 1048575 gives 1024 Ko rather than 1.0 Mo. The decimal mark stays a point in
  // French too.
  const struct {
    qint64 octets;
    const char* fr;
    const char* en;
  } cas[] = {
      {1048576, "1.0 Mo", "1.0 MB"}, {1048575, "1024 Ko", "1024 KB"}, {1, "1 Ko", "1 KB"},
      {0, "0 Ko", "0 KB"},           {1025, "2 Ko", "2 KB"},         {1572864, "1.5 Mo", "1.5 MB"},
  };
  for (const auto& c : cas) {
    {
      // The inner braces end the French setting before the English one is made, so the two never
      // overlap.
      Langue fr(QLocale::French);
      EXPECT_EQ(pieces_jointes_page::taille(c.octets), QString::fromUtf8(c.fr));
    }
    Langue en(QLocale::English);
    EXPECT_EQ(pieces_jointes_page::taille(c.octets), QString::fromUtf8(c.en));
  }
}

TEST_F(PiecesJointes, FiltresEtTitres) {
  const QString un = repondant();
  const QString deux = repondant();
  piece("a", "audio", "voix.wav", un, "audio/wav");
  piece(jpeg({64, 48}), "image", "photo.jpg", deux, "image/jpeg");
  piece("v", "video", "clip.mp4", un, "video/mp4");
  piece("d", "document", "notes.pdf", std::nullopt, "application/pdf");
  piece("s", "source", "entretien.txt", deux, "text/plain");
  // Deleted after its two files were attached. The attachments outlive the respondent: the count
  // below is still 5, and the titles fall back to "Projet".
  FichierProjet::avec(chemin_, [&](FichierProjet& f) { f.supprimerRepondant(deux); });
  ouvrir();
  EXPECT_EQ(page_->entete()->findChildren<TmTexte*>().at(1)->texte(), "5 pièces jointes");
  // A deleted respondent's files and the project's own are under "Projet".
  EXPECT_EQ(titres(), QStringList({"Entretien n° 1", "Projet", "Entretien n° 1", "Projet", "Projet"}));
  // The document filter takes two kinds, "document" and "source", which is why the interview's
  // text file comes with the PDF.
  const struct {
    Filtre filtre;
    QStringList noms;
  } cas[] = {
      {Filtre::audio, {"voix.wav"}},
      {Filtre::image, {"photo.jpg"}},
      {Filtre::video, {"clip.mp4"}},
      {Filtre::document, {"notes.pdf", "entretien.txt"}},
      {Filtre::tout, {"voix.wav", "photo.jpg", "clip.mp4", "notes.pdf", "entretien.txt"}},
  };
  for (const auto& c : cas) {
    // The filter's enum value serves as the index of its tab, so the order of the tabs must follow
    // the order of Filtre.
    w<TmOnglets>("filtres")->onglets()[int(c.filtre)]->click();
    attendre();
    QStringList noms;
    // The subtitle starts with the file name, followed by " · " and other details; section 0 keeps
    // the name alone.
    for (QWidget* carte : page_->findChildren<QWidget*>(QRegularExpression("^piece-")))
      if (carte->isVisibleTo(page_.get()))
        noms << carte->findChild<TmTexte*>("sous-titre")->texte().section(QStringLiteral(" · "), 0, 0);
    EXPECT_EQ(noms, c.noms) << int(c.filtre);
    // The header keeps the total of the project, whichever filter is chosen.
    EXPECT_EQ(page_->entete()->findChildren<TmTexte*>().at(1)->texte(), "5 pièces jointes");
  }
  // The picture's thumbnail, decoded small; none for the others.
  EXPECT_EQ(page_->vignettes().size(), 1);
  // The last case of the loop was Filtre::tout, so the photo is listed again by the time its
  // thumbnail is looked up.
  EXPECT_NE(w("vignette"), nullptr);
}

TEST_F(PiecesJointes, VariableDansLeTitreEtVide) {
  ouvrir();
  EXPECT_NE(w("vide"), nullptr);
  EXPECT_EQ(page_->entete()->findChildren<TmTexte*>().at(1)->texte(), "Aucune pièce jointe");
  // Built by hand, with a respondent and a variable that the project doesn't have. The title must
  // settle on "Projet" instead of failing on either lookup.
  PieceJointeListee p{.piece = {.id = "x", .genre = "image", .variableId = "inconnue"}, .repondantId = "absent"};
  EXPECT_EQ(page_->titre(p), "Projet");
}

TEST_F(PiecesJointes, UnSeulLecteurALaFois) {
  const QString un = repondant();
  const QString a = piece("RIFF-a", "audio", "a.wav", un, "audio/wav");
  const QString b = piece("RIFF-b", "audio", "b.wav", un, "audio/wav");
  ouvrir();
  cliquerDans(a, "ecouter");
  EXPECT_EQ(page_->lecteurOuvert(), a);
  EXPECT_NE(w(QStringLiteral("piece-") + a)->findChild<LecteurAudio*>(), nullptr);
  cliquerDans(b, "ecouter");
  EXPECT_EQ(page_->lecteurOuvert(), b);
  // Opening the second player removes the first from its card. The count on the next line covers
  // the whole page, so no player is left elsewhere.
  EXPECT_EQ(w(QStringLiteral("piece-") + a)->findChild<LecteurAudio*>(), nullptr);
  EXPECT_EQ(page_->findChildren<LecteurAudio*>().size(), 1);
  // The accessible name changes while the recording is open, but the object name stays "ecouter";
  // the same button therefore closes the player.
  EXPECT_EQ(w(QStringLiteral("piece-") + b)->findChild<TmBoutonIcone*>("ecouter")->nom(), "Arrêter l'écoute");
  const int avant = appareil_.arrets;
  cliquerDans(b, "ecouter");
  EXPECT_FALSE(page_->lecteurOuvert());
  EXPECT_GT(appareil_.arrets, avant);
  page_.reset();
  // Closing the player and then destroying the page must add up to at least two stops. With avant
  // at 2, the counter has to reach 4.
  EXPECT_GT(appareil_.arrets, avant + 1);
}

// Made again under the user's hands, the screen keeps their place: the
// list scrolled to a recording stays there as its player opens and closes,
// and the button that opened it, by a click or a key, keeps the focus.
TEST_F(PiecesJointes, LaPlaceDeLUtilisateurTientAuxReconstructions) {
  const QString un = repondant();
  QString derniere;
  // Twelve cards overflow the 420-pixel height set below, and the last one is reached only by
  // scrolling.
  for (int i = 0; i < 12; ++i)
    derniere = piece("RIFF-" + QByteArray::number(i), "audio", qPrintable(QStringLiteral("voix-%1.wav").arg(i)), un,
                     "audio/wav");
  ouvrir();
  page_->resize(1280, 420);
  montrerActive(*page_);
  attendre();
  // Lambdas rather than pointers, because opening or closing a player makes the list and its
  // buttons again.
  const auto defilement = [&] { return w<QScrollArea>(QStringLiteral("defilement")); };
  const auto ecoute = [&] { return w(QStringLiteral("piece-") + derniere)->findChild<TmBoutonIcone*>("ecouter"); };
  ASSERT_NE(defilement(), nullptr);
  defilement()->verticalScrollBar()->setValue(defilement()->verticalScrollBar()->maximum());
  attendre();
  const int bas = decalage(defilement());
  // Without a real offset, the later comparisons with bas would hold even for a page that jumps
  // back to the top.
  ASSERT_GT(bas, 0);

  // A mouse click is used because QAbstractButton::click() gives no focus, and focus is part of
  // what is checked here.
  cliquerSouris(ecoute());
  EXPECT_EQ(page_->lecteurOuvert(), derniere);
  EXPECT_EQ(decalage(defilement()), bas);
  EXPECT_EQ(QApplication::focusWidget(), ecoute());
  // The key goes to whichever widget has the focus, so the player closes only if the remade button
  // got it back.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  attendre();
  EXPECT_FALSE(page_->lecteurOuvert());
  EXPECT_EQ(decalage(defilement()), bas);
  EXPECT_EQ(QApplication::focusWidget(), ecoute());
}

TEST_F(PiecesJointes, OuvrirSeulementLesTypesPermisEtEnregistrer) {
  const QString un = repondant();
  const QString pdf = piece("%PDF", "document", "notes.pdf", un, "application/pdf");
  // The stored type decides here: this file is refused for opening, yet it can still be saved
  // further down.
  const QString exe = piece("MZ", "document", "outil.exe", un, "application/x-msdownload");
  ouvrir();
  cliquerDans(exe, "ouvrir");
  EXPECT_TRUE(appareil_.ouverts.isEmpty());
  ASSERT_TRUE(page_->message());
  EXPECT_TRUE(page_->message()->startsWith("Par prudence, Tessamuro n'ouvre pas directement"));
  EXPECT_EQ(page_->genreMessage(), TmGenreAlerte::avertissement);
  cliquerDans(pdf, "ouvrir");
  ASSERT_EQ(appareil_.ouverts.size(), 1);
  // The file is opened under its attachment id plus an extension, not under "notes.pdf". Saving,
  // on the other hand, keeps the original name.
  EXPECT_EQ(appareil_.ouverts[0].nom, pdf + ".pdf");
  EXPECT_EQ(appareil_.ouverts[0].octets, "%PDF");
  cliquerDans(exe, "enregistrer");
  ASSERT_EQ(appareil_.enregistres.size(), 1);
  EXPECT_EQ(appareil_.enregistres[0], std::make_pair(QByteArray("MZ"), QStringLiteral("outil.exe")));
}

TEST_F(PiecesJointes, JoindreUneVideo) {
  const QString un = repondant();
  const QString deux = repondant();
  // Numbers follow the order of creation: 3 and 4 are drafts, so only 1, 2 and 5 can be offered.
  repondant(false);
  repondant(false);
  const QString cinq = repondant();
  ouvrir();
  // The choice offered: finished interviews, highest number first.
  QList<Repondant> offerts;
  // Takes the place of the page's dialog: it keeps the list offered and picks number 2. It reads
  // offerts and deux by reference, so both must still exist when a click runs it.
  page_->choisirEntretien = [&](QList<Repondant> r) -> QCoro::Task<std::optional<QString>> {
    offerts = r;
    co_return deux;
  };
  // One video per click, in this order: the first click receives the ".mov", the second the
  // ".mp4".
  appareil_.videos = {FichierRecu{.nom = "clip.mov", .octets = "mov", .type = "video/quicktime"},
                      FichierRecu{.nom = "clip.mp4", .octets = "mp4", .type = "video/mp4"}};
  w<TmBouton>("joindre-video")->click();
  attendre();
  QList<qint64> numeros;
  for (const Repondant& r : offerts) numeros << r.numero;
  EXPECT_EQ(numeros, QList<qint64>({5, 2, 1}));
  ASSERT_EQ(page_->pieces().size(), 1);
  EXPECT_EQ(*page_->message(), "La vidéo est jointe à l'entretien n° 2.");
  // A copy, not a reference, since joining the second video changes the page's list.
  const PieceJointeListee mov = page_->pieces()[0];
  EXPECT_EQ(mov.repondantId, deux);
  EXPECT_EQ(mov.typeMime, "video/quicktime");
  EXPECT_EQ(mov.piece.genre, "video");
  EXPECT_EQ(page_->titre(mov), "Entretien n° 2");
  cliquerDans(mov.piece.id, "ouvrir");
  EXPECT_TRUE(appareil_.ouverts.isEmpty());
  EXPECT_TRUE(page_->message()->startsWith("Par prudence"));

  w<TmBouton>("joindre-video")->click();
  attendre();
  ASSERT_EQ(page_->pieces().size(), 2);
  // The list follows the order of joining, so index 1 is the ".mp4".
  cliquerDans(page_->pieces()[1].piece.id, "ouvrir");
  ASSERT_EQ(appareil_.ouverts.size(), 1);
  EXPECT_EQ(appareil_.ouverts[0].nom, page_->pieces()[1].piece.id + ".mp4");
  EXPECT_EQ(appareil_.ouverts[0].type, "video/mp4");
  (void)un, (void)cinq;
}

TEST_F(PiecesJointes, DialogueDuChoixEtEntretiensTousBrouillons) {
  repondant();
  repondant();
  repondant(false);
  repondant(false);
  repondant();
  ouvrir(420);
  // The narrow layout puts the action at the bottom, as a full-width button.
  auto* bouton = w<TmBouton>("joindre-video");
  ASSERT_NE(bouton, nullptr);
  EXPECT_TRUE(bouton->pleineLargeur());
  bouton->click();
  attendre();
  // choisirEntretien is left alone in this test, so the page shows its own modal dialog. The
  // device has no video queued, so the dialog doesn't wait for one.
  auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
  ASSERT_NE(d, nullptr);
  auto* liste = d->findChild<TmSelecteur*>("entretien");
  EXPECT_EQ(valeurs(liste), QStringList({"Entretien n° 5", "Entretien n° 2", "Entretien n° 1"}));
  EXPECT_EQ(liste->texteAffiche(), "Entretien n° 5");
  d->findChild<TmBouton*>("annuler")->click();
  attendre();
  // Cancelling is not an error: the page says nothing.
  EXPECT_FALSE(page_->message());

  // repondant() and ouvrir() both read chemin_, so from here on everything happens in a second
  // project that holds one draft.
  chemin_ = dossier_.filePath(QStringLiteral("brouillons.tessamuro"));
  FichierProjet::creer(chemin_, QStringLiteral("B")).fermer();
  repondant(false);
  ouvrir();
  w<TmBouton>("joindre-video")->click();
  attendre();
  EXPECT_EQ(*page_->message(), "Il faut au moins un entretien terminé pour y joindre une vidéo.");
  EXPECT_EQ(page_->genreMessage(), TmGenreAlerte::avertissement);
}

TEST_F(PiecesJointes, FichierIllisible) {
  // This path was never created. The page must still open and show the error in place of the list.
  chemin_ = dossier_.filePath(QStringLiteral("absent.tessamuro"));
  ouvrir();
  EXPECT_TRUE(page_->erreur());
  EXPECT_NE(w("erreur"), nullptr);
}

TEST(Vignette, DecodeePetite) {
  // The longer side is brought down to 128 and the ratio kept: 4000 to 128 is a factor of 0.032,
  // and 3000 × 0.032 = 96. A picture already smaller is not enlarged, and unreadable or empty
  // bytes give a null image.
  const QImage v = pieces_jointes_page::vignette(jpeg({4000, 3000}));
  EXPECT_EQ(v.size(), QSize(128, 96));
  EXPECT_EQ(pieces_jointes_page::vignette(jpeg({40, 30})).size(), QSize(40, 30));
  EXPECT_TRUE(pieces_jointes_page::vignette("rien").isNull());
  EXPECT_TRUE(pieces_jointes_page::vignette({}).isNull());
}

}  // namespace
}  // namespace tessamuro
