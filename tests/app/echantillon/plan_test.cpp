// The sampling plan stored in a project: the default plan, every key read
// leniently, the written element checked by jq, the saves and what they log,
// copies, and what reaches the caller.
#include "echantillon/plan.h"
#include "projet/fichier_projet.h"
#include "questionnaire/modalite.h"
#include "projet/variable.h"
#include "systeme/json_souple.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

// Tests the sampling plan from stored JSON to plan object and back. Small JSON texts are parsed
// and read leniently into plans, which are then compared field by field, written out again and
// examined with jq, copied with changes, or saved into temporary projects. The save tests compare
// the history before and after, along with the stored element and the expected number of answers,
// and end with a save that fails halfway.
PlanEchantillon lu(const char* json) { return PlanEchantillon::lire(Json::parse(json)); }

TEST(Plan, ClesLuesUneAUne) {
  const PlanEchantillon defaut;
  EXPECT_FALSE(defaut.technique);
  EXPECT_EQ(defaut.niveau, 0.95);
  EXPECT_EQ(defaut.marge, 0.05);
  EXPECT_EQ(defaut.proportion, 0.5);
  EXPECT_EQ(defaut.nonReponse, 0);
  EXPECT_EQ(defaut.rho, 0.05);
  EXPECT_EQ(lu("{}"), defaut);
  EXPECT_EQ(lu(R"({"technique": "inconnue"})"), defaut);

  // Every scalar here differs from its default, so a key read into the wrong field or ignored
  // would show.
  const PlanEchantillon complet = lu(R"({"technique": "stratifie", "population": 25000, "niveau": 0.99, "marge": 0.03,
      "proportion": 0.4, "non_reponse": 0.1, "taille_grappe": 12.0, "rho": 0.02, "taille": 384,
      "strates": [{"nom": "Nord", "taille": 1500.0}], "quotas": {"variable": "v1", "cibles": {"2": 30, "1": 20}},
      "ponderation": {"variable": "v2", "parts": {"1": 0.48, "2": 0.52}, "source": "RGPH 2021", "plafond": 3.0},
      "justification": "Liste complète"})");
  EXPECT_EQ(complet.technique, Technique::stratifie);
  EXPECT_EQ(complet.population, 25000.0);
  EXPECT_EQ(complet.niveau, 0.99);
  EXPECT_EQ(complet.marge, 0.03);
  EXPECT_EQ(complet.proportion, 0.4);
  EXPECT_EQ(complet.nonReponse, 0.1);
  EXPECT_EQ(complet.tailleGrappe, 12.0);
  EXPECT_EQ(complet.rho, 0.02);
  EXPECT_EQ(complet.taille, 384);
  EXPECT_EQ(complet.strates, (QList<Strate>{{QStringLiteral("Nord"), 1500}}));
  // Targets in stored order.
  EXPECT_EQ(complet.quotas, (Quotas{QStringLiteral("v1"), {{QStringLiteral("2"), 30}, {QStringLiteral("1"), 20}}}));
  EXPECT_EQ(complet.ponderation, (Ponderation{QStringLiteral("v2"), {{QStringLiteral("1"), 0.48}, {QStringLiteral("2"), 0.52}},
                                              QStringLiteral("RGPH 2021"), 3.0}));
  EXPECT_EQ(complet.justification, QStringLiteral("Liste complète"));

  // Fractions are cut towards zero, so -12.7 gives -12 and not -13.
  EXPECT_EQ(lu(R"({"taille": 12.7})").taille, 12);
  EXPECT_EQ(lu(R"({"taille": -12.7})").taille, -12);
  EXPECT_FALSE(lu(R"({"taille": null})").taille);
  // A number too large for a 64-bit integer gives no size at all; converting it directly would be
  // undefined.
  EXPECT_FALSE(lu(R"({"taille": 1e300})").taille);
  EXPECT_FALSE(lu(R"({"taille": 18446744073709551615})").taille);  // past what an integer holds, not wrapped
  // A stratum needs both a text name and a numeric size. Bad entries are dropped one by one
  // without losing the good ones.
  EXPECT_EQ(lu(R"({"strates": [{"nom": "A", "taille": 1200}, {"nom": "B"}, 7, {"nom": 3, "taille": 5}]})").strates,
            (QList<Strate>{{QStringLiteral("A"), 1200}}));
  EXPECT_TRUE(lu(R"({"strates": {"nom": "A", "taille": 1}})").strates.isEmpty());
  // Targets follow the same rule as the size: 7.9 becomes 7, and the text value is dropped alone.
  EXPECT_EQ(lu(R"({"quotas": {"variable": "v", "cibles": {"1": 20, "2": "x", "3": 7.9}}})").quotas->cibles,
            (QList<QPair<QString, qint64>>{{QStringLiteral("1"), 20}, {QStringLiteral("3"), 7}}));
  // Without a text variable and a set of targets there are no quotas at all, rather than
  // half-filled ones. The weighting likewise needs its parts.
  EXPECT_FALSE(lu(R"({"quotas": {"variable": "v"}})").quotas);
  EXPECT_FALSE(lu(R"({"quotas": {"variable": 3, "cibles": {}}})").quotas);
  EXPECT_FALSE(lu(R"({"ponderation": {"variable": "v", "source": "x"}})").ponderation);
  const auto sansPlafond = lu(R"({"ponderation": {"variable": "v", "parts": {"1": 0.5, "2": "?"}, "plafond": null}})").ponderation;
  // Stops the test here if the weighting is absent, since the lines below dereference it.
  ASSERT_TRUE(sansPlafond);
  EXPECT_FALSE(sansPlafond->plafond);
  EXPECT_EQ(sansPlafond->source, QString());
  EXPECT_EQ(sansPlafond->parts.size(), 1);

  // Values of the wrong type take their key's default.
  const PlanEchantillon mal = lu(R"({"technique": 3, "population": "beaucoup", "niveau": "haut", "marge": null,
      "rho": [1], "taille": "12", "justification": 4, "ponderation": {"variable": "v", "parts": {}, "source": 5, "plafond": "x"}})");
  EXPECT_EQ(mal.technique, std::nullopt);
  EXPECT_EQ(mal.population, std::nullopt);
  EXPECT_EQ(mal.niveau, 0.95);
  EXPECT_EQ(mal.marge, 0.05);
  EXPECT_EQ(mal.rho, 0.05);
  EXPECT_EQ(mal.taille, std::nullopt);
  EXPECT_EQ(mal.justification, QString());
  // An empty set of parts still counts as a weighting, so there is a value to dereference; only
  // its source and cap fall back.
  EXPECT_EQ(mal.ponderation->source, QString());
  EXPECT_EQ(mal.ponderation->plafond, std::nullopt);
}

