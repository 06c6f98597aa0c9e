// The list extended macro function: macro texts taken as lists of words.
//
//   : list uniq|dups|sort|sizeof|retokenize|clean A
//   : list posof "text" in A
//   : list A |, -, &, in, ==, === B
//
// An operand is a name (local), "local name", "local(name)", "global name" or
// "global(name)"; an undefined macro is the empty list. Elements are
// separated by blanks; "simple" and `"compound"' quoted elements keep their
// quote kind, which the results write back. Elements that do not fit
// `line_max` are left out silently, except by the union, which fails (920).
//
// Needs: the tokenizer, the macro store, name checks, the allocator of
// engine/system, the error routines and output primitives.
#pragma once
#include <cstdint>

struct Tokenizer;

// A text split into elements. The arrays and the source copy are owned by
// the record's user: mlist_free releases them.
struct MacroList {
    int count = 0;
    char *source = nullptr;       // private copy; the split writes zeros into it
    char **items = nullptr;       // count element texts, inside source
    uint8_t *quote_kind = nullptr;  // 0 bare, 1 "simple", 2 `"compound"'
    uint8_t *mark = nullptr;      // working mark per element
};

// Reads the operation from tok (after the word "list") and writes the result
// into out (line_max bytes). 0, 198, 909, 920 or a name check's code.
int macro_list_fn(Tokenizer *tok, char *out);

// Number of elements of text.
int mlist_count(const char *text);
// Splits a copy of text into list, every mark set to mark. 0 or 909 (with
// its message; nothing left allocated).
int mlist_parse(MacroList *list, const char *text, uint8_t mark);
void mlist_free(MacroList *list);
