// The reread after a data operation: the answer columns are read again only
// when the file's history says the respondents or their answers may have
// changed, and whatever the path the table equals a whole read of the file.
#include "projet_donnees.h"

#include "projet/fichier_projet.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <functional>

namespace tessamuro {
namespace {

// Gives the cases two kinds of tools: changes made through the state or beside it, and a
// comparison of addresses that tells a column taken over from one read again with equal values.
class RelectureDonnees : public essais::ProjetDonnees {
 public:
  // For the cases of the table, which are no members.
  using ProjetDonnees::age_;
  using ProjetDonnees::avec;
  using ProjetDonnees::avis_;
  using ProjetDonnees::classes_;
  using ProjetDonnees::double_;
  using ProjetDonnees::etat_;
  using ProjetDonnees::rang_;
  using ProjetDonnees::ville_;

  // Starts again from the fixture's project.
  void recommencer() {
    // The state is dropped before its file is removed. SetUp then assigns new identifiers to the
    // members, which is why the cases keep pointers to those members and not copies of the
    // identifiers.
    etat_.reset();
    QFile::remove(chemin_);
    SetUp();
  }

  // The reference for the comparisons: a table read from the file through a separate connection,
  // owing nothing to the state's earlier table.
  Tableau luEnEntier() {
    std::optional<Tableau> t;
    avec([&](FichierProjet& f) { t = Tableau::lire(f); });
    return *t;
  }

  // The reference points into the state's current table, so it must not be kept across an
  // operation. The variable must exist there.
  const Variable& v(const QString& id) { return *etat_->tableau()->variable(id); }

  // Whether both tables hold the very same values of a variable (the column
  // taken, not read again).
  static bool memesValeurs(const Tableau& a, const Tableau& b, const QString& id) {
    // Compares the addresses of the first row's values, not the values. Both tables must be alive,
    // or a freed address could be used again. The result is also false when a table has no rows or
    // lacks the variable, so an expected false does not prove that the column was reread.
    return a.variable(id) && b.variable(id) && !a.lignes().empty() && !b.lignes().empty() &&
           &a.lignes().front().valeur(id) == &b.lignes().front().valeur(id);
  }

  // Runs an operation through the state and, inside it, a change made by
  // another connection to the same file (as another screen would).
  void aCote(const std::function<void(FichierProjet&)>& changement, const std::function<void(Donnees&)>& operation) {
    // The change is written after the operation has begun and before its own work, so a decision
    // based on the kind of operation alone would miss it.
    etat_->operer([&](Donnees& d) {
      avec(changement);
      operation(d);
    });
  }

  // The newest action comes first in the list. A case that undoes it must ask before anything else
  // is written, or it would undo the wrong action.
  qint64 derniereAction() {
    qint64 id = 0;
    avec([&](FichierProjet& f) { id = f.modifications().front().id; });
    return id;
  }

  // Takes the Donnees of a running operation instead of starting one, so a case can throw after
  // the import and still be inside the same operation. The table goes from ten rows to eleven.
  void importerUnePersonne(Donnees& d) {
    const QByteArray octets = QByteArrayLiteral("note\n12\n");
    const FichierLu lu = importation::lireFichier(QStringLiteral("notes.csv"), octets);
    const ImportPrepare prepare = importation::preparerImport(
        lu, {{true, QStringLiteral("note"), QStringLiteral("nombre"), QStringLiteral("Note"), {}}});
    d.importer(octets, QStringLiteral("notes.csv"), prepare);
  }

  QString premier() { return etat_->tableau()->lignes().front().repondant().id; }

