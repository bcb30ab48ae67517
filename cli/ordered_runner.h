// Work on many items spread over threads, with the results handed back in
// the items' order as soon as each is ready, so that output streams while
// later items are still being read.
#pragma once

#include <cstddef>
#include <functional>

namespace kelvaro {

// Runs work(i) for i from 0 to count - 1 on `jobs` threads and calls
// deliver(i) on the calling thread in order of i, each as soon as work(i) and
// every delivery before it are done. At most `ahead` items are worked on or
// waiting for delivery at once, which bounds what their results hold in
// memory. work must not throw; it stores its result where deliver finds it
// (slot i % ahead is free for item i).
void RunInOrder(std::size_t count, int jobs, std::size_t ahead,
                const std::function<void(std::size_t index)>& work,
                const std::function<void(std::size_t index)>& deliver);

}  // namespace kelvaro
