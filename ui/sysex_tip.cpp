#include "ui/sysex_tip.h"

#include <QCoreApplication>

#include "sysex/sysex_name.h"

namespace kelvaro {
namespace {

QString tr(const char* text) { return QCoreApplication::translate("SysExTip", text); }

// The manufacturer ID as the message holds it: one byte, or 00 and two more;
// empty when the message ends (F7) before it.
QString manufacturerId(std::string_view message) {
  if (message.size() < 2) return {};
  const std::size_t size = static_cast<unsigned char>(message[1]) == 0 ? 3 : 1;
  QString id;
  for (std::size_t i = 1; i <= size && i < message.size(); ++i) {
    if (static_cast<unsigned char>(message[i]) >= 0x80) break;
    if (!id.isEmpty()) id += QLatin1Char(' ');
    id += QStringLiteral("%1")
              .arg(static_cast<unsigned char>(message[i]), 2, 16, QLatin1Char('0'))
              .toUpper();
  }
  return id;
}

}  // namespace

QString SysExTip(std::string_view message) {
  const SysExName named = NameSysEx(message);
  const QString dash = QStringLiteral(" \u2014 ");
  switch (named.source) {
    case NameSource::Pattern: {
      QString second = QString::fromUtf8(named.manufacturer);
      const auto withChecksum = [&](const QString& words) {
        second = second.isEmpty() ? words : second + dash + words;
      };
      if (named.checksum == ChecksumState::Ok) withChecksum(tr("checksum ok"));
      if (named.checksum == ChecksumState::Bad) {
        withChecksum(tr("checksum wrong: devices drop this message"));
      }
      return second.isEmpty() ? QString::fromUtf8(named.name)
                              : QString::fromUtf8(named.name) + QLatin1Char('\n') + second;
    }
    case NameSource::Manufacturer:
      return tr("A message Kelvaro does not know") + QLatin1Char('\n') +
             QString::fromUtf8(named.manufacturer);
    case NameSource::None:
      break;
  }
  const QString id = manufacturerId(message);
  if (id.isEmpty()) return tr("An empty message: it names no manufacturer");
  return tr("A message Kelvaro does not know") + QLatin1Char('\n') +
         tr("Manufacturer ID %1, not a known one").arg(id);
}

}  // namespace kelvaro
