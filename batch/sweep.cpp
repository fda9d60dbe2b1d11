/*
 * Turns a range into frequencies, shares the points out among shards and settles how many threads
 * solve them. No state is kept between calls, so a point can be computed alone and in any order.
 */
#include "batch/sweep.h"

#include <sched.h>

#include <cmath>

namespace kov::batch {

double SweepFrequency(const SweepRange& range, std::size_t i) {
  if (range.count <= 1) return range.start;
  const double span = range.stop - range.start;
  const double intervals = range.count - 1;
  const double along = static_cast<double>(i) * span;
  // For 290:310:21 and i = 10 this is 290 + 200 / 20, exactly 300.
  if (std::isfinite(along)) return range.start + along / intervals;
  if (i + 1 >= static_cast<std::size_t>(range.count)) return range.stop;
  return range.start + span * (static_cast<double>(i) / intervals);
}

std::vector<double> SweepFrequencies(const SweepRange& range) {
  std::vector<double> frequencies;
  for (std::size_t i = 0; range.count > 0 && i < static_cast<std::size_t>(range.count); ++i) {
    frequencies.push_back(SweepFrequency(range, i));
  }
  return frequencies;
}

std::size_t ShardSize(std::size_t count, int shardIndex, int shardCount) {
  const auto first = static_cast<std::size_t>(shardIndex - 1);
  // Past this return the unsigned subtraction cannot wrap. Shard 2 of 3 over 10 points gets (10 -
  // 1 - 1) / 3 + 1 = 3 of them: 1, 4 and 7.
  if (first >= count) return 0;
  return (count - first - 1) / static_cast<std::size_t>(shardCount) + 1;
}

std::vector<std::size_t> ShardPoints(std::size_t count, int shardIndex, int shardCount) {
  std::vector<std::size_t> points;
  for (std::size_t j = 0; j < ShardSize(count, shardIndex, shardCount); ++j) {
    points.push_back(ShardPoint(j, shardIndex, shardCount));
  }
  return points;
}

int Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                                : static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may answer 0 when it cannot tell.
  return cores < 1 ? 1 : cores;
}

int ThreadCount(int jobs, std::size_t points) {
  const int cores = Cores();
  int threads = jobs < 1 ? cores : std::min(jobs, kThreadsPerCore * cores);
  if (points < static_cast<std::size_t>(threads)) threads = static_cast<int>(std::max<std::size_t>(points, 1));
  return threads;
}

}  // namespace kov::batch
