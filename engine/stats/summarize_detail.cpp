#include "engine/stats/summarize_detail.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "console/frontend.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/expr/math_kernels.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/output/format_width.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/output/number_output.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int TITLE_WIDTH = 61;
constexpr int TITLE_LINE_BYTES = 50;
constexpr int VALUE_WIDTH = 9;
constexpr int NPCT = 9;
constexpr double PCT_POINTS[NPCT] = {1, 5, 10, 25, 50, 75, 90, 95, 99};
constexpr const char *PCT_NAMES[NPCT] = {"p1", "p5", "p10", "p25", "p50", "p75", "p90", "p95", "p99"};
// Legacy numbered result slot of each percentile, in PCT_POINTS order, and
// of the other statistics that older programs read by number.
constexpr int PCT_SLOTS[NPCT] = {16, 7, 8, 9, 10, 11, 12, 13, 17};
constexpr int SLOT_N = 1, SLOT_SUM_W = 2, SLOT_MEAN = 3, SLOT_VAR = 4, SLOT_MIN = 5, SLOT_MAX = 6,
              SLOT_SKEW = 14, SLOT_KURT = 15, SLOT_SUM = 18;
constexpr double PCT_INT_TOL = 1e-15;
constexpr double PCT_WEIGHT_TOL = 1e-7;
constexpr int NEXTREME = 4;

struct Row {
    double x;
    double w;
    int obs;
};

// Percentiles of the sorted rows (row j is rows[j - 1]).
void percentiles(const std::vector<Row> &rows, bool weighted, double W, double out[NPCT]) {
    const int n = static_cast<int>(rows.size());
    auto at = [&](int j) { return rows[static_cast<size_t>(j - 1)].x; };
    if (!weighted) {
        for (int k = 0; k < NPCT; ++k) {
            const double p = PCT_POINTS[k];
            const double P = n * p / 100.0;
            const double a = 100.0 * std::floor(P + 0.5), b = n * p;
            if (std::fabs(a - b) / (std::fabs(b) + 1) < PCT_INT_TOL) {
                const int i = static_cast<int>(std::floor(P + 0.5));
                out[k] = i >= n ? at(n) : (at(i) + at(i + 1)) / 2;
            } else {
                out[k] = at(static_cast<int>(std::floor(P)) + 1);
            }
        }
        return;
    }
    const double tol = 100 * W * PCT_WEIGHT_TOL;
    int j = 0;
    double C = 0, Cp = 0;
    for (int k = 0; k < NPCT; ++k) {
        const double T = W * PCT_POINTS[k];
        while (100 * C < T && j < n) {
            Cp = C;
            ++j;
            C += rows[static_cast<size_t>(j - 1)].w;
        }
        if (j < 1) j = 1;
        double r = at(j);
        if (100 * C < T + tol) {
            if (!(100 * Cp > T - tol && 100 * C != T) && j < n) r = (at(j) + at(j + 1)) / 2;
        } else if (100 * Cp > T - tol && j > 1) {
            r = (at(j - 1) + at(j)) / 2;
        }
        out[k] = r;
    }
}

void text(const char *t) {
    out_class = OUT_TEXT;
    out_text(t);
}

void title_lines(const std::string &head, const char *body) {
    auto centred = [](const std::string &line) {
        const int n = (TITLE_WIDTH - static_cast<int>(line.size())) / 2;
        out_spaces(n > 0 ? n : 0);
        out_text(line.c_str());
        out_newline();
    };
    if (!head.empty()) centred(head);
    for (int k = 1; body && *body; ++k) {
        const std::string line = text_piece_bytes(k, TITLE_LINE_BYTES, body, true);
        if (line.empty()) break;
        centred(line);
    }
}

