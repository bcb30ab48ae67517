#include "ui/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace kelvaro {
namespace {

// The first of the families that is installed: the classic name, then its
// metric-compatible stand-ins. Naming the one there saves the font search
// for a missing family at every window's start. None installed: the
// classic name, which the style hint then settles.
QString InstalledFamily(const QStringList& families) {
  // One look at the installed families; asking for each name would resolve
  // it through the system's aliases first.
  static const QStringList installed = QFontDatabase::families();
  for (const QString& family : families) {
    if (installed.contains(family, Qt::CaseInsensitive)) return family;
  }
  return families.front();
}

const QString& FormFamily() {
  static const QString family =
      InstalledFamily({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                       QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  return family;
}

const QString& ReportFamily() {
  static const QString family =
      InstalledFamily({QStringLiteral("Courier"), QStringLiteral("Courier New"),
                       QStringLiteral("Liberation Mono")});
  return family;
}

}  // namespace

QFont FormFont() {
  QFont font(FormFamily());
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(8.25);
  font.setBold(true);
  return font;
}

QFont ReportFont() {
  QFont font(ReportFamily());
  // The hint decides only when neither Courier nor a stand-in is installed.
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setPointSizeF(9.75);
  font.setBold(false);  // said outright, or the bold of the window would pass on
  return font;
}

}  // namespace kelvaro
