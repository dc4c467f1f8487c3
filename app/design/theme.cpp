#include "design/theme.h"

#include "design/accessibilite.h"
#include "systeme/couleurs.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace {

using namespace couleurs;

constexpr auto proprieteTheme = "tmTheme";

QColor argb(Argb valeur) { return QColor::fromRgba(valeur); }

std::array<QColor, 6> couleursDe(const std::array<Argb, 6>& valeurs) {
  std::array<QColor, 6> r;
  std::transform(valeurs.begin(), valeurs.end(), r.begin(), argb);
  return r;
}

TmSchema schemaClair() {
  TmSchema s;
  s.sombre = false;
  s.primary = argb(violet500);
  s.onPrimary = argb(blanc);
  s.primaryContainer = argb(violet100);
  s.onPrimaryContainer = argb(violet900);
  s.secondary = argb(turquoise600);
  s.onSecondary = argb(blanc);
  s.secondaryContainer = argb(turquoise100);
  s.onSecondaryContainer = argb(turquoise800);
  s.tertiary = argb(turquoise300);
  s.onTertiary = argb(violet900);
  s.error = argb(rouge600);
  s.onError = argb(blanc);
  s.surface = argb(blanc);
  s.onSurface = argb(gris800);
  s.surfaceContainerLowest = argb(blanc);
  s.surfaceContainerLow = argb(gris25);
  s.surfaceContainer = argb(gris75);
  s.onSurfaceVariant = argb(gris500);
  s.outline = argb(gris400);
  s.outlineVariant = argb(gris100);
  return s;
}

TmSchema schemaSombre() {
  TmSchema s;
  s.sombre = true;
  s.primary = argb(violet300);
  s.onPrimary = argb(violet900);
  s.primaryContainer = argb(violet600);
  s.onPrimaryContainer = argb(violet50);
  s.secondary = argb(turquoise300);
  s.onSecondary = argb(turquoise800);
  s.secondaryContainer = argb(turquoise700);
  s.onSecondaryContainer = argb(turquoise50);
  s.tertiary = argb(turquoise300);
  s.onTertiary = argb(turquoise800);
  s.error = argb(rouge300);
  s.onError = argb(gris900);
  s.surface = argb(gris800);
  s.onSurface = argb(gris25);
  s.surfaceContainerLowest = argb(gris900);
  s.surfaceContainerLow = argb(gris800);
  s.surfaceContainer = argb(gris700);
  s.onSurfaceVariant = argb(gris200);
  s.outline = argb(gris400);
  s.outlineVariant = argb(gris600);
  return s;
}

QColor melanger(const QColor& a, const QColor& b, double t) {
  if (std::isnan(t)) return b;
  // Channel by channel, truncated, as the toolkit's colour interpolation does.
  const auto canal = [t](int x, int y) {
    return std::clamp(static_cast<int>(x + (y - x) * t), 0, 255);
  };
  return QColor(canal(a.red(), b.red()), canal(a.green(), b.green()), canal(a.blue(), b.blue()),
                canal(a.alpha(), b.alpha()));
}

// The text theme: the toolkit's default scale in Inter, six styles replaced.
TmTexteTheme texteTheme(const TmSchema& s) {
  const QColor c = s.onSurface;
  TmTexteTheme t;
  t.displaySmall = {34, 1.15, 700, -0.6, c};
  t.headlineSmall = {24, 1.2, 700, -0.3, c};
  t.titleMedium = {16, 0, 600, 0.15, c};
  t.bodyLarge = {16, 1.5, 400, 0.5, c};
  t.bodyMedium = {14, 1.45, 400, 0.25, c};
  t.labelSmall = {11, 0, 600, 0.4, c};
  return t;
}

std::shared_ptr<const TmTheme>& themeDesFenetres() {
  static std::shared_ptr<const TmTheme> theme;
  return theme;
}

