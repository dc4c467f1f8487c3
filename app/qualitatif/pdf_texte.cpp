#include "qualitatif/pdf_texte.h"

#include "qualitatif/pdf_contenu.h"
#include "qualitatif/pdf_syntaxe.h"
#include "systeme/limites_import.h"
#include "systeme/recherche_texte.h"
#include "systeme/textes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessamuro::pdf_texte {

namespace {

constexpr std::size_t profondeurArbreMax = 256;
// The text as it is held, two bytes a character, within the ceiling of an
// expanded part: 104,857,600 characters.
constexpr qsizetype caracteresMax = limites_import::limiteDecompresse / 2;

// ---- The reader of one file ------------------------------------------------

struct Objet {
  std::int64_t numero = 0;
  std::string_view dictionnaire;
  bool aFlux = false;
  std::string_view donnees;  // the stream's bytes as written
  enum class Flux : std::uint8_t { aDecoder, present, absent } flux = Flux::aDecoder;
  QByteArray gonfle;  // the stream, when it was inflated
};

using TablePolices = std::unordered_map<std::string, Police>;

class Lecteur {
 public:
  explicit Lecteur(const QByteArray& octets)
      : octets_(octets), t_(octets_.constData(), static_cast<std::size_t>(octets_.size())) {}

  QString texte() {
    lireObjets();
    const std::vector<std::int64_t> pages = ordrePages();
    std::vector<std::vector<std::int64_t>> contenus;
    bool aucun = true;
    for (const std::int64_t page : pages) {
      contenus.push_back(contenusDePage(objets_[index_.at(page)].dictionnaire));
      aucun = aucun && contenus.back().empty();
    }
    QString sortie;
    if (!aucun) {
      for (std::size_t k = 0; k < pages.size(); ++k) {
        const TablePolices& polices = policesDePage(pages[k]);
        for (const std::int64_t numero : contenus[k])
          if (const auto i = index_.find(numero); i != index_.end()) lireCandidat(i->second, polices, sortie);
      }
    } else {
      const TablePolices& polices = policesDuFichier();
      for (std::size_t i = 0; i < objets_.size(); ++i) lireCandidat(i, polices, sortie);
    }
    return textes::resserrer(sortie);
  }

 private:
  // Objects are found by their "N G obj" and end at the next "endobj"; the
  // data of a stream end at the next "endstream". The places searched only
  // move forward, so each search goes on from where the last one stopped.
  void lireObjets() {
    RechercheAvant finObjet(t_, "endobj"), motFlux(t_, "stream"), chevrons(t_, ">>"), finFlux(t_, "endstream");
    for (std::size_t k = 0; (k = t_.find("obj", k)) != rien; k += 3) {
      if (k + 3 < t_.size() && caractereDeMot(t_[k + 3])) continue;
      // Back from "obj": blanks, digits, blanks, digits.
      const auto recul = [this](std::size_t j, auto classe) {
        while (j > 0 && classe(t_[j - 1])) --j;
        return j;
      };
      const std::size_t b2 = recul(k, blanc);
      const std::size_t d2 = recul(b2, chiffre);
      const std::size_t b1 = recul(d2, blanc);
      const std::size_t d1 = recul(b1, chiffre);
      if (b2 == k || d2 == b2 || b1 == d2 || d1 == b1) continue;
      const std::int64_t numero = entier(t_.substr(d1, b1 - d1));
      const std::size_t corps = k + 3;
      const std::size_t fin = finObjet.depuis(corps);
      if (fin == rien) break;  // no later object has an end either
      Objet o{.numero = numero, .dictionnaire = t_.substr(corps, fin - corps)};
      const std::size_t mot = motFlux.depuis(corps);
      const std::size_t chevron = chevrons.depuis(corps);
      if (mot != rien && mot + 6 <= fin && chevron != rien && chevron + 2 <= mot) {
        o.dictionnaire = t_.substr(corps, mot - corps);
        std::size_t debut = mot + 6;
        if (debut < t_.size() && t_[debut] == '\r') ++debut;
        if (debut < t_.size() && t_[debut] == '\n') ++debut;
        const std::size_t finDonnees = finFlux.depuis(debut);
        if (finDonnees == rien) continue;
        o.aFlux = true;
        o.donnees = t_.substr(debut, finDonnees - debut);
      }
      ranger(std::move(o));
    }
    lireFluxObjets();
  }

  // A number met again (an incremental update) replaces the earlier object
  // and keeps its place.
  void ranger(Objet o) {
    const auto [i, nouveau] = index_.try_emplace(o.numero, objets_.size());
    if (nouveau) objets_.push_back(std::move(o));
    else objets_[i->second] = std::move(o);
  }

