// The data state over a real project file: reading, the rows shown, the
// chosen column and its sort, data operations run and reread, the stored
// filters, and what another program reads back of the file.
#include "features/donnees/donnees_etat.h"
#include "projet_donnees.h"
#include "projet/fichier_projet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

// Builds a small survey on disk for each test: row 1 is 30 and Bouaké, row 2 is 17 and Abidjan,
// row 3 is 45 and Refus, row 4 has no age and Abidjan. The row numbers expected throughout follow
// from these four, so a change to the data here shifts nearly every expectation below. Tests build
// their own DonneesEtat on chemin_, which lets several states read the same file.
class EtatDonnees : public ::testing::Test {
 protected:
  // Also called by hand from FichierSupprimeOuRemplace, so it must be able to run twice in one
  // test; age_ and ville_ then take the ids of the new file.
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro"));
    FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Enquête"));
    age_ = f.ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), QStringLiteral("Âge"), {}).id;
    ville_ = f.ajouterVariable(QStringLiteral("ville"), QStringLiteral("choix_unique"), {},
                               {{QStringLiteral("1"), QStringLiteral("Abidjan"), false},
                                {QStringLiteral("2"), QStringLiteral("Bouaké"), false},
                                {QStringLiteral("9"), QStringLiteral("Refus"), true}})
                 .id;
    // A null age stands for an unanswered question: the loop then stores no answer at all, which
    // gives row 4 its missing value.
    const struct { Json age; const char* ville; } lignes[] = {{30, "2"}, {17, "1"}, {45, "9"}, {nullptr, "1"}};
    for (const auto& l : lignes) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
      if (!l.age.is_null()) f.definirReponses(r.id, age_, {l.age});
      f.definirReponses(r.id, ville_, {Json(l.ville)});
      f.terminerEntretien(r.id);
    }
    // Closed before any state is built, since descripteursOuverts() counts for the whole process
    // and would include a handle left open here.
    f.fermer();
  }

  // Changes the file through a separate handle, behind the back of any state already built; such a
  // state shows the change only after relire().
  template <typename Action>
  void avec(Action&& action) {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    action(f);
    f.fermer();
  }

  // The numbers of the rows shown, in order.
  static QList<qint64> numeros(const DonneesEtat& e) {
    QList<qint64> n;
    for (const Ligne* l : e.lignes()) n << l->repondant().numero;
    return n;
  }

  // Descriptors this process holds on the project file or its journals.
  int descripteursOuverts() const {
    int n = 0;
    // The links under /proc/self/fd give resolved paths, so the folder is made canonical too; with
    // a symbolic link in the temporary path the prefix would otherwise never match.
    const QString cible = QDir(dossier_.path()).canonicalPath() + QStringLiteral("/enquete.tessamuro");
    // Matching by prefix also catches the journals, whose names are the project's name with a
    // suffix.
    for (const QFileInfo& i : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
      if (i.symLinkTarget().startsWith(cible)) ++n;
    return n;
  }

  // What the sqlite3 program prints for a query on the file.
  QString sqlite3(const QString& requete) const { return essais::sqlite3(chemin_, requete); }

  QTemporaryDir dossier_;
  QString chemin_;
  QString age_, ville_;
};

// The constructor alone reads the file, with no call to relire(), and holds no descriptor on it
// afterwards.
TEST_F(EtatDonnees, LectureInitiale) {
  DonneesEtat e(chemin_);
  ASSERT_TRUE(e.tableau());
  EXPECT_EQ(numeros(e), (QList<qint64>{1, 2, 3, 4}));
  EXPECT_TRUE(e.filtres().isEmpty());
  EXPECT_EQ(e.plan(), PlanEchantillon{});
  EXPECT_EQ(e.onglet(), 0);
  EXPECT_FALSE(e.message());
  EXPECT_EQ(descripteursOuverts(), 0);
}

