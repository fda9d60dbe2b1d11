#pragma once
// The rules of the directory listing that comes before every file-name
// prompt: the search pattern of a typed path, the names as it shows them and
// the columns they take (the listing itself is screens/directory_dialogue.h).

#include <string>
#include <string_view>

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

}  // namespace kov
