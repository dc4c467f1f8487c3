// A sample AI answer in the Markdown dialect, long enough to run over several
// pages, for the tests of the Markdown writers and their references.
#pragma once

#include <QString>

namespace tessamuro::exemples {

// The answer with `paragraphes` paragraphs of prose at its end.
inline QString reponseMarkdown(int paragraphes = 24) {
  QString t = QStringLiteral(
      "# Synthèse de l'enquête\n"
      "\n"
      "L'enquête a touché **1 240 ménages** dans *quatre régions* ; le fichier `menages.tessamuro` en garde les "
      "réponses.\n"
      "\n"
      "## Étapes de l'analyse\n"
      "\n"
      "1. Nettoyer les réponses incomplètes\n"
      "2. Pondérer selon le recensement\n"
      "3. Croiser l'accès à l'eau avec la région\n"
      "\n"
      "Puis, pour les résultats :\n"
      "\n"
      "1. Décrire les écarts entre régions\n"
      "2. Proposer des pistes d'action\n"
      "\n"
      "- Une liste à puces\n"
      "- avec deux éléments\n"
      "\n"
      "> Les chiffres restent à confirmer par une seconde vague.\n"
      "\n"
      "### Résultats par région\n"
      "\n"
      "| Région | Ménages | Accès à l'eau |\n"
      "|---|---|---|\n"
      "| Nord | 1 234 | 45 (12,3 %) |\n"
      "| Sud | 310 | 12,5 % |\n"
      "| Est | abc | -3 |\n"
      "\n"
      "#### Calcul\n"
      "\n"
      "```\n"
      "poids = population / echantillon\n"
      "total = somme(poids)\n"
      "part = effectif / total\n"
      "```\n"
      "\n");
  for (int i = 1; i <= paragraphes; ++i)
    t += QStringLiteral("Paragraphe %1 de la réponse. Les ménages du nord déclarent plus souvent un accès régulier à "
                        "l'eau potable que ceux du sud, où la saison sèche allonge les trajets jusqu'au point d'eau "
                        "le plus proche ; l'écart reste net après pondération.\n\n")
             .arg(i);
  return t;
}

}  // namespace tessamuro::exemples
