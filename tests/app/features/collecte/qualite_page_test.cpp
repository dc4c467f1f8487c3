// The quality screen over real project files: an empty project, the
// interviewers' lines (targets, refusals, median lengths in minutes), the
// flagged interviews and their labels, the assignment dialog's checks and
// what it stores, the back-check count and its log entry, the AI action
// present only when given, a file that cannot be read; in French and English.
#include "features/collecte/qualite_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_ia.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "projet/fichier_projet.h"
#include "qt/fuseau_horaire.h"
#include "qt/vues_essais.h"
#include "systeme/temps.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using namespace essais;

// One interview as a test describes it. Tests name only the fields that matter and the rest keep
// their defaults; designated initialisers must follow the order of declaration, so moving a field
// breaks the callers.
struct Entree {
  QString enqueteur;
  // The length from start to end. The default of 600 seconds is the "10 min" seen in the expected
  // lines.
  qint64 secondes = 600;
  // Three states: no value records no consent at all, true records it, and false makes the
  // interview a refusal.
  std::optional<bool> consentement = {};
  QString origine = QStringLiteral("saisie");
  QList<int> valeurs = {};  // the answers to the five number questions, when given
};

// The fixture holds the project file but no page. Each test owns the pages it opens, so it can
// build one per language over the same data.
class Qualite_ : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("qualite.tessamuro"));
    FichierProjet::creer(chemin_, QStringLiteral("Qualité")).fermer();
  }

  // Writes finished interviews into the project in the order given, so their numbers follow the
  // list: in a new project, the first entry is number 1.
  void entretiens(const QList<Entree>& entrees) {
    FichierProjet::avec(chemin_, [&](FichierProjet& f) {
      QStringList variables;
      for (const Variable& v : f.variables()) variables << v.id;
      // Tops the project up to five number questions instead of adding five at each call: with two
      // variables present, it creates q3 to q5.
      for (int i = variables.size(); i < 5; ++i)
        variables << f.ajouterVariable(QStringLiteral("q%1").arg(i + 1), QStringLiteral("nombre"), {}, {}).id;
      for (const Entree& e : entrees) {
        const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), e.origine);
        // The answer at position i goes to the variable at position i, so an entry may not hold
        // more values than there are variables.
        for (qsizetype i = 0; i < e.valeurs.size(); ++i) f.definirReponses(r.id, variables[i], {Json(e.valeurs[i])});
        if (e.consentement) f.definirConsentement(r.id, *e.consentement);
        f.terminerEntretien(r.id);
        // Times are in microseconds: milliseconds × 1000, plus one hour of 3'600'000'000 for each
        // number. Number 1 starts at 09:00 and number 2 at 10:00, so no two interviews of a
        // project share a start.
        const qint64 debut = QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch() * 1000 +
                             r.numero * 3600'000'000LL;
        // Runs after terminerEntretien so that the chosen start and end are the ones that remain.
        // An entry of 20 seconds ends 20'000'000 microseconds after its start.
        f.base().executer(QStringLiteral("UPDATE repondant SET enqueteur = ?, debut = ?, fin = ? WHERE id = ?"),
                          {e.enqueteur, temps::texteTemps(debut), temps::texteTemps(debut + e.secondes * 1'000'000),
                           r.id});
      }
    });
  }

  // The caller owns the page. With no function given, avis is empty, which is how an opener
  // without the AI review is represented. 1280 pixels gives the wide layout.
  std::unique_ptr<QualitePage> ouvrir(std::function<void()> avis = {}, int largeur = 1280) {
    auto page = std::make_unique<QualitePage>(chemin_, std::move(avis));
    page->resize(largeur, 720);
    page->show();
    attendre();
    return page;
  }

  // Reads the assignments from the file again, so a test checks what was really written and not
  // what the page remembers.
  Affectations stockees() {
    Affectations a;
    FichierProjet::avec(chemin_, [&](FichierProjet& f) { a = qualite::lireAffectations(f); });
    return a;
  }

  // Returns the detail of each log entry with this action; an empty list means that nothing was
  // logged.
  QStringList journal(const char* action) {
    QStringList details;
    FichierProjet::avec(chemin_, [&](FichierProjet& f) {
      auto r = f.base().preparer(QStringLiteral("SELECT detail FROM journal WHERE action = ?"));
      r.lier(1, QString::fromLatin1(action));
      while (r.suivante()) details << r.texte(0);
    });
    return details;
  }

  static QString texte(const QWidget& racine, const char* nom) {
    // A missing widget gives an empty string, so comparing with "" also serves to check that a
    // text is gone.
    auto* t = trouver<TmTexte>(racine, QString::fromLatin1(nom));
    return t ? t->texte() : QString();
  }
  static QString alerte(const QWidget& racine, const char* nom) {
    // As with texte(), an alert that isn't there reads as an empty string instead of stopping the
    // test.
    auto* a = trouver<TmAlerte>(racine, QString::fromLatin1(nom));
    return a ? a->texte() : QString();
  }
  static QWidget* enqueteur(const QWidget& page, const QString& nom) {
    // The card's object name carries the interviewer's name as stored. An empty name therefore
    // finds the card of the interviews that have none.
    return trouver<QWidget>(page, QStringLiteral("enqueteur-") + nom);
  }
  static AffectationDialogue* dialogue() {
    // Null when no dialog is open or when the active one is of another type. Tests use it to tell
    // a refused entry from an accepted one.
    return qobject_cast<AffectationDialogue*>(QApplication::activeModalWidget());
  }
  // Opens the dialog for a new interviewer, types the fields and saves.
  static void ajouter(QualitePage& page, const QString& nom, const QString& zone, const QString& objectif) {
    page.findChild<TmBouton*>(QStringLiteral("ajouter-enqueteur"))->click();
    attendre();
    AffectationDialogue* d = dialogue();
    // Leaves only this helper on failure; the calling test goes on and must check the result
    // itself.
    ASSERT_NE(d, nullptr);
    taper(d->findChild<TmChamp*>(QStringLiteral("nom")), nom);
    taper(d->findChild<TmChamp*>(QStringLiteral("zone")), zone);
    taper(d->findChild<TmChamp*>(QStringLiteral("objectif")), objectif);
    // If the entry is refused, the dialog stays open when this helper returns, and the caller has
    // to close it.
    d->findChild<TmBouton*>(QStringLiteral("enregistrer"))->click();
    attendre();
  }

  // The interview times are built in UTC, so the tests run in that zone too, whatever the
  // machine's own.
  FuseauHoraire fuseau_{"UTC"};
  Langue langue_{QLocale::French};
  QTemporaryDir dossier_;
  QString chemin_;
};