  // Objects packed in object streams, unless written in the file itself.
  void lireFluxObjets() {
    const std::size_t connus = objets_.size();
    for (std::size_t k = 0; k < connus; ++k) {
      if (!objets_[k].aFlux || !contient(objets_[k].dictionnaire, "/ObjStm")) continue;
      const std::optional<std::string_view> flux = fluxDe(k);
      if (!flux) continue;
      const std::int64_t n = valeurEntiere(objets_[k].dictionnaire, "/N");
      const std::int64_t premier = valeurEntiere(objets_[k].dictionnaire, "/First");
      const auto l = static_cast<std::int64_t>(flux->size());
      std::vector<std::string_view> mots;
      const std::string_view entete = flux->substr(0, static_cast<std::size_t>(std::min(premier, l)));
      for (std::size_t i = passerBlancs(entete, 0); i < entete.size(); i = passerBlancs(entete, i)) {
        std::size_t j = i;
        while (j < entete.size() && !blanc(entete[j])) ++j;
        mots.push_back(entete.substr(i, j - i));
        i = j;
      }
      const auto borne = [l](__int128 v) { return static_cast<std::int64_t>(std::clamp<__int128>(v, 0, l)); };
      for (std::size_t i = 0; i + 1 < mots.size() && static_cast<std::int64_t>(i / 2) < n; i += 2) {
        const auto numero = entierMot(mots[i]);
        const auto decalage = entierMot(mots[i + 1]);
        if (!numero || !decalage || index_.contains(*numero)) continue;
        const std::int64_t debut = borne(static_cast<__int128>(premier) + *decalage);
        std::int64_t fin = l;
        if (i + 3 < mots.size())
          if (const auto suivant = entierMot(mots[i + 3])) fin = borne(static_cast<__int128>(premier) + *suivant);
        fin = std::max(fin, debut);
        index_.emplace(*numero, objets_.size());
        objets_.push_back(Objet{.numero = *numero,
                                .dictionnaire = flux->substr(static_cast<std::size_t>(debut),
                                                             static_cast<std::size_t>(fin - debut))});
      }
    }
  }

  // The stream of an object, inflated when it is compressed; none for an
  // image, another filter or data that do not inflate. All that one file
  // inflates shares one budget, whose overrun ends the reading.
  std::optional<std::string_view> fluxDe(std::size_t i) {
    Objet& o = objets_[i];
    if (!o.aFlux) return std::nullopt;
    if (o.flux == Objet::Flux::aDecoder) {
      o.flux = Objet::Flux::absent;
      if (!contient(o.dictionnaire, "/Filter")) {
        o.flux = Objet::Flux::present;
      } else if (contient(o.dictionnaire, "/FlateDecode") && !contient(o.dictionnaire, "/Image")) {
        try {
          o.gonfle = limites_import::inflerBorne(
              QByteArrayView(o.donnees.data(), static_cast<qsizetype>(o.donnees.size())),
              limites_import::limiteDecompresse - gonfles_);
          gonfles_ += o.gonfle.size();
          o.flux = Objet::Flux::present;
        } catch (const ErreurArchive&) {
        }
      }
    }
    if (o.flux == Objet::Flux::absent) return std::nullopt;
    if (o.gonfle.isNull() && !contient(o.dictionnaire, "/Filter")) return o.donnees;
    return std::string_view(o.gonfle.constData(), static_cast<std::size_t>(o.gonfle.size()));
  }

  const Objet* objet(std::int64_t numero) const {
    const auto i = index_.find(numero);
    return i == index_.end() ? nullptr : &objets_[i->second];
  }

  // A dictionary given in place ("<< ... >>") or by reference ("12 0 R").
  std::string_view dictionnaireDe(std::string_view v) const {
    if (v.starts_with("<<")) return v;
    if (const auto numero = reference(v))
      if (const Objet* o = objet(*numero)) return o->dictionnaire;
    return {};
  }

