#pragma once
// The problem data file: the whole input of one problem (wires, frequency,
// environment, loads and excitation) as a DOS text file of numbers with CR LF
// line ends. Results are never stored.

#include <string>
#include <string_view>

#include "front/context.h"

namespace kov {

// The records of the present problem in file order, every line ended by CR LF.
std::string DataFileText(const ProblemState& s);

// Reads the records of `text` into `s`. Numbers are read free-form (blanks and
// line ends before a number are skipped, a number ends at a blank, a control
// character or a line end), the rest of each record's line is skipped, a line
// ends at CR LF, at CR or at LF alone, and a number missing at the end of the
// file reads as zero. Returns an empty text when the whole file was good and
// taken into `s`; otherwise a short upper-case message naming the fault and
// its line, and `s` is exactly as it was.
std::string ReadDataText(std::string_view text, ProblemState& s);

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
