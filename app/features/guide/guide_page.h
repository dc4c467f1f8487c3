// The guide: the chapters of the documentation delivered with the program, a
// search across them and the method sheets, buttons that open or save the
// documentation as a PDF, and the 22 method sheets built into the program.
// Everything is read on this computer: the guide needs no network.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessamuro {

class Appareil;
class AppLocalizations;
class TmChamp;
class TmControleurTexte;

struct ChapitreGuide {
  QString titre;
  QStringList paragraphes;
  bool operator==(const ChapitreGuide&) const = default;
};

// Language code ("fr", "en") to its chapters, in the file's order.
using DocumentationGuide = QMap<QString, QList<ChapitreGuide>>;

struct FicheGuide {
  QString titre;
  QString sert;     // what the method is for
  QString quand;    // when to use it
  QString lecture;  // how to read its result
};

// Reads a file delivered with the program by its asset path; nothing when
// it is missing.
using LecteurRessource = std::function<std::optional<QByteArray>(const QString& chemin)>;

namespace guide_page {

inline constexpr const char* fichierDocumentation = "assets/documentation/documentation.json";

// The assets are built into the program: "assets/x" is read as ":/x".
std::optional<QByteArray> lireRessource(const QString& chemin);

// The documentation file decoded: a title or paragraph that is not a text is
// taken in its text form; anything else of the wrong kind (not JSON, a
// language that is not an array, a chapter that is not an object with a
// title and an array of paragraphs) gives no chapter at all.
DocumentationGuide decoderDocumentation(const QByteArray& json);
// Reads and decodes the documentation file; empty when it is missing.
QCoro::Task<DocumentationGuide> chargerDocumentation(LecteurRessource lire = lireRessource);

// The chapters of a language, else the French ones, else none.
QList<ChapitreGuide> chapitresPour(const DocumentationGuide& documentation, const QString& langue);

// The 22 method sheets in their fixed order, in the language of `messages`.
QList<FicheGuide> fichesGuide(const AppLocalizations& messages);

// The asset path of the documentation PDF: English for "en", else French.
QString pdfDocumentation(const QString& langue);
// The name the PDF is saved or opened under.
QString nomPdf(const QString& langue);

// The search as it is compared: trimmed, in lower case and without accents.
QString requete(const QString& texte);
// A sheet is searched in its title and what it is for; a chapter in its
// title and paragraphs. An empty query matches everything.
bool ficheCorrespond(const FicheGuide& fiche, const QString& requete);
bool chapitreCorrespond(const ChapitreGuide& chapitre, const QString& requete);

}  // namespace guide_page

class GuideVue : public QWidget {
  Q_OBJECT

 public:
  // `compact` in the narrow layout (a window under 1024 wide).
  GuideVue(Appareil* appareil, bool compact, QWidget* parent = nullptr,
           LecteurRessource lire = guide_page::lireRessource);

  TmControleurTexte* recherche() const { return recherche_; }
  TmChamp* champ() const { return champ_; }
  const QString& message() const { return message_; }
  const QSet<int>& chapitresOuverts() const { return ouverts_; }

 signals:
  // The screen was rebuilt (search, loading, PDF outcome).
  void reconstruit();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QCoro::Task<> charger();
  QCoro::Task<> pdf(bool enregistrer);
  void reconstruire();
  // The documentation's introduction, its two PDF buttons and their last message.
  void ajouterDocumentation(QVBoxLayout* l);
  void basculer(int index);

  Appareil* appareil_;
  bool compact_;
  LecteurRessource lire_;
  DocumentationGuide documentation_;
  TmControleurTexte* recherche_;
  QSet<int> ouverts_;
  QString message_;
  TmChamp* champ_ = nullptr;
  QWidget* corps_ = nullptr;
  QVBoxLayout* colonne_ = nullptr;
};

}  // namespace tessamuro
