// Search, word counts and crossing over the corpus the coding screen holds.
#include "qualitatif/analyse_corpus.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

DocumentCorpus doc(const QString& id, const QString& texte, std::optional<QString> repondant = std::nullopt) {
  DocumentCorpus d;
  d.id = id;
  d.titre = id;
  d.texte = texte;
  d.repondantId = std::move(repondant);
  return d;
}

CodeTheme code(const QString& id, std::optional<QString> parent = std::nullopt) {
  CodeTheme c;
  c.id = id;
  c.nom = id;
  c.parentId = std::move(parent);
  return c;
}

Passage passage(const QString& id, const QString& codeId, const QString& documentId, qint64 debut, qint64 fin) {
  return {id, codeId, documentId, debut, fin, {}};
}

TEST(AnalyseCorpus, SimplifierGardeLaLongueur) {
  const struct { const char* texte; const char* plie; } cas[] = {
      {"", ""},
      {"ÉCOLE École", "ecole ecole"},
      {"àâäáãå ç éèêë íìîï ñ óòôöõ úùûü ýÿ", "aaaaaa c eeee iiii n ooooo uuuu yy"},
      {"ÀÇÉÑÖÜÝ", "acenouy"},
      {"l\u2019été", "l'ete"},
      {"Œuf æ", "œuf æ"},      // no entries for œ and æ here
      {"İ", "İ"},              // its lower case is two units: it stays
      {"Σ😀\n", "σ😀\n"},       // a pair is two units, each kept
  };
  for (const auto& c : cas) {
    const QString texte = QString::fromUtf8(c.texte);
    const QString plie = corpus::simplifier(texte);
    EXPECT_EQ(plie, QString::fromUtf8(c.plie)) << c.texte;
    EXPECT_EQ(plie.size(), texte.size()) << c.texte;
  }
}

TEST(AnalyseCorpus, Rechercher) {
  const QList<DocumentCorpus> docs = {doc("a", QStringLiteral("Une école, l'ÉCOLE et des écoles.")),
                                      doc("b", QStringLiteral("aaaa")), doc("c", QStringLiteral("rien"))};
  EXPECT_TRUE(corpus::rechercher(docs, QStringLiteral("   ")).isEmpty());
  EXPECT_TRUE(corpus::rechercher(docs, QString()).isEmpty());

  const auto ecoles = corpus::rechercher(docs, QStringLiteral(" Ecole "));
  ASSERT_EQ(ecoles.size(), 3);
  const std::pair<qint64, const char*> attendus[] = {{4, "école"}, {13, "ÉCOLE"}, {26, "écoles"}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ecoles[k].document.id, "a");
    EXPECT_EQ(ecoles[k].debut, attendus[k].first);
    EXPECT_EQ(ecoles[k].fin, attendus[k].first + 5);
    EXPECT_EQ(ecoles[k].extrait, QString::fromUtf8(attendus[k].second).left(5));
  }

  // Hits never overlap: two in four letters, not three.
  const auto aa = corpus::rechercher(docs, QStringLiteral("AA"));
  ASSERT_EQ(aa.size(), 2);
  EXPECT_EQ((std::pair{aa[0].debut, aa[0].fin}), (std::pair<qint64, qint64>{0, 2}));
  EXPECT_EQ((std::pair{aa[1].debut, aa[1].fin}), (std::pair<qint64, qint64>{2, 4}));
  EXPECT_EQ(aa[1].document.id, "b");
}

// A hit ends on whole characters of the stored text: a letter keeps the
// combining accent that follows it, an emoji its skin tone; the next search
// starts after the widened hit.
TEST(AnalyseCorpus, RechercherSurDesCaracteresEntiers) {
  const QString zoeDecompose = QStringLiteral("Zoe\u0308 et zoe\u0308");  // e + combining diaeresis
  const QString pouce = QStringLiteral("Bravo \U0001F44D\U0001F3FD !");    // thumbs up, medium skin tone
  const struct { const char* cas; QString texte; QString requete; QList<std::pair<qint64, qint64>> hits; } cas[] = {
      {"sans accent", zoeDecompose, QStringLiteral("zoe"), {{0, 4}, {8, 12}}},
      {"accent composé", zoeDecompose, QStringLiteral("Zo\u00EB"), {{0, 4}, {8, 12}}},
      {"une lettre", zoeDecompose, QStringLiteral("e"), {{2, 4}, {5, 6}, {10, 12}}},
      {"emoji", pouce, QStringLiteral("\U0001F44D"), {{6, 10}}},
      {"drapeau", QStringLiteral("\U0001F1EB\U0001F1F7"), QStringLiteral("\U0001F1F7"), {{0, 4}}},
  };
  for (const auto& c : cas) {
    const auto hits = corpus::rechercher({doc("a", c.texte)}, c.requete);
    QList<std::pair<qint64, qint64>> etendues;
    for (const Occurrence& o : hits) {
      etendues.append({o.debut, o.fin});
      EXPECT_EQ(o.extrait, c.texte.mid(o.debut, o.fin - o.debut)) << c.cas;
    }
    EXPECT_EQ(etendues, c.hits) << c.cas;
  }
}

