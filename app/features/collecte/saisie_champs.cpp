// The answer field of each of the fourteen question kinds, and what each of
// its controls stores in the interview: chosen values at once (after the
// quota check), typed text after a pause, files in one transaction with the
// file they replace.
#include "design/bouton.h"
#include "design/disposition.h"
#include "design/champ.h"
#include "design/composants_collecte.h"
#include "design/formulaire.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/donnees_textes.h"
#include "features/audio/lecteur_audio.h"
#include "features/collecte/saisie_dialogues.h"
#include "features/collecte/saisie_page.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "questionnaire/genres.h"

#include <QDate>
#include <QHBoxLayout>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tessamuro {

namespace {

// Any value that is not a string, null included, reads as an empty QString, so callers can pass an
// unanswered question's value without testing it first.
QString texteDe(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

// Reads a stored list of codes in its stored order. A value that is not an array gives an empty
// list, and elements that are not strings are skipped rather than failing the read.
QStringList codesDe(const Json& v) {
  QStringList r;
  if (!v.is_array()) return r;
  for (const Json& e : v)
    if (e.is_string()) r << QString::fromStdString(e.get<std::string>());
  return r;
}

// Starting from Json::array() makes an empty list come out as [] and not null. The callers here
// test for emptiness first and pass null instead, so that clearing the last choice leaves no
// answer rather than an empty one.
Json listeJson(const QStringList& codes) {
  Json r = Json::array();
  for (const QString& c : codes) r.push_back(json_souple::utf8(c));
  return r;
}

// A picture drawn with rounded corners: fitted inside its box, or cropped to
// fill it (thumbnails).
class Image : public QWidget, public TmSemantique {
 public:
  // The widget's size is fixed once, here. A cropped picture takes the whole box; a fitted one
  // takes the largest size of its own proportions that the box allows, so no empty margin is left
  // around it.
  Image(QImage image, QSize boite, bool remplir, const QString& nom)
      : image_(std::move(image)), boite_(boite), remplir_(remplir), nom_(nom) {
    setAccessibleName(nom);
    if (remplir_) {
      setFixedSize(boite_);
    } else {
      // Reads image_ and not the parameter, which the initialiser list has already moved from. A
      // 1080 x 540 picture in a 640 x 180 box gives 360 x 180; a smaller 100 x 50 one is enlarged
      // to the same 360 x 180.
      const QSize s = image_.size().scaled(boite_, Qt::KeepAspectRatio);
      setFixedSize(s);
    }
  }
  QAccessible::Role roleSemantique() const override { return QAccessible::Graphic; }
  QString nomSemantique() const override { return nom_; }

 protected:
  // Scales from the kept picture at every paint, to device pixels rather than logical ones, so
  // that it stays sharp on a high-density screen and follows a change of pixel ratio.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath chemin;
    chemin.addRoundedRect(QRectF(rect()), 8, 8);
    // The clip has to be set before the picture is drawn, since it affects only later drawing;
    // without it the corners would be square.
    p.setClipPath(chemin);
    const QImage i =
        image_.scaled(size() * devicePixelRatioF(), remplir_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio,
                      Qt::SmoothTransformation);
    // The source rectangle is the widget's size in device pixels, centred on the scaled picture.
    // In a 48 x 48 thumbnail at ratio 1, a 96 x 48 picture is drawn from x = 24 to x = 72, losing
    // 24 pixels on either side. A fitted picture already has about the widget's size, so next to
    // nothing is cut.
    QRectF source(QPointF(0, 0), QSizeF(size() * devicePixelRatioF()));
    source.moveCenter(QRectF(i.rect()).center());
    p.drawImage(QRectF(rect()), i, source);
  }

 private:
  QImage image_;
  QSize boite_;
  bool remplir_;
  QString nom_;
};

}  // namespace

// Returns null when there is no preview for the file or when its bytes cannot be decoded as a
// picture, so callers must test the result before adding it to a layout. A 4000 x 3000 photo is
// reduced to 720 x 540, then shown at 240 x 180, or cropped to 48 x 48 as a thumbnail.
QWidget* SaisiePage::image(const QString& pieceId, const QString& nom, bool vignette) {
  const std::optional<QByteArray> octets = apercu(pieceId);
  if (!octets) return nullptr;
  QImage image;
  if (!image.loadFromData(*octets)) return nullptr;
  // Decoded no taller than three times the shown height.
  if (image.height() > 540) image = image.scaledToHeight(540, Qt::SmoothTransformation);
  if (vignette) return new Image(image, QSize(48, 48), true, nom);
  return new Image(image, QSize(640, 180), false, nom);
}

