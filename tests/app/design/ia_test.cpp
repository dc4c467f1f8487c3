// Rich text, the AI button and the assistant button: which blocks show in
// which style after cleaning, the running state of the AI button and the
// growing pill of the assistant.
#include "design/composants_ia.h"

#include "design/animation.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace tessamuro {
namespace {

QTextCharFormat formatAuDebut(const TmTexteRiche& t) {
  QTextCursor c(t.document());
  // QTextCursor::charFormat() describes the character before the cursor, so position 1 reads the
  // first character. The document must hold at least one character.
  c.setPosition(1);
  return c.charFormat();
}

TEST(TexteRiche, TexteVideNeMontreRien) {
  // The braces matter: with QString() this line would declare a function named t instead of
  // building a widget.
  TmTexteRiche t(QString{});
  EXPECT_TRUE(t.blocs().empty());
  EXPECT_EQ(t.heightForWidth(300), 0);
  EXPECT_TRUE(TmTexteRiche(QStringLiteral("\n  \n")).blocs().empty());
}

TEST(TexteRiche, TaillesDesTitres) {
  // Levels 3, 4 and 6 all expect 14 pixels, the size MorceauxGrasEtCode expects of plain text, so
  // size alone does not tell such a title from a paragraph.
  const std::pair<const char*, int> cas[] = {{"# Un", 22}, {"## Deux", 18}, {"### Trois", 14}, {"#### Quatre", 14},
                                             {"###### Six", 14}};
  for (const auto& [texte, taille] : cas) {
    TmTexteRiche t(QString::fromUtf8(texte));
    ASSERT_EQ(t.blocs().size(), 1u) << texte;
    EXPECT_EQ(formatAuDebut(t).font().pixelSize(), taille) << texte;
  }
  TmTexteRiche un(QStringLiteral("# Un"));
  EXPECT_EQ(formatAuDebut(un).font().weight(), 700);
}

TEST(TexteRiche, NettoyageAvantLecture) {
  // Three cleanings in one sentence: the em dash and the space before it become a comma, the en
  // dash between two numbers becomes a hyphen without spaces, and the emoji goes with the space
  // before it, so the full stop touches "ans".
  TmTexteRiche t(QString::fromUtf8("Chat \u2014 chien, de 10 \u2013 20 ans \U0001F600."));
  ASSERT_EQ(t.blocs().size(), 1u);
  EXPECT_EQ(markdown::texteDe(std::get<ParagrapheMd>(t.blocs()[0]).morceaux),
            QString::fromUtf8("Chat, chien, de 10-20 ans."));
  EXPECT_EQ(t.document()->toPlainText(), QString::fromUtf8("Chat, chien, de 10-20 ans."));
}

TEST(TexteRiche, CasesDuTableauCompleteesOuCoupees) {
  // The header sets two columns: the first row, one cell short, gains an empty one, and the second
  // loses its third cell.
  TmTexteRiche t(QStringLiteral("| A | B |\n|---|---|\n| 1 |\n| 1 | 2 | 3 |"));
  ASSERT_EQ(t.blocs().size(), 1u);
  const auto& tab = std::get<TableauMd>(t.blocs()[0]);
  EXPECT_EQ(tab.lignes[0], (QStringList{"1", ""}));
  EXPECT_EQ(tab.lignes[1], (QStringList{"1", "2"}));
  // The source has no other 3, so finding none shows that the cut cell is not drawn either.
  EXPECT_FALSE(t.document()->toPlainText().contains(QLatin1Char('3')));
}

TEST(TexteRiche, MorceauxGrasEtCode) {
  TmTexteRiche t(QStringLiteral("un **gras** et `code` ici"));
  const QTextBlock b = t.document()->begin();
  int gras = 0, code = 0, simples = 0;
  // A fragment is a run of characters sharing one format, so the sentence gives five: "un ",
  // "gras", " et ", "code" and " ici". That is where the three plain ones counted below come from.
  for (auto it = b.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    const QTextCharFormat c = f.charFormat();
    if (f.text() == QLatin1String("gras")) {
      EXPECT_EQ(c.fontWeight(), 700);
      ++gras;
    } else if (f.text() == QLatin1String("code")) {
      EXPECT_TRUE(c.fontFamilies().toStringList().contains(QStringLiteral("monospace")));
      EXPECT_EQ(c.background().color(), TmTheme::de(&t).couleur(TmCouleur::surfaceContainerHighest));
      ++code;
    } else {
      EXPECT_EQ(c.fontWeight(), 400);
      EXPECT_EQ(c.font().pixelSize(), 14);
      ++simples;
    }
  }
  EXPECT_EQ(gras, 1);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(simples, 3);
}

TEST(TexteRiche, CitationEnItalique) {
  TmTexteRiche t(QStringLiteral("> Une citation"));
  ASSERT_TRUE(std::get<ParagrapheMd>(t.blocs()[0]).citation);
  const QTextCharFormat f = formatAuDebut(t);
  EXPECT_TRUE(f.fontItalic());
  EXPECT_EQ(f.foreground().color(), TmTheme::de(&t).couleur(TmCouleur::onSurfaceVariant));
  // The indent belongs to the block's format, not to the characters', hence the separate read.
  EXPECT_EQ(t.document()->begin().blockFormat().leftMargin(), 16);
}

TEST(BoutonIa, EnCoursIgnoreLesAppuis) {
  int appels = 0;
  TmBoutonIa b(QStringLiteral("Écrire avec l'IA"), QStringLiteral("L'IA écrit…"), false, [&] { ++appels; });
  b.resize(b.sizeHint());
  b.show();
  EXPECT_EQ(b.icone(), QStringLiteral("auto_awesome_rounded"));
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_EQ(appels, 1);
  b.setEnCours(true);
  EXPECT_FALSE(b.isEnabled());
  EXPECT_EQ(b.libelle(), QStringLiteral("L'IA écrit…"));
  EXPECT_EQ(b.icone(), QStringLiteral("hourglass_top_rounded"));
  // The button is disabled by now and QWidget drops mouse events in that state, so the count stays
  // at 1.
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_EQ(appels, 1);
}

TEST(BoutonAssistant, LaPiluleGranditEn300ms) {
  // This test is about the transition itself: it runs in time here, and at
  // once again when the scope ends, as in every other test.
  struct EnTemps {
    EnTemps() { animation::rendreInstantanees(false); }
    ~EnTemps() { animation::rendreInstantanees(true); }
  } enTemps;
  int appels = 0;
  TmBoutonAssistant b(QStringLiteral("Assistant IA"), false, [&] { ++appels; },
                      QStringLiteral("assets/brand/symbole.png"));
  b.resize(b.sizeHint());
  b.show();
  EXPECT_EQ(b.width(), b.largeurPliee());
  EXPECT_EQ(b.toolTip(), QStringLiteral("Assistant IA"));
  EXPECT_EQ(b.accessibleName(), QStringLiteral("Assistant IA"));
  b.setEtendu(true);
  // No event has been processed since setEtendu, so an animation driven by timers cannot have
  // finished yet.
  EXPECT_LT(b.width(), b.largeurDepliee());  // grows over time, not at once
  // qWaitFor processes events while it polls, which lets the animation advance. The 3000 ms are a
  // ceiling that leaves room for a slow machine, not a measure of the duration.
  EXPECT_TRUE(QTest::qWaitFor([&] { return b.width() == b.largeurDepliee(); }, 3000));
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(appels, 1);
  // Instantaneous: folded back as soon as asked.
  animation::rendreInstantanees(true);
  b.setEtendu(false);
  // Nothing processes events after setEtendu(false), so the width must already have changed inside
  // that call.
  EXPECT_EQ(b.width(), b.largeurPliee());
}

}  // namespace
}  // namespace tessamuro
