#include "ui/text_box_feed.h"

#include <QByteArrayList>
#include <QPlainTextEdit>
#include <QTest>

#include "headless_main.h"

class TextBoxFeedTest : public QObject {
  Q_OBJECT

 private slots:
  void boxShowsEverythingAtEachFlush_data() {
    QTest::addColumn<QByteArrayList>("pieces");  // bytes; "|" flushes
    QTest::addColumn<QString>("shown");
    QTest::newRow("lines") << QByteArrayList{"\r\n one", "\r\n two", "|"} << "\n one\n two";
    QTest::newRow("line break split by a flush")
        << QByteArrayList{"\r\nab\r", "|", "\ncd", "|"} << "\nab\ncd";
    QTest::newRow("a continued line is decoded again whole")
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
  void boxShowsEverythingAtEachFlush() {
    QFETCH(QByteArrayList, pieces);
    QFETCH(QString, shown);
    QPlainTextEdit box(QStringLiteral("Text1"));
    kelvaro::TextBoxFeed feed(&box);
    feed.clear();
    for (const QByteArray& piece : pieces) {
      if (piece == "|") {
        feed.flush();
      } else if (piece == "clear") {
        feed.clear();
      } else {
        feed.append(piece.toStdString());
      }
    }
    QCOMPARE(box.toPlainText(), shown);
  }

  void caretStaysWhereTheUserLeftIt() {
    QPlainTextEdit box;
    kelvaro::TextBoxFeed feed(&box);
    feed.append("\r\none");
    feed.flush();
    box.moveCursor(QTextCursor::End);
    const int end = box.textCursor().position();
    feed.append("\r\ntwo");
    feed.flush();
    QCOMPARE(box.textCursor().position(), end);
    QCOMPARE(box.toPlainText(), QStringLiteral("\none\ntwo"));
  }

  void boxPaintsAgainAfterTheLastFlush() {
    QPlainTextEdit box;
    kelvaro::TextBoxFeed feed(&box);
    feed.append("\r\none");
    feed.flushForYield();
    feed.append("\r\ntwo");
    feed.flushForYield();  // right after the first: no painting yet
    QVERIFY(!box.updatesEnabled());
    QCOMPARE(box.toPlainText(), QStringLiteral("\none\ntwo"));
    feed.flush();
    QVERIFY(box.updatesEnabled());
  }
};

KELVARO_HEADLESS_TEST_MAIN(TextBoxFeedTest)
#include "text_box_feed_test.moc"
