#include "features/accueil/code_ouverture.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/accueil/accueil_etat.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/fichier_projet.h"
#include "serveur/compte_supabase.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tessamuro {

// --- Register of attempts ----------------------------------------------------------

RegistreEssais& RegistreEssais::instance() {
  static RegistreEssais registre;
  return registre;
}

RegistreEssais::Entree RegistreEssais::entree(const QString& chemin) const {
  return entrees_.value(ClesProjets::cle(chemin));
}

void RegistreEssais::poser(const QString& chemin, const Entree& entree) { entrees_.insert(ClesProjets::cle(chemin), entree); }

void RegistreEssais::retirer(const QString& chemin) { entrees_.remove(ClesProjets::cle(chemin)); }

SecoursCode secoursDe(CompteSupabase* compte) {
  if (!compte) return {[] { return std::optional<Session>(); }, {}, {}};
  return {[compte] { return compte->session(); },
          [compte](QString email) { return compte->demanderCode(std::move(email)); },
          [compte](QString code, QString email) { return compte->verifierCode(std::move(code), std::move(email)); }};
}

namespace {

QString texteTropDEssais() {
  return texteIu("Trop d'essais. Réessayez dans une minute.", "Too many attempts. Try again in a minute.");
}
QString texteEchecSecours() {
  return texteIu("Le code n'a pas pu être envoyé ou vérifié. Vérifiez la connexion et le code.",
                 "The code could not be sent or checked. Check the connection and the code.");
}

}  // namespace

// --- The dialog ----------------------------------------------------------------------

OuvrirCodeDialogue::OuvrirCodeDialogue(const QString& chemin, const QString& nom,
                                       std::function<bool(const QString&)> verifier, SecoursCode secours,
                                       std::optional<QString> proprietaire, QWidget* parent)
    : TmDialogue(QString(), nullptr, parent),
      chemin_(chemin),
      nom_(nom),
      verifier_(std::move(verifier)),
      secoursCompte_(std::move(secours)),
      proprietaire_(std::move(proprietaire)),
      code_(new TmControleurTexte({}, this)) {
  setObjectName(QStringLiteral("code-ouverture"));
  auto* contenu = new QWidget;
  auto* l = new QVBoxLayout(contenu);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);
  l->addWidget(new TmTexte(nom_, TmTypo::corpsFort, TmCouleur::onSurface));
  texteInfo_ = new TmTexte(QString(), TmTypo::corps, TmCouleur::onSurfaceVariant);
  texteInfo_->setObjectName(QStringLiteral("info"));
  l->addWidget(texteInfo_);
  champ_ = new TmChamp(QString(), code_);
  champ_->setObjectName(QStringLiteral("code"));
  champ_->setLibelleAuDessus(true);
  champ_->setLignes(1);
  champ_->setNombre(true);
  champ_->setAutofocus(true);
  champ_->setSurValidation([this](const QString&) { valeurEntree(); });
  l->addWidget(champ_);
  oublie_ = new TmBouton(texteIu("Code oublié ?", "Forgot the code?"), TmGenreBouton::discret);
  oublie_->setObjectName(QStringLiteral("code-oublie"));
  oublie_->setAction([this] { demanderSecours(); });
  l->addWidget(oublie_, 0, Qt::AlignLeft);
  setContenu(contenu);
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([this] { reject(); });
  ouvrir_ = new TmBouton(texteIu("Ouvrir", "Open"), TmGenreBouton::principal);
  ouvrir_->setObjectName(QStringLiteral("ouvrir"));
  ouvrir_->setIcone(QStringLiteral("lock_open"));
  ouvrir_->setAction([this] { valeurEntree(); });
  setActions({annuler, ouvrir_});
  construire();
}

void OuvrirCodeDialogue::construire() {
  setTitre(secours_ ? texteIu("Code de secours", "Recovery code") : texteIu("Projet verrouillé", "Locked project"));
  texteInfo_->setTexte(info_);
  texteInfo_->setVisible(!info_.isEmpty());
  champ_->setLibelle(secours_ ? texteIu("Code reçu par e-mail", "Code received by email")
                              : texteIu("Code à 6 chiffres", "6-digit code"));
  champ_->setSecret(!secours_);
  champ_->setErreur(erreur_);
  // A lock that names no account offers no recovery at all.
  oublie_->setVisible(!secours_ && proprietaire_.has_value());
  oublie_->setEnabled(!occupe_);
  ouvrir_->setEnabled(!occupe_);
}

void OuvrirCodeDialogue::setOccupe(bool occupe) {
  occupe_ = occupe;
  construire();
}

void OuvrirCodeDialogue::valeurEntree() {
  if (occupe_) return;
  if (secours_) validerSecours();
  else valider();
}

