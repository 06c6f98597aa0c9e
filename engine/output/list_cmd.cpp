#include "engine/output/list_cmd.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/type_fit.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/interp/scope_guard.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/output/format_width.h"
#include "engine/output/int_text.h"
#include "engine/output/list_display.h"
#include "engine/output/list_table.h"
#include "engine/output/number_format.h"
#include "engine/output/value_label_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/syntax/varlist.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

namespace {

// Listed observations since the last Break poll.
int poll_count = 0;

// Blanks cut from both ends, the text kept at its start.
void trim_in_place(char *s) {
    const char *p = trim_blanks(s);
    if (p != s) std::memmove(s, p, std::strlen(p) + 1);
}

constexpr int LIST_CELL_TEXT_MAX = ST_STR_MAX;
constexpr int LIST_LABVAR_MIN_WIDTH = 4;   // room for "Mean"
constexpr const char *MARKER_NAME = "(e)";
// The default of an integer option that tells "not given" from any value.
constexpr int ABSENT = INT32_MIN;

DsaStore *store() { return dsa_current; }
StorageType col_type(int v) { return store()->typ[v - 1]; }
bool is_string_var(int v) { return vartype_is_string(col_type(v)); }

// The text a cell shows, before alignment and cutting: the width rule
// measures exactly this.
void cell_raw_text(const ListColumnSet *set, int col, int obs, char *out, int size) {
    const int v = set->vars[static_cast<size_t>(col)];
    if (is_string_var(v)) {
        dsa_get_str_n(store(), v, obs, out, size);
        return;
    }
    const double x = dsa_get_num(store(), v, obs);
    const char *t = format_value_labeled(dsa_var_format(store(), v), x,
                                         set->columns[static_cast<size_t>(col)].value_label);
    std::snprintf(out, static_cast<size_t>(size), "%s", t);
    trim_in_place(out);
}

bool values_equal(int v, int a, int b) {
    if (is_string_var(v)) {
        static char x[LIST_CELL_TEXT_MAX + 2], y[LIST_CELL_TEXT_MAX + 2];
        dsa_get_str_n(store(), v, a, x, sizeof x);
        dsa_get_str_n(store(), v, b, y, sizeof y);
        return std::strcmp(x, y) == 0;
    }
    const double p = dsa_get_num(store(), v, a), q = dsa_get_num(store(), v, b);
    if (std::isnan(p) || std::isnan(q)) return false;
    return p == q;
}

// Whether variable v is constant over the selected observations.
int constant_over_selection(ParseRecord *rec, int v, bool *constant) {
    *constant = true;
    int first = 0;
    for (int i = list_first_obs(rec); i <= list_last_obs(rec); ++i) {
        if (int rc = list_poll()) return rc;
        if (!list_obs_selected(rec, i)) continue;
        if (!first) {
            first = i;
            continue;
        }
        if (!values_equal(v, first, i)) {
            *constant = false;
            return 0;
        }
    }
    return 0;
}

int count_selected(ParseRecord *rec) {
    if (!rec->has_if) return std::max(0, list_last_obs(rec) - list_first_obs(rec) + 1);
    int n = 0;
    for (int i = list_first_obs(rec); i <= list_last_obs(rec); ++i)
        if (list_obs_selected(rec, i)) ++n;
    return n;
}

void set_plain_labels(ListColumnSet *set) {
    set->name_lines = 2;
    set->labels.assign(static_cast<size_t>(set->ncols), {});
    for (int c = 0; c < set->ncols; ++c)
        set->labels[static_cast<size_t>(c)] = {
            "", static_cast<size_t>(c) < set->heads.size() ? set->heads[static_cast<size_t>(c)]
                                                            : dsa_var_name(store(), set->vars[static_cast<size_t>(c)])};
}

void set_from_vars(ListColumnSet *set, const std::vector<int32_t> &vars) {
    set->vars = vars;
    set->ncols = static_cast<int32_t>(vars.size());
    set->columns.assign(vars.size(), ListColumn{1, false, nullptr});
    set_plain_labels(set);
}

void remove_column(ListColumnSet *set, int col) {
    const auto at = static_cast<size_t>(col);
    set->vars.erase(set->vars.begin() + static_cast<long>(at));
    if (at < set->heads.size()) set->heads.erase(set->heads.begin() + static_cast<long>(at));
    if (!set->summary_marks.empty())
        set->summary_marks.erase(set->summary_marks.begin() + static_cast<long>(at));
    set->ncols = static_cast<int32_t>(set->vars.size());
    set->columns.assign(set->vars.size(), ListColumn{1, false, nullptr});
    set_plain_labels(set);
}

bool layout_is_display(const ListOptions *o, const ListColumnSet *set) {
    if (o->layout == 1) return true;
    if (o->layout == 0) return false;
    int T = set->lead_width + 2;
    for (const ListColumn &c : set->columns) T += c.width + 3;
    return T > o->linesize;
}

int write_set(ParseRecord *rec, ListOptions *o, ListColumnSet *set) {
    return layout_is_display(o, set) ? list_display_layout(rec, o, set)
                                     : list_table_layout(rec, o, set);
}

int range_error(const char *label, int n, int lo, int hi) {
    return check_range_int(label, n, lo, hi);
}

}  // namespace

