// The section of the store for what a project says of itself, in table
// projet: name, identifier, role, study kind, locked sections, pin, finished
// mark, deletion protection and opening code; renaming, and turning a copied
// file into its own project. The opening code encrypts nothing: only a
// salted, iterated digest is kept.
#pragma once

#include "projet/section_projet.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tessamuro {

class InformationsProjet : public SectionProjet {
 public:
  explicit InformationsProjet(FichierProjet& fichier) : SectionProjet(fichier) {}

  // The value of a key of table projet; nothing when absent.
  std::optional<QString> info(const QString& cle);
  QString nom();
  QString id();
  QString monRole();     // "" when not shared
  QString genreEtude();  // "" when not chosen
  QSet<QString> sectionsVerrouillees();
  bool epingle();
  bool protegeSuppression();
  bool termine();
  bool verrouille();
  // True when there is no opening code, or when `code` (trimmed) is the code.
  bool verifierVerrou(const QString& code);

  // Upserts one key, and nothing else: the one writer of table projet's keys.
  void ecrire(const QString& cle, const QString& valeur);
  // Upserts one key and marks the project modified (unless the key is modifie_le).
  void definirInfo(const QString& cle, const QString& valeur);
  void definirMonRole(const QString& role);
  void definirGenreEtude(const QString& genre);
  void definirSectionsVerrouillees(const QList<QString>& sections);
  // Not a change of the project: modifie_le and the log stay as they are.
  void epingler(bool epingle);
  void marquerTermine(bool termine);
  void protegerSuppression(bool proteger);
  // Exactly six ASCII digits; only a salted, iterated digest is stored.
  void poserVerrou(const QString& code);
  void retirerVerrou();
  void renommer(const QString& nouveauNom);
  // Makes a file just copied from another project an independent project.
  void devenirCopie(const QString& nouveauNom);
  // SHA-256 iterated 20000 times over salt ":" code, URL-safe Base64 with fill.
  static QString empreinteCode(const QString& sel, const QString& code);
};

}  // namespace tessamuro
