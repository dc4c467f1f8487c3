// The state of the coding screen over a real project file: what it reads,
// how selections narrow, what each change writes and notifies, and how a
// file that fails is told.
#include "features/codage/codage_etat.h"

#include "features/codage/codage_page.h"
#include "projet/fichier_projet.h"
#include "qualitatif/analyse_corpus.h"
#include "qualitatif/refi_qda.h"
#include "systeme/travailleurs.h"

#include "qt/attendre.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTemporaryDir>

#include <functional>
#include <tuple>

namespace tessamuro {
namespace {

class Codage : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("c.tessamuro"));
    FichierProjet::creer(chemin_, QStringLiteral("Étude")).fermer();
  }
  // Runs `action` on the project file, as another screen would.
  template <class Action>
  auto fichier(Action&& action) {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    return action(f);
  }
  QString ajouter(const QString& texte, const QString& titre) {
    return fichier([&](FichierProjet& f) { return f.ajouterDocument(texte, titre).id; });
  }
  QString chemin_;
  QTemporaryDir dossier_;
};

TEST_F(Codage, ProjetSansDocument) {
  CodageEtat etat(chemin_);
  EXPECT_FALSE(etat.echec());
  EXPECT_EQ(etat.choisi(), std::nullopt);
  EXPECT_EQ(etat.document(), std::nullopt);
  EXPECT_EQ(etat.exporterQda(), std::nullopt);
  etat.selectionner(0, 3);  // no document: nothing
  EXPECT_EQ(etat.selection(), std::nullopt);
  EXPECT_FALSE(etat.coderAvec(QStringLiteral("x")));
}

TEST_F(Codage, SelectionResserreeAuxBlancs) {
  ajouter(QStringLiteral("  Bonjour, "), QStringLiteral("T"));
  CodageEtat etat(chemin_);
  ASSERT_TRUE(etat.document());
  const struct { qint64 a, b; std::optional<SelectionTexte> attendue; } cas[] = {
      {11, 0, SelectionTexte{2, 10}},   // either order, white space left out
      {-5, 99, SelectionTexte{2, 10}},  // clamped to the text
      {0, 2, std::nullopt},             // only spaces
      {4, 4, std::nullopt},
      {3, 5, SelectionTexte{3, 5}},
  };
  for (const auto& c : cas) {
    etat.selectionner(c.a, c.b);
    EXPECT_EQ(etat.selection(), c.attendue) << c.a << " " << c.b;
  }
  EXPECT_EQ(etat.texteSelectionne(), "on");

  QSignalSpy avis(&etat, &CodageEtat::changed);
  etat.selectionner(5, 3);  // the same selection: no notification
  EXPECT_EQ(avis.count(), 0);
  etat.selectionner(2, 10);
  EXPECT_EQ(avis.count(), 1);
}

// A selection holds whole characters of the stored text: an end inside a
// letter and its combining accent, or inside an emoji and its skin tone,
// moves out to take all of it; white space is left out only where it stands
// alone.
TEST_F(Codage, SelectionSurDesCaracteresEntiers) {
  // Z o e ◌̈ ␠ a ␠ d i t ␠ 👍 🏽 ␠ ◌̈ b: the thumb and its tone are 11 to 15.
  ajouter(QStringLiteral("Zoe\u0308 a dit \U0001F44D\U0001F3FD \u0308b"), QStringLiteral("T"));
  CodageEtat etat(chemin_);
  const struct { qint64 a, b; std::optional<SelectionTexte> attendue; } cas[] = {
      {0, 3, SelectionTexte{0, 4}},     // Zoe without its diaeresis
      {3, 1, SelectionTexte{1, 4}},     // either order
      {12, 13, SelectionTexte{11, 15}}, // inside the thumb
      {4, 13, SelectionTexte{5, 15}},   // a space alone is left out
      {15, 18, SelectionTexte{15, 18}}, // a space bearing an accent is a character
      {3, 3, std::nullopt},
  };
  for (const auto& c : cas) {
    etat.selectionner(c.a, c.b);
    EXPECT_EQ(etat.selection(), c.attendue) << c.a << " " << c.b;
  }
  etat.selectionner(0, 3);
  EXPECT_EQ(etat.texteSelectionne(), QStringLiteral("Zoe\u0308"));
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Nom"), std::nullopt, true));
  ASSERT_EQ(etat.passages().size(), 1);
  EXPECT_EQ(etat.passages()[0].debut, 0);
  EXPECT_EQ(etat.passages()[0].fin, 4);
}

