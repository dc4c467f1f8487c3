// A pull reader of one XML document that arrives in pieces (a part inflated
// from an archive), built for files that may be hostile. It never holds the
// whole document: only the piece being read and the markup that straddles two
// pieces; a text of any length comes out as several consecutive text tokens.
// What it accepts is bounded so that no input costs more than linear time and
// a small, fixed memory: no document type declaration (so no entity can
// expand: OOXML parts never carry one), at most 256 nested elements, at most
// 1 MiB in one tag, unique attributes found by hashing rather than by pairs.
// It checks what makes a document well-formed (strict UTF-8 with only the
// characters XML allows, matching tags, quoted attributes, the five named
// entities and character references, one root) and throws ErreurXml
// otherwise. Namespaces are not resolved: names are compared as written, and
// nom() gives the part after the prefix.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessamuro {

// A document that is not well-formed, or that passes a bound of the reader;
// the message is French, for logs.
class ErreurXml : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LecteurXml {
 public:
  // Gives the next piece of the document, or an empty view at its end; a
  // piece need only stay valid until the next call.
  using Source = std::function<QByteArrayView()>;
  enum class Jeton { debut, fin, texte, finDocument };

  // `surDebut`, when given, is called at each start tag with its number of
  // attributes, before its token is returned: a caller may count what the
  // reading builds and stop it by throwing.
  explicit LecteurXml(Source source, std::function<void(std::size_t)> surDebut = {});

  // The next token; an empty element gives debut then fin. After finDocument
  // it keeps returning finDocument.
  Jeton suivant();

  // On debut and fin: the element's name without its prefix, in UTF-8.
  std::string_view nom() const { return nomLocal_; }
  // On debut and fin: the element's name as written ("w:p").
  std::string_view nomComplet() const { return nom_; }
  // On debut and fin: how many elements are open, this one included (1 for
  // the root).
  int profondeur() const { return static_cast<int>(pile_.size()) + (videOuvert_ ? 1 : 0); }

  // On debut: the value of the attribute of that name as written ("r:id"),
  // or, with parLocal, of the first whose name without prefix is `nom`;
  // references replaced. The view stays valid until the next token.
  std::optional<std::string_view> valeur(std::string_view nom, bool parLocal = false) const;
  std::optional<QString> attribut(std::string_view nom, bool parLocal = false) const;

  // On texte: this piece of text, references replaced and line ends
  // normalised; texte() as UTF-16.
  std::string_view octetsTexte() const { return texte_; }
  QString texte() const;

 private:
  struct Attribut {
    std::string_view nom;
    std::string_view brut;
    // With references or white space to normalise: where its value, once
    // decoded, lies in decodes_.
    bool decode = false;
    std::size_t debut = 0;
    std::size_t taille = 0;
  };
  enum class Mode { prologue, contenu, epilogue };
  enum class Section { aucune, commentaire, instruction, cdata };

  static std::string_view local(std::string_view nom);
  bool remplir();
  bool agrandir(std::size_t debut);
  bool debutBalise();
  bool finBalise();
  bool sauterSection();
  std::optional<Jeton> texteBrut();
  std::optional<Jeton> texteCdata();
  void verifierAttributs();

  Source source_;
  std::function<void(std::size_t)> surDebut_;
  std::string tampon_;
  std::size_t pos_ = 0;
  bool sourceEpuisee_ = false;
  bool debutDocument_ = true;
  Mode mode_ = Mode::prologue;
  Section section_ = Section::aucune;
  // Per open element, its name as written; an empty element is not pushed.
  std::vector<std::string> pile_;
  bool finEnAttente_ = false;  // an empty element's fin follows its debut
  bool videOuvert_ = false;    // an empty element's debut has been given
  bool depiler_ = false;       // the element of the last fin is to be closed
  std::string_view nom_;
  std::string_view nomLocal_;
  std::vector<Attribut> attributs_;
  std::string decodes_;
  std::vector<std::uint32_t> cases_;  // of the table that finds a repeated attribute
  std::string_view texte_;
  std::string texteDecode_;
  // UTF-8 validation across pieces: continuation bytes still expected, the
  // code point so far and the least one its length allows.
  int reste_ = 0;
  char32_t point_ = 0;
  char32_t minimum_ = 0;
  bool fini_ = false;
};

}  // namespace tessamuro
