#pragma once
// A fixed crew of threads that runs the numbered tasks of one job at a time:
// Run(count, task) calls task(i) once for every i in [0, count), on the
// calling thread and the crew's helpers, and returns when all are done. Which
// thread runs which task is not fixed, so a task must write only what no
// other task of the job reads or writes: then the results cannot depend on
// the number of threads. A crew of one thread starts no helper and runs every
// task on the caller, in order. Run is called from one thread at a time, and
// returns when every task is done; a helper that the system has not yet
// given a processor holds up no job in which it took no task.

#include <atomic>
#include <cstdint>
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
  // The present job in one word, so that a thread takes a task only of the
  // job it read: its number (16 bits), its task count and its next task (24
  // bits each). A task is taken by raising the next task in that word.
  std::atomic<std::uint64_t> tasks_{0};
  std::atomic<int> done_{0};      // tasks of the present job finished
  std::atomic<unsigned> job_{0};  // raised once for every job; the helpers wait on it
  std::atomic<bool> stopping_{false};
  // The job's, written before its word is published; read only by a thread
  // that has taken one of its tasks, which the caller waits for, so they do
  // not change under it.
  Call call_ = nullptr;
  void* context_ = nullptr;
  unsigned number_ = 0;
};

// The processor count the system reports (at least 1).
int ProcessorCount();

}  // namespace kov
