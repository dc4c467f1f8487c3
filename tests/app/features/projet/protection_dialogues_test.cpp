// The password prompt and the protection dialog of a project: every refusal
// with its sentence, and the switch between the protected and plain forms.
#include "features/projet/protection_dialogues.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "l10n/app_localizations.h"
#include "projet/fichier_projet.h"
#include "projet/protection_projet.h"

#include "design/texte.h"

#include <qcoro/qcorofuture.h>

#include <QApplication>
#include <QLineEdit>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace tessamuro {
namespace {

// Drives the two dialogs through their widgets, as a user would, then reads back their errors,
// results and the project file. One test passes a password check that answers within the click;
// EssaiAilleurs passes a coroutine waiting on a promise held by the test, which decides when the
// answer comes. The project tests share a fixture with a fresh, unprotected file in a temporary
// folder. The sentences are compared word for word, so each test installs its language first.
void tourner() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  // Objects given to deleteLater() are not freed by processEvents(), so their deletion is forced
  // here; a replaced form is then really gone before the test looks widgets up again.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void taper(TmChamp* champ, const QString& texte) {
  auto* editeur = qobject_cast<QLineEdit*>(champ->editeur());
  ASSERT_NE(editeur, nullptr);
  editeur->setText(texte);
  // setText() emits textChanged but not textEdited, the signal Qt keeps for user typing, so it is
  // emitted by hand for the slots connected to it.
  emit editeur->textEdited(texte);
}

QString texteDe(TmChamp* champ) { return qobject_cast<QLineEdit*>(champ->editeur())->text(); }

void cliquer(QWidget& w, const char* nom) {
  auto* b = w.findChild<TmBouton*>(QString::fromLatin1(nom));
  // A missing button fails the test, but ASSERT_NE leaves only this helper: the caller runs on to
  // its next line.
  ASSERT_NE(b, nullptr) << nom;
  b->click();
}

struct Francais {
  Francais() { AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French))); }
};

TEST(DemandeMotDePasse, ChaqueEssaiEtSonErreur) {
  Francais fr;
  QStringList essais;
  int reponse = 0;  // 0 false, 1 ErreurProjet, 2 file system, 3 true
  DemandeDialogue d(
      "Enquête ménages",
      [&](const QString& m) {
        essais << m;
        if (reponse == 1) throw ErreurProjet(RaisonErreurProjet::motDePasseFaux, "faux");
        if (reponse == 2) throw std::filesystem::filesystem_error("occupé", std::make_error_code(std::errc::device_or_resource_busy));
        return reponse == 3;
      },
      nullptr);
  cliquer(d, "deverrouiller");
  EXPECT_EQ(d.champ()->erreur(), "Saisissez le mot de passe.");
  EXPECT_TRUE(essais.isEmpty());
  taper(d.champ(), "x");
  EXPECT_EQ(d.champ()->erreur(), "");
  for (reponse = 0; reponse < 3; ++reponse) {
    // Typing clears the error of the previous pass, so the sentence read below belongs to this
    // one. If the field still holds the same spaces, setText() signals no change and the
    // textEdited sent by taper does the work.
    taper(d.champ(), "   ");
    cliquer(d, "deverrouiller");
    EXPECT_EQ(d.champ()->erreur(), "Ce mot de passe n'ouvre pas ce projet.") << reponse;
    // Rejected is 0, also the result of a QDialog that has not finished, so this shows only that
    // the try did not accept it.
    EXPECT_EQ(d.result(), QDialog::Rejected);
  }
  // Spaces are tried as typed.
  EXPECT_EQ(essais, (QStringList{"   ", "   ", "   "}));
  reponse = 3;
  taper(d.champ(), " bon mot ");
  cliquer(d, "deverrouiller");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.motDePasse(), " bon mot ");
}

class Protection : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath("p.tessamuro");
    FichierProjet::creer(chemin_, "P").fermer();
  }
  bool chiffre() {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    const bool c = f.chiffre();
    f.fermer();
    return c;
  }
  Francais fr_;
  QTemporaryDir dossier_;
  QString chemin_;
};