QPointer<QWidget>& racinePrincipale() {
  static QPointer<QWidget> racine;
  return racine;
}

QString css(const QColor& c) {
  if (c.alpha() == 255) return c.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QColor avecAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

}  // namespace

// ---------------------------------------------------------------------------
// TmEtats, TmGabarit

TmEtats TmEtats::clair() { return {couleursDe(seriesClaires), argb(vert600), argb(ambre600), argb(bleu600)}; }

TmEtats TmEtats::sombre() { return {couleursDe(seriesSombres), argb(vert300), argb(ambre300), argb(bleu300)}; }

TmEtats TmEtats::lerp(const TmEtats* autre, double t) const {
  if (!autre) return *this;
  TmEtats r;
  r.series = (std::isnan(t) || t >= 0.5) ? autre->series : series;
  r.succes = melanger(succes, autre->succes, t);
  r.avertissement = melanger(avertissement, autre->avertissement, t);
  r.info = melanger(info, autre->info, t);
  return r;
}

bool TmGabarit::de(const QWidget* widget) { return TmTheme::de(widget).gabarit().has_value(); }

const TmTheme& TmGabarit::sansMobile(const QWidget* widget) {
  const TmTheme& theme = TmTheme::de(widget);
  if (theme.gabarit() && theme.gabarit()->base) return *theme.gabarit()->base;
  return theme;
}

TmGabarit TmGabarit::lerp(const TmGabarit* autre, double t) const {
  if (autre && (std::isnan(t) || t >= 0.5)) return *autre;
  return *this;
}

TmTheme TmGabarit::pourLargeur(const TmTheme& theme, int largeurFenetre, bool nouveauDesign) {
  if (nouveauDesign && largeurFenetre < largeurCompacte) return TmTheme::mobile(theme);
  return theme;
}

// ---------------------------------------------------------------------------
// Type scale

namespace {

struct Echelle {
  int taille;
  int interligne;
  qreal espacement;
};

// Sizes, line heights and letter spacing of the component type scale.
constexpr std::array<Echelle, 9> echelle{{
    {34, 40, -0.6}, {28, 34, -0.4}, {26, 32, -0.4}, {22, 28, -0.3}, {18, 24, 0},
    {16, 24, 0}, {14, 20, 0}, {12, 16, 0}, {11, 14, -0.35},
}};

const Echelle* chercherEchelle(int taille) {
  for (const auto& e : echelle)
    if (e.taille == taille) return &e;
  return nullptr;
}

double echelleLectureCourante = 1.0;
bool grasLectureCourant = false;

QFont policeInter(qreal taille, int graisse, qreal espacement) {
  TmTheme::initialiser();
  QFont police(QString::fromLatin1(familleTexte));
  police.setPixelSize(qMax(1, qRound(taille * echelleLectureCourante)));
  police.setWeight(static_cast<QFont::Weight>(grasLectureCourant ? qMax(graisse, 600) : graisse));
  if (espacement != 0) police.setLetterSpacing(QFont::AbsoluteSpacing, espacement);
  police.setHintingPreference(QFont::PreferNoHinting);
  return police;
}

}  // namespace

QFont TmTypo::police() const { return policeInter(taille, graisse, espacement()); }

int TmTypo::interligne() const {
  if (const Echelle* e = chercherEchelle(taille)) return qRound(e->interligne * echelleLectureCourante);
  return qRound(taille * 1.4 * echelleLectureCourante);
}

void TmTypo::definirLecture(double echelle, bool gras) {
  echelleLectureCourante = std::max(1.0, echelle);
  grasLectureCourant = gras;
}

double TmTypo::echelleLecture() { return echelleLectureCourante; }
bool TmTypo::grasLecture() { return grasLectureCourant; }

qreal TmTypo::espacement() const {
  if (const Echelle* e = chercherEchelle(taille)) return e->espacement;
  return 0;
}

