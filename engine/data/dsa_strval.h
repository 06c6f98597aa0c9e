// Cells as the expression machinery's string values (StrValue), strL cell
// values of a dataset file being loaded, and strL column measures.
//
// Getters return a new StrValue the caller releases with strtemp_free; when
// memory is short they set *err to 1 (if it was 0) and return the shared
// empty value (pinned, safe to pass to strtemp_free). Put forms consume the
// value; copy forms do not. strL writes report failures through
// strl_storage_error and return its code.
//
// Needs: the evaluator's string values (engine/expr/str_value.h), the strL
// values, the parse record and the if-condition test.
#pragma once
#include <cstdint>

#include "engine/data/dsa_store.h"

struct StrValue;
struct Dsablob;
struct ParseRecord;

// The shared empty value.
StrValue *dsa_strval_empty();

StrValue *dsa_get_strval(const DsaStore *s, int v, int i, int *err);
StrValue *dsa_get_strval_n(const DsaStore *s, int v, int i, int n, int *err);
StrValue *dsa_get_strl_strval(const DsaStore *s, int v, int i, int *err);
StrValue *dsa_get_strl_strval_n(const DsaStore *s, int v, int i, int n, int *err);
StrValue *dsa_get_str_strval(const DsaStore *s, int v, int i, int *err);
// The first n characters of the cell's text.
StrValue *dsa_get_str_prefix(const DsaStore *s, int v, int i, int n, int *err);

int dsa_put_strval(DsaStore *s, int v, int i, StrValue *value);
int dsa_put_strl_strval(DsaStore *s, int v, int i, StrValue *value);
int dsa_copy_strval(DsaStore *s, int v, int i, const StrValue *value);
int dsa_copy_strl_strval(DsaStore *s, int v, int i, const StrValue *value);
int dsa_put_loading_strl(DsaStore *s, int v, int i, StrValue *value);
// 0, 1 when the types do not allow sharing, or the storage error's code.
int dsa_share_strl(DsaStore *s, int v, int i, int w, int j);
int dsa_share_loading_strl(DsaStore *s, int v, int i, int w, int j);

// A copy of at most n content bytes of a cell reference's value into *out
// (null reference: an empty short form); 0, or 1 when memory is short
// (*out is then the shared empty value).
int dsa_strl_strval_n(StrValue **out, const Dsablob *ref, int n);

// Loading strL cells (type 32768): a plain file position, or a (v, o)
// reference laid out by the file's format release (117: two 32-bit words;
// later: 16-bit v, 48-bit o; earlier: zeros).
constexpr int STRL_VO_RELEASE = 117;
void dsa_set_strl_pos(DsaStore *s, int v, int i, int pos);
int dsa_get_strl_pos(const DsaStore *s, int v, int i);
void dsa_set_strl_vo(DsaStore *s, int v, int i, int vv, int64_t o, int release);
void dsa_get_strl_vo(const DsaStore *s, int v, int i, int *v_out, int64_t *o_out, int release);

// Longest content length of strL variable v over 1.._N, or over pr's in
// range where its if condition holds; stop > 0 ends the scan at the first
// length above stop.
int dsa_strl_maxlen(const DsaStore *s, ParseRecord *pr, int v, int stop);
// Bytes held by strL variable v: 8 per observation, 12 per reference, and
// 28 plus the value's size per value record (counted once; each record is
// left marked with the first observation that refers to it).
uint64_t dsa_strl_memsize(DsaStore *s, int v);
