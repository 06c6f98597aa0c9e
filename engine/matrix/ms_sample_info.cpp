#include "engine/matrix/ms_sample_info.h"

#include <cstring>
#include <map>
#include <utility>

#include "engine/data/dsa_store.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/ms_queries.h"
#include "engine/matrix/ms_terms.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/stripe_info.h"
#include "engine/matrix/stripe_omit_info.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr const char *MS_NAME_DELIMS = " ,";
constexpr int MS_SETVALUES_NAME_MAX = 129;

struct SampleInfo {
    Stripe names;
    std::vector<double> means;
    std::vector<double> sumw;
    double total = 0;
};

std::map<std::pair<std::string, int>, SampleInfo> sample_infos;

bool same_names(const Stripe &a, const Stripe &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!stripe_elem_equal(a[i], b[i])) return false;
    return true;
}

const SampleInfo *find_info(const std::string &name, int kind, const Stripe &s) {
    auto it = sample_infos.find({name, kind});
    if (it == sample_infos.end() || !same_names(it->second.names, s)) return nullptr;
    return &it->second;
}

// The term of an element without its omitted marks and without its
// continuous members (an interaction's cell indicator), or the whole
// element for plain variables; "" for the constant and for terms without
// data.
std::string indicator_text(const MatStripeSpec &sp) {
    MatStripeSpec t = sp;
    t.eq_name.clear();
    t.omitted = 0;
    for (SpecFactor &f : t.factors) f.o = 0, f.base = 0;
    for (SpecContinuous &c : t.continuous) c.o = 0;
    if (sp.kind == SPEC_INTERACTION && !t.factors.empty()) {
        t.continuous.clear();
        t.latent.clear();
        if (t.factors.size() == 1) t.kind = SPEC_FACTOR;
    } else if (sp.kind == SPEC_PLAIN) {
        if (t.continuous.empty() || t.continuous[0].name == "_cons") return "";
    } else if (sp.kind != SPEC_FACTOR && sp.kind != SPEC_INTERACTION && sp.kind != SPEC_PRODUCT) {
        return "";
    }
    std::string out;
    matstripe_spec_text(t, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &out, SPEC_EQ_SOURCE_SIZE);
    return out;
}

int build_info(const std::string &name, int kind, const Stripe &s, ParseRecord *rec) {
    const std::vector<MatStripeSpec> specs = stripe_specs(s);
    const size_t n = specs.size();
    std::vector<FvToc> tocs(n);
    std::vector<bool> have(n, false), is_cons(n, false);
    const auto saved_quiet = out_quiet_level;
    auto restore = on_scope_exit([&] { out_quiet_level = saved_quiet; });
    if (out_quiet_level < QUIET_CAPTURE) out_quiet_level = QUIET_CAPTURE;
    for (size_t e = 0; e < n; ++e) {
        const std::string text = indicator_text(specs[e]);
        is_cons[e] = specs[e].kind == SPEC_PLAIN && !specs[e].continuous.empty() &&
                     specs[e].continuous[0].name == "_cons";
        if (text.empty()) continue;
        // Names without data behind them get no information.
        int rc = fv_toc_parse(text, &tocs[e]);
        if (rc == 0) rc = fv_toc_tabulate(&tocs[e], nullptr, false, false);
        if (rc == 0) rc = fv_toc_build_columns(&tocs[e]);
        have[e] = rc == 0 && !tocs[e].columns.empty();
    }
    out_quiet_level = saved_quiet;
    std::vector<CompSum> sums(n), wsum(n);
    CompSum total;
    int poll = 0;
    for (int i = rec->in_first; i <= rec->in_last && i <= cur_N; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        if (!std_ifpgm_true(i)) continue;
        double w = 1;
        if (rec->has_weight) {
            const int rc = weight_value_check(rec, &w, i);
            if (rc < 0) continue;
            if (rc > 0) return rc;
        }
        total.add(w);
        for (size_t e = 0; e < n; ++e) {
            if (!have[e]) continue;
            const double x = fv_column_value(tocs[e], 0, i, true);
            if (num_is_missing_or_nan(x)) continue;
            sums[e].add(w * x);
            wsum[e].add(w);
        }
    }
    if (int rc = cond_eval_take()) return error(rc);
    SampleInfo info;
    info.names = s;
    info.total = total.value();
    info.means.assign(n, MissingValue::DOUBLE_DOT);
    info.sumw.assign(n, MissingValue::DOUBLE_DOT);
    for (size_t e = 0; e < n; ++e) {
        if (is_cons[e]) {
            info.means[e] = 1;
            info.sumw[e] = info.total;
            continue;
        }
        if (!have[e]) continue;
        const bool indicator = specs[e].kind == SPEC_FACTOR || (specs[e].kind == SPEC_INTERACTION && !specs[e].factors.empty());
        const double W = wsum[e].value();
        info.means[e] = W != 0 ? sums[e].value() / W : 0;
        info.sumw[e] = indicator ? sums[e].value() : W;
    }
    sample_infos[{name, kind}] = std::move(info);
    return 0;
}

}  // namespace

