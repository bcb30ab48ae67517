// The "Encoding" submenu of the text boxes' context menus: Automatic (the
// guess for the file, shown in the item), then the common encodings by
// script. The choice is the program's, shared by both windows: it holds for
// later files until Automatic is chosen again or the program ends.
#pragma once

#include <QObject>
#include <optional>

#include "text/text_encoding.h"

class QMenu;

namespace kelvaro {

class EncodingChoice : public QObject {
  Q_OBJECT

 public:
  // None: Automatic.
  const std::optional<TextEncoding>& chosen() const { return chosen_; }
  void choose(std::optional<TextEncoding> encoding);
  // The choice, or else the guess.
  const TextEncoding& applied(const TextEncoding& guess) const {
    return chosen_ ? *chosen_ : guess;
  }

 signals:
  void changed();

 private:
  std::optional<TextEncoding> chosen_;
};

// Adds the submenu to menu. guess: the automatic guess for the file in the
// box, none before a file was read.
void AddEncodingMenu(QMenu* menu, EncodingChoice& choice, const std::optional<TextEncoding>& guess);

}  // namespace kelvaro
