/*
 * Answers, from a role, a mode and a few values handed in, which steps a project page shows, what
 * the role is allowed to do there and what the status lines say. The functions are free and keep
 * no state. The step numbers double as indexes into the list built by toutesEtapes, so the order
 * of that list and the constants have to stay in agreement. Roles are compared as literal strings,
 * and the status functions check for a missing object before they read it.
 */
#include "features/projet/etapes_projet.h"

#include "donnees/tableau.h"
#include "echantillon/echantillon_textes.h"
#include "echantillon/plan.h"
#include "features/rapport/rapport_blocs.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "resultats/rapport.h"

#include <cmath>

namespace tessamuro::etapes_projet {

namespace {

const QString separateur = QStringLiteral(" · ");

// A decimal number of the interface language with at most three decimals,
// trailing zeros dropped: 3.5 gives "3,5" in French, 5 gives "5".
QString decimal(double valeur) {
  // Rounding comes first, then a fixed three-decimal text is trimmed: 3.5 becomes "3,500" and then
  // "3,5", while 5 becomes "5,000", then "5," and finally "5".
  const QLocale locale = localeIu();
  QString texte = locale.toString(std::round(valeur * 1000) / 1000, 'f', 3);
  const QString virgule = locale.decimalPoint();
  // The trimming is tied to the decimal separator, because without one the loop would eat the
  // zeros of a whole number such as 500.
  if (texte.contains(virgule)) {
    while (texte.endsWith(QLatin1Char('0'))) texte.chop(1);
    if (texte.endsWith(virgule)) texte.chop(virgule.size());
  }
  // A small negative such as -0.0001 rounds to negative zero, and its trimmed text can be "-0";
  // the sign is dropped here.
  return texte == locale.negativeSign() + QLatin1Char('0') ? QStringLiteral("0") : texte;
}

}  // namespace

QList<Etape> toutesEtapes() {
  // The position of each entry is its step number. guide_projet.cpp also looks names up by that
  // index, so a step inserted in the middle shifts the ones after it.
  return {
      {{QStringLiteral("edit_note"), texteIu("Questionnaire", "Questionnaire")},
       texteIu("Rédiger, mettre en forme, imprimer ou publier en ligne", "Write, format, print or publish online")},
      {{QStringLiteral("sensors"), texteIu("Collecte", "Collection")},
       texteIu("Sur le terrain, hors ligne, en ligne ou sur papier", "In the field, offline, online or on paper")},
      {{QStringLiteral("table_rows"), texteIu("Données", "Data")},
       texteIu("Nettoyer, recoder, transcrire, importer", "Clean, recode, transcribe, import")},
      {{QStringLiteral("query_stats"), texteIu("Analyse", "Analysis")},
       texteIu("Tris, croisements, tests et codage qualitatif", "Frequencies, cross-tabs, tests and qualitative coding")},
      {{QStringLiteral("description"), texteIu("Rapport", "Report")},
       texteIu("Graphiques, tableaux et rapport prêts à partager", "Charts, tables and a report ready to share")},
  };
}

QList<Etape> etapes(bool questionnaireSeul) {
  QList<Etape> toutes = toutesEtapes();
  // The questionnaire is the first entry, so cutting the list to one element leaves it alone.
  if (questionnaireSeul) toutes.resize(1);
  return toutes;
}

QList<int> etapesPermises(bool questionnaireSeul, const QString& role) {
  // The mode is tested before the role: a standalone questionnaire has this single step whoever
  // opens it.
  if (questionnaireSeul) return {questionnaire};
  if (role == QLatin1String("enqueteur")) return {collecte};
  if (role == QLatin1String("lecteur")) return {donnees, analyse, rapport};
  if (role == QLatin1String("gestionnaire")) return {collecte, donnees, analyse};
  // Owner, analyst and the empty role match none of the tests above and get the five steps.
  return {questionnaire, collecte, donnees, analyse, rapport};
}

int etapeAdmise(int etape, const QList<int>& permises) {
  // An empty list lets the step through unchanged, which also keeps first() from being called on
  // an empty list.
  if (permises.contains(etape) || permises.isEmpty()) return etape;
  return permises.first();
}

int positionDe(int etape, const QList<int>& permises) {
  const qsizetype i = permises.indexOf(etape);
  // indexOf gives -1 for a step that is not in the list. With {2, 3, 4}, step 3 is at position 1
  // and step 0 falls back to position 0.
  return i < 0 ? 0 : int(i);
}

bool peutExporter(const QString& role) { return role != QLatin1String("lecteur"); }

bool proprietaire(const QString& role) { return role.isEmpty() || role == QLatin1String("proprietaire"); }

// Wider than modifie: a "gestionnaire" prepares the collection but does not change the
// questionnaire.
bool prepareCollecte(const QString& role) {
  return role != QLatin1String("enqueteur") && role != QLatin1String("lecteur");
}

bool modifie(const QString& role) { return proprietaire(role) || role == QLatin1String("analyste"); }

QString etatDesDonnees(const Tableau* tableau, const QString& defaut) {
  if (!tableau || tableau->variables().isEmpty()) return defaut;
  return AppLocalizations::of().donneesEtat(qint64(tableau->lignes().size()), tableau->variables().size());
}

QString etatDeLAnalyse(const Tableau* tableau, qsizetype lignes, qsizetype filtres, const QString& defaut) {
  if (!tableau || tableau->variables().isEmpty()) return defaut;
  // The row count comes from the caller, since the table itself does not tell how many rows the
  // filters keep.
  return AppLocalizations::of().analyseEtat(lignes, filtres);
}

QString etatDuRapport(const Rapport* rapport, const QString& defaut) {
  if (!rapport) return defaut;
  const AppLocalizations& m = AppLocalizations::of();
  const qsizetype n = rapport->inseres().size();
  const QString inseres = n == 0 ? texteIu("aucun résultat inséré", "no result inserted")
                                 : texteCompteIu(n, "1 résultat inséré", " résultats insérés", "1 result inserted",
                                                 " results inserted");
  return texteIu("Modèle : ", "Template: ") + rapport_blocs::nomModele(m, rapport->modele) + separateur + inseres;
}

QString etatDuCodage(qsizetype documents, qsizetype passages) {
  return AppLocalizations::of().codageEtat(documents, passages);
}

QString etatSynchro(bool enCours, const std::optional<QDateTime>& derniere) {
  // A running synchronisation wins over the date of the last one.
  if (enCours) return texteIu("Synchronisation en cours", "Synchronising");
  if (!derniere) return texteIu("Pas encore synchronisé", "Not synchronised yet");
  return texteIu("Synchronisé le ", "Synchronised on ") + jourHeureIu(*derniere);
}

QString etatDeLaCollecte(int versionPubliee, int reponsesAttendues) {
  if (versionPubliee < 1) return {};
  QString texte = QStringLiteral("Questionnaire version ") + QString::number(versionPubliee);
  // An expected count of zero or less adds nothing; version 3 with 200 expected gives
  // "Questionnaire version 3 · 200 réponses attendues" in French.
  if (reponsesAttendues > 0)
    texte += separateur + QString::number(reponsesAttendues) +
             texteIu(" réponses attendues", " responses expected");
  return texte;
}

QString resumePlan(const PlanEchantillon* plan) {
  // Past this test the technique can be dereferenced, which the lines below do without checking
  // again.
  if (!plan || !plan->technique)
    return texteIu("Aucun plan d'échantillonnage : définissez qui interroger et combien.",
                   "No sampling plan: define whom to interview and how many.");
  QStringList parties{echantillon_textes::nomTechnique(*plan->technique)};
  if (plan->taille) parties << QString::number(*plan->taille) + texteIu(" personnes", " people");
  // The margin is held as a fraction: 0.05 is multiplied by 100 and shown as "± 5 %" in French. It
  // is left out for techniques that are not probabilistic.
  if (plan::probabiliste(*plan->technique))
    parties << texteIu("marge ± ", "margin ± ") + decimal(plan->marge * 100) + texteIu(" %", "%");
  if (!plan->strates.isEmpty())
    parties << QString::number(plan->strates.size()) + texteIu(" strates", " strata");
  return parties.join(separateur);
}

}  // namespace tessamuro::etapes_projet
