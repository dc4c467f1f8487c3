#include "features/questionnaire/editeur_question.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composant.h"
#include "design/entete.h"
#include "design/flux.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/questionnaire/editeur_filtre.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "questionnaire/types.h"

#include <QFrame>
#include <QPainter>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

namespace tessamuro {

namespace {

using editeur_page::ajouter;
using editeur_page::colonne;
using editeur_page::rangeeFlux;

// A one-pixel divider in the theme's quiet outline colour.
class Trait : public TmSuivi<QWidget> {
 public:
  Trait() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), couleur(TmCouleur::outlineVariant)); }
};

std::vector<ReponseProposee>* listeDe(EditeurEtat& etat, const QString& questionId, bool lignes) {
  Question* q = questionParId(etat, questionId);
  if (!q) return nullptr;
  return lignes ? &q->lignes : &q->reponses;
}

}  // namespace

QStringList choixDeTypes(const QString& genre, bool tousLesTypes, const QString& typeCourant) {
  static const QHash<QString, QStringList> parGenre = {
      {"quantitatif",
       {"choix_unique", "choix_multiple", "echelle", "classement", "tableau", "nombre", "texte_court", "date", "gps"}},
      {"qualitatif", {"texte_long", "audio", "texte_court", "choix_unique", "nombre", "date", "photo"}},
      {"marche",
       {"choix_unique", "choix_multiple", "echelle", "classement", "tableau", "nombre", "texte_court", "texte_long"}},
      {"opinion", {"choix_unique", "choix_multiple", "echelle", "classement", "tableau", "nombre", "texte_court"}}};
  const bool tous = tousLesTypes || !parGenre.contains(genre);
  const QStringList& tousTypes = modele::typesDeQuestion();
  const QStringList proposes = tous ? tousTypes : parGenre.value(genre);
  QStringList r;
  for (const auto& t : tousTypes)
    if (proposes.contains(t) || t == typeCourant) r << t;
  if (proposes.size() < tousTypes.size()) r << QStringLiteral("_autres");
  return r;
}

QString texteBorne(std::optional<double> borne) {
  if (!borne || !std::isfinite(*borne)) return {};
  if (*borne == std::trunc(*borne) && std::abs(*borne) < 1e15) return QString::number(qint64(*borne));
  return QString::number(*borne, 'g', 15);
}

