// Writes the 3-D view's page of a synthetic model, for the page's size and
// load time (bench/view_load.py): WIRES wires of SEGMENTS segments and a
// pattern grid of ZENITHS x AZIMUTHS directions at POINTS frequencies.
// usage: view_page OUT.html [WIRES SEGMENTS ZENITHS AZIMUTHS [POINTS]]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "batch/view_page.h"
#include "files/staged_file.h"
#include "tests/batch/view_synthetic.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: view_page OUT.html [WIRES SEGMENTS ZENITHS AZIMUTHS [POINTS]]\n");
    return 2;
  }
  auto number = [&](int i, int otherwise) { return argc > i ? std::atoi(argv[i]) : otherwise; };
  const kov::batch::ViewModel model = kov::batch::test::SyntheticView(number(2, 20), number(3, 101), number(4, 181),
                                                                      number(5, 361), number(6, 1));
  kov::batch::ViewLibraries libraries;
  const std::string error = kov::batch::ReadViewLibraries(kov::batch::kThreeDirectory, libraries);
  if (!error.empty()) {
    std::fprintf(stderr, "view_page: %s\n", error.c_str());
    return 1;
  }
  const std::string page = kov::batch::ViewPageText(model, libraries);
  const std::string why = kov::StoreFile(argv[1], page);
  if (!why.empty()) {
    std::fprintf(stderr, "view_page: %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  std::printf("%d pulses, %zu x %zu directions, %zu points: %zu bytes\n", model.pulseCount,
              model.points.front().zenith.size(), model.points.front().azimuth.size(), model.points.size(),
              page.size());
  return 0;
}
