#include "midifile/midi_file_component.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <thread>

#include "midifile/atomic_file_write.h"
#include "midifile/file_state.h"
#include "midifile/path_utf8.h"
#include "midifile/smf_layout.h"
#include "midifile/smf_writer.h"
#include "midifile/track_index.h"

namespace kelvaro {

namespace {

constexpr std::uint32_t kMaxVarLen = 0x0FFFFFFF;

// A file stamped while it was read is read again once the clock has moved
// past its stamp (a tick, a few milliseconds at most), this many times at most.
constexpr int kReadAttempts = 4;
constexpr int kTickPauses = 50;

std::string ChangedWhileRead(const std::filesystem::path& file) {
  return PathUtf8(file) + " changed while it was read";
}

std::string offsetText(std::size_t offset) { return "byte offset " + std::to_string(offset); }

}  // namespace

struct MidiFileComponent::State {
  std::filesystem::path openedPath;  // what error messages name
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  SmfLayout layout;
  SysExEdits edits;
  // The file as it was when read whole; none for standard input.
  std::optional<FileState> source;

  int currentTrack = 0;  // 0: none selected
  TrackIndex index;

  std::string where() const { return PathUtf8(openedPath); }
  std::string trackWhere() const { return where() + ": track " + std::to_string(currentTrack); }
};

MidiFileComponent::MidiFileComponent() = default;
MidiFileComponent::~MidiFileComponent() = default;

void MidiFileComponent::onError(ErrorHandler handler) { onError_ = std::move(handler); }

void MidiFileComponent::fail(ErrorCode code, const std::string& message) const {
  if (onError_) onError_(code, message);
  throw MidiFileError(code, message);
}

void MidiFileComponent::failAt(ErrorCode code, const std::string& message, int track,
                               std::uint64_t byteOffset) const {
  if (onError_) onError_(code, message);
  throw MidiFileError(code, message, track, byteOffset);
}

void MidiFileComponent::OpenBytes(std::string bytes) { bytesToOpen_ = std::move(bytes); }

bool MidiFileComponent::isOpen() const { return state_ != nullptr; }

std::string_view MidiFileComponent::FileBytes() const {
  if (!state_) return {};
  return {reinterpret_cast<const char*>(state_->bytes.get()), state_->size};
}

const MidiFileComponent::State& MidiFileComponent::open() const {
  if (!state_) {
    if (path_.empty()) fail(ErrorCode::NotOpen, "No MIDI file is open.");
    fail(ErrorCode::NotOpen, PathUtf8(path_) + ": the MIDI file is not open");
  }
  return *state_;
}

void MidiFileComponent::Operation(int operation) {
  switch (operation) {
    case kOperationOpen:
      openFile();
      return;
    case kOperationClose:
      state_.reset();
      syncCurrentTrack();
      sysExStaged_ = false;
      return;
    case kOperationRewindTrack: {
      const State& s = open();
      if (rewindFlag_ != 1)
        fail(ErrorCode::UnknownOperation,
             s.where() + ": operation 6 rewinds a track only with member 12 set to 1");
      if (s.currentTrack == 0) fail(ErrorCode::OutOfRange, s.where() + ": no track is selected");
      slot_ = kNoMessage;
      return;
    }
    case kOperationStoreSysEx:
      storeSysEx();
      return;
    case kOperationWrite:
      writeFile();
      return;
    default:
      fail(ErrorCode::UnknownOperation,
           (path_.empty() ? std::string("MIDI file") : PathUtf8(path_)) + ": unknown operation " +
               std::to_string(operation));
  }
}

// Reads the file whole and checks that it was the same file, with the same
// size and time stamp, before and after. A write that the time stamp cannot
// show (one in the same clock tick as the read) is ruled out by reading again
// once the tick is over, so that any later write changes the stamp: the check
// before the copy takes its name relies on that.
void MidiFileComponent::readStably(State& state) const {
  const std::string name = PathUtf8(path_);
  for (int attempt = 1;; ++attempt) {
    std::error_code ec;
    if (std::filesystem::is_directory(path_, ec))
      fail(ErrorCode::FileUnreadable, name + ": cannot open: it is a folder, not a file");
    const std::optional<FileState> before = StateOfFile(path_);
    if (!before) {
      static_cast<void>(std::filesystem::file_size(path_, ec));
      fail(ErrorCode::FileUnreadable,
           name + ": cannot open: " + (ec ? ec.message() : std::string("it cannot be found")));
    }
    // A FIFO or a device has no size to check a read against ("-" reads
    // standard input).
    if (!before->regular)
      fail(ErrorCode::FileUnreadable,
           name + ": cannot open: it is not a regular file (a FIFO, a device or a socket)");
    // Event offsets are kept in 32 bits.
    if (before->size > std::numeric_limits<std::uint32_t>::max())
      fail(ErrorCode::FileUnreadable, name + ": cannot open: the file is larger than 4 GiB");
    const std::int64_t start = FileClockNowCoarse();

    errno = 0;
    std::ifstream in(path_, std::ios::binary);
    if (!in)
      fail(ErrorCode::FileUnreadable,
           name + ": cannot open: " + std::strerror(errno ? errno : EIO));
    // Its start first: a large file that is no MIDI file is not read whole.
    const std::size_t size = static_cast<std::size_t>(before->size);
    std::uint8_t head[kSmfStartSize];
    in.read(reinterpret_cast<char*>(head),
            static_cast<std::streamsize>(std::min(size, sizeof head)));
    const std::size_t headRead = static_cast<std::size_t>(in.gcount());
    if (const auto notMidi = NotMidiByItsStart(head, headRead);
        notMidi && headRead == std::min(size, sizeof head))
      fail(ErrorCode::NotMidiFile, name + ": not a Standard MIDI File: " + notMidi->cause);

    state.size = size;
    state.bytes.reset(new std::uint8_t[size ? size : 1]);
    std::memcpy(state.bytes.get(), head, headRead);
    in.read(reinterpret_cast<char*>(state.bytes.get() + headRead),
            static_cast<std::streamsize>(size - headRead));
    const bool whole = headRead + static_cast<std::size_t>(in.gcount()) == size &&
                       in.peek() == std::ifstream::traits_type::eof();
    if (in.bad())
      fail(ErrorCode::FileUnreadable,
           name + ": cannot read: " + std::strerror(errno ? errno : EIO));
    const std::optional<FileState> after = StateOfFile(path_);
    if (!whole || !after || !after->sameContentAs(*before))
      fail(ErrorCode::FileUnreadable, ChangedWhileRead(path_));
    if (after->modified < start || after->modified > FileClockNowFine()) {
      state.source = after;
      return;
    }
    if (attempt == kReadAttempts) fail(ErrorCode::FileUnreadable, ChangedWhileRead(path_));
    // Read again as soon as a write now would get a later stamp.
    for (int pause = 0; pause < kTickPauses && FileClockNowCoarse() <= after->modified; ++pause)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void MidiFileComponent::openFile() {
  state_.reset();
  syncCurrentTrack();
  sysExStaged_ = false;
  const std::string name = PathUtf8(path_);
  if (path_.empty()) fail(ErrorCode::FileUnreadable, "No MIDI file name was given.");

  auto state = std::make_unique<State>();
  state->openedPath = path_;
  if (bytesToOpen_) {
    const std::string given = std::move(*bytesToOpen_);
    bytesToOpen_.reset();
    if (given.size() > std::numeric_limits<std::uint32_t>::max())
      fail(ErrorCode::FileUnreadable, name + ": cannot open: the file is larger than 4 GiB");
    state->size = given.size();
    state->bytes.reset(new std::uint8_t[state->size ? state->size : 1]);
    std::memcpy(state->bytes.get(), given.data(), given.size());
  } else {
    readStably(*state);
  }

  LayoutResult result = ReadSmfLayout(state->bytes.get(), state->size);
  if (result.error) {
    const ErrorCode code = result.error->kind == LayoutError::Kind::NotMidi
                               ? ErrorCode::NotMidiFile
                               : ErrorCode::HeaderTruncated;
    const char* what = code == ErrorCode::NotMidiFile ? ": not a Standard MIDI File: "
                                                      : ": the MIDI header is damaged: ";
    fail(code, name + what + result.error->cause);
  }
  state->layout = std::move(*result.layout);
  state_ = std::move(state);
}

int MidiFileComponent::FileFormat() const { return open().layout.format; }

std::int32_t MidiFileComponent::TimeDivision() const { return open().layout.division; }

int MidiFileComponent::TrackCount() const { return static_cast<int>(open().layout.tracks.size()); }

MidiFileComponent::TrackData MidiFileComponent::trackData(int track) const {
  const State& s = open();
  const int count = static_cast<int>(s.layout.tracks.size());
  if (track < 1 || track > count)
    fail(ErrorCode::OutOfRange, s.where() + ": there is no track " + std::to_string(track) +
                                    " (the file has " + std::to_string(count) + ")");
  const ChunkSpan& chunk = s.layout.tracks[static_cast<std::size_t>(track - 1)];
  return {s.bytes.get(), chunk.dataBegin(), chunk.dataEnd};
}

void MidiFileComponent::failDecode(int track, const TrackDecodeError& error) const {
  failAt(ErrorCode::BadEvent,
         open().where() + ": track " + std::to_string(track) + ", " + offsetText(error.offset) +
             ": " + error.cause,
         track, error.offset);
}

void MidiFileComponent::CurrentTrack(int track) {
  const TrackData data = trackData(track);
  State& st = *state_;
  st.currentTrack = 0;
  syncCurrentTrack();
  TrackDecodeError error;
  if (!IndexTrack(data.bytes, data.begin, data.end, st.index, error)) {
    st.index = TrackIndex{};
    failDecode(track, error);
  }
  st.currentTrack = track;
  syncCurrentTrack();
}

void MidiFileComponent::syncCurrentTrack() {
  slot_ = kNoMessage;
  if (state_ && state_->currentTrack != 0) {
    bytes_ = state_->bytes.get();
    offsets_ = state_->index.eventOffsets.get();
    statuses_ = state_->index.statuses.get();
    trackBegin_ =
        state_->layout.tracks[static_cast<std::size_t>(state_->currentTrack - 1)].dataBegin();
    messageCount_ = state_->index.size();
    byteCount_ = state_->size;
    hasEdits_ = !state_->edits.empty();
  } else {
    bytes_ = nullptr;
    offsets_ = nullptr;
    statuses_ = nullptr;
    trackBegin_ = 0;
    messageCount_ = 0;
    byteCount_ = 0;
    hasEdits_ = false;
  }
}

const std::filesystem::path& MidiFileComponent::FilePath() const { return path_; }

void MidiFileComponent::FilePath(const std::filesystem::path& path) { path_ = path; }

std::int32_t MidiFileComponent::MessageCount() const {
  const State& s = open();
  if (s.currentTrack == 0) fail(ErrorCode::OutOfRange, s.where() + ": no track is selected");
  return static_cast<std::int32_t>(s.index.size());
}

void MidiFileComponent::failMessageChoice(std::int32_t message) const {
  const State& s = open();
  if (s.currentTrack == 0) fail(ErrorCode::OutOfRange, s.where() + ": no track is selected");
  fail(ErrorCode::OutOfRange, s.trackWhere() + ": there is no message " + std::to_string(message) +
                                  " (the track has " + std::to_string(s.index.size()) + ")");
}

void MidiFileComponent::failNoMessage() const {
  const State& s = open();
  if (s.currentTrack == 0) fail(ErrorCode::OutOfRange, s.where() + ": no track is selected");
  fail(ErrorCode::OutOfRange, s.trackWhere() + ": no message is selected");
}

std::string_view MidiFileComponent::editedSysEx(std::size_t statusOffset) const {
  const SysExEdits& edits = state_->edits;
  if (auto edited = edits.find(statusOffset); edited != edits.end()) return edited->second.data;
  const EventPayload p = DecodePayload(bytes_, byteCount_, statusOffset, kStatusSysEx);
  return {reinterpret_cast<const char*>(bytes_ + p.dataOffset), p.dataLength};
}

void MidiFileComponent::SysExData(const std::string& data) {
  stagedSysEx_ = data;
  sysExStaged_ = true;
}

void MidiFileComponent::RewindTrack(int flag) { rewindFlag_ = flag; }

void MidiFileComponent::storeSysEx() {
  const State& s = open();
  const std::size_t slot = currentSlot();
  const std::uint8_t status = statuses_[slot];
  const std::string place = s.trackWhere() + ", message " + std::to_string(slot + 1);
  if (status != kStatusSysEx)
    fail(ErrorCode::NotSysEx, place + ": not a SysEx message, so its SysEx data cannot be stored");
  if (!sysExStaged_) return;  // nothing new to store
  if (stagedSysEx_.size() > kMaxVarLen)
    fail(ErrorCode::OutOfRange, place + ": new SysEx data of " +
                                    std::to_string(stagedSysEx_.size()) + " bytes is too long");
  const std::size_t at = offsets_[slot];
  const EventPayload p = DecodePayload(s.bytes.get(), s.size, at, status);
  state_->edits[at] = SysExEdit{p.lengthOffset, p.dataOffset + p.dataLength, stagedSysEx_};
  hasEdits_ = true;
  sysExStaged_ = false;
}

// Lengths are checked before anything is compared or created, so that a
// copy that cannot be written leaves nothing behind.
SmfWritePlan MidiFileComponent::planWrite() const {
  const State& s = open();
  if (path_.empty()) fail(ErrorCode::WriteFailed, s.where() + ": no file name to write to");
  const std::string target = PathUtf8(path_);
  // Another name for the opened file (a link either way) would have the copy
  // replace the file it was made from. Writing back under the opened name
  // itself is a plain save.
  std::error_code ec;
  if (path_ != s.openedPath && std::filesystem::equivalent(path_, s.openedPath, ec))
    fail(ErrorCode::WriteFailed, target + ": cannot write the copy: it is the same file as " +
                                     s.where() + " (one name is a link to the other), which " +
                                     "would be lost; nothing was written");
  PlannedSmfWrite planned = PlanSmfWrite(s.bytes.get(), s.size, s.layout, s.edits);
  if (!planned.plan)
    fail(ErrorCode::WriteFailed, target + ": cannot write the copy of " + s.where() + ": " +
                                     planned.cause + "; nothing was written");
  return std::move(*planned.plan);
}

void MidiFileComponent::produceFile(const SmfWritePlan& plan, const ByteSink& sink) const {
  const State& s = *state_;
  WriteSmf(s.bytes.get(), s.size, s.layout, s.edits, plan, sink);
}

FileAtPath MidiFileComponent::CompareFileAtPath() const {
  const SmfWritePlan plan = planWrite();
  return kelvaro::CompareFileAtPath(
      path_, [this, &plan](const ByteSink& sink) { produceFile(plan, sink); });
}

void MidiFileComponent::writeFile() {
  const SmfWritePlan plan = planWrite();
  const State& s = *state_;
  AtomicWrite how;
  how.existing = existingOnWrite_;
  if (s.source) {
    how.permissions = s.source->permissions;
    // A copy made from a file that has changed since it was read would mix
    // two versions of it, or hold bytes neither had.
    how.beforeMove = [this, &s] {
      const std::optional<FileState> now = StateOfFile(s.openedPath);
      if (!now || !now->sameContentAs(*s.source))
        fail(ErrorCode::WriteFailed, ChangedWhileRead(s.openedPath));
    };
  }
  foundCopyInPlace_ = false;
  const auto failure = WriteFileAtomically(
      path_, [this, &plan](const ByteSink& sink) { produceFile(plan, sink); }, how);
  if (!failure) {
    // Saved over the file it was read from: that is the file now, and a
    // later write compares against it.
    if (s.source && path_ == s.openedPath) state_->source = StateOfFile(s.openedPath);
    return;
  }
  // Another run may have written the same copy meanwhile: it is in place.
  if (*failure == kAppeared && existingOnWrite_ == ExistingFile::Keep &&
      CompareFileAtPath() == FileAtPath::SameBytes) {
    foundCopyInPlace_ = true;
    return;
  }
  fail(ErrorCode::WriteFailed, PathUtf8(path_) + ": cannot write: " + *failure);
}

}  // namespace kelvaro
