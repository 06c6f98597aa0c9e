#include "engine/output/list_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/output/format_width.h"
#include "engine/output/int_text.h"
#include "engine/output/list_cmd.h"
#include "engine/output/number_format.h"
#include "engine/output/value_label_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/utf8.h"

namespace {

// Blanks cut from both ends, the text kept at its start.
void trim_in_place(char *s) {
    const char *p = trim_blanks(s);
    if (p != s) std::memmove(s, p, std::strlen(p) + 1);
}

constexpr int CELL_TEXT_MAX = ST_STR_MAX;
constexpr const char *N_FORMAT = "%20.0gc";

DsaStore *store() { return dsa_current; }

bool left_justified_format(int v) {
    const char *f = dsa_var_format(store(), v);
    return f && f[0] == '%' && f[1] == '-';
}

// Cuts text (in place) to w - 2 columns plus ".." when wider than w.
void cut_to_width(char *text, size_t size, int w) {
    const int len = static_cast<int>(std::strlen(text));
    if (utf8_display_width(text, len) <= w) return;
    int at = w < 3 ? 0 : utf8_column_offset(text, len, w - 2);
    if (at < 0) at = 0;
    if (static_cast<size_t>(at) + 3 > size) at = static_cast<int>(size) - 3;
    std::memcpy(text + at, "..", 3);
}

// msgbuf = text padded to w columns, left or right.
void pad_into_msgbuf(const char *text, int w, bool left) {
    const int tw = utf8_display_width(text, -1);
    const int pad = std::max(w - tw, 0);
    if (left) std::snprintf(msgbuf, sizeof msgbuf, "%s%*s", text, pad, "");
    else std::snprintf(msgbuf, sizeof msgbuf, "%*s%s", pad, "", text);
}

const char *row_label(int row) { return row == -1 ? "Mean" : row == -2 ? "Sum" : "N"; }
uint8_t row_mark(int row) {
    return row == -1 ? LIST_MARK_MEAN : row == -2 ? LIST_MARK_SUM : LIST_MARK_N;
}

bool cell_equal(int v, int a, int b) {
    if (vartype_is_string(store()->typ[v - 1])) {
        static char x[CELL_TEXT_MAX + 2], y[CELL_TEXT_MAX + 2];
        dsa_get_str_n(store(), v, a, x, sizeof x);
        dsa_get_str_n(store(), v, b, y, sizeof y);
        return std::strcmp(x, y) == 0;
    }
    const double p = dsa_get_num(store(), v, a), q = dsa_get_num(store(), v, b);
    return !std::isnan(p) && !std::isnan(q) && p == q;
}

// Lead cell and first bar of a row.
void write_lead(ListOptions *o, ListColumnSet *set, ParseRecord *rec, int obs) {
    out_class = OUT_TEXT;
    char num[INT_TEXT_WIDTH_MAX + 2];
    if (obs > 0 && set->number_rows) {
        const int shown = (by_state != 0 && !o->absolute) ? obs - rec->in_first + 1 : obs;
        int_text_right(num, std::max(set->lead_width - 1, 0), shown);
        out_text(num);
        out_text(".");
    } else if (obs < 0 && o->labvar == -1) {
        pad_into_msgbuf(row_label(obs), set->lead_width, false);
        out_text(msgbuf);
    } else {
        out_spaces(set->lead_width);
    }
}

void write_bar(bool clean) {
    out_class = OUT_TEXT;
    if (clean) out_space();
    else out_tagl("{c |}");
}

void write_between(ListOptions *o) {
    out_class = OUT_TEXT;
    if (o->divider && !o->clean) out_tagl("{c |}");
    else out_space();
}

}  // namespace

void list_data_cell(ParseRecord *, ListOptions *o, ListColumnSet *set, int col, int obs) {
    const int v = set->vars[static_cast<size_t>(col)];
    const ListColumn &c = set->columns[static_cast<size_t>(col)];
    const int w = c.width;
    static char text[CELL_TEXT_MAX + 4];
    const StorageType t = store()->typ[v - 1];
    if (vartype_is_string(t)) {
        dsa_get_str_n(store(), v, obs, text, sizeof text);
    } else {
        const double x = dsa_get_num(store(), v, obs);
        const char *fmt = dsa_var_format(store(), v);
        const char *s = (!o->dotz && x == MissingValue::DOUBLE_Z)
                            ? fmt_blank_text(fmt)
                            : format_value_labeled(fmt, x, c.value_label);
        std::snprintf(text, sizeof text, "%s", s);
        trim_in_place(text);
    }
    cut_to_width(text, sizeof text, w);
    pad_into_msgbuf(text, w, c.capped || left_justified_format(v));
}

const char *list_summary_text(ListOptions *o, ListColumnSet *set, int col, int row) {
    if (col == o->labvar) {
        std::snprintf(msgbuf, sizeof msgbuf, "%s", row_label(row));
        return msgbuf;
    }
    const bool marked = !set->summary_marks.empty() &&
                        (set->summary_marks[static_cast<size_t>(col)] & row_mark(row));
    if (!marked || set->summary_acc.empty()) {
        msgbuf[0] = 0;
        return msgbuf;
    }
    const ListSummaryAcc &a = set->summary_acc[static_cast<size_t>(col)];
    const char *fmt = dsa_var_format(store(), set->vars[static_cast<size_t>(col)]);
    static char text[FMT_RESULT_MAX + 2];
    if (row == -1) {
        if (a.count == 0) std::snprintf(text, sizeof text, ".");
        else std::snprintf(text, sizeof text, "%s", format_number(fmt, a.sum / a.count));
    } else if (row == -2) {
        std::snprintf(text, sizeof text, "%s", format_number(fmt, a.sum));
    } else {
        std::snprintf(text, sizeof text, "%s", format_number(N_FORMAT, static_cast<double>(a.count)));
    }
    trim_in_place(text);
    std::snprintf(msgbuf, sizeof msgbuf, "%s", text);
    return msgbuf;
}