TEST_F(Qualite_, ProjetVide) {
  for (const auto& [langue, sousTitre, aucunEnqueteur, aucunControle, aucunTirage] :
       {std::tuple{QLocale::French, "Aucun entretien reçu", "Aucun enquêteur pour l'instant.",
                   "Aucun entretien n'est signalé.", "Aucun entretien reçu à tirer."},
        std::tuple{QLocale::English, "No interview received", "No interviewer yet.", "No interview is flagged.",
                   "No received interview to draw."}}) {
    // Set before the page is opened, so that its texts are made in this language; it lasts for one
    // turn of the loop.
    Langue l(langue);
    auto page = ouvrir();
    EXPECT_TRUE(textesVisibles(*page->entete()).contains(QString::fromUtf8(sousTitre)));
    EXPECT_EQ(texte(*page, "aucun-enqueteur"), QString::fromUtf8(aucunEnqueteur));
    EXPECT_EQ(alerte(*page, "aucun-controle"), QString::fromUtf8(aucunControle));
    EXPECT_EQ(alerte(*page, "aucun-tirage"), QString::fromUtf8(aucunTirage));
    // Nothing to draw from: no count field, no draw button.
    EXPECT_EQ(trouver<TmChamp>(*page, QStringLiteral("nombre")), nullptr);
    EXPECT_EQ(trouver<TmBouton>(*page, QStringLiteral("tirer")), nullptr);
    // ouvrir() was called without a function here, so the header must offer no AI action.
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("qualite-avis-ia")), nullptr);
  }
}

