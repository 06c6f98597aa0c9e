#include "engine/matrix/stripe_computations.h"
#include <cstring>
#include <string>
#include <vector>
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/data/dsa_store.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/stripe_info.h"
#include "engine/matrix/stripe_spec.h"
#include "engine/matrix/stripe_lookup.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"

namespace {

constexpr int MS_MATRIX_WORD_SIZE = 130;

struct Target {
    std::string name;
    std::string op;   // empty: any operator matches
    bool matches(const std::string &n, const std::string &o) const { return n == name && (op.empty() || o == op); }
};

void make_cons(MatStripeSpec *spec, bool keep_omitted) {
    const std::string eq = spec->eq_name, eq_text = spec->eq_text;
    const bool om = keep_omitted && (spec->omitted || (!spec->continuous.empty() && spec->continuous[0].o));
    matstripe_spec_init(spec);
    spec->eq_name = eq;
    spec->eq_text = eq_text;
    spec->kind = SPEC_PLAIN;
    spec->continuous.assign(1, SpecContinuous{});
    spec->continuous[0].name = "_cons";
    spec->continuous[0].o = om ? 1 : 0;
    spec->omitted = om ? 1 : 0;
}

// Rewrites spec to its derivative and returns the factor of its coefficient.
double derive(MatStripeSpec *spec, const Target &x) {
    if (spec->kind == SPEC_PLAIN && !spec->continuous.empty()) {
        const SpecContinuous &c = spec->continuous[0];
        const bool hit = x.matches(c.name, c.op);
        make_cons(spec, true);
        return hit ? 1 : 0;
    }
    if (spec->kind != SPEC_INTERACTION) {
        make_cons(spec, false);
        return 0;
    }
    int hits = 0, last = -1;
    for (size_t i = 0; i < spec->continuous.size(); ++i)
        if (x.matches(spec->continuous[i].name, spec->continuous[i].op)) {
            ++hits;
            last = static_cast<int>(i);
        }
    if (hits == 0) {
        make_cons(spec, false);
        return 0;
    }
    spec->continuous.erase(spec->continuous.begin() + last);
    if (spec->factors.empty() && spec->continuous.size() <= 1) {
        spec->kind = SPEC_PLAIN;
        spec->has_separators = 0;
        spec->continuous_first = 0;
        if (!spec->continuous.empty()) spec->continuous[0].sep = 0;
    } else if (spec->factors.size() == 1 && spec->continuous.empty()) {
        spec->kind = SPEC_FACTOR;
        spec->has_separators = 0;
        spec->continuous_first = 0;
        spec->factors[0].base = 0;
        spec->factors[0].sep = 0;
    }
    return hits;
}

int run(const Target &x, const std::string &word, bool eclass) {
    Stripe s;
    std::vector<double> b;
    const bool coef = eclass && (word == "b" || word == "_b" || word == "V" || word == "VCE");
    const int saved_ns = matrix_namespace;
    auto restore = on_scope_exit([&] { matrix_namespace = saved_ns; });
    const int ns = coef ? MATNS_ESTIMATION : eclass ? MATNS_E : MATNS_PLAIN;
    const std::string mname = coef ? "_b" : word;
    rresult_clear();
    matrix_namespace = ns;
    MatrixView v;
    if (matrix_find(mname.c_str(), &v) == nullptr) return err_line("matrix not found", 111);
    const int got = coef ? stripe_get("colnames", STRIPE_COEF_KIND, &s)
                         : stripe_get(word.c_str(), matrix_colstripe_type(ns), &s);
    if (got != 0) return err_line("matrix not found", 111);
    if (s.empty()) return coef ? error(301) : err_line("matrix not found", 111);
    std::vector<double> dense(static_cast<size_t>(v.rows) * static_cast<size_t>(v.cols));
    matrix_view_to_dense(&v, dense.data());

    std::vector<MatStripeSpec> specs = stripe_specs(s);
    const int k = static_cast<int>(specs.size());
    std::vector<double> out(static_cast<size_t>(k), 0.0);
    Stripe names(static_cast<size_t>(k));
    for (int m = 0; m < k; ++m) {
        MatStripeSpec &spec = specs[static_cast<size_t>(m)];
        const double f = derive(&spec, x);
        const double bm = m < v.cols && v.rows > 0 ? dense[static_cast<size_t>(m)] : 0.0;
        out[static_cast<size_t>(m)] = f == 0 ? 0.0 : f * bm;
        names[static_cast<size_t>(m)].eq = spec.eq_name;
        matstripe_spec_text(spec, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &names[static_cast<size_t>(m)].name, SPEC_EQ_SOURCE_SIZE);
    }
    matrix_namespace = MATNS_R;
    if (matrix_store("b", MAT_DENSE, out.data(), k, 0, 0, 0, k - 1) == nullptr) return 950;
    Stripe rows(1);
    rows[0].name = "r1";
    if (stripe_put("b", matrix_rowstripe_type(MATNS_R), rows) || stripe_put("b", matrix_colstripe_type(MATNS_R), names))
        return 950;
    return 0;
}

// Whether the column an element names is neither 0 nor missing at every
// observation of the sample; rc on an element that does not parse.
int column_never_zero(const std::string &term, const ParseRecord *rec, bool *never_zero) {
    *never_zero = true;
    if (term == "_cons") return 0;
    FvToc toc;
    if (int rc = fv_toc_parse(term, &toc)) return rc;
    if (int rc = fv_toc_tabulate(&toc, nullptr, false, false)) return rc;
    if (int rc = fv_toc_build_columns(&toc)) return rc;
    if (toc.columns.empty()) {
        *never_zero = false;
        return 0;
    }
    int poll = 0;
    for (int i = rec->in_first; i <= rec->in_last && i <= cur_N; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        if (!std_ifpgm_true(i)) continue;
        const double v = fv_column_value(toc, 0, i, true);
        if (v == 0 || num_is_missing_or_nan(v)) {
            *never_zero = false;
            return 0;
        }
    }
    return 0;
}

int chainrule_run(const std::string &word, bool eclass, const ParseRecord *rec) {
    Stripe s;
    const bool is_coef = eclass && (word == "b" || word == "_b" || word == "V" || word == "VCE");
    const int got = is_coef ? stripe_get("colnames", STRIPE_COEF_KIND, &s)
                            : stripe_get(word.c_str(), eclass ? matrix_colstripe_type(MATNS_E) : matrix_colstripe_type(MATNS_PLAIN), &s);
    if (got != 0 || s.empty()) return is_coef ? error(301) : err_line("matrix not found", 111);
    rresult_clear();
    std::vector<std::pair<size_t, size_t>> eqs;  // first element, count
    for (size_t i = 0; i < s.size(); ++i) {
        if (eqs.empty() || (stripe_has_eqnames(s) && s[i].eq != s[i - 1].eq)) eqs.emplace_back(i, 0);
        ++eqs.back().second;
    }
    std::vector<double> triples;
    bool any = false, all = true;
    for (const auto &[u, n] : eqs) {
        const double first = static_cast<double>(u + 1), last = static_cast<double>(u + n);
        double z = 0;
        if (s[u + n - 1].name == "_cons") {
            z = last;
        } else {
            // Every name of the equation must be a term of the data.
            for (size_t c = 0; c < n; ++c) {
                FvToc check;
                if (s[u + c].name != "_cons")
                    if (int rc = fv_toc_parse(s[u + c].name, &check)) return rc;
            }
            for (size_t c = 0; c < n; ++c) {
                bool ok = false;
                if (int rc = column_never_zero(s[u + c].name, rec, &ok)) return rc;
                if (ok) {
                    z = first + static_cast<double>(c);
                    break;
                }
            }
        }
        any = any || z != 0;
        all = all && z != 0;
        triples.insert(triples.end(), {first, last, z});
    }
    const int t = static_cast<int>(eqs.size());
    const int saved_ns = matrix_namespace;
    auto restore = on_scope_exit([&] { matrix_namespace = saved_ns; });
    matrix_namespace = MATNS_R;
    if (matrix_store("chainrule", MAT_DENSE, triples.data(), 3, 0, t - 1, 0, 2) == nullptr) return 950;
    if (matrix_default_stripes("chainrule", MATNS_R)) return 950;
    rresult_set_scalar("any", any ? 1 : 0, STAMP_VISIBLE);
    rresult_set_scalar("all", all ? 1 : 0, STAMP_VISIBLE);
    return 0;
}

struct MeansOpts {
    bool eclass = false, fill0 = false, ignoreomit = false, allownotfound = false;
    std::string equation = "#1";
};

int means_run(const std::string &word, const MeansOpts &o, ParseRecord *rec) {
    Stripe s;
    const bool is_coef = o.eclass && (word == "b" || word == "_b" || word == "V" || word == "VCE");
    const int got = is_coef ? stripe_get("colnames", STRIPE_COEF_KIND, &s)
                            : stripe_get(word.c_str(), o.eclass ? matrix_colstripe_type(MATNS_E) : matrix_colstripe_type(MATNS_PLAIN), &s);
    if (got != 0 || s.empty()) return err_line("matrix not found", 111);
    int first = 0, end = static_cast<int>(s.size());
    if (stripe_has_eqnames(s)) {
        int k = 0;
        if (int rc = matstripe_equation_index(s, o.equation.c_str(), false, &k)) return rc;
        if (int rc = matstripe_equation_span(s, k, false, &first, &end)) return rc;
    }
    // One term list per element; a name that is not a term of the data
    // has none (allownotfound) and a mean of 0.
    const std::vector<MatStripeSpec> specs = stripe_specs(s);
    const int n = end - first;
    std::vector<FvToc> tocs(static_cast<size_t>(n));
    std::vector<bool> have(static_cast<size_t>(n), false);
    for (int c = 0; c < n; ++c) {
        const std::string &name = s[static_cast<size_t>(first + c)].name;
        if (name == "_cons") continue;
        FvToc &t = tocs[static_cast<size_t>(c)];
        // Names allowed to be missing are looked up without a message.
        const auto saved_quiet = out_quiet_level;
        if (o.allownotfound && out_quiet_level < QUIET_CAPTURE) out_quiet_level = QUIET_CAPTURE;
        int rc = fv_toc_parse(name, &t);
        out_quiet_level = saved_quiet;
        if (rc == 0) rc = fv_toc_tabulate(&t, nullptr, false, false);
        if (rc == 0) rc = fv_toc_build_columns(&t);
        if (rc == 0 && t.columns.empty()) rc = 198;
        if (rc != 0 && !o.allownotfound) return rc;
        have[static_cast<size_t>(c)] = rc == 0;
    }
    std::vector<CompSum> sums(static_cast<size_t>(n));
    std::vector<double> x(static_cast<size_t>(n));
    CompSum sumw;
    double N = 0;
    int poll = 0;
    for (int i = rec->in_first; i <= rec->in_last && i <= cur_N; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        if (!std_ifpgm_true(i)) continue;
        bool ok = true;
        for (int c = 0; c < n && ok; ++c) {
            const std::string &name = s[static_cast<size_t>(first + c)].name;
            x[static_cast<size_t>(c)] = name == "_cons" ? 1.0 : have[static_cast<size_t>(c)] ? fv_column_value(tocs[static_cast<size_t>(c)], 0, i, true) : 0.0;
            ok = !num_is_missing_or_nan(x[static_cast<size_t>(c)]);
        }
        if (!ok) continue;
        double w = 1;
        if (rec->has_weight) {
            const int rc = weight_value_check(rec, &w, i);
            if (rc < 0) continue;
            if (rc > 0) return rc;  // message already written
        }
        sumw.add(w);
        N += rec->has_weight && rec->weight_kind == WEIGHT_FW ? w : 1;
        for (int c = 0; c < n; ++c) sums[static_cast<size_t>(c)].add(w * x[static_cast<size_t>(c)]);
    }
    if (int rc = cond_eval_take()) return error(rc);
    rresult_clear();
    const int len = o.fill0 ? static_cast<int>(s.size()) : n;
    const int at = o.fill0 ? first : 0;
    std::vector<double> means(static_cast<size_t>(len), 0.0);
    const double W = sumw.value();
    for (int c = 0; c < n; ++c) {
        if (!o.ignoreomit && stripe_spec_omitted(specs[static_cast<size_t>(first + c)])) continue;
        means[static_cast<size_t>(at + c)] = W != 0 ? sums[static_cast<size_t>(c)].value() / W : 0.0;
    }
    Stripe cols = o.fill0 ? s : Stripe(s.begin() + first, s.begin() + end);
    Stripe rows(1);
    rows[0].name = "r1";
    const int saved_ns = matrix_namespace;
    auto restore = on_scope_exit([&] { matrix_namespace = saved_ns; });
    matrix_namespace = MATNS_R;
    if (matrix_store("means", MAT_DENSE, means.data(), len, 0, 0, 0, len - 1) == nullptr) return 950;
    if (stripe_put("means", matrix_rowstripe_type(MATNS_R), rows) || stripe_put("means", matrix_colstripe_type(MATNS_R), cols))
        return 950;
    rresult_set_scalar("N", N, STAMP_VISIBLE);
    return 0;
}

}  // namespace