// Chooses the builder from the question's type code. The date and time kinds have no builder of
// their own: both go through valeurChoisie, which shows the current value beside a button that
// opens a dialog.
QWidget* SaisiePage::champ(const Question& q) {
  const QString& t = q.type;
  if (t == QLatin1String("choix_unique")) return champChoixUnique(q);
  if (t == QLatin1String("choix_multiple")) return champChoixMultiple(q);
  if (t == QLatin1String("classement")) return champClassement(q);
  if (t == QLatin1String("tableau")) return champTableau(q);
  if (t == QLatin1String("echelle")) return champEchelle(q);
  if (t == QLatin1String("nombre")) return champNombre(q);
  if (t == QLatin1String("texte_court") || t == QLatin1String("texte_long")) return champTexte(q);
  if (t == QLatin1String("gps")) return champGps(q);
  if (t == QLatin1String("photo")) return champPhoto(q);
  if (t == QLatin1String("audio")) return champAudio(q);
  if (t == QLatin1String("signature")) return champSignature(q);
  const QString langue = langueActive();
  if (t == QLatin1String("date")) {
    // The date is stored as yyyy-MM-dd and shown in the long form of the interface language. Text
    // that is not a real date, such as 2024-02-30, parses as invalid and is shown as no value.
    const QDate date = QDate::fromString(texteDe(ouvert_->entretien.valeur(q)), QStringLiteral("yyyy-MM-dd"));
    std::optional<QString> montre;
    if (date.isValid()) montre = donnees_textes::dateLongue(AppLocalizations::of(), date);
    // The action keeps the question's id and looks the question up again when it runs, doing
    // nothing if the id is no longer found.
    return valeurChoisie(q, [this, id = q.id] {
      if (const Question* x = questionParId(id)) choisirDate(*x);
    }, texteIu("Choisir une date", "Choose a date"), QStringLiteral("calendar_today"), montre);
  }
  if (t == QLatin1String("heure")) {
    const Json v = ouvert_->entretien.valeur(q);
    return valeurChoisie(q, [this, id = q.id] {
      if (const Question* x = questionParId(id)) choisirHeure(*x);
    }, texteIu("Choisir une heure", "Choose a time"), QStringLiteral("schedule"),
                         v.is_string() ? std::optional(texteDe(v)) : std::nullopt);
  }
  Q_UNUSED(langue);
  // An unknown type gives an empty widget and not null, so the caller can lay out the result of
  // any question in the same way.
  return new QWidget;
}

// --- Choices ---------------------------------------------------------------------

QWidget* SaisiePage::champChoixUnique(const Question& q) {
  auto* w = disposition::colonne(TmEcart::petit);
  auto* c = disposition::couche(w);
  // One string code is stored. Tapping another answer replaces it, and tapping the chosen one
  // again sends null, which is how a single choice is cleared.
  const QString choisi = texteDe(ouvert_->entretien.valeur(q));
  for (const ReponseProposee& r : ouvert_->entretien.reponsesProposees(q)) {
    const bool selectionne = r.code == choisi;
    auto* ligne = new TmChoix({.texte = modele::lireTexte(r.libelle, langueActive()),
                               .choisi = selectionne,
                               .action = [this, &q, code = r.code, selectionne] {
                                 repondre(q, selectionne ? Json() : Json(json_souple::utf8(code)));
                               },
                               .compact = large_});
    ligne->setObjectName(QStringLiteral("reponse-") + r.code);
    c->addWidget(ligne);
  }
  // The field for the free-text detail appears only while the answer it belongs to is chosen,
  // under the whole list.
  if (ouvert_->entretien.autreChoisi(q)) c->addWidget(champPrecision(q));
  return w;
}

QWidget* SaisiePage::champPrecision(const Question& q) {
  // The language is part of the key because the field's label is written in it: after a change of
  // language the key differs and a new field is built. When repris gives a field back it is
  // returned as it is, and the stored text is not put into it again.
  const QString cle = QStringLiteral("autre:") + q.id + QLatin1Char('/') + langueActive();
  if (QWidget* w = repris(cle)) return w;
  auto* champ = new TmChampLibre(texteIu("Précisez", "Please specify"), ouvert_->entretien.precision(q));
  champ->setObjectName(QStringLiteral("precision"));
  champ->setLibelleAuDessus(true);
  champ->setSurChangement([this, id = q.id](const QString& texte) {
    if (const Question* x = questionParId(id)) preciser(*x, texte);
  });
  return garder(cle, champ);
}

