#pragma once
// Writing a whole buffer to a descriptor, for the terminal's own bytes. Only
// write is called, so signal handlers may use it as well.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace kov {

// Writes `size` bytes at `data` to `fd`, again after an interrupted call and
// on after a partial one; stops at the first failure (the output is lost, the
// program goes on).
inline void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}
inline void WriteAll(int fd, std::string_view text) { WriteAll(fd, text.data(), text.size()); }

}  // namespace kov
