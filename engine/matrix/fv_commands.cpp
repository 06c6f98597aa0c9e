#include "engine/matrix/fv_commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/interp/errors.h"

#include "engine/interp/execute.h"
#include "engine/interp/var_lookup.h"
#include "engine/interp/options.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/fv_term_individuals.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stripe_info.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/tsop.h"
#include "engine/system/condition_tests.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

// The varlist part of the command line, read by the term parser; the
// standard parse then takes what follows it (if, in, options).
std::string take_varlist_text(bool latent_brackets = false) {
    char *start = cmd_tok.c_ptr;
    const char *end = fv_varlist_end(start, latent_brackets);
    cmd_tok.c_ptr = const_cast<char *>(end);
    cmd_tok.ugetflg = 0;
    return std::string(static_cast<const char *>(start), end);
}

ParseRecord *reset_parse(ClauseMode if_mode) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = if_mode;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    return rec;
}

void post_macro(const char *name, const std::string &text) {
    rresult_set_macro(name, text.c_str(), static_cast<int>(text.size()));
}

void show_list(const std::string &text) {
    out_tagl("{res}{p 2 2 2}\n");
    out_text(text.c_str());
    out_tagl("{p_end}\n");
}

int count_kind(const FvToc &toc, int kind) {
    int n = 0;
    for (const FvTerm &t : toc.terms) n += t.kind == kind;
    return n;
}

}  // namespace

