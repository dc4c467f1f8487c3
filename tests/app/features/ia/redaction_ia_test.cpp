// The text builders of AI writing: the instruction of a report part chosen
// by keywords, composed blocks as plain text, and the facts of a project
// (study kind, questionnaire outline held to 120 lines, sampling plan,
// interviews received).
#include "features/ia/redaction_ia.h"

#include "echantillon/plan.h"
#include "projet/fichier_projet.h"
#include "questionnaire/modele.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tessamuro {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The rows below compare only a beginning and this ending, so the closing is held once. It opens
// with a full stop because it is glued straight onto the description.
const QString finConsigne =
    u(". Elle doit s’accorder avec les autres parties du document données dans le contexte, sans les répéter. "
      "Longueur : celle qu’on attend de cette partie dans un travail scientifique.");

TEST(ConsignePartieRapport, DescriptionParMotsCles) {
  const struct {
    const char* id;
    // The id and the title both count in the choice. "Abstract" is recognised under the neutral id
    // "x", while "Méthodologie" gets its own description only when the id is "methodologie".
    const char* titre;
    // The flag changes the wording only where tables matter: "Annexe" gives "en commentant les
    // tableaux" with true and "cohérent avec le reste du document" with false.
    bool resultats;
    // Only a prefix of the description, compared character by character. The straight ' and the
    // typographic ’ both occur in these texts and are not interchangeable.
    const char* debutDescription;
  } cas[] = {
      {"resume", "Résumé", false, "le résumé de tout le document"},
      {"x", "Abstract", false, "le résumé de tout le document"},
      {"introduction", "Introduction", false, "l'introduction : contexte du sujet"},
      {"contexte", "Contexte", false, "le contexte de l'étude"},
      {"methodologie", "Méthodologie", false, "la méthodologie : type d'étude"},
      // "méthodologie" holds none of "methodo", "méthode", "methode": it falls to the later rows.
      {"p1", "Méthodologie", false, "le texte de cette partie, cohérent"},
      {"discussion", "Discussion", false, "la discussion : interprétation"},
      {"conclusion", "Conclusion", false, "la conclusion : rappel"},
      {"recommandations", "Recommandations", false, "les recommandations : propositions"},
      {"p2", "Résultats principaux", true, "la présentation des résultats : commente les tableaux"},
      {"p3", "Résultats principaux", false, "la présentation des résultats : aucun tableau n’est encore inséré"},
      {"p4", "Annexe", true, "le texte de cette partie, en commentant les tableaux"},
      {"p5", "Annexe", false, "le texte de cette partie, cohérent avec le reste du document"},
  };
  for (const auto& c : cas) {
    const QString consigne = redaction_ia::consignePartieRapport(c.id, "etude", c.resultats, u(c.titre));
    const QString debut = u("Écris la partie « ") + u(c.titre) + u(" » de un rapport d'étude : ");
    EXPECT_TRUE(consigne.startsWith(debut + u(c.debutDescription))) << consigne.toStdString();
    EXPECT_TRUE(consigne.endsWith(finConsigne)) << c.id;
  }
  // With a known kind, title and flag the whole instruction is fixed, so this one is compared in
  // full, with nothing allowed between the description and the closing.
  const QString libre = redaction_ia::consignePartieRapport("p9", "libre", false, "Annexe");
  EXPECT_EQ(libre, u("Écris la partie « Annexe » de un rapport d'enquête : le texte de cette partie, cohérent avec le "
                     "reste du document") +
                       finConsigne);
  EXPECT_TRUE(redaction_ia::consignePartieRapport("p9", "memoire", false, "A").contains(u(" de un mémoire : ")));
  // A kind that is not recognised falls back to the same wording as "libre", a survey report,
  // instead of giving an empty name.
  EXPECT_TRUE(redaction_ia::consignePartieRapport("p9", "autre", false, "A").contains(u(" de un rapport d'enquête : ")));
}

