/*
 * Keeps the map of recruiters in the project file and derives wave figures from it. A change
 * passes through definirRecruteur, which reads the whole map, tests the new link with formeBoucle
 * and rewrites the whole map. For display, vagues numbers the people from a map already read,
 * resumer reduces those numbers to two figures and texteResume words them; none of these three
 * touches the file.
 */
#include "echantillon/boule.h"

#include "l10n/app_localizations.h"
#include "projet/fichier_projet.h"
#include "systeme/json_souple.h"

#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace tessamuro::boule {

namespace {

const QString elementRecrutement = QStringLiteral("recrutement");

Json texteJson(const QString& t) { return Json(t.toStdString()); }

}  // namespace

// definirRecruteur rewrites the map from this result, so an entry skipped here disappears from the
// file at the next change.
Chaine lireRecrutement(FichierProjet& f) {
  Chaine chaine;
  const std::optional<Json> element = f.element(elementRecrutement);
  if (!element) return chaine;
  const Json* recruteurs = json_souple::valeur(*element, "recruteurs");
  if (!recruteurs || !recruteurs->is_object()) return chaine;
  for (const auto& [repondant, recruteur] : recruteurs->items())
    if (recruteur.is_string())
      chaine.insert(json_souple::depuisUtf8(repondant), json_souple::depuisUtf8(recruteur.get<std::string>()));
  return chaine;
}

bool formeBoucle(const Chaine& chaine, const QString& repondant, const QString& recruteur) {
  QSet<QString> vus;
  QString x = recruteur;
  // With A recruited by B and B by C, giving C the recruiter A walks A, B, C, meets the respondent
  // and answers true.
  while (x != repondant) {
    if (vus.contains(x)) return false;  // a loop that does not pass through the respondent
    vus.insert(x);
    const auto suivant = chaine.constFind(x);
    if (suivant == chaine.cend()) return false;
    x = *suivant;
  }
  return true;
}

void definirRecruteur(FichierProjet& f, const QString& repondant, const std::optional<QString>& recruteur) {
  Chaine chaine = lireRecrutement(f);
  if (!recruteur) {
    chaine.remove(repondant);
  } else {
    // The respondent's former recruiter is still in the map here, without effect: the walk stops
    // on reaching the respondent, before its entry is looked up.
    if (formeBoucle(chaine, repondant, *recruteur)) throw std::invalid_argument("recrutement en boucle");
    chaine.insert(repondant, *recruteur);
  }
  Json recruteurs = Json::object();
  for (auto it = chaine.cbegin(); it != chaine.cend(); ++it) recruteurs[it.key().toStdString()] = texteJson(it.value());
  f.transaction([&] {
    f.enregistrerElement(Json{{"recruteurs", std::move(recruteurs)}}, elementRecrutement, elementRecrutement);
    f.inscrireAction(QStringLiteral("recrutement"),
                     Json{{"repondant", texteJson(repondant)},
                          {"recruteur", recruteur ? texteJson(*recruteur) : Json(nullptr)}});
  });
}

QHash<QString, int> vagues(const QStringList& identifiants, const Chaine& chaine) {
  // Each walk climbs the recruiters until a person already known, a seed or
  // a recruiter already on the walk, then numbers the walk back down. A loop
  // rather than recursion: a long chain cannot exhaust the stack.
  QHash<QString, int> resultat;
  QList<QString> marche;
  QSet<QString> chemin;
  for (const QString& depart : identifiants) {
    marche.clear();
    chemin.clear();
    chemin.insert(depart);
    QString x = depart;
    // Starts at -1 so that the pre-increment below gives the top of the walk wave 0. With A
    // recruited by B and B by C, starting from A numbers C 0, B 1, A 2.
    int base = -1;  // the wave below the top of the walk
    for (;;) {
      // Tested before the append, so a known person keeps its wave and a repeated identifier
      // yields an empty walk.
      if (const auto connu = resultat.constFind(x); connu != resultat.cend()) {
        base = *connu;
        break;
      }
      marche.append(x);
      const auto p = chaine.constFind(x);
      // For a stored loop of A and B, starting from A gives B 0 and A 1; starting from B gives the
      // reverse.
      if (p == chaine.cend() || chemin.contains(*p)) break;
      chemin.insert(*p);
      x = *p;
    }
    for (qsizetype i = marche.size() - 1; i >= 0; --i) resultat.insert(marche[i], ++base);
  }
  return resultat;
}

ResumeVagues resumer(const QHash<QString, int>& vagues) {
  ResumeVagues r;
  for (const int v : vagues) {
    if (v == 0) ++r.germes;
    r.vagueMax = std::max(r.vagueMax, v);
  }
  return r;
}

QString texteResume(const AppLocalizations& m, const ResumeVagues& r) { return m.bouleResume(r.germes, r.vagueMax); }

}  // namespace tessamuro::boule
