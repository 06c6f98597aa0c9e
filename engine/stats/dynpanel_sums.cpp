// Dynamic-panel cross-product commands (see the header).
//
// The sums are kept in arrays while the panels are walked and stored as
// named matrices when the walk has finished, so that a failure leaves no
// partial output behind.
#include "engine/stats/dynpanel_sums.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/dynpanel_instruments.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"

namespace {

enum Kind { ZW, A2, WHW, ZV };

struct Names {
    std::string out[3];               // the outputs of the command
    std::vector<std::string> work;    // names the command drops at the end
    std::string wvmac;
    int wwords = 0;
    int res1 = 0;
    bool created = false;  // the outputs and work matrices are the command's
};

struct Sums {
    std::vector<double> a, zw, zy, g, ww, zh, zv;
    double whw = 0;
    int n = 0;  // W variables
};

// A matrix-name option: one word of at most XTAB_NAME_MAX characters.
int name_option(ParseRecord *rec, const char *name, int minabbrev, bool required, std::string *out) {
    char buf[XTAB_NAME_MAX + 2] = {};
    opt_text(&cmd_tok, rec, name, minabbrev, buf, sizeof buf);
    out->assign(buf);
    if (out->empty()) return required ? error(198) : 0;
    if (out->size() > XTAB_NAME_MAX || out->find_first_of(" \t") != std::string::npos)
        return error(198);
    return 0;
}

int store(const std::string &name, const std::vector<double> &data, int rows, int cols) {
    MatrixView v;
    if (int rc = matrix_create(&v, name.c_str(), MAT_DENSE, rows, cols)) return rc;
    if (!matrix_find(name.c_str(), &v)) return error(950);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            matrix_set_elem(&v, i, j, data[static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j)]);
    return 0;
}

// Zi(t - lags - 2, c) for the time indices tmin..tmax, checked.
int zi_at(const XtabondState &s, int t, int c, const char *detail, double *z) {
    const int r = t - s.lags - 2;
    if (r < 0 || r >= s.T || c < 0 || c >= s.L) return xtab_internal_error(detail);
    *z = s.zi[static_cast<size_t>(r) * static_cast<size_t>(s.L) + static_cast<size_t>(c)];
    return 0;
}

// h = H z for a vector of m elements.
void times_h(const double *z, int m, double *h) {
    if (m == 1) {
        h[0] = z[0];
        return;
    }
    for (int r = 0; r < m; ++r) {
        double v = z[r];
        if (r > 0) v -= 0.5 * z[r - 1];
        if (r < m - 1) v -= 0.5 * z[r + 1];
        h[r] = v;
    }
}

int panel_zw(const XtabondState &s, int y, const std::vector<int> &W, Sums *m) {
    const int L = s.L, n = m->n, start = s.panel_start;
    for (int c = 0; c < L; ++c) {
        for (int t = s.tmin; t <= s.tmax; ++t) {
            double z = 0;
            if (int rc = zi_at(s, t, c, "yval out of bounds", &z)) return rc;
            const int o = start - 1 + t;
            m->zy[static_cast<size_t>(c)] += xtab_value(&s, y, o) * z;
            for (int j = 0; j < n; ++j)
                m->zw[static_cast<size_t>(c * n + j)] += xtab_value(&s, W[static_cast<size_t>(j)], o) * z;
        }
    }
    const int T = s.T;
    if (T < 1) return 0;
    std::vector<double> col(static_cast<size_t>(T)), h(static_cast<size_t>(T));
    for (int c = 0; c < L; ++c) {
        for (int r = 0; r < T; ++r) col[static_cast<size_t>(r)] = s.zi[static_cast<size_t>(r * L + c)];
        times_h(col.data(), T, h.data());
        for (int j = 0; j <= c; ++j) {
            double sum = 0;
            for (int r = 0; r < T; ++r) sum += s.zi[static_cast<size_t>(r * L + j)] * h[static_cast<size_t>(r)];
            double &ajc = m->a[static_cast<size_t>(j * L + c)];
            ajc += sum;
            m->a[static_cast<size_t>(c * L + j)] = ajc;
        }
    }
    return 0;
}

int panel_a2(const XtabondState &s, int e, Sums *m) {
    const int L = s.L;
    for (int c = 0; c < L; ++c) {
        double sum = 0;
        for (int t = s.tmin; t <= s.tmax; ++t) {
            double z = 0;
            if (int rc = zi_at(s, t, c, "resval out of bounds", &z)) return rc;
            // Zi is 0 on rows outside the sample, so e is taken as it is.
            double v = dsa_get_num(dsa_current, e, s.panel_start - 1 + t);
            if (num_is_missing_or_nan(v)) v = 0;
            sum += v * z;
        }
        m->g[static_cast<size_t>(c)] = sum;
    }
    for (int c = 0; c < L; ++c)
        for (int j = 0; j <= c; ++j) {
            double &ajc = m->a[static_cast<size_t>(j * L + c)];
            ajc += m->g[static_cast<size_t>(j)] * m->g[static_cast<size_t>(c)];
            m->a[static_cast<size_t>(c * L + j)] = ajc;
        }
    return 0;
}

