// The questionnaire as a Word document (.docx) that users edit and reformat:
// the texts of the printed form without corner marks, QR codes or page
// numbers. The package is three XML parts in a ZIP archive; every paragraph
// and run carries its own formatting (no styles part).
//
// Text from the questionnaire is escaped, and the characters XML cannot hold
// (control characters of imported labels) are dropped, so that the word
// processor never rejects the file.
#pragma once

#include "questionnaire/modele.h"
#include "questionnaire/sorties.h"
#include "questionnaire/types.h"
#include "systeme/couleurs.h"
#include "systeme/ecriture_word.h"

#include <QByteArray>
#include <QString>

namespace tessamuro::sortie_word {

// The bytes of the .docx archive.
QByteArray questionnaireEnWord(const Questionnaire& questionnaire, const InfosSortie& infos,
                               const LibellesSortie& libelles);

// The builders of the document's XML, each giving the text of one element.
// Spacing in twentieths of a point, sizes in half-points.
struct OptionsParagraphe {
  int apres = 80;
  int avant = 0;
  bool centre = false;
  bool garderAvecSuivant = false;
  bool souligne = false;
};
QString paragraphe(const QString& contenu, const OptionsParagraphe& options = {});

using ecriture_word::hexa;

struct OptionsRun {
  QString couleur = hexa(couleurs::papier::encre);
  bool gras = false;
  int taille = 21;
};
// Calibri; each line feed of the text becomes a w:br between two w:t.
QString run(const QString& texte, const OptionsRun& options = {});

QString cellule(const QString& contenu, int largeur);

}  // namespace tessamuro::sortie_word