// The AI review stands in the header only when the opener gives it.
TEST_F(Qualite_, AvisDeLIaSeulementDonne) {
  int avis = 0;
  auto page = ouvrir([&] { ++avis; });
  auto* bouton = page->entete()->findChild<TmBouton*>(QStringLiteral("qualite-avis-ia"));
  ASSERT_NE(bouton, nullptr);
  EXPECT_EQ(bouton->libelle(), "Avis de l'IA");
  EXPECT_EQ(bouton->genre(), TmGenreBouton::principal);
  // The page does no review itself: a click calls the opener's function, exactly once.
  bouton->click();
  EXPECT_EQ(avis, 1);
}

TEST_F(Qualite_, LignesDesEnqueteurs) {
  QList<Entree> entrees;
  // Thirty completed interviews against the target of 20 stored below, then one refusal. The
  // refusal is counted apart and does not raise the 30.
  for (int i = 0; i < 30; ++i) entrees << Entree{.enqueteur = QStringLiteral("Nord")};
  entrees << Entree{.enqueteur = QStringLiteral("Nord"), .consentement = false};
  // One interview each: its length is the median.
  entrees << Entree{.enqueteur = QStringLiteral("A"), .secondes = 20}
          << Entree{.enqueteur = QStringLiteral("B"), .secondes = 90}
          << Entree{.enqueteur = QStringLiteral("C"), .secondes = 149} << Entree{.enqueteur = QString()}
          << Entree{.enqueteur = QStringLiteral("C"), .secondes = 149};
  // The list holds 36 entries: 31 for Nord, one each for A and B, two for C and one without a
  // name. The header announces 35, because the refusal is not a received interview.
  entretiens(entrees);
  // The assignment is tied to the interviews by the name alone, so it must be spelled exactly as
  // in the entries.
  FichierProjet::avec(chemin_, [](FichierProjet& f) {
    qualite::enregistrerAffectations(f, {{QStringLiteral("Nord"), {QStringLiteral("Nord-Est"), 20}}});
  });
  // Median lengths are shown to the nearest minute but never below one: 20 s gives 1, 90 s gives 2
  // and 149 s gives 2.
  const struct {
    QLocale::Language langue;
    const char *sousTitre, *nord, *a, *b, *c, *sansNom, *sansNomLigne;
  } cas[] = {
      {QLocale::French, "35 entretiens reçus", "Zone : Nord-Est · 30 sur 20 · 1 refus · Durée médiane : 10 min",
       "1 entretien · Durée médiane : 1 min", "1 entretien · Durée médiane : 2 min",
       "2 entretiens · Durée médiane : 2 min", "Entretiens sans nom d'enquêteur", "1 entretien · Durée médiane : 10 min"},
      {QLocale::English, "35 interviews received",
       "Area: Nord-Est · 30 of 20 · 1 refusal · Median length: 10 min", "1 interview · Median length: 1 min",
       "1 interview · Median length: 2 min", "2 interviews · Median length: 2 min",
       "Interviews with no interviewer name", "1 interview · Median length: 10 min"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.sousTitre);
    Langue l(c.langue);
    auto page = ouvrir();
    EXPECT_TRUE(textesVisibles(*page->entete()).contains(QString::fromUtf8(c.sousTitre)));
    QWidget* nord = enqueteur(*page, QStringLiteral("Nord"));
    ASSERT_NE(nord, nullptr);
    EXPECT_EQ(texte(*nord, "ligne"), QString::fromUtf8(c.nord));
    // Beyond the target the bar is full, in the success colour.
    auto* barre = nord->findChild<TmProgression*>(QStringLiteral("progression"));
    ASSERT_NE(barre, nullptr);
    // 30 of 20 would be 1.5; the bar's value is held at 1.0.
    EXPECT_EQ(barre->valeur(), 1.0);
    EXPECT_EQ(barre->couleurRemplie(), TmCouleur::succes);
    EXPECT_EQ(texte(*enqueteur(*page, QStringLiteral("A")), "ligne"), QString::fromUtf8(c.a));
    EXPECT_EQ(texte(*enqueteur(*page, QStringLiteral("B")), "ligne"), QString::fromUtf8(c.b));
    EXPECT_EQ(texte(*enqueteur(*page, QStringLiteral("C")), "ligne"), QString::fromUtf8(c.c));
    // Without a target: no bar. Without a name: no way to assign.
    EXPECT_EQ(enqueteur(*page, QStringLiteral("A"))->findChild<TmProgression*>(), nullptr);
    QWidget* sansNom = enqueteur(*page, QString());
    ASSERT_NE(sansNom, nullptr);
    EXPECT_EQ(texte(*sansNom, "nom"), QString::fromUtf8(c.sansNom));
    EXPECT_EQ(texte(*sansNom, "ligne"), QString::fromUtf8(c.sansNomLigne));
    // An assignment is stored under a name, so the group without one has no button for it.
    EXPECT_EQ(sansNom->findChild<TmBoutonIcone*>(QStringLiteral("affecter")), nullptr);
    auto* affecter = nord->findChild<TmBoutonIcone*>(QStringLiteral("affecter"));
    ASSERT_NE(affecter, nullptr);
    // The button shows only an icon; its accessible name includes the interviewer, which tells one
    // card's button from another's.
    EXPECT_EQ(affecter->nom(), (c.langue == QLocale::French ? "Affecter " : "Assign ") + QStringLiteral("Nord"));
  }
}

