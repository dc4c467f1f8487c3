#include "features/questionnaire/editeur_filtre.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/dialogue.h"
#include "design/entete.h"
#include "design/flux.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "questionnaire/types.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

QString premierCode(const Question* q) {
  return q && !q->reponses.empty() ? q->reponses.front().code : QString();
}

using editeur_page::ajouter;
using editeur_page::colonne;

}  // namespace

std::vector<QuestionPlacee> candidatsFiltre(const Questionnaire& questionnaire, const QString& questionId) {
  const auto placees = questionnaire.questionsPlacees();
  int numero = 0;
  for (const auto& p : placees)
    if (p.question->id == questionId) numero = p.numero;
  std::vector<QuestionPlacee> r;
  for (const auto& p : placees)
    if (p.numero < numero && types::estChoix(p.question->type)) r.push_back(p);
  return r;
}

void activerFiltre(EditeurEtat& etat, const QString& questionId, bool actif) {
  Question* q = questionParId(etat, questionId);
  if (!q) return;
  if (actif) {
    const auto candidats = candidatsFiltre(etat.questionnaire, questionId);
    if (candidats.empty()) return;
    const Question* filtre = candidats.back().question;
    q->condition = Condition{filtre->id, premierCode(filtre), true};
  } else {
    q->condition.reset();
  }
  etat.modifie();
}

void choisirQuestionFiltre(EditeurEtat& etat, const QString& questionId, const QString& filtreId) {
  Question* q = questionParId(etat, questionId);
  if (!q || !q->condition) return;
  q->condition->question = filtreId;
  q->condition->code = premierCode(questionParId(etat, filtreId));
  etat.modifie();
}

namespace {

// The earlier choice question the filter reads, among `candidats`.
TmSelecteur* selecteurQuestionFiltre(EditeurEtat& etat, const QString& questionId, const Condition& c,
                                     const std::vector<QuestionPlacee>& candidats) {
  const QString libelle = texteIu("Question filtre", "Filter question");
  auto* choix = new TmSelecteur(libelle);
  choix->setObjectName(QStringLiteral("filtre-question"));
  choix->setAide(libelle);
  choix->setLargeurVoulue(260);
  QList<TmOption> options;
  for (const auto& p : candidats)
    options << TmOption::de(p.question->id, QStringLiteral("Q%1 %2").arg(p.numero).arg(
                                                modele::lireTexte(p.question->texte, etat.langue).trimmed()));
  choix->setOptions(options);
  choix->setValeur(c.question);
  choix->setSurChangement(
      [&etat, questionId](const QVariant& v) { choisirQuestionFiltre(etat, questionId, v.toString()); });
  return choix;
}

// "is" or "is not".
TmSelecteur* selecteurComparaison(EditeurEtat& etat, const QString& questionId, const Condition& c) {
  auto* comparaison = new TmSelecteur(texteIu("Comparaison", "Comparison"));
  comparaison->setObjectName(QStringLiteral("filtre-comparaison"));
  comparaison->setLargeurVoulue(160);
  comparaison->setOptions({TmOption::de(true, texteIu("est", "is")), TmOption::de(false, texteIu("n'est pas", "is not"))});
  comparaison->setValeur(c.egal);
  comparaison->setSurChangement([&etat, questionId](const QVariant& v) {
    Question* q = questionParId(etat, questionId);
    if (!q || !q->condition) return;
    q->condition->egal = v.toBool();
    etat.modifie();
  });
  return comparaison;
}

// The answer of the filter question (`filtre`, none when it is gone) compared with.
TmSelecteur* selecteurReponseFiltre(EditeurEtat& etat, const QString& questionId, const Condition& c,
                                    const Question* filtre) {
  const QString libelle = texteIu("Réponse", "Answer");
  auto* reponse = new TmSelecteur(libelle);
  reponse->setObjectName(QStringLiteral("filtre-reponse-") + questionId + QLatin1Char('-') + c.question);
  reponse->setAide(libelle);
  reponse->setLargeurVoulue(240);
  QList<TmOption> codes;
  if (filtre)
    for (const auto& r : filtre->reponses) codes << TmOption::de(r.code, modele::lireTexte(r.libelle, etat.langue));
  reponse->setOptions(codes);
  reponse->setValeur(c.code);
  reponse->setSurChangement([&etat, questionId](const QVariant& v) {
    Question* q = questionParId(etat, questionId);
    if (!q || !q->condition) return;
    q->condition->code = v.toString();
    etat.modifie();
  });
  return reponse;
}

}  // namespace

