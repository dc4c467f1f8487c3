// Reading an XLSForm workbook into a questionnaire. The walk over the survey
// rows keeps a stack of open groups (only a top-level group opens a section),
// jumps over repeats, and folds a field-list group of same-list selects into
// one grid question.
#include "donnees/xlsform.h"

#include "donnees/import_classeur.h"
#include "donnees/lecture_nombre.h"

#include <QRegularExpression>

#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace tessamuro {

namespace {

// The switch has no default so that a compiler can warn when an enumerator is added without its
// name; the empty string after it serves only values outside the enumeration.
const char* nomGenre(GenreRemarque g) {
  switch (g) {
    case GenreRemarque::typeIgnore: return "typeIgnore";
    case GenreRemarque::repetitionIgnoree: return "repetitionIgnoree";
    case GenreRemarque::conditionIgnoree: return "conditionIgnoree";
    case GenreRemarque::contrainteIgnoree: return "contrainteIgnoree";
    case GenreRemarque::noteIgnoree: return "noteIgnoree";
    case GenreRemarque::listeIntrouvable: return "listeIntrouvable";
  }
  return "";
}

const char* nomRaison(RaisonXlsform r) {
  switch (r) {
    case RaisonXlsform::illisible: return "illisible";
    case RaisonXlsform::pasUnXlsform: return "pasUnXlsform";
    case RaisonXlsform::vide: return "vide";
    case RaisonXlsform::tropGros: return "tropGros";
  }
  return "";
}

// Any other text, the empty one included, counts as no.
bool estOui(const QString& texte) {
  const QString t = texte.toLower();
  return t == u"yes" || t == u"true" || t == u"oui" || t == u"1";
}

// One worksheet, read by header name.
class Feuille {
 public:
  struct Ligne {
    int numero;  // 1-based position among the sheet's stored rows
    LigneLue cellules;
  };

  // An empty sheet has no columns and no rows, so every lookup gives an empty text. It stands in
  // for a workbook without a "choices" sheet.
  Feuille() = default;
  explicit Feuille(const QList<LigneLue>& lignes) {
    const auto pleine = [](const LigneLue& l) {
      return std::any_of(l.begin(), l.end(), [](const Cellule& c) { return c && !c->isEmpty(); });
    };
    // The header is the first row with a non-empty cell, so blank rows above it do no harm.
    qsizetype i = 0;
    while (i < lignes.size() && !pleine(lignes[i])) ++i;
    if (i == lignes.size()) return;
    const auto& entete = lignes[i];
    for (qsizetype j = 0; j < entete.size(); ++j) {
      if (!entete[j]) continue;
      const QString texte = entete[j]->trimmed();
      // Every header cell is kept here, duplicates included, because `parLangue` needs them in
      // column order; the map below serves lookups by exact name.
      entetes_.emplace_back(static_cast<int>(j), texte);
      if (!texte.isEmpty()) colonnes_.emplace(texte.toLower(), static_cast<int>(j));  // keeps the first
    }
    // Blank rows are dropped but still counted: with the header in row 1 and row 2 blank, the next
    // row keeps the number 3 in the remarks.
    for (++i; i < lignes.size(); ++i)
      if (pleine(lignes[i])) lignesLues_.push_back({static_cast<int>(i + 1), lignes[i]});
  }

  // Names are stored in lower case, so callers must pass lower case here and to `lire`.
  bool aColonne(const QString& nom) const { return colonnes_.contains(nom); }
  const std::vector<Ligne>& lignes() const { return lignesLues_; }

  QString lire(const LigneLue& cellules, const QString& colonne, const QString& autreNom = {}) const {
    auto it = colonnes_.find(colonne);
    // The second name is tried only when the first column doesn't exist at all, not when its cell
    // is empty.
    if (it == colonnes_.end() && !autreNom.isEmpty()) it = colonnes_.find(autreNom);
    // A stored row may be shorter than the header; a cell past its end reads as empty.
    if (it == colonnes_.end() || it->second >= cellules.size() || !cellules[it->second]) return {};
    return cellules[it->second]->trimmed();
  }

  // Language code to column, in column order; the first column of a language counts.
  std::vector<std::pair<QString, int>> parLangue(const QString& base, const QString& langueParDefaut) const {
    std::vector<std::pair<QString, int>> r;
    std::unordered_set<QString> vues;
    const auto ajouter = [&](const QString& langue, int colonne) {
      if (vues.insert(langue).second) r.push_back({langue, colonne});
    };
    for (const auto& [colonne, texte] : entetes_) {
      const QString bas = texte.toLower();
      if (bas == base) {
        // A header without a language, plain "label", belongs to the default language. If
        // "label::Français (fr)" also exists and the default is "fr", the leftmost of the two is
        // used.
        ajouter(langueParDefaut, colonne);
      } else if (bas.startsWith(base + u':')) {
        // Accepts one colon or several: "label:English" and "label::English" both leave "English",
        // which becomes "en".
        QString reste = texte.mid(base.size());
        while (reste.startsWith(u':')) reste.remove(0, 1);
        ajouter(xlsform::codeLangue(reste), colonne);
      }
    }
    return r;
  }

