#include "engine/stats/summarize_cmd.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/frontend.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/math_kernels.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/output/format_width.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/output/number_output.h"
#include "engine/stats/summarize_detail.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

SummaryStats summary_stats;

namespace {

constexpr int SEPARATOR_DEFAULT = 5;
constexpr int LABEL_WIDTH = 12;
constexpr int VALUE_WIDTH = 9;

// Counts observations between polls of the GUI pump.
double finite_or_missing(double x) {
    return (x >= system_missing || !std::isfinite(x)) ? system_missing : x;
}

// Older programs read the last column's statistics by slot number.
constexpr int SLOT_N = 1, SLOT_SUM_W = 2, SLOT_MEAN = 3, SLOT_VAR = 4, SLOT_MIN = 5, SLOT_MAX = 6,
              SLOT_SUM = 18;

void post_slots(const SummaryStats &st) {
    legacy_result_slots[SLOT_N] = st.N;
    legacy_result_slots[SLOT_SUM_W] = st.sum_w;
    legacy_result_slots[SLOT_MEAN] = st.mean;
    legacy_result_slots[SLOT_VAR] = st.Var;
    legacy_result_slots[SLOT_MIN] = st.min;
    legacy_result_slots[SLOT_MAX] = st.max;
    legacy_result_slots[SLOT_SUM] = st.sum;
}

void post_results(bool full, const SummaryStats &st, double sd) {
    post_slots(st);
    rresult_set_scalar("N", st.N, 0);
    rresult_set_scalar("sum_w", st.sum_w, 0);
    if (full) {
        rresult_set_scalar("mean", st.mean, 0);
        rresult_set_scalar("Var", st.Var, 0);
        rresult_set_scalar("sd", sd, 0);
        rresult_set_scalar("min", st.min, 0);
        rresult_set_scalar("max", st.max, 0);
        rresult_set_scalar("sum", st.sum, 0);
        return;
    }
    rresult_set_scalar("sum", st.sum, 0);
    if (st.N != 0) {
        rresult_set_scalar("mean", st.mean, 0);
        rresult_set_scalar("min", st.min, 0);
        rresult_set_scalar("max", st.max, 0);
    }
}

void print_header(bool wcol) {
    out_newline();
    out_class = OUT_TEXT;
    out_tagl("    Variable {c |}     ");
    if (!wcol) out_text("   ");
    out_text("Obs      ");
    if (wcol) out_text("Weight      ");
    out_text("  Mean   ");
    if (!wcol) out_text(" ");
    out_text("Std. Dev.       ");
    out_text("Min        Max");
    out_newline();
}

void print_rule(bool wcol) {
    out_class = OUT_TEXT;
    out_tagl(wcol ? "{hline 13}{c +}{hline 65}" : "{hline 13}{c +}{hline 57}");
    out_newline();
}

void print_row(const ParseRecord *rec, const char *name, int var, bool format) {
    const bool wcol = rec->has_weight && (rec->weight_kind == WEIGHT_AW || rec->weight_kind == WEIGHT_IW);
    const SummaryStats &st = summary_stats;
    out_class = OUT_TEXT;
    const char *ab = abbrev_varname(name, LABEL_WIDTH);
    out_spaces(LABEL_WIDTH - utf8_display_width(ab, static_cast<int>(std::strlen(ab))));
    out_text(ab);
    out_text(" ");
    out_vbar();
    if (wcol) {
        out_result_number("%8.0fc", st.N);
        out_text(" ");
        out_result_number("%11.0g", st.sum_w);
    } else {
        out_result_number("%11.0fc", st.N);
    }
    if (st.N == 0) {
        out_newline();
        return;
    }
    out_text("   ");
    char fmt[FMT_SLOT_SIZE] = "%9.0g";
    if (format) fmt_with_width("%9.0g", dsa_var_format(dsa_current, var), fmt);
    int pad = 0;
    if (std::strncmp(fmt, "%d", 2) == 0) {
        char buf[FMT_RESULT_MAX + 1];
        const int len = static_cast<int>(std::strlen(format_number_to(buf, fmt, st.mean)));
        if (len > VALUE_WIDTH) std::strcpy(fmt, "%d");
        else pad = VALUE_WIDTH - len;
        out_spaces(pad);
    }
    const bool ty = std::strcmp(fmt, "%ty") == 0;
    if (ty) out_spaces(5);
    out_result_number(fmt, st.mean);
    out_spaces(2);
    if (!wcol) out_spaces(1);
    const double sd = st.Var < system_missing ? safe_sqrt(st.Var) : system_missing;
    out_result_number(fmt_is_date(fmt) ? "%9.0g" : fmt, sd);
    out_spaces(pad + 2);
    if (ty) out_spaces(5);
    out_result_number(fmt, st.min);
    out_spaces(2 + pad);
    if (ty) out_spaces(5);
    out_result_number(fmt, st.max);
    out_newline();
    out_flush();
}

// The observations of the in range whose if condition holds; empty when
// every one of them does (the whole range is then the sample).
int build_sample(ParseRecord *rec, std::vector<int> *sample, bool *whole) {
    *whole = true;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    if (!rec->has_if) return 0;
    BreakPoller poll;
    for (int i = rec->in_first; i <= last; ++i) {
        if (int rc = poll.step()) return rc;
        if (ifpgm_true(rec, i)) sample->push_back(i);
        else *whole = false;
    }
    if (int rc = cond_eval_take()) return error(rc);
    if (*whole) sample->clear();
    return 0;
}

int build_weights(ParseRecord *rec, const std::vector<int> &sample, bool whole,
                  std::vector<double> *weights) {
    if (!rec->has_weight) return 0;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    const int n = whole ? (last >= rec->in_first ? last - rec->in_first + 1 : 0)
                        : static_cast<int>(sample.size());
    weights->resize(static_cast<size_t>(n));
    BreakPoller poll;
    for (int k = 0; k < n; ++k) {
        if (int rc = poll.step()) return error(rc);
        const int obs = whole ? rec->in_first + k : sample[static_cast<size_t>(k)];
        double w = 0;
        const int rc = weight_value_check(rec, &w, obs);
        if (rc > 0) return rc;
        (*weights)[static_cast<size_t>(k)] = w;
    }
    return 0;
}

int summarize_table(ParseRecord *rec, const std::vector<std::string> &names, bool format,
                    bool meanonly, int separator) {
    std::vector<int> sample;
    std::vector<double> weights;
    bool whole = true;
    if (int rc = build_sample(rec, &sample, &whole)) return rc;
    if (int rc = build_weights(rec, sample, whole, &weights)) return rc;
    const bool wcol = rec->has_weight && (rec->weight_kind == WEIGHT_AW || rec->weight_kind == WEIGHT_IW);
    const bool show = !meanonly && out_quiet_level < QUIET_QUIETLY;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    const int nsample = whole ? (last >= rec->in_first ? last - rec->in_first + 1 : 0)
                              : static_cast<int>(sample.size());
    const OutputState saved = out_state_save();
    for (int i = 0; i < rec->nvars; ++i) {
        const int var = rec->vl_vr[i];
        const int rc = summarize_var_stats(rec, var, meanonly, whole ? nullptr : sample.data(),
                                           rec->has_weight ? weights.data() : nullptr, nsample);
        if (rc) {
            out_state_restore(saved);
            return rc;
        }
        if (!show) continue;
        if (i == 0) {
            print_header(wcol);
            print_rule(wcol);
        } else if (separator > 0 && i % separator == 0) {
            print_rule(wcol);
        }
        print_row(rec, names[static_cast<size_t>(i)].c_str(), var, format);
        out_state_restore(saved);
        if (out_break) return out_break;
    }
    out_state_restore(saved);
    return 0;
}

}  // namespace