TEST(TexteDesBlocs, ChaqueGenreDeBloc) {
  // The second field of a text block marks a note. The note and the text made of spaces must both
  // vanish without leaving an empty line, and so must the empty title and source of the second
  // table.
  const std::vector<Bloc> blocs{
      BlocTitre{"1. Résultats", 1, "resultats"},
      BlocTexte{"Un paragraphe.", false},
      BlocTexte{"Une note.", true},
      BlocTexte{"   ", false},
      BlocTableau{"Tableau 1. Zone", {"Zone", "Effectif"}, {{"Nord", "4"}, {"Sud", "8"}}, "Source : E", false},
      BlocTableau{"", {"a", "b"}, {{"1", "2"}}, "", false},
      BlocFigure{"Figure 1. Âge", Dessin{}},
      BlocTitre{"1.1. Détail", 2, "detail"},
  };
  // Cells are joined with " | " and each row takes one line. The later title gets a blank line
  // before it, while the title that starts the text gets none.
  EXPECT_EQ(redaction_ia::texteDesBlocs(blocs),
            u("1. Résultats\nUn paragraphe.\nTableau 1. Zone\nZone | Effectif\nNord | 4\nSud | 8\nSource : E\n"
              "a | b\n1 | 2\nFigure : Figure 1. Âge\n\n1.1. Détail"));
  EXPECT_EQ(redaction_ia::texteDesBlocs({}), "");
  // A list holding nothing but a note gives the same empty string as an empty list.
  EXPECT_EQ(redaction_ia::texteDesBlocs({BlocTexte{"Note", true}}), "");
}

class FaitsProjet : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath("faits.tessamuro");
    // The file is created and closed at once. Each test then reaches it again through its path, so
    // the facts are read from what was really saved.
    FichierProjet::creer(chemin_, "Faits").fermer();
  }
  QString faits(const QString& nom = "Enquête") {
    QString r;
    // The result leaves the lambda through the captured string, because the project is available
    // only inside the call.
    FichierProjet::avec(chemin_, [&](FichierProjet& f) { r = redaction_ia::faitsDuProjet(f, nom); });
    return r;
  }
  // The directory is removed with its content when the fixture is destroyed, so each test starts
  // from a new project file.
  QTemporaryDir dossier_;
  QString chemin_;
};

// Blocks with nothing to say are left out altogether: a new project gives its name line and no
// empty headings.
TEST_F(FaitsProjet, ProjetVide) { EXPECT_EQ(faits(), u("Projet : Enquête")); }