 private:
  std::unordered_map<QString, int> colonnes_;
  std::vector<std::pair<int, QString>> entetes_;  // in column order
  std::vector<Ligne> lignesLues_;
};

using Colonnes = std::vector<std::pair<QString, int>>;

// The columns come in column order, one per language: the walk stops at the
// row's last cell and appends without looking languages up.
CarteLangues lireTextes(const LigneLue& cellules, const Colonnes& colonnes) {
  std::vector<CarteLangues::Entree> r;
  for (const auto& [langue, colonne] : colonnes) {
    if (colonne >= cellules.size()) break;
    if (!cellules[colonne]) continue;
    const QString t = cellules[colonne]->trimmed();
    if (!t.isEmpty()) r.emplace_back(langue, t);
  }
  return CarteLangues(std::move(r));
}

bool aUnTexte(const CarteLangues& c) {
  return std::any_of(c.begin(), c.end(), [](const auto& e) { return !e.second.trimmed().isEmpty(); });
}

QStringList morceaux(const QString& type) {
  static const QRegularExpression blancs(QStringLiteral("\\s+"));
  return type.split(blancs, Qt::SkipEmptyParts);
}

// The type of a row as the walk compares begins and ends: "begin group" and
// "begin_group" alike.
QString typeCompare(const QString& type) {
  static const QRegularExpression blancs(QStringLiteral("\\s+"));
  return type.trimmed().toLower().replace(blancs, QStringLiteral("_"));
}

// Appearances are compared token by token, so that "label" isn't found inside a longer word such
// as "list-nolabel".
QStringList jetons(const QString& texte) { return morceaux(texte); }

// The answers a list proposes, counted once per language of their labels.
qint64 poids(const ReponseProposee& r) { return std::max<qint64>(1, r.libelle.taille()); }

// For each row, the index of the row that closes the group (or repeat) that
// would open there: scanning on from the row with a depth counter, each begin
// adds one, and an end returns when the depth is 1 and subtracts one
// otherwise. The depth before row j is then P(j) − P(i), P being the running
// sum of +1 per begin and −1 per end; the end sought is the first end row j
// at or after i with P(j) = P(i) + 1, which one walk from the last row finds
// for every row at once. The last row when there is none.
std::vector<std::size_t> fins(const std::vector<QString>& types, const QString& debut, const QString& finType) {
  // For the types begin, begin, end, end, `p` is 0, 1, 2, 1, 0. Row 0 looks for an end row with 1
  // before it and finds row 3; row 1 looks for 2 and finds row 2.
  const std::size_t n = types.size();
  std::vector<qint64> p(n + 1, 0);
  for (std::size_t j = 0; j < n; ++j)
    p[j + 1] = p[j] + (types[j] == debut ? 1 : types[j] == finType ? -1 : 0);
  // An opening that is never closed keeps this default, so a repeat without an end skips the rest
  // of the sheet.
  std::vector<std::size_t> r(n, n == 0 ? 0 : n - 1);
  std::unordered_map<qint64, std::size_t> premiereFin;  // running sum before an end row → that row
  for (std::size_t j = n; j-- > 0;) {
    // Going backwards, a nearer end row overwrites a farther one with the same sum, so the map
    // always holds the first one at or after `j`.
    if (types[j] == finType) premiereFin[p[j]] = j;
    if (const auto f = premiereFin.find(p[j] + 1); f != premiereFin.end()) r[j] = f->second;
  }
  return r;
}

// Walks the survey once. The constructor prepares what the walk looks up (language columns, answer
// lists, group ends); `parcourir` then hands each row to `traiter`, which appends questions
// through `ajouter` or records a remark. The current section, the open groups and the names seen
// so far carry over from row to row, so the rows must be taken in order. The survey sheet is held
// by reference and must outlive the reader, while the choices sheet is used only during
// construction.
class Lecteur {
 public:
  Lecteur(const Feuille& survey, const Feuille& choix, const QString& langueParDefaut,
          const QStringList& langues)
      : survey_(survey), langueParDefaut_(langueParDefaut), langues_(langues) {
    colLabel_ = survey.parLangue(QStringLiteral("label"), langueParDefaut);
    colHint_ = survey.parLangue(QStringLiteral("hint"), langueParDefaut);
    colNote_ = survey.parLangue(QStringLiteral("tessamuro_note"), langueParDefaut);
    const Colonnes colChoix = choix.parLangue(QStringLiteral("label"), langueParDefaut);
    for (const auto& l : choix.lignes()) {
      const QString liste = choix.lire(l.cellules, QStringLiteral("list_name"), QStringLiteral("list name"));
      const QString code = choix.lire(l.cellules, QStringLiteral("name"), QStringLiteral("value"));
      // A choice without a list or a code can't be referred to, so it is passed over without a
      // remark.
      if (liste.isEmpty() || code.isEmpty()) continue;
      auto& reponses = listes_[liste];
      reponses.push_back(ReponseProposee{
          .code = code,
          .libelle = lireTextes(l.cellules, colChoix),
          .autre = estOui(choix.lire(l.cellules, QStringLiteral("tessamuro_autre"))),
          .nonReponse = estOui(choix.lire(l.cellules, QStringLiteral("tessamuro_non_reponse")))});
      // The weight is added up once here, so that a question can be checked against the bound
      // without going through its list.
      poids_[liste] += poids(reponses.back());
    }
    std::vector<QString> types;
    types.reserve(survey.lignes().size());
    for (const auto& l : survey.lignes()) types.push_back(typeCompare(survey.lire(l.cellules, QStringLiteral("type"))));
    finsGroupes_ = fins(types, QStringLiteral("begin_group"), QStringLiteral("end_group"));
    finsRepetitions_ = fins(types, QStringLiteral("begin_repeat"), QStringLiteral("end_repeat"));
    // The languages were settled beforehand by the caller. Title and sections start out empty, so
    // that the result holds only sections opened by the walk.
    q_.langues = langues;
    q_.titre = {};
    q_.sections.clear();
  }

