#pragma once
#include "screens/context.h"

namespace kov {

// The read dialogue of the geometry entry's file branch: directory listing,
// "Kovalen Data Input File =", and a retry after a file that cannot be opened
// or read. Ends with the problem read from a file, or unchanged when no name
// is given.
void ReadDataFile(Context& ctx);

// The store command, from its "Kovalen Data Output File = NUL" prompt on:
// an empty answer writes nothing; otherwise the problem goes to
// directoryPrefix + answer (as typed). A file that cannot be written gives a
// message and a key; the previous file of that name is then left intact.
void WriteDataFile(Context& ctx);

}  // namespace kov
