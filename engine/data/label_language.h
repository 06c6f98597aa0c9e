// Label languages: the variable labels, value-label attachments and the
// dataset label kept in several languages. The current language's labels are
// the ones the data carry; every other language lives in characteristics
// (_dta[_lang_list], _dta[_lang_c], and _lang_v_<L> / _lang_l_<L> of the
// variables and of _dta), so languages are saved and loaded with the data.
// The value labels themselves are shared by all languages.
//
// Needs: characteristics, variable and dataset labels, value-label names,
// the name check, r() results.
#pragma once

constexpr int LANG_NAME_MAX = 24;
constexpr int LANG_MAX = 100;

// `label language [name [, new copy rename delete]]`; the tokenizer stands
// after the word language.
int label_language_cmd();
// True when a variable uses value label lblname in the current language or,
// with two languages or more, in a saved one.
bool lang_vlab_in_use(const char *lblname);
