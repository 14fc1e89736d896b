// Parallel evaluation: a fixed pool of (threads - 1) workers plus the calling
// thread, which always takes part. With one thread (the default) nothing is
// started and all work runs on the caller.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace quenvar::platform {

// Total threads to use, the calling thread included (at least 1). Set once at
// start-up by the run-time options, before any parallel work.
void setThreadCount(int threads);
int threadCount();

// Calls body(begin, end) for consecutive chunks covering [0, n), each chunk at
// most `chunk` long, on the pool and the caller; returns when all are done.
// The first exception thrown by a chunk is rethrown on the caller after every
// started chunk has finished; chunks not yet started are skipped.
void parallelFor(int64_t n, int64_t chunk, const std::function<void(int64_t, int64_t)>& body);

// Chunks 0 .. count - 1 of some work, handed to the pool in order while the
// caller does other things; the caller then waits for the chunks it needs,
// in any order, and computes a chunk that no worker has claimed yet itself
// instead of idling. With one thread nothing is started and every chunk runs
// inside wait(). body(k) must be safe to call from any thread.
//
// If a worker cannot be started, the constructor throws (after joining the
// ones already started). An exception thrown by body is rethrown by the
// wait() of that chunk, or of any later one; chunks not yet claimed are then
// skipped. The destructor waits for every claimed chunk to finish.
class OrderedChunks {
 public:
  OrderedChunks(int64_t count, std::function<void(int64_t)> body);
  ~OrderedChunks();
  OrderedChunks(const OrderedChunks&) = delete;
  OrderedChunks& operator=(const OrderedChunks&) = delete;

  // Returns once chunk k (0 <= k < count) is done.
  void wait(int64_t k);

  struct State;

 private:
  std::unique_ptr<State> state_;
  bool onPool_ = false;
};

// One result per element, in the order of the input.
template <class T, class In, class Fn>
std::vector<T> parallelMapList(const std::vector<In>& input, Fn&& fn, int64_t chunk = 1024) {
  std::vector<T> out(input.size());
  parallelFor(static_cast<int64_t>(input.size()), chunk, [&](int64_t b, int64_t e) {
    for (int64_t i = b; i < e; ++i) out[i] = fn(input[i]);
  });
  return out;
}

}  // namespace quenvar::platform