void OuvrirCodeDialogue::valider() {
  RegistreEssais& registre = RegistreEssais::instance();
  const auto entree = registre.entree(chemin_);
  const QDateTime maintenant = registre.horloge();
  if (entree.finBlocage && *entree.finBlocage > maintenant) {
    erreur_ = texteTropDEssais();
    construire();
    return;
  }
  bool juste = false;
  try {
    juste = verifier_(code_->texte().trimmed());
  } catch (const ErreurProjet& e) {
    // A file another program holds says so, and costs no attempt; an
    // unreadable file counts as a wrong code.
    if (e.raison() == RaisonErreurProjet::occupe) {
      erreur_ = AppLocalizations::of().projetOuvertAilleurs();
      construire();
      return;
    }
  }
  if (juste) {
    registre.retirer(chemin_);
    accept();
    return;
  }
  const int n = entree.faux + 1;
  if (n < RegistreEssais::essaisPermis) {
    registre.poser(chemin_, {n, std::nullopt});
    erreur_ = texteIu("Code incorrect.", "Wrong code.");
  } else {
    registre.poser(chemin_, {0, maintenant.addSecs(RegistreEssais::secondesDeBlocage)});
    erreur_ = texteTropDEssais();
  }
  construire();
}

bool OuvrirCodeDialogue::secoursPermis(const std::optional<Session>& session) const {
  return session && proprietaire_ && !proprietaire_->isEmpty() && session->id == *proprietaire_;
}

QCoro::Task<> OuvrirCodeDialogue::demanderSecours() {
  if (occupe_ || !proprietaire_) co_return;
  const auto session = secoursCompte_.session ? secoursCompte_.session() : std::nullopt;
  if (!session) {
    info_ = texteIu("Connectez-vous à votre compte pour recevoir un code de secours.",
                    "Sign in to your account to receive a recovery code.");
    construire();
    co_return;
  }
  if (!secoursPermis(session)) {
    info_ = texteIu("Seul le compte qui a posé ce code peut recevoir un code de secours.",
                    "Only the account that set this code can receive a recovery code.");
    construire();
    co_return;
  }
  QPointer<OuvrirCodeDialogue> moi(this);
  setOccupe(true);
  const QString adresse = session->email;
  bool envoye = false;
  try {
    co_await secoursCompte_.demanderCode(adresse);
    envoye = true;
  } catch (const ErreurServeur&) {
  }
  if (!moi) co_return;
  if (envoye) {
    code_->setTexte({});
    secours_ = true;
    erreur_.clear();
    info_ = texteIu(
                "Un code a été envoyé à %1. Saisissez-le pour ouvrir le projet. Vous pourrez ensuite retirer "
                "ou changer le code.",
                "A code was sent to %1. Enter it to open the project. You can then remove or change the code.")
                .arg(adresse);
  } else {
    info_ = texteEchecSecours();
  }
  setOccupe(false);
}

QCoro::Task<> OuvrirCodeDialogue::validerSecours() {
  const auto session = secoursCompte_.session ? secoursCompte_.session() : std::nullopt;
  if (!secoursPermis(session)) co_return;
  QPointer<OuvrirCodeDialogue> moi(this);
  setOccupe(true);
  std::optional<Session> verifie;
  try {
    verifie = co_await secoursCompte_.verifierCode(code_->texte().trimmed(), session->email);
  } catch (const ErreurServeur&) {
  }
  if (!moi) co_return;
  // The code proves the address; the account behind it must still be the lock's.
  if (verifie && secoursPermis(verifie)) {
    occupe_ = false;
    accept();
    co_return;
  }
  erreur_ = texteEchecSecours();
  setOccupe(false);
}

// --- Free functions --------------------------------------------------------------------

namespace code_ouverture {

void poserVerrou(FichierProjet& fichier, const QString& code, const std::optional<QString>& compte) {
  fichier.transaction([&] {
    fichier.poserVerrou(code);
    if (compte && !compte->isEmpty())
      fichier.definirInfo(QString::fromLatin1(cleProprietaire), *compte);
    else
      fichier.base().executer(QStringLiteral("DELETE FROM projet WHERE cle = ?"), {QString::fromLatin1(cleProprietaire)});
  });
}

std::optional<QString> proprietaire(FichierProjet& fichier) {
  if (!fichier.verrouille()) return std::nullopt;
  auto compte = fichier.info(QString::fromLatin1(cleProprietaire));
  if (compte && compte->isEmpty()) return std::nullopt;
  return compte;
}

bool demanderCodeOuverture(QWidget* parent, const QString& chemin, CompteSupabase* compte, const QString& nom,
                           std::function<bool(const QString&)> verifier, std::optional<QString> proprietaire) {
  OuvrirCodeDialogue dialogue(chemin, nom, std::move(verifier), secoursDe(compte), std::move(proprietaire), parent);
  return dialogue.exec() == QDialog::Accepted;
}

}  // namespace code_ouverture

}  // namespace tessamuro