int fvexpand_cmd(int) {
    const std::string text = take_varlist_text();
    ParseRecord *rec = reset_parse(CLAUSE_OPTIONAL);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const bool noisily = opt_switch(&cmd_tok, rec, "noisily", 3, 0);
    opt_switch(&cmd_tok, rec, "debug", 5, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    FvToc toc;
    if (int rc = fv_toc_parse(text, &toc)) return rc;
    if (int rc = fv_toc_tabulate(&toc, rec, true, false)) return rc;
    if (int rc = fv_toc_build_columns(&toc)) return rc;
    std::string out;
    for (size_t j = 0; j < toc.columns.size(); ++j) {
        if (j) out += ' ';
        out += fv_column_name(toc, static_cast<int>(j), true);
    }
    rresult_clear();
    post_macro("varlist", out);
    if (toc.has_fv) post_macro("fvops", "true");
    if (toc.has_ts) post_macro("tsops", "true");
    if (noisily) show_list(out);
    return 0;
}

int fvparse_cmd(int form) {
    const std::string text = take_varlist_text(form == FVPARSE_LATENT);
    ParseRecord *rec = reset_parse(CLAUSE_NOT_ALLOWED);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const bool noisily = opt_switch(&cmd_tok, rec, "noisily", 3, 0);
    opt_switch(&cmd_tok, rec, "debug", 5, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    FvParseOpts opts;
    opts.nest_allowed = true;
    opts.latent_allowed = form == FVPARSE_LATENT;
    FvToc toc;
    if (int rc = fv_toc_parse(text, &toc, opts)) return rc;
    const std::string out = fv_toc_terms_text(toc);
    rresult_clear();
    post_macro("varlist", out);
    if (noisily) show_list(out);
    if (form == FVPARSE_ANOVA) return 0;
    rresult_set_scalar("k_fterms", count_kind(toc, FV_TERM_FACTOR), 0);
    rresult_set_scalar("k_iterms", count_kind(toc, FV_TERM_INTERACTION), 0);
    if (form == FVPARSE_LATENT) rresult_set_scalar("k_Lterms", count_kind(toc, FV_TERM_LATENT), 0);
    if (toc.has_ts) post_macro("tsops", "true");
    return 0;
}

int unopvarlist_cmd(int) {
    const std::string text = take_varlist_text();
    ParseRecord *rec = reset_parse(CLAUSE_NOT_ALLOWED);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const bool keepts = opt_switch(&cmd_tok, rec, "keepts", 6, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    FvToc toc;
    if (int rc = fv_toc_parse(text, &toc)) return rc;
    // Each variable once; with keepts each (operator, variable) pair once.
    std::vector<std::string> seen;
    auto add = [&](const std::string &ts, int varno) {
        const std::string name = dsa_var_name(dsa_current, varno);
        const std::string item = keepts && !ts.empty() ? ts + "." + name : name;
        for (const std::string &s : seen)
            if (s == item) return;
        seen.push_back(item);
    };
    for (const FvTerm &t : toc.terms) {
        if (t.kind == FV_TERM_SIMPLE) add(t.ts, t.varno);
        if (t.kind == FV_TERM_FACTOR) add(toc.factors[static_cast<size_t>(t.factor)].ts, toc.factors[static_cast<size_t>(t.factor)].varno);
        for (int32_t f : t.factors) add(toc.factors[static_cast<size_t>(f)].ts, toc.factors[static_cast<size_t>(f)].varno);
        for (const FvMember &m : t.conts) add(m.ts, m.varno);
    }
    std::string out;
    for (size_t i = 0; i < seen.size(); ++i) out += (i ? " " : "") + seen[i];
    if (static_cast<int>(out.size()) >= line_max) return 1000;
    rresult_clear();
    post_macro("varlist", out);
    return 0;
}

int fv_check_depvar_cmd(int) {
    const std::string text = take_varlist_text();
    ParseRecord *rec = reset_parse(CLAUSE_NOT_ALLOWED);
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const int k = opt_int(&cmd_tok, rec, "k", 1, -1);
    char depname[FV_DEPNAME_SIZE] = "";
    opt_words(&cmd_tok, rec, "depname", 4, depname, sizeof depname, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    FvToc toc;
    if (int rc = fv_toc_parse(text, &toc)) return rc;
    const int n_terms = static_cast<int>(toc.terms.size());
    const int n = k <= 0 || k > n_terms ? n_terms : k;
    for (int i = 0; i < n; ++i) {
        const int kind = toc.terms[static_cast<size_t>(i)].kind;
        if (kind != FV_TERM_FACTOR && kind != FV_TERM_INTERACTION) continue;
        const bool several = n > 1;
        std::string subject = several ? "depvars" : depname[0] ? depname : "depvar";
        std::string pred = kind == FV_TERM_FACTOR
                               ? (several ? "may not be factor variables" : "may not be a factor variable")
                               : (several ? "may not be interactions" : "may not be an interaction");
        return err_line((subject + " " + pred).c_str(), 198);
    }
    return 0;
}

namespace {

// Row names r1, r2, ...
Stripe default_rows(int n) {
    Stripe rows;
    for (int i = 1; i <= n; ++i) rows.push_back(StripeElem{"", "r" + std::to_string(i), ""});
    return rows;
}

// Stores a rows x cols row-major array as r(name) with the given names.
int post_r_matrix(const char *name, const std::vector<double> &data, int rows, int cols, const Stripe &rnames,
                  const Stripe &cnames) {
    const int tk = matrix_store_type('r');
    const int saved = matrix_namespace;
    auto restore = on_scope_exit([&] { matrix_namespace = saved; });
    matrix_namespace = tk;
    matrix_drop_all(name, tk);
    if (!matrix_put_dense(name, data.data(), rows, cols)) return 950;
    if (stripe_put(name, matrix_rowstripe_type(tk), rnames) || stripe_put(name, matrix_colstripe_type(tk), cnames))
        return 950;
    return 0;
}

// Parses, tabulates and lays out the list over the sample of rec (with
// markout), then the mean of every column over the same sample.
int sample_columns(const std::string &text, ParseRecord *rec, FvToc *toc, std::vector<double> *means) {
    if (int rc = fv_toc_parse(text, toc)) return rc;
    // The marked-out tabulation loads the time-series settings it needs.
    if (int rc = fv_toc_tabulate(toc, rec, true, true)) return rc;
    if (int rc = fv_toc_build_columns(toc)) return rc;
    const int k = static_cast<int>(toc->columns.size());
    std::vector<CompSum> sums(static_cast<size_t>(k));
    const int hi = std::min(rec->in_last, cur_N);
    for (int i = rec->in_first; i <= hi; ++i) {
        if (rec->has_if && !ifpgm_true(rec, i)) continue;
        double w = 1;
        if (rec->has_weight && weight_value_check(rec, &w, i) != 0) continue;
        if (!fv_obs_complete(*toc, i)) continue;
        for (int j = 0; j < k; ++j) {
            const double x = fv_column_value(*toc, j, i, true);
            if (!num_is_missing(x)) sums[static_cast<size_t>(j)].add(x * w);
        }
    }
    if (rec->has_if)
        if (int rc = cond_eval_take()) return error(rc);
    means->assign(static_cast<size_t>(k), system_missing);
    for (int j = 0; j < k; ++j)
        if (toc->sumw > 0) (*means)[static_cast<size_t>(j)] = sums[static_cast<size_t>(j)].value() / toc->sumw;
    return 0;
}

}  // namespace

int fvsum_cmd(int) {
    const std::string text = take_varlist_text();
    ParseRecord *rec = reset_parse(CLAUSE_OPTIONAL);
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const bool noisily = opt_switch(&cmd_tok, rec, "noisily", 3, 0);
    opt_switch(&cmd_tok, rec, "debug", 5, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    weight_assume_note(rec, WEIGHT_FW);
    if (text.find_first_not_of(" \t") == std::string::npos) return err_required("varlist");

    FvToc toc;
    std::vector<double> means;
    if (int rc = sample_columns(text, rec, &toc, &means)) return rc;
    const int k = static_cast<int>(toc.columns.size());
    if (k > matsize) return error(908);
    Stripe cols;
    for (int j = 0; j < k; ++j) cols.push_back(StripeElem{"", fv_column_name(toc, j, true), ""});
    if (noisily) show_list(fv_toc_terms_text(toc));

    rresult_clear();
    rresult_set_scalar("k_blist", 0, 0);
    rresult_set_scalar("k_ivars", k, 0);
    rresult_set_scalar("k_int", count_kind(toc, FV_TERM_INTERACTION), 0);
    rresult_set_scalar("k_fac", count_kind(toc, FV_TERM_FACTOR), 0);
    rresult_set_scalar("k_var", count_kind(toc, FV_TERM_SIMPLE), 0);
    rresult_set_scalar("k_terms", static_cast<double>(toc.terms.size()), 0);
    rresult_set_scalar("sum_w", toc.sumw, 0);
    rresult_set_scalar("N", toc.nobs, 0);
    for (int j = k; j >= 1; --j)
        post_macro(("ivar" + std::to_string(j)).c_str(), fv_column_name(toc, j - 1, true));
    for (int i = static_cast<int>(toc.terms.size()); i >= 1; --i)
        post_macro(("term" + std::to_string(i)).c_str(), fv_term_spec(toc, i - 1));
    if (k > 0)
        if (int rc = post_r_matrix("means", means, 1, k, default_rows(1), cols)) return rc;
    return 0;
}

int fv_term_info_cmd(int) {
    const std::string text = take_varlist_text();
    ParseRecord *rec = reset_parse(CLAUSE_OPTIONAL);
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const bool noc = opt_switch(&cmd_tok, rec, "noc", 3, 0);
    const bool individuals = opt_switch(&cmd_tok, rec, "individuals", 5, 0);
    FvIndividuals ind;
    if (individuals) {
        char matname[NAME_SIZE] = "";
        opt_words(&cmd_tok, rec, "matrix", 3, matname, sizeof matname, 1);
        ind.matrix = matname;
    }
    const bool tsre = opt_switch(&cmd_tok, rec, "tsrestripe", 10, 0);
    const bool fvre = opt_switch(&cmd_tok, rec, "fvrestripe", 10, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    weight_assume_note(rec, WEIGHT_FW);
    if (text.find_first_not_of(" \t") == std::string::npos) return err_required("varlist");
    if ((tsre || fvre) && !individuals)
        return err_line((std::string("option ") + (fvre ? "fvrestripe" : "tsrestripe") + " requires option individuals").c_str(), 198);
    FvToc toc;
    if (int rc = fv_toc_parse(text, &toc)) return rc;
    if (noc && count_kind(toc, FV_TERM_SIMPLE) > 0)
        return err_line("only factor variables and their interactions are allowed", 198);
    if (individuals) {
        if (int rc = fvind_load(&ind)) return rc;
        ind.fvrestripe = fvre;
        ind.tsrestripe = tsre || fvre;
    }
    std::vector<double> means;
    if (int rc = sample_columns(text, rec, &toc, &means)) return rc;
    if (toc.nobs == 0) return error(2000);

    rresult_clear();
    int k = 0;
    size_t col = 0;
    for (size_t ti = 0; ti < toc.terms.size(); ++ti) {
        const FvTerm &t = toc.terms[ti];
        auto name = [&](const char *stem) { return std::string(stem) + std::to_string(k); };
        if (t.kind == FV_TERM_SIMPLE) {
            ++k;
            post_macro(name("type").c_str(), "variable");
            std::string head = t.ts.empty() ? dsa_var_name(dsa_current, t.varno)
                                            : t.ts + "." + dsa_var_name(dsa_current, t.varno);
            if (ind.tsrestripe)
                if (int rc = fvind_variable(&ind, toc, rec, static_cast<int>(col), &head)) return rc;
            if (int rc = post_r_matrix(name("mean").c_str(), {means[col]}, 1, 1, default_rows(1),
                                       Stripe{StripeElem{"", head, ""}}))
                return rc;
            col += 1;
            continue;
        }
        if (t.kind == FV_TERM_FACTOR) {
            const FvFactor &f = toc.factors[static_cast<size_t>(t.factor)];
            const int nl = static_cast<int>(f.levels.size());
            if (ind.fvrestripe) {
                std::vector<FvRestriped> made;
                if (int rc = fvind_factor_restripe(&ind, &toc, rec, static_cast<int>(ti), means, &made)) return rc;
                for (const FvRestriped &m : made) {
                    ++k;
                    post_macro(name("type").c_str(), "variable");
                    if (int rc = post_r_matrix(name("mean").c_str(), {m.mean}, 1, 1, default_rows(1),
                                               Stripe{StripeElem{"", m.name, ""}}))
                        return rc;
                }
                col += static_cast<size_t>(nl);
                continue;
            }
            ++k;
            std::string head = fv_factor_name(f);
            if (ind.tsrestripe)
                if (int rc = fvind_factor(&ind, toc, rec, static_cast<int>(ti), &head)) return rc;
            post_macro(name("type").c_str(), "factor");
            rresult_set_scalar(name("base").c_str(), f.base_pos >= 0 ? f.base_pos + 1 : system_missing, 0);
            const std::vector<double> m(means.begin() + static_cast<long>(col), means.begin() + static_cast<long>(col) + nl);
            if (int rc = post_r_matrix(name("level").c_str(), f.levels, nl, 1, default_rows(nl),
                                       Stripe{StripeElem{"", head, ""}}))
                return rc;
            if (int rc = post_r_matrix(name("mean").c_str(), m, nl, 1, default_rows(nl), Stripe{StripeElem{"", "c1", ""}}))
                return rc;
            col += static_cast<size_t>(nl);
            continue;
        }
        ++k;
        const int nc = static_cast<int>(t.cells.size());
        post_macro(name("type").c_str(), "interaction");
        // The base cell counts the members' base positions in cell order.
        double base = -1;
        if (!t.factors.empty() && t.conts.empty()) {
            double cell = 0;
            for (int32_t fi : t.factors) {
                const FvFactor &f = toc.factors[static_cast<size_t>(fi)];
                if (f.base_pos < 0) { cell = -1; break; }
                cell = cell * static_cast<double>(f.levels.size()) + f.base_pos;
            }
            base = cell < 0 ? 0 : cell + 1;
        }
        rresult_set_scalar(name("base").c_str(), base < 1 ? system_missing : base, 0);
        if (!t.factors.empty()) {
            const int nm = static_cast<int>(t.factors.size());
            std::vector<double> levels;
            Stripe heads;
            for (int32_t fi : t.factors)
                heads.push_back(StripeElem{"", fv_factor_name(toc.factors[static_cast<size_t>(fi)]), ""});
            for (const std::vector<int32_t> &cell : t.cells)
                for (int m = 0; m < nm; ++m)
                    levels.push_back(toc.factors[static_cast<size_t>(t.factors[static_cast<size_t>(m)])]
                                         .levels[static_cast<size_t>(cell[static_cast<size_t>(m)])]);
            if (int rc = post_r_matrix(name("level").c_str(), levels, nc, nm, default_rows(nc), heads)) return rc;
        }
        const std::vector<double> m(means.begin() + static_cast<long>(col), means.begin() + static_cast<long>(col) + nc);
        if (nc > 0)
            if (int rc = post_r_matrix(name("mean").c_str(), m, nc, 1, default_rows(nc), Stripe{StripeElem{"", "c1", ""}}))
                return rc;
        col += static_cast<size_t>(nc);
    }
    rresult_set_scalar("tsops", toc.has_ts ? 1 : 0, 0);
    rresult_set_scalar("k_terms", k, 0);
    std::string out;
    for (size_t j = 0; j < toc.columns.size(); ++j) out += (j ? " " : "") + fv_column_name(toc, static_cast<int>(j), true);
    post_macro("varlist", out);
    if (individuals) {
        if (int rc = fvind_store(ind)) return rc;
        std::string terms;
        if (int rc = fvind_terms_text(ind.stripe, &terms)) return rc;
        post_macro("individuals", terms);
    }
    return 0;
}

namespace {

// extra: null to parse against the dataset; else the list is parsed against
// the coefficient names with extra ("" none) added.
int strip_contrast_run(const char *extra) {
    std::vector<std::string> names;
    if (extra != nullptr) {
        Stripe coef;
        if (stripe_get("colnames", STRIPE_COEF_KIND, &coef) != 0) return error(301);
        if (int rc = matstripe_name_list(coef, extra[0] ? extra : nullptr, &names)) return rc;
    }
    std::optional<FvNameScope> scope;
    if (extra != nullptr) scope.emplace(names);
    const std::string text = take_varlist_text();
    ParseRecord *rec = reset_parse(CLAUSE_NOT_ALLOWED);
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const bool contrast_opt = opt_switch(&cmd_tok, rec, "contrast", 4, 0);
    const bool notsops = opt_switch(&cmd_tok, rec, "tsops", 4, 1) == 0;
    const bool nointeractions = opt_switch(&cmd_tok, rec, "interactions", 5, 1) == 0;
    char opt[FV_DEPNAME_SIZE] = "";
    opt_words(&cmd_tok, rec, "opt", 3, opt, sizeof opt, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    FvToc toc;
    if (int rc = fv_toc_parse(text, &toc)) return rc;
    auto option_line = [&] {
        if (opt[0]) err_line((std::string("invalid ") + opt + "() option;").c_str());
    };
    if (notsops && toc.has_ts) {
        option_line();
        return error(6101);
    }
    if (nointeractions && count_kind(toc, FV_TERM_INTERACTION) > 0) {
        option_line();
        return err_line("interactions not allowed", 198);
    }
    // Contrasts are asked for, or an operator codes a factor that no earlier
    // plain base specification claims.
    bool contrast = contrast_opt, any_base = false, plain_base_before = false;
    for (const FvTerm &t : toc.terms) {
        if (t.kind == FV_TERM_INTERACTION)
            for (int32_t f : t.factors) contrast = contrast || toc.factors[static_cast<size_t>(f)].contrast != 0;
        if (t.kind != FV_TERM_FACTOR) continue;
        const FvFactor &f = toc.factors[static_cast<size_t>(t.factor)];
        if (f.contrast && !plain_base_before) contrast = true;
        if (f.base_written && !f.contrast) plain_base_before = true;
        any_base = any_base || f.base_written;
    }
    rresult_clear();
    rresult_set_scalar("contrast", contrast ? 1 : 0, 0);
    if (contrast || any_base)
        for (FvFactor &f : toc.factors) {
            f.contrast = 0;
            if (f.base_written) {
                f.base_rule = FV_BASE_DEFAULT;
                f.base_written = false;
            }
            if (contrast) {
                f.levels.clear();
                f.flags.clear();
                f.levels_fixed = false;
            }
        }
    const std::string out = fv_toc_terms_text(toc);
    if (!out.empty()) post_macro("varlist", out);
    return 0;
}

}  // namespace

int strip_contrast_cmd(int) { return strip_contrast_run(nullptr); }
int ms_strip_contrast_cmd(int) { return strip_contrast_run(""); }
int at_strip_contrast_cmd(int) { return strip_contrast_run("_at"); }
int pred_strip_contrast_cmd(int) { return strip_contrast_run("_predict"); }

int margin_cmd(int) { return exec_command_text((std::string("margins ") + cmd_tok.c_ptr).c_str()); }

int fvisclear_cmd(int) {
    const std::string word = tok_get(&cmd_tok, tok_delims);
    if (!word.empty() && word != "zero") return error(198);
    out_class = OUT_TEXT;
    out_text("checking no FV elements are left in memory: ");
    // The command parser's term list is the one that can outlive a command.
    const int left = static_cast<int>(fv_cmd_toc.terms.size());
    if (left == 0) {
        out_text("passed");
        out_newline();
        return 0;
    }
    out_newline();
    for (int i = 0; i < left; ++i) {
        out_text(("  term " + fv_term_spec(fv_cmd_toc, i)).c_str());
        out_newline();
    }
    out_class = OUT_ERROR;
    out_text(("FAILED: found " + std::to_string(left)).c_str());
    out_newline();
    return 9;
}

int check_eclass_cmd(int) { return est_kind == 0 ? error(301) : 0; }
