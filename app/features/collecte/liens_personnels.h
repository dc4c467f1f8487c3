// The personal links of a project's online collection: single-use answer
// links, one per targeted person or unnamed, made and checked by the backend.
// The card lists them with their state, makes links for a list of persons or
// a number of unnamed ones, renews one (the old one stops working), copies
// one, saves the list as CSV and switches the public link off so that only
// personal links take answers.
//
// Rules kept here:
// - the list shown is always the server's: it is read again after every
//   action that succeeded, and a failed reading shows an empty list;
// - the CSV opens as it is in a spreadsheet: byte order mark, ";" between
//   quoted fields, CR LF after every line; a cell that a spreadsheet would
//   run as a formula gets a leading apostrophe, unless it is made only of
//   what a telephone number holds (digits, spaces, + - . ( )), which cannot
//   be one;
// - only members who may change the link see the controls that change links;
//   copying and saving stay open to everyone, also while an action runs.
#pragma once

#include "design/carte.h"
#include "design/genres.h"
#include "serveur/collecte_en_ligne.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tessamuro {

class Appareil;
class CollecteEnLigneSupabase;
class ErreurServeur;
class TmControleurTexte;

namespace liens_personnels {

// At most this many labels, and this many unnamed links, in one request.
inline constexpr int maximum = 2000;

// The labels of the persons field: pieces between runs of line breaks and
// semicolons, trimmed, empty ones dropped, the first 2000 kept.
QStringList libelles(const QString& texte);
// The number field read as a whole number (a sign allowed); 0 when unreadable.
qint64 nombre(const QString& texte);
// One CSV field: between double quotes, inner ones doubled, defused when it
// could run as a formula.
QString champCsv(const QString& texte);
// The CSV of the links, header in the interface language.
QByteArray csv(const QList<LienPersonnel>& liens);
// The suggested file name of the CSV.
QString nomFichier(const QString& nomProjet);
// The label as shown: "(sans nom)" for an unnamed link.
QString libelleAffiche(const LienPersonnel& lien);
// The sentence of a failed action.
QString texteErreur(const ErreurServeur& e);

}  // namespace liens_personnels

// A passing message of the online collection screens, shown as an alert of its kind.
struct MessageEnLigne {
  QString texte;
  TmGenreAlerte genre = TmGenreAlerte::information;
};

class CarteLiensPersonnels : public TmCarte {
  Q_OBJECT

 public:
  struct Entrees {
    CollecteEnLigneSupabase* collecte = nullptr;
    Appareil* appareil = nullptr;
    QString projetId;
    QString nomProjet;
    // The project's public link; its public flag is shown by the switch.
    LienEnLigne lien;
    // The user may change the link (owner, analyst or manager).
    bool peutRegler = false;
    // Reloads the whole online collection screen.
    std::function<void()> recharger;
  };

  using Message = MessageEnLigne;

  explicit CarteLiensPersonnels(Entrees entrees, QWidget* parent = nullptr);
  ~CarteLiensPersonnels() override;

  // The screen read its link again: the switch and the rights follow it.
  void setLien(const LienEnLigne& lien, bool peutRegler);

  // --- Actions ---
  QCoro::Task<> lire();
  QCoro::Task<> creer();
  QCoro::Task<> renouveler(LienPersonnel lien);
  void copier(const LienPersonnel& lien);
  // The switch turned: `seulement` true keeps the public link from taking answers.
  QCoro::Task<> seulementPersonnels(bool seulement);
  QCoro::Task<> exporter();

  // --- The state, as shown ---
  // None while the first reading runs.
  const std::optional<QList<LienPersonnel>>& liens() const { return liens_; }
  bool occupe() const { return occupe_; }
  const std::optional<Message>& message() const { return message_; }
  TmControleurTexte* personnes() const { return personnes_; }
  TmControleurTexte* nombre() const { return nombre_; }

 private:
  // Runs an action: busy, then the action, its success text, a new reading;
  // a server failure becomes the error message.
  QCoro::Task<bool> faire(std::function<QCoro::Task<>()> action, std::optional<QString> reussite);
  void reconstruire();
  QWidget* ligne(const LienPersonnel& lien);

  Entrees e_;
  std::optional<QList<LienPersonnel>> liens_;
  bool occupe_ = false;
  std::optional<Message> message_;
  TmControleurTexte* personnes_;
  TmControleurTexte* nombre_;
  QWidget* colonne_;
  QPointer<QWidget> corps_;
};

}  // namespace tessamuro
