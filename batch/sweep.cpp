#include "batch/sweep.h"

#include <sched.h>

namespace kov::batch {

std::vector<double> SweepFrequencies(const SweepRange& range) {
  std::vector<double> frequencies;
  if (range.count < 1) return frequencies;
  frequencies.reserve(static_cast<std::size_t>(range.count));
  if (range.count == 1) {
    frequencies.push_back(range.start);
    return frequencies;
  }
  const double span = range.stop - range.start;
  const double intervals = range.count - 1;
  for (int i = 0; i < range.count; ++i) frequencies.push_back(range.start + i * span / intervals);
  return frequencies;
}

std::vector<std::size_t> ShardPoints(std::size_t count, int shardIndex, int shardCount) {
  std::vector<std::size_t> points;
  const auto n = static_cast<std::size_t>(shardCount);
  for (std::size_t i = static_cast<std::size_t>(shardIndex - 1); i < count; i += n) points.push_back(i);
  return points;
}

int ThreadCount(int jobs, std::size_t points) {
  int threads = jobs;
  if (threads < 1) {
    // The cores this process may run on (taskset and cgroup cpusets count).
    cpu_set_t set;
    CPU_ZERO(&set);
    threads = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                          : static_cast<int>(std::thread::hardware_concurrency());
  }
  if (threads < 1) threads = 1;
  if (points < static_cast<std::size_t>(threads)) threads = static_cast<int>(std::max<std::size_t>(points, 1));
  return threads;
}

}  // namespace kov::batch
