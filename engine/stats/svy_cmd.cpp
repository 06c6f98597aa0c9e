#include "engine/stats/svy_cmd.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/svy_variance.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/settings.h"

namespace {

constexpr int MATRIX_NAME_TEXT = 64;

// Legacy numbered results of the command.
enum Slot { SLOT_N = 1, SLOT_N_STRATA, SLOT_N_PSU, SLOT_N_POP, SLOT_N_BY, SLOT_N_SUB, SLOT_N_SUBPOP,
            SLOT_ESTIMATE, SLOT_VAR, SLOT_VAR_SRS, SLOT_ERRCODE };

int one_var_option(const char *name, int min) {
    int32_t v = 0;
    opt_varlist(&cmd_tok, &cmd_parse, name, min, &v, 1);
    return v;
}

int store(const char *name, const std::vector<double> &a, int rows, int cols, bool sym) {
    if (name[0] == '\0') return 0;
    matrix_namespace = MATNS_PLAIN;
    matrix_drop_name(name);
    if (matrix_store(name, sym ? MAT_SYMMETRIC : MAT_DENSE, a.data(), cols, 0, rows - 1, 0, cols - 1) == nullptr)
        return 950;
    if (int rc = matrix_default_stripes(name, MATNS_PLAIN)) {
        matrix_drop_name(name);
        return rc;
    }
    return 0;
}

bool name_ok(const char *name) { return name[0] == '\0' || name_check(name, true) == 0; }

}  // namespace