std::optional<double> lireBorne(const QString& texte) {
  QString t = texte.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  // Only plain decimal writing: "nan", "inf" or "1e999" cannot be stored as JSON numbers.
  static const QRegularExpression nombre(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  if (!nombre.match(t).hasMatch()) return std::nullopt;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

QWidget* carteQuestion(EditeurEtat& etat, const QuestionPlacee& placee, std::function<void()> auToucher) {
  const AppLocalizations& m = AppLocalizations::of();
  const Question& q = *placee.question;
  auto* corps = colonne(TmEcart::petit);
  QList<QWidget*> etiquettes;
  etiquettes << new TmEtiquette(QStringLiteral("Q%1").arg(placee.numero), TmGenreEtiquette::marque);
  auto* type = new TmEtiquette(types::nomType(m, q.type), TmGenreEtiquette::neutre);
  type->setIcone(types::iconeType(q.type));
  etiquettes << type;
  if (q.condition) {
    auto* filtre = new TmEtiquette(texteIu("Filtre", "Filter"), TmGenreEtiquette::marque);
    filtre->setIcone(QStringLiteral("alt_route"));
    etiquettes << filtre;
  }
  auto* entete = new QWidget;
  auto* le = new QHBoxLayout(entete);
  le->setContentsMargins(0, 0, 0, 0);
  le->addWidget(rangeeFlux(TmEcart::petit, TmEcart::petit, etiquettes), 1);
  const qsizetype n = qsizetype(etat.pointsDe(&q).size());
  if (n > 0) {
    auto* alerte = new TmIcone(QStringLiteral("warning_amber"), 20, TmCouleur::avertissement);
    alerte->setObjectName(QStringLiteral("avertissement"));
    alerte->setAccessibleName(n == 1 ? texteIu("1 point à vérifier", "1 point to check")
                                     : QString::number(n) + texteIu(" points à vérifier", " points to check"));
    le->addWidget(alerte, 0, Qt::AlignTop);
  }
  ajouter(corps, entete);
  const QString texte = modele::lireTexte(q.texte, etat.langue).trimmed();
  ajouter(corps, texte.isEmpty() ? new TmTexte(texteIu("Question sans texte", "Question with no text"), TmTypo::corps,
                                               TmCouleur::onSurfaceVariant)
                                 : new TmTexte(texte, TmTypo::corps, TmCouleur::onSurface));
  auto* carte = new TmCarte(corps);
  carte->setObjectName(QStringLiteral("carte-") + q.id);
  carte->setNom(QStringLiteral("Q%1").arg(placee.numero));
  carte->setAction(std::move(auToucher));
  return carte;
}

QWidget* boutonVerrou(EditeurEtat& etat, const Section& section, const QString& intitule) {
  auto* b = new TmBoutonIcone(section.verrouillee ? QStringLiteral("lock") : QStringLiteral("lock_open"),
                              (section.verrouillee ? texteIu("Déverrouiller ", "Unlock ") : texteIu("Verrouiller ", "Lock ")) +
                                  intitule);
  b->setObjectName(QStringLiteral("verrou-") + section.id);
  const QString id = section.id;
  b->setAction([&etat, id] {
    if (Section* s = sectionParId(etat, id)) etat.basculerVerrou(s);
  });
  return b;
}

namespace {

// The code field of item `i`, kept across builds under `cle`. A code changed
// elsewhere (a quality fix) shows at once, so that typing goes on from it;
// a text that already stands for the code is left as typed.
QWidget* champCode(EditeurEtat& etat, TmReconstruction& reemploi, const QString& qid, bool lignes, int i, const QString& code,
                   const QString& cle) {
  QWidget* garde = reemploi.reprendre(cle);
  if (auto* controleur = garde ? garde->findChild<TmControleurTexte*>() : nullptr;
      controleur && controleur->texte().trimmed() != code)
    controleur->setTexte(code);
  if (garde) return garde;
  return reemploi.garder(cle, [&etat, qid, lignes, i, code, cle]() -> QWidget* {
    auto* controleur = new TmControleurTexte(code);
    auto* champ = new TmChamp(QStringLiteral("Code"), controleur);
    controleur->setParent(champ);
    champ->setObjectName(cle);
    champ->setAide(QStringLiteral("Code"));
    champ->setFixedWidth(76);
    champ->setSurChangement([&etat, qid, lignes, i](const QString& t) {
      auto* l = listeDe(etat, qid, lignes);
      if (!l || i >= int(l->size())) return;
      (*l)[i].code = t.trimmed();
      etat.modifie();
    });
    return champ;
  });
}

// The key of the text field of the item at `index` in a list of `taille`
// items: a row keeps its fields while the list keeps its length; removing or
// adding an item starts every row again from the stored values.
QString cleTexteReponse(const ListeReponses& liste, qsizetype taille, qsizetype index) {
  return liste.questionId + QLatin1Char('-') + liste.titreListe + QLatin1Char('-') +
         QStringLiteral("%1.%2").arg(taille).arg(index);
}

// One item of the list: its translated label, its code and its remove button.
QWidget* ligneReponse(EditeurEtat& etat, TmReconstruction& reemploi, const ListeReponses& liste,
                      const std::vector<ReponseProposee>& items, int i) {
  const QString qid = liste.questionId;
  const bool lignes = liste.lignes;
  const QString identite = QStringLiteral("%1.%2").arg(items.size()).arg(i);
  const QString libelle = texteIu("Réponse ", "Answer ") + QString::number(i + 1);
  auto acces = [&etat, qid, lignes, i]() -> CarteLangues* {
    auto* l = listeDe(etat, qid, lignes);
    return l && i < int(l->size()) ? &(*l)[i].libelle : nullptr;
  };
  QWidget* texte =
      champTraduit(etat, reemploi,
                   {acces, cleTexteReponse(liste, qsizetype(items.size()), i), libelle,
                    items[i].autre ? texteIu("Autre, à préciser", "Other, please specify") : libelle, 1, false});
  const QString cleCode =
      qid + QStringLiteral("-code-") + (lignes ? QStringLiteral("l") : QStringLiteral("r")) + identite;
  auto* retirer = new TmBoutonIcone(QStringLiteral("close"),
                                    texteIu("Retirer la réponse ", "Remove answer ") + QString::number(i + 1));
  retirer->setObjectName(QStringLiteral("retirer-%1").arg(i + 1));
  retirer->setAction([&etat, qid, lignes, i] {
    auto* l = listeDe(etat, qid, lignes);
    if (!l || i >= int(l->size())) return;
    l->erase(l->begin() + i);
    etat.modifie();
  });
  // In a narrow column the code and the remove button go under the text.
  return editeur_page::rangeeRepliable(
      texte, editeur_page::rangee({champCode(etat, reemploi, qid, lignes, i, items[i].code, cleCode), retirer},
                                  TmEcart::petit));
}

// Adds an item with the next free code, marked "other" and labelled so when
// `autre` is set; its text field takes the focus, so that typing goes on in it.
void ajouterReponse(EditeurEtat& etat, TmReconstruction& reemploi, const ListeReponses& liste, bool autre) {
  auto* l = listeDe(etat, liste.questionId, liste.lignes);
  if (!l) return;
  ReponseProposee r;
  r.code = modele::prochainCode(*l);
  if (autre) {
    r.autre = true;
    r.libelle.definir(etat.langue, texteIu("Autre", "Other"));
  }
  l->push_back(r);
  const qsizetype n = qsizetype(l->size());
  reemploi.focaliserApres(cleChampTraduit(cleTexteReponse(liste, n, n - 1), etat.langue));
  etat.modifie();
}

// The add button, and the "other" one for a list that may hold one and has none.
QWidget* boutonsAjout(EditeurEtat& etat, TmReconstruction& reemploi, const ListeReponses& liste, bool aUnAutre) {
  QList<QWidget*> boutons;
  auto* plus = new TmBouton(liste.libelleAjout, TmGenreBouton::discret);
  plus->setIcone(QStringLiteral("add"));
  plus->setObjectName(QStringLiteral("ajouter-") + (liste.lignes ? QStringLiteral("ligne") : QStringLiteral("reponse")));
  plus->setAction([&etat, &reemploi, liste] { ajouterReponse(etat, reemploi, liste, false); });
  boutons << plus;
  if (liste.autreAutorise && !aUnAutre) {
    auto* autre =
        new TmBouton(texteIu("Ajouter « Autre, à préciser »", "Add “Other, please specify”"), TmGenreBouton::discret);
    autre->setIcone(QStringLiteral("add"));
    autre->setObjectName(QStringLiteral("ajouter-autre"));
    autre->setAction([&etat, &reemploi, liste] { ajouterReponse(etat, reemploi, liste, true); });
    boutons << autre;
  }
  return rangeeFlux(TmEcart::petit, TmEcart::petit, boutons);
}

}  // namespace

QWidget* listeReponses(EditeurEtat& etat, TmReconstruction& reemploi, const ListeReponses& liste) {
  auto* bloc = colonne(TmEcart::petit);
  bloc->setObjectName(QStringLiteral("liste-") +
                      (liste.lignes ? QStringLiteral("lignes") : QStringLiteral("reponses")));
  ajouter(bloc, new TmTexte(liste.titreListe, TmTypo::corpsFort, TmCouleur::onSurface));
  const std::vector<ReponseProposee>* items = listeDe(etat, liste.questionId, liste.lignes);
  if (!items) return bloc;
  for (int i = 0; i < int(items->size()); ++i) ajouter(bloc, ligneReponse(etat, reemploi, liste, *items, i));
  const bool aUnAutre = std::any_of(items->begin(), items->end(), [](const auto& r) { return r.autre; });
  ajouter(bloc, boutonsAjout(etat, reemploi, liste, aUnAutre));
  return bloc;
}

namespace {

QWidget* borne(EditeurEtat& etat, TmReconstruction& reemploi, const QString& qid, const QString& libelle, bool maximum) {
  const QString cle = qid + QLatin1Char('-') + libelle;
  return reemploi.garder(cle, [&etat, qid, libelle, maximum, cle]() -> QWidget* {
    Question* q = questionParId(etat, qid);
    auto* controleur = new TmControleurTexte(q ? texteBorne(maximum ? q->maximum : q->minimum) : QString());
    auto* champ = new TmChamp(libelle, controleur);
    controleur->setParent(champ);
    champ->setObjectName(cle);
    champ->setLibelleAuDessus(true);
    champ->setNombre(true);
    champ->setFixedWidth(160);
    champ->setSurChangement([&etat, qid, maximum](const QString& t) {
      Question* q = questionParId(etat, qid);
      if (!q) return;
      (maximum ? q->maximum : q->minimum) = lireBorne(t);
      etat.modifie();
    });
    return champ;
  });
}

ChampTraduit champQuestion(EditeurEtat& etat, const QString& qid, CarteLangues Question::*membre, const char* suffixe,
                           QString libelle, QString aide, int lignes) {
  return {[&etat, qid, membre]() -> CarteLangues* {
            Question* q = questionParId(etat, qid);
            return q ? &(q->*membre) : nullptr;
          },
          qid + QString::fromLatin1(suffixe), std::move(libelle), std::move(aide), lignes, true};
}

QWidget* interrupteur(EditeurEtat& etat, const QString& qid, const QString& libelle, bool Question::*drapeau,
                      const QString& nom) {
  Question* q = questionParId(etat, qid);
  auto* i = new TmInterrupteur(libelle, q && q->*drapeau);
  i->setObjectName(nom);
  i->setSurChangement([&etat, qid, drapeau](bool v) {
    if (Question* q = questionParId(etat, qid)) {
      q->*drapeau = v;
      etat.modifie();
    }
  });
  return i;
}

// The kind selector; "_autres" shows every kind instead of choosing one.
TmSelecteur* selecteurType(EditeurEtat& etat, const Question& q) {
  const AppLocalizations& m = AppLocalizations::of();
  auto* selecteur = new TmSelecteur(texteIu("Type de question", "Question type"));
  selecteur->setObjectName(QStringLiteral("type-question"));
  selecteur->setAccessibleName(texteIu("Type de question", "Question type"));
  QList<TmOption> options;
  for (const auto& t : choixDeTypes(etat.genre, etat.tousLesTypes, q.type)) {
    if (t == QLatin1String("_autres")) {
      options << TmOption::de(t, texteIu("Autres types…", "Other types…"), "more_horiz");
    } else {
      options << TmOption::de(t, types::nomType(m, t), types::iconeType(t));
    }
  }
  selecteur->setOptions(options);
  selecteur->setValeur(q.type);
  const QString qid = q.id;
  selecteur->setSurChangement([&etat, qid](const QVariant& v) {
    const QString t = v.toString();
    if (t == QLatin1String("_autres")) {
      etat.montrerTousLesTypes();
      return;
    }
    if (Question* q = questionParId(etat, qid); q && q->type != t) etat.changerType(q, t);
  });
  return selecteur;
}

// Copies the question into the bank and says so in the editor `corps` stands in.
void versBanque(EditeurEtat& etat, const QString& qid, QWidget* corps) {
  Question* q = questionParId(etat, qid);
  if (!q) return;
  try {
    const bool nouvelle = etat.banque.ajouter(*q);
    editeur_page::direMessage(
        corps, nouvelle ? texteIu("La question est dans la banque. Elle servira dans vos autres projets.",
                                  "The question is in the bank. It will serve in your other projects.")
                        : texteIu("La question de la banque est remplacée par cette version.",
                                  "The bank question is replaced by this version."));
  } catch (const std::filesystem::filesystem_error&) {
    editeur_page::direMessage(
        corps, texteIu("La banque de questions n'a pas pu être enregistrée.", "The question bank could not be saved."));
  }
}

// Move up, move down, duplicate, copy to the bank, delete.
QList<QWidget*> actionsQuestion(EditeurEtat& etat, const QString& qid, QWidget* corps,
                                std::function<void()> apresSuppression) {
  QList<QWidget*> actions;
  auto action = [&](const char* icone, QString bulle, const char* nom, std::function<void()> faire) {
    auto* b = new TmBoutonIcone(QString::fromLatin1(icone), bulle);
    b->setObjectName(QString::fromLatin1(nom));
    b->setAction(std::move(faire));
    actions << b;
  };
  action("arrow_upward", texteIu("Monter la question", "Move the question up"), "monter", [&etat, qid] {
    if (Question* q = questionParId(etat, qid)) etat.deplacer(q, true);
  });
  action("arrow_downward", texteIu("Descendre la question", "Move the question down"), "descendre", [&etat, qid] {
    if (Question* q = questionParId(etat, qid)) etat.deplacer(q, false);
  });
  action("content_copy", texteIu("Dupliquer la question", "Duplicate the question"), "dupliquer", [&etat, qid] {
    if (Question* q = questionParId(etat, qid)) etat.dupliquer(q);
  });
  action("bookmark_add", texteIu("Ajouter à la banque de questions", "Add to the question bank"), "vers-banque",
         [&etat, qid, corps] { versBanque(etat, qid, corps); });
  action("delete_outline", texteIu("Supprimer la question", "Delete the question"), "supprimer",
         [&etat, qid, apresSuppression = std::move(apresSuppression)] {
           if (Question* q = questionParId(etat, qid)) etat.supprimer(q);
           if (apresSuppression) apresSuppression();
         });
  return actions;
}

// The number, the kind selector (on its own line below on a page of its own)
// and the actions.
// The header of the question editor: the number, the kind and the buttons
// on one row when the column leaves the kind room for its choice on one
// line (it is at most 240 wide); otherwise, as on a page of its own, the
// number and the buttons (wrapping) on the first line and the kind under them.
class EnteteQuestion : public QLayout {
 public:
  EnteteQuestion(QWidget* parent, QWidget* numero, TmSelecteur* selecteur, QWidget* boutons, bool toujoursReplie)
      : QLayout(parent), selecteur_(selecteur), toujoursReplie_(toujoursReplie) {
    setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {numero, static_cast<QWidget*>(selecteur), boutons}) {
      addChildWidget(w);
      items_.append(new QWidgetItem(w));
    }
  }
  ~EnteteQuestion() override { qDeleteAll(items_); }

  void addItem(QLayoutItem* item) override { items_.append(item); }
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int i) const override { return items_.value(i); }
  QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override { return disposer(QRect(0, 0, largeur, 0), false); }
  QSize minimumSize() const override {
    QSize t;
    for (const QLayoutItem* item : items_) t = t.expandedTo(item->minimumSize());
    return t;
  }
  QSize sizeHint() const override {
    return {numero()->sizeHint().width() + TmEcart::moyen + largeurSelecteur() + TmEcart::petit +
                boutons()->sizeHint().width(),
            std::max({numero()->sizeHint().height(), selecteur()->sizeHint().height(),
                      boutons()->sizeHint().height()})};
  }
  void setGeometry(const QRect& r) override {
    QLayout::setGeometry(r);
    disposer(r, true);
  }

 private:
  QLayoutItem* numero() const { return items_[0]; }
  QLayoutItem* selecteur() const { return items_[1]; }
  QLayoutItem* boutons() const { return items_[2]; }
  int largeurSelecteur() const { return std::min(240, selecteur()->sizeHint().width()); }
  static int hauteur(const QLayoutItem* item, int largeur) {
    return item->hasHeightForWidth() ? item->heightForWidth(largeur) : item->sizeHint().height();
  }

  int disposer(const QRect& r, bool poser) const {
    const int wNumero = numero()->sizeHint().width();
    const int wBoutons = boutons()->sizeHint().width();
    const int largeurRangee = wNumero + TmEcart::moyen + std::min(240, selecteur_->largeurDuChoix()) +
                              TmEcart::petit + wBoutons;
    const bool rangee = !toujoursReplie_ && r.width() >= largeurRangee;
    if (rangee) {
      const int hNumero = numero()->sizeHint().height();
      const int hSelecteur = selecteur()->sizeHint().height();
      const int hBoutons = hauteur(boutons(), wBoutons);
      const int h = std::max({hNumero, hSelecteur, hBoutons});
      if (poser) {
        // The kind stands at the end of the free space, against the buttons.
        const int wSelecteur = std::min(240, r.width() - wNumero - TmEcart::moyen - TmEcart::petit - wBoutons);
        const int xBoutons = r.right() + 1 - wBoutons;
        numero()->setGeometry(QRect(r.x(), r.y() + (h - hNumero) / 2, wNumero, hNumero));
        selecteur()->setGeometry(
            QRect(xBoutons - TmEcart::petit - wSelecteur, r.y() + (h - hSelecteur) / 2, wSelecteur, hSelecteur));
        boutons()->setGeometry(QRect(xBoutons, r.y() + (h - hBoutons) / 2, wBoutons, hBoutons));
      }
      return h;
    }
    const int largeurBoutons = std::min(wBoutons, std::max(0, r.width() - wNumero - TmEcart::petit));
    const int hNumero = numero()->sizeHint().height();
    const int hBoutons = hauteur(boutons(), largeurBoutons);
    const int hPremiere = std::max(hNumero, hBoutons);
    const bool avecSelecteur = !selecteur()->isEmpty();
    const int hSelecteur = avecSelecteur ? selecteur()->sizeHint().height() : 0;
    if (poser) {
      numero()->setGeometry(QRect(r.x(), r.y() + (std::min(hPremiere, 48) - hNumero) / 2, wNumero, hNumero));
      boutons()->setGeometry(QRect(r.right() + 1 - largeurBoutons, r.y(), largeurBoutons, hBoutons));
      if (avecSelecteur)
        selecteur()->setGeometry(QRect(r.x(), r.y() + hPremiere + TmEcart::petit, r.width(), hSelecteur));
    }
    return hPremiere + (avecSelecteur ? TmEcart::petit + hSelecteur : 0);
  }

  QList<QLayoutItem*> items_;
  TmSelecteur* selecteur_;
  bool toujoursReplie_;
};

// The number, the kind selector and the actions.
QWidget* enteteEditeur(QWidget* numero, TmSelecteur* selecteur, const QList<QWidget*>& actions, bool surPage) {
  auto* boutons = new QWidget;
  auto* flux = new TmFlux(boutons, 0, 0);
  flux->setAuBout(true);
  for (auto* b : actions) flux->addWidget(b);
  auto* entete = new QWidget;
  new EnteteQuestion(entete, numero, selecteur, boutons, surPage);
  QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  entete->setSizePolicy(politique);
  return entete;
}

// The fields of the question's kind: grid rows, proposed answers, the ends of
// a scale, the bounds of a number.
void ajouterChampsDuType(QWidget* corps, EditeurEtat& etat, TmReconstruction& reemploi, const Question& q) {
  const QString& qid = q.id;
  const QString& t = q.type;
  if (t == QLatin1String("tableau"))
    ajouter(corps, listeReponses(etat, reemploi,
                                 {qid, true, texteIu("Lignes du tableau", "Grid rows"),
                                  texteIu("Ajouter une ligne", "Add a row"), false}));
  if (q.aDesReponses())
    ajouter(corps, listeReponses(etat, reemploi,
                                 {qid, false, texteIu("Réponses proposées", "Answer options"),
                                  texteIu("Ajouter une réponse", "Add an answer"), types::estChoix(t)}));
  if (t == QLatin1String("echelle")) {
    ajouter(corps, rangeeFlux(TmEcart::normal, TmEcart::moyen,
                              {borne(etat, reemploi, qid, texteIu("De", "From"), false),
                               borne(etat, reemploi, qid, texteIu("À", "To"), true)}));
    ajouter(corps, champTraduit(etat, reemploi,
                                champQuestion(etat, qid, &Question::etiquetteMin, "-min",
                                              texteIu("Libellé du bas de l'échelle", "Label for the low end"),
                                              texteIu("Exemple : Pas du tout", "Example: Not at all"), 1)));
    ajouter(corps, champTraduit(etat, reemploi,
                                champQuestion(etat, qid, &Question::etiquetteMax, "-max",
                                              texteIu("Libellé du haut de l'échelle", "Label for the high end"),
                                              texteIu("Exemple : Tout à fait", "Example: Completely"), 1)));
  }
  if (t == QLatin1String("nombre"))
    ajouter(corps, rangeeFlux(TmEcart::normal, TmEcart::moyen,
                              {borne(etat, reemploi, qid, texteIu("Valeur minimale", "Minimum value"), false),
                               borne(etat, reemploi, qid, texteIu("Valeur maximale", "Maximum value"), true)}));
}

// The instruction for the interviewer and the note for the respondent.
void ajouterConsigneEtNote(QWidget* corps, EditeurEtat& etat, TmReconstruction& reemploi, const QString& qid) {
  ajouter(corps, champTraduit(etat, reemploi,
                              champQuestion(etat, qid, &Question::consigne, "-consigne",
                                            texteIu("Consigne pour l'enquêteur", "Instruction for the interviewer"),
                                            texteIu("Exemple : Ne pas lire les réponses.",
                                                    "Example: Do not read out the answers."),
                                            1)));
  ajouter(corps, champTraduit(etat, reemploi,
                              champQuestion(etat, qid, &Question::note, "-note",
                                            texteIu("Note pour la personne interrogée", "Note for the respondent"),
                                            texteIu("Précise la question ; s'affiche sous son texte.",
                                                    "Clarifies the question; shown under its text."),
                                            2)));
}

// "Required" for every kind; the random order of answers for the choices and
// the ranking.
QWidget* bascules(EditeurEtat& etat, const Question& q) {
  QList<QWidget*> r;
  r << interrupteur(etat, q.id, texteIu("Obligatoire", "Required"), &Question::obligatoire, "obligatoire");
  if (types::estChoix(q.type) || q.type == QLatin1String("classement"))
    r << interrupteur(etat, q.id, texteIu("Ordre aléatoire des réponses", "Random order of answers"),
                      &Question::ordreAleatoire, "ordre-aleatoire");
  return rangeeFlux(TmEcart::large, TmEcart::petit, r);
}

}  // namespace

