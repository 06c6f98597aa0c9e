#include "engine/stats/gee_correlation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/scalars.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int GEE_NAME_SIZE = 129;
// A time value outside 1..n in the non-stationary structures.
constexpr int RC_BAD_TIME = 9651;

enum GeeCorrKind { GEE_NONE, GEE_INDEP, GEE_EXCHAN, GEE_STATM, GEE_ARM, GEE_NONST, GEE_UNSTR, GEE_FIXED };

struct KindWord {
    const char *word;
    GeeCorrKind kind;
};
constexpr KindWord kKinds[] = {
    {"indep", GEE_INDEP}, {"exchan", GEE_EXCHAN}, {"statm", GEE_STATM}, {"arm", GEE_ARM},
    {"nonst", GEE_NONST}, {"unstr", GEE_UNSTR},   {"fixed", GEE_FIXED},
};

GeeCorrKind kind_of(const char *word) {
    for (const KindWord &k : kKinds)
        if (std::strcmp(k.word, word) == 0) return k.kind;
    return GEE_NONE;
}

double clamp1(double x) {
    if (!(x <= 1)) return 1;  // missing values too
    return x < -1 ? -1 : x;
}

void options_only(ParseRecord *rec, bool varlist) {
    parse_record_reset_specs(rec);
    rec->varlist_spec = varlist ? CLAUSE_OPTIONAL : CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
}

// One word option; empty or absent is 198.
int word_option(ParseRecord *rec, const char *name, int minabbrev, char *out) {
    opt_words(&cmd_tok, rec, name, minabbrev, out, GEE_NAME_SIZE, 1);
    return out[0] == '\0' ? error(198) : 0;
}

int var_option(ParseRecord *rec, const char *name, int minabbrev, int *var) {
    int32_t v[2] = {0, 0};
    *var = opt_varlist(&cmd_tok, rec, name, minabbrev, v, 1) == 1 ? v[0] : 0;
    return 0;
}

}  // namespace

int gee_rc_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    options_only(rec, false);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    char cword[GEE_NAME_SIZE], aname[GEE_NAME_SIZE], rname[GEE_NAME_SIZE];
    if (int rc = word_option(rec, "c", 1, cword)) return rc;
    if (int rc = word_option(rec, "a", 1, aname)) return rc;
    if (int rc = word_option(rec, "r", 1, rname)) return rc;
    const int n = opt_int(&cmd_tok, rec, "n", 1, -1);
    const int b = opt_int(&cmd_tok, rec, "b", 1, -1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const GeeCorrKind kind = kind_of(cword);
    matrix_namespace = MATNS_PLAIN;
    MatrixView rv;
    if (int rc = matrix_find_checked(rname, &rv)) return rc;
    if (n <= 0 || kind == GEE_NONE || kind == GEE_FIXED) return 0;
    // Every element written or read must exist.
    if (rv.rows < n || rv.cols < n) return error(503);
    std::vector<double> m;
    int mcols = 0;
    double exch = 0;
    if (kind == GEE_EXCHAN) {
        if (scalar_get(aname, &exch, false) != 0) exch = 0;
    } else if (kind != GEE_INDEP) {
        MatrixView av;
        if (int rc = matrix_find_checked(aname, &av)) return rc;
        const bool row_only = kind == GEE_STATM || kind == GEE_ARM;
        const int need_cols = kind == GEE_STATM ? std::min(n, std::max(b, 0)) : n;
        if (av.cols < need_cols || (!row_only && av.rows < n) || (row_only && need_cols > 0 && av.rows < 1))
            return error(503);
        mcols = av.cols;
        m.assign(static_cast<size_t>(av.rows) * av.cols, 0.0);
        matrix_view_to_dense(&av, m.data());
    }
    auto M = [&](int i, int j) { return m[static_cast<size_t>(i) * mcols + j]; };
    std::vector<double> r(static_cast<size_t>(rv.rows) * rv.cols);
    matrix_view_to_dense(&rv, r.data());
    auto R = [&](int i, int j) -> double & { return r[static_cast<size_t>(i) * rv.cols + j]; };
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            double v = 0;
            switch (kind) {
            case GEE_EXCHAN: v = exch; break;
            case GEE_STATM: v = j - i < b ? M(0, j - i) : 0; break;
            case GEE_ARM: v = M(0, j - i); break;
            case GEE_NONST: v = j - i < b ? clamp1(M(i, j)) : 0; break;
            case GEE_UNSTR: v = clamp1(M(i, j)); break;
            default: break;
            }
            R(i, j) = R(j, i) = v;
        }
        R(i, i) = 1;
    }
    // A sparse matrix cannot take the new elements in place.
    const int kind_out = rv.kind == MAT_SPARSE ? MAT_DENSE : rv.kind;
    if (matrix_store(rname, kind_out, r.data(), rv.cols, 0, rv.rows - 1, 0, rv.cols - 1) == nullptr) return 950;
    return 0;
}