QWidget* SaisiePage::champChoixMultiple(const Question& q) {
  auto* w = disposition::colonne(TmEcart::petit);
  auto* c = disposition::couche(w);
  // The actions below start from this copy of the chosen codes, taken when the list was built, and
  // not from the interview at the time of the tap. They are therefore correct only if the list is
  // rebuilt after each stored answer.
  const QStringList choisis = codesDe(ouvert_->entretien.valeur(q));
  for (const ReponseProposee& r : ouvert_->entretien.reponsesProposees(q)) {
    const bool selectionne = choisis.contains(r.code);
    auto* ligne = new TmChoix(
        {.texte = modele::lireTexte(r.libelle, langueActive()),
         .choisi = selectionne,
         .action =
             [this, &q, r, choisis, selectionne] {
               // A non-response answer excludes the others in both directions: choosing it
               // replaces the whole list, and choosing an ordinary answer first removes the
               // non-response ones. With A and C chosen, tapping a non-response N gives N alone;
               // tapping A then gives A alone.
               QStringList nouveaux = choisis;
               if (selectionne) {
                 nouveaux.removeAll(r.code);
               } else if (r.nonReponse) {
                 nouveaux = {r.code};
               } else {
                 for (const ReponseProposee& x : q.reponses)
                   if (x.nonReponse) nouveaux.removeAll(x.code);
                 nouveaux << r.code;
               }
               // The stored order is the questionnaire's, whatever the taps or the shuffle.
               QStringList ordonnes;
               // Walks the questionnaire's answers and keeps the chosen ones: with answers A, B, C
               // and C already chosen, tapping A makes C, A, stored as A, C. A stored code that is
               // no longer among the question's answers is dropped here too.
               for (const ReponseProposee& x : q.reponses)
                 if (nouveaux.contains(x.code)) ordonnes << x.code;
               repondre(q, ordonnes.isEmpty() ? Json() : listeJson(ordonnes));
             },
         .multiple = true,
         .compact = large_});
    ligne->setObjectName(QStringLiteral("reponse-") + r.code);
    c->addWidget(ligne);
  }
  if (ouvert_->entretien.autreChoisi(q)) c->addWidget(champPrecision(q));
  return w;
}

// The stored list is the ranking itself, in the order of the taps. Unlike the multiple choice it
// must not be put back in the questionnaire's order, which would lose the answer.
QWidget* SaisiePage::champClassement(const Question& q) {
  auto* w = disposition::colonne(TmEcart::petit);
  auto* c = disposition::couche(w);
  c->addWidget(new TmTexte(texteIu("Touchez les réponses dans l'ordre, de la première à la dernière.",
                                   "Tap the answers in order, from first to last."),
                           TmTypo::corps, TmCouleur::onSurfaceVariant));
  const QStringList rangs = codesDe(ouvert_->entretien.valeur(q));
  for (const ReponseProposee& r : ouvert_->entretien.reponsesProposees(q)) {
    // indexOf gives -1 for a code that is not ranked, so rank 0 means not chosen and the first
    // ranked answer has rank 1.
    const int rang = static_cast<int>(rangs.indexOf(r.code)) + 1;
    auto* ligne = new TmChoix({.texte = modele::lireTexte(r.libelle, langueActive()),
                               .choisi = rang > 0,
                               .action =
                                   [this, &q, code = r.code, rangs] {
                                     QStringList nouveaux = rangs;
                                     // Tapping a ranked answer takes it out and the ones after it
                                     // move up; tapping another adds it at the end. From B, A, C,
                                     // tapping B leaves A, C with A now first, and tapping B again
                                     // gives A, C, B.
                                     if (!nouveaux.removeOne(code)) nouveaux << code;
                                     repondre(q, nouveaux.isEmpty() ? Json() : listeJson(nouveaux));
                                   },
                               .rang = rang,
                               .compact = large_});
    ligne->setObjectName(QStringLiteral("reponse-") + r.code);
    c->addWidget(ligne);
  }
  return w;
}