QWidget* editeurFiltre(EditeurEtat& etat, const QString& questionId) {
  Question* q = questionParId(etat, questionId);
  if (!q) return nullptr;
  auto* bloc = colonne(TmEcart::petit);
  bloc->setObjectName(QStringLiteral("filtre-") + questionId);
  const auto candidats = candidatsFiltre(etat.questionnaire, questionId);
  auto* interrupteur = new TmInterrupteur(texteIu("Poser cette question seulement si une réponse précédente le demande",
                                                  "Ask this question only if an earlier answer calls for it"),
                                          q->condition.has_value());
  interrupteur->setObjectName(QStringLiteral("filtre-actif"));
  interrupteur->setSurChangement([&etat, questionId](bool v) { activerFiltre(etat, questionId, v); });
  ajouter(bloc, interrupteur);
  if (candidats.empty())
    ajouter(bloc, new TmTexte(texteIu("Aucune question à choix ne précède celle-ci : le filtre n'est pas possible.",
                                      "No choice question comes before this one: a filter is not possible."),
                              TmTypo::legende, TmCouleur::onSurfaceVariant));
  if (!q->condition) return bloc;

  const Condition c = *q->condition;
  const Question* filtre = nullptr;
  for (const auto& p : candidats)
    if (p.question->id == c.question) filtre = p.question;
  auto* ligne = new QWidget;
  auto* flux = new TmFlux(ligne, TmEcart::petit, TmEcart::petit);
  flux->setContentsMargins(0, 0, 0, 0);
  flux->addWidget(selecteurQuestionFiltre(etat, questionId, c, candidats));
  flux->addWidget(selecteurComparaison(etat, questionId, c));
  flux->addWidget(selecteurReponseFiltre(etat, questionId, c, filtre));
  ajouter(bloc, ligne);
  return bloc;
}

namespace {

// The current finding of that kind on that question, looked up again at the
// moment of the action: the one the card was built from may be stale.
std::optional<PointQualite> pointActuel(const EditeurEtat& etat, GenrePoint genre, const QString& questionId) {
  for (const auto& p : etat.points)
    if (p.genre == genre && p.question && p.question->id == questionId) return p;
  return std::nullopt;
}

}  // namespace

QWidget* cartePoint(EditeurEtat& etat, const PointQualite& point, std::function<void(const QString&)> voirQuestion) {
  const AppLocalizations& m = AppLocalizations::of();
  const auto [titre, texte] = types::textesDuPoint(m, point);
  auto* bloc = colonne(TmEcart::serre);
  const QString questionId = point.question ? point.question->id : QString();
  const GenrePoint genre = point.genre;
  bloc->setObjectName(QStringLiteral("point-") + questionId + QLatin1Char('-') + controles::nomGenrePoint(genre));
  auto* alerte = new TmAlerte(texte, TmGenreAlerte::avertissement);
  alerte->setTitre(titre);
  ajouter(bloc, alerte);
  auto* boutons = new QWidget;
  auto* flux = new TmFlux(boutons, TmEcart::petit, TmEcart::petit);
  flux->setContentsMargins(0, 0, 0, 0);
  if (etat.peutCorriger(point)) {
    auto* corriger = new TmBouton(texteIu("Corriger", "Fix"), TmGenreBouton::principal);
    corriger->setIcone(QStringLiteral("auto_fix_high"));
    corriger->setObjectName(QStringLiteral("corriger-") + questionId + QLatin1Char('-') + controles::nomGenrePoint(genre));
    corriger->setAction([&etat, genre, questionId] {
      if (auto p = pointActuel(etat, genre, questionId)) etat.corrigerPoint(*p);
    });
    flux->addWidget(corriger);
  }
  if (voirQuestion) {
    auto* voir = new TmBouton(texteIu("Voir la question", "View the question"), TmGenreBouton::secondaire);
    voir->setObjectName(QStringLiteral("voir-") + questionId);
    voir->setAction([voirQuestion, questionId] { voirQuestion(questionId); });
    flux->addWidget(voir);
  }
  auto* ignorer = new TmBouton(texteIu("Ignorer", "Ignore"), TmGenreBouton::discret);
  ignorer->setObjectName(QStringLiteral("ignorer-") + questionId + QLatin1Char('-') + controles::nomGenrePoint(genre));
  ignorer->setAction([&etat, genre, questionId] {
    if (auto p = pointActuel(etat, genre, questionId)) etat.ignorer(*p);
  });
  flux->addWidget(ignorer);
  ajouter(bloc, boutons);
  return bloc;
}

