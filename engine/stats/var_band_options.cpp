// The option table of the VAR error-band internal commands (see the header).
#include "engine/stats/var_band_options.h"

#include <climits>
#include <cstring>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"

namespace {
constexpr int VARBAND_UNSET = INT_MIN;
}  // namespace

VarBandRequest::VarBandRequest(const VarBandOpt *opts, int n)
    : opts_(opts), n_(n), name_(static_cast<size_t>(n)), value_(static_cast<size_t>(n), 0) {}

int VarBandRequest::index(const char *opt) const {
    for (int i = 0; i < n_; ++i)
        if (std::strcmp(opts_[i].name, opt) == 0) return i;
    return 0;
}

int VarBandRequest::parse(ParseRecord *rec) {
    parse_record_reset_specs(rec);
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    for (int i = 0; i < n_; ++i) {
        const VarBandOpt &o = opts_[i];
        const size_t at = static_cast<size_t>(i);
        if (o.least >= 0) {
            const int v = opt_int(&cmd_tok, rec, o.name, o.minabbrev, VARBAND_UNSET);
            if (v == VARBAND_UNSET || v < o.least) return error(198);
            value_[at] = v;
            continue;
        }
        // One more than the limit, so that a longer name is seen and refused.
        char buf[VARBAND_NAME_MAX + 2] = {};
        opt_text(&cmd_tok, rec, o.name, o.minabbrev, buf, sizeof buf);
        const std::string s = buf;
        if (s.empty() || s.size() > VARBAND_NAME_MAX || s.find_first_of(" \t") != std::string::npos)
            return error(198);
        name_[at] = s;
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    return parse_tsops_materialize(rec);
}

int varband_run_plain(const std::function<int(std::vector<std::string> *made)> &body) {
    const int saved_ns = matrix_namespace;
    matrix_namespace = MATNS_PLAIN;
    std::vector<std::string> made;
    const int rc = body(&made);
    for (const std::string &m : made) matrix_drop_name(m.c_str());
    matrix_namespace = saved_ns;
    return rc;
}
