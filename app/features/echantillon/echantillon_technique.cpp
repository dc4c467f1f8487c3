// The technique tab (technique, its effect, the justification of a
// non-probability choice, the recruitment chain of snowball sampling) and the
// size tab (the size and the margin from the engine, the saturation
// benchmarks).
#include "features/echantillon/echantillon_page.h"

#include "design/champ.h"
#include "design/composants_donnees.h"
#include "design/disposition.h"
#include "design/indicateurs.h"
#include "design/bouton.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "donnees/tableau.h"
#include "features/echantillon/echantillon_commun.h"
#include "features/ia/bouton_redaction.h"
#include "features/ia/redaction_ia.h"
#include "features/indicateurs/indicateurs_commun.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "moteur/analyse_textes.h"
#include "moteur/moteur_natif.h"
#include "moteur/requete.h"
#include "projet/erreur_projet.h"
#include "projet/fichier_projet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace tessamuro {

using namespace echantillon_commun;

namespace {

const AppLocalizations& m() { return AppLocalizations::of(); }

// The one test for cluster designs. Both requests and the Size tab's fields use it, so the cluster
// size and the correlation are sent in exactly the cases where they can be edited.
bool grappes(const PlanEchantillon& plan) {
  return plan.technique == Technique::grappes || plan.technique == Technique::plusieursDegres;
}

// False while no technique is chosen, so a new plan shows no warning. True also guarantees that
// plan.technique holds a value, which _technique() relies on when it dereferences it.
bool nonProbabiliste(const PlanEchantillon& plan) { return plan.technique && !plan::probabiliste(*plan.technique); }

// The instruction is in French whatever the interface language, unlike the texts that go through
// texteIu(). It is a UTF-8 literal with accents, hence the fromUtf8() where it is used.
const char* consigneJustification =
    "Écris la justification du mode de sélection des personnes interrogées pour la partie méthodologie : critères "
    "de sélection ou de recrutement, pourquoi cette technique convient à l'objectif de l'étude, et la limite qu'elle "
    "impose à la généralisation des résultats. 80 à 150 mots, un paragraphe.";

// The texts are taken by value because a coroutine keeps its own copy of such parameters:
// references could dangle once the caller has returned and the task is still waiting. The service
// is only pointed to, so it must outlive the task.
QCoro::Task<QString> redigerJustification(ServiceIa* ia, QString actuel, QString contexte,
                                          std::optional<QString> projetId) {
  co_return co_await redaction_ia::redigerAvecIa(*ia, std::move(actuel), QString::fromUtf8(consigneJustification),
                                                 std::move(contexte), std::move(projetId));
}

// Levels are fractions, and a product such as 0.95 * 100 need not be exactly whole in binary, so
// it is rounded before printing. 0.95 reads "95 %" in French and "95%" in English.
QString etiquetteNiveau(double niveau) {
  return QString::number(std::round(niveau * 100), 'f', 0) + texteIu(" %", "%");
}

}  // namespace

