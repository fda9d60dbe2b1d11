#include "files/directory_listing.h"

#include "platform/dir_search.h"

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

void ListDirectory(Context& ctx, std::string& typedPath) {
  Console& c = ctx.console;
  c.Write("Path? ");
  typedPath = c.ReadLine(kPathCapacity);
  const std::string pattern = SearchPattern(typedPath);
  // The pattern's terminating zero shows as one blank cell.
  c.Write("Directory :  " + pattern + " ");
  c.WriteLn();
  c.WriteLn();
  int used = 0;          // columns taken on the present row
  bool wrapped = false;  // a name of a whole row ended exactly at column 80
  for (const std::string& found : FindFiles(pattern)) {
    const std::string name = ShownName(found);
    const int columns = ListingColumns(name.size());
    if (used == 0 || used + columns > kListingColumns) {
      if (!wrapped) c.WriteLn();
      used = 0;
    } else {
      c.Write(":");
    }
    wrapped = false;
    c.Write(name);
    const std::size_t width = static_cast<std::size_t>(columns) * (kListingColumnWidth + 1) - 1;
    if (columns <= kListingColumns && name.size() < width) c.Write(std::string(width - name.size(), ' '));
    // A name wider than a row has rows of its own, continued at column 1.
    if (columns > kListingColumns) wrapped = c.WhereX() == 1;
    used += columns;
  }
  if (!wrapped) c.WriteLn();
}

}  // namespace kov
