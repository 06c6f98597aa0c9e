#include "engine/data/clist_cmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include "console/frontend.h"
#include "engine/data/decode_cmd.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/condition_tests.h"
#include "engine/system/settings.h"

namespace {

constexpr int STR_CELL_MAX = 2045;
// Display layout: entry width, and the parts of an entry.
constexpr int ENTRY_COLS = 25;
constexpr int ENTRY_TEXT = 12;
constexpr int ENTRY_NAME = 8;

struct Column {
    int var;
    const TsOp *op;
    const ValueLabel *vl;
    std::string fmt;
    int width;
    bool left;
};

struct Options {
    bool label, obs, header, doublespace, display;
    int digits;
};

// The cell's text by the variable's format (or label), for the column layout.
std::string column_text(const Column &c, int obs) {
    const StorageType t = cur_tables.typ[c.var - 1];
    char buf[FMT_RESULT_MAX + 1];
    if (vartype_is_string(t)) {
        char text[STR_CELL_MAX + 1];
        dsa_get_str_n(dsa_current, c.var, obs, text, STR_CELL_MAX);
        std::snprintf(buf, sizeof buf, c.left ? "%-*s" : "%*s", c.width, text);
        return buf;
    }
    const double x = c.op ? tsop_value(c.op, c.var, obs) : dsa_get_num(dsa_current, c.var, obs);
    char lab[STR_CELL_MAX + 1];
    if (c.vl && vlab_value_text_cols(c.vl, x, lab, c.width, sizeof lab)) {
        std::snprintf(buf, sizeof buf, c.left ? "%-*s" : "%*s", c.width, lab);
        return buf;
    }
    return format_number_to(buf, c.fmt.c_str(), x);
}

int column_row(const std::vector<Column> &cols, const Options &o, int obs) {
    if (o.doublespace) out_newline();
    if (o.obs) {
        char num[32];
        std::snprintf(num, sizeof num, "%*d. ", o.digits, obs);
        out_class = OUT_TEXT;
        out_text(num);
    }
    out_class = OUT_RESULT;
    for (size_t j = 0; j < cols.size(); ++j) {
        if (j) out_text("  ");
        out_text(column_text(cols[j], obs).c_str());
    }
    pump_gui_events();
    out_newline();
    return out_break ? 1 : 0;
}

// The value of one display-layout entry; *cut is set when a string went on.
std::string entry_text(const Column &c, int obs, bool *cut) {
    const StorageType t = cur_tables.typ[c.var - 1];
    char buf[FMT_RESULT_MAX + 1];
    *cut = false;
    if (vartype_is_string(t)) {
        char text[STR_CELL_MAX + 1];
        dsa_get_str_n(dsa_current, c.var, obs, text, STR_CELL_MAX);
        std::string s = text;
        if (s.size() > ENTRY_TEXT) {
            s.resize(ENTRY_TEXT);
            *cut = vartype_is_str(t);
        }
        std::snprintf(buf, sizeof buf, "%*s", ENTRY_TEXT, s.c_str());
        return *cut ? std::string(buf) + ".." : std::string(buf);
    }
    const bool is_float = vartype_modernize(t) == ST_FLOAT;
    const int width = is_float ? 9 : ENTRY_TEXT;
    const double x = c.op ? tsop_value(c.op, c.var, obs) : dsa_get_num(dsa_current, c.var, obs);
    char lab[STR_CELL_MAX + 1];
    std::string v;
    if (c.vl && vlab_value_text_cols(c.vl, x, lab, width, sizeof lab)) {
        std::snprintf(buf, sizeof buf, "%*s", width, lab);
        v = buf;
    } else {
        const bool fits = c.width > 0 && c.width <= width;
        std::string fmt = fits ? c.fmt : (is_float ? "%9.0g" : "%12.0g");
        v = format_number_to(buf, fmt.c_str(), x);
        if (static_cast<int>(v.size()) < width) v.insert(0, static_cast<size_t>(width) - v.size(), ' ');
    }
    return is_float ? "   " + v : v;
}

int display_block(const std::vector<Column> &cols, const Options &o, int obs, bool any_ops) {
    out_newline();
    if (o.header) {
        out_class = OUT_TEXT;
        out_text(("Observation " + std::to_string(obs)).c_str());
        out_newline();
    }
    const int per_line = linesize / ENTRY_COLS > 0 ? linesize / ENTRY_COLS : 1;
    for (size_t start = 0; start < cols.size(); start += static_cast<size_t>(per_line)) {
        const size_t end = std::min(cols.size(), start + static_cast<size_t>(per_line));
        out_class = OUT_TEXT;
        if (any_ops) {
            for (size_t j = start; j < end; ++j) {
                char buf[64];
                std::string p = cols[j].op ? tsop_format(cols[j].op, true) : "";
                if (p.empty()) std::snprintf(buf, sizeof buf, "%21s", "");
                else if (p.size() < 9) std::snprintf(buf, sizeof buf, "%8s             ", p.c_str());
                else std::snprintf(buf, sizeof buf, "%-21s", p.c_str());
                out_text(buf);
            }
            out_newline();
        }
        bool prev_cut = false;
        for (size_t j = start; j < end; ++j) {
            const Column &c = cols[j];
            char name[64];
            std::snprintf(name, sizeof name, "%8s ", abbrev_varname(dsa_var_name(dsa_current, c.var), ENTRY_NAME));
            out_class = OUT_TEXT;
            out_text(prev_cut ? "  " : "    ");
            out_text(name);
            bool cut;
            std::string v = entry_text(c, obs, &cut);
            out_class = OUT_RESULT;
            out_text(v.c_str());
            prev_cut = cut;
        }
        out_newline();
        pump_gui_events();
        if (out_break) return 1;
    }
    return 0;
}

}  // namespace

