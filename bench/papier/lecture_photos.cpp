// Paper sheets read from photos as a phone user takes them. Two steps, with
// scripts/bench/photos_papier.sh between them:
//   bench_papier_lecture_photos imprimer DIR
//     prints the example questionnaire in 3 numbered copies as the program
//     prints it (pages at 200 dpi, blank pages at 2 pixels per point), and
//     writes the tick plan (which box of which page gets which kind of mark:
//     pen cross, check mark, thin pencil cross at grey 160, filled square, a
//     tick scribbled over) and the list of the linked boxes of each page
//     with their shape (square or round), for the script's other marks;
//   bench_papier_lecture_photos lire DIR
//     makes the template from the blank pages as the template tab does, then
//     reads every degraded picture the script made as the scan tab does
//     (decoded, straightened, its page code checked, its boxes read against
//     the template) and prints, per condition: pages read and refused, boxes
//     right, false ticks, misses, answers wrong without a flag, and ms per
//     page. Conditions of pencil ticks are told apart by the shape of their
//     boxes. Last, two sheets go through the paper screen's own code, on a
//     project file: the pages of two copies scanned as one sheet, and one
//     copy scanned, scanned again and attached.
// A condition's folder may hold its own plan (marks of other kinds: pencil
// of a grey "crayon:G", a tick off its box "croix@D:A", its centre D % of the
// side away at A degrees). A filled square or a scribbled tick is right only
// when flagged; an answer is wrong without a flag when its values differ
// from the ticks drawn (or it holds such a box) and it is not marked to
// confirm. A page refused (its code not read where printed) is stored
// nowhere: none of its answers counts as wrong. The program fails (exit 2)
// on any answer wrong without a flag, any copy stored twice and any sheet
// stored from the pages of two copies. BANC_CONDITIONS (a regular expression)
// reads only the conditions it matches; BANC_DETAILS prints each box read
// wrong with its measures.
#include "features/papier/papier_page.h"
#include "papier/cases.h"
#include "papier/code_page.h"
#include "papier/images.h"
#include "papier/masque.h"
#include "papier/papier.h"
#include "papier/vision.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/exemple_papier.h"
#include "qt/exemple_questionnaire.h"
#include "qt/outils_documents.h"
#include "questionnaire/types.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <set>

using namespace tessamuro;

