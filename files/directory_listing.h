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

// The listing's columns: five to a row, each 12 characters, ':' between them.
inline constexpr int kListingColumns = 5;
inline constexpr std::size_t kListingColumnWidth = 12;
// A found name as the listing shows it (and a deck's comment as the program
// keeps it): control characters (which would move the cursor or clear the
// screen) as '?'.
std::string ShownName(std::string_view name);
// The whole columns a shown name of `length` characters takes: 1 up to 12
// characters, else enough that the name and the separators between them fit
// (13 k - 1 characters); more than five for a name wider than a row.
int ListingColumns(std::size_t length);

// Writes "Path? " at the cursor, reads a path of at most 65 characters into
// `typedPath` (as typed), shows "Directory :  " with the pattern and lists the
// matching names separated by ':', five columns to a row. A name longer than
// a column takes as many whole columns as it needs, starting a new row when
// the present one has not that many left, so that no row runs past its 64
// characters; a name wider than a row is written whole on rows of its own.
// A missing folder or a pattern that matches nothing lists no names and shows
// no message.
void ListDirectory(Context& ctx, std::string& typedPath);

}  // namespace kov