  // The pages in the order of the page tree, from the catalogue's root (or
  // from each tree without a parent), then any page the tree does not reach;
  // in object-number order when no page can be reached.
  std::vector<std::int64_t> ordrePages() const {
    std::vector<std::int64_t> pages;
    std::vector<std::int64_t> racines;
    std::optional<std::int64_t> racineCatalogue;
    for (const Objet& o : objets_) {
      if (estDeType(o.dictionnaire, "Page")) pages.push_back(o.numero);
      else if (estDeType(o.dictionnaire, "Pages") && !valeur(o.dictionnaire, "/Parent")) racines.push_back(o.numero);
      if (!racineCatalogue && estDeType(o.dictionnaire, "Catalog"))
        if (const auto v = valeur(o.dictionnaire, "/Pages")) racineCatalogue = reference(*v);
    }
    std::sort(pages.begin(), pages.end());
    std::sort(racines.begin(), racines.end());
    if (racineCatalogue) racines.insert(racines.begin(), *racineCatalogue);
    const std::unordered_set<std::int64_t> estPage(pages.begin(), pages.end());
    std::unordered_set<std::int64_t> vus;
    std::vector<std::int64_t> ordre;
    for (const std::int64_t racine : racines) {
      std::vector<std::int64_t> pile{racine};
      while (!pile.empty()) {
        const std::int64_t numero = pile.back();
        pile.pop_back();
        const Objet* o = objet(numero);
        if (!o || !vus.insert(numero).second) continue;
        if (estPage.contains(numero)) {
          ordre.push_back(numero);
          continue;
        }
        std::vector<std::int64_t> enfants;
        if (const auto kids = valeur(o->dictionnaire, "/Kids"))
          chaqueReference(*kids, [&](std::int64_t n) { enfants.push_back(n); });
        pile.insert(pile.end(), enfants.rbegin(), enfants.rend());
      }
    }
    if (ordre.empty()) return pages;
    for (const std::int64_t page : pages)
      if (!vus.contains(page)) ordre.push_back(page);
    return ordre;
  }

  // The content streams a page names: "/Contents" and a reference, or an
  // array of them.
  static std::vector<std::int64_t> contenusDePage(std::string_view d) {
    std::vector<std::int64_t> numeros;
    for (std::size_t p = 0; (p = d.find("/Contents", p)) != rien; ++p) {
      const std::size_t q = passerBlancs(d, p + 9);
      std::string_view groupe, numero;
      if (q < d.size() && d[q] == '[') {
        const std::size_t ferme = d.find(']', q);
        if (ferme == rien) continue;
        groupe = d.substr(q, ferme + 1 - q);
      } else if (const std::size_t fin = referenceEn(d, q, numero); fin != rien) {
        groupe = d.substr(q, fin - q);
      } else {
        continue;
      }
      chaqueReference(groupe, [&](std::int64_t n) { numeros.push_back(n); });
      break;
    }
    return numeros;
  }

  // The map of a ToUnicode object, read once per file.
  const Correspondance* carte(std::int64_t numero) {
    auto& c = cartes_[numero];
    if (!c) {
      std::string_view flux;
      if (const auto i = index_.find(numero); i != index_.end())
        if (const auto f = fluxDe(i->second)) flux = *f;
      c = std::make_unique<Correspondance>(Correspondance::lire(flux, quota_));
    }
    return c.get();
  }

  // The widths of a font: /FirstChar and /Widths of a simple font; /W and
  // /DW of the descendant of a composite font whose codes are its glyph
  // numbers (Identity-H). None for other fonts, which pieces are then
  // separated without (the standard fonts, written without widths).
  const Largeurs* largeurs(std::string_view police) {
    if (police.empty()) return nullptr;
    auto [i, nouveau] = largeurs_.try_emplace(police.data());
    if (!nouveau) return i->second.get();
    const auto sousType = valeur(police, "/Subtype");
    if (!sousType) return nullptr;
    std::unique_ptr<Largeurs> l;
    if (*sousType == "/Type0") {
      const auto codage = valeur(police, "/Encoding");
      const auto descendants = valeur(police, "/DescendantFonts");
      if (!codage || *codage != "/Identity-H" || !descendants) return nullptr;
      std::string_view cid;
      const std::string_view tableau = tableauDe(*descendants);
      if (tableau.size() > 1) {
        const std::size_t debut = passerEspaces(tableau, 1);
        const std::size_t fin = finValeur(tableau, debut);
        if (fin != rien) cid = dictionnaireDe(tableau.substr(debut, fin - debut));
      }
      const auto dw = valeur(cid, "/DW");
      l = std::make_unique<Largeurs>(2, dw ? nombres(*dw).value_or(std::vector<double>{1000}).at(0) : 1000);
      const auto w = valeur(cid, "/W");
      lireW(w ? tableauDe(*w) : std::string_view(), *l);
    } else if (*sousType == "/TrueType" || *sousType == "/Type1" || *sousType == "/MMType1") {
      const auto premier = valeur(police, "/FirstChar");
      const auto liste = valeur(police, "/Widths");
      const auto p = premier ? nombres(*premier) : std::nullopt;
      const auto w = liste ? nombres(tableauDe(*liste)) : std::nullopt;
      if (!p || p->size() != 1 || !w) return nullptr;
      l = std::make_unique<Largeurs>(1, 0);
      for (std::size_t k = 0; k < w->size(); ++k) {
        const auto code = static_cast<std::int64_t>(p->front()) + static_cast<std::int64_t>(k);
        l->ajouter(code, code, (*w)[k]);
      }
    } else {
      return nullptr;
    }
    l->finir();
    i->second = std::move(l);
    return i->second.get();
  }

