/*
 * Turns a view model into one HTML page that carries its own style, markup, data and scripts.
 * ReadViewLibraries has to succeed first, as its two script texts go into the page unchanged.
 * ViewPageText then joins the fixed parts with the JSON that ViewDataJson builds from the
 * structure and from each point. Long number arrays travel inside that JSON as base64 strings, so
 * their element type and order are a contract with whatever decodes them. Text from the model is
 * escaped according to where it lands: as HTML in the title, as JSON escapes in the data element.
 */
#include "batch/view_page.h"

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

namespace kov::batch {
namespace {

using Json = nlohmann::ordered_json;

// Base64 (RFC 4648, with padding) of `bytes`.
std::string Base64(const std::string& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Three bytes make 24 bits, read as four 6-bit indexes. The test adds to i because size() - 2
  // would wrap round for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                            (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes are left over. The missing low bits are zero and '=' fills the group to four
  // characters: the single byte 0x01 gives indexes 0 and 16, hence "AQ==".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const std::uint32_t v = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                            (two ? std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += two ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The little-endian bytes of an unsigned value of `size` bytes.
void AppendLittleEndian(std::string& bytes, std::uint64_t v, int size) {
  // Shifting takes the lowest byte first whatever the byte order of the machine that runs this, so
  // the page's data is the same everywhere.
  for (int k = 0; k < size; ++k) bytes += static_cast<char>((v >> (8 * k)) & 0xff);
}

// Arrays of numbers as base64 of their little-endian binary form: a
// 2,000-pulse model with a fine pattern grid stays a few megabytes and
// decodes in milliseconds.
std::string Float64s(const std::vector<double>& values) {
  std::string bytes;
  bytes.reserve(values.size() * 8);
  for (double v : values) AppendLittleEndian(bytes, std::bit_cast<std::uint64_t>(v), 8);
  return Base64(bytes);
}
// Half the size of Float64s, at about seven significant digits. Used for currents and gains, while
// the coordinates of the pieces keep full doubles.
std::string Float32s(const std::vector<double>& values) {
  std::string bytes;
  bytes.reserve(values.size() * 4);
  for (double v : values) AppendLittleEndian(bytes, std::bit_cast<std::uint32_t>(static_cast<float>(v)), 4);
  return Base64(bytes);
}
// Negative values keep their two's complement bits, so a sign of -1 becomes four 0xff bytes and
// must be decoded as a signed integer.
std::string Int32s(const std::vector<int>& values) {
  std::string bytes;
  bytes.reserve(values.size() * 4);
  for (int v : values) AppendLittleEndian(bytes, std::bit_cast<std::uint32_t>(v), 4);
  return Base64(bytes);
}

// The marker's kind is not written here: ViewDataJson expresses it by the list it puts the object
// in.
Json MarkerJson(const ViewMarker& m) {
  Json j = Json::object();
  j["index"] = m.index;
  j["pulse"] = m.pulse;
  j["x"] = m.x;
  j["y"] = m.y;
  j["z"] = m.z;
  j["label"] = m.label;
  j["value"] = m.value;
  return j;
}

// A failed point holds only `f` and `error`, so a reader has to test `error` before it touches any
// other key.
Json PointJson(const ViewPoint& p) {
  Json j = Json::object();
  j["f"] = p.frequencyMHz;
  j["error"] = p.error;
  if (!p.error.empty()) return j;
  // The key is left out altogether when there are no currents. Otherwise entry k of both arrays
  // belongs to pulse k + 1.
  if (!p.currentRe.empty()) j["current"] = {{"re", Float32s(p.currentRe)}, {"im", Float32s(p.currentIm)}};
  Json sources = Json::array();
  for (const ViewSource& s : p.sources) {
    Json o = Json::object();
    o["source"] = s.source;
    o["pulse"] = s.pulse;
    o["zeroCurrent"] = s.zeroCurrent;
    o["r"] = s.r;
    o["x"] = s.x;
    o["swr"] = s.swr;  // an infinite SWR is written as null
    o["power"] = s.powerW;
    sources.push_back(std::move(o));
  }
  j["sources"] = std::move(sources);
  Json loads = Json::array();
  // One object per load, in load order. The loop indexes loadX by the length of loadR, so the two
  // must be equally long, as ViewPointOf makes them.
  for (std::size_t k = 0; k < p.loadR.size(); ++k) loads.push_back({{"r", p.loadR[k]}, {"x", p.loadX[k]}});
  j["loads"] = std::move(loads);
  j["power"] = p.inputPowerW;
  // The pattern object is present even when the pattern is not defined; its arrays are then empty
  // and `error` says why. `gain` is one flat array with the zenith running fastest: with 19
  // zeniths, azimuth 2 and zenith 3 (both from 0) is entry 41.
  Json pattern = Json::object();
  pattern["error"] = p.patternError;
  pattern["zenith"] = p.zenith;
  pattern["azimuth"] = p.azimuth;
  pattern["gain"] = Float32s(p.gainDbi);
  j["pattern"] = std::move(pattern);
  // Null tells a reader that no direction had a gain above kNoPatternDb, which a largest gain of 0
  // dBi would not.
  if (p.hasLargest) {
    j["largest"] = {{"gain", p.largestGainDbi}, {"zenith", p.largestZenith}, {"azimuth", p.largestAzimuth}};
  } else {
    j["largest"] = nullptr;
  }
  return j;
}

// Binary mode keeps the bytes as they are on disk. An empty file counts as success here, so the
// caller has to test for it.
bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A script element's text must not hold "</script" or "<!--" in any case:
// either would change where the element ends.
bool SafeInScript(std::string_view text) {
  std::string lower(text);
  // Only ASCII capitals are changed, without the locale, so "</SCRIPT" is found too and the bytes
  // of UTF-8 characters stay as they are.
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower.find("</script") == std::string::npos && lower.find("<!--") == std::string::npos;
}

// The rules are tied to the ids in kBody, so an id must change in both. The title keeps the line
// breaks of the model's name and scrolls beyond 4.2em, about three lines at a line height of 1.35.
// The tip ignores the pointer, so it cannot block what lies beneath it.
constexpr std::string_view kStyle = R"(
html, body { margin: 0; height: 100%; overflow: hidden; font: 13px/1.35 sans-serif; color: #1a1a1a; background: #f4f5f7; }
#view { position: absolute; inset: 0; }
#panel { position: absolute; top: 8px; left: 8px; width: 320px; padding: 8px 10px; background: rgba(255,255,255,0.9);
  border: 1px solid #c8ccd4; border-radius: 4px; }
#title { font-weight: bold; font-size: 14px; white-space: pre-wrap; overflow-wrap: anywhere; max-height: 4.2em;
  overflow-y: auto; }
#file { color: #555; overflow-wrap: anywhere; }
#frequency { font-size: 18px; font-weight: bold; margin: 4px 0; }
#values th { text-align: left; font-weight: normal; color: #444; padding-right: 8px; vertical-align: top; }
#values td { font-variant-numeric: tabular-nums; overflow-wrap: anywhere; }
#panel label { margin-right: 8px; white-space: nowrap; }
#panel .line { margin-top: 5px; }
#slider { width: 100%; }
#legends { position: absolute; right: 8px; bottom: 8px; padding: 6px 8px; background: rgba(255,255,255,0.9);
  border: 1px solid #c8ccd4; border-radius: 4px; }
#legends div { font-size: 12px; }
#scale { position: absolute; left: 12px; bottom: 12px; font-size: 12px; }
#scale-bar { height: 6px; border: 2px solid #222; border-top: none; margin-bottom: 2px; }
#tip { position: fixed; display: none; padding: 3px 6px; background: #ffffe8; border: 1px solid #999; pointer-events: none;
  white-space: nowrap; font-size: 12px; }
#picked { color: #333; min-height: 1em; overflow-wrap: anywhere; }
#message { position: absolute; top: 45%; width: 100%; text-align: center; font-size: 16px; }
)";

// The fixed elements, with the text fields empty. The frequency slider and the ground checkbox
// start hidden, and the slider's range of 0 to 0 is a placeholder until a script sets it.
constexpr std::string_view kBody = R"(<div id="view"></div>
<div id="message"></div>
<div id="panel">
 <div id="title"></div>
 <div id="file"></div>
 <div id="frequency"></div>
 <div id="sweep" style="display:none"><input id="slider" type="range" min="0" max="0" step="1" value="0"
   aria-label="frequency"><div id="sweep-range"></div></div>
 <table id="values"></table>
 <div class="line">Wires by <select id="colour-mode"><option value="magnitude">current magnitude</option>
   <option value="phase">current phase</option></select>
   Range <select id="range"><option>10</option><option>20</option><option selected>30</option><option>40</option>
   <option>60</option></select> dB</div>
 <div class="line"><label><input id="show-wires" type="checkbox" checked> wires</label>
   <label><input id="show-tubes" type="checkbox" checked> tubes</label>
   <label><input id="show-pattern" type="checkbox" checked> pattern</label>
   <label id="ground-choice" style="display:none"><input id="show-ground" type="checkbox" checked> ground</label></div>
 <div class="line">View along <button id="view-x">x</button> <button id="view-y">y</button>
   <button id="view-z">z</button> <button id="view-oblique">oblique</button></div>
 <div class="line" id="picked"></div>
</div>
<div id="legends">
 <div id="wire-legend-title"></div><canvas id="wire-legend" width="300" height="54"></canvas>
 <div id="pattern-legend-title"></div><canvas id="pattern-legend" width="300" height="40"></canvas>
</div>
<div id="scale"><div id="scale-bar"></div><span id="scale-text"></span> at the centre</div>
<div id="tip"></div>
)";

}  // namespace