TEST(Plan, TechniquesProbabilistes) {
  const struct { const char* nom; bool probabiliste; } cas[] = {
      {"aleatoireSimple", true}, {"systematique", true}, {"stratifie", true},     {"grappes", true},
      {"plusieursDegres", true}, {"quotas", false},      {"bouleDeNeige", false}, {"convenance", false},
      {"choixRaisonne", false},  {"volontaires", false}, {"itineraires", false},
  };
  for (const auto& c : cas) {
    const auto t = plan::techniqueStockee(QString::fromLatin1(c.nom));
    ASSERT_TRUE(t) << c.nom;
    EXPECT_EQ(plan::probabiliste(*t), c.probabiliste) << c.nom;
    // Stored names must convert both ways, otherwise a saved technique would not be found on the
    // next read.
    EXPECT_EQ(plan::nomStocke(*t), QString::fromLatin1(c.nom));
  }
  // The lookup is case-sensitive.
  EXPECT_FALSE(plan::techniqueStockee(QStringLiteral("Stratifie")));
}

TEST(Plan, LuDansLeProjet) {
  QTemporaryDir dossier;
  FichierProjet f = FichierProjet::creer(dossier.filePath(QStringLiteral("p.tessamuro")), QStringLiteral("Plan"));
  // A project in which no plan was saved reads as the default plan, without an error.
  EXPECT_EQ(plan::lirePlan(f), PlanEchantillon{});
  f.enregistrerElement(Json{{"technique", "quotas"}, {"taille", 200}}, QStringLiteral("plan_echantillon"),
                       QStringLiteral("plan_echantillon"));
  const PlanEchantillon p = plan::lirePlan(f);
  EXPECT_EQ(p.technique, Technique::quotas);
  EXPECT_EQ(p.taille, 200);
  // An element that is no JSON object is the file's damage: the caller hears of it.
  f.base().executer(QStringLiteral("UPDATE element SET contenu = '[' WHERE id = 'plan_echantillon'"));
  EXPECT_THROW(plan::lirePlan(f), ErreurProjet);
}

