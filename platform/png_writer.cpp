/*
 * Encodes the framebuffer through libpng as 8-bit greyscale, filling one reused row buffer per
 * output row.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace kov {

bool WritePng(const Framebuffer& frame, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    return false;
  }
  constexpr int kRows = 2 * Framebuffer::kHeight;
  std::vector<png_byte> row(Framebuffer::kWidth);
  // An error in a later libpng call jumps back here, so one place releases the file and both
  // structs. The row buffer is built before this point, so the jump skips no destructor.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, Framebuffer::kWidth, kRows, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < Framebuffer::kWidth; ++x) {
      row[static_cast<std::size_t>(x)] = frame.Get(x, y / 2) ? 255 : 0;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the file only now, so a failed close counts as a failed write.
  return std::fclose(file) == 0;
}

}  // namespace kov
