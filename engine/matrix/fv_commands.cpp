#include "engine/matrix/fv_commands.h"

#include <string>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/interp/errors.h"

#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

namespace {

// The varlist part of the command line, read by the term parser; the
// standard parse then takes what follows it (if, in, options).
std::string take_varlist_text() {
    char *start = cmd_tok.c_ptr;
    const char *end = fv_varlist_end(start);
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
    if (int rc = fv_toc_tabulate(&toc, rec, true)) return rc;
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

int fvparse_cmd(int) {
    const std::string text = take_varlist_text();
    ParseRecord *rec = reset_parse(CLAUSE_NOT_ALLOWED);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const bool noisily = opt_switch(&cmd_tok, rec, "noisily", 3, 0);
    opt_switch(&cmd_tok, rec, "debug", 5, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    FvToc toc;
    if (int rc = fv_toc_parse(text, &toc)) return rc;
    const std::string out = fv_toc_terms_text(toc);
    rresult_clear();
    post_macro("varlist", out);
    if (noisily) show_list(out);
    rresult_set_scalar("k_fterms", count_kind(toc, FV_TERM_FACTOR), 0);
    rresult_set_scalar("k_iterms", count_kind(toc, FV_TERM_INTERACTION), 0);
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
        if (t.kind == FV_TERM_FACTOR) add("", toc.factors[static_cast<size_t>(t.factor)].varno);
        for (int32_t f : t.factors) add("", toc.factors[static_cast<size_t>(f)].varno);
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

int check_eclass_cmd(int) { return est_kind == 0 ? error(301) : 0; }