TEST_F(Qualite_, EntretiensSignales) {
  QList<Entree> entrees;
  // Interviews 4 and 6 share these five answers. The others give i four times and then i + 1, for
  // example 1, 1, 1, 1, 2, so no other pair matches.
  const QList<int> memes = {1, 2, 3, 4, 5};
  for (int i = 1; i <= 6; ++i)
    entrees << Entree{.enqueteur = i == 6 ? QStringLiteral("Awa") : QString(),
                      .valeurs = i == 4 || i == 6 ? memes : QList<int>{i, i, i, i, i + 1}};
  // A phone interview without a position, by the same interviewer.
  entrees << Entree{.enqueteur = QStringLiteral("Awa"), .origine = QStringLiteral("mobile"),
                    .valeurs = {7, 7, 7, 7, 9}};
  entretiens(entrees);
  for (const auto& [langue, doublon, titre, gps, aVerifier] :
       {std::tuple{QLocale::French, "Mêmes réponses que le n° 4", "Entretien n° 6, par Awa", "Sans position GPS",
                   "2 à vérifier"},
        std::tuple{QLocale::English, "Same answers as no. 4", "Interview no. 6, by Awa", "No GPS position",
                   "2 to check"}}) {
    Langue l(langue);
    auto page = ouvrir();
    // Two flags for seven interviews: number 6 repeats number 4, and number 7 came from a phone
    // without a position. Number 4 itself is not flagged, as only the later copy points back to
    // the earlier one.
    ASSERT_EQ(page->resultat()->controles.size(), 2);
    // Highest number first.
    QWidget* septieme = trouver<QWidget>(*page, QStringLiteral("controle-7"));
    QWidget* sixieme = trouver<QWidget>(*page, QStringLiteral("controle-6"));
    ASSERT_NE(septieme, nullptr);
    ASSERT_NE(sixieme, nullptr);
    // Both positions are mapped to the page, since each card's own y is relative to its parent and
    // could not be compared directly.
    EXPECT_LT(septieme->mapTo(page.get(), QPoint()).y(), sixieme->mapTo(page.get(), QPoint()).y());
    EXPECT_EQ(texte(*sixieme, "titre"), QString::fromUtf8(titre));
    auto* signal = sixieme->findChild<TmEtiquette*>(QStringLiteral("signal"));
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->texte(), QString::fromUtf8(doublon));
    EXPECT_EQ(septieme->findChild<TmEtiquette*>(QStringLiteral("signal"))->texte(), QString::fromUtf8(gps));
    auto* awa = enqueteur(*page, QStringLiteral("Awa"))->findChild<TmEtiquette*>(QStringLiteral("a-verifier"));
    ASSERT_NE(awa, nullptr);
    // Both flagged interviews are Awa's, hence 2.
    EXPECT_EQ(awa->texte(), QString::fromUtf8(aVerifier));
    EXPECT_EQ(awa->genre(), TmGenreEtiquette::avertissement);
    // Number 4 belongs to the group without a name. That group has no label, which confirms that
    // the earlier of two identical interviews is not held against anyone.
    EXPECT_EQ(enqueteur(*page, QString())->findChild<TmEtiquette*>(QStringLiteral("a-verifier")), nullptr);
  }
}

