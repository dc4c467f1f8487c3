// The project card: its state light, step, figures line, tags and relative
// date, with the date table across daylight-saving changes; PNG renderings.
#include "features/accueil/carte_projet.h"

#include "design/carte.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "qt/vues_essais.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::Langue;

// Runs the event loop three times because handling one event can post others, such as a layout
// request after a show, which only a later pass delivers.
void attendre() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Builds an instant from a wall-clock reading in zone z, in the order year, month, day, hour,
// minute. Keep table rows away from the hour skipped in March or repeated in October, where one
// reading has no instant or two.
QDateTime a(const QTimeZone& z, int an, int mois, int jour, int h, int m) {
  return QDateTime(QDate(an, mois, jour), QTime(h, m), z);
}

TEST(DateLisible, TableDesJoursCalendaires) {
  const QTimeZone paris("Europe/Paris");
  // The zone comes from the system's time zone data. Where it is missing, the test stops here
  // instead of failing on every row.
  ASSERT_TRUE(paris.isValid());
  // The rows tell calendar days from elapsed hours. March 4 at 23:59 is only two minutes before
  // March 5 at 00:01, and March 28 at 23:30 is 23 h 15 min before March 29 at 23:45, yet both must
  // read as yesterday. The year is written only when it differs from that of maintenant.
  struct Cas {
    QDateTime date, maintenant;
    const char* fr;
    const char* en;
  } cas[] = {
      {a(paris, 2026, 6, 10, 8, 5), a(paris, 2026, 6, 10, 17, 0), "Aujourd'hui, 08:05", "Today, 08:05"},
      {a(paris, 2026, 3, 4, 23, 59), a(paris, 2026, 3, 5, 0, 1), "Hier, 23:59", "Yesterday, 23:59"},
      {a(paris, 2025, 12, 31, 12, 0), a(paris, 2026, 1, 2, 9, 0), "31 décembre 2025", "December 31, 2025"},
      {a(paris, 2026, 3, 5, 10, 0), a(paris, 2026, 6, 1, 9, 0), "5 mars", "March 5"},
      // Later than now, today and on a later day.
      {a(paris, 2026, 6, 10, 22, 0), a(paris, 2026, 6, 10, 9, 0), "Aujourd'hui, 22:00", "Today, 22:00"},
      {a(paris, 2026, 6, 12, 9, 0), a(paris, 2026, 6, 10, 9, 0), "12 juin", "June 12"},
      {a(paris, 2027, 1, 3, 9, 0), a(paris, 2026, 6, 10, 9, 0), "3 janvier 2027", "January 3, 2027"},
      // The night the clocks go forward: the 29th lasts 23 hours, and the
      // day before is still yesterday.
      {a(paris, 2026, 3, 28, 23, 30), a(paris, 2026, 3, 29, 23, 45), "Hier, 23:30", "Yesterday, 23:30"},
      {a(paris, 2026, 3, 29, 0, 10), a(paris, 2026, 3, 29, 23, 50), "Aujourd'hui, 00:10", "Today, 00:10"},
      // The night they go back: the 25th lasts 25 hours.
      {a(paris, 2026, 10, 24, 23, 50), a(paris, 2026, 10, 25, 23, 55), "Hier, 23:50", "Yesterday, 23:50"},
      {a(paris, 2026, 10, 24, 0, 5), a(paris, 2026, 10, 26, 0, 1), "24 octobre", "October 24"},
  };
  for (const auto& c : cas) {
    {
      // The inner block ends the life of fr before en is built, so the two language settings never
      // overlap.
      Langue fr(QLocale::French);
      EXPECT_EQ(carte_projet::dateLisible(c.date, c.maintenant, paris), QString::fromUtf8(c.fr)) << c.fr;
    }
    Langue en(QLocale::English);
    EXPECT_EQ(carte_projet::dateLisible(c.date, c.maintenant, paris), QString::fromUtf8(c.en)) << c.en;
  }
  // The same instants read in UTC fall on other days: the zone decides.
  EXPECT_EQ(carte_projet::dateLisible(a(paris, 2026, 3, 5, 0, 30), a(paris, 2026, 3, 5, 9, 0), QTimeZone::utc()),
            QString::fromUtf8("Hier, 23:30"));
}

// Fills only what the rows vary, plus a fixed name and path. The pin, lock, encryption and role
// fields keep their defaults, so a card built from this shows none of those marks unless the
// caller sets them, as complet() does.
ResumeProjet projet(std::array<bool, 5> etapes, bool termine, qint64 q, qint64 r, qint64 e) {
  ResumeProjet p;
  p.nom = "Enquête 2024";
  p.chemin = "/p/enquete.tessamuro";
  p.etapes = etapes;
  p.termine = termine;
  p.nombreQuestions = q;
  p.nombreRepondants = r;
  p.reponsesAttendues = e;
  // With the current time, the card's date begins with "Aujourd'hui,", the 12 characters that
  // ContenuEtOuverture compares.
  p.modifieLe = QDateTime::currentDateTime();
  return p;
}

