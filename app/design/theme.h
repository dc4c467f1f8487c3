// The five themes of the interface (light, dark, high contrast light and dark,
// and the compact variant of any of them), the status and series colours
// `TmEtats`, the compact-layout marker `TmGabarit`, the type scale `TmTypo`,
// and the service that tells any widget which theme is in force at its place.
//
// Rules kept here:
// - a theme is an immutable value, built anew by each builder; nothing caches it;
// - a subtree is put under a theme with `TmTheme::appliquer`, which sets the
//   palette, the font and the style sheet of stock controls, then tells every
//   widget under it to re-read the theme (the widgets keep their state);
// - `TmTheme::de(widget)` reads the theme of the nearest themed ancestor, so a
//   compact subtree inside a desktop window reads the compact theme.
#pragma once

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QPalette>
#include <QSize>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QWidget;

namespace tessamuro {

// Colour roles of a theme: those of the colour scheme, the page background and
// the status colours of `TmEtats`, so that a component can keep a role and
// resolve it against the theme in force.
enum class TmCouleur {
  primary, onPrimary, primaryContainer, onPrimaryContainer,
  secondary, onSecondary, secondaryContainer, onSecondaryContainer,
  tertiary, onTertiary, error, onError,
  surface, onSurface, surfaceContainerLowest, surfaceContainerLow, surfaceContainer,
  surfaceContainerHigh, surfaceContainerHighest, onSurfaceVariant, outline, outlineVariant,
  shadow, fond, succes, avertissement, info,
};

// A colour scheme: the named roles of one theme. Roles that are not listed
// (surfaceContainerHigh, surfaceContainerHighest, shadow) are read through
// `TmTheme::couleur`: the surface containers as `surface`, the shadow as black.
struct TmSchema {
  bool sombre = false;
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QColor tertiary, onTertiary, error, onError;
  QColor surface, onSurface, surfaceContainerLowest, surfaceContainerLow, surfaceContainer;
  QColor onSurfaceVariant, outline, outlineVariant;

  bool operator==(const TmSchema&) const = default;
};

// Status and series colours: one light set and one dark set; a theme carries
// the set of its scheme's brightness.
struct TmEtats {
  std::array<QColor, 6> series;
  QColor succes, avertissement, info;

  static TmEtats clair();
  static TmEtats sombre();

  // Blend used while a theme change is animated: the three status colours are
  // mixed channel by channel; the series list is taken whole from `autre` from
  // t = 0.5 on (or when t is not a number). Without `autre`, this value.
  TmEtats lerp(const TmEtats* autre, double t) const;

  bool operator==(const TmEtats&) const = default;
};

class TmTheme;

// The compact-layout marker, carried only by themes made by `TmTheme::mobile`.
struct TmGabarit {
  bool mobile = true;
  std::shared_ptr<const TmTheme> base;  // the theme the compact one was derived from

  // True when the theme in force at the widget is a compact one.
  static bool de(const QWidget* widget);
  // The full-size theme under the compact one in force, else the theme in force.
  static const TmTheme& sansMobile(const QWidget* widget);

  // `autre` when present and t is 0.5 or more (or not a number), else this value.
  TmGabarit lerp(const TmGabarit* autre, double t) const;

  // The one width breakpoint: in the newer design, a window narrower than this
  // shows the compact layout, and pages narrower than this lay out compactly.
  static constexpr int largeurCompacte = 1024;
  // The theme for a window of that width: the compact variant of `theme`
  // below the compact width in the newer design, else `theme` itself.
  static TmTheme pourLargeur(const TmTheme& theme, int largeurFenetre, bool nouveauDesign);
};

// One entry of the component type scale: size and weight in the family Inter,
// with the line height and letter spacing that the scale gives that size
// ("14/20 weight 600" is TmTypo{14, 600}). Components take the named entries
// below; the weight words are Moyen 500, Fort 600, Gras 700.
struct TmTypo {
  int taille = 14;
  int graisse = 400;

  static const TmTypo etiquette;           // 11/600: the labels of navigation bars
  static const TmTypo legende;             // 12/400: captions, details, notes
  static const TmTypo legendeForte;        // 12/600: small labels and counters
  static const TmTypo legendeGrasse;       // 12/700
  static const TmTypo legendeLarge;        // 13/400: descriptions under a title
  static const TmTypo legendeLargeGrasse;  // 13/700: category headings
  static const TmTypo corps;               // 14/400: running text
  static const TmTypo corpsMoyen;          // 14/500
  static const TmTypo corpsFort;           // 14/600: names, labels, emphasis
  static const TmTypo corpsGras;           // 14/700
  static const TmTypo titreCarte;          // 15/600: the title of a card
  static const TmTypo corpsLarge;          // 16/400: reading text, large fields
  static const TmTypo corpsLargeMoyen;     // 16/500
  static const TmTypo sousTitre;           // 16/600: headings inside a page
  static const TmTypo sousTitreGras;       // 16/700
  static const TmTypo titre;               // 18/600: section and dialog titles
  static const TmTypo titreGras;           // 18/700
  static const TmTypo titreSection;        // 20/600: the sections of a long page
  static const TmTypo titrePage;           // 22/700: page titles and key figures
  static const TmTypo grandTitre;          // 26/700
  static const TmTypo affichage;           // 28/700: the program's name

  QFont police() const;
  int interligne() const;     // line height in logical pixels

