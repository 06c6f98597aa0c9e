#include "engine/stats/cluster_cmds.h"

#include "engine/data/count_cmd.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/dissimilarity.h"
#include "engine/stats/cluster_hier.h"
#include "engine/stats/cluster_slink.h"
#include "engine/stats/cluster_measures.h"
#include "engine/stats/kmeans_kernel.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr int DMATRIX_NAME_SIZE = 129;

struct Method {
    const char *word;
    int minabbrev;
    int code;
};

// The order in which the words are tried; single comes first.
constexpr Method kMethods[] = {
    {"single", 6, LINK_SINGLE},   {"complete", 8, LINK_COMPLETE}, {"average", 7, LINK_AVERAGE},
    {"median", 6, LINK_MEDIAN},   {"waverage", 8, LINK_WAVERAGE}, {"centroid", 8, LINK_CENTROID},
    {"wards", 5, LINK_WARDS},
};

int poll_once() {
    int poll = 0;
    if (break_poll(&poll) && out_break) return out_break;
    return 0;
}

void prepare(ParseRecord *rec, bool varlist) {
    parse_record_reset_specs(rec);
    rec->varlist_spec = varlist ? CLAUSE_OPTIONAL : CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
}

}  // namespace

int cluster_cmd(int) {
    if (int rc = obs_limit_check("cluster")) return rc;
    ParseRecord *rec = &cmd_parse;
    prepare(rec, true);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    if (int rc = poll_once()) return rc;
    int code = 0;
    double power = 0;
    bool is_dissim = true;
    if (int rc = dissim_measure_parse(&code, &power, true, true, rec->nvars, &is_dissim)) return rc;
    if (const int k = opt_int(&cmd_tok, rec, "kmeans", 6, 0)) {
        if (int rc = kmeans_cmd(k, code, power)) return rc;
        return out_break;
    }
    for (const Method &m : kMethods) {
        if (!opt_switch(&cmd_tok, rec, m.word, m.minabbrev, 0)) continue;
        // Single linkage has its own pointer-form kernel; forcelinkclus
        // reaches the general one.
        if (m.code == LINK_SINGLE && !opt_switch(&cmd_tok, rec, "forcelinkclus", 13, 0)) {
            if (int rc = slink_cluster(code, power)) return rc;
            return out_break;
        }
        if (int rc = cluster_tree_kernel(code, power, m.code, nullptr)) return rc;
        return out_break;
    }
    if (opt_switch(&cmd_tok, rec, "computemeasures", 11, 0)) return cluster_measures_form(rec, code, power);
    return err_line("missing a valid cluster method option", 198);
}

int clustermat_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    prepare(rec, false);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    if (int rc = poll_once()) return rc;
    char dmatrix[DMATRIX_NAME_SIZE];
    opt_words(&cmd_tok, rec, "dmatrix", 4, dmatrix, DMATRIX_NAME_SIZE, 1);
    if (dmatrix[0] == '\0') return error(198);
    for (const Method &m : kMethods) {
        if (!opt_switch(&cmd_tok, rec, m.word, m.minabbrev, 0)) continue;
        if (int rc = cluster_tree_kernel(0, 0.0, m.code, dmatrix)) return rc;
        return out_break;
    }
    return err_line("missing a valid clustermat method option", 198);
}