// The answer is one object with a row's code as key and the chosen answer's code as value. Rows
// without an answer have no key. Rows and answers are both listed in the questionnaire's order.
QWidget* SaisiePage::champTableau(const Question& q) {
  auto* w = disposition::colonne(TmEcart::normal);
  auto* c = disposition::couche(w);
  const Json stocke = ouvert_->entretien.valeur(q);
  // An unanswered grid, or a stored value of another shape, starts as an empty object, so that the
  // key lookups and the erase below work on an object.
  const Json carte = stocke.is_object() ? stocke : Json::object();
  for (const ReponseProposee& ligneGrille : q.lignes) {
    auto* bloc = disposition::colonne(TmEcart::petit);
    auto* b = disposition::couche(bloc);
    b->addWidget(new TmTexte(modele::lireTexte(ligneGrille.libelle, langueActive()), TmTypo::sousTitre,
                             TmCouleur::onSurface));
    const std::string cleLigne = json_souple::utf8(ligneGrille.code);
    // The key must be tested first: reading a missing key from a constant JSON object is not
    // allowed.
    const QString choisi = carte.contains(cleLigne) ? texteDe(carte[cleLigne]) : QString();
    for (const ReponseProposee& r : q.reponses) {
      const bool selectionne = r.code == choisi;
      auto* choix = new TmChoix({.texte = modele::lireTexte(r.libelle, langueActive()),
                                 .choisi = selectionne,
                                 .action =
                                     [this, &q, carte, cleLigne, code = r.code, selectionne] {
                                       // The whole grid is stored again with one row changed. From
                                       // L1 = A and L2 = B, tapping A on row L1 leaves only L2 =
                                       // B; tapping B on row L2 after that empties the object, and
                                       // null is stored in place of an empty grid.
                                       Json nouvelle = carte;
                                       if (selectionne)
                                         nouvelle.erase(cleLigne);
                                       else
                                         nouvelle[cleLigne] = json_souple::utf8(code);
                                       repondre(q, nouvelle.empty() ? Json() : nouvelle);
                                     },
                                 .compact = large_});
      // The row's code is part of the name because the same answers are repeated on every row:
      // reponse-L1-A and reponse-L2-A stay distinct.
      choix->setObjectName(QStringLiteral("reponse-") + ligneGrille.code + QLatin1Char('-') + r.code);
      b->addWidget(choix);
    }
    c->addWidget(bloc);
  }
  return w;
}

QWidget* SaisiePage::champEchelle(const Question& q) {
  const auto [min, max] = q.bornesEchelle();
  const Json v = ouvert_->entretien.valeur(q);
  std::optional<int> valeur;
  // The stored number is rounded to the nearest whole step, since the scale works in integers. No
  // number leaves the scale without a selection, and a choice reported as empty clears the answer.
  if (v.is_number()) valeur = static_cast<int>(std::llround(v.get<double>()));
  auto* echelle = new TmEchelle({.minimum = static_cast<int>(min),
                                 .maximum = static_cast<int>(max),
                                 .valeur = valeur,
                                 .surChoix = [this, &q](std::optional<int> n) { repondre(q, n ? Json(*n) : Json()); },
                                 .etiquetteMin = modele::lireTexte(q.etiquetteMin, langueActive()),
                                 .etiquetteMax = modele::lireTexte(q.etiquetteMax, langueActive())});
  return echelle;
}

// --- Typed answers ---------------------------------------------------------------

QWidget* SaisiePage::champNombre(const Question& q) {
  const QString cle = QStringLiteral("nombre:") + q.id + QLatin1Char('/') + langueActive();
  auto* w = new QWidget;
  auto* c = new QHBoxLayout(w);
  c->setContentsMargins(0, 0, 0, 0);
  // Only the input field is kept between rebuilds; the row around it is new each time, and adding
  // the field to the row's layout moves it there. A field taken back keeps the text as typed,
  // which may differ from the stored number.
  QWidget* champ = repris(cle);
  if (!champ) {
    const Json v = ouvert_->entretien.valeur(q);
    auto* libre = new TmChampLibre(texteIu("Réponse", "Answer"), v.is_number() ? saisie::nombre(v.get<double>()) : QString());
    libre->setObjectName(QStringLiteral("nombre"));
    libre->setNombre(true);
    libre->setFixedWidth(240);
    libre->setSurChangement([this, id = q.id](const QString& texte) {
      const Question* x = questionParId(id);
      if (!x) return;
      const std::optional<Json> n = saisie::lireNombre(texte);
      // Empty text and unreadable text both store null, so this flag is what tells them apart. It
      // is set before repondre so that it already matches the text when the answer is handled.
      nombreIllisible_ = !texte.trimmed().isEmpty() && !n;
      repondre(*x, n.value_or(Json()));
    });
    champ = garder(cle, libre);
  }
  c->addWidget(champ, 0, Qt::AlignLeft);
  c->addStretch(1);
  return w;
}

