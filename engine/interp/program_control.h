// Program control: if, else, while, foreach, forvalues and continue.
//
// Loops do not collect their bodies: in a program body they move
// `program_line` back to re-read the lines; at the keyboard or in a do-file
// the loop first becomes a temporary program (`loop_as_program`). A false
// condition, continue, break or a failing line switches the interpreter into
// scan mode (`cmd_execute` 0) up to the block's matching "}".
//
// Needs: the block runners (engine/syntax/block_cmd.h), the level state and
// program store, the macro store, the parse record and option readers, the
// expression evaluator (if/while conditions), numlists and varlists.
#pragma once
#include <cstddef>
#include <cstdint>

// Active foreach loops at most (the next one fails with 198).
constexpr int FOREACH_DEPTH_MAX = 9998;
// Active loops run as temporary programs at most.
constexpr int LOOP_PROGRAMS_MAX = 1000;
// Room for the numbers of "foreach ... of numlist".
constexpr int FOREACH_NUMLIST_MAX = 1600;

extern int32_t foreach_depth;
extern const char *foreach_list;   // macro key of the innermost running list
extern int32_t foreach_pos;
extern int32_t loop_program_count;

// Handlers: mode 0 if, 1 while.
int if_cmd(int is_while);
int else_cmd(int mode);
int foreach_cmd(int mode);
int forvalues_cmd(int mode);
int continue_cmd(int mode);

// The unused rest of the innermost running foreach list (leading blanks
// removed) into out, at most size - 1 bytes; "" when none runs.
void foreach_rest(char *out, size_t size);
// Runs the loop command of the current keyboard or do-file line as a
// temporary program.
int loop_as_program(bool is_loop);
