#include "ui/fonts.h"

#include <QStringList>

namespace kelvaro {
namespace {

// Metric-compatible stand-ins, tried only when the named family is missing.
void addSubstitutes() {
  static const bool added = [] {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    QFont::insertSubstitutions(QStringLiteral("Courier"),
                               {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    return true;
  }();
  (void)added;
}

}  // namespace

QFont FormFont() {
  addSubstitutes();
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(8.25);
  font.setBold(true);
  return font;
}

QFont ReportFont() {
  addSubstitutes();
  QFont font(QStringLiteral("Courier"));
  // The hint decides only when neither Courier nor a stand-in is installed.
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setPointSizeF(9.75);
  font.setBold(false);  // said outright, or the bold of the window would pass on
  return font;
}

}  // namespace kelvaro