int clist_cmd(int) {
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
    Options o{};
    o.label = opt_switch(&cmd_tok, rec, "label", 1, 1) != 0;
    o.obs = opt_switch(&cmd_tok, rec, "obs", 1, 1) != 0;
    o.header = opt_switch(&cmd_tok, rec, "header", 1, 1) != 0;
    o.doublespace = opt_switch(&cmd_tok, rec, "doublespace", 2, 0) != 0;
    const int display_sw = opt_switch(&cmd_tok, rec, "display", 1, -1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    o.digits = obs_number_width(rec->in_last);

    ValueLabel **labels = nullptr;
    if (int rc = varlist_value_labels(rec, o.label, &labels)) return rc;
    std::unique_ptr<ValueLabel *, decltype(&std::free)> free_labels(labels, &std::free);

    std::vector<Column> cols;
    bool any_ops = false;
    int width = o.obs ? o.digits + 1 : 0;
    for (int j = 0; j < rec->nvars; ++j) {
        Column c{};
        c.var = rec->ntsops ? rec->vl_rcp[j].var : rec->vl_vr[j];
        c.op = rec->ntsops ? rec->vl_rcp[j].op : nullptr;
        c.vl = labels ? labels[j] : nullptr;
        c.fmt = dsa_var_format(dsa_current, c.var);
        c.width = fmt_width(c.fmt.c_str());
        if (c.width < 1) c.width = 9;
        c.left = c.fmt.size() > 1 && c.fmt[1] == '-';
        any_ops = any_ops || c.op;
        width += c.width + 2;
        cols.push_back(c);
    }
    o.display = display_sw == -1 ? width - 1 > linesize : display_sw == 1;

    if (!o.display && o.header && varlist_heading(rec, o.obs)) return 1;
    for (int i = rec->in_first; i <= rec->in_last && i <= cur_N; ++i) {
        if (!std_ifpgm_true(i)) continue;
        int rc = o.display ? display_block(cols, o, i, any_ops) : column_row(cols, o, i);
        if (rc) return rc;
    }
    return 0;
}
