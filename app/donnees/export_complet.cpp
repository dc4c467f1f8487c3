#include "donnees/export_complet.h"

#include "donnees/export.h"
#include "donnees/export_csv.h"
#include "donnees/tableau.h"
#include "projet/erreur_projet.h"
#include "questionnaire/decoupe_pdf.h"
#include "questionnaire/mise_en_page.h"
#include "systeme/copies_ouvertes.h"
#include "systeme/ecriture_zip.h"
#include "systeme/json_souple.h"
#include "systeme/textes.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tessamuro::export_complet {

namespace {

namespace mp = mise_en_page;

constexpr qsizetype longueurNom = 60;
constexpr double marge = 40;
const QColor encre(0x1A, 0x17, 0x24);
const QColor secondaire(0x5A, 0x54, 0x6B);

QString ligneInfo(const QPair<QString, QString>& paire) { return paire.first + QStringLiteral(" : ") + paire.second; }

// "2024-03-05T14:30:07.250" in local time, with microseconds when the moment has some.
QString dateJournal(qint64 microsecondes) {
  const qint64 ms = microsecondes >= 0 ? microsecondes / 1000 : (microsecondes - 999) / 1000;
  QString texte = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
  if (const qint64 reste = microsecondes - ms * 1000; reste != 0)
    texte += QStringLiteral("%1").arg(reste, 3, 10, QLatin1Char('0'));
  return texte;
}

// --- Sheets -----------------------------------------------------------------------------

// One interview sheet, shared by both forms.
struct Fiche {
  QString repondantId;
  QString dossier;  // inside the archive: "reponses/005 Awa Koné"
  QString titre;
  QList<QPair<QString, QString>> infos;
  // Its row in the plan when it is in the data table: its answers are read
  // from the plan only when its sheet is made. Otherwise its stored answers.
  std::optional<qsizetype> ligne;
  QList<QPair<QString, QString>> reponses;
  // Consent refused: no answers are shown, not even the no-answer sentence.
  bool refus = false;
};

// What both forms read of the project: the export plan of its data table
// (the table itself is let go once planned) and the sheets.
struct Lecture {
  PlanExport plan;
  std::vector<Fiche> fiches;
};

QList<QPair<QString, QString>> infosDe(const Repondant& r, const MotsExportComplet& mots) {
  QList<QPair<QString, QString>> infos;
  if (!r.enqueteur.isEmpty()) infos.append({mots.enqueteur, r.enqueteur});
  if (r.debut.isValid()) infos.append({mots.debut, date(r.debut)});
  if (r.fin.isValid()) infos.append({mots.fin, date(r.fin)});
  if (r.latitude && r.longitude)
    infos.append({mots.positionGps,
                  QString::number(*r.latitude, 'f', 5) + QStringLiteral(", ") + QString::number(*r.longitude, 'f', 5)});
  infos.append({mots.origine, r.origine});
  return infos;
}

// The row's values as the data files show them: labels for codes.
QList<QPair<QString, QString>> reponsesDuTableau(const PlanExport& plan, qsizetype ligne) {
  QList<QPair<QString, QString>> reponses;
  for (const ColonneExport& colonne : plan.colonnes) {
    const ValeurExport& valeur = colonne.valeurs.value(ligne);
    if (std::holds_alternative<std::monostate>(valeur)) continue;
    if (exportation::enTexte(valeur).trimmed().isEmpty()) continue;
    reponses.append({colonne.libelle.isEmpty() ? colonne.nom : colonne.libelle,
                     exportation::enTexte(colonne.lisible(valeur, true))});
  }
  return reponses;
}

// The stored answers of a respondent outside the table, by variable id.
QList<QPair<QString, QString>> reponsesStockees(FichierProjet& f, const QString& repondantId,
                                                const QHash<QString, Variable>& vivantes) {
  QList<QPair<QString, QString>> reponses;
  const QMap<QString, QList<Json>> stockees = f.reponsesDe(repondantId);
  for (auto it = stockees.cbegin(); it != stockees.cend(); ++it) {
    const auto variable = vivantes.constFind(it.key());
    if (variable == vivantes.cend()) continue;
    QStringList valeurs;
    for (const Json& v : it.value()) {
      if (v.is_null()) continue;
      QString texte = json_souple::enTexte(v);
      for (const Modalite& m : variable->modalites)
        if (m.code == texte) {
          texte = m.libelle;
          break;
        }
      valeurs << texte;
    }
    reponses.append({variable->libelle.isEmpty() ? variable->nom : variable->libelle, valeurs.join(QStringLiteral(", "))});
  }
  return reponses;
}

// `apresLePlan`, when given, runs once the plan is made and the table let
// go, before the sheets are read: what it makes then never shares memory
// with them.
Lecture lire(FichierProjet& f, const MotsExportComplet& mots,
             const std::function<void(const PlanExport&)>& apresLePlan = {}) {
  Lecture l;
  QHash<QString, qsizetype> lignes;
  {
    const Tableau tableau = Tableau::lire(f);
    l.plan = exportation::planifierExport(tableau, mots.donnees);
    for (qsizetype i = 0; i < qsizetype(tableau.lignes().size()); ++i)
      lignes.insert(tableau.lignes()[size_t(i)].repondant().id, i);
  }
  if (apresLePlan) apresLePlan(l.plan);
  QHash<QString, Variable> vivantes;
  for (const Variable& v : f.variables()) vivantes.insert(v.id, v);

  for (const Repondant& r : f.repondants()) {
    Fiche fiche;
    fiche.repondantId = r.id;
    const auto ligne = lignes.constFind(r.id);
    const bool dedans = ligne != lignes.cend();
    fiche.refus = r.consentement == false;
    QString suffixe;
    if (fiche.refus) suffixe = QStringLiteral(" (") + mots.consentementRefuse + QLatin1Char(')');
    else if (!dedans) suffixe = QStringLiteral(" (") + mots.brouillon + QLatin1Char(')');
    fiche.dossier = QStringLiteral("reponses/%1").arg(r.numero, 3, 10, QLatin1Char('0'));
    // A name that cleans to nothing adds nothing: no trailing space.
    if (const QString enqueteur = nomSur(r.enqueteur, {}); !enqueteur.isEmpty())
      fiche.dossier += QLatin1Char(' ') + enqueteur;
    fiche.dossier += suffixe;
    fiche.titre = mots.entretienNumero + QLatin1Char(' ') + QString::number(r.numero) + suffixe;
    fiche.infos = infosDe(r, mots);
    if (fiche.refus) {
      // Passed on to others: no answer of someone who refused.
    } else if (dedans) {
      fiche.ligne = *ligne;
    } else {
      fiche.reponses = reponsesStockees(f, r.id, vivantes);
    }
    l.fiches.push_back(std::move(fiche));
  }
  return l;
}

// --- Sheet document -----------------------------------------------------------------------

// The lines of a paragraph as pieces of a block: a text of any length goes on
// over as many pages as it needs.
void ajouterLignes(mp::Bloc& bloc, const QString& texte, const QFont& police, const QColor& couleur,
                   double apres = 0) {
  const mp::Paragraphe p({{texte, police, couleur}}, mp::largeurPage - 2 * marge);
  for (mp::Morceau& m : p.morceauxParLigne(apres)) bloc.morceaux.push_back(std::move(m));
}

std::vector<mp::Bloc> blocsCouverture(const QString& nomProjet, const QList<QPair<QString, QString>>& paires,
                                      const mp::Polices& polices) {
  mp::Bloc bloc;
  ajouterLignes(bloc, nomProjet, polices.grasse(22), encre, 16);
  for (const auto& paire : paires) ajouterLignes(bloc, ligneInfo(paire), polices.normale(10), encre);
  return {std::move(bloc)};
}

std::vector<mp::Bloc> blocsFiche(const QString& nomProjet, const Fiche& fiche, const PlanExport& plan,
                                 const MotsExportComplet& mots, const mp::Polices& polices) {
  std::vector<mp::Bloc> blocs;
  mp::Bloc entete;
  ajouterLignes(entete, nomProjet, polices.normale(10), secondaire, 4);
  ajouterLignes(entete, fiche.titre, polices.grasse(16), encre, 10);
  for (const auto& info : fiche.infos) ajouterLignes(entete, ligneInfo(info), polices.normale(10), secondaire);
  entete.morceaux.push_back(mp::espace(14));
  blocs.push_back(std::move(entete));
  if (fiche.refus) return blocs;
  const QList<QPair<QString, QString>> reponses = fiche.ligne ? reponsesDuTableau(plan, *fiche.ligne) : fiche.reponses;
  if (reponses.isEmpty()) {
    mp::Bloc vide;
    ajouterLignes(vide, mots.aucuneReponse, polices.normale(10), encre);
    blocs.push_back(std::move(vide));
  }
  // A pair stays on one page when it fits in one; a taller one goes on line by line.
  for (const auto& [libelle, valeur] : reponses) {
    mp::Bloc paire;
    ajouterLignes(paire, libelle, polices.grasse(10), encre);
    ajouterLignes(paire, valeur, polices.normale(10), encre, 8);
    blocs.push_back(std::move(paire));
  }
  return blocs;
}

// The sheets' document: the optional cover, then every sheet from a new page.
// `pagesParFiche`, when given, gets the number of pages of each sheet.
QByteArray document(const QString& nomProjet, const std::vector<const Fiche*>& fiches, const PlanExport& plan,
                    const std::optional<QList<QPair<QString, QString>>>& couverture, const QString& titre,
                    const MotsExportComplet& mots, const mp::Polices& polices,
                    std::vector<int>* pagesParFiche = nullptr) {
  // The pages point into the blocks: a deque never moves what it holds.
  std::deque<std::vector<mp::Bloc>> flux;
  std::vector<mp::PageComposee> pages;
  const auto paginer = [&](std::vector<mp::Bloc> blocs) {
    flux.push_back(std::move(blocs));
    const std::size_t avant = pages.size();
    for (mp::PageComposee& page : mp::paginer(flux.back(), marge, mp::hauteurPage - marge, int(flux.size()) - 1))
      pages.push_back(std::move(page));
    return int(pages.size() - avant);
  };
  if (couverture) paginer(blocsCouverture(nomProjet, *couverture, polices));
  for (const Fiche* fiche : fiches) {
    const int n = paginer(blocsFiche(nomProjet, *fiche, plan, mots, polices));
    if (pagesParFiche) pagesParFiche->push_back(n);
  }
  return mp::enPdf(mp::Metadonnees{.titre = titre}, QSizeF(mp::largeurPage, mp::hauteurPage), int(pages.size()),
                   [&](QPainter& p, int i) { mp::peindre(p, pages[size_t(i)], marge); });
}

// --- Archive ------------------------------------------------------------------------------

QByteArray lisezMoi(const QString& nomProjet, const MotsExportComplet& mots) {
  return (nomProjet + QStringLiteral("\n\n") + mots.lisezMoi + QLatin1Char('\n')).toUtf8();
}

QByteArray journal(FichierProjet& f, const MotsExportComplet& mots) {
  const QList<ActionJournal> entrees = f.historique();
  QStringList lignes;
  // Read newest first; written oldest first.
  for (auto it = entrees.crbegin(); it != entrees.crend(); ++it)
    lignes << dateJournal(it->instant) + QStringLiteral("  ") + it->action + QStringLiteral("  ") +
                  json_souple::versTexte(it->detail);
  return (mots.journal + QStringLiteral("\n\n") + lignes.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QByteArray planEchantillonnage(FichierProjet& f, const MotsExportComplet& mots) {
  QStringList plans;
  for (const auto& [id, contenu] : f.elements(QStringLiteral("plan_echantillon")))
    plans << json_souple::versTexteIndente(contenu, 2);
  const QString corps = plans.isEmpty() ? mots.aucunPlan : plans.join(QStringLiteral("\n\n"));
  return (mots.plan + QStringLiteral("\n\n") + corps + QLatin1Char('\n')).toUtf8();
}

// " (n)" before the extension (from the last "." after the last "/"), else at the end.
QString marquer(const QString& nom, int n) {
  const QString marque = QStringLiteral(" (%1)").arg(n);
  const qsizetype point = nom.lastIndexOf(QLatin1Char('.'));
  if (point > nom.lastIndexOf(QLatin1Char('/'))) return nom.left(point) + marque + nom.mid(point);
  return nom + marque;
}

// The attachments' paths: unique without regard to case (archives unpack on
// systems that ignore it), and never the sheet of their folder.
class Chemins {
 public:
  void reserver(const QString& chemin) { pris_.insert(chemin.toCaseFolded()); }
  QString libre(const QString& dossier, const QString& nom) {
    QString chemin = dossier + QLatin1Char('/') + nom;
    for (int n = 2; pris_.contains(chemin.toCaseFolded()); ++n) chemin = marquer(chemin, n);
    reserver(chemin);
    return chemin;
  }

 private:
  QSet<QString> pris_;
};

}  // namespace

QString nomSur(const QString& texte, const QString& parDefaut) {
  QString r = copies_ouvertes::espacerInterdits(texte).simplified();
  r = textes::debut(r, longueurNom);
  while (!r.isEmpty() && (r.back() == QLatin1Char('.') || r.back().isSpace())) r.chop(1);
  if (r.isEmpty() || r.startsWith(QLatin1Char('.'))) return parDefaut;
  return r;
}

QString date(const QDateTime& moment) { return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

namespace {

// The sheets' PDFs, made ahead on every core while the archive writes what
// comes before them, and taken in order. They are made by lots of
// consecutive sheets, each lot one document split into one file per sheet,
// so that the fonts every sheet embeds are made once per lot. At most a
// few lots per thread wait at once, so that memory does not grow with the
// project.
class AtelierFiches {
 public:
  using Faire = std::function<std::vector<QByteArray>(std::size_t debut, std::size_t fin)>;
  static constexpr std::size_t parLot = 32;

  AtelierFiches(std::size_t nombre, Faire faire) : nombre_(nombre), lots_((nombre + parLot - 1) / parLot), faire_(std::move(faire)) {
    const std::size_t fils = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 64);
    fenetre_ = 2 * fils;
    for (std::size_t i = 0; i < std::min(fils, lots_); ++i) fils_.emplace_back([this] { travailler(); });
  }
  ~AtelierFiches() {
    {
      const std::lock_guard verrou(m_);
      arret_ = true;
    }
    cv_.notify_all();
    for (std::thread& f : fils_) f.join();
  }
  AtelierFiches(const AtelierFiches&) = delete;
  AtelierFiches& operator=(const AtelierFiches&) = delete;

  // The sheet `i`, once made, taken in order; its lot's failure is thrown here.
  QByteArray prendre(std::size_t i) {
    const std::size_t lot = i / parLot;
    std::unique_lock verrou(m_);
    cv_.wait(verrou, [&] { return prets_.contains(lot); });
    Lot& fait = prets_.at(lot);
    if (fait.erreur) std::rethrow_exception(fait.erreur);
    QByteArray fiche = std::move(fait.fiches.at(i % parLot));
    if (i + 1 == std::min(nombre_, (lot + 1) * parLot)) {
      prets_.erase(lot);
      pris_ = lot + 1;
      verrou.unlock();
      cv_.notify_all();
    }
    return fiche;
  }

 private:
  struct Lot {
    std::vector<QByteArray> fiches;
    std::exception_ptr erreur;
  };

  void travailler() {
    for (;;) {
      std::size_t lot = 0;
      {
        std::unique_lock verrou(m_);
        cv_.wait(verrou, [&] { return arret_ || suivant_ >= lots_ || suivant_ < pris_ + fenetre_; });
        if (arret_ || suivant_ >= lots_) return;
        lot = suivant_++;
      }
      Lot fait;
      try {
        fait.fiches = faire_(lot * parLot, std::min(nombre_, (lot + 1) * parLot));
      } catch (...) {
        fait.erreur = std::current_exception();
      }
      {
        const std::lock_guard verrou(m_);
        prets_.emplace(lot, std::move(fait));
      }
      cv_.notify_all();
    }
  }

  const std::size_t nombre_;
  const std::size_t lots_;
  const Faire faire_;
  std::size_t fenetre_ = 1;
  std::mutex m_;
  std::condition_variable cv_;
  std::size_t suivant_ = 0;
  std::size_t pris_ = 0;
  bool arret_ = false;
  std::map<std::size_t, Lot> prets_;
  std::vector<std::thread> fils_;
};

// The sheets from `debut` to `fin`, one PDF each: laid out and written as
// one document, then split by sheet. A writer that lays its file out
// otherwise than expected gets each sheet written alone.
std::vector<QByteArray> fichesEnPdf(const QString& nomProjet, const std::vector<Fiche>& fiches, std::size_t debut,
                                    std::size_t fin, const PlanExport& plan, const MotsExportComplet& mots,
                                    const mp::Polices& polices) {
  std::vector<const Fiche*> lot;
  std::vector<QString> titres;
  for (std::size_t i = debut; i < fin; ++i) {
    lot.push_back(&fiches[i]);
    titres.push_back(nomProjet + QStringLiteral(" · ") + fiches[i].titre);
  }
  std::vector<int> pages;
  const QByteArray tout = document(nomProjet, lot, plan, std::nullopt, titres.front(), mots, polices, &pages);
  try {
    return decoupe_pdf::decouper(tout, pages, titres);
  } catch (const mp::ErreurMiseEnPage&) {
    std::vector<QByteArray> seules;
    for (std::size_t i = 0; i < lot.size(); ++i)
      seules.push_back(document(nomProjet, {lot[i]}, plan, std::nullopt, titres[i], mots, polices));
    return seules;
  }
}

// Every entry of the archive, written into `sortie` in order as it is made.
void ecrireArchive(FichierProjet& f, const MotsExportComplet& mots, const QByteArray& grasse, const QByteArray& normale,
                   const DocumentsQuestionnaire& documents, QIODevice* sortie, QByteArray* octets) {
  const mp::Polices polices = mp::Polices::depuisOctets(grasse, normale);
  const QString nomProjet = f.nom();
  const QString racine = nomSur(nomProjet) + QLatin1Char('/');
  exportation::OptionsExport options;
  options.mots = mots.donnees;
  // The workbook is made before the sheets are read: its making takes as
  // much memory as the data export alone, which the sheets' records and
  // the archive's entries would otherwise add to. Only its bytes wait.
  QByteArray classeur;
  const Lecture lecture = lire(f, mots, [&](const PlanExport& plan) {
    classeur = exportation::exporter(plan, FormatExport::excel, options);
  });

  std::vector<ecriture_zip::EntreeDifferee> entrees;
  const auto ajouter = [&](const QString& chemin, QByteArray octets) {
    const qint64 taille = octets.size();
    entrees.push_back({racine + chemin, [o = std::move(octets)] { return o; }, taille, 0});
  };
  // Made only when written.
  const auto differer = [&](const QString& chemin, std::function<QByteArray()> faire) {
    entrees.push_back({racine + chemin, std::move(faire), std::nullopt, 0});
  };
  ajouter(QStringLiteral("LISEZ-MOI.txt"), lisezMoi(nomProjet, mots));
  differer(QStringLiteral("donnees/donnees.xlsx"), [&] { return std::exchange(classeur, {}); });
  // Made only when written, so that the workbook and the CSV are never held together.
  differer(QStringLiteral("donnees/donnees.csv"), [&] { return exportation::exporter(lecture.plan, FormatExport::csv); });
  if (!documents.pdf.isEmpty()) ajouter(QStringLiteral("questionnaire/questionnaire.pdf"), documents.pdf);
  if (!documents.docx.isEmpty()) ajouter(QStringLiteral("questionnaire/questionnaire.docx"), documents.docx);
  if (!documents.xlsform.isEmpty())
    ajouter(QStringLiteral("questionnaire/questionnaire-xlsform.xlsx"), documents.xlsform);
  ajouter(QStringLiteral("methode/journal-de-methode.txt"), journal(f, mots));
  ajouter(QStringLiteral("methode/plan-echantillonnage.txt"), planEchantillonnage(f, mots));

  // Started by the first sheet the archive writes, once the data files are
  // written and let go: the sheets' threads and the workbook are never in
  // memory together.
  std::unique_ptr<AtelierFiches> atelier;
  const auto feuille = [&](std::size_t i) {
    if (!atelier)
      atelier = std::make_unique<AtelierFiches>(lecture.fiches.size(), [&](std::size_t debut, std::size_t fin) {
        return fichesEnPdf(nomProjet, lecture.fiches, debut, fin, lecture.plan, mots, polices);
      });
    return atelier->prendre(i);
  };
  Chemins chemins;
  QHash<QString, const Fiche*> parRepondant;
  for (std::size_t i = 0; i < lecture.fiches.size(); ++i) {
    const Fiche& fiche = lecture.fiches[i];
    parRepondant.insert(fiche.repondantId, &fiche);
    const QString chemin = fiche.dossier + QStringLiteral("/fiche.pdf");
    chemins.reserver(chemin);
    differer(chemin, [&feuille, i] { return feuille(i); });
  }

  // Each attachment is read by its id only when the archive writes it.
  for (const PieceJointeListee& listee : f.toutesLesPiecesJointes()) {
    const Fiche* fiche = listee.repondantId ? parRepondant.value(*listee.repondantId) : nullptr;
    if (fiche && fiche->refus) continue;
    const QString dossier = fiche ? fiche->dossier : QStringLiteral("pieces-jointes");
    const QString chemin = chemins.libre(dossier, nomSur(listee.piece.nomFichier, listee.piece.id));
    entrees.push_back({racine + chemin,
                       [&f, id = listee.piece.id] {
                         std::optional<QByteArray> contenu = f.pieceJointe(id);
                         if (!contenu)
                           throw ErreurProjet(RaisonErreurProjet::abime,
                                              QStringLiteral("Pièce jointe introuvable : %1").arg(id));
                         return std::move(*contenu);
                       },
                       // Photos, sound and video are compressed already: the
                       // fastest level costs a few bytes and saves most of the time.
                       listee.piece.taille, 1});
  }
  if (sortie) ecriture_zip::ecrireZipDiffere(entrees, *sortie);
  else *octets = ecriture_zip::ecrireZipDiffere(entrees);
}

// Written into a temporary file beside `cible`, which takes its name only
// once complete: a failure leaves neither.
void ecrireVers(const QString& cible, const std::function<void(QIODevice&)>& ecrire) {
  QSaveFile fichier(cible);
  if (!fichier.open(QIODevice::WriteOnly))
    throw std::filesystem::filesystem_error("export", std::filesystem::path(cible.toStdU16String()),
                                            std::make_error_code(std::errc::permission_denied));
  try {
    ecrire(fichier);
  } catch (...) {
    fichier.cancelWriting();
    throw;
  }
  if (!fichier.commit())
    throw std::filesystem::filesystem_error("export", std::filesystem::path(cible.toStdU16String()),
                                            std::make_error_code(std::errc::io_error));
}

}  // namespace

QByteArray exporterProjetComplet(FichierProjet& f, const MotsExportComplet& mots, const QByteArray& grasse,
                                 const QByteArray& normale, const DocumentsQuestionnaire& documents) {
  QByteArray octets;
  ecrireArchive(f, mots, grasse, normale, documents, nullptr, &octets);
  return octets;
}

void ecrireProjetComplet(FichierProjet& f, const MotsExportComplet& mots, const QByteArray& grasse,
                         const QByteArray& normale, const DocumentsQuestionnaire& documents, const QString& cible) {
  ecrireVers(cible, [&](QIODevice& sortie) { ecrireArchive(f, mots, grasse, normale, documents, &sortie, nullptr); });
}

QByteArray exporterProjetPdf(FichierProjet& f, const MotsExportComplet& mots, const QByteArray& grasse,
                             const QByteArray& normale) {
  const mp::Polices polices = mp::Polices::depuisOctets(grasse, normale);
  const QString nomProjet = f.nom();
  const Lecture lecture = lire(f, mots);
  const QList<QPair<QString, QString>> couverture{
      {mots.entretiens, QString::number(lecture.fiches.size())},
      {mots.variables, QString::number(f.variables().size())},
      {mots.exporteLe, date(QDateTime::currentDateTime())},
  };
  std::vector<const Fiche*> toutes;
  toutes.reserve(lecture.fiches.size());
  for (const Fiche& fiche : lecture.fiches) toutes.push_back(&fiche);
  return document(nomProjet, toutes, lecture.plan, couverture, nomProjet, mots, polices);
}

void ecrireProjetPdf(FichierProjet& f, const MotsExportComplet& mots, const QByteArray& grasse,
                     const QByteArray& normale, const QString& cible) {
  const QByteArray octets = exporterProjetPdf(f, mots, grasse, normale);
  ecrireVers(cible, [&](QIODevice& sortie) {
    if (sortie.write(octets) != octets.size())
      throw std::filesystem::filesystem_error("export", std::filesystem::path(cible.toStdU16String()),
                                              std::make_error_code(std::errc::io_error));
  });
}

void exporter(FichierProjet& f, const MotsExportComplet& mots, const QByteArray& grasse, const QByteArray& normale,
              const std::optional<DocumentsQuestionnaire>& documents, const QString& cible) {
  if (documents) ecrireProjetComplet(f, mots, grasse, normale, *documents, cible);
  else ecrireProjetPdf(f, mots, grasse, normale, cible);
}

}  // namespace tessamuro::export_complet
