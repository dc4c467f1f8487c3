/*
 * Converts reports and saved results to and from JSON and keeps them as elements of a project
 * file. The report lives under one fixed id, while saved results are separate elements of their
 * own kind; the only link between them is the list of ids in each part. Deleting a saved result
 * therefore also has to go through the stored report. The editing methods work on a copy and write
 * nothing: a change lasts only once enregistrerRapport() is called with the new value.
 */
#include "resultats/rapport.h"

#include "projet/fichier_projet.h"

namespace tessamuro {

namespace {

// The element's id and its kind are two separate keys that happen to share a text. Changing any of
// these three would leave elements already stored out of reach.
const QString idRapport = QStringLiteral("rapport");
const QString genreRapport = QStringLiteral("rapport");
const QString genreResultat = QStringLiteral("resultat");

QString texteDe(const Json& objet, std::string_view cle) { return json_souple::texte(objet, cle); }

Json textesJson(const QStringList& textes) {
  // Made an array from the start so that an empty list is written as [] and not as null.
  Json a = Json::array();
  for (const QString& t : textes) a.push_back(json_souple::utf8(t));
  return a;
}

// What makes two saved results the same: their form and their recipe.
QString cle(const Recette& recette, bool graphique) {
  // A chart's settings are left out: saving the same recipe as a chart with other settings
  // replaces the earlier chart, while a table of that recipe remains a separate result.
  return (graphique ? QStringLiteral("graphique|") : QStringLiteral("tableau|")) + recette.signature();
}

}  // namespace

// An absent field keeps its value, whereas one that is present but empty clears it: passing an
// empty text erases the part's text.
SectionRapport SectionRapport::avec(const Changements& c) const {
  SectionRapport s = *this;
  if (c.titre) s.titre = *c.titre;
  if (c.texte) s.texte = *c.texte;
  if (c.resultats) s.resultats = *c.resultats;
  if (c.ia) s.ia = *c.ia;
  return s;
}

std::optional<SectionRapport> SectionRapport::deJson(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  const Json* id = json_souple::valeur(v, "id");
  if (id == nullptr || !id->is_string()) return std::nullopt;
  SectionRapport s;
  s.id = json_souple::depuisUtf8(id->get<std::string>());
  s.titre = texteDe(v, "titre");
  s.texte = texteDe(v, "texte");
  // Only the number 1 (1 or 1.0) is a sub-part: 2 or the text "1" are parts.
  const Json* niveau = json_souple::valeur(v, "niveau");
  s.niveau = niveau != nullptr && niveau->is_number() && niveau->get<double>() == 1.0 ? 1 : 0;
  for (const Json& r : json_souple::tableau(v, "resultats"))
    if (r.is_string()) s.resultats.append(json_souple::depuisUtf8(r.get<std::string>()));
  s.journal = json_souple::vrai(v, "journal");
  s.ia = json_souple::vrai(v, "ia");
  return s;
}

Json SectionRapport::enJson() const {
  Json j = Json::object();
  j["id"] = json_souple::utf8(id);
  j["titre"] = json_souple::utf8(titre);
  j["niveau"] = niveau;
  j["texte"] = json_souple::utf8(texte);
  j["resultats"] = textesJson(resultats);
  // The two flags are written only when set, so a missing key stands for false.
  if (journal) j["journal"] = true;
  if (ia) j["ia"] = true;
  return j;
}

std::optional<Rapport> Rapport::deJson(const std::optional<Json>& document) {
  if (!document) return std::nullopt;
  Rapport r;
  // A document without a template name is read as "libre".
  r.modele = json_souple::texte(*document, "modele", QStringLiteral("libre"));
  for (const Json& s : json_souple::tableau(*document, "sections"))
    if (std::optional<SectionRapport> section = SectionRapport::deJson(s)) r.sections.append(std::move(*section));
  return r;
}

Json Rapport::enJson() const {
  Json j = Json::object();
  j["modele"] = json_souple::utf8(modele);
  Json s = Json::array();
  for (const SectionRapport& section : sections) s.push_back(section.enJson());
  j["sections"] = std::move(s);
  return j;
}

// Example with the parts A, a1 (sub-part), B and the appendix: a new part after A skips a1 and
// lands at index 2, a new sub-part after A lands at 1, and without `apres` either lands at 3,
// before the appendix.
Rapport Rapport::ajouter(const SectionRapport& nouvelle, const std::optional<QString>& apres) const {
  qsizetype trouve = -1;
  if (apres)
    for (qsizetype i = 0; i < sections.size() && trouve < 0; ++i)
      if (sections[i].id == *apres) trouve = i;
  // Stays 0 when the report is empty or holds nothing but the appendix, so the new part comes
  // first.
  qsizetype position = 0;
  if (trouve < 0) {
    for (qsizetype i = sections.size() - 1; i >= 0; --i)
      if (!sections[i].journal) {
        position = i + 1;
        break;
      }
  } else {
    position = trouve + 1;
    if (nouvelle.niveau == 0)
      while (position < sections.size() && sections[position].niveau == 1) ++position;
  }
  Rapport r = *this;
  r.sections.insert(position, nouvelle);
  return r;
}

// Calling it twice puts back an id cited once, though at the end of the list. An unknown part id
// gives an equal copy.
Rapport Rapport::basculer(const QString& idSection, const QString& idGarde) const {
  Rapport r = *this;
  for (SectionRapport& s : r.sections) {
    if (s.id != idSection) continue;
    if (const qsizetype i = s.resultats.indexOf(idGarde); i >= 0)
      s.resultats.removeAt(i);
    else
      s.resultats.append(idGarde);
  }
  return r;
}

// Unlike avec(), this also takes over the level and the appendix flag.
Rapport Rapport::remplacer(const SectionRapport& section) const {
  Rapport r = *this;
  for (SectionRapport& s : r.sections)
    if (s.id == section.id) s = section;
  return r;
}

// Sub-parts left behind join the part before them in the numbering: with 1, 2 and 2.1, removing 2
// turns 2.1 into 1.1.
Rapport Rapport::retirer(const QString& idSection) const {
  Rapport r = *this;
  r.sections.removeIf([&](const SectionRapport& s) { return s.id == idSection; });
  return r;
}

// The list has one entry per section, the appendix included, so both can be read with the same
// index. Levels 1, 0, 1, 1, 0 give "1", "2", "2.1", "2.2", "3".
QStringList Rapport::numeros() const {
  QStringList n;
  int partie = 0, sousPartie = 0;
  for (const SectionRapport& s : sections) {
    if (s.journal) {
      n.append(QString());
    } else if (s.niveau == 1 && partie > 0) {
      n.append(QStringLiteral("%1.%2").arg(partie).arg(++sousPartie));
    } else {
      sousPartie = 0;
      n.append(QString::number(++partie));
    }
  }
  return n;
}

QStringList Rapport::inseres() const {
  QStringList ids;
  for (const SectionRapport& s : sections)
    for (const QString& id : s.resultats)
      if (!ids.contains(id)) ids.append(id);
  return ids;
}

// The id comes from the store and is not part of the document, which is why enJson() leaves it
// out.
std::optional<Garde> Garde::deJson(const QString& id, const Json& document) {
  std::optional<Recette> recette = Recette::deJson(json_souple::objet(document, "recette"));
  if (!recette) return std::nullopt;
  Garde g{id, std::move(*recette), std::nullopt};
  if (json_souple::texte(document, "forme") == QLatin1String("graphique"))
    g.reglages = Reglages::deJson(json_souple::objet(document, "reglages"));
  return g;
}

Json Garde::enJson() const {
  Json j = Json::object();
  // The form is derived from the presence of settings, so the two cannot disagree in what is
  // written.
  j["forme"] = reglages ? "graphique" : "tableau";
  j["recette"] = recette.enJson();
  if (reglages) j["reglages"] = reglages->enJson();
  return j;
}

namespace rapport {

std::optional<Rapport> lireRapport(FichierProjet& fichier) { return Rapport::deJson(fichier.element(idRapport)); }

QString enregistrerRapport(FichierProjet& fichier, const Rapport& r) {
  return fichier.enregistrerElement(r.enJson(), genreRapport, idRapport, r.modele);
}

QList<Garde> lireGardes(FichierProjet& fichier) {
  QList<Garde> gardes;
  // An element that does not read is skipped here but stays in the store.
  for (const auto& [id, contenu] : fichier.elements(genreResultat))
    if (std::optional<Garde> g = Garde::deJson(id, contenu)) gardes.append(std::move(*g));
  return gardes;
}

QString garder(FichierProjet& fichier, int filtresActifs, const QString& nom, const Recette& recette,
               const std::optional<Reglages>& reglages) {
  // Form and recipe alone decide whether this is a repeat; the name does not count, so a repeat
  // under a new name passes that name to the existing element.
  const QString voulue = cle(recette, reglages.has_value());
  std::optional<QString> reprise;
  for (const Garde& g : lireGardes(fichier))
    if (cle(g.recette, g.reglages.has_value()) == voulue) reprise = g.id;  // the last one wins
  // The empty id is harmless, as enJson() does not write it.
  const Json contenu = Garde{QString(), recette, reglages}.enJson();
  const QString id = fichier.enregistrerElement(contenu, genreResultat, reprise, nom);
  if (reprise) return id;
  Json detail = Json::object();
  detail["element"] = json_souple::utf8(id);
  detail["nom"] = json_souple::utf8(nom);
  detail["filtres_actifs"] = filtresActifs;
  // The form, the recipe and any settings are copied to the top level of the log entry, beside the
  // element's id and name.
  for (const auto& [k, v] : contenu.items()) detail[k] = v;
  fichier.inscrireAction(QStringLiteral("resultat_garde"), detail);
  return id;
}

void retirerGarde(FichierProjet& fichier, const QString& id) {
  fichier.supprimerElement(id);
  const std::optional<Rapport> r = lireRapport(fichier);
  if (!r) return;
  bool cite = false;
  // Checked before copying, so that the report is saved again only when a citation has to go.
  for (const SectionRapport& s : r->sections) cite = cite || s.resultats.contains(id);
  if (!cite) return;
  Rapport nouveau = *r;
  for (SectionRapport& s : nouveau.sections)
    if (const qsizetype i = s.resultats.indexOf(id); i >= 0) s.resultats.removeAt(i);
  enregistrerRapport(fichier, nouveau);
}

Rapport nouveauRapport(const QString& modele, const TitresRapport& t) {
  // Part ids are fixed words and only the titles follow the language, so a part can be found by
  // its id whatever language the report was created in.
  const auto partie = [](const char* id, const QString& titre, bool journal = false) {
    SectionRapport s;
    s.id = QString::fromLatin1(id);
    s.titre = titre;
    s.journal = journal;
    return s;
  };
  Rapport r{modele, {}};
  if (modele == QLatin1String("memoire")) {
    r.sections = {partie("introduction", t.introduction), partie("methodologie", t.methodologie),
                  partie("resultats", t.resultats),       partie("discussion", t.discussion),
                  partie("conclusion", t.conclusion),     partie("journal", t.journal, true)};
  } else if (modele == QLatin1String("etude")) {
    r.sections = {partie("resume", t.resume),         partie("contexte", t.contexte),
                  partie("methodologie", t.methodologie), partie("resultats", t.resultats),
                  partie("recommandations", t.recommandations), partie("journal", t.journal, true)};
  } else {
    r.sections = {partie("resultats", t.resultats)};
  }
  return r;
}

}  // namespace rapport

}  // namespace tessamuro