QWidget* editeurQuestion(EditeurEtat& etat, TmReconstruction& reemploi, const QuestionPlacee& placee, bool surPage,
                         std::function<void()> apresSuppression) {
  const Question& q = *placee.question;
  const QString qid = q.id;
  auto* corps = colonne(TmEcart::normal);

  auto* numero = new TmEtiquette(QStringLiteral("Q%1").arg(placee.numero), TmGenreEtiquette::marque);
  TmSelecteur* selecteur = selecteurType(etat, q);
  const QList<QWidget*> actions = actionsQuestion(etat, qid, corps, std::move(apresSuppression));
  ajouter(corps, enteteEditeur(numero, selecteur, actions, surPage));

  ajouter(corps, champTraduit(etat, reemploi,
                              champQuestion(etat, qid, &Question::texte, "-texte",
                                            texteIu("Texte de la question", "Question text"), {}, 2)));
  ajouterChampsDuType(corps, etat, reemploi, q);
  ajouterConsigneEtNote(corps, etat, reemploi, qid);
  ajouter(corps, bascules(etat, q));
  ajouter(corps, new Trait);
  ajouter(corps, editeurFiltre(etat, qid));
  if (surPage)
    for (const auto& p : etat.pointsDe(&q)) ajouter(corps, cartePoint(etat, p, {}));

  auto* carte = new TmCarte(corps);
  carte->setObjectName(QStringLiteral("editeur-") + qid);
  carte->setSelectionnee(true);
  return carte;
}

