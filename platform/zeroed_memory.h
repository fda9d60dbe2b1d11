#pragma once
// A block of memory that starts as zero bytes, for the large tables of a
// problem (the impedance matrix). A large block is mapped from the system
// directly: its pages are zero until written, are first touched by whichever
// thread writes them, and go back to the system when the block is freed. (No
// large pages are asked for: where the system compacts memory to find them,
// a page fault can wait for it, measured a tenth of a 640-pulse solve.) A
// small block comes from the heap.

#include <cstddef>

namespace kov {

class ZeroedBlock {
 public:
  ZeroedBlock() = default;
  // Throws std::bad_alloc when the system refuses the memory.
  explicit ZeroedBlock(std::size_t bytes);
  ~ZeroedBlock();
  ZeroedBlock(ZeroedBlock&& other) noexcept;
  ZeroedBlock& operator=(ZeroedBlock&& other) noexcept;
  ZeroedBlock(const ZeroedBlock&) = delete;
  ZeroedBlock& operator=(const ZeroedBlock&) = delete;

  void* Data() const { return data_; }
  std::size_t Size() const { return bytes_; }

 private:
  void Release() noexcept;
  void* data_ = nullptr;
  std::size_t bytes_ = 0;
  bool mapped_ = false;
};

}  // namespace kov