QWidget* SaisiePage::champTexte(const Question& q) {
  // When the kind of study does not allow spoken answers, the written field is returned alone,
  // without tabs.
  if (!genres::reponseOralePossible(genreEtude_)) return champTexteEcrit(q);
  auto* w = disposition::colonne(TmEcart::moyen);
  auto* c = disposition::couche(w);
  auto* onglets = new TmOnglets({texteIu("Par écrit", "In writing"), texteIu("À l'oral", "Spoken")});
  onglets->setObjectName(QStringLiteral("onglets"));
  onglets->setIcones({QStringLiteral("edit"), QStringLiteral("mic")});
  // An id in oraux_ forces the spoken tab whatever was chosen; otherwise the last tab chosen for
  // this question counts, and the written one is the default.
  const bool oral = oraux_.contains(q.id) || choixOral_.value(q.id, false);
  onglets->setIndex(oral ? 1 : 0);
  onglets->setSurChoix([this, &q](int i) { choisirOral(q, i == 1); });
  c->addWidget(onglets);
  c->addWidget(oral ? champOral(q) : champTexteEcrit(q));
  return w;
}

QWidget* SaisiePage::champTexteEcrit(const Question& q) {
  const QString cle = QStringLiteral("texte:") + q.id + QLatin1Char('/') + langueActive();
  if (QWidget* w = repris(cle)) return w;
  auto* libre = new TmChampLibre(texteIu("Réponse", "Answer"), texteDe(ouvert_->entretien.valeur(q)));
  libre->setObjectName(QStringLiteral("texte"));
  libre->setLignes(q.type == QLatin1String("texte_long") ? 4 : 1);
  libre->setSurChangement([this, id = q.id](const QString& texte) {
    if (const Question* x = questionParId(id)) taper(*x, texte);
  });
  return garder(cle, libre);
}

// The players of the recordings stay visible while a new one is being made. The language choice is
// shown only when no spoken answer is being recorded.
QWidget* SaisiePage::champOral(const Question& q) {
  auto* w = disposition::colonne(TmEcart::moyen);
  auto* c = disposition::couche(w);
  for (QWidget* l : lecteurs(q)) c->addWidget(l);
  if (mode_ == ModeAudio::oral) {
    c->addWidget(ligneEnregistrement(texteIu("Enregistrement en cours · ", "Recording · ") + saisie::duree(temps_)));
    for (QWidget* x : pendantEnregistrement()) c->addWidget(x);
  } else {
    c->addWidget(choixLangue());
  }
  TmBouton* bouton;
  if (mode_ == ModeAudio::oral) {
    bouton = new TmBouton(texteIu("Arrêter l'enregistrement", "Stop recording"), TmGenreBouton::secondaire);
    bouton->setIcone(QStringLiteral("stop"));
    bouton->setAction([this] { arreterAudio(); });
  } else {
    bouton = new TmBouton(texteIu("Enregistrer la réponse", "Record the answer"), TmGenreBouton::secondaire);
    bouton->setIcone(QStringLiteral("mic"));
    // The button starts a recording only if none of any mode is running. While another mode
    // records, it is shown without an action, so two recordings cannot be started over each other
    // from here.
    if (!mode_) bouton->setAction([this] { demarrerAudio(ModeAudio::oral); });
  }
  bouton->setObjectName(QStringLiteral("enregistrer-oral"));
  c->addWidget(bouton, 0, Qt::AlignLeft);
  return w;
}

// Remembers the tab for this question and refreshes; nothing is written to the interview, so
// changing tabs does not alter the answer.
void SaisiePage::choisirOral(const Question& question, bool oral) {
  choixOral_.insert(question.id, oral);
  actualiser();
}

// --- Chosen values -----------------------------------------------------------------

