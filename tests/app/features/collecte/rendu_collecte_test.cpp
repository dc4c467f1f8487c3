// Renders the quality screen (wide and narrow, with a draw and its
// assignment dialog) and the collection dashboard (desktop, compact and
// simple forms, with figures, drafts, quotas and alerts, and its empty
// states) to PNG files under the build folder, in the six looks, in French
// and English.
#include "features/collecte/collecte_page.h"
#include "features/collecte/qualite_page.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "l10n/texte_iu.h"
#include "projet/fichier_projet.h"
#include "qt/fuseau_horaire.h"
#include "qt/rendu_dialogue.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"
#include "systeme/temps.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using namespace essais;
using namespace std::chrono_literals;

// A fixed day keeps the pictures the same from one run to the next: the seven-day series and the
// draft start times are both counted from it.
const QDate aujourdhui(2026, 3, 8);

// Writes twelve finished interviews into a new project file and closes it, because the page under
// test is given only the path. The rows are shaped so that a few stand out: odd durations, one
// repeated set of answers, one refusal and one missing interviewer name.
void preparerQualite(const QString& chemin) {
  FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Eau et santé"));
  QStringList variables;
  for (int i = 1; i <= 5; ++i)
    variables << f.ajouterVariable(QStringLiteral("q%1").arg(i), QStringLiteral("nombre"), {}, {}).id;
  // Awa Koné has six interviews, Yao Kouassi four, Aminata Traoré-Diallo one, and the fifth
  // carries no name. The index is shared with the durations below, so both arrays must keep twelve
  // entries.
  const char* noms[] = {"Awa Koné", "Awa Koné", "Yao Kouassi", "Awa Koné", "", "Yao Kouassi", "Awa Koné",
                        "Yao Kouassi", "Aminata Traoré-Diallo", "Awa Koné", "Yao Kouassi", "Awa Koné"};
  // Ten durations lie between 840 and 1020 seconds. The two exceptions, 120 (two minutes) and 4200
  // (seventy minutes), both fall on Awa Koné, at indexes 3 and 6.
  const int secondes[] = {900, 840, 1020, 120, 960, 930, 4200, 870, 1000, 910, 880, 950};
  for (int i = 0; i < 12; ++i) {
    const Repondant r =
        f.ajouterRepondant(QStringLiteral("tablette"), i % 4 == 3 ? QStringLiteral("mobile") : QStringLiteral("saisie"));
    // Interview i answers i+1 to i+5, so neighbours differ. Index 9 instead gets 2 to 6, exactly
    // the answers of index 1, which makes a duplicate pair under the same interviewer.
    for (int v = 0; v < 5; ++v) f.definirReponses(r.id, variables[v], {Json(i == 9 ? v + 2 : i + v + 1)});
    if (i == 10) f.definirConsentement(r.id, false);
    f.terminerEntretien(r.id);
    // Times are in microseconds, hence the factor 1000 on the milliseconds and 3600'000'000 for an
    // hour. Starts run from 08:00 for index 0 to 19:00 for index 11, and the first interview ends
    // at 08:15.
    const qint64 debut = QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch() * 1000 +
                         qint64(i) * 3600'000'000LL;
    // Runs after terminerEntretien so that the fixed start and end are the last values written,
    // whatever the real clock said.
    f.base().executer(QStringLiteral("UPDATE repondant SET enqueteur = ?, debut = ?, fin = ? WHERE id = ?"),
                      {QString::fromUtf8(noms[i]), temps::texteTemps(debut),
                       temps::texteTemps(debut + secondes[i] * 1'000'000LL), r.id});
  }
  // Covers the uneven cases: Awa Koné has six interviews for a target of 5, Yao Kouassi four for
  // 20, and Kofi has no zone, a zero target and no interview. Aminata Traoré-Diallo has an
  // interview but no assignment.
  qualite::enregistrerAffectations(f, {{QStringLiteral("Awa Koné"), {QStringLiteral("Treichville, secteur nord"), 5}},
                                       {QStringLiteral("Yao Kouassi"), {QStringLiteral("Marcory"), 20}},
                                       {QStringLiteral("Kofi"), {QString(), 0}}});
  f.fermer();
}

