#include "engine/matrix/matrix_join.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_ops.h"
#include "engine/matrix/matrix_store.h"
#include "engine/system/settings.h"

namespace {

struct Joiner {
    std::vector<std::vector<double>> rows;  // each as wide as the first block row
    Stripe rn, cn;
    int complete_rows = 0;  // rows of the block rows already complete
    int filled = 0;         // columns filled in the current block row
    int width = 0;          // of the result, set by the first block row

    int total() const { return static_cast<int>(rows.size()); }
    bool row_complete() const { return complete_rows == total() && filled == width; }

    void put(const DenseMatrix &m, int r0, int c0) {
        for (int i = 0; i < m.rows; ++i)
            for (int j = 0; j < m.cols; ++j) rows[static_cast<size_t>(r0 + i)][static_cast<size_t>(c0 + j)] = m.at(i, j);
    }
    void add_rows(int h, int w) {
        for (int i = 0; i < h; ++i) rows.emplace_back(static_cast<size_t>(w), 0.0);
    }

    int append(const DenseMatrix &m, bool stacking) {
        const int h = m.rows, w = m.cols;
        if (total() == 0 && width == 0) {
            if (h > matsize || w > matsize) return error(908);
            add_rows(h, w);
            put(m, 0, 0);
            rn = m.rn;
            cn = m.cn;
            complete_rows = h;
            filled = width = w;
            return 0;
        }
        if (row_complete()) {
            if (stacking) {
                if (w > width) return error(503);
                if (total() + h > matsize) return error(908);
                const int r0 = total();
                add_rows(h, width);
                put(m, r0, 0);
                rn.insert(rn.end(), m.rn.begin(), m.rn.end());
                filled = w;
                if (w == width) complete_rows = total();
                return 0;
            }
            if (h != total()) return error(503);
            if (filled + w > matsize) return error(908);
            for (auto &r : rows) r.resize(static_cast<size_t>(filled + w), 0.0);
            put(m, 0, filled);
            cn.insert(cn.end(), m.cn.begin(), m.cn.end());
            filled = width = filled + w;
            complete_rows = total();
            return 0;
        }
        if (stacking) return error(503);
        if (h != total() - complete_rows || w > width - filled) return error(503);
        put(m, complete_rows, filled);
        filled += w;
        if (filled == width) complete_rows = total();
        return 0;
    }
};

}  // namespace

int matrix_cat_cmd() {
    std::string target;
    if (int rc = matop_read_target(&target)) return rc;
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "=") != 0) return error(198);
    Joiner j;
    for (;;) {
        std::string t = tok_get(&cmd_tok, tok_delims);
        if (t.empty()) break;
        bool stacking = false;
        if (t == "," || t == "\\") {
            stacking = t == "\\";
            t = tok_get(&cmd_tok, tok_delims);
            if (t.empty()) return error(198);
        }
        if (int rc = name_check(t.c_str(), true)) return rc;
        TokenPos pos;
        tok_save_pos(&cmd_tok, &pos);
        const bool transpose = std::strcmp(tok_get(&cmd_tok, tok_delims), "'") == 0;
        if (!transpose) tok_restore_pos(&cmd_tok, &pos);
        DenseMatrix m;
        if (int rc = matop_read(t.c_str(), &m)) return rc;
        if (m.rows == 0 || m.cols == 0) return err_matrix_not_found(t.c_str());
        if (int rc = j.append(transpose ? matop_transposed(m) : m, stacking)) return rc;
        if (out_break) return out_break;
    }
    if (j.total() == 0 || j.width == 0) return error(198);
    if (!j.row_complete()) return error(503);
    DenseMatrix r;
    r.rows = j.total();
    r.cols = j.width;
    for (const auto &row : j.rows) r.d.insert(r.d.end(), row.begin(), row.end());
    r.rn = j.rn;
    r.cn = j.cn;
    if (int rc = matop_store_scratch("<mat1>", r)) return rc;
    matop_commit({{target, "<mat1>"}});
    return 0;
}
