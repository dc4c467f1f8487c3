/*
 * Turns the current chart into a file the user saves. exporterGraphique freezes the drawing first,
 * waits for the format dialog, encodes the drawing with octets and waits for the system's save
 * dialog, then reports through the state's message. It is a coroutine, so the screen, the state or
 * the dialog may disappear during a wait; each is held by a QPointer and tested afterwards.
 * Missing chart data end the export before a dialog opens.
 */
#include "features/graphique/graphique_page.h"

#include "appareil.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/composants_graphiques.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/texte_iu.h"
#include "resultats/graphique_textes.h"
#include "resultats/rapport_pdf.h"
#include "systeme/copies_ouvertes.h"

#include <QFile>
#include <QPointer>
#include <QStringView>
#include <QVBoxLayout>

#include <stdexcept>

namespace tessamuro {

namespace {

// The width of every exported chart: 1920 pixels at 3 per point.
constexpr double largeurExport = 640;

// The object name is built from the extension, and ExportGraphiqueDialogue::carte finds the card
// by that same name, so both must change together.
TmCarte* carteFormat(FormatGraphique format, const QString& titre, const QString& ligne, std::function<void()> action) {
  auto* corps = new QWidget;
  auto* l = new QVBoxLayout(corps);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::minime);
  l->addWidget(new TmTexte(titre, TmTypo::corpsFort, TmCouleur::onSurface));
  l->addWidget(new TmTexte(ligne, TmTypo::legende, TmCouleur::onSurfaceVariant));
  auto* carte = new TmCarte(corps);
  carte->setObjectName(QStringLiteral("format-") + graphique_page::extension(format));
  carte->setStatut(TmStatut::aucun);
  carte->setNom(titre);
  carte->setAction(std::move(action));
  return carte;
}

}  // namespace

// The base gets no content at first, because the cards' actions capture this; setContenu supplies
// the body once it is built.
ExportGraphiqueDialogue::ExportGraphiqueDialogue(QWidget* parent)
    : TmDialogue(texteIu("Exporter le graphique", "Export the chart"), nullptr, parent) {
  setObjectName(QStringLiteral("dialogue-export-graphique"));
  auto* corps = new QWidget;
  auto* l = new QVBoxLayout(corps);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::petit);
  const struct {
    FormatGraphique format;
    QString titre, ligne;
  } cartes[] = {
      {FormatGraphique::png, texteIu("Image PNG", "PNG image"),
       texteIu("Haute définition, pour Word et PowerPoint", "High definition, for Word and PowerPoint")},
      {FormatGraphique::svg, texteIu("Image vectorielle SVG", "SVG vector image"),
       texteIu("Reste nette à toutes les tailles", "Stays sharp at any size")},
      {FormatGraphique::pdf, QStringLiteral("PDF"), texteIu("Vectoriel, prêt à imprimer", "Vector, ready to print")},
  };
  // The format is captured by value: cartes is local to the constructor and gone by the time a
  // card is tapped.
  for (const auto& c : cartes)
    l->addWidget(carteFormat(c.format, c.titre, c.ligne, [this, f = c.format] { choisir(f); }));
  setContenu(corps);
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([this] { reject(); });
  setActions({annuler});
}

TmCarte* ExportGraphiqueDialogue::carte(FormatGraphique format) const {
  return findChild<TmCarte*>(QStringLiteral("format-") + graphique_page::extension(format));
}

// The choice is stored before accept, because accepting ends the wait in exporterGraphique, which
// then reads choix().
void ExportGraphiqueDialogue::choisir(FormatGraphique format) {
  choix_ = format;
  accept();
}

