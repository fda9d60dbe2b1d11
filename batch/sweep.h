#pragma once
// The sweep's points and their scheduling: frequencies in a fixed order of
// operations, the shard's share of them, and a pool of threads that solves
// points in any order while their results are handed on in point order,
// with only a bounded window of results held at any time.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/options.h"

namespace kov::batch {

// Frequency i of COUNT points is START + i * (STOP - START) / (COUNT - 1),
// in exactly that order of operations, so that a point which lies on a round
// value (300 MHz of 290:310:21) is that value exactly. COUNT 1 is START alone.
// Where i * (STOP - START) leaves the doubles (a span near the largest
// double), the point is START + (STOP - START) * (i / (COUNT - 1)) instead,
// and the last point is STOP: every point stays finite and within the range.
double SweepFrequency(const SweepRange& range, std::size_t i);
// Every point of the range, for a caller that wants them all at once.
std::vector<double> SweepFrequencies(const SweepRange& range);

// Shard K of N holds the points i with i mod N = K - 1: ShardSize of them,
// the j-th (from 0) being ShardPoint(j).
std::size_t ShardSize(std::size_t count, int shardIndex, int shardCount);
inline std::size_t ShardPoint(std::size_t j, int shardIndex, int shardCount) {
  return static_cast<std::size_t>(shardIndex - 1) + j * static_cast<std::size_t>(shardCount);
}
std::vector<std::size_t> ShardPoints(std::size_t count, int shardIndex, int shardCount);

// The cores this process may run on (taskset and cgroup cpusets count).
int Cores();
// More threads than this many per core only cost memory and switching.
inline constexpr int kThreadsPerCore = 4;
// The number of threads for `jobs` (0: one per core) and `points` points:
// never more than the points, nor than kThreadsPerCore threads a core.
int ThreadCount(int jobs, std::size_t points);

// Runs work(i, worker) for every i in 0..count-1 on `threads` threads
// (worker 0..threads-1 tells which thread runs it, so that each owns its own
// scratch state) and calls emit(i, result) on the calling thread in
// increasing i as soon as every earlier point has been emitted. At most
// `window` results (2 * threads when 0, and never fewer) are held at a time:
// a thread waits before starting a point that far ahead of the last one
// emitted, so that the memory does not grow with `count`; a wider window
// keeps the threads from waiting on the emitter where results are small.
// tick(done) is called on the calling thread now and then with the number
// of points finished. An exception thrown by a point, by emit or by tick
// stops the pool and is rethrown.
template <class Result>
void RunInOrder(std::size_t count, int threads, const std::function<Result(std::size_t, int)>& work,
                const std::function<void(std::size_t, Result&)>& emit,
                const std::function<void(std::size_t)>& tick = {}, std::size_t window = 0) {
  if (static_cast<std::size_t>(std::max(threads, 1)) > count) threads = static_cast<int>(count);
  threads = std::max(threads, 1);
  // One thread: the calling one, which then needs no stack of its own.
  auto alone = [&] {
    for (std::size_t i = 0; i < count; ++i) {
      Result r = work(i, 0);
      emit(i, r);
      if (tick) tick(i + 1);
    }
  };
  if (threads == 1) return alone();
  window = std::max(window, 2 * static_cast<std::size_t>(threads));
  std::vector<std::optional<Result>> slots(window);
  std::mutex mutex;
  std::condition_variable ready;  // a result is in, or the pool stops
  std::condition_variable room;   // a result was emitted, or the pool stops
  std::size_t next = 0;           // the next point a thread takes
  std::size_t emitted = 0;        // points handed on so far
  std::size_t finished = 0;
  bool stop = false;
  std::exception_ptr failure;

  auto run = [&](int worker) {
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        if (stop || next >= count) return;
        i = next++;
        room.wait(lock, [&] { return stop || i < emitted + window; });
        if (stop) return;
      }
      try {
        Result r = work(i, worker);
        std::lock_guard<std::mutex> lock(mutex);
        slots[i % window].emplace(std::move(r));
        ++finished;
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
        room.notify_all();
      }
      ready.notify_one();  // the emitter is the only one waiting for results
    }
  };

  // The pool is stopped and joined on every way out, an exception of emit
  // or tick included.
  struct Pool {
    std::mutex& mutex;
    std::condition_variable& room;
    bool& stop;
    std::vector<std::thread> threads;
    ~Pool() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
      }
      room.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } pool{mutex, room, stop, {}};
  pool.threads.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    try {
      pool.threads.emplace_back(run, t);
    } catch (const std::system_error&) {
      // Too little memory for another thread's stack: those running do the
      // work (the results do not depend on how many there are), or with
      // none the calling thread alone.
      if (t == 0) return alone();
      break;
    }
  }

  while (emitted < count) {
    std::optional<Result> result;
    std::size_t done = 0;
    {
      std::unique_lock<std::mutex> lock(mutex);
      std::optional<Result>& slot = slots[emitted % window];
      ready.wait_for(lock, std::chrono::milliseconds(100), [&] { return failure || slot.has_value(); });
      if (failure) break;
      done = finished;
      if (slot.has_value()) result.swap(slot);
    }
    if (tick) tick(done);
    if (!result) continue;
    emit(emitted, *result);
    result.reset();
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++emitted;
    }
    room.notify_all();
  }
  if (failure) std::rethrow_exception(failure);
  if (tick) tick(count);
}

}  // namespace kov::batch
