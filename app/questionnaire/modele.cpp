/*
 * Turns a questionnaire into JSON and back, and derives from it the numbered questions and the
 * variables that its answers fill. Text enters through depuisTexte or depuisUtf8, which parse it
 * and hand the root object to depuisJson; from there each level reads its own fields and delegates
 * its children, sections to questions to answers, and versJson goes down the same tree to write.
 * Reading is lenient for most fields, but unreadable JSON, a root that is not an object or a bound
 * that is not a number throws ErreurQuestionnaire. The derived views are recomputed from the
 * sections at each call, so question numbers follow the current order.
 */
#include "questionnaire/modele.h"

#include "questionnaire/types.h"
#include "systeme/json_listes.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace tessamuro {

namespace js = json_souple;

namespace {

const QString typeTableau = QStringLiteral("tableau");

// Reads an array of objects with `lire`, skipping elements that are not objects.
template <typename T, typename Lecteur>
std::vector<T> lireListe(const Json& objet, std::string_view cle, Lecteur lire) {
  std::vector<T> liste;
  for (const Json& element : js::tableau(objet, cle))
    if (element.is_object()) liste.push_back(lire(element));
  return liste;
}

// A bound must be a finite number or absent: anything else fails the reading.
std::optional<double> lireBorne(const Json& objet, std::string_view cle) {
  // An absent key and an explicit null both mean "no bound". A string such as "3" is not
  // converted: it reaches the throw below, as does an oversized number that citerNombresDemesures
  // has quoted.
  const Json* v = js::valeur(objet, cle);
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_number()) {
    const double d = v->get<double>();
    if (std::isfinite(d)) return d;
  }
  throw ErreurQuestionnaire(RaisonErreurQuestionnaire::typeInvalide,
                            QStringLiteral("La valeur « %1 » d'une question n'est pas un nombre : %2")
                                .arg(QString::fromLatin1(cle.data(), qsizetype(cle.size())), js::enTexte(*v)));
}

void ecrireBorne(Json& objet, const char* cle, const std::optional<double>& borne) {
  // JSON has no notation for infinity or NaN, so a non-finite bound is left out, which lireBorne
  // reads back as absent.
  if (borne && std::isfinite(*borne)) objet[cle] = js::nombre(*borne);
}

// For the optional texts only: an empty map leaves no key, whereas fields such as a question's
// "texte" are written even when empty.
void ecrireCarteSiPleine(Json& objet, const char* cle, const CarteLangues& carte) {
  if (!carte.estVide()) objet[cle] = carte.versJson();
}

qint64 arrondiBorne(const std::optional<double>& valeur, qint64 defaut) {
  if (!valeur || !std::isfinite(*valeur)) return defaut;
  // Half away from zero; bounds far beyond any scale are clamped.
  constexpr double limite = 1e15;
  // The clamp comes before the cast because converting a double outside the range of qint64 is
  // undefined behaviour. So 2.5 gives 3, -2.5 gives -3 and 1e300 gives 1000000000000000.
  return static_cast<qint64>(std::round(std::clamp(*valeur, -limite, limite)));
}

}  // namespace

// --- CarteLangues ---

CarteLangues::CarteLangues(std::initializer_list<Entree> entrees) {
  // Going through definir keeps each language unique: with fr, en, then fr again, the last French
  // text wins but stays in first position.
  for (const auto& [langue, texte] : entrees) definir(langue, texte);
}

// An unknown language and a language whose text is empty both give an empty string; contient tells
// them apart.
QString CarteLangues::texte(const QString& langue) const {
  for (const auto& [code, texte] : entrees_)
    if (code == langue) return texte;
  return {};
}

bool CarteLangues::contient(const QString& langue) const {
  return std::any_of(entrees_.begin(), entrees_.end(), [&](const Entree& e) { return e.first == langue; });
}

// Replaces the text in place or appends the language at the end. The order matters: premiereLangue
// takes the first entry, and modele::lireTexte falls back in that order.
void CarteLangues::definir(const QString& langue, const QString& texte) {
  for (auto& entree : entrees_) {
    if (entree.first == langue) {
      entree.second = texte;
      return;
    }
  }
  entrees_.emplace_back(langue, texte);
}

