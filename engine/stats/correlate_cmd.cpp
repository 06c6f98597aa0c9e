#include "engine/stats/correlate_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/math_kernels.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/accumulation.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int LABEL_WIDTH = 12;
constexpr int COLUMN_NAME_WIDTH = 8;
constexpr int CELL_WIDTH = 9;
constexpr int ROW_HEAD = 14;
constexpr int VERSION_COEF_GONE = 1100;
// Legacy numbered results.
constexpr int LEGACY_N = 1, LEGACY_VAR1 = 3, LEGACY_PAIR = 4, LEGACY_VAR2 = 5;

bool is_string_var(int v) {
    const int t = cur_tables.typ[v - 1];
    return t <= ST_STR_MAX || t == ST_STRL;
}

void put_text(int cls, const char *text) {
    out_class = cls;
    out_text(text);
}

struct Column {
    std::string name;  // the variable's own name
    std::string op;    // time-series operator prefix without its dot
};

int show_matrix(const std::vector<Column> &cols, std::vector<double> &m, int ld, bool cov, bool wrap) {
    const int k = static_cast<int>(cols.size());
    auto M = [&](int i, int j) -> double & { return m[static_cast<size_t>(i) * ld + j]; };
    bool any_op = false;
    for (const Column &c : cols) any_op = any_op || !c.op.empty();
    const int per_block = wrap ? k : (linesize - ROW_HEAD) / CELL_WIDTH > 0 ? (linesize - ROW_HEAD) / CELL_WIDTH : 1;
    char buf[FMT_RESULT_MAX + 64];
    out_newline();
    for (int l = 1; l <= k; l += per_block) {
        const int h = l + per_block < k + 1 ? l + per_block : k + 1;
        out_class = OUT_TEXT;
        out_spaces(13);
        out_tagl("{c |}");
        if (any_op) {
            out_text(" ");
            for (int j = l; j < h; ++j) {
                std::string p = cols[static_cast<size_t>(j - 1)].op;
                if (p.empty()) {
                    out_spaces(CELL_WIDTH);
                    continue;
                }
                if (p.size() >= 8) p = p.substr(0, 6) + ".";
                out_spaces(8 - static_cast<int>(p.size()));
                out_text((p + ".").c_str());
            }
            out_newline();
            out_spaces(13);
            out_tagl("{c |}");
        }
        for (int j = l; j < h; ++j) {
            std::snprintf(buf, sizeof buf, "%9s", abbrev_varname(cols[static_cast<size_t>(j - 1)].name.c_str(), COLUMN_NAME_WIDTH));
            out_text(buf);
        }
        out_newline();
        if (out_break) return 1;
        std::snprintf(buf, sizeof buf, "{hline 13}{c +}{hline %d}", CELL_WIDTH * (h - l));
        out_tagl(buf);
        out_newline();
        for (int i = l; i <= k; ++i) {
            out_class = OUT_TEXT;
            std::snprintf(buf, sizeof buf, "%12s ", abbrev_varname(cols[static_cast<size_t>(i - 1)].name.c_str(), LABEL_WIDTH));
            out_text(buf);
            out_tagl("{c |}");
            out_class = OUT_RESULT;
            for (int j = l; j <= i && j < h; ++j) {
                if (cov) {
                    out_text(" ");
                    out_text(format_number_to(buf, "%8.0g", M(i, j)));
                    continue;
                }
                const double p = M(i, i) * M(j, j);
                if (p == 0) {
                    out_text(format_number_to(buf, "%9.0f", system_missing));
                    if (j != i) M(i, j) = system_missing;
                } else if (j == i) {
                    out_text(format_number_to(buf, "%9.4f", 1.0));
                } else {
                    M(i, j) /= p;
                    out_text(format_number_to(buf, "%9.4f", M(i, j)));
                }
            }
            out_newline();
            if (out_break) return 1;
        }
    }
    return 0;
}

