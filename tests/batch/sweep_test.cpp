// The sweep's points, its shards and the pool that hands results on in order.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

#include "batch/sweep.h"

namespace kov::batch {
namespace {

TEST(BatchSweep, PointsFollowStartPlusITimesTheSpanOverTheIntervals) {
  // 290:310:21 steps by exactly 1 MHz: i * 20 / 20 is i exactly, so every
  // point is a whole number and 300 MHz is point 10.
  const std::vector<double> f = SweepFrequencies({290, 310, 21});
  ASSERT_EQ(f.size(), 21u);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(f[static_cast<std::size_t>(i)], 290.0 + i) << i;
  // The order of operations: 0.1 + (i * 0.2) / 2, not 0.1 + i * (0.2 / 2).
  const std::vector<double> g = SweepFrequencies({0.1, 0.3, 3});
  EXPECT_EQ(g[1], 0.1 + (1 * (0.3 - 0.1)) / 2);
  EXPECT_EQ(SweepFrequencies({14.2, 99, 1}), std::vector<double>{14.2});
  EXPECT_TRUE(SweepFrequencies({1, 2, 0}).empty());
}

TEST(BatchSweep, ASpanNearTheLargestDoubleGivesFinitePointsInOrder) {
  // i * (STOP - START) overflows from the second point on: the points are
  // START + (STOP - START) * (i / (COUNT - 1)) instead, and the last is STOP.
  const double top = std::numeric_limits<double>::max();
  const SweepRange range{1, top, 5};
  EXPECT_EQ(SweepFrequency(range, 0), 1);
  EXPECT_EQ(SweepFrequency(range, 2), top / 2);
  EXPECT_EQ(SweepFrequency(range, 4), top);
  double last = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    const double f = SweepFrequency(range, i);
    EXPECT_TRUE(std::isfinite(f)) << i;
    EXPECT_GT(f, last) << i;
    last = f;
  }
  // A span that does not overflow keeps its order of operations.
  EXPECT_EQ(SweepFrequency({1e307, 1e308, 3}, 1), 1e307 + (1 * (1e308 - 1e307)) / 2);
}

TEST(BatchSweep, ShardsSplitThePointsWithoutGapOrOverlap) {
  for (std::size_t count : {1u, 7u, 21u, 101u}) {
    for (int n : {1, 2, 3, 8}) {
      std::set<std::size_t> seen;
      for (int k = 1; k <= n; ++k) {
        for (std::size_t i : ShardPoints(count, k, n)) {
          EXPECT_EQ(i % static_cast<std::size_t>(n), static_cast<std::size_t>(k - 1));
          EXPECT_TRUE(seen.insert(i).second) << i;
        }
      }
      EXPECT_EQ(seen.size(), count);
    }
  }
}

TEST(BatchSweep, ResultsAreHandedOnInPointOrderWhateverTheThreads) {
  for (int threads : {1, 3, 8}) {
    std::mt19937 random(static_cast<unsigned>(threads));
    std::vector<int> delays(40);
    for (int& d : delays) d = static_cast<int>(random() % 3000);
    std::vector<std::size_t> order;
    std::set<int> workers;
    std::mutex mutex;
    RunInOrder<std::size_t>(
        delays.size(), threads,
        [&](std::size_t i, int worker) {
          {
            std::lock_guard<std::mutex> lock(mutex);
            workers.insert(worker);
          }
          std::this_thread::sleep_for(std::chrono::microseconds(delays[i]));
          return i * i;
        },
        [&](std::size_t i, std::size_t& square) {
          EXPECT_EQ(square, i * i);
          order.push_back(i);
        });
    std::vector<std::size_t> expected(delays.size());
    std::iota(expected.begin(), expected.end(), 0u);
    EXPECT_EQ(order, expected) << threads;
    for (int w : workers) EXPECT_TRUE(w >= 0 && w < threads);
  }
}

// The pool holds only a window of results: a point is not begun until it
// lies within `window` of the next one to be handed on, however slow the
// handing on is, so that memory does not grow with the points.
TEST(BatchSweep, NoMorePointsThanTheWindowAreHeldAtOnce) {
  for (const auto& [threads, window] : {std::pair{8, std::size_t{0}}, std::pair{4, std::size_t{32}}}) {
    const std::size_t allowed = std::max(window, 2 * static_cast<std::size_t>(threads));
    std::mutex mutex;
    std::size_t begun = 0, emitted = 0, most = 0;
    RunInOrder<int>(
        500, threads,
        [&](std::size_t, int) {
          std::lock_guard<std::mutex> lock(mutex);
          ++begun;
          most = std::max(most, begun - emitted);
          return 0;
        },
        [&](std::size_t, int&) {
          std::this_thread::sleep_for(std::chrono::microseconds(200));  // a slow writer
          std::lock_guard<std::mutex> lock(mutex);
          ++emitted;
        },
        {}, window);
    EXPECT_EQ(emitted, 500u);
    EXPECT_LE(most, allowed) << threads;
    EXPECT_GT(most, 1u) << threads;  // the threads do run ahead
  }
}

TEST(BatchSweep, AFailingPointStopsThePoolAndItsErrorComesBack) {
  std::vector<std::size_t> emitted;
  EXPECT_THROW(RunInOrder<int>(
                   50, 4,
                   [](std::size_t i, int) -> int {
                     if (i == 5) throw std::runtime_error("point 5");
                     return 0;
                   },
                   [&](std::size_t i, int&) { emitted.push_back(i); }),
               std::runtime_error);
  for (std::size_t i : emitted) EXPECT_LT(i, 5u);
}

TEST(BatchSweep, ThreadsAreNeverMoreThanThePointsNorAFewACore) {
  EXPECT_EQ(ThreadCount(8, 3), 3);
  EXPECT_EQ(ThreadCount(30000, 1000000), kThreadsPerCore * Cores());
  EXPECT_EQ(ThreadCount(0, 1000000), Cores());
  EXPECT_EQ(ThreadCount(2, 100), 2);
  EXPECT_GE(ThreadCount(0, 100), 1);
  EXPECT_EQ(ThreadCount(4, 0), 1);
}

}  // namespace
}  // namespace kov::batch
