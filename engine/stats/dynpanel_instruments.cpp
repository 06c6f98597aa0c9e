// Dynamic-panel instrument set-up (see the header).
#include "engine/stats/dynpanel_instruments.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/number_text.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

XtabondState *xtab_cur = nullptr;

namespace {

constexpr int kRcBadType = 109;
constexpr double kIdLimit = 2147483647.0;

// The id at observation o, or -1 for no id.
int id_at(const XtabondState *s, int o) {
    const double v = dsa_get_num(dsa_current, s->ivar, o);
    return v >= 0 && v < kIdLimit ? static_cast<int>(v) : -1;
}

int storage_type(int v) { return cur_tables.typ[v - 1]; }

int one_var(ParseRecord *rec, const char *name, int minabbrev, int *out) {
    int32_t v[2] = {};
    if (opt_varlist(&cmd_tok, rec, name, minabbrev, v, 1) != 1) return error(198);
    *out = v[0];
    return 0;
}

// A required positive count.
int count_option(ParseRecord *rec, const char *name, int minabbrev, int *out) {
    *out = opt_int(&cmd_tok, rec, name, minabbrev, 0);
    return *out == 0 ? error(198) : 0;
}

// The words of text, blank-separated.
std::vector<std::string> words_of(const char *text) {
    std::vector<std::string> out;
    if (!text) return out;
    const char *p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        const char *e = p;
        while (*e && *e != ' ' && *e != '\t') ++e;
        out.emplace_back(p, static_cast<size_t>(e - p));
        p = e;
    }
    return out;
}

int lookup(const std::string &word, int *v) {
    if (int rc = name_check(word.c_str(), true)) return rc;
    const int r = var_lookup(word.c_str(), VL_EXISTING, varabbrev ? 0 : 1);
    if (r < 0) return -r;
    if (!xtab_numeric(r)) return error(kRcBadType);
    *v = r;
    return 0;
}

bool in_data(int o) { return o >= 1 && o <= cur_N; }

}  // namespace

bool xtab_numeric(int v) { return vartype_is_numeric(static_cast<StorageType>(storage_type(v))); }

int xtab_internal_error(const char *detail) {
    out_class = OUT_ERROR;
    out_text("internal xtabond error");
    out_text(": ");
    out_text(detail);
    out_newline();
    return XTAB_RC_INTERNAL;
}

int xtab_macro_option(ParseRecord *rec, const char *name, int minabbrev, bool absent_ok,
                      std::string *key) {
    char buf[XTAB_NAME_MAX + 2] = {};
    opt_text(&cmd_tok, rec, name, minabbrev, buf, sizeof buf);
    key->clear();
    if (buf[0] == 0) return absent_ok ? 0 : error(198);
    if (std::strlen(buf) > XTAB_NAME_MAX) return error(198);
    const std::string k = std::string("_") + buf;
    if (int rc = name_check(k.c_str(), true)) return rc;
    *key = k;
    return 0;
}

int xtab_macro_vars(const std::string &key, int max, std::vector<int> *vars) {
    vars->clear();
    if (key.empty()) return 0;
    for (const std::string &w : words_of(macro_value(key.c_str()))) {
        if (static_cast<int>(vars->size()) >= max)
            return xtab_internal_error("more variables than declared");
        int v = 0;
        if (int rc = lookup(w, &v)) return rc;
        vars->push_back(v);
    }
    return 0;
}

int xtab_parse_common(ParseRecord *rec, XtabondState *s) {
    char buf[XTAB_NAME_MAX + 2] = {};
    opt_text(&cmd_tok, rec, "zimat", 5, buf, sizeof buf);
    s->zimat = buf;
    if (int rc = xtab_macro_option(rec, "zivars", 6, false, &s->zivars)) return rc;
    if (int rc = xtab_macro_option(rec, "timac", 5, false, &s->timac)) return rc;
    if (int rc = xtab_macro_option(rec, "lvmac", 5, false, &s->lvmac)) return rc;
    if (int rc = xtab_macro_option(rec, "indmac", 6, true, &s->indmac)) return rc;
    if (int rc = xtab_macro_option(rec, "instmac", 7, true, &s->instmac)) return rc;
    if (int rc = one_var(rec, "touse", 5, &s->touse)) return rc;
    if (storage_type(s->touse) != ST_BYTE) return error(kRcBadType);
    if (int rc = one_var(rec, "ivar", 4, &s->ivar)) return rc;
    if (storage_type(s->ivar) != ST_LONG) return error(kRcBadType);
    if (int rc = one_var(rec, "tvar", 4, &s->tvar)) return rc;
    if (storage_type(s->tvar) != ST_LONG && storage_type(s->tvar) != ST_DOUBLE)
        return error(kRcBadType);
    if (int rc = count_option(rec, "imax", 4, &s->imax)) return rc;
    if (int rc = count_option(rec, "tmin", 4, &s->tmin)) return rc;
    if (int rc = count_option(rec, "tmax", 4, &s->tmax)) return rc;
    if (int rc = count_option(rec, "lags", 4, &s->lags)) return rc;
    if (int rc = count_option(rec, "zwords", 6, &s->zwords)) return rc;
    s->indwords = opt_int(&cmd_tok, rec, "indwords", 8, 0);
    s->instwords = opt_int(&cmd_tok, rec, "instwords", 9, 0);
    // Negative counts would size nothing; the lists then hold no word.
    if (s->zwords < 0) s->zwords = 0;
    if (s->indwords < 0) s->indwords = 0;
    if (s->instwords < 0) s->instwords = 0;
    s->T = s->tmax - s->lags - 1;
    return 0;
}