TEST_F(Codage, CoderEtMontrer) {
  const QString doc = ajouter(QStringLiteral("Je crains l'avenir."), QStringLiteral("T"));
  CodageEtat etat(chemin_);
  QSignalSpy avis(&etat, &CodageEtat::changed);
  EXPECT_TRUE(etat.nouveauCode(QStringLiteral("Peur"), std::nullopt, false));
  const QString peur = etat.codes().first().id;
  EXPECT_FALSE(etat.coderAvec(peur));  // no selection: nothing written
  EXPECT_TRUE(etat.passages().isEmpty());

  avis.clear();
  etat.selectionner(3, 9);
  EXPECT_TRUE(etat.coderAvec(peur));
  EXPECT_EQ(avis.count(), 2);  // the selection, then the coding
  ASSERT_EQ(etat.passages().size(), 1);
  const QString passage = etat.passages().first().id;
  EXPECT_EQ(etat.passageMontre(), passage);
  EXPECT_EQ(etat.selection(), std::nullopt);
  EXPECT_EQ(etat.passagesDuDocument().size(), 1);

  // The same range again: the existing passage, shown.
  etat.montrerPassage(std::nullopt);
  etat.selectionner(3, 9);
  EXPECT_EQ(etat.passageMontre(), std::nullopt);
  EXPECT_TRUE(etat.coderAvec(peur));
  EXPECT_EQ(etat.passages().size(), 1);
  EXPECT_EQ(etat.passageMontre(), passage);

  // Showing a passage drops the selection; a new code can code the selection.
  etat.selectionner(10, 18);
  etat.montrerPassage(passage);
  EXPECT_EQ(etat.selection(), std::nullopt);
  etat.selectionner(10, 18);
  EXPECT_TRUE(etat.nouveauCode(QStringLiteral("Avenir"), peur, true));
  EXPECT_EQ(etat.passages().size(), 2);
  EXPECT_EQ(etat.effectifs().value(peur), 2);
  EXPECT_EQ(etat.code(peur)->nom, "Peur");
  EXPECT_EQ(etat.code(QStringLiteral("absent")), std::nullopt);

  etat.montrerPassage(passage);
  EXPECT_TRUE(etat.decoder(passage));
  EXPECT_EQ(etat.passages().size(), 1);
  EXPECT_EQ(etat.passageMontre(), std::nullopt);  // the shown passage is gone
  EXPECT_EQ(etat.choisi(), doc);
}

TEST_F(Codage, RefusDuMagasinTransmis) {
  ajouter(QStringLiteral("abc"), QStringLiteral("T"));
  CodageEtat etat(chemin_);
  EXPECT_TRUE(etat.nouveauCode(QStringLiteral("Peur"), std::nullopt, false));
  const struct { const char* cas; std::function<void()> action; const char* message; } cas[] = {
      {"nom pris", [&] { etat.nouveauCode(QStringLiteral(" PEUR "), std::nullopt, false); }, "Nom de code vide ou déjà pris : PEUR."},
      {"parent absent", [&] { etat.nouveauCode(QStringLiteral("X"), QStringLiteral("absent"), false); }, "Le thème de ce code n'existe pas."},
      {"titre vide", [&] { etat.ajouterDocument(QStringLiteral("x"), QStringLiteral("  ")); }, "Le titre du document est vide."},
      {"pas une question", [&] { etat.importerReponses(QStringLiteral("absente")); }, "Cette variable n'est pas une question ouverte."},
  };
  for (const auto& c : cas) {
    try {
      c.action();
      ADD_FAILURE() << c.cas;
    } catch (const ErreurProjet& e) {
      EXPECT_EQ(e.raison(), RaisonErreurProjet::valeurInvalide) << c.cas;
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.cas;
    }
  }
  EXPECT_FALSE(etat.echec());
  EXPECT_EQ(etat.codes().size(), 1);
}

