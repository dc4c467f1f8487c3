/*
 * Writes a questionnaire as a Word document by building its WordprocessingML text and packing it
 * into a zip archive. The content is appended paragraph by paragraph to one string, in reading
 * order, and the section properties close the body. Small helpers produce the runs, paragraphs and
 * cells. Only the run helper escapes text; the others insert what they receive as finished markup,
 * so any questionnaire text must pass through a run first.
 */
#include "questionnaire/sortie_word.h"

#include "systeme/ecriture_word.h"
#include "systeme/ecriture_zip.h"
#include "systeme/xml.h"

namespace tessamuro::sortie_word {

namespace {

const QString gris = hexa(couleurs::papier::note);
namespace ew = ecriture_word;

QString souligne(int n) { return QString(n, QLatin1Char('_')); }

class Redacteur {
 public:
  Redacteur(const Questionnaire& q, const InfosSortie& infos, const LibellesSortie& l)
      : q_(q), infos_(infos), l_(l) {}

  // To be called once per object: it appends to `texte_` and returns it, so a second call would
  // repeat the whole content. Sizes are in half-points (34 is 17 pt) and spacings in twentieths of
  // a point (200 is 10 pt).
  QString corps() {
    if (!q_.entete.trimmed().isEmpty()) ajouter(run(q_.entete, {.gras = true}), {.apres = 0});
    ajouter(run(l_.realiseAvec, {.couleur = gris, .taille = 17}), {.apres = 200});
    ajouter(run(lire(q_.titre), {.gras = true, .taille = 34}), {.apres = 160});
    if (!lire(q_.introduction).isEmpty()) ajouter(run(lire(q_.introduction), {.couleur = gris}));
    if (!lire(q_.consentement).isEmpty()) {
      const QString espaces = QStringLiteral("   ");
      ajouter(run(lire(q_.consentement) + espaces + QStringLiteral("☐ ") + l_.oui + espaces + QStringLiteral("☐ ") +
                  l_.non),
              {.apres = 160});
    }
    const std::vector<QuestionPlacee> placees = q_.questionsPlacees();
    bool obligatoire = false;
    for (int i = 0; i < int(q_.sections.size()); ++i) {
      // Kept with the next paragraph, so that a section title is not left alone at the bottom of a
      // page.
      ajouter(run(Questionnaire::lettreSection(i) + QStringLiteral(". ") + lire(q_.sections[size_t(i)].titre),
                  {.gras = true, .taille = 24}),
              {.apres = 140, .avant = 240, .garderAvecSuivant = true, .souligne = true});
      for (const QuestionPlacee& p : placees) {
        if (p.indexSection != i) continue;
        question(p);
        obligatoire = obligatoire || p.question->obligatoire;
      }
    }
    if (obligatoire) ajouter(run(l_.obligatoire, {.couleur = gris, .taille = 17}));
    // The identity line is an ordinary last paragraph of the body, not a Word page footer, so it
    // appears once at the end of the text.
    ajouter(run(l_.pied(infos_.code(), infos_.version), {.couleur = gris, .taille = 17}), {.avant = 240});
    // The section properties must be the last element of the body. In twentieths of a point, 11906
    // by 16838 is A4 and 1134 is 2 cm, which leaves 9638 for the text, enough for the 9000 wide
    // tables.
    texte_ += QStringLiteral(
        R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
        R"(<w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134" w:header="708" w:footer="708" w:gutter="0"/>)"
        R"(</w:sectPr>)");
    return texte_;
  }

 private:
  QString lire(const CarteLangues& textes) const { return modele::lireTexte(textes, infos_.langue); }
  void ajouter(const QString& contenu, const OptionsParagraphe& options = {}) {
    texte_ += paragraphe(contenu, options);
  }

  void question(const QuestionPlacee& p) {
    const Question& q = *p.question;
    // Every heading paragraph is kept with the one after it, so the chain from the filter sentence
    // to the instruction stays with the start of the answer area.
    const OptionsParagraphe tete{.apres = 40, .avant = 0, .garderAvecSuivant = true};
    const QString filtre = sorties::phraseDuFiltre(q_, q, infos_.langue, l_);
    if (!filtre.isEmpty())
      ajouter(run(filtre, {.couleur = gris, .taille = 17}), {.apres = 0, .avant = 0, .garderAvecSuivant = true});
    ajouter(run(QLatin1Char('Q') + QString::number(p.numero) + (q.obligatoire ? QStringLiteral("*") : QString()) +
                    QStringLiteral(". "),
                {.gras = true}) +
                run(lire(q.texte)),
            tete);
    if (!lire(q.note).isEmpty()) ajouter(run(lire(q.note), {.taille = 17}), tete);
    if (!lire(q.consigne).isEmpty())
      ajouter(run(l_.consigne + QStringLiteral(" : ") + lire(q.consigne), {.couleur = gris, .taille = 17}), tete);
    zoneDeReponse(q);
    // An empty paragraph separates the questions, whatever the answer area ended with.
    ajouter(QString(), {.apres = 60});
  }