ContenuSection::ContenuSection(EditeurEtat& etat, bool compacte, std::function<void(const QString&)> ouvrirQuestion,
                               QWidget* parent)
    : VueEditeur(etat, parent), compacte_(compacte), ouvrirQuestion_(std::move(ouvrirQuestion)) {
  reconstruire();
}

QWidget* ContenuSection::construire() {
  EditeurEtat& e = etat();
  const int index = e.sectionCourante;
  if (index < 0 || index >= int(e.questionnaire.sections.size())) return new QWidget;
  const Section& section = e.questionnaire.sections[index];
  auto* bloc = colonne(TmEcart::normal);
  ajouter(bloc, enteteSection(section, index));
  if (compacte_ && e.questionnaire.langues.size() >= 2) ajouter(bloc, choixLangue(e));
  if (section.verrouillee)
    ajouter(bloc, new TmAlerte(texteIu("Section verrouillée : touchez le cadenas pour la modifier.",
                                       "Locked section: tap the padlock to edit it."),
                               TmGenreAlerte::information));
  if (section.questions.empty()) {
    auto* vide = new TmEtatVide(QStringLiteral("edit_note"), texteIu("Cette section n'a pas encore de question",
                                                                     "This section has no question yet"));
    vide->setTexte(texteIu("Ajoutez votre première question avec le bouton ci-dessous.",
                           "Add your first question with the button below."));
    ajouter(bloc, vide);
  }
  ajouterQuestions(bloc, section, index);
  if (!compacte_ && !section.verrouillee) ajouter(bloc, boutonsNouvelleQuestion());
  static_cast<QVBoxLayout*>(bloc->layout())->addStretch(1);
  return bloc;
}