void list_summary_cell(ParseRecord *, ListOptions *o, ListColumnSet *set, int col, int row) {
    static char text[FMT_RESULT_MAX + 2];
    std::snprintf(text, sizeof text, "%s", list_summary_text(o, set, col, row));
    const int v = set->vars[static_cast<size_t>(col)];
    const bool left = col != o->labvar && left_justified_format(v);
    pad_into_msgbuf(text, set->columns[static_cast<size_t>(col)].width, left);
}

void list_name_cell(ParseRecord *, ListOptions *o, ListColumnSet *set, int col, int line) {
    const ListColumn &c = set->columns[static_cast<size_t>(col)];
    const std::string t = list_name_text(set, col, line, c.width, o->subvarname);
    pad_into_msgbuf(t.c_str(), c.width,
                    c.capped || left_justified_format(set->vars[static_cast<size_t>(col)]));
}

void list_table_rule(bool clean, int lead_width, bool divider, int kind, const ListColumnSet *set) {
    if (clean) return;
    out_class = OUT_TEXT;
    out_spaces(lead_width + 1);
    out_tagl(kind == 1 ? "{c TLC}" : kind == 2 ? "{c LT}" : "{c BLC}");
    char hl[32];
    for (int c = 0; c < set->ncols; ++c) {
        std::snprintf(hl, sizeof hl, "{hline %d}", set->columns[static_cast<size_t>(c)].width + 2);
        out_tagl(hl);
        if (c + 1 < set->ncols) {
            if (divider) out_tagl(kind == 1 ? "{c TT}" : kind == 2 ? "{c +}" : "{c BT}");
            else out_tagl("{c -}");
        }
    }
    out_tagl(kind == 1 ? "{c TRC}" : kind == 2 ? "{c RT}" : "{c BRC}");
    out_newline();
}

int list_table_row(ParseRecord *rec, ListOptions *o, ListColumnSet *set, int obs) {
    if (obs == 0) {
        for (int l = 1; l < std::max(set->name_lines, 2); ++l) {
            out_class = OUT_TEXT;
            out_spaces(set->lead_width + 1);
            write_bar(o->clean);
            for (int c = 0; c < set->ncols; ++c) {
                list_name_cell(rec, o, set, c, set->single_row ? 1 : l);
                out_class = o->textheader ? OUT_TEXT : OUT_RESULT;
                out_space();
                out_text(msgbuf);
                out_space();
                if (c + 1 < set->ncols) write_between(o);
            }
            write_bar(o->clean);
            out_newline();
            if (out_break) return out_break;
        }
        return 0;
    }
    write_lead(o, set, rec, obs);
    out_space();
    write_bar(o->clean);
    for (int c = 0; c < set->ncols; ++c) {
        if (obs > 0) {
            list_data_cell(rec, o, set, c, obs);
            out_class = OUT_RESULT;
        } else {
            list_summary_cell(rec, o, set, c, obs);
            out_class = c == o->labvar ? OUT_TEXT : OUT_RESULT;
        }
        out_space();
        out_text(msgbuf);
        out_space();
        if (c + 1 < set->ncols) write_between(o);
    }
    write_bar(o->clean);
    out_newline();
    return out_break;
}

int list_table_layout(ParseRecord *rec, ListOptions *o, ListColumnSet *set) {
    auto header = [&]() -> int {
        if (o->header) {
            out_class = OUT_TEXT;
            out_newline();
            list_table_rule(o->clean, set->lead_width, o->divider, 1, set);
            if (int rc = list_table_row(rec, o, set, 0)) return rc;
            list_table_rule(o->clean, set->lead_width, o->divider, 2, set);
        } else {
            list_table_rule(o->clean, set->lead_width, o->divider, 1, set);
        }
        return out_break;
    };
    if (int rc = header()) return rc;
    int since_header = 0, since_sep = 0, prev = 0;
    for (int i = list_first_obs(rec); i <= list_last_obs(rec); ++i) {
        if (int rc = list_poll()) return rc;
        if (!list_obs_selected(rec, i)) continue;
        if (o->header_every > 0 && since_header == o->header_every) {
            list_table_rule(o->clean, set->lead_width, o->divider, 3, set);
            if (int rc = header()) return rc;
            since_header = 0;
            since_sep = 0;
            prev = 0;
        }
        if (o->sepby_count > 0) {
            if (prev) {
                bool differs = false;
                for (int k = 0; k < o->sepby_count && !differs; ++k)
                    differs = !cell_equal(o->sepby_vars[k], prev, i);
                if (differs) list_table_rule(o->clean, set->lead_width, o->divider, 2, set);
            }
        } else if (o->separator > 0 && since_sep > 0 && since_sep % o->separator == 0) {
            list_table_rule(o->clean, set->lead_width, o->divider, 2, set);
        }
        if (int rc = list_table_row(rec, o, set, i)) return rc;
        ++since_header;
        ++since_sep;
        prev = i;
        if (set->single_row) break;
    }
    if (o->any_summary && !set->single_row) {
        list_table_rule(o->clean, set->lead_width, o->divider, 2, set);
        const int rows[3] = {-1, -2, -3};
        const bool want[3] = {o->want_mean, o->want_sum, o->want_n};
        for (int r = 0; r < 3; ++r)
            if (want[r])
                if (int rc = list_table_row(rec, o, set, rows[r])) return rc;
    }
    list_table_rule(o->clean, set->lead_width, o->divider, 3, set);
    return 0;
}
