#include "qualitatif/analyse_corpus.h"

#include "systeme/parallele.h"
#include "systeme/textes.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace tessamuro::corpus {

namespace {

constexpr qsizetype contexte = 60;  // units of context on each side of a hit
constexpr int motsRetenus = 40;

// The folding of every UTF-16 unit, built once.
const std::array<char16_t, 0x10000>& tablePliage() {
  static const auto table = [] {
    auto t = std::make_unique<std::array<char16_t, 0x10000>>();
    for (char32_t u = 0; u < 0x10000; ++u) {
      char16_t c = static_cast<char16_t>(u);
      // Taken alone, a surrogate has no case; U+0130 lower-cases to two units.
      if (!QChar::isSurrogate(u) && u != 0x0130) c = static_cast<char16_t>(QChar::toLower(u));
      (*t)[u] = c;
    }
    const std::pair<const char16_t*, char16_t> accents[] = {
        {u"àâäáãå", u'a'}, {u"ç", u'c'},     {u"éèêë", u'e'},  {u"íìîï", u'i'}, {u"ñ", u'n'},
        {u"óòôöõ", u'o'},  {u"úùûü", u'u'}, {u"ýÿ", u'y'},    {u"\u2019", u'\''}};
    // The table applies after lower-casing: every unit whose lower case is an
    // accented letter of the table takes the letter's replacement.
    for (char32_t u = 0; u < 0x10000; ++u)
      for (const auto& [lettres, base] : accents)
        for (const char16_t* l = lettres; *l; ++l)
          if ((*t)[u] == *l) (*t)[u] = base;
    return t;
  }();
  return *table;
}

// French then English stop words, folded.
const QSet<QString>& motsVides() {
  static const QSet<QString> mots = [] {
    const QString francais = QStringLiteral(
        "a ai alors au aussi aux avec avait avoir bien ca car ce cela ces cet cette chez comme dans de des deux dit "
        "donc du elle elles en encore est et ete etait etre eux fait faire faut il ils je la le les leur leurs lui "
        "ma mais me meme mes moi mon ne ni non nos notre nous on ont ou oui par parce pas peu peut plus pour qu "
        "quand que quel quelle qui quoi sa sans se ses si son sont sur ta te tes toi ton tous tout toute toutes tres "
        "tu un une va vers voila vos votre vous y c d j l m n s t etc ici ainsi apres avant entre ya suis es sommes "
        "etes as avons avez dont ceux celle celui puis depuis");
    const QString anglais = QStringLiteral(
        "a about after all also am an and any are as at be because been before but by can could did do does don for "
        "from had has have he her here him his how i if in into is it its just like me more most my no not now of on "
        "one only or other our out over s she so some such t than that the their them then there these they this "
        "those to too up us very was we were what when where which who why will with would yes you your");
    QSet<QString> s;
    for (const QString& liste : {francais, anglais})
      for (const QString& m : liste.split(u' ', Qt::SkipEmptyParts)) s.insert(m);
    return s;
  }();
  return mots;
}

QString sansSautsDeLigne(QString texte) { return texte.replace(u'\n', u' '); }

// A word is a run of letters, marks and numbers, code point by code point.
bool categorieDeMot(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
      return true;
    default:
      return false;
  }
}

// The same, from a table for the units of the basic plane.
bool dansUnMot(char32_t c) {
  static const auto table = [] {
    auto t = std::make_unique<std::array<bool, 0x10000>>();
    for (char32_t u = 0; u < 0x10000; ++u) (*t)[u] = categorieDeMot(u);
    return t;
  }();
  return c < 0x10000 ? (*table)[c] : categorieDeMot(c);
}

// The code point at i and its length in units (a lone surrogate stands alone).
std::pair<char32_t, qsizetype> pointA(QStringView t, qsizetype i) {
  const char16_t c = t[i].unicode();
  if (QChar::isHighSurrogate(c) && i + 1 < t.size() && QChar::isLowSurrogate(t[i + 1].unicode()))
    return {QChar::surrogateToUcs4(c, t[i + 1].unicode()), 2};
  return {c, 1};
}

// The length of the speaker label ("Awa : ") that opens the line at `debut`,
// or 0: 1 to 40 units that are neither a line feed nor ":", then " : ".
qsizetype longueurLocuteur(QStringView t, qsizetype debut) {
  const qsizetype limite = std::min(t.size(), debut + 42);
  for (qsizetype i = debut; i < limite; ++i) {
    const QChar c = t[i];
    if (c == u'\n') return 0;
    if (c != u':') continue;
    // The first colon of the line ends the label, or there is none.
    const qsizetype n = i - 1 - debut;
    if (n < 1 || n > 40 || t[i - 1] != u' ' || i + 1 >= t.size() || t[i + 1] != u' ') return 0;
    return i + 2 - debut;
  }
  return 0;
}

