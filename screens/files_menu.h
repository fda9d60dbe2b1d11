#pragma once
#include "screens/context.h"

namespace kov {

// The files menu: one key, then the directory listing whatever the key (its
// typed path becomes directoryPrefix), then the store command for S or s or
// the report for O or o. Returns to the main menu, which redraws itself.
void FilesMenu(Context& ctx);

}  // namespace kov