int xtab_read_lists(XtabondState *s) {
    const std::vector<std::string> zw = words_of(macro_value(s->zivars.c_str()));
    const std::vector<std::string> tw = words_of(macro_value(s->timac.c_str()));
    const std::vector<std::string> lw = words_of(macro_value(s->lvmac.c_str()));
    s->zivar.clear(), s->time.clear(), s->lag.clear();
    for (size_t k = 0; k < zw.size(); ++k) {
        if (static_cast<int>(k) >= s->zwords)
            return xtab_internal_error("more zivars than zwords()");
        int v = 0, t = 0, l = 0;
        if (int rc = lookup(zw[k], &v)) return rc;
        if (k >= tw.size()) return xtab_internal_error("zimacros do match");
        if (text_to_int(tw[k].c_str(), &t)) return xtab_internal_error("lags is not a number");
        if (k >= lw.size()) return xtab_internal_error("lvmac of wrong size");
        if (text_to_int(lw[k].c_str(), &l)) return xtab_internal_error("lags is not a number");
        s->zivar.push_back(v);
        s->time.push_back(t);
        s->lag.push_back(l);
    }
    // Columns are laid out by the declared count, so the lists must fill it.
    if (static_cast<int>(s->zivar.size()) != s->zwords)
        return xtab_internal_error("fewer zivars than zwords()");
    if (int rc = xtab_macro_vars(s->indmac, s->indwords, &s->indep)) return rc;
    if (int rc = xtab_macro_vars(s->instmac, s->instwords, &s->inst)) return rc;
    const int L = static_cast<int>(s->zivar.size() + s->indep.size() + s->inst.size());
    if (L > matsize) {
        error(908);
        out_class = OUT_ERROR;
        out_text(("matsize must be at least " + std::to_string(L)).c_str());
        out_newline();
        out_text(("(you have " + std::to_string(L) + " instruments)").c_str());
        out_newline();
        out_flush();
        return 908;
    }
    s->L = L;
    s->zi.assign(static_cast<size_t>(s->T > 0 ? s->T : 0) * static_cast<size_t>(L), 0.0);
    return 0;
}

int xtab_find_panel(XtabondState *s, int f) {
    static int poll = 0;
    int o = s->panel_start > 0 ? s->panel_start : 1;
    if (!in_data(o)) return xtab_internal_error("idmax() is wrong");
    int id = id_at(s, o);
    if (id > f) return xtab_internal_error("initial observation is greater than starting id values");
    while (id < f) {
        if (break_poll(&poll) && out_break) return out_break;
        ++o;
        if (o > cur_N) return xtab_internal_error("idmax() is wrong");
        id = id_at(s, o);
    }
    s->panel_start = o;
    s->panel_id = f;
    return 0;
}

double xtab_value(const XtabondState *s, int v, int o) {
    if (!in_data(o) || dsa_get_byte(dsa_current, s->touse, o) != 1) return 0.0;
    const double x = dsa_get_num(dsa_current, v, o);
    return num_is_missing_or_nan(x) ? 0.0 : x;
}

int xtab_build_zi(XtabondState *s) {
    std::fill(s->zi.begin(), s->zi.end(), 0.0);
    const int start = s->panel_start, T = s->T, L = s->L;
    // Every time index summed must have its observation in the data.
    if (s->tmin <= s->tmax && (!in_data(start - 1 + s->tmin) || !in_data(start - 1 + s->tmax)))
        return xtab_internal_error("time index outside the data");
    auto in_sample = [s](int o) { return in_data(o) && dsa_get_byte(dsa_current, s->touse, o) == 1; };
    for (int k = 0; k < s->zwords; ++k) {
        const size_t ku = static_cast<size_t>(k);
        const int o = start - 1 + s->time[ku];
        const int src = o - s->lag[ku];
        if (!in_data(o) || !in_data(src)) {
            if (in_sample(o) || !in_data(o)) return xtab_internal_error("id not in range");
            continue;
        }
        if (id_at(s, src) != s->panel_id && in_sample(o))
            return xtab_internal_error("id not in range");
        double v = in_sample(o) ? dsa_get_num(dsa_current, s->zivar[ku], src) : 0.0;
        if (num_is_missing_or_nan(v)) v = 0.0;
        const int r = s->time[ku] - s->lags - 2;
        if (r < 0 || r >= T || k >= L) return xtab_internal_error("Zi out of bounds");
        s->zi[static_cast<size_t>(r) * static_cast<size_t>(L) + ku] = v;
    }
    int c = s->zwords;
    const struct {
        const std::vector<int> *vars;
        const char *detail;
    } plain[] = {{&s->indep, "Zi_indep out of bounds"}, {&s->inst, "Zi_inst out of bounds"}};
    for (const auto &group : plain)
        for (int v : *group.vars) {
            for (int t = s->tmin; t <= s->tmax; ++t) {
                const int r = t - s->lags - 2;
                if (r < 0 || r >= T || c >= L) return xtab_internal_error(group.detail);
                s->zi[static_cast<size_t>(r) * static_cast<size_t>(L) + static_cast<size_t>(c)] =
                    xtab_value(s, v, start - 1 + t);
            }
            ++c;
        }
    return 0;
}
