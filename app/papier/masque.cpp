// The box template: its JSON form (a damaged entry is dropped, a wrongly
// typed box field stops the reading so that a template is never half
// trusted), the boxes a questionnaire expects, the automatic linking by
// reading order, and the reading of a filled page.
#include "papier/masque.h"

#include "papier/cases.h"
#include "projet/erreur_projet.h"
#include "projet/fichier_projet.h"
#include "questionnaire/modele.h"
#include "systeme/json_listes.h"

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace {

// Keeps the template of a paper form as pages of boxes and text zones, stored in the project as
// one JSON element, and turns a filled page into proposed answers. Reading goes down from Masque
// to its pages and their zones, each level dropping entries that its lire refuses. casesAttendues
// lists the boxes a questionnaire should print, and relierAutomatiquement pairs them by rank with
// the boxes found, so both lists must be in the same order. lirePage then uses only linked boxes:
// lireCase classifies each one through etatCase, and the states are gathered per target.
const QString idMasque = QStringLiteral("masque_papier");

// The exception passes through the lire methods and lireListe, none of which catches it, so one
// wrongly typed field ends the reading of the whole template.
[[noreturn]] void abime(const QString& detail) {
  throw ErreurProjet(RaisonErreurProjet::abime, QStringLiteral("Modèle de cases illisible : %1.").arg(detail));
}

Json texteOuNul(const std::optional<QString>& texte) {
  return texte ? Json(json_souple::utf8(*texte)) : Json(nullptr);
}

// A text, none for null or a missing key; any other value damages the box.
std::optional<QString> texteFacultatif(const Json& objet, const char* cle) {
  const Json* v = json_souple::valeur(objet, cle);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) abime(QStringLiteral("« %1 » n'est pas un texte").arg(QLatin1String(cle)));
  return json_souple::depuisUtf8(v->get<std::string>());
}

// An entry whose lire gives nothing is skipped and the others keep their order, so the list can be
// shorter than the JSON array.
template <typename T>
std::vector<T> lireListe(const Json& objet, const char* cle) {
  std::vector<T> liste;
  for (const Json& e : json_souple::tableau(objet, cle))
    if (auto lu = T::lire(e)) liste.push_back(std::move(*lu));
  return liste;
}

}  // namespace

// Both links are replaced together, so passing none for both unlinks the box; its rectangle and
// blank ink level are kept.
ZoneCase ZoneCase::relier(std::optional<QString> nouvelleCible, std::optional<QString> nouveauCode) const {
  return ZoneCase{cadre, encre, std::move(nouvelleCible), std::move(nouveauCode)};
}

Json ZoneCase::versJson() const {
  Json j = Json::object();
  j["cadre"] = cadre.versJson();
  // Three decimals are kept: 0.12345 is written as 0.123, so a box read back can differ slightly
  // from the one saved.
  j["encre"] = json_souple::nombre(std::round(encre * 1000) / 1000);
  j["cible"] = texteOuNul(cible);
  j["code"] = texteOuNul(code);
  return j;
}

std::optional<ZoneCase> ZoneCase::lire(const Json& valeur) {
  const Json* cadre = json_souple::valeur(valeur, "cadre");
  // The rectangle is checked before the other fields: a box without a valid one is dropped, even
  // if its other fields would have raised an error.
  const auto lu = cadre ? Cadre::depuisJson(*cadre) : std::nullopt;
  if (!lu) return std::nullopt;
  // A missing or null ink level counts as 0, so all the ink later read in the box is taken as the
  // hand's.
  double encre = 0;
  if (const Json* e = json_souple::valeur(valeur, "encre"); e && !e->is_null()) {
    if (!e->is_number()) abime(QStringLiteral("« encre » n'est pas un nombre"));
    encre = e->get<double>();
  }
  return ZoneCase{*lu, encre, texteFacultatif(valeur, "cible"), texteFacultatif(valeur, "code")};
}

Json ZoneTexte::versJson() const {
  Json j = Json::object();
  j["cadre"] = cadre.versJson();
  j["cible"] = json_souple::utf8(cible);
  return j;
}

std::optional<ZoneTexte> ZoneTexte::lire(const Json& valeur) {
  const Json* cadre = json_souple::valeur(valeur, "cadre");
  const Json* cible = json_souple::valeur(valeur, "cible");
  const auto lu = cadre ? Cadre::depuisJson(*cadre) : std::nullopt;
  // A text zone has no use without its target, so a missing or wrongly typed one drops the zone,
  // where a box would stop the reading.
  if (!lu || !cible || !cible->is_string()) return std::nullopt;
  return ZoneTexte{*lu, json_souple::depuisUtf8(cible->get<std::string>())};
}

PageMasque PageMasque::copier(std::optional<std::vector<ZoneCase>> nouvellesCases,
                              std::optional<std::vector<ZoneTexte>> nouvellesZones) const {
  // An absent argument keeps the current list, while an empty list given on purpose clears it.
  return PageMasque{image, nouvellesCases ? std::move(*nouvellesCases) : cases,
                    nouvellesZones ? std::move(*nouvellesZones) : zonesTexte, reperes};
}

