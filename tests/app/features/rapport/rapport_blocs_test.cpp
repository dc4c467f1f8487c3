// The composition of a report on a real project with the real engine:
// numbered headings, table and figure numbers across parts, a result that
// cannot be computed (its note, no number, listed), a cited id without saved
// result, a chart type no longer offered, the method-log appendix oldest
// first; no engine; a result still being computed; the names, titles, dates
// and method-log sentences; and the frequency and cross tables of a composed
// report against PSPP's FREQUENCIES and CROSSTABS on the same answers.
#include "features/rapport/rapport_blocs.h"

#include "../../donnees/aides_lecture.h"
#include "../../moteur/tableau_essai.h"
#include "../analyse/projet_analyse.h"
#include "donnees/donnees_textes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

const AppLocalizations& fr() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::French)); }
const AppLocalizations& en() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::English)); }

SectionRapport partie(const char* id, const char* titre, QStringList resultats = {}, bool journal = false, const char* texte = "") {
  return SectionRapport{id, titre, 0, texte, std::move(resultats), journal, false};
}

ActionJournal entree(qint64 id, const char* action, const char* detail, QDateTime date) {
  return ActionJournal{id, date, action, Json::parse(detail), 0};
}

QStringList legendes(const Document& d) {
  QStringList l;
  for (const Bloc& b : d.blocs) {
    if (const auto* t = std::get_if<BlocTitre>(&b)) l << QStringLiteral("# ") + t->texte;
    if (const auto* t = std::get_if<BlocTexte>(&b)) l << (t->note ? QStringLiteral("note: ") : QStringLiteral("texte: ")) + t->texte;
    if (const auto* t = std::get_if<BlocTableau>(&b)) l << QStringLiteral("tableau: ") + t->titre;
    if (const auto* f = std::get_if<BlocFigure>(&b)) l << QStringLiteral("figure: ") + f->titre;
  }
  return l;
}

class Composition : public essais::ProjetAnalyse {
 protected:
  void SetUp() override {
    ProjetAnalyse::SetUp();
    ASSERT_NE(Moteur::natif(), nullptr) << "the engine is built beside the tests";
    donnees_.emplace(chemin_);
  }

  Recette tri(const QString& v) const { return Recette{Analyse::tri, {{"variable", v}}, {}, std::nullopt}; }
  Recette croise() const { return Recette{Analyse::croise, {{"ligne", zone_}, {"colonne", sexe_}}, {}, std::nullopt}; }

  rapport_blocs::Composition composition(Rapport r, QList<Garde> gardes, QList<ActionJournal> journal = {}) const {
    const Tableau& t = *donnees_->tableau();
    return {Atelier(*Moteur::natif(), t, t.vue(donnees_->filtres())),
            QDateTime(QDate(2025, 3, 14), QTime(10, 5)),
            std::move(gardes),
            std::move(journal),
            QStringLiteral("Enquête"),
            std::move(r),
            &t,
            {}};
  }

  std::optional<DonneesEtat> donnees_;
};