namespace echantillon_page {

// Builds the request for the number of people to interview. Optional values are left out when
// absent rather than sent as 0, which would be a value in its own right.
std::string requeteTaille(const PlanEchantillon& plan) {
  Requete r("taille_echantillon");
  r.texte("objectif", std::string_view("proportion")).reel("niveau", plan.niveau).reel("marge", plan.marge).reel("proportion",
                                                                                                plan.proportion);
  if (plan.population) r.reel("population", *plan.population);
  r.reel("non_reponse", plan.nonReponse);
  // A cluster size typed for an earlier technique may still be in the plan. Testing the technique,
  // not the presence of the value, keeps it out of a request for a design without clusters.
  if (grappes(plan)) {
    if (plan.tailleGrappe) r.reel("taille_grappe", *plan.tailleGrappe);
    r.reel("rho", plan.rho);
  }
  return r.finir();
}

// Builds the request for the margin reached with the answers received so far, where
// requeteTaille() starts from the margin wanted. With no answer there is no margin to ask for, and
// the caller gets no request at all.
std::optional<std::string> requeteMarge(const PlanEchantillon& plan, qint64 recues) {
  if (recues < 1) return std::nullopt;
  // The expected proportion goes too: the margin of a proportion of 10 % is
  // not that of one of 50 %.
  Requete r("marge_erreur");
  r.reel("niveau", plan.niveau).reel("proportion", plan.proportion).entier("effectif", recues);
  // The population is sent only when it exceeds the answers received: with 120 answers, a
  // population of 500 is sent and one of 100 is not. The engine therefore never gets a sample as
  // large as its population.
  if (plan.population && *plan.population > double(recues)) r.reel("population", *plan.population);
  if (grappes(plan)) {
    if (plan.tailleGrappe) r.reel("taille_grappe", *plan.tailleGrappe);
    r.reel("rho", plan.rho);
  }
  return r.finir();
}

// The rows are in display order and are built on each call, because the situations and the "and"
// between authors follow the interface language. The counts are texts, not numbers: they hold
// ranges, are only shown, and take no part in the size calculation.
QList<RepereSaturation> reperesSaturation() {
  const QString et = texteIu(" et ", " and ");
  return {
      {texteIu("Groupe homogène, thèmes principaux", "Homogeneous group, main themes"), QStringLiteral("12"),
       QStringLiteral("Guest, Bunce") + et + QStringLiteral("Johnson (2006)")},
      {texteIu("Saturation des thèmes (revue de 23 études)", "Theme saturation (review of 23 studies)"),
       QStringLiteral("9 – 17"), QStringLiteral("Hennink") + et + QStringLiteral("Kaiser (2022)")},
      {texteIu("Comprendre en profondeur le sens des thèmes", "Understanding the meaning of themes in depth"),
       QStringLiteral("16 – 24"), QStringLiteral("Hennink, Kaiser") + et + QStringLiteral("Marconi (2017)")},
      {texteIu("Théorisation ancrée", "Grounded theory"), QStringLiteral("20 – 30"), QStringLiteral("Creswell (2013)")},
      {texteIu("Phénoménologie", "Phenomenology"), QStringLiteral("6 – 10"), QStringLiteral("Morse (1994)")},
      {texteIu("Groupes de discussion (nombre de groupes)", "Focus groups (number of groups)"),
       QStringLiteral("3 – 6"), QStringLiteral("Guest, Namey") + et + QStringLiteral("McKenna (2017)")},
  };
}

// Joins the sources for the narrow layout, which has no reference column. Each is listed once, at
// its first appearance, so a source may back several rows without being repeated.
QString lignesReferences() {
  QStringList refs;
  for (const RepereSaturation& r : reperesSaturation())
    if (!refs.contains(r.reference)) refs << r.reference;
  return refs.join(QStringLiteral(" ; "));
}

}  // namespace echantillon_page

// --- Technique -----------------------------------------------------------------------------------