  // Each answer takes a paragraph of its own, unlike the PDF, where answers share lines. One to be
  // specified in words ends with 20 underscores to write on.
  void choix(const Question& q, const QString& symbole) {
    for (const ReponseProposee& r : q.reponses) {
      QString ligne = symbole + QLatin1Char(' ') + lire(r.libelle);
      if (r.autre) ligne += QStringLiteral(" (") + l_.precisez + QStringLiteral(") ") + souligne(20);
      ajouter(run(ligne), {.apres = 20, .avant = 0});
    }
  }

  void zoneDeReponse(const Question& q) {
    const QString& t = q.type;
    if (t == QLatin1String("choix_unique")) return choix(q, QStringLiteral("○"));
    if (t == QLatin1String("choix_multiple")) return choix(q, QStringLiteral("☐"));
    if (t == QLatin1String("classement")) {
      for (const ReponseProposee& r : q.reponses)
        ajouter(run(l_.rang + QStringLiteral(" ____   ") + lire(r.libelle)), {.apres = 20, .avant = 0});
      return;
    }
    if (t == QLatin1String("echelle")) return echelle(q);
    if (t == QLatin1String("tableau")) return tableau(q);
    if (t == QLatin1String("nombre")) return ajouter(run(souligne(14)));
    if (t == QLatin1String("texte_court")) return ajouter(run(souligne(70)));
    if (t == QLatin1String("texte_long")) {
      for (int i = 0; i < 4; ++i) ajouter(run(souligne(70)), {.apres = 40, .avant = 0});
      return;
    }
    if (t == QLatin1String("date")) return ajouter(run(QStringLiteral("____ / ____ / ________")));
    if (t == QLatin1String("heure")) return ajouter(run(QStringLiteral("____ h ____")));
    if (t == QLatin1String("signature")) return ajouter(run(l_.signature + QStringLiteral(" : ") + souligne(30)));
    // Reached by a type with no answer area here: its name, or the raw identifier when the labels
    // have none, is printed in grey.
    ajouter(run(l_.nomsTypes.value(t, t) + QStringLiteral(" : ") + l_.aRelever, {.couleur = gris, .taille = 17}));
  }

  void echelle(const Question& q) {
    const QString quatre = QStringLiteral("    ");
    const auto [min, max] = q.bornesEchelle();
    QStringList valeurs;
    // Stops after eleven values, as the PDF does: 1 to 20 gives 1 to 11. An end label is added
    // with its four spaces only when it has text.
    for (qint64 v = min; v <= max && v < min + 11; ++v) valeurs << QStringLiteral("○ ") + QString::number(v);
    QString ligne;
    if (!lire(q.etiquetteMin).isEmpty()) ligne += lire(q.etiquetteMin) + quatre;
    ligne += valeurs.join(quatre);
    if (!lire(q.etiquetteMax).isEmpty()) ligne += quatre + lire(q.etiquetteMax);
    ajouter(run(ligne));
  }

  void tableau(const Question& q) {
    const int n = int(q.reponses.size());
    // The answer columns share 6000 beside the 3000 of the first, 9000 in all. The division drops
    // the remainder: seven answers get 857 each, 5999 together. Without answers only the first
    // column is written, and the test avoids dividing by zero.
    const int colonne = n > 0 ? 6000 / n : 6000;
    // Common end of the six border elements, whose names are added in the loop below. A size of 4
    // is in eighths of a point, so the lines are 0.5 pt thick.
    const QString bord =
        QStringLiteral(R"( w:val="single" w:sz="4" w:space="0" w:color="%1"/>)").arg(hexa(couleurs::papier::filet));
    QString t = QStringLiteral(R"(<w:tbl><w:tblPr><w:tblW w:w="9000" w:type="dxa"/><w:tblBorders>)");
    for (const char* cote : {"top", "left", "bottom", "right", "insideH", "insideV"})
      t += QStringLiteral("<w:") + QLatin1String(cote) + bord;
    t += QStringLiteral("</w:tblBorders></w:tblPr><w:tr>");
    // The corner cell has no text but still gets a paragraph, because a Word table cell must
    // contain one.
    t += cellule(paragraphe(QString(), {.apres = 0}), 3000);
    const OptionsParagraphe serre{.apres = 0, .avant = 0, .centre = true};
    for (const ReponseProposee& r : q.reponses)
      t += cellule(paragraphe(run(lire(r.libelle), {.couleur = gris, .taille = 17}), serre), colonne);
    t += QStringLiteral("</w:tr>");
    for (const ReponseProposee& ligne : q.lignes) {
      t += QStringLiteral("<w:tr>");
      t += cellule(paragraphe(run(lire(ligne.libelle)), {.apres = 0, .avant = 0}), 3000);
      for (int i = 0; i < n; ++i) t += cellule(paragraphe(run(QStringLiteral("○")), serre), colonne);
      t += QStringLiteral("</w:tr>");
    }
    t += QStringLiteral("</w:tbl>");
    // A table stands beside paragraphs in the body, not inside one, so it is appended directly and
    // not through `ajouter`.
    texte_ += t;
    ajouter(QString(), {.apres = 40});
  }