TEST_F(Composition, NumerosNotesEtAnnexe) {
  Reglages nuage;
  nuage.type = TypeGraphique::nuage;  // not offered for frequencies
  Reglages titre;
  titre.titre = QStringLiteral("Mon titre");
  const QList<Garde> gardes{{"g1", tri(zone_), {}},          {"g2", tri(sexe_), {}},       {"g3", tri("disparue"), {}},
                            {"g4", croise(), {}},            {"g5", tri(zone_), nuage},    {"g6", tri(sexe_), titre}};
  const Rapport r{"memoire",
                  {partie("a", "Premier", {"g1", "absent", "g2"}, false, "Un *texte*\n\n| x | y |\n|---|---|\n| 1 | 2 |\n- point"),
                   partie("b", "Second", {"g3", "g4", "g5", "g6"}), partie("journal", "Annexe", {}, true)}};
  const QDateTime vieux(QDate(2025, 1, 2), QTime(8, 30)), recent(QDate(2025, 2, 3), QTime(17, 45));
  const QList<ActionJournal> journal{entree(2, "resultat_garde", R"({"nom":"Zone"})", recent),
                                     entree(1, "projet_cree", "{}", vieux)};
  const RapportCompose c = rapport_blocs::composerRapport(fr(), composition(r, gardes, journal));

  EXPECT_EQ(c.document.titre, "Enquête");
  EXPECT_EQ(c.document.sousTitre, "Mémoire ou thèse · 14 mars 2025");
  EXPECT_EQ(c.nonCalcules, QSet<QString>{"g3"});
  EXPECT_TRUE(c.enCours.isEmpty());
  const QString nonCalculable =
      "note: Ce résultat ne peut plus être calculé : une de ses variables a été retirée ou n'a plus assez de réponses.";
  EXPECT_EQ(legendes(c.document),
            (QStringList{"# 1. Premier", "texte: Un *texte*", "tableau: ", "texte: - point", "tableau: Tableau 1. Zone",
                         "tableau: Tableau 2. Sexe", "# 2. Second", nonCalculable,
                         "texte: Aucun lien net entre « Zone » et « Sexe » : les écarts observés peuvent venir du hasard.", "tableau: Tableau 3. Sexe selon Zone",
                         "figure: Figure 1. Zone", "figure: Figure 2. Mon titre", "# Annexe", "tableau: "}))
      << legendes(c.document).join("\n").toStdString();

  // The method log, oldest first, with local dates.
  const auto& annexe = std::get<BlocTableau>(c.document.blocs.back());
  EXPECT_EQ(annexe.entetes, (QStringList{"Traitement", "Date"}));
  ASSERT_EQ(annexe.lignes.size(), 2u);
  EXPECT_EQ(annexe.lignes[0], (QStringList{"Création du projet", "02/01/2025 08:30"}));
  EXPECT_EQ(annexe.lignes[1], (QStringList{"Résultat gardé pour le rapport : Zone", "03/02/2025 17:45"}));
  EXPECT_TRUE(annexe.note.isEmpty());
  EXPECT_FALSE(annexe.total);

  // Headings carry their part's id and level.
  const auto& premier = std::get<BlocTitre>(c.document.blocs.front());
  EXPECT_EQ(premier.id, "a");
  EXPECT_EQ(premier.niveau, 1);
  // The chart saved as a scatter plot (not offered) is drawn as the first type offered.
  const auto& figure = std::get<BlocFigure>(c.document.blocs[10]);
  EXPECT_FALSE(figure.dessin.formes.empty());
  // A frequency table's note is the source line alone.
  const auto& t1 = std::get<BlocTableau>(c.document.blocs[4]);
  EXPECT_EQ(t1.note, "Source : Enquête, n = 12.");
  EXPECT_TRUE(t1.total);
}

TEST_F(Composition, SansMoteurSansJournalEtSousPartie) {
  const QList<Garde> gardes{{"g1", tri(zone_), {}}, {"g2", tri(sexe_), Reglages{}}};
  Rapport r{"libre", {partie("s", "Avant tout", {"g1"}), partie("p", "Partie", {"g2"}), partie("j", "Journal", {}, true)}};
  r.sections[0].niveau = 1;
  rapport_blocs::Composition c = composition(r, gardes);
  c.atelier.reset();
  const RapportCompose sans = rapport_blocs::composerRapport(en(), c);
  EXPECT_EQ(sans.nonCalcules, (QSet<QString>{"g1", "g2"}));
  const QString note =
      "note: This result can no longer be computed: one of its variables was removed or no longer has enough responses.";
  EXPECT_EQ(legendes(sans.document),
            (QStringList{"# 1. Avant tout", note, "# 2. Partie", note, "# Journal", "note: No operation recorded."}));
  EXPECT_EQ(std::get<BlocTitre>(sans.document.blocs[0]).niveau, 2);
  EXPECT_EQ(sans.document.sousTitre, "Free outline · March 14, 2025");
}

