// Plug-in programs: shared libraries loaded with the dynamic loader, given
// the host table of kelvo_plugin.h, and kept as programs of pool kind 31.
// Also the plugin command (call, xeq) and the invocation that refills the
// host table before each call.
//
// Libraries load only from local files: a name with a URL scheme is
// refused rather than fetched.
//
// Needs: the pool, the dataset store, macros, scalars, matrices, the
// parse record, the output primitives, file lookup along the ado path.
#pragma once
#include <cstdint>

#include "engine/interp/names.h"
#include "engine/system/paths.h"

// The record of a plug-in program (the pool payload). The owner comes
// first: program lookup reads it there for both program kinds.
struct PluginProgram {
    char owner[NAME_SIZE];
    int32_t autoload;
    int32_t loader_word;
    void *handle;
    int16_t major;
    int16_t minor;
    uint8_t result_class;
    char path[PATH_SIZE];
};

// Most arguments plugin call passes after the comma.
constexpr int PLUGIN_ARGS_MAX = 49;
// Strings a plug-in stores or reads, by interface: 244 bytes before 3.
constexpr int PLUGIN_STR_OLD_MAX = 244;

enum PluginHow : int {
    PLUGIN_XEQ = 0,
    PLUGIN_ENTRY = 1,
    PLUGIN_CALL = 2,
};

// Defines program name from using_file (empty: name.plugin) for owner.
int plugin_define(const char *name, int result_class, const char *using_file,
                  const char *owner);
// Runs a plug-in program (a PluginProgram payload).
int plugin_invoke(void *program, int how, int argc, char **argv);
// Closes the library of a plug-in program about to be freed.
void plugin_release(void *program);
// The plugin command.
int plugin_cmd(int mode);
