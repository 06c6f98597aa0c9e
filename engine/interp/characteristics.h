// Characteristics: named texts attached to the dataset (owner "_dta") or to
// one variable (owner = the variable's name), written owner[name].
//
// Each one is a pool entry of kind POOL_CHARACTERISTIC named after its owner;
// the payload is the CHAR_NAME_SIZE-byte characteristic name followed by the
// NUL-terminated contents, and the entry's user word is the contents length
// with its NUL. Empty contents mean "no such characteristic". Notes are the
// characteristics "note1", "note2", ... with their count in "note0".
//
// While a dataset is being combined with the one in memory its
// characteristics are staged (kinds CHAR_KIND_STAGED / CHAR_KIND_STAGED_NOTE)
// and then committed or discarded.
//
// Names compare exactly (case-sensitive). Also here: the char command and the
// readers for macro references and the extended macro function.
//
// Needs: the pool, the dataset store, variable lookup, the name check, the
// output primitives, the scratch lines of the macro store.
#pragma once
#include <cstdint>

#include "engine/interp/names.h"

struct Tokenizer;

constexpr int CHAR_NAME_MAX = NAME_MAX_BYTES;
constexpr int CHAR_NAME_SIZE = CHAR_NAME_MAX + 1;
// Contents are bounded by min(line_max, CHAR_CONTENTS_LIMIT).
constexpr int CHAR_CONTENTS_LIMIT = 67784;
constexpr int CHAR_NOTES_MAX = 9999;
constexpr int32_t CHAR_KIND_STAGED_NOTE = 41;
constexpr int32_t CHAR_KIND_STAGED = 42;

// min(line_max, CHAR_CONTENTS_LIMIT): contents hold at most this less one.
int char_bound();

// Deletes owner[name], then stores contents when not NULL and not empty.
// 0, 1004 (too long, message written) or 950 (no pool memory).
int char_set(const char *owner, const char *name, const char *contents);
// The stored contents, or NULL.
const char *char_get(const char *owner, const char *name);
// Whole contents into dst (char_bound() bytes suffice), "" when absent.
char *char_get_copy(const char *owner, const char *name, char *dst);
// At most dstlen bytes (dst ends at dstlen - 1), "" when absent.
char *char_get_n(const char *owner, const char *name, char *dst, int dstlen);
// The entry's payload or NULL; len gets the contents length with its NUL
// (0 when absent). len may be NULL.
void *char_find(const char *owner, const char *name, int32_t *len);
// First (prev NULL) or next characteristic of owner (NULL: of every owner,
// the owner then written to owner_out, POOL_NAME_SIZE bytes). name_out gets
// the CHAR_NAME_SIZE-byte name; contents_out (may be NULL) a pointer to the
// contents. Returns the entry's payload or NULL at the end.
void *char_iterate(void *prev, const char *owner, char *owner_out,
                   char *name_out, const char **contents_out);
// The same walk keyed by the previous contents pointer; returns the next
// characteristic's contents or NULL.
const char *char_iterate_contents(const char *prev_contents, const char *owner,
                                  char *owner_out, char *name_out);
// Deletes the characteristics and the variable label of owner (NULL: of every
// owner). The dataset store calls it through var_attrs_drop_hook.
void var_attrs_drop(const char *owner);

// Parses owner[name] at tok. owner_out gets POOL_NAME_SIZE bytes, name_out
// CHAR_NAME_SIZE. 0, 198 or the lookup's code.
int char_parse_ref(Tokenizer *tok, char *owner_out, char *name_out,
                   bool allow_nothing, bool allow_empty_name);
// The extended macro function "char": owner[name] gives the contents,
// owner[] the names of owner's characteristics. out holds line_max bytes.
int char_macro_value(Tokenizer *tok, char *out);
// The `owner[name]' macro reference: text/len is what stands between the
// reference's quotes. Writes the contents into out (size bytes, cut there),
// "" when there is none or no closing bracket.
void char_ref_text(const char *text, int len, char *out, int size);

// Staging for append and merge, and its end.
int char_stage(const char *owner, const char *name, const char *contents,
               bool accept_notes);
int char_stage_commit(bool discard, bool merge_notes);

// The char command (dispatcher handler).
int char_cmd(int mode);