TEST_F(Composition, ResultatEnCoursNePrendPasDeNumero) {
  const QList<Garde> gardes{{"g1", tri(zone_), {}}, {"g2", tri(sexe_), {}}};
  rapport_blocs::Composition c = composition(Rapport{"libre", {partie("p", "P", {"g1", "g2"})}}, gardes);
  const Atelier atelier = *c.atelier;
  c.source = [&](const Recette& r) -> ResultatObtenu {
    if (r.roles.value("variable") == zone_) return {std::nullopt, true};
    return {recette::calculer(atelier, r), false};
  };
  const RapportCompose fait = rapport_blocs::composerRapport(fr(), c);
  EXPECT_EQ(fait.enCours, QSet<QString>{"g1"});
  EXPECT_TRUE(fait.nonCalcules.isEmpty());
  EXPECT_EQ(legendes(fait.document),
            (QStringList{"# 1. P", "note: Calcul du résultat en cours…", "tableau: Tableau 1. Sexe"}));
}

TEST(TextesRapport, NomsTitresDatesEtJournal) {
  EXPECT_EQ(rapport_blocs::nomModele(fr(), "etude"), "Rapport d'étude");
  EXPECT_EQ(rapport_blocs::nomModele(en(), "memoire"), "Dissertation or thesis");
  EXPECT_EQ(rapport_blocs::nomModele(en(), "autre"), "Free outline");
  const TitresRapport f = rapport_blocs::titresRapport(fr()), e = rapport_blocs::titresRapport(en());
  EXPECT_EQ(f.journal, "Annexe : journal de méthode");
  EXPECT_EQ(e.journal, "Appendix: method log");
  EXPECT_EQ(e.resume, "Summary");
  EXPECT_EQ(e.contexte, "Background");
  EXPECT_EQ(f.introduction, e.introduction);

  const QDateTime local(QDate(2025, 3, 14), QTime(10, 5));
  EXPECT_EQ(donnees_textes::dateHeure(fr(), local), "14/03/2025 10:05");
  EXPECT_EQ(donnees_textes::dateHeure(en(), local), "3/14/2025 10:05");
  EXPECT_EQ(donnees_textes::dateLongue(fr(), local.date()), "14 mars 2025");
  EXPECT_EQ(donnees_textes::dateLongue(en(), local.date()), "March 14, 2025");
  const QDateTime utc(QDate(2025, 3, 14), QTime(23, 50), Qt::UTC);
  EXPECT_EQ(donnees_textes::dateHeure(fr(), utc), utc.toLocalTime().toString("dd/MM/yyyy HH:mm"));

  const struct {
    const char* action;
    const char* detail;
    const char* fr;
    const char* en;
  } cas[] = {
      {"projet_cree", "{}", "Création du projet", "Project created"},
      {"projet_renomme", "{}", "Projet renommé", "Project renamed"},
      {"questionnaire_publie", R"({"version":3})", "Questionnaire publié (version 3)", "Questionnaire published (version 3)"},
      {"entretiens_recus", "{}", "Entretiens reçus d'un autre appareil", "Interviews received from another device"},
      {"annulation", R"({"action":12})", "Annulation de l'action n° 12", "Undo of operation no. 12"},
      {"resultat_garde", R"({"nom":"Zone"})", "Résultat gardé pour le rapport : Zone", "Result saved for the report: Zone"},
      {"rapport_exporte", R"({"format":"pdf"})", "Autre traitement (rapport_exporte)", "Other operation (rapport_exporte)"},
  };
  for (const auto& c : cas) {
    const ActionJournal a = entree(1, c.action, c.detail, local);
    EXPECT_EQ(rapport_blocs::phraseJournal(fr(), a, nullptr).toStdString(), c.fr);
    EXPECT_EQ(rapport_blocs::phraseJournal(en(), a, nullptr).toStdString(), c.en);
  }
}

