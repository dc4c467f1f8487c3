/*
 * Converts a stored answer into the state of a correction dialog, then that state back into a
 * stored JSON value. depart fills a Saisie, Corps shows the control for the question's kind and
 * writes each change straight into the same Saisie, and valider reads it when the save button is
 * pressed. demander keeps the question and the Saisie in its coroutine frame while the dialog is
 * open; the widget and the save action only refer to them. depart, Corps and valider branch on the
 * same kinds, so a change in one must be matched in the others.
 */
#include "features/collecte/correction_dialogue.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_collecte.h"
#include "design/dialogue.h"
#include "design/disposition.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/collecte/saisie_page.h"
#include "l10n/texte_iu.h"
#include "systeme/json_souple.h"

#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace tessamuro::correction {

namespace {

bool estGenre(const Question& q, const char* genre) { return q.type == QLatin1String(genre); }

// A scale with proposed answers behaves as a single choice and stores a code as text; without them
// it stores a whole number. valider therefore has to make this test before the plain "echelle"
// one.
bool parListe(const Question& q) {
  return estGenre(q, "choix_unique") || (estGenre(q, "echelle") && !q.reponses.empty());
}

QString libelleDe(const ReponseProposee& r) { return modele::lireTexte(r.libelle, r.libelle.premiereLangue()); }

// The stored value of a choice as its code, whatever JSON type holds it.
std::optional<QString> texteDe(const Json& valeur) {
  // Null and containers have no code: a single choice then starts unselected, and such an element
  // of a multiple answer is skipped.
  if (valeur.is_null() || valeur.is_array() || valeur.is_object()) return std::nullopt;
  return json_souple::enTexte(valeur);
}

}  // namespace

// Kinds without a branch of their own in valider (the texts, "date" and "heure") share its last
// path, which stores the trimmed text. A kind added here without a branch would be stored that way
// too.
bool corrigeable(const QString& genre) {
  static const QStringList genres{"texte_court", "texte_long", "nombre",         "date",
                                  "heure",       "choix_unique", "choix_multiple", "echelle"};
  return genres.contains(genre);
}

// Both bounds are included, but the list stops at TmEchelle::boutonsMax points. Bounds 1 and 5
// give "1" to "5" when that limit allows five; a start above the end gives an empty list.
QStringList pointsEchelle(const Question& question) {
  // The same points as the entry screen's scale: one rule for both.
  const auto [debut, fin] = question.bornesEchelle();
  QStringList points;
  for (qint64 p = debut; p <= fin && points.size() < TmEchelle::boutonsMax; ++p) points << QString::number(p);
  return points;
}

Saisie depart(const Question& question, const QString& reponse, const Json& valeur) {
  Saisie s;
  if (estGenre(question, "choix_multiple")) {
    // Anything but an array leaves every row unticked.
    if (valeur.is_array())
      for (const Json& v : valeur)
        if (auto code = texteDe(v)) s.coches << *code;
  } else if (parListe(question) || estGenre(question, "echelle")) {
    s.choix = texteDe(valeur);
  } else {
    // The field starts from the readable answer, not from the JSON value, which this branch
    // ignores.
    s.champ = reponse;
  }
  return s;
}

// Only "nombre" can return an error; the other kinds always give a value, null when nothing was
// chosen or typed, except that a multiple choice with no tick gives an empty array.
std::expected<Json, QString> valider(const Question& question, const Saisie& saisie) {
  if (parListe(question)) return saisie.choix ? Json(json_souple::utf8(*saisie.choix)) : Json();
  if (estGenre(question, "echelle")) {
    if (!saisie.choix) return Json();
    bool ok = false;
    const qint64 point = saisie.choix->toLongLong(&ok);
    return ok ? Json(point) : Json();
  }
  if (estGenre(question, "choix_multiple")) {
    // In the order of the proposed answers; a stored code the question no
    // longer proposes stays, after them, so an untouched answer is kept.
    Json codes = Json::array();
    // removeAll both tests and consumes a code, so a proposed code ticked twice is written once
    // and what remains is unknown to the question. With a, b, c proposed and x, b, a ticked, the
    // result is a, b, x.
    QStringList restants = saisie.coches;
    for (const ReponseProposee& r : question.reponses)
      if (restants.removeAll(r.code) > 0) codes.push_back(json_souple::utf8(r.code));
    for (const QString& code : restants) codes.push_back(json_souple::utf8(code));
    return codes;
  }
  const QString texte = saisie.champ.trimmed();
  if (estGenre(question, "nombre")) {
    if (texte.isEmpty()) return Json();
    const std::optional<Json> lu = saisie::lireNombre(texte);
    if (!lu) return std::unexpected(texteIu("Écrivez un nombre.", "Enter a number."));
    // The limits are inclusive and each one is optional: with a minimum of 0 and no maximum, 0
    // passes and -1 is refused.
    const double v = lu->get<double>();
    if ((question.minimum && v < *question.minimum) || (question.maximum && v > *question.maximum))
      return std::unexpected(texteIu("Ce nombre est en dehors des valeurs permises par la question.",
                                     "This number is outside the values allowed by the question."));
    // An integer is returned as it was read rather than from v, since a double cannot hold every
    // large integer exactly.
    return lu->is_number_integer() ? *lu : json_souple::nombre(v);
  }
  return texte.isEmpty() ? Json() : Json(json_souple::utf8(texte));
}