void CarteLangues::retirer(const QString& langue) {
  std::erase_if(entrees_, [&](const Entree& e) { return e.first == langue; });
}

QString CarteLangues::premiereLangue() const {
  return entrees_.empty() ? QStringLiteral("fr") : entrees_.front().first;
}

QStringList CarteLangues::langues() const {
  QStringList codes;
  for (const auto& entree : entrees_) codes.append(entree.first);
  return codes;
}

Json CarteLangues::versJson() const {
  Json objet = Json::object();
  for (const auto& [langue, texte] : entrees_) objet[js::utf8(langue)] = js::utf8(texte);
  return objet;
}

CarteLangues CarteLangues::depuisJson(const Json& valeur) {
  if (!valeur.is_object()) return {};
  // The keys of an object are distinct UTF-8 texts (the reader refuses any
  // other): one pass, without definir's search for each language.
  std::vector<Entree> entrees;
  // The entries take the order in which the object is iterated, and values that are not strings go
  // through js::enTexte rather than being rejected.
  entrees.reserve(valeur.size());
  for (auto it = valeur.begin(); it != valeur.end(); ++it)
    entrees.emplace_back(js::depuisUtf8(it.key()), js::enTexte(it.value()));
  return CarteLangues(std::move(entrees));
}

// --- ErreurQuestionnaire ---

ErreurQuestionnaire::ErreurQuestionnaire(RaisonErreurQuestionnaire raison, const QString& message)
    : std::runtime_error(message.toStdString()), raison_(raison), message_(message) {}

// --- ReponseProposee, Condition ---

Json ReponseProposee::versJson() const {
  Json objet = {{"code", js::utf8(code)}, {"libelle", libelle.versJson()}};
  // Both flags are written only when true, so ordinary answers stay short.
  if (autre) objet["autre"] = true;
  if (nonReponse) objet["non_reponse"] = true;
  return objet;
}

ReponseProposee ReponseProposee::depuisJson(const Json& objet) {
  return ReponseProposee{
      .code = js::enTexte(objet, "code", QStringLiteral("null")),
      .libelle = CarteLangues::depuisJson(js::objet(objet, "libelle")),
      .autre = js::vrai(objet, "autre"),
      .nonReponse = js::vrai(objet, "non_reponse"),
  };
}

Json Condition::versJson() const {
  return {{"question", js::utf8(question)},
          {"operateur", egal ? "egal" : "different"},
          {"code", js::utf8(code)}};
}

Condition Condition::depuisJson(const Json& objet) {
  // Only the exact word "different" gives an inequality; any other operator, known or not, reads
  // as equality.
  return Condition{
      .question = js::enTexte(objet, "question", QStringLiteral("null")),
      .code = js::enTexte(objet, "code", QStringLiteral("null")),
      .egal = js::texte(objet, "operateur") != QLatin1String("different"),
  };
}

// --- Question ---

bool Question::aDesReponses() const { return types::aDesReponses(type); }

// Gives a copy of the first answer flagged "autre". The type is tested first, so a flag left on
// the answers of a question that is no longer a choice has no effect.
std::optional<ReponseProposee> Question::reponseAutre() const {
  if (!types::estChoix(type)) return std::nullopt;
  for (const auto& reponse : reponses)
    if (reponse.autre) return reponse;
  return std::nullopt;
}

// Whole-number bounds of the scale, with 1 and 5 standing in for missing ones, the same defaults
// as preparerPourType. A minimum of 0.5 and no maximum give 1 to 5.
std::pair<qint64, qint64> Question::bornesEchelle() const {
  return {arrondiBorne(minimum, 1), arrondiBorne(maximum, 5)};
}

// Completes a question with the least its type needs and only adds what is missing: bounds,
// answers or rows already there are kept, so calling it twice changes nothing more.
void Question::preparerPourType() {
  if (type == QLatin1String("echelle")) {
    if (!minimum) minimum = 1;
    if (!maximum) maximum = 5;
  }
  // Each added answer is in the list before the next code is chosen, so the codes differ: an empty
  // list gets "1" then "2", and a list holding only "2" gets "1".
  if (aDesReponses()) {
    while (reponses.size() < 2) reponses.push_back(ReponseProposee{.code = modele::prochainCode(reponses)});
  }
  if (type == typeTableau && lignes.empty()) lignes.push_back(ReponseProposee{.code = QStringLiteral("a")});
}

