#pragma once
// The directory listing that comes before every file-name prompt: it asks for
// a path, lists the ordinary files found there five to a row, and hands the
// typed path back as the prefix of the file name typed next.

#include <string>

#include "screens/context.h"

namespace kov {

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