TEST(CarteProjet, VoyantEtapeEtChiffres) {
  constexpr std::array<bool, 5> rien{}, tout{true, true, true, true, true}, quatre{true, true, true, true, false};
  // The rows pin down which field drives which text. The light follows termine first, then the
  // count of unfinished steps: quatre leaves one, rien leaves five. The step text follows the
  // responses instead: quatre with none is still at step 1, while rien with one response is at
  // step 2. The figures line gives the questions and the draft mention without responses, the bare
  // count with no target, and the count out of the target otherwise.
  struct Cas {
    ResumeProjet p;
    TmEtatVoyant etat;
    const char *voyantFr, *voyantEn, *etapeFr, *etapeEn, *chiffresFr, *chiffresEn;
  } cas[] = {
      {projet(tout, true, 10, 5, 0), TmEtatVoyant::termine, "Projet terminé", "Project completed",
       "Étape 2 sur 5 : Collecte", "Step 2 of 5: Collection", "5 réponses", "5 responses"},
      {projet(tout, false, 10, 1, 0), TmEtatVoyant::fini, "Toutes les étapes sont finies", "All steps are finished",
       "Étape 2 sur 5 : Collecte", "Step 2 of 5: Collection", "1 réponse", "1 response"},
      {projet(quatre, false, 40, 0, 0), TmEtatVoyant::enCours, "En cours : 1 étape à finir",
       "In progress: 1 step to finish", "Étape 1 sur 5 : Questionnaire", "Step 1 of 5: Questionnaire",
       "40 questions, brouillon", "40 questions, draft"},
      {projet(rien, false, 0, 0, 0), TmEtatVoyant::enCours, "En cours : 5 étapes à finir",
       "In progress: 5 steps to finish", "Étape 1 sur 5 : Questionnaire", "Step 1 of 5: Questionnaire",
       "Aucune question, brouillon", "No question, draft"},
      {projet(rien, false, 1, 0, 0), TmEtatVoyant::enCours, "En cours : 5 étapes à finir",
       "In progress: 5 steps to finish", "Étape 1 sur 5 : Questionnaire", "Step 1 of 5: Questionnaire",
       "1 question, brouillon", "1 question, draft"},
      {projet(rien, false, 12, 1, 200), TmEtatVoyant::enCours, "En cours : 5 étapes à finir",
       "In progress: 5 steps to finish", "Étape 2 sur 5 : Collecte", "Step 2 of 5: Collection",
       "1 réponses sur 200", "1 of 200 responses"},
  };
  for (const auto& c : cas) {
    {
      Langue fr(QLocale::French);
      // The state is an enum that does not depend on the language, so it is compared once, in the
      // French pass.
      EXPECT_EQ(carte_projet::voyant(c.p).etat, c.etat);
      EXPECT_EQ(carte_projet::voyant(c.p).texte, QString::fromUtf8(c.voyantFr));
      EXPECT_EQ(carte_projet::texteEtape(c.p), QString::fromUtf8(c.etapeFr));
      EXPECT_EQ(carte_projet::ligneChiffres(c.p), QString::fromUtf8(c.chiffresFr));
    }
    Langue en(QLocale::English);
    EXPECT_EQ(carte_projet::voyant(c.p).texte, QString::fromUtf8(c.voyantEn));
    EXPECT_EQ(carte_projet::texteEtape(c.p), QString::fromUtf8(c.etapeEn));
    EXPECT_EQ(carte_projet::ligneChiffres(c.p), QString::fromUtf8(c.chiffresEn));
  }
}

TEST(CarteProjet, Roles) {
  Langue fr(QLocale::French);
  // The last row, "chef", is not a known role: it must give the same name, icon and style as
  // "lecteur".
  struct Cas {
    const char* role;
    const char* nom;
    const char* icone;
    TmGenreEtiquette genre;
  } cas[] = {{"proprietaire", "Propriétaire", "shield_outlined", TmGenreEtiquette::marque},
             {"analyste", "Analyste", "query_stats", TmGenreEtiquette::accent},
             {"gestionnaire", "Gestionnaire", "groups", TmGenreEtiquette::accent},
             {"enqueteur", "Enquêteur", "sensors", TmGenreEtiquette::succes},
             {"lecteur", "Lecteur", "visibility_outlined", TmGenreEtiquette::neutre},
             {"chef", "Lecteur", "visibility_outlined", TmGenreEtiquette::neutre}};
  for (const auto& c : cas) {
    const auto e = carte_projet::etiquetteRole(QString::fromUtf8(c.role));
    EXPECT_EQ(e.nom, QString::fromUtf8(c.nom)) << c.role;
    EXPECT_EQ(e.icone, QString::fromUtf8(c.icone)) << c.role;
    EXPECT_EQ(e.genre, c.genre) << c.role;
  }
}