namespace {

constexpr int exemplaires = 3;
constexpr int version = 4;
const char* const sortes[] = {"croix", "coche", "crayon", "croix", "coche", "plein", "crayon", "rature"};

sortie_pdf::QuestionnaireImprime impression() {
  const InfosSortie infos{.idProjet = essais::projetExemple, .version = version, .langue = "fr", .exemplaire = std::nullopt};
  const AppLocalizations& fr = app_localizations::lookupAppLocalizations(QLocale(QLocale::French));
  return sortie_pdf::QuestionnaireImprime(exemple::complet(), infos, types::libellesSortie(fr), std::nullopt,
                                          essais::policeGrasse(), essais::policeNormale(), exemplaires);
}

bool ecrire(const QString& chemin, const QByteArray& octets) {
  QFile f(chemin);
  return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
}

// The template as the template tab makes it: each blank page straightened,
// its boxes found and their blank ink measured, linked in order; with the
// straightened blank pages.
struct Modele {
  std::vector<PageMasque> pages;
  std::vector<ImageGris> vierges;
};
Modele faireMasque(const sortie_pdf::QuestionnaireImprime& doc, int pages) {
  Modele m;
  for (int i = 0; i < pages; ++i) {
    const ImageGris blanche = essais::gris(doc.image(i, 144));
    const auto page = images::traiterDroite(blanche);
    PageMasque p{QStringLiteral("p%1").arg(i + 1), {}, {}, page && page->avecReperes};
    if (page)
      for (const Cadre& c : vision::detecterCases(page->image))
        p.cases.push_back(ZoneCase{c, vision::encreCase(page->image, c), {}, {}});
    m.pages.push_back(p);
    m.vierges.push_back(page ? page->image : ImageGris());
  }
  const std::vector<CaseAttendue> attendues = masque::casesAttendues(exemple::complet(), "Oui", "Non");
  auto [reliees, ok] = masque::relierAutomatiquement(std::move(m.pages), attendues);
  if (!ok) std::fprintf(stderr, "template not linked: box count differs from the expected boxes\n");
  m.pages = std::move(reliees);
  return m;
}

// The template's box drawn at that place (nearest centre), or -1.
int caseDuMasque(const PageMasque& page, const QRectF& dessinee) {
  int meilleure = -1;
  double distance = 4;  // points
  for (int k = 0; k < int(page.cases.size()); ++k) {
    const Cadre& c = page.cases[size_t(k)].cadre;
    const double d = std::hypot(c.x + c.l / 2 - dessinee.center().x(), c.y + c.h / 2 - dessinee.center().y());
    if (d < distance) {
      distance = d;
      meilleure = k;
    }
  }
  return meilleure;
}

// Square boxes are printed for the consent and multiple choices, round ones
// for the rest.
bool carree(const QString& cible) {
  if (cible == masque::cibleConsentement) return true;
  for (const QuestionPlacee& p : exemple::complet().questionsPlacees())
    if (p.question->id == cible) return p.question->type == QLatin1String("choix_multiple");
  return false;
}

int imprimer(const QString& dossier) {
  QDir().mkpath(dossier);
  const sortie_pdf::QuestionnaireImprime doc = impression();
  const int pagesParCopie = doc.nombrePages() / exemplaires;
  const std::vector<PageMasque> masque = faireMasque(doc, pagesParCopie).pages;
  const QSet<QString> multiples = papier::ciblesMultiples(exemple::complet());
  QFile plan(dossier + QStringLiteral("/plan.txt"));
  QFile listeCases(dossier + QStringLiteral("/cases.txt"));
  if (!plan.open(QIODevice::WriteOnly | QIODevice::Text) || !listeCases.open(QIODevice::WriteOnly | QIODevice::Text))
    return 1;
  QTextStream sortie(&plan);
  QTextStream boites(&listeCases);
  int n = 0;
  for (int i = 0; i < doc.nombrePages(); ++i) {
    const QString nom = QStringLiteral("/page%1.png").arg(i + 1);
    if (!ecrire(dossier + nom, essais::encoder(doc.image(i, 200)))) return 1;
    const PageMasque& modele = masque[size_t(i % pagesParCopie)];
    const std::vector<QRectF> dessinees = essais::casesDessinees(doc, i);
    // Boxes grouped by target in drawing order; one mark per single-choice
    // target, two on a multiple-choice one, every fourth target left empty.
    QMap<QString, std::vector<int>> parCible;
    QStringList ordre;
    for (int k = 0; k < int(dessinees.size()); ++k) {
      const int m = caseDuMasque(modele, dessinees[size_t(k)]);
      if (m < 0 || !modele.cases[size_t(m)].reliee()) continue;
      const QString cible = *modele.cases[size_t(m)].cible;
      const QRectF& c = dessinees[size_t(k)];
      boites << (i + 1) << ' ' << k << ' ' << c.x() << ' ' << c.y() << ' ' << c.width() << ' ' << c.height() << ' '
             << (carree(cible) ? "carree" : "ronde") << '\n';
      if (!parCible.contains(cible)) ordre << cible;
      parCible[cible].push_back(k);
    }
    for (int t = 0; t < ordre.size(); ++t) {
      if ((t + i) % 4 == 3) continue;
      const std::vector<int>& cases = parCible[ordre[t]];
      const int combien = multiples.contains(ordre[t]) ? std::min<int>(2, int(cases.size())) : 1;
      for (int j = 0; j < combien; ++j) {
        const int k = cases[size_t((t * 7 + i * 3 + j * 2) % int(cases.size()))];
        if (j > 0 && k == cases[size_t((t * 7 + i * 3) % int(cases.size()))]) continue;
        const QRectF& c = dessinees[size_t(k)];
        sortie << (i + 1) << ' ' << k << ' ' << sortes[n++ % std::size(sortes)] << ' ' << c.x() << ' ' << c.y()
               << ' ' << c.width() << ' ' << c.height() << '\n';
      }
    }
  }
  std::printf("%d pages of %d copies, %d marks planned, in %s\n", doc.nombrePages(), exemplaires, n,
              qPrintable(dossier));
  return 0;
}

// The plan: page of the print -> drawn box -> kind of mark.
std::map<int, std::map<int, QString>> lirePlan(const QString& chemin) {
  std::map<int, std::map<int, QString>> plan;
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return plan;
  QTextStream t(&f);
  while (!t.atEnd()) {
    const QStringList champs = t.readLine().split(QLatin1Char(' '));
    if (champs.size() >= 3) plan[champs[0].toInt()][champs[1].toInt()] = champs[2];
  }
  return plan;
}

struct Compte {
  int pages = 0, lues = 0, cases = 0, justes = 0, faussesCoches = 0, manquees = 0, reponses = 0, faussesSansAlerte = 0;
  double ms = 0;
};

void imprimerLigne(const QString& condition, const Compte& c) {
  std::printf("| %s | %d / %d | %d / %d | %d | %d | %d / %d | %.0f |\n", qPrintable(condition), c.lues,
              c.pages - c.lues, c.justes, c.cases, c.faussesCoches, c.manquees, c.faussesSansAlerte, c.reponses,
              c.ms / std::max(1, c.pages));
  std::fflush(stdout);
}

// Hands out the queued photographs, and the files chosen for attaching.
class Appareil : public essais::AppareilMuet {
 public:
  std::deque<FichierRecu> photos;
  QList<FichierRecu> choisis;
  QCoro::Task<std::optional<FichierRecu>> photographierDocument() override {
    if (photos.empty()) co_return std::nullopt;
    FichierRecu f = photos.front();
    photos.pop_front();
    co_return f;
  }
  QCoro::Task<QList<FichierRecu>> choisirDocumentsRemplis() override {
    QList<FichierRecu> c = choisis;
    co_return c;
  }
};

// Two sheets through the paper screen's own code, on a project the template
// tab would have made: page 1 of copy 1 and page 2 of copy 2 scanned as one
// sheet; then copy 2 scanned, scanned again from other photos, and attached
// with copy 3 (then copy 3 scanned). Fails when a sheet mixing copies or a
// copy twice is stored.
int parLEcran(const QString& dossier, const sortie_pdf::QuestionnaireImprime& doc, int pagesParCopie) {
  QTemporaryDir temporaire;
  const QString chemin = temporaire.filePath(QStringLiteral("banc.tessamuro"));
  FichierProjet::creer(chemin, QStringLiteral("Banc")).fermer();
  FichierProjet::avec(chemin, [&](FichierProjet& f) {
    f.definirInfo(QStringLiteral("id"), QString::fromLatin1(essais::projetExemple));
    f.recevoirVersionPubliee(version, exemple::complet());
  });
  for (int i = 0; i < pagesParCopie; ++i) {
    const auto page = images::traiterDroite(essais::gris(doc.image(i, 144)));
    if (!page) return 1;
    std::vector<ZoneCase> cases;
    for (const Cadre& c : vision::detecterCases(page->image))
      cases.push_back(ZoneCase{c, vision::encreCase(page->image, c), {}, {}});
    FichierProjet::avec(chemin, [&](FichierProjet& f) {
      papier::ajouterPageVierge(f, masque::casesAttendues(*f.questionnairePublie(), "Oui", "Non"), cases,
                                images::encoderPng(page->image), page->avecReperes, f.versionPubliee());
    });
  }
  // Page k (from 1) of copy c, as photographed in a condition.
  const auto prise = [&](const char* condition, int c, int k) {
    const QDir d(dossier + QStringLiteral("/conditions/") + QString::fromLatin1(condition));
    const QString base = QStringLiteral("page%1.").arg((c - 1) * pagesParCopie + k);
    for (const QString& nom : d.entryList(QDir::Files))
      if (nom.startsWith(base))
        return FichierRecu{nom, essais::lireFichier(d.filePath(nom)), QStringLiteral("image/jpeg"), {}};
    return FichierRecu{};
  };
  Appareil appareil;
  PapierPage page(chemin, appareil, QStringLiteral("banc"));
  const auto lectures = [&] {
    QList<LecturePapier> l;
    FichierProjet::avec(chemin, [&](FichierProjet& f) { l = papier::lectures(f); });
    return l;
  };
  const auto exemplairesDe = [](const QList<LecturePapier>& l) {
    std::map<qint64, int> n;
    for (const LecturePapier& x : l) ++n[x.exemplaire.value_or(0)];
    return n;
  };
  int melees = 0, doubles = 0;
  Compte c;
  QElapsedTimer montre;

  // Two copies in one sheet.
  c = Compte{};
  appareil.photos = {prise("rotation_05", 1, 1), prise("rotation_05", 2, 2)};
  montre.start();
  QCoro::waitFor(page.numeriserFeuille());
  c.ms = double(montre.nsecsElapsed()) / 1e6;
  c.pages = 2;
  melees = int(lectures().size());
  c.lues = 2 * melees;
  imprimerLigne(QStringLiteral("exemplaires mêlés, onglet Numériser (feuilles gardées : %1)").arg(melees), c);

  // One copy through both paths.
  c = Compte{};
  montre.restart();
  for (const char* condition : {"rotation_05", "telephone"}) {
    appareil.photos = {prise(condition, 2, 1), prise(condition, 2, 2)};
    QCoro::waitFor(page.numeriserFeuille());
    c.pages += 2;
  }
  appareil.choisis = {prise("scan", 3, 2), prise("scan", 2, 1), prise("scan", 3, 1), prise("scan", 2, 2)};
  QCoro::waitFor(page.joindreRemplis());
  c.pages += 4;
  appareil.photos = {prise("jpeg_40", 3, 1), prise("jpeg_40", 3, 2)};
  QCoro::waitFor(page.numeriserFeuille());
  c.pages += 2;
  c.ms = double(montre.nsecsElapsed()) / 1e6;
  const auto parExemplaire = exemplairesDe(lectures());
  for (const auto& [exemplaire, n] : parExemplaire) {
    if (exemplaire > 0) doubles += n - 1;
    c.lues += 2 * n;
  }
  imprimerLigne(QStringLiteral("un exemplaire par les deux chemins (copies en double : %1)").arg(doubles), c);
  if (parExemplaire.size() != 2 || melees > 0)
    std::fprintf(stderr, "the screen stored %d sheets of mixed copies, %d copies twice, %zu copies in all\n", melees,
                 doubles, parExemplaire.size());
  return melees + doubles;
}

int lire(const QString& dossier) {
  const sortie_pdf::QuestionnaireImprime doc = impression();
  const int pagesParCopie = doc.nombrePages() / exemplaires;
  const Modele modele = faireMasque(doc, pagesParCopie);
  const QSet<QString> multiples = papier::ciblesMultiples(exemple::complet());
  const auto planCommun = lirePlan(dossier + QStringLiteral("/plan.txt"));
  // Each condition is a folder of pictures named page<N>.<ext>.
  const QStringList conditions =
      QDir(dossier + QStringLiteral("/conditions")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  std::printf("| condition | pages read / refused | boxes right | false ticks | misses | answers wrong without a flag "
              "| ms per page |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  int echecs = 0;
  // BANC_CONDITIONS, a regular expression, keeps only the conditions it matches.
  const QRegularExpression filtre(qEnvironmentVariable("BANC_CONDITIONS"));
  // BANC_DETAILS prints each box read wrong, with its measures.
  const bool details = qEnvironmentVariableIsSet("BANC_DETAILS");
  for (const QString& condition : conditions) {
    if (!filtre.match(condition).hasMatch()) continue;
    const QDir d(dossier + QStringLiteral("/conditions/") + condition);
    const auto propre = lirePlan(d.filePath(QStringLiteral("plan.txt")));
    const auto& plan = propre.empty() ? planCommun : propre;
    // Pencil is counted apart in square and round boxes.
    const bool parForme = condition.startsWith(QLatin1String("crayon"));
    Compte comptes[2];  // round, square
    for (const QString& fichier : d.entryList(QDir::Files, QDir::Name)) {
      if (!fichier.startsWith(QLatin1String("page"))) continue;
      const int index = fichier.mid(4, fichier.indexOf(QLatin1Char('.')) - 4).toInt();  // page<N>
      if (index < 1 || index > doc.nombrePages()) continue;
      const int pageQuestionnaire = (index - 1) % pagesParCopie + 1;
      const int exemplaire = (index - 1) / pagesParCopie + 1;
      const PageMasque& pageModele = modele.pages[size_t(pageQuestionnaire - 1)];
      const ImageGris& vierge = modele.vierges[size_t(pageQuestionnaire - 1)];
      const std::vector<QRectF> dessinees = essais::casesDessinees(doc, index - 1);
      QElapsedTimer chrono;
      chrono.start();
      const std::optional<ImageGris> image = images::decoderPhoto(essais::lireFichier(d.filePath(fichier)));
      std::optional<CodePage> code;
      const std::optional<PageTraitee> page = image ? images::traiterDroite(*image, &code) : std::nullopt;
      std::vector<Proposition> lues;
      std::vector<EtatCase> etats;
      const bool lue = page && code && code->projet == QLatin1String(essais::projetExemple) &&
                       code->version == version && code->page == pageQuestionnaire && code->exemplaire == exemplaire;
      if (lue) {
        lues = masque::lirePage(pageModele, page->image, multiples, &vierge);
        for (const ZoneCase& z : pageModele.cases) etats.push_back(masque::lireCase(page->image, z, &vierge));
      }
      const double ms = double(chrono.nsecsElapsed()) / 1e6;
      for (Compte& c : comptes) {
        ++c.pages;
        c.ms += ms;
        c.lues += lue;
      }
      if (!lue) continue;
      // The truth of each template box of this page.
      std::map<int, QString> sorteDe;  // template box -> kind
      if (const auto marques = plan.find(index); marques != plan.end())
        for (const auto& [k, sorte] : marques->second)
          if (const int m = caseDuMasque(pageModele, dessinees[size_t(k)]); m >= 0) sorteDe[m] = sorte;
      QHash<QString, QStringList> attendu;
      QSet<QString> ambigues;
      for (int m = 0; m < int(pageModele.cases.size()); ++m) {
        const ZoneCase& z = pageModele.cases[size_t(m)];
        if (!z.reliee()) continue;
        Compte& c = comptes[parForme && carree(*z.cible) ? 1 : 0];
        const QString sorte = sorteDe.contains(m) ? sorteDe[m] : QString();
        const EtatCase etat = etats[size_t(m)];
        const bool douteux = sorte == QLatin1String("plein") || sorte == QLatin1String("rature");
        const bool coche = !sorte.isEmpty() && !douteux;
        ++c.cases;
        if (coche) attendu[*z.cible] << *z.code;
        if (douteux) ambigues << *z.cible;
        const bool juste = (coche && etat == EtatCase::cochee) || (douteux && etat == EtatCase::douteuse) ||
                           (sorte.isEmpty() && etat == EtatCase::vide);
        c.justes += juste;
        if (!coche && etat == EtatCase::cochee) ++c.faussesCoches;
        if (coche && etat == EtatCase::vide) ++c.manquees;
        if (details && !juste) {
          const vision::LectureCase lu = vision::lireCase(page->image, z.cadre, &vierge);
          std::printf("    page %d box %d (%s) %s: state %d, ink %.3f (blank %.3f) full %.3f line %d outside %.3f "
                      "trace %.3f off %.2f\n",
                      index, m, qPrintable(*z.cible), qPrintable(sorte.isEmpty() ? QStringLiteral("-") : sorte),
                      int(etat), lu.encre, z.encre, lu.plein, int(lu.ligne), lu.debord, lu.trace, lu.ecart);
        }
      }
      for (const Proposition& p : lues) {
        if (p.texte) continue;
        Compte& c = comptes[parForme && carree(p.cible) ? 1 : 0];
        ++c.reponses;
        const bool juste = !ambigues.contains(p.cible) && p.valeurs == attendu.value(p.cible);
        if (!juste && !p.aConfirmer) ++c.faussesSansAlerte;
      }
    }
    if (comptes[0].pages == 0) continue;
    echecs += comptes[0].faussesSansAlerte + comptes[1].faussesSansAlerte;
    if (parForme) {
      imprimerLigne(condition + QStringLiteral(" · rondes"), comptes[0]);
      imprimerLigne(condition + QStringLiteral(" · carrées"), comptes[1]);
    } else {
      imprimerLigne(condition, comptes[0]);
    }
  }
  echecs += parLEcran(dossier, doc, pagesParCopie);
  return echecs == 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() == 3 && arguments[1] == QLatin1String("imprimer")) return imprimer(arguments[2]);
  if (arguments.size() == 3 && arguments[1] == QLatin1String("lire")) return lire(arguments[2]);
  std::fprintf(stderr, "usage: %s imprimer|lire DIR\n", argv[0]);
  return 64;
}