Json Question::versJson() const {
  Json objet = {{"id", js::utf8(id)}, {"type", js::utf8(type)}, {"texte", texte.versJson()}};
  ecrireCarteSiPleine(objet, "consigne", consigne);
  ecrireCarteSiPleine(objet, "note", note);
  // Answers and rows are written only for types that use them. Those left in memory from an
  // earlier type are therefore lost once the question is saved and read again.
  if (aDesReponses()) objet["reponses"] = js::versJsonChacun(reponses);
  if (type == typeTableau) objet["lignes"] = js::versJsonChacun(lignes);
  if (obligatoire) objet["obligatoire"] = true;
  if (ordreAleatoire) objet["ordre_aleatoire"] = true;
  if (condition) objet["condition"] = condition->versJson();
  ecrireBorne(objet, "minimum", minimum);
  ecrireBorne(objet, "maximum", maximum);
  ecrireCarteSiPleine(objet, "etiquette_min", etiquetteMin);
  ecrireCarteSiPleine(objet, "etiquette_max", etiquetteMax);
  return objet;
}

Question Question::depuisJson(const Json& objet) {
  // An unknown type falls back to a short text instead of failing, so the question keeps its place
  // and the numbering after it does not shift.
  const QString type = js::texte(objet, "type");
  // The pointer may be null; a condition that is missing or is not an object leaves the question
  // unconditional.
  const Json* condition = js::valeur(objet, "condition");
  return Question{
      .id = js::enTexte(objet, "id", QStringLiteral("null")),
      .type = modele::estTypeDeQuestion(type) ? type : QStringLiteral("texte_court"),
      .texte = CarteLangues::depuisJson(js::objet(objet, "texte")),
      .consigne = CarteLangues::depuisJson(js::objet(objet, "consigne")),
      .note = CarteLangues::depuisJson(js::objet(objet, "note")),
      .reponses = lireListe<ReponseProposee>(objet, "reponses", ReponseProposee::depuisJson),
      .lignes = lireListe<ReponseProposee>(objet, "lignes", ReponseProposee::depuisJson),
      .obligatoire = js::vrai(objet, "obligatoire"),
      .ordreAleatoire = js::vrai(objet, "ordre_aleatoire"),
      .condition = condition && condition->is_object() ? std::optional(Condition::depuisJson(*condition))
                                                       : std::nullopt,
      .minimum = lireBorne(objet, "minimum"),
      .maximum = lireBorne(objet, "maximum"),
      .etiquetteMin = CarteLangues::depuisJson(js::objet(objet, "etiquette_min")),
      .etiquetteMax = CarteLangues::depuisJson(js::objet(objet, "etiquette_max")),
  };
}

// --- Section ---

Json Section::versJson() const {
  return {{"id", js::utf8(id)}, {"titre", titre.versJson()}, {"questions", js::versJsonChacun(questions)}};
}

Section Section::depuisJson(const Json& objet) {
  return Section{
      .id = js::enTexte(objet, "id", QStringLiteral("null")),
      .titre = CarteLangues::depuisJson(js::objet(objet, "titre")),
      .questions = lireListe<Question>(objet, "questions", Question::depuisJson),
  };
}

// --- Questionnaire ---

Questionnaire Questionnaire::vide(const QString& titre) {
  return Questionnaire{.sections = {Section{}}, .titre = {{QStringLiteral("fr"), titre}}};
}

// Letters work like spreadsheet columns: 0 is A, 25 is Z, 26 is AA, 701 is ZZ and 702 is AAA. A
// negative index gives an empty text.
QString Questionnaire::lettreSection(int index) {
  QString lettres;
  if (index < 0) return lettres;
  while (true) {
    lettres.prepend(QChar(u'A' + index % 26));
    if (index / 26 == 0) break;
    // There is no zero digit in this numbering, hence the minus one. For 27, the first turn puts B
    // and leaves 27 / 26 - 1 = 0, and the second puts A in front: AB. Without it, 26 would read
    // BA.
    index = index / 26 - 1;
  }
  return lettres;
}

