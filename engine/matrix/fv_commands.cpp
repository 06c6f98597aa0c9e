#include "engine/matrix/fv_commands.h"

#include <string>

#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"

int fvexpand_cmd(int) {
    // The varlist is read by the term parser; the standard parse then takes
    // if, in and the options after it.
    char *start = cmd_tok.c_ptr;
    const char *end = fv_varlist_end(start);
    const std::string text(static_cast<const char *>(start), end);
    cmd_tok.c_ptr = const_cast<char *>(end);
    cmd_tok.ugetflg = 0;
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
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
    rresult_set_macro("varlist", out.c_str(), static_cast<int>(out.size()));
    if (toc.has_fv) rresult_set_macro("fvops", "true", 4);
    if (toc.has_ts) rresult_set_macro("tsops", "true", 4);
    if (noisily) {
        out_tagl("{res}{p 2 2 2}\n");
        out_text(out.c_str());
        out_tagl("{p_end}\n");
    }
    return 0;
}