// An integer as a number parser reads it: decimal digits, or 0x and
// hexadecimal digits.
bool estEntier(QStringView cle) {
  auto tous = [](QStringView s, auto&& chiffre) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [&](QChar c) { return chiffre(c.unicode()); });
  };
  const auto decimal = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  const auto hexa = [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
  if (tous(cle, decimal)) return true;
  return cle.size() > 2 && cle[0] == u'0' && cle[1] == u'x' && tous(cle.mid(2), hexa);
}

struct Compte {
  int total = 0;
  QString forme;  // its most frequent written form so far
  int vue = 0;    // that form's count
};

// Appends the lower case of one code point, as QString::toLower gives it:
// one code point for one, but U+0130 (İ) becomes i and a combining dot.
void minuscules(char32_t c, QString& sortie) {
  if (c < 0x80) {
    sortie += QChar(c >= u'A' && c <= u'Z' ? c + 32 : c);
  } else if (c == 0x0130) {
    sortie += u'i';
    sortie += QChar(0x0307);
  } else {
    const char32_t m = QChar::toLower(c);
    if (QChar::requiresSurrogates(m)) {
      sortie += QChar(QChar::highSurrogate(m));
      sortie += QChar(QChar::lowSurrogate(m));
    } else {
      sortie += QChar(static_cast<char16_t>(m));
    }
  }
}

// Code id to its children, in the order of the list.
QHash<QString, QStringList> enfantsParParent(const QList<CodeTheme>& codes) {
  QHash<QString, QStringList> enfants;
  for (const CodeTheme& c : codes)
    if (c.parentId) enfants[*c.parentId].append(c.id);
  return enfants;
}

QSet<QString> descendantsDans(const QHash<QString, QStringList>& enfants, const QString& id) {
  QSet<QString> ensemble{id};
  QStringList aVoir{id};
  while (!aVoir.isEmpty()) {
    const QString courant = aVoir.takeLast();
    for (const QString& e : enfants.value(courant))
      if (!ensemble.contains(e)) {
        ensemble.insert(e);
        aVoir.append(e);
      }
  }
  return ensemble;
}

// Adds the written forms of the text's words to `parForme`, speaker labels
// left out.
void compterFormes(const QString& texte, QHash<QString, int>& parForme) {
  const QStringView t(texte);
  QString forme;
  qsizetype i = longueurLocuteur(t, 0);
  while (i < t.size()) {
    if (t[i] == u'\n') {
      ++i;
      i += longueurLocuteur(t, i);
      continue;
    }
    auto [c, l] = pointA(t, i);
    if (!dansUnMot(c)) {
      i += l;
      continue;
    }
    forme.resize(0);
    while (i < t.size()) {
      std::tie(c, l) = pointA(t, i);
      if (!dansUnMot(c)) break;
      minuscules(c, forme);
      i += l;
    }
    ++parForme[forme];
  }
}

}  // namespace

QString simplifier(const QString& texte) {
  const auto& table = tablePliage();
  QString sortie(texte.size(), Qt::Uninitialized);
  const char16_t* source = reinterpret_cast<const char16_t*>(texte.constData());
  char16_t* cible = reinterpret_cast<char16_t*>(sortie.data());
  for (qsizetype i = 0; i < texte.size(); ++i) cible[i] = table[source[i]];
  return sortie;
}

QList<Occurrence> rechercher(const QList<DocumentCorpus>& documents, const QString& requete) {
  const QString cherche = simplifier(requete.trimmed());
  QList<Occurrence> occurrences;
  if (cherche.isEmpty()) return occurrences;
  for (const DocumentCorpus& d : documents) {
    const QString plie = simplifier(d.texte);
    const qsizetype n = d.texte.size();
    // The folding keeps combining marks and skin tones as they are: a hit
    // that stops before one takes it, so that a letter or an emoji is never
    // cut in two; the context is cut inside its 60 units.
    textes::Graphemes caracteres(d.texte);
    qsizetype suite = 0;
    for (qsizetype trouve = plie.indexOf(cherche); trouve >= 0; trouve = plie.indexOf(cherche, suite)) {
      const auto [i, fin] = caracteres.etendre(trouve, trouve + cherche.size());
      suite = fin;
      const qsizetype debutAvant = caracteres.apres(std::max<qsizetype>(0, i - contexte));
      const qsizetype finApres = caracteres.avant(std::min(n, fin + contexte));
      Occurrence o;
      o.document = d;
      o.debut = i;
      o.fin = fin;
      o.avant = (debutAvant > 0 ? QStringLiteral("…") : QString()) + sansSautsDeLigne(d.texte.mid(debutAvant, i - debutAvant));
      o.extrait = sansSautsDeLigne(d.texte.mid(i, fin - i));
      o.apres = sansSautsDeLigne(d.texte.mid(fin, finApres - fin)) + (finApres < n ? QStringLiteral("…") : QString());
      occurrences.append(std::move(o));
    }
  }
  return occurrences;
}

