// Paper forms in the project. The template, the readings and the answers go
// through the project file's own operations, each batch inside one
// transaction; nested project calls join it, so they commit or roll back
// with it.
#include "papier/papier.h"

#include "projet/fichier_projet.h"
#include "questionnaire/modele.h"
#include "systeme/json_listes.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace {

// Starting from an explicit array makes an empty list come out as [] and not as null.
Json listeTextes(const QStringList& textes) {
  Json tableau = Json::array();
  for (const QString& t : textes) tableau.push_back(json_souple::utf8(t));
  return tableau;
}

}  // namespace

int LecturePapier::aConfirmer() const {
  return int(std::count_if(propositions.begin(), propositions.end(), [](const Proposition& p) { return p.aConfirmer; }));
}

Json LecturePapier::versJson() const {
  Json j = Json::object();
  j["repondant"] = json_souple::utf8(repondant);
  j["pages"] = listeTextes(pages);
  j["originaux"] = listeTextes(originaux);
  j["propositions"] = json_souple::versJsonChacun(propositions);
  j["floue"] = floue;
  j["sans_reperes"] = sansReperes;
  j["verifiee"] = verifiee;
  // The key is left out when there is no copy number, so reading the object back leaves the field
  // unset.
  if (exemplaire) j["exemplaire"] = *exemplaire;
  return j;
}

// Only the respondent decides whether there is a reading at all. The other fields are read
// leniently: a copy number that is not an integer stays unset, and a proposition that cannot be
// read is dropped while the rest are kept.
std::optional<LecturePapier> LecturePapier::lire(const Json& valeur) {
  const Json* repondant = json_souple::valeur(valeur, "repondant");
  if (!repondant || !repondant->is_string()) return std::nullopt;
  LecturePapier l;
  l.repondant = json_souple::depuisUtf8(repondant->get<std::string>());
  if (const Json* e = json_souple::valeur(valeur, "exemplaire"); e && e->is_number_integer()) l.exemplaire = e->get<qint64>();
  l.pages = json_souple::textes(valeur, "pages");
  l.originaux = json_souple::textes(valeur, "originaux");
  for (const Json& p : json_souple::tableau(valeur, "propositions"))
    if (auto lue = Proposition::lire(p)) l.propositions.push_back(std::move(*lue));
  l.floue = json_souple::vrai(valeur, "floue");
  l.sansReperes = json_souple::vrai(valeur, "sans_reperes");
  l.verifiee = json_souple::vrai(valeur, "verifiee");
  return l;
}