// With no language at all this is an empty string, and modele::lireTexte then settles on the first
// text that is not blank.
QString Questionnaire::langueReference() const { return langues.value(0); }

Json Questionnaire::versJson() const {
  Json objet = {
      {"format", 1},
      {"titre", titre.versJson()},
      {"introduction", introduction.versJson()},
      {"consentement", consentement.versJson()},
      {"langues", Json::array()},
      {"entete", js::utf8(entete)},
  };
  for (const QString& langue : langues) objet["langues"].push_back(js::utf8(langue));
  if (!logo.isEmpty()) objet["logo"] = js::utf8(logo);
  // The placement flag is written only along with an illustration, since it means nothing without
  // one.
  if (!illustration.isEmpty()) {
    objet["illustration"] = js::utf8(illustration);
    if (illustrationSurPage) objet["illustration_sur_page"] = true;
  }
  if (!pointsIgnores.isEmpty()) {
    Json points = Json::array();
    for (const QString& point : pointsIgnores) points.push_back(js::utf8(point));
    objet["points_ignores"] = points;
  }
  objet["sections"] = js::versJsonChacun(sections);
  return objet;
}

QString Questionnaire::versTexte() const { return js::versTexte(versJson()); }

Questionnaire Questionnaire::depuisJson(const Json& objet) {
  QStringList langues = js::textes(objet, "langues");
  // At least one language is guaranteed after reading, so langueReference has something to return.
  if (langues.isEmpty()) langues = {QStringLiteral("fr")};
  const QString illustration = js::texte(objet, "illustration");
  QStringList points;
  // Duplicates are dropped and the first occurrence keeps its place.
  for (const QString& point : js::textes(objet, "points_ignores"))
    if (!points.contains(point)) points.append(point);
  // A null counts as absent here and gives an empty text instead of being converted by
  // js::enTexte.
  const auto texteOuVide = [&](std::string_view cle) {
    const Json* v = js::valeur(objet, cle);
    return v && !v->is_null() ? js::enTexte(*v) : QString();
  };
  // An illustration that illustrationValide refuses is replaced by an empty text without an error,
  // and the rest of the questionnaire is still read.
  return Questionnaire{
      .sections = lireListe<Section>(objet, "sections", Section::depuisJson),
      .titre = CarteLangues::depuisJson(js::objet(objet, "titre")),
      .introduction = CarteLangues::depuisJson(js::objet(objet, "introduction")),
      .consentement = CarteLangues::depuisJson(js::objet(objet, "consentement")),
      .langues = langues,
      .entete = texteOuVide("entete"),
      .logo = texteOuVide("logo"),
      .illustration = modele::illustrationValide(illustration) ? illustration : QString(),
      .illustrationSurPage = js::vrai(objet, "illustration_sur_page"),
      .pointsIgnores = points,
  };
}

namespace {

// The JSON text with every number too large for a double ("1e999") turned into
// a JSON string. Such a number is no number: the decoder refuses it, and it
// must not make a whole questionnaire unreadable. As a string it reads as text
// in a label, and as a type error in "minimum" or "maximum".
std::string citerNombresDemesures(const std::string& json) {
  // One pass over the raw text, copying everything but oversized numbers: {"minimum":1e999}
  // becomes {"minimum":"1e999"}. Malformed JSON stays malformed, so the second parse still reports
  // it.
  std::string sortie;
  sortie.reserve(json.size() + 16);
  // Digits inside a string must not be touched, or quotes would be inserted in the middle of a
  // label.
  bool dansTexte = false;
  for (size_t i = 0; i < json.size();) {
    const char c = json[i];
    if (dansTexte) {
      sortie += c;
      // The character after a backslash is copied along with it, so that an escaped quote does not
      // end the string too early.
      if (c == '\\' && i + 1 < json.size()) sortie += json[++i];
      else if (c == '"') dansTexte = false;
      ++i;
      continue;
    }
    if (c == '"') dansTexte = true;
    if (c != '-' && (c < '0' || c > '9')) {
      sortie += c;
      ++i;
      continue;
    }
    // Takes the whole run of characters that can belong to a number; npos means the run goes to
    // the end of the text.
    const size_t fin = json.find_first_not_of("0123456789+-.eE", i);
    const std::string nombre = json.substr(i, fin == std::string::npos ? std::string::npos : fin - i);
    const double valeur = std::strtod(nombre.c_str(), nullptr);
    // strtod returns an infinity on overflow, which is what singles out these numbers. One too
    // small, such as 1e-999, comes out finite and is copied unchanged.
    sortie += std::isfinite(valeur) ? nombre : '"' + nombre + '"';
    // The run holds at least the character that started it, so the loop always moves forward.
    i += nombre.size();
  }
  return sortie;
}

}  // namespace