namespace {

// The columns of a factor-variable list as scratch variables, with their names.
int list_fv_columns(ParseRecord *rec, std::vector<int32_t> *vars, std::vector<std::string> *names) {
    FvToc *toc = rec->fv_terms;
    auto release = on_scope_exit([&] { fv_cmd_toc_release(rec); });
    if (toc->has_ts)
        if (int rc = ts_settings_load()) return rc;
    if (int rc = fv_toc_tabulate(toc, rec, true, false)) return rc;
    if (int rc = fv_toc_build_columns(toc)) return rc;
    vars->clear();
    names->clear();
    for (int j = 0; j < static_cast<int>(toc->columns.size()); ++j) {
        int v = 0;
        if (int rc = fv_column_materialize(*toc, j, rec, &v)) return rc;
        vars->push_back(v);
        names->push_back(fv_column_name(*toc, j, true));
    }
    return 0;
}

std::vector<std::string> operated_names(const ParseRecord *rec, const std::vector<int32_t> &vars) {
    std::vector<std::string> names;
    for (int i = 0; i < rec->nvars && i < static_cast<int>(vars.size()); ++i) {
        const TsOp *op = parse_var_tsop(rec, i);
        names.emplace_back(op ? tsop_var_name(op, parse_var_index(rec, i)) : dsa_var_name(store(), vars[static_cast<size_t>(i)]));
    }
    return names;
}

}  // namespace

int list_first_obs(const ParseRecord *rec) { return rec->in_first; }
int list_last_obs(const ParseRecord *rec) { return std::min<int>(rec->in_last, cur_N); }
bool list_obs_selected(ParseRecord *rec, int obs) { return ifpgm_true(rec, obs); }

int list_poll() {
    break_poll(&poll_count);
    return out_break;
}

std::string list_name_text(const ListColumnSet *set, int col, int line, int h, bool subvarname) {
    (void)subvarname;  // characteristics are not kept yet: names only
    const int v = set->vars[static_cast<size_t>(col)];
    std::string text;
    if (set->single_row) {
        text = dsa_var_name(store(), v);
    } else {
        const auto &lab = set->labels[static_cast<size_t>(col)];
        const int item = line + static_cast<int>(lab.size()) - set->name_lines;
        if (item < 0 || item >= static_cast<int>(lab.size())) return {};
        text = lab[static_cast<size_t>(item)];
    }
    if (static_cast<int>(text.size()) > h) text = abbrev_varname_bytes(text.c_str(), h);
    return text;
}

