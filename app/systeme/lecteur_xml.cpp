#include "systeme/lecteur_xml.h"

#include "systeme/decodage.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tessamuro {

namespace {

constexpr std::size_t profondeurMax = 256;
constexpr std::size_t baliseMax = std::size_t{1} << 20;
// The longest reference: "&#x10FFFF;" and "&#1114111;" hold 10 bytes.
constexpr std::size_t referenceMax = 12;

bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where a name ends; other bytes, UTF-8 ones included, are taken as name
// characters.
constexpr auto finsDeNom = [] {
  std::array<bool, 256> t{};
  for (const char c : std::string_view(" \t\n\r/>=<\"'")) t[static_cast<unsigned char>(c)] = true;
  return t;
}();
bool finDeNom(char c) { return finsDeNom[static_cast<unsigned char>(c)]; }

[[noreturn]] void refuser(const char* message) { throw ErreurXml(message); }

// Whether `texte` holds one of `octets`: a short text byte by byte, a long
// one by a vectorised search per byte sought (find_first_of would search the
// set once per character).
bool contient(std::string_view texte, std::string_view octets) {
  if (texte.size() <= 32)
    return std::any_of(texte.begin(), texte.end(),
                       [octets](char c) { return octets.find(c) != std::string_view::npos; });
  return std::any_of(octets.begin(), octets.end(),
                     [texte](char o) { return texte.find(o) != std::string_view::npos; });
}

bool caractereXml(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The character of a reference's body ("amp", "#233", "#xE9").
char32_t reference(std::string_view corps) {
  if (corps == "lt") return '<';
  if (corps == "gt") return '>';
  if (corps == "amp") return '&';
  if (corps == "quot") return '"';
  if (corps == "apos") return '\'';
  if (corps.size() < 2 || corps[0] != '#') refuser("entité inconnue");
  const bool hexa = corps[1] == 'x';
  const std::string_view chiffres = corps.substr(hexa ? 2 : 1);
  if (chiffres.empty()) refuser("référence de caractère vide");
  char32_t c = 0;
  for (const char ch : chiffres) {
    int v;
    if (ch >= '0' && ch <= '9') v = ch - '0';
    else if (hexa && ch >= 'a' && ch <= 'f') v = ch - 'a' + 10;
    else if (hexa && ch >= 'A' && ch <= 'F') v = ch - 'A' + 10;
    else refuser("référence de caractère mal formée");
    c = c * (hexa ? 16 : 10) + static_cast<char32_t>(v);
    if (c > 0x10FFFF) refuser("référence à un caractère hors d'Unicode");
  }
  if (!caractereXml(c)) refuser("référence à un caractère que XML refuse");
  return c;
}

// `brut` with its references replaced and its line ends normalised (CR LF
// and a lone CR give LF); in an attribute value, each white-space character
// written as such gives a space. Without references (CDATA) "&" is text.
void decoder(std::string_view brut, bool attribut, bool references, std::string& sortie) {
  sortie.clear();
  for (std::size_t i = 0; i < brut.size();) {
    const char c = brut[i];
    if (c == '&' && references) {
      const std::size_t fin = brut.find(';', i + 1);
      if (fin == std::string_view::npos || fin - i > referenceMax) refuser("référence mal formée");
      decodage::ajouterUtf8(sortie, reference(brut.substr(i + 1, fin - i - 1)));
      i = fin + 1;
    } else if (c == '\r') {
      sortie += attribut ? ' ' : '\n';
      i += i + 1 < brut.size() && brut[i + 1] == '\n' ? 2 : 1;
    } else {
      sortie += attribut && (c == '\n' || c == '\t') ? ' ' : c;
      ++i;
    }
  }
}

}  // namespace

LecteurXml::LecteurXml(Source source, std::function<void(std::size_t)> surDebut)
    : source_(std::move(source)), surDebut_(std::move(surDebut)) {}

std::string_view LecteurXml::local(std::string_view nom) {
  const std::size_t deuxPoints = nom.rfind(':');
  return deuxPoints == std::string_view::npos ? nom : nom.substr(deuxPoints + 1);
}

std::optional<std::string_view> LecteurXml::valeur(std::string_view nom, bool parLocal) const {
  for (const Attribut& a : attributs_)
    if ((parLocal ? local(a.nom) : a.nom) == nom)
      return a.decode ? std::string_view(decodes_).substr(a.debut, a.taille) : a.brut;
  return std::nullopt;
}

std::optional<QString> LecteurXml::attribut(std::string_view nom, bool parLocal) const {
  const auto v = valeur(nom, parLocal);
  if (!v) return std::nullopt;
  return QString::fromUtf8(v->data(), static_cast<qsizetype>(v->size()));
}

QString LecteurXml::texte() const {
  return QString::fromUtf8(texte_.data(), static_cast<qsizetype>(texte_.size()));
}

// Appends the next piece after checking it is strict UTF-8 of characters XML
// allows (U+FFFE and U+FFFF, surrogates and controls other than tab, line
// feed and carriage return are not); false once the source has ended.
bool LecteurXml::remplir() {
  if (sourceEpuisee_) return false;
  const QByteArrayView morceau = source_();
  if (morceau.isEmpty()) {
    sourceEpuisee_ = true;
    if (reste_ != 0) refuser("UTF-8 tronqué");
    return false;
  }
  const auto* o = reinterpret_cast<const unsigned char*>(morceau.data());
  const std::size_t n = static_cast<std::size_t>(morceau.size());
  std::size_t i = 0;
  while (i < n) {
    if (reste_ == 0) {
      // Eight bytes at a time while they are all printable ASCII.
      while (i + 8 <= n) {
        std::uint64_t m;
        std::memcpy(&m, o + i, 8);
        constexpr std::uint64_t hauts = 0x8080808080808080ull;
        constexpr std::uint64_t espaces = 0x2020202020202020ull;
        if ((m & hauts) != 0 || ((m - espaces) & ~m & hauts) != 0) break;
        i += 8;
      }
      if (i >= n) break;
      const unsigned c = o[i++];
      if (c < 0x80) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') refuser("caractère de contrôle");
      } else if (c >= 0xC2 && c <= 0xDF) {
        reste_ = 1, point_ = c & 0x1F, minimum_ = 0x80;
      } else if (c >= 0xE0 && c <= 0xEF) {
        reste_ = 2, point_ = c & 0x0F, minimum_ = 0x800;
      } else if (c >= 0xF0 && c <= 0xF4) {
        reste_ = 3, point_ = c & 0x07, minimum_ = 0x10000;
      } else {
        refuser("UTF-8 invalide");
      }
    } else {
      const unsigned c = o[i++];
      if ((c & 0xC0) != 0x80) refuser("UTF-8 invalide");
      point_ = (point_ << 6) | (c & 0x3F);
      if (--reste_ == 0 && (point_ < minimum_ || !caractereXml(point_))) refuser("UTF-8 invalide");
    }
  }
  tampon_.append(morceau.data(), n);
  return true;
}

