#pragma once
// What every fuzz target of the readers shares: stopping with the finding
// and the input that produced it, and the finiteness test of a real.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/real.h"

namespace kov::fuzz {

[[noreturn]] inline void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s\n--- input (%zu bytes) ---\n%.*s\n", what, text.size(), static_cast<int>(text.size()),
               text.data());
  std::abort();
}

inline bool Finite(Real x) { return std::isfinite(ToDouble(x)); }

}  // namespace kov::fuzz