Json PageMasque::versJson() const {
  Json j = Json::object();
  j["image"] = json_souple::utf8(image);
  j["reperes"] = reperes;
  j["cases"] = json_souple::versJsonChacun(cases);
  j["zones_texte"] = json_souple::versJsonChacun(zonesTexte);
  return j;
}

std::optional<PageMasque> PageMasque::lire(const Json& valeur) {
  const Json* image = json_souple::valeur(valeur, "image");
  // Without the name of its image the page is dropped along with all its boxes and zones.
  if (!image || !image->is_string()) return std::nullopt;
  const Json* reperes = json_souple::valeur(valeur, "reperes");
  // Only an explicit false turns the marks off; a missing key or a value of another type counts as
  // true.
  return PageMasque{json_souple::depuisUtf8(image->get<std::string>()), lireListe<ZoneCase>(valeur, "cases"),
                    lireListe<ZoneTexte>(valeur, "zones_texte"), !(reperes && reperes->is_boolean() && !reperes->get<bool>())};
}

int Masque::cases() const {
  int n = 0;
  for (const PageMasque& p : pages) n += int(p.cases.size());
  return n;
}

int Masque::reliees() const {
  int n = 0;
  for (const PageMasque& p : pages)
    for (const ZoneCase& c : p.cases) n += c.reliee() ? 1 : 0;
  return n;
}

int Masque::zonesTexte() const {
  int n = 0;
  for (const PageMasque& p : pages) n += int(p.zonesTexte.size());
  return n;
}

// One linked box or one text zone is enough; boxes left unlinked do not prevent it.
bool Masque::pret() const { return reliees() > 0 || zonesTexte() > 0; }

Masque Masque::copier(std::vector<PageMasque> nouvellesPages) const { return Masque{std::move(nouvellesPages), version}; }

Json Masque::versJson() const {
  Json j = Json::object();
  j["version"] = version;
  j["pages"] = json_souple::versJsonChacun(pages);
  return j;
}

Masque Masque::lire(const Json& valeur) {
  int version = 0;
  if (const Json* v = json_souple::valeur(valeur, "version"); v && !v->is_null()) {
    if (!v->is_number() || !std::isfinite(v->get<double>())) abime(QStringLiteral("« version » n'est pas un nombre"));
    // A fractional version is cut toward zero: 2.7 is read as 2.
    version = v->is_number_integer() ? int(v->get<qint64>()) : int(std::trunc(v->get<double>()));
  }
  return Masque{lireListe<PageMasque>(valeur, "pages"), version};
}

Json Proposition::versJson() const {
  Json j = Json::object();
  j["cible"] = json_souple::utf8(cible);
  Json v = Json::array();
  for (const QString& t : valeurs) v.push_back(json_souple::utf8(t));
  j["valeurs"] = std::move(v);
  j["a_confirmer"] = aConfirmer;
  j["texte"] = texte;
  return j;
}

std::optional<Proposition> Proposition::lire(const Json& valeur) {
  const Json* cible = json_souple::valeur(valeur, "cible");
  if (!cible || !cible->is_string()) return std::nullopt;
  return Proposition{json_souple::depuisUtf8(cible->get<std::string>()), json_souple::textes(valeur, "valeurs"),
                     json_souple::vrai(valeur, "a_confirmer"), json_souple::vrai(valeur, "texte")};
}