QWidget* SaisiePage::valeurChoisie(const Question& q, std::function<void()> action, const QString& libelle,
                                   const QString& icone, const std::optional<QString>& valeur) {
  auto* w = disposition::colonne(TmEcart::moyen);
  auto* c = disposition::couche(w);
  // The clear button comes with the value, so a question with nothing to show has only the button
  // that opens the dialog.
  if (valeur) {
    auto* rangee = new QWidget;
    auto* r = new QHBoxLayout(rangee);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(TmEcart::petit);
    auto* t = new TmTexte(*valeur, TmTypo{18, 600}, TmCouleur::onSurface);
    t->setObjectName(QStringLiteral("valeur"));
    r->addWidget(t);
    auto* effacer = new TmBoutonIcone(QStringLiteral("delete_outline"), texteIu("Effacer la réponse", "Clear the answer"));
    effacer->setObjectName(QStringLiteral("effacer"));
    effacer->setAction([this, &q] { repondre(q, Json()); });
    r->addWidget(effacer);
    r->addStretch(1);
    c->addWidget(rangee);
  }
  auto* bouton = new TmBouton(libelle, TmGenreBouton::secondaire);
  bouton->setObjectName(QStringLiteral("choisir"));
  bouton->setIcone(icone);
  bouton->setAction(std::move(action));
  c->addWidget(bouton, 0, Qt::AlignLeft);
  return w;
}

QWidget* SaisiePage::etatGarde(const Question& q, const QString& icone, const QString& texte) {
  auto* rangee = new QWidget;
  rangee->setObjectName(QStringLiteral("garde"));
  auto* r = new QHBoxLayout(rangee);
  r->setContentsMargins(0, 0, 0, 0);
  r->setSpacing(TmEcart::petit);
  r->addWidget(new TmIcone(icone, 20, TmCouleur::primary), 0, Qt::AlignVCenter);
  auto* t = new TmTexte(texte, TmTypo::corpsFort, TmCouleur::onSurface);
  t->setObjectName(QStringLiteral("texte-garde"));
  r->addWidget(t, 1, Qt::AlignVCenter);
  auto* effacer = new TmBoutonIcone(QStringLiteral("delete_outline"), texteIu("Effacer la réponse", "Clear the answer"));
  effacer->setObjectName(QStringLiteral("effacer"));
  // A position is plain text in the interview, so storing null is enough to clear it. The other
  // kinds that use this row store the id of a file, and go through retirerReponseFichier instead.
  if (q.type == QLatin1String("gps"))
    effacer->setAction([this, &q] { repondre(q, Json()); });
  else
    effacer->setAction([this, &q] { retirerReponseFichier(q); });
  r->addWidget(effacer);
  return rangee;
}

QCoro::Task<> SaisiePage::choisirDate(const Question& question) {
  QPointer<SaisiePage> moi(this);
  // The id is copied before the dialog opens because the reference may not outlive the wait. For
  // the same reason the question is looked up again before its answer is stored.
  const QString id = question.id;
  QDate initiale = QDate::fromString(texteDe(ouvert_->entretien.valeur(question)), QStringLiteral("yyyy-MM-dd"));
  if (!initiale.isValid()) initiale = QDate::currentDate();
  const std::optional<QDate> date = co_await dialogues_saisie::demanderDate(this, initiale);
  // The page can be destroyed while the dialog is open, so this test must come before any use of a
  // member. A cancelled dialog leaves the stored answer as it was.
  if (!moi || !date) co_return;
  if (const Question* q = questionParId(id)) co_await repondre(*q, json_souple::utf8(date->toString(QStringLiteral("yyyy-MM-dd"))));
}

QCoro::Task<> SaisiePage::choisirHeure(const Question& question) {
  QPointer<SaisiePage> moi(this);
  const QString id = question.id;
  QTime initiale = QTime::currentTime();
  const QStringList parties = texteDe(ouvert_->entretien.valeur(question)).split(QLatin1Char(':'));
  // A stored 14:05 opens the dialog at 14:05, and an out-of-range 25:70 at 23:59, as QTime would
  // be invalid without the clamping. Anything but two parts around a colon opens it at the current
  // time.
  if (ouvert_->entretien.valeur(question).is_string() && parties.size() == 2)
    initiale = QTime(std::clamp(parties[0].toInt(), 0, 23), std::clamp(parties[1].toInt(), 0, 59));
  const std::optional<QTime> heure = co_await dialogues_saisie::demanderHeure(this, initiale);
  if (!moi || !heure) co_return;
  if (const Question* q = questionParId(id)) co_await repondre(*q, json_souple::utf8(heure->toString(QStringLiteral("HH:mm"))));
}

