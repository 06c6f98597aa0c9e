#include "engine/stats/gllamm_levels.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/math_kernels.h"
#include "engine/expr/num_round.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/scalars.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int LNU_NAME_SIZE = 129;
constexpr int LNU_SORT_MAX = 10;
constexpr double OVERFLOW_FLOOR = 1e-308;
constexpr double SCALE_CEILING = 500;

double add(double a, double b) { return num_is_missing_or_nan(a) || num_is_missing_or_nan(b) ? system_missing : a + b; }
double sub(double a, double b) { return num_is_missing_or_nan(a) || num_is_missing_or_nan(b) ? system_missing : a - b; }
double mul(double a, double b) { return num_is_missing_or_nan(a) || num_is_missing_or_nan(b) ? system_missing : a * b; }

std::string name_of(const char *prefix, std::initializer_list<int> numbers) {
    std::string s = prefix;
    for (int n : numbers)
        if (n >= 0) s += std::to_string(n);
    return s;
}

int say(const std::string &text, int rc, int cls = OUT_ERROR) {
    out_class = cls;
    out_text(text.c_str());
    out_newline();
    return rc;
}

// The variable a global names: 0 with it, or the failure's code after its
// message.
int macro_var(const std::string &key, int *var) {
    if (macro_get(key.c_str(), nullptr) == nullptr) return say("Global macro " + key + " missing", 198);
    char value[LNU_NAME_SIZE];
    macro_get_n(key.c_str(), value, sizeof value);
    const int v = var_lookup(value, VL_EXISTING, varabbrev ? 0 : 1);
    if (v <= 0) return v < 0 ? -v : 111;
    *var = v;
    return 0;
}

struct Lnu {
    int levno = -1, first = -1, what = -1;
    int lintlv = 0, lintprv = 0, lprodlv = 0, lfaclv = 0, lfacprv = 0, extra = 0;
    char lnf[LNU_NAME_SIZE] = {};
    std::vector<int> prvsort, sortlst;
    int tprf = 0;
    bool adapt = false;
    std::string lzpr;
    MatrixView nrfc, ip, nip;
    int lo = 1, hi = 0;  // the in range
    std::vector<double> x;
    int poll = 0;

    double get(int v, int o) const { return dsa_get_num(dsa_current, v, o); }
    void set(int v, int o, double value) const { dsa_set_num(dsa_current, v, o, value); }
    bool group_ends(const std::vector<int> &vars, int o) const {
        if (o == hi) return true;
        for (int v : vars)
            if (get(v, o + 1) != get(v, o)) return true;
        return false;
    }
};

double M(const MatrixView *v, int r, int c) {
    if (r < 0 || c < 0 || r >= v->rows || c >= v->cols) return system_missing;
    return matrix_elem(v, r, c);
}
int I(const MatrixView *v, int r, int c) { return round_to_int_clamped(M(v, r, c)); }

// The moment variables of level lev: E_i, V_ii and V_ji for j = i+1..tprf-1.
int moment_list(const Lnu &s, int nq, int lev, std::vector<int> *out) {
    out->clear();
    for (int i = 1; i <= nq - 1; ++i) {
        std::vector<std::string> keys = {name_of("HG_E", {i, lev}), name_of("HG_V", {i, i, lev})};
        for (int j = i + 1; j <= s.tprf - 1; ++j) keys.push_back(name_of("HG_V", {j, i, lev}));
        for (const std::string &k : keys) {
            int v = 0;
            if (macro_var(k, &v)) return say("Error retrieving variables", 111);
            out->push_back(v);
        }
    }
    return 0;
}

