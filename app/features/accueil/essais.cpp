#include "features/accueil/essais.h"

#include "carte/localites.h"
#include "features/accueil/essais_terrain.h"
#include "projet/fichier_projet.h"
#include "questionnaire/modele.h"
#include "questionnaire/modeles_prets.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

namespace tessamuro::essais {

const QList<Echantillon>& echantillons() {
  static const QList<Echantillon> liste = {
      {"essai-menages.tessamuro", "Exemple 1 enquête ménages", "quantitatif", "3f6c2a1e-7b4d-4e8a-9c21-5d0e8f7a1b01",
       "menage"},
      {"essai-cantine.tessamuro", "Exemple 2 cantine universitaire", "marche", "3f6c2a1e-7b4d-4e8a-9c21-5d0e8f7a1b02",
       "satisfaction"},
      {"essai-terrain.tessamuro", "Exemple 3 terrain, papier et audios", "quantitatif",
       "3f6c2a1e-7b4d-4e8a-9c21-5d0e8f7a1b03", "cap"},
      {"essai-carte.tessamuro", "Exemple 5 contrôle GPS dans toute la Côte d'Ivoire", "opinion",
       "3f6c2a1e-7b4d-4e8a-9c21-5d0e8f7a1b04", "opinion"},
  };
  return liste;
}

QString nomQuestionnaire() { return QStringLiteral("Exemple 4 : guide d'entretien des vendeuses (fictif)"); }

namespace {

constexpr int nombreEntretiens = 24;
// Interviews of the GPS sample taken where the phone found no position, so
// that its control has something to show.
constexpr int sansPositionCarte = 2;

const QStringList enqueteurs = {QStringLiteral("Awa Koné"), QStringLiteral("Yao Kouadio"),
                                QStringLiteral("Fatou Traoré"), QStringLiteral("Ibrahim Ouattara")};

// Open answers as people give them, chosen by what the question asks.
const std::vector<std::pair<const char*, QStringList>>& reponsesOuvertes() {
  static const std::vector<std::pair<const char*, QStringList>> table = {
      {"mieux vous servir",
       {QStringLiteral("Servir plus tôt à midi, la file est trop longue après les cours."),
        QStringLiteral("Proposer un plat sans viande chaque jour."), QStringLiteral("Baisser un peu le prix du ticket."),
        QStringLiteral("Plus de places assises aux heures de pointe."),
        QStringLiteral("Garder l'attiéké au menu, c'est ce que tout le monde prend."),
        QStringLiteral("Accepter le paiement par mobile money."), QStringLiteral("Nettoyer les tables plus souvent."),
        QStringLiteral("Des portions plus copieuses le soir."), QStringLiteral("Rien, je suis content du service."),
        QStringLiteral("Ouvrir aussi le samedi midi.")}},
      {"mieux vous protéger",
       {QStringLiteral("Les moustiquaires coûtent cher au marché."),
        QStringLiteral("Le centre de santé est loin, il faut payer le transport."),
        QStringLiteral("On n'a pas toujours de l'eau propre au quartier."),
        QStringLiteral("Je n'ai jamais reçu d'information dans ma langue."),
        QStringLiteral("Le savon manque souvent à la maison."),
        QStringLiteral("Je ne savais pas que la vaccination était gratuite."),
        QStringLiteral("Avec le travail au champ, je n'ai pas le temps."),
        QStringLiteral("Notre moustiquaire est déchirée depuis la saison passée.")}},
      {"responsables publics",
       {QStringLiteral("Réparez la route entre le village et la ville avant la saison des pluies."),
        QStringLiteral("Il faut du travail pour les jeunes diplômés."),
        QStringLiteral("Le prix du riz et de l'huile a trop monté cette année."),
        QStringLiteral("Écoutez les femmes commerçantes du marché."),
        QStringLiteral("Nous voulons l'eau potable dans chaque quartier."),
        QStringLiteral("Envoyez plus d'enseignants dans les écoles publiques."),
        QStringLiteral("Le centre de santé manque de médicaments."),
        QStringLiteral("Éclairez les rues, la nuit ce n'est pas sûr."),
        QStringLiteral("Merci pour le nouveau marché, continuez comme ça.")}},
  };
  return table;
}

// The places the GPS sample went to: in turn one town or small town of each
// region of the gazetteer, so that the interviews spread over the country.
std::vector<Localite> lieuxParRegion() {
  QFile fichier(QString::fromLatin1(localites::ressource));
  if (!fichier.open(QIODevice::ReadOnly)) return {};
  const Localites gazetteer = Localites::lire(fichier.readAll());
  std::vector<QString> regions;
  std::map<QString, std::vector<Localite>> parRegion;
  for (const Localite& l : gazetteer.lieux()) {
    if (l.zone1.isEmpty() || (l.genre != GenreLocalite::ville && l.genre != GenreLocalite::bourg)) continue;
    auto& lieux = parRegion[l.zone1];
    if (lieux.empty()) regions.push_back(l.zone1);
    if (lieux.size() < 3) lieux.push_back(l);
  }
  std::vector<Localite> ordre;
  for (std::size_t tour = 0; tour < 3; ++tour)
    for (const QString& r : regions)
      if (tour < parRegion[r].size()) ordre.push_back(parRegion[r][tour]);
  return ordre;
}

// The places the fieldwork sample went to: Bouaké, where its notes were
// taken, and the towns and villages of the gazetteer around it.
std::vector<Localite> lieuxAutourDeBouake() {
  QFile fichier(QString::fromLatin1(localites::ressource));
  if (!fichier.open(QIODevice::ReadOnly)) return {};
  const Localites gazetteer = Localites::lire(fichier.readAll());
  const auto centre = std::find_if(gazetteer.lieux().cbegin(), gazetteer.lieux().cend(), [](const Localite& l) {
    return l.nom == QStringLiteral("Bouaké") && l.genre == GenreLocalite::ville;
  });
  if (centre == gazetteer.lieux().cend()) return {};
  std::vector<Localite> lieux{*centre};
  for (const Localite& l : gazetteer.lieux()) {
    if (lieux.size() >= 6) break;
    const bool habite = l.genre == GenreLocalite::ville || l.genre == GenreLocalite::bourg ||
                        l.genre == GenreLocalite::village;
    if (habite && l.nom != centre->nom &&
        localites::distanceKilometres(centre->latitude, centre->longitude, l.latitude, l.longitude) < 25)
      lieux.push_back(l);
  }
  return lieux;
}

// What a respondent of a sample is besides the answers drawn.
struct Contexte {
  QString origine = QStringLiteral("saisie");
  QString enqueteur;
  QDateTime debut;
  std::optional<Localite> lieu;
};

// What people say when they tick "Autre", by the question asked.
QString precisionAutre(const QString& question) {
  static const std::vector<std::pair<const char16_t*, const char*>> table = {
      {u"chef de ménage", "Le frère aîné du répondant"},
      {u"statut d’occupation", "Logé par l'employeur"},
      {u"source d’eau", "Eau achetée en bidon au quartier"},
      {u"sources de revenu", "Argent envoyé par un fils à Abidjan"},
      {u"se transmet", "Par les mouches"},
  };
  for (const auto& [cle, precision] : table)
    if (question.contains(QStringView(cle))) return QString::fromUtf8(precision);
  return QStringLiteral("Autre cas, expliqué à l'enquêteur");
}

QString reponseOuverte(const Variable& v, int i, const Contexte& c, QRandomGenerator& hasard) {
  if (v.libelle.contains(u"commune")) return c.lieu ? c.lieu->nom : QStringLiteral("Cocody");
  if (v.libelle.contains(u"ménage")) return QStringLiteral("MEN-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
  for (const auto& [cle, reponses] : reponsesOuvertes())
    if (v.libelle.contains(QString::fromUtf8(cle))) return reponses[int(hasard.bounded(quint32(reponses.size())))];
  return {};
}

// The position where the interview took place: the place, a few hundred
// metres off, as phones give it.
std::pair<double, double> position(const Localite& l, QRandomGenerator& hasard) {
  return {l.latitude + (hasard.generateDouble() - 0.5) * 0.02, l.longitude + (hasard.generateDouble() - 0.5) * 0.02};
}

Contexte contexte(const Echantillon& e, int i, const std::vector<Localite>& lieux) {
  Contexte c;
  // Three days of collection, each interviewer about every 50 minutes from 8:30.
  const int jour = i / 8;
  c.debut = QDateTime(QDate(2026, 3, 2 + jour), QTime(8, 30), Qt::UTC).addSecs(qint64(i % 8 / 4) * 3000 + (i % 4) * 600);
  c.enqueteur = enqueteurs[i % enqueteurs.size()];
  if (e.fichier == QLatin1String("essai-carte.tessamuro")) {
    c.origine = QStringLiteral("mobile");
    if (!lieux.empty() && i < nombreEntretiens - sansPositionCarte) c.lieu = lieux[std::size_t(i) % lieux.size()];
  } else if (e.fichier == QLatin1String("essai-terrain.tessamuro")) {
    c.origine = i % 3 == 0 ? QStringLiteral("saisie") : QStringLiteral("mobile");
    // A phone gives the position of the interviews it takes; its places in
    // turn, Bouaké first (every third interview is typed in, so the phone's
    // own count is used).
    const int parTelephone = i - i / 3 - 1;
    if (!lieux.empty() && c.origine == QLatin1String("mobile"))
      c.lieu = lieux[std::size_t(parTelephone) % lieux.size()];
  }
  return c;
}

// A number that reads as an answer to what the question asks: a household of
// a few people, an amount in francs CFA of a month's food or of one purchase,
// an age otherwise. One draw each, so that the other answers stay those every
// earlier build gave.
qint64 nombreVraisemblable(const QString& libelle, QRandomGenerator& hasard) {
  const quint32 tirage = hasard.bounded(50);
  if (libelle.contains(u"personnes") || libelle.contains(u"participants")) return 2 + tirage % 9;
  if (libelle.contains(u"FCFA") && libelle.contains(u"par mois")) return 5000 * (1 + qint64(tirage));
  if (libelle.contains(u"FCFA")) return 100 * (1 + qint64(tirage));
  return 18 + tirage;
}

// Made-up answers: a category for the questions with categories, a likely
// number for numbers, an answer to what open questions ask, a position for
// GPS questions; the draw is seeded so that every build is the same.
void remplir(FichierProjet& f, const Echantillon& e, quint32 graine) {
  QRandomGenerator hasard(graine);
  const QList<Variable> variables = f.variables();
  const bool carte = e.fichier == QLatin1String("essai-carte.tessamuro");
  const std::vector<Localite> lieux = carte                                               ? lieuxParRegion()
                                      : e.fichier == QLatin1String("essai-terrain.tessamuro") ? lieuxAutourDeBouake()
                                                                                              : std::vector<Localite>{};
  // The fieldwork sample's positions are drawn apart, so that its answers
  // stay those it was given before it had positions.
  QRandomGenerator hasardDesLieux(graine ^ 0x5eed);
  QHash<QString, QString> libelles;
  for (const Variable& v : variables) libelles.insert(v.question, v.libelle);
  for (int i = 0; i < nombreEntretiens; ++i) {
    const Contexte c = contexte(e, i, lieux);
    const Repondant r = f.ajouterRepondant(QStringLiteral("exemple"), c.origine);
    std::optional<std::pair<double, double>> ou;
    if (c.lieu) ou = position(*c.lieu, carte ? hasard : hasardDesLieux);
    // The category drawn for each question, so that "Autre" gets its precision.
    QHash<QString, QString> choisies;
    for (const Variable& v : variables) {
      if (v.question.isEmpty()) continue;
      if (v.question.endsWith(QLatin1String("@autre"))) {
        const QString question = v.question.chopped(6);
        if (choisies.value(question) == QLatin1String("Autre"))
          f.definirReponses(r.id, v.id, {json_souple::utf8(precisionAutre(libelles.value(question)))});
      } else if (!v.modalites.isEmpty()) {
        const Modalite& m = v.modalites[int(hasard.bounded(quint32(v.modalites.size())))];
        choisies.insert(v.question, m.libelle);
        f.definirReponses(r.id, v.id, {Json(m.code.toStdString())});
      } else if (v.type == QLatin1String("nombre")) {
        f.definirReponses(r.id, v.id, {Json(nombreVraisemblable(v.libelle, hasard))});
      } else if (v.type == QLatin1String("texte")) {
        const QString texte = reponseOuverte(v, i, c, hasard);
        if (!texte.isEmpty()) f.definirReponses(r.id, v.id, {json_souple::utf8(texte)});
      } else if (v.type == QLatin1String("gps") && ou) {
        f.definirReponses(r.id, v.id,
                          {json_souple::utf8(QString::number(ou->first, 'f', 5) + QLatin1Char(',') +
                                             QString::number(ou->second, 'f', 5) + QStringLiteral(",8"))});
      }
    }
    f.terminerEntretien(r.id);
    const qint64 debut = c.debut.toMSecsSinceEpoch() * 1000;
    const qint64 fin = debut + qint64(12 + hasard.bounded(14)) * 60'000'000;
    if (ou)
      f.modifierRepondant(r.id, QStringLiteral("enqueteur = ?, debut = ?, fin = ?, latitude = ?, longitude = ?"),
                          {c.enqueteur, fichier_projet::texteTemps(debut), fichier_projet::texteTemps(fin), ou->first,
                           ou->second});
    else
      f.modifierRepondant(r.id, QStringLiteral("enqueteur = ?, debut = ?, fin = ?"),
                          {c.enqueteur, fichier_projet::texteTemps(debut), fichier_projet::texteTemps(fin)});
  }
}

}  // namespace

QByteArray octets(const Echantillon& e) {
  QTemporaryDir dossier;
  if (!dossier.isValid())
    throw std::filesystem::filesystem_error("dossier temporaire", std::make_error_code(std::errc::io_error));
  const QString chemin = dossier.filePath(e.fichier);
  {
    FichierProjet f = FichierProjet::creer(chemin, e.nom, e.id);
    try {
      if (const ModelePret* modele = modeles_prets::trouver(e.modele)) {
        f.enregistrerQuestionnaire(modele->construire(e.nom));
        f.definirGenreEtude(e.genre);
        // Published, as a questionnaire is once collection starts: the
        // collection tools and the paper forms work from that version.
        f.publierQuestionnaire();
        f.transaction([&] {
          remplir(f, e, quint32(qHash(e.id)));
          if (e.fichier == QLatin1String("essai-terrain.tessamuro")) terrain::ajouter(f);
        });
      }
    } catch (...) {
      f.fermer();
      throw;
    }
    f.fermer();
  }
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly))
    throw std::filesystem::filesystem_error("lecture", std::make_error_code(std::errc::io_error));
  return fichier.readAll();
}

}  // namespace tessamuro::essais
