// Command-line execution: the road of one line from input to return code.
//
// `read_next_line` fetches a line into `line_buf` (from the keyboard, a
// do-file, or the body of the running program), `run_next_command`
// substitutes its macros, cuts off the command word into `cmd_word`, hands it
// to the dispatcher and prints the return-code line. Here too: the nested
// entry points that run a command text at once (`exec_command_text`,
// `run_command_line`), push and the Break switch.
//
// All of it is plain global state of the engine thread.
//
// Needs: the tokenizer, the dispatcher, macro substitution, the output
// primitives, the line reader and settings of engine/system, the dataset
// (variables beyond the scratch-variable floor are dropped after a command).
#pragma once
#include <cstdint>
#include <cstdio>

#include "engine/interp/names.h"
#include "engine/system/time_stamp.h"

struct Tokenizer;

// The command word: the first token of the line cut to this many characters.
constexpr int CMD_WORD_MAX = 128;

// The size `line_buf` has before start-up sizes it from `line_len_max`.
constexpr int LINE_BUF_DEFAULT = 51816;

// The current command line; macro substitution rewrites it in place. It holds
// `line_buf_size` bytes (`line_len_max` once start-up has run).
extern char *line_buf;
extern int line_buf_size;
// The cursor over `line_buf` from which every built-in reads its arguments.
extern Tokenizer cmd_tok;
extern char cmd_word[CMD_WORD_MAX + 1];
// Sets cmd_word from a token, cut at CMD_WORD_MAX characters.
void cmd_word_set(const char *token);
// The result of the last command run by `run_next_command`.
extern int last_rc;

extern uint8_t engine_executing;    // set by the main loop around run_next_command
extern uint8_t gui_run_active;      // a submitted line runs (run_command_line)
extern uint8_t gui_drain_suppressed;
extern uint8_t exit_requested;      // ends the current level
extern uint8_t exit_system;         // ends the program
extern uint8_t cmd_execute;         // 0 while lines are read but not run
// Loop and branch state of the running level (each level saves its caller's):
// inside a running loop body; 0 none, 1 continue, 2 break requested; the
// last if condition was true (the following else is skipped).
extern uint8_t in_loop;
extern uint8_t loop_exit;
extern uint8_t else_state;
extern uint8_t in_program;          // lines come from a program body
extern uint8_t line_expanded;       // the current input line was substituted
// The quiet level in force when the running do-file or program level began;
// noisily returns to it.
extern uint8_t level_start_quiet;

extern int break_enabled;   // Break handling on (initially 1)
extern int break_off;       // 1 while Break handling is off
extern int break_stash;     // a pending Break held aside while handling is off

extern int rc_captured;         // what capture kept: _rc and c(rc)
extern double rmsg_time_value;  // seconds of the last command: c(rmsg_time)

// Variables of the dataset beyond this count are dropped after each command.
extern int scratch_var_floor;

// No by prefix in force (by_state 0); the current by group is the last one.
// The by prefix owns their meaning; every line starts with them reset.
extern int by_state;
extern int by_last_group;

// The state of the running do-file or program level that the line reader
// looks at; the level runner sets it.
constexpr int PROGRAM_NAME_SIZE = NAME_SIZE;
extern int exec_depth;              // levels in progress (0: interactive)
extern int trace_base;              // depth below which nothing is traced
extern std::FILE *input_file;       // the do-file being read, or null
extern uint8_t input_eof;           // the do-file's end was reached
extern int program_line;            // next body line of the running program
extern char cur_program[PROGRAM_NAME_SIZE];
// The program (the ado-file) whose local definitions are searched first.
extern char cur_owner[PROGRAM_NAME_SIZE];
extern uint8_t in_class_program;
// Payload of the pool entry of the program being read (null: look it up).
extern void *cur_program_entry;

// 0: a line is in line_buf and cmd_tok points at it; 1: no line.
int read_next_line(bool from_program, int mode);
// A line read_next_line passes over: blank, or a "*" comment.
bool line_passed_over(const char *line);
// 1: go on; 0: the level ends (exit requested).
int run_next_command();
void post_command_line(const TimeStamp &start);
// Runs a command text at once, without macro substitution and without a
// return-code line; cmd_tok is as it was afterwards.
int exec_command_text(const char *text);
// The windowed front end's entry: 1 run, 0 refused (the engine is busy).
int run_command_line(const char *text, int *rc_out, bool echo);
// True when the line's command is forvalues, foreach or while (behind any
// capture, noisily or quietly prefixes).
bool is_block_command(Tokenizer *tok);
uint32_t line_hash(const char *text);
// The dispatcher's per-command reset, without counting a command.
void cmd_state_reset();
// Drops the dataset's variables beyond the scratch-variable floor.
void drop_scratch_vars();

int push_cmd(int mode);
void queue_command_keys(const char *text, bool no_prefix);
// Returns the previous state.
int set_break_enabled(int on);
