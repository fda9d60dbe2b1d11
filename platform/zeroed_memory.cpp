/*
 * Takes memory from one of two sources by size and records which in mapped_, so that Release,
 * shared by the destructor and move assignment, returns it the same way.
 */
#include "platform/zeroed_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace kov {
namespace {

// Blocks from this size on are mapped; below it the heap serves them faster.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

}  // namespace

ZeroedBlock::ZeroedBlock(std::size_t bytes) : bytes_(bytes) {
  // Data() stays null for an empty block, and Release then has nothing to free.
  if (bytes == 0) return;
  if (bytes >= kMappedFrom) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    if (p == MAP_FAILED) throw std::bad_alloc();
    data_ = p;
    mapped_ = true;
    return;
  }
  data_ = std::calloc(bytes, 1);
  if (data_ == nullptr) throw std::bad_alloc();
}

ZeroedBlock::~ZeroedBlock() { Release(); }

// The source is left null and empty, so its destructor frees nothing.
ZeroedBlock::ZeroedBlock(ZeroedBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

ZeroedBlock& ZeroedBlock::operator=(ZeroedBlock&& other) noexcept {
  // Without this test a self-move would free the block it should keep.
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void ZeroedBlock::Release() noexcept {
  if (data_ == nullptr) return;
  if (mapped_) {
    // munmap needs the mapped length, so bytes_ is cleared only afterwards.
    munmap(data_, bytes_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  bytes_ = 0;
  mapped_ = false;
}

}  // namespace kov