int ms_means_cmd(int) {
    char word[MS_MATRIX_WORD_SIZE];
    const char *w = tok_get(&cmd_tok, tok_delims);
    if (w[0] == 0 || w[0] == ',') return err_required("matrix name");
    if (std::strlen(w) >= sizeof word) return error(198);
    std::strcpy(word, w);
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    MeansOpts o;
    char eq[MS_MATRIX_WORD_SIZE] = "";
    opt_words(&cmd_tok, rec, "equation", 2, eq, sizeof eq, 1);
    if (eq[0]) o.equation = eq;
    o.eclass = opt_switch(&cmd_tok, rec, "eclass", 1, 0) != 0;
    o.fill0 = opt_switch(&cmd_tok, rec, "fill0", 4, 0) != 0;
    o.ignoreomit = opt_switch(&cmd_tok, rec, "ignoreomit", 10, 0) != 0;
    o.allownotfound = opt_switch(&cmd_tok, rec, "allownotfound", 13, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const int rc = means_run(word, o, rec);
    if (int crc = cond_eval_take()) return error(crc);
    return rc;
}

int ms_chainrule_cmd(int) {
    char word[MS_MATRIX_WORD_SIZE];
    const char *w = tok_get(&cmd_tok, tok_delims);
    if (w[0] == 0 || w[0] == ',') return err_required("matrix name");
    if (std::strlen(w) >= sizeof word) return error(198);
    std::strcpy(word, w);
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool eclass = opt_switch(&cmd_tok, rec, "eclass", 1, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const int rc = chainrule_run(word, eclass, rec);
    if (int crc = cond_eval_take()) return error(crc);
    return rc;
}

int ms_dzb_dx_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->tsop_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    if (rec->nvars > 1) return error(103);
    char word[MS_MATRIX_WORD_SIZE] = "";
    opt_words(&cmd_tok, rec, "matrix", 3, word, sizeof word, 1);
    const bool eclass = opt_switch(&cmd_tok, rec, "eclass", 1, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (!word[0]) return err_line("option matrix() required", 198);
    Target x;
    x.name = dsa_var_name(dsa_current, parse_var_index(rec, 0));
    if (const TsOp *op = parse_var_tsop(rec, 0)) x.op = tsop_format(op, false);
    const int rc = run(x, word, eclass);
    if (rc) rresult_clear();
    return rc;
}