int detail_var(ParseRecord *rec, int var, const std::string &name, bool format) {
    DsaStore *s = dsa_current;
    const double miss = system_missing;
    const bool wt = rec->has_weight;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    std::vector<Row> rows;
    CompSum sw, sx;
    int poll = 0;
    for (int i = rec->in_first; i <= last; ++i) {
        if (break_poll(&poll)) {
            if (out_break) return out_break;
        }
        if (!ifpgm_true(rec, i)) continue;
        double w = 1;
        if (wt) {
            const int rc = weight_value_check(rec, &w, i);
            if (rc > 0) return rc;
            if (rc < 0) continue;
        }
        const double x = dsa_get_num(s, var, i);
        if (!(x < miss)) continue;
        if (wt) sw.add(w);
        sx.add(w * x);
        rows.push_back(Row{x, w, i});
    }
    if (int rc = cond_eval_take()) return error(rc);
    const int count = static_cast<int>(rows.size());
    const double N = (wt && rec->weight_kind == WEIGHT_FW) ? std::floor(sw.value() + 0.5) : count;
    if (!wt) sw.s = count;
    const bool show = out_quiet_level < QUIET_QUIETLY;
    char fmt[FMT_SLOT_SIZE] = "%9.0g";
    if (format) fmt_with_width("%9.0g", dsa_var_format(s, var), fmt);
    if (show) {
        out_newline();
        out_class = OUT_TEXT;
        char label[VARLABEL_SIZE];
        var_label_get(var, label);
        const bool is_ts = name != dsa_var_name(s, var) && std::strchr(name.c_str(), '.');
        if (is_ts) title_lines(name, label);
        else title_lines("", label[0] ? label : name.c_str());
        out_tagl("{hline 61}\n");
    }
    if (count == 0) {
        rresult_reset();
        rresult_set_scalar("N", N, 0);
        rresult_set_scalar("sum_w", sw.value(), 0);
        rresult_set_scalar("sum", sx.value(), 0);
        legacy_result_slots[SLOT_N] = N;
        legacy_result_slots[SLOT_SUM_W] = sw.value();
        legacy_result_slots[SLOT_SUM] = sx.value();
        if (show) note_no_observations();
        return 0;
    }
    const double W = sw.value();
    const double mean = sx.value() / W;
    CompSum ss;
    double m3 = 0, m4 = 0;
    for (const Row &r : rows) {
        const double d = r.x - mean;
        const double t = r.w * d * d;
        ss.add(t);
        const double td = t * d;
        m3 += td;
        m4 += td * d;
    }
    const double m2 = ss.value() / W;
    m3 /= W;
    m4 /= W;
    double Var = miss, sd = miss, skew = miss, kurt = miss;
    if (N > 1) {
        Var = m2 * (N / (N - 1));
        sd = safe_sqrt(Var);
        if (m2 > 0) {
            skew = m3 / safe_sqrt(m2 * m2 * m2);
            kurt = m4 / (m2 * m2);
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.x < b.x; });
    double smallest[NEXTREME], largest[NEXTREME];
    for (int k = 0; k < NEXTREME; ++k) {
        smallest[k] = k < count ? rows[static_cast<size_t>(k)].x : miss;
        largest[k] = k < count ? rows[static_cast<size_t>(count - 1 - k)].x : miss;
    }
    double p[NPCT];
    percentiles(rows, wt, W, p);

    if (show) {
        int pad = 0;
        if (std::strncmp(fmt, "%d", 2) == 0) {
            char buf[FMT_RESULT_MAX + 1];
            const int len = static_cast<int>(std::strlen(format_number_to(buf, fmt, p[0])));
            if (len > VALUE_WIDTH) std::strcpy(fmt, "%d");
            else pad = VALUE_WIDTH - len;
        }
        const bool dt = std::strncmp(fmt, "%d", 2) == 0 || std::strncmp(fmt, "%t", 2) == 0;
        const char *mfmt = dt ? "%9.0g" : fmt;
        const char *sdfmt = fmt_is_date(fmt) ? "%9.0g" : fmt;
        static const char *const labels[NPCT] = {" 1%", " 5%", "10%", "25%", "50%", "75%", "90%", "95%", "99%"};
        auto pct_line = [&](int k, double extreme, bool with_extreme) {
            text(labels[k]);
            out_spaces(pad + 4);
            out_result_number(fmt, p[k]);
            out_spaces(pad + 6);
            if (with_extreme) out_result_number(fmt, extreme);
        };
        const OutputStateGuard saved;
        text("      Percentiles      Smallest");
        out_newline();
        pct_line(0, smallest[0], true);
        out_newline();
        pct_line(1, smallest[1], true);
        out_newline();
        pct_line(2, smallest[2], true);
        text("       Obs         ");
        out_result_number("%11.0fc", N);
        out_newline();
        pct_line(3, smallest[3], true);
        text("       Sum of Wgt. ");
        out_result_number(wt && rec->weight_kind == WEIGHT_FW ? "%11.0fc" : "%11.0gc", W);
        out_newline();
        out_newline();
        pct_line(4, 0, false);
        out_spaces(16 - pad);
        text("Mean");
        out_spaces(pad + 10);
        out_result_number(fmt, mean);
        out_newline();
        out_spaces(24);
        text("Largest       Std. Dev.     ");
        out_result_number(sdfmt, sd);
        out_newline();
        pct_line(5, largest[3], true);
        out_newline();
        pct_line(6, largest[2], true);
        text("       Variance      ");
        out_result_number(mfmt, Var);
        out_newline();
        pct_line(7, largest[1], true);
        text("       Skewness      ");
        out_result_number(mfmt, skew);
        out_newline();
        pct_line(8, largest[0], true);
        text("       Kurtosis      ");
        out_result_number(mfmt, kurt);
        out_newline();
        if (out_break) return out_break;
    }
    rresult_reset();
    rresult_set_scalar("N", N, 0);
    rresult_set_scalar("sum_w", W, 0);
    rresult_set_scalar("mean", mean, 0);
    rresult_set_scalar("Var", Var, 0);
    rresult_set_scalar("sd", sd, 0);
    rresult_set_scalar("skewness", skew, 0);
    rresult_set_scalar("kurtosis", kurt, 0);
    rresult_set_scalar("sum", sx.value(), 0);
    rresult_set_scalar("min", smallest[0], 0);
    rresult_set_scalar("max", largest[0], 0);
    for (int k = 0; k < NPCT; ++k) rresult_set_scalar(PCT_NAMES[k], p[k], 0);
    double *slot = legacy_result_slots;
    slot[SLOT_N] = N;
    slot[SLOT_SUM_W] = W;
    slot[SLOT_MEAN] = mean;
    slot[SLOT_VAR] = Var;
    slot[SLOT_MIN] = smallest[0];
    slot[SLOT_MAX] = largest[0];
    slot[SLOT_SKEW] = skew;
    slot[SLOT_KURT] = kurt;
    slot[SLOT_SUM] = sx.value();
    for (int k = 0; k < NPCT; ++k) slot[PCT_SLOTS[k]] = p[k];
    return 0;
}

}  // namespace

