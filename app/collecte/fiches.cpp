/*
 * Turns stored interviews into readable, searchable records, and corrects single answers.
 * lireFiches reopens each interview through a Carnet, renders its asked questions as text and
 * hands the lines to FicheEntretien, whose constructor folds them, with the number, interviewer
 * and notes, into a list of words. Searches pass through the same folding and splitting, so both
 * sides compare alike. corrigerReponse changes one answer and writes it together with a log entry
 * holding the readable text before and after.
 */
#include "collecte/fiches.h"

#include "collecte/carnet.h"
#include "projet/erreur_projet.h"

#include <QRegularExpression>

#include <algorithm>

namespace tessamuro {

namespace {

// What separates words: every run of code points that are neither letters
// nor digits, in Unicode terms (so "é", "ø" or "٣" stay inside words).
const QRegularExpression& separateurs() {
  // Built at the first call and then shared, as each record and each search splits text with it.
  static const QRegularExpression motif(QStringLiteral("[^\\p{L}\\p{N}]+"),
                                        QRegularExpression::UseUnicodePropertiesOption);
  return motif;
}

// Expects text that is already folded. Empty parts must be skipped: each word starts with an empty
// string, so one empty search word would match any record that has words.
QStringList motsPlies(const QString& plie) { return plie.split(separateurs(), Qt::SkipEmptyParts); }

// Whether some search word begins some word of `mots`.
bool unCommence(const QStringList& recherche, const QStringList& mots) {
  return std::ranges::any_of(recherche, [&](const QString& cherche) {
    return std::ranges::any_of(mots, [&](const QString& mot) { return mot.startsWith(cherche); });
  });
}

// The label of the proposed answer whose code is the value's text, else the
// value's text itself.
QString libelle(const Question& question, const Json& valeur, const QString& langue) {
  if (valeur.is_null()) return {};
  // The text form lets a number match its code: a stored 3.0 becomes "3" and finds the answer
  // coded "3".
  const QString code = entretien::enTexte(valeur);
  for (const ReponseProposee& r : question.reponses)
    if (r.code == code) return modele::lireTexte(r.libelle, langue);
  return code;
}

// A value is rendered by its question's type only when its JSON shape fits; a multiple choice
// holding a plain text, for example, falls through to the last line and is shown as that text.
QString texteDe(const Question& question, const Json& valeur, const QString& langue) {
  const QString& type = question.type;
  if (valeur.is_null()) return {};
  if (type == QLatin1String("photo") || type == QLatin1String("audio") || type == QLatin1String("signature"))
    return {};
  if ((type == QLatin1String("choix_unique") || type == QLatin1String("echelle")) && !question.reponses.empty())
    return libelle(question, valeur, langue);
  if (type == QLatin1String("choix_multiple") && valeur.is_array()) {
    QStringList morceaux;
    for (const Json& v : valeur) morceaux << libelle(question, v, langue);
    return morceaux.join(QStringLiteral(", "));
  }
  if (type == QLatin1String("classement") && valeur.is_array()) {
    QStringList morceaux;
    // Ranks come from the position in the list: codes b, a labelled "Bois" and "Argile" give "1.
    // Bois, 2. Argile".
    int rang = 0;
    for (const Json& v : valeur) morceaux << QString::number(++rang) + QStringLiteral(". ") + libelle(question, v, langue);
    return morceaux.join(QStringLiteral(", "));
  }
  if (type == QLatin1String("tableau") && valeur.is_object()) {
    QStringList morceaux;
    // Walking the question's rows rather than the map keeps the questionnaire's order and leaves
    // out keys that match no row. The cell's code is looked up among the question's proposed
    // answers, which serve as the columns.
    for (const ReponseProposee& ligne : question.lignes) {
      const auto v = valeur.find(json_souple::utf8(ligne.code));
      if (v == valeur.end() || v->is_null()) continue;
      morceaux << modele::lireTexte(ligne.libelle, langue) + QStringLiteral(" : ") + libelle(question, *v, langue);
    }
    return morceaux.join(QStringLiteral(" ; "));
  }
  if (type == QLatin1String("gps") && valeur.is_object()) {
    // A coordinate that is not found gives an empty text, but the comma between the two stays.
    const auto coordonnee = [&](const char* cle) {
      const Json* c = json_souple::valeur(valeur, cle);
      return c ? entretien::enTexte(*c) : QString();
    };
    return coordonnee("latitude") + QStringLiteral(", ") + coordonnee("longitude");
  }
  return entretien::enTexte(valeur);
}

}  // namespace

// The lines hold pointers into the questionnaire, so the record shares its ownership to keep them
// valid.
FicheEntretien::FicheEntretien(Repondant repondant, std::vector<LigneFiche> lignes, QMap<QString, QString> notes,
                               std::shared_ptr<const Questionnaire> questionnaire)
    : repondant_(std::move(repondant)),
      lignes_(std::move(lignes)),
      notes_(std::move(notes)),
      questionnaire_(std::move(questionnaire)) {
  const QString numero = QString::number(repondant_.numero);
  // Words match by their beginning, so "12" would not find "n12"; entering both forms lets either
  // search succeed.
  QStringList parties{QLatin1Char('n') + numero, numero, repondant_.enqueteur};
  for (const LigneFiche& l : lignes_) parties << l.reponse;
  for (const QString& note : notes_) parties << note;
  texte_ = fiches::plier(parties.join(QStringLiteral(" \n ")));
  mots_ = motsPlies(texte_);
}

bool FicheEntretien::contient(const QString& recherche) const { return contientMots(fiches::motsDe(recherche)); }

// Takes words already folded by motsDe. Each must begin some word of the record, but they may come
// from different answers or notes. An empty list matches every record.
bool FicheEntretien::contientMots(const QStringList& mots) const {
  return std::ranges::all_of(mots, [&](const QString& cherche) {
    return std::ranges::any_of(mots_, [&](const QString& mot) { return mot.startsWith(cherche); });
  });
}

// Looser than contientMots: the first line where one search word matches is enough. Only answers
// are looked at, so a record found through its number or a note may have no extract.
std::optional<LigneFiche> FicheEntretien::extrait(const QString& recherche) const {
  const QStringList mots = fiches::motsDe(recherche);
  if (mots.isEmpty()) return std::nullopt;
  for (const LigneFiche& l : lignes_)
    if (unCommence(mots, fiches::motsDe(l.reponse))) return l;
  return std::nullopt;
}

namespace fiches {

QStringList motsDe(const QString& texte) { return motsPlies(plier(texte)); }

// The "other" text follows the label in brackets, as in "Autre (puits)".
QString reponseLisible(const Entretien& entretien, const Question& question, const QString& langue) {
  QString texte = texteDe(question, entretien.valeur(question), langue);
  const QString autre = entretien.precision(question).trimmed();
  if (!autre.isEmpty()) texte += QStringLiteral(" (") + autre + QLatin1Char(')');
  return texte;
}

std::vector<FicheEntretien> lireFiches(FichierProjet& projet) {
  Carnet carnet(projet, QString());
  if (!carnet.questionnaire()) return {};
  // Every record shares one copy of the questionnaire, which its lines point into.
  const auto questionnaire = std::make_shared<const Questionnaire>(*carnet.questionnaire());
  const std::vector<QuestionPlacee> placees = questionnaire->questionsPlacees();
  std::vector<FicheEntretien> fiches;
  for (const Repondant& r : projet.repondants()) {
    std::optional<EntretienOuvert> ouvert;
    try {
      ouvert.emplace(carnet.reprendre(r.id));
    } catch (const ErreurProjet&) {
      // An interview that cannot be reopened is left out, so that it does not block the rest of
      // the list; other exceptions pass through.
      continue;
    }
    const Entretien& e = ouvert->entretien;
    std::vector<LigneFiche> lignes;
    // These pointers lead into the interview's own questionnaire, which is destroyed with `ouvert`
    // at the end of the turn. The line must therefore take the matching entry of the shared copy,
    // number 1 being index 0.
    for (const QuestionPlacee& posee : e.questionsPosees()) {
      // Running numbers are 1..n over the questionnaire, in the same order
      // in both copies.
      const QuestionPlacee& placee = placees[std::size_t(posee.numero - 1)];
      lignes.push_back({placee, reponseLisible(e, *posee.question, e.langue()), e.valeur(*posee.question)});
    }
    fiches.emplace_back(ouvert->repondant, std::move(lignes), std::move(ouvert->notes), questionnaire);
  }
  return fiches;
}

void corrigerReponse(FichierProjet& projet, const QString& question, const QString& repondant, const Json& valeur) {
  // No device: the rewritten answer rows belong to no device.
  Carnet carnet(projet, QString());
  EntretienOuvert ouvert = carnet.reprendre(repondant);
  Entretien& e = ouvert.entretien;
  const Question* cible = nullptr;
  for (const QuestionPlacee& p : e.questionnaire().questionsPlacees())
    if (p.question->id == question) {
      // Points into the questionnaire held by `ouvert`, not into the temporary list, so it stays
      // valid after the loop.
      cible = p.question;
      break;
    }
  if (!cible)
    throw ErreurProjet(RaisonErreurProjet::introuvable, QStringLiteral("Cette question n'existe plus."));
  // Must be read before repondre, which replaces the answer and may also drop the "other" text;
  // the log then shows both changes.
  const QString avant = reponseLisible(e, *cible, e.langue());
  e.repondre(*cible, valeur);
  const QString apres = reponseLisible(e, *cible, e.langue());
  // One transaction: a correction never lands without its log entry, nor
  // the entry without the correction.
  projet.transaction([&] {
    // `e` refers to the interview inside `ouvert`, so this writes the answer just changed.
    carnet.ecrire(ouvert, *cible);
    projet.inscrireAction(QStringLiteral("reponse_corrigee"),
                          Json{{"repondant", json_souple::utf8(repondant)},
                               {"question", json_souple::utf8(question)},
                               {"avant", json_souple::utf8(avant)},
                               {"apres", json_souple::utf8(apres)}});
  });
}

}  // namespace fiches

}  // namespace tessamuro