TEST_F(Codage, Memos) {
  ajouter(QStringLiteral("abcdef"), QStringLiteral("T"));
  CodageEtat etat(chemin_);
  etat.nouveauCode(QStringLiteral("C"), std::nullopt, false);
  etat.selectionner(0, 3);
  etat.coderAvec(etat.codes().first().id);
  const QString p = etat.passages().first().id;
  QSignalSpy avis(&etat, &CodageEtat::changed);

  EXPECT_TRUE(etat.ecrireMemo(p, QStringLiteral("  une idée  ")));
  EXPECT_EQ(etat.memos().value(p), "une idée");
  avis.clear();
  EXPECT_TRUE(etat.ecrireMemo(p, QStringLiteral("une idée ")));  // unchanged: nothing written
  EXPECT_EQ(avis.count(), 0);
  EXPECT_TRUE(etat.ecrireMemo(p, QStringLiteral("   ")));
  EXPECT_FALSE(etat.memos().contains(p));
  EXPECT_TRUE(etat.ecrireMemo(p, QString()));  // no memo and an empty text: nothing
}

TEST_F(Codage, SupprimerUnCodeRemonteSesEnfants) {
  ajouter(QStringLiteral("abcdef"), QStringLiteral("T"));
  CodageEtat etat(chemin_);
  etat.nouveauCode(QStringLiteral("Racine"), std::nullopt, false);
  const QString racine = etat.codes().first().id;
  etat.nouveauCode(QStringLiteral("Milieu"), racine, false);
  const QString milieu = etat.codes()[1].id;
  etat.nouveauCode(QStringLiteral("Feuille"), milieu, false);
  const QString feuille = etat.codes()[2].id;
  const std::tuple<QString, int, int> codages[] = {{racine, 0, 1}, {milieu, 1, 2}, {feuille, 2, 3}};
  for (const auto& [code, a, b] : codages) {
    etat.selectionner(a, b);
    etat.coderAvec(code);
  }
  EXPECT_EQ(etat.effectifs(), (QHash<QString, int>{{racine, 3}, {milieu, 2}, {feuille, 1}}));

  EXPECT_TRUE(etat.supprimerCode(milieu));
  ASSERT_EQ(etat.codes().size(), 2);
  EXPECT_EQ(etat.codes()[1].parentId, racine);
  EXPECT_EQ(etat.effectifs(), (QHash<QString, int>{{racine, 2}, {feuille, 1}}));
  EXPECT_TRUE(etat.supprimerCode(racine));
  EXPECT_EQ(etat.codes().first().parentId, std::nullopt);  // at the top
  EXPECT_EQ(etat.effectifs(), (QHash<QString, int>{{feuille, 1}}));
}