// The figures agree with each other and should be changed together: the seven daily counts add up
// to the 50 received, and the last one, 5, equals today's count, itself 3 mobile plus 2 paper.
EtatCollecte etatComplet() {
  EtatCollecte e;
  e.versionQuestionnaire = 5;
  e.versionPubliee = 3;
  Suivi& s = e.suivi;
  s.recues = 50;
  s.attendues = 200;
  s.nombreRefus = 3;
  s.aujourdhui = 5;
  s.aujourdhuiParOrigine = {{QStringLiteral("mobile"), 3}, {QStringLiteral("papier"), 2}};
  s.dureeMediane = 14min;
  s.dureeMin = 3min;
  s.dureeMax = 48min;
  s.dureesAtypiques = 4;
  s.mobilesSansPosition = 1;
  const qint64 comptes[] = {6, 9, 0, 12, 7, 11, 5};
  // Offsets go from -6 to 0, so the series starts on 2 March and ends on the fixed day, oldest
  // first. The zero on the third day gives an empty bar in the middle.
  for (int i = 0; i < 7; ++i) s.septJours.append({aujourdhui.addDays(i - 6), comptes[i]});
  Repondant a;
  a.id = QStringLiteral("b1");
  a.numero = 48;
  a.statut = QStringLiteral("brouillon");
  a.debut = QDateTime(aujourdhui, QTime(9, 40), Qt::UTC);
  Repondant b = a;
  b.id = QStringLiteral("b2");
  b.numero = 53;
  // A draft with no start time, next to one that began at 09:40.
  b.debut = {};
  // A sheet read from paper, waiting to be checked.
  Repondant c = a;
  c.id = QStringLiteral("b3");
  c.numero = 57;
  c.origine = QStringLiteral("papier");
  s.brouillons = {a, b, c};
  e.planEchantillon.technique = Technique::quotas;
  // Three quota cases: equal figures, 60 beside 21, and a zero beside 4, where a plain ratio would
  // have no value.
  e.lignesQuota = {SuiviQuota{"1", QStringLiteral("Femmes de 18 à 34 ans"), 60, 60},
                   SuiviQuota{"2", QStringLiteral("Hommes de 18 à 34 ans"), 60, 21},
                   SuiviQuota{"3", QStringLiteral("Plus de 35 ans"), 0, 4}};
  return e;
}

class RenduCollecte : public ::testing::TestWithParam<Variante> {
 protected:
  // The look and the language are both part of the name, as in collecte-<look>-fr.png. langue_
  // must be set before the first call, or the second language would overwrite the pictures of the
  // first.
  QString sortie(const QString& nom) {
    const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/collecte");
    QDir().mkpath(dossier);
    return dossier + QStringLiteral("/%1-%2-%3.png").arg(nom, QString::fromLatin1(GetParam().nom), langue_);
  }
  // A height of 0 means the default, 860 for compact looks and 720 for the others. A failed
  // assertion leaves only this helper, so the test goes on to its next picture.
  void rendre(QWidget& page, const QString& nom, int largeur, int hauteur = 0) {
    const Variante v = GetParam();
    TmTheme::appliquer(&page, v.theme());
    page.resize(largeur, hauteur ? hauteur : v.compact ? 860 : 720);
    page.show();
    attendre();
    ASSERT_TRUE(page.grab().toImage().save(sortie(nom)));
  }
  // The simple form differs in its flag and in its callbacks: the eight secondary ones stay unset,
  // while the main ones get functions that do nothing.
  CollecteVue::Parametres parametres(std::optional<EtatCollecte> e, bool simple) {
    CollecteVue::Parametres p;
    p.etat = std::move(e);
    p.telephone = GetParam().compact;
    p.simple = simple;
    auto rien = [] {};
    p.onCommencer = p.onEnvoyer = p.onPublier = p.onQuestionnaire = p.onFermerMessage = rien;
    p.onReprendre = p.onAbandonner = p.onVerifier = [](const Repondant&) {};
    if (!simple)
      p.onEchantillon = p.onQualite = p.onPapier = p.onAudios = p.onPiecesJointes = p.onFiches = p.onCarte =
          p.onSuiviEnqueteurs = rien;
    return p;
  }

  // Abidjan is on UTC all year, so a time stored as 09:40 UTC is also 09:40 local time.
  FuseauHoraire fuseau_{"Africa/Abidjan"};
  QTemporaryDir dossier_;
  QString langue_;
};

