/*
 * Reads text into blocks in one forward pass over its lines, and turns blocks back into plain
 * text. Line patterns decide which block a line opens; that block's reader consumes its lines and
 * answers the next one to examine, while one combined pattern cuts kept text into runs. Lines that
 * fit no rule wait until something closes their paragraph. The rewriting path cleans typography
 * before reading blocks; the splitting path sends only candidate tables through the block reader.
 */
#include "systeme/markdown.h"

#include <QRegularExpression>

#include <algorithm>

namespace tessamuro::markdown {

namespace {

// The line patterns, compiled once on first use and shared by every call.
const QRegularExpression& motifTitre() {
  static const QRegularExpression r(QStringLiteral(R"(^(#{1,6})\s+(.*)$)"));
  return r;
}
// The blank after the mark is required, so a line starting with "**mot**" is not taken for a
// bullet.
const QRegularExpression& motifPuce() {
  static const QRegularExpression r(QStringLiteral("^\\s*[-*\u2022]\\s+(.*)$"));
  return r;
}
// The number is matched but not captured: texteDeBloc counts again from 1.
const QRegularExpression& motifNumero() {
  static const QRegularExpression r(QStringLiteral(R"(^\s*\d+[.)]\s+(.*)$)"));
  return r;
}
// A lone "---" fits too, so only the pipe required of the header line by debutDeTableau keeps text
// above a rule from becoming a table.
const QRegularExpression& motifSeparation() {
  static const QRegularExpression r(QStringLiteral(R"(^\s*\|?\s*:?-{2,}:?\s*(\|\s*:?-{2,}:?\s*)*\|?\s*$)"));
  return r;
}
const QRegularExpression& motifFilet() {
  static const QRegularExpression r(QStringLiteral(R"(^\s*(-{3,}|\*{3,}|_{3,})\s*$)"));
  return r;
}
const QRegularExpression& motifFinTitre() {
  static const QRegularExpression r(QStringLiteral(R"(\s*#+\s*$)"));
  return r;
}

// The three inline forms, tried in this order at each position.
constexpr auto formeGras = R"(\*\*(.+?)\*\*)";
// A mark touching a word character on its outer side, or a space on its inner side, does not
// count: "2*3*4" stays plain.
constexpr auto formeItalique = R"((?<![*\w])\*(?!\s)(.+?)(?<!\s)\*(?![*\w]))";
constexpr auto formeCode = R"(`([^`]+)`)";

// Each form brings exactly one capturing group, so groups 1, 2 and 3 mean bold, italic and code;
// morceaux() relies on this numbering.
const QRegularExpression& motifMorceaux() {
  static const QRegularExpression r(QStringLiteral("%1|%2|%3")
                                        .arg(QLatin1String(formeGras), QLatin1String(formeItalique),
                                             QLatin1String(formeCode)));
  return r;
}

bool commenceParBarrieres(const QString& ligne) { return ligne.trimmed().startsWith(QLatin1String("```")); }

// An empty text gives one empty line, not an empty list.
QStringList lignesDe(QString texte) {
  texte.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return texte.split(QLatin1Char('\n'));
}

// A cell's text with its bold, italic and code marks removed, form by form.
QString sansMarques(QString cellule) {
  static const QRegularExpression formes[] = {QRegularExpression(QLatin1String(formeGras)),
                                              QRegularExpression(QLatin1String(formeItalique)),
                                              QRegularExpression(QLatin1String(formeCode))};
  // Each form works on the result of the one before, so nested marks go too: "**`a`**" becomes
  // "`a`", then "a".
  for (const QRegularExpression& forme : formes) cellule.replace(forme, QStringLiteral("\\1"));
  return cellule;
}

// The outer pipes are dropped before splitting, or "| a | b |" would gain an empty cell at each
// end. The result has at least one cell, even for "|".
QStringList cellules(const QString& ligne) {
  QString t = ligne.trimmed();
  if (t.startsWith(QLatin1Char('|'))) t.remove(0, 1);
  if (t.endsWith(QLatin1Char('|'))) t.chop(1);
  QStringList resultat;
  for (const QString& morceau : t.split(QLatin1Char('|'))) resultat << sansMarques(morceau.trimmed());
  return resultat;
}

// Keeps every row as long as the headers: missing cells are added empty, surplus ones are dropped.
QStringList ajuster(QStringList cases, qsizetype nombre) {
  while (cases.size() < nombre) cases << QString();
  if (cases.size() > nombre) cases = cases.mid(0, nombre);
  return cases;
}

// Needs a valid `i`. The last line can never open a table, since the separator must follow it.
bool debutDeTableau(const QStringList& lignes, qsizetype i) {
  return lignes[i].contains(QLatin1Char('|')) && i + 1 < lignes.size() &&
         motifSeparation().match(lignes[i + 1]).hasMatch();
}

// Single use: lire() moves the blocks out. Each block reader calls finirParagraphe() before adding
// its block, which keeps blocks in the order of the text.
class Lecteur {
 public:
  explicit Lecteur(const QString& texte) : lignes_(lignesDe(texte)) {}