int svy_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_PW | WEIGHT_IW;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;

    SvyDesign d;
    d.strata_var = one_var_option("strata", 3);
    d.psu_var = one_var_option("psu", 3);
    d.fpc_var = one_var_option("fpc", 3);
    d.by_var = one_var_option("by", 2);
    d.no_variance = opt_switch(&cmd_tok, rec, "novariance", 5, 0) != 0;
    d.jackknife = opt_switch(&cmd_tok, rec, "jknife", 6, 0) != 0;
    if (d.no_variance && d.jackknife) return err_line("options jknife and novariance may not be combined", 198);
    d.nby = opt_int(&cmd_tok, rec, "nby", 3, 1);
    char type[SVY_TYPE_TEXT_MAX + 1] = {};
    opt_text(&cmd_tok, rec, "type", 1, type, sizeof type);
    char bname[MATRIX_NAME_TEXT] = {}, vname[MATRIX_NAME_TEXT] = {}, srsname[MATRIX_NAME_TEXT] = {};
    char obsname[MATRIX_NAME_TEXT] = {}, npopname[MATRIX_NAME_TEXT] = {};
    opt_text(&cmd_tok, rec, "b", 1, bname, sizeof bname);
    opt_text(&cmd_tok, rec, "variance", 1, vname, sizeof vname);
    opt_text(&cmd_tok, rec, "vsrs", 4, srsname, sizeof srsname);
    if (d.nby >= 2) {
        opt_text(&cmd_tok, rec, "obs", 3, obsname, sizeof obsname);
        opt_text(&cmd_tok, rec, "npop", 4, npopname, sizeof npopname);
    }
    if (d.by_var && srsname[0]) d.srs_subpop = opt_switch(&cmd_tok, rec, "srssubpop", 3, 0) != 0;
    if (d.jackknife && d.srs_subpop) return err_line("options jknife and srssubpop may not be combined", 198);
    if (d.jackknife && d.nby >= 2) return err_line("only nby(1) is allowed with option jknife", 198);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    const int ngroups = rec->ngroups;
    if (!type[0] && ngroups >= 2) return error(198);
    if (d.by_var ? d.nby < 1 : d.nby != 1) return error(198);
    if (std::strcmp(srsname, "*") == 0) {
        d.want_srs = true;
        srsname[0] = '\0';
    } else {
        d.want_srs = srsname[0] != '\0';
    }
    if (!name_ok(bname) || !name_ok(vname) || !name_ok(srsname) || !name_ok(obsname) || !name_ok(npopname))
        return 198;
    weight_assume_note(rec, WEIGHT_PW);

    const int nv = rec->nvars;
    for (int j = 0; j < nv; ++j) d.vars.push_back(parse_var_index(rec, j));
    d.mean_first = 0;
    d.mean_last = nv - 1;
    if (type[0]) {
        if (ngroups > SVY_VAR_GROUPS_MAX) return error(198);
        std::vector<std::pair<int, int>> groups;
        if (ngroups == 0) groups.emplace_back(0, nv - 1);
        for (int g = 0; g < ngroups; ++g) groups.emplace_back(rec->group_start[g], rec->group_start[g + 1] - 1);
        std::istringstream words(type);
        d.mean_last = d.total_last = d.ratio_last = -1;
        int lengths = 0;
        for (const auto &[first, last] : groups) {
            std::string w;
            if (!(words >> w)) return error(198);
            int *f = nullptr, *l = nullptr;
            switch (w[0]) {
            case 'm': f = &d.mean_first; l = &d.mean_last; break;
            case 't': f = &d.total_first; l = &d.total_last; break;
            case 'r': f = &d.ratio_first; l = &d.ratio_last; break;
            default: return error(198);
            }
            // A kind named twice would not be one contiguous range.
            if (*l >= 0) return error(198);
            *f = first;
            *l = last;
            lengths += last - first + 1;
        }
        if (lengths != nv || (d.ratio_last - d.ratio_first + 1) % 2 != 0) return error(198);
    }
    if (d.jackknife && d.mean_last < d.mean_first) return err_line("option jknife is allowed only with type(mean)", 198);

    rresult_reset();
    if (d.nby > matsize || d.nby * nv > matsize) return error(908);
    if (int rc = svy_compute(&d, rec)) return rc;
    if (d.count == 0) {
        rresult_set_scalar_slot("N", 0, SLOT_N);
        return 0;
    }
    if (int rc = store(vname, d.V, d.k, d.k, true)) return rc;
    if (d.want_srs)
        if (int rc = store(srsname, d.Vsrs, d.k, d.k, true)) return rc;
    if (int rc = store(bname, d.est, 1, d.k, false)) return rc;
    if (d.nby >= 2 && (obsname[0] || npopname[0])) {
        std::vector<double> o, p;
        for (int x = 0; x < d.k / d.nby; ++x)
            for (int g = 0; g < d.nby; ++g) {
                o.push_back(d.group_obs[static_cast<size_t>(g)]);
                p.push_back(d.group_sumw[static_cast<size_t>(g)]);
            }
        if (int rc = store(obsname, o, 1, d.k, false)) return rc;
        if (int rc = store(npopname, p, 1, d.k, false)) return rc;
    }
    rresult_set_scalar_slot("N", d.count, SLOT_N);
    rresult_set_scalar_slot("N_strata", d.n_strata, SLOT_N_STRATA);
    rresult_set_scalar_slot("N_psu", d.n_psu, SLOT_N_PSU);
    rresult_set_scalar_slot("N_pop", d.n_pop, SLOT_N_POP);
    if (d.by_var) {
        rresult_set_scalar_slot("N_by", d.nby, SLOT_N_BY);
        if (d.nby == 1) {
            rresult_set_scalar_slot("N_sub", d.n_sub, SLOT_N_SUB);
            rresult_set_scalar_slot("N_subpop", d.n_subpop, SLOT_N_SUBPOP);
        }
    }
    if (d.k == 1) {
        rresult_set_scalar_slot("estimate", d.est[0], SLOT_ESTIMATE);
        rresult_set_scalar_slot("Var", d.V[0], SLOT_VAR);
        if (d.want_srs) rresult_set_scalar_slot("Var_srs", d.Vsrs[0], SLOT_VAR_SRS);
    }
    rresult_set_scalar_slot("errcode", d.errcode, SLOT_ERRCODE);
    return 0;
}
