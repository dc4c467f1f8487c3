/*
 * Builds the French prompts and project facts that are sent to the AI, and sends the request that
 * turns them into a text. The instruction builders only assemble strings. The context builders
 * flatten a questionnaire, report blocks, a project or a coded passage into short labelled lines,
 * leaving out most facts that are blank. redigerAvecIa is the one function here that calls the
 * service: it joins an instruction with the user's draft, cuts the context to its maximum length
 * and returns the cleaned answer. No state is kept between calls, so each function works from its
 * arguments alone.
 */
#include "features/ia/redaction_ia.h"

#include "design/bouton.h"
#include "design/dialogue.h"
#include "design/texte.h"
#include "design/theme.h"
#include "echantillon/plan.h"
#include "l10n/texte_iu.h"
#include "projet/fichier_projet.h"
#include "questionnaire/modele.h"
#include "systeme/markdown.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace tessamuro::redaction_ia {

namespace {

// The reference text of a language map: the French one, else the first one.
QString premier(const CarteLangues& carte) {
  // A French text made only of spaces counts as missing, so the first entry of the map is used
  // instead. A map with no entry gives an empty string, which callers test before they write a
  // label.
  const QString fr = carte.texte(QStringLiteral("fr"));
  if (!fr.trimmed().isEmpty()) return fr.trimmed();
  return carte.entrees().empty() ? QString() : carte.entrees().front().second.trimmed();
}

// Year-month-day of a stored time.
QString date(const QDateTime& moment) { return moment.toUTC().date().toString(QStringLiteral("yyyy-MM-dd")); }

// Outlines the questionnaire, with each question as its number, reference text and type in
// brackets. The numbering runs through all sections: if the first holds 3 questions, the second
// starts at Q4.
QString blocQuestionnaire(const Questionnaire& q) {
  constexpr qsizetype lignesMax = 120;
  QStringList lignes;
  int n = 0;
  for (const auto& s : q.sections) {
    const QString titre = premier(s.titre);
    if (!titre.isEmpty()) lignes << QStringLiteral("Section : ") + titre;
    for (const auto& question : s.questions) {
      // Counted before the limit is tested, so the total in the heading covers the questions left
      // out of the list too. With 150 questions the heading still says 150.
      ++n;
      if (lignes.size() < lignesMax)
        lignes << QStringLiteral("Q%1. ").arg(n) + premier(question.texte) + QStringLiteral(" (") + question.type +
                      QLatin1Char(')');
    }
  }
  return QStringLiteral("Questionnaire (%1 questions) :\n").arg(n) + lignes.join(QLatin1Char('\n'));
}

// Writes only the parts of the plan that have been filled in, and gives an empty string when there
// are none, so that faitsDuProjet adds no bare heading.
QString blocPlan(FichierProjet& fichier) {
  QStringList lignes;
  try {
    const PlanEchantillon p = plan::lirePlan(fichier);
    if (p.technique) lignes << QStringLiteral("Technique d'échantillonnage : ") + plan::nomStocke(*p.technique);
    if (p.population) lignes << QStringLiteral("Population : ") + QString::number(qRound64(*p.population));
    if (p.taille) lignes << QStringLiteral("Taille d'échantillon retenue : ") + QString::number(*p.taille);
    // Confidence level and margin are written only for a probability technique. Both are stored as
    // fractions: a niveau of 0.95 becomes "95 %" and a marge of 0.05 becomes "5.0 %".
    if (p.technique && plan::probabiliste(*p.technique))
      lignes << QStringLiteral("Niveau de confiance : ") + QString::number(qRound64(p.niveau * 100)) +
                    QStringLiteral(" %, marge : ") + QString::number(p.marge * 100, 'f', 1) + QStringLiteral(" %");
    if (!p.strates.isEmpty()) lignes << QStringLiteral("Strates : ") + QString::number(p.strates.size());
    if (!p.justification.trimmed().isEmpty())
      lignes << QStringLiteral("Justification du recrutement : ") + p.justification.trimmed();
  } catch (const std::exception&) {
    // A plan that cannot be read is left out; the other facts still go.
    return {};
  }
  if (lignes.isEmpty()) return {};
  return QStringLiteral("Plan d'échantillonnage :\n") + lignes.join(QLatin1Char('\n'));
}

// Sums up the fieldwork in one line: interviews, refusals, period and number of interviewers. An
// empty list gives nothing, while a list holding only drafts still gives a line with 0 interviews.
QString blocCollecte(const QList<Repondant>& repondants) {
  if (repondants.isEmpty()) return {};
  int comptes = 0, refus = 0;
  std::optional<QDateTime> premiere, derniere;
  QSet<QString> enqueteurs;
  for (const Repondant& r : repondants) {
    // Drafts are dropped before the consent test, so a draft is counted neither as an interview
    // nor as a refusal.
    if (r.brouillon()) continue;
    // A refusal leaves the loop here, so its date does not stretch the period and its interviewer
    // is not added to the set.
    if (r.consentement == false) {
      ++refus;
      continue;
    }
    ++comptes;
    // The start of the interview is preferred; the creation time stands in when no valid start was
    // recorded. With neither, the interview is still counted but has no effect on the period.
    const QDateTime quand = r.debut.isValid() ? r.debut : r.creeLe;
    if (quand.isValid()) {
      // Both bounds are set by the first valid date, so testing premiere alone is enough below
      // before reading derniere as well.
      if (!premiere || quand < *premiere) premiere = quand;
      if (!derniere || quand > *derniere) derniere = quand;
    }
    // Names are trimmed before they enter the set, so the same name with stray spaces counts once.
    // A difference in case still makes two interviewers.
    if (!r.enqueteur.trimmed().isEmpty()) enqueteurs.insert(r.enqueteur.trimmed());
  }
  QStringList parties{QStringLiteral("Collecte : %1 entretiens reçus").arg(comptes)};
  if (refus > 0) parties << QStringLiteral("%1 refus").arg(refus);
  if (premiere) parties << QStringLiteral("du ") + date(*premiere) + QStringLiteral(" au ") + date(*derniere);
  if (!enqueteurs.isEmpty()) parties << QStringLiteral("%1 enquêteurs").arg(enqueteurs.size());
  return parties.join(QStringLiteral(", "));
}

}  // namespace

