#include "engine/data/inspect_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/frontend.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/vlab_edit.h"
#include "engine/expr/num_round.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/output/int_text.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

namespace {

constexpr int BARS = 5;
constexpr int BAR_HEIGHT = 6;
// Distinct values are counted up to this many; reaching it means "more".
constexpr int DISTINCT_CAP = 100;
constexpr int NAME_COLS = 32;
constexpr int LABEL_COLS = 37;
constexpr int COUNT_COLS = 11;

constexpr double kDot = MissingValue::DOUBLE_DOT;

struct InspectStats {
    double min = kDot, max = -kDot;
    int n_neg = 0, n_zero = 0, n_pos = 0;
    int n_negint = 0, n_zeroint = 0, n_posint = 0;
    int n_missing = 0;
    int n_distinct = 0;
    int n_bins = 0;
    int height[BARS] = {};
    const ValueLabel *label = nullptr;
    int n_labelled = 0;
};

std::string count_text(int n) {
    if (n == 0) return std::string(COUNT_COLS - 1, ' ') + "-";
    char buf[96];
    return int_text_commas(buf, COUNT_COLS, n);
}

void put(const std::string &s) { out_text(s.c_str()); }

int row_counts(const InspectStats &st, int row, const char *title, int n, int nint) {
    out_tagl("{c |}");
    put("  ");
    static const int kThreshold[] = {5, 4, 3, 2, 1};
    for (int i = 0; i < BARS; ++i) {
        put(st.height[i] > kThreshold[row] ? "#" : " ");
        put("   ");
    }
    put("      ");
    put(title);
    if (n < 0) return 0;
    put(count_text(n));
    put("   ");
    put(count_text(nint));
    put("   ");
    put(count_text(n - nint));
    return 0;
}

int report(int v, const InspectStats &st) {
    rresult_reset();
    out_newline();
    const std::string name = abbrev_varname(dsa_var_name(dsa_current, v), NAME_COLS);
    const int name_w = utf8_display_width(name.c_str(), static_cast<int>(name.size()));
    char lab[DSA_LABEL_SIZE + 1];
    var_label_copy(v, lab, sizeof lab);
    std::string label = lab;
    const int room = LABEL_COLS - name_w;
    while (!label.empty() && utf8_display_width(label.c_str(), static_cast<int>(label.size())) > (room > 0 ? room : 0))
        label.pop_back();
    const int label_w = utf8_display_width(label.c_str(), static_cast<int>(label.size()));
    out_class = OUT_RESULT;
    put(name + ":  " + label);
    const int used = name_w + 3 + label_w;
    if (used < 47) out_spaces(47 - used);
    out_class = OUT_TEXT;
    put("Number of Observations");
    out_newline();
    char buf[200];
    std::snprintf(buf, sizeof buf, "{hline %d}", used);
    out_tagl(buf);
    if (used < 38) out_spaces(38 - used);
    out_tagl("{hline 39}");
    out_newline();
    out_spaces(45);
    put("Total      Integers   Nonintegers");
    out_newline();
    if (out_break) return 1;
    row_counts(st, 0, "Negative  ", st.n_neg, st.n_negint);
    out_newline();
    row_counts(st, 1, "Zero      ", st.n_zero, st.n_zeroint);
    out_newline();
    row_counts(st, 2, "Positive  ", st.n_pos, st.n_posint);
    out_newline();
    row_counts(st, 3, "", -1, 0);
    put("          ");
    out_tagl("{hline 11}   {hline 11}   {hline 11}");
    out_newline();
    if (out_break) return 1;
    const int total = st.n_neg + st.n_zero + st.n_pos;
    const int total_int = st.n_negint + st.n_zeroint + st.n_posint;
    row_counts(st, 4, "Total     ", total, total_int);
    out_newline();
    out_tagl("{c |}");
    put("  ");
    for (int i = 0; i < BARS; ++i) {
        put(st.height[i] >= 1 ? "#" : i < st.n_bins ? "." : " ");
        put("   ");
    }
    put("      Missing   ");
    put(count_text(st.n_missing));
    out_newline();
    if (out_break) return 1;
    out_tagl("{c +}{hline 22}{col 40}{hline 11}");
    out_newline();
    std::string lo = format_number("%9.0g", st.min);
    lo.erase(0, lo.find_first_not_of(' '));
    if (lo.size() < 14) lo.append(14 - lo.size(), ' ');
    std::string hi = st.max == st.min ? std::string(9, ' ') : std::string(format_number("%9.0g", st.max));
    put(lo + hi);
    out_spaces(16);
    put(count_text(total + st.n_missing));
    out_newline();
    if (st.n_distinct >= DISTINCT_CAP) {
        put("(More than 99 unique values)");
        rresult_set_scalar("N_unique", kDot, 0);
    } else {
        std::string text = "(" + std::to_string(st.n_distinct) + " unique value";
        const int pad = (21 - static_cast<int>(text.size())) / 2;
        if (pad > 0) out_spaces(pad);
        put(text + (st.n_distinct > 1 ? "s" : "") + ")");
        rresult_set_scalar("N_unique", st.n_distinct, 0);
    }
    out_newline();
    if (st.label) {
        const int u = total - st.n_labelled;
        out_newline();
        out_spaces(6);
        put(name + " is labeled ");
        if (u == 0) put("and all values are");
        else put("but " + std::to_string(u) + " value" + (u > 1 ? "s are" : " is") + " NOT");
        put(" documented in the label.");
        out_newline();
        rresult_set_scalar("N_undoc", u, 0);
    } else {
        rresult_set_scalar("N_undoc", kDot, 0);
    }
    rresult_set_scalar("N_neg", st.n_neg, 0);
    rresult_set_scalar("N_negint", st.n_negint, 0);
    rresult_set_scalar("N_0", st.n_zero, 0);
    rresult_set_scalar("N_pos", st.n_pos, 0);
    rresult_set_scalar("N_posint", st.n_posint, 0);
    rresult_set_scalar("N", total, 0);
    return out_break ? 1 : 0;
}

int inspect_variable(int v, int marker, int first, int last) {
    InspectStats st;
    const char *lname = dsa_var_vlabel(dsa_current, v);
    st.label = lname[0] ? vlab_find(lname) : nullptr;
    std::vector<float> seen;
    int poll = 0;
    for (int i = first; i <= last; ++i) {
        if (break_poll(&poll)) {
            if (out_break) return 1;
        }
        if (!std_ifpgm_true(i)) {
            dsa_set_num(dsa_current, marker, i, 0);
            continue;
        }
        const double x = dsa_get_num(dsa_current, v, i);
        if (MissingValue::is_missing(x)) {
            ++st.n_missing;
            dsa_set_num(dsa_current, marker, i, 0);
            continue;
        }
        dsa_set_num(dsa_current, marker, i, 1);
        if (x < st.min) st.min = x;
        if (x > st.max) st.max = x;
        const bool whole = x == static_cast<double>(round_to_int_clamped(x));
        if (x < 0) {
            ++st.n_neg;
            st.n_negint += whole;
        } else if (x == 0) {
            ++st.n_zero;
            st.n_zeroint += whole;
        } else {
            ++st.n_pos;
            st.n_posint += whole;
        }
        if (whole && st.label && vlab_value_text(st.label, x, nullptr, 0, 1)) ++st.n_labelled;
        if (static_cast<int>(seen.size()) < DISTINCT_CAP) {
            const float f = static_cast<float>(x);
            bool found = false;
            for (float s : seen)
                if (s == f) {
                    found = true;
                    break;
                }
            if (!found) seen.push_back(f);
        }
    }
    st.n_distinct = static_cast<int>(seen.size());
    st.n_bins = st.n_distinct < BARS ? st.n_distinct : BARS;
    if (st.n_distinct == 1) {
        st.height[0] = BAR_HEIGHT;
    } else if (st.n_distinct >= 2) {
        const double w = (st.max - st.min) / st.n_bins;
        int count[BARS] = {};
        for (int i = first; i <= last; ++i) {
            if (dsa_get_num(dsa_current, marker, i) != 1) continue;
            const double x = dsa_get_num(dsa_current, v, i);
            int b = 0;
            double upper = st.min + w;
            while (b < st.n_bins - 1 && !(upper > x)) {
                ++b;
                upper += w;
            }
            ++count[b];
        }
        int c = 0;
        for (int b = 0; b < BARS; ++b)
            if (count[b] > c) c = count[b];
        for (int b = 0; b < BARS && c > 0; ++b) st.height[b] = static_cast<int>((BAR_HEIGHT * count[b] + 0.5) / c);
    }
    return report(v, st);
}

}  // namespace

int inspect_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->by_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (by_state != 0) opt_clear_marks(rec);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    // The list is copied first: adding the marker may move the record's tables.
    std::vector<int32_t> vars(rec->vl_vr, rec->vl_vr + rec->nvars);
    const int first = rec->in_first, last = rec->in_last < cur_N ? rec->in_last : cur_N;
    const int marker = var_add_scratch(ST_LONG, 1);
    if (marker < 0) return -marker;
    for (int32_t v : vars)
        if (int rc = inspect_variable(v, marker, first, last)) return rc;
    return 0;
}