  // `traiter` returns the next row to read, and always a later one, since the end found for a row
  // is never before it; that is what makes the loop finish.
  void parcourir() {
    const auto& lignes = survey_.lignes();
    std::size_t i = 0;
    while (i < lignes.size()) i = traiter(i);
  }

  Questionnaire& questionnaire() { return q_; }
  std::vector<RemarqueXlsform>& remarques() { return remarques_; }

 private:
  // One survey row decoded. `type` is in lower case with its two-word forms joined, and
  // `arguments` holds the words after it, such as the list name.
  struct Lue {
    int numero = 0;
    QString type;
    QStringList arguments;
    QString nom;
    CarteLangues texte, consigne, note;
    QString apparence, pertinence, parametres, contrainte;
    bool obligatoire = false;
  };
  struct Groupe {
    QString pertinence;
    int numero;
    // True for a group opened at the outermost level; its end also closes the current section.
    bool section;
    // Over this group and the ones around it: how many have a relevant
    // expression, and the innermost one, so that a question inside thousands
    // of open groups finds its conditions at once.
    int pertinences = 0;
    QString pertinenceInterne;
  };
  // Indices and not pointers, because the vectors of sections and questions move their elements as
  // they grow.
  struct Place {
    std::size_t section, question;
  };

  Lue lireLigne(std::size_t i) const {
    const auto& l = survey_.lignes()[i];
    Lue r;
    r.numero = l.numero;
    QStringList p = morceaux(survey_.lire(l.cellules, QStringLiteral("type")));
    if (!p.isEmpty()) {
      r.type = p.takeFirst().toLower();
      // "select one fruits" has to give the type "select_one" with the argument "fruits", so the
      // second word is joined to these three. Arguments keep their case, as list names are
      // compared exactly.
      if (!p.isEmpty() && (r.type == u"begin" || r.type == u"end" || r.type == u"select"))
        r.type += u'_' + p.takeFirst().toLower();
      r.arguments = p;
    }
    r.nom = survey_.lire(l.cellules, QStringLiteral("name"));
    r.texte = lireTextes(l.cellules, colLabel_);
    r.consigne = lireTextes(l.cellules, colHint_);
    r.note = lireTextes(l.cellules, colNote_);
    // Appearance and parameters are lowered here, which lets later tests use lower-case words
    // only. The constraint and the condition keep their case because they can hold names and
    // codes.
    r.apparence = survey_.lire(l.cellules, QStringLiteral("appearance")).toLower();
    r.pertinence = survey_.lire(l.cellules, QStringLiteral("relevant"), QStringLiteral("relevance"));
    const QString requis = survey_.lire(l.cellules, QStringLiteral("required")).toLower();
    r.obligatoire = requis == u"yes" || requis == u"true" || requis == u"true()" || requis == u"oui";
    r.parametres = survey_.lire(l.cellules, QStringLiteral("parameters")).toLower();
    r.contrainte = survey_.lire(l.cellules, QStringLiteral("constraint"));
    return r;
  }

  void remarque(GenreRemarque g, int ligne, const QString& texte) {
    remarques_.push_back({g, ligne, texte});
  }

  Question base(const Lue& l, const QString& type) const {
    return Question{.type = type, .texte = l.texte, .consigne = l.consigne, .note = l.note,
                    .obligatoire = l.obligatoire};
  }

  std::size_t traiter(std::size_t i) {
    const Lue l = lireLigne(i);
    const QString& t = l.type;
    // A row without a type is skipped without a remark.
    if (t.isEmpty()) return i + 1;
    if (t == u"begin_repeat") {
      remarque(GenreRemarque::repetitionIgnoree, l.numero, l.nom);
      // Resumes after the matching end, so nested repeats and all the questions inside are covered
      // by this single remark.
      return finsRepetitions_[i] + 1;
    }
    if (t == u"end_repeat") return i + 1;
    if (t == u"begin_group") return groupe(i, l);
    if (t == u"end_group") {
      // An end without an open group is ignored. Closing an outermost group clears `section_`, so
      // a question placed after it starts a new untitled section and doesn't join the one just
      // closed.
      if (!groupes_.empty()) {
        if (groupes_.back().section) section_.reset();
        groupes_.pop_back();
      }
      return i + 1;
    }
    // From here on each branch deals with one row, and the walk goes on with the next one.
    if (t == u"select_one" || t == u"select_multiple" || t == u"rank") choix(l);
    else if (t == u"integer" || t == u"decimal") nombre(l);
    else if (t == u"range") intervalle(l);
    else if (t == u"text") texte(l);
    else if (t == u"date" || t == u"datetime") ajouter(base(l, QStringLiteral("date")), l);
    else if (t == u"time") ajouter(base(l, QStringLiteral("heure")), l);
    else if (t == u"geopoint") ajouter(base(l, QStringLiteral("gps")), l);
    else if (t == u"image")
      ajouter(base(l, l.apparence.contains(u"signature") || l.apparence.contains(u"draw")
                          ? QStringLiteral("signature")
                          : QStringLiteral("photo")),
              l);
    else if (t == u"audio") ajouter(base(l, QStringLiteral("audio")), l);
    else if (t == u"note") noteLue(l);
    else if (t == u"acknowledge") {
      // Only the first acknowledgement with a text, and only ahead of all questions, becomes the
      // consent; any later one is reported.
      if (!aUnTexte(q_.consentement) && !questionAjoutee_) q_.consentement = l.texte;
      else remarque(GenreRemarque::typeIgnore, l.numero, QStringLiteral("acknowledge"));
    } else if (!QStringList{"start", "end", "today", "deviceid", "username", "phonenumber",
                            "simserial", "subscriberid", "email", "audit"}
                    .contains(t)) {
      // The names listed above are form metadata with no question to ask, so they pass in silence;
      // any other unknown type is reported under its type.
      remarque(GenreRemarque::typeIgnore, l.numero, t);
    }
    return i + 1;
  }

