// What the dynamic-panel cross-product commands (_xtzw, _xta2, _xtwhw,
// _xtzv) share: their working record, the common options, the instrument
// lists read from local macros, the walk to each panel's first observation
// and the panel's instrument matrix Zi.
//
// The calling program lays the data out: panels numbered 1..imax by a long
// ivar(), consecutive, in time order, every time index 1..tmax present; a
// byte touse() marks the sample. A value is usable where touse is 1 and the
// value is not missing; every other value counts as 0.
//
// Zi is T x L (T = tmax - lags - 1; row r is time index r + lags + 2): the
// zwords GMM columns (variable zivar[k] lagged lag[k] at time time[k]), then
// one column per indmac variable and one per instmac variable over time
// indices tmin..tmax.
//
// Data that break that layout end with "internal xtabond error: <detail>"
// and 298.
//
// Needs: the option readers, the macro store, the variable lookup, the
// dataset store, the Break poll.
#pragma once
#include <string>
#include <vector>

struct ParseRecord;

constexpr int XTAB_NAME_MAX = 128;
constexpr int XTAB_RC_INTERNAL = 298;

struct XtabondState {
    // Option values.
    std::string zimat;
    std::string zivars, timac, lvmac, indmac, instmac;  // local-macro keys, "_" + name
    int touse = 0, ivar = 0, tvar = 0;
    int imax = 0, tmin = 0, tmax = 0, lags = 0;
    int zwords = 0, indwords = 0, instwords = 0;
    // The lists.
    std::vector<int> zivar, time, lag, indep, inst;
    int L = 0;  // instruments: columns of Zi
    int T = 0;  // rows of Zi
    // The current panel.
    int panel_start = 0;
    int panel_id = 0;
    std::vector<double> zi;  // T x L, row-major
};

extern XtabondState *xtab_cur;

// The options every command takes; 0, 198, 109 or name_check's code.
int xtab_parse_common(ParseRecord *rec, XtabondState *s);

// Reads a local-macro option: "_" + name into *key. absent_ok: an absent
// option leaves *key empty. 0, 198 or name_check's code.
int xtab_macro_option(ParseRecord *rec, const char *name, int minabbrev, bool absent_ok,
                      std::string *key);

// Variables of the words of the local macro key (undefined: none) into
// *vars, at most max of them. 0, 198, 109 for a string variable, 298 or
// the lookup's code.
int xtab_macro_vars(const std::string &key, int max, std::vector<int> *vars);

// The instrument lists from the macros; sets L. 0, 908 (matsize too
// small), 298 or the lookup's code.
int xtab_read_lists(XtabondState *s);

// Moves the record to panel f: 0, 298 or the Break code.
int xtab_find_panel(XtabondState *s, int f);

// Fills Zi for the current panel: 0 or 298.
int xtab_build_zi(XtabondState *s);

bool xtab_numeric(int v);

// Variable v at observation o when usable, else 0.
double xtab_value(const XtabondState *s, int v, int o);

// "internal xtabond error: detail" in the error class; 298.
int xtab_internal_error(const char *detail);