// Drops what is read, keeps the token begun at pos_ and reads on until the
// buffer at least doubles (or holds one more piece): a token that straddles
// pieces is scanned again a bounded number of times. False at the source's end.
bool LecteurXml::agrandir(std::size_t debut) {
  tampon_.erase(0, debut);
  pos_ -= debut;
  const std::size_t avant = tampon_.size();
  const std::size_t voulu = avant + std::max<std::size_t>(avant, 1);
  while (tampon_.size() < voulu)
    if (!remplir()) break;
  return tampon_.size() > avant;
}

// The start tag at pos_; false when it is not all in the buffer yet.
bool LecteurXml::debutBalise() {
  const char* d = tampon_.data();
  const std::size_t n = tampon_.size();
  std::size_t p = pos_ + 1;
  while (p < n && !finDeNom(d[p])) ++p;
  if (p >= n) return false;
  if (p == pos_ + 1) refuser("nom d'élément vide");
  nom_ = std::string_view(d + pos_ + 1, p - pos_ - 1);
  attributs_.clear();
  decodes_.clear();
  bool vide = false;
  for (;;) {
    std::size_t q = p;
    while (q < n && blanc(d[q])) ++q;
    if (q >= n) return false;
    if (d[q] == '>') {
      p = q + 1;
      break;
    }
    if (d[q] == '/') {
      if (q + 1 >= n) return false;
      if (d[q + 1] != '>') refuser("« / » mal placé dans une balise");
      vide = true;
      p = q + 2;
      break;
    }
    if (q == p) refuser("attribut collé au précédent");
    const std::size_t debutNom = q;
    while (q < n && !finDeNom(d[q])) ++q;
    if (q >= n) return false;
    if (q == debutNom) refuser("caractère inattendu dans une balise");
    const std::string_view nom(d + debutNom, q - debutNom);
    while (q < n && blanc(d[q])) ++q;
    if (q >= n) return false;
    if (d[q] != '=') refuser("attribut sans valeur");
    ++q;
    while (q < n && blanc(d[q])) ++q;
    if (q >= n) return false;
    const char guillemet = d[q];
    if (guillemet != '"' && guillemet != '\'') refuser("valeur d'attribut sans guillemets");
    const auto* fin = static_cast<const char*>(std::memchr(d + q + 1, guillemet, n - q - 1));
    if (!fin) return false;
    const std::string_view brut(d + q + 1, static_cast<std::size_t>(fin - d) - q - 1);
    if (brut.find('<') != std::string_view::npos) refuser("« < » dans une valeur d'attribut");
    Attribut& a = attributs_.emplace_back(Attribut{.nom = nom, .brut = brut});
    if (contient(brut, "&\r\n\t")) {
      std::string valeur;
      decoder(brut, true, true, valeur);
      a.decode = true;
      a.debut = decodes_.size();
      a.taille = valeur.size();
      decodes_ += valeur;
    }
    p = static_cast<std::size_t>(fin - d) + 1;
  }
  if (attributs_.size() > 1) verifierAttributs();
  if (mode_ == Mode::epilogue) refuser("second élément racine");
  if (pile_.size() >= profondeurMax) refuser("éléments imbriqués trop profondément");
  if (vide) finEnAttente_ = videOuvert_ = true;
  else pile_.emplace_back(nom_);
  nomLocal_ = local(nom_);
  mode_ = Mode::contenu;
  pos_ = p;
  return true;
}

