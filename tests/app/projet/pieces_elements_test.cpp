// Attachments, elements and the method log.
#include "outils_projet.h"

#include "questionnaire/modele.h"
#include "systeme/json_souple.h"

namespace tessamuro::essais {
namespace {

// Gives each test a new project that stays open until the test ends. It is held in an optional
// because it is only created in SetUp, and f() reads it unchecked, so nothing may call f() before
// that.
class Magasins : public DossierProjets {
 protected:
  void SetUp() override { f_.emplace(FichierProjet::creer(chemin(QStringLiteral("m.tessamuro")), QStringLiteral("P"))); }
  FichierProjet& f() { return *f_; }
  QString modifieLe() { return f().base().valeur(QStringLiteral("SELECT valeur FROM projet WHERE cle = 'modifie_le'")).texte(); }
  // Sets the modification date far in the past, so a test can tell whether the next call renews it
  // without waiting for the clock. Running SQL through base() does not renew it, otherwise this
  // value would not hold.
  void vieillir() {
    f().base().executer(QStringLiteral("UPDATE projet SET valeur = '2000-01-01T00:00:00.000000Z' WHERE cle = 'modifie_le'"));
  }
  std::optional<FichierProjet> f_;
};

TEST_F(Magasins, LesPiecesJointesEtLeursListes) {
  const Repondant r = f().ajouterRepondant({}, QStringLiteral("saisie"));
  const Variable v = f().ajouterVariable(QStringLiteral("photo"), QStringLiteral("image"), {}, {});
  vieillir();
  const QString son = f().ajouterPieceJointe(QByteArray("RIFF...."), QStringLiteral("audio"), QStringLiteral("a.wav"), r.id,
                                             QStringLiteral("audio/wav"), v.id);
  EXPECT_NE(modifieLe(), "2000-01-01T00:00:00.000000Z");
  // An empty attachment is valid. Reading it gives an optional that holds empty bytes, which is
  // distinct from the empty optional returned for an unknown id.
  const QString logo = f().ajouterPieceJointe(QByteArray(), QStringLiteral("image"), QStringLiteral("logo.png"));
  EXPECT_EQ(f().pieceJointe(son), QByteArray("RIFF...."));
  EXPECT_EQ(f().pieceJointe(logo), QByteArray(""));
  EXPECT_FALSE(f().pieceJointe(QStringLiteral("absente")).has_value());
  // The size is that of the bytes: "RIFF" and four dots make 8. The logo is not listed, as it was
  // added without a respondent.
  EXPECT_EQ(f().piecesJointesDe(r.id), (QList<PieceJointe>{{son, "audio", "a.wav", 8, v.id}}));
  ASSERT_EQ(f().audios().size(), 1);
  EXPECT_EQ(f().audios()[0].second, r.id);
  const auto toutes = f().toutesLesPiecesJointes();
  ASSERT_EQ(toutes.size(), 2);
  EXPECT_EQ(toutes[1].piece.id, logo);
  EXPECT_FALSE(toutes[1].repondantId.has_value());
  EXPECT_EQ(toutes[0].typeMime, "audio/wav");

  // The respondent's row goes: the bytes stay, with no respondent.
  f().base().executer(QStringLiteral("DELETE FROM repondant"));
  EXPECT_FALSE(f().toutesLesPiecesJointes()[0].repondantId.has_value());
  EXPECT_EQ(f().pieceJointe(son), QByteArray("RIFF...."));

  // The date is aged again so that the next two calls can be told apart: the refused insertion
  // must leave it alone, while the deletion of an unknown id is no error and still renews it.
  vieillir();
  // The kind "film" is refused by a constraint of the table, and SQLite's own text is kept in the
  // message under the reason valeurInvalide.
  const ErreurProjet e = erreurDe([&] { f().ajouterPieceJointe(QByteArray("x"), QStringLiteral("film"), QStringLiteral("f")); });
  EXPECT_EQ(e.raison(), RaisonErreurProjet::valeurInvalide);
  EXPECT_TRUE(e.message().contains(QStringLiteral("CHECK constraint failed"))) << e.message().toStdString();
  EXPECT_EQ(modifieLe(), "2000-01-01T00:00:00.000000Z");
  f().supprimerPieceJointe(QStringLiteral("absente"));
  EXPECT_NE(modifieLe(), "2000-01-01T00:00:00.000000Z");
  f().supprimerPieceJointe(son);
  EXPECT_EQ(f().toutesLesPiecesJointes().size(), 1);
}

TEST_F(Magasins, UnElementRemplaceGardeSonGenreEtSaCreation) {
  f().enregistrerElement(Json{{"a", 1}}, QStringLiteral("filtres"), QStringLiteral("filtres"));
  // An old creation date makes the two outcomes distinguishable: had the replacement written a new
  // one, it would not read 2001. It also makes modifie_le > cree_le certain, as dates of this form
  // sort as text in order of time.
  f().base().executer(QStringLiteral("UPDATE element SET cree_le = '2001-01-01T00:00:00.000000Z'"));
  // The same id is saved again with another kind. The name and the content are replaced, but the
  // kind "autre" is ignored and "filtres" stays.
  f().enregistrerElement(Json{{"b", 2}}, QStringLiteral("autre"), QStringLiteral("filtres"), QStringLiteral("Nom"));
  auto r = f().base().preparer(QStringLiteral("SELECT genre, nom, contenu, cree_le, modifie_le > cree_le FROM element"));
  ASSERT_TRUE(r.suivante());
  EXPECT_EQ(r.texte(0), "filtres");
  EXPECT_EQ(r.texte(1), "Nom");
  EXPECT_EQ(r.texte(2), "{\"b\":2}");
  EXPECT_EQ(r.texte(3), "2001-01-01T00:00:00.000000Z");
  EXPECT_EQ(r.entier(4), 1);
  EXPECT_EQ(f().element(QStringLiteral("filtres")), (Json{{"b", 2}}));
  EXPECT_FALSE(f().element(QStringLiteral("absent")).has_value());
}

TEST_F(Magasins, LesElementsDUnGenreDansLOrdreOuUnAbimeEstSaute) {
  // With no id given, each call makes a new one, so equal kinds do not overwrite each other.
  const QString a = f().enregistrerElement(Json{{"n", 1}}, QStringLiteral("resultat"));
  const QString b = f().enregistrerElement(Json{{"n", 2}}, QStringLiteral("resultat"));
  const QString c = f().enregistrerElement(Json{{"n", 3}}, QStringLiteral("resultat"));
  EXPECT_NE(a, b);
  f().enregistrerElement(Json{{"n", 4}}, QStringLiteral("rapport"), QStringLiteral("rapport"));
  // The closing brace is missing, so the content no longer parses. The list skips this element and
  // keeps the others in order, while asking for it by its id throws.
  f().base().executer(QStringLiteral("UPDATE element SET contenu = '{\"n\": 2' WHERE id = ?"), {b});
  const auto liste = f().elements(QStringLiteral("resultat"));
  ASSERT_EQ(liste.size(), 2);
  EXPECT_EQ(liste[0].first, a);
  EXPECT_EQ(liste[1].first, c);
  EXPECT_EQ(liste[1].second, (Json{{"n", 3}}));
  EXPECT_EQ(erreurDe([&] { f().element(b); }).raison(), RaisonErreurProjet::abime);
  f().supprimerElement(a);
  EXPECT_EQ(f().elements(QStringLiteral("resultat")).size(), 1);
}

TEST_F(Magasins, LeJournalDuPlusRecentAuPlusAncien) {
  const auto neuf = f().historique();
  // Creating the project writes the first entry, so a new log is never empty and the entry added
  // below makes two.
  ASSERT_EQ(neuf.size(), 1);
  EXPECT_EQ(neuf[0].action, "projet_cree");
  EXPECT_EQ(neuf[0].detail, (Json{{"nom", "P"}}));
  EXPECT_TRUE(neuf[0].date.isValid());
  f().inscrireAuJournal(QStringLiteral("tirage"), Json{{"graine", 42}});
  const auto liste = f().historique();
  ASSERT_EQ(liste.size(), 2);
  EXPECT_EQ(liste[0].action, "tirage");
  EXPECT_GT(liste[0].id, liste[1].id);
}

// A project file written elsewhere may hold documents of any size. The
// documents the program stores are bounded in keys per object as received
// JSON is, well above what it writes: one object of a key more is read as
// damaged, as a document that does not parse, and costs no more than the
// keys before it.
QString objetDeCles(std::size_t n) {
  // The keys are all different, so none merge when parsed and the object really has n of them: for
  // 2 the text is {"c0":1,"c1":1}.
  QStringList cles;
  for (std::size_t i = 0; i < n; ++i) cles << QStringLiteral("\"c%1\":1").arg(i);
  return QLatin1Char('{') + cles.join(QLatin1Char(',')) + QLatin1Char('}');
}

TEST_F(Magasins, UnDocumentStockeDeTropDeClesEstAbime) {
  const std::size_t borne = json_souple::bornesStockees.clesParObjet;
  ASSERT_GE(borne, std::size_t{50'000});
  // Both sides of the limit are tried: exactly the limit must be read, and one key more must be
  // refused.
  for (const std::size_t n : {borne, borne + 1}) {
    const QString objet = objetDeCles(n);
    const bool lu = n <= borne;
    // Plain SQL stores the text without passing through enregistrerElement. The second round
    // replaces the row of the first, so the list below holds one element or none.
    f().base().executer(QStringLiteral("INSERT OR REPLACE INTO element (id, genre, nom, contenu, cree_le, modifie_le) "
                                       "VALUES ('grand', 'mesures', '', ?, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')"),
                        {objet});
    if (lu) EXPECT_EQ(f().element(QStringLiteral("grand"))->size(), n);
    else EXPECT_EQ(erreurDe([&] { f().element(QStringLiteral("grand")); }).raison(), RaisonErreurProjet::abime);
    EXPECT_EQ(f().elements(QStringLiteral("mesures")).size(), lu ? 1 : 0) << n;

    // The entry of the previous round is removed so that only one large document is in the log. A
    // single damaged entry makes the whole of historique() throw, whereas elements() skips what it
    // cannot read.
    f().base().executer(QStringLiteral("DELETE FROM journal WHERE action = 'grand'"));
    f().base().executer(QStringLiteral("INSERT INTO journal (date, action, detail, logiciel) "
                                       "VALUES ('2026-01-01T00:00:00.000000Z', 'grand', ?, '0.2.0')"),
                        {objet});
    if (lu) EXPECT_EQ(f().historique()[0].detail.size(), n);
    else EXPECT_EQ(erreurDe([&] { f().historique(); }).raison(), RaisonErreurProjet::abime);

    f().base().executer(QStringLiteral("DELETE FROM questionnaire_version"));
    // The large object sits inside the title, and the outer object has only two keys. The limit
    // therefore applies to nested objects as well.
    f().base().executer(QStringLiteral("INSERT INTO questionnaire_version (id, numero, contenu, publiee, cree_le) "
                                       "VALUES ('v', 1, ?, 0, '2026-01-01T00:00:00.000000Z')"),
                        {QStringLiteral("{\"titre\":") + objet + QStringLiteral(",\"sections\":[]}")});
    if (lu) EXPECT_EQ(f().questionnaire()->titre.taille(), static_cast<qsizetype>(n));
    else EXPECT_EQ(erreurDe([&] { f().questionnaire(); }).raison(), RaisonErreurProjet::abime);
  }
}

// Another program may store text whose bytes are not UTF-8: they read as
// through a QString, each bad sequence replaced, and what is then not JSON is
// damaged.
TEST_F(Magasins, UnDocumentStockeEnOctetsNonUtf8SeLitCommeAvant) {
  struct Cas {
    const char* nom;
    QByteArray octets;
    std::optional<QString> valeur;  // of "a", nullopt when damaged
  };
  // In the third case the lone lead byte is followed by the closing quote. It becomes one
  // replacement character without swallowing that quote, so the text still ends. In the last case
  // the replacement character falls after the object, where JSON allows nothing but white space.
  const Cas cas[] = {
      {"UTF-8", QByteArray("{\"a\":\"\xc3\xa9t\xc3\xa9\"}"), QStringLiteral("été")},
      {"octet seul dans un texte", QByteArray("{\"a\":\"x\xffy\"}"), QStringLiteral("x\uFFFDy")},
      {"séquence tronquée", QByteArray("{\"a\":\"\xc3\"}"), QStringLiteral("\uFFFD")},
      {"octet hors d'un texte", QByteArray("{\"a\":1}\xff"), std::nullopt},
  };
  // CAST keeps the bytes: the columns hold text only.
  const QString valeur = QStringLiteral("CAST(? AS TEXT)");
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The placeholder %1 receives the CAST expression, not the data: the bytes themselves are
    // still bound to the question mark inside it.
    f().base().executer(QStringLiteral("INSERT OR REPLACE INTO element (id, genre, nom, contenu, cree_le, modifie_le) "
                                       "VALUES ('e', 'mesures', '', %1, '2026-01-01T00:00:00Z', "
                                       "'2026-01-01T00:00:00Z')").arg(valeur),
                        {c.octets});
    f().base().executer(QStringLiteral("DELETE FROM journal WHERE action = 'octets'"));
    f().base().executer(QStringLiteral("INSERT INTO journal (date, action, detail, logiciel) "
                                       "VALUES ('2026-01-01T00:00:00.000000Z', 'octets', %1, '0.2.0')").arg(valeur),
                        {c.octets});
    // A replaced byte is not an error: the value is read with U+FFFD in it, both as an element and
    // in the log. Only a document that no longer parses is reported as damaged.
    if (c.valeur) {
      EXPECT_EQ(json_souple::texte(*f().element(QStringLiteral("e")), "a"), *c.valeur);
      EXPECT_EQ(json_souple::texte(f().historique()[0].detail, "a"), *c.valeur);
    } else {
      EXPECT_EQ(erreurDe([&] { f().element(QStringLiteral("e")); }).raison(), RaisonErreurProjet::abime);
      EXPECT_EQ(erreurDe([&] { f().historique(); }).raison(), RaisonErreurProjet::abime);
    }
    EXPECT_EQ(f().elements(QStringLiteral("mesures")).size(), c.valeur ? 1 : 0);
  }
}

}  // namespace
}  // namespace tessamuro::essais