Questionnaire Questionnaire::depuisTexte(const QString& texte) { return depuisUtf8(js::utf8(texte)); }

Questionnaire Questionnaire::depuisUtf8(std::string_view utf8) {
  js::Lecture lu = js::lireTexteStocke(utf8);
  // The text is rewritten only after this particular refusal, so ordinary questionnaires are
  // parsed once and never copied for it. The second result replaces the first, and the test below
  // covers both.
  if (lu.refus == js::RefusLecture::nombreDemesure)
    lu = js::lireTexteStocke(citerNombresDemesures(std::string(utf8)));
  if (lu.refus)
    throw ErreurQuestionnaire(RaisonErreurQuestionnaire::jsonMalForme,
                              QStringLiteral("Le questionnaire n'est pas un texte JSON lisible : ") +
                                  QString::fromStdString(lu.message));
  const Json& objet = lu.valeur;
  if (!objet.is_object())
    throw ErreurQuestionnaire(RaisonErreurQuestionnaire::typeInvalide,
                              QStringLiteral("Le questionnaire n'est pas un objet JSON."));
  return depuisJson(objet);
}

// --- Placed questions and expected variables ---

QString VariableAttendue::nom() const { return QLatin1Char('q') + QString::number(numero) + suffixe; }

// Numbers run on across sections: after a section of two questions, the next one starts at 3. The
// results point into `sections`, so they must not be used after the questionnaire is destroyed or
// its sections or questions are added, removed or moved.
std::vector<QuestionPlacee> Questionnaire::questionsPlacees() const {
  std::vector<QuestionPlacee> placees;
  int numero = 0;
  for (int i = 0; i < int(sections.size()); ++i)
    for (const Question& question : sections[i].questions)
      placees.push_back({.question = &question, .numero = ++numero, .section = &sections[i], .indexSection = i});
  return placees;
}

int Questionnaire::nombreQuestions() const {
  int total = 0;
  for (const Section& section : sections) total += int(section.questions.size());
  return total;
}

namespace {

// The question's text, then " : " and a part's label when that label is not empty.
QString libelleAvec(const QString& texteQuestion, const CarteLangues& libellePartie, const QString& langue) {
  const QString partie = modele::lireTexte(libellePartie, langue);
  return partie.isEmpty() ? texteQuestion : texteQuestion + QStringLiteral(" : ") + partie;
}

// Keeps the order of the answers, with each label resolved by lireTexte and hence possibly in
// another language when the requested one is blank.
std::vector<Modalite> modalitesDe(const std::vector<ReponseProposee>& reponses, const QString& langue) {
  std::vector<Modalite> modalites;
  for (const auto& r : reponses) modalites.push_back({r.code, modele::lireTexte(r.libelle, langue), r.nonReponse});
  return modalites;
}

// Both text types merge into one and a photo becomes an image; any other type passes through under
// its own name.
QString typeDeVariable(const QString& typeQuestion) {
  if (typeQuestion == QLatin1String("texte_court") || typeQuestion == QLatin1String("texte_long"))
    return QStringLiteral("texte");
  if (typeQuestion == QLatin1String("photo")) return QStringLiteral("image");
  return typeQuestion;
}

}  // namespace

