#include "ui/encoding_menu.h"

#include <QActionGroup>
#include <QMenu>

namespace kelvaro {

void EncodingChoice::choose(std::optional<TextEncoding> encoding) {
  const bool same =
      encoding.has_value() == chosen_.has_value() && (!encoding || *encoding == *chosen_);
  chosen_ = std::move(encoding);
  if (!same) emit changed();
}

void AddEncodingMenu(QMenu* menu, EncodingChoice& choice,
                     const std::optional<TextEncoding>& guess) {
  QMenu* submenu = menu->addMenu(QObject::tr("Encoding"));
  submenu->setObjectName(QStringLiteral("Encoding"));
  auto* group = new QActionGroup(submenu);

  QString automatic = QObject::tr("Automatic");
  if (guess) automatic += QStringLiteral(" (%1)").arg(QString::fromStdString(guess->description()));
  QAction* automaticItem = submenu->addAction(automatic);
  automaticItem->setCheckable(true);
  automaticItem->setChecked(!choice.chosen());
  group->addAction(automaticItem);
  QObject::connect(automaticItem, &QAction::triggered, &choice, [&choice] { choice.choose({}); });
  submenu->addSeparator();

  for (const TextEncoding& encoding : CommonEncodings()) {
    QAction* item = submenu->addAction(QStringLiteral("%1 (%2)").arg(
        QString::fromStdString(encoding.script), QString::fromStdString(encoding.label)));
    item->setCheckable(true);
    item->setChecked(choice.chosen() && *choice.chosen() == encoding);
    group->addAction(item);
    QObject::connect(item, &QAction::triggered, &choice,
                     [&choice, encoding] { choice.choose(encoding); });
  }
}

}  // namespace kelvaro
