#include "engine/stats/ml_options.h"

#include <cstdio>
#include <cstring>

#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

namespace {

int tolerance(Tokenizer *t, ParseRecord *rec, const char *name, int ab, double dflt, double *out, bool *given) {
    double v = 0;
    if (opt_numbers(t, rec, name, ab, &v, 1, true) != 1) {
        *out = dflt;
        if (given) *given = false;
        return 0;
    }
    if (v < 0 || v > ML_TOLERANCE_MAX) {
        char line[128];
        std::snprintf(line, sizeof line, "%s must be between 0 and .1", name);
        out_class = OUT_ERROR;
        out_text(line);
        out_newline();
        return 198;
    }
    *out = v;
    if (given) *given = true;
    return 0;
}

}  // namespace

int maximize_opts_parse(Tokenizer *t, ParseRecord *rec, MaximizeOpts *o, int ab_offset) {
    o->max_iter = opt_int(t, rec, "iterate", 4, maxiter);
    if (int rc = check_range_int("iterate", o->max_iter, 0, ML_ITERATE_MAX)) return rc;
    if (int rc = tolerance(t, rec, "tolerance", 3, ML_TOLERANCE_DEFAULT, &o->tolerance, &o->tolerance_given)) return rc;
    if (int rc = tolerance(t, rec, "ltolerance", 4, 0, &o->ltolerance, &o->ltolerance_given)) return rc;
    if (opt_switch(t, rec, "nonrtolerance", 7, 0) == 1) o->nrtolerance = -1;
    else if (int rc = tolerance(t, rec, "nrtolerance", 5, ML_NRTOLERANCE_DEFAULT, &o->nrtolerance, nullptr)) return rc;
    o->trace = opt_switch(t, rec, "trace", 2, 0) == 1;
    o->log = opt_switch(t, rec, "log", 2, o->log ? 1 : 0) == 1 || o->trace;
    o->offset_var = 0;
    if (ab_offset > 0) {
        int32_t v = 0;
        if (opt_varlist(t, rec, "offset", ab_offset, &v, 1) == 1) o->offset_var = v;
    }
    char crit[ML_CRITERION_SIZE] = {};
    opt_words(t, rec, "crittype", 8, crit, sizeof crit, 32);
    if (crit[0] == '\0') {
        std::snprintf(o->criterion, sizeof o->criterion, "log likelihood");
        o->crittype_given = false;
    } else {
        std::snprintf(o->criterion, sizeof o->criterion, "%s", crit);
        o->crittype_given = true;
    }
    return 0;
}

void crit_name_pseudo(MaximizeOpts *o, bool robust) {
    if (robust && !o->crittype_given) std::snprintf(o->criterion, sizeof o->criterion, "log pseudolikelihood");
}