QList<QWidget*> EchantillonPage::_technique() {
  // The content depends on the technique chosen: a non-probability one adds the justification
  // field, the writing button if an AI service is present, and a warning; snowball sampling adds
  // the recruitment chain. That is why choosing a technique rebuilds the page.
  QList<QWidget*> blocs;
  blocs << _aide(texteIu("La technique décide de ce qui est calculé. Elle peut changer en cours d'étude.",
                         "The technique decides what is computed. It can change during the study."),
                 QStringLiteral("technique-aide"));

  // The empty string stands for no technique. It is also the value given to the selector below
  // when the plan has none, so this option is then the one selected.
  QList<TmOption> options{TmOption::de(QString(), texteIu("Aucune technique", "No technique"))};
  // Walks the enumeration by number, which requires its values to run without gaps from 0 and
  // itineraires to be the last. A technique added after it would be missing from the list until
  // this bound is moved.
  for (int i = 0; i <= int(Technique::itineraires); ++i) {
    const auto t = Technique(i);
    options << TmOption::de(plan::nomStocke(t),
                            echantillon_page::nomTechnique(t) +
                                (plan::probabiliste(t) ? texteIu(" (probabiliste)", " (probability)")
                                                       : texteIu(" (non probabiliste)", " (non-probability)")));
  }
  QList<QWidget*> carteTechnique;
  auto* selecteur = indicateurs_commun::selecteur(
      texteIu("Technique d'échantillonnage", "Sampling method"), options,
      QVariant(plan_.technique ? plan::nomStocke(*plan_.technique) : QString()), QStringLiteral("ech-technique"),
      [this](const QVariant& v) { choisirTechnique(v.toString()); });
  carteTechnique << selecteur;
  if (plan_.technique) {
    auto* effet = new TmTexte(echantillon_page::effetTechnique(*plan_.technique), TmTypo::corps, TmCouleur::onSurface);
    effet->setObjectName(QStringLiteral("technique-effet"));
    carteTechnique << effet;
  }
  if (nonProbabiliste(plan_)) {
    auto* champ = new TmChamp(texteIu("Critères de sélection ou mode de recrutement",
                                      "Selection criteria or recruitment mode"),
                              justification_);
    champ->setObjectName(QStringLiteral("justification"));
    champ->setLibelleAuDessus(true);
    champ->setLignes(2);
    // Each edit goes straight to the plan, without a rebuild that would replace the field under
    // the user's cursor. Changes that arrive while remplissage_ is set are not treated as typing
    // and are not saved.
    champ->setSurChangement([this](const QString& texte) {
      if (remplissage_) return;
      ChangementPlan c;
      c.justification = texte.trimmed();
      _garder(plan_.copier(c));
    });
    carteTechnique << champ;
    if (entrees_.ia) {
      // The context is fixed when the tab is built. It cannot lag behind the technique, because
      // choisirTechnique() rebuilds the page and with it this text.
      const QString contexte = QStringLiteral("Projet : ") + entrees_.projetNom + QStringLiteral("\n\nTechnique choisie : ") +
                               plan::nomStocke(*plan_.technique);
      // Everything the function needs is captured by value, since it runs on a later click, when
      // the locals of this method are gone. The copy of the service is a pointer, so the service
      // itself is shared.
      Redacteur rediger = [ia = entrees_.ia, contexte, id = entrees_.projetId](QString actuel) {
        return redigerJustification(ia, std::move(actuel), contexte, id);
      };
      // The two functions split the work: the first reads the field at the moment it is called, so
      // the draft starts from the latest text, and the second receives the text written.
      auto* bouton = new BoutonRedaction(
          QStringLiteral("justification-ecrire-ia"), [c = justification_] { return c->texte(); }, std::move(rediger),
          [this](const QString& texte) {
            justification_->setTexte(texte);
            // The plan is updated here as well, with the same trimming as for typed text, so
            // saving the draft does not rest on the field's own change callback.
            ChangementPlan c;
            c.justification = texte.trimmed();
            _garder(plan_.copier(c));
          });
      carteTechnique << bouton;
    }
  }
  blocs << carte(carteTechnique, QStringLiteral("technique-carte"));
  if (nonProbabiliste(plan_))
    blocs << alerte(texteIu("Résultats valables pour les personnes interrogées seulement ; marges indicatives.",
                            "Results valid for the people interviewed only; margins indicative."),
                    TmGenreAlerte::avertissement, QStringLiteral("technique-non-probabiliste"),
                    texteIu("Échantillon non probabiliste", "Non-probability sample"));
  if (plan_.technique)
    blocs << _aide(texteIu("Tout changement de technique est inscrit au journal de méthode.",
                           "Any change of method is written to the method log."),
                   QStringLiteral("technique-journal"));
  // The chain is shown for this technique alone. Links recorded earlier are not erased here when
  // another one is chosen; the card is simply not built.
  if (plan_.technique == Technique::bouleDeNeige) blocs << _recrutement();
  return blocs;
}

