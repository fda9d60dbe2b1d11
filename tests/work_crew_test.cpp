// The work crew: every task of a job runs exactly once, and all have run when
// Run returns, job after job, with one thread and with several.

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/work_crew.h"

namespace kov {
namespace {

TEST(WorkCrew, RunsEveryTaskOnceAndWaitsForAll) {
  for (const int threads : {1, 2, 5}) {
    WorkCrew crew(threads);
    EXPECT_EQ(crew.Threads(), threads);
    for (const int count : {0, 1, 3, 1000}) {
      for (int job = 0; job < 20; ++job) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        crew.Run(count, [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); });
        int wrong = 0;
        for (const std::atomic<int>& r : runs) wrong += r.load() != 1 ? 1 : 0;
        ASSERT_EQ(wrong, 0) << threads << " threads, " << count << " tasks, job " << job;
      }
    }
  }
}

TEST(WorkCrew, OneThreadRunsTheTasksInOrderOnTheCaller) {
  WorkCrew crew(1);
  std::vector<int> order;
  crew.Run(5, [&](int i) { order.push_back(i); });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace kov
