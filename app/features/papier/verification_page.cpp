// The verification screen's state: the sheet loaded once, the choices made on
// it, and the answers written when it is confirmed.
//
// GCC 12 may destroy twice a class temporary built inside a co_await
// expression: every awaited task is made in a statement of its own first.
#include "features/papier/verification_page.h"
#include "features/papier/papier_page.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/reconstruction.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "papier/images.h"
#include "papier/vision.h"
#include "projet/fichier_projet.h"
#include "questionnaire/types.h"

#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

namespace tessamuro {

namespace verification_page {

QString libelleCase(const CaseAttendue& c) {
  if (c.cible == masque::cibleConsentement) return c.libelle;
  static const QRegularExpression numero(QStringLiteral("^Q\\d+ \u00B7 "));
  QString libelle = c.libelle;
  return libelle.remove(numero);
}

QString sousTitre(std::optional<qint64> exemplaire, int aConfirmer) {
  QStringList parties;
  if (exemplaire) parties << papier_page::titreExemplaire(*exemplaire);
  parties << papier_page::etatLecture(aConfirmer);
  return parties.join(QStringLiteral(" \u00B7 "));
}

}  // namespace verification_page

namespace {

// The fields of the sheet: one per answer target of the expected boxes, in
// questionnaire order, then one per writing area of the template.
std::vector<VerificationPage::Champ> champsDe(const Questionnaire& questionnaire, const Masque& masque) {
  const LibellesSortie mots = types::libellesSortie(AppLocalizations::of());
  const std::vector<VariableAttendue> variables = questionnaire.variablesAttendues();
  const auto titre = [&variables](const QString& cible) {
    if (cible == masque::cibleConsentement) return texteIu("Consentement", "Consent");
    for (const VariableAttendue& v : variables)
      if (v.cle == cible) return QStringLiteral("Q%1. %2").arg(v.numero).arg(v.libelle);
    return cible;
  };
  std::vector<VerificationPage::Champ> champs;
  for (const CaseAttendue& c : masque::casesAttendues(questionnaire, mots.oui, mots.non)) {
    if (champs.empty() || champs.back().cible != c.cible)
      champs.push_back({c.cible, titre(c.cible), {}, std::nullopt});
    champs.back().cases.push_back(c);
  }
  for (int i = 0; i < int(masque.pages.size()); ++i)
    for (const ZoneTexte& zone : masque.pages[std::size_t(i)].zonesTexte)
      champs.push_back({zone.cible, titre(zone.cible), {}, std::make_pair(i, zone)});
  return champs;
}

// The crops of one page's writing areas, as PNG, made on a worker; none for
// a page picture that does not decode.
using Extraits = std::vector<std::pair<QString, QByteArray>>;
QCoro::Task<std::optional<Extraits>> extraitsHorsInterface(QByteArray png, std::vector<ZoneTexte> zones) {
  return images::horsInterface<std::optional<Extraits>>([png = std::move(png), zones = std::move(zones)] {
    std::optional<Extraits> extraits;
    const std::optional<ImageGris> page = png.isEmpty() ? std::nullopt : images::decoderPhoto(png);
    if (!page) return extraits;
    extraits.emplace();
    for (const ZoneTexte& z : zones) extraits->push_back({z.cible, images::encoderPng(vision::decouper(*page, z.cadre))});
    return extraits;
  });
}

// The questionnaire's reference language, in which typed numbers are read.
QString langueDe(const Questionnaire& questionnaire) {
  return questionnaire.langues.value(0, QStringLiteral("fr"));
}

std::vector<ZoneTexte> zonesDePage(const std::vector<VerificationPage::Champ>& champs, int page) {
  std::vector<ZoneTexte> zones;
  for (const VerificationPage::Champ& c : champs)
    if (c.zone && c.zone->first == page) zones.push_back(c.zone->second);
  return zones;
}

}  // namespace

VerificationPage::VerificationPage(const QString& chemin, QString repondant, Appareil& appareil, QWidget* parent)
    : PageFichier(chemin, parent), repondant_(std::move(repondant)), appareil_(appareil) {
  poserEntete(papier_page::titreQuestionnaire(0), [this] { emit fermee(false); });
  // A box ticked or a page turned changes its pane in place, keeping the
  // user's place as a whole rebuild does.
  rafraichissement_ = new TmReconstruction(this, [this] { rafraichirMaintenant(); });
  // The arrow that turned to the first or the last page is disabled there:
  // the keyboard goes on from the other one.
  rafraichissement_->setRepliFocus([this] {
    if (!placeImage_) return;
    for (TmBoutonIcone* fleche : placeImage_->findChildren<TmBoutonIcone*>())
      if ((fleche->objectName() == QLatin1String("page-precedente") ||
           fleche->objectName() == QLatin1String("page-suivante")) &&
          fleche->isVisible() && fleche->isEnabled()) {
        fleche->setFocus(Qt::OtherFocusReason);
        return;
      }
  });
  reconstruire();
  // Loading starts once the screen has drawn its spinner.
  QPointer<VerificationPage> moi(this);
  QTimer::singleShot(0, this, [moi] {
    if (moi) moi->charger();
  });
}

VerificationPage::~VerificationPage() = default;

QCoro::Task<> VerificationPage::charger() {
  QPointer<VerificationPage> moi(this);
  avecFichier([this](FichierProjet& f) {
    questionnaire_ = f.questionnairePublie();
    masque_ = masque::lireMasque(f);
    lecture_ = papier::lecture(f, repondant_);
    const std::optional<Repondant> r = f.repondant(repondant_);
    numero_ = r ? r->numero : 0;
    if (lecture_)
      for (const QString& id : std::as_const(lecture_->pages)) pages_.append(f.pieceJointe(id).value_or(QByteArray()));
  });
  if (!questionnaire_ || !lecture_) {
    charge_ = true;
    reconstruire();
    co_return;
  }
  multiples_ = papier::ciblesMultiples(*questionnaire_);
  std::vector<Champ> champs = champsDe(*questionnaire_, masque_);
  for (const Champ& c : champs)
    if (c.zone && !textes_.contains(c.cible)) textes_.insert(c.cible, new TmControleurTexte(QString(), this));
  for (const Proposition& p : lecture_->propositions) {
    valeurs_.insert(p.cible, p.valeurs);
    if (p.aConfirmer) aConfirmer_.insert(p.cible);
  }
  // The writing areas' crops, page after page, each offered to the device's
  // text recognition.
  const QString langue = langueDe(*questionnaire_);
  for (int i = 0; i < int(pages_.size()); ++i) {
    std::vector<ZoneTexte> zones = zonesDePage(champs, i);
    if (zones.empty()) continue;
    auto decoupage = extraitsHorsInterface(pages_[i], std::move(zones));
    const std::optional<Extraits> extraits = co_await std::move(decoupage);
    if (!moi) co_return;
    if (!extraits) continue;
    for (const auto& extrait : *extraits) {
      extraits_.insert(extrait.first, extrait.second);
      imagesExtraits_.insert(extrait.first, QImage::fromData(extrait.second, "PNG"));
      auto reconnaissance = appareil_.reconnaitreTexte(extrait.second, langue);
      const std::optional<QString> lu = co_await std::move(reconnaissance);
      if (!moi) co_return;
      if (lu && !lu->trimmed().isEmpty()) {
        textes_.value(extrait.first)->setTexte(lu->trimmed());
        proposes_.insert(extrait.first);
      }
    }
  }
  champs_ = std::move(champs);
  charge_ = true;
  reconstruire();
}

void VerificationPage::choisir(const QString& cible, const QString& code) {
  QStringList liste = valeurs_.value(cible);
  if (multiple(cible)) {
    if (!liste.removeOne(code)) liste.append(code);
  } else {
    liste = liste == QStringList{code} ? QStringList{} : QStringList{code};
  }
  valeurs_.insert(cible, liste);
  corrigees_.insert(cible);
  aConfirmer_.remove(cible);
  rafraichir({cible});
}

void VerificationPage::allerPage(int page) {
  if (page < 0 || page >= int(pages_.size()) || page == page_) return;
  page_ = page;
  imageARefaire_ = true;
  rafraichissement_->reconstruire();
}

void VerificationPage::valider() {
  if (!charge_ || !questionnaire_ || !lecture_ || erreur_) return;
  // The project takes one value for a question of one answer: two boxes
  // still chosen there go back to the user before anything is written.
  QStringList doubles;
  for (const Champ& c : champs_)
    if (!c.cases.empty() && !multiple(c.cible) && valeurs_.value(c.cible).size() >= 2 && !doubles.contains(c.cible)) {
      aConfirmer_.insert(c.cible);
      doubles << c.cible;
    }
  if (!doubles.isEmpty()) {
    rafraichir(doubles);
    if (QWidget* premier = blocs_.value(doubles.first()); premier && defilementChamps_)
      defilementChamps_->ensureWidgetVisible(premier);
    return;
  }
  const QString langue = langueDe(*questionnaire_);
  const std::vector<VariableAttendue> variables = questionnaire_->variablesAttendues();
  QSet<QString> corrigees = corrigees_;
  QList<QPair<QString, QList<Json>>> reponses;
  for (const Champ& c : champs_) {
    if (!c.cases.empty()) {
      QList<Json> liste;
      for (const QString& code : valeurs_.value(c.cible)) {
        const auto boite = std::find_if(c.cases.begin(), c.cases.end(), [&code](const CaseAttendue& b) { return b.code == code; });
        if (boite != c.cases.end() && boite->valeur) liste.append(Json(*boite->valeur));
        else liste.append(json_souple::utf8(code));
      }
      reponses.append({c.cible, liste});
      continue;
    }
    const TmControleurTexte* controleur = textes_.value(c.cible);
    const QString texte = controleur ? controleur->texte().trimmed() : QString();
    if (texte.isEmpty()) continue;
    const auto variable = std::find_if(variables.begin(), variables.end(),
                                       [&c](const VariableAttendue& v) { return v.cle == c.cible; });
    const bool nombre = variable != variables.end() && variable->type == QLatin1String("nombre");
    reponses.append({c.cible, {nombre ? papier::valeurLue(texte, langue) : Json(json_souple::utf8(texte))}});
    if (proposes_.contains(c.cible)) corrigees.insert(c.cible);
  }
  const bool ecrit = avecFichier([&](FichierProjet& f) {
    papier::validerFeuille(f, corrigees, *questionnaire_, repondant_, reponses);
  });
  if (ecrit) {
    emit fermee(true);
    return;
  }
  // The error alert takes the fields' place once the tap on the button, which
  // the header then replaces, is over.
  QTimer::singleShot(0, this, [this] { reconstruire(); });
}

}  // namespace tessamuro
