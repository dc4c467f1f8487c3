/*
 * Turns a survey project into one JSON dossier: its questionnaire, its interviews and its text
 * documents. The variables are read first, because they give both the questions and the table by
 * which stored answers are named and converted. The respondents come next, and that pass records
 * who refused consent and each one's number, which the documents then depend on. A separate
 * function reduces a finished dossier to a short fingerprint, so the build keeps a repeatable
 * order wherever it walks a hash.
 */
#include "serveur/dossier_ia.h"

#include "projet/fichier_projet.h"
#include "systeme/temps.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tessamuro::dossier_ia {

namespace {

using json_souple::utf8;

// Wraps a text under "fr", the one language the questionnaire declares in "langues".
Json enFrancais(const QString& texte) { return Json{{"fr", utf8(texte)}}; }

// A variable without a label shows its name, and a unit is appended: label "Age" with unit "ans"
// gives "Age (ans)". Only the type sent is renamed; answers are still converted by the variable's
// own type.
Json question(const Variable& v) {
  QString type = v.type;
  if (type == QLatin1String("texte")) type = QStringLiteral("texte_long");
  if (type == QLatin1String("image")) type = QStringLiteral("photo");
  QString libelle = v.libelle.isEmpty() ? v.nom : v.libelle;
  if (!v.unite.isEmpty()) libelle += QStringLiteral(" (") + v.unite + QLatin1Char(')');
  Json q{{"id", utf8(v.nom)}, {"type", utf8(type)}, {"texte", enFrancais(libelle)}};
  if (!v.modalites.isEmpty()) {
    Json reponses = Json::array();
    for (const Modalite& m : v.modalites) {
      Json r{{"code", utf8(m.code)}, {"libelle", enFrancais(m.libelle)}};
      if (m.nonReponse) r["non_reponse"] = true;
      reponses.push_back(std::move(r));
    }
    q["reponses"] = std::move(reponses);
  }
  return q;
}

// A number written as text: an integer, or a decimal with a point; anything
// else (a decimal comma, words) is no number.
Json nombreLu(const QString& texte) {
  static const QRegularExpression entier(QStringLiteral("^[+-]?[0-9]+$"));
  static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  const QString t = texte.trimmed();
  bool ok = false;
  // Integers are tried first so that "12" stays 12 rather than 12.0. One too long for 64 bits
  // falls through and becomes a double; "3.5" gives 3.5, "3,5" gives null.
  if (entier.match(t).hasMatch()) {
    const qint64 n = t.toLongLong(&ok);
    if (ok) return n;
  }
  if (!decimal.match(t).hasMatch()) return nullptr;
  const double d = t.toDouble(&ok);
  return ok && std::isfinite(d) ? Json(d) : Json(nullptr);
}

// The value sent for the kept (non-null) values of one answer, by the
// variable's type.
Json valeurPour(const QString& type, const QList<Json>& valeurs) {
  // These types give a list even for a single value; the others keep only the first value.
  if (type == QLatin1String("choix_multiple") || type == QLatin1String("classement")) {
    Json liste = Json::array();
    for (const Json& v : valeurs) liste.push_back(utf8(json_souple::enTexte(v)));
    return liste;
  }
  // Needs a non-empty list: the caller skips an answer with no kept value.
  const Json& premiere = valeurs.front();
  if (type == QLatin1String("nombre") || type == QLatin1String("echelle"))
    return premiere.is_number() ? premiere : nombreLu(json_souple::enTexte(premiere));
  return utf8(json_souple::enTexte(premiere));
}

bool estMedia(const QString& type) {
  return type == QLatin1String("audio") || type == QLatin1String("image") || type == QLatin1String("signature");
}

// Milliseconds since the epoch times 1000, so the formatter receives microseconds.
QString temps(const QDateTime& t) { return temps::texteTempsMillisecondes(t.toMSecsSinceEpoch() * 1000); }

Json entretien(const Repondant& r, Json reponses) {
  Json e{{"id", std::to_string(r.numero)}, {"origine", utf8(r.origine)}};
  if (!r.appareil.isEmpty()) e["appareil"] = utf8(r.appareil);
  if (!r.enqueteur.isEmpty()) e["enqueteur"] = utf8(r.enqueteur);
  if (r.debut.isValid()) e["debut"] = utf8(temps(r.debut));
  if (r.fin.isValid()) e["fin"] = utf8(temps(r.fin));
  // Tests presence, not value: a coordinate of 0 is still sent.
  if (r.latitude) e["latitude"] = *r.latitude;
  if (r.longitude) e["longitude"] = *r.longitude;
  if (r.consentement) e["consentement"] = *r.consentement;
  e["reponses"] = std::move(reponses);
  return e;
}

}  // namespace

