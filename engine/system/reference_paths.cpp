#include "engine/system/reference_paths.h"

#include <cstdlib>
#include <cstring>

bool reference_paths_read() {
    const char *v = std::getenv("KELVO_REFERENCE_PATHS");
    return v != nullptr && std::strcmp(v, "1") == 0;
}
