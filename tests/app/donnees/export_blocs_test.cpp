// A large export is written in row blocks on a few threads, the data sheet
// straight to UTF-8: the bytes must be those of the plain row-by-row writing,
// across block boundaries, for every kind of value.
#include "donnees/export_classeur.h"
#include "donnees/export_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessamuro {
namespace {

using exportation::exporterCsv;
using exportation::feuille;
using exportation::feuilleDonnees;

ValeurExport T(const char* t) { return QString::fromUtf8(t); }

// A text beyond a cell's limit whose cut falls inside a surrogate pair.
QString longTexte() { return QString(32766, u'x') + QString::fromUtf8("😀") + QStringLiteral("fin"); }

// Each column cycles through its values over rows enough to span several
// blocks; one column stops short of the last rows.
PlanExport planDeTousLesGenres(qsizetype lignes) {
  const QList<ValeurExport> textes{T("a&b<c>\"d\""), T("é ñ 漢 😀"), T("=SUM(A1:A3)"), T("-12"),
                                   T("@x"), T("\tx"), T("\x01 ctl\r\nligne"), T("a,b;c"),
                                   T(""), ValeurExport{}, QString(longTexte()), T("-1.5e3")};
  const QList<ValeurExport> codes{qint64{1}, qint64{2}, qint64{99}, ValeurExport{}, qint64{7},
                                  qint64{-3}};
  const QList<ValeurExport> reels{2.5, 3.0, -0.0, 1e21, 1.5e-7, std::nan(""),
                                  std::numeric_limits<double>::infinity(), ValeurExport{}, 1e15};
  const QList<ValeurExport> dates{QDate(2024, 3, 7), QDate(812, 1, 1), QDate(), ValeurExport{},
                                  QDate(1899, 12, 30)};
  const QList<ValeurExport> codesTexte{T("o"), T("n"), T("z"), ValeurExport{}};
  const QList<ValeurExport> choix{qint64{0}, qint64{1}, ValeurExport{}};

  struct Source {
    const char* nom;
    GenreColonne genre;
    const QList<ValeurExport>* valeurs;
    QList<LibelleCode> libelles;
  };
  const QList<LibelleCode> ouiNon{{qint64{0}, QStringLiteral("Non")}, {qint64{1}, QStringLiteral("Oui")}};
  const QList<Source> sources{
      {"texte", GenreColonne::texte, &textes, {}},
      {"q1", GenreColonne::nombre, &codes,
       {{qint64{1}, QStringLiteral("Oui & non")}, {qint64{2}, QStringLiteral("=Autre")},
        {qint64{99}, QStringLiteral("NSP, \"refus\"")}}},
      {"reel", GenreColonne::nombre, &reels, {{2.5, QStringLiteral("deux et demi")}}},
      {"date", GenreColonne::date, &dates, {}},
      {"q2", GenreColonne::texte, &codesTexte,
       {{T("o"), QStringLiteral("Oui")}, {T("n"), QString::fromUtf8("Non, jamais 😀")}}},
      {"q3_a", GenreColonne::nombre, &choix, ouiNon},
      {"q3_b", GenreColonne::nombre, &choix, ouiNon},
      {"a&b", GenreColonne::texte, &textes, {}},
  };
  PlanExport plan;
  plan.nombreLignes = lignes;
  for (const auto& s : sources) {
    ColonneExport c;
    c.nom = QString::fromUtf8(s.nom);
    c.genre = s.genre;
    c.libelles = s.libelles;
    // Each column moves out of step with the others.
    const qsizetype decalage = plan.colonnes.size();
    for (qsizetype i = 0; i < lignes; ++i) c.valeurs.push_back((*s.valeurs)[(i + decalage) % s.valeurs->size()]);
    plan.colonnes.push_back(std::move(c));
  }
  plan.colonnes.back().valeurs.resize(lignes - 3);
  return plan;
}

CelluleClasseur enCellule(const ValeurExport& v) {
  if (auto* n = std::get_if<qint64>(&v)) return *n;
  if (auto* r = std::get_if<double>(&v)) return *r;
  if (auto* t = std::get_if<QString>(&v)) return *t;
  if (auto* d = std::get_if<QDate>(&v)) return *d;
  return std::monostate{};
}

// The data sheet as a list of cells: a header of names, then each row.
QList<QList<CelluleClasseur>> cellules(const PlanExport& plan, bool enClair) {
  QList<QList<CelluleClasseur>> lignes{{}};
  for (const auto& c : plan.colonnes) lignes[0].push_back(c.nom);
  for (qsizetype i = 0; i < plan.nombreLignes; ++i) {
    QList<CelluleClasseur> ligne;
    for (const auto& c : plan.colonnes)
      ligne.push_back(i < c.valeurs.size() ? enCellule(c.lisible(c.valeurs[i], enClair)) : std::monostate{});
    lignes.push_back(std::move(ligne));
  }
  return lignes;
}

// A plan of row `i` of `plan` alone.
PlanExport uneLigne(const PlanExport& plan, qsizetype i) {
  PlanExport p = plan;
  p.nombreLignes = 1;
  for (auto& c : p.colonnes) c.valeurs = i < c.valeurs.size() ? c.valeurs.mid(i, 1) : QList<ValeurExport>{};
  return p;
}

TEST(ExportParBlocs, FeuilleDeDonneesIdentiqueAuxCellulesEcrites) {
  for (const qsizetype lignes : {qsizetype{0}, qsizetype{5}, qsizetype{2047}, qsizetype{2048}, qsizetype{6000}}) {
    const PlanExport plan = planDeTousLesGenres(std::max<qsizetype>(lignes, 3));
    for (const bool enClair : {false, true}) {
      SCOPED_TRACE(testing::Message() << lignes << " lignes, enClair " << enClair);
      const QByteArray attendu = feuille(cellules(plan, enClair)).toUtf8();
      const QByteArray ecrit = feuilleDonnees(plan, enClair);
      ASSERT_EQ(ecrit.size(), attendu.size());
      EXPECT_TRUE(ecrit == attendu);
    }
  }
  // What the blocks must all meet: escapes, the cut before a split pair,
  // the header style, dates, and no cell for what has no written form.
  const QString f = QString::fromUtf8(feuilleDonnees(planDeTousLesGenres(12), true));
  EXPECT_TRUE(f.contains(u"<t xml:space=\"preserve\">a&amp;b&lt;c&gt;&quot;d&quot;</t>"));
  EXPECT_TRUE(f.contains(QString(32766, u'x') + QStringLiteral("</t>")));
  EXPECT_TRUE(f.contains(u"<c r=\"H1\" t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\">a&amp;b</t>"));
  EXPECT_TRUE(f.contains(u"s=\"2\"><v>45358</v>"));
  EXPECT_TRUE(f.contains(u"Oui &amp; non"));
  EXPECT_FALSE(f.contains(u"NaN"));
  EXPECT_FALSE(f.contains(u"inf"));
}

TEST(ExportParBlocs, CsvIdentiqueAuxLignesEcritesUneAUne) {
  for (const qsizetype lignes : {qsizetype{3}, qsizetype{4095}, qsizetype{4096}, qsizetype{9000}}) {
    const PlanExport plan = planDeTousLesGenres(lignes);
    for (const bool enClair : {false, true}) {
      SCOPED_TRACE(testing::Message() << lignes << " lignes, enClair " << enClair);
      PlanExport vide = plan;
      vide.nombreLignes = 0;
      const QByteArray entete = exporterCsv(vide, enClair);
      QByteArray attendu = entete;
      for (qsizetype i = 0; i < lignes; ++i) attendu += exporterCsv(uneLigne(plan, i), enClair).mid(entete.size());
      const QByteArray ecrit = exporterCsv(plan, enClair);
      ASSERT_EQ(ecrit.size(), attendu.size());
      EXPECT_TRUE(ecrit == attendu);
    }
  }
}

}  // namespace
}  // namespace tessamuro
