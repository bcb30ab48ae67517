// MidiFileComponent: one Standard MIDI File held in memory, walked track by
// track and message by message, with SysEx data replaceable and the whole file
// writable back losslessly.
//
// Members follow the component's dispatch table: Operation (1), FileFormat (2),
// TimeDivision (3), TrackCount (7), CurrentTrack (8), FilePath (9),
// StatusByte (10), MetaKind (11), RewindTrack (12), MetaText (15),
// MessageCount (27), SysExData (28), CurrentMessage (31). Tracks and messages
// count from 1. DeltaTime and ChannelData, outside the table, give the
// current message's delta time and a channel message's data bytes (and
// EscapeData an F7 event's), for
// callers that place messages in time or check what they do.
//
// Operations: 1 open FilePath; 2 close; 6 (with RewindTrack set to 1) walk the
// current track again from message 1; 7 store the changed SysExData of the
// current message; 11 write the in-memory file to FilePath.
//
// A failure first raises the Error event (the handler set with onError), then
// throws MidiFileError with the same code and message. Messages name the file,
// the place (track, byte offset) and the cause.
//
// Opening reads the file and locates its chunks only; a track is decoded when
// it is selected, and only the current track's index is kept (5 bytes a
// message).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "midifile/atomic_file_write.h"
#include "midifile/error_code.h"
#include "midifile/file_comparison.h"
#include "midifile/track_decode.h"
#include "midifile/track_index.h"

namespace kelvaro {

class MidiFileError : public std::runtime_error {
 public:
  MidiFileError(ErrorCode code, const std::string& message, int track = 0,
                std::optional<std::uint64_t> byteOffset = std::nullopt)
      : std::runtime_error(message), code_(code), track_(track), byteOffset_(byteOffset) {}
  ErrorCode code() const { return code_; }
  // Where it happened, for callers that report it as data rather than text:
  // the track (0 when the failure is not in one) and the file offset of the
  // byte that could not be read, when there is one.
  int track() const { return track_; }
  std::optional<std::uint64_t> byteOffset() const { return byteOffset_; }

 private:
  ErrorCode code_;
  int track_;
  std::optional<std::uint64_t> byteOffset_;
};

// Operation numbers.
inline constexpr int kOperationOpen = 1;
inline constexpr int kOperationClose = 2;
inline constexpr int kOperationRewindTrack = 6;
inline constexpr int kOperationStoreSysEx = 7;
inline constexpr int kOperationWrite = 11;

// Status values reported by StatusByte for non-channel events.
inline constexpr int kStatusSysEx = 240;   // F0
inline constexpr int kStatusEscape = 247;  // F7
inline constexpr int kStatusMeta = 255;    // FF

class MidiFileComponent {
 public:
  using ErrorHandler = std::function<void(ErrorCode code, const std::string& message)>;

  MidiFileComponent();
  ~MidiFileComponent();
  MidiFileComponent(const MidiFileComponent&) = delete;
  MidiFileComponent& operator=(const MidiFileComponent&) = delete;

  // The Error event.
  void onError(ErrorHandler handler);

  void Operation(int operation);                     // 1
  int FileFormat() const;                            // 2: header format word
  std::int32_t TimeDivision() const;                 // 3: header division word, 0..65535
  int TrackCount() const;                            // 7: MTrk chunks present
  void CurrentTrack(int track);                      // 8: decodes and indexes the track
  const std::filesystem::path& FilePath() const;     // 9
  void FilePath(const std::filesystem::path& path);  // 9
  int StatusByte() const;                            // 10: running status resolved
  int MetaKind() const;                              // 11: meta type, 0 for other messages
  void RewindTrack(int flag);                        // 12
  // MetaText and SysExData view the bytes in memory, so walking millions of
  // messages copies nothing: a view stays valid until the next operation 1,
  // 2 or 7 (copy it into a std::string to keep it longer).
  std::string_view MetaText() const;  // 15: meta data, "" for other messages
  std::int32_t MessageCount() const;  // 27
  // The ticks since the track's previous message (since its start for the
  // first), as written: read from the file's bytes when asked, like the
  // rest of the message, so that a walk that does not ask pays nothing.
  std::uint32_t DeltaTime() const;
  // A channel message's data bytes as written (one or two; StatusByte gives
  // its status, running status resolved), "" for other messages. A view, as
  // MetaText.
  std::string_view ChannelData() const;
  std::string_view SysExData() const;  // 28: F0 data as stored, "" for others
  // An F7 escape event's data as stored (a SysEx's continuation packet, or
  // bytes sent as they are), "" for other messages. A view, as MetaText.
  std::string_view EscapeData() const;
  void SysExData(const std::string& data);    // 28: staged until operation 7
  void CurrentMessage(std::int32_t message);  // 31

  // Decodes track (from 1) once and hands each of its messages in order to
  // visitor (see DecodeTrack), without indexing it or changing the current
  // track: for a walk that reads every message of a large file once and
  // keeps nothing a message. Positions are into FileBytes(); SysEx edits
  // are not applied. Fails as CurrentTrack does, after visiting the
  // messages before the one that cannot be read.
  template <typename Visitor>
  void VisitTrack(int track, Visitor& visitor) const {
    const TrackData data = trackData(track);
    TrackDecodeError error;
    if (!DecodeTrack(data.bytes, data.begin, data.end, visitor, error)) failDecode(track, error);
  }

  bool isOpen() const;
  // The open file's bytes as read, SysEx edits not applied; empty when no
  // file is open. Valid until the next operation 1 or 2.
  std::string_view FileBytes() const;

