#include "engine/expr/matrix_input.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/system/settings.h"

int matrix_input() {
    std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty()) return error(198);
    if (int rc = name_check(name.c_str(), true)) return rc;
    if (int rc = reserved_name_check(name.c_str())) return rc;
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "=") != 0) return error(198);
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "(") != 0) return error(198);
    std::vector<std::vector<double>> rows(1);
    for (;;) {
        if (out_break) return out_break;
        const char *t = tok_get(&cmd_tok, tok_delims);
        if (t[0] == '\0') return error(198);
        if (std::strcmp(t, ",") == 0) continue;
        if (std::strcmp(t, ")") == 0) break;
        if (std::strcmp(t, "\\") == 0) {
            if (static_cast<int>(rows.size()) >= matsize) return error(908);
            rows.emplace_back();
            continue;
        }
        // A leading sign is a token of its own.
        std::string text = t;
        if (text == "-" || text == "+") text += tok_get(&cmd_tok, tok_delims);
        double x = 0;
        if (text_to_double(text.c_str(), &x, true) != 0) return error(198);
        if (static_cast<int>(rows.back().size()) >= matsize) rows.emplace_back();
        rows.back().push_back(x);
    }
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(198);
    const size_t cols = rows[0].size();
    for (const auto &r : rows)
        if (r.size() != cols) return error(503);
    if (cols == 0) return error(198);
    std::vector<double> data;
    for (const auto &r : rows) data.insert(data.end(), r.begin(), r.end());
    matrix_drop_name(name.c_str());
    matrix_namespace = MATNS_PLAIN;
    if (matrix_put_dense(name.c_str(), data.data(), static_cast<int>(rows.size()), static_cast<int>(cols)) ==
        nullptr)
        return 950;
    if (int rc = matrix_default_stripes(name.c_str(), MATNS_PLAIN)) {
        matrix_drop_name(name.c_str());
        return rc;
    }
    return 0;
}
