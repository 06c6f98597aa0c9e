#include "engine/data/datasignature.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/strl.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/varlist.h"

namespace {

// Fixed choices: every computation uses the same ones, so that equal data
// give equal signatures.
constexpr uint8_t PAD_BYTE = 0x5A;
constexpr int ROTATE_1 = 7;
constexpr int ROTATE_2 = 19;
constexpr int BIT_STEP = 7;      // bit i moves to (7 i + 3) mod 16, a permutation as 7 is odd
constexpr int BIT_SHIFT = 3;
constexpr int HALF_WORDS = 65536;
constexpr uint8_t STRL_KIND_BINARY = 1;
constexpr uint8_t STRL_KIND_TEXT = 2;
constexpr int SIGNATURE_TEXT_SIZE = 80;

std::vector<uint16_t> permutation_table()
{
    std::vector<uint16_t> t(HALF_WORDS);
    for (int h = 0; h < HALF_WORDS; ++h) {
        unsigned out = 0;
        for (int i = 0; i < 16; ++i)
            if (h & (1 << i)) out |= 1u << ((BIT_STEP * i + BIT_SHIFT) % 16);
        t[h] = static_cast<uint16_t>(out);
    }
    return t;
}

void pad(std::vector<uint8_t> &b, size_t from)
{
    while ((b.size() - from) % 8) b.push_back(PAD_BYTE);
}

uint32_t word_at(const std::vector<uint8_t> &b, size_t i)
{
    return static_cast<uint32_t>(b[i]) | static_cast<uint32_t>(b[i + 1]) << 8 |
           static_cast<uint32_t>(b[i + 2]) << 16 | static_cast<uint32_t>(b[i + 3]) << 24;
}

void put_word(std::vector<uint8_t> &b, size_t i, uint32_t w)
{
    for (int k = 0; k < 4; ++k) b[i + k] = static_cast<uint8_t>(w >> (8 * k));
}

void rotate(std::vector<uint8_t> &b, int r)
{
    if (b.size() < 4) return;
    uint32_t c = 0;
    for (size_t i = 0; i + 4 <= b.size(); i += 4) {
        const uint32_t w = word_at(b, i);
        put_word(b, i, (w >> r) | c);
        c = w << (32 - r);
    }
    put_word(b, 0, word_at(b, 0) | c);
}

uint32_t fold(std::vector<uint8_t> &b, const std::vector<uint16_t> &perm)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 <= b.size(); i += 4) {
        const uint16_t lo = perm[b[i] | b[i + 1] << 8], hi = perm[b[i + 2] | b[i + 3] << 8];
        b[i] = static_cast<uint8_t>(lo);
        b[i + 1] = static_cast<uint8_t>(lo >> 8);
        b[i + 2] = static_cast<uint8_t>(hi);
        b[i + 3] = static_cast<uint8_t>(hi >> 8);
        sum += static_cast<uint32_t>(lo) | static_cast<uint32_t>(hi) << 16;
    }
    return sum;
}

uint32_t mix_bytes(uint32_t s)
{
    uint8_t b0 = static_cast<uint8_t>(s), b1 = static_cast<uint8_t>(s >> 8),
            b2 = static_cast<uint8_t>(s >> 16), b3 = static_cast<uint8_t>(s >> 24);
    b3 = static_cast<uint8_t>(b0 + b1 + b2 + b3);
    b2 = static_cast<uint8_t>(b0 + b1 + b2 + b3);
    b1 = static_cast<uint8_t>(b0 + b1 + b2);
    b0 = static_cast<uint8_t>(b0 + b1);
    return static_cast<uint32_t>(b0) | static_cast<uint32_t>(b1) << 8 | static_cast<uint32_t>(b2) << 16 |
           static_cast<uint32_t>(b3) << 24;
}

// The value bytes of one cell as the signature reads them.
void append_cell(std::vector<uint8_t> &b, const DsaStore *s, int v, int i)
{
    const StorageType t = s->typ[v - 1];
    const unsigned char *p = dsa_cell_ptr(s, v, i);
    const int w = vartype_width(t);
    const size_t at = b.size();
    b.insert(b.end(), p, p + w);
    if (vartype_is_str(t)) {
        bool after_nul = false;
        for (size_t k = at; k < b.size(); ++k) {
            if (b[k] == 0) after_nul = true;
            if (after_nul) b[k] = 0;
        }
    }
}

int append_strl(std::vector<uint8_t> &b, const DsaStore *s, int v, int i)
{
    Dsablob *ref;
    GSO *g;
    dsa_get_strl_gso(&ref, &g, s, v, i);
    if (!g || gso_is_code(g)) return 1;
    if (g->type != GSO_BINARY && g->type != GSO_TEXT) {
        out_class = OUT_ERROR;
        out_apply_class();
        out_tagl("system failure: unknown GSO type.\nerror follows saying insufficient memory,\n"
                 "but error is really unknown GSO type.\n");
        return 1;
    }
    b.push_back(g->type == GSO_BINARY ? STRL_KIND_BINARY : STRL_KIND_TEXT);
    const int len = gso_content_len(g->type, g->storlen);
    b.insert(b.end(), gso_data(g), gso_data(g) + len);
    return 0;
}

}  // namespace

