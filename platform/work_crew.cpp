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

namespace {

constexpr std::uint64_t kField = (std::uint64_t{1} << 24) - 1;

}  // namespace

void WorkCrew::TakeTasks(int worker) {
  std::uint64_t word = tasks_.load(std::memory_order_acquire);
  for (;;) {
    const std::uint64_t next = word & kField;
    const std::uint64_t count = (word >> 24) & kField;
    if (next >= count) return;
    if (!tasks_.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
    call_(context_, static_cast<int>(next), worker);
    done_.fetch_add(1, std::memory_order_release);
    word = tasks_.load(std::memory_order_acquire);
  }
}

void WorkCrew::RunShared(int count, Call call, void* context) {
  call_ = call;
  context_ = context;
  done_.store(0, std::memory_order_relaxed);
  number_ = (number_ + 1) & 0xffff;
  tasks_.store((static_cast<std::uint64_t>(number_) << 48) | (static_cast<std::uint64_t>(count) << 24),
               std::memory_order_release);
  job_.fetch_add(1);
  job_.notify_all();
  TakeTasks(0);
  // The tasks the helpers took are finished before the context goes out of
  // scope.
  for (int round = 0; done_.load(std::memory_order_acquire) < count; ++round) {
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
  }
}

int ProcessorCount() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

}  // namespace kov