// An interviewer added with an empty area and target is stored with the
// target 0 and listed without a bar.
TEST_F(Qualite_, AjouterSansZoneNiObjectif) {
  auto page = ouvrir();
  // The spaces around the name are dropped before it is stored, as the comparison with "Kouassi"
  // shows.
  ajouter(*page, QStringLiteral("  Kouassi  "), QString(), QString());
  // A closed dialog means that the entry was accepted.
  EXPECT_EQ(dialogue(), nullptr);
  const Affectations a = stockees();
  ASSERT_EQ(a.size(), 1);
  EXPECT_EQ(a[0].first, "Kouassi");
  EXPECT_EQ(a[0].second, (Affectation{QString(), 0}));
  QWidget* kouassi = enqueteur(*page, QStringLiteral("Kouassi"));
  ASSERT_NE(kouassi, nullptr);
  // With no interview there is no median, so the line says "inconnue" rather than 0 min.
  EXPECT_EQ(texte(*kouassi, "ligne"), "Aucun entretien · Durée médiane : inconnue");
  EXPECT_EQ(kouassi->findChild<TmProgression*>(), nullptr);
  // The empty-list message must be gone now that one interviewer is listed, even though no
  // interview has been received.
  EXPECT_EQ(texte(*page, "aucun-enqueteur"), QString());
}

// Names compare exactly once trimmed; targets are whole numbers of 0 or more.
TEST_F(Qualite_, VerificationsDuDialogue) {
  FichierProjet::avec(chemin_, [](FichierProjet& f) {
    qualite::enregistrerAffectations(f, {{QStringLiteral("Nord"), {QStringLiteral("Centre"), 8}}});
  });
  const char* const dejaLa = "Cet enquêteur est déjà dans la liste.";
  const char* const sansNom = "Saisissez le nom de l'enquêteur.";
  const char* const entier = "Saisissez un nombre entier, ou laissez vide.";
  // An empty error text means that the field must show none. " Nord " is a duplicate once trimmed,
  // while "nord" differs by case and is accepted. With an empty name and "-3", both errors appear
  // together.
  const struct {
    const char *nom, *objectif, *erreurNom, *erreurObjectif;
    qint64 stocke;  // the stored target when accepted
  } cas[] = {
      {"Nord", "", dejaLa, "", 0},    {" Nord ", "5", dejaLa, "", 0}, {"", "", sansNom, "", 0},
      {"Est", "12,5", "", entier, 0}, {"Est", "douze", "", entier, 0}, {"Est", "-3", "", entier, 0},
      {"", "-3", sansNom, entier, 0}, {"nord", "0", "", "", 0},       {"Sud", " 15 ", "", "", 15},
  };
  // One page serves all the rows, so the accepted names pile up; each row therefore compares with
  // the count taken just before it.
  auto page = ouvrir();
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.nom) + "/" + c.objectif);
    const qsizetype avant = stockees().size();
    ajouter(*page, QString::fromUtf8(c.nom), QStringLiteral(" Zone "), QString::fromUtf8(c.objectif));
    // A row expects a refusal as soon as one of its two error texts is not empty.
    const bool refuse = *c.erreurNom || *c.erreurObjectif;
    AffectationDialogue* d = dialogue();
    ASSERT_EQ(d != nullptr, refuse);
    if (refuse) {
      EXPECT_EQ(d->findChild<TmChamp*>(QStringLiteral("nom"))->erreur(), QString::fromUtf8(c.erreurNom));
      EXPECT_EQ(d->findChild<TmChamp*>(QStringLiteral("objectif"))->erreur(), QString::fromUtf8(c.erreurObjectif));
      // A refused entry must leave the file as it was.
      EXPECT_EQ(stockees().size(), avant);
      // The dialog has to be closed before the next row, otherwise it would still be the active
      // one when ajouter() looks for its own.
      d->findChild<TmBouton*>(QStringLiteral("annuler"))->click();
      attendre();
      continue;
    }
    const Affectations a = stockees();
    ASSERT_EQ(a.size(), avant + 1);
    // A new interviewer goes to the end of the stored list, so back() is the one just added.
    EXPECT_EQ(a.back().first, QString::fromUtf8(c.nom).trimmed());
    EXPECT_EQ(a.back().second, (Affectation{QStringLiteral("Zone"), c.stocke}));
  }
  // "nord" is another interviewer, listed without a target.
  EXPECT_EQ(texte(*enqueteur(*page, QStringLiteral("nord")), "ligne"),
            "Zone : Zone · Aucun entretien · Durée médiane : inconnue");
  EXPECT_EQ(enqueteur(*page, QStringLiteral("nord"))->findChild<TmProgression*>(), nullptr);
}

