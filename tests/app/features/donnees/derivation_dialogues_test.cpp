// The dialogs that derive a variable (recoding, merging categories, classes)
// and the new-variable dialog, over a real project through the data state;
// what they write is read back with the sqlite3 program.
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "features/donnees/derivation_dialogues.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/nouvelle_variable_dialogue.h"
#include "projet_donnees.h"
#include "qt/attendre.h"

#include <QLineEdit>
#include <QTest>

#include <cmath>

namespace tessamuro {
namespace {

// Literals here hold accents and signs such as "×", which need decoding as UTF-8.
QString u(const char* texte) { return QString::fromUtf8(texte); }

TEST(LireBornes, Table) {
  // Cut points come back sorted and without duplicates: "50;25;25" gives 25, 50. An empty piece
  // between semicolons is skipped, but one unreadable piece refuses the whole text, and so does a
  // text with no number at all. Comma and point both serve as decimal mark, and a percent sign is
  // dropped.
  const struct { const char* texte; std::optional<QList<double>> bornes; } cas[] = {
      {"25 ; 35 ; 50", QList<double>{25, 35, 50}},
      {"50;25;25", QList<double>{25, 50}},
      {"25 ; abc", std::nullopt},
      {";", std::nullopt},
      {"", std::nullopt},
      {"12,5", QList<double>{12.5}},
      {" 1.5 ; ; -3 ", QList<double>{-3, 1.5}},
      {"10 %", QList<double>{10}},
  };
  for (const auto& c : cas) EXPECT_EQ(donnees_dialogues::lireBornes(u(c.texte)), c.bornes) << c.texte;
}

TEST(NomsDesClasses, DeuxLangues) {
  // N cut points give N + 1 names: one below the first, one between each pair, one from the last
  // upwards. The decimal mark follows the language, so 12.5 reads "12,5" in French.
  const struct { QList<double> bornes; QStringList fr, en; } cas[] = {
      {{25, 35, 50},
       {u("Moins de 25"), u("25 à moins de 35"), u("35 à moins de 50"), u("50 et plus")},
       {u("Under 25"), u("25 to under 35"), u("35 to under 50"), u("50 and over")}},
      {{12.5}, {u("Moins de 12,5"), u("12,5 et plus")}, {u("Under 12.5"), u("12.5 and over")}},
      {{-1, 0.25}, {u("Moins de -1"), u("-1 à moins de 0,25"), u("0,25 et plus")},
       {u("Under -1"), u("-1 to under 0.25"), u("0.25 and over")}},
  };
  for (const auto& c : cas) {
    {
      // The inner block ends the French setting before the English one starts, so the two never
      // overlap.
      essais::Langue l(QLocale::French);
      EXPECT_EQ(donnees_dialogues::nomsDesClasses(AppLocalizations::of(), c.bornes), c.fr);
    }
    essais::Langue l(QLocale::English);
    EXPECT_EQ(donnees_dialogues::nomsDesClasses(AppLocalizations::of(), c.bornes), c.en);
  }
}

// Fixture for the dialogs over the sample project of ProjetDonnees. Tests change the file through
// avec, then call relire so that etat_ sees the change, and open dialogs on fenetre_. Results are
// checked both in etat_ and in the file itself.
class Derivation : public essais::ProjetDonnees {
 protected:
  void SetUp() override {
    essais::ProjetDonnees::SetUp();
    fenetre_.resize(1280, 720);
    fenetre_.show();
  }

  // The lookup is dereferenced unchecked, so the id must exist in the current table. The tests ask
  // again after each relire instead of keeping the reference.
  const Variable& variable(const QString& id) const { return *etat_->tableau()->variable(id); }
  qsizetype nombreDeVariables() const { return etat_->tableau()->variables().size(); }
  // Reads the project file from outside the application, so it shows what was really written and
  // not what etat_ holds in memory.
  QString sqlite3(const QString& requete) const { return essais::sqlite3(chemin_, requete); }

  // The dialog of that kind shown over the window.
  template <class D>
  D* dialogue() {
    // Waiting first gives a dialog opened by a task the time to appear. Hidden dialogs of the same
    // type may still be children of the window and are skipped; with none visible the result is
    // null, which callers assert on.
    essais::attendre();
    for (auto* d : fenetre_.findChildren<D*>())
      if (d->isVisible()) return d;
    return nullptr;
  }

