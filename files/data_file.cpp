#include "files/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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

std::string Of(const std::string& what, int k) { return what + " " + FormatInt(k); }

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
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' ||
                                   text_[pos_] == '\n')) {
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

struct WireRecord {
  int segments = 0;
  Real radius{};
  int end1 = 0, end2 = 0;
  Real x1{}, y1{}, z1{}, x2{}, y2{}, z2{};
};

struct PulseValue {
  int pulse = 0;
  Real a{}, b{};
};

// Everything a data file holds, read apart from the problem state so that a
// faulty file changes nothing.
struct DataRecords {
  std::vector<WireRecord> wires;
  Real frequency{};
  int environment = 0;
  std::vector<PulseValue> loads;
  char kind = 'A';
  Real theta{}, phi{}, polarization{}, amplitude{}, phase{};
  std::vector<PulseValue> sources;
};

bool ReadRecords(RecordReader& in, const ProblemState& s, DataRecords& d) {
  const int wireLimit = WireLimit(s);
  int wireCount = 0, pulses = 0, listed = 0;
  if (!in.Integer("NUMBER OF WIRES", wireCount) || !in.Within("NUMBER OF WIRES", wireCount, 1, wireLimit) ||
      !in.Integer("PULSE COUNT", pulses) || !in.Integer("LISTING INDEX", listed)) {
    return false;
  }
  in.EndRecord();
  d.wires.resize(static_cast<std::size_t>(wireCount));
  for (int w = 1; w <= wireCount; ++w) {
    WireRecord& r = d.wires[static_cast<std::size_t>(w - 1)];
    if (!in.Integer(Of("SEGMENTS OF WIRE", w), r.segments) || !in.Number(Of("RADIUS OF WIRE", w), r.radius) ||
        !in.Integer(Of("END 1 CONNECTION OF WIRE", w), r.end1) ||
        !in.Integer(Of("END 2 CONNECTION OF WIRE", w), r.end2)) {
      return false;
    }
    in.EndRecord();
    if (!in.Number(Of("X1 OF WIRE", w), r.x1) || !in.Number(Of("Y1 OF WIRE", w), r.y1) ||
        !in.Number(Of("Z1 OF WIRE", w), r.z1) || !in.Number(Of("X2 OF WIRE", w), r.x2) ||
        !in.Number(Of("Y2 OF WIRE", w), r.y2) || !in.Number(Of("Z2 OF WIRE", w), r.z2)) {
      return false;
    }
    in.EndRecord();
  }
  if (!in.Number("FREQUENCY", d.frequency)) return false;
  if (!(d.frequency > Real(0))) return in.Fail("FREQUENCY MUST BE ABOVE 0");
  in.EndRecord();
  if (!in.Integer("ENVIRONMENT", d.environment) || !in.Within("ENVIRONMENT", d.environment, 1, 2)) return false;
  in.EndRecord();
  int loadCount = 0;
  if (!in.Integer("NUMBER OF LOADS", loadCount)) return false;
  // The loads dialogue takes a count below 0 as no loads and stores it as
  // typed; such a file is read the same way.
  if (loadCount < 0) loadCount = 0;
  if (!in.Within("NUMBER OF LOADS", loadCount, 0, kCapacity)) return false;
  in.EndRecord();
  d.loads.resize(static_cast<std::size_t>(loadCount));
  for (int k = 1; k <= loadCount; ++k) {
    PulseValue& l = d.loads[static_cast<std::size_t>(k - 1)];
    if (!in.Integer(Of("PULSE OF LOAD", k), l.pulse) || !in.Within(Of("PULSE OF LOAD", k), l.pulse, 1, kCapacity) ||
        !in.Number(Of("RESISTANCE OF LOAD", k), l.a) || !in.Number(Of("REACTANCE OF LOAD", k), l.b)) {
      return false;
    }
    in.EndRecord();
  }
  const char kind = in.FirstCharacter();
  if (kind == 'P' || kind == 'p') {
    d.kind = 'P';
    if (!in.Number("PLANE-WAVE THETA", d.theta) || !in.Number("PLANE-WAVE PHI", d.phi) ||
        !in.Number("POLARIZATION ANGLE", d.polarization) || !in.Number("POYNTING AMPLITUDE", d.amplitude) ||
        !in.Number("FIELD PHASE", d.phase)) {
      return false;
    }
    in.EndRecord();
    return true;
  }
  d.kind = 'A';
  int sourceCount = 0;
  if (!in.Integer("NUMBER OF SOURCES", sourceCount) ||
      !in.Within("NUMBER OF SOURCES", sourceCount, 0, kCapacity)) {
    return false;
  }
  in.EndRecord();
  d.sources.resize(static_cast<std::size_t>(sourceCount));
  for (int k = 1; k <= sourceCount; ++k) {
    PulseValue& v = d.sources[static_cast<std::size_t>(k - 1)];
    if (!in.Integer(Of("PULSE OF SOURCE", k), v.pulse) ||
        !in.Within(Of("PULSE OF SOURCE", k), v.pulse, 1, kCapacity) ||
        !in.Number(Of("MAGNITUDE OF SOURCE", k), v.a) || !in.Number(Of("PHASE OF SOURCE", k), v.b)) {
      return false;
    }
    in.EndRecord();
  }
  return true;
}

void TakeRecords(const DataRecords& d, ProblemState& s) {
  s.wireCount = static_cast<int>(d.wires.size());
  for (int w = 1; w <= s.wireCount; ++w) {
    const WireRecord& r = d.wires[static_cast<std::size_t>(w - 1)];
    s.wireSegments[w] = r.segments;
    s.wireRadius[w] = r.radius;
    s.wireEnd1Connection[w] = r.end1;
    s.wireEnd2Connection[w] = r.end2;
    s.wireX1[w] = r.x1;
    s.wireY1[w] = r.y1;
    s.wireZ1[w] = r.z1;
    s.wireX2[w] = r.x2;
    s.wireY2[w] = r.y2;
    s.wireZ2[w] = r.z2;
  }
  s.frequencyMHz = d.frequency;
  s.groundPlane = d.environment;
  s.loadCount = static_cast<int>(d.loads.size());
  for (int k = 1; k <= s.loadCount; ++k) {
    const PulseValue& l = d.loads[static_cast<std::size_t>(k - 1)];
    s.loadPulse[k] = l.pulse;
    s.loadImpedance[k] = Complex{l.a, l.b};
  }
  s.sourceKind = d.kind;
  if (d.kind == 'P') {
    s.waveTheta = d.theta;
    s.wavePhi = d.phi;
    s.wavePolarization = d.polarization;
    s.waveAmplitude = d.amplitude;
    s.wavePhase = d.phase;
    return;
  }
  s.sourceCount = static_cast<int>(d.sources.size());
  for (int k = 1; k <= s.sourceCount; ++k) {
    const PulseValue& v = d.sources[static_cast<std::size_t>(k - 1)];
    s.sourcePulse[k] = v.pulse;
    s.sourceMagnitude[k] = v.a;
    s.sourcePhase[k] = v.b;
  }
}

}  // namespace