namespace graphique_page {

// During an export the exception reaches the catch in exporterGraphique, so the user sees the
// general failure message and not this text.
QByteArray police(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("police illisible");
  return f.readAll();
}

// The trim comes after the replacement, so a title made only of forbidden characters also falls
// back: "?" becomes a space, then nothing, then "graphique". A title "A/B" gives "A B".
QString nomDeFichier(const QString& titre) {
  const QString nom = copies_ouvertes::espacerInterdits(titre).trimmed();
  return nom.isEmpty() ? QStringLiteral("graphique") : nom;
}

QString extension(FormatGraphique format) {
  switch (format) {
    case FormatGraphique::png: return QStringLiteral("png");
    case FormatGraphique::svg: return QStringLiteral("svg");
    case FormatGraphique::pdf: return QStringLiteral("pdf");
  }
  // Reached only by a value outside the enumeration, since each format returns above.
  return {};
}

// The plain lookups come first, so the engine is not asked for chart data while the table, the
// result or the type is missing.
std::optional<Dessin> dessinEnCours(const AppLocalizations& m, const GraphiqueEtat& etat, const QString& source,
                                    double largeur) {
  const Tableau* tableau = etat.tableau();
  const Resultat* resultat = etat.resultat();
  const std::optional<TypeGraphique> type = etat.type();
  if (tableau == nullptr || resultat == nullptr || !type) return std::nullopt;
  const std::optional<DonneesGraphique> donnees = etat.donnees();
  if (!donnees) return std::nullopt;
  return graphique_textes::dessinerResultat(m, *donnees, source, etat.recette(), etat.reglages(), *resultat, largeur,
                                            *tableau, *type);
}

// The palette is fixed here and not taken from the screen's theme, so a chart exported from a dark
// screen has the same colours. Only the PDF reads the fonts, so a font that cannot be read does
// not affect the other two formats.
QByteArray octets(const Dessin& dessin, FormatGraphique format) {
  const Palette& papier = composants_graphiques::palettePapier();
  switch (format) {
    case FormatGraphique::png: return composants_graphiques::enPng(dessin, papier);
    case FormatGraphique::svg: return dessin::enSvg(dessin, papier).toUtf8();
    case FormatGraphique::pdf:
      return rapport_pdf::dessinEnPdf(dessin, papier, police(QStringLiteral(":/polices/Inter-Bold.otf")),
                                      police(QStringLiteral(":/polices/Inter-Regular.otf")));
  }
  return {};
}

QString texteEnregistre() { return texteIu("Le graphique a été enregistré.", "The chart has been saved."); }

QString texteEchecExport() {
  return texteIu("L'export n'a pas pu être écrit dans ce dossier. Choisissez un autre emplacement.",
                 "The export could not be written to this folder. Choose another location.");
}

// The source is taken by value because the coroutine outlives the caller's expression. The device
// is held by plain reference and must stay alive until the task completes.
QCoro::Task<> exporterGraphique(QWidget* ecran, GraphiqueEtat& etatDonne, Appareil& appareil, QString source) {
  QPointer<QWidget> garde(ecran);
  QPointer<GraphiqueEtat> etat(&etatDonne);
  // The drawing made now is the one exported, whatever changes meanwhile.
  const std::optional<Dessin> dessin = dessinEnCours(AppLocalizations::of(), *etat, source, largeurExport);
  if (!dessin) co_return;
  // The dialog is a child of the screen and dies with it, hence the QPointer around the wait.
  QPointer<ExportGraphiqueDialogue> dialogue = new ExportGraphiqueDialogue(ecran);
  const bool accepte = co_await TmDialogue::attendre(dialogue.data());
  // The choice is copied out before the dialog is scheduled for deletion.
  const std::optional<FormatGraphique> choix = dialogue ? dialogue->choix() : std::nullopt;
  if (dialogue) dialogue->deleteLater();
  // Without the screen or the state the export ends here, before the save dialog is opened.
  if (!accepte || !choix || !garde || !etat) co_return;

  bool enregistre = false;
  // Covers both the encoding and the save, so an unreadable font and a failed write end in the
  // same message.
  try {
    const QByteArray fichier = octets(*dessin, *choix);
    // The name comes from the frozen drawing, not from the current settings, so it matches the
    // exported picture: the title "Ventes" saved as PNG suggests "Ventes.png".
    enregistre = co_await appareil.enregistrer(fichier, nomDeFichier(dessin->titre) + QLatin1Char('.') + extension(*choix));
  } catch (const std::exception&) {
    if (etat) etat->dire(texteEchecExport(), TmGenreAlerte::erreur);
    co_return;
  }
  // False means that nothing was saved and no message is due. The state is tested again because it
  // may have gone during the save dialog.
  if (enregistre && etat) etat->dire(texteEnregistre());
}

}  // namespace graphique_page

}  // namespace tessamuro
