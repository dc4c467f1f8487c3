#include "questionnaire/mise_en_page.h"

#include "systeme/xml.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextLayout>

#include <cmath>

namespace tessamuro::mise_en_page {

namespace {

// Text is measured on a 72-dpi device, where a point is one unit: the same
// layout then serves the PDF writer (set to 72 dpi) and pictures painted
// through a scaled painter.
constexpr int pointsParMetre = 2835;  // 72 dpi

const QPaintDevice* reference() {
  static const QImage image = [] {
    QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
    i.setDotsPerMeterX(pointsParMetre);
    i.setDotsPerMeterY(pointsParMetre);
    return i;
  }();
  return &image;
}

// Qt's font engines size text in whole pixels, which would turn 10.5 points
// into 11: text is measured and painted at `finesse` times its size, then
// scaled back, so that every size given to a hundredth of a point is exact.
constexpr double finesse = 100;

QFont agrandie(QFont police) {
  police.setPointSizeF(police.pointSizeF() * finesse);
  return police;
}

QString enregistrer(const QByteArray& octets) {
  // A font registered once stays for the process: the same bytes come back
  // for every document, from any thread.
  static QMutex verrou;
  static QHash<QByteArray, QString> familles;
  const QMutexLocker garde(&verrou);
  const QByteArray empreinte = QCryptographicHash::hash(octets, QCryptographicHash::Sha256);
  if (const auto it = familles.constFind(empreinte); it != familles.constEnd()) return *it;
  const int id = QFontDatabase::addApplicationFontFromData(octets);
  const QString famille = id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
  if (famille.isEmpty()) throw ErreurMiseEnPage("Une police du document n'a pas pu être lue.");
  familles.insert(empreinte, famille);
  return famille;
}

QFont police(const QString& famille, QFont::Weight graisse, double points) {
  QFont f(famille);
  f.setWeight(graisse);
  f.setPointSizeF(points);
  // Design metrics, not hinted ones: widths must not depend on the device.
  f.setHintingPreference(QFont::PreferNoHinting);
  // No OpenType shaping for the Latin script: contextual alternates (the
  // raised colon of "GPS : à", the hyphen of "TM-3F2A") would print glyphs
  // that PDF text extraction and search cannot map back to characters.
  // Scripts that need shaping are still shaped.
  f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
  return f;
}

}  // namespace

Polices Polices::depuisOctets(const QByteArray& grasse, const QByteArray& normale) {
  Polices p;
  p.familleGrasse_ = enregistrer(grasse);
  p.familleNormale_ = enregistrer(normale);
  return p;
}

QFont Polices::grasse(double points) const { return police(familleGrasse_, QFont::Bold, points); }
QFont Polices::normale(double points) const { return police(familleNormale_, QFont::Normal, points); }

Morceau espace(double hauteur) {
  return {.hauteur = hauteur, .peindre = [](QPainter&) {}, .reprise = nullptr};
}

Morceau joindre(const Morceau& a, const Morceau& b) {
  return {.hauteur = a.hauteur + b.hauteur, .peindre = [a, b](QPainter& p) {
            a.peindre(p);
            p.save();
            p.translate(0, a.hauteur);
            b.peindre(p);
            p.restore();
          }, .reprise = a.reprise};
}

Morceau apresEspace(double avant, const Morceau& morceau) { return joindre(espace(avant), morceau); }

double avance(const QString& texte, const QFont& police) {
  return QFontMetricsF(agrandie(police), reference()).horizontalAdvance(texte) / finesse;
}

void ecrire(QPainter& p, QPointF ligneDeBase, const QString& texte, const QFont& police, const QColor& couleur) {
  p.save();
  p.translate(ligneDeBase);
  p.scale(1 / finesse, 1 / finesse);
  p.setFont(agrandie(police));
  p.setPen(couleur);
  p.drawText(QPointF(0, 0), texte);
  p.restore();
}

Paragraphe::Paragraphe(const std::vector<Fragment>& fragments, double largeurMax, Qt::Alignment alignement,
                       double interligne)
    : interligne_(interligne) {
  QString texte;
  QList<QTextLayout::FormatRange> formats;
  for (const Fragment& f : fragments) {
    QTextLayout::FormatRange plage;
    plage.start = int(texte.size());
    // Line feeds in a label become line separators: QTextLayout lays out one
    // paragraph.
    QString morceau = f.texte;
    morceau.replace(QLatin1Char('\n'), QChar::LineSeparator);
    morceau.remove(QLatin1Char('\r'));
    texte += morceau;
    plage.length = int(morceau.size());
    plage.format.setFont(agrandie(f.police));
    plage.format.setForeground(f.couleur);
    formats.append(plage);
  }
  const QFont base = agrandie(fragments.empty() ? QFont() : fragments.front().police);
  disposition_ = std::make_shared<QTextLayout>(texte, base, const_cast<QPaintDevice*>(reference()));
  disposition_->setFormats(formats);
  QTextOption option(alignement);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  disposition_->setTextOption(option);
  disposition_->setCacheEnabled(true);
  disposition_->beginLayout();
  // Laid out in the enlarged units, measured back in points.
  double y = 0;
  const double largeur = std::max(1.0, largeurMax) * finesse;
  while (true) {
    QTextLine ligne = disposition_->createLine();
    if (!ligne.isValid()) break;
    ligne.setLineWidth(largeur);
    ligne.setPosition(QPointF(0, y));
    if (y == 0) premiere_ = ligne.height() / finesse;
    y += ligne.height() + interligne_ * finesse;
    largeur_ = std::max(largeur_, ligne.naturalTextWidth() / finesse);
  }
  disposition_->endLayout();
  hauteur_ = disposition_->lineCount() > 0 ? y / finesse - interligne_ : 0;
}

void Paragraphe::peindre(QPainter& peintre, QPointF origine) const {
  peintre.save();
  peintre.translate(origine);
  peintre.scale(1 / finesse, 1 / finesse);
  disposition_->draw(&peintre, QPointF(0, 0));
  peintre.restore();
}

std::vector<Morceau> Paragraphe::morceauxParLigne(double apres) const {
  std::vector<Morceau> morceaux;
  for (int i = 0; i < disposition_->lineCount(); ++i) {
    const QTextLine ligne = disposition_->lineAt(i);
    const double haut = ligne.y();
    const bool derniere = i + 1 == disposition_->lineCount();
    morceaux.push_back({.hauteur = ligne.height() / finesse + (derniere ? 0 : interligne_),
                        .peindre = [d = disposition_, i, haut](QPainter& p) {
                          p.save();
                          p.scale(1 / finesse, 1 / finesse);
                          d->lineAt(i).draw(&p, QPointF(0, -haut));
                          p.restore();
                        }});
  }
  if (!morceaux.empty()) morceaux.back().hauteur += apres;
  return morceaux;
}

double Bloc::hauteur() const {
  double h = 0;
  for (const Morceau& m : morceaux) h += m.hauteur;
  return h;
}

std::vector<PageComposee> paginer(const std::vector<Bloc>& blocs, double haut, double bas, int flux) {
  const double disponible = bas - haut;
  std::vector<PageComposee> pages(1, PageComposee{.flux = flux, .pageDansFlux = 1, .placements = {}});
  double y = haut;
  const auto nouvellePage = [&] {
    pages.push_back({.flux = flux, .pageDansFlux = int(pages.size()) + 1, .placements = {}});
    y = haut;
  };
  const auto placer = [&](const Morceau& m) {
    const double echelle = m.hauteur > disponible ? disponible / m.hauteur : 1.0;
    pages.back().placements.push_back({.y = y, .echelle = echelle, .morceau = &m});
    y += m.hauteur * echelle;
  };
  for (const Bloc& bloc : blocs) {
    const double h = bloc.hauteur();
    if (h <= disponible && !bloc.secable) {
      if (y + h > bas && !pages.back().placements.empty()) nouvellePage();
      for (const Morceau& m : bloc.morceaux) placer(m);
      continue;
    }
    // Taller than a page, or free to split: piece by piece.
    for (const Morceau& m : bloc.morceaux) {
      if (y + std::min(m.hauteur, disponible) > bas + 1e-6 && !pages.back().placements.empty()) {
        nouvellePage();
        if (m.reprise && m.reprise->hauteur + m.hauteur <= disponible) placer(*m.reprise);
      }
      placer(m);
    }
  }
  return pages;
}

void peindre(QPainter& p, const PageComposee& page, double gauche) {
  for (const auto& placement : page.placements) {
    p.save();
    p.translate(gauche, placement.y);
    p.scale(placement.echelle, placement.echelle);
    placement.morceau->peindre(p);
    p.restore();
  }
}

namespace {

// dc:creator is the XMP form of the document's author.
QByteArray xmp(const Metadonnees& m) {
  const QString texte =
      QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                     "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                     "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                     "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                     "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                     "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>"
                     "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
                     "<xmp:CreatorTool>%3</xmp:CreatorTool>"
                     "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>")
          .arg(xml::echapper(m.titre), xml::echapper(m.auteur), xml::echapper(m.createur));
  return texte.toUtf8();
}

}  // namespace

