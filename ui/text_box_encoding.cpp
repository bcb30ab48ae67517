#include "ui/text_box_encoding.h"

#include <QMenu>
#include <memory>

#include "text/encoding_guess.h"
#include "ui/encoding_menu.h"
#include "ui/text_view.h"

namespace kelvaro {

TextBoxEncoding::TextBoxEncoding(TextView* box, EncodingChoice& choice)
    : box_(box), choice_(choice) {
  box_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(box_, &QWidget::customContextMenuRequested, this, &TextBoxEncoding::showMenu);
  connect(&choice_, &EncodingChoice::changed, this, &TextBoxEncoding::reshow);
}

TextEncoding TextBoxEncoding::fileEncoding(std::string_view fileBytes) {
  guess_ = GuessFileEncoding(fileBytes);
  const TextEncoding& applied = choice_.applied(*guess_, file_);
  box_->setEncoding(applied);
  return applied;
}

void TextBoxEncoding::reset(const std::filesystem::path& file) {
  file_ = file;
  guess_ = Utf8Encoding();
  box_->setEncoding(choice_.applied(*guess_, file_));
}

void TextBoxEncoding::showMenu(const QPoint& position) {
  std::unique_ptr<QMenu> menu(box_->createStandardContextMenu());
  menu->addSeparator();
  AddEncodingMenu(menu.get(), choice_, guess_, file_);
  menu->exec(box_->viewport()->mapToGlobal(position));
}

// A choice for another file's text leaves this box as it is.
void TextBoxEncoding::reshow() {
  const TextEncoding applied = choice_.applied(guess_.value_or(Utf8Encoding()), file_);
  if (applied == box_->encoding()) return;
  box_->setEncoding(applied);
  box_->refresh();
}

}  // namespace kelvaro