// Each change reads again only what it touched: the lists it leaves are
// those a reading of the whole file gives, passage order included (a
// document's first passage between those of the documents around it).
TEST_F(Codage, ChaqueChangementLaisseLesListesDuFichier) {
  const QString a = ajouter(QStringLiteral("Premier entretien, assez long."), QStringLiteral("A"));
  const QString b = ajouter(QStringLiteral("Deuxième entretien, tout aussi long."), QStringLiteral("B"));
  const QString c = ajouter(QStringLiteral("Troisième entretien, le dernier."), QStringLiteral("C"));
  CodageEtat etat(chemin_);
  const auto code = [&](const QString& nom) {
    for (const CodeTheme& x : etat.codes())
      if (x.nom == nom) return x.id;
    return QString();
  };
  const auto passage = [&](const QString& document, qint64 debut) {
    for (const Passage& p : etat.passages())
      if (p.documentId == document && p.debut == debut) return p.id;
    return QString();
  };
  const auto coder = [&](const QString& document, qint64 debut, qint64 fin, const QString& nom) {
    etat.choisir(document);
    etat.selectionner(debut, fin);
    return etat.coderAvec(code(nom));
  };
  const struct {
    const char* cas;
    std::function<bool()> changement;
  } cas[] = {
      {"un thème", [&] { return etat.nouveauCode(QStringLiteral("Thème"), std::nullopt, false); }},
      {"un code sous le thème", [&] { return etat.nouveauCode(QStringLiteral("Peur"), code(QStringLiteral("Thème")), false); }},
      {"un code au sommet", [&] { return etat.nouveauCode(QStringLiteral("Espoir"), std::nullopt, false); }},
      {"le dernier document codé", [&] { return coder(c, 0, 9, QStringLiteral("Peur")); }},
      {"le premier document codé", [&] { return coder(a, 8, 18, QStringLiteral("Espoir")); }},
      {"le document du milieu codé le dernier", [&] { return coder(b, 0, 8, QStringLiteral("Peur")); }},
      {"un passage avant les autres du document", [&] { return coder(b, 0, 4, QStringLiteral("Espoir")); }},
      {"un passage déjà codé", [&] { return coder(b, 0, 8, QStringLiteral("Peur")); }},
      {"un code avec la sélection", [&] {
         etat.choisir(a);
         etat.selectionner(0, 7);
         return etat.nouveauCode(QStringLiteral("Début"), code(QStringLiteral("Thème")), true);
       }},
      {"un mémo", [&] { return etat.ecrireMemo(passage(b, 0), QStringLiteral("Une idée")); }},
      {"un autre mémo", [&] { return etat.ecrireMemo(passage(c, 0), QStringLiteral("Une autre")); }},
      {"un mémo changé", [&] { return etat.ecrireMemo(passage(b, 0), QStringLiteral("Une idée revue")); }},
      {"un mémo effacé", [&] { return etat.ecrireMemo(passage(c, 0), QStringLiteral("  ")); }},
      {"un passage retiré avec son mémo", [&] { return etat.decoder(passage(b, 0)); }},
      {"un document relu", [&] { return etat.marquerRelu(b, true); }},
      {"un document ajouté", [&] { return etat.ajouterDocument(QStringLiteral("Quatrième."), QStringLiteral("D")); }},
      {"le thème retiré, ses codes au sommet", [&] { return etat.supprimerCode(code(QStringLiteral("Thème"))); }},
      {"un code retiré avec ses passages", [&] { return etat.supprimerCode(code(QStringLiteral("Espoir"))); }},
      {"le document du milieu retiré", [&] { return etat.supprimerDocument(b); }},
  };
  for (const auto& x : cas) {
    SCOPED_TRACE(x.cas);
    etat.passagesDuDocument();  // asked before the change, as a build asks it
    ASSERT_TRUE(x.changement());
    const CodageEtat::CorpusLu lu = CodageEtat::lireCorpus(chemin_);
    ASSERT_FALSE(lu.echec);
    EXPECT_EQ(etat.documents(), *lu.documents);
    EXPECT_EQ(etat.codes(), *lu.codes);
    const auto decrire = [](const QList<Passage>& passages) {
      QStringList r;
      for (const Passage& p : passages)
        r << QStringLiteral("%1 %2 %3 %4-%5 %6")
                 .arg(p.id, p.codeId, p.documentId)
                 .arg(p.debut)
                 .arg(p.fin)
                 .arg(p.creeLe.toString(Qt::ISODateWithMs));
      return r;
    };
    EXPECT_EQ(decrire(etat.passages()), decrire(*lu.passages));
    // The chosen document's passages, and each code by its id.
    QList<Passage> duChoisi;
    for (const Passage& p : *lu.passages)
      if (p.documentId == etat.choisi()) duChoisi.append(p);
    EXPECT_EQ(decrire(etat.passagesDuDocument()), decrire(duChoisi));
    for (const CodeTheme& k : *lu.codes) EXPECT_EQ(etat.code(k.id), k);
    EXPECT_EQ(etat.code(QStringLiteral("absent")), std::nullopt);
    EXPECT_EQ(etat.memos(), *lu.memos);
    // The counts kept by rank follow the change (a theme's with its codes'),
    // and the names the codes.
    QHash<QString, int> gardes;
    ASSERT_EQ(qsizetype(etat.effectifsParRang()->size()), etat.codes().size());
    for (qsizetype i = 0; i < etat.codes().size(); ++i)
      gardes.insert(etat.codes()[i].id, (*etat.effectifsParRang())[size_t(i)]);
    EXPECT_EQ(gardes, corpus::effectifsDesCodes(*lu.codes, *lu.passages));
    EXPECT_EQ(etat.indexCodes()->noms, codage_page::nomsDesCodes(*lu.codes));
  }
  EXPECT_EQ(etat.passages().size(), 2);
  EXPECT_TRUE(etat.memos().isEmpty());
}