void ContenuSection::montrerOuverte() {
  if (!editeurMontre_.isEmpty()) reemploi().montrer(QStringLiteral("editeur-") + editeurMontre_);
}

QWidget* ContenuSection::enteteSection(const Section& section, int index) {
  EditeurEtat& e = etat();
  const QString sid = section.id;
  const QString intitule = editeur_page::titreSection(e, index);
  QWidget* titre = nullptr;
  if (section.verrouillee) {
    auto* t = new TmTexte(intitule, TmTypo::titre, TmCouleur::onSurface);
    t->setEntete(true);
    titre = t;
  } else {
    const QString libelle = texteIu("Titre de la section", "Section title");
    titre = champTraduit(e, reemploi(),
                         {[&e, sid]() -> CarteLangues* {
                            Section* s = sectionParId(e, sid);
                            return s ? &s->titre : nullptr;
                          },
                          QStringLiteral("section-") + sid, libelle, libelle, 1, false});
  }
  QList<QWidget*> actions;
  if (e.questionnaire.sections.size() >= 2 && !section.verrouillee) {
    auto* supprimer =
        new TmBoutonIcone(QStringLiteral("delete_outline"), texteIu("Supprimer la section", "Delete the section"));
    supprimer->setObjectName(QStringLiteral("supprimer-section"));
    supprimer->setAction([&e, sid] {
      const int i = indexSectionParId(e, sid);
      if (i >= 0) e.supprimerSection(i);
    });
    actions << supprimer;
  }
  actions << boutonVerrou(e, section, intitule);
  if (QWidget* menu = menuSection(e, section, intitule)) actions << menu;
  if (!compacte_ && e.questionnaire.langues.size() >= 2) actions << choixLangue(e);
  QWidget* fin = rangeeFlux(TmEcart::petit, TmEcart::petit, actions);
  static_cast<TmFlux*>(fin->layout())->setAuBout(true);
  return editeur_page::rangeeRepliable(titre, fin);
}