QFont TmStyleTexte::police() const { return policeInter(taille, graisse, espacement); }

// ---------------------------------------------------------------------------
// Builders

TmTheme TmTheme::construire(const TmSchema& schema, QColor fond) {
  initialiser();
  TmTheme t;
  t.schema_ = schema;
  t.fond_ = fond;
  t.etats_ = schema.sombre ? TmEtats::sombre() : TmEtats::clair();
  t.textes_ = texteTheme(schema);
  // Card: surface, 1 px outlineVariant border, radius 14. Filled button:
  // at least 48 by 48, radius 10. Other stock buttons keep the toolkit's pill.
  t.controles_.rayonCarte = 14;
  t.controles_.bordureCarte = true;
  t.controles_.boutonRempli = {{48, 48}, 10, false};
  return t;
}

TmTheme TmTheme::clair() { return construire(schemaClair(), argb(gris25)); }

TmTheme TmTheme::sombre() { return construire(schemaSombre(), argb(gris900)); }

TmTheme TmTheme::contraste() {
  TmSchema s = clair().schema();
  s.primary = argb(violet600);
  s.secondary = argb(turquoise700);
  s.onSurfaceVariant = argb(gris700);
  s.outline = argb(gris600);
  s.outlineVariant = argb(gris400);
  return construire(s, argb(blanc));
}

TmTheme TmTheme::contrasteSombre() {
  TmSchema s = sombre().schema();
  s.primary = argb(violet100);
  s.secondary = argb(turquoise100);
  s.onSurfaceVariant = argb(gris75);
  s.outline = argb(gris200);
  s.outlineVariant = argb(gris400);
  return construire(s, argb(gris900));
}

TmTheme TmTheme::mobile(const TmTheme& theme) {
  TmTheme t = theme;
  t.gabarit_ = TmGabarit{true, std::make_shared<const TmTheme>(theme)};
  const TmFormeBouton pilule{{48, 48}, 24, true};
  t.controles_.boutonRempli = pilule;
  t.controles_.boutonContour = pilule;
  t.controles_.boutonTexte = pilule;
  t.controles_.rayonCarte = 22;
  t.controles_.bordureCarte = false;
  t.controles_.rayonFeuille = 22;
  t.controles_.poigneeFeuille = true;
  t.controles_.couleurPoignee = TmCouleur::outline;
  t.controles_.taillePoignee = {32, 4};
  t.controles_.rayonDialogue = 22;
  t.controles_.rayonBarreMessage = 14;
  t.controles_.barreMessageFlottante = true;
  // Also under the white high-contrast page: the compact page is tinted.
  t.fond_ = theme.estSombre() ? argb(gris900) : argb(gris50);
  return t;
}

QColor TmTheme::couleur(TmCouleur role) const {
  const TmSchema& s = schema_;
  switch (role) {
    case TmCouleur::primary: return s.primary;
    case TmCouleur::onPrimary: return s.onPrimary;
    case TmCouleur::primaryContainer: return s.primaryContainer;
    case TmCouleur::onPrimaryContainer: return s.onPrimaryContainer;
    case TmCouleur::secondary: return s.secondary;
    case TmCouleur::onSecondary: return s.onSecondary;
    case TmCouleur::secondaryContainer: return s.secondaryContainer;
    case TmCouleur::onSecondaryContainer: return s.onSecondaryContainer;
    case TmCouleur::tertiary: return s.tertiary;
    case TmCouleur::onTertiary: return s.onTertiary;
    case TmCouleur::error: return s.error;
    case TmCouleur::onError: return s.onError;
    case TmCouleur::surface: return s.surface;
    case TmCouleur::onSurface: return s.onSurface;
    case TmCouleur::surfaceContainerLowest: return s.surfaceContainerLowest;
    case TmCouleur::surfaceContainerLow: return s.surfaceContainerLow;
    case TmCouleur::surfaceContainer: return s.surfaceContainer;
    // Unset in every scheme: read as the surface.
    case TmCouleur::surfaceContainerHigh:
    case TmCouleur::surfaceContainerHighest: return s.surface;
    case TmCouleur::onSurfaceVariant: return s.onSurfaceVariant;
    case TmCouleur::outline: return s.outline;
    case TmCouleur::outlineVariant: return s.outlineVariant;
    case TmCouleur::shadow: return QColor(Qt::black);
    case TmCouleur::fond: return fond_;
    case TmCouleur::succes: return etats_.succes;
    case TmCouleur::avertissement: return etats_.avertissement;
    case TmCouleur::info: return etats_.info;
  }
  return s.onSurface;
}

