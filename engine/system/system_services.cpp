#include "engine/system/system_services.h"

#include <cstdlib>
#include <string>

#include "engine/interp/macro_store.h"
#include "engine/interp/output_prims.h"
#include "engine/system/shell_escape_cmd.h"

namespace {

// Global macros naming programs are read up to this many characters.
constexpr size_t PROGRAM_MACRO_MAX = 4999;

std::string shell_program() {
    char shell[PROGRAM_MACRO_MAX + 1];
    macro_get_n("S_SHELL", shell, sizeof shell);
    if (shell[0]) return shell;
    const char *env = std::getenv("SHELL");
    return env && *env ? env : "/bin/sh";
}

}  // namespace

int shell_run(const char *command) {
    if (!command || !*command) return 704;
    out_newline();
    return os_run_copy_output({shell_program(), "-c", command});
}
