#include "questionnaire/controles.h"

#include "questionnaire/types.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace tessamuro::controles {

namespace {

// Word characters and \b are ASCII only (PCRE's default without UCP), so "où"
// followed by a space ends no whole word; white space takes in the no-break and
// typographic spaces, which PCRE's \s leaves out.
const QString espace = QStringLiteral(
    "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]");
// A digit then digits, spaces, no-break spaces, dots and commas.
const QString nombre = QStringLiteral("(\\d(?:\\d|[.,]|") + espace + QStringLiteral(")*)");

QRegularExpression motif(const QString& texte, bool casseIgnoree) {
  QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
  if (casseIgnoree) options |= QRegularExpression::CaseInsensitiveOption;
  QRegularExpression expression(texte, options);
  expression.optimize();
  return expression;
}

// Built once, at the first use, for the life of the process: the checks run
// after every edit.
struct Motifs {
  QRegularExpression interrogatif = motif(
      QStringLiteral("\\b(et|ou|and|or)") + espace +
          QStringLiteral("+(combien|comment|pourquoi|quel|quelle|quels|quelles|où|quand|qui|est-ce|avez-vous|"
                         "êtes-vous|how|what|why|when|where|which|who|do you|are you)\\b"),
      true);
  QRegularExpression defavorable = motif(
      QStringLiteral("(insatisf|mécontent|pas (du tout )?(satisf|d'accord|content|bon)|mauvais|médiocre|désaccord|"
                     "dissatisf|disagree|poor|bad|unhappy)"),
      true);
  QRegularExpression favorable =
      motif(QStringLiteral("(satisf|d'accord|content|bon|excellent|agree|good|happy)"), true);
  QRegularExpression moinsDe =
      motif(QStringLiteral("(?:moins de|inférieur à|less than|under|<)") + espace + QStringLiteral("*") + nombre, true);
  QRegularExpression plusDe =
      motif(QStringLiteral("(?:plus de|supérieur à|more than|over|>)") + espace + QStringLiteral("*") + nombre, true);
  // "N to M" respects case: "18 A 24" states no range.
  QRegularExpression intervalle = motif(nombre + espace + QStringLiteral("*(?:à|a|-|–|—|to)") + espace +
                                            QStringLiteral("*") + nombre,
                                        false);
  QRegularExpression etPlus = motif(
      nombre + espace + QStringLiteral("*(?:et plus|ou plus|and over|or more|\\+)"), true);
};

const Motifs& motifs() {
  static const Motifs m;
  return m;
}

// Dots and commas are thousands separators, never decimal marks: "1.500" and
// "1 500" are 1500, "2,5" is 25. A run of digits too long for a finite double
// is no number.
std::optional<double> lireNombre(QString texte) {
  static const QRegularExpression separateurs(QStringLiteral("(?:[.,]|") + espace + QStringLiteral(")"));
  texte.remove(separateurs);
  bool ok = false;
  const double valeur = texte.toDouble(&ok);
  if (!ok || !std::isfinite(valeur)) return std::nullopt;
  return valeur;
}

std::optional<qint64> entier(const QString& code) {
  bool ok = false;
  const qint64 n = code.toLongLong(&ok);
  return ok ? std::optional(n) : std::nullopt;
}

void verifierReponses(const Question& q, Question* cible, int numero, const QString& langue,
                      std::vector<PointQualite>& points) {
  QStringList libelles;
  for (const ReponseProposee& r : q.reponses) libelles.append(modele::lireTexte(r.libelle, langue).trimmed());
  const auto nonVides = std::count_if(libelles.begin(), libelles.end(), [](const QString& l) { return !l.isEmpty(); });
  if (nonVides < 2) points.push_back({GenrePoint::tropPeuDeReponses, cible, numero, {}, {}});

  QSet<QString> codes;
  for (const ReponseProposee& r : q.reponses) {
    if (codes.contains(r.code)) {
      points.push_back({GenrePoint::codeEnDouble, cible, numero, r.code, {}});
      break;
    }
    codes.insert(r.code);
  }

  std::vector<std::optional<Tranche>> tranches;
  for (const QString& libelle : libelles) tranches.push_back(tranche(libelle));
  [&] {
    for (size_t i = 0; i < tranches.size(); ++i) {
      for (size_t j = i + 1; j < tranches.size(); ++j) {
        if (!tranches[i] || !tranches[j]) continue;
        if (tranches[i]->haut >= tranches[j]->bas && tranches[j]->haut >= tranches[i]->bas) {
          points.push_back({GenrePoint::tranchesChevauchent, cible, numero, libelles[i], libelles[j]});
          return;
        }
      }
    }
  }();

  if (q.type != QLatin1String("choix_unique")) return;
  int favorables = 0;
  int defavorables = 0;
  for (size_t i = 0; i < q.reponses.size(); ++i) {
    if (q.reponses[i].nonReponse || q.reponses[i].autre) continue;
    // The unfavourable test comes first: "insatisfait" also holds "satisf".
    if (motifs().defavorable.match(libelles[i]).hasMatch())
      ++defavorables;
    else if (motifs().favorable.match(libelles[i]).hasMatch())
      ++favorables;
  }
  if (favorables + defavorables > 1 && favorables != defavorables)
    points.push_back({GenrePoint::echelleDesequilibree, cible, numero, QString::number(favorables),
                      QString::number(defavorables)});
}

}  // namespace

