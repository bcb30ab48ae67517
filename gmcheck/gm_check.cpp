#include "gmcheck/gm_check.h"

#include "midifile/midi_file_component.h"

namespace kelvaro {

GmCheck CheckForGm(MidiFileComponent&) { return {}; }

GmCopyComparison CompareWithCopy(const GmCheck&, const GmCheck& copy) {
  return {{}, copy.findings};
}

}  // namespace kelvaro
