#pragma once
// The directory search of the file dialogues: the DOS find-first/find-next
// rules on a POSIX file system. A search pattern is a folder part and a name
// pattern; '/', '\' and ':' all end the folder part. Only ordinary files are
// found (no folders, devices or names starting with a dot), matched without
// regard to case, and returned in name order so that a listing is the same
// every time.

#include <string>
#include <string_view>
#include <vector>

namespace kov {

// True when `name` matches the DOS wildcard pattern: '*' stands for any run
// of characters, '?' for any one character, letters match either case, and a
// pattern ending in ".*" also matches a name with no extension, so "*.*"
// matches every name.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

// The names of the ordinary files that `pattern` selects, sorted by their
// upper-case form (then by the name itself). A folder that does not exist or
// cannot be read gives no names.
std::vector<std::string> FindFiles(std::string_view pattern);

// A typed DOS path as this system opens it: '\' separates folders like '/'.
std::string HostPath(std::string_view dosPath);

}  // namespace kov