int panel_whw(const XtabondState &s, int w, int u, const std::vector<int> &W, Sums *m) {
    const int start = s.panel_start;
    for (int j = 0; j < m->n; ++j)
        for (int t = s.tmin; t <= s.tmax; ++t) {
            const int o = start - 1 + t;
            m->ww[static_cast<size_t>(j)] += xtab_value(&s, W[static_cast<size_t>(j)], o) * xtab_value(&s, w, o);
        }
    // The panel's sample observations in time order, with their time index.
    std::vector<int> times;
    std::vector<double> wt, hw;
    for (int t = s.tmin; t <= s.tmax; ++t) {
        const int o = start - 1 + t;
        if (o < 1 || o > cur_N || dsa_get_byte(dsa_current, s.touse, o) != 1) continue;
        if (static_cast<int>(times.size()) >= s.T) return xtab_internal_error("wt out of bounds");
        times.push_back(t);
        wt.push_back(xtab_value(&s, w, o));
    }
    const int mcount = static_cast<int>(times.size());
    hw.assign(static_cast<size_t>(mcount), 0.0);
    if (u == 0) {
        if (mcount > 0) times_h(wt.data(), mcount, hw.data());
        for (int r = 0; r < mcount; ++r) m->whw += wt[static_cast<size_t>(r)] * hw[static_cast<size_t>(r)];
    } else {
        double sum = 0;
        for (int r = 0; r < mcount; ++r)
            sum += wt[static_cast<size_t>(r)] * xtab_value(&s, u, start - 1 + times[static_cast<size_t>(r)]);
        for (int r = 0; r < mcount; ++r) {
            hw[static_cast<size_t>(r)] = sum * xtab_value(&s, u, start - 1 + times[static_cast<size_t>(r)]);
            m->whw += hw[static_cast<size_t>(r)] * wt[static_cast<size_t>(r)];
        }
    }
    for (int c = 0; c < s.L; ++c)
        for (int r = 0; r < mcount; ++r) {
            double z = 0;
            if (int rc = zi_at(s, times[static_cast<size_t>(r)], c, "wt out of bounds", &z)) return rc;
            m->zh[static_cast<size_t>(c)] += hw[static_cast<size_t>(r)] * z;
        }
    return 0;
}

int panel_zv(const XtabondState &s, int v, Sums *m) {
    for (int c = 0; c < s.L; ++c)
        for (int t = s.tmin; t <= s.tmax; ++t) {
            double z = 0;
            if (int rc = zi_at(s, t, c, "resval out of bounds", &z)) return rc;
            m->zv[static_cast<size_t>(c)] += xtab_value(&s, v, s.panel_start - 1 + t) * z;
        }
    return 0;
}

// Options of each command, in the order each one reads them.
int parse(Kind kind, ParseRecord *rec, XtabondState *s, Names *nm) {
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->tsop_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    std::string work;
    switch (kind) {
    case ZW: {
        const struct {
            const char *name;
            int ab;
            std::string *out;
            bool required;
        } opts[] = {{"aname", 5, &nm->out[0], true},  {"zwname", 6, &nm->out[1], true},
                    {"zyname", 6, &nm->out[2], true}, {"hzname", 6, &work, false},
                    {"hztname", 7, nullptr, false},   {"zitname", 5, nullptr, false}};
        for (const auto &o : opts) {
            std::string w;
            if (int rc = name_option(rec, o.name, o.ab, o.required, o.out ? o.out : &w)) return rc;
            if (!o.out && !w.empty()) nm->work.push_back(w);
        }
        if (!work.empty()) nm->work.push_back(work);
        if (int rc = xtab_parse_common(rec, s)) return rc;
        break;
    }
    case A2:
        if (int rc = xtab_parse_common(rec, s)) return rc;
        if (int rc = name_option(rec, "a2name", 6, true, &nm->out[0])) return rc;
        if (int rc = name_option(rec, "hzname", 6, true, &nm->out[1])) return rc;
        break;
    case WHW: {
        if (int rc = name_option(rec, "zhname", 6, true, &nm->out[0])) return rc;
        if (int rc = name_option(rec, "wwname", 6, true, &nm->out[1])) return rc;
        for (const char *w : {"hwname", "wtname"}) {
            if (int rc = name_option(rec, w, 6, false, &work)) return rc;
            if (!work.empty()) nm->work.push_back(work);
        }
        int32_t v[2] = {};
        if (opt_varlist(&cmd_tok, rec, "res1", 4, v, 1) == 1) nm->res1 = v[0];
        if (int rc = xtab_parse_common(rec, s)) return rc;
        break;
    }
    case ZV:
        if (int rc = xtab_parse_common(rec, s)) return rc;
        if (int rc = name_option(rec, "zvname", 6, true, &nm->out[0])) return rc;
        break;
    }
    if (!s->zimat.empty()) nm->work.push_back(s->zimat);
    if (kind == ZW || kind == WHW) {
        if (int rc = xtab_macro_option(rec, "wvmac", 5, false, &nm->wvmac)) return rc;
        nm->wwords = opt_int(&cmd_tok, rec, "wwords", 6, 0);
        if (nm->wwords == 0) return error(198);
    }
    if (kind == ZW)
        for (int i = 0; i < 3; ++i)
            if (int rc = name_check(nm->out[i].c_str(), true)) return rc;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    return parse_tsops_materialize(rec);
}

