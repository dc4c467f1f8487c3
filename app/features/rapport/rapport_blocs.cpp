#include "features/rapport/rapport_blocs.h"

#include "donnees/donnees_textes.h"
#include "moteur/analyse_textes.h"
#include "resultats/graphique_textes.h"
#include "systeme/markdown.h"

#include <algorithm>

namespace tessamuro::rapport_blocs {

namespace {

QString t(const AppLocalizations& m, const char* fr, const char* en) {
  return m.texte(QString::fromUtf8(fr), QString::fromUtf8(en));
}

ResultatObtenu calculDirect(const std::optional<Atelier>& atelier, const Recette& recette) {
  if (!atelier) return {};
  try {
    return {recette::calculer(*atelier, recette), false};
  } catch (const ErreurMoteur&) {
    return {};
  }
}

// One composition: the blocks so far and the two numbers, which run over the
// whole document.
class Compositeur {
 public:
  Compositeur(const AppLocalizations& m, const Composition& c) : m_(m), c_(c) {}

  RapportCompose composer() {
    const QStringList numeros = c_.rapport.numeros();
    for (qsizetype i = 0; i < c_.rapport.sections.size(); ++i) partie(c_.rapport.sections[i], numeros.value(i));
    fait_.document.titre = c_.nom;
    fait_.document.sousTitre = nomModele(m_, c_.rapport.modele) + QStringLiteral(" · ") + donnees_textes::dateLongue(m_, c_.date.date());
    return std::move(fait_);
  }

 private:
  void ajouter(Bloc b) { fait_.document.blocs.push_back(std::move(b)); }

  void partie(const SectionRapport& s, const QString& numero) {
    ajouter(BlocTitre{numero.isEmpty() ? s.titre : numero + QStringLiteral(". ") + s.titre, s.niveau + 1, s.id});
    for (const LigneOuTableau& l : markdown::paragraphesEtTableaux(s.texte)) {
      if (const auto* ligne = std::get_if<QString>(&l))
        ajouter(BlocTexte{*ligne, false});
      else
        ajouter(BlocTableau{QString(), std::get<TableauMd>(l).entetes, std::get<TableauMd>(l).lignes, QString(), false});
    }
    for (const QString& id : s.resultats) {
      const auto g = std::find_if(c_.gardes.cbegin(), c_.gardes.cend(), [&](const Garde& x) { return x.id == id; });
      if (g != c_.gardes.cend()) resultat(*g);
    }
    if (s.journal) journal();
  }

  void nonCalcule(const QString& id) {
    fait_.nonCalcules.insert(id);
    ajouter(BlocTexte{t(m_,
                        "Ce résultat ne peut plus être calculé : une de ses variables a été retirée ou n'a plus assez de "
                        "réponses.",
                        "This result can no longer be computed: one of its variables was removed or no longer has "
                        "enough responses."),
                      true});
  }

  void resultat(const Garde& g) {
    const ResultatObtenu obtenu = c_.tableau == nullptr ? ResultatObtenu{}
                                  : c_.source       ? c_.source(g.recette)
                                                    : calculDirect(c_.atelier, g.recette);
    if (obtenu.enCours) {
      fait_.enCours.insert(g.id);
      ajouter(BlocTexte{t(m_, "Calcul du résultat en cours…", "Computing the result…"), true});
      return;
    }
    if (!obtenu.resultat) return nonCalcule(g.id);
    const Resultat& r = *obtenu.resultat;
    const Tableau& tableau = *c_.tableau;
    const QString titre = g.reglages && g.reglages->titre ? *g.reglages->titre
                                                          : graphique_textes::titreResultat(m_, tableau, g.recette);
    if (!g.reglages) {
      if (const std::optional<QString> phrase = phraseResultat(m_, tableau, g.recette, r)) ajouter(BlocTexte{*phrase, false});
      const QString legende = t(m_, "Tableau ", "Table ") + QString::number(++tableaux_) + QStringLiteral(". ") + titre;
      ajouter(tableauResultat(m_, legende, graphique_textes::sourceResultat(m_, r, c_.nom), r, g.recette, tableau));
      return;
    }
    const std::vector<TypeGraphique> types = recette::typesPour(r);
    if (types.empty() || !c_.atelier) return nonCalcule(g.id);
    const TypeGraphique type =
        g.reglages->type && std::ranges::find(types, *g.reglages->type) != types.end() ? *g.reglages->type : types.front();
    std::optional<DonneesGraphique> donnees;
    try {
      donnees = recette::donneesPour(*c_.atelier, g.recette, r, type);
    } catch (const ErreurMoteur&) {
    }
    if (!donnees) return nonCalcule(g.id);
    const QString legende = QStringLiteral("Figure ") + QString::number(++figures_) + QStringLiteral(". ") + titre;
    // The caption carries the title: the drawing has none of its own.
    const Reglages sansTitre = g.reglages->avec({.titre = std::optional<QString>(QString())});
    ajouter(BlocFigure{legende, graphique_textes::dessinerResultat(m_, *donnees, c_.nom, g.recette, sansTitre, r, 450,
                                                                   tableau, type)});
  }

