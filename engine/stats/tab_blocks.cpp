#include "engine/stats/tab_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console/frontend.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/strcell_text.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/matrix/matrix_store.h"
#include "engine/output/format_width.h"
#include "engine/output/number_format.h"
#include "engine/stats/summarize_detail.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

namespace {

// Longest string value that the tables read.
constexpr int TAB_STR_MAX = 2045;
int poll_count = 0;

bool cell_missing(int v, int obs) {
    if (vartype_is_string(cur_tables.typ[v - 1])) return strcell_text(v, obs, TAB_STR_MAX).empty();
    return !(dsa_get_num(dsa_current, v, obs) < system_missing);
}

}  // namespace

int tab_obs_weight(bool with_missing, int obs, double *w) {
    ParseRecord *rec = &cmd_parse;
    *w = 0;
    if (!ifpgm_true(rec, obs)) return -1;
    if (!with_missing)
        for (int i = 0; i < rec->nvars; ++i)
            if (cell_missing(rec->vl_vr[i], obs)) return -1;
    double x = 1;
    if (rec->has_weight) {
        x = expr_eval_double(rec, rec->wepgm, obs);
        if (x >= system_missing || x == 0) return -1;
        if (x < 0) return error(402);
        if (rec->weight_kind == WEIGHT_FW && std::floor(x) != x) return error(401);
    }
    *w = x;
    break_poll(&poll_count);
    return out_break;
}

void TabValues::init(int v, int cap) {
    var = v;
    is_string = vartype_is_string(cur_tables.typ[v - 1]);
    capacity = cap;
    reps.clear();
    nums.clear();
    strs.clear();
    num_index.clear();
    str_index.clear();
}

int TabValues::index_of(int obs) {
    if (is_string) {
        std::string t = strcell_text(var, obs, TAB_STR_MAX);
        auto it = str_index.find(t);
        if (it != str_index.end()) return it->second;
        if (size() >= capacity) return -error(134);
        str_index.emplace(t, size());
        strs.push_back(std::move(t));
    } else {
        const double x = dsa_get_num(dsa_current, var, obs);
        uint64_t key;
        std::memcpy(&key, &x, sizeof key);
        auto it = num_index.find(key);
        if (it != num_index.end()) return it->second;
        if (size() >= capacity) return -error(134);
        num_index.emplace(key, size());
        nums.push_back(x);
    }
    reps.push_back(obs);
    return size() - 1;
}

std::vector<int> TabValues::order_by_value() const {
    std::vector<int> order(static_cast<size_t>(size()));
    for (int k = 0; k < size(); ++k) order[static_cast<size_t>(k)] = k;
    if (is_string)
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return strs[static_cast<size_t>(a)] < strs[static_cast<size_t>(b)]; });
    else
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return nums[static_cast<size_t>(a)] < nums[static_cast<size_t>(b)]; });
    return order;
}

std::vector<int> TabValues::order_by_freq(const std::vector<double> &freq) const {
    std::vector<int> order = order_by_value();
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return freq[static_cast<size_t>(a)] > freq[static_cast<size_t>(b)]; });
    return order;
}

void tab_count_print(int width, double x, bool commas) {
    char buf[FMT_RESULT_MAX + 1];
    const char *f = width == 11 ? (commas ? "%13.0gc" : "%13.0g") : (commas ? "%12.0gc" : "%12.0g");
    format_number_to(buf, f, x);
    const char *p = buf;
    while (*p == ' ') ++p;
    if (static_cast<int>(std::strlen(p)) > width) {
        f = width == 11 ? (commas ? "%11.0gc" : "%11.0g") : (commas ? "%10.0gc" : "%10.0g");
        out_text(format_number_to(buf, f, x));
        return;
    }
    const int len = static_cast<int>(std::strlen(buf));
    out_text(buf + (len > width ? len - width : 0));
}

int tab_text_width(const std::string &t) {
    const int len = static_cast<int>(t.size());
    int invalid = 0;
    utf8_count_valid(t.c_str(), len, &invalid);
    if (invalid) return len;
    return utf8_display_width(t.c_str(), len);
}

