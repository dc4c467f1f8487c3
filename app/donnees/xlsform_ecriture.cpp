// Writing a questionnaire as an XLSForm workbook: one survey row per question
// (a field-list group per grid), its answer lists and scale points in the
// choices sheet, and the title and reference language in the settings.
#include "donnees/xlsform.h"

#include "donnees/export_classeur.h"
#include "donnees/plan_export.h"

#include <QHash>
#include <QRegularExpression>

#include <array>

namespace tessamuro::xlsform {

namespace {

using Ligne = QList<CelluleClasseur>;

// An empty text becomes a blank cell (`std::monostate`) and not a cell holding an empty string.
CelluleClasseur cellule(const QString& texte) {
  if (texte.isEmpty()) return std::monostate{};
  return texte;
}

// A value of a relevant expression as an XPath literal. XPath has no escape
// inside quotes: a code holding an apostrophe goes between double quotes.
QString litteral(const QString& code) {
  // Single quotes are the normal case, so `oui` gives `'oui'`; a code such as `l'eau` falls to the
  // next line and gives `"l'eau"`.
  if (!code.contains(u'\'')) return u'\'' + code + u'\'';
  if (!code.contains(u'"')) return u'"' + code + u'"';
  // With both kinds of quote present, the code is cut at its apostrophes, each piece goes between
  // single quotes, and the apostrophes come back as separate `"'"` arguments. The code `a'b"c`
  // gives `concat('a', "'", 'b"c')`.
  QStringList morceaux;
  for (const auto& partie : code.split(u'\'')) morceaux << u'\'' + partie + u'\'';
  return QStringLiteral("concat(%1)").arg(morceaux.join(QStringLiteral(", \"'\", ")));
}

// Builds the workbook by appending to two row lists side by side: a question adds its rows to
// `survey_` and, when it has answers or scale points, the list they refer to in `choix_`. The
// lists only grow, so an instance serves for one call of `ecrire`. The questionnaire is held by
// reference and must outlive the instance.
class Ecrivain {
 public:
  Ecrivain(const Questionnaire& q, const std::function<QString(const QString&)>& nomLangue)
      : q_(q), nomLangue_(nomLangue) {
    // `langues_` is never empty after this line: each text column exists once per entry, and
    // `reglages` takes its front without a test.
    langues_ = q.langues.isEmpty() ? QStringList{QStringLiteral("fr")} : q.langues;
    // All the questions are indexed before any row is written, so `expression` and `nomQuestion`
    // find a number whatever the order of the rows.
    for (const auto& p : q.questionsPlacees()) noms_.insert(p.question->id, p);
  }

  QByteArray ecrire() {
    // The header rows go in first, and every later row has to follow their column order, as cells
    // are placed by position alone.
    survey_.push_back(entetesSurvey());
    choix_.push_back(entetesChoix());
    // Introduction and consent precede the first group because the reader accepts them only while
    // no question has been added; the name "introduction" is also one that `noteLue` looks for.
    if (aUnTexte(q_.introduction))
      survey_.push_back(ligne(QStringLiteral("note"), QStringLiteral("introduction"), q_.introduction));
    if (aUnTexte(q_.consentement))
      survey_.push_back(ligne(QStringLiteral("acknowledge"), QStringLiteral("consentement"), q_.consentement));
    for (std::size_t p = 0; p < q_.sections.size(); ++p) {
      const Section& s = q_.sections[p];
      // An empty section writes no group, but the names of the others come from `p`, the position
      // among all sections, so they don't shift when one is left out.
      if (s.questions.empty()) continue;
      survey_.push_back(ligne(QStringLiteral("begin_group"),
                              QStringLiteral("section_") + Questionnaire::lettreSection(static_cast<int>(p)).toLower(),
                              s.titre));
      for (const Question& question : s.questions) ecrireQuestion(question);
      survey_.push_back(ligne(QStringLiteral("end_group"), {}, {}));
    }
    return exportation::ecrireClasseur(
        {{QStringLiteral("survey"), survey_}, {QStringLiteral("choices"), choix_}, {QStringLiteral("settings"), reglages()}});
  }

 private:
  // The survey columns after the texts: required, relevant, constraint,
  // appearance, parameters.
  using Fin = std::array<QString, 5>;

  QString nomDe(const QString& code) const { return nomLangue_ ? nomLangue_(code) : code; }

