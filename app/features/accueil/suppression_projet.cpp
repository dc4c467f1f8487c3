#include "features/accueil/suppression_projet.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "serveur/compte_supabase.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

QString pasLaBonne() { return texteIu("Ce n'est pas la bonne réponse.", "That is not the right answer."); }

}  // namespace

CompteSuppression compteSuppressionDe(CompteSupabase* compte) {
  CompteSuppression c;
  c.session = [compte]() -> std::optional<Session> {
    if (!compte) return std::nullopt;
    return compte->session();
  };
  c.connecter = [compte](QString email, QString motDePasse) -> QCoro::Task<Session> {
    if (!compte) throw ErreurServeur(GenreErreur::sessionFinie, {});
    co_return co_await compte->connecter(email, motDePasse);
  };
  return c;
}

QString SupprimerDialogue::libelle(PreuveSuppression preuve) {
  switch (preuve) {
    case PreuveSuppression::code:
      return texteIu("Code du projet", "Project code");
    case PreuveSuppression::motDePasse:
      return texteIu("Mot de passe de votre compte", "Your account password");
    case PreuveSuppression::nom: break;
  }
  return texteIu("Recopiez le nom du projet", "Type the project name");
}

SupprimerDialogue::SupprimerDialogue(const QString& nom, qint64 reponses, PreuveSuppression preuve,
                                     std::function<ReponseCode(const QString&)> verifierCode, CompteSuppression compte,
                                     QWidget* parent)
    : TmDialogue(texteIu("Supprimer définitivement ?", "Delete permanently?"), nullptr, parent),
      nom_(nom),
      verifierCode_(std::move(verifierCode)),
      compte_(std::move(compte)),
      mode_(preuve) {
  auto* contenu = new QWidget;
  auto* colonne = new QVBoxLayout(contenu);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::normal);
  auto* alerte = new TmAlerte(AppLocalizations::of().supprimerTexte(reponses, nom), TmGenreAlerte::erreur);
  alerte->setObjectName(QStringLiteral("texte-suppression"));
  colonne->addWidget(alerte);
  saisie_ = new TmControleurTexte({}, this);
  champ_ = new TmChamp(libelle(preuve), saisie_);
  champ_->setObjectName(QStringLiteral("preuve"));
  champ_->setLibelleAuDessus(true);
  champ_->setAutofocus(true);
  champ_->setSurValidation([this](const QString&) { valider(); });
  colonne->addWidget(champ_);
  setContenu(contenu);
  setMode(preuve);

  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([this] { reject(); });
  supprimer_ = new TmBouton(texteIu("Supprimer", "Delete"), TmGenreBouton::danger);
  supprimer_->setObjectName(QStringLiteral("supprimer"));
  supprimer_->setIcone(QStringLiteral("delete_forever"));
  setEnCours(false);
  setActions({annuler, supprimer_});
}

void SupprimerDialogue::setMode(PreuveSuppression mode) {
  mode_ = mode;
  champ_->setLibelle(libelle(mode));
  champ_->setSecret(mode != PreuveSuppression::nom);
  champ_->setNombre(mode == PreuveSuppression::code);
}

void SupprimerDialogue::setErreur(const QString& erreur) {
  erreur_ = erreur;
  champ_->setErreur(erreur);
}

void SupprimerDialogue::setEnCours(bool enCours) {
  enCours_ = enCours;
  // Without an action the button is disabled: one password check at a time.
  if (enCours) supprimer_->setAction({});
  else supprimer_->setAction([this] { valider(); });
}

QCoro::Task<> SupprimerDialogue::valider() {
  if (enCours_) co_return;
  const QString saisi = saisie_->texte();
  switch (mode_) {
    case PreuveSuppression::nom:
      if (saisi.trimmed() == nom_.trimmed()) accept();
      else setErreur(pasLaBonne());
      co_return;
    case PreuveSuppression::code: {
      const ReponseCode r = verifierCode_ ? verifierCode_(saisi.trimmed()) : ReponseCode::faux;
      if (r == ReponseCode::bon) accept();
      else if (r == ReponseCode::bloque)
        setErreur(texteIu("Trop d'essais. Réessayez dans une minute.", "Too many attempts. Try again in a minute."));
      else setErreur(pasLaBonne());
      co_return;
    }
    case PreuveSuppression::motDePasse: break;
  }
  const std::optional<Session> session = compte_.session ? compte_.session() : std::nullopt;
  if (!session) {
    // Nobody is signed in any more: the name is the proof, as for anyone.
    setMode(PreuveSuppression::nom);
    co_return;
  }
  setEnCours(true);
  QPointer<SupprimerDialogue> moi(this);
  try {
    co_await compte_.connecter(session->email, saisi);
  } catch (const ErreurServeur& e) {
    if (!moi) co_return;
    setEnCours(false);
    if (e.genre() == GenreErreur::horsLigne)
      setErreur(texteIu("Sans connexion, le mot de passe ne peut pas être vérifié. Réessayez une fois connecté.",
                        "Offline, the password cannot be checked. Try again once connected."));
    else setErreur(pasLaBonne());
    co_return;
  } catch (...) {
    if (moi) setEnCours(false);
    throw;
  }
  if (!moi) co_return;
  setEnCours(false);
  accept();
}

namespace options_projet {

void informer(QWidget* parent, const QString& titre, const QString& texte) {
  auto* corps = new TmTexte(texte, TmTypo::corps, TmCouleur::onSurface);
  corps->setObjectName(QStringLiteral("texte-information"));
  TmDialogue dialogue(titre, corps, parent);
  auto* compris = new TmBouton(texteIu("Compris", "OK"), TmGenreBouton::principal);
  compris->setObjectName(QStringLiteral("compris"));
  compris->setAction([&dialogue] { dialogue.accept(); });
  dialogue.setActions({compris});
  dialogue.exec();
}

bool confirmerSuppression(QWidget* parent, CompteSuppression compte, const QString& nom, PreuveSuppression preuve,
                          qint64 reponses, std::function<ReponseCode(const QString&)> verifierCode) {
  SupprimerDialogue dialogue(nom, reponses, preuve, std::move(verifierCode), std::move(compte), parent);
  return dialogue.exec() == QDialog::Accepted;
}

}  // namespace options_projet

}  // namespace tessamuro
