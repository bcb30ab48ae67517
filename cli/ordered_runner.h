// Work on many items spread over threads, with their output handed on in the
// items' order and streamed: the item whose turn it is goes out while it is
// being made, and the items after it wait in memory, each up to a bound.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace kelvaro {

// Hands bytes of the item being worked on towards the output; false once the
// run stops, when nothing more is taken.
using ItemSink = std::function<bool(std::string_view bytes)>;

struct StreamedRun {
  std::size_t count = 0;       // items 0 to count - 1
  int jobs = 1;                // threads working at once
  std::size_t ahead = 1;       // items worked on or waiting to go out at once
  std::size_t heldAtMost = 1;  // bytes an item waiting for its turn may hold; its sends wait
  // Makes item i's output through the sink. What it, write or done throws
  // (running out of memory) is thrown by RunStreamed at the end of the run.
  std::function<void(std::size_t index, const ItemSink& sink)> work;
  // On the calling thread, in order of i: bytes of item i as they come, then
  // the end of item i once its work is done. Each returns false to stop the
  // run: no more items start, sends return false, and the items in work are
  // waited for.
  std::function<bool(std::size_t index, std::string_view bytes)> write;
  std::function<bool(std::size_t index)> done;
};

// Runs it; memory holds at most `ahead` items' waiting bytes, each at most
// heldAtMost, however long an item's output or one of its sends.
void RunStreamed(const StreamedRun& run);

}  // namespace kelvaro