  const Questionnaire& q_;
  const InfosSortie& infos_;
  const LibellesSortie& l_;
  QString texte_;
};

}  // namespace

// `contenu` must already be markup, such as the result of `run`. The properties are written in the
// order the format's schema sets: keepNext, pBdr, spacing, jc. A new one has to go in its place in
// that order.
QString paragraphe(const QString& contenu, const OptionsParagraphe& o) {
  QString p = QStringLiteral("<w:p><w:pPr>");
  if (o.garderAvecSuivant) p += QStringLiteral("<w:keepNext/>");
  if (o.souligne)
    p += QStringLiteral(R"(<w:pBdr><w:bottom w:val="single" w:sz="8" w:space="2" w:color="%1"/></w:pBdr>)")
             .arg(hexa(couleurs::papier::encre));
  p += QStringLiteral(R"(<w:spacing w:before=")") + QString::number(o.avant) + QStringLiteral(R"(" w:after=")") +
       QString::number(o.apres) + QStringLiteral(R"("/>)");
  if (o.centre) p += QStringLiteral(R"(<w:jc w:val="center"/>)");
  return p + QStringLiteral("</w:pPr>") + contenu + QStringLiteral("</w:p>");
}

QString run(const QString& texte, const OptionsRun& o) {
  QString r = QStringLiteral(R"(<w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/>)");
  if (o.gras) r += QStringLiteral("<w:b/>");
  const QString taille = QString::number(o.taille);
  r += QStringLiteral(R"(<w:color w:val=")") + xml::echapper(o.couleur) + QStringLiteral(R"("/><w:sz w:val=")") + taille +
       QStringLiteral(R"("/><w:szCs w:val=")") + taille + QStringLiteral(R"("/></w:rPr>)");
  // A line feed inside a text element would not break the line, so the text is split and joined
  // with break elements: "a\nb" gives two text elements with one break between them. An empty text
  // still gives one empty element.
  const QStringList lignes = texte.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lignes.size(); ++i) {
    if (i > 0) r += QStringLiteral("<w:br/>");
    // Without the preserve attribute Word would drop spaces at either end, such as the one after
    // "Q1." that separates the number from the question.
    r += QStringLiteral(R"(<w:t xml:space="preserve">)") + xml::echapper(lignes[i]) + QStringLiteral("</w:t>");
  }
  return r + QStringLiteral("</w:r>");
}

QString cellule(const QString& contenu, int largeur) {
  return QStringLiteral(R"(<w:tc><w:tcPr><w:tcW w:w=")") + QString::number(largeur) +
         QStringLiteral(R"(" w:type="dxa"/></w:tcPr>)") + contenu + QStringLiteral("</w:tc>");
}

QByteArray questionnaireEnWord(const Questionnaire& questionnaire, const InfosSortie& infos,
                               const LibellesSortie& libelles) {
  const QString document =
      QLatin1String(ew::declaration) +
      QStringLiteral(R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)") +
      Redacteur(questionnaire, infos, libelles).corps() + QStringLiteral("</w:body></w:document>");
  // Three entries make the package: the content types, the relations that lead to the main part,
  // and the document itself. The document's path must stay the same here and in the content types.
  return ecriture_zip::ecrireZip({
      {QStringLiteral("[Content_Types].xml"),
       ew::typesDeContenu(false, {{QStringLiteral("/word/document.xml"), QLatin1String(ew::typeDocument)}}).toUtf8()},
      {QStringLiteral("_rels/.rels"), ew::relationsDuPaquet().toUtf8()},
      {QStringLiteral("word/document.xml"), document.toUtf8()},
  });
}

}  // namespace tessamuro::sortie_word
