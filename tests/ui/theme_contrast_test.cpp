// The main window under light and dark themes: the check box keeps its
// square and the report box its frame, and the texts stay readable. The
// GTK rows hold the palettes Qt's GTK platform theme gives (Debian's
// qt6-gtk-platformtheme with GTK_THEME=Adwaita and Adwaita:dark, read under
// X); GTK's Qt style is Fusion.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTest>
#include <memory>

#include "headless_main.h"
#include "ui/readable_text.h"
#include "window_session.h"

namespace {

struct RoleColours {
  QColor window, windowText, base, text, button, buttonText, highlight, light, midlight, mid, dark,
      shadow;
};

QPalette paletteOf(const RoleColours& c) {
  QPalette palette(c.button, c.window);
  const std::pair<QPalette::ColorRole, QColor> roles[] = {{QPalette::Window, c.window},
                                                          {QPalette::WindowText, c.windowText},
                                                          {QPalette::Base, c.base},
                                                          {QPalette::AlternateBase, c.base},
                                                          {QPalette::Text, c.text},
                                                          {QPalette::Button, c.button},
                                                          {QPalette::ButtonText, c.buttonText},
                                                          {QPalette::Highlight, c.highlight},
                                                          {QPalette::Light, c.light},
                                                          {QPalette::Midlight, c.midlight},
                                                          {QPalette::Mid, c.mid},
                                                          {QPalette::Dark, c.dark},
                                                          {QPalette::Shadow, c.shadow}};
  for (const auto& [role, colour] : roles) palette.setColor(role, colour);
  return palette;
}

// The highest contrast with background along a line of the image, in
// logical pixels.
double strongestEdge(const QImage& image, QPoint from, QPoint to, const QColor& background) {
  const qreal ratio = image.devicePixelRatio();
  double strongest = 1;
  const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
  for (int i = 0; i <= steps; ++i) {
    const QPoint at = from + (to - from) * i / std::max(steps, 1);
    const QColor colour = image.pixelColor(at * ratio);
    strongest = std::max(strongest, kelvaro::ContrastRatio(colour, background));
  }
  return strongest;
}

// What the edge of a control needs (non-text contrast), and text.
constexpr double kEdge = 3.0;
constexpr double kText = 4.5;

}  // namespace

class ThemeContrastTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

  void controlsStayVisible_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("Fusion light") << QApplication::style()->standardPalette();
    // The usual dark palette for Fusion.
    QTest::newRow("Fusion dark") << paletteOf({"#353535", "#ffffff", "#191919", "#ffffff",
                                               "#353535", "#ffffff", "#2a82da", "#505050",
                                               "#424242", "#2a2a2a", "#232323", "#141414"});
    QTest::newRow("GTK Adwaita") << paletteOf({"#efefef", "#000000", "#ffffff", "#000000",
                                               "#efefef", "#000000", "#308cc6", "#ffffff",
                                               "#cacaca", "#b8b8b8", "#9f9f9f", "#767676"});
    QTest::newRow("GTK Adwaita:dark")
        << paletteOf({"#323232", "#f0f0f0", "#242424", "#f0f0f0", "#323232", "#f0f0f0", "#308cc6",
                      "#4b4b4b", "#2a2a2a", "#262626", "#212121", "#191919"});
  }
  void controlsStayVisible() {
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    auto s = std::make_unique<WindowSession>();
    s->form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s->form));

    // The check box's square, unchecked, on the check box's own surface.
    QCheckBox* check = s->check1();
    const QImage checkImage = check->grab().toImage();
    const QColor checkSurface = check->palette().color(check->backgroundRole());
    QStyleOptionButton option;
    option.initFrom(check);
    const QRect square =
        check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
    QVERIFY(!square.isEmpty());
    const int middle = square.center().y();
    const double squareEdge = strongestEdge(checkImage, QPoint(square.left(), middle),
                                            QPoint(square.left() + 2, middle), checkSurface);
    QVERIFY2(squareEdge >= kEdge, qPrintable(QString::number(squareEdge)));
    QVERIFY(kelvaro::ContrastRatio(check->palette().color(check->foregroundRole()), checkSurface) >=
            kText);

    // The report box's top edge against the window's surface above it.
    const QImage window = s->form.grab().toImage();
    const QColor surface = s->form.palette().color(s->form.backgroundRole());
    const QRect report = s->report()->geometry();
    const double frameEdge = strongestEdge(window, QPoint(report.center().x(), report.top()),
                                           QPoint(report.center().x(), report.top() + 1), surface);
    QVERIFY2(frameEdge >= kEdge, qPrintable(QString::number(frameEdge)));
    QVERIFY(kelvaro::ContrastRatio(s->report()->palette().color(QPalette::Text),
                                   s->report()->palette().color(QPalette::Base)) >= kText);
  }

  // The lyrics window's scroll arrows against their buttons, on the cyan
  // window under every theme.
  void lyricsScrollArrowsStayVisible_data() { controlsStayVisible_data(); }
  void lyricsScrollArrowsStayVisible() {
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    auto s = std::make_unique<WindowSession>();
    s->form.show();
    s->clickLyrics();
    QVERIFY(QTest::qWaitForWindowExposed(s->lyrics()));
    for (QScrollBar* bar :
         {s->lyricsText()->verticalScrollBar(), s->lyricsText()->horizontalScrollBar()}) {
      const QImage image = bar->grab().toImage();
      QStyleOptionSlider option;
      option.initFrom(bar);
      option.orientation = bar->orientation();
      option.minimum = bar->minimum();
      option.maximum = bar->maximum();
      option.sliderPosition = bar->sliderPosition();
      option.sliderValue = bar->value();
      option.pageStep = bar->pageStep();
      option.singleStep = bar->singleStep();
      option.subControls = QStyle::SC_All;
      const QRect arrow = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                       QStyle::SC_ScrollBarSubLine, bar);
      QVERIFY(!arrow.isEmpty());
      const QColor button = image.pixelColor(arrow.center() * image.devicePixelRatio() +
                                             QPoint(0, 0) - QPoint(arrow.width() / 2 - 2, 0));
      double strongest = 1;
      for (int x = arrow.left() + 2; x < arrow.right() - 1; ++x) {
        for (int y = arrow.top() + 2; y < arrow.bottom() - 1; ++y) {
          strongest = std::max(
              strongest, kelvaro::ContrastRatio(
                             image.pixelColor(QPoint(x, y) * image.devicePixelRatio()), button));
        }
      }
      QVERIFY2(strongest >= kEdge, qPrintable(QString::number(strongest)));
    }
  }

  void cleanupTestCase() { QApplication::setPalette(QApplication::style()->standardPalette()); }
};

KELVARO_HEADLESS_TEST_MAIN(ThemeContrastTest)
#include "theme_contrast_test.moc"
