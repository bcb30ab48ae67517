#include "cli/standard_input.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cli/console_streams.h"
#include "midifile/midi_file_component.h"
#include "midifile/smf_layout.h"

namespace kelvaro {

std::string ReadStandardInput() {
  // A MIDI file's CR LF and 1A bytes are data, not line ends.
  UseBinaryMode(stdin);
  std::string bytes;
  char block[1 << 16];
  std::size_t n;
  auto failIfUnreadable = [] {
    if (std::ferror(stdin)) {
      throw MidiFileError(ErrorCode::FileUnreadable,
                          "-: cannot read standard input: " + std::string(std::strerror(errno)));
    }
  };
  // Its start first: a stream that is no MIDI file is refused before it is
  // held whole, however long it goes on.
  bytes.resize(kSmfStartSize);
  bytes.resize(std::fread(bytes.data(), 1, kSmfStartSize, stdin));
  failIfUnreadable();
  if (const auto notMidi =
          NotMidiByItsStart(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {
    throw MidiFileError(ErrorCode::NotMidiFile, "-: not a Standard MIDI File: " + notMidi->cause);
  }
  while ((n = std::fread(block, 1, sizeof block, stdin)) > 0) bytes.append(block, n);
  failIfUnreadable();
  return bytes;
}

}  // namespace kelvaro
