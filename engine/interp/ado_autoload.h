// Unrecognized command words and the autoload of ado-files.
//
// A command word that names no built-in is looked up as a program (defined
// or plug-in, the running program's local definitions first). When there is
// none, `ado_autoload` finds word.ado along the ado path, runs it in the
// manner of `run` so that it defines the program, and checks that it did.
// Loads nest (an ado-file may use a command that loads another), so the
// interrupted line (line_buf, cmd_tok, cmd_word, cur_owner) is kept in a
// pool object per depth and comes back after the load. Programs loaded this
// way stay in memory, trimmed to the adosize budget least recently used
// first; a failed load drops every automatically loaded program that is
// not running.
//
// Needs: the program store and lookup, the level runner, the ado path
// lookup, the pool, name checks, the output primitives.
#pragma once
#include <cstdint>

struct Tokenizer;

extern int ado_load_depth;
// cmd_counter when the current load began; 0 when none. Programs defined
// during a load carry it as their load stamp.
extern int ado_load_stamp;
extern uint8_t ado_load_is_class;
// 0 while ado_autoload runs an ado-file, else 1.
extern uint8_t not_loading_ado;

// The dispatcher's path for a word that is no built-in: runs the program of
// that name, loading it from the ado path first when needed.
int cmd_run_unrecognized();

// suffix "ado" or "class". 0, or 199, 9403, or the failed load's code.
int ado_autoload(const char *suffix, bool check_defined);
// 1 saved, 0 when memory is short.
int adoload_push(Tokenizer *tok, int depth, bool is_class);
// 1 restored, 0 when no saved state exists.
int adoload_pop(Tokenizer *tok, int depth);
// Drops automatically loaded programs, least recently used first, until
// they fit the adosize budget or the next candidate is the just-finished
// load's.
void adoload_budget();
