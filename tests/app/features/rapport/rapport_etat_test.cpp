// The report state over real project files: starting from a template with
// the saved results inserted, adding, removing and toggling, the chosen part
// after a reread, a write refused by a lock held by another program (the
// previous report kept, the flag set, then cleared by the next success), a
// failed deletion told even when the reread succeeds, the export log entry,
// and a data change notifying without reading the project file.
#include "features/rapport/rapport_etat.h"

#include "../analyse/projet_analyse.h"
#include "donnees/filtres.h"
#include "features/rapport/rapport_blocs.h"
#include "qt/verrou_externe.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include <qcoro/qcorotask.h>

namespace tessamuro {
namespace {

class EtatRapport : public essais::ProjetAnalyse {
 protected:
  static Recette tri(const QString& v) { return Recette{Analyse::tri, {{"variable", v}}, {}, std::nullopt}; }

  QString garder(const QString& variable) {
    QString id;
    avec([&](FichierProjet& f) { id = rapport::garder(f, 0, variable, tri(variable), std::nullopt); });
    return id;
  }

  void ecrire(const Rapport& r) {
    avec([&](FichierProjet& f) { rapport::enregistrerRapport(f, r); });
  }

  std::optional<Rapport> stocke() {
    std::optional<Rapport> r;
    avec([&](FichierProjet& f) { r = rapport::lireRapport(f); });
    return r;
  }

  static QStringList ids(const Rapport& r) {
    QStringList l;
    for (const SectionRapport& s : r.sections) l.append(s.id);
    return l;
  }