int correlate_run(ParseRecord *rec, std::vector<double> &m, int ld) {
    const bool cov = opt_switch(&cmd_tok, rec, "covariance", 1, 0) != 0;
    const bool coef = opt_switch(&cmd_tok, rec, "_coef", 2, 0) != 0;
    const bool wrap = opt_switch(&cmd_tok, rec, "wrap", 1, 0) != 0;
    bool format = true, means = false;
    if (!coef) {
        format = opt_switch(&cmd_tok, rec, "format", 1, 1) != 0;
        means = opt_switch(&cmd_tok, rec, "means", 1, 0) != 0;
    }
    opt_scale(&cmd_tok, rec, WEIGHT_AW, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    std::vector<Column> cols;
    for (int i = 0; i < rec->nvars; ++i) {
        const TsOp *op = parse_var_tsop(rec, i);
        Column c;
        c.name = dsa_var_name(dsa_current, parse_var_index(rec, i));
        if (op) {
            std::string full = tsop_var_name(op, parse_var_index(rec, i));
            const size_t dot = full.rfind('.');
            if (dot != std::string::npos) c.op = full.substr(0, dot);
        }
        cols.push_back(c);
    }
    if (int rc = parse_tsops_materialize(rec)) return rc;
    rresult_reset();
    if (coef) {
        if (version_in_force >= VERSION_COEF_GONE) {
            out_class = OUT_ERROR;
            out_text("correlate's _coef option is deprecated, use estat vce\n");
            return 198;
        }
        return error(301);
    }
    // String variables are dropped from the list with a note.
    int kept = 0;
    for (int i = 0; i < rec->nvars; ++i) {
        const int v = rec->vl_vr[i];
        if (is_string_var(v)) {
            char buf[200];
            std::snprintf(buf, sizeof buf, "(%s ignored because string variable)\n", dsa_var_name(dsa_current, v));
            put_text(OUT_TEXT, buf);
            continue;
        }
        rec->vl_vr[kept] = v;
        cols[static_cast<size_t>(kept)] = cols[static_cast<size_t>(i)];
        ++kept;
    }
    rec->nvars = kept;
    cols.resize(static_cast<size_t>(kept));
    if (kept == 0) return error(102);
    AccumOpts o;
    accum_opts_init(&o);
    o.show_obs = 1;
    o.use_formats = format;
    o.means_table = means;
    o.deviations = 1;
    if (int rc = accum_crossprod(rec, &o, m.data(), ld)) {
        rresult_set_scalar("N", 0, STAMP_VISIBLE);
        legacy_result_slots[LEGACY_N] = 0;
        return by_ignore_noobs_rc(rc);
    }
    auto M = [&](int i, int j) -> double & { return m[static_cast<size_t>(i) * ld + j]; };
    const int k = kept;
    const double N = M(0, 0);
    rresult_set_scalar("N", N, STAMP_VISIBLE);
    legacy_result_slots[LEGACY_N] = N;
    for (int j = 0; j <= k; ++j) M(0, j) = 0;
    for (int i = 1; i <= k; ++i)
        for (int j = 1; j <= i; ++j) M(i, j) = (N / (N - 1)) * (M(i, j) / N);
    // A single variable pairs with itself, so its results are its own
    // variance (or correlation 1) rather than cells outside the matrix.
    const double var1 = M(1, 1);
    const double var2 = k > 1 ? M(2, 2) : var1;
    const double c12 = k > 1 ? M(2, 1) : var1;
    if (!cov)
        for (int i = 1; i <= k; ++i) M(i, i) = safe_sqrt(M(i, i));
    if (int rc = show_matrix(cols, m, ld, cov, wrap)) return rc;
    if (cov) {
        legacy_result_slots[LEGACY_VAR1] = var1;
        legacy_result_slots[LEGACY_PAIR] = c12;
        legacy_result_slots[LEGACY_VAR2] = var2;
        rresult_set_scalar("cov_12", c12, STAMP_VISIBLE);
        rresult_set_scalar("Var_2", var2, STAMP_VISIBLE);
        rresult_set_scalar("Var_1", var1, STAMP_VISIBLE);
    } else {
        for (int i = 1; i <= k; ++i) M(i, i) = M(i, i) != 0 ? 1.0 : system_missing;
        const double rho = k > 1 ? M(2, 1) : M(1, 1);
        legacy_result_slots[LEGACY_VAR1] = 1;
        legacy_result_slots[LEGACY_PAIR] = rho;
        legacy_result_slots[LEGACY_VAR2] = 1;
        rresult_set_scalar("rho", rho, STAMP_VISIBLE);
    }
    for (int i = 1; i <= k; ++i)
        for (int j = i + 1; j <= k; ++j) M(i, j) = M(j, i);
    Stripe names(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) {
        const Column &c = cols[static_cast<size_t>(i)];
        names[static_cast<size_t>(i)].name = c.op.empty() ? c.name : c.op + "." + c.name;
    }
    matrix_namespace = MATNS_R;
    if (matrix_store("C", MAT_SYMMETRIC, m.data(), ld, 1, k, 1, k) == nullptr) return 950;
    if (stripe_put("C", matrix_rowstripe_type(MATNS_R), names) || stripe_put("C", matrix_colstripe_type(MATNS_R), names))
        return 950;
    return 0;
}

}  // namespace

int correlate_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->tsop_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->by_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_IW;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const int ld = matsize;
    std::vector<double> m;
    try {
        m.assign(static_cast<size_t>(ld) * ld, 0.0);
    } catch (const std::bad_alloc &) {
        return error(909);
    }
    const OutputStateGuard saved;
    const int rc = correlate_run(rec, m, ld);
    return rc;
}