TEST_F(EtatDonnees, FichierSupprimeOuRemplace) {
  // Two ways to lose a project: no file at all, and a file that is there but holds something else.
  // Both must end in the same empty state.
  const struct { const char* nom; std::function<void(const QString&)> abimer; } cas[] = {
      {"supprimé", [](const QString& c) { QFile::remove(c); }},
      {"remplacé", [](const QString& c) {
         QFile f(c);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write("pas un projet");
       }},
  };
  for (const auto& c : cas) {
    QFile::remove(chemin_);
    // The previous case left the file missing or overwritten, so each case starts from a new
    // project.
    SetUp();
    // This state reads the sound file and has a column chosen before the damage; the one built
    // after it never sees a table. The two cover losing a table and never having one.
    DonneesEtat avant(chemin_);
    avant.toucherColonne(age_);
    c.abimer(chemin_);
    DonneesEtat e(chemin_);
    EXPECT_FALSE(e.tableau()) << c.nom;
    EXPECT_TRUE(e.lignes().isEmpty()) << c.nom;
    EXPECT_FALSE(e.variableChoisie()) << c.nom;
    // Without a table there is no name to look up, so nomDe() gives back the id it was passed.
    EXPECT_EQ(e.nomDe(age_), age_) << c.nom;
    // Unreadable, which is not an empty history.
    EXPECT_FALSE(e.historique()) << c.nom;
    // A state that had a table loses it, and its chosen column.
    avant.relire();
    EXPECT_FALSE(avant.tableau()) << c.nom;
    EXPECT_FALSE(avant.idChoisi()) << c.nom;
    EXPECT_EQ(avant.tri(), TmTri::aucun) << c.nom;
    EXPECT_EQ(descripteursOuverts(), 0) << c.nom;
  }
}

// Runs one continuous sequence of taps on a single state: each row of the table gives what holds
// after its tap, and depends on the rows before it.
TEST_F(EtatDonnees, ToucherLesEntetes) {
  DonneesEtat e(chemin_);
  QSignalSpy notifications(&e, &DonneesEtat::changed);
  // Ascending by age gives 17, 30, 45, then the missing one: rows 2, 1, 3, 4. By town, code 1
  // comes first with rows 2 and 4 in file order, then code 2 with row 1, then code 9 with row 3.
  const struct { QString colonne; std::optional<QString> choisie; TmTri tri; QList<qint64> lignes; } taps[] = {
      {age_, age_, TmTri::aucun, {1, 2, 3, 4}},       // a first tap selects
      {age_, age_, TmTri::croissant, {2, 1, 3, 4}},   // missing values last
      {age_, age_, TmTri::decroissant, {3, 1, 2, 4}}, // last in both directions
      {age_, age_, TmTri::aucun, {1, 2, 3, 4}},
      {age_, age_, TmTri::croissant, {2, 1, 3, 4}},
      {ville_, ville_, TmTri::aucun, {1, 2, 3, 4}},   // another column starts over
      {ville_, ville_, TmTri::croissant, {2, 4, 1, 3}},  // by the position of the code
  };
  int n = 0;
  for (const auto& t : taps) {
    e.toucherColonne(t.colonne);
    EXPECT_EQ(e.idChoisi(), t.choisie) << n;
    EXPECT_EQ(e.tri(), t.tri) << n;
    EXPECT_EQ(numeros(e), t.lignes) << n;
    // The increment sits in the check itself, so n is both the index shown on failure and the
    // running total: exactly one notification per tap.
    EXPECT_EQ(notifications.count(), ++n);
  }
  // Choosing the chosen column again changes nothing, not even the sort.
  e.choisir(ville_);
  EXPECT_EQ(e.tri(), TmTri::croissant);
  EXPECT_EQ(notifications.count(), n);
  // Choosing a different column drops the sort, whereas choosing the same one above left it
  // ascending.
  e.choisir(age_);
  EXPECT_EQ(e.tri(), TmTri::aucun);
  EXPECT_EQ(e.variableChoisie()->nom, QStringLiteral("age"));
  e.choisir(std::nullopt);
  EXPECT_FALSE(e.variableChoisie());
}

TEST_F(EtatDonnees, RechercheOngletEtMessage) {
  DonneesEtat e(chemin_);
  QSignalSpy notifications(&e, &DonneesEtat::changed);
  // Outer spaces, case and accents do not count in a search: this finds Bouaké, held by row 1
  // alone. A search made only of spaces, as below, is no search.
  e.chercher(QStringLiteral("  bouake "));
  EXPECT_EQ(numeros(e), (QList<qint64>{1}));
  EXPECT_TRUE(e.restreint());
  e.chercher(QStringLiteral("   "));
  EXPECT_EQ(numeros(e), (QList<qint64>{1, 2, 3, 4}));
  EXPECT_FALSE(e.restreint());
  e.montrerOnglet(DonneesEtat::ongletDictionnaire);
  EXPECT_EQ(e.onglet(), 1);
  e.fermerMessage();  // no message: only a notification
  EXPECT_FALSE(e.message());
  e.dire(QStringLiteral("Variable créée."));
  EXPECT_EQ(e.message(), (MessageDonnees{QStringLiteral("Variable créée."), TmGenreAlerte::information}));
  e.dire(QStringLiteral("Non."), TmGenreAlerte::erreur);
  EXPECT_EQ(e.message()->genre, TmGenreAlerte::erreur);
  e.fermerMessage();
  EXPECT_FALSE(e.message());
  // Two searches, one tab, two closings and two messages: each call notifies once, even the
  // closing that had nothing to close.
  EXPECT_EQ(notifications.count(), 7);
}