  static TitresRapport titres() { return rapport_blocs::titresRapport(AppLocalizations::of()); }
};

TEST_F(EtatRapport, SansRapport) {
  DonneesEtat d(chemin_);
  RapportEtat e(d);
  EXPECT_FALSE(e.rapport());
  EXPECT_FALSE(e.idChoisi());
  EXPECT_FALSE(e.section());
  EXPECT_FALSE(e.echec());
  EXPECT_FALSE(e.enPreparation());
  // Nothing to change: no write, no report.
  e.ajouter("T", false);
  e.basculer("x");
  e.retirerSection("resultats");
  EXPECT_FALSE(stocke());
  ASSERT_TRUE(e.atelier());
  EXPECT_EQ(e.atelier()->lignes().size(), 12);
}

TEST_F(EtatRapport, CommencerCiteLesResultatsGardes) {
  const QString a = garder(zone_), b = garder(sexe_), c = garder(note_);
  const struct {
    const char* modele;
    QStringList parties;
  } cas[] = {
      {"libre", {"resultats"}},
      {"memoire", {"introduction", "methodologie", "resultats", "discussion", "conclusion", "journal"}},
  };
  for (const auto& cas_ : cas) {
    avec([&](FichierProjet& f) { f.supprimerElement("rapport"); });
    DonneesEtat d(chemin_);
    RapportEtat e(d);
    QSignalSpy notes(&e, &RapportEtat::changed);
    e.commencer(cas_.modele, titres());
    EXPECT_EQ(notes.size(), 1);
    ASSERT_TRUE(e.rapport());
    EXPECT_EQ(stocke(), e.rapport());
    EXPECT_EQ(ids(*e.rapport()), cas_.parties);
    EXPECT_EQ(e.idChoisi(), QString("resultats"));
    EXPECT_EQ(e.section()->resultats, (QStringList{a, b, c})) << "in saved order, in the results part";
    for (const SectionRapport& s : e.rapport()->sections) {
      if (s.id != "resultats") {
        EXPECT_TRUE(s.resultats.isEmpty()) << s.id.toStdString();
      }
    }
  }
}

TEST_F(EtatRapport, AjouterBasculerRetirer) {
  const QString a = garder(zone_);
  DonneesEtat d(chemin_);
  RapportEtat e(d);
  e.commencer("memoire", titres());
  // With the appendix chosen: after the last part that is not the appendix.
  e.choisir("journal");
  e.basculer(a);
  EXPECT_TRUE(e.section()->resultats.isEmpty()) << "the appendix cites nothing";
  e.ajouter("Annexe B", false);
  ASSERT_EQ(e.rapport()->sections.size(), 7);
  EXPECT_EQ(e.rapport()->sections[5].id, *e.idChoisi());
  EXPECT_EQ(e.rapport()->sections[5].niveau, 0);
  EXPECT_EQ(e.rapport()->sections[6].id, "journal");
  // A sub-part right after the chosen part.
  e.choisir("methodologie");
  e.ajouter("Échantillon", true);
  EXPECT_EQ(e.rapport()->sections[2].id, *e.idChoisi());
  EXPECT_EQ(e.section()->niveau, 1);
  EXPECT_EQ(e.section()->titre, "Échantillon");
  // Toggling twice in the chosen part.
  e.basculer(a);
  EXPECT_EQ(e.section()->resultats, QStringList{a});
  e.basculer(a);
  EXPECT_TRUE(e.section()->resultats.isEmpty());
  EXPECT_EQ(stocke(), e.rapport());

  // Removing: the part that followed takes the choice; the last one gives the new last.
  const QString sous = *e.idChoisi();
  e.retirerSection(sous);
  EXPECT_EQ(e.idChoisi(), QString("resultats"));
  e.retirerSection("journal");
  EXPECT_EQ(e.idChoisi(), e.rapport()->sections.last().id);
  e.retirerSection("inconnue");
  EXPECT_EQ(e.rapport()->sections.size(), 6);
  while (e.rapport()->sections.size() > 1) e.retirerSection(e.rapport()->sections.first().id);
  QSignalSpy notes(&e, &RapportEtat::changed);
  const QString derniere = e.rapport()->sections.first().id;
  e.retirerSection(derniere);
  EXPECT_EQ(e.rapport()->sections.size(), 1) << "the last part is never removed";
  EXPECT_EQ(notes.size(), 0);
  EXPECT_EQ(stocke(), e.rapport());

  // modifier keeps id, level and appendix flag.
  e.modifier(e.section()->avec({.texte = "Un texte"}));
  EXPECT_EQ(stocke()->sections.first().texte, "Un texte");
}

TEST_F(EtatRapport, RelireChoisitUnePartieCitee) {
  const QString a = garder(zone_);
  SectionRapport p1{"p1", "P1", 0, "", {}, false, false}, p2{"p2", "P2", 0, "", {a}, false, false};
  ecrire(Rapport{"libre", {p1, p2}});
  DonneesEtat d(chemin_);
  RapportEtat e(d);
  EXPECT_EQ(e.idChoisi(), QString("p2")) << "the first part citing a result";
  e.choisir("p1");
  e.relire();
  EXPECT_EQ(e.idChoisi(), QString("p1")) << "a known choice stays";
  // Removed elsewhere: the first citing part; none cites: the first part.
  ecrire(Rapport{"libre", {p2, SectionRapport{"p3", "P3", 0, "", {}, false, false}}});
  e.relire();
  EXPECT_EQ(e.idChoisi(), QString("p2"));
  e.choisir("p9");
  EXPECT_EQ(e.section()->id, QString("p2")) << "a stale choice falls back on the first part";
  ecrire(Rapport{"libre", {SectionRapport{"p4", "P4", 0, "", {}, false, false}}});
  e.relire();
  EXPECT_EQ(e.idChoisi(), QString("p4"));
}

// Another program holds the write lock: reads go on, writes fail.
TEST_F(EtatRapport, EcritureRefuseeGardeLeRapport) {
  if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  const essais::AttenteVerrou courte(std::chrono::milliseconds(100));
  const QString a = garder(zone_);
  DonneesEtat d(chemin_);
  RapportEtat e(d);
  e.commencer("libre", titres());
  const Rapport avant = *e.rapport();
  {
    essais::VerrouExterne verrou(chemin_, QStringLiteral("BEGIN IMMEDIATE;"));
    ASSERT_TRUE(verrou.tenu());
    QSignalSpy notes(&e, &RapportEtat::changed);
    e.ajouter("Nouvelle", false);
    EXPECT_TRUE(e.echec());
    EXPECT_EQ(e.rapport(), avant);
    EXPECT_EQ(e.idChoisi(), QString("resultats")) << "a failed addition keeps the choice";
    EXPECT_EQ(notes.size(), 1);

    // A failed deletion followed by a successful reread: flag cleared, the
    // result still listed, the failure told.
    e.supprimerGarde(a);
    EXPECT_FALSE(e.echec());
    ASSERT_EQ(e.gardes().size(), 1);
    ASSERT_TRUE(e.message());
    EXPECT_EQ(e.message()->genre, TmGenreAlerte::erreur);
    EXPECT_EQ(e.message()->texte, RapportEtat::texteSuppressionEchouee());
    verrou.lacher();
  }
  e.modifier(e.section()->avec({.titre = "Résultats principaux"}));
  EXPECT_FALSE(e.echec());
  EXPECT_EQ(stocke()->sections.first().titre, "Résultats principaux");
  e.supprimerGarde(a);
  EXPECT_TRUE(e.gardes().isEmpty());
  EXPECT_TRUE(e.section()->resultats.isEmpty());
}

TEST_F(EtatRapport, ExportMessagesEtPreparation) {
  DonneesEtat d(chemin_);
  RapportEtat e(d);
  e.noterExport(true);
  e.noterExport(false);
  QStringList formats;
  avec([&](FichierProjet& f) {
    for (const ActionJournal& a : f.historique())
      if (a.action == "rapport_exporte") formats.prepend(json_souple::texte(a.detail, "format"));
  });
  EXPECT_EQ(formats, (QStringList{"docx", "pdf"}));

  // A file that cannot be opened: nothing set, nobody notified.
  ASSERT_TRUE(QFile::rename(chemin_, chemin_ + ".ailleurs"));
  QSignalSpy notes(&e, &RapportEtat::changed);
  e.noterExport(false);
  EXPECT_EQ(notes.size(), 0);
  EXPECT_FALSE(e.echec());
  EXPECT_FALSE(e.message());
  e.relire();
  EXPECT_TRUE(e.echec());
  ASSERT_TRUE(QFile::rename(chemin_ + ".ailleurs", chemin_));

  e.preparer();
  EXPECT_TRUE(e.enPreparation());
  e.dire("Échec", TmGenreAlerte::erreur);
  EXPECT_FALSE(e.enPreparation()) << "a message ends the preparation";
  e.preparer();
  EXPECT_FALSE(e.message()) << "preparing clears the message";
  e.terminer();
  EXPECT_FALSE(e.enPreparation());
  e.dire("Info");
  EXPECT_EQ(e.message()->genre, TmGenreAlerte::information);
  e.fermerMessage();
  EXPECT_FALSE(e.message());
}

TEST_F(EtatRapport, ChangementDeDonneesSansLecture) {
  DonneesEtat d(chemin_);
  RapportEtat e(d);
  e.commencer("libre", titres());
  // Written behind the state's back: a reread would see it.
  ecrire(rapport::nouveauRapport("etude", titres()));
  QSignalSpy notes(&e, &RapportEtat::changed);
  d.ajouterFiltre(std::make_shared<FiltreModalites>(sexe_, QStringList{QStringLiteral("1")}));
  EXPECT_GE(notes.size(), 1);
  EXPECT_EQ(e.rapport()->modele, "libre") << "the report was not reread";
  EXPECT_EQ(e.atelier()->lignes().size(), 6) << "the workshop follows the filters";

  e.dispose();
  notes.clear();
  d.ajouterFiltre(std::make_shared<FiltreModalites>(zone_, QStringList{QStringLiteral("1")}));
  e.dire("après");
  EXPECT_EQ(notes.size(), 0) << "disposed: nobody is notified";
}

// Following the analysis step: a result it keeps is taken at once, a missing
// one is asked of its worker and shown as being computed, then the state
// notifies and the next composition has it; an export waits for it.
TEST_F(EtatRapport, ResultatsDuMagasinDeLAnalyse) {
  const QString a = garder(zone_);
  QString b;
  avec([&](FichierProjet& f) {
    b = rapport::garder(f, 0, "Croisé", Recette{Analyse::croise, {{"ligne", zone_}, {"colonne", sexe_}}, {}, std::nullopt},
                        std::nullopt);
  });
  DonneesEtat d(chemin_);
  AnalyseEtat analyse(d);
  finir(analyse);  // the frequencies of the zone are kept
  RapportEtat e(d);
  e.suivreAnalyse(analyse);
  e.commencer("libre", titres());
  const auto composer = [&] {
    return rapport_blocs::composerRapport(AppLocalizations::of(),
                                          {e.atelier(), QDateTime::currentDateTime(), e.gardes(), e.journal(), "P",
                                           *e.rapport(), &*d.tableau(), e.source()});
  };
  QSignalSpy notes(&e, &RapportEtat::changed);
  const RapportCompose avant = composer();
  EXPECT_EQ(avant.enCours, QSet<QString>{b});
  EXPECT_TRUE(avant.nonCalcules.isEmpty());
  ASSERT_EQ(avant.document.blocs.size(), 3u);
  EXPECT_TRUE(std::get<BlocTexte>(avant.document.blocs[2]).note);

  QCoro::waitFor(e.resultatsPrets());
  EXPECT_GE(notes.size(), 1) << "the arrival notifies";
  ASSERT_NE(analyse.garde(e.gardes()[1].recette), nullptr);
  const RapportCompose apres = composer();
  EXPECT_TRUE(apres.enCours.isEmpty());
  ASSERT_EQ(apres.document.blocs.size(), 4u);
  EXPECT_TRUE(std::get<BlocTableau>(apres.document.blocs[1]).titre.startsWith("Tab"));
  EXPECT_TRUE(std::get<BlocTableau>(apres.document.blocs[3]).titre.startsWith("Tab"));
  EXPECT_EQ(analyse.resultat()->genre, GenreResultat::tri) << "the analysis shows its own choice still";
  (void)a;
}

}  // namespace
}  // namespace tessamuro
