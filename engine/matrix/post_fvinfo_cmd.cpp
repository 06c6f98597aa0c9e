#include "engine/matrix/post_fvinfo_cmd.h"

#include <string>
#include <vector>

#include "engine/data/pool.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr size_t POST_FVINFO_NAME_MAX = 129;   // bytes of the matrix-name word
constexpr const char *DESIGN_MATRIX = "H";

// "matrix {bf}name{sf}" and the rest of the message.
int matrix_message(const std::string &name, const char *rest, int rc) {
    out_class = OUT_ERROR;
    out_text("matrix ");
    out_tagl("{bf}");
    out_text(name.c_str());
    out_tagl("{sf}");
    out_text(rest);
    out_newline();
    return rc;
}

}  // namespace

int post_fvinfo_cmd(int) {
    const std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty() || name == ",") return err_required("matrix name");
    if (name.size() > POST_FVINFO_NAME_MAX) return error(198);
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const int saved = matrix_namespace;
    auto restore = on_scope_exit([&] { matrix_namespace = saved; });
    matrix_namespace = MATNS_PLAIN;
    MatrixView v;
    if (matrix_find(name.c_str(), &v) == nullptr) return matrix_message(name, " not found", 111);
    if (v.rows != v.cols) return matrix_message(name, " is not square", 322);
    if (v.rows == 0) return 0;
    std::vector<double> dense(static_cast<size_t>(v.rows) * static_cast<size_t>(v.cols));
    matrix_view_to_dense(&v, dense.data());
    matrix_namespace = MATNS_ESTIMATION;
    if (void *old = pool_find(DESIGN_MATRIX, MATNS_ESTIMATION)) pool_free(old);
    if (matrix_put_dense(DESIGN_MATRIX, dense.data(), v.rows, v.cols) == nullptr) return 950;
    return 0;
}