TEST_F(EtatDonnees, OpererEcritRelitEtRend) {
  DonneesEtat e(chemin_);
  // Two taps, to select and then sort ascending, so that the reread made by operer() has a sort to
  // preserve.
  e.toucherColonne(age_);
  e.toucherColonne(age_);
  QSignalSpy notifications(&e, &DonneesEtat::changed);
  // operer() hands back what the action returns, here the new variable, after it has written,
  // closed the file and reread the table.
  const Variable v = e.operer([](Donnees& d) {
    return d.calculer(QStringLiteral("age * 2"), QStringLiteral("double"), {}, {});
  });
  EXPECT_EQ(notifications.count(), 1);
  EXPECT_EQ(descripteursOuverts(), 0);
  ASSERT_TRUE(e.tableau()->variable(v.id));
  // The table's own rows stay in file order whatever the sort, so the first is row 1: 30 * 2 = 60,
  // held as an integer.
  EXPECT_EQ(e.tableau()->lignes().front().valeur(v.id), ValeurDonnee(qint64(60)));
  // The chosen column still exists: it keeps its sort.
  EXPECT_EQ(e.tri(), TmTri::croissant);
  EXPECT_EQ(e.nomDe(v.id), QStringLiteral("double"));
  // The action reads e.tableau() while it runs: the old table stays in place until the reread that
  // follows.
  e.operer([&](Donnees& d) { d.choisirMesure(*e.tableau()->variable(ville_), QStringLiteral("ordinale")); });
  EXPECT_EQ(e.tableau()->mesure(*e.tableau()->variable(ville_)), QStringLiteral("ordinale"));
  EXPECT_EQ(e.historique()->size(), 2);
}

TEST_F(EtatDonnees, OpererQuiEchoueRelitQuandMeme) {
  DonneesEtat e(chemin_);
  QSignalSpy notifications(&e, &DonneesEtat::changed);
  // The action writes a variable, then fails: the error comes back after the
  // reread, which shows what the file holds.
  try {
    // The explicit int makes this an action with a result, although it only throws; operer() then
    // has no value to return and must let the error out.
    e.operer([](Donnees& d) -> int {
      d.calculer(QStringLiteral("age + 1"), QStringLiteral("plus_un"), {}, {});
      throw ErreurDonnees(RaisonDonnees::utilisee, QStringLiteral("b"));
    });
    ADD_FAILURE() << "no error";
  } catch (const ErreurDonnees& erreur) {
    EXPECT_EQ(erreur.texte(), QStringLiteral("ErreurDonnees(RaisonDonnees.utilisee, b)"));
    EXPECT_EQ(notifications.count(), 1);
    EXPECT_EQ(descripteursOuverts(), 0);
    // age, ville and plus_un: the variable written before the throw is kept, as a failing action
    // is not rolled back.
    EXPECT_EQ(e.tableau()->variables().size(), 3);
  }
  // An error of the store passes the same way.
  EXPECT_THROW(e.operer([&](Donnees& d) { d.calculer(QStringLiteral("age"), QStringLiteral("plus_un"), {}, {}); }), ErreurDonnees);
  EXPECT_EQ(notifications.count(), 2);
  QFile::remove(chemin_);
  // The action does nothing, so the error comes from opening the missing file. The reread still
  // takes place, notifies and leaves the state without a table.
  EXPECT_THROW(e.operer([](Donnees&) {}), ErreurProjet);
  EXPECT_EQ(notifications.count(), 3);
  EXPECT_FALSE(e.tableau());
}

