#include "engine/stats/ml_model.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/errors.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/syntax/tsop.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int KEY_SIZE = 32;

// A whole decimal integer, blanks around it allowed.
bool text_integer(const char *s, long *out) {
    if (s == nullptr) return false;
    char *end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (end == s) return false;
    while (*end == ' ') ++end;
    if (*end != '\0') return false;
    *out = v;
    return true;
}

// An existing variable named by the macro's text (abbreviations by the
// varabbrev setting): its number or a negated code.
int named_var(const char *text) {
    std::string name = text;
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    return var_lookup(name.c_str(), VL_EXISTING, varabbrev ? 0 : 1);
}

}  // namespace

std::string ml_global_key(const char *stem, int e) {
    char key[KEY_SIZE];
    std::snprintf(key, sizeof key, "%s%d", stem, e);
    return key;
}

bool ml_global_int(const char *key, long *out) { return text_integer(macro_value(key), out); }

int ml_global_var(const std::string &key) {
    const char *t = macro_value(key.c_str());
    if (t == nullptr) return 0;
    return named_var(t);
}

double MlEquation::value(int j, int obs) const {
    if (j >= static_cast<int>(toc.columns.size())) return 1.0;
    return fv_column_value(toc, j, obs, false);
}

std::string MlEquation::name(int j) const {
    if (j >= static_cast<int>(toc.columns.size())) return "_cons";
    return fv_column_name(toc, j, false);
}

int ml_read_neq(int *neq) {
    const char *t = macro_value("ML_n");
    if (t == nullptr) return error(304);
    long v = 0;
    if (!text_integer(t, &v)) return error(305);
    *neq = static_cast<int>(v);
    return 0;
}

int ml_check_equation(int e, int neq) {
    if (e >= 1 && e <= neq && e <= ML_EQUATION_MAX) return 0;
    char line[64];
    std::snprintf(line, sizeof line, "equation %d out of range", e);
    return err_line(line, 198);
}

int ml_read_sample_var() {
    const char *t = macro_value("ML_samp");
    if (t == nullptr) return -error(304);
    const int v = named_var(t);
    if (v < 0) return v;
    if (cur_tables.typ[v - 1] != ST_BYTE) {
        error(109);
        return -error(305);
    }
    return v;
}

int ml_read_weight_var() { return ml_global_var("ML_w"); }

int ml_sample(int samp_var, ParseRecord *rec, std::vector<int> *obs) {
    obs->clear();
    for (int i = 1; i <= cur_N; ++i) {
        if (dsa_get_num(dsa_current, samp_var, i) == 0) continue;
        if (rec && !ifpgm_true(rec, i)) continue;
        obs->push_back(i);
    }
    if (int rc = cond_eval_take()) return error(rc);
    return 0;
}

int ml_load_equation(int e, const std::vector<int> &obs, MlEquation *eq) {
    eq->toc = FvToc{};
    const char *text = macro_value(ml_global_key("ML_x", e).c_str());
    if (text != nullptr && text[0] != '\0')
        if (int rc = fv_toc_parse(text, &eq->toc)) return rc;
    if (eq->toc.has_ts)
        if (int rc = ts_settings_load()) return rc;
    eq->has_cons = macro_value(ml_global_key("ML_xc", e).c_str()) == nullptr;
    const std::vector<double> w(obs.size(), 1.0);
    if (int rc = fv_toc_tabulate_obs(&eq->toc, obs, w, true)) return rc;
    if (int rc = fv_toc_build_columns(&eq->toc)) return rc;
    if (eq->k() == 0) return error(102);
    if (eq->k() >= matsize) return error(908);
    return 0;
}

void ml_equation_stripe(const MlEquation &eq, std::vector<std::string> *names) {
    names->clear();
    for (int j = 0; j < eq.k(); ++j) names->push_back(eq.name(j));
}

int ml_store_matrix(const char *name, const double *a, int ld, int rows, int cols, bool sym,
                    const std::vector<std::string> &row_names, const std::vector<std::string> &col_names) {
    matrix_namespace = MATNS_PLAIN;
    matrix_drop_name(name);
    if (matrix_store(name, sym ? MAT_SYMMETRIC : MAT_DENSE, a, ld, 0, rows - 1, 0, cols - 1) == nullptr)
        return 950;
    Stripe rs, cs;
    for (const std::string &n : row_names) rs.push_back(StripeElem{"", n, ""});
    for (const std::string &n : col_names) cs.push_back(StripeElem{"", n, ""});
    if (stripe_put(name, matrix_rowstripe_type(MATNS_PLAIN), rs) ||
        stripe_put(name, matrix_colstripe_type(MATNS_PLAIN), cs)) {
        matrix_drop_name(name);
        return 950;
    }
    return 0;
}
