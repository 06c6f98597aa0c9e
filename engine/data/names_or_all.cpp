#include "engine/data/names_or_all.h"

#include <cstring>

#include "engine/data/pool.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"

int names_or_all_check(int kind, const char *noun, std::vector<std::string> *names, bool *all) {
    names->clear();
    *all = false;
    for (;;) {
        const char *w = tok_get(&cmd_tok, tok_delims);
        if (w[0] == '\0') break;
        if (std::strcmp(w, "_all") == 0) {
            *all = true;
            names->push_back(w);
            continue;
        }
        if (int rc = name_check(w, true)) return rc;
        names->push_back(w);
    }
    if (names->empty()) return err_required("name or _all");
    for (const std::string &n : *names) {
        if (n == "_all" || pool_find(n.c_str(), kind) != nullptr) continue;
        out_class = OUT_ERROR;
        out_text(noun);
        out_text(" ");
        out_tagl("{bf:");
        out_text(n.c_str());
        out_tagl("}");
        out_text(" not found");
        out_newline();
        return 111;
    }
    return 0;
}