// Undoing the creation of a variable removes it from the table, and the state must then let go of
// a choice and a sort that point at it.
TEST_F(EtatDonnees, VariableChoisieRetiree) {
  DonneesEtat e(chemin_);
  const Variable v = e.operer([](Donnees& d) { return d.calculer(QStringLiteral("age + 1"), QStringLiteral("plus_un"), {}, {}); });
  e.toucherColonne(v.id);
  e.toucherColonne(v.id);
  e.toucherColonne(v.id);
  ASSERT_EQ(e.tri(), TmTri::decroissant);
  // plus_un is 31, 18, 46 and missing, so descending gives rows 3, 1, 2, with row 4 last.
  EXPECT_EQ(numeros(e), (QList<qint64>{3, 1, 2, 4}));
  const QList<EntreeHistorique> h = *e.historique();
  ASSERT_EQ(h.size(), 1);
  EXPECT_TRUE(e.operer([&](Donnees& d) { return d.annuler(h.front().action); }));
  EXPECT_FALSE(e.idChoisi());
  EXPECT_EQ(e.tri(), TmTri::aucun);
  EXPECT_EQ(numeros(e), (QList<qint64>{1, 2, 3, 4}));
  EXPECT_EQ(e.nomDe(v.id), v.id);
  // An undone operation stays in the history, marked as such, rather than disappearing from it.
  EXPECT_TRUE(e.historique()->front().annulee);
}

TEST_F(EtatDonnees, FiltresEcritsPuisRelus) {
  DonneesEtat e(chemin_);
  QSignalSpy notifications(&e, &DonneesEtat::changed);
  e.ajouterFiltre(std::make_shared<FiltreNombre>(age_, 18, std::nullopt));
  e.ajouterFiltre(std::make_shared<FiltreModalites>(ville_, QStringList{"2", "9"}));
  e.ajouterFiltre(std::make_shared<FiltreRenseignee>(QStringLiteral("disparue"), true));  // no such variable: ignored
  EXPECT_EQ(notifications.count(), 3);
  // Filters add up: 17 fails the minimum of 18, and the missing age of row 4 fails it too. Rows 1
  // and 3 also hold codes 2 and 9, which the second filter accepts.
  EXPECT_EQ(numeros(e), (QList<qint64>{1, 3}));
  EXPECT_TRUE(e.restreint());

  // Another state reads the same filters back, and keeps the same rows.
  DonneesEtat relu(chemin_);
  // The filter on the unknown variable has no effect on the rows but is still stored and read
  // back, hence three.
  ASSERT_EQ(relu.filtres().size(), 3);
  EXPECT_EQ(numeros(relu), (QList<qint64>{1, 3}));
  // The reread filters are new objects, so comparing the pointers would fail; their JSON form is
  // compared instead.
  for (qsizetype i = 0; i < 3; ++i) EXPECT_EQ(relu.filtres().at(i)->versJson(), e.filtres().at(i)->versJson());
  relu.relire();
  EXPECT_EQ(relu.filtres().size(), 3);

  // Filters are neither logged nor undoable.
  EXPECT_TRUE(e.historique()->isEmpty());
  e.toutMontrer();
  EXPECT_TRUE(e.filtres().isEmpty());
  EXPECT_FALSE(e.restreint());
  EXPECT_TRUE(DonneesEtat(chemin_).filtres().isEmpty());
}

// premier and second hold the same values in two objects. Removal goes by the object, not by its
// content: a removal by value could take premier out and change the order of what is left.
TEST_F(EtatDonnees, DeuxFiltresEgauxUnSeulRetire) {
  DonneesEtat e(chemin_);
  const auto premier = std::make_shared<FiltreNombre>(age_, 18, std::nullopt);
  const auto second = std::make_shared<FiltreNombre>(age_, 18, std::nullopt);
  const auto autre = std::make_shared<FiltreRenseignee>(ville_, true);
  e.ajouterFiltre(premier);
  e.ajouterFiltre(autre);
  e.ajouterFiltre(second);
  e.retirerFiltre(second);
  ASSERT_EQ(e.filtres().size(), 2);
  EXPECT_EQ(e.filtres().at(0), premier);
  EXPECT_EQ(e.filtres().at(1), autre);
  e.retirerFiltre(premier);
  EXPECT_EQ(e.filtres(), (QList<FiltrePtr>{autre}));
  EXPECT_EQ(DonneesEtat(chemin_).filtres().size(), 1);
}

