// _parse option rewriting: combine, combop, factor, factordot, expandarg.
// Each reads the text of a caller's local, rewrites its options part and
// stores the result in another local.
//
// Needs: the tokenizer, macro store, names, option readers, _parse's shared
// readers (parse_comma.h), errors and output.
#pragma once

int parse_combine_sub();
int parse_combop_sub();
int parse_factor_sub();
int parse_factordot_sub();
int parse_expandarg_sub();

// Offset of the first comma of text outside quotes and ( [ groups, -1 when
// none, or -198 after the unbalanced message.
int parse_options_start(const char *text);