  // The values of a variable in the table, row by row, as the table writes them.
  QStringList colonne(const QString& id) const {
    // A category appears by its label and a missing value as an empty string, one entry per
    // respondent in table order.
    QStringList r;
    const Tableau& t = *etat_->tableau();
    for (const Ligne& l : t.lignes()) r << t.texte(*t.variable(id), l.valeur(id));
    return r;
  }

  QWidget fenetre_;
};

TEST_F(Derivation, TexteDeTrenteValeursRecodableTrenteEtUneNon) {
  // 8 distinct texts already; blanks and a text equal as stored do not count,
  // "bien " differs from "bien".
  avec([&](FichierProjet& f) {
    // Adds one finished interview whose only answer is this text.
    const auto ajouter = [&](const QString& avis) {
      const Repondant r = f.ajouterRepondant(u("tablette"), u("saisie"));
      f.definirReponses(r.id, avis_, {Json(avis.toStdString())});
      f.terminerEntretien(r.id);
    };
    ajouter(u("   "));
    ajouter(u("bien"));
    ajouter(u("bien "));
    // With these the count reaches the limit exactly: 8 texts already there, nothing for the blank
    // or the repeated "bien", 1 for "bien " and 21 new ones make 30.
    for (int i = 1; i <= 21; ++i) ajouter(u("valeur %1").arg(i));
  });
  etat_->relire();
  {
    // The dialog is never shown here: its list of values is ready after construction. The block
    // destroys it before the project changes again.
    DialogueRecodage d(*etat_, variable(avis_), u("avis_r"), &fenetre_);
    EXPECT_FALSE(d.tropDeValeurs());
    ASSERT_EQ(d.origine().size(), 30);
    EXPECT_EQ(d.origine().front(), (Modalite{u("Près de l'école"), u("Près de l'école"), false}));
    // Index 8 is the first place after the 8 original texts, so new values follow in order of
    // appearance, with the trailing space kept in the code.
    EXPECT_EQ(d.origine().at(8).code, u("bien "));
    // Fields are numbered from 0, so the thirtieth is "valeur-29".
    EXPECT_NE(essais::trouver<TmChamp>(d, u("valeur-29")), nullptr);
  }
  avec([&](FichierProjet& f) {
    const Repondant r = f.ajouterRepondant(u("tablette"), u("saisie"));
    // The thirty-first distinct text goes over the limit.
    f.definirReponses(r.id, avis_, {Json("une de trop")});
    f.terminerEntretien(r.id);
  });
  etat_->relire();
  DialogueRecodage d(*etat_, variable(avis_), u("avis_r"), &fenetre_);
  d.show();
  essais::attendre();
  EXPECT_TRUE(d.tropDeValeurs());
  // Past the limit the list is empty, not cut to its first 30 values, and the dialog offers
  // neither a name field nor a create button, just a way to close.
  EXPECT_TRUE(d.origine().isEmpty());
  EXPECT_EQ(essais::textesVisibles(d), (QStringList{u("Recoder « avis »"), DialogueRecodage::texteTropDeValeurs()}));
  EXPECT_EQ(essais::trouver<TmChamp>(d, u("nom")), nullptr);
  EXPECT_EQ(essais::trouver<TmBouton>(d, u("creer")), nullptr);
  essais::trouver<TmBouton>(d, u("fermer"))->click();
  EXPECT_FALSE(d.isVisible());
}

TEST_F(Derivation, RecodageFusionneEtNonReponse) {
  QString reponse;
  avec([&](FichierProjet& f) {
    reponse = f.ajouterVariable("reponse", "choix_unique", "Réponse",
                                {{"1", "Oui", false}, {"8", "NSP", true}, {"9", "Refus", true}})
                  .id;
  });
  etat_->relire();
  // New labels by source value → the new categories. The source's codes are
  // numbers, so each new category keeps the code of its first value.
  const struct { QStringList libelles; QList<Modalite> attendues; } cas[] = {
      {{u("Oui"), u(" Manque "), u("Manque")}, {{u("1"), u("Oui"), false}, {u("8"), u("Manque"), true}}},
      {{u("Oui"), u("Oui"), u("Refus")}, {{u("1"), u("Oui"), false}, {u("9"), u("Refus"), true}}},
      {{u(""), u("Autre"), u("Oui")}, {{u("8"), u("Autre"), true}, {u("9"), u("Oui"), true}}},
  };
  int n = 0;
  // First case: " Manque " is trimmed, so 8 and 9 merge under code 8, and the result stays a
  // non-response because both values were. Second: 1 and 8 merge under code 1 and the flag is
  // lost, since 1 is a real answer. Third: the blank label drops 1, and 9 keeps its flag although
  // it is now called "Oui"; the flag comes from the source values, not from the label.
  for (const auto& c : cas) {
    // Each case leaves its variable in the project, so each needs a name of its own.
    DialogueRecodage d(*etat_, variable(reponse), u("reponse_r%1").arg(++n), &fenetre_);
    d.show();
    for (int i = 0; i < 3; ++i) d.valeurs().at(i)->setTexte(c.libelles.at(i));
    d.valider();
    EXPECT_FALSE(d.erreur()) << d.erreur().value_or(QString()).toStdString();
    const Variable* v = etat_->variableChoisie();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->nom, u("reponse_r%1").arg(n));
    EXPECT_EQ(v->libelle, u("Réponse"));
    EXPECT_EQ(v->modalites, c.attendues) << c.libelles.join(u("|")).toStdString();
  }
  // The first case's recipe as the file holds it: a value without label has
  // no correspondence and is not kept.
  const QString id = sqlite3(u("SELECT id FROM variable WHERE nom = 'reponse_r1'")).trimmed();
  // The merge shows as 9 pointing to 8. With garder_autres false, a source value absent from the
  // correspondences becomes missing in the new variable.
  EXPECT_EQ(sqlite3(u("SELECT contenu FROM element WHERE id = 'recette:%1'").arg(id)),
            u("{\"genre\":\"recodage\",\"source\":\"%1\",\"correspondances\":{\"1\":\"1\",\"8\":\"8\",\"9\":\"8\"},"
              "\"garder_autres\":false}\n")
                .arg(reponse));
  EXPECT_EQ(etat_->message()->texte, u("La variable « reponse_r3 » est ajoutée."));
}

TEST_F(Derivation, RecodageDUneNoteGardeSesNombres) {
  // A 0-10 rating whose 99 is "Ne sait pas", answered 7, 99, 0, 10, 4 … by
  // the ten respondents.
  QString note;
  avec([&](FichierProjet& f) {
    QList<Modalite> modalites;
    for (int k = 0; k <= 10; ++k) modalites.append({QString::number(k), QString::number(k), false});
    // This is the twelfth category, hence field "valeur-11" in the cases below.
    modalites.append({u("99"), u("Ne sait pas"), true});
    note = f.ajouterVariable("note", "choix_unique", "Note", modalites).id;
    const char* notes[] = {"7", "99", "0", "10", "4", "99", "5", "3", "10", "1"};
    int i = 0;
    for (const Repondant& r : f.repondants()) f.definirReponses(r.id, note, {Json(notes[i++ % 10])});
  });
  etat_->relire();
  // Each pair in tapes is a field index and the text typed there; untouched fields keep the label
  // they were filled with. In note_g, values 0 to 3 all become "Bas" under code 0, so the answers
  // 3 and 1 read 0 while 7 and 10 do not move.
  const struct { const char* nom; QList<std::pair<int, const char*>> tapes; QStringList codes; QStringList valeurs; } cas[] = {
      // 99 made missing: 0 … 10 keep their codes, so the analyses read the same numbers.
      {"note_r", {{11, ""}},
       {u("0"), u("1"), u("2"), u("3"), u("4"), u("5"), u("6"), u("7"), u("8"), u("9"), u("10")},
       {u("7"), u(""), u("0"), u("10"), u("4"), u(""), u("5"), u("3"), u("10"), u("1")}},
      // Merged values take the code of the first of them.
      {"note_g", {{0, "Bas"}, {1, "Bas"}, {2, "Bas"}, {3, "Bas"}, {11, ""}},
       {u("0"), u("4"), u("5"), u("6"), u("7"), u("8"), u("9"), u("10")},
       {u("7"), u(""), u("0"), u("10"), u("4"), u(""), u("5"), u("0"), u("10"), u("0")}},
  };
  for (const auto& c : cas) {
    DialogueRecodage d(*etat_, variable(note), u(c.nom), &fenetre_);
    d.show();
    essais::attendre();
    for (const auto& [i, texte] : c.tapes) essais::taper(essais::trouver<TmChamp>(d, u("valeur-%1").arg(i)), u(texte));
    QTest::mouseClick(essais::trouver<TmBouton>(d, u("creer")), Qt::LeftButton);
    essais::attendre();
    // Stops here on a refusal, because variableChoisie could then still be the variable of the
    // previous case.
    ASSERT_FALSE(d.erreur()) << d.erreur().value_or(QString()).toStdString();
    const Variable* v = etat_->variableChoisie();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->nom, u(c.nom));
    QStringList codes;
    for (const Modalite& m : v->modalites) codes << m.code;
    EXPECT_EQ(codes, c.codes) << c.nom;
    QStringList valeurs;
    const Tableau& t = *etat_->tableau();
    // Compares the stored code and not the label: in note_g the label is "Bas" but the value must
    // be the number 0.
    for (const Ligne& l : t.lignes()) valeurs << (l.valeur(v->id).estAucune() ? QString() : l.valeur(v->id).texteBrut());
    EXPECT_EQ(valeurs, c.valeurs) << c.nom;
  }
}