// Chooses the description by looking for keywords in the id and title together, then wraps it in a
// sentence naming the part and the kind of document. A template other than "memoire" or "etude" is
// called a survey report.
QString consignePartieRapport(const QString& id, const QString& modele, bool citeResultats, const QString& titre) {
  const QString genre = modele == QLatin1String("memoire") ? QStringLiteral("un mémoire")
                        : modele == QLatin1String("etude") ? QStringLiteral("un rapport d'étude")
                                                           : QStringLiteral("un rapport d'enquête");
  // Lower case makes the search ignore capitals but keeps accents, which is why several keywords
  // below are listed both with and without them.
  const QString cherche = (id + QLatin1Char(' ') + titre).toLower();
  const auto contient = [&](std::initializer_list<const char*> mots) {
    return std::any_of(mots.begin(), mots.end(), [&](const char* m) { return cherche.contains(QString::fromUtf8(m)); });
  };
  QString description;
  // The order of the tests decides when several keywords match. An id "resultats" titled
  // "Discussion des résultats" contains both "discussion" and "resultat", and gets the discussion
  // text because that test comes first. A new keyword must be placed with this in mind.
  if (contient({"resume", "résumé", "abstract"}))
    description = QStringLiteral("le résumé de tout le document : objectif, méthode, principaux résultats chiffrés, "
                                 "conclusion, en un ou deux paragraphes (250 mots environ)");
  else if (contient({"introduction"}))
    description = QStringLiteral("l'introduction : contexte du sujet, problématique, question de recherche, "
                                 "objectifs, intérêt de l'étude, annonce du plan");
  else if (contient({"contexte"}))
    description = QStringLiteral("le contexte de l'étude : situation du sujet, enjeux, justification de l'enquête et "
                                 "objectifs");
  else if (contient({"methodo", "méthode", "methode"}))
    description = QStringLiteral("la méthodologie : type d'étude, population et zone, échantillonnage (technique, "
                                 "taille, justification), outil de collecte (questionnaire), déroulement de la "
                                 "collecte, méthodes d'analyse, considérations éthiques (consentement)");
  else if (contient({"discussion"}))
    description = QStringLiteral("la discussion : interprétation des principaux résultats, comparaison avec ce qui "
                                 "était attendu, limites de l’étude (échantillon, non-réponses, biais), sans "
                                 "inventer de référence");
  else if (contient({"conclusion"}))
    description = QStringLiteral("la conclusion : rappel de l'objectif, réponse à la question de recherche avec les "
                                 "résultats clés, limites, perspectives");
  else if (contient({"recommandation"}))
    description = QStringLiteral("les recommandations : propositions concrètes et réalistes, chacune appuyée sur un "
                                 "résultat chiffré du rapport, adressées aux acteurs concernés");
  else if (contient({"resultat", "résultat"}))
    description = citeResultats
                      ? QStringLiteral("la présentation des résultats : commente les tableaux et figures de cette "
                                       "partie dans leur ordre, en citant leurs chiffres exacts et leurs tests, sans "
                                       "les recopier en entier")
                      : QStringLiteral("la présentation des résultats : aucun tableau n’est encore inséré dans cette "
                                       "partie ; appuie-toi sur les chiffres du contexte et signale entre crochets "
                                       "les tableaux à insérer");
  else
    description = citeResultats
                      ? QStringLiteral("le texte de cette partie, en commentant les tableaux et figures qui y sont "
                                       "insérés")
                      : QStringLiteral("le texte de cette partie, cohérent avec le reste du document");
  return QStringLiteral("Écris la partie « ") + titre + QStringLiteral(" » de ") + genre + QStringLiteral(" : ") +
         description +
         QStringLiteral(". Elle doit s’accorder avec les autres parties du document données dans le contexte, sans "
                        "les répéter. Longueur : celle qu’on attend de cette partie dans un travail scientifique.");
}