  std::size_t groupe(std::size_t i, const Lue& l) {
    const std::size_t f = finsGroupes_[i];
    // The grid is tried first, before any state changes; when it succeeds, the whole group is
    // consumed, its end row included. When it is refused, the group opens below like any other.
    if (l.apparence.contains(u"field-list") && f > i + 1 && grille(i, f, l)) return f + 1;
    // A nested group opens no section: its questions go to the section already open.
    const bool ouvreSection = groupes_.empty();
    Groupe g{l.pertinence, l.numero, ouvreSection};
    if (!groupes_.empty()) {
      // Inherits the totals of the enclosing group and then adds its own. With condition A outside
      // and B inside, the inner group holds a count of 2 and B as its innermost condition; an
      // inner group without a condition keeps 1 and A.
      g.pertinences = groupes_.back().pertinences;
      g.pertinenceInterne = groupes_.back().pertinenceInterne;
    }
    if (!l.pertinence.isEmpty()) {
      ++g.pertinences;
      g.pertinenceInterne = l.pertinence;
    }
    groupes_.push_back(std::move(g));
    if (ouvreSection) {
      q_.sections.push_back(Section{.titre = l.texte});
      section_ = q_.sections.size() - 1;
    }
    return i + 1;
  }

  // The rows i+1 … f-1 as one grid question, when they all are selects of one
  // list; false leaves the group to be read as an ordinary one.
  bool grille(std::size_t i, std::size_t f, const Lue& g) {
    // A null string means that no row has been seen yet; the first row sets the list that the
    // others must share.
    QString liste;
    CarteLangues consigneEntete, noteEntete;
    std::vector<ReponseProposee> lignes;
    bool obligatoire = false;
    for (std::size_t j = i + 1; j < f; ++j) {
      const Lue r = lireLigne(j);
      // Exactly one argument is required, so a row with "or_other" also makes the group an
      // ordinary one.
      if (r.type != u"select_one" || r.arguments.size() != 1) return false;
      if (liste.isNull()) liste = r.arguments[0];
      else if (r.arguments[0] != liste) return false;
      // The heading row of the grid isn't a line to answer: only its hint and note are kept, for
      // use when the group has none.
      if (jetons(r.apparence).contains(QStringLiteral("label"))) {
        consigneEntete = r.consigne;
        noteEntete = r.note;
        continue;
      }
      QString code = r.nom;
      // With a group "q4", the row "q4_prix" gets the code "prix". The underscore is part of the
      // test, so a row "q45" is left whole.
      if (!g.nom.isEmpty() && code.startsWith(g.nom + u'_')) code = code.mid(g.nom.size() + 1);
      // A row without a name takes its rank among the lines kept: "1", "2" and so on.
      if (r.nom.isEmpty()) code = QString::number(lignes.size() + 1);
      lignes.push_back(ReponseProposee{.code = code, .libelle = r.texte});
      obligatoire = obligatoire || r.obligatoire;
    }
    const auto it = listes_.find(liste);
    // Every refusal comes before the count and the append, so a refused group leaves no trace and
    // can be read again row by row.
    if (lignes.empty() || it == listes_.end()) return false;
    qint64 poidsLignes = 0;
    for (const auto& r : lignes) poidsLignes += poids(r);
    // The line labels count against the bound too, as they are stored in the question along with
    // the list.
    compter(poids_[liste] + poidsLignes);
    Question q{.type = QStringLiteral("tableau"),
               .texte = g.texte,
               .consigne = g.consigne.estVide() ? consigneEntete : g.consigne,
               .note = g.note.estVide() ? noteEntete : g.note,
               .reponses = it->second,
               .lignes = std::move(lignes),
               .obligatoire = obligatoire};
    ajouter(std::move(q), g);
    return true;
  }

  // The answers about to be proposed, against the bound of the reading.
  void compter(qint64 n) {
    // The total covers the whole reading. Callers must count before they copy, so that the
    // exception comes before the memory is spent; a total of exactly `reponsesMax` still passes.
    reponses_ += n;
    if (reponses_ > xlsform::reponsesMax) throw ErreurXlsform(RaisonXlsform::tropGros);
  }

