#pragma once
// A fixed array indexed from 1 to N, so that the program's index arithmetic
// (the centre point p + 2w - 1 of pulse p on wire w, say) needs no shift by
// one. Element 0 exists in storage but
// is never part of the problem. Checked builds (KOVALEN_CHECKED) stop at an
// index outside 0..N, after giving the terminal back so that the message
// stays readable.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/emergency.h"

namespace kov {

#if defined(KOVALEN_CHECKED)
[[noreturn]] inline void IndexOutOfRange(long index, long size) {
  EmergencyCleanup();
  std::fprintf(stderr, "index %ld outside 1..%ld\n", index, size);
  std::abort();
}
#define KOV_CHECK_INDEX(i, n)                                   \
  do {                                                          \
    if ((i) < 0 || (i) > (n)) ::kov::IndexOutOfRange((i), (n)); \
  } while (0)
#else
#define KOV_CHECK_INDEX(i, n) ((void)0)
#endif

template <class T, int N>
class Array1 {
 public:
  static constexpr int kSize = N;
  T& operator[](int i) {
    KOV_CHECK_INDEX(i, N);
    return data_[static_cast<std::size_t>(i)];
  }
  const T& operator[](int i) const {
    KOV_CHECK_INDEX(i, N);
    return data_[static_cast<std::size_t>(i)];
  }
  void Fill(const T& value) { data_.fill(value); }
  bool operator==(const Array1&) const = default;

 private:
  std::array<T, N + 1> data_{};
};

// A table indexed from 1 to its capacity like Array1, the capacity chosen at
// run time: the problem's tables hold the interactive programs' fixed
// number of entries, and as many as a larger problem needs in kovalen-batch.
// Resize keeps the entries that still fit; new ones are T{}.
template <class T>
class Table1 {
 public:
  Table1() = default;
  explicit Table1(int capacity) : data_(static_cast<std::size_t>(capacity) + 1) {}
  int Capacity() const { return data_.empty() ? 0 : static_cast<int>(data_.size()) - 1; }
  void Resize(int capacity) { data_.resize(static_cast<std::size_t>(capacity) + 1); }
  T& operator[](int i) {
    KOV_CHECK_INDEX(i, Capacity());
    return data_[static_cast<std::size_t>(i)];
  }
  const T& operator[](int i) const {
    KOV_CHECK_INDEX(i, Capacity());
    return data_[static_cast<std::size_t>(i)];
  }
  void Fill(const T& value) { data_.assign(data_.size(), value); }
  bool operator==(const Table1&) const = default;

 private:
  std::vector<T> data_;
};

}  // namespace kov