// What jq makes of a text: its filter's compact output.
QString jq(const QString& filtre, const QString& texte) {
  QProcess p;
  // Needs jq on the PATH. With -c, each result takes one line.
  p.start(QStringLiteral("jq"), {QStringLiteral("-c"), filtre});
  p.write(texte.toUtf8());
  // Signals the end of the input. Without it jq would keep waiting for more, and the wait below
  // has no time limit.
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished(-1));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // Only the outer whitespace goes; a filter with several results keeps the line breaks between
  // them.
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(Plan, ElementEcrit) {
  const PlanEchantillon defaut;
  const QString texteDefaut = json_souple::versTexte(defaut.versJson());
  // keys_unsorted reports the keys as written, where keys would sort them and hide a change of
  // order. Absent quotas and weighting are left out altogether, while other absent values are
  // written as null.
  EXPECT_EQ(jq(QStringLiteral("keys_unsorted"), texteDefaut),
            R"(["technique","population","niveau","marge","proportion","non_reponse","taille_grappe","rho","taille","strates","justification"])");
  EXPECT_EQ(jq(QStringLiteral("."), texteDefaut),
            R"({"technique":null,"population":null,"niveau":0.95,"marge":0.05,"proportion":0.5,"non_reponse":0,"taille_grappe":null,"rho":0.05,"taille":null,"strates":[],"justification":""})");
  // jq 1.6 prints 0.0 as 0: the fractional part is checked on the text itself.
  EXPECT_TRUE(texteDefaut.contains(QStringLiteral("\"non_reponse\":0.0,")));

  // Deliberately untidy input: the size 384.9 is cut to 384, the target 20.5 to 20, and the strata
  // without a size or that are no object disappear. What is written below is therefore the cleaned
  // plan, not the original text.
  const PlanEchantillon complet = lu(R"({"technique": "stratifie", "population": 25000, "taille_grappe": 12,
      "taille": 384.9, "strates": [{"nom": "Nord", "taille": 1500}, {"nom": "Sud"}, 4, {"nom": "Est", "taille": 1200}],
      "quotas": {"variable": "v1", "cibles": {"2": 30, "1": 20.5}},
      "ponderation": {"variable": "v2", "parts": {"1": 48, "2": 52}, "source": "RGPH", "plafond": 3},
      "justification": "Liste"})");
  const QString texte = json_souple::versTexte(complet.versJson());
  EXPECT_EQ(jq(QStringLiteral("keys_unsorted"), texte),
            R"(["technique","population","niveau","marge","proportion","non_reponse","taille_grappe","rho","taille","strates","quotas","ponderation","justification"])");
  // The commas separate three filters, hence three output lines: one array with the keys of both
  // strata, then the quotas, then the weighting.
  EXPECT_EQ(jq(QStringLiteral("[.strates[] | keys_unsorted], (.quotas | keys_unsorted), (.ponderation | keys_unsorted)"), texte),
            "[[\"nom\",\"taille\"],[\"nom\",\"taille\"]]\n[\"variable\",\"cibles\"]\n"
            "[\"variable\",\"parts\",\"source\",\"plafond\"]");
  // Checks number types on the raw text. Population, cluster size, strata sizes, parts and cap
  // keep a fractional part even when given as whole numbers, while the sample size and the targets
  // are written as integers.
  for (const char* attendu : {R"({"nom":"Nord","taille":1500.0})", R"({"nom":"Est","taille":1200.0})",
                              R"("population":25000.0)", R"("taille_grappe":12.0)", R"("taille":384,)",
                              R"("cibles":{"2":30,"1":20})", R"("parts":{"1":48.0,"2":52.0})", R"("plafond":3.0)"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << " in " << texte.toStdString();
  // The cleaning happened on the first read, so a second one changes nothing.
  EXPECT_EQ(PlanEchantillon::lire(complet.versJson()), complet);
}

TEST(Plan, Copie) {
  const PlanEchantillon p = lu(R"({"technique": "grappes", "population": 900, "taille_grappe": 10, "taille": 80,
      "quotas": {"variable": "v", "cibles": {"1": 2}}, "ponderation": {"variable": "w", "parts": {"1": 1}},
      "justification": "J"})");
  EXPECT_EQ(p.copier({}), p);
  // An empty field keeps, an empty value clears the optional fields.
  const PlanEchantillon vide = p.copier({.technique = std::optional<Technique>{}, .population = std::optional<double>{},
                                         .tailleGrappe = std::optional<double>{}, .taille = std::optional<qint64>{},
                                         .quotas = std::optional<Quotas>{}, .ponderation = std::optional<Ponderation>{}});
  // Clearing the six optional fields leaves a default plan plus the justification, since the other
  // fields of p were at their defaults.
  EXPECT_EQ(vide, PlanEchantillon{}.copier({.justification = QStringLiteral("J")}));
  // Population, quotas and justification are not named here and must come through unchanged, as
  // checked below.
  const PlanEchantillon change = p.copier({.technique = Technique::stratifie, .niveau = 0.99, .marge = 0.03,
                                           .proportion = 0.3, .nonReponse = 0.1, .rho = 0.2, .taille = qint64(12),
                                           .strates = QList<Strate>{{QStringLiteral("A"), 3}}});
  EXPECT_EQ(change.technique, Technique::stratifie);
  EXPECT_EQ(change.population, 900.0);
  EXPECT_EQ(change.niveau, 0.99);
  EXPECT_EQ(change.marge, 0.03);
  EXPECT_EQ(change.proportion, 0.3);
  EXPECT_EQ(change.nonReponse, 0.1);
  EXPECT_EQ(change.rho, 0.2);
  EXPECT_EQ(change.taille, 12);
  EXPECT_EQ(change.strates.size(), 1);
  EXPECT_EQ(change.quotas, p.quotas);
  EXPECT_EQ(change.justification, QStringLiteral("J"));
}