int summarize_var_stats(ParseRecord *rec, int var, bool meanonly, const int *sample,
                        const double *weights, int nsample) {
    rresult_reset();
    DsaStore *s = dsa_current;
    const double miss = system_missing;
    const bool wt = rec->has_weight && weights != nullptr;
    CompSum sw, sx;
    int count = 0;
    long double mn = miss, mx = -miss;
    BreakPoller poll;
    auto obs_at = [&](int k) { return sample ? sample[k] : rec->in_first + k; };
    for (int k = 0; k < nsample; ++k) {
        if (int rc = poll.step()) return error(rc);
        const double x = dsa_get_num(s, var, obs_at(k));
        if (!(x < miss)) continue;
        double w = 1;
        if (wt) {
            w = weights[k];
            if (!(w < miss) || w == 0) continue;
            sw.add(w);
        }
        sx.add(w * x);
        if (x < mn) mn = x;
        if (x > mx) mx = x;
        ++count;
    }
    SummaryStats &st = summary_stats;
    if (wt && rec->weight_kind == WEIGHT_FW) st.N = std::floor(sw.value() + 0.5);
    else st.N = count;
    if (!wt) sw.s = count;
    st.min = count ? static_cast<double>(mn) : miss;
    st.max = count ? static_cast<double>(mx) : miss;
    st.mean = miss;
    st.Var = miss;
    if (st.N != 0 && sx.s < miss) st.mean = finite_or_missing(sx.value() / sw.value());
    const double sum_w = finite_or_missing(sw.value());
    const double sum = finite_or_missing(sx.value());
    if (meanonly || st.N == 0) {
        st.sum_w = sum_w;
        st.sum = sum;
        post_results(false, st, miss);
        return 0;
    }
    if (st.mean < miss) {
        CompSum ss;
        for (int k = 0; k < nsample; ++k) {
            if (int rc = poll.step()) return error(rc);
            const double x = dsa_get_num(s, var, obs_at(k));
            if (!(x < miss)) continue;
            double w = 1;
            if (wt) {
                w = weights[k];
                if (!(w < miss) || w == 0) continue;
            }
            const double d = x - st.mean;
            const double dd = d * d;
            ss.add(w * dd);
        }
        double v = miss;
        if (st.N > 1) {
            if (wt && rec->weight_kind == WEIGHT_AW)
                v = (st.N / (st.N - 1)) * (ss.value() / sw.value());
            else if (wt && sw.s - 1 == 0)
                v = miss;
            else
                v = ss.value() / (sw.value() - 1);
        }
        st.Var = finite_or_missing(v);
    }
    const double sd = st.Var < miss ? safe_sqrt(st.Var) : miss;
    st.sum_w = sum_w;
    st.sum = sum;
    post_results(true, st, sd);
    return 0;
}

