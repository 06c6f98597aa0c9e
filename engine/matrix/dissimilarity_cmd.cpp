#include <cstring>
#include <string>
#include <vector>

#include "console/frontend.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/dissimilarity.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int CONVERSION_WORD_SIZE = 129;
constexpr int NAME_STR_WIDTH_MAX = 32;   // names() strings become stripe names

int say(const char *text, int rc) {
    out_class = OUT_ERROR;
    out_text(text);
    out_newline();
    return rc;
}

// dissim()/s2d() argument: 0 with the conversion, or 198 after msg.
int conversion_word(const char *word, const char *msg, DissimConversion *out) {
    if (std::strlen(word) >= 2 && abbrev_match(word, "standard", 2)) {
        *out = DissimConversion::standard;
        return 0;
    }
    if (std::strcmp(word, "oneminus") == 0) {
        *out = DissimConversion::oneminus;
        return 0;
    }
    return say(msg, 198);
}

bool is_string(int v) { return vartype_is_string(cur_tables.typ[v - 1]); }

// String variables read as missing.
double cell(int v, int obs) { return is_string(v) ? system_missing : dsa_get_num(dsa_current, v, obs); }

const char *var_name(int v) { return cur_tables.nam + static_cast<size_t>(v - 1) * DSA_NAME_SIZE; }

std::string name_from_string(int v, int obs) {
    std::vector<char> buf(static_cast<size_t>(ST_STR_MAX) + 1, '\0');
    dsa_get_str(dsa_current, v, obs, buf.data());
    std::string s(buf.data());
    if (s.size() > NAME_STR_WIDTH_MAX) s.resize(NAME_STR_WIDTH_MAX);
    for (char &c : s) {
        if (c == ' ') c = '_';
        else if (c == '.') c = ',';
        else if (c == ':') c = ';';
    }
    return s;
}

}  // namespace

