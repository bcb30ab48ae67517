#include "midifile/temporary_file_registry.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "midifile/atomic_file_write_platform.h"

namespace kelvaro {

using Char = std::filesystem::path::value_type;

enum NoteState : int { kFree, kFilling, kHeld, kRemoving };

struct TemporaryFileNote {
  std::atomic<int> state{kFilling};
  TemporaryFileNote* next = nullptr;  // set once, before the entry is published
  std::size_t capacity = 0;           // characters the name may hold, its end included
  std::unique_ptr<Char[]> name;
};

namespace {

std::atomic<TemporaryFileNote*> notes{nullptr};
std::atomic<bool> ending{false};

// How long the handler waits, in pauses of a millisecond, for a file being
// created on another thread: creating one takes microseconds, but that thread
// may not be running at the moment.
constexpr int kCreationPauses = 5000;

// Most temporary names are short; a longer one gets an entry of its size.
constexpr std::size_t kUsualCapacity = 512;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<TemporaryFileNote*>::is_always_lock_free,
              "what the handler reads must be safe in it");

TemporaryFileNote* reuseOrAdd(std::size_t length) {
  for (TemporaryFileNote* note = notes.load(); note != nullptr; note = note->next) {
    if (note->capacity <= length) continue;
    int expected = kFree;
    if (note->state.compare_exchange_strong(expected, kFilling)) return note;
  }
  auto added = std::make_unique<TemporaryFileNote>();
  added->capacity = std::max(kUsualCapacity, length + 1);
  added->name = std::make_unique<Char[]>(added->capacity);
  added->name[0] = Char{};
  TemporaryFileNote* note = added.release();
  note->next = notes.load();
  while (!notes.compare_exchange_weak(note->next, note)) {
  }
  return note;
}

}  // namespace

// An entry is kFilling from before its file is created until it is created
// (kHeld) or not (kFree); the handler waits for it to leave kFilling. Its
// writer has the signals blocked meanwhile, so the one waited for is always
// on another thread, which goes on.
TemporaryFileNote* NoteTemporaryFile(const std::filesystem::path& path) {
  if (ending) return nullptr;
  const auto& name = path.native();
  TemporaryFileNote* note = reuseOrAdd(name.size());
  std::memcpy(note->name.get(), name.c_str(), (name.size() + 1) * sizeof(Char));
  // Checked once the entry is taken: a handler that set the flag before
  // this waits for the entry, one that sets it after sees the entry.
  if (ending) {
    note->state.store(kFree);
    return nullptr;
  }
  return note;
}

void HoldTemporaryFile(TemporaryFileNote* note) {
  if (note != nullptr) note->state.store(kHeld);
}

void ForgetTemporaryFile(TemporaryFileNote* note) {
  if (note == nullptr) return;
  // A handler that is removing the file owns the entry until the program ends.
  int expected = kHeld;
  if (note->state.compare_exchange_strong(expected, kFree)) return;
  expected = kFilling;
  note->state.compare_exchange_strong(expected, kFree);
}

void RemoveTemporaryFiles() {
  ending = true;
  for (TemporaryFileNote* note = notes.load(); note != nullptr; note = note->next) {
    for (int pause = 0; pause < kCreationPauses && note->state.load() == kFilling; ++pause)
      PauseWhileEnding();
    int expected = kHeld;
    if (!note->state.compare_exchange_strong(expected, kRemoving)) continue;
    RemoveFileWhileEnding(note->name.get());
  }
}

}  // namespace kelvaro
