#include "engine/stats/ml_eval.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/scalars.h"
#include "engine/stats/ml_model.h"
#include "engine/stats/stripe_columns.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

bool missing(double v) { return num_is_missing_or_nan(v); }

// An integer global of the equation, or 304.
int read_int_global(const std::string &key, long *out) {
    return ml_global_int(key.c_str(), out) ? 0 : error(304);
}

}  // namespace

int mleval_cmd(int) {
    const std::string newname = tok_get(&cmd_tok, tok_delims);
    if (newname.empty() || newname == "=") return error(198);
    if (int rc = name_check(newname.c_str(), true)) return rc;
    if (std::string(tok_get(&cmd_tok, tok_delims)) != "=") return error(198);
    const std::string bname = tok_get(&cmd_tok, tok_delims);
    if (bname.empty()) return error(198);
    if (int rc = name_check(bname.c_str(), true)) return rc;
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const int e = opt_int(&cmd_tok, rec, "equation", 2, 1);
    const bool as_scalar = opt_switch(&cmd_tok, rec, "scalar", 3, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    int neq = 0;
    if (int rc = ml_read_neq(&neq)) return rc;
    if (int rc = ml_check_equation(e, neq)) return rc;

    matrix_namespace = MATNS_PLAIN;
    MatrixView b;
    if (!matrix_find(bname.c_str(), &b)) return err_line(("vector " + bname + " not found").c_str(), 111);
    long fp = 0, lp = 0;
    if (int rc = read_int_global(ml_global_key("ML_fp", e), &fp)) return rc;
    if (int rc = read_int_global(ml_global_key("ML_lp", e), &lp)) return rc;
    if (fp < 1 || fp > lp || lp > b.cols) return error(304);
    int offset = ml_global_var(ml_global_key("ML_xo", e));
    if (offset < 0) return -offset;
    int exposure = 0;
    if (offset == 0) {
        exposure = ml_global_var(ml_global_key("ML_xe", e));
        if (exposure < 0) return -exposure;
    }
    double delta = 0;
    if (const char *dn = macro_value(ml_global_key("ML_delta", e).c_str())) {
        double x = 0;
        std::string name = dn;
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (scalar_get(name.c_str(), &x, false) == 0) delta = x;
    }

    if (as_scalar) {
        char line[96];
        const char *ip = macro_value(ml_global_key("ML_ip", e).c_str());
        if (ip == nullptr || ip[0] != '1') {
            std::snprintf(line, sizeof line, "mleval, scalar: eq(%d) not constant", e);
            return err_line(line, 198);
        }
        if (offset || exposure) {
            std::snprintf(line, sizeof line, "mleval, scalar: eq(%d) may not have offset", e);
            return err_line(line, 198);
        }
        return scalar_set(newname.c_str(), matrix_elem(&b, 0, static_cast<int>(fp - 1)) + delta) ? error(950) : 0;
    }

    const int samp = ml_read_sample_var();
    if (samp < 0) return -samp;
    Stripe st;
    if (stripe_get(bname.c_str(), matrix_colstripe_type(MATNS_PLAIN), &st) != 0) st = stripe_default("c", b.cols);
    if (static_cast<long>(st.size()) < lp) return error(305);
    if (b.rows > matsize || b.cols > matsize) return error(908);
    const int k = static_cast<int>(lp - fp + 1);
    std::vector<StripeColumn> cols(static_cast<size_t>(k));
    std::vector<double> coef(static_cast<size_t>(k));
    bool uses_ts = false;
    for (int j = 0; j < k; ++j) {
        const int at = static_cast<int>(fp - 1) + j;
        if (int rc = stripe_column_resolve(st[static_cast<size_t>(at)].name, &cols[static_cast<size_t>(j)], &uses_ts)) return rc;
        coef[static_cast<size_t>(j)] = matrix_elem(&b, 0, at);
    }
    if (uses_ts)
        if (int rc = ts_settings_load()) return rc;
    if (int rc = var_add(newname.c_str(), ST_DOUBLE)) return rc;
    const int var = cur_K;
    int poll = 0;
    for (int i = 1; i <= cur_N; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        double xb = system_missing;
        if (dsa_get_num(dsa_current, samp, i) != 0) {
            xb = 0;
            for (int j = 0; j < k; ++j) {
                const double x = stripe_column_value(cols[static_cast<size_t>(j)], i);
                if (missing(x)) {
                    xb = system_missing;
                    break;
                }
                xb += x * coef[static_cast<size_t>(j)];
            }
        }
        if (!missing(xb) && offset) {
            const double o = dsa_get_num(dsa_current, offset, i);
            xb = missing(o) ? system_missing : xb + o;
        } else if (!missing(xb) && exposure) {
            const double x = dsa_get_num(dsa_current, exposure, i);
            xb = missing(x) || x <= 0 ? system_missing : xb + std::log(x);
        }
        if (delta != 0 && !missing(xb)) xb += delta;
        dsa_set_num(dsa_current, var, i, xb);
    }
    scratch_var_floor = cur_K;
    return 0;
}