// Receives the stored name held by the selected option, or an empty text for no technique. The
// rebuild matters as much as the save: the effect, the justification, the warnings and the cluster
// fields all depend on the technique.
void EchantillonPage::choisirTechnique(const QString& nom) {
  ChangementPlan c;
  c.technique = plan::techniqueStockee(nom);
  _garder(plan_.copier(c));
  reconstruire();
}

// --- Recruitment chain ---------------------------------------------------------------------------

QWidget* EchantillonPage::_recrutement() {
  // These pointers lead into the rows of tableau_ and are valid only while that table stays in
  // place. They are used during this build alone; the actions that run later capture a copied id
  // instead.
  QList<const Repondant*> listes;
  // Drafts and people recorded as refusing consent are left out, both as rows and as possible
  // recruiters. Without a table the list stays empty, and the card shows just its title and help.
  if (tableau_)
    for (const Ligne& l : tableau_->lignes())
      if (!l.repondant().brouillon() && l.repondant().consentement != false) listes << &l.repondant();
  QStringList ids;
  for (const Repondant* r : listes) ids << r->id;
  // The waves are worked out once for the whole list, then looked up row by row. If A is a seed, B
  // was recruited by A and C by B, they are in waves 0, 1 and 2.
  const QHash<QString, int> vagues = boule::vagues(ids, chaine_);

  QList<QWidget*> enfants;
  enfants << _titre(texteIu("Chaîne de recrutement", "Recruitment chain"), QStringLiteral("recrutement-titre"))
          << _aide(texteIu("Pour chaque personne interrogée, notez qui l'a recrutée. Les premières personnes, sans "
                           "recruteur, sont les germes : vague 0.",
                           "For each person interviewed, note who recruited them. The first people, with no "
                           "recruiter, are the seeds: wave 0."));
  if (!listes.isEmpty()) {
    auto* resume = new TmTexte(boule::texteResume(m(), boule::resumer(vagues)), TmTypo::corpsFort, TmCouleur::onSurface);
    resume->setObjectName(QStringLiteral("recrutement-resume"));
    enfants << resume;
  }
  const auto entretien = [](qint64 numero) { return texteIu("Entretien n° ", "Interview no. ") + QString::number(numero); };
  for (const Repondant* r : listes) {
    auto* rangee = new QWidget;
    rangee->setObjectName(QStringLiteral("recrue-") + r->id);
    auto* h = new QHBoxLayout(rangee);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(TmEcart::moyen);
    auto* gauche = disposition::colonne(TmEcart::minime);
    disposition::couche(gauche)->addWidget(new TmTexte(entretien(r->numero), TmTypo::corpsFort, TmCouleur::onSurface));
    // A lookup for an id that is not in the hash gives 0, the wave of a seed.
    disposition::couche(gauche)->addWidget(new TmTexte(texteIu("Vague ", "Wave ") + QString::number(vagues.value(r->id)),
                                                       TmTypo::legende, TmCouleur::onSurfaceVariant));
    h->addWidget(gauche, 1);
    // The empty value means no recruiter, the same convention as the empty technique name. It is
    // also what the lookup in chaine_ gives for a person without a link, so seeds show this
    // option.
    QList<TmOption> choix{TmOption::de(QString(), texteIu("Germe (personne de départ)", "Seed (starting person)"))};
    // A person is not offered as their own recruiter. Longer loops, such as 3 recruited by 5 and 5
    // by 3, can still be picked here and are refused when the link is saved.
    for (const Repondant* autre : listes)
      if (autre->id != r->id) choix << TmOption::de(autre->id, entretien(autre->numero));
    auto* s = new TmSelecteur(texteIu("Recruté par", "Recruited by"));
    s->setObjectName(QStringLiteral("recruteur-") + r->id);
    s->setLibelleAuDessus(true);
    s->setOptions(choix);
    s->setValeur(QVariant(chaine_.value(r->id)));
    s->setLargeurVoulue(largeurChamp);
    // The id is copied into the action because r points into the table, which may have been
    // replaced by the time the user makes a choice.
    s->setSurChangement([this, id = r->id](const QVariant& v) {
      const QString recruteur = v.toString();
      // Turns the empty option back into no value, so that a seed is passed on as a person without
      // a recruiter and not as one recruited by an empty id.
      choisirRecruteur(id, recruteur.isEmpty() ? std::nullopt : std::optional<QString>(recruteur));
    });
    h->addWidget(s, 0, Qt::AlignVCenter);
    enfants << rangee;
  }
  return carte(enfants, QStringLiteral("recrutement"));
}