int summarize_parse_run(ParseRecord *rec) {
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->tsop_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->by_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_IW;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const bool format = opt_switch(&cmd_tok, rec, "format", 1, 0);
    const int separator = opt_int(&cmd_tok, rec, "separator", 3, SEPARATOR_DEFAULT);
    weight_assume_note(rec, WEIGHT_AW);
    const bool detail = opt_switch(&cmd_tok, rec, "detail", 1, 0);
    const bool meanonly = opt_switch(&cmd_tok, rec, "meanonly", 4, 0);
    if (meanonly && detail) {
        const OutputStateGuard saved;
        out_class = OUT_ERROR;
        out_text("only one of meanonly or detail may be specified");
        out_newline();
        return 198;
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (separator < 0) return error(198);
    std::vector<std::string> names;
    for (int i = 0; i < rec->nvars; ++i) {
        const TsOp *op = parse_var_tsop(rec, i);
        const int v = parse_var_index(rec, i);
        names.emplace_back(op ? tsop_var_name(op, v) : dsa_var_name(dsa_current, v));
    }
    if (int rc = parse_tsops_materialize(rec)) return rc;
    if (detail) return summarize_detail(rec, names, format);
    return summarize_table(rec, names, format, meanonly, separator);
}

int summarize_cmd(int) { return summarize_parse_run(&cmd_parse); }
