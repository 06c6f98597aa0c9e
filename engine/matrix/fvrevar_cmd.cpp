#include "engine/matrix/fvrevar_cmd.h"

#include <cstring>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "engine/system/temp_files.h"

namespace {

int poll_count = 0;

struct Revar {
    const FvToc *toc;
    const ParseRecord *rec;
    std::string stub;
    int stub_next = 1;
};

// The variable already marked with text, 0 when none.
int find_marked(const std::string &text) {
    if (text.size() >= FVREVAR_REUSE_MAX) return 0;
    for (int v = 1; v <= cur_K; ++v) {
        const char *name = dsa_var_name(dsa_current, v);
        for (const char *mark : {"tsrevar", "fvrevar"}) {
            const char *c = char_get(name, mark);
            if (c && text == c) return v;
        }
    }
    return 0;
}

int new_name(Revar *r, std::string *out) {
    if (r->stub.empty()) {
        char buf[TEMPNAME_SIZE];
        *out = tempname_next(buf);
        return 0;
    }
    for (;;) {
        *out = r->stub + std::to_string(r->stub_next++);
        if (var_find(out->c_str()) == 0) return 0;
        break_poll(&poll_count);
        if (out_break) return 1;
    }
}

// Creates a variable of type, filled by value(obs) inside the in range and
// missing outside, marked with text; committed past the scratch floor.
template <class F>
int make_var(Revar *r, const std::string &text, const char *mark, int type, int fmt_src, F value,
             std::string *name) {
    if (int v = find_marked(text)) {
        *name = dsa_var_name(dsa_current, v);
        return 0;
    }
    if (int rc = new_name(r, name)) return rc;
    if (int rc = var_add(name->c_str(), type)) return rc;
    const int v = cur_K;
    if (fmt_src > 0)
        std::snprintf(dsa_var_format(dsa_current, v), DSA_FMT_SIZE, "%s", dsa_var_format(dsa_current, fmt_src));
    const int lo = r->rec->in_first, hi = r->rec->in_last;
    for (int i = 1; i <= cur_N; ++i)
        dsa_set_num(dsa_current, v, i, i < lo || i > hi ? system_missing : value(i));
    if (int rc = char_set(name->c_str(), mark, text.c_str())) return rc;
    scratch_var_floor = cur_K;
    return 0;
}

int var_type(int varno) { return varno > 0 ? cur_tables.typ[varno - 1] : ST_DOUBLE; }

// A continuous variable under its operator, as a name.
int operated_name(Revar *r, int varno, const std::string &ts, const TsOp &op, std::string *name) {
    if (ts.empty()) {
        *name = dsa_var_name(dsa_current, varno);
        return 0;
    }
    const std::string text = ts + "." + dsa_var_name(dsa_current, varno);
    return make_var(r, text, "tsrevar", tsop_storage_type(var_type(varno), &op), varno,
                    [&](int i) { return tsop_value(&op, varno, i); }, name);
}

int column_name(Revar *r, int j, std::string *name) {
    const FvToc &toc = *r->toc;
    const FvColumn &c = toc.columns[static_cast<size_t>(j)];
    const FvTerm &t = toc.terms[static_cast<size_t>(c.term)];
    const std::string text = fv_column_name(toc, j, true);
    auto value = [&](int i) { return fv_column_value(toc, j, i, false); };
    if (t.kind == FV_TERM_SIMPLE) {
        if (t.ts.empty() && !c.omitted) {
            *name = dsa_var_name(dsa_current, t.varno);
            return 0;
        }
        return make_var(r, text, "tsrevar", tsop_storage_type(var_type(t.varno), &t.tsop), t.varno, value, name);
    }
    int type = ST_BYTE, src = 0;
    if (t.kind == FV_TERM_FACTOR) {
        src = toc.factors[static_cast<size_t>(t.factor)].varno;
    } else if (t.conts.size() == 1) {
        type = tsop_storage_type(var_type(t.conts[0].varno), &t.conts[0].tsop);
        src = t.conts[0].varno;
    } else if (t.conts.size() > 1) {
        type = ST_DOUBLE;
    }
    return make_var(r, text, "fvrevar", type, t.kind == FV_TERM_FACTOR ? 0 : src, value, name);
}

// Only the operated variables are replaced; factor notation stays.
int column_name_tsonly(Revar *r, int j, std::string *name) {
    const FvToc &toc = *r->toc;
    const FvColumn &c = toc.columns[static_cast<size_t>(j)];
    const FvTerm &t = toc.terms[static_cast<size_t>(c.term)];
    if (t.kind == FV_TERM_SIMPLE) {
        if (int rc = operated_name(r, t.varno, t.ts, t.tsop, name)) return rc;
        if (c.omitted) *name = "o." + *name;
        return 0;
    }
    const std::string full = fv_column_name(toc, j, true);
    if (t.kind == FV_TERM_FACTOR) {
        *name = full;
        return 0;
    }
    // The factor members keep their text; continuous members are renamed.
    std::string s;
    size_t start = 0;
    for (size_t k = 0; k < t.factors.size(); ++k) {
        const size_t end = full.find('#', start);
        s += (k ? "#" : "") + full.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? full.size() : end + 1;
    }
    for (const FvMember &m : t.conts) {
        std::string n;
        if (int rc = operated_name(r, m.varno, m.ts, m.tsop, &n)) return rc;
        s += (s.empty() ? "" : "#") + std::string(c.omitted ? "co." : "c.") + n;
    }
    *name = s;
    return 0;
}

void drop_marks_above_floor(int floor) {
    for (int v = floor + 1; v <= cur_K; ++v) {
        char_set(dsa_var_name(dsa_current, v), "fvrevar", nullptr);
        char_set(dsa_var_name(dsa_current, v), "tsrevar", nullptr);
    }
}

}  // namespace

