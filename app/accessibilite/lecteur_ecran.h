// The screen reader of the voice mode: what is on screen as spoken text, and
// the control a user names aloud. It reads the accessibility tree that
// assistive technologies read (every label, value and hint, with the kind of
// each element) and acts on it exactly as they would. Elements are collected
// afresh on every call; one is valid only until the screen changes.
#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <optional>

namespace tessamuro {

// One readable element of the screen.
struct ElementEcran {
  QAccessible::Id id = 0;
  // Its label, value and hint as said; never empty.
  QString texte;
  bool touchable = false;
  bool bouton = false;
  bool champ = false;
  bool titre = false;
  // Ticked or not for a box or a switch; none for the others.
  std::optional<bool> coche;
  // The window whose tree holds the node.
  QPointer<QWindow> proprietaire;
};

// The words said after an element of each kind.
struct MotsEcran {
  QString bouton, champ, coche, nonCoche;
};

namespace lecteur_ecran {

// The longest text read at once, in characters.
inline constexpr int longueurMax = 1800;

// The readable elements of every shown window, in reading order.
QList<ElementEcran> elementsEcran();
// The text to speak, at most `longueurMax` characters; empty when nothing
// readable is on screen.
QString texteEcran(const MotsEcran& mots);
QString texteEcran(const QList<ElementEcran>& elements, const MotsEcran& mots);
// The tappable element that the spoken name designates, or none.
std::optional<ElementEcran> trouverElement(const QString& nom);
std::optional<ElementEcran> trouverElement(const QList<ElementEcran>& elements, const QString& nom);
// Performs the tap on the element's node (press, else toggle, else focus for
// a text field); false when the node is gone.
bool toucher(const ElementEcran& element);

}  // namespace lecteur_ecran

// Keeps the accessibility tree built while it lives, even when no assistive
// technology of the system asks for it. Qt makes the tree's nodes on demand,
// so what it keeps is the widgets' reporting of their changes, which Qt turns
// on for as long as accessibility is said to be active.
class GardeAccessibilite {
 public:
  GardeAccessibilite();
  ~GardeAccessibilite();
  // Whether a guard lives.
  static bool active();
  GardeAccessibilite(const GardeAccessibilite&) = delete;
  GardeAccessibilite& operator=(const GardeAccessibilite&) = delete;
};

}  // namespace tessamuro
