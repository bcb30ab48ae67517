#include "cli/ordered_runner.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvaro {

void RunInOrder(std::size_t count, int jobs, std::size_t ahead,
                const std::function<void(std::size_t index)>& work,
                const std::function<void(std::size_t index)>& deliver) {
  ahead = std::max<std::size_t>(ahead, 1);
  const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)),
                                                    std::max<std::size_t>(count, 1));
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      work(i);
      deliver(i);
    }
    return;
  }

  std::mutex mutex;
  std::condition_variable workDone;      // an item's work finished
  std::condition_variable roomAhead;     // an item was delivered
  std::vector<char> finished(ahead, 0);  // by slot: the item in it is done
  std::size_t nextToStart = 0;
  std::size_t delivered = 0;

  auto worker = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      roomAhead.wait(lock, [&] { return nextToStart >= count || nextToStart < delivered + ahead; });
      if (nextToStart >= count) return;
      const std::size_t index = nextToStart++;
      lock.unlock();
      work(index);
      lock.lock();
      finished[index % ahead] = 1;
      if (index == delivered) workDone.notify_one();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(worker);

  for (std::size_t index = 0; index < count; ++index) {
    {
      std::unique_lock lock(mutex);
      workDone.wait(lock, [&] { return finished[index % ahead] != 0; });
    }
    // The slot stays taken while the result is written out, so no worker
    // overwrites it meanwhile.
    deliver(index);
    {
      std::lock_guard lock(mutex);
      finished[index % ahead] = 0;
      ++delivered;
    }
    roomAhead.notify_all();
  }
  for (auto& thread : pool) thread.join();
}

}  // namespace kelvaro