int fvrevar_term(const FvToc &toc, const ParseRecord *rec, int j, bool tsonly, std::string *name) {
    Revar r{&toc, rec, "", 1};
    return tsonly ? column_name_tsonly(&r, j, name) : column_name(&r, j, name);
}

int fvrevar_cmd(int) {
    char *start = cmd_tok.c_ptr;
    const char *end = fv_varlist_end(start);
    const std::string text(static_cast<const char *>(start), end);
    cmd_tok.c_ptr = const_cast<char *>(end);
    cmd_tok.ugetflg = 0;
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const bool substitute = opt_switch(&cmd_tok, rec, "substitute", 3, 0);
    const bool tsonly = opt_switch(&cmd_tok, rec, "tsonly", 2, 0);
    const bool list = opt_switch(&cmd_tok, rec, "list", 1, 0);
    char stub[NAME_SIZE] = "";
    opt_words(&cmd_tok, rec, "stub", 4, stub, sizeof stub, 1);
    opt_switch(&cmd_tok, rec, "debug", 5, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (std::strlen(stub) > FVREVAR_STUB_MAX) {
        err_line("invalid stub() option;");
        return err_line("stub name too long", 198);
    }
    if (stub[0] && list) return err_line("only one of stub() or list is allowed", 198);
    if (list && (substitute || tsonly)) return error(198);
    if (stub[0])
        if (int rc = name_check(stub, true)) return rc;

    FvToc toc;
    if (int rc = fv_toc_parse(text, &toc)) return rc;
    rresult_clear();
    if (toc.terms.empty()) return 0;
    std::string out;
    if (list) {
        for (int32_t v : fv_toc_variables(toc)) out += (out.empty() ? "" : " ") + std::string(dsa_var_name(dsa_current, v));
        if (static_cast<int>(out.size()) >= line_max) return error(1000);
        rresult_set_macro("varlist", out.c_str(), static_cast<int>(out.size()));
        return 0;
    }
    if (toc.has_ts)
        if (int rc = ts_settings_load()) return rc;
    if (int rc = fv_toc_tabulate(&toc, rec, true, false)) return rc;
    if (int rc = fv_toc_build_columns(&toc)) return rc;
    Revar r{&toc, rec, stub, 1};
    rec->in_last = std::min(rec->in_last, cur_N);
    const int floor = scratch_var_floor;
    for (int j = 0; j < static_cast<int>(toc.columns.size()); ++j) {
        std::string name;
        if (int rc = tsonly ? column_name_tsonly(&r, j, &name) : column_name(&r, j, &name)) return rc;
        out += (j ? " " : "") + name;
        int rc = static_cast<int>(out.size()) >= line_max ? error(1000) : 0;
        break_poll(&poll_count);
        if (!rc && out_break) rc = 1;
        if (rc) {
            drop_marks_above_floor(floor);
            return rc;
        }
    }
    rresult_set_macro("varlist", out.c_str(), static_cast<int>(out.size()));
    return 0;
}