  // One language gives the bare header, "label"; with several, each gets its own, as in
  // "label::Français (fr)". The code in brackets is what `codeLangue` picks out again on reading,
  // whatever name `nomLangue_` supplies.
  QList<CelluleClasseur> entetesLangues(const QString& base) const {
    QList<CelluleClasseur> r;
    for (const auto& l : langues_)
      r.push_back(langues_.size() == 1 ? base : QStringLiteral("%1::%2 (%3)").arg(base, nomDe(l), l));
    return r;
  }

  // The order here is a contract with `ligne`: type, name, labels, hints, notes, then the five
  // cells of `Fin`. A column added in one place must be added at the same rank in the other.
  Ligne entetesSurvey() const {
    Ligne r{QStringLiteral("type"), QStringLiteral("name")};
    r += entetesLangues(QStringLiteral("label"));
    r += entetesLangues(QStringLiteral("hint"));
    r += entetesLangues(QStringLiteral("tessamuro_note"));
    r += Ligne{QStringLiteral("required"), QStringLiteral("relevant"), QStringLiteral("constraint"),
               QStringLiteral("appearance"), QStringLiteral("parameters")};
    return r;
  }

  // `liste` and `points` fill these columns by position. `points` stops after the labels, since a
  // scale point has neither of the two marks.
  Ligne entetesChoix() const {
    Ligne r{QStringLiteral("list_name"), QStringLiteral("name")};
    r += entetesLangues(QStringLiteral("label"));
    r += Ligne{QStringLiteral("tessamuro_non_reponse"), QStringLiteral("tessamuro_autre")};
    return r;
  }

  // One cell per language even when the text is empty; leaving one out would shift all the columns
  // to its right.
  Ligne textes(const CarteLangues& c) const {
    Ligne r;
    for (const auto& l : langues_) r.push_back(cellule(c.texte(l).trimmed()));
    return r;
  }

  static bool aUnTexte(const CarteLangues& c) {
    return std::any_of(c.begin(), c.end(), [](const auto& e) { return !e.second.trimmed().isEmpty(); });
  }

  // A survey row: type, name, labels, hints, notes, then the five last columns.
  Ligne ligne(const QString& type, const QString& nom, const CarteLangues& label,
              const CarteLangues& consigne = {}, const CarteLangues& note = {},
              Fin fin = {}) const {
    Ligne r{cellule(type), cellule(nom)};
    r += textes(label);
    r += textes(consigne);
    r += textes(note);
    for (const auto& f : fin) r.push_back(cellule(f));
    return r;
  }

  // The name comes from the question's number, so it is the same in its own row, in its list names
  // and in the conditions that refer to it.
  QString nomQuestion(const QString& id) const {
    return QStringLiteral("q%1").arg(noms_.value(id).numero);
  }

  // Gives an empty string, hence a blank cell, when there is no condition or when the question it
  // refers to isn't in the questionnaire.
  QString expression(const Question& q) const {
    if (!q.condition) return {};
    const auto it = noms_.constFind(q.condition->question);
    if (it == noms_.constEnd()) return {};
    const QString nom = QStringLiteral("q%1").arg(it->numero);
    // The code gets the same treatment as in `liste`; otherwise a code with a space would be
    // compared with a choice name that has an underscore.
    const QString code = sansEspace(q.condition->code);
    const QString& type = it->question->type;
    // These two types hold several codes in one answer, so an equality would test the whole
    // answer; `selected` tests for one code among them.
    if (type == u"choix_multiple" || type == u"classement") {
      const QString s = QStringLiteral("selected(${%1}, %2)").arg(nom, litteral(code));
      return q.condition->egal ? s : QStringLiteral("not(%1)").arg(s);
    }
    // Only a plain numeral compared with a number question goes unquoted, as in `${q2} = 18`.
    // Everything else is quoted, including a choice code that looks like a number: `${q2} = '18'`.
    static const QRegularExpression nombre(QStringLiteral(R"(^-?\d+(\.\d+)?$)"));
    const QString valeur = type == u"nombre" && nombre.match(code).hasMatch() ? code : litteral(code);
    return QStringLiteral("${%1} %2 %3").arg(nom, q.condition->egal ? QStringLiteral("=") : QStringLiteral("!="), valeur);
  }

  void liste(const QString& nom, const std::vector<ReponseProposee>& reponses) {
    for (const auto& r : reponses) {
      Ligne l{nom, cellule(sansEspace(r.code))};
      l += textes(r.libelle);
      l.push_back(r.nonReponse ? CelluleClasseur(QStringLiteral("yes")) : std::monostate{});
      l.push_back(r.autre ? CelluleClasseur(QStringLiteral("yes")) : std::monostate{});
      choix_.push_back(std::move(l));
    }
  }

