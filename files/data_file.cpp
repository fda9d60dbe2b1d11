#include "files/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <type_traits>

#include "model/problem_inputs.h"
#include "platform/format.h"

namespace kov {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Far beyond any problem the tables hold; a larger file is not a data file.
constexpr off_t kLargestDataFile = 16 * 1024 * 1024;

std::string Join(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& f : fields) {
    if (!line.empty()) line += ' ';
    line += f;
  }
  line += kLineEnd;
  return line;
}

// A field's name with the number of its wire, load or source.
std::string Numbered(const std::string& what, int k) { return what + " " + FormatInt(k); }

// Free-form reading of the records, with the line of every number known.
class RecordReader {
 public:
  explicit RecordReader(std::string_view text) : text_(text) {
    // A DOS end-of-file mark ends the text.
    const std::size_t mark = text_.find('\x1a');
    if (mark != std::string_view::npos) text_ = text_.substr(0, mark);
  }

  bool Integer(const std::string& field, int& value) {
    std::string_view token;
    if (!Token(token)) {
      value = 0;
      return true;
    }
    int position = 0;
    if (ParseInteger(token, value, position)) return true;
    return Fail("MALFORMED " + field);
  }

  bool Number(const std::string& field, Real& value) {
    std::string_view token;
    if (!Token(token)) {
      value = 0;
      return true;
    }
    int position = 0;
    if (ParseReal(token, value, position)) return true;
    return Fail("MALFORMED " + field);
  }

  // The count just read must lie within first..last.
  bool Within(const std::string& field, int value, int first, int last) {
    if (value >= first && value <= last) return true;
    return Fail(field + " " + FormatInt(value) + " IS OUTSIDE " + FormatInt(first) + ".." + FormatInt(last));
  }

  bool Fail(const std::string& what) {
    faultLine_ = tokenLine_;
    message_ = what;
    return false;
  }

  // The first character of the present line, or 0 at the end of the file or
  // on an empty line; then the rest of the line is skipped.
  char FirstCharacter() {
    char c = 0;
    if (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') c = text_[pos_];
    EndRecord();
    return c;
  }

  // Skips the rest of the line and its line end.
  void EndRecord() {
    while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
    if (pos_ >= text_.size()) return;
    const bool cr = text_[pos_] == '\r';
    Advance();
    if (cr && pos_ < text_.size() && text_[pos_] == '\n') Advance();
  }

  DataFileFinding Finding() const { return {DataFileOutcome::kFault, faultLine_, message_}; }

 private:
  // Consumes one character, counting a line at LF, or at a CR that no LF follows.
  void Advance() {
    const char c = text_[pos_++];
    if (c == '\n' || (c == '\r' && (pos_ >= text_.size() || text_[pos_] != '\n'))) ++line_;
  }

  bool Token(std::string_view& token) {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n')) {
      Advance();
    }
    tokenLine_ = line_;
    if (pos_ >= text_.size()) return false;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > ' ' && text_[pos_] != '\x7f') ++pos_;
    if (pos_ == start) {
      // A control character where a number should start.
      token = text_.substr(start, 1);
      ++pos_;
      return true;
    }
    token = text_.substr(start, pos_ - start);
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int tokenLine_ = 1;
  int faultLine_ = 0;
  std::string message_;
};

// Reads one field of the input list (numbered k; 0: not numbered) and ends
// its record where the list ends it; a pulse of the tables lies in
// 1..entryLimit.
template <class Value>
bool ReadField(RecordReader& in, const InputField& f, int k, int entryLimit, Value& value) {
  const std::string name = k > 0 ? Numbered(f.name, k) : std::string(f.name);
  bool read = false;
  if constexpr (std::is_same_v<Value, int>) {
    read = in.Integer(name, value) && (!f.tablePulse || in.Within(name, value, 1, entryLimit));
  } else {
    read = in.Number(name, value);
  }
  if (read && f.endsRecord) in.EndRecord();
  return read;
}

// Reads every field a visitor of the input list names, stopping at the first
// fault; false then.
template <class Group>
bool ReadGroup(RecordReader& in, int k, int entryLimit, Group group) {
  bool read = true;
  group([&](const InputField& f, auto& value) { read = read && ReadField(in, f, k, entryLimit, value); });
  return read;
}

