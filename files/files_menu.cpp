#include "files/files_menu.h"

namespace kov {

// Not built yet.
void FilesMenu(Context&) {}

}  // namespace kov