  // Each question gets its own answers: a copy of the list (its texts are
  // shared until one side changes them, which leaves the other as it was).
  void choix(const Lue& l) {
    // A select without an argument and one naming an unknown list end the same way: a remark and
    // no question.
    const auto it = l.arguments.isEmpty() ? listes_.end() : listes_.find(l.arguments[0]);
    if (it == listes_.end()) {
      remarque(GenreRemarque::listeIntrouvable, l.numero, l.nom);
      return;
    }
    // A scale stores only its bounds and two labels, so it returns before anything is counted. A
    // list that doesn't qualify goes on as an ordinary single choice.
    if (l.type == u"select_one" && jetons(l.apparence).contains(QStringLiteral("likert")))
      if (auto echelle = echelleLikert(l, it->second)) {
        ajouter(std::move(*echelle), l);
        return;
      }
    // "or_other" asks for an extra answer, unless the list already has one marked as such, which
    // would give the question two.
    const bool ajouterAutre =
        l.arguments.size() >= 2 && l.arguments[1].toLower() == u"or_other" &&
        std::none_of(it->second.begin(), it->second.end(), [](const auto& r) { return r.autre; });
    // The added answer has a label in each language and is weighed accordingly: a list of 5
    // answers in 2 languages counts 10, plus 2 for the extra one, so 12.
    compter(poids_[it->first] + (ajouterAutre ? std::max<qint64>(1, langues_.size()) : 0));
    std::vector<ReponseProposee> reponses = it->second;
    if (ajouterAutre) {
      std::vector<CarteLangues::Entree> libelles;
      for (const auto& langue : langues_)
        libelles.emplace_back(langue, langue == u"fr" ? QStringLiteral("Autre") : QStringLiteral("Other"));
      // Goes into the question's own copy; the list in `listes_` stays as it was for the next
      // question that uses it.
      reponses.push_back(ReponseProposee{.code = QStringLiteral("other"), .libelle = CarteLangues(std::move(libelles)), .autre = true});
    }
    Question q = base(l, l.type == u"select_one"        ? QStringLiteral("choix_unique")
                         : l.type == u"select_multiple" ? QStringLiteral("choix_multiple")
                                                        : QStringLiteral("classement"));
    q.reponses = std::move(reponses);
    q.ordreAleatoire = l.parametres.contains(u"randomize=true");
    ajouter(std::move(q), l);
  }

  // Accepts a list of two or more codes that are whole numbers rising by exactly one in sheet
  // order. 1, 2, 3, 4, 5 gives a scale from 1 to 5; 1, 2, 4 or a descending list gives nothing,
  // and the caller makes a choice question.
  std::optional<Question> echelleLikert(const Lue& l, const std::vector<ReponseProposee>& reponses) const {
    if (reponses.size() < 2) return std::nullopt;
    std::optional<double> precedent;
    for (const auto& r : reponses) {
      const auto x = importation::lireNombre(r.code);
      if (!x || *x != std::trunc(*x)) return std::nullopt;
      if (precedent && *x != *precedent + 1) return std::nullopt;
      precedent = x;
    }
    Question q = base(l, QStringLiteral("echelle"));
    q.minimum = importation::lireNombre(reponses.front().code);
    q.maximum = importation::lireNombre(reponses.back().code);
    // Only the two end labels have a place in the model; those of the points between are not kept.
    q.etiquetteMin = sansCode(reponses.front());
    q.etiquetteMax = sansCode(reponses.back());
    return q;
  }

  // "1 - Pas du tout" gives "Pas du tout".
  static CarteLangues sansCode(const ReponseProposee& r) {
    CarteLangues c;
    for (const auto& [langue, texte] : r.libelle) {
      QString t = texte;
      if (t.startsWith(r.code)) {
        // For the code "1" and the label "1 - Pas du tout", " - Pas du tout" is left, and the
        // pattern removes the dash with the spaces around it.
        t = t.mid(r.code.size());
        static const QRegularExpression separateur(QStringLiteral("^\\s*[-–:.]?\\s*"));
        t.remove(separateur);
      }
      // A label made of the code alone ends up empty and sets nothing, so an unlabelled end stays
      // unlabelled.
      if (!t.isEmpty()) c.definir(langue, t);
    }
    return c;
  }

  void nombre(const Lue& l) {
    // The question is added before its constraint is examined, so one that can't be translated
    // costs the bounds but not the question.
    const Place p = ajouter(base(l, QStringLiteral("nombre")), l);
    const QString& contrainte = l.contrainte;
    if (contrainte.isEmpty()) return;
    static const QRegularExpression et(QStringLiteral("\\s+and\\s+"),
                                       QRegularExpression::CaseInsensitiveOption);
    // One comparison of the answer itself, ".", with a number. ". >= 0 and . <= 120" is split into
    // two such parts and gives 0 and 120; strict comparisons and other functions don't match.
    static const QRegularExpression borne(QStringLiteral(R"(^\.\s*(>=|<=)\s*(-?\d+(?:\.\d+)?)$)"));
    const QStringList parties = contrainte.split(et);
    std::optional<double> minimum, maximum;
    // At most two parts, one for each bound the model has. One unreadable part rejects the whole
    // constraint, so that half of it is never applied as if it were all.
    bool traduite = parties.size() <= 2;
    for (const auto& partie : parties) {
      const auto m = borne.match(partie.trimmed());
      if (!m.hasMatch()) {
        traduite = false;
        break;
      }
      (m.captured(1) == u">=" ? minimum : maximum) = importation::lireNombre(m.captured(2));
    }
    if (!traduite) {
      remarque(GenreRemarque::contrainteIgnoree, l.numero, l.nom);
      return;
    }
    // Looked up again by its indices, since `ajouter` took the question by value and moved it into
    // the section.
    Question& q = q_.sections[p.section].questions[p.question];
    q.minimum = minimum;
    q.maximum = maximum;
  }

