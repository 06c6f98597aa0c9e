#include "engine/matrix/constraint_matrices.h"

#include <string>
#include <vector>

#include "engine/data/constraint_cmd.h"
#include "engine/data/pool.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/constraint_build.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/numlist.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

namespace {

constexpr char CNS[] = "Cns";

bool posted_results() { return est_kind == EST_POSTED || est_kind == EST_POSTED_EQ; }

void drop_cns() {
    if (void *p = pool_find(CNS, MATNS_ESTIMATION)) pool_free(p);
}

std::string trimmed(const char *text) {
    std::string t = text != nullptr ? text : "";
    const size_t a = t.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    const size_t b = t.find_last_not_of(" \t");
    return t.substr(a, b - a + 1);
}

int make_from_numbers(const std::string &text) {
    std::vector<int32_t> values(INTLIST_MAX);
    int32_t count = 0;
    Tokenizer tok{};
    if (int rc = intlist_parse(&tok, text.c_str(), &count, values.data())) return rc;
    if (count < 0) return -count;
    if (count == 0) return 0;
    for (int32_t k = 0; k < count; ++k) {
        const char *text = constraint_text(values[static_cast<size_t>(k)]);
        if (text == nullptr) continue;
        if (int rc = cns_add_defined(text)) return rc;
    }
    if (pool_find(CNS, MATNS_ESTIMATION) == nullptr) {
        out_error("constraint ");
        return err_not_found(CNS);
    }
    return 0;
}

}  // namespace

int cns_copy_checked(const char *source, const char *target) {
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_PLAIN;
    MatrixView src;
    if (matrix_find(source, &src) == nullptr) {
        matrix_namespace = saved;
        return err_matrix_not_found(source);
    }
    if (src.rows > matsize || src.cols > matsize) {
        matrix_namespace = saved;
        return error(908);
    }
    if (int rc = matrix_check_nomissing(&src, false, source)) {
        matrix_namespace = saved;
        return rc;
    }
    std::vector<double> work(static_cast<size_t>(src.rows) * static_cast<size_t>(src.cols));
    matrix_view_to_dense(&src, work.data());
    matrix_namespace = MATNS_ESTIMATION;
    MatrixView b;
    int rc = 0;
    if (matrix_find("_b", &b) == nullptr) rc = error(301);
    else if (src.cols != b.cols + 1) rc = error(503);
    else if (matrix_put_dense(target, work.data(), src.rows, src.cols) == nullptr) rc = 950;
    matrix_namespace = saved;
    return rc;
}

int make_cns_cmd() {
    if (!posted_results()) return error(301);
    drop_cns();
    const std::string text = trimmed(tok_rest(&cmd_tok));
    if (text.empty()) return 0;
    const int rc = name_check(text.c_str(), false) == 0 ? cns_copy_checked(text.c_str(), CNS)
                                                         : make_from_numbers(text);
    if (rc != 0) drop_cns();
    return rc;
}

int disp_cns_cmd() {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool post_r = opt_switch(&cmd_tok, rec, "r", 1, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (!posted_results()) return error(301);
    if (pool_find(CNS, MATNS_ESTIMATION) == nullptr) {
        if (post_r) {
            rresult_clear();
            rresult_set_scalar("k", 0, STAMP_VISIBLE);
        }
        return out_break;
    }
    return cns_show(post_r);
}