void ContenuSection::ajouterQuestions(QWidget* bloc, const Section& section, int index) {
  EditeurEtat& e = etat();
  for (const auto& p : e.questionnaire.questionsPlacees()) {
    if (p.indexSection != index) continue;
    const QString qid = p.question->id;
    if (!compacte_ && !section.verrouillee && e.questionOuverte == qid) {
      ajouter(bloc, editeurQuestion(e, reemploi(), p, false, {}));
      // Opened where the view was somewhere else: the view goes to it.
      if (std::exchange(editeurMontre_, qid) != qid) reemploi().montrerApres(QStringLiteral("editeur-") + qid);
      continue;
    }
    std::function<void()> toucher;
    if (section.verrouillee) {
      toucher = [this] { editeur_page::direSectionVerrouillee(this); };
    } else if (compacte_ && ouvrirQuestion_) {
      toucher = [this, qid] { ouvrirQuestion_(qid); };
    } else {
      toucher = [&e, qid] {
        if (Question* q = questionParId(e, qid)) e.ouvrir(*q);
      };
    }
    ajouter(bloc, carteQuestion(e, p, toucher));
  }
}

QWidget* ContenuSection::boutonsNouvelleQuestion() {
  EditeurEtat& e = etat();
  auto* nouvelle = new TmBouton(texteIu("Ajouter une question", "Add a question"), TmGenreBouton::secondaire);
  nouvelle->setIcone(QStringLiteral("add"));
  nouvelle->setObjectName(QStringLiteral("ajouter-question"));
  // The new question opens at the end of the section: its text takes the caret, in sight.
  nouvelle->setAction([this, &e] {
    if (Question* q = e.ajouterQuestion()) reemploi().focaliserApres(cleChampTraduit(q->id + QStringLiteral("-texte"), e.langue));
  });
  auto* banque = new TmBouton(texteIu("Depuis la banque", "From the bank"), TmGenreBouton::discret);
  banque->setIcone(QStringLiteral("bookmarks"));
  banque->setObjectName(QStringLiteral("depuis-banque"));
  banque->setAction([this, &e] { banque_page::choisirDansLaBanque(this, e); });
  return rangeeFlux(TmEcart::moyen, TmEcart::petit, {nouvelle, banque});
}

