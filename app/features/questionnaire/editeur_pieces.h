// The small pieces shared by the questionnaire editor's views: the section
// heading, the move menu of a section, the language tabs with their
// add-language dialog, the translated text field, the locked-section message,
// and the machinery that lets a view rebuild at every notification of the
// editor state while the field being typed in stays the same widget.
#pragma once

#include "design/reconstruction.h"
#include "features/ia/bouton_redaction.h"
#include "features/questionnaire/editeur_etat.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tessamuro {

class TmAlerte;
class TmBoutonIa;
class TmChamp;

// The editor's objects, found again by identifier at the moment of use: a
// pointer kept across a rebuild may have moved with its vector.
Question* questionParId(EditeurEtat& etat, const QString& id);
Section* sectionParId(EditeurEtat& etat, const QString& id);
int indexSectionParId(const EditeurEtat& etat, const QString& id);

namespace editeur_page {
// The section's letter, ". " and its title in the edited language.
QString titreSection(const EditeurEtat& etat, int indexSection);
// The transient message shown when a locked section is touched.
void direSectionVerrouillee(QWidget* contexte);
// A transient message at the bottom of the window; it replaces the one shown.
void direMessage(QWidget* contexte, const QString& texte);

// The layout blocks of the editor's views: a column of widgets `ecart`
// apart inside margins of `marge`, a widget added to it (nothing for none),
// and a line of widgets that wraps.
QWidget* colonne(int ecart, int marge = 0);
void ajouter(QWidget* colonne, QWidget* enfant);
QWidget* rangeeFlux(int ecart, int ecartLignes, const QList<QWidget*>& enfants);
// A row of `debut`, which takes the free width, and `fin`; `fin` goes under
// `debut`, kept to the end, when `debut` would be narrower than `largeurMinDebut`.
QWidget* rangeeRepliable(QWidget* debut, QWidget* fin, int largeurMinDebut = 160);
// Widgets side by side, `ecart` apart, each at its own width.
QWidget* rangee(const QList<QWidget*>& enfants, int ecart = 0);
}  // namespace editeur_page

// A view that rebuilds its content (once, after the current event) whenever
// the editor state notifies; the fields typed in are kept by key, and the
// focus, the caret and the scroll stay where they were (TmReconstruction).
class VueEditeur : public QWidget {
  Q_OBJECT

 public:
  VueEditeur(EditeurEtat& etat, QWidget* parent = nullptr);
  ~VueEditeur() override;

  EditeurEtat& etat() const { return etat_; }
  TmReconstruction& reemploi() { return *reemploi_; }
  // Builds again now (the tests call it instead of waiting for the event
  // loop), or at the release of a mouse button held on the view.
  void reconstruire();
  // Inside a side panel the panel's own colour shows through.
  void setSansFond(bool sansFond) { sansFond_ = sansFond; }

 protected:
  virtual QWidget* construire() = 0;
  void prevoir();
  void paintEvent(QPaintEvent*) override;

 private:
  EditeurEtat& etat_;
  TmReconstruction* reemploi_;
  QVBoxLayout* couche_;
  int jeton_;
  bool sansFond_ = false;
};

// The move menu of a section; nothing when it cannot move.
QWidget* menuSection(EditeurEtat& etat, const Section& section, const QString& intitule);

// The language tabs, the remove button and the add button.
QWidget* choixLangue(EditeurEtat& etat);
// The add-language dialog; the chosen code, or an empty text.
QString choisirNouvelleLangue(EditeurEtat& etat, QWidget* parent);

struct ChampTraduit {
  std::function<CarteLangues*()> textes;
  QString cle;
  QString libelle;
  QString aide;
  int lignes = 1;
  bool libelleVisible = false;
  // Given: the AI writing button stands under the field.
  Redacteur rediger;
};

// The key under which a translated field is kept: its own, and the language.
QString cleChampTraduit(const QString& cle, const QString& langue);
// A field editing `textes` in the edited language.
QWidget* champTraduit(EditeurEtat& etat, TmReconstruction& reemploi, const ChampTraduit& champ);

}  // namespace tessamuro