TEST(Plan, ModalitesUtiles) {
  const Modalite oui{QStringLiteral("1"), QStringLiteral("Oui"), false};
  const Modalite nsp{QStringLiteral("9"), QStringLiteral("NSP"), true};
  const Modalite non{QStringLiteral("2"), QStringLiteral("Non"), false};
  Variable v;
  // The modality flagged true is removed from between the two others, whose order is kept. When
  // all are flagged the result is an empty list.
  v.modalites = {oui, nsp, non};
  EXPECT_EQ(plan::modalitesUtiles(v), (QList<Modalite>{oui, non}));
  v.modalites = {nsp, nsp};
  EXPECT_TRUE(plan::modalitesUtiles(v).isEmpty());
}

// The method-log entries after the first `avant`, oldest first, as compact JSON.
QStringList entreesDepuis(FichierProjet& f, qsizetype avant) {
  QList<ActionJournal> h = f.historique();
  QStringList entrees;
  // New entries lie at the front of the history, the latest at index 0. With 5 entries and avant
  // at 3, this visits index 1, then 0.
  for (qsizetype i = h.size() - avant - 1; i >= 0; --i)
    entrees.append(h[i].action + QLatin1Char(' ') + json_souple::versTexte(h[i].detail));
  return entrees;
}

TEST(Plan, Enregistrement) {
  // Only changes to the technique, quotas or weighting are logged, in that order when several
  // change; a new size alone logs nothing. The technique's entry holds the old and new values, the
  // other two only the new state, with every key null after a removal. Reordered targets count as
  // a change.
  const struct {
    const char* nom;
    const char* ancien;  // stored before, or nullptr for none
    const char* nouveau;
    QStringList journal;
    // The expected number of answers after the save, as text: the plan's size, or 0 when it has
    // none.
    const char* attendues;
  } cas[] = {
      {"default plan unchanged", nullptr, "{}", {}, "0"},
      {"stored plan unchanged", R"({"technique": "quotas", "quotas": {"variable": "v", "cibles": {"1": 2}}})",
       R"({"technique": "quotas", "quotas": {"variable": "v", "cibles": {"1": 2}}})", {}, "0"},
      {"technique chosen", nullptr, R"({"technique": "stratifie"})",
       {R"(technique_echantillonnage {"avant":null,"apres":"stratifie"})"}, "0"},
      {"technique removed", R"({"technique": "grappes"})", "{}",
       {R"(technique_echantillonnage {"avant":"grappes","apres":null})"}, "0"},
      {"quotas reordered", R"({"quotas": {"variable": "v", "cibles": {"2": 30, "1": 20}}})",
       R"({"quotas": {"variable": "v", "cibles": {"1": 20, "2": 30}}})", {R"(quotas {"variable":"v","cibles":{"1":20,"2":30}})"},
       "0"},
      {"quotas on another variable", R"({"quotas": {"variable": "v", "cibles": {"1": 20}}})",
       R"({"quotas": {"variable": "w", "cibles": {"1": 20}}})", {R"(quotas {"variable":"w","cibles":{"1":20}})"}, "0"},
      {"quotas removed", R"({"quotas": {"variable": "v", "cibles": {"1": 20}}})", "{}",
       {R"(quotas {"variable":null,"cibles":null})"}, "0"},
      {"weighting removed", R"({"ponderation": {"variable": "v", "parts": {"1": 0.4}}})", "{}",
       {R"(ponderation {"variable":null,"parts":null,"source":null,"plafond":null})"}, "0"},
      {"weighting source changed", R"({"ponderation": {"variable": "v", "parts": {"1": 0.4}}})",
       R"({"ponderation": {"variable": "v", "parts": {"1": 0.4}, "source": "RGPH", "plafond": 4}})",
       {R"(ponderation {"variable":"v","parts":{"1":0.4},"source":"RGPH","plafond":4.0})"}, "0"},
      {"target", nullptr, R"({"taille": 384})", {}, "384"},
      {"everything", nullptr,
       R"({"technique": "quotas", "taille": 50, "quotas": {"variable": "v", "cibles": {"1": 20}},
           "ponderation": {"variable": "v", "parts": {"1": 0.5}}})",
       {R"(technique_echantillonnage {"avant":null,"apres":"quotas"})", R"(quotas {"variable":"v","cibles":{"1":20}})",
        R"(ponderation {"variable":"v","parts":{"1":0.5},"source":"","plafond":null})"},
       "50"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // A new project for each case, so that no plan or history carries over from the previous one.
    QTemporaryDir dossier;
    FichierProjet f = FichierProjet::creer(dossier.filePath(QStringLiteral("p.tessamuro")), QStringLiteral("Plan"));
    // The earlier plan goes through the same save and may log entries of its own. The history is
    // therefore counted after it, which leaves only the second save to compare.
    if (c.ancien) plan::enregistrerPlan(f, lu(c.ancien));
    const qsizetype avant = f.historique().size();
    const PlanEchantillon nouveau = lu(c.nouveau);
    plan::enregistrerPlan(f, nouveau);
    EXPECT_EQ(entreesDepuis(f, avant), c.journal);
    // Also guards the dereference on the next line.
    ASSERT_TRUE(f.element(QStringLiteral("plan_echantillon")));  // written on every save
    // Compared with the plan written out again, not with the case's text, which may lack keys or
    // hold whole numbers where the plan writes decimals.
    EXPECT_EQ(*f.element(QStringLiteral("plan_echantillon")), nouveau.versJson());
    EXPECT_EQ(f.info(QStringLiteral("reponses_attendues")), QString::fromUtf8(c.attendues));
  }
}

