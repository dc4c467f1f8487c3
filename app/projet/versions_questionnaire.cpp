#include "projet/versions_questionnaire.h"

#include "projet/fichier_projet.h"
#include "projet/informations_projet.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tessamuro {

namespace {

// The number of a name made of "q" and digits (and anything after); nothing otherwise.
std::optional<int> numeroDuNom(const QString& nom) {
  static const QRegularExpression forme(QStringLiteral("^q([0-9]+)"));
  const auto m = forme.match(nom);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const int n = m.captured(1).toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

// The question of an answer key: the key up to its first "#" or "@".
QString questionDeLaCle(const QString& cle) {
  const qsizetype i = cle.indexOf(QRegularExpression(QStringLiteral("[#@]")));
  return i < 0 ? cle : cle.left(i);
}

struct VersionLue {
  QString id;
  QString contenu;
  bool publiee = false;
};

std::optional<VersionLue> derniereVersion(sqlite::Connexion& base) {
  auto r = base.preparer(QStringLiteral(
      "SELECT id, contenu, publiee FROM questionnaire_version ORDER BY numero DESC LIMIT 1"));
  if (!r.suivante()) return std::nullopt;
  return VersionLue{r.texte(0), r.texte(1), r.entier(2) != 0};
}

std::optional<Questionnaire> lireVersion(sqlite::Connexion& base, const QString& sql) {
  const sqlite::Valeur contenu = base.valeur(sql);
  if (contenu.estNul()) return std::nullopt;
  try {
    return Questionnaire::depuisTexte(contenu.texte());
  } catch (const ErreurQuestionnaire& e) {
    if (e.raison() == RaisonErreurQuestionnaire::jsonMalForme)
      throw ErreurProjet(RaisonErreurProjet::abime, e.message());
    throw;
  }
}

}  // namespace

int VersionsQuestionnaire::versionDuQuestionnaire() {
  return int(base_.valeur(QStringLiteral("SELECT coalesce(max(numero), 0) FROM questionnaire_version")).entier());
}

int VersionsQuestionnaire::versionPubliee() {
  return int(base_.valeur(QStringLiteral(
                              "SELECT coalesce(max(numero), 0) FROM questionnaire_version WHERE publiee = 1"))
                 .entier());
}

bool VersionsQuestionnaire::aPublier() { return versionPubliee() < versionDuQuestionnaire(); }

std::optional<Questionnaire> VersionsQuestionnaire::questionnaire() {
  return lireVersion(base_, QStringLiteral("SELECT contenu FROM questionnaire_version ORDER BY numero DESC LIMIT 1"));
}

std::optional<Questionnaire> VersionsQuestionnaire::questionnairePublie() {
  return lireVersion(base_, QStringLiteral("SELECT contenu FROM questionnaire_version WHERE publiee = 1 "
                                           "ORDER BY numero DESC LIMIT 1"));
}

QDateTime VersionsQuestionnaire::questionnaireModifieLe() {
  const auto t = fichier_.info(QStringLiteral("questionnaire_modifie_le"));
  return t ? fichier_projet::lireTemps(*t) : QDateTime();
}

void VersionsQuestionnaire::enregistrerQuestionnaire(const Questionnaire& q, const QHash<QString, int>& numeros) {
  const QString t = fichier_projet::maintenant();

  // The first expected variable of each default name wins.
  std::vector<VariableAttendue> gardees;
  {
    QSet<QString> noms;
    for (VariableAttendue& v : q.variablesAttendues()) {
      const QString nomParDefaut = v.nom();
      if (noms.contains(nomParDefaut)) continue;
      noms.insert(nomParDefaut);
      gardees.push_back(std::move(v));
    }
  }
  QSet<QString> clesAttendues;
  for (const VariableAttendue& v : gardees) clesAttendues.insert(v.cle);

  const bool publie = versionPubliee() > 0;
  const QString texte = q.versTexte();
  const std::optional<VersionLue> derniere = derniereVersion(base_);
  if (derniere && derniere->publiee && derniere->contenu == texte) return;

  transaction([&] {
    QSet<int> utilises;
    QList<QPair<QString, QString>> vivantes;  // answer key, variable id
    QHash<QString, QString> idParCle;
    QHash<QString, int> numeroParQuestion;
    {
      auto r = base_.preparer(QStringLiteral(
          "SELECT id, nom, question, supprime_le IS NOT NULL FROM variable WHERE question <> '' ORDER BY rowid"));
      while (r.suivante()) {
        const auto numero = numeroDuNom(r.texte(1));
        if (numero) utilises.insert(*numero);
        if (r.entier(3) != 0) continue;
        const QString cle = r.texte(2);
        vivantes.append({cle, r.texte(0)});
        idParCle.insert(cle, r.texte(0));
        if (numero) numeroParQuestion.insert(questionDeLaCle(cle), *numero);
      }
    }

    for (const auto& [cle, id] : vivantes) {
      if (clesAttendues.contains(cle)) {
        if (!publie)
          base_.executer(QStringLiteral("UPDATE variable SET nom = '_provisoire_' || id WHERE id = ?"), {id});
        continue;
      }
      if (publie) {
        base_.executer(QStringLiteral("UPDATE variable SET supprime_le = ?, modifie_le = ? WHERE id = ?"), {t, t, id});
      } else {
        base_.executer(QStringLiteral("UPDATE variable SET supprime_le = ?, modifie_le = ?, "
                                      "nom = '_supprimee_' || id WHERE id = ?"),
                       {t, t, id});
      }
      idParCle.remove(cle);
    }

    bool carteValable = !publie && !numeros.isEmpty();
    if (carteValable) {
      QHash<int, QString> questionParNumero;
      for (const VariableAttendue& v : gardees) {
        if (!numeros.contains(v.questionId)) {
          carteValable = false;
          break;
        }
        const int n = numeros.value(v.questionId);
        const auto autre = questionParNumero.constFind(n);
        if (autre != questionParNumero.constEnd() && *autre != v.questionId) {
          carteValable = false;
          break;
        }
        questionParNumero.insert(n, v.questionId);
      }
    }

    auto modifier = base_.preparer(QStringLiteral(
        "UPDATE variable SET nom = ?, libelle = ?, type = ?, position = ?, modifie_le = ? WHERE id = ?"));
    auto inserer = base_.preparer(QStringLiteral(
        "INSERT INTO variable (id, nom, libelle, type, unite, question, position, modifie_le) "
        "VALUES (?, ?, ?, ?, '', ?, ?, ?)"));
    auto effacerModalites = base_.preparer(QStringLiteral("DELETE FROM modalite WHERE variable_id = ?"));
    auto insererModalite = base_.preparer(QStringLiteral(
        "INSERT INTO modalite (variable_id, code, libelle, position, non_reponse) VALUES (?, ?, ?, ?, ?)"));

    qint64 position = 0;
    for (const VariableAttendue& v : gardees) {
      int numero = v.numero;
      if (publie) {
        const auto connu = numeroParQuestion.constFind(v.questionId);
        if (connu != numeroParQuestion.constEnd()) {
          numero = *connu;
        } else {
          numero = numeros.value(v.questionId, v.numero);
          if (utilises.contains(numero)) numero = *std::max_element(utilises.cbegin(), utilises.cend()) + 1;
          numeroParQuestion.insert(v.questionId, numero);
          utilises.insert(numero);
        }
      } else if (carteValable) {
        numero = numeros.value(v.questionId);
      }
      const QString nom = QStringLiteral("q%1").arg(numero) + v.suffixe;
      ++position;

      QString id = idParCle.value(v.cle);
      if (!id.isEmpty()) {
        modifier.reinitialiser();
        modifier.lierTout({nom, v.libelle, v.type, position, t, id});
        modifier.executer();
      } else {
        id = fichier_projet::nouvelIdentifiant();
        inserer.reinitialiser();
        inserer.lierTout({id, nom, v.libelle, v.type, v.cle, position, t});
        inserer.executer();
      }

      effacerModalites.reinitialiser();
      effacerModalites.lier(1, id);
      effacerModalites.executer();
      QSet<QString> codes;
      qint64 rang = 0;
      for (const Modalite& m : v.modalites) {
        if (codes.contains(m.code)) continue;
        codes.insert(m.code);
        insererModalite.reinitialiser();
        insererModalite.lierTout({id, m.code, m.libelle, ++rang, m.nonReponse ? 1 : 0});
        insererModalite.executer();
      }
    }

    if (derniere && !derniere->publiee) {
      base_.executer(QStringLiteral("UPDATE questionnaire_version SET contenu = ? WHERE id = ?"), {texte, derniere->id});
    } else {
      base_.executer(QStringLiteral("INSERT INTO questionnaire_version (id, numero, contenu, publiee, cree_le) "
                                    "VALUES (?, (SELECT coalesce(max(numero), 0) + 1 FROM questionnaire_version), "
                                    "?, 0, ?)"),
                     {fichier_projet::nouvelIdentifiant(), texte, t});
    }
    InformationsProjet informations(fichier_);
    informations.ecrire(QStringLiteral("nombre_questions"), QString::number(q.nombreQuestions()));
    informations.ecrire(QStringLiteral("questionnaire_modifie_le"), t);
  });
}

int VersionsQuestionnaire::publierQuestionnaire(const Questionnaire* attendu) {
  const int n = versionDuQuestionnaire();
  if (n == 0) refuser(QStringLiteral("Il n'y a pas de questionnaire à publier."));
  if (attendu) {
    const auto derniere = derniereVersion(base_);
    if (!derniere || derniere->contenu != attendu->versTexte())
      refuser(QStringLiteral("Les dernières modifications du questionnaire ne sont pas enregistrées : "
                             "il n'a pas été publié."));
  }
  if (n != versionPubliee()) {
    transaction([&] {
      base_.executer(QStringLiteral("UPDATE questionnaire_version SET publiee = 1 WHERE numero = ?"), {n});
      inscrireAuJournal(QStringLiteral("questionnaire_publie"), Json{{"version", n}});
    });
  }
  return n;
}

bool VersionsQuestionnaire::recevoirVersionPubliee(int version, const Questionnaire& q, const QHash<QString, int>& numeros) {
  if (versionPubliee() >= version) return false;
  if (aPublier()) {
    const auto derniere = derniereVersion(base_);
    if (derniere && derniere->contenu != q.versTexte()) return false;
  }
  enregistrerQuestionnaire(q, numeros);
  if (!aPublier()) return false;
  transaction([&] {
    base_.executer(QStringLiteral("UPDATE questionnaire_version SET numero = ?, publiee = 1 WHERE numero = ?"),
                   {version, versionDuQuestionnaire()});
    inscrireAuJournal(QStringLiteral("questionnaire_recu"), Json{{"version", version}});
  });
  return true;
}

QHash<QString, int> VersionsQuestionnaire::numerosDesQuestions() {
  QHash<QString, int> numeros;
  auto r = base_.preparer(QStringLiteral("SELECT nom, question FROM variable WHERE question <> '' ORDER BY rowid"));
  while (r.suivante()) {
    if (const auto n = numeroDuNom(r.texte(0))) numeros.insert(questionDeLaCle(r.texte(1)), *n);
  }
  return numeros;
}

QHash<QString, QString> VersionsQuestionnaire::variablesParQuestion() {
  QHash<QString, QString> carte;
  auto r = base_.preparer(QStringLiteral(
      "SELECT question, id FROM variable WHERE question <> '' ORDER BY supprime_le IS NULL, rowid"));
  while (r.suivante()) carte.insert(r.texte(0), r.texte(1));
  return carte;
}

// --- FichierProjet's names for this section ------------------------------------

void FichierProjet::enregistrerQuestionnaire(const Questionnaire& questionnaire, const QHash<QString, int>& numeros) {
  VersionsQuestionnaire(*this).enregistrerQuestionnaire(questionnaire, numeros);
}
int FichierProjet::versionDuQuestionnaire() { return VersionsQuestionnaire(*this).versionDuQuestionnaire(); }
int FichierProjet::versionPubliee() { return VersionsQuestionnaire(*this).versionPubliee(); }
bool FichierProjet::aPublier() { return VersionsQuestionnaire(*this).aPublier(); }
std::optional<Questionnaire> FichierProjet::questionnaire() { return VersionsQuestionnaire(*this).questionnaire(); }
std::optional<Questionnaire> FichierProjet::questionnairePublie() {
  return VersionsQuestionnaire(*this).questionnairePublie();
}
int FichierProjet::publierQuestionnaire(const Questionnaire* attendu) {
  return VersionsQuestionnaire(*this).publierQuestionnaire(attendu);
}
bool FichierProjet::recevoirVersionPubliee(int version, const Questionnaire& questionnaire,
                                           const QHash<QString, int>& numeros) {
  return VersionsQuestionnaire(*this).recevoirVersionPubliee(version, questionnaire, numeros);
}
QHash<QString, int> FichierProjet::numerosDesQuestions() { return VersionsQuestionnaire(*this).numerosDesQuestions(); }
QHash<QString, QString> FichierProjet::variablesParQuestion() {
  return VersionsQuestionnaire(*this).variablesParQuestion();
}
QDateTime FichierProjet::questionnaireModifieLe() { return VersionsQuestionnaire(*this).questionnaireModifieLe(); }

}  // namespace tessamuro
