#include "projet/variables.h"

#include "l10n/elision.h"
#include "projet/fichier_projet.h"
#include "projet/format.h"
#include "projet/valeur_reponse.h"

#include <QAnyStringView>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessamuro {

namespace {

const QString colonnesVariable =
    QStringLiteral("id, nom, libelle, type, unite, question FROM variable");
// The live variables in position order; equal positions (a file written
// elsewhere) by identifier, so that a read of the identifiers alone gives
// the same order.
const QString vivantes = QStringLiteral("supprime_le IS NULL ORDER BY position, id");

Variable lireVariable(const sqlite::Requete& r) {
  return Variable{.id = r.texte(0),
                  .nom = r.texte(1),
                  .libelle = r.texte(2),
                  .type = r.texte(3),
                  .unite = r.texte(4),
                  .question = r.texte(5)};
}

// Whether stored bytes read as that text (bytes that are no valid UTF-8 may
// be told apart from the text they read as, never the other way).
bool memeTexte(std::string_view utf8, const QString& avant) {
  return QAnyStringView::equal(QUtf8StringView(utf8.data(), qsizetype(utf8.size())), QStringView(avant));
}

// The stored text as Requete::texte gives it; `avant` itself when it reads
// the same, so that a list read again shares the texts that did not change
// instead of making each anew (a survey has a hundred thousand of them).
QString texteOu(std::string_view utf8, const QString& avant) {
  if (!avant.isNull() && memeTexte(utf8, avant)) return avant;
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Finds a variable of a list by the UTF-8 bytes of its identifier: first the
// one after the last found (a list read again meets them in the same order),
// else among the identifiers' bytes sorted once, else (bytes that are no
// valid UTF-8 read as their text does) by the text.
class ParIdentifiant {
 public:
  explicit ParIdentifiant(const QList<Variable>& liste) : liste_(liste) {}

  qsizetype trouver(std::string_view id) {
    if (suivante_ < liste_.size() && memeTexte(id, liste_.at(suivante_).id)) return suivante_++;
    if (liste_.isEmpty()) return -1;
    if (parOctets_.empty()) indexer();
    const auto trouve = std::lower_bound(parOctets_.cbegin(), parOctets_.cend(), id,
                                         [](const auto& e, std::string_view u) { return e.first < u; });
    qsizetype k = -1;
    if (trouve != parOctets_.cend() && trouve->first == id) {
      k = trouve->second;
    } else {
      if (parTexte_.isEmpty())
        for (qsizetype i = 0; i < liste_.size(); ++i) parTexte_.insert(liste_.at(i).id, i);
      k = parTexte_.value(QString::fromUtf8(id.data(), qsizetype(id.size())), -1);
    }
    if (k >= 0) suivante_ = k + 1;
    return k;
  }

 private:
  void indexer() {
    QStringEncoder encodeur(QStringEncoder::Utf8);
    std::vector<std::size_t> fins;
    fins.reserve(std::size_t(liste_.size()));
    for (const Variable& v : liste_) {
      const std::size_t debut = octets_.size();
      octets_.resize(debut + std::size_t(encodeur.requiredSpace(v.id.size())));
      char* fin = encodeur.appendToBuffer(octets_.data() + debut, v.id);
      octets_.resize(std::size_t(fin - octets_.data()));
      fins.push_back(octets_.size());
    }
    parOctets_.reserve(fins.size());
    for (std::size_t i = 0, debut = 0; i < fins.size(); debut = fins[i++])
      parOctets_.emplace_back(std::string_view(octets_).substr(debut, fins[i] - debut), qsizetype(i));
    std::sort(parOctets_.begin(), parOctets_.end());
  }

  const QList<Variable>& liste_;
  qsizetype suivante_ = 0;
  std::string octets_;
  std::vector<std::pair<std::string_view, qsizetype>> parOctets_;
  QHash<QString, qsizetype> parTexte_;
};

// Categories in position order; a tie (a file written elsewhere) by code,
// the same order whether read for one variable or for all.
QList<Modalite> modalitesDe(sqlite::Connexion& base, const QString& variableId) {
  QList<Modalite> modalites;
  auto r = base.preparer(QStringLiteral(
      "SELECT code, libelle, non_reponse FROM modalite WHERE variable_id = ? ORDER BY position, code"));
  r.lier(1, variableId);
  while (r.suivante()) modalites.append({r.texte(0), r.texte(1), r.entier(2) != 0});
  return modalites;
}

// A category as stored, its texts as bytes.
struct ModaliteLue {
  std::string_view code, libelle;
  bool nonReponse;
};

// The categories read, in order; `avant` itself when every one reads as
// its category, else each that reads the same shares its texts.
QList<Modalite> modalitesContre(const std::vector<ModaliteLue>& lues, const QList<Modalite>* avant) {
  static const Modalite aucune;
  bool pareilles = avant && avant->size() == qsizetype(lues.size());
  for (std::size_t i = 0; pareilles && i < lues.size(); ++i) {
    const Modalite& m = avant->at(qsizetype(i));
    pareilles = memeTexte(lues[i].code, m.code) && memeTexte(lues[i].libelle, m.libelle) &&
                m.nonReponse == lues[i].nonReponse;
  }
  if (pareilles) return *avant;
  QList<Modalite> modalites;
  modalites.reserve(qsizetype(lues.size()));
  for (std::size_t i = 0; i < lues.size(); ++i) {
    const Modalite& m = avant && qsizetype(i) < avant->size() ? avant->at(qsizetype(i)) : aucune;
    modalites.append({texteOu(lues[i].code, m.code), texteOu(lues[i].libelle, m.libelle), lues[i].nonReponse});
  }
  return modalites;
}

// A variable row (colonnesVariable), without its categories, sharing the
// texts of `avant` that read the same.
Variable variableContre(const sqlite::Requete& r, const Variable& avant) {
  return Variable{.id = texteOu(r.utf8(0), avant.id),
                  .nom = texteOu(r.utf8(1), avant.nom),
                  .libelle = texteOu(r.utf8(2), avant.libelle),
                  .type = texteOu(r.utf8(3), avant.type),
                  .unite = texteOu(r.utf8(4), avant.unite),
                  .question = texteOu(r.utf8(5), avant.question)};
}

// The live variables in position order, without their categories, into
// `liste`; returns the place of each in `avant` (-1: none).
std::vector<qsizetype> lireVariables(sqlite::Connexion& base, const QList<Variable>& avant, QList<Variable>& liste) {
  static const Variable aucune;
  std::vector<qsizetype> anciennes;
  ParIdentifiant dansAvant(avant);
  auto r = base.preparer(QStringLiteral("SELECT ") + colonnesVariable + QStringLiteral(" WHERE ") + vivantes);
  while (r.suivante()) {
    const qsizetype k = dansAvant.trouver(r.utf8(0));
    liste.append(variableContre(r, k >= 0 ? avant.at(k) : aucune));
    anciennes.push_back(k);
  }
  return anciennes;
}

// Gives each variable of `liste` its categories, `anciennes` its place in
// `avant`. Every category in one query, in the table's own order (a survey
// of 6,000 variables took one query each, and an ordered query walks the
// key's index to reach each row), kept as bytes, then put in order by
// variable, position, then code in SQLite's own order of texts (their
// bytes), as modalitesDe reads them.
void lireModalites(sqlite::Connexion& base, const QList<Variable>& avant, const std::vector<qsizetype>& anciennes,
                   QList<Variable>& liste) {
  struct Lue {
    qsizetype variable;
    qint64 position;
    std::size_t code, codeFin, libelleFin;  // in `octets`: the code, then the label
    bool nonReponse;
  };
  std::vector<Lue> lues;
  std::string octets;
  {
    ParIdentifiant dansListe(liste);
    auto r = base.preparer(QStringLiteral("SELECT variable_id, code, libelle, position, non_reponse FROM modalite"));
    std::string courante;
    qsizetype place = -1;
    while (r.suivante()) {
      const std::string_view id = r.utf8(0);
      if (id != courante) {
        courante.assign(id);
        place = dansListe.trouver(id);
      }
      if (place < 0) continue;
      const std::size_t debut = octets.size();
      octets.append(r.utf8(1));
      const std::size_t codeFin = octets.size();
      octets.append(r.utf8(2));
      lues.push_back({place, r.entier(3), debut, codeFin, octets.size(), r.entier(4) != 0});
    }
  }
  const auto code = [&](const Lue& l) { return std::string_view(octets).substr(l.code, l.codeFin - l.code); };
  const auto libelle = [&](const Lue& l) {
    return std::string_view(octets).substr(l.codeFin, l.libelleFin - l.codeFin);
  };
  std::sort(lues.begin(), lues.end(), [&](const Lue& a, const Lue& b) {
    if (a.variable != b.variable) return a.variable < b.variable;
    if (a.position != b.position) return a.position < b.position;
    return code(a) < code(b);
  });
  std::vector<ModaliteLue> groupe;
  for (std::size_t debut = 0, fin = 0; debut < lues.size(); debut = fin) {
    const qsizetype v = lues[debut].variable;
    groupe.clear();
    for (; fin < lues.size() && lues[fin].variable == v; ++fin)
      groupe.push_back({code(lues[fin]), libelle(lues[fin]), lues[fin].nonReponse});
    const qsizetype k = anciennes[std::size_t(v)];
    liste[v].modalites = modalitesContre(groupe, k >= 0 ? &avant.at(k).modalites : nullptr);
  }
}

qint64 positionMaximale(sqlite::Connexion& base) {
  return base.valeur(QStringLiteral("SELECT coalesce(max(position), 0) FROM variable")).entier();
}

qint64 numeroMaximal(sqlite::Connexion& base) {
  return base.valeur(QStringLiteral("SELECT coalesce(max(numero), 0) FROM repondant")).entier();
}

}  // namespace

bool Variables::nomReserve(const QString& nom) {
  static const QRegularExpression forme(QStringLiteral("^q[0-9]+(_.*)?$"),
                                        QRegularExpression::DotMatchesEverythingOption);
  return forme.match(nom.trimmed()).hasMatch();
}

bool Variables::nomDeVariablePris(const QString& nom) {
  return !base_.valeur(QStringLiteral("SELECT 1 FROM variable WHERE nom = ?"), {nom.trimmed()}).estNul();
}

QList<Variable> Variables::variables() { return variables({}); }

QList<Variable> Variables::variables(const QList<Variable>& avant) {
  QList<Variable> liste;
  const std::vector<qsizetype> anciennes = lireVariables(base_, avant, liste);
  lireModalites(base_, avant, anciennes, liste);
  return liste;
}

QList<Variable> Variables::variables(const QList<Variable>& avant, const QSet<QString>& touchees) {
  if (touchees.isEmpty()) return avant;
  // A reread after one change reads a few variables alone; beyond, one scan
  // of every category costs less.
  constexpr qsizetype kSeules = 64;
  const auto douteux = [](const QString& id) {
    return id.contains(QChar(0)) || id.contains(QChar(QChar::ReplacementCharacter));
  };
  for (const Variable& v : avant)
    if (douteux(v.id)) return variables(avant);
  QList<Variable> liste;
  struct Seule {
    qsizetype place;  // in `liste`
    qsizetype avant;  // in `avant`, -1: none
    std::string id;   // the identifier's bytes
  };
  std::vector<Seule> seules;
  {
    ParIdentifiant dansAvant(avant);
    // In the order of a whole read: the identifiers alone are sorted.
    auto r = base_.preparer(QStringLiteral("SELECT id FROM variable WHERE ") + vivantes);
    while (r.suivante()) {
      const qsizetype k = dansAvant.trouver(r.utf8(0));
      if (k >= 0 && !touchees.contains(avant.at(k).id)) {
        liste.append(avant.at(k));
        continue;
      }
      if (qsizetype(seules.size()) == kSeules) return variables(avant);
      seules.push_back({liste.size(), k, std::string(r.utf8(0))});
      liste.append(Variable{});
    }
  }
  // Each by the bytes of its identifier, as the whole read finds them.
  auto variable = base_.preparer(QStringLiteral("SELECT ") + colonnesVariable + QStringLiteral(" WHERE id = ?"));
  auto modalites = base_.preparer(QStringLiteral(
      "SELECT code, libelle, non_reponse FROM modalite WHERE variable_id = ? ORDER BY position, code"));
  // What reads the same is still shared: the history names more variables
  // than changed.
  static const Variable aucune;
  std::string octets;
  std::vector<std::pair<std::size_t, std::size_t>> fins;  // of each code and label in `octets`
  std::vector<bool> nonReponses;
  std::vector<ModaliteLue> lues;
  for (const Seule& seule : seules) {
    variable.reinitialiser();
    variable.lierUtf8(1, seule.id);
    if (!variable.suivante()) return variables(avant);  // removed meanwhile
    const Variable& a = seule.avant >= 0 ? avant.at(seule.avant) : aucune;
    Variable& v = liste[seule.place];
    v = variableContre(variable, a);
    if (douteux(v.id)) return variables(avant);
    modalites.reinitialiser();
    modalites.lierUtf8(1, seule.id);
    octets.clear();
    fins.clear();
    nonReponses.clear();
    while (modalites.suivante()) {
      octets.append(modalites.utf8(0));
      const std::size_t code = octets.size();
      octets.append(modalites.utf8(1));
      fins.emplace_back(code, octets.size());
      nonReponses.push_back(modalites.entier(2) != 0);
    }
    lues.clear();
    for (std::size_t i = 0, debut = 0; i < fins.size(); debut = fins[i++].second)
      lues.push_back({std::string_view(octets).substr(debut, fins[i].first - debut),
                      std::string_view(octets).substr(fins[i].first, fins[i].second - fins[i].first), nonReponses[i]});
    v.modalites = modalitesContre(lues, seule.avant >= 0 ? &a.modalites : nullptr);
  }
  return liste;
}

std::optional<Variable> Variables::variable(const QString& id) {
  std::optional<Variable> v;
  {
    auto r = base_.preparer(QStringLiteral("SELECT ") + colonnesVariable +
                            QStringLiteral(" WHERE id = ? AND supprime_le IS NULL"));
    r.lier(1, id);
    if (r.suivante()) v = lireVariable(r);
  }
  if (v) v->modalites = modalitesDe(base_, v->id);
  return v;
}

void Variables::ecrireModalites(const QString& variableId, const QList<Modalite>& modalites) {
  base_.executer(QStringLiteral("DELETE FROM modalite WHERE variable_id = ?"), {variableId});
  auto r = base_.preparer(QStringLiteral(
      "INSERT INTO modalite (variable_id, code, libelle, position, non_reponse) VALUES (?, ?, ?, ?, ?)"));
  int position = 1;
  for (const Modalite& m : modalites) {
    r.reinitialiser();
    r.lierTout({variableId, m.code, m.libelle, position++, m.nonReponse ? 1 : 0});
    r.executer();
  }
}

Variable Variables::ajouterVariable(const QString& nom, const QString& type,
                                        const QString& libelle, const QList<Modalite>& modalites,
                                        const QString& unite) {
  const QString n = nom.trimmed();
  if (n.isEmpty()) refuser(QStringLiteral("Le nom de la variable est vide."));
  if (!format::typesVariable().contains(type)) refuser(QStringLiteral("Type de variable inconnu : ") + type);
  if (nomDeVariablePris(n)) refuser(QStringLiteral("Une variable porte déjà le nom %1.").arg(n));
  QSet<QString> codes;
  for (const Modalite& m : modalites) {
    if (codes.contains(m.code)) refuser(QStringLiteral("Deux modalités %1 ont le même code.").arg(elision::de(n)));
    codes.insert(m.code);
  }
  const QString id = fichier_projet::nouvelIdentifiant();
  transaction([&] {
    base_.executer(QStringLiteral("INSERT INTO variable (id, nom, libelle, type, unite, question, position, "
                                  "modifie_le) VALUES (?, ?, ?, ?, ?, '', ?, ?)"),
                   {id, n, libelle, type, unite, positionMaximale(base_) + 1, fichier_projet::maintenant()});
    ecrireModalites(id, modalites);
  });
  return *variable(id);
}

void Variables::modifierVariable(const QString& id, const std::optional<QString>& libelle,
                                     const std::optional<QList<Modalite>>& modalites,
                                     const std::optional<QString>& unite) {
  transaction([&] {
    base_.executer(QStringLiteral("UPDATE variable SET libelle = coalesce(?, libelle), "
                                  "unite = coalesce(?, unite), modifie_le = ? WHERE id = ?"),
                   {libelle ? sqlite::Valeur(*libelle) : sqlite::Valeur(),
                    unite ? sqlite::Valeur(*unite) : sqlite::Valeur(), fichier_projet::maintenant(), id});
    if (modalites) ecrireModalites(id, *modalites);
  });
}

void Variables::renommerVariable(const QString& id, const QString& nom) {
  const QString n = nom.trimmed();
  const std::optional<Variable> v = variable(id);
  if (!v || v->nom == n) return;
  if (!v->question.isEmpty()) refuser(QStringLiteral("Le nom de cette variable vient du questionnaire."));
  if (n.isEmpty() || nomReserve(n) || nomDeVariablePris(n))
    refuser(QStringLiteral("Le nom %1 ne peut pas être donné à cette variable.").arg(n));
  transaction([&] {
    base_.executer(QStringLiteral("UPDATE variable SET nom = ?, modifie_le = ? WHERE id = ?"),
                   {n, fichier_projet::maintenant(), id});
  });
}

void Variables::retirerVariable(const QString& id) {
  transaction([&] {
    const QString t = fichier_projet::maintenant();
    base_.executer(QStringLiteral("UPDATE variable SET supprime_le = ?, modifie_le = ? WHERE id = ?"), {t, t, id});
  });
}

qint64 Variables::importerDonnees(const QList<ColonneImportee>& colonnes, const QByteArray& source,
                                  const ValeursImport& lignes, const QString& nomFichier, const QString& titre) {
  for (const ColonneImportee& c : colonnes) {
    if (c.variableId) continue;
    if (!format::typesVariable().contains(c.type)) refuser(QStringLiteral("Type de variable inconnu : ") + c.type);
    const QString n = c.nom.trimmed();
    if (n.isEmpty() || nomReserve(n) || nomDeVariablePris(n))
      refuser(QStringLiteral("Le nom %1 ne peut pas être donné à une variable importée.").arg(c.nom));
  }
  QSet<QString> cibles;
  for (const ColonneImportee& c : colonnes) {
    const QString cible = c.variableId ? *c.variableId : c.nom.trimmed();
    if (cibles.contains(cible)) refuser(QStringLiteral("Deux colonnes importées visent la même variable."));
    cibles.insert(cible);
  }

  qint64 entree = 0;
  transaction([&] {
    const QString t = fichier_projet::maintenant();
    const QString piece = fichier_projet::nouvelIdentifiant();
    base_.executer(QStringLiteral("INSERT INTO piece_jointe (id, genre, nom_fichier, type_mime, contenu, cree_le) "
                                  "VALUES (?, 'source', ?, '', ?, ?)"),
                   {piece, nomFichier, source, t});

    QStringList idsCibles;
    Json creees = Json::array();
    qint64 position = positionMaximale(base_);
    for (const ColonneImportee& c : colonnes) {
      if (c.variableId) {
        idsCibles << *c.variableId;
        continue;
      }
      const QString id = fichier_projet::nouvelIdentifiant();
      base_.executer(QStringLiteral("INSERT INTO variable (id, nom, libelle, type, unite, question, position, "
                                    "modifie_le) VALUES (?, ?, ?, ?, '', '', ?, ?)"),
                     {id, c.nom.trimmed(), c.libelle, c.type, ++position, t});
      ecrireModalites(id, c.modalites);
      idsCibles << id;
      creees.push_back(json_souple::utf8(id));
    }

    const qint64 avant = numeroMaximal(base_);
    qint64 numero = avant;
    // Every text of a row is UTF-8 made once, bound in place: the keys, the
    // time and the answers' own texts live until the statements go.
    const std::string tUtf8 = t.toStdString();
    std::vector<std::string> vids;
    vids.reserve(idsCibles.size());
    for (const QString& id : idsCibles) vids.push_back(id.toStdString());
    // The respondents' identifiers, 36 bytes each in one buffer, and the rows
    // in the order of their identifiers: 40 bytes a row, for a million rows
    // as for a hundred.
    const auto nombreLignes = std::size_t(lignes.lignes());
    constexpr std::size_t longueurId = 36;
    std::string rids(longueurId * nombreLignes, '\0');
    for (std::size_t fait = 0; fait < nombreLignes;) {
      const std::vector<std::string> lot = fichier_projet::nouveauxIdentifiants(std::min<std::size_t>(4096, nombreLignes - fait));
      for (const std::string& id : lot) std::memcpy(rids.data() + longueurId * fait++, id.data(), longueurId);
    }
    const auto ridDe = [&](std::size_t i) { return std::string_view(rids.data() + longueurId * i, longueurId); };
    // Prepared once for the whole import; released on every path with the scope.
    auto repondant = base_.preparer(QStringLiteral(
        "INSERT INTO repondant (id, numero, origine, statut, cree_le, modifie_le) VALUES (?, ?, 'import', 'complet', ?, ?)"));
    auto reponse = base_.preparer(QStringLiteral(
        "INSERT INTO reponse (repondant_id, variable_id, rang, valeur, appareil, modifie_le) VALUES (?, ?, ?, ?, '', ?)"));
    repondant.lierUtf8EnPlace(3, tUtf8).lierUtf8EnPlace(4, tUtf8);
    reponse.lierUtf8EnPlace(5, tUtf8);
    // Answers are written a packet at a time, one statement for many rows:
    // the undo trigger fires on every row, and a statement of one row each
    // opened a statement journal per answer. The rows, their order, the
    // trigger's rows and the errors stay those of one answer a statement;
    // the last answers, fewer than a packet, go one a statement.
    constexpr int parPaquet = 128;
    QString sqlPaquet = QStringLiteral(
        "INSERT INTO reponse (repondant_id, variable_id, rang, valeur, appareil, modifie_le) VALUES ");
    for (int k = 0; k < parPaquet; ++k)
      sqlPaquet += QStringLiteral("%1(?%2, ?%3, ?%4, ?%5, '', ?%6)")
                       .arg(k ? QStringLiteral(", ") : QString())
                       .arg(4 * k + 1)
                       .arg(4 * k + 2)
                       .arg(4 * k + 3)
                       .arg(4 * k + 4)
                       .arg(4 * parPaquet + 1);
    auto paquet = base_.preparer(sqlPaquet);
    // The answers waiting for their packet; a text is kept in its slot, whose
    // buffer is reused from packet to packet.
    struct Attente {
      std::string_view rid;
      const std::string* vid = nullptr;
      int rang = 0;
      ValeurImportee::Genre genre = ValeurImportee::Genre::texte;
      qint64 entier = 0;
      double reel = 0;
      std::string texte;
    };
    std::vector<Attente> attente(parPaquet);
    int enAttente = 0;
    const auto lierReponse = [](sqlite::Requete& r, int premier, const Attente& a) {
      r.lierUtf8EnPlace(premier, a.rid).lierUtf8EnPlace(premier + 1, *a.vid).lier(premier + 2, a.rang);
      switch (a.genre) {
        case ValeurImportee::Genre::entier: r.lier(premier + 3, a.entier); break;
        case ValeurImportee::Genre::reel: r.lier(premier + 3, a.reel); break;
        case ValeurImportee::Genre::texte: r.lierUtf8EnPlace(premier + 3, a.texte); break;
      }
    };
    QStringEncoder encodeur(QStringEncoder::Utf8);
    std::string_view rid;
    const std::string* vid = nullptr;
    const ValeursImport::Ecrire ecrire = [&](int rang, const ValeurImportee& valeur) {
      if (valeur.genre == ValeurImportee::Genre::reel && !std::isfinite(valeur.reel))
        refuser(QStringLiteral("Une valeur importée est un texte ou un nombre fini, pas nombre non fini."));
      Attente& a = attente[std::size_t(enAttente)];
      a.rid = rid;
      a.vid = vid;
      a.rang = rang;
      a.genre = valeur.genre;
      a.entier = valeur.entier;
      a.reel = valeur.reel;
      if (valeur.genre == ValeurImportee::Genre::texte) {
        if (!valeur.utf8.empty()) {
          a.texte.assign(valeur.utf8);
        } else {
          a.texte.resize(std::size_t(encodeur.requiredSpace(valeur.texte.size())));
          char* fin = encodeur.appendToBuffer(a.texte.data(), valeur.texte);
          a.texte.resize(std::size_t(fin - a.texte.data()));
        }
      }
      if (++enAttente < parPaquet) return;
      paquet.reinitialiser();
      paquet.lierUtf8EnPlace(4 * parPaquet + 1, tUtf8);
      for (int k = 0; k < parPaquet; ++k) lierReponse(paquet, 4 * k + 1, attente[std::size_t(k)]);
      paquet.executer();
      enAttente = 0;
    };
    for (std::size_t i = 0; i < nombreLignes; ++i) {
      repondant.reinitialiser();
      repondant.lierUtf8EnPlace(1, ridDe(i)).lier(2, ++numero);
      repondant.executer();
    }
    // Answers are keyed by respondent id first: written in key order they go
    // to the end of the table's tree instead of all over it, twice as fast.
    // (Identifiers are ASCII: their bytes sort as SQLite's BINARY order.)
    std::vector<std::uint32_t> ordre(nombreLignes);
    std::iota(ordre.begin(), ordre.end(), std::uint32_t{0});
    std::sort(ordre.begin(), ordre.end(), [&](std::uint32_t a, std::uint32_t b) { return ridDe(a) < ridDe(b); });
    for (const std::uint32_t i : ordre) {
      rid = ridDe(i);
      for (qsizetype j = 0; j < qsizetype(vids.size()); ++j) {
        vid = &vids[std::size_t(j)];
        lignes.cellule(qsizetype(i), j, ecrire);
      }
    }
    for (int k = 0; k < enAttente; ++k) {
      reponse.reinitialiser();
      lierReponse(reponse, 1, attente[std::size_t(k)]);
      reponse.executer();
    }

    inscrireAuJournal(QStringLiteral("import"),
                            Json{{"fichier", json_souple::utf8(nomFichier)},
                                 {"piece", json_souple::utf8(piece)},
                                 {"lignes", qint64(nombreLignes)},
                                 {"premier_numero", avant + 1},
                                 {"dernier_numero", numero},
                                 {"variables_creees", creees},
                                 {"variables", colonnes.size()},
                                 {"titre", json_souple::utf8(titre)}});
    entree = base_.dernierIdInsere();
  });
  return entree;
}

void Variables::retirerImport(const Json& detail) {
  transaction([&] {
    const QString t = fichier_projet::maintenant();
    base_.executer(QStringLiteral("UPDATE repondant SET supprime_le = ?, modifie_le = ? "
                                  "WHERE origine = 'import' AND numero BETWEEN ? AND ?"),
                   {t, t, json_souple::entier(detail, "premier_numero", 0),
                    json_souple::entier(detail, "dernier_numero", -1)});
    for (const QString& id : json_souple::textes(detail, "variables_creees")) {
      base_.executer(QStringLiteral("UPDATE variable SET supprime_le = ?, modifie_le = ? WHERE id = ?"), {t, t, id});
    }
  });
}

// --- FichierProjet's names for this section ------------------------------------

QList<Variable> FichierProjet::variables() { return Variables(*this).variables(); }
std::optional<Variable> FichierProjet::variable(const QString& id) { return Variables(*this).variable(id); }
Variable FichierProjet::ajouterVariable(const QString& nom, const QString& type, const QString& libelle,
                                        const QList<Modalite>& modalites, const QString& unite) {
  return Variables(*this).ajouterVariable(nom, type, libelle, modalites, unite);
}
void FichierProjet::modifierVariable(const QString& id, const std::optional<QString>& libelle,
                                     const std::optional<QList<Modalite>>& modalites,
                                     const std::optional<QString>& unite) {
  Variables(*this).modifierVariable(id, libelle, modalites, unite);
}
void FichierProjet::renommerVariable(const QString& id, const QString& nom) {
  Variables(*this).renommerVariable(id, nom);
}
void FichierProjet::retirerVariable(const QString& id) { Variables(*this).retirerVariable(id); }
bool FichierProjet::nomDeVariablePris(const QString& nom) { return Variables(*this).nomDeVariablePris(nom); }
bool FichierProjet::nomReserve(const QString& nom) { return Variables::nomReserve(nom); }
void FichierProjet::ecrireModalites(const QString& variableId, const QList<Modalite>& modalites) {
  Variables(*this).ecrireModalites(variableId, modalites);
}
qint64 FichierProjet::importerDonnees(const QList<ColonneImportee>& colonnes, const QByteArray& source,
                                      const QList<QList<Json>>& lignes, const QString& nomFichier,
                                      const QString& titre) {
  return Variables(*this).importerDonnees(colonnes, source, ValeursJson(lignes), nomFichier, titre);
}
qint64 FichierProjet::importerDonnees(const QList<ColonneImportee>& colonnes, const QByteArray& source,
                                      const ValeursImport& lignes, const QString& nomFichier,
                                      const QString& titre) {
  return Variables(*this).importerDonnees(colonnes, source, lignes, nomFichier, titre);
}
void FichierProjet::retirerImport(const Json& detail) { Variables(*this).retirerImport(detail); }

}  // namespace tessamuro