QByteArray enPdf(const Metadonnees& metadonnees, QSizeF taille, int nombrePages,
                 const std::function<void(QPainter&, int)>& peindrePage) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  {
    QPdfWriter ecrivain(&tampon);
    // 72 dpi: one device unit is one point, as the layout measures.
    ecrivain.setResolution(72);
    ecrivain.setPageSize(QPageSize(taille, QPageSize::Point, QString(), QPageSize::ExactMatch));
    ecrivain.setPageMargins(QMarginsF(0, 0, 0, 0));
    ecrivain.setTitle(metadonnees.titre);
    ecrivain.setCreator(metadonnees.createur);
    if (!metadonnees.auteur.isEmpty()) ecrivain.setDocumentXmpMetadata(xmp(metadonnees));
    QPainter p(&ecrivain);
    if (!p.isActive()) throw ErreurMiseEnPage("Le document PDF n'a pas pu être écrit.");
    for (int i = 0; i < std::max(1, nombrePages); ++i) {
      if (i > 0) ecrivain.newPage();
      peindrePage(p, i);
    }
  }
  // The writer gives the page box in whole points (595 × 842 for A4). The
  // exact box has the same length, so writing it in place keeps every offset
  // of the cross-reference table valid.
  const auto boite = [](double l, double h) {
    return "/MediaBox [0 0 " + QByteArray::number(l, 'f', 6) + ' ' + QByteArray::number(h, 'f', 6) + ']';
  };
  const QByteArray ecrite = boite(std::round(taille.width()), std::round(taille.height()));
  const QByteArray exacte = boite(taille.width(), taille.height());
  if (ecrite.size() == exacte.size()) octets.replace(ecrite, exacte);
  return octets;
}

