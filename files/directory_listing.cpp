#include "files/directory_listing.h"

namespace kov {

std::string SearchPattern(std::string_view typedPath) {
  std::string pattern(typedPath);
  const char last = pattern.empty() ? '\\' : pattern.back();
  if (last == '\\' || last == ':' || last == '/') pattern += "*.*";
  return pattern;
}

std::string ShownName(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = '?';
  }
  return shown;
}

int ListingColumns(std::size_t length) {
  // k columns with the k - 1 separators between them hold 13 k - 1 characters.
  return static_cast<int>((length + kListingColumnWidth + 1) / (kListingColumnWidth + 1));
}

}  // namespace kov