// Lists variables in question order. If question 3 is a grid with rows a and b, they are named
// q3_a and q3_b; if it is a choice with a free "autre" answer, they are q3 and q3_autre. The name
// follows the question's position, while `cle` is built from its id and survives reordering.
std::vector<VariableAttendue> Questionnaire::variablesAttendues() const {
  const QString langue = langueReference();
  std::vector<VariableAttendue> variables;
  for (const QuestionPlacee& placee : questionsPlacees()) {
    const Question& q = *placee.question;
    const QString texte = modele::lireTexte(q.texte, langue);
    if (q.type == typeTableau) {
      // A grid yields one single-choice variable per row and none of its own.
      for (const ReponseProposee& ligne : q.lignes) {
        // All rows share the question's answers, so each variable carries its own copy of the same
        // categories.
        variables.push_back({.cle = modele::cleLigne(q, ligne.code),
                             .questionId = q.id,
                             .numero = placee.numero,
                             .suffixe = QLatin1Char('_') + ligne.code,
                             .libelle = libelleAvec(texte, ligne.libelle, langue),
                             .type = QStringLiteral("choix_unique"),
                             .modalites = modalitesDe(q.reponses, langue)});
      }
      continue;
    }
    // A grid went above: the kinds left that carry answers are categorical.
    const bool categories = q.aDesReponses();
    variables.push_back({.cle = q.id,
                         .questionId = q.id,
                         .numero = placee.numero,
                         .suffixe = {},
                         .libelle = texte,
                         .type = typeDeVariable(q.type),
                         .modalites = categories ? modalitesDe(q.reponses, langue) : std::vector<Modalite>{}});
    // The free text comes right after the choice it completes, as a text variable without
    // categories.
    if (const auto autre = q.reponseAutre()) {
      variables.push_back({.cle = modele::cleAutre(q),
                           .questionId = q.id,
                           .numero = placee.numero,
                           .suffixe = QStringLiteral("_autre"),
                           .libelle = libelleAvec(texte, autre->libelle, langue),
                           .type = QStringLiteral("texte"),
                           .modalites = {}});
    }
  }
  return variables;
}

// --- modele ---

namespace modele {

// Built from the types table on the first call and kept for the life of the process, so the
// returned reference stays valid.
const QStringList& typesDeQuestion() {
  static const QStringList codes = [] {
    QStringList r;
    for (const TypeQuestion& t : types::typesQuestion()) r << QLatin1String(t.code);
    return r;
  }();
  return codes;
}

bool estTypeDeQuestion(const QString& code) { return typesDeQuestion().contains(code); }

// A text made only of spaces counts as missing. The requested language comes first, then the first
// entry with a real text; the text is returned with its own spaces, as trimming serves only the
// test.
QString lireTexte(const CarteLangues& textes, const QString& langue) {
  const QString voulu = textes.texte(langue);
  if (!voulu.trimmed().isEmpty()) return voulu;
  for (const auto& [code, texte] : textes)
    if (!texte.trimmed().isEmpty()) return texte;
  return {};
}

// The separators keep derived keys apart from the plain id: for an id "x7", the free text is
// "x7@autre" and row a of a grid is "x7#a".
QString cleAutre(const Question& question) { return question.id + QStringLiteral("@autre"); }

QString cleLigne(const Question& question, const QString& codeLigne) {
  return question.id + QLatin1Char('#') + codeLigne;
}

// Gives the smallest positive integer not yet used as a code: 1, 2 and 4 give "3", so the code of
// a removed answer can come back. Codes are compared as text, so "a" or "01" does not hold back
// "1".
QString prochainCode(const std::vector<ReponseProposee>& reponses) {
  QSet<QString> codes;
  for (const auto& reponse : reponses) codes.insert(reponse.code);
  qint64 n = 1;
  while (codes.contains(QString::number(n))) ++n;
  return QString::number(n);
}

// Accepts only a data URI of one of three image types, within the size limit. It looks at the
// characters alone and does not decode the picture.
bool illustrationValide(const QString& texte) {
  if (texte.size() > tailleMaxIllustration) return false;
  // Stays at -1 when no prefix matches; otherwise it is the index of the first base64 character.
  // At most one prefix can match, and the comparison is case-sensitive.
  qsizetype debut = -1;
  for (const char* prefixe : {"data:image/jpeg;base64,", "data:image/png;base64,", "data:image/webp;base64,"}) {
    if (texte.startsWith(QLatin1String(prefixe))) debut = qsizetype(qstrlen(prefixe));
  }
  // A prefix with nothing after it is refused here, because all_of over an empty range would
  // return true.
  if (debut < 0 || debut == texte.size()) return false;
  return std::all_of(texte.begin() + debut, texte.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
           u == '/' || u == '=';
  });
}

}  // namespace modele

}  // namespace tessamuro
