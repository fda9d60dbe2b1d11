#include "files/data_file.h"

namespace kov {

// Not built yet.
void ReadDataFile(Context&) {}

}  // namespace kov
