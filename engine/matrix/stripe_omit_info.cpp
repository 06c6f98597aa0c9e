#include "engine/matrix/stripe_omit_info.h"
#include <cstring>
#include <string>
#include <vector>
#include "engine/interp/errors.h"
#include "engine/output/text_ops.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/stripe_info.h"
#include "engine/matrix/ms_queries.h"
#include "engine/matrix/ms_sample_info.h"
#include "engine/matrix/stripe_spec.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr const char *MS_WORD_DELIMS = " ,";

bool is_coef_word(const std::string &name) { return name == "b" || name == "_b" || name == "V" || name == "VCE"; }

}  // namespace

int ms_resolve_stripe(const std::string &word, bool row, Stripe *out) {
    std::string name = word;
    int kind_row = 10, kind_col = 11;
    if (word.size() > 1 && word[1] == '(') {
        if ((word[0] != 'e' && word[0] != 'r') || word.back() != ')') return error(198);
        name = word.substr(2, word.size() - 3);
        if (word[0] == 'e') {
            if (name == "Cns") return error(198);
            if (is_coef_word(name)) {
                if (row) return err_line("option row not allowed with e(b)", 198);
                if (stripe_get("colnames", STRIPE_COEF_KIND, out) != 0) return err_line("matrix not found", 111);
                return 0;
            }
            kind_row = matrix_rowstripe_type(MATNS_E);
            kind_col = matrix_colstripe_type(MATNS_E);
        } else {
            kind_row = matrix_rowstripe_type(MATNS_R);
            kind_col = matrix_colstripe_type(MATNS_R);
        }
    }
    if (stripe_get(name.c_str(), row ? kind_row : kind_col, out) != 0) return err_line("matrix not found", 111);
    return 0;
}

int ms_read_name_word(const char *delims, size_t max, std::string *out) {
    *out = tok_get(&cmd_tok, delims);
    if (out->empty() || *out == ",") return err_required("matrix name");
    if (out->size() > max) return err_invalid("matrix name");
    return 0;
}

int ms_spec_then_options(std::string *spec) {
    const char *start = skip_blanks(cmd_tok.c_ptr);
    const char *comma = std::strchr(start, ',');
    spec->assign(start, comma ? comma : start + std::strlen(start));
    cmd_tok.c_ptr = const_cast<char *>(comma ? comma : start + std::strlen(start));
    cmd_tok.ugetflg = 0;
    return ms_parse_options_only();
}

int ms_parse_options_only() {
    parse_record_reset_specs(&cmd_parse);
    cmd_parse.options_spec = CLAUSE_OPTIONAL;
    return parse_std_syntax(&cmd_tok, &cmd_parse);
}

namespace {

bool factor_is_base(const SpecFactor &f) { return f.base == 1; }

// An element is omitted when marked "o" anywhere or when it is a base level
// (alone or as a member of an interaction cell).
bool element_omitted(const MatStripeSpec &spec) {
    if (spec.omitted) return true;
    for (const SpecFactor &f : spec.factors)
        if (f.o || factor_is_base(f)) return true;
    for (const SpecContinuous &c : spec.continuous)
        if (c.o) return true;
    for (const SpecLatent &l : spec.latent)
        if (l.o) return true;
    return false;
}

bool element_is_base(const MatStripeSpec &spec) {
    if (spec.factors.empty()) return false;
    for (const SpecFactor &f : spec.factors)
        if (f.o) return false;
    for (const SpecFactor &f : spec.factors)
        if (factor_is_base(f)) return true;
    return false;
}

}  // namespace

int ms_omit_info_cmd(int) {
    std::string word;
    if (int rc = ms_read_name_word(MS_WORD_DELIMS, MS_NAME_WORD_MAX, &word)) return rc;
    if (int rc = ms_parse_options_only()) return rc;
    ParseRecord *rec = &cmd_parse;
    const bool row = opt_switch(&cmd_tok, rec, "row", 3, 0) != 0;
    const bool constant = opt_switch(&cmd_tok, rec, "constant", 1, 1) != 0;
    const bool code = opt_switch(&cmd_tok, rec, "code", 4, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    Stripe s;
    if (int rc = ms_resolve_stripe(word, row, &s)) return rc;
    // Levels and cells without observations, once the sample is known.
    MsSampleWeights w;
    MsStripeRef ref;
    if (ms_stripe_ref(word, row, &ref) == 0) ms_sample_weights(ref.name.c_str(), ref.kind, s, &w);
    const std::vector<MatStripeSpec> specs = stripe_specs(s);
    std::vector<double> entries;
    int k_omit = 0;
    for (size_t i = 0; i < specs.size(); ++i) {
        const MatStripeSpec &spec = specs[i];
        const bool omitted = element_omitted(spec);
        k_omit += omitted ? 1 : 0;
        if (spec.kind == SPEC_PLAIN && !constant && !spec.continuous.empty() && spec.continuous[0].name == "_cons")
            continue;
        const bool unobserved = w.known && i < w.sumw.size() && w.sumw[i] == 0 && !spec.factors.empty();
        double e = omitted ? 1 : 0;
        if (code && spec.kind == SPEC_FACTOR && unobserved) e = 3;
        else if (code && spec.kind == SPEC_INTERACTION && omitted && unobserved) e = 3;
        else if (code && omitted && element_is_base(spec)) e = 2;
        entries.push_back(e);
    }
    rresult_clear();
    if (!entries.empty()) {
        matrix_namespace = MATNS_R;
        const int n = static_cast<int>(entries.size());
        if (matrix_store("omit", MAT_DENSE, entries.data(), n, 0, 0, 0, n - 1) == nullptr) return 950;
        if (matrix_default_stripes("omit", MATNS_R)) return 950;
    }
    rresult_set_scalar("k_omit", k_omit, STAMP_VISIBLE);
    return 0;
}

int ms_eq_info_cmd(int) {
    if (int rc = ms_parse_options_only()) return rc;
    ParseRecord *rec = &cmd_parse;
    const bool row = opt_switch(&cmd_tok, rec, "row", 3, 0) != 0;
    char word[MS_NAME_WORD_MAX + 1] = "";
    opt_words(&cmd_tok, rec, "matrix", 3, word, sizeof word, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    Stripe s;
    if (int rc = ms_resolve_stripe(word[0] ? word : "e(b)", row, &s)) return rc;
    rresult_clear();
    std::vector<std::pair<std::string, int>> eqs;
    if (!stripe_has_eqnames(s)) {
        eqs.emplace_back("", static_cast<int>(s.size()));
    } else {
        for (const StripeElem &e : s) {
            if (eqs.empty() || eqs.back().first != e.eq) eqs.emplace_back(e.eq, 0);
            ++eqs.back().second;
        }
    }
    if (int rc = rresult_set_scalar("k_eq", static_cast<double>(eqs.size()), STAMP_VISIBLE)) return rc;
    for (size_t i = 0; i < eqs.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string eq = eqs[i].first.empty() ? "_" : eqs[i].first;
        if (int rc = rresult_set_scalar(("k" + n).c_str(), eqs[i].second, STAMP_VISIBLE)) return rc;
        if (int rc = rresult_set_macro_stamped(("eq" + n).c_str(), eq.c_str(), STAMP_VISIBLE)) return rc;
    }
    return 0;
}
