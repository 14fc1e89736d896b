#include <quenvar/platform/parallel.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <quenvar/platform/error.h>

namespace quenvar::platform {
namespace {

std::atomic<int> gThreads{1};
thread_local bool tInsideParallel = false;

// What the workers of the pool run: each calls run() once per publication.
struct Work {
  virtual void run() = 0;

 protected:
  ~Work() = default;
};

struct Job final : Work {
  int64_t n = 0;
  int64_t chunk = 1;
  const std::function<void(int64_t, int64_t)>* body = nullptr;
  std::atomic<int64_t> next{0};
  std::mutex errorMutex;
  std::exception_ptr error;

  // Takes chunks until none are left; the first failure stops the rest.
  void run() override {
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
    try {
      for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { loop(); });
    } catch (const std::system_error& e) {
      // A thread limit: let the started workers go, then report the cause.
      stopAndJoin();
      throw Error("cannot start a worker thread: " + e.code().message());
    }
  }
  ~Pool() { stopAndJoin(); }
  size_t size() const { return threads_.size(); }

  // Publishes work to every worker and returns at once; finish() waits until
  // every worker has let go of it.
  void start(Work& work) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &work;
      busy_ = static_cast<int>(threads_.size());
      ++generation_;
    }
    wake_.notify_all();
  }
  void finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    job_ = nullptr;
  }

  void run(Job& job) {
    start(job);
    job.run();
    finish();
  }

 private:
  void loop() {
    uint64_t seen = 0;
    for (;;) {
      Work* job;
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

  void stopAndJoin() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  Work* job_ = nullptr;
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

// ---------------------------------------------------------------- ordered chunks

struct OrderedChunks::State final : Work {
  int64_t count = 0;
  std::function<void(int64_t)> body;
  std::atomic<int64_t> next{0};
  std::unique_ptr<std::atomic<uint32_t>[]> done;  // 1 once the chunk is finished
  std::atomic<bool> failed{false};
  Pool* pool = nullptr;  // the pool working on it, if any
  std::mutex errorMutex;
  std::exception_ptr error;

  // No further chunk is claimed; the ones nobody claimed count as finished
  // so that no waiter sleeps on them.
  void skipTheRest() {
    const int64_t first = std::min(next.exchange(count), count);
    for (int64_t c = first; c < count; ++c) markDone(c);
  }

  void markDone(int64_t c) {
    done[c].store(1, std::memory_order_release);
    done[c].notify_all();
  }

  void compute(int64_t c) {
    try {
      body(c);
    } catch (...) {
      {
        std::lock_guard<std::mutex> lock(errorMutex);
        if (!error) error = std::current_exception();
      }
      failed.store(true);
      skipTheRest();
    }
    markDone(c);
  }

  void run() override {
    tInsideParallel = true;
    for (;;) {
      const int64_t c = next.fetch_add(1);
      if (c >= count) break;
      compute(c);
    }
    tInsideParallel = false;
  }
};

OrderedChunks::OrderedChunks(int64_t count, std::function<void(int64_t)> body)
    : state_(std::make_unique<State>()) {
  state_->count = std::max<int64_t>(0, count);
  state_->body = std::move(body);
  state_->done = std::make_unique<std::atomic<uint32_t>[]>(static_cast<size_t>(state_->count));
  const int threads = threadCount();
  if (threads > 1 && state_->count > 1 && !tInsideParallel) {
    state_->pool = &pool(threads - 1);
    state_->pool->start(*state_);
    onPool_ = true;
    // Parallel work asked for by the caller meanwhile runs on the caller.
    tInsideParallel = true;
  }
}

OrderedChunks::~OrderedChunks() {
  if (!onPool_) return;
  state_->skipTheRest();
  state_->pool->finish();
  tInsideParallel = false;
}

void OrderedChunks::wait(int64_t k) {
  State& s = *state_;
  for (;;) {
    if (s.done[k].load(std::memory_order_acquire) != 0) break;
    // Rather than idle, take the next unclaimed chunk: k itself, or a later
    // one while a worker is still on k. Claims stay in order, so with one
    // thread no chunk after k runs before it is needed.
    if (s.next.load(std::memory_order_relaxed) < s.count) {
      const int64_t c = s.next.fetch_add(1);
      if (c < s.count) {
        s.compute(c);
        continue;
      }
    }
    s.done[k].wait(0, std::memory_order_acquire);
  }
  if (s.failed.load()) {
    std::lock_guard<std::mutex> lock(s.errorMutex);
    std::rethrow_exception(s.error);
  }
}

}  // namespace quenvar::platform