ListePoints::ListePoints(EditeurEtat& etat, std::function<void(const QString&)> voirQuestion, QWidget* parent)
    : VueEditeur(etat, parent), voirQuestion_(std::move(voirQuestion)) {
  reconstruire();
}

QWidget* ListePoints::construire() {
  EditeurEtat& e = etat();
  auto* bloc = colonne(TmEcart::normal);
  auto* entete = new QWidget;
  auto* le = new QHBoxLayout(entete);
  le->setContentsMargins(0, 0, 0, 0);
  le->setSpacing(TmEcart::petit);
  le->addWidget(
      new TmTexte(texteIu("Contrôles de qualité", "Quality checks"), TmTypo::corpsFort, TmCouleur::onSurface));
  const int n = int(e.points.size());
  if (n > 0) {
    auto* compte = new TmEtiquette(n == 1 ? QStringLiteral("1 point") : QStringLiteral("%1 points").arg(n),
                                   TmGenreEtiquette::avertissement);
    compte->setIcone(QStringLiteral("warning_amber"));
    compte->setObjectName(QStringLiteral("nombre-points"));
    le->addWidget(compte);
  }
  le->addStretch(1);
  ajouter(bloc, entete);
  int corrigeables = 0;
  for (const auto& p : e.points)
    if (e.peutCorriger(p)) ++corrigeables;
  if (corrigeables > 1) {
    auto* tout =
        new TmBouton(texteIu("Corriger les %1 points possibles", "Fix the %1 fixable points").arg(corrigeables),
                     TmGenreBouton::secondaire);
    tout->setIcone(QStringLiteral("auto_fix_high"));
    tout->setObjectName(QStringLiteral("corriger-tout"));
    tout->setAction([&e] { e.corrigerTout(); });
    auto* rangee = new QWidget;
    auto* lr = new QHBoxLayout(rangee);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->addWidget(tout);
    lr->addStretch(1);
    ajouter(bloc, rangee);
  }
  if (n == 0) {
    auto* rangee = new QWidget;
    auto* lr = new QHBoxLayout(rangee);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->setSpacing(TmEcart::petit);
    lr->addWidget(new TmIcone(QStringLiteral("check_circle"), 20, TmCouleur::succes));
    lr->addWidget(
        new TmTexte(texteIu("Aucun point à vérifier.", "Nothing to check."), TmTypo::corps, TmCouleur::onSurface), 1);
    ajouter(bloc, rangee);
  }
  for (const auto& p : e.points) {
    auto voir = voirQuestion_;
    if (!voir)
      voir = [&e](const QString& id) {
        if (Question* q = questionParId(e, id)) e.ouvrir(*q);
      };
    ajouter(bloc, cartePoint(e, p, voir));
  }
  ajouter(bloc, new TmTexte(texteIu("Le logiciel signale, vous décidez. Vous pouvez ignorer un point.",
                                    "The software flags, you decide. You can ignore a point."),
                            TmTypo::legende, TmCouleur::onSurfaceVariant));
  static_cast<QVBoxLayout*>(bloc->layout())->addStretch(1);
  return bloc;
}