QList<std::pair<QString, int>> frequences(const QList<DocumentCorpus>& documents) {
  // Written forms are counted first, by groups of documents on a few
  // threads, and turned into keys at the end: a corpus of millions of words
  // holds far fewer distinct forms.
  const std::size_t groupes = std::min<std::size_t>(8, static_cast<std::size_t>(documents.size()));
  std::vector<QHash<QString, int>> parGroupe(groupes);
  parallele::enParallele(groupes, [&](std::size_t g) {
    const qsizetype n = documents.size();
    const auto debut = static_cast<qsizetype>(g) * n / static_cast<qsizetype>(groupes);
    const auto fin = static_cast<qsizetype>(g + 1) * n / static_cast<qsizetype>(groupes);
    for (qsizetype k = debut; k < fin; ++k) compterFormes(documents[k].texte, parGroupe[g]);
  });
  QHash<QString, int> parForme;
  if (!parGroupe.empty()) parForme = std::move(parGroupe.front());
  for (std::size_t g = 1; g < groupes; ++g)
    for (auto it = parGroupe[g].cbegin(); it != parGroupe[g].cend(); ++it) parForme[it.key()] += it.value();
  const QSet<QString>& vides = motsVides();
  QHash<QString, Compte> comptes;
  for (auto it = parForme.cbegin(); it != parForme.cend(); ++it) {
    const QString cle = simplifier(it.key());
    if (cle.size() < 2 || estEntier(cle) || vides.contains(cle)) continue;
    Compte& compte = comptes[cle];
    compte.total += it.value();
    // The most frequent form, the smallest in code-unit order among equals.
    if (compte.forme.isNull() || it.value() > compte.vue || (it.value() == compte.vue && it.key() < compte.forme)) {
      compte.forme = it.key();
      compte.vue = it.value();
    }
  }
  QList<std::pair<QString, const Compte*>> classes;
  classes.reserve(comptes.size());
  for (auto it = comptes.cbegin(); it != comptes.cend(); ++it) classes.append({it.key(), &it.value()});
  const auto avant = [](const auto& a, const auto& b) {
    return a.second->total != b.second->total ? a.second->total > b.second->total : a.first < b.first;
  };
  const qsizetype gardes = std::min<qsizetype>(motsRetenus, classes.size());
  std::partial_sort(classes.begin(), classes.begin() + gardes, classes.end(), avant);
  QList<std::pair<QString, int>> paires;
  for (qsizetype k = 0; k < gardes; ++k) paires.append({classes[k].second->forme, classes[k].second->total});
  return paires;
}

QList<std::pair<QString, int>> nuage(const QList<DocumentCorpus>& documents) {
  QList<std::pair<QString, int>> paires = frequences(documents);
  std::stable_sort(paires.begin(), paires.end(),
                   [](const auto& a, const auto& b) { return simplifier(a.first) < simplifier(b.first); });
  return paires;
}

QSet<QString> avecDescendants(const QList<CodeTheme>& codes, const QString& id) {
  return descendantsDans(enfantsParParent(codes), id);
}