  void journal() {
    if (c_.journal.isEmpty()) {
      ajouter(BlocTexte{t(m_, "Aucun traitement inscrit.", "No operation recorded."), true});
      return;
    }
    std::vector<QStringList> lignes;
    for (auto it = c_.journal.crbegin(); it != c_.journal.crend(); ++it)
      lignes.push_back({phraseJournal(m_, *it, c_.tableau), donnees_textes::dateHeure(m_, it->date)});
    ajouter(BlocTableau{QString(), {t(m_, "Traitement", "Operation"), QStringLiteral("Date")}, std::move(lignes),
                        QString(), false});
  }

  const AppLocalizations& m_;
  const Composition& c_;
  RapportCompose fait_;
  int tableaux_ = 0;
  int figures_ = 0;
};

}  // namespace

RapportCompose composerRapport(const AppLocalizations& m, const Composition& composition) {
  return Compositeur(m, composition).composer();
}

QString nomModele(const AppLocalizations& m, const QString& modele) {
  if (modele == QLatin1String("memoire")) return t(m, "Mémoire ou thèse", "Dissertation or thesis");
  if (modele == QLatin1String("etude")) return t(m, "Rapport d'étude", "Study report");
  return t(m, "Plan libre", "Free outline");
}

TitresRapport titresRapport(const AppLocalizations& m) {
  return TitresRapport{QStringLiteral("Introduction"),
                       t(m, "Méthodologie", "Methodology"),
                       t(m, "Résultats", "Results"),
                       QStringLiteral("Discussion"),
                       QStringLiteral("Conclusion"),
                       t(m, "Résumé", "Summary"),
                       t(m, "Contexte", "Background"),
                       t(m, "Recommandations", "Recommendations"),
                       t(m, "Annexe : journal de méthode", "Appendix: method log")};
}

QString phraseJournal(const AppLocalizations& m, const ActionJournal& entree, const Tableau* tableau) {
  const QString& a = entree.action;
  const auto detail = [&](std::string_view cle) { return json_souple::enTexte(entree.detail, cle, QString()); };
  if (a == QLatin1String("projet_cree")) return t(m, "Création du projet", "Project created");
  if (a == QLatin1String("projet_renomme")) return t(m, "Projet renommé", "Project renamed");
  if (a == QLatin1String("questionnaire_publie"))
    return t(m, "Questionnaire publié (version ", "Questionnaire published (version ") + detail("version") + QLatin1Char(')');
  if (a == QLatin1String("entretiens_recus"))
    return t(m, "Entretiens reçus d'un autre appareil", "Interviews received from another device");
  if (a == QLatin1String("annulation")) return t(m, "Annulation de l'action n° ", "Undo of operation no. ") + detail("action");
  if (a == QLatin1String("resultat_garde"))
    return t(m, "Résultat gardé pour le rapport : ", "Result saved for the report: ") + detail("nom");
  if (a == QLatin1String("import") || a == QLatin1String("variable_ajoutee") || a == QLatin1String("mesure_choisie") ||
      a == QLatin1String("variable_corrigee"))
    return donnees_textes::phraseHistorique(m, entree, [tableau](const QString& id) {
      const Variable* v = tableau != nullptr ? tableau->variable(id) : nullptr;
      return v != nullptr ? atelier::nomVariable(*v) : id;
    });
  return t(m, "Autre traitement (", "Other operation (") + a + QLatin1Char(')');
}

}  // namespace tessamuro::rapport_blocs
