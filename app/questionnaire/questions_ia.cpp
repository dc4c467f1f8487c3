#include "questionnaire/questions_ia.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <optional>

namespace tessamuro::questions_ia {

namespace js = json_souple;

namespace {

// A value's text; null is no text.
QString texteBrut(const Json& v) { return v.is_null() ? QString() : js::enTexte(v); }

// The text of a value in the reference language: no fall-back to French,
// the first translation stands in for a missing one.
QString texteDe(const Json& v, const QString& langue) {
  if (!v.is_object()) return texteBrut(v);
  if (const Json* t = js::valeur(v, js::utf8(langue))) return texteBrut(*t);
  return v.empty() ? QString() : texteBrut(v.begin().value());
}

QString cleDeComparaison(const Json& question, const QString& langue) {
  const Json* texte = js::valeur(question, "texte");
  return texte ? texteDe(*texte, langue).trimmed().toLower() : QString();
}

// A text given bare (not as a language map), which the questionnaire reader
// would drop, as a map of the reference language.
Json enCarte(const Json& v, const QString& langue) {
  if (v.is_string() || v.is_number() || v.is_boolean()) return Json{{js::utf8(langue), js::utf8(js::enTexte(v))}};
  return v;
}

// A text brought into the reference language: a map without it keeps only
// its first text, under that language.
Json dansLaLangue(const Json& v, const QString& langue) {
  if (v.is_object() && !v.empty() && !v.contains(js::utf8(langue)))
    return Json{{js::utf8(langue), v.begin().value()}};
  return enCarte(v, langue);
}

std::optional<double> lireNombre(const Json& v) {
  double d = 0;
  if (v.is_number()) d = v.get<double>();
  else if (v.is_string()) {
    bool ok = false;
    d = js::depuisUtf8(v.get_ref<const std::string&>()).trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// Letters A to Z and a to z, digits, "_" and "-" stay; every other character
// (a surrogate pair is one) becomes "_".
QString identifiantSur(const QString& brut) {
  QString r;
  r.reserve(brut.size());
  for (qsizetype i = 0; i < brut.size(); ++i) {
    const char16_t u = brut[i].unicode();
    const bool garde = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
                       u == '-';
    if (garde) {
      r += QChar(u);
      continue;
    }
    if (brut[i].isHighSurrogate() && i + 1 < brut.size() && brut[i + 1].isLowSurrogate()) ++i;
    r += QLatin1Char('_');
  }
  return r.isEmpty() ? QStringLiteral("q") : r;
}

QString libre(const QString& base, const QString& suffixe, const QSet<QString>& utilises) {
  if (!utilises.contains(base)) return base;
  for (int n = 1;; ++n) {
    const QString candidat = base + suffixe + QString::number(n);
    if (!utilises.contains(candidat)) return candidat;
  }
}

// The object entries of a list, each with its label ("libelle") passed
// through `libelle`.
template <typename F>
Json entreesAvecLibelle(const Json& liste, F libelle) {
  Json r = Json::array();
  for (const Json& e : liste) {
    if (!e.is_object()) continue;
    Json copie = e;
    if (copie.contains("libelle")) copie["libelle"] = libelle(copie["libelle"]);
    r.push_back(std::move(copie));
  }
  return r;
}

// The proposed question as the questionnaire will hold it, under its new
// identifier; the condition is settled once every question is placed.
Json copieAjoutee(const Json& proposee, const QString& id, const QString& langue) {
  Json c = proposee;
  c["id"] = js::utf8(id);
  for (const char* cle : {"texte", "consigne", "note", "etiquette_min", "etiquette_max"})
    if (c.contains(cle)) c[cle] = dansLaLangue(c[cle], langue);
  for (const char* cle : {"reponses", "lignes"}) {
    if (!c.contains(cle)) continue;
    if (!c[cle].is_array()) {
      c.erase(cle);
      continue;
    }
    // Answers come into the reference language; rows keep their labels.
    c[cle] = cle == std::string_view("reponses")
                 ? entreesAvecLibelle(c[cle], [&](const Json& v) { return dansLaLangue(v, langue); })
                 : entreesAvecLibelle(c[cle], [&](const Json& v) { return enCarte(v, langue); });
  }
  // The reader refuses a bound that is not a number.
  for (const char* cle : {"minimum", "maximum"}) {
    if (!c.contains(cle)) continue;
    const std::optional<double> n = lireNombre(c[cle]);
    if (n) c[cle] = js::nombre(*n);
    else c.erase(cle);
  }
  return c;
}

}  // namespace

QString texteIa(const Json& valeur, const QString& langue) {
  if (!valeur.is_object()) return texteBrut(valeur);
  for (const QString& l : {langue, QStringLiteral("fr")})
    if (const Json* t = js::valeur(valeur, js::utf8(l))) return texteBrut(*t);
  return valeur.empty() ? QString() : texteBrut(valeur.begin().value());
}

int nombreQuestions(const Json& proposition) {
  int n = 0;
  for (const Json& s : js::tableau(proposition, "sections")) {
    if (!s.is_object()) continue;
    for (const Json& q : js::tableau(s, "questions")) n += q.is_object() ? 1 : 0;
  }
  return n;
}

QString nombre(const Json& valeur) {
  const std::optional<double> n = lireNombre(valeur);
  return n ? js::enTexte(js::nombre(*n)) : QString();
}

std::pair<Questionnaire, int> fusionnerQuestionsIa(const Questionnaire& questionnaire, const Json& proposition,
                                                   const QString& titreSection) {
  const QString langue = questionnaire.langues.value(0, QStringLiteral("fr"));
  const Json existant = questionnaire.versJson();

  // What the questionnaire uses: every identifier, and each text it asks
  // with the first question that asks it.
  QSet<QString> utilises;
  QHash<QString, QString> connus;
  for (const Json& s : js::tableau(existant, "sections")) {
    utilises.insert(js::enTexte(s, "id", QString()));
    for (const Json& q : js::tableau(s, "questions")) {
      const QString id = js::enTexte(q, "id", QString());
      utilises.insert(id);
      const QString cle = cleDeComparaison(q, langue);
      if (!connus.contains(cle)) connus.insert(cle, id);
    }
  }

  // Each proposed identifier and the question it stands for now: an added
  // one, the question already asking its text, or none (a blank question).
  QHash<QString, std::optional<QString>> devenu;
  Json ajoutees = Json::array();
  for (const Json& s : js::tableau(proposition, "sections")) {
    if (!s.is_object()) continue;
    for (const Json& q : js::tableau(s, "questions")) {
      if (!q.is_object()) continue;
      const Json* idBrut = js::valeur(q, "id");
      const std::optional<QString> propose =
          idBrut && !idBrut->is_null() ? std::optional(js::enTexte(*idBrut)) : std::nullopt;
      const QString cle = cleDeComparaison(q, langue);
      if (cle.isEmpty() || connus.contains(cle)) {
        if (propose) devenu.insert(*propose, cle.isEmpty() ? std::nullopt : std::optional(connus.value(cle)));
        continue;
      }
      const QString id = libre(identifiantSur(propose.value_or(QStringLiteral("q"))), QStringLiteral("_ia"), utilises);
      if (propose) devenu.insert(*propose, id);
      utilises.insert(id);
      connus.insert(cle, id);
      ajoutees.push_back(copieAjoutee(q, id, langue));
    }
  }
  if (ajoutees.empty()) return {questionnaire, 0};

  // A condition follows the question it names, and goes when that question
  // is neither in the questionnaire nor added.
  for (Json& c : ajoutees) {
    if (!c.contains("condition") || !c["condition"].is_object()) continue;
    Json& condition = c["condition"];
    const Json* nommee = js::valeur(condition, "question");
    std::optional<QString> cible =
        nommee && !nommee->is_null() ? std::optional(js::enTexte(*nommee)) : std::nullopt;
    if (cible && devenu.contains(*cible)) cible = devenu.value(*cible);
    if (cible && utilises.contains(*cible)) condition["question"] = js::utf8(*cible);
    else c.erase("condition");
  }

  const QString idSection = libre(QStringLiteral("ia"), QString(), utilises);
  const Json section = {{"id", js::utf8(idSection)},
                        {"titre", Json{{js::utf8(langue), js::utf8(titreSection)}}},
                        {"questions", ajoutees}};
  const int nombreAjoutees = int(ajoutees.size());
  Questionnaire fusionne = questionnaire;
  fusionne.sections.push_back(Section::depuisJson(section));
  return {std::move(fusionne), nombreAjoutees};
}

}  // namespace tessamuro::questions_ia