// Turns each block into one entry, drops the blank entries, then joins the rest with line breaks.
// Paragraphs flagged as notes are left out, but the note under a table is kept with it.
QString texteDesBlocs(const std::vector<Bloc>& blocs) {
  QStringList entrees;
  for (const Bloc& bloc : blocs) {
    if (const auto* t = std::get_if<BlocTitre>(&bloc)) {
      // This leading line break, added to the one from the join, makes the blank line before a
      // heading. The final trim removes it when the heading comes first.
      entrees << QLatin1Char('\n') + t->texte;
    } else if (const auto* p = std::get_if<BlocTexte>(&bloc)) {
      if (!p->note) entrees << p->texte;
    } else if (const auto* tab = std::get_if<BlocTableau>(&bloc)) {
      QStringList lignes;
      if (!tab->titre.isEmpty()) lignes << tab->titre;
      // The header row is written even when the table has no title. Rows are joined with the same
      // separator, so that cells line up with their headers by position.
      lignes << tab->entetes.join(QStringLiteral(" | "));
      for (const QStringList& l : tab->lignes) lignes << l.join(QStringLiteral(" | "));
      if (!tab->note.isEmpty()) lignes << tab->note;
      entrees << lignes.join(QLatin1Char('\n'));
    } else if (const auto* f = std::get_if<BlocFigure>(&bloc)) {
      entrees << QStringLiteral("Figure : ") + f->titre;
    }
  }
  // Filtering happens before the join so that an empty paragraph or heading does not leave a gap
  // of blank lines.
  QStringList gardees;
  for (const QString& e : entrees)
    if (!e.trimmed().isEmpty()) gardees << e;
  return gardees.join(QLatin1Char('\n')).trimmed();
}

// Gathers the facts in a fixed order, from the general to the detailed, separated by blank lines.
// Only the project name is written unconditionally; the other blocks appear when the file holds
// something for them.
QString faitsDuProjet(FichierProjet& fichier, const QString& nomProjet) {
  QStringList blocs{QStringLiteral("Projet : ") + nomProjet};
  const QString genre = fichier.info(QStringLiteral("genre_etude")).value_or(QString());
  if (!genre.isEmpty()) blocs << QStringLiteral("Genre d'étude : ") + genre;
  if (const std::optional<Questionnaire> q = fichier.questionnaire()) {
    const QString titre = premier(q->titre);
    if (!titre.isEmpty()) blocs << QStringLiteral("Titre du questionnaire : ") + titre;
    const QString intro = premier(q->introduction);
    if (!intro.isEmpty()) blocs << QStringLiteral("Présentation du questionnaire : ") + intro;
    blocs << blocQuestionnaire(*q);
  }
  if (const QString p = blocPlan(fichier); !p.isEmpty()) blocs << p;
  if (const QString c = blocCollecte(fichier.repondants()); !c.isEmpty()) blocs << c;
  return blocs.join(QStringLiteral("\n\n"));
}

// Blocks until the user answers. Any way of closing the dialogue other than accepting it gives
// false, so the caller keeps the text as it is.
bool remplacerTexte(QWidget* parent) {
  auto* texte = new TmTexte(texteIu("L'IA part de votre texte comme brouillon et le remplace par sa version. Vous "
                                    "pourrez revenir au texte d'avant.",
                                    "The AI starts from your text as a draft and replaces it with its version. You "
                                    "can go back to the previous text."),
                            TmTypo::corps, TmCouleur::onSurfaceVariant);
  TmDialogue dialogue(texteIu("Remplacer le texte ?", "Replace the text?"), texte, parent);
  dialogue.setObjectName(QStringLiteral("dialogue-remplacer"));
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  // The dialogue is captured by reference, which holds because it lives on this stack frame until
  // exec returns. The buttons must not be triggered after that.
  annuler->setAction([&dialogue] { dialogue.reject(); });
  auto* remplacer = new TmBouton(texteIu("Remplacer", "Replace"), TmGenreBouton::principal);
  remplacer->setObjectName(QStringLiteral("remplacer"));
  remplacer->setAction([&dialogue] { dialogue.accept(); });
  dialogue.setActions({annuler, remplacer});
  return dialogue.exec() == QDialog::Accepted;
}

