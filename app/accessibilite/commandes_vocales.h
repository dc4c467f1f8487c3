// The grammar of the voice mode: a recognised phrase, French or English, made
// into one command. The phrase is first folded to its simple form (lower
// case, accents folded, everything but letters and digits as single blanks)
// and stripped of politeness; then an ordered list of rules made of regular
// expressions is tried over it and the first that matches decides. Only the
// write command reads the phrase as spoken, so that the text keeps its case
// and punctuation.
#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <utility>

namespace tessamuro {

enum class GenreCommande { aide, arreter, lireEcran, projets, retour, aller, ouvrir, choisir, ecrire, inconnue };

struct CommandeVocale {
  GenreCommande genre = GenreCommande::inconnue;
  // Empty when the kind needs none.
  QString argument;

  bool operator==(const CommandeVocale&) const = default;
  // "CommandeVocale(GenreCommande.aller, "guide")".
  QString texte() const;
};

size_t qHash(const CommandeVocale& commande, size_t graine = 0);

namespace commandes_vocales {

CommandeVocale comprendre(const QString& phrase);
// Lower case, accents folded, other characters as single blanks, trimmed.
QString formeSimple(const QString& texte);

// The expressions of the grammar, as written for the engine (named groups in
// the (?P<nom>…) form, which other engines read too); shown for checks
// against a second engine.
struct Motifs {
  QString politesse, articles, aide, arreter, lireEcran, projets, retour, nouveauProjet, ecrire, allerVerbe,
      ouvrirVerbe, choisirVerbe, motProjet, motControle, apres;
  // The destinations in the order they are tried, with the name each gives.
  QList<std::pair<QString, QString>> destinations;
};
const Motifs& motifs();

}  // namespace commandes_vocales

}  // namespace tessamuro
