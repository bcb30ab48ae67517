// A read-only text box over a BoxText: it keeps the text as it arrived and
// draws only the lines on screen, so its cost follows what is visible, not
// the length of the text. Text added while a command runs reaches the screen
// at most once a frame (refreshForFrame), however often the command yields.
//
// It keeps what a text box gives its reader: scroll bars, a caret, selection
// with the mouse and the keys, Ctrl+A and Ctrl+C (lines copied with "\n"
// between them), a context menu, and the view that follows the end while it
// is there. Lines are laid out left to right: a right-to-left line keeps its
// indent and the box's left edge, its letters in their own order.
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/text_decoder.h"
#include "ui/box_text.h"

class QAction;
class QMenu;

namespace kelvaro {

class TextView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Where the view goes as text is added. The caret stays where it is either
  // way.
  enum class View {
    StaysPut,    // what the user looks at does not move
    FollowsEnd,  // the end stays in view while the view is at the end, so
                 // the box is seen to fill; a user who scrolls away stops it
  };
  // A place in the text: a line and a position in its characters (UTF-16).
  struct Place {
    std::size_t line = 0;
    int column = 0;
    friend bool operator==(const Place&, const Place&) = default;
    friend auto operator<=>(const Place&, const Place&) = default;
  };

  explicit TextView(QWidget* parent = nullptr, View view = View::StaysPut);
  ~TextView() override;

  // The text, changed at once; the screen follows at the next refresh.
  void clear();
  void setPlainText(const QString& text);
  void appendFileBytes(std::string_view bytes) { append(bytes, BoxText::Kind::FileBytes); }
  void appendDecoded(std::string_view utf8) { append(utf8, BoxText::Kind::Decoded); }
  // The file's bytes read in this encoding from now on, all of them: shown
  // again at the next refresh.
  void setEncoding(const TextEncoding& encoding);
  const TextEncoding& encoding() const { return decoder_.encoding(); }

  // Brings the screen up to date with the text: scroll bars, the view at
  // the end, a repaint of the lines on screen.
  void refresh();
  // The same when a frame's time has gone by since the last one.
  void refreshForFrame();

  // The whole text as shown, lines joined by "\n".
  QString toPlainText() const;
  std::size_t lineCount() const { return text_.lineCount(); }
  QString lineText(std::size_t line) const;
  const BoxText& boxText() const { return text_; }

  Place caret() const { return caret_; }
  bool hasSelection() const { return anchor_ != caret_; }
  QString selectedText() const;  // lines joined by "\n"
  void selectAll();
  void clearSelection();
  // The caret at place; with keepAnchor the selection runs from the anchor.
  void setCaret(Place place, bool keepAnchor = false);
  void copy() const;
  // Copy and Select All, then the actions added, for a context menu; the
  // actions' owners learn first (contextMenuOpening), to set their state.
  QMenu* createStandardContextMenu();
  void addContextAction(QAction* action) { contextActions_.append(action); }
  // The tooltip of the line under the pointer: asked only when the pointer
  // rests on a line, with that line; an empty text shows none.
  void setLineToolTip(std::function<QString(std::size_t line)> toolTip) {
    lineToolTip_ = std::move(toolTip);
  }
  // The tooltip of a line, empty for none.
  QString lineToolTip(std::size_t line) const {
    return lineToolTip_ && line < text_.lineCount() ? lineToolTip_(line) : QString();
  }
  // Where a line is drawn, in the viewport's coordinates, across the whole
  // viewport; outside it when the line is scrolled away.
  QRect lineRect(std::size_t line) const;

 signals:
  void contextMenuOpening();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void append(std::string_view bytes, BoxText::Kind kind);
  // The line laid out for showing, kept while it is on screen.
  QTextLayout& layout(std::size_t line) const;
  void forgetLayouts() const;
  int lineHeight() const;
  int visibleLines() const;
  void updateScrollBars();
  void measureLongest();
  Place placeAt(const QPoint& viewportPoint) const;
  void ensureCaretVisible();
  int lineEnd(std::size_t line) const { return static_cast<int>(lineText(line).size()); }
  Place moved(int key, Qt::KeyboardModifiers modifiers) const;
  std::pair<Place, Place> selection() const;

  static constexpr int kMargin = 4;

  View view_;
  BoxText text_;
  TextDecoder decoder_;
  Place anchor_;
  Place caret_;
  int wantedX_ = -1;                   // where Up and Down keep the caret, once set
  int widest_ = 0;                     // the widest line seen, in pixels
  std::vector<std::size_t> measured_;  // of the longest lines
  bool dragging_ = false;
  QElapsedTimer sinceRefresh_;
  mutable std::unordered_map<std::size_t, std::unique_ptr<QTextLayout>> layouts_;
  QList<QAction*> contextActions_;
  std::function<QString(std::size_t)> lineToolTip_;
};

}  // namespace kelvaro
