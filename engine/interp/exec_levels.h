// Execution levels: do-files, run, include and the calls of defined
// programs.
//
// `level_run` runs one level: `level_push` reads the file name and options
// (files) or takes the program entry (programs), saves the interpreter state
// that a level may change for itself into an `ExecLevel` on the caller's
// frame, and stores the arguments as local macros; the loop reads and runs
// lines until the end, an error (with stop), Break or exit; `level_pop`
// releases what the level made (local macros, temporary names, temporary
// files, preserved data) and brings the caller's state back. This happens
// on every way out, so an error inside a program leaves no trace of its
// level. At most EXEC_DEPTH_MAX levels nest.
//
// Also here: the program lookup of the dispatcher and the class system
// (`program_find`, `program_find_local`, `program_drop`) and the body-line
// fetch of the line reader.
//
// Needs: the line reader and command runner (execute.h), the tokenizer, the
// parse record and option readers, the macro store, the level clean-up of
// engine/syntax, settings, temporary files, the pool, the program store of
// engine/system/program_cmd.h, the trace lines.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/interp/execute.h"
#include "engine/system/settings.h"

struct Tokenizer;
struct ProgramEntry;

enum LevelKind : uint8_t {
    LEVEL_DO = 0,       // do: echoed, "end of do-file" at the end
    LEVEL_RUN = 1,      // run: quiet for the whole file
    LEVEL_PROGRAM = 3,  // a defined program's body
    LEVEL_INCLUDE = 4,  // include: shares the caller's locals, no arguments
};

// Levels in progress at most; the next one fails with 1000.
constexpr int EXEC_DEPTH_MAX = 64;

// The record a level keeps of its caller, on the frame of level_run.
struct ExecLevel {
    std::FILE *reader = nullptr;       // the file opened for this level
    std::FILE *outer_file = nullptr;   // the caller's input_file
    int32_t outer_level_id = 0;
    int32_t outer_delimit = 0;
    int32_t outer_line = 0;
    int32_t tempfile_mark = 0;
    int32_t outer_preserve = -1;
    int32_t outer_trace_base = 0;
    int16_t outer_caller_version = 0;
    uint8_t quiet = 0;
    uint8_t level_quiet = 0;
    char program[PROGRAM_NAME_SIZE] = {};
    char owner[PROGRAM_NAME_SIZE] = {};
    uint8_t outer_in_program = 0;
    uint8_t stop = 1;
    uint8_t was_running = 0;
    uint8_t outer_in_class = 0;
    uint8_t in_loop = 0;
    uint8_t loop_exit = 0;
    uint8_t var_temps = 0;             // the caller's mark of made temporary variables
    uint8_t else_state = 0;
    uint8_t program_class = 0;
    uint8_t outer_dofile_active = 0;
    uint8_t sortpreserve = 0;          // the caller's sortpreserve mark
    int32_t outer_esthold_auto = 0;    // the caller's automatic-restore hold
    uint8_t outer_version8 = 1;        // the caller's missing-value version flag
    uint8_t sorted_saved = 0;          // this program saved the sort order
    // trace, tracedepth, rmsg, more, version, user version, rng, the fv and
    // margins settings, the five text settings and the locale.
    LevelSettings settings;
    bool counted = false;              // exec_depth was raised for this level
};

// 1 while a do-file supplies the input.
extern uint8_t dofile_active;
// -1 unless the running level has preserved its data.
extern int preserve_mark;
// The temporary-name mark of the running level (names made since then
// belong to it).
extern int level_id;
// The version in force at the caller when the running level began.
extern int16_t caller_version;
// The results class of the running program: 0 none, 1 r, 2 s, 3 e.
extern uint8_t program_results_class;
// 1 while the running program was declared sortpreserve.
extern uint8_t sortpreserve_active;
// The program entry handed over by the class system for the next program
// level (null: looked up by name).
extern ProgramEntry *level_program_override;

// The other subsystems' name for exec_depth.
inline int &program_depth = exec_depth;

// kind: LevelKind. 0, the code of the command that stopped the level, 1 for
// Break, or the code of a failure to open it.
int level_run(int kind, bool keep_class_return);
int level_push(ExecLevel *level, int kind);
void level_pop(ExecLevel *level, int kind, bool keep_class_return);
// Stores the unread rest of tok as local macros 0, 1, 2, ...
int level_set_args(Tokenizer *tok);

// which: 1 defined programs, 2 plug-in programs, any other value both. The
// definition local to owner wins, else the global one; null when none.
void *program_find(const char *name, const char *owner, int which);
// The definition of name local to owner (found = 1), or, when name equals
// owner, its global definition (found tells whether there is one).
void *program_find_local(const char *name, const char *owner, int *found);
// 1 dropped, 0 nothing dropped (none, or running).
int program_drop(const char *name);

// The next body line of the running program into line_buf, its leading
// indentation byte as one blank: 0 a line, 1 none left (or no program).
int program_body_next();
// The same line copied into dst (size bytes) for Tolva's line reader.
int program_body_fetch(char *dst, int size);
// Line index of the running program's body as stored (its first byte is
// the indentation byte that a read turns into a blank); null out of range or
// outside a program.
const char *program_body_line(int index);