  // Writes one choice per whole value, both bounds included. For 1 to 5 with "Pas du tout" as the
  // lower label, the rows read "1 - Pas du tout", "2", "3" and so on; `sansCode` takes the prefix
  // off again on reading.
  void points(const QString& nom, const Question& q) {
    const auto [min, max] = q.bornesEchelle();
    for (qint64 v = min; v <= max; ++v) {
      Ligne l{nom, QString::number(v)};
      for (const auto& langue : langues_) {
        const CarteLangues* fin = v == min ? &q.etiquetteMin : v == max ? &q.etiquetteMax : nullptr;
        const QString etiquette = fin ? fin->texte(langue).trimmed() : QString();
        l.push_back(etiquette.isEmpty() ? QString::number(v) : QStringLiteral("%1 - %2").arg(v).arg(etiquette));
      }
      choix_.push_back(std::move(l));
    }
  }

  // For a minimum of 0 and a maximum of 120 this gives ". >= 0 and . <= 120", a form that
  // `Lecteur::nombre` can parse. With neither bound the result is empty.
  static QString bornes(const Question& q) {
    QStringList parties;
    if (q.minimum) parties << QStringLiteral(". >= ") + exportation::ecrireNombre(*q.minimum);
    if (q.maximum) parties << QStringLiteral(". <= ") + exportation::ecrireNombre(*q.maximum);
    return parties.join(QStringLiteral(" and "));
  }

  void ecrireQuestion(const Question& q) {
    const QString nom = nomQuestion(q.id);
    const QString requisTexte = q.obligatoire ? QStringLiteral("yes") : QString();
    const QString pertinenceTexte = expression(q);
    const QString aleatoire = q.ordreAleatoire ? QStringLiteral("randomize=true") : QString();
    // Covers the types that fit in one row; the grid and the "_autre" row call `ligne` themselves
    // because their names, labels or flags differ from the question's.
    const auto simple = [&](const QString& type, const QString& app = {}, const QString& contr = {},
                            const QString& param = {}) {
      survey_.push_back(ligne(type, nom, q.texte, q.consigne, q.note,
                              Fin{requisTexte, pertinenceTexte, contr, app, param}));
    };
    const QString& t = q.type;
    if (t == u"choix_unique" || t == u"choix_multiple" || t == u"classement") {
      const QString type = t == u"choix_unique" ? QStringLiteral("select_one")
                           : t == u"choix_multiple" ? QStringLiteral("select_multiple")
                                                    : QStringLiteral("rank");
      // Each question writes a list of its own, named after it ("liste_q3"), so two questions with
      // different answers can't collide in the choices sheet.
      simple(type + QStringLiteral(" liste_") + nom, {}, {}, aleatoire);
      liste(QStringLiteral("liste_") + nom, q.reponses);
      // The free text of the "other" answer becomes a row of its own, "q3_autre", shown when that
      // answer is chosen. The reader recognises the suffix together with this condition and marks
      // the answer again in place of adding a question.
      if (const auto autre = q.reponseAutre()) {
        const QString code = sansEspace(autre->code);
        const QString rel = t == u"choix_unique"
                                ? QStringLiteral("${%1} = %2").arg(nom, litteral(code))
                                : QStringLiteral("selected(${%1}, %2)").arg(nom, litteral(code));
        survey_.push_back(ligne(QStringLiteral("text"), nom + QStringLiteral("_autre"), autre->libelle, {}, {},
                                Fin{QString(), rel, QString(), QString(), QString()}));
      }
    } else if (t == u"echelle") {
      // The "likert" appearance is what lets the reader tell a scale from an ordinary single
      // choice; `echelleLikert` then takes the bounds from the first and last points.
      simple(QStringLiteral("select_one echelle_") + nom, QStringLiteral("likert"));
      points(QStringLiteral("echelle_") + nom, q);
    } else if (t == u"tableau") {
      // A grid is a field-list group: a "label" row carrying the hint and note, then one
      // "list-nolabel" row per line. All of them must use the same list, or `grille` won't fold
      // them back. The condition sits on the group and the required flag on the lines.
      const QString type = QStringLiteral("select_one liste_") + nom;
      survey_.push_back(ligne(QStringLiteral("begin_group"), nom, q.texte, {}, {},
                              Fin{QString(), pertinenceTexte, QString(), QStringLiteral("field-list"), QString()}));
      survey_.push_back(ligne(type, nom + QStringLiteral("_entete"), q.texte, q.consigne, q.note,
                              Fin{QString(), QString(), QString(), QStringLiteral("label"), QString()}));
      // The line's code is prefixed with the question's name, which keeps names distinct between
      // grids; `grille` strips the prefix.
      for (const auto& l : q.lignes)
        survey_.push_back(ligne(type, nom + u'_' + sansEspace(l.code), l.libelle, {}, {},
                                Fin{requisTexte, QString(), QString(), QStringLiteral("list-nolabel"), QString()}));
      survey_.push_back(ligne(QStringLiteral("end_group"), {}, {}));
      liste(QStringLiteral("liste_") + nom, q.reponses);
    } else if (t == u"nombre") {
      simple(QStringLiteral("decimal"), {}, bornes(q));
    } else if (t == u"texte_long") {
      simple(QStringLiteral("text"), QStringLiteral("multiline"));
    } else if (t == u"date") {
      simple(QStringLiteral("date"));
    } else if (t == u"heure") {
      simple(QStringLiteral("time"));
    } else if (t == u"gps") {
      simple(QStringLiteral("geopoint"));
    } else if (t == u"photo") {
      simple(QStringLiteral("image"));
    } else if (t == u"signature") {
      simple(QStringLiteral("image"), QStringLiteral("signature"));
    } else if (t == u"audio") {
      simple(QStringLiteral("audio"));
    } else {
      // Short text ends up here, as does any type not named above, so no question is lost from the
      // sheet.
      simple(QStringLiteral("text"));
    }
  }