// The adaptive-quadrature correction of the log prior weight at q.
int adapt_correction(Lnu &s, int from, int to) {
    const int L = s.levno;
    MatrixView znow;
    const bool have_z = matrix_find("M_znow", &znow) != nullptr;
    for (int q = from; q <= to; ++q) {
        int sd = 0, e = 0;
        if (int rc = macro_var(name_of("HG_SD", {q - 1}), &sd)) return rc;
        if (int rc = macro_var(name_of("HG_E", {q - 1, L - 1}), &e)) return rc;
        const double z = have_z ? M(&znow, 0, q - 2) : system_missing;
        for (int o = s.lo; o <= s.hi; ++o) {
            const double E = s.get(e, o), lsd = safe_ln(s.get(sd, o));
            const double corr = add(sub(mul(z, z), mul(E, E)) / 2, lsd);
            s.x[static_cast<size_t>(o)] = num_is_missing_or_nan(corr) || num_is_missing_or_nan(lsd)
                                              ? system_missing
                                              : add(s.x[static_cast<size_t>(o)], corr);
        }
    }
    return 0;
}

double zps(int j, int col) {
    MatrixView v;
    if (!matrix_find(name_of("M_zps", {j}).c_str(), &v)) return system_missing;
    return M(&v, 0, col);
}

int prior_weight(Lnu &s) {
    const int L = s.levno;
    const int r = I(&s.nrfc, 0, L - 2);
    auto jq = [&](int q) { return I(&s.nip, 1, q); };
    auto ipq = [&](int q) { return I(&s.ip, 0, q); };
    if (s.lzpr == "lzprobf") {
        MatrixView np;
        bool from_var = false;
        if (matrix_find("M_np", &np)) from_var = I(&np, 0, L - 1) > 0;
        else err_matrix_not_found("M_np");
        if (from_var) {
            int pv = 0;
            if (int rc = macro_var(name_of("HG_p", {jq(r), ipq(r)}), &pv)) return rc;
            for (int o = s.lo; o <= s.hi; ++o) s.x[static_cast<size_t>(o)] = s.get(pv, o);
        } else {
            const double z = zps(jq(r), ipq(r) - 1);
            for (int o = s.lo; o <= s.hi; ++o) s.x[static_cast<size_t>(o)] = z;
        }
        return 0;
    }
    if (s.lzpr == "lzprobm") {
        const double z = zps(jq(r), ipq(r) - 1);
        for (int o = s.lo; o <= s.hi; ++o) s.x[static_cast<size_t>(o)] = z;
        if (s.adapt) return adapt_correction(s, I(&s.nrfc, 1, L - 2) + 1, I(&s.nrfc, 1, L - 1));
        return 0;
    }
    if (s.lzpr == "lzprobg") {
        double z = 0;
        for (int q = r + 1; q <= I(&s.nrfc, 0, L - 1); ++q) z = add(z, zps(jq(q - 1), ipq(q - 1) - 1));
        for (int o = s.lo; o <= s.hi; ++o) s.x[static_cast<size_t>(o)] = z;
        if (s.adapt) return adapt_correction(s, I(&s.nrfc, 1, L - 2) + 1, I(&s.nrfc, 1, L - 1));
        return 0;
    }
    return say("program " + s.lzpr + " not found", 198);
}

int one_var(ParseRecord *rec, const char *name, int minabbrev) {
    int32_t v[2] = {0, 0};
    return opt_varlist(&cmd_tok, rec, name, minabbrev, v, 1) == 1 ? v[0] : 0;
}

int read_int_macro(const char *key, bool strict, int *out, bool *ok) {
    char buf[LNU_NAME_SIZE];
    macro_get_n(key, buf, sizeof buf);
    char *end = nullptr;
    const long v = std::strtol(buf, &end, 10);
    *ok = end != buf;
    *out = *ok ? static_cast<int>(v) : 0;
    return strict && !*ok ? 1 : 0;
}

}  // namespace