namespace {

// The dialog's body: the question, the control of its kind and the note.
class Corps : public QWidget {
 public:
  // Keeps references to both arguments, so they must outlive the widget's use. The control built
  // here depends on the kind, and coches_ or champ_ stays null when its kind is not the one shown.
  Corps(const Question& q, Saisie& saisie) : q_(q), saisie_(saisie) {
    auto* c = new QVBoxLayout(this);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(TmEcart::moyen);
    const QString langue = q.texte.premiereLangue();
    auto* texte = new TmTexte(modele::lireTexte(q.texte, langue), TmTypo::corpsFort, TmCouleur::onSurface);
    texte->setObjectName(QStringLiteral("question"));
    c->addWidget(texte);
    if (parListe(q) || estGenre(q, "echelle")) {
      auto* liste = new TmSelecteur(texteIu("Réponse", "Answer"));
      liste->setObjectName(QStringLiteral("reponse"));
      QList<TmOption> options;
      if (parListe(q)) {
        for (const ReponseProposee& r : q.reponses) options << TmOption::de(r.code, libelleDe(r));
      } else {
        for (const QString& p : pointsEchelle(q)) options << TmOption::de(p, p);
      }
      liste->setOptions(options);
      if (saisie_.choix) liste->setValeur(*saisie_.choix);
      // The choice goes to the shared state first, for valider, then to the selector so that it
      // shows it.
      liste->setSurChangement([this, liste](const QVariant& v) {
        saisie_.choix = v.toString();
        liste->setValeur(v);
      });
      c->addWidget(liste);
    } else if (estGenre(q, "choix_multiple")) {
      coches_ = disposition::colonne(TmEcart::serre);
      coches_->setObjectName(QStringLiteral("coches"));
      c->addWidget(coches_);
      cocher();
    } else {
      controleur_ = new TmControleurTexte(saisie_.champ, this);
      champ_ = new TmChamp(texteIu("Réponse", "Answer"), controleur_);
      champ_->setObjectName(QStringLiteral("champ"));
      champ_->setLibelleAuDessus(true);
      champ_->setAutofocus(true);
      champ_->setLignes(estGenre(q, "texte_long") ? 4 : 1);
      champ_->setNombre(estGenre(q, "nombre"));
      champ_->setSurChangement([this](const QString& t) { saisie_.champ = t; });
      c->addWidget(champ_);
    }
    auto* note = new TmTexte(
        texteIu("La correction est notée au journal de méthode et peut être annulée dans l'historique des "
                "modifications.",
                "The correction is recorded in the method log and can be undone in the change history."),
        TmTypo::legende, TmCouleur::onSurfaceVariant);
    c->addWidget(note);
  }

  // Does nothing without a text field, which is enough because valider reports errors only for
  // numbers, and those are typed in one.
  void montrerErreur(const QString& erreur) {
    if (champ_) champ_->setErreur(erreur);
  }

 private:
  // The tick rows, rebuilt after each tap (a row shows the state it was given).
  void cocher() {
    QVBoxLayout* l = disposition::couche(coches_);
    // takeAt hands the layout item over, so it is deleted here; the item does not own its widget,
    // which is removed separately.
    while (QLayoutItem* item = l->takeAt(0)) {
      if (QWidget* w = item->widget()) disposition::retirer(w);
      delete item;
    }
    for (const ReponseProposee& r : q_.reponses) {
      const QString code = r.code;
      auto* choix = new TmChoix({.texte = libelleDe(r),
                                 .choisi = saisie_.coches.contains(code),
                                 .action =
                                     [this, code] {
                                       // removeAll returns 0 when the code was not ticked, and
                                       // only then is it added. New ticks go to the end; valider
                                       // restores the question's order.
                                       if (!saisie_.coches.removeAll(code)) saisie_.coches << code;
                                       // Kept as the last statement, because it removes the very
                                       // row whose action is running.
                                       cocher();
                                     },
                                 .multiple = true,
                                 .compact = true});
      choix->setObjectName(QStringLiteral("coche-") + code);
      l->addWidget(choix);
    }
  }

  const Question& q_;
  Saisie& saisie_;
  QWidget* coches_ = nullptr;
  TmControleurTexte* controleur_ = nullptr;
  TmChamp* champ_ = nullptr;
};

}  // namespace

// The arguments are taken by value so that they live in the coroutine frame across the wait, where
// Corps and the save action refer to them.
QCoro::Task<std::optional<Json>> demander(QWidget* parent, Question question, int numero, QString reponse,
                                          Json valeur) {
  Saisie saisie = depart(question, reponse, valeur);
  std::optional<Json> resultat;
  auto* corps = new Corps(question, saisie);
  // A QPointer, since the dialog can be destroyed with its parent during the wait.
  QPointer<TmDialogue> d =
      new TmDialogue(texteIu("Corriger Q", "Correct Q") + QString::number(numero), corps, parent);
  d->setObjectName(QStringLiteral("correction"));
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([d] { d->reject(); });
  auto* enregistrer = new TmBouton(texteIu("Enregistrer", "Save"), TmGenreBouton::principal);
  enregistrer->setObjectName(QStringLiteral("enregistrer"));
  // Invalid numbers keep the dialog open with their message under the field.
  enregistrer->setAction([d, corps, &question, &saisie, &resultat] {
    const std::expected<Json, QString> v = valider(question, saisie);
    if (!v) {
      corps->montrerErreur(v.error());
      return;
    }
    // A null value is still a result: it tells the caller to remove the answer, whereas an empty
    // optional means nothing was saved.
    resultat = *v;
    d->accept();
  });
  d->setActions({annuler, enregistrer});
  const bool accepte = co_await TmDialogue::attendre(d.data());
  if (d) d->deleteLater();
  if (!accepte) co_return std::nullopt;
  co_return resultat;
}

}  // namespace tessamuro::correction
