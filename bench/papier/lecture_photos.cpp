// Paper sheets read from photos as a phone user takes them. Two steps, with
// scripts/bench/photos_papier.sh between them:
//   bench_papier_lecture_photos imprimer DIR
//     prints the example questionnaire in 3 numbered copies as the program
//     prints it (pages at 200 dpi, blank pages at 2 pixels per point), and
//     writes the tick plan: which box of which page gets which kind of mark
//     (pen cross, check mark, thin pencil cross at grey 160, filled square,
//     a tick scribbled over);
//   bench_papier_lecture_photos lire DIR
//     makes the template from the blank pages as the template tab does, then
//     reads every degraded picture the script made as the scan tab does
//     (decoded, straightened, its page code checked, its boxes read against
//     the template) and prints, per condition: pages identified, boxes right,
//     false ticks, misses, answers wrong without a flag, and ms per page.
// A filled square or a scribbled tick is right only when flagged; an answer
// is wrong without a flag when its values differ from the ticks drawn (or it
// holds such a box) and it is not marked to confirm. A page refused (its
// code not read where printed) is stored nowhere: it is not identified, and
// none of its answers counts as wrong. Aim: for rotations up to 20°, light
// down to half and pencil at grey 160, no answer wrong without a flag.
#include "papier/cases.h"
#include "papier/code_page.h"
#include "papier/images.h"
#include "papier/masque.h"
#include "papier/papier.h"
#include "papier/vision.h"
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
#include <QTextStream>

