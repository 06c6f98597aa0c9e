#include "engine/stats/ml_bysum.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/scalars.h"
#include "engine/stats/ml_model.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int EQ_NUMBERS_MAX = 2;

bool missing(double v) { return num_is_missing_or_nan(v); }

struct BySpec {
    std::string names[2];
    int by = 0, a = 0, b = 0, c = 0;
    int eqs[EQ_NUMBERS_MAX] = {1, 1};
};

int parse_names(BySpec *s) {
    for (std::string &n : s->names) {
        n = tok_get(&cmd_tok, tok_delims);
        if (n.empty()) return error(198);
        if (int rc = name_check(n.c_str(), true)) return rc;
    }
    return 0;
}

void read_eqs(BySpec *s) {
    double eqv[EQ_NUMBERS_MAX] = {1, 1};
    const int n = opt_numlist(&cmd_tok, &cmd_parse, "equations", 2, eqv, EQ_NUMBERS_MAX, false);
    if (n == 1) eqv[1] = eqv[0];
    s->eqs[0] = static_cast<int>(std::lround(eqv[0]));
    s->eqs[1] = static_cast<int>(std::lround(eqv[1]));
}

bool read_columns(const MlEquation &eq, int obs, double *x) {
    for (int j = 0; j < eq.k(); ++j) {
        x[j] = eq.value(j, obs);
        if (missing(x[j])) return false;
    }
    return true;
}

// The model checks, the equations and the pass over the groups.
int run(const BySpec &s) {
    int neq = 0;
    if (int rc = ml_read_neq(&neq)) return rc;
    for (int i = 0; i < EQ_NUMBERS_MAX; ++i)
        if (i == 0 || s.eqs[i] != s.eqs[0])
            if (int rc = ml_check_equation(s.eqs[i], neq)) return rc;
    const int samp = ml_read_sample_var();
    if (samp < 0) return -samp;
    const int wvar = ml_read_weight_var();
    if (wvar < 0) return -wvar;
    ParseRecord *rec = &cmd_parse;
    std::vector<int> obs;
    if (int rc = ml_sample(samp, rec->has_if ? rec : nullptr, &obs)) return rc;
    const bool one = s.eqs[0] == s.eqs[1];
    MlEquation e1, e2;
    if (int rc = ml_load_equation(s.eqs[0], obs, &e1)) return rc;
    if (!one)
        if (int rc = ml_load_equation(s.eqs[1], obs, &e2)) return rc;
    const MlEquation &ez = one ? e1 : e2;
    const int k1 = e1.k(), k2 = ez.k();
    std::vector<double> H(static_cast<size_t>(k1) * k2, 0.0);
    std::vector<double> u(static_cast<size_t>(k1)), v(static_cast<size_t>(k2));
    std::vector<double> x(static_cast<size_t>(k1)), z(static_cast<size_t>(k2));
    std::vector<uint8_t> in_sample(static_cast<size_t>(cur_N) + 1, 0);
    for (int i : obs) in_sample[static_cast<size_t>(i)] = 1;

    bool flagged = false, content = false;
    double d = 0;
    int poll = 0;
    auto start_group = [&] {
        d = 0;
        std::fill(u.begin(), u.end(), 0.0);
        std::fill(v.begin(), v.end(), 0.0);
        content = false;
    };
    start_group();
    for (int i = 1; i <= cur_N; ++i) {
        if (in_sample[static_cast<size_t>(i)]) {
            if (break_poll(&poll) && out_break) return out_break;
            double a = dsa_get_num(dsa_current, s.a, i);
            if (missing(a)) a = 0;
            const double w = wvar > 0 ? dsa_get_num(dsa_current, wvar, i) : 1.0;
            const double bi = dsa_get_num(dsa_current, s.b, i);
            const double ci = one ? 0.0 : dsa_get_num(dsa_current, s.c, i);
            const bool ok = read_columns(e1, i, x.data()) && (one || read_columns(ez, i, z.data())) &&
                            !missing(w) && !missing(bi) && !missing(ci);
            if (ok) {
                d += a * w;
                for (int j = 0; j < k1; ++j) u[static_cast<size_t>(j)] += bi * x[static_cast<size_t>(j)];
                if (!one)
                    for (int l = 0; l < k2; ++l) v[static_cast<size_t>(l)] += ci * z[static_cast<size_t>(l)];
                content = true;
            } else {
                flagged = true;
            }
        }
        // Exact comparison: equal missing codes are one group.
        const bool ends = i == cur_N || dsa_get_num(dsa_current, s.by, i) != dsa_get_num(dsa_current, s.by, i + 1);
        if (!ends) continue;
        if (content) {
            const std::vector<double> &r = one ? u : v;
            for (int j = 0; j < k1; ++j) {
                const double a = d * u[static_cast<size_t>(j)];
                const int last = one ? j : k2 - 1;
                for (int l = 0; l <= last; ++l) H[static_cast<size_t>(j) * k2 + l] += a * r[static_cast<size_t>(l)];
            }
        }
        start_group();
    }
    if (one)
        for (int j = 0; j < k1; ++j)
            for (int l = 0; l < j; ++l) H[static_cast<size_t>(l) * k2 + j] = H[static_cast<size_t>(j) * k2 + l];
    if (flagged) H[0] = system_missing;
    std::vector<std::string> rn, cn;
    ml_equation_stripe(e1, &rn);
    ml_equation_stripe(ez, &cn);
    if (ml_store_matrix(s.names[1].c_str(), H.data(), k2, k1, k2, one, rn, cn)) return error(950);
    if (flagged && scalar_set(s.names[0].c_str(), system_missing)) return error(950);
    return 0;
}