namespace papier {

namespace {

const QString genreImage = QStringLiteral("image");
const QString typePng = QStringLiteral("image/png");

// The element id comes from the respondent, so the first save and the later verification write
// under the same id, the one lecture() looks up.
void ecrireLecture(FichierProjet& projet, const LecturePapier& lecture) {
  projet.enregistrerElement(lecture.versJson(), QStringLiteral("lecture_papier"), _idLecture(lecture.repondant));
}

}  // namespace

std::pair<Masque, bool> ajouterPageVierge(FichierProjet& projet, const std::vector<CaseAttendue>& attendues,
                                          std::vector<ZoneCase> cases, const QByteArray& png, bool reperes,
                                          int version) {
  Masque masque;
  bool relie = false;
  projet.transaction([&] {
    std::vector<PageMasque> pages = masque::lireMasque(projet).pages;
    // The page is not in the list yet, hence the + 1: with two pages stored, the new picture is
    // named masque_page_3.png.
    const QString image = projet.ajouterPieceJointe(
        png, genreImage, QStringLiteral("masque_page_%1.png").arg(pages.size() + 1), std::nullopt, typePng);
    pages.push_back(PageMasque{image, std::move(cases), {}, reperes});
    // The boxes of all pages are matched together, not just the new page's. With 40 expected boxes
    // spread as 25 and 15, adding the first page links nothing and adding the second links all 40.
    // Without a match the pages come back unchanged and are saved all the same.
    auto [reliees, ok] = masque::relierAutomatiquement(std::move(pages), attendues);
    relie = ok;
    masque = Masque{std::move(reliees), version};
    masque::enregistrerMasque(projet, masque);
  });
  return {masque, relie};
}

Masque retirerPage(FichierProjet& projet, int index) {
  const Masque avant = masque::lireMasque(projet);
  // An index out of range returns the stored template before any transaction starts, so nothing is
  // written.
  if (index < 0 || index >= int(avant.pages.size())) return avant;
  std::vector<PageMasque> pages = avant.pages;
  // A copy, not a reference: after the erase this position holds the following page, or nothing,
  // and the id is still needed to delete the picture.
  const QString image = pages[std::size_t(index)].image;
  pages.erase(pages.begin() + index);
  const Masque apres = avant.copier(std::move(pages));
  projet.transaction([&] {
    projet.supprimerPieceJointe(image);
    masque::enregistrerMasque(projet, apres);
  });
  return apres;
}

LecturePapier enregistrerFeuille(FichierProjet& projet, const QString& appareil, std::optional<qint64> exemplaire,
                                 const std::vector<PageRemplie>& pages) {
  LecturePapier lecture;
  projet.transaction([&] {
    // Starting from a blank reading inside the body keeps a repeated run from piling its pages
    // onto those of an earlier one.
    lecture = LecturePapier{};
    // The respondent has to exist first: its id is attached to every picture below and forms the
    // id of the reading.
    lecture.repondant = projet.ajouterRepondant(appareil, QStringLiteral("papier")).id;
    lecture.exemplaire = exemplaire;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const PageRemplie& p = pages[i];
      // Source and straightened picture are appended in the same pass, so the same index in both
      // lists means the same page.
      lecture.originaux.append(projet.ajouterPieceJointe(p.octets, genreImage, p.nomFichier, lecture.repondant, p.typeMime));
      lecture.pages.append(projet.ajouterPieceJointe(p.png, genreImage, QStringLiteral("page_%1_redressee.png").arg(i + 1),
                                                     lecture.repondant, typePng));
      lecture.propositions.insert(lecture.propositions.end(), p.propositions.begin(), p.propositions.end());
      // One blurred page, or one without corner marks, flags the whole questionnaire.
      lecture.floue = lecture.floue || p.floue;
      lecture.sansReperes = lecture.sansReperes || !p.avecReperes;
    }
    // Written only after the loop, because the reading is serialised here with its complete lists
    // and flags.
    ecrireLecture(projet, lecture);
    Json detail = {{"repondant", json_souple::utf8(lecture.repondant)},
                   {"pages", qint64(pages.size())},
                   {"a_confirmer", lecture.aConfirmer()}};
    if (exemplaire) detail["exemplaire"] = *exemplaire;
    projet.inscrireAction(QStringLiteral("papier_numerise"), detail);
  });
  return lecture;
}

// The number table serves twice: a reading whose respondent is not in it is left out, and the
// numbers then give the sort order.
QList<LecturePapier> lectures(FichierProjet& projet) {
  QHash<QString, qint64> numeros;
  for (const Repondant& r : projet.repondants()) numeros.insert(r.id, r.numero);
  QList<LecturePapier> liste;
  for (const auto& [id, contenu] : projet.elements(QStringLiteral("lecture_papier"))) {
    auto lue = LecturePapier::lire(contenu);
    if (lue && numeros.contains(lue->repondant)) liste.append(std::move(*lue));
  }
  std::stable_sort(liste.begin(), liste.end(), [&](const LecturePapier& a, const LecturePapier& b) {
    return numeros.value(a.repondant) < numeros.value(b.repondant);
  });
  return liste;
}

// Direct lookup by id; unlike lectures(), it does not check that the respondent is still listed.
std::optional<LecturePapier> lecture(FichierProjet& projet, const QString& repondant) {
  const auto element = projet.element(_idLecture(repondant));
  return element ? LecturePapier::lire(*element) : std::nullopt;
}

std::optional<QString> repondantDeLaPhoto(FichierProjet& projet, const QByteArray& octets) {
  // Sizes first: only a source of the same length is read back.
  QHash<QString, qint64> tailles;
  for (const PieceJointeListee& p : projet.toutesLesPiecesJointes()) tailles.insert(p.piece.id, p.piece.taille);
  // An attachment without a known size yields -1, which no byte count equals, so it is passed over
  // without being read. If several readings hold the same photo, the lowest respondent number
  // wins.
  for (const LecturePapier& l : lectures(projet))
    for (const QString& id : l.originaux)
      if (tailles.value(id, -1) == octets.size() && projet.pieceJointe(id) == octets) return l.repondant;
  return std::nullopt;
}

