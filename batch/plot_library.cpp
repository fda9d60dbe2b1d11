/*
 * Finds the shared object with the drawing functions near the running program, opens it and hands
 * out its function table. LoadPlotLibrary runs Load once per process and keeps the outcome, table
 * or error text, for later calls. Load builds its two paths from ProgramFolder. The handle is not
 * closed, so the table stays valid while the program runs.
 */
#include "batch/plot_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <vector>

namespace kov::batch {
namespace {

// The folder of the running program, from /proc/self/exe.
std::string ProgramFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the string takes its length from n.
  std::string path(buffer.data(), static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

struct Loaded {
  const PlotLibrary* library = nullptr;
  std::string error;
};

Loaded Load() {
  const std::string folder = ProgramFolder();
  const std::string candidates[] = {folder + "/../lib/kovalen/plugins/" + kPlotLibraryFile,
                                    folder + "/" + kPlotLibraryFile};
  std::string reasons;
  for (const std::string& path : candidates) {
    // Only a path that is not found passes on to the next; a file that is there but fails to load
    // ends the search with its own reason.
    if (access(path.c_str(), F_OK) != 0) continue;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const std::string why = dlerror();
      // A library it needs is missing: name the package that has it.
      const std::string hint = why.find("libcairo") != std::string::npos ? " (install the Debian package libcairo2)"
                                                                         : " (reinstall the package kovalen)";
      return {nullptr, "the plotting library " + path + " cannot be loaded: " + why + hint};
    }
    auto entry = reinterpret_cast<const PlotLibrary* (*)()>(dlsym(handle, kPlotLibraryEntry));
    const PlotLibrary* library = entry != nullptr ? entry() : nullptr;
    // The number is compared before any function pointer in the table is used, as another build
    // may lay out the rest differently.
    if (library == nullptr || library->interface != kPlotLibraryInterface) {
      return {nullptr, "the plotting library " + path +
                           " belongs to another version of kovalen-batch (reinstall the package kovalen)"};
    }
    return {library, {}};
  }
  return {nullptr, std::string("plots need the plotting library ") + kPlotLibraryFile + ", which is in neither " +
                       candidates[0] + " nor " + candidates[1] + " (reinstall the package kovalen)"};
}

}  // namespace

const PlotLibrary* LoadPlotLibrary(std::string& error) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = Load(); });
  error = loaded.error;
  return loaded.library;
}

}  // namespace kov::batch
