// The device's file pickers awaited as the screens await them: what was
// chosen, the sentence of a file refused as too large or unreadable (the
// screen's own, else the device's), nothing for a screen gone while its
// dialog was open, and any other error passed on.
#include "systeme/choix_fichier.h"

#include "appareil.h"
#include "l10n/app_localizations.h"
#include "qt/vues_essais.h"
#include "systeme/achevement.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <variant>

namespace tessamuro {
namespace {


// What the dialog ends with: a file, nothing (cancelled) or an error.
using Issue = std::variant<std::optional<FichierChoisi>, ErreurTailleImport, ErreurAppareil, std::runtime_error,
                           std::logic_error>;

// A picker whose dialog stays open until `porte` completes.
QCoro::Task<std::optional<FichierChoisi>> dialogue(std::shared_ptr<Achevement> porte, Issue issue) {
  co_await porte->attendre();
  if (auto* e = std::get_if<ErreurTailleImport>(&issue)) throw *e;
  if (auto* e = std::get_if<ErreurAppareil>(&issue)) throw *e;
  if (auto* e = std::get_if<std::runtime_error>(&issue)) throw *e;
  if (auto* e = std::get_if<std::logic_error>(&issue)) throw *e;
  co_return std::get<std::optional<FichierChoisi>>(issue);
}

const FichierChoisi photo{QStringLiteral("photo.png"), QByteArrayLiteral("\x89PNG")};
const ErreurAppareil illisible(RaisonErreurAppareil::lecture, QStringLiteral("/media/cle/photo.png"));

TEST(ChoixDUnFichier, CeQuiEstChoisiOuLaPhraseDuRefus) {
  essais::Langue francais(QLocale::French);
  const QString lecture = AppLocalizations::of().fichierIllisible(QStringLiteral("photo.png"));
  const struct Cas {
    const char* nom;
    Issue issue;
    choix_fichier::Refus refus;
    std::optional<FichierChoisi> choisi;
    std::optional<QString> phrase;
  } cas[] = {
      {"choisi", std::optional(photo), {}, photo, std::nullopt},
      {"annulé", std::optional<FichierChoisi>(), {}, std::nullopt, std::nullopt},
      {"trop gros, phrase commune", ErreurTailleImport(false), {}, std::nullopt, texteFichierTropGros()},
      {"trop gros, phrase de l'écran", ErreurTailleImport(false), {.tropGros = QStringLiteral("Trop lourd ici.")},
       std::nullopt, QStringLiteral("Trop lourd ici.")},
      {"illisible, phrase de l'appareil", illisible, {}, std::nullopt, lecture},
      {"illisible, phrase de l'écran", illisible, {.illisible = QStringLiteral("Image illisible.")}, std::nullopt,
       QStringLiteral("Image illisible.")},
      {"illisible, rien à dire", illisible, {.illisible = QString()}, std::nullopt, std::nullopt},
      {"lecture en échec sans nom, phrase de l'écran", std::runtime_error("lecture"),
       {.illisible = QStringLiteral("Image illisible.")}, std::nullopt, QStringLiteral("Image illisible.")},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    QObject ecran;
    auto porte = Achevement::nouveau();
    auto attente = choix_fichier::attendre(&ecran, [&] { return dialogue(porte, c.issue); }, c.refus);
    porte->completer(true);
    const std::optional<choix_fichier::Choix<std::optional<FichierChoisi>>> r = essais::attendre(std::move(attente));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->choisi, c.choisi);
    EXPECT_EQ(r->refus, c.phrase);
  }
  ASSERT_NE(lecture, texteFichierTropGros());
  EXPECT_TRUE(lecture.contains(QStringLiteral("photo.png")));
}

// The screen deleted while its dialog is open: nothing, whatever the dialog
// gave, so that the screen's code after the wait does nothing more.
TEST(ChoixDUnFichier, RienPourUnEcranParti) {
  for (const Issue& issue : {Issue(std::optional(photo)), Issue(ErreurTailleImport(false)), Issue(illisible)}) {
    auto ecran = std::make_unique<QObject>();
    auto porte = Achevement::nouveau();
    auto attente = choix_fichier::attendre(ecran.get(), [&] { return dialogue(porte, issue); });
    ecran.reset();
    porte->completer(true);
    EXPECT_FALSE(essais::attendre(std::move(attente)));
  }
}

// The screen deleted by what opening the dialog set off (a window closed,
// the screen rebuilt): nothing either.
TEST(ChoixDUnFichier, RienPourUnEcranPartiALOuverture) {
  auto ecran = std::make_unique<QObject>();
  const auto demande = [&]() -> QCoro::Task<std::optional<FichierChoisi>> {
    ecran.reset();
    co_return photo;
  };
  EXPECT_FALSE(essais::attendre(choix_fichier::attendre(ecran.get(), demande)));
}

// A fault of the program is no refusal of the file, nor a failure to read
// that names no file when the screen has no sentence for it: they go on up.
TEST(ChoixDUnFichier, UneAutreErreurPasse) {
  for (const Issue& issue : {Issue(std::logic_error("défaut")), Issue(std::runtime_error("lecture"))}) {
    QObject ecran;
    auto porte = Achevement::nouveau();
    auto attente = choix_fichier::attendre(&ecran, [&] { return dialogue(porte, issue); });
    porte->completer(true);
    EXPECT_ANY_THROW(essais::attendre(std::move(attente)));
  }
}

// Several files: an empty list when cancelled, not a refusal.
TEST(ChoixDUnFichier, PlusieursFichiers) {
  const auto liste = [](QList<FichierRecu> l) -> QCoro::Task<QList<FichierRecu>> { co_return l; };
  QObject ecran;
  const FichierRecu page{.nom = QStringLiteral("SCAN.PDF"), .octets = "%PDF", .type = QStringLiteral("application/pdf")};
  const auto deux = essais::attendre(choix_fichier::attendre(&ecran, [&] { return liste({page, page}); }));
  ASSERT_TRUE(deux);
  EXPECT_EQ(deux->choisi.size(), 2);
  EXPECT_FALSE(deux->refus);
  const auto aucun = essais::attendre(choix_fichier::attendre(&ecran, [&] { return liste({}); }));
  ASSERT_TRUE(aucun);
  EXPECT_TRUE(aucun->choisi.isEmpty());
  EXPECT_FALSE(aucun->refus);
}

}  // namespace
}  // namespace tessamuro