// With the project moved away, no filter change can be written. The list in memory must then stay
// as it was, so that the screen does not show filters the file does not hold.
TEST_F(EtatDonnees, FiltreQuiNePeutEtreEnregistre) {
  DonneesEtat e(chemin_);
  const auto garde = std::make_shared<FiltreNombre>(age_, 18, std::nullopt);
  e.ajouterFiltre(garde);
  e.chercher(QStringLiteral("abidjan"));
  const auto retirer = [&] { e.retirerFiltre(garde); };
  const auto ajouter = [&] { e.ajouterFiltre(std::make_shared<FiltreRenseignee>(ville_, false)); };
  const auto tout = [&] { e.toutMontrer(); };
  const struct { const char* nom; std::function<void()> changement; } cas[] = {
      {"ajout", ajouter}, {"retrait", retirer}, {"tout montrer", tout}};
  QFile::rename(chemin_, chemin_ + QStringLiteral(".ailleurs"));
  for (const auto& c : cas) {
    // A new spy per case leaves out the notification of fermerMessage() at the end of the previous
    // one. The single notification expected carries both the unchanged list and the error.
    QSignalSpy notifications(&e, &DonneesEtat::changed);
    c.changement();
    EXPECT_EQ(notifications.count(), 1) << c.nom;
    EXPECT_EQ(e.filtres(), (QList<FiltrePtr>{garde})) << c.nom;
    ASSERT_TRUE(e.message()) << c.nom;
    EXPECT_EQ(*e.message(), (MessageDonnees{DonneesEtat::texteFiltreNonEnregistre(), TmGenreAlerte::erreur})) << c.nom;
    e.fermerMessage();
  }
  // The search is cleared all the same: it lives in memory only.
  EXPECT_EQ(e.recherche(), QString());
  // Only the minimum of 18 still applies, with 30 and 45 passing; under the search for abidjan,
  // neither of these rows would show.
  EXPECT_EQ(numeros(e), (QList<qint64>{1, 3}));
  QFile::rename(chemin_ + QStringLiteral(".ailleurs"), chemin_);
  EXPECT_EQ(DonneesEtat(chemin_).filtres().size(), 1);
}

TEST_F(EtatDonnees, ElementsAbimesIgnoresEtSignales) {
  QString recette;
  avec([&](FichierProjet& f) {
    const Variable d = f.ajouterVariable(QStringLiteral("abimee"), QStringLiteral("nombre"), {}, {});
    // A recipe is stored under this prefix followed by the id of its variable, which is how the
    // two are tied together.
    recette = QStringLiteral("recette:") + d.id;
    f.enregistrerElement(Json{{"genre", "calcul"}, {"formule", "[x] +"}}, QStringLiteral("recette"), recette);
  });
  // Each case damages one stored element: a formula with its right operand missing, a minimum
  // given as text beside a sound filter, JSON cut short, and JSON that is valid but a list where
  // an object is stored. Only the last passes without a warning.
  const struct { const char* nom; QString element; QString genre; QString contenu; bool signale; } cas[] = {
      {"recette", recette, QStringLiteral("recette"), QStringLiteral(R"({"genre":"calcul","formule":"[x] +"})"), true},
      {"filtre", QStringLiteral("filtres"), QStringLiteral("filtres"),
       QStringLiteral(R"({"filtres":[{"genre":"nombre","variable":"%1","minimum":"dix"},{"genre":"nombre","variable":"%1","minimum":40}]})")
           .arg(age_),
       true},
      {"liste de filtres", QStringLiteral("filtres"), QStringLiteral("filtres"), QStringLiteral("{\"filtres\":"), true},
      {"niveaux", QStringLiteral("mesures"), QStringLiteral("mesures"), QStringLiteral("[]"), false},
  };
  for (const auto& c : cas) {
    avec([&](FichierProjet& f) {
      f.base().executer(QStringLiteral("DELETE FROM element WHERE id IN ('filtres', 'mesures')"));
      // The recipe is mended for the other cases; left broken, it would raise the same warning and
      // hide whether the tested element does.
      if (c.element != recette)
        f.enregistrerElement(Json{{"genre", "calcul"}, {"formule", "1"}}, QStringLiteral("recette"), recette);
      // Written by SQL because enregistrerElement() takes a Json value, which could not carry the
      // text cut short. The replacement is needed for the recipe, whose row already exists.
      f.base().executer(QStringLiteral("INSERT OR REPLACE INTO element (id, genre, nom, contenu, cree_le, modifie_le) "
                                       "VALUES (?, ?, '', ?, '2024-01-01T00:00:00.000000Z', '2024-01-01T00:00:00.000000Z')"),
                        {c.element, c.genre, c.contenu});
    });
    DonneesEtat e(chemin_);
    ASSERT_TRUE(e.tableau()) << c.nom;
    EXPECT_EQ(e.tableau()->lignes().size(), 4u) << c.nom;
    if (c.signale) {
      ASSERT_TRUE(e.message()) << c.nom;
      EXPECT_EQ(*e.message(), (MessageDonnees{DonneesEtat::texteElementAbime(), TmGenreAlerte::avertissement})) << c.nom;
    } else {
      EXPECT_FALSE(e.message()) << c.nom;
    }
    // Repaired, the next read says nothing more.
    avec([&](FichierProjet& f) {
      f.base().executer(QStringLiteral("DELETE FROM element WHERE id IN ('filtres', 'mesures')"));
      f.enregistrerElement(Json{{"genre", "calcul"}, {"formule", "1"}}, QStringLiteral("recette"), recette);
    });
    e.relire();
    EXPECT_FALSE(e.message()) << c.nom;
  }
  // The sound filter beside a damaged one is kept.
  avec([&](FichierProjet& f) {
    f.base().executer(QStringLiteral("INSERT INTO element (id, genre, nom, contenu, cree_le, modifie_le) VALUES "
                                     "('filtres', 'filtres', '', ?, '2024-01-01T00:00:00.000000Z', '2024-01-01T00:00:00.000000Z')"),
                      {cas[1].contenu});
  });
  DonneesEtat e(chemin_);
  ASSERT_EQ(e.filtres().size(), 1);
  // The surviving filter asks for at least 40, which only the 45 of row 3 meets.
  EXPECT_EQ(numeros(e), (QList<qint64>{3}));
}