  // Ends because examiner() always answers a line beyond `i`. The last call stores a paragraph
  // that runs to the end of the text.
  std::vector<BlocMd> lire() {
    qsizetype i = 0;
    while (i < lignes_.size()) i = examiner(i);
    finirParagraphe();
    return std::move(blocs_);
  }

 private:
  // Applies the first rule that fits line i; answers the next line to examine.
  qsizetype examiner(qsizetype i) {
    const QString& ligne = lignes_[i];
    if (commenceParBarrieres(ligne)) return lireCode(i);
    // A rule leaves no block; like a blank line, it only closes the paragraph.
    if (ligne.trimmed().isEmpty() || motifFilet().match(ligne).hasMatch()) {
      finirParagraphe();
      return i + 1;
    }
    if (const auto m = motifTitre().match(ligne); m.hasMatch()) {
      finirParagraphe();
      QString texte = m.captured(2);
      texte.remove(motifFinTitre());
      // Levels 5 and 6 are brought down to 4, the deepest TitreMd holds.
      blocs_.push_back(TitreMd{int(std::min<qsizetype>(m.capturedLength(1), 4)), morceaux(texte)});
      return i + 1;
    }
    // Tested before lists, so "- a | b" above a separator line is a table header.
    if (debutDeTableau(lignes_, i)) return lireTableau(i);
    const bool puce = motifPuce().match(ligne).hasMatch();
    if (puce || motifNumero().match(ligne).hasMatch()) return lireListe(i, !puce);
    attente_ << ligne;
    return i + 1;
  }

  // An unclosed fence takes everything to the end; the answer may then exceed the line count,
  // which lire() accepts.
  qsizetype lireCode(qsizetype i) {
    finirParagraphe();
    QStringList code;
    qsizetype j = i + 1;
    while (j < lignes_.size() && !commenceParBarrieres(lignes_[j])) code << lignes_[j++];
    blocs_.push_back(CodeMd{code.join(QLatin1Char('\n'))});
    return j + 1;
  }

  qsizetype lireTableau(qsizetype i) {
    finirParagraphe();
    TableauMd tableau{cellules(lignes_[i]), {}};
    qsizetype j = i + 2;
    for (; j < lignes_.size() && lignes_[j].contains(QLatin1Char('|')); ++j)
      tableau.lignes.push_back(ajuster(cellules(lignes_[j]), tableau.entetes.size()));
    blocs_.push_back(std::move(tableau));
    return j;
  }

  // Line `i` must match the chosen pattern: its first turn adds the element that back() needs
  // below.
  qsizetype lireListe(qsizetype i, bool numerotee) {
    finirParagraphe();
    const QRegularExpression& motif = numerotee ? motifNumero() : motifPuce();
    ListeMd liste{{}, numerotee};
    qsizetype j = i;
    for (; j < lignes_.size(); ++j) {
      const QString& ligne = lignes_[j];
      // Tested before the indentation, so an indented item becomes an element of the same list.
      // Otherwise "- a" followed by "  suite" gives "a suite".
      if (const auto m = motif.match(ligne); m.hasMatch()) {
        liste.elements.push_back(morceaux(m.captured(1)));
      } else if (ligne.startsWith(QLatin1String("  ")) && !ligne.trimmed().isEmpty()) {
        Morceaux& dernier = liste.elements.back();
        dernier.push_back(Morceau{QStringLiteral(" ")});
        for (Morceau& m : morceaux(ligne.trimmed())) dernier.push_back(std::move(m));
      } else {
        break;
      }
    }
    blocs_.push_back(std::move(liste));
    return j;
  }

