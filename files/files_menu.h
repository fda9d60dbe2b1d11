#pragma once
#include "front/context.h"

namespace kov {

// The files menu: store the problem or write the report.
void FilesMenu(Context& ctx);

}  // namespace kov