// Two attributes of one name make a document ill-formed. Past a few, they
// are found through a small hash table: comparing every pair is quadratic in
// a tag, and even sorting costs a logarithm per attribute.
void LecteurXml::verifierAttributs() {
  const std::size_t n = attributs_.size();
  if (n <= 16) {
    for (std::size_t i = 1; i < n; ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (attributs_[i].nom == attributs_[j].nom) refuser("attribut répété");
    return;
  }
  std::size_t taille = 16;
  while (taille < 2 * n) taille <<= 1;
  cases_.assign(taille, 0);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t h = std::hash<std::string_view>{}(attributs_[i].nom) & (taille - 1);
    for (; cases_[h] != 0; h = (h + 1) & (taille - 1))
      if (attributs_[cases_[h] - 1].nom == attributs_[i].nom) refuser("attribut répété");
    cases_[h] = static_cast<std::uint32_t>(i + 1);
  }
}

// The end tag at pos_; false when it is not all in the buffer yet.
bool LecteurXml::finBalise() {
  const char* d = tampon_.data();
  const std::size_t n = tampon_.size();
  std::size_t p = pos_ + 2;
  while (p < n && !finDeNom(d[p])) ++p;
  if (p >= n) return false;
  const std::string_view nom(d + pos_ + 2, p - pos_ - 2);
  while (p < n && blanc(d[p])) ++p;
  if (p >= n) return false;
  if (d[p] != '>') refuser("balise fermante mal formée");
  if (pile_.empty() || nom != pile_.back()) refuser("balise fermante sans son ouvrante");
  nom_ = pile_.back();
  nomLocal_ = local(nom_);
  depiler_ = true;
  pos_ = p + 1;
  return true;
}

