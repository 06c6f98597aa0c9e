// The do, run and include commands, and the return value of class programs
// (class exit). The exit command itself is in builtin_cmds.h.
//
// do and run read a file (name completed with ".do") at a new execution
// level with the rest of the line as arguments; run shows nothing of the
// file's output; include runs the file's lines at the caller's level, sharing
// its local macros.
//
// The class return value is a number, a text (in the pool entry "cret") or a
// counted reference to a class-system node.
//
// Needs: the level runner (exec_levels.h), the parse record, the option
// readers, the expression evaluator, the dataset's change flag.
#pragma once
#include <cstdint>

// Dispatcher handlers: mode 0 do, 1 run, 4 include.
int do_cmd(int mode);
int class_exit_cmd(int mode);

enum ClassReturnState : uint8_t {
    CRET_NONE = 0,
    CRET_NUMBER = 1,
    CRET_TEXT = 2,
    CRET_NODE = 3,
};
struct ClassReturn {
    ClassReturnState state = CRET_NONE;
    double number = 0;
    void *node = nullptr;  // a class-system node (counted reference)
};
extern ClassReturn class_return;

void cret_set_number(double x);
// The text [begin, end): 0 stored, 1 refused (an overlap with the stored
// text that is not a plain cut, or no memory).
int cret_set_text(const char *begin, const char *end);
void cret_set_node(void *node);
void cret_clear();
void *cret_get_node();
double cret_get_number();
const char *cret_get_text();
