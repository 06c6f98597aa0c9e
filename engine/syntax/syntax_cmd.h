// The syntax command: a program states a template such as
//   syntax varlist(min=2 numeric) [if] [in] [aw fw] [, Detail Level(integer 5) *]
// and its argument text (local 0) is checked against it; the pieces land in
// the caller's locals (varlist, if, in, exp, weight, using, one per option).
//
// The template compiler turns each element into the clause-specification
// words that the parse command's clause engine reads from the locals varlist,
// in, if, exp, weight, using and options; the engine then runs in syntax mode
// and replaces each specification by its result.
//
// Needs: the tokenizer, macro store, names, errors, the clause engine
// (clause_engine.h) and option specifications (option_spec.h).
#pragma once
#include <cstdint>

// 1 while syntax_cmd runs the clause engine.
extern uint8_t syntax_mode;

// Clause specification buffers hold this many bytes with the terminator.
constexpr int SYNTAX_CLAUSE_SPEC_SIZE = 84;
// The options specification holds at most this many characters.
constexpr int SYNTAX_OPTIONS_SPEC_MAX = 5400;
// Message words and the anything/name target are at most this long.
constexpr int SYNTAX_WORD_MAX = 128;
// Nesting of ( and [ inside an anything element.
constexpr int SYNTAX_NEST_MAX = 49;

// The state of an anything, name or namelist element of the running syntax.
struct SyntaxNameSpec {
    uint8_t kind;        // 0 none, 1 anything, 2 name or namelist
    uint8_t required;
    uint8_t equalok;
    uint8_t everything;
    uint8_t local;
    int32_t min_count;
    int32_t max_count;
    char word[SYNTAX_WORD_MAX + 1];
    char target[SYNTAX_WORD_MAX + 2];   // the local's key: "_" + name
};
extern SyntaxNameSpec syntax_name_spec;

// The command (the row's mode is ignored).
int syntax_cmd(int mode = 0);
int syntax_compile_template();
// spec holds SYNTAX_CLAUSE_SPEC_SIZE bytes. 0 good, 1 bad element.
int syntax_varlist_element(char *spec);
int syntax_name_element();
int syntax_take_names();
int syntax_take_anything();
