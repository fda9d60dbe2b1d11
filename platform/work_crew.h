#pragma once
// A fixed crew of threads that runs the numbered tasks of one job at a time:
// Run(count, task) calls task(i) once for every i in [0, count), on the
// calling thread and the crew's helpers, and returns when all are done. Which
// thread runs which task is not fixed, so a task must write only what no
// other task of the job reads or writes: then the results cannot depend on
// the number of threads. A crew of one thread starts no helper and runs every
// task on the caller, in order. Run is called from one thread at a time.

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

namespace kov {

class WorkCrew {
 public:
  // threads >= 1: the caller and threads - 1 helpers.
  explicit WorkCrew(int threads);
  ~WorkCrew();
  WorkCrew(const WorkCrew&) = delete;
  WorkCrew& operator=(const WorkCrew&) = delete;

  int Threads() const { return static_cast<int>(helpers_.size()) + 1; }

  template <class Task>
  void Run(int count, Task&& task) {
    if (count <= 0) return;
    if (helpers_.empty() || count == 1) {
      for (int i = 0; i < count; ++i) task(i);
      return;
    }
    using Stored = std::remove_reference_t<Task>;
    RunShared(count, [](void* context, int i) { (*static_cast<Stored*>(context))(i); }, const_cast<void*>(static_cast<const void*>(&task)));
  }

 private:
  using Call = void (*)(void* context, int i);
  void RunShared(int count, Call call, void* context);
  void Help();
  void TakeTasks();

  std::vector<std::thread> helpers_;
  // The job: set before `job_` is raised, read by the helpers after.
  Call call_ = nullptr;
  void* context_ = nullptr;
  int count_ = 0;
  std::atomic<int> next_{0};
  std::atomic<unsigned> job_{0};      // raised once for every job; waited on
  std::atomic<int> busy_{0};          // helpers still at the present job
  std::atomic<bool> stopping_{false};
};

// The processor count the system reports (at least 1).
int ProcessorCount();

}  // namespace kov
