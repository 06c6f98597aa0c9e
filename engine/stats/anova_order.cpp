#include "engine/stats/anova_order.h"

#include <cstdio>
#include <string>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/stats/manova.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

std::string level_text(double x) {
    char buf[FMT_RESULT_MAX + 1];
    std::string s = format_number_to(buf, "%9.0g", x);
    const size_t a = s.find_first_not_of(' ');
    const size_t b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

struct Column {
    bool cons = false;
    const AnovaTerm *term = nullptr;
    size_t cell = 0;
};

Column column(const YanovaDesign &d, int j) {
    Column c;
    if (j == anova_cons_col(d)) {
        c.cons = true;
        return c;
    }
    for (const AnovaTerm &t : d.terms)
        for (size_t i = 0; i < t.cols.size(); ++i)
            if (t.cols[i] == j) {
                c.term = &t;
                c.cell = i;
                return c;
            }
    return c;
}

std::string column_text(const YanovaDesign &d, const Column &c, bool show) {
    if (c.cons) return show ? "_cons" : "1";
    if (!c.term) return "";
    std::string s;
    for (size_t m = 0; m < c.term->slots.size(); ++m) {
        if (m) s += "*";
        const std::string &nm = d.names[static_cast<size_t>(c.term->slots[m])];
        if (c.term->kinds[m] == ANOVA_KIND_CONT) s += nm;
        else s += "(" + nm + "==" + level_text(c.term->levels[c.cell][m]) + ")";
    }
    return s;
}

int listing(const YanovaDesign &d, bool show, bool alt, int ndeps) {
    if (show) {
        out_class = OUT_TEXT;
        out_newline();
        out_tagl(" Order of columns in the design matrix\n");
    }
    for (int j = 0; j < d.k; ++j) {
        if (out_break) return out_break;
        const Column c = column(d, j);
        const std::string num = std::to_string(j + 1);
        if (alt) {
            std::string tn = "1", tl = "c";
            if (!c.cons && c.term) {
                tn.clear();
                tl.clear();
                for (size_t m = 0; m < c.term->slots.size(); ++m) {
                    tn += (m ? " " : "") + d.names[static_cast<size_t>(c.term->slots[m])];
                    tl += (m ? " " : "") + (c.term->kinds[m] == ANOVA_KIND_CONT
                                                ? std::string("c")
                                                : level_text(c.term->levels[c.cell][m]));
                }
            }
            if (rresult_set_macro_stamped(("tn" + num).c_str(), tn.c_str(), 0) ||
                rresult_set_macro_stamped(("tl" + num).c_str(), tl.c_str(), 0))
                return error(950);
        } else if (show) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "{ralign 8:%d:}", j + 1);
            out_class = OUT_TEXT;
            out_apply_class();
            out_tagl(buf);
            out_class = OUT_RESULT;
            out_apply_class();
            out_tagl(("{col 10}" + column_text(d, c, true) + "\n").c_str());
        } else if (rresult_set_macro_stamped(("tid" + num).c_str(), column_text(d, c, false).c_str(), 0)) {
            return error(950);
        }
    }
    if (show && !alt && ndeps >= 2) {
        char buf[96];
        std::snprintf(buf, sizeof buf, " repeated for each of the %d dependent variables\n", ndeps);
        out_class = OUT_TEXT;
        out_text(buf);
    }
    return out_break;
}

}  // namespace

int anova_order_show(const YanovaDesign &d, int ndeps) { return listing(d, true, false, ndeps); }

int anovadef_cmd(int) {
    int ndeps = 1;
    const YanovaDesign *d = anova_current();
    if (!d) d = manova_current_design(&ndeps);
    if (!d) return error(301);
    rresult_reset();
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool alt = opt_switch(&cmd_tok, rec, "alt", 3, 0) == 1;
    const bool show = !alt && opt_switch(&cmd_tok, rec, "showorder", 7, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    // Levels print with a decimal point whatever the dp setting.
    const uint8_t saved = dp_comma;
    dp_comma = 0;
    auto restore = on_scope_exit([&] { dp_comma = saved; });
    return listing(*d, show, alt, ndeps);
}