TEST_F(Derivation, RecodageDesVillesEtRefus) {
  DialogueRecodage d(*etat_, variable(ville_), u("ville_r"), &fenetre_);
  d.show();
  essais::attendre();
  EXPECT_EQ(d.titre()->texte(), u("Recoder « ville »"));
  EXPECT_EQ(d.valeurs().at(3)->texte(), u("Refus"));
  // Every label cleared: refused, nothing written.
  const qsizetype avant = nombreDeVariables();
  // Labels made only of spaces count as cleared.
  for (TmControleurTexte* c : d.valeurs()) c->setTexte(u("  "));
  d.valider();
  EXPECT_EQ(d.erreur(), DialogueRecodage::texteGarderUne());
  EXPECT_TRUE(essais::trouver<TmAlerte>(d, u("erreur"))->isVisible());
  EXPECT_EQ(nombreDeVariables(), avant);
  // Typing in a field hides it.
  essais::taper(essais::trouver<TmChamp>(d, u("valeur-0")), u("Abidjan"));
  EXPECT_FALSE(d.erreur());
  EXPECT_FALSE(d.findChild<TmAlerte*>(u("erreur"))->isVisible());
  // A name refused by the project: its sentence, the dialog stays with what was typed.
  essais::taper(essais::trouver<TmChamp>(d, u("nom")), u("age"));
  // The name "age" already belongs to a variable. The refusal comes from the project, yet it shows
  // in the same error place as the dialog's own checks.
  d.valider();
  EXPECT_EQ(d.erreur(), u("Une variable s'appelle déjà « age »."));
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.nom()->texte(), u("age"));
  EXPECT_EQ(nombreDeVariables(), avant);
  essais::taper(essais::trouver<TmChamp>(d, u("nom")), u("ville_r"));
  // Field 0 already reads "Abidjan" from the typing above, so the second value, Bouaké, joins it;
  // the other two are still blank.
  d.valeurs()[1]->setTexte(u("Abidjan"));
  d.valider();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(etat_->variableChoisie()->nom, u("ville_r"));
  // Abidjan and Bouaké merged; Man and Refus missing.
  EXPECT_EQ(colonne(etat_->variableChoisie()->id),
            (QStringList{u("Abidjan"), u("Abidjan"), u(""), u("Abidjan"), u("Abidjan"), u("Abidjan"), u("Abidjan"), u(""),
                         u("Abidjan"), u("Abidjan")}));
  // A single line is expected: the two refused attempts left no trace in the journal.
  EXPECT_EQ(sqlite3(u("SELECT json_extract(detail, '$.genre'), json_extract(detail, '$.nom') FROM journal "
                      "WHERE action = 'variable_ajoutee'")),
            u("recodage|ville_r\n"));
}

