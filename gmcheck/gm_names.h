// Names from the General MIDI Level 1 sound set, for findings that say what
// a GM device plays instead: its 128 instruments, its percussion keys 35 to
// 81, the keys GM2 and GS kits add around them, the drum kits GS and GM2
// select by program, and the controllers.
#pragma once

#include <string_view>

namespace kelvaro {

// program 0 to 127: "Acoustic Grand Piano".
std::string_view GmInstrumentName(int program);
// key 35 to 81: "Acoustic Bass Drum"; empty for other keys.
std::string_view GmDrumName(int key);
// keys 27 to 34 and 82 to 87, the standard kit's sounds outside GM1:
// "High Q"; empty for other keys.
std::string_view Gm2ExtraDrumName(int key);
// A drum kit by program (0 to 127): "Room", "TR-808"; empty when none
// has that number.
std::string_view DrumKitName(int program);
// A controller's name: "Reverb Send Level"; empty when it has none.
std::string_view ControllerName(int controller);

}  // namespace kelvaro
