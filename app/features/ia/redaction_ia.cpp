#include "features/ia/redaction_ia.h"

#include "questionnaire/modele.h"
#include "systeme/markdown.h"

#include <QStringList>

namespace tessamuro::redaction_ia {

QString consignePresentation(const QString& langue) {
  return QStringLiteral(
             "Écris le texte de présentation du questionnaire, lu ou montré à la personne interrogée avant les "
             "questions : qui mène l'enquête (si le nom n'est pas dans le contexte, écris [nom de l'organisme]), le "
             "but de l'étude, la durée approximative (d'après le nombre de questions), la confidentialité et "
             "l'anonymat des réponses, le caractère volontaire. Ton simple et chaleureux, en s'adressant à la "
             "personne (vous), 60 à 120 mots, un ou deux paragraphes. Langue : ") +
         langue + QLatin1Char('.');
}

QString consigneConsentement(const QString& langue) {
  return QStringLiteral(
             "Écris la formule de consentement du questionnaire : une ou deux phrases qui demandent à la personne si "
             "elle accepte de répondre, en rappelant qu'elle peut refuser ou s'arrêter à tout moment. La personne y "
             "répondra par Oui ou Non : finis par la question. Langue : ") +
         langue + QLatin1Char('.');
}

QString resumeQuestionnaire(const Questionnaire& q, const QString& langue) {
  QStringList lignes;
  lignes << QStringLiteral("Questionnaire de %1 questions.").arg(q.nombreQuestions());
  const QString titre = modele::lireTexte(q.titre, langue).trimmed();
  if (!titre.isEmpty()) lignes << QStringLiteral("Titre du questionnaire : ") + titre;
  int j = 0;
  for (const auto& s : q.sections) {
    const QString titreSection = modele::lireTexte(s.titre, langue).trimmed();
    if (!titreSection.isEmpty()) lignes << QStringLiteral("Section : ") + titreSection;
    for (const auto& question : s.questions) {
      if (++j > 120) continue;
      lignes << QStringLiteral("Q%1. ").arg(j) + modele::lireTexte(question.texte, langue).trimmed();
    }
  }
  return lignes.join(QLatin1Char('\n'));
}

QString contexteMemo(const QStringList& autresPassages, const QString& code, const QString& definition,
                     const QString& document, const QString& passage, const QString& projet,
                     const QString& theme) {
  const auto cite = [](const QString& t) { return QStringLiteral("« ") + t.trimmed() + QStringLiteral(" »"); };
  QStringList blocs;
  blocs << QStringLiteral("Projet : ") + projet;
  blocs << QStringLiteral("Code : ") + code +
               (theme.isEmpty() ? QString() : QStringLiteral(" (thème : ") + theme + QLatin1Char(')'));
  if (!definition.trimmed().isEmpty()) blocs << QStringLiteral("Définition du code : ") + definition.trimmed();
  blocs << QStringLiteral("Document : ") + document;
  blocs << QStringLiteral("Passage codé : ") + cite(passage);
  if (!autresPassages.isEmpty()) {
    QStringList autres;
    for (qsizetype i = 0; i < autresPassages.size() && i < 12; ++i) autres << cite(autresPassages[i]);
    blocs << QStringLiteral("Autres passages du même code :\n") + autres.join(QLatin1Char('\n'));
  }
  return blocs.join(QStringLiteral("\n\n"));
}

QCoro::Task<QString> redigerAvecIa(ServiceIa& ia, QString texteActuel, QString consigne, QString contexte,
                                   std::optional<QString> projetId, bool tableaux) {
  QString message = consigne;
  const QString brouillon = texteActuel.trimmed();
  if (!brouillon.isEmpty())
    message += QStringLiteral("\n\nBrouillon de la personne (garde ses idées et son style, améliore-le) :\n") + brouillon;
  if (contexte.size() > longueurContexte) contexte = contexte.left(longueurContexte) + QStringLiteral("…");
  QList<MessageIa> messages{MessageIa{.personne = true, .pieces = {PieceIa::deTexte(message)}}};
  const ReponseIa reponse = co_await ia.demander(std::move(messages), TacheIa::redaction, projetId, contexte);
  const QString texte = markdown::texteRedige(reponse.texte, tableaux);
  if (texte.trimmed().isEmpty()) throw ErreurIa(RefusIa::indisponible);
  co_return texte;
}

}  // namespace tessamuro::redaction_ia