TEST_F(FaitsProjet, QuestionnairePlanEtCollecte) {
  FichierProjet::avec(chemin_, [&](FichierProjet& f) {
    f.definirInfo("genre_etude", "quantitatif");
    Questionnaire q;
    // French is preferred although English comes first in the map, and the spaces around the text
    // are trimmed. The introduction has no French text, so its English one is used.
    q.titre = CarteLangues{{"en", "Title"}, {"fr", "  Santé  "}};
    q.introduction = CarteLangues{{"en", "Hello"}};
    Section s;
    s.titre = CarteLangues{{"fr", "Foyer"}};
    // 130 questions go past the limit of 120 outline lines. Only the first has another type, which
    // shows that the type is written question by question.
    for (int i = 1; i <= 130; ++i) {
      Question question;
      question.type = i == 1 ? "nombre" : "choix_unique";
      question.texte = CarteLangues{{"fr", QStringLiteral("Question %1").arg(i)}};
      s.questions.push_back(question);
    }
    q.sections.push_back(s);
    f.enregistrerQuestionnaire(q);
    PlanEchantillon p;
    p.technique = Technique::aleatoireSimple;
    // The decimals show the rounding: 12345.6 must be written 12346. Below, the shares 0.95 and
    // 0.05 become "95 %" and "5.0 %".
    p.population = 12345.6;
    p.taille = 400;
    p.niveau = 0.95;
    p.marge = 0.05;
    p.strates = {Strate{"A", 10}, Strate{"B", 20}};
    p.justification = "  Liste des ménages.  ";
    plan::enregistrerPlan(f, p);
    // An empty consent means that none was recorded, and such an interview still counts as
    // received. Only an explicit false makes a refusal.
    const struct { const char* enqueteur; const char* debut; bool termine; std::optional<bool> consentement; } lignes[] = {
        {"Awa", "2026-03-02T09:00:00Z", true, std::nullopt},
        {"Bakary", "2026-03-05T10:00:00Z", true, true},
        {"Awa", "2026-03-04T08:00:00Z", true, std::nullopt},
        {"Chloé", "2026-03-01T08:00:00Z", true, false},   // a refusal: not counted, not dated
        {"Driss", "2026-02-01T08:00:00Z", false, std::nullopt},  // unfinished: left out
    };
    for (const auto& l : lignes) {
      const Repondant r = f.ajouterRepondant("t", "saisie");
      // The start is overwritten with a fixed date, so the period in the expected text does not
      // depend on the day the test runs.
      f.modifierRepondant(r.id, "enqueteur = ?, debut = ?", {QString::fromUtf8(l.enqueteur), QString(l.debut)});
      if (l.consentement) f.definirConsentement(r.id, *l.consentement);
      if (l.termine) f.terminerEntretien(r.id);
    }
  });
  // Blocks are separated by a blank line, so this split is valid only as long as no block holds a
  // blank line itself.
  const QStringList blocs = faits().split("\n\n");
  // The checks below index up to blocs[6], so a wrong count has to stop the test here.
  ASSERT_EQ(blocs.size(), 7) << faits().toStdString();
  EXPECT_EQ(blocs[0], u("Projet : Enquête"));
  EXPECT_EQ(blocs[1], u("Genre d'étude : quantitatif"));
  EXPECT_EQ(blocs[2], u("Titre du questionnaire : Santé"));
  EXPECT_EQ(blocs[3], u("Présentation du questionnaire : Hello"));
  const QStringList outline = blocs[4].split('\n');
  // The header counts 130 questions; the section line and 119 questions make 120 lines.
  EXPECT_EQ(outline.value(0), u("Questionnaire (130 questions) :"));
  // 121 is the header plus the 120 lines allowed, so the header is not part of the limit. One line
  // goes to the section, which leaves 119 questions.
  EXPECT_EQ(outline.size(), 121);
  EXPECT_EQ(outline.value(1), u("Section : Foyer"));
  EXPECT_EQ(outline.value(2), u("Q1. Question 1 (nombre)"));
  EXPECT_EQ(outline.last(), u("Q119. Question 119 (choix_unique)"));
  EXPECT_EQ(blocs[5], u("Plan d'échantillonnage :\nTechnique d'échantillonnage : aleatoireSimple\nPopulation : 12346\n"
                        "Taille d'échantillon retenue : 400\nNiveau de confiance : 95 %, marge : 5.0 %\nStrates : 2\n"
                        "Justification du recrutement : Liste des ménages."));
  // Awa twice and Bakary once make 3 interviews and 2 distinct interviewers. The refusal of 1
  // March and the unfinished interview of 1 February do not move the start of the period, which
  // stays at 2 March.
  EXPECT_EQ(blocs[6], u("Collecte : 3 entretiens reçus, 1 refus, du 2026-03-02 au 2026-03-05, 2 enquêteurs"));
}

TEST_F(FaitsProjet, PlanSansTechniqueNiLigne) {
  FichierProjet::avec(chemin_, [&](FichierProjet& f) {
    plan::enregistrerPlan(f, PlanEchantillon{});
    const Repondant r = f.ajouterRepondant("t", "saisie");
    // The start is erased on purpose, so that another date has to be found for the collection.
    f.modifierRepondant(r.id, "debut = NULL", {});
    f.terminerEntretien(r.id);
  });
  // A plan without any line gives no block; a dated-by-creation interview still dates the collection.
  const QString texte = faits();
  EXPECT_FALSE(texte.contains(u("Plan d'échantillonnage"))) << texte.toStdString();
  // The text is checked only up to "du " because the date that follows depends on when the test
  // runs.
  EXPECT_TRUE(texte.contains(u("\n\nCollecte : 1 entretiens reçus, du "))) << texte.toStdString();
  // No interviewer was entered, so that part of the sentence is dropped and not written as zero.
  EXPECT_FALSE(texte.contains(u("enquêteurs")));
}

}  // namespace
}  // namespace tessamuro