int run(Kind kind, XtabondState *s, Names *nm, Sums *m) {
    ParseRecord *rec = &cmd_parse;
    if (int rc = parse(kind, rec, s, nm)) return rc;
    const int y = rec->vl_vr[0];
    if (!xtab_numeric(y) || (nm->res1 > 0 && !xtab_numeric(nm->res1))) return error(109);
    if (int rc = xtab_read_lists(s)) return rc;
    std::vector<int> W;
    if (kind == ZW || kind == WHW)
        if (int rc = xtab_macro_vars(nm->wvmac, nm->wwords, &W)) return rc;
    m->n = static_cast<int>(W.size());
    // From here on the command owns its matrix names.
    nm->created = true;
    const size_t L = static_cast<size_t>(s->L), n = static_cast<size_t>(m->n);
    m->a.assign(L * L, 0.0);
    m->zw.assign(L * n, 0.0);
    m->zy.assign(L, 0.0);
    m->g.assign(L, 0.0);
    m->ww.assign(n, 0.0);
    m->zh.assign(L, 0.0);
    m->zv.assign(L, 0.0);
    int poll = 0;
    for (int f = 1; f <= s->imax; ++f) {
        if (break_poll(&poll) && out_break) return out_break;
        if (int rc = xtab_find_panel(s, f)) return rc;
        if (int rc = xtab_build_zi(s)) return rc;
        int rc = 0;
        switch (kind) {
        case ZW: rc = panel_zw(*s, y, W, m); break;
        case A2: rc = panel_a2(*s, y, m); break;
        case WHW: rc = panel_whw(*s, y, nm->res1, W, m); break;
        case ZV: rc = panel_zv(*s, y, m); break;
        }
        if (rc) return rc;
    }
    const int Li = s->L, ni = m->n;
    switch (kind) {
    case ZW:
        if (int rc = store(nm->out[0], m->a, Li, Li)) return rc;
        if (int rc = store(nm->out[1], m->zw, Li, ni)) return rc;
        return store(nm->out[2], m->zy, Li, 1);
    case A2: return store(nm->out[0], m->a, Li, Li);
    case WHW:
        if (int rc = store(nm->out[0], m->zh, Li, 1)) return rc;
        if (int rc = store(nm->out[1], m->ww, 1, ni)) return rc;
        return rresult_set_scalar("wHw", m->whw, 0);
    case ZV: return store(nm->out[0], m->zv, Li, 1);
    }
    return 0;
}

int entry(Kind kind) {
    if (kind == WHW) rresult_clear();
    XtabondState s;
    XtabondState *saved = xtab_cur;
    xtab_cur = &s;
    Names nm;
    Sums m;
    const int saved_ns = matrix_namespace;
    matrix_namespace = MATNS_PLAIN;
    const int rc = run(kind, &s, &nm, &m);
    matrix_namespace = MATNS_PLAIN;
    // Before that point a failure leaves every matrix of those names alone.
    if (nm.created)
        for (const std::string &w : nm.work) matrix_drop_name(w.c_str());
    if (rc && nm.created) {
        for (int i = 0; i < 3; ++i)
            if (!nm.out[i].empty() && !(kind == A2 && i == 1)) matrix_drop_name(nm.out[i].c_str());
    }
    // _xta2 leaves the last panel's Zi'e in hzname, whatever the outcome.
    if (kind == A2 && nm.created && !nm.out[1].empty() && !m.g.empty()) {
        const int src = store(nm.out[1], m.g, 1, s.L);
        if (!rc && src) {
            matrix_drop_name(nm.out[0].c_str());
            matrix_namespace = saved_ns;
            xtab_cur = saved;
            return src;
        }
    }
    matrix_namespace = saved_ns;
    xtab_cur = saved;
    return rc;
}

}  // namespace

int xtzw_cmd(int) { return entry(ZW); }
int xta2_cmd(int) { return entry(A2); }
int xtwhw_cmd(int) { return entry(WHW); }
int xtzv_cmd(int) { return entry(ZV); }
