#include "cli/standard_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/console_streams.h"
#include "midifile/midi_file_component.h"

namespace kelvaro {

std::string ReadStandardInput() {
  // A MIDI file's CR LF and 1A bytes are data, not line ends.
  UseBinaryMode(stdin);
  std::string bytes;
  char block[1 << 16];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, stdin)) > 0) bytes.append(block, n);
  if (std::ferror(stdin)) {
    throw MidiFileError(ErrorCode::FileUnreadable,
                        "-: cannot read standard input: " + std::string(std::strerror(errno)));
  }
  return bytes;
}

}  // namespace kelvaro
