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

  // task(i), or task(i, worker) with worker 0 for the calling thread and
  // 1 .. Threads() - 1 for the helpers (so that each may keep scratch space
  // of its own).
  template <class Task>
  void Run(int count, Task&& task) {
    if (count <= 0) return;
    using Stored = std::remove_reference_t<Task>;
    if (helpers_.empty() || count == 1) {
      for (int i = 0; i < count; ++i) Invoke(task, i, 0);
      return;
    }
    RunShared(
        count, [](void* context, int i, int worker) { Invoke(*static_cast<Stored*>(context), i, worker); },
        const_cast<void*>(static_cast<const void*>(&task)));
  }

 private:
  template <class Task>
  static void Invoke(Task& task, int i, int worker) {
    if constexpr (std::is_invocable_v<Task&, int, int>) {
      task(i, worker);
    } else {
      task(i);
    }
  }
  using Call = void (*)(void* context, int i, int worker);
  void RunShared(int count, Call call, void* context);
  void Help(int worker);
  void TakeTasks(int worker);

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