std::string DataFileText(const ProblemState& s) {
  const int wide = kBuild.dataRealWidth;
  std::string out = Join({FormatInt(s.wireCount, 3), FormatInt(s.pulseCount, 3), FormatInt(s.dialogue.lastListedPoint, 4)});
  for (int w = 1; w <= s.wireCount; ++w) {
    out += Join({FormatInt(s.wireSegments[w], 3), FormatReal(s.wireRadius[w], 14),
                 FormatInt(s.wireEnd1Connection[w], 14), FormatInt(s.wireEnd2Connection[w], 14)});
    out += Join({FormatReal(s.wireX1[w], 14), FormatReal(s.wireY1[w], 14), FormatReal(s.wireZ1[w], 14),
                 FormatReal(s.wireX2[w], 14), FormatReal(s.wireY2[w], 14), FormatReal(s.wireZ2[w], 14)});
  }
  out += Join({FormatReal(s.frequencyMHz, wide)});
  out += Join({FormatInt(s.groundPlane)});
  out += Join({FormatInt(s.loadCount)});
  for (int k = 1; k <= s.loadCount; ++k) {
    out += Join({FormatInt(s.loadPulse[k]), FormatReal(s.loadImpedance[k].re, wide),
                 FormatReal(s.loadImpedance[k].im, wide)});
  }
  out += Join({std::string(1, s.sourceKind)});
  if (s.sourceKind == 'P' || s.sourceKind == 'p') {
    out += Join({FormatReal(s.waveTheta, wide), FormatReal(s.wavePhi, wide), FormatReal(s.wavePolarization, wide),
                 FormatReal(s.waveAmplitude, wide), FormatReal(s.wavePhase, wide)});
  } else {
    out += Join({FormatInt(s.sourceCount)});
    for (int k = 1; k <= s.sourceCount; ++k) {
      out += Join({FormatInt(s.sourcePulse[k]), FormatReal(s.sourceMagnitude[k], wide),
                   FormatReal(s.sourcePhase[k], wide)});
    }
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
  DataRecords records;
  if (!ReadRecords(in, s, records)) return in.Finding();
  TakeRecords(records, s);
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