int data_signature(DataSignature *sig, const int *vars, int count, int first, int last,
                   const uint8_t *marker, bool full)
{
    const DsaStore *s = dsa_current;
    sig->sum1 = sig->sum2 = sig->names_sum = 0;
    sig->variables = count;
    sig->observations = 0;
    const std::vector<uint16_t> perm = permutation_table();
    if (count == 0) {
        for (int i = first; i <= last; ++i)
            if (!marker || marker[i]) sig->observations++;
    } else {
        std::vector<int> other, strls;
        for (int k = 0; k < count; ++k)
            (s->typ[vars[k] - 1] == ST_STRL ? strls : other).push_back(vars[k]);
        std::vector<uint8_t> stream;
        uint32_t sum1 = 0, sum2 = 0;
        for (int i = first; i <= last; ++i) {
            if (marker && !marker[i]) continue;
            sig->observations++;
            stream.clear();
            for (int v : other) append_cell(stream, s, v, i);
            pad(stream, 0);
            for (int v : strls) {
                const size_t from = stream.size();
                if (append_strl(stream, s, v, i)) return 1;
                pad(stream, from);
            }
            rotate(stream, ROTATE_1);
            const uint32_t s1 = fold(stream, perm);
            sum1 += s1;
            if (full) {
                rotate(stream, ROTATE_2);
                sum2 += fold(stream, perm);
            } else {
                const uint32_t b0 = s1 & 0xFF, b1 = s1 >> 8 & 0xFF, b2 = s1 >> 16 & 0xFF, b3 = s1 >> 24;
                sum2 += (256 * b0 + b3) + (256 * b2 + b1);
            }
        }
        sig->sum1 = mix_bytes(sum1);
        sig->sum2 = mix_bytes(sum2);
    }
    if (sig->with_names) {
        std::vector<uint8_t> names;
        for (int k = 0; k < count; ++k) {
            const char *n = dsa_var_name(const_cast<DsaStore *>(s), vars[k]);
            names.insert(names.end(), n, n + std::strlen(n));
        }
        pad(names, 0);
        rotate(names, ROTATE_1);
        const uint32_t v = fold(names, perm);
        sig->names_sum = (v & 0xFFFF) + (v >> 16);
    }
    return 0;
}

char *data_signature_text(char *out, int size, const DataSignature *sig)
{
    if (sig->with_names)
        std::snprintf(out, static_cast<size_t>(size), "%d:%d(%u):%u:%u", sig->observations, sig->variables,
                      sig->names_sum, sig->sum1, sig->sum2);
    else
        std::snprintf(out, static_cast<size_t>(size), "%d:%d:%u:%u", sig->observations, sig->variables,
                      sig->sum1, sig->sum2);
    return out;
}

int datasignature_cmd(int)
{
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    int rc = parse_std_syntax(&cmd_tok, rec);
    if (rc) return rc;
    opt_switch(&cmd_tok, rec, "default", 7, 0);
    const bool esample = opt_switch(&cmd_tok, rec, "esample", 7, 0) == 1;
    const bool fast = opt_switch(&cmd_tok, rec, "fast", 4, 0) == 1;
    DataSignature sig{};
    sig.with_names = opt_switch(&cmd_tok, rec, "names", 5, 1) == 1;
    if ((rc = opt_check_leftover(&cmd_tok, rec))) return rc;
    DsaStore *s = dsa_current;
    std::vector<int> vars;
    if (rec->has_varlist) {
        for (int k = 0; k < rec->nvars; ++k) vars.push_back(rec->vl_vr[k]);
    } else {
        for (int v = 1; v <= cur_K; ++v)
            if (std::strcmp(dsa_var_name(s, v), ESAMPLE_MARKER) != 0) vars.push_back(v);
    }
    const int first = rec->has_in ? rec->in_first : 1;
    const int last = rec->has_in ? rec->in_last : cur_N;
    std::vector<uint8_t> marker;
    if (esample) {
        if (rec->has_if) {
            out_class = OUT_ERROR;
            out_apply_class();
            out_text("if may not be combined with option esample");
            out_newline();
            return 198;
        }
        int e = 0;
        for (int v = 1; v <= cur_K; ++v)
            if (std::strcmp(dsa_var_name(s, v), ESAMPLE_MARKER) == 0) e = v;
        if (!e) {
            out_class = OUT_ERROR;
            out_apply_class();
            out_text("e(sample) not found");
            out_newline();
            return 301;
        }
        marker.assign(static_cast<size_t>(cur_N) + 1, 0);
        for (int i = first; i <= last; ++i) marker[i] = dsa_get_num(s, e, i) != 0;
    } else if (rec->has_if) {
        marker.assign(static_cast<size_t>(cur_N) + 1, 0);
        for (int i = first; i <= last; ++i) {
            marker[i] = expr_eval_double(rec, rec->ifpgm, i) != 0;
            if (rec->ifpgm->run_failed) return rec->ifpgm->run_failed;
        }
    }
    if (data_signature(&sig, vars.data(), static_cast<int>(vars.size()), first, last,
                       marker.empty() ? nullptr : marker.data(), !fast))
        return error(909);
    char text[SIGNATURE_TEXT_SIZE];
    data_signature_text(text, sizeof text, &sig);
    rresult_reset();
    rresult_set_macro("datasignature", text, static_cast<int>(std::strlen(text)));
    out_class = OUT_RESULT;
    out_apply_class();
    out_text("  ");
    out_text(text);
    out_newline();
    return 0;
}
