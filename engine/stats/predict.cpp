#include "engine/stats/predict.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/output/int_text.h"
#include "engine/data/ds_changes.h"
#include "engine/data/storage_type.h"
#include "engine/expr/num_normal.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/coef_term.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/factor_analysis.h"
#include "engine/stats/factor_scores.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/ordered_models.h"
#include "engine/stats/ancillary_predict.h"
#include "engine/stats/anova_design.h"
#include "engine/stats/censored_normal.h"
#include "engine/stats/predict_multi.h"
#include "engine/stats/perfect_prediction.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

enum class Stat { xb, pr, stdp, residuals, hat, cooksd, rstandard, rstudent, stdr, stdf };

struct Choice {
    const char *name;
    int abbrev;
    Stat stat;
    const char *label;
};

// rstandard is tried before rstudent, so that "rst" means the former.
constexpr Choice CHOICES[] = {{"xb", 2, Stat::xb, "Linear prediction"},
                              {"pr", 2, Stat::pr, "Probability of positive outcome"},
                              {"stdp", 4, Stat::stdp, "S.E. of the prediction"},
                              {"stdr", 4, Stat::stdr, "S.E. of the residual"},
                              {"stdf", 4, Stat::stdf, "S.E. of the forecast"},
                              {"residuals", 1, Stat::residuals, "Residuals"},
                              {"hat", 1, Stat::hat, "Leverage"},
                              {"leverage", 1, Stat::hat, "Leverage"},
                              {"cooksd", 2, Stat::cooksd, "Cook's D"},
                              {"rstandard", 3, Stat::rstandard, "Standardized residuals"},
                              {"rstudent", 4, Stat::rstudent, "Studentized residuals"}};

constexpr int NAME_TEXT_SIZE = 130;
// The linear prediction of an observation that a rule decides.
constexpr double RULE_DECIDED_XB = 1e37;

int not_allowed(const char *what) {
    char line[200];
    std::snprintf(line, sizeof line, "option %s not allowed after %s", what,
                  est_kind == EST_KIND_LOGIT ? "logit" : est_kind == EST_KIND_PROBIT ? "probit" : "regress");
    return err_line(line, 198);
}

}  // namespace