#include <cmath>
#include <cstdio>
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
// its boxes found and their blank ink measured, linked in order.
std::vector<PageMasque> faireMasque(const sortie_pdf::QuestionnaireImprime& doc, int pages) {
  std::vector<PageMasque> masque;
  for (int i = 0; i < pages; ++i) {
    const ImageGris blanche = essais::gris(doc.image(i, 144));
    const auto page = images::traiterDroite(blanche);
    PageMasque p{QStringLiteral("p%1").arg(i + 1), {}, {}, page && page->avecReperes};
    if (page)
      for (const Cadre& c : vision::detecterCases(page->image))
        p.cases.push_back(ZoneCase{c, vision::encreCase(page->image, c), {}, {}});
    masque.push_back(p);
  }
  const std::vector<CaseAttendue> attendues = masque::casesAttendues(exemple::complet(), "Oui", "Non");
  auto [reliees, ok] = masque::relierAutomatiquement(std::move(masque), attendues);
  if (!ok) std::fprintf(stderr, "template not linked: box count differs from the expected boxes\n");
  return reliees;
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

int imprimer(const QString& dossier) {
  QDir().mkpath(dossier);
  const sortie_pdf::QuestionnaireImprime doc = impression();
  const int pagesParCopie = doc.nombrePages() / exemplaires;
  const std::vector<PageMasque> masque = faireMasque(doc, pagesParCopie);
  const QSet<QString> multiples = papier::ciblesMultiples(exemple::complet());
  QFile plan(dossier + QStringLiteral("/plan.txt"));
  if (!plan.open(QIODevice::WriteOnly | QIODevice::Text)) return 1;
  QTextStream sortie(&plan);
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
      if (!parCible.contains(cible)) ordre << cible;
      parCible[cible].push_back(k);
    }
    for (int t = 0; t < ordre.size(); ++t) {
      if ((t + i) % 4 == 3) continue;
      const std::vector<int>& boites = parCible[ordre[t]];
      const int combien = multiples.contains(ordre[t]) ? std::min<int>(2, int(boites.size())) : 1;
      for (int j = 0; j < combien; ++j) {
        const int k = boites[size_t((t * 7 + i * 3 + j * 2) % int(boites.size()))];
        if (j > 0 && k == boites[size_t((t * 7 + i * 3) % int(boites.size()))]) continue;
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

struct Compte {
  int pages = 0, identifiees = 0, cases = 0, justes = 0, faussesCoches = 0, manquees = 0, reponses = 0,
      faussesSansAlerte = 0;
  double ms = 0;
};

int lire(const QString& dossier) {
  const sortie_pdf::QuestionnaireImprime doc = impression();
  const int pagesParCopie = doc.nombrePages() / exemplaires;
  const std::vector<PageMasque> masque = faireMasque(doc, pagesParCopie);
  const QSet<QString> multiples = papier::ciblesMultiples(exemple::complet());
  // The plan: page of the print -> drawn box -> kind of mark.
  std::map<int, std::map<int, QString>> plan;
  {
    QFile f(dossier + QStringLiteral("/plan.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return 1;
    QTextStream t(&f);
    while (!t.atEnd()) {
      const QStringList champs = t.readLine().split(QLatin1Char(' '));
      if (champs.size() >= 3) plan[champs[0].toInt()][champs[1].toInt()] = champs[2];
    }
  }
  // Each condition is a folder of pictures named page<N>.<ext>.
  const QStringList conditions = QDir(dossier + QStringLiteral("/conditions")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  std::printf("| condition | pages identified | boxes right | false ticks | misses | answers wrong without a flag | ms per page |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  int echecs = 0;
  for (const QString& condition : conditions) {
    Compte c;
    const QDir d(dossier + QStringLiteral("/conditions/") + condition);
    for (const QString& fichier : d.entryList(QDir::Files, QDir::Name)) {
      const int index = fichier.mid(4, fichier.indexOf(QLatin1Char('.')) - 4).toInt();  // page<N>
      if (index < 1 || index > doc.nombrePages()) continue;
      const int pageQuestionnaire = (index - 1) % pagesParCopie + 1;
      const int exemplaire = (index - 1) / pagesParCopie + 1;
      const PageMasque& modele = masque[size_t(pageQuestionnaire - 1)];
      const std::vector<QRectF> dessinees = essais::casesDessinees(doc, index - 1);
      ++c.pages;
      QElapsedTimer chrono;
      chrono.start();
      const std::optional<ImageGris> image = images::decoderPhoto(essais::lireFichier(d.filePath(fichier)));
      std::optional<CodePage> code;
      const std::optional<PageTraitee> page = image ? images::traiterDroite(*image, &code) : std::nullopt;
      std::vector<Proposition> lues;
      std::vector<vision::LectureCase> mesures;
      const bool identifiee = page && code && code->projet == QLatin1String(essais::projetExemple) &&
                              code->version == version && code->page == pageQuestionnaire &&
                              code->exemplaire == exemplaire;
      if (identifiee) {
        lues = masque::lirePage(modele, page->image, multiples);
        for (const ZoneCase& z : modele.cases) mesures.push_back(vision::lireCase(page->image, z.cadre));
      }
      c.ms += double(chrono.nsecsElapsed()) / 1e6;
      if (!identifiee) continue;
      ++c.identifiees;
      // The truth of each template box of this page.
      const std::map<int, QString>& marques = plan[index];
      std::map<int, QString> sorteDe;  // template box -> kind
      for (const auto& [k, sorte] : marques)
        if (const int m = caseDuMasque(modele, dessinees[size_t(k)]); m >= 0) sorteDe[m] = sorte;
      QHash<QString, QStringList> attendu;
      QSet<QString> ambigues;
      for (int m = 0; m < int(modele.cases.size()); ++m) {
        const ZoneCase& z = modele.cases[size_t(m)];
        if (!z.reliee()) continue;
        const QString sorte = sorteDe.contains(m) ? sorteDe[m] : QString();
        const EtatCase etat = masque::etatCase(mesures[size_t(m)].encre, z.encre, mesures[size_t(m)].plein);
        const bool coche = sorte == QLatin1String("croix") || sorte == QLatin1String("coche") ||
                           sorte == QLatin1String("crayon");
        const bool douteux = sorte == QLatin1String("plein") || sorte == QLatin1String("rature");
        ++c.cases;
        if (coche) attendu[*z.cible] << *z.code;
        if (douteux) ambigues << *z.cible;
        if ((coche && etat == EtatCase::cochee) || (douteux && etat == EtatCase::douteuse) ||
            (sorte.isEmpty() && etat == EtatCase::vide))
          ++c.justes;
        if (!coche && etat == EtatCase::cochee) ++c.faussesCoches;
        if (coche && etat == EtatCase::vide) ++c.manquees;
      }
      for (const Proposition& p : lues) {
        if (p.texte) continue;
        ++c.reponses;
        const bool juste = !ambigues.contains(p.cible) && p.valeurs == attendu.value(p.cible);
        if (!juste && !p.aConfirmer) ++c.faussesSansAlerte;
      }
    }
    if (c.pages == 0) continue;
    echecs += c.faussesSansAlerte;
    std::printf("| %s | %d / %d | %d / %d | %d | %d | %d / %d | %.0f |\n", qPrintable(condition), c.identifiees,
                c.pages, c.justes, c.cases, c.faussesCoches, c.manquees, c.faussesSansAlerte, c.reponses,
                c.ms / c.pages);
    std::fflush(stdout);
  }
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