// The four data entries take the data history's sentence; a variable is
// named by its display name in the table, else by the stored text.
TEST(TextesRapport, JournalDesDonnees) {
  const Tableau tableau = essais::tableauDe({essais::variable("v1", "nombre", {}, "Âge en années"), essais::variable("v2", "nombre")}, {});
  const QDateTime date(QDate(2025, 3, 14), QTime(10, 5));
  const struct {
    const char* action;
    const char* detail;
    bool table;
    const char* fr;
    const char* en;
  } cas[] = {
      {"import", R"({"fichier":"enquete.csv","lignes":120})", true, "Import d'enquete.csv : 120 lignes", "Import of enquete.csv: 120 rows"},
      {"mesure_choisie", R"({"variable":"v1"})", true, "Type changé : Âge en années", "Type changed: Âge en années"},
      {"mesure_choisie", R"({"variable":"v2"})", true, "Type changé : v2", "Type changed: v2"},
      {"mesure_choisie", R"({"variable":"v1"})", false, "Type changé : v1", "Type changed: v1"},
      {"variable_ajoutee", R"({"genre":"classes","variable":"v1"})", true, "Découpage en classes : Âge en années",
       "Cut into classes: Âge en années"},
      {"variable_corrigee", R"({"variable":"v9"})", true, "Fiche corrigée : v9", "Details edited: v9"},
  };
  for (const auto& c : cas) {
    const ActionJournal a = entree(1, c.action, c.detail, date);
    const Tableau* t = c.table ? &tableau : nullptr;
    EXPECT_EQ(rapport_blocs::phraseJournal(fr(), a, t).toStdString(), c.fr) << c.detail;
    EXPECT_EQ(rapport_blocs::phraseJournal(en(), a, t).toStdString(), c.en) << c.detail;
  }
}