std::optional<QString> repondantDeLExemplaire(FichierProjet& projet, qint64 exemplaire) {
  // A reading without a copy number never matches, since an empty optional differs from any
  // number.
  for (const LecturePapier& l : lectures(projet))
    if (l.exemplaire == exemplaire) return l.repondant;
  return std::nullopt;
}

// Changing this prefix would hide readings already saved from lecture(), although lectures(),
// which goes by element kind, would still list them.
QString _idLecture(const QString& repondant) { return QStringLiteral("lecture_") + repondant; }

QSet<QString> ciblesMultiples(const Questionnaire& questionnaire) {
  QSet<QString> ids;
  for (const QuestionPlacee& p : questionnaire.questionsPlacees())
    if (p.question->type == QLatin1String("choix_multiple")) ids.insert(p.question->id);
  return ids;
}

void validerFeuille(FichierProjet& projet, const QSet<QString>& corrigees, const Questionnaire& questionnaire,
                    const QString& repondant, const QList<QPair<QString, QList<Json>>>& valeurs) {
  const QHash<QString, QString> variables = projet.variablesParQuestion();
  const QSet<QString> multiples = ciblesMultiples(questionnaire);
  const std::optional<LecturePapier> lue = lecture(projet, repondant);
  projet.transaction([&] {
    for (const auto& [cible, liste] : valeurs) {
      if (liste.isEmpty()) continue;
      // Consent is stored on the respondent and not as an answer, so it is handled before the
      // variable lookup. Only the first value counts, and anything but the text "1" records false.
      if (cible == masque::cibleConsentement) {
        projet.definirConsentement(repondant, json_souple::enTexte(liste.first()) == QLatin1String("1"));
        continue;
      }
      const auto variable = variables.constFind(cible);
      if (variable == variables.constEnd()) continue;  // a question without data, such as a deleted one
      projet.definirReponses(repondant, *variable, liste, {}, multiples.contains(cible));
    }
    projet.terminerEntretien(repondant);
    // Without a stored reading the answers are still written and the interview ended; only the
    // verified mark is skipped.
    if (lue) {
      // The propositions are written back as they were read from the paper. Corrected values go to
      // the answers, and the log names just their targets.
      LecturePapier verifiee = *lue;
      verifiee.verifiee = true;
      ecrireLecture(projet, verifiee);
    }
    // A set has no fixed order; sorting gives the same log entry for the same targets.
    QStringList triees(corrigees.begin(), corrigees.end());
    triees.sort();
    projet.inscrireAction(QStringLiteral("papier_verifie"),
                          {{"repondant", json_souple::utf8(repondant)}, {"corrigees", listeTextes(triees)}});
  });
}

// The compacted copy is used for number parsing only. "12 bis" compacts to "12bis", fails both
// conversions and is returned with its space; an empty entry comes back as an empty text.
Json valeurLue(const QString& texte, const QString& langue) {
  const QString nette = texte.trimmed();
  QString s;
  s.reserve(nette.size());
  for (QChar c : nette)
    if (!c.isSpace()) s.append(c);
  // "1,234" and "12,345.5" in English: commas between groups of three digits.
  static const QRegularExpression milliers(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
  // In English "12,345.5" becomes 12345.5, while "1,23" does not fit the pattern and becomes 1.23.
  // In French "1,234" is 1.234.
  if (langue == QLatin1String("en") && milliers.match(s).hasMatch())
    s.remove(QLatin1Char(','));
  else
    s.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  // Integers are tried first so that "12" stays an integer. A whole number too large for 64 bits
  // fails here and is taken as a real below, with a real's precision.
  const qlonglong entier = s.toLongLong(&ok);
  if (ok) return entier;
  const double reel = s.toDouble(&ok);
  // Qt also converts "nan" and "inf"; the finite check sends them on to be kept as text.
  if (ok && std::isfinite(reel)) return reel;
  return json_souple::utf8(nette);
}

}  // namespace papier

}  // namespace tessamuro