TEST_F(Codage, DocumentsChoisis) {
  const QString premier = ajouter(QStringLiteral("un"), QStringLiteral("Premier"));
  CodageEtat etat(chemin_);
  EXPECT_EQ(etat.choisi(), premier);
  QSignalSpy avis(&etat, &CodageEtat::changed);
  EXPECT_TRUE(etat.ajouterDocument(QStringLiteral("  deux \r\n trois  "), QStringLiteral("Second")));
  EXPECT_EQ(avis.count(), 1);
  EXPECT_EQ(etat.document()->titre, "Second");
  EXPECT_EQ(etat.document()->texte, "deux \n trois");
  const QString second = *etat.choisi();

  EXPECT_TRUE(etat.marquerRelu(second, true));
  EXPECT_EQ(etat.document()->statut, "relu");
  EXPECT_TRUE(etat.marquerRelu(second, false));
  EXPECT_EQ(etat.document()->statut, "brut");

  etat.dire(QStringLiteral("Enregistré"));
  EXPECT_EQ(etat.message()->genre, TmGenreAlerte::information);
  etat.selectionner(0, 4);
  etat.choisir(premier);  // clears the selection and the message
  EXPECT_EQ(etat.selection(), std::nullopt);
  EXPECT_EQ(etat.message(), std::nullopt);
  etat.dire(QStringLiteral("Attention"), TmGenreAlerte::avertissement);
  etat.fermerMessage();
  EXPECT_EQ(etat.message(), std::nullopt);

  // Deleting the chosen document chooses the oldest left.
  etat.choisir(second);
  etat.selectionner(0, 4);
  EXPECT_TRUE(etat.supprimerDocument(second));
  EXPECT_EQ(etat.choisi(), premier);
  EXPECT_EQ(etat.selection(), std::nullopt);
  EXPECT_TRUE(etat.supprimerDocument(premier));
  EXPECT_EQ(etat.choisi(), std::nullopt);
}

TEST_F(Codage, FichierIlisibleEtRetour) {
  ajouter(QStringLiteral("abcdef"), QStringLiteral("T"));
  CodageEtat etat(chemin_);
  etat.nouveauCode(QStringLiteral("C"), std::nullopt, false);
  etat.selectionner(0, 3);
  const QString ailleurs = dossier_.filePath(QStringLiteral("ailleurs"));
  ASSERT_TRUE(QFile::rename(chemin_, ailleurs));

  QSignalSpy avis(&etat, &CodageEtat::changed);
  EXPECT_FALSE(etat.coderAvec(etat.codes().first().id));
  EXPECT_TRUE(etat.echec());
  EXPECT_EQ(avis.count(), 1);
  EXPECT_EQ(etat.selection(), (SelectionTexte{0, 3}));  // nothing changed
  EXPECT_EQ(essais::attendre(etat.importerQda(ProjetQda{})), std::nullopt);
  EXPECT_EQ(etat.importerReponses(QStringLiteral("v")), 0);
  etat.relire();
  EXPECT_TRUE(etat.echec());
  EXPECT_EQ(etat.documents().size(), 1);  // the last lists stay
  EXPECT_EQ(etat.codes().size(), 1);
  const auto avant = avis.count();
  EXPECT_EQ(etat.exporterQda(), std::nullopt);  // told as a failure of the file, not thrown
  EXPECT_TRUE(etat.echec());
  EXPECT_EQ(avis.count(), avant + 1);

  ASSERT_TRUE(QFile::rename(ailleurs, chemin_));
  etat.relire();
  EXPECT_FALSE(etat.echec());
}