// Code 3 is switched on before code 1, yet the merged category takes code 1 and its place in the
// list. The order of the clicks does not decide which value represents the group.
TEST_F(Derivation, RegroupementLePremierCocheRepresente) {
  DialogueRegroupement d(*etat_, variable(ville_), u("ville_g"), &fenetre_);
  d.show();
  essais::attendre();
  EXPECT_EQ(d.titre()->texte(), u("Regrouper des modalités de « ville »"));
  // Fewer than two ticks, or no group name: refused.
  essais::trouver<TmInterrupteur>(d, u("code-3"))->activer();
  // The group has a name but only one category is ticked, so the missing second tick alone causes
  // the refusal.
  essais::taper(essais::trouver<TmChamp>(d, u("groupe")), u("Abidjan ou Man"));
  d.valider();
  EXPECT_EQ(d.erreur(), DialogueRegroupement::texteCocher());
  // A switch hides the error.
  essais::trouver<TmInterrupteur>(d, u("code-1"))->activer();
  EXPECT_FALSE(d.erreur());
  EXPECT_EQ(d.coches(), (QSet<QString>{u("3"), u("1")}));
  // Now the reverse: two ticks but a blank name. The same sentence covers both cases.
  d.groupe()->setTexte(u("  "));
  d.valider();
  EXPECT_EQ(d.erreur(), DialogueRegroupement::texteCocher());
  // The spaces around the group name are trimmed before it becomes the label.
  d.groupe()->setTexte(u(" Abidjan ou Man "));
  d.valider();
  ASSERT_FALSE(d.isVisible());
  const Variable* v = etat_->variableChoisie();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->modalites, (QList<Modalite>{{u("1"), u("Abidjan ou Man"), false},
                                           {u("2"), u("Bouaké"), false},
                                           {u("9"), u("Refus"), true}}));
  // Only the ticked codes are in the correspondences. garder_autres is true here, unlike in a
  // recoding, and this is what lets codes 2 and 9 pass through unchanged.
  EXPECT_EQ(sqlite3(u("SELECT contenu FROM element WHERE id = 'recette:%1'").arg(v->id)),
            u("{\"genre\":\"recodage\",\"source\":\"%1\",\"correspondances\":{\"1\":\"1\",\"3\":\"1\"},"
              "\"garder_autres\":true}\n")
                .arg(ville_));
  // The recipe has the genre "recodage", since a grouping is computed the same way; only the
  // journal tells the two apart.
  EXPECT_EQ(sqlite3(u("SELECT json_extract(detail, '$.genre') FROM journal WHERE action = 'variable_ajoutee'")),
            u("regroupement\n"));
}

