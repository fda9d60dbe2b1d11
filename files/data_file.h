#pragma once
// The problem data file: the whole input of one problem (wires, frequency,
// environment, loads and excitation) as a DOS text file of numbers with CR LF
// line ends. Results are never stored.

#include <string>
#include <string_view>

#include "model/problem_state.h"

namespace kov {

// The records of the present problem in file order, every line ended by CR LF.
std::string DataFileText(const ProblemState& s);

enum class DataFileOutcome {
  kRead,        // the whole file was good and is taken into the state
  kCannotOpen,  // no ordinary file of that name could be opened and read
  kTooLarge,    // far larger than any data file
  kFault,       // a record is malformed or out of range: `line`, `message`
};

// What reading a data file found. On anything but kRead the problem state is
// exactly as it was.
struct DataFileFinding {
  DataFileOutcome outcome = DataFileOutcome::kRead;
  int line = 0;         // kFault: the line of the offending number (from 1)
  std::string message;  // kFault: a short upper-case text naming the fault
  bool Read() const { return outcome == DataFileOutcome::kRead; }
  // The whole finding in one short upper-case text ("LINE 4: ..." for a
  // fault); empty for kRead.
  std::string Text() const;
};

// Reads the records of `text` into `s`. Numbers are read free-form (blanks and
// line ends before a number are skipped, a number ends at a blank, a control
// character or a line end), the rest of each record's line is skipped, a line
// ends at CR LF, at CR or at LF alone, and a number missing at the end of the
// file reads as zero. The counts are limited by the tables and by maxPulses.
DataFileFinding ReadDataRecords(std::string_view text, ProblemState& s);
// The same as one text: empty when read, else the finding's Text().
std::string ReadDataText(std::string_view text, ProblemState& s);
// Reads the data file at `path` (a path of this system, not a typed DOS
// path) into `s`; no console is involved.
DataFileFinding ReadDataFileAt(const std::string& path, ProblemState& s);
// The whole of the ordinary file at `path` in `text`: kRead, kCannotOpen (no
// such file, not readable, or not an ordinary file, so that a device or a
// pipe cannot stall the reader) or kTooLarge (past any data file's size).
DataFileOutcome LoadTextFile(const std::string& path, std::string& text);

}  // namespace kov