QHash<QString, int> effectifsDesCodes(const QList<CodeTheme>& codes, const QList<Passage>& passages) {
  const qsizetype n = codes.size();
  QHash<QString, qsizetype> rangs;
  rangs.reserve(n);
  for (qsizetype i = 0; i < n; ++i) rangs.insert(codes[i].id, i);
  std::vector<int> totaux(size_t(n), 0);
  for (const Passage& p : passages)
    if (const auto it = rangs.constFind(p.codeId); it != rangs.cend()) ++totaux[size_t(*it)];
  // In a tree each count goes up to every ancestor once: children are added
  // to their parents after their own descendants, from the leaves up, in
  // one pass. A loop of parents (which no tree has) takes the long way.
  std::vector<qsizetype> parents(size_t(n), -1);
  std::vector<std::vector<qsizetype>> enfants(static_cast<size_t>(n));
  std::vector<qsizetype> pile;
  for (qsizetype i = 0; i < n; ++i) {
    const auto it = codes[i].parentId ? rangs.constFind(*codes[i].parentId) : rangs.cend();
    if (it == rangs.cend()) {
      pile.push_back(i);
    } else {
      parents[size_t(i)] = *it;
      enfants[size_t(*it)].push_back(i);
    }
  }
  std::vector<qsizetype> ordre;  // parents before their children
  ordre.reserve(size_t(n));
  while (!pile.empty()) {
    const qsizetype i = pile.back();
    pile.pop_back();
    ordre.push_back(i);
    for (const qsizetype e : enfants[size_t(i)]) pile.push_back(e);
  }
  QHash<QString, int> resultat;
  resultat.reserve(n);
  if (qsizetype(ordre.size()) == n) {
    for (auto it = ordre.crbegin(); it != ordre.crend(); ++it)
      if (parents[size_t(*it)] >= 0) totaux[size_t(parents[size_t(*it)])] += totaux[size_t(*it)];
    for (qsizetype i = 0; i < n; ++i) resultat.insert(codes[i].id, totaux[size_t(i)]);
    return resultat;
  }
  QHash<QString, int> parCode;
  for (const Passage& p : passages) ++parCode[p.codeId];
  const auto enfantsParId = enfantsParParent(codes);
  for (const CodeTheme& c : codes) {
    int total = 0;
    for (const QString& id : descendantsDans(enfantsParId, c.id)) total += parCode.value(id);
    resultat.insert(c.id, total);
  }
  return resultat;
}

QList<Extrait> extraits(const QList<DocumentCorpus>& documents, const QList<Passage>& passages,
                        const QSet<QString>& codes) {
  QHash<QString, const DocumentCorpus*> parId;
  for (const DocumentCorpus& d : documents) parId.insert(d.id, &d);
  QList<Extrait> liste;
  for (const Passage& p : passages) {
    const DocumentCorpus* d = parId.value(p.documentId);
    if (!codes.contains(p.codeId) || !d || p.debut < 0 || p.debut >= p.fin || p.fin > d->texte.size()) continue;
    liste.append({*d, p, d->texte.mid(p.debut, p.fin - p.debut)});
  }
  return liste;
}

Croisement croiser(const QList<CodeTheme>& codes, const QList<DocumentCorpus>& documents,
                   const QStringList& modalites, const QList<Passage>& passages,
                   const QHash<QString, QString>& profil) {
  Croisement x;
  x.modalites = modalites;
  const qsizetype n = modalites.size();
  QHash<QString, int> colonneDe;  // the last place of a label wins
  for (qsizetype k = 0; k < n; ++k) colonneDe.insert(modalites[k], static_cast<int>(k));
  // Document id to (column, respondent).
  QHash<QString, std::pair<int, QString>> place;
  QList<QSet<QString>> repondants(n);
  for (const DocumentCorpus& d : documents) {
    const auto libelle = d.repondantId ? profil.constFind(*d.repondantId) : profil.cend();
    const auto colonne = libelle != profil.cend() ? colonneDe.constFind(*libelle) : colonneDe.cend();
    if (colonne == colonneDe.cend()) {
      ++x.horsProfil;
      continue;
    }
    place.insert(d.id, {*colonne, *d.repondantId});
    repondants[*colonne].insert(*d.repondantId);
  }
  for (const QSet<QString>& r : repondants) x.effectifs.append(static_cast<int>(r.size()));
  // Each passage placed once, under its own code: a row then reads only the
  // passages of its code and descendants instead of the whole corpus.
  QHash<QString, QList<const std::pair<int, QString>*>> placesParCode;
  for (const Passage& p : passages) {
    const auto ou = place.constFind(p.documentId);
    if (ou != place.cend()) placesParCode[p.codeId].append(&*ou);
  }
  const auto enfants = enfantsParParent(codes);
  for (const CodeTheme& c : codes) {
    LigneCroisement ligne{c, QList<int>(n, 0), QList<int>(n, 0)};
    QList<QSet<QString>> qui(n);
    for (const QString& id : descendantsDans(enfants, c.id)) {
      const auto lieux = placesParCode.constFind(id);
      if (lieux == placesParCode.cend()) continue;
      for (const auto* ou : *lieux) {
        ++ligne.passages[ou->first];
        qui[ou->first].insert(ou->second);
      }
    }
    for (qsizetype k = 0; k < n; ++k) ligne.repondants[k] = static_cast<int>(qui[k].size());
    x.lignes.append(std::move(ligne));
  }
  return x;
}

}  // namespace tessamuro::corpus
