// The factorisation alone against LAPACK's zgetrf in Debian's OpenBLAS, on
// the same matrix, on one thread and on all: the smallest and the median time
// of several runs, taken in turn (ours, then OpenBLAS, then ours again ...),
// with the load of the machine beside them. Each run follows a rest of
// 0.4 s, so that the idle threads of one side do not compete with the other.
//
// Why our own factorisation stands in for the library's: the program's
// results must be the same to the last bit as those of the written
// elimination, at every thread count and on every processor. zgetrf forms
// the same factors in another order of operations (sums of products
// subtracted at once, blocked by its own rules, fused multiply-adds where the
// processor has them, a thread split that depends on the machine), so its
// factors differ in the last bits from one build, processor or thread count
// to the next. The blocked factorisation keeps every element's updates in the
// written order and rounding, and is measured here against the library to
// show what that costs.
//
// usage: factor_openblas [--runs R] [--threads T] N...
//   N           matrix orders (default 640 1280 2560)
//   --runs R    runs of each (default 5)
//   --threads T threads of the "all" figures (default: every processor)
// Run it pinned (taskset -c C) for the one-thread figures to mean one core.

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/matrix_view.h"
#include "platform/progress.h"
#include "platform/work_crew.h"
#include "solver/blocked_factor.h"

extern "C" {
void zgetrf_(const int* m, const int* n, std::complex<double>* a, const int* lda, int* ipiv, int* info);
void openblas_set_num_threads(int threads);
char* openblas_get_corename(void);
}

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

std::string Load() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

struct Figures {
  std::vector<double> times;
  double Smallest() const { return *std::min_element(times.begin(), times.end()); }
  double Median() const {
    std::vector<double> t = times;
    std::sort(t.begin(), t.end());
    return t.size() % 2 == 1 ? t[t.size() / 2] : 0.5 * (t[t.size() / 2 - 1] + t[t.size() / 2]);
  }
};

// A matrix of the same magnitudes as an impedance matrix's (a strong
// diagonal, a slowly falling rest) with interchanges in every panel.
std::vector<std::complex<double>> MakeMatrix(int n) {
  std::mt19937_64 random(20261224u + static_cast<unsigned>(n));
  std::uniform_real_distribution<double> value(-1, 1);
  std::vector<std::complex<double>> a(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      a[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)] = {value(random),
                                                                                                    value(random)};
  return a;
}

// Ours on rows of stride n + 4 (column 0 unused, rows 64-byte apart).
double TimeOurs(const std::vector<std::complex<double>>& source, int n, kov::WorkCrew& crew) {
  const std::ptrdiff_t stride = n + 4;
  std::vector<kov::Complex> storage(static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(stride));
  kov::MatrixView view{storage.data(), stride};
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const std::complex<double> z =
          source[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j - 1)];
      view(i, j) = {z.real(), z.imag()};
    }
  std::vector<int> pivot(static_cast<std::size_t>(n) + 1);
  kov::SilentProgress progress;
  kov::FactorSettings settings;
  settings.crew = &crew;
  const Clock::time_point start = Clock::now();
  const double status = kov::FactorBlocked(view, n, pivot.data(), progress, settings);
  const double t = Seconds(start);
  if (status != 1.0) std::fprintf(stderr, "factor_openblas: our factorisation met a zero pivot\n");
  return t;
}

// zgetrf on the same matrix, stored by columns as LAPACK takes it.
double TimeOpenBlas(const std::vector<std::complex<double>>& source, int n, int threads) {
  std::vector<std::complex<double>> a(source.size());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      a[static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)] =
          source[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)];
  std::vector<int> pivot(static_cast<std::size_t>(n));
  openblas_set_num_threads(threads);
  int info = 0;
  const Clock::time_point start = Clock::now();
  zgetrf_(&n, &n, a.data(), &n, pivot.data(), &info);
  const double t = Seconds(start);
  if (info != 0) std::fprintf(stderr, "factor_openblas: zgetrf info %d\n", info);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  int threads = kov::ProcessorCount();
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = std::max(1, std::atoi(argv[++i]));
    } else {
      sizes.push_back(std::atoi(argv[i]));
    }
  }
  if (sizes.empty()) sizes = {640, 1280, 2560};
  std::printf("kernels %s, OpenBLAS core %s, %d runs each, load before: %s\n", kov::lu::ChosenFactorKernels().name,
              openblas_get_corename(), runs, Load().c_str());
  std::printf("%6s %7s  %21s  %21s  %14s\n", "n", "threads", "ours s (min, median)", "OpenBLAS s (min, med)",
              "ours/OpenBLAS");
  kov::WorkCrew one(1), all(threads);
  for (const int n : sizes) {
    const std::vector<std::complex<double>> a = MakeMatrix(n);
    std::vector<int> counts{1};
    if (threads > 1) counts.push_back(threads);
    for (const int t : counts) {
      kov::WorkCrew& crew = t == 1 ? one : all;
      Figures ours, theirs;
      for (int r = 0; r < runs; ++r) {
        // A rest before each run: the threads of the other side stop
        // spinning for work (OpenBLAS's after some 0.1 s) and leave the
        // cores.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ours.times.push_back(TimeOurs(a, n, crew));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        theirs.times.push_back(TimeOpenBlas(a, n, t));
      }
      const double flops = 8.0 * n * static_cast<double>(n) * n / 3.0;
      std::printf("%6d %7d  %9.4f %9.4f  %9.4f %9.4f   %.2f (median %.2f)   %.1f / %.1f Gflop/s\n", n, t,
                  ours.Smallest(), ours.Median(), theirs.Smallest(), theirs.Median(),
                  theirs.Smallest() / ours.Smallest(), theirs.Median() / ours.Median(), flops / ours.Smallest() * 1e-9,
                  flops / theirs.Smallest() * 1e-9);
      std::fflush(stdout);
    }
  }
  std::printf("load after: %s\n", Load().c_str());
  return 0;
}