// Returns an empty string on success and otherwise a message for the user. It stops at the first
// failure, so `libraries` may then be partly filled and should not be used.
std::string ReadViewLibraries(std::string_view directory, ViewLibraries& libraries) {
  const std::string base(directory);
  const std::string three = base + "/three.min.js";
  const std::string orbit = base + "/examples/js/controls/OrbitControls.js";
  // Each pair joins a path to the address of the member it fills, so the loop writes straight into
  // `libraries`.
  for (const auto& [path, text] : {std::pair{three, &libraries.three}, std::pair{orbit, &libraries.orbitControls}}) {
    if (!ReadWholeFile(path, *text) || text->empty()) {
      return "the 3-D view needs three.js: " + path + " cannot be read (install the Debian package libjs-three)";
    }
    // Script source cannot be escaped character by character as the JSON is, since '<' is also an
    // operator there; a text that fails the test is refused instead.
    if (!SafeInScript(*text)) return path + " cannot be put inside the page: it holds an end of a script";
  }
  return {};
}

// Works for element text and for quoted attribute values. A single pass over the input means that
// the ampersands it adds are not escaped again.
std::string HtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Builds the whole document as one JSON value, then dumps it without indentation. Bytes that are
// not valid UTF-8, as a file name may hold, become the replacement character instead of making the
// dump throw.
std::string ViewDataJson(const ViewModel& model) {
  Json j = Json::object();
  j["name"] = model.name;
  j["file"] = model.file;
  j["ground"] = model.ground;
  j["groundText"] = model.groundText;
  j["z0"] = model.z0;
  j["excitation"] = model.excitation;
  j["planeWave"] = model.planeWave;
  j["pulses"] = model.pulseCount;
  Json wires = Json::array();
  for (const ViewWire& w : model.wires) {
    wires.push_back({{"x1", w.x1},
                     {"y1", w.y1},
                     {"z1", w.z1},
                     {"x2", w.x2},
                     {"y2", w.y2},
                     {"z2", w.z2},
                     {"radius", w.radius},
                     {"segments", w.segments}});
  }
  j["wires"] = std::move(wires);
  // The pieces are flattened into parallel arrays. The terms of piece p are the entries from
  // termStart[p] up to, but not including, termStart[p + 1]: pieces with 1, 2 and 0 terms give
  // termStart 0, 1, 3, 3.
  std::vector<double> xyz;
  std::vector<int> wireOf, termStart, termPulse, termSign;
  xyz.reserve(model.pieces.size() * 6);
  for (const ViewPiece& p : model.pieces) {
    for (double v : {p.x1, p.y1, p.z1, p.x2, p.y2, p.z2}) xyz.push_back(v);
    wireOf.push_back(p.wire);
    termStart.push_back(static_cast<int>(termPulse.size()));
    for (const ViewPiece::Term& t : p.terms) {
      termPulse.push_back(t.pulse);
      termSign.push_back(t.sign);
    }
  }
  // The closing entry gives the last piece an end, so termStart is one longer than the number of
  // pieces.
  termStart.push_back(static_cast<int>(termPulse.size()));
  // `xyz` holds six doubles a piece, start point then end point. `wire` is a plain JSON array,
  // unlike the packed strings beside it.
  j["pieces"] = {{"xyz", Float64s(xyz)},
                 {"wire", wireOf},
                 {"termStart", Int32s(termStart)},
                 {"termPulse", Int32s(termPulse)},
                 {"termSign", Int32s(termSign)}};
  // All three lists exist from the start, so a model without loads, say, still has an empty
  // `loads`.
  Json markers = {{"sources", Json::array()}, {"loads", Json::array()}, {"ports", Json::array()}};
  for (const ViewMarker& m : model.markers) {
    const char* kind = m.kind == MarkerKind::kSource ? "sources" : m.kind == MarkerKind::kLoad ? "loads" : "ports";
    markers[kind].push_back(MarkerJson(m));
  }
  j["markers"] = std::move(markers);
  Json points = Json::array();
  for (const ViewPoint& p : model.points) points.push_back(PointJson(p));
  j["points"] = std::move(points);

  // ASCII only (so U+2028 and U+2029 are escaped too), and no character
  // that HTML reads inside a script element. Outside its strings JSON has
  // none of the three, so the escapes change no value.
  const std::string text = j.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  // The dump is pure ASCII, so going byte by byte cannot split a character. A JSON parser turns
  // each escape back into the character it replaced.
  for (char c : text) {
    if (c == '<') out += "\\u003c";
    else if (c == '>') out += "\\u003e";
    else if (c == '&') out += "\\u0026";
    else out += c;
  }
  return out;
}

std::string ViewPageText(const ViewModel& model, const ViewLibraries& libraries) {
  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // Nothing may be fetched: the page holds all it shows.
  page +=
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'unsafe-inline'; "
      "style-src 'unsafe-inline'; img-src data: blob:\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<title>" + HtmlText(model.name) + " \u2014 KOVALEN 3-D view</title>\n";
  page += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
  // The markup and the data come before the scripts, because a browser runs an inline script as
  // soon as it has parsed it, and later elements do not exist yet.
  page += kBody;
  // The JSON type makes the browser keep this element as text and not run it. Entities are not
  // decoded inside a script element, so HtmlText would corrupt the data here.
  page += "<script type=\"application/json\" id=\"kovalen-data\">" + ViewDataJson(model) + "</script>\n";
  // three.js comes first because OrbitControls attaches itself to the global THREE object; the
  // page's own script follows both so that it can use them.
  page += "<script>\n" + libraries.three + "\n</script>\n";
  page += "<script>\n" + libraries.orbitControls + "\n</script>\n";
  page += "<script>\n" + std::string(kViewPageScript) + "\n</script>\n";
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace kov::batch