  QList<Ligne> reglages() const {
    Ligne entetes{QStringLiteral("form_title"), QStringLiteral("form_id")};
    const QString titre = modele::lireTexte(q_.titre, langues_.front()).trimmed();
    // A blank title shows as "Questionnaire", while the identifier is computed from the blank text
    // itself and is then "questionnaire_".
    Ligne valeurs{titre.isEmpty() ? QStringLiteral("Questionnaire") : titre, identifiant(titre)};
    // The default matters only where there are several languages to choose from. It is written in
    // the form used by the column headers so that the two match.
    if (langues_.size() >= 2) {
      entetes.push_back(QStringLiteral("default_language"));
      valeurs.push_back(QStringLiteral("%1 (%2)").arg(nomDe(langues_.front()), langues_.front()));
    }
    return {entetes, valeurs};
  }

  const Questionnaire& q_;
  std::function<QString(const QString&)> nomLangue_;
  QStringList langues_;
  QHash<QString, QuestionPlacee> noms_;
  QList<Ligne> survey_, choix_;
};

}  // namespace

// Used for codes in the choices sheet and in the conditions alike, which keeps them equal: " très
// bon " gives "très_bon" in both.
QString sansEspace(const QString& texte) {
  static const QRegularExpression blancs(QStringLiteral("\\s+"));
  return texte.trimmed().replace(blancs, QStringLiteral("_"));
}

QString identifiant(const QString& texte) {
  // The two strings are paired by index, so they must keep the same length and order.
  static const QString accents = QStringLiteral("àâäáãåçéèêëíìîïñóòôöõúùûüýÿ");
  static const QString simples = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyy");
  const QString bas = texte.trimmed().toLower();
  QString r;
  for (qsizetype i = 0; i < bas.size(); ++i) {
    QChar c = bas[i];
    // A character outside the basic plane takes two `QChar`s; both are consumed here so that
    // neither half is examined alone.
    if (c.isHighSurrogate() && i + 1 < bas.size() && bas[i + 1].isLowSurrogate()) {
      ++i;  // one character, never a letter kept
      r += u'_';
      continue;
    }
    if (const auto k = accents.indexOf(c); k >= 0) c = simples[k];
    r += ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) ? c : QChar(u'_');
  }
  // "santé & éducation" is "sante___education" at this point; the run shrinks to one underscore.
  // At most one can then remain at each end, which is why removing a single character is enough.
  static const QRegularExpression tirets(QStringLiteral("_+"));
  r.replace(tirets, QStringLiteral("_"));
  if (r.startsWith(u'_')) r.remove(0, 1);
  if (r.endsWith(u'_')) r.chop(1);
  // The identifier must not be empty or begin with a digit: "2024 bilan" gives
  // "questionnaire_2024_bilan".
  if (r.isEmpty() || r.front().isDigit()) r.prepend(QStringLiteral("questionnaire_"));
  return r;
}

QByteArray questionnaireEnXlsform(const Questionnaire& questionnaire,
                                  const std::function<QString(const QString&)>& nomLangue) {
  return Ecrivain(questionnaire, nomLangue).ecrire();
}

}  // namespace tessamuro::xlsform