  // A derived variable made by a case, by its name (set by the case).
  QString chaine_;
  // Gives an empty identifier when no variable has this name.
  QString idDe(const QString& nom) {
    for (const Variable& x : etat_->tableau()->variables())
      if (x.nom == nom) return x.id;
    return {};
  }
};

// Each case starts from a new project, prepares it, keeps a copy of the table, runs the operation,
// then checks two things: the table equals a whole read, and exactly the expected columns and
// definitions were taken from the copy.
TEST_F(RelectureDonnees, CommeUneLectureEntiere) {
  const QList<Modalite> sud = {{QStringLiteral("1"), QStringLiteral("Sud"), false},
                               {QStringLiteral("2"), QStringLiteral("Centre"), false}};
  // Names for the classes cut at 25 and 50. The ages 17 and 23 are "jeune", 52 and 61 are "aîné",
  // the five others "adulte", and the missing age has no class.
  const QList<Modalite> troisClasses = {{QStringLiteral("1"), QStringLiteral("jeune"), false},
                                        {QStringLiteral("2"), QStringLiteral("adulte"), false},
                                        {QStringLiteral("3"), QStringLiteral("aîné"), false}};
  struct Cas {
    const char* nom;
    // What happens before the operation checked (through the state or not).
    std::function<void(RelectureDonnees&)> avant;
    // The step under test. The table before is copied between the preparation and this step, so
    // the sharing expected below concerns this step alone.
    std::function<void(RelectureDonnees&)> operation;
    // The answer columns taken from the table before, and those read again
    // (the identifiers change with each new project).
    std::vector<const QString*> gardees;
    std::vector<const QString*> relues;
    // The derived columns taken from the table before, and those computed again.
    std::vector<const QString*> deriveesGardees = {};
    std::vector<const QString*> recalculees = {};
    bool echoue = false;
    // The variables held before and after whose definition (texts,
    // categories) changed; a reread shares every other one with the table
    // before, a whole read (no answer column kept) none.
    std::vector<const QString*> redefinies = {};
  };
  // Renames the age that both derived variables read. They are still expected to be kept, since
  // their recipes name the source by identifier.
  auto corriger = [](RelectureDonnees& t) {
    t.etat_->operer([&](Donnees& d) {
      d.corriger(t.v(t.age_), QStringLiteral("annees"), QStringLiteral("Âge révolu"), QStringLiteral("années"));
    });
  };
  // The level is not among the fields compared for sharing, so the cases using this list no
  // redefined variable.
  auto mesure = [](RelectureDonnees& t) {
    t.etat_->operer([&](Donnees& d) { d.choisirMesure(t.v(t.ville_), QStringLiteral("ordinale")); });
  };
  // Codes 2 and 3 both become 2, so Bouaké and Man would end up in "Centre". The result is a new
  // variable; the answers to ville are left as they are.
  auto recoder = [&sud](RelectureDonnees& t) {
    t.etat_->operer([&](Donnees& d) {
      d.recoder(t.v(t.ville_), {{"1", "1"}, {"2", "2"}, {"3", "2"}}, QStringLiteral("ville_r"), {}, sud);
    });
  };
  auto classes = [&troisClasses](RelectureDonnees& t) {
    t.etat_->operer([&](Donnees& d) { d.decouper(t.v(t.age_), {25, 50}, QStringLiteral("age_c"), {}, troisClasses); });
  };
  // The formula is typed with the variable's name here, while the fixture's recipe holds the
  // identifier.
  auto formule = [](RelectureDonnees& t) {
    t.etat_->operer([&](Donnees& d) { d.calculer(QStringLiteral("age + 1"), QStringLiteral("age_plus"), {}, {}); });
  };
  auto importer = [](RelectureDonnees& t) { t.etat_->operer([&](Donnees& d) { t.importerUnePersonne(d); }); };
  // Undoes the newest entry, which is the action the preparation just made. The history is copied
  // first, so the entry stays valid while the operation runs. A failed assertion leaves this
  // lambda only, not the whole test.
  auto annuler = [](RelectureDonnees& t) {
    const QList<EntreeHistorique> h = *t.etat_->historique();
    ASSERT_FALSE(h.isEmpty());
    EXPECT_TRUE(t.etat_->operer([&](Donnees& d) { return d.annuler(h.front().action); }));
  };
  const auto rien = [](RelectureDonnees&) {};

  // A row reads: name, preparation, operation, answer columns kept, answer columns reread, derived
  // columns kept, derived columns computed again, whether it throws, variables redefined. Fields
  // left out at the end are empty or false. Thus "niveau choisi" expects everything kept, and
  // "import" nothing.
  const Cas cas[] = {
      {"nom, libellé et unité corrigés", rien, corriger, {&age_, &ville_, &avis_}, {}, {&classes_, &double_}, {}, false, {&age_}},
      {"niveau choisi", rien, mesure, {&age_, &ville_, &rang_}, {}, {&classes_, &double_}},
      {"variable recodée", rien, recoder, {&age_, &ville_}, {}, {&classes_, &double_}},
      {"classes", rien, classes, {&age_, &ville_}, {}, {&classes_, &double_}},
      {"formule", rien, formule, {&age_, &ville_}, {}, {&classes_, &double_}},
      {"import", rien, importer, {}, {&age_, &ville_}, {}, {&classes_, &double_}},
      {"correction annulée", corriger, annuler, {&age_, &ville_}, {}, {&classes_, &double_}, {}, false, {&age_}},
      {"niveau annulé", mesure, annuler, {&age_, &ville_}, {}, {&classes_, &double_}},
      {"recodage annulé", recoder, annuler, {&age_, &ville_}, {}, {&classes_, &double_}},
      {"classes annulées", classes, annuler, {&age_, &ville_}, {}, {&classes_, &double_}},
      {"formule annulée", formule, annuler, {&age_, &ville_}, {}, {&classes_, &double_}},
      {"import annulé", importer, annuler, {}, {&age_, &ville_}, {}, {&classes_, &double_}},
      {"échec après une correction", rien,
       [](RelectureDonnees& t) {
         t.etat_->operer([&](Donnees& d) {
           // The correction is written before the throw and stays in the file: ville is expected
           // redefined although the operation fails. The state must therefore reread after an
           // exception too.
           d.corriger(t.v(t.ville_), QStringLiteral("commune"), {}, {});
           throw ErreurDonnees(RaisonDonnees::utilisee, QStringLiteral("x"));
         });
       },
       {&age_, &ville_}, {}, {&classes_, &double_}, {}, true, {&ville_}},
      {"échec après un import", rien,
       [](RelectureDonnees& t) {
         t.etat_->operer([&](Donnees& d) {
           // As above with an import: the new respondent remains despite the exception, so the
           // answers have to be read again.
           t.importerUnePersonne(d);
           throw ErreurDonnees(RaisonDonnees::utilisee, QStringLiteral("x"));
         });
       },
       {}, {&age_, &ville_}, {}, {&classes_, &double_}, true},
      {"échec sans rien écrire", rien,
       [](RelectureDonnees& t) {
         // No throw is written here: choosing "nominale" for a number is what raises the error,
         // before anything is written. The whole table can then be kept.
         t.etat_->operer([&](Donnees& d) { d.choisirMesure(t.v(t.age_), QStringLiteral("nominale")); });
       },
       {&age_, &ville_}, {}, {&classes_, &double_}, {}, true},
      {"répondant supprimé pendant l'opération", rien,
       [](RelectureDonnees& t) {
         const QString id = t.premier();
         // The operation itself touches no answer, yet the columns must be reread because another
         // connection removed a respondent meanwhile.
         t.aCote([&](FichierProjet& f) { f.supprimerRepondant(id); },
                 [&](Donnees& d) { d.choisirMesure(t.v(t.ville_), QStringLiteral("ordinale")); });
       },
       {}, {&age_, &ville_}, {}, {&classes_, &double_}},
      {"répondant supprimé par un autre avant l'opération",
       [](RelectureDonnees& t) {
         const QString id = t.premier();
         // The state is not told of this deletion, so its table still holds the removed respondent
         // when it is copied. The next operation has to notice a change older than itself.
         t.avec([&](FichierProjet& f) { f.supprimerRepondant(id); });
       },
       mesure, {}, {&age_, &ville_}, {}, {&classes_, &double_}},
      {"réponse changée pendant l'opération (une variable calculée en dépend)", rien,
       [](RelectureDonnees& t) {
         const QString id = t.premier();
         // One changed answer is enough to reread the answer columns, ville included, and to
         // compute both derived variables again from the new age.
         t.aCote([&](FichierProjet& f) { f.definirReponses(id, t.age_, {Json(99)}); }, [&](Donnees& d) {
           d.corriger(t.v(t.ville_), QStringLiteral("commune"), {}, {});
         });
       },
       {}, {&age_, &ville_}, {}, {&classes_, &double_}, false, {&ville_}},
      {"réponse changée puis rendue par un retour", rien,
       [](RelectureDonnees& t) {
         const QString id = t.premier();
         t.aCote(
             [&](FichierProjet& f) {
               f.definirReponses(id, t.age_, {Json(99)});
               // Takes back the answer just written. The history has moved but the answers are
               // what they were, so the columns are expected to be kept.
               f.revenirAvant(f.modifications().front().id);
             },
             [&](Donnees& d) { d.corriger(t.v(t.ville_), QStringLiteral("commune"), {}, {}); });
       },
       {&age_, &ville_}, {}, {&classes_, &double_}, {}, false, {&ville_}},
      {"variable retirée (source des variables calculées)", rien,
       [](RelectureDonnees& t) {
         // The answers of the other variables are not concerned and stay shared. Both derived
         // variables lose their source and must be computed again.
         t.aCote([&](FichierProjet& f) { f.retirerVariable(t.age_); },
                 [&](Donnees& d) { d.choisirMesure(t.v(t.ville_), QStringLiteral("ordinale")); });
       },
       {&ville_, &avis_}, {}, {}, {&classes_, &double_}},
      {"variable retirée puis rendue par un retour",
       [](RelectureDonnees& t) {
         // The empty operation is there for the reread it brings: the table copied afterwards no
         // longer has ville.
         t.aCote([&](FichierProjet& f) { f.retirerVariable(t.ville_); }, [](Donnees&) {});
       },
       [](RelectureDonnees& t) {
         // Brings ville back. It appears in no list of the case because the table before has no
         // such column to compare with.
         t.aCote([&](FichierProjet& f) { f.revenirAvant(t.derniereAction()); }, [](Donnees&) {});
       },
       {&age_, &avis_}, {}, {&classes_, &double_}},
      {"variable renommée par un autre écran", rien,
       [](RelectureDonnees& t) {
         t.aCote([&](FichierProjet& f) { f.renommerVariable(t.age_, QStringLiteral("annees")); }, [](Donnees&) {});
       },
       {&age_, &ville_}, {}, {&classes_, &double_}, {}, false, {&age_}},
      {"type changé : la colonne est relue", rien,
       [](RelectureDonnees& t) {
         t.aCote(
             [&](FichierProjet& f) {
               f.transaction([&] {
                 // The stored answers do not change, but how they are read depends on the type. So
                 // age alone is reread, and what derives from it is computed again.
                 f.base().executer(QStringLiteral("UPDATE variable SET type = 'texte' WHERE id = ?"), {t.age_});
               });
             },
             [](Donnees&) {});
       },
       {&ville_, &avis_}, {&age_}, {}, {&classes_, &double_}, false, {&age_}},
      {"recette abîmée puis réparée", rien,
       [](RelectureDonnees& t) {
         t.aCote(
             [&](FichierProjet& f) {
               f.transaction([&] {
                 // A lone brace is not valid JSON, so the recipe cannot be read and the table must
                 // report it among the ignored ones instead of failing.
                 f.base().executer(QStringLiteral("UPDATE element SET contenu = '{' WHERE id = ?"),
                                   {recettes::idRecette(t.double_)});
               });
             },
             [](Donnees&) {});
         EXPECT_FALSE(t.etat_->tableau()->ignores().isEmpty());
         // Restores the recipe just damaged. Its text is again that of the start, yet the values
         // are computed anew, since the table in between could not have them. The classes, with
         // their own recipe, stay shared through both rereads.
         t.aCote([&](FichierProjet& f) { f.revenirAvant(t.derniereAction()); }, [](Donnees&) {});
       },
       {&age_, &ville_}, {}, {&classes_}, {&double_}},
      {"recette changée par un autre écran, mêmes sources", rien,
       [](RelectureDonnees& t) {
         t.aCote(
             [&](FichierProjet& f) {
               // Saved under the same identifier, this replaces the recipe: an age of 30 now gives
               // 90 instead of 60. The classes read the same source but their recipe is unchanged,
               // so they are kept.
               f.enregistrerElement({{"genre", "calcul"}, {"formule", ("[" + t.age_ + "] * 3").toStdString()}},
                                    QStringLiteral("recette"), recettes::idRecette(t.double_));
             },
             [](Donnees&) {});
       },
       {&age_, &ville_}, {}, {&classes_}, {&double_}},
      {"une variable calculée d'une autre, la source relue",
       [](RelectureDonnees& t) {
         t.etat_->operer(
             [&](Donnees& d) { d.calculer(QStringLiteral("age_double + 1"), QStringLiteral("chaine"), {}, {}); });
         // The identifier exists only from here on. The table of cases points to this member,
         // still empty when the table was built, and reads it after the operation.
         t.chaine_ = t.idDe(QStringLiteral("chaine"));
       },
       [](RelectureDonnees& t) {
         t.aCote(
             [&](FichierProjet& f) {
               f.transaction([&] {
                 // The effect must travel two steps: age is reread, age_double is computed again
                 // from it, then chaine from age_double. For an age of 30 the chain had been 60,
                 // then 61.
                 f.base().executer(QStringLiteral("UPDATE variable SET type = 'texte' WHERE id = ?"), {t.age_});
               });
             },
             [](Donnees&) {});
       },
       {&ville_}, {&age_}, {}, {&classes_, &double_, &chaine_}, false, {&age_}},
      {"une variable calculée d'une autre, rien relu",
       [](RelectureDonnees& t) {
         t.etat_->operer(
             [&](Donnees& d) { d.calculer(QStringLiteral("age_double + 1"), QStringLiteral("chaine"), {}, {}); });
         t.chaine_ = t.idDe(QStringLiteral("chaine"));
       },
       mesure, {&age_, &ville_}, {}, {&classes_, &double_, &chaine_}},
      {"une non-réponse changée par un autre écran", rien,
       [](RelectureDonnees& t) {
         t.aCote(
             [&](FichierProjet& f) {
               // Refus stops being a non-response. The stored codes are the same, so the column is
               // kept and only the definition of ville changes.
               f.modifierVariable(t.ville_, std::nullopt,
                                  QList<Modalite>{{QStringLiteral("1"), QStringLiteral("Abidjan"), false},
                                                  {QStringLiteral("2"), QStringLiteral("Bouaké"), false},
                                                  {QStringLiteral("3"), QStringLiteral("Man"), false},
                                                  {QStringLiteral("9"), QStringLiteral("Refus"), false}},
                                  std::nullopt);
             },
             [](Donnees&) {});
       },
       {&age_, &ville_}, {}, {&classes_, &double_}, {}, false, {&ville_}},
      {"modalités remises dans un autre ordre par un autre écran", rien,
       [](RelectureDonnees& t) {
         t.aCote(
             [&](FichierProjet& f) {
               QList<Modalite> m = t.v(t.ville_).modalites;
               // The codes and labels stay, only their places change: 9 comes first and 1 last.
               // The check of the positions further down is what this case exercises.
               std::reverse(m.begin(), m.end());
               f.modifierVariable(t.ville_, std::nullopt, m, std::nullopt);
             },
             [](Donnees&) {});
       },
       {&age_, &ville_}, {}, {&classes_, &double_}, {}, false, {&ville_}},
  };
  for (const Cas& c : cas) {
    recommencer();
    c.avant(*this);
    // A copy, because the operation replaces the state's table, and because the addresses compared
    // below must stay valid.
    const Tableau avant = *etat_->tableau();
    if (c.echoue) {
      EXPECT_THROW(c.operation(*this), ErreurDonnees) << c.nom;
    } else {
      c.operation(*this);
    }
    // A failed operation must leave a table as well.
    ASSERT_TRUE(etat_->tableau()) << c.nom;
    const Tableau apres = *etat_->tableau();
    const Tableau attendu = luEnEntier();
    EXPECT_TRUE(apres == attendu) << c.nom;
    EXPECT_EQ(apres.ignores(), attendu.ignores()) << c.nom;
    EXPECT_EQ(apres.recettes().keys().size(), attendu.recettes().keys().size()) << c.nom;
    for (const QString* id : c.gardees) EXPECT_TRUE(memesValeurs(avant, apres, *id)) << c.nom << " " << id->toStdString();
    for (const QString* id : c.relues) EXPECT_FALSE(memesValeurs(avant, apres, *id)) << c.nom << " " << id->toStdString();
    for (const QString* id : c.deriveesGardees)
      EXPECT_TRUE(memesValeurs(avant, apres, *id)) << c.nom << " " << id->toStdString();
    for (const QString* id : c.recalculees)
      EXPECT_FALSE(memesValeurs(avant, apres, *id)) << c.nom << " " << id->toStdString();
    // The definitions that did not change, shared after a reread.
    for (const Variable& x : apres.variables()) {
      // A variable created or brought back by the operation has no earlier definition to share.
      const Variable* a = avant.variable(x.id);
      if (!a) continue;
      const bool redefinie = std::any_of(c.redefinies.cbegin(), c.redefinies.cend(), [&](const QString* id) { return *id == x.id; });
      // Equal pointers mean the text was taken over; an equal text read again would have another
      // address. constData matters, since data() could detach the string and give a new address.
      const bool partagee = x.id.constData() == a->id.constData() && x.nom.constData() == a->nom.constData() &&
                            x.libelle.constData() == a->libelle.constData() && x.type.constData() == a->type.constData() &&
                            x.unite.constData() == a->unite.constData() && x.modalites.isSharedWith(a->modalites);
      // Checked both ways: a definition shared after a whole read fails just as one read again
      // without need. After "import" none may be shared; after "niveau choisi" those held before
      // all must be.
      EXPECT_EQ(partagee, !c.gardees.empty() && !redefinie) << c.nom << " " << x.nom.toStdString();
    }
    // Each category at its place, as a whole read puts it.
    for (const Variable& x : apres.variables())
      for (const Modalite& m : x.modalites)
        EXPECT_EQ(apres.positionModalite(x, m.code), attendu.positionModalite(*attendu.variable(x.id), m.code))
            << c.nom << " " << x.nom.toStdString() << " " << m.code.toStdString();
    // The dictionary's counts, taken from the table before where it can.
    EXPECT_EQ(apres.renseigneesParVariable(avant, avant.renseigneesParVariable()), apres.renseigneesParVariable())
        << c.nom;
  }
}

// The rows shown after an operation are those a new view of the new table
// gives, whether the last view's rows were taken over or walked again: a
// sort, a filter or a search that read what changed gives other rows.
TEST_F(RelectureDonnees, LaVueApresUneOperation) {
  const QList<Modalite> villes = {{QStringLiteral("1"), QStringLiteral("Abidjan"), false},
                                  {QStringLiteral("2"), QStringLiteral("Bouaké"), false},
                                  {QStringLiteral("3"), QStringLiteral("Man"), false},
                                  {QStringLiteral("9"), QStringLiteral("Refus"), true}};
  // Hands over new categories for ville from another connection, inside an operation that does
  // nothing itself but brings the reread.
  auto autresModalites = [](RelectureDonnees& t, QList<Modalite> modalites) {
    t.aCote([&](FichierProjet& f) { f.modifierVariable(t.ville_, std::nullopt, modalites, std::nullopt); },
            [](Donnees&) {});
  };
  // The first touch chooses the column, the second sorts it ascending.
  auto trierPar = [](RelectureDonnees& t, const QString& id) {
    t.etat_->toucherColonne(id);
    t.etat_->toucherColonne(id);
  };
  const struct {
    const char* nom;
    std::function<void(RelectureDonnees&)> vue;
    // Run once the view is set, so the state must renew its rows under the same sort, filters and
    // search.
    std::function<void(RelectureDonnees&)> operation;
    // Whether the rows before are known to be the rows after, without a walk.
    bool reprises;
  } cas[] = {
      {"trié par âge, le niveau d'une autre variable choisi",
       [&](RelectureDonnees& t) { trierPar(t, t.age_); },
       [](RelectureDonnees& t) {
         t.etat_->operer([&](Donnees& d) { d.choisirMesure(t.v(t.ville_), QStringLiteral("ordinale")); });
       },
       true},
      {"trié par ville, ses modalités remises dans un autre ordre",
       [&](RelectureDonnees& t) { trierPar(t, t.ville_); },
       [&](RelectureDonnees& t) { autresModalites(t, {villes.at(2), villes.at(1), villes.at(0), villes.at(3)}); },
       false},
      {"filtré sur les réponses à ville, le refus n'est plus une non-réponse",
       [](RelectureDonnees& t) { t.etat_->ajouterFiltre(std::make_shared<FiltreRenseignee>(t.ville_, true)); },
       [&](RelectureDonnees& t) {
         QList<Modalite> m = villes;
         // The two interviews with code 9 now count as answers: the filter, which let eight rows
         // through, must show ten.
         m[3].nonReponse = false;
         autresModalites(t, m);
       },
       false},
      {"filtré et trié, une variable calculée créée",
       [&](RelectureDonnees& t) {
         t.etat_->ajouterFiltre(std::make_shared<FiltreModalites>(t.ville_, QStringList{QStringLiteral("1"), QStringLiteral("2")}));
         trierPar(t, t.double_);
       },
       [](RelectureDonnees& t) {
         // The new variable is read by neither the filter nor the sort, so the rows and their
         // order can be taken over.
         t.etat_->operer([&](Donnees& d) { d.calculer(QStringLiteral("age + 1"), QStringLiteral("age_plus"), {}, {}); });
       },
       true},
      {"trié par une variable calculée dont la recette change",
       [&](RelectureDonnees& t) { trierPar(t, t.double_); },
       [](RelectureDonnees& t) {
         t.aCote(
             [&](FichierProjet& f) {
               // The sign turns the order round: the age 17 came first with 34, and now 61 comes
               // first with -61.
               f.enregistrerElement({{"genre", "calcul"}, {"formule", ("0 - [" + t.age_ + "]").toStdString()}},
                                    QStringLiteral("recette"), recettes::idRecette(t.double_));
             },
             [](Donnees&) {});
       },
       false},
      {"cherché dans les libellés, un libellé changé",
       [](RelectureDonnees& t) { t.etat_->chercher(QStringLiteral("abidjan")); },
       [&](RelectureDonnees& t) {
         QList<Modalite> m = villes;
         // This is the second category, Bouaké: its four interviews now carry a label containing
         // the searched word and join the four of Abidjan.
         m[1].libelle = QStringLiteral("Abidjan-Nord");
         autresModalites(t, m);
       },
       false},
      {"trié par âge, une réponse changée pendant l'opération",
       [&](RelectureDonnees& t) { trierPar(t, t.age_); },
       [](RelectureDonnees& t) {
         const QString id = t.etat_->tableau()->lignes().back().repondant().id;
         // An age of 1 is below the smallest one, 17, so this respondent must move to the front of
         // the sort.
         t.aCote([&](FichierProjet& f) { f.definirReponses(id, t.age_, {Json(1)}); },
                 [&](Donnees& d) { d.choisirMesure(t.v(t.ville_), QStringLiteral("ordinale")); });
       },
       false},
      {"trié par âge, âge retiré", [&](RelectureDonnees& t) { trierPar(t, t.age_); },
       [](RelectureDonnees& t) { t.aCote([&](FichierProjet& f) { f.retirerVariable(t.age_); }, [](Donnees&) {}); },
       false},
  };
  // Rebuilds the view's options from what the state shows. The chosen column counts as the sort
  // key only while a sort is on; otherwise it is merely selected.
  const auto optionsDe = [](const DonneesEtat& e) {
    OptionsVue options;
    options.recherche = e.recherche();
    if (e.tri() != TmTri::aucun) options.trierPar = e.idChoisi();
    options.croissant = e.tri() != TmTri::decroissant;
    return options;
  };
  for (const auto& c : cas) {
    recommencer();
    c.vue(*this);
    const Tableau tableauAvant = *etat_->tableau();
    const QList<const Ligne*> avant = etat_->lignes();
    const QList<FiltrePtr> filtresAvant = etat_->filtres();
    const OptionsVue optionsAvant = optionsDe(*etat_);
    c.operation(*this);
    // A reference and not a copy: the lists compared below hold addresses of rows, so the expected
    // view must come from the state's own table.
    const Tableau& t = *etat_->tableau();
    const QList<const Ligne*> attendues = t.vue(etat_->filtres(), optionsDe(*etat_));
    EXPECT_EQ(etat_->lignes(), attendues) << c.nom;
    EXPECT_FALSE(etat_->vueEnCours()) << c.nom;
    // Asked directly because the rows alone cannot tell which path was taken. An empty result
    // means the earlier rows cannot be reused and the table must be walked.
    EXPECT_EQ(t.vueReprise(tableauAvant, avant, filtresAvant, optionsAvant, etat_->filtres(), optionsDe(*etat_)).has_value(),
              c.reprises)
        << c.nom;
  }
}

// A file replaced by an older copy of itself between two operations has
// another history: the next reread reads every answer.
TEST_F(RelectureDonnees, FichierRemplaceParUneCopiePlusAncienne) {
  const QString copie = dossier_.filePath(QStringLiteral("copie.tessamuro"));
  ASSERT_TRUE(QFile::copy(chemin_, copie));
  etat_->operer([&](Donnees& d) { importerUnePersonne(d); });
  const Tableau avant = *etat_->tableau();
  ASSERT_TRUE(QFile::remove(chemin_));
  // QFile::copy does not overwrite, hence the removal just before. The state still holds the
  // eleven rows of the file that was replaced.
  ASSERT_TRUE(QFile::copy(copie, chemin_));
  etat_->operer([&](Donnees& d) { d.choisirMesure(v(ville_), QStringLiteral("ordinale")); });
  const Tableau attendu = luEnEntier();
  EXPECT_TRUE(*etat_->tableau() == attendu);
  // The imported respondent is gone with the newer file. A reread that trusted the old columns
  // would still show eleven rows.
  EXPECT_EQ(etat_->tableau()->lignes().size(), 10u);
  EXPECT_FALSE(memesValeurs(avant, *etat_->tableau(), age_));
}

// Stored filters touch no answer: an operation after them still keeps the
// answer columns. (Two writes of the filters in a row are filed as one
// action, which drops the second one's restoring statement.)
TEST_F(RelectureDonnees, FiltresPuisOperation) {
  const FiltrePtr filtre = std::make_shared<FiltreModalites>(ville_, QStringList{QStringLiteral("1")});
  etat_->ajouterFiltre(filtre);
  etat_->ajouterFiltre(std::make_shared<FiltreRenseignee>(age_, true));
  // Takes the same pointer that was added, and leaves the filter on age alone. These calls write
  // the filters several times in a row, which is the situation the test needs.
  etat_->retirerFiltre(filtre);
  const Tableau avant = *etat_->tableau();
  etat_->operer([&](Donnees& d) { d.choisirMesure(v(ville_), QStringLiteral("ordinale")); });
  const Tableau& apres = *etat_->tableau();
  EXPECT_TRUE(apres == luEnEntier());
  EXPECT_TRUE(memesValeurs(avant, apres, age_));
  // A code kept in a column shares its characters with the new table's
  // category, as after a whole read (the counts rely on it to go fast).
  const ValeurDonnee& code = apres.lignes().front().valeur(ville_);
  const Modalite* m = apres.modalite(*apres.variable(ville_), code);
  ASSERT_TRUE(m);
  // Compares addresses, not texts: an equal code held in separate memory would fail here.
  EXPECT_EQ(code.texte().constData(), m->code.constData());
}

}  // namespace
}  // namespace tessamuro
