#include "engine/data/spctest_cmd.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/fsa_map.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double REPEAT_MAX = 4294967295.0;   // r() as an unsigned 32-bit count

// Keeps the timed reads from being optimised away.
volatile double spctest_sink = 0;

enum class Test { COMPEXP, XEQ, DATA, STORE, INLINE_DATA, INLINE_STORE };

struct Subcommand {
    const char *word;
    Test test;
};
constexpr Subcommand SUBCOMMANDS[] = {
    {"compexp", Test::COMPEXP}, {"xeq", Test::XEQ}, {"data", Test::DATA},
    {"store", Test::STORE}, {"inlinedata", Test::INLINE_DATA}, {"inlinestore", Test::INLINE_STORE},
};

void set_specs(ParseRecord *rec, bool varlist)
{
    parse_record_reset_specs(rec);
    rec->varlist_spec = varlist ? CLAUSE_REQUIRED : CLAUSE_NOT_ALLOWED;
    rec->vl_existing = 1;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_REQUIRED;
}

// r(#) as an unsigned count; 0 when absent or below 1.
uint32_t repeat_count(ParseRecord *rec)
{
    double r = 0;
    if (opt_numlist(&cmd_tok, rec, "r", 1, &r, 1, false) != 1) return 0;
    if (!(r >= 1)) return 0;
    return r >= REPEAT_MAX ? static_cast<uint32_t>(REPEAT_MAX) : static_cast<uint32_t>(r);
}

double decode(const unsigned char *p, StorageType t)
{
    switch (t) {
    case ST_DOUBLE: {
        double d;
        std::memcpy(&d, p, 8);
        return d;
    }
    case ST_FLOAT: {
        uint32_t bits;
        std::memcpy(&bits, p, 4);
        const float f = std::bit_cast<float>(bits);
        if (f < MissingValue::FLOAT_DOT) return f;
        return std::bit_cast<double>(MissingValue::DOUBLE_DOT_BITS | (static_cast<uint64_t>(bits & 0x7FFFFFu) << 29));
    }
    case ST_LONG: {
        int32_t c;
        std::memcpy(&c, p, 4);
        return c <= MissingValue::LONG_MAX_VALUE ? c : MissingValue::of_double(c - MissingValue::LONG_DOT);
    }
    case ST_INT: {
        int16_t c;
        std::memcpy(&c, p, 2);
        return c <= MissingValue::INT_MAX_VALUE ? c : MissingValue::of_double(c - MissingValue::INT_DOT);
    }
    case ST_BYTE: {
        const int8_t c = static_cast<int8_t>(*p);
        return c <= MissingValue::BYTE_MAX_VALUE ? c : MissingValue::of_double(c - MissingValue::BYTE_DOT);
    }
    default: return MissingValue::DOUBLE_DOT;
    }
}

void encode_missing(unsigned char *p, StorageType t)
{
    switch (t) {
    case ST_DOUBLE: {
        const double d = MissingValue::DOUBLE_DOT;
        std::memcpy(p, &d, 8);
        return;
    }
    case ST_FLOAT: {
        const float f = MissingValue::FLOAT_DOT;
        std::memcpy(p, &f, 4);
        return;
    }
    case ST_LONG: {
        const int32_t c = MissingValue::LONG_DOT;
        std::memcpy(p, &c, 4);
        return;
    }
    case ST_INT: {
        const int16_t c = MissingValue::INT_DOT;
        std::memcpy(p, &c, 2);
        return;
    }
    case ST_BYTE: *p = static_cast<unsigned char>(MissingValue::BYTE_DOT); return;
    default: return;
    }
}

// The cell of (v, i) located through the segment map.
unsigned char *cell_at(const DsaStore *s, uint32_t seg, int v, int i)
{
    return s->seg[seg] + static_cast<size_t>(static_cast<uint32_t>(i) - seg * s->n_per_S) * s->width +
           s->off[v - 1];
}

int data_test(Test test, const std::vector<int> &vars, uint32_t n, bool smart)
{
    DsaStore *s = dsa_current;
    const int N = cur_N;
    double sum = 0;
    for (uint32_t rep = 0; rep < n; ++rep) {
        for (int i = 1; i <= N; ++i) {
            const uint32_t row_seg = fsa_segment(s, static_cast<uint32_t>(i));
            for (int v : vars) {
                switch (test) {
                case Test::DATA: sum += dsa_get_num(s, v, i); break;
                case Test::STORE: dsa_set_num(s, v, i, MissingValue::DOUBLE_DOT); break;
                case Test::INLINE_DATA: {
                    const uint32_t seg = smart ? row_seg : fsa_segment(s, static_cast<uint32_t>(i));
                    sum += decode(cell_at(s, seg, v, i), s->typ[v - 1]);
                    break;
                }
                default: {
                    const uint32_t seg = smart ? row_seg : fsa_segment(s, static_cast<uint32_t>(i));
                    encode_missing(cell_at(s, seg, v, i), s->typ[v - 1]);
                    break;
                }
                }
            }
        }
    }
    spctest_sink = sum;
    return 0;
}

}  // namespace

int spctest_cmd(int)
{
    std::string word = tok_get(&cmd_tok, tok_delims);
    const Subcommand *sub = nullptr;
    for (const Subcommand &c : SUBCOMMANDS)
        if (word == c.word) sub = &c;
    if (!sub) return error(199);
    ParseRecord *rec = &cmd_parse;
    int rc;
    if (sub->test == Test::COMPEXP || sub->test == Test::XEQ) {
        if (std::strcmp(tok_get(&cmd_tok, tok_delims), "=") != 0) return error(198);
        char *start = cmd_tok.c_ptr;
        ExprProgram prog;
        expr_prog_clear(&prog);
        if ((rc = expr_compile(&cmd_tok, &prog, EXPR_NUM_OR_STR, false, false, nullptr, 0))) return rc;
        set_specs(rec, false);
        rc = parse_std_syntax(&cmd_tok, rec);
        const uint32_t n = rc ? 0 : repeat_count(rec);
        if (!rc) rc = opt_check_leftover(&cmd_tok, rec);
        if (!rc && n == 0) rc = error(198);
        if (rc) {
            expr_prog_destroy(&prog);
            return rc;
        }
        for (uint32_t k = 0; k < n; ++k) {
            if (sub->test == Test::XEQ) {
                spctest_sink = expr_eval_double(rec, &prog, 1);
                continue;
            }
            Tokenizer t;
            tok_init(&t, start);
            ExprProgram again;
            expr_prog_clear(&again);
            if ((rc = expr_compile(&t, &again, EXPR_NUM_OR_STR, false, false, nullptr, 0))) break;
            expr_prog_destroy(&again);
        }
        expr_prog_destroy(&prog);
        return rc;
    }
    set_specs(rec, true);
    if ((rc = parse_std_syntax(&cmd_tok, rec))) return rc;
    const uint32_t n = repeat_count(rec);
    bool smart = false;
    if (sub->test == Test::INLINE_DATA || sub->test == Test::INLINE_STORE)
        smart = opt_switch(&cmd_tok, rec, "smartsegmentlogic", 5, 0) == 1;
    if ((rc = opt_check_leftover(&cmd_tok, rec))) return rc;
    if (n == 0) return error(198);
    std::vector<int> vars;
    for (int k = 0; k < rec->nvars; ++k) {
        const int v = rec->vl_vr[k];
        if (!vartype_is_numeric(dsa_current->typ[v - 1])) return error(109);
        vars.push_back(v);
    }
    return data_test(sub->test, vars, n, smart);
}
