#include "engine/matrix/unab_cmd.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/ms_queries.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/stripe_bind.h"
#include "engine/matrix/stripe_info.h"
#include "engine/matrix/stripe_omit_info.h"
#include "engine/syntax/parse_record.h"

int unab_cmd(int) {
    rresult_reset();
    std::string text;
    if (int rc = ms_spec_then_options(&text)) return rc;
    ParseRecord *rec = &cmd_parse;
    const bool row = opt_switch(&cmd_tok, rec, "row", 3, 0) != 0;
    const bool need_base = opt_switch(&cmd_tok, rec, "needbase", 8, 0) != 0;
    char word[MS_NAME_WORD_MAX + 1] = "";
    opt_words(&cmd_tok, rec, "matrix", 3, word, sizeof word, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    MsStripeRef ref;
    if (int rc = ms_stripe_ref(word, row, &ref)) return rc;
    Stripe s;
    const bool have = stripe_get(ref.name.c_str(), ref.kind, &s) == 0;
    if (!have && !ref.coef) return err_line("matrix not found", 111);
    FvToc toc;
    std::string out;
    if (have) {
        std::vector<std::string> names;
        if (int rc = matstripe_name_list(s, nullptr, &names)) return rc;
        FvNameScope scope(names);
        if (int rc = fv_toc_parse(text, &toc)) return rc;
        const MsBindStripe bs = ms_bind_stripe(ref.name.c_str(), ref.kind, s);
        MsBinding b;
        if (int rc = matstripe_bind_varlist(bs, toc, &b, true, need_base, nullptr)) return rc;
        out = ms_bind_columns_text(toc, b, need_base);
    } else {
        if (int rc = fv_toc_parse(text, &toc)) return rc;
        if (toc.has_fv || toc.has_ts) return err_line("factor variables and time-series operators not allowed", 101);
        out = fv_toc_terms_text(toc);
    }
    rresult_set_macro("varlist", out.c_str(), static_cast<int>(out.size()));
    return 0;
}
