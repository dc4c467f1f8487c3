// The recruitment chain of snowball sampling: who recruited each person
// interviewed, stored as the project element "recrutement". A person without
// a recruiter is a seed (wave 0); each recruit is one wave further than its
// recruiter. A recruitment that would close a loop is refused.
#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessamuro {

class AppLocalizations;
class FichierProjet;

namespace boule {

// Respondent identifier → recruiter identifier.
using Chaine = QMap<QString, QString>;

// The stored chain; empty without the element or its map. Entries whose
// recruiter is no text are dropped. Errors of the file reach the caller.
Chaine lireRecrutement(FichierProjet& fichier);
// Records the respondent's recruiter, or removes it for none, then writes the
// chain and its "recrutement" method-log entry in one transaction, also when
// nothing changed. Throws std::invalid_argument("recrutement en boucle"),
// writing nothing, when the recruitment would close a loop.
void definirRecruteur(FichierProjet& fichier, const QString& repondant, const std::optional<QString>& recruteur);
// Whether giving `repondant` this recruiter closes a loop: the recruiter is
// the respondent, or its chain of recruiters reaches the respondent.
bool formeBoucle(const Chaine& chaine, const QString& repondant, const QString& recruteur);
// The wave of each identifier given and of every recruiter reached from
// them. A recruiter already on the walk (a stored loop) ends it at wave 0.
QHash<QString, int> vagues(const QStringList& identifiants, const Chaine& chaine);

// The summary figures of a wave map: the seeds (wave 0) and the highest wave.
struct ResumeVagues {
  int germes = 0;
  int vagueMax = 0;
};
ResumeVagues resumer(const QHash<QString, int>& vagues);
// "1 germe, 2 vagues au plus." / "1 seed, up to 2 waves."
QString texteResume(const AppLocalizations& messages, const ResumeVagues& resume);

}  // namespace boule

}  // namespace tessamuro