// --- Position --------------------------------------------------------------------

QWidget* SaisiePage::champGps(const Question& q) {
  auto* w = disposition::colonne(TmEcart::moyen);
  auto* c = disposition::couche(w);
  // The stored text is latitude, longitude and an optional accuracy, separated by commas. An
  // unanswered question splits into a single empty part, so the test for two parts also covers it.
  const QStringList parties = texteDe(ouvert_->entretien.valeur(q)).split(QLatin1Char(','));
  if (parties.size() >= 2) {
    auto* bloc = disposition::colonne(TmEcart::serre);
    auto* b = disposition::couche(bloc);
    b->addWidget(etatGarde(q, QStringLiteral("location_on"),
                           texteIu("Position relevée : ", "Position recorded: ") + saisie::coordonnee(parties[0]) +
                               texteIu(" ; ", "; ") + saisie::coordonnee(parties[1])));
    if (parties.size() >= 3) {
      auto* precision = new TmTexte(texteIu("Précision : ", "Accuracy: ") + QString::number(parties[2].trimmed().toInt()) +
                                        QStringLiteral(" m"),
                                    TmTypo::corps, TmCouleur::onSurfaceVariant);
      precision->setObjectName(QStringLiteral("precision-gps"));
      b->addWidget(precision);
    }
    c->addWidget(bloc);
  }
  if (positionEchouee_) {
    auto* e = saisie::texteErreur(texteIu("La position n'a pas pu être relevée. Placez-vous à ciel ouvert et réessayez.",
                                          "The position could not be recorded. Move to open sky and try again."));
    e->setObjectName(QStringLiteral("echec-position"));
    c->addWidget(e);
  }
  auto* bouton = new TmBouton(recherchePosition_ ? texteIu("Recherche de la position...", "Searching for the position...")
                                                 : texteIu("Relever la position", "Record the position"),
                              TmGenreBouton::secondaire);
  bouton->setObjectName(QStringLiteral("position"));
  bouton->setIcone(QStringLiteral("my_location"));
  // While a search is running the button has no action, which keeps a second one from being
  // started on top of it.
  if (!recherchePosition_) bouton->setAction([this] { releverPosition(); });
  c->addWidget(bouton, 0, Qt::AlignLeft);
  return w;
}

QCoro::Task<> SaisiePage::releverPosition() {
  QPointer<SaisiePage> moi(this);
  // The question is fixed when the search starts: if the user moves to another one before the
  // position arrives, the answer still goes to the question it was asked for.
  const QString id = courante_.value_or(QString());
  recherchePosition_ = true;
  positionEchouee_ = false;
  actualiser();
  const std::optional<Position> position = co_await appareil_.releverPosition();
  if (!moi) co_return;
  recherchePosition_ = false;
  if (!position) {
    positionEchouee_ = true;
  } else if (const Question* q = questionParId(id); q && ouvert_) {
    // The stored form: latitude, longitude and the accuracy in whole metres.
    QString texte = QString::number(position->latitude, 'g', QLocale::FloatingPointShortest) + QLatin1Char(',') +
                    QString::number(position->longitude, 'g', QLocale::FloatingPointShortest);
    // An accuracy of 12.6 is stored as 13. The coordinates above use the shortest form that reads
    // back as the same number, where the default six digits would turn 48.856613 into 48.8566.
    if (position->precision) texte += QLatin1Char(',') + QString::number(std::llround(*position->precision));
    co_await repondre(*q, json_souple::utf8(texte));
    co_return;
  }
  // Reached when the search failed, or when the question or the interview is no longer there; it
  // takes the searching state off the screen. A stored position has already returned above.
  actualiser();
}

// --- Files -------------------------------------------------------------------------

QWidget* SaisiePage::champPhoto(const Question& q) {
  auto* w = disposition::colonne(TmEcart::moyen);
  auto* c = disposition::couche(w);
  const Json v = ouvert_->entretien.valeur(q);
  if (v.is_string()) {
    // A photo whose preview cannot be shown still gets the line below, so it can be cleared or
    // retaken.
    if (QWidget* i = image(texteDe(v), texteIu("Photo enregistrée", "Photo saved"))) c->addWidget(i);
    c->addWidget(etatGarde(q, QStringLiteral("photo_camera"), texteIu("Photo enregistrée", "Photo saved")));
  }
  auto* bouton = new TmBouton(v.is_string() ? texteIu("Reprendre la photo", "Retake the photo")
                                            : texteIu("Choisir une image", "Choose an image"),
                              TmGenreBouton::secondaire);
  bouton->setObjectName(QStringLiteral("photo"));
  bouton->setIcone(QStringLiteral("photo_camera"));
  bouton->setAction([this, &q] { photo(q, true); });
  c->addWidget(bouton, 0, Qt::AlignLeft);
  return w;
}