// The context around a hit never starts or ends inside a character either.
TEST(AnalyseCorpus, ContexteSurDesCaracteresEntiers) {
  const QString emoji = QStringLiteral("\U0001F600");
  // The 60th unit before the hit is the second half of an emoji, the 60th
  // after it the first half of one.
  const QString texte = QString(10, u'a') + emoji + QString(59, u'b') + QStringLiteral("CIBLE") + QString(59, u'c') +
                        emoji + QString(10, u'd');
  const auto o = corpus::rechercher({doc("a", texte)}, QStringLiteral("cible"));
  ASSERT_EQ(o.size(), 1);
  EXPECT_EQ(o[0].avant, QStringLiteral("…") + QString(59, u'b'));
  EXPECT_EQ(o[0].apres, QString(59, u'c') + QStringLiteral("…"));
}

TEST(AnalyseCorpus, ContextesDeRecherche) {
  // A 100-unit text with the hit at 10: all of the start, 60 units after, then "…".
  QString texte = QString(10, u'x') + QStringLiteral("CIBLE") + QString(85, u'y');
  texte[30] = u'\n';
  const auto o = corpus::rechercher({doc("a", texte)}, QStringLiteral("cible"));
  ASSERT_EQ(o.size(), 1);
  EXPECT_EQ(o[0].avant, QString(10, u'x'));
  EXPECT_EQ(o[0].extrait, "CIBLE");
  QString apres = texte.mid(15, 60);
  apres[15] = u' ';  // the line feed at 30 shows as a space
  EXPECT_EQ(o[0].apres, apres + QStringLiteral("…"));

  // Far from the start and at the very end: "…" before, nothing after.
  const QString fin = QString(70, u'z') + QStringLiteral("\nfin");
  const auto f = corpus::rechercher({doc("b", fin)}, QStringLiteral("FIN"));
  ASSERT_EQ(f.size(), 1);
  EXPECT_EQ(f[0].avant, QStringLiteral("…") + QString(59, u'z') + u' ');
  EXPECT_EQ(f[0].apres, QString());
}

TEST(AnalyseCorpus, Frequences) {
  const QList<DocumentCorpus> docs = {
      doc("a", QStringLiteral("Awa : Nous avons bien parlé\nEnquêteur : parle encore, Parlé ?")),
      doc("b", QStringLiteral("En 2023, 12 x 0x1f et 0xzz, parle l\u2019Écho été PARLÉ")),
  };
  const auto paires = corpus::frequences(docs);
  // Speaker labels, integers, one-letter words and stop words never count;
  // "parlé" is the most frequent form of its key, 0xzz is no integer.
  const QList<std::pair<QString, int>> attendu = {
      {QStringLiteral("parlé"), 5}, {QStringLiteral("0xzz"), 1}, {QStringLiteral("écho"), 1}};
  EXPECT_EQ(paires, attendu);

  // Forms of equal count: the smallest in code-unit order.
  const auto egaux = corpus::frequences({doc("c", QStringLiteral("Rôle role RÔLE ROLE"))});
  ASSERT_EQ(egaux.size(), 1);
  EXPECT_EQ(egaux[0], (std::pair<QString, int>{QStringLiteral("role"), 4}));
}

TEST(AnalyseCorpus, LibelleDeLocuteur) {
  const struct { const char* texte; const char* mot; } cas[] = {
      {"Awa : texte", "texte"},                       // label gone
      {"texte\nAwa : texte", "texte"},                // at the start of any line
      {"Awa: texte", "awa"},                          // no space before the colon
      {"Awa :texte", "awa"},                          // no space after it
      {"Awa:x : mot", "awa"},                         // a label holds no colon
  };
  for (const auto& c : cas) {
    const auto p = corpus::frequences({doc("a", QString::fromUtf8(c.texte))});
    ASSERT_FALSE(p.isEmpty()) << c.texte;
    EXPECT_EQ(p[0].first, QString::fromUtf8(c.mot)) << c.texte;
  }
  // 40 units at most before " : ".
  const QString quarante = QString(40, u'q') + QStringLiteral(" : mot");
  EXPECT_EQ(corpus::frequences({doc("a", quarante)}).size(), 1);
  const QString quaranteEtUn = QString(41, u'q') + QStringLiteral(" : mot");
  EXPECT_EQ(corpus::frequences({doc("a", quaranteEtUn)}).size(), 2);
}