// Reads the records into `d` (a copy of the problem's inputs), which is left
// part read on a fault.
bool ReadRecords(RecordReader& in, int wireLimit, int entryLimit, ProblemState& d) {
  int pulses = 0, listed = 0;
  if (!in.Integer("NUMBER OF WIRES", d.wireCount) || !in.Within("NUMBER OF WIRES", d.wireCount, 1, wireLimit) ||
      !in.Integer("PULSE COUNT", pulses) || !in.Integer("LISTING INDEX", listed)) {
    return false;
  }
  in.EndRecord();
  SetTableCapacity(d, d.wireCount);
  for (int w = 1; w <= d.wireCount; ++w) {
    if (!ReadGroup(in, w, entryLimit, [&](auto visit) { VisitWireInputs(w, visit, d); })) return false;
  }
  if (!in.Number("FREQUENCY", d.frequencyMHz)) return false;
  if (!(d.frequencyMHz > Real(0))) return in.Fail("FREQUENCY MUST BE ABOVE 0");
  in.EndRecord();
  if (!in.Integer("ENVIRONMENT", d.groundPlane) || !in.Within("ENVIRONMENT", d.groundPlane, 1, 2)) return false;
  in.EndRecord();
  if (!in.Integer("NUMBER OF LOADS", d.loadCount)) return false;
  // The loads dialogue takes a count below 0 as no loads and stores it as
  // typed; such a file is read the same way.
  if (d.loadCount < 0) d.loadCount = 0;
  if (!in.Within("NUMBER OF LOADS", d.loadCount, 0, entryLimit)) return false;
  in.EndRecord();
  SetTableCapacity(d, d.loadCount);
  for (int k = 1; k <= d.loadCount; ++k) {
    if (!ReadGroup(in, k, entryLimit, [&](auto visit) { VisitLoadInputs(k, visit, d); })) return false;
  }
  const char kind = in.FirstCharacter();
  if (kind == 'P' || kind == 'p') {
    d.sourceKind = 'P';
    return ReadGroup(in, 0, entryLimit, [&](auto visit) { VisitWaveInputs(visit, d); });
  }
  d.sourceKind = 'A';
  if (!in.Integer("NUMBER OF SOURCES", d.sourceCount) ||
      !in.Within("NUMBER OF SOURCES", d.sourceCount, 0, entryLimit)) {
    return false;
  }
  in.EndRecord();
  SetTableCapacity(d, d.sourceCount);
  for (int k = 1; k <= d.sourceCount; ++k) {
    if (!ReadGroup(in, k, entryLimit, [&](auto visit) { VisitSourceInputs(k, visit, d); })) return false;
  }
  return true;
}

// The fields a visitor of the input list names as the writer gives them:
// each in its width, one blank between two, CR LF where a record ends.
template <class Group>
std::string WrittenGroup(Group group) {
  std::string out;
  std::string line;
  group([&](const InputField& f, const auto& value) {
    if (!line.empty()) line += ' ';
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, int>) {
      line += FormatInt(value, f.width);
    } else {
      line += FormatReal(value, f.width);
    }
    if (f.endsRecord) {
      out += line;
      out += kLineEnd;
      line.clear();
    }
  });
  return out;
}

}  // namespace

std::string DataFileText(const ProblemState& s) {
  const int wide = kBuild.dataRealWidth;
  std::string out = Join(
      {FormatInt(s.wireCount, 3), FormatInt(s.pulseCount, 3), FormatInt(s.dialogue.lastListedPoint, 4)});
  for (int w = 1; w <= s.wireCount; ++w) out += WrittenGroup([&](auto visit) { VisitWireInputs(w, visit, s); });
  out += Join({FormatReal(s.frequencyMHz, wide)});
  out += Join({FormatInt(s.groundPlane)});
  out += Join({FormatInt(s.loadCount)});
  for (int k = 1; k <= s.loadCount; ++k) out += WrittenGroup([&](auto visit) { VisitLoadInputs(k, visit, s); });
  out += Join({std::string(1, s.sourceKind)});
  if (s.sourceKind == 'P' || s.sourceKind == 'p') {
    out += WrittenGroup([&](auto visit) { VisitWaveInputs(visit, s); });
  } else {
    out += Join({FormatInt(s.sourceCount)});
    for (int k = 1; k <= s.sourceCount; ++k) out += WrittenGroup([&](auto visit) { VisitSourceInputs(k, visit, s); });
  }
  return out;
}

std::string DataFileFinding::Text() const {
  switch (outcome) {
    case DataFileOutcome::kRead: return {};
    case DataFileOutcome::kCannotOpen: return "CANNOT OPEN THE FILE";
    case DataFileOutcome::kTooLarge: return "FILE TOO LARGE FOR A DATA FILE";
    case DataFileOutcome::kFault: return "LINE " + FormatInt(line) + ": " + message;
  }
  return {};
}

DataFileFinding ReadDataRecords(std::string_view text, ProblemState& s) {
  RecordReader in(text);
  // The records go into a copy of the problem's inputs, so that a faulty
  // file changes nothing; a file's fields are then taken whole.
  const auto records = std::make_unique<ProblemState>();
  CopyInputs(s, *records);
  records->maxPulses = s.maxPulses;
  if (!ReadRecords(in, WireLimit(s), EntryLimit(s), *records)) return in.Finding();
  CopyInputs(*records, s);
  return {};
}

std::string ReadDataText(std::string_view text, ProblemState& s) { return ReadDataRecords(text, s).Text(); }

DataFileOutcome LoadTextFile(const std::string& path, std::string& text) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return DataFileOutcome::kCannotOpen;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return DataFileOutcome::kCannotOpen;
  }
  if (info.st_size > kLargestDataFile) {
    close(fd);
    return DataFileOutcome::kTooLarge;
  }
  text.clear();
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return DataFileOutcome::kCannotOpen;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > static_cast<std::size_t>(kLargestDataFile)) {
      close(fd);
      return DataFileOutcome::kTooLarge;
    }
  }
  close(fd);
  return DataFileOutcome::kRead;
}

DataFileFinding ReadDataFileAt(const std::string& path, ProblemState& s) {
  std::string text;
  const DataFileOutcome loaded = LoadTextFile(path, text);
  if (loaded != DataFileOutcome::kRead) return {loaded, 0, {}};
  return ReadDataRecords(text, s);
}

}  // namespace kov
