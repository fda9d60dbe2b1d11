#pragma once
// The sweep's points and their scheduling: frequencies in a fixed order of
// operations, the shard's share of them, and a pool of threads that solves
// points in any order while their results are handed on in point order.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "batch/options.h"

namespace kov::batch {

// Frequency i of COUNT points is START + i * (STOP - START) / (COUNT - 1),
// in exactly that order of operations, so that a point which lies on a round
// value (300 MHz of 290:310:21) is that value exactly. COUNT 1 is START alone.
std::vector<double> SweepFrequencies(const SweepRange& range);

// The points of shard K of N: those with i mod N = K - 1.
std::vector<std::size_t> ShardPoints(std::size_t count, int shardIndex, int shardCount);

// The number of threads for `jobs` (0: one per core) and `points` points.
int ThreadCount(int jobs, std::size_t points);

// Runs work(i, worker) for every i in 0..count-1 on `threads` threads
// (worker 0..threads-1 tells which thread runs it, so that each owns its own
// scratch state) and calls emit(i, result) on the calling thread in
// increasing i as soon as every earlier point has been emitted. tick(done)
// is called on the calling thread now and then with the number of points
// finished. An exception thrown by a point stops the pool and is rethrown.
// With one thread every point runs on the calling thread.
template <class Result>
void RunInOrder(std::size_t count, int threads, const std::function<Result(std::size_t, int)>& work,
                const std::function<void(std::size_t, Result&)>& emit,
                const std::function<void(std::size_t)>& tick = {}) {
  threads = std::max(1, std::min<int>(threads, static_cast<int>(std::max<std::size_t>(count, 1))));
  if (threads == 1) {
    // One thread: the points are solved on the calling one, in order, and
    // no thread (nor its memory arena) is made for them.
    for (std::size_t i = 0; i < count; ++i) {
      if (tick) tick(i);
      Result r = work(i, 0);
      emit(i, r);
    }
    if (tick) tick(count);
    return;
  }
  std::vector<std::optional<Result>> slots(count);
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::size_t finished = 0;
  std::exception_ptr failure;

  auto run = [&](int worker) {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= count || stop.load()) return;
      try {
        Result r = work(i, worker);
        std::lock_guard<std::mutex> lock(mutex);
        slots[i].emplace(std::move(r));
        ++finished;
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
        stop.store(true);
      }
      ready.notify_all();
    }
  };

  // The pool is stopped and joined on every way out, an exception of emit
  // or tick included.
  struct Pool {
    std::atomic<bool>& stop;
    std::vector<std::thread> threads;
    ~Pool() {
      stop.store(true);
      for (std::thread& t : threads) t.join();
    }
  } pool{stop, {}};
  pool.threads.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) pool.threads.emplace_back(run, t);

  std::size_t emitted = 0;
  while (emitted < count) {
    std::optional<Result> result;
    std::size_t done = 0;
    {
      std::unique_lock<std::mutex> lock(mutex);
      ready.wait_for(lock, std::chrono::milliseconds(100), [&] { return failure || slots[emitted].has_value(); });
      if (failure) break;
      done = finished;
      if (slots[emitted].has_value()) result.swap(slots[emitted]);
    }
    if (tick) tick(done);
    if (!result) continue;
    emit(emitted, *result);
    ++emitted;
  }
  if (failure) std::rethrow_exception(failure);
  if (tick) tick(count);
}

}  // namespace kov::batch