namespace masque {

EtatCase etatCase(double encreLue, double encreVierge, double plein) {
  // The tolerance keeps a difference such as 0.32 - 0.10 on its threshold
  // despite binary rounding.
  const double e = std::max(0.0, encreLue - encreVierge) + 1e-9;
  // This test comes first, so a box filled in nearly whole is left to a person even when its ink
  // is well over the ticked threshold.
  if (plein >= seuilPlein) return EtatCase::douteuse;
  if (e >= seuilCochee) return EtatCase::cochee;
  if (e >= seuilDouteuse) return EtatCase::douteuse;
  return EtatCase::vide;
}

Masque lireMasque(FichierProjet& projet) {
  const auto element = projet.element(idMasque);
  // A project without the element gives a template with no pages, for which pret() is false.
  return element ? Masque::lire(*element) : Masque{};
}

void enregistrerMasque(FichierProjet& projet, const Masque& masque) {
  projet.enregistrerElement(masque.versJson(), QStringLiteral("masque_papier"), idMasque);
}

// The order of the result matters: relierAutomatiquement gives the n-th entry to the n-th box
// found. Consent comes first, yes before no, then the questions in their placed order.
std::vector<CaseAttendue> casesAttendues(const Questionnaire& questionnaire, const QString& oui, const QString& non) {
  const QString langue = questionnaire.langueReference();
  std::vector<CaseAttendue> attendues;
  if (!modele::lireTexte(questionnaire.consentement, langue).trimmed().isEmpty()) {
    attendues.push_back({cibleConsentement, QStringLiteral("1"), oui, std::nullopt});
    attendues.push_back({cibleConsentement, QStringLiteral("0"), non, std::nullopt});
  }
  const QString point = QStringLiteral(" \u00B7 ");
  for (const QuestionPlacee& placee : questionnaire.questionsPlacees()) {
    const Question& q = *placee.question;
    const QString numero = QStringLiteral("Q%1").arg(placee.numero);
    if (q.type == QLatin1String("choix_unique") || q.type == QLatin1String("choix_multiple")) {
      for (const ReponseProposee& r : q.reponses)
        attendues.push_back({q.id, r.code, numero + point + modele::lireTexte(r.libelle, langue), std::nullopt});
    } else if (q.type == QLatin1String("echelle")) {
      // Bounds 0 and 20 give the boxes 0 to 10, bounds 1 and 5 give five, and a lower bound above
      // the upper one gives none.
      const auto [a, b] = q.bornesEchelle();
      // A printed scale shows at most 11 points.
      for (qint64 v = a; v <= b && v <= a + 10; ++v)
        attendues.push_back({q.id, QString::number(v), numero + point + QString::number(v), v});
    } else if (q.type == QLatin1String("tableau")) {
      // Each row is a target of its own, and its boxes follow one another: 3 rows of 4 answers add
      // 12 entries, row by row.
      for (const ReponseProposee& ligne : q.lignes) {
        const QString libelleLigne = numero + point + modele::lireTexte(ligne.libelle, langue) + QStringLiteral(" : ");
        for (const ReponseProposee& r : q.reponses)
          attendues.push_back({modele::cleLigne(q, ligne.code), r.code,
                               libelleLigne + modele::lireTexte(r.libelle, langue), std::nullopt});
      }
    }
  }
  return attendues;
}

std::pair<std::vector<PageMasque>, bool> relierAutomatiquement(std::vector<PageMasque> pages,
                                                               const std::vector<CaseAttendue>& attendues) {
  std::size_t total = 0;
  for (const PageMasque& p : pages) total += p.cases.size();
  // Pairing by rank holds only when the counts agree, as one box missed or found in excess would
  // shift all the links after it. Otherwise the pages come back unchanged, with false.
  if (total == 0 || total != attendues.size()) return {std::move(pages), false};
  std::size_t k = 0;
  for (PageMasque& p : pages)
    for (ZoneCase& c : p.cases) {
      // The rank k runs on across pages: after 3 boxes on the first page, the second starts at
      // attendues[3]. Links made earlier are overwritten.
      c = c.relier(attendues[k].cible, attendues[k].code);
      ++k;
    }
  return {std::move(pages), true};
}

EtatCase lireCase(const ImageGris& page, const ZoneCase& zone, const ImageGris* vierge) {
  const vision::LectureCase lu = vision::lireCase(page, zone.cadre, vierge);
  const EtatCase etat = etatCase(lu.encre, zone.encre, lu.plein);
  // Ink outside the box is weighed only against a blank page. A box filled in nearly whole keeps
  // its doubtful state, so the rule below cannot turn it into a tick.
  if (!vierge || lu.plein >= seuilPlein || lu.debord < seuilDebord) return etat;
  // The hand's ink runs outside the box: a tick that partly missed it when
  // it is a tick's worth of ink, reaching into the box and centred near it;
  // else something for a person to look at.
  if (etat == EtatCase::douteuse && lu.trace >= seuilTrace && lu.ecart <= ecartTrace) return EtatCase::cochee;
  if (etat == EtatCase::vide && lu.debord >= seuilDebordSeul) return EtatCase::douteuse;
  return etat;
}

std::vector<Proposition> lirePage(const PageMasque& pageMasque, const ImageGris& page,
                                  const QSet<QString>& multiples, const ImageGris* vierge) {
  std::vector<Proposition> propositions;
  // Runs parallel to propositions, so both vectors must grow together.
  std::vector<int> cochees;  // per proposition
  for (const ZoneCase& c : pageMasque.cases) {
    if (!c.reliee()) continue;
    auto it = std::find_if(propositions.begin(), propositions.end(), [&](const Proposition& p) { return p.cible == *c.cible; });
    // The proposition is created before the box is read, so a target with no ticked box still
    // appears, with no values.
    if (it == propositions.end()) {
      propositions.push_back(Proposition{*c.cible, {}, false, false});
      cochees.push_back(0);
      // push_back may move the elements and invalidate the iterator, so it is taken again.
      it = propositions.end() - 1;
    }
    const EtatCase etat = lireCase(page, c, vierge);
    if (etat == EtatCase::cochee) {
      it->valeurs.append(*c.code);
      ++cochees[std::size_t(it - propositions.begin())];
    } else if (etat == EtatCase::douteuse) {
      it->aConfirmer = true;
    }
  }
  // Two ticks on a single-answer target keep both values and ask for confirmation; a target listed
  // in multiples may have several.
  for (std::size_t i = 0; i < propositions.size(); ++i)
    if (cochees[i] >= 2 && !multiples.contains(propositions[i].cible)) propositions[i].aConfirmer = true;
  // Text zones are not read here: each adds an empty proposition marked as text, after those of
  // the boxes.
  for (const ZoneTexte& z : pageMasque.zonesTexte) propositions.push_back(Proposition{z.cible, {}, false, true});
  return propositions;
}

}  // namespace masque

}  // namespace tessamuro
