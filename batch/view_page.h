#pragma once
// The 3-D view as one self-contained HTML page: the view model as data, the
// 3-D library (three.js and its orbit controls, as Debian's libjs-three
// installs them) and the page's own script, all inline, so that the page
// asks no network for anything and can be mailed as it is.

#include <string>
#include <string_view>

#include "batch/view_model.h"

namespace kov::batch {

// Where libjs-three installs three.js.
inline constexpr std::string_view kThreeDirectory = "/usr/share/javascript/three";

struct ViewLibraries {
  std::string three;          // three.min.js
  std::string orbitControls;  // examples/js/controls/OrbitControls.js
};

// Reads the library files from `directory` (kThreeDirectory in a run).
// Returns an empty text, or why not, naming the package that installs them.
std::string ReadViewLibraries(std::string_view directory, ViewLibraries& libraries);

// The model as the JSON text the page embeds in a script element of type
// application/json: ASCII only, with every '<', '>' and '&' written as a
// \u escape, so that no text of the model (a name holding "</script>")
// can end the element or start markup.
std::string ViewDataJson(const ViewModel& model);

// The whole page.
std::string ViewPageText(const ViewModel& model, const ViewLibraries& libraries);

// Text as HTML shows it literally: & < > " ' escaped.
std::string HtmlText(std::string_view text);

// The script the page runs (batch/view_page.js).
extern const std::string_view kViewPageScript;

}  // namespace kov::batch
