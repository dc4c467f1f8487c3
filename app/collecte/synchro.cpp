// GCC 12 may destroy twice a class temporary built inside a co_await
// expression: arguments of awaited calls are built in named variables first.
#include "collecte/synchro.h"

#include "collecte/carnet.h"
#include "systeme/identifiants.h"
#include "systeme/temps.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <cmath>

namespace tessamuro {

namespace {

const QString idEtat = QStringLiteral("synchro");
// How far before the last reception position each read starts.
constexpr qint64 recouvrement = 10LL * 60 * 1'000'000;
constexpr qsizetype limiteEnqueteur = 200;

const QSet<QString>& originesPrises() {
  static const QSet<QString> origines{QStringLiteral("mobile"), QStringLiteral("en_ligne"), QStringLiteral("papier"),
                                      QStringLiteral("saisie")};
  return origines;
}

// The element "synchro", read leniently: absent or damaged reads as empty.
Json lireEtat(FichierProjet& f) {
  try {
    return f.element(idEtat).value_or(Json::object());
  } catch (const ErreurProjet& e) {
    if (e.raison() != RaisonErreurProjet::abime) throw;
    return Json::object();
  }
}

void ecrireEtat(FichierProjet& f, const Json& etat) { f.enregistrerElement(etat, idEtat, idEtat); }

std::optional<qint64> tempsDe(const Json& objet, std::string_view cle) {
  const Json* v = json_souple::valeur(objet, cle);
  if (!v || !v->is_string()) return std::nullopt;
  return temps::microsecondes(json_souple::depuisUtf8(v->get<std::string>()));
}

std::string utf8Temps(qint64 us) { return json_souple::utf8(temps::texteTemps(us)); }

// Moves "envoye_jusqua" to `modifieLe` unless it already stands later: earlier
// versions send what comes after it, and must not send older copies again.
void avancerEnvoi(Json& etat, const QString& modifieLe) {
  const std::optional<qint64> avant = tempsDe(etat, "envoye_jusqua");
  const std::optional<qint64> apres = temps::microsecondes(modifieLe);
  if (!avant || (apres && *apres > *avant)) etat["envoye_jusqua"] = json_souple::utf8(modifieLe);
}

// The finished interviews that are not imported data, by what the server is
// known to hold.
struct Classement {
  QList<RepondantASynchroniser> enAttente;   // to send, oldest change first
  QList<RepondantASynchroniser> sansMarque;  // without marker, known to match
  QHash<QString, Json> elements;             // respondent id -> interview element
  std::optional<QString> dernierModifie;     // the latest modification time of them all
};

Classement classer(FichierProjet& f, const Json& etat, const QString& appareil) {
  Classement c;
  const QString prefixe = carnet::cleElement({});
  for (auto& [id, contenu] : f.elements(carnet::genreElement()))
    if (id.startsWith(prefixe)) c.elements.insert(id.mid(prefixe.size()), std::move(contenu));
  const std::optional<qint64> envoyeJusqua = tempsDe(etat, "envoye_jusqua");
  const Json& tels = json_souple::objet(etat, "tels");
  const QList<RepondantASynchroniser> finis = f.repondantsASynchroniser(std::nullopt);
  for (const RepondantASynchroniser& r : finis) {
    const std::optional<QString> marque = carnet::marqueSynchronise(c.elements.value(r.repondant.id));
    if (marque) {
      if (*marque != r.modifieLe) c.enAttente.append(r);
      continue;
    }
    // The rule of earlier versions, which wrote no marker: later than their
    // watermark and not as received; and, since their watermark may have
    // been set by a clock running ahead, anything made on this device.
    const std::optional<qint64> instant = temps::microsecondes(r.modifieLe);
    const std::optional<qint64> tel = tempsDe(tels, json_souple::utf8(r.repondant.id));
    const bool apresFiligrane = !envoyeJusqua || (instant && *instant > *envoyeJusqua);
    const bool faitIci = !appareil.isEmpty() && r.repondant.appareil == appareil;
    if (faitIci || (apresFiligrane && tel != instant))
      c.enAttente.append(r);
    else
      c.sansMarque.append(r);
  }
  if (!finis.isEmpty()) c.dernierModifie = finis.last().modifieLe;
  return c;
}

struct Envoi {
  EntretienServeur ligne;
  QString modifieLe;  // as stored when the row was built
};

QList<Envoi> preparerEnvoi(FichierProjet& f, const QString& appareil) {
  const Classement c = classer(f, lireEtat(f), appareil);
  Carnet carnet(f, appareil);
  QList<Envoi> envois;
  for (const RepondantASynchroniser& r : c.enAttente) {
    const Repondant& p = r.repondant;
    EntretienServeur e{.id = p.id, .origine = p.origine, .version = carnet.version(), .appareil = p.appareil};
    const Json element = c.elements.value(p.id);
    if (const Json* v = json_souple::valeur(element, "version"); v && v->is_number_integer())
      e.version = json_souple::entier(element, "version", carnet.version());
    e.contenu = r.supprimeLe ? Json{{"format", 1}} : carnet.exporter(p);
    // Stored times are read as moments: earlier versions wrote other widths.
    e.modifieLe = temps::microsecondes(r.modifieLe).value_or(0);
    if (r.supprimeLe) e.supprimeLe = temps::microsecondes(*r.supprimeLe);
    envois.append({std::move(e), r.modifieLe});
  }
  return envois;
}

// After the server took a batch: its interviews are marked, and the earlier
// versions' watermark moves to the batch's last time.
void noterEnvoi(FichierProjet& f, const QList<Envoi>& lot) {
  f.transaction([&] {
    for (const Envoi& e : lot) carnet::marquerSynchronise(f, e.ligne.id, e.modifieLe);
    Json etat = lireEtat(f);
    avancerEnvoi(etat, lot.last().modifieLe);
    ecrireEtat(f, etat);
  });
}

// The position of the last row received, none before the first reception.
std::optional<PositionLecture> positionRecue(const Json& etat) {
  const std::optional<qint64> recu = tempsDe(etat, "recu_jusqua");
  if (!recu) return std::nullopt;
  return PositionLecture{*recu, json_souple::texte(etat, "recu_jusqua_id")};
}

// Where reading starts: ten minutes before that position, so that rows
// committed late with an earlier reception time are read too.
std::optional<PositionLecture> positionDeDepart(const Json& etat) {
  std::optional<PositionLecture> p = positionRecue(etat);
  if (p) p->recuLe -= recouvrement;
  return p;
}

RepondantRecu respondantRecu(const EntretienServeur& ligne) {
  const Json& c = ligne.contenu;
  RepondantRecu r{.id = ligne.id, .origine = ligne.origine, .appareil = ligne.appareil};
  const QString enqueteur = json_souple::texte(c, "enqueteur");
  if (enqueteur.size() <= limiteEnqueteur) r.enqueteur = enqueteur;
  if (const Json* v = json_souple::valeur(c, "consentement"); v && v->is_boolean()) r.consentement = v->get<bool>();
  r.debut = temps::lireTemps(json_souple::texte(c, "debut"));
  r.fin = temps::lireTemps(json_souple::texte(c, "fin"));
  for (auto [cle, cible] : {std::pair("latitude", &r.latitude), std::pair("longitude", &r.longitude)}) {
    const Json* v = json_souple::valeur(c, cle);
    if (v && v->is_number() && std::isfinite(v->get<double>())) *cible = v->get<double>();
  }
  return r;
}

}  // namespace

BilanSynchro synchro::appliquer(FichierProjet& f, const QString& appareil, bool envoiPermis,
                                const QList<EntretienServeur>& recus) {
  BilanSynchro bilan;
  f.transaction([&] {
    Json etat = lireEtat(f);
    Json tels = json_souple::objet(etat, "tels");
    std::optional<PositionLecture> maximum = positionRecue(etat);
    Carnet carnet(f, appareil);
    for (const EntretienServeur& ligne : recus) {
      // Every row moves the position, also the rows passed over below.
      if (ligne.recuLe) {
        const PositionLecture position{*ligne.recuLe, ligne.id};
        if (!maximum || position > *maximum) maximum = position;
      }
      if (!identifiants::estIdentifiant(ligne.id) || !originesPrises().contains(ligne.origine)) continue;
      const std::optional<DatesRepondant> local = f.datesRepondant(ligne.id);
      if (!local) {
        if (ligne.supprimeLe) continue;
      } else {
        if (local->brouillon) continue;
        const std::optional<qint64> modifie = temps::microsecondes(local->modifieLe);
        if (modifie && *modifie >= ligne.modifieLe) {
          // The server holds an older copy than this finished one: send it again.
          if (*modifie > ligne.modifieLe) carnet::marquerSynchronise(f, ligne.id, QString());
          continue;
        }
      }
      if (!ligne.supprimeLe) {
        f.recevoirRepondant(respondantRecu(ligne));
        bilan.rejets += carnet.importer(ligne.id, ligne.contenu, ligne.version);
      }
      const std::optional<QString> supprime =
          ligne.supprimeLe ? std::optional(temps::texteTemps(*ligne.supprimeLe)) : std::nullopt;
      f.fixerDatesRepondant(ligne.id, temps::texteTemps(ligne.modifieLe), supprime);
      // The marker is the time as the file stores it, read back.
      carnet::marquerSynchronise(f, ligne.id, f.datesRepondant(ligne.id)->modifieLe);
      tels[json_souple::utf8(ligne.id)] = utf8Temps(ligne.modifieLe);
      ++bilan.recus;
    }

    if (maximum) {
      etat["recu_jusqua"] = utf8Temps(maximum->recuLe);
      etat["recu_jusqua_id"] = json_souple::utf8(maximum->id);
    }
    etat["dernier"] = json_souple::utf8(temps::maintenant());
    bool tousAssortis = false;
    if (envoiPermis) {
      const Classement c = classer(f, etat, appareil);
      for (const RepondantASynchroniser& r : c.sansMarque) carnet::marquerSynchronise(f, r.repondant.id, r.modifieLe);
      tousAssortis = c.enAttente.isEmpty();
      if (tousAssortis && c.dernierModifie) avancerEnvoi(etat, *c.dernierModifie);
    }
    etat["tels"] = tousAssortis ? Json::object() : tels;
    ecrireEtat(f, etat);
  });
  return bilan;
}

QCoro::Task<BilanSynchro> synchro::synchroniser(QString appareil, Executant executant, bool envoiPermis,
                                                QString projetId, EntretiensSupabase& client) {
  BilanSynchro bilan;
  executant([&](FichierProjet& f) { bilan.rienPublie = f.versionPubliee() == 0; });
  if (bilan.rienPublie) co_return bilan;

  if (envoiPermis) {
    QList<Envoi> envois;
    executant([&](FichierProjet& f) { envois = preparerEnvoi(f, appareil); });
    for (qsizetype debut = 0; debut < envois.size(); debut += entretiens::tailleEnvoi) {
      const QList<Envoi> lot = envois.mid(debut, entretiens::tailleEnvoi);
      QList<EntretienServeur> lignes;
      for (const Envoi& e : lot) lignes.append(e.ligne);
      co_await client.envoyer(projetId, std::move(lignes));
      executant([&](FichierProjet& f) { noterEnvoi(f, lot); });
      bilan.envoyes += lot.size();
    }
  }

  std::optional<PositionLecture> position;
  executant([&](FichierProjet& f) { position = positionDeDepart(lireEtat(f)); });
  QList<EntretienServeur> recus;
  for (;;) {
    std::optional<PositionLecture> depuis = position;
    const QList<EntretienServeur> page = co_await client.lire(projetId, std::move(depuis));
    recus += page;
    if (page.size() < entretiens::taillePage || !page.last().recuLe) break;
    const PositionLecture suivante{*page.last().recuLe, page.last().id};
    // A server that does not move on would be read forever.
    if (position && suivante <= *position) break;
    position = suivante;
  }

  executant([&](FichierProjet& f) {
    const BilanSynchro applique = appliquer(f, appareil, envoiPermis, recus);
    bilan.recus = applique.recus;
    bilan.rejets = applique.rejets;
  });
  co_return bilan;
}

std::optional<EtatSynchro> synchro::etatSynchro(FichierProjet& fichier) {
  std::optional<Json> etat;
  try {
    etat = fichier.element(idEtat);
  } catch (const ErreurProjet& e) {
    if (e.raison() != RaisonErreurProjet::abime) throw;
    etat = Json::object();
  }
  if (!etat) return std::nullopt;
  EtatSynchro e;
  if (const std::optional<qint64> dernier = tempsDe(*etat, "dernier"))
    e.dernier = QDateTime::fromMSecsSinceEpoch(*dernier / 1000, QTimeZone::utc());
  return e;
}

}  // namespace tessamuro
