/*
 * Turns MIDI numbers into the names that findings use: instrument programs, the GM1 percussion
 * keys, the kit keys just outside that range, drum kit programs and controller numbers. The three
 * name lists are constexpr arrays of string_view over string literals, so a returned view stays
 * valid for the whole run of the program. Each lookup either checks its range before it indexes
 * its array or falls to a switch default. Any number without a name therefore gives an empty view,
 * and the lookups never read outside a table.
 */
#include "gmcheck/gm_names.h"

#include <array>

namespace kelvaro {
namespace {

// The position in this array is the program byte exactly as a program change carries it: index 0
// is program 0. The declared size is 128. Too many names fail to compile, but too few would
// compile and leave the last entries empty, so the count of names must stay exactly 128.
constexpr std::array<std::string_view, 128> kInstruments = {"Acoustic Grand Piano",
                                                            "Bright Acoustic Piano",
                                                            "Electric Grand Piano",
                                                            "Honky-tonk Piano",
                                                            "Electric Piano 1",
                                                            "Electric Piano 2",
                                                            "Harpsichord",
                                                            "Clavi",
                                                            "Celesta",
                                                            "Glockenspiel",
                                                            "Music Box",
                                                            "Vibraphone",
                                                            "Marimba",
                                                            "Xylophone",
                                                            "Tubular Bells",
                                                            "Dulcimer",
                                                            "Drawbar Organ",
                                                            "Percussive Organ",
                                                            "Rock Organ",
                                                            "Church Organ",
                                                            "Reed Organ",
                                                            "Accordion",
                                                            "Harmonica",
                                                            "Tango Accordion",
                                                            "Acoustic Guitar (nylon)",
                                                            "Acoustic Guitar (steel)",
                                                            "Electric Guitar (jazz)",
                                                            "Electric Guitar (clean)",
                                                            "Electric Guitar (muted)",
                                                            "Overdriven Guitar",
                                                            "Distortion Guitar",
                                                            "Guitar harmonics",
                                                            "Acoustic Bass",
                                                            "Electric Bass (finger)",
                                                            "Electric Bass (pick)",
                                                            "Fretless Bass",
                                                            "Slap Bass 1",
                                                            "Slap Bass 2",
                                                            "Synth Bass 1",
                                                            "Synth Bass 2",
                                                            "Violin",
                                                            "Viola",
                                                            "Cello",
                                                            "Contrabass",
                                                            "Tremolo Strings",
                                                            "Pizzicato Strings",
                                                            "Orchestral Harp",
                                                            "Timpani",
                                                            "String Ensemble 1",
                                                            "String Ensemble 2",
                                                            "SynthStrings 1",
                                                            "SynthStrings 2",
                                                            "Choir Aahs",
                                                            "Voice Oohs",
                                                            "Synth Voice",
                                                            "Orchestra Hit",
                                                            "Trumpet",
                                                            "Trombone",
                                                            "Tuba",
                                                            "Muted Trumpet",
                                                            "French Horn",
                                                            "Brass Section",
                                                            "SynthBrass 1",
                                                            "SynthBrass 2",
                                                            "Soprano Sax",
                                                            "Alto Sax",
                                                            "Tenor Sax",
                                                            "Baritone Sax",
                                                            "Oboe",
                                                            "English Horn",
                                                            "Bassoon",
                                                            "Clarinet",
                                                            "Piccolo",
                                                            "Flute",
                                                            "Recorder",
                                                            "Pan Flute",
                                                            "Blown Bottle",
                                                            "Shakuhachi",
                                                            "Whistle",
                                                            "Ocarina",
                                                            "Lead 1 (square)",
                                                            "Lead 2 (sawtooth)",
                                                            "Lead 3 (calliope)",
                                                            "Lead 4 (chiff)",
                                                            "Lead 5 (charang)",
                                                            "Lead 6 (voice)",
                                                            "Lead 7 (fifths)",
                                                            "Lead 8 (bass + lead)",
                                                            "Pad 1 (new age)",
                                                            "Pad 2 (warm)",
                                                            "Pad 3 (polysynth)",
                                                            "Pad 4 (choir)",
                                                            "Pad 5 (bowed)",
                                                            "Pad 6 (metallic)",
                                                            "Pad 7 (halo)",
                                                            "Pad 8 (sweep)",
                                                            "FX 1 (rain)",
                                                            "FX 2 (soundtrack)",
                                                            "FX 3 (crystal)",
                                                            "FX 4 (atmosphere)",
                                                            "FX 5 (brightness)",
                                                            "FX 6 (goblins)",
                                                            "FX 7 (echoes)",
                                                            "FX 8 (sci-fi)",
                                                            "Sitar",
                                                            "Banjo",
                                                            "Shamisen",
                                                            "Koto",
                                                            "Kalimba",
                                                            "Bag pipe",
                                                            "Fiddle",
                                                            "Shanai",
                                                            "Tinkle Bell",
                                                            "Agogo",
                                                            "Steel Drums",
                                                            "Woodblock",
                                                            "Taiko Drum",
                                                            "Melodic Tom",
                                                            "Synth Drum",
                                                            "Reverse Cymbal",
                                                            "Guitar Fret Noise",
                                                            "Breath Noise",
                                                            "Seashore",
                                                            "Bird Tweet",
                                                            "Telephone Ring",
                                                            "Helicopter",
                                                            "Applause",
                                                            "Gunshot"};

// Indexed by key minus 35, so entry 0 is key 35 and the 47 entries run through key 81 (35 + 46).
// For example, key 38 gives index 3, "Acoustic Snare". The names must stay in key order with no
// gaps, because each key finds its name only by this offset.
constexpr std::array<std::string_view, 47> kDrums = {"Acoustic Bass Drum",
                                                     "Bass Drum 1",
                                                     "Side Stick",
                                                     "Acoustic Snare",
                                                     "Hand Clap",
                                                     "Electric Snare",
                                                     "Low Floor Tom",
                                                     "Closed Hi-Hat",
                                                     "High Floor Tom",
                                                     "Pedal Hi-Hat",
                                                     "Low Tom",
                                                     "Open Hi-Hat",
                                                     "Low-Mid Tom",
                                                     "Hi-Mid Tom",
                                                     "Crash Cymbal 1",
                                                     "High Tom",
                                                     "Ride Cymbal 1",
                                                     "Chinese Cymbal",
                                                     "Ride Bell",
                                                     "Tambourine",
                                                     "Splash Cymbal",
                                                     "Cowbell",
                                                     "Crash Cymbal 2",
                                                     "Vibraslap",
                                                     "Ride Cymbal 2",
                                                     "Hi Bongo",
                                                     "Low Bongo",
                                                     "Mute Hi Conga",
                                                     "Open Hi Conga",
                                                     "Low Conga",
                                                     "High Timbale",
                                                     "Low Timbale",
                                                     "High Agogo",
                                                     "Low Agogo",
                                                     "Cabasa",
                                                     "Maracas",
                                                     "Short Whistle",
                                                     "Long Whistle",
                                                     "Short Guiro",
                                                     "Long Guiro",
                                                     "Claves",
                                                     "Hi Wood Block",
                                                     "Low Wood Block",
                                                     "Mute Cuica",
                                                     "Open Cuica",
                                                     "Mute Triangle",
                                                     "Open Triangle"};

// Keys 27 to 34, indexed by key minus 27. For example, key 33 gives index 6, "Metronome Click".
// Key 34 sits just below the first key of kDrums, so the two tables meet without overlapping.
constexpr std::array<std::string_view, 8> kExtrasBelow = {
    "High Q", "Slap",         "Scratch Push",    "Scratch Pull",
    "Sticks", "Square Click", "Metronome Click", "Metronome Bell"};
// Keys 82 to 87, indexed by key minus 82. For example, key 85 gives index 3, "Castanets". Key 82
// follows key 81, the last key of kDrums, so the three tables together cover keys 27 to 87 without
// a gap.
constexpr std::array<std::string_view, 6> kExtrasAbove = {"Shaker",    "Jingle Bell", "Belltree",
                                                          "Castanets", "Mute Surdo",  "Open Surdo"};

}  // namespace

// The range check runs before the cast to size_t. Because of that order, a negative program never
// becomes a huge index; it returns the empty view instead.
std::string_view GmInstrumentName(int program) {
  return program >= 0 && program < 128 ? kInstruments[static_cast<std::size_t>(program)]
                                       : std::string_view{};
}

// Keys 35 to 81 inclusive map to indexes 0 to 46, which exactly fits the 47 entries. This lookup
// gives no name for the extra keys 27 to 34 and 82 to 87.
std::string_view GmDrumName(int key) {
  return key >= 35 && key <= 81 ? kDrums[static_cast<std::size_t>(key - 35)] : std::string_view{};
}

// Two separate ranges, each with its own offset into its own table. Keys 35 to 81 return empty
// here, so a caller that wants a name for any kit key must try GmDrumName as well.
std::string_view Gm2ExtraDrumName(int key) {
  if (key >= 27 && key <= 34) return kExtrasBelow[static_cast<std::size_t>(key - 27)];
  if (key >= 82 && key <= 87) return kExtrasAbove[static_cast<std::size_t>(key - 82)];
  return {};
}

// Only the programs listed in the cases have a kit name. Numbers between them, such as 1 or 9,
// fall to the default and give an empty view.
std::string_view DrumKitName(int program) {
  switch (program) {
    case 0:
      return "Standard";
    case 8:
      return "Room";
    case 16:
      return "Power";
    case 24:
      return "Electronic";
    case 25:
      return "TR-808";
    case 32:
      return "Jazz";
    case 40:
      return "Brush";
    case 48:
      return "Orchestra";
    case 56:
      return "SFX";
    case 127:
      return "CM-64/32";
    default:
      return {};
  }
}

// Names only the controller numbers listed in the cases. Any other number, such as 3 or 14, falls
// to the default and gives an empty view, so a caller must be ready to show a number that has no
// name.
std::string_view ControllerName(int controller) {
  switch (controller) {
    case 0:
      return "Bank Select";
    case 1:
      return "Modulation";
    case 2:
      return "Breath Controller";
    case 4:
      return "Foot Controller";
    case 5:
      return "Portamento Time";
    case 6:
      return "Data Entry";
    case 7:
      return "Volume";
    case 8:
      return "Balance";
    case 10:
      return "Pan";
    case 11:
      return "Expression";
    case 12:
      return "Effect Control 1";
    case 13:
      return "Effect Control 2";
    // 32 is the LSB partner of Bank Select (0 + 32), just as 38 below is the LSB partner of Data
    // Entry (6 + 32).
    case 32:
      return "Bank Select LSB";
    case 38:
      return "Data Entry LSB";
    case 64:
      return "Sustain Pedal";
    case 65:
      return "Portamento";
    case 66:
      return "Sostenuto";
    case 67:
      return "Soft Pedal";
    case 68:
      return "Legato Footswitch";
    case 69:
      return "Hold 2";
    case 70:
      return "Sound Variation";
    case 71:
      return "Resonance";
    case 72:
      return "Release Time";
    case 73:
      return "Attack Time";
    case 74:
      return "Brightness";
    case 75:
      return "Decay Time";
    case 76:
      return "Vibrato Rate";
    case 77:
      return "Vibrato Depth";
    case 78:
      return "Vibrato Delay";
    case 84:
      return "Portamento Control";
    case 91:
      return "Reverb Send Level";
    case 92:
      return "Tremolo Depth";
    case 93:
      return "Chorus Send Level";
    case 94:
      return "Variation Send Level";
    case 95:
      return "Phaser Depth";
    case 96:
      return "Data Increment";
    case 97:
      return "Data Decrement";
    // 98 and 99 choose a non-registered parameter, and 100 and 101 choose a registered one. The
    // chosen parameter's value then arrives through Data Entry (6 and 38) or through Data
    // Increment and Data Decrement (96 and 97).
    case 98:
      return "NRPN LSB";
    case 99:
      return "NRPN MSB";
    case 100:
      return "RPN LSB";
    case 101:
      return "RPN MSB";
    // Numbers 120 to 127 are the channel mode messages, which the MIDI standard sends as
    // controller numbers.
    case 120:
      return "All Sound Off";
    case 121:
      return "Reset All Controllers";
    case 122:
      return "Local Control";
    case 123:
      return "All Notes Off";
    case 124:
      return "Omni Off";
    case 125:
      return "Omni On";
    case 126:
      return "Mono On";
    case 127:
      return "Poly On";
    default:
      return {};
  }
}

}  // namespace kelvaro