TEST_P(RenduCollecte, EcransEnPng) {
  const Variante v = GetParam();
  // The dashboard stands right of the workspace's side bar on the desktop.
  const int largeurVue = v.compact ? 420 : 1000;
  for (const auto langue : {QLocale::French, QLocale::English}) {
    Langue l10n(langue);
    langue_ = langue == QLocale::French ? "fr" : "en";
    // Both languages share one temporary folder within a test, so each needs its own file name.
    const QString chemin = dossier_.filePath(QStringLiteral("qualite-%1.tessamuro").arg(langue_));
    preparerQualite(chemin);
    {
      QualitePage page(chemin, [] {});
      rendre(page, "qualite", v.compact ? 420 : 1280, 1900);
      taper(page.findChild<TmChamp*>(QStringLiteral("nombre")), QStringLiteral("4"));
      page.findChild<TmBouton*>(QStringLiteral("tirer"))->click();
      attendre();
      rendre(page, "qualite-tirage", v.compact ? 420 : 1280, 1900);
      // 40 is more than the twelve interviews in the file, whereas the earlier draw of 4 fits.
      taper(page.findChild<TmChamp*>(QStringLiteral("nombre")), QStringLiteral("40"));
      page.findChild<TmBouton*>(QStringLiteral("tirer"))->click();
      rendre(page, "qualite-erreur-nombre", v.compact ? 420 : 1280, 1900);
      page.resize(v.compact ? 420 : 1280, 720);
      page.findChild<TmBouton*>(QStringLiteral("ajouter-enqueteur"))->click();
      attendre();
      auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      // d is used again after the click, so this step relies on the dialog staying open. The name
      // already has an assignment in the file and 12,5 is not a whole number.
      taper(d->findChild<TmChamp*>(QStringLiteral("nom")), QStringLiteral("Awa Koné"));
      taper(d->findChild<TmChamp*>(QStringLiteral("objectif")), QStringLiteral("12,5"));
      d->findChild<TmBouton*>(QStringLiteral("enregistrer"))->click();
      attendre();
      rendreDialogue(*d, page, sortie("qualite-dialogue"));
      attendre();
    }
    {
      // No file is ever created at this path, which gives the screen for a project that cannot be
      // read.
      QualitePage page(dossier_.filePath(QStringLiteral("absent.tessamuro")));
      rendre(page, "qualite-illisible", v.compact ? 420 : 1280);
    }
    {
      CollecteVue::Parametres p = parametres(etatComplet(), false);
      p.messageCollecte = std::pair{texteIu("La version 3 est publiée. La collecte peut commencer.",
                                            "Version 3 is published. Collection can start."),
                                    TmGenreAlerte::information};
      CollecteVue vue(std::move(p));
      rendre(vue, "collecte", largeurVue, v.compact ? 2000 : 1000);
    }
    {
      CollecteVue vue(parametres(etatComplet(), true));
      rendre(vue, "collecte-simple", largeurVue, v.compact ? 1700 : 1000);
    }
    {
      EtatCollecte e = etatComplet();
      // Wipes the figures and drafts but puts the seven-day series back; the versions, 5 and 3,
      // also stay as they were.
      e.suivi = Suivi{};
      e.suivi.septJours = etatComplet().suivi.septJours;
      e.lignesQuota.clear();
      e.planEchantillon = {};
      CollecteVue vue(parametres(e, false));
      rendre(vue, "collecte-sans-reponse", largeurVue);
    }
    // Both pairs must have the same type for the list to compile, so the lambda wraps its state in
    // an optional. The first state has version 1 and nothing published; the second is empty, with
    // no state at all.
    for (const auto& [nom, e] : {std::pair{"collecte-non-publie", [] {
                                   EtatCollecte e;
                                   e.versionQuestionnaire = 1;
                                   return std::optional(e);
                                 }()},
                                 std::pair{"collecte-illisible", std::optional<EtatCollecte>()}}) {
      CollecteVue vue(parametres(e, false));
      rendre(vue, QString::fromLatin1(nom), largeurVue);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduCollecte, variantesRendu(), nomVariante);

}  // namespace
}  // namespace tessamuro