// The instruction itself stays in French; langue only sets the language of the answer and is
// inserted as given. It asks for a duration based on the number of questions, which
// resumeQuestionnaire gives on its first line.
QString consignePresentation(const QString& langue) {
  return QStringLiteral(
             "Écris le texte de présentation du questionnaire, lu ou montré à la personne interrogée avant les "
             "questions : qui mène l'enquête (si le nom n'est pas dans le contexte, écris [nom de l'organisme]), le "
             "but de l'étude, la durée approximative (d'après le nombre de questions), la confidentialité et "
             "l'anonymat des réponses, le caractère volontaire. Ton simple et chaleureux, en s'adressant à la "
             "personne (vous), 60 à 120 mots, un ou deux paragraphes. Langue : ") +
         langue + QLatin1Char('.');
}

// The text has to end with the question because the respondent answers it with Oui or Non.
QString consigneConsentement(const QString& langue) {
  return QStringLiteral(
             "Écris la formule de consentement du questionnaire : une ou deux phrases qui demandent à la personne si "
             "elle accepte de répondre, en rappelant qu'elle peut refuser ou s'arrêter à tout moment. La personne y "
             "répondra par Oui ou Non : finis par la question. Langue : ") +
         langue + QLatin1Char('.');
}

// Unlike the outline in faitsDuProjet, texts are read in the requested language and question types
// are left out.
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
      // Skips the question without leaving the loops, so the titles of later sections are still
      // listed after question 120. The first line gives the full count, so the AI can tell that
      // the list is shortened.
      if (++j > 120) continue;
      lignes << QStringLiteral("Q%1. ").arg(j) + modele::lireTexte(question.texte, langue).trimmed();
    }
  }
  return lignes.join(QLatin1Char('\n'));
}

// The passage and its companions are put in French quotation marks to set quoted words apart from
// the labels. The theme and the definition are left out when empty, whereas project, code,
// document and passage are written in any case.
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
    // Takes the first 12 in the order received, so the caller's order decides which passages are
    // kept.
    for (qsizetype i = 0; i < autresPassages.size() && i < 12; ++i) autres << cite(autresPassages[i]);
    blocs << QStringLiteral("Autres passages du même code :\n") + autres.join(QLatin1Char('\n'));
  }
  return blocs.join(QStringLiteral("\n\n"));
}

// The strings are taken by value because the coroutine outlives the call that starts it, and
// references to a caller's temporaries would dangle after the wait. The service is held by
// reference and must stay alive until the task ends. An error thrown while waiting for the answer
// passes on to whoever awaits this task.
QCoro::Task<QString> redigerAvecIa(ServiceIa& ia, QString texteActuel, QString consigne, QString contexte,
                                   std::optional<QString> projetId, bool tableaux) {
  QString message = consigne;
  // A blank draft adds nothing to the message, so the AI then writes from the instruction and
  // context alone.
  const QString brouillon = texteActuel.trimmed();
  if (!brouillon.isEmpty())
    message += QStringLiteral("\n\nBrouillon de la personne (garde ses idées et son style, améliore-le) :\n") + brouillon;
  // Only the context is cut; the instruction and the draft go whole. A context of 70000 characters
  // keeps its first 60000 and gains the ellipsis, so facts placed last are the ones lost.
  if (contexte.size() > longueurContexte) contexte = contexte.left(longueurContexte) + QStringLiteral("…");
  QList<MessageIa> messages{MessageIa{.personne = true, .pieces = {PieceIa::deTexte(message)}}};
  const ReponseIa reponse = co_await ia.demander(std::move(messages), TacheIa::redaction, projetId, contexte);
  const QString texte = markdown::texteRedige(reponse.texte, tableaux);
  // Tested after the Markdown has been cleaned, so an answer that comes down to nothing also fails
  // instead of replacing the user's text with a blank.
  if (texte.trimmed().isEmpty()) throw ErreurIa(RefusIa::indisponible);
  co_return texte;
}

}  // namespace tessamuro::redaction_ia
