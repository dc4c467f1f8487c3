#include "moteur/analyse_textes.h"

#include <QLocale>

#include <cmath>

namespace tessamuro::analyse_textes {

namespace {

QLocale localeDe(const AppLocalizations& m) { return QLocale(m.francais() ? QLocale::French : QLocale::English); }

// A number of a reply map: an integer or a real; anything else is none.
std::optional<double> nombreDe(const Json* valeur) {
  if (!valeur || !valeur->is_number()) return std::nullopt;
  return valeur->get<double>();
}

std::optional<double> nombreDe(const Json& objet, std::string_view cle) {
  return nombreDe(json_souple::valeur(objet, cle));
}

std::optional<double> nombreDans(const Json& objet, std::string_view sousObjet, std::string_view cle) {
  const Json* interieur = json_souple::valeur(objet, sousObjet);
  if (!interieur || !interieur->is_object()) return std::nullopt;
  return nombreDe(*interieur, cle);
}

}  // namespace

QString nb(const AppLocalizations& m, std::optional<double> valeur, int decimales) {
  if (!valeur || !std::isfinite(*valeur)) return QString();
  const QLocale locale = localeDe(m);
  const QString texte = locale.toString(*valeur, 'f', decimales);
  if (*valeur < 0) {
    // A small negative value rounds to a zero that would keep its sign.
    const QString zero = locale.toString(0.0, 'f', decimales);
    if (texte == locale.negativeSign() + zero || texte == locale.toString(-0.0, 'f', decimales)) return zero;
  }
  return texte;
}

QString entier(const AppLocalizations& m, std::optional<double> valeur) {
  if (!valeur || !std::isfinite(*valeur)) return QString();
  return nb(m, valeur, *valeur == std::round(*valeur) ? 0 : 1);
}

QString pct(const AppLocalizations& m, std::optional<double> valeur) {
  if (!valeur || !std::isfinite(*valeur)) return QString();
  return nb(m, valeur, 1) + (m.francais() ? QStringLiteral(" %") : QStringLiteral("%"));
}

QString intervalle(const AppLocalizations& m, const Json& intervalle) {
  if (!intervalle.is_array() || intervalle.size() != 2 || !intervalle[0].is_number() || !intervalle[1].is_number())
    return QString();
  const QString a = nb(m, intervalle[0].get<double>()), b = nb(m, intervalle[1].get<double>());
  return m.francais() ? QStringLiteral("de %1 à %2").arg(a, b) : QStringLiteral("%1 to %2").arg(a, b);
}

QString ecrireP(const AppLocalizations& m, std::optional<double> p) {
  if (!p) return QString();
  if (std::isfinite(*p) && *p < 0.001) return QStringLiteral("p < ") + nb(m, 0.001, 3);
  return QStringLiteral("p = ") + nb(m, p, 3);
}

std::optional<double> pDuTest(const Json& test) {
  if (json_souple::texte(test, "methode") == QLatin1String("fisher")) return nombreDans(test, "fisher", "p");
  return nombreDe(test, "p");
}

QString force(const AppLocalizations& m, double coefficient) {
  const double a = std::fabs(coefficient);
  if (a < 0.1) return m.texte(QStringLiteral("très faible"), QStringLiteral("very weak"));
  if (a < 0.3) return m.texte(QStringLiteral("faible"), QStringLiteral("weak"));
  if (a < 0.5) return m.texte(QStringLiteral("moyen"), QStringLiteral("moderate"));
  return m.texte(QStringLiteral("fort"), QStringLiteral("strong"));
}

QString nomCoefficient(const AppLocalizations& m, const QString& methode) {
  if (methode == QLatin1String("spearman"))
    return m.texte(QStringLiteral("rho de Spearman"), QStringLiteral("Spearman's rho"));
  if (methode == QLatin1String("kendall"))
    return m.texte(QStringLiteral("tau de Kendall"), QStringLiteral("Kendall's tau"));
  return m.texte(QStringLiteral("r de Pearson"), QStringLiteral("Pearson's r"));
}

QString nomTest(const AppLocalizations& m, const QString& methode) {
  struct Nom {
    const char* code;
    const char* francais;
    const char* anglais;
  };
  static constexpr Nom noms[] = {
      {"fisher", "Test exact de Fisher", "Fisher's exact test"},
      {"student", "Test t de Student", "Student's t-test"},
      {"welch", "Test t de Welch", "Welch's t-test"},
      {"mann_whitney", "Test de Mann-Whitney", "Mann-Whitney test"},
      {"anova", "Analyse de variance (ANOVA)", "Analysis of variance (ANOVA)"},
      {"anova_welch", "ANOVA de Welch", "Welch's ANOVA"},
      {"kruskal_wallis", "Test de Kruskal-Wallis", "Kruskal-Wallis test"},
  };
  for (const Nom& n : noms)
    if (methode == QLatin1String(n.code)) return m.texte(QString::fromUtf8(n.francais), QString::fromUtf8(n.anglais));
  return m.texte(QStringLiteral("Khi-deux d'indépendance"), QStringLiteral("Chi-square test of independence"));
}

QString nomTestApparie(const AppLocalizations& m, const QString& methode) {
  if (methode == QLatin1String("t_apparie"))
    return m.texte(QStringLiteral("Test t apparié"), QStringLiteral("Paired t-test"));
  if (methode == QLatin1String("wilcoxon_signe"))
    return m.texte(QStringLiteral("Test de Wilcoxon signé"), QStringLiteral("Wilcoxon signed-rank test"));
  if (methode == QLatin1String("friedman"))
    return m.texte(QStringLiteral("Test de Friedman"), QStringLiteral("Friedman test"));
  if (methode == QLatin1String("mcnemar"))
    return m.texte(QStringLiteral("Test de McNemar"), QStringLiteral("McNemar test"));
  return m.texte(QStringLiteral("Q de Cochran"), QStringLiteral("Cochran's Q"));
}

QString nomPaires(const AppLocalizations& m, const QString& methode) {
  if (methode == QLatin1String("games_howell"))
    return m.texte(QStringLiteral("Comparaisons deux à deux (Games-Howell)"),
                   QStringLiteral("Pairwise comparisons (Games-Howell)"));
  if (methode == QLatin1String("dunn_holm"))
    return m.texte(QStringLiteral("Comparaisons deux à deux (Dunn, correction de Holm)"),
                   QStringLiteral("Pairwise comparisons (Dunn, Holm correction)"));
  return m.texte(QStringLiteral("Comparaisons deux à deux (Tukey)"), QStringLiteral("Pairwise comparisons (Tukey)"));
}

namespace {

struct TexteAnalyse {
  const char* nomFrancais;
  const char* nomAnglais;
  const char* aideFrancais;
  const char* aideAnglais;
};

// In the order of Analyse.
constexpr TexteAnalyse textesAnalyses[] = {
    {"Tri à plat", "Frequencies", "Aucune variable de ce projet ne se prête à un tri à plat.",
     "No variable in this project suits a frequency table."},
    {"Tableau croisé", "Crosstab", "Choisissez une variable en ligne et une variable en colonne.",
     "Choose a row variable and a column variable."},
    {"Moyennes", "Means", "Choisissez une variable numérique et la variable qui forme les groupes.",
     "Choose a numeric variable and the variable that forms the groups."},
    {"Corrélations", "Correlations", "Choisissez au moins deux variables numériques ou ordinales.",
     "Choose at least two numeric or ordinal variables."},
    {"Fiabilité d'une échelle", "Scale reliability", "Choisissez au moins deux items de la même échelle.",
     "Choose at least two items of the same scale."},
    {"Expliquer", "Explain", "Choisissez la variable à expliquer, puis celles qui l'expliquent.",
     "Choose the variable to explain, then the variables that explain it."},
    {"Résumer", "Summarise", "Au moins deux variables : des nombres (ACP) ou des questions à modalités (AFC, ACM).",
     "At least two variables: numbers (PCA) or categorical questions (CA, MCA)."},
    {"Groupes", "Groups", "Choisissez au moins deux nombres ou échelles, puis le nombre de groupes.",
     "Choose at least two numbers or scales, then the number of groups."},
    {"Mesures répétées", "Repeated measures",
     "Choisissez au moins deux mesures prises sur les mêmes personnes (avant et après, plusieurs notes, plusieurs "
     "oui/non).",
     "Choose at least two measures taken on the same people (before and after, several scores, several yes/no)."},
};
static_assert(std::size(textesAnalyses) == static_cast<std::size_t>(Analyse::apparies) + 1);

}  // namespace

QString nomAnalyse(const AppLocalizations& m, Analyse analyse) {
  const TexteAnalyse& t = textesAnalyses[static_cast<std::size_t>(analyse)];
  return m.texte(QString::fromUtf8(t.nomFrancais), QString::fromUtf8(t.nomAnglais));
}

QString aideAnalyse(const AppLocalizations& m, Analyse analyse) {
  const TexteAnalyse& t = textesAnalyses[static_cast<std::size_t>(analyse)];
  return m.texte(QString::fromUtf8(t.aideFrancais), QString::fromUtf8(t.aideAnglais));
}

QString ligneTest(const AppLocalizations& m, const Json& test, std::optional<double> n) {
  const QString P = ecrireP(m, nombreDe(test, "p"));
  const QString S = nb(m, nombreDe(test, "statistique"));
  const QString E = nb(m, nombreDans(test, "effet", "valeur"));
  const QString D = entier(m, nombreDe(test, "ddl"));
  const QString D2 = entier(m, nombreDe(test, "ddl2"));
  const QString N = entier(m, n);
  const QString V = nb(m, nombreDe(test, "v_cramer"));
  const QString PF = ecrireP(m, nombreDans(test, "fisher", "p"));
  const QString U = entier(m, nombreDe(test, "statistique"));
  // French sets a space before ";" and ":", English does not.
  const QString pv = m.francais() ? QStringLiteral(" ; ") : QStringLiteral("; ");
  const QString methode = json_souple::texte(test, "methode");
  if (methode == QLatin1String("khi2"))
    return QStringLiteral("χ² (") + D + QStringLiteral(", n = ") + N + QStringLiteral(") = ") + S + pv + P + pv +
           m.texte(QStringLiteral("V de Cramér = "), QStringLiteral("Cramér's V = ")) + V;
  if (methode == QLatin1String("fisher"))
    return m.texte(QStringLiteral("Test exact de Fisher : "), QStringLiteral("Fisher's exact test: ")) + PF + pv +
           m.texte(QStringLiteral("V de Cramér = "), QStringLiteral("Cramér's V = ")) + V;
  if (methode == QLatin1String("student") || methode == QLatin1String("welch"))
    return QStringLiteral("t (") + D + QStringLiteral(") = ") + S + pv + P + pv +
           m.texte(QStringLiteral("d de Cohen = "), QStringLiteral("Cohen's d = ")) + E;
  if (methode == QLatin1String("mann_whitney"))
    return QStringLiteral("U = ") + U + pv + P + pv +
           m.texte(QStringLiteral("corrélation de rangs = "), QStringLiteral("rank correlation = ")) + E;
  if (methode == QLatin1String("kruskal_wallis"))
    return QStringLiteral("H (") + D + QStringLiteral(") = ") + S + pv + P + pv +
           m.texte(QStringLiteral("epsilon carré = "), QStringLiteral("epsilon squared = ")) + E;
  return QStringLiteral("F (") + D + QStringLiteral(", ") + D2 + QStringLiteral(") = ") + S + pv + P + pv +
         m.texte(QStringLiteral("êta carré = "), QStringLiteral("eta squared = ")) + E;
}

QString messageMoteur(const AppLocalizations& m, const QString& code) {
  if (code == QLatin1String("donnees_vides"))
    return m.texte(QStringLiteral("Aucune réponse à analyser pour ces variables."),
                   QStringLiteral("No responses to analyse for these variables."));
  if (code == QLatin1String("effectif_insuffisant"))
    return m.texte(QStringLiteral("Trop peu de réponses pour ce calcul."),
                   QStringLiteral("Too few responses for this calculation."));
  if (code == QLatin1String("calcul_impossible") || code == QLatin1String("valeur_non_finie"))
    return m.texte(
        QStringLiteral("Ce calcul n'est pas possible avec ces variables : leurs valeurs ne varient pas assez."),
        QStringLiteral("This calculation is not possible with these variables: their values do not vary enough."));
  if (code == QLatin1String("melange"))
    return m.texte(
        QStringLiteral("Des nombres et des questions à modalités ne se résument pas ensemble. Choisissez soit des "
                       "nombres et des échelles, soit des questions à modalités."),
        QStringLiteral("Numbers and questions with categories cannot be summarised together. Choose either numbers and "
                       "scales, or questions with categories."));
  if (code == QLatin1String("reponse_deux_modalites"))
    return m.texte(
        QStringLiteral("La variable à expliquer doit être un nombre, ou n'avoir que deux modalités. Regroupez ses "
                       "modalités pour n'en garder que deux."),
        QStringLiteral("The variable to explain must be a number, or have only two categories. Group its categories to "
                       "keep only two."));
  if (code == QLatin1String("melange_apparies"))
    return m.texte(
        QStringLiteral("Des oui/non et des nombres ne se comparent pas ensemble. Choisissez soit des nombres et des "
                       "échelles, soit des questions oui/non."),
        QStringLiteral("Yes/no questions and numbers cannot be compared together. Choose either numbers and scales, or "
                       "yes/no questions."));
  return m.texte(QStringLiteral("Le calcul a échoué. Réessayez avec d'autres variables."),
                 QStringLiteral("The calculation failed. Try other variables."));
}

}  // namespace tessamuro::analyse_textes
