#include "screens/directory_dialogue.h"

#include "files/directory_listing.h"
#include "platform/dir_search.h"

namespace kov {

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
