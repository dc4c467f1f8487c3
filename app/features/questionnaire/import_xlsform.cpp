#include "features/questionnaire/import_xlsform.h"

#include "appareil.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/import_classeur.h"
#include "l10n/app_localizations.h"
#include "systeme/choix_fichier.h"

#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace tessamuro::xlsform_dialogues {

namespace {

QVBoxLayout* colonne(QWidget* w, int espacement) {
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(espacement);
  return l;
}

QCoro::Task<> refuser(QWidget* contexte, QString message) {
  QPointer<RefusXlsformDialogue> dialogue = new RefusXlsformDialogue(message, contexte);
  co_await TmDialogue::attendre(dialogue.data());
  if (dialogue) dialogue->deleteLater();
}

}  // namespace

QString texteRemarque(const AppLocalizations& m, const RemarqueXlsform& r) {
  switch (r.genre) {
    case GenreRemarque::typeIgnore: return m.xlsformTypeIgnore(r.ligne, r.texte);
    case GenreRemarque::repetitionIgnoree: return m.xlsformRepetitionIgnoree(r.ligne, r.texte);
    case GenreRemarque::conditionIgnoree: return m.xlsformConditionIgnoree(r.ligne, r.texte);
    case GenreRemarque::contrainteIgnoree: return m.xlsformContrainteIgnoree(r.ligne, r.texte);
    case GenreRemarque::noteIgnoree: return m.xlsformNoteIgnoree(r.ligne, r.texte);
    case GenreRemarque::listeIntrouvable: return m.xlsformListeIntrouvable(r.ligne, r.texte);
  }
  return r.versTexte();
}

QString messageRefus(const AppLocalizations& m, RaisonXlsform raison) {
  switch (raison) {
    case RaisonXlsform::illisible: return m.xlsformIllisible();
    case RaisonXlsform::pasUnXlsform: return m.xlsformPasUnXlsform();
    case RaisonXlsform::vide: return m.xlsformVide();
    case RaisonXlsform::tropGros: {
      const QLocale langue(m.localeName());
      return m.xlsformTropGros(langue.toString(xlsform::reponsesMax));
    }
  }
  return m.xlsformIllisible();
}

RefusXlsformDialogue::RefusXlsformDialogue(const QString& message, QWidget* parent)
    : TmDialogue(AppLocalizations::of().xlsformImportTitre(), nullptr, parent) {
  const AppLocalizations& m = AppLocalizations::of();
  setObjectName(QStringLiteral("dialogue-refus-xlsform"));
  auto* alerte = new TmAlerte(message, TmGenreAlerte::erreur);
  alerte->setObjectName(QStringLiteral("message-refus"));
  setContenu(alerte);
  auto* fermer = new TmBouton(m.xlsformImportFermer(), TmGenreBouton::principal);
  fermer->setObjectName(QStringLiteral("fermer"));
  fermer->setAction([this] { accept(); });
  setActions({fermer});
}

ResumeXlsformDialogue::ResumeXlsformDialogue(const QString& nomFichier, const XlsformLu& lu, QWidget* parent)
    : TmDialogue(AppLocalizations::of().xlsformImportTitre(), nullptr, parent) {
  const AppLocalizations& m = AppLocalizations::of();
  setObjectName(QStringLiteral("dialogue-import-xlsform"));
  auto* corps = new QWidget;
  QVBoxLayout* l = colonne(corps, TmEcart::petit);

  auto* nom = new TmTexte(nomFichier, TmTypo::corpsGras, TmCouleur::onSurface);
  nom->setObjectName(QStringLiteral("nom-fichier"));
  l->addWidget(nom);
  const Questionnaire& q = lu.questionnaire;
  auto* taille = new TmTexte(m.xlsformResume(q.nombreQuestions(), static_cast<qint64>(q.sections.size())),
                             TmTypo::corps, TmCouleur::onSurfaceVariant);
  taille->setObjectName(QStringLiteral("resume"));
  l->addWidget(taille);
  l->addSpacing(TmEcart::serre);

  const auto nombre = static_cast<qint64>(lu.remarques.size());
  if (nombre == 0) {
    auto* alerte = new TmAlerte(m.xlsformToutRepris(), TmGenreAlerte::information);
    alerte->setObjectName(QStringLiteral("alerte-import"));
    l->addWidget(alerte);
  } else {
    auto* alerte = new TmAlerte(m.xlsformNonRepris(nombre), TmGenreAlerte::avertissement);
    alerte->setObjectName(QStringLiteral("alerte-import"));
    l->addWidget(alerte);
    auto* liste = new QWidget;
    liste->setObjectName(QStringLiteral("remarques"));
    QVBoxLayout* lignes = colonne(liste, TmEcart::serre);
    const auto montrees = std::min<qint64>(nombre, remarquesListees);
    for (qint64 i = 0; i < montrees; ++i)
      lignes->addWidget(new TmTexte(texteRemarque(m, lu.remarques[static_cast<std::size_t>(i)]), TmTypo::legende,
                                    TmCouleur::onSurfaceVariant));
    if (nombre > montrees)
      lignes->addWidget(
          new TmTexte(m.xlsformEtAutres(nombre - montrees), TmTypo::legende, TmCouleur::onSurfaceVariant));
    l->addWidget(liste);
  }
  setContenu(corps);

  auto* annuler = new TmBouton(m.xlsformImportAnnuler(), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([this] { reject(); });
  auto* importer = new TmBouton(m.xlsformImportConfirmer(), TmGenreBouton::principal);
  importer->setObjectName(QStringLiteral("importer"));
  importer->setAction([this] { accept(); });
  setActions({annuler, importer});
}

QCoro::Task<std::optional<Questionnaire>> importerXlsform(QWidget* contexte, Appareil& appareil,
                                                          QString titreParDefaut) {
  QPointer<QWidget> ecran = contexte;
  const AppLocalizations& m = AppLocalizations::of();
  const choix_fichier::Refus refusChoix{.tropGros = messageRefus(m, RaisonXlsform::tropGros),
                                        .illisible = messageRefus(m, RaisonXlsform::illisible)};
  const auto choix = co_await choix_fichier::attendre(contexte, [&appareil] { return appareil.choisirFichierDonnees(); }, refusChoix);
  if (!choix) co_return std::nullopt;
  if (choix->refus) {
    co_await refuser(ecran, *choix->refus);
    co_return std::nullopt;
  }
  const std::optional<FichierChoisi>& fichier = choix->choisi;
  if (!fichier || !ecran) co_return std::nullopt;

  std::optional<XlsformLu> lu;
  std::optional<RaisonXlsform> refus;
  try {
    // A CSV or an old binary workbook is no XLSForm for this reader: say so
    // rather than that the file is damaged.
    if (!fichier->nom.toLower().endsWith(QLatin1String(".xlsx"))) throw ErreurXlsform(RaisonXlsform::pasUnXlsform);
    lu = xlsform::lireXlsform(fichier->octets, titreParDefaut);
  } catch (const ErreurXlsform& e) {
    refus = e.raison();
  }
  if (!ecran) co_return std::nullopt;
  if (refus) {
    const QString message = messageRefus(AppLocalizations::of(), *refus);
    co_await refuser(ecran, message);
    co_return std::nullopt;
  }

  QPointer<ResumeXlsformDialogue> resume = new ResumeXlsformDialogue(fichier->nom, *lu, ecran);
  const bool accepte = co_await TmDialogue::attendre(resume.data());
  if (resume) resume->deleteLater();
  if (!accepte) co_return std::nullopt;
  co_return std::move(lu->questionnaire);
}

}  // namespace tessamuro::xlsform_dialogues
