// The keys that end the program from either window: Quit and Close as the
// platform has them (Cmd+Q and Cmd+W on macOS, Ctrl+F4 on Windows), and
// Ctrl+Q and Ctrl+W everywhere.
#pragma once

#include <QKeySequence>
#include <QList>

namespace kelvaro {

inline QList<QKeySequence> EndKeys() {
  QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Quit);
  keys += QKeySequence::keyBindings(QKeySequence::Close);
  for (const QKeySequence& key :
       {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    if (!keys.contains(key)) keys.append(key);
  }
  return keys;
}

}  // namespace kelvaro
