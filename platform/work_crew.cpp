#include "platform/work_crew.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace kov {
namespace {

// A short pause inside a spin loop.
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

// A helper spins this many rounds for the next job before it sleeps: the
// factorisation starts jobs a few microseconds apart, and a sleeping thread
// takes far longer than that to wake.
constexpr int kSpinRounds = 4000;

}  // namespace

WorkCrew::WorkCrew(int threads) {
  for (int i = 1; i < threads; ++i) helpers_.emplace_back([this, i] { Help(i); });
}

WorkCrew::~WorkCrew() {
  stopping_.store(true);
  job_.fetch_add(1);
  job_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void WorkCrew::TakeTasks(int worker) {
  for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) call_(context_, i, worker);
}

void WorkCrew::RunShared(int count, Call call, void* context) {
  call_ = call;
  context_ = context;
  count_ = count;
  next_.store(0);
  busy_.store(static_cast<int>(helpers_.size()));
  job_.fetch_add(1);  // publishes the job (sequentially consistent)
  job_.notify_all();
  TakeTasks(0);
  // Every helper leaves the job before the context goes out of scope.
  for (int round = 0; busy_.load() != 0; ++round) {
    if (round < kSpinRounds) {
      Pause();
    } else {
      std::this_thread::yield();
    }
  }
}

void WorkCrew::Help(int worker) {
  unsigned seen = 0;
  for (;;) {
    unsigned now = job_.load();
    for (int round = 0; now == seen && round < kSpinRounds; ++round) {
      Pause();
      now = job_.load();
    }
    if (now == seen) {
      job_.wait(seen);
      now = job_.load();
    }
    seen = now;
    if (stopping_.load()) return;
    TakeTasks(worker);
    busy_.fetch_sub(1);
  }
}

int ProcessorCount() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

}  // namespace kov