PointsPage::PointsPage(EditeurEtat& etat, std::function<void(const QString&)> voirQuestion,
                       std::function<void()> fermer, QWidget* parent)
    : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  auto* barre = new TmBarreHaute(texteIu("Contrôles de qualité", "Quality checks"));
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), texteIu("Retour", "Back"));
  retour->setAction(std::move(fermer));
  barre->setDebut(retour);
  l->addWidget(barre);
  auto* defilement = new QScrollArea;
  defilement->setWidgetResizable(true);
  defilement->setFrameShape(QFrame::NoFrame);
  auto* interieur = new QWidget;
  auto* li = new QVBoxLayout(interieur);
  li->setContentsMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal);
  li->addWidget(new ListePoints(etat, std::move(voirQuestion)));
  defilement->setWidget(interieur);
  l->addWidget(defilement, 1);
}

QString banque_page::texte(const Question& question, const QString& langue) {
  const QString t = modele::lireTexte(question.texte, langue).trimmed();
  return t.isEmpty() ? texteIu("Question sans texte", "Question without text") : t;
}

QString banque_page::detail(const Question& question) {
  QString d = types::nomType(AppLocalizations::of(), question.type);
  if (!question.aDesReponses()) return d;
  const qsizetype n = qsizetype(question.reponses.size());
  QString compte;
  if (n == 0) compte = texteIu("sans réponse proposée", "no suggested answer");
  else if (n == 1) compte = texteIu("1 réponse proposée", "1 suggested answer");
  else compte = QString::number(n) + texteIu(" réponses proposées", " suggested answers");
  return d + QStringLiteral(" · ") + compte;
}

QWidget* banque_page::ligne(const Question& question, const QString& langue) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);
  l->addWidget(new TmIcone(types::iconeType(question.type), 22, TmCouleur::onSurfaceVariant), 0, Qt::AlignTop);
  auto* textes = colonne(TmEcart::minime);
  ajouter(textes, new TmTexte(texte(question, langue), TmTypo::corpsFort, TmCouleur::onSurface));
  ajouter(textes, new TmTexte(detail(question), TmTypo::legende, TmCouleur::onSurfaceVariant));
  l->addWidget(textes, 1);
  return w;
}

const Question* banque_page::choisirDansLaBanque(QWidget* contexte, EditeurEtat& etat) {
  QList<QuestionBanque> entrees;
  try {
    entrees = etat.banque.lire();
  } catch (const ErreurQuestionnaire&) {
    // A bank that cannot be read offers nothing rather than stopping the editor.
  }
  auto* contenu = colonne(TmEcart::petit);
  auto* dialogue = new TmDialogue(texteIu("Ajouter depuis la banque", "Add from the bank"), contenu,
                                  contexte ? contexte->window() : nullptr);
  dialogue->setObjectName(QStringLiteral("dialogue-banque"));
  std::optional<Question> choisie;
  if (entrees.isEmpty())
    ajouter(contenu, new TmTexte(texteIu("Dans l'éditeur du questionnaire, ajoutez une question à la banque : elle "
                                         "servira dans vos autres projets.",
                                         "In the questionnaire editor, add a question to the bank: it will serve in "
                                         "your other projects."),
                                 TmTypo::corps, TmCouleur::onSurface));
  for (qsizetype i = 0; i < entrees.size(); ++i) {
    const Question q = entrees[i].question;
    auto* carte = new TmCarte(ligne(q, etat.langue));
    carte->setObjectName(QStringLiteral("banque-%1").arg(i));
    carte->setNom(texte(q, etat.langue));
    carte->setAction([dialogue, &choisie, q] {
      choisie = q;
      dialogue->accept();
    });
    ajouter(contenu, carte);
  }
  auto* fermer = new TmBouton(texteIu("Fermer", "Close"), TmGenreBouton::discret);
  fermer->setAction([dialogue] { dialogue->reject(); });
  dialogue->setActions({fermer});
  dialogue->exec();
  delete dialogue;
  if (!choisie) return nullptr;
  return etat.insererDepuisBanque(*choisie);
}

}  // namespace tessamuro
