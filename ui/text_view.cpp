#include "ui/text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace kelvaro {
namespace {

// About a frame of a 60 Hz screen: text that grows faster reaches the screen
// at this pace, however many lines each frame brings.
constexpr qint64 kFrameMilliseconds = 16;

// Laid-out lines kept beyond the screenful shown.
constexpr std::size_t kLayoutsKept = 512;

}  // namespace

TextView::TextView(QWidget* parent, View view) : QAbstractScrollArea(parent), view_(view) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  verticalScrollBar()->setSingleStep(1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  updateScrollBars();
}

TextView::~TextView() = default;

void TextView::clear() {
  text_.clear();
  anchor_ = caret_ = Place{};
  wantedX_ = -1;
  widest_ = 0;
  measured_.clear();
  forgetLayouts();
  // The view starts again at the top, and at the end of a text still empty.
  verticalScrollBar()->setRange(0, 0);
  horizontalScrollBar()->setValue(0);
}

void TextView::setPlainText(const QString& text) {
  clear();
  appendDecoded(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString());
  refresh();
}

void TextView::append(std::string_view bytes, BoxText::Kind kind) {
  if (bytes.empty()) return;
  // The last line may grow, and so change how it reads.
  layouts_.erase(text_.lineCount() - 1);
  text_.append(bytes, kind);
}

void TextView::setEncoding(const TextEncoding& encoding) {
  if (encoding == decoder_.encoding()) return;
  decoder_ = TextDecoder(encoding);
  forgetLayouts();
  widest_ = 0;
  measured_.clear();
}

void TextView::refresh() {
  QScrollBar* bar = verticalScrollBar();
  const bool atEnd = bar->value() >= bar->maximum();
  measureLongest();
  updateScrollBars();
  if (view_ == View::FollowsEnd && atEnd) bar->setValue(bar->maximum());
  viewport()->update();
  sinceRefresh_.start();
}

void TextView::refreshForFrame() {
  if (!sinceRefresh_.isValid() || sinceRefresh_.elapsed() >= kFrameMilliseconds) refresh();
}

QString TextView::lineText(std::size_t line) const {
  std::string utf8;
  text_.appendLine(utf8, line, decoder_);
  return QString::fromStdString(utf8);
}

QString TextView::toPlainText() const {
  std::string utf8;
  utf8.reserve(text_.byteCount());
  for (std::size_t line = 0; line < text_.lineCount(); ++line) {
    if (line > 0) utf8.push_back('\n');
    text_.appendLine(utf8, line, decoder_);
  }
  return QString::fromStdString(utf8);
}

std::pair<TextView::Place, TextView::Place> TextView::selection() const {
  return anchor_ < caret_ ? std::pair(anchor_, caret_) : std::pair(caret_, anchor_);
}

QString TextView::selectedText() const {
  if (!hasSelection()) return {};
  const auto [from, to] = selection();
  QString out;
  for (std::size_t line = from.line; line <= to.line && line < text_.lineCount(); ++line) {
    const QString text = lineText(line);
    const int start = line == from.line ? std::min<int>(from.column, text.size()) : 0;
    const int end = line == to.line ? std::min<int>(to.column, text.size()) : text.size();
    if (line != from.line) out += QLatin1Char('\n');
    out += QStringView(text).mid(start, std::max(0, end - start));
  }
  return out;
}

void TextView::selectAll() {
  anchor_ = Place{};
  caret_ = Place{text_.lineCount() - 1, lineEnd(text_.lineCount() - 1)};
  viewport()->update();
}

void TextView::clearSelection() {
  if (!hasSelection()) return;
  anchor_ = caret_;
  viewport()->update();
}

void TextView::setCaret(Place place, bool keepAnchor) {
  place.line = std::min(place.line, text_.lineCount() - 1);
  place.column = std::clamp(place.column, 0, lineEnd(place.line));
  caret_ = place;
  if (!keepAnchor) anchor_ = place;
  viewport()->update();
}

void TextView::copy() const {
  if (hasSelection()) QGuiApplication::clipboard()->setText(selectedText());
}

QMenu* TextView::createStandardContextMenu() {
  emit contextMenuOpening();
  auto* menu = new QMenu(this);
  QAction* copyAction = menu->addAction(tr("&Copy"), this, &TextView::copy);
  copyAction->setShortcut(QKeySequence::Copy);
  copyAction->setEnabled(hasSelection());
  menu->addSeparator();
  QAction* all = menu->addAction(tr("Select All"), this, &TextView::selectAll);
  all->setShortcut(QKeySequence::SelectAll);
  if (!contextActions_.isEmpty()) {
    menu->addSeparator();
    menu->addActions(contextActions_);
  }
  return menu;
}