// Assigning a listed interviewer: no name field, the current values shown,
// the stored place kept; Cancel changes nothing.
TEST_F(Qualite_, AffecterUnEnqueteurListe) {
  entretiens({{.enqueteur = QStringLiteral("Awa")}, {.enqueteur = QStringLiteral("Yao")}});
  // Stored in the reverse order of the interviews, so that finding Yao first afterwards proves
  // that the stored order is kept.
  FichierProjet::avec(chemin_, [](FichierProjet& f) {
    qualite::enregistrerAffectations(f, {{QStringLiteral("Yao"), {QStringLiteral("Sud"), 4}},
                                         {QStringLiteral("Awa"), {QStringLiteral("Nord"), 0}}});
  });
  auto page = ouvrir();
  // Cancel comes first: the second turn expects to find 4 in the field again, which holds only if
  // the cancelled 9 was not kept.
  for (const bool enregistrer : {false, true}) {
    SCOPED_TRACE(enregistrer);
    enqueteur(*page, QStringLiteral("Yao"))->findChild<TmBoutonIcone*>(QStringLiteral("affecter"))->click();
    attendre();
    AffectationDialogue* d = dialogue();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titre()->texte(), "Affecter Yao");
    // The name is fixed when assigning from a card; it appears only in the dialog's title.
    EXPECT_EQ(d->findChild<TmChamp*>(QStringLiteral("nom")), nullptr);
    EXPECT_EQ(texteDe(d->findChild<TmChamp*>(QStringLiteral("zone"))), "Sud");
    EXPECT_EQ(texteDe(d->findChild<TmChamp*>(QStringLiteral("objectif"))), "4");
    taper(d->findChild<TmChamp*>(QStringLiteral("objectif")), QStringLiteral("9"));
    d->findChild<TmBouton*>(QString::fromLatin1(enregistrer ? "enregistrer" : "annuler"))->click();
    attendre();
    EXPECT_EQ(dialogue(), nullptr);
    const Affectations a = stockees();
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].first, "Yao");
    // Cancelling keeps the 4, saving stores the 9, and in both cases the list still holds two
    // entries.
    EXPECT_EQ(a[0].second.objectif, enregistrer ? 9 : 4);
  }
  EXPECT_EQ(texte(*enqueteur(*page, QStringLiteral("Yao")), "ligne"),
            "Zone : Sud · 1 sur 9 · Durée médiane : 10 min");
  // A target of 0 shows as an empty field.
  enqueteur(*page, QStringLiteral("Awa"))->findChild<TmBoutonIcone*>(QStringLiteral("affecter"))->click();
  attendre();
  ASSERT_NE(dialogue(), nullptr);
  EXPECT_EQ(texteDe(dialogue()->findChild<TmChamp*>(QStringLiteral("objectif"))), "");
  // Closes the last dialog without saving, so that it does not remain open over a page about to be
  // destroyed.
  dialogue()->reject();
  attendre();
}