void reset_record(bool varlist) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = varlist ? CLAUSE_REQUIRED : CLAUSE_NOT_ALLOWED;
    rec->vl_existing = 1;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
}

}  // namespace

int mlmatbysum_cmd(int) {
    BySpec s;
    if (int rc = parse_names(&s)) return rc;
    reset_record(true);
    ParseRecord *rec = &cmd_parse;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    int32_t by = 0;
    if (opt_varlist(&cmd_tok, rec, "by", 2, &by, 1) != 1) return err_line("mlmatbysum: option -by()- required", 198);
    if (vartype_is_string(static_cast<StorageType>(cur_tables.typ[by - 1])))
        return err_line("mlmatbysum: string variable not allowed in -by()- option", 109);
    if (cur_tables.srt == nullptr || cur_tables.srt[0] != by) return err_line("mlmatbysum: data not sorted", 5);
    if (rec->nvars < 2) return error(102);
    if (rec->nvars > 3) return error(103);
    read_eqs(&s);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (s.eqs[0] == s.eqs[1] && rec->nvars == 3)
        return err_line("mlmatbysum: only two variables allowed when equation numbers are equal", 103);
    if (s.eqs[0] != s.eqs[1] && rec->nvars == 2)
        return err_line("mlmatbysum: three variables required when equation numbers are not equal", 102);
    s.by = by;
    s.a = parse_var_index(rec, 0);
    s.b = parse_var_index(rec, 1);
    if (rec->nvars == 3) s.c = parse_var_index(rec, 2);
    return run(s);
}

int mlmatbysum_internal_cmd(int) {
    BySpec s;
    if (int rc = parse_names(&s)) return rc;
    reset_record(false);
    ParseRecord *rec = &cmd_parse;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    int32_t v = 0;
    if (opt_varlist(&cmd_tok, rec, "by", 2, &v, 1) != 1) return err_line("_mlmatbysum: option -by()- required", 198);
    s.by = v;
    int32_t a = 0, b = 0, c = 0;
    opt_varlist(&cmd_tok, rec, "a", 1, &a, 1);
    opt_varlist(&cmd_tok, rec, "b", 1, &b, 1);
    const bool c_given = opt_varlist(&cmd_tok, rec, "c", 1, &c, 1) == 1;
    read_eqs(&s);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (c_given && s.eqs[0] == s.eqs[1])
        return err_line("_mlmatbysum: option c() not allowed when equation numbers equal", 198);
    // The internal form takes its variables on trust from its callers; an
    // absent one would read variable 0.
    if (a == 0) return err_line("_mlmatbysum: option -a()- required", 198);
    if (b == 0) return err_line("_mlmatbysum: option -b()- required", 198);
    if (s.eqs[0] != s.eqs[1] && c == 0) return err_line("_mlmatbysum: option -c()- required", 198);
    s.a = a;
    s.b = b;
    s.c = c;
    return run(s);
}