int list_summary_option(ParseRecord *rec, const char *name, int minabbrev, uint8_t mark,
                        ListColumnSet *main_set, ListOptions *o) {
    bool given = false;
    if (opt_switch(&cmd_tok, rec, name, minabbrev, 0) == 1) {
        given = true;
        main_set->summary_marks.resize(static_cast<size_t>(main_set->ncols), 0);
        for (int c = 0; c < main_set->ncols; ++c)
            if (!is_string_var(main_set->vars[static_cast<size_t>(c)]))
                main_set->summary_marks[static_cast<size_t>(c)] |= mark;
    } else {
        std::vector<int32_t> vars(static_cast<size_t>(cur_K) + 1);
        const int n = opt_varlist(&cmd_tok, rec, name, minabbrev, vars.data(), cur_K);
        if (n > 0) {
            given = true;
            main_set->summary_marks.resize(static_cast<size_t>(main_set->ncols), 0);
            for (int k = 0; k < n; ++k) {
                const int v = vars[static_cast<size_t>(k)];
                const auto it = std::find(main_set->vars.begin(), main_set->vars.end(), v);
                char text[300];
                if (it == main_set->vars.end()) {
                    std::snprintf(text, sizeof text, "%s() variable %s not in varlist", name,
                                  dsa_var_name(store(), v));
                    return err_line(text, 111);
                }
                if (is_string_var(v)) {
                    std::snprintf(text, sizeof text, "may not specify %s() for string variable %s",
                                  name, dsa_var_name(store(), v));
                    return err_line(text, 109);
                }
                main_set->summary_marks[static_cast<size_t>(it - main_set->vars.begin())] |= mark;
            }
        }
    }
    if (given) {
        if (mark == LIST_MARK_MEAN) o->want_mean = true;
        if (mark == LIST_MARK_SUM) o->want_sum = true;
        if (mark == LIST_MARK_N) o->want_n = true;
        o->any_summary = true;
    }
    return 0;
}

int list_find_constants(ParseRecord *rec, ListColumnSet *main_set, ListColumnSet *constants) {
    std::vector<int32_t> found;
    for (int c = 0; c < main_set->ncols;) {
        const bool marked = !main_set->summary_marks.empty() && main_set->summary_marks[static_cast<size_t>(c)];
        bool constant = false;
        if (!marked)
            if (int rc = constant_over_selection(rec, main_set->vars[static_cast<size_t>(c)], &constant))
                return rc;
        if (!constant) {
            ++c;
            continue;
        }
        found.push_back(main_set->vars[static_cast<size_t>(c)]);
        remove_column(main_set, c);
    }
    set_from_vars(constants, found);
    return 0;
}

int list_check_constants(ParseRecord *rec, ListColumnSet *constants) {
    for (int c = 0; c < constants->ncols; ++c) {
        const int v = constants->vars[static_cast<size_t>(c)];
        bool constant = true;
        if (int rc = constant_over_selection(rec, v, &constant)) return rc;
        if (!constant) {
            char text[300];
            std::snprintf(text, sizeof text, "%s not constant", dsa_var_name(store(), v));
            return err_line(text, 459);
        }
    }
    return 0;
}

int list_compress_widths(ParseRecord *rec, ListOptions *o, ListColumnSet *set) {
    std::vector<int> widest(static_cast<size_t>(set->ncols), 0);
    static char text[LIST_CELL_TEXT_MAX + 2];
    for (int i = list_first_obs(rec); i <= list_last_obs(rec); ++i) {
        if (int rc = list_poll()) return rc;
        if (!list_obs_selected(rec, i)) continue;
        for (int c = 0; c < set->ncols; ++c) {
            cell_raw_text(set, c, i, text, sizeof text);
            widest[static_cast<size_t>(c)] = std::max(widest[static_cast<size_t>(c)], utf8_display_width(text, -1));
        }
        if (set->single_row) break;
    }
    if (!set->single_row && o->any_summary) {
        const int rows[3] = {-1, -2, -3};
        const bool want[3] = {o->want_mean, o->want_sum, o->want_n};
        const uint8_t bits[3] = {LIST_MARK_MEAN, LIST_MARK_SUM, LIST_MARK_N};
        for (int r = 0; r < 3; ++r) {
            if (!want[r]) continue;
            for (int c = 0; c < set->ncols; ++c) {
                const bool marked = !set->summary_marks.empty() && (set->summary_marks[static_cast<size_t>(c)] & bits[r]);
                if (c != o->labvar && !marked) continue;
                const char *t = list_summary_text(o, set, c, rows[r]);
                widest[static_cast<size_t>(c)] = std::max(widest[static_cast<size_t>(c)], utf8_display_width(t, -1));
            }
        }
    }
    for (int c = 0; c < set->ncols; ++c) {
        ListColumn &col = set->columns[static_cast<size_t>(c)];
        const int v = set->vars[static_cast<size_t>(c)];
        int w = std::max(widest[static_cast<size_t>(c)], 1);
        col.capped = false;
        if (o->string_max && (is_string_var(v) || col.value_label) && w > o->string_max) {
            w = o->string_max;
            col.capped = true;
        }
        const int h = std::max(w, o->abbreviate);
        for (int l = 1; l < set->name_lines; ++l) {
            const std::string t = list_name_text(set, c, l, h, o->subvarname);
            w = std::max(w, utf8_display_width(t.c_str(), -1));
        }
        col.width = std::max(w, 1);
    }
    return 0;
}

