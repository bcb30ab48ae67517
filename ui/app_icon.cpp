#include "ui/app_icon.h"

#include <QString>

// The resources live in a static library: the linker keeps them only when
// named.
static void initIconResources() { Q_INIT_RESOURCE(app_icon); }

namespace kelvaro {

QIcon AppIcon() {
  initIconResources();
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/kelvaro-%1.png").arg(size));
  }
  return icon;
}

}  // namespace kelvaro
