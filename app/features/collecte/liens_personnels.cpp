/*
 * Builds the CSV text and the card through which personal answer links are created, renewed,
 * copied and exported. The state lives in liens_, message_, occupe_ and the two text controllers,
 * and reconstruire() draws the body again from it, so a change shows once that method has run.
 * Creating, renewing and switching the public link go through faire(), which marks the card busy,
 * awaits the server call and then lire(). Copying and exporting bypass it and work from the data
 * already read. A coroutine that touches the card after a wait first tests a QPointer to it,
 * because the card may be destroyed meanwhile.
 */
#include "features/collecte/liens_personnels.h"

#include "appareil.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/disposition.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/elision.h"
#include "l10n/texte_iu.h"
#include "serveur/collecte_en_ligne_supabase.h"
#include "serveur/compte.h"
#include "systeme/erreur_appareil.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tessamuro {

using disposition::colonne;
using disposition::couche;

namespace liens_personnels {

namespace {

bool commenceCommeUneFormule(QChar c) {
  return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// "+225 07 07 07 07", "(225) 07-07": no spreadsheet reads a formula there.
bool commeUnTelephone(const QString& texte) {
  // An empty text passes, as all_of has nothing to refuse; champCsv() tests for empty first. Since
  // "=", "@", tab and carriage return are outside this set, the exemption can matter only for a
  // text that starts with "+" or "-".
  return std::all_of(texte.begin(), texte.end(), [](QChar c) {
    return c.isDigit() || c == u' ' || c == u'+' || c == u'-' || c == u'.' || c == u'(' || c == u')';
  });
}

// The presence of a date in utiliseLe decides the state. The rows and the CSV both take their
// wording from here, so they agree.
QString etat(const LienPersonnel& l) {
  return l.utiliseLe ? texteIu("utilisé", "used") : texteIu("en attente", "waiting");
}

QString sansHttps(QString adresse) {
  if (adresse.startsWith(QLatin1String("https://"))) adresse.remove(0, 8);
  return adresse;
}

}  // namespace

// Duplicates are kept and a comma does not separate. For example "A; B", two line breaks, a space,
// then ";A" splits into "A", " B", " " and "A", which gives the three labels A, B, A.
QStringList libelles(const QString& texte) {
  static const QRegularExpression separateurs(QStringLiteral("[\\r\\n;]+"));
  QStringList r;
  for (const QString& morceau : texte.split(separateurs)) {
    const QString t = morceau.trimmed();
    if (t.isEmpty()) continue;
    r << t;
    // Tested after blank pieces are skipped, so empty lines do not use up the limit. Labels past
    // it are dropped without a message.
    if (r.size() == maximum) break;
  }
  return r;
}

qint64 nombre(const QString& texte) {
  bool ok = false;
  // Read with the C locale so that the result does not depend on the language of the interface.
  // "12.5", an empty field or a value too large for 64 bits fails and gives 0, while "-5" gives
  // -5, which creer() treats as no unnamed links.
  const qint64 n = QLocale::c().toLongLong(texte.trimmed(), &ok);
  return ok ? n : 0;
}

QString champCsv(const QString& texte) {
  QString r = QStringLiteral("\"");
  // The apostrophe goes inside the quotes, so it becomes the first character of the cell. =1+1 is
  // written as "'=1+1", whereas +225 07 stays "+225 07".
  if (!texte.isEmpty() && commenceCommeUneFormule(texte.front()) && !commeUnTelephone(texte)) r += u'\'';
  for (const QChar c : texte) {
    if (c == u'"') r += u'"';
    r += c;
  }
  r += u'"';
  return r;
}

// Takes the raw label, so an unnamed link has an empty first cell ("") instead of the placeholder
// shown on the card. Each value goes through champCsv(), which lets a label hold a semicolon or a
// quote without shifting the columns.
QByteArray csv(const QList<LienPersonnel>& liens) {
  const QString finDeLigne = QStringLiteral("\r\n");
  const QString sep = QStringLiteral(";");
  QString t = champCsv(texteIu("Personne", "Person")) + sep + champCsv(texteIu("Lien", "Link")) + sep +
              champCsv(texteIu("État", "Status")) + finDeLigne;
  for (const LienPersonnel& l : liens)
    t += champCsv(l.libelle) + sep + champCsv(LienEnLigne::adressePersonnelle(l.jeton)) + sep + champCsv(etat(l)) +
         finDeLigne;
  // toUtf8() adds no byte order mark itself; these three bytes are its UTF-8 form and must come
  // before the header row.
  return QByteArray("\xEF\xBB\xBF") + t.toUtf8();
}

QString nomFichier(const QString& nomProjet) {
  return nomProjet + QStringLiteral(" - ") + texteIu("Liens personnels", "Personal links") + QStringLiteral(".csv");
}

QString libelleAffiche(const LienPersonnel& lien) {
  return lien.libelle.isEmpty() ? texteIu("(sans nom)", "(no name)") : lien.libelle;
}

// Reduces the error to two cases: offline keeps its own sentence, and every other kind gets the
// general one.
QString texteErreur(const ErreurServeur& e) {
  return serveur::texteErreurEquipe(AppLocalizations::of(),
                                    e.genre() == GenreErreur::horsLigne ? GenreErreur::horsLigne : GenreErreur::autre);
}

}  // namespace liens_personnels

using namespace liens_personnels;

// The controllers and colonne_ are made once and outlive each rebuild, which replaces only corps_;
// that is how typed text survives. The first reconstruire() runs while liens_ is still empty and
// so shows the progress indicator, then lire() fills the list. A QCoro task starts at once and
// continues when its returned object is dropped.
CarteLiensPersonnels::CarteLiensPersonnels(Entrees entrees, QWidget* parent)
    : TmCarte(nullptr, parent),
      e_(std::move(entrees)),
      personnes_(new TmControleurTexte({}, this)),
      nombre_(new TmControleurTexte({}, this)) {
  setObjectName(QStringLiteral("liens-personnels"));
  colonne_ = colonne(0);
  setEnfant(colonne_);
  reconstruire();
  lire();
}

CarteLiensPersonnels::~CarteLiensPersonnels() = default;

// Returns early on equal values to spare a rebuild. Otherwise the switch and the controls are
// redrawn from the new values, while the list, the message and the typed text stay as they are,
// with no new reading.
void CarteLiensPersonnels::setLien(const LienEnLigne& lien, bool peutRegler) {
  if (lien == e_.lien && peutRegler == e_.peutRegler) return;
  e_.lien = lien;
  e_.peutRegler = peutRegler;
  reconstruire();
}

// --- Actions -----------------------------------------------------------------------------------

QCoro::Task<> CarteLiensPersonnels::lire() {
  if (!e_.collecte) co_return;
  QPointer<CarteLiensPersonnels> moi(this);
  QList<LienPersonnel> lus;
  try {
    lus = co_await e_.collecte->liensPersonnels(e_.projetId);
  } catch (const ErreurServeur&) {
    // Swallowed here so that faire() does not take a failed reading for a failed action: the
    // success message stays. Assigning the empty list below also ends the progress indicator.
    lus.clear();
  }
  if (!moi) co_return;
  liens_ = std::move(lus);
  reconstruire();
}

// Both parameters are taken by value because they must live in the coroutine frame. The action is
// a lambda that is itself a coroutine and reads its captures from the closure, so the
// std::function has to outlast the wait. The result is true when no ErreurServeur was raised, even
// if the card is gone by then.
QCoro::Task<bool> CarteLiensPersonnels::faire(std::function<QCoro::Task<>()> action, std::optional<QString> reussite) {
  QPointer<CarteLiensPersonnels> moi(this);
  // Set before the rebuild, which leaves the create and renew buttons without an action while
  // occupe_ is true. The methods test the flag as well, which covers the switch, whose handler
  // stays connected.
  occupe_ = true;
  message_.reset();
  reconstruire();
  std::optional<ErreurServeur> echec;
  try {
    co_await action();
    // Placed before lire() so that its rebuild shows the message together with the new list. The
    // action may have caused the card's destruction, hence the test before each use of a member.
    if (moi && reussite) message_ = Message{*reussite, TmGenreAlerte::information};
    if (moi) co_await lire();
  } catch (const ErreurServeur& e) {
    echec = e;
  } catch (...) {
    // Another kind of exception is passed on, but the busy flag is cleared first; otherwise the
    // card would refuse further changes.
    if (moi) {
      occupe_ = false;
      reconstruire();
    }
    throw;
  }
  // From here without a card only the local echec may be read.
  if (!moi) co_return !echec;
  if (echec) message_ = Message{texteErreur(*echec), TmGenreAlerte::erreur};
  occupe_ = false;
  reconstruire();
  co_return !echec;
}

// Labels and unnamed links add up in one request: three labels and the number 2 make five links.
// Either one alone is enough; with neither, a warning is shown and nothing is sent.
QCoro::Task<> CarteLiensPersonnels::creer() {
  if (occupe_ || !e_.peutRegler || !e_.collecte) co_return;
  const QStringList cibles = libelles(personnes_->texte());
  // Qualified because the member nombre(), which returns the controller, hides the free function
  // here.
  const qint64 demande = liens_personnels::nombre(nombre_->texte());
  if (cibles.isEmpty() && demande <= 0) {
    message_ = Message{texteIu("Indiquez des personnes ou un nombre de liens.", "Enter people or a number of links."),
                       TmGenreAlerte::avertissement};
    reconstruire();
    co_return;
  }
  // Clamped while still 64 bits wide, then narrowed, so a huge number cannot wrap in the cast:
  // 5000 becomes 2000 and -5 becomes 0.
  const int sansNom = int(std::clamp<qint64>(demande, 0, maximum));
  const qsizetype total = cibles.size() + sansNom;
  std::optional<QString> reussite =
      QString::number(total) + texteIu(" lien(s) personnel(s) créé(s).", " personal link(s) created.");
  QPointer<CarteLiensPersonnels> moi(this);
  // Captures copies and not the card, so the request keeps its data if the card goes away during
  // the wait.
  std::function<QCoro::Task<>()> action = [collecte = e_.collecte, projet = e_.projetId, cibles,
                                           sansNom]() -> QCoro::Task<> {
    co_await collecte->creerLiensPersonnels(projet, cibles, sansNom);
  };
  co_await faire(std::move(action), std::move(reussite));
  // The controllers are children of the card and disappear with it.
  if (!moi) co_return;
  // Emptied also after a failure: its message says what happened.
  personnes_->setTexte({});
  nombre_->setTexte({});
  reconstruire();
}

// The link is taken by value: faire() starts with a rebuild that retires the button whose handler
// holds the original, and the reading afterwards replaces liens_.
QCoro::Task<> CarteLiensPersonnels::renouveler(LienPersonnel lien) {
  if (occupe_ || !e_.peutRegler || !e_.collecte) co_return;
  std::function<QCoro::Task<>()> action = [collecte = e_.collecte, jeton = lien.jeton]() -> QCoro::Task<> {
    co_await collecte->renouvelerLienPersonnel(jeton);
  };
  std::optional<QString> reussite =
      texteIu("Nouveau lien créé : l'ancien ne marche plus.", "New link created: the old one no longer works.");
  co_await faire(std::move(action), std::move(reussite));
}

// Needs neither the right to change links nor an idle card. It shares message_ with faire(), so
// the text set last is the one shown.
void CarteLiensPersonnels::copier(const LienPersonnel& lien) {
  QGuiApplication::clipboard()->setText(LienEnLigne::adressePersonnelle(lien.jeton));
  const QString nom = libelleAffiche(lien);
  message_ = Message{AppLocalizations::of().francais() ? QStringLiteral("Lien ") + elision::de(nom) + QStringLiteral(" copié.")
                                                       : nom + QStringLiteral("'s link copied."),
                     TmGenreAlerte::information};
  reconstruire();
}

QCoro::Task<> CarteLiensPersonnels::seulementPersonnels(bool seulement) {
  if (occupe_ || !e_.peutRegler || !e_.collecte) co_return;
  // The callback is copied too, so that calling it after the wait does not go through e_ of a card
  // that may be gone.
  std::function<QCoro::Task<>()> action = [collecte = e_.collecte, projet = e_.projetId, seulement,
                                           recharger = e_.recharger]() -> QCoro::Task<> {
    ReglageLien r;
    // The sense is inverted: "only personal links" on means the public link off.
    r.lienPublic = !seulement;
    co_await collecte->regler(projet, r);
    // The whole screen loads again and gives a new card; this one goes.
    if (recharger) recharger();
  };
  // Left empty, so a success shows no message; a failure still shows its own.
  std::optional<QString> reussite;
  co_await faire(std::move(action), std::move(reussite));
}

QCoro::Task<> CarteLiensPersonnels::exporter() {
  if (!liens_ || liens_->isEmpty() || !e_.appareil) co_return;
  // The bytes are fixed before the wait, so a reading that ends while the user picks a place does
  // not alter the file. occupe_ is not set, as nothing changes on the server.
  const QByteArray octets = csv(*liens_);
  QPointer<CarteLiensPersonnels> moi(this);
  try {
    co_await e_.appareil->enregistrer(octets, nomFichier(e_.nomProjet));
  } catch (const ErreurAppareil&) {
    // Nothing is said after saving; a file that could not be written is the exception.
    if (!moi) co_return;
    message_ = Message{texteIu("Le fichier n'a pas pu être enregistré. Choisissez un autre emplacement.",
                               "The file could not be saved. Choose another location."),
                       TmGenreAlerte::erreur};
    reconstruire();
  }
}

// --- Layout ------------------------------------------------------------------------------------

void CarteLiensPersonnels::reconstruire() {
  // Called from taps on the card's own controls: the old body goes once the tap is over.
  if (corps_) disposition::retirer(corps_);
  // The new body is filled while detached and joins colonne_ in the last statement, after the old
  // one has been retired.
  QWidget* c = colonne(TmEcart::moyen);
  corps_ = c;
  auto* titre = new TmTexte(texteIu("Liens personnels", "Personal links"), TmTypo::titreCarte, TmCouleur::onSurface);
  titre->setEntete(true);
  couche(c)->addWidget(titre);
  auto* explication = new TmTexte(texteIu("Un lien par personne ciblée, pour une seule réponse : il ne sert plus "
                                          "ensuite, même transmis à quelqu'un d'autre.",
                                          "One link per targeted person, for a single answer: it no longer works "
                                          "afterwards, even if passed on."),
                                  TmTypo::legendeLarge, TmCouleur::onSurfaceVariant);
  couche(c)->addWidget(explication);

  if (e_.peutRegler) {
    auto* seul = new TmInterrupteur(texteIu("Seulement les liens personnels (le lien public ne reçoit plus de réponse)",
                                            "Only personal links (the public link no longer takes answers)"),
                                    !e_.lien.lienPublic);
    seul->setObjectName(QStringLiteral("seulement-personnels"));
    seul->setSurChangement([this](bool v) { seulementPersonnels(v); });
    couche(c)->addWidget(seul);
  }

  if (message_) {
    auto* alerte = new TmAlerte(message_->texte, message_->genre);
    alerte->setObjectName(QStringLiteral("personnels-message"));
    alerte->setLibelleFermer(texteIu("Fermer", "Close"));
    alerte->setSurFermeture([this] {
      message_.reset();
      reconstruire();
    });
    couche(c)->addWidget(alerte);
  }

  // The two fields are new widgets at each rebuild but are bound to the lasting controllers, which
  // carry the typed text over.
  if (e_.peutRegler) {
    auto* cibles = new TmChamp(texteIu("Personnes ciblées", "Targeted people"), personnes_);
    cibles->setObjectName(QStringLiteral("personnels-cibles"));
    cibles->setLibelleAuDessus(true);
    cibles->setLignes(3);
    cibles->setAide(texteIu("Une par ligne : un nom ou un numéro. Non montré à la personne.",
                            "One per line: a name or a number. Not shown to the person."));
    couche(c)->addWidget(cibles);
    auto* nombre = new TmChamp(texteIu("Ou liens sans nom (nombre)", "Or unnamed links (number)"), nombre_);
    nombre->setObjectName(QStringLiteral("personnels-nombre"));
    nombre->setLibelleAuDessus(true);
    nombre->setNombre(true);
    nombre->setFixedWidth(240);
    couche(c)->addWidget(nombre);
    auto* creer = new TmBouton(texteIu("Créer les liens", "Create the links"), TmGenreBouton::principal);
    creer->setObjectName(QStringLiteral("personnels-creer"));
    creer->setIcone(QStringLiteral("person_add"));
    // The local variable creer hides the method, hence this->.
    if (!occupe_) creer->setAction([this] { this->creer(); });
    couche(c)->addWidget(disposition::aGauche(creer));
  }

  // An unset list means not read yet; an empty one is a finished reading and shows a count of 0.
  if (!liens_) {
    auto* progression = new TmProgression(0);
    progression->setObjectName(QStringLiteral("personnels-lecture"));
    couche(c)->addWidget(progression);
  } else {
    // With 12 links of which 5 have a date, the line reads "12 personal link(s), 5 already used."
    const qsizetype utilises =
        std::count_if(liens_->begin(), liens_->end(), [](const LienPersonnel& l) { return l.utiliseLe.has_value(); });
    const QString n = QString::number(liens_->size());
    const QString u = QString::number(utilises);
    auto* compte = new TmTexte(n + texteIu(" lien(s) personnel(s), dont ", " personal link(s), ") + u +
                                   texteIu(" déjà utilisé(s).", " already used."),
                               TmTypo::corpsMoyen, TmCouleur::onSurface);
    compte->setObjectName(QStringLiteral("personnels-compte"));
    couche(c)->addWidget(compte);
    for (const LienPersonnel& l : std::as_const(*liens_)) couche(c)->addWidget(ligne(l));
    // Matches the guard in exporter(), which does nothing for an empty list.
    if (!liens_->isEmpty()) {
      auto* csv = new TmBouton(texteIu("Enregistrer la liste (CSV)", "Save the list (CSV)"), TmGenreBouton::secondaire);
      csv->setObjectName(QStringLiteral("personnels-csv"));
      csv->setIcone(QStringLiteral("download"));
      csv->setAction([this] { exporter(); });
      couche(c)->addWidget(disposition::aGauche(csv));
    }
  }
  couche(colonne_)->addWidget(c);
}

QWidget* CarteLiensPersonnels::ligne(const LienPersonnel& lien) {
  const QString nom = libelleAffiche(lien);
  auto* rangee = new QWidget;
  // Object names use the token, because labels may repeat or be empty.
  rangee->setObjectName(QStringLiteral("personnel-") + lien.jeton);
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::moyen);
  QWidget* textes = colonne(TmEcart::minime);
  auto* libelle = new TmTexte(nom, TmTypo::corpsFort, TmCouleur::onSurface);
  libelle->setLignesMax(1);
  couche(textes)->addWidget(libelle);
  auto* adresse =
      new TmTexte(sansHttps(LienEnLigne::adressePersonnelle(lien.jeton)), TmTypo::legende, TmCouleur::onSurfaceVariant);
  adresse->setLignesMax(1);
  // Cut with an ellipsis rather than widening the card.
  adresse->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  couche(textes)->addWidget(adresse);
  // The stretch gives the texts the spare width and keeps the state and buttons at the right edge.
  h->addWidget(textes, 1);
  auto* etatLien =
      new TmTexte(etat(lien), TmTypo::legendeForte, lien.utiliseLe ? TmCouleur::primary : TmCouleur::onSurfaceVariant);
  etatLien->setObjectName(QStringLiteral("etat-") + lien.jeton);
  h->addWidget(etatLien, 0, Qt::AlignVCenter);
  auto* copie = new TmBoutonIcone(QStringLiteral("content_copy"),
                                  AppLocalizations::of().francais()
                                      ? QStringLiteral("Copier le lien ") + elision::de(nom)
                                      : QStringLiteral("Copy ") + nom + QStringLiteral("'s link"));
  copie->setObjectName(QStringLiteral("copier-") + lien.jeton);
  // Captures a copy of the link: a reference into liens_ would dangle once lire() replaces the
  // list.
  copie->setAction([this, lien] { copier(lien); });
  h->addWidget(copie, 0, Qt::AlignVCenter);
  if (e_.peutRegler) {
    auto* renouveler =
        new TmBoutonIcone(QStringLiteral("autorenew"), texteIu("Nouveau lien pour ", "New link for ") + nom);
    renouveler->setObjectName(QStringLiteral("renouveler-") + lien.jeton);
    if (!occupe_) renouveler->setAction([this, lien] { this->renouveler(lien); });
    h->addWidget(renouveler, 0, Qt::AlignVCenter);
  }
  return rangee;
}

}  // namespace tessamuro
