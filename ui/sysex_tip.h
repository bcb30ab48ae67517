// The tooltip of a SysEx line of the report: what the whole message is, who
// made it and whether its checksum holds, in one or two lines.
#pragma once

#include <QString>
#include <string_view>

namespace kelvaro {

// message: the bytes from the F0 through the F7.
QString SysExTip(std::string_view message);

}  // namespace kelvaro
