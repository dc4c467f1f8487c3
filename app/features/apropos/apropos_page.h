// The about page: the application's name and symbol, what it does, who
// publishes it, its version and the date of that version. It holds no state.
#pragma once

#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace tessamuro {

class TmBarreHaute;

namespace apropos_page {

// The version shown and the date it was made (ISO form).
inline constexpr const char* version = "0.1.0";
inline constexpr const char* dateVersion = "2026-12-01";

// The publisher's name, place and web address, settings of the build.
QString editeur();
QString lieuEditeur();
QString siteEditeur();

// The date of the version written for people: "December 1, 2026" for "en",
// "1 décembre 2026" for any other code; a date that cannot be read is given
// back unchanged.
QString dateVersionLisible(const QString& langue, const QString& date = QString::fromLatin1(dateVersion));

}  // namespace apropos_page

class AProposPage : public QWidget {
  Q_OBJECT

 public:
  explicit AProposPage(QWidget* parent = nullptr);

  // Below this window width the header takes its compact form.
  static constexpr int largeurCompacte = 600;
  bool compact() const { return compact_; }
  TmBarreHaute* barre() const { return barre_; }

  // Set by the screen that showed this page, to go back to it; without it
  // the back button does nothing.
  std::function<void()> retour;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  // The title bar with its back button.
  TmBarreHaute* barreHaute();
  // The scrolling page around the centred column of texts.
  QScrollArea* defilement();
  // The name, the presentation, the publisher's site and the version.
  void remplirColonne(QVBoxLayout* col);
  void placer();

  bool compact_ = true;
  TmBarreHaute* barre_ = nullptr;
  QWidget* colonne_ = nullptr;
};

}  // namespace tessamuro