QWidget* SaisiePage::champAudio(const Question& q) {
  auto* w = disposition::colonne(TmEcart::moyen);
  auto* c = disposition::couche(w);
  const Json v = ouvert_->entretien.valeur(q);
  const bool enCours = mode_ == ModeAudio::reponse;
  // While a new recording is being made, the saved one and its player are hidden, though nothing
  // here removes it.
  if (v.is_string() && !enCours) {
    c->addWidget(etatGarde(q, QStringLiteral("mic"), texteIu("Enregistrement gardé", "Recording saved")));
    if (QWidget* l = lecteur(texteDe(v), QStringLiteral("voix.m4a"))) c->addWidget(l);
  }
  if (enCours) {
    for (QWidget* x : pendantEnregistrement()) c->addWidget(x);
    c->addWidget(ligneEnregistrement(texteIu("Enregistrement en cours · ", "Recording · ") + saisie::duree(temps_)));
  } else {
    c->addWidget(choixLangue());
  }
  TmBouton* bouton;
  if (enCours) {
    bouton = new TmBouton(texteIu("Arrêter l'enregistrement", "Stop recording"), TmGenreBouton::secondaire);
    bouton->setIcone(QStringLiteral("stop"));
    bouton->setAction([this] { arreterAudio(); });
  } else {
    bouton = new TmBouton(v.is_string() ? texteIu("Refaire l'enregistrement", "Record again")
                                        : texteIu("Commencer l'enregistrement", "Start recording"),
                          TmGenreBouton::secondaire);
    bouton->setIcone(QStringLiteral("mic"));
    // As for spoken answers, recording can start only when no other mode is using the microphone.
    if (!mode_) bouton->setAction([this] { demarrerAudio(ModeAudio::reponse); });
  }
  bouton->setObjectName(QStringLiteral("enregistrer-reponse"));
  c->addWidget(bouton, 0, Qt::AlignLeft);
  return w;
}

QWidget* SaisiePage::champSignature(const Question& q) {
  auto* w = disposition::colonne(TmEcart::moyen);
  auto* c = disposition::couche(w);
  const Json v = ouvert_->entretien.valeur(q);
  // The pad is shown when nothing is signed yet, or when the user asked to sign again. In the
  // second case the earlier signature is still stored: resigner() only sets the flag and
  // refreshes.
  if (!v.is_string() || resigner_) {
    auto* pad = new TmSignature({.consigne = texteIu("Signez dans le cadre", "Sign in the box"),
                                 .libelleEffacer = texteIu("Effacer la signature", "Clear the signature"),
                                 .surChangement = [this](const TmTraits& traits, QSizeF taille) { dessiner(traits, taille); }});
    pad->setObjectName(QStringLiteral("signature"));
    c->addWidget(pad);
    return w;
  }
  if (QWidget* i = image(texteDe(v), texteIu("Signature enregistrée", "Signature saved"))) c->addWidget(i);
  c->addWidget(etatGarde(q, QStringLiteral("draw"), texteIu("Signature enregistrée", "Signature saved")));
  auto* bouton = new TmBouton(texteIu("Refaire la signature", "Sign again"), TmGenreBouton::secondaire);
  bouton->setObjectName(QStringLiteral("resigner"));
  bouton->setIcone(QStringLiteral("draw"));
  bouton->setAction([this] { resigner(); });
  c->addWidget(bouton, 0, Qt::AlignLeft);
  return w;
}

void SaisiePage::dessiner(const TmTraits& traits, QSizeF taille) {
  // Kept until the question is left; the view is not rebuilt while drawing.
  traits_ = traits;
  // The pad's size is kept with the strokes because their coordinates mean little without it. Each
  // call replaces the whole drawing, and nothing is written to the interview here.
  taillePad_ = taille;
}

void SaisiePage::resigner() {
  resigner_ = true;
  actualiser();
}

}  // namespace tessamuro
