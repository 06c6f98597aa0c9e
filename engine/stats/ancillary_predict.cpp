#include "engine/stats/ancillary_predict.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/ds_changes.h"
#include "engine/data/labels.h"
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
#include "engine/output/int_text.h"
#include "engine/stats/censored_normal.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/ordered_models.h"
#include "engine/stats/predict.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int NAME_TEXT_SIZE = 130;
constexpr int OUTCOME_TEXT_SIZE = 80;

// The 0-based category named by text ("#n" or a value), -1 when none.
int outcome_index(const char *text, const std::vector<double> &cats) {
    char *end = nullptr;
    if (text[0] == '#') {
        const long n = std::strtol(text + 1, &end, 10);
        if (end == text + 1 || *end || n < 1 || n > static_cast<long>(cats.size())) return -1;
        return static_cast<int>(n - 1);
    }
    const double v = std::strtod(text, &end);
    if (end == text || *end) return -1;
    for (size_t i = 0; i < cats.size(); ++i)
        if (cats[i] == v) return static_cast<int>(i);
    return -1;
}

}  // namespace

int ancillary_predict_cmd() {
    const bool logit = est_kind == EST_KIND_OLOGIT;
    const bool censored = est_kind == EST_KIND_TOBIT || est_kind == EST_KIND_CNREG;
    StorageType type = ST_FLOAT;
    std::string word;
    ParseRecord *rec = &cmd_parse;
    if (int rc = predict_parse_newvar(rec, &type, &word)) return rc;
    const bool want_xb = opt_switch(&cmd_tok, rec, "xb", 2, 0) == 1;
    const bool want_stdp = opt_switch(&cmd_tok, rec, "stdp", 4, 0) == 1;
    const bool want_pr = opt_switch(&cmd_tok, rec, "pr", 2, 0) == 1;
    char outcome[OUTCOME_TEXT_SIZE] = {};
    opt_text(&cmd_tok, rec, "outcome", 1, outcome, sizeof outcome);
    const bool use_offset = opt_switch(&cmd_tok, rec, "offset", 3, 1) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (want_xb + want_stdp + want_pr > 1) return err_line("only one statistic may be specified", 198);
    if (outcome[0] && (want_xb || want_stdp))
        return err_line("outcome() may not be combined with xb or stdp", 198);
    if (censored && (want_pr || outcome[0]))
        return err_line(want_pr ? "option pr not allowed after tobit" : "option outcome() not allowed after tobit", 198);
    const bool xb_stat = want_xb || (censored && !want_stdp);

    std::vector<double> b, V, cats;
    int r = 0, K = 0, rv = 0, cv = 0, rc_ = 0, k = 0;
    if (!predict_read_ematrix("_b", &b, &r, &K) || !predict_read_ematrix("VCE", &V, &rv, &cv)) return error(301);
    if (censored) k = 2;
    else if (!predict_read_ematrix("ocats", &cats, &rc_, &k)) return error(301);
    // Only the coefficients of the linear predictor (sigma is one parameter).
    const int nx = K - (k - 1);
    int cat = 0;
    if (outcome[0]) {
        cat = outcome_index(outcome, cats);
        if (cat < 0) {
            char line[OUTCOME_TEXT_SIZE + 40];
            std::snprintf(line, sizeof line, "outcome %s not found", outcome);
            return err_line(line, 303);
        }
    }
    Stripe names;
    if (stripe_get("colnames", STRIPE_COEF_KIND, &names) != 0) return error(301);
    std::vector<CoefTerm> terms(static_cast<size_t>(nx));
    std::vector<uint8_t> is_cons(static_cast<size_t>(nx), 0);
    for (int j = 0; j < nx; ++j)
        if (names[static_cast<size_t>(j)].name == "_cons") is_cons[static_cast<size_t>(j)] = 1;
        else if (int rc = coef_term_parse(&terms[static_cast<size_t>(j)], names[static_cast<size_t>(j)].name.c_str(), false,
                                     nullptr, 0))
            return rc;
    int offset_var = 0;
    char offname[NAME_TEXT_SIZE] = {};
    if (use_offset && eresult_get_macro("offset", offname, sizeof offname) && offname[0])
        offset_var = var_find(offname);

    int nv = 0;
    if (int rc = predict_add_var(word, type, &nv)) return rc;
    auto F = [&](double z) { return logit ? 1 / (1 + std::exp(-z)) : normal_cdf(z); };
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    std::vector<double> x(static_cast<size_t>(nx));
    int counter = 0, nmiss = 0;
    for (int i = 1; i <= cur_N; ++i) {
        if (break_poll(&counter) && out_break) return out_break;
        double out = system_missing;
        if (i >= rec->in_first && i <= last && (!rec->has_if || ifpgm_true(rec, i))) {
            bool ok = true;
            double xb = 0;
            for (int j = 0; j < nx && ok; ++j) {
                const double v = is_cons[static_cast<size_t>(j)] ? 1.0 : coef_term_value(&terms[static_cast<size_t>(j)], i);
                ok = !num_is_missing_or_nan(v);
                x[static_cast<size_t>(j)] = v;
                xb += v * b[static_cast<size_t>(j)];
            }
            if (ok && offset_var > 0 && !want_stdp) {
                const double o = dsa_get_num(dsa_current, offset_var, i);
                ok = !num_is_missing_or_nan(o);
                xb += o;
            }
            if (ok) {
                if (xb_stat) {
                    out = xb;
                } else if (want_stdp) {
                    double q = 0;
                    for (int a = 0; a < nx; ++a)
                        for (int c = 0; c < nx; ++c)
                            q += x[static_cast<size_t>(a)] * V[static_cast<size_t>(a * K + c)] *
                                 x[static_cast<size_t>(c)];
                    out = q >= 0 ? std::sqrt(q) : system_missing;
                } else {
                    const double *cut = b.data() + nx;
                    const double hi = cat < k - 1 ? F(cut[cat] - xb) : 1;
                    const double lo = cat > 0 ? F(cut[cat - 1] - xb) : 0;
                    out = hi - lo;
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
    char label[OUTCOME_TEXT_SIZE];
    if (xb_stat) std::snprintf(label, sizeof label, "Linear prediction");
    else if (want_stdp) std::snprintf(label, sizeof label, "S.E. of the prediction");
    else {
        char dep[NAME_TEXT_SIZE] = {};
        eresult_get_macro("depvar", dep, sizeof dep);
        std::snprintf(label, sizeof label, "Pr(%.40s==%.15g)", dep, cats[static_cast<size_t>(cat)]);
    }
    int truncated = 0;
    var_label_set(nv, label, &truncated);
    predict_note_missing(nmiss);
    return 0;
}