  void intervalle(const Lue& l) {
    const auto parametre = [&](const char* nom, double defaut) {
      // The lookbehind keeps "end" from matching the tail of a longer name. The parameters are
      // already in lower case, so `a-z` is enough.
      const QRegularExpression re(QStringLiteral("(?<![a-z_])%1\\s*=\\s*(-?[0-9.]+)").arg(QLatin1String(nom)));
      const auto m = re.match(l.parametres);
      if (!m.hasMatch()) return defaut;
      return importation::lireNombre(m.captured(1)).value_or(defaut);
    };
    // Missing or unreadable parameters fall back to 1, 10 and 1.
    const double debut = parametre("start", 1), finV = parametre("end", 10), pas = parametre("step", 1);
    // A scale has whole points one apart, so "start=0 end=5" gives a scale, while "step=0.5" gives
    // a number question bounded by 0 and 5.
    const bool entiers = debut == std::trunc(debut) && finV == std::trunc(finV);
    Question q = base(l, pas == 1 && entiers && debut < finV ? QStringLiteral("echelle")
                                                          : QStringLiteral("nombre"));
    // A range may run downwards; the bounds are stored in rising order in either case.
    q.minimum = std::min(debut, finV);
    q.maximum = std::max(debut, finV);
    ajouter(std::move(q), l);
  }

  // What the "_autre" rows of a question need of its answers, found once:
  // whether one is marked "other", and where each code is.
  struct Autres {
    bool marquee = false;
    // A list of positions, as the same code may appear more than once in an answer list.
    std::unordered_map<QString, std::vector<qsizetype>> parCode;
  };

  // Builds the entry on first need and keeps it, so many "_autre" rows for one question don't go
  // through its answers each time. It stays right because after `ajouter` only the `autre` flags
  // of the answers change, and `texte` updates `marquee` along with them.
  Autres& autres(const Place& p) {
    const auto cle = std::pair(p.section, p.question);
    auto it = autres_.find(cle);
    if (it != autres_.end()) return it->second;
    const Question& q = q_.sections[p.section].questions[p.question];
    Autres a{.marquee = q.reponseAutre().has_value()};
    for (qsizetype i = 0; i < static_cast<qsizetype>(q.reponses.size()); ++i)
      a.parCode[q.reponses[i].code].push_back(i);
    return autres_.emplace(cle, std::move(a)).first->second;
  }

  void texte(const Lue& l) {
    // "q3_autre" may be the free text of the "other" answer of "q3"; the 6 characters taken off
    // are the suffix. The name alone isn't enough: the condition must also refer to that same
    // question, otherwise the row is read as a text question.
    if (l.nom.endsWith(u"_autre")) {
      const auto it = parNom_.find(l.nom.chopped(6));
      if (it != parNom_.end()) {
        Question& q = q_.sections[it->second.section].questions[it->second.question];
        Autres& a = autres(it->second);
        // The question already has its "other" answer, so the row adds nothing to it and no second
        // text question is made.
        if (a.marquee) return;
        if (const auto c = lireCondition(l.pertinence); c && c->question == q.id) {
          if (const auto i = a.parCode.find(c->code); i != a.parCode.end()) {
            // Flags all the answers sharing the code, as any of them satisfies the condition.
            for (const qsizetype k : i->second) q.reponses[k].autre = true;
            a.marquee = true;
          }
          return;
        }
      }
    }
    ajouter(base(l, l.apparence.contains(u"multiline") ? QStringLiteral("texte_long")
                                                       : QStringLiteral("texte_court")),
            l);
  }

  void noteLue(const Lue& l) {
    // The introduction is the first note with a text ahead of all questions, either outside any
    // group or named "introduction". Other notes have no place in the model and are reported.
    if (!questionAjoutee_ && !aUnTexte(q_.introduction) &&
        (l.nom == u"introduction" || groupes_.empty())) {
      q_.introduction = l.texte;
      return;
    }
    remarque(GenreRemarque::noteIgnoree, l.numero, l.nom);
  }

  Place ajouter(Question q, const Lue& l) {
    // Happens for a question outside any group: the section opened here has no title and takes the
    // following ones until a group opens.
    if (!section_) {
      q_.sections.push_back(Section{});
      section_ = q_.sections.size() - 1;
    }
    auto& questions = q_.sections[*section_].questions;
    questions.push_back(std::move(q));
    const Place p{*section_, questions.size() - 1};
    questionAjoutee_ = true;
    // Comes before the name is recorded, so a condition can refer only to questions from earlier
    // rows and a question can't depend on itself through its own name.
    poserCondition(questions.back(), l);
    // When a name comes up twice, later conditions refer to the latest question bearing it.
    if (!l.nom.isEmpty()) parNom_[l.nom] = p;
    return p;
  }

