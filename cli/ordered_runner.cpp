#include "cli/ordered_runner.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvaro {
namespace {

struct Slot {
  std::string held;  // sent and not yet taken by the writer
  bool finished = false;
};

// Every item on the calling thread, one after the other.
void runInTurn(const StreamedRun& run) {
  bool going = true;
  for (std::size_t i = 0; i < run.count && going; ++i) {
    run.work(i, [&](std::string_view bytes) {
      if (going && !run.write(i, bytes)) going = false;
      return going;
    });
    if (going) going = run.done(i);
  }
}

}  // namespace

void RunStreamed(const StreamedRun& run) {
  const std::size_t ahead = std::max<std::size_t>(run.ahead, 1);
  const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(std::max(run.jobs, 1)),
                                                    std::max<std::size_t>(run.count, 1));
  if (threads <= 1) {
    runInTurn(run);
    return;
  }

  std::mutex mutex;
  std::condition_variable changed;  // bytes sent, taken, an item finished or delivered
  std::vector<Slot> slots(ahead);
  std::size_t nextToStart = 0;
  std::size_t delivered = 0;
  bool stopped = false;

  // What work, write or done threw (running out of memory): the items go on
  // to their end without it, and it is thrown once the threads are joined,
  // as it would be from a run on one thread.
  std::exception_ptr failure;
  auto keep = [&](std::exception_ptr thrown) {
    std::lock_guard lock(mutex);
    if (!failure) failure = std::move(thrown);
  };

  auto work = [&](std::size_t index, Slot& slot) {
    run.work(index, [&](std::string_view bytes) {
      std::unique_lock sendLock(mutex);
      // Also the item whose turn it is waits while the writer catches up,
      // so that a fast producer does not outrun a slow pipe. A large send
      // goes over in pieces, so that the slot never holds a second copy of
      // it while the item waits for its turn.
      while (!bytes.empty()) {
        changed.wait(sendLock, [&] { return stopped || slot.held.size() < run.heldAtMost; });
        if (stopped) return false;
        const std::size_t piece = std::min(bytes.size(), run.heldAtMost - slot.held.size());
        slot.held.append(bytes.substr(0, piece));
        bytes.remove_prefix(piece);
        changed.notify_all();
      }
      return true;
    });
  };

  auto worker = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] {
        return stopped || nextToStart >= run.count || nextToStart < delivered + ahead;
      });
      if (stopped || nextToStart >= run.count) return;
      const std::size_t index = nextToStart++;
      Slot& slot = slots[index % ahead];
      lock.unlock();
      try {
        work(index, slot);
      } catch (...) {
        keep(std::current_exception());
      }
      lock.lock();
      slot.finished = true;
      changed.notify_all();
    }
  };
  // A thread the system cannot start (a limit on threads or on memory) leaves
  // the work to those that started; with none, the calling thread does it all.
  std::vector<std::thread> pool;
  try {
    pool.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
  } catch (const std::exception&) {
  }
  if (pool.empty()) {
    runInTurn(run);
    return;
  }

  std::string piece;
  for (std::size_t index = 0; index < run.count; ++index) {
    Slot& slot = slots[index % ahead];
    bool going = true;
    for (;;) {
      bool finished = false;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return slot.finished || !slot.held.empty(); });
        finished = slot.finished;
        // Taken with its memory, so that a slot holds none while it waits.
        piece = std::move(slot.held);
        slot.held = std::string();
      }
      changed.notify_all();
      try {
        if (!piece.empty() && !run.write(index, piece)) going = false;
      } catch (...) {
        keep(std::current_exception());
        going = false;
      }
      piece = std::string();
      if (!going || finished) break;
    }
    try {
      if (going) going = run.done(index);
    } catch (...) {
      keep(std::current_exception());
      going = false;
    }
    {
      std::lock_guard lock(mutex);
      slot = Slot{};
      ++delivered;
      if (!going) stopped = true;
    }
    changed.notify_all();
    if (!going) break;
  }
  for (auto& thread : pool) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kelvaro