// With 12 interviews, a count outside 1..12 is refused and clears the last
// numbers; " 3 " draws three of them and logs the draw with its seed.
TEST_F(Qualite_, ContreEnquete) {
  // Twelve interviews can be drawn and the thirteenth is a refusal, so the upper limit in the
  // messages is 12 and not 13.
  QList<Entree> entrees(12, Entree{.enqueteur = QStringLiteral("Awa")});
  entrees << Entree{.enqueteur = QStringLiteral("Awa"), .consentement = false};  // not drawn from
  entretiens(entrees);
  auto page = ouvrir();
  // Finds the field and the button at each call, since a draw makes them again. Inside the lambda,
  // the parameter texte hides the fixture's helper of the same name.
  auto compter = [&](const QString& texte) {
    taper(trouver<TmChamp>(*page, QStringLiteral("nombre")), texte);
    trouver<TmBouton>(*page, QStringLiteral("tirer"))->click();
    attendre();
  };
  compter(QStringLiteral(" 3 "));
  ASSERT_EQ(page->tires().size(), 3);
  EXPECT_TRUE(page->erreurNombre().isEmpty());
  EXPECT_EQ(texte(*page, "tirage-titre"), "3 entretiens tirés, par numéro :");
  QStringList numeros;
  for (qint64 n : page->tires()) {
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 12);
    numeros << QString::number(n);
  }
  auto* liste = trouver<TmTexteRiche>(*page, QStringLiteral("tirage-numeros"));
  ASSERT_NE(liste, nullptr);
  // The numbers are shown in the order in which the page holds them, separated by a comma and a
  // space.
  EXPECT_EQ(liste->toPlainText(), numeros.join(QStringLiteral(", ")));
  const QStringList details = journal("contre_enquete");
  ASSERT_EQ(details.size(), 1);
  // The log's detail is JSON with the count, the seed and the numbers drawn. For the seed, only
  // the type is checked, not a value.
  const Json detail = Json::parse(details[0].toStdString());
  EXPECT_EQ(detail["nombre"], 3);
  EXPECT_TRUE(detail["graine"].is_number_integer());
  EXPECT_EQ(detail["numeros"].size(), 3u);
  // The log keeps the numbers in the page's order, so its first is also the first one shown.
  EXPECT_EQ(detail["numeros"][0].get<qint64>(), page->tires()[0]);

  for (const char* refuse : {"13", "0", "trois", "", "2.5"}) {
    SCOPED_TRACE(refuse);
    // A valid draw comes first so that the refusal has something to clear. These five draws each
    // write one log entry, which with the first draw makes the six expected after the loop.
    compter(QStringLiteral(" 1 "));
    ASSERT_EQ(page->tires().size(), 1);
    EXPECT_EQ(texte(*page, "tirage-titre"), "Entretien tiré, par numéro :");
    compter(QString::fromUtf8(refuse));
    EXPECT_TRUE(page->tires().isEmpty());
    EXPECT_EQ(page->erreurNombre(), "Saisissez un nombre entre 1 et 12.");
    EXPECT_EQ(trouver<TmChamp>(*page, QStringLiteral("nombre"))->erreur(), "Saisissez un nombre entre 1 et 12.");
    // The list of numbers disappears with the refusal, so an old draw can't be taken for the
    // result of the new count.
    EXPECT_EQ(trouver<TmTexteRiche>(*page, QStringLiteral("tirage-numeros")), nullptr);
  }
  // Refused counts write nothing.
  EXPECT_EQ(journal("contre_enquete").size(), 1 + 5);
  // The language changes while the page is already open; the next error must be in English without
  // opening it again.
  Langue en(QLocale::English);
  compter(QStringLiteral("40"));
  EXPECT_EQ(page->erreurNombre(), "Enter a number between 1 and 12.");
}