int list_column_widths(ParseRecord *rec, ListOptions *o, ListColumnSet *set) {
    set->number_rows = o->show_obs && !set->single_row;
    set->lead_width = (set->number_rows || (o->any_summary && o->labvar == -1)) ? o->obs_width : 1;
    if (!o->clean) {
        const int c = std::max(o->linesize - set->lead_width - 5, 3);
        if (c < 2047 && (o->string_max == 0 || o->string_max > c)) o->string_max = c;
    }
    set->columns.assign(static_cast<size_t>(set->ncols), ListColumn{1, false, nullptr});
    for (int c = 0; c < set->ncols; ++c) {
        ListColumn &col = set->columns[static_cast<size_t>(c)];
        const int v = set->vars[static_cast<size_t>(c)];
        int w = fmt_display_width(dsa_var_format(store(), v));
        if (!set->single_row && c == o->labvar) w = std::max(w, LIST_LABVAR_MIN_WIDTH);
        if (o->string_max && is_string_var(v) && w > o->string_max) {
            w = o->string_max;
            col.capped = true;
        }
        const int h = std::max(w, o->abbreviate);
        for (int l = 1; l < set->name_lines; ++l) {
            const std::string t = list_name_text(set, c, l, h, o->subvarname);
            w = std::max(w, utf8_display_width(t.c_str(), -1));
        }
        col.width = std::max(w, 1);
        if (o->show_labels && !is_string_var(v)) {
            const char *lname = dsa_var_vlabel(store(), v);
            if (lname && lname[0]) col.value_label = vlab_find(lname);
        }
    }
    if (o->compress) return list_compress_widths(rec, o, set);
    return 0;
}

int list_rewrap_names(ParseRecord *, ListColumnSet *set, bool subvarname) {
    // Plain variables have one label line, their name; the widths already
    // hold it, so only the label lines are made anew.
    (void)subvarname;
    set_plain_labels(set);
    return 0;
}

int list_run(ParseRecord *rec, ListOptions *o, ListColumnSet *main_set, ListColumnSet *constants) {
    if (constants->ncols > 0) {
        if (int rc = list_column_widths(rec, o, constants)) return rc;
        if (int rc = write_set(rec, o, constants)) return rc;
    }
    if (main_set->ncols == 0) {
        char num[INT_TEXT_COMMAS_WIDTH_MAX + 1];
        const int n = count_selected(rec);
        int_text_commas(num, 0, n);
        out_class = OUT_TEXT;
        out_spaces(constants->lead_width + 1);
        out_text("(no variables vary in ");
        out_text(num);
        out_text(n == 1 ? " observation)" : " observations)");
        out_newline();
        return 0;
    }
    if (o->any_summary) {
        main_set->summary_acc.assign(static_cast<size_t>(main_set->ncols), ListSummaryAcc{0.0, 0});
        for (int i = list_first_obs(rec); i <= list_last_obs(rec); ++i) {
            if (int rc = list_poll()) return rc;
            if (!list_obs_selected(rec, i)) continue;
            for (int c = 0; c < main_set->ncols; ++c) {
                if (!main_set->summary_marks[static_cast<size_t>(c)]) continue;
                const double x = dsa_get_num(store(), main_set->vars[static_cast<size_t>(c)], i);
                if (MissingValue::is_missing(x)) continue;
                main_set->summary_acc[static_cast<size_t>(c)].sum += x;
                ++main_set->summary_acc[static_cast<size_t>(c)].count;
            }
        }
    }
    if (int rc = list_column_widths(rec, o, main_set)) return rc;
    if (o->compress)
        if (int rc = list_rewrap_names(rec, main_set, o->subvarname)) return rc;
    return write_set(rec, o, main_set);
}

