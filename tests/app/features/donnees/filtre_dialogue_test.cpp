// The add-filter dialog: the variable it starts on, the filter its entries
// make (or the error it shows), the missing answers winning over the rest,
// a new variable starting with no category, apply and cancel through the
// flow; and the names and icons of the nine measurement levels.
#include "features/donnees/filtre_dialogue.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/formulaire.h"
#include "design/icones.h"
#include "design/selecteur.h"
#include "donnees/donnees_textes.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/donnees_vue.h"
#include "projet_donnees.h"
#include "qt/attendre.h"

#include <QApplication>

namespace tessamuro {
namespace {

using essais::Langue;
using essais::trouver;

// The dialog is built on the same etat_ the tests read afterwards. A test therefore sets the
// chosen variable on the state before calling dialogue(), and finds the resulting filter in
// etat_->filtres().
class DialogueFiltres : public essais::ProjetDonnees {
 protected:
  // With a null parent, the returned pointer is the dialog's sole owner. The dialog is shown and
  // the event loop given a turn because the tests rely on isVisible(), which would be false for a
  // widget that was never shown.
  std::unique_ptr<DialogueFiltre> dialogue() {
    auto d = std::make_unique<DialogueFiltre>(*etat_, nullptr);
    d->show();
    essais::attendre();
    return d;
  }
  // An alert that is absent and one that is hidden both count as no error. The text is copied as
  // soon as the alert exists, even hidden, so `texte` means something only when the result is
  // true.
  static bool erreurMontree(const DialogueFiltre& d, QString* texte = nullptr) {
    auto* a = trouver<TmAlerte>(d, "erreur");
    if (a && texte) *texte = a->texte();
    return a && a->isVisible();
  }
};

TEST_F(DialogueFiltres, VariableDeDepart) {
  // A GPS position cannot be filtered on here: with gps_ chosen in the grid, the dialog opens with
  // no variable, just as when nothing is chosen. A ranking is accepted as a start.
  const struct { std::optional<QString> choisi; std::optional<QString> attendu; } cas[] = {
      {std::nullopt, std::nullopt}, {age_, age_}, {gps_, std::nullopt}, {rang_, rang_}};
  for (const auto& c : cas) {
    etat_->choisir(c.choisi);
    auto d = dialogue();
    EXPECT_EQ(d->variable(), c.attendu);
  }
  auto d = dialogue();
  EXPECT_EQ(d->titre()->texte(), "Ajouter un filtre");
  // Every variable but the GPS position, by label or name, with its level's icon.
  auto* s = trouver<TmSelecteur>(*d, "variable");
  EXPECT_EQ(essais::valeurs(s), (QStringList{"Âge", "ville", "Avis", "Sexe", "Priorités", "Jour", "age_classes",
                                             "age_double"}));
}

TEST_F(DialogueFiltres, TableDesApplications) {
  struct Cas {
    const char* nom;
    // Points at the fixture's own id; null leaves the selector untouched.
    QString* variable;
    QStringList codes;
    const char *auMoins, *auPlus, *contient;
    bool manquantes;
    // An expected text starting with '{' means the filter is made, anything else that it is
    // refused. '@' stands for the variable's id, which is put in when the comparison is made.
    const char* attendu;  // the filter's JSON, or the error shown
  };
  // Bounds accept a decimal comma ("1,5" gives 1.5) and surrounding spaces (" 18 " gives 18). One
  // bound is enough and the other becomes null, but an unreadable one refuses the whole filter:
  // "18" with "x" does not fall back to a minimum of 18. A minimum of 40 over a maximum of 20 is
  // kept as typed, neither swapped nor refused. A ranking or a date has no condition to fill in,
  // so it gives "answered" (renseignee true), while the missing switch gives renseignee false.
  const Cas cas[] = {
      {"virgule", &age_, {}, "1,5", "", "", false, R"({"genre":"nombre","variable":"@","minimum":1.5,"maximum":null})"},
      {"deux bornes", &age_, {}, " 18 ", "30", "", false, R"({"genre":"nombre","variable":"@","minimum":18,"maximum":30})"},
      {"au plus seul", &age_, {}, "", "2.5", "", false, R"({"genre":"nombre","variable":"@","minimum":null,"maximum":2.5})"},
      {"min au-dessus du max", &age_, {}, "40", "20", "", false, R"({"genre":"nombre","variable":"@","minimum":40,"maximum":20})"},
      {"abc", &age_, {}, "abc", "", "", false, "Complétez la condition du filtre."},
      {"une borne illisible", &age_, {}, "18", "x", "", false, "Complétez la condition du filtre."},
      {"bornes vides", &age_, {}, " ", "", "", false, "Complétez la condition du filtre."},
      {"aucune modalité", &ville_, {}, "", "", "", false, "Complétez la condition du filtre."},
      {"modalités", &ville_, {"3", "1"}, "", "", "", false, R"({"genre":"modalites","variable":"@","codes":["3","1"]})"},
      {"texte", &avis_, {}, "", "", "  École ", false, R"({"genre":"texte","variable":"@","contient":"École"})"},
      {"texte vide", &avis_, {}, "", "", "   ", false, "Complétez la condition du filtre."},
      {"manquantes l'emportent", &ville_, {"1"}, "abc", "", "", true, R"({"genre":"renseignee","variable":"@","renseignee":false})"},
      {"manquantes sur un nombre", &age_, {}, "abc", "", "", true, R"({"genre":"renseignee","variable":"@","renseignee":false})"},
      {"classement", &rang_, {}, "", "", "", false, R"({"genre":"renseignee","variable":"@","renseignee":true})"},
      {"date", &date_, {}, "", "", "", false, R"({"genre":"renseignee","variable":"@","renseignee":true})"},
      {"sans variable", nullptr, {}, "", "", "", false, "Choisissez une variable"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The rows share one state, so the filter left by the previous row must go before this one
    // counts filters. Clearing the choice makes the dialog open without a variable, which the
    // "sans variable" row depends on.
    etat_->toutMontrer();
    etat_->choisir(std::nullopt);
    auto d = dialogue();
    if (c.variable)
      essais::choisir(trouver<TmSelecteur>(*d, "variable"),
                      DonneesVue::nomAffiche(*etat_->tableau()->variable(*c.variable)));
    // The controls follow the chosen variable, so the dialog gets a turn to put up the category
    // switches before they are looked up by code.
    essais::attendre();
    // Switched on in the listed order, which the filter keeps: {"3", "1"} gives "codes":["3","1"],
    // not a sorted list.
    for (const QString& code : c.codes) trouver<TmInterrupteur>(*d, "code-" + code)->activer();
    // The three fields are filled whatever the variable, through the dialog's accessors rather
    // than by looking up a displayed field. That is how "abc" can be put in a bound while a
    // category variable is chosen.
    d->auMoins()->setTexte(QString::fromUtf8(c.auMoins));
    d->auPlus()->setTexte(QString::fromUtf8(c.auPlus));
    d->contient()->setTexte(QString::fromUtf8(c.contient));
    // Switched on last, so it has to win over categories and bounds already entered, even an
    // unreadable "abc".
    if (c.manquantes) trouver<TmInterrupteur>(*d, "manquantes")->activer();
    essais::attendre();
    trouver<TmBouton>(*d, "appliquer")->click();
    essais::attendre();
    const QString attendu = QString::fromUtf8(c.attendu);
    if (attendu.startsWith('{')) {
      // A fatal check, because first() on an empty list is not allowed.
      ASSERT_EQ(etat_->filtres().size(), 1);
      // The one row with a null variable expects an error, so this branch never dereferences it.
      EXPECT_EQ(etat_->filtres().first()->versJson().dump(), QString(attendu).replace('@', *c.variable).toStdString());
      EXPECT_FALSE(d->isVisible());
    } else {
      QString texte;
      EXPECT_TRUE(erreurMontree(*d, &texte));
      EXPECT_EQ(texte, attendu);
      // A refusal adds no filter and leaves the dialog open, so the entries can be corrected.
      EXPECT_TRUE(etat_->filtres().isEmpty());
      EXPECT_TRUE(d->isVisible());
    }
  }
}

TEST_F(DialogueFiltres, ControlesEtErreur) {
  etat_->choisir(ville_);
  auto d = dialogue();
  trouver<TmInterrupteur>(*d, "code-1")->activer();
  EXPECT_TRUE(trouver<TmInterrupteur>(*d, "code-1")->valeur());
  EXPECT_EQ(d->codes(), (QStringList{"1"}));
  // Another variable starts with no category switched on.
  essais::choisir(trouver<TmSelecteur>(*d, "variable"), QStringLiteral("Sexe"));
  essais::attendre();
  EXPECT_TRUE(d->codes().isEmpty());
  // Both variables have a category "1", so the switch is looked up again by the same name: this
  // one belongs to "Sexe" and must not inherit the state of the city's.
  EXPECT_FALSE(trouver<TmInterrupteur>(*d, "code-1")->valeur());
  // "Sexe" has no category on at this point, so applying is refused and the error appears.
  d->appliquer();
  EXPECT_TRUE(erreurMontree(*d));
  // Any control hides the error.
  trouver<TmInterrupteur>(*d, "code-2")->activer();
  EXPECT_FALSE(erreurMontree(*d));
  // A number: fields side by side; typing hides the error and keeps the field.
  essais::choisir(trouver<TmSelecteur>(*d, "variable"), QStringLiteral("Âge"));
  essais::attendre();
  d->appliquer();
  EXPECT_TRUE(erreurMontree(*d));
  TmChamp* auMoins = trouver<TmChamp>(*d, "auMoins");
  ASSERT_NE(auMoins, nullptr);
  EXPECT_EQ(auMoins->clavier(), TmClavier::nombre);
  essais::taper(auMoins, QStringLiteral("18"));
  EXPECT_FALSE(erreurMontree(*d));
  // The same pointer means the field was not rebuilt when the error went away. A new widget would
  // take the keyboard focus from someone in the middle of typing.
  EXPECT_EQ(trouver<TmChamp>(*d, "auMoins"), auMoins);
  // A ranking: the help line.
  essais::choisir(trouver<TmSelecteur>(*d, "variable"), QStringLiteral("Priorités"));
  essais::attendre();
  EXPECT_NE(trouver<QWidget>(*d, "aide"), nullptr);
  // The missing answers hide the condition.
  trouver<TmInterrupteur>(*d, "manquantes")->activer();
  essais::attendre();
  EXPECT_EQ(trouver<QWidget>(*d, "aide"), nullptr);
  EXPECT_TRUE(d->manquantes());
}

TEST_F(DialogueFiltres, FluxAppliquerEtAnnuler) {
  QWidget ecran;
  ecran.resize(900, 640);
  ecran.show();
  // Hidden dialogs are passed over, so the one closed by the cancel step is not mistaken for the
  // second one if it is still a child of the window.
  const auto trouverDialogue = [&] {
    essais::attendre();
    for (auto* d : ecran.findChildren<DialogueFiltre*>())
      if (d->isVisible()) return d;
    // The cast gives both returns the same type, which the lambda's deduced return type requires.
    return static_cast<DialogueFiltre*>(nullptr);
  };
  // Cancel: nothing changes.
  etat_->choisir(avis_);
  // The task stays pending while the dialog is open: the test acts on the dialog first, then waits
  // for the task before reading the filters.
  auto tache = donnees_dialogues::ouvrirFiltre(&ecran, *etat_);
  DialogueFiltre* d = trouverDialogue();
  ASSERT_NE(d, nullptr);
  d->contient()->setTexte(QStringLiteral("eau"));
  trouver<TmBouton>(*d, "annuler")->click();
  essais::attendre(std::move(tache));
  EXPECT_TRUE(etat_->filtres().isEmpty());
  // Submitting the contains field applies.
  auto applique = donnees_dialogues::ouvrirFiltre(&ecran, *etat_);
  d = trouverDialogue();
  ASSERT_NE(d, nullptr);
  TmChamp* contient = trouver<TmChamp>(*d, "contient");
  essais::taper(contient, QStringLiteral("ÉCOLE"));
  // The key goes to the inner editor, the widget that receives typing, not to the field around it.
  QTest::keyClick(contient->editeur(), Qt::Key_Return);
  essais::attendre(std::move(applique));
  ASSERT_EQ(etat_->filtres().size(), 1);
  // The upper-case "ÉCOLE" finds both lower-case rows, so the search ignores case, accented
  // letters included.
  EXPECT_EQ(etat_->lignes().size(), 2);  // "Près de l'école" and "école"
}

TEST(NomsDesMesures, NeufNiveauxDansLesDeuxLangues) {
  // "autre" shares the name and icon of "texte", which is why there are ten rows for nine levels.
  const struct { const char *mot, *fr, *en, *icone; } cas[] = {
      {"nominale", "Nominale", "Nominal", "label"},
      {"binaire", "Binaire", "Binary", "label"},
      {"ordinale", "Ordinale", "Ordinal", "sort"},
      {"numerique", "Numérique", "Numeric", "pin"},
      {"choix_multiple", "Choix multiple", "Multiple choice", "checklist"},
      {"date", "Date", "Date", "calendar_today"},
      {"gps", "Position GPS", "GPS position", "place"},
      {"media", "Audio ou image", "Audio or image", "perm_media"},
      {"texte", "Texte", "Text", "notes"},
      {"autre", "Texte", "Text", "notes"},
  };
  for (const auto& c : cas) {
    {
      // Each language lives in its own block so that the French one has ended before the English
      // one begins.
      Langue l(QLocale::French);
      EXPECT_EQ(donnees_textes::nomMesure(AppLocalizations::of(), c.mot), QString::fromUtf8(c.fr));
    }
    {
      Langue l(QLocale::English);
      EXPECT_EQ(donnees_textes::nomMesure(AppLocalizations::of(), c.mot), QString::fromUtf8(c.en));
    }
    const QString icone = donnees_textes::iconeMesure(c.mot);
    EXPECT_EQ(icone, QString::fromLatin1(c.icone));
    // The icon's name must also lead to a glyph, otherwise the name could match the table and
    // still draw nothing.
    EXPECT_FALSE(icones::glyphe(icone).isEmpty()) << c.mot;
  }
  EXPECT_EQ(donnees_textes::iconeMesure("nominale"), donnees_textes::iconeMesure("binaire"));
}

}  // namespace
}  // namespace tessamuro
