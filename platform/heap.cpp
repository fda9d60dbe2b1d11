/*
 * Memory figures come from the system and are then capped by the process's address-space limit,
 * while two pure functions turn a byte figure into a pulse count. Internally -1 marks an unknown
 * figure; both public queries return 0 for it. No state is kept, so each query reads the system
 * afresh.
 */
#include "platform/heap.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kov {

namespace {

// The memory the system could give now (MemAvailable, else the free
// physical pages), bytes; -1 unknown.
long long SystemAvailableBytes() {
  long long available = -1;
  if (std::FILE* f = std::fopen("/proc/meminfo", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      long long kb = 0;
      if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) {
        available = kb * 1024;
        break;
      }
    }
    std::fclose(f);
  }
  if (available < 0) {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) available = static_cast<long long>(pages) * size;
  }
  return available;
}

}  // namespace

long long FreeHeapBytes() {
  long long available = SystemAvailableBytes();
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const auto cap = static_cast<long long>(limit.rlim_cur);
    if (available < 0 || cap < available) available = cap;
  }
  return available < 0 ? 0 : available;
}

namespace {

// The address space this process maps now (VmSize), bytes; -1 unknown.
long long MappedBytes() {
  long long kb = -1;
  if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "VmSize: %lld kB", &kb) == 1) break;
    }
    std::fclose(f);
  }
  return kb < 0 ? -1 : kb * 1024;
}

}  // namespace

long long AvailableBytes() {
  long long available = SystemAvailableBytes();
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const long long mapped = MappedBytes();
    // An unknown VmSize counts as nothing mapped. When more is mapped than the limit allows, the
    // remainder is negative, replaces the machine's figure and ends up as 0 in the return.
    const long long left = static_cast<long long>(limit.rlim_cur) - (mapped > 0 ? mapped : 0);
    if (available < 0 || left < available) available = left;
  }
  return available < 0 ? 0 : available;
}

int TablePulsesFor(long long freeBytes) {
  constexpr long long kBytesPerPulse = 4096;
  constexpr long long kLargest = 1 << 30;
  const long long pulses = (freeBytes > 0 ? freeBytes : 0) / kBytesPerPulse;
  // The upper bound keeps the cast within int. Up to 655360 bytes (160 * 4096) the floor of 160
  // applies; 8 GiB gives 2097152.
  return static_cast<int>(pulses < 160 ? 160 : pulses > kLargest ? kLargest : pulses);
}

int MaxPulsesFor(long long freeBytes) {
  constexpr long long kLargest = std::numeric_limits<std::int32_t>::max();
  const auto bytes = static_cast<std::int32_t>(freeBytes > kLargest ? kLargest : freeBytes);
  // 417160 bytes is the first figure to reach 160, as 412160 / 2576 = 160. There is no lower
  // bound: 0 bytes gives -5000 / 2576, truncated to -1.
  const std::int32_t pulses = (bytes - 5000) / 2576;
  return pulses > 160 ? 160 : static_cast<int>(pulses);
}

}  // namespace kov