// ---------------------------------------------------------------------------
// What stock widgets read

QPalette TmTheme::palette() const {
  const TmSchema& s = schema_;
  QPalette p;
  const auto poser = [&p](QPalette::ColorRole role, const QColor& c) {
    p.setColor(QPalette::Active, role, c);
    p.setColor(QPalette::Inactive, role, c);
    p.setColor(QPalette::Disabled, role, c);
  };
  poser(QPalette::Window, fond_);
  poser(QPalette::WindowText, s.onSurface);
  poser(QPalette::Base, s.surface);
  poser(QPalette::AlternateBase, s.surfaceContainerLow);
  poser(QPalette::Text, s.onSurface);
  poser(QPalette::Button, s.surface);
  poser(QPalette::ButtonText, s.onSurface);
  poser(QPalette::BrightText, s.error);
  poser(QPalette::Highlight, s.primary);
  poser(QPalette::HighlightedText, s.onPrimary);
  poser(QPalette::Link, s.primary);
  poser(QPalette::LinkVisited, s.primary);
  poser(QPalette::ToolTipBase, s.onSurface);
  poser(QPalette::ToolTipText, s.surface);
  poser(QPalette::PlaceholderText, s.onSurfaceVariant);
  poser(QPalette::Light, s.surface);
  poser(QPalette::Midlight, s.surfaceContainer);
  poser(QPalette::Mid, s.outlineVariant);
  poser(QPalette::Dark, s.outline);
  poser(QPalette::Shadow, QColor(Qt::black));
  // Disabled content: the text colour at 38 %, as the toolkit's controls do.
  const QColor inactif = avecAlpha(s.onSurface, 97);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
    p.setColor(QPalette::Disabled, role, inactif);
  p.setColor(QPalette::Disabled, QPalette::Highlight, avecAlpha(s.onSurface, 31));
  return p;
}