  // An array given in place or by reference.
  std::string_view tableauDe(std::string_view v) const {
    if (!v.starts_with("[")) {
      const auto numero = reference(v);
      const Objet* o = numero ? objet(*numero) : nullptr;
      v = o ? o->dictionnaire.substr(std::min(o->dictionnaire.size(), passerEspaces(o->dictionnaire, 0))) : "";
    }
    return v.starts_with("[") ? v.substr(0, std::min(v.size(), passerCompose(v, 0))) : std::string_view();
  }

  // The widths of /W: "c [w1 w2 ...]" gives c, c + 1, ...; "c1 c2 w" gives
  // c1 to c2.
  static void lireW(std::string_view w, Largeurs& l) {
    std::vector<double> attente;  // numbers not yet used
    for (std::size_t i = 1; i < w.size();) {
      i = passerEspaces(w, i);
      if (i >= w.size() || w[i] == ']') break;
      if (w[i] == '[') {
        const std::size_t fin = std::min(w.size(), passerCompose(w, i));
        if (attente.size() == 1) {
          const auto liste = nombres(w.substr(i, fin - i)).value_or(std::vector<double>{});
          for (std::size_t k = 0; k < liste.size(); ++k) {
            const auto code = static_cast<std::int64_t>(attente[0]) + static_cast<std::int64_t>(k);
            l.ajouter(code, code, liste[k]);
          }
        }
        attente.clear();
        i = fin;
        continue;
      }
      std::size_t j = i;
      while (j < w.size() && !blanc(w[j]) && !delimiteur(w[j])) ++j;
      if (j == i) ++j;
      if (const auto n = nombres(w.substr(i, j - i)); n && n->size() == 1) attente.push_back(n->front());
      if (attente.size() == 3) {
        l.ajouter(static_cast<std::int64_t>(attente[0]), static_cast<std::int64_t>(attente[1]), attente[2]);
        attente.clear();
      }
      i = j;
    }
  }

  // The fonts of a page: those of its resources, its own or inherited from
  // the page tree, each resource given in place or by reference; those of
  // the whole file when no resources name fonts.
  const TablePolices& policesDePage(std::int64_t page) {
    std::string_view ressources;
    std::unordered_set<std::int64_t> vus;
    // Trees are shallow; a chain of parents as long as the file is not.
    for (std::optional<std::int64_t> n = page; n && ressources.empty() && vus.size() < profondeurArbreMax &&
                                               vus.insert(*n).second;) {
      const Objet* o = objet(*n);
      if (!o) break;
      if (const auto v = valeur(o->dictionnaire, "/Resources")) ressources = dictionnaireDe(*v);
      const auto parent = valeur(o->dictionnaire, "/Parent");
      n = parent ? reference(*parent) : std::nullopt;
    }
    const auto v = valeur(ressources, "/Font");
    const std::string_view polices = v ? dictionnaireDe(*v) : std::string_view();
    if (polices.empty()) return policesDuFichier();
    auto& table = tablesPages_[polices.data()];
    if (!table) {
      table = std::make_unique<TablePolices>();
      entrees(polices, [&](std::string_view nom, std::string_view valeurPolice) {
        const std::string_view police = dictionnaireDe(valeurPolice);
        Police& p = (*table)[std::string(nom.substr(1))];
        if (const auto tu = valeur(police, "/ToUnicode"))
          if (const auto numero = reference(*tu)) p.carte = carte(*numero);
        p.largeurs = largeurs(police);
        return false;
      });
    }
    return *table;
  }

