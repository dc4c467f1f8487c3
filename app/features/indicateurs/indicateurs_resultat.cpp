// The result card of an indicator and the controls the tabs share.
#include "design/carte.h"
#include "design/disposition.h"
#include "design/texte.h"
#include "features/analyse/analyse_vue.h"
#include "features/indicateurs/indicateurs_commun.h"
#include "features/indicateurs/indicateurs_page.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "moteur/analyse_textes.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace tessamuro::indicateurs_commun {

namespace {

// Gives none both when the key is absent and when its value is not a number, JSON null included,
// so the callers choose the fallback: 0 for a total, 0.95 for a level, an empty text for a score.
std::optional<double> nombreDe(const Json& objet, std::string_view cle) {
  const Json* v = json_souple::valeur(objet, cle);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

// The score of an NPS, the rate of the others.
QString valeur(const Json& resultat, Indicateur indicateur) {
  // An NPS is unwrapped here because ecrireScore takes a plain double; without a score the text is
  // empty.
  if (indicateur == Indicateur::nps) {
    const std::optional<double> s = nombreDe(resultat, "score");
    return s ? indicateurs_page::ecrireScore(m(), *s) : QString();
  }
  // The optional goes on as it is, so a missing rate is left to pct to write.
  return analyse_textes::pct(m(), nombreDe(resultat, "taux"));
}

// Writes both bounds the way valeur writes the figure itself, so the two read alike on the card:
// NPS bounds of −12.6 and 35.4 give "de −13 à +35". Fewer than two entries, or a bound that is not
// a number, give an empty text.
QString intervalle(const Json& resultat, Indicateur indicateur) {
  const Json& i = json_souple::tableau(resultat, "intervalle");
  // The size is tested first: the short-circuit keeps entries 0 and 1 from being read when they do
  // not exist.
  if (i.size() < 2 || !i[0].is_number() || !i[1].is_number()) return {};
  const auto borne = [&](const Json& x) {
    return indicateur == Indicateur::nps ? indicateurs_page::ecrireScore(m(), x.get<double>())
                                         : analyse_textes::pct(m(), x.get<double>());
  };
  // Both bounds are filled by one arg call, so a per cent sign inside the first is not searched
  // for a placeholder when the second goes in.
  return texteIu("de %1 à %2", "%1 to %2").arg(borne(i[0]), borne(i[1]));
}

QString phrase(const Json& e, Indicateur indicateur, std::optional<double> seuil) {
  // JSON numbers are read as doubles, hence the rounding back to a whole count. A missing total
  // becomes 0, which part must catch before it divides.
  const qint64 total = std::llround(nombreDe(e, "total").value_or(0));
  const auto compte = [&](std::string_view cle) { return analyse_textes::entier(m(), nombreDe(e, cle)); };
  const auto part = [&](std::string_view cle) {
    const std::optional<double> n = nombreDe(e, cle);
    // With 45 promoters out of 120, pct receives 37.5. A total of 0 or a missing count leaves the
    // share empty instead of dividing by zero.
    return total > 0 && n ? analyse_textes::pct(m(), *n * 100 / double(total)) : QString();
  };
  switch (indicateur) {
    case Indicateur::nps:
      return m().indicNpsPhrase(compte("promoteurs"), part("promoteurs"), compte("passifs"), part("passifs"),
                                compte("detracteurs"), part("detracteurs"), total);
    case Indicateur::satisfaction:
    case Indicateur::effort:
      // The two halves are filled separately before being joined. The second has its own %1, for
      // the mean, which the first arg call would fill with the count if the strings were joined
      // beforehand.
      return texteIu("%1 personnes sur %2 donnent la note %3", "%1 people out of %2 give a rating of %3")
                 .arg(compte("favorables"), QString::number(total), analyse_textes::nb(m(), seuil, 0)) +
             (indicateur == Indicateur::satisfaction
                  ? texteIu(" ou plus. Note moyenne : %1.", " or more. Mean rating: %1.")
                  : texteIu(" ou moins. Note moyenne : %1.", " or less. Mean rating: %1."))
                 .arg(analyse_textes::nb(m(), nombreDe(e, "moyenne"), 2));
    case Indicateur::prevalence:
      return texteIu("%1 cas sur %2.", "%1 cases out of %2.")
          .arg(compte("favorables"),
               texteCompteIu(total, "1 personne", " personnes", "1 person", " people"));
  }
  // Reached only for a value that none of the cases names.
  return {};
}

QString noteIntervalle(const Json& contenu, const QString& texteIntervalle) {
  // The level is held as a fraction: 0.95 is written as 95, and 0.95 also stands in when the
  // result carries none.
  const QString niveau = analyse_textes::entier(m(), nombreDe(contenu, "niveau").value_or(0.95) * 100);
  QString t = texteIu("Intervalle de confiance à %1 % : %2.", "%1% confidence interval: %2.").arg(niveau, texteIntervalle);
  // Level and missing answers come from the contents of the whole result, whereas the interval
  // passed in was read from its overall group.
  const qint64 manquants = std::llround(nombreDe(contenu, "manquants").value_or(0));
  t += QLatin1Char(' ');
  if (manquants == 0)
    t += texteIu("Aucune non-réponse.", "No missing answers.");
  else
    t += texteCompteIu(manquants, "1 non-réponse, comptée à part.", " non-réponses, comptées à part.",
                       "1 missing answer, counted separately.", " missing answers, counted separately.");
  return t;
}

// The label is created without a parent: the caller has to add it to a layout, which gives it its
// owner.
TmTexte* texte(const QString& t, TmTypo typo, TmCouleur couleur, const char* nom) {
  auto* x = new TmTexte(t, typo, couleur);
  x->setObjectName(QString::fromLatin1(nom));
  return x;
}

}  // namespace

TmSelecteur* selecteur(const QString& libelle, const QList<TmOption>& options, const QVariant& valeur,
                       const QString& nom, std::function<void(const QVariant&)> surChangement) {
  // The callback is attached last, so setting the options and the starting value cannot reach
  // surChangement. That matters because the page's choices rebuild it, and a rebuild creates
  // selectors again.
  auto* s = new TmSelecteur(libelle);
  s->setObjectName(nom);
  s->setLibelleAuDessus(true);
  s->setAide(texteIu("Choisir", "Choose"));
  s->setOptions(options);
  s->setValeur(valeur);
  s->setSurChangement(std::move(surChangement));
  return s;
}

QWidget* cote(QWidget* a, QWidget* b, bool large) {
  auto* w = new QWidget;
  // The cast gives both branches of the conditional the common type QBoxLayout. Equal stretches
  // then share the row, or the column on a narrow page, evenly between a and b.
  QBoxLayout* l = large ? static_cast<QBoxLayout*>(new QHBoxLayout(w)) : new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(12);
  l->addWidget(a, 1);
  l->addWidget(b, 1);
  return w;
}

QWidget* chiffreCle(const QString& valeur, const QString& legende) {
  auto* w = disposition::colonne(2);
  // The cast is unchecked: it holds as long as disposition::colonne installs a QVBoxLayout.
  auto* v = static_cast<QVBoxLayout*>(w->layout());
  v->addWidget(texte(valeur, TmTypo::grandTitre, TmCouleur::onSurface, "valeur"));
  v->addWidget(texte(legende, TmTypo::legende, TmCouleur::onSurfaceVariant, "legendeValeur"));
  return w;
}

QWidget* carteResultat(const ResultatIndicateur& r, Indicateur indicateur, std::optional<double> seuil,
                       const QString& nomDetail, bool large) {
  // Converts by number, so Indicateur must give its values the same ranks as the tabs: nps 0,
  // satisfaction 1, effort 2, prevalence 3. A value inserted in one enum and not the other would
  // put the wrong name on the card.
  const QString nomIndicateur = indicateurs_page::nomOnglet(OngletIndicateurs(static_cast<int>(indicateur)));
  auto* corps = disposition::colonne(12);
  auto* v = static_cast<QVBoxLayout*>(corps->layout());
  const Json& e = r.ensemble();
  v->addWidget(chiffreCle(valeur(e, indicateur), nomIndicateur));
  v->addWidget(texte(phrase(e, indicateur, seuil), TmTypo::corps, TmCouleur::onSurface, "phraseIndicateur"));
  v->addWidget(texte(noteIntervalle(r.contenu, intervalle(e, indicateur)), TmTypo::legende,
                     TmCouleur::onSurfaceVariant, "noteIntervalle"));

  // Without group labels no breakdown was asked, and the card ends with the interval note.
  if (!r.libelles.isEmpty()) {
    v->addWidget(texte(texteIu("Détail par : %1", "Breakdown by: %1").arg(nomDetail), TmTypo::sousTitre,
                       TmCouleur::onSurface, "titreDetail"));
    // Narrower than the analysis tables, so that the four columns hold in the page's column.
    std::vector<TmColonne> colonnes{{texteIu("Groupe", "Group"), false, 200},
                                    {texteIu("Réponses", "Answers"), true, 120},
                                    {nomIndicateur, true, 120}};
    // The row builder below adds its fourth cell under the same condition; the two must change
    // together or cells and columns no longer match.
    if (large) colonnes.push_back({texteIu("Intervalle de confiance", "Confidence interval"), true, 180});
    const QStringList libelles = r.libelles;
    // The result is captured by value, so the builder stays valid if the table calls it after this
    // function has returned and the caller's result is gone.
    auto cellules = [r, indicateur, large](int i) {
      std::vector<TmCase> ligne{{r.libelles.at(i)}};
      // A label with no group in the result keeps its row: 0 answers, a muted "Aucune réponse"
      // instead of a bold figure, and an empty interval on a wide page.
      const Json* g = r.groupe(i);
      ligne.push_back({g ? analyse_textes::entier(m(), nombreDe(*g, "total")) : QStringLiteral("0")});
      TmCase val{g ? valeur(*g, indicateur) : texteIu("Aucune réponse", "No answer")};
      val.gras = g != nullptr;
      val.discret = g == nullptr;
      ligne.push_back(val);
      if (large) {
        TmCase ic{g ? intervalle(*g, indicateur) : QString()};
        ic.discret = true;
        ligne.push_back(ic);
      }
      return ligne;
    };
    auto* tableau = AnalyseVue::_tableauLarge(std::move(colonnes), std::move(cellules), int(libelles.size()));
    tableau->setObjectName(QStringLiteral("tableauDetail"));
    v->addWidget(tableau);
    v->addWidget(texte(texteIu("Un groupe de moins de 30 réponses donne un indicateur peu précis : regardez son "
                               "intervalle de confiance.",
                               "A group of fewer than 30 answers gives an imprecise indicator: look at its confidence "
                               "interval."),
                       TmTypo::legende, TmCouleur::onSurfaceVariant, "noteDetail"));
  }
  auto* carte = new TmCarte(corps);
  carte->setObjectName(QStringLiteral("resultatIndicateur"));
  return carte;
}

}  // namespace tessamuro::indicateurs_commun