// Made again under the user's hands, the screen keeps their place: the page
// scrolled to the back-check stays there when a draw is made or refused,
// and the button pressed keeps the focus.
TEST_F(Qualite_, LaPlaceDeLUtilisateurTientAuxReconstructions) {
  // Eight interviewers with two interviews each make 16 to draw from, which is the limit quoted in
  // the error below. They also make the page taller than its 420 pixels.
  QList<Entree> entrees;
  for (const char* nom : {"Awa", "Koffi", "Fanta", "Yao", "Mariam", "Issa", "Aya", "Brice"})
    entrees << Entree{.enqueteur = QString::fromLatin1(nom)} << Entree{.enqueteur = QString::fromLatin1(nom)};
  entretiens(entrees);
  auto page = ouvrir();
  page->resize(1280, 420);
  montrerActive(*page);
  attendre();
  // Looked up at each use, because a draw or a refusal makes the body again.
  const auto defilement = [&] { return trouver<QScrollArea>(*page, QStringLiteral("corps")); };
  ASSERT_NE(defilement(), nullptr);
  defilement()->verticalScrollBar()->setValue(defilement()->verticalScrollBar()->maximum());
  attendre();
  const int bas = decalage(defilement());
  // At an offset of 0 the later comparisons would prove nothing.
  ASSERT_GT(bas, 0);

  auto* champ = trouver<TmChamp>(*page, QStringLiteral("nombre"));
  ASSERT_NE(champ, nullptr);
  cliquerSouris(champ->editeur());
  frapper(QStringLiteral("30"));
  cliquerSouris(trouver<TmBouton>(*page, QStringLiteral("tirer")));
  EXPECT_EQ(page->erreurNombre(), QStringLiteral("Saisissez un nombre entre 1 et 16."));
  EXPECT_EQ(decalage(defilement()), bas);
  // The button is looked up afresh: the focus must be on the one now on screen, not on the one
  // that was pressed.
  EXPECT_EQ(QApplication::focusWidget(), trouver<TmBouton>(*page, QStringLiteral("tirer")));

  // The refused "30" is still in the field, so two backspaces empty it before "3" is typed.
  cliquerSouris(trouver<TmChamp>(*page, QStringLiteral("nombre"))->editeur());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  frapper(QStringLiteral("3"));
  // Tab must lead from the field straight to the draw button, so the tab order has to hold after
  // the page was made again.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), trouver<TmBouton>(*page, QStringLiteral("tirer")));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  attendre();
  EXPECT_EQ(page->tires().size(), 3);
  EXPECT_EQ(decalage(defilement()), bas);
  EXPECT_EQ(QApplication::focusWidget(), trouver<TmBouton>(*page, QStringLiteral("tirer")));
}

// A file gone: only the reading error, for good, even when the draw is the
// failing write.
TEST_F(Qualite_, FichierIllisible) {
  entretiens({{.enqueteur = QStringLiteral("Awa")}, {.enqueteur = QStringLiteral("Awa")}});
  auto page = ouvrir();
  ASSERT_NE(trouver<TmChamp>(*page, QStringLiteral("nombre")), nullptr);
  // The page was read while the file existed; the file then disappears underneath it, and the draw
  // is the first thing to notice.
  ASSERT_TRUE(QFile::remove(chemin_));
  taper(trouver<TmChamp>(*page, QStringLiteral("nombre")), QStringLiteral("1"));
  trouver<TmBouton>(*page, QStringLiteral("tirer"))->click();
  attendre();
  EXPECT_TRUE(page->erreur());
  EXPECT_EQ(alerte(*page, "erreur"), "Les entretiens du projet n'ont pas pu être lus.");
  EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("section-enqueteurs")), nullptr);
  // A draw that could not be logged is not shown: no numbers may remain.
  EXPECT_TRUE(page->tires().isEmpty());

  // Built directly, since ouvrir() always uses chemin_. This file never existed, so here the first
  // reading is what fails.
  auto absente = std::make_unique<QualitePage>(dossier_.filePath(QStringLiteral("absent.tessamuro")));
  absente->show();
  attendre();
  EXPECT_EQ(alerte(*absente, "erreur"), "Les entretiens du projet n'ont pas pu être lus.");
  EXPECT_TRUE(textesVisibles(*absente->entete()).contains("Aucun entretien reçu"));
  Langue en(QLocale::English);
  // Neither shown nor given time to run: the error must already be in place when the constructor
  // returns.
  QualitePage anglaise(dossier_.filePath(QStringLiteral("absent.tessamuro")));
  EXPECT_EQ(alerte(anglaise, "erreur"), "The project's interviews could not be read.");
}

// The header turns compact under 1024 pixels, and back.
TEST_F(Qualite_, EnteteCompacteSousMilleVingtQuatre) {
  // 1023 is the last compact width and 1024 the first full one, so the two sizes sit on either
  // side of the limit.
  auto page = ouvrir({}, 1023);
  const int compacte = page->entete()->sizeHint().height();
  page->resize(1024, 720);
  // Lets the resize be handled before the header is measured again.
  attendre();
  EXPECT_GT(page->entete()->sizeHint().height(), compacte);
}

}  // namespace
}  // namespace tessamuro
