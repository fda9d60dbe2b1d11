// The time per sweep point of kovalen-batch's pool on 1, 2, 4, 8 and all
// cores, inside one process (no start-up or output in the figures): a
// 101-point sweep of the 160-pulse straight wire of bench_structures.h,
// each point filled, factored and solved on its thread's own copy of the
// problem. Prints one line per job count, best of five runs.

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "batch/engine.h"
#include "batch/sweep.h"
#include "bench_structures.h"

int main() {
  using namespace kov;
  using namespace kov::batch;
  auto base = bench::NewState();
  bench::StraightWire(*base);
  const std::vector<double> frequencies = SweepFrequencies({250, 350, 101});
  const int cores = ThreadCount(0, 1000);
  std::set<int> counts = {1, 2, 4, 8, cores};
  double one = 0;
  std::printf("%d pulses, %zu points\n%5s %14s %9s %7s\n", base->pulseCount, frequencies.size(), "jobs", "per point ms",
              "speed-up", "target");
  for (int jobs : counts) {
    if (jobs > cores) continue;
    std::vector<Worker> workers(static_cast<std::size_t>(jobs));
    for (Worker& w : workers) *w.state = *base;
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
      const auto start = std::chrono::steady_clock::now();
      RunInOrder<PointResult>(
          frequencies.size(), jobs,
          [&](std::size_t i, int worker) {
            return SolvePoint(*base, workers[static_cast<std::size_t>(worker)], frequencies[i], PointRequest{});
          },
          [](std::size_t, PointResult& r) {
            if (!r.error.empty()) std::printf("failed: %s\n", r.error.c_str());
          });
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      if (took.count() < best) best = took.count();
    }
    const double perPoint = best / static_cast<double>(frequencies.size());
    if (jobs == 1) one = perPoint;
    std::printf("%5d %14.3f %9.2f %7.2f\n", jobs, 1000 * perPoint, one / perPoint, 0.7 * jobs);
  }
  return 0;
}