  void finirParagraphe() {
    if (attente_.isEmpty()) return;
    // One line without ">" makes the whole paragraph ordinary, and the ">" signs stay in its text.
    const bool citation = std::all_of(attente_.cbegin(), attente_.cend(), [](const QString& l) {
      return l.trimmed().startsWith(QLatin1Char('>'));
    });
    QStringList propres;
    for (QString l : std::as_const(attente_)) {
      if (citation) {
        qsizetype k = 0;
        while (k < l.size() && l[k].isSpace()) ++k;
        // Skips the indentation and one ">": for "  > a", k is 2 and mid(3) leaves " a", trimmed
        // below.
        l = l.mid(k + 1);
      }
      propres << l.trimmed();
    }
    // Joined before runs are sought, so bold may start on one line and end on the next.
    blocs_.push_back(ParagrapheMd{morceaux(propres.join(QLatin1Char(' '))), citation});
    attente_.clear();
  }

  QStringList lignes_;
  QStringList attente_;
  std::vector<BlocMd> blocs_;
};

QString ligneDeTableau(const QStringList& cases) {
  return QStringLiteral("| ") + cases.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

// Heading levels and quote marks are not written. A new type in BlocMd needs its own branch here,
// or std::get below throws.
QString texteDeBloc(const BlocMd& bloc, bool tableaux) {
  if (const auto* code = std::get_if<CodeMd>(&bloc)) return code->texte.trimmed();
  if (const auto* titre = std::get_if<TitreMd>(&bloc)) return texteDe(titre->morceaux).trimmed();
  if (const auto* paragraphe = std::get_if<ParagrapheMd>(&bloc)) return texteDe(paragraphe->morceaux).trimmed();
  QStringList lignes;
  if (const auto* liste = std::get_if<ListeMd>(&bloc)) {
    int n = 0;
    for (const Morceaux& element : liste->elements) {
      const QString marque = liste->numerotee ? QStringLiteral("%1.").arg(++n) : QStringLiteral("\u2022");
      lignes << marque + QLatin1Char(' ') + texteDe(element).trimmed();
    }
    return lignes.join(QLatin1Char('\n'));
  }
  const auto& tableau = std::get<TableauMd>(bloc);
  if (tableaux) {
    lignes << ligneDeTableau(tableau.entetes);
    lignes << QLatin1Char('|') + QStringList(tableau.entetes.size(), QStringLiteral(" --- ")).join(QLatin1Char('|')) +
                  QLatin1Char('|');
    for (const QStringList& rangee : tableau.lignes) lignes << ligneDeTableau(rangee);
  } else {
    lignes << tableau.entetes.join(QLatin1Char('\t'));
    for (const QStringList& rangee : tableau.lignes) lignes << rangee.join(QLatin1Char('\t'));
  }
  return lignes.join(QLatin1Char('\n'));
}

}  // namespace

std::vector<BlocMd> lireMarkdown(const QString& texte) { return Lecteur(texte).lire(); }

// Text between matches becomes plain runs: "a **b** c" gives "a ", bold "b" and " c". Marks inside
// a run stay in its text.
Morceaux morceaux(const QString& ligne) {
  Morceaux resultat;
  qsizetype position = 0;
  auto it = motifMorceaux().globalMatch(ligne);
  while (it.hasNext()) {
    const auto m = it.next();
    if (m.capturedStart() > position) resultat.push_back(Morceau{ligne.mid(position, m.capturedStart() - position)});
    if (m.hasCaptured(1))
      resultat.push_back(Morceau{m.captured(1), true, false, false});
    else if (m.hasCaptured(2))
      resultat.push_back(Morceau{m.captured(2), false, true, false});
    else
      resultat.push_back(Morceau{m.captured(3), false, false, true});
    position = m.capturedEnd();
  }
  if (position < ligne.size()) resultat.push_back(Morceau{ligne.mid(position)});
  return resultat;
}

QString texteDe(const Morceaux& morceaux) {
  QString texte;
  for (const Morceau& m : morceaux) texte += m.texte;
  return texte;
}

// Cleaning comes first because it turns a leading "– " into "- ", which is then read as a bullet.
// It also reaches fenced code.
QString texteRedige(const QString& texte, bool tableaux) {
  QStringList parties;
  for (const BlocMd& bloc : lireMarkdown(sansTicsIa(texte))) {
    QString partie = texteDeBloc(bloc, tableaux);
    // An empty block would otherwise leave extra blank lines in the joined text.
    if (!partie.isEmpty()) parties << std::move(partie);
  }
  return parties.join(QStringLiteral("\n\n"));
}

QString sansTicsIa(const QString& texte) {
  using O = QRegularExpression::PatternOption;
  struct Etape {
    QRegularExpression motif;
    QString remplacement;
  };
  // Order matters: dashes alone in a cell, between digits ("10 – 20" gives "10-20") or opening a
  // line must be handled before the general rule makes the rest commas. The later steps tidy what
  // that leaves: "fin —." becomes "fin, .", then "fin,.", then "fin.".
  static const Etape etapes[] = {
      {QRegularExpression(QStringLiteral("\\|[ \\t]*[\u2013\u2014][ \\t]*(?=\\|)")), QStringLiteral("| - ")},
      {QRegularExpression(QStringLiteral("(\\d)[ \\t]*[\u2013\u2014][ \\t]*(\\d)")), QStringLiteral("\\1-\\2")},
      {QRegularExpression(QStringLiteral("^([ \\t]*)[\u2013\u2014][ \\t]+"), O::MultilineOption),
       QStringLiteral("\\1- ")},
      {QRegularExpression(QStringLiteral("[ \\t]*[\u2013\u2014][ \\t]*")), QStringLiteral(", ")},
      {QRegularExpression(QStringLiteral(R"([\x{1F000}-\x{1FAFF}\x{2600}-\x{27BF}\x{2B00}-\x{2BFF}\x{FE0F}\x{200D}])")),
       QString()},
      {QRegularExpression(QStringLiteral(R"((\S)[ \t]+([.,)])(?=\s|$))"), O::MultilineOption),
       QStringLiteral("\\1\\2")},
      {QRegularExpression(QStringLiteral(",[ \\t]*,")), QStringLiteral(",")},
      {QRegularExpression(QStringLiteral(",[ \\t]*([.;:!?)])")), QStringLiteral("\\1")},
      {QRegularExpression(QStringLiteral("[ \\t]{2,}")), QStringLiteral(" ")},
  };
  QString resultat = texte;
  for (const Etape& e : etapes) resultat.replace(e.motif, e.remplacement);
  return resultat.trimmed();
}

// Each non-blank line outside a table is its own item, trimmed, with its Markdown marks kept.
std::vector<LigneOuTableau> paragraphesEtTableaux(const QString& texte) {
  const QStringList lignes = lignesDe(texte);
  std::vector<LigneOuTableau> resultat;
  qsizetype i = 0;
  while (i < lignes.size()) {
    if (debutDeTableau(lignes, i)) {
      qsizetype fin = i + 2;
      while (fin < lignes.size() && lignes[fin].contains(QLatin1Char('|'))) ++fin;
      const auto blocs = lireMarkdown(lignes.mid(i, fin - i).join(QLatin1Char('\n')));
      // The header may fit an earlier rule of examiner(): "# a | b" reads as a heading. The line
      // is then kept as text and the scan moves on by one line.
      if (blocs.size() == 1 && std::holds_alternative<TableauMd>(blocs.front())) {
        resultat.emplace_back(std::get<TableauMd>(blocs.front()));
        i = fin;
        continue;
      }
    }
    if (const QString t = lignes[i].trimmed(); !t.isEmpty()) resultat.emplace_back(t);
    ++i;
  }
  return resultat;
}

}  // namespace tessamuro::markdown
