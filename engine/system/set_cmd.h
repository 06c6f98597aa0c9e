// The set command: finds an option by its name or minimum abbreviation in
// the option table and runs its handler, which reads the rest of the line
// from cmd_tok. Also the shared pieces of the handlers (on/off values, the
// `permanently` option and its note, the preference section) and the
// application of recorded settings at start-up.
//
// The handlers live by family: set_numbers.cpp, set_switches.cpp,
// set_texts.cpp, set_network.cpp, set_limits.cpp, set_terminal.cpp; the
// `: set` and `: log` macro functions in set_macro_fn.cpp.
//
// Needs: the tokenizer and options of engine/interp, the parse record, the
// preferences store (prefs_store.h), the settings (settings.h).
#pragma once

#include <string>
#include <cstddef>
#include <cstdint>

struct Tokenizer;

// Section of the set preferences in the console program.
constexpr const char SET_PREF_SECTION[] = "set_c";

// The dispatcher's handler of "set".
int set_cmd(int mode);

// Shared handlers.
int set_onoff_option(const char *name, uint8_t *flag);
int parse_on_off(Tokenizer *t, uint8_t *flag, bool check_rest);
char *onoff_text(char *dst, bool on);
int set_note_irrelevant(const char *name);
int set_note_obsolete(const char *name);

// Start-up application of recorded settings.
void pref_apply_early();
void pref_apply_locale_functions();
void pref_apply_late();
void set_graph_defaults_reset();

// Protocol helpers of the handlers (set_*.cpp).
// Reads the rest of the line: options allowed when allow_options, every
// other clause refused. *permanently (may be NULL when options are refused)
// is 1 when `permanently` was given, 0 for its negative form, else
// perm_default. Other options fail (198).
int set_read_rest(bool allow_options, int *permanently, int perm_default = 0);
// "({cmd:set NAME} preference recorded)" in the text class.
void set_note_recorded(const char *name);
// Reads "on"/"off" into *value with the standard messages (100 / 198).
int set_read_onoff(uint8_t *value);

// Handlers by family. Each returns a return code.
// numbers
int set_int_option(const char *name);
int set_parse_int(int *out, int *dst, int flags);
int set_linesize_pagesize(bool word_read, const char *word);
int set_more();
int set_level(bool credible);
int set_reventries();
int set_textsize();
int set_pollrate(bool rate);
int set_seed0();
int set_seed_family(const char *name);
// switches and words
int set_fv_display(char which);
int set_fv_wrap(const char *word);
int set_usecharalignment();
int set_graphics();
int set_dlgcert();
int set_profiling();
int set_printcolor(const char *name, int *setting);
int set_output();
int set_type();
int set_word_choice(const char *name);
int set_rng();
// texts
int set_number_format(char which);
int set_margins_list(int which);
int set_locale_ui();
int set_locale_functions();
int set_scheme();
int set_curscm();
int set_tolvalibs();
int set_uncompress();
int set_sortseed();
int set_prefix(bool old_form);
// network and Java
int set_proxy_switch(const char *name, uint8_t *flag);
int set_proxy_text(const char *name);
int set_proxy_port();
int set_timeout(const char *name, int *setting);
int set_java_heapmax();
int set_java_heapinit();
int set_java_vmpath();
// observations, fixed limits, trace, debug
int set_obs();
int set_maxvar();
int set_refused(const char *name);
int set_virtual();
int set_trace();
int set_tracedepth();
int set_tracehilite();
int set_flag();
int set_tol();
int set_memory_setting(const char *name);
int query_trace();
// terminal (set_terminal.cpp)
int set_inkey(bool input);  // false: set outkey
int set_term();

// Output sequences of the terminal that set outkey replaces, and the screen
// size set term gives (0: as the terminal says).
constexpr int TERM_OUT_KEY_COUNT = 8;
constexpr int TERM_OUT_SEQ_MAX = 11;
struct TermOutKey {
    const char *name;
    char seq[TERM_OUT_SEQ_MAX + 1];
};
extern TermOutKey term_out_keys[TERM_OUT_KEY_COUNT];
extern int term_cols;
extern int term_lines;

// Replaces the password of a "set httpproxypw VALUE" command line by a
// fixed mask, in place (line holds size bytes; without room for the mask
// the value's own bytes become "*"). For every place that echoes
// or keeps typed lines (results, logs, review buffer, command log).
// true when the line was masked.
bool set_line_mask_secret(char *line, size_t size);

// A copy of the line as it may be shown, logged or kept: the password of a
// "set httpproxypw" command masked.
std::string set_line_masked(const char *line);

// The preferences store's part of start-up (stage by stage) and of exit
// (step by step): called by the start-up and exit sequences.
void settings_startup_stage(int stage);
void settings_exit_step(int step);

// Extended macro functions `: set` and `: log`.
int macro_fn_set(Tokenizer *t, char *result);
int macro_fn_log(Tokenizer *t, char *result);
