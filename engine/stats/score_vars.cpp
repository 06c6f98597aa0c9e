#include "engine/stats/score_vars.h"

#include <cstdio>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/var_lookup.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int SCORE_TEXT_SIZE = 129;
constexpr int LINE_SIZE = 200;

}  // namespace

int score_var_option(Tokenizer *t, ParseRecord *rec, int minabbrev, std::string *name) {
    name->clear();
    char text[SCORE_TEXT_SIZE] = {};
    opt_words(t, rec, "score", minabbrev, text, sizeof text, 1);
    if (text[0] == '\0') return 0;
    if (int rc = name_check(text, true)) return rc;
    if (var_find(text) > 0) {
        char line[LINE_SIZE];
        std::snprintf(line, sizeof line, "%s already defined", text);
        return err_line(line, 110);
    }
    *name = text;
    return 0;
}

int score_var_store(const std::string &name, const EstSample &s, const std::vector<double> &scores,
                    bool weighted_scores) {
    if (int rc = var_add(name.c_str(), ST_DOUBLE)) return rc;
    const int v = var_find(name.c_str());
    // The user's variable outlives the command's working variables.
    if (scratch_var_floor < cur_K) scratch_var_floor = cur_K;
    for (int i = 1; i <= cur_N; ++i) dsa_set_num(dsa_current, v, i, system_missing);
    for (size_t i = 0; i < s.obs.size(); ++i) {
        double u = scores[i];
        if (weighted_scores && !s.w.empty()) u = s.w[i] != 0 ? u / s.w[i] : 0.0;
        dsa_set_num(dsa_current, v, s.obs[i], u);
    }
    ds_changed_bump();
    return est_put_macro("scorevars", name.c_str());
}