// A project with every optional part switched on, so that one card shows the pin, the lock, both
// tags and the progress bar.
ResumeProjet complet() {
  ResumeProjet p = projet({true, false, false, false, false}, false, 12, 1, 200);
  p.epingle = true;
  p.verrouille = true;
  p.chiffre = true;
  p.monRole = "enqueteur";
  return p;
}

TEST(CarteProjet, ContenuEtOuverture) {
  Langue fr(QLocale::French);
  int ouvert = 0;
  CarteProjet carte(complet(), false, [&] { ++ouvert; }, {TmEntreeMenu{"edit", "Renommer", [] {}}});
  EXPECT_EQ(carte.objectName(), "carte-/p/enquete.tessamuro");
  // The tooltips name the action offered, not the state: a pinned project offers to unpin, a
  // locked one to remove its code.
  EXPECT_EQ(carte.findChild<QWidget*>("epingle")->toolTip(), "Ne plus épingler");
  EXPECT_EQ(carte.findChild<QWidget*>("verrou")->toolTip(), "Retirer le code");
  EXPECT_EQ(carte.findChild<TmEtiquette*>("role-projet")->texte(), "Enquêteur");
  EXPECT_EQ(carte.findChild<TmEtiquette*>("protege")->texte(), "Protégé");
  // One response out of 200 expected gives 1 / 200 = 0.005.
  EXPECT_DOUBLE_EQ(carte.findChild<TmProgression*>("progression")->valeur(), 0.005);
  // Two, although etapes has a single finished step: as in the step text, one response is enough
  // to reach collection.
  EXPECT_EQ(carte.findChild<TmPas*>("pas")->faits(), 2);
  EXPECT_EQ(carte.findChild<TmTexte*>("date")->texte().left(12), "Aujourd'hui,");
  // Activating the inner card must run the opening callback exactly once.
  carte.carte()->activer();
  EXPECT_EQ(ouvert, 1);

  // A plain project: no marks, no tags, no bar.
  CarteProjet simple(projet({}, false, 3, 0, 0), true, [] {}, QList<TmEntreeMenu>{});
  // A lookup by name also returns null when the name itself has changed. The first half of this
  // test finds the same five names on the full card, which keeps these checks meaningful; rename
  // them in both places.
  EXPECT_EQ(simple.findChild<QWidget*>("epingle"), nullptr);
  EXPECT_EQ(simple.findChild<QWidget*>("verrou"), nullptr);
  EXPECT_EQ(simple.findChild<QWidget*>("role-projet"), nullptr);
  EXPECT_EQ(simple.findChild<QWidget*>("protege"), nullptr);
  EXPECT_EQ(simple.findChild<QWidget*>("progression"), nullptr);
}

// No pixels are compared: the test passes once each picture is written, and the pictures are there
// to be looked at.
TEST(CarteProjet, RendusEnPng) {
  Langue fr(QLocale::French);
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/accueil");
  // Saving an image does not create folders, so the path must exist first; mkpath also succeeds
  // when it already does.
  QDir().mkpath(dossier);
  struct Variante {
    const char* nom;
    bool sombre, compact;
    int largeur;
  } variantes[] = {{"clair", false, false, 420}, {"sombre", true, false, 420}, {"compact", false, true, 360}};
  for (const auto& v : variantes) {
    const TmTheme base = v.sombre ? TmTheme::sombre() : TmTheme::clair();
    const TmTheme theme = v.compact ? TmTheme::mobile(base) : base;
    QWidget fond;
    // The card belongs to fond, which deletes it at the end of each turn of the loop.
    auto* carte = new CarteProjet(complet(), v.compact, [] {}, {TmEntreeMenu{"edit", "Renommer", [] {}}}, &fond);
    TmTheme::appliquer(&fond, theme);
    // Without this fill, from the Window colour set below, the picture would lack the theme's
    // background around the card.
    fond.setAutoFillBackground(true);
    QPalette pal = fond.palette();
    pal.setColor(QPalette::Window, theme.fond());
    fond.setPalette(pal);
    // A margin of 16 on each side leaves 388 of a width of 420. heightForWidth gives -1 when the
    // height does not depend on the width, hence the fallback to the size hint.
    carte->setGeometry(16, 16, v.largeur - 32, carte->heightForWidth(v.largeur - 32) > 0
                                                   ? carte->heightForWidth(v.largeur - 32)
                                                   : carte->sizeHint().height());
    fond.resize(v.largeur, carte->height() + 32);
    fond.show();
    // Lets pending layout and style events finish before the grab.
    attendre();
    ASSERT_TRUE(fond.grab().toImage().save(dossier + QStringLiteral("/carte-projet-%1.png").arg(v.nom)));
  }
}

}  // namespace
}  // namespace tessamuro
