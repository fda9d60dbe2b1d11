#pragma once
// The directory listing that comes before every file-name prompt: it asks for
// a path, lists the ordinary files found there five to a row, and hands the
// typed path back as the prefix of the file name typed next.

#include <string>
#include <string_view>

#include "model/context.h"

namespace kov {

// Longest path the "Path? " prompt takes.
inline constexpr int kPathCapacity = 65;

// The search pattern of a typed path: "*.*" appended when the path is empty
// or ends with '\', ':' or '/'; otherwise the path itself. Never cut, however
// long the path.
std::string SearchPattern(std::string_view typedPath);

// Writes "Path? " at the cursor, reads a path of at most 65 characters into
// `typedPath` (as typed), shows "Directory :  " with the pattern and lists the
// matching names, each padded to 12 characters (a longer name is written
// whole) and separated by ':', five to a row. A missing folder or a pattern
// that matches nothing lists no names and shows no message.
void ListDirectory(Context& ctx, std::string& typedPath);

}  // namespace kov