TEST_F(Codage, EchangeQda) {
  ajouter(QString(), QStringLiteral("Vide"));
  CodageEtat etat(chemin_);
  EXPECT_EQ(etat.exporterQda(), std::nullopt);  // no text to carry

  ProjetQda qda;
  qda.codes = {{"g", "Peur", "", std::nullopt}};
  qda.sources = {{"Entretien", "Je crains", {{3, 9, {"g"}, "note"}}}};
  const auto compte = essais::attendre(etat.importerQda(qda));
  ASSERT_TRUE(compte);
  EXPECT_EQ(compte->codes, 1);
  EXPECT_EQ(compte->documents, 1);
  EXPECT_EQ(compte->passages, 1);
  EXPECT_EQ(etat.documents().size(), 2);
  EXPECT_EQ(etat.memos().size(), 1);

  const auto octets = etat.exporterQda();
  ASSERT_TRUE(octets);
  const ProjetQda lu = refi_qda::lireQdpx(*octets);
  EXPECT_EQ(lu.nom, "Étude");
  ASSERT_EQ(lu.sources.size(), 1);
  EXPECT_EQ(lu.sources[0].nom, "Entretien");
  ASSERT_EQ(lu.sources[0].selections.size(), 1);
  EXPECT_EQ(lu.sources[0].selections[0].memo, "note");
}

// The import runs on a worker: while the file is held by another program,
// the call has returned, the event loop runs, and a change asked meanwhile
// is refused at once with a word instead of waiting for the file on the
// window's thread; once the file is free the import ends and the corpus is
// read again.
TEST_F(Codage, ImportSurUnTravailleur) {
  const QString doc = ajouter(QStringLiteral("Je crains l'avenir."), QStringLiteral("T"));
  CodageEtat etat(chemin_);
  ASSERT_TRUE(etat.nouveauCode(QStringLiteral("Peur"), std::nullopt, false));
  ProjetQda qda;
  qda.codes = {{"g", "Espoir", "", std::nullopt}};
  qda.sources = {{"Entretien", "J'espère", {{2, 8, {"g"}, ""}}}};

  FichierProjet autre = FichierProjet::ouvrir(chemin_);
  autre.base().executer(QStringLiteral("BEGIN IMMEDIATE"));
  QSignalSpy avis(&etat, &CodageEtat::changed);
  std::optional<std::optional<ResultatImportQda>> fini;
  auto importer = [&]() -> QCoro::Task<> { fini = co_await etat.importerQda(qda); };
  QCoro::Task<> tache = importer();
  EXPECT_FALSE(fini);
  EXPECT_TRUE(etat.importEnCours());
  bool tour = false;
  QTimer::singleShot(0, [&] { tour = true; });
  QTest::qWait(100);
  EXPECT_TRUE(tour);
  EXPECT_FALSE(fini);

  etat.selectionner(3, 9);
  EXPECT_FALSE(etat.coderAvec(etat.codes().first().id));
  EXPECT_FALSE(etat.echec());
  ASSERT_TRUE(etat.message());
  EXPECT_EQ(etat.message()->texte, QStringLiteral("An import is under way. Try again once it is done."));
  EXPECT_EQ(essais::attendre(etat.importerQda(qda)), std::nullopt);  // one import at a time

  autre.base().executer(QStringLiteral("ROLLBACK"));
  essais::attendre(std::move(tache));
  ASSERT_TRUE(fini && *fini);
  EXPECT_EQ((**fini).codes, 1);
  EXPECT_EQ((**fini).documents, 1);
  EXPECT_EQ((**fini).passages, 1);
  EXPECT_FALSE(etat.importEnCours());
  EXPECT_EQ(etat.documents().size(), 2);
  EXPECT_EQ(etat.codes().size(), 2);
  EXPECT_EQ(etat.passages().size(), 1);
  EXPECT_EQ(etat.choisi(), doc);
  EXPECT_TRUE(etat.coderAvec(etat.codes().first().id));  // changes go again
}