  // Low vision: every text of the interface drawn larger (a factor of at
  // least 1) and at least semi-bold. Process-wide; set by the application
  // object, which then re-applies the theme so that every widget re-measures.
  static void definirLecture(double echelle, bool gras);
  static double echelleLecture();
  static bool grasLecture();
  qreal espacement() const;   // letter spacing in logical pixels
};

inline constexpr TmTypo TmTypo::etiquette{11, 600};
inline constexpr TmTypo TmTypo::legende{12, 400};
inline constexpr TmTypo TmTypo::legendeForte{12, 600};
inline constexpr TmTypo TmTypo::legendeGrasse{12, 700};
inline constexpr TmTypo TmTypo::legendeLarge{13, 400};
inline constexpr TmTypo TmTypo::legendeLargeGrasse{13, 700};
inline constexpr TmTypo TmTypo::corps{14, 400};
inline constexpr TmTypo TmTypo::corpsMoyen{14, 500};
inline constexpr TmTypo TmTypo::corpsFort{14, 600};
inline constexpr TmTypo TmTypo::corpsGras{14, 700};
inline constexpr TmTypo TmTypo::titreCarte{15, 600};
inline constexpr TmTypo TmTypo::corpsLarge{16, 400};
inline constexpr TmTypo TmTypo::corpsLargeMoyen{16, 500};
inline constexpr TmTypo TmTypo::sousTitre{16, 600};
inline constexpr TmTypo TmTypo::sousTitreGras{16, 700};
inline constexpr TmTypo TmTypo::titre{18, 600};
inline constexpr TmTypo TmTypo::titreGras{18, 700};
inline constexpr TmTypo TmTypo::titreSection{20, 600};
inline constexpr TmTypo TmTypo::titrePage{22, 700};
inline constexpr TmTypo TmTypo::grandTitre{26, 700};
inline constexpr TmTypo TmTypo::affichage{28, 700};

// The spacing steps, in logical pixels: the gaps between the items of a
// layout and its margins take one of them.
struct TmEcart {
  static constexpr int minime = 2;
  static constexpr int serre = 4;
  static constexpr int petit = 8;
  static constexpr int moyen = 12;
  static constexpr int normal = 16;
  static constexpr int large = 24;
  static constexpr int tresLarge = 32;
};

// A style of the text theme that serves stock controls.
struct TmStyleTexte {
  qreal taille = 14;
  qreal hauteurLigne = 0;  // factor of the size; 0 keeps the toolkit's default
  int graisse = 400;
  qreal espacement = 0;
  QColor couleur;

  QFont police() const;
  bool operator==(const TmStyleTexte&) const = default;
};

struct TmTexteTheme {
  TmStyleTexte displaySmall, headlineSmall, titleMedium, bodyLarge, bodyMedium, labelSmall;
  bool operator==(const TmTexteTheme&) const = default;
};

// Shapes and sizes of stock controls that a theme sets.
struct TmFormeBouton {
  QSize tailleMin{64, 40};
  int rayon = 20;
  bool pilule = true;  // semicircular ends; `rayon` is then half the height
  bool operator==(const TmFormeBouton&) const = default;
};

struct TmControles {
  int rayonCarte = 14;
  bool bordureCarte = true;  // 1 px `outlineVariant`
  TmFormeBouton boutonRempli, boutonContour, boutonTexte;
  int rayonFeuille = 28;  // the two top corners of a bottom sheet
  bool poigneeFeuille = false;
  TmCouleur couleurPoignee = TmCouleur::onSurfaceVariant;
  QSize taillePoignee{32, 4};
  int rayonDialogue = 28;
  int rayonBarreMessage = 4;
  bool barreMessageFlottante = false;
  bool operator==(const TmControles&) const = default;
};

class TmTheme {
 public:
  static TmTheme clair();
  static TmTheme sombre();
  static TmTheme contraste();
  static TmTheme contrasteSombre();
  // The compact variant of a theme; the given theme is not changed.
  static TmTheme mobile(const TmTheme& theme);

  const TmSchema& schema() const { return schema_; }
  QColor fond() const { return fond_; }
  const TmEtats& etats() const { return etats_; }
  const std::optional<TmGabarit>& gabarit() const { return gabarit_; }
  const TmTexteTheme& textes() const { return textes_; }
  const TmControles& controles() const { return controles_; }
  bool estSombre() const { return schema_.sombre; }
  QColor couleur(TmCouleur role) const;

  // What stock widgets read: the palette and the style sheet of the theme.
  QPalette palette() const;
  QString feuilleDeStyle() const;

  // The theme in force at a widget: that of its nearest ancestor (or itself)
  // put under a theme by `appliquer`, else the main root's theme (see
  // `setRacinePrincipale`), else the light theme. The reference is valid until the theme changes.
  static const TmTheme& de(const QWidget* widget);

  // Puts the subtree of `racine` under `theme` and tells every widget in it.
  static void appliquer(QWidget* racine, const TmTheme& theme);
  // The root of the interface (the application object, wherever a main
  // window holds it): the theme applied to it is the one that widgets read
  // before they join a screen, and parentless pop-ups. Until it is set, and
  // once it is gone, that is the theme last applied to a window.
  static void setRacinePrincipale(QWidget* racine);

  // Sent to every widget of a subtree whose theme changed.
  static QEvent::Type evenementChangement();

  // Loads the fonts from the program's resources and installs the accessible
  // descriptions of the components. Idempotent; the builders call it.
  static void initialiser();

 private:
  static TmTheme construire(const TmSchema& schema, QColor fond);

  TmSchema schema_;
  QColor fond_;
  TmEtats etats_;
  std::optional<TmGabarit> gabarit_;
  TmTexteTheme textes_;
  TmControles controles_;
};

// The font families delivered with the program.
inline constexpr auto familleTexte = "Inter";
inline constexpr auto familleIcones = "Material Icons";

}  // namespace tessamuro