TEST_F(Derivation, ClassesApercuEtCreation) {
  // The call returns a task while the dialog is still open, so the test finds the dialog among the
  // children of the window and awaits the task once it is closed.
  auto tache = donnees_dialogues::ouvrirClasses(&fenetre_, *etat_, variable(age_));
  DialogueClasses* d = dialogue<DialogueClasses>();
  ASSERT_NE(d, nullptr);
  // "age_classes" is taken: the next free form.
  EXPECT_EQ(d->nom()->texte(), u("age_classes2"));
  EXPECT_EQ(d->titre()->texte(), u("Découper « age » en classes"));
  TmChamp* bornes = essais::trouver<TmChamp>(*d, u("bornes"));
  EXPECT_TRUE(bornes->editeur()->hasFocus());
  QWidget* apercu = d->findChild<QWidget*>(u("apercu"));
  ASSERT_NE(apercu, nullptr);
  // The preview widget exists from the start but stays hidden until the cut points can be read.
  EXPECT_FALSE(apercu->isVisible());
  // Submitting nothing readable: refused.
  QTest::keyClick(bornes->editeur(), Qt::Key_Return);
  EXPECT_EQ(d->erreur(), DialogueClasses::texteBornes());
  essais::taper(bornes, u("25 ; 35 ; 50"));
  EXPECT_FALSE(d->erreur());
  essais::attendre();
  EXPECT_TRUE(apercu->isVisible());
  EXPECT_TRUE(bornes->editeur()->hasFocus());
  // Three cut points give four classes under the heading, in ascending order.
  EXPECT_EQ(essais::textesVisibles(*apercu),
            (QStringList{u("Classes obtenues"), u("Moins de 25"), u("25 à moins de 35"), u("35 à moins de 50"),
                         u("50 et plus")}));
  // Return in the field submits the dialog, as it did for the refusal above.
  QTest::keyClick(bornes->editeur(), Qt::Key_Return);
  // Awaiting the task lets the opening function finish its work; d is not used after this point.
  essais::attendre(std::move(tache));
  const Variable* v = etat_->variableChoisie();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->nom, u("age_classes2"));
  EXPECT_EQ(v->libelle, u("Âge"));
  // Ages 30, 17, 45, none, 52, 23, 61, 38, 29, 40; a cut point belongs to the class above.
  EXPECT_EQ(colonne(v->id), (QStringList{u("25 à moins de 35"), u("Moins de 25"), u("35 à moins de 50"), u(""),
                                         u("50 et plus"), u("Moins de 25"), u("50 et plus"), u("35 à moins de 50"),
                                         u("25 à moins de 35"), u("35 à moins de 50")}));
  // The recipe keeps the source's id and the cut points as numbers, not the class names.
  EXPECT_EQ(sqlite3(u("SELECT contenu FROM element WHERE id = 'recette:%1'").arg(v->id)),
            u("{\"genre\":\"classes\",\"source\":\"%1\",\"bornes\":[25,35,50]}\n").arg(age_));
}