  // The expressions that apply: the question's own, then its groups' from
  // the innermost out; the first is translated, and more than one is a remark.
  void poserCondition(Question& q, const Lue& l) {
    // The innermost open group already holds the total over all those around it, so the stack
    // isn't walked.
    const int desGroupes = groupes_.empty() ? 0 : groupes_.back().pertinences;
    const int nombre = desGroupes + (l.pertinence.isEmpty() ? 0 : 1);
    if (nombre == 0) return;
    // The question's own expression takes precedence. When it is empty, the count above guarantees
    // at least one open group, so `back()` is valid.
    const auto c = lireCondition(l.pertinence.isEmpty() ? groupes_.back().pertinenceInterne : l.pertinence);
    if (c) q.condition = c;
    // The model holds one condition. With one on the question and one on its group, the question's
    // is kept and the row is reported, as is an expression that can't be translated.
    if (!c || nombre > 1) remarque(GenreRemarque::conditionIgnoree, l.numero, l.nom);
  }

  // Understands three forms, each covering the whole expression: `selected(${q1}, 'a')`, its
  // negation with `not(...)`, and `${q1} = 'a'` or `!=`. The first and third give the same
  // condition, since the model only knows equal or different. Anything else, such as two tests
  // joined by "and", gives nothing and leaves the remark to the caller.
  std::optional<Condition> lireCondition(const QString& expression) const {
    // The value is captured with its quotes, which are removed further down; each quoted form
    // refuses its own quote character inside.
    static const QString valeur = QStringLiteral(R"(('[^']*'|"[^"]*"|-?\d+(?:\.\d+)?))");
    static const QString nom = QStringLiteral(R"(\$\{([^}]*)\})");
    static const QRegularExpression selected(
        QStringLiteral(R"(^selected\s*\(\s*%1\s*,\s*%2\s*\)$)").arg(nom, valeur));
    static const QRegularExpression nonSelected(
        QStringLiteral(R"(^not\s*\(\s*selected\s*\(\s*%1\s*,\s*%2\s*\)\s*\)$)").arg(nom, valeur));
    static const QRegularExpression egalite(QStringLiteral(R"(^%1\s*(!=|=)\s*%2$)").arg(nom, valeur));
    const QString e = expression.trimmed();
    QString question, code;
    bool egal = true;
    if (auto m = selected.match(e); m.hasMatch()) {
      question = m.captured(1), code = m.captured(2);
    } else if (auto m2 = nonSelected.match(e); m2.hasMatch()) {
      question = m2.captured(1), code = m2.captured(2), egal = false;
    } else if (auto m3 = egalite.match(e); m3.hasMatch()) {
      // The operator takes the second capture in this pattern, so the value is in the third and
      // not the second as above.
      question = m3.captured(1), code = m3.captured(3), egal = m3.captured(2) == u"=";
    } else {
      return std::nullopt;
    }
    const auto it = parNom_.find(question.trimmed());
    // A name not met so far, whether unknown or of a later question, makes the condition
    // untranslatable.
    if (it == parNom_.end()) return std::nullopt;
    if (code.startsWith(u'\'') || code.startsWith(u'"')) code = code.mid(1).chopped(1);
    // The condition stores the question's identifier and not its name, so it doesn't depend on
    // positions and survives the removal of empty sections.
    return Condition{q_.sections[it->second.section].questions[it->second.question].id, code, egal};
  }

