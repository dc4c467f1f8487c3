#include "questionnaire/banque.h"

#include "systeme/disque.h"
#include "systeme/identifiants.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace tessamuro {

namespace {

[[noreturn]] void echecFichier(const QString& message, const QString& chemin) {
  throw std::filesystem::filesystem_error(message.toStdString(), std::filesystem::path(chemin.toStdU16String()),
                                          std::make_error_code(std::errc::io_error));
}

}  // namespace

Question banque::copier(const Question& question) {
  Json objet = question.versJson();
  objet.erase("condition");
  objet["id"] = json_souple::utf8(identifiants::nouvelIdentifiant());
  return Question::depuisJson(objet);
}

QString BanqueQuestions::chemin() const { return QDir(dossier_).filePath(QStringLiteral("banque-questions.json")); }

QString BanqueQuestions::cle(const Question& question) {
  return question.type + QLatin1Char('|') + json_souple::versTexte(question.texte.versJson());
}

QList<QuestionBanque> BanqueQuestions::lire() const {
  QList<QuestionBanque> entrees;
  QFile f(chemin());
  if (!f.exists() || !f.open(QIODevice::ReadOnly)) return entrees;
  const QByteArray octets = f.readAll();
  if (f.error() != QFileDevice::NoError) return entrees;
  const Json racine = json_souple::lire(octets);
  if (racine.is_discarded() || !racine.is_object()) return entrees;
  const auto questions = racine.find("questions");
  if (questions == racine.end() || !questions->is_array()) return entrees;
  for (const Json& e : *questions) {
    if (!e.is_object()) continue;
    const auto q = e.find("question");
    const auto date = e.find("ajoutee_le");
    if (q == e.end() || !q->is_object() || date == e.end() || !date->is_string()) continue;
    QDateTime ajoutee = QDateTime::fromString(QString::fromStdString(date->get<std::string>()), Qt::ISODateWithMs);
    if (!ajoutee.isValid()) ajoutee = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    entrees.append({Question::depuisJson(*q), ajoutee});
  }
  return entrees;
}

bool BanqueQuestions::ajouter(const Question& question) {
  const Question copie = banque::copier(question);
  const QList<QuestionBanque> anciennes = lire();
  const QString c = cle(copie);
  QList<QuestionBanque> nouvelles{{copie, QDateTime::currentDateTime()}};
  bool nouvelle = true;
  for (const QuestionBanque& e : anciennes) {
    if (cle(e.question) == c) nouvelle = false;
    else nouvelles.append(e);
  }
  ecrire(nouvelles);
  return nouvelle;
}

bool BanqueQuestions::retirer(qsizetype index, const QString& idQuestion) {
  QList<QuestionBanque> entrees = lire();
  if (index < 0 || index >= entrees.size()) throw std::out_of_range("index outside the question bank");
  if (entrees[index].question.id != idQuestion) return false;
  entrees.removeAt(index);
  ecrire(entrees);
  return true;
}

void BanqueQuestions::ecrire(const QList<QuestionBanque>& entrees) const {
  std::filesystem::create_directories(std::filesystem::path(dossier_.toStdU16String()));
  Json questions = Json::array();
  for (const QuestionBanque& e : entrees) {
    questions.push_back(Json{
        {"question", e.question.versJson()},
        {"ajoutee_le", json_souple::utf8(e.ajouteeLe.toUTC().toString(Qt::ISODateWithMs))}});
  }
  const Json racine{{"format", 1}, {"questions", questions}};
  const QByteArray texte = json_souple::versTexteIndente(racine, 2).toUtf8();

  // Written whole beside the bank, flushed, then renamed over it: a reader
  // sees the old bank or the new one, never half of one.
  const QString temporaire = chemin() + QStringLiteral(".tmp");
  {
    QFile f(temporaire);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texte) != texte.size() || !f.flush())
      echecFichier(f.errorString(), temporaire);
  }
  if (!disque::synchroniserFichier(temporaire)) echecFichier(QStringLiteral("flush"), temporaire);
  std::filesystem::rename(std::filesystem::path(temporaire.toStdU16String()),
                          std::filesystem::path(chemin().toStdU16String()));
}

}  // namespace tessamuro
