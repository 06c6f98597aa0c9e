// Program entry and the numbered start-up of both programs.
//
// `engine_startup` is shared by the windowed and the console program (the
// interpreter's `cmd_table_windowed` tells them apart): it scans the options,
// composes the first command from the remaining arguments, and brings the
// engine up in stages, writing `startup_stage` (engine/system/settings.h)
// before each one: 1 options, 3 results stream, 4 first command and batch
// log, 7 numeric limits, 8 signals, 10 logo, 12 memory and dataset, 13 Notes
// (only when messages are shown), 14 ado path, 15 Unicode data, 16 output
// class, 17 Tolva path, 18 Unicode note, 19 late settings and message file
// (only without a first command). The staged exit (engine/system/exit.h)
// undoes exactly the stages reached.
//
// The fixed number forms need the "C" numeric locale: start-up forces it
// before anything is written.
//
// A program's main calls, in order: temp_dir_init, batch_prescan (windowed),
// engine_startup (exit_program(0) when it returns -1), run_profile_do for
// SYSPROFILE_FILE and PROFILE_FILE with the result, then runs the first
// command when the result is 1.
//
// Needs: the output stream and primitives, the interpreter's line buffer and
// first-command runner, settings, memory, numeric limits, the dataset store,
// the named-object pool.
#pragma once
#include <cstdint>

// What the option scan found; `engine_startup` keeps one and hands it to
// `logo_show`.
struct StartupOptions {
    uint8_t lead = 0;           // always 0
    uint8_t show_messages = 1;  // 0 under -q: no logo, Notes or message file
    uint8_t batch = 0;          // -e (also -b and -s in the console program)
    uint8_t keep_keyboard = 0;  // -es: batch mode keeps the keyboard/terminal
    uint8_t tagl_log = 0;       // -s (console): the batch log is a tagl log
};

// The first command is composed in this many bytes; arguments that would not
// fit make start-up fail with "cannot allocate memory".
constexpr int FIRST_COMMAND_SIZE = 1000;
// The message file is written in reads of at most this many bytes.
constexpr int MESSAGE_FILE_CHUNK = 5299;

constexpr const char *SYSPROFILE_FILE = "sysprofile.do";
constexpr const char *PROFILE_FILE = "profile.do";

// The default of the dp setting (-C, decimal comma).
extern uint8_t decimal_comma_default;
// The process's file-creation mask, read once at start-up.
extern int saved_umask;
// c(graphics): 1 from the Notes heading on.
extern uint8_t graphics;
// Console program: 1 when it uses no terminal control (input is not a
// terminal, or batch mode without "-es"). Starts at 1.
extern uint8_t plain_output;
// Set when start-up has put the first command in place; only then does the
// exit write the preferences back.
extern uint8_t startup_finished;
// The start-up options of this run.
extern StartupOptions startup_options;

// Called with each value written to `startup_stage` (null: nothing); lets a
// front end show progress and tests follow the order.
using StartupStageHook = void (*)(int stage);
extern StartupStageHook startup_stage_hook;

// Sets batch_mode to 1 when an option before the first plain argument has
// 'e' or 'E' as its second character, else to 0.
void batch_prescan(int argc, char **argv);

// -1 failed (a message has been shown), 0 no first command, 1 a first command
// waits in line_buf (cmd_tok points at it).
int engine_startup(int argc, char **argv);

// The option scan of the running program: 0 with *first_arg the index of the
// first argument that is not an option, or -1 after writing the usage text to
// standard error.
int startup_options_scan(int argc, char **argv, StartupOptions *opts, int *first_arg);
// Joins argv[first..argc) into out (size bytes), a file argument prefixed by
// its command word: 0, or -1 when the text does not fit.
int startup_first_command(int argc, char **argv, int first, bool windowed, char *out, int size);

// Looks for `file` (SYSPROFILE_FILE or PROFILE_FILE) and runs it, keeping a
// pending first command when `pending` is set. Nothing when not found.
void run_profile_do(const char *file, int pending);

void logo_show(const StartupOptions *opts);
// The Unicode note of the Notes block, numbered *counter (then incremented).
void startup_note_unicode(int *counter);
// The about command: version lines and usable memory. Returns 0.
int about_show();
int cmd_about(int mode);