namespace {

// Where `marque` ("-->", "?>", "]]>") begins in `texte`, found by its last
// byte: a search of the whole marker would compare at every byte of a run of
// its first one ("-----").
std::size_t chercherFin(std::string_view texte, std::string_view marque) {
  const char dernier = marque.back();
  for (std::size_t k = marque.size() - 1; k < texte.size(); ++k) {
    const auto* p = static_cast<const char*>(std::memchr(texte.data() + k, dernier, texte.size() - k));
    if (!p) break;
    k = static_cast<std::size_t>(p - texte.data());
    if (texte.substr(k + 1 - marque.size(), marque.size()) == marque) return k + 1 - marque.size();
  }
  return std::string_view::npos;
}

}  // namespace

// Skips a comment or processing instruction up to its end; false when the
// end is not in the buffer yet (what is skipped is dropped as it goes).
bool LecteurXml::sauterSection() {
  const std::string_view fin = section_ == Section::commentaire ? "-->" : "?>";
  const std::string_view reste(tampon_.data() + pos_, tampon_.size() - pos_);
  const std::size_t k = chercherFin(reste, fin);
  if (k != std::string_view::npos) {
    pos_ += k + fin.size();
    section_ = Section::aucune;
    return true;
  }
  // Keep what could begin the end marker.
  pos_ = std::max(pos_, tampon_.size() - std::min(tampon_.size(), fin.size() - 1));
  return false;
}

namespace {

// The end of the longest prefix of [debut, fin) that ends on a character
// boundary and not just after a carriage return (so that a CR LF split
// between two pieces still gives one line feed).
std::size_t coupure(const std::string& t, std::size_t debut, std::size_t fin) {
  std::size_t k = fin;
  while (k > debut && (static_cast<unsigned char>(t[k - 1]) & 0xC0) == 0x80) --k;
  if (k > debut) {
    const auto tete = static_cast<unsigned char>(t[k - 1]);
    const std::size_t longueur = tete < 0x80 ? 1 : tete < 0xE0 ? 2 : tete < 0xF0 ? 3 : 4;
    fin = k - 1 + longueur <= fin ? fin : k - 1;
  } else {
    fin = debut;
  }
  if (fin > debut && t[fin - 1] == '\r') --fin;
  return fin;
}

}  // namespace

// Character data up to the next markup, or up to the end of the buffer when
// the markup is further on.
std::optional<LecteurXml::Jeton> LecteurXml::texteBrut() {
  const char* d = tampon_.data();
  const std::size_t n = tampon_.size();
  const auto* chevron = static_cast<const char*>(std::memchr(d + pos_, '<', n - pos_));
  std::size_t fin = chevron ? static_cast<std::size_t>(chevron - d) : n;
  if (!chevron) {
    fin = coupure(tampon_, pos_, fin);
    // A reference cut by the end of the buffer waits for the next piece; it
    // can only begin among the last bytes.
    const std::size_t queue = fin - std::min(fin - pos_, referenceMax);
    const std::string_view fin_(d + queue, fin - queue);
    const std::size_t esperluette = fin_.rfind('&');
    if (esperluette != std::string_view::npos && fin_.find(';', esperluette) == std::string_view::npos)
      fin = queue + esperluette;
    if (fin == pos_) {
      if (!agrandir(pos_)) refuser("document inachevé");
      return std::nullopt;
    }
  }
  const std::string_view brut(d + pos_, fin - pos_);
  pos_ = fin;
  if (contient(brut, "&\r")) {
    decoder(brut, false, true, texteDecode_);
    texte_ = texteDecode_;
  } else {
    texte_ = brut;
  }
  return Jeton::texte;
}