  const Feuille& survey_;
  QString langueParDefaut_;
  QStringList langues_;
  Colonnes colLabel_, colHint_, colNote_;
  // Answers by list name, in sheet order, filled by the constructor; questions copy from it.
  std::map<QString, std::vector<ReponseProposee>> listes_;
  std::map<QString, qint64> poids_;  // of each list, as compter counts it
  std::vector<std::size_t> finsGroupes_, finsRepetitions_;
  qint64 reponses_ = 0;
  // Where the latest question of each name stands; conditions and "_autre" rows look there.
  std::map<QString, Place> parNom_;
  std::map<std::pair<std::size_t, std::size_t>, Autres> autres_;
  // The section that receives the next question; empty when that question has to open one.
  std::optional<std::size_t> section_;
  std::vector<Groupe> groupes_;
  // Once set, no row can become the introduction or the consent any more.
  bool questionAjoutee_ = false;
  Questionnaire q_;
  std::vector<RemarqueXlsform> remarques_;
};

// `nom` must be in lower case. The result points into `feuilles`, which has to stay alive and
// unchanged while it is used.
const FeuilleLue* trouver(const QList<FeuilleLue>& feuilles, QStringView nom) {
  for (const auto& f : feuilles)
    if (f.nom.trimmed().toLower() == nom) return &f;
  return nullptr;
}

// The reading itself, whose memory may run out.
XlsformLu lire(const QByteArray& octets, const QString& titreParDefaut) {
  QList<FeuilleLue> feuilles;
  try {
    feuilles = importation::lireClasseur(octets);
  } catch (const ErreurImport& e) {
    // A workbook past the import's own bound keeps its reason; every other import failure counts
    // as unreadable.
    throw ErreurXlsform(e.raison() == RaisonImport::tropGros ? RaisonXlsform::tropGros
                                                             : RaisonXlsform::illisible);
  }
  const FeuilleLue* lueSurvey = trouver(feuilles, u"survey");
  if (!lueSurvey) throw ErreurXlsform(RaisonXlsform::pasUnXlsform);
  const Feuille survey(lueSurvey->lignes);
  // A sheet called "survey" isn't enough: these two columns are what the walk relies on.
  if (!survey.aColonne(QStringLiteral("type")) || !survey.aColonne(QStringLiteral("name")))
    throw ErreurXlsform(RaisonXlsform::pasUnXlsform);
  const FeuilleLue* lueChoix = trouver(feuilles, u"choices");
  // The choices sheet is optional, as a form may have no select; one that names a list will then
  // be reported.
  const Feuille choix = lueChoix ? Feuille(lueChoix->lignes) : Feuille();

  std::optional<QString> langueDefaut;
  QString titre;
  if (const FeuilleLue* lueReglages = trouver(feuilles, u"settings")) {
    const Feuille reglages(lueReglages->lignes);
    if (!reglages.lignes().empty()) {
      // Only the first filled row under the settings header is read.
      const auto& l = reglages.lignes().front().cellules;
      const QString langue = reglages.lire(l, QStringLiteral("default_language"));
      if (!langue.isEmpty()) langueDefaut = xlsform::codeLangue(langue);
      titre = reglages.lire(l, QStringLiteral("form_title"));
    }
  }
  const QString langueParDefaut = langueDefaut.value_or(QStringLiteral("fr"));

  // The label columns name each language once.
  QStringList langues;
  const auto colonnesLabel = survey.parLangue(QStringLiteral("label"), langueParDefaut);
  // The default language goes first and the others follow in column order: columns fr and en with
  // the default "English (en)" give en, fr. A default without a label column isn't added. The
  // order matters below, where the title is stored under the first language.
  if (langueDefaut)
    for (const auto& [l, c] : colonnesLabel)
      if (l == *langueDefaut) langues << l;
  for (const auto& [l, c] : colonnesLabel)
    if (!langueDefaut || l != *langueDefaut) langues << l;
  if (langues.isEmpty()) langues << langueParDefaut;

  Lecteur lecteur(survey, choix, langueParDefaut, langues);
  lecteur.parcourir();
  Questionnaire& q = lecteur.questionnaire();
  // Has to wait for the end of the walk: the reader refers to sections by index, and removing one
  // earlier would shift the others.
  std::erase_if(q.sections, [](const Section& s) { return s.questions.empty(); });
  // Tested after the removal, so a form with groups but no usable question also counts as empty.
  if (q.sections.empty()) throw ErreurXlsform(RaisonXlsform::vide);
  if (titre.isEmpty()) titre = titreParDefaut.trimmed();
  if (!titre.isEmpty()) q.titre.definir(langues.front(), titre);
  return {std::move(q), std::move(lecteur.remarques())};
}

}  // namespace

QString RemarqueXlsform::versTexte() const {
  // The row's text is substituted last, so a "%1" inside it isn't taken for a placeholder.
  return QStringLiteral("GenreRemarque.%1 ligne %2 : %3")
      .arg(QLatin1String(nomGenre(genre)))
      .arg(ligne)
      .arg(texte);
}

// `raison_` is declared before `what_` and is therefore set when `texte()` reads it here; swapping
// the two members would break this. The bytes are kept so that the pointer returned by `what()`
// lasts as long as the exception.
ErreurXlsform::ErreurXlsform(RaisonXlsform raison) : raison_(raison), what_(texte().toUtf8()) {}

QString ErreurXlsform::texte() const {
  return QStringLiteral("ErreurXlsform(RaisonXlsform.%1)").arg(QLatin1String(nomRaison(raison_)));
}

namespace xlsform {

QString codeLangue(const QString& texte) {
  const QString t = texte.trimmed();
  // A code in brackets at the end wins over the name before it: "Portuguese (pt-BR)" gives
  // "pt-br". It has 2 to 8 letters or hyphens, so a longer remark in brackets isn't taken for a
  // code.
  static const QRegularExpression code(QStringLiteral(R"(\(([A-Za-z-]{2,8})\) *$)"));
  if (const auto m = code.match(t); m.hasMatch()) return m.captured(1).toLower();
  const QString bas = t.toLower();
  if (bas == u"français" || bas == u"francais" || bas == u"french") return QStringLiteral("fr");
  if (bas == u"english" || bas == u"anglais") return QStringLiteral("en");
  if (bas.isEmpty()) return QStringLiteral("fr");
  return bas;
}

XlsformLu lireXlsform(const QByteArray& octets, const QString& titreParDefaut) {
  // Covers the import and the walk together, so that callers have a single exception type to
  // handle when memory runs out.
  try {
    return lire(octets, titreParDefaut);
  } catch (const std::bad_alloc&) {
    // Memory ran out before a bound was reached: as large as a file can be.
    throw ErreurXlsform(RaisonXlsform::tropGros);
  }
}

}  // namespace xlsform

}  // namespace tessamuro
