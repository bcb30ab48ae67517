// Objects that cost more to make than to use (a detector, a converter, a
// checker's tables), reused from call to call: a call borrows one for as long
// as it runs and gives it back, so that calls on several threads at once each
// have their own, and kept for the program's life. A pool rather than
// thread_local objects: those with destructors crash at a thread's end in the
// MinGW builds.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kelvaro {

template <typename T>
class ReusePool {
 public:
  explicit ReusePool(std::function<std::unique_ptr<T>()> make =
                         [] { return std::make_unique<T>(); })
      : make_(std::move(make)) {}
  ReusePool(const ReusePool&) = delete;
  ReusePool& operator=(const ReusePool&) = delete;

  // One object, the pool's until the lease ends.
  class Lease {
   public:
    Lease(ReusePool& pool, std::unique_ptr<T> item) : pool_(pool), item_(std::move(item)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { pool_.giveBack(std::move(item_)); }
    T& operator*() const { return *item_; }
    T* operator->() const { return item_.get(); }

   private:
    ReusePool& pool_;
    std::unique_ptr<T> item_;
  };

  // Fails as making an object fails (std::bad_alloc when memory is short);
  // giving it back never does: room for every object made is kept.
  Lease borrow() {
    {
      const std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<T> item = std::move(free_.back());
        free_.pop_back();
        return Lease(*this, std::move(item));
      }
      free_.reserve(made_ + 1);
      ++made_;
    }
    try {
      return Lease(*this, make_());
    } catch (...) {
      const std::lock_guard lock(mutex_);
      --made_;
      throw;
    }
  }

 private:
  void giveBack(std::unique_ptr<T> item) noexcept {
    const std::lock_guard lock(mutex_);
    free_.push_back(std::move(item));
  }

  std::function<std::unique_ptr<T>()> make_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<T>> free_;  // capacity for every object made
  std::size_t made_ = 0;
};

}  // namespace kelvaro