QByteArray documentA4(const std::vector<Bloc>& blocs, double marge, const Pied& pied, const Metadonnees& metadonnees) {
  const double largeur = largeurPage - 2 * marge;
  // The right text keeps its natural width; the left one wraps before it.
  const auto ligneDuPied = [&](int page, int pages) {
    Paragraphe droite(pied.droite(page, pages), largeur);
    Paragraphe gauche(pied.gauche(page, pages), std::max(1.0, largeur - droite.largeur() - 12));
    return std::pair(std::move(gauche), std::move(droite));
  };
  const auto [gaucheType, droiteType] = ligneDuPied(1, 1);
  const double hauteurPied = std::max(gaucheType.hauteur(), droiteType.hauteur());
  const double bas = hauteurPage - marge - hauteurPied - pied.ecart;
  const std::vector<PageComposee> pages = paginer(blocs, marge, bas, 0);
  const int nombre = int(pages.size());
  return enPdf(metadonnees, QSizeF(largeurPage, hauteurPage), nombre, [&](QPainter& p, int i) {
    peindre(p, pages[size_t(i)], marge);
    const auto [gauche, droite] = ligneDuPied(i + 1, nombre);
    const double y = hauteurPage - marge - hauteurPied;
    gauche.peindre(p, {marge, y + (hauteurPied - gauche.hauteur()) / 2});
    droite.peindre(p, {marge + largeur - droite.largeur(), y + (hauteurPied - droite.hauteur()) / 2});
  });
}

QImage pageVierge(double pointsParPouce) {
  const double k = pointsParPouce / 72.0;
  QImage image(int(std::ceil(largeurPage * k)), int(std::ceil(hauteurPage * k)), QImage::Format_RGB32);
  image.setDotsPerMeterX(pointsParMetre);
  image.setDotsPerMeterY(pointsParMetre);
  image.fill(Qt::white);
  return image;
}

}  // namespace tessamuro::mise_en_page