TEST(Plan, EnregistrementAnnuleEnBloc) {
  // The expected answers are the last write: when it fails, the element and
  // the log entries written before it in the same save are undone too.
  QTemporaryDir dossier;
  FichierProjet f = FichierProjet::creer(dossier.filePath(QStringLiteral("p.tessamuro")), QStringLiteral("Plan"));
  // Gives the project a plan to fall back to and a stored answer count of 0. The trigger below
  // fires on an update, so that row has to exist already.
  plan::enregistrerPlan(f, lu(R"({"technique": "grappes"})"));
  const qsizetype avant = f.historique().size();
  // A temporary trigger belongs to the connection that creates it, so it must be set through the
  // project's own. ABORT undoes only the failing statement and leaves the transaction open;
  // undoing the element and the log entry takes a rollback of the whole save.
  f.base().executer(QStringLiteral("CREATE TEMP TRIGGER refus BEFORE UPDATE ON projet "
                                   "WHEN NEW.cle = 'reponses_attendues' BEGIN SELECT RAISE(ABORT, 'refus'); END"));
  EXPECT_THROW(plan::enregistrerPlan(f, lu(R"({"technique": "stratifie", "taille": 384})")), ErreurProjet);
  EXPECT_EQ(plan::lirePlan(f).technique, Technique::grappes);
  // The change from grappes to stratifie would have added a log entry, so an equal count shows
  // that it was withdrawn.
  EXPECT_EQ(f.historique().size(), avant);
  EXPECT_EQ(f.info(QStringLiteral("reponses_attendues")), QStringLiteral("0"));
}

}  // namespace
}  // namespace tessamuro
