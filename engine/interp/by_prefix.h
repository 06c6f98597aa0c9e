// The by and bysort prefixes: run a command once per group of observations
// sharing the values of the by variables. By-able built-ins run once per
// group with the group as their observation range; programs declared
// byable(onecall) run once and group themselves from the by macros;
// byable(recall) programs run once per group with a marker variable.
//
// Also here: the by values the expression functions _by(), _byindex(),
// _bylastcall(), _byn1() and _byn2() read, and the program-start hook.
//
// Needs: the parse record and sort (engine/data/sort_cmd.h), the dispatcher,
// the macro store, the program store (by kinds), the dataset store.
#pragma once
#include <cstdint>

constexpr int BY_DEPTH_MAX = 100;

struct ByCallRecord {
    int32_t group;     // from 1
    int32_t first;
    int32_t last;
    uint8_t kind;      // ByKind; 0 no call pending
    uint8_t lastcall;  // the last group
};

// By prefixes active around programs (numbers the !BY macros).
extern int by_depth;
// 1 while a recall loop runs.
extern uint8_t by_recall;
// 1 while the prefix autoloads an ado-file to learn what the word is.
extern uint8_t by_autoload;
// A command under by may store a variable count here (-1 none); the loop
// cuts the dataset back to it when it ends.
extern int by_floor_restore;
// The by variables (1-based variable numbers) of the running prefix.
extern int by_nvars;
extern int16_t *by_vars;
// The call pending for the next program start, and that of the running
// program (with the level depth it belongs to).
extern ByCallRecord by_pending;
extern ByCallRecord by_current;

// Dispatcher handler of by (mode 0) and bysort (mode 1).
int by_cmd(int sort_default);
int by_run_builtin(int rc0);
int by_run_onecall(int rc0);
int by_run_recall(int kind, int rc0);

int by_fn_by();
int by_fn_byindex();
int by_fn_bylastcall();
int by_fn_byn(bool first);

// Program start: sets `_byvars`, `_byrc0`, `_byindex` when a by call is
// pending. Called with the new level's locals in place.
void by_program_enter();

// sortpreserve programs: save the sort order and an index of the
// observations at the start (`_sortindex` names it); at the end put the
// observations back in that order. Called by the program level's start and
// end; restore false only drops what save made.
extern int sortpreserve_depth;
int sortpreserve_save();
int sortpreserve_restore(bool restore);

// The groups of one sorted variable within first..last among the
// observations that pass cmd_parse's if condition (legacy graphs' by()):
// the number of groups (starts/ends hold max entries) or a negated code.
// var 0: one group. A numeric variable's missing values end the range.
int by_sorted_groups(int var, int first, int last, int *starts, int *ends, int max);
// The by(varname) option: its variable number, a negated code, or 0 when
// the option is absent.
int by_option_var();

// The canonical name of the built-in a word selects, or null; the same for
// the by-able built-ins.
const char *cmd_canonical_name(const char *word);
const char *byable_builtin_name(const char *word);
