#include "ui/text_box_feed.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "text/display_text.h"

namespace kelvaro {
namespace {

// Often enough to follow the report as it grows.
constexpr std::chrono::milliseconds kPaintInterval{40};

}  // namespace

void TextBoxFeed::clear() {
  text_.clear();
  pending_.clear();
  clearPending_ = true;
  openLine_.clear();
  openLineLength_ = 0;
}

void TextBoxFeed::append(std::string_view bytes) {
  text_ += bytes;
  pending_ += bytes;
}

void TextBoxFeed::setEncoding(const TextEncoding& encoding) {
  if (encoding != decoder_.encoding()) decoder_ = TextDecoder(encoding);
}

void TextBoxFeed::reshow(const TextEncoding& encoding) {
  setEncoding(encoding);
  pending_ = text_;
  clearPending_ = true;
  openLine_.clear();
  openLineLength_ = 0;
  flush();
}

void TextBoxFeed::flush() {
  update();
  allowPainting(true);
}

void TextBoxFeed::flushForYield() {
  update();
  allowPainting(Clock::now() - lastPainted_ >= kPaintInterval);
}

// The box paints when the event loop next runs; kept from painting, it still
// holds the whole text.
void TextBoxFeed::allowPainting(bool allowed) {
  if (allowed) lastPainted_ = Clock::now();
  if (box_->updatesEnabled() != allowed) box_->setUpdatesEnabled(allowed);
}

void TextBoxFeed::update() {
  if (!clearPending_ && pending_.empty()) return;

  // Undo history of added text would only double the memory the box takes.
  QTextDocument* document = box_->document();
  document->setUndoRedoEnabled(false);
  if (clearPending_) {
    box_->clear();
    clearPending_ = false;
  }

  // What the user looks at stays put: neither the caret nor the view follows
  // the text added at the end.
  const int anchor = box_->textCursor().anchor();
  const int position = box_->textCursor().position();
  const int vertical = box_->verticalScrollBar()->value();
  const int horizontal = box_->horizontalScrollBar()->value();

  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  std::string bytes;
  if (!openLine_.empty() && !pending_.starts_with("\r\n")) {
    // The last line grows: decode it again whole, as its encoding may change.
    cursor.setPosition(cursor.position() - openLineLength_, QTextCursor::KeepAnchor);
    bytes = openLine_ + pending_;
  } else {
    bytes = std::move(pending_);
  }
  pending_.clear();
  auto shown = [this](std::string_view text) {
    return QString::fromStdString(DisplayText(text, decoder_));
  };
  cursor.insertText(shown(bytes));

  const std::size_t lastBreak = bytes.rfind("\r\n");
  openLine_ = lastBreak == std::string::npos ? bytes : bytes.substr(lastBreak + 2);
  openLineLength_ = static_cast<int>(shown(openLine_).size());
  document->setUndoRedoEnabled(true);

  if (box_->textCursor().anchor() != anchor || box_->textCursor().position() != position) {
    QTextCursor kept(document);
    kept.setPosition(anchor);
    kept.setPosition(position, QTextCursor::KeepAnchor);
    box_->setTextCursor(kept);
  }
  box_->verticalScrollBar()->setValue(vertical);
  box_->horizontalScrollBar()->setValue(horizontal);
}

}  // namespace kelvaro