// Saves one link in the project file, then shows the chain as the file holds it. A failure to open
// or write sets erreur_, while a link that would close a loop gives a message that explains the
// refusal.
void EchantillonPage::choisirRecruteur(const QString& repondant, const std::optional<QString>& recruteur) {
  try {
    FichierProjet::avec(entrees_.chemin, [&](FichierProjet& f) {
      boule::definirRecruteur(f, repondant, recruteur);
      // Read back within the same opening of the file, and only after the write has succeeded. If
      // the write throws, this line is skipped and chaine_ keeps the last chain known.
      chaine_ = boule::lireRecrutement(f);
    });
    // Removes the message of an earlier refusal, which would otherwise stay on screen after a
    // valid choice.
    message_.reset();
  } catch (const ErreurProjet&) {
    erreur_ = true;
  } catch (const std::filesystem::filesystem_error&) {
    erreur_ = true;
  } catch (const std::invalid_argument&) {
    message_ = texteIu("Ce recrutement fermerait une boucle : une personne ne peut pas être recrutée par quelqu'un "
                       "qu'elle a elle-même recruté.",
                       "This recruitment would close a loop: a person cannot be recruited by someone they recruited "
                       "themselves.");
  }
  // Runs after a failure too: the selector already displays the refused choice, and building it
  // again from chaine_ puts back the recruiter on record. After a success, the waves of the people
  // further down the chain may have changed as well.
  reconstruire();
}

// --- Size ----------------------------------------------------------------------------------------

