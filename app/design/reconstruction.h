// Rebuilding a view from its state without taking the user's place.
//
// A screen that makes its widgets again after each change of its state
// (a keystroke stored, a save, a timer) hands each build to one
// `TmReconstruction`. Around the build it keeps what the person was doing:
// - the widgets asked for again under their key (`garder`) are the same
//   widgets: the field being typed in keeps its text, caret, selection and
//   undo, a player keeps playing; those not asked for again are deleted;
// - the keyboard focus stays on the same widget, which never sees it leave:
//   without this, hiding the old widgets hands the focus to the next field,
//   whose scroll area scrolls to it and which selects its whole text. When
//   that widget is gone, the widget of the new build under the same key
//   (its own key, else its object name) takes the focus, with the caret and
//   the selection of the one it replaces;
// - the scroll areas around the view, and those inside it under the same
//   key, keep their offsets once the new build is laid out;
// - nothing is built while a mouse button is held on the view (a click, a
//   drag in a text): the build waits for the release, so that nothing moves
//   or changes under the pointer and no click is lost.
// Only how the screen updates changes: the build still shows the state.
//
// Use, in a view whose content is made again at each change of its state:
//
//   Vue::Vue(Etat& etat) : etat_(etat) {
//     auto* couche = new QVBoxLayout(this);
//     // Each build is one widget, put in the place of the last one.
//     reconstruction_ = new TmReconstruction(this, couche, [this] { return construire(); });
//     connect(&etat, &Etat::changed, reconstruction_, &TmReconstruction::prevoir);
//     reconstruction_->reconstruire();
//   }
//
//   QWidget* Vue::construire() {
//     auto* colonne = disposition::colonne(TmEcart::moyen);
//     // The field typed in is the same widget in every build.
//     disposition::couche(colonne)->addWidget(reconstruction_->garder(QStringLiteral("nom"), [this] {
//       auto* nom = new TmChamp(texteIu("Nom", "Name"), nom_);
//       nom->setSurChangement([this](const QString& t) { etat_.nommer(t); });
//       return nom;
//     }));
//     // A widget made anew is known again by its object name (or its key).
//     auto* ajouter = new TmBouton(texteIu("Ajouter", "Add"), TmGenreBouton::principal);
//     ajouter->setObjectName(QStringLiteral("ajouter"));
//     ajouter->setAction([this] {
//       etat_.ajouter();
//       reconstruction_->focaliserApres(QStringLiteral("ligne-nouvelle"));
//     });
//     disposition::couche(colonne)->addWidget(ajouter);
//     // A scroll area made anew keeps the offset of the one it replaces.
//     auto* defilement = disposition::defilement(colonne);
//     TmReconstruction::nommer(defilement, QStringLiteral("defilement"));
//     return defilement;
//   }
#pragma once

#include <QHash>
#include <QLayout>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace tessamuro {

class TmReconstruction : public QObject {
  Q_OBJECT

 public:
  // `vue` holds what is built and owns this object; `construire` makes the
  // new content and puts it in the place of the old one.
  TmReconstruction(QWidget* vue, std::function<void()> construire);
  // The same where each build is one widget: the one `construire` makes
  // takes the place of the last one in `couche` (a layout of `vue` or of a
  // widget inside it; the first is added with `etirement`), which is hidden
  // and deleted later. `construire` may make none: the place is then empty.
  TmReconstruction(QWidget* vue, QLayout* couche, std::function<QWidget*()> construire, int etirement = 0);
  // Deletes at once what the builds let go of and is not deleted yet, and
  // the content of the second form: a view whose widgets use its members
  // deletes this object first in its destructor.
  ~TmReconstruction() override;

  // Builds again at the next turn of the event loop (once for any number of
  // calls), or when the mouse button held on the view is released.
  void prevoir();
  // Builds again now, or at the release of the mouse button held on the view.
  void reconstruire();
  bool prevue() const { return prevue_; }
  // The widget of the last build of the second form; none before it.
  QWidget* contenu() const { return contenu_; }

  // During a build: the widget of the last build kept under `cle`, now kept
  // for this one too; none when it must be made.
  QWidget* reprendre(const QString& cle);
  // During a build: keeps `widget` under `cle` for the next builds.
  QWidget* garder(const QString& cle, QWidget* widget);
  // During a build: the widget kept under `cle`, made by `creer` when there is none.
  QWidget* garder(const QString& cle, const std::function<QWidget*()>& creer);
  // After the next build the widget kept or named `cle` takes the focus (its
  // first field when it is a group), shown in its scroll area: the field of
  // a card just added, rather than the focus falling to whatever followed
  // the button that the build removed.
  void focaliserApres(const QString& cle) { aFocaliser_ = cle; }
  // Called after a build that took the focus from a widget of the view and
  // found no successor to give it to, or only a disabled one: the view places
  // it (its current tab), rather than leaving the keyboard nowhere.
  void setRepliFocus(std::function<void()> repli) { repliFocus_ = std::move(repli); }
  // After the next build the widget kept or named `cle` is brought into
  // sight in the scroll area around it, its head first when it is taller,
  // over the offset kept for the person: what they asked to see (a question
  // opened from an outline). The focus stays where it was.
  void montrerApres(const QString& cle) { aMontrer_ = cle; }
  // The same now, between builds: once the view has just been put in its
  // scroll area, whose offset is another view's.
  void montrer(const QString& cle);

  // The key by which a widget made anew at each build (a button, a scroll
  // area, a field that needs no keeping) is found again in the next build.
  static void nommer(QWidget* widget, const QString& cle);
  static QString cleDe(const QWidget* widget);

  // True while a mouse button pressed on `vue` (or inside it) is held.
  static bool gesteSur(const QWidget* vue);

 private:
  struct Place;
  void construireMaintenant();
  void attendreLeGeste();
  void poser(QWidget* nouveau);
  QWidget* successeur(const Place& place) const;
  void laisserPartir(QWidget* widget);

  QWidget* vue_;
  std::function<void()> construire_;
  QPointer<QLayout> couche_;
  QPointer<QWidget> contenu_;
  int etirement_ = 0;
  QHash<QString, QPointer<QWidget>> gardes_;
  // Let go of by a build, deleted at the next turn of the event loop.
  QList<QPointer<QWidget>> partants_;
  QHash<QString, QPointer<QWidget>> vus_;
  QString aFocaliser_;
  std::function<void()> repliFocus_;
  QString aMontrer_;
  bool prevue_ = false;
  bool enCours_ = false;
};

}  // namespace tessamuro
