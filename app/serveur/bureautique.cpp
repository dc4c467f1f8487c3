#include "serveur/bureautique.h"

#include "serveur/bureautique_texte.h"
#include "systeme/limites_import.h"
#include "systeme/recherche_texte.h"
#include "systeme/textes.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessamuro {

ErreurBureautique::ErreurBureautique(RaisonBureautique raison)
    : std::runtime_error(raison == RaisonBureautique::archive ? "archive" : "vide"), raison_(raison) {}

namespace bureautique {

namespace {

using limites_import::ArchiveZip;
using limites_import::EntreeZip;

constexpr std::size_t rien = std::string_view::npos;

QString extension(const QString& nom) {
  const qsizetype point = nom.lastIndexOf(QLatin1Char('.'));
  return point < 0 ? QString() : nom.mid(point + 1).toLower();
}

bool chiffre(char c) { return c >= '0' && c <= '9'; }
bool caractereDeMot(char c) {
  return chiffre(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The text of an entry (UTF-8, malformed sequences replaced); empty when the
// archive has no entry of that name.
std::string partie(ArchiveZip& archive, const EntreeZip* entree) {
  if (!entree) return {};
  const QByteArray contenu = limites_import::contenuBorne(archive, *entree);
  return utf8Valide(std::string(contenu.constData(), static_cast<std::size_t>(contenu.size())));
}

std::string partie(ArchiveZip& archive, const char* nom) {
  return partie(archive, archive.trouver(QString::fromLatin1(nom)));
}

// The number before ".xml" at the end of an entry name, 0 without one; a
// number too large for 63 bits counts as the largest.
std::int64_t rang(const QString& nom) {
  const QByteArray n = nom.toUtf8();
  if (!n.endsWith(".xml")) return 0;
  qsizetype debut = n.size() - 4;
  while (debut > 0 && chiffre(n[debut - 1])) --debut;
  std::int64_t v = 0;
  for (qsizetype i = debut; i < n.size() - 4; ++i)
    v = std::min<std::int64_t>(v * 10 + (n[i] - '0'), std::numeric_limits<std::int64_t>::max() / 20);
  return v;
}

// The entries named `prefixe` + digits + ".xml", in the order of their numbers.
std::vector<const EntreeZip*> entreesNumerotees(const ArchiveZip& archive, const QString& prefixe) {
  std::vector<const EntreeZip*> trouvees;
  for (const EntreeZip& e : archive.entrees()) {
    if (!e.nom.startsWith(prefixe) || !e.nom.endsWith(QLatin1String(".xml"))) continue;
    const QStringView chiffres = QStringView(e.nom).sliced(prefixe.size(), e.nom.size() - prefixe.size() - 4);
    if (!chiffres.isEmpty() && std::all_of(chiffres.begin(), chiffres.end(), [](QChar c) {
          return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
      trouvees.push_back(&e);
  }
  std::stable_sort(trouvees.begin(), trouvees.end(),
                   [](const EntreeZip* a, const EntreeZip* b) { return rang(a->nom) < rang(b->nom); });
  return trouvees;
}

// Cells joined by " | " in a row, and what that leaves before a line break.
std::string finirCellules(std::string_view t) { return remplacer(t, " | \n", "\n"); }

QString texteDocx(std::string&& xml) {
  // The part itself is let go once its first copy is made.
  std::string t = sansRetours(std::exchange(xml, std::string()));
  // Word writes each text box twice: as drawn, and again for readers of
  // older formats; the second copy is not read.
  t = sansElement(t, "mc:Fallback");
  t = sansChamps(t);
  t = sansFinAvant(t, "</w:p>", "</w:tc>");
  t = remplacer(remplacer(t, "<w:tab/>", "\t"), "<w:br/>", "\n");
  t = remplacer(remplacer(remplacer(t, "</w:tc>", " | "), "</w:p>", "\n"), "</w:tr>", "\n");
  return nettoyer(finirCellules(decoder(sansBalises(t))));
}

QString texteOdf(std::string&& xml) {
  std::string t = sansRetours(std::exchange(xml, std::string()));
  t = remplacer(remplacer(t, "<text:tab/>", "\t"), "<text:line-break/>", "\n");
  t = espaces(t);
  t = sansFinAvant(t, "</text:p>", "</table:table-cell>");
  t = remplacer(t, "</table:table-cell>", " | ");
  t = remplacer(remplacer(remplacer(t, "</text:p>", "\n"), "</text:h>", "\n"), "</table:table-row>", "\n");
  return nettoyer(finirCellules(decoder(sansBalises(t))));
}

QString textePptx(ArchiveZip& archive) {
  QString texte;
  int position = 0;
  for (const EntreeZip* e : entreesNumerotees(archive, QStringLiteral("ppt/slides/slide"))) {
    const std::string t = remplacer(sansRetours(partie(archive, e)), "</a:p>", "\n");
    if (position > 0) texte += QLatin1String("\n\n");
    texte += QLatin1String("## Diapositive ") + QString::number(++position) + QLatin1Char('\n');
    texte += nettoyer(decoder(sansBalises(t)));
  }
  return texte;
}

// ---- Workbooks ----------------------------------------------------------------

// The text being built, which stops growing once it is longer than the cut:
// what a workbook repeats (one shared string in many cells) cannot then
// fill memory.
class TexteBorne {
 public:
  bool plein() const { return unites_ > texteMax; }
  void ajouter(std::string_view s) {
    if (plein()) return;
    texte_ += s;
    unites_ += unitesUtf16(s);
  }
  QString texte() const { return QString::fromStdString(texte_); }

 private:
  std::string texte_;
  std::int64_t unites_ = 0;
};

// The contents of every "<debut...>...</fin>" in order ("<si>", "<t[^>]*>"):
// the opening tag ends at its first ">", the content at the next closing tag.
template <typename F>
void chaqueElement(std::string_view t, std::string_view debut, std::string_view fin, bool attributs, F&& f) {
  for (std::size_t p = 0; (p = t.find(debut, p)) != rien;) {
    std::size_t contenu = p + debut.size();
    if (attributs) {
      const std::size_t g = t.find('>', contenu);
      if (g == rien) return;
      contenu = g + 1;
    }
    const std::size_t e = t.find(fin, contenu);
    if (e == rien) return;  // no later element has an end either
    f(t.substr(contenu, e - contenu));
    p = e + fin.size();
  }
}

// The contents of the first "<debut>...</fin>", or none.
std::optional<std::string_view> premierElement(std::string_view t, std::string_view debut, std::string_view fin) {
  std::optional<std::string_view> trouve;
  const std::size_t p = t.find(debut);
  if (p != rien)
    if (const std::size_t e = t.find(fin, p + debut.size()); e != rien)
      trouve = t.substr(p + debut.size(), e - p - debut.size());
  return trouve;
}

std::vector<std::string> chainesPartagees(std::string_view t) {
  std::vector<std::string> chaines;
  chaqueElement(t, "<si>", "</si>", false, [&](std::string_view si) {
    std::string chaine;
    chaqueElement(si, "<t", "</t>", true, [&](std::string_view texte) { chaine += texte; });
    chaines.push_back(decoder(chaine));
  });
  return chaines;
}

// The sheet names: '<sheet [^>]*name="([^"]*)"', the last 'name="' before
// the tag's first ">" whose value is closed, as a greedy pattern takes it.
std::vector<std::string> nomsFeuilles(std::string_view t) {
  constexpr std::string_view debut = "<sheet ", nom = "name=\"";
  std::vector<std::string> noms;
  RechercheAvant chevrons(t, ">"), guillemets(t, "\"");
  // The occurrences of 'name="' passed so far: the last two.
  std::size_t suivante = t.find(nom), derniere = rien, avantDerniere = rien;
  for (std::size_t p = 0; (p = t.find(debut, p)) != rien;) {
    const std::size_t apres = p + debut.size();
    const std::size_t g = chevrons.depuis(apres);
    const std::size_t limite = g == rien ? t.size() : g;
    while (suivante != rien && suivante < limite) {
      avantDerniere = derniere;
      derniere = suivante;
      suivante = t.find(nom, suivante + 1);
    }
    std::size_t valeur = rien, ferme = rien;
    if (derniere != rien && derniere >= apres) {
      ferme = guillemets.depuis(derniere + nom.size());
      valeur = derniere + nom.size();
      if (ferme == rien && avantDerniere != rien && avantDerniere >= apres) {
        valeur = avantDerniere + nom.size();
        ferme = t.find('"', valeur);
      }
    }
    if (ferme == rien) {
      p = apres;
      continue;
    }
    noms.push_back(decoder(t.substr(valeur, ferme - valeur)));
    p = ferme + 1;
  }
  return noms;
}

// The value of 't="..."' (a word) in a cell's attributes, after a word's end.
std::string_view typeCellule(std::string_view attributs) {
  for (std::size_t p = 0; (p = attributs.find("t=\"", p)) != rien; ++p) {
    if (p > 0 && caractereDeMot(attributs[p - 1])) continue;
    std::size_t j = p + 3;
    while (j < attributs.size() && caractereDeMot(attributs[j])) ++j;
    if (j > p + 3 && j < attributs.size() && attributs[j] == '"') return attributs.substr(p + 3, j - p - 3);
  }
  return {};
}

std::optional<std::int64_t> indice(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r'))
    v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r'))
    v.remove_suffix(1);
  const bool negatif = !v.empty() && v.front() == '-';
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) v.remove_prefix(1);
  if (v.empty() || !std::all_of(v.begin(), v.end(), chiffre)) return std::nullopt;
  while (v.size() > 1 && v.front() == '0') v.remove_prefix(1);
  if (v.size() > 18) return std::nullopt;  // beyond any list
  std::int64_t n = 0;
  for (const char c : v) n = n * 10 + (c - '0');
  return negatif ? -n : n;
}

// One sheet: each row's cells joined by " | " without the empty ones at its
// end, rows without cells skipped, rows joined by line breaks.
void texteFeuille(std::string_view t, const std::vector<std::string>& partagees, TexteBorne& sortie) {
  bool premiereLigne = true;
  chaqueElement(t, "<row", "</row>", true, [&](std::string_view ligne) {
    if (sortie.plein()) return;
    std::int64_t emises = 0, videsEnAttente = 0;
    RechercheAvant chevrons(ligne, ">"), fins(ligne, "</c>");
    for (std::size_t p = 0; (p = ligne.find("<c", p)) != rien;) {
      // '<c([^>]*?)(?:/>|>([\s\S]*?)</c>)': the attributes end at the first
      // ">", which ends the cell when "/" precedes it.
      const std::size_t g = chevrons.depuis(p + 2);
      if (g == rien) break;
      std::string_view attributs, contenu;
      std::size_t suite;
      if (g - 1 >= p + 2 && ligne[g - 1] == '/') {
        attributs = ligne.substr(p + 2, g - 1 - (p + 2));
        suite = g + 1;
      } else {
        const std::size_t f = fins.depuis(g + 1);
        if (f == rien) break;
        attributs = ligne.substr(p + 2, g - (p + 2));
        contenu = ligne.substr(g + 1, f - g - 1);
        suite = f + 4;
      }
      p = suite;
      const std::string_view type = typeCellule(attributs);
      const auto v = premierElement(contenu, "<v>", "</v>");
      const auto inline_ = premierElement(contenu, "<is>", "</is>");
      std::string valeur;
      if (type == "s" && v) {
        const auto i = indice(*v);
        if (i && *i >= 0 && *i < static_cast<std::int64_t>(partagees.size())) valeur = partagees[*i];
      } else if (type == "inlineStr" && inline_) {
        valeur = decoder(sansBalises(*inline_));
      } else if (v) {
        valeur = decoder(*v);
      }
      if (valeur.empty()) {
        ++videsEnAttente;
        continue;
      }
      if (emises == 0) {
        if (!premiereLigne) sortie.ajouter("\n");
        premiereLigne = false;
      }
      for (; videsEnAttente > 0 && !sortie.plein(); --videsEnAttente)
        if (emises++ > 0) sortie.ajouter(" | ");
      if (emises++ > 0) sortie.ajouter(" | ");
      sortie.ajouter(valeur);
      if (sortie.plein()) return;
    }
  });
}

QString texteXlsx(ArchiveZip& archive) {
  const std::vector<std::string> partagees = chainesPartagees(partie(archive, "xl/sharedStrings.xml"));
  const std::vector<std::string> noms = nomsFeuilles(partie(archive, "xl/workbook.xml"));
  TexteBorne sortie;
  std::size_t j = 0;
  for (const EntreeZip* e : entreesNumerotees(archive, QStringLiteral("xl/worksheets/sheet"))) {
    if (sortie.plein()) break;
    if (j > 0) sortie.ajouter("\n\n");
    sortie.ajouter("## ");
    sortie.ajouter(j < noms.size() ? noms[j] : "Feuille " + std::to_string(j + 1));
    sortie.ajouter("\n");
    texteFeuille(partie(archive, e), partagees, sortie);
    ++j;
  }
  return sortie.texte();
}

// How a part may be cut before its end: after its last paragraph end, or
// anywhere outside a tag when no field code is left open there (the rules
// would keep the code's text, which they drop once it is closed).
struct Coupe {
  std::string_view finParagraphe;
  std::string_view champ;     // the opening of a field code, or empty
  std::string_view finChamp;
};

// Where the bytes held may be cut; rien when nowhere yet.
std::size_t ouCouper(const std::string& xml, const Coupe& c) {
  const std::size_t chevron = xml.rfind('<');
  const bool dansBalise = chevron != rien && xml.find('>', chevron) == rien;
  bool champOuvert = false;
  if (!c.champ.empty())
    if (const std::size_t debut = xml.rfind(c.champ); debut != rien) {
      const std::size_t fin = xml.rfind(c.finChamp);
      champOuvert = fin == rien || fin < debut;
    }
  if (!dansBalise && !champOuvert) return xml.size();
  const std::size_t fin = xml.rfind(c.finParagraphe);
  return fin == rien ? rien : fin + c.finParagraphe.size();
}

// The text of a document part through `regle`, decompressing no more of the
// part than the cut needs. The part is read piece by piece; each time what is
// held has doubled, its text is made from what is held up to a place where it
// may be cut, and as soon as that text is longer than the cut the rest of the
// part is never decoded. Cut there, the rules give the start of the whole
// part's text (only its last characters may differ): what is left of a run,
// a tag, a reference or a character is at the very end, a field code is
// never left open, and a skipped copy left open is skipped to its end in both.
// The part's checksum is checked only when it is read to its end: the text is
// for the AI, and what lies beyond the cut is not in it.
QString textePartieBornee(ArchiveZip& archive, const char* nom, const Coupe& coupe,
                          QString (*regle)(std::string&&)) {
  const EntreeZip* entree = archive.trouver(QString::fromLatin1(nom));
  if (!entree) return regle({});
  limites_import::FluxEntree flux(archive, *entree);
  std::string xml;
  std::size_t essai = std::size_t{1} << 20;
  for (QByteArrayView morceau = flux.suivant(); !morceau.isEmpty(); morceau = flux.suivant()) {
    xml.append(morceau.data(), static_cast<std::size_t>(morceau.size()));
    if (xml.size() < essai) continue;
    essai = xml.size() * 2;
    const std::size_t fin = ouCouper(xml, coupe);
    if (fin == rien) continue;
    QString texte = regle(utf8Valide(xml.substr(0, fin)));
    // A few characters past the cut: those the end of the held part may change.
    if (texte.size() > texteMax + 16) return texte;
  }
  return regle(utf8Valide(std::move(xml)));
}

QString texteDocument(const QString& nom, ArchiveZip& archive) {
  const QString ext = extension(nom);
  if (ext == QLatin1String("docx"))
    return textePartieBornee(archive, "word/document.xml", {"</w:p>", "<w:instrText", "</w:instrText>"}, &texteDocx);
  if (ext == QLatin1String("xlsx")) return texteXlsx(archive);
  if (ext == QLatin1String("pptx")) return textePptx(archive);
  if (ext == QLatin1String("odt") || ext == QLatin1String("ods") || ext == QLatin1String("odp"))
    return textePartieBornee(archive, "content.xml", {"</text:p>", {}, {}}, &texteOdf);
  return {};
}

}  // namespace

bool estBureautique(const QString& nom) {
  static const QStringList extensions = {QStringLiteral("docx"), QStringLiteral("xlsx"), QStringLiteral("pptx"),
                                         QStringLiteral("odt"),  QStringLiteral("ods"),  QStringLiteral("odp")};
  return extensions.contains(extension(nom));
}

QString texteBureautique(const QString& nom, const QByteArray& octets) {
  QString texte;
  try {
    ArchiveZip archive = limites_import::lireZipBorne(octets);
    texte = texteDocument(nom, archive);
  } catch (const ErreurArchive&) {
    throw ErreurBureautique(RaisonBureautique::archive);
  }
  if (texte.trimmed().isEmpty()) throw ErreurBureautique(RaisonBureautique::vide);
  return textes::debut(texte, texteMax);
}

}  // namespace bureautique

}  // namespace tessamuro