namespace {

struct GeeCorrSpec {
    int r_var = 0, w_var = 0, by_var = 0, t_var = 0;
    int b = -1, n = -1;
    GeeCorrKind kind = GEE_NONE;
    int mode = 0;
    bool fixsing = false;
    std::vector<double> acc;     // mode 1: lags 0..max(b, n-1); mode 2: n x n
    std::vector<double> counts;  // mode 2: n x n pair counts
    std::vector<double> obs_r;   // mode 2: the residual at each time of a panel
    double total = 0;
};

int gee_corr_accum(GeeCorrSpec &s, int first, int last, int *poll) {
    if (break_poll(poll) && out_break) return out_break;
    const int size = last - first + 1;
    const double w = dsa_get_num(dsa_current, s.w_var, first);
    auto r = [&](int t) { return dsa_get_num(dsa_current, s.r_var, t); };
    if (s.mode == 0) {
        if (size < 2) return 0;
        if (!s.fixsing && w == 0) return 0;
        const double q = 2.0 / (static_cast<double>(size) * (size - 1));
        for (int j = first; j <= last; ++j)
            for (int k = j + 1; k <= last; ++k)
                s.total += s.fixsing ? r(j) * r(k) * w : ((q / w) * r(k)) * w * r(j);
        return 0;
    }
    if (s.mode == 1) {
        if (!s.fixsing && w == 0) return 0;
        for (int lag = 0; lag <= s.b && lag < size; ++lag) {
            double sum = 0;
            for (int t = first + lag; t <= last; ++t) sum += r(t) * r(t - lag);
            s.acc[static_cast<size_t>(lag)] += s.fixsing ? sum * w : sum / (w * (size - lag));
        }
        return 0;
    }
    const int n = s.n;
    auto time_index = [&](int t, int *idx) {
        const double tv = dsa_get_num(dsa_current, s.t_var, t);
        if (!(tv >= 1 && tv < n + 1)) return false;
        *idx = static_cast<int>(std::floor(tv)) - 1;
        return true;
    };
    s.total += w;
    std::fill(s.obs_r.begin(), s.obs_r.end(), 0.0);
    for (int t = first; t <= last; ++t) {
        int i = 0;
        if (!time_index(t, &i)) return RC_BAD_TIME;
        s.obs_r[static_cast<size_t>(i)] = r(t);
        for (int u = first; u <= t; ++u) {
            int k = 0;
            if (!time_index(u, &k)) return RC_BAD_TIME;
            const int hi = std::max(i, k), lo = std::min(i, k);
            s.counts[static_cast<size_t>(hi) * n + lo] += w;
        }
    }
    for (int i = 0; i < n; ++i)
        for (int k = 0; k <= i; ++k)
            s.acc[static_cast<size_t>(i) * n + k] += w * s.obs_r[static_cast<size_t>(i)] * s.obs_r[static_cast<size_t>(k)];
    return 0;
}

int gee_corr_estimate(GeeCorrSpec &s) {
    int poll = 0;
    int first = 1;
    while (first <= cur_N) {
        const double g = dsa_get_num(dsa_current, s.by_var, first);
        int last = first;
        while (last < cur_N && dsa_get_num(dsa_current, s.by_var, last + 1) == g) ++last;
        if (int rc = gee_corr_accum(s, first, last, &poll)) return rc;
        first = last + 1;
    }
    return 0;
}

}  // namespace

int gee_uc_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    options_only(rec, true);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    if (rec->nvars < 2) return error(102);
    if (rec->nvars > 2) return error(103);
    GeeCorrSpec s;
    s.r_var = rec->vl_vr[0];
    s.w_var = rec->vl_vr[1];
    char aname[GEE_NAME_SIZE], ty[GEE_NAME_SIZE];
    if (int rc = word_option(rec, "a", 1, aname)) return rc;
    if (int rc = word_option(rec, "ty", 2, ty)) return rc;
    int l_var = 0;
    var_option(rec, "t", 1, &s.t_var);
    var_option(rec, "l", 1, &l_var);
    var_option(rec, "by", 2, &s.by_var);
    if (l_var == 0 || s.by_var == 0) return error(198);
    s.b = opt_int(&cmd_tok, rec, "b", 1, -1);
    s.n = opt_int(&cmd_tok, rec, "n", 1, -1);
    s.fixsing = opt_switch(&cmd_tok, rec, "fixsing", 7, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (int rc = check_range_int("b", s.b, 0, matsize)) return rc;
    if (int rc = check_range_int("n", s.n, 1, matsize)) return rc;
    s.kind = kind_of(ty);
    switch (s.kind) {
    case GEE_EXCHAN: s.mode = 0; break;
    case GEE_STATM:
    case GEE_ARM: s.mode = 1; break;
    case GEE_NONST:
    case GEE_UNSTR:
        s.mode = 2;
        if (s.t_var == 0) return error(198);
        break;
    default: return 0;
    }
    const int n = s.n;
    try {
        if (s.mode == 1) s.acc.assign(static_cast<size_t>(std::max(s.b + 1, n)), 0.0);
        if (s.mode == 2) {
            s.acc.assign(static_cast<size_t>(n) * n, 0.0);
            s.counts.assign(static_cast<size_t>(n) * n, 0.0);
            s.obs_r.assign(static_cast<size_t>(n), 0.0);
        }
    } catch (const std::bad_alloc &) {
        return error(909);
    }
    if (int rc = gee_corr_estimate(s)) return rc;
    matrix_namespace = MATNS_PLAIN;
    if (s.mode == 0) return scalar_set(aname, s.total);
    MatrixView v;
    if (s.mode == 1) {
        if (int rc = matrix_create(&v, aname, MAT_DENSE, 1, n)) return rc;
        for (int j = 0; j < n; ++j) matrix_set_elem(&v, 0, j, s.acc[static_cast<size_t>(j)]);
        return 0;
    }
    if (s.total != 0)
        for (int i = 0; i < n; ++i)
            for (int k = 0; k <= i; ++k) {
                double c = s.counts[static_cast<size_t>(i) * n + k];
                if (c == 0) c = 1;
                s.acc[static_cast<size_t>(i) * n + k] *= s.total / c;
            }
    if (int rc = matrix_create(&v, aname, MAT_SYMMETRIC, n, n)) return rc;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k <= i; ++k) matrix_set_elem(&v, i, k, s.acc[static_cast<size_t>(i) * n + k]);
    return 0;
}