void tab_value_print(const TabValues &vals, int k, const char *fmt, const void *vl, int width) {
    std::string t;
    if (!vals.is_string) {
        const double x = vals.nums[static_cast<size_t>(k)];
        char buf[VARLABEL_SIZE * 4];
        // A label wider than the field is cut to it rather than pushing the
        // table's columns out of line.
        if (!vl || !vlab_value_text_cols(static_cast<const ValueLabel *>(vl), x, buf, width, sizeof buf)) {
            out_value_width(fmt, x, nullptr, width);
            return;
        }
        t = buf;
    } else {
        t = vals.strs[static_cast<size_t>(k)];
    }
    if (tab_text_width(t) > width) {
        // Cut at a character start so that the text and ".." fit.
        size_t cut = t.size();
        while (cut > 0 && tab_text_width(t.substr(0, cut) + "..") > width) {
            --cut;
            while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
        }
        t = t.substr(0, cut) + "..";
    }
    const uint8_t cls = out_class;
    out_class = OUT_TEXT;
    out_spaces(width - tab_text_width(t));
    out_text(t.c_str());
    out_class = cls;
}

int tab_label_width(int var, bool use_label) {
    if (!use_label || vartype_is_string(cur_tables.typ[var - 1])) return 0;
    const ValueLabel *vl = vlab_find(dsa_var_vlabel(dsa_current, var));
    if (!vl) return 0;
    int best = 0;
    const char *area = vlab_text_area(vl);
    for (int k = 0; k < vl->n; ++k)
        best = std::max(best, tab_text_width(area + vlab_off(vl)[k]));
    return best;
}

std::string tab_var_title(int var) {
    char label[VARLABEL_SIZE];
    var_label_get(var, label);
    return label[0] ? std::string(label) : std::string(dsa_var_name(dsa_current, var));
}

namespace {

std::vector<std::string> cut_lines(const std::string &text, int width) {
    std::vector<std::string> lines;
    for (int k = 1;; ++k) {
        std::string l = text_piece_bytes(k, width, text.c_str(), true);
        if (l.empty()) break;
        lines.push_back(std::move(l));
    }
    if (lines.empty()) lines.emplace_back();
    return lines;
}

void stub_line(const std::string &t, int stub_width) {
    out_class = OUT_TEXT;
    out_spaces(stub_width - 1 - tab_text_width(t));
    out_text(t.c_str());
    out_text(" ");
    out_vbar();
}

}  // namespace

void tab_stub_header(int var, int stub_width, const std::string &col_title, int col_width) {
    const std::vector<std::string> rows = cut_lines(tab_var_title(var), stub_width - 1);
    out_class = OUT_TEXT;
    if (col_title.empty()) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i) out_newline();
            stub_line(rows[i], stub_width);
        }
        return;
    }
    const std::vector<std::string> cols = cut_lines(col_title, col_width - 1);
    const int nr = static_cast<int>(rows.size()), nc = static_cast<int>(cols.size());
    const int H = std::max(nr, nc + 1);
    for (int line = 1; line <= H; ++line) {
        const int ri = line - (H - nr) - 1;
        if (ri >= 0) {
            stub_line(rows[static_cast<size_t>(ri)], stub_width);
        } else {
            out_spaces(stub_width);
            out_vbar();
        }
        if (line == H) break;
        const int ci = line - (H - nc);
        if (ci >= 0 && ci < nc) {
            const std::string &c = cols[static_cast<size_t>(ci)];
            out_spaces((col_width - 1 - tab_text_width(c)) / 2 + 1);
            out_text(c.c_str());
        }
        out_newline();
    }
}

int tab_save_matrix(const char *name, const double *data, int rows, int cols) {
    const int saved_ns = matrix_namespace;
    auto restore = on_scope_exit([&] { matrix_namespace = saved_ns; });
    matrix_namespace = MATNS_PLAIN;
    MatrixView v;
    if (int rc = matrix_create(&v, name, MAT_DENSE, rows, cols)) return rc;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) matrix_set_elem(&v, i, j, data[static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j)]);
    return 0;
}
