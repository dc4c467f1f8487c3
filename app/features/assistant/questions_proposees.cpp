/*
 * Builds a column of widgets from an assistant's proposal held as JSON. The constructor writes the
 * count, gathers the sections that are objects, then hands their questions one by one to
 * question(), with a number that runs on from one section to the next. question() turns one JSON
 * object into a card and adds a line only where the data gives it something to show. Nested values
 * and localized texts are read through sous() and texte(), which stand in a null value for a key
 * that is not found.
 */
#include "features/assistant/questions_proposees.h"

#include "design/carte.h"
#include "design/disposition.h"
#include "design/flux.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "questionnaire/questions_ia.h"
#include "questionnaire/types.h"

#include <QVBoxLayout>

namespace tessamuro {

namespace {

namespace js = json_souple;
using disposition::colonne;
using disposition::couche;

// Returns a reference to the value found or to one shared null value, so callers can test or pass
// on the result without a pointer check.
const Json& sous(const Json& objet, const char* cle) {
  static const Json rien;
  const Json* v = js::valeur(objet, cle);
  return v ? *v : rien;
}

// The locale is read at each call and the widgets receive a plain string, so cards already built
// do not follow a later change of language.
QString texte(const Json& objet, const char* cle) {
  return questions_ia::texteIa(sous(objet, cle), AppLocalizations::of().localeName());
}

TmTexte* ligne(const QString& t, TmTypo typo = TmTypo::corps, TmCouleur couleur = TmCouleur::onSurface) {
  return new TmTexte(t, typo, couleur);
}

TmEtiquette* etiquette(const QString& t, TmGenreEtiquette genre, const QString& icone = {}) {
  auto* e = new TmEtiquette(t, genre);
  if (!icone.isEmpty()) e->setIcone(icone);
  return e;
}

// One proposed question, numbered across the whole proposal.
TmCarte* question(const Json& q, int numero) {
  QWidget* col = colonne(TmEcart::serre);
  QVBoxLayout* l = couche(col);

  auto* etiquettes = new QWidget;
  auto* flux = new TmFlux(etiquettes, TmEcart::serre, TmEcart::serre);
  flux->addWidget(etiquette(QStringLiteral("Q") + QString::number(numero), TmGenreEtiquette::marque));
  // Kept in a variable because it serves twice: for the label here and for the wording of the
  // bounds further down. An empty type gives no label.
  const QString type = js::texte(q, "type");
  if (!type.isEmpty())
    flux->addWidget(
        etiquette(types::nomType(AppLocalizations::of(), type), TmGenreEtiquette::neutre, types::iconeType(type)));
  // Only the presence of a condition object counts; its content is not shown.
  if (sous(q, "condition").is_object())
    flux->addWidget(etiquette(texteIu("Posée selon une réponse précédente", "Asked depending on an earlier answer"),
                              TmGenreEtiquette::neutre, QStringLiteral("alt_route")));
  l->addWidget(etiquettes);

  if (const QString t = texte(q, "texte"); !t.trimmed().isEmpty()) l->addWidget(ligne(t, TmTypo::corpsFort));
  for (const char* cle : {"lignes", "reponses"}) {
    // The string_view makes this compare characters; comparing the two const char pointers would
    // compare addresses.
    const QString marque = cle == std::string_view("lignes") ? QStringLiteral("· ") : QStringLiteral("○ ");
    for (const Json& e : js::tableau(q, cle))
      if (e.is_object()) l->addWidget(ligne(marque + texte(e, "libelle"), TmTypo::corps, TmCouleur::onSurfaceVariant));
  }
  const bool echelle = type == QLatin1String("echelle");
  // A scale always tries to show its bounds, while another type does so only when it has a
  // "minimum" key.
  if (echelle || js::valeur(q, "minimum")) {
    // Both ends must read as numbers, or the line says nothing true.
    const QString min = questions_ia::nombre(sous(q, "minimum"));
    const QString max = questions_ia::nombre(sous(q, "maximum"));
    if (!min.isEmpty() && !max.isEmpty()) {
      const QString t = echelle ? texteIu("Échelle de %1 à %2", "Scale from %1 to %2")
                                : texteIu("Entre %1 et %2", "Between %1 and %2");
      // Passing both values in one call fills the markers in a single pass: 1 and 5 give "Scale
      // from 1 to 5".
      l->addWidget(ligne(t.arg(min, max), TmTypo::legende, TmCouleur::onSurfaceVariant));
    }
  }
  if (const QString c = texte(q, "consigne"); !c.trimmed().isEmpty())
    l->addWidget(ligne(texteIu("Consigne : ", "Instruction: ") + c, TmTypo::legende, TmCouleur::onSurfaceVariant));
  if (const QString n = texte(q, "note"); !n.trimmed().isEmpty())
    l->addWidget(ligne(texteIu("Note : ", "Note: ") + n, TmTypo::legende, TmCouleur::onSurfaceVariant));

  auto* carte = new TmCarte(col);
  carte->setObjectName(QStringLiteral("proposee-") + QString::number(numero));
  return carte;
}

}  // namespace

QuestionsProposees::QuestionsProposees(const Json& proposition, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("questions-proposees"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, TmEcart::petit, 0, 0);
  l->setSpacing(TmEcart::petit);
  const int n = questions_ia::nombreQuestions(proposition);
  l->addWidget(ligne(
      texteCompteIu(n, "1 question proposée.", " questions proposées.", "1 question proposed.", " questions proposed."),
      TmTypo::corpsFort, TmCouleur::primary));
  // Gathered before any widget is made, because the heading rule below depends on how many valid
  // sections there are in all.
  QList<const Json*> sections;
  for (const Json& s : js::tableau(proposition, "sections"))
    if (s.is_object()) sections.append(&s);
  int numero = 0;
  for (const Json* s : sections) {
    // The title of a lone section is left out, and a blank title gives no heading.
    if (const QString titre = texte(*s, "titre").trimmed(); sections.size() > 1 && !titre.isEmpty()) {
      auto* entete = ligne(titre, TmTypo::legendeLargeGrasse, TmCouleur::onSurfaceVariant);
      entete->setEntete(true);
      l->addWidget(entete);
    }
    // The number goes up only for entries that are objects, so a skipped entry leaves no gap:
    // sections of two and three questions give Q1 to Q2, then Q3 to Q5.
    for (const Json& q : js::tableau(*s, "questions"))
      if (q.is_object()) l->addWidget(question(q, ++numero));
  }
}

}  // namespace tessamuro