std::string text_piece_bytes(int k, int width, const char *src, bool brk) {
    const size_t len = std::strlen(src);
    size_t pos = 0;
    std::string line;
    if (width < 1) return line;
    const size_t wd = static_cast<size_t>(width);
    for (int n = 1; n <= k; ++n) {
        while (pos < len && src[pos] == ' ') ++pos;
        if (pos >= len) return std::string();
        const size_t rest = len - pos;
        size_t end, next;
        if (rest <= wd) {
            end = next = len;
        } else {
            size_t blank = std::string::npos;
            for (size_t q = 0; q <= wd; ++q)
                if (src[pos + q] == ' ') blank = q;
            if (blank != std::string::npos && blank > 0) {
                end = next = pos + blank;
            } else if (brk) {
                size_t cut = pos + wd;
                while (cut > pos && (static_cast<unsigned char>(src[cut]) & 0xC0) == 0x80) --cut;
                if (cut == pos) cut = pos + wd;
                end = next = cut;
            } else {
                end = pos;
                while (end < len && src[end] != ' ') ++end;
                next = end;
            }
        }
        while (end > pos && src[end - 1] == ' ') --end;
        line.assign(src + pos, end - pos);
        pos = next;
    }
    return line;
}

int summarize_detail(ParseRecord *rec, const std::vector<std::string> &names, bool format) {
    if (rec->has_weight && rec->weight_kind == WEIGHT_IW) return err_not_allowed("iweights");
    for (int i = 0; i < rec->nvars; ++i) {
        if (int rc = detail_var(rec, rec->vl_vr[i], names[static_cast<size_t>(i)], format)) {
            rresult_reset();
            return rc;
        }
    }
    return 0;
}
