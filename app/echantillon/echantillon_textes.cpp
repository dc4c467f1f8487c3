/*
 * Gives each technique its French and English wording through texteIu. The switch has no default,
 * so a compiler that warns about unhandled enumerators can point to a technique added without a
 * label.
 */
#include "echantillon/echantillon_textes.h"

#include "l10n/texte_iu.h"

namespace tessamuro::echantillon_textes {

QString nomTechnique(Technique technique) {
  switch (technique) {
    case Technique::aleatoireSimple: return texteIu("Aléatoire simple", "Simple random");
    case Technique::systematique: return texteIu("Systématique", "Systematic");
    case Technique::stratifie: return texteIu("Stratifié", "Stratified");
    case Technique::grappes: return texteIu("Par grappes", "Cluster");
    case Technique::plusieursDegres: return texteIu("À plusieurs degrés", "Multi-stage");
    case Technique::quotas: return texteIu("Par quotas", "Quota");
    case Technique::bouleDeNeige: return texteIu("Boule de neige", "Snowball");
    case Technique::convenance: return texteIu("De convenance", "Convenience");
    case Technique::choixRaisonne: return texteIu("Choix raisonné", "Purposive");
    case Technique::volontaires: return texteIu("Volontaires", "Volunteers");
    case Technique::itineraires: return texteIu("Par itinéraires", "Random route");
  }
  // Reached when the value matches no case; the caller then gets an empty name.
  return {};
}

}  // namespace tessamuro::echantillon_textes
