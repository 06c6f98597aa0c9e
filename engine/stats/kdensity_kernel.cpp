#include "engine/stats/kdensity_kernel.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/num_elementary.h"
#include "engine/expr/num_round.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double SQRT5 = 2.23606797749979;
constexpr double PI = 3.141592653589793;
constexpr double SQRT_2PI = 2.5066282746310002;
// Distances within this of the support's edge count as on it (rectangle).
constexpr double RECT_ROUND_UNIT = 1e-8;

}  // namespace

// Each kernel returns "." for a missing argument, and 0 on the (open)
// support's boundary.
double kde_k_epanechnikov(double u) {
    if (u >= system_missing) return system_missing;
    if (dbl_abs(u) >= SQRT5) return 0;
    return 0.75 * (1 - u * u / 5) / SQRT5;
}

double kde_k_epan2(double u) {
    if (u >= system_missing) return system_missing;
    if (dbl_abs(u) >= 1) return 0;
    return 0.75 * (1 - u * u);
}

double kde_k_biweight(double u) {
    if (u >= system_missing) return system_missing;
    if (dbl_abs(u) >= 1) return 0;
    const double t = 1 - u * u;
    return 0.9375 * t * t;
}

double kde_k_cosine(double u) {
    if (u >= system_missing) return system_missing;
    if (dbl_abs(u) >= 0.5) return 0;
    return 1 + std::cos(2 * PI * u);
}

double kde_k_gaussian(double u) {
    if (u >= system_missing) return system_missing;
    return std::exp(-u * u / 2) / SQRT_2PI;
}

double kde_k_parzen(double u) {
    if (u >= system_missing) return system_missing;
    const double a = dbl_abs(u);
    if (a >= 1) return 0;
    if (a < 0.5) return 4.0 / 3.0 - 8 * u * u * (1 - a);
    const double t = 1 - a;
    return 8.0 / 3.0 * t * t * t;
}

// Rounding first keeps distances that are 1 up to noise out of the support.
double kde_k_rectangle(double u) {
    if (u >= system_missing) return system_missing;
    if (dbl_abs(round_to_unit(u, RECT_ROUND_UNIT)) >= 1) return 0;
    return 0.5;
}

double kde_k_triangle(double u) {
    if (u >= system_missing) return system_missing;
    const double a = dbl_abs(u);
    if (a >= 1) return 0;
    return 1 - a;
}

namespace {

struct KernelOption {
    const char *word;
    int minabbrev;
    kde_kernel_fn fn;
};

// Read in this order; the first is the default.
constexpr KernelOption kKernels[] = {
    {"epanechnikov", 2, kde_k_epanechnikov}, {"biweight", 2, kde_k_biweight},
    {"cosine", 3, kde_k_cosine},             {"gaussian", 3, kde_k_gaussian},
    {"parzen", 3, kde_k_parzen},             {"rectangle", 3, kde_k_rectangle},
    {"triangle", 3, kde_k_triangle},         {"epan2", 5, kde_k_epan2},
};

bool is_string_var(int v) {
    const StorageType t = cur_tables.typ[v - 1];
    return vartype_is_str(t) || vartype_is_strl(t);
}

// One numeric variable from option name, else err_invalid("name()").
int option_var(ParseRecord *rec, const char *name, int minabbrev, const char *label, int *var) {
    int32_t vars[2] = {0, 0};
    const int n = opt_varlist(&cmd_tok, rec, name, minabbrev, vars, 2);
    if (n != 1 || is_string_var(vars[0])) return err_invalid(label);
    *var = vars[0];
    return 0;
}

int kde_run(bool squared) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_IW;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    if (rec->nvars < 1) return error(102);
    if (rec->nvars > 1) return error(103);
    const int xvar = rec->vl_vr[0];
    if (is_string_var(xvar)) {
        out_class = OUT_ERROR;
        out_text(("'" + std::string(dsa_var_name(dsa_current, xvar)) + "' found where numeric variable expected").c_str());
        out_newline();
        out_flush();
        return 7;
    }
    weight_assume_note(rec, WEIGHT_FW);
    const bool weighted = rec->has_weight;
    const bool iweights = weighted && rec->weight_kind == WEIGHT_IW;

    kde_kernel_fn kernel = nullptr;
    for (const KernelOption &k : kKernels) {
        if (!opt_switch(&cmd_tok, rec, k.word, k.minabbrev, 0)) continue;
        if (kernel != nullptr) return err_line("only one kernel may be specified", 198);
        kernel = k.fn;
    }
    if (kernel == nullptr) kernel = kKernels[0].fn;
    int atvar = 0, kdevar = 0;
    if (int rc = option_var(rec, "at", 2, "at()", &atvar)) return rc;
    if (int rc = option_var(rec, "kde", 3, "kde()", &kdevar)) return rc;
    double h = 0;
    if (opt_numbers(&cmd_tok, rec, "width", 1, &h, 1, true) != 1) return err_invalid("width()");
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    // The sample: in range, if true, x not missing, a usable weight.
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    std::vector<double> xs, ws;
    int poll = 0;
    double total = 0;
    for (int i = rec->in_first; i <= last; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        if (rec->has_if && !ifpgm_true(rec, i)) continue;
        const double x = dsa_get_num(dsa_current, xvar, i);
        if (x >= system_missing) continue;
        double w = 1;
        if (weighted) {
            const int rc = weight_value_check(rec, &w, i);
            if (rc < 0) continue;
            if (rc > 0) return rc;
        }
        xs.push_back(x);
        ws.push_back(w);
        total += w;
    }
    if (int rc = cond_eval_take()) return error(rc);
    if (xs.empty()) return by_ignore_noobs_rc(error(2000));

    double c = weighted ? total : static_cast<double>(xs.size());
    if (iweights) c = 1;
    if (h < 0) return err_line("option width() requires positive values", 198);
    if (h > 0) c *= squared ? h * h : h;

    for (int j = 1; j <= cur_N; ++j) {
        const double a = dsa_get_num(dsa_current, atvar, j);
        if (a >= system_missing) {
            dsa_set_num(dsa_current, kdevar, j, system_missing);
            continue;
        }
        double s = 0;
        if (h > 0) {
            for (size_t i = 0; i < xs.size(); ++i) {
                if (break_poll(&poll) && out_break) return out_break;
                const double u = (xs[i] - a) / h;
                const double k = kernel(u);
                s += (squared ? k * k : k) * ws[i];
            }
        }
        dsa_set_num(dsa_current, kdevar, j, s / c);
    }
    return 0;
}

}  // namespace

int kde_cmd(int) { return kde_run(false); }
int kde2_cmd(int) { return kde_run(true); }