// The content of a CDATA section, in pieces as it comes.
std::optional<LecteurXml::Jeton> LecteurXml::texteCdata() {
  const std::string_view reste(tampon_.data() + pos_, tampon_.size() - pos_);
  const std::size_t k = chercherFin(reste, "]]>");
  std::size_t fin;
  if (k != std::string_view::npos) {
    fin = pos_ + k;
  } else {
    fin = coupure(tampon_, pos_, tampon_.size() - std::min<std::size_t>(tampon_.size() - pos_, 2));
    if (fin == pos_) {
      if (!agrandir(pos_)) refuser("section CDATA inachevée");
      return std::nullopt;
    }
  }
  const std::string_view brut(tampon_.data() + pos_, fin - pos_);
  pos_ = k != std::string_view::npos ? fin + 3 : fin;
  if (k != std::string_view::npos) section_ = Section::aucune;
  if (brut.empty()) return std::nullopt;
  if (brut.find('\r') != std::string_view::npos) {
    decoder(brut, false, false, texteDecode_);
    texte_ = texteDecode_;
  } else {
    texte_ = brut;
  }
  return Jeton::texte;
}

LecteurXml::Jeton LecteurXml::suivant() {
  if (fini_) return Jeton::finDocument;
  if (finEnAttente_) {
    finEnAttente_ = false;
    return Jeton::fin;
  }
  if (videOuvert_ || depiler_) {
    if (depiler_) pile_.pop_back();
    videOuvert_ = depiler_ = false;
    if (pile_.empty()) mode_ = Mode::epilogue;
  }
  attributs_.clear();
  const auto besoin = [this] {
    if (tampon_.size() - pos_ > baliseMax) refuser("balise trop longue");
    if (!agrandir(pos_)) refuser("document inachevé");
  };
  for (;;) {
    if (section_ == Section::cdata) {
      if (const auto j = texteCdata()) return *j;
      continue;
    }
    if (section_ != Section::aucune) {
      if (!sauterSection() && !agrandir(pos_)) refuser("commentaire ou instruction inachevé");
      continue;
    }
    if (pos_ == tampon_.size() && !agrandir(pos_)) {
      if (mode_ != Mode::epilogue) refuser("document inachevé");
      fini_ = true;
      return Jeton::finDocument;
    }
    if (debutDocument_) {
      if (tampon_.size() - pos_ < 3 && agrandir(pos_)) continue;
      if (std::string_view(tampon_).substr(pos_).starts_with("\xEF\xBB\xBF")) pos_ += 3;
      debutDocument_ = false;
      continue;
    }
    if (tampon_[pos_] != '<') {
      if (mode_ == Mode::contenu) {
        if (const auto j = texteBrut()) return *j;
        continue;
      }
      while (pos_ < tampon_.size() && blanc(tampon_[pos_])) ++pos_;
      if (pos_ < tampon_.size() && tampon_[pos_] != '<') refuser("texte hors de l'élément racine");
      continue;
    }
    const std::string_view reste(tampon_.data() + pos_, tampon_.size() - pos_);
    if (reste.size() < 2) {
      besoin();
      continue;
    }
    if (reste[1] == '?') {
      section_ = Section::instruction;
      pos_ += 2;
      continue;
    }
    if (reste[1] == '!') {
      constexpr std::string_view commentaire = "<!--", cdata = "<![CDATA[";
      if (reste.starts_with(commentaire)) {
        section_ = Section::commentaire;
        pos_ += commentaire.size();
      } else if (reste.starts_with(cdata)) {
        if (mode_ != Mode::contenu) refuser("section CDATA hors de l'élément racine");
        section_ = Section::cdata;
        pos_ += cdata.size();
      } else if ((reste.size() < commentaire.size() && commentaire.starts_with(reste)) ||
                 (reste.size() < cdata.size() && cdata.starts_with(reste))) {
        besoin();
      } else {
        // A document type declaration, which could declare entities.
        refuser("déclaration refusée");
      }
      continue;
    }
    if (reste[1] == '/') {
      if (finBalise()) return Jeton::fin;
      besoin();
      continue;
    }
    if (debutBalise()) {
      if (surDebut_) surDebut_(attributs_.size());
      return Jeton::debut;
    }
    besoin();
  }
}

}  // namespace tessamuro