  // What FilePath holds against the bytes operation 11 would write there now,
  // compared piece by piece. Fails with NotOpen when no file is open, and as
  // operation 11 does when the file cannot be written.
  FileAtPath CompareFileAtPath() const;
  // Whether operation 11 replaces a file that has FilePath's name (the
  // default, a plain save) or keeps it and fails.
  void ExistingFileOnWrite(ExistingFile existing) { existingOnWrite_ = existing; }
  // Whether the last operation 11, told to keep a file of its name, found
  // one with the same bytes put there while it wrote (by another run), and
  // wrote nothing.
  bool FoundCopyInPlace() const { return foundCopyInPlace_; }

  // Bytes that the next open reads in place of the file at FilePath, which
  // still names them in messages and in the report: a file that arrives on
  // standard input. Used by that one open only.
  void OpenBytes(std::string bytes);

 private:
  struct State;
  [[noreturn]] void fail(ErrorCode code, const std::string& message) const;
  [[noreturn]] void failAt(ErrorCode code, const std::string& message, int track,
                           std::uint64_t byteOffset) const;
  const State& open() const;  // fails with NotOpen when no file is open
  // Where track's events are in the file's bytes; fails for a track the
  // file does not have.
  struct TrackData {
    const std::uint8_t* bytes;
    std::size_t begin;
    std::size_t end;
  };
  TrackData trackData(int track) const;
  [[noreturn]] void failDecode(int track, const TrackDecodeError& error) const;
  // The current message's place in the track index; fails when none is chosen.
  std::size_t currentSlot() const {
    if (slot_ == kNoMessage) failNoMessage();
    return slot_;
  }
  [[noreturn]] void failNoMessage() const;
  [[noreturn]] void failMessageChoice(std::int32_t message) const;
  // Points the per-message members at the current track's index, or at
  // nothing when no track is selected.
  void syncCurrentTrack();
  void openFile();
  void readStably(State& state) const;
  void storeSysEx();
  SmfWritePlan planWrite() const;
  // The bytes the copy holds under plan, to sink.
  void produceFile(const SmfWritePlan& plan, const ByteSink& sink) const;
  void writeFile();

  std::filesystem::path path_;
  ErrorHandler onError_;
  int rewindFlag_ = 0;
  std::string stagedSysEx_;
  bool sysExStaged_ = false;
  std::unique_ptr<State> state_;
  std::optional<std::string> bytesToOpen_;
  ExistingFile existingOnWrite_ = ExistingFile::Replace;
  bool foundCopyInPlace_ = false;

  // Walking a track is the hot path (tens of millions of messages in large
  // files): the current track's index is mirrored here so that choosing a
  // message and reading its status inline.
  static constexpr std::size_t kNoMessage = static_cast<std::size_t>(-1);
  const std::uint8_t* bytes_ = nullptr;
  const std::uint32_t* offsets_ = nullptr;
  const std::uint8_t* statuses_ = nullptr;
  std::size_t trackBegin_ = 0;  // where the current track's events begin
  std::size_t messageCount_ = 0;
  std::size_t slot_ = kNoMessage;
  std::size_t byteCount_ = 0;
  bool hasEdits_ = false;  // some SysEx data was replaced by operation 7
  std::string_view editedSysEx(std::size_t statusOffset) const;
};

inline void MidiFileComponent::CurrentMessage(std::int32_t message) {
  if (message < 1 || static_cast<std::size_t>(message) > messageCount_) failMessageChoice(message);
  slot_ = static_cast<std::size_t>(message) - 1;
}

inline int MidiFileComponent::StatusByte() const { return statuses_[currentSlot()]; }

inline std::uint32_t MidiFileComponent::DeltaTime() const {
  const std::size_t slot = currentSlot();
  const std::size_t begin =
      slot == 0 ? trackBegin_
                : EventEnd(bytes_, byteCount_, offsets_[slot - 1], statuses_[slot - 1]);
  return DecodeDelta(bytes_, begin, offsets_[slot]);
}

inline std::string_view MidiFileComponent::MetaText() const {
  const std::size_t slot = currentSlot();
  if (statuses_[slot] != kStatusMeta) return {};
  const EventPayload p = DecodePayload(bytes_, byteCount_, offsets_[slot], kStatusMeta);
  return {reinterpret_cast<const char*>(bytes_ + p.dataOffset), p.dataLength};
}

inline std::string_view MidiFileComponent::ChannelData() const {
  const std::size_t slot = currentSlot();
  const std::uint8_t status = statuses_[slot];
  if (status < 0x80 || status >= 0xF0) return {};
  // The status byte is there unless running status stands for it.
  const std::size_t data = offsets_[slot] + (bytes_[offsets_[slot]] >> 7);
  return {reinterpret_cast<const char*>(bytes_ + data), ChannelDataLength(status)};
}

inline std::string_view MidiFileComponent::SysExData() const {
  const std::size_t slot = currentSlot();
  if (statuses_[slot] != kStatusSysEx) return {};
  if (hasEdits_) return editedSysEx(offsets_[slot]);
  const EventPayload p = DecodePayload(bytes_, byteCount_, offsets_[slot], kStatusSysEx);
  return {reinterpret_cast<const char*>(bytes_ + p.dataOffset), p.dataLength};
}

inline std::string_view MidiFileComponent::EscapeData() const {
  const std::size_t slot = currentSlot();
  if (statuses_[slot] != kStatusEscape) return {};
  const EventPayload p = DecodePayload(bytes_, byteCount_, offsets_[slot], kStatusEscape);
  return {reinterpret_cast<const char*>(bytes_ + p.dataOffset), p.dataLength};
}

inline int MidiFileComponent::MetaKind() const {
  const std::size_t slot = currentSlot();
  return statuses_[slot] == kStatusMeta ? bytes_[offsets_[slot] + 1] : 0;
}

}  // namespace kelvaro