// The preview grows under the cut points as they are typed, key by key: the
// dialog grows upwards, so "Créer la variable" stays under the pointer, and
// the field keeps the focus and the caret.
TEST_F(Derivation, ClassesLeBoutonCreerNeBougePasPendantLaSaisie) {
  auto tache = donnees_dialogues::ouvrirClasses(&fenetre_, *etat_, variable(age_));
  DialogueClasses* d = dialogue<DialogueClasses>();
  ASSERT_NE(d, nullptr);
  TmBouton* creer = d->findChild<TmBouton*>(u("creer"));
  ASSERT_NE(creer, nullptr);
  // Measured on the screen and not within the dialog: the dialog itself moves and grows, so only
  // global coordinates show whether the button stayed put.
  const QPoint place = creer->mapToGlobal(QPoint(0, 0));
  const int hauteur = d->height();
  auto* editeur = qobject_cast<QLineEdit*>(essais::trouver<TmChamp>(*d, u("bornes"))->editeur());
  ASSERT_NE(editeur, nullptr);
  for (const QChar c : u("25 ; 35 ; 50")) {
    QTest::keyClick(editeur, c.toLatin1());
    // Waiting after each key lets the preview appear or change between two keys, as it does for
    // someone typing.
    essais::attendre();
  }
  EXPECT_GT(d->height(), hauteur);  // the preview is there
  EXPECT_EQ(creer->mapToGlobal(QPoint(0, 0)), place);
  EXPECT_TRUE(editeur->hasFocus());
  EXPECT_EQ(editeur->text(), u("25 ; 35 ; 50"));
  // The text has 12 characters, so the caret is still at its end.
  EXPECT_EQ(editeur->cursorPosition(), 12);
  // Emptied again, it gives the room back at its top: the button still stays.
  editeur->selectAll();
  QTest::keyClick(editeur, Qt::Key_Backspace);
  essais::attendre();
  // The height must return exactly to its first value, otherwise the dialog would creep with each
  // change of the preview.
  EXPECT_EQ(d->height(), hauteur);
  EXPECT_EQ(creer->mapToGlobal(QPoint(0, 0)), place);
  // Closing the dialog completes the task, which is awaited before the fixture's window and state
  // go away.
  d->reject();
  essais::attendre(std::move(tache));
}

TEST_F(Derivation, AnnulerNeCreeRien) {
  const qsizetype avant = nombreDeVariables();
  auto tache = donnees_dialogues::ouvrirRegroupement(&fenetre_, *etat_, variable(ville_));
  DialogueRegroupement* d = dialogue<DialogueRegroupement>();
  ASSERT_NE(d, nullptr);
  // The proposed name is the source's name with "_g", free in this project.
  EXPECT_EQ(d->nom()->texte(), u("ville_g"));
  essais::trouver<TmBouton>(*d, u("annuler"))->click();
  essais::attendre(std::move(tache));
  EXPECT_EQ(nombreDeVariables(), avant);
  // The program ends its output with a newline, hence "0\n".
  EXPECT_EQ(sqlite3(u("SELECT count(*) FROM journal WHERE action = 'variable_ajoutee'")), u("0\n"));
}

// --- The new-variable dialog ---------------------------------------------------

TEST_F(Derivation, NouvelleSansVariableNumerique) {
  // A second project file of its own, because the sample project has numeric variables. Its two
  // variables are a single choice and a text, neither of which can feed a formula or classes.
  const QString autre = dossier_.filePath(u("sans_nombre.tessamuro"));
  {
    FichierProjet f = FichierProjet::creer(autre, u("Sans nombre"));
    f.ajouterVariable("ville", "choix_unique", "Ville", {{"1", "Abidjan", false}});
    f.ajouterVariable("avis", "texte", "Avis", {});
    // The file is closed before a data state opens it.
    f.fermer();
  }
  DonneesEtat e(autre);
  auto tache = donnees_dialogues::ouvrirNouvelleVariable(&fenetre_, e);
  DialogueNouvelle* d = dialogue<DialogueNouvelle>();
  ASSERT_NE(d, nullptr);
  // The list is compared whole, so a leftover field label or variable list would fail the test.
  EXPECT_EQ(essais::textesVisibles(*d), (QStringList{u("Nouvelle variable"), DialogueNouvelle::texteSansNumerique()}));
  EXPECT_EQ(d->zoneActions()->findChildren<TmBouton*>().size(), 1);
  essais::trouver<TmBouton>(*d, u("fermer"))->click();
  essais::attendre(std::move(tache));
  // Closing here must not lead on to the classes dialog, as the other way through this dialog
  // does.
  EXPECT_EQ(dialogue<DialogueClasses>(), nullptr);
  EXPECT_EQ(e.tableau()->variables().size(), 2);
}