int predict_cmd(int) {
    if (est_kind == EST_KIND_FACTOR) return score_cmd(0);
    if (est_kind == EST_KIND_OLOGIT || est_kind == EST_KIND_OPROBIT || est_kind == EST_KIND_TOBIT ||
        est_kind == EST_KIND_CNREG)
        return ancillary_predict_cmd();
    if (predict_multi_handles()) return predict_multi_cmd();
    const bool regress = est_kind == EST_KIND_REGRESS || est_kind == EST_KIND_REGRESS_ROBUST ||
                         est_kind == EST_KIND_IVREGRESS || est_kind == EST_KIND_YANOVA;
    const bool binary = est_kind == EST_KIND_LOGIT || est_kind == EST_KIND_PROBIT;
    if (!regress && !binary) return error(301);

    StorageType type = ST_FLOAT;
    std::string word;
    ParseRecord *rec = &cmd_parse;
    if (int rc = predict_parse_newvar(rec, &type, &word)) return rc;
    Stat stat = regress ? Stat::xb : Stat::pr;
    int chosen = 0;
    const char *chosen_name = "";
    const char *label = regress ? CHOICES[0].label : CHOICES[1].label;
    for (const Choice &c : CHOICES)
        if (opt_switch(&cmd_tok, rec, c.name, c.abbrev, 0) == 1) {
            stat = c.stat;
            chosen_name = c.name;
            label = c.label;
            ++chosen;
        }
    const bool use_offset = opt_switch(&cmd_tok, rec, "offset", 3, 1) == 1;
    const bool with_label = opt_switch(&cmd_tok, rec, "label", 3, 1) == 1;
    // constant(var): the variable's value takes the place of the constant's 1.
    int32_t const_var = 0;
    opt_varlist(&cmd_tok, rec, "constant", 3, &const_var, 1);
    // Observations that a perfect-prediction rule took out of the fit get
    // no prediction, or with rules the outcome the rule decides; asif
    // predicts from the model for them all.
    bool asif = false, use_rules = false;
    if (binary) {
        asif = opt_switch(&cmd_tok, rec, "asif", 1, 0) == 1;
        if (!asif && stat != Stat::stdp) use_rules = opt_switch(&cmd_tok, rec, "rules", 2, 0) == 1;
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (chosen > 1) return err_line("only one statistic may be specified", 198);
    if (binary && (stat == Stat::residuals || stat == Stat::hat || stat == Stat::cooksd ||
                   stat == Stat::rstandard || stat == Stat::rstudent || stat == Stat::stdr || stat == Stat::stdf))
        return not_allowed(chosen_name);
    if (regress && stat == Stat::pr) return not_allowed("pr");
    if (regress && eresult_find("df_a") == RESULT_SCALAR &&
        (stat == Stat::hat || stat == Stat::stdr || stat == Stat::stdf || stat == Stat::rstandard ||
         stat == Stat::rstudent || stat == Stat::cooksd)) {
        char line[200];
        std::snprintf(line, sizeof line, "option %s not allowed after absorb()", chosen_name);
        return err_line(line, 198);
    }
    // The formulas of these statistics hold only for unweighted fits.
    char wtype[NAME_TEXT_SIZE] = {};
    eresult_get_macro("wtype", wtype, sizeof wtype);
    if (regress && wtype[0] && std::strcmp(wtype, "fweight") != 0 &&
        (stat == Stat::stdr || stat == Stat::stdf || stat == Stat::rstandard || stat == Stat::rstudent ||
         stat == Stat::cooksd))
        return error(135);
    std::vector<PerfectRule> rules;
    if (binary && !asif) {
        std::vector<PerfectRule> all;
        perfect_rules_read(&all);
        for (PerfectRule &r : all) {
            if (r.type == PERFECT_RULE_COLLINEAR) continue;
            r.dropped = var_find(r.name.c_str());
            if (r.dropped > 0) {
                rules.push_back(r);
                continue;
            }
            char buf[FMT_RESULT_MAX + 1];
            std::string v = format_number_to(buf, "%9.0g", r.value);
            v.erase(0, v.find_first_not_of(' '));
            out_class = OUT_TEXT;
            out_text(("(note: assuming " + r.name + " == " + v + ")").c_str());
            out_newline();
        }
    }

    std::vector<double> b, V, G;
    int r = 0, k = 0, rv = 0, cv = 0;
    if (!predict_read_ematrix("_b", &b, &r, &k) || !predict_read_ematrix("VCE", &V, &rv, &cv)) return error(301);
    Stripe names;
    if (stripe_get("colnames", STRIPE_COEF_KIND, &names) != 0) return error(301);
    const bool influence = stat == Stat::hat || stat == Stat::cooksd || stat == Stat::rstandard ||
                           stat == Stat::rstudent || stat == Stat::stdr || stat == Stat::stdf;
    const bool sample_only = influence && stat != Stat::stdf;
    if (influence && !predict_read_ematrix(PREDICT_XTX_INVERSE, &G, &rv, &cv)) return error(301);
    std::vector<CoefTerm> terms(static_cast<size_t>(k));
    std::vector<uint8_t> is_cons(static_cast<size_t>(k), 0);
    for (int j = 0; j < k; ++j) {
        const std::string &nm = names[static_cast<size_t>(j)].name;
        if (nm == "_cons") {
            is_cons[static_cast<size_t>(j)] = 1;
            continue;
        }
        if (int rc = coef_term_parse(&terms[static_cast<size_t>(j)], nm.c_str(), false, nullptr, 0)) return rc;
    }
    CoefTerm dep{};
    char depname[NAME_TEXT_SIZE] = {};
    eresult_get_macro("depvar", depname, sizeof depname);
    const bool needs_y = stat == Stat::residuals || stat == Stat::cooksd || stat == Stat::rstandard ||
                         stat == Stat::rstudent;
    if (needs_y)
        if (int rc = coef_term_parse(&dep, depname, false, nullptr, 0)) return rc;
    int offset_var = 0;
    bool exposure = false;
    char offname[NAME_TEXT_SIZE] = {};
    if (use_offset && eresult_get_macro("offset", offname, sizeof offname) && offname[0]) {
        // "ln(name)" is an exposure: its logarithm is added.
        std::string name = offname;
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (name.compare(0, 3, "ln(") == 0) {
            exposure = true;
            name = name.substr(3, name.find(')') == std::string::npos ? std::string::npos : name.find(')') - 3);
        }
        const int v = var_lookup(name.c_str(), VL_EXISTING, 0);
        if (v < 0) return -v;
        offset_var = v;
    }
    const int marker = var_find(EST_SAMPLE_VAR);
    const double mse = std::pow(eresult_get_scalar("rmse"), 2);
    const double df_r = eresult_get_scalar("df_r");
    const double rss = eresult_get_scalar("rss");
    const double rank = eresult_get_scalar("rank");

    int nv = 0;
    if (int rc = predict_add_var(word, type, &nv)) return rc;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    std::vector<double> x(static_cast<size_t>(k));
    int counter = 0;
    int nmiss = 0;
    for (int i = 1; i <= cur_N; ++i) {
        if (break_poll(&counter) && out_break) return out_break;
        double out = system_missing;
        bool in = i >= rec->in_first && i <= last && (!rec->has_if || ifpgm_true(rec, i));
        if (in && sample_only) in = marker > 0 && dsa_get_num(dsa_current, marker, i) == 1;
        if (in) {
            bool ok = true;
            double xb = 0;
            for (int j = 0; j < k && ok; ++j) {
                const double v = !is_cons[static_cast<size_t>(j)] ? coef_term_value(&terms[static_cast<size_t>(j)], i)
                                 : const_var > 0                  ? dsa_get_num(dsa_current, const_var, i)
                                                                  : 1.0;
                ok = !num_is_missing_or_nan(v);
                x[static_cast<size_t>(j)] = v;
                xb += v * b[static_cast<size_t>(j)];
            }
            if (ok && offset_var > 0 && stat != Stat::stdp) {
                double o = dsa_get_num(dsa_current, offset_var, i);
                if (exposure) o = o > 0 && !num_is_missing_or_nan(o) ? std::log(o) : system_missing;
                ok = !num_is_missing_or_nan(o);
                xb += o;
            }
            for (const PerfectRule &r : rules) {
                if (!ok) break;
                // r.dropped holds the rule's variable here.
                const double v = dsa_get_num(dsa_current, r.dropped, i);
                if (v == r.value) continue;
                if (!use_rules || num_is_missing_or_nan(v)) {
                    ok = false;
                    break;
                }
                const bool up = r.type == PERFECT_RULE_AWAY ? r.outcome == 1
                                : r.type == PERFECT_RULE_ABOVE ? v > r.value
                                                               : v < r.value;
                xb = up ? RULE_DECIDED_XB : -RULE_DECIDED_XB;
                break;
            }
            auto quad = [&](const std::vector<double> &M) {
                double q = 0;
                for (int a = 0; a < k; ++a)
                    for (int c = 0; c < k; ++c)
                        q += x[static_cast<size_t>(a)] * M[static_cast<size_t>(a) * static_cast<size_t>(k) + static_cast<size_t>(c)] *
                             x[static_cast<size_t>(c)];
                return q;
            };
            double y = 0;
            if (ok && needs_y) {
                y = coef_term_value(&dep, i);
                ok = !num_is_missing_or_nan(y);
            }
            if (ok) {
                const double e = y - xb;
                switch (stat) {
                case Stat::xb: out = xb; break;
                case Stat::pr:
                    out = est_kind == EST_KIND_LOGIT ? 1 / (1 + std::exp(-xb)) : normal_cdf(xb);
                    break;
                case Stat::stdp: {
                    const double q = quad(V);
                    out = q >= 0 && q < system_missing ? std::sqrt(q) : system_missing;
                    break;
                }
                case Stat::residuals: out = e; break;
                case Stat::stdr: {
                    const double h = quad(G);
                    out = h <= 1 && mse < system_missing ? std::sqrt(mse * (1 - h)) : system_missing;
                    break;
                }
                case Stat::stdf: {
                    const double h = quad(G);
                    out = h >= -1 && mse < system_missing ? std::sqrt(mse * (1 + h)) : system_missing;
                    break;
                }
                case Stat::hat: out = quad(G); break;
                case Stat::cooksd: {
                    const double h = quad(G);
                    out = h < 1 && mse > 0 ? e * e * h / (rank * mse * (1 - h) * (1 - h)) : system_missing;
                    break;
                }
                case Stat::rstandard: {
                    const double h = quad(G);
                    out = h < 1 && mse > 0 ? e / std::sqrt(mse * (1 - h)) : system_missing;
                    break;
                }
                case Stat::rstudent: {
                    const double h = quad(G);
                    const double s2 = h < 1 && df_r > 1 ? (rss - e * e / (1 - h)) / (df_r - 1) : -1;
                    out = s2 > 0 ? e / std::sqrt(s2 * (1 - h)) : system_missing;
                    break;
                }
                }
            }
        }
        if (num_is_missing_or_nan(out)) {
            out = system_missing;
            ++nmiss;
        }
        dsa_set_num(dsa_current, nv, i, out);
    }
    if (int rc = cond_eval_take()) return error(rc);
    int truncated = 0;
    if (with_label) var_label_set(nv, label, &truncated);
    predict_note_missing(nmiss);
    return 0;
}

int predict_parse_newvar(ParseRecord *rec, StorageType *type, std::string *name) {
    std::string word = tok_get(&cmd_tok, tok_delims);
    if (StorageType t = vartype_from_name(word.c_str()); t != 0 && vartype_is_numeric(t)) {
        *type = t;
        word = tok_get(&cmd_tok, tok_delims);
    }
    if (word.empty() || word == "," || word == "if" || word == "in") return error(100);
    if (int rc = name_check(word.c_str(), true)) return rc;
    if (var_find(word.c_str()) > 0) {
        char line[200];
        std::snprintf(line, sizeof line, "%s already defined", word.c_str());
        return err_line(line, 110);
    }
    *name = word;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    return parse_std_syntax(&cmd_tok, rec);
}

bool predict_read_ematrix(const char *name, std::vector<double> *out, int *rows, int *cols) {
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    MatrixView v;
    const bool hit = matrix_find(name, &v) != nullptr;
    matrix_namespace = saved;
    if (!hit) return false;
    *rows = v.rows;
    *cols = v.cols;
    out->resize(static_cast<size_t>(v.rows) * static_cast<size_t>(v.cols));
    matrix_view_to_dense(&v, out->data());
    return true;
}

int predict_add_var(const std::string &name, StorageType type, int *nv) {
    if (int rc = var_add(name.c_str(), type)) return rc;
    *nv = var_find(name.c_str());
    // The new variable is the user's, not scratch left behind by the command.
    if (scratch_var_floor < cur_K) scratch_var_floor = cur_K;
    ds_changed_bump();
    return 0;
}

void predict_note_missing(int nmiss) {
    if (nmiss <= 0) return;
    char line[96], count[40];
    int_text_commas(count, 0, nmiss);
    std::snprintf(line, sizeof line, "(%s missing value%s generated)", count, nmiss == 1 ? "" : "s");
    out_class = OUT_TEXT;
    out_text(line);
    out_newline();
}
