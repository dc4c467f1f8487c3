/*
 * Turns one snapshot of the project page, an EtatSimple, into the buttons, menu entries, tabs and
 * shortcuts the page may offer. The functions hold no state and run no command: each result is a
 * plain value that names a Commande, and the caller acts on it. Menu entries all come from
 * entree(), so a command has the same icon and label in every menu, while buttons and shortcuts
 * carry their own shorter texts. Visibility depends on the role, on the parts of the state that
 * are present and on the open sub-view. Since optionsEtape() and entreesPlus() can offer the same
 * command, sansRepetition() filters the second list against the first.
 */
#include "features/projet/commandes_projet.h"

#include "features/projet/etapes_projet.h"
#include "features/projet/guide_projet.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"

#include <QSet>

#include <algorithm>

namespace tessamuro::projet_simple {

namespace ep = etapes_projet;

namespace {

// The match is exact, so any other role string counts as more than a reader. The export entries of
// the data, chart and report tabs depend on this test rather than on ep::modifie, which is asked
// separately for editing.
bool lecteur(const EtatSimple& e) { return e.role == QLatin1String("lecteur"); }

// The overview is tested first because it is a flag beside the step number: `etape` may still hold
// a step while the overview is on screen.
bool enEtape(const EtatSimple& e, int etape) { return !e.vueEnsemble && e.etape == etape; }

// The shown tab is the analysis step itself, no sub-view over it.
bool analyseSeule(const EtatSimple& e) { return enEtape(e, ep::analyse) && e.sousVue == SousVue::aucune; }

// Both actionPrincipale() and actionSecondaire() ask this one question. When it holds, publishing
// takes the primary place and the preview moves to the secondary one; otherwise the preview is
// primary and the step has no secondary action. Splitting the condition could show the preview
// twice or not at all.
bool publierPropose(const EtatSimple& e) {
  return questionnaireModifie(e) && !e.questionnaireSeul && ep::modifie(e.role);
}

}  // namespace

// The singular is a whole phrase with its number, while the plural is only the part after the
// number, hence its leading space: 3 gives "3 points à revoir".
QString pointsARevoir(int n) {
  return texteCompteIu(n, "1 point à revoir", " points à revoir", "1 point to review", " points to review");
}

// Without an editor the left operand is false and the pointer is not read. With version 3 in the
// editor and version 2 published the result is true; once both are 3 it is false.
bool questionnaireModifie(const EtatSimple& e) { return e.editeur && e.versionPubliee < e.editeur->version; }

// --- Entries ----------------------------------------------------------------------------------------

Entree entree(Commande c, const EtatSimple& e) {
  // Only the French detail is tested for null, so a command without a detail must pass null for
  // both languages. The divider flag starts false; the list functions set it on the entry they
  // have just added.
  const auto t = [c](const char* icone, const char* fr, const char* en, const char* detailFr, const char* detailEn) {
    return Entree{c, QString::fromUtf8(icone), texteIu(fr, en),
                  detailFr ? texteIu(detailFr, detailEn) : QString(), false};
  };
  // The texts are chosen again at every call, so entries must be rebuilt, not kept, after a change
  // of language.
  switch (c) {
    case Commande::assistance:
      return t("auto_awesome", "Questionnaire avec l'IA", "Questionnaire with AI", "Proposer ou améliorer des questions.",
               "Suggest or improve questions.");
    case Commande::imprimer:
      return t("picture_as_pdf", "PDF à imprimer", "PDF to print", "Une version papier à imprimer.",
               "A paper version to print.");
    case Commande::apercu:
      return t("visibility", "Aperçu", "Preview", "Voir le questionnaire comme la personne interrogée.",
               "See the questionnaire as the respondent will.");
    case Commande::points:
    // Both commands get the same look, but the entry keeps the command it was asked for, so the
    // page can still tell them apart.
    case Commande::pointsBureau: {
      Entree r = t("rule", "", "", "Ce qu'il faut corriger avant de publier.", "What to fix before publishing.");
      // The label depends on a count, so it is filled in after the fixed parts. Without an editor
      // the count is taken as 0.
      r.libelle = pointsARevoir(e.editeur ? e.editeur->points : 0);
      return r;
    }
    case Commande::banque:
      return t("bookmarks_outlined", "Depuis la banque", "From the bank", "Reprendre une question déjà écrite.",
               "Reuse a question already written.");
    case Commande::collecteEnLigne:
      return t("qr_code_2", "Collecte en ligne : lien, code QR et réglages", "Online collection: link, QR code and settings",
               "Un lien et un code QR pour répondre sans l'application.", "A link and QR code to answer without the app.");
    case Commande::echantillon:
      return t("pie_chart_outline", "Plan d'échantillonnage et quotas", "Sampling plan and quotas",
               "Qui interroger, combien de personnes, quotas.", "Who to interview, how many people, quotas.");
    case Commande::qualite:
      return t("fact_check_outlined", "Contrôle des entretiens", "Interview checks",
               "Repérer les entretiens trop courts ou sans position GPS.", "Spot interviews that are too short or without GPS.");
    case Commande::suiviEnqueteurs:
      return t("groups_outlined", "Suivi des enquêteurs", "Interviewer follow-up", "Qui a fait combien d'entretiens.",
               "Who did how many interviews.");
    case Commande::carte:
      return t("map_outlined", "Carte des entretiens", "Interview map", "Où les entretiens ont eu lieu.",
               "Where the interviews took place.");
    case Commande::fiches:
      return t("assignment_outlined", "Questionnaires remplis", "Filled questionnaires", "Relire ou corriger un entretien.",
               "Review or correct an interview.");
    case Commande::papier:
      return t("document_scanner_outlined", "Questionnaire papier", "Paper questionnaire",
               "Saisir des questionnaires remplis sur papier.", "Enter questionnaires filled in on paper.");
    case Commande::audios:
      return t("translate", "Traduire et transcrire les audios", "Translate and transcribe recordings",
               "Écrire et traduire les enregistrements.", "Transcribe and translate recordings.");
    case Commande::piecesJointes:
      return t("attach_file", "Pièces jointes : audios, photos, vidéos", "Attachments: recordings, photos, videos",
               "Photos, audios et vidéos des entretiens.", "Photos, audio and videos from interviews.");
    case Commande::envoyerFichier:
      return t("ios_share", "Envoyer le fichier projet", "Send the project file",
               "Partager le fichier par WhatsApp, e-mail ou clé USB.", "Share the file by WhatsApp, e-mail or USB stick.");
    case Commande::importer:
      return t("upload_file", "Importer un fichier", "Import a file", "Ajouter des réponses depuis Excel, CSV ou SPSS.",
               "Add responses from Excel, CSV or SPSS.");
    case Commande::exporterDonnees:
      return t("download", "Exporter (Excel, CSV, SPSS)", "Export (Excel, CSV, SPSS)", "Un fichier Excel, CSV ou SPSS.",
               "An Excel, CSV or SPSS file.");
    case Commande::historique:
      return t("history", "Historique", "History", "Voir et annuler une modification des données.",
               "See and undo a data change.");
    case Commande::nouvelleVariable:
      return t("add_chart", "Nouvelle variable", "New variable", "Calculer une nouvelle colonne : classes d'âge, score…",
               "Compute a new column: age groups, score…");
    case Commande::exporterGraphique:
      return t("download", "Exporter", "Export", "Une image à mettre dans un document.", "An image to put in a document.");
    case Commande::rechercherCorpus:
      return t("search", "Rechercher dans le corpus", "Search the corpus", "Trouver un mot dans les textes.",
               "Find a word in the texts.");
    case Commande::graphique:
      return t("bar_chart", "Graphique", "Chart", "Dessiner un diagramme de ce résultat.", "Draw a chart of this result.");
    case Commande::indicateurs:
      return t("speed", "Indicateurs", "Indicators", "Taux, indices et scores de votre métier.",
               "Rates, indexes and scores for your field.");
    case Commande::codage:
      return t("sell", "Codage qualitatif", "Qualitative coding", "Analyser des réponses écrites en texte libre.",
               "Analyse free-text answers.");
    case Commande::exporterPdf:
      return t("picture_as_pdf", "Exporter en PDF", "Export as PDF", "Un PDF prêt à envoyer.", "A PDF ready to send.");
    case Commande::exporterWord:
      return t("description", "Exporter en Word", "Export as Word", "Un document Word à retoucher.",
               "A Word document to edit.");
    case Commande::synchroniser:
      return t("sync", "Synchroniser", "Synchronise", "Envoyer et recevoir les dernières réponses.",
               "Send and receive the latest responses.");
    case Commande::partager:
      return t("group_outlined", "Partager et équipe", "Sharing and team", "Inviter des enquêteurs ou un encadrant.",
               "Invite interviewers or a supervisor.");
    case Commande::messages:
      return t("forum_outlined", "Messages de l'équipe", "Team messages", "Écrire à l'équipe de l'enquête.",
               "Write to the survey team.");
    case Commande::proteger:
      return t(e.protege ? "lock" : "lock_open", "Mot de passe du fichier", "File password",
               "Protéger le fichier avant les vraies réponses.", "Protect the file before real responses.");
    case Commande::renommer:
      return t("drive_file_rename_outline", "Renommer", "Rename", "Changer le nom de l'enquête.",
               "Change the survey name.");
    case Commande::enFaireUnProjet:
      return t("create_new_folder", "En faire un projet", "Turn into a project", nullptr, nullptr);
    // Commands that exist only as buttons, such as publier, saisir or garder, have no entry text
    // and end here. The result keeps the command but has no icon, label or detail, so a command
    // needs its own case above before a menu can offer it.
    default:
      break;
  }
  return Entree{c, {}, {}, {}, false};
}

// --- Actions -----------------------------------------------------------------------------------------

std::optional<Action> actionPrincipale(const EtatSimple& e) {
  // On the overview the button leads to the step that prochaineEtape() suggests, with the
  // suggestion's own label; allerA() turns that step into a command. This must return before the
  // switch, which would otherwise answer for the step still held in the state.
  if (e.vueEnsemble) {
    const Suggestion s = prochaineEtape(e);
    return Action{allerA(s.etape), QStringLiteral("arrow_forward"), s.bouton};
  }
  switch (e.etape) {
    case ep::questionnaire:
      // Order matters: an unpublished change wins over the preview. A user who may not modify
      // falls through to the preview even when the versions differ.
      if (publierPropose(e))
        return Action{Commande::publier, QStringLiteral("send"),
                      texteIu("Publier le questionnaire", "Publish the questionnaire")};
      if (e.editeur) return Action{Commande::apercu, QStringLiteral("visibility"), texteIu("Aperçu", "Preview")};
      return std::nullopt;
    case ep::collecte:
      // An interview can start only from a published questionnaire, so version 0 gives no button
      // at all rather than a disabled one.
      if (e.collecte && e.collecte->versionPubliee >= 1)
        return Action{Commande::saisir, QStringLiteral("play_arrow"),
                      texteIu("Commencer un entretien", "Start an interview")};
      return std::nullopt;
    case ep::donnees:
      if (e.donneesVariables && ep::modifie(e.role))
        return Action{Commande::nouvelleVariable, QStringLiteral("add"), texteIu("Nouvelle variable", "New variable")};
      return std::nullopt;
    case ep::analyse: {
      const QString ajouter = texteIu("Ajouter au rapport", "Add to report");
      // In the chart sub-view the button is always present and is merely disabled while
      // graphiqueDonnees is false, unlike the coding sub-view, which shows none without a corpus.
      if (e.sousVue == SousVue::graphique)
        return Action{Commande::garder, QStringLiteral("post_add"), ajouter, e.graphiqueDonnees};
      if (e.sousVue == SousVue::codage) {
        if (!e.corpus) return std::nullopt;
        return Action{Commande::coderPassage, QStringLiteral("sell"), texteIu("Coder le passage", "Code the passage")};
      }
      // Two levels: without analysePrete there is no button; with it the button appears, but stays
      // disabled until there is a result to keep.
      if (e.analysePrete) return Action{Commande::garder, QStringLiteral("post_add"), ajouter, e.resultat};
      return std::nullopt;
    }
    case ep::rapport:
      if (e.rapport && !lecteur(e))
        return Action{Commande::exporterWord, QStringLiteral("description"),
                      texteIu("Exporter en Word", "Export as Word")};
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<Action> actionSecondaire(const EtatSimple& e) {
  if (e.vueEnsemble) return std::nullopt;
  // Same test as in actionPrincipale(), so the preview is offered here exactly when publishing has
  // taken its primary place.
  if (e.etape == ep::questionnaire && publierPropose(e))
    return Action{Commande::apercu, QStringLiteral("visibility"), texteIu("Aperçu", "Preview")};
  if (e.etape == ep::collecte && regleEnLigne(e))
    return Action{Commande::collecteEnLigne, QStringLiteral("qr_code_2"),
                  texteIu("Collecte en ligne", "Online collection")};
  // Any open sub-view hides this button. On the bare analysis it is shown as soon as the analysis
  // is ready, and enabled only if the result can be drawn.
  if (analyseSeule(e) && e.analysePrete)
    return Action{Commande::graphique, QStringLiteral("bar_chart"), texteIu("Graphique", "Chart"), e.peutDessiner};
  return std::nullopt;
}

// Follows actionPrincipale() except on two steps. The questionnaire offers adding a question
// instead of publishing or previewing, and the data step offers nothing, because optionsEtape()
// already lists the new variable there.
std::optional<Action> actionMobile(const EtatSimple& e) {
  if (e.vueEnsemble) return std::nullopt;
  switch (e.etape) {
    case ep::questionnaire:
      // While the editor is in presentation mode nothing can be added, so the button goes away.
      if (e.editeur && ep::modifie(e.role) && !e.editeur->presentation)
        return Action{Commande::ajouterQuestion, QStringLiteral("add"),
                      texteIu("Ajouter une question", "Add a question")};
      return std::nullopt;
    case ep::donnees:
      return std::nullopt;
    default:
      return actionPrincipale(e);
  }
}

// --- Menus -------------------------------------------------------------------------------------------

QList<Entree> outils(const EtatSimple& e, bool compact) {
  QList<Entree> r;
  // The entry is built only when its condition holds, and the order of the calls below is the
  // order of the menu.
  const auto ajouter = [&](Commande c, bool condition = true) {
    if (condition) r << entree(c, e);
  };
  if (e.vueEnsemble) return r;
  switch (e.etape) {
    case ep::questionnaire:
      // Leaving the switch here returns the empty list: without its data a step has no tools. The
      // collection and data steps do the same.
      if (!e.editeur) break;
      ajouter(Commande::assistance, e.ia);
      ajouter(Commande::imprimer);
      // A standalone questionnaire has no collection around it, so both this entry and the
      // sampling plan are left out for it.
      ajouter(Commande::collecteEnLigne, regleEnLigne(e) && !e.questionnaireSeul);
      ajouter(Commande::echantillon, ep::prepareCollecte(e.role) && !e.questionnaireSeul);
      break;
    case ep::collecte: {
      if (!e.collecte) break;
      const bool prepare = ep::prepareCollecte(e.role);
      ajouter(Commande::collecteEnLigne, regleEnLigne(e));
      ajouter(Commande::echantillon, prepare);
      ajouter(Commande::qualite, prepare);
      ajouter(Commande::suiviEnqueteurs, prepare);
      ajouter(Commande::carte);
      ajouter(Commande::fiches);
      ajouter(Commande::papier, e.papier);
      ajouter(Commande::audios);
      ajouter(Commande::piecesJointes);
      ajouter(Commande::envoyerFichier);
      // This marks the entry added just above, which has no condition. If that call were given
      // one, the divider could land on the attachments entry instead.
      r.last().separe = true;
      break;
    }
    case ep::donnees:
      if (!e.donneesVariables) break;
      ajouter(Commande::importer, ep::modifie(e.role));
      ajouter(Commande::exporterDonnees, !lecteur(e));
      ajouter(Commande::historique);
      break;
    case ep::analyse:
      // An open sub-view replaces the tools of the analysis; they are not added together. A reader
      // in the chart sub-view therefore gets an empty list, not the analysis tools.
      if (e.sousVue == SousVue::graphique) ajouter(Commande::exporterGraphique, !lecteur(e));
      else if (e.sousVue == SousVue::codage) ajouter(Commande::rechercherCorpus, e.corpus);
      else if (e.analyse) {
        // Only the compact list holds the chart, since the wide layout already has it as the
        // button from actionSecondaire(). Indicators also wait for a ready analysis, but
        // qualitative coding does not.
        ajouter(Commande::graphique, compact && e.analysePrete);
        ajouter(Commande::indicateurs, e.analysePrete);
        ajouter(Commande::codage);
      }
      break;
    case ep::rapport:
      ajouter(Commande::exporterPdf, e.rapport && !lecteur(e));
      break;
    default:
      break;
  }
  return r;
}

QList<Entree> optionsEtape(const EtatSimple& e) {
  QList<Entree> r;
  if (e.vueEnsemble) return r;
  // The questionnaire step has its own list rather than the one from outils(): it adds the
  // preview, the points to review and the bank, and leaves online collection and sampling to
  // entreesPlus().
  if (e.etape == ep::questionnaire) {
    if (!e.editeur) return r;
    r << entree(Commande::apercu, e);
    // With no point to review the row is left out, so the sheet does not show a count of zero.
    if (e.editeur->points >= 1) r << entree(Commande::points, e);
    if (e.ia) r << entree(Commande::assistance, e);
    if (ep::modifie(e.role)) r << entree(Commande::banque, e);
    r << entree(Commande::imprimer, e);
    return r;
  }
  // Placed before the tools so that it comes first. For a role that may modify and is not a
  // reader, the data step reads: new variable, import, export, history.
  if (e.etape == ep::donnees && ep::modifie(e.role) && e.donneesVariables) r << entree(Commande::nouvelleVariable, e);
  // Passing true asks for the compact form, which brings the chart entry into the sheet.
  r << outils(e, true);
  if (e.etape == ep::rapport && e.rapport && !lecteur(e)) r << entree(Commande::exporterWord, e);
  return r;
}

QList<Entree> entreesPlus(const EtatSimple& e) {
  QList<Entree> r;
  // A standalone questionnaire has no team, collection or synchronisation entries, so the list
  // ends here with one or two rows.
  if (e.questionnaireSeul) {
    r << entree(Commande::renommer, e);
    if (e.enFaireUnProjet) r << entree(Commande::enFaireUnProjet, e);
    return r;
  }
  if (regleEnLigne(e)) r << entree(Commande::collecteEnLigne, e);
  if (ep::prepareCollecte(e.role)) r << entree(Commande::echantillon, e);
  if (e.synchronisable) r << entree(Commande::synchroniser, e);
  // The team group opens with exactly one divider. It goes on the sharing entry when that screen
  // exists, otherwise on the messages entry, which is then the first of the group. Adding an entry
  // ahead of these two means moving the divider to it.
  if (e.partageable) {
    if (e.ecranPartage) {
      r << entree(Commande::partager, e);
      r.last().separe = true;
    }
    r << entree(Commande::messages, e);
    if (!e.ecranPartage) r.last().separe = true;
  }
  if (ep::proprietaire(e.role)) r << entree(Commande::proteger, e);
  if (ep::modifie(e.role)) r << entree(Commande::renommer, e);
  if (!lecteur(e)) r << entree(Commande::envoyerFichier, e);
  return r;
}

// Entries are matched by label, not by whole value: Entree's == also compares `separe`, and
// outils() sets it on the send-file entry of the collection step while entreesPlus() does not, so
// that pair would be missed. On that step, for example, online collection, sampling and send-file
// are dropped from `plus` when both lists hold them. Both lists must be built in the same
// language. Repeats inside `plus` itself are kept.
QList<Entree> sansRepetition(const QList<Entree>& etape, const QList<Entree>& plus) {
  QSet<QString> libelles;
  for (const Entree& x : etape) libelles.insert(x.libelle);
  QList<Entree> r;
  for (const Entree& x : plus)
    if (!libelles.contains(x.libelle)) r << x;
  return r;
}

// --- Tabs and header ---------------------------------------------------------------------------------

QList<Onglet> ongletsSimples(const EtatSimple& e) {
  // The order here is the contract with ongletActif(): the overview at index 0 when present, then
  // the steps in the order of `permises`.
  QList<Onglet> r;
  if (!e.questionnaireSeul) r << Onglet{texteIu("Vue d'ensemble", "Overview"), false};
  const QList<ep::Etape> toutes = ep::toutesEtapes();
  const bool fait = questionnaireFait(e);
  for (int etape : e.permises)
    r << Onglet{toutes.value(etape).destination.nom, etape == ep::questionnaire && fait};
  return r;
}

// Must agree with ongletsSimples(). With permitted steps 0, 2 and 3 and step 2 shown, indexOf
// gives 1 and the result is tab 2, after the overview. A step that is not permitted gives -1,
// raised to 0, so the first permitted step's tab is selected. A standalone questionnaire has no
// overview tab, so its index 0 is its first step.
int ongletActif(const EtatSimple& e) {
  if (e.questionnaireSeul || e.vueEnsemble) return 0;
  return 1 + int(std::max<qsizetype>(0, e.permises.indexOf(e.etape)));
}

// The cases are ordered by priority: a project that stays on the device never shows a
// synchronisation status, and a running synchronisation hides the time of the last one. A project
// that can synchronise but has not done so yet is shown as waiting, not as up to date.
EtatEntete etatEntete(const EtatSimple& e) {
  if (e.questionnaireSeul || !e.synchronisable)
    return {AppLocalizations::of().projetEnregistreSurCetAppareil(), TmGenreSynchro::local};
  if (e.synchroEnCours) return {texteIu("Synchronisation en cours", "Synchronising"), TmGenreSynchro::attente};
  return {ep::etatSynchro(false, e.derniereSynchro),
          e.derniereSynchro ? TmGenreSynchro::aJour : TmGenreSynchro::attente};
}

// --- Overview rows and shortcuts ----------------------------------------------------------------

QList<Raccourci> accesRapides(const EtatSimple& e) {
  QList<Raccourci> r;
  if (regleEnLigne(e))
    r << Raccourci{Commande::collecteEnLigne, QStringLiteral("qr_code_2"),
                   texteIu("Collecte en ligne", "Online collection"),
                   texteIu("Le questionnaire en ligne : lien, code QR, ouverture, version, zones GPS",
                           "The online questionnaire: link, QR code, opening, version, GPS zones")};
  if (ep::prepareCollecte(e.role))
    r << Raccourci{Commande::echantillon, QStringLiteral("pie_chart_outline"),
                   texteIu("Plan d'échantillonnage", "Sampling plan"), std::nullopt};
  // Sharing needs its screen as well as a shareable project, while the messages below need only
  // the latter. raccourcis() and entreesPlus() apply the same pair of rules.
  if (e.partageable && e.ecranPartage)
    r << Raccourci{Commande::partager, QStringLiteral("group_outlined"), texteIu("Partager et équipe", "Sharing and team"),
                   std::nullopt};
  if (e.partageable)
    r << Raccourci{Commande::messages, QStringLiteral("forum_outlined"), texteIu("Messages de l'équipe", "Team messages"),
                   std::nullopt};
  return r;
}

// Order is priority, because the summary cuts the list after four. When every condition holds, the
// link, sample, team and messages fill those places and the interviews and map fall outside; when
// none of the first four applies, the interviews come first.
QList<Raccourci> raccourcis(const EtatSimple& e) {
  QList<Raccourci> r;
  if (regleEnLigne(e))
    r << Raccourci{Commande::collecteEnLigne, QStringLiteral("qr_code_2"), texteIu("Lien et code QR", "Link and QR code"),
                   std::nullopt};
  if (ep::prepareCollecte(e.role))
    r << Raccourci{Commande::echantillon, QStringLiteral("pie_chart_outline"), texteIu("Échantillon", "Sample"),
                   std::nullopt};
  if (e.partageable && e.ecranPartage)
    r << Raccourci{Commande::partager, QStringLiteral("group_outlined"), texteIu("Équipe", "Team"), std::nullopt};
  if (e.partageable)
    r << Raccourci{Commande::messages, QStringLiteral("forum_outlined"), QStringLiteral("Messages"), std::nullopt};
  r << Raccourci{Commande::fiches, QStringLiteral("assignment_outlined"), texteIu("Entretiens", "Interviews"),
                 std::nullopt};
  r << Raccourci{Commande::carte, QStringLiteral("map_outlined"), texteIu("Carte", "Map"), std::nullopt};
  if (!lecteur(e))
    r << Raccourci{Commande::envoyerFichier, QStringLiteral("ios_share"), texteIu("Partager", "Share"), std::nullopt};
  return r;
}

// --- Mobile navigation --------------------------------------------------------------------------------

QList<DestMobile> destsMobile(const EtatSimple& e) {
  QList<DestMobile> r;
  if (e.questionnaireSeul) return r;
  r << DestMobile::resume;
  if (e.permises.contains(ep::questionnaire)) r << DestMobile::questions;
  if (e.permises.contains(ep::collecte)) r << DestMobile::collecte;
  // Data and analysis share one destination, so either permission is enough to show it.
  // basculeResultats() then lets the user move between the two when both are permitted.
  if (e.permises.contains(ep::donnees) || e.permises.contains(ep::analyse)) r << DestMobile::resultats;
  if (e.permises.contains(ep::rapport)) r << DestMobile::rapport;
  return r;
}

// Groups the steps as destsMobile() does, but without looking at the permissions or at a
// standalone questionnaire, for which that list is empty. Any step not named here counts as the
// report.
DestMobile destActive(const EtatSimple& e) {
  if (e.vueEnsemble) return DestMobile::resume;
  switch (e.etape) {
    case ep::questionnaire:
      return DestMobile::questions;
    case ep::collecte:
      return DestMobile::collecte;
    case ep::donnees:
    case ep::analyse:
      return DestMobile::resultats;
    default:
      return DestMobile::rapport;
  }
}

// An open sub-view hides the switch, so changing between the two views is possible only from the
// bare analysis or data table.
std::optional<Bascule> basculeResultats(const EtatSimple& e) {
  if (e.vueEnsemble || (e.etape != ep::donnees && e.etape != ep::analyse) || e.sousVue != SousVue::aucune)
    return std::nullopt;
  Bascule b;
  // The options are added in a fixed order, whatever the order of `permises`: with both permitted,
  // the analysis has index 0 and the data table index 1.
  if (e.permises.contains(ep::analyse)) b.etapes << ep::analyse;
  if (e.permises.contains(ep::donnees)) b.etapes << ep::donnees;
  // A switch with a single option would lead nowhere, so a user with only one of the two steps
  // gets none.
  if (b.etapes.size() < 2) return std::nullopt;
  b.index = int(std::max<qsizetype>(0, b.etapes.indexOf(e.etape)));
  return b;
}

}  // namespace tessamuro::projet_simple
