// The 78-column coefficient table of posted estimation results: a 12-column
// label, a bar, then coefficient, standard error, t or z, p-value and the
// confidence interval at the level in force. Factor-variable names are
// grouped under their variable with the level as the row label; base levels
// show "(base)", other zero coefficients without a variance "(dropped)".
//
// Needs: the posted "_b", "VCE" and coefficient stripe, e(df_r),
// e(vcetype), the t and normal distributions, number formats.
#pragma once
#include <cstdint>
#include <string>

#include "engine/syntax/parse_record.h"

constexpr int COEFTAB_LABEL_WIDTH = 12;
constexpr double COEFTAB_STAT_MAX = 9999;   // larger statistics show "."

// One coefficient's shown statistics. crit and df are inputs: the critical
// value of the interval (missing: no interval) and the degrees of freedom
// (negative: the normal distribution).
struct CoefStats {
    double coef;
    double se;
    double stat;
    double p;
    double lo;
    double hi;
    double crit;
    int32_t df;
};
// The critical value of a level (percent) on df degrees of freedom (negative:
// normal).
double coeftab_crit(double level, int32_t df);
// Coefficient b with variance v: its t or z statistic, two-sided p-value and
// interval; under eform the coefficient, standard error and limits are
// exponentiated. A variance that is missing or not positive leaves all but
// the coefficient missing.
void coeftab_coef_stats(bool eform, double b, double v, CoefStats *s);

// Writes the table of the current estimation results (eform exponentiates
// and leaves out _cons; fvlabel shows factor levels by their value labels;
// beta, one per coefficient, takes the place of the interval). 0, 301
// without results, 1 on Break.
struct CoefTableOpts;
// display: the display options read by coeftab_parse_display (NULL: none).
int coeftab_show(bool eform, bool fvlabel, const char *title, const double *beta = nullptr,
                 const CoefTableOpts *display = nullptr);
struct CoefTableOpts {
    bool eform = false;
    bool fvlabel = true;
    const char *title = "Coef.";
    bool show_v = true;   // false: coefficients alone
    bool first = false;   // the first equation only, without its title
    int max_eq = 0;       // at most this many equations; 0: all
    bool plus = false;    // end on a separator so the caller can add rows
    const double *beta = nullptr;  // one per coefficient, shown in place of the interval
    // Display options; the defaults keep the table as it always was.
    bool hide_base = false;        // nobaselevels
    bool hide_omitted = false;     // noomitted
    int wrap_lines = 0;            // extra lines of a wrapped value label (fvwrap() - 1)
    bool wrap_on_width = false;    // fvwrapon(width)
    std::string cformat, sformat, pformat;
};
int coeftab_show_opts(const CoefTableOpts &opts);
// Reads the display options a coefficient table accepts (baselevels,
// allbaselevels, omitted, emptycells, vsquish, fvlabel, fvwrap(),
// fvwrapon(), cformat(), sformat(), pformat() and their "no" forms) into o.
// 0, 120 for a format that is not numeric, or 198.
int coeftab_parse_display(ParseRecord *rec, CoefTableOpts *o);
// _coef_table [, eform display options]: the table alone.
int coef_table_cmd(int mode);