int list_cmd(int mode) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->fv_spec = 1;
    rec->tsop_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->by_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (by_state != 0) opt_clear_marks(rec);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;

    ListOptions o{};
    Tokenizer *t = &cmd_tok;
    o.show_labels = opt_switch(t, rec, "label", 1, 1) != 0;
    o.show_obs = opt_switch(t, rec, "obs", 1, 1) != 0;
    o.dotz = opt_switch(t, rec, "dotz", 4, 1) != 0;
    o.divider = opt_switch(t, rec, "divider", 3, 0) != 0;
    const int clean_sw = opt_switch(t, rec, "clean", 5, -1);
    o.clean = clean_sw == 1;
    o.subvarname = opt_switch(t, rec, "subvarname", 6, 0) != 0;
    o.absolute = opt_switch(t, rec, "absolute", 3, 0) != 0;
    o.debug = opt_switch(t, rec, "DEBUG", 5, 0) != 0;
    const bool trim = opt_switch(t, rec, "trim", 2, 1) != 0;
    opt_switch(t, rec, "fvall", 5, 0);
    o.alloc2 = opt_int(t, rec, "ALLOC2", 6, 0);

    std::vector<int32_t> main_vars;
    const int e = cur_K > 0 ? var_find(MARKER_NAME) : 0;
    for (int k = 0; k < rec->nvars; ++k)
        if (rec->vl_vr[k] != e || rec->has_varlist) main_vars.push_back(rec->vl_vr[k]);
    ListColumnSet main_set{};
    ListColumnSet constants{};
    std::vector<std::string> fv_names;
    if (rec->fv_active && rec->fv_terms) {
        if (int rc = list_fv_columns(rec, &main_vars, &fv_names)) return rc;
    } else if (rec->ntsops > 0) {
        fv_names = operated_names(rec, main_vars);
        if (int rc = parse_tsops_materialize(rec)) return rc;
        main_vars.assign(rec->vl_vr, rec->vl_vr + rec->nvars);
    }
    // Operated columns are headed by their operator and name.
    main_set.heads = fv_names;
    set_from_vars(&main_set, main_vars);
    constants.single_row = true;
    set_from_vars(&constants, {});

    int32_t labvar_var = -1;
    {
        int32_t v[2] = {0, 0};
        if (opt_varlist(t, rec, "labvar", 4, v, 1) == 1) labvar_var = v[0];
    }
    const int header_sw = opt_switch(t, rec, "header", 1, -1);
    int header_n = ABSENT;
    if (header_sw == -1) {
        header_n = opt_int(t, rec, "header", 1, ABSENT);
        o.header_every = header_n == ABSENT ? 0 : header_n;
        o.header = true;
    } else {
        o.header = header_sw == 1;
        o.header_every = -1;
    }
    o.textheader = opt_switch(t, rec, "textheader", 5, 0) != 0;
    const int fast_sw = opt_switch(t, rec, "fast", 1, -1);
    const bool fast = fast_sw == -1 ? mode == 1 : fast_sw == 1;
    const int compress_sw = opt_switch(t, rec, "compress", 1, -1);
    if (fast && compress_sw == 1) return err_line("may not combine -fast- and -compress- options", 198);
    o.compress = fast ? false : compress_sw != 0;
    o.abbreviate = opt_int(t, rec, "abbreviate", 2, compress_sw == 1 ? 1 : 8);
    const int display_sw = opt_switch(t, rec, "display", 1, -1);
    const int table_sw = opt_switch(t, rec, "table", 1, -1);
    if (o.clean && display_sw == 1)
        return err_line("may not specify both -clean- and -display- options", 198);
    if (o.clean) {
        o.layout = -1;
    } else {
        if (display_sw != -1 && table_sw != -1)
            return err_line("may not specify both -table- and -display- options", 198);
        o.layout = display_sw != -1 ? display_sw : table_sw != -1 ? (table_sw ? 0 : 1) : -1;
    }
    const int separator = opt_int(t, rec, "separator", 3, ABSENT);
    {
        int32_t v[LIST_SEPBY_MAX + 1] = {};
        const int n = opt_varlist(t, rec, "sepby", 5, v, LIST_SEPBY_MAX);
        o.sepby_count = std::min(n, LIST_SEPBY_MAX);
        for (int k = 0; k < o.sepby_count; ++k) o.sepby_vars[k] = v[k];
    }
    const int string_w = opt_int(t, rec, "string", 3, ABSENT);
    o.linesize = opt_int(t, rec, "linesize", 4, std::min(linesize, LIST_LINESIZE_MAX));
    o.separator = separator;
    if (version_in_force < 800 && opt_switch(t, rec, "doublespace", 2, 0) == 1 && separator == ABSENT)
        o.separator = 1;
    if (o.sepby_count > 0 && separator != ABSENT)
        return err_line("options sep() and sepby() may not be combined", 198);
    if (o.sepby_count > 0 || o.separator == ABSENT) o.separator = 5;

    o.labvar = -1;
    if (int rc = list_summary_option(rec, "sum", 3, LIST_MARK_SUM, &main_set, &o)) return rc;
    if (int rc = list_summary_option(rec, "mean", 4, LIST_MARK_MEAN, &main_set, &o)) return rc;
    if (int rc = list_summary_option(rec, "N", 1, LIST_MARK_N, &main_set, &o)) return rc;
    if (!o.any_summary) labvar_var = -1;

    const bool constant_sw = opt_switch(t, rec, "constant", 3, 0) == 1;
    std::vector<int32_t> constant_vars;
    if (!constant_sw) {
        std::vector<int32_t> v(static_cast<size_t>(cur_K) + 1);
        const int n = opt_varlist(t, rec, "constant", 3, v.data(), cur_K);
        constant_vars.assign(v.begin(), v.begin() + std::max(n, 0));
    }
    if (int rc = opt_check_leftover(t, rec)) return rc;
    if (int rc = range_error("abbreviate()", o.abbreviate, 1, LIST_ABBREV_MAX)) return rc;
    if (int rc = range_error("linesize()", o.linesize, LIST_LINESIZE_MIN, LIST_LINESIZE_MAX)) return rc;
    if (int rc = range_error("separator()", o.separator, 0, LIST_COUNT_OPTION_MAX)) return rc;
    if (string_w != ABSENT)
        if (int rc = range_error("string()", string_w, 1, LIST_COUNT_OPTION_MAX)) return rc;
    if (header_n != ABSENT)
        if (int rc = range_error("header()", header_n, 0, LIST_COUNT_OPTION_MAX)) return rc;
    o.string_max = string_w != ABSENT && string_w + 2 < LIST_STRING_CAP_LIMIT ? string_w + 2 : 0;

    if (o.clean) {
        o.divider = false;
        o.separator = 0;
    }
    if (!trim) {
        o.clean = true;
        o.layout = 0;
    }
    if (o.clean) o.layout = 0;

    const int n_last = list_last_obs(rec);
    if (n_last <= 999) o.obs_width = (o.any_summary && labvar_var == -1) ? 5 : 4;
    else {
        o.obs_width = 5;
        for (long long lim = 10000; n_last >= lim && o.obs_width < 11; lim *= 10) ++o.obs_width;
    }

    if ((main_set.ncols == 0 && constant_vars.empty()) || cur_N == 0) return 0;
    if (rec->has_if) expr_prog_zero_sums(rec->ifpgm);
    bool any = false;
    for (int i = list_first_obs(rec); i <= n_last; ++i) {
        if (int rc = list_poll()) return rc;
        if (list_obs_selected(rec, i)) {
            any = true;
            break;
        }
    }
    if (!any) return 0;
    if (labvar_var != -1) {
        const auto it = std::find(main_set.vars.begin(), main_set.vars.end(), labvar_var);
        if (it == main_set.vars.end()) return err_line("labvar() not found in varlist", 111);
        o.labvar = static_cast<int32_t>(it - main_set.vars.begin());
    }
    if (constant_sw) {
        if (int rc = list_find_constants(rec, &main_set, &constants)) return rc;
        if (o.labvar != -1) {
            const auto it = std::find(main_set.vars.begin(), main_set.vars.end(), labvar_var);
            o.labvar = it == main_set.vars.end() ? -1 : static_cast<int32_t>(it - main_set.vars.begin());
        }
    } else if (!constant_vars.empty()) {
        set_from_vars(&constants, constant_vars);
        constants.single_row = true;
        if (int rc = list_check_constants(rec, &constants)) return rc;
    }
    constants.single_row = true;
    return list_run(rec, &o, &main_set, &constants);
}