// Compares the stored text exactly, so the key order and spacing of the JSON count as part of the
// file format; a change there fails this test even if the application still reads its own files.
TEST_F(EtatDonnees, UnAutreProgrammeRelitLeJournalEtLesElements) {
  DonneesEtat e(chemin_);
  const Variable v = e.operer([](Donnees& d) { return d.calculer(QStringLiteral("age * 2"), QStringLiteral("double"), {}, {}); });
  e.operer([&](Donnees& d) { d.choisirMesure(*e.tableau()->variable(ville_), QStringLiteral("ordinale")); });
  e.ajouterFiltre(std::make_shared<FiltreTexte>(ville_, QStringLiteral("Abidjan")));
  // The front of the history is the latest operation, here the chosen level and not the
  // calculation, as the journal line below confirms.
  e.operer([&](Donnees& d) { d.annuler(e.historique()->front().action); });

  const QString journal = sqlite3(QStringLiteral(
      "SELECT action, detail FROM journal WHERE action IN ('variable_ajoutee', 'mesure_choisie', 'annulation') ORDER BY id"));
  // The program ends its output with a newline, which has to go before the id is placed inside the
  // expected JSON.
  const QString idMesure = sqlite3(QStringLiteral("SELECT id FROM journal WHERE action = 'mesure_choisie'")).trimmed();
  // The formula typed with the name age is stored with the variable's id in brackets. The undo
  // adds a line of its own that refers to the action by number, and leaves the earlier lines in
  // place.
  EXPECT_EQ(journal,
            QStringLiteral("variable_ajoutee|{\"variable\":\"%1\",\"nom\":\"double\",\"genre\":\"calcul\",\"recette\":"
                           "{\"genre\":\"calcul\",\"formule\":\"[%2] * 2\"}}\n"
                           "mesure_choisie|{\"variable\":\"%3\",\"nom\":\"ville\",\"avant\":null,\"apres\":\"ordinale\"}\n"
                           "annulation|{\"action\":%4,\"de\":\"mesure_choisie\"}\n")
                .arg(v.id, age_, ville_, idMesure));
  const QString elements = sqlite3(QStringLiteral(
      "SELECT id, genre, nom, contenu FROM element WHERE id LIKE 'recette:%' OR id IN ('mesures', 'filtres') ORDER BY id"));
  // Undoing the only chosen level leaves the mesures element in place with an empty object, while
  // the filter and the recipe are untouched.
  EXPECT_EQ(elements,
            QStringLiteral("filtres|filtres||{\"filtres\":[{\"genre\":\"texte\",\"variable\":\"%1\",\"contient\":\"Abidjan\"}]}\n"
                           "mesures|mesures||{}\n"
                           "recette:%2|recette|double|{\"genre\":\"calcul\",\"formule\":\"[%3] * 2\"}\n")
                .arg(ville_, v.id, age_));
  EXPECT_EQ(sqlite3(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok\n"));
}

}  // namespace
}  // namespace tessamuro