// Opened on a worker: the call returns with empty lists and the loading
// flag while another program holds the file, the event loop runs, and once
// the file is free the lists are those a reading at once gives, told by one
// notification. Lists taken meanwhile (a reading asked then) make it read
// again, so that what it shows holds them.
TEST_F(Codage, LectureSurUnTravailleur) {
  const QString doc = ajouter(QStringLiteral("Je crains l'avenir."), QStringLiteral("T"));
  {
    CodageEtat e(chemin_);
    ASSERT_TRUE(e.nouveauCode(QStringLiteral("Peur"), std::nullopt, false));
    e.selectionner(3, 9);
    ASSERT_TRUE(e.coderAvec(e.codes().first().id));
    ASSERT_TRUE(e.ecrireMemo(*e.passageMontre(), QStringLiteral("Vu")));
  }
  const CodageEtat attendu(chemin_);

  FichierProjet autre = FichierProjet::ouvrir(chemin_);
  autre.base().executer(QStringLiteral("BEGIN EXCLUSIVE"));
  CodageEtat etat(chemin_, CodageEtat::SurUnTravailleur{});
  QSignalSpy avis(&etat, &CodageEtat::changed);
  EXPECT_TRUE(etat.chargement());
  EXPECT_TRUE(etat.documents().isEmpty());
  bool tour = false;
  QTimer::singleShot(0, [&] { tour = true; });
  QTest::qWait(100);
  EXPECT_TRUE(tour);
  EXPECT_TRUE(etat.chargement());
  EXPECT_EQ(avis.size(), 0);
  autre.base().executer(QStringLiteral("ROLLBACK"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !etat.chargement(); }, 5000));
  EXPECT_EQ(avis.size(), 1);
  EXPECT_FALSE(etat.echec());
  EXPECT_EQ(etat.choisi(), doc);
  ASSERT_EQ(etat.documents().size(), 1);
  EXPECT_EQ(etat.documents().first().texte, attendu.documents().first().texte);
  EXPECT_EQ(etat.codes().size(), 1);
  ASSERT_EQ(etat.passages().size(), 1);
  EXPECT_EQ(etat.passages().first().id, attendu.passages().first().id);
  EXPECT_EQ(etat.memos(), attendu.memos());
  EXPECT_EQ(*etat.effectifsParRang(), *attendu.effectifsParRang());

  CodageEtat relu(chemin_, CodageEtat::SurUnTravailleur{});
  const QString second = ajouter(QStringLiteral("Un autre."), QStringLiteral("U"));
  relu.relire();
  EXPECT_TRUE(relu.chargement());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !relu.chargement(); }, 5000));
  EXPECT_EQ(relu.documents().size(), 2);
}

// The state gone before its reading ends: nothing is taken, nothing breaks.
TEST_F(Codage, LectureSurUnTravailleurLaisseeEnPlan) {
  ajouter(QStringLiteral("Je crains l'avenir."), QStringLiteral("T"));
  FichierProjet autre = FichierProjet::ouvrir(chemin_);
  autre.base().executer(QStringLiteral("BEGIN EXCLUSIVE"));
  auto etat = std::make_unique<CodageEtat>(chemin_, CodageEtat::SurUnTravailleur{});
  QTest::qWait(20);
  etat.reset();
  autre.base().executer(QStringLiteral("ROLLBACK"));
  essais::tourner();
  EXPECT_EQ(travailleurs::pool()->activeThreadCount(), 0);
}

// A screen opened on the file while an import of another screen runs: it
// waits with its loading word, then reads the file as the import left it
// (rather than the corpus before the import, with changes to wait for the
// file on the window's thread).
TEST_F(Codage, OuvertPendantUnImportLitApresLui) {
  ajouter(QStringLiteral("Je crains l'avenir."), QStringLiteral("T"));
  auto importeur = std::make_unique<CodageEtat>(chemin_);
  ProjetQda qda;
  qda.codes = {{"g", "Espoir", "", std::nullopt}};
  qda.sources = {{"Entretien", "J'espère", {{2, 8, {"g"}, ""}}}};
  FichierProjet autre = FichierProjet::ouvrir(chemin_);
  autre.base().executer(QStringLiteral("BEGIN IMMEDIATE"));
  auto importer = [](CodageEtat& e, ProjetQda p) -> QCoro::Task<> { co_await e.importerQda(std::move(p)); };
  QCoro::Task<> tache = importer(*importeur, qda);
  importeur.reset();  // the first screen closed; its import goes on

  CodageEtat ouvert(chemin_, CodageEtat::SurUnTravailleur{});
  QTest::qWait(200);
  EXPECT_TRUE(ouvert.chargement());
  autre.base().executer(QStringLiteral("ROLLBACK"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ouvert.chargement(); }, 5000));
  essais::attendre(std::move(tache));
  EXPECT_EQ(ouvert.documents().size(), 2);
  ASSERT_EQ(ouvert.codes().size(), 1);
  EXPECT_EQ(ouvert.codes().first().nom, QStringLiteral("Espoir"));
  EXPECT_EQ(ouvert.passages().size(), 1);
}

}  // namespace
}  // namespace tessamuro
