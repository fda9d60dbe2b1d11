#include "platform/terminal_graphics.h"

#include <poll.h>
#include <sixel.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace kov {
namespace {

// How long the terminal has to answer the device-attributes query; a terminal
// that does not answer at all costs the program this much at start-up.
constexpr int kAnswerMilliseconds = 400;

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the picture is lost, the program goes on
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void WriteAll(int fd, const std::string& text) { WriteAll(fd, text.data(), text.size()); }

// True when the primary device attributes answer ESC [ ? a ; b ; ... c lists
// attribute 4 (sixel graphics).
bool AnswerListsSixel(const std::string& answer) {
  const std::size_t start = answer.find("\x1b[?");
  if (start == std::string::npos) return false;
  int value = -1;
  for (std::size_t i = start + 3; i < answer.size(); ++i) {
    const char c = answer[i];
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
    } else {
      if (value == 4) return true;
      if (c != ';') return false;
      value = -1;
    }
  }
  return false;
}

int WriteSixel(char* data, int size, void* priv) {
  WriteAll(*static_cast<int*>(priv), data, static_cast<std::size_t>(size));
  return 0;
}

void PresentSixel(const Framebuffer& frame, int outputFd) {
  // Two palette entries, black and white; every pixel row is sent twice so
  // that the 640 x 200 picture keeps the shape it had on the CGA screen.
  constexpr int kRows = 2 * Framebuffer::kHeight;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(Framebuffer::kWidth) * kRows);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < Framebuffer::kWidth; ++x) {
      pixels[static_cast<std::size_t>(y * Framebuffer::kWidth + x)] = frame.Get(x, y / 2) ? 1 : 0;
    }
  }
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  int fd = outputFd;
  if (SIXEL_FAILED(sixel_output_new(&output, WriteSixel, &fd, nullptr))) return;
  if (SIXEL_SUCCEEDED(sixel_dither_new(&dither, 2, nullptr))) {
    unsigned char palette[6] = {0, 0, 0, 255, 255, 255};
    sixel_dither_set_palette(dither, palette);
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    WriteAll(outputFd, "\x1b[H");
    sixel_encode(pixels.data(), Framebuffer::kWidth, kRows, 1, dither, output);
    sixel_dither_unref(dither);
  }
  sixel_output_unref(output);
}

// Braille cells: 2 x 4 dots each, spread over the whole terminal. A dot is set
// when any pixel of the part of the picture it stands for is set, so that thin
// lines survive the reduction.
void PresentBraille(const Framebuffer& frame, int termRows, int termColumns, int outputFd) {
  if (termRows < 1 || termColumns < 1) return;
  const int dotsWide = 2 * termColumns;
  const int dotsHigh = 4 * termRows;
  auto span = [](int dot, int dots, int pixels, int& first, int& last) {
    first = dot * pixels / dots;
    last = (dot + 1) * pixels / dots - 1;
    if (last < first) last = first;
  };
  // Dot bits of a braille cell (Unicode U+2800 block), by column and row.
  static constexpr unsigned kDotBit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  std::string out;
  out.reserve(static_cast<std::size_t>(termRows) * (static_cast<std::size_t>(termColumns) * 3 + 12));
  for (int row = 0; row < termRows; ++row) {
    out += "\x1b[" + std::to_string(row + 1) + ";1H";
    for (int column = 0; column < termColumns; ++column) {
      unsigned bits = 0;
      for (int dc = 0; dc < 2; ++dc) {
        int x0 = 0, x1 = 0;
        span(2 * column + dc, dotsWide, Framebuffer::kWidth, x0, x1);
        for (int dr = 0; dr < 4; ++dr) {
          int y0 = 0, y1 = 0;
          span(4 * row + dr, dotsHigh, Framebuffer::kHeight, y0, y1);
          bool set = false;
          for (int y = y0; y <= y1 && !set; ++y) {
            for (int x = x0; x <= x1 && !set; ++x) set = frame.Get(x, y);
          }
          if (set) bits |= kDotBit[dc][dr];
        }
      }
      const unsigned code = 0x2800u + bits;  // three bytes of UTF-8
      out += static_cast<char>(0xE0u | (code >> 12));
      out += static_cast<char>(0x80u | ((code >> 6) & 0x3Fu));
      out += static_cast<char>(0x80u | (code & 0x3Fu));
    }
  }
  WriteAll(outputFd, out);
}

}  // namespace

bool DetectSixel(int inputFd, int outputFd) {
  if (!isatty(inputFd) || !isatty(outputFd)) return false;
  termios saved{};
  if (tcgetattr(inputFd, &saved) != 0) return false;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(inputFd, TCSANOW, &raw) != 0) return false;
  WriteAll(outputFd, "\x1b[c");
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMilliseconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wait{inputFd, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[64];
    const ssize_t got = read(inputFd, buffer, sizeof buffer);
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
    const std::size_t start = answer.find("\x1b[?");
    if (start != std::string::npos && answer.find('c', start) != std::string::npos) break;
  }
  tcsetattr(inputFd, TCSANOW, &saved);
  return AnswerListsSixel(answer);
}

void PresentFrame(const Framebuffer& frame, bool sixel, int termRows, int termColumns, int outputFd) {
  if (sixel) {
    PresentSixel(frame, outputFd);
  } else {
    PresentBraille(frame, termRows, termColumns, outputFd);
  }
}

}  // namespace kov