QList<QWidget*> EchantillonPage::_taille() {
  // Lays out the entries first and the results in a separate zone below. That split lets an edit
  // refresh the figures while the field being typed in stays as it is.
  QList<QWidget*> blocs;
  blocs << _aide(texteIu("Nombre de personnes à interroger pour estimer une proportion avec la marge d'erreur voulue.",
                         "Number of people to interview to estimate a proportion with the margin of error wanted."),
                 QStringLiteral("taille-aide"));
  if (nonProbabiliste(plan_))
    blocs << alerte(texteIu("Avec cette technique, la marge d'erreur n'a pas de sens strict. Ce calcul donne un ordre "
                            "de grandeur.",
                            "With this method, the margin of error has no strict meaning. This calculation gives an "
                            "order of magnitude."),
                    TmGenreAlerte::avertissement, QStringLiteral("taille-ordre-de-grandeur"));

  QList<TmOption> niveaux;
  // The option values are the fractions stored in the plan and the labels are percentages. The
  // selector finds the current level by value, so a level kept in the plan should be one of these
  // three.
  for (double n : {0.90, 0.95, 0.99}) niveaux << TmOption::de(n, etiquetteNiveau(n));
  QList<QWidget*> entrees;
  auto* niveau = indicateurs_commun::selecteur(texteIu("Niveau de confiance", "Confidence level"), niveaux,
                                               QVariant(plan_.niveau), QStringLiteral("taille-niveau"),
                                               [this](const QVariant& v) { choisirNiveau(v.toDouble()); });
  niveau->setLargeurVoulue(largeurChamp);
  entrees << disposition::aGauche(niveau);
  // The new text is ignored because _tailleChangee() reads all the fields again. One function can
  // thus serve every field, whichever was edited.
  const auto change = [this](const QString&) { _tailleChangee(); };
  QList<QWidget*> champs;
  champs << _champ(texteIu("Marge d'erreur (%)", "Margin of error (%)"), marge_, QStringLiteral("taille-marge"),
                    texteIu("5 pour plus ou moins 5 points.", "5 for plus or minus 5 points."), {}, change)
          << _champ(texteIu("Taille de la population", "Population size"), population_,
                    QStringLiteral("taille-population"),
                    texteIu("Laisser vide si elle est inconnue ou très grande.", "Leave empty if unknown or very large."),
                    {}, change)
          << _champ(texteIu("Proportion attendue (%)", "Expected proportion (%)"), proportion_,
                    QStringLiteral("taille-proportion"),
                    texteIu("50 quand on ne sait pas : c'est le cas le plus prudent.",
                            "50 when unknown: it is the most cautious case."),
                    {}, change)
          << _champ(texteIu("Non-réponse attendue (%)", "Expected non-response (%)"), nonReponse_,
                    QStringLiteral("taille-non-reponse"),
                    texteIu("Part des personnes qui ne répondront pas.", "Share of people who will not answer."), {},
                    change);
  // Shown for the two cluster designs only, under the same test as the requests.
  if (grappes(plan_))
    champs << _champ(texteIu("Personnes par grappe", "People per cluster"), tailleGrappe_,
                      QStringLiteral("taille-grappe"),
                      texteIu("Nombre moyen de personnes interrogées dans une grappe.",
                              "Mean number of people interviewed in a cluster."),
                      {}, change)
            << _champ(texteIu("Corrélation intra-grappe", "Intra-cluster correlation"), rho_,
                      QStringLiteral("taille-rho"),
                      texteIu("Entre 0 et 1. 0,05 par défaut.", "Between 0 and 1. 0.05 by default."), {}, change);
  entrees << rangee(champs, QStringLiteral("taille-champs"));
  blocs << carte(entrees, QStringLiteral("taille-entrees"));
  // Without the engine the entries remain usable and are still saved to the plan; just the results
  // are missing, since resultatsTaille() then returns nothing.
  if (!moteur())
    blocs << alerte(texteIu("Réinstallez Tessamuro pour retrouver les analyses. Vos données ne sont pas touchées.",
                            "Reinstall Tessamuro to restore the analyses. Your data is untouched."),
                    TmGenreAlerte::erreur, QStringLiteral("taille-sans-moteur"));
  // Kept in a member because _tailleChangee() fills this same column again later. Each rebuild of
  // the tab replaces it with a new one.
  zoneTaille_ = disposition::colonne(TmEcart::normal);
  blocs << zoneTaille_;
  remplirZone(zoneTaille_, [this] { return resultatsTaille(); });
  return blocs;
}

