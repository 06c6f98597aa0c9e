// Where the stats unit tests find their reference files: ctest sets
// KELVO_SOURCE_DIR to the source root.
#pragma once
#include <cstdlib>
#include <string>

inline std::string stats_fixture(const char *name) {
    const char *dir = std::getenv("KELVO_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/tests/unit/stats/fixtures/" + name;
}
