#include "engine/system/signals.h"
#include "engine/system/exit.h"
#include "engine/system/paths.h"
#include "engine/system/set_cmd.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "engine/data/dsa_store.h"
#include "engine/data/snapshot_cmd.h"
#include "engine/data/postfile_cmd.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/output_prims.h"
#include "engine/output/ostream.h"
#include "engine/system/settings.h"
#include "engine/system/shell_escape_cmd.h"
#include "engine/system/temp_files.h"

uint8_t restart_requested = 0;
ExitStepHook exit_step_hook = nullptr;

namespace {

constexpr const char *RESTART_PROGRAM = "xkelvo-bt";

// Stage thresholds of the steps that undo only what start-up reached.
constexpr int STAGE_LATE_SETTINGS = 19;
constexpr int STAGE_UNICODE_NOTE = 18;
constexpr int STAGE_OUTPUT_CLASS = 16;
constexpr int STAGE_FIRST_COMMAND = 4;
constexpr int STAGE_SIGNALS_DONE = 9;
constexpr int STAGE_OPTIONS = 1;

bool exiting = false;

void step(int n) {
    settings_exit_step(n);
    if (exit_step_hook) exit_step_hook(n);
}

void flush_results() {
    if (results_stream) ostream_flush(results_stream);
    if (main_results_stream && main_results_stream != results_stream)
        ostream_flush(main_results_stream);
}

void teardown(int status) {
    const int stage = startup_stage;
    if (status == 0) {
        step(EXIT_CLASSES);
        // Every class-system node is freed here once the class system exists.
    }
    if (stage >= STAGE_LATE_SETTINGS) {
        step(EXIT_POSTFILES);
    }
    // Whatever stage start-up reached (a batch run stops short of the last
    // one), posted observations still waiting in memory reach their files
    // and snapshot files go.
    postfile_close_all();
    snapshot_erase_all();
    if (stage >= STAGE_UNICODE_NOTE) {
        step(EXIT_TOLVA);
        // Tolva is shut down here.
    }
    if (stage >= STAGE_OUTPUT_CLASS) {
        step(EXIT_SERSETS);
        // The serset spill file is closed and deleted here.
    }

    step(EXIT_DATASETS);
    if (dsa_current) dsa_destroy(dsa_current);
    scratch_free_all();

    // A program that brought the engine up by hand (stage 0) still gets its
    // pending output.
    if ((stage >= STAGE_FIRST_COMMAND || stage == 0) && (results_stream || main_results_stream)) {
        step(EXIT_RESULTS);
        flush_results();
    }

    step(EXIT_GRAPHS);
    // The current graph, the graph windows and the graph stream's spill file
    // are closed here.

    if (stage >= STAGE_SIGNALS_DONE) {
        step(EXIT_SIGNALS);
        signals_restore();
    }
    if (stage >= STAGE_OPTIONS) {
        step(EXIT_FRONT_END);
        // The windowed front end saves its preferences and closes its windows,
        // and the preferences store is written (once start-up finished) and
        // closed here.
    }

    step(EXIT_TEMPFILES);
    tmpfiles_remove_all();
}

}  // namespace

int restart_now() {
    restart_requested = 0;
    char path[PATH_BUF_SIZE];
    path_in_sysdir(RESTART_PROGRAM, path, sizeof path);
    // Only a program in the installation's own directory is started.
    if (path[0] != '/') return 0;
    std::fflush(nullptr);
    execl(path, RESTART_PROGRAM, static_cast<char *>(nullptr));
    return 0;
}

void exit_program(int status) {
    if (exiting) {
        // A teardown step that ends the program itself ends it at once.
        tmpfiles_remove_all();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    exiting = true;
    teardown(status);
    if (restart_requested) restart_now();
    std::fflush(nullptr);
    std::exit(status);
}