// Makes two separate requests, the size to aim for and the margin already reached, and shows a
// card for each one that succeeds. An engine error in one leaves its value empty and does not hide
// the other.
QList<QWidget*> EchantillonPage::resultatsTaille() {
  if (!moteur()) return {};
  QList<QWidget*> blocs;
  std::optional<Json> taille;
  try {
    taille = demander(echantillon_page::requeteTaille(plan_));
  } catch (const ErreurMoteur&) {
  }
  const qint64 n = echantillon_page::reponsesRecues(tableau_.get());
  std::optional<double> marge;
  // The request is absent when no answer has been received, in which case the engine is not called
  // and the margin card is not shown.
  if (const std::optional<std::string> r = echantillon_page::requeteMarge(plan_, n)) try {
      marge = nombreDe(demander(*r), "marge");
    } catch (const ErreurMoteur&) {
    }

  const std::optional<double> aInterroger = taille ? nombreDe(*taille, "a_interroger") : std::nullopt;
  if (aInterroger) {
    // The reply's number is a real. This one whole value is then displayed, compared with the kept
    // target and passed to retenir(), so the figure on the button is exactly the one that is
    // saved.
    const auto grandN = qint64(std::trunc(*aInterroger));
    QList<QWidget*> enfants;
    enfants << _chiffre(analyse_textes::entier(m(), double(grandN)), texteIu("À interroger", "To interview"),
                        QStringLiteral("taille-a-interroger"));
    // The sentences follow the steps of the calculation, from the theoretical size to the
    // allowance for non-response. The steps in between appear only if the reply contains them, so
    // the user reads just the corrections that were applied.
    QStringList phrase{texteIu("Taille théorique : ", "Theoretical size: ") +
                       analyse_textes::nb(m(), nombreDe(*taille, "theorique"), 1) + QStringLiteral(".")};
    if (const std::optional<double> apres = nombreDe(*taille, "apres_population"))
      phrase << texteIu("Après correction pour population finie : ", "After finite population correction: ") +
                    analyse_textes::nb(m(), apres, 1) + QStringLiteral(".");
    // The member can be absent or hold something other than an object, so its kind is checked
    // before its fields are read.
    if (const Json* p = json_souple::valeur(*taille, "plan"); p && p->is_object())
      phrase << texteIu("Effet de plan de ", "Design effect of ") + analyse_textes::nb(m(), nombreDe(*p, "effet"), 2) +
                    texteIu(" : ", ": ") + analyse_textes::nb(m(), nombreDe(*p, "taille"), 1) + QStringLiteral(".");
    if (plan_.nonReponse > 0)
      phrase << texteIu("Relevée pour ", "Raised for ") + analyse_textes::pct(m(), plan_.nonReponse * 100) +
                    texteIu(" de non-réponse.", " non-response.");
    auto* detail = new TmTexte(phrase.join(QLatin1Char(' ')), TmTypo::corps, TmCouleur::onSurfaceVariant);
    detail->setObjectName(QStringLiteral("taille-phrase"));
    enfants << detail;
    // With no target kept the comparison is false, so the button is offered. It also comes back
    // when the entries change: with 400 kept and a new result of 385, the label gives way to a
    // button to keep 385.
    if (plan_.taille == grandN) {
      auto* objectif = new TmEtiquette(texteIu("Objectif du projet : ", "Project target: ") + QString::number(grandN),
                                       TmGenreEtiquette::succes);
      objectif->setIcone(QStringLiteral("check"));
      objectif->setObjectName(QStringLiteral("taille-objectif"));
      enfants << disposition::aGauche(objectif);
    } else {
      auto* retenir = new TmBouton(texteIu("Retenir ", "Keep ") + QString::number(grandN) +
                                       texteIu(" comme objectif", " as the target"),
                                   TmGenreBouton::principal);
      retenir->setIcone(QStringLiteral("flag"));
      retenir->setObjectName(QStringLiteral("taille-retenir"));
      // The this-> is required here, as the local button has the same name as the method.
      retenir->setAction([this, grandN] { this->retenir(grandN); });
      enfants << disposition::aGauche(retenir);
    }
    blocs << carte(enfants, QStringLiteral("taille-resultat"));
  }
  if (marge) {
    QString phrase;
    if (nonProbabiliste(plan_)) {
      phrase = texteCompteIu(n, "1 réponse reçue", " réponses reçues", "1 answer received", " answers received") +
               texteIu(". Avec un échantillon non probabiliste, la marge d'erreur n'est pas calculée.",
                       ". With a non-probability sample, the margin of error is not computed.");
    } else {
      // At least one answer has been received at this point, so the singular is the only special
      // case. The margin is printed as the engine gives it, already in points, while the level is
      // a fraction and has to be multiplied by 100.
      phrase = (n == 1 ? texteIu("Avec 1 réponse reçue", "With 1 answer received")
                       : texteIu("Avec ", "With ") + QString::number(n) + texteIu(" réponses reçues", " answers received")) +
               texteIu(", la marge d'erreur est de plus ou moins ", ", the margin of error is plus or minus ") +
               analyse_textes::nb(m(), marge, 1) + texteIu(" points, au niveau de confiance de ", " points, at the ") +
               QString::number(std::round(plan_.niveau * 100), 'f', 0) + texteIu(" %.", "% confidence level.");
    }
    auto* texte = new TmTexte(phrase, TmTypo::corps, TmCouleur::onSurface);
    texte->setObjectName(QStringLiteral("marge-phrase"));
    blocs << carte({_titre(texteIu("Marge obtenue", "Margin obtained")), texte}, QStringLiteral("marge-resultat"));
  }
  return blocs;
}

