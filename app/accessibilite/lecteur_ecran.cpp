/*
 * Walks the accessibility tree of each visible window into a flat list, from which one function
 * composes the speech and another picks the element a spoken name means. An element carries only a
 * node id, not the node, so toucher looks the node up again and works out its action anew. The
 * guard at the end counts its live instances in a plain integer, without locking, and switches
 * accessibility on with the first.
 */
#include "accessibilite/lecteur_ecran.h"

#include "accessibilite/commandes_vocales.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>

namespace tessamuro {

namespace lecteur_ecran {

namespace {

// The action that taps the node, or none.
QString actionDeToucher(QAccessibleInterface* noeud) {
  QAccessibleActionInterface* actions = noeud->actionInterface();
  if (!actions) return {};
  const QStringList noms = actions->actionNames();
  if (noms.contains(QAccessibleActionInterface::pressAction())) return QAccessibleActionInterface::pressAction();
  if (noms.contains(QAccessibleActionInterface::toggleAction())) return QAccessibleActionInterface::toggleAction();
  // A text field is tapped to write in it.
  if (noeud->role() == QAccessible::EditableText && noms.contains(QAccessibleActionInterface::setFocusAction()))
    return QAccessibleActionInterface::setFocusAction();
  return {};
}

// Joins the parts as "name, value". An empty result tells visiter that the node has nothing to
// say.
QString texteDe(QAccessibleInterface* noeud) {
  const QString nom = noeud->text(QAccessible::Name).trimmed();
  QStringList parties;
  if (!nom.isEmpty()) parties << nom;
  const QString valeur = noeud->text(QAccessible::Value).trimmed();
  if (!valeur.isEmpty()) parties << valeur;
  // The hint speaks for a node that has no label.
  const QString aide = noeud->text(QAccessible::Description).trimmed();
  if (nom.isEmpty() && !aide.isEmpty()) parties << aide;
  return parties.join(QStringLiteral(", "));
}

void visiter(QAccessibleInterface* noeud, QWindow* fenetre, QList<ElementEcran>& elements) {
  if (!noeud || !noeud->isValid()) return;
  const QAccessible::State etat = noeud->state();
  // Returning here drops the whole subtree, so children of a hidden or zero-sized node are not
  // read either.
  if (etat.invisible || noeud->rect().isEmpty()) return;
  const QString texte = texteDe(noeud);
  if (!texte.isEmpty()) {
    const QAccessible::Role role = noeud->role();
    ElementEcran e;
    // Asking for the id also registers the node in Qt's accessibility cache, where toucher finds
    // it again.
    e.id = QAccessible::uniqueId(noeud);
    e.texte = texte;
    e.touchable = !actionDeToucher(noeud).isEmpty();
    e.bouton = role == QAccessible::Button || role == QAccessible::ButtonMenu || role == QAccessible::ButtonDropDown;
    e.champ = role == QAccessible::EditableText;
    e.titre = role == QAccessible::Heading;
    // Left without a value for a node that cannot be ticked, which texteEcran tells apart from an
    // unticked one.
    if (etat.checkable) e.coche = bool(etat.checked);
    e.proprietaire = fenetre;
    elements.append(std::move(e));
  }
  // Children come after their parent, and are visited even when the parent had no text of its own.
  for (int i = 0; i < noeud->childCount(); ++i) visiter(noeud->child(i), fenetre, elements);
}

// The sentence cut at its last blank before the limit, so that a screen
// whose first element is very long is still read.
QString coupee(const QString& phrase) {
  // One character more than the limit is examined, so a blank at index 1800 still allows a full
  // cut of 1800 characters.
  const qsizetype blanc = phrase.left(longueurMax + 1).lastIndexOf(QLatin1Char(' '));
  // Without a blank the index is -1, and a blank at 0 would leave nothing; both cases cut at the
  // limit instead.
  return blanc > 0 ? phrase.left(blanc) : phrase.left(longueurMax);
}

}  // namespace

QList<ElementEcran> elementsEcran() {
  QList<ElementEcran> elements;
  for (QWindow* fenetre : QGuiApplication::topLevelWindows()) {
    if (!fenetre->isVisible()) continue;
    visiter(fenetre->accessibleRoot(), fenetre, elements);
  }
  return elements;
}

QString texteEcran(const MotsEcran& mots) { return texteEcran(elementsEcran(), mots); }

QString texteEcran(const QList<ElementEcran>& elements, const MotsEcran& mots) {
  QString texte;
  QSet<QString> dits;
  for (const ElementEcran& e : elements) {
    // Compared before the suffix is added, so a field and a button with the same text are said
    // once, as whichever comes first.
    if (dits.contains(e.texte)) continue;
    dits.insert(e.texte);
    QString suffixe;
    if (e.champ) suffixe = QStringLiteral(", ") + mots.champ;
    else if (e.coche) suffixe = QStringLiteral(", ") + (*e.coche ? mots.coche : mots.nonCoche);
    else if (e.bouton) suffixe = QStringLiteral(", ") + mots.bouton;
    const QString phrase = e.texte + suffixe + QStringLiteral(". ");
    // With 1790 characters gathered, a sentence of 15 would reach 1805 and ends the reading, even
    // if a later one would fit.
    if (texte.size() + phrase.size() > longueurMax) {
      if (texte.isEmpty()) texte = coupee(phrase);
      break;
    }
    texte += phrase;
  }
  return texte.trimmed();
}

std::optional<ElementEcran> trouverElement(const QString& nom) { return trouverElement(elementsEcran(), nom); }

std::optional<ElementEcran> trouverElement(const QList<ElementEcran>& elements, const QString& nom) {
  const QString cherche = commandes_vocales::formeSimple(nom);
  if (cherche.isEmpty()) return std::nullopt;
  // Holds pointers into the caller's list, which must not change during the search; the result is
  // a copy.
  QList<std::pair<const ElementEcran*, QString>> candidats;
  for (const ElementEcran& e : elements)
    if (e.touchable) candidats.append({&e, commandes_vocales::formeSimple(e.texte)});
  auto premier = [&](auto convient) -> std::optional<ElementEcran> {
    for (const auto& [e, forme] : candidats)
      if (convient(forme)) return *e;
    return std::nullopt;
  };
  // Exact names come first: "enregistrer" picks "Enregistrer" even when "Enregistrer sous" stands
  // before it. Within each pass, list order decides.
  if (auto e = premier([&](const QString& f) { return f == cherche; })) return e;
  // The text may include a value, so "ville" finds a field read as "Ville, Lyon".
  if (auto e = premier([&](const QString& f) { return f.startsWith(cherche); })) return e;
  // Word boundaries keep "art" from matching inside "carte".
  const QRegularExpression entier(QStringLiteral("\\b") + QRegularExpression::escape(cherche) +
                                  QStringLiteral("\\b"));
  if (auto e = premier([&](const QString& f) { return entier.match(f).hasMatch(); })) return e;
  QStringList mots;
  for (const QString& mot : cherche.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    if (mot.size() >= 3) mots << mot;
  // Needed because the test below accepts every candidate when it has no word to check.
  if (mots.isEmpty()) return std::nullopt;
  // Word order is free here: "projet supprimer" finds "Supprimer le projet".
  return premier([&](const QString& f) {
    const QStringList siens = f.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& mot : mots)
      if (!siens.contains(mot)) return false;
    return true;
  });
}

bool toucher(const ElementEcran& element) {
  QAccessibleInterface* noeud = QAccessible::accessibleInterface(element.id);
  if (!noeud || !noeud->isValid()) return false;
  const QString action = actionDeToucher(noeud);
  if (action.isEmpty()) return false;
  // The node is not used after this call, since the action may close the screen that holds it.
  // True means that the action was requested, not that it had an effect.
  noeud->actionInterface()->doAction(action);
  return true;
}

}  // namespace lecteur_ecran

namespace {
// Number of live guards; nested guards share one activation.
int gardes = 0;
}  // namespace

GardeAccessibilite::GardeAccessibilite() {
  if (gardes++ == 0) QAccessible::setActive(true);
}

GardeAccessibilite::~GardeAccessibilite() {
  // Back to what the system's assistive technologies ask for.
  if (--gardes == 0) QAccessible::setActive(QAccessible::isActive());
}

bool GardeAccessibilite::active() { return gardes > 0; }

}  // namespace tessamuro