TEST_F(Derivation, NouvelleFormuleErreursEtSaisie) {
  DialogueNouvelle d(*etat_, &fenetre_);
  d.show();
  essais::attendre();
  EXPECT_TRUE(essais::textesVisibles(d).contains(u("Variables numériques du projet : age, age_double")));
  // A valid formula without a name: the empty-name sentence.
  essais::taper(essais::trouver<TmChamp>(d, u("formule")), u("age / 2"));
  // The formula can be computed, so the empty name is the only ground for refusal.
  d.valider();
  EXPECT_EQ(d.erreur(), u("Donnez un nom à la variable."));
  // The label does not hide it; the formula does.
  essais::taper(essais::trouver<TmChamp>(d, u("libelle")), u("Moitié"));
  EXPECT_TRUE(d.erreur());
  EXPECT_TRUE(essais::trouver<TmAlerte>(d, u("erreur"))->isVisible());
  essais::taper(essais::trouver<TmChamp>(d, u("unite")), u("ans"));
  // The unit leaves the error in place too, as the label did: neither can be what was refused.
  EXPECT_TRUE(d.erreur());
  essais::taper(essais::trouver<TmChamp>(d, u("formule")), u("age + avis"));
  EXPECT_FALSE(d.erreur());
  EXPECT_FALSE(d.findChild<TmAlerte*>(u("erreur"))->isVisible());
  essais::taper(essais::trouver<TmChamp>(d, u("nom")), u("somme"));
  d.valider();
  // The name is now filled in, and the refusal turns to the formula: "avis" exists in the project
  // but holds text.
  EXPECT_EQ(d.erreur(), u("« avis » n'est pas une variable numérique du projet."));
  // The name field hides it too; the fields keep what was typed.
  essais::taper(essais::trouver<TmChamp>(d, u("nom")), u("moitie"));
  EXPECT_FALSE(d.erreur());
  EXPECT_EQ(d.formule()->texte(), u("age + avis"));
  EXPECT_EQ(d.libelle()->texte(), u("Moitié"));
  // Two refused submissions, and the file has recorded no new variable.
  EXPECT_EQ(sqlite3(u("SELECT count(*) FROM journal WHERE action = 'variable_ajoutee'")), u("0\n"));
}

TEST_F(Derivation, NouvelleFormuleCalculeLigneParLigne) {
  DialogueNouvelle d(*etat_, &fenetre_);
  d.show();
  essais::taper(essais::trouver<TmChamp>(d, u("nom")), u("double_moins"));
  essais::taper(essais::trouver<TmChamp>(d, u("libelle")), u("  Deux fois l'âge moins deux "));
  // The typographic signs "×" and "−" are accepted as operators; the stored formula checked below
  // has "*" and "-" instead.
  essais::taper(essais::trouver<TmChamp>(d, u("formule")), u("2 × (age − 1)"));
  essais::taper(essais::trouver<TmChamp>(d, u("unite")), u(" ans "));
  essais::trouver<TmBouton>(d, u("valider"))->click();
  essais::attendre();
  ASSERT_FALSE(d.isVisible()) << d.erreur().value_or(QString()).toStdString();
  // False because the dialog created the variable itself and did not hand over to the classes
  // dialog.
  EXPECT_FALSE(d.aDecouper());
  const Variable* v = etat_->variableChoisie();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->nom, u("double_moins"));
  EXPECT_EQ(v->libelle, u("Deux fois l'âge moins deux"));
  EXPECT_EQ(v->unite, u("ans"));
  EXPECT_EQ(v->type, u("nombre"));
  // Recomputes the formula for each respondent: an age of 30 must give 2 × (30 − 1) = 58, and a
  // missing age a missing result, not -2.
  for (const Ligne& l : etat_->tableau()->lignes()) {
    const ValeurDonnee& x = l.valeur(age_);
    const ValeurDonnee& y = l.valeur(v->id);
    if (x.estAucune()) {
      EXPECT_TRUE(y.estAucune());
      continue;
    }
    // A value may be held as an integer or as a real, so both are brought to double. Exact
    // comparison works because doubling and subtracting whole ages involves no rounding.
    const double attendu = 2 * ((x.estEntier() ? double(x.entier()) : x.reel()) - 1);
    const double obtenu = y.estEntier() ? double(y.entier()) : y.reel();
    EXPECT_EQ(obtenu, attendu) << l.repondant().numero;
  }
  // In the recipe the variable is referred to by its id in square brackets, not by the name typed.
  EXPECT_EQ(sqlite3(u("SELECT contenu FROM element WHERE id = 'recette:%1'").arg(v->id)),
            u("{\"genre\":\"calcul\",\"formule\":\"2 * ([%1] - 1)\"}\n").arg(age_));
  EXPECT_EQ(etat_->message()->texte, u("La variable « double_moins » est ajoutée."));
}

