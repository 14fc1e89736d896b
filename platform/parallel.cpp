#include <quenvar/platform/parallel.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace quenvar::platform {
namespace {

std::atomic<int> gThreads{1};
thread_local bool tInsideParallel = false;

struct Job {
  int64_t n = 0;
  int64_t chunk = 1;
  const std::function<void(int64_t, int64_t)>* body = nullptr;
  std::atomic<int64_t> next{0};
  std::mutex errorMutex;
  std::exception_ptr error;

  // Takes chunks until none are left; the first failure stops the rest.
  void run() {
    tInsideParallel = true;
    for (;;) {
      int64_t begin = next.fetch_add(chunk);
      if (begin >= n) break;
      int64_t end = std::min(n, begin + chunk);
      try {
        (*body)(begin, end);
      } catch (...) {
        std::lock_guard<std::mutex> lock(errorMutex);
        if (!error) error = std::current_exception();
        next.store(n);
      }
    }
    tInsideParallel = false;
  }
};

// Workers sleep until the caller publishes a job, all help with it, and the
// caller waits until every worker has let go of it before returning.
class Pool {
 public:
  explicit Pool(int workers) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { loop(); });
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }
  size_t size() const { return threads_.size(); }

  void run(Job& job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      busy_ = static_cast<int>(threads_.size());
      ++generation_;
    }
    wake_.notify_all();
    job.run();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    job_ = nullptr;
  }

 private:
  void loop() {
    uint64_t seen = 0;
    for (;;) {
      Job* job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        job = job_;
      }
      job->run();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --busy_;
      }
      done_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  Job* job_ = nullptr;
  int busy_ = 0;
  uint64_t generation_ = 0;
  bool stop_ = false;
};

std::mutex gPoolMutex;
std::unique_ptr<Pool> gPool;

Pool& pool(int workers) {
  std::lock_guard<std::mutex> lock(gPoolMutex);
  if (!gPool || static_cast<int>(gPool->size()) != workers) {
    gPool.reset();
    gPool = std::make_unique<Pool>(workers);
  }
  return *gPool;
}

}  // namespace

void setThreadCount(int threads) { gThreads.store(std::max(1, threads)); }
int threadCount() { return gThreads.load(); }

void parallelFor(int64_t n, int64_t chunk, const std::function<void(int64_t, int64_t)>& body) {
  if (n <= 0) return;
  chunk = std::max<int64_t>(1, chunk);
  Job job;
  job.n = n;
  job.chunk = chunk;
  job.body = &body;
  int threads = threadCount();
  // Nested calls and single-chunk work run on the calling thread alone.
  if (threads <= 1 || n <= chunk || tInsideParallel) {
    bool outer = tInsideParallel;
    job.run();
    tInsideParallel = outer;
  } else {
    pool(threads - 1).run(job);
  }
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace quenvar::platform
