#include "ui/lyrics_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kelvaro {
namespace {

// Drawn on a 64-unit square.
QPixmap drawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 64.0, size / 64.0);

  // A cyan page, as the window itself.
  painter.setPen(QPen(QColor(0, 96, 112), 2.5));
  painter.setBrush(QColor(0, 255, 255));
  painter.drawRoundedRect(QRectF(3, 3, 58, 58), 9, 9);

  const QColor ink(16, 32, 48);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);

  // An eighth note: head, stem and flag.
  painter.save();
  painter.translate(17, 45);
  painter.rotate(-22);
  painter.drawEllipse(QRectF(-7.5, -5.5, 15, 11));
  painter.restore();
  painter.drawRect(QRectF(22.2, 13, 3.6, 32));
  QPainterPath flag;
  flag.moveTo(25.8, 13);
  flag.cubicTo(27, 21, 37, 22, 35, 33);
  flag.cubicTo(34, 26, 30, 24, 25.8, 23);
  flag.closeSubpath();
  painter.drawPath(flag);

  // Three lines of text, the last one short.
  painter.drawRoundedRect(QRectF(40, 16, 15, 4.5), 2, 2);
  painter.drawRoundedRect(QRectF(40, 28, 15, 4.5), 2, 2);
  painter.drawRoundedRect(QRectF(40, 40, 9, 4.5), 2, 2);
  return pixmap;
}

}  // namespace

QIcon LyricsIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(drawIcon(size));
  return icon;
}

}  // namespace kelvaro