TEST_F(Protection, ProtegerChangerRetirer) {
  ProtectionDialogue d(chemin_, nullptr);
  EXPECT_FALSE(d.protege());
  EXPECT_EQ(d.champActuel(), nullptr);
  EXPECT_EQ(d.findChild<TmBouton*>("retirer"), nullptr);

  // Seven characters, one short of the limit. The confirmation is empty and so differs too, yet
  // only the length is reported.
  taper(d.champNouveau(), "1234567");
  cliquer(d, "proteger");
  EXPECT_EQ(d.champNouveau()->erreur(), "Le mot de passe doit compter au moins 8 caractères.");
  EXPECT_EQ(d.champConfirmation()->erreur(), "");
  taper(d.champNouveau(), "12345678");
  EXPECT_EQ(d.champNouveau()->erreur(), "");  // typing clears the errors
  taper(d.champConfirmation(), "12345679");
  cliquer(d, "proteger");
  EXPECT_EQ(d.champNouveau()->erreur(), "");
  EXPECT_EQ(d.champConfirmation()->erreur(), "Les deux mots de passe ne sont pas identiques.");
  EXPECT_FALSE(d.change());

  taper(d.champConfirmation(), "12345678");
  cliquer(d, "proteger");
  // The refusals above are read straight after the click; a successful change is read after a few
  // event passes, and the widgets are then fetched again from the dialog.
  tourner();
  EXPECT_TRUE(d.protege());
  EXPECT_TRUE(d.change());
  EXPECT_EQ(d.succes(), "Le projet est protégé. Son fichier est chiffré.");
  EXPECT_TRUE(chiffre());
  ASSERT_NE(d.champActuel(), nullptr);
  EXPECT_NE(d.findChild<TmBouton*>("retirer"), nullptr);
  EXPECT_EQ(d.findChild<TmBouton*>("proteger")->libelle(), "Changer le mot de passe");
  EXPECT_EQ(texteDe(d.champNouveau()), "");

  // A wrong current password: only its error, nothing changes.
  taper(d.champActuel(), "faux faux");
  // "1" would break the length rule too, but a wrong current password stops the checks before that
  // one.
  taper(d.champNouveau(), "1");
  cliquer(d, "proteger");
  EXPECT_EQ(d.champActuel()->erreur(), "Ce mot de passe n'ouvre pas ce projet.");
  EXPECT_EQ(d.champNouveau()->erreur(), "");

  taper(d.champActuel(), "12345678");
  taper(d.champNouveau(), "une phrase longue");
  taper(d.champConfirmation(), "une phrase longue");
  cliquer(d, "proteger");
  tourner();
  EXPECT_EQ(d.succes(), "Le mot de passe est changé.");
  EXPECT_EQ(ClesProjets::de(chemin_), "une phrase longue");

  taper(d.champActuel(), "une phrase longue");
  cliquer(d, "retirer");
  tourner();
  EXPECT_FALSE(d.protege());
  EXPECT_EQ(d.succes(), "La protection est retirée. Le fichier n'est plus chiffré.");
  EXPECT_FALSE(chiffre());
  EXPECT_EQ(d.findChild<TmBouton*>("retirer"), nullptr);
  cliquer(d, "fermer");
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(Protection, FermerSansChangementEtFichierIntrouvable) {
  {
    ProtectionDialogue d(chemin_, nullptr);
    cliquer(d, "fermer");
    EXPECT_FALSE(d.change());
  }
  // The file is gone: the failure is shown in the dialog, which keeps its form.
  ProtectionDialogue d(dossier_.filePath("absent.tessamuro"), nullptr);
  taper(d.champNouveau(), "12345678");
  taper(d.champConfirmation(), "12345678");
  cliquer(d, "proteger");
  tourner();
  EXPECT_FALSE(d.protege());
  EXPECT_FALSE(d.change());
  EXPECT_EQ(d.echec(),
            "Le projet n'a pas pu être modifié. Fermez les autres fenêtres qui l'utilisent, puis réessayez.");
  EXPECT_EQ(texteDe(d.champNouveau()), "12345678");
  // Typing clears the failure.
  taper(d.champNouveau(), "123456789");
  EXPECT_EQ(d.echec(), "");
}

// The future is taken by value: the coroutine frame keeps its own copy while it is suspended,
// after the caller's temporary is gone.
QCoro::Task<bool> reponseDe(QFuture<bool> futur) { co_return co_await futur; }

std::shared_ptr<QPromise<bool>> promesse() {
  auto p = std::make_shared<QPromise<bool>>();
  p->start();
  return p;
}

void repondre(QPromise<bool>& p, bool ouvre) {
  // The result goes in before finish(), since a finished promise accepts none. The event passes
  // then let the waiting coroutine resume.
  p.addResult(ouvre);
  p.finish();
  tourner();
}

// A password tried elsewhere: the prompt waits with its button inactive and
// takes no second try meanwhile; the answer then comes as from a try on the
// spot, and a prompt cancelled before it leaves nothing waiting on it.
TEST(DemandeMotDePasse, EssaiAilleurs) {
  Francais fr;
  QStringList essais;
  // Captured by reference below: assigning a new promise later makes the next try wait on that
  // one.
  auto attendu = promesse();
  DemandeDialogue d(
      "Enquête ménages",
      [&](QString m) {
        essais << m;
        return reponseDe(attendu->future());
      },
      nullptr);
  d.show();
  auto* editeur = qobject_cast<QLineEdit*>(d.champ()->editeur());
  auto* bouton = d.findChild<TmBouton*>("deverrouiller");
  ASSERT_NE(editeur, nullptr);
  ASSERT_NE(bouton, nullptr);
  QTest::keyClicks(editeur, "faux");
  QTest::keyClick(editeur, Qt::Key_Return);
  tourner();
  EXPECT_TRUE(d.essaiEnCours());
  EXPECT_FALSE(bouton->isEnabled());
  QTest::keyClick(editeur, Qt::Key_Return);
  QTest::mouseClick(bouton, Qt::LeftButton);
  tourner();
  EXPECT_EQ(essais, QStringList{"faux"});
  repondre(*attendu, false);
  EXPECT_FALSE(d.essaiEnCours());
  EXPECT_TRUE(bouton->isEnabled());
  EXPECT_EQ(d.champ()->erreur(), "Ce mot de passe n'ouvre pas ce projet.");
  EXPECT_EQ(d.result(), QDialog::Rejected);

  attendu = promesse();
  // Selecting first makes the typed letters replace what the first try left; otherwise the field
  // could hold "fauxbon".
  editeur->selectAll();
  QTest::keyClicks(editeur, "bon");
  QTest::mouseClick(bouton, Qt::LeftButton);
  tourner();
  EXPECT_EQ(essais, (QStringList{"faux", "bon"}));
  repondre(*attendu, true);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.motDePasse(), "bon");

  auto tardif = promesse();
  {
    DemandeDialogue annule("P", [tardif](QString) { return reponseDe(tardif->future()); }, nullptr);
    annule.show();
    QTest::keyClicks(qobject_cast<QLineEdit*>(annule.champ()->editeur()), "x");
    QTest::mouseClick(annule.findChild<TmBouton*>("deverrouiller"), Qt::LeftButton);
    tourner();
    ASSERT_TRUE(annule.essaiEnCours());
    QTest::mouseClick(annule.findChild<TmBouton*>("annuler"), Qt::LeftButton);
    EXPECT_EQ(annule.result(), QDialog::Rejected);
  }
  // The dialog is already destroyed, while the promise lives on through this variable. The late
  // answer must not reach a freed widget; no expectation follows, as only a crash would show it.
  repondre(*tardif, true);
}

TEST(DemandeMotDePasse, EnAnglais) {
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::English)));
  DemandeDialogue d("P", [](const QString&) { return false; }, nullptr);
  cliquer(d, "deverrouiller");
  EXPECT_EQ(d.champ()->erreur(), "Enter the password.");
  EXPECT_EQ(d.titre()->texte(), "Protected project");
  // The installed language is shared by the tests of the process, so French is put back; a failed
  // EXPECT does not skip this line.
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
}

}  // namespace
}  // namespace tessamuro
