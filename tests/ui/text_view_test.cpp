#include "ui/text_view.h"

#include <QApplication>
#include <QByteArrayList>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <string>

#include "headless_main.h"
#include "text/text_encoding.h"

namespace {

using kelvaro::TextView;
using Place = TextView::Place;

// A box on screen, large enough for a few lines.
struct ShownBox {
  TextView box;
  explicit ShownBox(TextView::View view = TextView::View::StaysPut) : box(nullptr, view) {
    box.resize(300, 200);
    box.show();
  }
};

// The leftmost column of the image with a pixel unlike its top-left one.
int leftmostInk(const QImage& image) {
  const QRgb background = image.pixel(0, 0);
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (image.pixel(x, y) != background) return x;
    }
  }
  return -1;
}

}  // namespace

class TextViewTest : public QObject {
  Q_OBJECT

 private slots:
  void showsEverythingAddedAtEachRefresh_data() {
    QTest::addColumn<QByteArrayList>("pieces");  // bytes; "|" refreshes
    QTest::addColumn<QString>("shown");
    QTest::newRow("lines") << QByteArrayList{"\r\n one", "\r\n two", "|"} << "\n one\n two";
    QTest::newRow("line break split between pieces")
        << QByteArrayList{"\r\nab\r", "|", "\ncd", "|"} << "\nab\ncd";
    QTest::newRow("a lone CR or LF is no line break")
        << QByteArrayList{"\r\na\rb\nc", "|"} << "\na\rb\nc";
    QTest::newRow("a continued line is read again whole")
        << QByteArrayList{"\r\ncaf", "|", "\xE9", "|"} << "\ncaf\u00E9";
    QTest::newRow("continued UTF-8 sequence")
        << QByteArrayList{"\r\nx \xC3", "|", "\xA9", "|"} << "\nx \u00E9";
    QTest::newRow("continued after an earlier line")
        << QByteArrayList{"\r\nfirst\r\nsec", "|", "ond", "|", "\r\nthird", "|"}
        << "\nfirst\nsecond\nthird";
    QTest::newRow("clear replaces the text")
        << QByteArrayList{"\r\nold", "|", "clear", "\r\nnew", "|"} << "\nnew";
    QTest::newRow("clear with nothing after it empties the box")
        << QByteArrayList{"\r\nold", "|", "clear", "|"} << "";
  }
  void showsEverythingAddedAtEachRefresh() {
    QFETCH(QByteArrayList, pieces);
    QFETCH(QString, shown);
    TextView box;
    for (const QByteArray& piece : pieces) {
      if (piece == "|") {
        box.refresh();
      } else if (piece == "clear") {
        box.clear();
      } else {
        box.appendFileBytes(piece.toStdString());
      }
    }
    QCOMPARE(box.toPlainText(), shown);
  }

  // Decoded text keeps its characters whatever the file's encoding, and the
  // file's bytes read again in each new one.
  void fileBytesFollowTheEncodingAndDecodedTextStays() {
    TextView box;
    box.setEncoding(*kelvaro::FindEncoding("CP932"));
    box.appendDecoded(" File name: /d/caf\xC3\xA9.mid");
    box.appendFileBytes("\r\n\x83\x5C");
    box.appendDecoded(" \xE2\x99\xAA");
    QCOMPARE(box.toPlainText(), QStringLiteral(" File name: /d/caf\u00E9.mid\n\u30BD \u266A"));
    box.setEncoding(kelvaro::Windows1252Encoding());
    QCOMPARE(box.toPlainText(), QStringLiteral(" File name: /d/caf\u00E9.mid\n\u0192\\ \u266A"));
  }

  // The text is held as its bytes and a few bytes a line, not as a
  // document: a report of many lines costs about its own size.
  void holdsTheTextCompactly() {
    TextView box;
    std::string line = "\r\n     No  2 - Length:  11 - F0 41 10 42 12 40 0 7F 0 41 F7";
    std::size_t bytes = 0;
    for (int i = 0; i < 100000; ++i) {
      box.appendFileBytes(line);
      bytes += line.size();
    }
    box.refresh();
    QCOMPARE(box.lineCount(), std::size_t{100001});
    QVERIFY2(box.boxText().memoryBytes() < bytes + bytes / 2,
             qPrintable(QString::number(box.boxText().memoryBytes())));
  }

  // The horizontal scroll bar reaches the end of the widest line, wherever
  // it lies among many.
  void horizontalRangeCoversTheWidestLine() {
    ShownBox shown;
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "\r\n short";
    text += "\r\n" + std::string(400, 'w');
    for (int i = 0; i < 5000; ++i) text += "\r\n short";
    shown.box.appendFileBytes(text);
    shown.box.refresh();
    const int wide = shown.box.fontMetrics().horizontalAdvance(QString(400, QLatin1Char('w')));
    QVERIFY(shown.box.horizontalScrollBar()->maximum() >= wide - shown.box.viewport()->width());
  }

