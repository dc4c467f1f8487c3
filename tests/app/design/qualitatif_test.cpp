// Coded text, word cloud and choice rows: the cut of a document into runs
// (speakers, overlapping highlights, passages beyond the end), the selection
// and tap reports, the classes of the cloud, the rows' labels and the line
// of a search hit.
#include "design/composants_qualitatif.h"

#include "design/theme.h"
#include "qt/texte_code.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>

namespace tessamuro {
namespace {

using Segment = TmTexteCode::Segment;

TEST(TexteCode, LocuteurEnGras) {
  TmTexteCode t(QStringLiteral("Marie : Bonjour à tous"), {}, {}, {});
  ASSERT_EQ(t.segments().size(), 2u);
  EXPECT_EQ(t.segments()[0].debut, 0);
  EXPECT_EQ(t.segments()[0].fin, 8);
  EXPECT_TRUE(t.segments()[0].locuteur);
  EXPECT_FALSE(t.segments()[1].locuteur);
}

TEST(TexteCode, CeQuiNEstPasUnLocuteur) {
  const QString nom41(41, QLatin1Char('a'));
  const QString cas[] = {nom41 + QStringLiteral(" : bonjour"), QStringLiteral("Marie: bonjour"),
                         QStringLiteral("Marie :bonjour")};
  for (const QString& texte : cas) EXPECT_TRUE(TmTexteCode::locuteurs(texte).empty()) << texte.toStdString();
  EXPECT_EQ(TmTexteCode::locuteurs(QString(40, QLatin1Char('a')) + QStringLiteral(" : oui\nB : non")).size(), 2u);
}

TEST(TexteCode, SurlignagesSuperposes) {
  const QString texte = QStringLiteral("un passage codé deux fois");
  // The first covering highlight shows, unless a later one is the chosen one.
  TmTexteCode deux(texte, {{3, 10, 2, false}, {3, 10, 4, false}}, {}, {});
  const Segment& s = deux.segments()[1];
  EXPECT_EQ(s.debut, 3);
  EXPECT_EQ(s.nombre, 2);
  EXPECT_EQ(s.code, 2);
  TmTexteCode choisi(texte, {{3, 10, 2, false}, {3, 10, 4, true}}, {}, {});
  EXPECT_EQ(choisi.segments()[1].code, 4);
  EXPECT_TRUE(choisi.segments()[1].enAvant);
  const TmTheme& theme = TmTheme::de(&choisi);
  EXPECT_EQ(choisi.fondDe(choisi.segments()[1]),
            superposer(couleurDeCode(theme, 4), 97, theme.couleur(TmCouleur::surface)));
  EXPECT_EQ(deux.fondDe(s), superposer(couleurDeCode(theme, 2), 41, theme.couleur(TmCouleur::surface)));
}

TEST(TexteCode, SurlignageCoupeALaFinDuTexte) {
  TmTexteCode t(QStringLiteral("court"), {{2, 99, 1, false}}, {}, {});
  ASSERT_EQ(t.segments().size(), 2u);
  EXPECT_EQ(t.segments()[1].debut, 2);
  EXPECT_EQ(t.segments()[1].fin, 5);
  EXPECT_EQ(t.segments()[1].code, 1);
}

TEST(TexteCode, CouleursDesCodes) {
  const TmTheme clair = TmTheme::clair();
  const auto& series = clair.etats().series;
  const std::pair<int, int> cas[] = {{1, 0}, {6, 5}, {7, 0}, {0, 5}, {-1, 4}};
  for (const auto& [numero, indice] : cas) EXPECT_EQ(couleurDeCode(clair, numero), series[indice]) << numero;
  EXPECT_EQ(series[0], QColor::fromRgba(0xFF540CB2));
}

TEST(TexteCode, ToucherEtSelection) {
  std::vector<std::pair<int, int>> selections;
  std::vector<int> touchers;
  TmTexteCode t(QStringLiteral("Une phrase assez longue pour toucher."), {},
                [&](int a, int b) { selections.emplace_back(a, b); }, [&](int p) { touchers.push_back(p); });
  QTextCursor c(t.document());
  c.setPosition(12);
  t.setTextCursor(c);
  ASSERT_FALSE(selections.empty());
  EXPECT_EQ(selections.back(), std::make_pair(12, 12));
  ASSERT_EQ(touchers.size(), 1u);
  EXPECT_EQ(touchers[0], 12);
  c.setPosition(20, QTextCursor::KeepAnchor);
  t.setTextCursor(c);
  EXPECT_EQ(selections.back(), std::make_pair(12, 20));
  EXPECT_EQ(touchers.size(), 1u);
}

// The runs of a text against a character-by-character reading: each
// character's highlights, the one that shows (the chosen one, else the first
// in the list) and whether a speaker's name holds it.
TEST(TexteCode, DecoupageCommeCaractereParCaractere) {
  const QString texte = QStringLiteral("Awa : oui\nnon, peut-être\nMoussa : jamais de la vie");
  const auto noms = TmTexteCode::locuteurs(texte);
  std::mt19937 alea(4);
  std::uniform_int_distribution<int> borne(-3, int(texte.size()) + 3), couleur(1, 6), tirage(0, 4);
  for (int essai = 0; essai < 300; ++essai) {
    std::vector<TmSurlignage> surlignages(size_t(tirage(alea)) + 1);
    for (TmSurlignage& h : surlignages) {
      h.debut = borne(alea);
      h.fin = std::max(h.debut, borne(alea));
      h.couleur = couleur(alea);
      h.enAvant = tirage(alea) == 0;
    }
    TmTexteCode t(texte, surlignages, {}, {});
    int attendu = 0;
    for (const Segment& s : t.segments()) {
      ASSERT_EQ(s.debut, attendu);
      ASSERT_LT(s.debut, s.fin);
      attendu = s.fin;
      for (int c = s.debut; c < s.fin; ++c) {
        int nombre = 0;
        const TmSurlignage* montre = nullptr;
        for (const TmSurlignage& h : surlignages) {
          if (!(h.debut <= c && c < h.fin)) continue;
          ++nombre;
          if (!montre || (h.enAvant && !montre->enAvant)) montre = &h;
        }
        const bool locuteur =
            std::any_of(noms.begin(), noms.end(), [&](const auto& n) { return n.first <= c && c < n.second; });
        ASSERT_EQ(s.nombre, nombre) << essai << " " << c;
        ASSERT_EQ(s.code, montre ? std::optional(montre->couleur) : std::nullopt) << essai << " " << c;
        ASSERT_EQ(s.enAvant, montre && montre->enAvant) << essai << " " << c;
        ASSERT_EQ(s.locuteur, locuteur) << essai << " " << c;
      }
    }
    ASSERT_EQ(attendu, texte.size());
  }
}

// New highlights over the same widget give the runs and the picture of a
// widget built with them: a passage shown, another one coded, one taken back.
TEST(TexteCode, NouveauxSurlignagesCommeUnTexteNeuf) {
  TmTheme::initialiser();
  const QString texte = QStringLiteral("Awa : la récolte a été bonne\nmais les prix ont baissé cette année");
  const std::vector<TmSurlignage> depart = {{6, 20, 1, false}, {30, 45, 2, false}, {40, 60, 3, false}};
  struct Cas {
    const char* nom;
    std::vector<TmSurlignage> apres;
  };
  const Cas cas[] = {
      {"passage montré", {{6, 20, 1, false}, {30, 45, 2, true}, {40, 60, 3, false}}},
      {"montré ailleurs", {{6, 20, 1, true}, {30, 45, 2, false}, {40, 60, 3, false}}},
      {"passage codé", {{6, 20, 1, false}, {30, 45, 2, false}, {40, 60, 3, false}, {10, 35, 4, false}}},
      {"passage retiré", {{6, 20, 1, false}, {40, 60, 3, false}}},
      {"aucun", {}},
  };
  for (const Cas& c : cas) {
    TmTexteCode change(texte, depart, {}, {});
    change.resize(260, change.heightForWidth(260));
    change.show();
    QApplication::processEvents();
    QTextCursor selection(change.document());
    selection.setPosition(2);
    selection.setPosition(4, QTextCursor::KeepAnchor);
    change.setTextCursor(selection);
    change.setSurlignages(c.apres);
    TmTexteCode neuf(texte, c.apres, {}, {});
    neuf.resize(change.size());
    neuf.show();
    QTextCursor memeSelection(neuf.document());
    memeSelection.setPosition(2);
    memeSelection.setPosition(4, QTextCursor::KeepAnchor);
    neuf.setTextCursor(memeSelection);
    QApplication::processEvents();
    EXPECT_EQ(change.segments(), neuf.segments()) << c.nom;
    EXPECT_EQ(change.toPlainText(), neuf.toPlainText()) << c.nom;
    for (int p = 0; p < texte.size(); ++p) {
      QTextCursor a(change.document()), b(neuf.document());
      a.setPosition(p + 1);
      b.setPosition(p + 1);
      ASSERT_EQ(a.charFormat().font().weight(), b.charFormat().font().weight()) << c.nom << " " << p;
    }
    EXPECT_TRUE(change.grab().toImage() == neuf.grab().toImage()) << c.nom;
    // The reader's selection stays.
    EXPECT_EQ(change.textCursor().selectedText(), QStringLiteral("a ")) << c.nom;
  }
}

// The backgrounds painted under the characters: a code's colour over the
// surface at 16 %, at 38 % for the passage shown, the ground outside the
// passages, the selection over them; on a line wrapped inside a passage as
// on its first one; in the dark theme once it is given, without a new text;
// at another width.
TEST(TexteCode, FondsPeintsSousLesCaracteres) {
  TmTheme::initialiser();
  const QString texte = QStringLiteral("Awa : la récolte a été bonne\nmais les prix ont baissé cette année, "
                                       "puis nous avons attendu la pluie pendant des semaines");
  const int longue = int(texte.indexOf(QStringLiteral("puis")));
  TmTexteCode t(texte, {{6, 16, 1, false}, {10, 20, 3, true}, {30, 45, 2, false}, {longue, int(texte.size()), 5, false}},
                {}, {});
  const auto places = [&] { return essais::placesDesCaracteres(t); };
  t.resize(240, t.heightForWidth(240));
  t.show();
  QApplication::processEvents();
  // The last passage runs over at least two lines at this width.
  const std::vector<QRect> p = places();
  ASSERT_GT(p[size_t(texte.size()) - 2].top(), p[size_t(longue)].top());
  const int surLaSuite = int(texte.size()) - 3;
  struct Cas {
    int position;
    std::optional<int> code;
    bool enAvant;
  };
  const Cas cas[] = {{7, 1, false}, {12, 3, true}, {18, 3, true}, {24, std::nullopt, false}, {35, 2, false},
                     {longue + 1, 5, false}, {surLaSuite, 5, false}};
  for (const TmTheme& theme : {TmTheme::clair(), TmTheme::sombre()}) {
    TmTheme::appliquer(&t, theme);
    QApplication::processEvents();
    const TmTheme& donne = TmTheme::de(&t);
    for (const Cas& c : cas) {
      const QColor attendu = c.code ? superposer(couleurDeCode(donne, *c.code), c.enAvant ? 97 : 41,
                                                 donne.couleur(TmCouleur::surface))
                                    : t.palette().color(t.backgroundRole());
      EXPECT_EQ(essais::fondAffiche(t, c.position).rgba(), attendu.rgba()) << c.position;
    }
    // Selected, a passage shows the selection as the text around it does.
    QTextCursor s(t.document());
    s.setPosition(22);
    s.setPosition(40, QTextCursor::KeepAnchor);
    t.setTextCursor(s);
    QApplication::processEvents();
    EXPECT_EQ(essais::fondAffiche(t, 35).rgba(), essais::fondAffiche(t, 24).rgba());
    EXPECT_NE(essais::fondAffiche(t, 24).rgba(), t.palette().color(t.backgroundRole()).rgba());
    s.clearSelection();
    t.setTextCursor(s);
  }
  EXPECT_EQ(places(), p);  // the dark theme moved no character
  // Painted at one width, then made wider: the lines wrap elsewhere and the
  // backgrounds follow their characters, as on a text made at that width.
  const std::vector<TmSurlignage> surlignages = {
      {6, 16, 1, false}, {10, 20, 3, true}, {30, 45, 2, false}, {longue, int(texte.size()), 5, false}};
  TmTexteCode elargi(texte, surlignages, {}, {}), large(texte, surlignages, {}, {});
  elargi.resize(240, elargi.heightForWidth(240));
  elargi.show();
  QApplication::processEvents();
  (void)elargi.grab();
  elargi.resize(420, elargi.heightForWidth(420));
  large.resize(elargi.size());
  large.show();
  QApplication::processEvents();
  ASSERT_NE(essais::placesDesCaracteres(elargi), p);
  ASSERT_TRUE(essais::placesDesCaracteres(elargi) == essais::placesDesCaracteres(large));
  for (const Cas& c : cas)
    EXPECT_EQ(essais::fondAffiche(elargi, c.position).rgba(), essais::fondAffiche(large, c.position).rgba()) << c.position;
}

// New highlights paint the text again without laying it out: not one
// character moves and the document is not edited, on a long paragraph as
// on short ones.
TEST(TexteCode, LesSurlignagesNeDeplacentAucunCaractere) {
  TmTheme::initialiser();
  QString texte = QStringLiteral("Enquêtrice : Comment s'est passé votre premier rendez-vous ?\n");
  texte += QStringLiteral("Mme Durand : ") + QStringLiteral("L'accueil était chaleureux, AVANT la fin. ").repeated(30);
  texte += QStringLiteral("\nAwa : Tavaux, Wolof, Yaoundé, affiné et ffi.\n\nfin.");
  std::vector<TmSurlignage> depart;
  std::mt19937 alea(8);
  for (int k = 0; k < 120; ++k) {
    const int a = int(alea() % uint(texte.size()));
    depart.push_back({a, a + 2 + int(alea() % 30), 1 + int(alea() % 6), false});
  }
  TmTexteCode t(texte, depart, {}, {});
  t.resize(520, t.heightForWidth(520));
  t.show();
  QApplication::processEvents();
  const std::vector<QRect> places = essais::placesDesCaracteres(t);
  const int hauteur = t.heightForWidth(520);
  QSignalSpy editions(t.document(), &QTextDocument::contentsChange);
  struct Cas {
    const char* nom;
    std::function<void(std::vector<TmSurlignage>&)> changer;
  };
  const Cas cas[] = {
      {"passage montré", [](auto& s) { s[40].enAvant = true; }},
      {"un autre montré", [](auto& s) { s[40].enAvant = false, s[90].enAvant = true; }},
      {"passage codé à cheval sur deux lignes", [](auto& s) { s.push_back({100, 180, 4, true}); }},
      {"passage dans un nom de locuteur", [](auto& s) { s.push_back({2, 9, 2, false}); }},
      {"passage retiré", [](auto& s) { s.erase(s.begin() + 10); }},
      {"plus aucun", [](auto& s) { s.clear(); }},
      {"tous revenus", [&](auto& s) { s = depart; }},
  };
  std::vector<TmSurlignage> s = depart;
  for (const Cas& c : cas) {
    c.changer(s);
    t.setSurlignages(s);
    QApplication::processEvents();
    EXPECT_EQ(editions.count(), 0) << c.nom;
    EXPECT_EQ(t.heightForWidth(520), hauteur) << c.nom;
    EXPECT_TRUE(essais::placesDesCaracteres(t) == places) << c.nom;
    const TmTexteCode neuf(texte, s, {}, {});
    EXPECT_EQ(t.segments(), neuf.segments()) << c.nom;
  }
}

// A height asked twice at one width is measured once, and measured again once
// the text changes.
TEST(TexteLecture, HauteurSuitLeTexte) {
  TmTheme::initialiser();
  TmTexteLecture t;
  t.setPlainText(QStringLiteral("Une ligne."));
  const int une = t.heightForWidth(300);
  EXPECT_GT(une, 0);
  EXPECT_EQ(t.heightForWidth(300), une);
  t.setPlainText(QStringLiteral("Une ligne.\nDeux lignes.\nTrois lignes."));
  EXPECT_GT(t.heightForWidth(300), 2 * une);
  t.clear();
  EXPECT_EQ(t.heightForWidth(300), 0);
}

TEST(Nuage, Classes) {
  const auto classes = [](std::vector<int> n) {
    std::vector<std::pair<QString, int>> mots;
    for (int c : n) mots.emplace_back(QStringLiteral("m%1").arg(mots.size()), c);
    return TmNuage(mots, {}, {}).classes();
  };
  EXPECT_EQ(classes({3, 3, 3}), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(classes({1, 2, 5}), (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(classes({0, 1, 2, 3, 8}), (std::vector<int>{0, 1, 1, 2, 4}));  // 1.5 rounds away from zero
  TmNuage vide({}, {}, {});
  EXPECT_EQ(vide.sizeHint(), QSize(0, 0));
}

TEST(Nuage, MotsTouchablesEtNommes) {
  TmTheme::initialiser();
  QString touche;
  TmNuage n({{QStringLiteral("accueil"), 12}, {QStringLiteral("délai"), 3}},
            [](const QString& m, int c) { return QStringLiteral("%1, %2 fois").arg(m).arg(c); },
            [&](const QString& m) { touche = m; });
  n.resize(400, n.heightForWidth(400));
  n.show();
  auto* mot = n.findChild<QWidget*>(QStringLiteral("mot-délai"));
  ASSERT_NE(mot, nullptr);
  EXPECT_GE(mot->height(), 48);
  EXPECT_EQ(mot->toolTip(), QStringLiteral("délai, 3 fois"));
  QTest::mouseClick(mot, Qt::LeftButton);
  EXPECT_EQ(touche, QStringLiteral("délai"));
  auto* a = QAccessible::queryAccessibleInterface(mot);
  EXPECT_EQ(a->role(), QAccessible::Button);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("délai, 3 fois"));
}

TEST(LigneChoix, NomEtAction) {
  TmTheme::initialiser();
  int appels = 0;
  TmLigneChoix::Parametres p;
  p.titre = QStringLiteral("Accueil");
  p.couleur = 2;
  p.nombre = 3;
  p.choisie = true;
  p.nom = QStringLiteral("Accueil, 3 passages");
  p.action = [&] { ++appels; };
  TmLigneChoix l(p);
  l.resize(300, l.heightForWidth(300));
  l.show();
  EXPECT_EQ(l.height(), 40);
  QTest::mouseClick(&l, Qt::LeftButton);
  EXPECT_EQ(appels, 1);
  auto* a = QAccessible::queryAccessibleInterface(&l);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Accueil, 3 passages"));
  EXPECT_TRUE(a->state().selected);

  p.sousTitre = QStringLiteral("Entretien 3");
  p.nom.clear();
  TmLigneChoix deux(p);
  EXPECT_GE(deux.heightForWidth(300), 56);
}

// The hit of a search line stays whole and in sight at every width where it
// fits: the context before it gives way first, from its start and at a word.
TEST(Occurrence, LeMotTrouveResteEnVue) {
  const QString avant = QStringLiteral("…on attend longtemps le car, il ne passe pas pour venir, et parfois le ");
  const QString extrait = QStringLiteral("sécurité");
  const QString apres = QStringLiteral(" manque quand il pleut, surtout le soir sur la route du marché…");
  TmOccurrence o(avant, extrait, apres);
  const QFontMetricsF fm(TmTypo::corps.police());
  const QFontMetricsF gras(TmTypo::corpsGras.police());
  const qreal entier = o.sizeHint().width();
  const qreal mot = gras.horizontalAdvance(extrait) + 2 * TmOccurrence::marge;
  for (const qreal largeur : {entier + 10, entier - 1, 400.0, 220.0, mot + 30, mot + 1}) {
    SCOPED_TRACE(largeur);
    const TmOccurrence::Morceaux m = o.morceaux(largeur);
    EXPECT_EQ(m.extrait, extrait);
    EXPECT_LE(fm.horizontalAdvance(m.avant) + mot + fm.horizontalAdvance(m.apres), largeur);
    if (largeur > entier) {
      EXPECT_EQ(m, (TmOccurrence::Morceaux{avant, extrait, apres}));
      continue;
    }
    // Cut at its start, at a word, keeping its end next to the hit.
    if (!m.avant.isEmpty() && m.avant != avant) {
      EXPECT_TRUE(m.avant.startsWith(u'…')) << m.avant.toStdString();
      EXPECT_TRUE(avant.endsWith(m.avant.mid(1))) << m.avant.toStdString();
      EXPECT_TRUE(avant.at(avant.size() - m.avant.size()).isSpace()) << m.avant.toStdString();
    }
    EXPECT_TRUE(m.apres.isEmpty() || m.apres.endsWith(u'…')) << m.apres.toStdString();
    // The hit takes no more than it needs: what it leaves goes mostly before it.
    EXPECT_GE(fm.horizontalAdvance(m.avant) + mot + fm.horizontalAdvance(m.apres), largeur - fm.horizontalAdvance(QStringLiteral("mmmmmmmmmmmm")));
  }
  // Narrower than the hit: the hit alone, cut at its end.
  const TmOccurrence::Morceaux etroit = o.morceaux(mot - 10);
  EXPECT_TRUE(etroit.avant.isEmpty() && etroit.apres.isEmpty());
  EXPECT_TRUE(etroit.extrait.endsWith(u'…'));
  // A hit at the start of the text has nothing before it to cut.
  EXPECT_EQ(TmOccurrence(QString(), extrait, apres).morceaux(220).avant, QString());
  EXPECT_EQ(o.nomSemantique(), avant + extrait + apres);
}

// Drawn: the hit's background in the brand container colour, where the
// widget says the hit is, inside the widget.
TEST(Occurrence, LeMotTrouveSurLaCouleurDeLaMarque) {
  TmOccurrence o(QStringLiteral("…un long contexte avant le mot qui ne tient pas en entier sur la ligne, "),
                 QStringLiteral("sécurité"), QStringLiteral(" et la suite après lui, longue elle aussi…"));
  o.resize(260, o.sizeHint().height());
  const QImage image = o.grab().toImage();
  const QRectF zone = o.zoneExtrait();
  EXPECT_GE(zone.left(), 0);
  EXPECT_LE(zone.right(), o.width());
  const QColor fond = TmTheme::de(&o).couleur(TmCouleur::primaryContainer);
  EXPECT_EQ(image.pixelColor(QPoint(int(zone.left()) + 1, image.height() / 2)).rgb(), fond.rgb());
  EXPECT_NE(image.pixelColor(QPoint(int(zone.left()) - 3, image.height() / 2)).rgb(), fond.rgb());
}

}  // namespace
}  // namespace tessamuro
