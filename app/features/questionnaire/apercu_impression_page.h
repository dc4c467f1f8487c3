// The questionnaire being edited as it will be printed: the printed header
// (institution text and logo), the questionnaire language, the numbered
// copies, and the outputs (printer, PDF, Word, XLSForm). The page never
// writes the project file: header and logo go into the questionnaire through
// the editor state, which saves them.
//
// The preview paints the pages of the very layout that makes the PDF, so what
// is seen is what is printed.
#pragma once

#include "appareil.h"
#include "design/genres.h"
#include "features/questionnaire/editeur_etat.h"
#include "questionnaire/sortie_pdf.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessamuro {

class AppLocalizations;
class TmAlerte;
class TmBarreHaute;
class TmChamp;
class TmControleurTexte;
class TmTexte;

// Reads the logo attachment: its bytes, or nothing when the project file no
// longer holds it. Throws when the project file cannot be opened.
using LecteurLogo = std::function<std::optional<QByteArray>(const QString& identifiant)>;
// Stores a chosen image as an attachment; gives its identifier.
using EnregistreurLogo = std::function<QString(const QString& nom, const QByteArray& octets)>;

namespace apercu_page {

// The printed questionnaire of the editor state, laid out: the logo (the
// attachment, else the application's symbol for a questionnaire on its own,
// else none), the identity (`langue` or the editor's language), the fixed
// words of the interface language and the application's fonts. Throws on a
// logo or font that cannot be read, or a block taller than a page.
sortie_pdf::QuestionnaireImprime documentDuQuestionnaire(const AppLocalizations& messages, const EditeurEtat& etat,
                                                         const LecteurLogo& lireLogo, bool questionnaireSeul,
                                                         const QString& idProjet,
                                                         const std::optional<QString>& langue = std::nullopt,
                                                         int exemplaires = 0);
// Its PDF bytes.
QByteArray pdfDuQuestionnaire(const AppLocalizations& messages, const EditeurEtat& etat, const LecteurLogo& lireLogo,
                              bool questionnaireSeul, const QString& idProjet,
                              const std::optional<QString>& langue = std::nullopt, int exemplaires = 0);

// The copies field read as a number: trimmed whole number, else 0; clamped to 0..2000.
int nombreExemplaires(const QString& texte);
// True when the field must show its error: not empty and not a whole number from 0 to 2000.
bool exemplairesInvalides(const QString& texte);
// The name of the outputs: the title without the characters file names
// cannot hold, white space runs as one space, trimmed; "Questionnaire" when empty.
QString nomFichier(const QString& titre);

}  // namespace apercu_page

// The preview area: the pages one under another, 16 apart, on the theme's
// surface-container colour, each scaled to the width. It shows its own
// failure text when the producer throws.
class ZoneApercu : public QWidget {
  Q_OBJECT

 public:
  explicit ZoneApercu(std::function<sortie_pdf::QuestionnaireImprime()> producteur, QWidget* parent = nullptr);

  int nombrePages() const { return static_cast<int>(pages_.size()); }
  const QList<QImage>& pages() const { return pages_; }
  bool enEchec() const { return echec_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void ajusterHauteur();
  QList<QImage> pages_;
  bool echec_ = false;
  QWidget* feuilles_ = nullptr;
};

class ApercuPage : public QWidget {
  Q_OBJECT

 public:
  struct Parametres {
    EditeurEtat* etat = nullptr;
    QString idProjet;
    Appareil* appareil = nullptr;
    LecteurLogo lireLogo;
    EnregistreurLogo enregistrerLogo;
    bool questionnaireSeul = false;
  };

  explicit ApercuPage(Parametres parametres, QWidget* parent = nullptr);
  ~ApercuPage() override;

  bool compact() const { return compact_; }
  TmBarreHaute* barre() const { return barre_; }
  ZoneApercu* zone() const { return zone_; }
  const QString& langue() const { return langue_; }
  int compteur() const { return compteur_; }
  // The key of the preview shown: counter, "-", language.
  QString cleApercu() const;
  // The message shown ("" for none) and its kind.
  const QString& message() const { return message_; }
  TmGenreAlerte genreMessage() const { return genreMessage_; }

  // Set by the screen that showed the page, to close it.
  std::function<void()> retour;

  // The actions of the buttons, awaitable for the tests.
  QCoro::Task<> imprimer();
  QCoro::Task<> enregistrerPdf();
  QCoro::Task<> enregistrerWord();
  QCoro::Task<> enregistrerXlsform();
  QCoro::Task<> choisirLogo();
  void retirerLogo();
  void choisirLangue(const QString& code);
  void rafraichir();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  struct Controles;
  void construire();
  Controles controles();
  void disposerCompact(const Controles& c);
  void disposerBureau(const Controles& c);
  void ajouterMiseEnPage(QVBoxLayout* col);
  void dire(const QString& texte, TmGenreAlerte genre = TmGenreAlerte::information);
  void exemplairesChanges(const QString& texte);
  int nombreExemplaires() const;
  sortie_pdf::QuestionnaireImprime document(bool apercu) const;
  InfosSortie infos() const;
  QString nomFichier() const;
  QCoro::Task<> enregistrer(QByteArray (ApercuPage::*produire)() const, QString extension, QString succes);
  QByteArray pdfComplet() const;
  QByteArray word() const;
  QByteArray xlsform() const;

  Parametres p_;
  QString langue_;
  int compteur_ = 0;
  QString message_;
  TmGenreAlerte genreMessage_ = TmGenreAlerte::information;
  TmControleurTexte* exemplaires_ = nullptr;
  QString erreurExemplaires_;
  bool compact_ = false;
  TmBarreHaute* barre_ = nullptr;
  QWidget* corps_ = nullptr;
  QWidget* emplacement_ = nullptr;  // holds the preview area
  ZoneApercu* zone_ = nullptr;
  QPointer<TmChamp> champExemplaires_;
};

}  // namespace tessamuro
