#pragma once
// The whole batch run for one command line: options, data files, solves,
// output; returns the exit code.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kov::batch {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a data file that cannot be read, a problem that cannot be solved
inline constexpr int kExitUsage = 2;

// Runs kovalen-batch with `arguments` (the program name left out), writing
// the results to `out` (unless --out) and the messages to `err`.
int RunBatch(const std::vector<std::string_view>& arguments, std::FILE* out, std::FILE* err);

// "kovalen-batch (KOVALEN) VERSION" and a line end.
std::string VersionText();

}  // namespace kov::batch