// Runs on each edit of a size field. It reads all the texts, keeps the plan they give, then
// refills the results zone alone; rebuilding the page here would replace the field while the user
// is typing.
void EchantillonPage::_tailleChangee() {
  // Nothing is read or saved while remplissage_ is set, since the fields may then hold a mix of
  // earlier and new texts.
  if (remplissage_) return;
  const echantillon_page::ChampsTaille champs{.marge = marge_->texte(),
                                              .population = population_->texte(),
                                              .proportion = proportion_->texte(),
                                              .nonReponse = nonReponse_->texte(),
                                              .tailleGrappe = tailleGrappe_->texte(),
                                              .rho = rho_->texte()};
  _garder(echantillon_page::lireChampsTaille(plan_, champs));
  requetes_.clear();
  // Comes after _garder(), because resultatsTaille() builds its requests from plan_ and not from
  // the fields.
  remplirZone(zoneTaille_, [this] { return resultatsTaille(); });
}

// The level comes from a selector, not from typed text, so a full rebuild interrupts nothing,
// unlike an edit in the fields.
void EchantillonPage::choisirNiveau(double niveau) {
  ChangementPlan c;
  c.niveau = niveau;
  _garder(plan_.copier(c));
  reconstruire();
}

// Makes the computed size the project's target. From then on the strata tab can split it, and the
// rebuild replaces the button with the label that shows the target is kept.
void EchantillonPage::retenir(qint64 taille) {
  ChangementPlan c;
  c.taille = taille;
  _garder(plan_.copier(c), texteIu("L'objectif du projet est de ", "The project target is ") + QString::number(taille) +
                               texteIu(" réponses. Le suivi de la collecte l'affiche.",
                                       " answers. Fieldwork monitoring shows it."));
  reconstruire();
}

// --- Saturation ----------------------------------------------------------------------------------

QWidget* EchantillonPage::_saturation(bool large) {
  // Shows fixed benchmarks that depend neither on the plan nor on the engine, so the card is the
  // same for any technique and also appears when the engine is missing.
  const QList<echantillon_page::RepereSaturation> reperes = echantillon_page::reperesSaturation();
  TmParametresTableau p;
  // Fitted to the card's width, its rows as tall as their wrapped texts.
  p.integre = true;
  p.colonnes = {{QStringLiteral("Situation"), false, 240}, {texteIu("Entretiens", "Interviews"), true, 160}};
  // The references have their own column on a wide page. On a narrow one they move to a line under
  // the table, so they are present in both layouts.
  if (large) p.colonnes.push_back({texteIu("Référence", "Reference"), false, 240});
  p.nombreLignes = int(reperes.size());
  // The list is local, so the function that supplies the cells keeps its own copy of it. Its test
  // on large must match the one for the columns: two cells per row when narrow, three when wide.
  p.cellules = [reperes, large](int i) {
    std::vector<TmCase> cases{{.texte = reperes[i].situation}, {.texte = reperes[i].entretiens}};
    if (large) cases.push_back({.texte = reperes[i].reference, .discret = true});
    return cases;
  };
  auto* tableau = new TmTableau(std::move(p));
  tableau->setObjectName(QStringLiteral("saturation-tableau"));
  QList<QWidget*> enfants{_titre(texteIu("Entretiens qualitatifs : repères de saturation",
                                         "Qualitative interviews: saturation benchmarks")),
                          _aide(texteIu("En qualitatif, on interroge jusqu'à saturation. Ces repères aident à prévoir "
                                        "le nombre d'entretiens.",
                                        "In qualitative work, interview until saturation. These benchmarks help plan "
                                        "the number of interviews.")),
                          tableau};
  if (!large) enfants << _aide(echantillon_page::lignesReferences(), QStringLiteral("saturation-references"));
  return carte(enfants, QStringLiteral("saturation"));
}

}  // namespace tessamuro
