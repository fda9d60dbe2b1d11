#pragma once
// A square complex matrix seen as rows of Complex a fixed stride apart, rows
// and columns numbered from 1 like every array of the program: element (i, j)
// is origin[(i - 1) * stride + j], so a row's entry 0 exists in storage and is
// never used. The impedance matrix of the problem state is one such matrix;
// tests and benchmarks build others of any size.

#include <cstddef>

#include "platform/complex.h"

namespace kov {

struct MatrixView {
  Complex* origin = nullptr;  // entry 0 of row 1
  std::ptrdiff_t stride = 0;  // Complex entries from one row to the next

  Complex* Row(int i) const { return origin + (i - 1) * stride; }
  Complex& operator()(int i, int j) const { return Row(i)[j]; }
};

}  // namespace kov