// Sixty answers to two questions, composed as a frequency table and a cross
// table, and given to PSPP as a CSV of the same codes.
TEST(CompositionPspp, FrequencesEtTableauCroise) {
  ASSERT_NE(Moteur::natif(), nullptr);
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath("pspp.tessamuro");
  QString zone, sexe;
  QString csv = QStringLiteral("zone,sexe\n");
  {
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Pspp"));
    const auto m = [](const char* code, const char* libelle) { return Modalite{code, libelle, false}; };
    zone = f.ajouterVariable("zone", "choix_unique", "Zone", {m("1", "Nord"), m("2", "Sud"), m("3", "Est")}).id;
    sexe = f.ajouterVariable("sexe", "choix_unique", "Sexe", {m("1", "Homme"), m("2", "Femme")}).id;
    for (int i = 0; i < 60; ++i) {
      const QString z = QString::number(1 + (i * 7 % 11) % 3), s = QString::number(1 + ((i * i + i / 4) % 5 < 2));
      const Repondant r = f.ajouterRepondant("tablette", "saisie");
      f.definirReponses(r.id, zone, {Json(z.toStdString())});
      f.definirReponses(r.id, sexe, {Json(s.toStdString())});
      f.terminerEntretien(r.id);
      csv += z + "," + s + "\n";
    }
    f.fermer();
  }
  DonneesEtat d(chemin);
  const Tableau& t = *d.tableau();
  const QList<Garde> gardes{{"tri", Recette{Analyse::tri, {{"variable", zone}}, {}, std::nullopt}, {}},
                            {"croise", Recette{Analyse::croise, {{"ligne", zone}, {"colonne", sexe}}, {}, std::nullopt}, {}}};
  const RapportCompose c = rapport_blocs::composerRapport(
      en(), {Atelier(*Moteur::natif(), t, t.vue({})), QDateTime::currentDateTime(), gardes, {}, "E",
             Rapport{"libre", {partie("r", "R", {"tri", "croise"})}}, &t, {}});
  std::vector<BlocTableau> tableaux;
  for (const Bloc& b : c.document.blocs)
    if (const auto* x = std::get_if<BlocTableau>(&b)) tableaux.push_back(*x);
  ASSERT_EQ(tableaux.size(), 2u);

  QFile donnees(dossier.filePath("d.csv")), syntaxe(dossier.filePath("s.sps"));
  ASSERT_TRUE(donnees.open(QIODevice::WriteOnly) && syntaxe.open(QIODevice::WriteOnly));
  donnees.write(csv.toUtf8());
  donnees.close();
  syntaxe.write(("DATA LIST LIST FILE='" + donnees.fileName().toUtf8() + "' SKIP=1 /zone sexe.\n"
                 "FREQUENCIES /VARIABLES=zone.\n"
                 "CROSSTABS /TABLES=zone BY sexe /CELLS=COUNT ROW /STATISTICS=CHISQ.\n"));
  syntaxe.close();
  QProcess pspp;
  pspp.start("pspp", {"-O", "format=csv", "-o", dossier.filePath("sortie.csv"), syntaxe.fileName()});
  if (!pspp.waitForStarted()) GTEST_SKIP() << "pspp not installed";
  ASSERT_TRUE(pspp.waitForFinished(120000));
  QFile sortie(dossier.filePath("sortie.csv"));
  ASSERT_TRUE(sortie.open(QIODevice::ReadOnly));
  const QList<QStringList> lignes = essais::lignesCsv(QString::fromUtf8(sortie.readAll()));
  // PSPP writes ".907" and "42.9%"; the report "0.907" and "42.9".
  const auto sansZero = [](QString x) { return x.startsWith("0.") ? x.mid(1) : x; };

  // FREQUENCIES: one row per code (1.00, 2.00, 3.00) then the total.
  QList<QStringList> frequences;
  for (const QStringList& l : lignes)
    if (l.size() == 6 && (l[0] == "Valid" || l[0].isEmpty()) && l[1].endsWith(".00") && l[3].endsWith("%")) frequences.append(l);
  ASSERT_EQ(frequences.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tableaux[0].lignes[i][1], frequences[i][2]) << i;
    EXPECT_EQ(tableaux[0].lignes[i][2] + "%", frequences[i][3]) << i;
  }
  EXPECT_EQ(tableaux[0].lignes[3], (QStringList{"Total", "60", "100.0"}));

  // CROSSTABS: "Count" then "Row %" per row code; the row total last.
  QList<QStringList> comptes, pourcents;
  for (const QStringList& l : lignes)
    if (l.size() == 6 && l[2] == "Count" && !l[0].startsWith("Total")) comptes.append(l);
    else if (l.size() == 6 && l[2] == "Row %" && !comptes.isEmpty() && pourcents.size() < comptes.size()) pourcents.append(l);
  ASSERT_EQ(comptes.size(), 3);
  ASSERT_EQ(pourcents.size(), 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j)
      EXPECT_EQ(tableaux[1].lignes[i][j + 1], comptes[i][3 + j] + " (" + pourcents[i][3 + j].chopped(1) + ")") << i << "," << j;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tableaux[1].lignes[i][3], comptes[i][5] + " (100.0)");

  // Pearson's chi-square: the statistic (2 decimals), its degrees of freedom and p.
  QStringList khi2;
  for (const QStringList& l : lignes)
    if (!l.isEmpty() && l[0] == "Pearson Chi-Square") khi2 = l;
  ASSERT_EQ(khi2.size(), 4);
  const QRegularExpressionMatch m =
      QRegularExpression("χ² \\((\\d+), n = 60\\) = ([0-9.]+); p = ([0-9.]+)").match(tableaux[1].note);
  ASSERT_TRUE(m.hasMatch()) << tableaux[1].note.toStdString();
  EXPECT_EQ(m.captured(1), khi2[2]);
  EXPECT_EQ(sansZero(m.captured(2)), khi2[1]);
  EXPECT_EQ(sansZero(m.captured(3)), khi2[3]);
}

}  // namespace
}  // namespace tessamuro