QTextLayout& TextView::layout(std::size_t line) const {
  std::unique_ptr<QTextLayout>& kept = layouts_[line];
  if (!kept) {
    kept = std::make_unique<QTextLayout>(lineText(line), font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // The box reads left to right: a Hebrew or Arabic line keeps its indent
    // on the left, its letters in their own order.
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    kept->setTextOption(option);
    kept->setCacheEnabled(true);
    kept->beginLayout();
    QTextLine textLine = kept->createLine();
    if (textLine.isValid()) textLine.setPosition(QPointF(0, 0));
    kept->endLayout();
  }
  return *kept;
}

void TextView::forgetLayouts() const { layouts_.clear(); }

int TextView::lineHeight() const { return std::max(1, QFontMetrics(font()).lineSpacing()); }

int TextView::visibleLines() const { return std::max(1, viewport()->height() / lineHeight()); }

void TextView::updateScrollBars() {
  const auto lines = static_cast<qint64>(text_.lineCount());
  QScrollBar* vertical = verticalScrollBar();
  vertical->setPageStep(visibleLines());
  vertical->setRange(0, static_cast<int>(std::clamp<qint64>(lines - visibleLines(), 0, INT_MAX)));
  QScrollBar* horizontal = horizontalScrollBar();
  const int width = viewport()->width();
  horizontal->setPageStep(std::max(1, width));
  horizontal->setSingleStep(std::max(1, QFontMetrics(font()).averageCharWidth() * 2));
  horizontal->setRange(0, std::max(0, widest_ + 2 * kMargin - width));
}

// The widest line is among those with the most bytes; lines drawn are
// measured as well (paintEvent).
void TextView::measureLongest() {
  const std::vector<std::size_t>& longest = text_.longestLines();
  if (longest.empty()) return;
  const QFontMetrics metrics(font());
  for (const std::size_t line : longest) {
    if (std::find(measured_.begin(), measured_.end(), line) != measured_.end()) continue;
    widest_ = std::max(widest_, metrics.horizontalAdvance(lineText(line)));
  }
  measured_ = longest;
}

void TextView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  const int height = lineHeight();
  const auto first = static_cast<std::size_t>(verticalScrollBar()->value());
  const int left = kMargin - horizontalScrollBar()->value();
  const auto [from, to] = selection();
  const bool selected = hasSelection();
  const bool caretShown = hasFocus();
  int widest = widest_;

  int top = 0;
  std::size_t line = first;
  for (; line < text_.lineCount() && top < viewport()->height(); ++line, top += height) {
    QTextLayout& shown = layout(line);
    QList<QTextLayout::FormatRange> ranges;
    if (selected && line >= from.line && line <= to.line) {
      const int length = shown.text().size();
      const int start = line == from.line ? std::min(from.column, length) : 0;
      // A line break within the selection shows as a space's width.
      const int end = line == to.line ? std::min(to.column, length) : length + 1;
      QTextLayout::FormatRange range;
      range.start = start;
      range.length = end - start;
      range.format.setBackground(palette().brush(QPalette::Highlight));
      range.format.setForeground(palette().brush(QPalette::HighlightedText));
      ranges.append(range);
    }
    const QPointF at(left, top);
    shown.draw(&painter, at, ranges);
    if (caretShown && line == caret_.line) shown.drawCursor(&painter, at, caret_.column);
    widest = std::max(widest, static_cast<int>(std::ceil(shown.maximumWidth())));
  }
  // Layouts of lines scrolled away are not kept.
  if (layouts_.size() > kLayoutsKept) {
    std::erase_if(layouts_,
                  [&](const auto& kept) { return kept.first < first || kept.first >= line; });
  }
  if (widest > widest_) {
    widest_ = widest;
    QTimer::singleShot(0, this, [this] { updateScrollBars(); });
  }
}

void TextView::resizeEvent(QResizeEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  const bool atEnd = bar->value() >= bar->maximum() && bar->maximum() > 0;
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
  if (view_ == View::FollowsEnd && atEnd) bar->setValue(bar->maximum());
}

void TextView::scrollContentsBy(int, int) { viewport()->update(); }

QRect TextView::lineRect(std::size_t line) const {
  const qint64 row = static_cast<qint64>(line) - verticalScrollBar()->value();
  const qint64 top = std::clamp<qint64>(row * lineHeight(), INT_MIN / 2, INT_MAX / 2);
  return {0, static_cast<int>(top), viewport()->width(), lineHeight()};
}

bool TextView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip || !lineToolTip_) {
    return QAbstractScrollArea::viewportEvent(event);
  }
  const auto* help = static_cast<QHelpEvent*>(event);
  const int row = help->pos().y() / lineHeight();
  const qint64 line = static_cast<qint64>(verticalScrollBar()->value()) + row;
  const QString tip =
      help->pos().y() >= 0 ? lineToolTip(static_cast<std::size_t>(line)) : QString();
  if (tip.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    // The tip goes when the pointer leaves the line.
    QToolTip::showText(help->globalPos(), tip, viewport(),
                       lineRect(static_cast<std::size_t>(line)));
  }
  return true;
}