  // One table for the whole file, for pages without fonts of their own: the
  // font dictionaries of every object in order, a later name replacing an
  // earlier one.
  const TablePolices& policesDuFichier() {
    if (tableFichier_) return *tableFichier_;
    tableFichier_ = std::make_unique<TablePolices>();
    for (std::size_t i = 0; i < objets_.size(); ++i) {
      const std::string_view d = objets_[i].dictionnaire;
      const std::size_t f = d.find("/Font");
      if (f == rien) continue;
      const std::size_t q = passerBlancs(d, f + 5);
      std::string_view polices, numero;
      if (d.substr(q).starts_with("<<")) {
        const std::size_t fin = d.find(">>", q + 2);
        polices = d.substr(q, fin == rien ? rien : fin - q);
      } else if (referenceEn(d, q, numero) != rien) {
        if (const Objet* o = objet(entier(numero))) polices = o->dictionnaire;
      }
      policesNommees(polices);
    }
    return *tableFichier_;
  }

  // Each "/Name N G R" of a font dictionary whose font has a ToUnicode map.
  void policesNommees(std::string_view polices) {
    for (std::size_t i = 0; (i = polices.find('/', i)) != rien;) {
      std::size_t j = i + 1;
      while (j < polices.size() && (caractereDeMot(polices[j]) || polices[j] == '.' || polices[j] == '+' ||
                                    polices[j] == '-'))
        ++j;
      std::string_view numero;
      const std::size_t b = passerBlancs(polices, j);
      const std::size_t fin = j > i + 1 && b > j ? referenceEn(polices, b, numero) : rien;
      if (fin == rien) {
        i = j > i + 1 ? j : i + 1;
        continue;
      }
      if (const Objet* police = objet(entier(numero))) {
        const std::int64_t tu = valeurReference(police->dictionnaire, "/ToUnicode");
        const std::string nom(polices.substr(i + 1, j - i - 1));
        if (tu >= 0) (*tableFichier_)[nom] = {carte(tu), largeurs(police->dictionnaire)};
        else tableFichier_->try_emplace(nom, Police{nullptr, largeurs(police->dictionnaire)});
      }
      i = fin;
    }
  }

  // The object of the first `cle` followed by a reference, or -1.
  static std::int64_t valeurReference(std::string_view t, std::string_view cle) {
    for (std::size_t p = 0; (p = t.find(cle, p)) != rien; ++p) {
      const std::size_t q = passerBlancs(t, p + cle.size());
      std::string_view numero;
      if (q > p + cle.size() && referenceEn(t, q, numero) != rien) return entier(numero);
    }
    return -1;
  }

  // A content stream: read when it is one (not an image, a font program or an
  // object stream) and shows text. Pages may draw one stream again and again:
  // all that is read counts against what the file holds, its bytes and what
  // it inflates, so that reading each stream once is always possible and
  // drawing one 10,000 times is not.
  void lireCandidat(std::size_t i, const TablePolices& polices, QString& sortie) {
    const std::string_view d = objets_[i].dictionnaire;
    if (contient(d, "/ObjStm") || contient(d, "/Image") || contient(d, "/FontFile") || contient(d, "/Length1"))
      return;
    const std::optional<std::string_view> flux = fluxDe(i);
    if (!flux) return;
    lus_ += static_cast<std::int64_t>(flux->size());
    if (lus_ > limites_import::limiteDecompresse + static_cast<std::int64_t>(octets_.size()))
      throw ErreurTailleImport(true);
    if (!contient(*flux, "BT")) return;
    const ChoixPolice choix = [&polices](std::string_view nom) -> const Police* {
      const auto p = polices.find(std::string(nom));
      return p == polices.end() ? nullptr : &p->second;
    };
    lireContenu(*flux, choix, sortie, caracteresMax);
    sortie += QLatin1Char('\n');
  }

  const QByteArray octets_;
  std::string_view t_;
  std::vector<Objet> objets_;
  std::unordered_map<std::int64_t, std::size_t> index_;
  std::int64_t gonfles_ = 0;
  std::int64_t lus_ = 0;  // content streams read, each time they are drawn
  QuotaCodes quota_;
  std::unordered_map<std::int64_t, std::unique_ptr<Correspondance>> cartes_;
  std::unordered_map<const char*, std::unique_ptr<TablePolices>> tablesPages_;
  std::unordered_map<const char*, std::unique_ptr<Largeurs>> largeurs_;
  std::unique_ptr<TablePolices> tableFichier_;
};

}  // namespace

std::optional<QString> lirePdf(const QByteArray& octets) {
  if (octets.size() < 8 || !octets.startsWith("%PDF-")) return std::nullopt;
  try {
    const QString texte = Lecteur(octets).texte().trimmed();
    if (texte.isEmpty()) return std::nullopt;
    return texte;
  } catch (const ErreurTailleImport&) {
    throw;
  } catch (const std::exception&) {
    // A number or digit that cannot be read, or memory that ran out.
    return std::nullopt;
  }
}

}  // namespace tessamuro::pdf_texte