  // While the view is at the end it follows the text as it grows, unless
  // the user scrolls away; back at the end, it follows again. The caret stays.
  void viewFollowsTheEndUntilTheUserScrolls_data() {
    QTest::addColumn<bool>("follows");
    QTest::newRow("follows the end") << true;
    QTest::newRow("stays put") << false;
  }
  void viewFollowsTheEndUntilTheUserScrolls() {
    QFETCH(bool, follows);
    ShownBox shown(follows ? TextView::View::FollowsEnd : TextView::View::StaysPut);
    QScrollBar* bar = shown.box.verticalScrollBar();
    auto addLines = [&](int count) {
      for (int i = 0; i < count; ++i) shown.box.appendFileBytes("\r\n line");
      shown.box.refresh();
    };
    addLines(100);
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), follows ? bar->maximum() : 0);

    bar->setValue(10);  // the user scrolls up
    addLines(100);
    QCOMPARE(bar->value(), 10);

    bar->setValue(bar->maximum());  // and back to the end
    const int end = bar->maximum();
    addLines(100);
    QVERIFY(bar->maximum() > end);
    QCOMPARE(bar->value(), follows ? bar->maximum() : end);
    QCOMPARE(shown.box.caret(), Place{});
  }

  // Text added between refreshes is in the box at once but reaches the
  // screen at most once a frame.
  void screenFollowsAtMostOnceAFrame() {
    ShownBox shown;
    shown.box.refresh();
    for (int i = 0; i < 100; ++i) shown.box.appendFileBytes("\r\n line");
    shown.box.refreshForFrame();  // right after a refresh: not yet
    QCOMPARE(shown.box.verticalScrollBar()->maximum(), 0);
    QCOMPARE(shown.box.lineCount(), std::size_t{101});
    QTest::qWait(20);
    shown.box.refreshForFrame();
    QVERIFY(shown.box.verticalScrollBar()->maximum() > 0);
  }

  // Typing, deleting, pasting and undoing change nothing; the keys that move
  // and select still work.
  void keysChangeNothing() {
    ShownBox shown;
    shown.box.appendFileBytes("one\r\ntwo");
    shown.box.refresh();
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_A), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Backspace),
          QKeySequence(QKeySequence::Delete), QKeySequence(QKeySequence::Cut),
          QKeySequence(QKeySequence::Paste), QKeySequence(QKeySequence::Undo)}) {
      shown.box.selectAll();
      QTest::keySequence(&shown.box, keys);
      QCOMPARE(shown.box.toPlainText(), QStringLiteral("one\ntwo"));
    }
  }

  void keysSelectAndCopy_data() {
    QTest::addColumn<QList<int>>("keys");  // with Shift
    QTest::addColumn<QString>("selected");
    QTest::newRow("to the line's end") << QList<int>{Qt::Key_End} << "one";
    QTest::newRow("down a line") << QList<int>{Qt::Key_Down} << "one\n";
    QTest::newRow("over a line break") << QList<int>{Qt::Key_End, Qt::Key_Right} << "one\n";
    QTest::newRow("a page down, then to its end")
        << QList<int>{Qt::Key_PageDown, Qt::Key_End} << "one\ntwo\nthree";
    QTest::newRow("a character") << QList<int>{Qt::Key_Right} << "o";
  }
  void keysSelectAndCopy() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, selected);
    ShownBox shown;
    shown.box.appendFileBytes("one\r\ntwo\r\nthree");
    shown.box.refresh();
    for (int key : keys) QTest::keyClick(&shown.box, Qt::Key(key), Qt::ShiftModifier);
    QCOMPARE(shown.box.selectedText(), selected);
    QTest::keySequence(&shown.box, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), selected);
  }

  void selectAllCopiesTheTextAsShown() {
    ShownBox shown;
    shown.box.appendDecoded("\r\n File name: a.mid");
    shown.box.appendFileBytes("\r\n Name: caf\xE9");
    shown.box.refresh();
    QTest::keySequence(&shown.box, QKeySequence::SelectAll);
    QTest::keySequence(&shown.box, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("\n File name: a.mid\n Name: caf\u00E9"));
  }

  void mouseDragSelects() {
    ShownBox shown;
    shown.box.appendFileBytes("first line\r\nsecond line");
    shown.box.refresh();
    QWidget* surface = shown.box.viewport();
    const int lineHeight = shown.box.fontMetrics().lineSpacing();
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(1, lineHeight / 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(250, lineHeight * 1.5), QPointF(), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &move);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(250, lineHeight * 3 / 2));
    QCOMPARE(shown.box.selectedText(), QStringLiteral("first line\nsecond line"));
  }

  // A right-to-left line keeps its indent and the box's left edge.
  void rightToLeftLineKeepsItsIndent() {
    ShownBox shown;
    shown.box.appendDecoded("          \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");  // shalom
    shown.box.refresh();
    shown.box.clearFocus();
    const QImage image = shown.box.viewport()->grab().toImage();
    const int indent = shown.box.fontMetrics().horizontalAdvance(QString(10, QLatin1Char(' ')));
    const int ink = leftmostInk(image);
    QVERIFY2(ink >= indent && ink < indent + shown.box.fontMetrics().averageCharWidth() * 3,
             qPrintable(QStringLiteral("ink at %1, indent %2").arg(ink).arg(indent)));
  }
};

KELVARO_HEADLESS_TEST_MAIN(TextViewTest)
#include "text_view_test.moc"