void ms_sample_weights(const char *name, int kind, const Stripe &s, MsSampleWeights *w) {
    *w = MsSampleWeights{};
    const SampleInfo *info = find_info(name, kind, s);
    if (info == nullptr) return;
    w->known = true;
    w->sumw = info->sumw;
    w->means = info->means;
    w->total = info->total;
}

int ms_build_info_cmd(int) {
    std::string word;
    if (int rc = ms_read_name_word(MS_NAME_DELIMS, MS_NAME_WORD_MAX, &word)) return rc;
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool row = opt_switch(&cmd_tok, rec, "row", 3, 0) != 0;
    const bool elabels = opt_switch(&cmd_tok, rec, "elabels", 4, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    MsStripeRef ref;
    Stripe s;
    if (int rc = ms_stripe_get(word, row, &ref, &s)) return rc;
    int rc = build_info(ref.name, ref.kind, s, rec);
    if (int crc = cond_eval_take()) return error(crc);
    if (rc == 0 && elabels) rc = matstripe_keep_fv_labels(s);
    return rc;
}

int ms_empty_info_cmd(int) {
    MsStripeRef ref;
    Stripe s;
    if (int rc = ms_read_name_row(&ref, &s)) return rc;
    const SampleInfo *info = find_info(ref.name, ref.kind, s);
    const std::vector<MatStripeSpec> specs = stripe_specs(s);
    std::vector<double> empty(s.size(), 0.0);
    int k = 0;
    for (size_t e = 0; info != nullptr && e < specs.size(); ++e) {
        const bool levels = specs[e].kind == SPEC_FACTOR || (specs[e].kind == SPEC_INTERACTION && !specs[e].factors.empty());
        if (levels && info->sumw[e] == 0) empty[e] = 1, ++k;
    }
    rresult_clear();
    const int saved = matrix_namespace;
    auto restore = on_scope_exit([&] { matrix_namespace = saved; });
    matrix_namespace = MATNS_R;
    const int n = static_cast<int>(empty.size());
    if (n > 0) {
        if (matrix_store("empty", MAT_DENSE, empty.data(), n, 0, 0, 0, n - 1) == nullptr) return 950;
        if (matrix_default_stripes("empty", MATNS_R)) return 950;
    }
    rresult_set_scalar("k_empty", k, STAMP_VISIBLE);
    return 0;
}

int ms_setvalues_cmd(int) {
    std::string word;
    if (int rc = ms_read_name_word(tok_delims, MS_SETVALUES_NAME_MAX, &word)) return rc;
    if (int rc = ms_parse_options_only()) return rc;
    ParseRecord *rec = &cmd_parse;
    const bool eclass = opt_switch(&cmd_tok, rec, "eclass", 1, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const bool coef = eclass && (word == "b" || word == "_b" || word == "V" || word == "VCE");
    const std::string name = coef ? "colnames" : word;
    const int kind = coef ? STRIPE_COEF_KIND : matrix_colstripe_type(eclass ? MATNS_E : MATNS_PLAIN);
    Stripe s;
    if (stripe_get(name.c_str(), kind, &s) != 0) return err_line("matrix not found", 111);
    const MsTerms T = ms_terms_build(s);
    SampleInfo info;
    if (const SampleInfo *old = find_info(name, kind, s)) info = *old;
    info.names = s;
    info.means.resize(s.size(), MissingValue::DOUBLE_DOT);
    info.sumw.resize(s.size(), MissingValue::DOUBLE_DOT);
    for (size_t e = 0; e < s.size(); ++e) {
        const int t = T.elem_term[e];
        if (t < 0) continue;
        const MsTerm &term = T.terms[static_cast<size_t>(t)];
        double count = 0;
        if (term.kind == MS_TERM_FACTOR) count = static_cast<double>(term.levels.size());
        else if (term.kind == MS_TERM_INTERACTION && !term.factors.empty()) count = static_cast<double>(term.cells.size());
        if (count == 0) continue;
        info.sumw[e] = 1;
        info.means[e] = 1 / count;
    }
    sample_infos[{name, kind}] = std::move(info);
    return 0;
}