TEST_F(Derivation, NouvelleParLesClasses) {
  QString note;
  // The label is left empty on purpose, to check further down which text the list then shows.
  avec([&](FichierProjet& f) { note = f.ajouterVariable("note", "echelle", "", {}).id; });
  etat_->relire();
  auto tache = donnees_dialogues::ouvrirNouvelleVariable(&fenetre_, *etat_);
  DialogueNouvelle* d = dialogue<DialogueNouvelle>();
  ASSERT_NE(d, nullptr);
  // A scale is offered for formulas and for classes.
  EXPECT_TRUE(essais::textesVisibles(*d).contains(u("Variables numériques du projet : age, age_double, note")));
  essais::taper(essais::trouver<TmChamp>(*d, u("formule")), u("age"));
  essais::choisir(essais::trouver<TmSelecteur>(*d, u("mode")), u("Découper un nombre en classes"));
  essais::attendre();
  EXPECT_EQ(d->mode(), DialogueNouvelle::Mode::classes);
  TmBouton* valider = essais::trouver<TmBouton>(*d, u("valider"));
  EXPECT_EQ(valider->libelle(), u("Découper en classes"));
  // Nothing is chosen in the list yet, so there is no variable to cut into classes.
  EXPECT_FALSE(valider->isEnabled());
  TmSelecteur* choix = essais::trouver<TmSelecteur>(*d, u("variable"));
  ASSERT_NE(choix, nullptr);
  EXPECT_EQ(choix->liste()->count(), 3);
  EXPECT_GE(choix->liste()->findText(u("note")), 0);  // a blank label: the name
  essais::choisir(choix, u("age_double"));
  essais::attendre();
  // The button is looked up again after the choice instead of relying on the earlier pointer.
  valider = essais::trouver<TmBouton>(*d, u("valider"));
  EXPECT_TRUE(valider->isEnabled());
  // Switching back keeps the formula typed.
  essais::choisir(essais::trouver<TmSelecteur>(*d, u("mode")), u("Calculer avec une formule"));
  essais::attendre();
  EXPECT_EQ(d->formule()->texte(), u("age"));
  EXPECT_NE(essais::trouver<TmChamp>(*d, u("formule")), nullptr);
  essais::choisir(essais::trouver<TmSelecteur>(*d, u("mode")), u("Découper un nombre en classes"));
  essais::attendre();
  // The choice of age_double survived the trip to the formula mode: the button works at once,
  // without choosing again.
  essais::trouver<TmBouton>(*d, u("valider"))->click();
  // The same task goes on to open the classes dialog, which is why the task is awaited only after
  // this second dialog closes.
  DialogueClasses* classes = dialogue<DialogueClasses>();
  ASSERT_NE(classes, nullptr);
  EXPECT_EQ(classes->source().id, double_);
  EXPECT_EQ(classes->nom()->texte(), u("age_double_classes"));
  classes->reject();
  essais::attendre(std::move(tache));
  // Giving up in the second dialog creates nothing. The "note" added through avec does not count
  // either: adding a variable directly to the file does not write this journal action.
  EXPECT_EQ(sqlite3(u("SELECT count(*) FROM journal WHERE action = 'variable_ajoutee'")), u("0\n"));
}

}  // namespace
}  // namespace tessamuro
