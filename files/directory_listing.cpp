#include "files/directory_listing.h"

#include "platform/dir_search.h"

namespace kov {

std::string SearchPattern(std::string_view typedPath) {
  std::string pattern(typedPath);
  const char last = pattern.empty() ? '\\' : pattern.back();
  if (last == '\\' || last == ':' || last == '/') pattern += "*.*";
  return pattern;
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
  int count = 0;
  for (const std::string& name : FindFiles(pattern)) {
    if (count % 5 == 0) {
      c.WriteLn();
    } else {
      c.Write(":");
    }
    ++count;
    c.Write(name);
    if (name.size() < 12) c.Write(std::string(12 - name.size(), ' '));
  }
  c.WriteLn();
}

}  // namespace kov