TextView::Place TextView::placeAt(const QPoint& point) const {
  const int row = point.y() < 0 ? -1 - (-point.y() - 1) / lineHeight() : point.y() / lineHeight();
  const qint64 wanted = static_cast<qint64>(verticalScrollBar()->value()) + row;
  if (wanted < 0) return Place{};
  const auto line = std::min<std::size_t>(static_cast<std::size_t>(wanted), text_.lineCount() - 1);
  if (static_cast<std::size_t>(wanted) >= text_.lineCount()) return Place{line, lineEnd(line)};
  const int x = point.x() - kMargin + horizontalScrollBar()->value();
  const QTextLine textLine = layout(line).lineAt(0);
  return Place{line, textLine.isValid() ? textLine.xToCursor(x) : 0};
}

void TextView::ensureCaretVisible() {
  QScrollBar* vertical = verticalScrollBar();
  const auto line = static_cast<qint64>(caret_.line);
  if (line < vertical->value()) {
    vertical->setValue(static_cast<int>(line));
  } else if (line >= vertical->value() + visibleLines()) {
    vertical->setValue(static_cast<int>(line - visibleLines() + 1));
  }
  const QTextLine textLine = layout(caret_.line).lineAt(0);
  if (!textLine.isValid()) return;
  const int x = static_cast<int>(textLine.cursorToX(caret_.column)) + kMargin;
  QScrollBar* horizontal = horizontalScrollBar();
  const int shown = viewport()->width();
  if (x < horizontal->value() + kMargin) {
    horizontal->setValue(x - kMargin);
  } else if (x > horizontal->value() + shown - kMargin) {
    horizontal->setValue(x - shown + kMargin);
  }
}

TextView::Place TextView::moved(int key, Qt::KeyboardModifiers modifiers) const {
  const bool control = modifiers & Qt::ControlModifier;
  const std::size_t last = text_.lineCount() - 1;
  Place place = caret_;
  auto atX = [this](std::size_t line, int x) {
    const QTextLine textLine = layout(line).lineAt(0);
    return Place{line, textLine.isValid() ? textLine.xToCursor(x) : 0};
  };
  const int x = wantedX_ >= 0
                    ? wantedX_
                    : static_cast<int>(layout(place.line).lineAt(0).cursorToX(place.column));
  const auto page = static_cast<std::size_t>(std::max(1, visibleLines() - 1));
  switch (key) {
    case Qt::Key_Left:
      if (place.column > 0) {
        return {place.line,
                layout(place.line)
                    .previousCursorPosition(place.column, control ? QTextLayout::SkipWords
                                                                  : QTextLayout::SkipCharacters)};
      }
      return place.line > 0 ? Place{place.line - 1, lineEnd(place.line - 1)} : place;
    case Qt::Key_Right:
      if (place.column < lineEnd(place.line)) {
        return {place.line,
                layout(place.line)
                    .nextCursorPosition(place.column, control ? QTextLayout::SkipWords
                                                              : QTextLayout::SkipCharacters)};
      }
      return place.line < last ? Place{place.line + 1, 0} : place;
    case Qt::Key_Up:
      return place.line > 0 ? atX(place.line - 1, x) : Place{0, 0};
    case Qt::Key_Down:
      return place.line < last ? atX(place.line + 1, x) : Place{last, lineEnd(last)};
    case Qt::Key_PageUp:
      return atX(place.line > page ? place.line - page : 0, x);
    case Qt::Key_PageDown:
      return atX(std::min(last, place.line + page), x);
    case Qt::Key_Home:
      return control ? Place{} : Place{place.line, 0};
    case Qt::Key_End:
      return control ? Place{last, lineEnd(last)} : Place{place.line, lineEnd(place.line)};
    default:
      return place;
  }
}

void TextView::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::SelectAll) {
    selectAll();
    return;
  }
  if (event == QKeySequence::Copy) {
    copy();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: {
      const bool vertical = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                            event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
      if (vertical && wantedX_ < 0) {
        wantedX_ = static_cast<int>(layout(caret_.line).lineAt(0).cursorToX(caret_.column));
      }
      const Place place = moved(event->key(), event->modifiers());
      setCaret(place, event->modifiers() & Qt::ShiftModifier);
      if (!vertical) wantedX_ = -1;
      ensureCaretVisible();
      return;
    }
    default:
      // Nothing typed changes the text; the window may use the key.
      event->ignore();
  }
}

void TextView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  wantedX_ = -1;
  setCaret(placeAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
  dragging_ = true;
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  setCaret(placeAt(event->position().toPoint()), true);
  ensureCaretVisible();
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  // The selection is X11's primary selection, pasted with the middle button.
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (hasSelection() && clipboard->supportsSelection()) {
    clipboard->setText(selectedText(), QClipboard::Selection);
  }
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Place at = placeAt(event->position().toPoint());
  const QString text = lineText(at.line);
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
  words.setPosition(at.column);
  const int start =
      words.isAtBoundary() && at.column < text.size() ? at.column : words.toPreviousBoundary();
  words.setPosition(at.column);
  const int end = words.toNextBoundary();
  setCaret(Place{at.line, std::max(0, start)});
  setCaret(Place{at.line, end < 0 ? static_cast<int>(text.size()) : end}, true);
}

void TextView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void TextView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    forgetLayouts();
    widest_ = 0;
    measured_.clear();
    refresh();
  }
}

}  // namespace kelvaro