int matrix_dissimilarity_cmd() {
    const std::string target = tok_get(&cmd_tok, tok_delims);
    if (target.empty()) return error(198);
    if (int rc = name_check(target.c_str(), true)) return rc;
    if (int rc = reserved_name_check(target.c_str())) return rc;
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "=") != 0) return error(198);

    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    matrix_namespace = MATNS_PLAIN;

    const bool vars_mode = opt_switch(&cmd_tok, rec, "variables", 3, 0) == 1;
    const bool obs_mode = opt_switch(&cmd_tok, rec, "observations", 3, 0) == 1;
    if (vars_mode && obs_mode) return error(198);
    const bool by_obs = !vars_mode;
    int32_t name_var = 0;
    if (by_obs && opt_varlist(&cmd_tok, rec, "names", 4, &name_var, 1) != 1) name_var = 0;
    const bool allbinary = opt_switch(&cmd_tok, rec, "allbinary", 4, 0) == 1;
    const bool proportions = !allbinary && opt_switch(&cmd_tok, rec, "proportions", 4, 0) == 1;
    DissimConversion conversion = DissimConversion::none;
    char word[CONVERSION_WORD_SIZE];
    opt_words(&cmd_tok, rec, "dissim", 6, word, sizeof word, 1);
    const bool dissim_given = word[0] != '\0';
    if (dissim_given)
        if (int rc = conversion_word(word, "invalid dissim() argument", &conversion)) return rc;
    opt_words(&cmd_tok, rec, "s2d", 3, word, sizeof word, 1);
    if (word[0] != '\0') {
        if (dissim_given) return say("dissim() and s2d() may not be specified together", 198);
        if (int rc = conversion_word(word, "invalid s2d() argument", &conversion)) return rc;
    }
    std::vector<int> vars(rec->vl_vr, rec->vl_vr + rec->nvars);
    if (vars.empty())
        for (int v = 1; v <= cur_K; ++v) vars.push_back(v);
    int code = 0;
    double power = 0;
    bool is_dissimilarity = true;
    if (int rc = dissim_measure_parse(&code, &power, false, by_obs, static_cast<int>(vars.size()), &is_dissimilarity))
        return rc;
    if (code == DISSIM_GOWER && allbinary) return say("allbinary not allowed with Gower", 198);
    if (code == DISSIM_GOWER && proportions) return say("proportions not allowed with Gower", 198);
    if (is_dissimilarity) conversion = DissimConversion::none;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (name_var > 0) {
        const int t = cur_tables.typ[name_var - 1];
        if (t > ST_STR_MAX || t < 1) return say("only str# variables allowed in name()", 459);
        if (t > NAME_STR_WIDTH_MAX) return say("strings too long in name() variable", 459);
    }

    // The sample, and in variables mode the variables without a missing
    // value in it.
    std::vector<int> sample;
    int poll = 0;
    for (int i = rec->in_first; i <= rec->in_last && i <= cur_N; ++i) {
        if (break_poll(&poll)) {
            if (out_break) return 1;
        }
        if (std_ifpgm_true(i)) sample.push_back(i);
    }
    if (int rc = cond_eval_take()) return error(rc);
    if (!by_obs) {
        if (vars.size() < 2) return error(102);
        if (static_cast<int>(vars.size()) > matsize - 1) return error(908);
        if (code != DISSIM_GOWER) {
            std::vector<int> kept;
            for (int v : vars) {
                bool ok = true;
                for (int i : sample) ok = ok && !num_is_missing_or_nan(cell(v, i));
                if (ok) kept.push_back(v);
            }
            vars = kept;
            if (vars.size() < 2) return error(102);
        }
    }
    if (by_obs && vars.empty()) return error(102);
    std::vector<int> objs;   // the selected observations
    for (int i : sample) {
        bool ok = true;
        if (by_obs && code != DISSIM_GOWER)
            for (int v : vars) ok = ok && !num_is_missing_or_nan(cell(v, i));
        if (ok) objs.push_back(i);
    }
    if (objs.empty()) return error(2000);
    if (by_obs && objs.size() < 2) return error(2001);
    if (by_obs && static_cast<int>(objs.size()) > matsize - 1) return error(908);
    for (int v : vars)
        for (int i : objs) {
            const double x = cell(v, i);
            if (proportions && (x < 0 || x > 1)) return say("values must be between 0 and 1 inclusive", 459);
            if (allbinary && x != 0 && x != 1) return say("values must be 0 or 1", 459);
        }

    DissimData data;
    data.n = by_obs ? static_cast<int>(objs.size()) : static_cast<int>(vars.size());
    data.m = by_obs ? static_cast<int>(vars.size()) : static_cast<int>(objs.size());
    data.v.resize(static_cast<size_t>(data.n) * data.m);
    for (size_t o = 0; o < objs.size(); ++o)
        for (size_t k = 0; k < vars.size(); ++k) {
            const double x = cell(vars[k], objs[o]);
            if (by_obs) data.v[o * vars.size() + k] = x;
            else data.v[k * objs.size() + o] = x;
        }
    std::vector<double> result;
    if (int rc = dissim_compute(&result, data, code, power, by_obs, proportions, conversion)) return rc;

    Stripe names;
    if (!by_obs) {
        for (int v : vars) names.push_back(StripeElem{"", var_name(v)});
    } else {
        for (int i : objs)
            names.push_back(StripeElem{"", name_var > 0 ? name_from_string(name_var, i) : "obs" + std::to_string(i)});
    }
    const char *scratch = "<mat1>";
    matrix_drop_name(scratch);
    if (matrix_store(scratch, MAT_SYMMETRIC, result.data(), data.n, 0, data.n - 1, 0, data.n - 1) == nullptr) return 950;
    if (stripe_put(scratch, 10, names) || stripe_put(scratch, 11, names)) {
        matrix_drop_name(scratch);
        return 950;
    }
    matrix_move(target.c_str(), scratch);
    return out_break;
}
