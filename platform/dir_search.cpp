/*
 * Lists the files in one folder whose names fit a DOS wildcard pattern. FindFiles cuts the pattern
 * behind its last separator, opens the folder through HostPath and passes each candidate name to
 * MatchesDosPattern, which adds the rule for missing extensions to the plain matcher. Matching and
 * sorting both fold only the letters a to z.
 */
#include "platform/dir_search.h"

#include <algorithm>
#include <filesystem>

#include "platform/format.h"

namespace kov {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

// Wildcard match of the whole name, '*' backtracking to its last position.
bool Match(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || UpperKey(pattern[p]) == UpperKey(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // The last star takes one more character and matching restarts behind it. For *AB against
      // AAB, B fails on the second A, resume becomes 1, and AB then fits the rest.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so a leftover '?' fails: it needs a character.
  return p == pattern.size();
}

}  // namespace

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  if (Match(pattern, name)) return true;
  // "NAME.*" also selects "NAME" itself, as DOS does for a name without an
  // extension; "*.*" thereby selects every name.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos) {
    // For *.* and README the first match fails for want of a dot; cut to *, the pattern fits.
    return Match(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

std::string HostPath(std::string_view dosPath) {
  std::string path(dosPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::vector<std::string> FindFiles(std::string_view pattern) {
  std::size_t split = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // The last separator wins: DATA\SUB\*.TXT gives split 9, folder DATA/SUB/ and name pattern
    // *.TXT.
    if (IsSeparator(pattern[i])) split = i + 1;
  }
  const std::string folderPart = HostPath(pattern.substr(0, split));
  const std::string_view namePattern = pattern.substr(split);
  const std::filesystem::path folder = folderPart.empty() ? std::filesystem::path(".")
                                                          : std::filesystem::path(folderPart);

  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return names;
  // A read error midway ends the listing, and the names gathered so far are still returned.
  for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    // An ordinary file, or a link to one: either opens as a file.
    if (!it->is_regular_file(typeError) || typeError) continue;
    if (MatchesDosPattern(namePattern, name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = UpperText(a), ub = UpperText(b);
    // Names that differ only in case fall back to byte order, so A.TXT comes before a.txt.
    return ua != ub ? ua < ub : a < b;
  });
  return names;
}

}  // namespace kov