Json dossierPourIa(FichierProjet& fichier, const QString& nom) {
  struct Colonne {
    QString nom;
    QString type;
  };
  QHash<QString, Colonne> colonnes;
  Json questions = Json::array();
  for (const Variable& v : fichier.variables()) {
    // Stored answers are keyed by variable id, but the dossier uses the name, which is also the
    // question's "id"; this table links the two.
    colonnes.insert(v.id, {v.nom, v.type});
    questions.push_back(question(v));
  }

  // One read of every finished interview's answers rather than one per
  // respondent: a large project is rebuilt at every request.
  const QHash<QString, QHash<QString, QList<Json>>> toutes = fichier.toutesLesReponses();
  QHash<QString, qint64> numeros;
  QSet<QString> refuses;
  Json entretiens = Json::array();
  for (const Repondant& r : fichier.repondants()) {
    numeros.insert(r.id, r.numero);
    // Only an explicit refusal matches; an unanswered consent does not. Testing it before the
    // draft check means that a refused draft's documents are withheld too.
    if (r.consentement == false) {
      refuses.insert(r.id);
      continue;
    }
    if (r.brouillon()) continue;
    const QHash<QString, QList<Json>> reponses = toutes.value(r.id);
    QStringList ids = reponses.keys();
    // QHash returns its keys in no fixed order; sorting makes the same answers build the same
    // object each time.
    std::sort(ids.begin(), ids.end());
    Json objet = Json::object();
    for (const QString& id : ids) {
      const auto colonne = colonnes.constFind(id);
      if (colonne == colonnes.cend() || estMedia(colonne->type)) continue;
      QList<Json> gardees;
      for (const Json& v : reponses[id])
        if (!v.is_null()) gardees.append(v);
      // A question without any value is left out, whereas a number that cannot be read stays
      // present as null.
      if (gardees.isEmpty()) continue;
      objet[utf8(colonne->nom)] = valeurPour(colonne->type, gardees);
    }
    entretiens.push_back(entretien(r, std::move(objet)));
  }

  Json transcriptions = Json::array();
  for (const DocumentCorpus& d : fichier.documents()) {
    if (d.genre != QLatin1String("texte") && d.genre != QLatin1String("transcription") &&
        d.genre != QLatin1String("traduction"))
      continue;
    // A document tied to no respondent is kept; one tied to a respondent who refused is dropped.
    if (d.texte.trimmed().isEmpty() || (d.repondantId && refuses.contains(*d.repondantId))) continue;
    Json t{{"titre", utf8(d.titre)}};
    if (d.repondantId && numeros.contains(*d.repondantId))
      t["entretien"] = std::to_string(numeros.value(*d.repondantId));
    if (!d.langue.isEmpty()) t["langue"] = utf8(d.langue);
    t["texte"] = utf8(d.texte);
    transcriptions.push_back(std::move(t));
  }

  Json dossier = Json::object();
  dossier["projet"] = Json{{"nom", utf8(nom)}};
  dossier["questionnaire"] = Json{{"format", 1},
                                  {"titre", enFrancais(nom)},
                                  {"langues", Json::array({"fr"})},
                                  {"sections", Json::array({Json{{"id", "s1"},
                                                                 {"titre", enFrancais(nom)},
                                                                 {"questions", std::move(questions)}}})}};
  dossier["entretiens"] = std::move(entretiens);
  if (!transcriptions.empty()) dossier["transcriptions"] = std::move(transcriptions);
  return dossier;
}

QString empreinteDossier(const Json& dossier) {
  // Invalid UTF-8 is replaced, since the default handler would throw.
  const std::string texte = dossier.dump(-1, ' ', false, Json::error_handler_t::replace);
  const QByteArray empreinte =
      QCryptographicHash::hash(QByteArrayView(texte.data(), qsizetype(texte.size())), QCryptographicHash::Sha256);
  // 40 hex digits keep the first 20 of the 32 hash bytes.
  return QString::fromLatin1(empreinte.toHex().left(40));
}

}  // namespace tessamuro::dossier_ia
