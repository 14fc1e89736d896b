// Parallel evaluation: a fixed pool of (threads - 1) workers plus the calling
// thread, which always takes part. With one thread (the default) nothing is
// started and all work runs on the caller.
#pragma once

#include <cstdint>
#include <functional>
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