TEST(AnalyseCorpus, QuaranteMotsEtNuage) {
  // 41 words of one occurrence each: the 40 smallest keys remain.
  QStringList mots;
  for (int k = 0; k < 41; ++k) mots.append(QStringLiteral("m%1").arg(QChar(u'z' - k % 26)) + QString(k / 26 + 1, u'w'));
  const auto paires = corpus::frequences({doc("a", mots.join(u' '))});
  ASSERT_EQ(paires.size(), 40);
  QStringList cles = mots;
  std::sort(cles.begin(), cles.end());
  for (int k = 0; k < 40; ++k) EXPECT_EQ(paires[k].first, cles[k]);

  const auto cloud = corpus::nuage({doc("a", QStringLiteral("zèbre zèbre zèbre Écho écho avion"))});
  const QList<std::pair<QString, int>> attendu = {
      {QStringLiteral("avion"), 1}, {QStringLiteral("écho"), 2}, {QStringLiteral("zèbre"), 3}};
  EXPECT_EQ(cloud, attendu);
  EXPECT_TRUE(corpus::nuage({}).isEmpty());
}

TEST(AnalyseCorpus, EffectifsEtDescendants) {
  const QList<CodeTheme> codes = {code("p"), code("e", "p"), code("pe", "e"), code("seul")};
  const QList<Passage> passages = {passage("1", "p", "d", 0, 1), passage("2", "e", "d", 0, 1),
                                   passage("3", "pe", "d", 0, 1), passage("4", "absent", "d", 0, 1)};
  const auto n = corpus::effectifsDesCodes(codes, passages);
  EXPECT_EQ(n, (QHash<QString, int>{{"p", 3}, {"e", 2}, {"pe", 1}, {"seul", 0}}));
  EXPECT_EQ(corpus::avecDescendants(codes, "e"), (QSet<QString>{"e", "pe"}));
  EXPECT_EQ(corpus::avecDescendants(codes, "inconnu"), (QSet<QString>{"inconnu"}));
  // A loop of parents ends.
  const QList<CodeTheme> boucle = {code("x", "y"), code("y", "x")};
  EXPECT_EQ(corpus::avecDescendants(boucle, "x"), (QSet<QString>{"x", "y"}));
}

TEST(AnalyseCorpus, Extraits) {
  const QList<DocumentCorpus> docs = {doc("d", QStringLiteral("abcdef"))};
  const QList<Passage> passages = {passage("1", "c", "d", 1, 3), passage("2", "c", "d", 4, 7),
                                   passage("3", "autre", "d", 0, 2), passage("4", "c", "absent", 0, 2),
                                   passage("5", "c", "d", 3, 3), passage("6", "c", "d", 0, 6)};
  const auto e = corpus::extraits(docs, passages, {"c"});
  ASSERT_EQ(e.size(), 2);
  EXPECT_EQ(e[0].passage.id, "1");
  EXPECT_EQ(e[0].texte, "bc");
  EXPECT_EQ(e[1].texte, "abcdef");
  EXPECT_EQ(e[1].document.id, "d");
}

TEST(AnalyseCorpus, Croiser) {
  const QList<CodeTheme> codes = {code("p"), code("e", "p")};
  const QList<DocumentCorpus> docs = {doc("d1", "x", QStringLiteral("r1")), doc("d2", "x", QStringLiteral("r1")),
                                      doc("d3", "x", QStringLiteral("r2")), doc("d4", "x", QStringLiteral("r3")),
                                      doc("d5", "x"), doc("d6", "x", QStringLiteral("r4"))};
  const QList<Passage> passages = {passage("1", "p", "d1", 0, 1), passage("2", "e", "d2", 0, 1),
                                   passage("3", "e", "d3", 0, 1), passage("4", "p", "d4", 0, 1),
                                   passage("5", "p", "d5", 0, 1)};
  // r3 gave no answer, d5 has no respondent, r4's label has no column;
  // "Homme" is given twice and takes its last column.
  const QHash<QString, QString> profil = {{"r1", "Femme"}, {"r2", "Homme"}, {"r4", "NSP"}};
  const Croisement x = corpus::croiser(codes, docs, {"Homme", "Femme", "Homme"}, passages, profil);
  EXPECT_EQ(x.modalites, (QStringList{"Homme", "Femme", "Homme"}));
  EXPECT_EQ(x.effectifs, (QList<int>{0, 1, 1}));
  EXPECT_EQ(x.horsProfil, 3);
  ASSERT_EQ(x.lignes.size(), 2);
  EXPECT_EQ(x.lignes[0].code.id, "p");
  // r1's two documents: one respondent, two passages.
  EXPECT_EQ(x.lignes[0].repondants, (QList<int>{0, 1, 1}));
  EXPECT_EQ(x.lignes[0].passages, (QList<int>{0, 2, 1}));
  EXPECT_EQ(x.lignes[1].repondants, (QList<int>{0, 1, 1}));
  EXPECT_EQ(x.lignes[1].passages, (QList<int>{0, 1, 1}));
}

}  // namespace
}  // namespace tessamuro