QuestionPage::QuestionPage(EditeurEtat& etat, const QString& questionId, std::function<void()> fermer, QWidget* parent)
    : VueEditeur(etat, parent), questionId_(questionId), fermer_(std::move(fermer)) {
  reconstruire();
}

QWidget* QuestionPage::construire() {
  EditeurEtat& e = etat();
  std::optional<QuestionPlacee> placee;
  for (const auto& p : e.questionnaire.questionsPlacees())
    if (p.question->id == questionId_) placee = p;
  auto* page = colonne(0);
  auto* barre = new TmBarreHaute(placee ? QStringLiteral("Question %1").arg(placee->numero) : QStringLiteral("Questionnaire"));
  if (placee) barre->setSousTitre(editeur_page::titreSection(e, placee->indexSection));
  barre->setCompact(true);
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("retour"));
  retour->setAction([this] {
    if (fermer_) fermer_();
  });
  barre->setDebut(retour);
  ajouter(page, barre);
  if (!placee) {
    static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
    return page;
  }
  auto* defilement = new QScrollArea;
  defilement->setWidgetResizable(true);
  defilement->setFrameShape(QFrame::NoFrame);
  defilementTransparent(defilement);
  // Made again at each build: its offset goes to the next one.
  TmReconstruction::nommer(defilement, QStringLiteral("defilement-question-") + questionId_);
  auto* corps = colonne(TmEcart::normal, TmEcart::normal);
  auto* langues = new QWidget;
  auto* ll = new QHBoxLayout(langues);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->addWidget(choixLangue(e));
  ll->addStretch(1);
  ajouter(corps, langues);
  ajouter(corps, editeurQuestion(e, reemploi(), *placee, true, [this] {
    if (fermer_) fermer_();
  }));
  static_cast<QVBoxLayout*>(corps->layout())->addStretch(1);
  defilement->setWidget(corps);
  ajouter(page, defilement);
  static_cast<QVBoxLayout*>(page->layout())->setStretchFactor(defilement, 1);
  return page;
}

}  // namespace tessamuro
