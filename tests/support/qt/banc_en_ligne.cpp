#include "qt/banc_en_ligne.h"

namespace tessamuro::banc {

namespace {

// The first match wins. The pointer leads into the table's own list, so it must not be kept once a
// row is added or removed.
Json* ligneDe(TableFactice& table, const QString& colonne, const QString& valeur) {
  for (Json& l : table.lignes)
    if (json_souple::texte(l, json_souple::utf8(colonne)) == valeur) return &l;
  return nullptr;
}

}  // namespace

EnLigneFactice::EnLigneFactice(BackendFactice& b) : backend_(b) {
  TableFactice& l = liens();
  l.colonnes = {"projet_id", "code", "version", "ouvert", "cree_le", "zones", "zone_obligatoire", "lien_public"};
  l.colonnesTemps = {"cree_le"};
  l.colonneCreee = QStringLiteral("cree_le");
  l.clePrimaire = QStringLiteral("projet_id");
  // A second constraint beside the primary key: posting a code that another project's row holds
  // gets 409 with "23505".
  l.uniques = {{QStringLiteral("code")}};
  TableFactice& v = versions();
  v.colonnes = {"projet_id", "version", "contenu", "numeros"};
  // The names are joined by a comma without a space, because an insert compares its "on_conflict"
  // with this text as a whole.
  v.clePrimaire = QStringLiteral("projet_id,version");
  TableFactice& u = liensUniques();
  u.colonnes = {"projet_id", "jeton", "libelle", "utilise_le", "cree_le"};
  u.colonnesTemps = {"utilise_le", "cree_le"};
  u.colonneCreee = QStringLiteral("cree_le");
  u.clePrimaire = QStringLiteral("jeton");
  TableFactice& d = brouillons();
  d.colonnes = {"projet_id", "contenu", "modifie_le"};
  d.colonnesTemps = {"modifie_le"};
  // Stamped on inserts and updates alike, whatever the client sent, whereas a created column is
  // stamped on insertion only. This is what makes the stamp fit to tell one state of the draft
  // from the next.
  d.colonneRecue = QStringLiteral("modifie_le");
  d.clePrimaire = QStringLiteral("projet_id");

  backend_.procedures.insert(QStringLiteral("statistiques_projet"), [this](const Json& corps, const QString&) {
    const QString projet = json_souple::texte(corps, "p_projet");
    Json parOrigine = Json::object();
    qint64 total = 0;
    for (const Json& e : backend_.tableEntretiens().lignes) {
      // An interview marked as deleted keeps its row but leaves the counts.
      if (json_souple::texte(e, "projet_id") != projet || !e.at("supprime_le").is_null()) continue;
      const std::string origine = e.at("origine").get<std::string>();
      parOrigine[origine] = parOrigine.value(origine, 0) + 1;
      ++total;
    }
    // A project without online answers gets no "en_ligne" key at all, rather than a zero. With two
    // interviews and three online answers, the total is 5.
    if (const qint64 enLigne = reponsesEnLigne.value(projet)) {
      parOrigine["en_ligne"] = enLigne;
      total += enLigne;
    }
    return json(200, Json{{"total", total}, {"par_origine", parOrigine}, {"derniere", nullptr}});
  });
  backend_.procedures.insert(QStringLiteral("creer_liens_uniques"), [this](const Json& corps, const QString&) {
    const QString projet = json_souple::texte(corps, "p_projet");
    Json faits = Json::array();
    const auto creer = [&](const Json& libelle) {
      // Renewal draws on the same counter, so a token is not given twice by one bench.
      const std::string jeton = "jeton-" + std::to_string(++jetons_);
      liensUniques().lignes.append(Json{{"projet_id", json_souple::utf8(projet)}, {"jeton", jeton}, {"libelle", libelle},
                                        {"utilise_le", nullptr}, {"cree_le", backend_.horloge}});
      faits.push_back(Json{{"jeton", jeton}, {"libelle", libelle}});
    };
    for (const Json& libelle : json_souple::tableau(corps, "p_libelles")) creer(libelle);
    // Unnamed links come after the named ones, with a null label: on a new bench, two labels and a
    // "p_nombre" of 3 give jeton-1 to jeton-5, the last three unnamed.
    for (qint64 i = 0; i < json_souple::entier(corps, "p_nombre", 0); ++i) creer(Json());
    return json(200, faits);
  });
  backend_.procedures.insert(QStringLiteral("renouveler_lien_unique"), [this](const Json& corps, const QString&) {
    // Renewal rewrites the row in place, so the label and creation time stay, the old token finds
    // nothing any more, and the link counts as unused again.
    Json* l = ligneDe(liensUniques(), QStringLiteral("jeton"), json_souple::texte(corps, "p_jeton"));
    if (!l) return BackendFactice::refus(400, "P0001", QStringLiteral("lien_inconnu"));
    (*l)["jeton"] = "jeton-" + std::to_string(++jetons_);
    (*l)["utilise_le"] = nullptr;
    return json(200, Json{{"jeton", l->at("jeton")}});
  });
  // Runs once the reply has been built, so the reader receives the old content and stamp while the
  // table already holds newer ones.
  backend_.apres = [this](const RequeteRecue& r) {
    if (!verrouPerdu || r.methode != "GET" || !r.chemin.endsWith(QLatin1String("/brouillons_questionnaire"))) return;
    for (Json& d : brouillons().lignes) {
      d["contenu"]["titre"] = Json{{"fr", "Réécrit par un autre membre"}};
      // The clock moves first and its new value is stored, so the stamp differs from the one just
      // sent and a write filtered on that one matches no row.
      d["modifie_le"] = backend_.horloge += 1000;
    }
  };
}

// Naming one of these columns in a request is now refused, and a read of all columns leaves them
// out.
void EnLigneFactice::sansColonnesDeZones() {
  for (const char* c : {"zones", "zone_obligatoire", "lien_public"}) liens().colonnes.removeAll(QString::fromLatin1(c));
}
void EnLigneFactice::sansNumeros() { versions().colonnes.removeAll(QStringLiteral("numeros")); }
void EnLigneFactice::sansBrouillons() { backend_.retirerTable(QStringLiteral("brouillons_questionnaire")); }
void EnLigneFactice::sansStatistiques() { backend_.procedures.remove(QStringLiteral("statistiques_projet")); }

void EnLigneFactice::prendreCode(const QString& code) {
  liens().lignes.append(Json{{"projet_id", "un-autre-projet"}, {"code", json_souple::utf8(code)}, {"version", 1},
                             {"ouvert", true}, {"cree_le", backend_.horloge}, {"zones", Json::array()},
                             {"zone_obligatoire", false}, {"lien_public", true}});
}

void EnLigneFactice::poserVersion(const QString& projet, int version, const Json& contenu, const Json& numeros) {
  Json ligne{{"projet_id", json_souple::utf8(projet)}, {"version", version}, {"contenu", contenu}};
  // The row keeps to the columns the table still has, so this also works after sansNumeros.
  if (versions().colonnes.contains(QStringLiteral("numeros"))) ligne["numeros"] = numeros;
  versions().lignes.append(std::move(ligne));
}

QString EnLigneFactice::poserBrouillon(const QString& projet, const Json& contenu) {
  // Moving the clock before the write gives two drafts written in a row different stamps, even
  // with no request between them.
  backend_.horloge += 1000;
  if (Json* d = ligneDe(brouillons(), QStringLiteral("projet_id"), projet)) {
    (*d)["contenu"] = contenu;
    (*d)["modifie_le"] = backend_.horloge;
  } else {
    brouillons().lignes.append(
        Json{{"projet_id", json_souple::utf8(projet)}, {"contenu", contenu}, {"modifie_le", backend_.horloge}});
  }
  return tamponBrouillon(projet);
}

QString EnLigneFactice::tamponBrouillon(const QString& projet) {
  const Json* d = ligneDe(brouillons(), QStringLiteral("projet_id"), projet);
  if (!d) return {};
  // The same conversion as in replies, so a test can compare the two texts directly.
  return BackendFactice::texteTempsPg(d->at("modifie_le").get<qint64>());
}

}  // namespace tessamuro::banc
