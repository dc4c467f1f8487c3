#include "serveur/collecte_en_ligne.h"

#include "serveur/lignes_serveur.h"
#include "systeme/construction.h"
#include "systeme/temps.h"

#include <limits>

namespace tessamuro {

namespace {

using json_souple::valeur;

// A number truncated to an int; none for anything else or out of range.
std::optional<int> entier(const Json* v) {
  if (!v) return std::nullopt;
  const std::optional<qint64> n = lignes_serveur::entierTronque(*v);
  if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
  return int(*n);
}

QString texteOuVide(const Json& objet, std::string_view cle) {
  const Json* v = valeur(objet, cle);
  return v && !v->is_null() ? json_souple::enTexte(*v) : QString();
}

}  // namespace

QString LienEnLigne::adresse() const { return QStringLiteral(TESSAMURO_SITE "/r/") + code; }

QString LienEnLigne::adresseCourte() const {
  QString a = adresse();
  if (a.startsWith(QLatin1String("https://"))) a.remove(0, 8);
  return a;
}

QString LienEnLigne::adressePersonnelle(const QString& jeton) { return QStringLiteral(TESSAMURO_SITE "/r/u/") + jeton; }

namespace collecte_en_ligne {

std::optional<LienEnLigne> lireLien(const Json& ligne) {
  if (!ligne.is_object()) return std::nullopt;
  LienEnLigne l;
  l.code = texteOuVide(ligne, "code");
  l.version = entier(valeur(ligne, "version")).value_or(0);
  l.ouvert = json_souple::vrai(ligne, "ouvert");
  if (const Json* zones = valeur(ligne, "zones"); zones && zones->is_array()) {
    for (const Json& z : *zones)
      if (std::optional<ZoneGps> zone = ZoneGps::depuisJson(z)) l.zones.append(std::move(*zone));
  }
  l.zoneObligatoire = json_souple::vrai(ligne, "zone_obligatoire");
  const Json* public_ = valeur(ligne, "lien_public");
  l.lienPublic = !(public_ && public_->is_boolean() && !public_->get<bool>());
  return l;
}

std::optional<VersionEnLigne> lireVersion(const Json& ligne) {
  const std::optional<int> version = entier(valeur(ligne, "version"));
  const Json* contenu = valeur(ligne, "contenu");
  if (!version || !contenu || !contenu->is_object()) return std::nullopt;
  VersionEnLigne v{.version = *version, .contenu = *contenu};
  if (const Json* numeros = valeur(ligne, "numeros"); numeros && numeros->is_object()) {
    QHash<QString, int> n;
    for (auto it = numeros->begin(); it != numeros->end(); ++it)
      if (const std::optional<int> numero = entier(&it.value())) n.insert(json_souple::depuisUtf8(it.key()), *numero);
    v.numeros = std::move(n);
  }
  return v;
}

LienPersonnel lireLienPersonnel(const Json& ligne) {
  LienPersonnel l{.jeton = texteOuVide(ligne, "jeton"), .libelle = texteOuVide(ligne, "libelle")};
  const QDateTime utilise = temps::lireTemps(json_souple::texte(ligne, "utilise_le"));
  if (utilise.isValid()) l.utiliseLe = utilise;
  return l;
}

Statistiques lireStatistiques(const Json& reponse) {
  Statistiques s;
  if (!reponse.is_object()) return s;
  if (const Json* total = valeur(reponse, "total")) s.total = lignes_serveur::entierTronque(*total).value_or(0);
  const Json& origines = json_souple::objet(reponse, "par_origine");
  for (auto it = origines.begin(); it != origines.end(); ++it)
    if (const std::optional<qint64> n = lignes_serveur::entierTronque(it.value()))
      s.parOrigine.insert(json_souple::depuisUtf8(it.key()), *n);
  return s;
}

std::optional<BrouillonEnLigne> lireBrouillon(const Json& reponse) {
  if (!reponse.is_array() || reponse.empty()) return std::nullopt;
  const Json& ligne = reponse.front();
  const Json* contenu = valeur(ligne, "contenu");
  const Json* modifie = valeur(ligne, "modifie_le");
  if (!contenu || !contenu->is_object() || !modifie || !modifie->is_string()) return std::nullopt;
  return BrouillonEnLigne{.contenu = *contenu, .modifieLe = json_souple::depuisUtf8(modifie->get<std::string>())};
}

std::optional<Questionnaire> questionnaireRecu(const Json& contenu) {
  try {
    Questionnaire q = Questionnaire::depuisJson(contenu);
    if (q.nombreQuestions() == 0) return std::nullopt;
    return q;
  } catch (const ErreurQuestionnaire&) {
    return std::nullopt;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

}  // namespace collecte_en_ligne

}  // namespace tessamuro
