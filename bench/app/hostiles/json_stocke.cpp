// Rows of the hostile-input table for JSON stored in a project file that
// comes from elsewhere (a received or copied project): a method-log entry,
// a questionnaire and an element of 1,000,000 keys, each opened as the
// program opens it. The file is made in the case's generator (its bytes are
// the input) and opened from a copy in the child.
#include "projet/base_sqlite.h"
#include "projet/fichier_projet.h"
#include "questionnaire/modele.h"

#include "hostiles/cas_hostiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace tessamuro::hostiles {
namespace {

// `n` keys "cle0" … as an object.
QString objet(int n) {
  QString t = QStringLiteral("{");
  for (int i = 0; i < n; ++i) {
    if (i > 0) t += QLatin1Char(',');
    t += QStringLiteral("\"cle%1\":\"%1\"").arg(i);
  }
  return t + QLatin1Char('}');
}

// A new project file whose table `table` gets `sql` with the text given,
// as another program would write it.
QByteArray projet(const QString& sql, const QString& texte) {
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("p.tessamuro"));
  FichierProjet::creer(chemin, QStringLiteral("Reçu")).fermer();
  {
    auto base = sqlite::Connexion::ouvrir(chemin, sqlite::ModeOuverture::lectureEcriture);
    base.executer(sql, {texte});
  }
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string ouvrir(const QByteArray& octets, const std::function<std::string(FichierProjet&)>& lire) {
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("p.tessamuro"));
  QFile f(chemin);
  if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size()) return "EXCEPTION écriture";
  f.close();
  try {
    FichierProjet p = FichierProjet::ouvrir(chemin);
    return lire(p);
  } catch (const ErreurProjet& e) {
    return "refus " + e.texte().left(60).toStdString();
  }
}

const InscriptionCas inscription({
    {"journal : une entrée de 1 000 000 de clés", "projet reçu",
     [] {
       return projet(QStringLiteral("INSERT INTO journal (date, action, detail, logiciel) VALUES "
                                    "('2026-01-01T00:00:00.000000Z', 'import', ?, '0.2.0')"),
                     objet(1'000'000));
     },
     [](const QByteArray& o) {
       return ouvrir(o, [](FichierProjet& p) { return "lu : " + std::to_string(p.historique().size()) + " entrées"; });
     }},
    {"questionnaire : un titre en 1 000 000 de langues", "projet reçu",
     [] {
       return projet(QStringLiteral("INSERT INTO questionnaire_version (id, numero, contenu, publiee, cree_le) VALUES "
                                    "('v1', 1, ?, 0, '2026-01-01T00:00:00.000000Z')"),
                     QStringLiteral("{\"titre\":") + objet(1'000'000) + QStringLiteral(",\"sections\":[]}"));
     },
     [](const QByteArray& o) {
       return ouvrir(o, [](FichierProjet& p) {
         const auto q = p.questionnaire();
         return q ? "lu : titre en " + std::to_string(q->titre.taille()) + " langue(s)" : std::string("lu : aucun");
       });
     }},
    {"élément de 1 000 000 de clés", "projet reçu",
     [] {
       return projet(QStringLiteral("INSERT INTO element (id, genre, nom, contenu, cree_le, modifie_le) VALUES "
                                    "('mesures', 'mesures', '', ?, '2026-01-01T00:00:00.000000Z', "
                                    "'2026-01-01T00:00:00.000000Z')"),
                     objet(1'000'000));
     },
     [](const QByteArray& o) {
       return ouvrir(o, [](FichierProjet& p) {
         const auto e = p.element(QStringLiteral("mesures"));
         return "lu : " + std::to_string(e ? e->size() : 0) + " clés";
       });
     }},
});

}  // namespace
}  // namespace tessamuro::hostiles
