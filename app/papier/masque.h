// The box template of a printed questionnaire: for each page of the blank
// form, the tick boxes found on its straightened picture with the ink the
// blank page already shows inside each, the answer each box stands for, and
// the writing areas typed in by hand. A filled page is read against it into
// one proposition per answer target, which a person confirms before anything
// reaches the data. All values are immutable; a change makes a copy.
#pragma once

#include "papier/image_gris.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace tessamuro {

class FichierProjet;
struct Questionnaire;

// A tick box of the template: its rectangle in points, the ink of the blank
// page inside it, and the answer it stands for (linked when both are set).
struct ZoneCase {
  Cadre cadre;
  double encre = 0;
  std::optional<QString> cible;
  std::optional<QString> code;

  bool reliee() const { return cible.has_value() && code.has_value(); }
  // The same box and blank ink with another answer (none unlinks).
  ZoneCase relier(std::optional<QString> nouvelleCible, std::optional<QString> nouveauCode) const;
  // "encre" rounded to 3 decimals.
  Json versJson() const;
  // None without a readable "cadre"; a non-number "encre" or a non-text
  // "cible" or "code" throws ErreurProjet (abime): the template is damaged.
  static std::optional<ZoneCase> lire(const Json& valeur);

  bool operator==(const ZoneCase&) const = default;
};

// An area whose handwritten content is typed in during verification.
struct ZoneTexte {
  Cadre cadre;
  QString cible;

  Json versJson() const;
  // None without a readable "cadre" and a text "cible".
  static std::optional<ZoneTexte> lire(const Json& valeur);

  bool operator==(const ZoneTexte&) const = default;
};

struct PageMasque {
  QString image;  // attachment id of the straightened blank page (PNG)
  std::vector<ZoneCase> cases;  // in reading order
  std::vector<ZoneTexte> zonesTexte;
  bool reperes = true;  // straightened from its corner marks

  PageMasque copier(std::optional<std::vector<ZoneCase>> nouvellesCases,
                    std::optional<std::vector<ZoneTexte>> nouvellesZones = std::nullopt) const;
  Json versJson() const;
  // None unless an object with a text "image"; invalid boxes and areas are
  // skipped (a wrongly typed box field still throws, as ZoneCase::lire).
  static std::optional<PageMasque> lire(const Json& valeur);

  bool operator==(const PageMasque&) const = default;
};

struct Masque {
  std::vector<PageMasque> pages;  // page n of the template is page n of the print
  int version = 0;                // questionnaire version it was built for

  bool vide() const { return pages.empty(); }
  int cases() const;
  int reliees() const;
  int zonesTexte() const;
  // At least one linked box or writing area: sheets can be read with it.
  bool pret() const;
  Masque copier(std::vector<PageMasque> nouvellesPages) const;

  Json versJson() const;
  // Throws ErreurProjet (abime) when "version" is neither a number nor null,
  // or a box field has the wrong type; unreadable pages are skipped.
  static Masque lire(const Json& valeur);

  bool operator==(const Masque&) const = default;
};

// A box the printed questionnaire carries.
struct CaseAttendue {
  QString cible;
  QString code;
  QString libelle;  // "Q3 · Oui"
  std::optional<qint64> valeur;  // a scale's point

  bool operator==(const CaseAttendue&) const = default;
};

enum class EtatCase { cochee, douteuse, vide };

// What was read for one answer target, to be confirmed by a person.
struct Proposition {
  QString cible;
  QStringList valeurs;
  bool aConfirmer = false;
  bool texte = false;  // a writing area: its value is typed

  Json versJson() const;
  // None unless an object with a text "cible"; values turned into text.
  static std::optional<Proposition> lire(const Json& valeur);

  bool operator==(const Proposition&) const = default;
};

namespace masque {

// Ink added over the blank page from which a box counts ticked, and doubtful.
inline constexpr double seuilCochee = 0.22;
inline constexpr double seuilDouteuse = 0.08;
// Inside of a box inked from edge to edge, fuller than any tick: filled in,
// scribbled over or a tick crossed out, for a person to tell.
inline constexpr double seuilPlein = 0.9;

// A tick that runs outside its box (read beside the blank page): the hand's
// ink just outside the outline, over the central half's area, from which a
// doubtful box is a tick when its ink in and around the box makes a tick's
// worth and is centred within 0.6 of a side of the box's centre; and from
// which an empty box is doubtful.
inline constexpr double seuilDebord = 0.08;
inline constexpr double seuilTrace = 0.25;
inline constexpr double ecartTrace = 0.6;
inline constexpr double seuilDebordSeul = 0.1;

inline const QString cibleConsentement = QStringLiteral("@consentement");

// The state of a box whose ink reads `encreLue` on the filled page and
// `encreVierge` on the blank one; `plein`, the share of its whole inside
// inked, makes a box filled in or scribbled over doubtful.
EtatCase etatCase(double encreLue, double encreVierge, double plein = 0);

// The project's template, or an empty one (version 0) when it has none.
// Throws ErreurProjet (abime) for a damaged template.
Masque lireMasque(FichierProjet& projet);
void enregistrerMasque(FichierProjet& projet, const Masque& masque);

// The boxes a printed questionnaire carries, in questionnaire order, labels in
// its reference language; oui and non label the consent boxes.
std::vector<CaseAttendue> casesAttendues(const Questionnaire& questionnaire, const QString& oui, const QString& non);
// Every box linked in order to the expected ones when the counts match (and
// are not 0), else the pages unchanged and false.
std::pair<std::vector<PageMasque>, bool> relierAutomatiquement(std::vector<PageMasque> pages,
                                                               const std::vector<CaseAttendue>& attendues);
// The state of a template box on a straightened filled page. With `vierge`,
// the straightened blank page of the template, the hand's ink around the box
// counts too: a tick that runs outside its box, a line that runs through it.
EtatCase lireCase(const ImageGris& page, const ZoneCase& zone, const ImageGris* vierge = nullptr);
// One straightened filled page read against its template page: one
// proposition per target of its linked boxes (in the order of their first
// box), then one per writing area. `multiples`: ids of multiple-choice
// questions, where several ticks need no confirmation; `vierge` as above.
std::vector<Proposition> lirePage(const PageMasque& pageMasque, const ImageGris& page,
                                  const QSet<QString>& multiples, const ImageGris* vierge = nullptr);

}  // namespace masque

}  // namespace tessamuro
