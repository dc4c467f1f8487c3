#include "features/questionnaire/editeur_espace.h"

#include "features/questionnaire/editeur_filtre.h"
#include "features/questionnaire/editeur_question.h"
#include "l10n/app_localizations.h"
#include "projet/fichier_projet.h"

#include <QFileInfo>
#include <QPointer>

namespace tessamuro::espace_editeur {

// Every write opens the file for that one operation; on failure the handle's
// destructor closes it before the error goes on.

std::unique_ptr<EditeurEtat> creerEditeur(Source source) {
  const QString chemin = source.chemin;
  EditeurEtat::Parametres p;
  p.questionnaire = std::move(source.questionnaire);
  p.version = source.version;
  p.banque = BanqueQuestions(source.dossierBanque.isEmpty() ? QFileInfo(chemin).absolutePath() : source.dossierBanque);
  {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    p.genre = f.genreEtude();
    f.fermer();
  }
  {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    p.sectionsVerrouillees = f.sectionsVerrouillees();
    f.fermer();
  }
  p.ia = source.ia;
  p.projetId = std::move(source.projetId);
  // The save updates the state's version: the state is made below, after
  // the action that needs it.
  auto etat = std::make_shared<EditeurEtat*>(nullptr);
  p.enregistrer = [chemin, etat, publiee = std::move(source.versionPubliee)](const Questionnaire& questionnaire) {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    f.enregistrerQuestionnaire(questionnaire);
    if (*etat) (*etat)->version = f.versionDuQuestionnaire();
    const int versionPubliee = f.versionPubliee();
    f.fermer();
    if (publiee) publiee(versionPubliee);
  };
  p.enregistrerGenre = [chemin](const QString& genre) {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    f.definirGenreEtude(genre);
    f.fermer();
  };
  p.enregistrerVerrous = [chemin](const QStringList& sections) {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    f.definirSectionsVerrouillees(sections);
    f.fermer();
  };
  Appareil* appareil = source.appareil;
  p.choisirImage = [appareil]() -> QCoro::Task<std::optional<FichierChoisi>> {
    if (!appareil) co_return std::nullopt;
    co_return co_await appareil->choisirImage();
  };
  auto r = std::make_unique<EditeurEtat>(std::move(p));
  *etat = r.get();
  return r;
}

LecteurLogo lecteurLogo(const QString& chemin) {
  return [chemin](const QString& identifiant) -> std::optional<QByteArray> {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    std::optional<QByteArray> octets = f.pieceJointe(identifiant);
    f.fermer();
    return octets;
  };
}

EnregistreurLogo enregistreurLogo(const QString& chemin) {
  return [chemin](const QString& nom, const QByteArray& octets) {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    const QString id = f.ajouterPieceJointe(octets, QStringLiteral("image"), nom);
    f.fermer();
    return id;
  };
}

QString etatDuQuestionnaire(const EditeurEtat& etat, int versionPubliee) {
  const AppLocalizations& m = AppLocalizations::of();
  QStringList parties;
  parties << m.editeurVersion(etat.version) + QStringLiteral(", ") +
                 (versionPubliee >= etat.version ? m.editeurPubliee() : m.editeurAPublier());
  if (etat.erreurEnregistrement) parties << m.editeurNonEnregistre();
  else if (etat.enregistreLe) parties << m.editeurEnregistreA(etat.enregistreLe->toString(QStringLiteral("HH:mm")));
  parties << m.editeurNombreQuestions(etat.questionnaire.nombreQuestions());
  return parties.join(QStringLiteral(" · "));
}

bool selectionnerQuestion(QWidget* contexte, EditeurEtat& etat, const QString& questionId) {
  Question* q = questionParId(etat, questionId);
  if (!q) return false;
  if (etat.estVerrouillee(q)) {
    editeur_page::direSectionVerrouillee(contexte);
    return false;
  }
  etat.ouvrir(*q);
  return true;
}

void ouvrirQuestion(QWidget* contexte, EditeurEtat& etat, const QString& questionId, const Montrer& montrer,
                    const std::function<void()>& fermer) {
  if (selectionnerQuestion(contexte, etat, questionId)) montrer(new QuestionPage(etat, questionId, fermer));
}

void ouvrirPoints(EditeurEtat& etat, const Montrer& montrer, const std::function<void()>& fermer,
                  std::function<void(const QString&)> ouvrirQuestion) {
  montrer(new PointsPage(
      etat,
      [fermer, ouvrirQuestion = std::move(ouvrirQuestion)](const QString& id) {
        fermer();
        if (ouvrirQuestion) ouvrirQuestion(id);
      },
      fermer));
}

void apercu(EditeurEtat& etat, ApercuPage::Parametres parametres, const Montrer& montrer,
            const std::function<void()>& fermer) {
  etat.enregistrerMaintenant();
  parametres.etat = &etat;
  auto* page = new ApercuPage(std::move(parametres));
  page->retour = fermer;
  montrer(page);
}

QString nomDocument(const Questionnaire& questionnaire, const QString& langue, const QString& nomProjet) {
  const QString titre = modele::lireTexte(questionnaire.titre, langue);
  // The cleaning turns an empty name into a generic one; the project's name
  // is wanted instead.
  const bool vide = std::all_of(titre.cbegin(), titre.cend(), [](QChar c) {
    return c.isSpace() || c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c);
  });
  return vide ? nomProjet.trimmed() : apercu_page::nomFichier(titre);
}

QCoro::Task<> imprimerQuestionnaire(QWidget* contexte, EditeurEtat& etat, Appareil& appareil, LecteurLogo lireLogo,
                                    QString nomProjet, QString idProjet, bool questionnaireSeul) {
  QPointer<QWidget> vue(contexte);
  etat.enregistrerMaintenant();
  bool echec = false;
  try {
    const QByteArray pdf =
        apercu_page::pdfDuQuestionnaire(AppLocalizations::of(), etat, lireLogo, questionnaireSeul, idProjet);
    const QString nom = nomDocument(etat.questionnaire, etat.langue, nomProjet);
    co_await appareil.imprimer(pdf, nom);
  } catch (...) {
    // Whatever failed (the logo, the layout, the printer), the user is told
    // the same thing and may try again.
    echec = true;
  }
  if (echec && vue) editeur_page::direMessage(vue, AppLocalizations::of().apercuDocumentImpossible());
}

}  // namespace tessamuro::espace_editeur