QString TmTheme::feuilleDeStyle() const {
  const TmSchema& s = schema_;
  const QString poignee = css(avecAlpha(s.onSurfaceVariant, 110));
  const QString poigneeActive = css(avecAlpha(s.onSurfaceVariant, 200));
  QString f;
  // Thin scroll bars on a transparent track, as modern desktop programs draw them.
  f += QStringLiteral(
           "QScrollBar:vertical { background: transparent; width: 12px; margin: 0; }"
           "QScrollBar:horizontal { background: transparent; height: 12px; margin: 0; }"
           "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px;"
           " margin: 2px 3px; }"
           "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 32px;"
           " margin: 3px 2px; }"
           "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }"
           "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
           "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
           .arg(poignee, poigneeActive);
  f += QStringLiteral(
           "QToolTip { background: %1; color: %2; border: none; border-radius: 4px;"
           " padding: 4px 8px; font-family: Inter; font-size: 12px; }")
           .arg(css(s.onSurface), css(s.surface));
  f += QStringLiteral(
           "QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox {"
           " selection-background-color: %1; selection-color: %2; }"
           "QAbstractItemView { background: %3; color: %4; selection-background-color: %5;"
           " selection-color: %6; outline: none; }")
           .arg(css(s.primary), css(s.onPrimary), css(s.surface), css(s.onSurface),
                css(s.primaryContainer), css(s.onPrimaryContainer));
  f += QStringLiteral(
           "QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 10px; padding: 4px 0; }"
           "QMenu::item { padding: 10px 16px; min-height: 28px; }"
           "QMenu::item:selected { background: %4; }"
           "QMenu::separator { height: 1px; background: %3; margin: 4px 0; }")
           .arg(css(s.surface), css(s.onSurface), css(s.outlineVariant), css(s.surfaceContainer));
  // Stock push buttons (system dialogs): outlined, the default one filled.
  f += QStringLiteral(
           "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
           " padding: 0 16px; min-height: 36px; font-weight: 600; }"
           "QPushButton:hover { background: %4; }"
           "QPushButton:default { background: %2; color: %5; border: none; }"
           "QPushButton:disabled { color: %6; border-color: %7; }")
           .arg(css(s.surface), css(s.primary), css(s.outline), css(s.surfaceContainer), css(s.onPrimary),
                css(avecAlpha(s.onSurface, 97)), css(avecAlpha(s.onSurface, 31)));
  return f;
}

// ---------------------------------------------------------------------------
// The theme in force

const TmTheme& TmTheme::de(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant valeur = w->property(proprieteTheme);
    if (valeur.isValid()) {
      // The widget's own copy of the pointer keeps the theme alive.
      if (const auto theme = valeur.value<std::shared_ptr<const TmTheme>>()) return *theme;
    }
  }
  if (themeDesFenetres()) return *themeDesFenetres();
  static const TmTheme parDefaut = clair();
  return parDefaut;
}

QEvent::Type TmTheme::evenementChangement() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void TmTheme::appliquer(QWidget* racine, const TmTheme& donne) {
  initialiser();
  auto partage = std::make_shared<const TmTheme>(donne);
  // The theme given is often the one the root holds (`de(racine)`), which the
  // next lines release: only the copy is read from here on.
  const TmTheme& theme = *partage;
  racine->setProperty(proprieteTheme, QVariant::fromValue(partage));
  // Parentless windows (pop-ups, dialogs without owner) follow the main
  // window; a subtree made apart (a sheet of paper, a page about to be
  // pushed) is a window too while it has no parent, and must not lead them.
  if (racine == racinePrincipale() || (!racinePrincipale() && racine->isWindow())) themeDesFenetres() = partage;
  racine->setPalette(theme.palette());
  racine->setFont(TmTypo::corps.police());
  racine->setAutoFillBackground(true);
  racine->setStyleSheet(theme.feuilleDeStyle());

  // A component may rebuild its children while it re-reads the theme.
  QList<QPointer<QWidget>> widgets{racine};
  for (QWidget* w : racine->findChildren<QWidget*>()) widgets.append(w);
  for (const QPointer<QWidget>& w : widgets) {
    if (!w) continue;
    QEvent evenement(evenementChangement());
    QCoreApplication::sendEvent(w, &evenement);
  }
}

void TmTheme::setRacinePrincipale(QWidget* racine) {
  racinePrincipale() = racine;
  if (!racine) return;
  for (const QWidget* w = racine; w; w = w->parentWidget())
    if (const QVariant valeur = w->property(proprieteTheme); valeur.isValid()) {
      themeDesFenetres() = valeur.value<std::shared_ptr<const TmTheme>>();
      return;
    }
}

void TmTheme::initialiser() {
  static bool fait = false;
  if (fait || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  fait = true;
  for (const char* fichier : {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Bold.otf",
                              "MaterialIcons-Regular.ttf"}) {
    const QString chemin = QStringLiteral(":/polices/") + QString::fromLatin1(fichier);
    // Without the font, Qt's fallback family draws the text; nothing fails.
    if (QFontDatabase::addApplicationFont(chemin) < 0) qWarning("police introuvable : %s", fichier);
  }
  accessibilite::installer();
}

}  // namespace tessamuro