QString nomGenrePoint(GenrePoint genre) {
  switch (genre) {
    case GenrePoint::texteVide: return QStringLiteral("texteVide");
    case GenrePoint::questionDouble: return QStringLiteral("questionDouble");
    case GenrePoint::tropPeuDeReponses: return QStringLiteral("tropPeuDeReponses");
    case GenrePoint::codeEnDouble: return QStringLiteral("codeEnDouble");
    case GenrePoint::tranchesChevauchent: return QStringLiteral("tranchesChevauchent");
    case GenrePoint::echelleDesequilibree: return QStringLiteral("echelleDesequilibree");
    case GenrePoint::filtreIncoherent: return QStringLiteral("filtreIncoherent");
  }
  return {};
}

std::optional<GenrePoint> genrePointDepuisNom(const QString& nom) {
  for (int i = 0; i <= int(GenrePoint::filtreIncoherent); ++i)
    if (nomGenrePoint(GenrePoint(i)) == nom) return GenrePoint(i);
  return std::nullopt;
}

QString cleIgnoree(const PointQualite& point) {
  return nomGenrePoint(point.genre) + QLatin1Char(':') + (point.question ? point.question->id : QString());
}

bool poseDeuxQuestions(const QString& texte) {
  if (texte.count(QLatin1Char('?')) >= 2) return true;
  return motifs().interrogatif.match(texte).hasMatch();
}

std::optional<Tranche> tranche(const QString& libelle) {
  const Motifs& m = motifs();
  if (const auto r = m.moinsDe.match(libelle); r.hasMatch()) {
    const auto n = lireNombre(r.captured(1));
    if (!n) return std::nullopt;
    return Tranche{.haut = *n - 0.5};
  }
  if (const auto r = m.plusDe.match(libelle); r.hasMatch()) {
    const auto n = lireNombre(r.captured(1));
    if (!n) return std::nullopt;
    return Tranche{.bas = *n + 0.5};
  }
  if (const auto r = m.intervalle.match(libelle); r.hasMatch()) {
    const auto n = lireNombre(r.captured(1));
    const auto mx = lireNombre(r.captured(2));
    if (!n || !mx || *n > *mx) return std::nullopt;
    return Tranche{.bas = *n, .haut = *mx};
  }
  if (const auto r = m.etPlus.match(libelle); r.hasMatch()) {
    const auto n = lireNombre(r.captured(1));
    if (!n) return std::nullopt;
    return Tranche{.bas = *n};
  }
  return std::nullopt;
}

std::vector<PointQualite> controler(Questionnaire& questionnaire) {
  const QString langue = questionnaire.langueReference();
  const std::vector<QuestionPlacee> placees = questionnaire.questionsPlacees();
  // A later question with the same identifier replaces an earlier one.
  QHash<QString, const QuestionPlacee*> parId;
  for (const QuestionPlacee& p : placees) parId.insert(p.question->id, &p);

  std::vector<PointQualite> points;
  for (const QuestionPlacee& placee : placees) {
    // The questionnaire is ours to change: the points lead to its questions.
    Question* q = const_cast<Question*>(placee.question);
    const int n = placee.numero;
    const QString texte = modele::lireTexte(q->texte, langue).trimmed();
    if (texte.isEmpty())
      points.push_back({GenrePoint::texteVide, q, n, {}, {}});
    else if (poseDeuxQuestions(texte))
      points.push_back({GenrePoint::questionDouble, q, n, {}, {}});

    if (q->aDesReponses()) verifierReponses(*q, q, n, langue, points);

    if (q->condition) {
      const QuestionPlacee* source = parId.value(q->condition->question);
      const bool coherent = source && source->numero < n && types::estChoix(source->question->type) &&
                            std::any_of(source->question->reponses.begin(), source->question->reponses.end(),
                                        [&](const ReponseProposee& r) { return r.code == q->condition->code; });
      if (!coherent) points.push_back({GenrePoint::filtreIncoherent, q, n, {}, {}});
    }
  }
  return points;
}

bool corriger(const PointQualite& point) {
  if (!point.question) return false;
  Question& q = *point.question;
  switch (point.genre) {
    case GenrePoint::codeEnDouble: {
      qint64 prochain = 1;
      for (const ReponseProposee& r : q.reponses)
        if (const auto n = entier(r.code); n && *n < std::numeric_limits<qint64>::max())
          prochain = std::max(prochain, *n + 1);
      QSet<QString> vus;
      bool change = false;
      for (ReponseProposee& r : q.reponses) {
        if (vus.contains(r.code)) {
          while (vus.contains(QString::number(prochain))) ++prochain;
          r.code = QString::number(prochain++);
          change = true;
        }
        vus.insert(r.code);
      }
      return change;
    }
    case GenrePoint::filtreIncoherent: {
      const bool avait = q.condition.has_value();
      q.condition.reset();
      return avait;
    }
    default:
      return false;
  }
}

}  // namespace tessamuro::controles