int gllamm_lnu_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    Lnu s;
    s.levno = opt_int(&cmd_tok, rec, "levno", 5, -1);
    s.lintlv = one_var(rec, "lintlv", 6);
    s.lintprv = one_var(rec, "lintprv", 7);
    s.lprodlv = one_var(rec, "lprodlv", 7);
    s.lfaclv = one_var(rec, "lfaclv", 6);
    s.lfacprv = one_var(rec, "lfacprv", 7);
    s.extra = one_var(rec, "extra", 5);
    opt_words(&cmd_tok, rec, "lnf", 3, s.lnf, sizeof s.lnf, 1);
    int32_t pv[LNU_SORT_MAX] = {}, sv[LNU_SORT_MAX] = {};
    const int npv = opt_varlist(&cmd_tok, rec, "prvsort", 7, pv, LNU_SORT_MAX);
    const int nsv = opt_varlist(&cmd_tok, rec, "sortlst", 7, sv, LNU_SORT_MAX);
    s.first = opt_int(&cmd_tok, rec, "first", 5, -1);
    s.what = opt_int(&cmd_tok, rec, "what", 4, -1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const struct {
        bool ok;
        const char *text;
    } required[] = {{s.levno >= 0, "levno()"},  {s.lintlv != 0, "lintlv()"}, {s.lintprv != 0, "lintprv()"},
                    {s.lprodlv != 0, "lprodlv()"}, {s.lfaclv != 0, "lfaclv()"}, {s.lfacprv != 0, "lfacprv()"},
                    {s.extra != 0, "extra()"},  {s.lnf[0] != '\0', "lnf()"},  {npv > 0, "prvsort()"},
                    {nsv > 0, "sortlst()"},     {s.first >= 0, "first()"}, {s.what >= 0, "what()"}};
    for (const auto &r : required)
        if (!r.ok) return err_invalid(r.text);
    s.prvsort.assign(pv, pv + npv);
    s.sortlst.assign(sv, sv + nsv);
    bool ok = true;
    if (s.what == 1) {
        if (!macro_get("HG_tprf", nullptr)) return say("HG_tprf macro missing", 198);
        read_int_macro("HG_tprf", false, &s.tprf, &ok);
    }
    if (!macro_get("HG_adapt", nullptr)) return say("HG_adapt macro missing", 198);
    int adapt = 0;
    if (read_int_macro("HG_adapt", true, &adapt, &ok)) return say("error in HG_adapt macro", 198);
    s.adapt = adapt != 0;
    matrix_namespace = MATNS_PLAIN;
    if (int rc = matrix_find_checked("M_nrfc", &s.nrfc)) return rc;
    if (int rc = matrix_find_checked("M_ip", &s.ip)) return rc;
    if (int rc = matrix_find_checked("M_nip", &s.nip)) return rc;
    if (!macro_get("HG_lzpr", nullptr)) return say("HG_lzpr macro missing", 198);
    char lzpr[LNU_NAME_SIZE];
    s.lzpr = macro_get_n("HG_lzpr", lzpr, sizeof lzpr);
    s.lo = rec->in_first;
    s.hi = rec->in_last < cur_N ? rec->in_last : cur_N;
    s.x.assign(static_cast<size_t>(cur_N) + 1, 0.0);
    const int L = s.levno;

    std::vector<int> below;
    if (L >= 3) {
        for (int o = s.lo; o <= s.hi; ++o) {
            if (s.get(s.lintprv, o) < OVERFLOW_FLOOR) {
                out_class = OUT_RESULT;
                out_text(("overflow at level " + std::to_string(L - 1) + " ").c_str());
                scalar_set(s.lnf, system_missing);
                return out_break;
            }
        }
        if (s.what == 1) {
            if (int rc = moment_list(s, I(&s.nrfc, 1, L - 2), L - 1, &below)) return rc;
            double divisor = system_missing;
            for (int o = s.hi; o >= s.lo; --o) {
                if (s.group_ends(s.prvsort, o)) divisor = s.get(s.lintprv, o);
                for (int v : below) {
                    const double val = s.get(v, o);
                    const bool none = divisor == 0 || num_is_missing_or_nan(divisor) || num_is_missing_or_nan(val);
                    s.set(v, o, none ? system_missing : val / divisor);
                }
            }
        }
        int wt = 0;
        if (int rc = macro_var(name_of("HG_wt", {L - 1}), &wt)) return rc;
        for (int o = s.lo; o <= s.hi; ++o) {
            if (break_poll(&s.poll) && out_break) return out_break;
            const double ln = safe_ln(s.get(s.lintprv, o));
            s.set(s.lintprv, o, mul(s.get(wt, o), sub(ln, s.get(s.lfacprv, o))));
        }
    }
    // Sums of the log contributions within units.
    double sum = 0;
    for (int o = s.lo; o <= s.hi; ++o) {
        if (break_poll(&s.poll) && out_break) return out_break;
        const double v = s.get(s.lintprv, o);
        if (!num_is_missing_or_nan(v)) sum += v;
        if (s.group_ends(s.sortlst, o)) {
            s.set(s.lprodlv, o, sum);
            sum = 0;
        } else {
            s.set(s.lprodlv, o, system_missing);
        }
    }
    if (int rc = prior_weight(s)) return rc;
    for (int o = s.lo; o <= s.hi; ++o) {
        const double x = s.x[static_cast<size_t>(o)];
        const double prod = s.get(s.lprodlv, o);
        if (s.first == 0) {
            const double sc = add(add(prod, x), s.get(s.lfaclv, o));
            const double c = num_is_missing_or_nan(sc) ? system_missing : (sc > SCALE_CEILING ? SCALE_CEILING - sc : 0);
            s.set(s.extra, o, c);
            const double fac = add(s.get(s.lfaclv, o), c);
            s.set(s.lfaclv, o, fac);
            const double e = add(add(prod, x), fac);
            s.set(s.lintlv, o, add(mul(num_is_missing_or_nan(c) ? system_missing : std::exp(c), s.get(s.lintlv, o)),
                                   num_is_missing_or_nan(e) ? system_missing : safe_exp(e)));
        } else {
            s.set(s.extra, o, 0);
            s.set(s.lfaclv, o, sub(sub(0, prod), x));
            s.set(s.lintlv, o, 1);
        }
    }
    auto fold = [&](auto &&update) {
        double A = system_missing, B = system_missing, C = system_missing, X = system_missing;
        for (int o = s.hi; o >= s.lo; --o) {
            if (s.group_ends(s.sortlst, o)) {
                A = s.get(s.extra, o);
                B = s.get(s.lfaclv, o);
                C = s.get(s.lprodlv, o);
                X = s.x[static_cast<size_t>(o)];
            }
            const double eA = num_is_missing_or_nan(A) ? system_missing : safe_exp(A);
            const double t = add(add(B, C), X);
            update(o, eA, num_is_missing_or_nan(t) ? system_missing : safe_exp(t));
        }
    };
    if (s.what == 2) {
        if (s.ip.rows < 1 || s.ip.cols < 2) return error(503);
        const int n = I(&s.ip, 0, 1);
        std::vector<int> p;
        for (int i = 1; i <= n; ++i) {
            int v = 0;
            if (int rc = macro_var(name_of("HG_p", {i}), &v)) return rc;
            p.push_back(v);
        }
        fold([&](int o, double eA, double ex) {
            for (int i = 0; i < n; ++i)
                s.set(p[static_cast<size_t>(i)], o, i + 1 < n ? mul(eA, s.get(p[static_cast<size_t>(i)], o)) : ex);
        });
    } else if (s.what == 1) {
        const int nq = I(&s.nrfc, 1, L - 1);
        std::vector<int> here, prev;
        if (int rc = moment_list(s, nq, L, &here)) return rc;
        if (int rc = moment_list(s, nq, L - 1, &prev)) return rc;
        fold([&](int o, double eA, double ex) {
            for (size_t i = 0; i < here.size(); ++i)
                s.set(here[i], o, add(mul(eA, s.get(here[i], o)), mul(s.get(prev[i], o), ex)));
        });
    }
    if (L >= 3) {
        if (s.what == 1)
            for (int v : below)
                for (int o = 1; o <= cur_N; ++o) s.set(v, o, 0);
        for (int o = 1; o <= cur_N; ++o) {
            s.set(s.lintprv, o, 0);
            s.set(s.lfacprv, o, 0);
        }
    }
    return out_break;
}
