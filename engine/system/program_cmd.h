// The program command and the stored form of programs.
//
// A defined program is a pool object of kind 7 under its name: a
// `ProgramEntry` head followed by the body. The body is the line count n, a
// table of n + 1 offsets into the line area (line i runs from offset i to
// offset i + 1) and the lines, each one byte of indentation (the leading
// spaces it had) and the text without them, NUL-terminated, with runs of
// spaces outside double quotes squeezed to one and no trailing space. The
// pool's user word is n. Several objects may share a name: one global
// definition (empty owner) and the programs local to ado-files (owner = the
// ado-file's program).
//
// `program define` reads the body from the current input up to a line whose
// first word is `end`; `program list`, `dir` and `drop` show and remove
// programs. Also: the by-ability of a program, the member list of a class,
// the automatic discard of ado-loaded programs, and the reader that turns a
// loop typed at the keyboard into a temporary program.
//
// Needs: the interpreter's line reader, program lookup and drop
// (engine/interp/exec_levels.h), the ado loader's stamp, the parse record and
// option readers, name checks, the pool, the output primitives, stored
// results.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/interp/names.h"

struct Tokenizer;

constexpr int PROGRAM_LINES_MAX = 3500;
constexpr int PROGRAM_BYTES_MAX = 135600;
constexpr int PROGRAM_OWNER_SIZE = NAME_SIZE;
constexpr int PROGRAM_PROPERTIES_MAX = 80;

// The by-ability of a program.
enum ByKind : uint8_t {
    BY_NOT_BYABLE = 0,
    BY_ONECALL = 1,
    BY_RECALL = 2,          // also with header
    BY_RECALL_NOHEADER = 3,
    BY_NO_PROGRAM = 9,      // program_by_kind: no such program
};

// The head of a program object. The first word and the low bytes of the
// third and fifth words tell an automatically loaded global program that is
// not running (load stamp set, running clear, owner empty).
struct ProgramEntry {
    int32_t load_stamp;     // ado_load_stamp at definition; 0 not auto-loaded
    int32_t cmd_stamp;      // cmd_counter at definition and at each start
    uint8_t running;
    uint8_t sortpreserve;
    uint8_t class_program;  // a member program (owner "." name)
    uint8_t results_class;  // 0 none, 1 rclass, 2 sclass, 3 eclass
    uint8_t by_kind;        // ByKind
    uint8_t reserved;
    int16_t version;        // version in force at definition
    char owner[PROGRAM_OWNER_SIZE];
    char properties[PROGRAM_PROPERTIES_MAX + 1];
    int32_t nlines;
    // Followed by int32_t offsets[nlines + 1] and the line area.
};

int program_line_count(const ProgramEntry *p);
// Line i (0-based): the indentation byte, then the text; null out of range.
const char *program_line_at(const ProgramEntry *p, int i);
// Payload bytes of the object.
int32_t program_size(const ProgramEntry *p);

// Dispatcher handler.
int program_cmd(int mode);
int program_define();
int program_define_options(const char *name);
// Builds the object; reads the body up to `end` when body is null. 0, 110,
// 612, 950, 1000.
int program_store(const char *name, int result_class, int byable, int sortpreserve,
                  const char *properties, const char *body);
// Reads and stores one body line into out (room bytes left): the stored
// length with the indentation byte and the NUL; 0 at `end`; -612 at the end
// of input, -1 after Break, -1000 when the line does not fit. brace_depth
// (may be null) counts braces across lines for class programs.
int program_read_line(char *out, int room, int lineno, int *brace_depth);
int program_list();
int program_dir();
int program_drop_cmd();
// Checks the rest of cmd_tok as program names without consuming it. kind 1
// defined, 2 plug-in, 3 either.
int program_names_check(int allow_empty, int allow_subprograms, int kind);
int program_class_members(Tokenizer *tok);
// The by-ability of name in the current owner context; 9 when none.
int program_byable(const char *name);
int program_by_kind(const char *word);
// Defines name from first_line and the following input lines up to the
// brace that closes first_line's opening one. flags: reserved (0). 0 or the
// failure's code.
int program_define_reader(const char *name, int flags, const char *first_line);
// Drops every automatically loaded, global program that is not running
// (with its local programs), restarting the walk after each drop.
void programs_discard_auto();

// Set while member programs of a class are being defined (the class system);
// their names take the member-name test.
extern uint8_t program_member_defining;
