/*
 * Derives the guidance of the simple layouts from one EtatSimple value: the next step to propose,
 * the tasks, the overview figures and the route of steps. The public functions are independent of
 * each other and can be called in any order. They share the small helpers at the top, which turn a
 * missing collection or editor into zeros, and the role rules of etapes_projet. Since a zero may
 * therefore mean "not read", the rules that must tell the difference also look at collecte or
 * collecteEnLecture.
 */
#include "features/projet/guide_projet.h"

#include "features/projet/etapes_projet.h"
#include "l10n/texte_iu.h"

#include <algorithm>

namespace tessamuro::projet_simple {

namespace ep = etapes_projet;

namespace {

const QString separateur = QStringLiteral(" · ");

QString nombre(qint64 n) { return QString::number(n); }

// The figures of the last reading of the collection; zero without one.
struct Figures {
  // The order of these fields matters, because figures fills them by position.
  qint64 recues = 0;
  qint64 attendues = 0;
  qint64 aujourdhui = 0;
  qint64 durees = 0;
  qint64 sansGps = 0;
  qint64 brouillons = 0;
};

Figures figures(const EtatSimple& e) {
  // Without a collection the figures are zeros, so callers can add and compare them without a test
  // of their own.
  if (!e.collecte) return {};
  const Suivi& s = e.collecte->suivi;
  // Positional initialisation: a field added to or moved in Figures needs the same change here, as
  // the types alike would let a swap compile.
  return {s.recues, s.attendues, s.aujourdhui, s.dureesAtypiques, s.mobilesSansPosition, s.brouillons.size()};
}

bool permise(const EtatSimple& e, int etape) { return e.permises.contains(etape); }

// An absent editor counts as no question, the same as an empty questionnaire.
int questions(const EtatSimple& e) { return e.editeur ? e.editeur->questions : 0; }

// value() gives a default entry for a number outside the list, so a wrong step yields an empty
// label instead of an invalid access.
QString libelleEtape(int etape) { return ep::toutesEtapes().value(etape).destination.nom; }

}  // namespace

Commande allerA(int etape) {
  // Relies on the five step commands being consecutive and in step order in Commande. Step 3 gives
  // allerAnalyse; an out-of-range 7 is clamped to 4 and gives allerRapport.
  return static_cast<Commande>(int(Commande::allerQuestionnaire) + std::clamp(etape, 0, ep::rapport));
}

std::optional<int> etapeDe(Commande commande) {
  const int i = int(commande) - int(Commande::allerQuestionnaire);
  // The inverse of allerA, resting on the same order of Commande. The command publier comes right
  // after the step commands, at distance 5, and so has no step.
  if (i < 0 || i > ep::rapport) return std::nullopt;
  return i;
}

TmDestination destinationMobile(DestMobile d) {
  switch (d) {
    case DestMobile::resume:
      return {QStringLiteral("space_dashboard"), texteIu("Résumé", "Summary")};
    case DestMobile::questions:
      return {QStringLiteral("edit_note"), QStringLiteral("Questions")};
    case DestMobile::collecte:
      return {QStringLiteral("assignment"), texteIu("Collecte", "Collection")};
    case DestMobile::resultats:
      return {QStringLiteral("query_stats"), texteIu("Résultats", "Results")};
    case DestMobile::rapport:
      // The report is returned after the switch, which leaves no path without a value. With no
      // default label, the compiler can still warn about an enumerator that is not handled.
      break;
  }
  return {QStringLiteral("description"), texteIu("Rapport", "Report")};
}

bool regleEnLigne(const EtatSimple& e) {
  // The "gestionnaire" is named apart because modifie covers just the owner, the empty role and
  // the analyst.
  return e.enLignePossible && (ep::modifie(e.role) || e.role == QLatin1String("gestionnaire"));
}

bool questionnaireFait(const EtatSimple& e) {
  // With version 2 published and version 3 in the editor the questionnaire is not done. When there
  // is no editor to compare with, having been published is enough.
  return e.versionPubliee >= 1 && (!e.editeur || e.editeur->version <= e.versionPubliee);
}

qint64 aVerifier(const EtatSimple& e) {
  // taches and chiffresEnsemble form the same sum from their own figures, so a change in what
  // counts as "to check" has to be made there too.
  const Figures f = figures(e);
  return f.durees + f.sansGps;
}

// --- Next step -----------------------------------------------------------------------------------

Suggestion prochaineEtape(const EtatSimple& e) {
  const bool modifie = ep::modifie(e.role);
  // The order of the tests is the order of the survey, and the first match returns. Roles that may
  // not change the questionnaire skip both questionnaire rules, even where they can see that step.
  if (permise(e, ep::questionnaire) && modifie && questions(e) == 0) {
    const QString titre = texteIu("Rédiger le questionnaire", "Write the questionnaire");
    return {titre,
            texteIu("Commencez de zéro, partez d'un modèle ou importez un XLSForm.",
                    "Start from scratch, from a template or import an XLSForm."),
            titre, ep::questionnaire};
  }
  // Reached by an editing role once there is at least one question, so an empty questionnaire is
  // never proposed for publication.
  if (permise(e, ep::questionnaire) && modifie && e.versionPubliee == 0)
    return {texteIu("Publier le questionnaire", "Publish the questionnaire"),
            texteIu("La collecte commence dès que le questionnaire est publié.",
                    "Data collection starts as soon as the questionnaire is published."),
            texteIu("Continuer", "Continue"), ep::questionnaire};
  const Figures f = figures(e);
  // Negative when more responses came in than expected, or when no target is set: 10 received with
  // none expected gives -10, which the test below treats as nothing left to collect.
  const qint64 reste = f.attendues - f.recues;
  // Collection stays the proposal while nothing has come in, while the target is not reached, or
  // when the role has no analysis step to go on to. With 150 of 200 received, 50 remain and this
  // applies; at 200 of 200 a role with analysis moves on. An unread collection skips the rule, as
  // its zeros would look like a collection not yet started.
  if (permise(e, ep::collecte) && e.collecte && (f.recues == 0 || reste > 0 || !permise(e, ep::analyse))) {
    Suggestion s;
    s.etape = ep::collecte;
    s.bouton = texteIu("Continuer la collecte", "Continue data collection");
    // Returns before the wording below, which would otherwise speak of zero responses received.
    if (f.recues == 0) {
      s.titre = texteIu("Commencer la collecte", "Start data collection");
      s.detail = texteIu("Aucune réponse pour l'instant. Commencez un entretien ou partagez le lien en ligne.",
                         "No responses yet. Start an interview or share the online link.");
      return s;
    }
    // Nothing left to collect can be seen here only by a role without the analysis step, since the
    // others have already passed on to the analysis rule.
    if (reste < 1) s.titre = texteIu("Poursuivre la collecte", "Keep collecting");
    else if (reste == 1)
      s.titre = texteIu("Terminer la collecte : encore 1 réponse", "Finish data collection: 1 more response");
    else
      s.titre = texteIu("Terminer la collecte : encore ", "Finish data collection: ") + nombre(reste) +
                texteIu(" réponses", " more responses");
    s.detail = texteCompteIu(f.recues, "1 réponse reçue", " réponses reçues", "1 response received",
                             " responses received") +
               texteIu(", dont ", ", ") + nombre(f.aujourdhui) + texteIu(" aujourd'hui.", " of them today.");
    return s;
  }
  if (permise(e, ep::analyse)) {
    const QString titre = texteIu("Analyser les résultats", "Analyse the results");
    // Stays empty when the collection is neither read nor being read, so that no count is shown
    // for it.
    std::optional<QString> detail;
    if (e.collecte)
      detail = texteCompteIu(f.recues, "1 réponse est prête pour l'analyse.", " réponses sont prêtes pour l'analyse.",
                             "1 response is ready for analysis.", " responses are ready for analysis.");
    else if (e.collecteEnLecture)
      detail = texteIu("Lecture de la collecte…", "Reading the collection…");
    return {titre, detail, titre, ep::analyse};
  }
  // Last resort, for example for an interviewer whose collection is not read yet: the first
  // permitted step is proposed under its own name. The empty list is tested first because first()
  // needs an element.
  const int premiere = e.permises.isEmpty() ? ep::questionnaire : e.permises.first();
  return {libelleEtape(premiere), std::nullopt, texteIu("Continuer", "Continue"), premiere};
}

// --- To do -----------------------------------------------------------------------------------------

QList<Tache> taches(const EtatSimple& e) {
  // The tasks are appended from the most pressing kind to the least: attention, then advice, then
  // later. The order of the blocks is the order of the list, as nothing sorts it afterwards.
  QList<Tache> r;
  const Figures f = figures(e);
  // A published version above zero is required, because the first publication is proposed by
  // prochaineEtape and would appear twice. Published 2 with 3 in the editor raises the task; 3 and
  // 3 does not.
  if (e.editeur && e.versionPubliee > 0 && e.versionPubliee < e.editeur->version && ep::modifie(e.role))
    r << Tache{texteIu("Publier la nouvelle version du questionnaire", "Publish the new questionnaire version"),
               texteIu("Les enquêteurs utilisent encore la version ", "Interviewers still use version ") +
                   nombre(e.versionPubliee),
               TmGenreTache::attention, Commande::allerQuestionnaire};
  // With 3 durations and 2 missing positions the title counts 5 interviews and the detail reads "3
  // durées · 2 sans position GPS" in French. A count of zero is left out of the detail.
  if (e.collecte && f.durees + f.sansGps > 0) {
    QStringList parties;
    if (f.durees > 0) parties << texteCompteIu(f.durees, "1 durée", " durées", "1 duration", " durations");
    if (f.sansGps > 0)
      parties << texteCompteIu(f.sansGps, "1 sans position GPS", " sans position GPS", "1 without GPS position",
                               " without GPS position");
    // The interview checks where the role runs them; otherwise the filled
    // questionnaires, where each interview can be read.
    const bool controle = ep::prepareCollecte(e.role);
    r << Tache{texteCompteIu(f.durees + f.sansGps, "1 entretien à vérifier", " entretiens à vérifier",
                             "1 interview to check", " interviews to check"),
               parties.join(separateur), TmGenreTache::attention, controle ? Commande::qualite : Commande::fiches};
  }
  // The task leads to the collection step, so it is offered only to roles that can open it.
  if (e.collecte && f.brouillons > 0 && permise(e, ep::collecte))
    r << Tache{texteCompteIu(f.brouillons, "1 entretien interrompu à reprendre", " entretiens interrompus à reprendre",
                             "1 interrupted interview to resume", " interrupted interviews to resume"),
               std::nullopt, TmGenreTache::attention, Commande::allerCollecte};
  if (e.editeur && e.editeur->points > 0 && permise(e, ep::questionnaire))
    r << Tache{texteCompteIu(e.editeur->points, "1 point à revoir", " points à revoir", "1 point to review",
                             " points to review"),
               texteIu("Dans le questionnaire, avant de publier", "In the questionnaire, before publishing"),
               TmGenreTache::conseil, Commande::allerQuestionnaire};
  // Limited to the roles that prepare the collection; a plan without a technique counts as not
  // defined.
  if (ep::prepareCollecte(e.role) && !e.planDefini)
    r << Tache{texteIu("Définir le plan d'échantillonnage", "Define the sampling plan"),
               texteIu("Qui interroger, combien, quotas", "Who to interview, how many, quotas"), TmGenreTache::conseil,
               Commande::echantillon};
  // Concerns the first synchronisation only: once a date is known the task disappears, however old
  // that date is.
  if (e.synchronisable && !e.derniereSynchro)
    r << Tache{texteIu("Synchroniser l'enquête", "Sync the survey"),
               texteIu("Pour recevoir les réponses des autres appareils", "To receive responses from other devices"),
               TmGenreTache::conseil, Commande::synchroniser};
  if (ep::proprietaire(e.role) && !e.protege)
    r << Tache{texteIu("Protéger le fichier par un mot de passe", "Protect the file with a password"),
               texteIu("Avant les vraies réponses", "Before real responses come in"), TmGenreTache::plusTard,
               Commande::proteger};
  return r;
}

// --- Figures ----------------------------------------------------------------------------------------

QList<Chiffre> chiffresEnsemble(const EtatSimple& e) {
  const Figures f = figures(e);
  const qint64 verifier = f.durees + f.sansGps;
  // Not yet read: no figure stands for the collection's.
  const auto chiffre = [&e](qint64 n) { return e.collecteEnLecture ? QStringLiteral("…") : nombre(n); };
  // The first three figures come from the collection and show an ellipsis during its reading,
  // whereas the question count comes from the editor and is shown at once. The suffix needs a
  // target of at least 1: 150 of 200 shows "150" with "/ 200".
  return {
      {texteIu("Réponses", "Responses"), chiffre(f.recues),
       f.attendues >= 1 ? std::optional(QStringLiteral("/ ") + nombre(f.attendues)) : std::nullopt, false},
      {texteIu("Aujourd'hui", "Today"), chiffre(f.aujourdhui), std::nullopt, false},
      {texteIu("À vérifier", "To check"), chiffre(verifier), std::nullopt, verifier > 0},
      {QStringLiteral("Questions"), nombre(questions(e)), std::nullopt, false},
  };
}

// --- Route of steps -----------------------------------------------------------------------------------

QList<EtapeRoute> parcours(const EtatSimple& e) {
  // A step still to come has no mention, so its entry carries no status word.
  const auto mention = [](TmEtatEtape etat) -> std::optional<QString> {
    switch (etat) {
      case TmEtatEtape::faite:
        return texteIu("Fait", "Done");
      case TmEtatEtape::enCours:
        return texteIu("En cours", "In progress");
      case TmEtatEtape::aVenir:
        break;
    }
    return std::nullopt;
  };
  // Builds an entry from the name and icon of the mobile destination, so the route and the mobile
  // navigation stay alike.
  const auto entree = [&](DestMobile d, TmEtatEtape etat, const QString& detail) {
    const TmDestination dest = destinationMobile(d);
    return EtapeRoute{dest.nom, dest.icone, etat, detail, mention(etat), d};
  };
  QList<EtapeRoute> r;
  const Figures f = figures(e);
  if (permise(e, ep::questionnaire)) {
    const int q = questions(e);
    // Done is tested before the question count, so a published questionnaire without an editor is
    // done although its count reads zero.
    const TmEtatEtape etat = questionnaireFait(e) ? TmEtatEtape::faite
                             : q >= 1             ? TmEtatEtape::enCours
                                                  : TmEtatEtape::aVenir;
    const QString detail = q == 0   ? texteIu("Aucune question pour l'instant", "No questions yet")
                           : q == 1 ? QStringLiteral("1 question")
                                    : nombre(q) + QStringLiteral(" questions");
    EtapeRoute questionnaire = entree(DestMobile::questions, etat, detail);
    // The mobile destination is labelled "Questions"; the route names the step itself, so the
    // title is replaced after the entry is built.
    questionnaire.titre = QStringLiteral("Questionnaire");
    r << questionnaire;
  }
  if (permise(e, ep::collecte)) {
    // The target must be at least 1 to call the collection done; otherwise 0 received of 0
    // expected would pass as complete.
    const TmEtatEtape etat = f.attendues >= 1 && f.recues >= f.attendues ? TmEtatEtape::faite
                             : f.recues >= 1                             ? TmEtatEtape::enCours
                                                                         : TmEtatEtape::aVenir;
    QString detail;
    // Tested first because the figures are zeros during the reading and would give "no responses
    // yet".
    if (e.collecteEnLecture)
      detail = texteIu("Lecture de la collecte…", "Reading the collection…");
    else if (f.attendues < 1)
      detail = f.recues == 0 ? texteIu("Pas encore de réponse", "No responses yet")
                             : texteCompteIu(f.recues, "1 réponse", " réponses", "1 response", " responses");
    else
      detail = texteIu("%1 réponses sur %2", "%1 of %2 responses").arg(f.recues).arg(f.attendues);
    r << entree(DestMobile::collecte, etat, detail);
  }
  // Data and analysis share one entry, so either permission is enough. Its state stays "to come",
  // as no figure here tells how far the analysis has gone.
  if (permise(e, ep::donnees) || permise(e, ep::analyse))
    r << entree(DestMobile::resultats, TmEtatEtape::aVenir,
                texteIu("Décrire, comparer et croiser les réponses", "Describe, compare and cross responses"));
  if (permise(e, ep::rapport))
    r << entree(DestMobile::rapport, TmEtatEtape::aVenir,
                texteIu("Mémoire ou rapport, en Word et en PDF", "Thesis or report, in Word and PDF"));
  return r;
}

}  // namespace tessamuro::projet_simple
