#include "engine/syntax/parse_record.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/data/drop_keep.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/expr/expr_cache.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/varlist.h"
#include "engine/system/memory.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/reference_paths.h"
#include "engine/system/settings.h"

ParseRecord cmd_parse;
int32_t obs_range_first = 1;
int32_t obs_range_last = 0;
uint8_t parse_in_by_flag = 0;

namespace {

// The programs of cmd_parse live for the whole run.
ExprProgram cmd_ifpgm;
ExprProgram cmd_wepgm;

// Name of the saved parse of a by group in the pool.
constexpr const char *SAVED_PARSE_NAME = "symbol";

// Versions from 3.0 on refuse the old "=exp" weight.
constexpr int OLD_WEIGHT_LAST_VERSION = 300;

void free_program(ExprProgram *&prog) {
    if (prog == nullptr) return;
    expr_prog_destroy(prog);
    if (prog != &cmd_ifpgm && prog != &cmd_wepgm) std::free(prog);
    prog = nullptr;
}

ExprProgram *new_program(const char *tag) {
    auto *prog = static_cast<ExprProgram *>(mem_alloc_tagged(sizeof(ExprProgram), tag));
    if (prog != nullptr) {
        std::memset(static_cast<void *>(prog), 0, sizeof *prog);
        expr_prog_clear(prog);
    }
    return prog;
}

bool is_word(const char *token, const char *word) { return std::strcmp(token, word) == 0; }

// Records options from the current position: each option's start in the
// line, its argument in parentheses stepped over. Stops at "," or the end.
int record_options(Tokenizer *tok, ParseRecord *rec) {
    const char *token = tok_get(tok, tok_delims_nopm);
    while (token[0] != 0 && !is_word(token, ",")) {
        if (rec->noptions >= PARSE_MAX_OPTIONS) return error(1003);
        rec->options[rec->noptions] = tok->lc_ptr != nullptr ? tok->lc_ptr : tok->c_ptr;
        rec->option_marks[rec->noptions] = 0;
        ++rec->noptions;
        token = tok_get(tok, tok_delims_nopm);
        if (is_word(token, "(")) {
            if (int rc = opt_skip_paren_arg(tok)) return rc;
            token = tok_get(tok, tok_delims_nopm);
        }
    }
    return 0;
}

// One bound of an in range: f, l, or a (possibly negative) observation
// number. 0, or 198 after "'x' invalid observation number".
int in_bound(const char *token, const ParseRecord *rec, int32_t *out) {
    const int32_t n_obs = cur_N;
    const bool past_n = rec->in_spec == CLAUSE_SPECIAL;
    int64_t v = 0;
    bool ok = true;
    if (token[0] != 0 && token[1] == 0 && (token[0] == 'f' || token[0] == 'F')) {
        v = 1;
    } else if (token[0] != 0 && token[1] == 0 && (token[0] == 'l' || token[0] == 'L')) {
        v = past_n ? PARSE_OBS_MAX : n_obs;
    } else {
        int n = 0;
        if (text_to_int_nonmissing(token, &n) != 0) {
            ok = false;
        } else if (n < 0) {
            if (past_n) ok = false;
            v = static_cast<int64_t>(n) + n_obs + 1;
        } else {
            v = n;
        }
        if (v < 1) ok = false;
    }
    if (!ok) {
        out_class = OUT_ERROR;
        std::string text = std::string("'") + token + "' ";
        out_text(text.c_str());
        out_text("invalid");
        out_text(" observation number");
        out_newline();
        return 198;
    }
    *out = static_cast<int32_t>(v);
    return 0;
}

int compile_weight(Tokenizer *tok, ParseRecord *rec, int mode, bool stop_at_bracket, bool plain) {
    if (plain)
        return expr_compile(tok, rec->wepgm, mode, stop_at_bracket, false, rec->alt_names,
                            rec->alt_count);
    return expr_compile_private(tok, rec->wepgm, mode, stop_at_bracket, false, rec->alt_names,
                                rec->alt_count);
}

int compile_if(Tokenizer *tok, ParseRecord *rec, bool scan_only, bool with_alt_names) {
    const int saved_floor = scratch_var_floor;
    if (rec->in_spec == CLAUSE_SPECIAL) scratch_var_floor = cur_K;
    int rc = expr_compile(tok, rec->ifpgm, EXPR_NUMERIC, false, scan_only,
                          with_alt_names ? rec->alt_names : nullptr,
                          with_alt_names ? rec->alt_count : 0);
    scratch_var_floor = saved_floor;
    if (rc == 0) rec->ifpgm->is_if = 1;
    return rc;
}

// "invalid 'word' " for a token no clause knows.
int leftover_token(const char *token) {
    out_class = OUT_ERROR;
    out_text("invalid");
    out_text(" ");
    std::string text = std::string("'") + token + "' ";
    out_text(text.c_str());
    out_newline();
    return 198;
}

size_t saved_parse_size(const ParseRecord *rec) {
    return sizeof(int32_t) + sizeof(int32_t) * static_cast<size_t>(rec->ngroups) +
           sizeof(int32_t) * static_cast<size_t>(rec->nvars) +
           sizeof(VarTsPair) * static_cast<size_t>(rec->nvars) + 2 + sizeof(ExprProgram) + 2 +
           sizeof(ExprProgram) + sizeof(int32_t) + sizeof(char *) * PARSE_MAX_OPTIONS;
}

struct Writer {
    unsigned char *p;
    void put(const void *src, size_t n) {
        std::memcpy(p, src, n);
        p += n;
    }
};

struct Reader {
    const unsigned char *p;
    void get(void *dst, size_t n) {
        std::memcpy(dst, p, n);
        p += n;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Records

int cmd_parse_startup() {
    parse_record_clear(&cmd_parse);
    std::memset(static_cast<void *>(&cmd_ifpgm), 0, sizeof cmd_ifpgm);
    std::memset(static_cast<void *>(&cmd_wepgm), 0, sizeof cmd_wepgm);
    expr_prog_clear(&cmd_ifpgm);
    expr_prog_clear(&cmd_wepgm);
    cmd_parse.ifpgm = &cmd_ifpgm;
    cmd_parse.wepgm = &cmd_wepgm;
    parse_record_reset_specs(&cmd_parse);
    return cmd_parse_size_varlists(maxvar);
}

int cmd_parse_size_varlists(int32_t new_maxvar) {
    const size_t n = static_cast<size_t>(new_maxvar < 0 ? 0 : new_maxvar) + 1;
    auto *vr = static_cast<int32_t *>(mem_alloc_tagged(sizeof(int32_t) * n, "vl_vr"));
    auto *rcp = static_cast<VarTsPair *>(mem_alloc_tagged(sizeof(VarTsPair) * n, "vl_rcp"));
    if (vr == nullptr || rcp == nullptr) {
        std::free(vr);
        std::free(rcp);
        return error(909);
    }
    std::free(cmd_parse.vl_vr);
    std::free(cmd_parse.vl_rcp);
    cmd_parse.vl_vr = vr;
    cmd_parse.vl_rcp = rcp;
    cmd_parse.vl_capacity = static_cast<int32_t>(n);
    varlist_capacity = static_cast<int32_t>(n);
    cmd_parse.nvars = 0;
    cmd_parse.ntsops = 0;
    return 0;
}

void parse_record_reset_specs(ParseRecord *rec) {
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_switch2 = 0;
    rec->fv_anova = 0;
    rec->vl_switch4 = 0;
    rec->lv_allowed = 0;
    rec->tsop_spec = CLAUSE_NOT_ALLOWED;
    rec->fv_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW;
    rec->vl_existing = 1;
    rec->need_any = 0;
    rec->rest_allowed = 0;
    rec->skip_allowed = 0;
    rec->exp_mode = 0;
    rec->weight_note_off = 0;
    rec->name_count = 0;
}

int parse_record_init(ParseRecord *rec) {
    std::memset(static_cast<void *>(rec), 0, sizeof *rec);
    parse_record_reset_specs(rec);
    rec->vl_switch6 = 0;
    rec->plain_compile = 1;
    rec->fv_terms = nullptr;
    rec->fv_active = 0;
    const size_t n = static_cast<size_t>(maxvar < 0 ? 0 : maxvar) + 1;
    rec->ifpgm = new_program("ifpgm");
    rec->wepgm = new_program("wepgm");
    rec->vl_vr = static_cast<int32_t *>(mem_alloc_tagged(sizeof(int32_t) * n, "vl_vr"));
    rec->vl_rcp = static_cast<VarTsPair *>(mem_alloc_tagged(sizeof(VarTsPair) * n, "vl_rcp"));
    if (rec->ifpgm && rec->wepgm && rec->vl_vr && rec->vl_rcp) {
        rec->vl_capacity = static_cast<int32_t>(n);
        return 0;
    }
    free_program(rec->ifpgm);
    free_program(rec->wepgm);
    std::free(rec->vl_vr);
    std::free(rec->vl_rcp);
    rec->vl_vr = nullptr;
    rec->vl_rcp = nullptr;
    return error(950);
}

void parse_record_clear(ParseRecord *rec) {
    std::memset(static_cast<void *>(rec), 0, sizeof *rec);
    rec->plain_compile = 1;
}

void parse_record_free(ParseRecord *rec) {
    free_program(rec->ifpgm);
    free_program(rec->wepgm);
    std::free(rec->vl_vr);
    std::free(rec->vl_rcp);
    std::free(rec->name_list);
    rec->vl_vr = nullptr;
    rec->vl_rcp = nullptr;
    rec->vl_capacity = 0;
    rec->name_list = nullptr;
    rec->name_count = rec->name_capacity = 0;
}

// ---------------------------------------------------------------------------
// The common entry and the clause loop

int parse_std_syntax(Tokenizer *tok, ParseRecord *rec) {
    for (ExprProgram *prog : {rec->wepgm, rec->ifpgm})
        if (prog != nullptr)
            for (double &s : prog->sums) s = system_missing;
    rec->fv_terms = nullptr;

    if (by_state == 2) {
        parse_saved_restore(rec);
        if (by_last_group) parse_saved_drop();
        return 0;
    }
    if (int rc = parse_std_clauses(tok, rec)) return rc;
    if (by_state == 1) return parse_saved_store(rec);
    return 0;
}

int parse_std_clauses(Tokenizer *tok, ParseRecord *rec) {
    const uint8_t saved_class = out_class;
    rec->old_weight = 0;
    rec->weight_kind = 0;
    rec->weight_kind2 = 0;
    out_class = OUT_ERROR;
    if (rec->if_spec == CLAUSE_SPECIAL) rec->if_spec = CLAUSE_OPTIONAL;

    if (by_state != 0) {
        if (rec->by_spec == CLAUSE_NOT_ALLOWED) return error(190);
        rec->has_in = 1;
    } else {
        rec->has_in = 0;
        rec->in_text[0] = 0;
        rec->in_first = 1;
        rec->in_last = cur_N;
        obs_range_first = 1;
        obs_range_last = cur_N;
    }
    rec->has_if = 0;
    rec->has_weight = 0;
    rec->has_varlist = 0;
    rec->using_name[0] = 0;
    rec->noptions = 0;
    if (rec->in_spec == CLAUSE_SPECIAL) {
        rec->in_last = PARSE_OBS_MAX;
        obs_range_last = PARSE_OBS_MAX;
    }

    if (int rc = varlist_parse(tok, rec)) return rc;

    bool leftover = false;
    const char *token = tok_get(tok, tok_delims);
    while (token[0] != 0) {
        int rc = 0;
        if (is_word(token, "if")) {
            if (rec->if_spec == CLAUSE_NOT_ALLOWED) return err_not_allowed("if");
            if (rec->has_if) {
                if (!rec->rest_allowed) return error(198);
                leftover = true;
                break;
            }
            rec->has_if = 1;
            rc = compile_if(tok, rec, rec->if_spec == CLAUSE_LOCATE_ONLY, true);
        } else if (is_word(token, "in")) {
            rc = parse_in_range(tok, rec);
        } else if (is_word(token, "using")) {
            if (rec->using_spec == CLAUSE_NOT_ALLOWED) return err_not_allowed("using");
            if (rec->using_name[0] != 0) return error(198);
            if (tok_get_filename(tok, rec->using_name) != 0) {
                rec->using_name[0] = 0;
                tok_unget(tok);
                const char *next = tok_get(tok, tok_delims);
                const bool at_end = next[0] == 0 || is_word(next, ",");
                tok_unget(tok);
                if (rec->using_spec != CLAUSE_SPECIAL || !at_end) return error(7197);
                std::snprintf(rec->using_name, sizeof rec->using_name, " ");
            }
        } else if (is_word(token, "=")) {
            if (rec->exp_spec == CLAUSE_NOT_ALLOWED && rec->weight_spec == CLAUSE_NOT_ALLOWED)
                return err_not_allowed("=exp");
            if (rec->has_weight) return error(198);
            if (rec->weight_spec != CLAUSE_NOT_ALLOWED) {
                rec->old_weight = 1;
                rec->weight_kind = 0;
                rec->weight_kind2 = 0;
                rec->exp_mode = 0;
            }
            rec->has_weight = 1;
            rc = compile_weight(tok, rec, rec->exp_mode, false, rec->plain_compile == 1);
        } else if (is_word(token, ",")) {
            if (rec->options_spec == CLAUSE_NOT_ALLOWED) return err_not_allowed("options");
            rc = record_options(tok, rec);
        } else if (is_word(token, "[")) {
            const char *word = tok_get(tok, tok_delims);
            if (!is_word(word, "]")) {
                if (rec->weight_spec == CLAUSE_NOT_ALLOWED) return err_not_allowed("weights");
                if (rec->has_weight) {
                    err_line("too many weights");
                    return 198;
                }
                rc = parse_weight_type(tok, rec);
                if (rc > 0) return rc;
                if ((rc = tok_expect_char(tok, '='))) return rc;
                rec->has_weight = 1;
                if ((rc = compile_weight(tok, rec, EXPR_NUMERIC, true, true))) return rc;
                if (!is_word(tok_get(tok, tok_delims), "]")) return error(198);
            }
        } else {
            tok_unget(tok);
            tok_get(tok, tok_delims);
            leftover = true;
            break;
        }
        if (rc) return rc;
        token = tok_get(tok, tok_delims);
    }

    if (rec->in_spec == CLAUSE_SPECIAL) rec->in_spec = CLAUSE_OPTIONAL;
    if (rec->using_spec == CLAUSE_SPECIAL) rec->using_spec = CLAUSE_REQUIRED;
    if (rec->in_spec == CLAUSE_REQUIRED && !rec->has_in) return err_required("in range");
    if (rec->need_any == 1 && !rec->has_varlist && !rec->has_if && !rec->has_in)
        return err_required("varlist, if exp, or in range");
    if (rec->using_spec == CLAUSE_REQUIRED && rec->using_name[0] == 0)
        return err_required("using");
    if (rec->exp_spec == CLAUSE_REQUIRED && !rec->has_weight) return err_required("=exp");
    if (!rec->rest_allowed && leftover) return leftover_token(tok->token);

    if (rec->old_weight) {
        if (version_in_force >= OLD_WEIGHT_LAST_VERSION) return error(198);
        if (!in_program) {
            out_class = OUT_TEXT;
            out_text("(please avoid =exp old-style weight syntax)");
            out_newline();
        }
    }
    out_class = saved_class;
    return 0;
}

namespace {

// Texts this close to the line limit take the compile, whose lexical pass
// enforces that limit.
constexpr size_t EXP_TEXT_MARGIN = 2;

// parse_exp_only, its look-up made with the caller's kept shape when one
// is given.
int exp_only(Tokenizer *tok, ParseRecord *rec, ExprShape *shape) {
    if (reference_paths_on() || by_state != 0 || rec->plain_compile != 1 ||
        rec->exp_spec != CLAUSE_REQUIRED || rec->varlist_spec != CLAUSE_NOT_ALLOWED ||
        rec->weight_spec != CLAUSE_NOT_ALLOWED || rec->using_spec != CLAUSE_NOT_ALLOWED ||
        rec->in_spec != CLAUSE_OPTIONAL || rec->need_any != 0 || tok->ugetflg)
        return PARSE_EXP_NOT_TAKEN;
    char *p = tok->c_ptr;
    while (*p == ' ') ++p;
    // Numbers alone: a letter could start a clause word (in, if, using),
    // and quotes, brackets and commas start the others. A text with a shape
    // was found so when the shape was made.
    if (*p != '=' || p[1] == '=' || (shape == nullptr && !exprcache_number_text(p + 1)))
        return PARSE_EXP_NOT_TAKEN;

    TokenPos start;
    tok_save_pos(tok, &start);
    const uint8_t saved_class = out_class;
    for (ExprProgram *prog : {rec->wepgm, rec->ifpgm})
        if (prog != nullptr)
            for (double &s : prog->sums) s = system_missing;
    rec->fv_terms = nullptr;
    rec->fv_active = 0;
    rec->ntsops = 0;
    rec->ngroups = 0;
    for (int &g : rec->group_start) g = 0;
    rec->nvars = 0;
    rec->old_weight = 0;
    rec->weight_kind = 0;
    rec->weight_kind2 = 0;
    if (rec->if_spec == CLAUSE_SPECIAL) rec->if_spec = CLAUSE_OPTIONAL;
    rec->has_in = 0;
    rec->in_text[0] = 0;
    rec->in_first = 1;
    rec->in_last = cur_N;
    obs_range_first = 1;
    obs_range_last = cur_N;
    rec->has_if = 0;
    rec->has_varlist = 0;
    rec->using_name[0] = 0;
    rec->noptions = 0;
    rec->has_weight = 1;
    out_class = OUT_ERROR;
    // The "=" checked above, alone (not "=="), is the next token.
    tok_get_delim_at(tok, p);
    char *text = tok->c_ptr;
    const size_t len = std::strlen(text);
    const bool keyed =
        rec->alt_names == nullptr && len + EXP_TEXT_MARGIN < static_cast<size_t>(line_max);
    ExprProgram *prog = rec->wepgm;
    // The compile starts from a reset program too.
    if (keyed) expr_prog_reset(prog);
    if (keyed && (shape != nullptr ? exprcache_fetch_shape(shape, prog)
                                   : exprcache_fetch_text(text, rec->exp_mode, prog))) {
        // As the compile leaves the program and the tokenizer.
        prog->varlist = nullptr;
        const char *begin = text;
        while (*begin == ' ') ++begin;
        const char *end = text + len;
        while (end > begin && end[-1] == ' ') --end;
        prog->text_begin = begin;
        prog->text_end = end;
        tok_init(tok, text + len);
        out_class = saved_class;
        return 0;
    }
    if (int rc = compile_weight(tok, rec, rec->exp_mode, false, true)) return rc;
    if (*tok_peek_nonblank(tok) != 0) {
        tok_restore_pos(tok, &start);
        out_class = saved_class;
        return PARSE_EXP_NOT_TAKEN;
    }
    if (keyed) exprcache_keep_text(text, rec->exp_mode, rec->wepgm);
    out_class = saved_class;
    return 0;
}

}  // namespace

int parse_exp_only(Tokenizer *tok, ParseRecord *rec) {
    return exp_only(tok, rec, nullptr);
}

int parse_exp_only_shaped(Tokenizer *tok, ParseRecord *rec, ExprShape *shape) {
    return exp_only(tok, rec, shape);
}

int parse_in_range(Tokenizer *tok, ParseRecord *rec) {
    if (rec->in_spec == CLAUSE_NOT_ALLOWED) return err_not_allowed("in range");
    if (by_state != 0 || parse_in_by_flag) {
        err_line("'in' may not be combined with 'by'");
        return 190;
    }
    if (rec->has_in) return error(198);
    rec->has_in = 1;

    const char *token = tok_get(tok, tok_delims_nopm);
    const char *typed_begin = tok->lc_ptr != nullptr ? tok->lc_ptr : tok->c_ptr;
    if (int rc = in_bound(token, rec, &rec->in_first)) return rc;
    rec->in_last = rec->in_first;
    token = tok_get(tok, tok_delims_nopm);
    if (token[0] == '/') {
        token = tok_get(tok, tok_delims_nopm);
        if (int rc = in_bound(token, rec, &rec->in_last)) return rc;
    } else {
        tok_unget(tok);
    }
    const char *typed_end = tok->c_ptr;
    if (rec->in_last < rec->in_first || rec->in_first < 1 ||
        (rec->in_spec != CLAUSE_SPECIAL && rec->in_last > cur_N)) {
        err_line("observation numbers out of range");
        return 198;
    }
    while (typed_end > typed_begin && typed_end[-1] == ' ') --typed_end;
    const int len = static_cast<int>(typed_end - typed_begin);
    std::snprintf(rec->in_text, sizeof rec->in_text, "%.*s",
                  len < PARSE_IN_TEXT_SIZE - 1 ? len : PARSE_IN_TEXT_SIZE - 1, typed_begin);
    return 0;
}

namespace {

struct WeightWord {
    const char *name;
    int min;
    WeightType kind;
};

// Tried in this order; the first abbreviation that matches decides.
constexpr WeightWord kWeightKinds[] = {
    {"fweight", 2, WEIGHT_FW},
    {"aweight", 2, WEIGHT_AW},
    {"pweight", 2, WEIGHT_PW},
    {"iweight", 2, WEIGHT_IW},
};

}  // namespace

int parse_weight_type(Tokenizer *tok, ParseRecord *rec) {
    const char *word = tok->token;
    if (abbrev_match(word, "weight", 1)) {
        rec->weight_kind = 0;
        rec->weight_kind2 = 0;
        return 0;
    }
    if (abbrev_match(word, "cellsize", 4)) word = "aw";
    else if (abbrev_match(word, "frequency", 4)) word = "fw";
    for (const WeightWord &w : kWeightKinds) {
        if (!abbrev_match(word, w.name, w.min)) continue;
        if (rec->weight_mask & w.kind) {
            rec->weight_kind = w.kind;
            rec->weight_kind2 = w.kind;
            return -1;
        }
        out_class = OUT_ERROR;
        out_tagl_reset();
        out_tagl("{bf}");
        out_error(w.name);
        out_tagl("{sf}s");
        out_text(" not allowed");
        out_newline();
        return 101;
    }
    out_class = OUT_ERROR;
    std::string text = std::string(tok->token) + " unknown weight type";
    out_text(text.c_str());
    out_newline();
    return 198;
}

int parse_if_in_options(Tokenizer *tok, ParseRecord *rec) {
    const uint8_t saved_class = out_class;
    out_class = OUT_ERROR;
    rec->in_first = 1;
    rec->in_last = cur_N;
    obs_range_first = 1;
    obs_range_last = cur_N;
    rec->has_in = 0;
    rec->has_if = 0;
    rec->has_weight = 0;
    rec->has_varlist = 0;
    rec->using_name[0] = 0;
    rec->noptions = 0;
    rec->in_text[0] = 0;

    bool leftover = false;
    const char *token = tok_get(tok, tok_delims);
    while (token[0] != 0) {
        int rc = 0;
        if (is_word(token, "if")) {
            if (rec->if_spec == CLAUSE_NOT_ALLOWED) return err_not_allowed("if");
            if (rec->has_if) return error(198);
            rec->has_if = 1;
            rc = compile_if(tok, rec, rec->if_spec == CLAUSE_LOCATE_ONLY, false);
        } else if (is_word(token, "in")) {
            rc = parse_in_range(tok, rec);
        } else if (is_word(token, ",")) {
            if (rec->options_spec == CLAUSE_NOT_ALLOWED) return err_not_allowed("options");
            rc = record_options(tok, rec);
        } else {
            tok_unget(tok);
            tok_get(tok, tok_delims);
            leftover = true;
            break;
        }
        if (rc) return rc;
        token = tok_get(tok, tok_delims);
    }
    if (!rec->rest_allowed && leftover) return leftover_token(tok->token);
    out_class = saved_class;
    return 0;
}

int parse_option_list(Tokenizer *tok, ParseRecord *rec) {
    if (rec->options_spec == CLAUSE_NOT_ALLOWED) return err_not_allowed("options");
    return record_options(tok, rec);
}

int opt_skip_paren_arg(Tokenizer *tok) {
    int depth = 1;
    for (;;) {
        const char *token = tok_get(tok, tok_delims);
        if (token[0] == 0) return err_required(")");
        if (token[0] == '"') {
            // The whole string, however long; the token may hold only its
            // first part.
            if (tok_quoted_extent(tok, nullptr, nullptr, nullptr, nullptr) != 0)
                return err_unmatched_quote();
            continue;
        }
        if (is_word(token, "(")) ++depth;
        if (is_word(token, ")") && --depth == 0) return 0;
    }
}

// ---------------------------------------------------------------------------
// The saved parse of a by group

int parse_saved_store(ParseRecord *rec) {
    parse_saved_drop();
    const size_t size = saved_parse_size(rec);
    auto *block = static_cast<unsigned char *>(
        pool_create(SAVED_PARSE_NAME, POOL_VARLIST, rec->nvars, static_cast<int32_t>(size)));
    if (block == nullptr) return 950;
    Writer w{block};
    w.put(&rec->ngroups, sizeof(int32_t));
    w.put(rec->group_start, sizeof(int32_t) * static_cast<size_t>(rec->ngroups));
    w.put(rec->vl_vr, sizeof(int32_t) * static_cast<size_t>(rec->nvars));
    w.put(rec->vl_rcp, sizeof(VarTsPair) * static_cast<size_t>(rec->nvars));
    w.put(&rec->has_varlist, 1);
    w.put(&rec->has_if, 1);
    w.put(rec->ifpgm, sizeof(ExprProgram));
    w.put(&rec->has_weight, 1);
    w.put(&rec->weight_kind, 1);
    w.put(rec->wepgm, sizeof(ExprProgram));
    w.put(&rec->noptions, sizeof(int32_t));
    w.put(rec->options, sizeof(char *) * PARSE_MAX_OPTIONS);
    return 0;
}

void parse_saved_restore(ParseRecord *rec) {
    int32_t nvars = 0;
    const auto *block =
        static_cast<const unsigned char *>(pool_lookup(SAVED_PARSE_NAME, POOL_VARLIST, &nvars));
    int32_t ngroups = 0;
    if (block != nullptr) std::memcpy(&ngroups, block, sizeof ngroups);
    // A saved parse that does not fit this record counts as none.
    if (block == nullptr || nvars < 0 || nvars + 1 > rec->vl_capacity || ngroups < 0 ||
        ngroups > PARSE_MAX_GROUPS) {
        rec->ngroups = 0;
        rec->nvars = 0;
        rec->noptions = 0;
        rec->has_if = 0;
        rec->has_weight = 0;
        rec->has_varlist = 0;
        rec->fv_terms = nullptr;
        return;
    }
    Reader r{block};
    r.get(&rec->ngroups, sizeof(int32_t));
    r.get(rec->group_start, sizeof(int32_t) * static_cast<size_t>(rec->ngroups));
    rec->nvars = nvars;
    r.get(rec->vl_vr, sizeof(int32_t) * static_cast<size_t>(nvars));
    r.get(rec->vl_rcp, sizeof(VarTsPair) * static_cast<size_t>(nvars));
    r.get(&rec->has_varlist, 1);
    r.get(&rec->has_if, 1);
    r.get(rec->ifpgm, sizeof(ExprProgram));
    r.get(&rec->has_weight, 1);
    r.get(&rec->weight_kind, 1);
    r.get(rec->wepgm, sizeof(ExprProgram));
    r.get(&rec->noptions, sizeof(int32_t));
    r.get(rec->options, sizeof(char *) * PARSE_MAX_OPTIONS);
    if (rec->noptions < 0 || rec->noptions > PARSE_MAX_OPTIONS) rec->noptions = 0;
}

void parse_saved_drop() {
    if (void *block = pool_find(SAVED_PARSE_NAME, POOL_VARLIST)) pool_free(block);
}

int parse_record_add_name(ParseRecord *rec, const char *name) {
    if (name_check(name, true)) return 198;
    if (rec->name_count >= rec->name_capacity) {
        int step = rec->alt_names != nullptr ? rec->alt_count : cur_K;
        if (step < 1) step = 1;
        const size_t new_cap = static_cast<size_t>(rec->name_capacity) + static_cast<size_t>(step);
        auto *list = static_cast<char *>(mem_alloc(new_cap * PARSE_NAME_SIZE));
        if (list == nullptr) {
            std::free(rec->name_list);
            rec->name_list = nullptr;
            rec->name_count = rec->name_capacity = 0;
            return error(950);
        }
        const size_t used = static_cast<size_t>(rec->name_count) * PARSE_NAME_SIZE;
        if (used) std::memcpy(list, rec->name_list, used);
        std::memset(list + used, 0, new_cap * PARSE_NAME_SIZE - used);
        std::free(rec->name_list);
        rec->name_list = list;
        rec->name_capacity = static_cast<int32_t>(new_cap);
    }
    std::snprintf(rec->name_list + static_cast<size_t>(rec->name_count) * PARSE_NAME_SIZE,
                  PARSE_NAME_SIZE, "%s", name);
    ++rec->name_count;
    return 0;
}

// ---------------------------------------------------------------------------

int is_varlist_end(const char *token) {
    static constexpr const char *kEnds[] = {"with", "using", "if", "in", "%", "=", ","};
    if (token[0] == 0) return 1;
    for (const char *w : kEnds)
        if (std::strcmp(token, w) == 0) return 1;
    return 0;
}

int is_varlist_end_bracket(const char *token) {
    return is_varlist_end(token) || token[0] == '[';
}

void tok_insert_equals(Tokenizer *tok) {
    TokenPos pos;
    tok_save_pos(tok, &pos);
    std::string next = tok_get(tok, tok_delims);
    tok_restore_pos(tok, &pos);
    if (next.empty() || next == "," || next == "=") return;
    tok_push_back(tok, "=");
}

int opt_clear_data(Tokenizer *tok) {
    if (cur_K == 0 && cur_N == 0) return 0;
    // A copy of the tokenizer scans, so the caller's position and token stay.
    Tokenizer scan;
    tok_save(tok, &scan);
    int depth = 0;
    bool in_options = false;
    for (const char *t = tok_get(&scan, tok_delims); t[0] != 0; t = tok_get(&scan, tok_delims)) {
        if (is_word(t, "(") || is_word(t, "[")) {
            ++depth;
        } else if (is_word(t, ")") || is_word(t, "]")) {
            if (--depth < 0) break;
        } else if (depth == 0 && is_word(t, ",")) {
            in_options = !in_options;
        } else if (depth == 0 && in_options && is_word(t, "clear")) {
            dataset_clear(false);
            break;
        }
    }
    return 0;
}

int by_ignore_noobs_rc(int rc) {
    if (rc < 0) rc = 2000;
    if (by_state != 0 && (rc == 2000 || rc == 2001)) return 0;
    return rc;
}
