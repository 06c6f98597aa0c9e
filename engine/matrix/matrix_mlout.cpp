#include "engine/matrix/matrix_mlout.h"

#include <cstdint>
#include <cstring>

#include "engine/data/pool.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/coef_table.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"

namespace {

// The posted header as ereturn post writes it: N and k as 32-bit integers,
// then the has-equation-names, has-b and has-V bytes.
constexpr int HEADER_N = 0;
constexpr int HEADER_K = 4;
constexpr int HEADER_HAS_EQ = 8;
constexpr int HEADER_HAS_B = 9;
constexpr int HEADER_HAS_V = 10;
constexpr int HEADER_MIN_BYTES = 11;

constexpr int SLOT_N = 1;
constexpr int SLOT_K = 3;
constexpr int SLOT_DF_R = 5;

}  // namespace

int matrix_mlout() {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    char eform[MLOUT_EFORM_MAX + 1] = "";
    if (int rc = opt_text(&cmd_tok, rec, "eform", 2, eform, sizeof eform)) return rc;
    const bool first = opt_switch(&cmd_tok, rec, "first", 1, 0) != 0;
    const bool plus = opt_switch(&cmd_tok, rec, "plus", 2, 0) != 0;
    const int neq = opt_int(&cmd_tok, rec, "neq", 3, 0);
    if (int rc = opt_level(&cmd_tok, rec, 1)) return rc;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (est_kind != EST_POSTED && est_kind != EST_POSTED_EQ) return error(301);

    matrix_namespace = MATNS_ESTIMATION;
    const void *payload = pool_find("gamma", MATNS_ESTIMATION);
    rresult_reset();
    if (payload == nullptr || pool_entry(payload)->used < HEADER_MIN_BYTES) return error(301);
    const auto *h = static_cast<const unsigned char *>(payload);
    int32_t n = 0, k = 0;
    std::memcpy(&n, h + HEADER_N, sizeof n);
    std::memcpy(&k, h + HEADER_K, sizeof k);
    if (n > 0) legacy_result_slots[SLOT_N] = n;
    if (k > 0) legacy_result_slots[SLOT_K] = k;
    legacy_result_slots[SLOT_DF_R] = eresult_get_scalar("df_r");
    if (h[HEADER_HAS_B] == 0) return 0;

    CoefTableOpts o;
    o.eform = eform[0] != 0;
    o.title = o.eform ? eform : "Coef.";
    o.show_v = h[HEADER_HAS_V] != 0;
    o.first = first && h[HEADER_HAS_EQ] != 0;
    o.max_eq = neq;
    o.plus = plus;
    return coeftab_show_opts(o) != 0 ? out_break : 0;
}
